// Decoding of NE headers and tables: a module written by the test's NE writer
// read back field by field, stored-value conventions, the limits of the
// record, and damaged files that must give the documented codes without a
// read outside the image.
#include <cstring>
#include <string>

#include "tests/ne/ne_test_util.h"

namespace ne_parse_test_cpp {

// Builds NE module images in memory with NeBuilder, decodes them with ne_parse into an NeModule
// and compares the record with the layout the writer noted down. Sample supplies one rich module
// for most tests, and the others build a small one of their own. The lookups ne_find_resource and
// ne_import_name work from the parsed record, so a successful parse has to come first. The record
// points into the image instead of copying it, so the image must stay alive as long as the record
// is used. The damage and truncation tests alter or shorten Sample's image and check the return
// code or the zeros read in its place.
class NeParseTest : public NeTest {};

// What was handed to the writer, kept in the order of adding. Index i here is also the index into
// the layout's resource_offset and gives the fill seed 10 + i.
struct WrittenRes {
    NeName type;
    NeName name;
    size_t size;
};

// A small module with every table filled.
struct Sample {
    // Kept beside the image because the tests ask it for layout() after the build.
    NeBuilder b;
    std::vector<WrittenRes> res;
    std::vector<uint8_t> image;

    Sample() {
        b.set_module_name("ZANOVIAPARSETESTMODULE");  // longer than 15 characters
        b.add_module_reference("KERNEL");
        b.add_module_reference("USER");
        // 19 characters: the record keeps the first 15, while ne_import_name can still fetch the
        // whole name.
        b.add_module_reference("AVERYLONGMODULENAME");
        b.set_start(1, 0x0010);
        b.set_stack(3, 0x2000);
        b.set_heap_size(0x0400);
        b.set_stack_size(0x1800);
        b.set_flags(0x0302);
        b.set_segment_shift(4);
        // Resource offsets and lengths count units of 32 bytes, so a stored length is rounded up
        // to the next multiple of 32.
        b.set_resource_shift(5);
        b.add_code_segment(pattern(100, 1), kNeSegMoveable | kNeSegPreload);
        // 40 bytes in the file but 64 in memory, so a mix-up of file length and allocation shows.
        b.add_data_segment(pattern(40, 2), kNeSegMoveable, 64);
        // No file data at all, and an allocation of 64 KiB, which does not fit a 16-bit word and
        // is stored as 0.
        b.add_data_segment({}, kNeSegPreload, 0x10000);
        b.set_auto_data(3);
        b.add_fixed_entry(1, 0x0010, 1);
        // Uses up ordinals 2 to 4 after the fixed entry took 1, so the two movable entries below
        // become 5 and 6.
        b.add_empty_entries(3);
        b.add_movable_entry(2, 0x0020, 3);
        b.add_movable_entry(1, 0x0030, 1);
        // Mixes integer and named types and names. The sizes cover the rounding to 32: 64 is
        // already a multiple, 33 just passes one, and 1 is far below. New rows belong at the end,
        // since the lookup test refers to these by index.
        res = {{NeResType::Dialog, 129, 40},
               {NeResType::Dialog, "ABOUTBOX", 33},
               {"ZNPC", 7, 10},
               {NeResType::Menu, 128, 64},
               {NeResType::Accelerator, 128, 15},
               {NeResType::Icon, 1, 744},
               {NeResType::GroupIcon, 128, 20},
               {NeResType::Cursor, 2, 326},
               {NeResType::GroupCursor, 129, 20},
               {"PICTURENAMETOOLONG", "ALSOAVERYLONGNAME", 1},
               {NeResType::FontDir, "FONTDIR", 120}};
        uint8_t seed = 10;
        // Each resource gets its own seed, 10 for the first, 11 for the next, so data found at a
        // wrong offset does not compare equal.
        for (const WrittenRes &r : res) b.add_resource(r.type, r.name, pattern(r.size, seed++));
        image = b.build();
    }
};

TEST_F(NeParseTest, ReadsEveryTableOfAWrittenModule) {
    Sample s;
    const NeLayout &l = s.b.layout();
    auto m = new_module();
    ASSERT_EQ(ne_parse(m.get(), s.image.data(), uint32_t(s.image.size())), 0);

    // The record holds the caller's pointer, not a copy.
    EXPECT_EQ(m->image, s.image.data());
    EXPECT_EQ(m->image_length, s.image.size());
    EXPECT_EQ(m->ne_offset, l.ne_offset);
    // The header gives this and the next five table offsets relative to the NE header, while the
    // layout counts from the start of the file, hence the added ne_offset.
    EXPECT_EQ(m->ne_offset + m->entry_table_offset, l.entry_table);
    EXPECT_EQ(m->ne_offset + m->segment_table_offset, l.segment_table);
    EXPECT_EQ(m->ne_offset + m->resource_table_offset, l.resource_table);
    EXPECT_EQ(m->ne_offset + m->resident_names_offset, l.resident_names);
    EXPECT_EQ(m->ne_offset + m->module_ref_offset, l.module_refs);
    EXPECT_EQ(m->ne_offset + m->imported_names_offset, l.imported_names);
    // The exception: this offset is already counted from the start of the file, so nothing is
    // added.
    EXPECT_EQ(m->nonresident_names_offset, l.nonresident_names);
    EXPECT_EQ(m->flags, 0x0302);
    EXPECT_EQ(m->auto_data_segment, 3);
    EXPECT_EQ(m->heap_size, 0x0400);
    EXPECT_EQ(m->stack_size, 0x1800);
    EXPECT_EQ(m->cs, 1);
    EXPECT_EQ(m->ip, 0x0010);
    EXPECT_EQ(m->ss, 3);
    EXPECT_EQ(m->sp, 0x2000);
    EXPECT_EQ(m->segment_count, 3);
    EXPECT_EQ(m->module_ref_count, 3);
    EXPECT_EQ(m->alignment_shift, 4);
    // Names in the record are cut to 15 characters, here from 22.
    EXPECT_STREQ(m->module_name, "ZANOVIAPARSETES");
    EXPECT_STREQ(m->module_refs[0], "KERNEL");
    EXPECT_STREQ(m->module_refs[1], "USER");
    EXPECT_STREQ(m->module_refs[2], "AVERYLONGMODULE");

    struct SegWant {
        uint32_t length, min_alloc;
        uint16_t flags;
    };
    // kNeSegData was not passed to add_data_segment for the last two; the writer sets it itself.
    const SegWant segs[] = {{100, 100, kNeSegMoveable | kNeSegPreload},
                            {40, 64, kNeSegMoveable | kNeSegData},
                            {0, 0x10000, kNeSegPreload | kNeSegData}};
    // Segment numbers start at 1, so slot 0 of the array stays unused and zero.
    EXPECT_EQ(m->segments[0].number, 0);
    for (uint16_t n = 1; n <= 3; ++n) {
        const NeSegment &g = m->segments[n];
        SCOPED_TRACE(n);
        EXPECT_EQ(g.number, n);
        // Selectors are handed out 8 apart from 0x1000: segment 1 gets 0x1000, segment 3 gets
        // 0x1010.
        EXPECT_EQ(g.selector, 0x1000 + 8 * (n - 1));
        EXPECT_EQ(g.file_offset, l.segment_offset[n]);
        EXPECT_EQ(g.file_length, segs[n - 1].length);
        EXPECT_EQ(g.min_alloc, segs[n - 1].min_alloc);
        EXPECT_EQ(g.flags, segs[n - 1].flags);
        EXPECT_EQ(g.reloc_count, 0);
        EXPECT_EQ(g.reloc_offset, 0u);
    }

    // Ordinals 2 to 4 are an empty bundle.
    ASSERT_EQ(m->entry_count, 3);
    const NeEntry want_entries[] = {{1, 1, 1, 0x0010}, {5, 2, 3, 0x0020}, {6, 1, 1, 0x0030}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m->entries[i].ordinal, want_entries[i].ordinal);
        EXPECT_EQ(m->entries[i].segment, want_entries[i].segment);
        EXPECT_EQ(m->entries[i].flags, want_entries[i].flags);
        EXPECT_EQ(m->entries[i].offset, want_entries[i].offset);
    }

