// The toolbox-style routines: rectangles, length-prefixed strings, the
// current port, ticks, memory blocks, indexed strings, dialog items and the
// mouse-button poll, each held to what its callers rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/gen/seg/shell/seg002_1008.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/shell/seg051_1190.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_font.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/kernel/kernel_global.h"
#include "platform/w16/kernel/w16_clock.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_ctl.h"
#include "platform/w16/user/user_msg.h"
#include "platform/w16/user/user_wnd.h"
#include "tests/fixtures/game_folder.h"
#include "tests/fixtures/rsc_writer.h"
#include "tests/game/shell_kit.h"

namespace toolbox_test_cpp {

using namespace gv;

class ToolboxTest : public ShellTest {
  protected:
    // A length-prefixed string in the scratch block.
    uint32_t put_pstring(const std::string &s) {
        const uint32_t at = take(static_cast<uint32_t>(s.size() + 1));
        mem_wr8(at, static_cast<uint8_t>(s.size()));
        mem_write_bytes(fp_add(at, 1), s.data(), static_cast<uint32_t>(s.size()));
        return at;
    }
    // A string list as the resource holds it: the count high byte first, then
    // length-prefixed strings.
    static std::vector<uint8_t> string_list(uint8_t count_high, uint8_t count_low,
                                            const std::vector<std::string> &strings) {
        std::vector<uint8_t> bytes{count_high, count_low};
        for (const std::string &s : strings) {
            bytes.push_back(static_cast<uint8_t>(s.size()));
            bytes.insert(bytes.end(), s.begin(), s.end());
        }
        return bytes;
    }
    // The lists as a resource file of the game folder, indexed.
    void index_lists(const std::vector<std::pair<uint16_t, std::vector<uint8_t>>> &lists) {
        std::vector<RscResource> r;
        for (const auto &[id, bytes] : lists) r.push_back({"STR#", id, "", bytes});
        const std::vector<uint8_t> file = rsc_file(r);
        std::ofstream(data_dir + "/Lists.rsc", std::ios::binary)
            .write(reinterpret_cast<const char *>(file.data()),
                   static_cast<std::streamsize>(file.size()));
        ASSERT_EQ(call_c(kSite, OpenResFile, put_text("Lists.rsc")), 0);
    }
};

TEST_F(ToolboxTest, SectRectIntersectsCollapsesEmptyDirectionsAndAnswersInAlOnly) {
    struct Case {
        KitRect a, b, want;
        uint8_t result;
    };
    const std::vector<Case> cases = {
        {{0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 0, 0}, 0},
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, 1},
        {{5, 7, 10, 7}, {0, 0, 20, 20}, {5, 7, 10, 7}, 1},  // no height, but not at row 0
        {{0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}, 1},
        {{0, 0, 10, 10}, {12, 2, 30, 8}, {0, 2, 0, 8}, 0},  // no width: left and right 0
        {{0, 0, 0, 5}, {0, 0, 0, 5}, {0, 0, 0, 5}, 0},      // a zero column at x 0
        {{-20, -20, -5, -5}, {-10, -30, 0, -8}, {-10, -20, -5, -8}, 1},
    };
    for (const Case &c : cases) {
        const uint32_t a = put_rect(c.a);
        const uint32_t b = put_rect(c.b);
        const uint32_t d = put_rect({99, 99, 99, 99});
        cpu.ax = 0x5A00;
        EXPECT_EQ(call_c(kSite, SectRect, a, b, d), c.result);
        EXPECT_EQ(cpu.ax, 0x5A00 | c.result) << "AH is kept";
        EXPECT_EQ(rect_at(d), c.want);
        EXPECT_EQ(rect_at(a), c.a);
        EXPECT_EQ(rect_at(b), c.b);
    }
    // The destination may be the first rectangle.
    const uint32_t a = put_rect({0, 0, 10, 10});
    EXPECT_EQ(call_c(kSite, SectRect, a, put_rect({4, 3, 8, 20}), a), 1);
    EXPECT_EQ(rect_at(a), (KitRect{4, 3, 8, 10}));
}

