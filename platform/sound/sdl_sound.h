// The player of the game's sounds over SDL2's audio (SDL2_mixer): one
// channel, so one sound at a time. The audio device is opened at the first
// sound; without one the game runs silently and says so once on standard
// error. The only folder that includes SDL's headers.
#pragma once

struct HostSoundPlayer;

// The player table (host_set_sound_player).
const HostSoundPlayer &sdl_sound_player();
// Installs the player in the host.
void sdl_sound_install();
// Closes the audio device (it opens again at the next sound); for tests,
// which read what the device wrote.
void sdl_sound_close();
