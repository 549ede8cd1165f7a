// The bring-up steps: the checks of the data folder and of zan.exe with their
// messages, the presentation options from the start options and settings,
// loading the synthetic zan.exe into the emulated machine, and the
// windowless menu picture built into the program.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/app_locate.h"
#include "app/app_resources.h"
#include "app/app_startup.h"
#include "platform/headless/headless.h"
#include "platform/host/host_files.h"
#include "platform/host/host_input.h"
#include "platform/host/host_time.h"
#include "platform/host/host_window.h"
#include "platform/vm/ne_loader.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/user/user_wnd.h"
#include "present/present_core.h"
#include "present/wl/pwl.h"
#include "res/png.h"
#include "tests/app/app_test_util.h"
#include "tests/fixtures/png_libpng.h"
#include "tests/support/unprivileged.h"
#include "tests/support/zan_test.h"

namespace startup_test_cpp {

// Calls the startup_ functions directly and compares their return values, messages and output
// arguments with tables of cases. Settings mostly travel as they do in a real start: text goes
// into zan64.cfg, mac_cfg_load reads it into a SettingsFile, and the function under test weighs
// that against a StartOptions emptied by options_clear. Some results land in process-wide state
// instead, such as g_datadir, the w16_ layout variables, the presentation options, the environment
// and the emulated machine. Tests that touch such state reset it before a case or put it back at
// the end, and a new test has to do likewise.
class Startup : public ZanTest {
  protected:
    TempDir dir;
    // Gives the path with symbolic links resolved, or an empty string when it cannot be resolved.
    // Messages about a folder that was opened name this form, while those about a missing or
    // unopenable folder repeat the path as it was given.
    std::string real(const std::string &rel) const {
        char out[4096];
        return realpath(dir.at(rel).c_str(), out) ? out : "";
    }
};

// The table covers both ways a folder fails: before it can be used (missing, a file, a link loop,
// the original game directory) and by what its zan.exe turns out to be. A refusal returns -1 with
// a message; success returns 0 and leaves the message empty.
TEST_F(Startup, DataFolderChecks) {
    put_game(dir, "good");
    dir.write("lower/zan.exe", game_exe_bytes());
    // The lower-case name is refused although the message spells it ZANWIN, so the comparison must
    // ignore case.
    put_game(dir, "old/original/zanwin");
    // The path given here does not contain the forbidden name, so it is refused only if the check
    // looks at the resolved path.
    ASSERT_EQ(symlink(dir.at("old/original/zanwin").c_str(), dir.at("alias").c_str()), 0);
    dir.write("noexe/ZanData0.rsc", "");
    dir.write("size/zan.exe", game_exe_bytes() + "x");
    std::string other = game_exe_bytes();
    // Flipping one bit keeps the length right, so the size check passes and only the digest can
    // tell the files apart.
    other[99] ^= 1;
    // Upper case here and lower case in "lower" show that the file is found under either spelling.
    dir.write("digest/ZAN.EXE", other);
    dir.write("afile", "");
    // A link to itself makes resolving fail with ELOOP, which must be reported as its own reason
    // and not as a missing folder.
    ASSERT_EQ(symlink("loop", dir.at("loop").c_str()), 0);
    // Shared tail of two messages: it follows the path directly when the given path is the
    // forbidden one, and follows "and" when a link leads there.
    const std::string refused =
        " is refused: zan64 never runs in the original game directory (original/ZANWIN). Copy "
        "the game's files to another directory and pass it with --data.";
    struct Case {
        std::string located;
        std::string message;  // empty: accepted
    };
    const Case cases[] = {
        {dir.at("good"), ""},
        {dir.at("lower"), ""},
        {dir.at("none"), "The data directory " + dir.at("none") + " does not exist."},
        {dir.at("afile"), "The data directory " + dir.at("afile") + " is not a directory."},
        {dir.at("loop"), "The data directory " + dir.at("loop") +
                             " cannot be opened (Too many levels of symbolic links)."},
        {dir.at("old/original/zanwin"),
         "The data directory " + dir.at("old/original/zanwin") + refused},
        {dir.at("alias"),
         "The data directory leads to " + real("old/original/zanwin") + " and" + refused},
        {dir.at("noexe"),
         "The data directory " + real("noexe") +
             " has no zan.exe. zan64 needs your own copy of Zanovia for Windows (the pinned "
             "zan.exe and its data files)."},
        {dir.at("size"), "zan.exe in " + real("size") +
                             " is not the pinned version (its size is not 832,512 bytes)."},
        {dir.at("digest"),
         "zan.exe in " + real("digest") + " is not the pinned version (its SHA-256 differs)."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.located);
        host_files_reset();
        char resolved[kPlaceMax], message[2048] = "";
        // Starts as null so that the free at the end of the loop is harmless when a refused case
        // hands back no image. After a success the caller owns the buffer.
        uint8_t *exe = nullptr;
        const int rc =
            startup_check_data(c.located.c_str(), resolved, &exe, message, sizeof message);
        EXPECT_EQ(rc, c.message.empty() ? 0 : -1);
        EXPECT_EQ(std::string(message), c.message);
        if (rc == 0) {
            // Cuts the temporary folder and the slash off the front, since real() takes a relative
            // name: the path of "good" becomes "good" again.
            EXPECT_EQ(std::string(g_datadir), real(c.located.substr(dir.path().size() + 1)));
            EXPECT_EQ(std::string(resolved), std::string(g_datadir));
            // The length is passed explicitly because the image is binary and may hold zero bytes,
            // at which a plain C string would end.
            EXPECT_EQ(std::string(reinterpret_cast<char *>(exe), kWinExeBytes), game_exe_bytes());
        }
        std::free(exe);
    }
}

// A data folder that cannot be listed is said as such, not as one without
// zan.exe.
TEST_F(Startup, AnUnreadableDataFolderIsSaidAsSuch) {
    put_game(dir, "locked");
    ASSERT_EQ(chmod(dir.at("locked").c_str(), 0300), 0);  // entered, not listed
    char resolved[kPlaceMax], message[2048] = "";
    uint8_t *exe = nullptr;
    int rc = 0;
    // Permission bits do not hold back root, so the call has to run without privileges for the
    // mode to matter. The lambda writes to rc and message by reference, and both are checked
    // afterwards.
    ASSERT_TRUE(as_unprivileged(dir.path(), [&] {
        rc = startup_check_data(dir.at("locked").c_str(), resolved, &exe, message, sizeof message);
    }));
    EXPECT_EQ(rc, -1);
    // Resolving the path needs no right to list the folder itself, so real() still works while the
    // mode is 0300.
    EXPECT_EQ(std::string(message),
              "The data directory " + real("locked") + " cannot be read (Permission denied).");
    // Gives back the right to list the folder, without which its contents could not be found and
    // removed by an ordinary user.
    chmod(dir.at("locked").c_str(), 0755);
}

TEST_F(Startup, TheSavedLayoutSizeComesFromTheSettingsWithinTheScreenLimits) {
    // 640x480 and 2726x1600 are both accepted, so the limits are inclusive. A single bad side
    // (639, 2727 or 1601) discards the pair and gives 0x0, as do trailing characters and a missing
    // height.
    const struct {
        std::string settings;
        int32_t width, height;
    } cases[] = {
        {"", 0, 0},
        {"layout_screen=1024x768\n", 1024, 768},
        {"layout_screen=2726x1600\n", 2726, 1600},
        {"layout_screen=640x480\n", 640, 480},
        {"layout_screen=639x480\n", 0, 0},
        {"layout_screen=2727x1600\n", 0, 0},
        {"layout_screen=800x1601\n", 0, 0},
        {"layout_screen=800x600x\n", 0, 0},
        {"layout_screen=800\n", 0, 0},
        {"layout_screen=4294968320x768\n", 0, 0},  // 1024 once cut to 32 bits
    };
    TempDir cfg_dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.settings);
        cfg_dir.write("zan64.cfg", c.settings);
        SettingsFile cfg;
        mac_cfg_load(&cfg, cfg_dir.path().c_str());
        // Cleared each time to prove that the call switches the layout fitting on even when the
        // saved size is refused.
        w16_fit_layout = 0;
        startup_saved_layout(&cfg);
        EXPECT_EQ(w16_fit_layout, 1);
        EXPECT_EQ(w16_layout_screen_w, c.width);
        EXPECT_EQ(w16_layout_screen_h, c.height);
        EXPECT_NE(w16_layout_saved, nullptr);
    }
    // These are globals that outlive the test, so they are put back for the tests that follow.
    w16_fit_layout = 0;
    w16_layout_saved = nullptr;
}

