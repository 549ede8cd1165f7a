// The CRC-32 of the ZIP and PNG formats (ISO 3309 / ITU-T V.42): reflected
// polynomial 0xEDB88320, initial value and final XOR 0xFFFFFFFF.
#pragma once

#include <cstddef>
#include <cstdint>

// Continues a CRC-32 over the bytes: with a count of 0 it gives the CRC back
// unchanged; otherwise the finished CRC of the earlier data followed by these
// bytes (start with 0 for a fresh CRC). Pure; reads only the bytes given.
uint32_t zip_crc32(uint32_t crc, const uint8_t *bytes, size_t count);
