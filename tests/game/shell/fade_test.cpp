// Palette fades (levels by tick, the colours of a level, their refusals and
// divide errors) and packed 8-bit bitmaps.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_xlat.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/kernel/kernel_global.h"
#include "tests/game/movie_kit.h"

namespace fade_test_cpp {

using movie_kit::kSite;

// GMEM_MOVEABLE | GMEM_ZEROINIT.
constexpr uint16_t kMoveableZeroInit = 0x42;
// A block size that needs two 64 KiB tiles.
constexpr uint32_t kTwoTiles = 0x10001;

// Cells of the fade's palette: red 200, green 100, blue 40 and flags 1, so
// that level L of N shows red 200 L / N.
uint32_t fade_cell(int) {
    return 200u | 100u << 8 | 40u << 16 | 1u << 24;
}

// One palette write of a fade: the master entries and the colour of the
// first written cell.
struct Write {
    int16_t first;
    int16_t count;
    uint32_t colour;
};

class FadeTest : public MovieKit {
  protected:
    void SetUp() override {
        MovieKit::SetUp();
        // The master palette the applied levels are written into.
        make_master_palette();
        watch(FR_SetGodPaletteFromHandle, {2, 2, 2, 2}, [this](const uint32_t *args, int) {
            const uint16_t h = static_cast<uint16_t>(args[0]);
            EXPECT_EQ(args[1], args[2]);  // cells and master entries by the same index
            writes.push_back({static_cast<int16_t>(args[2]), static_cast<int16_t>(args[3]),
                              cell_of(h, static_cast<int16_t>(args[1]))});
        });
        out = new_block(4);
    }
    uint32_t create(int16_t levels, int16_t per_level, int32_t tick = 0) {
        const uint16_t palette = palette_block(237, fade_cell);
        EXPECT_EQ(call_c(kSite, CreatePaletteFade, 0x1234'5678u, tick, levels, per_level, palette,
                         int16_t{10}, int16_t{3}, out),
                  0);
        return mem_rd32(out);
    }
    std::vector<Write> writes;
    uint32_t out = 0;
};

TEST_F(FadeTest, FourLevelsOfFourTicksApplyEachLevelForFourTicksThenEnd) {
    struct Case {
        bool in;
        int first_level;
        int step;
    };
    for (const Case c : {Case{true, 0, 1}, Case{false, 4, -1}}) {
        SCOPED_TRACE(c.in ? "in" : "out");
        const uint32_t fade = create(4, 4);
        const PaletteFade record{fade};
        EXPECT_EQ(record.paletteCopy() != 0, true);
        for (int32_t tick = 0; tick <= 22; ++tick) {
            SCOPED_TRACE(tick);
            writes.clear();
            const int16_t done = c.in ? call_c(kSite, StepPaletteFadeIn, fade, tick)
                                      : call_c(kSite, StepPaletteFadeOut, fade, tick);
            if (tick >= 20) {
                EXPECT_EQ(done, 1);
                EXPECT_TRUE(writes.empty());
                continue;
            }
            EXPECT_EQ(done, 0);
            ASSERT_EQ(writes.size(), 1u);
            const int level = c.first_level + c.step * (tick / 4);
            EXPECT_EQ(writes[0].first, 10);
            EXPECT_EQ(writes[0].count, 3);
            // Red 200 L / 4, green 100 L / 4, blue 40 L / 4; flags kept.
            EXPECT_EQ(writes[0].colour, static_cast<uint32_t>(50 * level | (25 * level) << 8 |
                                                              (10 * level) << 16 | 1 << 24));
        }
        call_c(kSite, DestroyPaletteFade, fade);
    }
}

TEST_F(FadeTest, ALevelScalesEachComponentTruncatingAndKeepsTheFlags) {
    struct Case {
        int16_t levels;
        int16_t level;
        uint8_t component;
        uint8_t want;
    };
    const std::vector<Case> cases = {
        {4, 2, 255, 127}, {200, 150, 255, 191}, {4, 4, 200, 200}, {4, 0, 200, 0}, {3, 1, 100, 33},
    };
    for (const Case c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << "/" << c.levels);
        const uint32_t fade = create(c.levels, 1);
        const uint16_t copy = PaletteFade{fade}.paletteCopy();
        const uint32_t p = w16_GlobalLock(copy);
        for (int k = 10; k < 13; ++k)
            mem_wr32(fp_add(p, 4 * k), c.component | 7u << 8 | 0u << 16 | 0x5Au << 24);
        w16_GlobalUnlock(copy);
        writes.clear();
        call_c(kSite, ApplyPaletteFadeLevel, fade, c.level);
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].colour & 0xFF, c.want);
        EXPECT_EQ(writes[0].colour >> 24, 0x5Au);
        // The fade's own copy is not changed.
        EXPECT_EQ(cell_of(copy, 10) & 0xFF, c.component);
    }
}

