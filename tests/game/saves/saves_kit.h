// The fixture of the saved-game tests: the dialog fixture with the game's
// files open, a map layer buffer, the notes shown collected, FileSpec
// records in emulated memory, files of the game folder read and written,
// a plain model of the run-length code's records, and the saved-game
// image's blocks as a table of where each lies in the two layouts, with a
// state filled inside the ranges a saved game may hold.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/game/dialog_kit.h"

namespace saves_kit {

// The model of the records: the encoder's choices and the decoder's stop.
std::vector<uint8_t> model_encode(const std::vector<uint8_t> &plain);
std::vector<uint8_t> model_decode(const std::vector<uint8_t> &coded, size_t capacity);

// How a block is copied: words or bytes as they lie, name slots (32 bytes
// apart, of which the oldest layout keeps old_length), or the unit-type
// table (12 reserved bytes before each 22-byte record).
enum class Kind { Words, Bytes, Names, UnitTypes };
struct Block {
    const char *name;
    uint32_t addr;   // the game global
    uint32_t count;  // words, bytes, slots or records
    Kind kind;
    int32_t offset;  // in the image as written
    int32_t old_offset;
    uint32_t old_length;  // bytes of a name slot kept in the oldest layout
    // Bytes of the global the block covers.
    uint32_t game_bytes() const;
    // Bytes of the block in the image as written.
    uint32_t image_bytes() const;
};
// The 81 blocks of the walk in order (the version word and the map part
// are not among them).
const std::vector<Block> &blocks();

inline constexpr uint32_t kImageBytes = 107194;
inline constexpr int32_t kMapAt = 43194;
inline constexpr uint32_t kMapBytes = 64000;

}  // namespace saves_kit

class SavesTest : public DialogKit {
  protected:
    void SetUp() override;

  public:
    // The texts shown with the game's text dialog, in order.
    std::vector<std::string> shown;
    // A FileSpec naming a file of the game folder.
    uint32_t file_ref(const std::string &name);
    std::vector<uint8_t> read_file(const std::string &name) const;
    void write_file(const std::string &name, const std::vector<uint8_t> &bytes) const;
    bool file_exists(const std::string &name) const;

    // Every block of the state and the map buffer filled from the generator
    // of random numbers, inside the ranges of a saved game.
    void fill_state(uint32_t seed);
    // The bytes of every block's global, in table order, then the map.
    std::vector<uint8_t> state_bytes() const;
    // The image the state makes, in the current layout, built from the
    // table.
    std::vector<uint8_t> image_of_state() const;

    // ZanSaveGame and ZanLoadGame on a file of the game folder.
    int16_t save(const std::string &name);
    int16_t load(const std::string &name);

  private:
    bool note_open_ = false;
};
