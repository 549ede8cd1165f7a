// Text on the logical screen: plain, shadowed and centred texts at logical
// points in the screen port's font, texts at port pixels and at the pen, and
// a text's width in logical units; a page of them drawn into a dialog.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_font.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/gdi/gdi_text.h"
#include "tests/game/draw_fixture.h"
#include "tests/support/screen_png.h"

using namespace gv;

namespace {

// The game fonts the tests make, by their place in g_zanFonts and the font
// id that chooses them (SetZanFont): a face of 14 pixels and one of 30 (faces
// 0 and 19 of the game's font file), and faces of the test's own: two of
// ascents 17 and 18, one whose 'W' is 101 pixels wide.
struct TestFont {
    int16_t id;
    int16_t index;
};
constexpr TestFont kSmall{200, 0};
constexpr TestFont kLarge{4, 19};
constexpr TestFont kAscent17{3, 17};
constexpr TestFont kAscent18{5, 18};
constexpr TestFont kWide{1, 15};
constexpr int kSmallFace = 0;
constexpr int kLargeFace = 19;

class ScreenTextTest : public DrawTest {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        set_ega_colours();
        make_game_font(kSmall.index, kSmallFace);
        make_game_font(kLarge.index, kLargeFace);
        g_currentFontIndex = kSmall.index;
        // The screen port the game's data points to; callers set its font.
        ASSERT_EQ(g_pScreenPort, static_cast<uint32_t>(facts().num("shell.screen_port")));
        set_screen_font(kSmall);
        dialog = new_block(WindowPort::kSize);
        g_currentDialogPort = dialog;
    }
    static void set_screen_font(const TestFont &font) {
        mem_wr16(fp_add(gv::g_pScreenPort.get(), 16), static_cast<uint16_t>(font.id));
    }
    // A fresh port of w x h pixels of kBack, current for the drawing.
    TestPort fresh(int16_t w = 200, int16_t h = 60, uint8_t back = kBack) {
        const TestPort p = new_port(make_pixels(w, h, [&](int, int) { return back; }), false, true);
        g_graf = fp_add(p.addr(), 22);
        g_lastNonMainGrPort = p.addr();
        return p;
    }
    // A text in a global block.
    static uint32_t text(const std::string &s) {
        const uint32_t at = new_block(static_cast<uint32_t>(s.size() + 1));
        mem_write_bytes(at, s.c_str(), static_cast<uint32_t>(s.size() + 1));
        return at;
    }
    // The reference: the text drawn straight by the Windows emulation at
    // port pixel (x, y) in the colour slot, transparent, with the font.
    static void reference_text(const TestPort &p, int16_t font, const std::string &s, int16_t x,
                               int16_t y, uint8_t slot) {
        const uint16_t dc = p.port.dc();
        const uint16_t old = w16_SelectObject(dc, g_zanFonts[font]);
        w16_SetBkMode(dc, 1);
        w16_SetTextColor(dc, w16_phys_rgb(slot));
        w16_TextOut(dc, x, y, text(s), static_cast<int16_t>(s.size()));
        w16_SelectObject(dc, old);
    }
    // The port drawn as the reference, which shows some text.
    static void expect_same_text(const TestPort &got, const TestPort &want) {
        const Pixels reference = port_bitmap(want);
        EXPECT_NE(reference, make_pixels(reference.w, reference.h, [](int, int) { return kBack; }))
            << "the reference shows nothing";
        EXPECT_EQ(port_bitmap(got), reference);
    }
    static int16_t ascent(const TestFont &font) {
        return static_cast<int16_t>(w16_font_ascent(w16_font_face_of(g_zanFonts[font.index])));
    }
    uint32_t dialog = 0;
};

TEST_F(ScreenTextTest, ATextAtALogicalPointOfTheDialog) {
    const TestPort p = fresh();
    call_c(kTestSite, DrawScreenText, text("Zq 1"), 20, 10, 5);
    const TestPort want = fresh();
    reference_text(want, kSmall.index, "Zq 1", 32, 16, ega_slot(5));
    expect_same_text(p, want);
    EXPECT_EQ(g_currentFontIndex, kSmall.index);
}

