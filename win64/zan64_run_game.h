// The native entry that starts the game: the dispatcher gets the game's
// table, the run-time's hook receives the native WinMain and the run-time
// start-up runs, which prepares the task, runs the start-up table, calls
// WinMain and ends the program through exit with its result. Neither
// returns; the program ends through host_exit.
#pragma once

#include "rt/rt_startup.h"

// Starts the game with its own WinMain (1008:0000).
[[noreturn]] void zan64_run_game();
// The same hand-over with a given WinMain (tools and tests run their own).
[[noreturn]] void zan64_run_winmain(RtWinMainFn winmain);
