// The map window's picture of a small generated world, drawn by the game's
// own redraw from the generated sprite sheet: terrain, a river, a road,
// units and a city box with its label, held as a golden picture; scrolling
// one square each way gives the same picture as a full redraw there.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/kernel_global.h"
#include "platform/w16/user/user_wnd.h"
#include "rt/rt_rand.h"
#include "tests/fixtures/resource_content.h"
#include "tests/game/map/side_windows_env.h"
#include "tests/game/map/world_model.h"
#include "tests/game/shell_kit.h"
#include "tests/support/screen_png.h"

namespace view_picture_test_cpp {

// Builds a working map window by hand, with palette, sprite sheet, ports and window data, then
// writes a small world into the game's layers and records and runs the real redraw, scroll, resize
// and metrics routines on it. Results are read from the off-screen bitmap or from the recorded
// calls of watched routines. The state is held twice, in the byte layers of the screen buffer and
// in the city and unit records, and the helpers keep the two in step. The setup's order matters,
// since the world can be written once the buffer exists and the slots are cleared.
constexpr int kViewSide = 160;  // 5 x 5 squares
constexpr int kLayerWidth = 320;
constexpr int kHuman = 1;
constexpr int kOtherNation = 3;

// The fixture gives each test the same world with the human as nation 1, but leaves the first
// redraw and the view's position to the test.
class ViewPictureTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The files have to be open before the sprite sheet is loaded; five zeros mean that each
        // of them opened.
        ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
        call_c(kSite, InitGodPalette);
        call_c(kSite, LoadGameSpriteSheet);
        call_c(kSite, InitGameColorTables);
        const uint16_t hwnd = add_window({0, 0, kViewSide, kViewSide});
        gv::g_mapWindowPort.window() = hwnd;
        gv::g_mapWindowPort.dc() = w16_GetDC(hwnd);
        // The palette made by InitGodPalette is selected into the window's DC and then realized,
        // since selecting alone does not map its colours to the system palette.
        w16_SelectPalette(gv::g_mapWindowPort.dc(), gv::g_hGodPalette, 0);
        w16_RealizePalette(gv::g_mapWindowPort.dc());
        const RectRecord wr = gv::g_mapWindowPort.rect();
        wr.right() = kViewSide;
        wr.bottom() = kViewSide;
        ASSERT_EQ(call_c(kSite, GR_PortOpen, gv::g_mapOffscreenPort.addr,
                         put_rect({0, 0, kViewSide, kViewSide}), uint16_t{0}, 0u),
                  0);
        const RectRecord b = gv::g_mapClientBounds;
        b.right() = kViewSide;
        b.bottom() = kViewSide;
        // The block is zero-filled, so fields not set below start at zero. It is locked just for
        // the writing, and the game is given the handle, not the pointer.
        const uint16_t data = w16_GlobalAlloc(kWindowDataFlags, WindowData::kSize);
        const WindowData wd{w16_GlobalLock(data)};
        wd.client().right() = kViewSide;
        wd.client().bottom() = kViewSide;
        wd.visible() = 1;
        wd.port() = gv::g_mapWindowPort.addr;
        w16_GlobalUnlock(data);
        gv::g_hMapWindowData = data;
        // 64000 bytes are 200 rows of 320, the sheet on which the map's layers lie side by side.
        gv::g_lpScreenBuffer = call_c(kSite, NewPtr, uint32_t{64000});
        gv::g_pScreenPort = take(64);
        pixel_buf = take(kViewSide * kViewSide);
        // 0xFF marks a slot as empty, for a city in its status and for a unit in its type.
        // Clearing them all keeps stray records out of the picture; make_world then fills the few
        // it needs.
        for (int c = 0; c < 128; ++c) gv::g_cities[c].status() = 0xFF;
        for (int n = 0; n < 8; ++n)
            for (int u = 0; u < 128; ++u) gv::g_units[n][u].type() = 0xFF;
        gv::g_humanPlayer = kHuman;
        // The mask holds one bit per nation: 1 << 1 = 2 for the human.
        gv::g_mapViewerZanMask = 1 << kHuman;
        watch(FR_PlayerKnowsAdvance, {2, 2});
        // The world map is there, hidden: it draws nothing.
        open_hidden_side_windows();
        watch(FR_DrawSmTiles, {4});

