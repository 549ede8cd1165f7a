// The fixture of the units' tests: GameTest with an empty world to put
// units and cities on. Every unit slot and city is free, the map layer
// buffer exists (land everywhere unless a test lays ocean), nobody has seen
// anything, and the nations have no treaties.
//
// The map's square accessors read and write that buffer; while they are not
// translated yet, the kit answers for them with doubles that do what the
// accessors do, so that the tests run unchanged on the real ones once they
// exist. The routines of other areas that these tests do not test (the map
// window's drawing, the computer player's objectives, contacts, pollution,
// city names) have recording doubles; calls_of() picks their calls out of
// the record, leaving the accessors' calls aside.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/box_log.h"
#include "tests/game/shell_kit.h"

// A field of a unit type, in the order of its 11 words.
enum class UnitField {
    kObsolete,
    kDomain,
    kMoves,
    kRange,
    kAttack,
    kDefence,
    kCost,
    kSight,
    kCapacity,
    kRole,
    kAdvance,
};

class UnitsTest : public ShellTest {
  public:
    // ---- The rules, from the generator's facts.
    static int16_t unit_value(int type, UnitField field);
    // The defence factor (in halves) of a terrain type.
    static int16_t terrain_defence(int terrain);
    // The first land terrain type that gives a defender no bonus (factor 2).
    static int plain_land();
    static constexpr int16_t kNoDefenceBonus = 2;
    // A terrain code of the map whose type is the given terrain type.
    static uint8_t code_of(int terrain);
    // The first unit type with this domain whose value passes the test.
    template <typename Pred>
    static int first_type(Pred pred) {
        for (int t = 0; t < kTypes; ++t)
            if (pred(t)) return t;
        return -1;
    }
    static constexpr int kTypes = 28;
    static constexpr int kOcean = 10;
    // The human of these tests.
    static constexpr int kHuman = 1;

    // A text dialog shown: its text, the message picture at the time, and
    // the two further words.
    struct Dialog {
        std::string text;
        int16_t picture;
        int16_t x;
        int16_t y;
        bool operator==(const Dialog &) const = default;
    };

  protected:
    void SetUp() override;
    void TearDown() override;

    // ---- The map layer buffer.
    static uint8_t layer(int x, int y);
    static void set_layer(int x, int y, uint8_t v);
    // The terrain type of a square, written as one of its codes.
    static void set_terrain(int x, int y, int terrain);
    // Every square of the rectangle (inclusive) of that terrain type.
    static void fill_terrain(int x0, int y0, int x1, int y1, int terrain);
    // Improvement bits of a square, as GetTileImprovements gives them.
    static void set_improvements(int x, int y, uint8_t bits);
    static uint8_t improvements(int x, int y);
    // The occupancy byte (owner bits and units-present bit).
    static uint8_t occupancy(int x, int y);
    // The visibility byte of a square.
    static uint8_t seen(int x, int y);
    static void set_seen(int x, int y, uint8_t bits);

    // ---- Units and cities.
    // A unit made by CreateUnit with sight and redraws held back, then given
    // its flags; its slot. The record of calls is emptied.
    int16_t place(int nation, int type, int x, int y, uint8_t flags = 0);
    // A stack of units of the types on one square; their slots in order.
    std::vector<int16_t> place_stack(int nation, std::initializer_list<int> types, int x, int y,
                                     uint8_t flags = 0);
    // Every unit slot free and no units on any square.
    static void remove_all_units();
    // A city in the slot: its square, owner and size, and the square's city bit.
    static void put_city(int slot, int owner, int x, int y, int size = 4,
                         uint32_t improvements = 0);
    // The next-in-stack order from unit: the members in link order until the
    // link ends or comes back (at most 256 steps).
    static std::vector<int16_t> stack_order(int nation, int unit);

    // The zero-ended text at a far address of emulated memory.
    static std::string memory_text(uint32_t at);

    // ---- The map window, for the routines that draw on it: a window of
    // the desktop's size as the map window, the off-screen ports, and the
    // game's resource files open for its pictures.
    void open_map_window();

    // ---- Diplomacy.
    static void set_peace(int a, int b);

    // ---- Calls.
    // The recorded calls of these names only, in order.
    std::vector<GameCall> calls_of(std::initializer_list<std::string> names) const;
    // Recorded calls that are not the square accessors' (the map's and the
    // units' own helpers left out).
    std::vector<GameCall> outside_calls() const;
    // The sequence of draws: RandomBelow is watched; its arguments in order.
    std::vector<int32_t> draws() const;
    // Forget the recorded calls.
    void forget_calls() { cleared_ = calls().size(); }
    std::vector<GameCall> recent() const;

    // The text dialogs shown since the test began (they cannot open here:
    // the dialog answers -1, no choice taken).
    std::vector<Dialog> dialogs_;

  private:
    size_t cleared_ = 0;
    // Answers the game's message boxes with OK (a picture the data lacks is
    // noted in one, and the test goes on).
    std::unique_ptr<BoxLog> box_log_;
};
