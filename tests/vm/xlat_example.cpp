// The worked example of docs/translation.md in the test selectors: a
// function that calls a routine through a far code pointer for each unit of
// a stack, polls in a modal loop until a key is pending, and is watched at
// its exit, where the probe reads AX and an argument written through its slot.
#include <cstdint>
#include <vector>

#include "core/gen/zan_gvars.h"
#include "core/xlat.h"
#include "tests/support/machine_test.h"
#include "tests/vm/test_frames.h"

namespace xlat_example_cpp {

int g_example_polls_left = 0;
std::vector<int> g_example_units;

// A UNITCALLBACK routine: notes the unit and adds one to the total whose far
// address lies in g_stackStatTotal's place (as the game's stack walks do).
void ExampleCountUnit(uint32_t site, int16_t nation, int16_t unit) {
    auto [f, S] = open_frame<FR_ExampleCountUnit>(site);
    S(1);
    g_example_units.push_back(nation * 1000 + unit);
}

// Stand-ins of the key test and the message pump of a modal loop.
int16_t ExampleKeyPending(uint32_t site) {
    FrameGuard f(FR_ExampleKeyPending, site);
    return ax(i16(g_example_polls_left-- <= 0));
}
void ExamplePollMouse(uint32_t site) {
    FrameGuard f(FR_ExamplePollMouse, site);
}

}  // namespace xlat_example_cpp

// Their records, as the generated headers give the game's functions theirs:
// the calls made from a statement take the callee's segment from them.
template <>
inline constexpr const FrameRecord *kRecordOf<&xlat_example_cpp::ExampleKeyPending> =
    &FR_ExampleKeyPending;
template <>
inline constexpr const FrameRecord *kRecordOf<&xlat_example_cpp::ExamplePollMouse> =
    &FR_ExamplePollMouse;

namespace xlat_example_cpp {

int16_t SummarizeStack(uint32_t site, int16_t nation, int16_t unit, uint32_t callback) {
    using namespace gv;
    auto [f, S] = open_frame<FR_SummarizeStack>(site);
    const Mem<int16_t> total = f.local<int16_t>(-4);

    S(1);
    total = 0;
    S(2);
    for (int16_t u = unit, n = 0; n < 10; ++n) {
        S(3);
        call_far<DispClass::UNITCALLBACK>(callback, nation, u);
        total += 1;
        S(4);
        u = i16(g_units[nation][u].nextInStack());
        if (u == 0xFF || u == unit) break;
    }
    for (;;) {
        S(5);
        if (call<ExampleKeyPending>() != 0) break;
        S(6);
        call<ExamplePollMouse>();
        S(7);
        if (g_mouseClickButton != 0) break;
    }
    S(8);
    f.arg_ref<int16_t>(2) = g_bestDefenderUnit;
    return ax(total.get());
}

struct ExitSeen {
    uint16_t ax;
    uint16_t unit_word;
    uint32_t ret;
} g_example_exit;

void example_probe(uint16_t, int phase, const FrameRecord *, uint32_t ret, uint16_t bp, uint16_t) {
    if (phase != 2) return;
    // A far frame: the arguments from BP + 6; the unit is the second word.
    g_example_exit = {cpu.ax, mem_rd16(vm_addr(kSelDgroup, u16(bp + 8))), ret};
}

class ExampleTest : public VmTest {
  protected:
    void SetUp() override {
        VmTest::SetUp();
        ASSERT_EQ(vm_define_segment(0x1328, SelKind::NeData, nullptr, 0, 0x20), 0);  // the click
        disp_clear_test();
        g_example_units.clear();
        DispNative count{};
        count.unitcallback = ExampleCountUnit;
        ASSERT_EQ(disp_register_test(FR_ExampleCountUnit.address, DispClass::UNITCALLBACK, 4,
                                     "ExampleCountUnit", count),
                  0);
        const uint32_t watched = FR_SummarizeStack.address;
        const uint8_t phases = kProbeAtExit;
        ASSERT_EQ(vm_probe_install(&watched, &phases, 1, example_probe), 0);
    }
    void TearDown() override {
        vm_probe_install(nullptr, nullptr, 0, nullptr);
        disp_clear_test();
        VmTest::TearDown();
    }
};

TEST_F(ExampleTest, CallbackModalLoopAndWatchedExit) {
    using namespace gv;
    // Nation 3's stack 7 -> 2 -> 9 -> 7.
    g_units[3][7].nextInStack() = 2;
    g_units[3][2].nextInStack() = 9;
    g_units[3][9].nextInStack() = 7;
    g_bestDefenderUnit = 9;
    g_example_polls_left = 2;
    cpu.sp = 0xD000;
    const uint64_t steps = vm_steps;
    EXPECT_EQ(call_c(0xFF30'0005, SummarizeStack, 3, 7, FR_ExampleCountUnit.address), 3);
    EXPECT_EQ(g_example_units, (std::vector<int>{3007, 3002, 3009}));
    EXPECT_EQ(cpu.sp, 0xD000);
    // The exit probe saw the result and the argument written through its slot.
    EXPECT_EQ(g_example_exit.ax, 3);
    EXPECT_EQ(g_example_exit.unit_word, 9);
    EXPECT_EQ(g_example_exit.ret, 0xFF30'0005u);
    // Statements: 2, then 2 per unit and 1 per callback, 3 per poll that found
    // nothing, 1 for the poll that found the key, 1 at the end.
    EXPECT_EQ(vm_steps - steps, 2u + 3 * 2 + 3 + 2 * 3 + 1 + 1);
}

TEST_F(ExampleTest, AClickEndsTheModalLoop) {
    using namespace gv;
    g_units[1][0].nextInStack() = 0xFF;
    g_example_polls_left = 1000;
    g_mouseClickButton = 1;
    EXPECT_EQ(call_c(0xFF30'0005, SummarizeStack, 1, 0, FR_ExampleCountUnit.address), 1);
    EXPECT_EQ(g_example_units, (std::vector<int>{1000}));
}

}  // namespace xlat_example_cpp
