// The DOS edition's text files. Line texts (CREDITS.TXT, STORY.TXT) are read
// line by line; section texts (BLURB0..4, ERROR, HELP, KING, PRODUCE) start
// with a 512-byte hashed index and hold named sections, each under a head
// record beginning with "*", whose body lines are joined into one text.
//
// A record runs from its position up to the first line feed or 0x1A
// end-of-text mark, or the end of the file, less a carriage return before the
// line feed; after it every blank (0x09..0x0D, space) is skipped. A 0x1A
// where a record would start, or an empty record, ends the text.
#pragma once

#include <cstdint>

#include "platform/host/host_ptr.h"
#include "present/dos/dos_diag.h"

inline constexpr uint32_t kDosRecordMax = 255;
inline constexpr uint32_t kDosTextIndexBytes = 512;  // 256 record offsets by hash
inline constexpr uint32_t kDosIndexSlots = 256;
inline constexpr uint32_t kDosSectionsFrom = 526;  // heads start here; also the least file length
inline constexpr uint8_t kDosTextEnd = 0x1A;
inline constexpr uint8_t kDosSectionMark = '*';

struct TextLine {
    uint32_t offset;
    uint32_t length;
};

struct TextLines {
    const uint8_t *text;
    uint32_t count;
    HostPtr<TextLine[]> lines;
};

enum DosLookup : uint32_t { kLookupNone = 0, kLookupIndex = 1, kLookupScan = 2 };

struct TextSection {
    uint32_t head_offset, head_length;
    int32_t line_count;  // -1 when the section has no body
    uint32_t lookup;     // DosLookup
    uint32_t found_offset, probes, body_start;
    const uint8_t *text;  // the joined body: every line and one space; not zero-terminated
    uint32_t length;
};

struct TextSections {
    const uint8_t *text;
    uint32_t length;
    uint32_t count;
    HostPtr<TextSection[]> sections;
    HostPtr<uint8_t[]> bodies;
};

DosDecodeStatus pdos_lines_parse(const uint8_t *text, uint32_t length, TextLines *out);
void pdos_lines_free(TextLines *lines);
DosDecodeStatus pdos_sections_parse(const uint8_t *text, uint32_t length, TextSections *out);
void pdos_sections_free(TextSections *sections);
// The body of the section whose head equals the name (with its "*", up to
// the first zero byte, case counts): its line count, or -1 with no text.
int32_t pdos_sections_find(const TextSections *sections, const char *name, const uint8_t **text,
                           uint32_t *length);
// The next record from *position: 1 with its offset and length and the
// position after it and its blanks; 0 at the end of the text.
int32_t pdos_text_record(const uint8_t *text, uint32_t length, uint32_t *position, uint32_t *offset,
                         uint32_t *record_length);
