// The spaceship's screen: the ship as the player sees it, the view's end by
// a key, a click or the launch button, the stars, the menu of ships, and a
// screen whose window is missing or was closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "platform/w16/user/user_wnd.h"
#include "tests/game/reports/spaceship_kit.h"

using namespace gv;

namespace spaceship_screen_test_cpp {

constexpr int16_t kYear = 1920;
constexpr uint16_t kShowOthers = 0x20;
constexpr int kStars = 20;

class SpaceshipScreenTest : public SpaceshipKit {
  protected:
    void SetUp() override {
        SpaceshipKit::SetUp();
        g_gameYear = kYear;
    }
    int count(const std::string &name) const {
        const std::vector<std::string> names = call_names();
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
    // The human's ship: the first section's parts but one habitat, and one
    // drive of the second section, far from any structure.
    static void prepared_ship() {
        const int16_t skipped = slots_of(6).front();
        for (int16_t i = 0; i < first_section(); ++i)
            if (i != skipped) place(kHuman, i);
        place(kHuman, slots_of(3, first_section()).front());
    }
    // The first section's structure of the nation.
    static void structure(int16_t nation) {
        for (int16_t i = 0; i < first_section(); ++i)
            if (slots()[size_t(i)].code < 3) place(nation, i);
    }
    // Opens the human's screen, evaluates with the delay and offer, closes.
    int16_t show_human(int16_t delay = -1, int16_t offer = 1) {
        g_spaceshipViewZan = kHuman;
        call_c(kSite, OpenSpaceshipScreen);
        const int16_t success = evaluate(kHuman, delay, offer);
        call_c(kSite, CloseSpaceshipScreen);
        return success;
    }
};

// The human's unlaunched ship with its launch button, an unlinked drive
// framed in red, the figures' panel in the nation's colour and the stars.
TEST_F(SpaceshipScreenTest, TheHumansShipAsThePlayerSeesIt) {
    prepared_ship();
    show_human();
    ASSERT_EQ(views.size(), 1u);
    dump_test_picture("spaceship", views[0]);
    EXPECT_TRUE(matches_golden(views[0], golden("spaceship")));

    // The title: the adjective, the ship's name with the adjective's initial
    // seven places before its end, the leader.
    const std::string adjective = read_text(g_zanAdjectives[kHuman].addr);
    std::string title = adjective + fact_text("space.title_middle");
    title[title.size() - 7] = adjective[0];
    title += read_text(g_leaderNames[kHuman].addr);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], (Drawn{title, 160, 1, 0}));
    // The figures column, top to bottom.
    std::vector<int16_t> ys;
    for (const Drawn &d : texts)
        if (d.x == 242) ys.push_back(d.y);
    EXPECT_EQ(ys, (std::vector<int16_t>{16, 24, 32, 40, 56, 64, 72, 80, 88, 104, 112}));
    EXPECT_EQ(count("DestroyButtonWindow"), 1);
}

// An adjective and ship's name shorter than seven characters together (the
// game's name alone is longer; the short one is written in place) are drawn
// as they are: no letter goes before the message buffer.
TEST_F(SpaceshipScreenTest, AShortTitleKeepsItsLetters) {
    const uint32_t middle = 0x1420'130E;  // the ship's name in the title
    const char *name = "xy";
    for (int i = 0; i < 3; ++i) mem_wr8(middle + uint32_t(i), static_cast<uint8_t>(name[i]));
    const char *adjective = "Ab";
    for (int i = 0; i < 3; ++i)
        mem_wr8(g_zanAdjectives[kHuman].addr + uint32_t(i), static_cast<uint8_t>(adjective[i]));
    std::vector<uint8_t> before;
    for (uint32_t i = 1; i <= 8; ++i) before.push_back(mem_rd8(g_messageText.addr - i));
    show_human(-1, 0);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], (Drawn{"Abxy" + read_text(g_leaderNames[kHuman].addr), 160, 1, 0}));
    std::vector<uint8_t> after;
    for (uint32_t i = 1; i <= 8; ++i) after.push_back(mem_rd8(g_messageText.addr - i));
    EXPECT_EQ(after, before);
}

// The view ends with a character key or with a click pressed and released
// inside the window; a press released outside or a release alone does not.
TEST_F(SpaceshipScreenTest, AKeyOrAWholeClickInsideEndsTheView) {
    struct Case {
        Input input;
        int passes;  // passes of the wait loop
    };
    const Case cases[] = {{Input::Key, settle},
                          {Input::ClickInside, settle + 1},
                          {Input::PressInsideReleaseOutside, settle + 2},
                          {Input::ReleaseOnly, settle + 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.input));
        inputs = {c.input};
        pumps = 0;
        show_human(-1, 0);
        EXPECT_EQ(pumps, c.passes);
        EXPECT_EQ(g_spaceshipMouseDown, 0);
    }
}

