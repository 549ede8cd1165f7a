// Host cursors through the headless backend: the synthetic game folder's
// cursor resources magnified by 1 to 4 with their hot spots, the colour and
// mask rules of a Win16 cursor, resources that are refused, pictures drawn
// by a profile, hiding, stock cursors, the rebuild when the magnification
// changes and the menus' cursor; the key tables' resolution of Linux keys.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_cursor.h"
#include "platform/host/host_input.h"
#include "platform/host/host_keys.h"
#include "platform/host/host_time.h"
#include "platform/host/host_window.h"
#include "platform/vm/ne_loader.h"
#include "tests/fixtures/game_folder.h"
#include "tests/support/zan_test.h"

namespace host_cursor_test_cpp {

int32_t g_fx = 1, g_fy = 1, g_pfx = 1, g_pfy = 1;
int32_t g_menu_here = 0;
int32_t g_asked_x = -1, g_asked_y = -1;  // where the menus were last asked about
std::vector<uint8_t> g_menu_res;

class HostCursor : public ZanTest {
  protected:
    HostPresentHooks hooks;
    void SetUp() override {
        ZanTest::SetUp();
        g_fx = g_fy = g_pfx = g_pfy = 1;
        g_menu_here = 0;
        g_menu_res.clear();
        hooks.cursor_factors = +[](int32_t *fx, int32_t *fy) { *fx = g_fx, *fy = g_fy; };
        hooks.pointer_factors = +[](int32_t *fx, int32_t *fy) { *fx = g_pfx, *fy = g_pfy; };
        g_asked_x = g_asked_y = -1;
        hooks.menu_at = +[](int32_t x, int32_t y) {
            g_asked_x = x, g_asked_y = y;
            return g_menu_here;
        };
        hooks.menu_cursor = +[](const uint8_t **res, int32_t *len) -> int32_t {
            if (g_menu_res.empty()) return 0;
            *res = g_menu_res.data();
            *len = static_cast<int32_t>(g_menu_res.size());
            return 1;
        };
        host_set_present_hooks(&hooks);
        headless_set_screen(1920, 1200, 1, 60);
        ASSERT_EQ(hm_create_window(0, 1280, 960, 0), 0);
        headless_set_pointer(100, 100);
    }
};

// Cursor image n (1..15) of the synthetic zan.exe: 32 x 32, one bit, hot
// spot (0, 0) for image 1 and (16, 16) for the others.
std::vector<uint8_t> game_cursor(uint16_t image) {
    static const std::vector<uint8_t> exe = game_exe();
    static NeModule module;
    static const int parsed = ne_parse(&module, exe.data(), static_cast<uint32_t>(exe.size()));
    const NeResource *r = parsed == 0 ? ne_find_resource(&module, 1, image) : nullptr;
    if (!r) return {};
    return std::vector<uint8_t>(exe.begin() + r->file_offset,
                                exe.begin() + r->file_offset + r->length);
}

// A cursor resource written here: width x height (picture), bits per pixel,
// colours-used field, colour table, pixel indexes (or 0xRRGGBB for 24 bits)
// and mask bits, rows top first.
std::vector<uint8_t> make_res(int32_t w, int32_t h, uint16_t bits, uint32_t used,
                              const std::vector<uint32_t> &table, const std::vector<uint32_t> &px,
                              const std::vector<int> &mask, uint16_t hx, uint16_t hy) {
    std::vector<uint8_t> out;
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(hx, 2), put(hy, 2);
    put(40, 4), put(w, 4), put(2 * h, 4), put(1, 2), put(bits, 2), put(0, 4), put(0, 4);
    put(0, 4), put(0, 4), put(used, 4), put(0, 4);
    for (uint32_t c : table) put(c, 4);
    const size_t crow = ((size_t(w) * bits + 31) / 32) * 4, mrow = ((size_t(w) + 31) / 32) * 4;
    std::vector<uint8_t> colour(crow * h), masks(mrow * h);
    for (int32_t y = 0; y < h; ++y) {
        const size_t row = size_t(h - 1 - y);  // bottom row first
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t v = px[size_t(y) * w + x];
            if (bits >= 24) {
                uint8_t *p = &colour[row * crow + size_t(x) * (bits / 8)];
                p[0] = v & 0xFF, p[1] = v >> 8 & 0xFF, p[2] = v >> 16 & 0xFF;
            } else {
                const size_t bit = size_t(x) * bits;
                colour[row * crow + bit / 8] |= static_cast<uint8_t>(v << (8 - bits - bit % 8));
            }
            if (mask[size_t(y) * w + x]) masks[row * mrow + x / 8] |= 0x80 >> (x % 8);
        }
    }
    out.insert(out.end(), colour.begin(), colour.end());
    out.insert(out.end(), masks.begin(), masks.end());
    return out;
}

