// ZnPc pictures: a picture resource carries its size, its colours and its
// pixels as a variable-width LZW code (of the kind GIF uses) in length-prefixed
// sub-blocks. LoadGifPicture turns one into an 8-bit pixel block and a colour
// table, PicDecompress is its decoder, and GR_PortDataToBitmap makes a port's
// device bitmap from the port's pixel block.
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg024_10B8.h"
#include "core/gen/seg/shell/seg027_10D0.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/shell/seg043_1150.h"
#include "core/gen/seg/shell/seg051_1190.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/res_index.h"
#include "core/xlat.h"

using namespace gv;

namespace seg024_10B8_znpc_cpp {

// The pixel block's spare bytes after width x height (they stay zero).
constexpr uint32_t kPixelSpare = 5;
// Colour-table entries the pictures fill (236 to 255 are not written).
constexpr int16_t kPictureColors = 236;
constexpr int16_t kTableEntryBytes = 4;
// The colour index of literal code 0 is first colour + this.
constexpr int16_t kStaticColorsBelow = 10;
constexpr uint16_t kZnPcHeaderBytes = 6;

// The decoder table: three arrays of 4,096 words (prefix, suffix, length).
constexpr uint32_t kDecoderTableBytes = 0x6000;
constexpr uint16_t kTableCodes = 4096;
constexpr uint16_t kPrefixAt = 0x0000;
constexpr uint16_t kSuffixAt = 0x2000;
constexpr uint16_t kLengthAt = 0x4000;
constexpr uint16_t kNoPrefix = 0xFFFF;
constexpr int16_t kMaxCodeBits = 12;
// Code sizes above this need more than 4,096 initial entries.
constexpr int16_t kMaxCodeSize = 10;

// PicDecompress's results.
constexpr int16_t kDecodeFailed = 1;
constexpr int16_t kDecodeEnd = 2;
constexpr int16_t kPastEndFirst = 3;
constexpr int16_t kPastEndKnown = 4;
constexpr int16_t kPastEndNew = 5;

// The rectangle of the port's embedded draw port.
constexpr int32_t kPortDrawRectAt = 32;

// Texts of the game's data segment.
constexpr uint16_t kTracePortDataToBitmap = 0x234A;
constexpr uint16_t kTraceLoadGifPicture = 0x2372;
constexpr uint16_t kPictureLoadMemError = 0x2390;
constexpr uint16_t kTracePicDecompress = 0x23CE;
constexpr uint16_t kDecompressTableMemError = 0x23EB;

// 1 when the byte at the far address lies in storage the program owns: the
// decoder's guard against coded data that run past the resource's block.
bool readable(uint32_t a) {
    const SelectorEntry *e = vm_seg(vm_sel(a));
    return e != nullptr && e->host != nullptr && vm_off(a) <= e->limit;
}

}  // namespace seg024_10B8_znpc_cpp

