// The CRT scan-line pass: every picture row of the clean (scaled) view is
// darkened by its row intensity in linear light, with a brightness
// compensation that lifts dark colours, as it is written into the shown view.
#pragma once

#include <cstdint>

#include "present/present_frame.h"
#include "present/present_layout.h"
#include "present/present_scale.h"

// The scan-line pattern of one layout.
struct CrtPattern {
    int32_t on = 0;               // 1 once built, 0 when clear
    ViewLayout layout;            // the layout it was built for; its picture rows are the pattern's
    int32_t period = 0;           // the caller's change marker, at least 1; no part in the pattern
    int32_t lines = 0;            // scan lines spread over `rows`, at least 1
    uint8_t *levels = nullptr;    // pic_h row intensities, 0 black .. 255 unchanged
    int32_t alternate = 0;        // 1: rows alternate full and reduced; 0: smooth profile
    int32_t rows = 0;             // view rows over which the lines are spread
    uint32_t *scratch = nullptr;  // rows of present_crt_apply_scaled, made on its first use
};

// Colour tables shared by all patterns, built with the first pattern and kept
// for the run: sRGB to 16-bit linear light, its inverse, and the gain in 16.16
// by row intensity and a pixel's brightest channel.
extern int32_t g_luts;
extern uint16_t g_dec[256];
extern uint8_t g_enc[65536];
extern uint32_t g_fac[256][256];

// Builds the pattern (and the tables when missing); rows below 1 mean pic_h.
void present_crt_set_period(CrtPattern *pattern, const ViewLayout *layout, int32_t period,
                            int32_t lines, int32_t rows);
// The same with rows = the layout's pic_h.
void present_crt_set(CrtPattern *pattern, const ViewLayout *layout, int32_t period, int32_t lines);
// Frees the levels and clears the pattern.
void present_crt_free(CrtPattern *pattern);
// Scan lines for a source of that many rows: twice the rows.
int32_t present_crt_scanlines(int32_t source_rows);
// 1 when rows over lines makes the rows simply alternate (below 1.4, or from
// 1.75 up to 2.25), else 0.
int32_t present_crt_grid_rule(int32_t rows, int32_t lines);
// Intensity of a picture row, -1 when the pattern is clear or the row outside it.
int32_t present_crt_level(const CrtPattern *pattern, int32_t picture_row);
// The view rectangle the pass must write for a damaged view rectangle: clipped
// to the view; empty when the pattern is clear or the rectangle empty.
void present_crt_expand(const CrtPattern *pattern, DirtyRect view_rect, DirtyRect *out);
// Writes the rectangle of the shown view from the clean view through the pattern.
void present_crt_apply(const CrtPattern *pattern, const uint32_t *clean, uint32_t *view,
                       DirtyRect view_rect);
// present_scale of the whole source into a clean view, then present_crt_apply
// over the rectangle, without the clean view: each picture row of the
// rectangle is scaled into a few scratch rows that stay in the cache and
// goes through the pattern at once. The scaler and the pattern must be set
// for the same layout (nothing is written otherwise, nor when the scaler has
// nothing it can draw); what is outside the picture comes out black.
void present_crt_apply_scaled(CrtPattern *pattern, ViewScaler *scaler, const uint32_t *src,
                              uint32_t *view, DirtyRect view_rect);
// Limits the instructions the pass uses (0 portable, 1 SSE2, 2 AVX2 where the
// processor has them; 2 at start) so tests can hold every form to the same
// results; gives the form now in use.
int present_crt_set_simd(int level);
