// The DOS edition's executables: the MZ header, the EXEPACK-packed ZAN.EXE
// and the already unpacked ZAN_UNP.EXE turned into the root image as it lies
// in memory before relocation, with its relocation list, entry registers and
// the 23 overlays appended after it; the same header reader serves the
// graphics driver MGRAPHIC.EXE.
#pragma once

#include <cstdint>

#include "platform/host/host_ptr.h"
#include "present/dos/dos_diag.h"

// The overlays appended to the executable, numbered 1..23.
inline constexpr int32_t kDosOverlays = 23;
// The biggest image a DOS program can load: 640 KiB, in 16-byte paragraphs.
inline constexpr uint32_t kDosImageMaxParagraphs = 40960;
inline constexpr uint32_t kDosParagraph = 16;
inline constexpr uint32_t kMzPage = 512;
inline constexpr uint32_t kMzHeaderMin = 28;  // the fixed fields of an MZ header
// EXEPACK: the header's fields at the start of its code segment, the packed
// relocation table 293 bytes after it in 16 groups of 64 KiB each.
inline constexpr uint32_t kExepackRelocAt = 293;
inline constexpr int32_t kExepackGroups = 16;
inline constexpr uint16_t kExepackEntryIp = 16;
inline constexpr uint8_t kExepackFill = 0xB0, kExepackFillLast = 0xB1;
inline constexpr uint8_t kExepackCopy = 0xB2, kExepackCopyLast = 0xB3;
inline constexpr uint8_t kExepackFiller = 0xFF;  // padding after the last command

struct MzHeader {
    uint32_t file_offset;
    uint32_t header_size;  // header paragraphs x 16
    uint32_t image_end;    // end of the load image, from the header start
    uint16_t cs, ip, ss, sp;
    uint16_t overlay;
    uint16_t reloc_count;
    uint16_t reloc_offset;
};

struct DosReloc {
    uint16_t offset;
    uint16_t segment;
};

struct UnpackedImage {
    HostPtr<uint8_t[]> image;
    uint32_t image_length;
    HostPtr<DosReloc[]> relocs;
    HostPtr<uint32_t[]> sites;  // segment x 16 + offset of every relocation, ascending
    uint32_t reloc_count;
    uint16_t cs, ip, ss, sp;
    uint32_t file_image_end;  // where the main image ends in the file; the overlays follow
    uint32_t unpack_commands;
};

struct OverlayRecord {
    uint32_t file_offset;   // of its MZ header
    uint32_t image_offset;  // header offset + header size
    uint32_t image_length;  // image end - header size
    uint16_t number;
    uint16_t reloc_count;
};

// Reads the MZ header at position of the file.
DosDecodeStatus pdos_mz_parse(const uint8_t *file, uint32_t length, uint32_t position,
                              MzHeader *out);
// ZAN.EXE: unpacks the EXEPACK image.
DosDecodeStatus pdos_exepack(const uint8_t *file, uint32_t length, UnpackedImage *out);
// ZAN_UNP.EXE: the image as it stands after the header.
DosDecodeStatus pdos_unpacked(const uint8_t *file, uint32_t length, UnpackedImage *out);
// The 23 overlays from start (the main image's end in the file); table[0] stays empty.
DosDecodeStatus pdos_overlays(const uint8_t *file, uint32_t length, uint32_t start,
                              OverlayRecord table[kDosOverlays + 1]);
// 1 when the absolute image offset is a relocation site.
int32_t pdos_root_is_reloc(const UnpackedImage *image, uint32_t offset);
void pdos_root_free(UnpackedImage *image);
