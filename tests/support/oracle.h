// Oracle tests hold our code to a real peer: a program (sha256sum, Info-ZIP,
// ImageMagick) or files of a Debian package (the NE fonts of fonts-wine).
// When the peer is missing, the test FAILS and names it, so that a suite that
// stays green has really run every oracle. A developer without the peer may
// ask to skip those tests instead, and only explicitly:
//
//   ZAN_SKIP_MISSING_ORACLES=1 ctest --preset dev
//
// CI (CI=true) ignores that request: there every oracle runs.
//
// Use in a test body or SetUp (the macros return from it):
//
//   ZAN_REQUIRE_PROGRAM("zip", "zip");
//   ZAN_REQUIRE_ORACLE(!fonts.empty(), "the NE fonts in /usr/share/wine/fonts", "fonts-wine");
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Whether an executable of the name is on PATH.
bool zan_have_program(const char *name);
// Whether the developer asked to skip oracle tests whose peer is missing
// (ZAN_SKIP_MISSING_ORACLES=1, outside CI).
bool zan_skip_missing_oracles();
// The failure (or skip) text: what is missing and how to get it.
std::string zan_oracle_missing(const char *what, const char *package);
// Runs the shell command and gives what it wrote to standard output; true
// when it ended with status 0.
bool zan_command_output(const std::string &command, std::string *out);

// The folder of fonts-wine's NE raster fonts, and the names of its .fon
// files, sorted (empty when the package is missing).
inline constexpr const char *kWineFontDir = "/usr/share/wine/fonts";
std::vector<std::string> zan_wine_fonts();

#define ZAN_REQUIRE_ORACLE(present, what, package)                              \
    do {                                                                        \
        if (!(present)) {                                                       \
            const std::string zan_missing_ = zan_oracle_missing(what, package); \
            if (zan_skip_missing_oracles()) GTEST_SKIP() << zan_missing_;       \
            FAIL() << zan_missing_;                                             \
        }                                                                       \
    } while (0)

#define ZAN_REQUIRE_PROGRAM(program, package) \
    ZAN_REQUIRE_ORACLE(zan_have_program(program), "the program " program, package)
