// Tiles: making, cutting, copying and changing them, their opaque bounds and
// the tile scale; tiles drawn into a port's pixel block (clipped, scaled,
// transparent) and laid over one another.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/kernel/kernel_global.h"
#include "tests/game/draw_fixture.h"
#include "tests/game/tile_kit.h"

using namespace gv;

namespace {

// Runs the game's tile routines through call_c on blocks in the emulated 16-bit memory and
// compares the resulting pixels with pictures worked out here in C++. A test builds its tiles and
// ports from Pixels, makes the call, then reads the tile or the port's pixel block back whole, so
// a stray write inside it shows as well as a missing one. The scale, the clipping switch and the
// 16-colour flag are globals that a draw reads, so they have to be set before the call and stay
// set for later draws in the same test. Refusals are checked through the list of notes shown, and
// locks through the result of one extra lock and unlock.
class TileTest : public DrawTest {
  protected:
    // Looks the text up by its key and passes it through shown_note, so that it can be compared
    // directly with the entries of notes().
    static std::string note(const char *fact) { return shown_note(facts().str(fact)); }
    // Draws into the pixel block of a port and gives the block.
    Pixels draw_to_pixels(const Pixels &port_picture, const Pixels &tile_picture, int16_t x,
                          int16_t y, int16_t transparent) {
        // The second argument decides whether the port gets a pixel block: the tests of the
        // missing-pixels notes pass false here.
        const TestPort port = new_port(port_picture, true, false);
        const uint16_t tile = new_tile(tile_picture);
        // The draw takes its scale from the globals, not from an argument, so a caller that wants
        // a scale calls SetTileScale first.
        call_c(kTestSite, DrawTileToPortPixels, tile, port.addr(), x, y, transparent);
        return port_block(port);
    }
};

// ---- Tiles ---------------------------------------------------------------

TEST_F(TileTest, ANewTileIsZeroAndUnlockedAndTooLargeOnesAreRefused) {
    const uint16_t tile = call_c(kTestSite, TileNew, 5, 3, 0);
    ASSERT_NE(tile, 0);
    EXPECT_EQ(tile_pixels(tile), make_pixels(5, 3, [](int, int) { return 0; }));
    // 15 pixel bytes and 6 bytes beside them make 21. The check is for at least that much because
    // GlobalAlloc may round a block up.
    EXPECT_GE(w16_GlobalSize(tile), 5u * 3 + 6);
    // Left unlocked: one lock and one unlock leave it unlocked.
    w16_GlobalLock(tile);
    // GlobalUnlock answers 0 only when the last lock is gone; a lock left behind by TileNew would
    // make this nonzero.
    EXPECT_EQ(w16_GlobalUnlock(tile), 0);
    // The size is the 32-bit product: 4096 x 4096 + 6 is beyond what
    // GlobalAlloc serves.
    EXPECT_EQ(call_c(kTestSite, TileNew, 4096, 4096, 0), 0);
    // 4096 x 4096 is 0x1000000, whose low word is 0. A product cut to 16 bits would ask for just 6
    // bytes and succeed, giving a tile far too small for its stated size.
    EXPECT_EQ(cpu.ax, 0);
}

TEST_F(TileTest, TileExtractCutsTheRectangleAndLeavesWhatLiesBeyondThePortZero) {
    const Pixels picture = make_pixels(32, 100, pattern);
    struct Case {
        int16_t left, top, right, bottom;
    };
    // Right and bottom are exclusive. The first rectangle reaches 8 columns past the 32-wide port,
    // the second lies inside, the third overhangs at the right and the bottom, and the last is the
    // port's bottom-right pixel alone.
    for (const Case c :
         {Case{0, 0, 40, 40}, Case{5, 7, 9, 10}, Case{20, 90, 36, 110}, Case{31, 99, 32, 100}}) {
        const TestPort port = new_port(picture, true, false);
        const uint32_t rect = new_block(8);
        // The accessors write straight into the emulated block, so a temporary RectRecord is
        // enough: the routine reads the same 8 bytes through rect.
        RectRecord{rect}.left() = c.left;
        RectRecord{rect}.top() = c.top;
        RectRecord{rect}.right() = c.right;
        RectRecord{rect}.bottom() = c.bottom;
        const uint16_t tile = call_c(kTestSite, TileExtract, port.addr(), rect);
        ASSERT_NE(tile, 0);
        // The tile has the full size of the rectangle even where the port ends. For 20, 90, 36,
        // 110 that is 16 x 20, of which only the first 12 columns and 10 rows hold port pixels.
        const Pixels want =
            make_pixels(i16(c.right - c.left), i16(c.bottom - c.top), [&](int x, int y) {
                const int px = c.left + x;
                const int py = c.top + y;
                return px < picture.w && py < picture.h ? picture.at(px, py) : 0;
            });
        EXPECT_EQ(tile_pixels(tile), want) << c.left << "," << c.top;
        // The port's pixel block is unlocked again.
        w16_GlobalLock(port.port.pixels());
        EXPECT_EQ(w16_GlobalUnlock(port.port.pixels()), 0);
    }
    // A rectangle that overhangs the port is an ordinary cut, not an error, so no note may appear.
    EXPECT_TRUE(notes().empty());
}

TEST_F(TileTest, TileExtractFromAPortWithoutPixelsShowsItsNote) {
    const TestPort port = new_port(make_pixels(8, 8, pattern), false, false);
    const uint32_t rect = new_block(8);
    RectRecord{rect}.right() = 4;
    RectRecord{rect}.bottom() = 4;
    EXPECT_EQ(call_c(kTestSite, TileExtract, port.addr(), rect), 0);
    EXPECT_EQ(notes(), std::vector<std::string>{note("tiles.note_cut_no_pixels")});
}

TEST_F(TileTest, TileExtractFromAPixelBlockThatCannotBeLockedShowsItsNote) {
    const TestPort port = new_port(make_pixels(8, 8, pattern), false, false);
    port.port.pixels() = 0x0BAD;  // names no block
    const uint32_t rect = new_block(8);
    RectRecord{rect}.right() = 4;
    RectRecord{rect}.bottom() = 4;
    // Taken after the port and the rectangle exist, so the range checked below holds only
    // selectors handed out during the call. Selectors step by 8 because their low three bits are
    // not part of the index; vm_verr gives 0 for one that can no longer be read.
    const uint16_t first_new = g_next_dyn_sel;
    EXPECT_EQ(call_c(kTestSite, TileExtract, port.addr(), rect), 0);
    EXPECT_EQ(notes(), std::vector<std::string>{note("tiles.note_cut_no_lock")});
    // The tile made for the cut is freed again: no block made during the
    // call is left.
    for (uint16_t sel = first_new; sel < g_next_dyn_sel; sel = static_cast<uint16_t>(sel + 8))
        EXPECT_EQ(vm_verr(sel), 0) << std::hex << sel;
}

TEST_F(TileTest, CopyTileCopiesTheCommonPart) {
    const uint16_t src = new_tile(make_pixels(32, 32, pattern));
    // The destination is narrower and taller than the 32 x 32 source, so the common part is 16 x
    // 32. Each side has to step by its own width from row to row; one shared width would skew the
    // picture from the second row on. Rows 32 to 47 keep their 200.
    const Pixels before = make_pixels(16, 48, [](int, int) { return 200; });
    const uint16_t dst = new_tile(before);
    call_c(kTestSite, CopyTile, src, dst);
    EXPECT_EQ(tile_pixels(dst),
              make_pixels(16, 48, [&](int x, int y) { return y < 32 ? pattern(x, y) : 200; }));
    // Tiles of one size: a copy of all the pixels.
    const uint16_t same = new_tile(make_pixels(32, 32, [](int, int) { return 9; }));
    call_c(kTestSite, CopyTile, src, same);
    EXPECT_EQ(tile_pixels(same), make_pixels(32, 32, pattern));
    // A tile handle of 0 copies nothing.
    call_c(kTestSite, CopyTile, 0, dst);
    call_c(kTestSite, CopyTile, src, 0);
}

TEST_F(TileTest, TheChangingRoutinesDoNothingForTileZero) {
    // A handle of 0 is no tile: filling, recolouring and measuring it leave
    // everything as it was (locking it gives no memory to read or write).
    const uint32_t rect = new_block(8);
    const RectRecord r{rect};
    // Four different values, so that a write to any one side, or a swap of two, shows in the
    // comparison at the end.
    r.left() = 7;
    r.top() = 8;
    r.right() = 9;
    r.bottom() = 10;
    call_c(kTestSite, FillTileRect, 0, 0, 0, 2, 2, 4);
    call_c(kTestSite, ReplaceTileColor, 0, 0, 4);
    call_c(kTestSite, GetTileOpaqueBounds, 0, rect, 5);
    EXPECT_EQ((std::vector<int16_t>{r.left(), r.top(), r.right(), r.bottom()}),
              (std::vector<int16_t>{7, 8, 9, 10}));
}

TEST_F(TileTest, FillReplaceAndScale) {
    const uint16_t tile = new_tile(make_pixels(6, 4, pattern));
    // Right and bottom are exclusive: columns 2 to 4 of rows 1 and 2 change, six pixels in all.
    call_c(kTestSite, FillTileRect, tile, 2, 1, 5, 3, 0x1E7);  // the low byte is the colour
    call_c(kTestSite, FillTileRect, tile, 3, 0, 3, 4, 99);     // left equal to right: nothing
    Pixels want = make_pixels(6, 4, [](int x, int y) {
        return x >= 2 && x < 5 && y >= 1 && y < 3 ? 0xE7 : pattern(x, y);
    });
    EXPECT_EQ(tile_pixels(tile), want);

    call_c(kTestSite, ReplaceTileColor, tile, 0xE7, 4);
    // The replacement covers the whole tile, so the expected picture is changed everywhere too,
    // including any pixel outside the filled rectangle where the pattern itself gives 0xE7.
    for (uint8_t &b : want.px)
        if (b == 0xE7) b = 4;
    EXPECT_EQ(tile_pixels(tile), want);

    // The scale starts at 1 / 1 in the game's data and is set and read back.
    EXPECT_EQ(g_tileScaleNum, 1);
    EXPECT_EQ(g_tileScaleDen, 1);
    call_c(kTestSite, SetTileScale, 3, 4);
    const uint32_t words = new_block(4);
    // The numerator goes to the first address and the denominator to the second. The two words are
    // neighbours, so a store wider than 16 bits could spoil the other one.
    call_c(kTestSite, GetTileScale, words, words + 2);
    EXPECT_EQ(mem_rd16(words), 3);
    EXPECT_EQ(mem_rd16(words + 2), 4);
}

TEST_F(TileTest, OpaqueBounds) {
    struct Case {
        const char *what;
        Pixels tile;
        int16_t transparent;
        int16_t want[4];
    };
    // Colour 40 stands at (3, 2) and (7, 5) on a ground of 12. The bounds exclude their right and
    // bottom, hence 3, 2, 8, 6.
    const Pixels spot = make_pixels(
        10, 8, [](int x, int y) { return (x == 3 && y == 2) || (x == 7 && y == 5) ? 40 : 12; });
    // A transparent value of 0 stands for the colour of the tile's first pixel, here 12, so the
    // second case matches the first. 200 does not occur in the tile, so its whole area counts as
    // opaque.
    const Case cases[] = {
        {"two spots", spot, 12, {3, 2, 8, 6}},
        {"the first pixel's colour is transparent everywhere", spot, 0, {3, 2, 8, 6}},
        {"nothing opaque", make_pixels(10, 8, [](int, int) { return 12; }), 12, {0, 0, 0, 0}},
        {"everything opaque", spot, 200, {0, 0, 10, 8}},
        {"a 1 x 1 tile with nothing opaque keeps 1, 1, 1, 1",
         make_pixels(1, 1, [](int, int) { return 5; }),
         5,
         {1, 1, 1, 1}},
    };
    for (const Case &c : cases) {
        const uint16_t tile = new_tile(c.tile);
        const uint32_t rect = new_block(8);
        call_c(kTestSite, GetTileOpaqueBounds, tile, rect, c.transparent);
        const RectRecord r{rect};
        EXPECT_EQ((std::vector<int16_t>{r.left(), r.top(), r.right(), r.bottom()}),
                  (std::vector<int16_t>(c.want, c.want + 4)))
            << c.what;
    }
}

TEST_F(TileTest, RandomTilesHaveTheBoundsOfTheirOpaquePixels) {
    // A fixed seed gives the same tiles on each run, so a failure can be repeated.
    std::mt19937 rng(36);
    for (int round = 0; round < 40; ++round) {
        const int16_t w = static_cast<int16_t>(1 + rng() % 40);
        const int16_t h = static_cast<int16_t>(1 + rng() % 40);
        const int spots = static_cast<int>(rng() % 4);
        Pixels p = make_pixels(w, h, [](int, int) { return 3; });
        // The bounds start inside out, so the first spot sets all four sides. Two spots on the
        // same pixel do no harm.
        int left = w, top = h, right = -1, bottom = -1;
        for (int s = 0; s < spots; ++s) {
            const int x = static_cast<int>(rng() % static_cast<unsigned>(w));
            const int y = static_cast<int>(rng() % static_cast<unsigned>(h));
            p.at(x, y) = 77;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
        const uint16_t tile = new_tile(p);
        const uint32_t rect = new_block(8);
        call_c(kTestSite, GetTileOpaqueBounds, tile, rect, 3);
        const RectRecord r{rect};
        std::vector<int> want{left, top, right + 1, bottom + 1};
        // Without spots the starting values would give w, h, 0, 0, which is not the routine's
        // answer: it gives four zeros, or four ones for a 1 x 1 tile.
        if (spots == 0)
            want = w * h > 1 ? std::vector<int>{0, 0, 0, 0} : std::vector<int>{1, 1, 1, 1};
        EXPECT_EQ((std::vector<int>{r.left(), r.top(), r.right(), r.bottom()}), want)
            << w << " x " << h;
    }
}

// ---- Tiles on pixel blocks ---------------------------------------------

TEST_F(TileTest, DrawTileToPortPixelsClipsAtThePortsEdges) {
    const Pixels back = make_pixels(100, 40, [](int, int) { return 250; });
    struct Case {
        const char *what;
        int16_t tile_w, tile_h, x, y;
    };
    // At x -5 tile column 5 lands on port column 0, and at y 35 only tile rows 0 to 4 fit above
    // the port's end at 40. In the 64-wide case 32 columns are drawn, yet the source still has to
    // advance by 64 for each row.
    const Case cases[] = {
        {"left of the port: columns 5 to 31 at 0 to 26", 32, 10, -5, 3},
        {"at the right edge: columns 0 to 9 at 90 to 99", 32, 10, 90, 3},
        {"at the port's width: nothing", 32, 10, 100, 3},
        {"wider than the room: 32 columns of each row", 64, 10, 68, 3},
        {"above the port", 32, 10, 10, -4},
        {"at the bottom", 32, 10, 10, 35},
        {"entirely above: nothing", 8, 4, 10, -4},
    };
    for (const Case &c : cases) {
        const Pixels tile = make_pixels(c.tile_w, c.tile_h, pattern);
        const Pixels want = make_pixels(100, 40, [&](int px, int py) {
            const int tx = px - c.x;
            const int ty = py - c.y;
            return tx >= 0 && tx < c.tile_w && ty >= 0 && ty < c.tile_h ? tile.at(tx, ty) : 250;
        });
        // 255 as the transparent value draws every pixel, so any pixel of the ground left inside
        // the tile's area is a clipping error.
        EXPECT_EQ(draw_to_pixels(back, tile, c.x, c.y, 255), want) << c.what;
    }
    EXPECT_TRUE(notes().empty());
}

TEST_F(TileTest, DrawTileToPortPixelsSkipsTheTransparentColour) {
    const Pixels back = make_pixels(20, 10, [](int, int) { return 250; });
    // Top-left pixel 12, and 12 again in the middle; 5 elsewhere.
    const Pixels tile = make_pixels(4, 4, [](int x, int y) {
        return (x == 0 && y == 0) || (x == 2 && y == 2) ? 12 : (x == 1 ? 26 : 5);
    });
    // Builds the expected port for a tile at (3, 2): keep decides for each tile pixel whether it
    // is drawn or the ground of 250 shows through.
    auto expect = [&](auto keep) {
        return make_pixels(20, 10, [&](int x, int y) {
            const int tx = x - 3;
            const int ty = y - 2;
            if (tx < 0 || tx >= 4 || ty < 0 || ty >= 4) return 250;
            return keep(tile.at(tx, ty)) ? static_cast<int>(tile.at(tx, ty)) : 250;
        });
    };
    struct Case {
        const char *what;
        int16_t sixteen, transparent;
        int skipped;  // -1: nothing skipped
    };
    for (const Case c :
         {Case{"0 is the first pixel's colour", 0, 0, 12}, Case{"a colour", 0, 5, 5},
          Case{"only the low byte counts", 0, 0x305, 5}, Case{"255 draws every pixel", 0, 255, -1},
          Case{"a 16-colour display takes 26", 1, 5, 26},
          Case{"a 16-colour display draws 255 opaque", 1, 255, -1}}) {
        // Set afresh for each case because the draw reads it. With the flag on, asking for 5 hides
        // column 1, which is 26, and the pixels of colour 5 are drawn.
        g_is16ColorDisplay = c.sixteen;
        EXPECT_EQ(draw_to_pixels(back, tile, 3, 2, c.transparent),
                  expect([&](uint8_t b) { return c.skipped < 0 || b != c.skipped; }))
            << c.what;
    }
}

TEST_F(TileTest, DrawTileToPortPixelsScales) {
    const Pixels back = make_pixels(80, 60, [](int, int) { return 250; });
    const Pixels tile = make_pixels(32, 32, pattern);
    // At 1/2 every second pixel of every second row from the second.
    call_c(kTestSite, SetTileScale, 1, 2);
    // Sampling starts at the second pixel, not the first: output 0 reads source 1 and output 15
    // reads source 31.
    const Pixels half =
        make_pixels(16, 16, [&](int x, int y) { return tile.at(2 * x + 1, 2 * y + 1); });
    EXPECT_EQ(draw_to_pixels(back, tile, 4, 6, 255), make_pixels(80, 60, [&](int x, int y) {
                  return x >= 4 && x < 20 && y >= 6 && y < 22 ? half.at(x - 4, y - 6) : 250;
              }));
    // Random tiles and scales, inside the port, against the reference.
    std::mt19937 rng(208);
    // The scales both shrink and enlarge. The largest, 24 pixels at 2/1, makes about 48, which
    // from (2, 3) stays well inside 80 x 60, so clipping plays no part.
    const int16_t scales[][2] = {{3, 4}, {1, 2}, {6, 32}, {2, 1}, {5, 3}, {7, 8}};
    for (const auto &s : scales) {
        for (int round = 0; round < 4; ++round) {
            const int16_t w = static_cast<int16_t>(1 + rng() % 24);
            const int16_t h = static_cast<int16_t>(1 + rng() % 24);
            // Colours run from 1 to 200 and so differ from the ground of 250; a pixel that was not
            // drawn cannot pass for a drawn one.
            const Pixels t = make_pixels(w, h, [&](int, int) { return 1 + rng() % 200; });
            const Pixels r = scale_reference(t, s[0], s[1]);
            call_c(kTestSite, SetTileScale, s[0], s[1]);
            EXPECT_EQ(draw_to_pixels(back, t, 2, 3, 255),
                      make_pixels(80, 60,
                                  [&](int x, int y) {
                                      const int tx = x - 2;
                                      const int ty = y - 3;
                                      return tx >= 0 && tx < r.w && ty >= 0 && ty < r.h
                                                 ? r.at(tx, ty)
                                                 : 250;
                                  }))
                << w << " x " << h << " at " << s[0] << "/" << s[1];
        }
    }
}

TEST_F(TileTest, WithoutClippingTheScaledPictureStopsAtTheEndOfTheBlock) {
    // At 3/4 a 9 x 29 tile emits 7 columns and 22 rows (one more of each than
    // its scaled size). Drawn unclipped at (10, 10) of a 16 x 30 port (a
    // block of 480 bytes, nothing after it), its last two rows lie past the
    // pixel block: they are dropped instead of written beyond it. A row's
    // columns past the port's width run on into the next row of the block,
    // where the next row does not cover them.
    g_tileDrawNoClip = 1;
    call_c(kTestSite, SetTileScale, 3, 4);
    const Pixels back = make_pixels(16, 30, [](int, int) { return 250; });
    const Pixels tile = make_pixels(9, 29, pattern);
    const Pixels r = scale_reference(tile, 3, 4);
    // 9 x 3 / 4 is 6 and 29 x 3 / 4 is 21 in whole numbers, each with one more emitted. The
    // offsets below rest on these sizes, so the test stops if the reference gives others.
    ASSERT_EQ(r.w, 7);
    ASSERT_EQ(r.h, 22);
    Pixels want = back;
    for (int j = 0; j < r.h; ++j) {
        for (int k = 0; k < r.w; ++k) {
            // For j 0, k 6 this is 176, column 0 of row 11: the seventh column runs on into the
            // next row. For j 19, k 5 it is 479, the last byte of the block; k 6 and the rows
            // after it fall outside.
            const int at = (10 + j) * 16 + 10 + k;
            if (at < 480) want.px[static_cast<size_t>(at)] = r.at(k, j);
        }
    }
    EXPECT_EQ(draw_to_pixels(back, tile, 10, 10, 255), want);
}

TEST_F(TileTest, DrawTileToPortPixelsFaultsOnADenominatorOfZero) {
    // The setter is called outside EXPECT_FAULT: it has to accept the zero, and the fault has to
    // come from the draw.
    call_c(kTestSite, SetTileScale, 1, 0);
    const TestPort port = new_port(make_pixels(10, 10, pattern), true, false);
    const uint16_t tile = new_tile(make_pixels(4, 4, pattern));
    EXPECT_FAULT(call_c(kTestSite, DrawTileToPortPixels, tile, port.addr(), 0, 0, 255), 5);
}

TEST_F(TileTest, DrawTileToPortPixelsShowsItsNotesAndDrawsNothing) {
    const TestPort bare = new_port(make_pixels(10, 10, pattern), false, false);
    const uint16_t tile = new_tile(make_pixels(4, 4, pattern));
    // Tile and pixel block are both missing here, yet only the note about the tile is expected:
    // the tile is checked first and the call ends there.
    call_c(kTestSite, DrawTileToPortPixels, 0, bare.addr(), 0, 0, 255);
    call_c(kTestSite, DrawTileToPortPixels, tile, bare.addr(), 0, 0, 255);
    EXPECT_EQ(notes(), (std::vector<std::string>{note("tiles.note_draw_no_tile"),
                                                 note("tiles.note_draw_no_pixels")}));
    // The tile is unlocked again.
    w16_GlobalLock(tile);
    EXPECT_EQ(w16_GlobalUnlock(tile), 0);
}

TEST_F(TileTest, OverlayTile) {
    struct Case {
        const char *what;
        Pixels src, dst;
        int16_t x, y, transparent;
        Pixels want;
    };
    const Pixels two = make_pixels(2, 2, [](int x, int y) { return 10 + x + 2 * y; });
    const Pixels dst32 = make_pixels(32, 4, [](int, int) { return 240; });
    const Pixels src32 = make_pixels(32, 2, pattern);
    const Pixels holes = make_pixels(3, 3, [](int x, int y) { return x == y ? 7 : 60 + x; });
    // At x 30 only two columns fit, and the other 30 must not wrap into the next row. The 3 x 3
    // tile has 7 on its diagonal, so with 0 those three pixels keep the ground. Unlike in
    // DrawTileToPortPixels, 255 does not switch transparency off: the source pixel of 255 is
    // skipped.
    const Case cases[] = {
        {"two 2 x 2 tiles at 0, 0 with nothing transparent", two,
         make_pixels(2, 2, [](int, int) { return 99; }), 0, 0, 3, two},
        {"at x 30 of a tile as wide: src columns 0 and 1 only", src32, dst32, 30, 1, 255,
         make_pixels(32, 4,
                     [&](int x, int y) {
                         return x >= 30 && y >= 1 && y < 3 ? pattern(x - 30, y - 1) : 240;
                     })},
        {"0 is src's first pixel", holes, make_pixels(4, 4, [](int, int) { return 1; }), 1, 1, 0,
         make_pixels(4, 4,
                     [&](int x, int y) {
                         const int sx = x - 1;
                         const int sy = y - 1;
                         return sx >= 0 && sy >= 0 && sx != sy ? holes.at(sx, sy) : 1;
                     })},
        {"255 is a colour like another here",
         make_pixels(2, 1, [](int x, int) { return x ? 255 : 8; }),
         make_pixels(2, 1, [](int, int) { return 1; }), 0, 0, 255,
         make_pixels(2, 1, [](int x, int) { return x ? 1 : 8; })},
    };
    for (const Case &c : cases) {
        const uint16_t src = new_tile(c.src);
        const uint16_t dst = new_tile(c.dst);
        // The result is written into dst itself; src is only read, which the second comparison
        // checks.
        call_c(kTestSite, OverlayTile, src, dst, c.x, c.y, c.transparent);
        EXPECT_EQ(tile_pixels(dst), c.want) << c.what;
        EXPECT_EQ(tile_pixels(src), c.src) << c.what;
    }
}

}  // namespace
