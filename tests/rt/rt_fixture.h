// Fixture of the run-time library tests: the machine of MachineTest with the
// run-time kit's invented state written into DGROUP.
#pragma once

#include "tests/fixtures/rt_kit.h"
#include "tests/support/machine_test.h"

class RtTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        rt_kit_install();
    }
};
