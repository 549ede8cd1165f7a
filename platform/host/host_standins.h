// Stand-ins for host services whose modules do not exist yet: the menu bar,
// the exit request and the beep. Each does the least that is true for a
// build without them and goes when its module lands.
#pragma once

#include <cstdint>

// Sets the menu's check marks and states from the options (no menu yet: nothing).
void hm_update_menu();
// The one road by which closing the window or a log-out ends the program:
// ignored while a host dialog is open, otherwise the orderly exit with status 0.
void exit_request();

// The system beep (no sound yet: counted, so tests can see it).
void host_beep();
extern int32_t g_standin_beeps;
