// Message boxes answered by scripted host input: the result of each way of
// answering every style, the default button, the box's keyboard, the mouse,
// closing, the loop ending on destruction or a quit message, the layout
// numbers of the lines, icon and buttons, the modality over the owner and
// other windows, boxes stacked inside a box's loop, the paint and the beep.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/host/host_event.h"
#include "platform/vm/vm_scratch.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_ctl.h"
#include "platform/w16/user/user_dlg.h"
#include "platform/w16/user/user_msgbox.h"
#include "tests/w16/menu_kit.h"

namespace msgbox_test_cpp {

constexpr uint16_t kCloseBox = 0xFFFF;  // a script step: close the box

// What the test saw of the box while it was open.
struct Shown {
    uint16_t box = 0;
    MsgBoxInfo info;
    W16Rect window;
    W16Rect client;
    std::string caption;
    std::vector<W16Rect> buttons;  // client coordinates
    std::vector<std::string> texts;
    std::vector<uint32_t> styles;
};

class MsgBoxTest : public MenuKit {
  protected:
    std::vector<Shown> shown;
    // Called once each box is shown, with its record.
    std::function<void(const Shown &)> on_shown;

    void SetUp() override {
        MenuKit::SetUp();
        on_event = [this](const ObsEvent &e) {
            MsgBoxInfo info;
            if (e.kind != OBS_WND_SHOW || w16_msgbox_info(e.window, &info) != 1) return;
            Shown s;
            s.box = e.window;
            s.info = info;
            s.window = window_rect(e.window);
            s.client = client_rect_screen(e.window);
            s.caption = w16_wnd_text(e.window);
            for (int i = 0; i < info.button_count; ++i) {
                W16Rect r = window_rect(info.buttons[i].window);
                r = W16Rect{static_cast<int16_t>(r.left - s.client.left),
                            static_cast<int16_t>(r.top - s.client.top),
                            static_cast<int16_t>(r.right - s.client.left),
                            static_cast<int16_t>(r.bottom - s.client.top)};
                s.buttons.push_back(r);
                s.texts.push_back(w16_wnd_text(info.buttons[i].window));
                s.styles.push_back(w16_wnd_style(info.buttons[i].window));
            }
            shown.push_back(s);
            if (on_shown) on_shown(shown.back());
        };
    }

