// The DOS fonts and text: FONTS.ZN of the synthetic edition read back as its
// design, refused font files, the folding of Windows-1252 texts, and the
// text routines drawn through a port on a small hand-made font set: clipping
// on both sides, colour escapes, opaque and transparent backgrounds,
// centring, truncation, wrapping and token replacement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "present/dos/dos_draw.h"
#include "present/dos/dos_font.h"
#include "present/dos/dos_text_draw.h"
#include "tests/dos/dos_kit.h"
#include "tests/fixtures/dos_art.h"

namespace {

// A one-font file: characters first..last, the rows from `row`.
struct RawFont {
    uint8_t first = 'A', last = 'Z', bytes_per_row = 1, fixed = 8, height = 8, spacing = 0,
            extra = 2;
    std::vector<uint8_t> widths;
    std::function<uint16_t(int32_t, int32_t)> row = [](int32_t, int32_t) { return 0xFF00; };
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> f{1, 0, 0, 0};
        // One by one: a range insert here makes GCC 12 warn of a copy out of bounds.
        for (const uint8_t w : widths) f.push_back(w);
        f.insert(f.end(), {first, last, bytes_per_row, fixed, height, spacing, extra, 0});
        f[2] = uint8_t(f.size());
        for (int32_t r = 0; r < height + extra; ++r)
            for (int32_t c = first; c <= last; ++c) {
                const uint16_t v = r < height ? row(c, r) : 0;
                f.push_back(uint8_t(v >> 8));
                if (bytes_per_row == 2) f.push_back(uint8_t(v));
            }
        return f;
    }
};

constexpr uint8_t kPaper = 200;  // what the surface holds before drawing

class DosFontText : public DosTest {
  protected:
    std::vector<uint8_t> file;
    DosFontSet set{};
    DosSurface surface;
    DosPort port;

    void use(const RawFont &font) {
        file = font.bytes();
        ASSERT_EQ(pdos_font_parse(file.data(), uint32_t(file.size()), &set), kDosDecoded);
        pdos_glyph_fonts(&set);
    }
    void SetUp() override {
        DosTest::SetUp();
        pdos_surf_init(&surface, kDosScreenW, kDosScreenH, 1);
        std::memset(surface.pixels.get(), kPaper, kDosScreenBytes);
        pdos_port_init(&port, &surface, 1);
        port.font = 1;
        port.colour = 9;
        port.background = 4;
        port.mode = 0;
    }
    void TearDown() override {
        pdos_glyph_fonts(nullptr);
        pdos_surf_free(&surface);
        DosTest::TearDown();
    }
    uint8_t at(int32_t x, int32_t y) const { return surface.pixels[size_t(y) * kDosScreenW + x]; }
    // The columns of row y from x0 to x1, as a string of '#' (colour), '.'
    // (background) and ' ' (untouched); other colours as '?'.
    std::string cols(int32_t y, int32_t x0, int32_t x1, uint8_t colour) const {
        std::string s;
        for (int32_t x = x0; x <= x1; ++x) {
            const uint8_t p = at(x, y);
            s += p == colour ? '#' : p == 4 ? '.' : p == kPaper ? ' ' : '?';
        }
        return s;
    }
};

TEST_F(DosFontText, TheEditionsFontFileReadsAsDesigned) {
    const std::vector<uint8_t> bytes = edition_file("FONTS.ZN");
    DosFontSet fonts;
    ASSERT_EQ(pdos_font_parse(bytes.data(), uint32_t(bytes.size()), &fonts), kDosDecoded);
    const std::vector<DosEdFont> design = dos_edition_fonts();
    ASSERT_EQ(fonts.count, int32_t(design.size()));
    for (const DosEdFont &d : design) {
        SCOPED_TRACE(d.index);
        const DosFont *f = pdos_fontset_font(&fonts, d.index);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->first, d.first);
        EXPECT_EQ(f->last, d.last);
        EXPECT_EQ(pdos_fontset_line_height(&fonts, d.index), d.height + d.extra_rows);
        for (int32_t c = d.first; c <= d.last; ++c) {
            const int32_t base = d.fixed_advance != 0 ? d.fixed_advance : d.widths[c - d.first];
            ASSERT_EQ(pdos_fontset_advance(&fonts, d.index, c), base + d.spacing) << c;
            for (int32_t r = 0; r < d.height + d.extra_rows; ++r) {
                const uint16_t got = pdos_fontset_row(&fonts, d.index, c, r);
                // A one-byte font's second byte is the next character's.
                const uint16_t mask = d.bytes_per_row == 1 ? 0xFF00 : 0xFFFF;
                ASSERT_EQ(got & mask, d.row(c, r)) << c << " row " << r;
            }
        }
        EXPECT_EQ(pdos_fontset_row(&fonts, d.index, d.first, d.height + d.extra_rows), 0);
        EXPECT_EQ(pdos_fontset_row(&fonts, d.index, d.first - 1, 0), 0);
        EXPECT_EQ(pdos_fontset_advance(&fonts, d.index, 200), 0);
    }
    EXPECT_EQ(pdos_fontset_font(&fonts, 0), nullptr);
    EXPECT_EQ(pdos_fontset_font(&fonts, int32_t(design.size()) + 1), nullptr);
    EXPECT_EQ(pdos_fontset_line_height(&fonts, 0), 0);
}

