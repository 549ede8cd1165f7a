// The presentation core without the Windows emulation's drawing: the sizing
// of the emulated screen, the options across a reset, the menu reading and
// its rate, profile switching with profiles made up for the test.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_cursor.h"
#include "platform/host/host_sound.h"
#include "platform/host/host_window.h"
#include "platform/vm/ne_loader.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/user/user_cursor.h"
#include "platform/w16/user/user_menu.h"
#include "present/map/pmap.h"
#include "present/present_core.h"
#include "present/present_crt.h"
#include "present/present_profile.h"
#include "present/present_tick.h"
#include "tests/fixtures/game_folder.h"
#include "tests/fixtures/ne_writer.h"
#include "tests/present/scale_reference.h"
#include "tests/support/machine_test.h"
#include "tests/support/zan_test.h"
#include "tests/w16/menu_kit.h"

namespace present_core_test_cpp {

class PresentCore : public ZanTest {
  protected:
    std::vector<uint32_t> view;
    void SetUp() override {
        ZanTest::SetUp();
        present_reset();
        present_set_options(0, 0, 0);
        present_set_crt(0);
        present_set_one_to_one(0);
    }
    void TearDown() override {
        present_set_crt(0);
        present_reset();
        ZanTest::TearDown();
    }
    void set_view(int32_t w, int32_t h) {
        view.assign(size_t(w) * h, 0xDEADBEEF);
        present_set_view(view.data(), w, h);
    }
};

TEST_F(PresentCore, TheEmulatedScreenFillsTheView) {
    struct Case {
        int32_t vw, vh, policy, one, want_w, want_h;
    };
    const Case cases[] = {
        {1280, 960, 1, 0, 640, 480},    // fit: the picture fills the view at 2x
        {1000, 700, 0, 0, 1000, 700},   // integer: 640 x 480 at 1x, the screen grows
        {1920, 1080, 0, 0, 960, 540},   // integer 2x
        {3000, 1700, 0, 1, 1500, 850},  // one-to-one: factor ceil(3000 / 2726) = 2
        {600, 400, 1, 0, 720, 480},     // fit 533 x 400: the screen is widened
        {500, 300, 0, 0, 800, 480},     // a small view: the picture shrinks to 400 x 300
        {8000, 2000, 0, 1, 2666, 666},  // one-to-one, factor 3
        {3000, 700, 0, 0, 2726, 700},   // bounded by the largest screen
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.vw << "x" << c.vh << " policy " << c.policy << " one " << c.one);
        present_reset();
        present_set_options(c.policy, 0, 0);
        present_set_one_to_one(c.one);
        int32_t w = 0, h = 0;
        EXPECT_EQ(present_game_screen(2726, 1600, &w, &h), 0);  // no view yet
        set_view(c.vw, c.vh);
        ASSERT_EQ(present_game_screen(2726, 1600, &w, &h), 1);
        EXPECT_EQ(w, c.want_w);
        EXPECT_EQ(h, c.want_h);
        ASSERT_EQ(present_game_screen_follow(2726, 1600, &w, &h), 1);
        EXPECT_EQ(w, c.want_w);
        EXPECT_EQ(h, c.want_h);
    }
}

// The view shrinks and grows under the integer policy: a grown view keeps the
// remembered picture (the screen grows), a shrunk one takes the new picture.
TEST_F(PresentCore, FollowingTheViewKeepsOrShrinksThePicture) {
    set_view(1920, 1080);
    int32_t w = 0, h = 0;
    ASSERT_EQ(present_game_screen(2726, 1600, &w, &h), 1);
    EXPECT_EQ(w, 960);
    set_view(2400, 1400);  // 2x still: the remembered 1280 x 960 picture
    ASSERT_EQ(present_game_screen_follow(2726, 1600, &w, &h), 1);
    EXPECT_EQ(w, 1200);
    EXPECT_EQ(h, 700);
    set_view(1000, 700);  // 1x now
    ASSERT_EQ(present_game_screen_follow(2726, 1600, &w, &h), 1);
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 700);
}

// One-to-one is asked for before the game sized its screen: following the
// view sizes the screen the one-to-one way (pixel for pixel) and remembers no
// scaled picture.
TEST_F(PresentCore, FollowingBeforeTheScreenWasSizedUnderOneToOne) {
    present_set_one_to_one(1);
    set_view(1920, 1080);
    int32_t w = 0, h = 0;
    ASSERT_EQ(present_game_screen_follow(2726, 1600, &w, &h), 1);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    EXPECT_EQ(present_one_to_one_active(), 1);
    ASSERT_EQ(present_game_screen_follow(2726, 1600, &w, &h), 1);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
}

// Creating the window clears the presentation; the player's options, set
// before the window exists, must hold.
TEST_F(PresentCore, OptionsHoldAcrossAReset) {
    present_set_options(1, 1, 3);
    present_set_one_to_one(1);
    present_set_crt(1);
    present_reset();
    int32_t policy = -1, filter = -1, aspect = -1;
    present_get_options(&policy, &filter, &aspect);
    EXPECT_EQ(policy, 1);
    EXPECT_EQ(filter, 1);
    EXPECT_EQ(aspect, 3);
    EXPECT_EQ(present_one_to_one(), 1);
    EXPECT_EQ(present_crt(), 1);
    // The CRT pass works on the next view (a clean copy is made for it).
    set_view(1280, 960);
    EXPECT_GT(present_crt_rows(), 0);
    EXPECT_EQ(present_profile_visible(), 0);
    EXPECT_EQ(present_profile_pending(), -1);
}

TEST_F(PresentCore, OptionsAreReadAsTheirKnownValues) {
    struct Case {
        int32_t policy, filter, aspect, want_policy, want_filter, want_aspect;
    };
    const Case cases[] = {
        {1, 1, 3, 1, 1, 3}, {2, 5, 7, 0, 0, 3}, {-1, 0, 4, 0, 0, 0},
        {1, 0, 2, 1, 0, 2}, {0, 1, 1, 0, 1, 1},
    };
    for (const Case &c : cases) {
        present_set_options(c.policy, c.filter, c.aspect);
        int32_t policy = -1, filter = -1, aspect = -1;
        present_get_options(&policy, &filter, &aspect);
        EXPECT_EQ(policy, c.want_policy) << c.policy;
        EXPECT_EQ(filter, c.want_filter) << c.filter;
        EXPECT_EQ(aspect, c.want_aspect) << c.aspect;
    }
    EXPECT_EQ(present_set_crt(5), 1);
    EXPECT_EQ(present_crt(), 1);
    EXPECT_EQ(present_crt_rows(), 0);  // no view, no pattern
    EXPECT_EQ(present_set_crt(0), 0);
    EXPECT_EQ(present_set_one_to_one(-2), 1);
    EXPECT_EQ(present_one_to_one(), 1);
    EXPECT_EQ(present_one_to_one_active(), 0);  // the game has not sized its screen
    EXPECT_EQ(present_set_one_to_one(0), 0);
}

