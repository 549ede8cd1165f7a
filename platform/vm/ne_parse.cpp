// Decoding of the NE header and its tables into the module record, and the
// lookups over the record (resources, imported names).
#include <cstring>

#include "platform/vm/ne_image.h"
#include "platform/vm/ne_loader.h"

using ne_image::pstr;
using ne_image::rd16;
using ne_image::rd32;
using ne_image::rd8;

namespace {

// Fills slots 1 to segment_count, so a segment number indexes the array directly and slot 0 stays
// zeroed. The loop relies on ne_parse having already refused a count above kNeMaxSegments and a
// shift above 15.
void parse_segments(NeModule *m) {
    const uint64_t table = uint64_t(m->ne_offset) + m->segment_table_offset;
    // A shift of 0 stands for 9, that is 512-byte sectors: sector 3 then starts at byte 3 << 9 =
    // 1536.
    const uint32_t shift = m->alignment_shift == 0 ? 9 : m->alignment_shift;
    for (uint16_t n = 1; n <= m->segment_count; ++n) {
        const uint64_t at = table + 8u * (n - 1);
        const uint16_t sector = rd16(m, at);
        const uint16_t length = rd16(m, at + 2);
        NeSegment &s = m->segments[n];
        s.number = n;
        // Segment 1 gets 0x1000 and segment 2 gets 0x1008; steps of 8 keep the low three selector
        // bits clear.
        s.selector = static_cast<uint16_t>(0x1000 + 8 * (n - 1));
        s.file_offset = static_cast<uint32_t>(sector) << shift;
        // A 16-bit word cannot hold 65,536, so length 0 means a full 64 KiB when the segment has
        // file data. Sector 0 means it has none, and the length stays 0.
        s.file_length = length != 0 ? length : (sector != 0 ? 0x10000u : 0u);
        s.flags = rd16(m, at + 4);
        const uint16_t alloc = rd16(m, at + 6);
        s.min_alloc = alloc != 0 ? alloc : 0x10000u;
        if ((s.flags & kNeSegFlagRelocs) != 0 && sector != 0) {
            // The relocation count is the word right after the segment's bytes, so this needs the
            // expanded file_length: a stored length of 0 puts it 0x10000 past file_offset.
            s.reloc_offset = s.file_offset + s.file_length;
            s.reloc_count = rd16(m, s.reloc_offset);
        }
    }
}

// Bundles of entries: a count byte (0 ends), an indicator byte, then the
// entries; ordinals count from 1 across bundles, empty bundles included.
void parse_entries(NeModule *m) {
    uint64_t at = uint64_t(m->ne_offset) + m->entry_table_offset;
    uint64_t end = at + m->entry_table_length;
    // A table length that runs past the file is cut to the image, and the walk stops there.
    if (end > m->image_length) end = m->image_length;
    uint16_t ordinal = 1;
    while (at + 2 <= end) {
        const uint8_t count = rd8(m, at);
        const uint8_t indicator = rd8(m, at + 1);
        at += 2;
        if (count == 0) break;
        if (indicator == 0) {
            // An empty bundle has no entry bytes and only skips ordinals: after ordinals 1 and 2,
            // an empty bundle of 3 makes the next entry ordinal 6.
            ordinal = static_cast<uint16_t>(ordinal + count);
            continue;
        }
        // Bundles marked 0xFF hold 6-byte entries, each naming its own segment. In the others the
        // indicator is the segment for the whole bundle, so an entry needs just flags and an
        // offset.
        const uint32_t size = indicator == 0xFF ? 6 : 3;
        for (uint8_t i = 0; i < count; ++i, ++ordinal) {
            if (at + size > end) return;
            // Entries beyond kNeMaxEntries are dropped without an error.
            if (m->entry_count < kNeMaxEntries) {
                NeEntry &e = m->entries[m->entry_count++];
                e.ordinal = ordinal;
                e.flags = rd8(m, at);
                if (indicator == 0xFF) {
                    e.segment = rd8(m, at + 3);
                    e.offset = rd16(m, at + 4);
                } else {
                    e.segment = indicator;
                    e.offset = rd16(m, at + 1);
                }
            }
            at += size;
        }
    }
}

// An id word with bit 15 is an integer; otherwise the offset of a name within
// the resource table.
void res_id(const NeModule *m, uint64_t table, uint16_t word, uint16_t *id, char *name) {
    if ((word & 0x8000) != 0) {
        *id = word & 0x7FFF;
        // The empty name is what marks an integer id for ne_find_resource; the id alone cannot,
        // since named items store 0 there.
        name[0] = '\0';
    } else {
        *id = 0;
        pstr(m, table + word, name, kNeNameChars);
    }
}

int parse_resources(NeModule *m) {
    // Equal offsets mean there are no resources: the resident names start where the table would,
    // and would otherwise be decoded as resource types.
    if (m->resource_table_offset == m->resident_names_offset) return 0;
    const uint64_t table = uint64_t(m->ne_offset) + m->resource_table_offset;
    const uint16_t shift = rd16(m, table);
    // Up to 15, the largest word still fits after shifting: 0xFFFF << 15 is below 2^32.
    if (shift > 15) return kNeErrResourceShift;
    uint64_t at = table + 2;
    // Past the image every word reads 0, which ends the table.
    while (at < m->image_length) {
        const uint16_t type = rd16(m, at);
        if (type == 0) break;
        const uint16_t count = rd16(m, at + 2);
        at += 8;
        for (uint16_t i = 0; i < count; ++i, at += 12) {
            // The continue still runs at += 12, so the walk stays aligned on the 12-byte records
            // once the array is full.
            if (m->resource_count >= kNeMaxResources) continue;
            NeResource &r = m->resources[m->resource_count++];
            res_id(m, table, type, &r.type_id, r.type_name);
            res_id(m, table, rd16(m, at + 6), &r.name_id, r.name);
            // Offset and length are both stored in units of 1 << shift: with shift 4, the word
            // 0x0123 means byte 0x1230.
            r.file_offset = static_cast<uint32_t>(rd16(m, at)) << shift;
            r.length = static_cast<uint32_t>(rd16(m, at + 2)) << shift;
            r.flags = rd16(m, at + 4);
        }
    }
    return 0;
}

}  // namespace

