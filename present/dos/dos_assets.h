// The DOS asset set: every file of the pinned DOS edition that the DOS look
// reads, proven by size and SHA-256, decoded once at start-up (the packed
// executable into its image, relocations and overlays, the graphics driver,
// the fonts, pictures and palettes, the text files, the data tables inside
// the executable, the sprite store) and served to every DOS component while
// it is open. An accessor never fails the program: it answers none, 0 or -1
// and counts its failure.
#pragma once

#include <cstdint>

#include "present/dos/dos_diag.h"
#include "present/dos/dos_exe.h"
#include "present/dos/dos_font.h"
#include "present/dos/dos_pic.h"
#include "present/dos/dos_shapes.h"
#include "present/dos/dos_tables.h"
#include "present/dos/dos_text.h"

enum DosNeed : uint8_t { kNeedRequired = 1, kNeedAlternative = 2, kNeedDerived = 3 };
enum DosFileKind : uint8_t {
    kFileExe = 1,
    kFileDriver = 2,
    kFileFonts = 3,
    kFilePicture = 4,
    kFilePalette = 5,
    kFileLines = 6,
    kFileSections = 7,
    kFileDerived = 8,
};

struct PinnedFile {
    char name[16];    // 8.3, upper case
    uint32_t size;    // exact size in bytes
    uint8_t need;     // DosNeed
    uint8_t kind;     // DosFileKind
    char digest[65];  // lower-case SHA-256 hex; empty when the build pins none (size alone counts)
};

inline constexpr int32_t kDosPinRows = 159;
inline constexpr int32_t kDosRowExe = 0;
inline constexpr int32_t kDosRowDriver = 1;
inline constexpr int32_t kDosRowFonts = 2;
inline constexpr int32_t kDosRowUnpacked = 158;
inline constexpr int32_t kDosRelocBytes = 4;  // offset, then segment, 16-bit little-endian each
// The pictures the sprite store cuts from, in its order of source pictures.
inline constexpr int32_t kDosSheetRows[4] = {102, 105, 101, 106};
inline constexpr int32_t kDosMessageMax = 767;

// The rows of the pinned version, with the build's digests (ZAN_DOS_PINS).
extern const PinnedFile pdos_pins[kDosPinRows];
// The derived data: the unpacked root image ("ZAN.EXE#root") and its
// relocation list ("ZAN.EXE#reloc").
extern const PinnedFile pdos_derived_root;
extern const PinnedFile pdos_derived_reloc;
// The rows the start-up's check and the asset set read: the pinned ones,
// unless a test gave its own (null restores the pinned ones; null derived
// rows keep the pinned derived rows).
void pdos_pins_use(const PinnedFile *rows, int32_t count, const PinnedFile *root,
                   const PinnedFile *reloc);
const PinnedFile *pdos_pins_rows(int32_t *count);
// 1 when the bytes are the row's: its size, and its digest when it has one.
int32_t pdos_pin_matches(const PinnedFile *row, const uint8_t *bytes, uint64_t size);

// Status 0 open, 1 before the first opening, else the failure kind:
// 1 no DOS source, 2 a file missing, 3 a size, 4 a digest, 5 unreadable,
// 6 undecodable, 7 a data table missing.
enum DosAssetsStatus : int32_t {
    kAssetsOpen = 0,
    kAssetsNoSource = 1,
    kAssetsMissing = 2,
    kAssetsSize = 3,
    kAssetsDigest = 4,
    kAssetsUnreadable = 5,
    kAssetsUndecodable = 6,
    kAssetsNoTable = 7,
};

int32_t pdos_assets_open();
void pdos_assets_close();
int32_t pdos_assets_status();
const char *pdos_assets_message();
int32_t pdos_assets_failed_file();

// The row of a file name, ignoring the case of ASCII letters, else -1.
int32_t pdos_file_id(const char *name);
// The kept bytes of a row (none for pictures and palettes, which are decoded).
const uint8_t *pdos_file(int32_t row, uint32_t *size);
const DosPicture *pdos_pic(int32_t row);

int32_t pdos_font_count();
const DosFont *pdos_font(int32_t n);
uint16_t pdos_font_row(int32_t n, int32_t character, int32_t row);
int32_t pdos_font_advance(int32_t n, int32_t character);
int32_t pdos_font_line_height(int32_t n);

// Line texts: the count and line i (not zero-terminated).
int32_t pdos_text_count(int32_t row);
const uint8_t *pdos_text_line(int32_t row, int32_t i, uint32_t *length);
// Section texts: the section's joined body and line count, or -1.
int32_t pdos_text_section(int32_t row, const char *name, const uint8_t **text, uint32_t *length);
const TextSections *pdos_text_sections(int32_t row);

// The resolved tables by number.
const uint8_t *pdos_table(int32_t t, uint32_t *length);
uint8_t pdos_table_u8(int32_t t, uint32_t i);
uint16_t pdos_table_u16(int32_t t, uint32_t i);
const char *pdos_table_str(int32_t t, uint32_t i, uint32_t *length);

const UnpackedImage *pdos_assets_image();
int32_t pdos_image_is_reloc(uint32_t offset);
