// The platform reset of the Windows emulation, run once at start-up after the
// executable is loaded: the scratch selector, then the palette and screen,
// the fonts, the GDI objects, the device contexts and USER, in that order
// (each later one relies on the earlier ones: stock fonts need the system
// face, the DC reset frees what GDI made).
#pragma once

void w16_reset();

// The resets w16_reset calls after the scratch selector, in order.
void w16_palette_reset();
void w16_font_reset();
void w16_gdi_reset();
void w16_dc_reset();
void w16_user_reset();
