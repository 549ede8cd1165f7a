// The message queue and the host synchronisation as scripted sequences: host
// records go through the headless backend's input ring, PeekMessage loops
// run on the virtual clock, and what they retrieve is compared with tables.
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/gen/zan_dispatch.h"
#include "platform/headless/headless.h"
#include "platform/host/host_input.h"
#include "platform/host/host_time.h"
#include "platform/vm/vm_xlat.h"
#include "platform/w16/host_sync.h"
#include "platform/w16/kernel/w16_clock.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/queue_calls.h"
#include "platform/w16/user/user_msg.h"
#include "tests/support/machine_test.h"

namespace queue_test_cpp {

constexpr uint16_t kMain = 0x2002;   // the focus window of most sequences
constexpr uint16_t kOther = 0x2004;  // an active top-level window
constexpr uint32_t kMsg = vm_addr(0x1008, 0x300);
constexpr uint8_t kVkA = 'A', kVkX = 'X', kVkUp = 0x26;
constexpr uint16_t kScanA = 0x1E, kScanX = 0x2D, kScanAlt = 0x38, kScanF10 = 0x44;
constexpr uint8_t kVkMButton = 0x04;
constexpr uint16_t kNcLButtonUp = 0x00A2;
constexpr uint16_t kScanCtrl = 0x1D, kScanShift = 0x2A, kScanNumLock = 0x45;

HostEvent key_down(uint16_t vk, uint16_t scan, char character = 0) {
    HostEvent e;
    e.type = static_cast<uint16_t>(HostEventType::KeyDown);
    e.vk = vk;
    e.scan = scan;
    e.character =
        character ? static_cast<int16_t>(kHostCharFlag | static_cast<uint8_t>(character)) : 0;
    return e;
}
HostEvent key_up(uint16_t vk, uint16_t scan) {
    HostEvent e = key_down(vk, scan);
    e.type = static_cast<uint16_t>(HostEventType::KeyUp);
    return e;
}
HostEvent mouse(HostEventType type, int16_t x, int16_t y, uint16_t buttons = 0) {
    HostEvent e;
    e.type = static_cast<uint16_t>(type);
    e.x = x;
    e.y = y;
    e.buttons = buttons;
    return e;
}
HostEvent of_type(HostEventType type) {
    HostEvent e;
    e.type = static_cast<uint16_t>(type);
    return e;
}

void feed(std::initializer_list<HostEvent> records) {
    const std::vector<HostEvent> v(records);
    ASSERT_EQ(host_input_add(v.data(), static_cast<int32_t>(v.size())),
              static_cast<int32_t>(v.size()));
}

uint32_t key_lparam(uint16_t scan, bool context = false, bool repeat = false, bool up = false) {
    return 1u | static_cast<uint32_t>(scan & 0xFF) << 16 | ((scan & 0x100) ? 1u << 24 : 0) |
           (context ? 1u << 29 : 0) | (repeat || up ? 1u << 30 : 0) | (up ? 1u << 31 : 0);
}

// What a sequence retrieves: window, message, wParam, lParam.
struct Got {
    uint16_t hwnd, message, wparam;
    uint32_t lparam;
    friend bool operator==(const Got &, const Got &) = default;
};
std::ostream &operator<<(std::ostream &o, const Got &g) {
    return o << std::hex << "{" << g.hwnd << ", " << g.message << ", " << g.wparam << ", "
             << g.lparam << "}";
}

class QueueTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        w16_host_start(kTimingClassic);
        g_focus = kMain;
        g_active = kMain;
    }

    static bool peek(W16Msg *out, uint16_t hwnd = 0, uint16_t min = 0, uint16_t max = 0,
                     uint16_t remove = PM_REMOVE) {
        if (!w16_PeekMessage(kMsg, hwnd, min, max, remove)) return false;
        w16_msg_read(kMsg, out);
        return true;
    }
    // A polling loop: PeekMessage with PM_REMOVE until two calls in a row
    // find nothing (without a range, the host's input is taken at the idle
    // step, so the first empty call brings it in); TranslateMessage on every
    // message when asked, as the game's pumps do.
    static std::vector<Got> drain(bool translate = false, uint16_t hwnd = 0, uint16_t min = 0,
                                  uint16_t max = 0) {
        std::vector<Got> got;
        W16Msg m;
        for (int misses = 0, guard = 0; misses < 2 && guard < 500; ++guard) {
            if (!peek(&m, hwnd, min, max)) {
                ++misses;
                continue;
            }
            misses = 0;
            got.push_back(Got{m.hwnd, m.message, m.wparam, m.lparam});
            if (translate) w16_TranslateMessage(kMsg);
        }
        return got;
    }
};

TEST_F(QueueTest, AltF10AndCtrlAltSystemKeyRules) {
    feed({key_down(VK_MENU, kScanAlt), key_down(kVkX, kScanX), key_up(kVkX, kScanX),
          key_up(VK_MENU, kScanAlt)});
    EXPECT_EQ(drain(), (std::vector<Got>{
                           {kMain, WM_SYSKEYDOWN, VK_MENU, key_lparam(kScanAlt, true)},
                           {kMain, WM_SYSKEYDOWN, kVkX, key_lparam(kScanX, true)},
                           {kMain, WM_SYSKEYUP, kVkX, key_lparam(kScanX, true, false, true)},
                           {kMain, WM_SYSKEYUP, VK_MENU, key_lparam(kScanAlt, true, false, true)},
                       }));
    feed({key_down(VK_F10, kScanF10), key_up(VK_F10, kScanF10), key_down(kVkX, kScanX)});
    EXPECT_EQ(drain(), (std::vector<Got>{
                           {kMain, WM_SYSKEYDOWN, VK_F10, key_lparam(kScanF10)},
                           {kMain, WM_SYSKEYUP, VK_F10, key_lparam(kScanF10, false, false, true)},
                           {kMain, WM_KEYDOWN, kVkX, key_lparam(kScanX)},
                       }));
    feed({key_down(VK_CONTROL, kScanCtrl), key_down(VK_MENU, kScanAlt), key_down(kVkA, kScanA)});
    EXPECT_EQ(drain(), (std::vector<Got>{
                           {kMain, WM_KEYDOWN, VK_CONTROL, key_lparam(kScanCtrl)},
                           {kMain, WM_KEYDOWN, VK_MENU, key_lparam(kScanAlt)},
                           {kMain, WM_KEYDOWN, kVkA, key_lparam(kScanA)},
                       }));
    EXPECT_EQ(w16_queue_buttons(), MK_CONTROL);
    EXPECT_EQ(g_alt, 1);  // noted, though Ctrl kept the keys plain
}

