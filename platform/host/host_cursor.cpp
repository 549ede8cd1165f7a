/*
 * Holds one pointer request as a private copy in the g_ globals, turns it into a native cursor
 * through the backend's optional function pointers, and picks which cursor to set for a point of
 * the view. A new request runs in a fixed order: drop_request clears the old one, the new one is
 * stored, make_cursor builds g_cursor, and cursor_show finds the pointer and hands over to
 * cursor_show_at. Because the request outlives the native cursor, refresh_cursor can build it
 * again when the magnification changes. Where no cursor could be built, the arrow stands in.
 */
#include "platform/host/host_cursor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/host/host_backend.h"
#include "platform/host/host_time.h"
#include "platform/host/host_window.h"
#include "res/load_le.h"

uint8_t *g_cursor_res = nullptr;
int32_t g_cursor_len = 0;
uint16_t g_cursor_idc = 0;
uint32_t *g_cpix = nullptr;
int32_t g_cpix_w = 0, g_cpix_h = 0, g_cpix_hx = 0, g_cpix_hy = 0;
int32_t g_cursor_hidden = 0;
void *g_cursor = nullptr;
int32_t g_cursor_kx = 1, g_cursor_ky = 1;
int32_t g_menu_shown = 0;

namespace {

constexpr int32_t kPictureMax = 256;
constexpr int32_t kFactorMax = 16;
constexpr int32_t kResHeader = 44;  // hot spot and the 40-byte bitmap header
constexpr uint32_t kOpaque = 0xFF000000u;

// The cursors the host keeps besides g_cursor: the arrow, the transparent
// cursor of a hidden pointer, the game menus' cursor with what it was made
// from, and the cursor set last.
struct Kept {
    void *arrow = nullptr;
    void *blank = nullptr;
    void *menu = nullptr;
    // Own copy of the bytes, so that a change is found by content and not by address.
    uint8_t *menu_res = nullptr;
    int32_t menu_len = 0;
    int32_t menu_kx = 0, menu_ky = 0;
    // Not owned: it repeats g_cursor or one of the handles above, and is only compared.
    void *set = nullptr;
    // Kept apart from set because null can itself be the cursor set last.
    bool any_set = false;
};
Kept g_kept;

const HostBackend &be() {
    return host_backend();
}

// Clears the caller's handle too, so giving back twice does nothing.
void give_back(void *&cursor) {
    if (!cursor) return;
    // A cursor made later may reuse the address: the next one is set anew.
    if (cursor == g_kept.set) g_kept.any_set = false;
    if (be().cursor_free) be().cursor_free(cursor);
    cursor = nullptr;
}

// Leaves g_cursor alone: make_cursor or host_cursor_reset must follow to release it.
void drop_request() {
    std::free(g_cursor_res);
    g_cursor_res = nullptr;
    g_cursor_len = 0;
    g_cursor_idc = 0;
    std::free(g_cpix);
    g_cpix = nullptr;
    g_cpix_w = g_cpix_h = g_cpix_hx = g_cpix_hy = 0;
    g_cursor_hidden = 0;
}

// The lower bound matters because make_cursor divides by the factors; the upper one holds a
// 256-pixel side to 16 * 256 = 4096.
int32_t clamp_factor(int32_t f) {
    return std::clamp(f, 1, kFactorMax);
}

// The magnification the request is built with: a profile's picture takes
// the presentation's pointer factors, everything else the view layout's.
void factors(int32_t *kx, int32_t *ky) {
    const HostPresentHooks &present = host_present_hooks();
    int32_t fx = 1, fy = 1;
    if (g_cpix) {
        if (present.pointer_factors) present.pointer_factors(&fx, &fy);
    } else if (present.cursor_factors) {
        present.cursor_factors(&fx, &fy);
    }
    *kx = clamp_factor(fx);
    *ky = clamp_factor(fy);
}

void *stock(HostStockCursor which) {
    return be().cursor_stock ? be().cursor_stock(which) : nullptr;
}

void *arrow() {
    // A null answer is not remembered, so the backend is asked again next time.
    if (!g_kept.arrow) g_kept.arrow = stock(HostStockCursor::Arrow);
    return g_kept.arrow;
}

void set(void *cursor, int32_t forced) {
    if (!forced && g_kept.any_set && cursor == g_kept.set) return;
    g_kept.set = cursor;
    g_kept.any_set = true;
    if (be().cursor_set) be().cursor_set(cursor);
}

// The game menus' cursor at the current layout's magnification, made anew
// only when the resource or the magnification changed.
void *menu_cursor(const uint8_t *res, int32_t len) {
    int32_t fx = 1, fy = 1;
    const HostPresentHooks &present = host_present_hooks();
    if (present.cursor_factors) present.cursor_factors(&fx, &fy);
    fx = clamp_factor(fx);
    fy = clamp_factor(fy);
    // The order of the tests matters: a kept menu cursor implies a kept copy, and equal lengths
    // keep memcmp inside it. After a failed build menu is null, so the next call tries again.
    const bool same = g_kept.menu && g_kept.menu_len == len && g_kept.menu_kx == fx &&
                      g_kept.menu_ky == fy &&
                      std::memcmp(g_kept.menu_res, res, static_cast<size_t>(len)) == 0;
    if (same) return g_kept.menu;
    give_back(g_kept.menu);
    std::free(g_kept.menu_res);
    g_kept.menu_res = static_cast<uint8_t *>(std::malloc(static_cast<size_t>(len)));
    // Stays 0 until the copy exists; when memory runs out, null makes cursor_show_at fall back to
    // the ordinary cursor.
    g_kept.menu_len = 0;
    if (!g_kept.menu_res) return nullptr;
    std::memcpy(g_kept.menu_res, res, static_cast<size_t>(len));
    g_kept.menu_len = len;
    g_kept.menu_kx = fx;
    g_kept.menu_ky = fy;
    g_kept.menu = res_cursor(res, len, fx, fy);
    return g_kept.menu;
}

}  // namespace

