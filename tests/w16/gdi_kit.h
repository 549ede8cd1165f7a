// The fixture of the GDI tests: the window-manager fixture (20 invented
// static colours, the palette, GDI-object, DC and USER resets), plain
// windows to draw into, and an observer that records every event, drawing
// operation and frame. A failing test leaves a picture
// of the screen in $ZAN_TEST_PICTURES when that is set.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/w16/gdi/gdi_calls.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_draw.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/obs/w16_obs.h"
#include "tests/fixtures/game_folder.h"
#include "tests/support/machine_test.h"
#include "tests/support/screen_png.h"
#include "tests/w16/wnd_kit.h"

// The invented static colours of the synthetic executable, entry i of its
// table (slot i for i < 10, slot i + 236 otherwise).
inline constexpr const uint8_t (&kStaticRgb)[20][3] = kGameStaticColours;

// The log lines written while f runs.
template <typename F>
std::string log_of(F f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}

// A DrawOp as recorded, with its points copied.
struct SeenDraw {
    uint16_t window = 0;
    DrawOp op;
    std::vector<std::pair<int16_t, int16_t>> points;
};
// A frame handed to the presentation.
struct SeenFrame {
    DirtyRect damage;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> palette;
};

class GdiTest : public WndTest {
  public:
    static std::vector<ObsEvent> events;
    static std::vector<SeenDraw> draws;
    static std::vector<SeenFrame> frames;
    static std::vector<uint16_t> palette_changed;  // windows told of a palette change

  protected:
    void SetUp() override;
    void TearDown() override;

  public:
    // A visible frameless pop-up window whose window and client area are the
    // rectangle (screen coordinates), above all others; its class has
    // CS_OWNDC when own_dc is set. Gives its handle.
    static uint16_t add_window(const W16Rect &client, bool own_dc = false);
    // No windows any more (a fresh USER reset).
    static void clear_windows();
    static void register_classes();

    // Structures in emulated memory (data segment 1008).
    static uint32_t put_rect(const W16Rect &r, uint16_t offset = 0x800);
    static uint32_t put_points(const std::vector<std::pair<int16_t, int16_t>> &points,
                               uint16_t offset = 0x900);

    static uint8_t screen_at(int32_t x, int32_t y);
    static std::vector<uint8_t> screen_copy();
    static std::vector<uint8_t> bitmap_copy(uint16_t hbitmap);
    static IndexedPicture screen_picture();
    // When the running test has failed, a picture of the screen in
    // $ZAN_TEST_PICTURES (when that is set); TearDown does it.
    static void keep_screen_of_failure();
    // The events of one kind, in order.
    static std::vector<ObsEvent> events_of(uint16_t kind);
};
