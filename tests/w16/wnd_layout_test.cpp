// The screen size, the follow mode and the fitting of the game's saved window
// layout (the preferences record at 1420:17B2).
#include "app/app_game_facts.h"
#include "platform/host/host_time.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/kernel_file.h"
#include "platform/w16/user/user_wnd_int.h"
#include "tests/w16/wnd_kit.h"

namespace {

// Runs the window manager against the saved layout held as three rectangles in emulated memory at
// kPrefs. Most tests write a record with put_layout, create a top-level window of one of the
// game's classes, which is what sets off the fitting, and read the outcome with get_layout. The
// others change the screen size or write the record to a file and look at the window rectangles,
// the bytes written and the size passed to the callback. The switches involved are globals, so the
// fixture sets them after the base set-up and clears them before the base tear-down.
constexpr uint32_t kPrefs = kGameFacts.prefs;

// The members stand in the order of the record in memory: map at offset 0, world at 8, status at
// 16.
struct Layout {
    W16Rect map, world, status;
    friend bool operator==(const Layout &, const Layout &) = default;
};

// Found by the test framework through its argument type, so a failed comparison prints coordinates
// instead of raw bytes.
void PrintTo(const Layout &l, std::ostream *os) {
    for (const W16Rect &r : {l.map, l.world, l.status}) {
        *os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ") ";
    }
}

// A rectangle is four 16-bit values, hence the steps of 8 bytes. Together they cover 24 bytes,
// while the write that counts as saving the record is 26 bytes long; the last two are not touched
// here.
void put_layout(const Layout &l) {
    w16_rect_write(kPrefs, l.map);
    w16_rect_write(kPrefs + 8, l.world);
    w16_rect_write(kPrefs + 16, l.status);
}

Layout get_layout() {
    Layout l;
    w16_rect_read(kPrefs, &l.map);
    w16_rect_read(kPrefs + 8, &l.world);
    w16_rect_read(kPrefs + 16, &l.status);
    return l;
}

// Filled by the callback below. Zero means it has not run, which is unambiguous because the screen
// is not allowed below 640 x 480.
int32_t g_saved_w = 0, g_saved_h = 0;
void saved(int32_t w, int32_t h) {
    g_saved_w = w;
    g_saved_h = h;
}

class LayoutTest : public WndTest {
  protected:
    // The base set-up comes first because registering classes needs the machine it makes.
    void SetUp() override {
        WndTest::SetUp();
        w16_set_game_facts(&kGameFacts);
        for (const char *name : {"ZAN", "WdwSmMap", "WdwStatus"}) register_class(name);
        w16_fit_layout = 1;
        // With no saved screen size the fitting takes the record as made for 640 x 480; the first
        // test relies on this.
        w16_layout_screen_w = w16_layout_screen_h = 0;
        w16_layout_saved = saved;
        g_saved_w = g_saved_h = 0;
    }
    // These globals outlive the fixture object. Left set, they would make later tests in the same
    // process fit layouts and call back into this one.
    void TearDown() override {
        w16_fit_layout = 0;
        w16_layout_saved = nullptr;
        w16_set_game_facts(nullptr);
        WndTest::TearDown();
    }
};

// Serves both as a valid input and as the record expected after a failed check. The map reaches
// the right and bottom edges of 640 x 480; the other two rectangles touch only the left or top
// edges.
const Layout kDefault640{{165, 0, 640, 480}, {0, 0, 166, 127}, {0, 126, 166, 458}};

TEST_F(LayoutTest, ALayoutMadeFor640x480FollowsALargerScreen) {
    w16_set_screen_size(1024, 768);
    put_layout(kDefault640);
    ASSERT_NE(create("ZAN", WS_OVERLAPPEDWINDOW, 165, 0, 475, 480), 0);
    // The map's right and bottom sides lay on the old edges, so 640 becomes 1024 and 480 becomes
    // 768. The status window ends at 458, short of the old bottom, and keeps its size.
    EXPECT_EQ(get_layout(), (Layout{{165, 0, 1024, 768}, {0, 0, 166, 127}, {0, 126, 166, 458}}));
    // Only once after the reset: the record is only checked afterwards.
    put_layout(kDefault640);
    create("WdwStatus", WS_POPUP, 0, 0, 10, 10);
    EXPECT_EQ(get_layout(), kDefault640);
}

// The opposite direction, started by a class other than the map's. The map keeps its left side at
// 165 and is cut to 640 x 480, while the world window, 1024 - 858 = 166 wide and on the right
// edge, is shifted to 640 - 166 = 474.
TEST_F(LayoutTest, ALayoutMadeForALargerScreenMovesWindowsAtTheEdgesOntoASmallOne) {
    w16_layout_screen_w = 1024;
    w16_layout_screen_h = 768;
    put_layout({{165, 0, 1024, 768}, {858, 0, 1024, 127}, {0, 126, 166, 458}});
    create("WdwSmMap", WS_POPUP, 0, 0, 10, 10);
    EXPECT_EQ(get_layout(), (Layout{{165, 0, 640, 480}, {474, 0, 640, 127}, {0, 126, 166, 458}}));
}

TEST_F(LayoutTest, ARecordThatFailsAnyCheckIsReplacedWholeByTheDefaults) {
    // In the last two rows the true widths are -29302 - 24946 = -54248 and -30000 - 30000 =
    // -60000. Cut to 16 bits they would read as 11288 and 5536 and pass a minimum width, so the
    // check has to subtract in a wider type.
    const Layout bad[] = {
        {{165, 0, 315, 480}, {0, 0, 166, 127}, {0, 126, 166, 458}},   // map 150 wide
        {{165, 0, 640, 480}, {-1, 0, 166, 127}, {0, 126, 166, 458}},  // off the left
        {{165, 0, 640, 480}, {0, 0, 166, 127}, {0, 126, 166, 481}},   // below the screen
        {{165, 0, 640, 480}, {0, 0, 166, 127}, {0, 126, 139, 458}},   // status 139 wide
        // Damaged preferences whose sides are far apart either way: the
        // width in 16 bits would wrap to a large positive one.
        {{24946, 30821, -29302, -25954}, {0, 0, 166, 127}, {0, 126, 166, 458}},
        {{165, 0, 640, 480}, {30000, 0, -30000, 127}, {0, 126, 166, 458}},
    };
    for (const Layout &l : bad) {
        // A reset per row starts from no windows and no classes, so the three classes have to be
        // registered again before the window is created.
        w16_user_reset();
        for (const char *name : {"ZAN", "WdwSmMap", "WdwStatus"}) register_class(name);
        put_layout(l);
        create("ZAN", WS_POPUP, 0, 0, 10, 10);
        EXPECT_EQ(get_layout(), kDefault640);
    }
    // Other classes and child windows leave the record alone.
    w16_user_reset();
    register_class("Other");
    register_class("ZAN");
    // A record that fails the checks is used on purpose: had either of the next two windows
    // started the fitting, the defaults would have replaced it.
    put_layout(bad[0]);
    const uint16_t p = create("Other", WS_POPUP, 0, 0, 10, 10);
    create("ZAN", WS_CHILD, 0, 0, 10, 10, p);
    EXPECT_EQ(get_layout(), bad[0]);
    // With the switch off even a top-level map window, which repaired this same record in the
    // loop, leaves it as it is.
    w16_fit_layout = 0;
    create("ZAN", WS_POPUP, 0, 0, 10, 10);
    EXPECT_EQ(get_layout(), bad[0]);
}

TEST_F(LayoutTest, TheRecordIsRefreshedFromTheWindowsBeforeTheGameWritesIt) {
    // The record is written before the windows exist because creating them checks it. No world
    // window is made, so that rectangle must come through the refresh unchanged.
    put_layout(kDefault640);
    const uint16_t map = create("ZAN", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 10, 400, 300);
    const uint16_t status = create("WdwStatus", WS_POPUP | WS_VISIBLE, 5, 130, 160, 320);
    w16_ShowWindow(map, SW_SHOWMAXIMIZED);  // the restore rectangle counts
    const int16_t h = w16__lcreat(text("PREFS.DAT"), 0);
    // Handles 0 to 4 are the standard DOS devices, so a created file gets 5 or more.
    ASSERT_GE(h, 5);
    // Other addresses and counts leave the record alone.
    EXPECT_EQ(w16__lwrite(h, kPrefs, 25), 25);
    // Here the count is right but the address is two bytes into the record. Both must match before
    // the windows are read.
    EXPECT_EQ(w16__lwrite(h, kPrefs + 2, 26), 26);
    EXPECT_EQ(get_layout(), kDefault640);
    EXPECT_EQ(g_saved_w, 0);
    // The exact address and count: the window rectangles go into the record before its bytes reach
    // the file, and the callback gets the current screen size.
    EXPECT_EQ(w16__lwrite(h, kPrefs, 26), 26);
    w16__lclose(h);
    const Layout want{{200, 10, 600, 310}, {0, 0, 166, 127}, {5, 130, 165, 450}};
    EXPECT_EQ(get_layout(), want);
    // The bytes written are the refreshed ones.
    const std::string bytes = file("PREFS.DAT");
    // The two earlier writes take 25 + 26 = 51 bytes, so the refreshed record starts at offset 51
    // and its first 8 bytes are the map.
    ASSERT_EQ(bytes.size(), 25u + 26u + 26u);
    W16Rect written;
    std::memcpy(&written, bytes.data() + 51, 8);
    EXPECT_EQ(written, want.map);
    EXPECT_EQ(g_saved_w, 640);
    EXPECT_EQ(g_saved_h, 480);
    (void)status;
}

TEST_F(LayoutTest, TheScreenFollowsTheHostAndTheWindowsAtItsEdgesMoveAlong) {
    // 165 + 475 = 640 and the height is 480, so this window lies on both far edges and grows with
    // the screen. The next one ends at 500 + 140 = 640 and is shifted by 160 with its width kept.
    const uint16_t map = create("ZAN", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 165, 0, 475, 480);
    const uint16_t right = create("WdwSmMap", WS_POPUP | WS_VISIBLE, 500, 100, 140, 100);
    const uint16_t inner = create("WdwStatus", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100);
    const uint16_t icon = create("Other", 0, 0, 0, 0, 0);  // no such class
    EXPECT_EQ(icon, 0);
    // Drops the events of the set-up so that exactly one screen event can be expected from the
    // change.
    events.clear();
    follow_screen(800, 600);
    EXPECT_EQ(w16_screen_w, 800);
    EXPECT_EQ(w16_screen_h, 600);
    EXPECT_EQ(window_rect(w16_GetDesktopWindow()), (W16Rect{0, 0, 800, 600}));
    EXPECT_EQ(window_rect(map), (W16Rect{165, 0, 800, 600}));
    EXPECT_EQ(window_rect(right), (W16Rect{660, 100, 800, 200}));
    EXPECT_EQ(window_rect(inner), (W16Rect{10, 10, 110, 110}));
    const std::vector<ObsEvent> screen = events_of(OBS_SCREEN);
    ASSERT_EQ(screen.size(), 1u);
    EXPECT_EQ(screen[0].p.screen.width, 800u);
    // Limits: the screen stays within 640 x 480 to 2726 x 1600.
    follow_screen(100, 5000);
    // The two sides are limited separately: 100 is raised to 640 while 5000 is lowered to 1600.
    EXPECT_EQ(w16_screen_w, 640);
    EXPECT_EQ(w16_screen_h, 1600);
    w16_set_screen_size(9999, 1);
    EXPECT_EQ(w16_screen_w, 2726);
    EXPECT_EQ(w16_screen_h, 480);
}

TEST_F(LayoutTest, FollowingTheScreenRefitsMaximizedIconicAndLostWindows) {
    register_class("Plain");
    const uint16_t big = create("Plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    const uint16_t row = create("Plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    const uint16_t placed = create("Plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    const uint16_t lost = create("Plain", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50);
    // Its right side is on the old edge at 600 + 40 = 640, yet it must not move along, because it
    // is not visible.
    const uint16_t hidden = create("Plain", WS_POPUP, 600, 10, 40, 40);
    w16_ShowWindow(big, SW_SHOWMAXIMIZED);
    w16_ShowWindow(row, SW_SHOWMINIMIZED);  // icon slot 0 in the row at 480 - 60
    w16_ShowWindow(placed, SW_SHOWMINIMIZED);
    w16_MoveWindow(placed, 620, 300, 32, 32, 0);  // its own icon place, off the row
    ASSERT_EQ(window_rect(row), (W16Rect{16, 420, 48, 452}));
    // A pop-up wholly left of the screen (MoveWindow would not leave it there).
    set_rect(lost, W16Rect{-60, 5, -10, 55}, 0, 0, 0, 0);
    follow_screen(800, 600);
    // A maximized window is the screen plus its 3-pixel frame on every side, so the frame falls
    // outside: -3 to 800 + 3.
    EXPECT_EQ(window_rect(big), (W16Rect{-3, -3, 803, 603}));
    EXPECT_EQ(window_rect(row), (W16Rect{16, 540, 48, 572}));       // the row moved down
    EXPECT_EQ(window_rect(placed), (W16Rect{620, 300, 652, 332}));  // already inside
    EXPECT_EQ(window_rect(lost), (W16Rect{0, 5, 50, 55}));          // pulled back
    EXPECT_EQ(window_rect(hidden), (W16Rect{600, 10, 640, 50}));    // hidden: left alone
    // Shrinking back: the icon row follows, a placed icon is kept inside.
    w16_MoveWindow(placed, 780, 300, 32, 32, 0);
    // The icon now ends at 780 + 32 = 812, past the new edge, and is pulled back to 640 - 32 =
    // 608. The row goes back to 480 - 60 = 420.
    follow_screen(640, 480);
    EXPECT_EQ(window_rect(big), (W16Rect{-3, -3, 643, 483}));
    EXPECT_EQ(window_rect(row), (W16Rect{16, 420, 48, 452}));
    EXPECT_EQ(window_rect(placed), (W16Rect{608, 300, 640, 332}));
    // A moved icon keeps its new place as its icon rectangle.
    w16_ShowWindow(placed, SW_RESTORE);
    // Restoring and minimizing again shows that the corrected place was stored, not just applied
    // to the window once.
    w16_ShowWindow(placed, SW_SHOWMINIMIZED);
    EXPECT_EQ(window_rect(placed), (W16Rect{608, 300, 640, 332}));
}

// The presentation's answers: the size that fills the view, counted.
int g_asked = 0, g_followed = 0;
// A width of 0 makes view_follow report that there is no new size.
int32_t g_follow_w = 0, g_follow_h = 0;
int32_t view_size(int32_t, int32_t, int32_t *w, int32_t *h) {
    ++g_asked;
    *w = 1024;
    *h = 768;
    return 1;
}
// Counts the call even when it answers 0, so a test can tell a host that was asked from a screen
// that changed.
int32_t view_follow(int32_t, int32_t, int32_t *w, int32_t *h) {
    ++g_followed;
    if (g_follow_w == 0) return 0;
    *w = g_follow_w;
    *h = g_follow_h;
    return 1;
}

TEST_F(LayoutTest, TheFirstMapWindowAsksTheHostForTheScreenAndThenItFollows) {
    HostPresentHooks hooks;
    hooks.game_screen = view_size;
    hooks.game_screen_follow = view_follow;
    host_set_present_hooks(&hooks);
    g_asked = g_followed = 0;
    g_follow_w = g_follow_h = 0;
    w16_screen_follow();  // before the game began: the host is not asked
    EXPECT_EQ(g_followed, 0);
    create("WdwStatus", WS_POPUP, 0, 0, 10, 10);
    EXPECT_EQ(g_asked, 0);
    // The first map window starts the game as far as the screen is concerned: it asks for the
    // size, and from here on w16_screen_follow asks the host too.
    const uint16_t map = create("ZAN", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 165, 0, 475, 480);
    EXPECT_EQ(g_asked, 1);
    EXPECT_EQ(w16_screen_w, 1024);
    EXPECT_EQ(w16_screen_h, 768);
    create("ZAN", WS_POPUP, 0, 0, 10, 10);
    EXPECT_EQ(g_asked, 1);  // only once
    w16_screen_follow();
    EXPECT_EQ(g_followed, 1);
    EXPECT_EQ(w16_screen_w, 1024);
    // 165 + 859 = 1024, so the map is put on both far edges of the new screen; otherwise the next
    // change would not stretch it.
    w16_MoveWindow(map, 165, 0, 859, 768, 1);
    g_follow_w = 1280;
    g_follow_h = 800;
    w16_screen_follow();
    EXPECT_EQ(w16_screen_w, 1280);
    EXPECT_EQ(window_rect(map), (W16Rect{165, 0, 1280, 800}));
    host_set_present_hooks(nullptr);
}

TEST_F(LayoutTest, WithoutTheGamesFactsTheWindowManagerIsPlainWindows) {
    HostPresentHooks hooks;
    hooks.game_screen = view_size;
    host_set_present_hooks(&hooks);
    g_asked = 0;
    // Takes back what the fixture set. The map window below would otherwise ask for the screen
    // size and replace this record, whose map is only 150 wide.
    w16_set_game_facts(nullptr);
    const Layout odd{{165, 0, 315, 480}, {0, 0, 166, 127}, {0, 126, 166, 458}};
    put_layout(odd);
    const uint16_t map = create("ZAN", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 10, 400, 300);
    EXPECT_EQ(g_asked, 0);  // no screen size asked for
    EXPECT_EQ(w16_screen_w, 640);
    EXPECT_EQ(get_layout(), odd);  // nothing fitted
    w16_layout_on_write(kPrefs, kGameFacts.prefs_bytes);
    EXPECT_EQ(get_layout(), odd);  // nothing refreshed from the windows
    EXPECT_EQ(g_saved_w, 0);
    EXPECT_EQ(window_rect(map), (W16Rect{200, 10, 600, 310}));
    host_set_present_hooks(nullptr);
}

TEST_F(LayoutTest, KeepInsideShiftsAndShrinksOrKeepsTheWidth) {
    // On a 640 x 480 screen, 600..700 moves left by 60. With shrink 0, -20..80 moves to 0..100;
    // with shrink 1 its left side is cut to 0 and the right stays at 80. In the last row the width
    // is cut to 0..640, but the rows 400..500 still shift up by 20.
    struct Case {
        W16Rect in;
        int shrink;
        W16Rect out;
    } cases[] = {
        {{600, 0, 700, 50}, 0, {540, 0, 640, 50}},
        {{-20, 0, 80, 50}, 0, {0, 0, 100, 50}},
        {{-20, 0, 80, 50}, 1, {0, 0, 80, 50}},
        {{-100, 400, 800, 500}, 1, {0, 380, 640, 480}},
    };
    for (const Case &c : cases) {
        W16Rect r = c.in;
        keep_inside(r, c.shrink);
        EXPECT_EQ(r, c.out) << c.in.left << "," << c.in.top << " shrink " << c.shrink;
    }
}

}  // namespace