TEST_F(DosFontText, BrokenFontFilesAreRefused) {
    const std::vector<uint8_t> good = RawFont{}.bytes();
    auto with = [&](std::function<void(std::vector<uint8_t> &)> change) {
        std::vector<uint8_t> f = good;
        change(f);
        return f;
    };
    RawFont proportional;
    proportional.fixed = 0;
    const std::vector<uint8_t> no_table_room = proportional.bytes();  // no width bytes
    struct Case {
        const char *what;
        std::vector<uint8_t> file;
        DosDecodeStatus want;
    };
    const Case cases[] = {
        {"one byte", {1}, kDosTruncated},
        {"no fonts", with([](auto &f) { f[0] = 0; }), kDosBadFont},
        {"65 fonts", with([](auto &f) { f[0] = 65; }), kDosBadFont},
        {"offsets past the end", {3, 0, 12, 0}, kDosBadFont},
        {"an offset of 7", with([](auto &f) { f[2] = 7; }), kDosBadFont},
        {"an offset at the end", with([](auto &f) {
             f[2] = uint8_t(f.size());
             f[3] = uint8_t(f.size() >> 8);
         }),
         kDosBadFont},
        {"last below first", with([](auto &f) { f[5] = 'A' - 1; }), kDosBadFont},
        {"3 bytes a row", with([](auto &f) { f[6] = 3; }), kDosBadFont},
        {"rows past the end", with([](auto &f) { f.pop_back(); }), kDosBadFont},
        {"no room for the width table", no_table_room, kDosBadFont},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        DosFontSet s;
        EXPECT_EQ(pdos_font_parse(k.file.data(), uint32_t(k.file.size()), &s), k.want);
        EXPECT_EQ(s.count, 0);
    }
}

TEST_F(DosFontText, WindowsTextsFoldIntoTheDosRepertoire) {
    struct Case {
        std::vector<uint8_t> in;
        int32_t capacity;
        std::string want;
    };
    const Case cases[] = {
        {{'C', 'a', 'f', 0xE9, ' ', 0x8C, 'u', 'v', 'r', 'e'}, 32, "Cafe OEuvre"},
        {{'C', 'a', 'f', 0xE9, ' ', 0x8C, 'u', 'v', 'r', 'e'}, 5, "Cafe"},
        {{'a', 0x09, 'b', 0, 'c', 0x7F, 0xBF, 0x81}, 32, "a b?c???"},
        {{0xDE, 0xDF, 0x85, 0x99, 0xA9, 0x93, 0x96, 0xFF}, 32, "Thss...TM(C)\"-y"},
        {{'x', 0x85}, 4, "x"},  // "..." does not fit whole
    };
    for (const Case &k : cases) {
        char out[64];
        std::memset(out, 'Z', sizeof out);
        const int32_t n = pdos_fold(k.in.data(), int32_t(k.in.size()), out, k.capacity);
        EXPECT_EQ(std::string(out), k.want);
        EXPECT_EQ(n, int32_t(k.want.size()));
    }
    char untouched = 'Z';
    EXPECT_EQ(pdos_fold(reinterpret_cast<const uint8_t *>("abc"), 3, &untouched, 0), 0);
    EXPECT_EQ(untouched, 'Z');
    EXPECT_STREQ(pdos_fold_byte(0xC6), "AE");
    EXPECT_STREQ(pdos_fold_byte('~'), "~");
}

