// Frames and rectangles of the presentation.
#include "present/present_frame.h"

#include <cstddef>

#include "platform/host/host.h"

int present_rect_empty(DirtyRect r) {
    // x1 and y1 are exclusive, so equal edges already cover nothing, and an inverted rectangle
    // counts as empty too.
    return (r.x0 >= r.x1 || r.y0 >= r.y1) ? 1 : 0;
}

void present_rect_union(DirtyRect *a, DirtyRect b) {
    if (present_rect_empty(b)) return;
    // An empty a is replaced, not grown, or its edges would stretch the result: {0,0,0,0} with
    // {10,10,20,20} would give {0,0,20,20}.
    if (present_rect_empty(*a)) {
        *a = b;
        return;
    }
    if (b.x0 < a->x0) a->x0 = b.x0;
    if (b.y0 < a->y0) a->y0 = b.y0;
    if (b.x1 > a->x1) a->x1 = b.x1;
    if (b.y1 > a->y1) a->y1 = b.y1;
}

void present_rect_clip(DirtyRect *r, int32_t width, int32_t height) {
    // A rectangle wholly outside comes out inverted, not zeroed: x 700..720 at width 640 becomes
    // 700..640, which present_rect_empty reports as empty.
    if (r->x0 < 0) r->x0 = 0;
    if (r->y0 < 0) r->y0 = 0;
    if (r->x1 > width) r->x1 = width;
    if (r->y1 > height) r->y1 = height;
}

void present_frame_init(XrgbFrame *frame, int32_t width, int32_t height) {
    // A frame being remade gives back its old pixels instead of leaking them.
    present_frame_free(frame);
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    // Both sides are widened before multiplying, so the product cannot overflow int32_t.
    const uint64_t n = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    frame->pixels = static_cast<uint32_t *>(host_alloc(n * 4));
    frame->width = width;
    frame->height = height;
    frame->damage = DirtyRect{0, 0, width, height};
}

void present_frame_free(XrgbFrame *frame) {
    host_free(frame->pixels);
    *frame = XrgbFrame{};
}

void present_frame_damage(XrgbFrame *frame, DirtyRect r) {
    present_rect_clip(&r, frame->width, frame->height);
    if (!present_rect_empty(r)) present_rect_union(&frame->damage, r);
}

void present_frame_from_indexed(XrgbFrame *frame, const uint8_t *pixels, int32_t pitch_bytes,
                                const uint8_t *palette, DirtyRect r) {
    present_rect_clip(&r, frame->width, frame->height);
    if (present_rect_empty(r) || !frame->pixels || !pixels || !palette) return;
    uint32_t lut[256];
    // All 768 palette bytes are read however small the rectangle is; the triple 1, 2, 3 packs to
    // 0x00010203.
    for (int i = 0; i < 256; i++)
        lut[i] = static_cast<uint32_t>(palette[3 * i]) << 16 |
                 static_cast<uint32_t>(palette[3 * i + 1]) << 8 | palette[3 * i + 2];
    const size_t w = static_cast<size_t>(frame->width);
    const int32_t n = r.x1 - r.x0;
    for (int32_t y = r.y0; y < r.y1; y++) {
        // Source rows are pitch_bytes apart and frame rows w pixels apart; the signed offset lets
        // a negative pitch step backwards through memory.
        const uint8_t *in = pixels + static_cast<ptrdiff_t>(y) * pitch_bytes + r.x0;
        uint32_t *out = frame->pixels + static_cast<size_t>(y) * w + r.x0;
        for (int32_t x = 0; x < n; x++) out[x] = lut[in[x]];
    }
    present_rect_union(&frame->damage, r);
}