TEST_F(ScreenTextTest, ThePointIsConvertedInTheArgumentSlots) {
    fresh();
    const uint16_t sp = cpu.sp;
    call_c(kTestSite, DrawScreenText, text("a"), 100, 50, 5);
    // The arguments lay below the caller's SP: text, x, y, colour.
    EXPECT_EQ(mem_rd16(ds(static_cast<uint16_t>(sp - 6))), 160);
    EXPECT_EQ(mem_rd16(ds(static_cast<uint16_t>(sp - 4))), 80);
}

TEST_F(ScreenTextTest, ARejectedPointDrawsNothingAndSelectsNoFont) {
    g_currentDialogPort = 0;
    const TestPort p = fresh();
    g_currentFontIndex = kLarge.index;
    const uint32_t text_colour = w16_GetTextColor(p.port.dc());
    call_c(kTestSite, DrawScreenText, text("x"), -1, 50, 5);
    call_c(kTestSite, DrawShadowedScreenText, text("x"), 250, 4, 5);
    call_c(kTestSite, DrawScreenTextWithShadow, text("x"), -5, 4, 5, 1);
    EXPECT_EQ(port_bitmap(p), make_pixels(200, 60, [](int, int) { return kBack; }));
    // No font chosen and no colour set.
    EXPECT_EQ(g_currentFontIndex, kLarge.index);
    EXPECT_EQ(w16_GetTextColor(p.port.dc()), text_colour);
}

TEST_F(ScreenTextTest, TheShadowMovesRightOnlyForLargeFonts) {
    add_test_fonts();
    make_font(kAscent17.index, "Asc17", 22);
    make_font(kAscent18.index, "Asc18", 22);
    ASSERT_EQ(ascent(kAscent17), 17);
    ASSERT_EQ(ascent(kAscent18), 18);
    struct Case {
        TestFont font;
        int16_t dx;
    };
    for (const Case c :
         {Case{kAscent17, 0}, Case{kAscent18, 1}, Case{kSmall, 0}, Case{kLarge, 1}}) {
        set_screen_font(c.font);
        const TestPort p = fresh();
        call_c(kTestSite, DrawScreenTextWithShadow, text("Hm"), 10, 5, 14, 2);
        const TestPort want = fresh();
        reference_text(want, c.font.index, "Hm", static_cast<int16_t>(16 + c.dx), 9, ega_slot(2));
        reference_text(want, c.font.index, "Hm", 16, 8, ega_slot(14));
        SCOPED_TRACE(c.font.id);
        expect_same_text(p, want);
    }
    // The shadowed text has its shadow in EGA colour 0.
    const TestPort p = fresh();
    call_c(kTestSite, DrawShadowedScreenText, text("Hm"), 10, 5, 14);
    const TestPort want = fresh();
    reference_text(want, kLarge.index, "Hm", 17, 9, ega_slot(0));
    reference_text(want, kLarge.index, "Hm", 16, 8, ega_slot(14));
    expect_same_text(p, want);
}

TEST_F(ScreenTextTest, MonochromeTexts) {
    g_monochromeMode = 1;
    g_monoDrawColor = 3;
    // The shadowed routines draw the text alone, in its EGA colour.
    TestPort p = fresh();
    call_c(kTestSite, DrawScreenTextWithShadow, text("Hm"), 10, 5, 14, 2);
    TestPort want = fresh();
    reference_text(want, kSmall.index, "Hm", 16, 8, ega_slot(14));
    expect_same_text(p, want);
    // The plain ones in the monochrome drawing colour.
    p = fresh();
    call_c(kTestSite, DrawScreenText, text("Hm"), 10, 5, 14);
    want = fresh();
    reference_text(want, kSmall.index, "Hm", 16, 8, 3);
    expect_same_text(p, want);
}

