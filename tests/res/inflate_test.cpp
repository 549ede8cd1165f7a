// Raw DEFLATE decoding: zlib's streams of every level and strategy as the
// oracle, and hand-made streams for each malformed form and its result.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "res/inflate.h"
#include "tests/fixtures/zip_writer.h"
#include "tests/support/zan_test.h"

namespace inflate_test_cpp {

class InflateTest : public ZanTest {};

std::string random_data(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto &c : s) c = char(rng());
    return s;
}

std::string text_data(size_t n, uint32_t seed) {
    static const char *words[] = {"the",    "city",    "of",      "Zanovia", "grows",    "and",
                                  "builds", "a",       "granary", "while",   "settlers", "roam",
                                  "north",  "river",   "trade",   "route",   "palace",   "\n",
                                  "temple", "harbour", "1066",    "AD",      "science",  "gold"};
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n) {
        s += words[rng() % (sizeof words / sizeof *words)];
        s += rng() % 9 ? ' ' : '.';
    }
    s.resize(n);
    return s;
}

// Records of a game-like table: small integers, repeated fields, some noise,
// and runs of one byte.
std::string binary_data(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n) {
        switch (rng() % 4) {
            case 0:
                for (int i = 0; i < 12; ++i) s.push_back(char(i < 4 ? rng() % 8 : i * 3));
                break;
            case 1:
                s.append(rng() % 300, char(rng() % 4));
                break;
            case 2:
                for (int i = 0; i < 16; ++i) s.push_back(char(rng()));
                break;
            default: {
                uint32_t v = rng() % 1000;
                s.append(reinterpret_cast<const char *>(&v), 4);
            }
        }
    }
    s.resize(n);
    return s;
}

int inflate_into(const std::string &src, std::string &out, size_t dst_size,
                 size_t *consumed = nullptr) {
    out.assign(dst_size, '\0');
    return zip_inflate(reinterpret_cast<const uint8_t *>(src.data()), src.size(),
                       reinterpret_cast<uint8_t *>(out.data()), dst_size, consumed);
}

TEST_F(InflateTest, DecodesZlibStreamsOfEveryLevelAndStrategy) {
    struct Kind {
        const char *name;
        std::string data;
    };
    const std::vector<Kind> kinds = {{"random", random_data(70000, 3)},
                                     {"text", text_data(150000, 4)},
                                     {"binary", binary_data(150000, 5)},
                                     {"tiny", "z"},
                                     {"empty", ""}};
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    for (const Kind &k : kinds)
        for (int level = 0; level <= 9; ++level)
            for (int strategy : strategies) {
                const std::string packed = zip_raw_deflate(k.data, level, strategy);
                std::string out;
                size_t used = 0;
                ASSERT_EQ(inflate_into(packed, out, k.data.size(), &used), 0)
                    << k.name << " level " << level << " strategy " << strategy;
                ASSERT_TRUE(out == k.data)
                    << k.name << " level " << level << " strategy " << strategy;
                ASSERT_EQ(used, packed.size());
            }
}

// What a streamed decoding handed its sink: the bytes and the largest piece.
struct Collected {
    std::string bytes;
    size_t largest = 0;
    size_t refuse_after = SIZE_MAX;  // the sink says no once it holds this many
};
bool collect(void *context, const uint8_t *bytes, size_t n) {
    auto *c = static_cast<Collected *>(context);
    c->bytes.append(reinterpret_cast<const char *>(bytes), n);
    c->largest = std::max(c->largest, n);
    return c->bytes.size() < c->refuse_after;
}
int inflate_streamed(const std::string &src, uint64_t size, Collected *c) {
    return zip_inflate_to(reinterpret_cast<const uint8_t *>(src.data()), src.size(), size, collect,
                          c, nullptr);
}

