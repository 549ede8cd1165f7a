// The fixture of the GDI tests: a machine whose executable holds 20 invented
// static colours, the palette, GDI-object and DC resets, windows answered by
// the test in place of the window manager, and an observer that records
// every event, drawing operation and frame. A failing test leaves a picture
// of the screen in $ZAN_TEST_PICTURES when that is set.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/w16/gdi_calls.h"
#include "platform/w16/gdi_dc.h"
#include "platform/w16/gdi_draw.h"
#include "platform/w16/gdi_obj.h"
#include "platform/w16/gdi_pal.h"
#include "platform/w16/w16_obs.h"
#include "tests/fixtures/game_folder.h"
#include "tests/support/machine_test.h"
#include "tests/support/screen_png.h"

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

class GdiTest : public MachineTest {
  public:
    // A window as the stand-in reports it: client origin and visible region
    // (screen coordinates).
    struct FakeWindow {
        uint16_t hwnd = 0;
        int32_t x = 0;
        int32_t y = 0;
        Rgn vis;
        uint16_t own_dc = 0;
        bool alive = false;
    };

    static std::vector<ObsEvent> events;
    static std::vector<SeenDraw> draws;
    static std::vector<SeenFrame> frames;
    static std::vector<uint16_t> palette_changed;  // windows told of a palette change

  protected:
    void SetUp() override;
    void TearDown() override;

  public:
    // A live window whose client area is the rectangle (screen coordinates),
    // fully visible.
    static FakeWindow &add_window(uint16_t hwnd, const W16Rect &client);
    static FakeWindow *window(uint16_t hwnd);
    // No windows any more.
    static void clear_windows();

    // Structures in emulated memory (data segment 1008).
    static uint32_t put_rect(const W16Rect &r, uint16_t offset = 0x800);
    static uint32_t put_points(const std::vector<std::pair<int16_t, int16_t>> &points,
                               uint16_t offset = 0x900);

    static uint8_t screen_at(int32_t x, int32_t y);
    static std::vector<uint8_t> screen_copy();
    static std::vector<uint8_t> bitmap_copy(uint16_t hbitmap);
    static IndexedPicture screen_picture();
    // The events of one kind, in order.
    static std::vector<ObsEvent> events_of(uint16_t kind);
};
