// World generation: random worlds of three seeds over the values of the four
// world parameters held byte for byte against the plain model (the layer
// buffer, the body sizes, the zone links, the site counts, the labels and
// every draw), and against what the rules say of any world: the phases of
// the draws in their order, land growing with the land parameter, water at
// the map's edge, rivers from their sources to the sea, the layers world
// generation leaves empty. The Earth from its picture draws only the polar
// rows' numbers; without a picture of the whole buffer a random world is
// made instead, with a note. One world is pinned as a picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_cpu.h"
#include "rt/rt_rand.h"
#include "tests/fixtures/game_data/earth_map.h"
#include "tests/fixtures/resource_content.h"
#include "tests/fixtures/rsc_writer.h"
#include "tests/fixtures/znpc_writer.h"
#include "tests/game/map/map_kit.h"
#include "tests/support/screen_png.h"

namespace worldgen_test_cpp {

using namespace gv;

constexpr int16_t kOcean = 10;

struct World {
    const char *what;
    uint16_t srand_seed;
    int16_t world_seed;
    std::array<int16_t, 4> params;  // land, temperature, moisture, age
};
// Three seeds, each with little and much land; every parameter takes each
// of its values.
const World kWorlds[] = {
    {"seed 1, little land", 0x0001, 0x2D, {0, 0, 0, 0}},
    {"seed 1, much land", 0x0001, 0x2D, {2, 0, 0, 0}},
    {"seed 2, little land", 0x7A31, 0x1F0, {0, 1, 2, 1}},
    {"seed 2, much land", 0x7A31, 0x1F0, {2, 1, 2, 1}},
    {"seed 3, little land", 0xC0DE, 0x7FF, {0, 2, 1, 2}},
    {"seed 3, much land", 0xC0DE, 0x7FF, {2, 2, 1, 2}},
};

// The draws of a random world in their phases, as the rules order them:
// per land mass 72, 34, 64 and a 4 per step; an 8 per low square
// (temperature); 7 - 2 x moisture per rained square; erosion's 80 and 50 or
// 8 by turns; per river try the count of hills squares, 4 and a 2 per step;
// the 80 draws of 80 of the polar rows. What does not fit is a problem.
struct Phases {
    int masses = 0, temperature = 0, moisture = 0, erosion = 0, river_tries = 0, polar = 0;
    std::string problem;
};
Phases phases_of(const std::vector<int16_t> &a, const std::array<int16_t, 4> &p) {
    Phases ph;
    size_t i = 0;
    const size_t n = a.size();
    auto at = [&](size_t k) { return k < n ? a[k] : int16_t{-999}; };
    auto fail = [&](const std::string &what) {
        if (ph.problem.empty()) ph.problem = what + " at draw " + std::to_string(i);
    };
    while (at(i) == 72) {
        if (at(i + 1) != 34 || at(i + 2) != 64 || at(i + 3) != 4) fail("a land mass");
        i += 3;
        while (at(i) == 4) ++i;
        ++ph.masses;
    }
    while (at(i) == 8) ++i, ++ph.temperature;
    const int16_t rain = static_cast<int16_t>(7 - 2 * p[2]);
    while (at(i) == rain) ++i, ++ph.moisture;
    const int steps = 800 * p[3] + 800;
    for (int s = 0; s < steps; ++s) {
        if (s % 2 == 0) {
            if (at(i) != 80 || at(i + 1) != 50) fail("an erosion jump");
            i += 2;
        } else {
            if (at(i) != 8) fail("an erosion step");
            ++i;
        }
        ++ph.erosion;
    }
    while (n >= 80 && i < n - 80) {
        if (at(i) < 1 || at(i + 1) != 4 || at(i + 2) != 2) fail("a river try");
        i += 2;
        while (i < n - 80 && at(i) == 2) ++i;
        ++ph.river_tries;
    }
    for (; i < n; ++i) {
        if (at(i) != 80) fail("a polar draw");
        ++ph.polar;
    }
    return ph;
}

class WorldGenTest : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        watch(FR_RandomBelow, {2});
    }

    // The game's world of w and the model's, compared in everything the
    // making writes.
    WorldModel make(const World &w) {
        WorldModel m = seed_world(w.srand_seed, w.world_seed, w.params);
        g_playOnEarth = 7;
        const size_t from = calls().size();
        call_c(kSite, GenerateWorldMap, int16_t{0});
        m.generate(false);
        expect_same(m, from);
        EXPECT_EQ(g_playOnEarth, 0);
        return m;
    }
    void expect_same(const WorldModel &m, size_t calls_from) {
        EXPECT_TRUE(layers() == m.buffer) << first_difference(m);
        EXPECT_EQ(body_sizes(), m.body_sizes);
        EXPECT_EQ(site_counts(), m.site_counts);
        EXPECT_EQ(land_links(), m.land_links);
        EXPECT_EQ(sea_links(), m.sea_links);
        EXPECT_EQ(visibility(), m.visibility) << "the water pass's labels";
        EXPECT_EQ(draws_asked(calls_from), m.draws.asked);
        EXPECT_EQ(g_randSeed.get(), m.draws.state);
        EXPECT_EQ(g_worldGenComplete, 1);
        EXPECT_EQ(mem_rd16(fp_add(g_pScreenPort.get(), 16)), 1) << "the screen port's font";
    }
    static std::string first_difference(const WorldModel &m) {
        const std::vector<uint8_t> got = layers();
        for (size_t i = 0; i < got.size(); ++i)
            if (got[i] != m.buffer[i])
                return "first difference at (" + std::to_string(i % 320) + ", " +
                       std::to_string(i / 320) + "): " + std::to_string(got[i]) + " against " +
                       std::to_string(m.buffer[i]);
        return "";
    }
    static int16_t type_at(int x, int y) { return rules().type(layer(x, y)); }
    static int land_squares() {
        int n = 0;
        for (int y = 2; y < 48; ++y)
            for (int x = 0; x < 80; ++x) n += type_at(x, y) != kOcean;
        return n;
    }
};

