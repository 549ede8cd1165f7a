// The fixture of the unit turn's tests: the units' empty world with the map
// window, a player who answers the blinking of the active unit from a
// script of keys and clicks (and, when the script has run out, leaves the
// turn with the key that gives result 1), the computer player's own orders
// watched, and on request the game's text dialogs working, each answered by
// the next of the test's answers.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "tests/game/units/units_kit.h"

class UnitTurnKit : public UnitsTest {
  public:
    // One input of the player's script: a key, or a click of a button at a
    // point of the map window.
    struct Input {
        int16_t key;
        int16_t button = 0;
        int16_t cx = 0;
        int16_t cy = 0;
    };

    static constexpr int16_t kComputer = 3;
    static constexpr int16_t kLeaveTurnKey = 0x2001;
    static constexpr int16_t kUnitPanelKey = 0x2000;
    static constexpr int16_t kLeftButton = 1;
    // Polls without input after the script before the driver gives up with
    // the key that leaves the turn (result 1): a script that ran out.
    static constexpr int kIdlePolls = 20;
    // The visibility bit that marks a square where no village can be.
    static constexpr uint8_t kNoVillage = 0x01;

  protected:
    void SetUp() override;

    // One call of MoveZanUnits for the nation with the player's script.
    int16_t run(int16_t nation, std::vector<Input> script);
    // The slots the blinking showed, in order.
    std::vector<int16_t> blinked() const;

    // A land unit type that attacks and is not treated apart.
    static int soldier();
    // The first sea type that carries this many land units or more.
    static int transport(int capacity);
    // The move cost of a terrain type, and the first land type of a cost.
    int move_cost(int terrain) const;
    int land_of_cost(int cost) const;
    // The draw RandomBelow(n) will give from this seed.
    int16_t draw_from(uint16_t seed, int16_t n);
    // The first seed whose first draws below the limits pass the test.
    uint16_t seed_where(const std::vector<int16_t> &limits,
                        const std::function<bool(const std::vector<int16_t> &)> &pass);

    // The game's text dialogs open and take an answer: each takes the next
    // of `answers` (a choice counted from 0) with Return, or, with none
    // left, the choice the caller preselected.
    void open_dialogs();
    std::deque<int16_t> answers;
    // g_menuDisabledMask as each dialog's menu began.
    std::vector<int16_t> menu_masks;

    // Nation n knows advance a.
    static void learn(int16_t n, int16_t a);

    std::vector<Input> script_;
    // The key the poll under way leaves queued, if any.
    bool key_after_poll_ = false;
    int16_t key_ = 0;
    size_t next_ = 0;
    int idle_ = 0;
    // The slots the computer player was asked about, in order.
    std::vector<int16_t> ai_asked_;

  private:
    bool in_dialog_ = false;
    bool answered_ = false;
};
