/*
 * Constant answers without any state: opening does nothing, so the status stays 1 and every zoom
 * command returns -1.
 */
#include "app/app_standins.h"

void pdos_assets_open() {}
int32_t pdos_assets_status() {
    return 1;
}
const char *pdos_assets_message() {
    return "The DOS edition's files cannot be used: this build of zan64 does not include the DOS "
           "presentation yet.";
}

int32_t pmap_in_refused() {
    return 1;
}
int32_t pmap_zoom_command(int32_t, int32_t) {
    return -1;
}
