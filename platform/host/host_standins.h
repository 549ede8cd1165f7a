// Stand-ins for host services whose modules do not exist yet: the cursors,
// the menu bar and the exit request. Each does the least that is true for a
// build without them and goes when its module lands.
#pragma once

// Rebuilds the cursor when the magnification changed (no cursors yet: nothing).
void refresh_cursor();
// Sets the menu's check marks and states from the options (no menu yet: nothing).
void hm_update_menu();
// The one road by which closing the window or a log-out ends the program:
// ignored while a host dialog is open, otherwise the orderly exit with status 0.
void exit_request();