// Without a view there is no layout: a view point is clamped to the shown
// frame (the 640 x 480 windows frame) and is inside only when it lay in it.
TEST_F(PresentCore, WithoutALayoutAPointIsClampedToTheFrame) {
    struct Case {
        int32_t vx, vy, inside, x, y;
    };
    const Case cases[] = {
        {10, 20, 1, 10, 20},   {-5, 700, 0, 0, 479}, {639, 0, 1, 639, 0},
        {640, 10, 0, 639, 10}, {0, 479, 1, 0, 479},  {3, -1, 0, 3, 0},
    };
    for (const Case &c : cases) {
        int32_t x = -7, y = -7;
        EXPECT_EQ(present_view_point(c.vx, c.vy, &x, &y), c.inside) << c.vx << "," << c.vy;
        EXPECT_EQ(x, c.x) << c.vx << "," << c.vy;
        EXPECT_EQ(y, c.y) << c.vx << "," << c.vy;
    }
    EXPECT_EQ(present_view_layout(), nullptr);
    int32_t fx = 0, fy = 0;
    present_pointer_factors(&fx, &fy);
    EXPECT_EQ(fx, 1);
    EXPECT_EQ(fy, 1);
}

// The 8-bit screen through a palette, as the windows frame holds it.
std::vector<uint32_t> to_xrgb(const std::vector<uint8_t> &screen, const std::vector<uint8_t> &pal) {
    std::vector<uint32_t> out(screen.size());
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t v = screen[i];
        out[i] = uint32_t(pal[3 * v]) << 16 | uint32_t(pal[3 * v + 1]) << 8 | pal[3 * v + 2];
    }
    return out;
}

std::vector<uint8_t> test_screen(int32_t w, int32_t h, int32_t seed) {
    std::vector<uint8_t> s(size_t(w) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) s[size_t(y) * w + x] = uint8_t((x + 3 * y + seed) % 251);
    return s;
}

std::vector<uint8_t> test_palette(int32_t seed) {
    std::vector<uint8_t> p(768);
    for (int32_t i = 0; i < 256; ++i) {
        p[3 * i] = uint8_t(i + seed), p[3 * i + 1] = uint8_t(255 - i),
              p[3 * i + 2] = uint8_t(i / 2);
    }
    return p;
}

// The windows frame takes the screen's size; a screen of 0 x 0 keeps the
// frame and is read with the frame's width as its pitch.
TEST_F(PresentCore, TheWindowsFrameFollowsTheScreenSize) {
    std::vector<uint8_t> pal = test_palette(0);
    pal[21] = 18, pal[22] = 52, pal[23] = 86;  // entry 7
    std::vector<uint8_t> screen = test_screen(800, 600, 0);
    screen[size_t(2) * 640 + 3] = 7;
    DirtyRect d{3, 2, 4, 3};
    EXPECT_EQ(pwin_core(screen.data(), 640, 480, pal.data(), &d), 0);
    EXPECT_EQ(d.x0, 3);
    EXPECT_EQ(d.x1, 4);
    const XrgbFrame *f = pwin_frame();
    EXPECT_EQ(f->width, 640);
    EXPECT_EQ(f->height, 480);
    EXPECT_EQ(f->pixels[2 * 640 + 3], 18u * 65536 + 52 * 256 + 86);
    EXPECT_EQ(f->pixels[2 * 640 + 4], 0u);  // outside the rectangle

    d = DirtyRect{5, 5, 6, 6};
    EXPECT_EQ(pwin_core(screen.data(), 800, 600, pal.data(), &d), 1);
    EXPECT_EQ(d.x0, 0);
    EXPECT_EQ(d.y0, 0);
    EXPECT_EQ(d.x1, 800);
    EXPECT_EQ(d.y1, 600);
    f = pwin_frame();
    ASSERT_EQ(f->width, 800);
    ASSERT_EQ(f->height, 600);
    EXPECT_EQ(std::vector<uint32_t>(f->pixels, f->pixels + 800 * 600), to_xrgb(screen, pal));

    const std::vector<uint8_t> other = test_screen(800, 600, 17);
    d = DirtyRect{100, 200, 103, 202};
    EXPECT_EQ(pwin_core(other.data(), 0, 0, pal.data(), &d), 0);
    EXPECT_EQ(d.x0, 100);
    EXPECT_EQ(d.x1, 103);
    f = pwin_frame();
    EXPECT_EQ(f->width, 800);
    EXPECT_EQ(f->height, 600);
    const std::vector<uint32_t> want = to_xrgb(other, pal), old = to_xrgb(screen, pal);
    for (int32_t y = 199; y <= 202; ++y) {
        for (int32_t x = 99; x <= 103; ++x) {
            const size_t i = size_t(y) * 800 + x;
            const bool in = x >= 100 && x < 103 && y >= 200 && y < 202;
            EXPECT_EQ(f->pixels[i], in ? want[i] : old[i]) << x << "," << y;
        }
    }
}

// A new screen size rebuilds the frame and lays it out anew before scaling;
// a palette change arrives as the whole screen and is shown in full.
TEST_F(PresentCore, ASizeOrPaletteChangeRedrawsTheWholeView) {
    set_view(1600, 1200);
    const std::vector<uint8_t> s640 = test_screen(640, 480, 1), s800 = test_screen(800, 600, 2);
    const std::vector<uint8_t> p1 = test_palette(0), p2 = test_palette(90);
    DirtyRect d{0, 0, 640, 480};
    present_core_frame(s640.data(), 640, 480, p1.data(), &d);
    ViewLayout l;
    present_layout_compute(&l, 1600, 1200, 640, 480, 0, 0, 0);
    EXPECT_EQ(view, reference_view(l, to_xrgb(s640, p1)));

    d = DirtyRect{5, 5, 6, 6};
    present_core_frame(s800.data(), 800, 600, p1.data(), &d);
    EXPECT_EQ(d.x1, 800);
    EXPECT_EQ(d.y1, 600);
    present_layout_compute(&l, 1600, 1200, 800, 600, 0, 0, 0);
    EXPECT_EQ(view, reference_view(l, to_xrgb(s800, p1)));

    d = DirtyRect{0, 0, 800, 600};
    present_core_frame(s800.data(), 800, 600, p2.data(), &d);
    EXPECT_EQ(view, reference_view(l, to_xrgb(s800, p2)));
    // A small rectangle changes only its own pixels.
    d = DirtyRect{0, 0, 1, 1};
    present_core_frame(s800.data(), 800, 600, p1.data(), &d);
    EXPECT_EQ(view[0], to_xrgb(s800, p1)[0]);
    EXPECT_EQ(view[2], to_xrgb(s800, p2)[1]);
}

// The scan lines keep the density the picture would have full screen: the
// rows they are spread over are the picture's rows on the window's screen,
// and a screen larger than 640 x 480 is spread like the classic screen.
TEST_F(PresentCore, ScanLinesAreSpreadAsOnTheWholeScreen) {
    struct Case {
        int32_t screen_w, screen_h, vw, vh, mon_w, mon_h, lines, rows;
    };
    const Case cases[] = {
        {640, 480, 1000, 750, 0, 0, 960, 480},          // the picture at 1x
        {640, 480, 1000, 750, 1920, 1200, 960, 960},    // 2x on the screen
        {640, 480, 1000, 750, 0, 1200, 960, 480},       // a screen of unknown size
        {800, 600, 1600, 1200, 0, 0, 960, 960},         // as 640 x 480 at 2x
        {800, 600, 1600, 1200, 2560, 1600, 960, 1440},  // as 640 x 480 at 3x
        {640, 400, 1300, 820, 0, 0, 800, 800},          // 2x, 400 rows
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen_w << "x" << c.screen_h << " in " << c.vw << "x"
                                        << c.vh << " screen " << c.mon_w << "x" << c.mon_h);
        present_reset();
        present_set_crt(1);
        present_set_screen(c.mon_w, c.mon_h);
        set_view(c.vw, c.vh);
        const std::vector<uint8_t> screen = test_screen(c.screen_w, c.screen_h, 0);
        const std::vector<uint8_t> pal = test_palette(0);
        DirtyRect d{0, 0, c.screen_w, c.screen_h};
        present_core_frame(screen.data(), c.screen_w, c.screen_h, pal.data(), &d);
        EXPECT_EQ(present_crt_rows(), c.lines);
        EXPECT_EQ(present_crt_period_rows(), c.rows);
    }
    present_set_crt(0);
    EXPECT_EQ(present_crt_rows(), 0);
}

