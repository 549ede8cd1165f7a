// The DOS machine's whole-page primitives against the plain memory operation
// on the same bytes: a 320 x 200 filled rectangle against a memset of 64000
// bytes, and a 320 x 200 rectangle copied from page 1 to page 0 against a
// memcpy of 64000 bytes. Both primitives go through the DOS pixel addressing
// rule; whole rows that lie in one piece of a page are written at once.
// Also the decoding of a 320 x 200 PIC picture against our own inflate
// producing the same 64000 pixels from their deflate stream (the same
// output bytes, so the ratio is per output byte).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/support/bench_ratio.h"
#include "present/dos/dos_draw.h"
#include "present/dos/dos_pic.h"
#include "res/inflate.h"
#include "tests/fixtures/dos_art.h"

#include <zlib.h>

namespace {

struct Machine {
    DosMachine m;
    Machine() {
        pdos_mach_init(&m);
        for (int32_t i = 0; i < kDosScreenBytes; ++i)
            m.pages[1].pixels[i] = static_cast<uint8_t>(i * 7);
    }
};

void BM_dos_fill(benchmark::State &state) {
    Machine mm;
    uint8_t colour = 1;
    for (auto _ : state) {
        pdos_fill_rect(&mm.m.ports[0], 0, 0, kDosScreenW, kDosScreenH, colour++);
        pdos_surf_take_damage(&mm.m.pages[0]);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kDosScreenBytes);
}

void BM_memset_page(benchmark::State &state) {
    std::vector<uint8_t> page(kDosScreenBytes);
    uint8_t colour = 1;
    for (auto _ : state) {
        std::memset(page.data(), colour++, page.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kDosScreenBytes);
}

void BM_dos_blit(benchmark::State &state) {
    Machine mm;
    for (auto _ : state) {
        pdos_copy_rect(&mm.m.ports[1], 0, 0, kDosScreenW, kDosScreenH, &mm.m.ports[0], 0, 0);
        pdos_surf_take_damage(&mm.m.pages[0]);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kDosScreenBytes);
}

void BM_memcpy_page(benchmark::State &state) {
    std::vector<uint8_t> from(kDosScreenBytes, 3);
    std::vector<uint8_t> to(kDosScreenBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kDosScreenBytes);
}

// The synthetic edition's busiest full-screen picture, as a PIC file and as
// a raw deflate stream of its pixels.
struct Picture {
    DosEdCanvas canvas = dos_edition_canvas("SPACEST.PIC", 32999);
    std::vector<uint8_t> pic = dos_pic_write(canvas, 0);
    std::vector<uint8_t> deflated;
    Picture() {
        z_stream z{};
        deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        deflated.resize(deflateBound(&z, uLong(canvas.pixels.size())));
        z.next_in = canvas.pixels.data();
        z.avail_in = uInt(canvas.pixels.size());
        z.next_out = deflated.data();
        z.avail_out = uInt(deflated.size());
        deflate(&z, Z_FINISH);
        deflated.resize(z.total_out);
        deflateEnd(&z);
    }
};
const Picture &picture() {
    static const Picture p;
    return p;
}

void BM_dos_pic_decode(benchmark::State &state) {
    const Picture &p = picture();
    std::vector<uint8_t> scratch(kDosPicScratch);
    // The picture decoded is the one written.
    DosPicture check;
    if (pdos_pic_decode(p.pic.data(), uint32_t(p.pic.size()), &check, scratch.data()) !=
            kDosDecoded ||
        std::memcmp(scratch.data(), p.canvas.pixels.data(), p.canvas.pixels.size()) != 0)
        state.SkipWithError("PIC decoding gave other pixels");
    for (auto _ : state) {
        DosPicture out;
        if (pdos_pic_decode(p.pic.data(), uint32_t(p.pic.size()), &out, scratch.data()) !=
            kDosDecoded)
            state.SkipWithError("PIC decoding failed");
        benchmark::DoNotOptimize(scratch.data());
    }
    state.SetBytesProcessed(state.iterations() * kDosScreenBytes);
}

void BM_inflate_page(benchmark::State &state) {
    const Picture &p = picture();
    std::vector<uint8_t> out(kDosScreenBytes);
    for (auto _ : state) {
        if (zip_inflate(p.deflated.data(), p.deflated.size(), out.data(), out.size(), nullptr) != 0)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * kDosScreenBytes);
}

}  // namespace

BENCHMARK(BM_dos_pic_decode);
BENCHMARK(BM_inflate_page);
BENCHMARK(BM_dos_fill);
BENCHMARK(BM_memset_page);
BENCHMARK(BM_dos_blit);
BENCHMARK(BM_memcpy_page);
ZAN_RATIO("BM_dos_fill", "BM_memset_page");
ZAN_RATIO("BM_dos_blit", "BM_memcpy_page");
ZAN_RATIO("BM_dos_pic_decode", "BM_inflate_page");
