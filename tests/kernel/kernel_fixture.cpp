/*
 * Builds the machine the tests run on and takes it down again. Memory comes first because the
 * segments are defined in it, and the data folder has to exist before it is set; TearDown shuts
 * DOS down before the memory.
 */
#include "tests/kernel/kernel_fixture.h"

#include "platform/host/host_files.h"
#include "platform/w16/dos_services.h"
#include "platform/w16/kernel_calls.h"
#include "platform/w16/kernel_task.h"
#include "platform/w16/w16_clock.h"

void KernelTest::SetUp() {
    ZanTest::SetUp();
    vm_init();
    ASSERT_EQ(vm_define_segment(kSelDgroup, SelKind::NeData, nullptr, 0, 0x10000), 0);
    ASSERT_EQ(vm_define_segment(kTextSel, SelKind::NeData, nullptr, 0, 0x10000), 0);
    root.mkdir("data");
    data_dir = root.at("data");
    ASSERT_EQ(hm_set_datadir(data_dir.c_str()), 0);
    dos_init();
    w16_clock_reset(0);
    w16_task_reset();
    g_standins = W16Standins{};
}

void KernelTest::TearDown() {
    dos_shutdown();
    vm_shutdown();
    ZanTest::TearDown();
}

uint32_t KernelTest::text(std::string_view s, uint16_t offset) {
    uint32_t a = vm_addr(kTextSel, offset);
    mem_write_bytes(a, s.data(), static_cast<uint32_t>(s.size()));
    // The cast keeps the NUL in the same selector: two characters at 0xFFFE put it at offset 0.
    mem_wr8(vm_addr(kTextSel, static_cast<uint16_t>(offset + s.size())), 0);
    return a;
}

std::string KernelTest::bytes_at(uint32_t address, uint32_t n) {
    std::string s(n, '\0');
    mem_read_bytes(address, s.data(), n);
    return s;
}
