// The words of the vocabulary that the game's functions need beyond the
// basic calls: divisions as the 16-bit processor and the run-time did them,
// byte results, structures by value, argument slots written back, locals at
// fixed offsets, further arguments, calls through far pointers with their
// stack check, huge pointers, reals and the compile-time addresses. The
// sample functions live in the test selectors (records in test_frames.tsv).
#include <cstdint>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"
#include "tests/support/machine_test.h"
#include "tests/vm/test_frames.h"

namespace {

using WordsTest = VmTest;

// ---- Division -------------------------------------------------------------

// Expectations by the rule of the processor's IDIV and DIV with a 32-bit
// dividend and a 16-bit divisor: truncation toward zero, the remainder takes
// the dividend's sign, a zero divisor or a quotient outside the 16-bit range
// (-32768..32767 signed, 0..65535 unsigned) is the divide error.
struct SignedCase {
    int32_t n;
    int16_t d;
    bool fault;
    int16_t q, r;
};
constexpr SignedCase kIdivCases[] = {
    {7, 2, false, 3, 1},
    {-7, 2, false, -3, -1},
    {7, -2, false, -3, 1},
    {-7, -2, false, 3, -1},
    {100000, 7, false, 14285, 5},
    {-100000, 7, false, -14285, -5},
    {32767, 1, false, 32767, 0},
    {-32768, 1, false, -32768, 0},
    {32768, -1, false, -32768, 0},
    {0, -5, false, 0, 0},
    {65536, 1, true, 0, 0},
    {5, 0, true, 0, 0},
    {-32768, -1, true, 0, 0},
    {-32769, 1, true, 0, 0},
    {2147483647, 32767, true, 0, 0},
    {-2147483647 - 1, -1, true, 0, 0},
};

TEST_F(WordsTest, ThirtyTwoBySixteenSignedDivisionIsIdiv) {
    for (const SignedCase &c : kIdivCases) {
        if (c.fault) {
            const HostStopped s = EXPECT_FAULT(idiv32_16(c.n, c.d), 5);
            EXPECT_EQ(s.text, "divide error") << c.n << " / " << c.d;
            EXPECT_EQ(s.value, 0u);
            continue;
        }
        int16_t r = 0x5555;
        EXPECT_EQ(idiv32_16(c.n, c.d, &r), c.q) << c.n << " / " << c.d;
        EXPECT_EQ(r, c.r) << c.n << " % " << c.d;
    }
}

TEST_F(WordsTest, TheGamesDivisionRoutineStoresTheRemainderThroughItsPointer) {
    mem_wr16(0x14200100, 0xAAAA);
    EXPECT_EQ(cx_idiv16(-7, 2, 0x14200100), -3);
    EXPECT_EQ(mem_rd16(0x14200100), 0xFFFF);  // -1
    EXPECT_EQ(cx_idiv16(9, 4, 0), 2);         // no pointer: nothing written
    EXPECT_FAULT(cx_idiv16(65536, 1, 0x14200100), 5);
}

TEST_F(WordsTest, ThirtyTwoBySixteenUnsignedDivisionIsDiv) {
    struct Case {
        uint32_t n;
        uint16_t d;
        bool fault;
        uint16_t q, r;
    } cases[] = {
        {100, 7, false, 14, 2},
        {65535, 1, false, 65535, 0},
        {0xFFFEFFFF, 0xFFFF, false, 0xFFFF, 0xFFFE},
        {65536, 1, true, 0, 0},
        {0xFFFF0000, 0xFFFF, true, 0, 0},
        {5, 0, true, 0, 0},
    };
    for (const Case &c : cases) {
        if (c.fault) {
            EXPECT_FAULT(div32_16u(c.n, c.d), 5);
            continue;
        }
        uint16_t r = 0;
        EXPECT_EQ(div32_16u(c.n, c.d, &r), c.q) << c.n << " / " << c.d;
        EXPECT_EQ(r, c.r);
    }
}

// The run-time's long division works on the magnitudes and negates the
// quotient when exactly one operand is negative: only a zero divisor faults.
TEST_F(WordsTest, LongDivisionTruncatesAndFaultsOnlyOnZero) {
    struct Case {
        int32_t a, b, q, r;
    } cases[] = {
        {7, 2, 3, 1},
        {-7, 2, -3, -1},
        {7, -2, -3, 1},
        {-7, -2, 3, -1},
        {-2147483647 - 1, -1, -2147483647 - 1, 0},
        {-2147483647 - 1, 2, -1073741824, 0},
        {2147483647, -1, -2147483647, 0},
        {1000000, 60, 16666, 40},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(div32(c.a, c.b), c.q) << c.a << " / " << c.b;
        EXPECT_EQ(mod32(c.a, c.b), c.r) << c.a << " % " << c.b;
    }
    EXPECT_EQ(divu32(0xFFFFFFFFu, 2), 0x7FFFFFFFu);
    EXPECT_EQ(modu32(0xFFFFFFFFu, 60), 15u);
    EXPECT_FAULT(div32(5, 0), 5);
    EXPECT_FAULT(mod32(5, 0), 5);
    EXPECT_FAULT(divu32(5, 0), 5);
    EXPECT_FAULT(modu32(5, 0), 5);
}

// ---- Byte results ---------------------------------------------------------

uint8_t WordsByteResult(uint32_t site, int16_t v) {
    FrameGuard f(FR_WordsByteResult, site);
    constexpr Marks<FR_WordsByteResult> S{};
    S(1);
    return al(u8(v > 0));
}

TEST_F(WordsTest, AByteResultLeavesTheHighByteOfAx) {
    cpu.ax = 0x12FF;
    EXPECT_EQ(call_c(0xFF20'0005, WordsByteResult, 5), 1);
    EXPECT_EQ(cpu.ax, 0x1201);
    EXPECT_EQ(call_c(0xFF20'0005, WordsByteResult, -5), 0);
    EXPECT_EQ(cpu.ax, 0x1200);
}

// ---- Structures by value and further arguments --------------------------

int16_t WordsRectArea(uint32_t site, ByVal<8> rect) {
    FrameGuard f(FR_WordsRectArea, site);
    constexpr Marks<FR_WordsRectArea> S{};
    S(1);
    // The copy is the argument slot: the first argument at offset 0.
    EXPECT_EQ(rect.addr, f.arg_addr(0));
    const int16_t w = i16(mem_rd16(fp_add(rect.addr, 4)) - mem_rd16(rect.addr));
    const int16_t h = i16(mem_rd16(fp_add(rect.addr, 6)) - mem_rd16(fp_add(rect.addr, 2)));
    mem_wr16(rect.addr, 0);  // changes the copy only
    return ax(i16(w * h));
}

void put_rect(uint32_t at, int16_t l, int16_t t, int16_t r, int16_t b) {
    mem_wr16(at, u16(l));
    mem_wr16(at + 2, u16(t));
    mem_wr16(at + 4, u16(r));
    mem_wr16(at + 6, u16(b));
}

TEST_F(WordsTest, AStructureByValueIsCopiedToTheStackAndReadThere) {
    put_rect(0x14200200, 10, 20, 14, 27);
    cpu.sp = 0xD000;
    EXPECT_EQ(call_c(0xFF20'0010, WordsRectArea, ByVal<8>{0x14200200}), 28);
    EXPECT_EQ(cpu.sp, 0xD000);
    EXPECT_EQ(mem_rd16(0x14200200), 10);                   // the caller's rectangle is untouched
    EXPECT_EQ(mem_rd16(vm_addr(kSelDgroup, 0xCFFC)), 14);  // the pushed copy: right at +4
    EXPECT_EQ(mem_rd16(vm_addr(kSelDgroup, 0xCFF8)), 0);   // left, overwritten by the callee
    EXPECT_EQ(mem_rd16(vm_addr(kSelDgroup, 0xCFF6)), 0xFF20);  // return selector below it
}

// A stand-in of the run-time's structure push: SP drops by the bytes, which
// go to 1420:SP; it remembers its call site.
uint32_t g_words_push_site = 0;
void words_struct_push(uint32_t site, uint32_t source, uint16_t bytes) {
    g_words_push_site = site;
    stk_reserve(bytes);
    mem_copy(vm_addr(kSelDgroup, cpu.sp), source, bytes);
}

TEST_F(WordsTest, AStructureMayBePushedByTheRunTimesRoutine) {
    put_rect(0x14200200, 0, 0, 3, 3);
    cpu.sp = 0xD000;
    EXPECT_EQ(call_c(0xFF20'0020, WordsRectArea,
                     ByValVia<8>{0x14200200, 0xFF20'001B, &words_struct_push}),
              9);
    EXPECT_EQ(g_words_push_site, 0xFF20'001Bu);
    EXPECT_EQ(cpu.sp, 0xD000);
}

TEST_F(WordsTest, FurtherArgumentsLieAboveTheDeclaredOnesAndAreRemoved) {
    put_rect(0x14200200, 0, 0, 2, 5);
    cpu.sp = 0xD000;
    EXPECT_EQ(call_c(0xFF20'0030, extra(int16_t{-3}, uint32_t{0x11223344}), WordsRectArea,
                     ByVal<8>{0x14200200}),
              10);
    EXPECT_EQ(cpu.sp, 0xD000);
    // Last first: the double word, then the word, then the rectangle.
    EXPECT_EQ(mem_rd32(vm_addr(kSelDgroup, 0xCFFC)), 0x11223344u);
    EXPECT_EQ(mem_rd16(vm_addr(kSelDgroup, 0xCFFA)), 0xFFFD);
    EXPECT_EQ(mem_rd16(vm_addr(kSelDgroup, 0xCFF8)), 5);  // the rectangle's bottom
}

// ---- Argument slots -------------------------------------------------------

// Advances its first argument by b through the slot (the caller and an exit
// probe see it); returns the new value.
int16_t WordsBumpArg(uint32_t site, int16_t a, int16_t b) {
    FrameGuard f(FR_WordsBumpArg, site);
    constexpr Marks<FR_WordsBumpArg> S{};
    S(1);
    const Mem<int16_t> slot = f.arg_ref<int16_t>(0);
    EXPECT_EQ(slot, a);
    slot += b;
    return ax(slot.get());
}

int16_t g_words_seen_at_exit = 0;
void words_probe(uint16_t, int phase, const FrameRecord *, uint32_t, uint16_t bp, uint16_t) {
    // A far frame with BP: the first argument word lies at BP + 6.
    if (phase == 2)
        g_words_seen_at_exit = static_cast<int16_t>(mem_rd16(vm_addr(kSelDgroup, u16(bp + 6))));
}

TEST_F(WordsTest, AnArgumentWrittenThroughItsSlotIsWhatTheExitProbeReads) {
    const uint32_t addr = FR_WordsBumpArg.address;
    const uint8_t flags = kProbeAtExit;
    ASSERT_EQ(vm_probe_install(&addr, &flags, 1, words_probe), 0);
    cpu.sp = 0xD000;
    EXPECT_EQ(call_c(0xFF20'0040, WordsBumpArg, 40, 4), 44);
    EXPECT_EQ(g_words_seen_at_exit, 44);
    EXPECT_EQ(mem_rd16(vm_addr(kSelDgroup, 0xCFFC)), 44);  // the caller's pushed word
    vm_probe_install(nullptr, nullptr, 0, nullptr);
}

// ---- Locals at fixed offsets ------------------------------------------------

// 12 local bytes below the saved DS: BP - 14 up to BP - 2.
constexpr LocalBlock kWordsGrid{-14, 12};

int16_t WordsLocals(uint32_t site, int which) {
    FrameGuard f(FR_WordsLocals, site);
    constexpr Marks<FR_WordsLocals> S{};
    S(1);
    switch (which) {
        case 0: {
            const MemBlock grid = f.local_block(kWordsGrid);
            for (uint16_t i = 0; i < 12; ++i) grid.field<uint8_t>(i) = u8(i + 1);
            EXPECT_EQ(f.local<int16_t>(-4), 0x0C0B);  // the grid's last word, right below DS
            return ax(i16(f.local<uint8_t>(-14)));
        }
        case 1:
            return ax(f.local<int16_t>(-2));  // the saved DS, not a local
        case 2:
            return ax(f.local<int16_t>(-16));  // below the locals: the saved SI
        default:
            return ax(i16(f.local_block(-14, 13).size));  // one byte into DS
    }
}

TEST_F(WordsTest, LocalsMustLieInsideTheRecordsLocalBytes) {
    EXPECT_EQ(WordsLocals(0xFF20'0050, 0), 1);
    for (int which : {1, 2, 3}) {
        const HostStopped s = EXPECT_FAULT(WordsLocals(0xFF20'0050, which), 8);
        EXPECT_EQ(s.text, "local outside the frame's local bytes");
        EXPECT_EQ(s.value, FR_WordsLocals.address);
    }
    EXPECT_EQ(g_site_depth, 0u);
}

TEST_F(WordsTest, TheGamesFixedLocalsLieInsideTheirFrames) {
    // The city view's grid, which the presentation reads at BP - 272.
    EXPECT_EQ(LB_ShowCityView_layoutGrid.offset, -272);
    EXPECT_GE(FR_ShowCityView.local_bytes + 2, 272);
}

// ---- Calls through far pointers -------------------------------------------

std::vector<int> g_words_visits;

void WordsUnitVisit(uint32_t site, int16_t nation, int16_t unit) {
    FrameGuard f(FR_WordsUnitVisit, site);
    constexpr Marks<FR_WordsUnitVisit> S{};
    S(1);
    g_words_visits.push_back(nation * 1000 + unit);
}

// The same shape, but its record pops the arguments the caller removes.
void WordsUnitVisitPops(uint32_t site, int16_t, int16_t) {
    FrameGuard f(FR_WordsUnitVisitPops, site);
}

// Calls the callback for units 0 to count - 1 of the nation.
void WordsWalk(uint32_t site, int16_t nation, int16_t count, uint32_t callback) {
    FrameGuard f(FR_WordsWalk, site);
    constexpr Marks<FR_WordsWalk> S{};
    for (int16_t u = 0; u < count; ++u) {
        S(1);
        call_far<DispClass::UNITCALLBACK>(callback, nation, u);
    }
}

class FarCallTest : public WordsTest {
  protected:
    void SetUp() override {
        WordsTest::SetUp();
        disp_clear_test();
        g_words_visits.clear();
        DispNative visit{};
        visit.unitcallback = WordsUnitVisit;
        DispNative pops{};
        pops.unitcallback = WordsUnitVisitPops;
        ASSERT_EQ(disp_register_test(FR_WordsUnitVisit.address, DispClass::UNITCALLBACK, 4,
                                     "WordsUnitVisit", visit),
                  0);
        ASSERT_EQ(disp_register_test(FR_WordsUnitVisitPops.address, DispClass::UNITCALLBACK, 4,
                                     "WordsUnitVisitPops", pops),
                  0);
    }
    void TearDown() override {
        disp_clear_test();
        WordsTest::TearDown();
    }
};

TEST_F(FarCallTest, ACallbackIsCalledThroughItsFarAddressWithItsArgumentsPushed) {
    cpu.sp = 0xD000;
    call_c(0xFF20'0060, WordsWalk, 3, 2, FR_WordsUnitVisit.address);
    EXPECT_EQ(g_words_visits, (std::vector<int>{3000, 3001}));
    EXPECT_EQ(cpu.sp, 0xD000);
    // The callback's frame got the synthetic site: statement 1 of WordsWalk + 5.
    EXPECT_EQ(after(st(FR_WordsWalk, 1)), 0xFF18'01C6u);
}

TEST_F(FarCallTest, ACallbackThatPopsWhatItsCallerRemovesStopsAtTheCall) {
    const HostStopped s =
        EXPECT_FAULT(call_c(0xFF20'0070, WordsWalk, 1, 1, FR_WordsUnitVisitPops.address), 7);
    EXPECT_EQ(s.value, 0xFF18'01C6u);
}

TEST_F(FarCallTest, AFarPointerOfAnotherClassStopsTheProgram) {
    EXPECT_FAULT(call_far<DispClass::QSORTCMP>(0xFF20'0080, FR_WordsUnitVisit.address, 0u, 0u), 6);
}

// ---- A call made in place ---------------------------------------------------

// Enters and leaves the near routine WordsInner's record itself around its
// work, with the argument that routine's frame expects pushed.
int16_t g_words_inner_arg = 0;
void WordsInPlace(uint32_t site, uint32_t name) {
    FrameGuard f(FR_WordsInPlace, site);
    constexpr Marks<FR_WordsInPlace> S{};
    S(1);
    push_args<Conv::C>(name);
    {
        FrameGuard in_place(FR_WordsInner, here(FR_WordsInner));
        g_words_inner_arg = static_cast<int16_t>(in_place.arg16(0));
    }
    stk_drop(arg_bytes<uint32_t>);
}

std::vector<std::pair<int, uint32_t>> g_words_inner_seen;
void words_inner_probe(uint16_t, int phase, const FrameRecord *, uint32_t ret, uint16_t, uint16_t) {
    g_words_inner_seen.emplace_back(phase, ret);
}

TEST_F(WordsTest, ACallMadeInPlaceEntersAndLeavesTheCalleesRecord) {
    const uint32_t addr = FR_WordsInner.address;
    const uint8_t flags = kProbeAtEntry | kProbeAtExit;
    ASSERT_EQ(vm_probe_install(&addr, &flags, 1, words_inner_probe), 0);
    g_words_inner_seen.clear();
    cpu.sp = 0xD000;
    call_c(0xFF20'0090, WordsInPlace, 0x1420'0ABCu);
    EXPECT_EQ(cpu.sp, 0xD000);
    EXPECT_EQ(g_words_inner_arg, 0x0ABC);  // its argument where its frame has it
    // A near routine of the caller's segment: the site is the statement + 3,
    // and its frame keeps the offset only.
    EXPECT_EQ(g_words_inner_seen,
              (std::vector<std::pair<int, uint32_t>>{{1, 0x0204}, {2, 0x0204}}));
    vm_probe_install(nullptr, nullptr, 0, nullptr);
}

// ---- Huge pointers ---------------------------------------------------------

TEST_F(WordsTest, HugePointersReadAndWriteAcrossTiles) {
    const uint16_t sel = vm_block_alloc(0x18000, 0x42, nullptr);
    ASSERT_NE(sel, 0);
    const uint32_t base = vm_addr(sel, 0);
    hp_wr16(base, 0xFFFE, 0xBEEF);  // the last word of the first tile
    hp_wr8(base, 0x10000, 0x5A);    // the first byte of the second
    EXPECT_EQ(mem_rd16(vm_addr(sel, 0xFFFE)), 0xBEEF);
    EXPECT_EQ(mem_rd8(vm_addr(u16(sel + 8), 0)), 0x5A);
    EXPECT_EQ(hp_rd8(base, 0x10000), 0x5A);
    EXPECT_EQ(hp_rd16(base, 0xFFFE), 0xBEEF);
    hp_wr32(base, 0x10010, 0x01020304);
    EXPECT_EQ(hp_rd32(base, 0x10010), 0x01020304u);
    EXPECT_FAULT(hp_rd16(base, 0xFFFF), 1);  // a word across the tile's end

    // A span over the boundary comes in one piece per tile.
    std::vector<std::pair<uint32_t, uint32_t>> pieces;
    hp_span(vm_addr(sel, 0xFFF0), 0x20, [&](uint8_t *host, uint32_t n, uint32_t done) {
        pieces.emplace_back(n, done);
        for (uint32_t i = 0; i < n; ++i) host[i] = u8(done + i);
    });
    EXPECT_EQ(pieces, (std::vector<std::pair<uint32_t, uint32_t>>{{0x10, 0}, {0x10, 0x10}}));
    EXPECT_EQ(hp_rd8(base, 0xFFFF), 0x0F);
    EXPECT_EQ(hp_rd8(base, 0x10000), 0x10);
    vm_block_free(sel);
}

// ---- Reals, 2-D arrays and arrays of records ------------------------------

struct WordsRec {
    static constexpr uint32_t kSize = 6;
    uint32_t addr;
    Mem<int16_t> b() const { return Mem<int16_t>{fp_add(addr, 2)}; }
};

TEST_F(WordsTest, TypedReferencesReachRealsRowsAndRecords) {
    const MemReal<4> single{0x14200300};
    single = 0.1;
    EXPECT_EQ(mem_rd32(0x14200300), 0x3DCCCCCDu);  // 0.1 rounded to the nearest single
    EXPECT_DOUBLE_EQ(single, static_cast<double>(0.1f));
    const MemReal<10> extended{0x14200310};
    extended = -2.5;
    EXPECT_EQ(mem_rd16(0x14200318), 0xC000);  // sign and exponent 0x4000
    EXPECT_EQ(extended.get(), -2.5);

    const MemArray2<int16_t, 25> grid{0x14200400, 8};
    grid[2][3] = 7;
    EXPECT_EQ(mem_rd16(0x14200400 + 2 * (2 * 25 + 3)), 7);
    const MemRecords<WordsRec> recs{0x14200500, 4};
    recs[3].b() = -1;
    EXPECT_EQ(mem_rd16(0x14200500 + 3 * 6 + 2), 0xFFFF);
}

// The game's globals by their typed rows: records by index and field, rows
// of two-dimensional tables, texts and reals at their places.
TEST_F(WordsTest, TypedGlobalsNameRecordsRowsTextsAndReals) {
    using namespace gv;
    ASSERT_EQ(vm_define_segment(0x12D8, SelKind::NeData, nullptr, 0, 0x8000), 0);
    g_cities[3].status() = 0xFF;
    EXPECT_EQ(mem_rd8(0x142054FC + 3 * 28 + 6), 0xFF);
    g_units[2][5].x() = 40;  // nation 2, slot 5: 1536 bytes a nation, 12 a unit
    EXPECT_EQ(mem_rd8(0x142062FC + 2 * 1536 + 5 * 12 + 1), 40);
    g_unitsInProduction[1][25] = 2;  // 28 words a nation
    EXPECT_EQ(mem_rd16(0x12D83F6E + 2 * (28 + 25)), 2);
    mem_write_bytes(0x12D804DA + 32 * 4, "Ur", 3);
    EXPECT_EQ(g_cityNames[4][1], 'r');
    mem_wr32(0x142010F0, 0x3FC00000);  // 1.5 as a single
    EXPECT_EQ(g_pediaGapLineFactor, 1.5);
    EXPECT_EQ(g_unitTypes[3].defence().addr, 0x14201A38u + 3 * 22 + 10);
    EXPECT_EQ(g_mapOffscreenPort.drawPort().dc().addr, 0x12D84542u + 24);
}

// ---- Compile-time addresses ------------------------------------------------

// A fixed call site of the game and its callee: GR_DialogOpen returns to
// 1030:00F8 in ProcessCity.
static_assert(at(0x1030'00F8, FR_GR_DialogOpen) == 0x1030'00F8);
// Statement ordinals skip fixed addresses: 1030:00F8 itself is one.
constexpr FrameRecord kWordsBeforeSite{
    0x1030'00F6, "WordsBeforeSite", 0, 0, FrameKind::WinFar, 1, 1, 0, {0, 0, 0, 0}, 0, 0};
static_assert(st(kWordsBeforeSite, 1) == 0x1030'00F7);
static_assert(st(kWordsBeforeSite, 2) == 0x1030'00FA);  // 00F9 is fixed too
// A call into the caller's own segment is near (3 bytes), any other far (5).
static_assert(after(0x1030'0100, FR_ProcessCity) == 0x1030'0103);
static_assert(after(0x1030'0100, FR_GR_DialogOpen) == 0x1030'0105);
static_assert(after(0x1030'0100) == 0x1030'0105);
// A placeholder's ordinals stay in its slot.
static_assert((FR_SectRect.address & 0xFFFF) >= 0xF000);
static_assert(st(FR_SectRect, 0x3A) == FR_SectRect.address + 0x3A);
static_assert(st(FR_SectRect, 0x3B) == FR_SectRect.address + 1);
static_assert(ds(0x2D65) == 0x1420'2D65);

}  // namespace
