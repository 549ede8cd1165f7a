// The window and its view, as entries of the GTK backend's table
// (gtk_backend.cpp fills the table; the meaning of each entry is in
// platform/host/host_backend.h).
#pragma once

#include <gtk/gtk.h>

#include <cstdint>

#include "platform/host/host_backend.h"

namespace gtkw {

GtkWidget *window();  // null before window_create
// A new dialog's place: transient for the window and centred on it, or
// centred on the screen before the window exists.
void place_dialog(GtkWidget *dialog);
GtkWidget *menu_slot();
GtkWidget *view();      // the drawing area (null before window_create)
GdkMonitor *monitor();  // the window's monitor, else the primary one (null: none)

void frame_allowance(double *width, double *height);
bool window_create(const HostWindowSpec &spec);
void window_show();
void window_icon(const uint32_t *argb, int32_t width, int32_t height);
bool window_frame(HostWindowFrame *out);
void window_place(const HostWindowFrame &frame);
void window_center();
bool window_zoomed();
void window_zoom();
bool window_fullscreen();
void window_toggle_fullscreen();
double window_scale();
bool view_pixels(int32_t *width, int32_t *height);
void view_buffer(const uint32_t *bits, int32_t width, int32_t height);
void view_show();
bool view_shared();
bool key_down(int32_t code);

uint64_t draws();
void paint_now();
void destroy();

}  // namespace gtkw