// What the view must show for the source under the core's layout: the whole
// picture scaled (bars black) into a clean view and, with the CRT pass on,
// that view passed through the scan-line pattern the core reports.
std::vector<uint32_t> unfused_view(const uint32_t *src, bool crt) {
    const ViewScaler *core = present_view_layout();
    if (core == nullptr) return {};
    const ViewLayout l = core->layout;
    ViewScaler scaler;
    present_scaler_set(&scaler, &l);
    const size_t n = size_t(l.view_w) * l.view_h;
    std::vector<uint32_t> clean(n, 0x77777777), shown(n, 0x5A5A5A5A);
    present_scale(&scaler, src, clean.data(), nullptr, nullptr);
    present_scaler_free(&scaler);
    if (!crt) return clean;
    CrtPattern pattern;
    present_crt_set_period(&pattern, &l, 1, present_crt_rows(), present_crt_period_rows());
    present_crt_apply(&pattern, clean.data(), shown.data(), DirtyRect{0, 0, l.view_w, l.view_h});
    present_crt_free(&pattern);
    return shown;
}

// A rectangle of the w x h screen, now and then reaching past its edges.
DirtyRect random_rect(std::mt19937 &rng, int32_t w, int32_t h) {
    DirtyRect r{int32_t(rng() % (w + 4)) - 2, int32_t(rng() % (h + 4)) - 2, 0, 0};
    r.x1 = r.x0 + 1 + int32_t(rng() % (rng() % 3 == 0 ? w : 40));
    r.y1 = r.y0 + 1 + int32_t(rng() % (rng() % 3 == 0 ? h : 40));
    return r;
}

// The game's frames with damage of their own through the core, the CRT pass
// on and off: after every frame, however little of it was redrawn, the view
// holds what the unfused road gives for the whole screen, whatever the layout
// (integer and fitted, sharp and nearest, odd sizes, bars, a minified
// picture) and with every form of the passes.
TEST_F(PresentCore, EveryFrameShowsWhatScalingThenTheCrtPassGive) {
    struct Case {
        int32_t screen_w, screen_h, vw, vh, policy, filter;
    };
    const Case cases[] = {
        {160, 120, 480, 360, 1, 1},  // a whole 3x, fitted sharp
        {160, 120, 500, 350, 0, 1},  // integer 2x with bars
        {160, 120, 500, 350, 1, 1},  // fitted sharp by 2.9: blends
        {160, 120, 500, 350, 1, 0},  // fitted nearest
        {151, 99, 457, 353, 1, 1},   // odd sizes
        {320, 240, 300, 200, 1, 1},  // minified
    };
    std::mt19937 rng(4049);
    int round = 0;
    for (const Case &c : cases) {
        for (int crt : {1, 0}) {
            SCOPED_TRACE(testing::Message()
                         << c.screen_w << "x" << c.screen_h << " in " << c.vw << "x" << c.vh
                         << " policy " << c.policy << " filter " << c.filter << " crt " << crt
                         << " forms " << present_crt_set_simd(round % 3) << "/"
                         << present_scale_set_simd(round % 2 ? 0 : 2));
            ++round;
            present_reset();
            present_set_options(c.policy, c.filter, 0);
            present_set_crt(crt);
            set_view(c.vw, c.vh);
            std::vector<uint8_t> screen = test_screen(c.screen_w, c.screen_h, round);
            const std::vector<uint8_t> pal = test_palette(round);
            DirtyRect d{0, 0, c.screen_w, c.screen_h};
            present_core_frame(screen.data(), c.screen_w, c.screen_h, pal.data(), &d);
            ASSERT_EQ(view, unfused_view(to_xrgb(screen, pal).data(), crt));
            for (int step = 0; step < 6; ++step) {
                d = random_rect(rng, c.screen_w, c.screen_h);
                for (int32_t y = std::max(d.y0, 0); y < std::min(d.y1, c.screen_h); ++y)
                    for (int32_t x = std::max(d.x0, 0); x < std::min(d.x1, c.screen_w); ++x)
                        screen[size_t(y) * c.screen_w + x] = uint8_t(rng() % 7 == 0 ? rng() : x);
                present_core_frame(screen.data(), c.screen_w, c.screen_h, pal.data(), &d);
                ASSERT_EQ(view, unfused_view(to_xrgb(screen, pal).data(), crt)) << "step " << step;
            }
        }
    }
    present_crt_set_simd(2);
    present_scale_set_simd(2);
}

// The presentation reads the game's menus through the guarded queries: a
// window with a menu bar, and a popup that the menu loop opens.
class PresentMenus : public MenuKit {
  protected:
    std::vector<uint32_t> view;
    uint16_t window = 0;

    void SetUp() override {
        MenuKit::SetUp();
        present_reset();
        present_set_options(0, 0, 0);
        present_set_crt(0);
        present_set_one_to_one(0);
        view.assign(size_t(640) * 480, 0);
        present_set_view(view.data(), 640, 480);
        load_menus({{100, menu_resource({popup("&File", {item("&New", 101), item("E&xit", 102)}),
                                         item("&Help", 900)})}});
        register_menu_class("PMenu", 100);
        window = create("PMenu", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 100, 40, 300, 120);
        pump();
    }
    void TearDown() override {
        present_reset();
        MenuKit::TearDown();
    }
    static void frame() {
        DirtyRect d{0, 0, 1, 1};
        present_core_frame(w16_screen(), 640, 480, w16_system_rgb(), &d);
    }
    // A point inside the menu bar as the window shows it now.
    W16Rect bar() const {
        W16Rect r;
        W16Rect items[8];
        EXPECT_GT(w16_wnd_menu_bar(window, &r, items, 8), 0);
        return r;
    }
};

TEST_F(PresentMenus, MenusAreReadOnEveryFrameAndAtMostEvery8msFromTheTick) {
    headless_advance_us(1000);
    frame();
    const W16Rect b = bar();
    const uint32_t gen = present_menu_gen();
    EXPECT_EQ(present_menu_at(b.left + 4, b.top + 2), 0);  // asks; nothing read yet
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(present_menu_gen(), gen + 1);  // changed once, then the same
    EXPECT_EQ(present_menu_at(b.left + 4, b.top + 2), 1);
    EXPECT_EQ(present_menu_at(b.left + 4, b.bottom + 30), 0);
    // The tick reads at most once every 8 ms of host time: the window moves
    // down before each tick, and its bar is found where it went only when
    // the tick read the menus.
    const uint64_t steps[][2] = {{0, 0}, {5000, 0}, {3000, 1}, {7999, 0}, {1, 1}};
    int16_t y = 40;
    for (const auto &step : steps) {
        y = static_cast<int16_t>(y + 40);
        w16_MoveWindow(window, 100, y, 300, 120, 1);
        const W16Rect now = bar();
        headless_advance_us(step[0]);
        present_tick_at(0);
        EXPECT_EQ(present_menu_at(now.left + 4, now.top + 2), int(step[1]))
            << "after " << step[0] << " us";
    }
    // A frame reads at once.
    w16_MoveWindow(window, 100, 40, 300, 120, 1);
    frame();
    EXPECT_EQ(present_menu_at(b.left + 4, b.top + 2), 1);
    // Fixed rectangles stop the reading.
    const int32_t fixed[] = {0, 0, 10, 10, 5, 5, 5, 9};
    present_menu_test(fixed, 2, nullptr, 0);
    headless_advance_us(20000);
    present_tick_at(0);
    frame();
    EXPECT_EQ(present_menu_at(5, 5), 1);
    EXPECT_EQ(present_menu_at(b.left + 4, b.top + 2), 0);
}

