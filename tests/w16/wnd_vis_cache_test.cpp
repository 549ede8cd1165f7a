// The visible region a window DC draws through is kept between calls; after
// any sequence of window operations the kept region must be the one the
// window tree gives afresh. Random sequences of thousands of operations
// (windows made and destroyed at every level, moved, shown, hidden,
// minimized and maximized, restyled, raised by clicks, scroll bars added,
// overlays and
// screen size changed) compare both for every window after every step.
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_draw.h"
#include "platform/w16/gdi/gdi_obj.h"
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
        ASSERT_NE(register_class("VisOwn", CS_OWNDC), 0);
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

    const char *random_window_op(std::mt19937 &rng, int step);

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

// One random window operation of the sequences below; its name.
const char *VisCacheTest::random_window_op(std::mt19937 &rng, int step) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    auto coord = [&](int lo, int hi) { return lo + pick(hi - lo + 1); };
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
                made.push_back(create("Vis", kTopStyles[pick(5)], coord(-50, 400), coord(-50, 300),
                                      coord(0, 400), coord(0, 300), owner));
            }
            break;
        case 1:
        case 2:
            op = "child";
            if (any != 0 && live.size() < 40)
                made.push_back(create(pick(4) == 0 ? "VisOwn" : "Vis", kChildStyles[pick(5)],
                                      coord(-20, 200), coord(-20, 150), coord(0, 150),
                                      coord(0, 120), any, static_cast<uint16_t>(step)));
            break;
        case 3:
            op = "destroy";
            w16_DestroyWindow(any);
            break;
        case 4:
        case 5:
            op = "move";
            w16_MoveWindow(
                any, static_cast<int16_t>(coord(-60, 500)), static_cast<int16_t>(coord(-60, 400)),
                static_cast<int16_t>(coord(0, 300)), static_cast<int16_t>(coord(0, 250)), pick(2));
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
            // A click raises and activates the window under it with its
            // owned windows.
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
    return op;
}

TEST_F(VisCacheTest, KeptRegionsEqualFreshOnesAfterRandomWindowOperations) {
    for (uint32_t seed : {11u, 2027u, 90210u}) {
        std::mt19937 rng(seed);
        made.clear();
        w16_set_screen_size(640, 480);
        w16_wnd_set_overlays(nullptr, 0);
        for (int step = 0; step < 1500; ++step) {
            const char *op = random_window_op(rng, step);
            pump_paints();
            if (!all_match(step, op)) return;
        }
    }
}

// What a DC resolves to, kept between calls, against the window tree read
// afresh: after random window operations mixed with DCs got and released,
// paints begun and ended and blits, every live DC's origin and clip (kept,
// copied and as a source) are the fresh ones, and a blit of a tile changes
// exactly the pixels of the fresh clip inside its rectangle and reports
// their bounds as the screen's damage.
class DcCacheTest : public VisCacheTest {
  protected:
    struct Paint {
        uint16_t hwnd;
        uint32_t ps;
    };

    static constexpr int kTileW = 24, kTileH = 20;

    // Each live DC against the fresh resolution; false after the first
    // difference.
    bool dcs_match(int step, const char *op) {
        static DrawTarget kept, copy, source;
        for (uint16_t hdc : dcs) {
            const DcRecord *d = w16_dc(hdc);
            if (d == nullptr || d->kind != kDcWindow) continue;
            Rgn fresh;
            int32_t fx = 0, fy = 0;
            if (w16_wnd_client_vis_fresh(d->window, &fx, &fy, &fresh) != 0) {
                fx = fy = 0;
                fresh.count = 0;
            } else if (d->paint_clip && d->paint_rgn != nullptr) {
                rgn_and(fresh, *d->paint_rgn);
            }
            EXPECT_EQ(w16_dc_target_kept(hdc, &kept), 0);
            EXPECT_EQ(w16_dc_target(hdc, &copy), 0);
            EXPECT_EQ(w16_dc_source(hdc, &source), 0);
            W16Rect box;
            rgn_bounds(fresh, box);
            bool same = same_rects(kept.clip_rgn(), fresh) && same_rects(copy.clip_rgn(), fresh) &&
                        (kept.kept == nullptr || kept.kept_box == box);
            for (const DrawTarget *t : {&kept, &copy, &source})
                same = same && t->origin_x == fx && t->origin_y == fy;
            if (!same) {
                ADD_FAILURE() << "step " << step << " (" << op << "): DC " << std::hex << hdc
                              << " of window " << d->window << std::dec << " resolves to "
                              << kept.clip_rgn().count << " rectangles at " << kept.origin_x << ","
                              << kept.origin_y << ", fresh " << fresh.count << " at " << fx << ","
                              << fy;
                return false;
            }
        }
        return true;
    }

    static bool same_rects(const Rgn &a, const Rgn &b) {
        if (a.count != b.count) return false;
        for (uint32_t i = 0; i < a.count; ++i)
            if (!(a.rects[i] == b.rects[i])) return false;
        return true;
    }

