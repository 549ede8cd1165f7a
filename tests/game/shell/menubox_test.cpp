// The menu box's subclass procedure: the keys and letters that move the
// selection, the commands of the choices and of the two buttons, the
// choices' colours; and the split of a menu text without choices.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/kernel_global.h"
#include "platform/w16/kernel/w16_clock.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_dlg.h"
#include "tests/support/screen_png.h"

#include "core/win16_defs.h"
#include "core/xlat.h"
#include "platform/w16/user/user_msg.h"
#include "tests/game/box_kit.h"

namespace menubox_test_cpp {

using namespace gv;

constexpr uint16_t kInstance = 0x1422;
// The cursor a game dialog opens with.
constexpr uint32_t kNormalCursor = 129;
constexpr uint16_t kFirstChoice = 500;
// The cells of a port's colour table, one per colour index.
constexpr uint32_t kColourCells = 256;

// The menu box's values at rest, from the generator: font, initial
// selection, help, picture, mode, columns, sunken frame, title width.
int16_t rest(size_t i) {
    return static_cast<int16_t>(BoxKit::facts().nums("values.menu_box_rest")[i]);
}

class MenuBoxTest : public BoxKit {
  protected:
    void SetUp() override {
        BoxKit::SetUp();
        g_hInstance = kInstance;
        ASSERT_EQ(call_c(kSite, RegisterRandomControlClasses, kInstance), 1);
        dialog = add_window({20, 20, 400, 300});
    }
    // The choice controls of a running menu, as MenuZ makes them.
    void choices(const std::vector<std::string> &texts) {
        for (int n = 0; n < static_cast<int>(texts.size()); ++n) {
            const uint16_t w =
                create(kShellRadioClass, 0x50010000, 10, 10 + 14 * n, 100, 12, dialog,
                       static_cast<uint16_t>(kFirstChoice + n), texts[n].c_str());
            ASSERT_NE(w, 0);
            g_menuItemWindows[n] = w;
        }
        g_menuItemCount = static_cast<int16_t>(texts.size());
        g_menuActive = 1;
        g_menuDialogResult = 0;
        take();
    }
    uint32_t send(uint16_t message, uint16_t wparam, uint32_t lparam = 0) {
        return call_pascal(kSite, MenuZSubclassWndProc, dialog, message, wparam, lparam);
    }
    // The choice whose radio is marked, or -1.
    int marked() {
        int found = -1;
        for (int n = 0; n < g_menuItemCount; ++n) {
            if (g_menuItemWindows[n] != 0 && w16_GetWindowWord(g_menuItemWindows[n], 0) != 0)
                found = n;
        }
        return found;
    }
    uint16_t dialog = 0;
};

TEST_F(MenuBoxTest, CharactersMoveTheSelection) {
    choices({"Alpha", "beta", "Gamma", "Bravo", "Delta"});
    struct Case {
        int16_t from;
        uint16_t mask;
        uint16_t c;
        int16_t to;
    };
    const Case cases[] = {
        {0, 0, 'b', 1},    {1, 0, 'b', 3},    {3, 0, 'B', 1},  // the next, wrapping, any case
        {1, 0, 'a', 0},    {0, 0, 'a', 0},                     // the current one comes last
        {0, 0x02, 'b', 3},                                     // a disabled choice is skipped
        {2, 0, 'z', 2},    {2, 0, 27, 2},                      // no match, Escape: no move
        {4, 0, '2', 0},    {0, 0, '8', 4},    {1, 0, '2', 2},  // down and up with wrap-around
        {0, 0x06, '2', 3}, {4, 0x11, '8', 3},                  // over disabled ones
        {2, 0x1F, '2', 2}, {2, 0x1F, '8', 2},                  // none enabled: it stays
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " '" + static_cast<char>(c.c) + "'");
        g_menuSelection = c.from;
        g_menuDisabledMask = static_cast<int16_t>(c.mask);
        EXPECT_EQ(send(WM_CHAR, c.c), 1u);
        EXPECT_EQ(g_menuSelection, c.to);
        EXPECT_EQ(marked(), c.to);
    }
}

