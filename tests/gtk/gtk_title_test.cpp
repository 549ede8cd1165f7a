// The title menu as a person sees it: the program runs on the generated game
// folder with its GTK window on a real X server (ctest runs this under
// xvfb-run), a key skips the intro, and a screenshot of the window taken by
// ImageMagick's import shows, below the menu bar, exactly the picture that a
// headless run of the same script snapshots at the title menu; in the
// "windows" look and in the "dos" look with the generated DOS edition. The
// window carries the game's own icon, as icoutils reads it from zan.exe.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/dos_edition.h"
#include "tests/fixtures/game_folder.h"
#include "tests/fixtures/png_libpng.h"
#include "tests/support/oracle.h"
#include "tests/support/rgb_picture.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

// Last: Xlib's macros (None, Bool, Status) would clash with names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace gtk_title_test_cpp {

// The emulated screen, shown one to one (--scale 1).
constexpr int kViewWidth = 640;
constexpr int kViewHeight = 480;
// A key (X key code of A) skips the intro; the title menu is up well before
// the snapshot, on the window's real clock and on the headless backend's
// virtual one alike.
constexpr char kSkip[] = "1000:key:38:a";
constexpr int kSnapMs = 12000;
// The window run ends itself this long after its snapshot, leaving the test
// time to take the screenshot while the menu stands still.
constexpr int kQuitAfterMs = 10000;

// The first image of a window's _NET_WM_ICON, as a window manager or task
// switcher reads it (width, height, then the pixels 0xAARRGGBB, each in a
// long): the pixels, with its size; empty when the window has none.
std::vector<uint32_t> window_icon(unsigned long window, int *width, int *height) {
    std::vector<uint32_t> pixels;
    *width = *height = 0;
    Display *x = XOpenDisplay(nullptr);
    if (x == nullptr) return pixels;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(x, window, XInternAtom(x, "_NET_WM_ICON", False), 0, 1 << 20, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count >= 2) {
        const unsigned long *longs = reinterpret_cast<const unsigned long *>(data);
        const unsigned long w = longs[0], h = longs[1];
        if (w > 0 && h > 0 && count >= 2 + w * h) {
            *width = static_cast<int>(w);
            *height = static_cast<int>(h);
            for (unsigned long i = 0; i < w * h; ++i) {
                pixels.push_back(static_cast<uint32_t>(longs[2 + i]));
            }
        }
    }
    if (data != nullptr) XFree(data);
    XCloseDisplay(x);
    return pixels;
}

class GtkTitle : public ::testing::Test {
  protected:
    void SetUp() override { write_game_folder(dir.at("game")); }

