// The map window's view: centring it, line and page scrolling that shifts
// the picture and draws only the uncovered strip, the squares in view and
// whether a rectangle of port pixels meets the map's client area.
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/map/seg066_1208.h"
#include "core/gen/seg/map/seg067_1210.h"
#include "core/gen/seg/shell/seg002_1008.h"
#include "core/gen/seg/shell/seg027_10D0.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/turn/seg018_1088.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/map/map_view.h"
#include "core/win16_defs.h"
#include "core/xlat.h"

using namespace gv;

namespace {

// The scroll functions' rectangles: the source, the destination and the
// uncovered strip, among the locals.
constexpr int16_t kScrollSource = -10;
constexpr int16_t kScrollDest = -18;
constexpr int16_t kScrollStrip = -26;
// A page is the client's extent in squares of 64 pixels: half a window.
constexpr int16_t kPagePixels = 64;
// The whole map drawn in random square order.
constexpr int16_t kRedrawRandom = 1;
constexpr uint16_t kFreeSpaceAll = 0;
constexpr int16_t kMaskBits = 16;
// IsRectOnMapScreen's rectangle, among the locals.
constexpr int16_t kOnScreenRect = -10;

struct ScrollRects {
    RectRecord source, dest, strip;
};

ScrollRects scroll_rects(const FrameGuard &f) {
    return {RectRecord{f.local_block(kScrollSource, RectRecord::kSize).addr},
            RectRecord{f.local_block(kScrollDest, RectRecord::kSize).addr},
            RectRecord{f.local_block(kScrollStrip, RectRecord::kSize).addr}};
}

void scroll_set_rect(const RectRecord &r, int16_t l, int16_t t, int16_t rt, int16_t b) {
    r.left() = l;
    r.top() = t;
    r.right() = rt;
    r.bottom() = b;
}

// A scroll step of a line or a page from the scroll bar's code and the
// client's extent; false for the other codes.
bool scroll_step(int16_t code, int16_t extent, int16_t *s) {
    switch (code) {
        case win16::SB_LINEUP:
            *s = -1;
            return true;
        case win16::SB_LINEDOWN:
            *s = 1;
            return true;
        case win16::SB_PAGEUP:
            *s = i16(-div16(extent, kPagePixels));
            return true;
        case win16::SB_PAGEDOWN:
            *s = div16(extent, kPagePixels);
            return true;
        default:
            return false;
    }
}

}  // namespace

// 1110:03AE CenterMapViewOn: the view's origin half a view up and left of
// the square (the halves rounded down), the map redrawn.
void CenterMapViewOn(uint32_t site, int16_t nation, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_CenterMapViewOn>(site);
    S(1);
    call<SetMapViewAndRedraw>(nation, i16(x - (g_mapViewCols >> 1)), i16(y - (g_mapViewRows >> 1)));
}

// 1110:03E9 SetMapViewAndRedraw: the nation whose knowledge the map shows,
// the view origin, and the whole map, world map and status panels drawn
// again.
void SetMapViewAndRedraw(uint32_t site, int16_t nation, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_SetMapViewAndRedraw>(site);
    S(1);
    call<DrawStatusZanPanels>();
    S(2);
    g_mapViewerZanMask = u16(u16(nation) < kMaskBits ? 1u << nation : 0u);
    S(3);
    call<SetMapViewOrigin>(x, y);
    S(4);
    g_freeSpaceSnapshot = pascal<API_GetFreeSpace>(kFreeSpaceAll);
    S(5);
    call<RedrawMapWindow>(g_mapWindowPort.addr, kRedrawRandom);
    S(6);
    call<DrawSmTiles>(g_worldMapWindowPort.addr);
}

// 1110:F0C0 GetVisibleTileRange: the first column and row in view and those
// just past the last partly visible ones (the columns are not wrapped).
void GetVisibleTileRange(uint32_t site, uint32_t port, uint32_t x0, uint32_t y0, uint32_t x1,
                         uint32_t y1) {
    auto [f, S] = open_frame<FR_GetVisibleTileRange>(site);
    const GrPort p{port};
    // The squares across or down an extent: a partial one counts, and so does
    // the one a scroll offset pushes in.
    auto past = [](int16_t first, int16_t extent, int16_t scroll) {
        int16_t n = i16(first + div16(extent, kSquarePx));
        if (scroll != 0) n = i16(n + 1);
        if ((extent & (kSquarePx - 1)) != 0) n = i16(n + 1);
        return n;
    };
    S(1);
    Mem<int16_t>{x0} = g_mapViewLeft.get();
    S(2);
    Mem<int16_t>{y0} = g_mapViewTop.get();
    S(3);
    Mem<int16_t>{x1} = past(Mem<int16_t>{x0}, p.width(), g_mapScrollX);
    S(4);
    Mem<int16_t>{y1} = past(Mem<int16_t>{y0}, p.height(), g_mapScrollY);
}

// 1110:F100 IsRectOnMapScreen: 1 in AL when the rectangle of port pixels
// meets the map's client area.
uint8_t IsRectOnMapScreen(uint32_t site, int16_t x, int16_t y, int16_t width, int16_t height) {
    auto [f, S] = open_frame<FR_IsRectOnMapScreen>(site);
    const uint32_t r = f.local_block(kOnScreenRect, RectRecord::kSize).addr;
    S(1);
    pascal<API_SetRect>(r, x, y, i16(x + width), i16(y + height));
    S(2);
    return al(call<SectRect>(r, g_mapClientBounds.addr, r));
}