TEST_F(QueueTest, WithoutFocusKeysGoToTheActiveWindowAsSystemKeys) {
    g_focus = 0;
    g_active = kOther;
    feed({key_down(kVkA, kScanA, 'a'), key_up(kVkA, kScanA)});
    EXPECT_EQ(drain(true), (std::vector<Got>{
                               {kOther, WM_SYSKEYDOWN, kVkA, key_lparam(kScanA)},
                               {kOther, WM_SYSCHAR, 'a', key_lparam(kScanA)},
                               {kOther, WM_SYSKEYUP, kVkA, key_lparam(kScanA, false, false, true)},
                           }));
}

TEST_F(QueueTest, KeypadDigitsWithNumLockAndTheKeyUpUnderItsOwnKey) {
    // NumLock is toggled when the game removes its key-down.
    feed({key_down(VK_NUMLOCK, kScanNumLock), key_up(VK_NUMLOCK, kScanNumLock)});
    drain();
    ASSERT_EQ(w16_queue_key(VK_NUMLOCK) & 1, 1);

    feed({key_down(kVkUp, 0x48), key_down(0x6D, 0x4A), key_down(kVkUp, 0x148),
          key_down(0x2E, 0x53)});
    EXPECT_EQ(drain(true), (std::vector<Got>{
                               {kMain, WM_KEYDOWN, VK_NUMPAD0 + 8, key_lparam(0x48)},
                               {kMain, WM_CHAR, '8', key_lparam(0x48)},
                               {kMain, WM_KEYDOWN, 0x6D, key_lparam(0x4A)},    // never mapped
                               {kMain, WM_KEYDOWN, kVkUp, key_lparam(0x148)},  // the arrow key
                               {kMain, WM_KEYDOWN, VK_DECIMAL, key_lparam(0x53)},
                               {kMain, WM_CHAR, '.', key_lparam(0x53)},
                           }));
    // NumLock off meanwhile: the keypad key still goes up as VK_NUMPAD8.
    feed({key_down(VK_NUMLOCK, kScanNumLock), key_up(VK_NUMLOCK, kScanNumLock), key_up(kVkUp, 0x48),
          key_up(kVkUp, 0x148)});
    const std::vector<Got> got = drain();
    ASSERT_EQ(w16_queue_key(VK_NUMLOCK) & 1, 0);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[2], (Got{kMain, WM_KEYUP, VK_NUMPAD0 + 8, key_lparam(0x48, false, false, true)}));
    EXPECT_EQ(got[3], (Got{kMain, WM_KEYUP, kVkUp, key_lparam(0x148, false, false, true)}));

    // With NumLock on and Shift held, the record's own key.
    feed({key_down(VK_NUMLOCK, kScanNumLock), key_up(VK_NUMLOCK, kScanNumLock),
          key_down(VK_SHIFT, kScanShift), key_down(kVkUp, 0x48)});
    const std::vector<Got> shifted = drain();
    ASSERT_EQ(shifted.size(), 4u);
    EXPECT_EQ(shifted[3], (Got{kMain, WM_KEYDOWN, kVkUp, key_lparam(0x48)}));
}

TEST_F(QueueTest, KeypadKeysBecomeDigitsOnlyWithNumLockAndNoModifierHeld) {
    // Each row: NumLock's toggle, a modifier held (0 none), the record's key
    // and scan code; the entry made for it.
    constexpr uint8_t kVkAdd = 0x6B, kVkHome = 0x24, kVkDelete = 0x2E;
    const struct {
        uint8_t numlock;
        uint8_t modifier;
        uint16_t modifier_scan;
        uint16_t vk, scan;
        uint16_t want_message, want_key, want_character;
    } rows[] = {
        {1, 0, 0, kVkHome, 0x47, WM_KEYDOWN, VK_NUMPAD0 + 7, 0x8000 | '7'},
        {1, 0, 0, 0x2D, 0x52, WM_KEYDOWN, VK_NUMPAD0, 0x8000 | '0'},
        {1, 0, 0, kVkDelete, 0x53, WM_KEYDOWN, VK_DECIMAL, 0x8000 | '.'},
        {1, 0, 0, 0x26, 0x48, WM_KEYDOWN, VK_NUMPAD0 + 8, 0x8000 | '8'},
        {1, 0, 0, 0x21, 0x49, WM_KEYDOWN, VK_NUMPAD0 + 9, 0x8000 | '9'},
        {1, 0, 0, 0x25, 0x4B, WM_KEYDOWN, VK_NUMPAD0 + 4, 0x8000 | '4'},
        {1, 0, 0, 0x0C, 0x4C, WM_KEYDOWN, VK_NUMPAD0 + 5, 0x8000 | '5'},
        {1, 0, 0, 0x27, 0x4D, WM_KEYDOWN, VK_NUMPAD0 + 6, 0x8000 | '6'},
        {1, 0, 0, 0x23, 0x4F, WM_KEYDOWN, VK_NUMPAD0 + 1, 0x8000 | '1'},
        {1, 0, 0, 0x28, 0x50, WM_KEYDOWN, VK_NUMPAD0 + 2, 0x8000 | '2'},
        {1, 0, 0, 0x22, 0x51, WM_KEYDOWN, VK_NUMPAD0 + 3, 0x8000 | '3'},
        {1, 0, 0, 0x6D, 0x4A, WM_KEYDOWN, 0x6D, 0},  // the minus key: never a digit
        {1, 0, 0, 0x91, 0x46, WM_KEYDOWN, 0x91, 0},  // just outside the keypad
        {1, 0, 0, 0x2C, 0x54, WM_KEYDOWN, 0x2C, 0},
        {1, 0, 0, kVkAdd, 0x4E, WM_KEYDOWN, kVkAdd, 0},     // never a digit
        {1, 0, 0, kVkHome, 0x147, WM_KEYDOWN, kVkHome, 0},  // the separate key
        {0, 0, 0, kVkHome, 0x47, WM_KEYDOWN, kVkHome, 0},   // NumLock off
        {1, VK_CONTROL, kScanCtrl, kVkHome, 0x47, WM_KEYDOWN, kVkHome, 0},
        {1, VK_MENU, kScanAlt, kVkHome, 0x47, WM_SYSKEYDOWN, kVkHome, 0},
        {1, VK_SHIFT, kScanShift, kVkDelete, 0x53, WM_KEYDOWN, kVkDelete, 0},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        w16_queue_reset();
        w16_host_start(kTimingClassic);
        g_keys[VK_NUMLOCK] = rows[i].numlock;
        if (rows[i].modifier != 0) post_event(key_down(rows[i].modifier, rows[i].modifier_scan));
        post_event(key_down(rows[i].vk, rows[i].scan));
        ASSERT_GE(w16_queue_input_count(), 1);
        const QueueEntry &e = g_input[w16_queue_input_count() - 1];
        EXPECT_EQ(e.message, rows[i].want_message);
        EXPECT_EQ(e.wparam, rows[i].want_key);
        EXPECT_EQ(e.character, rows[i].want_character);
        EXPECT_EQ(e.lparam & 0x01FFFFFF, key_lparam(rows[i].scan) & 0x01FFFFFF);
    }
}

