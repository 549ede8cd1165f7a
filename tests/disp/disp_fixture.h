// Fixture of the dispatch and bridge tests: a reset machine with the
// automatic data segment and a data segment 1008 for texts, no test
// registrations, no stand-in answers, and for the KERNEL calls the DOS
// services on a fresh data folder and a reset clock.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/gen/w16_api.h"
#include "core/gen/zan_dispatch.h"
#include "platform/host/host_files.h"
#include "platform/w16/dos_services.h"
#include "platform/w16/kernel_calls.h"
#include "platform/w16/kernel_task.h"
#include "platform/w16/vm_frame.h"
#include "platform/w16/vm_mem.h"
#include "platform/w16/w16_clock.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zan_test.h"

class DispTest : public ZanTest {
  protected:
    static constexpr uint16_t kTextSel = 0x1008;

    TempDir root;

    void SetUp() override {
        ZanTest::SetUp();
        reset();
        ASSERT_EQ(vm_define_segment(kSelDgroup, SelKind::NeData, nullptr, 0, 0x10000), 0);
        ASSERT_EQ(vm_define_segment(kTextSel, SelKind::NeData, nullptr, 0, 0x10000), 0);
        root.mkdir("data");
        ASSERT_EQ(hm_set_datadir(root.at("data").c_str()), 0);
        dos_init();
        w16_clock_reset(0);
        w16_task_reset();
        g_standins = W16Standins{};
    }
    void TearDown() override {
        dos_shutdown();
        reset();
        vm_shutdown();
        ZanTest::TearDown();
    }

    // Writes the text and its NUL at 1008:offset and gives the far pointer.
    static uint32_t text(std::string_view s, uint16_t offset = 0x100) {
        const uint32_t a = vm_addr(kTextSel, offset);
        mem_write_bytes(a, s.data(), static_cast<uint32_t>(s.size()));
        mem_wr8(vm_addr(kTextSel, static_cast<uint16_t>(offset + s.size())), 0);
        return a;
    }
    // The word at 1420:offset.
    static uint16_t stack_word(uint16_t offset) { return mem_rd16(vm_addr(kSelDgroup, offset)); }

  private:
    static void reset() {
        disp_clear_test();
        g_w16_standin_hook = nullptr;
        vm_set_fault_handler(nullptr);
        vm_probe_install(nullptr, nullptr, 0, nullptr);
        vm_init();
    }
};