    std::vector<std::string> env(const std::string &events) {
        std::vector<std::string> e = private_env(dir);
        e.push_back("ZAN64_EVENTS=" + events);
        return e;
    }
    // The arguments of every run, and those of a look.
    std::vector<std::string> args(const std::vector<std::string> &more) {
        std::vector<std::string> a = {"--data", dir.at("game"), "--music-sfx",
                                      "none",   "--scale",      "1"};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
    std::vector<std::string> windows_look() { return args({"--dos-data", "none"}); }
    std::vector<std::string> dos_look() {
        write_files(dir.at("dos"), dos_edition_files());
        return args({"--dos-data", dir.at("dos"), "--graphics", "dos"});
    }
    // A snapshot a run wrote into the file: the emulated screen.
    testing::AssertionResult snapshot(const std::string &png, RgbPicture *out) {
        return magick_picture(dir.at(png), "", kViewWidth, kViewHeight, out);
    }
    // A headless run of the script's title menu, snapshotted into the file.
    void headless_snap(const std::vector<std::string> &run_args, const std::string &png) {
        std::vector<std::string> headless_env =
            env(std::string(kSkip) + ";" + std::to_string(kSnapMs) + ":snap:" + dir.at(png) + ";" +
                std::to_string(kSnapMs + 500) + ":quit");
        headless_env.push_back("ZAN64_BACKEND=headless");
        const ProgramOutcome headless = run_program(ZAN64_SYNTHETIC_BIN, run_args, headless_env);
        ASSERT_EQ(headless.status, 0) << headless.err;
    }
    // The same script in the window: a screenshot of its view at the title
    // menu and the picture it snapshotted itself, compared with the headless
    // snapshot of the file.
    void window_shows(const std::vector<std::string> &run_args, const std::string &headless_png) {
        std::vector<std::string> window_env = env(
            std::string(kSkip) + ";" + std::to_string(kSnapMs) + ":snap:" + dir.at("window.png") +
            ";" + std::to_string(kSnapMs + kQuitAfterMs) + ":quit");
        const char *display = std::getenv("DISPLAY");
        window_env.push_back(std::string("DISPLAY=") + display);
        if (const char *auth = std::getenv("XAUTHORITY")) {
            window_env.push_back(std::string("XAUTHORITY=") + auth);
        }
        window_env.push_back("GDK_BACKEND=x11");
        // GTK's own allocations live until the process ends; the sanitizer
        // build's settings for the window tests say so, and the window run
        // follows them.
        if (const char *asan = std::getenv("ASAN_OPTIONS")) {
            window_env.push_back(std::string("ASAN_OPTIONS=") + asan);
        }
        std::future<ProgramOutcome> window = std::async(std::launch::async, [&] {
            return run_program(ZAN64_SYNTHETIC_BIN, run_args, window_env);
        });
        // The window run's own snapshot says the menu is up; the screenshot is
        // taken a moment after it is written.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        while (!std::filesystem::exists(dir.at("window.png")) &&
               std::chrono::steady_clock::now() < give_up &&
               window.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::string info;
        const bool found = zan_command_output(
            "xdotool search --onlyvisible --name '^Zanovia 64bit$' getwindowgeometry --shell %1",
            &info);
        RgbPicture shot;
        testing::AssertionResult shot_taken = testing::AssertionFailure()
                                              << "no geometry: " << info;
        int width = 0, height = 0;
        std::vector<uint32_t> icon;
        int icon_w = 0, icon_h = 0;
        if (found) {
            const size_t id_at = info.find("WINDOW=");
            const size_t w_at = info.find("WIDTH=");
            const size_t h_at = info.find("HEIGHT=");
            if (id_at != std::string::npos && w_at != std::string::npos &&
                h_at != std::string::npos) {
                const unsigned long id = std::strtoul(info.c_str() + id_at + 7, nullptr, 10);
                width = std::atoi(info.c_str() + w_at + 6);
                height = std::atoi(info.c_str() + h_at + 7);
                shot_taken = x_window_picture(id, width, height, &shot);
                icon = window_icon(id, &icon_w, &icon_h);
            }
        }
        const ProgramOutcome ended = window.get();
        EXPECT_EQ(ended.status, 0) << ended.err;
        ASSERT_TRUE(found) << "no window titled Zanovia 64bit: " << info << ended.err;
        ASSERT_TRUE(shot_taken);

        // The view fills the window below the menu bar.
        ASSERT_EQ(width, kViewWidth);
        ASSERT_GT(height, kViewHeight) << "a menu bar above the view";
        RgbPicture want;
        ASSERT_TRUE(snapshot(headless_png, &want));
        EXPECT_TRUE(pixels_are(shot, PictureArea{0, height - kViewHeight, kViewWidth, kViewHeight},
                               pixels_of(want)))
            << "the window's view is not the headless snapshot";
        // The window run snapshotted the same picture it showed.
        RgbPicture snapped;
        ASSERT_TRUE(snapshot("window.png", &snapped));
        EXPECT_TRUE(pixels_are(snapped, pixels_of(want)));

        // The window's icon is the game's: the image of zan.exe's main icon
        // group, with its mask as transparency, as icoutils extracts it.
        const std::string ico = dir.at("icon.ico"), png = dir.at("icon.png");
        ASSERT_EQ(std::system(("wrestool -x -t 14 -n 128 -o " + ico + " " + dir.at("game") +
                               "/zan.exe 2>/dev/null && icotool -x -o " + png + " " + ico)
                                  .c_str()),
                  0);
        const std::string bytes = dir.read("icon.png");
        const std::vector<uint32_t> game_icon =
            libpng_argb(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
        ASSERT_EQ(game_icon.size(), 32u * 32u);
        ASSERT_EQ(icon_w, 32);
        ASSERT_EQ(icon_h, 32);
        int differ = 0, transparent = 0;
        for (size_t i = 0; i < game_icon.size(); ++i) {
            const bool clear = (game_icon[i] >> 24) == 0;
            transparent += clear;
            differ += icon[i] != (clear ? 0u : game_icon[i] | 0xFF000000u);
        }
        EXPECT_EQ(differ, 0) << "the window's icon is not the game's";
        EXPECT_GT(transparent, 0) << "the icon's mask is lost";
    }
    static void require_display() {
        ZAN_REQUIRE_PROGRAM("import", "imagemagick");
        ZAN_REQUIRE_PROGRAM("wrestool", "icoutils");
        ZAN_REQUIRE_PROGRAM("xdotool", "xdotool");
        const char *display = std::getenv("DISPLAY");
        ZAN_REQUIRE_ORACLE(display != nullptr && display[0] != '\0',
                           "an X display (the test runs under xvfb-run)", "xvfb");
    }

    TempDir dir;
};

TEST_F(GtkTitle, TheWindowShowsTheTitleMenuOfTheHeadlessRun) {
    ASSERT_NO_FATAL_FAILURE(require_display());
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(headless_snap(windows_look(), "headless.png"));
    window_shows(windows_look(), "headless.png");
}

// In the "dos" look the window shows the game's own frame at the title menu,
// as the "windows" look does: nothing of the DOS look is laid over it yet.
TEST_F(GtkTitle, TheDosLookShowsTheTitleMenuAsTheGameDrawsIt) {
    ASSERT_NO_FATAL_FAILURE(require_display());
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(headless_snap(windows_look(), "windows.png"));
    ASSERT_NO_FATAL_FAILURE(headless_snap(dos_look(), "dos.png"));
    RgbPicture dos, windows;
    ASSERT_TRUE(snapshot("dos.png", &dos));
    ASSERT_TRUE(snapshot("windows.png", &windows));
    EXPECT_TRUE(pixels_are(dos, pixels_of(windows)));
    window_shows(dos_look(), "dos.png");
}

}  // namespace gtk_title_test_cpp
