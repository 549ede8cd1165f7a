// The DOS interface elements on a DOS machine with the synthetic edition's
// fonts and art: boxes pixel by pixel against hand-drawn maps, the texture
// and the page border tile by tile from page 2, the menu box's layout,
// hit test, hotkeys, row colours and selection bar, the area a box covers,
// the interface art loaded from SP299.PIC, and one whole screen of them
// against a golden picture.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host_gamefiles.h"
#include "present/dos/dos_diag.h"
#include "present/dos/dos_draw.h"
#include "present/dos/dos_random.h"
#include "present/dos/dos_shapes.h"
#include "present/dos/dos_text_draw.h"
#include "present/dos/dos_ui.h"
#include "tests/dos/dos_kit.h"
#include "tests/fixtures/dos_art.h"
#include "tests/support/screen_png.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr uint8_t kPaper = 201;  // the screen before drawing: no element draws it
// The synthetic fonts: 1 and 2 are 9 rows high (rows of 8), 3 is 14 high;
// font 1 advances 8 pixels for every character.
constexpr uint16_t kFixedFont = 1, kTallFont = 3;

// Fixture with one machine whose pages start out filled with kPaper, so that a pixel that was
// drawn can be told from one that was not. Tests that need the art call load_art, which copies it
// straight to page 2, or open_edition, which goes through the asset store.
class DosUi : public DosTest {
  protected:
    DosMachine m;
    std::vector<uint8_t> font_file = edition_file("FONTS.ZN");
    DosFontSet fonts{};
    TempDir dir;

    void SetUp() override {
        DosTest::SetUp();
        pdos_mach_init(&m);
        // The fill writes the pixels directly and does not go through the surface functions, so it
        // leaves the page's generation and damage record as they were.
        for (DosSurface &page : m.pages) std::memset(page.pixels.get(), kPaper, kDosScreenBytes);
        ASSERT_EQ(pdos_font_parse(font_file.data(), size_of(font_file), &fonts), kDosDecoded);
        pdos_glyph_fonts(&fonts);
        port()->font = kFixedFont;
    }
    void TearDown() override {
        // The fonts and the menu texts are set outside the machine, from pointers to members of
        // this fixture or to locals of a test. They are taken back here so that the next test does
        // not start with pointers to storage that is gone.
        pdos_glyph_fonts(nullptr);
        pdos_menubox_set_header_texts(nullptr, nullptr);
        pdos_menubox_set_help_text(nullptr);
        pdos_mach_free(&m);
        DosTest::TearDown();
    }
    DosPort *port() { return &m.ports[0]; }
    // There is no range check: x must lie in 0..319 and y in 0..199, or the index lands on another
    // row or outside the page. The page number must be valid as well.
    uint8_t &at(int32_t page, int32_t x, int32_t y) {
        return m.pages[page].pixels[size_t(y) * kDosScreenW + x];
    }
    // The result is a copy, so a test can keep it, clear the page, draw the expected picture and
    // then compare the two.
    std::vector<uint8_t> screen() const {
        return std::vector<uint8_t>(m.pages[0].pixels.get(),
                                    m.pages[0].pixels.get() + kDosScreenBytes);
    }
    // The synthetic edition as the asset set, with its own fonts.
    void open_edition() {
        // The files must be on disk and the source directory set before pdos_assets_open, which
        // looks for them there.
        write_files(dir.at("ZanDos"), edition());
        hm_set_dos_source(dir.at("ZanDos").c_str(), nullptr, 0);
        ASSERT_EQ(pdos_assets_open(), kAssetsOpen) << pdos_assets_message();
        // SetUp has installed the fixture's own parsed font set; taking it away lets the opened
        // edition supply the fonts.
        pdos_glyph_fonts(nullptr);
    }
    // Page 2 holding the synthetic SP299.PIC's interface art.
    void load_art() {
        const DosEdCanvas art = dos_edition_canvas("SP299.PIC", 0);
        ASSERT_EQ(pdos_page2_art(&m, art.pixels.data()), 1);
        // The flag is separate from the pixels: one test clears it while the art still lies on
        // page 2 and expects plain boxes.
        m.page2_art = 1;
    }
    // Pixels of the page in the rectangle as text rows: '.' for the paper,
    // else the colour's character in `key` ("0" for 0 ...), '?' otherwise.
    std::string map(int32_t x0, int32_t y0, int32_t w, int32_t h, const std::string &key) {
        // The key is a run of byte pairs, a character and then the colour it stands for: "o\x0C"
        // shows colour 12 as 'o'. A later pair wins over an earlier one for the same colour, and a
        // '?' in the map means that a colour was drawn that the key does not know.
        std::string s;
        for (int32_t y = y0; y < y0 + h; ++y) {
            for (int32_t x = x0; x < x0 + w; ++x) {
                const uint8_t p = at(0, x, y);
                char c = p == kPaper ? '.' : '?';
                for (size_t k = 0; k + 1 < key.size(); k += 2)
                    if (uint8_t(key[k + 1]) == p) c = key[k];
                s += c;
            }
            s += '\n';
        }
        return s;
    }
};

// The smallest rectangle holding every pixel of page 0 that is not paper.
DirtyRect drawn_area(const DosMachine &m) {
    // The search starts with an inside-out rectangle, x0 = 320 and x1 = 0, so the first drawn
    // pixel sets all four sides. A blank page returns that rectangle unchanged. The right and
    // bottom sides are exclusive, hence the + 1 below.
    DirtyRect r{kDosScreenW, kDosScreenH, 0, 0};
    for (int32_t y = 0; y < kDosScreenH; ++y)
        for (int32_t x = 0; x < kDosScreenW; ++x)
            if (m.pages[0].pixels[size_t(y) * kDosScreenW + x] != kPaper) {
                r.x0 = std::min(r.x0, x);
                r.y0 = std::min(r.y0, y);
                r.x1 = std::max(r.x1, x + 1);
                r.y1 = std::max(r.y1, y + 1);
            }
    return r;
}

// Key for maps: colour 0 '0', 8 'S' (shade), 15 'L' (light), the box colour 'c'.
std::string key_with(uint8_t colour) {
    // The length 6 is needed because the text holds a zero byte as the colour of '0'; without it
    // the string would end after its first character.
    return std::string("0\0S\x08L\x0F", 6) + "c" + char(colour);
}

TEST_F(DosUi, BoxesAreInteriorBevelAndBlackOutline) {
    // With w = 4 and h = 3 the box takes 7 x 6 pixels, w + 3 by h + 3: the black outline, the
    // bevel inside it and an interior of 3 x 2. The shade owns the top and the right side with
    // their corners, the light the left and the bottom.
    pdos_box(&m, port(), 2, 1, 4, 3, 5);
    EXPECT_EQ(map(0, 0, 10, 8, key_with(5)),
              "..........\n"
              "..0000000.\n"
              "..0SSSSS0.\n"
              "..0LcccS0.\n"
              "..0LcccS0.\n"
              "..0LLLLS0.\n"
              "..0000000.\n"
              "..........\n");
    // The box also leaves its colour behind as the port's background.
    EXPECT_EQ(port()->background, 5);
}

