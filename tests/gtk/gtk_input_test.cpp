// Input through the GTK window on a real X server (ctest runs this under
// xvfb-run, at one and at two device pixels per point): keys and clicks that
// xdotool sends as another client reach the input ring as the records the
// game receives, with a French layout's characters and a dead key; the
// cursor of a game cursor resource, magnified with the view, is what the X
// server shows (read back with XFixesGetCursorImage) and where a picture of
// the screen shows it.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/host_cursor.h"
#include "platform/host/host_input.h"
#include "platform/host/host_time.h"
#include "platform/host/host_window.h"
#include "platform/vm/ne_loader.h"
#include "present/present_core.h"
#include "present/present_host.h"
#include "tests/fixtures/game_folder.h"
#include "tests/gtk/gtk_kit.h"
#include "tests/support/rgb_picture.h"
#include "tests/support/zan_test.h"

// Last: Xlib's macros (None, Bool, Status) would clash with names above.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace gtk_input_test_cpp {

struct Rec {
    uint16_t type, vk, scan;
    int16_t character;
    int16_t x, y;
    uint16_t buttons;
    bool operator==(const Rec &) const = default;
};

std::ostream &operator<<(std::ostream &o, const Rec &r) {
    char text[96];
    std::snprintf(text, sizeof text, "{%u vk %#x scan %#x ch %#x at %d,%d buttons %u}", r.type,
                  r.vk, r.scan, static_cast<uint16_t>(r.character), r.x, r.y, r.buttons);
    return o << text;
}

constexpr uint16_t kDown = 1, kUp = 2, kLeftDown = 5, kLeftUp = 6;

Rec key(uint16_t type, uint16_t vk, uint16_t scan, int ch = 0) {
    return Rec{type, vk, scan, static_cast<int16_t>(ch ? 0x8000 | ch : 0), 0, 0, 0};
}

class GtkInput : public GtkWindowTest<ZanTest> {
  protected:
    std::vector<uint8_t> screen_ = std::vector<uint8_t>(640 * 480, 7);
    std::vector<uint8_t> palette_ = std::vector<uint8_t>(768, 0x40);

