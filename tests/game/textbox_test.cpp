// Text boxes: the layout of a paragraph into lines with word wrapping in the
// current port's font, forced breaks, bullets, the fitted rectangle, and a
// word wider than the box (the game looped on it; here it is cut).
#include <string>
#include <vector>

#include "core/xlat.h"
#include "platform/w16/gdi_font.h"
#include "platform/w16/kernel_global.h"
#include "tests/game/shell_kit.h"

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

class TextBoxTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        window = add_window({0, 0, 600, 400});
        port = make_port(window);
        dc = WindowPort{port}.dc();
    }
    // The width of s in the port's font.
    int16_t width(const std::string &s) {
        return static_cast<int16_t>(
            w16_GetTextExtent(dc, put_text(s, 0x5000), static_cast<int16_t>(s.size())) & 0xFFFF);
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
        l.copy = text_at(box.text().addr);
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

}  // namespace textbox_test_cpp
