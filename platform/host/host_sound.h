// Sound: the game's WAV files and the player's alternative music and sound
// effects, one sound at a time, held still while the host pauses; the
// desktop's alert sound. The player of WAV data is supplied by a sound
// module (platform/sound) through HostSoundPlayer; without one nothing plays.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/host/host_window.h"

inline constexpr int32_t kAltSoundCount = 24;
// The largest sound file of the game's data folder that is read: the
// game's sounds are short effects and tunes of 8-bit or 16-bit PCM.
inline constexpr uint64_t kGameWavMax = 16u << 20;

// A player of one WAV file held in memory. `make` prepares a player of the
// bytes (it keeps its own copy of what it needs), null when they cannot be
// played; `play` starts it, or resumes it after `pause`; `stop` ends it;
// `drop` frees it. `duration` is the sound's length in seconds.
struct HostSoundPlayer {
    void *(*make)(const uint8_t *wav, size_t size) = nullptr;
    void (*play)(void *player) = nullptr;
    void (*pause)(void *player) = nullptr;
    void (*stop)(void *player) = nullptr;
    void (*drop)(void *player) = nullptr;
    bool (*playing)(void *player) = nullptr;
    double (*duration)(void *player) = nullptr;
};
// Installs the player (null: none, nothing plays). Also installs the host
// pause's music hooks.
void host_set_sound_player(const HostSoundPlayer *player);

// The 24 names that alternatives may replace, and the alternatives by index.
extern const char *const g_alt_names[kAltSoundCount];
extern uint32_t g_alt_size[kAltSoundCount];  // the WAV's bytes; 0: no alternative
extern int32_t g_alt_on;  // alternatives are played (only while one is loaded)

// Plays a file of the data folder by its DOS name, or the alternative of the
// same base name while alternatives are on; a new sound replaces the one
// playing. Null stops the sound. With async 0 it returns when the sound ended.
void host_play_sound(const char *dos_name, int32_t async);
// The desktop's alert sound.
void host_beep();
// The name at the index, or null above 23.
const char *hm_alt_sound_name(int32_t index);
// The index of the name (ASCII case ignored), or -1.
int32_t hm_alt_sound_index(const char *name);
// Reads the alternative of the index when it is played: 1 with a block of
// std::malloc that the host frees once the player has it, 0 when it cannot be
// read (the game's own sound plays instead). Alternatives are read when they
// play, so a large set of music costs no memory while it is silent.
using HmAltSoundReader = int32_t (*)(int32_t index, uint8_t **wav, uint32_t *size);
void hm_set_alt_sound_reader(HmAltSoundReader reader);
// The alternative of the index 0..23 is there (the size of its WAV) or not (0).
void hm_set_alt_sound(int32_t index, uint32_t size);
// 1 when any alternative is loaded.
int32_t hm_alt_sounds_available();
// Alternatives on (only while one is loaded); refreshes the menu; gives the state.
int32_t hm_set_alt_sounds(int32_t on);
// main's hook for the menu's toggle: told the new state.
void hm_set_alt_sounds_hook(HmFlagHook hook);
HmFlagHook hm_alt_sounds_hook();

// Starts a sound from WAV bytes (none: just stops the one playing); with
// async 0 waits for its end.
void sound_play(const uint8_t *wav, size_t size, int32_t async);

// For tests: no player, no sound, no alternatives, no hook.
void host_sound_reset();
