#include "platform/w16/gdi/gdi_pal.h"

#include <algorithm>
#include <cstring>

#include "platform/host/host_present.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_calls.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/kernel/w16_clock.h"
#include "platform/w16/obs/w16_obs.h"

int16_t w16_screen_w = kGameScreenMinWidth;
int16_t w16_screen_h = kGameScreenMinHeight;
uint32_t w16_desktop_rgb = 0;

uint8_t g_sys[768];
W16Rect g_dirty;
int g_dirty_set = 0;
int g_palette_dirty = 0;
uint16_t g_fg_palette = 0;
uint64_t g_last_present_us = 0;
int g_presented = 0;

uint8_t w16_screen_pixels[kGameScreenMaxWidth * kGameScreenMaxHeight];

namespace {

uint8_t *const g_screen = w16_screen_pixels;

// The static slots in the order every nearest-colour search takes them.
constexpr uint8_t pal_static_slot(int i) {
    return static_cast<uint8_t>(i < 10 ? i : i + 236);
}
constexpr bool pal_is_static(int slot) {
    return slot < 10 || slot >= 246;
}

int32_t pal_distance(const uint8_t *rgb, uint8_t r, uint8_t g, uint8_t b) {
    const int32_t dr = rgb[0] - r, dg = rgb[1] - g, db = rgb[2] - b;
    return dr * dr + dg * dg + db * db;
}

// The nearest static slot of recent colours: drawing asks for the same few
// colours again and again. A generation that every write of the system
// palette bumps empties it, so an answer is always the search's.
constexpr int kNearestCacheBits = 8;
constexpr uint32_t kNearestValid = 1u << 24;
struct NearestCache {
    uint32_t key[1 << kNearestCacheBits];  // colour | kNearestValid, 0 empty
    uint8_t slot[1 << kNearestCacheBits];
};
NearestCache g_nearest{};
uint64_t g_sys_gen = 1;      // bumped by every write of g_sys
uint64_t g_nearest_gen = 0;  // the generation the cache's answers belong to

void sys_changed() {
    ++g_sys_gen;
}

// The static slot nearest the colour; the first at the smallest distance.
uint8_t nearest_static_search(uint8_t r, uint8_t g, uint8_t b) {
    uint8_t best = 0;
    int32_t best_d = INT32_MAX;
    for (int i = 0; i < kPalStaticCount; ++i) {
        const uint8_t slot = pal_static_slot(i);
        const int32_t d = pal_distance(&g_sys[slot * 3], r, g, b);
        if (d < best_d) {
            best_d = d;
            best = slot;
        }
    }
    return best;
}

// The search's answer, through the cache.
uint8_t pal_nearest_static(uint8_t r, uint8_t g, uint8_t b) {
    if (g_nearest_gen != g_sys_gen) {
        std::memset(g_nearest.key, 0, sizeof g_nearest.key);
        g_nearest_gen = g_sys_gen;
    }
    const uint32_t rgb = r | uint32_t{g} << 8 | uint32_t{b} << 16;
    const uint32_t at = (rgb * 2654435761u) >> (32 - kNearestCacheBits);  // Fibonacci hashing
    if (g_nearest.key[at] == (rgb | kNearestValid)) return g_nearest.slot[at];
    const uint8_t slot = nearest_static_search(r, g, b);
    g_nearest.key[at] = rgb | kNearestValid;
    g_nearest.slot[at] = slot;
    return slot;
}

// The palette a colour of the DC goes through: its selected one, else
// DEFAULT_PALETTE (null only before the GDI reset built it).
const GdiObject *pal_of(const DcRecord *dc) {
    if (dc != nullptr) {
        if (const GdiObject *p = w16_obj_kind(dc->palette, kGdiPalette)) return p;
    }
    return w16_obj_kind(w16_stock(kDefaultPalette), kGdiPalette);
}

// The slot of palette entry e: its realized slot, or the static slot nearest
// its colour.
uint8_t pal_entry_slot(const GdiObject &p, int e) {
    if (p.palette.realized) return p.palette.slot_map[e];
    const PaletteEntry &pe = p.palette.entries[e];
    return pal_nearest_static(pe.red, pe.green, pe.blue);
}

uint8_t pal_red(uint32_t c) {
    return static_cast<uint8_t>(c);
}
uint8_t pal_green(uint32_t c) {
    return static_cast<uint8_t>(c >> 8);
}
uint8_t pal_blue(uint32_t c) {
    return static_cast<uint8_t>(c >> 16);
}

// The rectangle the next frame names: the whole screen after a palette
// change, else the damage.
DirtyRect pal_frame_rect() {
    if (g_palette_dirty) return DirtyRect{0, 0, w16_screen_w, w16_screen_h};
    return DirtyRect{g_dirty.left, g_dirty.top, g_dirty.right, g_dirty.bottom};
}

// Hands the frame to the presentation inside the observation guard; false
// when an observation is running and the frame could not be handed over.
bool pal_hand_to_presentation(const DirtyRect &rect) {
    if (!w16_obs_begin()) return false;
    if (auto present = w16_observer().present_core_frame) {
        present(g_screen, w16_screen_w, w16_screen_h, g_sys, rect);
    }
    w16_obs_end();
    return true;
}

}  // namespace

