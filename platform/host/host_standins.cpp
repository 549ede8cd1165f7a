// Link-time stand-ins for host services whose modules do not exist yet. Each
// does the least its callers rely on; it goes away when its module provides
// the function.
#include "platform/host/host_standins.h"

#include "platform/host/host.h"

void hm_update_menu() {}

// Without the exit question: a game cannot run yet, so nothing unsaved is lost.
void exit_request() {
    if (g_host_box > 0) return;
    host_exit(0);
}

int32_t g_standin_beeps = 0;
void host_beep() {
    ++g_standin_beeps;
}
