/*
 * Keeps the table of device contexts and the pool that issues their handles, and implements the
 * Windows calls that create, free and query them. Creation goes through dc_new, which takes a
 * handle from the pool and fills the record at the matching index; freeing goes through
 * w16_dc_free, which releases what the record holds before the handle returns to the pool. The
 * getters and setters look the record up by handle and answer a fixed failure value when it is not
 * live. Window DCs also cache their origin and visible region, stamped with the window manager's
 * generation.
 */
#include "platform/w16/gdi/gdi_dc.h"

#include <utility>

#include "platform/host/host.h"
#include "platform/w16/gdi/gdi_calls.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/kernel_pool.h"
#include "platform/w16/obs/w16_obs.h"

DcRecord g_dcs[kDcCount];

namespace {

HandlePool g_dc_pool;

// The display's fixed capabilities; every index not listed (odd ones
// included) gives 0.
struct DcCap {
    int16_t index;
    int16_t value;
};
// HORZRES and VERTRES are not listed because w16_GetDeviceCaps answers them from the current
// screen size before it searches here.
constexpr DcCap kDcCaps[] = {
    {0, 0x030A},   // DRIVERVERSION
    {2, 1},        // TECHNOLOGY: DT_RASDISPLAY
    {4, 208},      // HORZSIZE (mm)
    {6, 156},      // VERTSIZE (mm)
    {12, 8},       // BITSPIXEL
    {14, 1},       // PLANES
    {16, -1},      // NUMBRUSHES
    {18, -1},      // NUMPENS
    {24, 20},      // NUMCOLORS: the static colours
    {30, 0x22},    // LINECAPS
    {32, 8},       // POLYGONALCAPS
    {34, 0x2004},  // TEXTCAPS
    {36, 1},       // CLIPCAPS
    {38, 0x3F99},  // RASTERCAPS, RC_PALETTE among them
    {40, 36},      // ASPECTX
    {42, 36},      // ASPECTY
    {44, 51},      // ASPECTXY
    {88, 96},      // LOGPIXELSX
    {90, 96},      // LOGPIXELSY
    {104, 256},    // SIZEPALETTE
    {106, 20},     // NUMRESERVED
    {108, 18},     // COLORRES
};

// One field of a live DC replaced: the previous value, or `dead` for a
// handle that names no DC.
template <typename T>
T dc_swap(uint16_t hdc, T DcRecord::*field, T value, T dead) {
    DcRecord *d = w16_dc(hdc);
    return d != nullptr ? std::exchange(d->*field, value) : dead;
}

// One field of a live DC, 0 for a handle that names no DC.
template <typename T>
T dc_get(uint16_t hdc, T DcRecord::*field) {
    const DcRecord *d = w16_dc(hdc);
    return d != nullptr ? d->*field : T{0};
}

}  // namespace

uint16_t w16_dc_handle(const DcRecord *dc) {
    // Handles step by 2, so the record at index 3 has handle 0x3006.
    return static_cast<uint16_t>(kDcPoolBase + 2 * (dc - g_dcs));
}

std::span<DcRecord> w16_dc_records() {
    return std::span<DcRecord>(g_dcs, hpool_reach(&g_dc_pool));
}

void w16_dc_reset() {
    // This walk must come before hpool_init, since its length is read from the pool.
    for (DcRecord &d : w16_dc_records()) {
        host_free(d.paint_rgn);
        d = DcRecord{};
    }
    hpool_init(&g_dc_pool, kDcPoolBase, kDcCount);
}