const uint8_t *w16_system_rgb() {
    return g_sys;
}

void w16_palette_reset() {
    std::memset(g_sys, 0, sizeof g_sys);
    sys_changed();
    for (int i = 0; i < kPalStaticCount; ++i) {
        const uint32_t at = kStaticColoursAt + kPaletteEntryBytes * i;
        uint8_t *rgb = &g_sys[pal_static_slot(i) * 3];
        rgb[0] = mem_rd8(at);
        rgb[1] = mem_rd8(at + 1);
        rgb[2] = mem_rd8(at + 2);
    }
    w16_screen_w = kGameScreenMinWidth;
    w16_screen_h = kGameScreenMinHeight;
    w16_wnd_screen_resized();
    std::memset(g_screen, w16_color_phys(nullptr, w16_desktop_rgb),
                size_t{kGameScreenMinWidth} * kGameScreenMinHeight);
    g_fg_palette = 0;
    g_dirty = W16Rect{};
    g_dirty_set = 0;
    g_palette_dirty = 1;
    g_last_present_us = 0;
    g_presented = 0;
}

uint8_t w16_color_phys(const DcRecord *dc, uint32_t colour) {
    const uint8_t kind = static_cast<uint8_t>(colour >> 24);
    if (kind != 1 && kind != 2)
        return pal_nearest_static(pal_red(colour), pal_green(colour), pal_blue(colour));
    const GdiObject *p = pal_of(dc);
    if (p == nullptr)
        return pal_nearest_static(pal_red(colour), pal_green(colour), pal_blue(colour));
    int e = 0;
    if (kind == 1) {
        const uint16_t index = static_cast<uint16_t>(colour);
        e = index < p->palette.count ? index : 0;
    } else {
        int32_t best_d = INT32_MAX;
        for (int i = 0; i < p->palette.count; ++i) {
            const PaletteEntry &pe = p->palette.entries[i];
            const uint8_t rgb[3] = {pe.red, pe.green, pe.blue};
            const int32_t d =
                pal_distance(rgb, pal_red(colour), pal_green(colour), pal_blue(colour));
            if (d < best_d) {
                best_d = d;
                e = i;
            }
        }
    }
    return pal_entry_slot(*p, e);
}

uint8_t w16_phys_mono(uint8_t slot) {
    const uint8_t *rgb = &g_sys[slot * 3];
    return 30 * rgb[0] + 59 * rgb[1] + 11 * rgb[2] > 12799 ? 1 : 0;
}

uint8_t w16_color_mono(const DcRecord *dc, uint32_t colour) {
    return w16_phys_mono(w16_color_phys(dc, colour));
}

uint32_t w16_phys_rgb(uint8_t slot) {
    const uint8_t *rgb = &g_sys[slot * 3];
    return rgb[0] | uint32_t{rgb[1]} << 8 | uint32_t{rgb[2]} << 16;
}

void w16_palette_deleted(uint16_t hpalette) {
    if (hpalette != 0 && hpalette == g_fg_palette) g_fg_palette = 0;
}

uint16_t w16_RealizePalette(uint16_t hdc) {
    // 1. A live DC with a palette; a stock palette realizes nothing.
    DcRecord *dc = w16_dc(hdc);
    if (dc == nullptr) return 0;
    GdiObject *p = w16_obj_kind(dc->palette, kGdiPalette);
    if (p == nullptr || p->stock) return 0;
    // 2. Only the foreground palette is realized.
    if (g_fg_palette != 0 && g_fg_palette != dc->palette) {
        if (GdiObject *prev = w16_obj_kind(g_fg_palette, kGdiPalette)) prev->palette.realized = 0;
    }
    // 3. What this realization gave out so far.
    bool claimed[256] = {};
    int next_free = 10;
    uint16_t changed = 0;
    // 4. A slot for each entry, in index order.
    for (int e = 0; e < p->palette.count; ++e) {
        const PaletteEntry &pe = p->palette.entries[e];
        int slot = -1;
        if (pe.flags & kPcExplicit) {
            slot = pe.red;  // the low byte of the hardware index; its colour stays
        } else {
            if (!(pe.flags & (kPcReserved | kPcNoCollapse))) {
                for (int s = 0; s < 256; ++s) {
                    if (!pal_is_static(s) && !claimed[s]) continue;
                    const uint8_t *rgb = &g_sys[s * 3];
                    if (rgb[0] == pe.red && rgb[1] == pe.green && rgb[2] == pe.blue) {
                        slot = s;
                        break;
                    }
                }
            }
            if (slot < 0) {
                int s = next_free;
                while (s <= 245 && claimed[s]) ++s;
                if (s <= 245) {
                    uint8_t *rgb = &g_sys[s * 3];
                    if (rgb[0] != pe.red || rgb[1] != pe.green || rgb[2] != pe.blue) ++changed;
                    rgb[0] = pe.red;
                    rgb[1] = pe.green;
                    rgb[2] = pe.blue;
                    sys_changed();
                    slot = s;
                    next_free = s + 1;
                } else {
                    // No slot left: this and every later entry that needs one
                    // gets the nearest static colour.
                    slot = pal_nearest_static(pe.red, pe.green, pe.blue);
                    next_free = 246;
                }
            }
        }
        claimed[slot] = true;
        p->palette.slot_map[e] = static_cast<uint8_t>(slot);
    }
    // 5. The palette is the foreground palette now.
    p->palette.realized = 1;
    g_fg_palette = dc->palette;
    // 6, 7. A change of the system palette is presented at once.
    if (changed == 0) return 0;
    g_palette_dirty = 1;
    w16_obs_pal(OBS_PAL_REALIZE, dc->palette, 0, changed, hdc, 1, dc->window);
    w16_present(1);
    w16_user_palette_changed(dc->window);
    return changed;
}

