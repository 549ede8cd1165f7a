// The run-length coder against a plain model of its records: the stated
// examples, round trips of random and adversarial inputs coded exactly as
// the model codes them, the decoder's stop at the capacity, records cut at
// the end of the input, and an input whose coding would not fit in place.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "tests/game/saves/saves_kit.h"

namespace rll_test_cpp {

using namespace gv;
using saves_kit::model_decode;
using saves_kit::model_encode;
using Bytes = std::vector<uint8_t>;

class RllTest : public SavesTest {
  protected:
    // A locked block holding the bytes, with room for `room` bytes.
    uint32_t holding(const Bytes &b, uint32_t room) {
        const uint16_t h = call_pascal(kSite, API_GlobalAlloc, uint16_t{0x42},
                                       room > b.size() ? room : uint32_t(b.size()));
        const uint32_t p = call_pascal(kSite, API_GlobalLock, h);
        for (size_t i = 0; i < b.size(); ++i) hp_wr8(p, int32_t(i), b[i]);
        return p;
    }
    Bytes bytes_at(uint32_t p, uint32_t n) {
        Bytes v(n);
        for (uint32_t i = 0; i < n; ++i) v[i] = hp_rd8(p, int32_t(i));
        return v;
    }
    // RLLEncode on the bytes: its result and the coded bytes.
    std::pair<int16_t, Bytes> encode(const Bytes &plain) {
        const uint32_t p = holding(plain, uint32_t(plain.size()) + 1);
        const uint32_t length = block(4);
        mem_wr32(length, uint32_t(plain.size()));
        const int16_t r = call_c(kSite, RLLEncode, p, length);
        return {r, bytes_at(p, mem_rd32(length))};
    }
    // RLLDecode of the coded bytes into a buffer of the capacity.
    Bytes decode(const Bytes &coded, uint32_t capacity) {
        const uint32_t p = holding(coded, capacity + 1);
        const uint32_t length = block(4);
        mem_wr32(length, capacity);
        EXPECT_EQ(call_c(kSite, RLLDecode, p, int32_t(coded.size()), length), 0);
        return bytes_at(p, mem_rd32(length));
    }
};

Bytes run(size_t n, uint8_t b) {
    return Bytes(n, b);
}
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes v;
    for (const Bytes &p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}
// n bytes with no three equal in a row.
Bytes no_runs(size_t n) {
    Bytes v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i % 251);
    return v;
}