void host_set_cursor(const uint8_t *resource, int32_t length, uint16_t id) {
    drop_request();
    // The first 4 bytes are only the hot spot, so a shorter block holds no bitmap and the
    // identifier decides. If the copy cannot be had, the request stays empty and the arrow shows.
    if (resource && length > 4) {
        g_cursor_res = static_cast<uint8_t *>(std::malloc(static_cast<size_t>(length)));
        if (g_cursor_res) {
            std::memcpy(g_cursor_res, resource, static_cast<size_t>(length));
            g_cursor_len = length;
        }
    } else if (id != 0) {
        g_cursor_idc = id;
    } else {
        g_cursor_hidden = 1;
    }
    make_cursor();
    cursor_show(1);
}

void host_set_cursor_pixels(const uint32_t *pixels, int32_t width, int32_t height, int32_t hot_x,
                            int32_t hot_y) {
    drop_request();
    if (pixels && width >= 1 && width <= kPictureMax && height >= 1 && height <= kPictureMax) {
        const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
        g_cpix = static_cast<uint32_t *>(std::malloc(n * sizeof(uint32_t)));
        if (g_cpix) {
            std::memcpy(g_cpix, pixels, n * sizeof(uint32_t));
            g_cpix_w = width;
            g_cpix_h = height;
            // Clamped before scaling: x 40 in a 32-wide picture becomes 31, and at factor 2 it is
            // 62 of 64.
            g_cpix_hx = std::clamp(hot_x, 0, width - 1);
            g_cpix_hy = std::clamp(hot_y, 0, height - 1);
        }
    } else {
        g_cursor_hidden = 1;
    }
    make_cursor();
    // cursor_show changes nothing when the pointer is outside the view, so the flag is cleared
    // here as well.
    g_menu_shown = 0;
    cursor_show(1);
}

void refresh_cursor() {
    int32_t kx = 1, ky = 1;
    factors(&kx, &ky);
    if (kx == g_cursor_kx && ky == g_cursor_ky) return;
    if (!g_cpix && !g_cursor_res) return;  // stock cursors are not magnified
    make_cursor();
    cursor_show(1);
}