// 10B8:F100 PicDecompress
int16_t PicDecompress(uint32_t site, uint32_t codes, int16_t firstColor, int16_t codeSize,
                      int16_t rowLength, int16_t width, int16_t height, uint32_t pixels) {
    auto [f, S] = open_frame<FR_PicDecompress>(site);
    using namespace seg024_10B8_znpc_cpp;
    (void)rowLength;  // the only caller passes the width: the rows are contiguous
    S(1);
    call<DebugTraceFunction>(ds(kTracePicDecompress));
    S(2);
    const uint16_t table = pascal<API_GlobalAlloc>(kGmemMoveableZeroInit, kDecoderTableBytes);
    S(3);
    if (table == 0) {
        call<ShowErrorMessage>(ds(kDecompressTableMemError), uint32_t{0});
    }
    S(4);
    const uint32_t t = pascal<API_GlobalLock>(table);
    // Every return unlocks and frees the table.
    auto finish = [&](int16_t result) {
        S(5);
        if (table != 0) {
            pascal<API_GlobalUnlock>(table);
            pascal<API_GlobalFree>(table);
        }
        return ax(result);
    };
    if (t == 0) return finish(kDecodeFailed);
    auto prefix = [t](uint32_t c) { return Mem<uint16_t>{fp_add(t, kPrefixAt + 2 * c)}; };
    auto suffix = [t](uint32_t c) { return Mem<uint16_t>{fp_add(t, kSuffixAt + 2 * c)}; };
    auto length = [t](uint32_t c) { return Mem<uint16_t>{fp_add(t, kLengthAt + 2 * c)}; };

    // The game initialised 2^(codeSize + 1) + 4 entries whatever the code
    // size, writing past its table above 10 bits; such data fail instead.
    S(6);
    if (codeSize < 0 || codeSize > kMaxCodeSize) return finish(kDecodeFailed);
    const uint32_t clear = 1u << codeSize;
    const uint32_t end_code = clear + 1;
    for (uint32_t k = 0; k < 2 * clear + 4; ++k) {
        S(7);
        prefix(k) = kNoPrefix;
        suffix(k) = u16(u8(firstColor) + kStaticColorsBelow + k);
        length(k) = 1;
    }
    S(8);
    int16_t w = i16(codeSize + 1);
    uint32_t next_free = clear + 2;
    uint32_t previous = clear;
    uint32_t bits = 0;
    int16_t held = 0;
    uint32_t read = codes;
    uint32_t block_end = codes;
    const uint32_t limit = uint32_t{u16(height)} * u16(width);
    const uint32_t block_bytes = limit + kPixelSpare;
    uint32_t out = 0;     // pixels written so far
    uint32_t lowest = 0;  // the first pixel of the most recent string
    uint32_t row_count = 0;

    // Writes code c's string of n pixels backwards from out + n - 1.
    auto write_string = [&](uint32_t c, uint32_t n) {
        for (uint32_t i = n; i > 0 && c < kTableCodes; --i) {
            tick();
            hp_wr8(pixels, static_cast<int32_t>(out + i - 1), u8(suffix(c).get()));
            c = prefix(c);
        }
    };
    for (;;) {
        // Rows are counted as the game's pointer arithmetic kept them: where
        // a string crossed a 64 KiB boundary of the output, the pixels past
        // the row end are copied to the same offsets in the 64 KiB page of
        // the string's first pixel.
        S(9);
        if (u16(width) != 0 && row_count >= u16(width)) {
            row_count -= u16(width);
            if (row_count != 0 && (out >> 16) != (lowest >> 16)) {
                for (uint32_t i = 0; i < row_count; ++i) {
                    const uint32_t low = (out - i) & 0xFFFFu;
                    const uint32_t from = (out & 0xFFFF0000u) | low;
                    const uint32_t to = (lowest & 0xFFFF0000u) | low;
                    const uint8_t v =
                        from < block_bytes ? hp_rd8(pixels, static_cast<int32_t>(from)) : 0;
                    if (to < block_bytes) hp_wr8(pixels, static_cast<int32_t>(to), v);
                }
            }
        }
        while (held < w) {
            S(10);
            if (read == block_end) {
                // Data that end before the end code (a zero-length sub-block,
                // or the end of the resource's block) made the game read past
                // the resource; they fail here.
                if (!readable(read)) return finish(kDecodeFailed);
                const uint8_t n = mem_rd8(read);
                read = hp_add(read, 1);
                if (n == 0) return finish(kDecodeFailed);
                block_end = hp_add(read, n);
            }
            S(11);
            if (!readable(read)) return finish(kDecodeFailed);
            bits |= uint32_t{mem_rd8(read)} << held;
            read = hp_add(read, 1);
            held = i16(held + 8);
        }
        S(12);
        const uint32_t code = bits & ((1u << w) - 1);
        if (code > next_free) return finish(kDecodeFailed);
        if (code == end_code) return finish(kDecodeEnd);
        bits >>= w;
        held = i16(held - w);
        S(13);
        if (code == clear) {
            w = i16(codeSize + 1);
            next_free = clear + 2;
            previous = clear;
            continue;
        }
        S(14);
        if (previous == clear) {
            const uint32_t n = length(code);
            if (out + n > limit) return finish(kPastEndFirst);
            write_string(code, n);
            lowest = out;
            out += n;
            row_count += n;
            previous = code;
            continue;
        }
        // The game defined entries past 4,095 when no clear code came,
        // writing beyond its table; such data fail instead.
        S(15);
        if (next_free >= kTableCodes) return finish(kDecodeFailed);
        prefix(next_free) = u16(previous);
        length(next_free) = u16(length(previous) + 1);
        uint32_t n = 0;
        S(16);
        if (code < next_free) {
            n = length(code);
            if (out + n > limit) return finish(kPastEndKnown);
            write_string(code, n);
        } else {
            const uint32_t np = length(previous);
            if (out + np + 1 > limit) return finish(kPastEndNew);
            write_string(previous, np);
            hp_wr8(pixels, static_cast<int32_t>(out + np),
                   hp_rd8(pixels, static_cast<int32_t>(out)));
            n = np + 1;
        }
        S(17);
        const uint8_t first = hp_rd8(pixels, static_cast<int32_t>(out));
        suffix(next_free) = u16((suffix(next_free) & 0xFF00u) | first);
        lowest = out;
        out += n;
        row_count += n;
        next_free += 1;
        if (next_free > (1u << w) - 1 && w < kMaxCodeBits) w = i16(w + 1);
        previous = code;
    }
}