    // MessageBox with the text and caption in emulated memory (null caption
    // when caption is null).
    static int16_t box(const char *message, const char *caption, uint16_t style,
                       uint16_t owner = 0) {
        const uint32_t t = text(message, 0x600);
        const uint32_t c = caption != nullptr ? text(caption, 0x500) : 0;
        return w16_MessageBox(owner, t, c, style);
    }
    // A key typed as the player types it (a letter with its character).
    static void type(char c) {
        const uint8_t vk = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
        press(vk, c);
    }
    // A click at the middle of a button of the box shown (from on_shown).
    static void click(const Shown &s, int button) {
        const W16Rect &r = s.buttons[static_cast<size_t>(button)];
        const int32_t x = s.client.left + (r.left + r.right) / 2;
        const int32_t y = s.client.top + (r.top + r.bottom) / 2;
        feed({mouse(HostEventType::MouseMove, x, y), mouse(HostEventType::LeftDown, x, y),
              mouse(HostEventType::LeftUp, x, y)});
    }
    static void close_request() {
        HostEvent e;
        e.type = static_cast<uint16_t>(HostEventType::Close);
        feed({e});
    }
    // A text of the system font exactly `width` pixels wide (no blanks).
    static std::string text_of_width(int32_t width) {
        std::vector<int32_t> best(static_cast<size_t>(width) + 1, -1);
        std::vector<char> last(static_cast<size_t>(width) + 1, 0);
        best[0] = 0;
        for (int32_t w = 1; w <= width; ++w) {
            for (char c = 'a'; c <= 'z'; ++c) {
                const char one[2] = {c, 0};
                const int32_t cw = sys_text_width(one);
                if (cw > 0 && cw <= w && best[static_cast<size_t>(w - cw)] >= 0) {
                    best[static_cast<size_t>(w)] = best[static_cast<size_t>(w - cw)] + 1;
                    last[static_cast<size_t>(w)] = c;
                    break;
                }
            }
        }
        std::string s;
        for (int32_t w = width; w > 0 && best[static_cast<size_t>(w)] >= 0;) {
            const char c = last[static_cast<size_t>(w)];
            s += c;
            const char one[2] = {c, 0};
            w -= sys_text_width(one);
        }
        EXPECT_EQ(sys_text_width(s.c_str()), width);
        return s;
    }
};

// ---- Answers ---------------------------------------------------------------------------------

TEST_F(MsgBoxTest, EveryStyleAnswersEachWayOfChoosing) {
    enum Way { kEnter, kEscape, kClose, kChar, kClick, kSpace, kTabEnter, kRightEnter, kShiftTab };
    struct Case {
        uint16_t style;
        Way way;
        char arg;  // a character, or the button clicked
        int16_t want;
    };
    const Case cases[] = {
        {MB_OK, kEnter, 0, IDOK},
        {MB_OK, kEscape, 0, IDOK},
        {MB_OK, kClose, 0, IDOK},
        {MB_OK, kClick, 0, IDOK},
        {MB_OK, kSpace, 0, IDOK},
        {MB_OKCANCEL, kEnter, 0, IDOK},
        {MB_OKCANCEL, kEscape, 0, IDCANCEL},
        {MB_OKCANCEL, kClose, 0, IDCANCEL},
        {MB_OKCANCEL, kClick, 1, IDCANCEL},
        {MB_OKCANCEL, kTabEnter, 0, IDCANCEL},
        {MB_OKCANCEL, kChar, 'o', IDCANCEL},  // OK has no mnemonic: Escape ends it
        {MB_ABORTRETRYIGNORE, kChar, 'a', IDABORT},
        {MB_ABORTRETRYIGNORE, kChar, 'R', IDRETRY},
        {MB_ABORTRETRYIGNORE, kChar, 'i', IDIGNORE},
        {MB_ABORTRETRYIGNORE, kEscape, 0, IDABORT},  // nothing, then Enter on Abort
        {MB_ABORTRETRYIGNORE, kClose, 0, IDABORT},
        {MB_ABORTRETRYIGNORE, kShiftTab, 0, IDIGNORE},
        {MB_YESNOCANCEL, kChar, 'y', IDYES},
        {MB_YESNOCANCEL, kChar, 'n', IDNO},
        {MB_YESNOCANCEL, kEscape, 0, IDCANCEL},
        {MB_YESNOCANCEL, kClick, 2, IDCANCEL},
        {MB_YESNOCANCEL, kRightEnter, 0, IDNO},
        {MB_YESNO, kChar, 'y', IDYES},
        {MB_YESNO, kChar, 'N', IDNO},
        {MB_YESNO, kEscape, 0, IDYES},  // nothing, then Enter on Yes
        {MB_YESNO, kClose, 0, IDYES},
        {MB_YESNO, kClick, 1, IDNO},
        {MB_RETRYCANCEL, kChar, 'r', IDRETRY},
        {MB_RETRYCANCEL, kEscape, 0, IDCANCEL},
        {MB_RETRYCANCEL, kClose, 0, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON2, kEnter, 0, IDNO},
        {MB_YESNO | MB_DEFBUTTON3, kEnter, 0, IDYES},  // no third button: the first
        {MB_YESNOCANCEL | MB_DEFBUTTON3, kEnter, 0, IDCANCEL},
        {0x000E, kEnter, 0, IDOK},  // a type above 5 is MB_OK
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " way " << c.way << " " << c.arg);
        on_shown = [&](const Shown &s) {
            switch (c.way) {
                case kEnter:
                    press(VK_RETURN);
                    break;
                case kEscape:
                    press(VK_ESCAPE);
                    press(VK_RETURN);  // when Escape chose nothing
                    break;
                case kClose:
                    close_request();
                    press(VK_RETURN);  // when closing chose nothing
                    break;
                case kChar:
                    type(c.arg);
                    press(VK_ESCAPE);  // when the letter chose nothing
                    break;
                case kClick:
                    click(s, c.arg);
                    break;
                case kSpace:
                    press(VK_SPACE, ' ');
                    break;
                case kTabEnter:
                    press(VK_TAB);
                    press(VK_RETURN);
                    break;
                case kRightEnter:
                    press(VK_RIGHT);
                    press(VK_RETURN);
                    break;
                case kShiftTab:
                    feed({key_down(VK_SHIFT), key_down(VK_TAB), key_up(VK_TAB), key_up(VK_SHIFT)});
                    press(VK_RETURN);
                    break;
            }
        };
        shown.clear();
        EXPECT_EQ(box("Question?", "Box", c.style), c.want);
        EXPECT_EQ(shown.size(), 1u);
        EXPECT_EQ(g_mb, nullptr);
        EXPECT_FALSE(w16_wnd_exists(shown.empty() ? 0 : shown[0].box));
        w16_queue_reset();
    }
}

