/*
 * Holds or frees one flag that does not nest, so a refused begin must not be ended.
 */
#include "platform/w16/w16_obs.h"

int w16_obs_depth = 0;
ObsDiag g_diag;

int w16_obs_begin() {
    if (w16_obs_depth != 0) {
        ++g_diag.skipped_calls;
        return 0;
    }
    w16_obs_depth = 1;
    return 1;
}

void w16_obs_end() {
    w16_obs_depth = 0;
}

void w16_obs_rgn_overflow() {
    ++g_diag.rgn_overflows;
}
