// The executable readers against the synthetic edition (whose root, relocations
// and overlays the generator designed) and against small hand-made files
// for each refusal.
#include <gtest/gtest.h>

#include <cstring>

#include "present/dos/dos_exe.h"
#include "res/load_le.h"
#include "tests/dos/dos_kit.h"

namespace {

using DosExe = DosTest;

// Compares an unpacked image with the generated root. A failed ASSERT leaves only this helper, so
// the calling test carries on after it.
void expect_root(const UnpackedImage &im) {
    const DosEdRoot &root = dos_edition_root();
    // The lengths must match before memcmp, which reads root.image.size() bytes from both sides.
    ASSERT_EQ(im.image_length, root.image.size());
    EXPECT_EQ(0, std::memcmp(im.image.get(), root.image.data(), root.image.size()));
    ASSERT_EQ(im.reloc_count, root.relocs.size());
    for (uint32_t i = 0; i < im.reloc_count; ++i) {
        ASSERT_EQ(im.relocs[i].offset, root.relocs[i].offset) << i;
        ASSERT_EQ(im.relocs[i].segment, root.relocs[i].segment) << i;
    }
    EXPECT_EQ(im.cs, kDosEdCs);
    EXPECT_EQ(im.ip, kDosEdIp);
    EXPECT_EQ(im.ss, kDosEdSs);
    EXPECT_EQ(im.sp, kDosEdSp);
    // Strictly ascending sites also mean that no byte is relocated twice.
    for (uint32_t i = 1; i < im.reloc_count; ++i) ASSERT_LT(im.sites[i - 1], im.sites[i]);
}

TEST_F(DosExe, TheUnpackerGivesBackTheRootItWasPackedFrom) {
    const std::vector<uint8_t> exe = edition_file("ZAN.EXE");
    UnpackedImage im{};
    ASSERT_EQ(pdos_exepack(bytes_of(exe), size_of(exe), &im), kDosDecoded);
    expect_root(im);
    EXPECT_GT(im.unpack_commands, 2u);
    // The main image ends where the overlays begin, so it is the file's size less theirs.
    EXPECT_EQ(im.file_image_end, kDosEdExeBytes - dos_edition_overlays().size());
    pdos_root_free(&im);
    // Freeing also clears the pointer and the count, so the structure no longer refers to the
    // released image.
    EXPECT_EQ(im.image, nullptr);
    EXPECT_EQ(im.reloc_count, 0u);
}

TEST_F(DosExe, TheUnpackedExecutableGivesTheSameRootAndOverlays) {
    const std::vector<uint8_t> unp = edition_file("ZAN_UNP.EXE");
    const std::vector<uint8_t> exe = edition_file("ZAN.EXE");
    UnpackedImage a{}, b{};
    ASSERT_EQ(pdos_unpacked(bytes_of(unp), size_of(unp), &a), kDosDecoded);
    expect_root(a);
    EXPECT_EQ(a.unpack_commands, 0u);
    ASSERT_EQ(pdos_exepack(bytes_of(exe), size_of(exe), &b), kDosDecoded);
    // One entry more than there are overlays lets the table be indexed by overlay number; entry 0
    // keeps number 0.
    OverlayRecord ta[kDosOverlays + 1], tb[kDosOverlays + 1];
    ASSERT_EQ(pdos_overlays(bytes_of(unp), size_of(unp), a.file_image_end, ta), kDosDecoded);
    ASSERT_EQ(pdos_overlays(bytes_of(exe), size_of(exe), b.file_image_end, tb), kDosDecoded);
    const std::vector<uint32_t> offsets = dos_edition_overlay_offsets();
    EXPECT_EQ(ta[0].number, 0);
    for (int n = 1; n <= kDosOverlays; ++n) {
        EXPECT_EQ(ta[n].number, n);
        // The two main images differ in length, but from their ends on the overlays lie at the
        // same distances.
        EXPECT_EQ(ta[n].file_offset, a.file_image_end + offsets[n - 1]) << n;
        EXPECT_EQ(tb[n].file_offset, b.file_image_end + offsets[n - 1]) << n;
        // Each overlay's image follows its own 32-byte MZ header.
        EXPECT_EQ(ta[n].image_offset, ta[n].file_offset + 32);
        EXPECT_EQ(0, std::memcmp(unp.data() + ta[n].image_offset, exe.data() + tb[n].image_offset,
                                 ta[n].image_length));
    }
    // The last overlay must reach the end of the file exactly.
    EXPECT_EQ(ta[kDosOverlays].image_offset + ta[kDosOverlays].image_length, unp.size());
}

TEST_F(DosExe, RelocationSitesAreFoundAndTheBytesAfterThemAreNot) {
    const std::vector<uint8_t> unp = edition_file("ZAN_UNP.EXE");
    UnpackedImage im{};
    ASSERT_EQ(pdos_unpacked(bytes_of(unp), size_of(unp), &im), kDosDecoded);
    for (const DosEdReloc &r : dos_edition_root().relocs) {
        const uint32_t site = uint32_t(r.segment) * 16 + r.offset;
        ASSERT_EQ(pdos_root_is_reloc(&im, site), 1) << site;
        // site + 1 is the second byte of the relocated word; only the first byte counts as the
        // site.
        ASSERT_EQ(pdos_root_is_reloc(&im, site + 1), 0) << site;
    }
    EXPECT_EQ(pdos_root_is_reloc(&im, 0), 0);
    EXPECT_EQ(pdos_root_is_reloc(nullptr, 0), 0);
}

// A small packed program: a root of 4 KiB with runs and text, three
// relocations in two groups.
struct Small {
    std::vector<uint8_t> image;
    std::vector<DosEdReloc> relocs{{0x0010, 0}, {0x0020, 0}, {0x0100, 0x1000}};
    // The image is 66048 bytes, just over 64 KiB, so that the relocation at 0x1000:0x0100, byte
    // 65792, falls inside it and needs the second group.
    Small() : image(0x10000 + 0x200) {
        // Every 512 bytes hold 300 changing bytes and then 212 zeros, which gives the packer both
        // data to copy and runs to fill.
        for (size_t i = 0; i < image.size(); ++i) image[i] = i % 512 < 300 ? uint8_t(i * 7) : 0;
    }
    std::vector<uint8_t> packed(uint32_t literal = 0) const {
        return dos_exepack_write(image, relocs, DosEdEntry{1, 2, 3, 4}, 0xB000, literal);
    }
};
constexpr uint32_t kHead = 32;  // the small program's MZ header

TEST_F(DosExe, TheWriterAndTheReaderAgreeWithAnyLiteralPrefix) {
    const Small s;
    for (uint32_t literal : {0u, 1u, 100u, 4096u}) {
        const std::vector<uint8_t> f = s.packed(literal);
        UnpackedImage im{};
        ASSERT_EQ(pdos_exepack(bytes_of(f), size_of(f), &im), kDosDecoded) << literal;
        ASSERT_EQ(im.image_length, s.image.size());
        EXPECT_EQ(0, std::memcmp(im.image.get(), s.image.data(), s.image.size())) << literal;
        ASSERT_EQ(im.reloc_count, 3u);
        // The packed table stores no segments; the reader derives 0x1000 from the entry being in
        // group 1.
        EXPECT_EQ(im.relocs[2].segment, 0x1000);
        EXPECT_EQ(pdos_root_is_reloc(&im, 0x10100), 1);
        EXPECT_EQ(pdos_root_is_reloc(&im, 0x10101), 0);
        EXPECT_EQ(im.cs, 1);
        EXPECT_EQ(im.ip, 2);
        EXPECT_EQ(im.sp, 4);
    }
}

TEST_F(DosExe, PackedDataThatBreaksTheFormatIsRefused) {
    const Small s;
    const std::vector<uint8_t> good = s.packed();
    const uint32_t c = load16le(good.data() + 0x16) * 16u;  // the EXEPACK header in the image
    // Walks down from the byte below the EXEPACK header over the 0xFF padding. The result is an
    // offset in the image, so kHead is added wherever the file is indexed.
    const uint32_t last = [&] {  // the last command byte of the packed data
        uint32_t i = c - 1;
        while (good[kHead + i] == 0xFF) --i;
        return i;
    }();
    struct Case {
        const char *what;
        // Plain function pointers cannot capture, so the two offsets are passed to each change as
        // arguments.
        void (*change)(std::vector<uint8_t> &, uint32_t c, uint32_t last);
    };
    // Each case breaks one rule of a good file. For the size limit, 40961 paragraphs are 655376
    // bytes, one paragraph over 640 KiB; the unknown command 0xB4 lies just past 0xB0 to 0xB3, the
    // ones used in these tests.
    const Case cases[] = {
        {"initial IP not 16", [](std::vector<uint8_t> &f, uint32_t, uint32_t) { f[0x14] = 17; }},
        {"signature not RB",
         [](std::vector<uint8_t> &f, uint32_t c, uint32_t) { f[kHead + c + 15] = 'C'; }},
        {"packed size", [](std::vector<uint8_t> &f, uint32_t c, uint32_t) { f[kHead + c + 6]++; }},
        {"more than 640 KiB", [](std::vector<uint8_t> &f, uint32_t c,
                                 uint32_t) { store16le(&f[kHead + c + 12], 40961); }},
        {"a header with relocations",
         [](std::vector<uint8_t> &f, uint32_t, uint32_t) { f[6] = 1; }},
        {"an unknown command",
         [](std::vector<uint8_t> &f, uint32_t, uint32_t last) { f[kHead + last] = 0xB4; }},
        {"a relocation past the image",
         [](std::vector<uint8_t> &f, uint32_t c, uint32_t) {
             // Past the table's start come group 0's count and two offsets, then group 1's count,
             // so its offset is at 293 + 8. With 0xFFFF the site becomes 0x1FFFF, beyond the
             // image's 0x10200 bytes.
             store16le(&f[kHead + c + 293 + 2 + 2 + 2 + 2], 0xFFFF);  // group 1's offset
         }},
        {"no command at all",
         [](std::vector<uint8_t> &f, uint32_t c, uint32_t) { std::memset(&f[kHead], 0xFF, c); }},
    };
    for (const Case &k : cases) {
        std::vector<uint8_t> f = good;
        k.change(f, c, last);
        UnpackedImage im{};
        EXPECT_EQ(pdos_exepack(bytes_of(f), size_of(f), &im), kDosBadExepack) << k.what;
        // A refusal must leave no image behind for the caller.
        EXPECT_EQ(im.image, nullptr) << k.what;
    }
    // One stray byte after the relocation table, before the image's end.
    std::vector<uint8_t> stray = good;
    stray.push_back(0);
    const uint32_t end = uint32_t(stray.size());
    // All three lengths are raised to take in the extra byte, so the only thing left to refuse is
    // that the relocation table stops short of the end.
    store16le(&stray[2], end % 512);
    store16le(&stray[4], (end + 511) / 512);
    store16le(&stray[kHead + c + 6], end - kHead - c);
    UnpackedImage im{};
    EXPECT_EQ(pdos_exepack(bytes_of(stray), size_of(stray), &im), kDosBadExepack);
}

TEST_F(DosExe, FillerAfterTheLastCommandIsSkipped) {
    const Small s;
    const std::vector<uint8_t> padded = s.packed();  // 0xFF up to the EXEPACK header
    const uint32_t c = load16le(padded.data() + 0x16) * 16u;
    // Makes sure there is padding to skip; without it the test would prove nothing.
    ASSERT_EQ(padded[kHead + c - 1], 0xFF);
    UnpackedImage im{};
    ASSERT_EQ(pdos_exepack(bytes_of(padded), size_of(padded), &im), kDosDecoded);
    EXPECT_EQ(0, std::memcmp(im.image.get(), s.image.data(), s.image.size()));
}

// Packed data written by hand: a literal prefix and the commands, then the
// EXEPACK header of a one-paragraph-short image with no relocations.
std::vector<uint8_t> hand_packed(const std::vector<uint8_t> &data, uint16_t paragraphs) {
    std::vector<uint8_t> packed = data;
    // CS counts whole paragraphs, so the EXEPACK header must start on a 16-byte boundary: 38 bytes
    // of data are padded to 48, giving CS 3.
    packed.resize((packed.size() + 15) / 16 * 16, 0xFF);
    // 293 bytes up to the relocation table, then 16 group counts of two bytes, all zero for no
    // relocations.
    std::vector<uint8_t> tail(293 + 32, 0);
    store16le(&tail[6], uint16_t(tail.size()));
    store16le(&tail[12], paragraphs);
    tail[14] = 'R';
    tail[15] = 'B';
    packed.insert(packed.end(), tail.begin(), tail.end());
    const uint16_t cs = uint16_t((packed.size() - tail.size()) / 16);
    std::vector<uint8_t> f(32, 0);
    const uint32_t end = uint32_t(32 + packed.size());
    f[0] = 'M';
    f[1] = 'Z';
    // For 48 bytes of packed data, end is 32 + 48 + 325 = 405, stored as 405 bytes in the last of
    // 1 page.
    store16le(&f[2], end % 512);
    store16le(&f[4], (end + 511) / 512);
    store16le(&f[8], 2);
    store16le(&f[0x14], 16);
    store16le(&f[0x16], cs);
    f.insert(f.end(), packed.begin(), packed.end());
    return f;
}

TEST_F(DosExe, HandLaidCommandsExpandBackwardsInPlace) {
    // Read from the top: copy 18 digits to 46..63, fill 30 'z' to 16..45,
    // then the last command copies "abcdef" to 10..15. The bytes below that
    // (the literal "LIT!" and the copied block's own source) stay as packed.
    // Counts are little-endian below each command byte; 0xFF pads the rest.
    std::vector<uint8_t> data;
    const auto put = [&](const std::string &s) { data.insert(data.end(), s.begin(), s.end()); };
    put("LIT!abcdef");
    // Read downwards: 0xB0 fills and 0xB2 copies, and the low bit marks the last command, as in
    // 0xB3. A fill keeps its value just below its count, here 'z' below 0x001E, which is 30.
    data.insert(data.end(), {0x06, 0x00, 0xB3, 'z', 0x1E, 0x00, 0xB0});
    put("0123456789ABCDEFGH");
    data.insert(data.end(), {0x12, 0x00, 0xB2});
    // Four paragraphs make the 64 bytes expected below: 10 left in place, 6 copied, 30 filled and
    // 18 copied.
    const std::vector<uint8_t> f = hand_packed(data, 4);
    UnpackedImage im{};
    ASSERT_EQ(pdos_exepack(bytes_of(f), size_of(f), &im), kDosDecoded);
    ASSERT_EQ(im.image_length, 64u);
    const std::string want = "LIT!abcdefabcdef" + std::string(30, 'z') + "0123456789ABCDEFGH";
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(im.image.get()), 64), want);
    EXPECT_EQ(im.unpack_commands, 3u);
    EXPECT_EQ(im.reloc_count, 0u);
}