        // This comes last because it writes through g_lpScreenBuffer and into the slots just
        // cleared.
        make_world();
    }
    // GMEM_MOVEABLE (0x02) with GMEM_ZEROINIT (0x40).
    static constexpr uint16_t kWindowDataFlags = 0x42;

    // Coordinates are those of the 320-wide sheet, not of the map; the caller adds the layer's
    // offset. The unit layer starts at column 160, so a unit at (21, 11) is the byte 11 * 320 +
    // 181 = 3701. Nothing is checked against the sheet's edges.
    static void layer(int x, int y, uint8_t v) {
        mem_wr8(fp_add(gv::g_lpScreenBuffer.get(), y * kLayerWidth + x), v);
    }
    // Turns a terrain type into the byte the terrain layer stores for it. The rules are read from
    // the facts once, at the first call.
    static uint8_t code(int type) {
        static const WorldRules r = WorldRules::from_facts(facts());
        return uint8_t(r.code_of(int16_t(type)));
    }
    // Splits the improvement bits into two layers, the low four at row y + 100 and the high four
    // at y + 150, and writes both again 80 columns to the right so that the two copies agree. The
    // square's bits are replaced, not added to.
    static void known(int x, int y, int bits) {
        for (int off : {0, 80}) {
            layer(x + off, y + 100, uint8_t(bits & 15));
            layer(x + off, y + 150, uint8_t(bits >> 4));
        }
    }
    // A 9 x 9 world around the view (20..24, 10..14): ocean to the west, a
    // river, grassland and hills, a road with a city, two units.
    void make_world() {
        // The letters start at map square (18, 8), two squares beyond the view on every side, so
        // scrolling by one still shows terrain written here.
        const char *rows[] = {
            "OOOGGGHHH", "OOGGRGGHH", "OOGGRGGGH", "OOOGRGGFH", "OOGGRGMMH",
            "OOGGROGGH", "OOOGRGGGH", "OOGGGGGHH", "OOOGGGHHH",
        };
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 9; ++c) {
                const char ch = rows[r][c];
                const int type = ch == 'O'   ? 10
                                 : ch == 'R' ? 11
                                 : ch == 'G' ? 2
                                 : ch == 'F' ? 3
                                 : ch == 'M' ? 5
                                             : 4;
                layer(18 + c, 8 + r, code(type));
            }
        // The array is indexed by column first, and each byte has one bit per nation; just the
        // human's is set.
        for (int x = 18; x < 27; ++x)
            for (int y = 8; y < 17; ++y) gv::g_tileVisibility[x][y] = uint8_t(1 << kHuman);
        gv::g_tileVisibility[24][14] = 0;  // one unseen square in the view
        for (int x = 21; x <= 24; ++x) known(x, 12, 0x08);
        // Writes the city's square again, with 0x01 added to the road bit 0x08 that the loop gave
        // it.
        known(22, 12, 0x09);
        known(23, 11, 0x02);  // irrigation
        known(21, 13, 0x04);  // a mine
        const CityRecord city = gv::g_cities[0];
        city.status() = 0;
        city.x() = 22;
        city.y() = 12;
        city.owner() = kHuman;
        city.size() = 5;
        city.nameIndex() = 0;
        // 0xFF means that no unit is stored in the city, which the inner frame test relies on.
        city.storedUnits()[0] = 0xFF;
        const char name[] = "Ardent";
        // The size includes the closing zero, so seven bytes are written.
        mem_write_bytes(gv::g_cityNames[0].addr, name, sizeof name);
        unit(kHuman, 0, 21, 11);
        unit(kOtherNation, 0, 23, 13);
    }
    // Puts a unit on the map in both places where it is kept, the record and the unit layer. The
    // layer's byte is the nation with 8 added as a bit: 9 for nation 1, 11 for nation 3. Taking a
    // unit away therefore needs both undone. The human's bit in seenBy is what lets a foreign unit
    // show.
    static void unit(int nation, int slot, int x, int y) {
        const UnitRecord u = gv::g_units[nation][slot];
        u.type() = 2;
        u.x() = uint8_t(x);
        u.y() = uint8_t(y);
        u.nextInStack() = 0xFF;
        u.gotoX() = 0xFF;
        u.flags() = 0;
        u.seenBy() = uint8_t(1 << kHuman);
        layer(x + 160, y, uint8_t(nation | 8));
    }
    // Sets the view without any limit on the position, which the test of rows off the map needs,
    // and asks for the plain redraw, mode 0; mode 1 is the dissolve.
    void redraw_at(int left, int top) {
        gv::g_mapViewLeft = int16_t(left);
        gv::g_mapViewTop = int16_t(top);
        call_c(kSite, RedrawMapWindow, gv::g_mapWindowPort.addr, int16_t{0});
    }
    // The map's off-screen picture, in the sheet's colours (the picture
    // reader puts colour k of the sheet at index 10 + k) over the static
    // colours.
    IndexedPicture screen() {
        std::vector<uint8_t> px(kViewSide * kViewSide);
        // The bits go through a buffer in the emulated memory, because the GDI call takes such an
        // address and not a host pointer.
        w16_GetBitmapBits(gv::g_mapOffscreenPort.bitmap(), kViewSide * kViewSide, pixel_buf);
        mem_read_bytes(pixel_buf, px.data(), uint32_t(px.size()));
        std::vector<uint8_t> palette(w16_system_rgb(), w16_system_rgb() + 768);
        const GamePictureSpec &sheet = game_picture_spec(kSpriteSheet);
        // The system colours stay at 0..9 and the sheet's colours replace those after them: colour
        // 0 fills palette bytes 30..32. The loop stops at index 255 even if the sheet has more
        // colours.
        for (uint32_t k = 0; k < sheet.colors && kSheetFirst + k < 256; ++k) {
            const auto c = picture_color(sheet, k);
            for (int i = 0; i < 3; ++i) palette[3 * (kSheetFirst + k) + i] = c[size_t(i)];
        }
        return indexed_picture(px.data(), kViewSide, kViewSide, kViewSide, palette.data());
    }
    uint32_t pixel_buf = 0;
    static constexpr uint16_t kSpriteSheet = 200;
    static constexpr uint32_t kSheetFirst = 10;
};

