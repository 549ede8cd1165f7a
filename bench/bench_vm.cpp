// The emulated machine's hot paths against their host peers: checked word
// reads and writes against raw host loads and stores of the same pattern
// (within one selector, and a table walk across three), a range copy through
// a host span against memcpy, and the frame entry and exit that every
// translated call pays.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "bench/support/bench_ratio.h"
#include "platform/vm/vm_block.h"
#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_frame.h"
#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_xlat.h"

namespace {

constexpr uint16_t kSel = 0x1008;

// Even offsets spread over a 64 KiB segment, the same for every benchmark.
const std::vector<uint16_t> &offsets() {
    static const std::vector<uint16_t> v = [] {
        std::mt19937 rng(12345);
        std::vector<uint16_t> o(4096);
        for (uint16_t &x : o) x = static_cast<uint16_t>(rng() & 0xFFFE);
        return o;
    }();
    return v;
}

void setup() {
    vm_init();
    vm_define_segment(kSel, SelKind::NeData, nullptr, 0, 0x10000);
    vm_define_segment(kSelDgroup, SelKind::NeData, nullptr, 0, 0x10000);
}

void BM_mem_rd16(benchmark::State &state) {
    setup();
    const std::vector<uint16_t> &o = offsets();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint16_t off : o) sum += mem_rd16(vm_addr(kSel, off));
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_mem_rd16);

void BM_raw_rd16(benchmark::State &state) {
    std::vector<uint8_t> host(0x10000);
    uint8_t *volatile base_holder = host.data();
    const uint8_t *base = base_holder;
    const std::vector<uint16_t> &o = offsets();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint16_t off : o) {
            uint16_t v;
            std::memcpy(&v, base + off, 2);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_raw_rd16);
ZAN_RATIO("BM_mem_rd16", "BM_raw_rd16");