TEST_F(DosExe, AFillReachingBelowTheNextCommandIsRefused) {
    // 28 bytes 'A', then the only command: fill with 'B', last. The image is
    // 48 bytes; the command sits at 31, so the block may reach down to 28.
    for (uint16_t count : {20, 21}) {
        // With the four command bytes the data is exactly 32 bytes long, so no padding follows and
        // the command is at 31.
        std::vector<uint8_t> data(28, 'A');
        for (uint8_t b : {uint8_t('B'), uint8_t(count), uint8_t(0), uint8_t(0xB1)})
            data.push_back(b);
        const std::vector<uint8_t> f = hand_packed(data, 3);
        UnpackedImage im{};
        // Filling down from 48, a count of 20 ends at 28, on the fill value itself, while 21 would
        // end at 27 and overwrite data not yet passed.
        if (count == 21) {
            EXPECT_EQ(pdos_exepack(bytes_of(f), size_of(f), &im), kDosBadExepack);
            continue;
        }
        ASSERT_EQ(pdos_exepack(bytes_of(f), size_of(f), &im), kDosDecoded);
        EXPECT_EQ(im.image[27], 'A');
        EXPECT_EQ(im.image[28], 'B');  // the fill byte itself, left as it was
        EXPECT_EQ(im.image[47], 'B');
        EXPECT_EQ(im.unpack_commands, 1u);
    }
}

