// The GTK window on a real X server (ctest runs this under xvfb-run, once at
// one device pixel per point and once with GDK_SCALE=2): the window's size,
// a shown frame against a screenshot taken by ImageMagick's import, a resize
// made by another X client, a close request from another X client, and the
// buttons of an alert. No window manager runs, so nothing here depends on one.
#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/host_input.h"
#include "platform/host/host_present.h"
#include "platform/host/host_time.h"
#include "platform/host/host_window.h"
#include "tests/gtk/gtk_kit.h"
#include "tests/support/rgb_picture.h"
#include "tests/support/zan_test.h"

// Last: Xlib's macros (None, Bool, Status) would clash with names above.
#include <X11/Xlib.h>

namespace gtk_window_test {

std::vector<std::string> g_views;

// A second connection to the X server, as another program would have.
struct OtherClient {
    Display *x = XOpenDisplay(nullptr);
    ~OtherClient() {
        if (x) XCloseDisplay(x);
    }
};

class GtkView : public GtkWindowTest<ZanTest> {
  protected:
    HostPresentHooks hooks;
    void SetUp() override {
        GtkWindowTest::SetUp();
        if (!gtk_ready()) return;
        g_views.clear();
        hooks.set_view = +[](uint32_t *bits, int32_t w, int32_t h) {
            if (bits) g_views.push_back(std::to_string(w) + "x" + std::to_string(h));
        };
        host_set_present_hooks(&hooks);
    }
    static void x_size(unsigned long xid, unsigned *w, unsigned *h) {
        OtherClient other;
        ASSERT_NE(other.x, nullptr);
        Window root;
        int x, y;
        unsigned border, depth;
        ASSERT_TRUE(XGetGeometry(other.x, xid, &root, &x, &y, w, h, &border, &depth));
    }
};

TEST_F(GtkView, TheWindowHasTheRequestedClientSizeInDevicePixels) {
    ASSERT_EQ(hm_create_window(0, 800, 600, 0), 0);
    ASSERT_NE(gtk_backend_view_xid(), 0u);
    unsigned w = 0, h = 0;
    ASSERT_TRUE(pump_until([&] {
        x_size(gtk_backend_view_xid(), &w, &h);
        return w == 800 && h == 600;
    })) << w
        << "x" << h;
    EXPECT_EQ(g_vw, 800);
    EXPECT_EQ(g_vh, 600);
    EXPECT_EQ(g_views, (std::vector<std::string>{"800x600"}));
    const char *scale = std::getenv("GDK_SCALE");
    EXPECT_EQ(host_backing_scale(), scale ? std::atof(scale) : 1.0);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(hm_window())), "Zanovia 64bit");
}

// Each frame shown after the one before (the view buffer written again as the
// presentation does), by the road the server allows: from memory shared with
// it, or painted through cairo where it has no MIT-SHM (ctest runs both).
TEST_F(GtkView, AShownFrameIsWhatAScreenshotOfTheWindowShows) {
    ZAN_REQUIRE_PROGRAM("import", "imagemagick");
    const char *shared = std::getenv("ZAN_TEST_VIEW_SHARED");
    const bool want_shared = !shared || std::strcmp(shared, "0") != 0;
    // Odd sizes: at two device pixels per point the view rounds to 662 x 488.
    ASSERT_EQ(hm_create_window(0, 661, 487, 0), 0);
    for (uint32_t frame : {0u, 0x5A3C96u}) {
        SCOPED_TRACE(frame ? "second frame" : "first frame");
        for (int32_t y = 0; y < g_vh; ++y)
            for (int32_t x = 0; x < g_vw; ++x)
                g_bits[y * g_vw + x] =
                    (static_cast<uint32_t>(x * 0x0101 ^ y * 0x010300 ^ (x * y) << 16) ^ frame) &
                    0xFFFFFF;
        ASSERT_TRUE(show_frame([] { host_show(0, 0, g_vw, g_vh, nullptr, 0, 0); }));
        EXPECT_EQ(gtk_backend_view_shared(), want_shared);
        // A screenshot of the view shows exactly the view buffer.
        RgbPicture shot;
        ASSERT_TRUE(x_window_picture(gtk_backend_view_xid(), g_vw, g_vh, &shot));
        ASSERT_TRUE(pixels_are(shot, [](int32_t x, int32_t y) { return g_bits[y * g_vw + x]; }));
    }
}

TEST_F(GtkView, AResizeByAnotherClientReachesTheViewBuffer) {
    ASSERT_EQ(hm_create_window(0, 800, 600, 0), 0);
    OtherClient other;
    ASSERT_NE(other.x, nullptr);
    // The window's height includes the menu bar above the view.
    unsigned win_w = 0, win_h = 0;
    ASSERT_TRUE(pump_until([&] {
        x_size(gtk_backend_xid(), &win_w, &win_h);
        return win_h > 600;
    }));
    const unsigned bar = win_h - 600;
    XResizeWindow(other.x, gtk_backend_xid(), 900, 700 + bar);
    XSync(other.x, False);
    ASSERT_TRUE(pump_until([] { return g_vw == 900 && g_vh == 700; })) << g_vw << "x" << g_vh;
    EXPECT_EQ(g_views, (std::vector<std::string>{"800x600", "900x700"}));
    // Below the smallest size the view stays at 640 x 480.
    XResizeWindow(other.x, gtk_backend_xid(), 300, 200);
    XSync(other.x, False);
    ASSERT_TRUE(pump_until([] { return g_vw == 640 && g_vh == 480; })) << g_vw << "x" << g_vh;
}

TEST_F(GtkView, ACloseRequestReachesTheExitPath) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            host_set_stop_hook(nullptr);
            hm_set_settings_hook(+[] { std::fputs("settings saved\n", stderr); });
            if (hm_create_window(0, 800, 600, 0) != 0) std::exit(9);
            OtherClient other;
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = gtk_backend_xid();
            e.xclient.message_type = XInternAtom(other.x, "WM_PROTOCOLS", False);
            e.xclient.format = 32;
            e.xclient.data.l[0] =
                static_cast<long>(XInternAtom(other.x, "WM_DELETE_WINDOW", False));
            e.xclient.data.l[1] = CurrentTime;
            XSendEvent(other.x, gtk_backend_xid(), False, NoEventMask, &e);
            XSync(other.x, False);
            pump_until([] { return false; });
            std::exit(8);
        },
        ::testing::ExitedWithCode(0), "settings saved");
}

TEST_F(GtkView, AnAlertAnswersTheButtonThatWasChosen) {
    ASSERT_EQ(hm_create_window(0, 800, 600, 0), 0);
    // The player chooses the second button ("No") once the alert is up.
    g_timeout_add(
        50,
        +[](gpointer) -> gboolean {
            GList *all = gtk_window_list_toplevels();
            for (GList *w = all; w; w = w->next)
                if (GTK_IS_MESSAGE_DIALOG(w->data)) gtk_dialog_response(GTK_DIALOG(w->data), 1);
            g_list_free(all);
            return G_SOURCE_REMOVE;
        },
        nullptr);
    EXPECT_EQ(hm_message_box("Keep going?", "Zanovia 64bit", 0x24), kIdNo);
    EXPECT_EQ(g_host_box, 0);
    EXPECT_EQ(g_pause_depth, 0);
}

}  // namespace gtk_window_test
