// The presentation's diagnostics, written to standard error when the program
// ends: the observation boundary's counters and its last failures, the DOS
// look's own lines (its counters), and the lines of the map, the Birth view
// and the re-skin.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/host/host.h"
#include "platform/w16/obs/w16_obs.h"
#include "present/map/pmap.h"
#include "present/present_dos_look.h"
#include "present/present_tick.h"

namespace {

constexpr char kWord[] = "presentation-diag ";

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
    const PresentDosLook &dos = present_dos_look();
    if (dos.diag_lines != nullptr) dos.diag_lines(write);
    neighbour_line(write, pmap_diag());
    neighbour_line(write, pbs_view_diag());
    if (dos.reskin_diag != nullptr) neighbour_line(write, dos.reskin_diag());
    if (dos.reskin_diag2 != nullptr) neighbour_line(write, dos.reskin_diag2());
}

void present_diag_log() {
    present_diag_lines(host_log);
}
