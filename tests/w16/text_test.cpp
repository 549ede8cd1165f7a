// Text output: TextOut's alignment, modes, current position, limits and
// clipping, and DrawText's layout as tables of cases. The faces are blocks
// (every character solid above the ascent, clear below, 2 + c % 5 pixels
// wide), so each character's cell can be read straight off the pixels; the
// glyph bitmaps themselves are held to FreeType in the font tests.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/vm/vm_mem.h"
#include "tests/w16/font_kit.h"

namespace text_test_cpp {

// Three distinct pixel values: black text lands as 0, white background as 255, and 7 marks a pixel
// that no drawing has touched. A test can therefore tell "filled with paper" from "left alone".
constexpr uint8_t kInk = 0, kPaper = 255, kUntouched = 7;
// The two rows below the ascent (10 - 8) are the part of a cell without ink, which is where the
// opaque background and the mnemonic underline show up.
constexpr uint16_t kHeight = 10, kAscent = 8;

// Character widths of the block face.
int w(char c) {
    // For example 'A' is 65, so 2 + 0 = 2 pixels; 'B' is 3, 'C' 4, 'D' 5, 'E' 6, and a space (32)
    // is 4. The cast keeps characters above 127 from giving a negative remainder.
    return 2 + static_cast<uint8_t>(c) % 5;
}
// The cells adjoin without gaps, so a run is as wide as the sum of its characters: "AB" is 5 and
// "ABC" is 9. A NUL inside the string is counted like another character.
int w(const std::string &s) {
    int n = 0;
    for (char c : s) n += w(c);
    return n;
}

// Reads a rectangle back out of emulated memory, to see what DrawText left in the caller's
// structure.
W16Rect rect_at(uint32_t address) {
    W16Rect r;
    w16_rect_read(address, &r);
    return r;
}

// An expected drawing: solid boxes (the ascent rows of a run of cells) and
// one-row underlines, each limited to a clip rectangle.
struct Ink {
    // The box covers columns left to left + width - 1 and rows top to top + rows - 1. It may reach
    // past the surface or the clip, because picture() cuts it.
    int left, top, width, rows;
};

// Builds the expected rows as strings, '#' for a covered pixel and '.' for the rest, in the shape
// that dc_rows is compared with. Boxes may overlap, since marking a pixel twice changes nothing.
std::vector<std::string> picture(int width, int height, const std::vector<Ink> &inks,
                                 const W16Rect &clip) {
    std::vector<std::string> rows(height, std::string(width, '.'));
    for (const Ink &k : inks) {
        for (int y = k.top; y < k.top + k.rows; ++y) {
            for (int x = k.left; x < k.left + k.width; ++x) {
                // The clip is half-open: its right and bottom edges are outside. The surface
                // limits are tested separately because a clip may reach beyond the surface, and
                // they must hold before rows[y][x] is indexed. A box at left -3 of width 6 marks
                // columns 0 to 2.
                if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom &&
                    x >= 0 && y >= 0 && x < width && y < height)
                    rows[y][x] = '#';
            }
        }
    }
    return rows;
}

class TextOutput : public FontTest {
  protected:
    void SetUp() override {
        FontTest::SetUp();
        FontSpec f = block_face("Block", kHeight, kAscent);
        // Ink depends on the row alone, so a run of letters forms one solid bar 8 rows high. The
        // space has no ink at all, which lets a test see its background by itself.
        f.pixel = [](uint8_t c, int, int y) { return c != ' ' && y < kAscent; };
        use_system_font(fon_file("VGASYS", {f}));
        hdc = memory_dc(kWidth, kRows, kUntouched);
        w16_SetTextColor(hdc, 0x000000);
        w16_SetBkColor(hdc, 0xFFFFFF);
        // Transparent mode leaves the clear rows of a cell at kUntouched. Tests that want the
        // background switch to opaque themselves.
        w16_SetBkMode(hdc, kTransparent);
        // Drops what the setup may have recorded, so that the counts of draws in the tests begin
        // at zero.
        draws.clear();
        events.clear();
    }
    // Repaints the bitmap directly rather than through a GDI call, so that the wipe adds no draw
    // record. It needs hdc to hold a bitmap of kWidth by kRows with one byte per pixel; a larger
    // one would be wiped in part, a smaller one overrun. The events are not cleared.
    void clear() {
        GdiObject *b = w16_obj_kind(w16_dc(hdc)->bitmap, kGdiBitmap);
        std::fill(b->bitmap.pixels, b->bitmap.pixels + kWidth * kRows, kUntouched);
        draws.clear();
    }
    static constexpr int16_t kWidth = 200, kRows = 80;
    static constexpr W16Rect kAll{0, 0, kWidth, kRows};
    uint16_t hdc = 0;
};

// ---- TextOut ------------------------------------------------------------------------------

