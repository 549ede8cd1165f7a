// The DOS look as the presentation's core sees it: the table of
// present/present_dos_look.h, filled from the "dos" profile, its diagnostics,
// its input adaptation, its slot screen, its re-skin and its world history.
// Main registers it before the presentation starts; the tests of the DOS look
// register it in their set-up.
#pragma once

// Hands the DOS look's table to the core (present_set_dos_look).
void pdos_look_register();
