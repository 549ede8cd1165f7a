// The window through the headless backend: the automatic scale, the saved
// placement and its text, full screen and the windowed placement, the view
// buffer following the view, and what each notice of the window system does.
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/host/host_input.h"
#include "platform/host/host_present.h"
#include "platform/host/host_time.h"
#include "platform/host/host_view.h"
#include "platform/host/host_window.h"
#include "tests/support/zan_test.h"

namespace host_window_test {

// What the presentation and input arrival were told, in order.
std::vector<std::string> g_told;
// Counts calls of the settings hook, which stands for one save of the settings. SetUp sets it back
// to zero, so the tests compare it with absolute numbers.
int g_settings = 0;

void tell(const std::string &what) {
    g_told.push_back(what);
}

// Gives the tests recording hooks in place of the real presentation, and a 1920 x 1080 screen at
// scale 1 and 60 Hz. Window frames there are 40 points taller than their content, which is where
// the 40 in many expected numbers comes from.
class Window : public ZanTest {
  protected:
    // The host keeps the address of this struct, not a copy: TheOptionsReachThePresentation
    // assigns more hooks after SetUp and expects them to be called.
    HostPresentHooks hooks;
    void SetUp() override {
        ZanTest::SetUp();
        g_told.clear();
        g_settings = 0;
        // The unary plus turns a lambda without captures into a plain function pointer. Such a
        // pointer carries no state, so the hooks record into the globals above.
        hooks.reset = +[] { tell("reset"); };
        // Null bits mean that the presentation is to let go of its buffer; that is recorded as
        // "view none", without the size.
        hooks.set_view = +[](uint32_t *bits, int32_t w, int32_t h) {
            tell(bits ? "view " + std::to_string(w) + "x" + std::to_string(h) : "view none");
        };
        hooks.set_screen = +[](int32_t w, int32_t h) {
            tell("screen " + std::to_string(w) + "x" + std::to_string(h));
        };
        // The period is in microseconds: 60 Hz gives 1000000 / 60, rounded to 16667.
        hooks.set_tick_clock =
            +[](int32_t, int32_t period) { tell("tick " + std::to_string(period)); };
        hooks.arrive_focus_lost = +[] { tell("focus lost"); };
        hooks.arrive_capture_lost = +[] { tell("capture lost"); };
        hooks.arrive_key = +[](const KeyArrival &k) {
            tell(std::string(k.down ? "key down " : "key up ") + std::to_string(k.vk) + "/" +
                 std::to_string(k.scan));
        };
        host_set_present_hooks(&hooks);
        hm_set_settings_hook(+[] { ++g_settings; });
        headless_set_screen(1920, 1080, 1, 60);
        headless_set_frame_allowance(0, 40);
    }
    // Gives the placement as one string to compare, with " max" appended when the maximised flag
    // is set.
    std::string placement() {
        char text[kPlacementBytes];
        // Starts nonzero on purpose: if hm_placement succeeded without writing the flag, " max"
        // would appear and the comparisons would fail.
        int32_t max = -1;
        if (!hm_placement(text, sizeof text, &max)) return "none";
        return std::string(text) + (max ? " max" : "");
    }
};

// The view is a multiple of 640 x 480 device pixels, while the visible area is in points. With
// 2560 x 1560 visible, step 3 needs 1440 + 40 = 1480 points of height and fits; step 4 needs 1960
// and does not. In the last row step 10 would still fit, so it shows the cap.
TEST_F(Window, TheAutomaticScaleIsTheLargestWholeStepThatFitsTheVisibleScreen) {
    struct Case {
        double w, h, scale, visible_w, visible_h;
        int32_t want_w, want_h;  // view in device pixels
    } cases[] = {
        // 1280 x 960 plus the title bar fits, 1920 x 1440 does not: 2.
        {1920, 1080, 1, 1920, 1000, 1280, 960},
        {1920, 1080, 1, 1920, 999, 640, 480},  // 960 + 40 is one point too tall: 1
        {2560, 1600, 1, 2560, 1560, 1920, 1440},
        {1440, 900, 2, 1440, 875, 1920, 1440},    // points: 960 x 720 at 2 device pixels each
        {7000, 5000, 1, 7000, 5000, 5120, 3840},  // never above 8
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.visible_w) + "x" + std::to_string(c.visible_h));
        host_window_reset();
        // This drops the screen as well, which the case without a screen below depends on. The
        // screen therefore has to be described again after the reset and before the window is
        // created.
        headless_reset();
        headless_set_frame_allowance(0, 40);
        headless_set_screen(c.w, c.h, c.scale, 60);
        headless_set_visible(c.visible_w, c.visible_h);
        ASSERT_EQ(hm_create_window(0, 0, 0, 0), 0);
        EXPECT_EQ(g_vw, c.want_w);
        EXPECT_EQ(g_vh, c.want_h);
    }
    // Without a screen: 1.
    host_window_reset();
    headless_reset();
    ASSERT_EQ(hm_create_window(0, 0, 0, 0), 0);
    EXPECT_EQ(g_vw, 640);
    EXPECT_EQ(g_vh, 480);
}