TEST_F(TextOutput, AlignmentMovesTheCellsAroundThePoint) {
    struct Case {
        uint16_t align;
        std::string s;
        int left, top;  // where the cells land for the point (50, 30)
    };
    // The block "AB" is 5 wide and "BC" 7. Halving truncates, so centring moves them left by 2 and
    // 3, and the odd pixel stays on the right of the point. The last two rows set a single bit of
    // the two-bit centre and baseline values and must behave as if no bit were set.
    const Case cases[] = {
        {0, "AB", 50, 30},  // TA_LEFT | TA_TOP
        {kTaRight, "AB", 50 - 5, 30},
        {kTaCenter, "BC", 50 - 3, 30},  // a width of 7 moves x left by 3
        {kTaBottom, "AB", 50, 30 - kHeight},
        {kTaBaseline, "AB", 50, 30 - kAscent},  // the ascent rows end just above y
        {kTaCenter | kTaBaseline, "AB", 50 - 2, 30 - kAscent},
        {0x04, "AB", 50, 30},  // neither right nor centre: left
        {0x10, "AB", 50, 30},  // neither bottom nor baseline: top
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.align);
        // Without the wipe the ink of the previous alignment would still be in the picture, and
        // draws would hold more than one record.
        clear();
        w16_SetTextAlign(hdc, c.align);
        ASSERT_EQ(w16_TextOut(hdc, 50, 30, text(c.s), int16_t(c.s.size())), 1);
        EXPECT_EQ(dc_rows(hdc, kInk),
                  picture(kWidth, kRows, {{c.left, c.top, w(c.s), kAscent}}, kAll));
        ASSERT_EQ(draws.size(), 1u);
        const DrawOp &op = draws[0].op;
        EXPECT_EQ(op.op, kDrawOpTextOut);
        EXPECT_EQ(op.dc, hdc);
        // The reported box takes in the full 10 rows of the cells, not just the 8 that receive
        // ink. For right-aligned "AB" it is 45..50 by 30..40.
        const W16Rect box{int16_t(c.left), int16_t(c.top), int16_t(c.left + w(c.s)),
                          int16_t(c.top + kHeight)};
        EXPECT_EQ(op.rect, box);
        EXPECT_EQ(op.bounds, box);
        // The record keeps the point as the caller gave it, whereas rect holds the aligned
        // position.
        EXPECT_EQ(op.point_x, 50);
        EXPECT_EQ(op.point_y, 30);
        // This comparison needs text() to put the same string at the same address when it is
        // called again.
        EXPECT_EQ(op.text, text(c.s));
        EXPECT_EQ(op.text_len, c.s.size());
        EXPECT_EQ(op.text_align, c.align);
    }
}

TEST_F(TextOutput, OpaqueModeFillsTheWholeCellAlsoForASpace) {
    ASSERT_EQ(w16_TextOut(hdc, 3, 4, text(" "), 1), 1);
    EXPECT_EQ(dc_rows(hdc, kUntouched, '.'),
              std::vector<std::string>(kRows, std::string(kWidth, '.')));
    // The same space that left no trace in transparent mode now fills 4 x 10 pixels with paper.
    // The 'A' after it, at column 7, has paper in just its two rows below the ascent, 12 and 13.
    w16_SetBkMode(hdc, kOpaque);
    ASSERT_EQ(w16_TextOut(hdc, 3, 4, text(" A"), 2), 1);
    EXPECT_EQ(dc_rows(hdc, kPaper),
              picture(kWidth, kRows,
                      {{3, 4, w(' '), kHeight}, {3 + w(' '), 4 + kAscent, w('A'), 2}}, kAll));
    EXPECT_EQ(dc_rows(hdc, kInk), picture(kWidth, kRows, {{3 + w(' '), 4, w('A'), kAscent}}, kAll));
}

