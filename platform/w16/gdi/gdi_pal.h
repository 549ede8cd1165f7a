// The system palette, the 8-bit screen surface and the hand-over of frames.
//
// The emulated display is one 8-bit surface whose pixels are slots of a
// 256-slot system palette, as on a Windows 3.x palette device. Slots 0 to 9
// and 246 to 255 hold the 20 static colours read from the game's data; slots
// 10 to 245 belong to realized palettes. Drawing writes slots into the surface
// and names what it changed (w16_screen_dirty); the message and time
// functions call w16_present, which hands the damaged rectangle to the
// presentation and the host at most every 16,667 us of emulated time, while a
// change of the system palette is presented at once.
#pragma once

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/w16/obs/w16_obs.h"
#include "platform/w16/user/user_rect.h"

struct DcRecord;

// Frames leave at most this often, in emulated microseconds.
inline constexpr uint64_t kFramePeriodUs = 16'667;
// Where the 20 static colours lie in the game's data: PALETTEENTRY records.
inline constexpr uint32_t kStaticColoursAt = 0x12D0'0066;
inline constexpr int kPalStaticCount = 20;
inline constexpr uint32_t kPaletteEntryBytes = 4;

// Palette entry flags.
inline constexpr uint8_t kPcReserved = 0x01;
inline constexpr uint8_t kPcExplicit = 0x02;
inline constexpr uint8_t kPcNoCollapse = 0x04;

// The screen's current size (640 x 480 after the reset).
extern int16_t w16_screen_w;
extern int16_t w16_screen_h;
// The desktop colour (COLORREF) that main stores before the reset; black.
extern uint32_t w16_desktop_rgb;

// The state, visible for tests and diagnostics.
extern uint8_t g_sys[768];          // red, green, blue per slot
extern W16Rect g_dirty;             // damage since the last frame, screen coordinates
extern int g_dirty_set;             // g_dirty holds damage
extern int g_palette_dirty;         // the system palette changed since the last frame
extern uint16_t g_fg_palette;       // the palette realized last, 0 none
extern uint64_t g_last_present_us;  // emulated time of the last frame
extern int g_presented;             // a frame was presented since the reset

// The system palette (768 bytes) and the screen pixels (stride = width).
const uint8_t *w16_system_rgb();
// Room for the largest screen; the current one uses the first w x h bytes.
extern uint8_t w16_screen_pixels[];
inline uint8_t *w16_screen() {
    return w16_screen_pixels;
}

// Clears the palette, reads the static colours (the executable must be
// loaded), makes the screen 640 x 480 in the desktop colour, forgets the
// foreground palette and the damage, and marks the palette dirty so that the
// first frame is the whole screen.
void w16_palette_reset();

// The system palette slot for a COLORREF: plain RGB colours match the
// nearest static colour; PALETTERGB (high byte 2) and PALETTEINDEX (1) go
// through the DC's palette (DEFAULT_PALETTE without one), to its realized
// slot when it is realized, else to the static colour nearest the entry.
uint8_t w16_color_phys(const DcRecord *dc, uint32_t colour);
// 1 when the colour's slot is light, else 0.
uint8_t w16_color_mono(const DcRecord *dc, uint32_t colour);
uint8_t w16_phys_mono(uint8_t slot);
// red | green << 8 | blue << 16 of a slot.
uint32_t w16_phys_rgb(uint8_t slot);

// Forgets the foreground palette when it is the one being deleted.
void w16_palette_deleted(uint16_t hpalette);
// Realizes the DC's palette into the system palette; the number of slots
// whose colour changed (a change is presented at once).
uint16_t w16_RealizePalette(uint16_t hdc);
// Replaces the colours of PC_RESERVED entries first .. first + count - 1 from
// the PALETTEENTRY records at entries; a realized palette's slots follow.
void w16_AnimatePalette(uint16_t hpalette, uint16_t first, uint16_t count, uint32_t entries);

// Adds a rectangle that lies inside the screen and is not empty to the
// damage, without an observation.
[[gnu::always_inline]] inline void w16_screen_dirty_add(const W16Rect &r) {
    if (!g_dirty_set) [[unlikely]] {
        g_dirty = r;
        g_dirty_set = 1;
        return;
    }
#if defined(__SSE2__)
    // The four sides at once: the smaller left and top, the larger right
    // and bottom.
    const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&g_dirty));
    const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&r));
    const __m128i lo = _mm_min_epi16(a, b), hi = _mm_max_epi16(a, b);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(&g_dirty),
                     _mm_unpacklo_epi32(lo, _mm_srli_si128(hi, 4)));
#else
    g_dirty.left = std::min(g_dirty.left, r.left);
    g_dirty.top = std::min(g_dirty.top, r.top);
    g_dirty.right = std::max(g_dirty.right, r.right);
    g_dirty.bottom = std::max(g_dirty.bottom, r.bottom);
#endif
}
// Adds a screen rectangle (clipped to the screen) to the damage and records
// OBS_DAMAGE; an empty one is ignored. Inline: every drawing call into the
// screen ends here.
[[gnu::always_inline]] inline void w16_screen_dirty(const W16Rect &rect) {
    const W16Rect r{std::max<int16_t>(rect.left, 0), std::max<int16_t>(rect.top, 0),
                    std::min(rect.right, w16_screen_w), std::min(rect.bottom, w16_screen_h)};
    if (w16_rect_empty(r)) return;
    w16_screen_dirty_add(r);
    if (!w16_obs_unheard(OBS_DAMAGE)) w16_obs_damage_heard(r);
}
// Changes the size within 1..2726 x 1..1600 (else nothing), keeping the
// picture at the same coordinates and filling what is new; the whole screen
// becomes damage.
void w16_screen_resize(int32_t width, int32_t height, uint8_t fill);
// Hands the pending frame to the presentation and the host: when it is due
// (force 0) or at once (force 1).
void w16_present(int force);
// Hands the pending frame to the presentation only, keeping it pending.
void w16_present_view();
// The emulated microsecond at which a pending frame is due (UINT64_MAX when
// nothing is pending).
uint64_t w16_present_due_us();