TEST_F(SpaceshipScreenTest, TheWindowProcedureAnswers) {
    g_spaceshipViewZan = kHuman;
    call_c(kSite, OpenSpaceshipScreen);
    const uint16_t hwnd = WindowPort{g_spaceshipWindow.get()}.window();
    const uint32_t inside = 50u << 16 | 60u;
    const uint32_t outside = 50u << 16 | 700u;
    struct Case {
        uint16_t message, wparam;
        uint32_t lparam;
        uint32_t result;
        int16_t input, mouse_down;
    };
    const Case cases[] = {
        {win16::WM_CHAR, 'x', 0, 1, 1, 0},
        {win16::WM_COMMAND, 999, 0, 1, 2, 0},
        {win16::WM_LBUTTONDOWN, 1, outside, 0, 0, 0},
        {win16::WM_LBUTTONDOWN, 1, inside, 0, 0, 1},
        {win16::WM_LBUTTONUP, 0, inside, 0, 1, 0},
        {win16::WM_LBUTTONUP, 0, inside, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        g_modalInputResult = 0;
        EXPECT_EQ(call_pascal(kSite, SpaceshipWndProc, hwnd, c.message, c.wparam, c.lparam),
                  c.result);
        EXPECT_EQ(g_modalInputResult, c.input);
        EXPECT_EQ(g_spaceshipMouseDown, c.mouse_down);
    }
    EXPECT_EQ(g_spaceshipClickPoint[0], 60);
    EXPECT_EQ(g_spaceshipClickPoint[1], 50);
    // Another command goes to the dialog's own procedure.
    watch(FR_DlgProc, {2, 2, 2, 4});
    g_modalInputResult = 0;
    call_pascal(kSite, SpaceshipWndProc, hwnd, win16::WM_COMMAND, uint16_t{101}, 0u);
    EXPECT_EQ(g_modalInputResult, 0);
    EXPECT_EQ(count("DlgProc"), 1);
    call_c(kSite, CloseSpaceshipScreen);
}

// The pump puts the window's own procedure back after each message.
TEST_F(SpaceshipScreenTest, ThePumpLeavesTheWindowsProcedure) {
    g_spaceshipViewZan = kHuman;
    call_c(kSite, OpenSpaceshipScreen);
    const uint16_t hwnd = WindowPort{g_spaceshipWindow.get()}.window();
    watch(FR_SpaceshipWndProc, {2, 2, 2, 4});
    const uint32_t result = scratch(0x100);
    mem_wr16(result, 7);
    call_c(kSite, PumpSpaceshipWindowMessage, g_spaceshipWindow.get(), result);
    EXPECT_EQ(mem_rd16(result), 0);
    // A character sent now reaches the window's own procedure only.
    const int before = count("SpaceshipWndProc");
    w16_SendMessage(hwnd, win16::WM_CHAR, 'x', 0);
    EXPECT_EQ(count("SpaceshipWndProc"), before);
    EXPECT_EQ(g_modalInputResult, 0);
    call_c(kSite, CloseSpaceshipScreen);
}

// The launch button: pressed, the player is asked and may launch the ship.
TEST_F(SpaceshipScreenTest, TheLaunchButtonAsksAndLaunches) {
    prepared_ship();
    inputs = {Input::Button};
    answers = {1, 0};  // launch; then the announcement
    const int16_t success = show_human();
    EXPECT_NE(g_spaceshipFlags & (1 << kHuman), 0);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0], fact_text("space.launch_question") +
                              std::to_string(std::clamp<int16_t>(success, 1, 100)) +
                              fact_text("space.launch_choices"));
    EXPECT_EQ(g_spaceshipLaunchYear[kHuman], kYear);

    // Not yet: nothing launched.
    call_c(kSite, ResetSpaceship, kHuman);
    g_spaceshipFlags = 0;
    prepared_ship();
    inputs = {Input::Button};
    answers = {0};
    dialogs.clear();
    show_human();
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(g_spaceshipFlags & (1 << kHuman), 0);
}

