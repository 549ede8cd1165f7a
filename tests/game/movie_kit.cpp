/*
 * Gives movie and palette tests their spies, their emulated memory blocks and a controlled clock.
 * SetUp watches the memory routines and registers a callback at a fixed address; a test that also
 * wants the drawing and port calls watched calls port_doubles itself. The callback is a static
 * function without a fixture argument, so it reaches the running test's cues through the shared
 * current pointer. The block helpers hand out either a locked far pointer or an unlocked handle,
 * and handle_of leads from the first to the second.
 */
#include "tests/game/movie_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_dispatch.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/kernel/kernel_global.h"
#include "platform/w16/kernel/w16_clock.h"

MovieKit *MovieKit::current = nullptr;

namespace movie_kit {

constexpr uint16_t kMoveableZeroed = 0x42;
// The clock's steps while looking for a reading, and how far into the timer
// tick it then goes (a timer tick is about 55 ms).
constexpr uint64_t kClockStepUs = 1000;
// A search that had to step passes the tick boundary by at most 1 ms, so this lands about 20 ms
// into a 55 ms tick and leaves some 34 ms before the count changes.
constexpr uint64_t kIntoTheTickUs = 20000;
constexpr uint16_t kLogPaletteVersion = 0x300;
constexpr int kMasterEntries = 236;

}  // namespace movie_kit

void MovieKit::record_cue(uint32_t, uint32_t player, int32_t tick, uint32_t entry) {
    if (current != nullptr) current->cues.push_back({player, tick, entry});
}

void MovieKit::SetUp() {
    ShellTest::SetUp();
    current = this;
    watch(FR_NewPtr, {4});
    watch(FR_DisposPtr, {4});
    watch(FR_HandToHand, {4});
    // The 12 is the size of the three 4-byte arguments player, tick and entry; the call site is
    // not counted.
    ASSERT_EQ(disp_register_test(movie_kit::kRecordingCallback, DispClass::MOVIECALLBACK, 12,
                                 "record_cue", DispNative{.moviecallback = record_cue}),
              0);
}

void MovieKit::TearDown() {
    // Cleared before the base teardown, so a callback arriving during it is dropped instead of
    // being added to cues.
    current = nullptr;
    ShellTest::TearDown();
}

void MovieKit::port_doubles() {
    // The translated ones run, watched.
    watch(FR_GetWindowPortColorTable, {4});
    watch(FR_SetGodPaletteEntries, {4, 2, 2, 2});
    watch(FR_SetGodPaletteFromHandle, {2, 2, 2, 2});
    watch(FR_CopyPaletteEntries, {2, 2, 2, 2, 2});
    watch(FR_DrawTextInRect, {4, 4, 2, 2});
    watch(FR_AnimatePortPalette, {4, 2, 2, 2});
    watch(FR_CreateBrushForColorIndex, {2});
    watch(FR_SetBackColorIndex, {2});
    watch(FR_BlackOutPortPaletteRange, {4, 2, 2});
    watch(FR_SetZanFont, {2});
    watch(FR_SetCurrentPort, {4});
    watch(FR_SetGrPort, {4});
    watch(FR_TextFont, {2});
    watch(FR_TextSize, {2});
    watch(FR_CopyPortToWindow, {4, 4, 4, 4});
    watch(FR_CopyPortBits, {4, 4, 4, 4, 4});
    watch(FR_GR_PortOpen, {4, 4, 2, 4});
    watch(FR_GR_PortClose, {4});
}

uint32_t MovieKit::ticks_now() {
    return call_c(movie_kit::kSite, TickCount);
}

uint32_t MovieKit::run_clock_to(uint32_t ticks) {
    // The signed difference keeps the comparison right when the count wraps: at 0xFFFFFFFE with a
    // target of 2 it is -4, so the clock still steps. The target must lie less than 2^31 counts
    // ahead.
    while (static_cast<int32_t>(ticks_now() - ticks) < 0)
        w16_clock_advance(movie_kit::kClockStepUs);
    // Just past a timer tick: well inside it after a further step.
    w16_clock_advance(movie_kit::kIntoTheTickUs);
    return ticks_now();
}

