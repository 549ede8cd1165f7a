// What the GDI modules (palette and screen, device contexts, objects, drawing)
// call in the window manager and the raster fonts.
#pragma once

#include <cstdint>

#include "platform/w16/gdi/gdi_font.h"
#include "platform/w16/user/user_wnd.h"
