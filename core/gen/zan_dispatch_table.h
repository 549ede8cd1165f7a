// The game's dispatch table: the routines the game calls through far
// pointers with the translated functions that stand for them (generated from
// zan_dispatch.tsv into zan_dispatch_table.cpp). It names run-time and game
// functions, so it lives in a library above them (zan_tables) that the
// program and the tests link, and the dispatcher below learns of it only
// when it is installed.
#pragma once

#include "core/gen/zan_dispatch.h"

// The routines, ascending by address.
extern const DispEntry disp_table[];
extern const int disp_count;

// The native functions of disp_table that are still stand-ins, for tests and
// diagnostics.
extern const char *const disp_standins[];
extern const int disp_standin_count;

// Makes the dispatcher search disp_table.
inline void disp_install_game_table() {
    disp_set_table(disp_table, disp_count);
}
