// The conversion of pictures to the sixteen display colours: exact display
// colours pass unchanged, the key colour becomes colour 16 and spreads no
// error, picture 200 keeps its legend and its two extra colours, rows
// alternate direction, the weight tables' shares, and a conversion repeats.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/gen/seg/shell/seg025_10C0.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"
#include "tests/game/shell_kit.h"

namespace dither_test_cpp {

using namespace gv;

constexpr int kBase = 10;  // pixels hold colour indexes: table entry + 10
constexpr int kKeyOut = 16;
constexpr int16_t kPlainPicture = 130;  // a picture without a key colour
constexpr int16_t kKeyedPicture = 1;    // its first pixel gives the key
constexpr int16_t kLegendPicture = 200;

// A small generator of invented pictures and colour tables.
struct Lcg {
    uint32_t s;
    int next(int n) {
        s = s * 1103515245u + 12345u;
        return static_cast<int>((s >> 16) % static_cast<uint32_t>(n));
    }
};

class DitherTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        table_ = take(1024);
    }
    // Table entry i: a display colour for i below 16, else an invented one.
    void fill_table(uint32_t seed) {
        Lcg g{seed};
        for (int i = 0; i < 256; ++i) {
            for (int k = 0; k < 3; ++k)
                mem_wr8(table_ + 4 * i + k,
                        i < 16 ? g_vga16Palette[i][k].get() : static_cast<uint8_t>(g.next(256)));
            mem_wr8(table_ + 4 * i + 3, 0);
        }
    }
    uint32_t picture(const std::vector<uint8_t> &px) {
        const uint32_t at = take(static_cast<uint32_t>(px.size()));
        for (size_t i = 0; i < px.size(); ++i) mem_wr8(at + i, px[i]);
        return at;
    }
    static std::vector<uint8_t> read(uint32_t at, size_t n) {
        std::vector<uint8_t> v(n);
        for (size_t i = 0; i < n; ++i) v[i] = mem_rd8(at + i);
        return v;
    }
    std::vector<uint8_t> dither(const std::vector<uint8_t> &px, int16_t w, int16_t h, int16_t n) {
        const uint32_t at = picture(px);
        call_c(kSite, DitherPictureTo16Colors, at, table_, w, h, n);
        return read(at, px.size());
    }
    uint32_t table_ = 0;
};

TEST_F(DitherTest, DisplayColoursPassUnchangedInBothDirections) {
    fill_table(7);
    const int16_t w = 16;
    const int16_t h = 3;
    std::vector<uint8_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px.push_back(static_cast<uint8_t>(kBase + (x + 5 * y) % 16));
    watch(FR_FindNearestPaletteColor, {2, 2, 2, 2, 4});
    EXPECT_EQ(dither(px, w, h, kPlainPicture), px);
    // No error arises, so each query is the pixel's own colour: the rows
    // alternate direction (serpentine), the second from right to left.
    ASSERT_EQ(g_ditherSerpentine, 1);
    ASSERT_EQ(calls().size(), static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y) {
        for (int n = 0; n < w; ++n) {
            const int x = y % 2 == 0 ? n : w - 1 - n;
            const int colour = px[y * w + x] - kBase;
            EXPECT_EQ(calls()[y * w + n].args[0], g_vga16Palette[colour][0]) << y << "," << n;
            EXPECT_EQ(calls()[y * w + n].args[2], g_vga16Palette[colour][2]) << y << "," << n;
        }
    }
}

TEST_F(DitherTest, TheKeyColourBecomesSixteenAndPassesNoErrorOn) {
    fill_table(11);
    const int16_t w = 20;
    const int16_t h = 6;
    Lcg g{99};
    std::vector<uint8_t> px;
    for (int i = 0; i < w * h; ++i) px.push_back(static_cast<uint8_t>(kBase + 16 + g.next(60)));
    const uint8_t key = px[0];
    for (int i = 3; i < w * h; i += 7) px[i] = key;
    const std::vector<uint8_t> once = dither(px, w, h, kKeyedPicture);
    for (int i = 0; i < w * h; ++i) {
        if (px[i] == key)
            EXPECT_EQ(once[i], kBase + kKeyOut) << i;
        else
            EXPECT_LT(once[i], kBase + kKeyOut) << i;
    }
    // The key's own colour does not matter: its pixels spread nothing.
    for (int k = 0; k < 3; ++k) mem_wr8(table_ + 4 * (key - kBase) + k, 255 - k * 40);
    EXPECT_EQ(dither(px, w, h, kKeyedPicture), once);
    // The same picture converted again gives the same pixels.
    fill_table(11);
    EXPECT_EQ(dither(px, w, h, kKeyedPicture), once);
}