TEST_F(ScreenTextTest, WidthsInLogicalUnitsAndCentring) {
    add_test_fonts();
    make_font(kWide.index, "Wide", 14);
    // In the font selected into the port: 101 pixels are 63 logical units
    // (1010 / 16); an empty text measures 0.
    const TestPort p = fresh();
    w16_SelectObject(p.port.dc(), g_zanFonts[kWide.index]);
    EXPECT_EQ(call_c(kTestSite, GetScreenTextWidth, text("W")), 63);
    EXPECT_EQ(cpu.ax, 63);
    EXPECT_EQ(call_c(kTestSite, GetScreenTextWidth, text("")), 0);
    // Centred on logical 160 in that screen font, the text starts at 129
    // (63 / 2 = 31), written into the x argument.
    set_screen_font(kWide);
    const uint16_t sp = cpu.sp;
    call_c(kTestSite, DrawCenteredScreenText, text("W"), 160, 20, 5);
    EXPECT_EQ(static_cast<int16_t>(mem_rd16(ds(static_cast<uint16_t>(sp - 6)))), 129);
}

TEST_F(ScreenTextTest, CentredTextsAreTheTextsAtTheCentredPoint) {
    // Measured in the font selected into the port, as the centring selects it.
    set_screen_font(kLarge);
    const TestPort measure = fresh();
    w16_SelectObject(measure.port.dc(), g_zanFonts[kLarge.index]);
    const int16_t width = call_c(kTestSite, GetScreenTextWidth, text("Centre"));
    ASSERT_GT(width, 0);
    TestPort p = fresh();
    call_c(kTestSite, DrawCenteredScreenText, text("Centre"), 100, 20, 9);
    TestPort want = fresh();
    call_c(kTestSite, DrawScreenText, text("Centre"), static_cast<int16_t>(100 - width / 2), 20, 9);
    expect_same_text(p, want);

    p = fresh();
    call_c(kTestSite, DrawCenteredShadowedScreenText, text("Centre"), 100, 20, 9);
    want = fresh();
    call_c(kTestSite, DrawScreenTextWithShadow, text("Centre"),
           static_cast<int16_t>(100 - width / 2), 20, 9, 0);
    expect_same_text(p, want);
}

TEST_F(ScreenTextTest, TextsAtThePenContinueOneLine) {
    const TestPort p = fresh();
    g_currentFontIndex = kSmall.index;
    call_c(kTestSite, DrawTextAtPortXY, text("Ab"), 4, 6, 5);
    call_c(kTestSite, DrawTextAtPen, text("cd"), 9);
    const TestPort want = fresh();
    const int16_t ab =
        static_cast<int16_t>(w16_font_width(w16_font_face_of(g_zanFonts[kSmall.index]), "Ab", 2));
    reference_text(want, kSmall.index, "Ab", 4, 6, ega_slot(5));
    reference_text(want, kSmall.index, "cd", static_cast<int16_t>(4 + ab), 6, ega_slot(9));
    expect_same_text(p, want);
}

TEST_F(ScreenTextTest, AScreenTextPageInADialog) {
    // A report page on the logical screen, drawn into the dialog's 512 x 320
    // port over EGA colour 1.
    const TestPort p = fresh(512, 320, ega_slot(1));
    set_screen_font(kLarge);
    call_c(kTestSite, DrawCenteredShadowedScreenText, text("Zanovian Chronicle"), 160, 4, 15);
    call_c(kTestSite, DrawScreenLine, 20, 30, 300, 30, 14);
    set_screen_font(kSmall);
    const char *const lines[] = {"Granary of Vell: 12 rows", "Harbour at Osk: idle",
                                 "Road to Mirr: half built"};
    for (int i = 0; i < 3; ++i)
        call_c(kTestSite, DrawScreenText, text(lines[i]), 24, static_cast<int16_t>(40 + 14 * i),
               static_cast<int16_t>(10 + i));
    call_c(kTestSite, DrawScreenTextWithShadow, text("Total 3"), 200, 90, 12, 4);
    call_c(kTestSite, DrawScreenLine, 180, 40, 180, 100, 7);
    call_c(kTestSite, DrawCenteredScreenText, text("- 1 -"), 160, 180, 8);
    const Pixels got = port_bitmap(p);
    const IndexedPicture picture =
        indexed_picture(got.px.data(), got.w, got.h, got.w, w16_system_rgb());
    dump_test_picture("screen_text_page", picture);
    EXPECT_TRUE(
        matches_golden(picture, std::string(ZAN_GAME_GOLDEN_DIR) + "/screen_text_page.png"));
}

}  // namespace