TEST_F(DosFontText, TextIsClippedAtTheRightAndLeftEdges) {
    use(RawFont{});  // every glyph an 8 x 8 block
    port.right_clip = 315;
    port.bottom_clip = 199;
    // Room for the first character whole and 2 columns of the second at 319;
    // at 315 the first is cut to 6 columns.
    EXPECT_EQ(pdos_text(&port, "AB", 310, 20, 9), 316);
    EXPECT_EQ(cols(20, 308, 319, 9), "  ######    ");
    port.right_clip = 319;
    EXPECT_EQ(pdos_text(&port, "AB", 310, 40, 9), 320);
    EXPECT_EQ(cols(40, 308, 319, 9), "  ##########");
    // A start at -3 draws the first character from column 0 without its first 3 columns.
    RawFont striped;
    striped.row = [](int32_t c, int32_t) { return uint16_t(c == 'A' ? 0xB300 : 0x8000); };
    use(striped);
    EXPECT_EQ(pdos_text(&port, "AB", -3, 60, 9), 13);
    EXPECT_EQ(cols(60, 0, 12, 9), "#  ###       ");
    // Characters wholly left of column 0 draw nothing; the result is then -origin.
    port.x_origin = 0;
    EXPECT_EQ(pdos_text(&port, "AB", -16, 80, 9), 0);
    EXPECT_EQ(cols(80, 0, 20, 9), std::string(21, ' '));
    // Right of the clip, or an empty text: nothing, and x less the origin.
    port.x_origin = 5;
    EXPECT_EQ(pdos_text(&port, "AB", 320, 90, 9), 315);
    EXPECT_EQ(pdos_text(&port, "", 30, 90, 9), 25);
    port.font = 2;
    EXPECT_EQ(pdos_text(&port, "AB", 30, 90, 9), 25);
    EXPECT_EQ(cols(90, 0, 319, 9), std::string(320, ' '));
}

// A text starting left of column 0 skips that many columns of its first
// glyph. A glyph is 16 columns wide, but a font's advance may be far wider:
// a skip of 16 columns or more leaves none of the glyph, however wide the
// skip (a skip of 32 once wrapped around and drew the glyph whole).
TEST_F(DosFontText, ASkipPastTheGlyphsSixteenColumnsDrawsNoneOfIt) {
    RawFont wide;
    wide.bytes_per_row = 2;
    wide.fixed = 60;
    wide.row = [](int32_t, int32_t) { return uint16_t(0xC3A5); };
    use(wide);
    port.x_origin = 0;
    const std::string glyph = "##....###.#..#.#";  // 0xC3A5, leftmost column first
    constexpr int32_t kShown = 40;
    for (int32_t skip : {0, 1, 15, 16, 17, 31, 32, 33, 48}) {
        SCOPED_TRACE(skip);
        std::memset(surface.pixels.get(), kPaper, kDosScreenBytes);
        EXPECT_EQ(pdos_text(&port, "A", -skip, 20, 9), wide.fixed - skip);
        std::string want = glyph.substr(size_t(std::min(skip, 16)));
        for (char &c : want)
            if (c == '.') c = ' ';
        want.resize(kShown, ' ');
        for (int32_t y : {20, 20 + wide.height - 1}) EXPECT_EQ(cols(y, 0, kShown - 1, 9), want);
        EXPECT_EQ(cols(20 + wide.height, 0, kShown - 1, 9), std::string(kShown, ' '));
    }
}

TEST_F(DosFontText, EscapesColourTheRestAndStayInThePort) {
    use(RawFont{});
    port.right_clip = 319;
    port.bottom_clip = 199;
    const uint16_t xor_word = 0x0300 | 9;
    EXPECT_EQ(pdos_text(&port,
                        "A\x8C"
                        "B",
                        10, 10, xor_word),
              26);
    EXPECT_EQ(port.colour, 0x0300 | 12);
    // XOR mode over the paper: 200 ^ 9 for A, 200 ^ 12 for B.
    EXPECT_EQ(at(10, 10), kPaper ^ 9);
    EXPECT_EQ(at(18, 10), kPaper ^ 12);
}

