// The host's dialogs in GTK: the file-name dialog of the game's open and
// save, the panel that picks a file or folder, the alert sound and the
// blocking sleep.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>

#include "platform/host/host_backend.h"

namespace gtkd {

bool name_dialog(const HostNameDialog &dialog, char *out, size_t size);
int pick(const char *message, char *out, size_t size, bool *fits);
void beep();
void sleep(double seconds);

// For tests: the dialog or panel that runs now (null when none).
GtkWidget *running();

}  // namespace gtkd
