/*
 * Checks a WAV file's structure and limits before its sound is used, and makes a copy with
 * consistent sizes where needed. host_wav_check walks the chunks in file order, validates the
 * format and stops at the first data chunk, giving the position and length of its whole frames.
 * host_wav_fitted relies on that result for the same bytes, so it must follow a successful check.
 */
#include "platform/host/host_wav.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "res/load_le.h"

namespace {

constexpr size_t kRiffHeaderBytes = 12;  // "RIFF", the size, "WAVE"
constexpr size_t kChunkHeaderBytes = 8;  // the id and the size
constexpr uint32_t kFmtMinBytes = 16;
constexpr uint16_t kFormatPcm = 1;
constexpr size_t kRiffSizeAt = 4;
constexpr size_t kRiffSizeExcludes = 8;  // the "RIFF" and the size itself
constexpr size_t kDataSizeBefore = 4;    // the data chunk's size precedes its samples

bool wav_refuse(char *why, size_t why_size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// Returns false in every case, so a caller can report and refuse in one statement. Text too long
// for the buffer is cut by vsnprintf.
bool wav_refuse(char *why, size_t why_size, const char *format, ...) {
    if (why != nullptr && why_size > 0) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(why, why_size, format, args);
        va_end(args);
    }
    return false;
}

}  // namespace

bool host_wav_check(const uint8_t *bytes, size_t size, WavSound *sound, char *why,
                    size_t why_size) {
    *sound = WavSound{};
    if (bytes == nullptr || size < kRiffHeaderBytes || std::memcmp(bytes, "RIFF", 4) != 0 ||
        std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return wav_refuse(why, why_size, "is not a WAV file (it has no RIFF/WAVE header)");
    // Filled apart from the caller's record, which stays empty unless the whole check succeeds.
    WavSound s;
    bool have_format = false;
    uint16_t block = 0;
    for (size_t at = kRiffHeaderBytes;;) {
        // At the top of the loop `at` is never beyond size, so the unsigned subtraction cannot
        // wrap.
        if (size - at < kChunkHeaderBytes)
            return wav_refuse(why, why_size, "ends before its sound data");
        const uint8_t *id = bytes + at;
        const uint64_t length = load32le(bytes + at + 4);
        const size_t body = at + kChunkHeaderBytes;
        // Handled before the bounds check below, because only this chunk may state more than the
        // file holds.
        if (std::memcmp(id, "data", 4) == 0) {
            // The format chunk also sets block, which is at least 1 once accepted; without it the
            // division below would be by zero.
            if (!have_format)
                return wav_refuse(why, why_size, "has no format chunk before its sound data");
            const uint64_t present = length < size - body ? length : size - body;
            // A partial frame at the end is left out: 1003 bytes present with 4-byte frames give
            // 250 frames, 1000 bytes.
            const uint64_t frames = present / block;
            if (frames == 0) return wav_refuse(why, why_size, "holds no sound");
            // Compared in 64 bits; at 48,000 Hz the limit is 28,800,000 frames.
            if (frames > uint64_t{kWavSecondsMax} * s.rate)
                return wav_refuse(why, why_size, "lasts longer than %u minutes",
                                  kWavSecondsMax / 60);
            s.data_at = static_cast<uint32_t>(body);
            s.data_bytes = static_cast<uint32_t>(frames * block);
            // Counts only bytes beyond the file's end: 2000 stated and 1003 present give 997,
            // whatever the partial frame lost.
            s.cut_bytes = static_cast<uint32_t>(length - present);
            *sound = s;
            return true;
        }
        if (length > size - body)
            return wav_refuse(why, why_size, "has a chunk that runs past the end of the file");
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (have_format) return wav_refuse(why, why_size, "has more than one format chunk");
            // The fields read below reach up to byte 15 of the chunk.
            if (length < kFmtMinBytes)
                return wav_refuse(why, why_size, "has a format chunk of only %llu bytes",
                                  static_cast<unsigned long long>(length));
            const uint8_t *f = bytes + body;
            const uint16_t tag = load16le(f);
            s.channels = load16le(f + 2);
            s.rate = load32le(f + 4);
            block = load16le(f + 12);
            s.bits = load16le(f + 14);
            if (tag != kFormatPcm)
                return wav_refuse(why, why_size, "is not plain PCM (its format is 0x%04X)", tag);
            if (s.channels < 1 || s.channels > kWavChannelsMax)
                return wav_refuse(why, why_size, "has %u channels; a game sound has 1 or 2",
                                  s.channels);
            if (s.bits != 8 && s.bits != 16)
                return wav_refuse(why, why_size, "has %u bits a sample; a game sound has 8 or 16",
                                  s.bits);
            if (s.rate < kWavRateMin || s.rate > kWavRateMax)
                return wav_refuse(why, why_size,
                                  "has a sample rate of %u Hz, outside 4,000 to 48,000 Hz", s.rate);
            // For 2 channels of 16 bits a frame must be 4 bytes.
            if (block != s.channels * (s.bits / 8))
                return wav_refuse(why, why_size, "has frames of %u bytes, not %u", block,
                                  s.channels * (s.bits / 8));
            have_format = true;
        }
        // Chunks are padded to an even length: one of 25 bytes takes 26.
        at = body + static_cast<size_t>(length) + static_cast<size_t>(length & 1);
        // The padding byte may lie just past the end of the file, which would make the next
        // subtraction wrap.
        if (at > size) return wav_refuse(why, why_size, "ends before its sound data");
    }
}

std::vector<uint8_t> host_wav_fitted(const uint8_t *bytes, size_t size, const WavSound &sound) {
    const size_t end = size_t{sound.data_at} + sound.data_bytes;
    // An empty result tells the caller to use the original bytes; a valid sound never yields an
    // empty copy.
    if (end == size && sound.cut_bytes == 0 &&
        load32le(bytes + kRiffSizeAt) == size - kRiffSizeExcludes &&
        load32le(bytes + sound.data_at - kDataSizeBefore) == sound.data_bytes)
        return {};
    // Copying only up to the last whole frame drops later chunks and any partial frame.
    std::vector<uint8_t> fitted(bytes, bytes + end);
    store32le(fitted.data() + sound.data_at - kDataSizeBefore, sound.data_bytes);
    // With samples at 44 and 1000 bytes of them, the copy is 1044 bytes, its data size 1000 and
    // its RIFF size 1036.
    store32le(fitted.data() + kRiffSizeAt, static_cast<uint32_t>(end - kRiffSizeExcludes));
    return fitted;
}
