// The world canvas: a picture of the whole 80 x 50-square world, rebuilt
// from the latest snapshot, that the zoomed layer samples outside the game's
// view at the negative levels. One canvas per style: the Windows style (32 x
// 32 pixels a square, the game's tile pictures) and the DOS style (16 x 16, the
// DOS tiles). Only changed squares are redrawn, and only their area of the
// layer is damaged.
#pragma once

#include <cstdint>

#include "present/map/pmap_snap.h"

inline constexpr int32_t kWorldLabelsMax = 128;
inline constexpr int32_t kWorldDamageSquaresMax = 512;

void pmap_world_update();
void pmap_world_update_prof(int32_t profile);
int32_t pmap_world_stale();
uint8_t pmap_ring_px(int32_t x, int32_t y);
uint8_t pmap_ring_px_dos(int32_t x, int32_t y);
void pmap_world_free();
// The DOS-style rebuild from a source (full: every square): the squares redrawn.
int32_t world_dos_render(PmapSource *source, int32_t full);
// A test hook nothing calls: a full DOS-style render from the source,
// recorded as built from the latest snapshot.
void pmap_test_world_dos(PmapSource *source);
// The Windows-style canvas (2,560 x 1,600, one byte a pixel) or none, for tests
// and the benchmark.
const uint8_t *pmap_world_canvas();
// A hook for the benchmark, which has no game to snapshot: the Windows-style
// canvas set to the given 2,560 x 1,600 pixels, as if built from the latest
// snapshot.
void pmap_bench_world_canvas(const uint8_t *pixels);
