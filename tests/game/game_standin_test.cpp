// The stand-in of a game function not translated yet: without a double it
// stops the program with fault 8 naming the function; with one it opens the
// function's frame at the call site, hands the double its arguments widened to
// 32 bits and gives the double's result with the registers a translated
// function would set.
#include <gtest/gtest.h>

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

class GameStandinTest : public GameTest {};

TEST_F(GameStandinTest, WithoutADoubleAStandInStopsWithKindEightNamingItself) {
    add_double("CloseSpaceshipScreen");  // a double of another function changes nothing
    struct Case {
        const FrameRecord &record;
        std::function<void()> call;
    };
    const std::vector<Case> cases = {
        {FR_IsSpaceshipStructureAt, [] { call_c(kSite, IsSpaceshipStructureAt, 1, 3, 4); }},
        {FR_LaunchSpaceship, [] { call_c(kSite, LaunchSpaceship, 3); }},
        {FR_SpaceshipWndProc, [] { call_pascal(kSite, SpaceshipWndProc, 1, 0, 0, 0x1000'0081u); }},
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
    add_double("IsSpaceshipStructureAt", [](const uint32_t *, int) { return 0xFFFFu; });
    add_double("SetPortPixelIndex", [](const uint32_t *, int) { return 0x1420'2D65u; });
    add_double("LaunchSpaceship");

    // (No function with a byte result is left a stand-in; the generator's
    // checks hold that such a stand-in sets AL only.)
    // A word: the whole of AX, signed as the type says.
    cpu.dx = 0x7777;
    EXPECT_EQ(call_c(kSite, IsSpaceshipStructureAt, 0x2C, 5, -3), -1);
    EXPECT_EQ(cpu.ax, 0xFFFF);
    EXPECT_EQ(cpu.dx, 0x7777);
    // A double word: DX:AX.
    EXPECT_EQ(call_c(kSite, SetPortPixelIndex, 0x13E8'0010u, int16_t{1}, int16_t{2}, int16_t{3}),
              0x1420'2D65u);
    EXPECT_EQ(cpu.dx, 0x1420);
    EXPECT_EQ(cpu.ax, 0x2D65);
    // No result: AX left alone.
    cpu.ax = 0x0BAD;
    call_c(kSite, LaunchSpaceship, -2);
    EXPECT_EQ(cpu.ax, 0x0BAD);

    const std::vector<GameCall> want = {
        {"IsSpaceshipStructureAt", {0x2C, 5, 0xFFFD}},
        {"SetPortPixelIndex", {0x13E8'0010, 1, 2, 3}},
        {"LaunchSpaceship", {0xFFFE}},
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
    // (No function that takes a structure by value is left untranslated; a
    // far pointer to a block reaches the double as the address pushed.)
    add_double("PumpSpaceshipWindowMessage", [](const uint32_t *args, int) {
        g_inside.ret = mem_rd32(vm_addr(kSelDgroup, static_cast<uint16_t>(cpu.bp + 2)));
        g_inside.ds = mem_rd16(vm_addr(kSelDgroup, static_cast<uint16_t>(cpu.bp - 2)));
        for (uint16_t i = 0; i < 8; ++i) g_inside.rect.push_back(mem_rd8(fp_add(args[1], i)));
        return 0u;
    });
    add_double("SpaceshipWndProc", [](const uint32_t *, int) { return 3u; });
    g_inside = Inside{};
    const uint32_t rect = vm_addr(kSelDgroup, 0xA000);
    const uint8_t bytes[8] = {1, 0, 2, 0, 0x40, 1, 0xF0, 0};
    mem_write_bytes(rect, bytes, 8);
    const uint16_t sp = cpu.sp;

    call_c(kSite, PumpSpaceshipWindowMessage, uint32_t{0}, rect);
    EXPECT_EQ(g_inside.ret, kSite);
    EXPECT_EQ(g_inside.ds, kSelDgroup);
    EXPECT_EQ(g_inside.rect, std::vector<uint8_t>(bytes, bytes + 8));
    EXPECT_EQ(cpu.sp, sp);
    // A procedure that removes its own arguments: call_pascal's check passes
    // only when the stand-in's frame popped them.
    EXPECT_EQ(call_pascal(kSite2, SpaceshipWndProc, 1, 0, 0, 0x1000'0081u), 3u);
    EXPECT_EQ(cpu.sp, sp);
    EXPECT_EQ(g_site_depth, 0u);
}

TEST_F(GameStandinTest, ACallThroughTheDispatchTableReachesTheDouble) {
    add_double("SpaceshipWndProc",
               [](const uint32_t *args, int n) { return n == 4 ? args[2] : 0u; });
    push_args<Conv::Pascal>(uint16_t{0x2002}, uint16_t{0x113}, uint16_t{9}, uint32_t{0x0001'0002});
    EXPECT_EQ(disp_call_WNDPROC(FR_SpaceshipWndProc.address, kSite, 0x2002, 0x113, 9, 0x0001'0002),
              9u);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].args, (std::vector<uint32_t>{0x2002, 0x113, 9, 0x0001'0002}));
}

}  // namespace game_standin_test_cpp
