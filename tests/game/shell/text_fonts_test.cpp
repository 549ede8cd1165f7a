// Text in the current port: aligned and shadowed in a rectangle, shortened
// to a width with a full stop; the font table; length-prefixed and C strings
// of the string lists, joins, upper case and the names' order; the cursor
// cache; the foreground colour with its pen and brush.
#include <cstdint>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_dispatch.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_font.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/user/user_cursor.h"
#include "platform/w16/user/user_wnd.h"
#include "tests/game/dialog_kit.h"
#include "tests/support/screen_png.h"

using namespace gv;

namespace {

W16Rect window_rect_of(uint16_t hwnd) {
    W16Rect r;
    w16_wnd_window_rect(hwnd, &r);
    return r;
}

// SetUp opens dialog 148 before each test and leaves its port as the current one. The tests rely
// on this: they call the text routines without naming a port and then look for the effects in
// `port` and `dc`.
class TextFontsTest : public DialogKit {
  protected:
    void SetUp() override {
        DialogKit::SetUp();
        prepare_dialogs();
        const uint32_t out = block(4);
        // The open returns 0 on success and writes the new port's far address into the four bytes
        // at `out`.
        ASSERT_EQ(call_c(kSite, GR_DialogOpen, 148, 0, out), 0);
        port = mem_rd32(out);
        dc = WindowPort{port}.dc();
    }
    // The pixel width of a text in the port's DC with the given font.
    int16_t width_of(const std::string &s) {
        // The extent packs the height in the high 16 bits and the width in the low 16, hence the
        // mask. It is measured in whatever font the DC holds at that moment, so a test that needs
        // a certain font must select it first.
        return static_cast<int16_t>(w16_GetTextExtent(dc, text(s), static_cast<int16_t>(s.size())) &
                                    0xFFFF);
    }
    // Copies just the text output from the recorded drawing, so other kinds of drawing do not
    // upset the counts and the order that the tests compare.
    std::vector<DrawOp> text_draws() {
        std::vector<DrawOp> out;
        for (const DrawOp &d : draws())
            if (d.op == kDrawOpTextOut) out.push_back(d);
        return out;
    }
    uint32_t port = 0;
    uint16_t dc = 0;
};

TEST_F(TextFontsTest, TextIsAlignedInItsRectangleAndShadowedBelowRight) {
    g_currentFontIndex = 17;
    W16TextMetric tm;
    w16_font_textmetric(w16_font_face_of(g_zanFonts[17]), &tm);
    const std::string s = "Capital";
    // The font must be in the DC before width_of measures, or the expected centred and right
    // positions would belong to another font.
    w16_SelectObject(dc, g_zanFonts[17]);
    const int16_t w = width_of(s);
    const uint32_t rect = block(8);
    RectRecord{rect}.left() = 10;
    RectRecord{rect}.top() = 10;
    RectRecord{rect}.right() = 110;
    RectRecord{rect}.bottom() = 30;
    // The text is centred between top 10 and bottom 30. With a font 16 high, 4 pixels are spare,
    // half go above, and y is 12.
    const int16_t y = static_cast<int16_t>(10 + (30 - tm.height - 10) / 2);
    const uint32_t colour = call_c(kSite, GetColorIndexRGB, 40);
    // Flag 0x10 takes the shadow from the colour index after the text's own, 41 for 40, while flag
    // 0x20 takes index 0.
    const uint32_t shadow = call_c(kSite, GetColorIndexRGB, 41);
    const uint32_t black = call_c(kSite, GetColorIndexRGB, 0);
    struct At {
        int16_t x, y;
        uint32_t colour;
    };
    struct Case {
        int16_t flags, text_size;
        std::vector<At> want;
    };
    // For a text 60 wide in the box from 10 to 110, centred gives 10 + 40 / 2 = 30 and
    // right-aligned gives 110 - 60 = 50.
    const int16_t centred = static_cast<int16_t>(10 + (110 - w - 10) / 2);
    const int16_t right = static_cast<int16_t>(110 - w);
    // The low bits choose the alignment: 1 centred, 2 left, 3 right, while 0 and 4 draw nothing. A
    // shadow is one draw at text size 24 but three at 25 and 30. The shadow draws come first, so
    // that the text itself lies on top of them.
    const Case cases[] = {
        {2, 12, {{10, y, colour}}},
        {1, 12, {{centred, y, colour}}},
        {3, 12, {{right, y, colour}}},
        {4, 12, {}},
        {0, 12, {}},
        {0x12, 24, {{11, static_cast<int16_t>(y + 1), shadow}, {10, y, colour}}},
        {0x12,
         30,
         {{11, static_cast<int16_t>(y + 2), shadow},
          {12, static_cast<int16_t>(y + 2), shadow},
          {11, static_cast<int16_t>(y + 1), shadow},
          {10, y, colour}}},
        {0x22,
         25,
         {{11, static_cast<int16_t>(y + 2), black},
          {12, static_cast<int16_t>(y + 2), black},
          {11, static_cast<int16_t>(y + 1), black},
          {10, y, colour}}},
    };
    const uint32_t t = text(s);
    for (const Case &c : cases) {
        // The number of shadow draws follows the port's text size, not the font: all cases draw
        // with font 17 while this field alone varies.
        WindowPort{port}.textSize() = c.text_size;
        draws().clear();
        call_c(kSite, DrawTextInRect, t, rect, c.flags, 40);
        const std::vector<DrawOp> got = text_draws();
        ASSERT_EQ(got.size(), c.want.size()) << c.flags << " " << c.text_size;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].point_x, c.want[i].x) << c.flags << " draw " << i;
            EXPECT_EQ(got[i].point_y, c.want[i].y) << c.flags << " draw " << i;
            EXPECT_EQ(got[i].text_color, c.want[i].colour) << c.flags << " draw " << i;
            EXPECT_EQ(got[i].font, g_zanFonts[17]) << c.flags << " draw " << i;
            // Mode 1 is a transparent background. With an opaque one the last draw would fill its
            // character cells and wipe out the shadow beneath.
            EXPECT_EQ(got[i].bk_mode, 1) << c.flags;
            EXPECT_EQ(got[i].text_len, s.size());
        }
    }
}

