// CRC-32 against zlib's crc32 on random buffers of many lengths and alignments.
#include <zlib.h>

#include <random>
#include <vector>

#include "res/crc32.h"
#include "tests/support/zan_test.h"

namespace crc32_test_cpp {

// Checks zip_crc32 against zlib's crc32 on pseudo-random bytes, in one call and in two chained
// ones, and on empty input. The value a call returns is the first argument of the next, and 0
// starts a new sum. The fixed seeds make each run test the same bytes.
class Crc32Test : public ZanTest {};

std::vector<uint8_t> random_bytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto &b : v) b = uint8_t(rng());
    return v;
}

uint32_t zlib_crc(const uint8_t *p, size_t n) {
    return uint32_t(crc32(0, p, uInt(n)));
}

TEST_F(Crc32Test, EqualsZlibOverLengthsAndAlignments) {
    // The furthest read ends at 15 + 69984 = 69999, so 70000 bytes hold each pair of offset and
    // length.
    const std::vector<uint8_t> buf = random_bytes(70000, 1);
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 300; ++n) lengths.push_back(n);
    for (size_t n : {511, 512, 513, 1023, 1024, 4095, 4096, 4097, 65536, 69984})
        lengths.push_back(n);
    for (size_t n : lengths)
        for (size_t align = 0; align < 16; ++align)
            ASSERT_EQ(zip_crc32(0, buf.data() + align, n), zlib_crc(buf.data() + align, n))
                << "length " << n << " offset " << align;
}

TEST_F(Crc32Test, ContinuesAcrossCalls) {
    const std::vector<uint8_t> buf = random_bytes(5000, 2);
    const uint32_t whole = zlib_crc(buf.data(), buf.size());
    // Splits 0 and 5000 leave one of the two calls without bytes, and that call must pass the sum
    // on.
    for (size_t split : {0, 1, 7, 63, 64, 65, 1000, 4999, 5000}) {
        uint32_t c = zip_crc32(0, buf.data(), split);
        EXPECT_EQ(zip_crc32(c, buf.data() + split, buf.size() - split), whole) << split;
    }
}

TEST_F(Crc32Test, CountZeroGivesTheValueBack) {
    EXPECT_EQ(zip_crc32(0, nullptr, 0), 0u);
    EXPECT_EQ(zip_crc32(0x12345678, nullptr, 0), 0x12345678u);
    // The check value of the standard: "123456789".
    EXPECT_EQ(zip_crc32(0, reinterpret_cast<const uint8_t *>("123456789"), 9), 0xCBF43926u);
}

}  // namespace crc32_test_cpp