TEST_F(DosFontText, OpaqueTextPaintsSpacingAndExtraRowsTransparentTextDoesNot) {
    RawFont spaced;
    spaced.fixed = 6;
    spaced.spacing = 2;
    spaced.row = [](int32_t, int32_t) { return uint16_t(0xFC00); };  // 6 columns set
    use(spaced);
    port.right_clip = 319;
    port.bottom_clip = 199;
    port.mode = kDosPortOpaque;
    EXPECT_EQ(pdos_text(&port, "AB", 10, 10, 9), 26);
    EXPECT_EQ(cols(10, 9, 26, 9), " ######..######.. ");
    EXPECT_EQ(cols(17, 9, 26, 9), " ######..######.. ");
    EXPECT_EQ(cols(18, 9, 26, 9), " ................ ");  // the extra rows
    EXPECT_EQ(cols(19, 9, 26, 9), " ................ ");
    EXPECT_EQ(cols(20, 9, 26, 9), std::string(18, ' '));
    EXPECT_EQ(pdos_text_t(&port, "AB", 10, 40, 9), 26);
    EXPECT_EQ(port.mode, kDosPortOpaque);
    EXPECT_EQ(cols(40, 9, 26, 9), " ######  ######   ");
    EXPECT_EQ(cols(48, 9, 26, 9), std::string(18, ' '));
    // A black shadow one row below, then the text.
    pdos_text_shadow(&port, "A", 100, 60, 9);
    EXPECT_EQ(cols(60, 100, 105, 9), "######");
    EXPECT_EQ(at(100, 68), 0);
}

TEST_F(DosFontText, TransparentTextScansTheSpacingOnlyOfItsLastCharacter) {
    RawFont spaced;  // advance 6 and spacing 2, glyph bits in all 8 columns
    spaced.fixed = 6;
    spaced.spacing = 2;
    spaced.row = [](int32_t, int32_t) { return uint16_t(0xFF00); };
    use(spaced);
    port.right_clip = 319;
    port.bottom_clip = 199;
    EXPECT_EQ(pdos_text_t(&port, "AB", 10, 10, 9), 26);
    EXPECT_EQ(cols(10, 9, 26, 9), " ######  ######## ");
    // Cut by the right clip, the fitted last character keeps what is left of it.
    port.right_clip = 22;
    EXPECT_EQ(pdos_text_t(&port, "AB", 10, 30, 9), 23);
    EXPECT_EQ(cols(30, 9, 26, 9), " ######  #####    ");
}

TEST_F(DosFontText, TextIsClippedAtTheTopAndBottomRows) {
    RawFont diagonal;  // glyph row r sets column r alone; 8 rows and 2 extra
    diagonal.row = [](int32_t, int32_t r) { return uint16_t(0x8000u >> r); };
    use(diagonal);
    port.right_clip = 319;
    port.bottom_clip = 50;
    port.mode = kDosPortOpaque;
    // Opaque from 3 rows above the top: glyph rows 3..7 from row 0, then the extra rows.
    EXPECT_EQ(pdos_text(&port, "A", 10, -3, 9), 18);
    EXPECT_EQ(cols(0, 9, 18, 9), " ...#.... ");
    EXPECT_EQ(cols(4, 9, 18, 9), " .......# ");
    EXPECT_EQ(cols(5, 9, 18, 9), " ........ ");
    EXPECT_EQ(cols(6, 9, 18, 9), " ........ ");
    EXPECT_EQ(cols(7, 9, 18, 9), std::string(10, ' '));
    // 8 rows above the top: transparent text has nothing left; opaque text its extra rows.
    EXPECT_EQ(pdos_text_t(&port, "A", 30, -8, 9), 30);
    EXPECT_EQ(cols(0, 29, 38, 9), std::string(10, ' '));
    EXPECT_EQ(pdos_text(&port, "A", 50, -8, 9), 58);
    EXPECT_EQ(cols(0, 49, 58, 9), " ........ ");
    EXPECT_EQ(cols(1, 49, 58, 9), " ........ ");
    EXPECT_EQ(cols(2, 49, 58, 9), std::string(10, ' '));
    EXPECT_EQ(pdos_text(&port, "A", 70, -10, 9), 70);
    EXPECT_EQ(cols(0, 69, 78, 9), std::string(10, ' '));
    // Rows below the bottom clip are cut; a start below it draws nothing.
    EXPECT_EQ(pdos_text(&port, "A", 100, 45, 9), 108);
    EXPECT_EQ(cols(50, 99, 108, 9), " .....#.. ");
    EXPECT_EQ(cols(51, 99, 108, 9), std::string(10, ' '));
    EXPECT_EQ(pdos_text(&port, "A", 120, 51, 9), 120);
    EXPECT_EQ(cols(51, 119, 128, 9), std::string(10, ' '));
}