// What the player sees: a big text in a light colour with its darker shadow
// twice below and right of it, and a small one with a black shadow once.
TEST_F(TextFontsTest, ShadowedTextsAsTheyLookOnTheScreen) {
    // The picture is taken from the screen's pixels, so the window has to be visible before
    // anything is drawn in it.
    w16_ShowWindow(WindowPort{port}.window(), 5);
    const uint32_t colours = block(8);
    // Colours are stored with red in the lowest byte: 0x40F0FF is red FF, green F0, blue 40.
    mem_wr32(colours, 0x40F0FF);      // index 40: light yellow
    mem_wr32(colours + 4, 0x205080);  // index 41: dark brown
    call_c(kSite, SetGodPaletteEntries, colours, 0, 2, 30);
    const uint32_t rect = block(8);
    // Left and top are not written; the rectangle counts on the fresh block being zero, which
    // makes it 0, 0, 240, 50.
    RectRecord{rect}.right() = 240;
    RectRecord{rect}.bottom() = 50;
    g_currentFontIndex = 20;
    WindowPort{port}.textSize() = 36;
    call_c(kSite, DrawTextInRect, text("Zanovia"), rect, 0x11, 40);
    RectRecord{rect}.top() = 50;
    RectRecord{rect}.bottom() = 80;
    g_currentFontIndex = 16;
    WindowPort{port}.textSize() = 14;
    call_c(kSite, DrawTextInRect, text("shadow"), rect, 0x22, 40);
    const W16Rect w = window_rect_of(WindowPort{port}.window());
    // The screen is one byte a pixel in rows of w16_screen_w, so the shot starts at top * width +
    // left. Its 240 by 80 pixels start at the window's corner, and its height is that of the two
    // text rectangles together.
    const IndexedPicture shot = indexed_picture(w16_screen() + w.top * w16_screen_w + w.left, 240,
                                                80, w16_screen_w, w16_system_rgb());
    EXPECT_TRUE(matches_golden(shot, std::string(ZAN_GAME_GOLDEN_DIR) + "/shadowed_text.png"));
}

TEST_F(TextFontsTest, ALongTextIsCutWithAFullStop) {
    struct Case {
        std::string s;
        int16_t extra;  // maxWidth = width of the whole text + extra
    };
    const std::string a = "Great Library of the North";
    const std::string b = "Xy   Wz";
    // The last case leaves a maximum of 3 pixels. Not even the empty prefix plus its 4 reserved
    // pixels fits, so the count stops at 0 and the result is a lone full stop.
    for (const Case &c : {Case{a, 0}, Case{a, 5}, Case{a, -1}, Case{a, -30}, Case{b, -1},
                          Case{a, static_cast<int16_t>(-width_of(a) + 3)}}) {
        const int16_t max = static_cast<int16_t>(width_of(c.s) + c.extra);
        // The longest prefix that leaves 4 pixels, without trailing blanks.
        std::string want = c.s;
        // The 4 pixels are reserved only once a cut is needed. A text 100 wide stays whole at a
        // maximum of 100, but at 99 its prefix may be at most 95 wide.
        if (width_of(c.s) > max) {
            size_t n = c.s.size();
            while (n > 0 && width_of(c.s.substr(0, n)) + 4 > max) --n;
            while (n > 0 && c.s[n - 1] == ' ') --n;
            want = c.s.substr(0, n) + ".";
        }
        const uint32_t t = text(c.s);
        // The text is changed in place. A cut drops at least one character before the full stop is
        // added, so the result is no longer than the original and stays within its buffer.
        call_c(kSite, TruncateStringToWidth, t, max);
        EXPECT_EQ(read_text(t), want) << c.s << " in " << max;
    }
}