TEST_F(WorldGenTest, RandomWorldsAreThoseOfThePlainModel) {
    int repairs = 0, worn = 0, lakes = 0, kept = 0, undone = 0;
    for (const World &w : kWorlds) {
        SCOPED_TRACE(w.what);
        const WorldModel m = make(w);
        repairs += m.repairs;
        worn += m.worn_peaks;
        lakes += m.lakes;
        kept += m.rivers;
        undone += m.river_failures;
    }
    // The worlds went through every path of the making.
    EXPECT_GT(repairs, 0) << "no corner repair";
    // Kept as the game made its worlds: the westward rain leaves peaks damp
    // land.
    EXPECT_GT(worn, 0) << "no peak worn down";
    EXPECT_GT(lakes, 0) << "no lake";
    EXPECT_GT(kept, 0) << "no river";
    EXPECT_GT(undone, 0) << "no river undone";
}

// Kept as the game made its worlds: the corner repair sets all three squares
// to height 1, lowering one that stood higher. A seed whose world has such a
// repair (found with the model) gives the game's world the same.
TEST_F(WorldGenTest, ACornerRepairLowersAHigherSquareToOne) {
    World w{"a lowering repair", 1, 0x55, {2, 1, 1, 0}};
    for (;; ++w.srand_seed) {
        ASSERT_LT(w.srand_seed, 3000) << "no seed lowers a corner";
        WorldModel probe(rules(), w.srand_seed);
        probe.params = w.params;
        probe.world_seed = w.world_seed;
        probe.generate(false);
        if (probe.lowered > 0) break;
    }
    SCOPED_TRACE(w.srand_seed);
    EXPECT_GT(make(w).lowered, 0);
}

