// Link-time stand-ins for host services whose modules do not exist yet. Each
// does the least its callers rely on; it goes away when its module provides
// the function.
#include "platform/host/host_standins.h"

void refresh_cursor() {}

int32_t g_standin_cursor_sets = 0;
uint16_t g_standin_cursor_id = 0;
void host_set_cursor(const uint8_t *, int32_t, uint16_t id) {
    ++g_standin_cursor_sets;
    g_standin_cursor_id = id;
}
void host_set_cursor_pixels(const uint32_t *, int32_t, int32_t, int32_t, int32_t) {
    ++g_standin_cursor_sets;
    g_standin_cursor_id = 0;
}