// Builds a zeroed file with only the given MZ fields set. length is the real size and may
// contradict the header on purpose, but must be at least 26 for the last field to fit.
std::vector<uint8_t> mz(uint16_t last_page, uint16_t pages, uint16_t header_paras, uint16_t relocs,
                        uint16_t reloc_at, uint32_t length) {
    std::vector<uint8_t> f(length, 0);
    f[0] = 'M';
    f[1] = 'Z';
    store16le(&f[2], last_page);
    store16le(&f[4], pages);
    store16le(&f[6], relocs);
    store16le(&f[8], header_paras);
    store16le(&f[0x18], reloc_at);
    return f;
}

TEST_F(DosExe, MzHeadersAreCheckedFieldByField) {
    struct Case {
        const char *what;
        std::vector<uint8_t> file;
        uint32_t position;
        DosDecodeStatus want;
        uint32_t image_end;
    };
    std::vector<uint8_t> zm = mz(100, 2, 2, 0, 0, 700);
    zm[0] = 'Z';
    zm[1] = 'M';
    std::vector<uint8_t> bad_sig = mz(100, 2, 2, 0, 0, 700);
    bad_sig[1] = 'X';
    std::vector<uint8_t> at_100(100, 0);
    const std::vector<uint8_t> inner = mz(0, 1, 2, 0, 0, 512);
    at_100.insert(at_100.end(), inner.begin(), inner.end());
    // Most cases use 2 pages with 100 bytes in the last, 512 + 100 = 612, so a file of 611 is too
    // short. A relocation entry takes four bytes: at 28 it ends with the 32-byte header, at 29 it
    // runs one byte over. The image's end is counted from the position, so it is 512 even for the
    // file that starts at 100.
    const Case cases[] = {
        {"612 bytes", mz(100, 2, 2, 0, 0, 700), 0, kDosDecoded, 612},
        {"ZM", zm, 0, kDosDecoded, 612},
        {"a full last page", mz(0, 1, 2, 0, 0, 512), 0, kDosDecoded, 512},
        {"at a position", at_100, 100, kDosDecoded, 512},
        {"27 bytes", mz(0, 1, 1, 0, 0, 27), 0, kDosTruncated, 0},
        {"position past the end", mz(0, 1, 1, 0, 0, 40), 41, kDosTruncated, 0},
        {"signature", bad_sig, 0, kDosBadMz, 0},
        {"last page of 512", mz(512, 2, 2, 0, 0, 1024), 0, kDosBadMz, 0},
        {"no pages", mz(0, 0, 2, 0, 0, 700), 0, kDosBadMz, 0},
        {"image past the file", mz(100, 2, 2, 0, 0, 611), 0, kDosBadMz, 0},
        {"header past the image", mz(40, 1, 3, 0, 0, 100), 0, kDosBadMz, 0},
        {"relocations past the header", mz(100, 2, 2, 1, 29, 700), 0, kDosBadMz, 0},
        {"relocations inside the header", mz(100, 2, 2, 1, 28, 700), 0, kDosDecoded, 612},
    };
    for (const Case &k : cases) {
        MzHeader h{};
        // A value no case expects, so a refused header passes only if the parser sets image_end to
        // 0 itself.
        h.image_end = 77;
        EXPECT_EQ(pdos_mz_parse(bytes_of(k.file), size_of(k.file), k.position, &h), k.want)
            << k.what;
        EXPECT_EQ(h.image_end, k.image_end) << k.what;
        if (k.want == kDosDecoded) {
            EXPECT_EQ(h.file_offset, k.position) << k.what;
            EXPECT_EQ(h.header_size, 32u) << k.what;
        }
    }
}

