/*
 * Brings the emulated game to a state in which its own code can open the world map and status
 * windows, then reads the results back as plain C++ values. SetUp loads files, names, palette,
 * sprites and window classes before it opens the off-screen port and fills in the map. The tests
 * then call open_windows, and the readers go through emulated memory: a scratch block receives the
 * answer of a window call and its words are decoded from there.
 */
#include "tests/game/map/side_windows_kit.h"

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/kernel_global.h"
#include "platform/w16/user/user_wnd.h"
#include "tests/fixtures/game_data/earth_map.h"
#include "tests/fixtures/resource_content.h"

using namespace gv;

namespace side_windows_kit_cpp {

constexpr int16_t kOffscreenSide = 320;
constexpr uint16_t kNotFirstInstance = 1;
constexpr int16_t kAdjectivesList = 143;
constexpr int16_t kCityNamesList = 135;

// Returns the address of a fresh zero-filled block. The block stays locked, so the address holds
// after the return.
uint32_t scratch(uint32_t n) {
    return w16_GlobalLock(w16_GlobalAlloc(0x42, n));
}

// Reads four consecutive 16-bit words as signed numbers, so that a place left of or above the
// screen stays negative: 0xFFFC gives -4.
std::vector<int> rect_of(uint32_t at) {
    std::vector<int> r;
    for (int k = 0; k < 4; ++k) r.push_back(int16_t(mem_rd16(fp_add(at, uint16_t(2 * k)))));
    return r;
}

}  // namespace side_windows_kit_cpp

void SideWindowsTest::SetUp() {
    using namespace side_windows_kit_cpp;
    MapTest::SetUp();
    // All five results must be 0. A failed assertion leaves SetUp here, and none of the steps
    // below runs.
    ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
    // The start-up's name tables, from their string lists: the nations'
    // adjectives and the cities' names.
    auto put = [](uint32_t at, const std::string &s) {
        // One byte more than the length, to copy the terminating zero too.
        mem_write_bytes(at, s.c_str(), uint32_t(s.size() + 1));
    };
    const std::vector<std::string> adjectives = game_string_list(kAdjectivesList);
    for (int n = 0; n < 8; ++n) put(g_zanAdjectives[n].addr, adjectives.at(size_t(n)));
    const std::vector<std::string> cities = game_string_list(kCityNamesList);
    // Stops at 256 names or at the end of the list; with a shorter list the later entries stay as
    // they were.
    for (size_t c = 0; c < cities.size() && c < 256; ++c)
        put(g_cityNames[int32_t(c)].addr, cities[c]);
    make_master_palette();
    call_c(kSite, LoadGameSpriteSheet);
    call_c(kSite, InitGameColorTables);
    // The classes of the two windows and the metrics their sizes take.
    ASSERT_EQ(call_c(kSite, InitApplication, g_hInstance.get(), kNotFirstInstance), 0);
    free_all_slots();
    g_humanPlayer = kHuman;
    g_mapViewerZanMask = 1 << kHuman;
    // Left and top stay 0 from the zero-filled block; only right and bottom, at offsets 4 and 6,
    // are written.
    const uint32_t r = scratch(8);
    mem_wr16(fp_add(r, 4), kOffscreenSide);
    mem_wr16(fp_add(r, 6), kOffscreenSide);
    ASSERT_EQ(call_c(kSite, GR_PortOpen, g_mapOffscreenPort.addr, r, g_hGodPalette.get(), 0u), 0);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 80; ++x) set_layer(x, y, earth_code_at(x, y));
    // The map window is there but hidden: its redraws draw nothing.
    const uint16_t map = w16_GlobalAlloc(0x42, 46);
    const uint32_t mb = w16_GlobalLock(map);
    // Only the port address is set. The visible byte at offset 44 stays 0, which is what hides the
    // window.
    mem_wr32(fp_add(mb, 32), g_mapWindowPort.addr);
    w16_GlobalUnlock(map);
    g_hMapWindowData = map;
    g_mapViewCols = kViewCols;
    g_mapViewRows = kViewRows;
    // The palace's view opens and closes for real; its calls are recorded.
    watch(FR_OpenPalaceView, {2});
    watch(FR_ClosePalaceView, {});
}

void SideWindowsTest::open_windows(const std::vector<int> &world, const std::vector<int> &status) {
    auto pref = [](const RectRecord &r, const std::vector<int> &v) {
        // A missing element counts as 0, so an empty list saves an all-zero rectangle.
        auto at = [&v](size_t k) { return k < v.size() ? int16_t(v[k]) : int16_t{0}; };
        r.left() = at(0);
        r.top() = at(1);
        r.right() = at(2);
        r.bottom() = at(3);
    };
    // Opened the first time: no data block yet.
    g_hWorldMapWindowData = 0;
    g_hStatusWindowData = 0;
    pref(g_prefWorldMapWindowRect, world);
    pref(g_prefStatusWindowRect, status);
    call_c(kSite, WdwSmMapOpen);
    call_c(kSite, WdwStatusOpen);
}

