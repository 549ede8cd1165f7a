// The guarded queries as the presentation uses them: hostile addresses and
// handles (free, code and freed selectors, offsets past a limit, ranges that
// cross it, dead windows, handles of another kind, out-of-range indexes)
// give the failure values and are counted with a ring entry naming the probe
// being delivered; the seed's four bytes are never handed out; no query
// changes the emulated state; and the main answers of each group carry the
// values the emulation holds.
#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/vm/vm_block.h"
#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_frame.h"
#include "platform/w16/gdi/gdi_font.h"
#include "platform/w16/kernel/w16_clock.h"
#include "platform/w16/obs/w16_obs.h"
#include "platform/w16/obs/w16q.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_cursor.h"
#include "platform/w16/user/user_dlg.h"
#include "platform/w16/user/user_menu.h"
#include "platform/w16/user/user_msgbox.h"
#include "platform/w16/user/user_syscmd.h"
#include "tests/support/machine_test.h"
#include "tests/w16/ctl_kit.h"
#include "tests/w16/menu_kit.h"

namespace w16q_test_cpp {

// Defined in SetUp with size 0x20, so its last readable offset is 0x1F. The boundary cases below
// use these numbers directly: a word at 0x1E fits, a word at 0x1F does not. Changing the size
// means changing those cases too.
constexpr uint16_t kSmallSel = 0x1010;  // a 32-byte data segment (limit 0x1F)
// Gives a selector that exists but must not be readable as data. Reads through it count as failed
// reads, and its offsets serve as tags in the ring test, so that a failure can be traced back to
// the probe that made it.
constexpr uint16_t kCodeSel = 0x1000;

// The counters' change since the last look, and the ring's last entry.
struct Counted {
    // Counts reads refused by the selector table or the segment limit. A read refused because it
    // touches the seed goes to the seed counter instead, so one refusal raises one counter.
    uint32_t reads = 0;
    uint32_t handles = 0;
    uint32_t seed = 0;
};
// The argument must refer to a copy of g_diag taken earlier. A reference to g_diag itself would
// subtract the live counters from themselves and give zeros whatever happened.
Counted counted_since(const ObsDiag &before) {
    return Counted{g_diag.failed_reads - before.failed_reads,
                   g_diag.failed_handles - before.failed_handles,
                   g_diag.refused_seed - before.refused_seed};
}
// ring_count grows with each failure and is not wrapped, so the newest entry lies at (count - 1)
// modulo the ring size: after 17 failures in a ring of 16 it is entry 0. Call this only once
// something has failed, because with a count of 0 there is no last entry to find.
const ObsDiagEntry &last_entry() {
    return g_diag.ring[(g_diag.ring_count - 1) % kObsDiagRing];
}

// Everything of the emulated machine that a query could change: the selector
// table, the bytes behind every selector with storage and the registers.
struct MachineState {
    // Raw bytes of the selector table, host pointers included, so a segment that was moved to
    // other storage shows up as a difference even when its contents are the same.
    std::vector<uint8_t> table;
    // One copy for each table entry that has storage, in table order. Entries without storage
    // leave no gap, so a position here is not a selector number; the table copy compared beside it
    // shows which entries were in use.
    std::vector<std::vector<uint8_t>> storage;
    std::vector<uint8_t> registers;
    // The defaulted comparison goes member by member. A field added to this struct joins the
    // comparison by itself, provided machine_state fills it.
    friend bool operator==(const MachineState &, const MachineState &) = default;
};
MachineState machine_state() {
    MachineState s;
    // vm_segs must be visible as an array here: with a pointer, sizeof would give the pointer's
    // size and only a few bytes of the table would be compared.
    const auto *t = reinterpret_cast<const uint8_t *>(vm_segs);
    s.table.assign(t, t + sizeof vm_segs);
    for (const SelectorEntry &e : vm_segs) {
        // The limit is the last valid offset, not the size, hence the + 1: a segment with limit
        // 0x1F has 0x20 bytes to copy.
        if (e.host != nullptr) s.storage.emplace_back(e.host, e.host + e.limit + 1);
    }
    // Taken as raw bytes so that any register counts, without a list here that would have to
    // follow changes to the cpu structure.
    const auto *r = reinterpret_cast<const uint8_t *>(&cpu);
    s.registers.assign(r, r + sizeof cpu);
    return s;
}

// ---- Memory and probes -----------------------------------------------------

class W16qMem : public MachineTest {
  protected:
    // The first tile holds 0x10000 bytes under this selector and the second the remaining 0x8000
    // bytes under blk + 8, so the second tile's limit is 0x7FFF.
    uint16_t blk = 0;  // a two-tile block of 0x18000 bytes
    uint16_t blk_handle = 0;
    // Freed again in SetUp. It stands for an address that was valid once, which is a different
    // case from a selector that was never used.
    uint16_t freed = 0;  // a freed block's selector
    uint16_t freed_handle = 0;

    // Builds the memory that the cases in this class rely on. The base SetUp must run first, since
    // the definitions and allocations below work on the machine it prepares.
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_EQ(vm_define_segment(kSmallSel, SelKind::NeData, nullptr, 0, 0x20), 0);
        ASSERT_EQ(vm_define_segment(kCodeSel, SelKind::Code, nullptr, 0, 0x400), 0);
        // The scratch segment may already be there after the base SetUp, so it is defined just
        // when its table entry is still free.
        if (vm_seg(kSelScratch)->kind == SelKind::Free) {
            ASSERT_EQ(vm_define_segment(kSelScratch, SelKind::Scratch, nullptr, 0, 0x10000), 0);
        }
        // 0x18000 is one full tile plus half a tile, which gives both a boundary that a read can
        // cross and a last tile that ends before 64 KiB.
        blk = vm_block_alloc(0x18000, 0, &blk_handle);
        ASSERT_NE(blk, 0);
        for (uint32_t i = 0; i < 0x18000; ++i)
            mem_wr8(hp_add(vm_addr(blk, 0), int32_t(i)), pattern(i));
        // Allocated while blk is live, so it cannot share blk's selector. Both its selector and
        // its handle are kept, because reads are tried with the first and block lookups with the
        // second.
        freed = vm_block_alloc(0x100, 0, &freed_handle);
        ASSERT_NE(freed, 0);
        ASSERT_EQ(vm_block_free(freed), 0);
        // Around the seed: A1 A2 A3 A4 | 11 22 33 44 | B1 B2 B3 B4.
        const uint8_t around[] = {0xA1, 0xA2, 0xA3, 0xA4, 0x11, 0x22,
                                  0x33, 0x44, 0xB1, 0xB2, 0xB3, 0xB4};
        // Twelve bytes from 0x4EDC: the A bytes fill 0x4EDC to 0x4EDF, the seed 0x4EE0 to 0x4EE3
        // and the B bytes 0x4EE4 to 0x4EE7. The different values show which byte a read took if it
        // lands one off.
        mem_write_bytes(vm_addr(kSelDgroup, 0x4EDC), around, sizeof around);
        // Fills offsets 0x10 to 0x1F, so the digit '0' is at 0x10 and the letter 'F' on the very
        // last byte. No terminating NUL is written, as there is no room for one.
        mem_write_bytes(vm_addr(kSmallSel, 0x10), "0123456789ABCDEF", 16);
        mem_wr32(vm_addr(kSelScratch, 0x10), 0xC0DEFACE);
    }
    // The middle term tells the tiles apart. Since i * 7 repeats every 256 bytes, offset 0 would
    // otherwise look the same in both tiles; with it, pattern(0) is 1 and pattern(0x10000) is 4,
    // so a read from the wrong tile is noticed.
    static uint8_t pattern(uint32_t i) { return static_cast<uint8_t>(i * 7 + (i >> 16) * 3 + 1); }
};

// Runs one table through the three fixed-width reads and then runs its 16-bit rows again through
// the kept-word variant, so both paths are held to the same answers and the same counting.
TEST_F(W16qMem, EveryReadFollowsTheReadabilityRuleAndTheSeedWindow) {
    // kFails and kSeed both return 0 with ok cleared; they differ in the counter that goes up.
    // kRead must leave the counters and the ring alone.
    enum Outcome { kRead, kFails, kSeed };
    struct Case {
        const char *what;
        uint32_t address;
        int width;
        uint32_t want;
        Outcome outcome;
    };
    // The next tile of a block lies 8 selectors further on. Offset 0x7FFF here is byte 0x17FFF of
    // the block, the last one there is.
    const uint32_t tile2 = vm_addr(static_cast<uint16_t>(blk + 8), 0);
    // Expected words and dwords are little-endian. At offset 0x1E of the small segment lie 'E'
    // (0x45) and 'F' (0x46), giving 0x4645. A dword at 0x4EDD covers 0x4EDD to 0x4EE0 and so
    // touches the first seed byte, while one at 0x4EDC ends on 0x4EDF and is allowed.
    const Case cases[] = {
        {"null pointer", 0x00000000, 1, 0, kFails},
        {"never-used selector", vm_addr(0x2000, 0x10), 1, 0, kFails},
        {"code selector", vm_addr(kCodeSel, 0x10), 2, 0, kFails},
        {"freed block", vm_addr(freed, 0), 1, 0, kFails},
        {"selector with low bits", vm_addr(0x1424, 0x4EE0), 1, 0, kFails},
        {"selector with bit 15", vm_addr(0x9420, 0x10), 1, 0, kFails},
        {"last byte of a small segment", vm_addr(kSmallSel, 0x1F), 1, 'F', kRead},
        {"byte past its limit", vm_addr(kSmallSel, 0x20), 1, 0, kFails},
        {"far past its limit", vm_addr(kSmallSel, 0xFFFF), 1, 0, kFails},
        {"word ending on the limit", vm_addr(kSmallSel, 0x1E), 2, 0x4645, kRead},
        {"word crossing the limit", vm_addr(kSmallSel, 0x1F), 2, 0, kFails},
        {"dword ending on the limit", vm_addr(kSmallSel, 0x1C), 4, 0x46454443, kRead},
        {"dword crossing the limit", vm_addr(kSmallSel, 0x1D), 4, 0, kFails},
        {"word at 64 KiB does not wrap", vm_addr(kSelDgroup, 0xFFFF), 2, 0, kFails},
        {"dword at 64 KiB does not wrap", vm_addr(kSelDgroup, 0xFFFE), 4, 0, kFails},
        {"block tile", vm_addr(blk, 0x1234), 1, pattern(0x1234), kRead},
        {"second tile", tile2 + 0x7FFF, 1, pattern(0x17FFF), kRead},
        {"second tile past the asked size", tile2 + 0x8000, 1, 0, kFails},
        {"scratch", vm_addr(kSelScratch, 0x10), 4, 0xC0DEFACE, kRead},
        {"byte before the seed", vm_addr(kSelDgroup, 0x4EDF), 1, 0xA4, kRead},
        {"seed byte 0", vm_addr(kSelDgroup, 0x4EE0), 1, 0, kSeed},
        {"seed byte 2", vm_addr(kSelDgroup, 0x4EE2), 1, 0, kSeed},
        {"seed byte 3", vm_addr(kSelDgroup, 0x4EE3), 1, 0, kSeed},
        {"byte after the seed", vm_addr(kSelDgroup, 0x4EE4), 1, 0xB1, kRead},
        {"word just before", vm_addr(kSelDgroup, 0x4EDE), 2, 0xA4A3, kRead},
        {"word into the seed", vm_addr(kSelDgroup, 0x4EDF), 2, 0, kSeed},
        {"word out of the seed", vm_addr(kSelDgroup, 0x4EE3), 2, 0, kSeed},
        {"word just after", vm_addr(kSelDgroup, 0x4EE4), 2, 0xB2B1, kRead},
        {"dword just before", vm_addr(kSelDgroup, 0x4EDC), 4, 0xA4A3A2A1, kRead},
        {"dword into the seed", vm_addr(kSelDgroup, 0x4EDD), 4, 0, kSeed},
        {"dword over the seed", vm_addr(kSelDgroup, 0x4EE0), 4, 0, kSeed},
        {"dword out of the seed", vm_addr(kSelDgroup, 0x4EE3), 4, 0, kSeed},
        {"dword just after", vm_addr(kSelDgroup, 0x4EE4), 4, 0xB4B3B2B1, kRead},
        {"seed offsets of another segment", vm_addr(kTextSel, 0x4EE0), 4, 0, kRead},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A copy by value, taken anew for each case, so that the differences below belong to one
        // read and do not add up over the table.
        const ObsDiag before = g_diag;
        // Neither 0 nor 1, so a query that forgets to set ok is caught in both directions.
        int ok = -1;
        const uint32_t got = c.width == 1   ? w16q_rd8(c.address, &ok)
                             : c.width == 2 ? w16q_rd16(c.address, &ok)
                                            : w16q_rd32(c.address, &ok);
        EXPECT_EQ(got, c.want);
        // The flag is what tells a genuine 0 from a refusal: the last row reads zeros from another
        // segment at the seed's offsets and must still report success.
        EXPECT_EQ(ok, c.outcome == kRead ? 1 : 0);
        const Counted n = counted_since(before);
        EXPECT_EQ(n.reads, c.outcome == kFails ? 1u : 0u);
        EXPECT_EQ(n.seed, c.outcome == kSeed ? 1u : 0u);
        EXPECT_EQ(n.handles, 0u);
        if (c.outcome == kRead) {
            EXPECT_EQ(g_diag.ring_count, before.ring_count);
        } else {
            // A refusal adds exactly one ring entry, even for a dword of which several bytes may
            // not be read. The entry holds the address as asked, not that of the offending byte.
            EXPECT_EQ(g_diag.ring_count, before.ring_count + 1);
            EXPECT_EQ(last_entry().what, c.address);
            // No probe is being delivered here, and -1 stands for that, as 0 is a real channel
            // number.
            EXPECT_EQ(last_entry().probe, -1);
        }
    }
    // ok may be left out.
    EXPECT_EQ(w16q_rd16(vm_addr(kSmallSel, 0x10), nullptr), 0x3130);
    // Leaving out ok must not weaken the refusal: the seed byte at this address holds 0x22, yet 0
    // comes back.
    EXPECT_EQ(w16q_rd8(vm_addr(kSelDgroup, 0x4EE1), nullptr), 0);
    // A kept word answers as w16q_rd16 does, the first time and after.
    for (const Case &c : cases) {
        if (c.width != 2) continue;
        SCOPED_TRACE(std::string(c.what) + ", kept");
        // Starts with just the address, so the first call has to find the word and the two after
        // it can use what the first one kept. The word is made anew for each case.
        W16qKeptWord word{c.address};
        // Three calls with the same counting each time show that a refusal is not remembered
        // silently: the second and third failing calls must be counted like the first.
        for (int time = 0; time < 3; ++time) {
            const ObsDiag before = g_diag;
            int ok = -1;
            EXPECT_EQ(w16q_rd16_kept(&word, &ok), c.want);
            EXPECT_EQ(ok, c.outcome == kRead ? 1 : 0);
            const Counted n = counted_since(before);
            EXPECT_EQ(n.reads, c.outcome == kFails ? 1u : 0u);
            EXPECT_EQ(n.seed, c.outcome == kSeed ? 1u : 0u);
        }
    }
}