TEST_F(QueueTest, CharacterRecordsCarryTheScanCodeWithoutTheExtendedBit) {
    HostEvent c = of_type(HostEventType::Char);
    c.scan = 0x11E;
    c.character = static_cast<int16_t>(kHostCharFlag | 0xE9);
    feed({c});
    EXPECT_EQ(drain(), (std::vector<Got>{{kMain, WM_CHAR, 0xE9, 1u | 0x1Eu << 16}}));
}

TEST_F(QueueTest, HeldKeyRepeatsWithBit30) {
    feed({key_down(kVkA, kScanA), key_down(kVkA, kScanA), key_up(kVkA, kScanA),
          key_down(kVkA, kScanA)});
    EXPECT_EQ(drain(), (std::vector<Got>{
                           {kMain, WM_KEYDOWN, kVkA, key_lparam(kScanA)},
                           {kMain, WM_KEYDOWN, kVkA, key_lparam(kScanA, false, true)},
                           {kMain, WM_KEYUP, kVkA, key_lparam(kScanA, false, false, true)},
                           {kMain, WM_KEYDOWN, kVkA, key_lparam(kScanA)},
                       }));
    // The key state: down once pressed, toggled at each fresh press.
    EXPECT_EQ(w16_queue_key(kVkA), 0x80);
}

TEST_F(QueueTest, AFullQueueDropsAndLogsOnce) {
    std::vector<HostEvent> many(120, key_down(kVkA, kScanA));
    ASSERT_EQ(host_input_add(many.data(), 120), 120);
    W16Msg m;
    // A range that holds none of them: input is taken, nothing returned.
    EXPECT_FALSE(peek(&m, 0, WM_TIMER, WM_TIMER));
    ASSERT_EQ(w16_queue_input_count(), 120);
    feed({key_down(kVkX, kScanX), key_up(kVkX, kScanX), key_down(kVkX, kScanX),
          mouse(HostEventType::LeftDown, 5, 5, kHostButtonLeft), key_down(kVkX, kScanX)});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(peek(&m, 0, WM_TIMER, WM_TIMER));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "host input dropped: the emulated input queue is full\n");
    EXPECT_EQ(w16_host_dropped(), 5u);
    EXPECT_EQ(w16_queue_input_count(), 120);
    // The refused key-up still clears its key; the refused button press
    // still sets the button state.
    EXPECT_EQ(g_down[kVkX], 1);
    EXPECT_EQ(w16_queue_buttons(), MK_LBUTTON);
    // Later refusals are only counted.
    feed({key_down(kVkX, kScanX)});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(peek(&m, 0, WM_TIMER, WM_TIMER));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(w16_host_dropped(), 6u);

    // Directly: the 121st input and post are refused; the first 120 stay.
    w16_queue_reset();
    for (int i = 0; i < 120; ++i)
        ASSERT_EQ(w16_queue_post_input(kMain, WM_CHAR, uint16_t(i), 0, 0, 0), 0);
    EXPECT_EQ(w16_queue_post_input(kMain, WM_CHAR, 999, 0, 0, 0), -1);
    EXPECT_EQ(w16_queue_post(kMain, WM_COMMAND, 1, 0), -1);
    EXPECT_EQ(g_input[0].wparam, 0);
    EXPECT_EQ(g_input[119].wparam, 119);

    // A raw move still replaces the raw move at the end of a full queue; a
    // press is refused, its button state kept.
    w16_queue_reset();
    for (int i = 0; i < 119; ++i)
        ASSERT_EQ(w16_queue_post_input(kMain, WM_CHAR, uint16_t(i), 0, 0, 0), 0);
    ASSERT_EQ(w16_queue_post_input(0, WM_MOUSEMOVE, 0, 0, 1, 2), 0);
    EXPECT_EQ(w16_queue_post_input(0, WM_MOUSEMOVE, 0, 0, 3, 4), 0);
    EXPECT_EQ(g_input[119].lparam, 4u << 16 | 3);
    EXPECT_EQ(w16_queue_post_input(0, WM_LBUTTONDOWN, 0, 0, 5, 6), -1);
    EXPECT_EQ(w16_queue_input_count(), 120);
    EXPECT_EQ(g_input[119].message, WM_MOUSEMOVE);
    EXPECT_EQ(w16_queue_buttons(), MK_LBUTTON);
}

TEST_F(QueueTest, CloseRequestStandsAheadOfInput) {
    g_active = kOther;
    feed({key_down(kVkA, kScanA), mouse(HostEventType::MouseMove, 10, 20),
          of_type(HostEventType::Close), of_type(HostEventType{77})});
    const std::vector<Got> got = drain();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], (Got{kOther, WM_SYSCOMMAND, SC_CLOSE, 0}));
    EXPECT_EQ(got[1].message, WM_KEYDOWN);
    EXPECT_EQ(got[2], (Got{0, WM_MOUSEMOVE, 0, 20u << 16 | 10}));  // not routed without a hook
    // No active window: the close request is dropped.
    g_active = 0;
    feed({of_type(HostEventType::Close)});
    EXPECT_TRUE(drain().empty());
}

TEST_F(QueueTest, QuitComesFirstOnlyWithoutWindowFilterAndInItsRange) {
    feed({key_down(kVkA, kScanA)});
    W16Msg m;
    ASSERT_FALSE(peek(&m, 0, WM_TIMER, WM_TIMER));  // takes the key in
    w16_PostQuitMessage(5);
    EXPECT_TRUE(peek(&m, kMain));  // a window filter never sees WM_QUIT
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_FALSE(peek(&m, 0, WM_KEYFIRST, WM_KEYLAST));
    ASSERT_TRUE(peek(&m, 0, 0, 0, 0));  // without removing: it stays
    EXPECT_EQ(m.message, WM_QUIT);
    ASSERT_TRUE(peek(&m));
    EXPECT_EQ(m.hwnd, 0);
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wparam, 5);
    EXPECT_FALSE(w16_queue_quit_pending());
    // Once removed the quit message is gone; the input behind it is not.
    feed({key_down(kVkX, kScanX)});
    EXPECT_EQ(drain(), (std::vector<Got>{{kMain, WM_KEYDOWN, kVkX, key_lparam(kScanX)}}));
}

