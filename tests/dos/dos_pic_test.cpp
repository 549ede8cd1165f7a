// The PIC and PAL reader: every picture and palette of the synthetic edition
// decodes to the canvas the generator drew, hand-packed code streams walk
// the corners of the run-length and LZW stages, and each broken chunk gives
// its status with nothing of the picture left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "present/dos/dos_pic.h"
#include "tests/dos/dos_kit.h"
#include "tests/fixtures/dos_art.h"

namespace {

// Codes packed least significant bit first, each with its width.
std::vector<uint8_t> pack(const std::vector<std::pair<uint32_t, int32_t>> &codes) {
    // Bits gather at the low end of acc and leave as whole bytes, so fewer than 8 wait between
    // codes. The codes 1 and 257 at 9 bits each come out as the bytes 01 02 02.
    std::vector<uint8_t> out;
    uint64_t acc = 0;
    int32_t n = 0;
    for (const auto &[code, width] : codes) {
        acc |= uint64_t(code) << n;
        n += width;
        while (n >= 8) {
            out.push_back(uint8_t(acc));
            acc >>= 8;
            n -= 8;
        }
    }
    // The last byte is padded with zero bits above the code. A reader that wants one more code can
    // meet this padding.
    if (n > 0) out.push_back(uint8_t(acc));
    return out;
}

// Literal codes of 9 bits, one per byte.
std::vector<std::pair<uint32_t, int32_t>> literals(const std::vector<uint8_t> &bytes) {
    // Holds for at most 256 codes from the start of a stream: the code after that is 10 bits wide,
    // unless the chunk's maximum width is 9.
    std::vector<std::pair<uint32_t, int32_t>> codes;
    for (uint8_t b : bytes) codes.emplace_back(b, 9);
    return codes;
}

// A file of one picture chunk (tag X0 or X1) with the given code stream.
std::vector<uint8_t> x_chunk(uint16_t width, uint16_t height, const std::vector<uint8_t> &stream,
                             bool four_bit = false, uint8_t max_width = 11) {
    // The chunk's length field stays 0 here, as the picture's extent comes from its size and its
    // codes. Sizes are stored low byte first, and max_width is the low byte of the code word.
    std::vector<uint8_t> f{'X',
                           uint8_t(four_bit ? '1' : '0'),
                           0,
                           0,
                           uint8_t(width),
                           uint8_t(width >> 8),
                           uint8_t(height),
                           uint8_t(height >> 8),
                           max_width};
    // The first byte of the stream lands in the high byte of the code word. An empty stream
    // therefore makes a file that ends half way through that word.
    f.insert(f.end(), stream.begin(), stream.end());
    return f;
}

// What one decode gave: the status, the picture record and the test's own copy of the pixels.
// Compare against pixels, as the scratch memory is used again by the next decode.
struct Decoded {
    DosDecodeStatus status;
    DosPicture pic;
    std::vector<uint8_t> pixels;
};
Decoded decode(const std::vector<uint8_t> &file) {
    static std::vector<uint8_t> scratch(kDosPicScratch);
    Decoded d{};
    d.status = pdos_pic_decode(file.data(), uint32_t(file.size()), &d.pic, scratch.data());
    // A palette file and a refused picture have null pixels, which leaves the copy empty.
    if (d.pic.pixels != nullptr)
        d.pixels.assign(d.pic.pixels, d.pic.pixels + size_t(d.pic.width) * d.pic.height);
    return d;
}

// The size, the pixels and the palette flag must all be back at zero, so a palette read before the
// broken chunk may not show either. The status is left to the caller.
void expect_cleared(const DosPicture &p) {
    EXPECT_EQ(p.width, 0);
    EXPECT_EQ(p.height, 0);
    EXPECT_EQ(p.pixels, nullptr);
    EXPECT_EQ(p.has_palette, 0);
}

// A second reading of the X chunk, kept plain: a dictionary of whole strings,
// a bit reader over the bytes from the code word's high byte, the run-length
// rule applied to the decoded bytes; the pixel rows as they are stored.
std::vector<uint8_t> reread(const std::vector<uint8_t> &file, uint16_t *w, uint16_t *h) {
    size_t at = 0;
    // The file must hold an X0 or X1 chunk, because the search has no other end. Each step passes
    // the 4 header bytes and the length with its lowest and top three bits masked off, so a length
    // of 3 skips 2 bytes.
    while (!(file[at] == 'X' && (file[at + 1] == '0' || file[at + 1] == '1')))
        at += 4 + ((file[at + 2] | file[at + 3] << 8) & 0x1FFE);
    const bool four = file[at + 1] == '1';
    *w = uint16_t(file[at + 4] | file[at + 5] << 8);
    *h = uint16_t(file[at + 6] | file[at + 7] << 8);
    // A stated width above 11 counts as 11, and a smaller one brings the dictionary resets
    // earlier.
    const int32_t max_width = std::min<int32_t>(file[at + 8], 11);
    size_t bit = (at + 9) * 8;
    // Counted in stored bytes. A 4-bit row is rounded up to whole bytes: 3 pixels take 2 bytes, so
    // a 3 x 2 picture needs 4.
    const size_t need = size_t(four ? (*w + 1) / 2 : *w) * *h;
    std::vector<std::vector<uint8_t>> dict;
    std::vector<uint8_t> bytes, prev;
    int32_t width = 9;
    bool first = true;
    auto reset = [&] {
        // Entry 256 is there but empty, so the first string added gets number 257. Setting first
        // makes the next code add no entry, since there is no earlier string to extend.
        dict.assign(257, {});
        for (int32_t i = 0; i < 256; ++i) dict[size_t(i)] = {uint8_t(i)};
        width = 9;
        first = true;
    };
    reset();
    std::vector<uint8_t> out;
    uint8_t last = 0;
    // Index of the first decoded byte the run-length rule has not yet used. It outlives each code
    // because a 0x90 may arrive before its count does.
    size_t pending_count = 0;
    while (out.size() < need) {
        uint32_t code = 0;
        for (int32_t k = 0; k < width; ++k, ++bit)
            code |= uint32_t(file.at(bit / 8) >> (bit % 8) & 1) << k;
        // A code not in the dictionary yet means the previous string plus its own first byte,
        // whatever its number. After code 1, code 257 gives 1 1, so the two codes spell 1 1 1.
        std::vector<uint8_t> cur = code < dict.size() ? dict[code] : [&] {
            auto s = prev;
            s.push_back(prev[0]);
            return s;
        }();
        // Entry 256 of a first code is never used: a placeholder.
        if (!first) {
            // The new entry is the previous string plus the first byte of the current one. It is
            // added after the current code is resolved, which is why a code can name an entry that
            // does not exist yet.
            std::vector<uint8_t> e = prev;
            e.push_back(cur[0]);
            dict.push_back(e);
        }
        // The first code counts as number 256 though it adds nothing, so the n-th code after a
        // reset has number 255 + n.
        const size_t added = first ? 256 : dict.size() - 1;
        first = false;
        prev = cur;
        for (uint8_t b : cur) bytes.push_back(b);
        // At 9 bits the limit is 511, reached by the 256th code, so the 257th is read with 10
        // bits.
        if (int64_t(added) >= (int64_t(1) << width) - 1) ++width;
        // Growing past the maximum starts over instead: with a maximum of 9, the 257th code is
        // again 9 bits and must be a plain byte.
        if (width > max_width) reset();
        // The run-length rule on what has arrived.
        for (; pending_count < bytes.size() && out.size() < need; ++pending_count) {
            const uint8_t b = bytes[pending_count];
            if (b != 0x90) {
                out.push_back(last = b);
                continue;
            }
            if (pending_count + 1 >= bytes.size()) break;  // its count comes with the next code
            const uint8_t n = bytes[++pending_count];
            if (n == 0) {
                // The escaped 0x90 also becomes the byte that a following run repeats.
                out.push_back(last = 0x90);
                continue;
            }
            // The count includes the byte already written: 7 0x90 4 adds three more 7s. A count of
            // 1 adds 256, for 257 in all.
            for (int32_t k = 0; k < (n == 1 ? 256 : n - 1); ++k) out.push_back(last);
        }
    }
    // A run may overshoot the end of the picture, and the surplus is dropped.
    out.resize(need);
    if (!four) return out;
    std::vector<uint8_t> px;
    const size_t row = (*w + 1) / 2;
    for (size_t y = 0; y < *h; ++y)
        for (size_t x = 0; x < *w; ++x) {
            // The low half of a byte is the left pixel. With an odd width the high half of each
            // row's last byte is unused, and the next row starts on a new byte.
            const uint8_t b = out[y * row + x / 2];
            px.push_back(x % 2 ? b >> 4 : b & 15);
        }
    return px;
}

class DosPic : public DosTest {};

TEST_F(DosPic, EveryPictureAndPaletteOfTheEditionDecodesToItsDesign) {
    int32_t pictures = 0, palettes = 0, four_bit = 0;
    for (const PinnedFile &pin : pdos_pins) {
        // The pins also list files of other kinds, which this decoder is not asked to read.
        if (pin.kind != kFilePicture && pin.kind != kFilePalette) continue;
        SCOPED_TRACE(pin.name);
        const Decoded d = decode(edition_file(pin.name));
        ASSERT_EQ(d.status, kDosDecoded);
        if (pin.kind == kFilePalette) {
            ++palettes;
            EXPECT_EQ(d.pic.width, 0);
            EXPECT_EQ(d.pic.pixels, nullptr);
            ASSERT_EQ(d.pic.has_palette, 1);
            EXPECT_EQ(d.pic.first, 0);
            EXPECT_EQ(d.pic.last, 255);
            EXPECT_EQ(std::memcmp(d.pic.palette, dos_edition_palette(pin.name).data(), 768), 0);
            continue;
        }
        ++pictures;
        const DosEdCanvas c = dos_edition_canvas(pin.name, pin.size);
        four_bit += c.four_bit;
        uint16_t rw = 0, rh = 0;
        // The canvas comparison alone would miss a mistake shared by the encoder and the decoder.
        // The reader in this file works from the stored bytes and uses neither of them.
        EXPECT_EQ(reread(edition_file(pin.name), &rw, &rh), d.pixels) << "the second reading";
        EXPECT_EQ(rw, d.pic.width);
        EXPECT_EQ(rh, d.pic.height);
        EXPECT_EQ(d.pic.width, c.width);
        EXPECT_EQ(d.pic.height, c.height);
        EXPECT_EQ(d.pic.four_bit, c.four_bit ? 1 : 0);
        EXPECT_EQ(d.pic.e0, c.e0 ? 1 : 0);
        EXPECT_EQ(d.pixels, c.pixels);
        ASSERT_EQ(d.pic.has_palette, c.has_palette ? 1 : 0);
        if (c.has_palette) {
            EXPECT_EQ(d.pic.first, c.first);
            EXPECT_EQ(d.pic.last, c.last);
            EXPECT_EQ(std::memcmp(d.pic.palette, c.palette.data(), c.palette.size()), 0);
        }
    }
    // Exact counts, so a picture or palette dropped from the pins fails here instead of going
    // untested.
    EXPECT_EQ(pictures, 106);
    EXPECT_EQ(palettes, 38);
    // Without at least one 4-bit picture the checks above would pass with that path never run.
    EXPECT_GT(four_bit, 0);
}

TEST_F(DosPic, TheEncoderRoundTripsAtEveryCodeWidthAndAcrossDictionaryResets) {
    // Noise long enough to fill the dictionary several times at each width.
    DosEdCanvas c;
    c.width = 320;
    c.height = 200;
    // A fixed seed gives the same noise in each run, so a failure can be repeated.
    uint32_t x = 7;
    for (int32_t i = 0; i < 64000; ++i) {
        x = x * 1103515245u + 12345u;
        // Every third pixel can take any byte value and the others only 0 to 7, which mixes fresh
        // strings with ones that recur.
        c.pixels.push_back(uint8_t(i % 3 == 0 ? (x >> 16) : (x >> 20) & 7));
    }
    // 12 and 15 lie above the reader's cap of 11, so these two pass only if the writer stops at 11
    // as well.
    for (uint8_t w : {9, 10, 11, 12, 15}) {
        SCOPED_TRACE(int(w));
        c.max_code_width = w;
        const Decoded d = decode(dos_pic_write(c, 0));
        ASSERT_EQ(d.status, kDosDecoded);
        EXPECT_EQ(d.pixels, c.pixels);
    }
}

TEST_F(DosPic, TheRunLengthAndLzwStagesKeepTheirCorners) {
    struct Case {
        const char *what;
        uint16_t width, height;
        bool four_bit;
        uint8_t max_width;
        std::vector<std::pair<uint32_t, int32_t>> codes;
        std::vector<uint8_t> want;
    };
    // The wanted 260 bytes: one 5 and 256 repeats, then 9, the escaped 0x90 and 8.
    std::vector<uint8_t> fives(257, 5);
    fives.insert(fives.end(), {9, 0x90, 8});
    // The 256th code fills the 9-bit range. With a maximum width of 9 the dictionary then resets,
    // and the 4 is written in 9 bits as a first code.
    std::vector<std::pair<uint32_t, int32_t>> reset_then_literal(256, {3, 9});
    reset_then_literal.emplace_back(4, 9);
    std::vector<std::pair<uint32_t, int32_t>> widened(256, {3, 9});
    widened.emplace_back(257, 10);  // entry 257 is 3 3; the width is 10 from here
    std::vector<uint8_t> threes(256, 3);
    // Copied before threes grows by the two bytes that entry 257 stands for; swapping these steps
    // would spoil the wanted 257 bytes.
    std::vector<uint8_t> threes_and_4 = threes;
    threes_and_4.push_back(4);
    threes.insert(threes.end(), {3, 3});
    // In the 4-bit case 0x21 gives 1 2, 0xF3 gives 3 with its F unused, 0x54 gives 4 5 and 0x06
    // gives 6.
    const Case cases[] = {
        {"0x90 0 is the byte 0x90", 2, 1, false, 11, literals({0x90, 0, 0x90, 0}), {0x90, 0x90}},
        {"7 0x90 4 is four 7s", 4, 1, false, 11, literals({7, 0x90, 4}), {7, 7, 7, 7}},
        {"0x90 2 repeats once", 3, 1, false, 11, literals({6, 0x90, 2, 1}), {6, 6, 1}},
        {"0x90 1 is 257 bytes", 260, 1, false, 11, literals({5, 0x90, 1, 9, 0x90, 0, 8}), fives},
        {"a run goes on across rows", 3, 2, false, 11, literals({4, 0x90, 6}), {4, 4, 4, 4, 4, 4}},
        {"a code one past the dictionary", 3, 1, false, 11, {{1, 9}, {257, 9}}, {1, 1, 1}},
        // 300 stands for entry 257 (A A); the next entry, 258, extends that
        // entry by B, so 258 spells A A B.
        {"a code far past the dictionary is the next entry",
         7,
         1,
         false,
         11,
         {{65, 9}, {300, 9}, {66, 9}, {258, 9}},
         {65, 65, 65, 66, 65, 65, 66}},
        {"4-bit pixels, odd width",
         3,
         2,
         true,
         11,
         literals({0x21, 0xF3, 0x54, 0x06}),
         {1, 2, 3, 4, 5, 6}},
        {"width 9 resets after 256 codes", 257, 1, false, 9, reset_then_literal, threes_and_4},
        {"width 10 widens after 256 codes", 258, 1, false, 10, widened, threes},
        {"a width above 11 means 11", 258, 1, false, 200, widened, threes},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const Decoded d =
            decode(x_chunk(k.width, k.height, pack(k.codes), k.four_bit, k.max_width));
        ASSERT_EQ(d.status, kDosDecoded);
        EXPECT_EQ(d.pic.four_bit, k.four_bit ? 1 : 0);
        EXPECT_EQ(d.pixels, k.want);
    }
}

TEST_F(DosPic, BrokenCodeStreamsAreRefusedAndLeaveNothing) {
    std::vector<std::pair<uint32_t, int32_t>> reset_then_entry(256, {3, 9});
    reset_then_entry.emplace_back(257, 9);  // the dictionary was just reset
    struct Case {
        const char *what;
        std::vector<uint8_t> file;
        DosDecodeStatus want;
    };
    // Eight 9-bit codes fill 9 bytes exactly, so that stream ends between codes and counts as
    // truncated. In 1, 0, 0xFF two codes use 18 of 24 bits and give three pixels; the fourth needs
    // 9 bits and finds 6, which counts as a bad code.
    const Case cases[] = {
        {"a first code above 255", x_chunk(2, 1, pack({{300, 9}, {1, 9}})), kDosBadLzw},
        {"entry 256 after the first code", x_chunk(2, 1, pack({{5, 9}, {256, 9}})), kDosBadLzw},
        {"an entry after a reset", x_chunk(258, 1, pack(reset_then_entry), false, 9), kDosBadLzw},
        {"the stream ends", x_chunk(10, 10, pack(literals({1, 2, 3, 4, 5, 6, 7, 8}))),
         kDosTruncated},
        {"a code cut by the end", x_chunk(4, 1, {1, 0, 0xFF}), kDosBadLzw},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const Decoded d = decode(k.file);
        EXPECT_EQ(d.status, k.want);
        expect_cleared(d.pic);
    }
    // Every cut of a real picture is refused as truncated or as a bad code.
    const std::vector<uint8_t> full = dos_pic_write(dos_edition_canvas("SP257.PIC", 12779), 0);
    // Starts with the empty file and stays below the full size, since the whole picture would
    // decode. Which status comes back depends on where the cut falls, so both are accepted.
    for (size_t cut = 0; cut < full.size(); cut += 97) {
        const Decoded d = decode(std::vector<uint8_t>(full.begin(), full.begin() + long(cut)));
        EXPECT_TRUE(d.status == kDosTruncated || d.status == kDosBadLzw) << cut;
        expect_cleared(d.pic);
    }
}

// The picture's last code ends what is told: a broken code after it, or the
// stream's end inside or after it, is refused only when a picture needs more.
TEST_F(DosPic, NothingPastThePicturesLastCodeIsTold) {
    std::vector<std::pair<uint32_t, int32_t>> then_256 = literals({1, 2, 3, 4, 5, 6, 7, 8});
    then_256.emplace_back(256, 9);
    struct Case {
        const char *what;
        std::vector<uint8_t> stream;
        uint16_t more_width;  // a picture of more_width x 2 needs the code after
        DosDecodeStatus past;
    };
    // The 4 x 2 picture is complete after eight codes. Widths 5 and 6 ask for 10 and 12 pixels
    // from the same stream. Nine codes take 81 bits in 11 bytes, so a tenth would find only the 7
    // bits of padding.
    const Case cases[] = {
        {"entry 256 next", pack(then_256), 5, kDosBadLzw},
        {"the end inside the next code", pack(literals({1, 2, 3, 4, 5, 6, 7, 8, 9})), 6,
         kDosBadLzw},
        {"the end before the next code", pack(literals({1, 2, 3, 4, 5, 6, 7, 8})), 5,
         kDosTruncated},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const Decoded d = decode(x_chunk(4, 2, k.stream));
        ASSERT_EQ(d.status, kDosDecoded);
        EXPECT_EQ(d.pixels, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
        const Decoded more = decode(x_chunk(k.more_width, 2, k.stream));
        EXPECT_EQ(more.status, k.past);
        expect_cleared(more.pic);
    }
}

TEST_F(DosPic, ChunksAreWalkedAndCheckedAsTheFormatSays) {
    const std::vector<uint8_t> pal = dos_pal_write(dos_edition_palette("HILL.PAL"));
    const std::vector<uint8_t> tiny = x_chunk(2, 1, pack(literals({8, 9})));
    // The length is given apart from the data, so a case can state a length that its data does not
    // match.
    auto chunk = [](char a, char b, uint16_t length, std::vector<uint8_t> data) {
        std::vector<uint8_t> f{uint8_t(a), uint8_t(b), uint8_t(length), uint8_t(length >> 8)};
        f.insert(f.end(), data.begin(), data.end());
        return f;
    };
    auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // First colour 2, last colour 3, then three bytes for each: 2 + 2 x 3 makes the length 8.
    const std::vector<uint8_t> m0 = chunk('M', '0', 8, {2, 3, 1, 2, 3, 4, 5, 6});
    std::vector<uint8_t> m0_771 = chunk('M', '0', 771, std::vector<uint8_t>(770, 0));
    // Byte 5 is the last colour, after the 4 header bytes and the first colour. The range 0 to 255
    // needs 770 bytes, which are all there, and the skip drops the odd one, so only the length of
    // 771 can cause the refusal.
    m0_771[5] = 255;
    struct Case {
        const char *what;
        std::vector<uint8_t> file;
        DosDecodeStatus want;
    };
    // Most of the broken chunks are followed by a good picture, so a reader that merely skipped
    // them would decode it and fail the case. The 6145 case carries 6144 bytes, the even part, to
    // keep that picture in line.
    const Case cases[] = {
        {"one byte", {'X'}, kDosTruncated},
        {"no picture chunk", m0, kDosTruncated},
        {"a length cut short", {'E', '0', 4}, kDosTruncated},
        {"data past the end", chunk('E', '0', 10, {1, 2}), kDosTruncated},
        {"a chunk above 6144", join(chunk('Q', '7', 6145, std::vector<uint8_t>(6144)), tiny),
         kDosBadPicChunk},
        {"M0 of length 771", join(m0_771, tiny), kDosBadPicChunk},
        {"a second M0", join(join(m0, m0), tiny), kDosBadPicChunk},
        {"M0 of length 0", join(chunk('M', '0', 0, {}), tiny), kDosBadPicChunk},
        {"M0 last below first", join(chunk('M', '0', 8, {3, 2, 1, 2, 3, 4, 5, 6}), tiny),
         kDosBadPicChunk},
        {"M0 too short for its range", join(chunk('M', '0', 6, {2, 3, 1, 2, 3, 4}), tiny),
         kDosBadPicChunk},
        {"width 321", x_chunk(321, 1, {0}), kDosBadPicSize},
        {"height 201", x_chunk(1, 201, {0}), kDosBadPicSize},
        {"width 0, height 5", x_chunk(0, 5, {0}), kDosBadPicSize},
        {"size cut short", {'X', '0', 0, 0, 5, 0, 1}, kDosTruncated},
        {"no code word", {'X', '0', 0, 0, 5, 0, 1, 0}, kDosTruncated},
        // The size and code word must be in the file before the size is judged.
        {"width 321 without its code word", {'X', '0', 0, 0, 0x41, 1, 1, 0}, kDosTruncated},
        {"width 0, height 5, half a code word", x_chunk(0, 5, {}), kDosTruncated},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const Decoded d = decode(k.file);
        EXPECT_EQ(d.status, k.want);
        expect_cleared(d.pic);
    }

    // A PAL file: all 256 colours and no pixels, its 0 x 0 chunk without a code word.
    Decoded d = decode(pal);
    ASSERT_EQ(d.status, kDosDecoded);
    EXPECT_EQ(d.pic.width, 0);
    EXPECT_EQ(d.pic.pixels, nullptr);
    EXPECT_EQ(d.pic.has_palette, 1);
    DosDac dac;
    pdos_pal_dac(&d.pic, &dac);
    EXPECT_EQ(std::memcmp(dac.colours, dos_edition_palette("HILL.PAL").data(), 768), 0);

    // An odd length skips its even part only; E0 is noted; other chunks are skipped.
    const std::vector<uint8_t> odd =
        join(join(join(chunk('E', '0', 3, {0xAA, 0xBB}), chunk('Z', '9', 2, {1, 1})), m0), tiny);
    // The E0 chunk claims 3 bytes but holds 2. Were the odd byte skipped too, the walk would miss
    // the header of Z9 and all that follows.
    d = decode(odd);
    ASSERT_EQ(d.status, kDosDecoded);
    EXPECT_EQ(d.pic.e0, 1);
    EXPECT_EQ(d.pic.first, 2);
    EXPECT_EQ(d.pic.last, 3);
    // The palette is indexed from the first colour: entry 1 is colour 3, and its third byte is the
    // 6 that ends the M0 data.
    EXPECT_EQ(d.pic.palette[1][2], 6);
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{8, 9}));
    // Cleared because it still holds the colours of HILL.PAL, which would hide whether colour 4
    // was written.
    dac = DosDac{};
    pdos_pal_dac(&d.pic, &dac);
    // In the DAC the index is absolute: colour 3 starts at byte 9, so its third byte is 11. Colour
    // 4 lies outside the range 2 to 3 and must stay 0.
    EXPECT_EQ(dac.colours[3 * 3 + 2], 6);
    EXPECT_EQ(dac.colours[3 * 4], 0);
}

}  // namespace