    // The writer groups resources by type in order of first appearance; match
    // them back by file offset, which it recorded per resource.
    ASSERT_EQ(m->resource_count, s.res.size());
    for (size_t i = 0; i < s.res.size(); ++i) {
        const WrittenRes &w = s.res[i];
        SCOPED_TRACE(i);
        // Stays null when no record has this offset, and the assertion after the search then stops
        // the test before r is used.
        const NeResource *r = nullptr;
        for (int k = 0; k < m->resource_count; ++k)
            if (m->resources[k].file_offset == l.resource_offset[i]) r = &m->resources[k];
        ASSERT_NE(r, nullptr);
        // A named type or name has no number, so its id is expected to be 0 and its text is
        // compared instead.
        EXPECT_EQ(r->type_id, w.type.named ? 0 : w.type.id);
        EXPECT_EQ(r->name_id, w.name.named ? 0 : w.name.id);
        EXPECT_EQ(std::string(r->type_name), w.type.text.substr(0, 15));
        EXPECT_EQ(std::string(r->name), w.name.text.substr(0, 15));
        // For example 33 bytes give (33 + 31) / 32 * 32 = 64, and 744 give 768.
        EXPECT_EQ(r->length, (w.size + 31) / 32 * 32);  // shifted by 5
        EXPECT_EQ(r->flags, kNeResMoveable | kNeResPure);
        // Compares just the bytes written, because the decoded length also covers the padding up
        // to the unit.
        EXPECT_EQ(0, std::memcmp(s.image.data() + r->file_offset,
                                 pattern(w.size, uint8_t(10 + i)).data(), w.size));
    }
}