TEST_F(TextOutput, TheCurrentPositionFollowsLeftAndRightAlignment) {
    // With this flag the text starts at the DC's current position, and drawing moves that position
    // on.
    w16_SetTextAlign(hdc, kTaUpdateCp);
    w16_MoveTo(hdc, 10, 5);
    w16_TextOut(hdc, 100, 100, text("AB"), 2);  // the point is ignored
    w16_TextOut(hdc, 100, 100, text("C"), 1);   // right after the first
    EXPECT_EQ(dc_rows(hdc, kInk), picture(kWidth, kRows, {{10, 5, w("ABC"), kAscent}}, kAll));
    // w16_MoveTo returns the previous position, with y in the high word and x in the low one, so
    // it serves here to read where the text left it: x is 10 + 9 = 19 and y is still 5.
    EXPECT_EQ(w16_MoveTo(hdc, 0, 0), uint32_t(10 + w("ABC")) | 5u << 16);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1].op.point_x, 10 + w("AB"));

    clear();
    // Right alignment moves the position the other way. "AB" covers 95..100 and leaves x at 95,
    // then "D" covers 90..95 and leaves it at 90. The string "ABD" is used below for its width,
    // not for the order of the letters.
    w16_SetTextAlign(hdc, kTaUpdateCp | kTaRight);
    w16_MoveTo(hdc, 100, 5);
    w16_TextOut(hdc, 0, 0, text("AB"), 2);
    w16_TextOut(hdc, 0, 0, text("D"), 1);  // ends where the first began
    EXPECT_EQ(dc_rows(hdc, kInk),
              picture(kWidth, kRows, {{100 - w("ABD"), 5, w("ABD"), kAscent}}, kAll));
    EXPECT_EQ(w16_MoveTo(hdc, 0, 0), uint32_t(100 - w("ABD")) | 5u << 16);

    w16_SetTextAlign(hdc, kTaUpdateCp | kTaCenter);
    w16_MoveTo(hdc, 60, 7);
    w16_TextOut(hdc, 0, 0, text("AB"), 2);
    EXPECT_EQ(w16_MoveTo(hdc, 0, 0), 60u | 7u << 16);  // centred text keeps it
}

TEST_F(TextOutput, CountsAreCutAt512AndNegativeCountsDrawNothing) {
    std::string many(600, 'A');  // 2 pixels each
    // The bitmap is wider than the 1024 pixels that 512 characters fill, so the cut shows as 76
    // untouched columns and cannot be confused with clipping at the edge.
    const uint16_t wide = memory_dc(1100, 12, kUntouched);
    ASSERT_EQ(w16_TextOut(wide, 0, 0, text(many), 600), 1);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].op.text_len, 512);
    EXPECT_EQ(draws[0].op.bounds, (W16Rect{0, 0, 1024, kHeight}));
    EXPECT_EQ(dc_rows(wide, kInk)[0], std::string(1024, '#') + std::string(76, '.'));

    // A negative count still succeeds and is still recorded, with length 0. Its rect keeps the
    // height of a line at zero width, while the bounds collapse to an empty rectangle.
    EXPECT_EQ(w16_TextOut(hdc, 0, 0, text("AB"), -5), 1);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1].op.text_len, 0);
    EXPECT_EQ(draws[1].op.bounds, W16Rect{});
    EXPECT_EQ(draws[1].op.rect, (W16Rect{0, 0, 0, kHeight}));
    EXPECT_EQ(dc_rows(hdc, kUntouched, '.'),
              std::vector<std::string>(kRows, std::string(kWidth, '.')));
    // A handle that is no DC gives 0 and adds no record, so the count of draws stays at 2.
    EXPECT_EQ(w16_TextOut(0x3FFE, 0, 0, text("AB"), 2), 0);  // no DC
    EXPECT_EQ(draws.size(), 2u);
}

TEST_F(TextOutput, WindowTextIsClippedToTheVisibleRegionAndCellsStillCountAsDamage) {
    const uint16_t hwnd = add_window(W16Rect{100, 50, 300, 150});
    add_window(W16Rect{110, 50, 114, 150});  // a window on top of the client area
    // Adding the windows may itself draw and dirty the screen. Both records are emptied here so
    // that what follows comes from the one TextOut.
    draws.clear();
    g_dirty_set = 0;
    const uint16_t wdc = w16_GetDC(hwnd);
    w16_SetTextColor(wdc, 0x000000);
    w16_SetBkMode(wdc, kTransparent);
    // The client area is not a single known colour, so the pixels outside the ink are held against
    // this copy.
    std::vector<uint8_t> before = screen_copy();
    ASSERT_EQ(w16_TextOut(wdc, 5, 2, text("EEE"), 3), 1);  // cells 105..123, 52..62
    // The loop covers a margin around the cells (105..123 by 52..62), so ink that strays outside
    // them is caught as well.
    for (int y = 45; y < 70; ++y) {
        for (int x = 95; x < 130; ++x) {
            const bool in_cell = x >= 105 && x < 123 && y >= 52 && y < 52 + kAscent;
            // Columns 110 to 113 belong to the upper window and must keep their pixels, although
            // the first two 'E' cells run beneath them.
            const bool visible = !(x >= 110 && x < 114);
            const uint8_t want = in_cell && visible ? kInk : before[y * w16_screen_w + x];
            EXPECT_EQ(screen_at(x, y), want) << x << "," << y;
        }
    }
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].window, hwnd);
    EXPECT_EQ(draws[0].op.screen, 1);
    EXPECT_EQ(draws[0].op.bounds, (W16Rect{105, 52, 123, 62}));  // target coordinates
    EXPECT_EQ(draws[0].op.rect, (W16Rect{5, 2, 23, 12}));        // DC coordinates
    EXPECT_TRUE(g_dirty_set);
    // The damage is the whole run of cells, with the covered columns 110 to 113 and the two rows
    // without ink included.
    EXPECT_EQ(g_dirty, (W16Rect{105, 52, 123, 62}));
    w16_ReleaseDC(hwnd, wdc);
}