TEST_F(MenuBoxTest, NavigationKeysActAsTheirDigitsAndOtherKeysGoToTheDefault) {
    choices({"Alpha", "Beta", "Gamma"});
    g_menuSelection = 0;
    EXPECT_EQ(send(WM_KEYDOWN, 0x28), 1u);  // Down
    EXPECT_EQ(g_menuSelection, 1);
    EXPECT_EQ(send(WM_KEYDOWN, 0x26), 1u);  // Up
    EXPECT_EQ(g_menuSelection, 0);
    send(WM_KEYDOWN, 0x42);  // the B key: not a navigation key
    EXPECT_EQ(g_menuSelection, 0);
}

TEST_F(MenuBoxTest, ReturnPressesTheFirstButton) {
    choices({"Alpha", "Beta"});
    EXPECT_EQ(send(WM_CHAR, 13), 0u);
    EXPECT_TRUE(same_sequence(only(take(), {WM_COMMAND}), {{dialog, WM_COMMAND, 101, 0}}));
}

TEST_F(MenuBoxTest, ChoiceCommandsMarkAndSelect) {
    std::vector<std::string> texts;
    for (int n = 0; n < 24; ++n) texts.push_back("Choice " + std::to_string(n));
    choices(texts);
    EXPECT_EQ(send(WM_COMMAND, kFirstChoice + 3), 1u);
    EXPECT_EQ(g_menuSelection, 3);
    EXPECT_EQ(marked(), 3);
    EXPECT_EQ(send(WM_COMMAND, kFirstChoice + 20), 1u);
    EXPECT_EQ(g_menuSelection, 20);
    // Choices 21 to 23 are never marked, and their commands are not the
    // menu's: the selection stays.
    send(WM_COMMAND, kFirstChoice + 22);
    EXPECT_EQ(g_menuSelection, 20);
    g_menuSelection = 20;
    send(WM_CHAR, '2');
    EXPECT_EQ(g_menuSelection, 21);
    EXPECT_EQ(marked(), -1);
}