// What any random world shows, whatever the model says.
TEST_F(WorldGenTest, RandomWorldsKeepTheRulesOfTheirMaking) {
    const std::vector<uint8_t> generated = {1, 2, 3, 6, 7, 9, 10, 11, 12, 13, 14, 15};
    std::map<uint16_t, std::array<int, 3>> land_by_seed;  // land squares by the land parameter
    std::vector<int16_t> counts_at_raise;
    watch(FR_RaiseRandomLandmass, {},
          [&](const uint32_t *, int) { counts_at_raise.push_back(g_landElevationCount); });
    for (const World &w : kWorlds) {
        SCOPED_TRACE(w.what);
        counts_at_raise.clear();
        seed_world(w.srand_seed, w.world_seed, w.params);
        const size_t from = calls().size();
        call_c(kSite, GenerateWorldMap, int16_t{0});

        // The land loop stops at the first raise that reaches its goal.
        const int goal = 320 * w.params[0] + 640;
        ASSERT_FALSE(counts_at_raise.empty());
        for (const int16_t c : counts_at_raise) {
            EXPECT_LT(c, goal);
        }
        EXPECT_GE(g_landElevationCount, goal);
        land_by_seed[w.srand_seed][static_cast<size_t>(w.params[0])] = land_squares();

        // The draws in their phases.
        const Phases ph = phases_of(draws_asked(from), w.params);
        EXPECT_EQ(ph.problem, "");
        EXPECT_EQ(ph.masses, static_cast<int>(counts_at_raise.size()));
        EXPECT_GT(ph.temperature, 0);
        EXPECT_EQ(ph.erosion, 800 * w.params[3] + 800);
        EXPECT_LE(ph.river_tries, 256);
        EXPECT_EQ(ph.polar, 80);

        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 80; ++x) {
                const uint8_t code = layer(x, y);
                EXPECT_NE(std::find(generated.begin(), generated.end(), code), generated.end())
                    << "code " << int{code} << " at " << x << ", " << y;
                // Water at the edge, but for the polar rows' ice.
                if ((x < 2 || x > 77) && y >= 2 && y <= 47) {
                    EXPECT_EQ(type_at(x, y), kOcean);
                }
                // Every square numbered.
                EXPECT_GE(layer(x, y + 50), 1);
                EXPECT_LE(layer(x, y + 50), 15);
                // River marks lie on river courses only; no other improvement.
                const uint8_t high = layer(x, y + 150);
                EXPECT_EQ(layer(x, y + 100), 0);
                EXPECT_TRUE(high == 0 || (high == 8 && code == 9)) << x << ", " << y;
                // Site values on the site types inside, the copy alike.
                const int16_t t = type_at(x, y);
                const bool inside = x >= 2 && x <= 77 && y >= 2 && y <= 47;
                const bool site = inside && (t == 1 || t == 2 || t == 11);
                const uint8_t v = layer(x + 80, y);
                if (site) {
                    EXPECT_GE(v, 8);
                    EXPECT_LE(v, 15);
                } else {
                    EXPECT_EQ(v, 0);
                }
                EXPECT_EQ(layer(x + 80, y + 50), v);
            }
        }
        // The scratch half of the buffer is left empty, and so are the
        // human's known improvements.
        for (int y = 0; y < 200; ++y) {
            for (int x = 160; x < 320; ++x) {
                ASSERT_EQ(layer(x, y), 0) << x << ", " << y;
            }
            if (y >= 100)
                for (int x = 80; x < 160; ++x) {
                    ASSERT_EQ(layer(x, y), 0) << x << ", " << y;
                }
        }

        // Every river course reaches the sea: each run of river squares
        // (joined north, east, south or west) has five squares or more and
        // one of them touches water on a side.
        std::array<bool, 4000> seen{};
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 80; ++x) {
                if (layer(x, y) != 9 || seen[static_cast<size_t>(50 * x + y)]) continue;
                std::vector<std::pair<int, int>> todo = {{x, y}};
                seen[static_cast<size_t>(50 * x + y)] = true;
                int size = 0;
                bool sea = false;
                while (!todo.empty()) {
                    const auto [cx, cy] = todo.back();
                    todo.pop_back();
                    ++size;
                    for (const auto &[dx, dy] : {std::pair{0, -1}, {1, 0}, {0, 1}, {-1, 0}}) {
                        const int nx = cx + dx, ny = cy + dy;
                        if (nx < 0 || nx >= 80 || ny < 0 || ny >= 50) continue;
                        if (layer(nx, ny) == 1) sea = true;
                        if (layer(nx, ny) == 9 && !seen[static_cast<size_t>(50 * nx + ny)]) {
                            seen[static_cast<size_t>(50 * nx + ny)] = true;
                            todo.push_back({nx, ny});
                        }
                    }
                }
                EXPECT_GE(size, 5) << "the river at " << x << ", " << y;
                EXPECT_TRUE(sea) << "the river at " << x << ", " << y;
            }
        }
    }
    for (const auto &[seed, land] : land_by_seed)
        EXPECT_GT(land[2], land[0]) << "seed " << seed << ": more land with the land parameter";
}

