// Every fault kind with its exact text and value, and the fault observer.
#include <functional>
#include <string>
#include <vector>

#include "platform/vm/vm_block.h"
#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_xlat.h"
#include "tests/support/machine_test.h"
#include "tests/vm/test_frames.h"
#include "tests/vm/xlat_samples.h"

namespace vm_fault_test_cpp {

using FaultTest = VmTest;

// A callee written against the wrong convention: pops its own arguments
// although its callers remove them.
uint16_t PopsWhenItShouldNot(uint32_t site, uint16_t a) {
    FrameRecord r = FR_LeafNear;
    // The copy differs from LeafNear's record in this field alone. Popping the 2 bytes of a leaves
    // SP 2 higher than call_c expects on return.
    r.popped = 2;
    const uint16_t bp = fr_enter(r, site);
    fr_leave(r, bp);
    return a;
}

// Covers kinds 1 to 9. What the value holds depends on the kind: the address for a memory access,
// the return address for a call with the wrong convention, the function's own address for a
// smashed frame.
TEST_F(FaultTest, EveryKindWithItsTextAndValue) {
    // Selector 1000 must exist as code for the "code" case; undefined, it would fault as invalid,
    // as 1424 does.
    ASSERT_EQ(vm_define_segment(0x1000, SelKind::Code, nullptr, 0, 64), 0);
    struct Case {
        const char *what;
        std::function<void()> raise;
        int32_t kind;
        const char *text;
        uint32_t value;
    } cases[] = {
        {"limit", [] { mem_rd16(0x1420FFFF); }, 1, "offset beyond the selector limit", 0x1420FFFF},
        {"null", [] { mem_rd8(0x00001234); }, 2, "null selector", 0x00001234},
        {"invalid", [] { mem_rd8(0x14240000); }, 3, "invalid selector", 0x14240000},
        {"code", [] { mem_rd8(0x10000004); }, 4, "data access through a code selector", 0x10000004},
        {"divide", [] { div16(1, 0); }, 5, "divide error", 0},
        {"bad call",
         [] {
             // Raised directly, so this case checks that kind, text and value arrive unchanged,
             // not how such a call is detected.
             vm_fault(FaultKind::BadCall, 0x12180001,
                      "call through a value that is not a code pointer");
         },
         6, "call through a value that is not a code pointer", 0x12180001},
        {"not popped", [] { call_pascal(0x10080009, LeafNear, 3); }, 7,
         "called procedure did not pop its argument bytes", 0x10080009},
        {"popped by callee", [] { call_c(0x1008000B, PopsWhenItShouldNot, 3); }, 7,
         "called function removed arguments its caller removes", 0x1008000B},
        {"host span", [] { mem_host(0x14200000, 0x10001); }, 8, "mem_host span larger than a tile",
         0x14200000},
        {"stack",
         [] {
             // With SP already on the stack top, the push would write at B4BC, which is the
             // address reported.
             cpu.sp = kStackTop;
             stk_push16(0);
         },
         8, "emulated stack overflow below the stack top 1420:B4BE", 0x1420B4BC},
        {"frame", [] { SmashReturn(0x10080011); }, 9,
         "return through an overwritten saved DS, BP or return address", 0xFF000140},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        vm_site = 0x10082000;
        // A fault leaves by exception in the middle of a call, so frames and stack of the case
        // before may still be open; depth and SP are set anew.
        g_site_depth = 0;
        cpu.sp = kStackStart;
        const HostStopped s = EXPECT_FAULT(c.raise(), c.kind);
        EXPECT_EQ(s.text, c.text);
        EXPECT_EQ(s.value, c.value);
        EXPECT_EQ(s.status, 3);
        // The cases that call a function must report the caller's statement too, not one inside
        // the callee.
        EXPECT_EQ(s.site, 0x10082000u);
    }
}

struct Observed {
    int32_t kind;
    uint32_t value, site;
    std::string text;
};
// Kept outside the test because observe is a free function and cannot capture a local.
std::vector<Observed> g_seen;
void observe(int32_t kind, uint32_t value, uint32_t site, const char *text) {
    // A std::string must not be built from a null pointer, so a null text is stored as empty.
    g_seen.push_back({kind, value, site, text ? text : ""});
}

TEST_F(FaultTest, ObserverSeesTheFaultBeforeTheReport) {
    g_seen.clear();
    vm_set_fault_handler(observe);
    vm_site = 0x11223344;
    const HostStopped s = EXPECT_FAULT(mem_rd16(0x00000010), 2);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].kind, 2);
    EXPECT_EQ(g_seen[0].value, 0x10u);
    EXPECT_EQ(g_seen[0].site, 0x11223344u);
    EXPECT_EQ(g_seen[0].text, "null selector");
    EXPECT_EQ(s.site, 0x11223344u);
    // Without an observer the fault must still stop the program, while g_seen stays at its one
    // entry.
    vm_set_fault_handler(nullptr);
    EXPECT_FAULT(mem_rd16(0x00000010), 2);
    EXPECT_EQ(g_seen.size(), 1u);
}

// A fault without a text must still carry its kind, 8 for NotEmulated, and its value.
TEST_F(FaultTest, ANullTextIsReportedEmpty) {
    const HostStopped s = EXPECT_FAULT(vm_fault(FaultKind::NotEmulated, 7, nullptr), 8);
    EXPECT_EQ(s.text, "");
    EXPECT_EQ(s.value, 7u);
}

}  // namespace vm_fault_test_cpp