TEST_F(DitherTest, PictureTwoHundredKeepsItsLegendAndTwoExtraColours) {
    fill_table(23);
    const int16_t w = 24;
    const int16_t h = 400;
    Lcg g{5};
    std::vector<uint8_t> px;
    for (int i = 0; i < w * h; ++i) px.push_back(static_cast<uint8_t>(kBase + 12 + g.next(4)));
    px[0] = kBase + 200;  // the key colour, found nowhere else
    const std::vector<uint8_t> out = dither(px, w, h, kLegendPicture);
    const std::vector<int64_t> legend = facts().nums("dither.legend");
    for (int x = 0; x < w; ++x) {
        const int want = x < static_cast<int>(legend.size()) ? static_cast<int>(legend[x]) + kBase
                                                             : kBase + kKeyOut;
        EXPECT_EQ(out[399 * w + x], want) << x;
    }
    for (int y = 0; y < 399; ++y) {
        for (int x = 0; x < w; ++x) {
            const int src = px[y * w + x] - kBase;
            const int got = out[y * w + x] - kBase;
            if (y == 0 && x == 0) {
                EXPECT_EQ(got, kKeyOut);
            } else if (y >= 322 && (src == 12 || src == 13)) {
                EXPECT_EQ(got, src + 5) << y << "," << x;
            } else {
                EXPECT_LT(got, kKeyOut) << y << "," << x;
            }
        }
    }
}

TEST_F(DitherTest, WeightTablesHoldTheRoundedSharesTruncatedTowardZero) {
    for (int16_t k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(call_c(kSite, AllocDitherWeightTables, k), 0);
        const int d = g_ditherKernelDivisors[k];
        std::vector<bool> used(65, false);
        for (int j = 0; j < g_ditherKernelTapCounts[k]; ++j) used[g_ditherKernels[k][3 * j]] = true;
        for (int w = 0; w < 65; ++w) {
            if (!used[w]) {
                EXPECT_EQ(g_hDitherWeightTables[w], 0) << w;
                continue;
            }
            ASSERT_NE(g_hDitherWeightTables[w], 0) << w;
            const uint32_t t = g_ditherWeightTables[w];
            for (int e : {-256, -3, -2, -1, 0, 1, 2, 255}) {
                // (d / 2 + e w) / d, rounded to nearest and cut toward zero
                // for negative errors: -1 / 16 gives 0, not -1.
                const int n = d / 2 + e * w;
                const int want = n < 0 ? -((-n) / d) : n / d;
                EXPECT_EQ(static_cast<int16_t>(mem_rd16(fp_add(t, 2 * (e + 256)))), want)
                    << "w " << w << " e " << e;
            }
        }
        call_c(kSite, FreeDitherWeightTables);
    }
}

TEST_F(DitherTest, AZeroDivisorIsADivideFault) {
    g_ditherKernelDivisors[2] = 0;
    EXPECT_FAULT(call_c(kSite, AllocDitherWeightTables, int16_t{2}), 5);
}

TEST_F(DitherTest, RotatingMovesTheFirstPointerBehindTheRowsInUse) {
    const uint32_t rows = take(20);
    struct Case {
        int16_t count;
        std::vector<uint32_t> want;
    };
    const Case cases[] = {
        {2, {1, 0, 2, 3, 4}}, {3, {1, 2, 0, 3, 4}}, {5, {1, 2, 3, 4, 0}}, {1, {0, 1, 2, 3, 4}}};
    for (const Case &c : cases) {
        for (uint32_t i = 0; i < 5; ++i) mem_wr32(rows + 4 * i, 0x12F80000 + i);
        call_c(kSite, RotateErrorRows, rows, c.count);
        for (uint32_t i = 0; i < 5; ++i)
            EXPECT_EQ(mem_rd32(rows + 4 * i), 0x12F80000 + c.want[i]) << c.count << ":" << i;
    }
}

TEST_F(DitherTest, PaletteEntriesExpandToWordsLeavingTheFourthWord) {
    fill_table(3);
    const uint32_t dst = take(8 * 4);
    for (int i = 0; i < 16; ++i) mem_wr8(dst + i, 0xA5);
    call_c(kSite, ExpandPaletteToColorTriples, dst, fp_add(table_, 4 * 20), int16_t{3});
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(mem_rd16(dst + 8 * i + 2 * k), mem_rd8(table_ + 4 * (20 + i) + k));
        EXPECT_EQ(mem_rd16(dst + 8 * i + 6), i < 2 ? 0xA5A5 : 0);
    }
}

