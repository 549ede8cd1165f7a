// The DOS edition's picture and palette files (PIC, PAL): a sequence of
// tagged chunks, a palette chunk M0 and a picture chunk X0 (8-bit pixels) or
// X1 (4-bit pixels) whose pixels are run-length coded and then LZW
// compressed. A PAL file is an M0 chunk of all 256 colours and an empty
// picture.
#pragma once

#include <cstdint>

#include "present/dos/dos_diag.h"
#include "present/dos/dos_palette.h"
#include "present/dos/dos_picture.h"

inline constexpr uint32_t kDosPicScratch = 64000;  // 320 x 200 pixels
inline constexpr uint16_t kDosPicMaxW = 320;
inline constexpr uint16_t kDosPicMaxH = 200;
// The run-length stage's escape: 0x90, n repeats the last byte (n 0: 0x90 itself).
inline constexpr uint8_t kDosPicRun = 0x90;
inline constexpr int32_t kDosLzwEntries = 2048;
inline constexpr int32_t kDosLzwFirstWidth = 9;
inline constexpr int32_t kDosLzwMaxWidth = 11;
inline constexpr int32_t kDosLzwFirstFree = 256;

// Decodes a PIC or PAL file. The pixels go to `scratch` (at least
// kDosPicScratch bytes) and the picture points at them; the caller copies
// them. On failure the picture is left cleared.
DosDecodeStatus pdos_pic_decode(const uint8_t *file, uint32_t length, DosPicture *out,
                                uint8_t *scratch);
// Loads the picture's palette into colours first..last of the DAC.
void pdos_pal_dac(const DosPicture *picture, DosDac *dac);