TEST_F(Startup, PresentationOptionsComeFromTheOptionsElseTheSettings) {
    struct Case {
        std::string settings;
        int32_t scale_mode, filter, aspect;  // start options, -1 not given
        int32_t policy, want_filter, bits;
    };
    // In bits, aspect_4_3 is bit 0 and defaults to on, and aspect_play_4_3 is bit 1 and defaults
    // to off: settings of 0 and 1 give 2. Words that do not match exactly, such as "Fit", fall
    // back to the default. An option of 0 counts as given, so the fourth row overrides both fit
    // and sharp.
    const Case cases[] = {
        {"", -1, -1, -1, 0, 0, 1},  // defaults: integer, nearest, 4:3 on
        {"scale_mode=fit\nfilter=sharp\naspect_4_3=0\naspect_play_4_3=1\n", -1, -1, -1, 1, 1, 2},
        {"scale_mode=Fit\nfilter=blur\naspect_4_3=x\naspect_play_4_3=yes\n", -1, -1, -1, 0, 0, 1},
        {"scale_mode=fit\nfilter=sharp\naspect_4_3=0\n", 0, 0, 3, 0, 0, 3},
        {"", 1, 1, 0, 1, 1, 0},
    };
    TempDir cfg_dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.settings);
        cfg_dir.write("zan64.cfg", c.settings);
        SettingsFile cfg;
        mac_cfg_load(&cfg, cfg_dir.path().c_str());
        StartOptions o;
        options_clear(&o);
        o.scale_mode = c.scale_mode;
        o.filter = c.filter;
        o.aspect = c.aspect;
        // No case expects -5, so an output the call failed to write shows up as a mismatch.
        int32_t policy = -5, filter = -5, bits = -5;
        startup_options(&o, &cfg, &policy, &filter, &bits);
        EXPECT_EQ(policy, c.policy);
        EXPECT_EQ(filter, c.want_filter);
        EXPECT_EQ(bits, c.bits);
    }
}

