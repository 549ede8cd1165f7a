/*
 * Turns a DOS executable into a plain memory image with its relocations and entry registers,
 * either by copying it or by undoing EXEPACK, and lists the overlays behind it. Both loaders start
 * from pdos_mz_parse, check the relocation data before they allocate, and finish with a sorted
 * list of sites that pdos_root_is_reloc searches. The file_image_end they store is the start
 * position pdos_overlays expects. Sizes and offsets from the file are checked against its length
 * before the bytes they name are read.
 */
#include "present/dos/dos_exe.h"

#include <cstring>

#include "res/load_le.h"

namespace {

// Offsets of the MZ header's words.
constexpr uint32_t kMzLastPage = 0x02, kMzPages = 0x04, kMzRelocs = 0x06, kMzHeaderParas = 0x08,
                   kMzSs = 0x0E, kMzSp = 0x10, kMzIp = 0x14, kMzCs = 0x16, kMzRelocAt = 0x18,
                   kMzOverlay = 0x1A;
// Offsets of the EXEPACK header's words.
constexpr uint32_t kXpIp = 0, kXpCs = 2, kXpPackedSize = 6, kXpSp = 8, kXpSs = 10,
                   kXpParagraphs = 12, kXpSignature = 14, kXpHeaderBytes = 16;
constexpr uint32_t kGroupSpan = 0x10000;    // bytes addressed by one relocation group
constexpr uint16_t kGroupSegment = 0x1000;  // the segment of one group
constexpr uint32_t kImageMax = kDosImageMaxParagraphs * kDosParagraph;

// Shell sort with halving gaps of the absolute sites.
void sort_sites(uint32_t *sites, uint32_t n) {
    // The last pass has gap 1 and is a plain insertion sort, which is what guarantees the
    // ascending order.
    for (uint32_t gap = n / 2; gap > 0; gap /= 2)
        for (uint32_t i = gap; i < n; ++i) {
            const uint32_t v = sites[i];
            uint32_t j = i;
            for (; j >= gap && sites[j - gap] > v; j -= gap) sites[j] = sites[j - gap];
            sites[j] = v;
        }
}

// Needs relocs and reloc_count filled in first. Segment 0x1000 with offset 0x0010 becomes site
// 0x10010. After sorting, sites[i] no longer belongs to relocs[i].
void build_sites(UnpackedImage *out) {
    out->sites = host_new_array<uint32_t>(out->reloc_count);
    for (uint32_t i = 0; i < out->reloc_count; ++i)
        out->sites[i] = uint32_t(out->relocs[i].segment) * kDosParagraph + out->relocs[i].offset;
    sort_sites(out->sites.get(), out->reloc_count);
}

// Expands the packed data in place, backwards from its last command; the
// number of commands applied, or -1 when the data is not EXEPACK's.
int64_t expand(uint8_t *buf, uint32_t packed, uint32_t unpacked) {
    int64_t src = int64_t(packed) - 1;
    while (src >= 0 && buf[src] == kExepackFiller) --src;
    if (src < 0) return -1;
    int64_t dst = int64_t(unpacked) - 1;
    // A command takes at least three bytes, its code and a count word, so more commands than this
    // cannot come from real data and the loop is sure to end.
    const int64_t limit = packed / 3 + 1;
    int64_t commands = 0;
    for (;;) {
        if (++commands > limit || src < 2) return -1;
        const uint8_t cmd = buf[src];
        const int64_t count = load16le(buf + src - 2);
        // The lowest bit only marks the last command, so 0xB3 is handled as the copy 0xB2.
        switch (cmd & ~1) {
            case kExepackCopy:
                // The bytes to copy lie just below the count word: with src 9 and count 4 they are
                // bytes 3 to 6, and the next command ends at 2. The copy may not land lower than
                // its source, or it would overwrite packed bytes still to be read; the two ranges
                // may overlap, hence memmove.
                if (src - 2 < count || dst + 1 < count || dst < src - 3) return -1;
                std::memmove(buf + dst + 1 - count, buf + src - 2 - count, size_t(count));
                src -= 3 + count;
                break;
            case kExepackFill:
                // The fill may cover its own four command bytes, since the value is read before
                // memset starts, but must stop above src - 4, where the next command ends.
                if (src < 3 || dst + 1 < count || dst - count < src - 4) return -1;
                std::memset(buf + dst + 1 - count, buf[src - 3], size_t(count));
                src -= 4;
                break;
            default:
                return -1;
        }
        dst -= count;
        if (cmd & 1) return commands;
    }
}

}  // namespace

