// Link-time stand-ins for modules of the Windows emulation that do not exist
// yet, called by the clock, DOS and KERNEL services, the message queue and
// the host synchronisation: the frame presentation and the screen's
// following of the host window (the screen module), the layout refresh and
// the focus, active window and validation count (the window manager), the
// host's character for a dialog (the dialog manager) and the module resets.
// Each does the least its callers need (the plain behaviour of a system with
// no screen, window or dialog yet); the counting ones count their calls so
// tests can see them. Each goes when its module provides the function.
#include "platform/w16/kernel_calls.h"
#include "platform/w16/queue_calls.h"
#include "platform/w16/vm_cpu.h"
#include "platform/w16/w16_reset.h"

W16Standins g_standins;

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

// No window manager yet: no window has the focus or is active, nothing is
// ever validated. The window manager's own records replace these.
uint16_t g_focus = 0;
uint16_t g_active = 0;
uint32_t g_validations = 0;
uint16_t w16_wnd_focus() {
    return g_focus;
}
uint16_t w16_wnd_active() {
    return g_active;
}
uint32_t w16_wnd_validations() {
    return g_validations;
}

// No screen layout yet: the screen has nothing to follow.
void w16_screen_follow() {}

// No dialog exists, so a character aimed at one is never posted.
int w16_dlg_post_char(uint16_t, uint16_t, uint32_t) {
    return 1;
}
