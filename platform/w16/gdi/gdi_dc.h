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

#include "platform/w16/gdi/rgn.h"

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
    uint32_t text_colour = 0;
    uint32_t bk_colour = 0;
    int16_t bk_mode = 0;
    int16_t poly_fill_mode = 0;
    uint16_t text_align = 0;
    int16_t cur_x = 0;
    int16_t cur_y = 0;
    Rgn *paint_rgn = nullptr;  // BeginPaint's clip, kept while the DC lives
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
    // or null.
    const Rgn *kept = nullptr;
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
    const uint32_t rel = static_cast<uint32_t>(hdc - kDcPoolBase);
    if (hdc < kDcPoolBase || (rel & 1) != 0 || rel / 2 >= kDcCount) return nullptr;
    DcRecord &d = g_dcs[rel / 2];
    return d.used ? &d : nullptr;
}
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
// 0 with the target of the DC, -1 when it cannot be drawn to.
int w16_dc_target(uint16_t hdc, DrawTarget *target);
// The same without copying a window DC's visible region: the target points
// at the window's kept region (DrawTarget::kept) when no paint clip narrows
// it. Only for a call that runs no game code before it is done drawing, as
// the window tree must stay as it is meanwhile.
int w16_dc_target_kept(uint16_t hdc, DrawTarget *target);
// The same for a DC that is only read from (BitBlt's source): the target
// without its clip region (count 0), which reading never consults.
int w16_dc_source(uint16_t hdc, DrawTarget *target);
// Reports a drawn rectangle in target coordinates (bounds may be null).
void w16_target_done(const DrawTarget *target, const W16Rect *bounds);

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
