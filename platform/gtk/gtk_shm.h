// The view buffer in memory shared with the X server (MIT-SHM): the
// presentation draws straight into it and showing it is one request, the
// server copying the pixels into the window; nothing is copied on our side.
// Where the display cannot share memory (not X11, no MIT-SHM, a server on
// another machine) no buffer is given and the view paints the host's own
// buffer through cairo instead.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>

namespace gtks {

// A zeroed buffer of width x height pixels that the X server of the display
// reads too, or null when the display cannot share one.
uint32_t *alloc(int32_t width, int32_t height);
// Gives back a buffer alloc gave; the server lets go of it first.
void release(uint32_t *bits);
// Whether the buffer is one alloc gave.
bool shared(const uint32_t *bits);
// Puts the whole shared buffer into the X window of the widget's GdkWindow at
// its top left corner and waits until the server has taken the pixels, so
// the buffer may be written again at once. False (nothing done) when the
// buffer is not shared or the window's pixels are not 0x00RRGGBB in 32 bits.
bool put(const uint32_t *bits, GdkWindow *window);

}  // namespace gtks
