// The selector table, the access check, byte ranges, global blocks, huge
// pointers and the scratch selector.
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "platform/vm/vm_block.h"
#include "platform/vm/vm_oob.h"
#include "platform/vm/vm_scratch.h"
#include "platform/w16/w16_reset.h"
#include "tests/support/machine_test.h"

namespace vm_mem_test_cpp {

using MemTest = VmTest;

TEST(VmRoundLimit, RoundsToMultiplesOf32) {
    struct Case {
        uint32_t size, limit;
    } cases[] = {{0, 31},    {1, 31},        {31, 31},        {32, 31},        {33, 63},
                 {100, 127}, {65504, 65503}, {65505, 0xFFFF}, {65536, 0xFFFF}, {70000, 0xFFFF}};
    for (const Case &c : cases) EXPECT_EQ(vm_round_limit(c.size), c.limit) << c.size;
}

TEST_F(MemTest, DefineSegmentGivesKindLimitAndStorage) {
    const uint8_t image[3] = {0x11, 0x22, 0x33};
    struct Case {
        uint16_t sel;
        SelKind kind;
        uint32_t size;
        int result;
        uint32_t limit;
        bool storage;
        int verr;
    } cases[] = {
        {0x1000, SelKind::Code, 5000, 0, 5023, false, 1},
        {0x1008, SelKind::NeData, 100, 0, 127, true, 1},
        {0x1010, SelKind::NeData, 0x10000, 0, 0xFFFF, true, 1},
        {0x1421, SelKind::NeData, 16, -1, 0, false, 0},          // low bit set
        {0x9000, SelKind::NeData, 16, -1, 0, false, 0},          // bit 15 set
        {0x0000, SelKind::NeData, 16, -1, 0, false, 0},          // the null selector
        {kSelDgroup, SelKind::NeData, 16, -1, 0xFFFF, true, 1},  // already defined
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sel);
        EXPECT_EQ(vm_define_segment(c.sel, c.kind, image, sizeof image, c.size), c.result);
        EXPECT_EQ(vm_verr(c.sel), c.verr);
        const SelectorEntry *e = vm_seg(c.sel);
        if (c.result == 0) {
            EXPECT_EQ(e->kind, c.kind);
            EXPECT_EQ(e->limit, c.limit);
            EXPECT_EQ(e->base, c.sel);
            EXPECT_EQ(e->tiles, 1);
            EXPECT_EQ(e->size, c.size);
            EXPECT_EQ(e->host != nullptr, c.storage);
        }
    }
    // The data segment holds the image, then zeros up to its limit.
    EXPECT_EQ(mem_rd16(0x10080000), 0x2211);
    EXPECT_EQ(mem_rd8(0x10080002), 0x33);
    EXPECT_EQ(mem_rd8(0x1008007F), 0);
    EXPECT_EQ(vm_seg(0x1421), nullptr);
    EXPECT_EQ(vm_verr(0x7FF8), 0);  // free
}