// A menu bar counts only where its window shows: a window over part of it
// cuts it in two, a hidden window's bar is no menu.
TEST_F(PresentMenus, OnlyTheShownPartsOfAMenuBarCount) {
    register_class("PCover");
    headless_advance_us(1000);
    present_menu_at(0, 0);  // the menus are wanted from now on
    const W16Rect b = bar();
    const int32_t mid = (b.left + b.right) / 2, y = b.top + 2;
    const uint16_t cover = create("PCover", WS_POPUP | WS_VISIBLE, mid - 20, b.top - 5, 40, 30);
    ASSERT_NE(cover, 0);
    pump();
    frame();
    struct Case {
        int32_t x, inside;
    };
    const Case cases[] = {{b.left, 1},   {mid - 21, 1}, {mid - 20, 0},
                          {mid + 19, 0}, {mid + 20, 1}, {b.right - 1, 1}};
    for (const Case &c : cases) EXPECT_EQ(present_menu_at(c.x, y), c.inside) << c.x;
    w16_ShowWindow(window, SW_HIDE);
    pump();
    frame();
    EXPECT_EQ(present_menu_at(b.left, y), 0);
}

TEST_F(PresentMenus, AnOpenPopupCountsAsMenu) {
    headless_advance_us(1000);
    present_menu_at(0, 0);  // the menus are wanted from now on
    W16Rect popup_rect;
    int in_popup = -1, below = -1;
    on_event = [&](const ObsEvent &e) {
        if (e.kind != OBS_POPUP_OPEN) return;
        popup_rect = e.p.menu.rect;
        frame();
        in_popup = present_menu_at(popup_rect.left + 5, popup_rect.bottom - 3);
        below = present_menu_at(popup_rect.left + 5, popup_rect.bottom + 100);
    };
    feed({key_down(VK_MENU), key_down('F', 'f'), key_up('F'), key_up(VK_MENU)});
    press(VK_ESCAPE);
    press(VK_ESCAPE);
    pump();
    EXPECT_EQ(in_popup, 1);
    EXPECT_EQ(below, 0);
}

// The game's cursors reach the core through SetCursor: the one loaded from
// the game's module as cursor 129 is the menus' cursor, unless fixed
// rectangles took over.
class PresentCursors : public MachineTest {
  protected:
    std::vector<uint8_t> exe;
    NeModule module;
    W16Observer observer;
    void SetUp() override {
        MachineTest::SetUp();
        w16_user_cursor_reset();
        present_reset();
        NeBuilder b;
        add_game_resources(b);
        exe = b.build();
        ASSERT_EQ(ne_parse(&module, exe.data(), uint32_t(exe.size())), 0);
        ASSERT_EQ(ne_load(&module), 0);
        observer.present_cursor = present_cursor;
        w16_set_observer(&observer);
    }
    void TearDown() override {
        w16_set_observer(nullptr);
        w16_user_cursor_reset();
        present_reset();
        ne_forget();
        MachineTest::TearDown();
    }
    std::vector<uint8_t> resource_of(uint16_t group) {
        const NeResource *g = ne_find_resource(&module, 12, group);
        EXPECT_NE(g, nullptr);
        if (g == nullptr) return {};
        // The group's one entry names its image last (a word after 12 bytes).
        const uint8_t *e = exe.data() + g->file_offset + 6;
        const NeResource *r = ne_find_resource(&module, 1, uint16_t(e[12] | e[13] << 8));
        EXPECT_NE(r, nullptr);
        if (r == nullptr) return {};
        return std::vector<uint8_t>(exe.begin() + r->file_offset,
                                    exe.begin() + r->file_offset + r->length);
    }
    static std::vector<uint8_t> menu_cursor() {
        const uint8_t *res = nullptr;
        int32_t len = 0;
        if (!present_menu_cursor(&res, &len)) return {};
        return std::vector<uint8_t>(res, res + len);
    }
};

TEST_F(PresentCursors, TheGamesCursor129IsTheMenuCursor) {
    const uint16_t other = w16_LoadCursor(0x1234, 130);
    const uint16_t torch = w16_LoadCursor(0x1234, 129);
    const uint16_t arrow = w16_LoadCursor(0, 32512);
    ASSERT_NE(other, 0);
    ASSERT_NE(torch, 0);
    w16_SetCursor(other);
    EXPECT_TRUE(menu_cursor().empty());
    w16_SetCursor(torch);
    const std::vector<uint8_t> want = resource_of(129);
    ASSERT_GT(want.size(), 4u);
    EXPECT_EQ(menu_cursor(), want);
    // Another cursor leaves the menu cursor as it was.
    w16_SetCursor(arrow);
    w16_SetCursor(other);
    EXPECT_EQ(menu_cursor(), want);
    // Fixed rectangles fix the menu cursor too.
    present_menu_test(nullptr, 0, nullptr, 0);
    EXPECT_TRUE(menu_cursor().empty());
    w16_SetCursor(torch);
    EXPECT_TRUE(menu_cursor().empty());
}

// ---- Profile switching with made-up profiles ---------------------------------------

struct Fake {
    XrgbFrame frame;
    int advances = 0;
    int resets = 0;
    int core_frames = 0;
    bool none = false;  // no frame to show yet
};
Fake g_fake;

void fake_reset() {
    ++g_fake.resets;
}
void fake_core(const uint8_t *, int32_t, int32_t, const uint8_t *, DirtyRect) {
    ++g_fake.core_frames;
}
void fake_advance(uint64_t) {
    ++g_fake.advances;
}
int32_t fake_shows_core() {
    return 0;
}
XrgbFrame *fake_frame(DirtyRect *d) {
    if (g_fake.none) {
        *d = DirtyRect{};
        return nullptr;
    }
    *d = g_fake.frame.damage;
    g_fake.frame.damage = DirtyRect{};
    return &g_fake.frame;
}
XrgbFrame *fake_peek() {
    return g_fake.none ? nullptr : &g_fake.frame;
}

const PresentProfile kFakeDos = {
    "dos",      nullptr,   fake_reset, nullptr, nullptr, fake_core, fake_advance, fake_shows_core,
    fake_frame, fake_peek, nullptr,    nullptr, nullptr, nullptr,   nullptr,
};

struct Switch {
    uint64_t now;
    int32_t old_slot, new_slot;
};
std::vector<Switch> g_switches;

