// The menu bar and a host dialog on a real X server: a mirrored game menu is
// opened with the pointer by another program (xdotool) and its item chosen
// in the open menu, and the command reaches the game as one WM_COMMAND; the file-name dialog
// answers the name typed into it, or a scripted answer takes its place.
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/host_dialogs.h"
#include "platform/host/host_files.h"
#include "platform/host/host_input.h"
#include "platform/host/host_menu.h"
#include "platform/host/host_present.h"
#include "platform/host/host_script.h"
#include "platform/host/host_time.h"
#include "platform/host/host_window.h"
#include "tests/gtk/gtk_kit.h"
#include "tests/support/rgb_picture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zan_test.h"

// Last: Xlib's macros (None, Bool, Status) would clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

namespace gtk_menu_test {

std::vector<std::string> g_posted;

// One game window (handle 5) with a menu bar (handle 40) of one popup (41).
const HostMenuSource kSource = {
    [] { return uint16_t{1}; },
    [](uint16_t h) { return h == 1 ? uint16_t{5} : uint16_t{0}; },
    [](uint16_t) { return uint16_t{0}; },
    [](uint16_t h) { return h == 5 ? 1 : 0; },
    [](uint16_t h) { return h == 5 ? uint16_t{40} : uint16_t{0}; },
    [](uint16_t) { return 0u; },
    [](uint16_t m) { return m == 40   ? 1
                            : m == 41 ? 2
                                      : -1; },
    [](uint16_t m, uint16_t pos, uint16_t) -> const char * {
        if (m == 40 && pos == 0) return "&Game";
        if (m == 41 && pos == 0) return "&Tax Rate\tF3";
        if (m == 41 && pos == 1) return "&Quit";
        return nullptr;
    },
    [](uint16_t m, uint16_t pos, uint16_t) {
        return m == 40 && pos == 0 ? 0x10 : m == 41 && pos < 2 ? 0 : -1;
    },
    [](uint16_t m, uint16_t pos) {
        return m == 40 && pos == 0 ? 41 : m == 41 && pos < 2 ? 300 + pos : -1;
    },
    [](const char *text, char *out, int32_t size, int32_t *mnemonic) {
        int32_t n = 0;
        for (const char *p = text; *p && *p != '\t' && n < size - 1; ++p)
            if (*p != '&') out[n++] = *p;
        out[n] = 0;
        *mnemonic = -1;
        return n;
    },
};
const HostGameHooks kGame = {
    [] { return 0; },
    [](uint16_t h) { return h == 5 ? 1 : 0; },
    [](uint16_t h) { return h == 5 ? uint16_t{40} : uint16_t{0}; },
    [](uint16_t h) { return h == 5 ? 0x00CF0000u : 0u; },
    [](uint16_t, uint16_t id) { return id == 300 || id == 301 ? 0 : -1; },
    [](uint16_t h, uint16_t msg, uint16_t wp, uint32_t) {
        g_posted.push_back(std::to_string(h) + ":" + std::to_string(msg) + ":" +
                           std::to_string(wp));
        return 0;
    },
    nullptr,
};

class GtkMenu : public GtkWindowTest<ZanTest> {
  protected:
    void SetUp() override {
        GtkWindowTest::SetUp();
        g_posted.clear();
    }
    // serve_until (gtk_kit.h), not pump_until: host time stands still while
    // a menu is open, and a host sleep returns at once then.
    static bool serve_until(const std::function<bool()> &done) {
        return GtkWindowTest::serve_until(done);
    }
    static void click(int x, int y) {
        const std::string cmd = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                                " sleep 0.1 click 1 &";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // The window with the mirrored game menu, once its bar shows the menu
    // (x, y: the centre of its title).
    static void open_game_menu(int *x, int *y) {
        host_set_menu_source(&kSource);
        host_set_game_hooks(&kGame);
        host_install_pump_steps();
        ASSERT_EQ(hm_create_window(0, 800, 600, 0), 0);
        ASSERT_TRUE(serve_until([&] { return gtk_backend_menu_item_center("Game", x, y); }));
    }
};

TEST_F(GtkMenu, ClickingAMirroredItemHandsTheGameOneCommand) {
    ZAN_REQUIRE_PROGRAM("xdotool", "xdotool");
    int x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(open_game_menu(&x, &y));
    click(x, y);
    ASSERT_TRUE(
        serve_until([&] { return gtk_backend_menu_item_center("Game/Tax Rate (F3)", &x, &y); }));
    EXPECT_GT(g_pause_depth, 0);  // the menu is open: host time stands still
    ASSERT_TRUE(gtk_backend_menu_item_activate("Game/Tax Rate (F3)"));
    ASSERT_TRUE(serve_until([] { return !g_posted.empty(); }));
    EXPECT_EQ(g_posted, (std::vector<std::string>{"5:273:300"}));
    EXPECT_EQ(g_pause_depth, 0);
}

// A key equivalent follows the state of the moment, as the menu shows it when
// it opens: Zoom Out was disabled at the lowest level, the map has since
// zoomed in without the menu being told, and Ctrl+- zooms out.
int32_t g_level = 0;
std::vector<int32_t> g_zooms;
const HostMenuPresent kZoomPresent = [] {
    HostMenuPresent p;
    p.map_level = [] { return g_level; };
    p.map_zoom_command = [](int32_t op, int32_t) {
        g_zooms.push_back(op);
        return 1;  // the level stays: the test watches the command only
    };
    return p;
}();

TEST_F(GtkMenu, AKeyEquivalentFollowsTheCurrentState) {
    ZAN_REQUIRE_PROGRAM("xdotool", "xdotool");
    host_set_menu_present(&kZoomPresent);
    g_zooms.clear();
    g_level = -2;
    ASSERT_EQ(hm_create_window(0, 800, 600, 0), 0);
    hm_update_menu();
    ASSERT_FALSE(hm_item(15)->enabled);
    g_level = 0;
    const std::string cmd =
        "xdotool windowfocus --sync " + std::to_string(gtk_backend_xid()) + " key ctrl+minus";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_TRUE(serve_until([] { return !g_zooms.empty(); }));
    EXPECT_EQ(g_zooms, (std::vector<int32_t>{4}));
    host_set_menu_present(nullptr);
}

TEST_F(GtkMenu, TheFileNameDialogAnswersTheTypedName) {
    TempDir dir;
    dir.write("ZANOV1.SAV", "x");
    ASSERT_EQ(hm_set_datadir(dir.path().c_str()), 0);
    ASSERT_EQ(hm_create_window(0, 800, 600, 0), 0);
    g_timeout_add(
        50,
        +[](gpointer) -> gboolean {
            auto *d = static_cast<GtkWidget *>(gtk_backend_running_dialog());
            if (!d) return G_SOURCE_CONTINUE;
            GtkWidget *area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(d));
            GList *kids = gtk_container_get_children(GTK_CONTAINER(area));
            for (GList *k = kids; k; k = k->next)
                if (GTK_IS_COMBO_BOX_TEXT(k->data)) {
                    GtkWidget *entry = gtk_bin_get_child(GTK_BIN(k->data));
                    gtk_entry_set_text(GTK_ENTRY(entry), "zanov3.sav");
                }
            g_list_free(kids);
            gtk_dialog_response(GTK_DIALOG(d), 0);
            return G_SOURCE_REMOVE;
        },
        nullptr);
    char out[13] = "";
    EXPECT_EQ(host_choose_file(1, "", "SAV", out), 1);
    EXPECT_STREQ(out, "ZANOV3.SAV");
    EXPECT_EQ(g_host_box, 0);
}

// In the window a scripted answer (a ZAN64_EVENTS file entry) takes the
// place of the file-name dialog: the dialog never shows and the scripted
// name is the choice; the next choice, with no answer left, shows it again.
TEST_F(GtkMenu, AScriptedAnswerTakesThePlaceOfTheFileNameDialog) {
    TempDir dir;
    dir.write("ZANOV1.SAV", "x");
    ASSERT_EQ(hm_set_datadir(dir.path().c_str()), 0);
    setenv("ZAN64_EVENTS", "0:file:zanov2.sav", 1);
    host_install_pump_steps();
    ASSERT_EQ(hm_create_window(0, 800, 600, 0), 0);
    unsetenv("ZAN64_EVENTS");
    ASSERT_TRUE(serve_until([] { return host_script_file_answers() == 1; }));
    // A dialog that shows is cancelled at once, and counted.
    static int shown;
    shown = 0;
    const guint watch = g_timeout_add(
        20,
        +[](gpointer) -> gboolean {
            if (auto *d = static_cast<GtkWidget *>(gtk_backend_running_dialog())) {
                ++shown;
                gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
            }
            return G_SOURCE_CONTINUE;
        },
        nullptr);
    char out[13] = "";
    testing::internal::CaptureStderr();
    EXPECT_EQ(host_choose_file(1, "", "SAV", out), 1);
    EXPECT_STREQ(out, "ZANOV2.SAV");
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(host_choose_file(0, "", "SAV", out), 0);
    EXPECT_EQ(shown, 1);
    const std::string log = testing::internal::GetCapturedStderr();
    g_source_remove(watch);
    EXPECT_NE(log.find("zan64: scripted save dialog: ZANOV2.SAV\n"), std::string::npos) << log;
    EXPECT_EQ(g_host_box, 0);
}

// Relative luminance of an sRGB colour and the contrast ratio of two, as the
// accessibility guidelines define them.
double luminance(uint32_t rgb) {
    double sum = 0;
    const double weight[3] = {0.2126, 0.7152, 0.0722};
    for (int c = 0; c < 3; ++c) {
        const double v = ((rgb >> (16 - 8 * c)) & 0xFF) / 255.0;
        sum += weight[c] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return sum;
}
double contrast(uint32_t a, uint32_t b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// As a person sees the window (run again with GTK_THEME=Adwaita:dark): the
// menu bar's text stands out from the bar's background, while the view below
// it stays black.
TEST_F(GtkMenu, TheMenuBarIsReadableAndTheViewStaysBlack) {
    ZAN_REQUIRE_PROGRAM("import", "imagemagick");
    int x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(open_game_menu(&x, &y));
    ASSERT_TRUE(show_frame([] { host_show(0, 0, g_vw, g_vh, nullptr, 0, 0); }, serve_until));

    GtkWidget *win = static_cast<GtkWidget *>(hm_window());
    const int scale = gtk_widget_get_scale_factor(win);
    const int width = gtk_widget_get_allocated_width(win) * scale;
    const int height = gtk_widget_get_allocated_height(win) * scale;
    const int bar =
        gtk_widget_get_allocated_height(static_cast<GtkWidget *>(gtk_backend_menu_slot())) * scale;
    ASSERT_GT(bar, 0);
    RgbPicture shot;
    ASSERT_TRUE(x_window_picture(gtk_backend_xid(), width, height, &shot));
    // The bar's background is its commonest colour; the text's is the one
    // farthest from it (the cores of the letters).
    std::map<uint32_t, int> seen;
    for (int py = 0; py < bar; ++py)
        for (int px = 0; px < width; ++px) ++seen[shot.at(px, py)];
    const uint32_t background = std::max_element(seen.begin(), seen.end(), [](auto &a, auto &b) {
                                    return a.second < b.second;
                                })->first;
    double best = 1;
    for (const auto &[colour, count] : seen) best = std::max(best, contrast(colour, background));
    EXPECT_GE(best, 4.5) << "background " << std::hex << background;
    const WantPixel black = [](int32_t, int32_t) { return 0u; };
    EXPECT_TRUE(pixels_are(shot, PictureArea{0, bar, width, height - bar}, black))
        << "the view below the bar";
}

// The labels of a menu shell's items; a submenu's title never has a check box.
std::vector<std::string> labels_of(GtkWidget *shell) {
    std::vector<std::string> out;
    GList *children = gtk_container_get_children(GTK_CONTAINER(shell));
    for (GList *l = children; l; l = l->next) {
        GtkWidget *w = GTK_WIDGET(l->data);
        if (!GTK_IS_MENU_ITEM(w) || GTK_IS_SEPARATOR_MENU_ITEM(w)) continue;
        const char *got = gtk_menu_item_get_label(GTK_MENU_ITEM(w));
        const std::string label = got ? got : "";
        out.push_back(label);
        if (GtkWidget *sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(w))) {
            EXPECT_FALSE(GTK_IS_CHECK_MENU_ITEM(w)) << label << " has a check box";
            for (const std::string &inner : labels_of(sub)) out.push_back(label + "/" + inner);
        } else if (label == "CRT Scanlines") {
            EXPECT_TRUE(GTK_IS_CHECK_MENU_ITEM(w));  // an item that toggles keeps its mark
            EXPECT_FALSE(GTK_IS_RADIO_MENU_ITEM(w));
        } else if (label == "Integer Scaling (Whole Steps)" || label == "Fit to Window" ||
                   label == "Nearest-Pixel Filter" || label == "Sharp Filter" ||
                   label == "Windows Graphics" || label == "DOS Graphics") {
            EXPECT_TRUE(GTK_IS_RADIO_MENU_ITEM(w)) << label << " is an either/or choice";
        }
    }
    g_list_free(children);
    return out;
}

// The menu item at the label path from the menu bar, or null.
GtkWidget *find_item(std::initializer_list<const char *> path) {
    GList *slot = gtk_container_get_children(GTK_CONTAINER(gtk_backend_menu_slot()));
    GtkWidget *shell = slot ? GTK_WIDGET(slot->data) : nullptr;
    g_list_free(slot);
    GtkWidget *found = nullptr;
    for (const char *label : path) {
        if (!shell) return nullptr;
        found = nullptr;
        GList *children = gtk_container_get_children(GTK_CONTAINER(shell));
        for (GList *l = children; l && !found; l = l->next) {
            GtkWidget *w = GTK_WIDGET(l->data);
            if (!GTK_IS_MENU_ITEM(w) || GTK_IS_SEPARATOR_MENU_ITEM(w)) continue;
            const char *got = gtk_menu_item_get_label(GTK_MENU_ITEM(w));
            if (got && std::string(got) == label) found = w;
        }
        g_list_free(children);
        if (!found) return nullptr;
        shell = gtk_menu_item_get_submenu(GTK_MENU_ITEM(found));
    }
    return found;
}

// The scaling policy of a stand-in presentation.
int32_t g_policy = 0;

TEST_F(GtkMenu, TheMenusFollowLinuxConventions) {
    ZAN_REQUIRE_PROGRAM("xdotool", "xdotool");
    g_policy = 0;
    static HostPresentHooks present;
    present.set_options = [](int32_t policy, int32_t, int32_t) { g_policy = policy; };
    host_set_present_hooks(&present);
    static HostMenuPresent menu_present;
    menu_present.get_options = [](int32_t *policy, int32_t *filter, int32_t *aspect) {
        *policy = g_policy;
        *filter = *aspect = 0;
    };
    host_set_menu_present(&menu_present);
    ASSERT_EQ(hm_create_window(0, 800, 600, 0), 0);
    GList *slot = gtk_container_get_children(GTK_CONTAINER(gtk_backend_menu_slot()));
    ASSERT_TRUE(slot && GTK_IS_MENU_BAR(slot->data));
    const std::vector<std::string> all = labels_of(GTK_WIDGET(slot->data));
    g_list_free(slot);
    const auto has = [&](const char *label) {
        return std::find(all.begin(), all.end(), label) != all.end();
    };
    EXPECT_TRUE(has("zan64/Display/CRT Scanlines"));
    EXPECT_FALSE(has("zan64/Hide zan64"));
    EXPECT_FALSE(has("zan64/Hide Others"));
    EXPECT_FALSE(has("zan64/Show All"));
    EXPECT_TRUE(has("Window/Minimize"));
    EXPECT_TRUE(has("Window/Maximize"));
    EXPECT_FALSE(has("Window/Zoom"));

    // The full-screen item shows F11, the key that works everywhere.
    GtkWidget *full = find_item({"zan64", "Full Screen (Alt+Enter)"});
    ASSERT_NE(full, nullptr);
    guint key = 0;
    GdkModifierType mods = GDK_SHIFT_MASK;
    gtk_accel_label_get_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(full))), &key, &mods);
    EXPECT_EQ(key, static_cast<guint>(GDK_KEY_F11));
    EXPECT_EQ(mods, 0);

    // Choosing one of an either/or pair chooses it alone: the choice it
    // replaces does not run its own command.
    GtkWidget *fit = find_item({"zan64", "Display", "Fit to Window"});
    GtkWidget *integer = find_item({"zan64", "Display", "Integer Scaling (Whole Steps)"});
    ASSERT_TRUE(fit && integer);
    EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(integer)));
    gtk_menu_item_activate(GTK_MENU_ITEM(fit));
    EXPECT_TRUE(hm_item(2)->checked);
    EXPECT_FALSE(hm_item(1)->checked);
    EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(fit)));
    EXPECT_FALSE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(integer)));
    // The 4:3 choices are for the DOS look alone.
    GtkWidget *aspect =
        find_item({"zan64", "Display", "4:3 Aspect Ratio for 320 x 200 DOS Gameplay"});
    ASSERT_NE(aspect, nullptr);
    EXPECT_FALSE(gtk_widget_get_sensitive(aspect));

    // F11 asks for full screen, as in other Linux programs. No window
    // manager carries it out here: the window is not shown in full screen,
    // and the settings do not say it is.
    ASSERT_EQ(hm_fullscreen(), 0);
    const std::string cmd =
        "xdotool windowfocus --sync " + std::to_string(gtk_backend_xid()) + " key F11";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_TRUE(serve_until([] { return hm_fullscreen() != 0; }));
    EXPECT_EQ(hm_fullscreen_shown(), 0);
}

