#include "platform/sound/sdl_sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>

#include "platform/host/host_sound.h"

namespace {

constexpr int kChannel = 0;
constexpr int kChunkFrames = 2048;

enum class Device { Closed, Open, Absent };
Device g_device = Device::Closed;
bool g_said = false;
int g_freq = 0, g_channels = 0;
Uint16 g_format = 0;

struct Player {
    Mix_Chunk *chunk = nullptr;
    bool started = false;
};

bool open_device() {
    if (g_device == Device::Open) return true;
    if (g_device == Device::Absent) return false;
    const char *why = nullptr;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
    } else if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, kChunkFrames) != 0) {
        why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (why) {
        g_device = Device::Absent;
        if (!g_said) {
            g_said = true;
            std::fprintf(stderr,
                         "zan64: no audio device can be opened (%s); the game runs without sound\n",
                         why);
        }
        return false;
    }
    Mix_AllocateChannels(1);
    Mix_QuerySpec(&g_freq, &g_format, &g_channels);
    g_device = Device::Open;
    return true;
}

void *make(const uint8_t *wav, size_t size) {
    if (!open_device() || size > 0x7FFFFFFF) return nullptr;
    SDL_RWops *rw = SDL_RWFromConstMem(wav, static_cast<int>(size));
    if (!rw) return nullptr;
    // The reader is closed here, not by the mixer: the mixer leaves it open
    // on some of its refusals (a file of no format it knows).
    Mix_Chunk *chunk = Mix_LoadWAV_RW(rw, 0);
    SDL_RWclose(rw);
    if (!chunk) return nullptr;
    return new Player{chunk, false};
}

// A player outlives the device when the device was closed under it
// (sdl_sound_close): it is then silent.
bool open() {
    return g_device == Device::Open;
}

void play(void *p) {
    auto *pl = static_cast<Player *>(p);
    if (!open()) return;
    if (pl->started && Mix_Playing(kChannel) && Mix_Paused(kChannel)) {
        Mix_Resume(kChannel);
        return;
    }
    pl->started = Mix_PlayChannel(kChannel, pl->chunk, 0) >= 0;
}

void pause(void *) {
    if (open()) Mix_Pause(kChannel);
}

void stop(void *p) {
    if (static_cast<Player *>(p)->started && open()) Mix_HaltChannel(kChannel);
}

void drop(void *p) {
    auto *pl = static_cast<Player *>(p);
    stop(pl);
    Mix_FreeChunk(pl->chunk);
    delete pl;
}

bool playing(void *p) {
    return static_cast<Player *>(p)->started && open() && Mix_Playing(kChannel) &&
           !Mix_Paused(kChannel);
}

double duration(void *p) {
    const Mix_Chunk *c = static_cast<Player *>(p)->chunk;
    const int frame_bytes = g_channels * (SDL_AUDIO_BITSIZE(g_format) / 8);
    if (g_freq <= 0 || frame_bytes <= 0) return 0;
    return static_cast<double>(c->alen) / frame_bytes / g_freq;
}

const HostSoundPlayer kPlayer = {make, play, pause, stop, drop, playing, duration};

}  // namespace

const HostSoundPlayer &sdl_sound_player() {
    return kPlayer;
}

void sdl_sound_install() {
    host_set_sound_player(&kPlayer);
}

void sdl_sound_close() {
    if (g_device == Device::Open) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    g_device = Device::Closed;
}
