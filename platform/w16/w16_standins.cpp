// Link-time stand-ins for the Windows emulation's host synchronisation,
// frame presentation and layout refresh, which the clock, DOS and KERNEL
// services call. Each does the least its callers need and counts its calls
// so tests can see them. This file goes away when the emulation's own
// modules (host_sync, the screen presentation, the window layout) provide
// these functions.
#include "platform/w16/kernel_calls.h"
#include "platform/w16/vm_cpu.h"
#include "platform/w16/w16_reset.h"

W16Standins g_standins;

// The host synchronisation of a clock query (wait mode 2) classifies the
// query as waiting when fewer than 17 statements ran since the previous one.
// No host clock is reconciled and nothing sleeps or takes input here.
void w16_host_sync(int flags) {
    ++g_standins.host_sync_calls;
    g_standins.last_sync_flags = flags;
    if ((flags & 15) == 2) {
        g_standins.last_query_waiting = vm_steps - g_standins.query_steps < 17;
        g_standins.query_steps = vm_steps;
    }
}

// No screen exists yet: nothing is ever due.
void w16_present(int) {
    ++g_standins.present_calls;
}

// No windows exist yet, so there is no layout to refresh.
void w16_layout_on_write(uint32_t address, uint16_t count) {
    ++g_standins.layout_calls;
    g_standins.last_layout_address = address;
    g_standins.last_layout_count = count;
}

// The palette, font, GDI, device-context and USER modules do not exist yet,
// so their resets have no state to clear. Each module replaces its own.
void w16_palette_reset() {}
void w16_font_reset() {}
void w16_gdi_reset() {}
void w16_dc_reset() {}
void w16_user_reset() {}
