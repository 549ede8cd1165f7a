/*
 * Plays one sound at a time through the installed HostSoundPlayer. host_play_sound turns a DOS
 * name into WAV bytes, from an alternative or from the data folder, and sound_play makes the
 * player that replaces the one in g_player. The pause hooks installed along with the table hold
 * that same g_player still and set it going again. Without a table, sound_play returns at once.
 */
#include "platform/host/host_sound.h"

#include <fcntl.h>

#include <cstdlib>
#include <cstring>

#include "platform/host/host_backend.h"
#include "platform/host/host_files.h"
#include "platform/host/host_menu.h"
#include "platform/host/host_paths.h"
#include "platform/host/host_text.h"
#include "platform/host/host_time.h"

const char *const g_alt_names[kAltSoundCount] = {
    "airnuke.wav", "alex.wav",   "cannon.wav",  "ceas.wav",     "eliz.wav",   "fred.wav",
    "gand.wav",    "geng.wav",   "hama.wav",    "linc.wav",     "lose2.wav",  "mao.wav",
    "mont.wav",    "napo.wav",   "opening.wav", "rams.wav",     "shak.wav",   "stal.wav",
    "s_beep.wav",  "s_land.wav", "s_nuke.wav",  "they_die.wav", "we_die.wav", "wintune.wav"};
uint32_t g_alt_size[kAltSoundCount];
int32_t g_alt_on = 0;

namespace {

const HostSoundPlayer *g_sound = nullptr;
void *g_player = nullptr;       // the sound that plays or played last
bool g_start_pending = false;   // made during a host pause: starts when it ends
bool g_paused_playing = false;  // held still by the host pause
HmFlagHook g_alt_hook = nullptr;
HmAltSoundReader g_alt_reader = nullptr;

constexpr double kSyncSlackS = 0.050;  // a synchronous sound waits its length and this
constexpr double kSyncPollS = 0.005;

// Ends and frees the current sound and clears both pause flags, so the end of a pause cannot act
// on a sound that is gone. g_player is set only while g_sound is, so one test covers both
// pointers.
void drop_player() {
    if (!g_player) return;
    g_sound->stop(g_player);
    g_sound->drop(g_player);
    g_player = nullptr;
    g_start_pending = false;
    g_paused_playing = false;
}

// The host pause holds the sound still; its end goes on with it, or starts
// the sound that was asked for during the pause.
void music_pause() {
    // A sound that has already run out is not marked, or the resume would start it again.
    if (g_player && g_sound->playing(g_player)) {
        g_sound->pause(g_player);
        g_paused_playing = true;
    }
}

void music_resume() {
    if (g_player && (g_paused_playing || g_start_pending)) g_sound->play(g_player);
    g_paused_playing = false;
    g_start_pending = false;
}

double raw_seconds() {
    return static_cast<double>(host_backend().raw_now_ns()) / 1e9;
}

// The whole sound file of the data folder, or false (missing, not a
// regular file, larger than a game sound can be, unreadable).
bool read_whole(const char *path, uint8_t **out, size_t *size) {
    return host_read_whole(AT_FDCWD, path, false, kGameWavMax, out, size) == HostRead::Ok;
}

}  // namespace

void host_set_sound_player(const HostSoundPlayer *player) {
    // The old table must free its own sound before it is replaced.
    if (g_sound) drop_player();
    g_sound = player;
    host_set_music_hooks(player ? music_pause : nullptr, player ? music_resume : nullptr);
}

void sound_play(const uint8_t *wav, size_t size, int32_t async) {
    if (!g_sound) return;
    // Dropping comes before the test of wav, so null bytes stop the old sound.
    drop_player();
    if (!wav) return;
    g_player = g_sound->make(wav, size);
    if (!g_player) return;
    const double start = raw_seconds();
    // During a pause an asynchronous sound waits for music_resume. A synchronous one starts even
    // then, since the code below would find it silent and drop it at once.
    if (!async || g_pause_depth <= 0)
        g_sound->play(g_player);
    else
        g_start_pending = true;
    if (async) return;
    if (g_sound->playing(g_player)) {
        // Raw time runs on through a host pause, so the limit is reached even if the player still
        // reports that it plays: a sound of 1.2 s is given up after 1.25 s.
        const double end = start + g_sound->duration(g_player) + kSyncSlackS;
        const HostBackend &be = host_backend();
        while (raw_seconds() < end && g_sound->playing(g_player)) {
            if (be.sleep) be.sleep(kSyncPollS);
        }
    }
    drop_player();
}

void host_play_sound(const char *dos_name, int32_t async) {
    if (!dos_name) {
        if (g_sound) drop_player();
        return;
    }
    char path[kHostPathMax];
    // A name that gives no path leaves the current sound playing, unlike an unreadable file, which
    // stops it further down.
    if (!path_of(dos_name, path, sizeof path)) return;
    const char *base = dos_name;
    // Cuts off drive and folders: C:\SND\gand.wav becomes gand.wav, which has index 6.
    for (const char *p = dos_name; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
    const int32_t alt = hm_alt_sound_index(base);
    uint8_t *wav = nullptr;
    uint32_t wav_size = 0;
    if (alt >= 0 && g_alt_on && g_alt_size[alt] != 0 && g_alt_reader &&
        g_alt_reader(alt, &wav, &wav_size)) {
        sound_play(wav, wav_size, async);
        std::free(wav);
        return;
    }
    uint8_t *bytes = nullptr;
    size_t size = 0;
    if (!read_whole(path, &bytes, &size)) {
        sound_play(nullptr, 0, async);
        return;
    }
    sound_play(bytes, size, async);
    std::free(bytes);
}

void host_beep() {
    const HostBackend &be = host_backend();
    if (be.beep) be.beep();
}

const char *hm_alt_sound_name(int32_t index) {
    return index >= 0 && index < kAltSoundCount ? g_alt_names[index] : nullptr;
}

int32_t hm_alt_sound_index(const char *name) {
    if (!name) return -1;
    for (int32_t i = 0; i < kAltSoundCount; ++i)
        if (ascii_casecmp(name, g_alt_names[i]) == 0) return i;
    return -1;
}

void hm_set_alt_sound_reader(HmAltSoundReader reader) {
    g_alt_reader = reader;
}

void hm_set_alt_sound(int32_t index, uint32_t size) {
    if (index < 0 || index >= kAltSoundCount) return;
    g_alt_size[index] = size;
}

int32_t hm_alt_sounds_available() {
    for (int32_t i = 0; i < kAltSoundCount; ++i)
        if (g_alt_size[i] != 0) return 1;
    return 0;
}

int32_t hm_set_alt_sounds(int32_t on) {
    // The state is settled before the menu is refreshed; asking for alternatives with none loaded
    // gives 0.
    g_alt_on = on && hm_alt_sounds_available() ? 1 : 0;
    hm_update_menu();
    return g_alt_on;
}

void hm_set_alt_sounds_hook(HmFlagHook hook) {
    g_alt_hook = hook;
}
HmFlagHook hm_alt_sounds_hook() {
    return g_alt_hook;
}

void host_sound_reset() {
    if (g_sound) drop_player();
    g_sound = nullptr;
    g_player = nullptr;
    g_start_pending = g_paused_playing = false;
    for (int32_t i = 0; i < kAltSoundCount; ++i) g_alt_size[i] = 0;
    g_alt_on = 0;
    g_alt_hook = nullptr;
    g_alt_reader = nullptr;
}