    // A blit of the tile into the DC at (x, y) held to the fresh clip.
    bool blit_matches(uint16_t hdc, int x, int y, int step) {
        const DcRecord *d = w16_dc(hdc);
        Rgn clip;
        int32_t ox = 0, oy = 0;
        if (d->kind == kDcScreen) {
            rgn_set(clip, W16Rect{0, 0, w16_screen_w, w16_screen_h});
        } else if (w16_wnd_client_vis_fresh(d->window, &ox, &oy, &clip) != 0) {
            ox = oy = 0;
            clip.count = 0;
        } else if (d->paint_clip && d->paint_rgn != nullptr) {
            rgn_and(clip, *d->paint_rgn);
        }
        const int w = w16_screen_w, h = w16_screen_h;
        std::vector<uint8_t> want(w16_screen(), w16_screen() + size_t(w) * h);
        int left = w, top = h, right = 0, bottom = 0;
        for (int ty = y + oy; ty < y + oy + kTileH; ++ty)
            for (int tx = x + ox; tx < x + ox + kTileW; ++tx) {
                if (tx < 0 || ty < 0 || tx >= w || ty >= h ||
                    !rgn_has_point(clip, int16_t(tx), int16_t(ty)))
                    continue;
                want[size_t(ty) * w + tx] = tile_value(tx - x - ox, ty - y - oy);
                left = std::min(left, tx);
                top = std::min(top, ty);
                right = std::max(right, tx + 1);
                bottom = std::max(bottom, ty + 1);
            }
        g_dirty_set = 0;
        EXPECT_EQ(w16_BitBlt(hdc, int16_t(x), int16_t(y), kTileW, kTileH, tile_dc, 0, 0, kSrcCopy),
                  1);
        bool same = std::memcmp(want.data(), w16_screen(), want.size()) == 0;
        if (left < right) {
            same =
                same && g_dirty_set == 1 &&
                g_dirty == (W16Rect{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)});
        } else {
            same = same && g_dirty_set == 0;
        }
        if (!same) {
            ADD_FAILURE() << "step " << step << ": blit into DC " << std::hex << hdc << std::dec
                          << " at " << x << "," << y << " differs from its fresh clip";
        }
        return same;
    }

    static uint8_t tile_value(int x, int y) { return static_cast<uint8_t>(17 + 7 * x + 31 * y); }

    void make_tile() {
        const uint16_t bm = w16_CreateBitmap(kTileW, kTileH, 1, 8, 0);
        for (int y = 0; y < kTileH; ++y)
            for (int x = 0; x < kTileW; ++x)
                w16_obj(bm)->bitmap.pixels[y * kTileW + x] = tile_value(x, y);
        tile_dc = w16_CreateCompatibleDC(0);
        w16_SelectObject(tile_dc, bm);
    }

    std::vector<uint16_t> dcs;
    std::vector<Paint> paints;
    uint16_t tile_dc = 0;
};

TEST_F(DcCacheTest, DcsResolveAndBlitAsTheFreshWindowTreeGivesAfterRandomOperations) {
    make_tile();
    for (uint32_t seed : {7u, 4242u}) {
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
        made.clear();
        dcs.clear();
        paints.clear();
        w16_set_screen_size(640, 480);
        w16_wnd_set_overlays(nullptr, 0);
        dcs.push_back(w16_GetDC(0));
        for (int step = 0; step < 2000; ++step) {
            const std::vector<uint16_t> live = live_windows();
            const uint16_t any =
                live.empty() ? 0 : live[static_cast<size_t>(pick(static_cast<int>(live.size())))];
            const char *op = "";
            switch (pick(10)) {
                case 0:
                    op = "get DC";
                    if (any != 0 && dcs.size() < 16) {
                        const uint16_t hdc = w16_GetDC(any);
                        if (hdc != 0 && std::find(dcs.begin(), dcs.end(), hdc) == dcs.end())
                            dcs.push_back(hdc);
                    }
                    break;
                case 1: {
                    op = "release DC";
                    const size_t k = static_cast<size_t>(pick(static_cast<int>(dcs.size())));
                    if (k != 0) {  // the screen DC stays
                        w16_ReleaseDC(0, dcs[k]);
                        if (w16_dc(dcs[k]) == nullptr) dcs.erase(dcs.begin() + long(k));
                    }
                    break;
                }
                case 2: {
                    op = "begin paint";
                    if (any == 0 || paints.size() >= 4) break;
                    const int16_t x = static_cast<int16_t>(pick(200)),
                                  y = static_cast<int16_t>(pick(150));
                    const uint32_t rect = scratch(0x2A00);
                    w16_rect_write(rect, W16Rect{x, y, int16_t(x + 1 + pick(150)),
                                                 int16_t(y + 1 + pick(120))});
                    w16_InvalidateRect(any, rect, 0);
                    const uint32_t ps = scratch(uint16_t(0x2B00 + 0x40 * paints.size()));
                    const uint16_t hdc = w16_BeginPaint(any, ps);
                    if (hdc != 0) {
                        paints.push_back(Paint{any, ps});
                        if (std::find(dcs.begin(), dcs.end(), hdc) == dcs.end()) dcs.push_back(hdc);
                    }
                    break;
                }
                case 3:
                    op = "end paint";
                    if (!paints.empty()) {
                        w16_EndPaint(paints.back().hwnd, paints.back().ps);
                        paints.pop_back();
                    }
                    break;
                case 4:
                case 5: {
                    op = "blit";
                    const uint16_t hdc =
                        dcs[static_cast<size_t>(pick(static_cast<int>(dcs.size())))];
                    if (w16_dc(hdc) != nullptr &&
                        !blit_matches(hdc, pick(300) - 30, pick(250) - 30, step))
                        return;
                    break;
                }
                default:
                    op = random_window_op(rng, step);
                    break;
            }
            // Released DCs leave the list (a handle may come back for
            // another window: it is then got again).
            std::erase_if(dcs, [](uint16_t hdc) { return w16_dc(hdc) == nullptr; });
            if (!dcs_match(step, op)) return;
        }
        for (; !paints.empty(); paints.pop_back())
            w16_EndPaint(paints.back().hwnd, paints.back().ps);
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
