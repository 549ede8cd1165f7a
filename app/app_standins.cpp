#include "app/app_standins.h"

void pdos_assets_open() {}
int32_t pdos_assets_status() {
    return 1;
}
const char *pdos_assets_message() {
    return "The DOS edition's files cannot be used: this build of zan64 does not include the DOS "
           "presentation yet.";
}

int32_t present_profile_visible() {
    return 0;
}
int32_t present_profile_pending() {
    return -1;
}
int32_t present_player_profile(int32_t which) {
    return which == 0 ? 0 : -1;
}
int32_t present_windowless() {
    return 0;
}
int32_t present_one_to_one_active() {
    return 0;
}
int32_t present_set_dos_located(int32_t) {
    return 1;
}
int32_t present_slots_begin(int32_t) {
    return 0;
}
int32_t present_slots_event(const HostEvent *, char *) {
    return -1;
}
int32_t present_slots_tick() {
    return 2;
}
void present_slots_end() {}
int32_t pmap_level() {
    return 0;
}
int32_t pmap_in_refused() {
    return 1;
}
int32_t pmap_zoom_command(int32_t, int32_t) {
    return -1;
}
