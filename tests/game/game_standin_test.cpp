// The stand-in of a game function not translated yet: without a double it
// stops the program with fault 8 naming the function; with one it opens the
// function's frame at the call site, hands the double its arguments widened to
// 32 bits and gives the double's result with the registers a translated
// function would set. The machinery is checked on stand-ins of the test's
// own, written as the generator writes them (core/gen/gen_game.py), so that
// it stays checked whichever game functions are still stand-ins, none among
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_dispatch.h"
#include "platform/vm/vm_xlat.h"
#include "tests/game/game_test.h"

namespace game_standin_test_cpp {

// Call sites of the test, in a selector the game does not use.
constexpr uint32_t kSite = 0xFF00'0105;
constexpr uint32_t kSite2 = 0xFF00'0205;

// The test's stand-ins, in a test selector: a C function with a word
// result, one with a double word result, one without result that takes a
// far rectangle, and a window procedure that removes its arguments.
constexpr FrameRecord FR_TestWordStandin{
    0xFF10'0010, "TestWordStandin", 2, 0, FrameKind::WinFar, 1, 1, 0, {0, 0, 0, 0}, 0, 0};
constexpr FrameRecord FR_TestLongStandin{
    0xFF10'0050, "TestLongStandin", 10, 0, FrameKind::WinFar, 1, 1, 0, {0, 0, 0, 0}, 0, 0};
constexpr FrameRecord FR_TestVoidStandin{
    0xFF10'0090, "TestVoidStandin", 16, 0, FrameKind::WinFar, 1, 1, 0, {0, 0, 0, 0}, 0, 0};
constexpr FrameRecord FR_TestProcStandin{
    0xFF10'00D0, "TestProcStandin", 10, 10, FrameKind::WinFar, 1, 1, 0, {0, 0, 0, 0}, 0, 0};

int16_t TestWordStandin(uint32_t site, int16_t terrain) {
    const uint32_t args[] = {static_cast<uint16_t>(terrain)};
    const uint32_t answer = game_standin(FR_TestWordStandin, site, args, 1);
    return ax(static_cast<int16_t>(answer));
}

uint32_t TestLongStandin(uint32_t site, uint32_t port, int16_t x, int16_t y, int16_t colour) {
    const uint32_t args[] = {port, static_cast<uint16_t>(x), static_cast<uint16_t>(y),
                             static_cast<uint16_t>(colour)};
    const uint32_t answer = game_standin(FR_TestLongStandin, site, args, 4);
    return dxax(answer);
}

void TestVoidStandin(uint32_t site, uint32_t window, uint32_t rect, int16_t kind, int16_t index,
                     uint32_t name) {
    const uint32_t args[] = {window, rect, static_cast<uint16_t>(kind),
                             static_cast<uint16_t>(index), name};
    game_standin(FR_TestVoidStandin, site, args, 5);
}

uint32_t TestProcStandin(uint32_t site, uint16_t hwnd, uint16_t message, uint16_t wparam,
                         uint32_t lparam) {
    const uint32_t args[] = {hwnd, message, wparam, lparam};
    const uint32_t answer = game_standin(FR_TestProcStandin, site, args, 4);
    return dxax(answer);
}

class GameStandinTest : public GameTest {};

TEST_F(GameStandinTest, WithoutADoubleAStandInStopsWithKindEightNamingItself) {
    add_test_double(FR_TestLongStandin);  // a double of another function changes nothing
    struct Case {
        const FrameRecord &record;
        std::function<void()> call;
    };
    const std::vector<Case> cases = {
        {FR_TestWordStandin, [] { call_c(kSite, TestWordStandin, 12); }},
        {FR_TestVoidStandin, [] { call_c(kSite, TestVoidStandin, 0u, 0u, 3, 0, 0u); }},
        {FR_TestProcStandin, [] { call_pascal(kSite, TestProcStandin, 1, 0, 0, 0x1000'0081u); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record.name);
        const uint16_t sp = cpu.sp;
        const HostStopped stop = EXPECT_FAULT(c.call(), 8);
        EXPECT_EQ(stop.text,
                  std::string("call of a function that is not ported yet: ") + c.record.name);
        EXPECT_EQ(stop.value, c.record.address);
        cpu.sp = sp;
    }
    EXPECT_TRUE(calls().empty());
}

TEST_F(GameStandinTest, DoublesGetWidenedArgumentsAndSetTheRegistersOfTheResultType) {
    add_test_double(FR_TestWordStandin, [](const uint32_t *, int) { return 0xFFFFu; });
    add_test_double(FR_TestLongStandin, [](const uint32_t *, int) { return 0x1420'2D65u; });
    add_test_double(FR_TestVoidStandin);

    // (No function with a byte result is left a stand-in; the generator's
    // checks hold that such a stand-in sets AL only.)
    // A word: the whole of AX, signed as the type says.
    cpu.dx = 0x7777;
    EXPECT_EQ(call_c(kSite, TestWordStandin, 0x2C), -1);
    EXPECT_EQ(cpu.ax, 0xFFFF);
    EXPECT_EQ(cpu.dx, 0x7777);
    // A double word: DX:AX.
    EXPECT_EQ(call_c(kSite, TestLongStandin, 0x13E8'0010u, int16_t{1}, int16_t{2}, int16_t{3}),
              0x1420'2D65u);
    EXPECT_EQ(cpu.dx, 0x1420);
    EXPECT_EQ(cpu.ax, 0x2D65);
    // No result: AX left alone.
    cpu.ax = 0x0BAD;
    call_c(kSite, TestVoidStandin, 0u, 0u, -2, 1, 0u);
    EXPECT_EQ(cpu.ax, 0x0BAD);

    const std::vector<GameCall> want = {
        {"TestWordStandin", {0x2C}},
        {"TestLongStandin", {0x13E8'0010, 1, 2, 3}},
        {"TestVoidStandin", {0, 0, 0xFFFE, 1, 0}},
    };
    EXPECT_EQ(calls(), want);
}

// What the double sees of the emulated machine while it runs.
struct Inside {
    uint32_t ret = 0;  // the return address in the frame
    uint16_t ds = 0;   // the saved DS below the saved BP
    std::vector<uint8_t> rect;
};
Inside g_inside;

TEST_F(GameStandinTest, TheFrameIsOpenAroundTheDoubleAndTheStackBalances) {
    // A far pointer to a rectangle reaches the double as the address pushed.
    add_test_double(FR_TestVoidStandin, [](const uint32_t *args, int) {
        g_inside.ret = mem_rd32(vm_addr(kSelDgroup, static_cast<uint16_t>(cpu.bp + 2)));
        g_inside.ds = mem_rd16(vm_addr(kSelDgroup, static_cast<uint16_t>(cpu.bp - 2)));
        for (uint16_t i = 0; i < 8; ++i) g_inside.rect.push_back(mem_rd8(fp_add(args[1], i)));
        return 0u;
    });
    add_test_double(FR_TestProcStandin, [](const uint32_t *, int) { return 3u; });
    g_inside = Inside{};
    const uint32_t rect = vm_addr(kSelDgroup, 0xA000);
    const uint8_t bytes[8] = {1, 0, 2, 0, 0x40, 1, 0xF0, 0};
    mem_write_bytes(rect, bytes, 8);
    const uint16_t sp = cpu.sp;

    call_c(kSite, TestVoidStandin, uint32_t{0}, rect, int16_t{1}, int16_t{2}, uint32_t{0});
    EXPECT_EQ(g_inside.ret, kSite);
    EXPECT_EQ(g_inside.ds, kSelDgroup);
    EXPECT_EQ(g_inside.rect, std::vector<uint8_t>(bytes, bytes + 8));
    EXPECT_EQ(cpu.sp, sp);
    // A procedure that removes its own arguments: call_pascal's check passes
    // only when the stand-in's frame popped them.
    EXPECT_EQ(call_pascal(kSite2, TestProcStandin, 1, 0, 0, 0x1000'0081u), 3u);
    EXPECT_EQ(cpu.sp, sp);
    EXPECT_EQ(g_site_depth, 0u);
}

TEST_F(GameStandinTest, ACallThroughTheDispatchTableReachesTheDouble) {
    add_test_double(FR_TestProcStandin,
                    [](const uint32_t *args, int n) { return n == 4 ? args[2] : 0u; });
    DispNative native{};
    native.wndproc = TestProcStandin;
    ASSERT_EQ(disp_register_test(FR_TestProcStandin.address, DispClass::WNDPROC,
                                 FR_TestProcStandin.arg_bytes, FR_TestProcStandin.name, native),
              0);
    push_args<Conv::Pascal>(uint16_t{0x2002}, uint16_t{0x113}, uint16_t{9}, uint32_t{0x0001'0002});
    EXPECT_EQ(disp_call_WNDPROC(FR_TestProcStandin.address, kSite, 0x2002, 0x113, 9, 0x0001'0002),
              9u);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].args, (std::vector<uint32_t>{0x2002, 0x113, 9, 0x0001'0002}));
}

// The game functions left stand-ins, as the generator lists them: sorted,
// each one known as a stand-in; a translated function and an unknown name
// are not.
TEST_F(GameStandinTest, TheListOfStandInsIsTheGenerators) {
    const char *const *first = zan_game_standin_names;
    const char *const *last = first + zan_game_standin_count;
    EXPECT_EQ(*last, nullptr);
    EXPECT_TRUE(std::is_sorted(first, last,
                               [](const char *a, const char *b) { return std::strcmp(a, b) < 0; }));
    for (const char *const *n = first; n != last; ++n) EXPECT_TRUE(game_is_standin(*n)) << *n;
    EXPECT_FALSE(game_is_standin(FR_GR_DialogOpen.name));
    EXPECT_FALSE(game_is_standin(FR_TestWordStandin.name));
    EXPECT_FALSE(game_is_standin(""));
}

}  // namespace game_standin_test_cpp
