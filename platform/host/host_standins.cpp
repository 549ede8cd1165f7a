// Link-time stand-ins for host services whose modules do not exist yet. Each
// does the least its callers rely on; it goes away when its module provides
// the function.
#include "platform/host/host_input.h"
#include "platform/host/host_present.h"

// Frame dumps belong to the host's presentation pipeline, which does not
// exist yet: presenting a frame only pumps the host's waiting events.
void host_present(const uint8_t *, int32_t, int32_t, const uint8_t *, int32_t, int32_t, int32_t,
                  int32_t) {
    pump();
}

// The presentation pipeline measures the host window; until it exists there
// is no view to measure and nothing for the screen to follow.
int32_t host_game_screen(int32_t *, int32_t *) {
    return 0;
}

int32_t host_game_screen_follow(int32_t *, int32_t *) {
    return 0;
}