void MovieKit::fill_global_heap(int tiles_left) {
    // The largest blocks first, then single tiles, until nothing more fits.
    while (w16_GlobalAlloc(movie_kit::kMoveableZeroed, kGlobalMaxBytes) != 0) {
    }
    std::vector<uint16_t> tiles;
    for (uint16_t h; (h = w16_GlobalAlloc(movie_kit::kMoveableZeroed, 1)) != 0;) tiles.push_back(h);
    // The frees below step back two at a time from the last tile, so they need twice as many tiles
    // as they release. With 10 tiles and tiles_left 3 they free indexes 9, 7 and 5.
    ASSERT_GE(tiles.size(), static_cast<size_t>(2 * tiles_left));
    // Every other tile back, so that no two free ones are neighbours.
    for (int k = 0; k < tiles_left; ++k) w16_GlobalFree(tiles[tiles.size() - 1 - 2 * k]);
}

uint32_t MovieKit::new_block(uint32_t bytes) {
    return w16_GlobalLock(w16_GlobalAlloc(movie_kit::kMoveableZeroed, bytes));
}

uint16_t MovieKit::handle_of(uint32_t pointer) {
    // Only the selector in the high word is used, so the pointer's offset does not matter.
    // GlobalHandle returns the handle in its low word, which the cast keeps.
    return static_cast<uint16_t>(w16_GlobalHandle(static_cast<uint16_t>(pointer >> 16)));
}

uint16_t MovieKit::palette_block(int cells, uint32_t (*cell)(int k), uint32_t bytes) {
    // A nonzero bytes can only enlarge the block: 236 cells take 944 bytes, and whatever lies
    // beyond the cells stays zero.
    const uint16_t h = w16_GlobalAlloc(movie_kit::kMoveableZeroed,
                                       std::max(bytes, static_cast<uint32_t>(cells) * 4));
    const uint32_t p = w16_GlobalLock(h);
    for (int k = 0; k < cells; ++k) mem_wr32(fp_add(p, 4 * k), cell(k));
    w16_GlobalUnlock(h);
    return h;
}

uint32_t MovieKit::cell_of(uint16_t handle, int k) {
    const uint32_t v = mem_rd32(fp_add(w16_GlobalLock(handle), 4 * k));
    w16_GlobalUnlock(handle);
    return v;
}

// Red alone keeps the entries distinct, as k stays below 256. Entry 100 has red 0x64, green 0x9B,
// blue 700 & 0xFF = 0xBC and flags 1, which gives 0x01BC9B64.
uint32_t MovieKit::master_entry(int k) {
    // Invented colours, distinct per entry; flags PC_RESERVED.
    return static_cast<uint32_t>(k) | static_cast<uint32_t>(255 - k) << 8 |
           static_cast<uint32_t>((k * 7) & 0xFF) << 16 | 1u << 24;
}

void MovieKit::make_master_palette(uint32_t bytes) {
    const uint16_t h =
        w16_GlobalAlloc(movie_kit::kMoveableZeroed,
                        std::max(bytes, static_cast<uint32_t>(4 + 4 * movie_kit::kMasterEntries)));
    // Version at offset 0, count at 2, entry k at 4 + 4k: entry 235 starts at 944 and ends the
    // minimum size of 948 bytes.
    const uint32_t p = w16_GlobalLock(h);
    mem_wr16(p, movie_kit::kLogPaletteVersion);
    mem_wr16(fp_add(p, 2), movie_kit::kMasterEntries);
    for (int k = 0; k < movie_kit::kMasterEntries; ++k)
        mem_wr32(fp_add(p, 4 + 4 * k), master_entry(k));
    w16_GlobalUnlock(h);
    gv::g_hGodLogPalette = h;
}

uint32_t MovieKit::script_block(const std::vector<MovieEntry> &entries) {
    // The count includes the end entry, so three given entries make it 4.
    MovieScript s{"test", 0, 0, static_cast<uint16_t>(entries.size() + 1), entries};
    const std::vector<uint8_t> bytes = movie_script_bytes(s);
    const uint32_t p = new_block(static_cast<uint32_t>(bytes.size()));
    mem_write_bytes(p, bytes.data(), static_cast<uint32_t>(bytes.size()));
    return p;
}