void make_cursor() {
    factors(&g_cursor_kx, &g_cursor_ky);
    // From here g_cursor is null, so each failure below leaves it so and cursor_show_at takes the
    // arrow.
    give_back(g_cursor);
    const int32_t kx = g_cursor_kx, ky = g_cursor_ky;
    if (g_cpix) {
        const int32_t w = kx * g_cpix_w, h = ky * g_cpix_h;
        auto *out = static_cast<uint32_t *>(
            std::malloc(static_cast<size_t>(w) * static_cast<size_t>(h) * sizeof(uint32_t)));
        if (!out) return;
        for (int32_t y = 0; y < h; ++y) {
            // Each source pixel becomes a block of kx by ky: with ky 3, rows 0 to 2 read source
            // row 0 and rows 3 to 5 read row 1.
            const uint32_t *src = g_cpix + static_cast<size_t>(y / ky) * g_cpix_w;
            uint32_t *dst = out + static_cast<size_t>(y) * w;
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t p = src[x / kx];
                // No partial transparency: 0x80FF0000 comes out as 0xFFFF0000, and a top byte of 0
                // as 0.
                dst[x] = (p >> 24) != 0 ? kOpaque | (p & 0xFFFFFF) : 0;
            }
        }
        g_cursor = rgba_cursor(out, w, h, kx * g_cpix_hx, ky * g_cpix_hy);
        std::free(out);
    } else if (g_cursor_res) {
        g_cursor = res_cursor(g_cursor_res, g_cursor_len, kx, ky);
    } else if (g_cursor_idc != 0) {
        switch (g_cursor_idc) {
            case kIdcIbeam:
                g_cursor = stock(HostStockCursor::IBeam);
                break;
            case kIdcCross:
                g_cursor = stock(HostStockCursor::Crosshair);
                break;
            case kIdcNo:
                g_cursor = stock(HostStockCursor::NotAllowed);
                break;
            case kIdcHand:
                g_cursor = stock(HostStockCursor::PointingHand);
                break;
            // Also takes kIdcArrow, kIdcWait and any identifier without a case.
            default:
                g_cursor = stock(HostStockCursor::Arrow);
                break;
        }
    }
}

void cursor_show(int32_t force) {
    if (!be().has_window() || !be().pointer || !be().view_pixels) return;
    // The view's own bounds: the buffer keeps its old size when a larger
    // one could not be had.
    int32_t vw = 0, vh = 0;
    double x = 0, y = 0;
    if (!be().view_pixels(&vw, &vh) || !be().pointer(&x, &y)) return;
    const double scale = host_backing_scale();
    // The pointer is compared in the view's undivided units and then scaled to pixels: 800 pixels
    // at scale 2 span 400 units, so 400 is outside while 399.5 gives pixel 799.
    if (x < 0 || y < 0 || x >= vw / scale || y >= vh / scale) return;
    cursor_show_at(static_cast<int32_t>(std::floor(x * scale)),
                   static_cast<int32_t>(std::floor(y * scale)), force);
}

void cursor_show_at(int32_t x, int32_t y, int32_t forced) {
    // Hidden is decided first, so it also holds over the game's menus. The transparent pixel is
    // built once and kept.
    if (g_cursor_hidden) {
        if (!g_kept.blank) {
            const uint32_t clear = 0;
            g_kept.blank = rgba_cursor(&clear, 1, 1, 0, 0);
        }
        set(g_kept.blank, forced);
        g_menu_shown = 0;
        return;
    }
    const HostPresentHooks &present = host_present_hooks();
    const uint8_t *res = nullptr;
    int32_t len = 0;
    void *menu = nullptr;
    // A profile's picture is shown over the menus too, as g_cpix rules out the menu cursor. The
    // hook only supplies the bytes; menu_cursor in this file builds from them.
    if (!g_cpix && present.menu_at && present.menu_at(x, y) && present.menu_cursor &&
        present.menu_cursor(&res, &len) && res && len > 0)
        menu = menu_cursor(res, len);
    if (menu) {
        set(menu, forced);
    } else {
        set(g_cursor ? g_cursor : arrow(), forced);
    }
    g_menu_shown = menu ? 1 : 0;
}

void cursor_show_arrow() {
    set(arrow(), 0);
    g_menu_shown = 0;
}

