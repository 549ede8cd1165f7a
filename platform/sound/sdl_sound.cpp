#include "platform/sound/sdl_sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/host/host_sound.h"
#include "platform/host/host_wav.h"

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

// Standard error sent to /dev/null while it lives: the sound libraries
// below SDL (ALSA's among them) write their own lines there when no sound
// card exists, and the one line a user needs is ours.
class StderrSilenced {
  public:
    StderrSilenced() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~StderrSilenced() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    StderrSilenced(const StderrSilenced &) = delete;
    StderrSilenced &operator=(const StderrSilenced &) = delete;

  private:
    int saved_ = -1;
};

bool open_device() {
    if (g_device == Device::Open) return true;
    if (g_device == Device::Absent) return false;
    const char *why = nullptr;
    {
        const StderrSilenced quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = SDL_GetError();
        } else if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, kChunkFrames) != 0) {
            why = Mix_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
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

// Only a WAV file of what a game sound can be reaches SDL (host_wav.h): SDL
// converts every sound to the device's rate and format as it loads it, and
// a damaged rate or size would make that conversion cost gigabytes. SDL
// also allocates what the data chunk states before it reads what the file
// holds: it is handed the file as host_wav_fitted leaves it.
void *make(const uint8_t *wav, size_t size) {
    WavSound sound;
    if (!open_device() || size > 0x7FFFFFFF || !host_wav_check(wav, size, &sound, nullptr, 0))
        return nullptr;
    const std::vector<uint8_t> fitted = host_wav_fitted(wav, size, sound);
    if (!fitted.empty()) {
        wav = fitted.data();
        size = fitted.size();
    }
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
