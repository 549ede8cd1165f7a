// The fixture of the turn room's tests: the units' empty world (every city
// and unit slot free, land everywhere, nothing seen) with a human in slot 4;
// the callees of the turn that are not translated yet answer as recording
// doubles, the translated ones the tests follow are spied on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

#include "tests/game/units/units_kit.h"

// One recorded call: its name and its first argument (-1 for none).
struct TurnStep {
    std::string name;
    int32_t arg;
    bool operator==(const TurnStep &) const = default;
};
void PrintTo(const TurnStep &s, std::ostream *os);

// The draw RandomBelow(below) gives from a generator state, written from the
// run-time generator's rule (the state times 22695477 plus 1, bits 16 to 30
// of the new state scaled to the limit); the state moves on as it would.
int16_t predicted_draw(uint32_t *state, int16_t below);

// The zero-terminated text at an emulated address.
std::string turn_text(uint32_t at);

class TurnKit : public UnitsTest {
  protected:
    static constexpr int16_t kHuman = 4;
    // The key the player gives when the human's unit turn waits for one:
    // the unit panel's, which ends the turn at the end-of-turn slot.
    static constexpr int16_t kUnitPanelKey = 0x2000;
    static constexpr int16_t kLeaveTurnKey = 0x2001;
    int16_t player_key = kUnitPanelKey;

    void SetUp() override;

    // Nation n knows advance a (its bit set as the game's table keeps it).
    static void learn(int16_t n, int16_t a);

    // The fixture made again: the game machine fresh, the calls recorded
    // before left out of what recent() and the lists below show.
    void restart();

    // The calls recorded so far whose names are in the set, in order.
    using Step = TurnStep;
    std::vector<Step> steps(const std::set<std::string> &names) const;
    // The number of recorded calls of a name.
    int count(const std::string &name) const;
    // The first arguments of the recorded calls of a name, signed.
    std::vector<int16_t> firsts(const std::string &name) const;

  private:
    // The counts a test posed for the nation being analysed.
    int16_t posed_nation_ = 0;
    std::array<int16_t, 3> posed_{};
};