TEST_F(MsgBoxTest, ButtonsLabelsAndTheirFocusFollowTheStyle) {
    const struct {
        uint16_t style;
        std::vector<std::string> labels;
        int def;
    } cases[] = {
        {MB_OK, {"OK"}, 0},
        {MB_OKCANCEL | MB_DEFBUTTON2, {"OK", "Cancel"}, 1},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {"Abort", "Retry", "Ignore"}, 2},
        {MB_YESNOCANCEL, {"Yes", "No", "Cancel"}, 0},
        {MB_YESNO | MB_DEFBUTTON3, {"Yes", "No"}, 0},
        {MB_RETRYCANCEL, {"Retry", "Cancel"}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.style);
        on_shown = [](const Shown &) { press(VK_ESCAPE), press(VK_RETURN); };
        shown.clear();
        box("x", "y", c.style);
        ASSERT_EQ(shown.size(), 1u);
        const MsgBoxInfo &info = shown[0].info;
        ASSERT_EQ(info.button_count, c.labels.size());
        EXPECT_EQ(info.default_button, c.def);
        for (size_t i = 0; i < c.labels.size(); ++i) {
            EXPECT_EQ(info.buttons[i].label, c.labels[i]);
            EXPECT_EQ(shown[0].texts[i], c.labels[i]);
            const bool def = static_cast<int>(i) == c.def;
            EXPECT_EQ(shown[0].styles[i] & 0xF, def ? BS_DEFPUSHBUTTON : 0u);
        }
        w16_queue_reset();
    }
}

TEST_F(MsgBoxTest, TabAndArrowsWrapRoundTheButtons) {
    std::vector<uint16_t> focus;
    on_shown = [&](const Shown &s) {
        (void)s;
        press(VK_TAB);
        press(VK_TAB);
        press(VK_TAB);  // from the last to the first
        feed({key_down(VK_SHIFT), key_down(VK_TAB), key_up(VK_TAB), key_up(VK_SHIFT)});
        press(VK_LEFT);
        press(VK_DOWN);
        press(VK_UP);
        press(VK_RETURN);
    };
    // The focus as it changes, seen through the buttons' focus notifications.
    MenuKit::on_event = [&, base = MenuKit::on_event](const ObsEvent &e) {
        base(e);
        if (e.kind == OBS_FOCUS && e.window != 0) focus.push_back(e.window);
    };
    EXPECT_EQ(box("Choose", "Box", MB_YESNOCANCEL), IDNO);
    ASSERT_EQ(shown.size(), 1u);
    const uint16_t yes = shown[0].info.buttons[0].window, no = shown[0].info.buttons[1].window,
                   cancel = shown[0].info.buttons[2].window;
    focus.erase(focus.begin(), std::find(focus.begin(), focus.end(), yes));
    EXPECT_EQ(focus, (std::vector<uint16_t>{yes, no, cancel, yes, cancel, no, cancel, no}));
}