TEST_F(TextFontsTest, FontIdsChooseAFontAndItsLineHeight) {
    struct Case {
        int16_t id, index, height;
    };
    // Ids 200, 203 and 206 map to id - 200. Id 207 goes to index 16 instead, so 208 and 212 map to
    // id - 201. Id 213 does the same, so 214 and 215 map to id - 202.
    const Case cases[] = {{1, 15, 12},   {2, 15, 12},   {3, 17, 18},  {8, 17, 18},   {4, 19, 30},
                          {5, 18, 24},   {6, 16, 14},   {7, 16, 14},  {207, 16, 14}, {213, 16, 14},
                          {200, 0, 14},  {203, 3, 14},  {206, 6, 14}, {208, 7, 14},  {212, 11, 14},
                          {214, 12, 14}, {215, 13, 14}, {333, 20, 36}};
    const uint32_t grport = block(GrPort::kSize);
    g_currentGrPort = grport;
    for (const Case &c : cases) {
        // Tracing is switched both ways because it must not alter the outcome.
        for (const int16_t trace : {0, 1}) {
            g_debugTraceFlag = trace;
            // Values that no case expects are put in first, so a result left over from the
            // previous case cannot pass.
            g_currentFontIndex = 99;
            WindowPort{port}.textSize() = 0;
            GrPort{grport}.lineHeight() = 0;
            call_c(kSite, SetZanFont, c.id);
            EXPECT_EQ(g_currentFontIndex, c.index) << c.id;
            EXPECT_EQ(WindowPort{port}.textSize(), c.height) << c.id;
            EXPECT_EQ(GrPort{grport}.lineHeight(), c.height) << c.id;
        }
    }
    // Ids outside the table change nothing.
    for (const int16_t id : {0, 9, 199, 216, 332, -1}) {
        call_c(kSite, SetZanFont, id);
        // 20 and 36 are what the last case, id 333, left behind; a change to the end of that table
        // must be carried over here.
        EXPECT_EQ(g_currentFontIndex, 20) << id;
        EXPECT_EQ(WindowPort{port}.textSize(), 36) << id;
    }
    // Without ports only the index changes.
    g_graf = 0;
    g_currentGrPort = 0;
    call_c(kSite, SetZanFont, 5);
    EXPECT_EQ(g_currentFontIndex, 18);
    // Font 5 has line height 24, but with no current port it is not stored, and the old port keeps
    // 36.
    EXPECT_EQ(WindowPort{port}.textSize(), 36);
}

TEST_F(TextFontsTest, StringsOfAListComeInTheOneBuffer) {
    // The blank entries are padding: items are counted from 0, so item 6 of list 140 is its
    // seventh string.
    add_string_lists({{135, {"Entry 135.1", "unused"}},
                      {140, {"", "", "", "", "", "", "Entry 140.7"}},
                      {136, {"", "Entry 136.2"}}});
    const uint32_t first = call_c(kSite, GetIndCString, 135, 0);
    EXPECT_EQ(first, g_indStringBuffer.addr);
    EXPECT_EQ(read_text(first), "Entry 135.1");
    // The second call returns the same address with new contents, so a caller that needs a string
    // longer must copy it before asking for the next.
    EXPECT_EQ(call_c(kSite, GetIndCString, 140, 6), first);
    EXPECT_EQ(read_text(first), "Entry 140.7");
    // A far pointer comes back with its segment in DX and its offset in AX, and both registers
    // must agree with the returned value.
    EXPECT_EQ(mk32(cpu.dx, cpu.ax), first);
    const uint32_t p = call_c(kSite, GetIndPString, 136, 1);
    EXPECT_EQ(p, first);
    // The Pascal form has the length in its first byte and the text after it. The comparison is
    // limited to those 11 characters, so it does not depend on what follows them.
    EXPECT_EQ(mem_rd8(p), 11);
    EXPECT_EQ(read_text(p + 1).substr(0, 11), "Entry 136.2");
    // A missing list leaves the buffer empty.
    EXPECT_EQ(read_text(call_c(kSite, GetIndCString, 999, 0)), "");
}