TEST_F(MenuBoxTest, TheButtonsEndTheMenuAndDestroyTheChoices) {
    struct Case {
        uint16_t id;
        int16_t active;
        int16_t result;
        bool destroyed;
    };
    const Case cases[] = {{101, 1, 1, true}, {102, 1, -1, true}, {101, 0, 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        choices({"Alpha", "Beta"});
        const uint16_t first = g_menuItemWindows[0];
        g_dialogTitleStatic = create(kShellStaticClass, 0x50000000, 10, 100, 100, 12, dialog, 400);
        g_menuActive = c.active;
        EXPECT_EQ(send(WM_COMMAND, c.id), 1u);
        EXPECT_EQ(g_menuDialogResult, c.result);
        EXPECT_EQ(w16_GetParent(first) == dialog, !c.destroyed);
        EXPECT_EQ(g_menuItemWindows[0] == 0, c.destroyed);
        EXPECT_EQ(g_dialogTitleStatic == 0, c.destroyed);
    }
}

TEST_F(MenuBoxTest, ChoicesAreGreyWhenDisabled) {
    choices({"Alpha", "Beta"});
    w16_EnableWindow(g_menuItemWindows[1], 0);
    const uint16_t dc = w16_GetDC(dialog);
    for (const auto &[n, colour] : {std::pair{0, 0x202020u}, std::pair{1, 0x808080u}}) {
        EXPECT_EQ(send(WM_CTLCOLOR, dc, g_menuItemWindows[n]), uint32_t{g_hGrayBrush});
        EXPECT_EQ(w16_dc(dc)->text_colour, colour);
        EXPECT_EQ(w16_dc(dc)->bk_colour, 0xC0C0C0u);
        EXPECT_EQ(w16_dc(dc)->bk_mode, 2);
    }
}

// The dialog's paint: the backdrop port copied whole to its top-left, or
// the paint rectangle filled grey without one.
TEST_F(MenuBoxTest, TheDialogPaintsItsBackdropOrGrey) {
    g_hGrayBrush = w16_CreateSolidBrush(0xC0C0C0);
    const uint16_t mem = w16_CreateCompatibleDC(0);
    const uint16_t bm = w16_CreateBitmap(50, 30, 1, 8, 0);
    w16_SelectObject(mem, bm);
    GdiObject *o = w16_obj_kind(bm, kGdiBitmap);
    const uint8_t red = slot(0x0000FF);
    std::fill(o->bitmap.pixels, o->bitmap.pixels + 50 * 30, red);
    const uint32_t backdrop = scratch(0x3800);
    mem_fill(backdrop, 0, GrPort::kSize);
    const GrPort g{backdrop};
    g.width() = 50;
    g.height() = 30;
    g.dc() = mem;
    const auto paint = [&] {
        w16_InvalidateRect(dialog, 0, 1);
        EXPECT_EQ(send(WM_PAINT, 0), 0u);
    };
    g_dialogBackdropPort = backdrop;
    paint();
    EXPECT_EQ(screen_at(20 + 0, 20 + 0), red);
    EXPECT_EQ(screen_at(20 + 49, 20 + 29), red);
    EXPECT_NE(screen_at(20 + 50, 20 + 30), red);
    g_dialogBackdropPort = 0;
    paint();
    EXPECT_EQ(screen_at(20 + 0, 20 + 0), slot(0xC0C0C0));
    EXPECT_EQ(screen_at(20 + 100, 20 + 100), slot(0xC0C0C0));
    EXPECT_EQ(send(WM_ERASEBKGND, 0), 0u);
}

TEST_F(MenuBoxTest, ATitleWithoutChoicesIsAsWideAsTheMinimum) {
    const uint32_t text = put_text("Only a title", 0x6000);
    const uint32_t slots = scratch(0x4000);
    const uint32_t widest = scratch(0x4100);
    EXPECT_EQ(call_c(kSite, SplitMenuText, text, slots, widest), 0);
    EXPECT_EQ(mem_rd16(widest), rest(7));
    EXPECT_EQ(call_c(kSite, SplitMenuText, put_text("", 0x6000), slots, widest), 0);
    EXPECT_EQ(mem_rd16(widest), 0);
}

// A whole menu box in the text dialog, with the game's routines of other
// concerns as doubles: the dialog opened from the generator's template, its
// items found in client coordinates, widths measured in the port's font, and
// the key queue played from a script once the menu is up (a frame of the
// screen is kept then).
class MenuRunTest : public MenuBoxTest {
  protected:
    void SetUp() override {
        MenuBoxTest::SetUp();
        g_hGrayBrush = w16_CreateSolidBrush(0xC0C0C0);  // as InitApplication makes it
        for (int i = 0; i < 30; ++i) g_zanFonts[i] = w16_GetStockObject(kSystemFont);
        // The colours come from the master palette as start-up makes it; the
        // dialog is one of the game's class, opened and closed for real.
        g_hInstance = kInstance;
        call_c(kSite, InitGodPalette);
        register_dialog_class();
        watch(FR_GR_DialogOpen, {2, 2, 4}, [this](const uint32_t *args, int) {
            templates.push_back(static_cast<int16_t>(args[0]));
            port_out = args[2];
        });
        watch(FR_UpdateActiveAnimation, {});
        watch(FR_GR_DialogClose, {4}, [this](const uint32_t *args, int) {
            closed_window = WindowPort{args[0]}.window();
            timer_at_close = dialog_timer(closed_window) != nullptr;
            proc_at_close = static_cast<uint32_t>(w16_wnd_get_long(closed_window, -4));
        });
        // The key queue and the keyboard pump are the game's own: the script's
        // keys go into the queue at a pass of the keyboard pump, and a press
        // of the second button is taken out and sent as its command.
        watch(FR_ProcessKeyboardMessage, {4}, [this](const uint32_t *, int) {
            if (++passes != keys_after) return;
            for (uint16_t k : keys) {
                g_keyQueue[g_keyQueueCount] = static_cast<int16_t>(k);
                g_keyQueueCount += 1;
            }
            keys.clear();
            frame = screen_copy();
            const uint16_t dlg = WindowPort{mem_rd32(port_out)}.window();
            second_enabled = w16_IsWindowEnabled(w16_GetDlgItem(dlg, 102));
            const W16Timer *t = dialog_timer(dlg);
            timer_period = t != nullptr && t->proc == 0 ? t->period_ticks : 0;
            title_control = w16_GetDlgItem(dlg, 400);
            dialog_height = window_rect(dlg).bottom - window_rect(dlg).top;
            button_top = window_rect(w16_GetDlgItem(dlg, 101)).top;
            dialog_rect = window_rect(WindowPort{mem_rd32(port_out)}.window());
            menu_windows.clear();
            menu_rects.clear();
            for (int n = 0; n < 24; ++n) {
                menu_windows.push_back(g_menuItemWindows[n]);
                menu_rects.push_back(window_rect(g_menuItemWindows[n]));
            }
        });
        watch(FR_GetQueuedKey, {}, [this](const uint32_t *, int) {
            if (g_keyQueueCount == 0 || u16(g_keyQueue[0].get()) != kSecondButton) return;
            g_keyQueueCount -= 1;
            for (int16_t i = 0; i < g_keyQueueCount; ++i) g_keyQueue[i] = g_keyQueue[i + 1].get();
            // The second button pressed: its command arrives through the queue.
            w16_queue_post(WindowPort{mem_rd32(port_out)}.window(), WM_COMMAND, 102, 0);
        });
    }
    // Shows the text in the text dialog with the keys; the selection.
    int16_t show(const std::string &text, std::vector<uint16_t> script) {
        keys = std::move(script);
        passes = 0;
        // The menu loop drops what is not its dialog's: a window that waits
        // to be painted would hold its timer messages back (the game's main
        // windows are repainted after every text dialog).
        pump_paints();
        g_keyQueueCount = 0;
        set_message(text);
        const uint16_t sp = cpu.sp;
        const int16_t r = call_c(kSite, ShowTextDialog, g_messageText.addr, 100, 80);
        EXPECT_EQ(cpu.sp, sp);
        EXPECT_TRUE(keys.empty()) << "keys not given";
        EXPECT_EQ(g_keyQueueCount, 0) << "keys left";
        return r;
    }
    // The menu's timer 2 of the dialog, or null.
    static const W16Timer *dialog_timer(uint16_t dlg) {
        for (const W16Timer &t : g_timers)
            if (t.in_use != 0 && t.hwnd == dlg && t.id == 2) return &t;
        return nullptr;
    }
    int keys_after = 40;  // loop passes before the script's keys come
    uint32_t timer_period = 0;
    bool timer_at_close = false;
    uint16_t title_control = 0;
    int32_t dialog_height = 0;
    int32_t button_top = 0;
    static constexpr uint16_t kSecondButton = 0xF102;  // a script entry: press button 102
    int16_t second_enabled = -1;
    std::vector<uint16_t> keys;
    int passes = 0;
    std::vector<int16_t> templates;
    // Where the last GR_DialogOpen puts its port.
    uint32_t port_out = 0;
    uint16_t closed_window = 0;
    uint32_t proc_at_close = 0;
    std::vector<uint8_t> frame;
    W16Rect dialog_rect{};
    std::vector<uint16_t> menu_windows;
    std::vector<W16Rect> menu_rects;  // their window rectangles then
};

TEST_F(MenuRunTest, TheKeysChooseAndReturnEnds) {
    const std::string text = "Title_Alpha_Beta_Gamma";
    struct Case {
        std::vector<uint16_t> keys;
        int16_t selection;
    };
    const Case cases[] = {
        {{'2', 13}, 1}, {{'g', 13}, 2},     {{'G', 13}, 2}, {{13}, 0},
        {{'8', 13}, 2}, {{27, 'x', 13}, 0},  // Escape and other characters change nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selection);
        EXPECT_EQ(show(text, c.keys), c.selection);
        EXPECT_EQ(g_menuItemCount, 3);
        EXPECT_EQ(g_menuDialogResult, 1);
        EXPECT_EQ(g_menuActive, 0);
        EXPECT_EQ(g_dialogHelpRequested, 0);
        // The dialog's own procedure is back before the dialog closes.
        EXPECT_NE(proc_at_close, FR_MenuZSubclassWndProc.address);
    }
    EXPECT_EQ(templates, std::vector<int16_t>(std::size(cases), 136));
}

TEST_F(MenuRunTest, OneShotOptionsHoldForOneMenu) {
    struct Case {
        const char *what;
        int16_t mode, initial, mask;
        std::string text;
        std::vector<uint16_t> keys;
        int16_t selection, help, template_id, second_enabled;
    };
    const Case cases[] = {
        {"help asked", 1, -1, 0, "Q_A_B", {'2', kSecondButton}, 1, 1, 145, 1},
        {"second disabled", -1, -1, 0, "Q_A_B", {'2', 13}, 1, 0, 145, 0},
        {"cancel without help", -2, -1, 0, "Q_A_B", {kSecondButton}, 0, 0, 145, 1},
        // Initial choice 2 with 2 and 3 disabled starts on 4.
        {"skip disabled", 0, 2, 0x0C, "Q_A_B_C_D_E", {13}, 4, 0, 136, -1},
        // All from the initial one on disabled: the selection is the count.
        {"all disabled", 0, 1, 0x0E, "Q_A_B_C_D", {13}, 4, 0, 136, -1},
        // Letters and digits pass disabled choices.
        {"keys skip", 0, -1, 0x02, "Q_Ant_Bee_Bat", {'b', 13}, 2, 0, 136, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_dialogMenuMode = c.mode;
        g_menuInitialSelection = c.initial;
        g_menuDisabledMask = c.mask;
        templates.clear();
        second_enabled = -1;
        EXPECT_EQ(show(c.text, c.keys), c.selection);
        EXPECT_EQ(g_dialogHelpRequested, c.help);
        EXPECT_EQ(templates, std::vector<int16_t>{c.template_id});
        if (c.second_enabled >= 0) {
            EXPECT_EQ(second_enabled != 0, c.second_enabled != 0);
        }
        // Back at rest.
        EXPECT_EQ(g_dialogMenuMode, 0);
        EXPECT_EQ(g_menuInitialSelection, -1);
        EXPECT_EQ(g_menuDisabledMask, 0);
        EXPECT_EQ(g_messagePicture, -1);
        EXPECT_EQ(g_menuColumns, 1);
        EXPECT_EQ(g_menuSunkenFrameMode, 0);
        EXPECT_EQ(g_menuMinTitleWidth, rest(7));
        EXPECT_EQ(g_menuFontId, rest(0));
    }
}

TEST_F(MenuRunTest, SixteenChoicesTakeTwoColumns) {
    std::string text = "Pick";
    for (int n = 0; n < 16; ++n) text += "_Choice" + std::to_string(n);
    EXPECT_EQ(show(text, {13}), 0);
    ASSERT_EQ(menu_rects.size(), 24u);
    const W16Rect c0 = menu_rects[0], c1 = menu_rects[1], c2 = menu_rects[2];
    EXPECT_EQ(c1.top, c0.top);
    EXPECT_GT(c1.left, c0.right);
    EXPECT_EQ(c2.left, c0.left);
    EXPECT_GT(c2.top, c0.top);
    // Three columns asked for stay three.
    g_menuColumns = 3;
    EXPECT_EQ(show(text, {13}), 0);
    const W16Rect d0 = menu_rects[0], d3 = menu_rects[3];
    EXPECT_EQ(d3.left, d0.left);
    EXPECT_GT(d3.top, d0.top);
}

TEST_F(MenuRunTest, ATextLongerThanTheBufferIsCut) {
    // The game copied it whole over its frame; the title is cut at 511.
    std::string long_title(700, 'w');
    for (size_t i = 7; i < long_title.size(); i += 8) long_title[i] = ' ';
    int16_t r = 0;
    EXPECT_NO_THROW(r = show(long_title + "_Yes", {13}));
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g_menuItemCount, 0);  // "_Yes" lay beyond the cut
}

// Pictures at the left: a strip of the report pictures (0..2) or an
// advisor's portrait in a port of the menu's own (3..6), copied to the
// dialog centred in its height, with its caption.
TEST_F(MenuRunTest, PicturesAndTheirCaptions) {
    // The report pictures: a port of three 81 x 116 strips.
    const uint16_t mem = w16_CreateCompatibleDC(0);
    w16_SelectObject(mem, w16_CreateBitmap(243, 116, 1, 8, 0));
    const GrPort report = g_reportPicturesPort;
    report.width() = 243;
    report.height() = 116;
    report.dc() = mem;
    // The strips' colour table as their reader leaves it, a cell per colour
    // index (invented colours).
    const auto colour_table = [](uint8_t green) {
        const uint16_t h = w16_GlobalAlloc(kGmemMoveableZeroInit, kColourCells * 4);
        const uint32_t cells = w16_GlobalLock(h);
        for (uint32_t k = 0; k < kColourCells; ++k)
            mem_wr32(fp_add(cells, static_cast<int32_t>(4 * k)),
                     k | uint32_t{green} << 8 | (255 - k) << 16);
        w16_GlobalUnlock(h);
        return h;
    };
    constexpr uint8_t kStripGreen = 0x11;
    report.colorTable() = colour_table(kStripGreen);
    // The master palette's entry k: red, green and blue.
    const auto master = [](int k) {
        const uint32_t block = w16_GlobalLock(g_hGodLogPalette);
        const uint32_t v = mem_rd32(fp_add(block, 4 + 4 * k)) & 0xFFFFFF;
        w16_GlobalUnlock(g_hGodLogPalette);
        return v;
    };
    std::string caption;
    std::vector<uint32_t> portrait;
    watch(FR_DrawTextInRect, {4, 4, 2, 2},
          [&](const uint32_t *args, int) { caption = read_text(args[0]); });
    call_c(kSite, LoadAdvisors);
    watch(FR_DrawAdvisorPortrait, {4, 2, 2, 2}, [&](const uint32_t *args, int) {
        portrait = {args[1], args[2], args[3]};
    });
    const std::vector<std::string> captions = facts().strs("values.captions");
    struct Case {
        int16_t picture;
        int16_t src_x, w, h;
        bool own_port;
    };
    const Case cases[] = {
        {0, 0, 81, 116, false},
        {2, 162, 81, 116, false},
        {3, 0, 59, 102, true},
        {6, 0, 59, 102, true},
    };
    // A menu without a picture first: the pen and brush of the colours the
    // last menu set stay until the next one replaces them.
    g_messagePicture = -1;
    EXPECT_EQ(show("Title_A_B", {13}), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.picture);
        caption.clear();
        portrait.clear();
        draws().clear();
        const int objects = [] {
            int n = 0;
            for (const GdiObject *o : g_gdi_objs) n += o != nullptr;
            return n;
        }();
        g_messagePicture = c.picture;
        EXPECT_EQ(show("Title_A_B", {13}), 0);
        EXPECT_EQ(g_messagePicture, -1);
        // The copy to the dialog: the picture's rectangle at the left,
        // centred in the client height.
        const DrawOp *copy = nullptr;
        for (const DrawOp &d : draws())
            if (d.op == kDrawOpBitBlt && d.rect.left == 0 && d.src_x == c.src_x &&
                d.rect.right == c.w)
                copy = &d;
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->rect.bottom - copy->rect.top, c.h);
        EXPECT_EQ(copy->src_y, 0);
        EXPECT_EQ(copy->src_dc == mem, !c.own_port);
        EXPECT_EQ(caption, captions[static_cast<size_t>(c.picture)]);
        if (c.own_port)
            EXPECT_EQ(portrait, (std::vector<uint32_t>{uint32_t(c.picture - 3), 3, 3}));
        else
            EXPECT_TRUE(portrait.empty());
        // The picture port's colours 72 to 151 went into the master palette,
        // and no others: the strips' table, or the portrait port's own, new
        // one (its colours are the portrait drawing's, not done here).
        for (const int k : {72, 100, 151})
            EXPECT_EQ(master(k), c.own_port ? 0u : k | kStripGreen << 8 | (255u - k) << 16) << k;
        for (const int k : {71, 152}) EXPECT_EQ(master(k), 0u) << k;
        // The portrait's own port is closed again.
        int now = 0;
        for (const GdiObject *o : g_gdi_objs) now += o != nullptr;
        EXPECT_EQ(now, objects);
    }
}