TEST_F(Window, AGivenScaleOrSizeIsTakenInDevicePixels) {
    headless_set_screen(1440, 900, 2, 60);
    // Scale 3 gives 3 x 640 by 3 x 480 device pixels, whatever the scale of the screen. On this
    // screen that is 960 x 720 points.
    ASSERT_EQ(hm_create_window(3, 0, 0, 0), 0);
    EXPECT_EQ(g_vw, 1920);
    EXPECT_EQ(g_vh, 1440);
    host_window_reset();
    headless_reset();
    headless_set_screen(1440, 900, 2, 60);
    ASSERT_EQ(hm_create_window(0, 800, 600, 0), 0);
    EXPECT_EQ(g_vw, 800);
    EXPECT_EQ(g_vh, 600);
    HostWindowFrame f;
    ASSERT_TRUE(g_headless_backend.window_frame(&f));
    // The view is counted in device pixels but the window frame in points: 800 / 2 = 400. The
    // minimum follows the same rule, 640 x 480 device pixels becoming 320 x 240 points.
    EXPECT_EQ(f.width, 400);  // points
    double min_w = 0, min_h = 0;
    headless_window_min(&min_w, &min_h);
    EXPECT_EQ(min_w, 320);
    EXPECT_EQ(min_h, 240);
    EXPECT_STREQ(headless_window_title(), "Zanovia 64bit");
}

TEST_F(Window, CreationTellsThePresentationInOrderAndShowsTheWindow) {
    ASSERT_EQ(hm_create_window(1, 0, 0, 0), 0);
    // The order is part of the contract: the presentation is reset and detached from any buffer
    // first, then learns the screen, then gets the new buffer, and last the tick period.
    EXPECT_EQ(g_told, (std::vector<std::string>{"reset", "view none", "screen 1920x1080",
                                                "view 640x480", "tick 16667"}));
    EXPECT_EQ(headless_activations(), 1);
    // The view buffer is black and is what the view shows.
    for (int32_t i = 0; i < g_vw * g_vh; ++i) ASSERT_EQ(g_bits[i], 0u);
    EXPECT_EQ(g_full, 0);
    // Creating a window must not count as a change by the user, so nothing is saved yet.
    EXPECT_EQ(g_settings, 0);
}

TEST_F(Window, AWindowThatCannotBeMadeIsMinusTwo) {
    // A refused window must leave no view buffer behind either, so g_bits stays null.
    headless_refuse_window(true);
    EXPECT_EQ(hm_create_window(0, 0, 0, 0), -2);
    EXPECT_EQ(g_bits, nullptr);
}

