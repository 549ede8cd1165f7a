// The case-insensitive lookup of the emulated drive against what the file
// system does for an exact name, in a folder of a few hundred mixed-case
// files such as a player's game folder.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/support/bench_ratio.h"
#include "platform/host/host_files.h"
#include "platform/host/host_paths.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 400;

// Names in three spellings: "File0007.dat", "FILE0008.DAT", "file0009.dat".
std::string disk_name(int i) {
    char name[32];
    const char *fmt = i % 3 == 0 ? "File%04d.dat" : i % 3 == 1 ? "FILE%04d.DAT" : "file%04d.dat";
    std::snprintf(name, sizeof name, fmt, i);
    return name;
}

// The folder is made once for the whole run and removed at exit.
struct Folder {
    std::string path;
    Folder() {
        std::string tmpl = (fs::temp_directory_path() / "zan64-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        path = tmpl;
        fs::create_directories(path + "/Saves");
        for (int i = 0; i < kFiles; ++i) {
            std::FILE *f = std::fopen((path + "/" + disk_name(i)).c_str(), "wb");
            std::FILE *g = std::fopen((path + "/Saves/" + disk_name(i)).c_str(), "wb");
            if (!f || !g) std::abort();
            std::fclose(f);
            std::fclose(g);
        }
        hm_set_datadir(path.c_str());
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const Folder &folder() {
    static Folder f;
    return f;
}

// The looked-up name sits in the middle of the folder's list.
constexpr int kWanted = kFiles / 2 + 1;  // stored in upper case
const char *kGameName = "FILE0201.DAT";

void BM_hm_find_name(benchmark::State &state) {
    const Folder &f = folder();
    char out[kHostPathMax];
    for (auto _ : state) {
        int32_t found = hm_find_name(f.path.c_str(), kGameName, 0, out, sizeof out);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_hm_find_name);

// The plain scan anyone would write: readdir with strcasecmp, stat the match.
void BM_readdir_strcasecmp_scan(benchmark::State &state) {
    const Folder &f = folder();
    for (auto _ : state) {
        DIR *d = opendir(f.path.c_str());
        std::string found;
        while (const dirent *e = readdir(d)) {
            if (strcasecmp(e->d_name, kGameName) != 0) continue;
            std::string p = f.path + "/" + e->d_name;
            struct stat st;
            if (stat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) found = p;
        }
        closedir(d);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_readdir_strcasecmp_scan);

// What a case-sensitive lookup of the exact name costs.
void BM_stat_exact_name(benchmark::State &state) {
    const Folder &f = folder();
    const std::string p = f.path + "/" + disk_name(kWanted);
    for (auto _ : state) {
        struct stat st;
        benchmark::DoNotOptimize(stat(p.c_str(), &st));
    }
}
BENCHMARK(BM_stat_exact_name);

// A two-component DOS path: two folder scans and the final stat.
void BM_host_file_exists_subfolder(benchmark::State &state) {
    folder();
    for (auto _ : state) benchmark::DoNotOptimize(host_file_exists("SAVES\\FILE0201.DAT"));
}
BENCHMARK(BM_host_file_exists_subfolder);

void BM_stat_exact_subfolder(benchmark::State &state) {
    const std::string p = folder().path + "/Saves/" + disk_name(kWanted);
    for (auto _ : state) {
        struct stat st;
        benchmark::DoNotOptimize(stat(p.c_str(), &st));
    }
}
BENCHMARK(BM_stat_exact_subfolder);

void BM_host_dir_list_all_dat(benchmark::State &state) {
    folder();
    static HostDirEntry entries[kFiles];
    for (auto _ : state) benchmark::DoNotOptimize(host_dir_list(nullptr, "*.DAT", entries, kFiles));
}
BENCHMARK(BM_host_dir_list_all_dat);

}  // namespace

ZAN_RATIO("BM_hm_find_name", "BM_readdir_strcasecmp_scan");
ZAN_RATIO("BM_hm_find_name", "BM_stat_exact_name");
ZAN_RATIO("BM_host_file_exists_subfolder", "BM_stat_exact_subfolder");