// The making of a world opens with the world cursor and sound, before any
// number is drawn; the world stays unfinished, and the raises count from
// nothing, until the map is numbered, however the previous world left them.
// The Earth reads picture 137 at its first colour 0 into a port of its own
// frame, into a new buffer block in place of the old one.
TEST_F(WorldGenTest, AWorldOpensWithItsCursorAndSoundAndIsUnfinishedUntilNumbered) {
    struct Seen {
        int16_t complete, elevation, on_earth;
    };
    std::vector<Seen> at_raise, at_numbering;
    auto seen = [](std::vector<Seen> *into) {
        return [into](const uint32_t *, int) {
            into->push_back({g_worldGenComplete, g_landElevationCount, g_playOnEarth});
        };
    };
    watch(FR_SetGameCursor, {2});
    watch(FR_PlaySoundEffect, {2, 2});
    watch(FR_RaiseRandomLandmass, {}, seen(&at_raise));
    watch(FR_LabelBodiesAndFinalizeMap, {}, seen(&at_numbering));

    seed_world(0x0042, 0x99, {0, 1, 1, 1});
    g_worldGenComplete = 1;  // as the previous world left them
    g_landElevationCount = 2000;
    g_playOnEarth = 7;
    const size_t from = calls().size();
    call_c(kSite, GenerateWorldMap, int16_t{0});
    const std::vector<GameCall> opening(calls().begin() + static_cast<std::ptrdiff_t>(from),
                                        calls().begin() + static_cast<std::ptrdiff_t>(from + 2));
    EXPECT_EQ(opening,
              (std::vector<GameCall>{{"SetGameCursor", {131}}, {"PlaySoundEffect", {4, 0}}}));
    ASSERT_FALSE(at_raise.empty());
    EXPECT_EQ(at_raise[0].complete, 0);
    EXPECT_EQ(at_raise[0].elevation, 0);
    EXPECT_EQ(at_raise[0].on_earth, 0);
    ASSERT_EQ(at_numbering.size(), 1u);
    EXPECT_EQ(at_numbering[0].complete, 0);
    EXPECT_EQ(g_worldGenComplete, 1);

    // The Earth.
    make_master_palette();
    for (const int16_t r : open_game_files()) {
        ASSERT_EQ(r, 0);
    }
    watch(FR_DisposPtr, {4});
    watch(FR_NewPtr, {4});
    watch(FR_GR_PicRead, {2, 2, 4});
    watch(FR_GR_PortClose, {4});
    const uint32_t old_block = g_lpScreenBuffer.get();
    at_numbering.clear();
    g_worldGenComplete = 1;
    const size_t earth_from = calls().size();
    call_c(kSite, GenerateWorldMap, int16_t{1});
    std::vector<GameCall> earth;
    for (size_t i = earth_from; i < calls().size(); ++i) {
        const std::string &n = calls()[i].name;
        if (n == "SetGameCursor" || n == "PlaySoundEffect" || n == "DisposPtr" || n == "NewPtr" ||
            n == "GR_PicRead" || n == "GR_PortClose")
            earth.push_back(calls()[i]);
    }
    ASSERT_GE(earth.size(), 6u);
    EXPECT_EQ(earth[0], (GameCall{"SetGameCursor", {131}}));
    EXPECT_EQ(earth[1], (GameCall{"PlaySoundEffect", {4, 0}}));
    EXPECT_EQ(earth[2], (GameCall{"DisposPtr", {old_block}}));
    EXPECT_EQ(earth[3], (GameCall{"NewPtr", {64000}}));
    EXPECT_EQ(earth[4].name, "GR_PicRead");
    EXPECT_EQ(earth[4].args.at(0), 137u);
    EXPECT_EQ(earth[4].args.at(1), 0u);
    EXPECT_EQ(earth[5], (GameCall{"GR_PortClose", {earth[4].args.at(2)}}));
    // The port lies in the making's own frame, on the stack below the caller's.
    const uint32_t port = earth[4].args.at(2);
    EXPECT_EQ(port >> 16, 0x1420u);
    EXPECT_LT(port & 0xFFFF, cpu.sp);
    EXPECT_GE(port & 0xFFFF, kStackTop);
    ASSERT_EQ(at_numbering.size(), 1u);
    EXPECT_EQ(at_numbering[0].complete, 0);
    EXPECT_EQ(at_numbering[0].on_earth, 1);
    EXPECT_EQ(g_worldGenComplete, 1);
}