TEST_F(Window, TheSavedPlacementIsUsedOnlyWithoutScaleAndSize) {
    // Any nonzero flag means maximised and is returned as 1, here from 7. The result is that flag
    // and not a sign of success: readable text with flag 0 returns 0 in the cases below.
    EXPECT_EQ(hm_set_placement("100 50 800 600 0 0 1920 1080", 7), 1);
    ASSERT_EQ(hm_create_window(0, 0, 0, 0), 0);
    // Maximised, the content fills the screen below the title bar, 1080 - 40 = 1040, instead of
    // the saved 800 x 600.
    EXPECT_EQ(placement(), "0 0 1920 1040 0 0 1920 1080 max") << "maximised as it was saved";
    EXPECT_EQ(g_vw, 1920);
    EXPECT_EQ(g_vh, 1040);

    // A given scale or size discards the saved position too, and the window is centred with its
    // title bar counted: for 1000 x 700, x = (1920 - 1000) / 2 = 460 and y = (1080 - 700 - 40) / 2
    // = 170. Four numbers suffice as saved text; the screen part is then filled in from the
    // current screen.
    struct Case {
        int32_t scale, w, h;
        const char *saved;
        const char *want;
    } cases[] = {
        {0, 0, 0, "100 50 800 600 0 0 1920 1080", "100 50 800 600 0 0 1920 1080"},
        {0, 0, 0, "100 50 800 600", "100 50 800 600 0 0 1920 1080"},
        {0, 1000, 700, "100 50 800 600 0 0 1920 1080", "460 170 1000 700 0 0 1920 1080"},
        {1, 0, 0, "100 50 800 600 0 0 1920 1080", "640 280 640 480 0 0 1920 1080"},
        {0, 0, 0, "100 50 zero 600", "320 40 1280 960 0 0 1920 1080"},  // unreadable: centred
        {0, 0, 0, "100 50 100 60", "100 50 640 480 0 0 1920 1080"},     // never below the minimum
        // Never beyond the work area: a hand-edited or stale size.
        {0, 0, 0, "0 0 100 2147483647", "0 0 640 1080 0 0 1920 1080"},
        {0, 0, 0, "0 0 20000 20000", "0 0 1920 1080 0 0 1920 1080"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.saved);
        host_window_reset();
        headless_reset();
        headless_set_screen(1920, 1080, 1, 60);
        headless_set_frame_allowance(0, 40);
        EXPECT_EQ(hm_set_placement(c.saved, 0), 0);
        ASSERT_EQ(hm_create_window(c.scale, c.w, c.h, 0), 0);
        EXPECT_EQ(placement(), c.want);
    }
}

// Checks the clamp alone, without a window. It cuts sizes downwards and leaves the position as it
// is; a height of 5 stays 5, because raising a size to the minimum is not done here. A work area
// of zero counts as unknown, not as a limit of zero.
TEST(Placement, ASavedSizeIsCutToTheWorkAreaAndTheLimit) {
    struct Case {
        int32_t w, h;
        double area_w, area_h;
        int32_t want_w, want_h;
    } cases[] = {
        {800, 600, 1920, 1080, 800, 600},
        {100, 2147483647, 1920, 1080, 100, 1080},
        {20000, 20000, 2560, 1440, 2560, 1440},
        {20000, 20000, 0, 0, kWindowSideMax, kWindowSideMax},  // no work area known
        {2147483647, 5, 40000, 40000, kWindowSideMax, 5},
    };
    for (const Case &c : cases) {
        HostWindowFrame f{10, 20, c.w, c.h, 0, 0, 0, 0};
        HostScreen screen;
        screen.visible_width = c.area_w;
        screen.visible_height = c.area_h;
        placement_clamp(&f, screen);
        EXPECT_EQ(f.width, c.want_w) << c.w;
        EXPECT_EQ(f.height, c.want_h) << c.h;
        EXPECT_EQ(f.x, 10);
        EXPECT_EQ(f.y, 20);
    }
}

