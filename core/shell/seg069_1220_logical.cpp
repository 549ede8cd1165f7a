// Logical points: which surface a point of the logical 320 x 200 screen falls
// on (the status window, the map window or the current dialog), made current
// with the point converted to its pixels; and the frames drawn at a logical
// point.
#include "core/draw_port.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/logical_screen.h"
#include "core/xlat.h"

using namespace gv;

namespace {

// The status window takes the logical columns left of 200; the map window the
// rest from row 8 down, at twice the scale, its view starting at (200, 8).
constexpr int16_t kMapLeftLogical = 200;
constexpr int16_t kMapTopLogical = 8;

// Argument offsets of the logical point.
constexpr uint16_t kArgFrameX = 0;
constexpr uint16_t kArgFrameY = 2;

// The map window's conversion of a logical point.
void to_map_pixels(const Mem<int16_t> &x, const Mem<int16_t> &y) {
    x = i16(2 * x - g_mapScrollX - 2 * kMapLeftLogical);
    y = i16(2 * y - g_mapScrollY - 2 * kMapTopLogical);
}

}  // namespace

// 1220:0F2F MapLogicalPointToPort
int16_t MapLogicalPointToPort(uint32_t site, uint32_t px, uint32_t py) {
    auto [f, S] = open_frame<FR_MapLogicalPointToPort>(site);
    const Mem<int16_t> x{px};
    const Mem<int16_t> y{py};

    S(1);
    if (g_currentDialogPort != 0) {
        S(2);
        if (g_cityTileDrawMode != 0) {
            S(3);
            to_map_pixels(x, y);
        } else {
            S(4);
            x = call<ScaleLogicalX>(x.get());
            S(5);
            y = call<ScaleLogicalY>(y.get());
        }
        S(6);
        g_curWindowPort = g_currentDialogPort.get();
        S(7);
        // The dialog's off-screen port; the draw port g_graf stays as it is.
        g_currentGrPort = g_lastNonMainGrPort.get();
        return ax(kSurfaceDialog);
    }
    S(8);
    if (x >= 0 && x < kMapLeftLogical) {
        S(9);
        g_curWindowPort = g_statusWindowPort.addr;
        return ax(kSurfaceStatus);
    }
    S(10);
    if (y >= kMapTopLogical && x >= kMapLeftLogical) {
        S(11);
        to_map_pixels(x, y);
        S(12);
        call<SetGrPort>(g_mapOffscreenPort.addr);
        S(13);
        g_curWindowPort = g_mapWindowPort.addr;
        return ax(kSurfaceMap);
    }
    return ax(kSurfaceNone);
}

// 1220:1086 FrameRectLogical: a one-pixel frame of a logical rectangle.
void FrameRectLogical(uint32_t site, int16_t /*x*/, int16_t /*y*/, int16_t w, int16_t h,
                      int16_t colour) {
    auto [f, S] = open_frame<FR_FrameRectLogical>(site);
    const Mem<int16_t> x = f.arg_ref<int16_t>(kArgFrameX);
    const Mem<int16_t> y = f.arg_ref<int16_t>(kArgFrameY);
    const RectRecord r = f.local_record<RectRecord>(kLocalLogicalRect);

    S(1);
    const int16_t kind = call<MapLogicalPointToPort>(x.addr, y.addr);
    S(2);
    if (kind == kSurfaceNone) return;
    S(3);
    call<SetForeColor>(ega_colour_index(colour));
    S(4);
    r.left() = x;
    r.top() = y;
    S(5);
    if (kind == kSurfaceMap) {
        r.right() = i16(x + 2 * w);
        r.bottom() = i16(y + 2 * h);
    } else {
        S(6);
        r.right() =
            i16(x + call<ScaleLogicalX>(w));
        S(7);
        r.bottom() =
            i16(y + call<ScaleLogicalY>(h));
    }
    S(8);
    pascal<API_FrameRect>(graf_dc(), r.addr, g_hCurrentBrush.get());
}

// 1220:114B FrameRectDoubleDevice: a frame two pixels wide of a rectangle in
// device coordinates, drawn when its point falls on a surface; the logical
// conversion only chooses the surface.
void FrameRectDoubleDevice(uint32_t site, int16_t x0, int16_t y0, int16_t w, int16_t h,
                           int16_t colour) {
    auto [f, S] = open_frame<FR_FrameRectDoubleDevice>(site);
    const Mem<int16_t> x = f.arg_ref<int16_t>(kArgFrameX);
    const Mem<int16_t> y = f.arg_ref<int16_t>(kArgFrameY);
    const RectRecord r = f.local_record<RectRecord>(kLocalLogicalRect);

    S(1);
    const int16_t kind = call<MapLogicalPointToPort>(x.addr, y.addr);
    S(2);
    if (kind == kSurfaceNone) return;
    S(3);
    call<SetForeColor>(ega_colour_index(colour));
    S(4);
    r.left() = x0;
    r.top() = y0;
    r.right() = i16(x0 + w);
    r.bottom() = i16(y0 + h);
    S(5);
    pascal<API_FrameRect>(graf_dc(), r.addr, g_hCurrentBrush.get());
    S(6);
    r.left() = i16(r.left() + 1);
    r.top() = i16(r.top() + 1);
    r.right() = i16(r.right() - 1);
    r.bottom() = i16(r.bottom() - 1);
    S(7);
    pascal<API_FrameRect>(graf_dc(), r.addr, g_hCurrentBrush.get());
}