TEST_F(HostCursor, GameCursorsAreMagnifiedByWholeFactorsWithTheirHotSpots) {
    for (uint16_t image : {1, 2, 9}) {
        const std::vector<uint8_t> res = game_cursor(image);
        ASSERT_FALSE(res.empty());
        CursorPicture one;
        ASSERT_TRUE(cursor_picture_of_res(res.data(), int32_t(res.size()), 1, 1, &one));
        ASSERT_EQ(one.width, 32);
        for (int32_t k = 1; k <= 4; ++k) {
            SCOPED_TRACE(testing::Message() << "image " << image << " factor " << k);
            g_fx = g_fy = k;
            host_set_cursor(res.data(), int32_t(res.size()), 0);
            const HeadlessCursor *c = headless_cursor();
            ASSERT_NE(c, nullptr);
            ASSERT_FALSE(c->stock);
            EXPECT_EQ(c->width, 32 * k);
            EXPECT_EQ(c->height, 32 * k);
            EXPECT_EQ(c->hot_x, one.hot_x * k);
            EXPECT_EQ(c->hot_y, one.hot_y * k);
            EXPECT_EQ(one.hot_x, image == 1 ? 0 : 16);
            size_t bad = 0;
            for (int32_t y = 0; y < c->height; ++y)
                for (int32_t x = 0; x < c->width; ++x)
                    bad += c->pixels[size_t(y) * c->width + x] != one.pixels[(y / k) * 32 + x / k];
            EXPECT_EQ(bad, 0u);
        }
        std::free(one.pixels);
    }
    // A factor of one axis alone.
    g_fx = 3, g_fy = 1;
    const std::vector<uint8_t> res = game_cursor(2);
    host_set_cursor(res.data(), int32_t(res.size()), 0);
    EXPECT_EQ(headless_cursor()->width, 96);
    EXPECT_EQ(headless_cursor()->height, 32);
    EXPECT_EQ(headless_cursor()->hot_x, 48);
    EXPECT_EQ(headless_cursor()->hot_y, 16);
}

