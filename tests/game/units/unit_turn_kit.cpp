#include "tests/game/units/unit_turn_kit.h"

#include <gtest/gtest.h>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "platform/w16/kernel/w16_clock.h"
#include "rt/rt_rand.h"
#include "tests/game/dialog_kit.h"
#include "tests/game/map/side_windows_env.h"

namespace unit_turn_kit_cpp {

// The instance handle the game's windows and dialogs are made with.
constexpr uint16_t kInstance = 0x1422;
constexpr int16_t kReturnKey = 13;
// Seeds tried for draws a test needs.
constexpr uint16_t kSeedsTried = 20000;

}  // namespace unit_turn_kit_cpp

using namespace gv;
using namespace unit_turn_kit_cpp;

void UnitTurnKit::SetUp() {
    UnitsTest::SetUp();
    open_map_window();
    call_c(kSite, LoadGameSpriteSheet);
    call_c(kSite, InitGameColorTables);
    open_hidden_side_windows();
    g_gameOptions = 0;
    g_resumeAfterLoad = 0;
    g_quitRequested = 0;
    g_gameTurn = 1;
    g_mapViewLeft = 0;
    g_mapViewTop = 0;
    g_mapViewCols = 20;
    g_mapViewRows = 15;
    g_mapScrollX = 0;
    g_mapScrollY = 0;
    g_mouseClickButton = 0;
    // The game's 5 ms clock, which counts the delays down.
    ASSERT_NE(w16_SetTimer(0, 1, 5, FR_TimerProc.address), 0);
    // No village anywhere: a step never opens one.
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 50; ++y) set_seen(x, y, kNoVillage);
    // The player: each poll of the blinking gives the next input of the
    // script (a key queued once the poll is done, or a button held down in
    // the map window for the poll to report, and released after it); after
    // it, the leave key. A dialog's own polls are not the blinking's.
    watch(
        FR_PollMouseClick, {},
        [this](const uint32_t *, int) {
            key_after_poll_ = false;
            if (in_dialog_) return;
            w16_clock_advance(20'000);
            if (next_ < script_.size()) {
                const Input in = script_[next_++];
                if (in.button == 0) {
                    key_after_poll_ = true;
                    key_ = in.key;
                    return;
                }
                g_mouseHwnd = g_mapWindowPort.window();
                g_mouseX = in.cx;
                g_mouseY = in.cy;
                if (in.button == kLeftButton)
                    g_mouseButtonDown = 1;
                else
                    g_rightButtonDown = 1;
            } else if (++idle_ == kIdlePolls) {
                key_after_poll_ = true;
                key_ = kLeaveTurnKey;
            }
        },
        [this] {
            g_mouseButtonDown = 0;
            g_rightButtonDown = 0;
            if (key_after_poll_) call_c(kSite, EnqueueKey, key_);
        });
    // The computer player decides for itself; the units it was asked about
    // are recorded.
    watch(FR_ChooseAiUnitOrder, {2, 2},
          [this](const uint32_t *a, int) { ai_asked_.push_back(static_cast<int16_t>(a[1])); });
    for (const char *name :
         {"ShowCityScreen", "ShowZanloreEntry", "ShowFindCityDialog", "AIReconsiderCityProduction",
          "CaptureCity", "DestroyCity", "EstablishTradeRoute"})
        if (game_is_standin(name)) add_double(name);
    // A lore page the turn opens is recorded and closed at once.
    if (!game_is_standin("ShowZanloreEntry")) {
        watch(FR_ShowZanloreEntry, {2, 2});
        close_lore_pages();
    }
    if (game_is_standin("FoundCity"))
        add_double("FoundCity", [](const uint32_t *, int) { return 0xFFFFu; });
    watch(FR_BlinkActiveUnitUntilInput, {2, 2});
    watch(FR_DrawUnitInfoPanel, {2, 2});
    watch(FR_DelayTimerTicks, {2});
}

int16_t UnitTurnKit::run(int16_t nation, std::vector<Input> script) {
    script_ = std::move(script);
    next_ = 0;
    idle_ = 0;
    forget_calls();
    return call_c(kSite, MoveZanUnits, nation);
}

std::vector<int16_t> UnitTurnKit::blinked() const {
    std::vector<int16_t> out;
    for (const GameCall &c : calls_of({"BlinkActiveUnitUntilInput"}))
        out.push_back(static_cast<int16_t>(c.args[1]));
    return out;
}

int UnitTurnKit::soldier() {
    return first_type([](int t) {
        return t != 0 && unit_value(t, UnitField::kDomain) == 0 &&
               unit_value(t, UnitField::kMoves) == 1 && unit_value(t, UnitField::kAttack) > 0 &&
               unit_value(t, UnitField::kRange) == 0 && t < 14;
    });
}

int UnitTurnKit::transport(int capacity) {
    return first_type([capacity](int t) {
        return unit_value(t, UnitField::kDomain) == 2 &&
               unit_value(t, UnitField::kCapacity) >= capacity && t != 23;
    });
}

int UnitTurnKit::move_cost(int terrain) const {
    return static_cast<int>(facts().nums("rules.terrain")[static_cast<size_t>(terrain * 8)]);
}

int UnitTurnKit::land_of_cost(int cost) const {
    for (int t = 0; t < kOcean; ++t)
        if (move_cost(t) == cost) return t;
    return -1;
}

int16_t UnitTurnKit::draw_from(uint16_t seed, int16_t n) {
    call_c(kSite, rt_srand, seed);
    const int16_t r = call_c(kSite, RandomBelow, n);
    call_c(kSite, rt_srand, seed);
    return r;
}

uint16_t UnitTurnKit::seed_where(const std::vector<int16_t> &limits,
                                 const std::function<bool(const std::vector<int16_t> &)> &pass) {
    for (uint16_t seed = 1; seed < kSeedsTried; ++seed) {
        call_c(kSite, rt_srand, seed);
        std::vector<int16_t> got;
        for (const int16_t n : limits) got.push_back(call_c(kSite, RandomBelow, n));
        if (pass(got)) {
            call_c(kSite, rt_srand, seed);
            return seed;
        }
    }
    ADD_FAILURE() << "no seed gives the draws asked for";
    return 1;
}

void UnitTurnKit::open_dialogs() {
    g_hInstance = kInstance;
    DialogKit::make_master_palette();
    DialogKit::register_dialog_class();
    call_c(kSite, CreateZanFonts);
    // The player's choice: the menu starts on it, and the first look at
    // the keyboard inside the menu finds Return.
    watch(
        FR_MenuZ, {4, 4, 2, 2, 2, 2, 4},
        [this](const uint32_t *, int) {
            in_dialog_ = true;
            answered_ = false;
            menu_masks.push_back(g_menuDisabledMask.get());
            if (!answers.empty()) {
                g_menuInitialSelection = answers.front();
                answers.pop_front();
            }
        },
        [this] { in_dialog_ = false; });
    watch(FR_ProcessKeyboardMessage, {4}, [this](const uint32_t *, int) {
        if (!in_dialog_ || answered_) return;
        answered_ = true;
        g_keyQueue[g_keyQueueCount.get()] = kReturnKey;
        g_keyQueueCount = static_cast<int16_t>(g_keyQueueCount + 1);
    });
}

void UnitTurnKit::learn(int16_t n, int16_t a) {
    g_zanKnownAdvances[n][a / 16] =
        static_cast<int16_t>(g_zanKnownAdvances[n][a / 16] | (1 << (a % 16)));
}
