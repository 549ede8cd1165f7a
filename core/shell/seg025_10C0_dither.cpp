// The conversion of a decoded picture to the 16 display colours by error
// diffusion, for 16-colour displays: each pixel's colour plus the error
// spread to it is matched to the nearest display colour, and the difference
// is spread to the pixels to its right and below through the kernel's
// precomputed weight tables. The picture's key colour becomes a seventeenth
// colour and picture 200 keeps two more.
#include "core/gen/seg/shell/seg024_10B8.h"
#include "core/gen/seg/shell/seg025_10C0.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_mem.h"
#include "rt/rt_startup.h"

using namespace gv;

namespace {

constexpr uint16_t kWeightTableBytes = 1024;
constexpr int16_t kWeights = 65;
constexpr int16_t kErrorSpan = 256;  // an error e has its entry at e + 256
constexpr int16_t kTableEntries = 256;
constexpr uint8_t kColorIndexBase = 10;  // pixels hold colour indexes, entry + 10
constexpr uint8_t kNoKey = 0xFF;
constexpr int16_t kDisplayColours = 16;
constexpr uint8_t kKeyOutput = 16;

// The error rows: five rows of error records (red, green, blue words and a
// spare), each pointer 5 records into its row.
constexpr int16_t kErrorRowCount = 5;
constexpr uint16_t kErrorRowBytes = 12088;
constexpr uint16_t kErrorRecord = 8;
constexpr uint16_t kErrorMargin = 5 * kErrorRecord;
constexpr int16_t kTapWords = 3;
constexpr int16_t kMirrorKernel = 7;  // kernel k + 7 runs right to left
constexpr int16_t kColourComponents = 3;
constexpr int16_t kLargestComponent = 255;
constexpr int16_t kClampAbove = 254;

// Picture numbers and places that the conversion treats apart.
constexpr int16_t kLegendPicture = 200;
constexpr int16_t kLegendRow = 399;
constexpr int16_t kLegendFirstExtraRow = 322;
constexpr int16_t kLegendExtraRight = 639;
constexpr uint8_t kLegendSource17 = 12;
constexpr uint8_t kLegendSource18 = 13;
constexpr uint8_t kLegendOutput17 = 17;
constexpr uint8_t kLegendOutput18 = 18;

struct PictureRange {
    int16_t first;
    int16_t last;
};
constexpr PictureRange kNoKeyPictures[] = {
    {128, 143}, {202, 202}, {3333, 3333}, {4444, 4450}, {5000, 5006}};
constexpr PictureRange kKeyAtRightPictures[] = {{400, 406}, {500, 513}, {4452, 4452}, {5581, 5581}};

bool in_ranges(int16_t n, const PictureRange *ranges, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (n >= ranges[i].first && n <= ranges[i].last) return true;
    }
    return false;
}

// The areas of two pictures where no error is added to a pixel's colour.
struct PlainArea {
    int16_t first_picture;
    int16_t last_picture;
    int16_t top;
    int16_t bottom;
    int16_t left;
    int16_t right;
};
constexpr PlainArea kPlainAreas[] = {{400, 406, 221, 313, 53, 458},
                                     {5591, 5591, 239, 293, 26, 485}};

bool in_plain_area(int16_t n, int16_t row, int16_t x) {
    for (const PlainArea &a : kPlainAreas) {
        if (n >= a.first_picture && n <= a.last_picture && row >= a.top && row <= a.bottom &&
            x >= a.left && x <= a.right)
            return true;
    }
    return false;
}

// ErrorDiffuseDitherImage's frame: the error-row pointers handed to
// RotateErrorRows and the colour record pushed to FindNearestPaletteColor.
constexpr int16_t kEdRows = -2 - 4 * kErrorRowCount;
constexpr int16_t kEdColour = kEdRows - kErrorRecord;
constexpr uint16_t kEdLocalBytes = static_cast<uint16_t>(-2 - kEdColour);
static_assert(kEdLocalBytes == 28);

}  // namespace

