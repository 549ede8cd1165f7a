// Redrawing the map window's picture: the whole view in column order or in
// random order (the dissolve of a re-centring), or only its copy to the
// screen again; the squares under one rectangle (the strip a scroll
// uncovers); and the city labels under the cities the human knows, kept in a
// list so that a single square's redraw can draw the labels that reach it.
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/map/seg066_1208.h"
#include "core/gen/seg/map/seg067_1210.h"
#include "core/gen/seg/shell/seg002_1008.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg027_10D0.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/seg/shell/seg062_11E8.h"
#include "core/gen/seg/units/seg038_1128.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/map/map_view.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace {

// The redraw modes.
constexpr int16_t kRedrawColumns = 0;
constexpr int16_t kRedrawShuffled = 1;
constexpr int16_t kRedrawCopyOnly = 2;
// The texts of the redraw's trace hooks and of a failed list.
constexpr uint16_t kTraceRedrawBegin = 0x48B2;
constexpr uint16_t kTraceRedrawEnd = 0x48C6;
constexpr uint16_t kTextNoRedrawList = 0x48DB;
constexpr uint32_t kNoRedrawListKind = 8;
// The frames' locals: the visible range, a square and its intersection, the
// clip of a rectangle's redraw.
constexpr int16_t kRangeX0 = -4, kRangeY0 = -6, kRangeX1 = -8, kRangeY1 = -10;
constexpr int16_t kRedrawSquare = -18;
constexpr int16_t kRedrawMeet = -26;
constexpr int16_t kRedrawClip = -34;
// Labels: at most 32; each a 300 x 20 rectangle centred under its square.
constexpr int16_t kLabelsMost = 32;
constexpr int16_t kLabelLeft = -134, kLabelTop = 32, kLabelRight = 166, kLabelBottom = 52;
constexpr int16_t kLabelFont = 8;
constexpr int16_t kLabelTextFlags = 33;  // centred on one line
constexpr int16_t kLabelColourEga = 14;
constexpr int16_t kNoCityHere = -1;

struct VisibleRange {
    Mem<int16_t> x0, y0, x1, y1;
};

VisibleRange visible_range(const FrameGuard &f) {
    return {f.local<int16_t>(kRangeX0), f.local<int16_t>(kRangeY0), f.local<int16_t>(kRangeX1),
            f.local<int16_t>(kRangeY1)};
}

void set_square(const RectRecord &r, int16_t px, int16_t py) {
    r.left() = px;
    r.top() = py;
    r.right() = i16(px + kSquarePx);
    r.bottom() = i16(py + kSquarePx);
}

// Whether the viewing nation has seen the square of the view (rows off the
// map never); while the city screen draws its map, every square.
bool redraw_square_seen(int16_t x, int16_t y) {
    if (u16(y) >= u16(kWorldRows)) return false;
    if (g_cityScreenMapMode != 0) return true;
    const int16_t c = call<WrapMapX>(x);
    return (g_tileVisibility[c][y] & g_mapViewerZanMask) != 0;
}

}  // namespace

// 1208:17DA RedrawMapWindow: the map's picture redrawn when the window is
// shown.
void RedrawMapWindow(uint32_t site, uint32_t port, int16_t mode) {
    auto [f, S] = open_frame<FR_RedrawMapWindow>(site);
    S(1);
    const uint16_t data = call<GetWindowDataHandle>(port);
    S(2);
    const WindowData wd{pascal<API_GlobalLock>(data)};
    S(3);
    if (wd.visible() != 0) {
        g_mapRedrawIdle = 0;
        S(4);
        call<DebugTraceLabel_01A2>(ds(kTraceRedrawBegin));
        S(5);
        call<DrawTilesToPort>(port, mode, g_mapOffscreenPort.addr);
        S(6);
        call<DebugTraceLabel_01A2>(ds(kTraceRedrawEnd));
        g_mapRedrawIdle = 1;
    }
    S(7);
    pascal<API_GlobalUnlock>(data);
}

