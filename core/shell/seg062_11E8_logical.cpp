// Drawing on the logical 320 x 200 screen: rectangle fills, lines and shapes
// at logical points (MapLogicalPointToPort chooses the surface and converts
// the point), the copy of a drawn shape to its window, lengths scaled by
// 160/100, shapes cut from the picture port, and the device-coordinate
// frames and panels of dialogs.
#include <utility>

#include "core/draw_port.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/logical_screen.h"
#include "core/win16_defs.h"
#include "core/xlat.h"

using namespace gv;

namespace {

// A fill on a palette display that reaches x 512 ends at 511 unless it starts
// at 0.
constexpr int16_t kPaletteFillEdge = 512;
constexpr int16_t kMonoWhiteEga = 15;

// FlushSquareToWindow's square.
constexpr int16_t kSquarePixels = 32;

// Argument offsets of the logical point that MapLogicalPointToPort rewrites.
constexpr uint16_t kArgPortX = 4;  // after a far port pointer
constexpr uint16_t kArgPortY = 6;
constexpr uint16_t kArgSquareX = 0;
constexpr uint16_t kArgSquareY = 2;

// The pens of the sunken frame and panel.
constexpr uint32_t kRgbFrameShadow = 0x808080;
constexpr uint32_t kRgbFrameLight = 0xE0E0E0;
constexpr int kSunkenFrameWidth = 3;

// v x 160 / 100 formed in 32 bits; the low 16 bits of the quotient.
int16_t scale_logical(int16_t v) {
    return i16(div32(int32_t{v} * 160, 100));
}

}  // namespace

// 11E8:0D81 ScaleLogicalX
int16_t ScaleLogicalX(uint32_t site, int16_t v) {
    auto [f, S] = open_frame<FR_ScaleLogicalX>(site);
    S(1);
    return ax(scale_logical(v));
}

// 11E8:0DA8 ScaleLogicalY
int16_t ScaleLogicalY(uint32_t site, int16_t v) {
    auto [f, S] = open_frame<FR_ScaleLogicalY>(site);
    S(1);
    return ax(scale_logical(v));
}

// 11E8:0504 FillRectLogical
void FillRectLogical(uint32_t site, uint32_t /*port*/, int16_t /*x*/, int16_t /*y*/, int16_t w,
                     int16_t h, int16_t colour) {
    auto [f, S] = open_frame<FR_FillRectLogical>(site);
    const Mem<int16_t> x = f.arg_ref<int16_t>(kArgPortX);
    const Mem<int16_t> y = f.arg_ref<int16_t>(kArgPortY);
    const RectRecord r = f.local_record<RectRecord>(kLocalLogicalRect);

    S(1);
    const int16_t kind = call<MapLogicalPointToPort>(x.addr, y.addr);
    S(2);
    if (kind == kSurfaceNone) return;
    S(3);
    call<SetForeColor>(g_monochromeMode != 0 ? g_monoDrawColor.get() : ega_colour_index(colour));
    S(4);
    const uint16_t brush = call<CreateBrushForColorIndex>(ega_colour_index(colour));
    S(5);
    const uint16_t old_brush = pascal<API_SelectObject>(graf_dc(), brush);
    S(6);
    r.left() = x;
    r.top() = y;
    S(7);
    if (kind == kSurfaceMap) {
        r.right() = i16(x + 2 * w);
        r.bottom() = i16(y + 2 * h);
    } else {
        S(8);
        r.right() = i16(x + call<ScaleLogicalX>(w));
        S(9);
        r.bottom() = i16(y + call<ScaleLogicalY>(h));
    }
    S(10);
    if (g_noPaletteDevice == 0 && r.right() >= kPaletteFillEdge && x > 0)
        r.right() = i16(kPaletteFillEdge - 1);
    S(11);
    const bool white = g_monochromeMode != 0 && u8(colour) == kMonoWhiteEga;
    pascal<API_FillRect>(graf_dc(), r.addr, white ? g_hWhiteBrush.get() : brush);
    S(12);
    pascal<API_SelectObject>(graf_dc(), old_brush);
    S(13);
    pascal<API_DeleteObject>(brush);
}

// 11E8:F080 DrawAxisAlignedLine: a horizontal or vertical logical line as a
// fill one unit wide; a diagonal draws nothing, and y1 and y2 are not put in
// order.
void DrawAxisAlignedLine(uint32_t site, uint32_t port, int16_t x1, int16_t y1, int16_t x2,
                         int16_t y2, int16_t colour) {
    auto [f, S] = open_frame<FR_DrawAxisAlignedLine>(site);
    S(1);
    if (x1 != x2 && y1 != y2) return;
    S(2);
    if (x1 > x2) std::swap(x1, x2);
    S(3);
    call<FillRectLogical>(port, x1, y1, i16(x2 - x1 + 1), i16(y2 - y1 + 1), colour);
}

