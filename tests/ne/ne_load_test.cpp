// Loading into the emulated memory: selectors of the game's 133-segment
// layout, data segment contents, relocation chains, the relocation decoder,
// and files that must be refused with the documented codes.
#include <cstring>
#include <string>

#include "tests/ne/ne_test_util.h"

namespace ne_load_test_cpp {

// Tests build an image with NeBuilder, parse and load it, then read selectors and emulated memory
// back. Selectors outlive the module object that defined them, so a test that loads more than once
// calls vm_init() in between, unless the collision is what it checks.
class NeLoadTest : public NeTest {
  protected:
    // Parses and loads an image that must stay alive while the module does.
    int parse_and_load(const std::vector<uint8_t> &image) {
        // Replaces the module of an earlier call, but the selectors which that one defined stay in
        // place.
        module_ = new_module();
        const int rc = ne_parse(module_.get(), image.data(), uint32_t(image.size()));
        // A parse result of -1, for example, comes back as 99.
        if (rc != 0) return 100 + rc;  // tells parse failures apart in expectations
        return ne_load(module_.get());
    }
    std::unique_ptr<NeModule> module_;
};

// The selector goes in the high word and the offset in the low word. Segment 2 with offset 0x0456
// gives 0x10080456, since segment n has selector 0x1000 + 8 * (n - 1).
uint32_t far_ptr(uint16_t segment, uint16_t offset) {
    return uint32_t(NeBuilder::selector_of(segment)) << 16 | offset;
}

// The game's layout: 133 segments, code with a few small data segments among
// them, the automatic data segment last at selector 0x1420 with its local heap
// and stack added to its allocation.
TEST_F(NeLoadTest, GameLayoutOf133Segments) {
    NeBuilder b;
    // Stops one short of the full count, so that the automatic data segment added after the loop
    // becomes number 133.
    for (uint16_t n = 1; n < NeBuilder::kGameSegments; ++n) {
        // Segments 3, 10, 17 and so on up to 129 hold data. Their allocation is ten bytes larger
        // than their file bytes, which leaves a tail for the zero-fill check.
        if (n % 7 == 3)
            b.add_data_segment(pattern(50 + n, uint8_t(n)), kNeSegMoveable, 60 + n);
        else
            b.add_code_segment(pattern(20, uint8_t(n)), kNeSegMoveable, 0x400 + n);
    }
    const uint16_t dgroup = b.add_data_segment(pattern(0x5000, 0x42), kNeSegPreload, 0x5100);
    b.set_auto_data(dgroup);
    b.set_heap_size(0x1000);
    b.set_stack_size(0x2000);
    const std::vector<uint8_t> image = b.build();
    ASSERT_EQ(parse_and_load(image), 0);
    ASSERT_EQ(dgroup, 133);
    // 0x1000 + 8 * 132 = 0x1420.
    EXPECT_EQ(NeBuilder::selector_of(dgroup), kSelDgroup);
    EXPECT_EQ(ne_loaded(), module_.get());

    for (uint16_t n = 1; n <= 133; ++n) {
        SCOPED_TRACE(n);
        const SelectorEntry *e = vm_seg(uint16_t(0x1000 + 8 * (n - 1)));
        ASSERT_NE(e, nullptr);
        if (n == 133) {
            EXPECT_EQ(e->kind, SelKind::NeData);
            // Only the automatic data segment grows by heap and stack: 0x5100 + 0x1000 + 0x2000 =
            // 0x8100.
            EXPECT_EQ(e->size, 0x5100u + 0x1000 + 0x2000);
            EXPECT_EQ(e->limit, vm_round_limit(0x8100));
        } else if (n % 7 == 3) {
            EXPECT_EQ(e->kind, SelKind::NeData);
            EXPECT_EQ(e->size, 60u + n);
            EXPECT_EQ(e->limit, vm_round_limit(60 + n));
            std::vector<uint8_t> got(50 + n);
            mem_read_bytes(vm_addr(e->base, 0), got.data(), uint32_t(got.size()));
            EXPECT_EQ(got, pattern(50 + n, uint8_t(n)));
            // Past the file bytes the allocation is zero-filled.
            for (uint32_t off = 50 + n; off <= e->limit; ++off)
                ASSERT_EQ(mem_rd8(vm_addr(e->base, uint16_t(off))), 0) << off;
        } else {
            EXPECT_EQ(e->kind, SelKind::Code);
            EXPECT_EQ(e->size, 0x400u + n);
            // Code segments get a selector and a size but no backing memory, so their bytes cannot
            // be read through the selector.
            EXPECT_EQ(e->host, nullptr);
        }
    }
    std::vector<uint8_t> got(0x5000);
    mem_read_bytes(vm_addr(kSelDgroup, 0), got.data(), uint32_t(got.size()));
    EXPECT_EQ(got, pattern(0x5000, 0x42));
    EXPECT_EQ(mem_rd16(vm_addr(kSelDgroup, 0x80FE)), 0);  // the stack's end is there
    EXPECT_EQ(vm_seg(0x1428)->kind, SelKind::Free);       // nothing past the module
}

TEST_F(NeLoadTest, SegmentWithoutFileBytesAndA64KiBAllocation) {
    NeBuilder b;
    b.add_data_segment({}, kNeSegMoveable, 300);
    // The segment table has 16-bit size fields, in which 0 stands for 64 KiB. The next segment
    // needs the same rule for its file length, while a segment without file bytes is told apart by
    // its zero file position.
    b.add_data_segment({}, kNeSegMoveable, 0x10000);
    b.add_data_segment(pattern(0x10000, 9), kNeSegMoveable);
    const std::vector<uint8_t> image = b.build();
    ASSERT_EQ(parse_and_load(image), 0);
    const SelectorEntry *e1 = vm_seg(0x1000), *e2 = vm_seg(0x1008), *e3 = vm_seg(0x1010);
    EXPECT_EQ(e1->kind, SelKind::NeData);
    EXPECT_EQ(e1->limit, vm_round_limit(300));
    for (uint32_t off = 0; off <= e1->limit; ++off) ASSERT_EQ(e1->host[off], 0);
    EXPECT_EQ(e2->limit, 0xFFFFu);
    EXPECT_EQ(e3->limit, 0xFFFFu);
    // The very last byte shows that the full 64 KiB were copied, not a length cut to 16 bits.
    EXPECT_EQ(mem_rd8(vm_addr(0x1010, 0xFFFF)), pattern(0x10000, 9)[0xFFFF]);
}

// A chain through three places, a movable-entry target, a chain that loops
// back, one that leaves its segment, and the 64-place cap.
TEST_F(NeLoadTest, AppliesFarPointerChains) {
    NeBuilder b;
    const uint16_t code = b.add_code_segment(pattern(64, 1));
    const uint16_t other = b.add_code_segment(pattern(64, 2));
    // The 0xEE fill makes any byte that no link or pointer has overwritten easy to recognise
    // later.
    std::vector<uint8_t> bytes(0x300, 0xEE);
    const uint16_t data = b.add_data_segment(bytes, kNeSegMoveable, 0x400);
    const uint16_t ordinal = b.add_movable_entry(uint8_t(other), 0x0456);

    // The places form a linked list inside the segment: 0x10 holds 0x0040, 0x40 holds 0x0020, and
    // 0x20 holds the end mark 0xFFFF. The order need not ascend.
    b.add_far_reloc(data, {0x0010, 0x0040, 0x0020}, uint8_t(code), 0x1234);
    b.add_far_reloc_entry(data, {0x0060}, ordinal);
    // A loop: 0x80 -> 0x90 -> 0x80.
    b.add_reloc(data, NeRelocRecord{kNeRelocFarPtr, 0, 0x0080, uint8_t(data), 0x0002});
    // Each link occupies the low word of the pointer that will replace it, so a loader has to read
    // the link before it patches the place. Here both places are patched once and the walk stops
    // on returning to 0x80.
    poke16(b.segment_bytes(data), 0x80, 0x0090);
    poke16(b.segment_bytes(data), 0x90, 0x0080);
    // Leaves the segment: 0xA0 -> 0x1000 (beyond the 0x300 file bytes).
    b.add_reloc(data, NeRelocRecord{kNeRelocFarPtr, 0, 0x00A0, uint8_t(code), 0x0003});
    // The target is also beyond the 0x400 allocation. The place at 0xA0 is still patched; only the
    // step after it is dropped, and loading succeeds.
    poke16(b.segment_bytes(data), 0xA0, 0x1000);
    // 70 places in a row from 0x100: only the first 64 are patched.
    std::vector<uint16_t> long_chain;
    // Places are 4 bytes apart, so the pointers touch but do not overlap. The last one starts at
    // 0x214, well inside the 0x300 file bytes.
    for (int i = 0; i < 70; ++i) long_chain.push_back(uint16_t(0x100 + 4 * i));
    b.add_far_reloc(data, long_chain, uint8_t(other), 0x0007);
    const std::vector<uint8_t> image = b.build();
    ASSERT_EQ(parse_and_load(image), 0);

    const uint16_t sel = NeBuilder::selector_of(data);
    auto rd = [&](uint16_t off) { return mem_rd32(vm_addr(sel, off)); };
    for (uint16_t off : {0x0010, 0x0040, 0x0020}) EXPECT_EQ(rd(off), far_ptr(code, 0x1234)) << off;
    EXPECT_EQ(rd(0x0060), far_ptr(other, 0x0456));
    EXPECT_EQ(rd(0x0080), far_ptr(data, 0x0002));
    EXPECT_EQ(rd(0x0090), far_ptr(data, 0x0002));
    EXPECT_EQ(rd(0x00A0), far_ptr(code, 0x0003));
    for (int i = 0; i < 70; ++i) {
        // An unpatched place keeps its link in the low word and the fill in the high word. Place
        // 64 at 0x200 still reads 0xEEEE0204, and place 69 holds the end mark, 0xEEEEFFFF.
        const uint32_t want = i < 64 ? far_ptr(other, 7)
                                     : (i + 1 < 70 ? 0x100u + 4 * (i + 1) : 0xFFFFu) | 0xEEEE0000u;
        EXPECT_EQ(rd(uint16_t(0x100 + 4 * i)), want) << i;
    }
    // Bytes around the places are untouched.
    EXPECT_EQ(mem_rd16(vm_addr(sel, 0x0014)), 0xEEEE);
    // The pointer at 0x10 covers 0x10 to 0x13, so the words at 0x0E and 0x14 are its direct
    // neighbours.
    EXPECT_EQ(mem_rd16(vm_addr(sel, 0x000E)), 0xEEEE);
    EXPECT_EQ(mem_rd16(vm_addr(sel, 0x00A4)), 0xEEEE);

    // The decoder and the location walker report the same.
    NeReloc r;
    ASSERT_EQ(ne_reloc(module_.get(), data, 0, &r), 0);
    EXPECT_EQ(r.segment, data);
    EXPECT_EQ(r.source_type, kNeRelocSourceFar);
    EXPECT_EQ(r.flags, 0);
    EXPECT_EQ(r.location, 0x0010);
    EXPECT_EQ(r.target_segment, code);
    EXPECT_EQ(r.target_offset, 0x1234);
    uint16_t places[80];
    // Loading has already overwritten these links in emulated memory, yet the walker still finds
    // all three places, so it does not depend on the patched copy.
    ASSERT_EQ(ne_reloc_locations(module_.get(), &r, places, 80), 3);
    EXPECT_EQ(places[1], 0x0040);
    EXPECT_EQ(places[2], 0x0020);
    // The last argument caps how many places are written, and the result is that capped count, not
    // the chain's full length.
    EXPECT_EQ(ne_reloc_locations(module_.get(), &r, places, 2), 2);
    ASSERT_EQ(ne_reloc(module_.get(), data, 1, &r), 0);
    // 0xFF in place of a segment number marks a movable target. The second word is then an entry
    // ordinal, which the decoder resolves to the segment and offset checked below.
    EXPECT_EQ(r.word1, 0xFF);
    EXPECT_EQ(r.word2, ordinal);
    EXPECT_EQ(r.target_segment, other);
    EXPECT_EQ(r.target_offset, 0x0456);
    ASSERT_EQ(ne_reloc(module_.get(), data, 2, &r), 0);
    EXPECT_EQ(ne_reloc_locations(module_.get(), &r, places, 80), 2);
    ASSERT_EQ(ne_reloc(module_.get(), data, 3, &r), 0);
    EXPECT_EQ(ne_reloc_locations(module_.get(), &r, places, 80), 1);
    ASSERT_EQ(ne_reloc(module_.get(), data, 4, &r), 0);
    // The buffer has room for 80, so the limit of 64 comes from the walker and matches what the
    // loader patched.
    EXPECT_EQ(ne_reloc_locations(module_.get(), &r, places, 80), 64);
}

TEST_F(NeLoadTest, RelocationDecoderRangesAndOtherKinds) {
    NeBuilder b;
    const uint16_t code = b.add_code_segment(pattern(64, 1));
    const uint16_t data = b.add_data_segment(std::vector<uint8_t>(64, 0));
    const uint16_t kernel = b.add_module_reference("KERNEL");
    const uint16_t name = b.add_imported_name("GETVERSION");
    b.add_reloc(code, NeRelocRecord{kNeRelocFarPtr, kNeTargetImportOrdinal, 0x0004, kernel, 3});
    b.add_reloc(code, NeRelocRecord{kNeRelocFarPtr, kNeTargetImportName, 0x0008, kernel, name});
    b.add_reloc(code, NeRelocRecord{kNeRelocOffset, kNeTargetOsFixup, 0x000C, 5, 0});
    b.add_additive_reloc(code, 0x0010, uint8_t(data), 0x0020);
    const std::vector<uint8_t> image = b.build();
    // Code segments' relocations are not applied, whatever their kind.
    ASSERT_EQ(parse_and_load(image), 0);
    const NeModule *m = module_.get();
    // The segments array is indexed by the 1-based segment number, the same number that the
    // builder returns.
    EXPECT_EQ(m->segments[code].reloc_count, 4);
    EXPECT_EQ(m->segments[code].reloc_offset, b.layout().reloc_table[code]);

    NeReloc r;
    ASSERT_EQ(ne_reloc(m, code, 0, &r), 0);
    // The low two bits of the flags hold the target kind; the additive flag lies outside them.
    EXPECT_EQ(r.flags & 3, static_cast<int>(NeTarget::ImportOrdinal));
    EXPECT_EQ(r.word1, kernel);
    EXPECT_EQ(r.word2, 3);
    // An import has no segment in this module, and 0 can say so because segment numbers start at
    // 1.
    EXPECT_EQ(r.target_segment, 0);
    ASSERT_EQ(ne_reloc(m, code, 1, &r), 0);
    char text[16];
    ne_import_name(m, r.word2, text, sizeof text);
    EXPECT_STREQ(text, "GETVERSION");
    ASSERT_EQ(ne_reloc(m, code, 2, &r), 0);
    EXPECT_EQ(r.source_type, kNeRelocOffset);
    EXPECT_EQ(r.flags & 3, static_cast<int>(NeTarget::OsFixup));
    EXPECT_EQ(r.word1, 5);
    ASSERT_EQ(ne_reloc(m, code, 3, &r), 0);
    EXPECT_EQ(r.flags, kNeRelocFlagAdditive);
    EXPECT_EQ(r.target_segment, data);
    EXPECT_EQ(r.target_offset, 0x0020);
    uint16_t places[4];
    // An additive relocation has no chain: the word at its place is a value to add to, not a link,
    // so there is exactly one place.
    ASSERT_EQ(ne_reloc_locations(m, &r, places, 4), 1);
    EXPECT_EQ(places[0], 0x0010);

    EXPECT_EQ(ne_reloc(m, 0, 0, &r), -1);
    // The module has two segments, so 3 is the first number past the end.
    EXPECT_EQ(ne_reloc(m, 3, 0, &r), -1);
    EXPECT_EQ(ne_reloc(m, code, 4, &r), -1);
    EXPECT_EQ(ne_reloc(m, data, 0, &r), -1);  // no relocations at all
}

TEST_F(NeLoadTest, RefusedRelocationsAndSegments) {
    struct Case {
        const char *what;
        // The lambdas capture nothing, which lets them convert to plain function pointers;
        // whatever they need arrives as arguments. In each case code is segment 1 and data is
        // segment 2.
        void (*make)(NeBuilder &b, uint16_t code, uint16_t data);
        int want;
    };
    const Case cases[] = {
        {"additive",
         [](NeBuilder &b, uint16_t code, uint16_t data) {
             // The decoder test loads an additive record and an import by ordinal successfully in
             // a code segment. In a data segment, where relocations are applied, the same kinds
             // stop the load.
             b.add_additive_reloc(data, 0x10, uint8_t(code), 0);
         },
         kNeErrRelocKind},
        {"imported by ordinal",
         [](NeBuilder &b, uint16_t, uint16_t data) {
             b.add_reloc(data, NeRelocRecord{kNeRelocFarPtr, kNeTargetImportOrdinal, 0x10, 1, 5},
                         {0x10});
         },
         kNeErrRelocKind},
        {"a selector, not a far pointer",
         [](NeBuilder &b, uint16_t code, uint16_t data) {
             b.add_reloc(data, NeRelocRecord{kNeRelocSelector, 0, 0x10, code, 0}, {0x10});
         },
         kNeErrRelocKind},
        {"target segment 0",
         [](NeBuilder &b, uint16_t, uint16_t data) { b.add_far_reloc(data, {0x10}, 0, 4); },
         kNeErrRelocTarget},
        {"target segment beyond the count",
         [](NeBuilder &b, uint16_t, uint16_t data) { b.add_far_reloc(data, {0x10}, 3, 4); },
         kNeErrRelocTarget},
        {"an ordinal with no entry",
         [](NeBuilder &b, uint16_t, uint16_t data) { b.add_far_reloc_entry(data, {0x10}, 9); },
         kNeErrRelocTarget},
        {"a far pointer past the end of a 64 KiB segment",
         [](NeBuilder &b, uint16_t code, uint16_t) {
             // The pointer would cover 0xFFFE to 0x10001, two bytes more than a selector can
             // address.
             const uint16_t big = b.add_data_segment(std::vector<uint8_t>(0x10000, 0));
             b.add_far_reloc(big, {0xFFFE}, uint8_t(code), 0);
         },
         kNeErrRelocPlace},
        {"file bytes past the allocation",
         [](NeBuilder &b, uint16_t code, uint16_t data) {
             // Only the file bytes grow to 0x200 while the allocation stays at 0x40. The place
             // 0x1F0 therefore lies inside the file data but outside the memory it would be
             // written to.
             b.segment_bytes(data).resize(0x200);
             b.add_far_reloc(data, {0x1F0}, uint8_t(code), 0);
         },
         kNeErrRelocPlace},
    };
    for (const Case &c : cases) {
        // Without this, selectors left by the previous case would make the load fail with
        // kNeErrCodeSelector before it reached the relocation.
        vm_init();
        NeBuilder b;
        const uint16_t code = b.add_code_segment(pattern(32, 1));
        // Words of 0xFFFF read as the end of a chain, so a record added without links has a single
        // place.
        const uint16_t data = b.add_data_segment(std::vector<uint8_t>(0x40, 0xFF), 0, 0x40);
        c.make(b, code, data);
        const std::vector<uint8_t> image = b.build();
        EXPECT_EQ(parse_and_load(image), c.want) << c.what;
        // Selectors defined before the failure stay defined.
        EXPECT_EQ(vm_seg(0x1000)->kind, SelKind::Code) << c.what;
    }
}

TEST_F(NeLoadTest, DataBytesOutsideTheImageAndTakenSelectors) {
    NeBuilder b;
    b.add_code_segment(pattern(32, 1));
    b.add_data_segment(pattern(0x100, 2));
    std::vector<uint8_t> image = b.build();
    // The data segment's bytes end the file: cut one byte.
    ASSERT_EQ(b.layout().segment_offset[2] + 0x100, image.size());
    std::vector<uint8_t> cut(image.begin(), image.end() - 1);
    // Parsing still succeeds, because the bounds of the data bytes are checked only at load.
    // Segment 1 is defined by then, while the failing segment leaves its selector free.
    EXPECT_EQ(parse_and_load(cut), kNeErrDataOutside);
    EXPECT_EQ(vm_seg(0x1000)->kind, SelKind::Code);
    EXPECT_EQ(vm_seg(0x1008)->kind, SelKind::Free);

    // A second load over defined selectors: the code selector fails first...
    vm_init();
    ASSERT_EQ(parse_and_load(image), 0);
    // The first module object is gone by now, but its selectors still count as taken.
    EXPECT_EQ(parse_and_load(image), kNeErrCodeSelector);
    // ...or the data selector when the data segment comes first.
    vm_init();
    NeBuilder d;
    d.add_data_segment(pattern(8, 1));
    const std::vector<uint8_t> data_first = d.build();
    ASSERT_EQ(parse_and_load(data_first), 0);
    EXPECT_EQ(parse_and_load(data_first), kNeErrDataSelector);
}

// A segment count that runs past the end of the file: the missing entries read
// as zeros, which make code segments of 64 KiB; nothing is read past the end.
TEST_F(NeLoadTest, SegmentCountBeyondTheTable) {
    NeBuilder b;
    b.add_code_segment(pattern(16, 1), kNeSegMoveable, 0x300);
    std::vector<uint8_t> image = b.build();
    // Offset 0x1C of the NE header is the segment count, raised here from 1 to 200.
    poke16(image, b.layout().ne_offset + 0x1C, 200);
    // Keeps just the first 8-byte table entry, so entries 2 to 200 lie past the end of the data.
    const std::vector<uint8_t> cut(image.begin(), image.begin() + b.layout().segment_table + 8);
    // The cut also removes the code bytes of segment 1. Loading still succeeds, since a code
    // segment needs only its table entry.
    ASSERT_EQ(parse_and_load(cut), 0);
    EXPECT_EQ(module_->segment_count, 200);
    EXPECT_EQ(vm_seg(0x1000)->size, 0x300u);
    for (uint16_t n = 2; n <= 200; ++n) {
        const SelectorEntry *e = vm_seg(NeBuilder::selector_of(n));
        ASSERT_EQ(e->kind, SelKind::Code) << n;
        // A zero allocation size means 0x10000 bytes, hence the last offset 0xFFFF.
        ASSERT_EQ(e->limit, 0xFFFFu) << n;
    }
    EXPECT_EQ(vm_seg(NeBuilder::selector_of(201))->kind, SelKind::Free);
}

TEST_F(NeLoadTest, LoadedModuleIsRememberedEvenWithoutSegments) {
    EXPECT_EQ(ne_loaded(), nullptr);
    NeBuilder b;
    b.add_resource(NeResType::Menu, 128, pattern(20, 1));
    const std::vector<uint8_t> image = b.build();
    ASSERT_EQ(parse_and_load(image), 0);
    EXPECT_EQ(ne_loaded(), module_.get());
    // Type 4 is the number behind NeResType::Menu, and the lookup works on the remembered module
    // without any segment having been defined.
    EXPECT_NE(ne_find_resource(ne_loaded(), 4, 128), nullptr);
    EXPECT_EQ(vm_seg(0x1000)->kind, SelKind::Free);
}

}  // namespace ne_load_test_cpp
