// The view's input under GTK: key events of the window and pointer events of
// the view become the host's view events (platform/host/host_view.h), text
// goes through GTK's simple input method (dead keys, compose sequences), and
// the pointer's cursor is set on the view. docs/keyboard.md gives the rules.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>

#include "platform/host/host_backend.h"

namespace gtkin {

// Connects the window's key events and the view's pointer events.
void attach(GtkWidget *window, GtkWidget *view);
// Lets go of the window (before it is destroyed).
void detach();

void *cursor_new(const uint32_t *pixels, int32_t width, int32_t height, int32_t hot_x,
                 int32_t hot_y, double scale);
void *cursor_stock(HostStockCursor which);
void cursor_free(void *cursor);
void cursor_set(void *cursor);
bool pointer(double *x, double *y);

}  // namespace gtkin
