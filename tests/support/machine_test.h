// Fixtures of the tests that run on the emulated machine.
//
// VmTest: a reset machine (no probes, no probe guard, no fault or step
// observer) with the automatic data segment 1420 defined (64 KiB).
// MachineTest: that, plus a 64 KiB data segment 1008 for texts and buffers, a
// fresh data folder of the test's own (root/data, so there is an outside), the
// DOS services, the clock and the task reset, no dispatch table, no dispatch
// test registrations and no stand-in answers, no observer, an empty queue
// with its plain hooks and no host synchronisation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_fault.h"
#include "platform/vm/vm_frame.h"
#include "platform/vm/vm_mem.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zan_test.h"

class VmTest : public ZanTest {
  public:
    // Back to a reset machine without any segment.
    static void reset_vm();

  protected:
    void SetUp() override;
    void TearDown() override;
    // The word at 1420:offset.
    static uint16_t stack_word(uint16_t offset) { return mem_rd16(vm_addr(kSelDgroup, offset)); }
};

class MachineTest : public VmTest {
  protected:
    static constexpr uint16_t kTextSel = 0x1008;  // a data segment for paths and buffers

    TempDir root;
    std::string data_dir;

    void SetUp() override;
    void TearDown() override;

  public:
    // The queue empty with its plain hooks, no timing mode, no focus or
    // active window, nothing validated.
    static void reset_windows_side();
    // No frame pending or presented, no observer and its state reset.
    static void reset_observation();

  protected:
    // Writes the text and its NUL at 1008:offset and gives the far pointer.
    static uint32_t text(std::string_view s, uint16_t offset = 0x100);
    // Reads n bytes of emulated memory.
    static std::string bytes_at(uint32_t address, uint32_t n);
    // The content of a file of the data folder ("" when missing).
    std::string file(std::string_view name) const { return root.read("data/" + std::string(name)); }
    void put_file(std::string_view name, std::string_view bytes) const {
        root.write("data/" + std::string(name), bytes);
    }
};