// 11E8:0674 DrawShapeAndFlush
void DrawShapeAndFlush(uint32_t site, uint32_t /*port*/, int16_t /*x*/, int16_t /*y*/,
                       uint16_t shape) {
    auto [f, S] = open_frame<FR_DrawShapeAndFlush>(site);
    const Mem<int16_t> x = f.arg_ref<int16_t>(kArgPortX);
    const Mem<int16_t> y = f.arg_ref<int16_t>(kArgPortY);
    const RectRecord r = f.local_record<RectRecord>(kLocalLogicalRect);

    S(1);
    const int16_t kind = call<MapLogicalPointToPort>(x.addr, y.addr);
    S(2);
    if (kind == kSurfaceNone || g_currentGrPort == 0) return;
    S(3);
    call_c(at(0x11E8'06D8, FR_DrawTile), DrawTile, shape, g_currentGrPort.get(), x.get(), y.get(),
           g_shapeTransparentColor.get());
    S(4);
    if (g_autoFlushToWindow == 0) return;
    S(5);
    const uint16_t data = call<GetWindowDataHandle>(g_curWindowPort.get());
    S(6);
    if (data == 0) return;
    S(7);
    const WindowData wd{pascal<API_GlobalLock>(data)};
    S(8);
    const Tile t{pascal<API_GlobalLock>(shape)};
    S(9);
    r.left() = x;
    r.top() = y;
    r.right() = i16(x + i16(t.width()));
    r.bottom() = i16(y + i16(t.height()));
    S(10);
    call<SectRect>(r.addr, wd.client().addr, r.addr);
    S(11);
    call<CopyPortToWindow>(g_currentGrPort.get(), g_curWindowPort.get(), r.addr, r.addr);
    S(12);
    pascal<API_GlobalUnlock>(data);
    S(13);
    pascal<API_GlobalUnlock>(shape);
}

// 11E8:07C3 FlushSquareToWindow: the 32 x 32 area at a logical point copied
// to its window, as DrawShapeAndFlush copies a shape, without drawing.
void FlushSquareToWindow(uint32_t site, int16_t /*x*/, int16_t /*y*/) {
    auto [f, S] = open_frame<FR_FlushSquareToWindow>(site);
    const Mem<int16_t> x = f.arg_ref<int16_t>(kArgSquareX);
    const Mem<int16_t> y = f.arg_ref<int16_t>(kArgSquareY);
    const RectRecord r = f.local_record<RectRecord>(kLocalLogicalRect);

    S(1);
    const int16_t kind = call<MapLogicalPointToPort>(x.addr, y.addr);
    S(2);
    if (kind == kSurfaceNone || g_currentGrPort == 0 || g_autoFlushToWindow == 0) return;
    S(3);
    const uint16_t data = call<GetWindowDataHandle>(g_curWindowPort.get());
    S(4);
    if (data == 0) return;
    S(5);
    const WindowData wd{pascal<API_GlobalLock>(data)};
    S(6);
    r.left() = x;
    r.top() = y;
    r.right() = i16(x + kSquarePixels);
    r.bottom() = i16(y + kSquarePixels);
    S(7);
    call<SectRect>(r.addr, wd.client().addr, r.addr);
    S(8);
    call<CopyPortToWindow>(g_currentGrPort.get(), g_curWindowPort.get(), r.addr, r.addr);
    S(9);
    pascal<API_GlobalUnlock>(data);
}

// 11E8:097C ExtractPictureTile2x: a shape cut from the picture port at twice
// the logical coordinates, from the x offset on.
uint16_t ExtractPictureTile2x(uint32_t site, int16_t xOffset, int16_t x, int16_t y, int16_t w,
                              int16_t h) {
    auto [f, S] = open_frame<FR_ExtractPictureTile2x>(site);
    const RectRecord r = f.local_record<RectRecord>(kLocalLogicalRect);
    S(1);
    r.left() = i16(xOffset + 2 * x);
    r.top() = i16(2 * y);
    r.right() = i16(xOffset + 2 * x + 2 * w);
    r.bottom() = i16(2 * y + 2 * h);
    S(2);
    return ax(call<TileExtract>(g_picturePort.addr, r.addr));
}

// 11E8:F0C0 DrawSunkenFrame3: three one-pixel rings around the rectangle,
// grey at the top and left, light at the bottom and right.
void DrawSunkenFrame3(uint32_t site, uint32_t rect) {
    auto [f, S] = open_frame<FR_DrawSunkenFrame3>(site);
    const RectRecord src{rect};
    S(1);
    const uint16_t grey = pascal<API_CreatePen>(kPenSolid, 1, kRgbFrameShadow);
    S(2);
    const uint16_t light = pascal<API_CreatePen>(kPenSolid, 1, kRgbFrameLight);
    S(3);
    int16_t left = i16(src.left() - kSunkenFrameWidth);
    int16_t top = i16(src.top() - kSunkenFrameWidth);
    int16_t right = i16(src.right() - 1 + kSunkenFrameWidth);
    int16_t bottom = i16(src.bottom() - 1 + kSunkenFrameWidth);
    uint16_t old_pen = 0;
    for (int ring = 0; ring < kSunkenFrameWidth; ++ring) {
        S(4);
        const uint16_t before = pascal<API_SelectObject>(graf_dc(), grey);
        if (ring == 0) old_pen = before;
        S(5);
        pascal<API_MoveTo>(graf_dc(), left, bottom);
        S(6);
        pascal<API_LineTo>(graf_dc(), left, top);
        S(7);
        pascal<API_LineTo>(graf_dc(), right, top);
        S(8);
        pascal<API_SelectObject>(graf_dc(), light);
        S(9);
        pascal<API_MoveTo>(graf_dc(), left, bottom);
        S(10);
        pascal<API_LineTo>(graf_dc(), right, bottom);
        S(11);
        pascal<API_LineTo>(graf_dc(), right, top);
        S(12);
        left = i16(left + 1);
        top = i16(top + 1);
        right = i16(right - 1);
        bottom = i16(bottom - 1);
    }
    S(13);
    pascal<API_SelectObject>(graf_dc(), old_pen);
    S(14);
    pascal<API_DeleteObject>(grey);
    S(15);
    pascal<API_DeleteObject>(light);
}

// 11E8:F100 DrawSunkenPanel: the rectangle filled, white at the right and
// bottom, black at the left and top.
void DrawSunkenPanel(uint32_t site, uint32_t rect, int16_t colour) {
    auto [f, S] = open_frame<FR_DrawSunkenPanel>(site);
    const RectRecord r{rect};
    S(1);
    const uint16_t brush = call<CreateBrushForColorIndex>(colour);
    S(2);
    pascal<API_FillRect>(graf_dc(), rect, brush);
    S(3);
    const uint16_t white = pascal<API_CreatePen>(kPenSolid, 1, kRgbWhite);
    S(4);
    const uint16_t old_pen = pascal<API_SelectObject>(graf_dc(), white);
    S(5);
    pascal<API_MoveTo>(graf_dc(), r.right(), r.top());
    S(6);
    pascal<API_LineTo>(graf_dc(), r.right(), r.bottom());
    S(7);
    pascal<API_LineTo>(graf_dc(), r.left(), r.bottom());
    S(8);
    const uint16_t black = pascal<API_CreatePen>(kPenSolid, 1, kRgbBlack);
    S(9);
    pascal<API_SelectObject>(graf_dc(), black);
    S(10);
    pascal<API_LineTo>(graf_dc(), r.left(), r.top());
    S(11);
    pascal<API_LineTo>(graf_dc(), r.right(), r.top());
    S(12);
    pascal<API_SelectObject>(graf_dc(), old_pen);
    S(13);
    pascal<API_DeleteObject>(brush);
    S(14);
    pascal<API_DeleteObject>(white);
    S(15);
    pascal<API_DeleteObject>(black);
}

// 11E8:F000 CenterRectInRect: the inner rectangle moved, keeping its size, so
// that its left and top are the arithmetic halves (rounded down) of the outer
// sums less its size.
void CenterRectInRect(uint32_t site, uint32_t outer, uint32_t inner) {
    auto [f, S] = open_frame<FR_CenterRectInRect>(site);
    const RectRecord o{outer};
    const RectRecord in{inner};
    S(1);
    const int16_t width = i16(in.right() - in.left());
    const int16_t height = i16(in.bottom() - in.top());
    S(2);
    const int16_t left = i16(i16(o.left() + o.right() - width) >> 1);
    const int16_t top = i16(i16(o.top() + o.bottom() - height) >> 1);
    S(3);
    const int16_t dx = i16(left - in.left());
    const int16_t dy = i16(top - in.top());
    in.left() = left;
    in.top() = top;
    in.right() = i16(in.right() + dx);
    in.bottom() = i16(in.bottom() + dy);
}