TEST_F(ViewPictureTest, AFiveByFiveViewOfAGeneratedWorld) {
    redraw_at(20, 10);
    const IndexedPicture pic = screen();
    // The picture is dumped before the comparison, so it is there to look at when the golden one
    // does not match.
    dump_test_picture("map_view_5x5", pic);
    EXPECT_TRUE(matches_golden(pic, std::string(ZAN_MAP_GOLDEN_DIR) + "/map_view_5x5.png"));
}

TEST_F(ViewPictureTest, ScrollingOneSquareEachWayMatchesAFullRedrawThere) {
    struct Case {
        const char *what;
        bool vertical;
        int16_t code;
        int left, top;
    };
    // Code 1 moves the view on by one square and 0 moves it back. The cases form a chain, each
    // starting where the one before ended: (20, 10), (21, 10), (20, 10), (20, 11), (20, 10).
    const Case cases[] = {
        {"east", false, 1, 21, 10},
        {"west", false, 0, 20, 10},
        {"south", true, 1, 20, 11},
        {"north", true, 0, 20, 10},
    };
    redraw_at(20, 10);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.vertical)
            call_c(kSite, ScrollMapVertical, c.code);
        else
            call_c(kSite, ScrollMapHorizontal, c.code);
        ASSERT_EQ(gv::g_mapViewLeft, c.left);
        ASSERT_EQ(gv::g_mapViewTop, c.top);
        // The scrolled picture has to be read before the full redraw, which draws into the same
        // bitmap.
        const IndexedPicture scrolled = screen();
        dump_test_picture(std::string("map_view_scrolled_") + c.what, scrolled);
        redraw_at(c.left, c.top);
        // Pixel indexes are compared, so a strip left stale or shifted by the scroll shows up even
        // where two colours look alike.
        EXPECT_EQ(scrolled.pixels, screen().pixels);
    }
}

