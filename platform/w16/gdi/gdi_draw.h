// The rasteriser and the GDI drawing functions the game uses: FillRect,
// FrameRect, MoveTo/LineTo, Polyline, Polygon, SetPixel, GetPixel and BitBlt.
//
// Every function resolves its DC into a DrawTarget, writes 8-bit values
// (system palette slots, or 0 and 1 on a monochrome bitmap) clipped to the
// target's region, reports the changed rectangle and records an OBS_DRAW
// observation. Pens and brushes draw by plain copying only; BitBlt carries
// SRCCOPY, SRCAND and SRCINVERT. The rasteriser functions also serve drawing
// into targets built elsewhere (the presentation's own surfaces).
#pragma once

#include <cstdint>

#include "platform/w16/gdi/gdi_dc.h"

struct GdiObject;

// A brush resolved for one target.
struct PaintBrush {
    uint8_t kind = 0;     // 0 draws nothing, 1 solid, 2 pattern
    uint8_t solid = 0;    // the value of a solid brush
    uint8_t pattern[64];  // kind 2: [y & 7][x & 7], relative to the target origin
};

// The raster operations BitBlt carries.
inline constexpr uint32_t kSrcCopy = 0x00CC0020;
inline constexpr uint32_t kSrcAnd = 0x008800C6;
inline constexpr uint32_t kSrcInvert = 0x00660046;

// Rows of 32 bytes and more are copied with AVX2's 32-byte moves: set at
// start-up when the processor has them; tests clear it to run the portable
// form as well.
extern bool g_draw_rows_avx2;

// Resolves a brush object (null draws nothing) with the DC's colours and
// palette (the DC may be null: plain colours then).
void w16_paint_brush(PaintBrush *out, const DcRecord *dc, const GdiObject *brush, int mono);
// Fills a rectangle given in DC coordinates; 1 with the bounding box of the
// written pixels (target coordinates), or 0 when nothing was written.
int w16_rast_fill(const DrawTarget &target, const PaintBrush &brush, int32_t left, int32_t top,
                  int32_t right, int32_t bottom, W16Rect *bounds);
// A one-pixel frame inside the rectangle; 1 or 0 as above.
int w16_rast_frame(const DrawTarget &target, const PaintBrush &brush, const W16Rect &rect,
                   W16Rect *bounds);
// A line of squares width x width (at least 1) from (x0, y0) up to, not
// including, (x1, y1); 1 with the bounds of what was written, or 0.
int w16_rast_line(const DrawTarget &target, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                  uint8_t value, int32_t width, W16Rect *bounds);

// Windows functions.
int16_t w16_FillRect(uint16_t hdc, uint32_t rect, uint16_t hbrush);
int16_t w16_FrameRect(uint16_t hdc, uint32_t rect, uint16_t hbrush);
int16_t w16_LineTo(uint16_t hdc, int16_t x, int16_t y);
int16_t w16_Polyline(uint16_t hdc, uint32_t points, int16_t count);
int16_t w16_Polygon(uint16_t hdc, uint32_t points, int16_t count);
uint32_t w16_SetPixel(uint16_t hdc, int16_t x, int16_t y, uint32_t colour);
uint32_t w16_GetPixel(uint16_t hdc, int16_t x, int16_t y);
int16_t w16_BitBlt(uint16_t hdc, int16_t x, int16_t y, int16_t width, int16_t height,
                   uint16_t src_hdc, int16_t src_x, int16_t src_y, uint32_t rop);