TEST_F(DitherTest, ACancelledConversionStopsAfterTheRowItConverted) {
    fill_table(31);
    const int16_t w = 12;
    const int16_t h = 4;
    Lcg g{77};
    std::vector<uint8_t> px;
    for (int i = 0; i < w * h; ++i) px.push_back(static_cast<uint8_t>(kBase + 16 + g.next(60)));
    const std::vector<uint8_t> whole = dither(px, w, h, kPlainPicture);
    EXPECT_EQ(g_artConversionCancelled, 0);
    // The progress dialog reports a cancel at its first pump, after row 0.
    g_artConversionDialogActive = 1;
    g_dialogResult = -1;
    const std::vector<uint8_t> cut = dither(px, w, h, kPlainPicture);
    EXPECT_EQ(g_artConversionCancelled, 1);
    for (int i = 0; i < w * h; ++i) EXPECT_EQ(cut[i], i < w ? whole[i] : px[i]) << i;
}

// The diffusion worked through independently: each pixel's query is its
// table colour plus the error that reached it, limited to 0..255 (only the
// table colour inside the plain areas of pictures 400 to 406 and 5591), and
// the difference to the colour chosen (the pixel's output) is spread through
// the kernel's taps, mirrored on right-to-left rows, over the rows in use;
// key pixels are not queried and spread nothing. The queries the conversion
// makes must follow that model exactly, for kernels of one to four rows,
// with and without serpentine rows.
TEST_F(DitherTest, EachQueryIsTheColourPlusTheErrorSpreadByTheKernel) {
    struct Case {
        int16_t kernel;
        int16_t serpentine;
        int16_t picture;
        int w, h;
        int key_at;  // the pixel that gives the key colour, or -1
    };
    const Case cases[] = {
        {0, 1, kPlainPicture, 11, 7, -1}, {5, 1, kPlainPicture, 11, 7, -1},
        {3, 0, kPlainPicture, 11, 7, -1}, {2, 1, kPlainPicture, 11, 7, -1},
        {0, 1, 5591, 30, 242, 0},         {1, 1, 401, 60, 224, 59},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.kernel) + " " + std::to_string(c.picture));
        g_ditherKernelIndex = c.kernel;
        g_ditherSerpentine = c.serpentine;
        // Colours near both ends of the range, so errors push components
        // below 0 and beyond 255.
        Lcg g{static_cast<uint32_t>(40 + c.kernel)};
        for (int i = 0; i < 256; ++i) {
            for (int k = 0; k < 3; ++k) {
                const int v =
                    g.next(3) == 0 ? g.next(256) : (g.next(2) != 0 ? 250 + g.next(6) : g.next(6));
                mem_wr8(table_ + 4 * i + k, static_cast<uint8_t>(v));
            }
            mem_wr8(table_ + 4 * i + 3, 0);
        }
        const int w = c.w;
        const int h = c.h;
        std::vector<uint8_t> px;
        for (int i = 0; i < w * h; ++i)
            px.push_back(static_cast<uint8_t>(kBase + 16 + g.next(200)));
        // The key colour is found at its own pixel only.
        const int key = c.key_at < 0 ? -1 : 230;
        if (c.key_at >= 0) px[c.key_at] = static_cast<uint8_t>(kBase + key);
        const auto plain = [&](int y, int x) {
            if (c.picture >= 400 && c.picture <= 406)
                return y >= 221 && y <= 313 && x >= 53 && x <= 458;
            return c.picture == 5591 && y >= 239 && y <= 293 && x >= 26 && x <= 485;
        };
        const size_t first = calls().size();
        watch(FR_FindNearestPaletteColor, {2, 2, 2, 2, 4});
        const std::vector<uint8_t> out =
            dither(px, static_cast<int16_t>(w), static_cast<int16_t>(h), c.picture);
        ASSERT_EQ(calls().size() - first, static_cast<size_t>(w * h - (key < 0 ? 0 : 1)));

        const int d = g_ditherKernelDivisors[c.kernel];
        const int rows_in_use = g_ditherKernelRowCounts[c.kernel];
        const int taps = g_ditherKernelTapCounts[c.kernel];
        constexpr int kMargin = 5;
        // err[row][x + margin][component]; order names the rows in turn.
        std::vector<std::vector<std::array<int, 3>>> err(
            5, std::vector<std::array<int, 3>>(w + 2 * kMargin, {0, 0, 0}));
        std::array<int, 5> order{0, 1, 2, 3, 4};
        int kernel = c.kernel;
        int dir = 1;
        size_t q = first;
        int plain_seen = 0;
        for (int y = 0; y < h; ++y) {
            for (int n = 0; n < w; ++n) {
                const int x = dir > 0 ? n : w - 1 - n;
                const int src = px[y * w + x] - kBase;
                if (src == key) {
                    ASSERT_EQ(out[y * w + x], kBase + kKeyOut);
                    continue;
                }
                std::array<int, 3> col{};
                for (int k = 0; k < 3; ++k) {
                    const int v = mem_rd8(table_ + 4 * src + k) +
                                  (plain(y, x) ? 0 : err[order[0]][x + kMargin][k]);
                    col[k] = v < 0 ? 0 : (v > 255 ? 255 : v);
                }
                plain_seen += plain(y, x) ? 1 : 0;
                const GameCall &call = calls()[q++];
                ASSERT_EQ(call.name, "FindNearestPaletteColor");
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(static_cast<int>(call.args[k]), col[k])
                        << "row " << y << " x " << x << " component " << k;
                const int chosen = out[y * w + x] - kBase;
                ASSERT_LT(chosen, 16);
                std::array<int, 3> e{};
                for (int k = 0; k < 3; ++k) e[k] = col[k] - g_vga16Palette[chosen][k];
                for (int j = 0; j < taps; ++j) {
                    const int wt = g_ditherKernels[kernel][3 * j];
                    const int dx = static_cast<int16_t>(g_ditherKernels[kernel][3 * j + 1]);
                    const int r = g_ditherKernels[kernel][3 * j + 2];
                    for (int k = 0; k < 3; ++k) {
                        // Rounded share, the quotient cut toward zero.
                        err[order[r]][x + dx + kMargin][k] += (d / 2 + e[k] * wt) / d;
                    }
                }
            }
            std::rotate(order.begin(), order.begin() + 1, order.begin() + rows_in_use);
            for (auto &rec : err[order[rows_in_use - 1]]) rec = {0, 0, 0};
            if (c.serpentine != 0) {
                kernel = dir > 0 ? c.kernel + 7 : c.kernel;
                dir = -dir;
            }
        }
        EXPECT_EQ(plain_seen > 0, c.picture != kPlainPicture);
    }
}