// The saved placement counts only without --window and --scale; full screen
// comes from the option or the settings; the window's failures have their
// messages.
TEST_F(Startup, TheWindowOpensWhereItWasSavedUnlessASizeOrScaleIsGiven) {
    struct Case {
        std::string settings;
        int32_t scale, w, h, fullscreen;
        std::string placement;  // hm_placement afterwards, " max" when maximised
        int32_t full;
    };
    const std::string saved = "window_mac=10 20 700 500 0 0 1920 1080\n";
    // Without a saved placement in use, the window is centred: 800x600 on 1920x1080 starts at
    // (1920-800)/2 = 560 and (1080-600)/2 = 240. Scale 1 means 640x480, hence 640 and 300. Only
    // "1" maximises; "yes" is ignored. Full screen leaves the reported placement at the windowed
    // one.
    const Case cases[] = {
        {saved + "maximized=0\n", 0, 0, 0, 0, "10 20 700 500 0 0 1920 1080", 0},
        {saved + "maximized=1\n", 0, 0, 0, 0, "0 0 1920 1080 0 0 1920 1080 max", 0},
        {saved + "maximized=yes\n", 0, 0, 0, 0, "10 20 700 500 0 0 1920 1080", 0},
        {saved, 0, 800, 600, 0, "560 240 800 600 0 0 1920 1080", 0},
        {saved, 1, 0, 0, 0, "640 300 640 480 0 0 1920 1080", 0},
        {saved + "fullscreen=1\n", 0, 0, 0, 0, "10 20 700 500 0 0 1920 1080", 1},
        {"", 1, 0, 0, 1, "640 300 640 480 0 0 1920 1080", 1},
    };
    TempDir cfg_dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.settings + std::to_string(c.scale) + " " + std::to_string(c.w));
        zan_reset_all();
        // Has to come after the reset and before the window is made, because the expected
        // positions are worked out from this screen size.
        headless_set_screen(1920, 1080, 1, 60);
        cfg_dir.write("zan64.cfg", c.settings);
        SettingsFile cfg;
        mac_cfg_load(&cfg, cfg_dir.path().c_str());
        StartOptions o;
        options_clear(&o);
        o.scale = c.scale;
        o.window_w = c.w;
        o.window_h = c.h;
        o.fullscreen = c.fullscreen;
        ASSERT_EQ(startup_window(&o, &cfg), 0);
        EXPECT_EQ(startup_window_message(0), nullptr);
        EXPECT_EQ(g_full, c.full);
        pump();
        char text[kPlacementBytes];
        int32_t max = 0;
        ASSERT_EQ(hm_placement(text, sizeof text, &max), 1);
        EXPECT_EQ(text + std::string(max ? " max" : ""), c.placement);
    }
    // The two failure codes are turned into text directly, so no window failure has to be
    // provoked. Code 0 has no message, as checked in the loop.
    EXPECT_STREQ(startup_window_message(-1),
                 "The drawing surface of the window cannot be created.");
    EXPECT_STREQ(startup_window_message(-2), "The window cannot be created.");
}