TEST_F(NeParseTest, FindsResourcesByIntegerTypeAndId) {
    Sample s;
    auto m = new_module();
    ASSERT_EQ(ne_parse(m.get(), s.image.data(), uint32_t(s.image.size())), 0);
    const NeLayout &l = s.b.layout();
    struct Case {
        uint16_t type, id;
        int want;  // index into the written resources, -1 for none
    };
    // The ids are the plain numbers: 0x8005 carries the high bit that marks an integer type in the
    // file, and must not match type 5. The rows with a 0 each have a named resource they could hit
    // by mistake: {5, 0} the dialog "ABOUTBOX", {7, 0} "FONTDIR", {0, 7} the type "ZNPC".
    const Case cases[] = {{5, 129, 0},
                          {4, 128, 3},
                          {9, 128, 4},
                          {3, 1, 5},
                          {14, 128, 6},
                          {1, 2, 7},
                          {12, 129, 8},
                          {5, 128, -1},
                          {4, 129, -1},
                          {9, 129, -1},
                          {7, 7, -1},
                          {8, 7, -1},
                          {10, 7, -1},
                          {0x8005, 129, -1},
                          // Named resources and types are never found by id 0.
                          {5, 0, -1},
                          {7, 0, -1},
                          {0, 7, -1},
                          {0, 0, -1}};
    for (const Case &c : cases) {
        const NeResource *r = ne_find_resource(m.get(), c.type, c.id);
        if (c.want < 0) {
            EXPECT_EQ(r, nullptr) << c.type << "/" << c.id;
        } else {
            ASSERT_NE(r, nullptr) << c.type << "/" << c.id;
            EXPECT_EQ(r->file_offset, l.resource_offset[c.want]) << c.type << "/" << c.id;
        }
    }
    // The named type "ZNPC" (id 7) is kept with type id 0: no integer type finds it.
    for (uint16_t t = 1; t < 0x20; ++t) {
        const NeResource *r = ne_find_resource(m.get(), t, 7);
        EXPECT_TRUE(r == nullptr || r->type_name[0] == '\0') << t;
    }
    EXPECT_EQ(ne_find_resource(nullptr, 5, 129), nullptr);
}

// Stored zeros that stand for larger values, and the sector unit.
TEST_F(NeParseTest, StoredZerosAndShiftZero) {
    NeBuilder b;
    b.set_segment_shift(0);                   // means 9
    b.add_data_segment(pattern(0x10000, 3));  // length and allocation stored as 0
    // The reverse case: a real length of 10 with only the allocation stored as 0, so the two zeros
    // must be widened independently.
    b.add_code_segment(pattern(10, 4), kNeSegMoveable, 0x10000);
    const std::vector<uint8_t> image = b.build();
    auto m = new_module();
    ASSERT_EQ(ne_parse(m.get(), image.data(), uint32_t(image.size())), 0);
    EXPECT_EQ(peek16(image, b.layout().segment_table + 2), 0);  // the file says 0
    // The record keeps the raw 0; the meaning of 9 shows in the file offset below, a multiple of 1
    // << 9 = 512.
    EXPECT_EQ(m->alignment_shift, 0);
    EXPECT_EQ(m->segments[1].file_offset, b.layout().segment_offset[1]);
    EXPECT_EQ(m->segments[1].file_offset % 512, 0u);
    EXPECT_EQ(m->segments[1].file_length, 0x10000u);
    EXPECT_EQ(m->segments[1].min_alloc, 0x10000u);
    EXPECT_EQ(m->segments[2].file_length, 10u);
    EXPECT_EQ(m->segments[2].min_alloc, 0x10000u);
}

