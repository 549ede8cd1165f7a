/*
 * Drives the spaceship code as a player would, by hooking the game's own routines and feeding them
 * input from scripted queues. SetUp empties the ships and installs the hooks, which then share
 * state across calls: the menu hook picks a key that the keyboard hook delivers, and the wait hook
 * raises a flag that the flush hook answers. The remaining functions read the slot list from the
 * facts and write or read the ship grid directly, so a test can prepare a ship and then evaluate
 * it.
 */
#include "tests/game/reports/spaceship_kit.h"

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "platform/w16/kernel/w16_clock.h"
#include "platform/w16/user/queue.h"

using namespace gv;

namespace spaceship_kit_cpp {

constexpr int16_t kNations = 8;
constexpr int16_t kReturnKey = 13;
constexpr int16_t kEscapeKey = 27;
constexpr uint16_t kButtonId = 999;
constexpr int kGridRows = 12;
// A point inside the screen's client area and one beyond its right edge.
constexpr uint32_t kInside = 100u << 16 | 100u;
// Client positions pack y in the high word and x in the low one, so this is x 600, y 100.
constexpr uint32_t kOutside = 100u << 16 | 600u;

}  // namespace spaceship_kit_cpp

void SpaceshipKit::SetUp() {
    using namespace spaceship_kit_cpp;
    ReportScreenKit::SetUp();
    prepare(with_window());
    for (int16_t n = 0; n < kNations; ++n) call_c(kSite, ResetSpaceship, n);
    g_spaceshipFlags = 0;
    // Bit 0x20 makes other nations' launches visible; tests start with it off and set it
    // themselves.
    g_gameOptions = static_cast<uint16_t>(g_gameOptions & ~0x20u);
    g_exhaustedPartTypes[0] = 0;
    g_exhaustedPartTypes[1] = 0;
    g_spaceshipWindow = 0u;
    // The game's 5 ms clock, which counts the ship's glimpses down.
    ASSERT_NE(w16_SetTimer(0, 1, 5, FR_TimerProc.address), 0);

    // The text dialogs: each starts on the test's answer and takes it with
    // Return (Escape for -1).
    watch(FR_ShowTextDialog, {4, 2, 2}, [this](const uint32_t *a, int) {
        dialogs.push_back(read_text(a[0]));
        masks.push_back(g_menuDisabledMask);
    });
    static int16_t key = kReturnKey;
    static bool answered = true;
    watch(FR_MenuZ, {4, 4, 2, 2, 2, 2, 4}, [this](const uint32_t *, int) {
        answered = false;
        key = kReturnKey;
        // Without an answer left, Return confirms whatever selection the menu already had.
        if (answers.empty()) return;
        const int16_t choice = answers.front();
        answers.pop_front();
        if (choice < 0)
            key = kEscapeKey;
        else
            g_menuInitialSelection = choice;
    });
    watch(FR_ProcessKeyboardMessage, {4}, [](const uint32_t *, int) {
        // One key per menu: further keyboard messages add nothing until the next menu clears the
        // flag.
        if (answered) return;
        answered = true;
        g_keyQueue[g_keyQueueCount.get()] = key;
        g_keyQueueCount = static_cast<int16_t>(g_keyQueueCount + 1);
    });

    watch(FR_DestroyButtonWindow, {2});
    // A wait for a key or a click gets Return once it has flushed; the
    // ship's view gets its input after a few passes of its loop.
    static bool waiting = false;
    // The static outlives a test and its initialiser runs once, so a wait left over from an
    // earlier test is cleared here.
    waiting = false;
    watch(FR_WaitForKeyOrClick, {}, [](const uint32_t *, int) { waiting = true; });
    // This hook runs after the real flush; a Return posted earlier would be thrown away with the
    // other pending input. Each flush also restarts the pass count of the view.
    watch(FR_FlushInputEvents, {}, {}, [this] {
        pumps_in_view_ = 0;
        if (!waiting) return;
        waiting = false;
        w16_queue_post(0, win16::WM_CHAR, kReturnKey, 0);
    });
    watch(FR_PumpSpaceshipWindowMessage, {4, 4}, [this](const uint32_t *, int) {
        ++pumps;
        // Testing for equality sends the input once per view, on pass number settle (the third by
        // default), however long the loop runs on.
        if (++pumps_in_view_ != settle) return;
        const uint16_t hwnd = WindowPort{g_spaceshipWindow.get()}.window();
        views.push_back(screen_part(screen_copy(), client_rect_screen(hwnd)));
        Input input = Input::Key;
        if (!inputs.empty()) {
            input = inputs.front();
            inputs.pop_front();
        }
        switch (input) {
            case Input::Key:
                w16_queue_post(hwnd, win16::WM_CHAR, ' ', 0);
                break;
            case Input::Button:
                w16_queue_post(hwnd, win16::WM_COMMAND, kButtonId, 0);
                break;
            case Input::ClickInside:
                w16_queue_post(hwnd, win16::WM_LBUTTONDOWN, 1, kInside);
                w16_queue_post(hwnd, win16::WM_LBUTTONUP, 0, kInside);
                break;
            case Input::PressInsideReleaseOutside:
                w16_queue_post(hwnd, win16::WM_LBUTTONDOWN, 1, kInside);
                w16_queue_post(hwnd, win16::WM_LBUTTONUP, 0, kOutside);
                // The space gives the loop a key to end on if the click does not end the view.
                w16_queue_post(hwnd, win16::WM_CHAR, ' ', 0);
                break;
            case Input::ReleaseOnly:
                w16_queue_post(hwnd, win16::WM_LBUTTONUP, 0, kInside);
                w16_queue_post(hwnd, win16::WM_CHAR, ' ', 0);
                break;
        }
    });
}

