// The movie player's dissolves: the tables drawn from the game's random
// numbers, and every pixel of the rectangle treated once over the ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_xlat.h"
#include "platform/w16/kernel/kernel_global.h"
#include "rt/rt_rand.h"
#include "tests/game/movie_kit.h"

namespace dissolve_test_cpp {

using movie_kit::kSite;

constexpr int16_t kWidth = 24;
constexpr int16_t kHeight = 10;

class DissolveTest : public MovieKit {
  protected:
    void SetUp() override {
        MovieKit::SetUp();
        ports = new_block(2 * GrPort::kSize);
        rect = new_block(RectRecord::kSize);
        out = new_block(4);
    }
    // A port of kWidth x kHeight pixels, rows padded to kWidth + 2 bytes,
    // pixel (x, y) = fill(x, y).
    GrPort port(int n, uint8_t (*fill)(int x, int y)) const {
        const GrPort p{fp_add(ports, n * GrPort::kSize)};
        const int16_t row = kWidth + 2;
        p.width() = kWidth;
        p.height() = kHeight;
        p.rowBytes() = row;
        p.pixels() = w16_GlobalAlloc(0x42, static_cast<uint32_t>(row) * kHeight);
        const uint32_t bits = w16_GlobalLock(p.pixels());
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) mem_wr8(fp_add(bits, y * row + x), fill(x, y));
        w16_GlobalUnlock(p.pixels());
        return p;
    }
    static uint8_t pixel(GrPort p, int x, int y) {
        const uint8_t v = mem_rd8(fp_add(w16_GlobalLock(p.pixels()), y * p.rowBytes() + x));
        w16_GlobalUnlock(p.pixels());
        return v;
    }
    void set_rect(int16_t left, int16_t top, int16_t right, int16_t bottom) const {
        const RectRecord r{rect};
        r.left() = left;
        r.top() = top;
        r.right() = right;
        r.bottom() = bottom;
    }
    DissolveState make(int16_t op, int16_t p1, int16_t p2, int32_t first, int32_t last, GrPort back,
                       GrPort front) {
        call_c(kSite, CreateDissolveState, op, p1, p2, first, last, rect, back.addr, front.addr,
               out);
        return DissolveState{mem_rd32(out)};
    }
    std::vector<int16_t> tables(DissolveState s, int rows, int d) const {
        std::vector<int16_t> v;
        for (int i = 0; i < rows; ++i) v.push_back(s.rowOffsets()[i]);
        for (int i = 0; i < d; ++i) v.push_back(s.permutation()[i]);
        return v;
    }
    uint32_t ports = 0;
    uint32_t rect = 0;
    uint32_t out = 0;
};

TEST_F(DissolveTest, TheSameSeedDrawsTheSameTablesAndAPermutation) {
    const GrPort back = port(0, [](int, int) -> uint8_t { return 0; });
    const GrPort front = port(1, [](int, int) -> uint8_t { return 0; });
    set_rect(0, 0, kWidth, kHeight);
    std::vector<std::vector<int16_t>> runs;
    for (int run = 0; run < 2; ++run) {
        call_c(kSite, rt_srand, 1);
        const DissolveState s = make(12, 0, 0, 100, 108, back, front);
        EXPECT_EQ(s.duration(), 8);
        EXPECT_EQ(s.firstTick(), 100);
        runs.push_back(tables(s, kHeight, 8));
        call_c(kSite, FreeDissolveState, s.addr);
    }
    EXPECT_EQ(runs[0], runs[1]);
    std::vector<int16_t> permutation(runs[0].end() - 8, runs[0].end());
    std::sort(permutation.begin(), permutation.end());
    std::vector<int16_t> all(8);
    std::iota(all.begin(), all.end(), int16_t{0});
    EXPECT_EQ(permutation, all);
    for (int i = 0; i < kHeight; ++i) EXPECT_TRUE(runs[0][i] >= 0 && runs[0][i] < 8) << i;
    // Another seed, other tables.
    call_c(kSite, rt_srand, 2);
    EXPECT_NE(tables(make(12, 0, 0, 100, 108, back, front), kHeight, 8), runs[0]);
}