// The box's procedure takes the first command of one of its buttons: a
// notification (high word of lParam set) or another id is ignored, and so is
// anything after the first choice.
TEST_F(MsgBoxTest, OnlyTheFirstPlainCommandOfABoxButtonChooses) {
    const struct {
        std::vector<std::pair<uint16_t, uint32_t>> sent;  // WM_COMMAND, or WM_CLOSE as 0
        int16_t want;
    } cases[] = {
        {{{IDNO, 0x00010000}}, IDCANCEL},  // a notification: then Escape
        {{{IDOK, 0}}, IDCANCEL},           // no OK button in the box
        {{{IDNO, 0}, {IDYES, 0}}, IDNO},
        {{{IDYES, 0}, {0, 0}}, IDYES},  // closing after the choice changes nothing
        {{{0, 0}, {IDNO, 0}}, IDCANCEL},
    };
    for (const auto &c : cases) {
        on_shown = [&c](const Shown &s) {
            for (const auto &[id, lparam] : c.sent) {
                if (id == 0) {
                    EXPECT_EQ(w16_SendMessage(s.box, WM_CLOSE, 0, 0), 0);
                } else {
                    EXPECT_EQ(w16_SendMessage(s.box, WM_COMMAND, id, static_cast<int32_t>(lparam)),
                              0);
                }
            }
            press(VK_ESCAPE);
        };
        shown.clear();
        EXPECT_EQ(box("Which?", "Commands", MB_YESNOCANCEL), c.want);
        w16_queue_reset();
    }
}

TEST_F(MsgBoxTest, AQuitMessageEndsTheBoxAndStaysPending) {
    on_shown = [](const Shown &) { w16_PostQuitMessage(7); };
    EXPECT_EQ(box("Bye", "Box", MB_YESNO), IDCANCEL);
    EXPECT_EQ(w16_queue_quit_pending(), 1);
    EXPECT_EQ(g_quit_code, 7);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(w16_wnd_exists(shown[0].box));
}

