// What the clock, DOS and KERNEL services call in the Windows emulation:
// the host synchronisation (host_sync.h), the frame presentation, the
// observer's tick (w16_obs.h) and the layout refresh before a write of the
// preferences. Declared here, with the signatures their owners (gdi_pal.h,
// user_wnd.h) give them, so that the lower services need not include the
// window manager's and GDI's headers.
#pragma once

#include <cstdint>

#include "platform/w16/host_sync.h"
#include "platform/w16/obs/w16_obs.h"

// Presents the 8-bit screen when a frame is due (force 0) or at once (force 1)
// (gdi_pal).
void w16_present(int force);
// Refreshes the game's saved window layout before the game writes it.
void w16_layout_on_write(uint32_t address, uint16_t count);
