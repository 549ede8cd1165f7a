// Input arrival: the view's events through the host's handlers (the same
// road the GTK window and the scripted input take) into the input ring, and
// the arrival rules themselves on synthetic events: held modifiers and the
// host chords, a key held while the focus leaves and comes back, Alt+Tab,
// automatic repeat, a French layout's characters, the wheel over the map,
// button latches across frames and the pointer at the view's edges and bars.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/host/host_cursor.h"
#include "platform/host/host_input.h"
#include "platform/host/host_keys.h"
#include "platform/host/host_script.h"
#include "platform/host/host_time.h"
#include "platform/host/host_view.h"
#include "platform/host/host_window.h"
#include "present/map/pmap.h"
#include "present/map/pmap_state.h"
#include "present/present_core.h"
#include "present/present_host.h"
#include "present/present_input.h"
#include "tests/support/zan_test.h"

namespace present_input_test_cpp {

struct Rec {
    uint16_t type, vk, scan;
    int16_t character;
    int16_t x, y;
    uint16_t buttons;
    uint8_t frame;
    bool operator==(const Rec &) const = default;
};

std::ostream &operator<<(std::ostream &o, const Rec &r) {
    char text[112];
    std::snprintf(text, sizeof text, "{%u vk %#x scan %#x ch %#x at %d,%d buttons %u frame %u}",
                  r.type, r.vk, r.scan, static_cast<uint16_t>(r.character), r.x, r.y, r.buttons,
                  r.frame);
    return o << text;
}

constexpr uint16_t kDown = 1, kUp = 2, kChar = 3, kMove = 4, kLeftDown = 5, kLeftUp = 6,
                   kRightDown = 7, kRightUp = 8;

Rec key(uint16_t type, uint16_t vk, uint16_t scan, int ch = 0) {
    return Rec{type, vk, scan, static_cast<int16_t>(ch ? 0x8000 | ch : 0), 0, 0, 0, 0};
}
Rec mouse(uint16_t type, int x, int y, uint16_t buttons, uint8_t frame = 0, int ch = 0) {
    return Rec{type,
               0,
               0,
               static_cast<int16_t>(ch),
               static_cast<int16_t>(x),
               static_cast<int16_t>(y),
               buttons,
               frame};
}

std::vector<Rec> records(const InputArrival &a) {
    std::vector<Rec> out;
    for (int32_t i = 0; i < a.count; ++i) {
        const HostEvent &e = a.ev[i];
        out.push_back(Rec{e.type, e.vk, e.scan, e.character, e.x, e.y, e.buttons, e.frame});
    }
    return out;
}

std::vector<Rec> drain() {
    std::vector<Rec> got;
    HostEvent e;
    while (host_poll_event(&e))
        got.push_back(Rec{e.type, e.vk, e.scan, e.character, e.x, e.y, e.buttons, e.frame});
    return got;
}

// XKB key codes of a PC keyboard and X key symbols.
constexpr int32_t kCodeA = 38, kCodeQ = 24, kCodeE = 26, kCode2 = 11, kCodeTab = 23;
constexpr int32_t kCodeReturn = 36, kCodeShiftL = 50, kCodeShiftR = 62, kCodeCtrlL = 37,
                  kCodeAltL = 64, kCodeBackSpace = 22, kCodeCaps = 66;
constexpr uint32_t kSymShiftL = 0xFFE1, kSymShiftR = 0xFFE2, kSymCtrlL = 0xFFE3, kSymAltL = 0xFFE9,
                   kSymReturn = 0xFF0D, kSymBackSpace = 0xFF08, kSymTab = 0xFF09, kSymCaps = 0xFFE5;

class PresentInput : public ZanTest {
  protected:
    std::vector<uint8_t> screen_ = std::vector<uint8_t>(640 * 480, 1);
    std::vector<uint8_t> palette_ = std::vector<uint8_t>(768, 0);
    int fullscreen_asks_ = 0;