TEST_F(MsgBoxTest, ABoxDestroyedBySomeoneElseEndsWithCancel) {
    register_class("Owner");
    const uint16_t owner = create("Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200);
    // The owner's procedure destroys the box when it gets a message of ours.
    answer = [](const Seen &s, uint32_t *r) {
        if (s.message != 0x0500) return false;
        w16_DestroyWindow(static_cast<uint16_t>(s.wparam));
        *r = 0;
        return true;
    };
    on_shown = [owner](const Shown &s) { w16_queue_post(owner, 0x0500, s.box, 0); };
    EXPECT_EQ(box("Going", "Box", MB_YESNO, owner), IDCANCEL);
    EXPECT_TRUE(w16_IsWindowEnabled(owner));
}

// Without room in the scratch memory for its MSG the box runs no loop: it
// ends with IDCANCEL at once, and what it disabled is enabled again.
TEST_F(MsgBoxTest, WithoutScratchRoomTheBoxEndsWithCancelAndFreesItsOwner) {
    register_class("Owner");
    const uint16_t owner = create("Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200);
    const uint16_t other = create("Owner", WS_POPUP | WS_VISIBLE, 400, 10, 100, 100);
    const uint32_t t = text("No room", 0x600);
    const uint32_t c = text("Box", 0x500);
    const uint32_t mark = w16_scratch_mark();
    ASSERT_NE(w16_scratch_alloc(0x10000 - g_scratch_top), 0u);
    const int16_t result = w16_MessageBox(owner, t, c, MB_YESNO | MB_SYSTEMMODAL);
    w16_scratch_release(mark);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(w16_IsWindowEnabled(owner));
    EXPECT_TRUE(w16_IsWindowEnabled(other));
    EXPECT_EQ(g_mb, nullptr);
    for (const Shown &s : shown) EXPECT_FALSE(w16_wnd_exists(s.box));
}

// ---- Layout ----------------------------------------------------------------------------------

TEST_F(MsgBoxTest, TheWorkedExampleAnOkBoxWithOneLine100PixelsWide) {
    ASSERT_EQ(sys_font_h(), 16);
    on_shown = [](const Shown &) { press(VK_RETURN); };
    box(text_of_width(100).c_str(), "Example", MB_OK);
    ASSERT_EQ(shown.size(), 1u);
    const Shown &s = shown[0];
    EXPECT_EQ(s.client.right - s.client.left, 132);
    EXPECT_EQ(s.client.bottom - s.client.top, 92);  // content 48 + 28 + 16
    EXPECT_EQ(s.buttons[0], (W16Rect{26, 48, 106, 76}));
    EXPECT_EQ(s.info.text_x, 16);
    EXPECT_EQ(s.info.text_y, 16);
    EXPECT_EQ(s.info.icon, 0);
    // Centred on the screen.
    const int32_t ww = s.window.right - s.window.left, wh = s.window.bottom - s.window.top;
    EXPECT_EQ(s.window.left, (640 - ww) / 2);
    EXPECT_EQ(s.window.top, (480 - wh) / 2);
}

// The box's numbers by button count, text width, icon and line count: the
// client size, where the text starts, the buttons' left edges and top, and
// the window (4 pixels of modal frame, 19 of caption) centred on the
// 640 x 480 screen.
TEST_F(MsgBoxTest, LayoutNumbersForEachButtonCountIconAndTextSize) {
    ASSERT_EQ(sys_font_h(), 16);
    const struct {
        uint16_t style;
        int32_t text_w;  // one line this wide; 0: `lines` short lines
        int lines;
        int32_t client_w, client_h, text_x, text_y;
        std::vector<int16_t> lefts;
        int16_t top;
        W16Rect window;
    } cases[] = {
        {MB_OK, 100, 1, 132, 92, 16, 16, {26}, 48, {250, 180, 390, 299}},
        {MB_OKCANCEL, 100, 1, 200, 92, 16, 16, {16, 104}, 48, {216, 180, 424, 299}},
        {MB_ABORTRETRYIGNORE, 100, 1, 288, 92, 16, 16, {16, 104, 192}, 48, {172, 180, 468, 299}},
        {MB_YESNO, 300, 1, 332, 92, 16, 16, {82, 170}, 48, {150, 180, 490, 299}},
        {MB_OK, 302, 1, 334, 92, 16, 16, {127}, 48, {149, 180, 491, 299}},
        {MB_YESNOCANCEL | MB_ICONASTERISK,
         302,
         1,
         382,
         108,
         64,
         24,
         {63, 151, 239},
         64,
         {125, 172, 515, 307}},
        // Two lines are 32 pixels, more than the icon's 31: the text at 16.
        {MB_OK | MB_ICONQUESTION, 0, 2, 112, 108, 64, 16, {16}, 64, {260, 172, 380, 307}},
        {MB_RETRYCANCEL, 0, 3, 200, 124, 16, 16, {16, 104}, 80, {216, 164, 424, 315}},
        // 24 lines make a window taller than the screen: it starts above it.
        {MB_OK, 0, 24, 112, 460, 16, 16, {16}, 416, {260, -3, 380, 484}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "style " << c.style << " width " << c.text_w << " lines " << c.lines);
        std::string message = c.text_w > 0 ? text_of_width(c.text_w) : "";
        for (int i = 0; c.text_w == 0 && i < c.lines; ++i) message += i == 0 ? "l" : "\nl";
        on_shown = [](const Shown &) { press(VK_ESCAPE), press(VK_RETURN); };
        shown.clear();
        box(message.c_str(), "Layout", c.style);
        ASSERT_EQ(shown.size(), 1u);
        const Shown &s = shown[0];
        EXPECT_EQ(s.info.line_count, c.lines);
        EXPECT_EQ(s.client.right - s.client.left, c.client_w);
        EXPECT_EQ(s.client.bottom - s.client.top, c.client_h);
        EXPECT_EQ(s.info.text_x, c.text_x);
        EXPECT_EQ(s.info.text_y, c.text_y);
        ASSERT_EQ(s.buttons.size(), c.lefts.size());
        for (size_t i = 0; i < c.lefts.size(); ++i) {
            EXPECT_EQ(s.buttons[i],
                      (W16Rect{c.lefts[i], c.top, static_cast<int16_t>(c.lefts[i] + 80),
                               static_cast<int16_t>(c.top + 28)}));
        }
        EXPECT_EQ(s.window, c.window);
        w16_queue_reset();
    }
}

TEST_F(MsgBoxTest, AnIconBoxWithOneLineCentresTheTextBesideTheIcon) {
    on_shown = [](const Shown &) { press(VK_RETURN); };
    box(text_of_width(100).c_str(), "Icon", MB_ICONEXCLAMATION | MB_OKCANCEL);
    ASSERT_EQ(shown.size(), 1u);
    const Shown &s = shown[0];
    EXPECT_EQ(s.info.icon, MB_ICONEXCLAMATION);
    EXPECT_EQ(s.info.text_x, 64);
    EXPECT_EQ(s.info.text_y, 24);
    EXPECT_EQ(s.buttons[0].top, 64);
    EXPECT_EQ(s.client.right - s.client.left, 200);  // 2 x 88 + 24 > 64 + 100 + 16
    // Three lines (48 pixels) are taller than the icon: the text at 16.
    shown.clear();
    box("a\nb\nc", "Icon", MB_ICONHAND);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].info.text_y, 16);
    EXPECT_EQ(shown[0].buttons[0].top, 80);
}

