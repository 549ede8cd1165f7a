// Windowless mode's arrangement: where the play windows, the menu bar and
// the floats go in the composed frame, the stretched status window, the
// pause for a float that does not fit, the switch, and the damage a new
// scene causes.
#include <string>

#include "tests/present/pwl_kit.h"

namespace pwl_arrange_test_cpp {

struct Place {
    int32_t x, y;  // the part's composed top-left; -1, -1 when off
};

Place place_of(const WindowlessArrangement &a, int32_t part) {
    const ArrangedPart &p = a.parts[part];
    if (!p.on) return Place{-1, -1};
    return Place{p.src.x0 + p.dx, p.src.y0 + p.dy};
}

struct ArrangeCase {
    std::string name;
    WindowlessScene scene;
    int32_t width, height, side_left, gap, split;
    Place map, world, status, bar;
};

WindowlessScene moved_left() {
    WindowlessScene s = standard_scene();
    s.windows[kPwlPartMap] = scene_window(DirtyRect{300, 60, 940, 460}, 0x2001, 20);
    s.windows[kPwlPartWorld] = scene_window(DirtyRect{40, 60, 240, 160}, 0x2002);
    s.windows[kPwlPartStatus] = scene_window(DirtyRect{40, 180, 240, 480}, 0x2003);
    s.menu_bar = s.menu_pieces[0] = DirtyRect{300, 40, 940, 60};
    return s;
}

WindowlessScene status_on_top() {
    WindowlessScene s = standard_scene();
    s.windows[kPwlPartStatus] = scene_window(DirtyRect{760, 30, 960, 330}, 0x2003);
    s.windows[kPwlPartWorld] = scene_window(DirtyRect{760, 350, 960, 450}, 0x2002);
    return s;
}

WindowlessScene without(WindowlessScene s, int32_t part) {
    if (part == kPwlPartBar) {
        s.menu_bar = DirtyRect{};
        s.menu_count = 0;
    } else {
        s.windows[part].shown = 0;
    }
    return s;
}

WindowlessScene bar_right_of_client() {
    WindowlessScene s = standard_scene();
    s.menu_bar = s.menu_pieces[0] = DirtyRect{120, 40, 740, 60};  // does not span the left edge
    return s;
}

WindowlessScene tall_map() {
    WindowlessScene s = standard_scene(80);
    s.windows[kPwlPartMap] = scene_window(DirtyRect{100, 60, 740, 700}, 0x2001, 20);
    return s;
}

TEST_F(PwlTest, PlayWindowsArePackedEdgeToEdgeUnderTheMenuBar) {
    const ArrangeCase cases[] = {
        {"side column right, not stretched",
         standard_scene(),
         840,
         420,
         0,
         0,
         480,
         {0, 20},
         {640, 20},
         {640, 120},
         {0, 0}},
        // The column ends at 320: 100 rows open below the status window,
        // which is cut 12 rows above its bottom.
        {"status window stretched",
         standard_scene(200),
         840,
         420,
         0,
         100,
         368,
         {0, 20},
         {640, 20},
         {640, 120},
         {0, 0}},
        {"side column left",
         moved_left(),
         840,
         420,
         1,
         0,
         480,
         {200, 20},
         {0, 20},
         {0, 120},
         {0, 0}},
        {"status window above the world map",
         status_on_top(),
         840,
         420,
         0,
         0,
         330,
         {0, 20},
         {640, 320},
         {640, 20},
         {0, 0}},
        {"no side column",
         without(without(standard_scene(), 1), 2),
         640,
         420,
         1,
         0,
         0,
         {0, 20},
         {-1, -1},
         {-1, -1},
         {0, 0}},
        {"no menu bar",
         without(standard_scene(), kPwlPartBar),
         840,
         400,
         0,
         0,
         480,
         {0, 0},
         {640, 0},
         {640, 100},
         {-1, -1}},
        {"a bar that misses the client's left edge",
         bar_right_of_client(),
         840,
         400,
         0,
         0,
         480,
         {0, 0},
         {640, 0},
         {640, 100},
         {-1, -1}},
        // A status window of 80 rows is below the stretching limit.
        {"status window too short to stretch",
         tall_map(),
         840,
         660,
         0,
         0,
         260,
         {0, 20},
         {640, 20},
         {640, 120},
         {0, 0}},
    };
    for (const ArrangeCase &c : cases) {
        SCOPED_TRACE(c.name);
        WindowlessArrangement a;
        pwl_arrange(&c.scene, &a);
        ASSERT_EQ(a.active, 1);
        EXPECT_EQ(a.paused, 0);
        EXPECT_EQ(a.width, c.width);
        EXPECT_EQ(a.height, c.height);
        EXPECT_EQ(a.side_left, c.side_left);
        EXPECT_EQ(a.status_gap, c.gap);
        EXPECT_EQ(a.status_split, c.split);
        const Place want[] = {c.map, c.world, c.status, c.bar};
        for (int32_t p = 0; p < kPwlParts; ++p) {
            const Place got = place_of(a, p);
            EXPECT_EQ(got.x, want[p].x) << "part " << p;
            EXPECT_EQ(got.y, want[p].y) << "part " << p;
        }
    }
}

TEST_F(PwlTest, NoArrangementWithoutAShownMapWindow) {
    WindowlessScene minimized = standard_scene();
    minimized.windows[kPwlPartMap].shown = 0;
    WindowlessScene no_screen = standard_scene();
    no_screen.screen_w = 0;
    WindowlessScene empty_client = standard_scene();
    empty_client.windows[kPwlPartMap].client = DirtyRect{100, 60, 100, 460};
    for (const WindowlessScene &s : {minimized, no_screen, empty_client}) {
        WindowlessArrangement a;
        pwl_arrange(&s, &a);
        EXPECT_EQ(a.active, 0);
        EXPECT_EQ(a.width, 0);
    }
}

// A float moves with the window whose outer rectangle holds its centre;
// one that does not fit pauses the mode, and each is kept inside the frame.
TEST_F(PwlTest, FloatsMoveWithTheWindowUnderTheirCentre) {
    WindowlessScene s = standard_scene();
    const int32_t over_world = add_scene_float(&s, DirtyRect{780, 70, 940, 150});
    const int32_t over_status = add_scene_float(&s, DirtyRect{800, 300, 900, 340});
    const int32_t elsewhere = add_scene_float(&s, DirtyRect{200, 200, 400, 300});
    // Its centre (1000, 100) is right of everything: it moves with the map
    // and would pass the frame's right edge, so it is pulled back.
    const int32_t beyond = add_scene_float(&s, DirtyRect{960, 80, 1040, 120});
    WindowlessArrangement a;
    pwl_arrange(&s, &a);
    ASSERT_EQ(a.float_count, 4);
    EXPECT_EQ(a.paused, 0);
    const ArrangedPart *p = a.parts;
    EXPECT_EQ(a.floats[over_world].owner, kPwlPartWorld);
    EXPECT_EQ(a.floats[over_world].dx, p[kPwlPartWorld].dx);
    EXPECT_EQ(a.floats[over_world].dy, p[kPwlPartWorld].dy);
    EXPECT_EQ(a.floats[over_status].owner, kPwlPartStatus);
    EXPECT_EQ(a.floats[over_status].dy, p[kPwlPartStatus].dy);
    EXPECT_EQ(a.floats[elsewhere].owner, kPwlPartMap);
    EXPECT_EQ(a.floats[elsewhere].dx, p[kPwlPartMap].dx);
    EXPECT_EQ(a.floats[beyond].owner, kPwlPartMap);
    EXPECT_EQ(a.floats[beyond].rect.x1 + a.floats[beyond].dx, a.width);
    EXPECT_EQ(a.floats[beyond].dy, p[kPwlPartMap].dy);

    // A dialog larger than the composed frame.
    add_scene_float(&s, DirtyRect{0, 0, 1000, 300});
    pwl_take(s);
    EXPECT_EQ(pwl_arr()->paused, 1);
    EXPECT_EQ(pwl_geo_active(), 0);
    int32_t x = 7, y = 7;
    EXPECT_EQ(pwl_map_offset(&x, &y), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    TestFrame screen(1024, 768);
    DirtyRect d{1, 2, 3, 4};
    EXPECT_EQ(pwl_frame(&screen.f, &d), &screen.f);
    EXPECT_EQ(d.x1, 3);
    EXPECT_EQ(pwl_showing(), 0);
}

// The split of a stretched status window moves up, 2 rows at a time, until
// no float meets the 32 rows above it; floats of the status window below
// the split move down with the lower part.
TEST_F(PwlTest, TheStatusSplitAvoidsFloatsAndFloatsBelowItMoveDown) {
    // Status client rows 180..380: split 368, gap 100, and the line may not
    // rise above 180 + 100 + 32 = 312.
    WindowlessScene s = standard_scene(200);
    const int32_t across = add_scene_float(&s, DirtyRect{800, 300, 840, 345});
    const int32_t under = add_scene_float(&s, DirtyRect{800, 370, 840, 376});
    WindowlessArrangement a;
    pwl_arrange(&s, &a);
    ASSERT_EQ(a.status_gap, 100);
    // Clearing rows 300..345 would need a line at 300: above the limit, so
    // the split stays; only the float below it moves down.
    EXPECT_EQ(a.status_split, 368);
    EXPECT_EQ(a.floats[across].dy, a.parts[kPwlPartStatus].dy);
    EXPECT_EQ(a.floats[under].dy, a.parts[kPwlPartStatus].dy + 100);

    WindowlessScene t = standard_scene(200);
    const int32_t high = add_scene_float(&t, DirtyRect{800, 320, 840, 332});
    const int32_t low = add_scene_float(&t, DirtyRect{800, 350, 840, 360});
    const int32_t beside = add_scene_float(&t, DirtyRect{100, 350, 140, 360});  // the map's
    pwl_arrange(&t, &a);
    // The 32 rows above the line are free of both first at line 320.
    EXPECT_EQ(a.status_split, 320);
    EXPECT_EQ(a.floats[high].dy, a.parts[kPwlPartStatus].dy + 100);
    EXPECT_EQ(a.floats[low].dy, a.parts[kPwlPartStatus].dy + 100);
    EXPECT_EQ(a.floats[beside].dy, a.parts[kPwlPartMap].dy);
}

TEST_F(PwlTest, SwitchingMarksAReadAndARedrawAndStopsShowing) {
    pwl_set(0);
    EXPECT_EQ(pwl_get(), 0);
    EXPECT_EQ(pwl_pending(), 0);
    EXPECT_EQ(pwl_set(1), 1);
    EXPECT_EQ(pwl_pending(), 1) << "a read is due";
    pwl_take(standard_scene());
    g_pwl.run.read_due = 0;
    TestFrame screen(1024, 768);
    DirtyRect d{};
    EXPECT_NE(pwl_frame(&screen.f, &d), &screen.f);
    EXPECT_EQ(pwl_showing(), 1);
    EXPECT_EQ(pwl_pending(), 0);
    pwl_set(0);
    EXPECT_EQ(pwl_showing(), 0) << "off stops showing at once";
    EXPECT_EQ(pwl_frame(&screen.f, &d), &screen.f);
    pwl_set(1);
    EXPECT_EQ(pwl_pending(), 1);
    EXPECT_EQ(g_pwl.run.full, 1);
}

// Taking a scene: an unchanged scene adds no damage; a moved float damages
// its old and new places and what the screen shows under them; changed
// pieces damage their window's place; a changed layout a full redraw.
TEST_F(PwlTest, TakingAScenePicksTheAreasToRedraw) {
    WindowlessScene s = standard_scene();
    add_scene_float(&s, DirtyRect{200, 200, 300, 260});
    pwl_take(s);
    TestFrame screen(1024, 768);
    DirtyRect d{};
    pwl_frame(&screen.f, &d);
    ASSERT_EQ(g_pwl.run.full, 0);

    pwl_take(s);
    EXPECT_EQ(present_rect_empty(g_pwl.run.damage), 1);
    EXPECT_EQ(g_pwl.run.full, 0);

    s.floats[0] = s.float_owner_rects[0] = DirtyRect{250, 210, 350, 270};
    pwl_take(s);
    // The map part moves by (-100, -40): old place 100..200 x 160..220,
    // new place 150..250 x 170..230.
    const DirtyRect want{100, 160, 250, 230};
    EXPECT_TRUE(pwl_same(g_pwl.run.damage, want))
        << g_pwl.run.damage.x0 << "," << g_pwl.run.damage.y0 << "," << g_pwl.run.damage.x1 << ","
        << g_pwl.run.damage.y1;
    pwl_frame(&screen.f, &d);

    s.windows[kPwlPartWorld].piece_count = 2;
    s.windows[kPwlPartWorld].pieces[0] = DirtyRect{760, 60, 860, 160};
    s.windows[kPwlPartWorld].pieces[1] = DirtyRect{860, 100, 960, 160};
    pwl_take(s);
    EXPECT_TRUE(pwl_same(g_pwl.run.damage, DirtyRect{640, 20, 840, 120}));
    EXPECT_EQ(g_pwl.run.full, 0);

    s.windows[kPwlPartWorld].client.x1 -= 1;
    pwl_take(s);
    EXPECT_EQ(g_pwl.run.full, 1);
}

TEST_F(PwlTest, TheScreenSizeForAViewFollowsTheMapWindowAtTheScreensEdges) {
    // The map window reaches the screen's right and bottom edges.
    WindowlessScene s;
    s.screen_w = 1024;
    s.screen_h = 768;
    s.windows[kPwlPartMap] = scene_window(DirtyRect{204, 24, 1020, 764}, 0x2001, 20);
    s.windows[kPwlPartMap].outer = DirtyRect{200, 0, 1024, 768};
    s.windows[kPwlPartWorld] = scene_window(DirtyRect{0, 24, 196, 120}, 0x2002);
    s.menu_bar = s.menu_pieces[0] = DirtyRect{204, 4, 1020, 24};
    s.menu_count = 1;
    pwl_take(s);
    const WindowlessArrangement &a = *pwl_arr();
    ASSERT_EQ(a.width, 196 + 816);
    ASSERT_EQ(a.height, 20 + 740);
    int32_t w = 0, h = 0;
    EXPECT_EQ(pwl_screen_for_view(1500, 1000, &w, &h), 1);
    EXPECT_EQ(w, 1500 + 1024 - a.width);
    EXPECT_EQ(h, 1000 + 768 - a.height);
    // Away from the edges the view's size stands.
    s.windows[kPwlPartMap].outer.x1 = 1000;
    s.windows[kPwlPartMap].outer.y1 = 700;
    pwl_take(s);
    EXPECT_EQ(pwl_screen_for_view(1500, 1000, &w, &h), 1);
    EXPECT_EQ(w, 1500);
    EXPECT_EQ(h, 1000);
    pwl_set(0);
    EXPECT_EQ(pwl_screen_for_view(1500, 1000, &w, &h), 0);
}

}  // namespace pwl_arrange_test_cpp