// The level's first tick is computed as a 16-bit product: for a fade of
// 20,000 ticks per level it wraps from level 2 on, so a tick before the
// level's start (a seek back) still recomputes and applies a level, where a
// short fade applies nothing.
TEST_F(FadeTest, TheLevelsStartIsA16BitProductThatWrapsForLongFades) {
    struct Case {
        int16_t per_level;
        int32_t at_level_2;
        bool applies_after_going_back;
    };
    for (const Case c : {Case{4, 8, false}, Case{20000, 40000, true}}) {
        SCOPED_TRACE(c.per_level);
        const uint32_t fade = create(4, c.per_level);
        call_c(kSite, StepPaletteFadeIn, fade, c.at_level_2);
        EXPECT_EQ(PaletteFade{fade}.level(), 2);
        writes.clear();
        EXPECT_EQ(call_c(kSite, StepPaletteFadeIn, fade, int32_t{1}), 0);
        EXPECT_EQ(writes.size(), c.applies_after_going_back ? 1u : 0u);
        if (c.applies_after_going_back) {
            EXPECT_EQ(writes[0].colour & 0xFF, 0u);  // level 0
        }
    }
}

TEST_F(FadeTest, ZeroTicksPerLevelOrZeroLevelsIsADivideError) {
    const uint32_t no_ticks = create(4, 0);
    EXPECT_FAULT(call_c(kSite, StepPaletteFadeIn, no_ticks, int32_t{0}), 5);
    const uint32_t no_levels = create(0, 4);
    EXPECT_FAULT(call_c(kSite, ApplyPaletteFadeLevel, no_levels, int16_t{0}), 5);
}

TEST_F(FadeTest, AFadeThatCannotBeMadeGives244AndLeavesTheStateAlone) {
    // A palette block of two tiles and a heap with one tile left: the record
    // fits but the palette copy does not; with that tile taken, not even the
    // record.
    const uint16_t palette = palette_block(237, fade_cell, kTwoTiles);
    fill_global_heap(1);
    for (int k = 0; k < 2; ++k) {
        const bool record_fits = k == 0;
        SCOPED_TRACE(record_fits ? "no palette copy" : "no record");
        if (!record_fits) {
            ASSERT_NE(w16_GlobalAlloc(kMoveableZeroInit, 1), 0);
        }
        mem_wr32(out, 0);
        EXPECT_EQ(call_c(kSite, CreatePaletteFade, 0u, int32_t{0}, int16_t{4}, int16_t{4}, palette,
                         int16_t{0}, int16_t{236}, out),
                  244);
        EXPECT_EQ(mem_rd32(out), 0u);
    }
    // The record of the failed copy went back: every NewPtr has its DisposPtr.
    int news = 0;
    int disposals = 0;
    for (const GameCall &call : calls()) {
        if (call.name == "NewPtr") ++news;
        if (call.name == "DisposPtr") ++disposals;
    }
    EXPECT_EQ(news, 2);
    EXPECT_EQ(disposals, 1);
}