// Streamed, every zlib stream decodes to the same bytes in pieces no larger
// than the window, however long the output (here up to 16 windows), with
// back references across the pieces.
TEST_F(InflateTest, StreamedDecodingHandsOnPiecesOfTheWindow) {
    const std::vector<std::string> inputs = {text_data(4 * kInflateWindowBytes + 77, 8),
                                             binary_data(3 * kInflateWindowBytes, 9),
                                             random_data(kInflateWindowBytes + 5, 10),
                                             std::string(16 * kInflateWindowBytes, 'z'),
                                             "",
                                             "q"};
    for (const std::string &data : inputs)
        for (int level : {0, 1, 6, 9}) {
            SCOPED_TRACE(std::to_string(data.size()) + " bytes, level " + std::to_string(level));
            Collected c;
            ASSERT_EQ(
                inflate_streamed(zip_raw_deflate(data, level, Z_DEFAULT_STRATEGY), data.size(), &c),
                0);
            ASSERT_TRUE(c.bytes == data);
            EXPECT_LE(c.largest, kInflateWindowBytes);
        }
}

// A stream longer or shorter than its size, or a sink that stops, fails;
// a long one stops once it has passed its size, not at its end.
TEST_F(InflateTest, StreamedDecodingStopsAtItsSize) {
    const std::string data(8 * kInflateWindowBytes, 'a');
    const std::string packed = zip_raw_deflate(data, 9, Z_DEFAULT_STRATEGY);
    Collected longer;
    EXPECT_EQ(inflate_streamed(packed, 2 * kInflateWindowBytes, &longer), kInflateOutputFull);
    EXPECT_LE(longer.bytes.size(), 2 * kInflateWindowBytes);
    Collected shorter;
    EXPECT_EQ(inflate_streamed(packed, data.size() + 1, &shorter), kInflateOutputShort);
    Collected refusing;
    refusing.refuse_after = 1;
    EXPECT_EQ(inflate_streamed(packed, data.size(), &refusing), kInflateSinkRefused);
}

// Level changes in the middle of a stream give stored, fixed and dynamic
// blocks one after the other, with back references across them.
TEST_F(InflateTest, DecodesMixedBlocks) {
    const std::string data =
        text_data(40000, 6) + binary_data(40000, 7) + random_data(3000, 8) + text_data(40000, 6);
    z_stream z{};
    ASSERT_EQ(deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string packed(deflateBound(&z, data.size()) + 1000, '\0');
    z.next_out = reinterpret_cast<Bytef *>(packed.data());
    z.avail_out = uInt(packed.size());
    const int levels[] = {0, 1, 9, 0, 6};
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FIXED, Z_DEFAULT_STRATEGY, Z_HUFFMAN_ONLY,
                              Z_RLE};
    size_t chunk = data.size() / 5;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(deflateParams(&z, levels[i], strategies[i]), Z_OK);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data())) + i * chunk;
        z.avail_in = uInt(i == 4 ? data.size() - 4 * chunk : chunk);
        ASSERT_EQ(deflate(&z, i == 4 ? Z_FINISH : Z_SYNC_FLUSH), i == 4 ? Z_STREAM_END : Z_OK);
    }
    packed.resize(z.total_out);
    deflateEnd(&z);
    std::string out;
    size_t used = 0;
    ASSERT_EQ(inflate_into(packed + "trailing bytes", out, data.size(), &used), 0);
    EXPECT_TRUE(out == data);
    EXPECT_EQ(used, packed.size());
}

TEST_F(InflateTest, DestinationSizeMustMatchExactly) {
    const std::string data = text_data(5000, 9);
    for (int level : {0, 1, 6}) {
        const std::string packed = zip_raw_deflate(data, level);
        std::string out;
        EXPECT_EQ(inflate_into(packed, out, data.size()), 0);
        EXPECT_EQ(inflate_into(packed, out, data.size() - 1), kInflateOutputFull) << level;
        EXPECT_EQ(inflate_into(packed, out, data.size() + 1), kInflateOutputShort) << level;
        EXPECT_EQ(inflate_into(packed, out, 0), kInflateOutputFull) << level;
    }
}

