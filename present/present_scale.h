// Resampling of a frame into the view under a layout: per-axis tables built
// once per layout, then redraws of the whole view or of the view pixels a
// damaged frame rectangle can change.
#pragma once

#include <cstdint>

#include "present/present_frame.h"
#include "present/present_layout.h"

// Area-weighted resampling taps of one axis. The taps of destination pixel i
// are first[i] .. first[i + 1] - 1; first[count] is the number of taps; the
// weights (16.16) of one destination pixel add up to exactly 65536.
struct AxisTaps {
    int32_t count = 0;
    int32_t *first = nullptr;  // count + 1 entries
    int32_t *src = nullptr;    // per tap, source pixel index
    uint32_t *weight = nullptr;
};

// The scaler state for one layout. An integer layout needs no tables; a fitted
// "nearest" layout has x_map and y_map; a fitted "sharp" layout has the taps,
// the accumulators and x_single.
struct ViewScaler {
    ViewLayout layout;
    int32_t set = 0;
    int32_t *x_map = nullptr;  // pic_w source columns
    int32_t *y_map = nullptr;  // pic_h source rows
    AxisTaps x_taps;
    AxisTaps y_taps;
    uint32_t *acc = nullptr;  // 3 x src_w: the red row, the green row, the blue row
    // "Sharp" only: pic_w entries, the source column of a view column with a
    // single x tap, -1 for a column that blends several. And the picture's
    // columns cut into segments (runs of columns with the same single source
    // column; each blending column alone): seg_count segments starting at
    // seg_x[s] (seg_x[seg_count] = pic_w) with source column seg_src[s]; a
    // blending column has -1 there, or -2 - c when it blends exactly columns c
    // and c + 1, c with weight seg_w[s]. The segment of each column is x_seg.
    int32_t *x_single = nullptr;
    int32_t seg_count = 0;
    int32_t *seg_x = nullptr;
    int32_t *seg_src = nullptr;
    uint32_t *seg_w = nullptr;
    int32_t *x_seg = nullptr;
    // Fitted layouts whose picture is a whole number of times the source's
    // width: that number (columns map to source columns like an integer
    // layout's); 0 otherwise.
    int32_t x_factor = 0;
    // Other "sharp" layouts whose every column takes one source column or
    // blends two neighbouring ones (a picture magnified across): per column
    // the left source column (x_lo) and the weight of the one right of it
    // (x_wt, 0 for a single column), so that every column is the same blend.
    // The columns go 8 at a time from column 8 g: grp_base[g] is the first of
    // the 8 source columns the group reads (all of its columns lie within
    // them) and grp_q[i] column i's left source column counted from there.
    // Null when the layout is not such a one.
    int32_t *x_lo = nullptr;
    int32_t *x_wt = nullptr;
    int32_t *grp_base = nullptr;
    int32_t *grp_q = nullptr;
    // Of those, the layouts magnified at least about twice across, where
    // each group of 8 columns shows at most 8 distinct values: a row's
    // distinct values are worked out once per source column, then spread to
    // the columns. Source column c has two (distinct[2 c], itself, and
    // distinct[2 c + 1], its blend with column c + 1 by pair_wt[c], the
    // weight of c + 1 in the one column that straddles them; 0 where none
    // does); group g of 8 columns reads distinct[spread_base[g] ..
    // spread_base[g] + 7], column i entry spread_q[i] of them. Null for other
    // layouts.
    int32_t *pair_wt = nullptr;  // src_w entries
    int32_t *spread_base = nullptr;
    int32_t *spread_q = nullptr;
    uint32_t *distinct = nullptr;  // 2 src_w entries and a group's room
};

// Taps of destination pixels offset .. offset + count - 1 of an axis mapping
// src_n source pixels onto dst_n destination pixels; entries numbered from 0.
// Gives the start table (taps->first).
const int32_t *present_axis_taps(AxisTaps *taps, int32_t src_n, int32_t dst_n, int32_t offset,
                                 int32_t count);
// Frees the three tables (each may be absent) and clears the record.
void present_taps_free(AxisTaps *taps);

// Makes the scaler ready for the layout; nothing happens when it is already set
// for an equal layout.
void present_scaler_set(ViewScaler *scaler, const ViewLayout *layout);
// Frees every table and clears the scaler, `set` included.
void present_scaler_free(ViewScaler *scaler);
// Limits the instructions the scaler uses (0 portable, 2 AVX2 where the
// processor has it; 2 at start) so tests can hold every form to the same
// results; gives the form now in use.
int present_scale_set_simd(int level);
// Redraws the view pixels (view_w a row) that the damaged source rectangle
// touches, or the whole view (bars around the picture black) without damage.
// The source has src_w pixels a row. Reports the redrawn view rectangle.
void present_scale(ViewScaler *scaler, const uint32_t *src, uint32_t *view, const DirtyRect *damage,
                   DirtyRect *view_damage);
// The picture's view rectangle that present_scale draws for the damage (the
// whole source without damage; the bars are not counted): 1, or 0 with an
// empty rectangle when the scaler has nothing it can draw.
int32_t present_scale_area(const ViewScaler *scaler, const DirtyRect *damage, DirtyRect *rect);
// One view row of the picture as present_scale draws it: picture row `row`,
// picture columns column .. column + n - 1 (inside the picture), into out.
// The scaler must be able to draw (present_scale_area gives 1).
void present_scale_row(ViewScaler *scaler, const uint32_t *src, int32_t row, int32_t column,
                       int32_t n, uint32_t *out);
// 1 when picture row `row` draws exactly what row - 1 draws (rows repeated by
// a vertical magnification), else 0.
int32_t present_scale_repeats(const ViewScaler *scaler, int32_t row);
// Layouts whose every picture row is a row of source width magnified a whole
// number of times across (integer layouts, fitted ones a whole number of
// times as wide as the source): that number; 0 for others.
int32_t present_scale_spread(const ViewScaler *scaler);
// For those layouts: source columns column .. column + n - 1 of the row of
// source width that picture row `row` magnifies, into out.
void present_scale_row_narrow(ViewScaler *scaler, const uint32_t *src, int32_t row, int32_t column,
                              int32_t n, uint32_t *out);
// For those layouts: the source row that picture row `row` magnifies as it
// stands (its top bytes not cleared), or nullptr when the row blends several
// source rows.
const uint32_t *present_scale_row_source(const ViewScaler *scaler, const uint32_t *src,
                                         int32_t row);
// Picture columns column .. column + n - 1 of a row of source width (indexed
// from source column 0) magnified `factor` times across, into out.
void present_scale_spread_row(const uint32_t *row, uint32_t *out, int32_t column, int32_t n,
                              int32_t factor);