// 1110:F180 ScrollMapHorizontal: a line or a page west or east; columns wrap,
// so there is no limit.
void ScrollMapHorizontal(uint32_t site, int16_t code) {
    auto [f, S] = open_frame<FR_ScrollMapHorizontal>(site);
    const ScrollRects q = scroll_rects(f);
    S(1);
    const uint16_t data = call<GetWindowDataHandle>(g_mapWindowPort.addr);
    S(2);
    const WindowData wd{pascal<API_GlobalLock>(data)};
    const RectRecord c = wd.client();
    const int16_t l = c.left(), t = c.top(), r = c.right(), b = c.bottom();
    const int16_t w = i16(r - l);
    int16_t s = 0;
    S(3);
    if (!scroll_step(code, w, &s)) {
        S(4);
        pascal<API_GlobalUnlock>(data);
        return;
    }
    S(5);
    const int16_t p = i16(kSquarePx * (s < 0 ? -s : s));
    if (s < 0) {
        scroll_set_rect(q.source, l, t, i16(r - p), b);
        scroll_set_rect(q.dest, i16(l + p), t, r, b);
        scroll_set_rect(q.strip, l, t, i16(l + p), b);
    } else {
        scroll_set_rect(q.source, i16(l + p), t, r, b);
        scroll_set_rect(q.dest, l, t, i16(r - p), b);
        scroll_set_rect(q.strip, i16(r - p), t, r, b);
    }
    S(6);
    call<BlitDCRect>(g_mapOffscreenPort.dc().get(), g_mapWindowPort.dc().get(), q.source.addr,
                     q.dest.addr);
    S(7);
    call<BlitDCRect>(g_mapOffscreenPort.dc().get(), g_mapOffscreenPort.dc().get(), q.source.addr,
                     q.dest.addr);
    S(8);
    const uint16_t black = pascal<API_GetStockObject>(win16::BLACK_BRUSH);
    S(9);
    pascal<API_FillRect>(g_mapWindowPort.dc().get(), q.strip.addr, black);
    S(10);
    call<SetMapViewOrigin>(mod16(i16(g_mapViewLeft + s), kWorldColumns), g_mapViewTop.get());
    S(11);
    call<RedrawMapRect>(g_mapWindowPort.addr, q.strip.addr);
    S(12);
    call<DrawSmTiles>(g_worldMapWindowPort.addr);
    S(13);
    pascal<API_SetScrollPos>(g_mapWindowPort.window().get(), win16::SB_HORZ, kHorzThumbHome, 0);
    S(14);
    pascal<API_GlobalUnlock>(data);
}

// 1110:F1C0 ScrollMapVertical: a line or a page north or south, kept from
// going above row 0 or showing rows past 49 at the bottom.
void ScrollMapVertical(uint32_t site, int16_t code) {
    auto [f, S] = open_frame<FR_ScrollMapVertical>(site);
    const ScrollRects q = scroll_rects(f);
    S(1);
    const uint16_t data = call<GetWindowDataHandle>(g_mapWindowPort.addr);
    S(2);
    const WindowData wd{pascal<API_GlobalLock>(data)};
    const RectRecord c = wd.client();
    const int16_t l = c.left(), t = c.top(), r = c.right(), b = c.bottom();
    const int16_t h = i16(b - t);
    int16_t s = 0;
    S(3);
    if (!scroll_step(code, h, &s)) {
        S(4);
        pascal<API_GlobalUnlock>(data);
        return;
    }
    S(5);
    if (s < 0) {
        if (i16(g_mapViewTop + s) < 0) s = i16(-g_mapViewTop);
    } else {
        // A view that already reaches past the last row moves north.
        const int16_t rows = div16(h, kSquarePx);
        if (i16(g_mapViewTop + s + rows) >= kWorldRows)
            s = i16(kWorldRows - 1 - rows - g_mapViewTop);
    }
    S(6);
    if (s == 0) {
        S(7);
        pascal<API_GlobalUnlock>(data);
        return;
    }
    S(8);
    const int16_t p = i16(kSquarePx * (s < 0 ? -s : s));
    if (s > 0) {
        scroll_set_rect(q.source, l, i16(t + p), r, b);
        scroll_set_rect(q.dest, l, t, r, i16(b - p));
        scroll_set_rect(q.strip, l, i16(b - p), r, b);
    } else {
        scroll_set_rect(q.source, l, t, r, i16(b - p));
        scroll_set_rect(q.dest, l, i16(t + p), r, b);
        scroll_set_rect(q.strip, l, t, r, i16(t + p));
    }
    S(9);
    call<BlitDCRect>(g_mapOffscreenPort.dc().get(), g_mapWindowPort.dc().get(), q.source.addr,
                     q.dest.addr);
    S(10);
    call<BlitDCRect>(g_mapOffscreenPort.dc().get(), g_mapOffscreenPort.dc().get(), q.source.addr,
                     q.dest.addr);
    S(11);
    const uint16_t black = pascal<API_GetStockObject>(win16::BLACK_BRUSH);
    S(12);
    pascal<API_FillRect>(g_mapWindowPort.dc().get(), q.strip.addr, black);
    S(13);
    call<SetMapViewOrigin>(g_mapViewLeft.get(), i16(g_mapViewTop + s));
    S(14);
    call<RedrawMapRect>(g_mapWindowPort.addr, q.strip.addr);
    S(15);
    call<DrawSmTiles>(g_worldMapWindowPort.addr);
    S(16);
    pascal<API_GlobalUnlock>(data);
}
