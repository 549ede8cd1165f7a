// Link-time stand-ins for host services whose modules do not exist yet (the
// menu bar, the exit request, the beep and the host's dialogs). Each
// does the least its callers rely on; it goes away when its module provides
// the function.
#include "platform/host/host_standins.h"

#include <cstdio>

#include "platform/host/host.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_dialogs.h"

void hm_update_menu() {}

// Without the exit question: a game cannot run yet, so nothing unsaved is lost.
void exit_request() {
    if (g_host_box > 0) return;
    host_exit(0);
}

// The host's dialogs do not exist yet: the file question goes to the
// backend's chooser (the headless backend answers from its script; without a
// chooser every question is cancelled), and the question before replacing a
// file is a Yes/No alert.
int32_t host_choose_file(int32_t save, const char *title, const char *default_ext, char *name) {
    const HostBackend &be = host_backend();
    if (be.choose_file == nullptr) return 0;
    ++g_host_box;
    const int32_t chosen = be.choose_file(save, title, default_ext, name) ? 1 : 0;
    --g_host_box;
    return chosen;
}

int32_t host_confirm_overwrite(const char *name) {
    char body[96];
    std::snprintf(body, sizeof body, "%s already exists.\nDo you want to replace it?", name);
    return hm_message_box(body, "Save As", 0x34) == kIdYes ? 1 : 0;
}

int32_t g_standin_beeps = 0;
void host_beep() {
    ++g_standin_beeps;
}