TEST_F(HostCursor, MaskAndColourRulesOfAWindowsCursor) {
    // Mask 0: the colour, opaque; mask 1 with colour 0: transparent; mask 1
    // with colour 1: the screen-inverting pixel, shown black.
    const std::vector<uint8_t> res =
        make_res(2, 2, 1, 2, {0x000000, 0xFFFFFF}, {1, 0, 0, 1}, {0, 1, 0, 1}, 1, 0);
    CursorPicture p;
    ASSERT_TRUE(cursor_picture_of_res(res.data(), int32_t(res.size()), 2, 2, &p));
    EXPECT_EQ(p.width, 4);
    EXPECT_EQ(p.hot_x, 2);
    const std::vector<uint32_t> want = {
        0xFFFFFFFF, 0xFFFFFFFF, 0,          0,          0xFFFFFFFF, 0xFFFFFFFF,
        0,          0,          0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,
        0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,
    };
    EXPECT_EQ(std::vector<uint32_t>(p.pixels, p.pixels + 16), want);
    std::free(p.pixels);

    struct Case {
        const char *what;
        std::vector<uint8_t> res;
        bool valid;
    };
    std::vector<uint8_t> cut = res;
    cut.resize(44);
    std::vector<uint8_t> short_one = res;
    short_one.resize(res.size() - 1);
    std::vector<uint8_t> compressed = res;
    compressed[4 + 16] = 1;
    // A 4-bit cursor with colours used 0 has 16 colours: index 15 is the
    // table's last entry, not black.
    std::vector<uint32_t> sixteen(16, 0);
    sixteen[15] = 0x123456;
    const std::vector<uint8_t> four = make_res(2, 1, 4, 0, sixteen, {15, 3}, {0, 0}, 0, 0);
    CursorPicture q;
    ASSERT_TRUE(cursor_picture_of_res(four.data(), int32_t(four.size()), 1, 1, &q));
    EXPECT_EQ(q.pixels[0], 0xFF123456u);
    EXPECT_EQ(q.pixels[1], 0xFF000000u);
    std::free(q.pixels);
    // An 8-bit index past the colours used is black; a 24-bit pixel is its own colour.
    const std::vector<uint8_t> eight = make_res(1, 1, 8, 2, {0xFF, 0xFF00}, {5}, {0}, 0, 0);
    ASSERT_TRUE(cursor_picture_of_res(eight.data(), int32_t(eight.size()), 1, 1, &q));
    EXPECT_EQ(q.pixels[0], 0xFF000000u);
    std::free(q.pixels);
    const std::vector<uint8_t> deep = make_res(1, 1, 24, 0, {}, {0xA0B0C0}, {0}, 0, 0);
    ASSERT_TRUE(cursor_picture_of_res(deep.data(), int32_t(deep.size()), 1, 1, &q));
    EXPECT_EQ(q.pixels[0], 0xFFA0B0C0u);
    std::free(q.pixels);

    // The same resource with one field of the bitmap header changed.
    auto patched = [&](size_t at, uint32_t value, int bytes) {
        std::vector<uint8_t> out = res;
        for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
        return out;
    };
    // A picture 1 wide and 256 high whose height field reads 513: 256 rows.
    const std::vector<uint8_t> tall = make_res(
        1, 256, 1, 2, {0, 0xFFFFFF}, std::vector<uint32_t>(256, 1), std::vector<int>(256, 0), 0, 0);
    std::vector<uint8_t> odd = tall;
    odd[4 + 8] = 0x01, odd[4 + 9] = 0x02;  // 513
    const std::vector<uint8_t> wide = make_res(256, 1, 1, 2, {0, 0}, std::vector<uint32_t>(256, 0),
                                               std::vector<int>(256, 0), 0, 0);
    const Case cases[] = {
        {"whole", res, true},
        {"header size 41", patched(4, 41, 4), false},
        {"width 0", patched(8, 0, 4), false},
        {"height 1", patched(12, 1, 4), false},
        {"height 514", patched(12, 514, 4), false},
        {"height -4", patched(12, 0xFFFFFFFC, 4), false},
        {"16 bits a pixel", patched(18, 16, 2), false},
        {"height 513", odd, true},
        {"256 wide", wide, true},
        {"32 bits a pixel", make_res(1, 1, 32, 0, {}, {0x0A0B0C}, {0}, 0, 0), true},
        {"cut to 44 bytes", cut, false},
        {"one byte short", short_one, false},
        {"compressed", compressed, false},
        {"8 bits with 300 colours",
         make_res(1, 1, 8, 300, std::vector<uint32_t>(300, 0), {0}, {0}, 0, 0), false},
        {"2 bits a pixel", make_res(1, 1, 2, 4, {0, 0, 0, 0}, {0}, {0}, 0, 0), false},
        {"257 wide",
         make_res(257, 1, 1, 2, {0, 0}, std::vector<uint32_t>(257, 0), std::vector<int>(257, 0), 0,
                  0),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CursorPicture r;
        const bool ok = cursor_picture_of_res(c.res.data(), int32_t(c.res.size()), 1, 1, &r);
        EXPECT_EQ(ok, c.valid);
        std::free(r.pixels);
        // A refused resource gives no cursor: the arrow shows.
        host_set_cursor(c.res.data(), int32_t(c.res.size()), 0);
        ASSERT_NE(headless_cursor(), nullptr);
        EXPECT_EQ(headless_cursor()->stock, !c.valid);
    }
}

TEST_F(HostCursor, PicturesHidingAndStockCursors) {
    std::vector<uint32_t> pic(16 * 16, 0);
    pic[0] = 0x01FF0000;  // any alpha shows, opaque
    host_set_cursor_pixels(pic.data(), 16, 16, -5, 400);
    EXPECT_EQ(g_cpix_hx, 0);
    EXPECT_EQ(g_cpix_hy, 15);
    const HeadlessCursor *c = headless_cursor();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->width, 16);
    EXPECT_EQ(c->hot_y, 15);
    EXPECT_EQ(c->pixels[0], 0xFFFF0000u);
    EXPECT_EQ(c->pixels[1], 0u);
    // A profile's picture takes the pointer factors.
    g_pfx = g_pfy = 3;
    host_set_cursor_pixels(pic.data(), 16, 16, 2, 1);
    EXPECT_EQ(headless_cursor()->width, 48);
    EXPECT_EQ(headless_cursor()->hot_x, 6);
    EXPECT_EQ(headless_cursor()->hot_y, 3);
    // 257 pixels wide: hidden (a transparent 1 x 1 cursor).
    std::vector<uint32_t> wide(257 * 2, 0xFF000000);
    host_set_cursor_pixels(wide.data(), 257, 2, 0, 0);
    EXPECT_EQ(g_cursor_hidden, 1);
    EXPECT_EQ(headless_cursor()->width, 1);
    EXPECT_EQ(headless_cursor()->pixels[0], 0u);
    host_set_cursor(nullptr, 0, 0);
    EXPECT_EQ(g_cursor_hidden, 1);
    EXPECT_EQ(headless_cursor()->width, 1);

    struct Stock {
        uint16_t id;
        HostStockCursor look;
    };
    const Stock stocks[] = {
        {kIdcWait, HostStockCursor::Arrow},    {kIdcArrow, HostStockCursor::Arrow},
        {kIdcIbeam, HostStockCursor::IBeam},   {kIdcCross, HostStockCursor::Crosshair},
        {kIdcNo, HostStockCursor::NotAllowed}, {kIdcHand, HostStockCursor::PointingHand}};
    for (const Stock &s : stocks) {
        host_set_cursor(nullptr, 0, s.id);
        ASSERT_TRUE(headless_cursor()->stock);
        EXPECT_EQ(headless_cursor()->which, static_cast<int>(s.look)) << s.id;
    }
}

