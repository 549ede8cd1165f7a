// The synthetic DOS edition read back by this test's own few lines, apart
// from the readers it feeds: the pinned sizes, the executables' headers and
// relocation tables, the overlays' numbers, the text files' index, the
// segment words of DGROUP; and its digests against sha256sum.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "res/load_le.h"
#include "tests/dos/dos_kit.h"
#include "tests/support/oracle.h"
#include "tests/support/temp_dir.h"

namespace {

using DosEdition = DosTest;

// Reads a little-endian word without a bounds check, so the bytes at at and at + 1 must both lie
// inside f.
uint16_t word(const std::string &f, size_t at) {
    return load16le(reinterpret_cast<const uint8_t *>(f.data()) + at);
}

TEST_F(DosEdition, EveryPinnedFileHasItsSize) {
    ASSERT_EQ(edition().size(), size_t(kDosPinRows));
    for (int32_t r = 0; r < kDosPinRows; ++r) {
        EXPECT_EQ(edition()[r].name, pdos_pins[r].name);
        EXPECT_EQ(edition()[r].bytes.size(), pdos_pins[r].size) << pdos_pins[r].name;
    }
}

TEST_F(DosEdition, TheExecutablesCarryTheRootTheirHeadersDescribe) {
    // Rows are addressed by number: 158 stores the root plainly, row 0 below stores it packed.
    // Reordering the pins would break this test.
    const std::string unp = edition()[158].bytes;
    const DosEdRoot &root = dos_edition_root();
    ASSERT_EQ(unp.substr(0, 2), "MZ");
    const uint32_t header = word(unp, 8) * 16u;
    ASSERT_EQ(word(unp, 6), kDosEdRelocs);
    // Each entry takes four bytes, the offset word before the segment word.
    const uint32_t table = word(unp, 0x18);
    for (uint32_t i = 0; i < kDosEdRelocs; ++i) {
        ASSERT_EQ(word(unp, table + 4 * i), root.relocs[i].offset);
        ASSERT_EQ(word(unp, table + 4 * i + 2), root.relocs[i].segment);
    }
    EXPECT_EQ(
        unp.compare(header, root.image.size(), std::string(root.image.begin(), root.image.end())),
        0);
    EXPECT_EQ(word(unp, 0x16), kDosEdCs);
    EXPECT_EQ(word(unp, 0x14), kDosEdIp);

    const std::string exe = edition()[0].bytes;
    ASSERT_EQ(exe.substr(0, 2), "MZ");
    EXPECT_EQ(word(exe, 0x14), 16);  // the unpacker's entry
    EXPECT_EQ(word(exe, 6), 0);
    // The MZ header counts 512-byte pages and the bytes used in the last one, where 0 means a full
    // page: 2 pages with 100 in the last give 1024 - 412 = 612, and with 0 give 1024.
    const uint32_t end = word(exe, 4) * 512u - (512u - word(exe, 2)) % 512u;
    // CS counts paragraphs from the image's start, not the file's, so the MZ header's size is
    // added. The 16 bytes found here end with "RB", and the entry at IP 16 follows them directly.
    const uint32_t xp = word(exe, 8) * 16u + word(exe, 0x16) * 16u;
    EXPECT_EQ(exe.substr(xp + 14, 2), "RB");
    EXPECT_EQ(word(exe, xp), kDosEdIp);
    EXPECT_EQ(word(exe, xp + 2), kDosEdCs);
    EXPECT_EQ(word(exe, xp + 12) * 16u, kDosEdRootBytes);
    EXPECT_EQ(xp + word(exe, xp + 6), end);
    // The packed relocation table: 16 groups, listing the root's relocations.
    uint32_t at = xp + 293, k = 0;
    // Group g stands for segment g * 0x1000 and holds a count word, then that many offset words;
    // an empty group is just a zero count. k runs on across groups, so root.relocs must be in the
    // same order.
    for (uint16_t g = 0; g < 16; ++g) {
        const uint16_t n = word(exe, at);
        at += 2;
        for (uint16_t i = 0; i < n; ++i, at += 2, ++k) {
            ASSERT_EQ(root.relocs[k].segment, g * 0x1000);
            ASSERT_EQ(root.relocs[k].offset, word(exe, at));
        }
    }
    EXPECT_EQ(k, kDosEdRelocs);
    EXPECT_EQ(at, end);
    // Both end their main image where the same overlays begin.
    const std::vector<uint8_t> overlays = dos_edition_overlays();
    EXPECT_EQ(exe.size() - end, overlays.size());
    EXPECT_EQ(exe.compare(end, overlays.size(), std::string(overlays.begin(), overlays.end())), 0);
    EXPECT_EQ(unp.compare(header + root.image.size(), overlays.size(),
                          std::string(overlays.begin(), overlays.end())),
              0);
    const std::vector<uint32_t> offsets = dos_edition_overlay_offsets();
    for (uint16_t n = 1; n <= 23; ++n) {
        EXPECT_EQ(overlays[offsets[n - 1]], 'M');
        // Each overlay has its own MZ header, with its number in the word at 0x1A. Numbers start
        // at 1, offsets at index 0.
        EXPECT_EQ(load16le(&overlays[offsets[n - 1] + 0x1A]), n);
    }
}

TEST_F(DosEdition, DgroupsSegmentWordsAreRelocatedAndLeadToFarData) {
    const DosEdRoot &root = dos_edition_root();
    for (int k = 0; k < 4; ++k) {
        const uint32_t at = kDosEdDgroupAt + kDosEdSegmentWordAt[k];
        EXPECT_EQ(load16le(&root.image[at]), kDosEdFarSegment[k]);
        bool listed = false;
        // Linear addresses are compared because several segment and offset pairs can name one
        // byte: 0x1000:0x0100 and 0x1010:0x0000 are both 0x10100.
        for (const DosEdReloc &r : root.relocs) listed |= uint32_t(r.segment) * 16 + r.offset == at;
        EXPECT_TRUE(listed) << k;
        EXPECT_GE(kDosEdFarSegment[k] * 16u, 155712u);
        EXPECT_LT(kDosEdFarSegment[k] * 16u, kDosEdDgroupAt);
    }
    const std::string drv = edition()[1].bytes;
    // Without the cast, a platform with signed char would read bytes from 0x80 up as negative and
    // let them pass.
    for (uint32_t i = 0; i < 384; ++i) ASSERT_LE(uint8_t(drv[32 + 0x1410 + i]), 63) << i;
}

TEST_F(DosEdition, TheIndexOfEverySectionTextLeadsToItsHeads) {
    for (const char *name : {"BLURB0.TXT", "ERROR.TXT", "HELP.TXT", "KING.TXT", "PRODUCE.TXT"}) {
        const std::string f = edition()[size_t(pdos_file_id(name))].bytes;
        const DosEdSectionText design = dos_edition_sections(name);
        // The 256 two-byte slots fill the first 512 bytes, so the text starts right after them.
        EXPECT_EQ(f.substr(512, design.first.size() + 1), design.first + "\n");
        std::map<std::string, bool> heads;  // indexed or not
        for (const DosEdSection &s : design.sections) heads[s.head] = true;
        for (const std::string &h : design.unindexed) heads[h] = false;
        for (uint32_t slot = 0; slot < 256; ++slot) {
            const uint16_t v = word(f, 2 * slot);
            if (v == 0x3030) continue;
            // A slot holds an offset from the start of the file, index included, and the head runs
            // up to the carriage return.
            const std::string head = f.substr(v, f.find('\r', v) - v);
            ASSERT_TRUE(heads.count(head)) << name << " slot " << slot;
            EXPECT_TRUE(heads[head]) << head;
            // Erasing each head once found makes a second slot leading to the same head fail the
            // count check above.
            heads.erase(head);
        }
        // What remains was reached by no slot, so it may only be heads designed to be unindexed.
        for (const auto &[head, indexed] : heads) EXPECT_FALSE(indexed) << name << " " << head;
        EXPECT_NE(f.find('\x1a'), std::string::npos);
    }
}

TEST_F(DosEdition, TheDigestsAreThoseSha256sumGives) {
    ZAN_REQUIRE_PROGRAM("sha256sum", "coreutils");
    TempDir dir;
    write_files(dir.path(), edition());
    std::string out;
    // Changing directory first makes sha256sum print bare file names, the form the digests are
    // keyed by.
    ASSERT_TRUE(zan_command_output("cd '" + dir.path() + "' && sha256sum *", &out)) << out;
    std::map<std::string, std::string> peer;
    std::istringstream lines(out);
    for (std::string digest, name; lines >> digest >> name;) peer[name] = digest;
    const auto digests = dos_edition_digests();
    // The two extra digests cover parts of ZAN.EXE that are no files of their own, so only their
    // names and their place at the end are checked here.
    ASSERT_EQ(digests.size(), size_t(kDosPinRows) + 2);
    for (size_t i = 0; i < size_t(kDosPinRows); ++i)
        EXPECT_EQ(peer[digests[i].first], digests[i].second) << digests[i].first;
    EXPECT_EQ(digests[kDosPinRows].first, "ZAN.EXE#root");
    EXPECT_EQ(digests[kDosPinRows + 1].first, "ZAN.EXE#reloc");
}

}  // namespace