// The resource is read as a 4-byte hot spot, a 40-byte header, a colour table of 4 bytes an entry,
// the colour rows and then the mask rows. On failure out stays cleared, so there is nothing to
// free.
bool cursor_picture_of_res(const uint8_t *data, int32_t length, int32_t fx, int32_t fy,
                           CursorPicture *out) {
    *out = CursorPicture{};
    // With at least 44 bytes, the header reads below stay inside the data.
    if (!data || length <= kResHeader - 1 || fx < 1 || fy < 1) return false;
    const uint8_t *bih = data + 4;
    const uint32_t header = load32le(bih);
    const auto width = static_cast<int32_t>(load32le(bih + 4));
    // Counts colour and mask rows together: 64 means a picture 32 rows high.
    const auto height = static_cast<int32_t>(load32le(bih + 8));
    const uint32_t bits = load16le(bih + 14);
    const uint32_t compression = load32le(bih + 16);
    uint32_t colours = load32le(bih + 32);
    if (header != 40 || compression != 0 || width < 1 || width > 256 || height < 2 || height > 513)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
    if (colours > 256) return false;
    // A count of 0 means the full table, 16 entries at 4 bits; at 24 and 32 bits it stays 0 and
    // the colour rows follow the header directly.
    if (colours == 0 && bits <= 8) colours = 1u << bits;
    const int32_t h = height / 2;
    // Rows are padded to 4 bytes: 33 pixels at 1 bit take 8 bytes, 32 pixels at 4 bits take 16.
    const int64_t crow = ((static_cast<int64_t>(width) * bits + 31) / 8) & ~int64_t{3};
    const int64_t mrow = (static_cast<int64_t>(width) + 31) / 32 * 4;
    // For 32 x 32 at 4 bits with 16 colours: 44 + 64 + (16 + 4) * 32 = 748 bytes. The row reads
    // below rely on this check.
    const int64_t need = kResHeader + 4 * static_cast<int64_t>(colours) + (crow + mrow) * h;
    if (length < need) return false;
    const uint8_t *table = data + kResHeader;
    const uint8_t *xor_bits = table + 4 * colours;
    const uint8_t *and_bits = xor_bits + crow * h;

    const int32_t ow = fx * width, oh = fy * h;
    auto *pixels = static_cast<uint32_t *>(
        std::malloc(static_cast<size_t>(ow) * static_cast<size_t>(oh) * sizeof(uint32_t)));
    if (!pixels) return false;
    for (int32_t y = 0; y < oh; ++y) {
        // Rows are stored bottom first: with h 32 and fy 2, output rows 0 and 1 read stored row
        // 31, and row 63 reads row 0.
        const int32_t sy = h - 1 - y / fy;
        const uint8_t *crow_p = xor_bits + crow * sy;
        const uint8_t *mrow_p = and_bits + mrow * sy;
        for (int32_t x = 0; x < ow; ++x) {
            const int32_t sx = x / fx;
            uint32_t rgb = 0;
            if (bits >= 24) {
                // Bytes lie blue, green, red; the fourth byte at 32 bits is ignored, since the
                // mask decides transparency.
                const uint8_t *p = crow_p + sx * static_cast<int32_t>(bits / 8);
                rgb = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
            } else {
                const int32_t bit = sx * static_cast<int32_t>(bits);
                // The leftmost pixel sits in the high bits: at 4 bits, sx 3 starts at bit 12, so
                // shift 0 takes the low half of byte 1.
                const uint32_t shift = 8 - bits - static_cast<uint32_t>(bit % 8);
                const uint32_t index = (crow_p[bit / 8] >> shift) & ((1u << bits) - 1);
                // An index past the table reads nothing and stays black.
                if (index < colours) {
                    const uint8_t *q = table + 4 * index;
                    rgb =
                        static_cast<uint32_t>(q[2]) << 16 | static_cast<uint32_t>(q[1]) << 8 | q[0];
                }
            }
            const bool masked = (mrow_p[sx / 8] >> (7 - sx % 8)) & 1;
            uint32_t &dst = pixels[static_cast<size_t>(y) * ow + x];
            if (!masked)
                dst = kOpaque | rgb;
            else
                dst = rgb != 0 ? kOpaque : 0;  // screen-inverting pixels show black
        }
    }
    out->pixels = pixels;
    out->width = ow;
    out->height = oh;
    out->hot_x = fx * static_cast<int32_t>(load16le(data));
    out->hot_y = fy * static_cast<int32_t>(load16le(data + 2));
    return true;
}

// The magnified picture is only a step on the way and is freed here, whether or not a cursor came
// of it.
void *res_cursor(const uint8_t *data, int32_t length, int32_t fx, int32_t fy) {
    CursorPicture pic;
    if (!cursor_picture_of_res(data, length, fx, fy, &pic)) return nullptr;
    void *cursor = rgba_cursor(pic.pixels, pic.width, pic.height, pic.hot_x, pic.hot_y);
    std::free(pic.pixels);
    return cursor;
}

void *rgba_cursor(const uint32_t *pixels, int32_t width, int32_t height, int32_t hot_x,
                  int32_t hot_y) {
    if (!be().cursor_new) return nullptr;
    return be().cursor_new(pixels, width, height, hot_x, hot_y, host_backing_scale());
}

// The handles go back before g_kept is overwritten, which would otherwise lose them.
void host_cursor_reset() {
    drop_request();
    give_back(g_cursor);
    give_back(g_kept.arrow);
    give_back(g_kept.blank);
    give_back(g_kept.menu);
    std::free(g_kept.menu_res);
    g_kept = Kept{};
    g_cursor_kx = g_cursor_ky = 1;
    g_menu_shown = 0;
}