// No button without the offer, without habitation, for a launched ship or
// for a ship the player does not wait for.
TEST_F(SpaceshipScreenTest, TheButtonOnlyForAnUnlaunchedShipWithHabitation) {
    struct Case {
        const char *name;
        bool habitat, launched;
        int16_t delay, offer;
        int buttons;
    };
    const Case cases[] = {
        {"offered", true, false, -1, 1, 1},     {"not offered", true, false, -1, 0, 0},
        {"no habitat", false, false, -1, 1, 0}, {"launched", true, true, -1, 1, 0},
        {"a glimpse", true, false, 15, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        call_c(kSite, ResetSpaceship, kHuman);
        structure(kHuman);
        if (c.habitat) place(kHuman, slots_of(6).front());
        g_spaceshipFlags = static_cast<int16_t>(c.launched ? 1 << kHuman : 0);
        const int before = count("DestroyButtonWindow");
        show_human(c.delay, c.offer);
        EXPECT_EQ(count("DestroyButtonWindow") - before, c.buttons);
    }
}

// A launched ship's stars move on every pass of the wait; an unlaunched
// ship's once, as it is shown.
TEST_F(SpaceshipScreenTest, TheStarsOfALaunchedShipMoveWhileItIsShown) {
    watch(FR_AnimateSpaceshipStarfield, {});
    place(kHuman, 0);
    show_human(-1, 0);
    EXPECT_EQ(count("AnimateSpaceshipStarfield"), 1);
    g_spaceshipFlags = static_cast<int16_t>(1 << kHuman);
    show_human(-1, 0);
    EXPECT_EQ(count("AnimateSpaceshipStarfield") - 1, settle);
}

// A delay of 15 shows the ship for 30 timer ticks, and input that came
// meanwhile is dropped.
TEST_F(SpaceshipScreenTest, AGlimpseWaitsThirtyTicks) {
    std::vector<uint32_t> ticks;
    watch(FR_DelayTimerTicks, {2}, [&](const uint32_t *a, int) { ticks.push_back(a[0]); });
    show_human(15, 0);
    EXPECT_EQ(ticks, std::vector<uint32_t>{30});
    EXPECT_EQ(pumps, 0);
}

// Stars are placed in the sky at the opening, coloured by their number; a
// step moves them (the slow half every other step), paints the last
// place ten colour numbers below the sky and leaves a star undrawn where
// it would cover the ship.
TEST_F(SpaceshipScreenTest, TheStarsStepThroughTheSky) {
    g_spaceshipViewZan = kHuman;
    call_c(kSite, OpenSpaceshipScreen);
    const uint8_t ega[4] = {7, 3, 12, 1};
    for (int i = 0; i < kStars; ++i) {
        EXPECT_GE(g_starX[i], 6);
        EXPECT_LT(g_starX[i], 6 + 372);
        EXPECT_GE(g_starY[i], 12);
        EXPECT_LT(g_starY[i], 12 + 307);
        EXPECT_EQ(g_starDrawn[i], 0);
        EXPECT_EQ(g_starColors[i], g_egaToSystemColor[ega[i % 4]]);
    }
    // A part drawn at the top-left corner of the sky, the stars placed.
    place(kHuman, 0);
    const Slot part = slots()[0];
    settle = 1;
    evaluate(kHuman, -1, 0);
    const uint8_t sky = g_spaceBackgroundColor;
    const int16_t px = static_cast<int16_t>(24 * part.column - 24);
    const int16_t py = static_cast<int16_t>(24 * part.row + 20);
    for (int i = 0; i < kStars; ++i) {
        g_starX[i] = static_cast<int16_t>(10 + 15 * i);
        g_starY[i] = 300;
        g_starDrawn[i] = 0;
    }
    g_starX[1] = px;  // i mod 4 = 1 moves 5: onto the part
    g_starY[1] = static_cast<int16_t>(py + 4);
    g_starX[4] = 380;  // moves 6: beyond the sky, back at the left
    g_starfieldFrame = 0;

    std::vector<std::vector<uint32_t>> painted;
    watch(FR_SetPortPixelIndex, {4, 2, 2, 2}, [&](const uint32_t *a, int) {
        painted.push_back({a[1], a[2], a[3]});
    });
    call_c(kSite, AnimateSpaceshipStarfield);
    EXPECT_EQ(g_starfieldFrame, 1);
    EXPECT_EQ(g_starX[0], 16);
    EXPECT_EQ(g_starX[2], 40);  // even step: the slow stars stay
    EXPECT_EQ(g_starX[4], 2);
    EXPECT_GE(g_starY[4], 12);
    EXPECT_EQ(g_starDrawn[1], 0);
    EXPECT_EQ(g_starDrawn[0], 1);
    // Star 0 (big) drawn at (16, 300) in its colour, pixel by pixel.
    const std::vector<std::vector<uint32_t>> first(painted.begin(), painted.begin() + 4);
    const uint32_t c0 = g_starColors[0];
    EXPECT_EQ(first, (std::vector<std::vector<uint32_t>>{
                         {17, 300, c0}, {17, 301, c0}, {16, 301, c0}, {16, 300, c0}}));

    painted.clear();
    call_c(kSite, AnimateSpaceshipStarfield);
    EXPECT_EQ(g_starX[2], 44);  // odd step: they move too
    EXPECT_EQ(g_starX[3], 58);
    // Star 0's last place painted ten colour numbers below the sky's.
    const uint32_t erase = static_cast<uint8_t>(sky - 10);
    const std::vector<std::vector<uint32_t>> erased(painted.begin(), painted.begin() + 4);
    EXPECT_EQ(erased, (std::vector<std::vector<uint32_t>>{
                          {17, 300, erase}, {17, 301, erase}, {16, 301, erase}, {16, 300, erase}}));
    call_c(kSite, CloseSpaceshipScreen);
}

// ---- The menu of ships --------------------------------------------------------

TEST_F(SpaceshipScreenTest, TheMenuOffersTheShipsWithParts) {
    call_c(kSite, ShowSpaceshipOfChosenNation);
    EXPECT_TRUE(dialogs.empty());

    g_spaceshipFlags = static_cast<int16_t>(1 << (kComputer + 8) | 1 << (kOtherComputer + 8));
    place(kComputer, 0);
    std::string menu = fact_text("space.choose_nation");
    for (int16_t n = 1; n < 8; ++n)
        menu += fact_text("space.choice_separator") + read_text(g_zanAdjectives[n].addr);
    const int16_t disabled = 0x7F & ~(1 << (kComputer - 1)) & ~(1 << (kOtherComputer - 1));
    struct Case {
        bool option;
        int16_t answer;
        int16_t view;  // g_spaceshipViewZan after
        size_t views;
    };
    const Case cases[] = {{false, int16_t(kComputer - 1), kComputer, 0},
                          {true, int16_t(kComputer - 1), kComputer, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        g_gameOptions = static_cast<uint16_t>(c.option ? g_gameOptions | kShowOthers
                                                       : g_gameOptions & ~kShowOthers);
        g_spaceshipViewZan = 0;
        dialogs.clear();
        masks.clear();
        views.clear();
        answers = {c.answer};
        call_c(kSite, ShowSpaceshipOfChosenNation);
        EXPECT_EQ(dialogs, std::vector<std::string>{menu});
        EXPECT_EQ(masks, std::vector<int16_t>{disabled});
        EXPECT_EQ(g_spaceshipViewZan, c.view);
        EXPECT_EQ(views.size(), c.views);
        EXPECT_EQ(g_dialogDepth, 0);
    }
}

// Once the screen is closed a hidden ship's evaluation does not make the
// closed window the current dialog: the next dialog opens as usual.
TEST_F(SpaceshipScreenTest, AClosedScreenLeavesNoDialogBehind) {
    show_human(-1, 0);
    EXPECT_EQ(g_spaceshipWindow, 0u);
    place(kComputer, 0);
    evaluate(kComputer);
    EXPECT_EQ(g_currentDialogPort, 0u);
    answers = {0};
    call_c(kSite, AiPlaceSpaceshipPart, kComputer, int16_t{0});
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(g_dialogDepth, 0);
}

class SpaceshipNoWindowTest : public SpaceshipScreenTest {
  protected:
    bool with_window() const override { return false; }
};

// Without its window the screen draws nothing and waits for nothing; the
// figures are those of a hidden ship, and the closing closes nothing.
TEST_F(SpaceshipNoWindowTest, AScreenWithoutWindowComputesAsHidden) {
    watch(FR_GR_DialogClose, {4});
    watch(FR_GR_PortOpen, {4, 4, 2, 4});
    // No life support: a shown ship would have no chance.
    for (int16_t n : {kHuman, kComputer}) {
        structure(n);
        for (int16_t code : {3, 4, 6, 8}) place(n, slots_of(code).front());
    }
    const int16_t hidden = evaluate(kComputer);
    EXPECT_GT(hidden, 0);
    EXPECT_EQ(show_human(), hidden);
    EXPECT_EQ(pumps, 0);
    EXPECT_EQ(count("GR_DialogClose"), 0);
    EXPECT_EQ(count("GR_PortOpen"), 0);
    EXPECT_EQ(g_spaceshipWindow, 0u);
}

}  // namespace spaceship_screen_test_cpp