// A kept word reads the memory as it is now, and looks again where the word
// lies once a segment or block was made or freed.
TEST_F(W16qMem, AKeptWordFollowsTheMemoryAndTheSelectorTable) {
    const uint16_t sel = vm_block_alloc(0x40, 0, nullptr);
    ASSERT_NE(sel, 0);
    mem_wr16(vm_addr(sel, 0x20), 0x1234);
    // Made while the block is live and used across its end. The kept word must not hold on to the
    // storage it found at first.
    W16qKeptWord word{vm_addr(sel, 0x20)};
    int ok = 0;
    EXPECT_EQ(w16q_rd16_kept(&word, &ok), 0x1234);
    // Changing the word between two reads shows that the location may be kept but not the value.
    mem_wr16(vm_addr(sel, 0x20), 0x5678);
    EXPECT_EQ(w16q_rd16_kept(&word, &ok), 0x5678);
    EXPECT_EQ(ok, 1);
    // Freed: refused, and counted each time.
    ASSERT_EQ(vm_block_free(sel), 0);
    // Twice, because the first call after the free looks the selector up again and the second
    // could answer from what that lookup left behind. Both must refuse and both must be counted.
    for (int time = 0; time < 2; ++time) {
        const ObsDiag before = g_diag;
        EXPECT_EQ(w16q_rd16_kept(&word, &ok), 0);
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(counted_since(before).reads, 1u);
    }
    // After the machine's reset, the segment made again with other storage,
    // then too short for the word.
    W16qKeptWord small{vm_addr(kSmallSel, 0x10)};
    EXPECT_EQ(w16q_rd16_kept(&small, &ok), 0x3130);
    // Resets the selector table, which leaves the small segment undefined. The kept word then has
    // to fail, although it was readable a moment before.
    vm_init();
    EXPECT_EQ(w16q_rd16_kept(&small, &ok), 0);
    EXPECT_EQ(ok, 0);
    uint8_t bytes[0x20] = {};
    // Offsets 0x10 and 0x11 hold 0x42 and 0x24, which read as the little-endian word 0x2442. This
    // differs from the former 0x3130, so an answer taken from the old storage would be noticed.
    bytes[0x10] = 0x42;
    bytes[0x11] = 0x24;
    ASSERT_EQ(vm_define_segment(kSmallSel, SelKind::NeData, bytes, sizeof bytes, sizeof bytes), 0);
    EXPECT_EQ(w16q_rd16_kept(&small, &ok), 0x2442);
    EXPECT_EQ(ok, 1);
    vm_init();
    // Now 0x40 bytes, so that offset 0x30 is valid. After the next reset the same selector comes
    // back with 0x20 bytes and the word lies past limit 0x1F: it is not enough that the selector
    // is defined again, the limit has to be checked again too.
    ASSERT_EQ(vm_define_segment(kSmallSel, SelKind::NeData, nullptr, 0, 0x40), 0);
    mem_wr16(vm_addr(kSmallSel, 0x30), 0x7777);
    W16qKeptWord far{vm_addr(kSmallSel, 0x30)};
    EXPECT_EQ(w16q_rd16_kept(&far, &ok), 0x7777);
    vm_init();
    ASSERT_EQ(vm_define_segment(kSmallSel, SelKind::NeData, nullptr, 0, 0x20), 0);
    EXPECT_EQ(w16q_rd16_kept(&far, &ok), 0);
    EXPECT_EQ(ok, 0);
}

// Block reads may return less than asked, and the table fixes where they stop: they go on into the
// next tile from a full 64 KiB tile, and otherwise end at the limit of the segment they are in.
TEST_F(W16qMem, BlockReadsGoOnIntoTheNextTileOnlyFromAFullTile) {
    uint16_t three_handle = 0;
    // Two full tiles and one byte more. The last tile is 32 bytes long, so 0x20020 bytes can be
    // read in total, which is more than the 0x20001 asked for.
    const uint16_t three = vm_block_alloc(0x20001, 0, &three_handle);  // the last tile 32 bytes
    ASSERT_NE(three, 0);
    uint16_t one_handle = 0;
    // Exactly one full tile: its limit is that of a tile with a successor, yet no further tile
    // belongs to the block, so a read must stop at 0x10000.
    const uint16_t one = vm_block_alloc(0x10000, 0, &one_handle);  // one full tile
    ASSERT_NE(one, 0);
    for (uint32_t i = 0; i < 0x20020; i += 0x100)
        mem_wr8(hp_add(vm_addr(three, 0), int32_t(i)), 0x5A);
    // A short copy is not a failure. Only a read whose first byte is unreadable counts as one, and
    // a count of zero or less returns 0 without being counted.
    struct Case {
        const char *what;
        uint32_t address;
        int32_t n;
        int32_t copied;
        uint32_t failed;
    };
    // Each expected length is the distance to the end. From offset 0x7000 of the 0x8000-byte last
    // tile 0x1000 bytes are left, from 0xFF00 of a full tile 0x100, and from 0x10 of the small
    // segment 0x10.
    const Case cases[] = {
        {"both tiles whole", vm_addr(blk, 0), 0x18000, 0x18000, 0},
        {"more than the block: to the last tile's limit", vm_addr(blk, 0), 0x30000, 0x18000, 0},
        {"across the tile boundary", vm_addr(blk, 0xFFF0), 0x20, 0x20, 0},
        {"from the last tile: its limit", vm_addr(static_cast<uint16_t>(blk + 8), 0x7000), 0x10000,
         0x1000, 0},
        {"three tiles to the last one's limit", vm_addr(three, 0), 0x40000, 0x20020, 0},
        {"a one-tile block stops at its end", vm_addr(one, 0xFF00), 0x200, 0x100, 0},
        {"a data segment stops at its limit", vm_addr(kSelDgroup, 0xF000), 0x2000, 0x1000, 0},
        {"a small segment stops at its limit", vm_addr(kSmallSel, 0x10), 0x40, 0x10, 0},
        {"starting past the limit", vm_addr(kSmallSel, 0x20), 4, 0, 1},
        {"a freed block", vm_addr(freed, 0), 4, 0, 1},
        {"a code segment", vm_addr(kCodeSel, 0), 4, 0, 1},
        {"the null pointer", 0, 4, 0, 1},
        {"nothing asked", vm_addr(blk, 0), 0, 0, 0},
        {"a negative count", vm_addr(blk, 0), -5, 0, 0},
    };
    // As large as the largest request, so a query that copied everything asked for would still
    // stay inside the buffer and show up as a wrong length instead of damaging memory.
    std::vector<uint8_t> buffer(0x40000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ObsDiag before = g_diag;
        // Refilled for each case, as the bytes left by a longer copy would otherwise hide a
        // missing or an excess write.
        std::fill(buffer.begin(), buffer.end(), 0xEE);
        EXPECT_EQ(w16q_read(c.address, buffer.data(), c.n), c.copied);
        EXPECT_EQ(counted_since(before).reads, c.failed);
        EXPECT_EQ(counted_since(before).seed, 0u);
        if (c.failed != 0) {
            EXPECT_EQ(last_entry().what, c.address);
        }
        for (int32_t i = 0; i < c.copied; ++i) {
            // hp_add carries from one tile into the next, so this compares against a second,
            // independent walk over the same block. ASSERT ends the test at the first wrong byte
            // instead of reporting thousands.
            ASSERT_EQ(buffer[size_t(i)], mem_rd8(hp_add(c.address, i))) << i;
        }
        // The byte just after the copied part must still hold the fill value. For the refused
        // cases that is the first byte of the buffer. The longest copy is 0x20020 bytes, so the
        // index stays inside the 0x40000 bytes.
        EXPECT_EQ(buffer[size_t(std::max(c.copied, 0))], 0xEE);  // nothing beyond
    }
    // The whole two-tile block, byte for byte.
    ASSERT_EQ(w16q_read(vm_addr(blk, 0), buffer.data(), 0x18000), 0x18000);
    // The block is checked against the formula as well, since the loop above compares two ways of
    // reading the same memory and would not notice if both took the same wrong tile.
    for (uint32_t i = 0; i < 0x18000; ++i) ASSERT_EQ(buffer[i], pattern(i)) << i;
}

// Unlike the fixed-width reads, a block read that touches the seed is not refused as a whole. It
// returns the full length with zeros in the place of the seed bytes, and counts the chunk once
// however many of the four bytes it covers.
TEST_F(W16qMem, BlockReadsHandOutZerosForTheSeedAndCountEachChunkOnce) {
    struct Case {
        const char *what;
        uint16_t offset;
        int32_t n;
        uint32_t seed_reads;
    };
    // The fourth row reads 0x4EE3 to 0x4EE6: one zero followed by three B bytes. The last two rows
    // end on 0x4EDF and begin on 0x4EE4, the nearest reads that must come through unchanged and
    // uncounted.
    const Case cases[] = {
        {"straddling the whole seed", 0x4ED0, 0x20, 1},
        {"one seed byte", 0x4EE2, 1, 1},
        {"ending on the first seed byte", 0x4EDD, 4, 1},
        {"starting on the last seed byte", 0x4EE3, 4, 1},
        {"the whole segment", 0x0000, 0x10000, 1},
        {"ending just before", 0x4EDC, 4, 0},
        {"starting just after", 0x4EE4, 4, 0},
    };
    std::vector<uint8_t> buffer(0x10000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ObsDiag before = g_diag;
        const uint32_t address = vm_addr(kSelDgroup, c.offset);
        ASSERT_EQ(w16q_read(address, buffer.data(), c.n), c.n);
        for (int32_t i = 0; i < c.n; ++i) {
            // Computed in 32 bits, so that the comparison with the seed window is made on the
            // plain sum of offset and index.
            const uint32_t at = uint32_t(c.offset) + uint32_t(i);
            const bool seed = at >= 0x4EE0 && at <= 0x4EE3;
            // The expected bytes come from mem_rd8, which is not guarded and sees the real seed;
            // that is why the seed window has to be excepted here by hand.
            ASSERT_EQ(buffer[size_t(i)], seed ? 0 : mem_rd8(vm_addr(kSelDgroup, uint16_t(at))))
                << std::hex << at;
        }
        EXPECT_EQ(counted_since(before).seed, c.seed_reads);
        EXPECT_EQ(counted_since(before).reads, 0u);
        if (c.seed_reads != 0) {
            // For a block read the ring names the start of the request, for instance 0x4ED0 in the
            // first row, and not the first seed byte at 0x4EE0.
            EXPECT_EQ(last_entry().what, address);
        }
    }
    // The seed itself is still there: only the copies were zeroed.
    EXPECT_EQ(mem_rd32(vm_addr(kSelDgroup, 0x4EE0)), 0x44332211u);
}

