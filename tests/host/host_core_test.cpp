/*
 * Checks the host layer's basic services without a real window system: allocation, message boxes,
 * text conversion, faults and exits, trace output and the choice of a backend. Most tests drive
 * the headless backend, which takes queued button answers, records the last alert and has a clock
 * that the test moves by hand. Exits and faults are caught by macros that check the status or
 * kind, so a test can go on to look at the alert, the hooks that ran or the captured standard
 * error. Hooks, tracing and the backend are set through global calls, so each test sets what it
 * needs before the call it examines.
 */
#include <cstring>
#include <string>

#include "platform/headless/headless.h"
#include "platform/host/host.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_text.h"
#include "platform/host/host_time.h"
#include "tests/support/zan_test.h"

namespace host_core_test_cpp {

using HostCore = ZanTest;

// A request for no bytes still yields a distinct block with one readable zero byte, and freeing
// null is allowed.
TEST_F(HostCore, AllocZeroGivesAFreeableZeroedByte) {
    auto *p = static_cast<unsigned char *>(host_alloc(0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0);
    host_free(p);
    host_free(nullptr);
}

// One message box: the style passed in, the press to simulate, and the button count, look and
// result expected from them.
struct BoxCase {
    int32_t style;
    int answer;  // 0-based button the player presses
    int buttons;
    AlertStyle look;
    int result;
};

class MessageBoxStyles : public HostCore, public ::testing::WithParamInterface<BoxCase> {};

// The answer is queued first because hm_message_box returns only once it has one. Both globals
// must be back at 0 afterwards, or the host would still count as showing a box or being paused.
TEST_P(MessageBoxStyles, LookButtonsAndAnswer) {
    const BoxCase &c = GetParam();
    headless_push_answer(c.answer);
    EXPECT_EQ(hm_message_box("text", "caption", c.style), c.result);
    EXPECT_EQ(headless_last_alert().button_count, c.buttons);
    EXPECT_EQ(headless_last_alert().style, c.look);
    EXPECT_EQ(g_host_box, 0);
    EXPECT_EQ(g_pause_depth, 0);
}

// The style's low hex digit picks the buttons and the next one the look. For 0x33 the 3 below
// gives three buttons and the 3 above gives Warning; answer 2 is the third button, so the result
// is kIdCancel. Style 0x02 gets a single OK button.
INSTANTIATE_TEST_SUITE_P(Win16Styles, MessageBoxStyles,
                         ::testing::Values(BoxCase{0x24, 1, 2, AlertStyle::Informational, kIdNo},
                                           BoxCase{0x24, 0, 2, AlertStyle::Informational, kIdYes},
                                           BoxCase{0x41, 1, 2, AlertStyle::Informational,
                                                   kIdCancel},
                                           BoxCase{0x41, 0, 2, AlertStyle::Informational, kIdOk},
                                           BoxCase{0x02, 0, 1, AlertStyle::Informational, kIdOk},
                                           BoxCase{0x33, 1, 3, AlertStyle::Warning, kIdNo},
                                           BoxCase{0x33, 2, 3, AlertStyle::Warning, kIdCancel},
                                           BoxCase{0x10, 0, 1, AlertStyle::Critical, kIdOk},
                                           BoxCase{0x40, 0, 1, AlertStyle::Informational, kIdOk}));

// The last two lines show that the pause ends with the box: the 5 microseconds added afterwards
// count in full.
TEST_F(HostCore, BoxHoldsAPauseSoHostTimeStandsStill) {
    headless_advance_us(1000);
    uint64_t before = host_now_us();
    hm_message_box("t", "c", 0);
    EXPECT_EQ(host_now_us(), before);
    headless_advance_us(5);
    EXPECT_EQ(host_now_us(), before + 5);
}

// A lone E9 byte is not valid UTF-8, so it is converted to C3 A9. The second call passes text that
// is already valid, which must not be encoded twice.
TEST_F(HostCore, BodyThatIsNotUtf8IsReadAsWindows1252) {
    hm_message_box("caf\xE9", "x", 0);
    EXPECT_STREQ(headless_last_alert().body, "caf\xC3\xA9");
    hm_message_box("caf\xC3\xA9", "x", 0);
    EXPECT_STREQ(headless_last_alert().body, "caf\xC3\xA9");
}

// One bad sequence makes the whole string fall back to Windows-1252, byte by byte: C0 80 becomes
// C3 80 for the first byte and E2 82 AC for the second.
TEST(HostText, ConversionTable) {
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        {"plain", "plain"},
        {"\x80 and \x9F", "\xE2\x82\xAC and \xC5\xB8"},    // euro sign, Y with diaeresis
        {"\xC0\x80", "\xC3\x80\xE2\x82\xAC"},              // overlong UTF-8 falls back
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // a surrogate falls back
        {"\x81", ""},                                      // undefined in both
    };
    for (const Case &c : cases) EXPECT_EQ(from_utf8(c.in), c.out) << c.in;
    EXPECT_EQ(from_utf8(nullptr), "");
}

// The limit applies to the whole body, so the heading uses up part of the 511 bytes and the 600
// letters lose their end. Addresses carry the segment in the high 16 bits: 0x14200010 prints as
// 1420:0010.
TEST_F(HostCore, FaultBoxTextIsCutTo511Bytes) {
    std::string text(600, 'x');
    HostStopped s = EXPECT_FAULT(host_fault(1, 0x14200010, 0x10080042, text.c_str()), 1);
    EXPECT_EQ(s.status, kExitFault);
    EXPECT_EQ(std::strlen(headless_last_alert().body), 511u);
    const std::string head =
        "General protection fault (kind 1) at 1420:0010 in statement 1008:0042: x";
    EXPECT_EQ(std::string(headless_last_alert().body).substr(0, head.size()), head);
}

// The settings hook adds 100 and the diagnostics hook adds 1, so the sum tells which ran: 1 is
// diagnostics alone, 100 settings alone, 101 both.
int g_hook_calls = 0;
void count_hook() {
    ++g_hook_calls;
}

// An ordinary exit writes the diagnostics only while tracing is on.
TEST_F(HostCore, ExitWithoutWindowSkipsSettingsAndWritesDiagnosticsWhenTracing) {
    for (const bool tracing : {false, true}) {
        SCOPED_TRACE(tracing ? "tracing" : "quiet");
        g_hook_calls = 0;
        host_set_trace(tracing);
        hm_set_settings_hook(+[] { g_hook_calls += 100; });
        host_set_diag_hook(count_hook);
        EXPECT_EXIT_STATUS(host_exit(7), 7);
        EXPECT_EQ(g_hook_calls, tracing ? 1 : 0);
    }
}

// A sum of exactly 1 means the diagnostics hook ran once and the settings hook did not. The null
// text is accepted as well.
TEST_F(HostCore, FaultDoesNotSaveSettingsButAlwaysWritesDiagnostics) {
    g_hook_calls = 0;
    hm_set_settings_hook(+[] { g_hook_calls += 100; });
    host_set_diag_hook(count_hook);
    EXPECT_FAULT(host_fault(5, 0, 0x10000010, nullptr), 5);
    EXPECT_EQ(g_hook_calls, 1);
}

// The fault's text reaches standard error once: as the box itself where
// boxes are written there, else as a line of its own beside the box.
TEST_F(HostCore, AFaultTellsItsTextOnStandardErrorOnce) {
    const std::string text = "General protection fault (kind 8) at 0000:0000";
    // A copy of the headless backend that acts like one with real windows: its alert writes
    // nothing, so the fault has to write its own line.
    HostBackend windowed = g_headless_backend;
    windowed.alerts_on_stderr = false;
    windowed.alert = [](const HostAlert &) { return 0; };
    for (const HostBackend *backend :
         {&g_headless_backend, static_cast<const HostBackend *>(&windowed)}) {
        host_set_backend(backend);
        testing::internal::CaptureStderr();
        EXPECT_FAULT(host_fault(8, 0, 0, "call of a function that is not ported yet: X"), 8);
        const std::string err = testing::internal::GetCapturedStderr();
        const size_t at = err.find(text);
        ASSERT_NE(at, std::string::npos) << err;
        // Searching again from one past the first match finds a second copy anywhere later in the
        // output.
        EXPECT_EQ(err.find(text, at + 1), std::string::npos) << err;
        if (backend == &windowed) {
            // rfind with position 0 can match only at the start, so this asks whether the output
            // begins with the prefixed line.
            EXPECT_EQ(err.rfind("zan64: " + text, 0), 0u) << err;
        }
    }
}

// Lines that follow the emulation's course are written only while tracing.
TEST_F(HostCore, TraceLinesOnlyWhileTracing) {
    testing::internal::CaptureStderr();
    host_trace("w16: quiet");
    host_set_trace(true);
    host_trace("w16: traced");
    // The whole output is compared, so this shows both that the first line was dropped and that
    // host_trace adds the newline.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "w16: traced\n");
}

// A backend that has only its name.
HostBackend named_backend(const char *name) {
    // The empty braces leave the members without a default of their own zero or null.
    HostBackend backend{};
    backend.name = name;
    return backend;
}

// Backends register themselves by name; the program chooses one.
TEST_F(HostCore, BackendsAreFoundByTheNameTheyRegisteredUnder) {
    // Static because the registry hands back the very addresses it was given, so the entries must
    // outlive this test.
    static const HostBackend kOthers[4] = {named_backend("one"), named_backend("two"),
                                           named_backend("three"), named_backend("four")};
    headless_register();
    EXPECT_TRUE(host_register_backend(&g_headless_backend)) << "again: nothing changes";
    EXPECT_EQ(host_find_backend("headless"), &g_headless_backend);
    EXPECT_EQ(host_find_backend("gtk"), nullptr);
    EXPECT_EQ(host_find_backend(nullptr), nullptr);
    EXPECT_FALSE(host_register_backend(nullptr));
    // Room for four: the headless one and three others; the fifth is refused.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(host_register_backend(&kOthers[i])) << i;
    // Registering the headless backend twice used only one place, which is why three more fitted
    // before this refusal.
    EXPECT_FALSE(host_register_backend(&kOthers[3]));
    EXPECT_EQ(host_find_backend("two"), &kOthers[1]);
    EXPECT_EQ(host_find_backend("four"), nullptr);
}

using HostCoreDeathTest = HostCore;

// EXPECT_DEATH runs its block in a child process, so the backend is cleared only there and the
// parent keeps its own.
TEST_F(HostCoreDeathTest, UsingTheHostBeforeChoosingABackendAborts) {
    EXPECT_DEATH(
        {
            host_set_backend(nullptr);
            host_message("caption", "text");
        },
        "no host backend was chosen");
}

}  // namespace host_core_test_cpp