// 10C0:F0C0 DitherPictureTo16Colors: converts the picture n's pixels in
// place; g_artConversionCancelled = 1 when the progress dialog cancelled.
void DitherPictureTo16Colors(uint32_t site, uint32_t pixels, uint32_t table, int16_t width,
                             int16_t height, int16_t picture) {
    auto [f, S] = open_frame<FR_DitherPictureTo16Colors>(site);
    S(1);
    call<InitColorMatchBuffers>();
    S(2);
    call<AllocDitherWeightTables>(g_ditherKernelIndex.get());
    S(3);
    call<BuildPaletteKdTree>(g_vga16Palette.addr, kDisplayColours);
    S(4);
    call<rt_memcpy>(g_picPaletteCopy.addr, table, u16(g_picPaletteCopy.rows * g_picPaletteCopy.cols));
    S(5);
    call<ExpandPaletteToColorTriples>(g_picPaletteColors.addr, g_picPaletteCopy.addr, kTableEntries);

    S(6);
    uint8_t key = kNoKey;
    if (in_ranges(picture, kNoKeyPictures, std::size(kNoKeyPictures))) {
        key = kNoKey;
    } else if (in_ranges(picture, kKeyAtRightPictures, std::size(kKeyAtRightPictures))) {
        S(7);
        key = u8(hp_rd8(pixels, width - 1) - kColorIndexBase);
    } else {
        S(8);
        key = u8(hp_rd8(pixels, 0) - kColorIndexBase);
    }
    S(9);
    const int16_t done =
        call<ErrorDiffuseDitherImage>(g_ditherKernelIndex.get(), g_ditherSerpentine.get(), pixels, width, height, int16_t{key}, 0, picture);
    if (done == 0) {
        S(10);
        g_artConversionCancelled = 1;
    }
    S(11);
    if (picture == kLegendPicture) {
        for (int16_t i = 0; i < static_cast<int16_t>(g_pic200LegendRow.count); ++i) {
            S(12);
            hp_wr8(pixels, static_cast<int32_t>(kLegendRow) * width + i,
                   u8(g_pic200LegendRow[i] + kColorIndexBase));
        }
    }
    S(13);
    call<FreeColorMatchBuffers>();
    S(14);
    call<FreeDitherWeightTables>();
}

// 10C0:F000 AllocDitherWeightTables: for each weight w that a tap of kernel
// k uses, the share ((d >> 1) + e x w) / d of every error e from -256 to 255,
// in 16-bit arithmetic. The blocks are not checked, as in the game: a block
// that could not be had leaves a null pointer, whose first write stops the
// machine.
int16_t AllocDitherWeightTables(uint32_t site, int16_t k) {
    auto [f, S] = open_frame<FR_AllocDitherWeightTables>(site);
    S(1);
    for (int16_t w = 0; w < kWeights; ++w) g_hDitherWeightTables[w] = 0;
    const int16_t taps = g_ditherKernelTapCounts[k];
    for (int16_t j = 0; j < taps; ++j) {
        S(2);
        const int16_t w = g_ditherKernels[k][kTapWords * j];
        if (g_hDitherWeightTables[w] != 0) continue;
        S(3);
        g_hDitherWeightTables[w] = pascal<API_GlobalAlloc>(win16::GMEM_ZEROINIT, uint32_t{kWeightTableBytes});
        S(4);
        g_ditherWeightTables[w] =
            pascal<API_GlobalLock>(g_hDitherWeightTables[w].get());
        const uint32_t shares = g_ditherWeightTables[w];
        for (int16_t e = -kErrorSpan; e < kErrorSpan; ++e) {
            S(5);
            const int16_t d = g_ditherKernelDivisors[k];
            mem_wr16(fp_add(shares, 2 * (e + kErrorSpan)),
                     u16(div16(i16((d >> 1) + i16(e * w)), d)));
        }
    }
    S(6);
    return ax(int16_t{0});
}

// 10C0:F200 FreeDitherWeightTables: the handles keep their values until the
// next AllocDitherWeightTables.
void FreeDitherWeightTables(uint32_t site) {
    auto [f, S] = open_frame<FR_FreeDitherWeightTables>(site);
    for (int16_t w = 0; w < kWeights; ++w) {
        S(1);
        const uint16_t h = g_hDitherWeightTables[w];
        if (h == 0) continue;
        S(2);
        pascal<API_GlobalUnlock>(h);
        S(3);
        pascal<API_GlobalFree>(h);
    }
}

// 10C0:F2C0 RotateErrorRows: the first of count pointers moves to the end.
void RotateErrorRows(uint32_t site, uint32_t rows, int16_t count) {
    auto [f, S] = open_frame<FR_RotateErrorRows>(site);
    S(1);
    const uint32_t first = mem_rd32(rows);
    S(2);
    call<rt_memcpy>(rows, fp_add(rows, 4), u16(4 * (count - 1)));
    S(3);
    mem_wr32(fp_add(rows, 4 * (count - 1)), first);
}

// 10C0:F140 ExpandPaletteToColorTriples: count 4-byte entries (red, green,
// blue, flags) to colour records of words; each record's fourth word is left
// alone.
void ExpandPaletteToColorTriples(uint32_t site, uint32_t dst, uint32_t src, int16_t count) {
    auto [f, S] = open_frame<FR_ExpandPaletteToColorTriples>(site);
    for (int16_t i = 0; i < count; ++i) {
        S(1);
        for (int16_t c = 0; c < kColourComponents; ++c)
            mem_wr16(fp_add(dst, kErrorRecord * i + 2 * c), mem_rd8(fp_add(src, 4 * i + c)));
    }
}