TEST_F(RllTest, TheStatedCodings) {
    struct Case {
        const char *what;
        Bytes plain;
        Bytes coded;
    };
    Bytes two_hundred = no_runs(200);
    const Case cases[] = {
        {"the example",
         {0x41, 0x41, 0x42, 0x43, 0x43, 0x43, 0x43},
         {0x83, 0x41, 0x41, 0x42, 0x04, 0x43}},
        {"one byte", {9}, {0x81, 9}},
        {"three equal", {5, 5, 5}, {3, 5}},
        {"a run of 128", cat({run(128, 6), run(200, 0)}), {127, 6, 1, 6, 127, 0, 73, 0}},
        {"a run of 255", run(255, 6), {127, 6, 127, 6, 1, 6}},
        {"a run of 300", run(300, 0xEE), {127, 0xEE, 127, 0xEE, 46, 0xEE}},
        {"two equal inside a literal",
         cat({run(2, 8), run(1, 9), run(5, 4)}),
         {0x83, 8, 8, 9, 5, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(model_encode(c.plain), c.coded) << "the model";
        EXPECT_EQ(decode(c.coded, uint32_t(c.plain.size())), c.plain);
        const auto [r, coded] = encode(c.plain);
        if (c.coded.size() > c.plain.size()) {
            // Longer than the input: refused in place, the bytes as they were.
            EXPECT_EQ(r, -12);
            EXPECT_EQ(coded, c.plain);
            continue;
        }
        EXPECT_EQ(r, 0);
        EXPECT_EQ(coded, c.coded);
    }
    // 200 bytes without runs: a literal of 127 and one of 73 - longer than
    // the input, so the coder refuses it in place (below); the model shows
    // the records.
    const Bytes m = model_encode(two_hundred);
    ASSERT_EQ(m.size(), 202u);
    EXPECT_EQ(m[0], 0xFF);
    EXPECT_EQ(m[128], 0xC9);
    EXPECT_EQ(decode(m, 200), two_hundred);
    // Nothing codes to nothing.
    const auto [r, coded] = encode({});
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(coded.empty());
}

TEST_F(RllTest, RandomAndAdversarialInputsRoundTripAsTheModelCodesThem) {
    std::mt19937 rng(20260);
    std::vector<Bytes> inputs = {
        cat({run(127, 1), run(128, 2), run(129, 3), run(254, 4), run(256, 5)}),
        cat({no_runs(127), run(3, 7), no_runs(128), run(2, 7), no_runs(129), run(60, 9)}),
        cat({run(2, 1), run(2, 2), run(2, 3), run(3, 4), run(1, 5), run(9, 6)}),
        cat({run(70000, 0), no_runs(300), run(5, 1)}),
    };
    for (int k = 0; k < 24; ++k) {
        Bytes v;
        const size_t n = 1 + rng() % 3000;
        // Few symbols give many short runs; the pieces mix runs and noise.
        const uint32_t symbols = 1 + rng() % 4;
        while (v.size() < n) {
            const size_t len = rng() % 3 == 0 ? 1 + rng() % 300 : 1 + rng() % 4;
            v.insert(v.end(), len, uint8_t(rng() % symbols));
            if (rng() % 2) v.push_back(uint8_t(rng()));
        }
        inputs.push_back(v);
    }
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(i);
        const Bytes &plain = inputs[i];
        const Bytes want = model_encode(plain);
        if (want.size() > plain.size()) continue;  // refused in place, below
        const auto [r, coded] = encode(plain);
        ASSERT_EQ(r, 0);
        EXPECT_EQ(coded, want);
        EXPECT_EQ(decode(coded, uint32_t(plain.size())), plain);
    }
}

TEST_F(RllTest, DecodingStopsAtTheCapacityAndAtACutRecord) {
    const Bytes coded = {3, 1, 0x82, 2, 3, 0, 9, 0x80, 4, 5};
    struct Case {
        const char *what;
        Bytes coded;
        uint32_t capacity;
        Bytes plain;
    };
    const Case cases[] = {
        {"all of it", coded, 100, {1, 1, 1, 2, 3, 5, 5, 5, 5}},
        {"stopped before the record that does not fit", coded, 4, {1, 1, 1}},
        {"a record that fills the output is taken", coded, 5, {1, 1, 1, 2, 3}},
        {"empty records pass while the output is full", {3, 1, 0, 9, 0x80, 2, 7}, 3, {1, 1, 1}},
        {"a repeat header as the last byte", {0x81, 6, 5}, 100, {6}},
        {"a literal longer than the input", {2, 6, 0x85, 1, 2}, 100, {6, 6}},
        {"stale bytes after a full image", {4, 8, 3, 0}, 4, {8, 8, 8, 8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(model_decode(c.coded, c.capacity), c.plain) << "the model";
        EXPECT_EQ(decode(c.coded, c.capacity), c.plain);
    }
}

// Coded and plain bytes beyond 64 KiB: records whose bytes cross the tiles
// of the work block and of the buffer decode as the model decodes them, at
// full capacity and stopped inside the second tile.
TEST_F(RllTest, RecordsAcrossTileBoundariesDecodeAsTheModelDecodesThem) {
    const Bytes plain = cat({no_runs(65530), run(300, 7), no_runs(70000), run(40000, 1),
                             no_runs(1000), run(2, 3), no_runs(131)});
    const Bytes coded = model_encode(plain);
    ASSERT_GT(coded.size(), 2u * 0x10000u);
    for (const uint32_t capacity : {uint32_t(plain.size()), 0x10000u + 17, 0x20000u + 5}) {
        SCOPED_TRACE(capacity);
        const Bytes want = model_decode(coded, capacity);
        if (capacity == plain.size()) EXPECT_EQ(want, plain) << "the model";
        EXPECT_EQ(decode(coded, capacity), want);
    }
}

TEST_F(RllTest, AnInputThatWouldGrowIsRefusedInPlaceWithoutANote) {
    for (const size_t n : {size_t{1}, size_t{200}, size_t{70000}}) {
        SCOPED_TRACE(n);
        const Bytes plain = no_runs(n);
        const uint32_t p = holding(plain, uint32_t(n) + 1000);
        const uint32_t length = block(4);
        mem_wr32(length, uint32_t(n));
        EXPECT_EQ(call_c(kSite, RLLEncode, p, length), -12);
        EXPECT_EQ(mem_rd32(length), n);
        EXPECT_EQ(bytes_at(p, uint32_t(n)), plain);
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(RllTest, WithoutAWorkBlockEachShowsItsNote) {
    const uint32_t length = block(4);
    const uint32_t p = block(16);
    // Blocks of a gigabyte cannot be had.
    mem_wr32(length, 0x40000000u);
    EXPECT_EQ(call_c(kSite, RLLEncode, p, length), -12);
    EXPECT_EQ(mem_rd32(length), 0x40000000u);
    mem_wr32(length, 16);
    EXPECT_EQ(call_c(kSite, RLLDecode, p, int32_t{0x40000000}, length), -12);
    EXPECT_EQ(mem_rd32(length), 16u);
    EXPECT_EQ(shown, (std::vector<std::string>{facts().str("saves.pack_no_memory"),
                                               facts().str("saves.unpack_no_memory")}));
}

}  // namespace rll_test_cpp