// Every strict prefix of a stream runs out of source, and nothing is read
// beyond it (the sanitizer build checks the reads).
TEST_F(InflateTest, EveryTruncationRunsOut) {
    const std::string data = binary_data(3000, 10) + text_data(3000, 11);
    for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED}) {
        for (int level : {0, 6}) {
            const std::string packed = zip_raw_deflate(data, level, strategy);
            for (size_t n = 0; n < packed.size(); ++n) {
                std::vector<uint8_t> cut(packed.begin(), packed.begin() + long(n));
                std::string out(data.size(), '\0');
                size_t used = 12345;
                int r = zip_inflate(cut.data(), cut.size(), reinterpret_cast<uint8_t *>(out.data()),
                                    out.size(), &used);
                ASSERT_EQ(r, kInflateSourceEnds) << "prefix " << n << " level " << level;
                ASSERT_EQ(used, n);
            }
        }
    }
}

// Writes DEFLATE bits: fields from the least significant bit, Huffman codes
// from their most significant bit.
struct BitWriter {
    std::string out;
    uint32_t acc = 0;
    int n = 0;
    void bits(uint32_t v, int count) {
        for (int i = 0; i < count; ++i) {
            acc |= ((v >> i) & 1) << n;
            if (++n == 8) {
                out.push_back(char(acc));
                acc = 0;
                n = 0;
            }
        }
    }
    void code(uint32_t c, int len) {
        for (int i = len - 1; i >= 0; --i) bits((c >> i) & 1, 1);
    }
    std::string done() {
        std::string s = out;
        if (n) s.push_back(char(acc));
        return s;
    }
};

// Canonical codes of the lengths.
std::vector<uint32_t> canonical(const std::vector<int> &lens) {
    int count[16] = {};
    for (int l : lens) ++count[l];
    count[0] = 0;
    uint32_t next[16] = {};
    uint32_t c = 0;
    for (int l = 1; l < 16; ++l) next[l] = c = (c + count[l - 1]) << 1;
    std::vector<uint32_t> codes(lens.size());
    for (size_t s = 0; s < lens.size(); ++s)
        if (lens[s]) codes[s] = next[lens[s]]++;
    return codes;
}

// The fixed code's literal/length and distance symbols.
void fixed_lit(BitWriter &w, int sym) {
    if (sym < 144)
        w.code(0x30 + sym, 8);
    else if (sym < 256)
        w.code(0x190 + sym - 144, 9);
    else if (sym < 280)
        w.code(sym - 256, 7);
    else
        w.code(0xC0 + sym - 280, 8);
}

// A dynamic block's header whose code-length code gives every symbol 0..15
// four bits (a complete code), followed by the lengths themselves.
void dynamic_header(BitWriter &w, bool final, const std::vector<int> &lit,
                    const std::vector<int> &dist) {
    w.bits(final, 1);
    w.bits(2, 2);
    w.bits(uint32_t(lit.size() - 257), 5);
    w.bits(uint32_t(dist.size() - 1), 5);
    w.bits(19 - 4, 4);
    static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    for (int i = 0; i < 19; ++i) w.bits(order[i] < 16 ? 4 : 0, 3);
    for (int l : lit) w.code(uint32_t(l), 4);
    for (int l : dist) w.code(uint32_t(l), 4);
}

// Lengths of a small complete literal/length code: 'a', 'b', end of block and
// length symbol 257 (3 bytes) of two bits each.
std::vector<int> small_lit() {
    std::vector<int> lit(258, 0);
    lit['a'] = lit['b'] = lit[256] = lit[257] = 2;
    return lit;
}

struct Case {
    const char *what;
    std::string stream;
    size_t dst_size;
    int want;
    bool pad = true;  // the answer stays when bytes follow the stream
};

