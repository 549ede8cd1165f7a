// SHA-256 against the published FIPS 180 digests and against coreutils
// sha256sum, on both block functions (the processor's SHA extensions when
// present, and the portable one).
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "res/sha256.h"
#include "tests/support/oracle.h"
#include "tests/support/temp_dir.h"

namespace sha256_test_cpp {

// Compares digests in text form: an expected string of 64 hex digits against what the hasher gives
// for the same bytes. Two paths lead to that text. hex_of hashes a whole buffer in one call, while
// the piecewise tests run init, a series of updates and final on a context, then turn the 32 raw
// bytes into text with hex_of_digest. The fixture sets the choice of block function before a test
// body and resets it afterwards, because that choice lives outside the context.
std::string hex_of(const void *bytes, size_t n) {
    char text[65];
    sha256_hex(bytes, n, text);
    return text;
}

// Renders sha256_final's raw bytes without going through sha256_hex, so the two outputs can be
// compared as strings.
std::string hex_of_digest(const uint8_t d[32]) {
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 32; ++i) {
        // High half first: 0xba gives index 11, 'b', then index 10, 'a'.
        s += kDigits[d[i] >> 4];
        s += kDigits[d[i] & 15];
    }
    return s;
}

// Runs the test body once per block function.
class Sha256Test : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override { sha256_force_portable(GetParam()); }
    // Goes back to false even after a portable run, so tests that run later in the process do not
    // inherit the forced choice.
    void TearDown() override { sha256_force_portable(false); }
};

// The lambda turns the parameter into the test name's suffix: false runs as "best", true as
// "portable".
INSTANTIATE_TEST_SUITE_P(BlockFunctions, Sha256Test, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "portable" : "best"; });

TEST_P(Sha256Test, FipsVectors) {
    struct Case {
        std::string message;
        const char *digest;
    };
    // The lengths are 0, 3, 56, 112 and 1000000 bytes. At 56 the padding no longer fits the block
    // (56 + 1 + 8 = 65), so a second one is needed; 1000000 is exactly 15625 blocks, so the
    // padding fills a block of its own.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqr"
         "lmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(hex_of(c.message.data(), c.message.size()), c.digest)
            << "message of " << c.message.size() << " bytes";
    }
}

TEST_P(Sha256Test, PiecesGiveTheSameDigestAsOneCall) {
    std::vector<uint8_t> msg(1000);
    for (size_t i = 0; i < msg.size(); ++i) msg[i] = static_cast<uint8_t>(i * 7 + 3);
    const std::string whole = hex_of(msg.data(), msg.size());
    // Sizes around the 64-byte block: 63 leaves one byte free so the next piece straddles the
    // boundary, 64 keeps to it, and 65 carries one byte over.
    for (size_t piece : {size_t(1), size_t(63), size_t(64), size_t(65)}) {
        Sha256Context ctx;
        sha256_init(&ctx);
        for (size_t at = 0; at < msg.size(); at += piece) {
            sha256_update(&ctx, msg.data() + at, std::min(piece, msg.size() - at));
            sha256_update(&ctx, msg.data(), 0);  // a length of 0 does nothing
        }
        uint8_t d[32];
        sha256_final(&ctx, d);
        EXPECT_EQ(hex_of_digest(d), whole) << "pieces of " << piece;
    }
}

// Random messages of every length from 0 to 300 (one and two padding blocks,
// every position of the length field) and a few large ones, hashed in one call
// and in pieces split at random points, against sha256sum of the same files.
TEST_P(Sha256Test, MatchesCoreutilsSha256sum) {
    ZAN_REQUIRE_PROGRAM("sha256sum", "coreutils");
    std::mt19937 rng(20261216);
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 300; ++n) lengths.push_back(n);
    // 65536 + 55 ends with the longest tail that still shares its block with the padding: 55 + 1 +
    // 8 = 64.
    for (size_t n : {size_t(4095), size_t(65536), size_t(65536 + 55), size_t(1000003)})
        lengths.push_back(n);

    TempDir dir;
    std::vector<std::vector<uint8_t>> messages;
    std::string command = "cd '" + dir.path() + "' && sha256sum";
    for (size_t i = 0; i < lengths.size(); ++i) {
        std::vector<uint8_t> m(lengths[i]);
        for (auto &b : m) b = static_cast<uint8_t>(rng());
        const std::string name = "m" + std::to_string(i);
        dir.write(name, std::string(m.begin(), m.end()));
        command += " " + name;
        messages.push_back(std::move(m));
    }
    FILE *p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::vector<std::string> expected;
    // Holds a whole output line (64 digits, two separators, a short name and the newline), so each
    // fgets call yields one digest.
    char line[256];
    while (std::fgets(line, sizeof line, p) != nullptr) expected.emplace_back(line, 64);
    ASSERT_EQ(pclose(p), 0) << "sha256sum failed";
    // Guards the expected[i] lookups below, which pair digests with messages by argument order.
    ASSERT_EQ(expected.size(), messages.size());

    for (size_t i = 0; i < messages.size(); ++i) {
        const std::vector<uint8_t> &m = messages[i];
        EXPECT_EQ(hex_of(m.data(), m.size()), expected[i]) << m.size() << " bytes in one call";

        Sha256Context ctx;
        sha256_init(&ctx);
        size_t at = 0;
        while (at < m.size()) {
            // Draws 1 to 200, never 0, so the loop always advances. An empty message skips the
            // loop and goes straight to final.
            const size_t piece = std::min<size_t>(m.size() - at, rng() % 200 + 1);
            sha256_update(&ctx, m.data() + at, piece);
            at += piece;
        }
        uint8_t d[32];
        sha256_final(&ctx, d);
        EXPECT_EQ(hex_of_digest(d), expected[i]) << m.size() << " bytes in pieces";
    }
}

}  // namespace sha256_test_cpp