// Converts the screen point (0, 0) to client coordinates, which gives the client origin negated,
// and subtracts it. With the origin at (100, 50) the block holds (-100, -50), and client point (3,
// 4) becomes (103, 54). The scratch block must start zeroed for this.
std::pair<int, int> SideWindowsTest::to_screen(uint16_t hwnd, int x, int y) {
    using namespace side_windows_kit_cpp;
    const uint32_t p = scratch(4);
    w16_ScreenToClient(hwnd, p);
    return {x - int16_t(mem_rd16(p)), y - int16_t(mem_rd16(fp_add(p, 2)))};
}

std::vector<int> SideWindowsTest::client_rect(uint16_t hwnd) {
    using namespace side_windows_kit_cpp;
    const uint32_t r = scratch(8);
    w16_GetClientRect(hwnd, r);
    return rect_of(r);
}

std::vector<int> SideWindowsTest::window_rect(uint16_t hwnd) {
    using namespace side_windows_kit_cpp;
    const uint32_t r = scratch(8);
    w16_GetWindowRect(hwnd, r);
    return rect_of(r);
}

// Copies the pixels row by row from the screen buffer, starting at the client origin. A client
// rectangle starts at (0, 0), so its right and bottom are the width and height. The index is not
// clipped: the whole client area has to lie on the screen.
IndexedPicture SideWindowsTest::client_picture(uint16_t hwnd) {
    const std::vector<int> c = client_rect(hwnd);
    const auto [x0, y0] = to_screen(hwnd, 0, 0);
    std::vector<uint8_t> px;
    for (int y = 0; y < c[3]; ++y)
        for (int x = 0; x < c[2]; ++x)
            px.push_back(w16_screen()[size_t(y0 + y) * size_t(w16_screen_w) + size_t(x0 + x)]);
    return indexed_picture(px.data(), c[2], c[3], c[2], game_palette().data());
}

std::vector<uint8_t> SideWindowsTest::game_palette() {
    // The static colours, and the sprite sheet's colours where the picture
    // reader puts them (colour k at index 10 + k): the colours the game's
    // palette shows in play.
    constexpr uint16_t kSpriteSheet = 200;
    constexpr uint32_t kSheetFirst = 10;
    std::vector<uint8_t> palette(w16_system_rgb(), w16_system_rgb() + 768);
    const GamePictureSpec &sheet = game_picture_spec(kSpriteSheet);
    // Three bytes a colour: sheet colour 0 goes to bytes 30 to 32. The bound keeps the last index
    // at 255, so colours from 246 on are dropped.
    for (uint32_t k = 0; k < sheet.colors && kSheetFirst + k < 256; ++k) {
        const auto c = picture_color(sheet, k);
        for (int i = 0; i < 3; ++i) palette[3 * (kSheetFirst + k) + uint32_t(i)] = c[size_t(i)];
    }
    return palette;
}

std::string SideWindowsTest::text_at(uint16_t offset) {
    return read_text(vm_addr(kSelDgroup, offset));
}

// Decodes the block by fixed byte offsets, locking it for the time of the reading because a handle
// alone gives no address.
SideWindowsTest::Block SideWindowsTest::block_of(uint16_t handle) {
    using namespace side_windows_kit_cpp;
    const uint32_t b = w16_GlobalLock(handle);
    Block k;
    k.kind = int16_t(mem_rd16(b));
    k.client = rect_of(fp_add(b, 4));
    k.limits = rect_of(fp_add(b, 12));
    k.window = rect_of(fp_add(b, 20));
    k.x = int16_t(mem_rd16(fp_add(b, 28)));
    k.y = int16_t(mem_rd16(fp_add(b, 30)));
    k.port = mem_rd32(fp_add(b, 32));
    k.visible = mem_rd8(fp_add(b, 44));
    // The last two words exist only in a block of at least 50 bytes; for a shorter one they are
    // reported as 0.
    const bool long_block = w16_GlobalSize(handle) >= 50;
    k.word46 = long_block ? int16_t(mem_rd16(fp_add(b, 46))) : 0;
    k.word48 = long_block ? int16_t(mem_rd16(fp_add(b, 48))) : 0;
    w16_GlobalUnlock(handle);
    return k;
}

// Sends WM_GETMINMAXINFO (0x24) straight to the procedure with a zeroed MINMAXINFO, five points in
// 20 bytes. Words 6 to 9, at offsets 12 to 18, are the minimum and maximum tracking sizes,
// returned as minimum width, minimum height, maximum width, maximum height. A size the procedure
// leaves alone comes back as 0.
std::vector<int> SideWindowsTest::min_max(uint32_t (*proc)(uint32_t, uint16_t, uint16_t, uint16_t,
                                                           uint32_t),
                                          uint16_t hwnd) {
    using namespace side_windows_kit_cpp;
    const uint32_t mmi = scratch(20);
    EXPECT_EQ(call_pascal(kSite, proc, hwnd, uint16_t{0x24}, uint16_t{0}, mmi), 0u);
    std::vector<int> v;
    for (int k = 6; k < 10; ++k) v.push_back(int16_t(mem_rd16(fp_add(mmi, uint16_t(2 * k)))));
    return v;
}
