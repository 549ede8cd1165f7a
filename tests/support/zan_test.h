// The test harness: every fault or exit of the program becomes a C++
// exception, and every test starts from a reset program.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/host/host.h"

// Thrown where the program would have ended: by host_exit, host_fault or an
// exhausted host allocator.
struct HostStopped : std::runtime_error {
    HostStopKind kind;
    int status;
    int32_t fault_kind;
    uint32_t value;
    uint32_t site;
    std::string text;
    explicit HostStopped(const HostStop &s);
};

// Turns stops into HostStopped (installed by ZanTest for every test).
void zan_install_stop_hook();
// Resets every module the tests link: host state, files, clock, backend.
void zan_reset_all();

// Base fixture: resets everything before and after each test.
class ZanTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

// Runs the statement and expects it to stop the program with a fault of the kind; gives the stop.
#define EXPECT_FAULT(statement, want_kind)                                              \
    [&]() -> HostStopped {                                                              \
        try {                                                                           \
            statement;                                                                  \
        } catch (const HostStopped &stop_) {                                            \
            EXPECT_EQ(stop_.kind, HostStopKind::Fault);                                 \
            EXPECT_EQ(stop_.fault_kind, (want_kind));                                   \
            return stop_;                                                               \
        }                                                                               \
        ADD_FAILURE() << "expected fault kind " << (want_kind) << " from: " #statement; \
        return HostStopped(HostStop{});                                                 \
    }()

// Runs the statement and expects it to end the program with the exit status.
#define EXPECT_EXIT_STATUS(statement, want_status)                                      \
    do {                                                                                \
        try {                                                                           \
            statement;                                                                  \
            ADD_FAILURE() << "expected exit " << (want_status) << " from: " #statement; \
        } catch (const HostStopped &stop_) {                                            \
            EXPECT_EQ(stop_.status, (want_status));                                     \
        }                                                                               \
    } while (0)