void w16_AnimatePalette(uint16_t hpalette, uint16_t first, uint16_t count, uint32_t entries) {
    GdiObject *p = w16_obj_kind(hpalette, kGdiPalette);
    if (p == nullptr) return;
    if (count == 0) {
        w16_obs_pal(OBS_PAL_ANIMATE, hpalette, first, 0, 0, 0, 0);
        return;
    }
    bool changed = false;
    for (uint32_t i = 0; i < count && first + i < p->palette.count; ++i) {
        PaletteEntry &pe = p->palette.entries[first + i];
        if (!(pe.flags & kPcReserved)) continue;  // its source record is not read
        const uint32_t at = fp_add(entries, static_cast<int32_t>(4 * i));
        pe.red = mem_rd8(at);
        pe.green = mem_rd8(fp_add(at, 1));
        pe.blue = mem_rd8(fp_add(at, 2));
        if (p->palette.realized) {
            uint8_t *rgb = &g_sys[p->palette.slot_map[first + i] * 3];
            rgb[0] = pe.red;
            rgb[1] = pe.green;
            rgb[2] = pe.blue;
            sys_changed();
            changed = true;
        }
    }
    w16_obs_pal(OBS_PAL_ANIMATE, hpalette, first, count, 0, changed ? 1 : 0, 0);
    if (changed) {
        g_palette_dirty = 1;
        w16_present(1);
    }
}

void w16_screen_resize(int32_t width, int32_t height, uint8_t fill) {
    if (width < 1 || width > kGameScreenMaxWidth || height < 1 || height > kGameScreenMaxHeight)
        return;
    const int32_t old_w = w16_screen_w, old_h = w16_screen_h;
    const int32_t rows = std::min(old_h, height);
    if (width > old_w) {
        // Rows grow: move them from the last, so none is overwritten unread.
        for (int32_t y = rows - 1; y >= 0; --y) {
            std::memmove(g_screen + y * width, g_screen + y * old_w, old_w);
            std::memset(g_screen + y * width + old_w, fill, width - old_w);
        }
    } else {
        for (int32_t y = 0; y < rows; ++y) {
            std::memmove(g_screen + y * width, g_screen + y * old_w, width);
        }
    }
    if (height > rows) {
        std::memset(g_screen + rows * width, fill, static_cast<size_t>(height - rows) * width);
    }
    w16_screen_w = static_cast<int16_t>(width);
    w16_screen_h = static_cast<int16_t>(height);
    w16_wnd_screen_resized();
    g_dirty = W16Rect{0, 0, w16_screen_w, w16_screen_h};
    g_dirty_set = 1;
}

namespace {

// A frame of the pending damage, when one is due.
[[gnu::noinline]] void present_pending(int force) {
    const uint64_t now_us = w16_clock_us();
    // 3. At most one frame per period unless forced; the damage stays pending.
    if (!force && g_presented && now_us - g_last_present_us < kFramePeriodUs) return;
    // 4 to 6.
    const DirtyRect rect = pal_frame_rect();
    const bool handed = pal_hand_to_presentation(rect);
    host_present(g_screen, w16_screen_w, w16_screen_h, g_sys, rect.x0, rect.y0, rect.x1, rect.y1);
    // 7. The damage is done with only once the presentation has it: a frame
    // that met a running observation keeps it pending (clearing it would
    // leave a stale picture until later damage happened to cover it). The
    // time still counts, so the next try comes a period later.
    if (handed) {
        g_palette_dirty = 0;
        g_dirty_set = 0;
        g_dirty = W16Rect{};
    }
    g_last_present_us = now_us;
    g_presented = 1;
}

}  // namespace

void w16_present(int force) {
    // 1, 2. Nothing pending: nothing to do (the game's every poll comes here).
    if (!g_palette_dirty && !g_dirty_set) return;
    present_pending(force);
}

uint64_t w16_present_due_us() {
    if (!g_palette_dirty && !g_dirty_set) return UINT64_MAX;
    return g_presented ? g_last_present_us + kFramePeriodUs : 0;
}

void w16_present_view() {
    if (!g_presented || (!g_palette_dirty && !g_dirty_set)) return;
    pal_hand_to_presentation(pal_frame_rect());
}