    void SetUp() override {
        ZanTest::SetUp();
        present_reset();
        present_set_options(0, 0, 0);
        host_set_present_hooks(present_host_hooks());
        headless_set_screen(2560, 1600, 1, 60);
        ASSERT_EQ(hm_create_window(0, 1280, 960, 0), 0);  // the screen at 2x
        present_frame();
        pump();
        drain();
    }
    void TearDown() override {
        pi_set_layer(nullptr);
        present_reset();
        host_set_present_hooks(nullptr);
        ZanTest::TearDown();
    }
    void present_frame() {
        DirtyRect whole{0, 0, 640, 480};
        present_core_frame(screen_.data(), 640, 480, palette_.data(), &whole);
    }
    // A key of the keyboard through the view's handler.
    static bool press(int32_t code, uint32_t keysym, uint32_t text, uint8_t flags = 0,
                      uint32_t plain = 0, uint8_t repeat = 0) {
        ViewEvent v;
        v.kind = ViewEventKind::KeyDown;
        v.code = code;
        v.keysym = keysym;
        v.text = text;
        v.plain = plain ? plain : text;
        v.flags = flags;
        v.repeat = repeat;
        return view_event(v);
    }
    static bool release(int32_t code, uint32_t keysym, uint8_t flags = 0) {
        ViewEvent v;
        v.kind = ViewEventKind::KeyUp;
        v.code = code;
        v.keysym = keysym;
        v.flags = flags;
        return view_event(v);
    }
    static void point(ViewEventKind kind, double x, double y, uint8_t flags = 0) {
        ViewEvent v;
        v.kind = kind;
        v.x = x;
        v.y = y;
        v.flags = flags;
        view_event(v);
    }
};

TEST_F(PresentInput, ModifiersAreHeldBackUntilTheyAreKnownNotToBeAChord) {
    // Shift alone reaches the game at its release, down and up.
    press(kCodeShiftL, kSymShiftL, 0);
    EXPECT_EQ(drain(), std::vector<Rec>{});
    release(kCodeShiftL, kSymShiftL, kViewShift);
    EXPECT_EQ(drain(), (std::vector<Rec>{key(kDown, 0x10, 0x2A), key(kUp, 0x10, 0x2A)}));

    // Held, then sent before the key they go with.
    press(kCodeShiftL, kSymShiftL, 0);
    press(kCodeA, 'A', 'A', kViewShift);
    release(kCodeA, 'A', kViewShift);
    release(kCodeShiftL, kSymShiftL, kViewShift);
    EXPECT_EQ(drain(), (std::vector<Rec>{key(kDown, 0x10, 0x2A), key(kDown, 0x41, 0x1E, 'A'),
                                         key(kUp, 0x41, 0x1E), key(kUp, 0x10, 0x2A)}));

    // The right Shift while the left one is held adds nothing; the first
    // release sends Shift down and up, the second a Shift up.
    press(kCodeShiftL, kSymShiftL, 0);
    press(kCodeShiftR, kSymShiftR, 0, kViewShift);
    release(kCodeShiftL, kSymShiftL, kViewShift);
    release(kCodeShiftR, kSymShiftR, kViewShift);
    EXPECT_EQ(drain(), (std::vector<Rec>{key(kDown, 0x10, 0x2A), key(kUp, 0x10, 0x2A),
                                         key(kUp, 0x10, 0x36)}));
}

TEST_F(PresentInput, HostChordsNeverReachTheGame) {
    int32_t profile_asked = -1;
    static int32_t *asked;
    asked = &profile_asked;
    hm_set_profile_hook(+[](int32_t p) { *asked = p; });

    // Ctrl+Shift+Backspace asks for the other profile: nothing reaches the
    // game, neither the presses nor the releases. (Without DOS data the
    // switch is refused: a message once.)
    press(kCodeCtrlL, kSymCtrlL, 0);
    press(kCodeShiftL, kSymShiftL, 0, kViewControl);
    press(kCodeBackSpace, kSymBackSpace, 8, kViewControl | kViewShift);
    release(kCodeBackSpace, kSymBackSpace, kViewControl | kViewShift);
    release(kCodeShiftL, kSymShiftL, kViewControl | kViewShift);
    release(kCodeCtrlL, kSymCtrlL, kViewControl);
    EXPECT_EQ(drain(), std::vector<Rec>{});
    EXPECT_EQ(headless_alert_count(), 1);
    EXPECT_EQ(profile_asked, -1);

    // Alt+Return toggles full screen once, held or not. (The keys stay down
    // across full screen's notices.)
    headless_set_key_down(kCodeAltL, true);
    headless_set_key_down(kCodeReturn, true);
    press(kCodeAltL, kSymAltL, 0);
    press(kCodeReturn, kSymReturn, 13, kViewAlt);
    press(kCodeReturn, kSymReturn, 13, kViewAlt, 0, 1);
    press(kCodeReturn, kSymReturn, 13, kViewAlt, 0, 1);
    EXPECT_EQ(g_full, 1);  // the will-notice came at once
    pump();
    headless_set_key_down(kCodeAltL, false);
    headless_set_key_down(kCodeReturn, false);
    release(kCodeReturn, kSymReturn, kViewAlt);
    release(kCodeAltL, kSymAltL, kViewAlt);
    pump();
    EXPECT_EQ(g_full, 1);
    EXPECT_EQ(drain(), std::vector<Rec>{});
}

TEST_F(PresentInput, AMenuKeyEquivalentSpendsTheModifiersHeldForIt) {
    // Ctrl and Shift held, then a key the menus take: neither the key nor the
    // modifiers reach the game, at their presses or their releases.
    press(kCodeCtrlL, kSymCtrlL, 0);
    press(kCodeShiftL, kSymShiftL, 0, kViewControl);
    press(kCodeQ, 'Q', 0x11, kViewControl | kViewShift | kViewCommand, 'Q');
    release(kCodeQ, 'Q', kViewControl | kViewShift | kViewCommand);
    release(kCodeShiftL, kSymShiftL, kViewControl | kViewShift);
    release(kCodeCtrlL, kSymCtrlL, kViewControl);
    EXPECT_EQ(drain(), std::vector<Rec>{});
    // The next Ctrl is the game's again.
    press(kCodeCtrlL, kSymCtrlL, 0);
    release(kCodeCtrlL, kSymCtrlL, kViewControl);
    EXPECT_EQ(drain(), (std::vector<Rec>{key(kDown, 0x11, 0x1D), key(kUp, 0x11, 0x1D)}));
}

TEST_F(PresentInput, AChangeOfSeveralModifierKeysGoesInTheTablesOrder) {
    auto modifiers = [](uint32_t device, uint8_t flags, int32_t code = -1) {
        ViewEvent v;
        v.kind = ViewEventKind::Modifiers;
        v.device = device;
        v.flags = flags;
        v.code = code;
        view_event(v);
    };
    // Right Control and left Shift at once: Shift comes before Control (the
    // table's order), both held back until the A key.
    modifiers(kDevRightControl | kDevLeftShift, kViewShift | kViewControl);
    EXPECT_EQ(drain(), std::vector<Rec>{});
    press(kCodeA, 'A', 0x01, kViewShift | kViewControl, 'A');
    modifiers(0, 0);
    release(kCodeA, 'A');
    EXPECT_EQ(drain(), (std::vector<Rec>{key(kDown, 0x10, 0x2A), key(kDown, 0x11, 0x11D),
                                         key(kDown, 0x41, 0x1E, 0x01), key(kUp, 0x10, 0x2A),
                                         key(kUp, 0x11, 0x11D), key(kUp, 0x41, 0x1E)}));
    // The same bits again change nothing; Caps Lock's change is a press and a release.
    modifiers(0, 0, kCodeCaps);
    EXPECT_EQ(drain(), (std::vector<Rec>{key(kDown, 0x14, 0x3A), key(kUp, 0x14, 0x3A)}));
}

TEST_F(PresentInput, LosingTheFocusForgetsHeldModifiersAndTheChord) {
    auto k = [](uint8_t down, uint16_t vk, uint16_t scan, uint8_t mods = 0) {
        KeyArrival a;
        a.down = down, a.vk = vk, a.scan = scan, a.modifiers = mods;
        return a;
    };
    InputArrival a;
    pi_arrive_key(k(1, 0x11, 0x1D, 2), &a);
    pi_arrive_key(k(1, 0x10, 0x2A, 6), &a);
    pi_arrive_key(k(1, 0xBB, 0x0D, 6), &a);
    EXPECT_EQ(a.action, kArriveZoomIn);
    // Nothing was down for the game: the focus loss sends nothing.
    pi_arrive_focus_lost(&a);
    EXPECT_EQ(records(a), std::vector<Rec>{});
    // The "=" key is no longer a chord in progress, and the modifiers are
    // no longer held: a press is the game's, a Shift release is sent alone.
    pi_arrive_key(k(1, 0xBB, 0x0D), &a);
    EXPECT_EQ(records(a), (std::vector<Rec>{key(kDown, 0xBB, 0x0D)}));
    pi_arrive_key(k(0, 0x10, 0x2A), &a);
    EXPECT_EQ(records(a), (std::vector<Rec>{key(kUp, 0x10, 0x2A)}));
}

TEST_F(PresentInput, ChordsAndReleasesAsArrivalSeesThem) {
    struct Step {
        KeyArrival k;
        std::vector<Rec> want;
        int32_t action, steps;
    };
    auto k = [](uint8_t down, uint16_t vk, uint16_t scan, uint8_t mods = 0, uint8_t rep = 0) {
        KeyArrival a;
        a.down = down, a.vk = vk, a.scan = scan, a.modifiers = mods, a.repeat = rep;
        return a;
    };
    const std::vector<Step> steps = {
        // Ctrl and Shift held, then the zoom keys: actions, no records.
        {k(1, 0x11, 0x1D, 2), {}, 0, 0},
        {k(1, 0x10, 0x2A, 6), {}, 0, 0},
        {k(1, 0xBB, 0x0D, 6), {}, kArriveZoomIn, 1},
        {k(1, 0xBB, 0x0D, 6, 1), {}, 0, 0},  // its repeat: nothing
        {k(0, 0xBB, 0x0D), {}, 0, 0},
        {k(1, 0x6D, 0x4A, 6), {}, kArriveZoomOut, 1},
        {k(0, 0x6D, 0x4A), {}, 0, 0},
        {k(1, 0x2D, 0x52, 6), {}, kArriveZoomNormal, 1},  // keypad Insert
        {k(0, 0x2D, 0x52), {}, 0, 0},
        {k(0, 0x10, 0x2A), {}, 0, 0},  // consumed: nothing
        {k(1, 0x10, 0x2A, 6), {}, 0, 0},
        // The Insert key is no chord: the modifiers held go first.
        {k(1, 0x2D, 0x152, 6),
         {key(kDown, 0x11, 0x1D), key(kDown, 0x10, 0x2A), key(kDown, 0x2D, 0x152)},
         0,
         0},
        {k(0, 0x2D, 0x152), {key(kUp, 0x2D, 0x152)}, 0, 0},
        {k(0, 0x10, 0x2A), {key(kUp, 0x10, 0x2A)}, 0, 0},
        {k(0, 0x11, 0x1D), {key(kUp, 0x11, 0x1D)}, 0, 0},
        // Alt+F4 asks to exit; not while F4 is already down.
        {k(1, 0x12, 0x38, 1), {}, 0, 0},
        {k(1, 0x73, 0x3E, 1), {}, kArriveExit, 0},
        {k(0, 0x73, 0x3E), {}, 0, 0},
        {k(0, 0x12, 0x38), {}, 0, 0},
        // Auto-repeat of an ordinary key is sent like its first press.
        {k(1, 0x41, 0x1E), {key(kDown, 0x41, 0x1E)}, 0, 0},
        {k(1, 0x41, 0x1E, 0, 1), {key(kDown, 0x41, 0x1E)}, 0, 0},
        {k(0, 0x41, 0x1E), {key(kUp, 0x41, 0x1E)}, 0, 0},
        // A release is sent even when the game never saw the press.
        {k(0, 0x42, 0x30), {key(kUp, 0x42, 0x30)}, 0, 0},
        // Alt+Return spends only the held Alt: the Shift held beside it still
        // reaches the game at its release.
        {k(1, 0x10, 0x2A, 4), {}, 0, 0},
        {k(1, 0x12, 0x38, 5), {}, 0, 0},
        {k(1, 0x0D, 0x1C, 5), {}, kArriveFullScreen, 0},
        {k(0, 0x0D, 0x1C), {}, 0, 0},
        {k(0, 0x12, 0x38), {}, 0, 0},
        {k(0, 0x10, 0x2A), {key(kDown, 0x10, 0x2A), key(kUp, 0x10, 0x2A)}, 0, 0},
        // Home, the 0 key and keypad 0 give the normal zoom.
        {k(1, 0x11, 0x1D, 2), {}, 0, 0},
        {k(1, 0x10, 0x2A, 6), {}, 0, 0},
        {k(1, 0x24, 0x147, 6), {}, kArriveZoomNormal, 1},
        {k(0, 0x24, 0x147), {}, 0, 0},
        {k(1, 0x30, 0x0B, 6), {}, kArriveZoomNormal, 1},
        {k(0, 0x30, 0x0B), {}, 0, 0},
        {k(1, 0x60, 0x52, 6), {}, kArriveZoomNormal, 1},
        {k(0, 0x60, 0x52), {}, 0, 0},
        {k(0, 0x10, 0x2A), {}, 0, 0},
        {k(0, 0x11, 0x1D), {}, 0, 0},
        // With Alt down no Ctrl+Shift chord: Shift and Ctrl are not held
        // back, and Backspace is the game's.
        {k(1, 0x12, 0x38, 1), {}, 0, 0},
        {k(1, 0x10, 0x2A, 5), {key(kDown, 0x12, 0x38), key(kDown, 0x10, 0x2A)}, 0, 0},
        {k(1, 0x11, 0x1D, 7), {key(kDown, 0x11, 0x1D)}, 0, 0},
        {k(1, 0x08, 0x0E, 7), {key(kDown, 0x08, 0x0E)}, 0, 0},
        {k(0, 0x08, 0x0E), {key(kUp, 0x08, 0x0E)}, 0, 0},
        {k(0, 0x11, 0x1D), {key(kUp, 0x11, 0x1D)}, 0, 0},
        {k(0, 0x10, 0x2A), {key(kUp, 0x10, 0x2A)}, 0, 0},
        {k(0, 0x12, 0x38), {key(kUp, 0x12, 0x38)}, 0, 0},
        // Only the virtual key's low byte is the game's.
        {k(1, 0x141, 0x1E), {key(kDown, 0x41, 0x1E)}, 0, 0},
        {k(0, 0x141, 0x1E), {key(kUp, 0x41, 0x1E)}, 0, 0},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        InputArrival a;
        pi_arrive_key(steps[i].k, &a);
        EXPECT_EQ(records(a), steps[i].want);
        EXPECT_EQ(a.action, steps[i].action);
        EXPECT_EQ(a.steps, steps[i].steps);
    }
}

TEST_F(PresentInput, LayoutsDecideLettersAndCharacters) {
    struct Case {
        const char *what;
        int32_t code;
        uint32_t keysym, text, plain;
        uint8_t flags;
        std::vector<Rec> want;
    };
    const Case cases[] = {
        // French: the key of the US Q types a; with Shift it is the A key with an A.
        {"fr a", kCodeQ, 'a', 'a', 'a', 0, {key(kDown, 0x41, 0x10, 'a'), key(kUp, 0x41, 0x10)}},
        {"fr Shift+a",
         kCodeQ,
         'A',
         'A',
         'A',
         kViewShift,
         {key(kDown, 0x10, 0x2A), key(kDown, 0x41, 0x10, 'A'), key(kUp, 0x41, 0x10)}},
        // French é on the 2 key: the digit key with its character, no modifier.
        {"fr é", kCode2, 0xE9, 0xE9, 0xE9, 0, {key(kDown, 0x32, 0x03, 0xE9), key(kUp, 0x32, 0x03)}},
        // Alt+E: the key's own character.
        {"Alt+E",
         kCodeE,
         'e',
         0x1B,
         'e',
         kViewAlt,
         {key(kDown, 0x12, 0x38), key(kDown, 0x45, 0x12, 'e'), key(kUp, 0x45, 0x12)}},
        // Ctrl+Return types a line feed.
        {"Ctrl+Return",
         kCodeReturn,
         kSymReturn,
         0x0D,
         0x0D,
         kViewControl,
         {key(kDown, 0x11, 0x1D), key(kDown, 0x0D, 0x1C, 0x0A), key(kUp, 0x0D, 0x1C)}},
        // A character Windows-1252 lacks: the key alone.
        {"€ of AltGr",
         kCodeE,
         0x20AC,
         0x20AC,
         'e',
         0,
         {key(kDown, 0x45, 0x12, 0x80), key(kUp, 0x45, 0x12)}},
        {"Ł", kCodeA, 0x1A3, 0x141, 'a', 0, {key(kDown, 0x41, 0x1E), key(kUp, 0x41, 0x1E)}},
        // The keys whose character is their own: Tab, BackSpace (DEL with
        // Ctrl), Escape, keypad Enter (a line feed with Ctrl).
        {"Tab",
         kCodeTab,
         kSymTab,
         0x09,
         0x09,
         0,
         {key(kDown, 0x09, 0x0F, 0x09), key(kUp, 0x09, 0x0F)}},
        {"BackSpace",
         kCodeBackSpace,
         kSymBackSpace,
         0x08,
         0x08,
         0,
         {key(kDown, 0x08, 0x0E, 0x08), key(kUp, 0x08, 0x0E)}},
        {"Ctrl+BackSpace",
         kCodeBackSpace,
         kSymBackSpace,
         0x08,
         0x08,
         kViewControl,
         {key(kDown, 0x11, 0x1D), key(kDown, 0x08, 0x0E, 0x7F), key(kUp, 0x08, 0x0E)}},
        {"Escape", 9, 0xFF1B, 0x1B, 0x1B, 0, {key(kDown, 0x1B, 0x01, 0x1B), key(kUp, 0x1B, 0x01)}},
        {"keypad Enter",
         104,
         0xFF8D,
         0x0D,
         0x0D,
         0,
         {key(kDown, 0x0D, 0x11C, 0x0D), key(kUp, 0x0D, 0x11C)}},
        {"Ctrl+keypad Enter",
         104,
         0xFF8D,
         0x0D,
         0x0D,
         kViewControl,
         {key(kDown, 0x11, 0x1D), key(kDown, 0x0D, 0x11C, 0x0A), key(kUp, 0x0D, 0x11C)}},
        // A function key types nothing, nor does a character of the private
        // range that function keys use.
        {"F1", 67, 0xFFBE, 0, 0, 0, {key(kDown, 0x70, 0x3B), key(kUp, 0x70, 0x3B)}},
        {"F2 private",
         68,
         0xFFBF,
         0xF705,
         0xF705,
         0,
         {key(kDown, 0x71, 0x3C), key(kUp, 0x71, 0x3C)}},
        // Ctrl+A types the control character 1; Ctrl+Space a NUL, which is none.
        {"Ctrl+A",
         kCodeA,
         'a',
         0x01,
         'a',
         kViewControl,
         {key(kDown, 0x11, 0x1D), key(kDown, 0x41, 0x1E, 0x01), key(kUp, 0x41, 0x1E)}},
        {"Ctrl+Space",
         65,
         ' ',
         0,
         ' ',
         kViewControl,
         {key(kDown, 0x11, 0x1D), key(kDown, 0x20, 0x39), key(kUp, 0x20, 0x39)}},
        // With Alt and Ctrl the character is the one typed, not the key's own.
        {"Ctrl+Alt+E",
         kCodeE,
         'e',
         0x05,
         'e',
         kViewAlt | kViewControl,
         {key(kDown, 0x12, 0x38), key(kDown, 0x11, 0x1D), key(kDown, 0x45, 0x12, 0x05),
          key(kUp, 0x45, 0x12)}},
        // Shift+Tab comes as ISO_Left_Tab.
        {"Shift+Tab",
         kCodeTab,
         0xFE20,
         0,
         0,
         kViewShift,
         {key(kDown, 0x10, 0x2A), key(kDown, 0x09, 0x0F, 0x09), key(kUp, 0x09, 0x0F)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t shift = (c.flags & kViewShift) ? kSymShiftL : 0;
        const uint32_t ctrl = (c.flags & kViewControl) ? kSymCtrlL : 0;
        const uint32_t alt = (c.flags & kViewAlt) ? kSymAltL : 0;
        if (shift) press(kCodeShiftL, shift, 0);
        if (alt) press(kCodeAltL, alt, 0);
        if (ctrl) press(kCodeCtrlL, ctrl, 0, alt ? kViewAlt : 0);
        EXPECT_TRUE(press(c.code, c.keysym, c.text, c.flags, c.plain));
        release(c.code, c.keysym, c.flags);
        std::vector<Rec> got = drain();
        if (shift) release(kCodeShiftL, shift);
        if (ctrl) release(kCodeCtrlL, ctrl);
        if (alt) release(kCodeAltL, alt);
        drain();
        EXPECT_EQ(got, c.want);
    }
    // AltGr, Super and Num Lock are no keys of the game: the window system keeps them.
    EXPECT_FALSE(press(108, 0xFE03, 0));
    EXPECT_FALSE(press(133, 0xFFEB, 0));
    EXPECT_FALSE(press(77, 0xFF7F, 0));
    EXPECT_EQ(drain(), std::vector<Rec>{});
    // Caps Lock goes down and up at its press.
    press(kCodeCaps, kSymCaps, 0);
    release(kCodeCaps, kSymCaps);
    EXPECT_EQ(drain(), (std::vector<Rec>{key(kDown, 0x14, 0x3A), key(kUp, 0x14, 0x3A)}));
    // Characters an input method typed without a key of their own.
    const uint32_t typed[] = {0xEA, 0x4E2D, 'x'};
    view_text(typed, 3);
    EXPECT_EQ(drain(), (std::vector<Rec>{key(kChar, 0, 0, 0xEA), key(kChar, 0, 0, 'x')}));
}

TEST_F(PresentInput, LosingTheFocusReleasesEverythingAndAltTabShows) {
    // Alt, then A (Alt goes down with it), then the focus goes (Alt+Tab):
    // a Tab down, then the ups in virtual-key order.
    press(kCodeAltL, kSymAltL, 0);
    press(kCodeA, 'a', 'a', kViewAlt);
    drain();
    headless_push_notice(HostNotice::DidResignKey);
    pump();
    EXPECT_EQ(drain(), (std::vector<Rec>{key(kDown, 0x09, 0x0F), key(kUp, 0x09, 0x0F),
                                         key(kUp, 0x12, 0x38), key(kUp, 0x41, 0x1E)}));
    // Their releases after the focus came back are sent all the same.
    release(kCodeA, 'a');
    release(kCodeAltL, kSymAltL);
    EXPECT_EQ(drain(), (std::vector<Rec>{key(kUp, 0x41, 0x1E)}));
}

TEST_F(PresentInput, AKeyHeldWhileTheFocusIsAwayComesUpWhenItReturns) {
    // B went down; the focus left and came back with the key let go meanwhile.
    press(56, 'b', 'b');
    EXPECT_EQ(drain(), (std::vector<Rec>{key(kDown, 0x42, 0x30, 'b')}));
    headless_push_notice(HostNotice::DidResignKey);
    pump();
    EXPECT_EQ(drain(), (std::vector<Rec>{key(kUp, 0x42, 0x30)}));
    // Held through the return (the keyboard reports it down): nothing; a
    // key still remembered as pressed but reported up gets its release.
    press(56, 'b', 'b');
    drain();
    headless_set_key_down(56, true);
    headless_push_notice(HostNotice::DidBecomeKey);
    pump();
    EXPECT_EQ(drain(), std::vector<Rec>{});
    headless_set_key_down(56, false);
    headless_push_notice(HostNotice::DidBecomeKey);
    pump();
    EXPECT_EQ(drain(), (std::vector<Rec>{key(kUp, 0x42, 0x30)}));
}

TEST_F(PresentInput, ThePointerMapsIntoThePictureAndPressesOnTheBarsAreSwallowed) {
    // The fit policy in a wider view: 640 x 480 at 2x, centred, bars left and right.
    present_set_options(1, 0, 0);
    headless_window_resize(1480, 960);
    pump();
    present_frame();
    drain();
    struct Case {
        ViewEventKind kind;
        double x, y;
        std::vector<Rec> want;
    };
    const Case cases[] = {
        {ViewEventKind::LeftDown, 99, 500, {}},  // on the left bar: swallowed
        {ViewEventKind::MouseMove, 120, 500, {mouse(kMove, 10, 250, 0)}},
        {ViewEventKind::LeftUp, 120, 500, {}},                              // and so is its release
        {ViewEventKind::LeftDown, 100, 0, {mouse(kLeftDown, 0, 0, 1)}},     // the first pixel
        {ViewEventKind::LeftUp, 1379, 959, {mouse(kLeftUp, 639, 479, 0)}},  // the last
        // A press inside, dragged over the bar: the point follows, held to the edge.
        {ViewEventKind::RightDown, 1300, 10, {mouse(kRightDown, 600, 5, 2)}},
        {ViewEventKind::MouseMove, 1470, 10, {mouse(kMove, 639, 5, 2)}},
        {ViewEventKind::RightUp, 1470, 10, {mouse(kRightUp, 639, 5, 0)}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        point(cases[i].kind, cases[i].x, cases[i].y);
        EXPECT_EQ(drain(), cases[i].want);
    }
}

TEST_F(PresentInput, ThePointerInsideTheViewShowsTheGamesCursorAndOutsideTheArrow) {
    host_set_cursor(nullptr, 0, kIdcIbeam);
    struct Case {
        ViewEventKind kind;
        double x, y;  // points: the view is 1280 x 960
        int which;    // HostStockCursor shown after the event
    };
    const Case cases[] = {
        {ViewEventKind::MouseMove, 1279.5, 959.5, static_cast<int>(HostStockCursor::IBeam)},
        {ViewEventKind::MouseMove, 1280, 100, static_cast<int>(HostStockCursor::Arrow)},
        {ViewEventKind::MouseMove, 100, -0.5, static_cast<int>(HostStockCursor::Arrow)},
        {ViewEventKind::MouseMove, 0, 0, static_cast<int>(HostStockCursor::IBeam)},
        {ViewEventKind::Exited, 0, 0, static_cast<int>(HostStockCursor::Arrow)},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        g_menu_shown = 1;
        point(cases[i].kind, cases[i].x, cases[i].y);
        ASSERT_NE(headless_cursor(), nullptr);
        EXPECT_TRUE(headless_cursor()->stock);
        EXPECT_EQ(headless_cursor()->which, cases[i].which);
        EXPECT_EQ(g_menu_shown, 0);
    }
    host_set_cursor(nullptr, 0, 0);
}

// The map presentation's layer: the square x in 1000..1099 of the view is the
// layer inside the game's map view, x from 1100 its ring.
void test_layer(int32_t x, int32_t y, LayerPoint *out) {
    if (x >= 1000 && x < 1100) {
        out->kind = 1;
        out->in_x = x - 1000;
        out->in_y = y / 2;
    } else if (x >= 1100) {
        out->kind = 3;
        out->ring_x = static_cast<int16_t>(x / 10);
        out->ring_y = static_cast<int16_t>(y / 10);
    } else {
        out->kind = 0;
    }
}

TEST_F(PresentInput, AButtonsEventsStayInTheFrameWhereItsPressBegan) {
    pi_set_layer(test_layer);
    struct Case {
        ViewEventKind kind;
        double x, y;
        uint8_t flags;
        std::vector<Rec> want;
    };
    const Case cases[] = {
        // Pressed in the ring: the ring's point in frame 4 for as long as it is held.
        {ViewEventKind::LeftDown, 1150, 300, 0, {mouse(kLeftDown, 115, 30, 1, 4)}},
        {ViewEventKind::MouseMove, 400, 300, 0, {mouse(kMove, 115, 30, 1, 4)}},
        {ViewEventKind::MouseMove, 1010, 300, 0, {mouse(kMove, 115, 30, 1, 4)}},
        {ViewEventKind::LeftUp, 200, 100, 0, {mouse(kLeftUp, 115, 30, 0, 4)}},
        // Pressed on the layer inside the view: frame 3, followed there.
        {ViewEventKind::LeftDown, 1020, 100, kViewShift, {mouse(kLeftDown, 20, 50, 1 | 4, 3)}},
        {ViewEventKind::MouseMove, 1030, 120, kViewShift, {mouse(kMove, 30, 60, 1 | 4, 3)}},
        // The right button pressed meanwhile on the screen: the left one leads the moves.
        {ViewEventKind::RightDown, 400, 300, 0, {mouse(kRightDown, 200, 150, 3, 0)}},
        {ViewEventKind::MouseMove, 1040, 140, 0, {mouse(kMove, 40, 70, 3, 3)}},
        {ViewEventKind::LeftUp, 1040, 140, 0, {mouse(kLeftUp, 40, 70, 2, 3)}},
        // Now the right one's frame: the screen.
        {ViewEventKind::MouseMove, 402, 302, 0, {mouse(kMove, 201, 151, 2, 0)}},
        {ViewEventKind::RightUp, 404, 304, 0, {mouse(kRightUp, 202, 152, 0, 0)}},
        // A right press on the ring is not taken.
        {ViewEventKind::RightDown, 1200, 300, 0, {}},
        {ViewEventKind::RightUp, 1200, 300, 0, {}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        point(cases[i].kind, cases[i].x, cases[i].y, cases[i].flags);
        EXPECT_EQ(drain(), cases[i].want);
    }
    // Held while the capture is lost: released where its latch is.
    point(ViewEventKind::LeftDown, 1150, 300);
    point(ViewEventKind::RightDown, 400, 300);
    drain();
    InputArrival a;
    pi_arrive_capture_lost(&a);
    EXPECT_EQ(records(a), (std::vector<Rec>{mouse(kLeftUp, 115, 30, 2, 4, 1),
                                            mouse(kRightUp, 200, 150, 0, 0, 1)}));
}

// A layer whose answer the test chooses; its points are the view point / 4
// inside the game's view and / 8 in the ring, whatever the kind.
int32_t g_layer_kind = 0;
void chosen_layer(int32_t x, int32_t y, LayerPoint *out) {
    out->kind = g_layer_kind;
    out->in_x = x / 4;
    out->in_y = y / 4;
    out->ring_x = static_cast<int16_t>(x / 8);
    out->ring_y = static_cast<int16_t>(y / 8);
}

TEST_F(PresentInput, TheLayersAnswersAndTheHeldModifiersShapeMouseRecords) {
    pi_set_layer(chosen_layer);
    struct Step {
        int32_t layer_kind;
        uint16_t type;  // a mouse type, or 0x100 + a key arrival's virtual key (down), 0x200 (up)
        int32_t x, y;
        uint16_t buttons;
        std::vector<Rec> want;
    };
    const Step steps[] = {
        // A press where the layer takes none is swallowed, and so is its release.
        {2, kLeftDown, 400, 300, 1, {}},
        {2, kLeftUp, 400, 300, 0, {}},
        // Pressed inside the game's view; the map presentation then stops:
        // the moves fall back to the screen; a layer answer other than -1 is
        // taken inside the view again.
        {1, kLeftDown, 400, 300, 1, {mouse(kLeftDown, 100, 75, 1, 3)}},
        {-1, kMove, 400, 300, 1, {mouse(kMove, 200, 150, 1, 0)}},
        {0, kMove, 404, 300, 1, {mouse(kMove, 101, 75, 1, 3)}},
        {0, kLeftUp, 404, 300, 0, {mouse(kLeftUp, 101, 75, 0, 3)}},
        // No button held: over the ring a move is taken inside the view, a
        // release is dropped; with the map presentation stopped, the screen.
        {3, kMove, 400, 300, 0, {mouse(kMove, 100, 75, 0, 3)}},
        {3, kLeftUp, 400, 300, 0, {}},
        {4, kRightUp, 400, 300, 0, {}},
        {-1, kMove, 400, 300, 0, {mouse(kMove, 200, 150, 0, 0)}},
        // Shift and Ctrl pressed during a drag are held back: their bits stay
        // out of the moves and the release, and they reach the game after.
        {0, kLeftDown, 400, 300, 1, {mouse(kLeftDown, 200, 150, 1, 0)}},
        {0, 0x110, 0, 0, 4, {}},
        {0, 0x111, 0, 0, 6, {}},
        {0, kMove, 402, 302, 1 | 4 | 8, {mouse(kMove, 201, 151, 1, 0)}},
        {0, kLeftUp, 402, 302, 4 | 8, {mouse(kLeftUp, 201, 151, 0, 0)}},
        {0, 0x211, 0, 0, 0, {key(kDown, 0x10, 0x2A), key(kDown, 0x11, 0x1D), key(kUp, 0x11, 0x1D)}},
        {0, 0x210, 0, 0, 0, {key(kUp, 0x10, 0x2A)}},
        // A button the game saw down in a move without a press of its own.
        {0, kMove, 600, 400, 1, {mouse(kMove, 300, 200, 1, 0)}},
    };
    const uint16_t scans[] = {0x2A, 0x1D};
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const Step &s = steps[i];
        g_layer_kind = s.layer_kind;
        InputArrival a;
        if (s.type >= 0x100) {
            KeyArrival k;
            k.down = s.type < 0x200 ? 1 : 0;
            k.vk = s.type & 0xFF;
            k.scan = scans[k.vk - 0x10];
            k.modifiers = static_cast<uint8_t>(s.buttons);
            pi_arrive_key(k, &a);
        } else {
            pi_arrive_mouse(s.type, s.x, s.y, s.buttons, &a);
        }
        EXPECT_EQ(records(a), s.want);
    }
    // Its capture lost: released at the last mouse point, in its frame.
    InputArrival a;
    pi_arrive_capture_lost(&a);
    EXPECT_EQ(records(a), (std::vector<Rec>{mouse(kLeftUp, 300, 200, 0, 0, 1)}));
}

std::vector<std::string> g_wheel_calls;

TEST_F(PresentInput, TheViewTurnsWheelDeltasIntoNotchUnits) {
    HostPresentHooks hooks;
    hooks.arrive_wheel = +[](int32_t x, int32_t y, int16_t delta) {
        g_wheel_calls.push_back(std::to_string(x) + "," + std::to_string(y) + " " +
                                std::to_string(delta));
    };
    hooks.arrive_wheel_clear = +[] { g_wheel_calls.push_back("clear"); };
    host_set_present_hooks(&hooks);
    g_wheel_calls.clear();
    struct Case {
        double delta;
        uint8_t precise;
    };
    const Case cases[] = {
        {1, 0}, {-0.5, 0}, {10, 1}, {-3.7, 1}, {400, 0}, {-400, 0}, {0.1, 1},
    };
    for (const Case &c : cases) {
        ViewEvent v;
        v.kind = ViewEventKind::Wheel;
        v.x = 10.7;
        v.y = 20.2;
        v.delta = c.delta;
        v.precise = c.precise;
        view_event(v);
    }
    hm_set_wheel_zoom(0);
    ViewEvent v;
    v.kind = ViewEventKind::Wheel;
    v.delta = 1;
    view_event(v);
    EXPECT_EQ(g_wheel_calls,
              (std::vector<std::string>{"10,20 120", "10,20 -60", "10,20 40", "10,20 -14",
                                        "10,20 32767", "10,20 -32767", "clear", "clear"}));
}

// The zoomed layer covering the view from (20, 30) to (40, 50), or nothing.
void map_layer_under(bool on) {
    pmap_g.active = on ? 1 : 0;
    pmap_g.clip_count = on ? 1 : 0;
    pmap_g.clip[0] = DirtyRect{20, 30, 40, 50};
}

TEST_F(PresentInput, TheWheelOverTheMapAddsUpToWholeNotches) {
    InputArrival a;
    pi_arrive_wheel(10, 10, 120, &a);  // no map here
    EXPECT_EQ(a.action, kArriveNone);

    map_layer_under(true);
    struct Step {
        int16_t delta;
        int32_t action, steps;
    };
    // 40 three times: a notch at the third; -250: two notches, -10 kept;
    // -110: one more; 600: five.
    const Step steps[] = {{40, 0, 0},
                          {40, 0, 0},
                          {40, kArriveZoomIn, 1},
                          {-250, kArriveZoomOut, 2},
                          {-110, kArriveZoomOut, 1},
                          {600, kArriveZoomIn, 5},
                          {100, 0, 0}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        pi_arrive_wheel(30, 40, steps[i].delta, &a);
        EXPECT_EQ(a.action, steps[i].action);
        EXPECT_EQ(a.steps, steps[i].steps);
        EXPECT_EQ(a.at_point, steps[i].action ? 1 : 0);
        EXPECT_EQ(a.count, 0);
    }
    EXPECT_EQ(a.x, 0);
    // Off the map the sum is forgotten: the 100 kept does not count again.
    map_layer_under(false);
    pi_arrive_wheel(30, 40, 40, &a);
    map_layer_under(true);
    pi_arrive_wheel(30, 40, 40, &a);
    EXPECT_EQ(a.action, kArriveNone);
    pi_arrive_wheel(31, 41, 80, &a);
    EXPECT_EQ(a.action, kArriveZoomIn);
    EXPECT_EQ(a.x, 31);
    EXPECT_EQ(a.y, 41);
    map_layer_under(false);
}

TEST_F(PresentInput, ScriptedInputTakesTheRoadOfRealInput) {
    // Shift held by the script, then the A key with its character and a click.
    host_install_pump_steps();
    setenv("ZAN64_EVENTS", "0:fdown:50;10:key:38:A;20:fup:50;30:click:400,300", 1);
    pump();
    unsetenv("ZAN64_EVENTS");
    for (int i = 0; i < 5; ++i) {
        headless_advance_us(10'000);
        pump();
    }
    EXPECT_EQ(drain(),
              (std::vector<Rec>{key(kDown, 0x10, 0x2A), key(kDown, 0x41, 0x1E, 'A'),
                                key(kUp, 0x41, 0x1E), key(kUp, 0x10, 0x2A),
                                mouse(kLeftDown, 200, 150, 1), mouse(kLeftUp, 200, 150, 0)}));
    host_script_reset();
}

}  // namespace present_input_test_cpp
