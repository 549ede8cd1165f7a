// Tiles drawn into the device bitmap of a port: opaque and transparent, on a
// display with a palette (composed in memory) and without one (through a
// monochrome mask), at the tile scale; the mask maker; the blit of a device
// bitmap at the tile scale.
#include <cstdint>
#include <random>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/kernel/kernel_global.h"
#include "tests/game/draw_fixture.h"

using namespace gv;

namespace {

class TileDrawTest : public DrawTest {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        // The god palette's logical copy as the start-up leaves it (its
        // colours do not matter here): the bitmap maker of a display without
        // a palette takes its colours from it.
        g_hGodLogPalette = w16_GlobalAlloc(kMoveableZero, kGodLogPaletteBytes);
    }
    static constexpr uint32_t kGodLogPaletteBytes = 4 + 256 * 4;
    // Draws the tile with DrawTile into a port of w x h pixels of kBack and
    // gives the port's bitmap.
    Pixels draw(const Pixels &tile, int16_t x, int16_t y, int16_t transparent, int16_t w = 48,
                int16_t h = 40) {
        const TestPort port =
            new_port(make_pixels(w, h, [](int, int) { return kBack; }), false, true);
        const uint16_t t = new_tile(tile);
        call_c(kTestSite, DrawTile, t, port.addr(), x, y, transparent);
        return port_bitmap(port);
    }
    // The port as drawn when the picture lands at (x, y), each of its pixels
    // kept when keep says so.
    template <typename Keep>
    static Pixels placed(const Pixels &pic, int16_t x, int16_t y, Keep keep, int16_t w = 48,
                         int16_t h = 40) {
        return make_pixels(w, h, [&](int px, int py) {
            const int tx = px - x;
            const int ty = py - y;
            if (tx < 0 || ty < 0 || tx >= pic.w || ty >= pic.h) return kBack;
            return keep(pic.at(tx, ty)) ? pic.at(tx, ty) : kBack;
        });
    }
    // What a comparison looks at: on a display with a palette every pixel's
    // value; without one the colours go through the display's bitmap maker,
    // so only where the tile was drawn (the pixels other than the
    // background).
    static Pixels seen(Pixels p) {
        if (g_noPaletteDevice == 1)
            for (uint8_t &b : p.px) b = b == kBack ? kBack : 1;
        return p;
    }
    // The scaled picture as drawn: w' x h' of the reference.
    static Pixels drawn_scaled(const Pixels &tile, int num, int den) {
        const Pixels r = scale_reference(tile, num, den);
        const int16_t w = static_cast<int16_t>(tile.w * num / den);
        const int16_t h = static_cast<int16_t>(tile.h * num / den);
        return make_pixels(w, h, [&](int x, int y) { return r.at(x, y); });
    }
};

TEST_F(TileDrawTest, OpaqueTilesWriteEveryColumnWhiteIncluded) {
    const Pixels tile =
        make_pixels(31, 6, [](int x, int y) { return x % 5 == 0 ? 255 : pattern(x, y); });
    for (const int16_t palette_less : {0, 1}) {
        g_noPaletteDevice = palette_less;
        const TestPort port =
            new_port(make_pixels(48, 40, [](int, int) { return kBack; }), false, true);
        call_c(kTestSite, DrawTileOpaque, new_tile(tile), port.addr(), 3, 2);
        EXPECT_EQ(seen(port_bitmap(port)), seen(placed(tile, 3, 2, [](uint8_t) { return true; })))
            << "no palette: " << palette_less;
    }
}

TEST_F(TileDrawTest, TheTransparentColour) {
    // Top-left pixel 12, 12 again inside, 26 and 5 elsewhere.
    const Pixels tile = make_pixels(
        20, 5, [](int x, int y) { return (x + y) % 4 == 0 ? 12 : (x % 3 == 0 ? 26 : 5); });
    struct Case {
        const char *what;
        int16_t sixteen, transparent;
        int skipped;  // -1: opaque
    };
    const Case cases[] = {
        {"0: the top-left pixel's colour", 0, 0, 12}, {"a colour", 0, 5, 5},
        {"only the low byte counts", 0, 0x1205, 5},   {"16 colours: 26 instead of 5", 1, 5, 26},
        {"16 colours: 255 stays opaque", 1, 255, -1},
    };
    for (const int16_t palette_less : {0, 1}) {
        g_noPaletteDevice = palette_less;
        for (const Case &c : cases) {
            g_is16ColorDisplay = c.sixteen;
            EXPECT_EQ(seen(draw(tile, 6, 9, c.transparent)),
                      seen(placed(tile, 6, 9,
                                  [&](uint8_t b) { return c.skipped < 0 || b != c.skipped; })))
                << c.what << ", no palette: " << palette_less;
        }
    }
}

