// Loading the parsed executable into the emulated memory: one selector per
// segment, the data segments' file bytes, and the internal far-pointer
// relocations of the data segments. Code segments' relocations and every
// imported reference are left alone: the API bridges stand in for them.
#include "platform/vm/ne_image.h"
#include "platform/vm/ne_loader.h"
#include "platform/vm/vm_mem.h"

using ne_image::rd16;
using ne_image::rd8;

namespace {

const NeModule *g_ne_loaded = nullptr;

// The chain of locations from start, read from the segment's file bytes:
// offsets inside the file length, each once, at most cap of them; a word of
// 0xFFFF or a location too close to the end for its word ends it.
int walk_chain(const NeModule *m, const NeSegment &s, uint16_t start, uint16_t *out, int cap) {
    int n = 0;
    uint32_t off = start;
    while (off < s.file_length && n < cap) {
        for (int i = 0; i < n; ++i)
            if (out[i] == off) return n;
        out[n++] = static_cast<uint16_t>(off);
        if (off + 2 > s.file_length) break;
        const uint16_t next = rd16(m, uint64_t(s.file_offset) + off);
        if (next == 0xFFFF) break;
        off = next;
    }
    return n;
}

int define_segments(const NeModule *m) {
    for (uint16_t n = 1; n <= m->segment_count; ++n) {
        const NeSegment &s = m->segments[n];
        if ((s.flags & kNeSegFlagData) == 0) {
            if (vm_define_segment(s.selector, SelKind::Code, nullptr, 0, s.min_alloc) != 0)
                return kNeErrCodeSelector;
            continue;
        }
        uint32_t size = s.min_alloc;
        if (n == m->auto_data_segment) size += uint32_t(m->heap_size) + m->stack_size;
        const uint8_t *bytes = nullptr;
        uint32_t length = 0;
        if (s.file_offset != 0) {
            if (uint64_t(s.file_offset) + s.file_length > m->image_length) return kNeErrDataOutside;
            bytes = m->image + s.file_offset;
            length = s.file_length;
        }
        if (vm_define_segment(s.selector, SelKind::NeData, bytes, length, size) != 0)
            return kNeErrDataSelector;
    }
    return 0;
}

int apply_relocations(const NeModule *m, const NeSegment &s) {
    for (uint16_t i = 0; i < s.reloc_count; ++i) {
        NeReloc r;
        if (ne_reloc(m, s.number, i, &r) != 0) return kNeErrRelocDecode;
        if (r.source_type != kNeRelocSourceFar ||
            (r.flags & 3) != static_cast<uint8_t>(NeTarget::Internal) ||
            (r.flags & kNeRelocFlagAdditive) != 0)
            return kNeErrRelocKind;
        if (r.target_segment == 0 || r.target_segment > m->segment_count) return kNeErrRelocTarget;
        const uint32_t far =
            static_cast<uint32_t>(0x1000 + 8 * (r.target_segment - 1)) << 16 | r.target_offset;
        uint16_t places[kNeMaxChain];
        const int count = walk_chain(m, s, r.location, places, kNeMaxChain);
        const SelectorEntry *e = vm_seg(s.selector);
        for (int k = 0; k < count; ++k) {
            // A location inside the file bytes but within 4 bytes of the
            // segment's limit cannot take the far pointer; the file is refused
            // rather than the write faulting.
            if (uint32_t(places[k]) + 3 > e->limit) return kNeErrRelocPlace;
            mem_wr32(vm_addr(s.selector, places[k]), far);
        }
    }
    return 0;
}

}  // namespace

int ne_reloc(const NeModule *module, uint16_t segment, uint16_t index, NeReloc *out) {
    if (segment == 0 || segment > module->segment_count) return -1;
    const NeSegment &s = module->segments[segment];
    if (index >= s.reloc_count) return -1;
    const uint64_t at = uint64_t(s.reloc_offset) + 2 + 8u * index;
    NeReloc r{};
    r.segment = segment;
    r.source_type = rd8(module, at);
    r.flags = rd8(module, at + 1);
    r.location = rd16(module, at + 2);
    r.word1 = rd16(module, at + 4);
    r.word2 = rd16(module, at + 6);
    if ((r.flags & 3) == static_cast<uint8_t>(NeTarget::Internal)) {
        const uint8_t target = static_cast<uint8_t>(r.word1);
        if (target == 0xFF) {
            // A movable segment: the second word is an entry ordinal.
            for (uint16_t k = 0; k < module->entry_count && k < kNeMaxEntries; ++k) {
                if (module->entries[k].ordinal == r.word2) {
                    r.target_segment = module->entries[k].segment;
                    r.target_offset = module->entries[k].offset;
                    break;
                }
            }
        } else {
            r.target_segment = target;
            r.target_offset = r.word2;
        }
    }
    *out = r;
    return 0;
}

int ne_reloc_locations(const NeModule *module, const NeReloc *reloc, uint16_t *offsets,
                       int capacity) {
    if (capacity <= 0) return 0;
    if ((reloc->flags & kNeRelocFlagAdditive) != 0) {
        offsets[0] = reloc->location;
        return 1;
    }
    if (reloc->segment == 0 || reloc->segment > module->segment_count) return 0;
    return walk_chain(module, module->segments[reloc->segment], reloc->location, offsets,
                      capacity < kNeMaxChain ? capacity : kNeMaxChain);
}

int ne_load(NeModule *module) {
    g_ne_loaded = module;
    if (module->segment_count == 0) return 0;
    if (const int rc = define_segments(module); rc != 0) return rc;
    for (uint16_t n = 1; n <= module->segment_count; ++n) {
        const NeSegment &s = module->segments[n];
        if ((s.flags & kNeSegFlagData) == 0 || s.reloc_count == 0) continue;
        if (const int rc = apply_relocations(module, s); rc != 0) return rc;
    }
    return 0;
}

const NeModule *ne_loaded() {
    return g_ne_loaded;
}

void ne_forget() {
    g_ne_loaded = nullptr;
}