// The generator is shared with the rest of the game, so which number lands
// where is behaviour: the row offsets are drawn from the bottom row up, then
// d pairs (a before b) exchange permutation cells, and nothing else is drawn.
TEST_F(DissolveTest, TheTablesTakeTheGeneratorsNumbersRowsFromTheBottomUpThenPairs) {
    const GrPort back = port(0, [](int, int) -> uint8_t { return 0; });
    constexpr int16_t kTicks = 7;  // not a power of two: the remainders matter
    set_rect(3, 0, 20, kHeight);
    constexpr uint16_t kSeed = 4321;
    rt_srand(kSite, kSeed);
    std::vector<int16_t> draws;
    for (int i = 0; i < kHeight + 2 * kTicks + 1; ++i) draws.push_back(rt_rand(kSite));

    std::vector<int16_t> offsets(kHeight);
    for (int n = kHeight - 1, i = 0; n >= 0; --n, ++i) offsets[n] = draws[i] % kTicks;
    std::vector<int16_t> permutation(kTicks);
    std::iota(permutation.begin(), permutation.end(), int16_t{0});
    for (int k = 0; k < kTicks; ++k)
        std::swap(permutation[draws[kHeight + 2 * k] % kTicks],
                  permutation[draws[kHeight + 2 * k + 1] % kTicks]);
    std::vector<int16_t> want = offsets;
    want.insert(want.end(), permutation.begin(), permutation.end());

    rt_srand(kSite, kSeed);
    const DissolveState s = make(13, 1, 2, 50, 50 + kTicks, back, back);
    EXPECT_EQ(tables(s, kHeight, kTicks), want);
    EXPECT_EQ(rt_rand(kSite), draws.back());  // the next number is the first not drawn
}

TEST_F(DissolveTest, OverItsTicksAKeyedDissolveCopiesEveryPixelButTheKey) {
    // The back picture: key 9 on a diagonal band, other values elsewhere;
    // its first pixel is the key, which p1 = 0 asks for.
    const GrPort back = port(0, [](int x, int y) -> uint8_t {
        return (x + y) % 5 == 0 ? 9 : static_cast<uint8_t>(20 + x + y);
    });
    const GrPort front = port(1, [](int, int) -> uint8_t { return 3; });
    // A 12 x 6 rectangle at (5, 2) of the front takes the back's top-left 12 x 6.
    set_rect(5, 2, 17, 8);
    call_c(kSite, rt_srand, 1);
    const DissolveState s = make(12, 0, 0, 40, 48, back, front);
    for (int32_t tick = 41; tick <= 48; ++tick) {
        if (tick == 44) {
            // Halfway some but not all pixels are there.
            int copied = 0;
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 12; ++x) copied += pixel(front, 5 + x, 2 + y) != 3;
            EXPECT_GT(copied, 0);
            EXPECT_LT(copied, 12 * 6 * 4 / 5);
        }
        call_c(kSite, DissolveStep, s.addr, tick);
    }
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool inside = x >= 5 && x < 17 && y >= 2 && y < 8;
            const uint8_t source = inside ? pixel(back, x - 5, y - 2) : 9;
            EXPECT_EQ(pixel(front, x, y), inside && source != 9 ? source : 3) << x << "," << y;
        }
    }
}

TEST_F(DissolveTest, AFloorDissolveRaisesThePixelsBelowP1ToP2) {
    const GrPort back = port(0, [](int, int) -> uint8_t { return 0; });
    const GrPort front =
        port(1, [](int x, int) -> uint8_t { return static_cast<uint8_t>(x * 10); });
    set_rect(0, 0, kWidth, kHeight);
    call_c(kSite, rt_srand, 7);
    const DissolveState s = make(13, 100, 7, 0, 5, back, front);
    for (int32_t tick = 1; tick <= 5; ++tick) call_c(kSite, DissolveStep, s.addr, tick);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            EXPECT_EQ(pixel(front, x, y), x * 10 < 100 ? 7 : x * 10) << x << "," << y;
}

TEST_F(DissolveTest, ADissolveOfNoTicksOverRowsIsADivideError) {
    const GrPort back = port(0, [](int, int) -> uint8_t { return 0; });
    set_rect(0, 0, 4, 4);
    EXPECT_FAULT(make(12, 0, 0, 10, 10, back, back), 5);
}

}  // namespace dissolve_test_cpp
