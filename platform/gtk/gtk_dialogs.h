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

// Runs a modal dialog placed on the window (every host dialog goes through
// here) and gives its response. When the program was asked to end while it
// was shown (or before), the dialog closes as cancelled and the program ends
// as the exit request does: nothing after the dialog runs.
int run(GtkWidget *dialog);
// A log-out, `kill` or Ctrl+C: true when a dialog runs, which now closes as
// cancelled and ends the program; false when nothing is shown.
bool end_during_dialog();

// For tests: the dialog or panel that runs now (null when none).
GtkWidget *running();

}  // namespace gtkd
