// The active unit's blinking: the hidden and shown phases by the tick count,
// the end on a key or a click with the unit drawn and its world-map square
// in its normal colour, the end-of-turn prompt in the status window; and the
// redraws of a square or a unit the human may see.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/kernel/w16_clock.h"
#include "tests/fixtures/game_data/rules.h"
#include "tests/game/map/side_windows_env.h"
#include "tests/game/units/units_kit.h"

namespace blink_test_cpp {

using namespace gv;

constexpr int16_t kEndOfTurn = 128;
constexpr uint32_t kStepUs = 100'000;  // the clock's step per poll

class BlinkTest : public UnitsTest {
  protected:
    void SetUp() override {
        UnitsTest::SetUp();
        open_map_window();
        // The colour tables as the start-up makes them from the sprite sheet.
        call_c(kSite, LoadGameSpriteSheet);
        call_c(kSite, InitGameColorTables);
        ASSERT_NE(colour(15), colour(6));
        ASSERT_NE(colour(1), colour(6));
        // The world map the square is plotted on: hidden, as the other
        // areas' tests make it; its plotting is watched.
        open_hidden_side_windows();
        watch(FR_PlotSmMapSquare, {2, 2, 2});
        // Each poll lets time pass; on the poll numbered click_at the left
        // button is down in the map window, and released after the poll has
        // reported it (the click is left for the caller).
        watch(
            FR_PollMouseClick, {},
            [this](const uint32_t *, int) {
                ++polls;
                w16_clock_advance(kStepUs);
                if (polls != click_at) return;
                g_mouseHwnd = g_mapWindowPort.window();
                g_mouseButtonDown = 1;
            },
            [] { g_mouseButtonDown = 0; });
        watch(FR_RestoreBlockXY, {2, 2},
              [this](const uint32_t *, int) { trace_during_restore.push_back(g_debugTraceFlag); });
        g_mouseClickButton = 0;
    }
    // The phase of the blink clock now.
    int phase() { return static_cast<int>(call_c(kSite, TickCount) % 60); }
    // Lets time pass until the phase is in [lo, hi].
    void wait_for_phase(int lo, int hi) {
        for (int i = 0; i < 200 && !(phase() >= lo && phase() <= hi); ++i)
            w16_clock_advance(17'000);
        ASSERT_TRUE(phase() >= lo && phase() <= hi);
    }
    // The drawing calls of the blink in order.
    std::vector<GameCall> drawing() const {
        return calls_of({"RestoreBlockXY", "DrawUnit", "PlotSmMapSquare"});
    }
    static uint32_t colour(int ega) { return g_egaToSystemColor[ega]; }

    int polls = 0;
    int click_at = 0;
    std::vector<int16_t> trace_during_restore;
};

TEST_F(BlinkTest, TheUnitBlinksUntilAClickAndIsDrawnAgain) {
    const int16_t u = place(kHuman, 1, 12, 7);
    wait_for_phase(0, 10);
    forget_calls();
    click_at = 15;  // 1.5 s: at least one hidden and one shown phase
    call_c(kSite, BlinkActiveUnitUntilInput, int16_t{kHuman}, u);
    EXPECT_EQ(polls, click_at) << "the click ends the loop after the poll";
    EXPECT_EQ(g_activeUnitX, 12);
    EXPECT_EQ(g_activeUnitY, 7);
    EXPECT_EQ(g_mouseClickButton, 1) << "the click stays for the caller";
    const GameCall hide_restore{"RestoreBlockXY", {12, 7}};
    const GameCall hide_plot{"PlotSmMapSquare", {12, 7, colour(15)}};
    const GameCall show_draw{"DrawUnit", {kHuman, static_cast<uint32_t>(u)}};
    const GameCall show_plot{"PlotSmMapSquare", {12, 7, colour(6)}};
    const std::vector<GameCall> got = drawing();
    // Pairs of calls: hidden and shown phases alternate, hidden first; the
    // last pair is the exit's, the unit shown.
    ASSERT_EQ(got.size() % 2, 0u);
    const size_t pairs = got.size() / 2;
    ASSERT_GE(pairs, 3u);
    int hides = 0;
    for (size_t k = 0; k < pairs; ++k) {
        const bool hidden = k + 1 < pairs && k % 2 == 0;
        hides += hidden ? 1 : 0;
        EXPECT_EQ(got[2 * k], hidden ? hide_restore : show_draw) << k;
        EXPECT_EQ(got[2 * k + 1], hidden ? hide_plot : show_plot) << k << ": land is brown";
    }
    EXPECT_EQ(trace_during_restore, std::vector<int16_t>(static_cast<size_t>(hides), 1));
    EXPECT_EQ(g_debugTraceFlag, 0);
}

TEST_F(BlinkTest, AKeyQueuedOnEntryEndsTheLoopAtOnce) {
    struct Case {
        const char *what;
        int lo, hi;  // the phase on entry
        bool hidden_first;
    };
    const Case cases[] = {
        {"in the shown half nothing blinks", 2, 20, false},
        {"in the hidden half the unit is hidden once", 36, 55, true},
    };
    const int16_t u = place(kHuman, 1, 40, 20);
    set_terrain(40, 20, kOcean);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        wait_for_phase(c.lo, c.hi);
        forget_calls();
        polls = 0;
        call_c(kSite, EnqueueKey, int16_t{'w'});
        call_c(kSite, BlinkActiveUnitUntilInput, int16_t{kHuman}, u);
        EXPECT_EQ(polls, 0);
        std::vector<GameCall> want;
        if (c.hidden_first) {
            want.push_back({"RestoreBlockXY", {40, 20}});
            want.push_back({"PlotSmMapSquare", {40, 20, colour(15)}});
        }
        want.push_back({"DrawUnit", {kHuman, static_cast<uint32_t>(u)}});
        want.push_back({"PlotSmMapSquare", {40, 20, colour(1)}});
        EXPECT_EQ(drawing(), want) << "ocean: the world map's blue";
        EXPECT_EQ(call_c(kSite, GetQueuedKey), 'w') << "the key stays for the caller";
    }
}

TEST_F(BlinkTest, AUnitInACityLeavesTheOwnersColourOnTheWorldMap) {
    put_city(5, 3, 22, 9);
    const int16_t u = place(kHuman, 1, 22, 9);
    for (const int16_t mono : {0, 1}) {
        SCOPED_TRACE(mono);
        g_monochromeMode = mono;
        wait_for_phase(2, 20);
        forget_calls();
        call_c(kSite, EnqueueKey, int16_t{'s'});
        call_c(kSite, BlinkActiveUnitUntilInput, int16_t{kHuman}, u);
        const uint32_t want = mono != 0 ? 0u : uint32_t{g_zanLightColor[3]};
        EXPECT_EQ(calls_of({"PlotSmMapSquare"}),
                  (std::vector<GameCall>{{"PlotSmMapSquare", {22, 9, want}}}));
        call_c(kSite, GetQueuedKey);
    }
    g_monochromeMode = 0;
}

TEST_F(BlinkTest, ACityBitWithNoCityThereLeavesTheTerrainsColour) {
    // A city destroyed out of the human's sight leaves the square's city
    // bit; no city record stands there, so the world map keeps the terrain's
    // colour, as its own drawing shows it.
    struct Case {
        const char *what;
        int terrain;
        int16_t mono;
        int ega;
    };
    const Case cases[] = {
        {"land", zan_rules::kMeadow, 0, 6},
        {"ocean", kOcean, 0, 1},
        {"land in monochrome mode", zan_rules::kMeadow, 1, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        set_terrain(47, 13, c.terrain);
        const int16_t u = place(kHuman, 1, 47, 13);
        set_improvements(47, 13, 0x01);
        ASSERT_EQ(call_c(kSite, FindCityAt, int16_t{47}, int16_t{13}), -1);
        g_monochromeMode = c.mono;
        wait_for_phase(2, 20);
        forget_calls();
        call_c(kSite, EnqueueKey, int16_t{'s'});
        call_c(kSite, BlinkActiveUnitUntilInput, int16_t{kHuman}, u);
        EXPECT_EQ(calls_of({"PlotSmMapSquare"}),
                  (std::vector<GameCall>{{"PlotSmMapSquare", {47, 13, colour(c.ega)}}}));
        call_c(kSite, GetQueuedKey);
    }
    g_monochromeMode = 0;
}

TEST_F(BlinkTest, TheEndOfTurnSlotBlinksThePromptInTheStatusWindow) {
    // The status window and its back port.
    const uint16_t status = add_window({480, 0, 640, 329});
    g_statusWindowPort.window() = status;
    g_statusWindowPort.dc() = w16_GetDC(status);
    const RectRecord r = g_statusWindowPort.rect();
    r.left() = 0;
    r.top() = 0;
    r.right() = 160;
    r.bottom() = 329;
    ASSERT_EQ(call_c(kSite, GR_PortOpen, g_statusBackPort.addr, put_rect({0, 0, 160, 329}),
                     uint16_t{0}, 0u),
              0);
    g_endOfTurnTextX = 8;
    g_endOfTurnTextY = 290;
    struct Drawn {
        std::string text;
        int16_t x, y, colour;
        bool operator==(const Drawn &) const = default;
    };
    std::vector<Drawn> drawn;
    watch(FR_DrawTextAtPortXY, {4, 2, 2, 2}, [&](const uint32_t *a, int) {
        drawn.push_back({memory_text(a[0]), static_cast<int16_t>(a[1]), static_cast<int16_t>(a[2]),
                         static_cast<int16_t>(a[3])});
    });
    wait_for_phase(0, 10);
    forget_calls();
    click_at = 25;  // 2.5 s
    call_c(kSite, BlinkActiveUnitUntilInput, int16_t{kHuman}, kEndOfTurn);
    EXPECT_EQ(drawing(), std::vector<GameCall>{}) << "nothing on the map, nothing on exit";
    const Drawn on{facts().str("map.text_41BE"), 8, 290, 14};
    const Drawn off{facts().str("map.text_41CA"), 8, 290, 0};
    ASSERT_GE(drawn.size(), 3u);
    for (size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(drawn[i], i % 2 == 0 ? on : off) << i;
}

TEST_F(BlinkTest, SquaresAndUnitsAreRedrawnOnlyWhereTheHumanMaySee) {
    const int computer = 2;
    const int16_t mine = place(kHuman, 1, 5, 5);
    const int16_t theirs = place(computer, 1, 6, 6);
    set_seen(6, 6, static_cast<uint8_t>(1u << kHuman));
    struct Case {
        const char *what;
        int nation;
        int16_t unit;
        uint8_t seen_by;
        bool redrawn;
    };
    const Case units[] = {
        {"the human's own unit", kHuman, mine, 0, true},
        {"a computer unit the human never saw, on a square he sees", computer, theirs, 0, false},
        {"a computer unit the human has seen", computer, theirs, static_cast<uint8_t>(1u << kHuman),
         true},
        {"seen by another nation only", computer, theirs, 0x08, false},
    };
    for (const Case &c : units) {
        SCOPED_TRACE(c.what);
        g_units[c.nation][c.unit].seenBy() = c.seen_by;
        forget_calls();
        call_c(kSite, RedrawUnitSquareIfVisibleToHuman, static_cast<int16_t>(c.nation), c.unit);
        const int x = g_units[c.nation][c.unit].x(), y = g_units[c.nation][c.unit].y();
        std::vector<GameCall> want;
        if (c.redrawn)
            want.push_back(
                {"RedrawMapSquare", {static_cast<uint32_t>(x), static_cast<uint32_t>(y)}});
        EXPECT_EQ(calls_of({"RedrawMapSquare"}), want);
    }
    struct Square {
        const char *what;
        uint8_t seen;
        uint16_t reveal;
        bool redrawn;
    };
    const Square squares[] = {
        {"seen by the human", static_cast<uint8_t>(1u << kHuman), 0, true},
        {"seen by others only", 0x0C, 0, false},
        {"unseen", 0, 0, false},
        {"unseen but everything revealed", 0, 1, true},
    };
    for (const Square &s : squares) {
        SCOPED_TRACE(s.what);
        set_seen(33, 44, s.seen);
        g_revealAll = s.reveal;
        forget_calls();
        call_c(kSite, RedrawMapSquareIfSeenByHuman, int16_t{33}, int16_t{44});
        std::vector<GameCall> want;
        if (s.redrawn) want.push_back({"RedrawMapSquare", {33, 44}});
        EXPECT_EQ(calls_of({"RedrawMapSquare"}), want);
    }
    g_revealAll = 0;
}

}  // namespace blink_test_cpp
