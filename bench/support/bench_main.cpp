// main() of every benchmark program: runs the benchmarks, then prints the
// declared ratios of per-iteration times measured in this run (the median
// of a benchmark that repeats).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/bench_ratio.h"

namespace zan_bench {
namespace {

std::vector<std::pair<std::string, std::string>> &ratios() {
    static std::vector<std::pair<std::string, std::string>> r;
    return r;
}

// Keeps the console output and remembers each run's time per iteration
// (of a repeating benchmark: the median, reported after its repetitions).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median")
                seconds[r.run_name.str()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int add_ratio(const char *subject, const char *peer) {
    ratios().emplace_back(subject, peer);
    return 0;
}

}  // namespace zan_bench

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    zan_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[subject, peer] : zan_bench::ratios()) {
        auto s = reporter.seconds.find(subject), p = reporter.seconds.find(peer);
        if (s == reporter.seconds.end() || p == reporter.seconds.end() || p->second <= 0) continue;
        std::printf("ratio %s / %s = %.3f\n", subject.c_str(), peer.c_str(), s->second / p->second);
    }
    benchmark::Shutdown();
    return 0;
}
