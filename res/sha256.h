// SHA-256 (FIPS 180-4): the digest that the start-up compares with the pinned
// digests of the player's game files. Incremental (init, update, final) and
// one call giving lowercase hexadecimal text.
#pragma once

#include <cstddef>
#include <cstdint>

struct Sha256Context {
    uint32_t state[8];     // the chaining values
    uint8_t block[64];     // bytes waiting for a full block
    uint32_t block_count;  // number of bytes in block
    uint32_t length_lo;    // total message length in bytes, low half
    uint32_t length_hi;    // and high half
};

// Sets the standard initial chaining values; clears the buffer and the length.
void sha256_init(Sha256Context *ctx);
// Appends the bytes; every full 64-byte block is compressed at once.
void sha256_update(Sha256Context *ctx, const void *bytes, size_t length);
// Pads, writes the 32-byte digest (big-endian per chaining value). The context is spent.
void sha256_final(Sha256Context *ctx, uint8_t digest[32]);
// The digest of the bytes as 64 lowercase hexadecimal characters and a NUL.
void sha256_hex(const void *bytes, size_t length, char text[65]);
// Whether the processor's SHA extensions are used (they are when present).
bool sha256_accelerated();
// For tests and benchmarks: on forces the portable block function, off restores the choice.
void sha256_force_portable(bool on);
