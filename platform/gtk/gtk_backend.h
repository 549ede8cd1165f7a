// The interactive backend: GTK 3. One top-level window holding the slot of
// the menu bar above the view, a drawing area that shows the presentation's
// view buffer at device pixels (memory shared with the X server where it can
// be, else painted with cairo); alerts as GTK message dialogs; the
// event pump iterates GLib's main context. This folder is the only place that
// includes GTK's headers.
#pragma once

#include <cstdint>

struct HostBackend;
extern const HostBackend g_gtk_backend;

// Registers the backend under its name, "gtk".
void gtk_backend_register();
// Connects to the display once: true when GTK can show windows there.
bool gtk_backend_open();

// The vertical box above the view where the menu bar goes (a GtkWidget *;
// null before the window exists).
void *gtk_backend_menu_slot();

// For tests and the benchmark: how often the view was painted, the X window
// of the top-level window (0 without one or off X11), and painting a pending
// picture now instead of at the next frame of the display.
uint64_t gtk_backend_draws();
// Whether the view's last paint put a buffer shared with the X server,
// without a copy (false where the display cannot share memory).
bool gtk_backend_view_shared();
unsigned long gtk_backend_xid();
// The X window of the view (below the menu bar), 0 without one or off X11.
unsigned long gtk_backend_view_xid();
void gtk_backend_paint_now();
// For tests: the centre of a menu item ("Menu" or "Menu/Item", by label) in
// root-window device pixels, false when it is not shown; the host dialog or
// panel that runs now (a GtkWidget *, null when none).
bool gtk_backend_menu_item_center(const char *path, int *x, int *y);
bool gtk_backend_menu_item_activate(const char *path);  // an item of an open menu
void *gtk_backend_running_dialog();
// For tests: destroys the window (the program never does), so that the
// next test makes its own.
void gtk_backend_destroy_window();