TEST_F(DosFontText, CentredTextStartsHalfItsWidthLeft) {
    RawFont wide;
    wide.first = 'a';
    wide.last = 'c';
    wide.fixed = 0;
    wide.widths = {10, 11, 3};
    use(wide);
    port.right_clip = 319;
    port.bottom_clip = 199;
    EXPECT_EQ(pdos_text_width(&port, "aab"), 31);
    pdos_text_centred(&port, "aab", 160, 30, 9);
    EXPECT_EQ(cols(30, 143, 146, 9), "  ##");
    EXPECT_EQ(port.mode, kDosPortOpaque);
}

TEST_F(DosFontText, TruncationEndsWithADotUnlessASpaceCame) {
    RawFont font;  // 8 pixels a character, the space and the dot among them
    font.first = ' ';
    use(font);
    struct Case {
        const char *text;
        int32_t max;
        const char *want;
        int32_t width;
    };
    const Case cases[] = {
        {"ABCDE", 40, "ABCDE", 40}, {"ABCDE", 39, "ABC.", 32}, {"ABCDE", 24, "AB.", 24},
        {"ABCDE", 16, "A.", 16},    {"ABCDE", 8, ".", 8},      {"ABCDE", 7, "", 0},
        {"AB CD", 24, "AB.", 24},   {"AB CD", 32, "AB C", 32},
    };
    for (const Case &k : cases) {
        char text[16];
        std::strcpy(text, k.text);
        EXPECT_EQ(pdos_truncate(&port, text, k.max), k.width) << k.text << " " << k.max;
        EXPECT_STREQ(text, k.want);
    }
}

TEST_F(DosFontText, WrappingBreaksAtMarksAndSpaces) {
    struct Case {
        const char *text;
        int32_t capacity, max;
        std::string want;
    };
    const Case cases[] = {
        {"one^two", 32, 20, std::string("one \nwo\n")},
        {"aa bb cc dd", 32, 4, std::string("aa bb\ncc dd\n")},
        {"aa  bb", 32, 1, std::string("aa \nbb\n")},
        {"abc", 4, 20, std::string("abc")},  // no room for the final line break
    };
    for (const Case &k : cases) {
        char text[32] = {};
        std::strcpy(text, k.text);
        pdos_wrap_prepare(text, k.capacity, k.max);
        EXPECT_EQ(std::string(text), k.want) << k.text;
    }
    RawFont font;  // 8 pixels a character, line height 10
    font.first = ' ';
    use(font);
    port.right_clip = 319;
    port.bottom_clip = 199;
    char text[] = "AB CD EF\nG";
    EXPECT_EQ(pdos_wrap_draw(&port, text, 5, 0, 0, 9), 30);
    EXPECT_STREQ(text, "AB CD EF\nG");  // restored
    EXPECT_EQ(cols(0, 0, 47, 9), std::string(40, '#') + std::string(8, ' '));
    EXPECT_EQ(cols(10, 0, 23, 9), "################        ");
    EXPECT_EQ(cols(20, 0, 15, 9), "########        ");
    EXPECT_EQ(cols(30, 0, 15, 9), std::string(16, ' '));
    // A word longer than the line still moves on.
    char long_word[] = "ABCDEFGHIJ";
    EXPECT_EQ(pdos_wrap_draw(&port, long_word, 1, 0, 100, 9), 100 + 10 * 10);
    // Lines stop below row 192.
    char many[] = "A\nB\nC\nD";
    EXPECT_EQ(pdos_wrap_draw(&port, many, 5, 0, 180, 9), 200);
}

TEST_F(DosFontText, TokensAreReplacedWhileTheyFit) {
    const char *values[kDosTokens] = {"Rome", "Gaul", "12", nullptr, "x"};
    char text[64] = "$US vs $THEM: $BUCKS $RPLC1$RPLC2 $US";
    pdos_tokens(text, sizeof text, values);
    EXPECT_STREQ(text, "Rome vs Gaul: 12 x Rome");
    char small[16] = "to $THEM!";
    const char *big[kDosTokens] = {nullptr, "the far north", nullptr, nullptr, nullptr};
    pdos_tokens(small, 16, big);
    EXPECT_STREQ(small, "to $THEM!");
    char none[16] = "$US.$BUCKS";
    pdos_tokens(none, 16, nullptr);
    EXPECT_STREQ(none, ".");
}

}  // namespace