TEST_F(Window, ThePlacementTextComesBackAsItWent) {
    // Covers a screen to the left of the main one, with negative coordinates, and the extremes of
    // 32 bits. The smallest value is written as a subtraction because 2147483648 does not fit an
    // int before the minus sign is applied.
    const HostWindowFrame frames[] = {
        {0, 0, 640, 480, 0, 0, 1920, 1080},
        {-1200, 35, 1280, 960, -1920, 0, 1920, 1200},
        {2147483647, -2147483647 - 1, 1, 1, 0, 0, 0, 0},
    };
    for (const HostWindowFrame &f : frames) {
        char text[kPlacementBytes];
        ASSERT_TRUE(placement_text(f, text, sizeof text));
        HostWindowFrame back;
        ASSERT_TRUE(placement_parse(text, &back)) << text;
        EXPECT_EQ(std::memcmp(&back, &f, sizeof f), 0) << text;
    }
    // Too short for the text. The failure must leave an empty string, so that a cut-off placement
    // can never be taken for a whole one.
    char small[8];
    EXPECT_FALSE(placement_text(frames[0], small, sizeof small));
    EXPECT_STREQ(small, "");
    HostWindowFrame out;
    // The text holds exactly four or eight numbers, separated by spaces alone, with a positive
    // width and height. Entries such as "1-2 3 4" and "+1 2 3 4" are there because a parser built
    // on strtol would accept them. A number beyond 32 bits is refused, not wrapped.
    for (const char *bad : std::initializer_list<const char *>{
             "", "1 2 3", "1 2 3 4 5", "1 2 3 4 5 6 7 8 9", "1 2 0 4", "1 2 3 -4", "a b c d",
             "1 2 3 4x", "1 2 3 99999999999", "1-2 3 4", "1 2 3 4-5 6 7 8", "+1 2 3 4", "1\t2 3 4",
             "1 2 3 4\n", "1 - 2 3 4", "1 2 3 4 5 6 7 8 9 10", nullptr})
        EXPECT_FALSE(placement_parse(bad, &out)) << (bad ? bad : "null");
    // Extra spaces before, between and after the numbers do no harm.
    EXPECT_TRUE(placement_parse(" 1  2 3 4 ", &out));
    ASSERT_TRUE(placement_parse("-10 -20 800 600", &out));
    EXPECT_EQ(out.x, -10);
    EXPECT_EQ(out.y, -20);
}

TEST_F(Window, FullScreenKeepsTheWindowedPlacementUntilItIsLeft) {
    ASSERT_EQ(hm_create_window(0, 800, 600, 0), 0);
    const std::string windowed = placement();
    // Centred: (1920 - 800) / 2 = 560 and (1080 - 600 - 40) / 2 = 220.
    EXPECT_EQ(windowed, "560 220 800 600 0 0 1920 1080");

    // The state changes at once, but the view gets its new size only when pump delivers the
    // notices. In between, placement() must already give the remembered windowed frame, or a save
    // at that moment would store a wrong one.
    hm_set_fullscreen(1);
    EXPECT_EQ(g_full, 1) << "entering counts as in full screen";
    EXPECT_EQ(placement(), windowed);
    pump();
    EXPECT_EQ(g_vw, 1920);
    EXPECT_EQ(g_vh, 1080);
    EXPECT_EQ(g_settings, 1);
    EXPECT_EQ(placement(), windowed) << "in full screen: the frame from before, not maximised";

    hm_set_fullscreen(1);  // already: nothing
    pump();
    EXPECT_EQ(g_settings, 1);

    headless_window_move(5, 5);  // moves in full screen do not save
    pump();
    EXPECT_EQ(g_settings, 1);

    // Leaving works the same way: g_full drops immediately, and the 800 x 600 view and the save
    // come with the pump.
    hm_set_fullscreen(0);
    EXPECT_EQ(g_full, 0);
    pump();
    EXPECT_EQ(g_vw, 800);
    EXPECT_EQ(g_settings, 2);
    headless_window_move(30, 40);
    pump();
    EXPECT_EQ(placement(), "30 40 800 600 0 0 1920 1080") << "afterwards: the current frame";
    EXPECT_EQ(g_settings, 3);
}

TEST_F(Window, TheViewBufferFollowsTheViewAndIsKeptAtTheSameSize) {
    ASSERT_EQ(hm_create_window(0, 800, 600, 0), 0);
    // Kept to tell by address whether the buffer was replaced. A resize to the same device pixels
    // must reuse it and tell the presentation about the screen alone.
    const uint32_t *first = g_bits;
    g_told.clear();
    headless_window_resize(800, 600);  // the same device pixels
    pump();
    EXPECT_EQ(g_bits, first);
    EXPECT_EQ(g_told, (std::vector<std::string>{"screen 1920x1080"}));

    // Marks a pixel, so that reading 0 after the resize proves that the new buffer starts black
    // and takes over no old content.
    g_bits[0] = 0x123456;
    g_told.clear();
    headless_window_resize(900, 700);
    pump();
    EXPECT_NE(g_bits, first);
    EXPECT_EQ(g_vw, 900);
    EXPECT_EQ(g_vh, 700);
    EXPECT_EQ(g_bits[0], 0u);
    // The presentation is detached before it is handed the new buffer, so it holds no pointer to
    // the old one during the change.
    EXPECT_EQ(g_told, (std::vector<std::string>{"view none", "screen 1920x1080", "view 900x700"}));
    // The view shows the new buffer from now on.
    host_show(0, 0, 1, 1, nullptr, 0, 0);
    EXPECT_EQ(headless_view_shown_bits(), g_bits);
    EXPECT_EQ(g_settings, 0) << "saved only once the live resize ends";
    headless_push_notice(HostNotice::DidEndLiveResize);
    pump();
    EXPECT_EQ(g_settings, 1);
}