TEST_F(FadeTest, WithoutAPaletteDeviceNothingIsCreatedOrApplied) {
    gv::g_noPaletteDevice = 1;
    mem_wr32(out, 0);
    EXPECT_EQ(call_c(kSite, CreatePaletteFade, 0u, int32_t{0}, int16_t{4}, int16_t{4},
                     palette_block(237, fade_cell), int16_t{0}, int16_t{236}, out),
              0);
    EXPECT_EQ(mem_rd32(out), 0u);
    EXPECT_TRUE(calls().empty());
}

// ---- Packed bitmaps ----------------------------------------------------

class PackedDibTest : public MovieKit {};

TEST_F(PackedDibTest, RowsArePaddedToFourBytesAndStoredBottomUp) {
    // A 3 x 2 block: top row 1 2 3, bottom row 4 5 6.
    const uint32_t pixels = new_block(6);
    const uint8_t rows[6] = {1, 2, 3, 4, 5, 6};
    mem_write_bytes(pixels, rows, 6);
    const uint16_t table = palette_block(246, [](int k) { return static_cast<uint32_t>(k) << 8; });
    const uint16_t h = call_c(kSite, BuildPackedDib8, int16_t{3}, int16_t{2}, pixels, table);
    ASSERT_NE(h, 0);
    // 4 x 2 bytes of rows after the header and colours (the allocator rounds up).
    EXPECT_EQ(w16_GlobalSize(h), w16_GlobalSize(w16_GlobalAlloc(0x42, 1072)));
    const PackedDib dib{w16_GlobalLock(h)};
    EXPECT_EQ(dib.biSize(), 40u);
    EXPECT_EQ(dib.biWidth(), 4);
    EXPECT_EQ(dib.biHeight(), 2);
    EXPECT_EQ(dib.biPlanes(), 1);
    EXPECT_EQ(dib.biBitCount(), 8);
    EXPECT_EQ(dib.biClrUsed(), 256u);
    const std::vector<uint8_t> want = {4, 5, 6, 0, 1, 2, 3, 0};
    std::vector<uint8_t> got(8);
    mem_read_bytes(fp_add(dib.addr, 1064), got.data(), 8);
    EXPECT_EQ(got, want);
    // A table gives 246 colours from DIB index 10: cell k's green is k.
    EXPECT_EQ(mem_rd32(fp_add(dib.colors().addr, 4 * 10)), 0u);
    EXPECT_EQ(mem_rd32(fp_add(dib.colors().addr, 4 * 255)), 245u << 8);
    EXPECT_EQ(mem_rd32(fp_add(dib.colors().addr, 4 * 9)), 0u);
    w16_GlobalUnlock(h);

    // The bitmap made from it has the padded width and the rows top down.
    const uint16_t bitmap = call_c(kSite, CreateBitmapFromPackedDib, h);
    ASSERT_NE(bitmap, 0);
    EXPECT_EQ(w16_GlobalSize(h), 0u);  // the packed DIB is consumed
}

TEST_F(PackedDibTest, WithoutATableTheMasterPaletteGivesIndexes10To245) {
    make_master_palette();
    const uint16_t h = call_c(kSite, BuildPackedDib8, int16_t{1}, int16_t{1}, 0u, uint16_t{0});
    const PackedDib dib{w16_GlobalLock(h)};
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        const uint32_t quad = mem_rd32(fp_add(dib.colors().addr, 4 * i));
        if (i < 10 || i > 245) {
            EXPECT_EQ(quad, 0u);
            continue;
        }
        // Entry i - 10 (red, green, blue, flags) as blue, green, red, reserved.
        const uint32_t e = master_entry(i - 10);
        EXPECT_EQ(quad, (e >> 16 & 0xFF) | (e & 0xFF00) | (e & 0xFF) << 16 | (e & 0xFF000000));
    }
    w16_GlobalUnlock(h);
    EXPECT_EQ(call_c(kSite, CreateBitmapFromPackedDib, uint16_t{0}), 0);
}

}  // namespace fade_test_cpp
