// Full screen as a person sees it, with a window manager that carries it out
// (openbox, started by the test on its own X server): the menu bar hides,
// comes back while the pointer is at the top edge of the screen and goes
// again below it, and comes back for good when full screen ends; the
// settings record full screen only while the window shows it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include "platform/gtk/gtk_backend.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_input.h"
#include "platform/host/host_present.h"
#include "platform/host/host_window.h"
#include "tests/gtk/gtk_kit.h"
#include "tests/support/oracle.h"
#include "tests/support/rgb_picture.h"
#include "tests/support/zan_test.h"

namespace gtk_fullscreen_test_cpp {

class GtkFullScreen : public GtkWindowTest<ZanTest> {
  protected:
    void TearDown() override {
        if (wm_ > 0) {
            kill(wm_, SIGTERM);
            waitpid(wm_, nullptr, 0);
        }
        GtkWindowTest::TearDown();
    }
    // The window manager on this server; true once it manages windows.
    bool start_window_manager() {
        wm_ = fork();
        if (wm_ == 0) {
            execlp("openbox", "openbox", "--sm-disable", static_cast<char *>(nullptr));
            _exit(127);
        }
        return wm_ > 0 && serve_until([] {
                   Display *d = gdk_x11_get_default_xdisplay();
                   const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
                   Atom type = 0;
                   int format = 0;
                   unsigned long count = 0, after = 0;
                   unsigned char *data = nullptr;
                   const bool set =
                       XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &after, &data) == Success &&
                       count == 1;
                   if (data) XFree(data);
                   return set;
               });
    }
    // Serves the window for a while, so that what it asked of the server
    // and the window manager is done.
    static void serve_for(int ms) {
        const int64_t until = g_get_monotonic_time() + int64_t{ms} * 1000;
        serve_until([&] { return g_get_monotonic_time() >= until; });
    }
    // The window manager's changes take their time on a loaded machine.
    static bool serve_until(const std::function<bool()> &done) {
        return GtkWindowTest::serve_until(done, 10);
    }
    static GtkWidget *bar() {
        GList *slot = gtk_container_get_children(GTK_CONTAINER(gtk_backend_menu_slot()));
        GtkWidget *found = slot ? GTK_WIDGET(slot->data) : nullptr;
        g_list_free(slot);
        return found;
    }
    static void pointer_to(int x, int y) {
        const std::string cmd = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y);
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // Whether the top rows of the screen show the view's black alone (no
    // menu bar over it), from a screenshot of the window.
    static testing::AssertionResult top_is_black(int rows) {
        GtkWidget *win = static_cast<GtkWidget *>(hm_window());
        const int scale = gtk_widget_get_scale_factor(win);
        const int width = gtk_widget_get_allocated_width(win) * scale;
        const int height = gtk_widget_get_allocated_height(win) * scale;
        RgbPicture shot;
        if (testing::AssertionResult taken =
                x_window_picture(gtk_backend_xid(), width, height, &shot);
            !taken)
            return taken;
        const WantPixel black = [](int32_t, int32_t) { return 0u; };
        return pixels_are(shot, PictureArea{0, 0, width, rows}, black);
    }

    pid_t wm_ = -1;
};

TEST_F(GtkFullScreen, TheMenuBarHidesAndComesBackAtTheTopEdge) {
    ZAN_REQUIRE_PROGRAM("openbox", "openbox");
    ZAN_REQUIRE_PROGRAM("xdotool", "xdotool");
    ZAN_REQUIRE_PROGRAM("import", "imagemagick");
    ASSERT_TRUE(start_window_manager());
    ASSERT_EQ(hm_create_window(0, 800, 600, 0), 0);
    ASSERT_TRUE(serve_until([] { return gtk_widget_get_mapped(bar()); }));
    const int rows = gtk_widget_get_allocated_height(bar()) *
                     gtk_widget_get_scale_factor(static_cast<GtkWidget *>(hm_window()));
    ASSERT_GT(rows, 0);
    pointer_to(400, 400);
    host_show(0, 0, g_vw, g_vh, nullptr, 0, 0);
    serve_for(500);
    EXPECT_FALSE(top_is_black(rows)) << "the window shows its menu bar";

    hm_set_fullscreen(1);
    ASSERT_TRUE(serve_until([] { return hm_fullscreen_shown() != 0; }));
    ASSERT_TRUE(serve_until([] { return !gtk_widget_get_visible(bar()); }));
    serve_for(300);  // let the window settle
    host_show(0, 0, g_vw, g_vh, nullptr, 0, 0);
    serve_for(300);
    EXPECT_TRUE(top_is_black(rows)) << "full screen: no bar over the view";

    pointer_to(400, 0);
    ASSERT_TRUE(serve_until([] { return gtk_widget_get_mapped(bar()); }));
    serve_for(300);
    EXPECT_FALSE(top_is_black(rows)) << "the pointer at the top brings the bar back";

    pointer_to(400, 400);
    ASSERT_TRUE(serve_until([] { return !gtk_widget_get_visible(bar()); }));
    serve_for(300);
    host_show(0, 0, g_vw, g_vh, nullptr, 0, 0);
    serve_for(300);
    EXPECT_TRUE(top_is_black(rows)) << "below the top the bar goes again";

    hm_set_fullscreen(0);
    ASSERT_TRUE(serve_until([] { return hm_fullscreen_shown() == 0; }));
    ASSERT_TRUE(serve_until([] { return gtk_widget_get_mapped(bar()); }));
}

}  // namespace gtk_fullscreen_test_cpp
