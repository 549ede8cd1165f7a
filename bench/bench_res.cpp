// Inflate, CRC-32 and PNG decoding against zlib and libpng on the same data.
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <csetjmp>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/support/bench_ratio.h"
#include "res/crc32.h"
#include "res/inflate.h"
#include "res/png.h"
#include "res/zip.h"

namespace {

// The seed is fixed, so equal n gives equal bytes on every call, and a shorter text is a prefix of
// a longer one. sample() relies on this when it calls the generator twice. A separator follows
// each word: a full stop when the draw is a multiple of 9, a space otherwise.
std::string text_data(size_t n) {
    static const char *words[] = {
        "the",     "city",     "of",       "Zanovia", "grows",   "and",   "builds",  "a",
        "granary", "while",    "settlers", "roam",    "north",   "river", "trade",   "route",
        "palace",  "\r\n",     "temple",   "harbour", "1066",    "AD",    "science", "gold",
        "advisor", "military", "report",   "unit",    "defence", "attack"};
    std::mt19937 rng(11);
    std::string s;
    while (s.size() < n) {
        s += words[rng() % (sizeof words / sizeof *words)];
        s += rng() % 9 ? ' ' : '.';
    }
    // The loop stops only after reaching n, so the last word or separator may overshoot and is cut
    // here.
    s.resize(n);
    return s;
}

// Records, tables, runs and noise, like a game's data and resource files.
std::string binary_data(size_t n, uint32_t seed = 12) {
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n) {
        switch (rng() % 5) {
            case 0:
                // A 28-byte record: six random bytes from 0 to 7, then a fixed ramp from 18 (i =
                // 6) to 81 (i = 27), so records share their last 22 bytes.
                for (int i = 0; i < 28; ++i) s.push_back(char(i < 6 ? rng() % 8 : i * 3));
                break;
            case 1:
                s.append(rng() % 200, char(rng() % 4));
                break;
            case 2:
                for (int i = 0; i < 24; ++i) s.push_back(char(rng()));
                break;
            case 3: {
                // Below 4,000 bytes the distance may reach s.size() + 1. The + 1 keeps the modulus
                // above zero for an empty string, where back becomes 1 and the test below skips
                // the copy.
                size_t back = 1 + rng() % (s.size() < 4000 ? s.size() + 1 : 4000);
                size_t len = 8 + rng() % 64;
                // s.size() grows with each byte pushed, so the distance stays at back and the copy
                // may overlap itself: with back 3 and len 8 the last three bytes repeat in turn.
                if (back <= s.size())
                    for (size_t i = 0; i < len; ++i) s.push_back(s[s.size() - back]);
                break;
            }
            default: {
                // Values stay below 2000, so one of the two bytes is between 0 and 7, as in a
                // table of small numbers.
                uint16_t v = uint16_t(rng() % 2000);
                s.append(reinterpret_cast<const char *>(&v), 2);
            }
        }
    }
    s.resize(n);
    return s;
}

// 8-bit mono sound: a few tones with noise.
std::string sound_data(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    // The seed picks one of three pitches: a step of 0.05, 0.10 or 0.15 radians a sample for seed
    // % 3 of 0, 1 or 2. The noise adds -4 to 4.
    for (size_t i = 0; i < n; ++i)
        s[i] = char(128 + 60 * std::sin(double(i) * 0.05 * (1 + seed % 3)) + int(rng() % 9) - 4);
    return s;
}

// 8-bit pictures: tiles of flat colour with edges and dithering.
std::string picture_data(size_t w, size_t h, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(w * h, '\0');
    // Each 16 x 16 tile has one base value below 64. With seed 0 the tile at x = 16, y = 0 gets (1
    // + 0) * 7 = 7. Pixels where x + y is odd add 0 to 2, which gives the dithering.
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x)
            s[y * w + x] = char(((x / 16 + y / 16) * 7 + seed) % 64 + ((x ^ y) & 1) * (rng() % 3));
    return s;
}

