// Shared by the NE loader tests: a fixture that resets the emulated memory and
// the loaded module, and small byte helpers.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vm/ne_loader.h"
#include "platform/vm/vm_mem.h"
#include "tests/fixtures/ne_writer.h"
#include "tests/support/zan_test.h"

class NeTest : public ZanTest {
  protected:
    void SetUp() override {
        ZanTest::SetUp();
        vm_init();
        ne_forget();
    }
    void TearDown() override {
        ne_forget();
        vm_init();
        ZanTest::TearDown();
    }
    // A fresh zero-filled record (it is large: keep it off the stack).
    static std::unique_ptr<NeModule> new_module() { return std::make_unique<NeModule>(); }
};

inline void poke16(std::vector<uint8_t> &b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

inline uint16_t peek16(const std::vector<uint8_t> &b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// n bytes whose values depend on a seed, so segments are told apart.
inline std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 13);
    return v;
}
