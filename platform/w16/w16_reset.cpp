/*
 * Calls the resets of the emulation's parts in one fixed order.
 */
#include "platform/w16/w16_reset.h"

#include "platform/vm/vm_scratch.h"

void w16_reset() {
    w16_scratch_reset();
    w16_palette_reset();
    w16_font_reset();
    w16_gdi_reset();
    w16_dc_reset();
    w16_user_reset();
}