// Packs data in one call as a bare deflate stream. The negative window size leaves out zlib's
// header and checksum, which is the form ZIP entries hold, so the inflating side must pass -15
// too.
std::string raw_deflate(const std::string &data, int level) {
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // The bound is asked for after deflateInit2 because it depends on the stream's settings. A
    // buffer of this size lets the single Z_FINISH call complete; the string is then cut to
    // total_out.
    std::string out(deflateBound(&z, uLong(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The plain text gives the output size and the byte count for the throughput; packed is the raw
// deflate stream of the same bytes.
struct Sample {
    std::string plain;
    std::string packed;
};

// The first call builds both samples, 8,388,608 plain bytes each, whichever kind is asked for. The
// benchmarks call it before their timed loops, so this work is not measured.
const Sample &sample(int kind) {
    static const Sample text{text_data(8 << 20), raw_deflate(text_data(8 << 20), 6)};
    static const Sample binary{binary_data(8 << 20), raw_deflate(binary_data(8 << 20), 6)};
    return kind == 0 ? text : binary;
}

void BM_inflate(benchmark::State &state, int kind) {
    const Sample &s = sample(kind);
    // Allocated once outside the loop, so only the decoding is timed. Throughput counts the
    // unpacked bytes, here and in the zlib peer.
    std::vector<uint8_t> out(s.plain.size());
    for (auto _ : state) {
        int r = zip_inflate(reinterpret_cast<const uint8_t *>(s.packed.data()), s.packed.size(),
                            out.data(), out.size(), nullptr);
        if (r != 0) state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.plain.size()));
}

void BM_zlib_inflate(benchmark::State &state, int kind) {
    const Sample &s = sample(kind);
    std::vector<uint8_t> out(s.plain.size());
    z_stream z{};
    inflateInit2(&z, -15);
    for (auto _ : state) {
        // Resetting reuses the state that inflateInit2 allocated, so the peer does not pay for a
        // new allocation each time round.
        inflateReset(&z);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(s.packed.data()));
        z.avail_in = uInt(s.packed.size());
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        // Input and output are both complete, so one call must reach the end of the stream; any
        // other result is a failure.
        if (inflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("zlib failed");
        benchmark::DoNotOptimize(out.data());
    }
    inflateEnd(&z);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.plain.size()));
}

// The second argument becomes part of the name, giving "BM_inflate/text", and the ratio lines
// below must spell the names the same way. The last argument is the kind passed to sample().
BENCHMARK_CAPTURE(BM_inflate, text, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_zlib_inflate, text, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_inflate, binary, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_zlib_inflate, binary, 1)->Unit(benchmark::kMillisecond);
ZAN_RATIO("BM_inflate/text", "BM_zlib_inflate/text");
ZAN_RATIO("BM_inflate/binary", "BM_zlib_inflate/binary");

// ---- a game-like archive: every entry extracted and checked ----

struct Archive {
    // The archive's bytes stay beside the ZipArchive opened over them, because the zlib benchmark
    // reads the packed data through zip.bytes.
    std::string bytes;
    ZipArchive zip{};
};

// Low byte first, as ZIP stores its numbers. Bits above the sixteenth are dropped, so values must
// fit in 16 bits. put32 builds on it: 0x04034B50 comes out as 50 4B 03 04.
void put16(std::string &s, uint32_t v) {
    s.push_back(char(v & 0xFF));
    s.push_back(char(v >> 8));
}
void put32(std::string &s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// Builds a ZIP in memory once and opens it: 51 entries with 12,552,512 plain bytes in all, every
// one deflated. Each entry is written straight to the archive while its directory record collects
// in a second string, appended after the last entry.
const Archive &game_archive() {
    static Archive a = [] {
        Archive out;
        struct File {
            std::string name, data;
        };
        std::vector<File> files;
        // The different seeds keep the five files from being copies of one another.
        for (int i = 0; i < 5; ++i)
            files.push_back(
                {"ZANWIN/ZANDATA" + std::to_string(i) + ".RSC", binary_data(1500000, 20 + i)});
        for (int i = 0; i < 24; ++i)
            files.push_back({"ZANWIN/SOUND/S" + std::to_string(i) + ".WAV", sound_data(120000, i)});
        for (int i = 0; i < 20; ++i)
            files.push_back(
                {"ZANWIN/PIC/P" + std::to_string(i) + ".PIC", picture_data(320, 200, i)});
        files.push_back({"ZANWIN/README.TXT", text_data(60000)});
        files.push_back({"ZANWIN/ZAN.EXE", binary_data(832512, 99)});
        std::string central;
        std::string &b = out.bytes;
        for (const File &f : files) {
            const std::string packed = raw_deflate(f.data, 6);
            const uint32_t crc = uint32_t(
                crc32(0, reinterpret_cast<const Bytef *>(f.data.data()), uInt(f.data.size())));
            // Taken before the header is written, since the directory record must point at the
            // start of the local header, not at the data.
            const uint32_t offset = uint32_t(b.size());
            // The local header has 30 fixed bytes, followed by the name and the packed data. The
            // first name has 19 characters, so that entry's data begins at byte 49.
            put32(b, 0x04034B50);
            put16(b, 20);
            put16(b, 0);
            put16(b, 8);
            put32(b, 0);
            put32(b, crc);
            put32(b, uint32_t(packed.size()));
            put32(b, uint32_t(f.data.size()));
            put16(b, uint32_t(f.name.size()));
            put16(b, 0);
            b += f.name + packed;
            // The directory record repeats the method, checksum, sizes and name length, and must
            // agree with the local header.
            put32(central, 0x02014B50);
            put16(central, 20);
            put16(central, 20);
            put16(central, 0);
            put16(central, 8);
            put32(central, 0);
            put32(central, crc);
            put32(central, uint32_t(packed.size()));
            put32(central, uint32_t(f.data.size()));
            put16(central, uint32_t(f.name.size()));
            // These twelve zero bytes cover several fields at once: the extra and comment lengths,
            // the disk number and the attributes.
            put32(central, 0);
            put32(central, 0);
            put32(central, 0);
            put32(central, offset);
            central += f.name;
        }
        // Must be read before the directory is appended, because the end record stores where the
        // directory starts.
        const uint32_t cd_offset = uint32_t(b.size());
        b += central;
        put32(b, 0x06054B50);
        // Two 16-bit disk numbers, both zero. The entry count then appears twice, for this disk
        // and for the whole archive.
        put32(b, 0);
        put16(b, uint32_t(files.size()));
        put16(b, uint32_t(files.size()));
        put32(b, uint32_t(central.size()));
        put32(b, cd_offset);
        put16(b, 0);
        if (zip_open(&out.zip, reinterpret_cast<const uint8_t *>(b.data()), uint32_t(b.size()),
                     nullptr, 0) != 0)
            std::abort();
        return out;
    }();
    return a;
}

// Sums the unpacked sizes, so both extraction benchmarks report throughput over the same bytes.
int64_t archive_bytes(const ZipArchive &z) {
    int64_t n = 0;
    for (int32_t i = 0; i < z.count; ++i) n += z.entries[i].size;
    return n;
}

void BM_zip_extract_archive(benchmark::State &state) {
    const ZipArchive &z = game_archive().zip;
    // Every entry is unpacked to the start of this one buffer, so it must hold the largest,
    // 1,500,000 bytes. Larger files in game_archive would need it raised.
    std::vector<uint8_t> out(4 << 20);
    for (auto _ : state)
        for (int32_t i = 0; i < z.count; ++i)
            if (zip_extract(&z, i, out.data(), nullptr, 0) != 0)
                state.SkipWithError("extract failed");
    state.SetBytesProcessed(state.iterations() * archive_bytes(z));
}

// The peer takes offsets, sizes and checksums from the archive already opened, and inflates
// without looking at the method, which works because game_archive deflates every entry.
void BM_zlib_extract_archive(benchmark::State &state) {
    const ZipArchive &zip = game_archive().zip;
    std::vector<uint8_t> out(4 << 20);
    z_stream z{};
    inflateInit2(&z, -15);
    for (auto _ : state)
        for (int32_t i = 0; i < zip.count; ++i) {
            const ZipEntry &e = zip.entries[i];
            inflateReset(&z);
            z.next_in = const_cast<Bytef *>(zip.bytes + e.data_offset);
            z.avail_in = e.compressed_size;
            z.next_out = out.data();
            z.avail_out = e.size;
            // The checksum is computed only once inflate has reached the end, and its cost belongs
            // in the timing because the entry is to be checked as well as unpacked.
            if (inflate(&z, Z_FINISH) != Z_STREAM_END || crc32(0, out.data(), e.size) != e.crc32)
                state.SkipWithError("zlib failed");
        }
    inflateEnd(&z);
    state.SetBytesProcessed(state.iterations() * archive_bytes(zip));
}

BENCHMARK(BM_zip_extract_archive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_zlib_extract_archive)->Unit(benchmark::kMillisecond);
ZAN_RATIO("BM_zip_extract_archive", "BM_zlib_extract_archive");

// ---- CRC-32 ----

const std::vector<uint8_t> &crc_buffer() {
    // 1,048,576 bytes, enough for the longest run below: 1,000,000 bytes starting at offset 1.
    static const std::vector<uint8_t> b = [] {
        std::mt19937 rng(5);
        std::vector<uint8_t> v(1 << 20);
        for (auto &x : v) x = uint8_t(rng());
        return v;
    }();
    return b;
}

void BM_crc32(benchmark::State &state) {
    const auto &b = crc_buffer();
    const size_t n = size_t(state.range(0));
    // Starting one byte in gives an odd address, so the unaligned start is part of what is
    // measured. The zlib peer uses the same offset.
    for (auto _ : state) benchmark::DoNotOptimize(zip_crc32(0, b.data() + 1, n));
    state.SetBytesProcessed(state.iterations() * int64_t(n));
}

void BM_zlib_crc32(benchmark::State &state) {
    const auto &b = crc_buffer();
    const size_t n = size_t(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(crc32(0, b.data() + 1, uInt(n)));
    state.SetBytesProcessed(state.iterations() * int64_t(n));
}

BENCHMARK(BM_crc32)->Arg(1000000)->Arg(4096)->Arg(100);
BENCHMARK(BM_zlib_crc32)->Arg(1000000)->Arg(4096)->Arg(100);
ZAN_RATIO("BM_crc32/1000000", "BM_zlib_crc32/1000000");
ZAN_RATIO("BM_crc32/4096", "BM_zlib_crc32/4096");
ZAN_RATIO("BM_crc32/100", "BM_zlib_crc32/100");

// ---- PNG: a 2,726 x 1,600 RGB picture written by libpng with its default filters ----

void write_to(png_structp p, png_bytep data, png_size_t n) {
    // libpng hands back the pointer given to png_set_write_fn, here the output string, and may
    // call this many times for one picture.
    static_cast<std::string *>(png_get_io_ptr(p))->append(reinterpret_cast<char *>(data), n);
}
// There is nothing to flush for a string. Passing null instead would select libpng's own flush,
// which treats the pointer as a FILE.
void flush_none(png_structp) {}

const std::string &big_png() {
    static const std::string file = [] {
        const uint32_t w = 2726, h = 1600;
        std::string out;
        png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(p);
        png_set_write_fn(p, &out, write_to, flush_none);
        png_set_IHDR(p, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(p, info);
        // A scaled-up game screen: terrain tiles with shading, text-like
        // detail and some noise.
        std::mt19937 rng(7);
        std::vector<uint8_t> row(w * 3);
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                // Tiles are 43 x 25 pixels. At x = 43, y = 25 the tile is 31 + 17 = 48 and base is
                // 48 * 53 = 2544, kept as 240 in eight bits. Both factors are odd, so tile parity
                // alternates like a chessboard and switches the blue channel between its two
                // formulas.
                uint32_t tile = (x / 43) * 31 + (y / 25) * 17;
                uint8_t base = uint8_t(tile * 53);
                uint8_t shade = uint8_t((x % 43) + (y % 25));
                uint8_t noise = uint8_t(rng() % 6);
                row[3 * x] = uint8_t(base + shade + noise);
                row[3 * x + 1] = uint8_t(base / 2 + shade * 2);
                row[3 * x + 2] = uint8_t((tile & 1) ? 200 - shade : 40 + noise);
            }
            png_write_row(p, row.data());
        }
        png_write_end(p, info);
        png_destroy_write_struct(&p, &info);
        return out;
    }();
    return file;
}

void BM_png_decode(benchmark::State &state) {
    const std::string &file = big_png();
    for (auto _ : state) {
        // A fresh image each time round, freed before the next, so allocation and release are
        // timed, as they are for the libpng peer.
        PngImage img{};
        if (png_decode(reinterpret_cast<const uint8_t *>(file.data()), file.size(), 4096, &img,
                       nullptr, 0) != 0)
            state.SkipWithError("png_decode failed");
        benchmark::DoNotOptimize(img.pixels);
        png_free(&img);
    }
}

// A read position in the PNG held in memory; it must outlive the libpng read structure that points
// to it.
struct Reader {
    const std::string *bytes;
    size_t pos;
};

void read_from(png_structp p, png_bytep out, png_size_t n) {
    Reader *r = static_cast<Reader *>(png_get_io_ptr(p));
    // Copies exactly the n bytes libpng asks for, so the string must hold a complete PNG, as
    // big_png's does.
    std::memcpy(out, r->bytes->data() + r->pos, n);
    r->pos += n;
}

void BM_libpng_decode(benchmark::State &state) {
    const std::string &file = big_png();
    for (auto _ : state) {
        // The position starts at 0 and the libpng structures are made anew each time, since a read
        // structure serves a single picture.
        Reader reader{&file, 0};
        png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(p);
        png_set_read_fn(p, &reader, read_from);
        png_read_info(p, info);
        const uint32_t w = png_get_image_width(p, info), h = png_get_image_height(p, info);
        // Three bytes a pixel fits because the file is 8-bit RGB and no transformation is
        // requested: 2726 * 1600 * 3 = 13,084,800 bytes.
        std::vector<uint8_t> pixels(size_t(w) * h * 3);
        for (uint32_t y = 0; y < h; ++y)
            png_read_row(p, pixels.data() + size_t(y) * w * 3, nullptr);
        // Reads on to the end of the file, so the chunks after the last row are processed within
        // the timing too.
        png_read_end(p, nullptr);
        png_destroy_read_struct(&p, &info, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}

BENCHMARK(BM_png_decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_libpng_decode)->Unit(benchmark::kMillisecond);
ZAN_RATIO("BM_png_decode", "BM_libpng_decode");

}  // namespace