// A window needs painting while g_paint_pending is set.
uint16_t g_paint_pending = 0;
int paint_hook(int all, uint16_t filter, uint16_t *hwnd) {
    if (g_paint_pending == 0 || (!all && filter != g_paint_pending)) return 0;
    *hwnd = g_paint_pending;
    return 1;
}

TEST_F(QueueTest, PaintAfterQueuedMessagesTimerOnlyOnAnEmptyQueue) {
    g_paint_pending = 0x2006;
    w16_queue_set_hooks(nullptr, paint_hook, nullptr);
    ASSERT_EQ(w16_SetTimer(kMain, 1, 100, 0), 1);
    w16_clock_advance(200000);  // the timer is due
    feed({key_down(kVkA, kScanA)});
    W16Msg m;
    // WM_TIMER alone: nothing while any entry is queued, even one it skips.
    EXPECT_FALSE(peek(&m, 0, WM_TIMER, WM_TIMER));
    EXPECT_EQ(w16_queue_input_count(), 1);
    // The key first, then WM_PAINT (synthesised, not queued), then nothing
    // but the paint while it stays pending; then the timer.
    ASSERT_TRUE(peek(&m));
    EXPECT_EQ(m.message, WM_KEYDOWN);
    ASSERT_TRUE(peek(&m));
    EXPECT_EQ((Got{m.hwnd, m.message, m.wparam, m.lparam}), (Got{0x2006, WM_PAINT, 0, 0}));
    // A window filter that the paint window does not pass: the due timer of
    // the filter's window, now that the queue is empty.
    ASSERT_TRUE(peek(&m, kMain));
    EXPECT_EQ((Got{m.hwnd, m.message, m.wparam, m.lparam}), (Got{kMain, WM_TIMER, 1, 0}));
    g_paint_pending = 0;
    EXPECT_FALSE(peek(&m));
}

TEST_F(QueueTest, TimerMessagesFollowTheWindowFilter) {
    ASSERT_EQ(w16_SetTimer(kMain, 7, 100, 0), 7);
    w16_clock_advance(200000);
    W16Msg m;
    EXPECT_FALSE(peek(&m, kOther));
    ASSERT_TRUE(peek(&m, kMain, 0, 0, 0));  // looked at, left due
    ASSERT_TRUE(peek(&m, kMain));
    EXPECT_EQ((Got{m.hwnd, m.message, m.wparam, m.lparam}), (Got{kMain, WM_TIMER, 7, 0}));
    EXPECT_FALSE(peek(&m));
}

TEST_F(QueueTest, PaintThrottleMovesTheClockForAWindowNeverValidated) {
    g_paint_pending = 0x2006;
    w16_queue_set_hooks(nullptr, paint_hook, nullptr);
    W16Msg m;
    ASSERT_TRUE(peek(&m));
    const uint64_t t0 = w16_clock_us();
    ASSERT_TRUE(peek(&m));  // the same window in the same microsecond
    EXPECT_EQ(w16_clock_us(), t0 + 1000);
    ++g_validations;  // validated meanwhile: no throttle
    const uint64_t t1 = w16_clock_us();
    ASSERT_TRUE(peek(&m));
    EXPECT_EQ(w16_clock_us(), t1);
    ASSERT_TRUE(peek(&m, 0, 0, 0, 0));  // looking without removing never throttles
    EXPECT_EQ(w16_clock_us(), t1);
    g_paint_pending = 0;
}

TEST_F(QueueTest, IdlePeekAdvancesOneMillisecondAndWritesNothing) {
    mem_fill(kMsg, 0xEE, 18);
    const uint64_t t0 = w16_clock_us();
    W16Msg m;
    EXPECT_FALSE(peek(&m, 0x2010));
    EXPECT_EQ(w16_clock_us(), t0 + 1000);
    EXPECT_EQ(bytes_at(kMsg, 18), std::string(18, '\xEE'));
}

TEST_F(QueueTest, FiltersAndNoRemoveLeaveTheQueue) {
    ASSERT_EQ(w16_queue_post(kOther, WM_COMMAND, 101, 0), 0);
    feed({key_down(kVkA, kScanA), mouse(HostEventType::LeftDown, 3, 4, kHostButtonLeft)});
    W16Msg m;
    ASSERT_TRUE(peek(&m, 0, WM_KEYFIRST, WM_KEYLAST, 0));
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_EQ(w16_queue_input_count(), 3);
    ASSERT_TRUE(peek(&m, kMain, 0, 0, 0));
    EXPECT_EQ(m.message, WM_KEYDOWN);
    ASSERT_TRUE(peek(&m, 0, WM_MOUSEFIRST, WM_MOUSELAST));
    EXPECT_EQ((Got{m.hwnd, m.message, m.wparam, m.lparam}),
              (Got{0, WM_LBUTTONDOWN, MK_LBUTTON, 4u << 16 | 3}));
    EXPECT_EQ(w16_queue_key(VK_LBUTTON), 0x81);
    // The posted message stands ahead of the input.
    EXPECT_EQ(drain(), (std::vector<Got>{{kOther, WM_COMMAND, 101, 0},
                                         {kMain, WM_KEYDOWN, kVkA, key_lparam(kScanA)}}));
}

TEST_F(QueueTest, RawMouseInputCarriesButtonsAndModifiersAndThePoint) {
    // wParam is the button and modifier state as the input arrived (the
    // record's own button field is not used); lParam holds y:x, each as 16 bits.
    feed({key_down(VK_SHIFT, kScanShift), key_down(VK_CONTROL, kScanCtrl),
          mouse(HostEventType::LeftDown, -3, -2), mouse(HostEventType::RightDown, 5, 6),
          key_up(VK_SHIFT, kScanShift), mouse(HostEventType::LeftUp, 7, 8, kHostButtonLeft),
          mouse(HostEventType::MouseMove, 9, 10)});
    EXPECT_EQ(drain(), (std::vector<Got>{
                           {kMain, WM_KEYDOWN, VK_SHIFT, key_lparam(kScanShift)},
                           {kMain, WM_KEYDOWN, VK_CONTROL, key_lparam(kScanCtrl)},
                           {0, WM_LBUTTONDOWN, 0x0D, 0xFFFEFFFDu},
                           {0, WM_RBUTTONDOWN, 0x0F, 6u << 16 | 5},
                           {kMain, WM_KEYUP, VK_SHIFT, key_lparam(kScanShift, false, false, true)},
                           {0, WM_LBUTTONUP, 0x0A, 8u << 16 | 7},
                           {0, WM_MOUSEMOVE, 0x0A, 10u << 16 | 9},
                       }));
}