TEST_F(ToolboxTest, StringConversionsMoveOnlyTheStoredLength) {
    // 300 characters keep 300 mod 256 = 44 as their length; only 44 move.
    std::string long_text;
    for (int i = 0; i < 300; ++i) long_text += static_cast<char>('A' + i % 26);
    const uint32_t t = put_text(long_text);
    EXPECT_EQ(call_c(kSite, CtoPstr, t), t);
    EXPECT_EQ(cpu.dx, vm_sel(t));
    EXPECT_EQ(mem_rd8(t), 44);
    EXPECT_EQ(bytes_at(fp_add(t, 1), 44), long_text.substr(0, 44));
    EXPECT_EQ(bytes_at(fp_add(t, 45), 255), long_text.substr(45, 255)) << "the rest stays";

    const uint32_t p = put_text(std::string("\x05Hello!", 7));
    EXPECT_EQ(call_c(kSite, PtoCstr, p), p);
    EXPECT_EQ(bytes_at(p, 7), std::string("Hello\0!", 7));
    EXPECT_EQ(call_c(kSite, CtoPstr, p), p);
    EXPECT_EQ(bytes_at(p, 7), std::string("\x05Hello!", 7)) << "back again";

    const uint32_t e = put_text("");
    call_c(kSite, CtoPstr, e);
    EXPECT_EQ(mem_rd8(e), 0);

    const uint32_t u = put_text("caf\xE9 zan 9-x{");
    call_c(kSite, UppercaseStringInPlace, u);
    EXPECT_EQ(bytes_at(u, 13), std::string("CAF\xE9 ZAN 9-X{\0", 14).substr(0, 13));

    EXPECT_EQ(call_c(kSite, SwapBytes16, 0x12AB), 0xAB12);
    EXPECT_EQ(call_c(kSite, SwapBytes16, 0x00FF), 0xFF00);
}

TEST_F(ToolboxTest, TickCountIsSixtiethsOfTheMillisecondsModuloTwoToThe32) {
    struct Case {
        uint32_t ms;
        uint32_t ticks;
    };
    // 71582789 ms x 60 passes 2^32 by 44: the count starts again at 0.
    const std::vector<Case> cases = {{1000, 60},          {0, 0},        {16, 0},         {17, 1},
                                     {71582788, 4294967}, {71582789, 0}, {71600000, 1032}};
    for (const Case &c : cases) {
        w16_clock_reset(c.ms);
        EXPECT_EQ(call_c(kSite, TickCount), c.ticks) << c.ms;
        EXPECT_EQ((uint32_t{cpu.dx} << 16) | cpu.ax, c.ticks);
    }
}