// Pixel (i, j) of a rectangle tiled with the texture from its top-left corner.
uint8_t texture_at(const DosEdCanvas &art, int32_t i, int32_t j) {
    // The tile is 32 x 16 pixels at (288, 120) of the sheet and repeats in both directions: i =
    // 33, j = 17 reads the pixel at (289, 121).
    return art.pixels[size_t(120 + j % 16) * 320 + 288 + i % 32];
}

TEST_F(DosUi, OnlyBoxesOfColour7OverTheArtAreTextured) {
    load_art();
    const DosEdCanvas art = dos_edition_canvas("SP299.PIC", 0);
    // The fields art and texture are the two machine flags. The texture is expected where the
    // colour is 7 and both flags are set; taking away any one of the three gives a plain box in
    // its own colour.
    struct Case {
        int16_t x, y, w, h;
        uint8_t colour, art, texture;
        bool textured;
    } const cases[] = {
        {0, 0, 10, 5, 4, 1, 1, false},    {40, 30, 50, 20, 7, 1, 1, true},
        {40, 30, 50, 20, 7, 0, 1, false}, {40, 30, 50, 20, 7, 1, 0, false},
        {40, 30, 50, 20, 9, 1, 1, false}, {100, 150, 70, 40, 7, 1, 1, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y << " colour " << int(k.colour)
                                        << " art " << int(k.art) << " texture " << int(k.texture));
        std::memset(m.pages[0].pixels.get(), kPaper, kDosScreenBytes);
        // Only the flag changes between the cases. The pixels of page 2 stay, so a box that
        // ignored the flag would come out textured and fail.
        m.page2_art = k.art;
        m.texture_enabled = k.texture;
        pdos_box(&m, port(), k.x, k.y, k.w, k.h, k.colour);
        // (w + 3) x (h + 3) pixels, the outermost all black.
        const DirtyRect area = drawn_area(m);
        EXPECT_EQ(area.x0, k.x);
        EXPECT_EQ(area.y0, k.y);
        EXPECT_EQ(area.x1, k.x + k.w + 3);
        EXPECT_EQ(area.y1, k.y + k.h + 3);
        for (int32_t y = area.y0; y < area.y1; ++y)
            for (int32_t x = area.x0; x < area.x1; ++x) {
                // The outermost ring of pixels must be black whether or not the box is textured.
                // The bevel just inside it is not checked here, since the hand-drawn map of
                // another test covers it.
                const bool edge =
                    x == area.x0 || y == area.y0 || x == area.x1 - 1 || y == area.y1 - 1;
                if (edge) {
                    ASSERT_EQ(at(0, x, y), 0) << x << "," << y;
                }
            }
        // Inside the bevel: the colour, or the texture tiled from the interior's corner.
        for (int32_t j = 1; j < k.h; ++j)
            for (int32_t i = 1; i < k.w; ++i) {
                // The tiling starts under the bevel: i = 0, j = 0 is the bevel's corner pixel, so
                // the first interior pixel shows the tile's pixel (1, 1). It follows the box and
                // not the screen, which x = 40 shows, as 40 is no multiple of 32.
                const uint8_t want = k.textured ? texture_at(art, i, j) : k.colour;
                ASSERT_EQ(at(0, k.x + 1 + i, k.y + 1 + j), want) << i << "," << j;
            }
    }
}

TEST_F(DosUi, PanelsAreTheTextureWithABevelOnTheirEdgePixels) {
    load_art();
    const DosEdCanvas art = dos_edition_canvas("SP299.PIC", 0);
    for (const uint8_t texture : {1, 0}) {
        SCOPED_TRACE(int(texture));
        std::memset(m.pages[0].pixels.get(), kPaper, kDosScreenBytes);
        m.texture_enabled = texture;
        // The panel is wider than one 32-pixel tile and taller than one of 16 rows, so the repeat
        // is checked in both directions.
        const int16_t x = 5, y = 3, w = 70, h = 20;
        pdos_panel(&m, port(), x, y, w, h);
        const DirtyRect area = drawn_area(m);
        EXPECT_EQ(area.x0, x);
        EXPECT_EQ(area.y0, y);
        // Unlike a box, a panel covers exactly w x h pixels: it has no outline, and its bevel lies
        // on its own outermost pixels.
        EXPECT_EQ(area.x1, x + w);
        EXPECT_EQ(area.y1, y + h);
        for (int32_t j = 0; j < h; ++j)
            for (int32_t i = 0; i < w; ++i) {
                // Without the texture the panel is filled with colour 7. The conditions that
                // follow are in drawing order, where a later one wins: the bottom-right corner
                // ends as shade 8, while the bottom-left corner stays light 15.
                uint8_t want = texture != 0 ? texture_at(art, i, j) : 7;
                if (j == h - 1 || i == 0) want = 15;  // bottom and left
                if (j == 0 || i == w - 1) want = 8;   // top and right, drawn over them
                if (i == 0 && j == 0) want = 8;       // the left line starts below the top
                ASSERT_EQ(at(0, x + i, y + j), want) << i << "," << j;
            }
    }
}

TEST_F(DosUi, OutlinesAndBevelsDrawTheirFourLines) {
    // Both calls take the distance to the far lines and not a pixel count, so 5 and 2 give a shape
    // of 6 x 3 pixels.
    pdos_outline(port(), 1, 1, 5, 2, 12);
    // The first colour is for the left and bottom lines, the second for the top and right. The
    // top-left corner gets the second and the bottom-right the first, whereas a panel has shade in
    // that last corner.
    pdos_bevel(port(), 1, 5, 5, 2, 4, 6);
    EXPECT_EQ(map(0, 0, 8, 9, std::string("o\x0C") + "a\x04" + "b\x06"),
              "........\n"
              ".oooooo.\n"
              ".o....o.\n"
              ".oooooo.\n"
              "........\n"
              ".bbbbbb.\n"
              ".a....b.\n"
              ".aaaaaa.\n"
              "........\n");
    struct {
        // Both limits are inclusive, and the last case passes the whole 16-bit range as limits.
        int16_t low, value, high, want;
    } const clamps[] = {{0, -5, 10, 0}, {0, 15, 10, 10}, {-3, -3, 3, -3}, {-32768, 7, 32767, 7}};
    for (const auto &c : clamps) EXPECT_EQ(pdos_clamp16(c.low, c.value, c.high), c.want);
}