TEST_F(QueueTest, OnlyTheRemoveBitOfTheFlagsIsLookedAt) {
    const struct {
        uint16_t flags;
        int left;
    } rows[] = {{0, 1}, {2, 1}, {0xFFFE, 1}, {1, 0}, {3, 0}, {0xFFFF, 0}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.flags);
        w16_queue_reset();
        ASSERT_EQ(w16_queue_post(kMain, WM_COMMAND, 7, 0), 0);
        W16Msg m;
        ASSERT_TRUE(peek(&m, 0, 0, 0, r.flags));
        EXPECT_EQ(m.message, WM_COMMAND);
        EXPECT_EQ(w16_queue_input_count(), r.left);
    }
}

TEST_F(QueueTest, RawMouseMovesCoalesce) {
    feed({mouse(HostEventType::MouseMove, 1, 1), mouse(HostEventType::MouseMove, 2, 3)});
    W16Msg m;
    ASSERT_FALSE(peek(&m, 0, WM_TIMER, WM_TIMER));
    EXPECT_EQ(w16_queue_input_count(), 1);
    feed({mouse(HostEventType::RightDown, 2, 3, kHostButtonRight),
          mouse(HostEventType::MouseMove, 4, 5), mouse(HostEventType::MouseMove, 6, 7)});
    ASSERT_FALSE(peek(&m, 0, WM_TIMER, WM_TIMER));
    EXPECT_EQ(w16_queue_input_count(), 3);
    EXPECT_EQ(drain(), (std::vector<Got>{{0, WM_MOUSEMOVE, 0, 3u << 16 | 2},
                                         {0, WM_RBUTTONDOWN, MK_RBUTTON, 3u << 16 | 2},
                                         {0, WM_MOUSEMOVE, MK_RBUTTON, 7u << 16 | 6}}));
    int16_t x = 0, y = 0;
    w16_queue_cursor(&x, &y);
    EXPECT_EQ(x, 6);
    EXPECT_EQ(y, 7);
    // With a window, a move replaces the window's own last move.
    w16_queue_post_input(kMain, WM_MOUSEMOVE, 0, 1, 0, 0);
    w16_queue_post_input(kMain, WM_MOUSEMOVE, 0, 2, 0, 0);
    w16_queue_post_input(kOther, WM_MOUSEMOVE, 0, 3, 0, 0);
    EXPECT_EQ(w16_queue_input_count(), 2);
}

// Routing: every raw event goes to kRouted, client hit; a press at x 99 has
// no target. The nested PeekMessage sees no entry being routed.
constexpr uint16_t kRouted = 0x2020;
int g_nested_found = -1;
bool g_route_nests = false;
bool g_route_loses = false;
int route_hook(QueueEntry *e) {
    if (g_route_nests) {
        g_nested_found =
            w16_PeekMessage(vm_addr(0x1008, 0x400), 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE);
    }
    if (g_route_loses) w16_queue_reset();
    if (static_cast<int16_t>(e->lparam) == 99) return 0;
    e->hwnd = kRouted;
    e->hit = 1;
    return 1;
}
int g_taken_calls = 0;
int taken_hook(const QueueEntry *e) {
    ++g_taken_calls;
    return e->message == WM_LBUTTONUP ? 1 : 0;  // button-ups are eaten
}

TEST_F(QueueTest, RawMouseInputIsRoutedDuringTheScan) {
    w16_queue_set_mouse_hooks(route_hook, taken_hook);
    feed({mouse(HostEventType::LeftDown, 99, 1, kHostButtonLeft),
          mouse(HostEventType::LeftDown, 5, 6, kHostButtonLeft), mouse(HostEventType::LeftUp, 5, 6),
          key_down(kVkA, kScanA)});
    W16Msg m;
    // A range holding only the non-client form of a press routes the presses
    // (they became client presses, outside the range); the button-up, whose
    // forms lie outside it, waits unrouted.
    EXPECT_FALSE(peek(&m, 0, 0xA1, 0xA1, 0));
    EXPECT_EQ(w16_queue_input_count(), 3);  // the press without target is gone
    EXPECT_EQ(g_input[0].routing, kRouteDone);
    EXPECT_EQ(g_input[0].hwnd, kRouted);
    EXPECT_EQ(g_input[1].routing, kRouteAwaiting);
    EXPECT_EQ(drain(), (std::vector<Got>{{kRouted, WM_LBUTTONDOWN, MK_LBUTTON, 6u << 16 | 5},
                                         {kMain, WM_KEYDOWN, kVkA, key_lparam(kScanA)}}));
    EXPECT_EQ(g_taken_calls, 2);                        // the button-up was consumed by the hook
    EXPECT_EQ(w16_queue_key(VK_LBUTTON) & 0x80, 0x80);  // its release never reached the states

    // A nested PeekMessage inside routing does not see the entry being routed.
    g_route_nests = true;
    feed({mouse(HostEventType::MouseMove, 8, 9)});
    ASSERT_TRUE(peek(&m, 0, WM_MOUSEFIRST, WM_MOUSELAST));
    EXPECT_EQ(g_nested_found, 0);
    EXPECT_EQ(m.hwnd, kRouted);
    g_route_nests = false;
    EXPECT_EQ(g_route_level, 0);

    // An entry that vanished while it was routed stops the program.
    g_route_loses = true;
    feed({mouse(HostEventType::MouseMove, 8, 9)});
    const HostStopped s = EXPECT_FAULT(peek(&m, 0, WM_MOUSEFIRST, WM_MOUSELAST), 8);
    EXPECT_EQ(s.text, "a mouse message left the input queue while it was routed");
    EXPECT_EQ(s.value, kRouted);
    g_route_loses = false;
}

