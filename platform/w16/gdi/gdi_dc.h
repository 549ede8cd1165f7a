// Device contexts and draw targets.
//
// A DC is a small record behind a Win16 handle (0x3000 + 2i, 2,048 of them)
// holding what the game selected, its colours and modes and the current
// position. Memory DCs draw into their selected bitmap, window DCs into a
// window's client area on the screen, screen DCs anywhere on the screen. Every
// drawing call resolves its DC into a DrawTarget (pixels, size, origin, clip)
// and afterwards reports what it changed through w16_target_done.
#pragma once

#include <bit>
#include <cstdint>
#include <span>

#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/gdi/rgn.h"
#include "platform/w16/user/user_wnd.h"

enum DcKind : uint8_t {
    kDcMemory = 1,
    kDcWindow = 2,
    kDcScreen = 3,
};

inline constexpr uint16_t kDcPoolBase = 0x3000;
inline constexpr uint32_t kDcCount = 2048;

// Background and polygon fill modes.
inline constexpr int16_t kTransparent = 1;
inline constexpr int16_t kOpaque = 2;
inline constexpr int16_t kAlternate = 1;
inline constexpr int16_t kWinding = 2;

struct DcRecord {
    uint8_t used = 0;
    uint8_t kind = 0;        // DcKind
    uint8_t own = 0;         // a window's own DC: ReleaseDC never frees it
    uint8_t paint_clip = 0;  // BeginPaint's clip applies
    uint16_t window = 0;     // window DCs
    uint16_t pen = 0;
    uint16_t brush = 0;
    uint16_t font = 0;
    uint16_t bitmap = 0;  // memory DCs
    uint16_t palette = 0;
    uint16_t default_bitmap = 0;  // the 1 x 1 monochrome bitmap of a memory DC
    // The record of the selected bitmap and the handle it is the record of,
    // kept by every selection into a memory DC: good while `bitmap` is still
    // that handle (a selected bitmap cannot be deleted); null when not
    // known, as after the objects' reset.
    const GdiObject *bitmap_record = nullptr;
    uint16_t bitmap_record_handle = 0;
    uint32_t text_colour = 0;
    uint32_t bk_colour = 0;
    int16_t bk_mode = 0;
    int16_t poly_fill_mode = 0;
    uint16_t text_align = 0;
    int16_t cur_x = 0;
    int16_t cur_y = 0;
    Rgn *paint_rgn = nullptr;  // BeginPaint's clip, kept while the DC lives
    // A window DC's origin and visible region as last resolved: good while
    // the window manager's generation (which a change of the screen size
    // moves too) is still that (view_gen 0 never is). view_vis is the
    // window's kept region, null when the window was gone; view_box is its
    // bounding box.
    uint64_t view_gen = 0;
    int32_t view_x = 0;
    int32_t view_y = 0;
    const Rgn *view_vis = nullptr;
    W16Rect view_box;

    friend bool operator==(const DcRecord &, const DcRecord &) = default;
};

// The destination of one drawing call. The leading fields are also the
// surface of the presentation's guarded drawing.
struct DrawTarget {
    uint8_t *pixels = nullptr;  // first pixel, row after row
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    int32_t mono = 0;      // values 0 and 1 of a monochrome bitmap
    int32_t origin_x = 0;  // added to DC coordinates
    int32_t origin_y = 0;
    Rgn clip;  // pixels a call may change, target coordinates (unless kept is set)
    int32_t screen = 0;
    DcRecord *dc = nullptr;
    // A window's kept visible region standing for clip (w16_dc_target_kept),
    // or null; kept_box is its bounding box.
    const Rgn *kept = nullptr;
    W16Rect kept_box;
    // The pixels a call may change.
    const Rgn &clip_rgn() const { return kept != nullptr ? *kept : clip; }
};

// A rectangle made with one 8-byte value: drawing builds rectangles and
// hands them on right away to code that copies them whole, which would wait
// for four 2-byte stores to drain before an 8-byte load could read them.
inline W16Rect gdi_rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const uint64_t v = uint64_t{static_cast<uint16_t>(left)} |
                       uint64_t{static_cast<uint16_t>(top)} << 16 |
                       uint64_t{static_cast<uint16_t>(right)} << 32 |
                       uint64_t{static_cast<uint16_t>(bottom)} << 48;
    return std::bit_cast<W16Rect>(v);
}

// The records, entry (h - 0x3000) / 2 for handle h; a record is used
// exactly while the pool has its handle live.
extern DcRecord g_dcs[kDcCount];

// The record of a live handle, else null.
inline DcRecord *w16_dc(uint16_t hdc) {
    // One compare: a handle below the pool wraps round to a large number,
    // and an odd one rotates its low bit to the top.
    const uint16_t index = std::rotr(static_cast<uint16_t>(hdc - kDcPoolBase), 1);
    if (index >= kDcCount) return nullptr;
    DcRecord &d = g_dcs[index];
    return d.used ? &d : nullptr;
}
// The leading records of the table that may have been used since the last
// reset (those of every handle handed out since): every later record is a
// default one. Loops over the DCs visit these.
std::span<DcRecord> w16_dc_records();
// The handle of a record of the table.
uint16_t w16_dc_handle(const DcRecord *dc);
// Frees every DC and re-initialises the pool.
void w16_dc_reset();
// A handle with a record of the kind filled with the defaults; 0 (and a log
// line) when the pool is exhausted.
uint16_t dc_new(uint8_t kind, DcRecord **out);
// A window DC (a screen DC for hwnd 0), own when own is not 0.
uint16_t w16_dc_new_window(uint16_t hwnd, int own);
// Frees a live DC (a memory DC's default bitmap with it); 0 when not live.
int w16_dc_free(uint16_t hdc);
// 1 when a live DC has the object selected as pen, brush, font, bitmap or palette.
int w16_dc_uses(uint16_t handle);
// The origin and kept visible region of a window DC (kDcWindow) as a
// drawing call into it sees them, resolved afresh only when the window tree
// or the screen size changed since the DC last resolved them: view_vis is
// null when the window is gone.
void w16_dc_view_refresh(DcRecord *dc);
inline const DcRecord &w16_dc_view(DcRecord *dc) {
    if (dc->view_gen != w16_wnd_generation()) [[unlikely]]
        w16_dc_view_refresh(dc);
    return *dc;
}
// A window target's clip made as a copy of the window DC's visible region,
// narrowed by its paint clip.
void w16_dc_clip_window(DrawTarget *target, const DcRecord &view);