TEST_F(ToolboxTest, PointersAndHandles) {
    const uint32_t p = call_c(kSite, NewPtr, 70000u);
    ASSERT_NE(p, 0u);
    const uint16_t h = static_cast<uint16_t>(w16_GlobalHandle(vm_sel(p)));
    EXPECT_EQ(call_c(kSite, GetHandleSize, h), w16_GlobalSize(h));
    EXPECT_GE(w16_GlobalSize(h), 70000u);
    EXPECT_EQ(mem_rd8(hp_add(p, 69999)), 0) << "zero-filled";
    call_c(kSite, DisposPtr, p);
    EXPECT_EQ(w16_GlobalSize(h), 0u) << "freed";
    call_c(kSite, DisposPtr, 0u);  // nothing to free
    EXPECT_EQ(call_c(kSite, NewPtr, 0x0100'0000u), 0u) << "too large a block";

    // BlockMove crosses the tiles of a huge block.
    const uint32_t from = call_c(kSite, NewPtr, 70000u);
    const uint32_t to = call_c(kSite, NewPtr, 70000u);
    hp_wr8(from, 0, 0x11);
    hp_wr8(from, 65535, 0x22);
    hp_wr8(from, 65536, 0x33);
    hp_wr8(from, 69998, 0x44);
    call_c(kSite, BlockMove, from, to, int32_t{69999});
    EXPECT_EQ(hp_rd8(to, 0), 0x11);
    EXPECT_EQ(hp_rd8(to, 65535), 0x22);
    EXPECT_EQ(hp_rd8(to, 65536), 0x33);
    EXPECT_EQ(hp_rd8(to, 69998), 0x44);
}

TEST_F(ToolboxTest, HandToHandCopiesOnlyTheSizeModulo65536) {
    // An empty source block: -109, the handle left as it was.
    const uint32_t slot = take(2);
    mem_wr16(slot, 0);
    EXPECT_EQ(call_c(kSite, HandToHand, slot), -109);
    EXPECT_EQ(mem_rd16(slot), 0);

    // A block above 64 KiB: a new block of the full size, of which only the
    // first (size mod 65536) bytes are copied; the rest stays zero.
    const uint16_t old = w16_GlobalAlloc(kGmemMoveableZeroInit, 70000);
    const uint32_t size = w16_GlobalSize(old);
    const int32_t copied = static_cast<int32_t>(size & 0xFFFF);
    ASSERT_GT(size, 0x10000u);
    const uint32_t op = w16_GlobalLock(old);
    const std::vector<int32_t> marks = {0, copied - 1, copied, 65535, 65536, 69999};
    for (int32_t i : marks) hp_wr8(op, i, 0xA0 + (i & 0xF));
    w16_GlobalUnlock(old);
    mem_wr16(slot, old);
    EXPECT_EQ(call_c(kSite, HandToHand, slot), 0);
    const uint16_t copy = mem_rd16(slot);
    ASSERT_NE(copy, old);
    EXPECT_EQ(w16_GlobalSize(copy), size);
    const uint32_t cp = w16_GlobalLock(copy);
    for (int32_t i : marks) {
        EXPECT_EQ(hp_rd8(cp, i), i < copied ? 0xA0 + (i & 0xF) : 0) << i;
    }
    EXPECT_EQ(w16_GlobalSize(old), size) << "the old block stays";
    EXPECT_EQ(hp_rd8(w16_GlobalLock(old), 69999), 0xAF);

    // A block below 64 KiB is copied whole.
    const uint16_t small = w16_GlobalAlloc(kGmemMoveableZeroInit, 944);
    const uint32_t sp = w16_GlobalLock(small);
    for (int32_t i = 0; i < 944; ++i) hp_wr8(sp, i, static_cast<uint32_t>(i * 3));
    w16_GlobalUnlock(small);
    mem_wr16(slot, small);
    EXPECT_EQ(call_c(kSite, HandToHand, slot), 0);
    EXPECT_EQ(bytes_at(w16_GlobalLock(mem_rd16(slot)), 944), bytes_at(sp, 944));
}

TEST_F(ToolboxTest, CurrentPortAndMouseState) {
    const uint32_t port = take(24);
    cpu.ax = 0;
    call_c(kSite, SetPort, port);
    EXPECT_EQ(g_graf.get(), port);
    EXPECT_EQ(cpu.ax, 0x1420) << "DGROUP's selector is left in AX";
    const uint32_t out = take(4);
    call_c(kSite, GetPort, out);
    EXPECT_EQ(mem_rd32(out), port);

    g_mouseClickButton = 2;
    g_rightButtonDown = 1;
    g_mouseButtonDown = 1;
    g_mouseAnyButtonDown = 1;
    call_c(kSite, ResetMouseButtonState);
    EXPECT_EQ(g_mouseClickButton.get(), 0);
    EXPECT_EQ(g_rightButtonDown.get(), 0);
    EXPECT_EQ(g_mouseButtonDown.get(), 0);
    EXPECT_EQ(g_mouseAnyButtonDown.get(), 0);
}

TEST_F(ToolboxTest, ButtonTakesEveryMouseMessageAndTellsALeftPress) {
    const uint16_t w = add_window({10, 10, 110, 60});
    struct Case {
        std::vector<uint16_t> posted;
        uint8_t pressed;
    };
    const std::vector<Case> cases = {
        {{}, 0},
        {{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}, 1},
        {{WM_RBUTTONDOWN, WM_MOUSEMOVE, 0x0209}, 0},
        {{WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}, 1},
    };
    for (const Case &c : cases) {
        for (uint16_t m : c.posted) ASSERT_EQ(w16_queue_post(w, m, 0, 0), 0);
        ASSERT_EQ(w16_queue_post(w, WM_KEYDOWN, 'A', 0), 0);
        EXPECT_EQ(call_c(kSite, Button), c.pressed);
        EXPECT_EQ(cpu.ax & 0xFF, c.pressed);
        // The key message is left, no mouse message.
        const uint32_t msg = take(18);
        std::vector<uint16_t> left;
        // (A window needing paint answers WM_PAINT until it is painted.)
        while (left.size() < 20 && w16_PeekMessage(msg, 0, 0, 0, 1) != 0)
            left.push_back(mem_rd16(fp_add(msg, 2)));
        EXPECT_NE(std::find(left.begin(), left.end(), WM_KEYDOWN), left.end());
        for (uint16_t m : left) EXPECT_FALSE(m >= 0x200 && m <= 0x209) << m;
    }
}

// While the resource lookup is a stand-in (the generator has no string lists
// yet), doubles give the lists; the test below reads the generated files.
TEST_F(ToolboxTest, GetIndStringGivesTheStringOfItsIndexOrAnEmptyOne) {
    // The lists through the real resource lookup: three strings, a count of
    // 0, a count of 256 read high byte first (index 2 exists), and a list no
    // file holds.
    constexpr uint16_t kThree = 901, kNone = 902, kWide = 903, kMissing = 904;
    index_lists({{kThree, string_list(0, 3, {"Alpha", "", "Gamma ray"})},
                 {kNone, string_list(0, 0, {"Hidden"})},
                 {kWide, string_list(1, 0, {"one", "two"})}});
    struct Case {
        uint16_t list;
        int16_t index;
        std::string want;
    };
    const std::vector<Case> cases = {
        {kThree, 1, "Alpha"}, {kThree, 2, ""},   {kThree, 3, "Gamma ray"},
        {kThree, 4, ""},      {kThree, 0, ""},   {kThree, -2, ""},
        {kNone, 1, ""},       {kMissing, 1, ""}, {kWide, 2, "two"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.list) + " " + std::to_string(c.index));
        const uint32_t d = put_text(std::string(20, '*'));
        call_c(kSite, GetIndString, d, int16_t(c.list), c.index);
        EXPECT_EQ(mem_rd8(d), c.want.size());
        EXPECT_EQ(bytes_at(fp_add(d, 1), static_cast<uint32_t>(c.want.size())), c.want);
    }
}

TEST_F(ToolboxTest, GetIndStringReadsTheGeneratedLists) {
    for (const char *name : kGameResFiles) ASSERT_EQ(call_c(kSite, OpenResFile, put_text(name)), 0);
    for (int64_t id : facts().nums("resources.lists")) {
        const std::vector<std::string> &want = facts().strs("resources.list." + std::to_string(id));
        for (int16_t n : {int16_t{1}, static_cast<int16_t>(want.size())}) {
            SCOPED_TRACE(std::to_string(id) + " " + std::to_string(n));
            const uint32_t d = put_text(std::string(40, '*'));
            call_c(kSite, GetIndString, d, int16_t(id), n);
            const std::string &w = want[static_cast<size_t>(n - 1)];
            EXPECT_EQ(mem_rd8(d), w.size());
            EXPECT_EQ(bytes_at(fp_add(d, 1), static_cast<uint32_t>(w.size())), w);
        }
    }
}

TEST_F(ToolboxTest, DialogItemsTextsAndSizes) {
    const uint16_t dialog = add_window({100, 100, 400, 300});
    const uint16_t edit = add_edit(dialog, 7, {20, 30, 120, 50});
    const uint32_t port = window_port(dialog);
    const uint32_t item = take(2);
    const uint32_t rect = put_rect({1, 1, 1, 1});

    call_c(kSite, GetDItem, port, int16_t{7}, 0u, item, rect, int16_t{0});
    EXPECT_EQ(mem_rd16(item), edit);
    EXPECT_EQ(rect_at(rect), (KitRect{20, 30, 120, 50})) << "in the dialog's client coordinates";

    // A missing item: 0, the rectangle left alone.
    const uint32_t untouched = put_rect({1, 2, 3, 4});
    call_c(kSite, GetDItem, port, int16_t{8}, 0u, item, untouched, int16_t{0});
    EXPECT_EQ(mem_rd16(item), 0);
    EXPECT_EQ(rect_at(untouched), (KitRect{1, 2, 3, 4}));

    // With the flag the rectangle is turned into dialog units in place and
    // the item moved there (PixelsToDialogUnits with the dialog manager's
    // base units of 8 x 16: halves).
    call_c(kSite, GetDItem, port, int16_t{7}, 0u, item, rect, int16_t{1});
    EXPECT_EQ(rect_at(rect), (KitRect{10, 15, 60, 25}));
    const uint32_t moved = take(8);
    w16_GetWindowRect(edit, moved);
    EXPECT_EQ(rect_at(moved), (KitRect{110, 115, 160, 125})) << "screen rectangle after the move";

    // Texts: SetIText leaves its string a C string; GetIText gives the length.
    const uint32_t text = put_text(std::string("\x08Zanovia!", 9));
    call_c(kSite, SetIText, edit, text);
    EXPECT_EQ(bytes_at(text, 9), std::string("Zanovia!\0", 9));
    const uint32_t buffer = put_text(std::string(300, '#'));
    EXPECT_EQ(call_c(kSite, GetIText, edit, buffer), 8);
    EXPECT_EQ(bytes_at(buffer, 9), std::string("Zanovia!\0", 9));

    // A selection of characters 2 to 5.
    call_c(kSite, SelIText, port, int16_t{7}, int16_t{2}, int16_t{5});
    const uint32_t sel = static_cast<uint32_t>(w16_SendMessage(edit, EM_GETSEL, 0, 0));
    EXPECT_EQ(sel, 0x0005'0002u);

    // SizeWindow keeps the place, takes the size and stores the new window
    // rectangle in the port.
    call_c(kSite, SizeWindow, port, int16_t{120}, int16_t{80}, int16_t{1});
    EXPECT_EQ(rect_at(fp_add(port, 10)), (KitRect{100, 100, 220, 180}));
    const uint32_t now = take(8);
    w16_GetWindowRect(dialog, now);
    EXPECT_EQ(rect_at(now), (KitRect{100, 100, 220, 180}));
}

TEST_F(ToolboxTest, DrawingInTheCurrentPort) {
    const uint16_t w = add_window({40, 40, 240, 140});
    const uint32_t port = window_port(w);
    const uint16_t dc = mem_rd16(fp_add(port, 2));
    call_c(kSite, SetPort, port);
    const uint8_t ground = screen_at(40 + 150, 40 + 90);

    // A frame inside the rectangle with the DC's pen (black, slot 0).
    call_c(kSite, QdFrameRect, put_rect({10, 20, 30, 26}));
    for (int x = 10; x < 30; ++x) {
        EXPECT_EQ(screen_at(40 + x, 40 + 20), 0) << x;
        EXPECT_EQ(screen_at(40 + x, 40 + 25), 0) << x;
    }
    for (int y = 20; y < 26; ++y) {
        EXPECT_EQ(screen_at(40 + 10, 40 + y), 0) << y;
        EXPECT_EQ(screen_at(40 + 29, 40 + y), 0) << y;
    }
    EXPECT_EQ(screen_at(40 + 15, 40 + 22), ground) << "inside";
    EXPECT_EQ(screen_at(40 + 30, 40 + 20), ground) << "right edge excluded";
    EXPECT_EQ(screen_at(40 + 15, 40 + 26), ground) << "bottom edge excluded";

    // EraseRect fills with the erase brush, the rectangle passed by value.
    g_hEraseBrush = w16_CreateSolidBrush(0xFFFFFF);
    const uint32_t r = put_rect({50, 10, 60, 15});
    call_c(kSite, EraseRect, ByVal<8>{r});
    for (int y = 10; y < 15; ++y)
        for (int x = 50; x < 60; ++x) EXPECT_EQ(screen_at(40 + x, 40 + y), 255) << x << "," << y;
    EXPECT_EQ(screen_at(40 + 60, 40 + 10), ground);
    EXPECT_EQ(screen_at(40 + 50, 40 + 15), ground);

    // DrawString: at the current position, which moves on by the width; the
    // string is left a C string.
    w16_SetTextColor(dc, 0xFFFFFF);
    w16_MoveTo(dc, 20, 60);
    const uint32_t ab = put_pstring("ab");
    call_c(kSite, DrawString, ab);
    EXPECT_EQ(bytes_at(ab, 3), std::string("ab\0", 3));
    const uint32_t width = w16_GetTextExtent(dc, put_text("ab"), 2) & 0xFFFF;
    EXPECT_GT(width, 0u);
    EXPECT_EQ(w16_MoveTo(dc, 0, 0), (60u << 16) | (20 + width));
    bool inked = false;
    for (uint32_t x = 20; x < 20 + width; ++x)
        for (int y = 60; y < 76; ++y) inked |= screen_at(40 + static_cast<int>(x), 40 + y) == 255;
    EXPECT_TRUE(inked) << "the text shows";
}

TEST_F(ToolboxTest, StringWidthsMeasureInTheCurrentAndTheGameFont) {
    const uint16_t w = add_window({0, 0, 200, 100});
    const uint32_t port = window_port(w);
    const uint16_t dc = mem_rd16(fp_add(port, 2));
    call_c(kSite, SetPort, port);
    const uint16_t system = w16_GetStockObject(13);  // SYSTEM_FONT
    const uint16_t fixed = w16_GetStockObject(10);   // OEM_FIXED_FONT
    g_zanFonts[3] = system;
    g_currentFontIndex = 3;
    w16_SelectObject(dc, fixed);

    const uint32_t c = put_text("Zanovia");
    const int16_t game = call_c(kSite, GetCStringWidth, c);
    EXPECT_EQ(w16_SelectObject(dc, fixed), fixed) << "the DC's font is back";
    w16_SelectObject(dc, system);
    EXPECT_EQ(game, static_cast<int16_t>(w16_GetTextExtent(dc, c, 7)));
    EXPECT_EQ(call_c(kSite, StringWidth, put_pstring("Zanovia")), game);
    w16_SelectObject(dc, fixed);
    const int16_t narrow = call_c(kSite, StringWidth, put_pstring("Zanovia"));
    EXPECT_EQ(narrow, static_cast<int16_t>(w16_GetTextExtent(dc, c, 7)))
        << "StringWidth measures in the DC's own font";
}

TEST_F(ToolboxTest, ThinRoutinesCallWhatTheyStandFor) {
    watch(FR_DebugBreakHook, {});  // translated: a spy sees its calls
    call_c(kSite, TextFont, int16_t{6});
    EXPECT_EQ(g_currentFontIndex, 16) << "font id 6 is the game's font 16";
    call_c(kSite, TextSize, int16_t{12});
    call_c(kSite, ClipRect, put_rect({1, 2, 3, 4}));
    call_c(kSite, SelectWindow, 0x2002u);
    call_c(kSite, SetItem, 1u, 2u);
    const std::vector<GameCall> want = {
        {"DebugBreakHook", {}}, {"DebugBreakHook", {}}, {"DebugBreakHook", {}}};
    EXPECT_EQ(calls(), want);

    // Random is one draw of the run-time generator, unscaled.
    g_randSeed = 1;
    EXPECT_EQ(call_c(kSite, Random), static_cast<int16_t>(((1u * 22695477u + 1u) >> 16) & 0x7FFF));
    EXPECT_EQ(g_randSeed.get(), 22695478u);

    // ValidRect validates in the current window.
    const uint16_t w = add_window({300, 200, 400, 260});
    call_c(kSite, SetPort, window_port(w));
    w16_ValidateRect(w, 0);
    w16_InvalidateRect(w, put_rect({5, 5, 20, 20}), 0);
    ASSERT_EQ(w16_wnd_upd_pending(W16Rect{300, 200, 400, 260}), 1);
    call_c(kSite, ValidRect, put_rect({0, 0, 30, 30}));
    EXPECT_EQ(w16_wnd_upd_pending(W16Rect{300, 200, 400, 260}), 0);
}

TEST_F(ToolboxTest, GetIndStringReadsTheResourceFiles) {
    if (!facts().has("resources.lists"))
        GTEST_SKIP() << "the generated resource files hold no string lists yet";
    // As WinMain leaves them: the run-time started, the five files opened.
    run_startup();
    open_game_files();
    const std::vector<int64_t> &lists = facts().nums("resources.lists");
    ASSERT_FALSE(lists.empty());
    const uint32_t d = take(256);
    for (int64_t id : lists) {
        const std::vector<std::string> &strings =
            facts().strs("resources.list." + std::to_string(id));
        const int count = static_cast<int>(strings.size());
        for (int index = -1; index <= count + 1; ++index) {
            SCOPED_TRACE(testing::Message() << id << " " << index);
            const std::string want =
                index >= 1 && index <= count ? strings[static_cast<size_t>(index - 1)] : "";
            mem_fill(d, '*', 256);
            call_c(kSite, GetIndString, d, static_cast<int16_t>(id), static_cast<int16_t>(index));
            EXPECT_EQ(mem_rd8(d), want.size());
            EXPECT_EQ(bytes_at(fp_add(d, 1), static_cast<uint32_t>(want.size())), want);
        }
    }
    // A list that is not in the files: the empty string.
    const int64_t missing = *std::max_element(lists.begin(), lists.end()) + 1;
    mem_fill(d, '*', 256);
    call_c(kSite, GetIndString, d, static_cast<int16_t>(missing), int16_t{1});
    EXPECT_EQ(mem_rd8(d), 0);
}

}  // namespace toolbox_test_cpp