TEST_F(MsgBoxTest, At24LinesTheRestOnlyWidensTheBox) {
    std::string message;
    for (int i = 0; i < 30; ++i) {
        message += i == 27 ? text_of_width(300) : "line " + std::to_string(i);
        message += i % 2 == 0 ? "\r\n" : "\n";
    }
    message.pop_back();
    on_shown = [](const Shown &) { press(VK_RETURN); };
    box(message.c_str(), "Long", MB_OK);
    ASSERT_EQ(shown.size(), 1u);
    const Shown &s = shown[0];
    EXPECT_EQ(s.info.line_count, 24);
    EXPECT_STREQ(s.info.lines[0], "line 0");
    EXPECT_STREQ(s.info.lines[23], "line 23");
    EXPECT_EQ(s.client.right - s.client.left, 16 + 300 + 16);
    EXPECT_EQ(s.client.bottom - s.client.top, 24 * 16 + 32 + 28 + 16);
}

TEST_F(MsgBoxTest, LongLinesBreakAtTheLastBlankThatFitsElseMidWord) {
    const std::string word = text_of_width(150);  // no blanks
    const std::string run = word + word + word;   // 450 pixels
    const std::string words = word + " " + word + " " + word;
    on_shown = [](const Shown &) { press(VK_RETURN); };
    box(run.c_str(), "Run", MB_OK);
    box(words.c_str(), "Words", MB_OK);
    ASSERT_EQ(shown.size(), 2u);
    // Without a blank: the first line holds the characters that stay below
    // 401 pixels.
    const MsgBoxInfo &a = shown[0].info;
    ASSERT_EQ(a.line_count, 2);
    const std::string first = a.lines[0];
    EXPECT_LT(sys_text_width(first.c_str()), 401);
    EXPECT_GE(sys_text_width((first + run[first.size()]).c_str()), 401);
    EXPECT_EQ(first + a.lines[1], run);
    // With blanks: at the last blank that fits, the blank dropped.
    const MsgBoxInfo &b = shown[1].info;
    ASSERT_EQ(b.line_count, 2);
    EXPECT_EQ(std::string(b.lines[0]), word + " " + word);
    EXPECT_EQ(std::string(b.lines[1]), word);
}

// Line breaking: 400 pixels still fit; a break at a run of blanks falls at
// its last blank (the blanks before it stay on the line, those after are
// skipped); line feeds end pieces (an empty piece is an empty line); only a
// carriage return that ends a piece is dropped; a piece's own leading
// blanks stay.
TEST_F(MsgBoxTest, LinesBreakAtPiecesAndAtTheLastBlankThatFits) {
    const std::string w400 = text_of_width(400);
    const std::string w150 = text_of_width(150);
    ASSERT_EQ(sys_text_width(" "), 6);
    const struct {
        std::string text;
        std::vector<std::string> lines;
        int32_t client_w;
    } cases[] = {
        {w400, {w400}, 432},
        {w150 + " " + w150 + "    " + w150, {w150 + " " + w150 + "   ", w150}, 16 + 324 + 16},
        {"ab\n", {"ab", ""}, 112},
        {"\n", {"", ""}, 112},
        {"ab\r\ncd\r", {"ab", "cd"}, 112},
        {"a\rb", {"a\rb"}, 112},
        {"  ab", {"  ab"}, 112},
    };
    on_shown = [](const Shown &) { press(VK_RETURN); };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        shown.clear();
        box(c.text.c_str(), "Lines", MB_OK);
        ASSERT_EQ(shown.size(), 1u);
        const MsgBoxInfo &info = shown[0].info;
        std::vector<std::string> lines;
        for (int i = 0; i < info.line_count; ++i) lines.emplace_back(info.lines[i]);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(shown[0].client.right - shown[0].client.left, c.client_w);
    }
}