std::vector<SpaceshipKit::Slot> SpaceshipKit::slots() {
    const std::vector<int64_t> &flat = facts().nums("space.slots");
    std::vector<Slot> v;
    // The facts hold flat triples; an incomplete one at the end is dropped.
    for (size_t i = 0; i + 2 < flat.size(); i += 3)
        v.push_back({static_cast<int16_t>(flat[i]), static_cast<int16_t>(flat[i + 1]),
                     static_cast<int16_t>(flat[i + 2])});
    return v;
}

int16_t SpaceshipKit::first_section() {
    // Also the index of the second section's first slot.
    return static_cast<int16_t>(facts().num("space.first_section_slots"));
}

int16_t SpaceshipKit::weight(int16_t code) {
    // Each part code owns five numbers, the weight first: code 3 reads index 15.
    return static_cast<int16_t>(facts().nums("space.part_sprites").at(size_t(code) * 5));
}

void SpaceshipKit::place(int16_t nation, int16_t slot) {
    const Slot s = slots().at(size_t(slot));
    // Cells run column by column, 12 rows each: column 2, row 5 is cell 29. An occupied cell is
    // overwritten without a check.
    g_spaceshipGrid[nation][s.column * spaceship_kit_cpp::kGridRows + s.row] =
        static_cast<uint8_t>(s.code);
}

std::vector<int16_t> SpaceshipKit::slots_of(int16_t code, int16_t from) {
    std::vector<int16_t> v;
    const std::vector<Slot> all = slots();
    // The results are indexes into the whole list, not counted from the starting slot.
    for (size_t i = size_t(from); i < all.size(); ++i)
        if (all[i].code == code) v.push_back(static_cast<int16_t>(i));
    return v;
}

uint8_t SpaceshipKit::cell(int16_t nation, int16_t column, int16_t row) {
    return g_spaceshipGrid[nation][column * spaceship_kit_cpp::kGridRows + row];
}

std::string SpaceshipKit::fact_text(const std::string &name) {
    return facts().str(name);
}

int16_t SpaceshipKit::evaluate(int16_t nation, int16_t delay, int16_t offer) {
    // Opens no window itself; a test that wants a view calls OpenSpaceshipScreen first.
    return call_c(kSite, EvaluateAndShowSpaceship, nation, delay, offer);
}