TEST_F(W16qMem, TextsStopAtTheirEndTheCapacityOrAByteThatMayNotBeRead) {
    // Seven bytes, so the terminating NUL goes along. The strings at 0x1C, 0xFFFE and 0x4EDD are
    // written without one, because their cases depend on the text running on.
    mem_write_bytes(vm_addr(kTextSel, 0x100), "ABCDEF", 7);
    mem_write_bytes(vm_addr(kSmallSel, 0x1C), "WXYZ", 4);   // no NUL before the limit
    mem_write_bytes(vm_addr(kSelDgroup, 0xFFFE), "QR", 2);  // goes on at offset 0
    // Two bytes, the 'S' and its NUL. Together with the \"QR\" at 0xFFFE this is one text that
    // continues from offset 0xFFFF to offset 0 of the same selector.
    mem_write_bytes(vm_addr(kSelDgroup, 0x0000), "S", 2);
    mem_write_bytes(vm_addr(kSelDgroup, 0x4EDD), "abc", 3);  // runs into the seed
    // The length leaves out the NUL. A text cut short by an unreadable byte keeps what came before
    // it and is still terminated, so a caller gets a usable string together with the failure
    // count.
    struct Case {
        const char *what;
        uint32_t address;
        int32_t capacity;
        const char *want;  // null: the buffer stays untouched
        int32_t length;
        uint32_t reads, seed;
        uint32_t ring_what;
    };
    // A capacity includes the NUL: 4 gives \"ABC\" and 7 just holds \"ABCDEF\". With no room at
    // all the buffer is not touched. Texts wrap at 64 KiB within their selector, whereas a
    // fixed-width read across that point is refused.
    const Case cases[] = {
        {"cut by the capacity", vm_addr(kTextSel, 0x100), 4, "ABC", 3, 0, 0, 0},
        {"fits exactly", vm_addr(kTextSel, 0x100), 7, "ABCDEF", 6, 0, 0, 0},
        {"room to spare", vm_addr(kTextSel, 0x100), 64, "ABCDEF", 6, 0, 0, 0},
        {"capacity 1", vm_addr(kTextSel, 0x100), 1, "", 0, 0, 0, 0},
        {"capacity 0", vm_addr(kTextSel, 0x100), 0, nullptr, 0, 0, 0, 0},
        {"negative capacity", vm_addr(kTextSel, 0x100), -3, nullptr, 0, 0, 0, 0},
        {"running past the limit", vm_addr(kSmallSel, 0x1C), 64, "WXYZ", 4, 1, 0,
         vm_addr(kSmallSel, 0x20)},
        {"wrapping within the selector", vm_addr(kSelDgroup, 0xFFFE), 64, "QRS", 3, 0, 0, 0},
        {"running into the seed", vm_addr(kSelDgroup, 0x4EDD), 64, "abc", 3, 0, 1,
         vm_addr(kSelDgroup, 0x4EE0)},
        {"starting in the seed", vm_addr(kSelDgroup, 0x4EE1), 64, "", 0, 0, 1,
         vm_addr(kSelDgroup, 0x4EE1)},
        {"null pointer", 0, 64, "", 0, 1, 0, 0},
        {"code segment", vm_addr(kCodeSel, 0), 64, "", 0, 1, 0, vm_addr(kCodeSel, 0)},
        {"freed block", vm_addr(freed, 0), 64, "", 0, 1, 0, vm_addr(freed, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ObsDiag before = g_diag;
        char buffer[64];
        // A visible filler shows two things: whether the NUL was written at the right place, and
        // whether a capacity of 0 or less left the buffer alone.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(w16q_strn(c.address, buffer, c.capacity), c.length);
        if (c.want == nullptr) {
            EXPECT_EQ(buffer[0], '#');
        } else {
            EXPECT_STREQ(buffer, c.want);
        }
        EXPECT_EQ(counted_since(before).reads, c.reads);
        EXPECT_EQ(counted_since(before).seed, c.seed);
        if (c.reads + c.seed != 0) {
            // For texts the ring names the byte that stopped the copy. The text from 0x1C stops at
            // 0x20, and the one from 0x4EDD at 0x4EE0, the first seed byte.
            EXPECT_EQ(last_entry().what, c.ring_what);
        }
    }
}

TEST_F(W16qMem, ProbeArgumentsAreReadFromTheStackWithSixteenBitOffsets) {
    ObsProbe p;
    // The argument base is an ordinary far address, so any readable segment can play the stack.
    // Indexes count 16-bit words from it, also for the 32-bit forms: index 2 lies 4 bytes on.
    p.args = vm_addr(kSelDgroup, 0x0100);
    mem_wr16(vm_addr(kSelDgroup, 0x0100), 0x8001);
    mem_wr16(vm_addr(kSelDgroup, 0x0102), 0x7FFF);
    mem_wr32(vm_addr(kSelDgroup, 0x0104), vm_addr(kTextSel, 0x1234));
    // The word just below the base, for index -1. Negative indexes are accepted and reach what
    // lies under the arguments.
    mem_wr16(vm_addr(kSelDgroup, 0x00FE), 0xFFFF);
    EXPECT_EQ(w16q_arg_base(&p), vm_addr(kSelDgroup, 0x0100));
    EXPECT_EQ(w16q_arg16(&p, 0), -32767);  // sign-extended
    EXPECT_EQ(w16q_arg16(&p, 1), 0x7FFF);
    // The word at the lower address is the low half: 0x8001 followed by 0x7FFF gives 0x7FFF8001.
    EXPECT_EQ(w16q_arg32(&p, 0), 0x7FFF8001u);
    EXPECT_EQ(w16q_argptr(&p, 2), vm_addr(kTextSel, 0x1234));
    EXPECT_EQ(w16q_arg16(&p, -1), -1);

    // The offset wraps at 64 KiB within the stack's segment.
    p.args = vm_addr(kSelDgroup, 0xFFFE);
    // With the base at 0xFFFE, argument 1 would lie at 0x10000. Just the 16-bit offset is kept, so
    // it is found at offset 0 of the same segment and not in another one.
    mem_wr16(vm_addr(kSelDgroup, 0x0000), 0x0BAD);
    EXPECT_EQ(w16q_arg16(&p, 1), 0x0BAD);

    // Arguments over the seed are refused; those beside it are not.
    p.args = vm_addr(kSelDgroup, 0x4EDC);
    // With the base at 0x4EDC, argument 1 is the word at 0x4EDE, just before the seed, and
    // argument 4 starts at 0x4EE4, just after it. The three in between cover 0x4EE0, 0x4EDE to
    // 0x4EE1 and 0x4EE2 to 0x4EE5, so each of them touches the seed and is refused.
    ObsDiag before = g_diag;
    EXPECT_EQ(w16q_arg16(&p, 1), static_cast<int16_t>(0xA4A3));
    EXPECT_EQ(w16q_arg16(&p, 2), 0);
    EXPECT_EQ(w16q_arg32(&p, 1), 0u);
    EXPECT_EQ(w16q_argptr(&p, 3), 0u);
    EXPECT_EQ(w16q_arg32(&p, 4), 0xB4B3B2B1u);
    EXPECT_EQ(counted_since(before).seed, 3u);
    EXPECT_EQ(counted_since(before).reads, 0u);

    // A probe whose pointer names nothing readable gives zeros, counted.
    p.args = vm_addr(kCodeSel, 0x10);
    // Taken again, since the refusals above have moved the counters. One failed read is expected
    // for each of the three calls, including the two that want 32 bits.
    before = g_diag;
    EXPECT_EQ(w16q_arg16(&p, 0), 0);
    EXPECT_EQ(w16q_arg32(&p, 0), 0u);
    EXPECT_EQ(w16q_argptr(&p, 0), 0u);
    EXPECT_EQ(counted_since(before).reads, 3u);

    // The 32-bit result has dx as its high half and ax as its low half, so 0x1234 and 0xBEEF give
    // 0x1234BEEF.
    cpu.ax = 0xBEEF;
    cpu.dx = 0x1234;
    EXPECT_EQ(w16q_ret_ax(), 0xBEEF);
    EXPECT_EQ(w16q_ret_dxax(), 0x1234BEEFu);
    // Moves the clock first, so that the comparison is not just one of two zeros.
    w16_clock_advance(4321);
    EXPECT_EQ(w16q_now_us(), w16_clock_us());
}

// A block handle is a value of its own and not the selector. The table tries neighbours that look
// plausible, such as the selector itself, the second tile and other segments, and each has to be
// refused.
TEST_F(W16qMem, OnlyALiveBlocksHandleGivesItsBaseAndAskedSize) {
    uint16_t tiny_handle = 0;
    // A request for 0 bytes still makes a live block, and the size reported for it is 1, not 0.
    ASSERT_NE(vm_block_alloc(0, 0, &tiny_handle), 0);
    struct Case {
        const char *what;
        uint16_t handle;
        int want;
        uint32_t base, size;
    };
    const Case cases[] = {
        {"two-tile block", blk_handle, 1, vm_addr(blk, 0), 0x18000},
        {"an empty request", tiny_handle, 1, vm_addr(vm_handle_to_sel(tiny_handle), 0), 1},
        {"zero", 0, 0, 0, 0},
        {"the block's selector", blk, 0, 0, 0},
        {"its second tile as a handle", static_cast<uint16_t>(blk + 8 + 2), 0, 0, 0},
        {"a freed block", freed_handle, 0, 0, 0},
        {"the data segment", kSelDgroup + 2, 0, 0, 0},
        {"the scratch selector", kSelScratch + 2, 0, 0, 0},
        {"a code segment", kCodeSel + 2, 0, 0, 0},
        {"bit 15", 0x8002, 0, 0, 0},
        {"a window handle", 0x2002, 0, 0, 0},
        {"all ones", 0xFFFF, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ObsDiag before = g_diag;
        // On failure this query leaves its outputs as they were, unlike the window and object
        // queries further down, which clear theirs. Callers therefore have to look at the return
        // value before using either number.
        uint32_t base = 0xDEADBEEF, size = 0xDEADBEEF;
        EXPECT_EQ(w16q_block(c.handle, &base, &size), c.want);
        EXPECT_EQ(base, c.want ? c.base : 0xDEADBEEF);
        EXPECT_EQ(size, c.want ? c.size : 0xDEADBEEF);
        // A bad handle counts as a failed handle and not as a failed read, although finding the
        // block goes through the selector table.
        EXPECT_EQ(counted_since(before).handles, c.want ? 0u : 1u);
        EXPECT_EQ(counted_since(before).reads, 0u);
        if (!c.want) {
            EXPECT_EQ(last_entry().what, c.handle);
        }
    }
}

// Watched routines, called as the frame code calls probes.
constexpr FrameRecord kWatchedA{0xFF200010, "WatchedA",   4, 0, FrameKind::WinFar, 1, 1,
                                0,          {0, 0, 0, 0}, 4, 0};
// Its frame kind differs from that of the first record, so the ring test covers a far Windows
// frame and a plain one. The position in the address list, not anything in the record, gives each
// routine its channel number.
constexpr FrameRecord kWatchedB{0xFF200020, "WatchedB",   2, 0, FrameKind::PlainBp, 0, 0,
                                0,          {0, 0, 0, 0}, 2, 0};
// What the probe observer does: one failing read per probe, tagged by phase.
void failing_probe(ObsProbe *p) {
    // The offset encodes who failed: channel * 0x10 + phase. With phase 1 at entry and 2 at exit,
    // offset 0x12 means channel 1 on leaving, so the ring's addresses can be checked against the
    // delivery order.
    w16q_rd8(vm_addr(kCodeSel, uint16_t(p->channel * 0x10 + p->phase)), nullptr);
    // A second failure within the same delivery, of another kind, shows that both go into the one
    // ring in order and carry the same probe number.
    if (p->channel == 1) w16q_block(0x0BAD, nullptr, nullptr);  // never written: it fails
}
// Built at namespace scope, so the pointer given to w16_set_observer stays valid as long as the
// tests run. Callbacks other than the probe keep their defaults.
const W16Observer kFailingObserver = [] {
    W16Observer o;
    o.obs_probe = failing_probe;
    return o;
}();

// Follows the ring from its clearing at the start, through entries made inside and outside probes,
// to the point where old entries are overwritten.
TEST_F(W16qMem, TheRingKeepsTheLastSixteenFailuresWithTheProbeBeingDelivered) {
    // Dirty values are put in first; without them the checks after the start would pass even if it
    // cleared nothing.
    g_diag.failed_reads = 7;
    g_diag.ring_count = 40;
    g_diag.ring[3] = ObsDiagEntry{0x12345678, 9};
    const uint32_t addresses[] = {kWatchedA.address, kWatchedB.address};
    // One flag byte per address, in the same order. The second routine asks for its exit only, so
    // entering it must leave no trace in the ring.
    const uint8_t flags[] = {kProbeAtEntry | kProbeAtExit, kProbeAtExit};
    ASSERT_EQ(w16q_obs_start(addresses, flags, 2), 0);
    // The start clears the counters and the ring.
    EXPECT_EQ(g_diag.failed_reads, 0u);
    EXPECT_EQ(g_diag.ring_count, 0u);
    EXPECT_EQ(g_diag.ring[3].what, 0u);
    // A cleared entry must not say 0, because that would name the first channel.
    EXPECT_EQ(g_diag.ring[3].probe, -1);

    // Set after the start, so the failures made by the observer fall into a ring that has just
    // been cleared.
    w16_set_observer(&kFailingObserver);
    // Each fr_enter returns the value that the matching fr_leave needs. The routines are nested, B
    // inside A, so B has to be left first.
    const uint16_t bp_a = fr_enter(kWatchedA, 0x10400123);  // channel 0 entry
    const uint16_t bp_b = fr_enter(kWatchedB, 0x10400456);  // channel 1: exit only
    fr_leave(kWatchedB, bp_b);
    fr_leave(kWatchedA, bp_a);
    w16q_rd32(vm_addr(kSelDgroup, 0x4EE0), nullptr);  // outside any probe
    // Removes the probes, so that calls made later cannot reach the observer and add entries.
    vm_probe_install(nullptr, nullptr, 0, nullptr);

    // In order of delivery: A's entry, B's exit with its two failures, A's exit, and last the read
    // made outside. That last one has to say -1, which shows that the current probe is reset once
    // a delivery is over.
    const std::vector<std::pair<uint32_t, int16_t>> want = {
        {vm_addr(kCodeSel, 0x01), 0},       // channel 0, entry
        {vm_addr(kCodeSel, 0x12), 1},       // channel 1, exit
        {0x0BAD, 1},                        // its failed handle lookup
        {vm_addr(kCodeSel, 0x02), 0},       // channel 0, exit
        {vm_addr(kSelDgroup, 0x4EE0), -1},  // no probe
    };
    // Has to hold before the loop, which would otherwise compare entries that were not written by
    // these failures.
    ASSERT_EQ(g_diag.ring_count, want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_diag.ring[i].what, want[i].first);
        EXPECT_EQ(g_diag.ring[i].probe, want[i].second);
    }
    // Three reads from the probes, one handle and one seed refusal: the counters split the five
    // ring entries by kind.
    EXPECT_EQ(g_diag.failed_reads, 3u);
    EXPECT_EQ(g_diag.failed_handles, 1u);
    EXPECT_EQ(g_diag.refused_seed, 1u);
    EXPECT_EQ(g_cur_probe, -1);

    // Twelve more: the 17th failure overwrites entry 0, and the count keeps growing.
    for (uint16_t i = 0; i < 12; ++i) w16q_rd8(vm_addr(kSmallSel, uint16_t(0x100 + i)), nullptr);
    // The 5 entries from before and 12 new ones make 17. The 16th, with i = 10, filled entry 15
    // and the 17th, with i = 11, went to entry 0, while entry 1 still holds the 2nd failure.
    EXPECT_EQ(g_diag.ring_count, 17u);
    EXPECT_EQ(g_diag.ring[0].what, vm_addr(kSmallSel, 0x10B));  // the 17th
    EXPECT_EQ(g_diag.ring[1].what, vm_addr(kCodeSel, 0x12));    // the 2nd, still there
    EXPECT_EQ(g_diag.ring[15].what, vm_addr(kSmallSel, 0x10A));
    for (int i = 0; i < 40; ++i) w16q_block(uint16_t(0x1000 + i), nullptr, nullptr);
    EXPECT_EQ(g_diag.ring_count, 57u);
    // After 57 failures the newest is number 56 counted from 0, and 56 % 16 is 8, the same as 57 %
    // 16 - 1. The last handle tried was 0x1000 + 39.
    EXPECT_EQ(g_diag.ring[57 % 16 - 1].what, 0x1000u + 39);
    // One failed handle from the observer plus the 40 of the loop; the reads below are the 3 from
    // the probes plus the 12 past the limit.
    EXPECT_EQ(g_diag.failed_handles, 41u);
    EXPECT_EQ(g_diag.failed_reads, 15u);

    // Started again from inside an observer: refused, and nothing cleared.
    ASSERT_EQ(w16_obs_begin(), 1);
    // Clearing the ring while an observer runs would lose what is being recorded, so the start
    // gives -1 and the count checked below stays at 57.
    EXPECT_EQ(w16q_obs_start(addresses, flags, 2), -1);
    // Closes the w16_obs_begin above. Without it the code after this point would still count as
    // running inside an observer.
    w16_obs_end();
    EXPECT_EQ(g_diag.ring_count, 57u);
}

// Calls the memory queries with good and bad addresses between two snapshots. The counters in
// g_diag are not part of the snapshot, as they are expected to move.
TEST_F(W16qMem, NoReadChangesTheMachine) {
    const MachineState before = machine_state();
    std::vector<uint8_t> buffer(0x30000);
    char text[32];
    ObsProbe p;
    // The indexes -2 to 3 used below then cover the words from 0x4EDA to 0x4EE4, so the arguments
    // lie before, inside and after the seed.
    p.args = vm_addr(kSelDgroup, 0x4EDE);
    uint32_t base = 0, size = 0;
    // Mixes refusals with reads that succeed at an edge: the end of the small segment, the byte
    // before the seed, the end of a 64 KiB segment, the boundary between the block's tiles and the
    // end of the scratch segment.
    const uint32_t addresses[] = {0,
                                  vm_addr(kCodeSel, 0),
                                  vm_addr(freed, 0),
                                  vm_addr(kSmallSel, 0x1E),
                                  vm_addr(kSelDgroup, 0x4EDF),
                                  vm_addr(kSelDgroup, 0xFFFF),
                                  vm_addr(blk, 0xFFFE),
                                  vm_addr(kSelScratch, 0xFFFD),
                                  0xFFFFFFFF};
    for (uint32_t a : addresses) {
        w16q_rd8(a, nullptr);
        w16q_rd16(a, nullptr);
        w16q_rd32(a, nullptr);
        w16q_read(a, buffer.data(), int32_t(buffer.size()));
        w16q_strn(a, text, sizeof text);
        w16q_block(vm_sel(a), &base, &size);
        // The selector plus 2 is tried as well, the same form of handle-like value that the block
        // lookup table uses.
        w16q_block(uint16_t(vm_sel(a) + 2), &base, &size);
    }
    for (int i = -2; i < 4; ++i) {
        w16q_arg16(&p, i);
        w16q_arg32(&p, i);
        w16q_argptr(&p, i);
    }
    w16q_ret_dxax();
    w16q_now_us();
    // Compared with == inside EXPECT_TRUE, because a failing EXPECT_EQ would try to print the raw
    // bytes of the whole machine.
    EXPECT_TRUE(machine_state() == before);
}

// ---- Windows and controls --------------------------------------------------

W16Rect rect(int l, int t, int r, int b) {
    return W16Rect{int16_t(l), int16_t(t), int16_t(r), int16_t(b)};
}
// Left and top belong to the rectangle, right and bottom do not. The expected regions and the
// pending-update cases below are built on this.
bool inside(const W16Rect &r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
// Success when the region covers exactly the points of the first rectangle
// that lie in none of the others (on the 640 x 480 screen).
testing::AssertionResult covers(const Rgn &got, const std::vector<W16Rect> &want) {
    // Looks at each of the 640 x 480 points, so it does not depend on how the region is split into
    // rectangles: two regions of different make-up that cover the same points both pass.
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            // An empty list stands for an empty region. Otherwise the first rectangle is what the
            // window could show and the rest are taken out of it.
            bool in = !want.empty() && inside(want[0], x, y);
            for (size_t i = 1; in && i < want.size(); ++i) in = !inside(want[i], x, y);
            if ((rgn_has_point(got, int16_t(x), int16_t(y)) != 0) != in) {
                return testing::AssertionFailure()
                       << "point " << x << "," << y << (in ? " missing" : " not wanted");
            }
        }
    }
    // Off the screen a grid with steps of 7 is enough to find a region that was not cut, as the
    // windows used here are far wider than that.
    for (int y = -600; y < 1200; y += 7) {  // nothing off the screen
        for (int x = -600; x < 1200; x += 7) {
            if ((x < 0 || y < 0 || x >= 640 || y >= 480) &&
                rgn_has_point(got, int16_t(x), int16_t(y)))
                return testing::AssertionFailure() << "off-screen point " << x << "," << y;
        }
    }
    return testing::AssertionSuccess();
}

class W16qWnd : public CtlTest {
  protected:
    // Top-level pop-ups above the kit's parent P (20,10)-(420,310): B, then C
    // above it, then D (clips its children) partly off the screen; K is a
    // child of P, E and F (clips its siblings) children of D.
    uint16_t b = 0, c = 0, d = 0, k = 0, e = 0, f = 0;
    // Pop-ups without border or caption, so the window rectangle and the client rectangle are the
    // same, and the client origins in the tables equal the window corners.
    static constexpr uint32_t kPop = WS_POPUP | WS_VISIBLE;
    static constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;

    // The order of creation matters: a later pop-up goes on top of an earlier one, so D ends above
    // C, C above B and B above the kit's parent. The visible regions below are worked out from
    // that order.
    void make_scene() {
        b = create("CtlParent", kPop, 100, 50, 100, 100);
        c = create("CtlParent", kPop, 150, 100, 150, 100);
        // Child positions are relative to the parent's client area: (70,30) in P, which starts at
        // (20,10), puts K at (90,40) on the screen. The id 55 and the title are used by the test
        // that describes a window.
        k = create("CtlParent", kChild, 70, 30, 60, 40, parent, 55, "Kay");
        // 300 x 200 from (400,300) would reach (700,500), so the screen cuts it to (640,480).
        d = create("CtlParent", kPop | WS_CLIPCHILDREN, 400, 300, 300, 200);
        e = create("CtlParent", kChild, 20, 20, 40, 40, d);
        // F covers (440,340)-(480,380) and E covers (420,320)-(460,360). They overlap in a square
        // of 20 pixels, which is where clipping by siblings shows.
        f = create("CtlParent", kChild | WS_CLIPSIBLINGS, 40, 40, 40, 40, d);
        ASSERT_TRUE(b && c && k && d && e && f);
        // Paints what creation left invalid, so that the tests start with no pending updates.
        pump_paints();
    }
};

TEST_F(W16qWnd, VisibleRegionsClipByAncestorsSiblingsAboveChildrenAndTheScreen) {
    make_scene();
    // Screen coordinates of the scene as make_scene builds it, with D already cut by the screen's
    // edge. These have to be changed together with the positions there.
    const W16Rect P = rect(20, 10, 420, 310), B = rect(100, 50, 200, 150),
                  C = rect(150, 100, 300, 200), K = rect(90, 40, 150, 80),
                  D = rect(400, 300, 640, 480), E = rect(420, 320, 460, 360),
                  F = rect(440, 340, 480, 380);
    // The z-order of the desktop's children and of D's, topmost first.
    std::vector<uint16_t> top;
    // The next sibling is the one below, so the walk gives the z-order from the top, and a handle
    // of 0 ends it.
    for (uint16_t h = w16q_wnd_first(w16q_desktop()); h != 0; h = w16q_wnd_next(h))
        top.push_back(h);
    EXPECT_EQ(top, (std::vector<uint16_t>{d, c, b, parent}));
    std::vector<uint16_t> in_d;
    for (uint16_t h = w16q_wnd_first(d); h != 0; h = w16q_wnd_next(h)) in_d.push_back(h);
    ASSERT_EQ(in_d.size(), 2u);
    // Which of the two children is on top is asked and not assumed. F clips its siblings, so it
    // loses the overlap with E only if E lies above it, and the expected region for F is chosen by
    // this.
    const bool e_above_f = in_d[0] == e;

    // The count is kept apart from the list, so that the two can disagree: a negative count with a
    // list, and a positive count with no list at all.
    struct Case {
        const char *what;
        uint16_t hwnd;
        bool client;
        std::vector<uint16_t> skipped;
        int32_t count;
        std::vector<W16Rect> want;
        int32_t x, y;
    };
    // K is at (90,40)-(150,80) and B, a window above its parent, starts at (100,50), so K loses
    // (100,50)-(150,80). P does not clip its children, so K is not cut out of P, while D's client
    // region does lose E and F. D's window region keeps them.
    const std::vector<Case> cases = {
        {"under three windows", parent, false, {}, 0, {P, B, C, D}, 20, 10},
        {"one of them left out", parent, false, {b}, 1, {P, C, D}, 20, 10},
        {"all of them left out", parent, false, {b, c, d}, 3, {P}, 20, 10},
        {"a negative count leaves none out", parent, false, {b}, -3, {P, B, C, D}, 20, 10},
        {"a count without a list leaves none out", parent, true, {}, 4, {P, B, C, D}, 20, 10},
        {"a listed window that is no sibling", parent, false, {e, 0x2FFE}, 2, {P, B, C, D}, 20, 10},
        {"the client area is the same", parent, true, {}, 0, {P, B, C, D}, 20, 10},
        {"B under C", b, false, {}, 0, {B, C}, 100, 50},
        {"C on top of B", c, false, {}, 0, {C}, 150, 100},
        {"a child under its parent's sibling", k, false, {}, 0, {K, B}, 90, 40},
        {"that sibling left out", k, false, {b}, 1, {K}, 90, 40},
        {"the top one cut by the screen", d, false, {}, 0, {D}, 400, 300},
        {"its client area without its children", d, true, {}, 0, {D, E, F}, 400, 300},
        {"one child left out", d, true, {e}, 1, {D, F}, 400, 300},
        {"both left out", d, true, {e, f}, 2, {D}, 400, 300},
        {"a child that does not clip its siblings", e, false, {}, 0, {E}, 420, 320},
        {"a child that clips its siblings",
         f,
         false,
         {},
         0,
         e_above_f ? std::vector<W16Rect>{F, E} : std::vector<W16Rect>{F},
         440,
         340},
    };
    for (const Case &q : cases) {
        SCOPED_TRACE(q.what);
        const ObsDiag before = g_diag;
        Rgn got;
        // Set to a position that no case expects, so that a query which does not report the client
        // origin is noticed.
        int32_t x = -1, y = -1;
        // An empty list is passed as a null pointer. One case pairs this with a count of 4, and
        // the query must not read through the pointer then.
        const uint16_t *list = q.skipped.empty() ? nullptr : q.skipped.data();
        if (q.client) {
            EXPECT_EQ(w16q_wnd_client_vis_skip(q.hwnd, list, q.count, &x, &y, &got), 0);
            EXPECT_EQ(x, q.x);
            EXPECT_EQ(y, q.y);
        } else {
            EXPECT_EQ(w16q_wnd_vis_skip(q.hwnd, list, q.count, &got), 0);
        }
        EXPECT_TRUE(covers(got, q.want));
        // Leaving nothing out must be the same as the plain query, so these rows check both
        // functions against one expected region.
        if (q.skipped.empty()) {  // the plain queries give the same
            Rgn plain;
            if (q.client) {
                EXPECT_EQ(w16q_wnd_client_vis(q.hwnd, &x, &y, &plain), 0);
                EXPECT_EQ(x, q.x);
            } else {
                EXPECT_EQ(w16q_wnd_vis(q.hwnd, &plain), 0);
            }
            EXPECT_TRUE(covers(plain, q.want));
        }
        // Even the row that lists 0x2FFE, a handle of no window, is not counted: the handles to
        // leave out are merely compared with the siblings and are not looked up as the window
        // asked about.
        EXPECT_EQ(g_diag.ring_count, before.ring_count);
    }

    // Hidden windows and children of hidden windows have nothing visible;
    // the client origin is still given.
    w16_ShowWindow(b, SW_HIDE);
    w16_ShowWindow(d, SW_HIDE);
    Rgn got;
    EXPECT_EQ(w16q_wnd_vis(b, &got), 0);
    EXPECT_TRUE(rgn_empty(got));
    EXPECT_EQ(w16q_wnd_vis(parent, &got), 0);
    // With B and D hidden, C alone still covers the parent. A hidden window cuts nothing from
    // those below it.
    EXPECT_TRUE(covers(got, {P, C}));
    int32_t x = 0, y = 0;
    // E has kept its own visible style and is hidden through D. The region is empty, yet the
    // origin (420,320) is reported.
    EXPECT_EQ(w16q_wnd_client_vis(e, &x, &y, &got), 0);
    EXPECT_TRUE(rgn_empty(got));
    EXPECT_EQ(x, 420);
    EXPECT_EQ(y, 320);
    // A window entirely off the screen.
    const uint16_t away = create("CtlParent", kPop, -500, -400, 100, 100);
    EXPECT_EQ(w16q_wnd_vis(away, &got), 0);
    EXPECT_TRUE(rgn_empty(got));
    // The child of a minimized window.
    w16_ShowWindow(parent, SW_MINIMIZE);
    // The child of a minimized window is treated like the child of a hidden one, even though the
    // minimized window itself is still shown.
    EXPECT_EQ(w16q_wnd_vis(k, &got), 0);
    EXPECT_TRUE(rgn_empty(got));
}

TEST_F(W16qWnd, AWindowBeingDestroyedHasAnEmptyRegionAndAGoneOneIsCounted) {
    make_scene();
    // Start values that the query cannot give, so that a WM_DESTROY which did not arrive at the
    // callback would fail the checks below.
    int during = -2;
    uint32_t count_during = 99;
    answer = [&](const Seen &s, uint32_t *) {
        if (s.hwnd == c && s.message == WM_DESTROY) {
            Rgn r;
            // Asked from within WM_DESTROY, when the handle is still known. The answer is success
            // with an empty region, and it turns into -1 once the destruction is complete.
            during = w16q_wnd_vis(c, &r);
            count_during = r.count;
        }
        return false;
    };
    w16_DestroyWindow(c);
    EXPECT_EQ(during, 0);
    EXPECT_EQ(count_during, 0u);
    Rgn r;
    // The region is filled first, because an empty one would not show whether the failing query
    // cleared it.
    rgn_set(r, rect(1, 2, 3, 4));
    const ObsDiag before = g_diag;
    EXPECT_EQ(w16q_wnd_vis(c, &r), -1);
    EXPECT_TRUE(rgn_empty(r));
    EXPECT_EQ(counted_since(before).handles, 1u);
    EXPECT_EQ(last_entry().what, c);
}

// The search goes through visible windows and their children and compares the rectangle with what
// is still to be painted. Windows lying on top do not take anything away: B's update is found at a
// place that C covers.
TEST_F(W16qWnd, PendingUpdatesAreFoundUnderTheRectangleOfVisibleWindowsOnly) {
    make_scene();
    // A null rectangle is allowed and finds nothing, even though it could have been read as the
    // whole screen.
    EXPECT_EQ(w16q_upd_pending(nullptr), 0);
    const W16Rect screen = rect(0, 0, 640, 480);
    EXPECT_EQ(w16q_upd_pending(&screen), 0);
    w16_InvalidateRect(b, 0, 1);  // B (100,50)-(200,150), partly under C
    w16_InvalidateRect(e, 0, 1);  // E (420,320)-(460,360), inside D
    struct Case {
        const char *what;
        W16Rect probe;
        int want;
    };
    // Rectangles are half-open, so (0,0)-(100,50) just touches B's corner and misses, while
    // (0,0)-(101,51) contains the pixel (100,50) and hits. Empty and inverted rectangles contain
    // no point and find nothing.
    const Case before_hiding[] = {
        {"the whole screen", screen, 1},
        {"touching B's corner from outside", rect(0, 0, 100, 50), 0},
        {"one pixel of B", rect(0, 0, 101, 51), 1},
        {"its last pixel", rect(199, 149, 210, 160), 1},
        {"just past its right edge", rect(200, 60, 260, 70), 0},
        {"B under C", rect(160, 110, 170, 120), 1},
        {"empty inside B", rect(150, 100, 150, 100), 0},
        {"inverted over B", rect(190, 140, 110, 60), 0},
        {"E inside D", rect(430, 330, 440, 340), 1},
        {"D beside E", rect(600, 400, 620, 420), 0},
    };
    for (const Case &q : before_hiding) {
        SCOPED_TRACE(q.what);
        EXPECT_EQ(w16q_upd_pending(&q.probe), q.want);
    }
    // A hidden window's children are not searched; painting clears B.
    w16_ShowWindow(d, SW_HIDE);
    const W16Rect in_e = rect(430, 330, 440, 340);
    // E is still invalid, but it is reached through D, and the search does not go below a hidden
    // window.
    EXPECT_EQ(w16q_upd_pending(&in_e), 0);
    // Delivers the pending paints, after which B has nothing left to paint and the same query
    // gives 0.
    pump_paints();
    const W16Rect in_b = rect(110, 60, 120, 70);
    EXPECT_EQ(w16q_upd_pending(&in_b), 0);
}

// The depth of the search is bounded. An update at level 33 is found and one at level 34 is not,
// so a deeper window answers 0 although it does need painting.
TEST_F(W16qWnd, PendingUpdatesAreSearchedThirtyThreeLevelsDeep) {
    // A top-level window with a chain of 34 children, each inside the last:
    // levels 1 to 35 from the top.
    std::vector<uint16_t> chain{create("CtlParent", kPop, 300, 200, 120, 120)};
    while (chain.size() < 35) {
        // Each child sits one pixel right of and below its parent, so level 35 starts at
        // (334,234). The rectangle probed further down, (340,240)-(350,250), therefore lies inside
        // every level of the chain.
        chain.push_back(create("CtlParent", kChild, 1, 1, 100, 100, chain.back()));
        ASSERT_NE(chain.back(), 0);
    }
    pump_paints();
    const W16Rect inside_all = rect(340, 240, 350, 250);
    ASSERT_EQ(w16q_upd_pending(&inside_all), 0);
    struct Case {
        size_t level;  // from 1, the top-level window
        int want;
    };
    // Goes from the deepest level up, because invalidating a window also reaches the levels below
    // it. For level 34 the windows 34 and 35 are invalid and both are too deep, while for level 33
    // the window itself is found.
    for (const Case c : {Case{35, 0}, Case{34, 0}, Case{33, 1}, Case{32, 1}, Case{1, 1}}) {
        SCOPED_TRACE(c.level);
        w16_InvalidateRect(chain[c.level - 1], 0, 0);  // also invalidates the levels below
        EXPECT_EQ(w16q_upd_pending(&inside_all), c.want);
        // Validates the whole chain again, so the next case starts with no update left from this
        // one.
        for (uint16_t h : chain) w16_ValidateRect(h, 0);
    }
}

TEST_F(W16qWnd, AWindowIsDescribedAsItStands) {
    make_scene();
    WndInfo info;
    ASSERT_EQ(w16q_wnd(k, &info), 1);
    EXPECT_EQ(info.window, k);
    EXPECT_STREQ(info.class_name, "CtlParent");
    // WS_CLIPSIBLINGS is masked out, so this check holds whether or not creation added that bit to
    // the style.
    EXPECT_EQ(info.style & ~uint32_t(WS_CLIPSIBLINGS), kChild);
    EXPECT_EQ(info.ex_style, 0u);
    EXPECT_EQ(info.id, 55);
    EXPECT_EQ(info.parent, parent);
    EXPECT_EQ(info.owner, 0);
    EXPECT_EQ(info.menu, 0);  // a child's id is no menu
    EXPECT_EQ(info.rect, rect(90, 40, 150, 80));
    EXPECT_EQ(info.client, rect(90, 40, 150, 80));
    // Visible is the window's own state and shown takes the ancestors into account. They agree
    // here and come apart below, once the parent is hidden or minimized.
    EXPECT_EQ(info.visible, 1);
    EXPECT_EQ(info.shown, 1);
    EXPECT_EQ(info.enabled, 1);
    EXPECT_STREQ(info.text, "Kay");

    // A long title is cut to 127 characters.
    const std::string long_title(300, 'T');
    // The title has to lie in emulated memory for the call, and the kit's text helper puts it at
    // offset 0x5000. The record holds 127 characters and the NUL, so 300 are cut without an error.
    w16_SetWindowText(k, text(long_title, 0x5000));
    w16_EnableWindow(k, 0);
    w16_ShowWindow(parent, SW_HIDE);
    ASSERT_EQ(w16q_wnd(k, &info), 1);
    EXPECT_EQ(std::string(info.text), long_title.substr(0, 127));
    EXPECT_EQ(info.enabled, 0);
    EXPECT_EQ(info.visible, 1);
    EXPECT_EQ(info.shown, 0);  // its parent is hidden
    w16_ShowWindow(parent, SW_SHOWNORMAL);
    w16_ShowWindow(parent, SW_MINIMIZE);
    ASSERT_EQ(w16q_wnd(parent, &info), 1);
    // Minimizing affects the children and not the window itself: the parent still counts as shown,
    // while K, asked next, does not.
    EXPECT_EQ(info.shown, 1);  // minimized itself, still shown
    ASSERT_EQ(w16q_wnd(k, &info), 1);
    EXPECT_EQ(info.shown, 0);  // under a minimized parent

    // Focus, activation and capture as the window manager holds them.
    w16_SetFocus(e);
    w16_SetCapture(f);
    EXPECT_EQ(w16q_focus(), e);
    EXPECT_EQ(w16q_capture(), f);
    // Compared with the window manager's own answer, so the check does not depend on which window
    // the focus change made active.
    EXPECT_EQ(w16q_active(), w16_wnd_active());
    w16_ReleaseCapture();
    EXPECT_EQ(w16q_capture(), 0);
    EXPECT_EQ(w16q_wnd_first(k), 0);  // no children
}

// Puts each control into a state that differs from its initial one by sending it messages, then
// reads that state back through the queries.
TEST_F(W16qWnd, ControlsAreReadThroughTheirRecords) {
    const uint16_t button = control("BUTTON", BS_PUSHBUTTON, 10, 10, 60, 24, "OK");
    const uint16_t edit = control("EDIT", WS_BORDER, 10, 40, 120, 24, "hello");
    const uint16_t lb = control("LISTBOX", 0, 10, 70, 120, 48);
    ASSERT_TRUE(button && edit && lb);
    send(button, BM_SETSTATE, 1);
    // The two halves of the parameter become the fixed end and the moving end of the selection, so
    // anchor 1 and caret 3 can be told apart in the record.
    send(edit, EM_SETSEL, 0, make_lparam(1, 3));
    for (const char *t : {"one", "two", "three", "four", "five"})
        send(lb, LB_ADDSTRING, 0, int32_t(far_text(t)));
    // Selection 2 and top index 1 differ from each other and from the count of 5, so an answer
    // taken from the wrong field cannot pass.
    send(lb, LB_SETCURSEL, 2);
    send(lb, LB_SETTOPINDEX, 1);

    ButtonInfo bi;
    ASSERT_EQ(w16q_btn(button, &bi), 1);
    EXPECT_EQ(bi.style, kChild | BS_PUSHBUTTON);
    EXPECT_EQ(bi.pressed, 1);
    EditInfo ei;
    ASSERT_EQ(w16q_edit(edit, &ei), 1);
    EXPECT_STREQ(ei.text, "hello");
    EXPECT_EQ(ei.text_length, 5);
    EXPECT_EQ(ei.anchor, 1);
    EXPECT_EQ(ei.caret, 3);
    EXPECT_EQ(ei.border, 1);
    EXPECT_EQ(w16q_lb_count(lb), 5);
    EXPECT_EQ(w16q_lb_sel(lb), 2);
    EXPECT_EQ(w16q_lb_top(lb), 1);

    struct Item {
        int32_t index, capacity;
        int32_t want;
        const char *text;
        bool counted;
    };
    // The return value is the length actually copied: \"three\" needs capacity 6, and 3 gives
    // \"th\" with length 2. An index outside the list empties the buffer and is counted, while a
    // capacity of 0 or less gives -1, leaves the buffer alone and is not counted.
    const Item items[] = {
        {0, 16, 3, "one", false},
        {2, 16, 5, "three", false},
        {2, 6, 5, "three", false},
        {2, 3, 2, "th", false},
        {4, 1, 0, "", false},
        {5, 16, -1, "", true},
        {-1, 16, -1, "", true},
        {0x7FFFFFFF, 16, -1, "", true},
        {int32_t(0x80000000), 16, -1, "", true},
        {0, 0, -1, nullptr, false},
        {0, -7, -1, nullptr, false},
    };
    for (const Item &it : items) {
        SCOPED_TRACE(testing::Message() << it.index << " " << it.capacity);
        const ObsDiag before = g_diag;
        char buffer[16];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(w16q_lb_item(lb, it.index, buffer, it.capacity), it.want);
        if (it.text == nullptr) {
            EXPECT_EQ(buffer[0], '#');
        } else {
            EXPECT_STREQ(buffer, it.text);
        }
        EXPECT_EQ(counted_since(before).handles, it.counted ? 1u : 0u);
    }

    // A control of another class is no control of the asked kind.
    struct Wrong {
        const char *what;
        std::function<int()> query;
        int fail;
        uint16_t hwnd;
    };
    // These outputs stand outside the table because its functions hold references to them and are
    // called later, in the loop.
    ButtonInfo b2;
    EditInfo e2;
    MsgBoxInfo m2;
    char item[8];
    // The record queries answer 0 for a wrong class and the list box queries -1, since 0 is a
    // valid count, selection or top index. Each of these windows is alive: it is the class that is
    // refused.
    const Wrong wrong[] = {
        {"edit as a button", [&] { return w16q_btn(edit, &b2); }, 0, edit},
        {"list box as a button", [&] { return w16q_btn(lb, &b2); }, 0, lb},
        {"button as an edit", [&] { return w16q_edit(button, &e2); }, 0, button},
        {"parent as an edit", [&] { return w16q_edit(parent, &e2); }, 0, parent},
        {"button as a box", [&] { return w16q_msgbox(button, &m2); }, 0, button},
        {"parent as a box", [&] { return w16q_msgbox(parent, &m2); }, 0, parent},
        {"edit's count", [&] { return w16q_lb_count(edit); }, -1, edit},
        {"button's selection", [&] { return w16q_lb_sel(button); }, -1, button},
        {"parent's top", [&] { return w16q_lb_top(parent); }, -1, parent},
        {"edit's item", [&] { return w16q_lb_item(edit, 0, item, 8); }, -1, edit},
    };
    for (const Wrong &w : wrong) {
        SCOPED_TRACE(w.what);
        const ObsDiag before = g_diag;
        EXPECT_EQ(w.query(), w.fail);
        EXPECT_EQ(counted_since(before).handles, 1u);
        EXPECT_EQ(last_entry().what, w.hwnd);
    }
}

// Runs each query against each handle that names no window. The handles include live objects of
// other kinds, so it does not suffice that a handle is in use.
TEST_F(W16qWnd, HandlesThatNameNoLiveWindowGiveTheFailureValues) {
    make_scene();
    const uint16_t gone = create("CtlParent", kPop, 5, 5, 10, 10);
    // The handle is kept after the window is gone, which gives a value that was right once.
    w16_DestroyWindow(gone);
    const uint16_t dc = w16_CreateCompatibleDC(0);
    const uint16_t brush = w16_CreateSolidBrush(0x00FF0000);
    const uint16_t menu = w16_menu_system(WS_OVERLAPPEDWINDOW, 0);
    uint16_t block = 0;
    ASSERT_NE(vm_block_alloc(16, 0, &block), 0);
    ASSERT_TRUE(dc && brush && menu);
    const std::pair<const char *, uint16_t> handles[] = {
        {"zero", 0},
        {"destroyed window", gone},
        {"device context", dc},
        {"brush", brush},
        {"menu", menu},
        {"global block", block},
        {"odd", 0x2001},
        {"never used", 0x2FFE},
        {"all ones", 0xFFFF},
    };
    // Each query with its failure value; the outputs are checked cleared.
    struct Query {
        const char *name;
        std::function<int(uint16_t)> run;
        int fail;
    };
    const Query queries[] = {
        {"wnd",
         [](uint16_t h) {
             WndInfo w;
             w.window = 0x1234;
             w.text[0] = 'x';
             w.visible = 1;
             const int r = w16q_wnd(h, &w);
             EXPECT_EQ(w.window, 0);
             EXPECT_EQ(w.text[0], 0);
             EXPECT_EQ(w.visible, 0);
             return r;
         },
         0},
        {"vis",
         [](uint16_t h) {
             Rgn r;
             rgn_set(r, rect(0, 0, 9, 9));
             const int v = w16q_wnd_vis(h, &r);
             EXPECT_TRUE(rgn_empty(r));
             return v;
         },
         -1},
        {"client vis",
         [](uint16_t h) {
             Rgn r;
             rgn_set(r, rect(0, 0, 9, 9));
             int32_t x = 0, y = 0;
             const int v = w16q_wnd_client_vis(h, &x, &y, &r);
             EXPECT_TRUE(rgn_empty(r));
             return v;
         },
         -1},
        {"vis skip",
         [this](uint16_t h) {
             Rgn r;
             rgn_set(r, rect(0, 0, 9, 9));
             // The windows in the list are alive, so the single failure counted below can come
             // only from the window asked about.
             const uint16_t list[] = {b, c};
             const int v = w16q_wnd_vis_skip(h, list, 2, &r);
             EXPECT_TRUE(rgn_empty(r));
             return v;
         },
         -1},
        {"client vis skip",
         [this](uint16_t h) {
             Rgn r;
             rgn_set(r, rect(0, 0, 9, 9));
             const uint16_t list[] = {b};
             int32_t x = 0, y = 0;
             const int v = w16q_wnd_client_vis_skip(h, list, 1, &x, &y, &r);
             EXPECT_TRUE(rgn_empty(r));
             return v;
         },
         -1},
        {"button",
         [](uint16_t h) {
             ButtonInfo i;
             i.pressed = 1;
             const int v = w16q_btn(h, &i);
             EXPECT_EQ(i.pressed, 0);
             return v;
         },
         0},
        {"edit",
         [](uint16_t h) {
             EditInfo i;
             i.text_length = 7;
             i.text[0] = 'x';
             const int v = w16q_edit(h, &i);
             EXPECT_EQ(i.text_length, 0);
             EXPECT_EQ(i.text[0], 0);
             return v;
         },
         0},
        {"message box",
         [](uint16_t h) {
             MsgBoxInfo i;
             i.box = 0x1234;
             i.button_count = 3;
             const int v = w16q_msgbox(h, &i);
             EXPECT_EQ(i.box, 0);
             EXPECT_EQ(i.button_count, 0);
             return v;
         },
         0},
        {"list count", [](uint16_t h) { return w16q_lb_count(h); }, -1},
        {"list selection", [](uint16_t h) { return w16q_lb_sel(h); }, -1},
        {"list top", [](uint16_t h) { return w16q_lb_top(h); }, -1},
        {"list item",
         [](uint16_t h) {
             char buffer[8] = "xxxxxxx";
             const int v = w16q_lb_item(h, 0, buffer, 8);
             EXPECT_EQ(buffer[0], 0);
             return v;
         },
         -1},
        {"menu bar",
         [](uint16_t h) {
             uint16_t m = 0x1234;
             W16Rect bar = rect(1, 2, 3, 4);
             W16Rect items[4] = {rect(1, 2, 3, 4), rect(1, 2, 3, 4), rect(1, 2, 3, 4),
                                 rect(1, 2, 3, 4)};
             // Room for four rectangles is given, and the check of the last one shows that the
             // whole array is cleared and not just its first entry.
             const int v = w16q_menu_bar(h, &m, &bar, items, 4);
             EXPECT_EQ(m, 0);
             EXPECT_EQ(bar, W16Rect{});
             EXPECT_EQ(items[3], W16Rect{});
             return v;
         },
         0},
    };
    for (const auto &[what, h] : handles) {
        for (const Query &q : queries) {
            SCOPED_TRACE(testing::Message() << what << " in " << q.name);
            const ObsDiag before = g_diag;
            EXPECT_EQ(q.run(h), q.fail);
            // Exactly one, so a query that looks the handle up through another guarded query must
            // not count the same failure twice.
            EXPECT_EQ(counted_since(before).handles, 1u);
            EXPECT_EQ(counted_since(before).reads, 0u);
            EXPECT_EQ(last_entry().what, h);
        }
        // The walks give nothing and count nothing.
        const ObsDiag before = g_diag;
        // For a walk, 0 is also the ordinary end, so a bad handle simply ends it and is not
        // reported as a failure.
        EXPECT_EQ(w16q_wnd_first(h), 0) << what;
        EXPECT_EQ(w16q_wnd_next(h), 0) << what;
        EXPECT_EQ(g_diag.ring_count, before.ring_count);
    }
}

// ---- GDI objects, the screen, the cursor and drawing on own surfaces ------

constexpr uint32_t rgb_of(int static_entry) {
    // Red is the lowest byte, then green, then blue, the order of a Windows colour value. The
    // entry is an index into the static colours, not a slot of the system palette: entry 19 lies
    // in slot 255.
    return kStaticRgb[static_entry][0] | uint32_t{kStaticRgb[static_entry][1]} << 8 |
           uint32_t{kStaticRgb[static_entry][2]} << 16;
}

class W16qGdi : public CtlTest {
  protected:
    // A LOGPALETTE of three invented colours in emulated memory, made a palette.
    static uint16_t make_palette() {
        // The structure starts with a version word and a count word, then come four bytes per
        // colour. Written as a little-endian dword, 0x00302010 is red 0x10, green 0x20, blue 0x30
        // and flags 0.
        const uint32_t at = vm_addr(kTextSel, 0x1000);
        mem_wr16(at, 0x300);
        mem_wr16(at + 2, 3);
        mem_wr32(at + 4, 0x00302010);
        mem_wr32(at + 8, 0x04605040);
        mem_wr32(at + 12, 0x00907080);
        return w16_CreatePalette(at);
    }
    // A 7 x 5 8-bit bitmap whose pixel i is 100 + i.
    static uint16_t make_bitmap() {
        const uint32_t bits = vm_addr(kTextSel, 0x2400);
        // Rows are stored on word boundaries, so 7 pixels take 8 bytes and the 5 rows 40. Clearing
        // them first gives the padding byte of each row the value 0, which is no pixel value here.
        for (uint32_t i = 0; i < 40; ++i) mem_wr8(bits + i, 0);
        for (uint32_t y = 0; y < 5; ++y) {
            // Rows are 8 bytes apart in memory while the values run on by 7, so reading the bitmap
            // with the wrong row length breaks the sequence 100, 101, 102 and so on.
            for (uint32_t x = 0; x < 7; ++x) mem_wr8(bits + y * 8 + x, 100 + y * 7 + x);
        }
        return w16_CreateBitmap(7, 5, 1, 8, bits);
    }
    static uint16_t make_font(int16_t height) {
        W16LogFont lf;
        lf.height = height;
        lf.weight = 700;
        std::strcpy(lf.face_name, "System");
        const uint32_t at = vm_addr(kTextSel, 0xF000);
        // The font call takes an emulated address, so the structure is filled on the host and
        // copied over as it is.
        mem_write_bytes(at, &lf, sizeof lf);
        return w16_CreateFontIndirect(at);
    }
};

// Puts each handle to all four object queries and expects one answer for a live object of a known
// kind and none otherwise. Brushes and pens are GDI objects as well but have no query here, so
// they count as kNone.
TEST_F(W16qGdi, EachObjectQueryAnswersOnlyForALiveObjectOfItsKind) {
    enum Kind { kNone, kDc, kBitmap, kFont, kPalette };
    const uint16_t mdc = w16_CreateCompatibleDC(0);
    const uint16_t wdc = w16_GetDC(parent);
    const uint16_t dead_dc = w16_CreateCompatibleDC(0);
    w16_DeleteDC(dead_dc);
    const uint16_t bmp = make_bitmap();
    const uint16_t dead_bmp = make_bitmap();
    w16_DeleteObject(dead_bmp);
    const uint16_t font = make_font(16);
    const uint16_t pal = make_palette();
    const uint16_t brush = w16_CreateSolidBrush(rgb_of(3));
    const uint16_t pen = w16_CreatePen(0, 1, rgb_of(1));
    uint16_t block = 0;
    ASSERT_NE(vm_block_alloc(16, 0, &block), 0);
    ASSERT_TRUE(mdc && wdc && bmp && font && pal && brush && pen);
    struct Handle {
        const char *what;
        uint16_t handle;
        Kind kind;
    };
    // Stock objects answer like created ones of their kind. The slot at kStockBase + 2 * 9 lies in
    // the stock range but holds no object, so being in that range must not be enough.
    const Handle handles[] = {
        {"zero", 0, kNone},
        {"a window", parent, kNone},
        {"a memory DC", mdc, kDc},
        {"a window DC", wdc, kDc},
        {"a deleted DC", dead_dc, kNone},
        {"a bitmap", bmp, kBitmap},
        {"a deleted bitmap", dead_bmp, kNone},
        {"a brush", brush, kNone},
        {"a stock brush", w16_GetStockObject(kWhiteBrush), kNone},
        {"a pen", pen, kNone},
        {"a font", font, kFont},
        {"the stock system font", w16_GetStockObject(kSystemFont), kFont},
        {"a palette", pal, kPalette},
        {"the stock palette", w16_GetStockObject(kDefaultPalette), kPalette},
        {"a global block", block, kNone},
        {"an empty stock slot", uint16_t(kStockBase + 2 * 9), kNone},
        {"all ones", 0xFFFF, kNone},
    };
    for (const Handle &h : handles) {
        SCOPED_TRACE(h.what);
        const ObsDiag before = g_diag;
        DcInfo dc;
        dc.kind = 9;
        dc.text_colour = 0xABCDEF;
        BitmapInfo bi;
        bi.width = 9;
        // Any pointer that is not null will do, to see that a failing query resets it. It is not
        // read through.
        bi.pixels = reinterpret_cast<const uint8_t *>(&bi);
        FontInfo fi;
        fi.height = 9;
        fi.face = 9;
        PaletteInfo pi;
        pi.count = 9;
        pi.entries = reinterpret_cast<const uint8_t *>(&pi);
        EXPECT_EQ(w16q_dc(h.handle, &dc), h.kind == kDc ? 1 : 0);
        EXPECT_EQ(w16q_bitmap(h.handle, &bi), h.kind == kBitmap ? 1 : 0);
        EXPECT_EQ(w16q_font(h.handle, &fi), h.kind == kFont ? 1 : 0);
        EXPECT_EQ(w16q_palette(h.handle, &pi), h.kind == kPalette ? 1 : 0);
        if (h.kind != kDc) {
            EXPECT_EQ(dc.kind, 0);
            EXPECT_EQ(dc.text_colour, 0u);
        }
        if (h.kind != kBitmap) {
            EXPECT_EQ(bi.width, 0);
            EXPECT_EQ(bi.pixels, nullptr);
        }
        if (h.kind != kFont) {
            EXPECT_EQ(fi.height, 0);
            EXPECT_EQ(fi.face, 0);
        }
        if (h.kind != kPalette) {
            EXPECT_EQ(pi.count, 0);
            EXPECT_EQ(pi.entries, nullptr);
        }
        // Four queries are made. An object of one of the four kinds is accepted by its own query
        // and refused by the other three; anything else is refused by all four.
        EXPECT_EQ(counted_since(before).handles, h.kind == kNone ? 4u : 3u);
        EXPECT_EQ(last_entry().what, h.handle);
    }
}

TEST_F(W16qGdi, ObjectsAreDescribedAsTheyStand) {
    const uint16_t mdc = w16_CreateCompatibleDC(0);
    const uint16_t bmp = make_bitmap();
    const uint16_t pal = make_palette();
    BitmapInfo bi;
    ASSERT_EQ(w16q_bitmap(bmp, &bi), 1);
    EXPECT_EQ(bi.width, 7);
    EXPECT_EQ(bi.height, 5);
    EXPECT_EQ(bi.bits_per_pixel, 8);
    EXPECT_EQ(bi.owner, 0);
    ASSERT_NE(bi.pixels, nullptr);
    // The pixels come without row padding: the 35 values follow each other directly, although the
    // rows given to CreateBitmap were 8 bytes apart.
    for (int i = 0; i < 35; ++i) EXPECT_EQ(bi.pixels[i], 100 + i) << i;

    // The settings that follow are chosen to differ from one another, so two fields mixed up in
    // the record would be seen. Pen, brush and font are not touched and have to show the stock
    // defaults.
    w16_SelectObject(mdc, bmp);
    w16_SetTextColor(mdc, 0x00112233);
    w16_SetBkColor(mdc, 0x00445566);
    w16_SetBkMode(mdc, 1);
    w16_SetPolyFillMode(mdc, 2);
    w16_SetTextAlign(mdc, 24);
    w16_MoveTo(mdc, 7, -3);
    w16_SelectPalette(mdc, pal, 0);
    DcInfo dc;
    ASSERT_EQ(w16q_dc(mdc, &dc), 1);
    EXPECT_EQ(dc.kind, 1);
    EXPECT_EQ(dc.window, 0);
    EXPECT_EQ(dc.bitmap, bmp);
    EXPECT_EQ(dc.palette, pal);
    EXPECT_EQ(dc.pen, w16_GetStockObject(kBlackPen));
    EXPECT_EQ(dc.brush, w16_GetStockObject(kWhiteBrush));
    EXPECT_EQ(dc.font, w16_GetStockObject(kSystemFont));
    EXPECT_EQ(dc.text_colour, 0x00112233u);
    EXPECT_EQ(dc.bk_colour, 0x00445566u);
    EXPECT_EQ(dc.bk_mode, 1);
    EXPECT_EQ(dc.poly_fill_mode, 2);
    EXPECT_EQ(dc.text_align, 24);
    EXPECT_EQ(dc.cur_x, 7);
    EXPECT_EQ(dc.cur_y, -3);
    // The record is a snapshot, so the bitmap has to be asked about again to see that it now
    // belongs to the device context.
    ASSERT_EQ(w16q_bitmap(bmp, &bi), 1);
    EXPECT_EQ(bi.owner, mdc);
    const uint16_t wdc = w16_GetDC(parent);
    ASSERT_EQ(w16q_dc(wdc, &dc), 1);
    EXPECT_EQ(dc.kind, 2);
    EXPECT_EQ(dc.window, parent);

    // A created font keeps its LOGFONT; a stock font has none. The kit's
    // system face is 16 pixels high with an ascent of 13.
    const uint16_t font = make_font(16);
    FontInfo fi;
    ASSERT_EQ(w16q_font(font, &fi), 1);
    EXPECT_EQ(fi.face, w16_font_face_of(font));
    EXPECT_EQ(fi.logfont.height, 16);
    EXPECT_EQ(fi.logfont.weight, 700);
    EXPECT_STREQ(fi.logfont.face_name, "System");
    EXPECT_EQ(fi.height, 16);
    EXPECT_EQ(fi.ascent, 13);
    ASSERT_EQ(w16q_font(w16_GetStockObject(kSystemFont), &fi), 1);
    // The metrics are given for both fonts, but the LOGFONT of a stock font stays zero. A caller
    // cannot tell the two apart by height and ascent.
    EXPECT_EQ(fi.logfont.height, 0);
    EXPECT_EQ(fi.logfont.face_name[0], 0);
    EXPECT_EQ(fi.height, 16);
    EXPECT_EQ(fi.ascent, 13);

    // A palette's entries, and its slots once realized.
    PaletteInfo pi;
    ASSERT_EQ(w16q_palette(pal, &pi), 1);
    EXPECT_EQ(pi.count, 3);
    // Red, green, blue and flags for each entry. The 4 in the second group is the flag byte passed
    // at creation, handed back unchanged.
    const uint8_t want[] = {0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 4, 0x80, 0x70, 0x90, 0};
    EXPECT_EQ(std::vector<uint8_t>(pi.entries, pi.entries + 12),
              std::vector<uint8_t>(want, want + 12));
    EXPECT_EQ(pi.realized, 0);
    const uint16_t sdc = w16_GetDC(0);
    w16_SelectPalette(sdc, pal, 0);
    // Slots in the system palette are assigned only by realizing, which needs the palette selected
    // into a screen device context first.
    w16_RealizePalette(sdc);
    ASSERT_EQ(w16q_palette(pal, &pi), 1);
    EXPECT_EQ(pi.realized, 1);
    const uint8_t *system = w16q_system_rgb();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const int slot = pi.slots[i];
        // Slots 0 to 9 and 246 to 255 are kept for the 20 static colours, so the palette's own
        // colours have to land in between.
        EXPECT_GE(slot, 10);
        EXPECT_LT(slot, 246);
        // The system table has three bytes per slot while a palette has four per entry, hence the
        // different factors.
        EXPECT_EQ(system[slot * 3], want[i * 4]);
        EXPECT_EQ(system[slot * 3 + 1], want[i * 4 + 1]);
        EXPECT_EQ(system[slot * 3 + 2], want[i * 4 + 2]);
    }
    EXPECT_EQ(system[0], kStaticRgb[0][0]);
    // The blue byte of slot 255, the very last one of the 768, compared with the last static
    // colour.
    EXPECT_EQ(system[255 * 3 + 2], kStaticRgb[19][2]);

    int32_t width = 0, height = 0;
    EXPECT_EQ(w16q_screen(&width, &height), w16_screen());
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
}