// Keys when no button has the focus start from the default button; a
// character is a mnemonic only as a whole: one with a high byte is none.
TEST_F(MsgBoxTest, KeysWithoutAFocusedButtonStartFromTheDefault) {
    enum Step { kEnter, kTab, kLeft, kWide };
    const struct {
        std::vector<Step> steps;
        int16_t want;
    } cases[] = {
        {{kEnter}, IDNO},
        {{kTab, kEnter}, IDCANCEL},
        {{kLeft, kEnter}, IDYES},
        {{kWide, kEnter}, IDNO},  // 0x159 is no 'Y'
    };
    for (const auto &c : cases) {
        on_shown = [&c](const Shown &s) {
            w16_SetFocus(s.box);
            ASSERT_EQ(w16_wnd_focus(), s.box);
            for (const Step step : c.steps) {
                switch (step) {
                    case kEnter:
                        press(VK_RETURN);
                        break;
                    case kTab:
                        press(VK_TAB);
                        break;
                    case kLeft:
                        press(VK_LEFT);
                        break;
                    case kWide:
                        w16_queue_post(s.box, WM_CHAR, 0x159, 0);
                        break;
                }
            }
        };
        shown.clear();
        EXPECT_EQ(box("Sure?", "Keys", MB_YESNOCANCEL | MB_DEFBUTTON2), c.want);
        w16_queue_reset();
    }
}

TEST_F(MsgBoxTest, ANullCaptionShowsErrorAndANullTextNoLine) {
    on_shown = [](const Shown &) { press(VK_RETURN); };
    EXPECT_EQ(w16_MessageBox(0, 0, 0, MB_OK), IDOK);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Error");
    EXPECT_EQ(shown[0].info.line_count, 1);
    EXPECT_STREQ(shown[0].info.lines[0], "");
}

// ---- Modality, stacking, drawing ---------------------------------------------------------