// What the dialog on screen showed: its transient-for hint and whether its
// centre is the main window's (no window manager moves it: this is the
// position it asked for).
struct DialogSeen {
    bool shown = false;
    unsigned long transient_for = 0;
    int dx = 0, dy = 0;  // dialog centre minus window centre
    std::string folder;  // a file chooser's folder
};
DialogSeen g_seen;

gboolean look_and_cancel(gpointer) {
    GList *all = gtk_window_list_toplevels();
    GtkWidget *dialog = nullptr;
    for (GList *w = all; w; w = w->next)
        if (GTK_IS_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
            dialog = GTK_WIDGET(w->data);
    g_list_free(all);
    // Looked at one tick after it appeared, once its requests reached the server.
    static GtkWidget *appeared = nullptr;
    if (!dialog || dialog != appeared) {
        appeared = dialog;
        return G_SOURCE_CONTINUE;
    }
    appeared = nullptr;
    gdk_display_sync(gdk_display_get_default());
    GdkWindow *dw = gtk_widget_get_window(dialog);
    GdkWindow *mw = gtk_widget_get_window(static_cast<GtkWidget *>(hm_window()));
    Window parent = 0;
    if (XGetTransientForHint(GDK_WINDOW_XDISPLAY(dw), GDK_WINDOW_XID(dw), &parent))
        g_seen.transient_for = parent;
    int dx, dy, mx, my;
    gdk_window_get_origin(dw, &dx, &dy);
    gdk_window_get_origin(mw, &mx, &my);
    g_seen.dx = (dx + gdk_window_get_width(dw) / 2) - (mx + gdk_window_get_width(mw) / 2);
    g_seen.dy = (dy + gdk_window_get_height(dw) / 2) - (my + gdk_window_get_height(mw) / 2);
    g_seen.shown = true;
    if (GTK_IS_FILE_CHOOSER(dialog)) {
        if (gchar *folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog))) {
            g_seen.folder = folder;
            g_free(folder);
        }
    }
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
    return G_SOURCE_REMOVE;
}