TEST_F(TextOutput, CellsCutByTheTargetsEdgesKeepTheirPixels) {
    // Both modes are run because the opaque one also writes the clear pixels of a cell, which have
    // to be cut at the edges in the same way.
    for (const int16_t mode : {kTransparent, kOpaque}) {
        SCOPED_TRACE(mode);
        clear();
        w16_SetBkMode(hdc, mode);
        // Wide glyphs (E, 6 pixels) across the left and right edges and the
        // bottom; a 2-pixel one (A) in the last column group of the row.
        ASSERT_EQ(w16_TextOut(hdc, -3, 3, text("E"), 1), 1);
        ASSERT_EQ(w16_TextOut(hdc, kWidth - 3, 3, text("E"), 1), 1);
        // The text starts at row 76 of 80, so four ascent rows fit. The paper rows would be 84 and
        // 85, below the bitmap, which is why the paper picture has no entry for this run.
        ASSERT_EQ(w16_TextOut(hdc, kWidth - 10, kRows - 4, text("EA"), 2), 1);
        EXPECT_EQ(dc_rows(hdc, kInk), picture(kWidth, kRows,
                                              {{-3, 3, 6, kAscent},
                                               {kWidth - 3, 3, 6, kAscent},
                                               {kWidth - 10, kRows - 4, 8, 4}},
                                              kAll));
        EXPECT_EQ(dc_rows(hdc, kPaper),
                  picture(kWidth, kRows,
                          mode == kOpaque ? std::vector<Ink>{{-3, 3 + kAscent, 6, 2},
                                                             {kWidth - 3, 3 + kAscent, 6, 2}}
                                          : std::vector<Ink>{},
                          kAll));
    }
}

TEST_F(TextOutput, MonochromeBitmapsTakeZeroAndOne) {
    const uint16_t mono = w16_CreateCompatibleDC(0);
    const uint16_t bm = w16_CreateBitmap(16, 12, 1, 1, 0);
    w16_SelectObject(mono, bm);
    w16_SetTextColor(mono, 0x000000);
    w16_SetBkColor(mono, 0xFFFFFF);
    // Black is stored as 0 and white as 1 in the one-bit bitmap. The ink therefore equals the
    // bitmap's initial zeros, and the two paper rows, 9 and 10, are what shows that the cell was
    // drawn.
    ASSERT_EQ(w16_TextOut(mono, 1, 1, text("A"), 1), 1);  // OPAQUE by default
    const std::vector<uint8_t> px = bitmap_copy(bm);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool cell = x >= 1 && x < 3 && y >= 1 && y < 1 + kHeight;
            const uint8_t want = !cell ? 0 : y < 1 + kAscent ? 0 : 1;
            EXPECT_EQ(px[y * 16 + x], want) << x << "," << y;
        }
    }
    ASSERT_EQ(events_of(OBS_BITMAP).size(), 2u);  // created, drawn into
    EXPECT_EQ(events_of(OBS_BITMAP)[1].p.bitmap.change, 4);
}

TEST_F(TextOutput, GlyphBytesBeyondTheResourceCountAsClear) {
    // The face's resource ends 5 bytes into the bits of its last character
    // ('~', one column group of 10 rows): rows 5 to 9 read as clear.
    std::vector<uint8_t> fnt = fnt_resource(block_face("Cut", kHeight, kAscent));
    // The bytes removed are the face name with its NUL (4) and the last 5 rows of the '~' glyph,
    // which comes just before the name.
    fnt.resize(fnt.size() - (std::string("Cut").size() + 1) - 5);
    NeBuilder b;
    b.set_flags(0x8000);
    b.set_resource_shift(0);
    b.add_resource(NeResType::Font, 1, fnt);
    const std::vector<uint8_t> file = b.build();
    const uint8_t *image = file.data();
    ASSERT_EQ(add_ne_fonts(image, uint32_t(file.size()), 0), 1);
    select_face(hdc, "", kHeight);  // the name was cut off with the resource
    w16_SetBkMode(hdc, kOpaque);
    ASSERT_EQ(w16_TextOut(hdc, 0, 0, text("}~"), 2), 1);
    // '}' is complete with its 8 ascent rows. '~' keeps rows 0 to 4, so its box is 5 rows high and
    // the rest is paper.
    EXPECT_EQ(dc_rows(hdc, kInk),
              picture(kWidth, kRows, {{0, 0, w('}'), kAscent}, {w('}'), 0, w('~'), 5}}, kAll));
}

