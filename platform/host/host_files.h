// The data folder as the emulated drive: the game's relative DOS paths are
// resolved in the player's data folder, each component matched without regard
// to case, and open files live in 64 host slots.
#pragma once

#include <cstdint>

// Closes every open data-folder file and frees its slot.
void close_files();
