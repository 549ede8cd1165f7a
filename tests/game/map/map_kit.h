// The fixture of the map tests: the dialog fixture's machine (the generated
// zan.exe, its fonts, message boxes answered and recorded) with the map
// layer buffer allocated as the start-up allocates it and the screen port
// record world generation writes its font to; helpers that read and write
// the buffer and the tables the map code fills, lay out terrain from rows of
// text, and run the game's world making beside the plain model of
// world_model.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/dialog_kit.h"
#include "tests/game/map/world_model.h"

class MapTest : public DialogKit {
  protected:
    void SetUp() override;

  public:
    // The rule tables of the generated zan.exe (from the facts).
    static const WorldRules &rules();
    // The first terrain code of a terrain type.
    static uint8_t code_of(int16_t type);

    // The layer buffer: one byte, all 64,000, or all of them set.
    static uint8_t layer(int x, int y);
    static void set_layer(int x, int y, uint8_t v);
    static std::vector<uint8_t> layers();
    static void set_layers(const std::vector<uint8_t> &bytes);
    // The terrain layer from rows of text: each character's code from the
    // legend (character, code pairs), row r of the text at map row y0 + r;
    // every other square keeps its code.
    static void draw_terrain(const std::vector<std::string> &rows, int x0, int y0,
                             const std::vector<std::pair<char, uint8_t>> &legend);
    // Every square of the terrain layer set to one code.
    static void fill_terrain(uint8_t code);

    // g_tileVisibility (50 x + y), the body sizes, the site counts and the
    // zone links as the game holds them.
    static std::array<uint8_t, 4000> visibility();
    static void set_visibility(const std::array<uint8_t, 4000> &v);
    static std::array<int16_t, 128> body_sizes();
    static std::array<int16_t, 16> site_counts();
    static std::array<uint8_t, 260> land_links();
    static std::array<uint8_t, 260> sea_links();

    // Every unit and city slot free (a zeroed table would be units and
    // cities at (0, 0)).
    static void free_all_slots();

    // The run-time generator restarted with srand_seed, the world seed and
    // the world's parameters set; a model in the same state.
    WorldModel seed_world(uint16_t srand_seed, int16_t world_seed,
                          const std::array<int16_t, 4> &params);
    // RandomBelow's arguments in order, as the spy recorded them; those
    // from the call of calls() at index from on.
    std::vector<int16_t> draws_asked(size_t from = 0) const;
};