// 10C0:F100 ErrorDiffuseDitherImage: converts the pixels row by row; gives
// 0 when the progress dialog cancelled, else 1.
int16_t ErrorDiffuseDitherImage(uint32_t site, int16_t kernel, int16_t serpentine, uint32_t pixels,
                                int16_t width, int16_t height, int16_t key, int16_t noErrors,
                                int16_t picture) {
    auto [f, S] = open_frame<FR_ErrorDiffuseDitherImage>(site);
    const uint32_t rows = f.local_block(kEdRows, 4 * kErrorRowCount).addr;
    const uint32_t colour = f.local_block(kEdColour, kErrorRecord).addr;
    const uint8_t key_colour = u8(key);

    S(1);
    g_ditherHeight = height;
    g_ditherWidth = width;
    for (int16_t r = 0; r < kErrorRowCount; ++r) {
        S(2);
        call<rt_memset>(g_ditherErrorRows[r].addr, 0, kErrorRowBytes);
        mem_wr32(fp_add(rows, 4 * r), fp_add(g_ditherErrorRows[r].addr, kErrorMargin));
    }
    S(3);
    int16_t direction = 1;
    int16_t taps = kernel;
    const int16_t tap_count = g_ditherKernelTapCounts[kernel];
    const bool spreads = noErrors == 0;

    for (int16_t row = 0; row < g_ditherHeight; ++row) {
        for (int16_t x = 0; x < width; ++x) {
            S(4);
            g_ditherSrcRow[x] = u8(hp_rd8(pixels, x) - kColorIndexBase);
        }
        for (int16_t n = 0; n < width; ++n) {
            const int16_t x = direction > 0 ? n : i16(width - 1 - n);
            const uint8_t source = g_ditherSrcRow[x];
            S(5);
            mem_copy(colour, g_picPaletteColors[source].addr, kErrorRecord);
            if (spreads) {
                S(6);
                const uint32_t error = fp_add(mem_rd32(rows), kErrorRecord * x);
                for (int16_t c = 0; c < kColourComponents; ++c) {
                    int16_t v =
                        i16(mem_rd16(fp_add(colour, 2 * c)) + mem_rd16(fp_add(error, 2 * c)));
                    if (v < 0) v = 0;
                    if (v > kClampAbove) v = kLargestComponent;
                    mem_wr16(fp_add(colour, 2 * c), u16(v));
                }
            }
            S(7);
            if (in_plain_area(picture, row, x)) {
                S(8);
                mem_copy(colour, g_picPaletteColors[source].addr, kErrorRecord);
            }
            S(9);
            if ((key_colour != kNoKey && source == key_colour) ||
                (picture == kLegendPicture && row == kLegendRow)) {
                g_ditherOutRow[x] = kKeyOutput;
                continue;
            }
            S(10);
            if (picture == kLegendPicture && row >= kLegendFirstExtraRow && x < kLegendExtraRight &&
                (source == kLegendSource17 || source == kLegendSource18)) {
                g_ditherOutRow[x] = source == kLegendSource17 ? kLegendOutput17 : kLegendOutput18;
                continue;
            }
            S(11);
            const int16_t c =
                call<FindNearestPaletteColor>(ByValVia<8>{colour, here(), &rt_F_SPUSH}, g_vga16Palette.addr);
            g_ditherOutRow[x] = u8(c);
            S(12);
            if (!spreads || g_ditherErrorDiffusionEnabled == 0) continue;
            int16_t e[kColourComponents];
            for (int16_t k = 0; k < kColourComponents; ++k)
                e[k] = i16(mem_rd16(fp_add(colour, 2 * k)) - g_vga16Palette[c][k]);
            S(13);
            if (e[0] == 0 && e[1] == 0 && e[2] == 0) continue;
            for (int16_t j = 0; j < tap_count; ++j) {
                S(14);
                const int16_t w = g_ditherKernels[taps][kTapWords * j];
                const int16_t dx = g_ditherKernels[taps][kTapWords * j + 1];
                const int16_t r = g_ditherKernels[taps][kTapWords * j + 2];
                const uint32_t shares = g_ditherWeightTables[w];
                const uint32_t target =
                    fp_add(mem_rd32(fp_add(rows, 4 * r)), kErrorRecord * (x + dx));
                for (int16_t k = 0; k < kColourComponents; ++k) {
                    const uint32_t at = fp_add(target, 2 * k);
                    mem_wr16(at,
                             u16(mem_rd16(at) + mem_rd16(fp_add(shares, 2 * (e[k] + kErrorSpan)))));
                }
            }
        }
        for (int16_t x = 0; x < width; ++x) {
            S(15);
            hp_wr8(pixels, x, u8(g_ditherOutRow[x] + kColorIndexBase));
        }
        S(16);
        if (g_artConversionDialogActive == 1) {
            S(17);
            if (call<PumpArtworkConversionMessages>(g_artConversionDialog.get()) == 1)
                return ax(int16_t{0});
        }
        S(18);
        pixels = hp_add(pixels, width);
        const int16_t in_use = g_ditherKernelRowCounts[kernel];
        call<RotateErrorRows>(rows, in_use);
        S(19);
        call<rt_memset>(fp_add(mem_rd32(fp_add(rows, 4 * (in_use - 1))), -static_cast<int32_t>(kErrorMargin)), 0, u16(width * kErrorRecord + 2 * kErrorMargin));
        S(20);
        if (serpentine != 0) {
            taps = direction > 0 ? i16(kernel + kMirrorKernel) : kernel;
            direction = i16(-direction);
        }
    }
    S(21);
    return ax(int16_t{1});
}
