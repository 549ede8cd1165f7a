// The fixture of the KERNEL, DOS and clock tests: a reset machine with the
// automatic data segment and a 64 KiB text segment defined, the DOS services
// and the clock reset, and a fresh data folder of the test's own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/w16/vm_mem.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zan_test.h"

class KernelTest : public ZanTest {
  protected:
    static constexpr uint16_t kTextSel = 0x1008;  // a data segment for paths and buffers

    TempDir root;  // the data folder is root/data, so there is an outside
    std::string data_dir;

    void SetUp() override;
    void TearDown() override;

    // Writes the text and its NUL at 1008:offset and gives the far pointer.
    uint32_t text(std::string_view s, uint16_t offset = 0x100);
    // Reads n bytes of emulated memory.
    std::string bytes_at(uint32_t address, uint32_t n);
    // The content of a file of the data folder ("" when missing).
    std::string file(std::string_view name) const { return root.read("data/" + std::string(name)); }
    void put_file(std::string_view name, std::string_view bytes) const {
        root.write("data/" + std::string(name), bytes);
    }
};
