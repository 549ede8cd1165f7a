// Linked into the test binaries of the presentation that the DOS look takes
// part in: every test runs with the DOS look's table registered, as the
// program's start-up registers it before the presentation starts.
#include <gtest/gtest.h>

#include "present/dos/dos_look.h"

namespace dos_look_env_cpp {

class WithDosLook : public testing::Environment {
  public:
    void SetUp() override { pdos_look_register(); }
};

const testing::Environment *const kWithDosLook = testing::AddGlobalTestEnvironment(new WithDosLook);

}  // namespace dos_look_env_cpp