// The presentation options are applied before the window exists, and making
// the window clears the presentation: the options must survive it.
TEST_F(Startup, ThePresentationOptionsHoldOnceTheWindowExists) {
    present_set_view(nullptr, 0, 0);  // an earlier test's window buffer is gone
    StartOptions o;
    options_clear(&o);
    SettingsFile cfg;
    mac_cfg_set(&cfg, "scale_mode", "fit");
    mac_cfg_set(&cfg, "filter", "sharp");
    mac_cfg_set(&cfg, "aspect_play_4_3", "1");
    int32_t policy = -1, filter = -1, aspect = -1;
    startup_options(&o, &cfg, &policy, &filter, &aspect);
    present_set_options(policy, filter, aspect);
    ASSERT_EQ(startup_window(&o, &cfg), 0);
    // Reads back into the same variables, so the checks below see what the presentation holds now
    // and not what startup_options returned. The 3 is the default bit 0 plus bit 1 from
    // aspect_play_4_3.
    present_get_options(&policy, &filter, &aspect);
    EXPECT_EQ(policy, 1);
    EXPECT_EQ(filter, 1);
    EXPECT_EQ(aspect, 3);
    // The presentation is shared by the whole process; without this, fit and sharp would carry
    // over into later tests.
    present_reset();
    present_set_options(0, 0, 0);
}

TEST_F(Startup, TheProfileAndTheMapZoomFromOptionsAndSettings) {
    StartOptions o;
    options_clear(&o);
    SettingsFile cfg;
    EXPECT_EQ(startup_profile(&o, &cfg), 0);
    mac_cfg_set(&cfg, "graphics", "dos");
    EXPECT_EQ(startup_profile(&o, &cfg), 1);
    // 0 is a real choice here and beats the "dos" setting, so a cleared StartOptions must hold
    // some other value to mean "not given".
    o.graphics = 0;
    EXPECT_EQ(startup_profile(&o, &cfg), 0);
    struct Case {
        const char *map_zoom, *zoom;
        int32_t want;
    };
    // A readable map_zoom wins over zoom, even when it is 0. The zoom key uses a different scale:
    // "-1" alone gives level -2. A map_zoom of "3" does not come through as 3; the result is 2.
    const Case cases[] = {{nullptr, nullptr, 0}, {"0", "1", 0},   {"3", "1", 2},
                          {nullptr, "-1", -2},   {"-1", "1", -1}, {"2", nullptr, 2},
                          {"x", "0", 0}};
    for (const Case &c : cases) {
        SettingsFile z;
        // A null entry leaves the key out altogether, which is not the same case as a key with an
        // unreadable value.
        if (c.map_zoom) mac_cfg_set(&z, "map_zoom", c.map_zoom);
        if (c.zoom) mac_cfg_set(&z, "zoom", c.zoom);
        EXPECT_EQ(startup_zoom_level(&o, &z), c.want) << (c.map_zoom ? c.map_zoom : "-");
    }
    // Zero and negative numbers are valid levels, so no value of zoom could mean "not given"; a
    // separate flag says so. The option is used as it stands: 1 stays 1.
    o.zoom_given = 1;
    o.zoom = 1;
    SettingsFile z;
    mac_cfg_set(&z, "map_zoom", "-2");
    EXPECT_EQ(startup_zoom_level(&o, &z), 1);
}

