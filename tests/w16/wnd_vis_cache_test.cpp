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

// What the blits of the DC test heard: the damage and the draw records, or
// (with a hub that reads neither kind) only their counts.
struct BlitHeard {
    std::vector<W16Rect> damage;
    std::vector<DrawOp> draws;
};
BlitHeard g_blit_heard;
uint64_t g_blit_counts[kObsKinds];
uint32_t g_blit_reads = 0;  // the kinds the hub's listeners read

void blit_heard_event(const ObsEvent *e) {
    if (e->kind == OBS_DAMAGE) g_blit_heard.damage.push_back(e->p.damage[0]);
    if (e->kind == OBS_DRAW) g_blit_heard.draws.push_back(*e->p.draw);
}

// An observer that reads every kind, and a hub whose listeners read neither
// the damage nor the drawing, so that both are only counted.
const W16Observer kHearsAll = [] {
    W16Observer o;
    o.obs_event = blit_heard_event;
    return o;
}();
const W16Observer kHearsNeither = [] {
    W16Observer o;
    o.obs_event = blit_heard_event;
    o.obs_counts = g_blit_counts;
    o.obs_heard = &g_blit_reads;
    return o;
}();

// What a DC resolves to, kept between calls, against the window tree read
// afresh: after random window operations mixed with DCs got and released,
// paints begun and ended, bitmaps selected and blits, every live DC's origin
// and clip (kept, copied and as a source) are the fresh ones, a memory DC's
// kept bitmap record is its bitmap's, and a blit from any place of the
// source changes exactly the pixels of the fresh clip inside its rectangle
// that have a source pixel, reports the clip's part of the rectangle as the
// screen's damage, and is observed as every listener expects.
class DcCacheTest : public VisCacheTest {
  protected:
    struct Paint {
        uint16_t hwnd;
        uint32_t ps;
    };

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
        for (uint16_t hdc : {tile_dc, spare_dc}) {
            const DcRecord *d = w16_dc(hdc);
            if (d->bitmap_record != nullptr && d->bitmap_record_handle == d->bitmap &&
                d->bitmap_record != w16_obj_kind(d->bitmap, kGdiBitmap)) {
                ADD_FAILURE() << "step " << step << " (" << op << "): memory DC " << std::hex << hdc
                              << " keeps another record than its bitmap " << d->bitmap;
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

    // A blit of width x height source pixels from (sx, sy) of the tile DC's
    // bitmap into the DC at (x, y), held to the fresh clip.
    bool blit_matches(uint16_t hdc, int x, int y, int width, int height, int sx, int sy, int step) {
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
        const uint16_t bm = w16_dc(tile_dc)->bitmap;
        const GdiObject &b = *w16_obj(bm);
        // A monochrome source gives the text colour for 0, the background's
        // for 1.
        const uint8_t mono_to[2] = {w16_color_phys(d, d->text_colour),
                                    w16_color_phys(d, d->bk_colour)};
        const int w = w16_screen_w, h = w16_screen_h;
        std::vector<uint8_t> want(w16_screen(), w16_screen() + size_t(w) * h);
        int left = w, top = h, right = 0, bottom = 0;
        for (int ty = y + oy; ty < y + oy + height; ++ty)
            for (int tx = x + ox; tx < x + ox + width; ++tx) {
                if (tx < 0 || ty < 0 || tx >= w || ty >= h ||
                    !rgn_has_point(clip, int16_t(tx), int16_t(ty)))
                    continue;
                left = std::min(left, tx);
                top = std::min(top, ty);
                right = std::max(right, tx + 1);
                bottom = std::max(bottom, ty + 1);
                const int px = sx + tx - x - ox, py = sy + ty - y - oy;
                if (px < 0 || py < 0 || px >= b.bitmap.width || py >= b.bitmap.height) continue;
                const uint8_t v = b.bitmap.pixels[py * b.bitmap.width + px];
                want[size_t(ty) * w + tx] = b.bitmap.bits_per_pixel == 1 ? mono_to[v != 0] : v;
            }
        g_dirty_set = 0;
        g_blit_heard = BlitHeard{};
        const uint32_t delivered[2] = {g_obs_delivered[OBS_DAMAGE], g_obs_delivered[OBS_DRAW]};
        const uint64_t counted[2] = {g_blit_counts[OBS_DAMAGE], g_blit_counts[OBS_DRAW]};
        EXPECT_EQ(w16_BitBlt(hdc, int16_t(x), int16_t(y), int16_t(width), int16_t(height), tile_dc,
                             int16_t(sx), int16_t(sy), kSrcCopy),
                  1);
        bool same = std::memcmp(want.data(), w16_screen(), want.size()) == 0;
        const W16Rect damage{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
        const bool damaged = left < right;
        if (damaged) {
            same = same && g_dirty_set == 1 && g_dirty == damage;
        } else {
            same = same && g_dirty_set == 0;
        }
        // Every listener gets the damage and the draw record; a hub whose
        // listeners read neither counts both.
        const W16Observer &o = w16_observer();
        if (o.obs_event != nullptr && o.obs_heard == nullptr) {
            same = same &&
                   g_blit_heard.damage == (damaged ? std::vector{damage} : std::vector<W16Rect>{});
            same = same && g_blit_heard.draws.size() == 1;
            if (same) {
                const DrawOp &op = g_blit_heard.draws[0];
                same = op.op == kDrawOpBitBlt && op.dc == hdc && op.src_dc == tile_dc &&
                       op.src_bitmap == bm && op.src_x == sx && op.src_y == sy &&
                       op.bounds == (damaged ? damage : W16Rect{}) &&
                       op.rect == (W16Rect{int16_t(x), int16_t(y), int16_t(x + width),
                                           int16_t(y + height)});
            }
        } else {
            same = same && g_blit_heard.damage.empty() && g_blit_heard.draws.empty() &&
                   g_obs_delivered[OBS_DAMAGE] == delivered[0] + (damaged ? 1 : 0) &&
                   g_obs_delivered[OBS_DRAW] == delivered[1] + 1;
            if (o.obs_event != nullptr)
                same = same && g_blit_counts[OBS_DAMAGE] == counted[0] + (damaged ? 1 : 0) &&
                       g_blit_counts[OBS_DRAW] == counted[1] + 1;
        }
        if (!same) {
            ADD_FAILURE() << "step " << step << ": blit of " << width << " x " << height << " from "
                          << sx << "," << sy << " of bitmap " << std::hex << bm << " into DC "
                          << hdc << std::dec << " at " << x << "," << y
                          << " differs from its fresh clip";
        }
        return same;
    }

    // Source bitmaps of several sizes with values of their own (the last one
    // monochrome), selected into the tile DC in turn; a spare memory DC
    // takes some of them meanwhile.
    void make_sources() {
        constexpr int16_t kSizes[][3] = {{24, 20, 8}, {32, 32, 8}, {40, 24, 8},
                                         {7, 5, 8},   {64, 9, 8},  {16, 12, 1}};
        for (const auto &size : kSizes) {
            const uint16_t bm = w16_CreateBitmap(size[0], size[1], 1, uint16_t(size[2]), 0);
            GdiObject &b = *w16_obj(bm);
            for (int i = 0; i < size[0] * size[1]; ++i)
                b.bitmap.pixels[i] =
                    size[2] == 1 ? uint8_t(i % 3 == 0) : uint8_t(17 + 7 * i + 31 * bitmaps.size());
            bitmaps.push_back(bm);
        }
        tile_dc = w16_CreateCompatibleDC(0);
        spare_dc = w16_CreateCompatibleDC(0);
        w16_SelectObject(tile_dc, bitmaps[0]);
    }

    // One of the bitmap operations: a bitmap into the tile DC or the spare
    // one (refused while the other holds it), or a deletion (refused while
    // selected); its name.
    const char *bitmap_op(int which) {
        const uint16_t bm = bitmaps[size_t(which) % bitmaps.size()];
        switch (which % 3) {
            case 0:
                w16_SelectObject(tile_dc, bm);
                return "select into the tile DC";
            case 1:
                w16_SelectObject(spare_dc, bm);
                return "select into the spare DC";
            default:
                if (w16_dc(tile_dc)->bitmap != bm && w16_dc(spare_dc)->bitmap != bm) {
                    // Deleted and made again: the pool may give its handle
                    // to the new one.
                    const GdiObject &b = *w16_obj(bm);
                    const int16_t bw = b.bitmap.width, bh = b.bitmap.height;
                    const uint16_t bpp = b.bitmap.bits_per_pixel;
                    EXPECT_EQ(w16_DeleteObject(bm), 1);
                    const uint16_t again = w16_CreateBitmap(bw, bh, 1, bpp, 0);
                    std::replace(bitmaps.begin(), bitmaps.end(), bm, again);
                    return "delete and make again";
                }
                EXPECT_EQ(w16_DeleteObject(bm), 0);
                return "delete refused";
        }
    }

    std::vector<uint16_t> dcs;
    std::vector<Paint> paints;
    std::vector<uint16_t> bitmaps;
    uint16_t tile_dc = 0;
    uint16_t spare_dc = 0;
};

TEST_F(DcCacheTest, DcsResolveAndBlitAsTheFreshWindowTreeGivesAfterRandomOperations) {
    make_sources();
    // Every listener, a hub that reads neither kind, and no observer.
    const W16Observer *observers[] = {&kHearsAll, &kHearsNeither, nullptr};
    for (uint32_t seed : {7u, 4242u, 31337u}) {
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
        w16_set_observer(observers[seed % 3]);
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
            switch (pick(12)) {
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
                case 5:
                case 6: {
                    op = "blit";
                    const uint16_t hdc =
                        dcs[static_cast<size_t>(pick(static_cast<int>(dcs.size())))];
                    const DcRecord *d = w16_dc(hdc);
                    if (d == nullptr) break;
                    // A run of blits near each other, as tiles go, mostly
                    // of a whole tile of the source, else of any part of it
                    // and beyond; half of the runs start inside one of the
                    // rectangles of the DC's clip.
                    const GdiObject &b = *w16_obj(w16_dc(tile_dc)->bitmap);
                    int x = pick(140) - 20, y = pick(110) - 20;
                    Rgn clip;
                    int32_t ox = 0, oy = 0;
                    if (d->kind == kDcWindow && pick(2) == 0 &&
                        w16_wnd_client_vis_fresh(d->window, &ox, &oy, &clip) == 0 &&
                        clip.count != 0) {
                        const W16Rect &r = clip.rects[pick(static_cast<int>(clip.count))];
                        x = r.left - ox + pick(std::max(1, r.right - r.left - b.bitmap.width));
                        y = r.top - oy + pick(std::max(1, r.bottom - r.top - b.bitmap.height));
                    }
                    for (int k = pick(6); k >= 0; --k) {
                        const bool whole = pick(3) != 0;
                        const int width = whole ? b.bitmap.width : 1 + pick(b.bitmap.width + 4);
                        const int height = whole ? b.bitmap.height : 1 + pick(b.bitmap.height + 4);
                        const int sx = whole ? 0 : pick(b.bitmap.width + 8) - 4;
                        const int sy = whole ? 0 : pick(b.bitmap.height + 8) - 4;
                        if (!blit_matches(hdc, x, y, width, height, sx, sy, step)) return;
                        x += pick(9) - 4;
                        y += pick(9) - 4;
                    }
                    break;
                }
                case 7:
                    op = bitmap_op(pick(100));
                    break;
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

// A tile at the edges of its source, into a window that nothing covers:
// only the pixels the bitmap has are copied, whatever listens.
TEST_F(DcCacheTest, ABlitAtTheSourcesEdgesCopiesOnlyWhatTheBitmapHas) {
    make_sources();  // the tile DC holds a 24 x 20 bitmap
    const uint16_t hwnd = create("Vis", WS_POPUP | WS_VISIBLE, 100, 80, 300, 200);
    const uint16_t hdc = w16_GetDC(hwnd);
    struct Case {
        int sx, sy, width, height;
    };
    constexpr Case kCases[] = {
        {0, 0, 24, 20},  {1, 0, 23, 20},  {0, 1, 24, 19}, {1, 0, 24, 20}, {0, 1, 24, 20},
        {-1, 0, 24, 20}, {0, -1, 24, 20}, {0, 0, 25, 20}, {0, 0, 24, 21}, {23, 19, 1, 1},
        {24, 0, 1, 1},   {0, 20, 3, 3},   {-3, -2, 2, 1}, {5, 6, 32, 32}, {0, 0, 64, 1},
    };
    const W16Observer *observers[] = {&kHearsAll, &kHearsNeither, nullptr};
    int step = 0;
    for (const W16Observer *o : observers) {
        w16_set_observer(o);
        for (const Case &c : kCases) {
            // Twice at the same place: the second finds the clip rectangle
            // the first one met.
            EXPECT_TRUE(blit_matches(hdc, 10, 12, c.width, c.height, c.sx, c.sy, step++));
            EXPECT_TRUE(blit_matches(hdc, 10, 12, c.width, c.height, c.sx, c.sy, step++));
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