TEST_F(MenuRunTest, SplittingStopsAtTheTwentyFourthChoice) {
    std::string text = "T";
    for (int n = 0; n < 26; ++n) text += "_C" + std::string(static_cast<size_t>(n % 5 + 1), 'w');
    const uint32_t at = put_text(text, 0x6000);
    const uint32_t slots = scratch(0x4000);
    const uint32_t widest = scratch(0x4100);
    g_graf = make_port(dialog, 0x3000);
    EXPECT_EQ(call_c(kSite, SplitMenuText, at, slots, widest), 24);
    EXPECT_EQ(read_text(at), "T");
    EXPECT_EQ(read_text(mem_rd32(slots)), "Cw");
    EXPECT_EQ(read_text(mem_rd32(fp_add(slots, 4 * 22))), "Cwww");
    // The 24th keeps the rest of the text, unsplit.
    EXPECT_EQ(read_text(mem_rd32(fp_add(slots, 4 * 23))), "Cwwww_Cwwwww_Cw");
    // The widest measured choice, above the minimum of a title (the 24th,
    // wider with the rest of the text, was not measured).
    const uint32_t probe = put_text("Cwwwww", 0x5000);
    const uint16_t widest_choice =
        static_cast<uint16_t>(w16_GetTextExtent(WindowPort{g_graf}.dc(), probe, 6));
    EXPECT_EQ(mem_rd16(widest), std::max<uint16_t>(widest_choice, static_cast<uint16_t>(rest(7))));
    // An empty title does not count.
    EXPECT_EQ(call_c(kSite, SplitMenuText, put_text("_Cw", 0x6000), slots, widest), 1);
    EXPECT_EQ(mem_rd16(widest),
              static_cast<uint16_t>(w16_GetTextExtent(WindowPort{g_graf}.dc(), probe, 2)));
}

