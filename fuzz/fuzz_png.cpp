// PNG files from the fuzzer, decoded with a small size limit and held to
// libpng: whenever both readers accept a file, they give the same pixels.
//
// A mutated file nearly always fails its chunk CRC or its data stream's
// Adler-32 first, so the harness repairs them before decoding, and the
// reader's paths past the checks (row filters, colour forms, palette
// indices) are reached:
// - an input that starts with the PNG signature is a file: every chunk's CRC
//   is recomputed, and when the IDAT data hold a complete zlib stream its
//   header check bits and Adler-32 are made right;
// - any other input describes a picture (form, size, palette, each row's
//   filter byte and bytes, compression level, IDAT split, extra chunks),
//   which the harness writes as a well-formed file.
#include <fuzzer/FuzzedDataProvider.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_untraced.h"
#include "res/png.h"
#include "tests/fixtures/png_libpng.h"
#include "tests/fixtures/png_writer.h"

namespace {

// Pictures up to 128 x 128: every row filter, colour form and interlace pass
// is reached, and a larger picture is refused as one over any limit is (the
// per-pixel work of 512 x 512 pictures took most of the run).
constexpr int32_t kLimit = 128;
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void check(bool ok) {
    if (!ok) std::abort();
}

uint32_t rd32be(const uint8_t *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
void wr32be(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Makes the zlib stream of the IDAT data (at the given file offsets, in
// order) pass its checks: header check bits, and the Adler-32 after the
// DEFLATE data when they end inside the stream.
FUZZ_UNTRACED void repair_stream(std::vector<uint8_t> &file, const std::vector<size_t> &at) {
    if (at.size() < 2) return;
    // The check bits make CMF * 256 + FLG a multiple of 31.
    const uint32_t head = uint32_t(file[at[0]]) << 8 | (file[at[1]] & 0xE0);
    file[at[1]] = uint8_t((head & 0xFF) | (31 - head % 31) % 31);
    std::vector<uint8_t> stream;
    for (size_t i : at) stream.push_back(file[i]);

    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return;
    static std::vector<uint8_t> out(size_t(kLimit) * (kLimit * 4 + 1) + 1);
    z.next_in = stream.data() + 2;
    z.avail_in = uInt(stream.size() - 2);
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    const int r = inflate(&z, Z_FINISH);
    const size_t used = 2 + z.total_in, produced = z.total_out;
    inflateEnd(&z);
    if (r != Z_STREAM_END || stream.size() - used < 4) return;
    uint8_t sum[4];
    wr32be(sum, uint32_t(adler32(adler32(0, nullptr, 0), out.data(), uInt(produced))));
    for (int k = 0; k < 4; ++k) file[at[used + k]] = sum[k];
}

// Recomputes the checks of a file the fuzzer mutated, chunk by chunk as long
// as the chunk lengths stay inside the file.
FUZZ_UNTRACED void repair(std::vector<uint8_t> &file) {
    std::vector<std::pair<size_t, uint32_t>> chunks;  // offset, length
    std::vector<size_t> idat;                         // file offsets of the IDAT data bytes
    size_t pos = 8;
    while (file.size() - pos >= 12) {
        const uint32_t len = rd32be(&file[pos]);
        if (len > file.size() - pos - 12) break;
        if (std::memcmp(&file[pos + 4], "IDAT", 4) == 0)
            for (uint32_t i = 0; i < len; ++i) idat.push_back(pos + 8 + i);
        chunks.emplace_back(pos, len);
        pos += size_t(len) + 12;
    }
    repair_stream(file, idat);
    for (auto [at, len] : chunks)
        wr32be(&file[at + 8 + len], uint32_t(crc32(0, &file[at + 4], uInt(len + 4))));
}

// A picture described by the input, written as a well-formed file.
FUZZ_UNTRACED std::vector<uint8_t> picture(const uint8_t *data, size_t size) {
    FuzzedDataProvider in(data, size);
    static const uint8_t kColours[] = {0, 2, 3, 4, 6};
    const uint8_t form = in.ConsumeIntegral<uint8_t>();
    const uint8_t colour = form < 250 ? kColours[form % 5] : in.ConsumeIntegral<uint8_t>();
    uint8_t depth = 8;
    if (colour == 3) depth = uint8_t(1 << in.ConsumeIntegralInRange(0, 3));
    if (in.ConsumeIntegralInRange(0, 15) == 0) depth = in.ConsumeIntegral<uint8_t>();
    uint32_t width = in.ConsumeIntegralInRange<uint32_t>(1, 40);
    uint32_t height = in.ConsumeIntegralInRange<uint32_t>(1, 40);
    if (in.ConsumeIntegralInRange(0, 31) == 0) width = in.ConsumeIntegral<uint16_t>();
    if (in.ConsumeIntegralInRange(0, 31) == 0) height = in.ConsumeIntegral<uint16_t>();
    const uint8_t interlace = in.ConsumeIntegralInRange(0, 31) == 0;
    const int palette_entries =
        colour == 3 || in.ConsumeIntegralInRange(0, 7) == 0 ? in.ConsumeIntegralInRange(0, 256) : 0;
    const int level = in.ConsumeIntegralInRange(0, 9);
    const int pieces = in.ConsumeIntegralInRange(1, 3);
    const bool text_first = in.ConsumeBool();

    const int channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
    const size_t row_bytes =
        width <= kLimit && height <= kLimit ? (size_t(width) * channels * depth + 7) / 8 : 0;
    std::string palette;
    for (int i = 0; i < palette_entries * 3; ++i)
        palette.push_back(char(in.ConsumeIntegral<uint8_t>()));
    std::string rows;
    for (uint32_t y = 0; y < height && row_bytes > 0; ++y) {
        // Mostly the five filters; now and then an unknown one.
        const uint8_t f = in.ConsumeIntegralInRange<uint8_t>(0, 5);
        rows.push_back(char(f < 5 ? f : in.ConsumeIntegralInRange<uint8_t>(5, 255)));
        const std::string bytes = in.ConsumeBytesAsString(row_bytes);
        rows += bytes;
        // The rest of the row made up, written in place (a push_back a byte
        // cost a quarter of the target's time on wide pictures).
        const size_t at = rows.size() - bytes.size();
        rows.resize(at + row_bytes);
        char *row = rows.data() + at;
        for (size_t i = bytes.size(); i < row_bytes; ++i) row[i] = char(i * 7 + y);
    }
    const std::string stream = png_zlib(rows, level);

    std::vector<std::string> chunks{png_ihdr(width, height, depth, colour, interlace)};
    if (text_first) chunks.push_back(png_chunk("tEXt", std::string("Comment\0zan", 11)));
    if (!palette.empty()) chunks.push_back(png_chunk("PLTE", palette));
    const size_t step = stream.size() / pieces + 1;
    for (size_t at = 0; at < stream.size(); at += step)
        chunks.push_back(png_chunk("IDAT", stream.substr(at, step)));
    if (!text_first) chunks.push_back(png_chunk("tEXt", std::string("Comment\0zan", 11)));
    chunks.push_back(png_chunk("IEND", ""));
    const std::string file = png_file(chunks);
    return std::vector<uint8_t>(file.begin(), file.end());
}

// The top bytes of the pixels, or-ed together.
FUZZ_UNTRACED uint32_t top_bits(const uint32_t *pixels, size_t n) {
    uint32_t top = 0;
    for (size_t i = 0; i < n; ++i) top |= pixels[i];
    return top >> 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<uint8_t> file;
    if (size >= 8 && std::memcmp(data, kSignature, 8) == 0) {
        file.assign(data, data + size);
        repair(file);
    } else {
        file = picture(data, size);
    }

    PngImage img{};
    char message[600];
    if (png_decode(file.data(), file.size(), kLimit, &img, message, sizeof message) == 0) {
        check(img.pixels && img.width >= 1 && img.height >= 1 && img.width <= kLimit &&
              img.height <= kLimit);
        const size_t n = size_t(img.width) * img.height;
        check(top_bits(img.pixels, n) == 0);  // the top byte stays 0
        // libpng reads the same pixels when it accepts the file too.
        const std::vector<uint32_t> theirs = libpng_pixels(file.data(), file.size());
        check(theirs.empty() ||
              (theirs.size() == n && std::memcmp(theirs.data(), img.pixels, n * 4) == 0));
        png_free(&img);
    } else {
        check(!img.pixels && std::strlen(message) > 0);
    }
    return 0;
}
