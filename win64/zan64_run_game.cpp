#include "win64/zan64_run_game.h"

// The game's WinMain (1008:0000); it removes its 10 argument bytes itself.
int16_t WinMain(uint32_t site, uint16_t hInstance, uint16_t hPrevInstance, uint32_t lpCmdLine,
                int16_t nCmdShow);

void zan64_run_game() {
    zan64_run_winmain(&WinMain);
}