TEST_F(MenuRunTest, TheTimerRunsForTheMenuOnly) {
    EXPECT_EQ(show("Title_A_B", {13}), 0);
    EXPECT_EQ(timer_period, w16_timer_period_ticks(100));
    EXPECT_FALSE(timer_at_close);
    // Its messages animate; a speaking leader too, with 12-pixel rows.
    watch(FR_AnimateLeaderPortrait, {});
    const size_t before = calls().size();
    g_leaderMood = 2;
    keys_after = 400;  // time for a few timer messages
    EXPECT_EQ(show("Title_A_B", {13}), 0);
    int animated = 0, leader = 0;
    for (size_t i = before; i < calls().size(); ++i) {
        animated += calls()[i].name == "UpdateActiveAnimation";
        leader += calls()[i].name == "AnimateLeaderPortrait";
    }
    EXPECT_GT(animated, 0);
    EXPECT_EQ(leader, animated);
    g_leaderMood = -1;
}

TEST_F(MenuRunTest, AnEmptyTitleLosesARowAndTheTitleControl) {
    EXPECT_EQ(show("Title_A_B", {13}), 0);
    ASSERT_NE(title_control, 0);
    const int32_t height = dialog_height, top = button_top;
    EXPECT_EQ(show("_A_B", {13}), 0);
    EXPECT_EQ(title_control, 0);
    EXPECT_LT(dialog_height, height);
    EXPECT_LT(button_top, top);
}

