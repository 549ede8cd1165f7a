// The data tables: every registry row resolves in the synthetic edition with
// the values the generator laid there, and each broken shape, address or
// descriptor gives its reason.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "present/dos/dos_tables.h"
#include "res/load_le.h"
#include "tests/dos/dos_kit.h"

namespace {

// The edition's images, held for one test and free to change.
struct Images {
    std::vector<uint8_t> exe = edition_file("ZAN.EXE");
    std::vector<uint8_t> drv = edition_file("MGRAPHIC.EXE");
    UnpackedImage root{};
    // Indexed by overlay number, hence the extra slot: 23 is a valid number and 0 is refused.
    OverlayRecord overlays[kDosOverlays + 1]{};
    // The overlays are sought from root.file_image_end, so the root has to be unpacked first.
    // ASSERT macros return and cannot stand in a constructor, so a failure here is recorded and
    // the test goes on.
    Images() {
        EXPECT_EQ(pdos_exepack(exe.data(), uint32_t(exe.size()), &root), kDosDecoded);
        EXPECT_EQ(pdos_overlays(exe.data(), uint32_t(exe.size()), root.file_image_end, overlays),
                  kDosDecoded);
    }
    // The result borrows the vectors, the root and the overlay array, so it is good only while
    // this object lives and the vectors keep their storage. Driver offsets count from byte 32 of
    // its file.
    DosImages view() const {
        return DosImages{&root,    exe.data(),      uint32_t(exe.size()),
                         overlays, drv.data() + 32, uint32_t(drv.size() - 32)};
    }
    uint8_t *at(int32_t t) {  // where a resolved table lies in the root
        const DosImages v = view();
        const uint8_t *b = nullptr;
        uint32_t n = 0;
        const char *why = nullptr;
        EXPECT_EQ(pdos_table_resolve(&pdos_tables[t], &v, &b, &n, &why), 1);
        // The resolver hands out a const pointer; its distance from the start of the image gives a
        // writable one. This suits only tables in the root, and only while they still resolve.
        return root.image.get() + (b - root.image.get());
    }
};

// Gives the reason for a refusal, or an empty string when the row resolves, so one comparison
// serves both outcomes.
std::string resolve(const DosTableRow &row, const Images &im) {
    const DosImages v = im.view();
    const uint8_t *b = nullptr;
    uint32_t n = 0;
    const char *why = nullptr;
    return pdos_table_resolve(&row, &v, &b, &n, &why) ? "" : why;
}

using DosTables = DosTest;

TEST_F(DosTables, EveryTableResolvesWithTheDesignedValues) {
    Images im;
    const DosImages v = im.view();
    int32_t rows = 0;
    for (int32_t t = 0; t < kDosTables; ++t) {
        const DosTableRow &row = pdos_tables[t];
        if (row.name == nullptr) {
            // The only index that may lack a name; the other rows are counted and must come to
            // 103.
            EXPECT_EQ(t, 101);
            continue;
        }
        ++rows;
        const uint8_t *b = nullptr;
        uint32_t n = 0;
        const char *why = nullptr;
        ASSERT_EQ(pdos_table_resolve(&row, &v, &b, &n, &why), 1) << row.name << ": " << why;
        const std::vector<std::string> strings = dos_edition_strings(t);
        if (row.kind == kElemString || row.kind == kElemStrings || row.kind == kElemPointers) {
            ASSERT_EQ(strings.size(), row.count) << row.name;
            for (uint32_t i = 0; i < row.count; ++i) {
                uint32_t len = 0;
                const char *s = pdos_table_string(&row, &v, b, i, &len);
                ASSERT_NE(s, nullptr) << row.name;
                EXPECT_EQ(std::string(s, len), strings[i]) << row.name << " " << i;
                EXPECT_LE(len, row.max_string) << row.name;
            }
            // Index row.count is one past the last string. Starting len at 7 shows that the call
            // itself sets it to 0.
            uint32_t len = 7;
            EXPECT_EQ(pdos_table_string(&row, &v, b, row.count, &len), nullptr) << row.name;
            EXPECT_EQ(len, 0u);
        } else {
            EXPECT_EQ(n, row.count * row.element_size) << row.name;
        }
    }
    EXPECT_EQ(rows, 103);
    // A few values the design states.
    const uint8_t *b = nullptr;
    uint32_t n = 0;
    const char *why = nullptr;
    ASSERT_EQ(pdos_table_resolve(&pdos_tables[kTabZanSecondColour], &v, &b, &n, &why), 1);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(load16le(b + 2 * i), kDosEdSecondColours[i]);
    ASSERT_EQ(pdos_table_resolve(&pdos_tables[kTabBirthSchedule], &v, &b, &n, &why), 1);
    EXPECT_EQ(load16le(b + n - 2), 0xFFFF);
    // A segment counts steps of 16 bytes, so the table lies at the segment times 16 plus its
    // offset 0x83.
    EXPECT_EQ(b - im.root.image.get(), kDosEdFarSegment[1] * 16 + 0x83);
    ASSERT_EQ(pdos_table_resolve(&pdos_tables[kTabDrvDefaultPalette], &v, &b, &n, &why), 1);
    // Offset 0x1410 in the driver is byte 0x1430 of its file, since 32 bytes come before it.
    EXPECT_EQ(b, im.drv.data() + 32 + 0x1410);
    uint32_t len = 0;
    // A colour table holds no strings, so even index 0 gives null.
    EXPECT_EQ(pdos_table_string(&pdos_tables[kTabZanMainColour], &v, b, 0, &len), nullptr);
}

TEST_F(DosTables, BrokenTablesGiveTheirReasons) {
    struct Case {
        const char *what;
        int32_t table;
        std::function<void(Images &)> change;
        const char *reason;
    };
    // The schedule's byte 88 is the low byte of its last word, so 0xFE turns FFFFh into FFFEh. The
    // offsets 0x640A, 0x6416 and 0x6444 are places in DGROUP that hold the segment words of three
    // tables. The token pointer 27440 is refused because it is the first offset past DGROUP's
    // initialised bytes.
    const Case cases[] = {
        {"a title without its zero", kTabTitleMenu,
         [](Images &im) { std::memset(im.at(kTabTitleMenu), 'x', 129); },
         "a string does not end within its Max"},
        {"a schedule without its end", kTabBirthSchedule,
         [](Images &im) { im.at(kTabBirthSchedule)[88] = 0xFE; }, "its last word is not FFFFh"},
        {"a cycle group left open", kTabBirthCycle,
         [](Images &im) { im.at(kTabBirthCycle)[130] = 9; }, "its groups run past the table"},
        {"a cycle group closed early", kTabBirthCycle,
         [](Images &im) { im.at(kTabBirthCycle)[127] = 0; }, "its groups do not fill the table"},
        {"a portrait of 14", kTabLeaderPortrait,
         [](Images &im) { im.at(kTabLeaderPortrait)[15] = 14; },
         "an element lies outside its range"},
        {"a colour of 16", kTabZanMainColour, [](Images &im) { im.at(kTabZanMainColour)[14] = 16; },
         "an element lies outside its range"},
        {"a segment word not relocated", kTabLeaderFont,
         [](Images &im) {
             // The segment word keeps its value; moving its entry in the relocation list down by
             // one byte is enough to have the table refused.
             for (uint32_t i = 0; i < im.root.reloc_count; ++i)
                 if (im.root.sites[i] == kDosEdDgroupAt + 0x640A) im.root.sites[i] -= 1;
         },
         "its segment word is not relocated"},
        {"a segment word into DGROUP", kTabBirthCycle,
         [](Images &im) { store16le(im.root.image.get() + kDosEdDgroupAt + 0x6416, 0x2B01); },
         "its range lies outside the far data segments"},
        {"a segment word past the image", kTabWonderRects,
         [](Images &im) { store16le(im.root.image.get() + kDosEdDgroupAt + 0x6444, 0xFFFF); },
         "its address leaves the image"},
        {"a pointer past DGROUP's data", kTabTextTokens,
         [](Images &im) { store16le(im.at(kTabTextTokens) + 4, 27440); },
         "a pointer leaves the initialised extent"},
        {"a pointed text too long", kTabFameRanks,
         [](Images &im) {
             // The table's second word is an offset into DGROUP. Nine letters laid over the text
             // there remove the zero that ended it within Max.
             const uint16_t p = load16le(im.at(kTabFameRanks) + 2);
             std::memset(im.root.image.get() + kDosEdDgroupAt + p, 'y', 9);
         },
         "a string does not end within its Max"},
    };
    for (const Case &k : cases) {
        // A change damages the images, so each case loads its own. Resolving the table first shows
        // that the refusal comes from the change.
        Images im;
        ASSERT_EQ(resolve(pdos_tables[k.table], im), "") << k.what;
        k.change(im);
        EXPECT_EQ(resolve(pdos_tables[k.table], im), k.reason) << k.what;
    }
}

TEST_F(DosTables, DescriptorsOutsideTheRulesAreRefused) {
    // Four single bytes at 2B01h:0 in the root, a row that resolves. Each case alters a copy, so a
    // refusal is owed to the altered fields.
    const DosTableRow base{kSpaceRoot, 0, kElemBytes, kShapePlain, 0x2B01, 0,     4,
                           1,          0, 0,          0,           0,      "TEST"};
    struct Case {
        const char *what;
        std::function<void(DosTableRow &)> change;
        const char *reason;  // empty: resolves
    };
    // Segment 0x3200 starts at 0x32000, past the image, while offset 0x6B30 - 2 starts inside it
    // and the four bytes run over the end. Offset 27439 is the last initialised byte of DGROUP, so
    // a two-byte segment word does not fit there. The base row's element size of 1 is refused for
    // kElemWords and kElemBytes7, and the latter takes 2.
    const Case cases[] = {
        {"plain", [](DosTableRow &) {}, ""},
        {"no space", [](DosTableRow &r) { r.space = 0; }, "no such address space"},
        {"overlay 24", [](DosTableRow &r) { r.space = kSpaceOverlay, r.overlay = 24; },
         "no such address space"},
        {"overlay 0", [](DosTableRow &r) { r.space = kSpaceOverlay, r.overlay = 0; },
         "no such address space"},
        {"overlay 23", [](DosTableRow &r) { r.space = kSpaceOverlay, r.overlay = 23; }, ""},
        {"count 0", [](DosTableRow &r) { r.count = 0; }, "a malformed descriptor"},
        {"count 65537", [](DosTableRow &r) { r.count = 65537; }, "a malformed descriptor"},
        {"element 257", [](DosTableRow &r) { r.element_size = 257; }, "a malformed descriptor"},
        {"words of 1", [](DosTableRow &r) { r.kind = kElemWords; }, "a malformed descriptor"},
        {"kind 7 of 1", [](DosTableRow &r) { r.kind = kElemBytes7; }, "a malformed descriptor"},
        {"kind 7 of 2", [](DosTableRow &r) { r.kind = kElemBytes7, r.element_size = 2; }, ""},
        {"max 4097", [](DosTableRow &r) { r.max_string = 4097; }, "a malformed descriptor"},
        {"kind 9", [](DosTableRow &r) { r.kind = 9; }, "an unknown kind"},
        {"shape 4", [](DosTableRow &r) { r.shape = 4; }, "an unknown shape"},
        {"past the image", [](DosTableRow &r) { r.segment = 0x3200; },
         "its address leaves the image"},
        {"running past the image", [](DosTableRow &r) { r.offset = 0x6B30 - 2; },
         "its range leaves the image"},
        {"a segment word past the data",
         [](DosTableRow &r) { r.flags = kTableSegmentWord, r.segment = 27439; },
         "its segment word lies beyond the initialised extent"},
        {"a segment word that is code",
         [](DosTableRow &r) { r.flags = kTableSegmentWord, r.segment = 0x6400; },
         "its segment word is not relocated"},
        {"pointers in the driver",
         [](DosTableRow &r) { r.space = kSpaceDriver, r.kind = kElemPointers, r.element_size = 2; },
         "pointers outside the root"},
        {"an end word of bytes", [](DosTableRow &r) { r.shape = kShapeEndsFFFF; },
         "its last word is not FFFFh"},
        {"groups of words",
         [](DosTableRow &r) { r.shape = kShapeGroups, r.kind = kElemWords, r.element_size = 2; },
         "a group check of a non-byte table"},
        {"groups of size 0", [](DosTableRow &r) { r.shape = kShapeGroups, r.low = 1; },
         "a group check of a non-byte table"},
        {"a range of strings",
         [](DosTableRow &r) {
             // A Max of 4096 is one below the refused 4097, so the row passes as well formed and
             // it is the shape that is refused.
             r.shape = kShapeRange, r.kind = kElemString, r.count = 1, r.max_string = 4096;
         },
         "a range check of a string table"},
    };
    // Only the row changes between cases, so one set of images serves them.
    Images im;
    for (const Case &k : cases) {
        DosTableRow row = base;
        k.change(row);
        EXPECT_EQ(resolve(row, im), k.reason) << k.what;
    }
    // An overlay's table lies in that overlay's image.
    DosTableRow row = base;
    // The segment stays 0x2B01 from the base row, yet the table is found at image_offset plus 5:
    // in an overlay only the offset counts.
    row.space = kSpaceOverlay;
    row.overlay = 23;
    row.offset = 5;
    const DosImages v = im.view();
    const uint8_t *b = nullptr;
    uint32_t n = 0;
    const char *why = nullptr;
    ASSERT_EQ(pdos_table_resolve(&row, &v, &b, &n, &why), 1);
    EXPECT_EQ(b, im.exe.data() + im.overlays[23].image_offset + 5);
}

}  // namespace
