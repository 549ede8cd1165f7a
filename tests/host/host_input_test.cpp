#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/host/host_input.h"
#include "platform/host/host_time.h"
#include "platform/host/host_window.h"
#include "tests/support/zan_test.h"

namespace host_input_test_cpp {

class HostInput : public ZanTest {};

HostEvent key(uint16_t vk) {
    HostEvent e;
    e.type = static_cast<uint16_t>(HostEventType::KeyDown);
    e.vk = vk;
    return e;
}

void add(uint16_t vk) {
    HostEvent e = key(vk);
    host_input_add(&e, 1);
}

TEST_F(HostInput, EmptyRingLeavesTheRecordUntouched) {
    HostEvent out = key(0x77);
    out.x = -5;
    EXPECT_EQ(host_poll_event(&out), 0);
    EXPECT_EQ(out.vk, 0x77);
    EXPECT_EQ(out.x, -5);
}

TEST_F(HostInput, FullRingDropsNewRecordsAndSaysSoOnce) {
    for (int i = 0; i < 1023; ++i) add(static_cast<uint16_t>(i));
    EXPECT_EQ(g_ev_lost, 0);
    testing::internal::CaptureStderr();
    add(2000);
    add(2001);
    HostEvent two[2] = {key(2002), key(2003)};
    EXPECT_EQ(host_input_add(two, 2), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "host input dropped: the event ring is full\n");
    EXPECT_EQ(g_ev_lost, 4);

    HostEvent out;
    ASSERT_EQ(host_poll_event(&out), 1);
    EXPECT_EQ(out.vk, 0);  // the oldest record survived
    add(3000);             // one more fits after one read
    add(3001);
    EXPECT_EQ(g_ev_lost, 5);
    std::vector<uint16_t> got;
    while (host_poll_event(&out)) got.push_back(out.vk);
    ASSERT_EQ(got.size(), 1023u);
    EXPECT_EQ(got.front(), 1);
    EXPECT_EQ(got[1021], 1022);
    EXPECT_EQ(got.back(), 3000);
}

TEST_F(HostInput, ArrivalThatFindsTooLittleRoomKeepsItsFirstRecords) {
    for (int i = 0; i < 1020; ++i) add(1);
    HostEvent arrival[5] = {key(10), key(11), key(12), key(13), key(14)};
    testing::internal::CaptureStderr();
    EXPECT_EQ(host_input_add(arrival, 5), 3);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_ev_lost, 2);
    HostEvent out;
    for (int i = 0; i < 1020; ++i) host_poll_event(&out);
    std::vector<uint16_t> got;
    while (host_poll_event(&out)) got.push_back(out.vk);
    EXPECT_EQ(got, (std::vector<uint16_t>{10, 11, 12}));
}

TEST_F(HostInput, RecordsComeOutWholeAndInOrderAcrossTheWrap) {
    HostEvent out;
    for (int i = 0; i < 1020; ++i) {
        add(1);
        host_poll_event(&out);
    }
    ASSERT_EQ(g_ev_head, 1020);
    std::vector<HostEvent> in;
    for (int i = 0; i < 10; ++i) {
        HostEvent e;
        e.type = static_cast<uint16_t>(HostEventType::MouseMove);
        e.x = static_cast<int16_t>(-100 * i);
        e.y = static_cast<int16_t>(i);
        e.buttons = kHostButtonLeft | kHostModShift;
        e.frame = static_cast<uint8_t>(HostInputFrame::MapRing);
        e.character = static_cast<int16_t>(0x8000 | i);
        in.push_back(e);
    }
    EXPECT_EQ(host_input_add(in.data(), 10), 10);
    EXPECT_EQ(g_ev_tail, 6);
    for (const HostEvent &want : in) {
        ASSERT_EQ(host_poll_event(&out), 1);
        EXPECT_EQ(std::memcmp(&out, &want, sizeof out), 0);
    }
    EXPECT_EQ(host_poll_event(&out), 0);
}

// A fake Windows emulation for the hand-over of mirrored-menu commands.
struct FakeGame {
    int32_t loop_active = 0;
    uint16_t live = 0x2010;  // the one live window
    uint16_t menu = 0x2040;  // its menu
    uint32_t style = 0;
    int32_t state = 0;  // of every command
    std::vector<std::vector<uint32_t>> posted;
};
FakeGame g_fake;

const HostGameHooks kFakeHooks = {
    +[]() { return g_fake.loop_active; },
    +[](uint16_t hwnd) { return hwnd != 0 && hwnd == g_fake.live ? 1 : 0; },
    +[](uint16_t hwnd) { return hwnd == g_fake.live ? g_fake.menu : uint16_t{0}; },
    +[](uint16_t hwnd) { return hwnd == g_fake.live ? g_fake.style : 0u; },
    +[](uint16_t hmenu, uint16_t) { return hmenu == g_fake.menu ? g_fake.state : -1; },
    +[](uint16_t hwnd, uint16_t msg, uint16_t wp, uint32_t lp) {
        g_fake.posted.push_back({hwnd, msg, wp, lp});
        return 0;
    },
    nullptr,
};