// Returns 0 or a kNeErr code. The record is zeroed first and filled as the checks pass, so after
// an error it may be partly filled. It keeps the caller's image pointer, not a copy of the bytes.
int ne_parse(NeModule *module, const uint8_t *image, uint32_t length) {
    NeModule *m = module;
    std::memset(m, 0, sizeof *m);
    m->image = image;
    m->image_length = length;
    // The length test comes first so that the two signature bytes and the header offset at 0x3C
    // lie inside the image.
    if (length < 64 || image[0] != 'M' || image[1] != 'Z') return kNeErrNotMz;

    const uint32_t ne = rd16(m, 0x3C);
    // The sum is 64-bit so it cannot wrap, and it makes sure that the 64-byte header is present
    // before its fields are read.
    if (uint64_t(ne) + 64 > length || image[ne] != 'N' || image[ne + 1] != 'E')
        return kNeErrNoNeHeader;
    m->ne_offset = ne;
    m->entry_table_offset = rd16(m, ne + 0x04);
    m->entry_table_length = rd16(m, ne + 0x06);
    m->flags = rd16(m, ne + 0x0C);
    m->auto_data_segment = rd16(m, ne + 0x0E);
    m->heap_size = rd16(m, ne + 0x10);
    m->stack_size = rd16(m, ne + 0x12);
    m->ip = rd16(m, ne + 0x14);
    m->cs = rd16(m, ne + 0x16);
    m->sp = rd16(m, ne + 0x18);
    m->ss = rd16(m, ne + 0x1A);
    m->segment_count = rd16(m, ne + 0x1C);
    m->module_ref_count = rd16(m, ne + 0x1E);
    m->segment_table_offset = rd16(m, ne + 0x22);
    m->resource_table_offset = rd16(m, ne + 0x24);
    m->resident_names_offset = rd16(m, ne + 0x26);
    m->module_ref_offset = rd16(m, ne + 0x28);
    m->imported_names_offset = rd16(m, ne + 0x2A);
    m->nonresident_names_offset = rd32(m, ne + 0x2C);
    m->alignment_shift = rd16(m, ne + 0x32);
    // Both counts are checked before any table is read, because the loops below use them to index
    // arrays in the record.
    if (m->segment_count > kNeMaxSegments || m->module_ref_count > kNeMaxModuleRefs)
        return kNeErrTooMany;
    if (m->alignment_shift > 15) return kNeErrSegmentShift;

    for (uint16_t i = 0; i < m->module_ref_count; ++i) {
        // Each reference is a word giving an offset into the imported names table; the third one
        // (i = 2) is read 4 bytes into the reference table.
        const uint16_t name = rd16(m, uint64_t(ne) + m->module_ref_offset + 2u * i);
        pstr(m, uint64_t(ne) + m->imported_names_offset + name, m->module_refs[i], kNeNameChars);
    }
    // The first string in the resident names table is the module's own name.
    pstr(m, uint64_t(ne) + m->resident_names_offset, m->module_name, kNeNameChars);
    parse_segments(m);
    parse_entries(m);
    // Resources come last, so segments and entries are already filled in when a bad resource shift
    // is reported.
    return parse_resources(m);
}

// Scans in table order and returns the first match, a pointer into the module's own array, or null
// when nothing matches.
const NeResource *ne_find_resource(const NeModule *module, uint16_t type_id, uint16_t name_id) {
    if (module == nullptr) return nullptr;
    for (uint16_t i = 0; i < module->resource_count && i < kNeMaxResources; ++i) {
        const NeResource &r = module->resources[i];
        // A named type or a named resource has no integer id: it is stored
        // with 0 there, which an integer lookup must not take for an id.
        if (r.type_name[0] != 0 || r.name[0] != 0) continue;
        if (r.type_id == type_id && r.name_id == name_id) return &r;
    }
    return nullptr;
}

void ne_import_name(const NeModule *module, uint16_t offset, char *text, int capacity) {
    // Without this test, capacity - 1 could turn negative and become a huge unsigned limit. The
    // text is left untouched here.
    if (capacity <= 0) return;
    pstr(module, uint64_t(module->ne_offset) + module->imported_names_offset + offset, text,
         static_cast<uint32_t>(capacity - 1));
}
