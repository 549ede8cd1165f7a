// What the new game's set-up reaches beyond the functions it owns, for the
// tests that run it: a small world written into the map layer buffer and
// the body tables (terrain, land bodies, city-site values) where a test
// wants one rather than a generated world, and recording doubles for the
// later work that is not translated yet (villages, known advances,
// research, strategic goals, the spaceship, the replay).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A plain world of 80 x 50 squares: each square's terrain type, land body
// and city-site value; a tribal village nowhere unless marked.
struct NewGameWorld {
    static constexpr int kWidth = 80;
    static constexpr int kHeight = 50;
    static constexpr int16_t kGrassland = 2;
    static constexpr int16_t kOcean = 10;
    static constexpr int16_t kRiver = 11;
    std::vector<int16_t> terrain = std::vector<int16_t>(kWidth * kHeight, kGrassland);
    std::vector<int16_t> body = std::vector<int16_t>(kWidth * kHeight, 0);
    std::vector<uint8_t> site = std::vector<uint8_t>(kWidth * kHeight, 15);
    std::vector<uint8_t> hut = std::vector<uint8_t>(kWidth * kHeight, 0);
    // The land bodies' sizes and city-site counts as world generation
    // leaves them (the counts go into g_bodyCitySiteCounts when the world is
    // made).
    std::vector<int16_t> body_size = std::vector<int16_t>(16, 400);
    std::vector<int16_t> body_sites = std::vector<int16_t>(16, 40);
    // Advances a nation knows (PlayerKnowsAdvance): nation * 72 + advance.
    std::vector<uint8_t> known = std::vector<uint8_t>(8 * 72, 0);

    static bool inside(int x, int y) { return x >= 0 && y >= 0 && x < kWidth && y < kHeight; }
    int16_t &terrain_at(int x, int y) { return terrain[size_t(y * kWidth + x)]; }
    int16_t &body_at(int x, int y) { return body[size_t(y * kWidth + x)]; }
    uint8_t &site_at(int x, int y) { return site[size_t(y * kWidth + x)]; }
    uint8_t &hut_at(int x, int y) { return hut[size_t(y * kWidth + x)]; }
    // The world written where the game reads it: terrain codes (code_of a
    // type), body numbers and site values into the map layer buffer, the
    // land bodies' sizes and city-site counts into their tables.
    void publish(const std::function<uint8_t(int16_t type)> &code_of) const;
};

using NewGameDoubleFn = std::function<uint32_t(const uint32_t *args, int nargs)>;
using NewGameAddDouble = std::function<void(const char *name, NewGameDoubleFn fn)>;

// The doubles over the world (which must outlive them), each only while its
// function is still a stand-in: the villages and the known advances are the
// world's; world generation's path probe follows the map model's rule; the
// others (the map square's redraw among them) only record their calls.
void add_new_game_doubles(NewGameWorld &world, const NewGameAddDouble &add);

// The keys of a scripted player at the set-up's questions, for the tests
// that play it through: posted for the text entry and the opening screen.
// Return accepts the entry's default text; any key ends the opening screen.
void post_entry_text(const std::string &text);
void post_any_key();