// How a target's clip is made: none (a DC only read from), a copy of the
// region, or the window's kept region.
enum class DcClip : uint8_t { None, Copy, Kept };

// Inline, as every drawing call resolves one or two DCs.
inline int w16_dc_resolve(uint16_t hdc, DrawTarget *t, DcClip mode) {
    DcRecord *d = w16_dc(hdc);
    if (d == nullptr) return -1;
    const bool clip = mode != DcClip::None;
    // Only the fields a target uses are cleared: the clip's rectangles beyond
    // its count mean nothing.
    t->origin_x = t->origin_y = 0;
    t->clip.count = 0;
    t->kept = nullptr;
    t->dc = d;
    if (d->kind == kDcMemory) {
        const GdiObject *b = w16_obj_kind(d->bitmap, kGdiBitmap);
        t->screen = 0;
        if (b == nullptr) {
            t->pixels = nullptr;
            t->width = t->height = t->stride = 0;
            t->mono = 0;
            return -1;
        }
        t->pixels = b->bitmap.pixels;
        t->width = t->stride = b->bitmap.width;
        t->height = b->bitmap.height;
        t->mono = b->bitmap.bits_per_pixel == 1 ? 1 : 0;
        if (clip) rgn_set(t->clip, gdi_rect(0, 0, b->bitmap.width, b->bitmap.height));
        return 0;
    }
    t->pixels = w16_screen();
    t->width = t->stride = w16_screen_w;
    t->height = w16_screen_h;
    t->mono = 0;
    t->screen = 1;
    if (d->kind == kDcScreen) {
        if (clip) rgn_set(t->clip, gdi_rect(0, 0, w16_screen_w, w16_screen_h));
        return 0;
    }
    const DcRecord &view = w16_dc_view(d);
    // A gone window: drawing succeeds and changes nothing (origin 0, 0).
    t->origin_x = view.view_x;
    t->origin_y = view.view_y;
    if (!clip || view.view_vis == nullptr) return 0;
    if (mode == DcClip::Kept && !(d->paint_clip && d->paint_rgn != nullptr)) {
        t->kept = view.view_vis;
        t->kept_box = view.view_box;
        return 0;
    }
    w16_dc_clip_window(t, view);
    return 0;
}
// 0 with the target of the DC, -1 when it cannot be drawn to.
inline int w16_dc_target(uint16_t hdc, DrawTarget *target) {
    return w16_dc_resolve(hdc, target, DcClip::Copy);
}
// The same without copying a window DC's visible region: the target points
// at the window's kept region (DrawTarget::kept) when no paint clip narrows
// it. Only for a call that runs no game code before it is done drawing, as
// the window tree must stay as it is meanwhile.
inline int w16_dc_target_kept(uint16_t hdc, DrawTarget *target) {
    return w16_dc_resolve(hdc, target, DcClip::Kept);
}
// The same for a DC that is only read from (BitBlt's source): the target
// without its clip region (count 0), which reading never consults.
inline int w16_dc_source(uint16_t hdc, DrawTarget *target) {
    return w16_dc_resolve(hdc, target, DcClip::None);
}
// Reports a drawn rectangle in target coordinates (bounds may be null).
inline void w16_target_done(const DrawTarget *t, const W16Rect *bounds) {
    if (bounds == nullptr || w16_rect_empty(*bounds)) return;
    if (t->screen) {
        w16_screen_dirty(*bounds);
    } else if (t->dc != nullptr) {
        w16_obs_bitmap(4, t->dc->bitmap, w16_dc_handle(t->dc), bounds);
    }
}

// Windows functions.
uint16_t w16_CreateCompatibleDC(uint16_t hdc);
int16_t w16_DeleteDC(uint16_t hdc);
uint16_t w16_GetDC(uint16_t hwnd);
int16_t w16_ReleaseDC(uint16_t hwnd, uint16_t hdc);
uint32_t w16_SetTextColor(uint16_t hdc, uint32_t colour);
uint32_t w16_SetBkColor(uint16_t hdc, uint32_t colour);
uint32_t w16_GetTextColor(uint16_t hdc);
uint32_t w16_GetBkColor(uint16_t hdc);
int16_t w16_SetBkMode(uint16_t hdc, int16_t mode);
int16_t w16_GetBkMode(uint16_t hdc);
int16_t w16_SetPolyFillMode(uint16_t hdc, int16_t mode);
uint16_t w16_SetTextAlign(uint16_t hdc, uint16_t flags);
uint32_t w16_MoveTo(uint16_t hdc, int16_t x, int16_t y);
int16_t w16_GetDeviceCaps(uint16_t hdc, int16_t index);