class PresentProfiles : public PresentCore {
  protected:
    void SetUp() override {
        PresentCore::SetUp();
        g_fake = Fake{};
        present_frame_init(&g_fake.frame, 320, 200);
        for (int32_t i = 0; i < 320 * 200; ++i) g_fake.frame.pixels[i] = 0x102030 + (i % 320);
        g_switches.clear();
        static const PresentHooks hooks = [] {
            PresentHooks h;
            h.on_switch = [](uint64_t now, int32_t a, int32_t b) {
                g_switches.push_back(Switch{now, a, b});
            };
            return h;
        }();
        present_set_hooks(&hooks);
    }
    void TearDown() override {
        present_frame_free(&g_fake.frame);
        PresentCore::TearDown();
    }
};

TEST_F(PresentProfiles, ASwitchHappensAtTheNextTickAndShowsTheProfilesFrame) {
    set_view(640, 400);
    present_profile_register(1, &kFakeDos);
    EXPECT_EQ(g_fake.resets, 1);
    EXPECT_EQ(present_player_profile(1), 0);
    EXPECT_EQ(present_profile_pending(), 1);
    EXPECT_EQ(present_profile_visible(), 0);
    EXPECT_EQ(present_player_profile(1), 1);  // already asked
    // A core frame still reaches the hidden profile.
    std::vector<uint8_t> screen(640 * 480, 0), palette(768, 0);
    DirtyRect d{0, 0, 640, 480};
    present_core_frame(screen.data(), 640, 480, palette.data(), &d);
    EXPECT_EQ(g_fake.core_frames, 1);

    present_tick_at(5000);
    EXPECT_EQ(present_profile_visible(), 1);
    EXPECT_EQ(present_profile_pending(), -1);
    ASSERT_EQ(g_switches.size(), 1u);
    EXPECT_EQ(g_switches[0].now, 5000u);
    EXPECT_EQ(g_switches[0].old_slot, 0);
    EXPECT_EQ(g_switches[0].new_slot, 1);
    EXPECT_EQ(g_fake.advances, 1);
    // The whole 320 x 200 frame at 2x fills the view.
    ViewLayout l;
    present_layout_compute(&l, 640, 400, 320, 200, 0, 0, 0);
    const std::vector<uint32_t> src(g_fake.frame.pixels, g_fake.frame.pixels + 320 * 200);
    EXPECT_EQ(view, reference_view(l, src));
    // A core frame no longer shows anything; the tick shows the profile's damage.
    std::fill(view.begin(), view.end(), 0);
    present_core_frame(screen.data(), 640, 480, palette.data(), &d);
    EXPECT_EQ(view[0], 0u);
    g_fake.frame.pixels[0] = 0xABCDEF;
    present_frame_damage(&g_fake.frame, DirtyRect{0, 0, 1, 1});
    present_tick_at(10000);  // within the period of the switch's show
    EXPECT_EQ(view[0], 0u);
    present_tick_at(5000 + 16667);
    EXPECT_EQ(view[0], 0xABCDEFu);
    EXPECT_EQ(view[1], 0xABCDEFu);
    EXPECT_EQ(view[2], 0u);  // only the damage was drawn

    // Asking for "windows" and back before a tick leaves nothing pending.
    EXPECT_EQ(present_player_profile(0), 0);
    EXPECT_EQ(present_player_profile(-1), 0);
    EXPECT_EQ(present_profile_pending(), -1);
    EXPECT_EQ(present_profile_visible(), 1);
    // Emptying slot 1 shows "windows" again.
    present_profile_register(1, nullptr);
    EXPECT_EQ(present_profile_visible(), 0);
}

// The tick's pacing: one show a period at most, by the host's clock (the
// display's rate) or the emulated one, none at all in mode 2; a flushed tick
// that showed nothing leaves the pacing as it was.
TEST_F(PresentProfiles, TheTickShowsTheProfilesDamageAtTheDisplaysPace) {
    set_view(640, 400);
    present_profile_register(1, &kFakeDos);
    ASSERT_EQ(present_player_profile(1), 0);
    uint32_t colour = 0x010101;
    // Paints the frame's first pixel anew and ticks: 1 when the view shows it.
    auto paint_and_tick = [&](uint64_t now, int32_t flush = 0) {
        colour += 0x010101;
        g_fake.frame.pixels[0] = colour;
        present_frame_damage(&g_fake.frame, DirtyRect{0, 0, 1, 1});
        if (flush)
            present_tick_flush(now);
        else
            present_tick_at(now);
        return view[0] == colour ? 1 : 0;
    };
    auto tick_shows = [&](uint64_t now) {
        const uint32_t before = view[0];
        present_tick_at(now);
        return view[0] != before ? 1 : 0;
    };

    // By host time at 60 Hz: the emulated time given to the tick does not count.
    present_set_tick_clock(1, 16667);
    int32_t mode = -1, period = -1;
    present_get_tick_clock(&mode, &period);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(period, 16667);
    present_tick_at(0);  // the switch shows everything at host time t0
    ASSERT_EQ(present_profile_visible(), 1);
    headless_advance_us(16667);
    EXPECT_EQ(paint_and_tick(0), 1);
    headless_advance_us(10000);
    EXPECT_EQ(paint_and_tick(999999), 0);  // 10 ms after the last show
    headless_advance_us(6000);
    EXPECT_EQ(tick_shows(0), 0);
    headless_advance_us(667);
    EXPECT_EQ(tick_shows(0), 1);  // the damage kept waits for the next period

    // No pacing: every tick with damage shows, however close together.
    present_set_tick_clock(2, 0);
    present_get_tick_clock(&mode, &period);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(period, 16667);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(paint_and_tick(100), 1) << i;
    EXPECT_EQ(tick_shows(100), 0);  // nothing new: nothing shown

    // By emulated time.
    present_set_tick_clock(7, 1000);
    present_get_tick_clock(&mode, &period);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(period, 1000);
    EXPECT_EQ(paint_and_tick(5000), 1);
    EXPECT_EQ(paint_and_tick(5999), 0);
    EXPECT_EQ(tick_shows(6000), 1);
    // A flush shows what is due inside the period; one with nothing to show
    // leaves the last show's time, so the period still holds after it.
    EXPECT_EQ(paint_and_tick(6100, 1), 1);
    EXPECT_EQ(view[0], colour);
    present_tick_flush(6200);
    EXPECT_EQ(paint_and_tick(6300), 0);
    EXPECT_EQ(tick_shows(7100), 1);
}

// The sample hook: called at the first tick at or past each multiple of its
// period, with the sample number, the time and the time past the multiple.
TEST_F(PresentCore, TheSampleHookFollowsEmulatedTime) {
    static std::vector<std::vector<uint64_t>> samples;
    samples.clear();
    PresentHooks hooks;
    hooks.on_sample = [](uint64_t k, uint64_t now, uint64_t rest) {
        samples.push_back({k, now, rest});
    };
    hooks.sample_period_us = 1000;
    present_set_hooks(&hooks);
    for (uint64_t now : {500, 2500, 2900, 3000, 3999, 9001}) present_tick_at(now);
    const std::vector<std::vector<uint64_t>> want = {{2, 2500, 500}, {3, 3000, 0}, {9, 9001, 1}};
    EXPECT_EQ(samples, want);
    // None clears both hooks.
    present_set_hooks(nullptr);
    present_tick_at(20000);
    EXPECT_EQ(samples.size(), 3u);
}

