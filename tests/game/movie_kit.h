// What the movie player's and the palette fades' tests share: doubles of the
// toolbox routines they call (memory blocks, the 1/60-second clock, the
// random numbers), a master palette block, script blocks built with the
// generator's entries, and a recording movie callback.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/fixtures/game_data/movies.h"
#include "tests/game/game_test.h"

namespace movie_kit {

// Call sites of the tests, in a selector the game does not use.
inline constexpr uint32_t kSite = 0xFF00'0105;
// The far address of the recording callback (a test dispatch entry).
inline constexpr uint32_t kRecordingCallback = 0xFF00'1000;

// One call of the recording callback.
struct Cue {
    uint32_t player;
    int32_t tick;
    uint32_t entry;
    bool operator==(const Cue &) const = default;
};

}  // namespace movie_kit

class MovieKit : public GameTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A zero-filled moveable block, locked: the far pointer NewPtr gives.
    static uint32_t new_block(uint32_t bytes);
    // The handle of the block a far pointer of new_block points into.
    static uint16_t handle_of(uint32_t pointer);
    // A block of `cells` 4-byte palette cells, cell k = cell(k); its handle.
    static uint16_t palette_block(int cells, uint32_t (*cell)(int k));
    // The red, green, blue and flags of cell k of the block of a handle.
    static uint32_t cell_of(uint16_t handle, int k);
    // The master palette's LOGPALETTE block (a 4-byte header, 236 entries,
    // entry k = master_entry(k)) as g_hGodLogPalette.
    static void make_master_palette();
    static uint32_t master_entry(int k);
    // Recording doubles of the routines the player draws and manages ports
    // with; GR_PortOpen gives its port a pixel block of the rectangle's size,
    // at least 640 x 480.
    void port_doubles();
    // A script of the entries (the end entry added) in a block of its own.
    static uint32_t script_block(const std::vector<MovieEntry> &entries);

    // TickCount's answer, which moves on by tick_step at every call.
    uint32_t now_ticks = 0;
    uint32_t tick_step = 0;
    // NewPtr fails from this many more calls on (-1: never).
    int new_ptr_failing_after = -1;
    // HandToHand fails (148, nothing copied).
    bool hand_to_hand_fails = false;
    // The calls of the recording callback.
    std::vector<movie_kit::Cue> cues;
    static MovieKit *current;

  private:
    static void record_cue(uint32_t site, uint32_t player, int32_t tick, uint32_t entry);
};
