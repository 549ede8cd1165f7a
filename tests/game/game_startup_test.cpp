// The run-time's start-up on the generated zan.exe: the start-up table the
// generator put into the data segment runs (the streams, the program path,
// the environment, the coprocessor emulator), each entry once; an entry left
// all zero names the near routine at 0, which does not exist.
#include <gtest/gtest.h>

#include <string>

#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_mem.h"
#include "rt/rt_startup.h"
#include "tests/game/game_test.h"

namespace game_startup_test_cpp {

constexpr int kStreams = 20;
constexpr int kStreamBytes = 20;
constexpr int kStdStreams = 5;
constexpr uint16_t kStartupTable = 0x511C;
constexpr uint16_t kStartupEntries = 6;

class GameStartupTest : public GameTest {
  protected:
    static uint8_t entry_kind(int i) {
        return mem_rd8(
            vm_addr(kSelDgroup, static_cast<uint16_t>(kStartupTable + kPragmaEntryBytes * i)));
    }
    static std::string c_text(uint32_t p) {
        std::string s;
        for (uint8_t c; (c = mem_rd8(p)) != 0; p = fp_add(p, 1)) s += static_cast<char>(c);
        return s;
    }
};

TEST_F(GameStartupTest, TheStartupTableOfTheGeneratedDataRunsEveryEntryOnce) {
    const uint16_t streams = static_cast<uint16_t>(facts().num("rt.streams"));
    // As loaded: entries still to run, the free streams without their tokens.
    int pending = 0;
    for (int i = 0; i < kStartupEntries; ++i) pending += entry_kind(i) != kPragmaDone;
    EXPECT_GE(pending, 4);
    EXPECT_EQ(mem_rd16(vm_addr(kSelDgroup,
                               static_cast<uint16_t>(streams + kStreamBytes * kStdStreams + 18))),
              0);

    run_startup();

    for (int i = 0; i < kStartupEntries; ++i) EXPECT_EQ(entry_kind(i), kPragmaDone) << i;
    // _setupio: every stream record's token is its own offset, the free
    // records have no handle; the standard streams keep theirs.
    for (int i = 0; i < kStreams; ++i) {
        const uint16_t rec = static_cast<uint16_t>(streams + kStreamBytes * i);
        EXPECT_EQ(mem_rd16(vm_addr(kSelDgroup, static_cast<uint16_t>(rec + 18))), rec) << i;
        EXPECT_EQ(mem_rd8(vm_addr(kSelDgroup, static_cast<uint16_t>(rec + 4))),
                  i < kStdStreams ? i : 0xFF)
            << i;
    }
    // _setargv0 and the environment: the program's path and a copied environment.
    const std::string argv0 = c_text(gv::_argv0);
    EXPECT_NE(argv0.find("ZAN.EXE"), std::string::npos) << argv0;
    EXPECT_GT(gv::_envSize, 0);
    // The emulator's set-up gave the maths entry; the conversion vector stands.
    EXPECT_NE(gv::g_fpMathEntry.get(), 0u);
    EXPECT_EQ(gv::g_realcvtVector, facts().num("rt.realcvt_vector"));
    EXPECT_TRUE(calls().empty());
}

TEST_F(GameStartupTest, AnAllZeroEntryIsANearCallOfAddressZeroAndStops) {
    // The empty slot cleared: kind near, priority 0, address 0 (it runs first).
    for (int i = 0; i < kStartupEntries; ++i) {
        if (entry_kind(i) != kPragmaDone) continue;
        mem_fill(vm_addr(kSelDgroup, static_cast<uint16_t>(kStartupTable + kPragmaEntryBytes * i)),
                 0, kPragmaEntryBytes);
    }
    const HostStopped stop = EXPECT_FAULT(run_startup(), 6);
    EXPECT_EQ(stop.value, 0x1000'0000u);
}

}  // namespace game_startup_test_cpp
