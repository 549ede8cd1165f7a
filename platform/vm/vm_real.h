// Reals in emulated memory: the exact conversions between IEEE single (4
// bytes), double (8) and 80-bit extended (10) values stored little-endian in
// emulated memory and native doubles. They work by arithmetic on the bit
// fields (ldexp and frexp), so the host's layout of doubles does not matter.
// A NaN read becomes the host's quiet NaN with the stored sign (no payload);
// a NaN written is the quiet NaN with only the top fraction bit set and the
// native sign. An extended value beyond the double range reads as infinity,
// one below it as the nearest double (ties to even).
#pragma once

#include <cstdint>

double rt_f32_from_bits(uint32_t bits);
double rt_f64_from_bits(uint32_t lo, uint32_t hi);
void rt_f64_to_bits(double x, uint32_t *lo, uint32_t *hi);

// The value of a real at the address; the dwords and the word of one value lie
// at offset, offset + 4 and offset + 8, each offset wrapping inside the selector.
double mem_rd_f32(uint32_t address);
double mem_rd_f64(uint32_t address);
double mem_rd_f80(uint32_t address);
// A single is the double rounded to the nearest single (ties to even).
void mem_wr_f32(uint32_t address, double x);
void mem_wr_f64(uint32_t address, double x);
void mem_wr_f80(uint32_t address, double x);
