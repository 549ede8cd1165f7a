// The generated tables: frame records and globals.
#include <set>
#include <string>

#include "core/gen/frame_table.h"
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gtable.h"
#include "core/gen/zan_gvars.h"
#include "tests/support/machine_test.h"
#include "tests/vm/test_frames.h"

namespace gen_tables_test_cpp {

// A lookup must match a record's start address exactly: 0xFF000080 finds StoreDouble, while
// 0xFF000081, one byte further, finds nothing.
TEST(FrameTables, GeneratedTablesAreConsistent) {
    std::string problem;
    EXPECT_EQ(fr_table_check(zan_frames, zan_frames_count, &problem), 0) << problem;
    EXPECT_EQ(fr_table_check(test_frames, test_frames_count, &problem), 0) << problem;
    EXPECT_EQ(fr_find(test_frames, test_frames_count, 0xFF000080), &FR_StoreDouble);
    EXPECT_EQ(fr_find(test_frames, test_frames_count, 0xFF000081), nullptr);
    EXPECT_EQ(fr_find(test_frames, test_frames_count, FR_rt_sample_add.address), &FR_rt_sample_add);
}

// Each record in the list breaks one rule and must be refused with the text that names it. In
// "pops part", for example, 4 of 6 argument bytes are popped, which is neither 0 nor 6.
TEST(FrameTables, CheckFindsInconsistentRecords) {
    struct Case {
        const char *what;
        FrameRecord r;
        const char *problem;
    } cases[] = {
        {"kind 1 without DS",
         {0x10080010, "A", 0, 0, FrameKind::WinFar, 1, 0, 0, {}, 0, 0},
         "kind 1 without DS"},
        {"kind 2 with DS",
         {0x10080010, "A", 0, 0, FrameKind::IncBp, 1, 1, 0, {}, 0, 0},
         "kind 2 with DS"},
        {"pops part",
         {0x10080010, "A", 6, 4, FrameKind::PlainBp, 0, 0, 0, {}, 0, 0},
         "pops neither none nor all arguments"},
        {"locals without BP",
         {0x10080010, "A", 0, 0, FrameKind::NoBp, 0, 0, 0, {}, 2, 0},
         "frame without BP with locals, DS or CX reload"},
        {"bad save",
         {0x10080010, "A", 0, 0, FrameKind::PlainBp, 0, 0, 1, {4}, 0, 0},
         "save code other than SI, DI or DS"},
        {"twice",
         {0x10080010, "A", 0, 0, FrameKind::PlainBp, 0, 0, 2, {1, 1}, 0, 0},
         "register saved twice"},
        {"odd args",
         {0x10080010, "A", 3, 0, FrameKind::PlainBp, 0, 0, 0, {}, 0, 0},
         "odd argument bytes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const FrameRecord *table[] = {&c.r, nullptr};
        std::string problem;
        EXPECT_EQ(fr_table_check(table, 1, &problem), 1);
        // The expected text is looked for as a part of the message, so the check is free to add
        // details such as the record's name.
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
    // These three are valid one by one; it takes a pair to break a rule. a and b share an address
    // under different names, a and c share a name at rising addresses, and c before b has
    // different names but falling addresses.
    const FrameRecord a{0x10080010, "A", 0, 0, FrameKind::PlainBp, 0, 0, 0, {}, 0, 0};
    const FrameRecord b{0x10080010, "B", 0, 0, FrameKind::PlainBp, 0, 0, 0, {}, 0, 0};
    const FrameRecord c{0x10080020, "A", 0, 0, FrameKind::PlainBp, 0, 0, 0, {}, 0, 0};
    const FrameRecord *same_address[] = {&a, &b, nullptr};
    const FrameRecord *same_name[] = {&a, &c, nullptr};
    const FrameRecord *descending[] = {&c, &b, nullptr};
    std::string problem;
    EXPECT_EQ(fr_table_check(same_address, 2, &problem), 1);
    // Equal addresses fail the same rule as falling ones: each record must lie strictly above the
    // one before.
    EXPECT_NE(problem.find("not above"), std::string::npos);
    EXPECT_EQ(fr_table_check(same_name, 2, &problem), 1);
    EXPECT_NE(problem.find("name used twice"), std::string::npos);
    EXPECT_EQ(fr_table_check(descending, 2, &problem), 1);
}

TEST(GlobalTable, NamesEveryGlobalInAddressOrder) {
    // An exact count, so a global added to or dropped from the table needs a new number here.
    ASSERT_EQ(zan_globals_count, 808);
    std::set<std::string> names;
    int known = 0;
    int far = 0;
    uint32_t last = 0;
    uint16_t last_sel = 0;
    for (int i = 0; i < zan_globals_count; ++i) {
        const GlobalRow &g = zan_globals[i];
        EXPECT_TRUE(names.insert(g.name).second) << g.name;
        // The low three bits of a selector are its privilege level and table bits; the table keeps
        // them 0, as in 0x1420.
        EXPECT_EQ(g.selector & 7, 0) << g.name;
        // Checked before the offset is looked at, so rows without a known offset must also stand
        // in selector order.
        EXPECT_GE(g.selector, last_sel) << g.name;
        last_sel = g.selector;
        far += g.far_pointer;
        // A row without an offset has no address to compare; it has been counted in far and leaves
        // last as it was.
        if (!g.offset_known) continue;
        ++known;
        // Selector 0x1420 with offset 0x4F9A gives 0x14204F9A, the form that the typed references
        // use.
        const uint32_t addr = uint32_t{g.selector} << 16 | g.offset;
        // Strictly greater, so two known globals cannot start at the same address.
        EXPECT_GT(addr, last) << g.name;
        last = addr;
        // A sum of exactly 0x10000 is allowed: 2 bytes at offset 0xFFFE end with the last byte of
        // the segment.
        EXPECT_LE(g.offset + g.size, 0x10000u) << g.name;
    }
    // Addresses only get added as functions that use their globals are written.
    EXPECT_GE(known, 738);
    // The far pointers of the game's own table, and those found since in the
    // descriptions of the globals (globals.tsv types them far).
    EXPECT_GE(far, 46);
    // The typed references stand where the table puts them.
    EXPECT_EQ(gv::g_cityInfoPanelMode.addr, 0x12500002u);
    EXPECT_EQ(gv::_argv0.addr, 0x14204F9Au);
    EXPECT_EQ(gv::g_sigHandlers.count, 6u);
}

}  // namespace gen_tables_test_cpp