TEST_F(MsgBoxTest, TheOwnersTopLevelWindowIsDisabledAndTheFocusComesBack) {
    register_class("Owner");
    const uint16_t owner = create("Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200);
    const uint16_t child = create("Owner", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, owner);
    const uint16_t other = create("Owner", WS_POPUP | WS_VISIBLE, 400, 10, 100, 100);
    w16_SetFocus(child);
    bool owner_enabled = true, other_enabled = false;
    on_shown = [&](const Shown &s) {
        owner_enabled = w16_IsWindowEnabled(owner) != 0;
        other_enabled = w16_IsWindowEnabled(other) != 0;
        EXPECT_EQ(w16_GetWindowWord(s.box, -8), owner);  // owned by the top-level window
        press(VK_RETURN);
    };
    EXPECT_EQ(box("Owned", "Box", MB_OK, child), IDOK);
    EXPECT_FALSE(owner_enabled);
    EXPECT_TRUE(other_enabled);
    EXPECT_TRUE(w16_IsWindowEnabled(owner));
    EXPECT_EQ(w16_wnd_focus(), child);
    // System modal: every other visible top-level window too.
    EXPECT_EQ(box("System", "Box", MB_OK | MB_SYSTEMMODAL, child), IDOK);
    EXPECT_FALSE(owner_enabled);
    EXPECT_FALSE(other_enabled);
    EXPECT_TRUE(w16_IsWindowEnabled(owner));
    EXPECT_TRUE(w16_IsWindowEnabled(other));
    // A window disabled before stays disabled.
    w16_EnableWindow(other, 0);
    EXPECT_EQ(box("Task", "Box", MB_OK | MB_TASKMODAL, owner), IDOK);
    EXPECT_FALSE(w16_IsWindowEnabled(other));
}

TEST_F(MsgBoxTest, ABoxOpenedInsideABoxsLoopEndsFirst) {
    register_class("Owner");
    const uint16_t owner = create("Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200);
    int16_t inner = 0;
    std::vector<size_t> depth;
    answer = [&](const Seen &s, uint32_t *r) {
        if (s.message != 0x0500) return false;
        inner = box("Inner", "Inner", MB_YESNO, owner);
        *r = 0;
        return true;
    };
    // The outer box makes the owner open the inner one; the inner box takes
    // the letter n and ends, then the outer one takes Enter.
    on_shown = [&, first = true](const Shown &) mutable {
        size_t n = 0;
        for (const MsgBoxRecord *m = g_mb; m != nullptr; m = m->next) ++n;
        depth.push_back(n);
        if (first) {
            first = false;
            w16_queue_post(owner, 0x0500, 0, 0);
        } else {
            type('n');
            press(VK_RETURN);
        }
    };
    EXPECT_EQ(box("Outer", "Outer", MB_OKCANCEL, owner), IDOK);
    EXPECT_EQ(inner, IDNO);
    EXPECT_EQ(depth, (std::vector<size_t>{1, 2}));
    EXPECT_EQ(g_mb, nullptr);
}

TEST_F(MsgBoxTest, TheBoxPaintsItsIconAndTextAndBeeps) {
    const struct {
        uint16_t icon;
        uint32_t square;
        uint32_t glyph;
    } cases[] = {{MB_ICONHAND, 0x0000FF, 0xFFFFFF},
                 {MB_ICONQUESTION, 0xFFFFFF, 0},
                 {MB_ICONEXCLAMATION, 0x00FFFF, 0},
                 {MB_ICONASTERISK, 0xFFFFFF, 0xFF0000}};
    // The box is looked at once it has drawn its text, the last thing it
    // paints.
    const uint32_t *square = nullptr;
    const uint32_t *glyph = nullptr;
    bool looked = false;
    on_shown = [](const Shown &) { press(VK_RETURN); };
    MenuKit::on_event = [&, base = MenuKit::on_event](const ObsEvent &e) {
        base(e);
        if (e.kind != OBS_DRAW || e.p.draw->op != kDrawOpTextOut || shown.empty() ||
            e.window != shown.back().box || e.p.draw->text_len < 2) {
            return;
        }
        looked = true;
        const int32_t x = shown.back().client.left, y = shown.back().client.top;
        EXPECT_EQ(pixel(x + 16, y + 16), slot(0));  // the black frame
        EXPECT_EQ(pixel(x + 47, y + 47), slot(0));
        EXPECT_EQ(pixel(x + 18, y + 18), slot(*square));   // the square
        EXPECT_EQ(pixel(x + 15, y + 15), slot(0xFFFFFF));  // the box's background
        int glyph_pixels = 0;                              // the glyph inside the square
        for (int32_t dx = 17; dx < 47; ++dx) {
            for (int32_t dy = 17; dy < 47; ++dy)
                glyph_pixels += pixel(x + dx, y + dy) == slot(*glyph);
        }
        EXPECT_GT(glyph_pixels, 0);
        bool ink = false;  // some of the text's black pixels
        for (int32_t dx = 0; dx < 40 && !ink; ++dx) {
            for (int32_t dy = 0; dy < 16 && !ink; ++dy) {
                ink = pixel(x + 64 + dx, y + 24 + dy) == slot(0);
            }
        }
        EXPECT_TRUE(ink);
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.icon);
        const int beeps = headless_beeps();
        square = &c.square;
        glyph = &c.glyph;
        looked = false;
        events.clear();
        box("Mind the text", "Icon", c.icon);
        EXPECT_TRUE(looked);
        EXPECT_EQ(headless_beeps(), beeps + 1);
        const std::vector<ObsEvent> beep = events_of(OBS_BEEP);
        ASSERT_EQ(beep.size(), 1u);
        EXPECT_EQ(beep[0].p.sound.flags, c.icon);
    }
}

}  // namespace msgbox_test_cpp