TEST_F(QueueTest, RawMouseInputIsRoutedWhenTheRangeHoldsAnyFormRoutingCanGiveIt) {
    w16_queue_set_mouse_hooks(route_hook, nullptr);
    // Each raw message alone in the queue, then PeekMessage (not removing)
    // with a one-message range: routed or left awaiting routing.
    const struct {
        uint16_t raw, range;
        bool routed;
    } rows[] = {
        {WM_MOUSEMOVE, WM_MOUSEMOVE, true},
        {WM_MOUSEMOVE, WM_NCMOUSEMOVE, true},
        {WM_MOUSEMOVE, WM_LBUTTONDOWN, false},
        {WM_LBUTTONDOWN, WM_NCLBUTTONDOWN, true},
        {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, true},    // its double-click form
        {WM_LBUTTONDOWN, WM_NCLBUTTONDBLCLK, true},  // its non-client double-click form
        {WM_LBUTTONDOWN, WM_LBUTTONUP, false},
        {WM_LBUTTONUP, WM_LBUTTONUP, true},
        {WM_LBUTTONUP, WM_RBUTTONDOWN, false},  // an up has no double-click form
        {WM_LBUTTONUP, 0x00A4, false},
        {WM_RBUTTONDOWN, WM_RBUTTONDBLCLK, true},
        {WM_RBUTTONDOWN, 0x00A6, true},  // WM_NCRBUTTONDBLCLK
        {WM_RBUTTONUP, 0x0207, false},
        {WM_MBUTTONDOWN, 0x0209, true},  // WM_MBUTTONDBLCLK
        {WM_MBUTTONDOWN, 0x00A9, true},  // WM_NCMBUTTONDBLCLK
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.raw << " in " << row.range);
        w16_queue_reset();
        ASSERT_EQ(w16_queue_post_input(0, row.raw, 0, 0, 5, 6), 0);
        W16Msg m;
        const bool got = peek(&m, 0, row.range, row.range, 0);
        EXPECT_EQ(got, row.routed && row.raw == row.range);
        ASSERT_EQ(w16_queue_input_count(), 1);
        EXPECT_EQ(g_input[0].routing, row.routed ? kRouteDone : kRouteAwaiting);
        EXPECT_EQ(g_input[0].hwnd, row.routed ? kRouted : 0);
    }
}

// Routes every raw event to kRouted as the non-client form with hit code 2.
int route_nonclient(QueueEntry *e) {
    e->hwnd = kRouted;
    e->message = static_cast<uint16_t>(e->message - kWmNonClientDelta);
    e->wparam = 2;
    e->hit = 2;
    return 1;
}

TEST_F(QueueTest, KeyStatesFollowTheMessagesAsTheyAreRemoved) {
    // Each row: the messages entered for kMain (wParam), all removed, then
    // the key-state bytes of the keys looked at.
    struct Step {
        uint16_t message, wparam;
    };
    const struct {
        std::vector<Step> steps;
        std::vector<std::pair<uint8_t, uint8_t>> want;  // key, state byte
    } rows[] = {
        {{{WM_KEYDOWN, kVkA}}, {{kVkA, 0x81}}},
        {{{WM_KEYDOWN, kVkA}, {WM_KEYDOWN, kVkA}}, {{kVkA, 0x81}}},  // held: no second toggle
        {{{WM_KEYDOWN, kVkA}, {WM_KEYUP, kVkA}}, {{kVkA, 0x01}}},
        {{{WM_KEYDOWN, kVkA}, {WM_KEYUP, kVkA}, {WM_KEYDOWN, kVkA}}, {{kVkA, 0x80}}},
        {{{WM_SYSKEYDOWN, 0x0100 | kVkX}}, {{kVkX, 0x81}}},  // the low byte of wParam
        {{{WM_SYSKEYDOWN, kVkX}, {WM_SYSKEYUP, kVkX}}, {{kVkX, 0x01}}},
        {{{WM_LBUTTONDBLCLK, 0}}, {{VK_LBUTTON, 0x81}, {VK_RBUTTON, 0}}},
        {{{WM_RBUTTONDOWN, 0}, {WM_RBUTTONUP, 0}}, {{VK_RBUTTON, 0x01}, {VK_LBUTTON, 0}}},
        {{{WM_RBUTTONDBLCLK, 0}}, {{VK_RBUTTON, 0x81}}},
        {{{WM_MBUTTONDOWN, 0}}, {{kVkMButton, 0}, {VK_LBUTTON, 0}}},  // the middle button has none
        {{{WM_CHAR, kVkA}}, {{kVkA, 0}}},
        // A non-client press that was never routed is no button press.
        {{{WM_NCLBUTTONDOWN, 2}}, {{VK_LBUTTON, 0}}},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        w16_queue_reset();
        for (const Step &s : rows[i].steps) {
            ASSERT_EQ(w16_queue_post_input(kMain, s.message, s.wparam, 0, 0, 0), 0);
            W16Msg m;
            ASSERT_TRUE(peek(&m));
        }
        for (auto [key, state] : rows[i].want) EXPECT_EQ(w16_queue_key(key), state) << int(key);
    }

    // A routed non-client press and release count as the client button.
    w16_queue_reset();
    w16_queue_set_mouse_hooks(route_nonclient, nullptr);
    W16Msg m;
    ASSERT_EQ(w16_queue_post_input(0, WM_LBUTTONDOWN, 0, 0, 5, 6), 0);
    ASSERT_TRUE(peek(&m));
    EXPECT_EQ(m.message, WM_NCLBUTTONDOWN);
    EXPECT_EQ(w16_queue_key(VK_LBUTTON), 0x81);
    ASSERT_EQ(w16_queue_post_input(0, WM_RBUTTONDOWN, 0, 0, 5, 6), 0);
    ASSERT_TRUE(peek(&m, 0, 0, 0, 0));  // looking without removing changes nothing
    EXPECT_EQ(w16_queue_key(VK_RBUTTON), 0);
    ASSERT_TRUE(peek(&m));
    EXPECT_EQ(w16_queue_key(VK_RBUTTON), 0x81);
    ASSERT_EQ(w16_queue_post_input(0, WM_LBUTTONUP, 0, 0, 5, 6), 0);
    ASSERT_TRUE(peek(&m));
    EXPECT_EQ(m.message, kNcLButtonUp);
    EXPECT_EQ(w16_queue_key(VK_LBUTTON), 0x01);
}

