// Fixture of the run-time library tests: the machine of MachineTest with the
// run-time kit's invented state written into DGROUP and the game's dispatch
// table installed (the run-time calls its exit-time routines through it).
#pragma once

#include "core/gen/zan_dispatch_table.h"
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
