// The modules the program opens when it wants them: the GTK window
// (zan64-gtk.so) when it shows a window, the SDL sound player (zan64-sdl.so)
// at the first sound. A run without a window or sound (headless, --help, a
// bad option, a scripted run) loads none of their libraries, and starts
// that much sooner. A module is looked for in the program's own folder,
// then in the folder it is installed in (the library folder's zan64).
#pragma once

#include <cstddef>

struct GtkModule;
struct HostSoundPlayer;

// The GTK module's table, or null with why it cannot be had in `why` (not
// found, not loadable, or of another build).
const GtkModule *app_gtk_module(char *why, size_t size);
// The host's sound player: the SDL module's, opened at the first sound.
// Without the module nothing plays and standard error says so once.
const HostSoundPlayer &app_sound_player();