TEST_F(TextOutput, TextRunningOverTheSegmentsEndWrapsToItsStart) {
    // "AB" in the segment's last two bytes, "C" and a NUL at its start.
    const uint32_t at = vm_addr(kTextSel, 0xFFFE);
    mem_write_bytes(at, "AB", 2);
    mem_write_bytes(vm_addr(kTextSel, 0), "C", 2);
    // An offset that ran on past 0xFFFF would miss the "C" at offset 0 and break the width of 9
    // expected below. DrawText with count -1 has to wrap too while it looks for the NUL.
    ASSERT_EQ(w16_TextOut(hdc, 10, 5, at, 3), 1);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].op.bounds, (W16Rect{10, 5, int16_t(10 + w("ABC")), int16_t(5 + kHeight)}));
    const uint32_t rect = put_rect(W16Rect{0, 30, 100, 60});
    EXPECT_EQ(w16_DrawText(hdc, at, -1, rect, kDtCalcRect), kHeight);
    EXPECT_EQ(rect_at(rect), (W16Rect{0, 30, int16_t(w("ABC")), int16_t(30 + kHeight)}));
    EXPECT_EQ(w16_GetTextExtent(hdc, at, 3), uint32_t{kHeight} << 16 | uint32_t(w("ABC")));
}

// ---- DrawText -------------------------------------------------------------------------------

struct BoxCase {
    // Shown by SCOPED_TRACE when a row fails.
    const char *what;
    // The length is kept apart from the content, so a row can hold a NUL within its text.
    std::string s;
    int16_t count;  // -2: the text's length
    // Where flags conflict, centre wins over right and vertical centre over bottom. The vertical
    // flags take effect together with kDtSingleLine alone; without it the text stays at the top of
    // the rectangle.
    uint16_t format;
    W16Rect rect;
    // The height of the lines laid out, 10 for each. "A\r\nB\n" gives 20, because CR LF is one
    // break and a break at the very end opens no further line. "A\r\rB" gives 30, because the
    // second CR ends an empty line.
    int16_t result;
    // For "E&xit" at x 10, the 'E' takes 6 pixels and the ampersand none, so the underline of 'x'
    // starts at 16 and is 2 wide. It lies in the first row below the ascent, 20 + 8 = 28. With
    // several mnemonics in a line the last one is underlined.
    std::vector<Ink> inks;  // expected lines (ascent rows) and underlines (one row)
};