TEST_F(TileDrawTest, TileZeroDrawsNothing) {
    const TestPort port = new_port(make_pixels(8, 8, [](int, int) { return kBack; }), false, true);
    call_c(kTestSite, DrawTile, 0, port.addr(), 0, 0, 255);
    EXPECT_EQ(port_bitmap(port), make_pixels(8, 8, [](int, int) { return kBack; }));
    EXPECT_TRUE(calls().empty());
}

TEST_F(TileDrawTest, ScaledTilesCoverTheScaledSize) {
    const Pixels tile = make_pixels(32, 32, pattern);
    struct Case {
        int16_t num, den, covers;
    };
    for (const int16_t palette_less : {0, 1}) {
        g_noPaletteDevice = palette_less;
        for (const Case c : {Case{1, 2, 16}, Case{3, 4, 24}}) {
            call_c(kTestSite, SetTileScale, c.num, c.den);
            const Pixels want = drawn_scaled(tile, c.num, c.den);
            ASSERT_EQ(want.w, c.covers);
            EXPECT_EQ(seen(draw(tile, 5, 4, 255)),
                      seen(placed(want, 5, 4, [](uint8_t) { return true; })))
                << c.num << "/" << c.den << ", no palette: " << palette_less;
        }
    }
}

TEST_F(TileDrawTest, RandomTilesAndScalesMatchTheReference) {
    std::mt19937 rng(205);
    const int16_t scales[][2] = {{3, 4}, {1, 2}, {7, 8}, {5, 6}};
    for (const int16_t palette_less : {0, 1}) {
        g_noPaletteDevice = palette_less;
        for (const auto &s : scales) {
            for (int round = 0; round < 3; ++round) {
                const int16_t w = static_cast<int16_t>(2 + rng() % 30);
                const int16_t h = static_cast<int16_t>(2 + rng() % 30);
                const Pixels tile = make_pixels(w, h, [&](int, int) { return 1 + rng() % 6; });
                const int16_t transparent = static_cast<int16_t>(1 + rng() % 6);
                call_c(kTestSite, SetTileScale, s[0], s[1]);
                const Pixels want = drawn_scaled(tile, s[0], s[1]);
                EXPECT_EQ(seen(draw(tile, 7, 3, transparent)),
                          seen(placed(want, 7, 3, [&](uint8_t b) { return b != transparent; })))
                    << w << " x " << h << " at " << s[0] << "/" << s[1]
                    << ", no palette: " << palette_less;
            }
        }
    }
}

TEST_F(TileDrawTest, TheRowsAndColumnsEmittedBeyondTheScaledSizeStayInTheBuffer) {
    // At 3/4 an 8 x 29 tile emits 22 rows for a scaled height of 21, and a
    // 9 x 22 tile a last row of 7 columns for a scaled width of 6 (the
    // buffer, 96 bytes, ended where that column falls). Both draw their
    // scaled size and nothing is written past a block.
    call_c(kTestSite, SetTileScale, 3, 4);
    for (const int16_t palette_less : {0, 1}) {
        g_noPaletteDevice = palette_less;
        for (const Pixels &tile : {make_pixels(8, 29, pattern), make_pixels(9, 22, pattern)}) {
            const Pixels want = drawn_scaled(tile, 3, 4);
            EXPECT_EQ(seen(draw(tile, 1, 2, 255)),
                      seen(placed(want, 1, 2, [](uint8_t) { return true; })))
                << tile.w << " x " << tile.h << ", no palette: " << palette_less;
        }
    }
}

