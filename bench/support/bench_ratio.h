// Benchmarks here measure our code against a peer (zlib, libpng, memcpy, a raw
// load ...) in the same run and print the ratio, so a figure means the same on
// any machine. Declare the pairs next to the benchmarks:
//
//   ZAN_RATIO("BM_inflate/text", "BM_zlib_inflate/text");
//
// Every benchmark runs 5 times unless --benchmark_repetitions says otherwise;
// after the run, bench_main prints for each pair the median of the
// per-repetition ratios (time of the first over time of the second) and
// their range:
//
//   ratio BM_inflate/text / BM_zlib_inflate/text = 1.070 (median of 5
//   repetitions, spread 1.040 .. 1.120; lower is faster)
//
// Below 1 the first is faster. On standard output after the console table;
// on standard error with --benchmark_format=json.
#pragma once

namespace zan_bench {
int add_ratio(const char *subject, const char *peer);
}  // namespace zan_bench

#define ZAN_RATIO_CAT2(a, b) a##b
#define ZAN_RATIO_CAT(a, b) ZAN_RATIO_CAT2(a, b)
#define ZAN_RATIO(subject, peer) \
    static int ZAN_RATIO_CAT(zan_ratio_, __LINE__) = ::zan_bench::add_ratio(subject, peer)