TEST_F(QueueTest, TranslateMessageLosesItsCharacterToAFullQueue) {
    feed({key_down(kVkA, kScanA, 'a')});
    W16Msg m;
    ASSERT_TRUE(peek(&m, 0, WM_KEYFIRST, WM_KEYLAST));
    // Another key-down than the one recorded posts nothing and keeps it.
    w16_msg_write(kMsg, W16Msg{kMain, WM_KEYDOWN, kVkX, m.lparam, 0, 0, 0});
    EXPECT_EQ(w16_TranslateMessage(kMsg), 1);
    EXPECT_EQ(w16_queue_input_count(), 0);
    EXPECT_EQ(g_xl, 0x8000 | 'a');
    w16_msg_write(kMsg, W16Msg{kOther, WM_KEYDOWN, kVkA, m.lparam, 0, 0, 0});
    EXPECT_EQ(w16_TranslateMessage(kMsg), 1);
    EXPECT_EQ(w16_queue_input_count(), 0);
    // The queue full: the character is lost, not kept for later.
    for (int i = 0; i < 120; ++i) ASSERT_EQ(w16_queue_post(kOther, WM_COMMAND, 1, 0), 0);
    w16_msg_write(kMsg, m);
    EXPECT_EQ(w16_TranslateMessage(kMsg), 1);
    EXPECT_EQ(g_xl, 0);
    EXPECT_EQ(w16_queue_input_count(), 120);
    W16Msg posted;
    ASSERT_TRUE(peek(&posted));  // room again, but nothing is pending any more
    w16_msg_write(kMsg, m);
    EXPECT_EQ(w16_TranslateMessage(kMsg), 1);
    EXPECT_EQ(w16_queue_input_count(), 119);
}

TEST_F(QueueTest, TranslateMessagePostsOneCharacterAheadOfInput) {
    feed({key_down(kVkA, kScanA, 'a'), key_down(kVkX, kScanX, 'x')});
    W16Msg m;
    ASSERT_TRUE(peek(&m, 0, WM_KEYFIRST, WM_KEYLAST));
    EXPECT_EQ(w16_TranslateMessage(kMsg), 1);
    EXPECT_EQ(w16_TranslateMessage(kMsg), 1);  // a second call posts nothing more
    EXPECT_EQ(drain(), (std::vector<Got>{{kMain, WM_CHAR, 'a', key_lparam(kScanA)},
                                         {kMain, WM_KEYDOWN, kVkX, key_lparam(kScanX)}}));
    // Only the recorded key-down posts; other messages give 0.
    w16_msg_write(kMsg, W16Msg{kMain, WM_LBUTTONDOWN, 0, 0, 0, 0, 0});
    EXPECT_EQ(w16_TranslateMessage(kMsg), 0);
    EXPECT_EQ(w16_queue_input_count(), 0);
}

// Timer procedures: one that pops its arguments, one that does not.
constexpr FrameRecord FR_QTimerProc{0xFF400000, "QTimerProc", 10, 10, FrameKind::WinFar, 1, 1,
                                    0,          {0, 0, 0, 0}, 0,  0};
constexpr FrameRecord FR_QBadTimerProc{0xFF400100, "QBadTimerProc", 10, 0, FrameKind::WinFar, 1, 1,
                                       0,          {0, 0, 0, 0},    0,  0};
struct TimerSeen {
    uint32_t ret = 0;
    uint16_t hwnd = 0, message = 0, id = 0;
    uint32_t time = 0, stacked_time = 0;
} g_timer_seen;
int16_t QTimerProc(uint32_t site, uint16_t hwnd, uint16_t message, uint16_t id, uint32_t time) {
    FrameGuard f(FR_QTimerProc, site);
    g_timer_seen = TimerSeen{mem_rd32(f.addr(2)), hwnd, message, id, time, f.arg32(0)};
    return ax(int16_t{-3});
}
int16_t QBadTimerProc(uint32_t site, uint16_t, uint16_t, uint16_t, uint32_t) {
    FrameGuard f(FR_QBadTimerProc, site);
    return ax(int16_t{0});
}

TEST_F(QueueTest, DispatchCallsTimerProceduresAndWindowProcedures) {
    ASSERT_EQ(disp_register_test(FR_QTimerProc.address, DispClass::TIMERPROC, 10, "QTimerProc",
                                 DispNative{.timerproc = QTimerProc}),
              0);
    ASSERT_EQ(disp_register_test(FR_QBadTimerProc.address, DispClass::TIMERPROC, 10,
                                 "QBadTimerProc", DispNative{.timerproc = QBadTimerProc}),
              0);
    cpu.sp = 0xC000;
    w16_msg_write(kMsg, W16Msg{kMain, WM_TIMER, 4, FR_QTimerProc.address, 0, 0, 0});
    EXPECT_EQ(w16_DispatchMessage(kMsg), -3);
    EXPECT_EQ(cpu.sp, 0xC000);
    EXPECT_EQ(g_timer_seen.ret, 0xFFF00003u);
    EXPECT_EQ(g_timer_seen.hwnd, kMain);
    EXPECT_EQ(g_timer_seen.message, WM_TIMER);
    EXPECT_EQ(g_timer_seen.id, 4);
    EXPECT_EQ(g_timer_seen.time, w16_clock_tick_count());
    EXPECT_EQ(g_timer_seen.stacked_time, g_timer_seen.time);

    w16_msg_write(kMsg, W16Msg{kMain, WM_TIMER, 4, FR_QBadTimerProc.address, 0, 0, 0});
    HostStopped s = EXPECT_FAULT(w16_DispatchMessage(kMsg), 7);
    EXPECT_EQ(s.text, "timer procedure did not pop its 10 argument bytes");
    EXPECT_EQ(s.value, FR_QBadTimerProc.address);

    cpu.sp = 0xC000;
    w16_msg_write(kMsg, W16Msg{0, WM_COMMAND, 1, 0, 0, 0, 0});
    EXPECT_EQ(w16_DispatchMessage(kMsg), 0);
    w16_msg_write(kMsg, W16Msg{kMain, WM_COMMAND, 1, 0, 0, 0, 0});
    s = EXPECT_FAULT(w16_DispatchMessage(kMsg), 8);
    EXPECT_EQ(s.text,
              "DispatchMessage to a window: the window manager is not implemented yet (phase 4)");
    EXPECT_EQ(s.value, kMain);
    w16_queue_set_hooks(nullptr, nullptr,
                        [](const W16Msg *m) -> uint32_t { return 0x10000u + m->wparam; });
    EXPECT_EQ(w16_DispatchMessage(kMsg), 0x10001);
}

TEST_F(QueueTest, KeyboardStateAndCursorPosition) {
    feed({mouse(HostEventType::MouseMove, -3, 40)});
    const uint64_t t0 = w16_clock_us();
    const uint32_t point = vm_addr(0x1008, 0x500);
    w16_GetCursorPos(point);  // takes the host's input first
    EXPECT_EQ(static_cast<int16_t>(mem_rd16(point)), -3);
    EXPECT_EQ(mem_rd16(point + 2), 40);
    EXPECT_EQ(w16_clock_us(), t0 + 50);

    const uint32_t keys = vm_addr(0x1008, 0x600);
    for (int i = 0; i < 256; ++i) mem_wr8(keys + i, static_cast<uint8_t>(i));
    w16_SetKeyboardState(keys);
    EXPECT_EQ(w16_queue_key(0x90), 0x90);
    mem_fill(keys, 0, 256);
    w16_GetKeyboardState(keys);
    EXPECT_EQ(mem_rd8(keys + 0x41), 0x41);
    EXPECT_EQ(w16_clock_us(), t0 + 100);
}