DosDecodeStatus pdos_mz_parse(const uint8_t *file, uint32_t length, uint32_t position,
                              MzHeader *out) {
    *out = MzHeader{};
    if (position > length || length - position < kMzHeaderMin) return kDosTruncated;
    const uint8_t *h = file + position;
    const uint32_t avail = length - position;
    if (!((h[0] == 'M' && h[1] == 'Z') || (h[0] == 'Z' && h[1] == 'M'))) return kDosBadMz;
    const uint32_t last = load16le(h + kMzLastPage), pages = load16le(h + kMzPages);
    if (last >= kMzPage || pages == 0) return kDosBadMz;
    // The last-page word counts the bytes used in the final page, 0 meaning a full one: 3 pages
    // with 100 in the last give 1536 - 412 = 1124.
    const uint32_t end = pages * kMzPage - (last != 0 ? kMzPage - last : 0);
    const uint32_t header = uint32_t(load16le(h + kMzHeaderParas)) * kDosParagraph;
    const uint16_t relocs = load16le(h + kMzRelocs), reloc_at = load16le(h + kMzRelocAt);
    if (end > avail || header > end) return kDosBadMz;
    // Each relocation takes four bytes and the table must end inside the header. With no
    // relocations its offset is not looked at.
    if (relocs != 0 && uint32_t(reloc_at) + 4u * relocs > header) return kDosBadMz;
    out->file_offset = position;
    out->header_size = header;
    out->image_end = end;
    out->cs = load16le(h + kMzCs);
    out->ip = load16le(h + kMzIp);
    out->ss = load16le(h + kMzSs);
    out->sp = load16le(h + kMzSp);
    out->overlay = load16le(h + kMzOverlay);
    out->reloc_count = relocs;
    out->reloc_offset = reloc_at;
    return kDosDecoded;
}

DosDecodeStatus pdos_exepack(const uint8_t *file, uint32_t length, UnpackedImage *out) {
    pdos_root_free(out);
    MzHeader mz;
    const DosDecodeStatus st = pdos_mz_parse(file, length, 0, &mz);
    if (st != kDosDecoded) return st;
    const uint32_t l = mz.image_end - mz.header_size, c = uint32_t(mz.cs) * kDosParagraph;
    // The packed data fills the image up to the code segment, so c is also its length. Testing l <
    // c first keeps the unsigned l - c from wrapping.
    if (mz.reloc_count != 0 || l < c || mz.cs == 0 || l - c <= 15 || mz.ip != kExepackEntryIp)
        return kDosBadExepack;
    const uint8_t *img = file + mz.header_size;
    const uint8_t *xp = img + c;
    if (l - c < kXpHeaderBytes || xp[kXpSignature] != 'R' || xp[kXpSignature + 1] != 'B' ||
        load16le(xp + kXpPackedSize) != l - c)
        return kDosBadExepack;
    const uint32_t paras = load16le(xp + kXpParagraphs), unpacked = paras * kDosParagraph;
    // Expansion works in place, so the buffer of unpacked bytes must also hold the c packed ones.
    if (paras > kDosImageMaxParagraphs || unpacked < c) return kDosBadExepack;
    // The packed relocation table: first checked and counted, then taken.
    uint64_t at = uint64_t(c) + kExepackRelocAt;
    uint32_t total = 0;
    for (int32_t g = 0; g < kExepackGroups; ++g) {
        if (at + 2 > l) return kDosBadExepack;
        const uint32_t n = load16le(img + at);
        at += 2;
        if (at + 2ull * n > l) return kDosBadExepack;
        for (uint32_t i = 0; i < n; ++i) {
            const uint64_t off = load16le(img + at + 2 * i);
            // The whole word to relocate must lie in the unpacked image. Offset 0x0010 in group 2
            // stands for 0x20010 and is later stored as segment 0x2000, offset 0x0010.
            if (off + uint64_t(g) * kGroupSpan + 2 > unpacked) return kDosBadExepack;
        }
        at += 2ull * n;
        total += n;
    }
    // The table must end exactly where the image does. Once this holds, the second walk below can
    // read the same entries without checks.
    if (at != l) return kDosBadExepack;
    HostPtr<uint8_t[]> buf = host_new_array<uint8_t>(unpacked ? unpacked : 1);
    std::memcpy(buf.get(), img, c);
    const int64_t commands = expand(buf.get(), c, unpacked);
    if (commands < 0) return kDosBadExepack;
    out->relocs = host_new_array<DosReloc>(total ? total : 1);
    at = uint64_t(c) + kExepackRelocAt;
    uint32_t k = 0;
    for (int32_t g = 0; g < kExepackGroups; ++g) {
        const uint32_t n = load16le(img + at);
        at += 2;
        for (uint32_t i = 0; i < n; ++i, at += 2)
            out->relocs[k++] = DosReloc{load16le(img + at), uint16_t(g * kGroupSegment)};
    }
    out->reloc_count = total;
    build_sites(out);
    out->image = std::move(buf);
    out->image_length = unpacked;
    // The program's own entry registers come from the EXEPACK header; those in the MZ header only
    // start the unpacker.
    out->ip = load16le(xp + kXpIp);
    out->cs = load16le(xp + kXpCs);
    out->sp = load16le(xp + kXpSp);
    out->ss = load16le(xp + kXpSs);
    out->file_image_end = mz.image_end;
    out->unpack_commands = uint32_t(commands);
    return kDosDecoded;
}