TEST_F(MenuRunTest, InListModeThePartsAreDrawnAsLines) {
    std::vector<std::string> drawn;
    watch(FR_DrawTextInRect, {4, 4, 2, 2},
          [&](const uint32_t *args, int) { drawn.push_back(read_text(args[0])); });
    g_messageUnderscoreAsList = 1;
    EXPECT_EQ(show("Report_First line_Second line", {13}), 0);
    EXPECT_EQ(drawn, (std::vector<std::string>{"First line", "Second line"}));
    for (uint16_t w : menu_windows) EXPECT_EQ(w, 0);  // no choice controls
    EXPECT_EQ(g_messageUnderscoreAsList, 0);
}

TEST_F(MenuRunTest, TheSunkenFrameIsDrawnInsideTheClientArea) {
    // The rectangle DrawSunkenFrame3 is given, read at its entry while the
    // menu box's frame holds it.
    std::vector<std::vector<int16_t>> frames;
    watch(FR_DrawSunkenFrame3, {4}, [&](const uint32_t *args, int) {
        std::vector<int16_t> r;
        for (int i = 0; i < 4; ++i)
            r.push_back(static_cast<int16_t>(mem_rd16(fp_add(args[0], 2 * i))));
        frames.push_back(r);
    });
    g_menuSunkenFrameMode = 1;
    EXPECT_EQ(show("Title_A_B", {13}), 0);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0][0], 3);
    EXPECT_EQ(frames[0][1], 3);
    EXPECT_GT(frames[0][2], 3);
    EXPECT_GT(frames[0][3], 3);
    // Every frame drawn is the same rectangle.
    for (const auto &r : frames) EXPECT_EQ(r, frames[0]);
    EXPECT_EQ(g_menuSunkenFrameMode, 0);
}

