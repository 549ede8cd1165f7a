// Rectangles: the Win16 RECT (four signed 16-bit values left, top, right,
// bottom; right and bottom exclusive), the emulation's own rectangle helpers
// and the four USER rectangle functions the game calls through its bridges.
// The layout is the same natively and in emulated memory.
#pragma once

#include <cstdint>

struct W16Rect {
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;

    friend bool operator==(const W16Rect &, const W16Rect &) = default;
};
static_assert(sizeof(W16Rect) == 8, "a RECT is four 16-bit words");

// 1 when left >= right or top >= bottom (signed), else 0.
inline int w16_rect_empty(const W16Rect &r) {
    return (r.left >= r.right || r.top >= r.bottom) ? 1 : 0;
}
// out = the overlap of a and b (out may be a or b); 1 when it is not empty,
// else out becomes all zeros and 0 is given.
int w16_rect_intersect(W16Rect *out, const W16Rect &a, const W16Rect &b);
// The four words at offsets 0, 2, 4, 6 of the address (wrapping inside its
// segment), through the checked accessors.
void w16_rect_read(uint32_t address, W16Rect *out);
void w16_rect_write(uint32_t address, const W16Rect &rect);

// USER. Every word goes through the memory accessors, in the order given.
// Writes left, top, right, bottom.
void w16_SetRect(uint32_t lprc, int16_t left, int16_t top, int16_t right, int16_t bottom);
// left += dx, top += dy, right += dx, bottom += dy, each read then written,
// in 16-bit arithmetic. The documented BOOL is not produced.
void w16_OffsetRect(uint32_t lprc, int16_t dx, int16_t dy);
// left -= dx, top -= dy, right += dx, bottom += dy, as OffsetRect.
void w16_InflateRect(uint32_t lprc, int16_t dx, int16_t dy);
// The point packed x in the low word, y in the high word (signed): 1 when
// left <= x < right and top <= y < bottom. Reads left, right, top, bottom and
// stops reading at the first test that fails.
int16_t w16_PtInRect(uint32_t lprc, uint32_t point);