// River making ends after 256 tries whatever the rivers made, and at once
// when no square of hills is left to start from. On hills all over, ringed
// by water, nearly every try is a river, and a land parameter no world has
// sets a goal that is never met; without hills nothing is tried.
TEST_F(WorldGenTest, RiverMakingEndsAfter256TriesOrWithoutHills) {
    struct Case {
        const char *what;
        uint8_t inland;  // the code of every square but the two outer rings
        int tries;
    };
    for (const Case c : {Case{"hills all over", 12, 256}, Case{"no hills", 13, 0}}) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> zero(64000, 0);
        set_layers(zero);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 80; ++x)
                set_layer(x, y, x >= 2 && x <= 77 && y >= 2 && y <= 47 ? c.inland : 1);
        WorldModel m = seed_world(0x2EE5, 0, {100, 0, 0, 0});
        m.buffer = layers();
        const size_t from = calls().size();
        call_c(kSite, GenerateRivers);
        m.make_rivers();
        EXPECT_TRUE(layers() == m.buffer) << first_difference(m);
        const std::vector<int16_t> asked = draws_asked(from);
        EXPECT_EQ(asked, m.draws.asked);
        // Each try draws its start, then its heading (the only draw of 4).
        EXPECT_EQ(std::count(asked.begin(), asked.end(), int16_t{4}), c.tries);
        EXPECT_EQ(m.river_attempts, c.tries);
        if (c.tries > 0) {
            EXPECT_GT(m.rivers, c.tries / 4) << "most tries are rivers";
        } else {
            EXPECT_TRUE(asked.empty());
        }
    }
}

// Fifty-one failures in a row end river making. Single squares of hills
// among peaks, far from water: every try runs into peaks after one step and
// is undone with its course mark, so the tries stop at the 51st and leave
// the map as it was.
TEST_F(WorldGenTest, FiftyOneFailedRiversInARowEndRiverMaking) {
    std::vector<uint8_t> start(64000, 0);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 80; ++x) {
            const bool inland = x >= 2 && x <= 77 && y >= 2 && y <= 47;
            const bool hills =
                inland && x % 4 == 2 && y % 4 == 2 && x > 2 && y > 2 && x < 76 && y < 46;
            start[static_cast<size_t>(320 * y + x)] = hills ? 12 : inland ? 13 : 1;
        }
    set_layers(start);
    seed_world(0x51F, 0, {2, 0, 2, 0});  // a goal of 14 rivers, never met
    const size_t from = calls().size();
    call_c(kSite, GenerateRivers);
    const std::vector<int16_t> asked = draws_asked(from);
    // Each try: its start among the hills, its heading, one turn.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), int16_t{4}), 51);
    EXPECT_EQ(asked.size(), 3u * 51u);
    const std::vector<uint8_t> now = layers();
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 160; ++x) {
            const uint8_t want = y < 50 && x < 80 ? start[static_cast<size_t>(320 * y + x)] : 0;
            ASSERT_EQ(now[static_cast<size_t>(320 * y + x)], want) << x << ", " << y;
        }
    }
}

// A land mass walks from its start at least one step, whatever that step:
// from x = 76 a first step east leaves at once.
TEST_F(WorldGenTest, ALandMassTakesItsFirstStepEvenOutOfRange) {
    // A seed whose first step is east (draw 1 of four), by the model's rule.
    uint16_t seed = 1;
    for (;; ++seed) {
        ModelDraws d{seed, {}};
        d.below(64);
        if (d.below(4) == 1) break;
    }
    for (const int16_t start : {int16_t{76}, int16_t{40}}) {
        SCOPED_TRACE(start);
        std::vector<uint8_t> zero(64000, 0);
        set_layers(zero);
        WorldModel m = seed_world(seed, 0, {0, 0, 0, 0});
        const size_t from = calls().size();
        call_c(kSite, DrawLandmassRandomWalk, start, int16_t{20});
        m.walk_land_mass(start, 20);
        EXPECT_EQ(draws_asked(from), m.draws.asked);
        EXPECT_EQ(layers(), m.buffer);
        if (start == 76) {
            EXPECT_EQ(m.draws.asked, (std::vector<int16_t>{64, 4}));
            EXPECT_EQ(layer(236, 20), 15);
            EXPECT_EQ(layer(237, 20), 15);
            EXPECT_EQ(layer(236, 21), 15);
        }
    }
}

