// Rectangles of the map layer buffer: a fill, a copy and an outline, with
// which world generation clears, backs up and restores whole layers. They
// check nothing: a rectangle must lie inside the 320 x 200 buffer (a place
// past its end stops the program as the 16-bit access did).
#include "core/gen/seg/map/seg006_1028.h"
#include "core/gen/zan_gvars.h"
#include "core/map/map_layers.h"
#include "core/xlat.h"

using namespace gv;

namespace {

// The copy moves groups of four bytes (a double word each).
constexpr int16_t kRectGroupBytes = 4;

uint32_t buffer_place(int16_t x, int16_t y) {
    return fp_add(g_lpScreenBuffer.get(), int32_t{y} * kLayerWidth + x);
}

}  // namespace

// 1028:1D15 FillScreenBufferRect: the w x h bytes from (x, y) get the low
// byte of value (the game wrote a width that is a multiple of 4 four bytes
// at a time, to the same effect).
void FillScreenBufferRect(uint32_t site, int16_t x, int16_t y, int16_t w, int16_t h,
                          int16_t value) {
    auto [f, S] = open_frame<FR_FillScreenBufferRect>(site);
    for (int16_t row = 0; row < h; ++row) {
        S(1);
        const uint32_t at = buffer_place(x, i16(y + row));
        for (int16_t i = 0; i < w; ++i) mem_wr8(fp_add(at, i), u8(value));
    }
}

// 1028:F0C0 CopyScreenBufferRect: for h rows, top to bottom, w div 4 groups
// of four bytes from (sx, sy + row) to (dx, dy + row), left to right (the
// callers' widths are multiples of 4; the rest of a row is not copied).
void CopyScreenBufferRect(uint32_t site, int16_t sx, int16_t sy, int16_t w, int16_t h, int16_t dx,
                          int16_t dy) {
    auto [f, S] = open_frame<FR_CopyScreenBufferRect>(site);
    const int16_t groups = div16(w, kRectGroupBytes);
    for (int16_t row = 0; row < h; ++row) {
        S(1);
        const uint32_t from = buffer_place(sx, i16(sy + row));
        const uint32_t to = buffer_place(dx, i16(dy + row));
        for (int16_t g = 0; g < groups; ++g)
            mem_wr32(fp_add(to, g * kRectGroupBytes), mem_rd32(fp_add(from, g * kRectGroupBytes)));
    }
}

// 1028:F140 DrawScreenBufferRectOutline: the four sides of the w x h
// rectangle at (x, y), top, bottom, left, right; the corner (x + w, y + h)
// is left as it was.
void DrawScreenBufferRectOutline(uint32_t site, int16_t x, int16_t y, int16_t w, int16_t h,
                                 int16_t value) {
    auto [f, S] = open_frame<FR_DrawScreenBufferRectOutline>(site);
    S(1);
    call<FillScreenBufferRect>(x, y, w, 1, value);
    S(2);
    call<FillScreenBufferRect>(x, i16(y + h), w, 1, value);
    S(3);
    call<FillScreenBufferRect>(x, y, 1, h, value);
    S(4);
    call<FillScreenBufferRect>(i16(x + w), y, 1, h, value);
}
