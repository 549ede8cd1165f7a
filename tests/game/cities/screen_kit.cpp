#include "tests/game/cities/screen_kit.h"

#include <gtest/gtest.h>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/kernel_global.h"
#include "tests/game/tile_kit.h"

namespace screen_kit_cpp {

using namespace gv;

constexpr uint16_t kZeroedBlock = 0x42;
constexpr int kColourTableEntries = 256;
constexpr int kFirstAnimated = 10;
constexpr int kLastAnimated = 245;

}  // namespace screen_kit_cpp

void ScreenKit::SetUp() {
    using namespace gv;
    using namespace screen_kit_cpp;
    CityKit::SetUp();
    // The start-up's fonts, sprites and colours.
    call_c(kSite, CreateZanFonts);
    g_hGodLogPalette = new_grey_master_palette();
    call_c(kSite, LoadGameSpriteSheet);
    call_c(kSite, InitGameColorTables);
    // The screen's ports with the game's colours; the overlay's pixels a
    // zeroed block of the screen's size.
    ASSERT_EQ(call_c(kSite, GR_PortOpen, g_cityScreenPort.addr, put_rect({0, 0, kW, kH}),
                     g_hColorTable.get(), 0u),
              0);
    ASSERT_EQ(call_c(kSite, GR_PortOpen, g_cityOverlayPort.addr, put_rect({0, 0, kW, kH}),
                     g_hColorTable.get(), 0u),
              0);
    const uint16_t block = w16_GlobalAlloc(kZeroedBlock, uint32_t{kW} * kH);
    ASSERT_NE(block, 0);
    g_cityOverlayPort.pixels() = block;
    const uint16_t rows = w16_GlobalAlloc(kZeroedBlock, uint32_t{kW} * kH);
    ASSERT_NE(rows, 0);
    rows_ = w16_GlobalLock(rows);
    // The dialog: its window and port, the surface of the logical drawing.
    window = add_window({0, 0, kW, kH});
    port = window_port(window);
    g_currentDialogPort = port;
    g_cityScreenWindow = port;
}

std::vector<uint8_t> ScreenKit::screen_pixels() const {
    // Read through GetBitmapBits, which brings the bitmap up to date with
    // what was drawn into its device context. The rows are 512 bytes (even).
    w16_GetBitmapBits(gv::g_cityScreenPort.bitmap(), int32_t{kW} * kH, rows_);
    std::vector<uint8_t> out(static_cast<size_t>(kW) * kH);
    for (size_t i = 0; i < out.size(); ++i) out[i] = hp_rd8(rows_, static_cast<int32_t>(i));
    return out;
}

std::vector<uint8_t> ScreenKit::overlay_pixels() {
    std::vector<uint8_t> out(static_cast<size_t>(kW) * kH);
    const uint32_t at = w16_GlobalLock(gv::g_cityOverlayPort.pixels());
    for (size_t i = 0; i < out.size(); ++i) out[i] = hp_rd8(at, static_cast<int32_t>(i));
    w16_GlobalUnlock(gv::g_cityOverlayPort.pixels());
    return out;
}

IndexedPicture ScreenKit::picture(const std::vector<uint8_t> &pixels, int w, int h) {
    using namespace screen_kit_cpp;
    // The game's colours where the port holds the colour's index (brushes of
    // the animated colours), the screen's static colours elsewhere (colours
    // given as RGB, mapped to the nearest static one).
    std::vector<uint8_t> palette(w16_system_rgb(), w16_system_rgb() + 3 * kColourTableEntries);
    const uint32_t t = w16_GlobalLock(gv::g_hColorTable);
    for (int j = kFirstAnimated; j <= kLastAnimated; ++j)
        for (int i = 0; i < 3; ++i) palette[3 * j + i] = mem_rd8(fp_add(t, 4 * j + i));
    w16_GlobalUnlock(gv::g_hColorTable);
    return indexed_picture(pixels.data(), w, h, w, palette.data());
}

IndexedPicture ScreenKit::screen_picture(int left, int top, int right, int bottom) {
    std::vector<uint8_t> px;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) px.push_back(screen_at(x, y));
    return indexed_picture(px.data(), right - left, bottom - top, right - left, w16_system_rgb());
}

testing::AssertionResult ScreenKit::golden(const std::string &name, const IndexedPicture &p) {
    dump_test_picture(name, p);
    return matches_golden(p, std::string(ZAN_CITIES_GOLDEN_DIR) + "/" + name + ".png");
}

uint32_t ScreenKit::words(int n) {
    return take(static_cast<uint32_t>(2 * n));
}

std::vector<int16_t> ScreenKit::read_words(uint32_t at, int n) {
    std::vector<int16_t> out;
    for (int i = 0; i < n; ++i) out.push_back(static_cast<int16_t>(mem_rd16(fp_add(at, 2 * i))));
    return out;
}
