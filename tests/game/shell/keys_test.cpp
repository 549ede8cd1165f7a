// The keyboard and timing routines: navigation keys as keypad digits with
// only AL set, throwing away pending input, and waiting on the delay counter
// that the game's timer procedure counts down.
#include <utility>

#include "core/xlat.h"
#include "platform/w16/kernel/w16_clock.h"
#include "platform/w16/user/queue.h"
#include "tests/game/box_kit.h"

namespace keys_test_cpp {

using namespace gv;

class KeysTest : public BoxKit {};

TEST_F(KeysTest, NavigationKeysBecomeKeypadDigitsInAlOnly) {
    const std::pair<int16_t, char> cases[] =
        {
            {0x21, '9'}, {0x22, '3'}, {0x23, '1'},  {0x24, '7'}, {0x25, '4'},
            {0x26, '8'}, {0x27, '6'}, {0x28, '2'},  {0x20, 0},   {0x29, 0},
            {0x121, 0},  {0x0D, 0},   {-0x7FD9, 0},  // 0x8027: only the whole word counts
        };
    for (const auto &[key, digit] : cases) {
        SCOPED_TRACE(key);
        cpu.ax = 0xA500;
        EXPECT_EQ(call_c(kSite, TranslateNavKeyToDigit, key), static_cast<uint8_t>(digit));
        EXPECT_EQ(cpu.ax, 0xA500 | static_cast<uint8_t>(digit));
    }
}

TEST_F(KeysTest, FlushThrowsAwayKeysMouseInputAndTheKeyQueue) {
    const uint16_t w = add_window({10, 10, 100, 100});
    ASSERT_EQ(w16_queue_post(w, 0x0400, 1, 0), 0);  // not input: stays
    ASSERT_EQ(w16_queue_post_key(w, 0x0100, 'A', 0, 'a'), 0);
    ASSERT_EQ(w16_queue_post(w, 0x0102, 'b', 0), 0);
    ASSERT_EQ(w16_queue_post(w, 0x0201, 1, 0x00050005), 0);
    ASSERT_EQ(w16_queue_post(w, 0x0209, 0, 0x00050005), 0);
    g_mouseX = 7;
    g_mouseY = 8;
    g_mouseHwnd = w;
    g_mouseButtonDown = 1;
    g_middleButtonDown = 1;
    g_rightButtonDown = 1;
    g_mouseAnyButtonDown = 1;
    g_keyQueueCount = 3;

    call_c(kSite, FlushInputEvents);

    EXPECT_EQ(g_mouseX, 0);
    EXPECT_EQ(g_mouseY, 0);
    EXPECT_EQ(g_mouseHwnd, 0);
    EXPECT_EQ(g_mouseButtonDown, 0);
    EXPECT_EQ(g_middleButtonDown, 0);
    EXPECT_EQ(g_rightButtonDown, 0);
    EXPECT_EQ(g_mouseAnyButtonDown, 1);  // kept
    EXPECT_EQ(g_keyQueueCount, 0);
    const uint32_t msg = scratch();
    EXPECT_EQ(w16_PeekMessage(msg, 0, 0x0100, 0x0108, 1), 0);
    EXPECT_EQ(w16_PeekMessage(msg, 0, 0x0200, 0x0209, 1), 0);
    EXPECT_EQ(w16_PeekMessage(msg, 0, 0x0400, 0x0400, 1), 1);
}

// A timer procedure that counts the delay down, as the game's does.
constexpr FrameRecord FR_KeysTimerProc{0xFF410000, "KeysTimerProc", 10, 10, FrameKind::WinFar, 1, 1,
                                       0,          {0, 0, 0, 0},    0,  0};
int g_timer_calls = 0;
int16_t KeysTimerProc(uint32_t site, uint16_t, uint16_t, uint16_t, uint32_t) {
    FrameGuard f(FR_KeysTimerProc, site);
    ++g_timer_calls;
    if (g_delayTicks != 0) g_delayTicks -= 1;
    return ax(int16_t{0});
}

TEST_F(KeysTest, DelayWaitsUntilTheTimerProcedureCountedDown) {
    ASSERT_EQ(disp_register_test(FR_KeysTimerProc.address, DispClass::TIMERPROC, 10,
                                 "KeysTimerProc", DispNative{.timerproc = KeysTimerProc}),
              0);
    g_timer_calls = 0;
    ASSERT_NE(w16_SetTimer(0, 1, 5, FR_KeysTimerProc.address), 0);
    const uint16_t sp = cpu.sp;
    call_c(kSite, DelayTimerTicks, 3);
    EXPECT_EQ(g_delayTicks, 0);
    EXPECT_EQ(g_timer_calls, 3);
    EXPECT_EQ(cpu.sp, sp);
}

TEST_F(KeysTest, DelayOfZeroReadsNoMessage) {
    const uint16_t w = add_window({10, 10, 100, 100});
    ASSERT_EQ(w16_queue_post(w, 0x0400, 1, 0), 0);
    g_delayTicks = 5;
    call_c(kSite, DelayTimerTicks, 0);
    EXPECT_EQ(g_delayTicks, 0);
    EXPECT_EQ(w16_PeekMessage(scratch(), 0, 0x0400, 0x0400, 1), 1);
}

TEST_F(KeysTest, KeyPendingDrainsKeyboardMessagesAndSetsAlOnly) {
    // A key-up is dispatched and queues nothing, a character queues itself;
    // other messages are not looked at.
    const uint16_t w = add_window({10, 10, 100, 100});
    ASSERT_EQ(w16_queue_post(w, 0x0400, 1, 0), 0);
    ASSERT_EQ(w16_queue_post_key(w, 0x0101, 'Q', 0, 0), 0);
    ASSERT_EQ(w16_queue_post(w, 0x0102, 'q', 0), 0);
    g_keyQueueCount = 0;
    cpu.ax = 0x7700;
    const uint16_t sp = cpu.sp;
    EXPECT_EQ(call_c(kSite, IsKeyPending), 1);
    // AL only: AH is what the keyboard pump left, from its last PeekMessage (0).
    EXPECT_EQ(cpu.ax, 0x0001);
    EXPECT_EQ(cpu.sp, sp);
    EXPECT_EQ(g_keyQueueCount, 1);
    EXPECT_EQ(g_keyQueue[0], 'q');
    const uint32_t msg = scratch();
    EXPECT_EQ(w16_PeekMessage(msg, 0, 0x0100, 0x0108, 1), 0);
    EXPECT_EQ(w16_PeekMessage(msg, 0, 0x0400, 0x0400, 1), 1);
    // Nothing left: the queue says it all.
    g_keyQueueCount = 0;
    cpu.ax = 0x7701;
    EXPECT_EQ(call_c(kSite, IsKeyPending), 0);
    EXPECT_EQ(cpu.ax, 0x0000);
}

}  // namespace keys_test_cpp
