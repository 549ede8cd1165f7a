// What the movie player's and the palette fades' tests share: spies on the
// memory routines they call, the emulated clock driven to a 1/60-second
// count, a global heap filled up, a master palette block, script blocks built with the
// generator's entries, and a recording movie callback.
#pragma once

#include <cstdint>
#include <vector>

#include "core/gen/zan_records.h"
#include "tests/fixtures/game_data/movies.h"
#include "tests/game/shell_kit.h"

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

class MovieKit : public ShellTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A zero-filled moveable block, locked: the far pointer NewPtr gives.
    static uint32_t new_block(uint32_t bytes);
    // The handle of the block a far pointer of new_block points into.
    static uint16_t handle_of(uint32_t pointer);
    // A block of `cells` 4-byte palette cells, cell k = cell(k), of at least
    // `bytes` bytes; its handle.
    static uint16_t palette_block(int cells, uint32_t (*cell)(int k), uint32_t bytes = 0);
    // The red, green, blue and flags of cell k of the block of a handle.
    static uint32_t cell_of(uint16_t handle, int k);
    // The master palette's LOGPALETTE block (a 4-byte header, 236 entries,
    // entry k = master_entry(k)) as g_hGodLogPalette.
    static void make_master_palette(uint32_t bytes = 0);
    static uint32_t master_entry(int k);
    // Recording doubles of the routines the player draws and manages ports
    // with that are not translated yet, and spies on those that are.
    void port_doubles();
    // A script of the entries (the end entry added) in a block of its own.
    static uint32_t script_block(const std::vector<MovieEntry> &entries);

    // The game's 1/60-second clock (TickCount) as it reads now.
    static uint32_t ticks_now();
    // Runs the emulated clock on until TickCount reads at least `ticks`, and
    // a little into that timer tick, so that the reading stays while the
    // code under test runs; the reading. The clock moves by whole timer
    // ticks: 3 or 4 of TickCount's.
    static uint32_t run_clock_to(uint32_t ticks);
    // Fills the global heap so that only `tiles_left` 64 KiB tiles stay free
    // (each a run of its own), so that a block of more tiles cannot be had.
    static void fill_global_heap(int tiles_left);
    // The calls of the recording callback.
    std::vector<movie_kit::Cue> cues;
    static MovieKit *current;

  private:
    static void record_cue(uint32_t site, uint32_t player, int32_t tick, uint32_t entry);
};
