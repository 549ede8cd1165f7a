// main() of every benchmark program: runs the benchmarks, repeated, then
// prints each declared ratio of per-iteration times measured in this run as
// the median over the repetitions with its spread.
//
// Without --benchmark_repetitions the benchmarks run 5 times. The console
// shows the aggregates (mean, median, standard deviation, variation) of a
// repeated benchmark; --benchmark_format=json prints every run as JSON on
// standard output, and the ratio lines go to standard error so the output
// stays machine-readable. --benchmark_out=FILE works as usual.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/bench_ratio.h"

namespace zan_bench {
namespace {

constexpr const char *kDefaultRepetitions = "--benchmark_repetitions=5";

std::vector<std::pair<std::string, std::string>> &ratios() {
    static std::vector<std::pair<std::string, std::string>> r;
    return r;
}

// The value of a --benchmark_NAME=VALUE flag, or "" when absent.
std::string flag_value(int argc, char **argv, const char *name) {
    const std::string prefix = std::string("--benchmark_") + name + "=";
    std::string value;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0)
            value = argv[i] + prefix.size();
    return value;
}

// Seconds per iteration of each repetition, and the median aggregate, by run name.
struct Times {
    std::vector<double> repetitions;
    double median = -1;
};

// Forwards the runs to the reporter that shows them and keeps their times.
class RatioCollector : public benchmark::BenchmarkReporter {
  public:
    RatioCollector(std::unique_ptr<benchmark::BenchmarkReporter> shown, bool aggregates_only)
        : shown_(std::move(shown)), aggregates_only_(aggregates_only) {}

    std::map<std::string, Times> times;

    bool ReportContext(const Context &context) override { return shown_->ReportContext(context); }

    void ReportRuns(const std::vector<Run> &runs) override {
        std::vector<Run> show;
        for (const Run &r : runs) {
            const bool aggregate = r.run_type == Run::RT_Aggregate;
            if (!r.error_occurred) {
                const double s =
                    r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
                Times &t = times[r.run_name.str()];
                if (!aggregate) t.repetitions.push_back(s);
                if (aggregate && r.aggregate_name == "median") t.median = s;
            }
            if (!aggregates_only_ || aggregate || r.repetitions <= 1 || r.error_occurred)
                show.push_back(r);
        }
        if (!show.empty()) shown_->ReportRuns(show);
    }

    void Finalize() override { shown_->Finalize(); }

  private:
    std::unique_ptr<benchmark::BenchmarkReporter> shown_;
    bool aggregates_only_;
};

double median_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One line per declared pair: the median of the per-repetition ratios and
// their range, or the ratio of the medians when only aggregates were reported.
void print_ratios(FILE *out, const std::map<std::string, Times> &times) {
    for (const auto &[subject, peer] : ratios()) {
        const auto s = times.find(subject), p = times.find(peer);
        if (s == times.end() || p == times.end()) continue;
        const std::vector<double> &a = s->second.repetitions, &b = p->second.repetitions;
        const size_t n = std::min(a.size(), b.size());
        std::vector<double> r;
        for (size_t i = 0; i < n; ++i)
            if (b[i] > 0) r.push_back(a[i] / b[i]);
        if (!r.empty()) {
            const auto [lo, hi] = std::minmax_element(r.begin(), r.end());
            std::fprintf(out,
                         "ratio %s / %s = %.3f (median of %zu repetitions, spread %.3f .. %.3f; "
                         "lower is faster)\n",
                         subject.c_str(), peer.c_str(), median_of(r), r.size(), *lo, *hi);
        } else if (s->second.median > 0 && p->second.median > 0) {
            std::fprintf(out,
                         "ratio %s / %s = %.3f (ratio of the medians, spread not reported; "
                         "lower is faster)\n",
                         subject.c_str(), peer.c_str(), s->second.median / p->second.median);
        }
    }
}

}  // namespace

int add_ratio(const char *subject, const char *peer) {
    ratios().emplace_back(subject, peer);
    return 0;
}

}  // namespace zan_bench

int main(int argc, char **argv) {
    using namespace zan_bench;
    std::vector<char *> args(argv, argv + argc);
    if (flag_value(argc, argv, "repetitions").empty())
        args.insert(args.begin() + 1, const_cast<char *>(kDefaultRepetitions));
    const std::string format = flag_value(argc, argv, "format");
    const std::string color = flag_value(argc, argv, "color");
    int n = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;

    std::unique_ptr<benchmark::BenchmarkReporter> shown;
    bool console = false;
    if (format == "json") {
        shown = std::make_unique<benchmark::JSONReporter>();
    } else if (!format.empty() && format != "console") {
        std::fprintf(stderr, "%s: --benchmark_format=%s: only console and json are offered\n",
                     argv[0], format.c_str());
        return 1;
    } else {
        const bool colored = color == "true" || color == "yes" ||
                             ((color.empty() || color == "auto") && isatty(STDOUT_FILENO));
        shown = std::make_unique<benchmark::ConsoleReporter>(
            colored ? benchmark::ConsoleReporter::OO_ColorTabular
                    : benchmark::ConsoleReporter::OO_Tabular);
        console = true;
    }
    RatioCollector collector(std::move(shown), console);
    benchmark::RunSpecifiedBenchmarks(&collector);
    std::fflush(stdout);
    print_ratios(console ? stdout : stderr, collector.times);
    benchmark::Shutdown();
    return 0;
}