TEST_F(HostCursor, AChangedMagnificationRebuildsResourceCursorsOnly) {
    const std::vector<uint8_t> res = game_cursor(3);
    g_fx = g_fy = 2;
    host_set_cursor(res.data(), int32_t(res.size()), 0);
    EXPECT_EQ(headless_cursor()->width, 64);
    const int sets = headless_cursor_sets();
    refresh_cursor();  // unchanged: nothing
    EXPECT_EQ(headless_cursor_sets(), sets);
    g_fx = g_fy = 3;
    refresh_cursor();
    EXPECT_EQ(headless_cursor()->width, 96);
    EXPECT_EQ(g_cursor_kx, 3);
    // A stock cursor is not rebuilt.
    host_set_cursor(nullptr, 0, kIdcCross);
    const int stock_sets = headless_cursor_sets();
    g_fx = g_fy = 4;
    refresh_cursor();
    EXPECT_EQ(headless_cursor_sets(), stock_sets);
    // Every cursor made is given back: what lives is the current one, the
    // arrow and the hidden one at most.
    host_cursor_reset();
    EXPECT_EQ(headless_cursors_alive(), 0);
}

TEST_F(HostCursor, TheWindowsChangesRebuildTheCursorForTheDisplaysDensity) {
    const std::vector<uint8_t> res = game_cursor(2);
    g_fx = g_fy = 2;
    host_set_cursor(res.data(), int32_t(res.size()), 0);
    EXPECT_EQ(headless_cursor()->width, 64);
    EXPECT_EQ(headless_cursor()->scale, 1);
    // A resize whose layout magnifies by 3 rebuilds the cursor at 3.
    g_fx = g_fy = 3;
    headless_window_resize(1000, 800);
    pump();
    EXPECT_EQ(headless_cursor()->width, 96);
    EXPECT_EQ(headless_cursor()->hot_x, 48);
    // Two device pixels a point: the buffer takes the new size and the
    // cursor, one picture pixel a device pixel, is made for that density.
    headless_set_screen(1920, 1200, 2, 60);
    g_fx = g_fy = 4;
    headless_push_notice(HostNotice::DidChangeBackingProperties);
    pump();
    EXPECT_EQ(g_vw, 2000);
    EXPECT_EQ(g_vh, 1600);
    EXPECT_EQ(headless_cursor()->width, 128);
    EXPECT_EQ(headless_cursor()->scale, 2);
    // The pointer's place in points becomes view pixels, the fraction dropped;
    // a place outside the view asks nothing.
    struct Place {
        double x, y;
        int32_t want_x, want_y;
    } places[] = {{10.7, 20.2, 21, 40}, {999.9, 799.6, 1999, 1599}, {0, 0, 0, 0},
                  {1000, 5, -1, -1},    {5, 800, -1, -1},           {-0.5, 5, -1, -1}};
    for (const Place &p : places) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        g_asked_x = g_asked_y = -1;
        headless_set_pointer(p.x, p.y);
        cursor_show(1);
        EXPECT_EQ(g_asked_x, p.want_x);
        EXPECT_EQ(g_asked_y, p.want_y);
    }
    // The view's bounds decide, not the buffer's: a buffer that could not
    // grow keeps its old size while the view is larger.
    g_vw = 1000, g_vh = 800;
    headless_set_pointer(900.5, 700.5);
    cursor_show(1);
    EXPECT_EQ(g_asked_x, 1801);
    EXPECT_EQ(g_asked_y, 1401);
    g_vw = 2000, g_vh = 1600;
    // The one-to-one and windowless modes refresh it too.
    headless_set_pointer(100, 100);
    g_fx = g_fy = 5;
    hm_set_one_to_one(1);
    EXPECT_EQ(headless_cursor()->width, 160);
    g_fx = g_fy = 6;
    hm_set_windowless(1);
    EXPECT_EQ(headless_cursor()->width, 192);
}

