// The fixture of the city routine's tests: the game machine with the name
// tables the start-up reads from the generated string lists, every city and
// unit slot free, a screen port for the font word, the map layer buffer, and
// a world the test describes and the kit writes into the map before each run
// (each square's terrain, improvements and body; its special resource is the
// map's pattern) and reads back after (improvements, what the routine
// claimed in the site layer). The nations' advances the test sets are written
// into the nations' advance words, where the game's own PlayerKnowsAdvance
// reads them; the routines of other areas not translated yet answer through
// doubles. Cities and units are
// written through the record views; the messages the routine shows (the
// real text dialog and newspaper, which cannot open a window here) are
// collected as the texts they were given.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/shell_kit.h"

namespace city_kit {

inline constexpr int kMapW = 80;
inline constexpr int kMapH = 50;
inline constexpr int kNations = 8;
inline constexpr int kAdvances = 72;
inline constexpr int kSlots = 128;

// What the kit's world says of a square.
struct KitSquare {
    int16_t terrain = 1;
    uint8_t improvements = 0;
    bool special = false;
    int16_t body = 1;
};

// A message shown: "dialog" (ShowTextDialog) or "news" (ShowNewspaper), with
// the text g_messageText held.
struct Shown {
    std::string how;
    std::string text;
    bool operator==(const Shown &) const = default;
};
void PrintTo(const Shown &s, std::ostream *os);

}  // namespace city_kit

class CityKit : public ShellTest {
  protected:
    void SetUp() override;

  public:
    // The world of the doubles.
    city_kit::KitSquare squares[city_kit::kMapW][city_kit::kMapH];
    city_kit::KitSquare &square(int x, int y) { return squares[x][y]; }
    // What each nation knows, written into its advance words before each run
    // (sync_known, which sync_world calls).
    std::array<std::bitset<city_kit::kAdvances>, city_kit::kNations> known{};
    // What the routine wrote into the site layer: (column, row) -> owner.
    std::map<std::pair<int, int>, int> claims;
    // Answers of the doubles that decide.
    int16_t production_choice = 99;  // ChooseCityProduction
    int16_t part_not_placed = 0;     // AiPlaceSpaceshipPart
    // The messages shown, in order.
    std::vector<city_kit::Shown> shown;

    // A city in the slot: in use, owned, at the square, of the size, with
    // its name index the slot; everything else 0 or none.
    void city(int slot, int owner, int x, int y, int size);
    // A unit of the nation in its first free slot (its slot), of the type,
    // on the square, with its home city (-1 none), linked into the nation's
    // stack there.
    int unit(int nation, int type, int x, int y, int home);
    // The units of a nation in use.
    int units_of(int nation) const;
    // ProcessCity at the test's call site, on the kit's world (written into
    // the map before, read back after).
    int16_t process(int city, int mode);
    // The kit's world written into the map layer buffer: terrain, body and
    // improvements of each square, its units (the units in the tables), no
    // square claimed; each square's special resource is read back from the
    // map's pattern. And the improvements and claims read back from the map.
    void sync_world();
    void read_world();
    // The nations' knowledge (known) written into their advance words.
    void sync_known() const;
    // One square written into the map (its units left as they are).
    void sync_square(int x, int y);
    // A square with a special resource on the map's pattern, in the columns
    // x0..x1 and rows y0..y1, where bit 1 of -(x + y) is set (odd_pattern)
    // or clear.
    std::pair<int, int> special_square(int x0, int x1, int y0, int y1, bool odd_pattern) const;
    static uint8_t layer(int x, int y);
    static void set_layer(int x, int y, uint8_t v);

    // The generator's texts and names.
    static std::string text(uint16_t offset);  // the DS text at 1420:offset
    static std::string city_name(int index);   // g_cityNames[index] as the start-up fills it
    static std::string list_entry(int list, int n);
    static std::string memory_text(uint32_t at);  // the zero-ended text there
    static std::vector<int64_t> fact_nums(const std::string &key);

    // The map window and its ports, for what is drawn on the map (the
    // nuclear explosion).
    void open_map_window();
    // The names of the calls of the doubles, without the map's questions.
    std::vector<std::string> events() const;
    // The arguments of every call of one double, in order.
    std::vector<std::vector<uint32_t>> args_of(const std::string &name) const;
    // A city's production chosen again (ReselectCityProduction) comes out as
    // production_choice, with the owner's count of units in production in
    // step, for tests of what follows the choice rather than of the choice:
    // the double answers so already; the real choice is overridden when the
    // reselection returns.
    void hold_reselected_production();

  private:
    std::bitset<city_kit::kMapW * city_kit::kMapH> special_;
    int16_t reselected_city_ = -1;
    void install_doubles();
};
