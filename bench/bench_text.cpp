// TextOut of an 80-character line in a raster font into a memory DC against
// the plain loop it comes down to: each glyph's bits read pixel by pixel
// (column groups of 8, the FNT layout) and written as the text or the
// background value. The face is made here: 16 pixels high, widths 4 to 14
// as in a VGA system font, so most characters take one column group and
// some two. TextOut also resolves the DC, reads the text from emulated
// memory, measures it, reports the damage and records its observation, as
// in the game. Time per glyph is the "glyph" counter.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/support/bench_ratio.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_font.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/gdi/gdi_text.h"

namespace {

constexpr int kHeight = 16;
constexpr int kFirst = 32, kLast = 126;
constexpr int kChars = 80;
constexpr int kWidths[10] = {8, 4, 8, 10, 6, 8, 9, 4, 14, 7};
const char kLine[kChars + 1] =
    "Zanovia 64bit: the caravan reaches the city of Oldmere and starts a trade route.";

void put16(std::vector<uint8_t> &b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void put32(std::vector<uint8_t> &b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// An NE file with one FNT 3.0 face of invented glyphs (a frame and a
// diagonal in each cell): MZ header, a 64-byte NE header, the resource table
// (alignment shift 0, one RT_FONT resource) and the resource.
std::vector<uint8_t> bench_font() {
    const int count = kLast - kFirst + 1;
    const size_t table = 148, bits = table + 6 * (count + 1);
    std::vector<uint8_t> fnt(bits);
    put16(fnt, 0, 0x300);
    put16(fnt, 88, kHeight);  // dfPixHeight
    put16(fnt, 74, 12);       // dfAscent
    fnt[95] = kFirst;
    fnt[96] = kLast;
    fnt[97] = '?' - kFirst;
    for (int i = 0; i < count; ++i) {
        const int w = kWidths[(kFirst + i) % 10];
        put16(fnt, table + 6 * i, w);
        put32(fnt, table + 6 * i + 2, uint32_t(fnt.size()));
        for (int g = 0; g < (w + 7) / 8; ++g) {
            for (int y = 0; y < kHeight; ++y) {
                uint8_t b = 0;
                for (int k = 0; k < 8 && g * 8 + k < w; ++k) {
                    const int x = g * 8 + k;
                    if (y == 1 || y == 12 || x == 0 || x == w - 2 || x == (y + i) % w)
                        b |= 0x80 >> k;
                }
                fnt.push_back(b);
            }
        }
    }
    put32(fnt, 105, uint32_t(fnt.size()));  // dfFace
    for (char c : std::string("Bench")) fnt.push_back(uint8_t(c));
    fnt.push_back(0);

    std::vector<uint8_t> file(64 + 64 + 2 + 8 + 12 + 2);
    file[0] = 'M';
    file[1] = 'Z';
    put32(file, 0x3C, 64);
    file[64] = 'N';
    file[65] = 'E';
    put16(file, 64 + 0x24, 64);  // the resource table right after the header
    size_t at = 128;
    put16(file, at, 0);  // shift
    put16(file, at + 2, 0x8008);
    put16(file, at + 4, 1);
    put16(file, at + 10, uint32_t(file.size()));  // offset
    put16(file, at + 12, uint32_t(fnt.size()));   // length
    put16(file, at + 16, 0x8001);                 // id
    file.insert(file.end(), fnt.begin(), fnt.end());
    return file;
}

std::vector<uint8_t> g_font;
uint16_t g_hdc = 0;
uint8_t *g_pixels = nullptr;
constexpr int kBitmapW = 1024, kBitmapH = 20;

// A machine with the palette, the face, objects and a memory DC on an 8-bit
// bitmap with the face selected.
void setup() {
    vm_init();
    vm_define_segment(0x12D0, SelKind::NeData, nullptr, 0, 0x200);
    vm_define_segment(0x1008, SelKind::NeData, nullptr, 0, 0x10000);
    w16_palette_reset();
    g_font = bench_font();
    for (FontFace &f : g_faces) f = FontFace{};
    g_face_count = 0;
    add_ne_fonts(g_font.data(), uint32_t(g_font.size()), 0);
    w16_gdi_reset();
    w16_dc_reset();
    g_hdc = w16_CreateCompatibleDC(0);
    const uint16_t bm = w16_CreateBitmap(kBitmapW, kBitmapH, 1, 8, 0);
    w16_SelectObject(g_hdc, bm);
    g_pixels = w16_obj(bm)->bitmap.pixels;
    W16LogFont lf;
    lf.height = kHeight;
    std::strcpy(lf.face_name, "Bench");
    mem_write_bytes(vm_addr(0x1008, 0x400), &lf, sizeof lf);
    w16_SelectObject(g_hdc, w16_CreateFontIndirect(vm_addr(0x1008, 0x400)));
    w16_SetTextColor(g_hdc, 0x000000);
    w16_SetBkColor(g_hdc, 0xFFFFFF);
    mem_write_bytes(vm_addr(0x1008, 0x100), kLine, kChars);
}

void per_glyph(benchmark::State &state) {
    state.counters["glyph"] = benchmark::Counter(
        kChars, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_textout_80(benchmark::State &state) {
    setup();
    w16_SetBkMode(g_hdc, state.range(0) ? kOpaque : kTransparent);
    const uint32_t text = vm_addr(0x1008, 0x100);
    for (auto _ : state) {
        w16_TextOut(g_hdc, 3, 2, text, kChars);
        benchmark::ClobberMemory();
    }
    per_glyph(state);
}
BENCHMARK(BM_textout_80)->Arg(1)->Arg(0);

// The peer: the same glyphs from the same face, pixel by pixel.
void BM_glyph_blit_80(benchmark::State &state) {
    setup();
    const FontFace &f = g_faces[0];
    const bool opaque = state.range(0) != 0;
    const uint8_t fg = 0, bg = 255;
    for (auto _ : state) {
        uint8_t *row0 = g_pixels + 2 * kBitmapW + 3;
        for (int i = 0; i < kChars; ++i) {
            const uint8_t *e = f.data + f.table_offset + 6 * (uint8_t(kLine[i]) - f.first_char);
            const int w = e[0] | e[1] << 8;
            const uint8_t *bits = f.data + (e[2] | e[3] << 8 | e[4] << 16 | e[5] << 24);
            for (int y = 0; y < kHeight; ++y) {
                uint8_t *d = row0 + y * kBitmapW;
                for (int x = 0; x < w; ++x) {
                    const bool on = (bits[(x >> 3) * kHeight + y] >> (7 - (x & 7))) & 1;
                    if (on) {
                        d[x] = fg;
                    } else if (opaque) {
                        d[x] = bg;
                    }
                }
            }
            row0 += w;
        }
        benchmark::ClobberMemory();
    }
    per_glyph(state);
}
BENCHMARK(BM_glyph_blit_80)->Arg(1)->Arg(0);

ZAN_RATIO("BM_textout_80/1", "BM_glyph_blit_80/1");
ZAN_RATIO("BM_textout_80/0", "BM_glyph_blit_80/0");

}  // namespace