// Which pixel gives the key colour, by the picture's number: none for the
// pictures of the first table row, the last pixel of the first row for
// those of the second, the first pixel for all others (the neighbours of
// each range included).
TEST_F(DitherTest, TheKeyComesFromThePixelTheTableNamesForThePicture) {
    fill_table(13);
    enum Key { kNone, kLast, kFirst };
    const std::vector<std::pair<int16_t, Key>> cases = {
        {127, kFirst},  {128, kNone},  {143, kNone},   {144, kFirst},  {201, kFirst},
        {202, kNone},   {203, kFirst}, {3333, kNone},  {3334, kFirst}, {4443, kFirst},
        {4444, kNone},  {4450, kNone}, {4451, kFirst}, {4452, kLast},  {4453, kFirst},
        {4999, kFirst}, {5000, kNone}, {5006, kNone},  {5007, kFirst}, {399, kFirst},
        {400, kLast},   {406, kLast},  {407, kFirst},  {499, kFirst},  {500, kLast},
        {513, kLast},   {514, kFirst}, {5580, kFirst}, {5581, kLast},  {5582, kFirst}};
    // Two colours found only at the two corners of the first row, each far
    // from any display colour's exact value.
    const int16_t w = 6;
    const int16_t h = 2;
    std::vector<uint8_t> px(w * h, kBase + 40);
    px[0] = kBase + 41;
    px[w - 1] = kBase + 42;
    for (const auto &[n, key] : cases) {
        const std::vector<uint8_t> out = dither(px, w, h, n);
        EXPECT_EQ(out[0] == kBase + kKeyOut, key == kFirst) << n;
        EXPECT_EQ(out[w - 1] == kBase + kKeyOut, key == kLast) << n;
        for (int i = 1; i < w * h; ++i) {
            if (i == w - 1) continue;
            EXPECT_LT(out[i], kBase + kKeyOut) << n << " " << i;
        }
    }
}

}  // namespace dither_test_cpp
