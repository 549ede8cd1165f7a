/*
 * Brings the emulated machine to a known state before a test and clears it again afterwards. The
 * small fixture resets the machine on both sides of the test and defines the automatic data
 * segment; the larger one builds on it with a text segment, a data folder, and the DOS, clock,
 * task, observation and queue state. Much of that state is global, so whatever one test leaves set
 * would otherwise reach the next.
 */
#include "tests/support/machine_test.h"

#include "core/gen/w16_api.h"
#include "core/gen/zan_dispatch.h"
#include "platform/host/host_files.h"
#include "platform/host/host_gamefiles.h"
#include "platform/vm/ne_loader.h"
#include "platform/vm/vm_fault.h"
#include "platform/vm/vm_frame.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/host_sync.h"
#include "platform/w16/kernel/dos_services.h"
#include "platform/w16/kernel/kernel_calls.h"
#include "platform/w16/kernel/kernel_task.h"
#include "platform/w16/kernel/w16_clock.h"
#include "platform/w16/obs/w16_obs.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/queue_calls.h"

// Defines no segment itself: a test that calls this midway must define again those it needs, 1420
// included, since that happens in SetUp.
void VmTest::reset_vm() {
    vm_probe_install(nullptr, nullptr, 0, nullptr);
    vm_set_probe_guard(nullptr, nullptr);
    vm_set_fault_handler(nullptr);
    vm_set_step_fn(nullptr);
    ne_forget();
    vm_init();
}

void VmTest::SetUp() {
    ZanTest::SetUp();
    reset_vm();
    ASSERT_EQ(vm_define_segment(kSelDgroup, SelKind::NeData, nullptr, 0, 0x10000), 0);
}

void VmTest::TearDown() {
    reset_vm();
    ZanTest::TearDown();
}

void MachineTest::SetUp() {
    VmTest::SetUp();
    disp_set_table(nullptr, 0);
    disp_clear_test();
    g_w16_standin_hook = nullptr;
    ASSERT_EQ(vm_define_segment(kTextSel, SelKind::NeData, nullptr, 0, 0x10000), 0);
    root.mkdir("data");
    data_dir = root.at("data");
    ASSERT_EQ(hm_set_datadir(data_dir.c_str()), 0);
    host_gamefiles_reset();  // the system font is looked for in this folder
    dos_init();
    w16_clock_reset(0);
    w16_task_reset();
    reset_observation();
    reset_windows_side();
}

void MachineTest::reset_observation() {
    // No frame pending and none presented yet.
    g_palette_dirty = 0;
    g_dirty_set = 0;
    g_presented = 0;
    g_last_present_us = 0;
    w16_set_observer(nullptr);
    w16_obs_reset();
    g_diag = ObsDiag{};
}

void MachineTest::reset_windows_side() {
    w16_queue_reset();
    w16_queue_set_hooks(nullptr, nullptr, nullptr);
    w16_queue_set_mouse_hooks(nullptr, nullptr);
    w16_host_timing = kTimingOff;
    g_focus = g_active = 0;
    g_validations = 0;
}

void MachineTest::TearDown() {
    // Detached first, so that the steps below cannot call an observer whose test body has already
    // returned.
    w16_set_observer(nullptr);
    w16_obs_reset();
    reset_windows_side();
    dos_shutdown();
    disp_set_table(nullptr, 0);
    disp_clear_test();
    g_w16_standin_hook = nullptr;
    vm_shutdown();
    // The base resets the machine once more after the shutdown, which leaves it initialised but
    // without segments.
    VmTest::TearDown();
}

uint32_t MachineTest::text(std::string_view s, uint16_t offset) {
    // The view need not end in a NUL, so one is written separately: 5 bytes at 0x100 put it at
    // 0x105.
    const uint32_t a = vm_addr(kTextSel, offset);
    mem_write_bytes(a, s.data(), static_cast<uint32_t>(s.size()));
    mem_wr8(vm_addr(kTextSel, static_cast<uint16_t>(offset + s.size())), 0);
    return a;
}

std::string MachineTest::bytes_at(uint32_t address, uint32_t n) {
    std::string s(n, '\0');
    mem_read_bytes(address, s.data(), n);
    return s;
}