TEST_F(Window, ALiveResizeAndTheMenusHoldOnlyTheirOwnPause) {
    ASSERT_EQ(hm_create_window(0, 800, 600, 0), 0);
    // This level belongs to someone else. An end notice without its begin must not take it away,
    // or the program would run on behind the alert.
    hm_pause_begin();  // an alert's level
    hm_notice(HostNotice::DidEndLiveResize);
    hm_notice(HostNotice::MenuTrackingEnded);
    EXPECT_EQ(g_pause_depth, 1) << "ends without a begin leave other levels alone";
    hm_notice(HostNotice::WillStartLiveResize);
    hm_notice(HostNotice::MenuTrackingBegan);
    // The alert, the live resize and the menus hold one level each; the two ends below give back
    // two and leave the alert's.
    EXPECT_EQ(g_pause_depth, 3);
    hm_notice(HostNotice::DidEndLiveResize);
    hm_notice(HostNotice::MenuTrackingEnded);
    EXPECT_EQ(g_pause_depth, 1);
}

TEST_F(Window, MovesTellTheDisplayAndSaveTheSettings) {
    ASSERT_EQ(hm_create_window(0, 800, 600, 0), 0);
    g_told.clear();
    headless_window_move(10, 20);
    pump();
    EXPECT_EQ(g_told, (std::vector<std::string>{"screen 1920x1080"})) << "same rate: no tick";
    EXPECT_EQ(g_settings, 1);
    g_told.clear();
    // Unlike a move, a change of screen reports the tick period even when the rate is the same,
    // and before the screen size.
    headless_push_notice(HostNotice::DidChangeScreen);
    pump();
    EXPECT_EQ(g_told, (std::vector<std::string>{"tick 16667", "screen 1920x1080"}));
}

TEST_F(Window, LosingTheKeyboardReleasesEverythingAndStuckKeysComeUpWhenItReturns) {
    ASSERT_EQ(hm_create_window(0, 800, 600, 0), 0);
    // Delivers what creation queued, so that the list cleared next receives nothing but the
    // effects of the lost keyboard.
    pump();
    g_told.clear();
    // Entries hold the virtual key plus one, so that 0 can mean "not pressed". Losing the keyboard
    // clears them without separate key-ups; the focus notice stands for them.
    g_key_vk[3] = 0x20 + 1;
    g_mod_down = 0x6;
    headless_push_notice(HostNotice::DidResignKey);
    pump();
    EXPECT_EQ(g_told, (std::vector<std::string>{"focus lost", "capture lost"}));
    EXPECT_EQ(g_key_vk[3], 0);
    EXPECT_EQ(g_mod_down, 0u);

    // Pressed keys that the keyboard reports up get their key-up; one still
    // held, and one the view ignores, keep theirs. (XKB key codes 38, 39, 40:
    // the keys A, S, D of a PC keyboard.)
    g_told.clear();
    // The key-up must name the key that was sent at the press: 0x51 is 81, so "key up 81/30" is
    // expected. Entry 39 has no remembered key, and its 83 comes from the table.
    g_key_vk[38] = 0x51 + 1;  // the virtual key sent at the press (a French layout's A)
    g_key_code[38] = 0x00 + 1;
    g_key_vk[39] = 1;  // none remembered: the table's
    g_key_vk[40] = 0x44 + 1;
    g_key_vk[99] = 0x50 + 1;
    headless_set_key_down(40, true);
    headless_push_notice(HostNotice::DidBecomeKey);
    pump();
    EXPECT_EQ(g_told, (std::vector<std::string>{"key up 81/30", "key up 83/31"}));
    EXPECT_EQ(g_key_vk[38], 0);
    EXPECT_EQ(g_key_code[38], 0);
    EXPECT_EQ(g_key_vk[39], 0);
    EXPECT_EQ(g_key_vk[40], 0x45);
    EXPECT_EQ(g_key_vk[99], 0x51);
}

