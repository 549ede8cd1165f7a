// What a WAV file of the game, or one of the player's alternative sounds,
// may be before anything of it is decoded or converted: RIFF/WAVE with one
// PCM "fmt " chunk of 1 or 2 channels, 8 or 16 bits and 4,000 to 48,000
// samples a second, then a "data" chunk of at least one whole frame, every
// chunk before it inside the file; at most ten minutes of sound. A data
// chunk that states more than the file holds is a file cut short: what it
// holds is its sound, and the reader says how much is missing. A rate of 1 Hz and a few hundred
// bytes would otherwise convert to hundreds of megabytes at the sound device's rate; within these
// bounds one sound converts to at most about 110 MB at 48,000 Hz stereo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr uint32_t kWavRateMin = 4000;
inline constexpr uint32_t kWavRateMax = 48000;
inline constexpr uint16_t kWavChannelsMax = 2;
inline constexpr uint32_t kWavSecondsMax = 600;

// The sound a valid WAV file holds.
struct WavSound {
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
    uint32_t data_at = 0;     // the first byte of the samples
    uint32_t data_bytes = 0;  // the whole frames the file holds
    uint32_t cut_bytes = 0;   // what the data chunk states beyond the file's end
};

// True with the sound when the bytes are such a WAV file; false with the
// reason in `why` (a sentence's end that follows the file's name, such as
// "has a sample rate of 1 Hz, outside 4,000 to 48,000 Hz"; `why` may be
// null).
bool host_wav_check(const uint8_t *bytes, size_t size, WavSound *sound, char *why, size_t why_size);

// A player that allocates what the data chunk states before it reads what
// the file holds needs the file as its sizes say: for a file cut short, one
// with chunks after its data or a RIFF size that is not the file's, a copy
// that ends with the whole frames, the data and RIFF sizes set to match
// (host_wav_check finds the same sound in it, whole); empty when the file
// is so already. `sound` is host_wav_check's for the bytes.
std::vector<uint8_t> host_wav_fitted(const uint8_t *bytes, size_t size, const WavSound &sound);
