// The loader of the player's NE executable: ne_parse decodes the header and
// tables of the whole file image into a module record; ne_load defines one
// selector per segment (segment n at 0x1000 + 8 x (n - 1)), fills the data
// segments from the file and applies their internal far-pointer relocations.
// Code segments get selectors without contents: their code exists as native
// functions. The record stays alive for the whole run; the Windows emulation
// finds dialogs, menus, accelerators, icons and cursors in it.
//
// Every read of the image is bounded by its length: a value beyond the end
// reads as 0 and a text is cut where the image ends.
#pragma once

#include <cstdint>

inline constexpr int kNeMaxSegments = 256;
inline constexpr int kNeMaxResources = 128;
inline constexpr int kNeMaxEntries = 64;
inline constexpr int kNeMaxModuleRefs = 8;
inline constexpr int kNeNameChars = 15;  // longest name kept (plus the NUL)
inline constexpr int kNeMaxChain = 64;   // longest relocation chain followed
inline constexpr uint16_t kNeSegFlagData = 0x0001;
inline constexpr uint16_t kNeSegFlagRelocs = 0x0100;

struct NeSegment {
    uint16_t number;        // 1 to 256
    uint16_t selector;      // 0x1000 + 8 x (number - 1)
    uint32_t file_offset;   // sector x 2^shift
    uint32_t file_length;   // a stored 0 means 65,536 when the sector is not 0
    uint32_t min_alloc;     // a stored 0 means 65,536
    uint16_t flags;         // bit 0 data, bit 8 relocations present
    uint32_t reloc_offset;  // file offset of the relocation table (count word first)
    uint16_t reloc_count;
};

struct NeResource {
    uint16_t type_id;                  // integer type without bit 15; 0 for a named type
    uint16_t name_id;                  // integer id without bit 15; 0 for a named resource
    char type_name[kNeNameChars + 1];  // named types only
    char name[kNeNameChars + 1];       // named resources only
    uint32_t file_offset;              // shifted by the resource alignment shift
    uint32_t length;                   // likewise
    uint16_t flags;
};

struct NeEntry {
    uint16_t ordinal;
    uint8_t segment;
    uint8_t flags;
    uint16_t offset;
};

struct NeModule {
    const uint8_t *image;
    uint32_t image_length;
    uint32_t ne_offset;
    uint16_t entry_table_offset;
    uint16_t entry_table_length;
    uint16_t flags;
    uint16_t auto_data_segment;
    uint16_t heap_size;
    uint16_t stack_size;
    uint16_t ip;
    uint16_t cs;
    uint16_t sp;
    uint16_t ss;
    uint16_t segment_count;
    uint16_t module_ref_count;
    uint16_t segment_table_offset;
    uint16_t resource_table_offset;
    uint16_t resident_names_offset;
    uint16_t module_ref_offset;
    uint16_t imported_names_offset;
    uint32_t nonresident_names_offset;  // from the file start
    uint16_t alignment_shift;
    NeSegment segments[kNeMaxSegments + 1];  // by segment number; [0] stays empty
    NeResource resources[kNeMaxResources];
    uint16_t resource_count;
    NeEntry entries[kNeMaxEntries];
    uint16_t entry_count;
    char module_refs[kNeMaxModuleRefs][kNeNameChars + 1];
    char module_name[kNeNameChars + 1];
};

// Relocation target kinds (bits 0 and 1 of the flags) and the additive bit.
enum class NeTarget : uint8_t { Internal = 0, ImportOrdinal = 1, ImportName = 2, OsFixup = 3 };
inline constexpr uint8_t kNeRelocSourceFar = 3;  // 32-bit far pointer
inline constexpr uint8_t kNeRelocFlagAdditive = 0x04;

// One decoded relocation record.
struct NeReloc {
    uint16_t segment;     // the segment whose relocation table holds it
    uint8_t source_type;  // 3: 32-bit far pointer
    uint8_t flags;        // bits 0-1 the target kind, bit 2 additive
    uint16_t location;    // head of the location chain (the one location when additive)
    uint16_t word1;       // the two target words as stored
    uint16_t word2;
    // Internal references: the target (for segment 0xFF, from the entry table;
    // 0:0 when the ordinal has no stored entry).
    uint16_t target_segment;
    uint16_t target_offset;
};

// Negative results of ne_parse.
inline constexpr int kNeErrNotMz = -1;          // not an MZ file, or shorter than 64 bytes
inline constexpr int kNeErrNoNeHeader = -2;     // no NE header inside the file
inline constexpr int kNeErrTooMany = -3;        // more than 256 segments or 8 module references
inline constexpr int kNeErrSegmentShift = -4;   // segment alignment shift above 15
inline constexpr int kNeErrResourceShift = -5;  // resource alignment shift above 15
// Negative results of ne_load.
inline constexpr int kNeErrCodeSelector = -1;  // a code selector could not be defined
inline constexpr int kNeErrDataOutside = -2;   // a data segment's bytes lie outside the image
inline constexpr int kNeErrDataSelector = -3;  // a data selector could not be defined
inline constexpr int kNeErrRelocDecode = -4;   // a relocation record could not be decoded
inline constexpr int kNeErrRelocKind = -5;     // not an internal far-pointer reference
inline constexpr int kNeErrRelocTarget = -6;   // the target segment does not exist
inline constexpr int kNeErrRelocPlace = -7;    // a far pointer would end beyond its segment

// Decodes the image into the record (cleared first). The image must outlive it.
int ne_parse(NeModule *module, const uint8_t *image, uint32_t length);
// Defines the selectors, fills the data segments, applies the relocations, and
// remembers the record as the loaded module (also when it fails).
int ne_load(NeModule *module);
// The record given to ne_load, or null.
const NeModule *ne_loaded();
// Forgets the loaded module (machine and test resets).
void ne_forget();
// The first resource with that integer type and id, or null; a named type
// or resource is never found.
const NeResource *ne_find_resource(const NeModule *module, uint16_t type_id, uint16_t name_id);
// Decodes relocation record index of the segment: 0, or -1 for a segment number
// of 0 or above the count, or an index not below the segment's relocation count.
int ne_reloc(const NeModule *module, uint16_t segment, uint16_t index, NeReloc *out);
// The places a record patches: the one location when additive, else its chain
// as ne_load follows it; at most capacity. Gives the number written.
int ne_reloc_locations(const NeModule *module, const NeReloc *reloc, uint16_t *offsets,
                       int capacity);
// The length-prefixed name at that offset of the imported names table, cut to
// capacity - 1 characters; empty when it lies beyond the image.
void ne_import_name(const NeModule *module, uint16_t offset, char *text, int capacity);