TEST_F(ViewPictureTest, TheDissolveDrawsTheShuffledSquaresFromTheEndOfTheList) {
    constexpr uint16_t kSeed = 4115;
    // The game's generator and the model start from the same seed, so they must make the same
    // draws in the same order for the lists to agree.
    call_c(kSite, rt_srand, kSeed);
    watch(FR_RandomBelow, {2});
    watch(FR_RedrawMapSquare, {2, 2});
    gv::g_mapViewLeft = 20;
    gv::g_mapViewTop = 10;
    // Mode 1 asks for the dissolve; the view is set by hand above because redraw_at uses mode 0.
    call_c(kSite, RedrawMapWindow, gv::g_mapWindowPort.addr, int16_t{1});
    // The shuffle of the plain model: two draws below 25 per square.
    ModelDraws d;
    d.state = kSeed;
    std::vector<int> list(25);
    for (int i = 0; i < 25; ++i) list[size_t(i)] = i;
    for (int i = 0; i < 25; ++i) {
        // The first draw is a and the second b, as the declarators are evaluated in order. Equal
        // draws leave the list as it is but still use up two numbers.
        const int a = d.below(25), b = d.below(25);
        std::swap(list[size_t(a)], list[size_t(b)]);
    }
    std::vector<GameCall> want;
    // The list is walked from its end. An entry counts the view's squares row by row: 13 is column
    // 13 % 5 = 3 and row 13 / 5 = 2, the map square (23, 12).
    for (int k = 24; k >= 0; --k) {
        const int x = 20 + list[size_t(k)] % 5, y = 10 + list[size_t(k)] / 5;
        if (x == 24 && y == 14) continue;  // unseen: erased instead
        want.push_back({"RedrawMapSquare", {uint32_t(x), uint32_t(y)}});
    }
    std::vector<GameCall> draws, squares;
    for (const GameCall &c : calls()) {
        if (c.name == "RandomBelow") draws.push_back(c);
        if (c.name == "RedrawMapSquare") squares.push_back(c);
    }
    // Two draws for each of 25 squares, with nothing else asking for a number in between; the
    // model would drift from the game otherwise.
    EXPECT_EQ(draws, std::vector<GameCall>(50, GameCall{"RandomBelow", {25}}));
    EXPECT_EQ(squares, want);
    // The dissolve leaves both flags at 1 when it is done.
    EXPECT_EQ(gv::g_autoFlushToWindow, 1);
    EXPECT_EQ(gv::g_mapRedrawIdle, 1);
}

TEST_F(ViewPictureTest, RowsOffTheMapAreBlack) {
    // Rows -1 and 50 are black whatever the visibility bytes around hold:
    // the bytes an untested row would read (the neighbouring columns' rows
    // 49 and 0) say seen.
    for (int x = 19; x < 26; ++x) {
        // A column has 50 rows, so row -1 of column x lies at row 49 of column x - 1, and row 50
        // at row 0 of column x + 1. Columns 19 to 25 cover these neighbours for the view's columns
        // 20 to 24.
        gv::g_tileVisibility[x][49] = 0xFF;
        gv::g_tileVisibility[x][0] = 0xFF;
    }
    // With the top at -1 the view's first row is off the map; with 46 it shows rows 46 to 50, so
    // its last one is.
    for (int top : {-1, 46}) {
        SCOPED_TRACE(top);
        redraw_at(20, top);
        const IndexedPicture p = screen();
        const int row = top < 0 ? 0 : 4;  // the view's row of map row -1 or 50
        const uint8_t black = p.pixels[size_t(row * 32 * kViewSide)];
        // Black is judged by the red, green and blue of the palette entry, not by its index; the
        // loop below then asks for that same index across the whole row.
        EXPECT_EQ(p.palette[3 * black] + p.palette[3 * black + 1] + p.palette[3 * black + 2], 0);
        for (int y = row * 32; y < row * 32 + 32; ++y)
            for (int x = 0; x < kViewSide; ++x)
                ASSERT_EQ(p.pixels[size_t(y * kViewSide + x)], black) << x << "," << y;
    }
}