TEST_F(TextOutput, DrawTextLaysOutLinesAsTheTableSays) {
    constexpr W16Rect r{10, 20, 110, 60};
    // Signed ints, so the table's divisions truncate toward zero as the layout must: (5 - 10) / 2
    // is -2, which puts a line centred in 20..25 at row 18.
    const int h = kHeight, a = kAscent;
    // More rows worked out: "EEEEEB" is 33 wide in a rectangle of 10, so centring adds (10 - 33) /
    // 2 = -11 and the text begins at -1. In "a&&b" the doubled ampersand draws one '&' of 5
    // pixels, giving 4 + 5 + 5 = 14. In "ab&" the final ampersand draws nothing, giving 9. With
    // kDtSingleLine, CR and LF are drawn as two '?' cells of 5 pixels, giving 2 + 5 + 5 + 3 = 15.
    const BoxCase cases[] = {
        {"left", "AB", -2, 0, r, 10, {{10, 20, 5, a}}},
        {"centre", "AB", -2, kDtCenter, r, 10, {{10 + (100 - 5) / 2, 20, 5, a}}},
        {"right", "AB", -2, kDtRight, r, 10, {{110 - 5, 20, 5, a}}},
        {"centre before right", "AB", -2, kDtCenter | kDtRight, r, 10, {{57, 20, 5, a}}},
        {"single line centred down",
         "AB",
         -2,
         kDtSingleLine | kDtVCenter,
         r,
         10,
         {{10, 20 + (40 - h) / 2, 5, a}}},
        {"single line at the bottom",
         "AB",
         -2,
         kDtSingleLine | kDtBottom,
         r,
         10,
         {{10, 60 - h, 5, a}}},
        {"vcentre before bottom",
         "AB",
         -2,
         kDtSingleLine | kDtVCenter | kDtBottom,
         r,
         10,
         {{10, 35, 5, a}}},
        {"vcentre without single line", "AB", -2, kDtVCenter | kDtBottom, r, 10, {{10, 20, 5, a}}},
        {"vcentre rounds toward zero",
         "AB",
         -2,
         kDtSingleLine | kDtVCenter | kDtNoClip,
         W16Rect{10, 20, 110, 25},
         10,
         {{10, 20 + (5 - h) / 2, 5, a}}},  // 18, not 17
        {"bottom above the top",
         "AB",
         -2,
         kDtSingleLine | kDtBottom | kDtNoClip,
         W16Rect{10, 20, 110, 25},
         10,
         {{10, 25 - h, 5, a}}},
        {"CR LF and a final LF", "A\r\nB\n", -2, 0, r, 20, {{10, 20, 2, a}, {10, 30, 3, a}}},
        {"CR LF at the very end", "A\r\n", -2, 0, r, 10, {{10, 20, 2, a}}},
        {"two CRs", "A\r\rB", -2, 0, r, 30, {{10, 20, 2, a}, {10, 40, 3, a}}},
        {"LF CR is two breaks", "A\n\rB", -2, 0, r, 30, {{10, 20, 2, a}, {10, 40, 3, a}}},
        {"single line draws CR and LF",
         "A\r\nB",
         -2,
         kDtSingleLine,
         r,
         10,
         {{10, 20, 2 + 5 + 5 + 3, a}}},  // CR and LF as the default character '?'
        {"empty", "", -2, 0, r, 10, {}},
        {"one break", "\n", -2, 0, r, 10, {}},
        {"lines centred each",
         "A\nDD",
         -2,
         kDtCenter,
         r,
         20,
         {{10 + (100 - 2) / 2, 20, 2, a}, {10 + (100 - 10) / 2, 30, 10, a}}},
        {"mnemonic", "E&xit", -2, 0, r, 10, {{10, 20, 13, a}, {16, 28, 2, 1}}},
        {"double ampersand", "a&&b", -2, 0, r, 10, {{10, 20, 4 + 5 + 5, a}}},
        {"ampersand at the end", "ab&", -2, 0, r, 10, {{10, 20, 9, a}}},
        {"no prefix", "E&xit", -2, kDtNoPrefix, r, 10, {{10, 20, 18, a}}},
        {"last mnemonic counts", "&x&i", -2, 0, r, 10, {{10, 20, 4, a}, {12, 28, 2, 1}}},
        {"mnemonic on a right-aligned line",
         "A&B",
         -2,
         kDtRight,
         r,
         10,
         {{105, 20, 5, a}, {107, 28, 3, 1}}},
        {"mnemonic on a centred single line",
         "&AB",
         -2,
         kDtSingleLine | kDtVCenter,
         r,
         10,
         {{10, 35, 5, a}, {10, 43, 2, 1}}},
        {"mnemonic on the second line",
         "A\nx&i",
         -2,
         0,
         r,
         20,
         {{10, 20, 2, a}, {10, 30, 4, a}, {12, 38, 2, 1}}},
        {"clipped at the right",
         std::string(18, 'E'),
         -2,
         0,
         W16Rect{10, 20, 60, 60},
         10,
         {{10, 20, 50, a}}},
        {"no clip",
         std::string(18, 'E'),
         -2,
         kDtNoClip,
         W16Rect{10, 20, 60, 60},
         10,
         {{10, 20, 108, a}}},
        {"underline clipped",
         "E&x",
         -2,
         0,
         W16Rect{10, 20, 17, 60},
         10,
         {{10, 20, 7, a}, {16, 28, 1, 1}}},
        {"clipped at the bottom", "AB", -2, 0, W16Rect{10, 20, 110, 25}, 10, {{10, 20, 5, 5}}},
        {"centre rounds toward zero",
         "EEEEEB",
         -2,
         kDtCenter | kDtNoClip,
         W16Rect{10, 20, 20, 60},
         10,
         {{-1, 20, 33, a}}},
        {"count cuts the text", "ABCD", 2, 0, r, 10, {{10, 20, 5, a}}},
        {"count -1 stops at the NUL", std::string("AB\0CD", 5), -1, 0, r, 10, {{10, 20, 5, a}}},
        {"other bits change nothing",
         "A B",
         -2,
         0x10 | 0x40 | 0x80 | 0x200,
         r,
         10,
         {{10, 20, 2, a}, {16, 20, 3, a}}},
    };
    for (const BoxCase &c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        const uint32_t rect = put_rect(c.rect);
        // -2 is private to this table and is replaced before the call, because -1 already has a
        // meaning for DrawText: read up to the NUL.
        const int16_t count = c.count == -2 ? int16_t(c.s.size()) : c.count;
        ASSERT_EQ(w16_DrawText(hdc, text(c.s), count, rect, c.format), c.result);
        // Ink is cut at the rectangle unless the format asks for no clipping; then the bitmap's
        // own edges are the limit.
        const W16Rect limit = (c.format & kDtNoClip) ? kAll : c.rect;
        EXPECT_EQ(dc_rows(hdc, kInk), picture(kWidth, kRows, c.inks, limit));
        // One call gives one record, however many lines and underlines it drew.
        ASSERT_EQ(draws.size(), 1u);
        const DrawOp &op = draws[0].op;
        EXPECT_EQ(op.op, kDrawOpDrawText);
        EXPECT_EQ(op.rect, c.rect);
        EXPECT_EQ(op.point_x, c.rect.left);
        EXPECT_EQ(op.point_y, c.rect.top);
        EXPECT_EQ(op.text, text(c.s));
        EXPECT_EQ(op.dt_format, c.format);
        EXPECT_EQ(rect_at(rect), c.rect);  // the rectangle is left alone
    }
}

