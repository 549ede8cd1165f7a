// The DOS text files: line texts and section texts with their hashed index,
// by small hand-written files for the rules and by the synthetic edition's
// designed sections for the whole road.
#include <gtest/gtest.h>

#include <string>

#include "present/dos/dos_text.h"
#include "tests/dos/dos_kit.h"

namespace {

using DosText = DosTest;

// Borrows the string's bytes, so the pointer is good only while the string lives unchanged.
const uint8_t *u8(const std::string &s) {
    return reinterpret_cast<const uint8_t *>(s.data());
}
std::string line_of(const TextLines &t, uint32_t i) {
    return std::string(reinterpret_cast<const char *>(t.text + t.lines[i].offset),
                       t.lines[i].length);
}
std::string text_of(const uint8_t *p, uint32_t n) {
    return std::string(reinterpret_cast<const char *>(p), n);
}

TEST_F(DosText, LineTextsDropReturnsBlankLinesAndWhatFollowsTheEndMark) {
    struct Case {
        const char *what;
        std::string file;
        std::vector<std::string> lines;
    };
    // Blank records and leading blanks are dropped, and the last line needs no LF. The byte 1Ah
    // ends the text even inside a line, which leaves Tw. An empty first record ends it too, so One
    // is not read after it. A CR is dropped only right before an LF; elsewhere it stays in the
    // line.
    const Case cases[] = {
        {"CR LF", "First\r\nSecond\r\n", {"First", "Second"}},
        {"blank lines and indents", "One\n\n\r\n   Two\n\t\nThree", {"One", "Two", "Three"}},
        {"end mark", "One\nTwo\n\x1aThree\n", {"One", "Two"}},
        {"end mark inside a line", "One\nTw\x1ao\n", {"One", "Tw"}},
        {"an empty first record", "\nOne\n", {}},
        {"a lone return", "One\r\rTwo\n", {"One\r\rTwo"}},
        {"255 characters", std::string(255, 'x') + "\n", {std::string(255, 'x')}},
    };
    for (const Case &k : cases) {
        TextLines t{};
        ASSERT_EQ(pdos_lines_parse(u8(k.file), uint32_t(k.file.size()), &t), kDosDecoded) << k.what;
        ASSERT_EQ(t.count, k.lines.size()) << k.what;
        for (uint32_t i = 0; i < t.count; ++i) EXPECT_EQ(line_of(t, i), k.lines[i]) << k.what;
    }
    TextLines t{};
    // One character over the longest line allowed, 255, refuses the whole file although its first
    // line is good.
    const std::string long_line = "ok\n" + std::string(256, 'x') + "\n";
    EXPECT_EQ(pdos_lines_parse(u8(long_line), uint32_t(long_line.size()), &t), kDosBadText);
}

TEST_F(DosText, TheRecordReaderStepsOverBlanksAndStopsAtTheMark) {
    // The first call returns Ab without its CR and leaves pos at 7: it has already passed the CR
    // LF at 2 and 3 and the blank record at 4 to 6. The third call meets the mark and gives 0.
    const std::string s = "Ab\r\n \r\nCd\x1a";
    uint32_t pos = 0, off = 0, n = 0;
    ASSERT_EQ(pdos_text_record(u8(s), uint32_t(s.size()), &pos, &off, &n), 1);
    EXPECT_EQ(off, 0u);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(pos, 7u);
    ASSERT_EQ(pdos_text_record(u8(s), uint32_t(s.size()), &pos, &off, &n), 1);
    EXPECT_EQ(text_of(u8(s) + off, n), "Cd");
    EXPECT_EQ(pdos_text_record(u8(s), uint32_t(s.size()), &pos, &off, &n), 0);
}

// A section text with an index that lists the given heads.
std::string section_file(const std::string &records, const std::vector<std::string> &indexed,
                         const std::string &first = "Zanovia texts") {
    // The index is 256 slots of two bytes, and the character 0 marks a slot as unused. The default
    // first line has 13 characters and an LF, so the records start at 512 + 14 = 526.
    std::string out(512, '0');
    out += first + "\n";
    out += records;
    for (const std::string &head : indexed) {
        // Searching from 511 keeps the match behind the index, and + 1 steps over the LF to the
        // head. A listed head must occur in records: a miss gives npos, and npos + 1 is 0.
        const size_t at = out.find("\n" + head + "\n", 511) + 1;
        for (uint32_t k = 0, h = dos_section_hash(head); k < 256; ++k, h = (h + 1) % 256) {
            // One slot in 33 is left out: hash 31 gives slot 31, hash 32 gives slot 33. From hash
            // 249 up the slot is 256 or more, beyond the index, so the probing goes on and wraps
            // to hash 0.
            const uint32_t slot = h + h / 32;
            if (slot >= 256 || out[2 * slot] != '0') continue;
            // Low byte first; the offset counts from the start of the file and has to fit in 16
            // bits.
            out[2 * slot] = char(at & 0xFF);
            out[2 * slot + 1] = char(at >> 8);
            break;
        }
    }
    return out;
}

TEST_F(DosText, SectionsAreFoundThroughTheIndexOrByScanning) {
    const std::string f = section_file("*ONE\nHello\nWorld\n*TWO\nAlone\n*END\n", {"*ONE"});
    TextSections s{};
    ASSERT_EQ(pdos_sections_parse(u8(f), uint32_t(f.size()), &s), kDosDecoded);
    ASSERT_EQ(s.count, 3u);
    EXPECT_EQ(s.sections[0].lookup, kLookupIndex);
    EXPECT_EQ(s.sections[0].probes, 1u);
    EXPECT_EQ(s.sections[1].lookup, kLookupScan);
    EXPECT_EQ(s.sections[2].line_count, -1);  // the closing head has no body
    const uint8_t *text = nullptr;
    uint32_t n = 0;
    // The result is the number of body lines. The text has a space after each line, the last
    // included: 5 + 1 + 5 + 1 = 12.
    EXPECT_EQ(pdos_sections_find(&s, "*ONE", &text, &n), 2);
    EXPECT_EQ(text_of(text, n), "Hello World ");
    EXPECT_EQ(n, 12u);
    EXPECT_EQ(pdos_sections_find(&s, "*TWO", &text, &n), 1);
    EXPECT_EQ(text_of(text, n), "Alone ");
    // Heads match with their star and their case, and a closing head without a body counts as
    // absent. A miss must also clear text and n, which the find before left set.
    for (const char *absent : {"ONE", "*one", "*END", "*THREE"}) {
        EXPECT_EQ(pdos_sections_find(&s, absent, &text, &n), -1) << absent;
        EXPECT_EQ(text, nullptr);
        EXPECT_EQ(n, 0u);
    }
    EXPECT_EQ(pdos_sections_find(&s, nullptr, &text, &n), -1);
}

TEST_F(DosText, AnIndexSlotPointingElsewhereFallsBackToTheScan) {
    std::string f = section_file("*ONE\nHello\n*END\n", {"*ONE"});
    const uint32_t h = dos_section_hash("*ONE");
    // This is slot 191, where section_file put the head. Once it names 531 = 526 + 5 and the next
    // slot is unused, probing ends without a match and the scan takes over.
    const uint32_t slot = h + h / 32;
    ASSERT_EQ(f.find("Hello"), 531u);
    f[2 * slot] = char(531 & 0xFF);  // "Hello": a record, but not the head
    f[2 * slot + 1] = char(531 >> 8);
    TextSections s{};
    ASSERT_EQ(pdos_sections_parse(u8(f), uint32_t(f.size()), &s), kDosDecoded);
    EXPECT_EQ(s.sections[0].lookup, kLookupScan);
    EXPECT_EQ(s.sections[0].line_count, 1);
}

// The index probed slot by slot, with slots laid by hand. "*ONE" hashes to
// (1 x 'O' + 2 x 'N' + 3 x 'E') mod 256 = 442 mod 256 = 186, its first slot
// 186 + 186 / 32 = 191 and the next 187 + 5 = 192. "*FZ" hashes to
// (70 + 2 x 90) mod 256 = 250, slot 257: the bytes 514..515 of the first
// record.
TEST_F(DosText, TheIndexIsProbedFromTheHeadsHash) {
    // The first record fills 512 to 525. The head follows at 526 with its LF at 530, where a
    // record read is empty, then Hello at 531, *END at 537 and the mark at 542.
    constexpr uint16_t kHead = 526, kHello = 531, kAfterHead = 530, kEndMark = 542;
    const std::string records = "*ONE\nHello\n*END\n\x1a";
    struct Case {
        const char *what;
        std::vector<std::pair<uint32_t, uint16_t>> slots;
        uint32_t lookup, probes;
    };
    // A slot that names something other than the head is counted and passed, even if it points
    // past the file's 543 bytes. An offset below 512 or an unused slot ends the probing. The
    // filler reads as 3030h, which is also past the file, so an unused slot has to be told apart
    // from an offset out of range.
    const Case cases[] = {
        {"found at once", {{191, kHead}}, kLookupIndex, 1},
        {"another record first", {{191, kHello}, {192, kHead}}, kLookupIndex, 2},
        {"an empty record first", {{191, kAfterHead}, {192, kHead}}, kLookupIndex, 2},
        {"the end mark first", {{191, kEndMark}, {192, kHead}}, kLookupIndex, 2},
        {"beyond the file first", {{191, 600}, {192, kHead}}, kLookupIndex, 2},
        {"below 512 stops", {{191, 511}, {192, kHead}}, kLookupScan, 0},
        {"an unused slot stops", {{192, kHead}}, kLookupScan, 0},
        {"the hash's own slot is not probed", {{186, kHead}}, kLookupScan, 0},
    };
    for (const Case &k : cases) {
        std::string f = std::string(512, '0') + "Zanovia texts\n" + records;
        for (const auto &[slot, v] : k.slots) {
            f[2 * slot] = char(v & 0xFF);
            f[2 * slot + 1] = char(v >> 8);
        }
        TextSections s{};
        ASSERT_EQ(pdos_sections_parse(u8(f), uint32_t(f.size()), &s), kDosDecoded) << k.what;
        ASSERT_EQ(s.count, 2u) << k.what;
        EXPECT_EQ(s.sections[0].lookup, k.lookup) << k.what;
        // The 0 given for scanned cases is not an expectation; probes matters only after a hit in
        // the index.
        if (k.lookup == kLookupIndex) {
            EXPECT_EQ(s.sections[0].probes, k.probes) << k.what;
        }
        EXPECT_EQ(s.sections[0].found_offset, kHead) << k.what;
        EXPECT_EQ(s.sections[0].line_count, 1) << k.what;
    }
    // The first record's bytes 514..515 (0x0E, 0x02) are slot 257's offset 526.
    const std::string f = std::string(512, '0') + "Za\x0e\x02novia tex\n*FZ\nBody\n*END\n";
    TextSections s{};
    ASSERT_EQ(pdos_sections_parse(u8(f), uint32_t(f.size()), &s), kDosDecoded);
    ASSERT_EQ(s.count, 2u);
    // The first record above also has 13 characters and an LF, which keeps the head at 526.
    // section_file does not fill slots past 255, so these bytes are laid by hand.
    EXPECT_EQ(s.sections[0].head_offset, kHead);
    EXPECT_EQ(s.sections[0].lookup, kLookupIndex);
    EXPECT_EQ(s.sections[0].probes, 1u);
}

TEST_F(DosText, AHeadWithoutBodyTakesTheNextSectionsBody) {
    // No head is listed in the index, so both are found by the scan, and both lead to the one
    // line.
    const std::string f = section_file("*A\n*B\nShared line\n*END\n", {});
    TextSections s{};
    ASSERT_EQ(pdos_sections_parse(u8(f), uint32_t(f.size()), &s), kDosDecoded);
    const uint8_t *text = nullptr;
    uint32_t n = 0;
    EXPECT_EQ(pdos_sections_find(&s, "*A", &text, &n), 1);
    EXPECT_EQ(text_of(text, n), "Shared line ");
    EXPECT_EQ(pdos_sections_find(&s, "*B", &text, &n), 1);
}

TEST_F(DosText, SectionTextsThatBreakTheLayoutAreRefused) {
    struct Case {
        const char *what;
        std::string file;
        DosDecodeStatus want;
    };
    const std::string index(512, '0');
    // A body has to be closed by a record that starts with a star, and a star alone will do;
    // meeting the end of the file or the end mark first refuses the text. 512 + 13 = 525 bytes is
    // one short of 526, the first place a head may stand.
    const Case cases[] = {
        {"a body running into the end of the file", section_file("*ONE\nHello\nWorld\n", {"*ONE"}),
         kDosBadText},
        {"closed by an end marker", section_file("*ONE\nHello\nWorld\n*\n", {"*ONE"}), kDosDecoded},
        {"a body running into the end mark", section_file("*ONE\nHello\n\x1a*END\n", {}),
         kDosBadText},
        {"a body line of 256", section_file("*ONE\n" + std::string(256, 'x') + "\n*E\n", {}),
         kDosBadText},
        {"525 bytes", index + std::string(13, 'x'), kDosBadText},
        {"an empty first record", index + "\n" + std::string(20, 'x'), kDosBadText},
        {"an end mark at 512", index + "\x1a" + std::string(20, 'x'), kDosDecoded},
    };
    for (const Case &k : cases) {
        TextSections s{};
        EXPECT_EQ(pdos_sections_parse(u8(k.file), uint32_t(k.file.size()), &s), k.want) << k.what;
        if (k.want != kDosDecoded) {
            // A refusal must leave count at 0, even where *ONE was read before the broken part.
            EXPECT_EQ(s.count, 0u) << k.what;
        }
    }
}

TEST_F(DosText, AHeadBefore526IsNotASection) {
    // The first record is "Intro" at 512; a head at 518 is not a section.
    const std::string early = std::string(512, '0') + "Intro\n*EARLY\nBody\n*END\n";
    // Intro and its LF take 6 bytes, which puts this head at 518. *END stands at 518 + 7 + 5 =
    // 530, past 526, and so counts.
    ASSERT_EQ(early.find("*EARLY"), 518u);
    TextSections s{};
    ASSERT_EQ(pdos_sections_parse(u8(early), uint32_t(early.size()), &s), kDosDecoded);
    ASSERT_EQ(s.count, 1u);  // only *END
    const uint8_t *text = nullptr;
    uint32_t n = 0;
    EXPECT_EQ(pdos_sections_find(&s, "*EARLY", &text, &n), -1);
}

// The edition's section and line texts give back what their design says.
TEST_F(DosText, TheEditionsTextsReadAsDesigned) {
    int32_t count = 0;
    const PinnedFile *rows = pdos_pins_rows(&count);
    int indexed = 0, scanned = 0;
    for (int32_t r = 0; r < count; ++r) {
        if (rows[r].kind != kFileSections && rows[r].kind != kFileLines) continue;
        const std::vector<uint8_t> file = edition_file(rows[r].name);
        if (rows[r].kind == kFileLines) {
            TextLines t{};
            ASSERT_EQ(pdos_lines_parse(bytes_of(file), size_of(file), &t), kDosDecoded);
            const std::vector<std::string> want = dos_edition_lines(rows[r].name);
            ASSERT_EQ(t.count, want.size()) << rows[r].name;
            for (uint32_t i = 0; i < t.count; ++i) EXPECT_EQ(line_of(t, i), want[i]);
            continue;
        }
        TextSections s{};
        ASSERT_EQ(pdos_sections_parse(bytes_of(file), size_of(file), &s), kDosDecoded)
            << rows[r].name;
        const DosEdSectionText design = dos_edition_sections(rows[r].name);
        ASSERT_EQ(s.count, design.sections.size()) << rows[r].name;
        for (size_t i = 0; i < design.sections.size(); ++i) {
            const DosEdSection &d = design.sections[i];
            // A head without lines reads the body of the next section.
            const DosEdSection &body =
                d.lines.empty() && i + 1 < design.sections.size() ? design.sections[i + 1] : d;
            std::string want;
            for (const std::string &l : body.lines) want += l + " ";
            const uint8_t *text = nullptr;
            uint32_t n = 0;
            const int32_t lines = pdos_sections_find(&s, d.head.c_str(), &text, &n);
            // No body is expected when the next section is empty too, or when there is no next
            // one; the find then gives -1.
            if (body.lines.empty()) {
                EXPECT_EQ(lines, -1) << d.head;
            } else {
                EXPECT_EQ(lines, int32_t(body.lines.size())) << d.head;
                EXPECT_EQ(text_of(text, n), want) << d.head;
            }
            (s.sections[i].lookup == kLookupIndex ? indexed : scanned)++;
        }
    }
    // Both routes have to occur in the edition, or the comparisons above would have tried only one
    // of them.
    EXPECT_GT(indexed, 0);
    EXPECT_GT(scanned, 0);
}

}  // namespace
