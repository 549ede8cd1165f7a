// Drives our own WAV checks directly, without SDL (whose reader is not
// traced for the fuzzer): the check of what a game sound can be and the
// fitted copy a player is given. An accepted file must describe a sound
// within the bounds, inside the file; its fitted copy must be accepted as
// the same sound, whole, and fit again to nothing; a refusal must give its
// reason.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/host/host_wav.h"
#include "res/load_le.h"

namespace {

constexpr size_t kMaxInput = 1u << 16;

bool same_sound(const WavSound &a, const WavSound &b) {
    return a.channels == b.channels && a.rate == b.rate && a.bits == b.bits &&
           a.data_bytes == b.data_bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_host_init();
    if (size > kMaxInput) return 0;
    WavSound sound;
    char why[160];
    std::memset(why, 0, sizeof why);
    const bool ok = host_wav_check(data, size, &sound, why, sizeof why);
    if (!ok) {
        fuzz_check(why[0] != 0 && why[sizeof why - 1] == 0);
        return 0;
    }
    const uint32_t block = sound.channels * (sound.bits / 8u);
    fuzz_check(sound.channels >= 1 && sound.channels <= kWavChannelsMax);
    fuzz_check(sound.bits == 8 || sound.bits == 16);
    fuzz_check(sound.rate >= kWavRateMin && sound.rate <= kWavRateMax);
    fuzz_check(sound.data_bytes > 0 && sound.data_bytes % block == 0);
    fuzz_check(sound.data_bytes / block <= uint64_t{kWavSecondsMax} * sound.rate);
    fuzz_check(sound.data_at >= 12 + 8 + 16 + 8);  // the header, a format chunk, the data's header
    fuzz_check(uint64_t{sound.data_at} + sound.data_bytes <= size);
    fuzz_check(std::memcmp(data + sound.data_at - 8, "data", 4) == 0);
    // The data chunk's stated size: what the file holds of it in whole
    // frames, and the rest beyond its end.
    const uint64_t stated = load32le(data + sound.data_at - 4);
    const uint64_t present = std::min<uint64_t>(stated, size - sound.data_at);
    fuzz_check(sound.cut_bytes == stated - present);
    fuzz_check(sound.data_bytes == present - present % block);

    const std::vector<uint8_t> fitted = host_wav_fitted(data, size, sound);
    if (fitted.empty()) {
        fuzz_check(sound.cut_bytes == 0 && uint64_t{sound.data_at} + sound.data_bytes == size);
        return 0;
    }
    fuzz_check(fitted.size() == uint64_t{sound.data_at} + sound.data_bytes);
    WavSound again;
    fuzz_check(host_wav_check(fitted.data(), fitted.size(), &again, nullptr, 0));
    fuzz_check(same_sound(sound, again) && again.data_at == sound.data_at);
    fuzz_check(again.cut_bytes == 0);
    fuzz_check(std::memcmp(fitted.data() + again.data_at, data + sound.data_at, sound.data_bytes) ==
               0);
    fuzz_check(host_wav_fitted(fitted.data(), fitted.size(), again).empty());
    return 0;
}