// A rectangle with a negative left edge and a size that fits no text, so a right or bottom edge
// left unwritten would show.
constexpr W16Rect kCalcStart{-5, 7, 40, 9};

TEST_F(TextOutput, DrawTextMeasuresWithCalcRect) {
    const uint32_t rect = put_rect(W16Rect{10, 20, 15, 22});
    // The widest line, "DD", sets the width of 10, and three lines give 30. Centring does not
    // shift the measured rectangle: left and top stay, right and bottom are rewritten, even past
    // the old edges 15 and 22.
    EXPECT_EQ(w16_DrawText(hdc, text("A\nDD\r\nB"), 7, rect, kDtCalcRect | kDtCenter), 30);
    EXPECT_EQ(rect_at(rect), (W16Rect{10, 20, 10 + 10, 20 + 30}));
    EXPECT_EQ(dc_rows(hdc, kUntouched, '.'),
              std::vector<std::string>(kRows, std::string(kWidth, '.')));
    EXPECT_TRUE(draws.empty());
    EXPECT_TRUE(events.empty());
    // A text without a NUL in its first 512 characters stops there.
    const std::string many(600, 'A');
    EXPECT_EQ(w16_DrawText(hdc, text(many), -1, rect, kDtCalcRect | kDtSingleLine), kHeight);
    EXPECT_EQ(rect_at(rect), (W16Rect{10, 20, 10 + 1024, 20 + kHeight}));
    // A positive count above 512 is cut to 512.
    EXPECT_EQ(w16_DrawText(hdc, text(many), 600, rect, kDtCalcRect), kHeight);
    EXPECT_EQ(rect_at(rect), (W16Rect{10, 20, 10 + 1024, 20 + kHeight}));
    // The vertical placement of a single line does not move the rectangle;
    // an empty text is one empty line.
    mem_write_bytes(rect, &kCalcStart, sizeof kCalcStart);
    // Right alignment is ignored as well while measuring, so the left edge stays at -5 and the
    // right edge becomes -5 + 5 = 0.
    EXPECT_EQ(
        w16_DrawText(hdc, text("AB"), 2, rect, kDtCalcRect | kDtSingleLine | kDtVCenter | kDtRight),
        kHeight);
    EXPECT_EQ(rect_at(rect), (W16Rect{-5, 7, -5 + 5, 7 + kHeight}));
    mem_write_bytes(rect, &kCalcStart, sizeof kCalcStart);
    EXPECT_EQ(w16_DrawText(hdc, text(""), 0, rect, kDtCalcRect | kDtSingleLine | kDtBottom),
              kHeight);
    EXPECT_EQ(rect_at(rect), (W16Rect{-5, 7, -5, 7 + kHeight}));
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(w16_DrawText(0x3FFE, text("A"), 1, rect, kDtCalcRect), 0);  // no DC
    EXPECT_EQ(rect_at(rect), (W16Rect{-5, 7, -5, 7 + kHeight}));          // left alone
}

TEST_F(TextOutput, DrawTextFillsTheCellsBackgroundOnlyInsideItsRectangle) {
    // "AB": cells 10..12 and 12..15, rows 20..30; the rectangle ends at 14.
    w16_SetBkMode(hdc, kOpaque);
    // The right edge cuts the 'B' in its last column, so an error in clipping by one pixel changes
    // both the ink and the paper picture.
    const W16Rect r{10, 20, 14, 60};
    const uint32_t rect = put_rect(r);
    ASSERT_EQ(w16_DrawText(hdc, text("AB"), 2, rect, 0), kHeight);
    EXPECT_EQ(dc_rows(hdc, kInk), picture(kWidth, kRows, {{10, 20, 5, kAscent}}, r));
    EXPECT_EQ(dc_rows(hdc, kPaper),
              picture(kWidth, kRows, {{10, 20 + kAscent, 5, kHeight - kAscent}}, r));
    clear();
    ASSERT_EQ(w16_DrawText(hdc, text("AB"), 2, rect, kDtNoClip), kHeight);
    EXPECT_EQ(dc_rows(hdc, kInk), picture(kWidth, kRows, {{10, 20, 5, kAscent}}, kAll));
    EXPECT_EQ(dc_rows(hdc, kPaper),
              picture(kWidth, kRows, {{10, 20 + kAscent, 5, kHeight - kAscent}}, kAll));
    // The underline is drawn in the text colour over the background.
    clear();
    // The underline takes row 28 under 'B', so the paper in that row is left under 'A' alone, and
    // row 29 is paper across the whole clipped width.
    ASSERT_EQ(w16_DrawText(hdc, text("A&B"), 3, rect, 0), kHeight);
    EXPECT_EQ(dc_rows(hdc, kInk),
              picture(kWidth, kRows, {{10, 20, 5, kAscent}, {12, 20 + kAscent, 3, 1}}, r));
    EXPECT_EQ(dc_rows(hdc, kPaper),
              picture(kWidth, kRows,
                      {{10, 20 + kAscent, 2, 1}, {10, 21 + kAscent, 5, kHeight - kAscent - 1}}, r));
}