TEST_F(PresentProfiles, ARefusedSwitchShowsItsTextOnceAndThenBeeps) {
    const int alerts = headless_alert_count();
    EXPECT_EQ(present_player_profile(1), -1);
    EXPECT_EQ(headless_alert_count(), alerts + 1);
    const std::string body = headless_last_alert().body;
    EXPECT_EQ(std::string(headless_last_alert().headline), "Zanovia 64bit");
    const std::string hint =
        " To use them, choose Graphics > \"Locate DOS files\u2026\" in the window menu; the DOS "
        "graphics become available the next time zan64 starts.";
    ASSERT_GE(body.size(), hint.size());
    EXPECT_EQ(body.substr(body.size() - hint.size()), hint);
    EXPECT_EQ(headless_beeps(), 0);
    present_set_dos_located(1);
    EXPECT_EQ(present_player_profile(-1), -1);
    EXPECT_EQ(present_player_profile(1), -1);
    EXPECT_EQ(headless_alert_count(), alerts + 1);
    EXPECT_EQ(headless_beeps(), 2);
    EXPECT_EQ(present_player_refusals(), 3);
    EXPECT_EQ(present_profile_visible(), 0);
    EXPECT_EQ(present_profile_pending(), -1);
    const char *text = nullptr;
    EXPECT_EQ(present_request_profile(2, &text), -1);
    EXPECT_STREQ(text, "There is no such graphics profile.");
    EXPECT_EQ(present_start_profile(1, &text), -1);
    EXPECT_EQ(present_birth_sync(1, &text), -1);
    EXPECT_STREQ(text,
                 "The DOS graphics are not available in this run: the Windows Birth plays "
                 "natively.");
}

// The player's choices in a row, each with its result and the state after it:
// a choice that brings back the visible profile drops the pending switch.
TEST_F(PresentProfiles, ThePlayersChoicesAskOrDropASwitch) {
    present_profile_register(1, &kFakeDos);
    struct Step {
        int32_t wanted, result, pending, visible;
    };
    const Step steps[] = {
        {-1, 0, 1, 0},   // the other one: "dos"
        {-1, 0, -1, 0},  // the other one of the pending "dos": "windows", nothing pending
        {0, 1, -1, 0},   // "windows" is shown: nothing to do
        {1, 0, 1, 0},   {1, 1, 1, 0}, {0, 0, -1, 0},
    };
    for (const Step &st : steps) {
        EXPECT_EQ(present_player_profile(st.wanted), st.result) << st.wanted;
        EXPECT_EQ(present_profile_pending(), st.pending) << st.wanted;
        EXPECT_EQ(present_profile_visible(), st.visible) << st.wanted;
    }
    EXPECT_EQ(present_player_refusals(), 0);
}

TEST_F(PresentProfiles, TheRegistryKeepsWindowsInSlotZero) {
    EXPECT_STREQ(present_profile_name(0), "windows");
    EXPECT_STREQ(present_profile_name(1), "dos");
    EXPECT_STREQ(present_profile_name(2), "?");
    EXPECT_STREQ(present_profile_name(-1), "?");
    present_profile_register(0, nullptr);
    EXPECT_EQ(present_profile(0), &present_profile_windows);
    present_profile_register(2, &kFakeDos);
    present_profile_register(-1, &kFakeDos);
    EXPECT_EQ(present_profile(1), nullptr);
    EXPECT_EQ(present_profile(2), nullptr);
    EXPECT_EQ(present_profile(-1), nullptr);
    EXPECT_EQ(g_fake.resets, 0);
    present_profile_register(1, &kFakeDos);
    EXPECT_EQ(g_fake.resets, 1);
    EXPECT_EQ(present_profile(1), &kFakeDos);
    // A pending switch to slot 1 goes with its profile.
    EXPECT_EQ(present_request_profile(1, nullptr), 0);
    EXPECT_EQ(present_profile_pending(), 1);
    present_profile_register(1, nullptr);
    EXPECT_EQ(present_profile_pending(), -1);
    EXPECT_EQ(present_profile_visible(), 0);
    // Starting a profile shows it at once and drops what was pending.
    present_profile_register(1, &kFakeDos);
    EXPECT_EQ(present_request_profile(0, nullptr), 0);
    EXPECT_EQ(present_profile_pending(), 0);
    EXPECT_EQ(present_start_profile(1, nullptr), 0);
    EXPECT_EQ(present_profile_visible(), 1);
    EXPECT_EQ(present_profile_pending(), -1);
    EXPECT_EQ(present_visible_shows_core(), 0);
    EXPECT_EQ(present_input_frame(), 0);  // the slot is missing
    EXPECT_EQ(present_start_profile(0, nullptr), 0);
    EXPECT_EQ(present_visible_shows_core(), 1);
    EXPECT_EQ(present_birth_sync(0, nullptr), 0);
    EXPECT_EQ(present_birth_sync_active(), 0);
}

// The menus are the game's only while "windows" shows its frame.
TEST_F(PresentProfiles, TheMenusAreNotHitWhileDosIsVisible) {
    set_view(640, 480);
    const int32_t whole[] = {0, 0, 640, 480};
    present_menu_test(whole, 1, nullptr, 0);
    EXPECT_EQ(present_menu_at(10, 10), 1);
    present_profile_register(1, &kFakeDos);
    ASSERT_EQ(present_start_profile(1, nullptr), 0);
    for (const auto &pt : {std::pair{10, 10}, std::pair{0, 0}, std::pair{300, 150}})
        EXPECT_EQ(present_menu_at(pt.first, pt.second), 0);
    ASSERT_EQ(present_start_profile(0, nullptr), 0);
    EXPECT_EQ(present_menu_at(10, 10), 1);
    EXPECT_EQ(present_menu_at(-1, 10), 0);  // outside the picture
}

// The box holds the refusal text and the hint, nothing else.
// The hint depends on whether the player located DOS files during this run.
TEST_F(PresentProfiles, ARefusalNamesWhatIsMissing) {
    const std::string locate =
        " To use them, choose Graphics > \"Locate DOS files\u2026\" in the window menu; the DOS "
        "graphics become available the next time zan64 starts.";
    const std::string restart =
        " The DOS files you located are used from the next start: restart zan64 to use the DOS "
        "graphics.";
    const struct {
        int32_t located;
        std::string hint;
    } cases[] = {{0, locate}, {1, restart}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.located);
        present_profiles_reset();
        present_set_dos_located(c.located);
        const int alerts = headless_alert_count();
        EXPECT_EQ(present_player_profile(2), -1);
        EXPECT_EQ(headless_alert_count(), alerts + 1);
        EXPECT_EQ(headless_last_alert().body, "There is no such graphics profile." + c.hint);
    }
}

