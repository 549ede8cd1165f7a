// Drives the game's WAV decoding with arbitrary files: the host's sound
// player over SDL's audio on its dummy driver (no device is needed) prepares
// the bytes, plays them and stops, as the game's sndPlaySound does. A sound
// that cannot be played is refused; nothing may stop the program.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/headless/headless.h"
#include "platform/host/host.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_sound.h"
#include "platform/sound/sdl_sound.h"

namespace {

constexpr size_t kMaxInput = 1u << 16;

void stop_is_a_crash(const HostStop &s) {
    std::fprintf(stderr, "fuzz_sound: the program stopped (fault %d: %s)\n", s.fault_kind, s.text);
    std::abort();
}

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const HostSoundPlayer *player = [] {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        host_set_backend(&g_headless_backend);
        host_set_stop_hook(stop_is_a_crash);
        sdl_sound_install();
        return &sdl_sound_player();
    }();
    if (size > kMaxInput) return 0;
    if (void *p = player->make(data, size)) {
        const double seconds = player->duration(p);
        check(seconds >= 0);
        player->play(p);
        player->stop(p);
        check(!player->playing(p));
        player->drop(p);
    }
    // The host's own road: start the sound, then stop it.
    sound_play(data, size, 1);
    sound_play(nullptr, 0, 0);
    return 0;
}