TEST_F(QueueTest, ClassicTimingKeepsATightLoopAtHostPace) {
    // No input: each idle PeekMessage moves the emulated clock 1 ms and the
    // host sleeps until its time has caught up.
    const uint64_t host0 = host_now_us();
    W16Msg m;
    for (int i = 0; i < 300; ++i) ASSERT_FALSE(peek(&m));
    EXPECT_EQ(w16_clock_us(), 300000u);
    const uint64_t host_spent = host_now_us() - host0;
    EXPECT_GE(host_spent, 299000u);
    EXPECT_LE(host_spent, 300500u);
    // Host time that passes while the game computes never moves the clock.
    headless_advance_us(300000);
    const uint32_t point = vm_addr(0x1008, 0x500);
    w16_GetCursorPos(point);
    EXPECT_EQ(w16_clock_us(), 300050u);
}

TEST_F(QueueTest, HostTimingJumpsTheClockToHostTime) {
    w16_host_start(kTimingHost);
    const uint64_t e0 = w16_clock_us();
    headless_advance_us(300000);  // the game computed for 300 ms of host time
    w16_GetCursorPos(vm_addr(0x1008, 0x500));
    EXPECT_EQ(w16_clock_us(), e0 + 300000 + 50);
    // A lead of the emulated clock while computing is forgiven, not slept off.
    w16_clock_advance(50000);
    const int waits = headless_wait_count();
    w16_GetCursorPos(vm_addr(0x1008, 0x500));
    EXPECT_EQ(headless_wait_count(), waits);
}

TEST_F(QueueTest, EachPeekTakesInputOnceAndNothingBeforeStart) {
    W16Msg m;
    const uint32_t before = w16_host_input_syncs();
    peek(&m);                         // no range: at the idle step
    peek(&m, 0, WM_TIMER, WM_TIMER);  // range: on entry
    EXPECT_EQ(w16_host_input_syncs(), before + 2);
    w16_host_timing = kTimingOff;
    feed({key_down(kVkA, kScanA)});
    EXPECT_FALSE(peek(&m));
    EXPECT_TRUE(host_input_pending());
}

// The presentation's input filter: a record of type 4 becomes two, a key-up
// of 'Q' is swallowed, and one key release is held back and given later.
int32_t test_filter(const HostEvent *r, HostEvent *out, int32_t room) {
    EXPECT_EQ(room, 16);
    EXPECT_EQ(w16_obs_depth, 1);
    if (r->type == static_cast<uint16_t>(HostEventType::KeyUp) && r->vk == 'Q') return 0;
    out[0] = *r;
    if (r->type != static_cast<uint16_t>(HostEventType::MouseMove)) return 1;
    out[1] = mouse(HostEventType::LeftDown, r->x, r->y, kHostButtonLeft);
    return 2;
}
int g_releases = 1;
int32_t test_release(HostEvent *out, int32_t) {
    if (g_releases == 0) return 0;
    --g_releases;
    out[0] = key_up('Q', 0x10);
    return 1;
}

TEST_F(QueueTest, InputPassesThePresentationsFilter) {
    W16Observer o;
    o.present_input_filter = test_filter;
    o.present_input_release = test_release;
    w16_set_observer(&o);
    feed({mouse(HostEventType::MouseMove, 1, 2), key_up('Q', 0x10)});
    EXPECT_EQ(drain(),
              (std::vector<Got>{{0, WM_MOUSEMOVE, 0, 2u << 16 | 1},
                                {0, WM_LBUTTONDOWN, MK_LBUTTON, 2u << 16 | 1},
                                {kMain, WM_KEYUP, 'Q', key_lparam(0x10, false, false, true)}}));
    w16_set_observer(nullptr);
}

TEST_F(QueueTest, HostMenuCommandIsDroppedWithoutWindowManager) {
    g_menu_cmd = 101;
    g_menu_cmd_hwnd = kMain;
    W16Msg m;
    EXPECT_FALSE(peek(&m));
    EXPECT_EQ(g_menu_cmd, 0);
    EXPECT_EQ(w16_queue_input_count(), 0);
}

TEST_F(QueueTest, SerializedStateLayout) {
    w16_queue_post(kOther, WM_COMMAND, 0x0102, 0x03040506);
    feed({key_down(VK_MENU, kScanAlt), key_down(kVkA, kScanA, 'a'),
          mouse(HostEventType::MouseMove, -2, 7)});
    W16Msg m;
    ASSERT_TRUE(peek(&m, 0, WM_SYSKEYDOWN, WM_SYSKEYDOWN));  // removes the Alt key-down
    w16_PostQuitMessage(-1);
    uint8_t b[16 + 256 + 3 * 20 + 4];
    ASSERT_EQ(w16_queue_serialize(b, sizeof b), 16u + 256 + 3 * 20);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[2] | b[3] << 8, 0xFFFF);
    EXPECT_EQ(int16_t(b[4] | b[5] << 8), -2);
    EXPECT_EQ(b[6] | b[7] << 8, 7);
    EXPECT_EQ(b[8] | b[9] << 8, 3);
    EXPECT_EQ(b[10] | b[11] << 8, kMain);
    EXPECT_EQ(b[12] | b[13] << 8, VK_MENU);
    EXPECT_EQ(b[14], 0);
    EXPECT_EQ(b[15], 0x40 | 0x04);  // Alt down, recorded a WM_SYSKEYDOWN, no character
    EXPECT_EQ(b[16 + VK_MENU], 0x81);
    const uint8_t *e = b + 16 + 256;
    EXPECT_EQ(e[0] | e[1] << 8, kOther);
    EXPECT_EQ(e[19], 0x01);  // posted
    e += 20;
    EXPECT_EQ(e[2] | e[3] << 8, WM_SYSKEYDOWN);
    EXPECT_EQ(e[18], 'a');
    EXPECT_EQ(e[19], 0x80);
    e += 20;
    EXPECT_EQ(e[19], 0x02);  // awaiting routing
    EXPECT_EQ(w16_queue_serialize(b, 10), 10u);
}

}  // namespace queue_test_cpp