// 10B8:F0C0 LoadGifPicture
uint16_t LoadGifPicture(uint32_t site, int16_t picture, uint32_t rect, int16_t firstColor,
                        uint32_t count, uint32_t table) {
    auto [f, S] = open_frame<FR_LoadGifPicture>(site);
    using namespace seg024_10B8_znpc_cpp;
    S(1);
    call<DebugTraceFunction>(ds(kTraceLoadGifPicture));
    S(2);
    const uint16_t res = call<GetResource>(g_szZnPcResType.addr, picture);
    S(3);
    if (res == 0) return ax(uint16_t{0});
    S(4);
    const uint32_t r = pascal<API_GlobalLock>(res);
    const ZnPcPicture pic{r};
    S(5);
    pic.width() =
        call<SwapBytes16>(pic.width().get());
    S(6);
    pic.height() =
        call<SwapBytes16>(pic.height().get());
    S(7);
    const uint16_t width = pic.width();
    const uint16_t height = pic.height();
    const int16_t colors = i16(pic.colorsMinusOne() + 1);
    const int16_t code_size = pic.codeSize();
    S(8);
    const uint16_t block =
        pascal<API_GlobalAlloc>(kGmemMoveableZeroInit, uint32_t{width} * height + kPixelSpare);
    S(9);
    if (block == 0) {
        call<ShowErrorMessage>(ds(kPictureLoadMemError), uint32_t{u16(picture)});
    }
    S(10);
    const uint32_t pixels = pascal<API_GlobalLock>(block);
    if (pixels != 0) {
        const int16_t first = u8(firstColor);
        S(11);
        int16_t placed = colors;
        if (first + placed >= kPictureColors + 1) placed = i16(kPictureColors - first);
        Mem<int16_t>{count} = placed;
        S(12);
        const uint8_t flags = g_noPaletteDevice == 0 ? 1 : 0;
        auto entry = [table](int16_t j, uint8_t red, uint8_t green, uint8_t blue, uint8_t fl) {
            const uint32_t e = fp_add(table, j * kTableEntryBytes);
            mem_wr8(e, red);
            mem_wr8(fp_add(e, 1), green);
            mem_wr8(fp_add(e, 2), blue);
            mem_wr8(fp_add(e, 3), fl);
        };
        for (int16_t j = 0; j < first; ++j) {
            S(13);
            entry(j, 0, 0, 0, flags);
        }
        for (int16_t k = 0; k < placed; ++k) {
            S(14);
            const uint32_t c = fp_add(pic.colors(), 3 * k);
            entry(i16(first + k), mem_rd8(c), mem_rd8(fp_add(c, 1)), mem_rd8(fp_add(c, 2)), flags);
        }
        for (int16_t j = i16(first + placed); j < kPictureColors; ++j) {
            S(15);
            entry(j, 0, 0, 0, flags);
        }
        S(16);
        call<PicDecompress>(hp_add(r, kZnPcHeaderBytes + 3 * colors), first, code_size, i16(width), i16(width), i16(height), pixels);
        S(17);
        pascal<API_SetRect>(rect, int16_t{0}, int16_t{0}, i16(width), i16(height));
    }
    S(18);
    if (block != 0) pascal<API_GlobalUnlock>(block);
    pascal<API_GlobalUnlock>(res);
    S(19);
    call<ReleaseResource>(res);
    return ax(block);
}