class MenuCommand : public HostInput {
  protected:
    void SetUp() override {
        HostInput::SetUp();
        g_fake = FakeGame{};
        host_set_game_hooks(&kFakeHooks);
        g_game_hmenu = 0x2040;
    }
    void choose(uint16_t cmd, uint16_t hwnd = 0x2010) {
        g_menu_cmd = cmd;
        g_menu_cmd_hwnd = hwnd;
    }
};

TEST_F(MenuCommand, DeliveredOnlyWhileWindowMenuAndItemStillMatch) {
    struct Case {
        const char *what;
        void (*change)();
        bool delivered;
    } cases[] = {
        {"all match", [] {}, true},
        {"window gone", [] { g_fake.live = 0x2011; }, false},
        {"no window", [] { g_menu_cmd_hwnd = 0; }, false},
        {"menu replaced", [] { g_fake.menu = 0x2041; }, false},
        {"mirror changed", [] { g_game_hmenu = 0x2041; }, false},
        {"window disabled", [] { g_fake.style = 0x8000000; }, false},
        {"other style bits", [] { g_fake.style = 0x40000000 | 0x10000000; }, true},
        {"item grayed", [] { g_fake.state = 1; }, false},
        {"item disabled", [] { g_fake.state = 2; }, false},
        {"no such item", [] { g_fake.state = -1; }, false},
    };
    for (const Case &c : cases) {
        g_fake = FakeGame{};
        g_game_hmenu = 0x2040;
        choose(0x0123);
        c.change();
        HostEvent out;
        EXPECT_EQ(host_poll_event(&out), 0);
        EXPECT_EQ(g_menu_cmd, 0) << c.what;
        if (c.delivered) {
            ASSERT_EQ(g_fake.posted.size(), 1u) << c.what;
            EXPECT_EQ(g_fake.posted[0], (std::vector<uint32_t>{0x2010, 0x0111, 0x0123, 0}));
        } else {
            EXPECT_TRUE(g_fake.posted.empty()) << c.what;
        }
    }
}

TEST_F(MenuCommand, WaitsWhileAModalLoopRunsAndIsCheckedWhenItEnds) {
    choose(0x0200);
    g_fake.loop_active = 1;
    HostEvent out;
    host_poll_event(&out);
    host_poll_event(&out);
    EXPECT_EQ(g_menu_cmd, 0x0200);
    EXPECT_TRUE(g_fake.posted.empty());
    g_fake.loop_active = 0;
    host_poll_event(&out);
    EXPECT_EQ(g_fake.posted.size(), 1u);
    host_poll_event(&out);
    EXPECT_EQ(g_fake.posted.size(), 1u);  // once

    // Grayed while the loop ran: dropped when the loop ends.
    choose(0x0201);
    g_fake.loop_active = 1;
    host_poll_event(&out);
    g_fake.state = 1;
    g_fake.loop_active = 0;
    host_poll_event(&out);
    EXPECT_EQ(g_menu_cmd, 0);
    EXPECT_EQ(g_fake.posted.size(), 1u);
}

TEST_F(MenuCommand, WithoutTheWindowsEmulationTheCommandIsDropped) {
    host_set_game_hooks(nullptr);
    choose(0x0300);
    add(0x41);
    HostEvent out;
    EXPECT_EQ(host_poll_event(&out), 1);
    EXPECT_EQ(out.vk, 0x41);
    EXPECT_EQ(g_menu_cmd, 0);
}

std::string g_trace;
uint32_t g_gen = 0;

void native_key() {
    g_trace += 'N';
    add(0x42);
}

TEST_F(HostInput, PumpRunsItsStepsInOrder) {
    g_trace.clear();
    g_gen = 0;
    HostPumpSteps steps;
    steps.scripted_input = +[] { g_trace += 'S'; };
    steps.menu_mirror = +[] { g_trace += 'M'; };
    host_set_pump_steps(&steps);
    HostPresentHooks present;
    present.menu_gen = +[] {
        g_trace += 'G';
        return g_gen;
    };
    // A new cursor is chosen for the pointer over the view: the menus are asked.
    present.menu_at = +[](int32_t, int32_t) {
        g_trace += 'C';
        return 0;
    };
    host_set_present_hooks(&present);
    ASSERT_EQ(hm_create_window(0, 640, 480, 0), 0);
    headless_set_pointer(10, 10);
    pump();
    g_trace.clear();

    headless_push_native(native_key);
    pump();  // generation unchanged (0): no new cursor
    EXPECT_EQ(g_trace, "SNGM");
    g_trace.clear();
    g_gen = 5;
    pump();
    pump();
    EXPECT_EQ(g_trace, "SGCMSGM");

    HostEvent out;
    g_trace.clear();
    headless_push_native(native_key);
    ASSERT_EQ(host_poll_event(&out), 1);  // the pump's native event fills the ring first
    EXPECT_EQ(out.vk, 0x42);
    EXPECT_EQ(g_trace, "SNGM");
}

}  // namespace host_input_test_cpp