uint16_t dc_new(uint8_t kind, DcRecord **out) {
    const uint16_t h = hpool_alloc(&g_dc_pool);
    if (h == 0) {
        host_log("w16: DC pool exhausted");
        *out = nullptr;
        return 0;
    }
    // The inverse of w16_dc_handle: 0x3006 gives index 3.
    DcRecord &d = g_dcs[(h - kDcPoolBase) / 2];
    d = DcRecord{};
    d.used = 1;
    d.kind = kind;
    d.pen = w16_stock(kBlackPen);
    d.brush = w16_stock(kWhiteBrush);
    d.font = w16_stock(kSystemFont);
    d.palette = w16_stock(kDefaultPalette);
    d.text_colour = 0;
    d.bk_colour = 0xFFFFFF;
    d.bk_mode = kOpaque;
    d.poly_fill_mode = kAlternate;
    *out = &d;
    return h;
}

uint16_t w16_dc_new_window(uint16_t hwnd, int own) {
    DcRecord *d = nullptr;
    const uint16_t h = dc_new(hwnd != 0 ? kDcWindow : kDcScreen, &d);
    if (h == 0) return 0;
    d->window = hwnd;
    d->own = own != 0 ? 1 : 0;
    return h;
}

int w16_dc_free(uint16_t hdc) {
    DcRecord *d = w16_dc(hdc);
    if (d == nullptr) return 0;
    if (d->kind == kDcMemory) {
        // The bitmap selected now may be another than the default one; it outlives the DC, so its
        // owner link is cleared.
        if (GdiObject *b = w16_obj_kind(d->bitmap, kGdiBitmap)) b->bitmap.owner = 0;
        // Cleared before the deletion below, so that w16_dc_uses no longer finds the default
        // bitmap selected in this DC.
        d->bitmap = 0;
        d->bitmap_record = nullptr;
        w16_DeleteObject(d->default_bitmap);
    }
    // The record owns this region, and blanking the record first would lose the pointer.
    host_free(d->paint_rgn);
    *d = DcRecord{};
    hpool_free(&g_dc_pool, hdc);
    return 1;
}

int w16_dc_uses(uint16_t handle) {
    for (const DcRecord &d : w16_dc_records()) {
        if (!d.used) continue;
        if (d.pen == handle || d.brush == handle || d.font == handle || d.bitmap == handle ||
            d.palette == handle) {
            return 1;
        }
    }
    return 0;
}

void w16_dc_view_refresh(DcRecord *d) {
    // The pointer is borrowed from the window manager, so it is neither freed here nor used after
    // the generation moves on.
    d->view_vis = w16_wnd_client_vis_kept(d->window, &d->view_x, &d->view_y);
    if (d->view_vis != nullptr) {
        rgn_bounds(*d->view_vis, d->view_box);
    } else {
        d->view_x = d->view_y = 0;
        d->view_box = W16Rect{};
    }
    // Stamped for a gone window too, so the lookup is not repeated until the generation changes.
    d->view_gen = w16_wnd_generation();
}

void w16_dc_clip_window(DrawTarget *t, const DcRecord &view) {
    // The caller has checked that view_vis is not null. The copy lets the paint clip narrow the
    // target without altering the window's kept region.
    rgn_copy(t->clip, *view.view_vis);
    if (view.paint_clip && view.paint_rgn != nullptr) rgn_and(t->clip, *view.paint_rgn);
    // The visible region already lies inside the screen (and so does its
    // intersection with the paint clip): cutting it to the screen again would
    // change nothing.
}

uint16_t w16_CreateCompatibleDC(uint16_t hdc) {
    // The given DC is only checked for being live; nothing is copied from it, and 0 is accepted.
    if (hdc != 0 && w16_dc(hdc) == nullptr) return 0;
    DcRecord *d = nullptr;
    const uint16_t h = dc_new(kDcMemory, &d);
    if (h == 0) return 0;
    const uint16_t bitmap = w16_bitmap_new(1, 1, 1);
    if (bitmap == 0) {
        // The record's bitmap fields are still 0 here, so only the DC itself is given back.
        w16_dc_free(h);
        return 0;
    }
    d->bitmap = bitmap;
    d->default_bitmap = bitmap;
    GdiObject *b = w16_obj(bitmap);
    // Bitmap and DC point at each other while selected; w16_dc_free undoes this link.
    b->bitmap.owner = h;
    d->bitmap_record = b;
    d->bitmap_record_handle = bitmap;
    return h;
}

