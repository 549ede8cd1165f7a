// The menu bar: a GtkMenuBar in the window's menu slot, built from the host's
// menu model (platform/host/host_menu.h), and the about box.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>

namespace gtkm {

// Puts the menu bar into the slot and its key equivalents on the window.
void attach(GtkWidget *slot, GtkWidget *window);
// The menu bar's natural height in points (0 without one).
int bar_height();
// The model changed: built anew (states: only titles, marks and enabled states).
void menu_changed(bool states);
void system_action(int32_t action);
// Full screen hides the menu bar; it shows again while the pointer is at the
// top edge of the view (the pointer's height in points) or a menu is open,
// and when full screen ends.
void full_screen(bool on);
void pointer_at(double y);
void about(const char *headline, const char *notice, const char *link);
// Forgets the menu bar (the window is destroyed).
void detach();
// For tests: the centre of the item of that label path ("Menu" or
// "Menu/Item") in root-window coordinates; false when it is not shown.
bool item_center(const char *path, int *x, int *y);
// For tests: chooses a shown item of an open menu as a click on it would.
bool item_activate(const char *path);

}  // namespace gtkm
