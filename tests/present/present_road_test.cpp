// The whole road of a frame: drawing into the emulated screen through GDI,
// the Windows emulation's present, the observation hub's hand-over to the
// core, the "windows" profile, the layout and the scaler, into the window's
// view buffer; checked against the scaling tests' reference.
#include <cstring>
#include <vector>

#include "platform/host/host_present.h"
#include "platform/host/host_time.h"
#include "platform/host/host_window.h"
#include "present/obs_hub.h"
#include "present/present_core.h"
#include "present/present_crt.h"
#include "present/present_host.h"
#include "present/present_profile.h"
#include "tests/present/scale_reference.h"
#include "tests/w16/gdi_kit.h"

namespace present_road_test_cpp {

class PresentRoad : public GdiTest {
  protected:
    void SetUp() override {
        GdiTest::SetUp();
        present_reset();
        present_set_crt(0);
        present_set_one_to_one(0);
        host_set_present_hooks(present_host_hooks());
    }
    void TearDown() override {
        obs_reset();
        present_set_crt(0);
        present_reset();
        host_set_present_hooks(nullptr);
        GdiTest::TearDown();
    }
    // The emulated screen through the system palette, as XRGB.
    static std::vector<uint32_t> screen_xrgb() {
        const uint8_t *pal = w16_system_rgb();
        std::vector<uint32_t> out(size_t(w16_screen_w) * w16_screen_h);
        for (size_t i = 0; i < out.size(); ++i) {
            const uint8_t v = w16_screen()[i];
            out[i] = uint32_t(pal[3 * v]) << 16 | uint32_t(pal[3 * v + 1]) << 8 | pal[3 * v + 2];
        }
        return out;
    }
    static void fill(const W16Rect &r, uint32_t colour) {
        const uint16_t dc = w16_GetDC(0);
        const uint16_t brush = w16_CreateSolidBrush(colour);
        ASSERT_EQ(w16_FillRect(dc, put_rect(r), brush), 1);
        w16_DeleteObject(brush);
        w16_ReleaseDC(0, dc);
    }
    static void expect_view_is_screen(int32_t policy, int32_t filter) {
        ViewLayout l;
        present_layout_compute(&l, g_vw, g_vh, w16_screen_w, w16_screen_h, policy, filter, 0);
        const std::vector<uint32_t> want = reference_view(l, screen_xrgb());
        const std::vector<uint32_t> got(g_bits, g_bits + size_t(g_vw) * g_vh);
        size_t bad = 0;
        for (size_t i = 0; i < want.size(); ++i) bad += want[i] != got[i];
        EXPECT_EQ(bad, 0u) << "view pixels that differ from the reference";
    }
};

TEST_F(PresentRoad, DrawingThroughGdiReachesTheViewBufferScaled) {
    struct Case {
        int32_t w, h, policy, filter;
    };
    for (const Case c : {Case{1280, 960, 0, 0}, Case{1000, 700, 1, 1}, Case{900, 1000, 1, 0}}) {
        SCOPED_TRACE(testing::Message()
                     << c.w << "x" << c.h << " policy " << c.policy << " filter " << c.filter);
        present_set_options(c.policy, c.filter, 0);
        host_window_reset();
        ASSERT_EQ(hm_create_window(0, c.w, c.h, 0), 0);
        ASSERT_EQ(obs_init(), 0);
        ASSERT_NE(g_bits, nullptr);
        fill(W16Rect{0, 0, 640, 480}, 0x00204080);
        fill(W16Rect{100, 50, 300, 200}, 0x000000FF);
        fill(W16Rect{13, 7, 14, 400}, 0x0000FF00);
        w16_present(1);
        expect_view_is_screen(c.policy, c.filter);
        // Later damage: a small rectangle, drawn and presented alone.
        fill(W16Rect{600, 440, 632, 472}, 0x00FFFFFF);
        w16_present(1);
        expect_view_is_screen(c.policy, c.filter);
        const uint32_t *pixels = nullptr;
        int32_t fw = 0, fh = 0;
        ASSERT_EQ(host_present_hooks().shown_frame(&pixels, &fw, &fh), 1);
        EXPECT_EQ(fw, w16_screen_w);
        EXPECT_EQ(fh, w16_screen_h);
        obs_reset();
    }
}

// The CRT pass works on the clean copy: with it on the view differs from the
// scaled screen, with it off again the view is the scaled screen.
TEST_F(PresentRoad, TheCrtPassIsLaidOverTheScaledScreenAndTakenAway) {
    present_set_options(0, 0, 0);
    ASSERT_EQ(hm_create_window(0, 1280, 960, 0), 0);
    ASSERT_EQ(obs_init(), 0);
    fill(W16Rect{0, 0, 640, 480}, 0x00A0A0A0);
    w16_present(1);
    expect_view_is_screen(0, 0);
    present_set_crt(1);
    EXPECT_EQ(present_crt_rows(), present_crt_scanlines(480));
    const uint32_t top = g_bits[0], next = g_bits[g_vw];
    EXPECT_NE(top, next);  // scan lines: rows differ
    present_set_crt(0);
    expect_view_is_screen(0, 0);
}

}  // namespace present_road_test_cpp
