// Drives the game's WAV decoding with arbitrary files: the host's sound
// player over SDL's audio on its dummy driver (no device is needed) prepares
// the bytes, plays them and stops, as the game's sndPlaySound does. A sound
// that cannot be played is refused; nothing may stop the program.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/headless/headless.h"
#include "platform/host/host.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_sound.h"
#include "platform/sound/sdl_sound.h"
#include "tests/support/wav.h"

namespace {

constexpr size_t kMaxInput = 1u << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const HostSoundPlayer *player = [] {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        fuzz_host_init();
        sdl_sound_install();
        // The device opens at the first sound and stays open: open it here,
        // so that what SDL keeps for the run is not counted against an input.
        const HostSoundPlayer *p = &sdl_sound_player();
        const std::string wav = wav_file(1, 11025, 16, wav_pattern16(64, 1));
        void *first = p->make(reinterpret_cast<const uint8_t *>(wav.data()), wav.size());
        fuzz_check(first != nullptr);
        p->drop(first);
        return p;
    }();
    if (size > kMaxInput) return 0;
    if (void *p = player->make(data, size)) {
        const double seconds = player->duration(p);
        fuzz_check(seconds >= 0);
        player->play(p);
        player->stop(p);
        fuzz_check(!player->playing(p));
        player->drop(p);
    }
    // The host's own road: start the sound, then stop it.
    sound_play(data, size, 1);
    sound_play(nullptr, 0, 0);
    return 0;
}