// The Earth: the picture's layers as they are, then numbered, linked and
// valued; no number drawn before the polar rows. The game folder's picture
// carries the Earth map's layer buffer.
TEST_F(WorldGenTest, TheEarthIsItsPictureFinished) {
    make_master_palette();
    for (const int16_t r : open_game_files()) {
        ASSERT_EQ(r, 0);
    }
    WorldModel m = seed_world(0x4E4E, 0x123, {1, 1, 1, 1});
    g_playOnEarth = 0;
    call_c(kSite, GenerateWorldMap, int16_t{1});
    m.generate(true, earth_layer_buffer());
    expect_same(m, 0);
    EXPECT_EQ(m.draws.asked, std::vector<int16_t>(80, 80));
    EXPECT_EQ(g_playOnEarth, 1);
    EXPECT_TRUE(boxes().empty());
    for (int y = 2; y < 48; ++y) {
        for (int x = 0; x < 80; ++x) {
            ASSERT_EQ(layer(x, y), earth_code_at(x, y)) << x << ", " << y;
        }
    }
}

// Without a picture of the whole buffer the Earth cannot be had: a note
// says so and a random world of the same draws is made, which the game then
// treats as one.
TEST_F(WorldGenTest, WithoutTheEarthPictureARandomWorldIsMadeWithANote) {
    make_master_palette();
    struct Case {
        const char *what;
        bool small_picture;
    };
    for (const Case c : {Case{"no picture", false}, Case{"a picture of 160 x 100", true}}) {
        SCOPED_TRACE(c.what);
        if (c.small_picture) {
            ZnPcImage img;
            img.width = 160;
            img.height = 100;
            img.colors = {{0, 0, 0}, {0, 0, 255}, {0, 255, 0}};
            img.pixels.assign(160 * 100, 2);
            open_test_resources({{kPictureType, 137, "", znpc_picture(img)}}, "EARTH.RSC");
        }
        boxes().clear();
        WorldModel m = seed_world(0x0BAD, 0x77, {1, 2, 0, 1});
        const size_t from = calls().size();
        call_c(kSite, GenerateWorldMap, int16_t{1});
        m.generate(false);
        EXPECT_TRUE(layers() == m.buffer) << first_difference(m);
        EXPECT_EQ(draws_asked(from), m.draws.asked);
        EXPECT_EQ(g_playOnEarth, 0);
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_NE(boxes()[0].text.find("Earth"), std::string::npos) << boxes()[0].text;
        EXPECT_EQ(boxes()[0].icon, 0x30) << "an exclamation";
    }
}

// One world as a picture, each square 8 x 8 in its terrain type's colour, a
// dark dot on each square of a river course. Looked at when written.
TEST_F(WorldGenTest, OneWorldAsAPicture) {
    const World w{"the pinned world", 0x5EED, 0x0ACE, {1, 1, 1, 1}};
    seed_world(w.srand_seed, w.world_seed, w.params);
    call_c(kSite, GenerateWorldMap, int16_t{0});
    constexpr int kCell = 8;
    // Colours of terrain types 0..11, then the river mark.
    const std::array<std::array<uint8_t, 3>, 13> colours = {{
        {230, 200, 120},  // 0
        {120, 200, 80},   // 1
        {80, 160, 60},    // 2
        {30, 110, 40},    // 3
        {150, 130, 90},   // 4
        {120, 110, 110},  // 5
        {190, 190, 110},  // 6
        {235, 240, 250},  // 7
        {90, 120, 100},   // 8
        {20, 80, 30},     // 9
        {30, 60, 170},    // 10 ocean
        {70, 130, 230},   // 11 river
        {10, 20, 90},     // the river course mark
    }};
    IndexedPicture pic;
    pic.width = 80 * kCell;
    pic.height = 50 * kCell;
    pic.pixels.assign(static_cast<size_t>(pic.width * pic.height), 0);
    pic.palette.assign(768, 0);
    for (size_t k = 0; k < colours.size(); ++k)
        for (size_t c = 0; c < 3; ++c) pic.palette[3 * k + c] = colours[k][c];
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 80; ++x) {
            const int16_t t = type_at(x, y);
            ASSERT_TRUE(t >= 0 && t < 12);
            const bool mark = (layer(x, y + 150) & 8) != 0;
            for (int py = 0; py < kCell; ++py) {
                for (int px = 0; px < kCell; ++px) {
                    const bool dot = mark && px >= 3 && px <= 4 && py >= 3 && py <= 4;
                    pic.pixels[static_cast<size_t>((y * kCell + py) * pic.width + x * kCell + px)] =
                        static_cast<uint8_t>(dot ? 12 : t);
                }
            }
        }
    }
    EXPECT_TRUE(matches_golden(pic, std::string(ZAN_MAP_GOLDEN_DIR) + "/world.png"));
}

}  // namespace worldgen_test_cpp
