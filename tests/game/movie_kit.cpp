#include "tests/game/movie_kit.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/gen/zan_dispatch.h"
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/kernel/kernel_global.h"
#include "rt/rt_rand.h"

MovieKit *MovieKit::current = nullptr;

namespace movie_kit {

constexpr uint16_t kMoveableZeroed = 0x42;
constexpr uint16_t kHandToHandNoMemory = 148;
constexpr uint16_t kLogPaletteVersion = 0x300;
constexpr int kMasterEntries = 236;

}  // namespace movie_kit

void MovieKit::record_cue(uint32_t, uint32_t player, int32_t tick, uint32_t entry) {
    if (current != nullptr) current->cues.push_back({player, tick, entry});
}

void MovieKit::SetUp() {
    GameTest::SetUp();
    current = this;
    add_double("NewPtr", [this](const uint32_t *args, int) {
        if (new_ptr_failing_after == 0) return 0u;
        if (new_ptr_failing_after > 0) --new_ptr_failing_after;
        return new_block(args[0]);
    });
    add_double("DisposPtr", [](const uint32_t *args, int) {
        if (args[0] != 0) {
            const uint16_t h = handle_of(args[0]);
            w16_GlobalUnlock(h);
            w16_GlobalFree(h);
        }
        return 0u;
    });
    add_double("HandToHand", [this](const uint32_t *args, int) {
        if (hand_to_hand_fails) return uint32_t{movie_kit::kHandToHandNoMemory};
        const uint16_t h = mem_rd16(args[0]);
        const uint32_t size = w16_GlobalSize(h);
        const uint16_t copy = w16_GlobalAlloc(movie_kit::kMoveableZeroed, size);
        mem_copy(w16_GlobalLock(copy), w16_GlobalLock(h), size);
        w16_GlobalUnlock(copy);
        w16_GlobalUnlock(h);
        mem_wr16(args[0], copy);
        return 0u;
    });
    add_double("TickCount", [this](const uint32_t *, int) {
        const uint32_t now = now_ticks;
        now_ticks += tick_step;
        return now;
    });
    add_double("Random", [](const uint32_t *, int) {
        return static_cast<uint32_t>(static_cast<uint16_t>(rt_rand(movie_kit::kSite)));
    });
    ASSERT_EQ(disp_register_test(movie_kit::kRecordingCallback, DispClass::MOVIECALLBACK, 12,
                                 "record_cue", DispNative{.moviecallback = record_cue}),
              0);
}

void MovieKit::TearDown() {
    current = nullptr;
    GameTest::TearDown();
}

void MovieKit::port_doubles() {
    static const char *const kPortRoutines[] = {
        "GetWindowPortColorTable",
        "EraseRect",
        "ForgetGrPort",
        "GR_PortClose",
        "SetGodPaletteEntries",
        "SetGodPaletteFromHandle",
        "CopyPaletteEntries",
        "CopyPortToWindow",
        "TextFont",
        "TextSize",
        "GR_PicRead",
        "GR_PortDataToBitmap",
        "DrawTextInRect",
        "AnimatePortPalette",
        "CreateBrushForColorIndex",
        "SetBackColorIndex",
        "GetIndString",
        "BlackOutPortPaletteRange",
        "CopyPortBits",
    };
    for (const char *name : kPortRoutines) add_double(name);
    // The current port as the ports' routines leave it: a window port, or
    // the draw port inside a GrPort.
    add_double("SetCurrentPort", [](const uint32_t *args, int) {
        gv::g_graf = args[0];
        return 0u;
    });
    add_double("SetGrPort", [](const uint32_t *args, int) {
        gv::g_graf = GrPort{args[0]}.drawPort().addr;
        return 0u;
    });
    add_double("GR_PortOpen", [](const uint32_t *args, int) {
        const GrPort port{args[0]};
        const RectRecord r{args[1]};
        // The tests' window ports have no window, so no client area: their
        // ports take at least the screen's size.
        const int16_t w = std::max<int16_t>(static_cast<int16_t>(r.right() - r.left()), 640);
        const int16_t h = std::max<int16_t>(static_cast<int16_t>(r.bottom() - r.top()), 480);
        port.width() = w;
        port.height() = h;
        port.rowBytes() = w;
        port.pixels() =
            w16_GlobalAlloc(movie_kit::kMoveableZeroed, static_cast<uint32_t>(w) * h + 1);
        return 0u;
    });
}

uint32_t MovieKit::new_block(uint32_t bytes) {
    return w16_GlobalLock(w16_GlobalAlloc(movie_kit::kMoveableZeroed, bytes));
}

uint16_t MovieKit::handle_of(uint32_t pointer) {
    return static_cast<uint16_t>(w16_GlobalHandle(static_cast<uint16_t>(pointer >> 16)));
}

uint16_t MovieKit::palette_block(int cells, uint32_t (*cell)(int k)) {
    const uint16_t h =
        w16_GlobalAlloc(movie_kit::kMoveableZeroed, static_cast<uint32_t>(cells) * 4);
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

void MovieKit::make_master_palette() {
    const uint16_t h =
        w16_GlobalAlloc(movie_kit::kMoveableZeroed, 4 + 4 * movie_kit::kMasterEntries);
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