// Having no cursor or no outline is an ordinary state and not a bad handle, so both give 0 and
// leave the counters alone.
TEST_F(W16qGdi, TheCursorAndTheMoveOutlineAreGivenOnlyWhenThere) {
    w16_SetCursor(0);
    CursorInfo ci;
    ci.cursor = 0x1234;
    ci.resource_id = 7;
    const ObsDiag before = g_diag;
    EXPECT_EQ(w16q_cursor(&ci), 0);
    EXPECT_EQ(ci.cursor, 0);
    EXPECT_EQ(ci.resource_id, 0);
    const uint16_t arrow = w16_LoadCursor(0, kIdcFirst);
    ASSERT_NE(arrow, 0);
    w16_SetCursor(arrow);
    ASSERT_EQ(w16q_cursor(&ci), 1);
    EXPECT_EQ(ci.cursor, arrow);
    // The cursor was loaded without an instance, and the record says so with 0 beside the resource
    // number.
    EXPECT_EQ(ci.instance, 0);
    EXPECT_EQ(ci.resource_id, kIdcFirst);
    W16Rect r = rect(1, 2, 3, 4);
    int32_t w = 9;
    EXPECT_EQ(w16q_sys_track(&r, &w), 0);
    EXPECT_EQ(g_diag.ring_count, before.ring_count);  // neither counts
}