// The host cursor follows the visible profile: its own picture while it
// draws one, the game's cursor otherwise, the arrow when the game has set none.
TEST_F(PresentProfiles, TheHostCursorFollowsTheVisibleProfile) {
    static const uint32_t kPicture[4] = {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000};
    static const PresentProfile kDrawing = [] {
        PresentProfile p = kFakeDos;
        p.cursor = [](PresentCursor *c, int32_t *changed) -> int32_t {
            *c = PresentCursor{kPicture, 2, 2, 1, 0};
            *changed = 0;
            return 1;
        };
        return p;
    }();
    headless_set_screen(1920, 1200, 1, 60);
    ASSERT_EQ(hm_create_window(0, 640, 480, 0), 0);
    headless_set_pointer(100, 100);
    present_profile_register(1, &kDrawing);
    ASSERT_EQ(present_start_profile(1, nullptr), 0);
    ASSERT_NE(headless_cursor(), nullptr);
    EXPECT_FALSE(headless_cursor()->stock);
    EXPECT_EQ(headless_cursor()->width, 2);
    // Back to "windows" before the game set a cursor: the standard arrow.
    int sets = headless_cursor_sets();
    ASSERT_EQ(present_start_profile(0, nullptr), 0);
    EXPECT_EQ(headless_cursor_sets(), sets + 1);
    ASSERT_NE(headless_cursor(), nullptr);
    EXPECT_TRUE(headless_cursor()->stock);
    EXPECT_EQ(headless_cursor()->which, int(HostStockCursor::Arrow));
    // Nothing drawn before and no game cursor: nothing is set.
    sets = headless_cursor_sets();
    ASSERT_EQ(present_start_profile(0, nullptr), 0);
    EXPECT_EQ(headless_cursor_sets(), sets);
    // The game's cursor (the I-beam) is set at once and again after the
    // profile's picture.
    present_cursor(nullptr, 0, 32513);
    EXPECT_EQ(headless_cursor()->which, int(HostStockCursor::IBeam));
    ASSERT_EQ(present_start_profile(1, nullptr), 0);
    EXPECT_FALSE(headless_cursor()->stock);
    ASSERT_EQ(present_start_profile(0, nullptr), 0);
    EXPECT_TRUE(headless_cursor()->stock);
    EXPECT_EQ(headless_cursor()->which, int(HostStockCursor::IBeam));
}

// The tick follows a profile-drawn cursor: its picture is set again only when
// it changed or was not shown; when the profile stops drawing one, the
// game's cursor (here the arrow, the game having set none) comes back once.
TEST_F(PresentProfiles, TheTickSetsAProfileCursorOnlyWhenItChanges) {
    static const uint32_t kPicture[4] = {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000};
    static int32_t drawn = 1, changed = 0;
    static const PresentProfile kDrawing = [] {
        PresentProfile p = kFakeDos;
        p.cursor = [](PresentCursor *c, int32_t *ch) -> int32_t {
            *c = PresentCursor{kPicture, 2, 2, 1, 0};
            *ch = changed;
            return drawn;
        };
        return p;
    }();
    headless_set_screen(1920, 1200, 1, 60);
    ASSERT_EQ(hm_create_window(0, 640, 480, 0), 0);
    headless_set_pointer(100, 100);
    drawn = 1, changed = 0;
    present_profile_register(1, &kDrawing);
    ASSERT_EQ(present_start_profile(1, nullptr), 0);
    struct Step {
        int32_t drawn, changed, sets;
        bool stock;
    };
    const Step steps[] = {
        {1, 0, 0, false}, {1, 1, 1, false}, {0, 0, 1, true},
        {0, 1, 0, true},  {1, 0, 1, false}, {1, 0, 0, false},
    };
    uint64_t now = 1000;
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << "drawn " << s.drawn << " changed " << s.changed);
        drawn = s.drawn, changed = s.changed;
        const int before = headless_cursor_sets();
        present_tick_at(now += 1000);
        EXPECT_EQ(headless_cursor_sets(), before + s.sets);
        ASSERT_NE(headless_cursor(), nullptr);
        EXPECT_EQ(headless_cursor()->stock, s.stock);
    }
    drawn = 1, changed = 0;
}

// A profile's play screen spreads its scan lines as a 320 x 200 picture (the
// classic aspect option only); its own input frame 2 halves the rows counted.
TEST_F(PresentProfiles, APlayScreenSpreadsScanLinesAsTheClassicPicture) {
    static int32_t in_play = 0, input_frame = 0;
    static const PresentProfile kPlay = [] {
        PresentProfile p = kFakeDos;
        p.in_play = [] { return in_play; };
        p.input_frame = [] { return input_frame; };
        return p;
    }();
    ViewLayout l43;
    present_layout_compute(&l43, 1280, 800, 320, 200, 0, 0, kAspect320x200);
    struct Case {
        int32_t play, frame, aspect, lines, rows;
    };
    const Case cases[] = {
        {1, 2, 0, 400, 800}, {1, 2, 2, 400, 800}, {1, 0, 1, 400, l43.pic_h},
        {0, 2, 0, 200, 800}, {0, 0, 0, 400, 800},
    };
    present_profile_register(1, &kPlay);
    present_set_crt(1);
    set_view(1280, 800);
    ASSERT_EQ(present_start_profile(1, nullptr), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "in play " << c.play << " input frame " << c.frame
                                        << " aspect " << c.aspect);
        in_play = c.play, input_frame = c.frame;
        present_set_options(0, 0, c.aspect);
        EXPECT_EQ(present_crt_rows(), c.lines);
        EXPECT_EQ(present_crt_period_rows(), c.rows);
    }
    in_play = input_frame = 0;
}

// A profile's frames shown by the tick while the scan lines' pattern changes
// between them (the profile's input frame halves the rows counted, so the
// whole view is passed through the new pattern) and the map's zoom level
// moves on and off 0 (at other levels the scaled picture is kept for the
// map's layer, brought up to date when it comes back into use): after every
// show the view holds what the unfused road gives.
TEST_F(PresentProfiles, ProfileFramesShowWhatScalingThenTheCrtPassGive) {
    static int32_t input_frame = 0;
    static const PresentProfile kHalving = [] {
        PresentProfile p = kFakeDos;
        p.input_frame = [] { return input_frame; };
        return p;
    }();
    present_profile_register(1, &kHalving);
    present_set_crt(1);
    present_set_tick_clock(2, 0);
    std::mt19937 rng(49);
    uint64_t now = 1000;
    for (int policy : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "policy " << policy);
        present_set_options(policy, 1, 0);
        set_view(660, 420);  // 320 x 200 at 2x, or fitted by 2.06
        if (present_profile_visible() != 1) {
            ASSERT_EQ(present_start_profile(1, nullptr), 0);
        }
        present_tick_at(now += 1000);
        for (int step = 0; step < 10; ++step) {
            if (step % 3 == 1) input_frame = input_frame == 2 ? 0 : 2;
            pmap_request_zoom((step / 2) % 2, 0, 0, 0, nullptr);
            const DirtyRect d = random_rect(rng, 320, 200);
            for (int32_t y = std::max(d.y0, 0); y < std::min(d.y1, 200); ++y)
                for (int32_t x = std::max(d.x0, 0); x < std::min(d.x1, 320); ++x)
                    g_fake.frame.pixels[size_t(y) * 320 + x] = rng() & 0xFFFFFF;
            present_frame_damage(&g_fake.frame, d);
            present_tick_at(now += 1000);
            ASSERT_EQ(present_crt_rows(), input_frame == 2 ? 200 : 400) << "step " << step;
            ASSERT_EQ(view, unfused_view(g_fake.frame.pixels, true)) << "step " << step;
        }
    }
    input_frame = 0;
    pmap_request_zoom(0, 0, 0, 0, nullptr);
}

// A new view while the profile has no frame leaves no layout behind: the
// old one would scale the next frame into the new view at the old size.
TEST_F(PresentProfiles, ANewViewWithoutAFrameDropsTheLayout) {
    present_profile_register(1, &kFakeDos);
    set_view(640, 400);
    ASSERT_EQ(present_start_profile(1, nullptr), 0);
    ASSERT_NE(present_view_layout(), nullptr);
    EXPECT_EQ(present_view_layout()->layout.pic_w, 640);
    g_fake.none = true;
    set_view(320, 200);
    EXPECT_EQ(present_view_layout(), nullptr);
    int32_t x = -1, y = -1;
    EXPECT_EQ(present_view_point(5, 5, &x, &y), 0);
    g_fake.none = false;
    present_frame_damage(&g_fake.frame, DirtyRect{0, 0, 320, 200});
    present_tick_at(1000000);
    ASSERT_NE(present_view_layout(), nullptr);
    EXPECT_EQ(present_view_layout()->layout.view_w, 320);
    EXPECT_EQ(present_view_layout()->layout.pic_w, 320);
    EXPECT_EQ(view[319 + 199 * 320], g_fake.frame.pixels[319 + 199 * 320]);
}