TEST_F(GtkMenu, DialogsAreTransientForTheWindowAndCentredOnIt) {
    TempDir dir;
    ASSERT_EQ(hm_set_datadir(dir.path().c_str()), 0);
    // Placed off the screen's centre, so that centring on the screen shows;
    // large enough for the file chooser's own size.
    ASSERT_EQ(hm_create_window(0, 1400, 1000, 0), 0);
    gtk_window_move(GTK_WINDOW(hm_window()), 40, 30);
    serve_until([] {
        int x = 0, y = 0;
        gtk_window_get_position(GTK_WINDOW(hm_window()), &x, &y);
        return x == 40 && y == 30;
    });
    struct Case {
        const char *what;
        std::function<void()> show;
    };
    const Case cases[] = {
        {"alert", [] { hm_message_box("Keep going?", "Zanovia 64bit", 0x24); }},
        {"about box", [] { hm_menu_choose(*hm_item(10)); }},
        {"file name",
         [] {
             char out[13] = "";
             host_choose_file(1, "", "SAV", out);
         }},
        {"folder choice",
         [] {
             char out[1024] = "";
             hm_pick("Where is it?", 1, out, sizeof out);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_seen = {};
        const guint source = g_timeout_add(50, look_and_cancel, nullptr);
        c.show();
        if (!g_seen.shown) g_source_remove(source);
        ASSERT_TRUE(g_seen.shown);
        EXPECT_EQ(g_seen.transient_for, gtk_backend_xid());
        EXPECT_LE(std::abs(g_seen.dx), 2);
        EXPECT_LE(std::abs(g_seen.dy), 2);
    }
    // The folder choice opens in the home folder, not in an empty list of
    // recent files.
    g_seen = {};
    const guint source = g_timeout_add(50, look_and_cancel, nullptr);
    char out[1024] = "";
    hm_pick("Where is it?", 1, out, sizeof out);
    if (!g_seen.shown) g_source_remove(source);
    EXPECT_EQ(g_seen.folder, g_get_home_dir());
}

}  // namespace gtk_menu_test
