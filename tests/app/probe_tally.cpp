// Linked into a test build of the program only: when the program ends, the
// observation hub's count of every watched game routine that was entered is
// written to standard error, one line each: "probe-hits <routine> <entries>
// <exits>". The end-to-end runs read which routines the run went through.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "present/obs_hub.h"

namespace {

void write_probe_hits() {
    for (int32_t channel = 0; channel < kObsProbeRows; ++channel) {
        uint64_t entries = 0, exits = 0;
        obs_probe_hits(channel, &entries, &exits);
        if (entries == 0 && exits == 0) continue;
        std::fprintf(stderr, "probe-hits %s %" PRIu64 " %" PRIu64 "\n", OBS_PROBES[channel].name,
                     entries, exits);
    }
}

// Registered before main runs, so it runs after everything main's exit does.
const int g_registered = std::atexit(write_probe_hits);

}  // namespace
