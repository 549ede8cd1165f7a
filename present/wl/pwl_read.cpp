// Windowless mode: reading the scene from the game through the guarded
// queries. A failed query leaves zeros, so a missing or unexpected window
// drops out of the arrangement; every limit (pieces, floats, hidden windows,
// popup levels) is silent.
#include <algorithm>

#include "platform/w16/obs/w16q.h"
#include "platform/w16/user/user_wnd.h"
#include "present/present_dos_look.h"
#include "present/wl/pwl_state.h"

namespace pwl_read_cpp {
namespace {

// The game's window ports: the first word of each is the window's handle.
constexpr uint32_t kMapWindowPort = 0x12B0'0004;       // g_mapWindowPort
constexpr uint32_t kWorldMapWindowPort = 0x12B0'001C;  // g_worldMapWindowPort
constexpr uint32_t kStatusWindowPort = 0x12B0'0034;    // g_statusWindowPort
// g_uiColors[13]: the colour index of the interface's background.
constexpr uint32_t kUiBackgroundColour = 0x12D8'45FB;
// g_wholeTileShapes[9]: the handle of the game's background tile, a block of
// 16-bit width and height followed by width x height colour indices.
constexpr uint32_t kBackgroundTileHandle = 0x1420'98C0;
constexpr uint32_t kTileHeaderBytes = 4;
constexpr uint32_t kDefaultSkin = 0xC0C0C0;  // when the game's colour cannot be read

constexpr int32_t kHiddenMax = 12;        // windows the DOS re-skin hides
constexpr int32_t kPopupLevelMax = 7;     // open menu levels read
constexpr int32_t kTrackedLevels = 4;     // the menu bar and the popups the tracking keeps
constexpr int32_t kWindowWalkMax = 4096;  // guard of the top-level walk
constexpr int32_t kDosLook = 1;

// The DOS re-skin as the DOS look reports it; nothing hidden and no boxes
// without a DOS look.
int32_t popup_hidden(int32_t level) {
    const PresentDosLook &look = present_dos_look();
    return look.reskin_popup_hidden != nullptr ? look.reskin_popup_hidden(level) : 0;
}
int32_t a_rects_drop(DirtyRect *rects, uint8_t *drop, int32_t capacity) {
    const PresentDosLook &look = present_dos_look();
    return look.reskin_a_rects_drop != nullptr ? look.reskin_a_rects_drop(rects, drop, capacity)
                                               : 0;
}
int32_t hidden_wnds(uint16_t *windows, int32_t capacity) {
    const PresentDosLook &look = present_dos_look();
    return look.reskin_hidden_wnds != nullptr ? look.reskin_hidden_wnds(windows, capacity) : 0;
}

constexpr const char *kClasses[kPwlWindows] = {"ZAN", "WdwSmMap", "WdwStatus"};
constexpr uint32_t kPorts[kPwlWindows] = {kMapWindowPort, kWorldMapWindowPort, kStatusWindowPort};

struct Hidden {
    uint16_t windows[kHiddenMax] = {};
    int32_t count = 0;
    bool has(uint16_t hwnd) const {
        return std::find(windows, windows + count, hwnd) != windows + count;
    }
};

DirtyRect rect_of(const W16Rect &r) {
    return DirtyRect{r.left, r.top, r.right, r.bottom};
}

// Class names compare with a to z folded to upper case, lengths equal.
bool same_class(const char *a, const char *b) {
    const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    for (; *a != 0 && *b != 0; ++a, ++b) {
        if (up(*a) != up(*b)) return false;
    }
    return *a == *b;
}

// The region's rectangles within the bounds, at most kPwlPieceMax: the count,
// or -1 when there were more.
int32_t pieces_of(const Rgn &region, const DirtyRect &bounds, DirtyRect *out) {
    int32_t n = 0;
    for (uint32_t i = 0; i < region.count; ++i) {
        const DirtyRect r = pwl_and(rect_of(region.rects[i]), bounds);
        if (pwl_empty(r)) continue;
        if (n == kPwlPieceMax) return -1;
        out[n++] = r;
    }
    return n;
}

Rgn g_region;  // scratch: regions are too large for the stack

void read_window(uint32_t port, const char *cls, const Hidden &hidden, SceneWindow *out) {
    *out = SceneWindow{};
    int ok = 0;
    const uint16_t hwnd = w16q_rd16(port, &ok);
    if (!ok || hwnd == 0) return;
    WndInfo wi;
    if (w16q_wnd(hwnd, &wi) != 1 || !same_class(wi.class_name, cls)) return;
    out->hwnd = hwnd;
    out->shown = wi.visible && (wi.style & WS_MINIMIZE) == 0 ? 1 : 0;
    out->outer = rect_of(wi.rect);
    out->client = rect_of(wi.client);
    int32_t x = 0, y = 0;
    if (w16q_wnd_client_vis_skip(hwnd, hidden.windows, hidden.count, &x, &y, &g_region) == 0)
        out->piece_count = pieces_of(g_region, out->client, out->pieces);
}

uint32_t palette_colour(const uint8_t *rgb, uint8_t index) {
    return uint32_t{rgb[3 * index]} << 16 | uint32_t{rgb[3 * index + 1]} << 8 | rgb[3 * index + 2];
}

void read_skin(WindowlessScene *s) {
    const uint8_t *rgb = w16q_system_rgb();
    int ok = 0;
    const uint8_t index = w16q_rd8(kUiBackgroundColour, &ok);
    s->skin_colour = ok && rgb != nullptr ? palette_colour(rgb, index) : kDefaultSkin;
    if (rgb == nullptr) return;
    const uint16_t handle = w16q_rd16(kBackgroundTileHandle, &ok);
    uint32_t base = 0, size = 0;
    // No tile yet (handle 0) is no failure of the query.
    if (!ok || handle == 0 || w16q_block(handle, &base, &size) != 1) return;
    uint8_t header[kTileHeaderBytes];
    if (w16q_read(base, header, kTileHeaderBytes) != static_cast<int32_t>(kTileHeaderBytes)) return;
    const int32_t w = header[0] | header[1] << 8, h = header[2] | header[3] << 8;
    if (w < 1 || w > kPwlSkinMax || h < 1 || h > kPwlSkinMax) return;
    const int32_t n = w * h;
    if (size < static_cast<uint32_t>(n) + kTileHeaderBytes) return;
    uint8_t indices[kPwlSkinMax * kPwlSkinMax];
    if (w16q_read(base + kTileHeaderBytes, indices, n) != n) return;
    for (int32_t i = 0; i < n; ++i) s->skin_pixels[i] = palette_colour(rgb, indices[i]);
    s->skin_w = w;
    s->skin_h = h;
}

void read_menu_bar(WindowlessScene *s, const Hidden &hidden) {
    const SceneWindow &map = s->windows[kPwlPartMap];
    uint16_t menu = 0;
    W16Rect bar;
    W16Rect items[1];
    if (w16q_menu_bar(map.hwnd, &menu, &bar, items, 1) <= 0) return;
    const DirtyRect r{std::max<int32_t>(bar.left, 0), std::max<int32_t>(bar.top, 0),
                      std::min<int32_t>(bar.right, s->screen_w),
                      std::min<int32_t>(bar.bottom, s->screen_h)};
    s->menu_bar = pwl_norm(r);
    if (w16q_wnd_vis_skip(map.hwnd, hidden.windows, hidden.count, &g_region) == 0)
        s->menu_count = pieces_of(g_region, s->menu_bar, s->menu_pieces);
}

int32_t add_float(WindowlessScene *s, const DirtyRect &r, const DirtyRect &owner) {
    if (s->float_count >= kPwlFloatMax || pwl_empty(r)) return -1;
    const int32_t i = s->float_count++;
    s->floats[i] = r;
    s->float_owner_rects[i] = owner;
    return i;
}

// The other visible top-level windows, appended lowest first.
void read_windows(WindowlessScene *s, const Hidden &hidden) {
    DirtyRect boxes[kPwlFloatMax];
    int32_t n = 0;
    int32_t guard = 0;
    for (uint16_t h = w16q_wnd_first(w16q_desktop());
         h != 0 && n < kPwlFloatMax && guard < kWindowWalkMax; h = w16q_wnd_next(h), ++guard) {
        bool play = false;
        for (const SceneWindow &w : s->windows) play = play || (w.hwnd != 0 && w.hwnd == h);
        if (play || hidden.has(h)) continue;
        WndInfo wi;
        if (w16q_wnd(h, &wi) != 1 || !wi.visible) continue;
        if (w16q_wnd_vis_skip(h, hidden.windows, hidden.count, &g_region) != 0 ||
            rgn_empty(g_region))
            continue;
        W16Rect b;
        rgn_bounds(g_region, b);
        boxes[n++] = rect_of(b);
    }
    for (int32_t i = n - 1; i >= 0; --i) add_float(s, boxes[i], boxes[i]);
}

void read_popups(WindowlessScene *s, bool dos) {
    MenuTrackInfo mt;
    if (w16q_menu_state(&mt) != 1) return;
    const int32_t levels = std::min<int32_t>(mt.popups, kPopupLevelMax);
    for (int32_t level = 1; level <= levels; ++level) {
        if (dos && popup_hidden(level)) continue;
        W16Rect saved;
        const uint8_t *pixels = nullptr;
        if (w16q_menu_saved(level, &saved, &pixels) != 1) continue;
        const DirtyRect r = rect_of(saved);
        const int32_t i = add_float(s, r, r);
        if (i < 0) continue;
        s->float_popup[i] = 1;
        if (level < kTrackedLevels) s->popup_rects[i] = rect_of(mt.level[level].rect);
    }
}

// A move or size outline: its four bands, each moving with the whole outline.
void read_outline(WindowlessScene *s) {
    W16Rect o;
    int32_t w = 0;
    if (w16q_sys_track(&o, &w) != 1 || w <= 0) return;
    const DirtyRect all = rect_of(o);
    add_float(s, DirtyRect{all.x0, all.y0, all.x1, all.y0 + w}, all);
    add_float(s, DirtyRect{all.x0, all.y1 - w, all.x1, all.y1}, all);
    add_float(s, DirtyRect{all.x0, all.y0, all.x0 + w, all.y1}, all);
    add_float(s, DirtyRect{all.x1 - w, all.y0, all.x1, all.y1}, all);
}

// The boxes the DOS re-skin draws, except those within the menu bar's rows.
void read_dos_boxes(WindowlessScene *s) {
    DirtyRect boxes[kPwlFloatMax];
    uint8_t menu[kPwlFloatMax] = {};
    const int32_t n = std::clamp(a_rects_drop(boxes, menu, kPwlFloatMax), 0, kPwlFloatMax);
    const DirtyRect &bar = s->menu_bar;
    for (int32_t k = 0; k < n; ++k) {
        const DirtyRect &b = boxes[k];
        if (!pwl_empty(bar) && b.y0 >= bar.y0 && b.y1 <= bar.y1) continue;
        const int32_t i = add_float(s, b, b);
        if (i < 0) continue;
        s->float_dropped[i] = 1;
        s->float_popup[i] = menu[k] ? 1 : 0;
    }
}

}  // namespace
}  // namespace pwl_read_cpp

void pwl_read_scene(int32_t look, WindowlessScene *s) {
    using namespace pwl_read_cpp;
    *s = WindowlessScene{};
    const bool dos = look == kDosLook;
    Hidden hidden;
    if (dos) {
        hidden.count = std::clamp(hidden_wnds(hidden.windows, kHiddenMax), 0, kHiddenMax);
        s->dos_look = 1;
    }
    if (w16q_screen(&s->screen_w, &s->screen_h) == nullptr) {
        s->screen_w = s->screen_h = 0;
        return;
    }
    for (int32_t i = 0; i < kPwlWindows; ++i)
        read_window(kPorts[i], kClasses[i], hidden, &s->windows[i]);
    if (s->windows[kPwlPartMap].hwnd == 0) return;
    if (!dos) {
        s->windows_look = 1;
        read_skin(s);
    }
    read_menu_bar(s, hidden);
    read_windows(s, hidden);
    read_popups(s, dos);
    read_outline(s);
    if (dos) read_dos_boxes(s);
}