TEST_F(TileDrawTest, CompositeTileToBufferRowsAndGaps) {
    // A 5 x 3 tile into a buffer of 0xEE: rows of 5 bytes, or of 6 when the
    // rows are padded (an odd width), the transparent pixels left alone.
    const Pixels tile = make_pixels(5, 3, [](int x, int y) { return x == y ? 9 : 20 + x + 5 * y; });
    struct Case {
        const char *what;
        int16_t transparent, pad;
        int stride;
        bool skip_nine;
    };
    for (const Case c :
         {Case{"opaque, unpadded: the bytes as they are", 255, 0, 5, false},
          Case{"opaque, padded", 255, 1, 6, false}, Case{"transparent 9, unpadded", 9, 0, 5, true},
          Case{"0 is the first pixel's colour, padded", 0, 1, 6, true}}) {
        const uint32_t buffer = new_block(32);
        for (uint32_t i = 0; i < 32; ++i) mem_wr8(buffer + i, 0xEE);
        const uint16_t t = new_tile(tile);
        const uint32_t locked = w16_GlobalLock(t);
        call_c(kTestSite, CompositeTileToBuffer, locked, buffer, c.transparent, 0, c.pad);
        w16_GlobalUnlock(t);
        std::vector<uint8_t> want(32, 0xEE);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                if (!(c.skip_nine && tile.at(x, y) == 9))
                    want[static_cast<size_t>(y * c.stride + x)] = tile.at(x, y);
        std::vector<uint8_t> got(32);
        mem_read_bytes(buffer, got.data(), 32);
        EXPECT_EQ(got, want) << c.what;
    }
}

TEST_F(TileDrawTest, AScaleWithDenominatorZeroIsTheDivideFault) {
    call_c(kTestSite, SetTileScale, 1, 0);
    const TestPort port = new_port(make_pixels(8, 8, pattern), false, true);
    EXPECT_FAULT(
        call_c(kTestSite, DrawTile, new_tile(make_pixels(4, 4, pattern)), port.addr(), 0, 0, 255),
        5);
}

TEST_F(TileDrawTest, MaskBitsMarkTheTransparentPixelsInGroupsOf16) {
    // Two 16-pixel groups a row, pixel k of a group in bit 15 - k; the bits
    // after a row's last pixel are 1. The bitmap keeps the even width: for
    // 20 pixels bits 15 to 12 of the second group, for 21 also bit 10 (the
    // column that makes the width even), which is 1.
    for (const int16_t width : {20, 21}) {
        const Pixels picture =
            make_pixels(width, 2, [](int x, int y) { return (x + y) % 3 == 0 ? 7 : 1; });
        const uint32_t pixels = new_block(static_cast<uint32_t>(width * 2));
        mem_write_bytes(pixels, picture.px.data(), static_cast<uint32_t>(width * 2));
        const uint16_t mask = call_c(kTestSite, CreateMaskBitmapFromPixels, width, 2, pixels, 7);
        ASSERT_NE(mask, 0);
        EXPECT_EQ(cpu.ax, mask);
        const uint16_t tile_mask = call_c(kTestSite, CreateTileMaskBitmap, new_tile(picture), 7);
        const int kept = (width + 1) / 2 * 2;
        for (const uint16_t bitmap : {mask, tile_mask}) {
            const uint32_t bits = new_block(8);
            ASSERT_EQ(w16_GetBitmapBits(bitmap, 8, bits), 8);
            for (int y = 0; y < 2; ++y) {
                uint16_t want[2] = {0, 0};
                for (int x = 0; x < kept; ++x)
                    if (x >= width || picture.at(x, y) == 7)
                        want[x / 16] |= static_cast<uint16_t>(0x8000u >> (x % 16));
                for (int g = 0; g < 2; ++g) {
                    const uint32_t at = bits + static_cast<uint32_t>(4 * y + 2 * g);
                    const uint16_t seen = static_cast<uint16_t>(mem_rd8(at) << 8 | mem_rd8(at + 1));
                    const uint16_t in_bitmap =
                        g == 0 ? 0xFFFF : static_cast<uint16_t>(0xFFFF << (32 - kept));
                    EXPECT_EQ(seen & in_bitmap, want[g])
                        << width << " pixels, row " << y << " group " << g;
                }
            }
        }
    }
}

TEST_F(TileDrawTest, PortTileBltCopiesOrScalesTheBitmap) {
    const Pixels picture = make_pixels(20, 12, pattern);
    const uint16_t bitmap = new_bitmap(picture);
    w16_SetBitmapDimension(bitmap, 20, 12);
    struct Case {
        int16_t num, den;
    };
    for (const Case c : {Case{1, 1}, Case{1, 2}, Case{3, 4}}) {
        call_c(kTestSite, SetTileScale, c.num, c.den);
        const TestPort port =
            new_port(make_pixels(48, 40, [](int, int) { return kBack; }), false, true);
        call_c(kTestSite, PortTileBlt, bitmap, port.addr(), 9, 5);
        const Pixels want = c.num == c.den ? picture : drawn_scaled(picture, c.num, c.den);
        EXPECT_EQ(port_bitmap(port), placed(want, 9, 5, [](uint8_t) { return true; }))
            << c.num << "/" << c.den;
    }
}

}  // namespace
