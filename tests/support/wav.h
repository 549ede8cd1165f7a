// Small WAV files for the sound and locating tests: a well-formed file of
// given samples, and its chunks to rearrange into broken ones.
#pragma once

#include <cstdint>
#include <string>

inline void wav_put32(std::string &s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
}
inline void wav_put16(std::string &s, uint16_t v) {
    s += static_cast<char>(v);
    s += static_cast<char>(v >> 8);
}
// The "fmt " chunk of PCM: format tag 1.
inline std::string wav_fmt(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t tag = 1) {
    std::string c = "fmt ";
    wav_put32(c, 16);
    wav_put16(c, tag);
    wav_put16(c, channels);
    wav_put32(c, rate);
    wav_put32(c, rate * channels * bits / 8);
    wav_put16(c, static_cast<uint16_t>(channels * bits / 8));
    wav_put16(c, bits);
    return c;
}
inline std::string wav_chunk(const char *id, const std::string &body, int32_t stated = -1) {
    std::string c = id;
    wav_put32(c, stated >= 0 ? static_cast<uint32_t>(stated) : static_cast<uint32_t>(body.size()));
    c += body;
    if (body.size() & 1) c += '\0';
    return c;
}
// RIFF/WAVE around the chunks.
inline std::string wav_riff(const std::string &chunks) {
    std::string s = "RIFF";
    wav_put32(s, static_cast<uint32_t>(4 + chunks.size()));
    return s + "WAVE" + chunks;
}
inline std::string wav_file(uint16_t channels, uint32_t rate, uint16_t bits,
                            const std::string &samples) {
    return wav_riff(wav_fmt(channels, rate, bits) + wav_chunk("data", samples));
}
// Frames of 16-bit samples that follow a fixed pattern, none of them zero.
inline std::string wav_pattern16(uint32_t frames, uint16_t channels, uint32_t seed = 1) {
    std::string s;
    uint32_t x = seed * 2654435761u + 1;
    for (uint32_t i = 0; i < frames * channels; ++i) {
        x = x * 1103515245u + 12345u;
        uint16_t v = static_cast<uint16_t>(x >> 16);
        if (v == 0) v = 1;
        wav_put16(s, v);
    }
    return s;
}