TEST_F(MemTest, AccessCheckFaultsByKindWithTheAddress) {
    ASSERT_EQ(vm_define_segment(0x1000, SelKind::Code, nullptr, 0, 256), 0);
    ASSERT_EQ(vm_define_segment(0x1008, SelKind::NeData, nullptr, 0, 100), 0);
    uint16_t handle = 0;
    const uint16_t freed = vm_block_alloc(10, 0, &handle);
    ASSERT_EQ(vm_block_free(freed), 0);
    vm_site = 0x10001234;
    struct Case {
        uint32_t address;
        int width;
        FaultKind kind;
        const char *text;
    } cases[] = {
        {0x00001234, 2, FaultKind::NullSelector, "null selector"},
        {0x0000FFFF, 1, FaultKind::NullSelector, "null selector"},
        {0x14210000, 2, FaultKind::InvalidSelector, "invalid selector"},
        {0x90000000, 1, FaultKind::InvalidSelector, "invalid selector"},
        {0x20000000, 4, FaultKind::InvalidSelector, "invalid selector"},  // never defined
        {static_cast<uint32_t>(freed) << 16, 1, FaultKind::InvalidSelector, "invalid selector"},
        {0x10000010, 2, FaultKind::CodeSelector, "data access through a code selector"},
        {0x10080080, 1, FaultKind::Limit, "offset beyond the selector limit"},
        {0x1008007F, 2, FaultKind::Limit, "offset beyond the selector limit"},
        {0x1420FFFF, 2, FaultKind::Limit, "offset beyond the selector limit"},
        {0x1420FFFE, 4, FaultKind::Limit, "offset beyond the selector limit"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        const HostStopped s = EXPECT_FAULT(
            {
                if (c.width == 1)
                    mem_rd8(c.address);
                else if (c.width == 2)
                    mem_wr16(c.address, 1);
                else
                    mem_rd32(c.address);
            },
            static_cast<int32_t>(c.kind));
        EXPECT_EQ(s.value, c.address);
        EXPECT_EQ(s.text, c.text);
        EXPECT_EQ(s.site, 0x10001234u);
        EXPECT_EQ(s.status, 3);
    }
    // In bounds: the last byte of a 100-byte segment (limit 127) and of 64 KiB.
    EXPECT_EQ(mem_rd8(0x1008007F), 0);
    EXPECT_EQ(mem_rd8(0x1420FFFF), 0);
    EXPECT_EQ(mem_rd16(0x1420FFFE), 0);
}

TEST_F(MemTest, WordsAndDwordsAreLittleEndian) {
    mem_wr32(0x14200100, 0x12345678);
    EXPECT_EQ(mem_rd8(0x14200100), 0x78);
    EXPECT_EQ(mem_rd16(0x14200102), 0x1234);
    mem_wr16(0x14200101, 0xABCDEF);  // only the low word
    EXPECT_EQ(mem_rd32(0x14200100), 0x12CDEF78u);
    mem_wr8(0x14200103, 0x1FF);
    EXPECT_EQ(mem_rd8(0x14200103), 0xFF);
}

TEST_F(MemTest, RangesWrapInsideTheSelector) {
    const uint8_t in[4] = {1, 2, 3, 4};
    mem_write_bytes(0x1420FFFE, in, 4);
    EXPECT_EQ(mem_rd16(0x1420FFFE), 0x0201);
    EXPECT_EQ(mem_rd16(0x14200000), 0x0403);
    uint8_t out[4] = {};
    mem_read_bytes(0x1420FFFE, out, 4);
    EXPECT_EQ(std::memcmp(in, out, 4), 0);
    mem_fill(0x1420FFFF, 0xAA, 2);
    EXPECT_EQ(mem_rd8(0x1420FFFF), 0xAA);
    EXPECT_EQ(mem_rd8(0x14200000), 0xAA);
}

TEST_F(MemTest, RangeCrossingTheLimitFaultsAfterTheBytesBeforeIt) {
    ASSERT_EQ(vm_define_segment(0x1008, SelKind::NeData, nullptr, 0, 64), 0);  // limit 63
    const uint8_t in[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    const HostStopped s = EXPECT_FAULT(mem_write_bytes(0x1008003C, in, 8), 1);
    EXPECT_EQ(s.value, 0x10080040u);
    EXPECT_EQ(mem_rd32(0x1008003C), 0x09090909u);
    // A copy reads each source byte just before writing it: the two read
    // bytes before the source runs past its limit are written.
    mem_wr16(0x1008003E, 0x0807);
    const HostStopped c = EXPECT_FAULT(mem_copy(0x14200000, 0x1008003E, 4), 1);
    EXPECT_EQ(c.value, 0x10080040u);
    EXPECT_EQ(mem_rd16(0x14200000), 0x0807);
    EXPECT_EQ(mem_rd8(0x14200002), 0);
}

TEST_F(MemTest, CopyForwardRepeatsAPatternWhenTheRangesOverlap) {
    const uint8_t in[3] = {1, 2, 3};
    mem_write_bytes(0x14200010, in, 3);
    mem_copy(0x14200013, 0x14200010, 9);  // each byte copied forward, as a byte loop does
    uint8_t out[12];
    mem_read_bytes(0x14200010, out, 12);
    const uint8_t want[12] = {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3};
    EXPECT_EQ(std::memcmp(out, want, 12), 0);
    mem_copy(0x14200010, 0x14200011, 4);  // backwards overlap copies plainly
    mem_read_bytes(0x14200010, out, 4);
    const uint8_t want2[4] = {2, 3, 1, 2};
    EXPECT_EQ(std::memcmp(out, want2, 4), 0);
}

TEST_F(MemTest, HostSpanIsCheckedOnce) {
    uint8_t *p = mem_host(0x14200020, 16);
    p[15] = 0x5A;
    EXPECT_EQ(mem_rd8(0x1420002F), 0x5A);
    EXPECT_EQ(mem_host(0x14200000, 0x10000), p - 0x20);
    EXPECT_EQ(mem_host(0x1420FFFF, 0), p + 0xFFDF);  // zero counts as one byte
    EXPECT_EQ(EXPECT_FAULT(mem_host(0x14200001, 0x10000), 1).value, 0x14200001u);
    const HostStopped s = EXPECT_FAULT(mem_host(0x14200000, 0x10001), 8);
    EXPECT_EQ(s.text, "mem_host span larger than a tile");
    EXPECT_EQ(s.value, 0x14200000u);
}

TEST_F(MemTest, BlocksTakeTilesWithTheLastOneRounded) {
    uint16_t handle = 0;
    const uint16_t one = vm_block_alloc(0, 0x42, &handle);
    EXPECT_EQ(one, 0x1428);
    EXPECT_EQ(handle, 0x142A);
    const SelectorEntry *e = vm_seg(one);
    EXPECT_EQ(e->kind, SelKind::Tile);
    EXPECT_EQ(e->size, 1u);
    EXPECT_EQ(e->limit, 31u);
    EXPECT_EQ(e->flags, 0x42);
    EXPECT_EQ(e->alloc_id, 1u);

    const uint16_t two = vm_block_alloc(65537, 0, nullptr);
    EXPECT_EQ(two, 0x1430);
    EXPECT_EQ(vm_seg(0x1430)->limit, 0xFFFFu);
    EXPECT_EQ(vm_seg(0x1438)->limit, 31u);
    EXPECT_EQ(vm_seg(0x1438)->base, 0x1430);
    EXPECT_EQ(vm_seg(0x1438)->handle, 0x1432);
    EXPECT_EQ(vm_seg(0x1438)->tiles, 2);
    EXPECT_EQ(vm_seg(0x1438)->alloc_id, 2u);
    // The tiles are consecutive 64 KiB steps of one allocation.
    EXPECT_EQ(vm_seg(0x1438)->host, vm_seg(0x1430)->host + 0x10000);
    EXPECT_EQ(g_next_dyn_sel, 0x1440);

    EXPECT_EQ(vm_handle_to_sel(0x1432), 0x1430);
    EXPECT_EQ(vm_handle_to_sel(0x143A), 0);  // the second tile's selector + 2
    EXPECT_EQ(vm_handle_to_sel(0x1430), 0);  // low bits not 2
    EXPECT_EQ(vm_sel_to_handle(0x1438), 0x1432);
    EXPECT_EQ(vm_sel_to_handle(kSelDgroup), 0);

    EXPECT_EQ(vm_block_free(0x1438), 0);  // any tile frees the whole block
    EXPECT_EQ(vm_seg(0x1430)->kind, SelKind::FreedTile);
    EXPECT_EQ(vm_seg(0x1438)->kind, SelKind::FreedTile);
    EXPECT_EQ(vm_seg(0x1438)->alloc_id, 2u);
    EXPECT_EQ(vm_seg(0x1438)->free_seq, 1u);
    EXPECT_EQ(vm_seg(0x1430)->host, nullptr);
    EXPECT_EQ(vm_block_frees(), 1u);
    EXPECT_EQ(vm_block_free(0x1430), -1);
    EXPECT_EQ(vm_block_free(kSelDgroup), -1);
    EXPECT_EQ(vm_verr(0x1430), 0);
}

// A word never runs from one tile into the next: each tile is a selector of
// its own, and only huge-pointer steps cross.
TEST_F(MemTest, WordsDoNotCrossATileEnd) {
    const uint16_t base = vm_block_alloc(0x20000, 0, nullptr);
    ASSERT_EQ(base, 0x1428);
    mem_wr8(0x1428FFFF, 0x34);
    mem_wr8(0x14300000, 0x12);
    EXPECT_EQ(EXPECT_FAULT(mem_rd16(0x1428FFFF), 1).value, 0x1428FFFFu);
    EXPECT_EQ(EXPECT_FAULT(mem_wr32(0x1428FFFD, 0), 1).value, 0x1428FFFDu);
    EXPECT_EQ(mem_rd8(hp_add(0x1428FFFF, 1)), 0x12);
    // A byte range wraps inside its own tile instead.
    uint8_t out[2] = {};
    mem_read_bytes(0x1428FFFF, out, 2);
    EXPECT_EQ(out[0], 0x34);
    EXPECT_EQ(out[1], mem_rd8(0x14280000));
}

TEST_F(MemTest, RefusedBlocksChangeNothing) {
    uint16_t handle = 0x7777;
    EXPECT_EQ(vm_block_alloc(3451u * 65536u, 0, &handle), 0);
    EXPECT_EQ(handle, 0x7777);
    EXPECT_EQ(g_next_dyn_sel, kSelFirstBlock);
    EXPECT_EQ(g_next_alloc_id, 1u);
}

TEST_F(MemTest, FreedSelectorsAreReusedOnlyWhenFreshOnesRunOut) {
    const uint16_t a = vm_block_alloc(16, 0, nullptr);
    const uint16_t b = vm_block_alloc(16, 0, nullptr);
    ASSERT_EQ(vm_block_free(a), 0);
    ASSERT_EQ(vm_block_free(b), 0);
    // Fresh selectors first, even though A and B are free.
    const uint16_t c = vm_block_alloc(16, 0, nullptr);
    EXPECT_EQ(c, 0x1438);
    // Use up every fresh selector.
    while (uint32_t{g_next_dyn_sel} + 8 <= kSelScratch) ASSERT_NE(vm_block_alloc(1, 0, nullptr), 0);
    // Now the longest-freed run (A, freed first) comes back, then B.
    EXPECT_EQ(vm_block_alloc(16, 0, nullptr), a);
    EXPECT_EQ(vm_block_alloc(16, 0, nullptr), b);
    EXPECT_EQ(vm_block_alloc(16, 0, nullptr), 0);
    EXPECT_EQ(mem_rd8(static_cast<uint32_t>(a) << 16), 0);  // reused storage is zeroed
}

TEST_F(MemTest, ReuseNeedsARunOfFreedTiles) {
    const uint16_t a = vm_block_alloc(16, 0, nullptr);
    const uint16_t b = vm_block_alloc(16, 0, nullptr);
    const uint16_t c = vm_block_alloc(16, 0, nullptr);
    while (uint32_t{g_next_dyn_sel} + 8 <= kSelScratch) ASSERT_NE(vm_block_alloc(1, 0, nullptr), 0);
    ASSERT_EQ(vm_block_free(c), 0);
    ASSERT_EQ(vm_block_free(a), 0);
    EXPECT_EQ(vm_block_alloc(0x20000, 0, nullptr), 0);  // A and C are not adjacent
    ASSERT_EQ(vm_block_free(b), 0);
    // A..B..C form a run of three; the two-tile runs are A-B and B-C, whose
    // ages (largest free sequence) are 3 and 3: the lower start wins.
    EXPECT_EQ(vm_block_alloc(0x20000, 0, nullptr), a);
    EXPECT_EQ(vm_seg(b)->base, a);
}

// The reuse order by its definition, scanning the table: of every window of
// `tiles` consecutive freed tiles among the blocks' selectors, the one whose
// newest tile was freed longest ago (the smallest largest free sequence),
// the lowest on a tie; 0 when there is none.
uint16_t oldest_freed_window(uint32_t tiles) {
    uint16_t best = 0;
    uint32_t best_age = 0;
    for (uint32_t start = kSelFirstBlock; start + 8 * (tiles - 1) <= kSelLastBlock; start += 8) {
        uint32_t age = 0;
        uint32_t t = 0;
        for (; t < tiles && vm_segs[(start >> 3) + t].kind == SelKind::FreedTile; ++t)
            age = std::max(age, vm_segs[(start >> 3) + t].free_seq);
        if (t == tiles && (best == 0 || age < best_age)) {
            best = static_cast<uint16_t>(start);
            best_age = age;
        }
    }
    return best;
}

// Once the fresh selectors are used up, every request gets the selectors the
// definition above names, over random mixes of block sizes, frees (single
// blocks, and runs of neighbours freed forwards and backwards) and requests.
TEST_F(MemTest, ReuseTakesTheOldestFreedWindowOverRandomSequences) {
    for (const uint32_t seed : {1u, 7u, 42u, 2024u}) {
        vm_init();
        std::mt19937 rng(seed);
        const auto tiles_of = [&](uint32_t most) {
            return std::uniform_int_distribution<uint32_t>(1, most)(rng);
        };
        std::vector<uint16_t> live;
        while (uint32_t{g_next_dyn_sel} + 8 <= kSelScratch) {
            const uint32_t room = (kSelScratch - g_next_dyn_sel) / 8;
            const uint32_t tiles = std::min(tiles_of(seed == 1 ? 1 : 3), room);
            const uint16_t sel = vm_block_alloc((tiles - 1) * 0x10000u + 16, 0, nullptr);
            ASSERT_NE(sel, 0);
            live.push_back(sel);
        }
        int reused = 0;
        for (int step = 0; step < 1500; ++step) {
            const uint32_t what = tiles_of(10);
            if (what <= 3 && !live.empty()) {  // free one block, or a run of neighbours
                size_t at = tiles_of(static_cast<uint32_t>(live.size())) - 1;
                const size_t count =
                    what == 1 ? 1 : std::min<size_t>(tiles_of(8), live.size() - at);
                std::vector<uint16_t> gone(live.begin() + static_cast<ptrdiff_t>(at),
                                           live.begin() + static_cast<ptrdiff_t>(at + count));
                live.erase(live.begin() + static_cast<ptrdiff_t>(at),
                           live.begin() + static_cast<ptrdiff_t>(at + count));
                if (what == 3) std::reverse(gone.begin(), gone.end());
                for (const uint16_t sel : gone) ASSERT_EQ(vm_block_free(sel), 0);
            } else {
                const uint32_t tiles = what == 10 ? tiles_of(40) : tiles_of(what <= 6 ? 1 : 4);
                const uint16_t want = oldest_freed_window(tiles);
                const uint16_t got = vm_block_alloc((tiles - 1) * 0x10000u + 1, 0, nullptr);
                ASSERT_EQ(got, want) << "seed " << seed << " step " << step << " tiles " << tiles;
                if (got != 0) {
                    // Kept in selector order, so that neighbours in the list
                    // are neighbours in the table.
                    live.insert(std::lower_bound(live.begin(), live.end(), got), got);
                    ++reused;
                }
            }
        }
        EXPECT_GT(reused, 300) << seed;
    }
}

TEST_F(MemTest, NeverUsedSelectorInUseFaults) {
    ASSERT_EQ(vm_define_segment(0x1430, SelKind::NeData, nullptr, 0, 16), 0);
    ASSERT_EQ(vm_block_alloc(16, 0, nullptr), 0x1428);
    const HostStopped s = EXPECT_FAULT(vm_block_alloc(16, 0, nullptr), 8);
    EXPECT_EQ(s.text, "never-used selector already in use");
    EXPECT_EQ(s.value, 0x14300000u);
}

TEST_F(MemTest, InitFreesEverythingAndResetsCounters) {
    // Every kind of entry anywhere in the table: segments at both ends and
    // among the blocks' selectors, live and freed blocks, the scratch.
    const auto cleared = [] {
        for (int i = 0; i < kVmSelectors; ++i) {
            const SelectorEntry &e = vm_segs[i];
            ASSERT_TRUE(e.kind == SelKind::Free && e.host == nullptr && e.limit == 0 &&
                        e.handle == 0 && e.base == 0 && e.tiles == 0 && e.size == 0 &&
                        e.alloc_id == 0 && e.lock_count == 0 && e.flags == 0 && e.free_seq == 0)
                << i;
        }
    };
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(vm_define_segment(0x0008, SelKind::NeData, nullptr, 0, 16), 0);
        ASSERT_EQ(vm_define_segment(kSelFirstNe, SelKind::Code, nullptr, 0, 100), 0);
        ASSERT_EQ(vm_define_segment(0x2000, SelKind::NeData, nullptr, 0, 0x10000), 0);
        ASSERT_EQ(vm_define_segment(0x7FF0, SelKind::Code, nullptr, 0, 8), 0);
        for (int i = 0; i < 5 + round; ++i) vm_block_alloc(100000, 0x42, nullptr);
        ASSERT_EQ(vm_block_free(0x1438), 0);
        if (round == 0) w16_scratch_reset();
        vm_init();
        cleared();
        EXPECT_EQ(g_next_dyn_sel, kSelFirstBlock);
        EXPECT_EQ(g_next_alloc_id, 1u);
        EXPECT_EQ(g_free_seq, 0u);
    }
}

// A segment defined again after a machine reset starts as a new one would,
// its image and then zeros, whatever the segments before it held and however
// many of each size come and go (the storage a reset frees may be kept for
// the next segments of its size).
TEST_F(MemTest, SegmentsDefinedAgainAfterAResetStartClear) {
    const uint8_t image[3] = {0x11, 0x22, 0x33};
    struct Round {
        uint32_t sizes[3];  // the sizes of the segments defined from 0x2000 up
        int count;          // how many of each
    } rounds[] = {
        {{0x10000, 0x200, 16}, 3},   {{0x10000, 0x200, 16}, 3},  // the same again
        {{0x200, 0x10000, 100}, 12},  // more than before, and the sizes swapped round
        {{0x10000, 40, 0x10000}, 1}, {{0x10000, 0x10000, 0x10000}, 8},
    };
    for (const Round &r : rounds) {
        SCOPED_TRACE(r.count);
        vm_init();
        w16_scratch_reset();
        ASSERT_NE(w16_scratch_alloc(8), 0u);
        for (int k = 0; k < 3 * r.count; ++k) {
            const uint16_t sel = static_cast<uint16_t>(0x2000 + 8 * k);
            ASSERT_EQ(vm_define_segment(sel, SelKind::NeData, image, sizeof image, r.sizes[k % 3]),
                      0);
            const uint32_t bytes = vm_seg(sel)->limit + 1;
            const uint8_t *host = vm_seg(sel)->host;
            ASSERT_EQ(std::memcmp(host, image, sizeof image), 0);
            ASSERT_TRUE(
                std::all_of(host + sizeof image, host + bytes, [](uint8_t b) { return b == 0; }))
                << std::hex << sel;
            std::memset(vm_seg(sel)->host, 0xA5, bytes);  // left for the next round
        }
        const uint8_t *scratch = vm_seg(kSelScratch)->host;
        ASSERT_TRUE(std::all_of(scratch, scratch + 0x10000, [](uint8_t b) { return b == 0; }));
        std::memset(vm_seg(kSelScratch)->host, 0x5A, 0x10000);
    }
}

TEST(VmHuge, PointerArithmeticCrossesTiles) {
    EXPECT_EQ(hp_add(0x1428FFFF, 1), 0x14300000u);
    EXPECT_EQ(hp_add(0x14300000, -1), 0x1428FFFFu);
    EXPECT_EQ(hp_add(0x14280010, 0x20000), 0x14380010u);
    EXPECT_EQ(hp_sub(0x14300010, 0x1428FFF0), 32);
    EXPECT_EQ(hp_sub(0x1428FFF0, 0x14300010), -32);
    EXPECT_EQ(hp_cmp(0x14300000, 0x1428FFFF), 1);
    EXPECT_EQ(hp_cmp(0x14280000, 0x1428FFFF), -1);
    EXPECT_EQ(hp_cmp(0x14280000, 0x14280000), 0);
    EXPECT_EQ(fp_add(0x1428FFFF, 1), 0x14280000u);  // a far pointer wraps in its selector
}

TEST_F(MemTest, ScratchIsAStackOfZeroedEvenBlocks) {
    w16_scratch_reset();
    EXPECT_EQ(vm_verr(kSelScratch), 1);
    EXPECT_EQ(vm_seg(kSelScratch)->kind, SelKind::Scratch);
    const uint32_t mark = w16_scratch_mark();
    const uint32_t a = w16_scratch_alloc(3);
    EXPECT_EQ(a, 0x7FF80000u);
    EXPECT_EQ(w16_scratch_mark(), 4u);
    mem_wr32(a, 0xFFFFFFFF);
    w16_scratch_release(mark);
    const uint32_t b = w16_scratch_alloc(4);
    EXPECT_EQ(b, a);
    EXPECT_EQ(mem_rd32(b), 0u);  // zero-filled again
    w16_scratch_release(100);    // above the top: ignored
    EXPECT_EQ(w16_scratch_mark(), 4u);
    EXPECT_EQ(w16_scratch_alloc(0), 0u);
    EXPECT_EQ(w16_scratch_alloc(0x10000 - 4), 0x7FF80004u);
    EXPECT_EQ(w16_scratch_alloc(2), 0u);  // full: refused, top unchanged
    EXPECT_EQ(w16_scratch_mark(), 0x10000u);
    // A second platform reset keeps the storage and empties the stack (the
    // reset reads the static colours from the executable's data).
    uint8_t *host = vm_seg(kSelScratch)->host;
    ASSERT_EQ(vm_define_segment(0x12D0, SelKind::NeData, nullptr, 0, 0x100), 0);
    w16_reset();
    EXPECT_EQ(vm_seg(kSelScratch)->host, host);
    EXPECT_EQ(w16_scratch_mark(), 0u);
}

TEST_F(MemTest, BoundsDiagnosticsCountPerStatementAndObject) {
    vm_site = 0x10100020;
    EXPECT_EQ(acc_chk(0x14200010, 0x14200010, 4, 4), 0x14200010u);  // inside
    EXPECT_EQ(vm_oob_count, 0u);
    acc_chk(0x14200012, 0x14200010, 4, 4);  // runs 2 past the end
    acc_chk(0x14200014, 0x14200010, 4, 2);  // same statement and object: one more hit
    acc_chk(0x14300010, 0x14200010, 4, 1);  // other selector, same key
    ASSERT_EQ(vm_oob_count, 1u);
    EXPECT_EQ(vm_oob_hits[0].hits, 3u);
    EXPECT_EQ(vm_oob_hits[0].address, 0x14200012u);
    acc_chk_index(0x14200000, 7, 3, 3, 9);
    acc_chk_index(0x14200000, 7, 2, 3, 9);  // in range
    ASSERT_EQ(vm_oob_count, 2u);
    EXPECT_EQ(vm_oob_hits[1].index, 3u);
    EXPECT_EQ(vm_oob_hits[1].second_key, 9u);
    for (uint32_t i = 0; i < 1100; ++i) {
        vm_site = 0x20000000 + i;
        acc_chk(0x14200100, 0x14200000, 1, 1);
    }
    EXPECT_EQ(vm_oob_count, 1024u);
    EXPECT_EQ(vm_oob_lost, 1100u - 1022u);
}

}  // namespace vm_mem_test_cpp