TEST_F(NeParseTest, KeepsAtMost64EntriesAnd128Resources) {
    NeBuilder b;
    b.add_code_segment(pattern(16, 1));
    // Ordinals 1 to 70 with offsets 0, 2, 4 and so on; the 64th, the last kept, has offset 63 * 2
    // = 126.
    for (int i = 0; i < 70; ++i) b.add_fixed_entry(1, uint16_t(i * 2));
    // Ids run from 1 to 130, the first 100 under type 6 and the rest under type 10. The 128 kept
    // therefore end with type 10, id 128.
    for (int i = 0; i < 130; ++i) b.add_resource(i < 100 ? 6 : 10, 1 + i, pattern(3, uint8_t(i)));
    const std::vector<uint8_t> image = b.build();
    auto m = new_module();
    // Surplus entries and resources are dropped without an error, unlike too many segments or
    // module references, which fail the parse.
    ASSERT_EQ(ne_parse(m.get(), image.data(), uint32_t(image.size())), 0);
    EXPECT_EQ(m->entry_count, 64);
    EXPECT_EQ(m->entries[63].ordinal, 64);
    EXPECT_EQ(m->entries[63].offset, 126);
    EXPECT_EQ(m->resource_count, 128);
    EXPECT_NE(ne_find_resource(m.get(), 10, 128), nullptr);
    EXPECT_EQ(ne_find_resource(m.get(), 10, 129), nullptr);
}

TEST_F(NeParseTest, NoResourceTableWhenItsOffsetIsTheResidentNames) {
    NeBuilder b;
    b.add_code_segment(pattern(16, 1));
    const std::vector<uint8_t> image = b.build();
    auto m = new_module();
    ASSERT_EQ(ne_parse(m.get(), image.data(), uint32_t(image.size())), 0);
    // Equal offsets mark an empty table. Decoding it anyway would read the resident names as
    // resources.
    EXPECT_EQ(m->resource_table_offset, m->resident_names_offset);
    EXPECT_EQ(m->resource_count, 0);
}

TEST_F(NeParseTest, DamagedHeadersGiveTheirCodes) {
    Sample s;
    const NeLayout &l = s.b.layout();
    // The lambdas capture nothing, so they convert to a plain function pointer; what they need of
    // the layout comes in as a parameter.
    struct Case {
        const char *what;
        void (*damage)(std::vector<uint8_t> &, const NeLayout &);
        int want;
    };
    // Cases sit right at the limits: an NE offset of size - 63 leaves one byte too few for the
    // 64-byte header, and 257 segments or a shift of 16 fail where 256 and 15, the last two rows,
    // still give 0.
    const Case cases[] = {
        {"shorter than 64 bytes", [](auto &b, auto &) { b.resize(63); }, kNeErrNotMz},
        {"no MZ", [](auto &b, auto &) { b[0] = 'Z'; }, kNeErrNotMz},
        {"NE offset beyond the file",
         [](auto &b, auto &) { poke16(b, 0x3C, uint16_t(b.size() - 63)); }, kNeErrNoNeHeader},
        {"NE header cut short", [](auto &b, auto &l) { b.resize(l.ne_offset + 63); },
         kNeErrNoNeHeader},
        {"no NE signature", [](auto &b, auto &l) { b[l.ne_offset + 1] = 'X'; }, kNeErrNoNeHeader},
        {"257 segments", [](auto &b, auto &l) { poke16(b, l.ne_offset + 0x1C, 257); },
         kNeErrTooMany},
        {"9 module references", [](auto &b, auto &l) { poke16(b, l.ne_offset + 0x1E, 9); },
         kNeErrTooMany},
        {"segment shift 16", [](auto &b, auto &l) { poke16(b, l.ne_offset + 0x32, 16); },
         kNeErrSegmentShift},
        {"resource shift 16", [](auto &b, auto &l) { poke16(b, l.resource_table, 16); },
         kNeErrResourceShift},
        {"segment shift 15", [](auto &b, auto &l) { poke16(b, l.ne_offset + 0x32, 15); }, 0},
        {"256 segments", [](auto &b, auto &l) { poke16(b, l.ne_offset + 0x1C, 256); }, 0},
    };
    for (const Case &c : cases) {
        // A fresh copy per case, so damage does not add up. Shrinking a vector keeps its old
        // allocation, which is why a second copy follows.
        std::vector<uint8_t> image = s.image;
        c.damage(image, l);
        // An exact-size copy, so a read past the end is caught by the sanitizers.
        std::vector<uint8_t> exact(image.begin(), image.end());
        auto m = new_module();
        EXPECT_EQ(ne_parse(m.get(), exact.data(), uint32_t(exact.size())), c.want) << c.what;
    }
}