std::vector<Case> malformed_cases() {
    std::vector<Case> cases;
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(3, 2);
        cases.push_back({"block type 3", w.done(), 0, kInflateBlockType});
    }
    cases.push_back({"stored length and complement disagree",
                     std::string("\x01\x05\x00\x00\x00", 5), 5, kInflateStoredLength});
    cases.push_back({"stored block longer than the source",
                     std::string("\x01\x05\x00\xFA\xFF"
                                 "ab",
                                 7),
                     5, kInflateSourceEnds, false});
    cases.push_back({"stored block beyond the destination",
                     std::string("\x01\x05\x00\xFA\xFF"
                                 "abcde",
                                 10),
                     4, kInflateOutputFull});
    cases.push_back({"empty source", "", 0, kInflateSourceEnds, false});
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(2, 2);
        w.bits(30, 5);  // 287 literal/length codes
        w.bits(0, 5);
        w.bits(0, 4);
        cases.push_back({"too many literal/length codes", w.done(), 0, kInflateCodeCounts});
    }
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(2, 2);
        w.bits(0, 5);
        w.bits(30, 5);  // 31 distance codes
        w.bits(0, 4);
        cases.push_back({"too many distance codes", w.done(), 0, kInflateCodeCounts});
    }
    for (int ones : {1, 3}) {  // one code of one bit: incomplete; three: over-subscribed
        BitWriter w;
        w.bits(1, 1);
        w.bits(2, 2);
        w.bits(0, 5);
        w.bits(0, 5);
        w.bits(19 - 4, 4);
        for (int i = 0; i < 19; ++i) w.bits(i < ones ? 1 : 0, 3);
        w.bits(0, 16);
        cases.push_back(
            {ones == 1 ? "code-length code incomplete" : "code-length code over-subscribed",
             w.done(), 0, kInflateCodeLengthCode});
    }
    // Code-length code for the repeat cases: symbols 16, 17, 18 and 0..12,
    // sixteen codes of four bits.
    auto repeat_header = [](BitWriter &w) {
        w.bits(1, 1);
        w.bits(2, 2);
        w.bits(0, 5);  // 257 literal/length codes
        w.bits(0, 5);  // 1 distance code
        w.bits(19 - 4, 4);
        static const int order[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                      11, 4,  12, 3, 13, 2, 14, 1, 15};
        for (int i = 0; i < 19; ++i) w.bits(order[i] <= 12 || order[i] >= 16 ? 4 : 0, 3);
    };
    // Canonical order of that code: 0..12 get codes 0..12, 16, 17, 18 get 13, 14, 15.
    {
        BitWriter w;
        repeat_header(w);
        w.code(13, 4);  // 16: repeat the previous length, but there is none
        w.bits(0, 2);
        cases.push_back({"repeat with no previous length", w.done(), 0, kInflateRepeat});
    }
    {
        BitWriter w;
        repeat_header(w);
        w.code(15, 4);  // 18: 138 zeros
        w.bits(127, 7);
        w.code(15, 4);  // 18: 138 more, beyond the 258 lengths
        w.bits(127, 7);
        cases.push_back({"repeat beyond the lengths", w.done(), 0, kInflateRepeat});
    }
    {
        std::vector<int> lit = small_lit();
        lit['c'] = 2;  // five codes of two bits
        BitWriter w;
        dynamic_header(w, true, lit, {1, 1});
        cases.push_back(
            {"literal/length lengths over-subscribed", w.done(), 0, kInflateLitLenLengths});
    }
    {
        std::vector<int> lit = small_lit();
        lit['b'] = 0;  // three codes of two bits
        BitWriter w;
        dynamic_header(w, true, lit, {1, 1});
        cases.push_back({"literal/length lengths incomplete", w.done(), 0, kInflateLitLenLengths});
    }
    {
        BitWriter w;
        dynamic_header(w, true, small_lit(), {1, 1, 1});
        cases.push_back({"distance lengths over-subscribed", w.done(), 0, kInflateDistLengths});
    }
    {
        BitWriter w;
        dynamic_header(w, true, small_lit(), {2, 2, 2});
        cases.push_back({"distance lengths incomplete", w.done(), 0, kInflateDistLengths});
    }
    {
        std::vector<int> lit = small_lit();
        lit[256] = 0;
        lit['c'] = 2;
        BitWriter w;
        dynamic_header(w, true, lit, {1, 1});
        cases.push_back({"no end-of-block code", w.done(), 0, kInflateNoEndOfBlock});
    }
    {
        // Only the end-of-block symbol, with one bit: the other bit decodes to nothing.
        std::vector<int> lit(257, 0);
        lit[256] = 1;
        BitWriter w;
        dynamic_header(w, true, lit, {0});
        w.code(1, 1);
        cases.push_back({"bits that decode to no symbol", w.done(), 0, kInflateSourceEnds});
    }
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(1, 2);
        fixed_lit(w, 286);
        cases.push_back({"literal/length symbol 286", w.done(), 0, kInflateBadLitLen});
    }
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(1, 2);
        fixed_lit(w, 'x');
        fixed_lit(w, 257);
        w.code(30, 5);
        cases.push_back({"distance symbol 30", w.done(), 4, kInflateBadDistance});
    }
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(1, 2);
        fixed_lit(w, 'x');
        fixed_lit(w, 257);
        w.code(1, 5);  // distance 2, with one byte written
        fixed_lit(w, 256);
        cases.push_back({"distance before the start", w.done(), 4, kInflateTooFarBack});
    }
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(1, 2);
        fixed_lit(w, 'x');
        fixed_lit(w, 257);
        w.code(0, 5);
        fixed_lit(w, 256);
        cases.push_back({"match beyond the destination", w.done(), 3, kInflateOutputFull});
    }
    return cases;
}

