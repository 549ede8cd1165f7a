// SHA-256 of a 64 MiB buffer (the size class of the player's game archives)
// against coreutils sha256sum hashing the same bytes from a file in the page
// cache, measured in the same run. The peer's time is the time of a sha256sum
// process on the data minus that of one on an empty file, so process start-up
// is not counted against it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/bench_ratio.h"
#include "res/sha256.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;

constexpr size_t kBytes = 64u << 20;

// The data, and the same bytes in a file beside an empty one; made once.
struct Data {
    std::vector<uint8_t> bytes;
    std::string dir, full, empty;
    Data() : bytes(kBytes) {
        uint32_t x = 0x2545F491;
        for (auto &b : bytes) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            b = static_cast<uint8_t>(x);
        }
        std::string tmpl = (fs::temp_directory_path() / "zan64-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        full = dir + "/data.bin";
        empty = dir + "/empty.bin";
        std::FILE *f = std::fopen(full.c_str(), "wb");
        std::FILE *g = std::fopen(empty.c_str(), "wb");
        if (!f || !g || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
        std::fclose(f);
        std::fclose(g);
    }
    ~Data() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const Data &data() {
    static Data d;
    return d;
}

// Seconds one sha256sum process takes on the file (its output discarded).
double run_sha256sum(const std::string &path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char prog[] = "sha256sum";
    std::string arg = path;
    char *argv[] = {prog, arg.data(), nullptr};
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, prog, &actions, nullptr, argv, environ) != 0) std::abort();
    int status = 0;
    waitpid(pid, &status, 0);
    const auto t1 = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
    return std::chrono::duration<double>(t1 - t0).count();
}

void BM_sha256_ours(benchmark::State &state) {
    const Data &d = data();
    char text[65];
    for (auto _ : state) {
        sha256_hex(d.bytes.data(), d.bytes.size(), text);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
    state.SetLabel(sha256_accelerated() ? "SHA extensions" : "portable");
}
BENCHMARK(BM_sha256_ours)->Unit(benchmark::kMillisecond);

void BM_sha256_portable(benchmark::State &state) {
    const Data &d = data();
    char text[65];
    sha256_force_portable(true);
    for (auto _ : state) {
        sha256_hex(d.bytes.data(), d.bytes.size(), text);
        benchmark::DoNotOptimize(text);
    }
    sha256_force_portable(false);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_sha256_portable)->Unit(benchmark::kMillisecond);

void BM_sha256sum(benchmark::State &state) {
    const Data &d = data();
    run_sha256sum(d.full);  // warm the page cache and the program
    for (auto _ : state) {
        const double start_up = run_sha256sum(d.empty);
        const double whole = run_sha256sum(d.full);
        state.SetIterationTime(whole > start_up ? whole - start_up : whole);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_sha256sum)->Unit(benchmark::kMillisecond)->UseManualTime();

ZAN_RATIO("BM_sha256_ours", "BM_sha256sum/manual_time");
ZAN_RATIO("BM_sha256_portable", "BM_sha256sum/manual_time");

}  // namespace
