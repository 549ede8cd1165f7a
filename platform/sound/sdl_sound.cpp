#include "platform/sound/sdl_sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstring>
#include <vector>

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

constexpr size_t kRiffHeader = 12;  // "RIFF", its size, "WAVE"
constexpr size_t kChunkHeader = 8;  // the chunk's id and size

uint32_t le32(const uint8_t *p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
void put_le32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A WAV file: RIFF/WAVE, as Windows' own player requires. The mixer would
// also take other forms (a bare "WAVE" file, AIFF, VOC) that the game's
// sounds never are.
bool is_wav(const uint8_t *wav, size_t size) {
    return size >= kRiffHeader && std::memcmp(wav, "RIFF", 4) == 0 &&
           std::memcmp(wav + 8, "WAVE", 4) == 0;
}

// SDL's WAV reader allocates what a chunk states before it reads what the
// file holds, so a damaged size (up to 4 GB) would be allocated. A copy of
// the WAV file with the first chunk that runs past its end (and the RIFF
// size) cut to the bytes present, which SDL then plays as a short file; empty
// when every chunk lies inside the file.
std::vector<uint8_t> fitted_wav(const uint8_t *wav, size_t size) {
    for (size_t at = kRiffHeader; at + kChunkHeader <= size;) {
        const size_t length = le32(wav + at + 4);
        const size_t room = size - at - kChunkHeader;
        if (length > room) {
            std::vector<uint8_t> copy(wav, wav + size);
            put_le32(copy.data() + at + 4, static_cast<uint32_t>(room));
            if (le32(wav + 4) > size - kChunkHeader)
                put_le32(copy.data() + 4, static_cast<uint32_t>(size - kChunkHeader));
            return copy;
        }
        at += kChunkHeader + length + (length & 1);
    }
    return {};
}

void *make(const uint8_t *wav, size_t size) {
    if (!open_device() || size > 0x7FFFFFFF || !is_wav(wav, size)) return nullptr;
    const std::vector<uint8_t> fitted = fitted_wav(wav, size);
    if (!fitted.empty()) wav = fitted.data();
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
