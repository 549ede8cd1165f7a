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
constexpr uint64_t kIntoTheTickUs = 20000;
constexpr int kListStringsAtLeast = 4;
constexpr int16_t kScreenWidth = 640;
constexpr int16_t kScreenHeight = 480;
// A painted picture: squares of 8 pixels, each a master palette colour
// (indexes 10 to 245), shifted by 7 colours per picture id.
constexpr int kPictureSquare = 8;
constexpr int kPictureStride = 7;
constexpr int kFirstMasterIndex = 10;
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
    ASSERT_EQ(disp_register_test(movie_kit::kRecordingCallback, DispClass::MOVIECALLBACK, 12,
                                 "record_cue", DispNative{.moviecallback = record_cue}),
              0);
}

void MovieKit::TearDown() {
    current = nullptr;
    ShellTest::TearDown();
}

void MovieKit::port_doubles() {
    // Those not translated yet only record their calls.
    for (const char *name : {"GR_PortDataToBitmap", "DebugBreakHook"}) add_double(name);
    // A picture read into a port gives it pixels: the tests' window ports
    // have no window, so no client area, and their pictures take at least
    // the screen's size.
    add_double("GR_PicRead", [this](const uint32_t *args, int) {
        const GrPort port{args[2]};
        // A painted picture is read as the reader does: into the port opened
        // again (the player closed it) at the picture's size, the port's own.
        if (paint_pictures && port.dc() == 0) {
            const uint32_t rect = put_rect({0, 0, port.width(), port.height()});
            call_c(movie_kit::kSite, GR_PortOpen, port.addr, rect, uint16_t{0}, 0u);
        }
        if (port.pixels() == 0) {
            const int16_t w = port.width() > 0 ? port.width().get() : movie_kit::kScreenWidth;
            const int16_t h = port.height() > 0 ? port.height().get() : movie_kit::kScreenHeight;
            port.width() = w;
            port.height() = h;
            port.rowBytes() = w;
            port.pixels() =
                w16_GlobalAlloc(movie_kit::kMoveableZeroed, static_cast<uint32_t>(w) * h + 1);
        }
        // A picture brings its colours: the master palette's.
        if (port.colorTable() == 0) port.colorTable() = palette_block(237, master_entry);
        if (paint_pictures) paint_picture(port, static_cast<int16_t>(args[0]));
        return 0u;
    });
    add_double("GR_PortDataToBitmap", [this](const uint32_t *args, int) {
        const GrPort port{args[0]};
        if (!paint_pictures || port.pixels() == 0) return 0u;
        w16_SetBitmapBits(port.bitmap(), static_cast<uint32_t>(port.rowBytes()) * port.height(),
                          w16_GlobalLock(port.pixels()));
        w16_GlobalUnlock(port.pixels());
        return 0u;
    });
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

void MovieKit::string_list_doubles() {
    add_double("GetResource", [](const uint32_t *args, int) {
        const int16_t id = static_cast<int16_t>(args[1]);
        const int count = std::max(movie_list_strings(id), movie_kit::kListStringsAtLeast);
        std::string bytes{static_cast<char>(count >> 8), static_cast<char>(count & 0xFF)};
        for (int k = 1; k <= count; ++k) {
            const std::string s = "line" + std::to_string(k);
            bytes += static_cast<char>(s.size()) + s;
        }
        const uint16_t h =
            w16_GlobalAlloc(movie_kit::kMoveableZeroed, static_cast<uint32_t>(bytes.size()));
        mem_write_bytes(w16_GlobalLock(h), bytes.data(), static_cast<uint32_t>(bytes.size()));
        w16_GlobalUnlock(h);
        return uint32_t{h};
    });
    add_double("ReleaseResource");
}

void MovieKit::paint_picture(GrPort port, int16_t picture) {
    const uint32_t pixels = w16_GlobalLock(port.pixels());
    const int16_t w = port.width();
    for (int16_t y = 0; y < port.height(); ++y) {
        for (int16_t x = 0; x < w; ++x) {
            const int cell = (picture * movie_kit::kPictureStride + x / movie_kit::kPictureSquare +
                              y / movie_kit::kPictureSquare * 3) %
                             movie_kit::kMasterEntries;
            mem_wr8(hp_add(pixels, int32_t{y} * w + x),
                    static_cast<uint8_t>(cell + movie_kit::kFirstMasterIndex));
        }
    }
    w16_GlobalUnlock(port.pixels());
}

uint32_t MovieKit::ticks_now() {
    return call_c(movie_kit::kSite, TickCount);
}

uint32_t MovieKit::run_clock_to(uint32_t ticks) {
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
    ASSERT_GE(tiles.size(), static_cast<size_t>(2 * tiles_left));
    // Every other tile back, so that no two free ones are neighbours.
    for (int k = 0; k < tiles_left; ++k) w16_GlobalFree(tiles[tiles.size() - 1 - 2 * k]);
}

uint32_t MovieKit::new_block(uint32_t bytes) {
    return w16_GlobalLock(w16_GlobalAlloc(movie_kit::kMoveableZeroed, bytes));
}

uint16_t MovieKit::handle_of(uint32_t pointer) {
    return static_cast<uint16_t>(w16_GlobalHandle(static_cast<uint16_t>(pointer >> 16)));
}

uint16_t MovieKit::palette_block(int cells, uint32_t (*cell)(int k), uint32_t bytes) {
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

uint32_t MovieKit::master_entry(int k) {
    // Invented colours, distinct per entry; flags PC_RESERVED.
    return static_cast<uint32_t>(k) | static_cast<uint32_t>(255 - k) << 8 |
           static_cast<uint32_t>((k * 7) & 0xFF) << 16 | 1u << 24;
}

void MovieKit::make_master_palette(uint32_t bytes) {
    const uint16_t h =
        w16_GlobalAlloc(movie_kit::kMoveableZeroed,
                        std::max(bytes, static_cast<uint32_t>(4 + 4 * movie_kit::kMasterEntries)));
    const uint32_t p = w16_GlobalLock(h);
    mem_wr16(p, movie_kit::kLogPaletteVersion);
    mem_wr16(fp_add(p, 2), movie_kit::kMasterEntries);
    for (int k = 0; k < movie_kit::kMasterEntries; ++k)
        mem_wr32(fp_add(p, 4 + 4 * k), master_entry(k));
    w16_GlobalUnlock(h);
    gv::g_hGodLogPalette = h;
}

uint32_t MovieKit::script_block(const std::vector<MovieEntry> &entries) {
    MovieScript s{"test", 0, 0, static_cast<uint16_t>(entries.size() + 1), entries};
    const std::vector<uint8_t> bytes = movie_script_bytes(s);
    const uint32_t p = new_block(static_cast<uint32_t>(bytes.size()));
    mem_write_bytes(p, bytes.data(), static_cast<uint32_t>(bytes.size()));
    return p;
}