// 10B8:0E36 GR_PortDataToBitmap
void GR_PortDataToBitmap(uint32_t site, uint32_t port, int16_t freePixels) {
    auto [f, S] = open_frame<FR_GR_PortDataToBitmap>(site);
    using namespace seg024_10B8_znpc_cpp;
    const GrPort p{port};
    S(1);
    call<DebugTraceFunction>(ds(kTracePortDataToBitmap));
    S(2);
    const uint32_t pixels =
        pascal<API_GlobalLock>(p.pixels().get());
    const int16_t row = p.rowBytes();
    const int16_t height = p.height();
    const int16_t even = i16(row + (row & 1));
    const uint16_t colors = p.colorTable();
    uint16_t bitmap = 0;
    S(3);
    if ((row & 1) == 0 || g_noPaletteDevice == 1) {
        S(4);
        const int16_t bpp = pascal<API_GetDeviceCaps>(p.dc().get(), kCapsBitsPixel);
        S(5);
        const int16_t planes = pascal<API_GetDeviceCaps>(p.dc().get(), kCapsPlanes);
        if ((row & 1) == 0) {
            S(6);
            bitmap = call<CreatePortBitmap>(colors, int16_t{1}, row, height, planes, bpp, pixels);
        } else {
            // A device without a palette takes even rows: the pixels are
            // copied row by row into a block of even rows first.
            S(7);
            const uint16_t copy =
                pascal<API_GlobalAlloc>(kGmemMoveableZeroInit, static_cast<uint32_t>(int32_t{height} * even));
            S(8);
            const uint32_t dst =
                pascal<API_GlobalLock>(copy);
            for (int16_t i = 0; i < height; ++i) {
                S(9);
                pascal<API_hmemcpy>(hp_add(dst, int32_t{i} * even), hp_add(pixels, int32_t{i} * row), int32_t{row});
            }
            S(10);
            bitmap = call<CreatePortBitmap>(colors, int16_t{1}, even, height, planes, bpp, dst);
            S(11);
            pascal<API_GlobalUnlock>(copy);
            pascal<API_GlobalFree>(copy);
        }
    } else {
        // Odd rows on a palette device: the bitmap is built one row at a time
        // through a one-row bitmap and two memory contexts.
        S(12);
        const uint16_t dc_row = pascal<API_CreateCompatibleDC>(p.dc().get());
        S(13);
        const uint16_t dc_all = pascal<API_CreateCompatibleDC>(p.dc().get());
        S(14);
        bitmap =
            call<CreatePortBitmap>(colors, int16_t{0}, even, height, int16_t{1}, int16_t{8}, uint32_t{0});
        S(15);
        const uint16_t one =
            call<CreatePortBitmap>(colors, int16_t{0}, even, int16_t{1}, int16_t{1}, int16_t{8}, uint32_t{0});
        S(16);
        const uint16_t old_row =
            pascal<API_SelectObject>(dc_row, one);
        S(17);
        const uint16_t old_all =
            pascal<API_SelectObject>(dc_all, bitmap);
        for (int16_t i = 0; i < height; ++i) {
            S(18);
            pascal<API_SetBitmapBits>(one, uint32_t{u16(p.width().get())}, hp_add(pixels, int32_t{i} * row));
            S(19);
            pascal<API_BitBlt>(dc_all, int16_t{0}, i, row, int16_t{1}, dc_row, int16_t{0}, int16_t{0}, kRopSrcCopy);
        }
        S(20);
        pascal<API_SelectObject>(dc_row, old_row);
        pascal<API_SelectObject>(dc_all, old_all);
        S(21);
        pascal<API_DeleteObject>(one);
        pascal<API_DeleteDC>(dc_row);
        pascal<API_DeleteDC>(dc_all);
    }
    S(22);
    if (p.pixels() != 0)
        pascal<API_GlobalUnlock>(p.pixels().get());
    S(23);
    if (bitmap != 0) {
        S(24);
        pascal<API_SelectObject>(p.dc().get(), bitmap);
        S(25);
        if (p.bitmap() != 0)
            pascal<API_DeleteObject>(p.bitmap().get());
        S(26);
        p.bitmap() = bitmap;
    }
    S(27);
    if (freePixels != 0) {
        if (p.pixels() != 0)
            pascal<API_GlobalFree>(p.pixels().get());
        S(28);
        p.pixels() = 0;
    }
    S(29);
    pascal<API_SetRect>(fp_add(port, kPortDrawRectAt), int16_t{0}, int16_t{0}, p.width().get(), height);
}