    void SetUp() override {
        GtkWindowTest::SetUp();
        if (!gtk_ready()) return;
        ZAN_REQUIRE_PROGRAM("xdotool", "xdotool");
        host_set_present_hooks(present_host_hooks());
        present_set_options(0, 0, 0);
        // 1280 x 960 device pixels: the 640 x 480 screen at twice its size.
        ASSERT_EQ(hm_create_window(0, 1280, 960, 0), 0);
        ASSERT_TRUE(show_frame([&] {
            DirtyRect whole{0, 0, 640, 480};
            present_core_frame(screen_.data(), 640, 480, palette_.data(), &whole);
        }));
        ASSERT_TRUE(pump_until([] {
            return gtk_widget_has_focus(GTK_WIDGET(hm_window())) ||
                   gtk_window_is_active(GTK_WINDOW(hm_window()));
        }));
        run("xdotool windowfocus --sync " + std::to_string(gtk_backend_xid()));
        drain();
    }
    void TearDown() override {
        present_reset();
        host_set_present_hooks(nullptr);
        GtkWindowTest::TearDown();
    }
    static void run(const std::string &command) {
        std::string out;
        ASSERT_TRUE(zan_command_output(command + " 2>&1", &out)) << command << ": " << out;
    }
    static std::vector<Rec> drain() {
        std::vector<Rec> got;
        HostEvent e;
        while (host_poll_event(&e))
            got.push_back(Rec{e.type, e.vk, e.scan, e.character, e.x, e.y, e.buttons});
        return got;
    }
    // Sends the input, then serves the window until `count` records came.
    static std::vector<Rec> input(const std::string &xdotool, size_t count) {
        run("xdotool " + xdotool);
        std::vector<Rec> got;
        pump_until([&] {
            for (const Rec &r : drain()) got.push_back(r);
            return got.size() >= count;
        });
        // Anything more that was on its way.
        host_sleep_until_us(host_now_us() + 50'000);
        for (const Rec &r : drain()) got.push_back(r);
        return got;
    }
    static void layout(const char *name) {
        ZAN_REQUIRE_PROGRAM("setxkbmap", "x11-xkb-utils");
        run(std::string("setxkbmap ") + name);
    }
};

TEST_F(GtkInput, KeysReachTheRingAsTheGameSeesThem) {
    struct Case {
        const char *keys;
        std::vector<Rec> want;
    };
    const Case cases[] = {
        {"key a", {key(kDown, 0x41, 0x1E, 'a'), key(kUp, 0x41, 0x1E)}},
        // Shift is held back until the A shows it is no host chord (xdotool
        // lets the keys go in the order it pressed them).
        {"key shift+a",
         {key(kDown, 0x10, 0x2A), key(kDown, 0x41, 0x1E, 'A'), key(kUp, 0x10, 0x2A),
          key(kUp, 0x41, 0x1E)}},
        {"key Return", {key(kDown, 0x0D, 0x1C, 0x0D), key(kUp, 0x0D, 0x1C)}},
        {"key KP_Enter", {key(kDown, 0x0D, 0x11C, 0x0D), key(kUp, 0x0D, 0x11C)}},
        {"key F10", {key(kDown, 0x79, 0x44), key(kUp, 0x79, 0x44)}},
        {"key Left", {key(kDown, 0x25, 0x14B), key(kUp, 0x25, 0x14B)}},
        // Ctrl+A is the game's when no menu has it as a key equivalent.
        {"key ctrl+a",
         {key(kDown, 0x11, 0x1D), key(kDown, 0x41, 0x1E, 0x01), key(kUp, 0x11, 0x1D),
          key(kUp, 0x41, 0x1E)}},
    };
    // (A character of no key of the layout cannot be sent this way: xdotool
    // lends it a spare key code for a moment, and GTK reads the key map only
    // after xdotool has put it back. The French layout below has its keys.)
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(input(c.keys, c.want.size()), c.want);
    }
}