// Each row changes one thing in a request that would otherwise succeed. Refusal must come before
// any drawing, as several of these surfaces describe far more memory than the buffer holds.
TEST_F(W16qGdi, DrawingRequestsOutsideSixteenBitsOrOnABadSurfaceAreRefused) {
    std::vector<uint8_t> pixels(32 * 24, 0xEE);
    const DrawSurface good{pixels.data(), 32, 24, 32, 0};
    struct Case {
        const char *what;
        DrawSurface surface;
        bool null_surface;
        std::function<void(DrawReplay &)> change;
    };
    const auto none = [](DrawReplay &) {};
    // The limits apply after the origin is added: 1000 + 32000 = 33000 is above 32767, and -30000
    // - 5000 = -35000 is below -32768. Coordinates the operation does not use are held to the same
    // limits, as with 200 + 32600 = 32800 and -10 - 32760 = -32770.
    const Case cases[] = {
        {"no surface", good, true, none},
        {"no pixels", {nullptr, 32, 24, 32, 0}, false, none},
        {"monochrome", {pixels.data(), 32, 24, 32, 1}, false, none},
        {"no width", {pixels.data(), 0, 24, 32, 0}, false, none},
        {"negative height", {pixels.data(), 32, -1, 32, 0}, false, none},
        {"too wide", {pixels.data(), 32768, 1, 32768, 0}, false, none},
        {"too high", {pixels.data(), 1, 32768, 1, 0}, false, none},
        {"stride below the width", {pixels.data(), 32, 24, 31, 0}, false, none},
        {"stride x height beyond 2^31", {pixels.data(), 32, 2, 0x7FFFFFFF, 0}, false, none},
        {"origin beyond 16 bits", good, false, [](DrawReplay &q) { q.origin_x = 40000; }},
        {"origin below 16 bits", good, false, [](DrawReplay &q) { q.origin_y = -32769; }},
        {"rectangle moved beyond 16 bits", good, false,
         [](DrawReplay &q) {
             q.origin_x = 1000;
             q.rect.right = 32000;
         }},
        {"line end beyond 16 bits", good, false,
         [](DrawReplay &q) {
             q.op = kReplayLine;
             q.x2 = 40000;
         }},
        {"line start moved below 16 bits", good, false,
         [](DrawReplay &q) {
             q.op = kReplayLine;
             q.origin_y = -30000;
             q.y1 = -5000;
         }},
        {"text origin beyond 16 bits", good, false,
         [](DrawReplay &q) {
             q.op = kReplayTextOut;
             q.text = "x";
             q.length = 1;
             q.x1 = -40000;
         }},
        {"a point the fill does not use, beyond 16 bits", good, false,
         [](DrawReplay &q) { q.x2 = 40000; }},
        {"a rectangle the line does not use, moved beyond 16 bits", good, false,
         [](DrawReplay &q) {
             q.op = kReplayLine;
             q.origin_y = 200;
             q.rect.bottom = 32600;
         }},
        {"a point DrawText does not use, moved below 16 bits", good, false,
         [](DrawReplay &q) {
             q.op = kReplayDrawText;
             q.text = "x";
             q.length = 1;
             q.origin_x = -10;
             q.x1 = -32760;
         }},
        {"no such op", good, false, [](DrawReplay &q) { q.op = 9; }},
        {"op 0", good, false, [](DrawReplay &q) { q.op = 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DrawReplay q;
        q.op = kReplayFill;
        q.rect = rect(0, 0, 8, 8);
        q.colour = 7;
        // The result fields are filled before the call, so the checks show that a refused request
        // clears them and leaves nothing from an earlier use.
        q.result = 5;
        q.dt_out = 5;
        q.touched = rect(1, 1, 2, 2);
        // Applied after the valid defaults, so a case overrides just the fields it names.
        c.change(q);
        EXPECT_EQ(w16q_draw_on(c.null_surface ? nullptr : &c.surface, &q), -1);
        EXPECT_EQ(q.result, 0);
        EXPECT_EQ(q.dt_out, 0);
        EXPECT_EQ(q.touched, W16Rect{});
    }
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t p) { return p == 0xEE; }));
    // The widest surface is taken.
    std::vector<uint8_t> row(32767, 0);
    const DrawSurface wide{row.data(), 32767, 1, 32767, 0};
    DrawReplay q;
    q.op = kReplayFill;
    q.rect = rect(32760, 0, 32767, 1);
    q.colour = 4;
    EXPECT_EQ(w16q_draw_on(&wide, &q), 1);
    EXPECT_EQ(row[32766], 4);
    EXPECT_EQ(row[32759], 0);
}