TEST_F(TextFontsTest, JoinsUpperCaseAndTheNamesOrder) {
    const uint32_t d = block(300);
    const uint32_t s = block(300);
    // The literal is split after the length byte because "\x03abc" would be read as one long
    // hexadecimal escape.
    mem_write_bytes(d,
                    "\x03"
                    "abc",
                    4);
    mem_write_bytes(s,
                    "\x02"
                    "de",
                    3);
    EXPECT_EQ(call_c(kSite, PStrCat, d, s), d);
    EXPECT_EQ(mem_rd8(d), 5);
    EXPECT_EQ(read_text(d + 1), "abcde");
    EXPECT_EQ(mem_rd8(s), 2);
    // A join past 255 characters is cut there (the length byte wrapped).
    mem_wr8(d, 250);
    mem_wr8(s, 10);
    for (int i = 1; i <= 10; ++i) mem_wr8(s + i, 'k');
    call_c(kSite, PStrCat, d, s);
    // 250 + 10 is 260, which would wrap to 4 in a byte. Instead the length stops at 255: five of
    // the ten characters fill places 251 to 255, and the byte at 256 stays untouched.
    EXPECT_EQ(mem_rd8(d), 255);
    EXPECT_EQ(mem_rd8(d + 255), 'k');
    EXPECT_EQ(mem_rd8(d + 256), 0);

    const uint32_t t = text("Zan city 9, ok?");
    EXPECT_EQ(call_c(kSite, StrUpper, t), t);
    EXPECT_EQ(read_text(t), "ZAN CITY 9, OK?");

    struct Case {
        const char *a, *b;
        int sign;
    };
    const Case cases[] = {
        {"Rome", "rOME", 0}, {"Athens", "Babylon", -1}, {"zulu", "Alpha", 1}, {"Tyre", "Tyr", 1}};
    for (const Case &c : cases) {
        // The comparison gets the addresses of two sort elements, and each element is itself a far
        // pointer to a string, hence the extra block for each side.
        const uint32_t pa = block(4);
        const uint32_t pb = block(4);
        mem_wr32(pa, text(c.a));
        mem_wr32(pb, text(c.b));
        const int16_t r = call_c(kSite, CompareCStrPtrsNoCase, pa, pb);
        // Only the sign of the result is part of the bargain, so it is reduced to -1, 0 or 1
        // before comparing.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b;
        // As the sort reaches it: through its far address.
        const uint16_t sp = cpu.sp;
        stk_push32(pb);
        stk_push32(pa);
        const int16_t via = disp_call_QSORTCMP(FR_CompareCStrPtrsNoCase.address, kSite, pa, pb);
        cpu.sp = sp;
        EXPECT_EQ(via, r) << c.a;
    }
}

TEST_F(TextFontsTest, CursorsAreLoadedOnceAndSetFromTheCache) {
    call_c(kSite, SetGameCursor, 129);
    // The cache slot is the cursor id less 128: 129 uses slot 1, 132 slot 4 and 147 slot 19.
    const uint16_t h = g_cursorCache[1];
    ASSERT_NE(h, 0);
    EXPECT_EQ(w16_current_cursor(), h);
    uint16_t instance = 0, id = 0;
    ASSERT_EQ(w16_cursor_info(h, &instance, &id), 0);
    EXPECT_EQ(id, 129);
    call_c(kSite, SetGameCursor, 0);
    EXPECT_NE(w16_current_cursor(), h);
    call_c(kSite, SetGameCursor, 129);
    // The handle is unchanged although another cursor was set in between, so the second request
    // was met from the cache.
    EXPECT_EQ(g_cursorCache[1], h);
    EXPECT_EQ(w16_current_cursor(), h);
    // A cursor without a resource: the cache stays empty, the cursor as it was.
    call_c(kSite, SetGameCursor, 147);
    EXPECT_EQ(g_cursorCache[19], 0);
    EXPECT_EQ(w16_current_cursor(), h);
    // The marked form.
    g_cursorSetFlag = 0;
    call_c(kSite, SetCursorAndMarkChanged, 132);
    EXPECT_EQ(g_cursorSetFlag, 1);
    EXPECT_EQ(w16_current_cursor(), g_cursorCache[4]);
}