TEST_F(DosExe, OverlaysMustFollowInNumberOrderToTheFileEnd) {
    const std::vector<uint8_t> unp = edition_file("ZAN_UNP.EXE");
    UnpackedImage im{};
    ASSERT_EQ(pdos_unpacked(bytes_of(unp), size_of(unp), &im), kDosDecoded);
    const uint32_t start = im.file_image_end;
    const std::vector<uint32_t> offsets = dos_edition_overlay_offsets();
    OverlayRecord table[kDosOverlays + 1];
    std::vector<uint8_t> f = unp;
    // 0x1A is the low byte of the overlay's number.
    f[start + offsets[3] + 0x1A] = 5;  // the fourth says it is the fifth
    EXPECT_EQ(pdos_overlays(bytes_of(f), size_of(f), start, table), kDosBadMz);
    f = unp;
    f.push_back(0);  // a byte after the last overlay
    // Surplus bytes give kDosBadMz, while a file that ends too early, as below, gives
    // kDosTruncated.
    EXPECT_EQ(pdos_overlays(bytes_of(f), size_of(f), start, table), kDosBadMz);
    f = unp;
    // Cuts the file exactly where the 23rd overlay would begin.
    f.resize(start + offsets[22]);  // only 22 overlays
    EXPECT_EQ(pdos_overlays(bytes_of(f), size_of(f), start, table), kDosTruncated);
    EXPECT_EQ(table[1].number, 1);  // what was read stays listed
    f = unp;
    f.resize(start + offsets[22] + 10);  // the 23rd cut inside its header
    EXPECT_EQ(pdos_overlays(bytes_of(f), size_of(f), start, table), kDosTruncated);
}

TEST_F(DosExe, TheUnpackedFormRefusesRelocationsOutsideItsImage) {
    std::vector<uint8_t> image(64, 1);
    // A relocation patches a two-byte word, so in 64 bytes the last possible offset is 62,
    // covering 62 and 63; 63 would need byte 64.
    std::vector<uint8_t> f = dos_mz_write(image, {{62, 0}}, DosEdEntry{0, 0, 0, 0}, 0);
    UnpackedImage im{};
    EXPECT_EQ(pdos_unpacked(bytes_of(f), size_of(f), &im), kDosDecoded);
    f = dos_mz_write(image, {{63, 0}}, DosEdEntry{0, 0, 0, 0}, 0);
    EXPECT_EQ(pdos_unpacked(bytes_of(f), size_of(f), &im), kDosBadMz);
    // Segment 4 with offset 0 is byte 64, the first one past the image.
    f = dos_mz_write(image, {{0, 4}}, DosEdEntry{0, 0, 0, 0}, 0);
    EXPECT_EQ(pdos_unpacked(bytes_of(f), size_of(f), &im), kDosBadMz);
    // im held an image from the first, accepted file, so the refusals must have cleared it.
    EXPECT_EQ(im.image, nullptr);
}

}  // namespace