// The surface as rows of characters: '.' for the untouched value 0xEE, else
// the hex digit of the value's low four bits.
std::vector<std::string> rows_of(const std::vector<uint8_t> &pixels, int width) {
    std::vector<std::string> out;
    // Expects the size to be a whole number of rows, as with the surfaces used here; a last
    // partial row would be read beyond the end.
    for (size_t y = 0; y * width < pixels.size(); ++y) {
        std::string r;
        for (int x = 0; x < width; ++x) {
            const uint8_t v = pixels[y * width + x];
            // Just the low four bits are shown, so values such as 3 and 0x13 look alike. The
            // colours drawn in these tests are below 16, which keeps the pictures unambiguous.
            r.push_back(v == 0xEE ? '.' : "0123456789ABCDEF"[v & 15]);
        }
        out.push_back(r);
    }
    return out;
}

TEST_F(W16qGdi, DrawingLandsOnTheCallersSurfaceOnlyAndIsClipped) {
    // Taken before anything is drawn, and the recorded events and draws are emptied, so that at
    // the end even a single trace in the emulated world would show.
    const std::vector<uint8_t> screen_before = screen_copy();
    events.clear();
    draws.clear();
    std::vector<uint8_t> pixels(12 * 8, 0xEE);
    const DrawSurface surface{pixels.data(), 12, 8, 12, 0};
    const uint16_t brush = w16_CreateSolidBrush(rgb_of(3));
    const uint16_t pen = w16_CreatePen(0, 1, rgb_of(1));
    // The return value separates three results: 1 when pixels were drawn, 0 when clipping left
    // nothing, and -1 when the request was refused. The touched rectangle is what remains after
    // clipping, not what was asked for.
    struct Case {
        const char *what;
        std::function<void(DrawReplay &)> set;
        int want;
        W16Rect touched;
        std::vector<std::string> rows;
        uint32_t counted;
    };
    const Case cases[] = {
        {"a fill moved by the origin",
         [](DrawReplay &q) {
             // The rectangle (2,1)-(6,4) moved by (1,2) becomes (3,3)-(7,6), which is four columns
             // and three rows in the picture.
             q.op = kReplayFill;
             q.origin_x = 1;
             q.origin_y = 2;
             q.rect = rect(2, 1, 6, 4);
             q.colour = 7;
         },
         1,
         rect(3, 3, 7, 6),
         {"............", "............", "............", "...7777.....", "...7777.....",
          "...7777.....", "............", "............"},
         0},
        {"clipped by the request",
         [](DrawReplay &q) {
             // The clip is narrower than the rectangle on all sides, so the result is the clip
             // itself. Cases that set no clip are limited by the surface alone.
             q.op = kReplayFill;
             q.clip = rect(4, 1, 6, 3);
             q.rect = rect(0, 0, 12, 8);
             q.colour = 9;
         },
         1,
         rect(4, 1, 6, 3),
         {"............", "....99......", "....99......", "............", "............",
          "............", "............", "............"},
         0},
        {"clipped by the surface",
         [](DrawReplay &q) {
             // Reaches out on the left, right and bottom; cut to the 12 x 8 surface, it leaves
             // (0,6)-(12,8).
             q.op = kReplayFill;
             q.rect = rect(-5, 6, 30, 30);
             q.colour = 2;
         },
         1,
         rect(0, 6, 12, 8),
         {"............", "............", "............", "............", "............",
          "............", "222222222222", "222222222222"},
         0},
        {"a clip entirely outside",
         [](DrawReplay &q) {
             q.op = kReplayFill;
             q.clip = rect(40, 40, 50, 50);
             q.rect = rect(0, 0, 12, 8);
             q.colour = 2;
         },
         0,
         W16Rect{},
         {"............", "............", "............", "............", "............",
          "............", "............", "............"},
         0},
        {"a fill off the surface",
         [](DrawReplay &q) {
             q.op = kReplayFill;
             q.rect = rect(20, 0, 30, 8);
             q.colour = 2;
         },
         0,
         W16Rect{},
         {"............", "............", "............", "............", "............",
          "............", "............", "............"},
         0},
        {"a frame with a brush",
         [brush](DrawReplay &q) {
             // The frame is one pixel thick and takes the brush's colour, static entry 3, which
             // appears in the picture as 3 and not as the 9 given beside it.
             q.op = kReplayFrame;
             q.rect = rect(1, 1, 6, 5);
             q.brush = brush;
             q.colour = 9;  // not used: the brush gives the colour
         },
         1,
         rect(1, 1, 6, 5),
         {"............", ".33333......", ".3...3......", ".3...3......", ".33333......",
          "............", "............", "............"},
         0},
        {"a pen given as the brush",
         [pen](DrawReplay &q) {
             // A live GDI object of the wrong kind. The request is refused and counted, and it
             // does not fall back to the plain colour.
             q.op = kReplayFill;
             q.rect = rect(1, 1, 6, 5);
             q.brush = pen;
         },
         -1,
         W16Rect{},
         {"............", "............", "............", "............", "............",
          "............", "............", "............"},
         1},
        {"a line, its end left out",
         [](DrawReplay &q) {
             // From x = 2 to x = 9 without the end point gives the seven pixels 2 to 8, and a
             // touched rectangle one row high.
             q.op = kReplayLine;
             q.x1 = 2;
             q.y1 = 7;
             q.x2 = 9;
             q.y2 = 7;
             q.colour = 5;
             q.line_width = 1;
         },
         1,
         rect(2, 7, 9, 8),
         {"............", "............", "............", "............", "............",
          "............", "............", "..5555555..."},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::fill(pixels.begin(), pixels.end(), 0xEE);
        const ObsDiag before = g_diag;
        DrawReplay q;
        c.set(q);
        EXPECT_EQ(w16q_draw_on(&surface, &q), c.want);
        EXPECT_EQ(q.touched, c.touched);
        EXPECT_EQ(rows_of(pixels, 12), c.rows);
        EXPECT_EQ(counted_since(before).handles, c.counted);
        if (c.counted != 0) {
            // The ring names the handle that was refused, here the pen passed in the brush field.
            EXPECT_EQ(last_entry().what, q.brush);
        }
    }
    // Nothing reached the emulated screen or the observation.
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(screen_copy(), screen_before);
}

TEST_F(W16qGdi, TextIsDrawnInTheRequestsColoursAndABadFontOrTextIsCounted) {
    std::vector<uint8_t> pixels(24 * 18, 0xEE);
    const DrawSurface surface{pixels.data(), 24, 18, 24, 0};
    events.clear();
    // "ab": cells 4 and 5 wide (2 + c % 5), solid above row 13 of 16.
    DrawReplay q;
    q.op = kReplayTextOut;
    q.x1 = 1;
    q.y1 = 1;
    q.text = "ab";
    q.length = 2;
    q.colour = 5;
    q.bk_colour = 6;
    q.opaque = 1;
    ASSERT_EQ(w16q_draw_on(&surface, &q), 1);
    // The two cells are 4 and 5 pixels wide and 16 high, so from (1,1) they reach (10,17).
    EXPECT_EQ(q.touched, rect(1, 1, 10, 17));
    const std::vector<std::string> rows = rows_of(pixels, 24);
    for (int y = 0; y < 18; ++y) {
        SCOPED_TRACE(y);
        // The cell starts at row 1. The 13 rows above the baseline, 1 to 13, are ink in the text
        // colour, and rows 14 to 16 show the background colour because the request is opaque.
        const char want = y < 1 || y >= 17 ? '.' : y < 14 ? '5' : '6';
        EXPECT_EQ(rows[size_t(y)], "." + std::string(9, want) + std::string(14, '.'));
    }
    // DrawText in its rectangle, centred (DT_CENTER 1); the widest line comes back.
    std::fill(pixels.begin(), pixels.end(), 0xEE);
    // Starts from a fresh request, so opaque, the colours and the former results do not carry
    // over. That is what makes the second text transparent.
    q = DrawReplay{};
    q.op = kReplayDrawText;
    q.rect = rect(0, 0, 24, 18);
    q.dt_format = 1;
    q.text = "ab";
    q.length = 2;
    q.colour = 8;
    ASSERT_EQ(w16q_draw_on(&surface, &q), 1);
    EXPECT_EQ(q.dt_out, 9);
    // The text is 9 wide in a rectangle of 24, so it starts at 15 / 2 = 7 and leaves 8 pixels on
    // the right.
    EXPECT_EQ(q.touched.left, (24 - 9) / 2);
    EXPECT_EQ(rows_of(pixels, 24)[0],
              std::string(7, '.') + std::string(9, '8') + std::string(8, '.'));
    EXPECT_EQ(rows_of(pixels, 24)[14], std::string(24, '.'));  // transparent

    // Only the first 512 characters are drawn.
    std::vector<uint8_t> wide_pixels(4000 * 16, 0xEE);
    const DrawSurface wide{wide_pixels.data(), 4000, 16, 4000, 0};
    const std::string many(600, 'd');  // 'd' is 2 + 100 % 5 = 2 pixels wide
    q = DrawReplay{};
    q.op = kReplayTextOut;
    q.text = many.c_str();
    q.length = 600;
    q.colour = 3;
    ASSERT_EQ(w16q_draw_on(&wide, &q), 1);
    EXPECT_EQ(q.touched.right, 1024);

    // A font handle that is no font, no text or a negative length: refused and counted.
    const uint16_t brush = w16_CreateSolidBrush(rgb_of(3));
    struct Bad {
        const char *what;
        uint16_t font;
        const char *text;
        int32_t length;
    };
    // The last two rows have no bad handle: the missing text or negative length is still counted
    // under the handle counter, and the ring entry shows the font field, which is 0.
    const Bad bad[] = {
        {"a brush as the font", brush, "ab", 2},
        {"a deleted font",
         [this] {
             const uint16_t f = make_font(16);
             w16_DeleteObject(f);
             return f;
         }(),
         "ab", 2},
        {"no text", 0, nullptr, 2},
        {"a negative length", 0, "ab", -1},
    };
    for (const Bad &b : bad) {
        for (int32_t op : {kReplayTextOut, kReplayDrawText}) {
            SCOPED_TRACE(testing::Message() << b.what << " op " << op);
            std::fill(pixels.begin(), pixels.end(), 0xEE);
            const ObsDiag before = g_diag;
            q = DrawReplay{};
            q.op = op;
            q.rect = rect(0, 0, 24, 18);
            q.font = b.font;
            q.text = b.text;
            q.length = b.length;
            EXPECT_EQ(w16q_draw_on(&surface, &q), -1);
            EXPECT_EQ(q.touched, W16Rect{});
            EXPECT_EQ(counted_since(before).handles, 1u);
            EXPECT_EQ(last_entry().what, b.font);
            // Row 2 would carry ink if either operation had drawn, as the text cells start at the
            // top of the surface here.
            EXPECT_EQ(rows_of(pixels, 24)[2], std::string(24, '.'));
        }
    }
    EXPECT_TRUE(events.empty());
}

// A colour lookup draws nothing, so it is the one operation that takes a null surface. The slot
// comes back in the result field.
TEST_F(W16qGdi, AColourIsLookedUpWithoutASurface) {
    const uint16_t pal = make_palette();
    const uint16_t sdc = w16_GetDC(0);
    // The palette must be realized before the table below is built, since its expected slots are
    // read from the palette record.
    w16_SelectPalette(sdc, pal, 0);
    w16_RealizePalette(sdc);
    PaletteInfo pi;
    ASSERT_EQ(w16q_palette(pal, &pi), 1);
    struct Case {
        const char *what;
        uint32_t colour;
        uint16_t palette;
        int32_t slot;
    };
    // The high byte chooses the rule: 0 is a plain RGB value, 1 an index into the palette and 2 an
    // RGB value to be matched in the palette. The third row is the palette's own first colour, but
    // given as plain RGB it has to end in a static slot, marked here by -1.
    const Case cases[] = {
        {"a static colour", rgb_of(4), 0, 4},
        {"the last static colour", rgb_of(19), 0, 255},
        {"a palette colour as plain RGB matches statics only", 0x00302010, pal, -1},
        {"a palette index", 0x01000001, pal, pi.slots[1]},
        {"a palette RGB", 0x02907080, pal, pi.slots[2]},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DrawReplay q;
        q.op = kReplayColour;
        q.lookup = c.colour;
        q.palette = c.palette;
        q.touched = rect(1, 1, 2, 2);
        EXPECT_EQ(w16q_draw_on(nullptr, &q), 1);
        if (c.slot >= 0) {
            EXPECT_EQ(q.result, c.slot);
        } else {
            // Which static colour is nearest is left open; the slot just has to be one of the
            // first ten or last ten.
            EXPECT_TRUE(q.result < 10 || q.result >= 246) << q.result;
        }
        EXPECT_EQ(q.touched, W16Rect{});
    }
}

// ---- Menus, menu tracking, message boxes and the move outline -------------

class W16qMenu : public MenuKit {
  protected:
    // The window, its menu bar and the popup under the bar's first item. The popup has no number
    // in the resource; its handle is known only after the window has loaded the menu.
    uint16_t w = 0, bar = 0, game = 0;

    void SetUp() override {
        MenuKit::SetUp();
        // The popup holds a command with a shortcut text, a separator and a grayed item, and the
        // bar a second entry that is a plain command. The cases below refer to these by index.
        load_menus({{128, menu_resource({popup("&Game", {item("&New\tCtrl+N", 101), separator(),
                                                         item("E&xit", 102, MF_GRAYED)}),
                                         item("&Help", 900)})}});
        register_menu_class("Game", 128);
        register_class("Plain", 0, 0, 6);
        w = create("Game", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 380, 280);
        ASSERT_NE(w, 0);
        bar = w16_GetMenu(w);
        // For an item that opens a popup, the id is the popup's menu handle.
        game = static_cast<uint16_t>(w16_menu_item_id(bar, 0));
        pump();
        take();
        // Creating the window has caused messages and events. They are worked off and dropped
        // here, so the tests see just what they set off themselves.
        events.clear();
    }
    // The bar's rectangle and its items' as the window manager lays them out.
    std::vector<W16Rect> bar_items(W16Rect *bar_rect) const {
        W16Rect items[8];
        const int n = w16_wnd_menu_bar(w, bar_rect, items, 8);
        // The count can be negative when there is no bar, and the end pointer would then lie
        // before the start, hence the lower bound of 0.
        return std::vector<W16Rect>(items, items + std::max(n, 0));
    }
};

TEST_F(W16qMenu, TheMenuBarAndItsItemsAreFoundWhereTheWindowShowsThem) {
    W16Rect bar_rect;
    const std::vector<W16Rect> laid_out = bar_items(&bar_rect);
    ASSERT_EQ(laid_out.size(), 2u);
    uint16_t menu = 0;
    W16Rect got_bar;
    W16Rect items[8];
    // Filled with a value that is no real layout, to show that the unused places are cleared and
    // do not keep what was there.
    std::fill(std::begin(items), std::end(items), rect(1, 2, 3, 4));
    EXPECT_EQ(w16q_menu_bar(w, &menu, &got_bar, items, 8), 2);
    EXPECT_EQ(menu, bar);
    EXPECT_EQ(got_bar, bar_rect);
    EXPECT_EQ(got_bar.left, client_rect_screen(w).left);
    EXPECT_EQ(items[0], laid_out[0]);
    EXPECT_EQ(items[1], laid_out[1]);
    for (int i = 2; i < 8; ++i) EXPECT_EQ(items[i], W16Rect{}) << i;  // the rest start as 0
    EXPECT_EQ(items[0].left, got_bar.left);
    EXPECT_EQ(items[1].left, items[0].right);
    W16Rect one[1];
    // With room for one the query returns 1, the number written, and not the 2 items of the bar. A
    // caller cannot learn from it that there were more.
    EXPECT_EQ(w16q_menu_bar(w, &menu, &got_bar, one, 1), 1);
    EXPECT_EQ(one[0], laid_out[0]);

    // No menu, no room: 0 and nothing counted.
    const uint16_t plain = create("Plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 200, 100);
    const ObsDiag before = g_diag;
    struct NoBar {
        const char *what;
        uint16_t hwnd;
        int capacity;
        bool items;
    };
    const NoBar no_bar[] = {
        {"a window without a menu", plain, 8, true},
        {"no room", w, 0, true},
        {"negative room", w, -4, true},
        {"no item array", w, 8, false},
    };
    for (const NoBar &c : no_bar) {
        SCOPED_TRACE(c.what);
        menu = 0x1234;
        got_bar = rect(1, 2, 3, 4);
        std::fill(std::begin(items), std::end(items), rect(1, 2, 3, 4));
        EXPECT_EQ(w16q_menu_bar(c.hwnd, &menu, &got_bar, c.items ? items : nullptr, c.capacity), 0);
        EXPECT_EQ(menu, 0);
        EXPECT_EQ(got_bar, W16Rect{});
        // The array is cleared even when there is no bar, but only as far as the caller gave room:
        // with a capacity of 0 or less, or no array, nothing may be written.
        const bool cleared = c.items && c.capacity > 0;  // the given room starts as 0
        EXPECT_EQ(items[0], cleared ? W16Rect{} : rect(1, 2, 3, 4));
        EXPECT_EQ(items[7], cleared ? W16Rect{} : rect(1, 2, 3, 4));
    }
    EXPECT_EQ(g_diag.ring_count, before.ring_count);

    struct Case {
        const char *what;
        uint16_t menu;
        int32_t index;
        int want;
        uint16_t flags, id;
        const char *text, *display;
        int16_t mnemonic;
        bool on_screen;
        W16Rect rect;
    };
    // The display text leaves out the ampersand and what follows the tab. The mnemonic is the
    // position of the marked letter in the display text: \"E&xit\" becomes \"Exit\" with 1, and -1
    // stands for none.
    const Case cases[] = {
        {"a bar popup", bar, 0, 1, MF_POPUP, game, "&Game", "Game", 0, true, laid_out[0]},
        {"a bar command", bar, 1, 1, 0, 900, "&Help", "Help", 0, true, laid_out[1]},
        {"a popup item, not shown", game, 0, 1, 0, 101, "&New\tCtrl+N", "New", 0, false, {}},
        {"a grayed item", game, 2, 1, MF_GRAYED, 102, "E&xit", "Exit", 1, false, {}},
        {"past the last item", game, 3, 0, 0, 0, "", "", -1, false, {}},
        {"a negative index", bar, -1, 0, 0, 0, "", "", -1, false, {}},
        {"a huge index", bar, 0x7FFFFFFF, 0, 0, 0, "", "", -1, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ObsDiag b4 = g_diag;
        MenuItemInfo info;
        info.id = 0x5555;
        info.on_screen = 1;
        info.rect = rect(1, 1, 2, 2);
        EXPECT_EQ(w16q_menu_item(c.menu, c.index, &info), c.want);
        EXPECT_EQ(info.flags, c.flags);
        EXPECT_EQ(info.id, c.id);
        EXPECT_STREQ(info.text, c.text);
        EXPECT_STREQ(info.display, c.display);
        EXPECT_EQ(info.mnemonic, c.mnemonic);
        EXPECT_EQ(info.on_screen, c.on_screen ? 1 : 0);
        EXPECT_EQ(info.rect, c.rect);
        // An index outside the menu gives 0 and a cleared record but is not counted, unlike an
        // index outside a list box. Just a handle that is no menu is counted, as shown below.
        EXPECT_EQ(g_diag.ring_count, b4.ring_count);  // none of these counts
    }
    // A separator is an item with empty text.
    MenuItemInfo sep;
    EXPECT_EQ(w16q_menu_item(game, 1, &sep), 1);
    // The query returns 1 for a separator, so a caller has to look at the flags and not at the
    // empty text to tell it from a missing item.
    EXPECT_EQ(sep.flags, MF_SEPARATOR);
    EXPECT_EQ(sep.id, 0);
    EXPECT_STREQ(sep.display, "");
    EXPECT_EQ(sep.mnemonic, -1);
    EXPECT_EQ(sep.on_screen, 0);

    // Handles that are no menu are counted.
    const uint16_t dc = w16_GetDC(w);
    for (uint16_t h : {uint16_t(0), w, dc, uint16_t(0x2FFE), uint16_t(0xFFFF)}) {
        SCOPED_TRACE(h);
        const ObsDiag b4 = g_diag;
        MenuItemInfo info;
        info.id = 0x5555;
        EXPECT_EQ(w16q_menu_item(h, 0, &info), 0);
        EXPECT_EQ(info.id, 0);
        EXPECT_EQ(info.mnemonic, -1);
        EXPECT_EQ(counted_since(b4).handles, 1u);
        EXPECT_EQ(last_entry().what, h);
    }

    // A hidden window shows no bar: its items are off the screen.
    w16_ShowWindow(w, SW_HIDE);
    MenuItemInfo info;
    EXPECT_EQ(w16q_menu_item(bar, 1, &info), 1);
    // The item still exists and is described, but it has no place on the screen while its window
    // is hidden. The bar query gives 0 for the same reason.
    EXPECT_EQ(info.on_screen, 0);
    EXPECT_EQ(info.rect, W16Rect{});
    EXPECT_EQ(w16q_menu_bar(w, &menu, &got_bar, items, 8), 0);
}

// Menu tracking runs in a loop of its own until the menu closes, so its state can be read only
// from a callback inside that loop. The values are saved there and checked once the loop has
// ended.
TEST_F(W16qMenu, TrackingIsReadWhileItRunsAndNotAfter) {
    MenuTrackInfo during;
    MenuItemInfo item_during;
    std::vector<int> saved_answers;
    W16Rect saved_rect{};
    W16Rect popup_rect{};
    bool asked = false;
    answer = [&](const Seen &s, uint32_t *) {
        // Waits for the moment when command 101 is selected, which is when the popup is open with
        // its first item highlighted. The flag keeps later selections from overwriting the saved
        // values.
        if (asked || s.message != WM_MENUSELECT || s.wparam != 101) return false;
        asked = true;
        EXPECT_EQ(w16q_menu_state(&during), 1);
        EXPECT_EQ(w16q_menu_item(game, 0, &item_during), 1);
        // Includes levels below, at and beyond the valid ones. Just level 1, the open popup, has
        // saved pixels: the bar at level 0 is part of the window and covers nothing.
        for (int32_t level : {-1, 0, 1, 2, 3, 4, 1000}) {
            W16Rect r{};
            const uint8_t *pixels = nullptr;
            const int got = w16q_menu_saved(level, &r, &pixels);
            saved_answers.push_back(got);
            if (got == 1) {
                saved_rect = r;
                EXPECT_NE(pixels, nullptr);
            }
        }
        popup_rect = during.level[1].rect;
        return false;
    };
    // The keys are put in before pump runs: open the bar, open the popup with its first item
    // selected, then two escapes to close both. Without the escapes the loop would have no key to
    // end it.
    press(VK_MENU);
    press(VK_DOWN);
    press(VK_ESCAPE);
    press(VK_ESCAPE);
    pump();
    ASSERT_TRUE(asked);
    W16Rect bar_rect;
    const std::vector<W16Rect> laid_out = bar_items(&bar_rect);
    EXPECT_EQ(during.window, w);
    EXPECT_EQ(during.popups, 1);
    EXPECT_EQ(during.bar, bar_rect);
    EXPECT_EQ(during.level[0].menu, bar);
    EXPECT_EQ(during.level[0].rect, bar_rect);
    EXPECT_EQ(during.level[1].menu, game);
    EXPECT_EQ(during.level[1].items, 3);
    EXPECT_EQ(during.level[1].selected, 0);
    EXPECT_EQ(during.level[2].menu, 0);
    EXPECT_EQ(during.level[2].selected, 0);  // levels not open stay zero
    EXPECT_EQ(during.mouse, 0);
    // The popup's item is on the screen, where the tracking drew it.
    EXPECT_EQ(item_during.on_screen, 1);
    // The item query and the tracking state are two ways to the same rectangle, and they have to
    // agree while the popup is shown.
    EXPECT_EQ(item_during.rect, during.level[1].item);
    EXPECT_GE(item_during.rect.top, popup_rect.top);
    EXPECT_LE(item_during.rect.bottom, popup_rect.bottom);
    // One answer for each level tried, in the order -1, 0, 1, 2, 3, 4, 1000.
    EXPECT_EQ(saved_answers, (std::vector<int>{0, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(saved_rect.left, popup_rect.left);
    EXPECT_EQ(saved_rect.top, popup_rect.top);

    // Afterwards: nothing tracked, the record cleared, nothing counted.
    const ObsDiag before = g_diag;
    MenuTrackInfo after;
    // Old values are put into the record first, in the window and in two levels, to see that the
    // query clears them when nothing is tracked.
    after.window = 0x1234;
    after.level[1].menu = 0x1234;
    after.level[2].selected = 5;
    EXPECT_EQ(w16q_menu_state(&after), 0);
    EXPECT_EQ(after.window, 0);
    EXPECT_EQ(after.level[1].menu, 0);
    EXPECT_EQ(after.level[2].selected, 0);
    W16Rect r{};
    const uint8_t *pixels = nullptr;
    EXPECT_EQ(w16q_menu_saved(1, &r, &pixels), 0);
    MenuItemInfo info;
    EXPECT_EQ(w16q_menu_item(game, 0, &info), 1);
    EXPECT_EQ(info.on_screen, 0);
    EXPECT_EQ(g_diag.ring_count, before.ring_count);
}

TEST_F(W16qMenu, TheMoveOutlineIsGivenWhileItIsShown) {
    W16Rect during{};
    int32_t width = 0;
    int answered = -1;
    // The outline exists only while the move loop runs, so it is read from the event that reports
    // it as shown, with the value 1.
    on_event = [&](const ObsEvent &e) {
        if (e.kind == OBS_SYS_TRACK && e.p.menu.value == 1)
            answered = w16q_sys_track(&during, &width);
    };
    // Queued before the command is sent, because the call below does not return until the move has
    // ended, and the escape is what ends it.
    press(VK_ESCAPE);
    w16_SendMessage(w, WM_SYSCOMMAND, SC_MOVE, 0);
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(during, window_rect(w));
    EXPECT_EQ(width, 3);
    EXPECT_EQ(w16q_sys_track(&during, &width), 0);
}

TEST_F(W16qMenu, AMessageBoxIsReadOnlyWhileItIsShown) {
    uint16_t box = 0;
    int answered = -1, owner_answer = -1;
    MsgBoxInfo info;
    on_event = [&](const ObsEvent &e) {
        if (e.kind != OBS_WND_SHOW || box != 0) return;
        MsgBoxInfo probe;
        // Uses the unguarded function to find out whether the shown window is the box. The buttons
        // and other windows are shown too, and asking the guarded query about them would count
        // failures.
        if (w16_msgbox_info(e.window, &probe) != 1) return;
        box = e.window;
        answered = w16q_msgbox(box, &info);
        MsgBoxInfo other;
        // The owner is alive but is no message box, so it is refused even while its box is on the
        // screen.
        owner_answer = w16q_msgbox(w, &other);
    };
    // Waits in the queue for the box, which takes it as a press of its default button. The call
    // would otherwise not return.
    press(VK_RETURN);
    EXPECT_EQ(w16_MessageBox(w, text("Invented words", 0x600), text("Note", 0x500), MB_OK), IDOK);
    ASSERT_NE(box, 0);
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(owner_answer, 0);
    EXPECT_EQ(info.box, box);
    EXPECT_EQ(info.line_count, 1);
    EXPECT_STREQ(info.lines[0], "Invented words");
    EXPECT_EQ(info.button_count, 1);
    EXPECT_EQ(info.buttons[0].id, IDOK);
    EXPECT_STREQ(info.buttons[0].label, "OK");
    // The box is gone: its handle is counted as a failed lookup.
    const ObsDiag before = g_diag;
    // The record still holds the answer from before, so this also shows that it is cleared when
    // the box is gone.
    EXPECT_EQ(w16q_msgbox(box, &info), 0);
    EXPECT_EQ(info.box, 0);
    EXPECT_EQ(counted_since(before).handles, 1u);
    EXPECT_EQ(last_entry().what, box);
}

// What the window side of the emulation holds, as far as the queries could
// change it.
struct WindowsState {
    // Joins the machine snapshot with the parts kept on the host: queue, clock, screen, system
    // colours, the window tree and the numbers of delivered events.
    MachineState machine;
    std::vector<uint8_t> queue, clock, screen, system;
    std::vector<std::string> windows;  // one line per window, depth first
    std::vector<uint32_t> delivered;
    uint16_t active = 0, focus = 0, capture = 0, cursor = 0;
    // The number of recorded events, not the events themselves. Queries must not cause any, so the
    // count is enough.
    size_t events = 0;
    friend bool operator==(const WindowsState &, const WindowsState &) = default;
};
// Goes through a list of siblings and descends into each, so the lines also fix the z-order and
// the parent of each window. It uses the window manager's own functions, so the snapshot does not
// depend on the queries being checked.
void describe(uint16_t first, std::vector<std::string> &out) {
    for (uint16_t h = first; h != 0; h = w16_wnd_next(h)) {
        WndInfo i;
        w16_wnd_info(h, &i);
        Rgn v;
        w16_wnd_vis(h, &v);
        W16Rect bounds;
        rgn_bounds(v, bounds);
        char line[512];
        // The visible region is entered with its number of rectangles and its bounds, which is a
        // summary. The output is cut at the size of the buffer if it should be longer.
        std::snprintf(line, sizeof line, "%04X %s %08X %d,%d,%d,%d %d%d%d %s vis %u %d,%d,%d,%d", h,
                      i.class_name, i.style, i.rect.left, i.rect.top, i.rect.right, i.rect.bottom,
                      i.visible, i.shown, i.enabled, i.text, v.count, bounds.left, bounds.top,
                      bounds.right, bounds.bottom);
        out.emplace_back(line);
        describe(w16_wnd_first_child(h), out);
    }
}
WindowsState windows_state() {
    WindowsState s;
    s.machine = machine_state();
    s.queue.resize(1 << 16);
    // The buffer is first made large and then cut to the length that was written, so that unused
    // bytes do not take part in the comparison.
    s.queue.resize(w16_queue_serialize(s.queue.data(), s.queue.size()));
    s.clock.resize(4096);
    s.clock.resize(w16_clock_serialize(s.clock.data(), s.clock.size()));
    s.screen.assign(w16_screen(), w16_screen() + size_t(w16_screen_w) * w16_screen_h);
    // 256 slots with three bytes each.
    s.system.assign(w16_system_rgb(), w16_system_rgb() + 768);
    describe(w16_wnd_first_child(w16_wnd_desktop()), s.windows);
    s.delivered.assign(g_obs_delivered, g_obs_delivered + kObsKinds);
    s.active = w16_wnd_active();
    s.focus = w16_wnd_focus();
    s.capture = w16_wnd_capture();
    s.cursor = w16_current_cursor();
    s.events = WndTest::events.size();
    return s;
}

TEST_F(W16qMenu, NoQueryChangesTheWindowsTheQueueTheScreenOrTheMachine) {
    // A visible child, a hidden pop-up, an invalid area, a waiting message and a capture are set
    // up, so a query that paints, takes a message or moves the capture has something to disturb.
    const uint16_t child = create("Plain", WS_CHILD | WS_VISIBLE, 10, 10, 50, 30, w, 3, "Child");
    const uint16_t hidden = create("Plain", WS_POPUP, 100, 100, 50, 50);
    w16_InvalidateRect(child, 0, 1);
    w16_queue_post(w, 0x0405, 1, 2);  // a private message waits in the queue
    w16_SetCapture(child);
    const uint16_t mdc = w16_CreateCompatibleDC(0);
    const uint16_t brush = w16_CreateSolidBrush(0);
    ASSERT_TRUE(child && hidden && mdc && brush);
    // Taken after the whole setup, including the creation of the objects, so that just the queries
    // lie between the two snapshots.
    const WindowsState before = windows_state();

    // Windows, menus, GDI objects and values that name nothing. Each goes to each kind of query,
    // so most calls get a handle of the wrong kind.
    const uint16_t handles[] = {0, w, child, hidden, bar, game, mdc, brush, 0x2FFE, 0xFFFF};
    std::vector<uint8_t> pixels(64 * 64, 0);
    const DrawSurface surface{pixels.data(), 64, 64, 64, 0};
    for (uint16_t h : handles) {
        WndInfo wi;
        w16q_wnd(h, &wi);
        Rgn r;
        int32_t x = 0, y = 0;
        w16q_wnd_vis(h, &r);
        w16q_wnd_client_vis(h, &x, &y, &r);
        // The same array serves as the list of windows to leave out; the 10 is its length and has
        // to follow if a handle is added.
        w16q_wnd_vis_skip(h, handles, 10, &r);
        w16q_wnd_client_vis_skip(h, handles, 10, &x, &y, &r);
        w16q_wnd_first(h);
        w16q_wnd_next(h);
        ButtonInfo bi;
        EditInfo ei;
        MsgBoxInfo mi;
        w16q_btn(h, &bi);
        w16q_edit(h, &ei);
        w16q_msgbox(h, &mi);
        char buffer[32];
        w16q_lb_count(h);
        w16q_lb_sel(h);
        w16q_lb_top(h);
        w16q_lb_item(h, 0, buffer, 32);
        uint16_t m = 0;
        W16Rect bar_rect, items[4];
        w16q_menu_bar(h, &m, &bar_rect, items, 4);
        for (int32_t i : {-1, 0, 1, 2, 99}) {
            MenuItemInfo info;
            w16q_menu_item(h, i, &info);
        }
        DcInfo di;
        BitmapInfo bmi;
        FontInfo fi;
        PaletteInfo pi;
        w16q_dc(h, &di);
        w16q_bitmap(h, &bmi);
        w16q_font(h, &fi);
        w16q_palette(h, &pi);
        uint32_t base = 0, size = 0;
        w16q_block(h, &base, &size);
        DrawReplay q;
        q.op = kReplayFill;
        q.brush = h;
        q.rect = rect(0, 0, 64, 64);
        w16q_draw_on(&surface, &q);
        // The request is reused, so the brush from the fill stays set. What counts is that neither
        // a refused nor a successful drawing leaves a trace outside the own surface.
        q.op = kReplayTextOut;
        q.font = h;
        q.text = "Words";
        q.length = 5;
        w16q_draw_on(&surface, &q);
        q.op = kReplayColour;
        q.palette = h;
        q.lookup = 0x02102030;
        w16q_draw_on(&surface, &q);
    }
    // The last of the three is inverted, with its right and bottom before its left and top.
    for (const W16Rect &probe : {rect(0, 0, 640, 480), rect(30, 30, 40, 40), rect(5, 5, 4, 4)}) {
        w16q_upd_pending(&probe);
    }
    MenuTrackInfo ti;
    w16q_menu_state(&ti);
    W16Rect r;
    const uint8_t *saved = nullptr;
    w16q_menu_saved(1, &r, &saved);
    int32_t width = 0, height = 0;
    w16q_screen(&width, &height);
    w16q_system_rgb();
    CursorInfo ci;
    w16q_cursor(&ci);
    w16q_sys_track(&r, &width);
    w16q_active();
    w16q_focus();
    w16q_capture();
    // Compared as a whole, so a failure says that something changed but not what. To find out,
    // compare the members of the two states one by one.
    EXPECT_TRUE(windows_state() == before);
    // Makes sure the wrong handles really were looked up and refused. The counters are left out of
    // the snapshot, so their rise does not disturb the comparison above.
    EXPECT_GT(g_diag.failed_handles, 0u);
}

}  // namespace w16q_test_cpp
