/*
 * Passes the game's WinMain from here, so zan64_run_winmain itself needn't reference it.
 */
#include "win64/zan64_run_game.h"

#include "core/gen/seg/shell/seg002_1008.h"

void zan64_run_game() {
    zan64_run_winmain(&WinMain);
}
