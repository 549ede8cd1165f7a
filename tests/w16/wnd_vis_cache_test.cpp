// The visible region a window DC draws through is kept between calls; after
// any sequence of window operations the kept region must be the one the
// window tree gives afresh. Random sequences of thousands of operations
// (windows made and destroyed at every level, moved, shown, hidden,
// minimized and maximized, restyled, raised by clicks, scroll bars added,
// overlays and
// screen size changed) compare both for every window after every step.
#include <cstring>
#include <random>
#include <vector>

#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_wnd.h"
#include "tests/w16/wnd_kit.h"

namespace {

class VisCacheTest : public WndTest {
  protected:
    void SetUp() override {
        WndTest::SetUp();
        ASSERT_NE(register_class("Vis"), 0);
        recording = false;
    }

    std::vector<uint16_t> live_windows() {
        std::vector<uint16_t> out;
        for (uint16_t h : made)
            if (w16_wnd_is_window(h)) out.push_back(h);
        made = out;
        return out;
    }

    // Every window's kept region against a fresh one; false after the
    // first difference, with the step and the window in the failure.
    bool all_match(int step, const char *op) {
        for (uint16_t h : live_windows()) {
            int32_t kx = -1, ky = -1, fx = -2, fy = -2;
            Rgn kept, fresh;
            EXPECT_EQ(w16_wnd_client_vis(h, &kx, &ky, &kept), 0);
            EXPECT_EQ(w16_wnd_client_vis_fresh(h, &fx, &fy, &fresh), 0);
            bool same = kx == fx && ky == fy && kept.count == fresh.count;
            for (uint32_t i = 0; same && i < kept.count; ++i)
                same = kept.rects[i] == fresh.rects[i];
            if (!same) {
                ADD_FAILURE() << "step " << step << " (" << op << "): window " << std::hex << h
                              << std::dec << " kept " << kept.count << " rectangles, fresh "
                              << fresh.count;
                return false;
            }
        }
        return true;
    }

    // A click at a screen point, taken from the queue as the game takes it.
    static void click(int16_t x, int16_t y) {
        const uint32_t at = scratch(0x2800);
        for (uint16_t m : {WM_LBUTTONDOWN, WM_LBUTTONUP}) {
            w16_queue_post_input(0, m, 0, 0, x, y);
            for (int k = 0; k < 4; ++k)
                if (!w16_PeekMessage(at, 0, WM_NCMOUSEMOVE, WM_MOUSELAST, PM_REMOVE)) break;
        }
    }

    std::vector<uint16_t> made;
};

constexpr uint32_t kChildStyles[] = {
    WS_CHILD | WS_VISIBLE,
    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
    WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER,
    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
    WS_CHILD,
};
constexpr uint32_t kTopStyles[] = {
    WS_POPUP | WS_VISIBLE,
    WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER,
    WS_OVERLAPPEDWINDOW | WS_VISIBLE,
    WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
    WS_POPUP | WS_CAPTION | WS_SYSMENU,  // an owned dialog, shown later
};
constexpr int16_t kShowCommands[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

TEST_F(VisCacheTest, KeptRegionsEqualFreshOnesAfterRandomWindowOperations) {
    for (uint32_t seed : {11u, 2027u, 90210u}) {
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
        auto coord = [&](int lo, int hi) { return lo + pick(hi - lo + 1); };
        made.clear();
        w16_set_screen_size(640, 480);
        w16_wnd_set_overlays(nullptr, 0);
        for (int step = 0; step < 1500; ++step) {
            std::vector<uint16_t> live = live_windows();
            const uint16_t any =
                live.empty() ? 0 : live[static_cast<size_t>(pick(static_cast<int>(live.size())))];
            const char *op = "";
            switch (live.size() < 4 ? pick(3) : pick(16)) {
                case 0:
                case 14:
                case 15:
                    op = "top-level";
                    if (live.size() < 40) {
                        const uint16_t owner = pick(3) == 0 ? any : 0;
                        made.push_back(create("Vis", kTopStyles[pick(5)], coord(-50, 400),
                                              coord(-50, 300), coord(0, 400), coord(0, 300),
                                              owner));
                    }
                    break;
                case 1:
                case 2:
                    op = "child";
                    if (any != 0 && live.size() < 40)
                        made.push_back(create("Vis", kChildStyles[pick(5)], coord(-20, 200),
                                              coord(-20, 150), coord(0, 150), coord(0, 120), any,
                                              static_cast<uint16_t>(step)));
                    break;
                case 3:
                    op = "destroy";
                    w16_DestroyWindow(any);
                    break;
                case 4:
                case 5:
                    op = "move";
                    w16_MoveWindow(any, static_cast<int16_t>(coord(-60, 500)),
                                   static_cast<int16_t>(coord(-60, 400)),
                                   static_cast<int16_t>(coord(0, 300)),
                                   static_cast<int16_t>(coord(0, 250)), pick(2));
                    break;
                case 6:
                case 7:
                    op = "show";
                    w16_ShowWindow(any, kShowCommands[pick(10)]);
                    break;
                case 8: {
                    op = "style";
                    const uint32_t flip =
                        pick(2) ? WS_CLIPCHILDREN : (pick(2) ? WS_CLIPSIBLINGS : WS_MINIMIZE);
                    w16_SetWindowLong(any, -16, static_cast<int32_t>(w16_wnd_style(any) ^ flip));
                    break;
                }
                case 9: {
                    op = "overlays";
                    W16Rect rects[3];
                    const int n = pick(4);
                    for (int i = 0; i < n; ++i) {
                        const int16_t x = static_cast<int16_t>(coord(0, 600));
                        const int16_t y = static_cast<int16_t>(coord(0, 440));
                        rects[i] = W16Rect{x, y, static_cast<int16_t>(x + coord(1, 120)),
                                           static_cast<int16_t>(y + coord(1, 90))};
                    }
                    w16_wnd_set_overlays(rects, n);
                    break;
                }
                case 10:
                    op = "screen";
                    w16_set_screen_size(coord(640, 1024), coord(480, 768));
                    break;
                case 12:
                case 13: {
                    // A click raises and activates the window under it
                    // with its owned windows.
                    op = "click";
                    click(static_cast<int16_t>(coord(0, 639)), static_cast<int16_t>(coord(0, 479)));
                    break;
                }
                default:
                    op = pick(2) ? "scroll bar" : "focus";
                    if (op[0] == 's')
                        w16_SetScrollRange(any, static_cast<int16_t>(pick(2)), 0,
                                           static_cast<int16_t>(pick(2) * 10), 1);
                    else
                        w16_SetFocus(any);
                    break;
            }
            pump_paints();
            if (!all_match(step, op)) return;
        }
    }
}

// The plainest change of order: a click on the lower of two overlapping
// windows raises it, and the other loses the overlap.
TEST_F(VisCacheTest, AClickThatRaisesAWindowChangesTheOtherOnesRegion) {
    const uint16_t low = create("Vis", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    const uint16_t high = create("Vis", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200);
    made = {low, high};
    ASSERT_TRUE(all_match(0, "made"));
    int32_t x = 0, y = 0;
    Rgn before;
    w16_wnd_client_vis(high, &x, &y, &before);
    click(20, 20);
    Rgn after;
    w16_wnd_client_vis(high, &x, &y, &after);
    EXPECT_EQ(before.count, 1u);
    EXPECT_GT(after.count, 1u);  // the raised window's corner is cut out
    EXPECT_TRUE(all_match(1, "click"));
}

}  // namespace