TEST_F(HostCursor, TheGameMenusHaveTheirOwnCursor) {
    const std::vector<uint8_t> game = game_cursor(2);
    g_menu_res = game_cursor(5);
    g_fx = g_fy = 2;
    host_set_cursor(game.data(), int32_t(game.size()), 0);
    EXPECT_EQ(g_menu_shown, 0);
    g_menu_here = 1;
    cursor_show_at(10, 10, 0);
    EXPECT_EQ(g_menu_shown, 1);
    CursorPicture menu;
    ASSERT_TRUE(cursor_picture_of_res(g_menu_res.data(), int32_t(g_menu_res.size()), 2, 2, &menu));
    ASSERT_EQ(headless_cursor()->width, 64);
    EXPECT_EQ(std::memcmp(headless_cursor()->pixels.data(), menu.pixels, 64 * 64 * 4), 0);
    std::free(menu.pixels);
    // Not made anew for the same resource and magnification; unforced, not set again.
    const int alive = headless_cursors_alive(), sets = headless_cursor_sets();
    cursor_show_at(11, 10, 0);
    EXPECT_EQ(headless_cursors_alive(), alive);
    EXPECT_EQ(headless_cursor_sets(), sets);
    cursor_show_at(11, 10, 1);
    EXPECT_EQ(headless_cursor_sets(), sets + 1);
    // Off the menus: the game's cursor again; a profile's picture has no menu cursor.
    g_menu_here = 0;
    cursor_show_at(12, 10, 0);
    EXPECT_EQ(g_menu_shown, 0);
    std::vector<uint32_t> pic(4, 0xFF00FF00);
    host_set_cursor_pixels(pic.data(), 2, 2, 0, 0);
    g_menu_here = 1;
    cursor_show_at(12, 10, 0);
    EXPECT_EQ(g_menu_shown, 0);
    // The pointer outside the view: nothing is shown anew.
    headless_set_pointer(-3, 10);
    const int before = headless_cursor_sets();
    cursor_show(1);
    EXPECT_EQ(headless_cursor_sets(), before);
}