TEST_F(DosUi, TheBorderIsTilesOfOneStyleAroundThePage) {
    load_art();
    // Where each tile of style s comes from, by the position it goes to.
    const auto source = [](int32_t s, int32_t cx, int32_t cy, int32_t *sx, int32_t *sy) {
        // Corner tiles come from row 120 of the sheet and edge tiles from row 128. The branches
        // rely on their order: each takes one corner with the edge next to it, and leaves the
        // other corner of that edge to a different branch. Style 1 lies 32 pixels to the right of
        // style 0, so its bottom-right corner is at (248, 120).
        const bool left = cx == 0, right = cx == 312, top = cy == 0, bottom = cy == 192;
        *sy = (left || right) && (top || bottom) ? 120 : 128;
        if (top && !right)
            *sx = 192;  // top-left corner, top edge
        else if (right && !bottom)
            *sx = 200;  // top-right corner, right edge
        else if (bottom && !left)
            *sx = *sy == 120 ? 216 : 208;  // bottom-right corner, bottom edge
        else
            *sx = *sy == 120 ? 208 : 216;  // bottom-left corner, left edge
        *sx += 32 * s;
    };
    bool seen[2] = {};
    for (uint32_t k = 0; k < 8; ++k) {
        // The eight seeds differ in their top three bits. Since the generator's multiplier is odd,
        // flipping bit 30 of the seed flips bit 30 of the next state, and pdos_random with a range
        // of 2 returns just that bit. Seeds that differ only in low bits could all give one style.
        const uint32_t seed = k << 29 | 1;  // the style is a high bit of the generator
        SCOPED_TRACE(seed);
        std::memset(m.pages[0].pixels.get(), kPaper, kDosScreenBytes);
        uint32_t state = 0, twin = 0;
        pdos_srand(&state, seed);
        // The twin starts from the same seed and draws the style that the border is about to draw.
        // Equal states afterwards prove that pdos_border took exactly one number.
        pdos_srand(&twin, seed);
        const int32_t s = pdos_random(&twin, 2);
        seen[s] = true;
        pdos_border(&m, port(), &state);
        EXPECT_EQ(state, twin) << "one number drawn";
        int32_t corners = 0, sides = 0, ends = 0;
        for (int32_t cy = 0; cy < 200; cy += 8)
            for (int32_t cx = 0; cx < 320; cx += 8) {
                // The page is 40 x 25 tiles of 8 pixels, so the last column starts at 312 and the
                // last row at 192. Tiles off the ring must still be paper.
                const bool ring = cx == 0 || cx == 312 || cy == 0 || cy == 192;
                int32_t sx = 0, sy = 0;
                if (ring) source(s, cx, cy, &sx, &sy);
                for (int32_t j = 0; j < 8; ++j)
                    for (int32_t i = 0; i < 8; ++i)
                        ASSERT_EQ(at(0, cx + i, cy + j), ring ? at(2, sx + i, sy + j) : kPaper)
                            << cx << "," << cy;
                if (!ring) continue;
                const bool side = cx == 0 || cx == 312, end = cy == 0 || cy == 192;
                corners += side && end;
                sides += side && !end;
                ends += end && !side;
            }
        EXPECT_EQ(corners, 4);
        // Of the 25 tile rows two belong to the corners, which leaves 23 on each side; of the 40
        // columns 38 are left for the top and the bottom.
        EXPECT_EQ(sides, 2 * 23);
        EXPECT_EQ(ends, 2 * 38);
    }
    // If the seeds had produced one style alone, the other style's tiles would have gone
    // unchecked.
    EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(DosUi, TheInterfaceArtLiesClearOfTheSpriteCutsOfItsSheet) {
    // The texture and both styles of border tiles share no pixel with any
    // sprite the store cuts from SP299.PIC; the header portraits' strip is
    // where the three family-0 portraits are cut, so those show the same art.
    const DirtyRect texture{288, 120, 320, 136}, tiles{192, 120, 256, 136};
    // The strip holds four pictures of 40 x 60 pixels side by side, for header kinds 4 to 7, each
    // at x = 40 x kind.
    const DirtyRect portraits{160, 140, 320, 200};
    int32_t count = 0;
    const DosShapeItem *items = pdos_shapes_table(&count);
    int32_t cuts = 0;
    for (int32_t i = 0; i < count; ++i) {
        const DosShapeItem &it = items[i];
        // Items from another source, or of a type that is not cut from a sheet, have no rectangle
        // on SP299.PIC to compare.
        if (it.source != 0 || (it.type != kShapeCut && it.type != kShapePerNation)) continue;
        for (int32_t k = 0; k < it.count; ++k) {
            // The cuts of an item run row by row: k % per_row picks the column and k / per_row the
            // row, each times its step.
            const int32_t x = it.x0 + it.x_step * (k % it.per_row),
                          y = it.y0 + it.y_step * (k / it.per_row);
            const DirtyRect cut{x, y, x + it.width, y + it.height};
            // The rectangles are half-open, so two that merely touch at an edge do not meet.
            const auto meets = [&](const DirtyRect &r) {
                return cut.x0 < r.x1 && r.x0 < cut.x1 && cut.y0 < r.y1 && r.y0 < cut.y1;
            };
            EXPECT_FALSE(meets(texture)) << "item " << i << " cut " << k;
            EXPECT_FALSE(meets(tiles)) << "item " << i << " cut " << k;
            EXPECT_TRUE(cut.x0 >= portraits.x0 && cut.y0 >= portraits.y0 &&
                        cut.x1 <= portraits.x1 && cut.y1 <= portraits.y1)
                << "item " << i << " cut " << k;
            ++cuts;
        }
    }
    // The exact count keeps the loop from passing without having looked at anything, and shows up
    // any new cut from this sheet.
    EXPECT_EQ(cuts, 3);
}

// ---- Menu boxes -------------------------------------------------------------------

struct LayoutCase {
    // One layout with its inputs first and the expected fields of the box after them.
    const char *name;
    std::vector<const char *> lines;
    int16_t x, y;
    uint16_t font;
    uint8_t eight, help, header, texture;
    uint8_t screen;  // the screen's pixel at (x, y)
    // In widest and right, -1 means that the value is not checked, as in the cases with the tall
    // font. In first and highlight, -1 is a real result: no selectable line, and no highlight
    // colour.
    int32_t count, first, widest, row_height, visible, right, bottom, framed, background, highlight,
        text, title_width, has_header;
};

const std::vector<const char *> kFive = {"Title", "_Open", "_Save as", "plain", " Quit"};

TEST_F(DosUi, MenuBoxLayout) {
    std::vector<const char *> thirty(30, "_Row 00");
    // Kind k uses captions[k - 1]. The second has 25 characters and gets the suffix "++", so 27 x
    // 8 = 216 pixels set the width of the box: right = 20 + 216 + 8 = 244. The missing fifth
    // caption gives a header with a title width of 0.
    const char *const captions[7] = {"C1", "Caption of kind two, wide", "C3", "C4", nullptr, "C6",
                                     "C7"};
    pdos_menubox_set_header_texts(captions, "++");
    // Font 1: 8 pixels a character, 9 rows high, so rows of 8; font 3: rows of 14.
    const LayoutCase cases[] = {
        {"even y", kFive, 20, 40, 1, 0, 0, 0, 1, 0, 3, 1, 64, 8, 5, 92, 86, 1, 7, 22, 15, 0, 0},
        {"odd y on a light screen",
         kFive,
         30,
         21,
         1,
         0,
         0,
         5,
         1,
         15,
         3,
         1,
         64,
         8,
         5,
         102,
         67,
         0,
         15,
         -1,
         3,
         0,
         0},
        {"odd y on a dark screen",
         kFive,
         30,
         21,
         1,
         0,
         0,
         0,
         1,
         9,
         3,
         1,
         64,
         8,
         5,
         102,
         67,
         0,
         9,
         -1,
         15,
         0,
         0},
        {"the bar's row",
         kFive,
         10,
         139,
         1,
         0,
         0,
         0,
         1,
         9,
         3,
         1,
         64,
         8,
         5,
         82,
         185,
         0,
         7,
         8,
         15,
         0,
         0},
        {"30 lines at y 100",
         thirty,
         0,
         100,
         1,
         0,
         0,
         0,
         1,
         0,
         30,
         0,
         56,
         8,
         11,
         64,
         194,
         1,
         7,
         22,
         15,
         0,
         0},
        {"rows end above row 192",
         kFive,
         0,
         160,
         1,
         0,
         0,
         0,
         1,
         0,
         3,
         1,
         64,
         8,
         4,
         72,
         198,
         1,
         7,
         22,
         15,
         0,
         0},
        {"a tall font", kFive, 20, 40, 3,  0, 0, 0, 1, 0, 3, 1, -1, 14, 5, -1,
         116,           1,     7,  22, 15, 0, 0},
        {"a tall font in rows of 8",
         kFive,
         20,
         40,
         3,
         1,
         0,
         0,
         1,
         0,
         3,
         1,
         -1,
         8,
         5,
         -1,
         86,
         1,
         7,
         22,
         15,
         0,
         0},
        {"no texture", kFive, 20, 40, 1, 0, 0, 0, 0, 0, 3, 1, 64, 8, 5, 92, 86, 1, 7, -1, 15, 0, 0},
        {"a help line",
         kFive,
         20,
         40,
         1,
         0,
         1,
         0,
         1,
         0,
         3,
         1,
         64,
         8,
         5,
         92,
         88,
         1,
         7,
         22,
         15,
         0,
         0},
        {"a header wider than the lines",
         kFive,
         20,
         40,
         1,
         0,
         0,
         2,
         1,
         0,
         3,
         1,
         64,
         8,
         5,
         244,
         86,
         1,
         7,
         22,
         15,
         216,
         2},
        {"a header on an odd y",
         kFive,
         20,
         41,
         1,
         0,
         0,
         2,
         1,
         0,
         3,
         1,
         64,
         8,
         5,
         92,
         87,
         0,
         0,
         -1,
         15,
         0,
         0},
        {"a header without a title",
         kFive,
         20,
         40,
         1,
         0,
         0,
         5,
         1,
         0,
         3,
         1,
         64,
         8,
         5,
         92,
         86,
         1,
         7,
         22,
         15,
         0,
         5},
        {"no lines", {}, 20, 40, 1, 0, 0, 0, 1, 0, 0, -1, 0, 8, 0, 28, 46, 1, 7, 22, 15, 0, 0},
        {"a missing line",
         {"_A", nullptr, "_B"},
         20,
         40,
         1,
         0,
         0,
         0,
         1,
         0,
         2,
         0,
         16,
         8,
         3,
         44,
         70,
         1,
         7,
         22,
         15,
         0,
         0},
    };
    // The machine and its port are shared by all the cases, so each one sets the texture flag, the
    // font and the screen pixel afresh.
    for (const LayoutCase &k : cases) {
        SCOPED_TRACE(k.name);
        // This has to come before the layout, which on an odd y may take the box's background from
        // the pixel at (x, y).
        at(0, k.x, k.y) = k.screen;
        m.texture_enabled = k.texture;
        port()->font = k.font;
        MenuBox box;
        box.eight_pixel_rows = k.eight;
        box.help_line = k.help;
        box.header_kind = k.header;
        // The box is filled with values that no case expects from the layout, to tell the fields
        // it keeps from those it computes. The two flag words must survive; a selection of 2, a
        // width of 500 or a title width of 77 must not.
        box.disabled = 0x5;
        box.ticked = 0x2;
        box.inactive = 1;
        box.selection = 2;
        box.selectable_count = 9;
        box.widest = 500;
        box.header_title_width = 77;
        EXPECT_EQ(pdos_menubox_layout(&box, &m, port(), k.lines.data(), int32_t(k.lines.size()),
                                      k.x, k.y),
                  k.count);
        EXPECT_EQ(box.x, k.x);
        EXPECT_EQ(box.y, k.y);
        EXPECT_EQ(box.selectable_count, k.count);
        EXPECT_EQ(box.first_selectable, k.first);
        if (k.widest >= 0) {
            EXPECT_EQ(box.widest, k.widest);
        }
        EXPECT_EQ(box.row_height, k.row_height);
        EXPECT_EQ(box.visible_rows, k.visible);
        if (k.right >= 0) {
            EXPECT_EQ(box.right, k.right);
        }
        EXPECT_EQ(box.bottom, k.bottom);
        EXPECT_EQ(box.framed, k.framed);
        EXPECT_EQ(box.background, k.background);
        EXPECT_EQ(box.highlight, k.highlight);
        EXPECT_EQ(box.text_colour, k.text);
        EXPECT_EQ(box.header_title_width, k.title_width);
        // The result is the kind or 0. On an odd y it is 0 although header_kind itself keeps its
        // value, so the field alone does not tell whether a header is there.
        EXPECT_EQ(pdos_menubox_has_header(&box), k.has_header);
        EXPECT_EQ(box.font, k.font);
        // What layout keeps, and what it starts anew.
        EXPECT_EQ(box.eight_pixel_rows, k.eight);
        EXPECT_EQ(box.help_line, k.help);
        EXPECT_EQ(box.header_kind, k.header);
        EXPECT_EQ(box.disabled, 0x5u);
        EXPECT_EQ(box.ticked, 0x2u);
        EXPECT_EQ(box.inactive, 0);
        EXPECT_EQ(box.selection, -1);
    }

    // On an odd y the screen behind is read through the machine's port 0,
    // whatever port the box is laid out for.
    DosPort *other = &m.ports[1];
    other->font = kFixedFont;
    // Page 1 holds 9 at x = 30 and also at 37, where this origin would move it. Reading through
    // the wrong port would therefore give 9 with or without the origin, and not the 15 of page 0.
    other->x_origin = 7;
    at(0, 30, 21) = 15;
    at(1, 30, 21) = 9;
    at(1, 37, 21) = 9;
    MenuBox box;
    pdos_menubox_layout(&box, &m, other, kFive.data(), int32_t(kFive.size()), 30, 21);
    EXPECT_EQ(box.background, 15);
    EXPECT_EQ(box.text_colour, 3);
}

TEST_F(DosUi, HotkeysAreTheSecondCharactersOfTheSelectableLines) {
    MenuBox box;
    const std::vector<const char *> lines = {"_Alpha", " beta", "Heading", "_apple", "_Gamma"};
    pdos_menubox_layout(&box, &m, port(), lines.data(), int32_t(lines.size()), 20, 40);
    // Rows are numbered among the selectable lines alone: the heading takes no number, so "_apple"
    // is row 2 and not 3. The characters are stored in the case in which they were written.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(box.hotkeys), 4), "AbaG");
    // Unused entries are set to 0xFF, so that keys from an earlier layout of the same box cannot
    // match.
    for (int32_t r = 4; r < kMenuHotkeys; ++r) EXPECT_EQ(box.hotkeys[r], 0xFF) << r;
    struct {
        // The search starts at the row following `after` and does not wrap: after row 2 there is
        // no further 'a'. Any negative value starts at row 0. Upper and lower case match each
        // other, and only the key's low byte is compared, so 'b' | 0x100 still finds row 1.
        int32_t after, key;
        uint8_t inactive;
        int32_t want;
    } const cases[] = {
        {-1, 'a', 0, 0},  {-1, 'A', 0, 0}, {0, 'a', 0, 2},   {2, 'a', 0, -1},
        {-1, 'B', 0, 1},  {-1, 'g', 0, 3}, {3, 'g', 0, -1},  {-1, 'z', 0, -1},
        {-1, 'a', 1, -1}, {-7, 'b', 0, 1}, {31, 'a', 0, -1}, {-1, 'b' | 0x100, 0, 1},
    };
    for (const auto &c : cases) {
        box.inactive = c.inactive;
        EXPECT_EQ(pdos_menubox_hotkey(&box, c.after, c.key), c.want)
            << c.after << " " << char(c.key) << " " << int(c.inactive);
    }
    // A matching row at or past the count ends the search.
    box.inactive = 0;
    // The hotkey of row 2 is still in the array; the smaller count alone must keep it from being
    // found.
    box.selectable_count = 2;
    EXPECT_EQ(pdos_menubox_hotkey(&box, 0, 'a'), -1);
    EXPECT_EQ(pdos_menubox_hotkey(&box, -1, 'b'), 1);

    // Rows past 31 keep no hotkey: after row 9's J, row 35's J is not found.
    std::vector<std::string> texts;
    for (int32_t i = 0; i < 40; ++i) texts.push_back(std::string("_") + char('A' + i % 26));
    // The pointers are collected in a second loop, when the vector of strings has its final size.
    // Taken while it still grew, they could dangle, because growing moves the strings.
    std::vector<const char *> many;
    for (const std::string &t : texts) many.push_back(t.c_str());
    EXPECT_EQ(pdos_menubox_layout(&box, &m, port(), many.data(), 40, 0, 10), 40);
    // Entry 31 is the last one kept, and 31 % 26 = 5 makes it an F.
    EXPECT_EQ(box.hotkeys[31], 'F');
    EXPECT_EQ(pdos_menubox_hotkey(&box, -1, 'j'), 9);
    EXPECT_EQ(pdos_menubox_hotkey(&box, 9, 'j'), -1);
}

TEST_F(DosUi, TheRowUnderAPointCountsFromTheFirstSelectableLine) {
    MenuBox a, b, many;
    const std::vector<const char *> first_selectable = {"_Alpha", "_Beta", "Heading", "_Gamma"};
    const std::vector<const char *> heading_first = {"Heading", "_Alpha", "_Beta"};
    pdos_menubox_layout(&a, &m, port(), first_selectable.data(), 4, 20, 40);
    pdos_menubox_layout(&b, &m, port(), heading_first.data(), 3, 20, 40);
    // "Heading" is the widest line with 56 pixels, so right is 20 + 56 + 8 = 84. The cases on and
    // just past the right edge depend on this value.
    ASSERT_EQ(a.right, 84);
    // Bit 1 is row 1, which is "_Beta" in both boxes although it stands on a different line in
    // each.
    a.disabled = b.disabled = 0x2;
    std::vector<const char *> twenty(20, "_xx");
    pdos_menubox_layout(&many, &m, port(), twenty.data(), 20, 20, 10);
    // Every bit is set, so a flag reported as 0 for row 17 can only come from the limit of 16
    // rows.
    many.disabled = 0xFFFFFFFF;
    MenuBox flat = a;
    // A row height of 0 must give no row; it must not reach the division by the height.
    flat.row_height = 0;
    struct Case {
        const char *what;
        const MenuBox *box;
        // The row is (py - top) / 8, where top is the box's y + 4 plus the lines above the first
        // selectable one. For box a top is 44: 41 gives -3 / 8 = 0, still row 0, and 36 gives -8 /
        // 8 = -1, no row. For box b the heading moves top to 52, so 41 gives -11 / 8 = -1.
        int32_t px, py;
        uint8_t inactive;
        int32_t want, disabled;
    } const cases[] = {
        {"3 above the first row's top: the division truncates", &a, 30, 41, 0, 0, 0},
        {"at the box's top", &a, 30, 40, 0, 0, 0},
        {"7 above the first row", &a, 30, 37, 0, 0, 0},
        {"8 above the first row", &a, 30, 36, 0, -1, 0},
        {"the second row, disabled", &a, 30, 52, 0, 1, 1},
        {"the heading's place counts as a row", &a, 30, 60, 0, 2, 0},
        {"past the count", &a, 30, 68, 0, -1, 0},
        {"left of the box", &a, 19, 41, 0, -1, 0},
        {"on the right edge", &a, 84, 41, 0, 0, 0},
        {"right of the box", &a, 85, 41, 0, -1, 0},
        {"an inactive box", &a, 30, 41, 1, -1, 0},
        {"a heading above row 0", &b, 30, 41, 0, -1, 0},
        {"row 0 under a heading", &b, 30, 52, 0, 0, 0},
        {"row 1 under a heading, disabled", &b, 30, 60, 0, 1, 1},
        {"rows of no height", &flat, 30, 41, 0, -1, 0},
        {"row 15 disabled", &many, 30, 10 + 4 + 8 * 15, 0, 15, 1},
        {"row 17: only rows 0..15 report their flag", &many, 30, 10 + 4 + 8 * 17, 0, 17, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        MenuBox box = *k.box;
        box.inactive = k.inactive;
        // The starting value 7 is neither 0 nor 1, so the check below also proves that the flag is
        // written when no row is hit.
        int32_t disabled = 7;
        EXPECT_EQ(pdos_menubox_row(&box, k.px, k.py, &disabled), k.want);
        EXPECT_EQ(disabled, k.disabled);
        // The caller may pass null when it does not need the flag, and the row must be the same.
        EXPECT_EQ(pdos_menubox_row(&box, k.px, k.py, nullptr), k.want);
    }
}

// One text drawn as the rows are expected to be.
struct RowText {
    // Text and position are those passed to pdos_text_t: x is 5 pixels right of the box's corner,
    // and the first line is 5 below it.
    std::string text;
    int16_t x, y;
    uint8_t colour;
};

TEST_F(DosUi, RowsTakeTheColoursOfTheirKind) {
    struct Case {
        const char *name;
        std::vector<const char *> lines;
        uint16_t font;
        uint32_t ticked, disabled;
        // A ticked row shows '^' in place of its first character, and a disabled one has colour 3.
        // A line without a marker is a heading in colour 15 as long as it stands above the first
        // selectable line; further down, like "note", it is black. A shadow is drawn one pixel
        // lower and before its heading, so the heading must come out on top.
        std::vector<RowText> want;  // in drawing order, after the frame
    };
    std::vector<std::string> twenty_texts;
    std::vector<const char *> twenty;
    for (int32_t i = 0; i < 20; ++i) twenty_texts.push_back("_Row " + std::to_string(i));
    for (const std::string &t : twenty_texts) twenty.push_back(t.c_str());
    std::vector<RowText> twenty_want;
    // Both flag words have all bits set, yet they are applied to rows 0 to 15 only. Rows 16 to 19
    // keep their '_' and are drawn in colour 0.
    for (int32_t i = 0; i < 20; ++i)
        twenty_want.push_back(
            i < 16 ? RowText{"^Row " + std::to_string(i), 15, int16_t(15 + 8 * i), 3}
                   : RowText{"_Row " + std::to_string(i), 15, int16_t(15 + 8 * i), 0});
    const Case cases[] = {
        {"a tall font: headings with a shadow",
         {"Report", "_Alpha", "_Beta", " Gamma", "note"},
         kTallFont,
         0x1,
         0x2,
         {{"Report", 35, 26, 0},
          {"Report", 35, 25, 15},
          {"^Alpha", 35, 39, 0},
          {"_Beta", 35, 53, 3},
          {" Gamma", 35, 67, 0},
          {"note", 35, 81, 0}}},
        {"rows of 8: headings without a shadow",
         {"Report", "More", "_Alpha", "", "_Beta"},
         kFixedFont,
         0x3,
         0x0,
         {{"Report", 35, 25, 15},
          {"More", 35, 33, 15},
          {"^Alpha", 35, 41, 0},
          {"", 35, 49, 0},
          {"^Beta", 35, 57, 0}}},
        {"rows past 15 are black", twenty, kFixedFont, 0xFFFFFFFF, 0xFFFFFFFF, twenty_want},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const int16_t x = k.lines.size() == 20 ? 10 : 30, y = k.lines.size() == 20 ? 10 : 20;
        port()->font = k.font;
        MenuBox box;
        // The flags may be set before the layout, since it keeps them.
        box.ticked = k.ticked;
        box.disabled = k.disabled;
        pdos_menubox_layout(&box, &m, port(), k.lines.data(), int32_t(k.lines.size()), x, y);
        // The page is cleared again after the layout, so that both pictures start from the same
        // paper.
        std::memset(m.pages[0].pixels.get(), kPaper, kDosScreenBytes);
        pdos_menubox_draw(&m, port(), &box, k.lines.data());
        const std::vector<uint8_t> drawn = screen();

        std::memset(m.pages[0].pixels.get(), kPaper, kDosScreenBytes);
        // The expected picture is built with the box and text functions alone and compared over
        // the whole page, so a stray pixel outside the box fails as well. The frame's size is the
        // distance from the corner to right and bottom.
        pdos_box(&m, port(), x, y, int16_t(box.right - x), int16_t(box.bottom - y), 7);
        for (const RowText &t : k.want) pdos_text_t(port(), t.text.c_str(), t.x, t.y, t.colour);
        EXPECT_TRUE(drawn == screen());
        // Whatever the drawing does with the font, the port must have its own back at the end.
        EXPECT_EQ(port()->font, k.font);
    }
}

TEST_F(DosUi, TheSelectionBarRecoloursTheRowAndComesOffAgain) {
    MenuBox box;
    const std::vector<const char *> lines = {"Choose", "_Alpha", "_Beta", "_Gamma"};
    pdos_menubox_layout(&box, &m, port(), lines.data(), 4, 40, 30);
    pdos_menubox_draw(&m, port(), &box, lines.data());
    // Pixels of the highlight colour in each row's bar.
    for (int32_t r = 0; r < 3; ++r) at(0, 50 + r, 30 + 8 * (r + 1) + 6) = 22;
    // The copy is taken after the pixels of colour 22 were planted, one in the bar of each row, so
    // that both recolourings can be seen.
    const std::vector<uint8_t> plain = screen();
    const auto in_bar = [&](int32_t r, int32_t x, int32_t y) {
        // Row r stands on line r + 1 because of the heading. Its bar is 8 rows high, starts 3
        // pixels right of the box's corner and is widest + 5 pixels wide.
        const int32_t top = 30 + 8 * (r + 1) + 4;
        return x >= 43 && x < 43 + box.widest + 5 && y >= top && y < top + 8;
    };
    const auto check_bar = [&](int32_t r) {
        for (int32_t y = 0; y < kDosScreenH; ++y)
            for (int32_t x = 0; x < kDosScreenW; ++x) {
                uint8_t want = plain[size_t(y) * kDosScreenW + x];
                // Inside the bar the background 7 becomes 11 and the highlight 22 becomes 3, and
                // any other colour, such as that of the letters, stays. The whole page is
                // compared, so a bar that came off must have restored each pixel.
                if (r >= 0 && in_bar(r, x, y)) want = want == 7 ? 11 : want == 22 ? 3 : want;
                ASSERT_EQ(at(0, x, y), want) << x << "," << y;
            }
    };
    pdos_menubox_select(port(), &box, 0);
    EXPECT_EQ(box.selection, 0);
    check_bar(0);
    // The page's generation stands still when nothing is drawn. Selecting the same row twice must
    // not recolour it again.
    const uint32_t generation = m.pages[0].generation;
    pdos_menubox_select(port(), &box, 0);
    EXPECT_EQ(m.pages[0].generation, generation) << "reselecting draws nothing";
    check_bar(0);
    // Going straight from row 0 to row 2 must take the first bar off as well as put the new one
    // on.
    pdos_menubox_select(port(), &box, 2);
    check_bar(2);
    pdos_menubox_select(port(), &box, -1);
    EXPECT_EQ(box.selection, -1);
    check_bar(-1);

    // Without a highlight colour only the background changes.
    box.highlight = -1;
    // The line checked below, y = 52, holds the planted pixel of row 1 at x = 51. With no
    // highlight colour it must stay 22 although it lies in the bar.
    pdos_menubox_select(port(), &box, 1);
    for (int32_t x = 43; x < 43 + box.widest + 5; ++x) {
        const uint8_t was = plain[size_t(30 + 8 * 2 + 6) * kDosScreenW + x];
        EXPECT_EQ(at(0, x, 30 + 8 * 2 + 6), was == 7 ? 11 : was) << x;
    }

    // Rows of no height have no bar (it would be a 65536-row recolouring).
    MenuBox flat = box;
    // The copy has row 1 selected, and selecting it again would do nothing at all. Clearing the
    // selection makes sure that the zero height is what keeps the page untouched.
    flat.selection = -1;
    flat.row_height = 0;
    const uint32_t before = m.pages[0].generation;
    pdos_menubox_select(port(), &flat, 1);
    // The selection is recorded even though there is no bar to draw.
    EXPECT_EQ(flat.selection, 1);
    EXPECT_EQ(m.pages[0].generation, before);
}

TEST_F(DosUi, TheArtAndTheTextsComeFromTheEdition) {
    open_edition();
    const DosEdCanvas art = dos_edition_canvas("SP299.PIC", 0);
    // Page 2 gets the right half of rows 50..199; the rest stays.
    pdos_surf_take_damage(&m.pages[2]);
    // The damage record was emptied just before, so what is read next comes from this copy alone.
    EXPECT_EQ(pdos_page2_from_store(&m), 1);
    EXPECT_EQ(m.page2_art, 0) << "the caller sets the flag";
    const DirtyRect damage = pdos_surf_take_damage(&m.pages[2]);
    EXPECT_EQ(damage.x0, 0);
    EXPECT_EQ(damage.y0, 0);
    // The damage reported is the whole page, although only the part from (160, 50) on receives new
    // pixels.
    EXPECT_EQ(damage.x1, 320);
    EXPECT_EQ(damage.y1, 200);
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 320; ++x)
            ASSERT_EQ(at(2, x, y), x >= 160 && y >= 50 ? art.pixels[size_t(y) * 320 + x] : kPaper)
                << x << "," << y;

    // Header titles: the caption, and for kinds 1..3 the suffix, within the capacity.
    const std::vector<std::string> captions = dos_edition_strings(kTabReportCaptions);
    const std::string suffix = dos_edition_strings(kTabReportSuffix)[0];
    ASSERT_EQ(captions.size(), 7u);
    char text[kMenuTitleMax];
    // The index is the header kind minus 1, so k < 3 stands for the kinds 1 to 3 that get the
    // suffix.
    for (int32_t k = 0; k < 7; ++k) {
        const std::string want = captions[size_t(k)] + (k < 3 ? suffix : "");
        EXPECT_EQ(pdos_menubox_header_title(k, text, kMenuTitleMax), int32_t(want.size()));
        EXPECT_EQ(std::string(text), want);
    }
    // The capacity includes the closing zero: 20 bytes hold 19 characters, and the return value is
    // the length after the cut.
    EXPECT_EQ(pdos_menubox_header_title(0, text, 20), 19);
    EXPECT_EQ(std::string(text), (captions[0] + suffix).substr(0, 19));
    EXPECT_EQ(pdos_menubox_header_title(4, text, 5), 4);
    EXPECT_EQ(std::string(text), captions[4].substr(0, 4));
    // An index past the seven captions returns -1 without being counted as a table miss.
    const uint64_t table_misses = pdos_diag_count(kDosDiagTable);
    EXPECT_EQ(pdos_menubox_header_title(7, text, kMenuTitleMax), -1);
    EXPECT_EQ(pdos_diag_count(kDosDiagTable), table_misses);

    // The help line: HELP_AVAILABLE in font 2 and colour 10, the port's font kept.
    MenuBox box;
    // The help line is placed from the box's lower right corner, so these two fields are enough:
    // the text is expected at 200 - 74 = 126 and 100 - 4 = 96.
    box.right = 200;
    box.bottom = 100;
    // The port starts with a font other than the help line's, so a font that was not put back
    // would show.
    port()->font = 3;
    pdos_menubox_help_line(port(), &box);
    EXPECT_EQ(port()->font, 3);
    const std::vector<uint8_t> drawn = screen();
    std::memset(m.pages[0].pixels.get(), kPaper, kDosScreenBytes);
    port()->font = 2;
    pdos_text_t(port(), dos_edition_strings(kTabHelpAvailable)[0].c_str(), 126, 96, 10);
    EXPECT_TRUE(drawn == screen());
    // Two blank pages would also be equal, so this makes sure that something was drawn.
    EXPECT_NE(drawn, std::vector<uint8_t>(kDosScreenBytes, kPaper));

    // A replaced help text is cut to 31 characters.
    std::memset(m.pages[0].pixels.get(), kPaper, kDosScreenBytes);
    // The first 31 characters end with "this", so the comma is the first one that must be missing.
    // The string has to outlive its use as the help text, which ends when null is set below.
    const std::string long_help = "Press a key for more about this, or Escape";
    pdos_menubox_set_help_text(long_help.c_str());
    pdos_menubox_help_line(port(), &box);
    const std::vector<uint8_t> cut = screen();
    std::memset(m.pages[0].pixels.get(), kPaper, kDosScreenBytes);
    pdos_text_t(port(), long_help.substr(0, 31).c_str(), 126, 96, 10);
    EXPECT_TRUE(cut == screen());

    // Without the asset set: no art, no titles, no help line; each miss counted.
    pdos_assets_close();
    // With the replacement gone the help line has to ask the closed store, which makes it one of
    // the three misses counted below.
    pdos_menubox_set_help_text(nullptr);
    std::memset(m.pages[2].pixels.get(), kPaper, kDosScreenBytes);
    std::memset(m.pages[0].pixels.get(), kPaper, kDosScreenBytes);
    const uint64_t closed = pdos_diag_count(kDosDiagClosed);
    EXPECT_EQ(pdos_page2_from_store(&m), 0);
    EXPECT_EQ(pdos_menubox_header_title(0, text, kMenuTitleMax), -1);
    pdos_menubox_help_line(port(), &box);
    EXPECT_EQ(pdos_diag_count(kDosDiagClosed), closed + 3);
    EXPECT_EQ(screen(), std::vector<uint8_t>(kDosScreenBytes, kPaper));
    // This pixel lies in the part that the copy fills, so paper here shows that page 2 was left
    // alone.
    EXPECT_EQ(at(2, 300, 150), kPaper);
    EXPECT_EQ(pdos_page2_art(&m, nullptr), 0);
}

TEST_F(DosUi, ADrawnBoxCoversItsExtentWithItsHeader) {
    open_edition();
    ASSERT_EQ(pdos_page2_from_store(&m), 1);
    // pdos_page2_from_store leaves this flag to its caller.
    m.page2_art = 1;
    port()->font = kFixedFont;
    // Twelve lines make a menu of 12 x 8 + 6 = 102 rows, taller than a portrait, which moves the
    // portraits of kinds 4 and up.
    std::vector<const char *> tall(12, "_Choice");
    // Font 1 is 8 pixels a character; the titles of kinds 2, 3, 5 and 7 are
    // "Roll of Arms Report", "Court of Trade Report", "Keeper of Lore" and
    // "Map of Realms". Headers under 53 rows reach 61 rows from y - 8.
    struct Case {
        const char *name;
        std::vector<const char *> lines;
        int16_t x, y;
        uint8_t header, help;
        // A plain box reaches 3 pixels past right and bottom for its outline: 92 + 3 = 95 and 86 +
        // 3 = 89. A header starts 42 pixels left of the box and 8 above it.
        int32_t x0, y0, x1, y1;
    } const cases[] = {
        {"plain", kFive, 20, 40, 0, 0, 20, 40, 95, 89},
        {"with a help line",
         {"Files", "_Open a document", "_Close"},
         120,
         40,
         0,
         1,
         120,
         40,
         259,
         75},
        {"header of kind 2", kFive, 100, 30, 2, 0, 58, 22, 263, 86},
        {"header of kind 5", kFive, 100, 30, 5, 0, 58, 22, 223, 86},
        {"header of kind 7 on a tall menu", tall, 100, 30, 7, 1, 58, 22, 215, 137},
        {"header of kind 3 on a tall menu", tall, 60, 40, 3, 0, 18, 32, 239, 145},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        std::memset(m.pages[0].pixels.get(), kPaper, kDosScreenBytes);
        MenuBox box;
        // The header and the help line must be set before the layout, because both change the size
        // of the box.
        box.header_kind = k.header;
        box.help_line = k.help;
        pdos_menubox_layout(&box, &m, port(), k.lines.data(), int32_t(k.lines.size()), k.x, k.y);
        pdos_menubox_draw(&m, port(), &box, k.lines.data());
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        pdos_menubox_extent(&box, &x0, &y0, &x1, &y1);
        EXPECT_EQ(x0, k.x0);
        EXPECT_EQ(y0, k.y0);
        EXPECT_EQ(x1, k.x1);
        EXPECT_EQ(y1, k.y1);
        // The extent has to match the drawn pixels exactly: one that is too small fails just like
        // one that is too large.
        const DirtyRect area = drawn_area(m);
        EXPECT_EQ(area.x0, x0);
        EXPECT_EQ(area.y0, y0);
        EXPECT_EQ(area.x1, x1);
        EXPECT_EQ(area.y1, y1);
        if (k.header == 0) continue;
        // The title's underline, in colour 11.
        for (int32_t x = k.x + 5; x <= k.x + 5 + box.header_title_width; ++x)
            ASSERT_EQ(at(0, x, k.y + 3), 11) << x;
        EXPECT_GT(box.header_title_width, 0);
        // For kind 7 the height is 104, so the portrait starts at 30 + 104 - 59 = 75 and its last
        // row is 134, the menu's bottom. For kind 5 it is 46, and the portrait starts at 24, 6
        // above the menu.
        const int32_t h = box.bottom - box.y;
        if (k.header >= 4) {
            // The portrait, whole, at the menu's bottom when it is taller than 52.
            const int32_t top = h > 52 ? k.y + h - 59 : k.y - 6;
            for (int32_t j = 0; j < 60; ++j)
                for (int32_t i = 0; i < 40; ++i)
                    ASSERT_EQ(at(0, k.x - 40 + i, top + j), at(2, 40 * k.header + i, 140 + j))
                        << i << "," << j;
        } else {
            // Kinds 1 to 3 take their portrait from family 0 of the shapes, numbered from 0, and
            // not from page 2.
            const DosSprite *portrait = pdos_shape(0, k.header - 1);
            ASSERT_NE(portrait, nullptr);
            for (int32_t j = 0; j < portrait->height; ++j)
                for (int32_t i = 0; i < portrait->width; ++i) {
                    const uint8_t p = portrait->pixels[j * portrait->width + i];
                    // Colour 0 is transparent in the sprite; what shows through there is not
                    // checked.
                    if (p != 0) {
                        ASSERT_EQ(at(0, k.x - 40 + i, k.y - 5 + j), p) << i << "," << j;
                    }
                }
        }
    }
}

// An invented palette for looking at DOS pages: the 16 EGA colours, then
// ramps of hue.
std::vector<uint8_t> look_palette() {
    static const uint8_t kEga[16][3] = {
        {0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
        {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
        {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
        {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    std::vector<uint8_t> p(768);
    for (int32_t i = 0; i < 256; ++i) {
        // The value stays within 64..255, so it fits a byte and the colours are not too dark to
        // see. For i = 201 it is 64 + 7437 % 192 = 205, which gives (205, 102, 128).
        const uint8_t v = uint8_t(64 + (i * 37) % 192);
        p[3 * i] = i < 16 ? kEga[i][0] : uint8_t(i % 3 == 0 ? v : 255 - v);
        p[3 * i + 1] = i < 16 ? kEga[i][1] : uint8_t(i % 3 == 1 ? v : (v / 2));
        p[3 * i + 2] = i < 16 ? kEga[i][2] : uint8_t(i % 3 == 2 ? v : 128);
    }
    return p;
}

TEST_F(DosUi, AScreenOfElementsLooksAsDrawnBefore) {
    open_edition();
    ASSERT_EQ(pdos_page2_from_store(&m), 1);
    m.page2_art = 1;
    // The page is filled with colour 1 instead of paper. The unframed box further down picks up
    // this colour as its background, so the fill has to come first.
    std::memset(m.pages[0].pixels.get(), 1, kDosScreenBytes);
    uint32_t state = 0;
    // The seed is fixed so that the border has the same style on each run: the first number is
    // 16422, and 16422 x 2 / 32768 gives style 1.
    pdos_srand(&state, 1u << 30);
    pdos_border(&m, port(), &state);
    pdos_panel(&m, port(), 12, 160, 110, 30);
    port()->font = kFixedFont;
    pdos_text_t(port(), "A panel", 20, 171, 0);

    const std::vector<const char *> report = {"Choose a report", "_Treasury", "_Armies", " Trade",
                                              "_Science"};
    MenuBox big;
    big.header_kind = 5;
    big.help_line = 1;
    // Both words count selectable rows: the tick goes to "_Treasury" and the disabled colour to
    // "_Armies".
    big.ticked = 0x1;
    big.disabled = 0x2;
    pdos_menubox_layout(&big, &m, port(), report.data(), int32_t(report.size()), 70, 30);
    pdos_menubox_draw(&m, port(), &big, report.data());
    // The selection comes after the drawing, because the bar recolours pixels that are already on
    // the page. Row 0 is ticked as well, so the picture shows both together.
    pdos_menubox_select(port(), &big, 0);

    const std::vector<const char *> yes_no = {"_Yes", "_No"};
    MenuBox small;
    small.header_kind = 2;
    pdos_menubox_layout(&small, &m, port(), yes_no.data(), 2, 140, 110);
    pdos_menubox_draw(&m, port(), &small, yes_no.data());
    pdos_menubox_select(port(), &small, 1);

    // On an odd row the box shows the screen behind it.
    const std::vector<const char *> odd = {"Behind", "_Go"};
    MenuBox plain;
    pdos_menubox_layout(&plain, &m, port(), odd.data(), 2, 20, 131);
    pdos_menubox_draw(&m, port(), &plain, odd.data());

    pdos_box(&m, port(), 20, 100, 40, 20, 4);
    const std::vector<uint8_t> palette = look_palette();
    // The page is compared in colour with the invented palette, so a change to look_palette alters
    // the result just as a change to the drawing does.
    const IndexedPicture pic = indexed_picture(m.pages[0].pixels.get(), kDosScreenW, kDosScreenH,
                                               kDosScreenW, palette.data());
    EXPECT_TRUE(matches_golden(pic, std::string(ZAN_DOS_GOLDEN_DIR) + "/ui_screen.png"));
}

}  // namespace
