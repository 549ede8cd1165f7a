// The presentation's diagnostics, written to standard error when the program
// ends: the observation boundary's counters and its last failures, the DOS
// profile's counters, and the lines of the map, the Birth view and the
// re-skin.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/host/host.h"
#include "platform/w16/obs/w16_obs.h"
#include "present/dos/dos_diag.h"
#include "present/dos/dos_standins.h"
#include "present/present_standins.h"
#include "present/present_tick.h"

namespace {

constexpr size_t kRowsLineMax = 976;  // items are added while the line is shorter
constexpr char kWord[] = "presentation-diag ";

// Appends the formatted text when it fits.
template <typename... Args>
void append(char *line, size_t size, const char *format, Args... args) {
    const size_t n = std::strlen(line);
    if (n + 1 < size) std::snprintf(line + n, size - n, format, args...);
}

void neighbour_line(void (*write)(const char *), const char *text) {
    char line[2048];
    std::snprintf(line, sizeof line, "%s%s", kWord, text != nullptr ? text : "");
    write(line);
}

}  // namespace

void present_diag_lines(void (*write)(const char *line)) {
    char line[2048];
    const ObsDiag &d = *w16q_diag();
    std::snprintf(line, sizeof line,
                  "%sbad_reads %" PRIu32 " bad_handles %" PRIu32 " forbidden %" PRIu32
                  " dropped %" PRIu32 " rgn_overflows %" PRIu32 " records %" PRIu32,
                  kWord, d.failed_reads, d.failed_handles, d.refused_seed, d.skipped_calls,
                  d.rgn_overflows, d.ring_count);
    write(line);
    const uint32_t shown = std::min<uint32_t>(d.ring_count, kObsDiagRing);
    for (uint32_t i = 0; i < shown; ++i) {
        std::snprintf(line, sizeof line, "%slast %08" PRIX32 " probe %u", kWord, d.ring[i].what,
                      static_cast<unsigned>(static_cast<uint16_t>(d.ring[i].probe)));
        write(line);
    }
    std::snprintf(line, sizeof line, "%spdos", kWord);
    for (int32_t i = 0; i < kDosDiagKinds; ++i) {
        const char *name = pdos_diag_name(i);
        if (name != nullptr) append(line, sizeof line, " %s %" PRIu64, name, pdos_diag_count(i));
    }
    write(line);
    std::snprintf(line, sizeof line, "%spdos_rows", kWord);
    const int32_t rows = pdos_diag_rows();
    for (int32_t r = 0; r < rows; ++r) {
        uint64_t counters[kDosDiagRowCounters] = {};
        const int32_t scene = pdos_diag_row_at(r, counters);
        for (int32_t j = 0; j < kDosDiagRowCounters; ++j) {
            if (counters[j] == 0 || std::strlen(line) >= kRowsLineMax) continue;
            append(line, sizeof line, " r%d.%s %" PRIu64, scene, pdos_diag_row_name(j),
                   counters[j]);
        }
    }
    write(line);
    neighbour_line(write, pmap_diag());
    neighbour_line(write, pbs_view_diag());
    neighbour_line(write, pdos_reskin_diag());
    neighbour_line(write, pdos_reskin_diag2());
}

void present_diag_log() {
    present_diag_lines(host_log);
}