TEST_F(MenuRunTest, ADialogThatCannotOpenGivesMinusOne) {
    // No template to make the dialog from: GR_DialogOpen fails.
    load_no_dialogs();
    watch(FR_SetGameCursor, {2});
    EXPECT_EQ(show("Title_A_B", {}), -1);
    const std::vector<std::string> names = call_names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "GR_DialogClose"), 0);
    // Only the cursor the dialog opening sets: no menu box.
    std::vector<uint32_t> cursors;
    for (const GameCall &c : calls())
        if (c.name == "SetGameCursor") cursors.push_back(c.args.at(0));
    EXPECT_EQ(cursors, std::vector<uint32_t>{kNormalCursor});
}

// MenuZ called directly, as the game's own screens do: the fit flag is a
// byte, so a word whose low byte is 0 does not fit the dialog.
TEST_F(MenuRunTest, OnlyTheLowByteOfFitFits) {
    struct Case {
        int16_t fit;
        bool fitted;
    };
    const Case cases[] = {{0, false}, {1, true}, {0x100, false}, {0x201, true}};
    int32_t plain_width = -1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fit);
        const uint16_t hdlg = w16_CreateDialog(kInstance, 136, 0, kDlgProc);
        ASSERT_NE(hdlg, 0);
        const uint32_t port = make_port(hdlg, 0x3000);
        // Where the keyboard double finds the dialog's port.
        port_out = scratch(0x4000);
        mem_wr32(port_out, port);
        const W16Rect before = window_rect(hdlg);
        keys = {13};
        passes = 0;
        pump_paints();
        g_keyQueueCount = 0;
        set_message("Title_Alpha_Beta");
        EXPECT_EQ(call_c(kSite, MenuZ, port, g_messageText.addr, 0, 0, 1, c.fit, 0u), 0);
        EXPECT_TRUE(keys.empty());
        const int32_t width = dialog_rect.right - dialog_rect.left;
        if (c.fitted) {
            EXPECT_GT(width, before.right - before.left);
        } else {
            EXPECT_EQ(width, before.right - before.left);
            if (plain_width < 0) plain_width = width;
            EXPECT_EQ(width, plain_width);
        }
        w16_DestroyWindow(hdlg);
    }
}