int16_t w16_DeleteDC(uint16_t hdc) {
    const DcRecord *d = w16_dc(hdc);
    // Window and screen DCs are refused here and go back through w16_ReleaseDC.
    if (d == nullptr || d->kind != kDcMemory) return 0;
    w16_dc_free(hdc);
    return 1;
}

uint16_t w16_GetDC(uint16_t hwnd) {
    if (hwnd == 0) return w16_dc_new_window(0, 0);
    if (!w16_wnd_is_window(hwnd)) return 0;
    // A window with its own DC gets that same handle on every call, with its colours and
    // selections intact.
    if (const uint16_t own = w16_wnd_own_dc(hwnd)) return own;
    return w16_dc_new_window(hwnd, 0);
}

int16_t w16_ReleaseDC(uint16_t, uint16_t hdc) {
    const DcRecord *d = w16_dc(hdc);
    if (d == nullptr || d->kind == kDcMemory) return 0;
    // An own DC stays live, yet the release still reports success.
    if (!d->own) w16_dc_free(hdc);
    return 1;
}

uint32_t w16_SetTextColor(uint16_t hdc, uint32_t colour) {
    // The failure value has its top bit set, which tells it apart from a previous colour of 0,
    // black.
    return dc_swap(hdc, &DcRecord::text_colour, colour, 0x80000000u);
}

uint32_t w16_SetBkColor(uint16_t hdc, uint32_t colour) {
    return dc_swap(hdc, &DcRecord::bk_colour, colour, 0x80000000u);
}

uint32_t w16_GetTextColor(uint16_t hdc) {
    return dc_get(hdc, &DcRecord::text_colour);
}

uint32_t w16_GetBkColor(uint16_t hdc) {
    return dc_get(hdc, &DcRecord::bk_colour);
}

int16_t w16_SetBkMode(uint16_t hdc, int16_t mode) {
    // An invalid mode leaves the DC unchanged. As dc_new starts with kOpaque, 0 is never a
    // previous mode and can signal failure.
    if (mode != kTransparent && mode != kOpaque) return 0;
    return dc_swap(hdc, &DcRecord::bk_mode, mode, int16_t{0});
}

int16_t w16_GetBkMode(uint16_t hdc) {
    return dc_get(hdc, &DcRecord::bk_mode);
}

int16_t w16_SetPolyFillMode(uint16_t hdc, int16_t mode) {
    if (mode != kAlternate && mode != kWinding) return 0;
    return dc_swap(hdc, &DcRecord::poly_fill_mode, mode, int16_t{0});
}

uint16_t w16_SetTextAlign(uint16_t hdc, uint16_t flags) {
    return dc_swap(hdc, &DcRecord::text_align, flags, uint16_t{0});
}

uint32_t w16_MoveTo(uint16_t hdc, int16_t x, int16_t y) {
    DcRecord *d = w16_dc(hdc);
    if (d == nullptr) return 0;
    // x goes in the low word and y in the high one, each cast to 16 bits first so that a negative
    // x cannot spill into y: (-1, 2) gives 0x0002FFFF.
    const uint32_t previous =
        static_cast<uint16_t>(d->cur_x) | uint32_t{static_cast<uint16_t>(d->cur_y)} << 16;
    d->cur_x = x;
    d->cur_y = y;
    return previous;
}

int16_t w16_GetDeviceCaps(uint16_t hdc, int16_t index) {
    if (w16_dc(hdc) == nullptr) return 0;
    if (index == 8) return w16_screen_w;   // HORZRES
    if (index == 10) return w16_screen_h;  // VERTRES
    for (const DcCap &c : kDcCaps) {
        if (c.index == index) return c.value;
    }
    return 0;
}