// The first refusal after the player located DOS files names the restart;
// a long reason is cut so text and hint fit the box.
TEST_F(PresentProfiles, TheRefusalTextIsCutToFitItsHint) {
    present_set_dos_located(1);
    EXPECT_EQ(present_player_profile(1), -1);
    const std::string body = headless_last_alert().body;
    const std::string hint =
        " The DOS files you located are used from the next start: restart zan64 to use the DOS "
        "graphics.";
    EXPECT_EQ(body.substr(body.size() - hint.size()), hint);
    EXPECT_LE(body.size(), 639u);
}

// The layout of the shown frame follows the visible profile: its play screen
// takes only the "any source" aspect bit, a 320 x 200 frame the classic bit
// unless the profile wants square pixels, and one-to-one (while the profile
// plays) drops both and takes the factor rule.
TEST_F(PresentProfiles, TheLayoutFollowsThePlayAndSquareAnswersOfTheProfile) {
    static int32_t in_play = 0, square = 0;
    static const PresentProfile kPlay = [] {
        PresentProfile p = kFakeDos;
        p.in_play = [] { return in_play; };
        p.square_only = [] { return square; };
        return p;
    }();
    struct Case {
        int32_t aspect, one, play, square, src_w, src_h;
        int32_t bits, policy, active, pic_w, pic_h, pic_x, pic_y;
    };
    const Case cases[] = {
        {3, 0, 0, 0, 320, 200, 1, 0, 0, 2240, 1600, 160, 0},  // pair (7, 8)
        {3, 0, 0, 1, 320, 200, 0, 0, 0, 2560, 1600, 0, 0},    // square only
        {2, 0, 0, 0, 320, 200, 0, 0, 0, 2560, 1600, 0, 0},    // not in play
        {3, 0, 1, 0, 320, 200, 2, 0, 0, 2240, 1600, 160, 0},
        {1, 0, 1, 0, 320, 200, 0, 0, 0, 2560, 1600, 0, 0},  // in play: bit 1 counts not
        {3, 0, 0, 0, 640, 400, 0, 0, 0, 2560, 1600, 0, 0},
        {2, 0, 1, 1, 640, 400, 2, 0, 0, 2133, 1600, 213, 0},  // no pair: fitted at 4:3
        {3, 1, 1, 0, 320, 200, 0, 2, 1, 320, 200, 1120, 700},
        {3, 1, 0, 0, 320, 200, 1, 0, 0, 2240, 1600, 160, 0},  // one-to-one waits for play
    };
    present_profile_register(1, &kPlay);
    set_view(2560, 1600);
    ASSERT_EQ(present_start_profile(1, nullptr), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "aspect " << c.aspect << " one " << c.one << " play " << c.play
                     << " square " << c.square << " source " << c.src_w << "x" << c.src_h);
        in_play = c.play, square = c.square;
        present_frame_init(&g_fake.frame, c.src_w, c.src_h);
        present_set_one_to_one(c.one);
        present_set_options(0, 0, c.aspect);
        EXPECT_EQ(present_layout_aspect(c.src_w, c.src_h), c.bits);
        EXPECT_EQ(present_layout_policy(), c.policy);
        EXPECT_EQ(present_one_to_one_active(), c.active);
        ASSERT_NE(present_view_layout(), nullptr);
        const ViewLayout &l = present_view_layout()->layout;
        EXPECT_EQ(l.pic_w, c.pic_w);
        EXPECT_EQ(l.pic_h, c.pic_h);
        EXPECT_EQ(l.pic_x, c.pic_x);
        EXPECT_EQ(l.pic_y, c.pic_y);
        ViewLayout framed;
        present_layout_frame(&framed, 2560, 1600, c.src_w, c.src_h);
        EXPECT_EQ(present_layout_equal(&framed, &l), 1);
    }
    in_play = square = 0;
}

// A profile-drawn pointer is magnified from the Windows screen's factors in
// the same view and from the picture actually shown.
TEST_F(PresentProfiles, PointerFactorsComeFromTheScreenAndTheShownPicture) {
    struct Case {
        int32_t dos, aspect, fx, fy;
    };
    // 1920 x 1080: the 640 x 480 screen at 2 (factors 2, 2); the 320 x 200
    // frame at 5 (1600 x 1000), or at the pair (4, 5) as 1280 x 1000 at 4:3.
    const Case cases[] = {{0, 0, 3, 3}, {0, 1, 3, 3}, {1, 0, 4, 4}, {1, 1, 3, 4}};
    present_profile_register(1, &kFakeDos);
    set_view(1920, 1080);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "dos " << c.dos << " aspect " << c.aspect);
        ASSERT_EQ(present_start_profile(c.dos, nullptr), 0);
        present_set_options(0, 0, c.aspect);
        int32_t fx = -1, fy = -1;
        present_pointer_factors(&fx, &fy);
        EXPECT_EQ(fx, c.fx);
        EXPECT_EQ(fy, c.fy);
    }
}

// Aspect bits that change without moving the picture (the classic bit with no
// fitting pair keeps square pixels at the common factor) take the new layout
// but redraw only the damage; a change that moves it redraws everything.
TEST_F(PresentProfiles, AnAspectChangeThatKeepsThePictureRedrawsOnlyTheDamage) {
    static int32_t square = 0;
    static const PresentProfile kSquare = [] {
        PresentProfile p = kFakeDos;
        p.square_only = [] { return square; };
        return p;
    }();
    struct Case {
        int32_t view_w, view_h, pic_y;
        bool whole;
    };
    const Case cases[] = {{1280, 960, 80, false}, {2560, 1600, 0, true}};
    present_profile_register(1, &kSquare);
    present_set_options(0, 0, kAspect320x200);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.view_w << "x" << c.view_h);
        square = 0;
        set_view(c.view_w, c.view_h);
        ASSERT_EQ(present_start_profile(1, nullptr), 0);
        ASSERT_EQ(present_view_layout()->layout.aspect_y, 6);
        const size_t poison = size_t(c.view_h / 2) * c.view_w + c.view_w / 2;
        view[poison] = 0x00DEAD;
        g_fake.frame.pixels[0] = 0x00ABCD;
        present_frame_damage(&g_fake.frame, DirtyRect{0, 0, 1, 1});
        square = 1;
        present_tick_at(1000000);
        const ViewLayout &l = present_view_layout()->layout;
        EXPECT_EQ(l.aspect_y, 1);
        EXPECT_EQ(l.aspect_x, 1);
        EXPECT_EQ(l.pic_y, c.pic_y);
        EXPECT_EQ(view[size_t(l.pic_y) * c.view_w + l.pic_x], 0x00ABCDu);
        EXPECT_EQ(view[poison] != 0x00DEAD, c.whole);
        ASSERT_EQ(present_start_profile(0, nullptr), 0);
    }
    square = 0;
}

}  // namespace present_core_test_cpp
