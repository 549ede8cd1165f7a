// Fixture of the run-time library tests: the machine of MachineTest with the
// run-time kit's invented state written into DGROUP and the game's dispatch
// table installed (the run-time calls its exit-time routines through it).
#pragma once

#include <cstdint>
#include <string>

#include "core/gen/zan_dispatch_table.h"
#include "platform/vm/vm_xlat.h"
#include "tests/fixtures/rt_kit.h"
#include "tests/support/machine_test.h"

class RtTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        rt_kit_install();
        disp_install_game_table();
    }
};

// The NUL-ended text at a far pointer (the offset wraps inside its selector).
inline std::string c_string(uint32_t p) {
    std::string s;
    for (uint8_t c; (c = mem_rd8(p)) != 0; p = fp_add(p, 1)) s += static_cast<char>(c);
    return s;
}