TEST_F(Window, ACloseRequestEndsTheProgramThroughTheExitRequest) {
    ASSERT_EQ(hm_create_window(0, 800, 600, 0), 0);
    // While this is set, the request is dropped and not kept for later: the second request has to
    // be pushed anew.
    g_host_box = 1;  // a host dialog is open: ignored
    headless_push_notice(HostNotice::ShouldClose);
    pump();
    EXPECT_EQ(g_settings, 0);
    g_host_box = 0;
    headless_push_notice(HostNotice::ShouldClose);
    // The exit is caught inside this process, which is why the count raised on the way out can
    // still be read on the next line.
    EXPECT_EXIT_STATUS(pump(), 0);
    EXPECT_EQ(g_settings, 1) << "the window exists: the settings are saved";
    headless_push_notice(HostNotice::ShouldTerminate);
    EXPECT_EXIT_STATUS(pump(), 0);
    // A log-out during a game ends it without the question, which would
    // wait for a person (the scripted answer would be Cancel).
    g_in_game = 1;
    headless_push_answer(0);
    headless_push_notice(HostNotice::ShouldTerminate);
    EXPECT_EXIT_STATUS(pump(), 0);
    g_in_game = 0;
}

TEST_F(Window, TheOptionsReachThePresentation) {
    // Static, because a lambda without captures can still name it. It outlives the test, hence the
    // clear before use.
    static std::vector<std::string> calls;
    calls.clear();
    hooks.start_profile = +[](int32_t p) -> int32_t {
        calls.push_back("start " + std::to_string(p));
        return p == 1 ? -1 : 0;  // no dos profile
    };
    hooks.set_crt = +[](int32_t on) {
        calls.push_back("crt " + std::to_string(on));
        return on;
    };
    hooks.set_windowless = +[](int32_t) -> int32_t { return 0; };
    hooks.arrive_wheel_clear = +[] { calls.push_back("wheel clear"); };
    hooks.set_options = +[](int32_t p, int32_t f, int32_t a) {
        calls.push_back("options " + std::to_string(p) + std::to_string(f) + std::to_string(a));
    };
    // The hook refuses profile 1, so the host falls back to profile 0 and returns the one that
    // really started. That is why the list begins with "start 1", "start 0" and then has one more
    // "start 0" from the next call.
    EXPECT_EQ(hm_start_profile(1), 0);
    EXPECT_EQ(hm_start_profile(0), 0);
    hm_set_crt(1);
    // Any nonzero value is stored as 1. Setting the option clears the wheel state both when
    // turning it on and when turning it off, so two clears are expected.
    hm_set_wheel_zoom(7);
    EXPECT_EQ(g_wheel_zoom, 1);
    hm_set_wheel_zoom(0);
    EXPECT_EQ(g_wheel_zoom, 0);
    // The result is what the hook answered, 0, and not the value asked for.
    EXPECT_EQ(hm_set_windowless(1), 0);
    hm_set_presentation(1, 0, 3);
    EXPECT_EQ(calls, (std::vector<std::string>{"start 1", "start 0", "start 0", "crt 1",
                                               "wheel clear", "wheel clear", "options 103"}));
    // With a hook that accepts the profile there is no fallback, and the requested number comes
    // back.
    hooks.start_profile = +[](int32_t) -> int32_t { return 0; };
    EXPECT_EQ(hm_start_profile(1), 1);
}

TEST_F(Window, WithoutAWindowThereIsNoPlacementAndNothingToResize) {
    EXPECT_EQ(placement(), "none");
    EXPECT_EQ(view_resize(), 0);
    EXPECT_EQ(g_bits, nullptr);
    EXPECT_EQ(hm_window(), nullptr);
    // Without a window the request is dropped: the state must not claim full screen.
    hm_set_fullscreen(1);
    EXPECT_EQ(hm_fullscreen(), 0);
}

}  // namespace host_window_test
