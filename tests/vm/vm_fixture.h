// Fixture of the vm tests: a reset machine with the automatic data segment
// 1420 defined (64 KiB), no probes, no fault observer.
#pragma once

#include "platform/w16/vm_cpu.h"
#include "platform/w16/vm_fault.h"
#include "platform/w16/vm_frame.h"
#include "platform/w16/vm_mem.h"
#include "tests/support/zan_test.h"

class VmTest : public ZanTest {
  protected:
    void SetUp() override {
        ZanTest::SetUp();
        reset_vm();
        ASSERT_EQ(vm_define_segment(kSelDgroup, SelKind::NeData, nullptr, 0, 0x10000), 0);
    }
    void TearDown() override {
        reset_vm();
        ZanTest::TearDown();
    }

  private:
    static void reset_vm() {
        vm_probe_install(nullptr, nullptr, 0, nullptr);
        vm_set_probe_guard(nullptr, nullptr);
        vm_set_fault_handler(nullptr);
        vm_set_step_fn(nullptr);
        vm_init();
    }
};
