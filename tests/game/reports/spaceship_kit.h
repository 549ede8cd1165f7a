// The fixture of the spaceship tests: the report screens' machine (the
// game's dialogs on the master palette, the nations named) with every
// nation's ship empty, and a player who answers the text dialogs with the
// choices the test gives and ends each view of the ship with the input the
// test gives, the view's picture kept when asked.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "tests/game/reports/report_screen_kit.h"

class SpaceshipKit : public ReportScreenKit {
  protected:
    void SetUp() override;
    // Whether the game's dialog class is there (without it no window opens).
    virtual bool with_window() const { return true; }

  public:
    static constexpr int16_t kComputer = 5;
    static constexpr int16_t kOtherComputer = 6;

    // The answers of the next text dialogs, one choice each (counted from
    // 0, -1 cancels); a dialog without an answer left takes its first
    // choice.
    std::deque<int16_t> answers;
    // What ends each view of the ship that waits for the player: a
    // character key (the default), the launch button or a click.
    enum class Input { Key, Button, ClickInside, PressInsideReleaseOutside, ReleaseOnly };
    std::deque<Input> inputs;
    // Passes of each view's wait loop before the input arrives.
    int settle = 3;
    // The view's picture (the window's client area) taken as the input
    // arrives, one per view.
    std::vector<IndexedPicture> views;
    // The texts of the text dialogs shown, in order.
    std::vector<std::string> dialogs;
    // g_menuDisabledMask as each text dialog began.
    std::vector<int16_t> masks;
    // Passes of the wait loops, all views together.
    int pumps = 0;

    // The slot list of the game data: column, row and part code per slot.
    struct Slot {
        int16_t column, row, code;
    };
    static std::vector<Slot> slots();
    static int16_t first_section();
    static int16_t weight(int16_t code);
    // The part of the slot placed on the nation's grid.
    static void place(int16_t nation, int16_t slot);
    // The first slots of the code, in list order, from the slot on.
    static std::vector<int16_t> slots_of(int16_t code, int16_t from = 0);
    static uint8_t cell(int16_t nation, int16_t column, int16_t row);
    // The text at 1420:offset of the generated zan.exe by its fact's name.
    static std::string fact_text(const std::string &name);

    // Runs the evaluation of the nation with the delay and the offer.
    static int16_t evaluate(int16_t nation, int16_t delay = -1, int16_t offer = 0);

  private:
    int pumps_in_view_ = 0;
};