TEST_F(MenuRunTest, WithoutATimerTheMenuWarnsAndRuns) {
    std::string warned;
    watch(FR_ShowErrorMessage, {4, 4},
          [&](const uint32_t *args, int) { warned = read_text(args[0]); });
    // The warning's box is answered with OK as it shows.
    for (uint16_t id = 1; id <= 16; ++id) w16_SetTimer(0, id, 1000, 0);  // every slot taken
    EXPECT_EQ(show("Title_A_B", {'2', 13}), 1);
    EXPECT_EQ(warned, kMenuNoTimerWarning);
    EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(MenuRunTest, TheMenuShowsItsChoicesAsRadiosUnderTheTitle) {
    EXPECT_EQ(show("Title_Alpha_Beta_Gamma", {13}), 0);
    ASSERT_FALSE(frame.empty());
    // Three choice controls of the radio class, the first marked, ids 500 up.
    int radios = 0;
    for (int n = 0; n < 24; ++n) {
        if (menu_windows[n] == 0) continue;
        ++radios;
        EXPECT_EQ(n < 3, true);
    }
    EXPECT_EQ(radios, 3);
    const IndexedPicture pic = screen_part(frame, dialog_rect);
    ASSERT_FALSE(pic.pixels.empty()) << "the dialog is off the screen";
    EXPECT_TRUE(matches_golden(pic, std::string(ZAN_GAME_GOLDEN_DIR) + "/menubox.png"));
}

}  // namespace menubox_test_cpp
