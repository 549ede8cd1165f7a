// The application's own resources, built into the program: each found by
// its name and type, as a bundle's resources are.
#pragma once

#include <cstdint>

// The resource's bytes and length, or none (length 0).
const uint8_t *startup_resource(const char *name, const char *type, int32_t *length);

// The windowless menu picture: the resource "zan-winmenu-bg" of type "png"
// handed to the presentation when it exists and is not empty.
void startup_menu_picture();