TEST_F(ViewPictureTest, TheCityBoxShowsWhatTheHumanKnows) {
    watch(FR_FindUnitAtTile, {2, 2});
    watch(FR_DrawTile, {2, 4, 2, 2, 2});
    gv::g_mapViewLeft = 20;
    gv::g_mapViewTop = 10;
    const CityRecord city = gv::g_cities[0];
    // Redraws the city's square and returns just the calls made by that redraw, so each check sees
    // its own drawing.
    auto draw_city = [&]() {
        const size_t from = calls().size();
        call_c(kSite, RestoreBlockXY, int16_t{22}, int16_t{12});
        std::vector<GameCall> out(calls().begin() + long(from), calls().end());
        return out;
    };
    auto drew = [](const std::vector<GameCall> &cs, uint16_t shape) {
        for (const GameCall &c : cs)
            if (c.name == "DrawTile" && c.args[0] == shape) return true;
        return false;
    };
    // Reads the game's message buffer up to its zero; the city's size is left there as text after
    // it has been drawn.
    auto text = []() {
        std::string t;
        for (uint32_t at = gv::g_messageText.addr; mem_rd8(at) != 0; at = fp_add(at, 1))
            t += char(mem_rd8(at));
        return t;
    };
    // The human's own city: its real size; the units test gets the city's
    // own row, not the text row the exit probe later finds in the slot.
    std::vector<GameCall> cs = draw_city();
    EXPECT_EQ(text(), "5");
    std::vector<GameCall> asked;
    for (const GameCall &c : cs)
        if (c.name == "FindUnitAtTile") asked.push_back(c);
    // The units question is asked once, with the city's column and row.
    EXPECT_EQ(asked, (std::vector<GameCall>{{"FindUnitAtTile", {22, 12}}}));
    EXPECT_FALSE(drew(cs, gv::g_mapSprites[29]));
    // Walls: the frame; disorder: the face instead of the size.
    city.improvements() = city.improvements() | 0x80u;
    city.status() = 0x01;
    gv::g_messageText[0] = 0;
    cs = draw_city();
    EXPECT_TRUE(drew(cs, gv::g_mapSprites[29]));
    EXPECT_TRUE(drew(cs, gv::g_citizenShapes[4]));
    // A foreign city shows the size the human saw; one he never saw, no box.
    city.status() = 0;
    city.owner() = int8_t(kOtherNation);
    // The real size and the known one differ, so the text tells which was used: 3, not 7.
    city.size() = 7;
    city.knownSize() = 3;
    draw_city();
    EXPECT_EQ(text(), "3");
    // A known size of 0 means never seen. The drawing then ends before the units are asked about,
    // and sprite 28 is not drawn.
    city.knownSize() = 0;
    cs = draw_city();
    for (const GameCall &c : cs) EXPECT_NE(c.name, "FindUnitAtTile");
    EXPECT_FALSE(drew(cs, gv::g_mapSprites[28]));
}

TEST_F(ViewPictureTest, UnitsInACityGetTheInnerFrame) {
    gv::g_mapViewLeft = 20;
    gv::g_mapViewTop = 10;
    // The city's square starts at ((22 - 20) * 32, (12 - 10) * 32) = (64, 64). The two points lie
    // in column 80, halfway along the top edge: one on the edge itself, the other a pixel below.
    // They are equal when the second frame has been drawn in the same black.
    auto inner_frame = [&]() {
        call_c(kSite, RedrawMapSquare, int16_t{22}, int16_t{12});
        // The city's square at (64, 64): the black frame on its edge and,
        // with units inside, a second one a pixel in.
        const IndexedPicture p = screen();
        const uint8_t edge = p.pixels[size_t(64 * kViewSide + 80)];
        const uint8_t in = p.pixels[size_t(65 * kViewSide + 80)];
        return edge == in;
    };
    EXPECT_FALSE(inner_frame());
    unit(kHuman, 5, 22, 12);
    EXPECT_TRUE(inner_frame());
    // Both traces of the unit are removed, record and layer, so that the stored unit below is the
    // sole reason left for the frame.
    gv::g_units[kHuman][5].type() = 0xFF;
    layer(22 + 160, 12, 0);
    gv::g_cities[0].storedUnits()[0] = 4;  // a unit stored in the city
    EXPECT_TRUE(inner_frame());
}

}  // namespace view_picture_test_cpp