// 1208:14D5 RestoreMapAfterDialog: the map's picture copied to the window
// again after a dialog has covered it; the world map redrawn when the view
// moved meanwhile.
void RestoreMapAfterDialog(uint32_t site, uint32_t port) {
    auto [f, S] = open_frame<FR_RestoreMapAfterDialog>(site);
    S(1);
    const WindowData wd{pascal<API_GlobalLock>(g_hMapWindowData.get())};
    S(2);
    if (wd.visible() != 0) {
        S(3);
        call<SetGrPort>(g_mapOffscreenPort.addr);
        S(4);
        call<RedrawMapWindow>(port, kRedrawCopyOnly);
    }
    S(5);
    pascal<API_GlobalUnlock>(g_hMapWindowData.get());
    S(6);
    call<RedrawSmMapIfViewMoved>();
}

// 1208:1866 DrawTilesToPort: the redraw itself, into gp.
void DrawTilesToPort(uint32_t site, uint32_t port, int16_t mode, uint32_t gp) {
    auto [f, S] = open_frame<FR_DrawTilesToPort>(site);
    const VisibleRange v = visible_range(f);
    const RectRecord sq{f.local_block(kRedrawSquare, RectRecord::kSize).addr};
    const RectRecord meet{f.local_block(kRedrawMeet, RectRecord::kSize).addr};
    S(1);
    const int16_t kept = g_foundUnitZan2;
    const uint16_t data = call<GetWindowDataHandle>(port);
    S(2);
    const WindowData wd{pascal<API_GlobalLock>(data)};
    S(3);
    call<SetGrPort>(gp);
    const RectRecord client = wd.client();
    if (mode == kRedrawCopyOnly) {
        S(4);
        call<CopyPortToWindow>(gp, port, client.addr, client.addr);
        S(5);
        call<ForgetGrPort>(gp);
        S(6);
        pascal<API_GlobalUnlock>(data);
        return;
    }
    S(7);
    g_mapPixelOriginX = i16(g_mapViewLeft * kSquarePx - g_mapScrollX);
    g_mapPixelOriginY = i16(g_mapViewTop * kSquarePx - g_mapScrollY);
    S(8);
    call<GetVisibleTileRange>(gp, v.x0.addr, v.y0.addr, v.x1.addr, v.y1.addr);
    S(9);
    call<CollectVisibleCityLabels>(v.x0.get(), v.y0.get(), v.x1.get(), v.y1.get());
    const int16_t x0 = v.x0, y0 = v.y0, x1 = v.x1, y1 = v.y1;
    if (mode == kRedrawColumns) {
        g_autoFlushToWindow = 0;
        for (int16_t x = x0; x < x1; ++x) {
            for (int16_t y = y0; y < y1; ++y) {
                S(10);
                set_square(sq, i16(kSquarePx * (x - x0) - g_mapScrollX),
                           i16(kSquarePx * (y - y0) - g_mapScrollY));
                if (call<SectRect>(sq.addr, client.addr, meet.addr) == 0) continue;
                S(11);
                if (redraw_square_seen(x, y)) {
                    S(12);
                    const int16_t c = call<WrapMapX>(x);
                    call_c(at(0x1208'1B45, FR_RedrawMapSquare), RedrawMapSquare, c, y);
                } else {
                    S(13);
                    const uint16_t black = pascal<API_GetStockObject>(win16::BLACK_BRUSH);
                    S(14);
                    pascal<API_FillRect>(GrPort{gp}.dc().get(), sq.addr, black);
                }
            }
        }
        S(15);
        call_c(at(0x1208'1B69, FR_DrawCityLabels), DrawCityLabels, WindowPort{port}.rect().addr);
        S(16);
        call<CopyPortToWindow>(gp, port, client.addr, client.addr);
    } else {
        g_autoFlushToWindow = 1;
        const int16_t w = i16(x1 - x0), h = i16(y1 - y0);
        const int16_t n = i16(w * h);
        S(17);
        const uint32_t list = call<NewPtr>(static_cast<uint32_t>(u16(2 * n)));
        if (list == 0) {
            S(18);
            call<ShowErrorMessage>(ds(kTextNoRedrawList), kNoRedrawListKind);
        } else {
            for (int16_t i = 0; i < n; ++i) mem_wr16(fp_add(list, u16(2 * i)), u16(i));
            // Two draws a square from the game's random sequence.
            for (int16_t i = 0; i < n; ++i) {
                S(19);
                const int16_t a = call<RandomBelow>(n);
                S(20);
                const int16_t b = call<RandomBelow>(n);
                const uint16_t t = mem_rd16(fp_add(list, u16(2 * a)));
                mem_wr16(fp_add(list, u16(2 * a)), mem_rd16(fp_add(list, u16(2 * b))));
                mem_wr16(fp_add(list, u16(2 * b)), t);
            }
            for (int16_t k = i16(n - 1); k >= 0; --k) {
                const int16_t e = i16(mem_rd16(fp_add(list, u16(2 * k))));
                const int16_t c = mod16(e, w), r = div16(e, w);
                const int16_t x = i16(x0 + c), y = i16(y0 + r);
                S(21);
                set_square(sq, i16(kSquarePx * c - g_mapScrollX),
                           i16(kSquarePx * r - g_mapScrollY));
                if (call<SectRect>(sq.addr, client.addr, meet.addr) == 0) continue;
                S(22);
                if (redraw_square_seen(x, y)) {
                    S(23);
                    const int16_t wx = call<WrapMapX>(x);
                    call_c(at(0x1208'1C64, FR_RedrawMapSquare), RedrawMapSquare, wx, y);
                } else {
                    S(24);
                    call<EraseRect>(ByVal<8>{sq.addr});
                    S(25);
                    call_c(at(0x1208'1CAB, FR_DrawCityLabels), DrawCityLabels, sq.addr);
                    S(26);
                    call<CopyPortToWindow>(gp, port, sq.addr, sq.addr);
                }
            }
            S(27);
            call<DisposPtr>(list);
        }
    }
    S(28);
    call<ForgetGrPort>(gp);
    g_autoFlushToWindow = 1;
    g_foundUnitZan2 = kept;
    S(29);
    pascal<API_GlobalUnlock>(data);
}

// 1208:1534 RedrawMapRect: the squares under the rectangle (client pixels),
// then the rectangle, widened to whole squares, copied to the window.
void RedrawMapRect(uint32_t site, uint32_t port, uint32_t rect) {
    auto [f, S] = open_frame<FR_RedrawMapRect>(site);
    const VisibleRange v = visible_range(f);
    const RectRecord sq{f.local_block(kRedrawSquare, RectRecord::kSize).addr};
    const RectRecord meet{f.local_block(kRedrawMeet, RectRecord::kSize).addr};
    const RectRecord q{f.local_block(kRedrawClip, RectRecord::kSize).addr};
    const RectRecord r{rect};
    // The squares across an extent from its start: a partial one and the
    // one after count.
    auto span = [](int16_t extent) {
        int16_t n = i16(div16(extent, kSquarePx) + 1);
        if ((extent & (kSquarePx - 1)) != 0) n = i16(n + 1);
        return n;
    };
    auto widen = [](int16_t extent) {
        return i16(kSquarePx + ((extent & (kSquarePx - 1)) != 0 ? kSquarePx : 0));
    };
    S(1);
    const int16_t kept = g_foundUnitZan2;
    call<SetGrPort>(g_mapOffscreenPort.addr);
    const int16_t l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
    S(2);
    const int16_t c0 = i16(div16(l, kSquarePx) + g_mapViewLeft);
    const int16_t r0 = i16(div16(t, kSquarePx) + g_mapViewTop);
    const int16_t c1 = i16(c0 + span(i16(rt - l)));
    const int16_t r1 = i16(r0 + span(i16(b - t)));
    S(3);
    const RectRecord edge = WindowPort{port}.rect();
    q.left() = l;
    q.top() = t;
    q.right() = i16(rt + widen(i16(rt - l)));
    q.bottom() = i16(b + widen(i16(b - t)));
    if (q.right() > edge.right()) q.right() = edge.right().get();
    if (q.bottom() > edge.bottom()) q.bottom() = edge.bottom().get();
    S(4);
    call<GetVisibleTileRange>(g_mapOffscreenPort.addr, v.x0.addr, v.y0.addr, v.x1.addr, v.y1.addr);
    S(5);
    call<CollectVisibleCityLabels>(v.x0.get(), v.y0.get(), v.x1.get(), v.y1.get());
    g_autoFlushToWindow = 0;
    for (int16_t x = c0; x < c1; ++x) {
        for (int16_t y = r0; y < r1; ++y) {
            // The scroll offsets are not applied here.
            S(6);
            set_square(sq, i16(kSquarePx * (x - g_mapViewLeft)),
                       i16(kSquarePx * (y - g_mapViewTop)));
            if (call<SectRect>(sq.addr, q.addr, meet.addr) == 0) continue;
            S(7);
            if (redraw_square_seen(x, y)) {
                S(8);
                const int16_t wx = call<WrapMapX>(x);
                call<RedrawMapSquare>(wx, y);
            } else {
                S(9);
                call<EraseRect>(ByVal<8>{sq.addr});
            }
        }
    }
    S(10);
    call<DrawCityLabels>(q.addr);
    S(11);
    call<CopyPortToWindow>(g_mapOffscreenPort.addr, port, q.addr, q.addr);
    S(12);
    call<ForgetGrPort>(g_mapOffscreenPort.addr);
    g_autoFlushToWindow = 1;
    g_foundUnitZan2 = kept;
}

// 1208:1DD7 CollectVisibleCityLabels: the cities the human knows among the
// squares x0..x1 - 1, y0..y1 - 1 of the view, at most 32.
void CollectVisibleCityLabels(uint32_t site, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    auto [f, S] = open_frame<FR_CollectVisibleCityLabels>(site);
    S(1);
    g_cityLabelCount = 0;
    if (y1 > kWorldRows) y1 = kWorldRows;
    // The game started the rows' pixels at the clamped first row, so with
    // the view above the map every label stood |y0| squares too high; the
    // rows keep their place in the view here.
    const int16_t py0 = i16(-g_mapScrollY + (y0 < 0 ? kSquarePx * -y0 : 0));
    if (y0 < 0) y0 = 0;
    int16_t px = i16(-g_mapScrollX);
    for (int16_t x = x0; x < x1; ++x, px = i16(px + kSquarePx)) {
        int16_t py = py0;
        for (int16_t y = y0; y < y1; ++y, py = i16(py + kSquarePx)) {
            S(2);
            const int16_t wx = call<WrapMapX>(x);
            S(3);
            if ((call<GetKnownTileImprovements>(wx, y) & kImpCity) == 0 ||
                g_mapDrawMode != kDrawNormal)
                continue;
            S(4);
            const int16_t wx2 = call<WrapMapX>(x);
            S(5);
            const int16_t c = call<FindCityAt>(wx2, y);
            // A known city bit where no city stands (destroyed unseen): the
            // game listed the bytes before the city table as a city. No label.
            if (c == kNoCityHere) continue;
            S(6);
            const CityRecord city = g_cities[c];
            if (city.owner() != g_humanPlayer && city.knownSize() == 0) continue;
            if (g_cityLabelCount >= kLabelsMost) continue;
            bool listed = false;
            for (int16_t i = 0; i < g_cityLabelCount; ++i)
                if (g_cityLabelCityIds[i] == c) listed = true;
            if (listed) continue;
            S(7);
            g_cityLabelX[g_cityLabelCount] = px;
            g_cityLabelY[g_cityLabelCount] = py;
            g_cityLabelCityIds[g_cityLabelCount] = c;
            g_cityLabelCount = i16(g_cityLabelCount + 1);
        }
    }
}

// 1208:1F64 DrawCityLabels: the listed labels that meet the clip, into the
// current port.
void DrawCityLabels(uint32_t site, uint32_t clip) {
    auto [f, S] = open_frame<FR_DrawCityLabels>(site);
    const RectRecord label{f.local_block(kRedrawSquare, RectRecord::kSize).addr};
    const RectRecord meet{f.local_block(kRedrawMeet, RectRecord::kSize).addr};
    for (int16_t i = 0; i < g_cityLabelCount; ++i) {
        const int16_t x = g_cityLabelX[i], y = g_cityLabelY[i];
        S(1);
        label.left() = i16(x + kLabelLeft);
        label.top() = i16(y + kLabelTop);
        label.right() = i16(x + kLabelRight);
        label.bottom() = i16(y + kLabelBottom);
        if (call<SectRect>(label.addr, clip, meet.addr) == 0) continue;
        S(2);
        const CityRecord city = g_cities[g_cityLabelCityIds[i]];
        call<rt_strcpy>(g_messageText.addr, g_cityNames[city.nameIndex()].addr);
        S(3);
        call_c(at(0x1208'2027, FR_SetZanFont), SetZanFont, kLabelFont);
        S(4);
        call<DrawTextInRect>(g_messageText.addr, label.addr, kLabelTextFlags,
                             int16_t{g_egaToSystemColor[kLabelColourEga]});
    }
}
