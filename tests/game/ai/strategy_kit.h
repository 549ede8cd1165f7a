// The fixture of the computer players' strategy tests: the units' empty
// world (every unit slot and city free, land everywhere, nothing seen, no
// treaties, the human in slot 1) with a prepared geography of land and sea
// bodies, readers and writers of the plan lists, and the callees of other
// rooms (the production choice, the plunder, ...) spied on.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "tests/game/units/units_kit.h"

// One entry of an objective or goal list.
struct PlanEntry {
    int16_t x, y, role, priority;
    bool operator==(const PlanEntry &) const = default;
};
void PrintTo(const PlanEntry &e, std::ostream *os);

class StrategyTest : public UnitsTest {
  protected:
    void SetUp() override;

    // ---- The geography. Land of a terrain type, or ocean, over a
    // rectangle (inclusive) that makes body `body`; a land body's size and
    // city-site count as the world's finishing leaves them.
    void land_body(int x0, int y0, int x1, int y1, uint8_t body, int16_t size, int16_t sites);
    void sea_body(int x0, int y0, int x1, int y1, uint8_t body);
    // The body layer alone.
    static void set_body(int x, int y, uint8_t body);
    // The site layer (the nation whose city claimed the square).
    static void set_site(int x, int y, uint8_t v);

    // ---- Knowledge and diplomacy.
    static void learn(int16_t n, int16_t advance);
    // Contact without peace, both ways.
    static void set_war(int a, int b);

    // ---- The plan lists: the used entries in slot order, or every slot.
    static std::vector<PlanEntry> objectives(int16_t n);
    static std::vector<PlanEntry> goals(int16_t n);
    static PlanEntry objective_slot(int16_t n, int16_t k);
    static PlanEntry goal_slot(int16_t n, int16_t k);
    // Every slot free (role FF, priority 0), then the entries from slot 0.
    static void set_objectives(int16_t n, const std::vector<PlanEntry> &entries);
    static void set_goals(int16_t n, const std::vector<PlanEntry> &entries);

    // ---- Units: the goto of a unit (x FF when none).
    static std::pair<int, int> goto_of(int n, int u);

    // The names of the recorded calls of these functions since the last
    // forget_calls(), with their arguments as signed words.
    std::vector<std::vector<int16_t>> args_of(const std::string &name) const;
};
