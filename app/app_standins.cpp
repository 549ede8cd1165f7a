#include "app/app_standins.h"

namespace {
int32_t g_standin_policy = 0, g_standin_filter = 0, g_standin_aspect = 0;
}  // namespace

void pdos_assets_open() {}
int32_t pdos_assets_status() {
    return 1;
}
const char *pdos_assets_message() {
    return "The DOS edition's files cannot be used: this build of zan64 does not include the DOS "
           "presentation yet.";
}

void present_set_options(int32_t policy, int32_t filter, int32_t aspect_bits) {
    g_standin_policy = policy == 1 ? 1 : 0;
    g_standin_filter = filter == 1 ? 1 : 0;
    g_standin_aspect = aspect_bits & 3;
}

void present_get_options(int32_t *policy, int32_t *filter, int32_t *aspect_bits) {
    if (policy) *policy = g_standin_policy;
    if (filter) *filter = g_standin_filter;
    if (aspect_bits) *aspect_bits = g_standin_aspect;
}

int32_t hm_fullscreen() {
    return 0;
}

int32_t hm_placement(char *out, size_t size, int32_t *maximized) {
    if (out && size) out[0] = 0;
    if (maximized) *maximized = 0;
    return 0;
}