namespace view_picture_test_cpp {

TEST_F(ViewPictureTest, AResizeRebuildsThePictureAndTheMetricsAndRedraws) {
    watch(FR_RedrawMapWindow, {4, 2});
    // Neither side is a multiple of 32, so the squares cut by the right and bottom edges must be
    // left out of the counts.
    w16_MoveWindow(gv::g_mapWindowPort.window(), 0, 0, 200, 130, 0);
    call_c(kSite, ResizeMapWindow, gv::g_mapWindowPort.addr, int16_t{0});
    EXPECT_EQ(gv::g_mapViewCols, 6);  // 200 / 32
    EXPECT_EQ(gv::g_mapViewRows, 4);  // 130 / 32
    EXPECT_EQ(gv::g_mapClientBounds.right(), 200);
    EXPECT_EQ(gv::g_mapClientBounds.bottom(), 130);
    EXPECT_EQ(gv::g_mapOffscreenPort.width(), 200);
    EXPECT_EQ(gv::g_mapOffscreenPort.height(), 130);
    // The window data must follow too, besides the globals and the off-screen port.
    const WindowData wd{w16_GlobalLock(gv::g_hMapWindowData)};
    EXPECT_EQ(wd.client().right(), 200);
    EXPECT_EQ(wd.client().bottom(), 130);
    w16_GlobalUnlock(gv::g_hMapWindowData);
    // The full list is compared: the advance is asked about for the metrics before the redraw, the
    // redraw happens once, and the small map comes last.
    EXPECT_EQ(call_names(),
              (std::vector<std::string>{"PlayerKnowsAdvance", "RedrawMapWindow", "DrawSmTiles"}));
    // Call 1 is the redraw, with the window's port and mode 0.
    EXPECT_EQ(calls()[1].args, (std::vector<uint32_t>{gv::g_mapWindowPort.addr, 0}));
}

TEST_F(ViewPictureTest, TheMetricsFollowThePortsRectangle) {
    // A rectangle that does not start at zero tells size from position: 600 x 400 gives 600 / 32 =
    // 18 columns and 400 / 32 = 12 rows.
    const RectRecord r = gv::g_mapWindowPort.rect();
    r.left() = 10;
    r.top() = 20;
    r.right() = 610;
    r.bottom() = 420;
    const WindowData wd{w16_GlobalLock(gv::g_hMapWindowData)};
    w16_GlobalUnlock(gv::g_hMapWindowData);
    // Bar 1 is the vertical one. Its known starting range lets the test see whether the metrics
    // change it.
    w16_SetScrollRange(gv::g_mapWindowPort.window(), 1, 0, 1600, 0);
    call_c(kSite, UpdateMapViewMetrics, gv::g_hMapWindowData.get());
    EXPECT_EQ(gv::g_mapViewCols, 18);
    EXPECT_EQ(gv::g_mapViewRows, 12);
    // The client bounds are moved to start at zero, while the window data keeps the port's
    // rectangle as it is.
    EXPECT_EQ(gv::g_mapClientBounds.left(), 0);
    EXPECT_EQ(gv::g_mapClientBounds.right(), 600);
    EXPECT_EQ(gv::g_mapClientBounds.bottom(), 400);
    EXPECT_EQ(wd.client().left(), 10);
    EXPECT_EQ(wd.client().bottom(), 420);
    // Room for two 16-bit values, the minimum first and the maximum two bytes on.
    const uint32_t range = take(4);
    w16_GetScrollRange(gv::g_mapWindowPort.window(), 1, range, fp_add(range, 2));
    EXPECT_EQ(mem_rd16(fp_add(range, 2)), 1600);            // without the advance
    gv::g_zanKnownAdvances[kHuman][0] = uint16_t(1u << 8);  // the whole map's height
    call_c(kSite, UpdateMapViewMetrics, gv::g_hMapWindowData.get());
    w16_GetScrollRange(gv::g_mapWindowPort.window(), 1, range, fp_add(range, 2));
    // With the advance the range is set: 50 rows of 32 pixels are 1600, less the 400 in view makes
    // 1200. Without it the range stayed as the test had set it.
    EXPECT_EQ(mem_rd16(fp_add(range, 2)), 1200);
}

TEST_F(ViewPictureTest, TheGrowLimitKeepsAWindowWhosePictureFits) {
    const uint32_t r = put_rect({30, 40, 630, 440});
    // The rectangle is passed by address, so the routine could change it. Here it answers 1 and
    // leaves the 600 x 400 window untouched.
    EXPECT_EQ(call_c(kSite, CheckMapGrowLimit, r, int16_t{134}), 1);
    EXPECT_EQ(rect_at(r), (KitRect{30, 40, 630, 440}));
}

TEST_F(ViewPictureTest, TheTransitionHookGivesItsSecondArgument) {
    // The first argument varies over 0, 1 and 7 without effect, and -3 shows that the sign of the
    // 16-bit value is kept.
    EXPECT_EQ(call_c(kSite, TransitionStub_1108_01A9, int16_t{0}, int16_t{1}), 1);
    EXPECT_EQ(call_c(kSite, TransitionStub_1108_01A9, int16_t{1}, int16_t{1}), 1);
    EXPECT_EQ(call_c(kSite, TransitionStub_1108_01A9, int16_t{7}, int16_t{-3}), -3);
}

}  // namespace view_picture_test_cpp
