// The DOS executable readers on fuzzer input. The first byte chooses the
// road: 0 the file as it stands to the packed, unpacked and overlay readers;
// 1 the rest as EXEPACK packed data wrapped in a well-formed MZ and EXEPACK
// header (with an empty relocation table) so that the unpacking loop itself
// is reached; 2 the rest as overlays after a root of no bytes.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "present/dos/dos_exe.h"
#include "res/load_le.h"

namespace {

constexpr uint32_t kHeader = 32, kRelocTable = kExepackRelocAt + 2 * kExepackGroups;

void check(const UnpackedImage &im) {
    for (uint32_t i = 0; i < im.reloc_count; ++i) {
        if (i > 0 && im.sites[i - 1] > im.sites[i]) std::abort();
        if (uint64_t(im.sites[i]) + 2 > im.image_length) std::abort();
        if (!pdos_root_is_reloc(&im, im.sites[i])) std::abort();
    }
}

void whole(const uint8_t *data, uint32_t size) {
    UnpackedImage im{};
    OverlayRecord table[kDosOverlays + 1];
    if (pdos_exepack(data, size, &im) == kDosDecoded) {
        check(im);
        pdos_overlays(data, size, im.file_image_end, table);
    }
    if (pdos_unpacked(data, size, &im) == kDosDecoded) {
        check(im);
        pdos_overlays(data, size, im.file_image_end, table);
    }
    pdos_root_free(&im);
}

// The packed data (padded to paragraphs), unpacking to `paragraphs` more than it.
void packed(const uint8_t *data, uint32_t size) {
    if (size < 1) return;
    const uint32_t extra = data[0];
    ++data;
    --size;
    const uint32_t c = (size + 15) / 16 * 16;
    if (c == 0 || c / 16 + extra > kDosImageMaxParagraphs) return;
    std::vector<uint8_t> f(kHeader + c + kRelocTable, 0);
    const uint32_t end = uint32_t(f.size());
    f[0] = 'M';
    f[1] = 'Z';
    store16le(&f[2], end % kMzPage);
    store16le(&f[4], (end + kMzPage - 1) / kMzPage);
    store16le(&f[8], kHeader / kDosParagraph);
    store16le(&f[0x14], kExepackEntryIp);
    store16le(&f[0x16], static_cast<uint16_t>(c / 16));
    std::copy(data, data + size, f.begin() + kHeader);
    std::fill(f.begin() + kHeader + size, f.begin() + kHeader + c, kExepackFiller);
    uint8_t *xp = &f[kHeader + c];
    store16le(xp + 6, kRelocTable);
    store16le(xp + 12, static_cast<uint16_t>(c / 16 + extra));
    xp[14] = 'R';
    xp[15] = 'B';
    UnpackedImage im{};
    if (pdos_exepack(f.data(), end, &im) == kDosDecoded) {
        if (im.image_length != (c / 16 + extra) * 16 || im.reloc_count != 0) std::abort();
        if (im.unpack_commands == 0 || im.unpack_commands > c / 3 + 1) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const uint32_t n = uint32_t(size - 1);
    switch (data[0] % 3) {
        case 0:
            whole(data + 1, n);
            break;
        case 1:
            packed(data + 1, n);
            break;
        default: {
            OverlayRecord table[kDosOverlays + 1];
            if (pdos_overlays(data + 1, n, 0, table) == kDosDecoded &&
                table[kDosOverlays].number != kDosOverlays)
                std::abort();
            break;
        }
    }
    return 0;
}
