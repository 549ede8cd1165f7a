// Windowless mode as a person sees it: the game's three play windows made
// through the Windows emulation and drawn through GDI, presented into the
// GTK window on a real X server (ctest runs this under xvfb-run), and a
// screenshot of the window taken by ImageMagick's import showing the
// composed frame, magnified, instead of the emulated screen.
#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "platform/gtk/gtk_backend.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_present.h"
#include "platform/host/host_time.h"
#include "platform/host/host_window.h"
#include "present/obs_hub.h"
#include "present/present_core.h"
#include "present/present_host.h"
#include "present/wl/pwl.h"
#include "tests/support/oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/w16/gdi_kit.h"

namespace gtk_windowless_test_cpp {

constexpr uint32_t kPlain = WS_POPUP | WS_VISIBLE | WS_BORDER;

class GtkWindowless : public GdiTest {
  protected:
    void SetUp() override {
        GdiTest::SetUp();
        setenv("GDK_BACKEND", "x11", 0);
        ZAN_REQUIRE_ORACLE(gtk_backend_open(), "an X display (the test runs under xvfb-run)",
                           "xvfb");
        gtk_backend_register();
        host_set_backend(&g_gtk_backend);
        ASSERT_EQ(vm_define_segment(0x12B0, SelKind::NeData, nullptr, 0, 0x10000), 0);
        present_reset();
        present_set_crt(0);
        present_set_one_to_one(0);
        present_set_options(0, 0, 0);
        host_set_present_hooks(present_host_hooks());
    }
    void TearDown() override {
        obs_reset();
        present_set_windowless(0);
        present_reset();
        host_set_present_hooks(nullptr);
        gtk_backend_destroy_window();
        GdiTest::TearDown();
    }
    static bool pump_until(const std::function<bool()> &done) {
        const uint64_t give_up = host_now_us() + 5'000'000;
        while (!done()) {
            if (host_now_us() > give_up) return false;
            host_sleep_until_us(host_now_us() + 10'000);
        }
        return true;
    }
    static void fill(const W16Rect &r, uint32_t colour) {
        const uint16_t dc = w16_GetDC(0);
        const uint16_t brush = w16_CreateSolidBrush(colour);
        ASSERT_EQ(w16_FillRect(dc, put_rect(r), brush), 1);
        w16_DeleteObject(brush);
        w16_ReleaseDC(0, dc);
    }
};

TEST_F(GtkWindowless, TheWindowShowsThePlayWindowsPackedAndMagnified) {
    ZAN_REQUIRE_PROGRAM("import", "imagemagick");
    for (const char *cls : {"ZAN", "WdwSmMap", "WdwStatus"}) register_class(cls);
    const uint16_t map = create("ZAN", kPlain, 100, 40, 322, 242);
    const uint16_t world = create("WdwSmMap", kPlain, 440, 40, 122, 82);
    const uint16_t status = create("WdwStatus", kPlain, 440, 130, 122, 162);
    mem_wr16(vm_addr(0x12B0, 0x0004), map);
    mem_wr16(vm_addr(0x12B0, 0x001C), world);
    mem_wr16(vm_addr(0x12B0, 0x0034), status);
    ASSERT_EQ(hm_create_window(0, 1320, 720, 0), 0);
    ASSERT_EQ(obs_init(), 0);
    ASSERT_EQ(present_set_windowless(1), 1);
    fill(W16Rect{0, 0, 640, 480}, 0x00FF00FF);  // the desktop around the windows
    fill(W16Rect{101, 41, 421, 281}, 0x00204080);
    fill(W16Rect{150, 60, 250, 120}, 0x000000FF);
    fill(W16Rect{441, 41, 561, 121}, 0x0000C000);
    fill(W16Rect{441, 131, 561, 291}, 0x00C0C000);
    fill(W16Rect{470, 150, 490, 170}, 0x00FFFFFF);
    const uint64_t before = gtk_backend_draws();
    w16_present(1);
    ASSERT_EQ(present_windowless_showing(), 1);
    ASSERT_TRUE(pump_until([&] { return gtk_backend_draws() > before; }));
    gdk_display_sync(gdk_display_get_default());

    const XrgbFrame *shown = present_shown_frame();
    ASSERT_EQ(shown->width, 440);
    ASSERT_EQ(shown->height, 240);
    const ViewLayout &l = present_view_layout()->layout;
    ASSERT_EQ(l.kx, 3) << "a 440 x 240 frame in a 1320 x 720 view";
    TempDir dir;
    const std::string shot = dir.at("shot.rgb");
    std::string out;
    ASSERT_TRUE(zan_command_output(
        "import -window " + std::to_string(gtk_backend_view_xid()) + " -depth 8 rgb:'" + shot + "'",
        &out));
    const std::string rgb = dir.read("shot.rgb");
    ASSERT_EQ(rgb.size(), static_cast<size_t>(g_vw) * g_vh * 3);
    size_t bad = 0;
    for (int32_t vy = 0; vy < g_vh; ++vy) {
        for (int32_t vx = 0; vx < g_vw; ++vx) {
            const size_t i = static_cast<size_t>(vy) * g_vw + vx;
            const uint32_t got = static_cast<uint8_t>(rgb[3 * i]) << 16 |
                                 static_cast<uint8_t>(rgb[3 * i + 1]) << 8 |
                                 static_cast<uint8_t>(rgb[3 * i + 2]);
            const int32_t fx = (vx - l.pic_x) / l.kx, fy = (vy - l.pic_y) / l.kx;
            const bool in =
                vx >= l.pic_x && vy >= l.pic_y && fx < shown->width && fy < shown->height;
            const uint32_t want = in ? shown->pixels[size_t(fy) * shown->width + fx] : 0;
            bad += got != want;
        }
    }
    EXPECT_EQ(bad, 0u) << "screenshot pixels that are not the magnified composed frame";
}

}  // namespace gtk_windowless_test_cpp