TEST(HostKeys, LinuxKeysReachTheTablesKeys) {
    struct Case {
        const char *what;
        int32_t code;
        uint32_t keysym;
        uint16_t vk, scan;  // 0, 0: not a key of the game
    };
    const Case cases[] = {
        {"A by its place", 38, 'a', 0x41, 0x1E},
        {"the US Q's place with a French a", 24, 'a', 0x51, 0x10},
        {"dead circumflex on [", 34, 0xFE52, 0xDB, 0x1A},
        {"the key left of Z", 94, '<', 0xE2, 0x56},
        {"Return", 36, 0xFF0D, 0x0D, 0x1C},
        {"keypad Enter", 104, 0xFF8D, 0x0D, 0x11C},
        {"keypad 7 with Num Lock", 79, 0xFFB7, 0x67, 0x47},
        {"keypad 7 without", 79, 0xFF95, 0x24, 0x47},
        {"keypad 5 without", 84, 0xFF9D, 0x0C, 0x4C},
        {"keypad 0 without", 90, 0xFF9E, 0x2D, 0x52},
        {"Home", 110, 0xFF50, 0x24, 0x147},
        {"Caps Lock remapped to Control", 66, 0xFFE3, 0, 0},  // a modifier: the modifier table's
        {"Shift+Tab", 23, 0xFE20, 0x09, 0x0F},
        {"F12", 96, 0xFFC9, 0x7B, 0x58},
        {"AltGr", 108, 0xFE03, 0, 0},
        {"right Alt as Alt", 108, 0xFFEA, 0, 0},
        {"Super", 133, 0xFFEB, 0, 0},
        {"Num Lock", 77, 0xFF7F, 0, 0},
        {"Print", 107, 0xFF61, 0, 0},
        {"a spare key code", 8, 0xE9, 0, 0},
        {"by key code alone", 52, 0, 0x5A, 0x2C},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const KeyRow row = key_row(host_key_code(c.code, c.keysym));
        EXPECT_EQ(row.vk, c.vk);
        EXPECT_EQ(row.scan, c.scan);
    }
    EXPECT_EQ(mod_key(host_key_code(66, 0xFFE3))->vk, 0x11);
    EXPECT_EQ(mod_key(host_key_code(108, 0xFFEA))->scan, 0x138);
    int used = 0;
    for (const KeyRow &r : key_table) used += r.vk != 0 || r.scan != 0;
    EXPECT_EQ(used, 92);
    EXPECT_EQ(host_control_character('a'), 1u);
    EXPECT_EQ(host_control_character('['), 0x1Bu);
    EXPECT_EQ(host_control_character('1'), uint32_t{'1'});
}

}  // namespace host_cursor_test_cpp
