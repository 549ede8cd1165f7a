// Mirror checks: a verification mode, started only on request, that holds
// the map presentation's replicas to what the running game computes and
// draws: every appearance key the game looks up in its tile cache, every
// square picture it renders into the cache, and every complete redraw of its
// off-screen map picture, replayed square by square and compared pixel by
// pixel. One line per check goes to the caller's callback; the end writes a
// summary line.
#pragma once

#include <cstdint>

#include "platform/w16/obs/w16_obs.h"

using PmapMirrorLog = void (*)(void *user, const char *line);

// Mode 1 checks the Windows-style squares; mode 2 (only with the "dos"
// profile and the drawing model's checking rules) also the DOS shadows.
// 0 when started, -1 refused.
int32_t pmap_mirror_start(int32_t mode, PmapMirrorLog log, void *user);
void pmap_mirror_end();
void pmap_check_probe(const ObsProbe *probe);
void pmap_check_present(const uint8_t *pixels, int32_t width, int32_t height, DirtyRect damage);

// The counts so far (for tests): all checks, mismatches, and per kind
// (0 key, 1 render, 2 settled, 3 present, 4 dos-settled) the totals and mismatches.
struct PmapMirrorCounts {
    uint32_t checks = 0, mismatches = 0;
    uint32_t total[5] = {}, mismatched[5] = {};
    uint32_t keys = 0, units = 0, cities = 0;
};
PmapMirrorCounts pmap_mirror_counts();