// A failure after the window exists ends with status 2 and saves nothing.
TEST_F(Startup, AFailedStartSavesNoSettingsEvenWithAWindow) {
    // Static because the hook is a plain function pointer: the unary plus converts the lambda,
    // which works only without captures. It is set to 0 again below in case the test runs more
    // than once in a process.
    static int saves = 0;
    saves = 0;
    ASSERT_EQ(hm_create_window(1, 0, 0, 0), 0);
    hm_set_settings_hook(+[] { ++saves; });
    EXPECT_EXIT_STATUS(fail("zan.exe could not be loaded."), 2);
    EXPECT_EQ(saves, 0);
}

TEST_F(Startup, DumpFoldersMustExist) {
    dir.mkdir("frames");
    dir.write("afile", "");
    StartOptions o;
    options_clear(&o);
    char message[256] = "";
    // With neither option given there is nothing to check, and the call succeeds.
    EXPECT_EQ(startup_dump_folders(&o, message, sizeof message), 0);
    std::snprintf(o.dump_frames, sizeof o.dump_frames, "%s", dir.at("frames").c_str());
    // A path that exists but is a plain file is refused with the same words as a missing one.
    std::snprintf(o.dump_presented, sizeof o.dump_presented, "%s", dir.at("afile").c_str());
    EXPECT_EQ(startup_dump_folders(&o, message, sizeof message), -1);
    EXPECT_EQ(message, "The --dump-presented directory " + dir.at("afile") + " does not exist.");
    // Both options are bad from here on, and the message names --dump-frames, so that one is
    // checked first.
    std::snprintf(o.dump_frames, sizeof o.dump_frames, "%s", dir.at("none").c_str());
    EXPECT_EQ(startup_dump_folders(&o, message, sizeof message), -1);
    EXPECT_EQ(message, "The --dump-frames directory " + dir.at("none") + " does not exist.");
}

