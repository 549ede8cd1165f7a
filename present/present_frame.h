// Frames and rectangles of the presentation: every picture passed between the
// presentation's stages is an XrgbFrame (32-bit 0x00RRGGBB pixels with the
// rectangle damaged since the consumer last looked), every damaged area a
// DirtyRect. Also the conversion of the emulated 8-bit screen through its palette.
#pragma once

#include <cstdint>

#include "platform/host/host_present.h"  // DirtyRect

// A picture of width x height pixels, row after row without gaps, each pixel
// 0x00RRGGBB. Either initialised (pixels present, sizes at least 1) or cleared
// (all fields 0). The frame owns its pixels (host allocator).
struct XrgbFrame {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t *pixels = nullptr;
    DirtyRect damage;  // changed since the consumer last took it
};

// 1 when the rectangle covers nothing, else 0.
int present_rect_empty(DirtyRect r);
// Grows a to cover b; an empty b changes nothing, an empty a becomes b.
void present_rect_union(DirtyRect *a, DirtyRect b);
// Clamps the rectangle into 0..width x 0..height; the result may be empty.
void present_rect_clip(DirtyRect *r, int32_t width, int32_t height);

// Allocates zeroed width x height pixels (each side raised to 1), the whole
// frame damaged. Pixels the frame held before are released first.
void present_frame_init(XrgbFrame *frame, int32_t width, int32_t height);
// Releases the pixels and clears every field.
void present_frame_free(XrgbFrame *frame);
// Clamps the rectangle to the frame and, when not empty, unites it into the damage.
void present_frame_damage(XrgbFrame *frame, DirtyRect r);
// Converts the rectangle (clamped to the frame) of an 8-bit picture with the
// given row pitch in bytes through a palette of 256 red, green, blue triples
// into the frame and unites it into the damage. Pixels outside keep their values.
void present_frame_from_indexed(XrgbFrame *frame, const uint8_t *pixels, int32_t pitch_bytes,
                                const uint8_t *palette, DirtyRect r);