TEST_F(InflateTest, MalformedStreamsGiveTheirCodes) {
    for (const Case &c : malformed_cases()) {
        std::string out;
        EXPECT_EQ(inflate_into(c.stream, out, c.dst_size), c.want) << c.what;
        // Padded with bytes that are not part of the stream, the answer stays.
        if (c.pad) {
            EXPECT_EQ(inflate_into(c.stream + std::string(64, '\0'), out, c.dst_size), c.want)
                << c.what << " (padded)";
        }
    }
}

TEST_F(InflateTest, EmptyStoredBlockFillsAnEmptyDestination) {
    std::string out;
    size_t used = 0;
    EXPECT_EQ(inflate_into(std::string("\x01\x00\x00\xFF\xFF", 5), out, 0, &used), 0);
    EXPECT_EQ(used, 5u);
}

// Distance 1 repeats the last byte; lengths up to 258 in the fast and the
// careful loop alike (the careful one near the end of the destination).
TEST_F(InflateTest, DistanceOneRepeatsTheLastByte) {
    for (size_t tail : {0, 1000}) {
        BitWriter w;
        w.bits(1, 1);
        w.bits(1, 2);
        fixed_lit(w, 'q');
        fixed_lit(w, 285);  // 258 bytes
        w.code(0, 5);       // distance 1
        for (size_t i = 0; i < tail; ++i) fixed_lit(w, 'a' + int(i % 26));
        fixed_lit(w, 256);
        std::string out;
        ASSERT_EQ(inflate_into(w.done() + std::string(40, 'P'), out, 259 + tail), 0);
        EXPECT_EQ(out.substr(0, 259), std::string(259, 'q'));
    }
}

// Incomplete codes that describe at most one code are accepted: a block of
// literals with no distance code, and one distance code of one bit.
TEST_F(InflateTest, SingleAndEmptyCodesAreAccepted) {
    {
        std::vector<int> lit(257, 0);
        lit['k'] = 1;
        lit[256] = 1;
        BitWriter w;
        dynamic_header(w, true, lit, {0});
        for (int i = 0; i < 5; ++i) w.code(canonical(lit)['k'], 1);
        w.code(canonical(lit)[256], 1);
        std::string out;
        ASSERT_EQ(inflate_into(w.done(), out, 5), 0);
        EXPECT_EQ(out, "kkkkk");
    }
    {
        std::vector<int> lit = small_lit();
        const std::vector<uint32_t> codes = canonical(lit);
        BitWriter w;
        dynamic_header(w, true, lit, {1});
        w.code(codes['a'], 2);
        w.code(codes['b'], 2);
        w.code(codes[257], 2);  // length 3
        w.code(0, 1);           // the one distance code: distance 1
        w.code(codes[256], 2);
        std::string out;
        ASSERT_EQ(inflate_into(w.done(), out, 5), 0);
        EXPECT_EQ(out, "abbbb");
    }
}

}  // namespace inflate_test_cpp