DosDecodeStatus pdos_unpacked(const uint8_t *file, uint32_t length, UnpackedImage *out) {
    pdos_root_free(out);
    MzHeader mz;
    const DosDecodeStatus st = pdos_mz_parse(file, length, 0, &mz);
    if (st != kDosDecoded) return st;
    const uint32_t len = mz.image_end - mz.header_size;
    if (len > kImageMax) return kDosBadMz;
    for (uint32_t i = 0; i < mz.reloc_count; ++i) {
        const uint8_t *r = file + mz.reloc_offset + 4 * i;
        // A table entry holds the offset first and the segment second, and the word it names must
        // fit in the image.
        if (uint64_t(load16le(r + 2)) * kDosParagraph + load16le(r) + 2 > len) return kDosBadMz;
    }
    out->image = host_new_array<uint8_t>(len ? len : 1);
    std::memcpy(out->image.get(), file + mz.header_size, len);
    out->image_length = len;
    out->relocs = host_new_array<DosReloc>(mz.reloc_count ? mz.reloc_count : 1);
    for (uint32_t i = 0; i < mz.reloc_count; ++i) {
        const uint8_t *r = file + mz.reloc_offset + 4 * i;
        out->relocs[i] = DosReloc{load16le(r), load16le(r + 2)};
    }
    out->reloc_count = mz.reloc_count;
    build_sites(out);
    out->cs = mz.cs;
    out->ip = mz.ip;
    out->ss = mz.ss;
    out->sp = mz.sp;
    out->file_image_end = mz.image_end;
    out->unpack_commands = 0;
    return kDosDecoded;
}

// Zero bytes before an overlay's header are skipped as padding, and the overlays must appear in
// number order. When one is refused, the entries already filled in stay in the table.
DosDecodeStatus pdos_overlays(const uint8_t *file, uint32_t length, uint32_t start,
                              OverlayRecord table[kDosOverlays + 1]) {
    for (int32_t i = 0; i <= kDosOverlays; ++i) table[i] = OverlayRecord{};
    uint64_t at = start;
    for (int32_t n = 1; n <= kDosOverlays; ++n) {
        while (at < length && file[at] == 0) ++at;
        if (at >= length) return kDosTruncated;
        MzHeader mz;
        const DosDecodeStatus st = pdos_mz_parse(file, length, uint32_t(at), &mz);
        if (st != kDosDecoded) return st;
        if (mz.overlay != n) return kDosBadMz;
        table[n] = OverlayRecord{mz.file_offset, mz.file_offset + mz.header_size,
                                 mz.image_end - mz.header_size, mz.overlay, mz.reloc_count};
        at = uint64_t(mz.file_offset) + mz.image_end;
    }
    // Nothing may follow the last overlay, not even zero padding.
    return at == length ? kDosDecoded : kDosBadMz;
}

int32_t pdos_root_is_reloc(const UnpackedImage *image, uint32_t offset) {
    if (image == nullptr || !image->sites) return 0;
    uint32_t lo = 0, hi = image->reloc_count;
    // Searches the half-open range lo to hi. Only the first byte of a relocated word matches, not
    // the second.
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (image->sites[mid] == offset) return 1;
        if (image->sites[mid] < offset)
            lo = mid + 1;
        else
            hi = mid;
    }
    return 0;
}

// Both loaders call this first, so the image held before is gone even when the new file is
// refused.
void pdos_root_free(UnpackedImage *image) {
    *image = UnpackedImage{};
}
