#include "win64/zan64_run_game.h"

#include "core/gen/zan_dispatch_table.h"

// The start-up has no 16-bit caller: its frame gets the return address 0:0.
constexpr uint32_t kNoCaller = 0;

void zan64_run_winmain(RtWinMainFn winmain) {
    disp_install_game_table();
    rt_winmain = winmain;
    rt_WinStartupEntry(kNoCaller);
}