// Little-endian words of the image, for damaging a copy in place.
uint16_t word_at(const std::string &b, size_t at) {
    // The casts to uint8_t matter where char is signed: a byte of 80h or more would otherwise be
    // sign-extended and spoil the high half. The bytes 04 80 give 8004h.
    return static_cast<uint16_t>(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}
// Counterpart of word_at, low byte first. It overwrites two bytes and never changes the length;
// the caller must keep at + 1 inside the string.
void put_word(std::string &b, size_t at, uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

// Files of the right size whose module is not the game's layout are refused
// before anything reads a fixed address of the game (nothing is loaded).
TEST_F(Startup, AModuleOfAnotherLayoutIsRefusedBeforeItIsRead) {
    const std::string &good = game_exe_bytes();
    // The word at 3Ch of the file says where the NE header starts. The segment and resource table
    // offsets below are relative to that header, not to the file.
    const size_t ne = word_at(good, 0x3C);
    const size_t segtab = ne + word_at(good, ne + 0x22);
    // Segments are numbered from 1 and each table entry takes 8 bytes, so segment 1 is at segtab
    // and segment 133 at segtab + 1056.
    const auto seg_entry = [&](int n) { return segtab + 8 * size_t(n - 1); };
    // The table opens with a shift word, so the types start 2 bytes in. A type takes 8 bytes plus
    // 12 for each of its resources: with one resource, the next type is 20 bytes on. A zero word
    // ends the list.
    const size_t restab = ne + word_at(good, ne + 0x24);

    struct Case {
        const char *what;
        // Edits a copy of the image in place. It must keep the length, so that the module's layout
        // is the only thing wrong.
        std::function<void(std::string &)> damage;
    } cases[] = {
        {"a data segment marked as code",
         [&](std::string &b) {
             // Bit 0 of the flags word at offset 4 of an entry marks a data segment; clearing it
             // turns segment 70 into code.
             put_word(b, seg_entry(70) + 4, word_at(b, seg_entry(70) + 4) & ~1);
         }},
        {"a code segment marked as data",
         [&](std::string &b) { put_word(b, seg_entry(3) + 4, word_at(b, seg_entry(3) + 4) | 1); }},
        {"five segments", [&](std::string &b) { put_word(b, ne + 0x1C, 5); }},
        {"another automatic data segment", [&](std::string &b) { put_word(b, ne + 0x0E, 132); }},
        {"an automatic data segment too small for the stack",
         [&](std::string &b) { put_word(b, seg_entry(133) + 6, 0x8000); }},
        {"an automatic data segment without its initialised data",
         [&](std::string &b) { put_word(b, seg_entry(133) + 2, 0x0100); }},
        {"a data segment too small for the display's static colours",
         [&](std::string &b) {
             // Segment 91 (selector 12D0h) holds them at 0066h.
             put_word(b, seg_entry(91) + 6, 0x0080);
         }},
        {"no menu 128",
         [&](std::string &b) {
             // The first type of the resource table after the shift word: walk to MENU.
             for (size_t t = restab + 2; word_at(b, t) != 0; t += 8 + 12 * word_at(b, t + 2))
                 if (word_at(b, t) == 0x8004) put_word(b, t, 0x8007);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string bad = good;
        c.damage(bad);
        NeModule module;
        const int got = startup_load(reinterpret_cast<const uint8_t *>(bad.data()), &module);
        // This code means that the module was readable but is not the game's, unlike the -1
        // expected below for an image that does not parse.
        EXPECT_EQ(got, kLoadUnsupported);
    }
    // Truncated and padded back to the pinned size: the header is gone.
    std::string cut = good.substr(0, 0x30);
    // startup_load receives a pointer without a length, so the buffer must stay as long as the
    // real file. Only 30h bytes survive, which ends before 3Ch, so the header offset reads as 0.
    cut.resize(good.size(), 0);
    NeModule module;
    EXPECT_EQ(startup_load(reinterpret_cast<const uint8_t *>(cut.data()), &module), -1);
}

TEST_F(Startup, TheSyntheticExeLoadsWithTheGamesLayout) {
    const std::string &exe = game_exe_bytes();
    NeModule module;
    ASSERT_EQ(startup_load(reinterpret_cast<const uint8_t *>(exe.data()), &module), 0);
    EXPECT_EQ(module.segment_count, 133);
    EXPECT_EQ(module.auto_data_segment, 133);
    EXPECT_EQ(module.segments[1].selector, 0x1000);
    // Selectors go up by 8 per segment from 1000h: segment 133 gets 1000h + 132 * 8 = 1420h. The
    // segments array is indexed from 1 like the segment numbers.
    EXPECT_EQ(module.segments[133].selector, 0x1420);
    for (uint16_t id :
         {129, 130, 131, 135, 136, 137, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 151, 666})
        EXPECT_NE(ne_find_resource(&module, 5, id), nullptr) << "dialog " << id;
    // Resource types go by their Windows numbers: 4 is a menu, 9 an accelerator table, 14 an icon
    // group and 12 a cursor group.
    EXPECT_NE(ne_find_resource(&module, 4, 128), nullptr);
    EXPECT_NE(ne_find_resource(&module, 9, 128), nullptr);
    EXPECT_NE(ne_find_resource(&module, 14, 128), nullptr);
    for (uint16_t id = 129; id <= 143; ++id) EXPECT_NE(ne_find_resource(&module, 12, id), nullptr);

    char message[256], caption[64];
    // Reads the texts out of the emulated memory, so it works only after the successful load
    // above.
    ASSERT_TRUE(startup_second_start_texts(message, caption));
    EXPECT_STREQ(message, kGameSecondStartText);
    EXPECT_STREQ(caption, kGameSecondStartCaption);
    // The texts must end within their limits and not be empty.
    mem_wr8(vm_addr(kSelDgroup, 0x0076), 0);
    // The zero byte just written makes the text at 0076h empty, which is refused.
    EXPECT_FALSE(startup_second_start_texts(message, caption));
    // Fills 0076h to 00B5h, as many bytes as the caption buffer has. No terminator is left within
    // the limit, so the text must be refused and not cut short.
    for (uint16_t i = 0; i < 64; ++i) mem_wr8(vm_addr(kSelDgroup, uint16_t(0x0076 + i)), 'c');
    EXPECT_FALSE(startup_second_start_texts(message, caption));
    // The load also changed the emulated machine and the loader's own state, which outlive the
    // local module; both are cleared for later tests.
    vm_init();
    ne_forget();
}

// A scripted run starts from fixed values: the defaults, or what the
// variables give when they read right; without ZAN64_EVENTS nothing is fixed.
TEST_F(Startup, AScriptedRunTakesItsBootOffsetAndLocalTimeFromFixedValues) {
    struct Case {
        const char *events, *units, *when;
        bool scripted;
        uint32_t want_units;
        int64_t want_seconds;
    };
    // An empty ZAN64_EVENTS still counts as scripted; only an unset one does not. Units must be 0
    // to 32767 with nothing after the digits, and dates must exist and lie in 1980 to 2099. Each
    // value falls back on its own: in the last row 7 is kept although 2001 had no 29 February.
    // Times count as seconds since 1970 with no zone shift, so 1980 begins at 315532800.
    const Case cases[] = {
        {nullptr, "5", "2001-02-03 04:05:06", false, 0, 0},
        {"", nullptr, nullptr, true, kScriptedBootUnits, kScriptedLocalTime},
        {"0:key:38:a", "0", "1980-01-01 00:00:00", true, 0, 315532800},
        {"", "32767", "2099-12-31 23:59:59", true, 32767, 4102444799},
        {"", "32768", "2001-02-30 10:00:00x", true, kScriptedBootUnits, kScriptedLocalTime},
        {"", "-1", "1979-12-31 23:59:59", true, kScriptedBootUnits, kScriptedLocalTime},
        {"", "12 ", "2001-13-01 00:00:00", true, kScriptedBootUnits, kScriptedLocalTime},
        {"", "", "2001-02-03 24:00:00", true, kScriptedBootUnits, kScriptedLocalTime},
        {"", "7", "2001-02-29 10:00:00", true, 7, kScriptedLocalTime},
    };
    // Null removes the variable, since unset and empty are different cases in the table.
    auto set = [](const char *name, const char *value) {
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.units ? c.units : "-") + " " + (c.when ? c.when : "-"));
        set("ZAN64_EVENTS", c.events);
        set("ZAN64_BOOT_UNITS", c.units);
        set("ZAN64_LOCAL_TIME", c.when);
        // Both start at 0, so the first case also shows that an unscripted run ignores readable
        // values.
        uint32_t units = 0;
        int64_t seconds = 0;
        EXPECT_EQ(startup_scripted_clock(&units, &seconds), c.scripted);
        EXPECT_EQ(units, c.want_units);
        EXPECT_EQ(seconds, c.want_seconds);
    }
    set("ZAN64_EVENTS", nullptr);
    set("ZAN64_BOOT_UNITS", nullptr);
    set("ZAN64_LOCAL_TIME", nullptr);
}

// The menu picture is an application resource: a PNG that our reader and
// libpng read alike, with sides that are multiples of 4 and at most 512,
// handed to windowless mode reduced by 4 each way.
TEST_F(Startup, TheWindowlessMenuPictureIsBuiltIn) {
    int32_t length = 0;
    const uint8_t *png = startup_resource("zan-winmenu-bg", "png", &length);
    ASSERT_NE(png, nullptr);
    ASSERT_GT(length, 0);
    PngImage img{};
    ASSERT_EQ(png_decode(png, size_t(length), 512, &img, nullptr, 0), 0);
    EXPECT_EQ(img.width % 4, 0);
    EXPECT_EQ(img.height % 4, 0);
    const std::vector<uint32_t> oracle = libpng_pixels(png, size_t(length));
    // Must stop the test on a mismatch: the comparison below reads as many pixels from img as the
    // oracle holds and would run past the end of a smaller picture.
    ASSERT_EQ(oracle.size(), size_t(img.width) * img.height);
    EXPECT_TRUE(std::equal(oracle.begin(), oracle.end(), img.pixels));
    // Copied before the image is released, because the sizes are needed again for the reduced
    // picture.
    const int32_t w = img.width, h = img.height;
    png_free(&img);

    // Drops a picture left from before, so the one found below can only come from
    // startup_menu_picture.
    pwl_menu_png(nullptr, 0);
    startup_menu_picture();
    int32_t mw = 0, mh = 0;
    EXPECT_EQ(pwl_menu_image(&mw, &mh), 1);
    EXPECT_EQ(mw, w / 4);
    EXPECT_EQ(mh, h / 4);
    pwl_menu_png(nullptr, 0);

    // Name and type must both match. A failed lookup also sets the length to 0, replacing the
    // positive one left by the first call.
    EXPECT_EQ(startup_resource("zan-winmenu-bg", "bmp", &length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(startup_resource("zan-other", "png", &length), nullptr);
}

}  // namespace startup_test_cpp