void BM_mem_wr16(benchmark::State &state) {
    setup();
    const std::vector<uint16_t> &o = offsets();
    uint16_t v = 0;
    for (auto _ : state) {
        for (uint16_t off : o) mem_wr16(vm_addr(kSel, off), ++v);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_mem_wr16);

void BM_raw_wr16(benchmark::State &state) {
    std::vector<uint8_t> host(0x10000);
    uint8_t *volatile base_holder = host.data();
    uint8_t *base = base_holder;
    const std::vector<uint16_t> &o = offsets();
    uint16_t v = 0;
    for (auto _ : state) {
        for (uint16_t off : o) {
            ++v;
            std::memcpy(base + off, &v, 2);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_raw_wr16);
ZAN_RATIO("BM_mem_wr16", "BM_raw_wr16");

// A table walk as translated code reads game data: a table of far pointers
// in DGROUP whose records lie in two other segments, so that nearly every read
// goes through another selector than the one before (the selector's base and
// limit cannot stay in registers as in the loops above). Per step: the far
// pointer, then two words of its record. The peer walks the same records
// through a table of host pointers, as a native program would.
constexpr uint16_t kSelRecordsA = 0x1010;
constexpr uint16_t kSelRecordsB = 0x1018;
constexpr uint16_t kWalkTable = 0x0100;  // DGROUP offset of the pointer table
constexpr int kWalkSteps = 4096;

// The records of each step: the segment (0 or 1) and the record's offset.
const std::vector<std::pair<int, uint16_t>> &walk_records() {
    static const std::vector<std::pair<int, uint16_t>> v = [] {
        std::mt19937 rng(54321);
        std::vector<std::pair<int, uint16_t>> r(kWalkSteps);
        for (auto &[seg, off] : r) {
            seg = static_cast<int>(rng() & 1);
            off = static_cast<uint16_t>(rng() & 0xFFF8);
        }
        return r;
    }();
    return v;
}

void BM_mem_rd_walk(benchmark::State &state) {
    setup();
    vm_define_segment(kSelRecordsA, SelKind::NeData, nullptr, 0, 0x10000);
    vm_define_segment(kSelRecordsB, SelKind::NeData, nullptr, 0, 0x10000);
    const auto &records = walk_records();
    for (int i = 0; i < kWalkSteps; ++i) {
        const uint16_t sel = records[i].first ? kSelRecordsB : kSelRecordsA;
        mem_wr32(vm_addr(kSelDgroup, static_cast<uint16_t>(kWalkTable + 4 * i)),
                 vm_addr(sel, records[i].second));
        mem_wr16(vm_addr(sel, records[i].second), static_cast<uint16_t>(i));
        mem_wr16(vm_addr(sel, static_cast<uint16_t>(records[i].second + 4)), 3);
    }
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int i = 0; i < kWalkSteps; ++i) {
            const uint32_t rec =
                mem_rd32(vm_addr(kSelDgroup, static_cast<uint16_t>(kWalkTable + 4 * i)));
            sum += mem_rd16(rec) * mem_rd16(rec + 4);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_mem_rd_walk);

void BM_raw_rd_walk(benchmark::State &state) {
    std::vector<uint8_t> a(0x10000), b(0x10000);
    std::vector<uint8_t *> table(kWalkSteps);
    const auto &records = walk_records();
    for (int i = 0; i < kWalkSteps; ++i) {
        uint8_t *rec = (records[i].first ? b.data() : a.data()) + records[i].second;
        table[i] = rec;
        const uint16_t v = static_cast<uint16_t>(i), w = 3;
        std::memcpy(rec, &v, 2);
        std::memcpy(rec + 4, &w, 2);
    }
    uint8_t *const *volatile table_holder = table.data();
    uint8_t *const *t = table_holder;
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int i = 0; i < kWalkSteps; ++i) {
            uint16_t v, w;
            std::memcpy(&v, t[i], 2);
            std::memcpy(&w, t[i] + 4, 2);
            sum += v * w;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_raw_rd_walk);
ZAN_RATIO("BM_mem_rd_walk", "BM_raw_rd_walk");

// 32 KiB copied between two selectors through host spans, as bulk copies do.
void BM_copy_mem_host(benchmark::State &state) {
    setup();
    for (auto _ : state) {
        std::memcpy(mem_host(vm_addr(kSelDgroup, 0x100), 0x8000),
                    mem_host(vm_addr(kSel, 0x4000), 0x8000), 0x8000);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_copy_mem_host);

void BM_memcpy(benchmark::State &state) {
    std::vector<uint8_t> a(0x10000), b(0x10000);
    for (auto _ : state) {
        std::memcpy(b.data() + 0x100, a.data() + 0x4000, 0x8000);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_memcpy);
ZAN_RATIO("BM_copy_mem_host", "BM_memcpy");

// The same copy through the byte-range operation inside emulated memory.
void BM_mem_copy(benchmark::State &state) {
    setup();
    for (auto _ : state) {
        mem_copy(vm_addr(kSelDgroup, 0x100), vm_addr(kSel, 0x4000), 0x8000);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_mem_copy);
ZAN_RATIO("BM_mem_copy", "BM_memcpy");

// A far Windows-prologue frame with DS, 8 local bytes and SI, DI saved.
constexpr FrameRecord kFarFrame{
    0x10400120, "Sample", 6, 0, FrameKind::WinFar, 1, 1, 2, {kSaveSI, kSaveDI, 0, 0}, 8, 0};

void probe_nothing(uint16_t, int, const FrameRecord *, uint32_t, uint16_t, uint16_t) {}

// One call's frame through the general functions, and through the inline
// path that translated functions use (their frame guard); kept out of line
// so that callgrind can count each pair's instructions.
[[gnu::noinline]] void frame_pair_general(uint32_t ret) {
    const uint16_t bp = fr_enter(kFarFrame, ret);
    benchmark::DoNotOptimize(bp);
    fr_leave(kFarFrame, bp);
}
[[gnu::noinline]] void frame_pair_inline(uint32_t ret) {
    const uint16_t bp = fr_enter_inline(kFarFrame, ret);
    benchmark::DoNotOptimize(bp);
    fr_leave_inline(kFarFrame, bp);
}

// The same frame as a translated function opens it: through its guard.
[[gnu::noinline]] void frame_pair_guard(uint32_t ret) {
    FrameGuard f(kFarFrame, ret);
    benchmark::DoNotOptimize(f.bp());
}

void frame_loop(benchmark::State &state) {
    for (auto _ : state) frame_pair_general(0x10400155);
}
void frame_loop_inline(benchmark::State &state) {
    for (auto _ : state) frame_pair_inline(0x10400155);
}

void BM_frame_far(benchmark::State &state) {
    setup();
    frame_loop(state);
}
BENCHMARK(BM_frame_far);

void BM_frame_far_guard(benchmark::State &state) {
    setup();
    for (auto _ : state) frame_pair_guard(0x10400155);
}
BENCHMARK(BM_frame_far_guard);

void BM_frame_far_inline(benchmark::State &state) {
    setup();
    frame_loop_inline(state);
}
BENCHMARK(BM_frame_far_inline);

// With 200 probes installed, none of them on this function.
void install_200_probes() {
    std::vector<uint32_t> addresses(200);
    std::vector<uint8_t> flags(200, kProbeAtEntry | kProbeAtExit);
    for (int i = 0; i < 200; ++i) addresses[i] = 0x10080000u + 0x40u * static_cast<uint32_t>(i);
    vm_probe_install(addresses.data(), flags.data(), 200, probe_nothing);
}

void BM_frame_far_probes(benchmark::State &state) {
    setup();
    install_200_probes();
    frame_loop(state);
    vm_probe_install(nullptr, nullptr, 0, nullptr);
}
BENCHMARK(BM_frame_far_probes);

void BM_frame_far_inline_probes(benchmark::State &state) {
    setup();
    install_200_probes();
    frame_loop_inline(state);
    vm_probe_install(nullptr, nullptr, 0, nullptr);
}
BENCHMARK(BM_frame_far_inline_probes);

// ---- Instruction counts of one frame entry and exit, for callgrind --------
//
// Each BM_frame_count_* runs exactly kCountPairs frames, every one through a
// function of its own that is kept out of line and out of constant
// propagation (as in a translated function, the return address arrives in a
// register and the body between entry and exit may change any memory). Count
// the instructions of one pair, call and return of the counting function
// included, with (one command line):
//
//   valgrind --tool=callgrind --callgrind-out-file=cg.out
//       --toggle-collect='*::count_pair_inline(*'
//       build/<bench>/bench/bench_vm --benchmark_filter='^BM_frame_count_inline/'
//   callgrind_annotate cg.out | grep 'PROGRAM TOTALS'   # divided by 1,000,000
//
// with count_pair_{inline,guard,general} and BM_frame_count_{inline,guard,
// general}{,_probes}; the _probes forms run with 200 probes installed on
// other functions. They run once, whatever --benchmark_repetitions says.
constexpr int64_t kCountPairs = 1000000;

[[gnu::noinline]] void count_pair_general(uint32_t ret) {
    const uint16_t bp = fr_enter(kFarFrame, ret);
    benchmark::DoNotOptimize(bp);
    fr_leave(kFarFrame, bp);
}
[[gnu::noinline]] void count_pair_inline(uint32_t ret) {
    const uint16_t bp = fr_enter_inline(kFarFrame, ret);
    benchmark::DoNotOptimize(bp);
    fr_leave_inline(kFarFrame, bp);
}
[[gnu::noinline]] void count_pair_guard(uint32_t ret) {
    FrameGuard f(kFarFrame, ret);
    benchmark::DoNotOptimize(f.bp());
}

template <void (*kPair)(uint32_t), bool kProbes>
void frame_count(benchmark::State &state) {
    setup();
    if (kProbes) install_200_probes();
    // Called through a pointer the compiler cannot see through, so that the
    // counting function is compiled once, for any return address.
    void (*volatile pair)(uint32_t) = kPair;
    for (auto _ : state) pair(0x10400155);
    vm_probe_install(nullptr, nullptr, 0, nullptr);
}
BENCHMARK(frame_count<count_pair_general, false>)
    ->Name("BM_frame_count_general")
    ->Iterations(kCountPairs)
    ->Repetitions(1);
BENCHMARK(frame_count<count_pair_inline, false>)
    ->Name("BM_frame_count_inline")
    ->Iterations(kCountPairs)
    ->Repetitions(1);
BENCHMARK(frame_count<count_pair_guard, false>)
    ->Name("BM_frame_count_guard")
    ->Iterations(kCountPairs)
    ->Repetitions(1);
BENCHMARK(frame_count<count_pair_general, true>)
    ->Name("BM_frame_count_general_probes")
    ->Iterations(kCountPairs)
    ->Repetitions(1);
BENCHMARK(frame_count<count_pair_inline, true>)
    ->Name("BM_frame_count_inline_probes")
    ->Iterations(kCountPairs)
    ->Repetitions(1);
BENCHMARK(frame_count<count_pair_guard, true>)
    ->Name("BM_frame_count_guard_probes")
    ->Iterations(kCountPairs)
    ->Repetitions(1);

}  // namespace