// Every cut of the file parses without reading past the cut; tables cut short
// read as zeros.
TEST_F(NeParseTest, TruncatedImagesReadZerosBeyondTheEnd) {
    Sample s;
    const NeLayout &l = s.b.layout();
    // One record serves every cut, so ne_parse has to clear what the parse before left in it.
    auto m = new_module();
    for (size_t cut = 0; cut <= s.image.size(); ++cut) {
        std::vector<uint8_t> exact(s.image.begin(), s.image.begin() + long(cut));
        const int rc = ne_parse(m.get(), exact.data(), uint32_t(cut));
        if (cut < 64) {
            EXPECT_EQ(rc, kNeErrNotMz);
        } else if (cut < l.ne_offset + 64) {
            EXPECT_EQ(rc, kNeErrNoNeHeader) << cut;
        } else {
            EXPECT_EQ(rc, 0) << cut;
            // A cut inside the resource table may lose some resources but must not invent any.
            EXPECT_LE(m->resource_count, s.res.size());
        }
    }

    // Cut inside the second segment's table entry: its length word is half
    // there, so it reads 0; the third entry is all zeros (sector 0 gives no
    // bytes, allocation 0 means 64 KiB, flags 0 a code segment).
    const size_t cut = l.segment_table + 8 + 3;
    // The record still holds the full parse from the loop's last round, so the zeros below also
    // show that it was reset. The bytes after the cut exist in memory here but must not be used.
    ASSERT_EQ(ne_parse(m.get(), s.image.data(), uint32_t(cut)), 0);
    EXPECT_EQ(m->segment_count, 3);
    EXPECT_EQ(m->segments[1].file_length, 100u);
    // The sector word lies wholly before the cut, so the offset is still right.
    EXPECT_EQ(m->segments[2].file_offset, l.segment_offset[2]);
    EXPECT_EQ(m->segments[2].file_length, 0x10000u);  // sector there, length beyond: 0
    EXPECT_EQ(m->segments[2].min_alloc, 0x10000u);
    EXPECT_EQ(m->segments[3].file_offset, 0u);
    EXPECT_EQ(m->segments[3].file_length, 0u);
    EXPECT_EQ(m->segments[3].flags, 0);
    EXPECT_EQ(m->segments[3].min_alloc, 0x10000u);
    EXPECT_EQ(m->resource_count, 0);  // the resource table lies after the cut
}

TEST_F(NeParseTest, ImportedNames) {
    Sample s;
    // The reference table is a list of 16-bit offsets into the imported names, so the third is 4
    // bytes in.
    const uint16_t third = peek16(s.image, s.b.layout().module_refs + 4);
    auto m = new_module();
    ASSERT_EQ(ne_parse(m.get(), s.image.data(), uint32_t(s.image.size())), 0);
    char text[32];
    ne_import_name(m.get(), third, text, sizeof text);
    EXPECT_STREQ(text, "AVERYLONGMODULENAME");
    // The size counts the terminator: 5 leaves room for 4 characters.
    ne_import_name(m.get(), third, text, 5);
    EXPECT_STREQ(text, "AVER");
    ne_import_name(m.get(), 0, text, sizeof text);  // offset 0 holds the empty name
    EXPECT_STREQ(text, "");
    // Fills the buffer so that the empty string expected next must come from the call, not from
    // the one before.
    std::strcpy(text, "junk");
    ne_import_name(m.get(), 0xFFFF, text, sizeof text);
    EXPECT_STREQ(text, "");

    // A name that runs past the end of the image is cut there.
    const size_t at = s.b.layout().imported_names + third;
    // Keeps the length byte and six characters, though the length byte still announces 19.
    ASSERT_EQ(ne_parse(m.get(), s.image.data(), uint32_t(at + 1 + 6)), 0);
    ne_import_name(m.get(), third, text, sizeof text);
    EXPECT_STREQ(text, "AVERYL");
}

}  // namespace ne_parse_test_cpp