TEST_F(GtkInput, AFrenchLayoutTypesItsCharactersOnItsKeys) {
    layout("fr");
    struct Case {
        const char *keys;
        std::vector<Rec> want;
    };
    const Case cases[] = {
        // The key of the US layout's Q types a: the game sees the A key.
        {"key a", {key(kDown, 0x41, 0x10, 'a'), key(kUp, 0x41, 0x10)}},
        // é is the 2 key's own character.
        {"key eacute", {key(kDown, 0x32, 0x03, 0xE9), key(kUp, 0x32, 0x03)}},
        // A dead circumflex types nothing; the e after it types ê.
        {"key dead_circumflex e",
         {key(kDown, 0xDB, 0x1A), key(kUp, 0xDB, 0x1A), key(kDown, 0x45, 0x12, 0xEA),
          key(kUp, 0x45, 0x12)}},
        // AltGr is no key of the game: only its character arrives (AltGr+0 is @).
        {"key ISO_Level3_Shift+agrave", {key(kDown, 0x30, 0x0B, '@'), key(kUp, 0x30, 0x0B)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(input(c.keys, c.want.size()), c.want);
    }
    layout("us");
}

TEST_F(GtkInput, ClicksArriveAtTheirPointOfTheEmulatedScreen) {
    // Device pixels of the window: the screen fills the view at twice its
    // size; the window's menu bar lies above the view.
    const std::string xid = std::to_string(gtk_backend_xid());
    auto *menu = static_cast<GtkWidget *>(gtk_backend_menu_slot());
    const int below = gtk_widget_get_allocated_height(menu) * gtk_widget_get_scale_factor(menu);
    const std::vector<Rec> got = input(
        "mousemove --sync --window " + xid + " 401 " + std::to_string(301 + below) + " click 1", 3);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[got.size() - 2], (Rec{kLeftDown, 0, 0, 0, 200, 150, 1}));
    EXPECT_EQ(got.back(), (Rec{kLeftUp, 0, 0, 0, 200, 150, 0}));
    for (size_t i = 0; i + 2 < got.size(); ++i) EXPECT_EQ(got[i].type, 4) << got[i];
}

// The game's cursor resource 130 of the synthetic zan.exe (32 x 32, hot spot
// 16, 16), as the Windows emulation hands it over.
std::vector<uint8_t> cursor_resource(uint16_t image) {
    static const std::vector<uint8_t> exe = game_exe();
    static NeModule module;
    static const int parsed = ne_parse(&module, exe.data(), static_cast<uint32_t>(exe.size()));
    if (parsed != 0) return {};
    const NeResource *r = ne_find_resource(&module, 1, image);
    if (!r) return {};
    return std::vector<uint8_t>(exe.begin() + r->file_offset,
                                exe.begin() + r->file_offset + r->length);
}

TEST_F(GtkInput, TheCursorIsTheGamesPictureAtTheViewsMagnification) {
    const std::vector<uint8_t> res = cursor_resource(2);
    ASSERT_FALSE(res.empty());
    const std::string xid = std::to_string(gtk_backend_xid());
    run("xdotool mousemove --sync --window " + xid + " 600 500");
    ASSERT_TRUE(pump_until([] {
        double px = 0, py = 0;
        return host_backend().pointer(&px, &py) && px > 0;
    }));
    host_set_cursor(res.data(), static_cast<int32_t>(res.size()), 0);
    CursorPicture want;
    ASSERT_TRUE(cursor_picture_of_res(res.data(), static_cast<int32_t>(res.size()), 2, 2, &want));

    Display *x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    XFixesCursorImage *shown = nullptr;
    ASSERT_TRUE(pump_until([&] {
        gdk_display_flush(gdk_display_get_default());
        if (shown) XFree(shown);
        shown = XFixesGetCursorImage(x);
        return shown && shown->width == 64;
    }));
    EXPECT_EQ(shown->width, 64);
    EXPECT_EQ(shown->height, 64);
    EXPECT_EQ(shown->xhot, 32);
    EXPECT_EQ(shown->yhot, 32);
    size_t bad = 0;
    for (int i = 0; i < 64 * 64; ++i)
        bad += (static_cast<uint32_t>(shown->pixels[i]) & 0xFFFFFFFF) != want.pixels[i];
    EXPECT_EQ(bad, 0u);
    XFree(shown);

    // The picture of the screen: Xvfb draws the cursor into its frame buffer
    // (which -fbdir keeps in a file), though not into what GetImage gives
    // (ImageMagick's import, xwd). Around the pointer it shows the cursor's
    // opaque pixels over the view's grey.
    const char *fbdir = std::getenv("ZAN_XVFB_FBDIR");
    ASSERT_TRUE(fbdir && *fbdir) << "ZAN_XVFB_FBDIR: the -fbdir folder of the Xvfb this runs on";
    ZAN_REQUIRE_PROGRAM("convert", "imagemagick");
    Window root, child;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    ASSERT_TRUE(XQueryPointer(x, DefaultRootWindow(x), &root, &child, &rx, &ry, &wx, &wy, &mask));
    XCloseDisplay(x);
    const std::string crop = "64x64+" + std::to_string(rx - 32) + "+" + std::to_string(ry - 32);
    RgbPicture around;
    ASSERT_TRUE(magick_picture("xwd:" + std::string(fbdir) + "/Xvfb_screen0",
                               "-crop " + crop + " +repage", 64, 64, &around));
    EXPECT_TRUE(pixels_are(around, [&](int32_t px, int32_t py) {
        const uint32_t p = want.pixels[py * 64 + px];
        return (p >> 24) ? p & 0xFFFFFF : 0x404040;
    }));
    std::free(want.pixels);
}

}  // namespace gtk_input_test_cpp
