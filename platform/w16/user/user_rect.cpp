/*
 * Does rectangle arithmetic on native W16Rect values and on RECTs in emulated memory. The memory
 * functions go through two small word accessors, which fix the sign on reading and the 16-bit cut
 * on writing. Moving and inflating are built on a read-add-write of single words, so each edge is
 * finished before the next is read.
 */
#include "platform/w16/user/user_rect.h"

#include <algorithm>

#include "platform/vm/vm_mem.h"

namespace {

int16_t rect_word(uint32_t address, int32_t offset) {
    // The cast restores the sign: a stored 0xFFFF is read as -1.
    return static_cast<int16_t>(mem_rd16(fp_add(address, offset)));
}
void put_rect_word(uint32_t address, int32_t offset, int32_t value) {
    mem_wr16(fp_add(address, offset), static_cast<uint32_t>(value));
}
// One word read, changed by delta and written back, in 16 bits.
void add_rect_word(uint32_t address, int32_t offset, int32_t delta) {
    // The sum is made in 32 bits and cut when stored: 32767 + 1 is written as 0x8000 and reads
    // back as -32768.
    put_rect_word(address, offset, rect_word(address, offset) + delta);
}

}  // namespace

int w16_rect_intersect(W16Rect *out, const W16Rect &a, const W16Rect &b) {
    // Computed into a local first, so out may be the same object as a or b.
    const W16Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
    if (w16_rect_empty(r)) {
        *out = W16Rect{};
        return 0;
    }
    *out = r;
    return 1;
}

void w16_rect_read(uint32_t address, W16Rect *out) {
    out->left = rect_word(address, 0);
    out->top = rect_word(address, 2);
    out->right = rect_word(address, 4);
    out->bottom = rect_word(address, 6);
}

void w16_rect_write(uint32_t address, const W16Rect &rect) {
    put_rect_word(address, 0, rect.left);
    put_rect_word(address, 2, rect.top);
    put_rect_word(address, 4, rect.right);
    put_rect_word(address, 6, rect.bottom);
}

void w16_SetRect(uint32_t lprc, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    w16_rect_write(lprc, W16Rect{left, top, right, bottom});
}

void w16_OffsetRect(uint32_t lprc, int16_t dx, int16_t dy) {
    add_rect_word(lprc, 0, dx);
    add_rect_word(lprc, 2, dy);
    add_rect_word(lprc, 4, dx);
    add_rect_word(lprc, 6, dy);
}

void w16_InflateRect(uint32_t lprc, int16_t dx, int16_t dy) {
    // The negation happens in int, so a dx of -32768 becomes +32768 without overflow.
    add_rect_word(lprc, 0, -dx);
    add_rect_word(lprc, 2, -dy);
    add_rect_word(lprc, 4, dx);
    add_rect_word(lprc, 6, dy);
}

int16_t w16_PtInRect(uint32_t lprc, uint32_t point) {
    const int16_t x = static_cast<int16_t>(point);
    const int16_t y = static_cast<int16_t>(point >> 16);
    if (x < rect_word(lprc, 0)) return 0;
    if (x >= rect_word(lprc, 4)) return 0;
    if (y < rect_word(lprc, 2)) return 0;
    if (y >= rect_word(lprc, 6)) return 0;
    return 1;
}