TEST_F(TextOutput, DrawTextReportsTheCellsAsDamageOnTheScreen) {
    const uint16_t hwnd = add_window(W16Rect{100, 50, 300, 150});
    draws.clear();
    g_dirty_set = 0;
    const uint16_t wdc = w16_GetDC(hwnd);
    w16_SetBkMode(wdc, kTransparent);
    const uint32_t rect = put_rect(W16Rect{0, 0, 20, 30});
    const std::vector<uint8_t> before = screen_copy();
    // "EEEE" is 24 wide in a rectangle of 20, so the second line is clipped at screen column 120,
    // but the damage still runs to 124.
    EXPECT_EQ(w16_DrawText(wdc, text("AB\nEEEE"), -1, rect, 0), 2 * kHeight);
    EXPECT_EQ(g_dirty, (W16Rect{100, 50, 124, 70}));
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].window, hwnd);
    EXPECT_EQ(draws[0].op.bounds, (W16Rect{100, 50, 124, 70}));  // the clipped cell counts too
    EXPECT_EQ(draws[0].op.text_len, 7);
    w16_SetTextColor(wdc, 0xFFFFFF);
    EXPECT_EQ(w16_DrawText(wdc, text("AB\nEEEE"), -1, rect, 0), 2 * kHeight);
    // Row 60 is the top ascent row of the second line and column 119 the last one inside the
    // rectangle, so this pair of checks sits exactly on the clip edge.
    EXPECT_EQ(screen_at(119, 60), kPaper);                           // white text now
    EXPECT_EQ(screen_at(120, 60), before[60 * w16_screen_w + 120]);  // clipped
    w16_ReleaseDC(hwnd, wdc);
}

TEST_F(TextOutput, WithoutFacesNothingIsDrawnAndTheHeightIsZero) {
    no_fonts();
    // A fresh DC is made after the faces are gone, so the calls below start from one that was
    // created without them.
    hdc = memory_dc(kWidth, kRows, kUntouched);
    EXPECT_EQ(w16_TextOut(hdc, 0, 0, text("AB"), 2), 1);
    const uint32_t rect = put_rect(W16Rect{0, 0, 50, 50});
    // Two lines of text give 0 rather than 20, since there is no face to take a height from. Both
    // calls are still recorded.
    EXPECT_EQ(w16_DrawText(hdc, text("AB\nC"), -1, rect, 0), 0);
    EXPECT_EQ(dc_rows(hdc, kUntouched, '.'),
              std::vector<std::string>(kRows, std::string(kWidth, '.')));
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].op.bounds, W16Rect{});
}

TEST_F(TextOutput, FontTextDrawsWithoutALimitAndZeroesEmptyBounds) {
    DrawTarget *t = new DrawTarget;
    ASSERT_EQ(w16_dc_target(hdc, t), 0);
    W16Rect bounds{1, 2, 3, 4};
    // The return value is the width of the run, 5. The bounds begin at -3 and are not cut to the
    // bitmap, so they describe the cells and not the visible pixels.
    EXPECT_EQ(w16_font_text(t, 0, -3, 70, "AB", 2, 1, kInk, kPaper, &bounds), 5);
    EXPECT_EQ(bounds, (W16Rect{-3, 70, 2, 80}));
    // The bounds still hold the previous result at this point, so the check shows that an empty
    // run overwrites them.
    EXPECT_EQ(w16_font_text(t, 0, 0, 0, "AB", 0, 1, kInk, kPaper, &bounds), 0);
    EXPECT_EQ(bounds, W16Rect{});
    // The core of TextOut hands back the aligned position.
    int32_t x = 0, y = 0;
    int valid = 0;
    // Right and bottom alignment move the point (40, 40) by the width 5 and the height 10, giving
    // (35, 30).
    EXPECT_EQ(w16_text_draw(t, 0, 40, 40, kTaRight | kTaBottom, "AB", 2, 0, kInk, kPaper, &x, &y,
                            &bounds, &valid),
              5);
    EXPECT_EQ(x, 35);
    EXPECT_EQ(y, 30);
    EXPECT_EQ(valid, 1);
    delete t;
}

}  // namespace text_test_cpp