TEST_F(TextFontsTest, TheForeColourMakesItsPenAndBrush) {
    call_c(kSite, SetForeColor, 0x0105);  // only the low byte: index 5
    // The handles are kept by value, because the next colour change replaces both globals and the
    // old objects are then looked up by these numbers.
    const uint16_t pen = g_hCurrentPen;
    const uint16_t brush = g_hCurrentBrush;
    const uint32_t rgb = call_c(kSite, SetForeColor, 77);
    EXPECT_EQ(rgb, call_c(kSite, GetColorIndexRGB, 77));
    EXPECT_EQ(g_currentForeColor, rgb);
    EXPECT_EQ(w16_GetTextColor(dc), rgb);
    // A colour change must delete the previous pen and brush; otherwise each change would leave
    // two GDI objects behind.
    EXPECT_EQ(w16_obj_kind(pen, kGdiPen), nullptr);
    EXPECT_EQ(w16_obj_kind(brush, kGdiBrush), nullptr);
    const GdiObject *p = w16_obj_kind(g_hCurrentPen, kGdiPen);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pen.colour, rgb);
    const GdiObject *b = w16_obj_kind(g_hCurrentBrush, kGdiBrush);
    ASSERT_NE(b, nullptr);
    // The pen carries the RGB value, but the brush is a pattern whose pixels hold the colour index
    // itself.
    EXPECT_EQ(b->brush.pattern[0], 77);
    call_c(kSite, SetBackColorIndex, 250);
    EXPECT_EQ(w16_GetBkColor(dc), call_c(kSite, GetColorIndexRGB, 250));
    // The palette cache.
    g_cachedGamePalette = 0;
    EXPECT_EQ(call_c(kSite, GetCachedGamePalette), g_hGodPalette);
    EXPECT_EQ(g_cachedGamePalette, g_hGodPalette);
}

TEST_F(TextFontsTest, TheHeartbeatStepsTheMovieAndTheEmptyRoutinesOnlyEnterAndLeave) {
    const size_t before = calls().size();
    call_c(kSite, UpdateActiveAnimation);
    ASSERT_EQ(calls().size(), before + 1);
    EXPECT_EQ(calls().back().name, "StepActiveSequence");
    call_c(kSite, SetUnusedFarPtr_B398, 0x1234'5678u);
    EXPECT_EQ(g_unusedFarPtrB398, 0x1234'5678u);
    // Each leaves the stack as it found it (the calls check it) and calls nothing.
    call_c(kSite, EmptyStub_11E8_0296);
    call_c(kSite, EmptyPortStub_1200_014E, port);
    call_c(kSite, DebugCheckpointBegin_016A);
    call_c(kSite, DebugCheckpointEnd_0178, text("t"), 6);
    call_c(kSite, DebugCheckpointBegin_0186);
    call_c(kSite, DebugCheckpointEnd_0194, text("t"), 8u);
    call_c(kSite, DebugTraceLabel_01A2, text("t"));
    // The count is still one above the start, so neither the pointer setter nor the empty routines
    // made a recorded call.
    EXPECT_EQ(calls().size(), before + 1);
}

// The text height of the current port is that of the font its device context
// holds, whatever port was current before.
TEST_F(TextFontsTest, TheTextHeightIsThatOfTheCurrentPortsFont) {
    const uint32_t other_out = block(4);
    ASSERT_EQ(call_c(kSite, GR_DialogOpen, 135, 0, other_out), 0);
    const uint32_t other = mem_rd32(other_out);
    const uint16_t other_dc = WindowPort{other}.dc();
    for (const int k : {15, 19, 20}) {
        W16TextMetric tm;
        w16_font_textmetric(w16_font_face_of(g_zanFonts[k]), &tm);
        w16_SelectObject(dc, g_zanFonts[k]);
        // The other port holds font 18, which is not among the fonts tried in the loop, so reading
        // the wrong device context would give that font's height.
        w16_SelectObject(other_dc, g_zanFonts[18]);
        call_c(kSite, SetCurrentPort, port);
        EXPECT_EQ(call_c(kSite, GetPortTextHeight), tm.height) << k;
        EXPECT_EQ(static_cast<int16_t>(cpu.ax), tm.height) << k;
    }
    W16TextMetric tm18;
    w16_font_textmetric(w16_font_face_of(g_zanFonts[18]), &tm18);
    // Switching ports alone, with no font selected anew, must change the height reported.
    call_c(kSite, SetCurrentPort, other);
    EXPECT_EQ(call_c(kSite, GetPortTextHeight), tm18.height);
}

}  // namespace
