// Text boxes: the layout of a paragraph into lines with word wrapping in the
// current port's font, forced breaks, bullets, the fitted rectangle, and a
// word wider than the box (the game looped on it; here it is cut).
#include <functional>
#include <string>
#include <vector>

#include "core/xlat.h"
#include "platform/w16/gdi/gdi_font.h"
#include "platform/w16/kernel/kernel_global.h"
#include "tests/game/box_kit.h"

namespace textbox_test_cpp {

using namespace gv;

struct Layout {
    std::vector<std::string> lines;
    int16_t line_height = 0;
    RectRecord rect{0};
    int16_t delta = 0;
    int16_t bottom = 0;
    std::string copy;
};

class TextBoxTest : public BoxKit {
  protected:
    void SetUp() override {
        BoxKit::SetUp();
        window = add_window({0, 0, 600, 400});
        port = make_port(window);
        dc = WindowPort{port}.dc();
    }
    // The extent of s (width low, height high) in the port's font.
    uint32_t extent(const std::string &s) {
        return static_cast<uint32_t>(
            w16_GetTextExtent(dc, put_text(s, 0x5000), static_cast<int16_t>(s.size())));
    }
    int16_t width(const std::string &s) { return static_cast<int16_t>(extent(s) & 0xFFFF); }
    // The same in the current game font, which the drawing selects (the
    // layout measures in the port's font).
    uint32_t game_font_extent(const std::string &s) {
        const uint16_t old = w16_SelectObject(dc, g_zanFonts[g_currentFontIndex]);
        const uint32_t e = extent(s);
        w16_SelectObject(dc, old);
        return e;
    }
    int16_t game_font_width(const std::string &s) {
        return static_cast<int16_t>(game_font_extent(s) & 0xFFFF);
    }
    // Lays the text out in a box (10, 20, 10 + box_width, 20 + height).
    Layout lay_out(const std::string &text, int16_t box_width, int16_t height = 300) {
        const uint32_t t = put_text(text, 0x6000);
        const uint32_t rect = scratch(0x4000);
        const RectRecord r{rect};
        r.left() = 10;
        r.top() = 20;
        r.right() = static_cast<int16_t>(10 + box_width);
        r.bottom() = static_cast<int16_t>(20 + height);
        const uint32_t delta = scratch(0x4010);
        const uint16_t h = call_c(kSite, TextBoxSetup, t, rect, delta);
        EXPECT_NE(h, 0);
        const TextBox box{w16_GlobalLock(h)};
        Layout l;
        l.line_height = box.lineHeight();
        for (int i = 0; i < box.lines(); ++i) {
            std::string line;
            for (int k = 0; k < box.lineLengths()[i]; ++k)
                line.push_back(static_cast<char>(box.text()[box.lineStarts()[i] + k].get()));
            l.lines.push_back(line);
        }
        l.copy = read_text(box.text().addr);
        l.delta = static_cast<int16_t>(mem_rd16(delta));
        l.bottom = r.bottom();
        // The rectangle is kept twice, the same as the caller's.
        for (const RectRecord kept : {box.rect(), box.firstRect()}) {
            EXPECT_EQ(kept.left(), 10);
            EXPECT_EQ(kept.top(), 20);
            EXPECT_EQ(kept.right(), r.right().get());
            EXPECT_EQ(kept.bottom(), r.bottom().get());
        }
        w16_GlobalUnlock(h);
        w16_GlobalFree(h);
        return l;
    }
    uint16_t window = 0;
    uint32_t port = 0;
    uint16_t dc = 0;
};

TEST_F(TextBoxTest, LinesOfTheLayout) {
    const int16_t wide = 500;
    struct Case {
        std::string text;
        int16_t box;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // Each word fits with its blank, no two do: one a line, no blanks.
        {"mm mm mm", width("mm mm"), {"mm", "mm", "mm"}},
        {"mm mm mm", width("mm mm "), {"mm", "mm mm"}},
        {"one line only", wide, {"one line only"}},
        // A CR breaks the line and is not drawn; two make an empty line.
        {"ab\r\rcd", wide, {"ab", "", "cd"}},
        // Blanks that begin a paragraph are skipped; one of blanks only is empty.
        {"  ab\r   \rcd", wide, {"ab", "", "cd"}},
        {"", wide, {""}},
        // A word wider than the box goes alone on its lines, cut where it
        // overflows; the words after it go on.
        {"mmmmmmmmmm", static_cast<int16_t>(width("mmm") + 1), {"mmm", "mmm", "mmm", "m"}},
        {"ab mmmmmm mmmm", static_cast<int16_t>(width("mmmm") + 1), {"ab", "mmmm", "mm", "mmmm"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("\"" + c.text + "\" in " + std::to_string(c.box));
        const Layout l = lay_out(c.text, c.box);
        EXPECT_EQ(l.lines, c.lines);
        EXPECT_EQ(l.bottom, 20 + l.line_height * static_cast<int>(c.lines.size()));
    }
}

TEST_F(TextBoxTest, TheRectangleIsFittedAndDeltaToldTheChange) {
    Layout l = lay_out("one line", 500, 100);
    ASSERT_GT(l.line_height, 0);
    EXPECT_EQ(l.bottom, 20 + l.line_height);
    EXPECT_EQ(l.delta, l.line_height - 100);  // negative: the box was taller
    l = lay_out("a\rb\rc\rd", 500, 1);
    EXPECT_EQ(l.delta, 4 * l.line_height - 1);
}

TEST_F(TextBoxTest, ABulletInsideAWordIsDrawnAsAnother) {
    const Layout l = lay_out(
        "a\x95"
        "b \x95"
        "c \x95\x95",
        500);
    EXPECT_EQ(l.copy,
              "a\xFB"
              "b \x95"
              "c \x95\xFB");
}

TEST_F(TextBoxTest, AtMostSixtyFourLines) {
    std::string text;
    for (int i = 0; i < 100; ++i) text += "a\r";
    const Layout l = lay_out(text, 500);
    EXPECT_EQ(l.lines.size(), 64u);
    // A word too wide for the narrowest box also stops at 64 lines.
    EXPECT_EQ(lay_out(std::string(200, 'm'), 1).lines.size(), 64u);
}

// Every line is measured in the current game font and drawn at its row,
// aligned.
TEST_F(TextBoxTest, LinesAreDrawnAlignedAtTheirRows) {
    const int16_t box_width = 301;
    struct Case {
        int16_t align;
        std::function<int(int16_t)> x;  // the left of a line of width w
    };
    const Case cases[] = {
        {1, [&](int16_t w) { return 10 + (box_width - w) / 2; }},  // odd spare: extra pixel right
        {3, [&](int16_t w) { return 10 + box_width - w; }},
        {2, [](int16_t) { return 10; }},
        {0, [](int16_t) { return 10; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.align);
        const uint32_t rect = scratch(0x4000);
        const RectRecord r{rect};
        r.left() = 10;
        r.top() = 20;
        r.right() = static_cast<int16_t>(10 + box_width);
        r.bottom() = 40;
        const uint16_t h = call_c(kSite, TextBoxSetup, put_text("First\rthe second\r", 0x6000),
                                  rect, scratch(0x4010));
        const int16_t lh = TextBox{w16_GlobalLock(h)}.lineHeight();
        w16_GlobalUnlock(h);
        draws().clear();
        call_c(kSite, TextBoxDrawAndClose, h, c.align);
        std::vector<std::pair<int, int>> origins;
        for (const DrawOp &d : draws())
            if (d.op == kDrawOpTextOut) origins.push_back({d.point_x, d.point_y});
        const std::vector<std::pair<int, int>> want = {
            {c.x(game_font_width("First")), 20}, {c.x(game_font_width("the second")), 20 + lh}};
        EXPECT_EQ(origins, want);
        EXPECT_EQ(w16_GlobalSize(h), 0u);  // freed
    }
}

TEST_F(TextBoxTest, FontSizeAndColour) {
    // The colours are made from the master palette as start-up makes it.
    call_c(kSite, InitGodPalette);
    watch(FR_SetForeColor, {2});
    watch(FR_SetZanFont, {2});
    const WindowPort p{port};
    struct Case {
        int16_t font, size, colour;
        int16_t index;      // g_currentFontIndex after it
        int16_t port_size;  // the port's text size after it
        std::vector<GameCall> calls;
    };
    const Case cases[] = {
        {216, 10, 0x0105, 14, 10, {{"SetForeColor", {0x05}}}},
        {216, 14, 3, 16, 14, {{"SetForeColor", {3}}}},
        {216, 36, 0x7F0C, 20, 36, {{"SetForeColor", {0x0C}}}},
        {216, 13, 3, 20, 13, {{"SetForeColor", {3}}}},  // not a size of the list: the face stays
        // Another font goes to SetZanFont, which sets font 4's index and line
        // height; the size is not looked at.
        {4, 14, 9, 19, 30, {{"SetZanFont", {4}}, {"SetForeColor", {9}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.font) + "/" + std::to_string(c.size));
        const size_t before = calls().size();
        call_c(kSite, SetTextFontSizeColor, c.font, c.size, 0, c.colour);
        EXPECT_EQ(g_currentFontIndex, c.index);
        EXPECT_EQ(p.textSize(), c.port_size);
        EXPECT_EQ(std::vector<GameCall>(calls().begin() + static_cast<long>(before), calls().end()),
                  c.calls);
    }
}

// A named text of the encyclopedia's type, found by its upper-cased name, in
// a box filled grey; the bottom of its text is told.
TEST_F(TextBoxTest, NamedTextsInABox) {
    const std::string body = "Zanovian lore\rin two lines";
    // The text under its upper-cased name, and one of another type under
    // the same name that must not be shown (it has one line).
    const std::string other = "Another type";
    open_test_resources({{kTextResType, 700, "AMBER", {other.begin(), other.end()}},
                         {kPediaTextType, 701, "AMBER", {body.begin(), body.end()}}});
    g_hGrayBrush = w16_CreateSolidBrush(0xC0C0C0);  // as InitApplication makes it
    const uint32_t rect = put_rect({30, 40, 400, 300}, 0x800);
    const uint32_t bottom = scratch(0x4020);
    // Laid out and drawn in the current game font.
    const int16_t lh = static_cast<int16_t>(game_font_extent("A") >> 16);

    // The text found is released again: the global heap is as before.
    const uint32_t free_before = w16_GetFreeSpace(0);
    const uint32_t name = put_text("amber", 0x6100);
    call_c(kSite, ShowTextByName, name, rect, bottom);
    EXPECT_EQ(read_text(name), "AMBER");
    EXPECT_EQ(static_cast<int16_t>(mem_rd16(bottom)), 40 + 2 * lh);
    EXPECT_EQ(w16_GetFreeSpace(0), free_before);
    EXPECT_EQ(screen_at(400 - 1, 300 - 1), slot(0xC0C0C0));  // the box filled grey
    int text_pixels = 0;
    for (int x = 30; x < 200; ++x) text_pixels += screen_at(x, 40 + lh / 2) != slot(0xC0C0C0);
    EXPECT_GT(text_pixels, 0);

    // A name without a text (a match ignores case and the first character,
    // so the name differs further on): the box is only filled; the bottom
    // is its top.
    mem_wr16(bottom, 0);
    call_c(kSite, ShowTextByName, put_text("ambit", 0x6100), rect, bottom);
    EXPECT_EQ(mem_rd16(bottom), 40);
    EXPECT_EQ(w16_GetFreeSpace(0), free_before);
}

}  // namespace textbox_test_cpp
