// A plain model of the world map's making, written from the description of
// the game's rules rather than from the translation: native arrays instead
// of emulated memory, the run-time generator's rule written out, and no
// frames. The tests run the game's functions and the model side by side and
// compare every byte: the layer buffer, the body sizes, the zone links, the
// site counts, the working labels and the draws.
//
//   WorldModel m(WorldRules::from_facts(facts()), 0x1234);   // rt_srand's seed
//   m.params = {1, 1, 1, 1};
//   m.generate(false);                                       // a random world
//   EXPECT_EQ(layers(), m.buffer);
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "tests/fixtures/game_facts.h"

// The data of the synthetic zan.exe the map code reads, from the facts.
struct WorldRules {
    std::array<int16_t, 17> type_of_code{};
    std::array<int16_t, 49> dir_dx{}, dir_dy{};
    std::array<int16_t, 21> radius_dx{}, radius_dy{};
    // Per terrain record: food, shields, trade.
    std::array<std::array<int16_t, 3>, 24> yields{};
    // Per terrain type: the irrigation and the mine result.
    std::array<int16_t, 12> irrigation{}, mine{};
    // Per terrain record: the move cost (in whole moves).
    std::array<int16_t, 24> move_cost{};
    // Per unit type: its domain and its moves.
    std::array<int16_t, 28> unit_domain{}, unit_moves{};
    static WorldRules from_facts(const GameFacts &facts);
    // A code's type; a byte past the table has no type here (-1).
    int16_t type(uint8_t code) const {
        return code < type_of_code.size() ? type_of_code[code] : -1;
    }
    // The first code of a type (-1 when none has it).
    int code_of(int16_t type) const;
};

// The run-time generator: its state, and RandomBelow's arguments in order.
struct ModelDraws {
    uint32_t state = 0;
    std::vector<int16_t> asked;
    int16_t below(int16_t n) {
        state = state * 22695477u + 1u;
        const int16_t r = static_cast<int16_t>((state >> 16) & 0x7FFF);
        asked.push_back(n);
        return static_cast<int16_t>((int32_t{n} * r) >> 15);
    }
};

// The square path search, plainly: from the target (tx, ty), costs spread
// outward over the 15 x 15 window (costs kept in signed bytes; at most 224
// squares of the ring are spread from, in the order they came); the cost
// found at the unit's square (ux, uy), or the limit; then the cheapest
// first step, ties broken by the stack weight and the distance to the
// target, the lower direction on a full tie. The squares are read through
// type_at and improvements_at (columns already wrapped); stack_weight gives
// 4 x the stack count of a square's units (0 when none).
using ModelSquareFn = std::function<int(int x, int y)>;
struct ModelPath {
    int16_t cost = 0;
    int16_t direction = -1;
    std::array<int8_t, 256> grid{};
};
ModelPath model_path_search(const WorldRules &rules, const ModelSquareFn &type_at,
                            const ModelSquareFn &improvements_at, int ux, int uy, int tx, int ty,
                            bool ship, int moves, int limit, const ModelSquareFn &stack_weight);
// The map distance of two squares: columns wrap, rows do not.
int model_map_distance(int x1, int x2, int y1, int y2);

// The path probe the land links ask for: the search for a made-up land
// (type 1) or sea (type 16) unit; the cost when a first step exists, else -1.
// By default the model's own buffer answers (probe left empty).
using ModelProbe = std::function<int16_t(int16_t fx, int16_t fy, int16_t tx, int16_t ty,
                                         int16_t sea, int16_t limit)>;

struct WorldModel {
    WorldModel(WorldRules rules, uint16_t srand_seed);

    WorldRules rules;
    ModelDraws draws;
    ModelProbe probe;
    int16_t probe_path(int16_t fx, int16_t fy, int16_t tx, int16_t ty, int16_t sea, int16_t limit);
    std::array<int16_t, 4> params{};  // g_worldParams
    int16_t world_seed = 0;           // g_randomSeed, for the special resources

    std::vector<uint8_t> buffer;  // 320 x 200
    std::array<uint8_t, 4000>
        visibility{};  // g_tileVisibility (50 x + y): labels, then warming's bits
    std::array<int16_t, 128> body_sizes{};
    std::array<int16_t, 16> site_counts{};
    std::array<uint8_t, 260> land_links{}, sea_links{};
    int16_t elevation = 0;
    bool on_earth = false;

    // What the making went through, for the tests to see that a path was
    // taken: corner repairs (and those that lowered a higher square to 1),
    // peaks the westward rain wore down, lakes made, river tries kept and
    // undone.
    int repairs = 0, lowered = 0, worn_peaks = 0, lakes = 0, rivers = 0, river_failures = 0,
        river_attempts = 0;

    uint8_t get(int x, int y) const;
    void put(int x, int y, int v);
    int16_t type_at(int x, int y) const { return rules.type(get(x, y)); }

    // GenerateWorldMap: the Earth from its layer buffer (earth), or a random world.
    void generate(bool earth, const std::vector<uint8_t> &earth_layers = {});
    void random_world();
    void raise_land_mass();
    void walk_land_mass(int x, int y);
    void make_rivers();
    void finish();  // LabelBodiesAndFinalizeMap
    void number_bodies();
    void build_land_links();
    void build_sea_links();
    void compute_site_values();
    bool special_resource(int x, int y) const;

    // ApplyGlobalWarming's changes to the map (no newspaper); the squares the
    // human has seen that changed, in order, go to redrawn.
    void warm(int count, int human, std::vector<std::pair<int, int>> *redrawn);
};
