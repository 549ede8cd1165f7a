/*
 * Exercises the Windows file calls with paths and buffers in emulated memory, and compares their
 * results with the host files. The short calls report a failed transfer as 0xFFFF, while the huge
 * ones take 32-bit counts, report -1 and work in pieces that stop at the 64 KiB tiles of a large
 * block. Buffers above 64 KiB come from GlobalAlloc and are stepped through with hp_add, because
 * adding to the offset alone would wrap inside one selector.
 */
#include <string>
#include <vector>

#include "platform/vm/vm_block.h"
#include "platform/w16/kernel/kernel_calls.h"
#include "platform/w16/kernel/kernel_file.h"
#include "platform/w16/kernel/kernel_global.h"
#include "tests/support/machine_test.h"

namespace kernel_file_test_cpp {

using FileTest = MachineTest;

// A linear congruential generator with a fixed seed, so each run sees the same bytes. Bits 16 to
// 23 are used because the low bits of such a generator repeat after a short period, which could
// hide tiles that were swapped.
std::string pattern(size_t n) {
    std::string s(n, '\0');
    uint32_t x = 12345;
    for (char &c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    return s;
}

TEST_F(FileTest, OpenReadWriteSeekClose) {
    put_file("Prefs.Dat", "0123456789");
    int16_t h = w16__lopen(text("PREFS.DAT"), 2);
    ASSERT_EQ(h, 5);
    uint32_t buf = vm_addr(kTextSel, 0x1000);
    EXPECT_EQ(w16__lread(h, buf, 4), 4);
    EXPECT_EQ(bytes_at(buf, 4), "0123");
    // Two back from the end of ten bytes is 8. Writing "AB" there overwrites the last two bytes
    // and leaves the position at 10.
    EXPECT_EQ(w16__llseek(h, -2, 2), 8);
    mem_write_bytes(buf, "AB", 2);
    EXPECT_EQ(w16__lwrite(h, buf, 2), 2);
    EXPECT_EQ(w16__llseek(h, 0, 1), 10);
    EXPECT_EQ(w16__llseek(h, 5, 0), 5);
    EXPECT_EQ(w16__lwrite(h, buf, 0), 0);  // truncates here
    EXPECT_EQ(w16__lclose(h), 0);
    EXPECT_EQ(file("Prefs.Dat"), "01234");
}

TEST_F(FileTest, FailuresGiveTheWindowsFailureValues) {
    put_file("A.TXT", "a");
    uint32_t buf = vm_addr(kTextSel, 0x1000);
    EXPECT_EQ(w16__lopen(text("MISSING.DAT"), 0), -1);
    EXPECT_EQ(w16__lopen(text("*.DAT"), 0), -1);
    EXPECT_EQ(w16__lopen(text("A.TXT"), 3), -1);
    EXPECT_EQ(w16__lcreat(text("..\\OUT.TXT"), 0), -1);
    EXPECT_FALSE(root.exists("OUT.TXT"));
    EXPECT_EQ(w16__lread(9, buf, 1), 0xFFFF);
    EXPECT_EQ(w16__lwrite(9, buf, 1), 0xFFFF);
    EXPECT_EQ(w16__llseek(9, 0, 0), -1);
    EXPECT_EQ(w16__lclose(9), -1);
    EXPECT_EQ(w16__hread(9, buf, 10), -1);
    EXPECT_EQ(w16__hwrite(9, buf, 10), -1);
    // From here the handle is valid, so the failures come from the origin, the access mode and the
    // negative count.
    int16_t h = w16__lopen(text("A.TXT"), 0);
    EXPECT_EQ(w16__llseek(h, 0, 3), -1);
    EXPECT_EQ(w16__lwrite(h, buf, 1), 0xFFFF);  // read-only handle
    EXPECT_EQ(w16__hread(h, buf, -1), -1);
    EXPECT_EQ(file("A.TXT"), "a");
}

TEST_F(FileTest, CreateTruncatesAndGivesAHandle) {
    put_file("Hall.Dat", "old");
    int16_t h = w16__lcreat(text("hall.dat"), 0);
    ASSERT_GE(h, 5);
    EXPECT_EQ(file("Hall.Dat"), "");
    uint32_t buf = text("new", 0x1000);
    EXPECT_EQ(w16__lwrite(h, buf, 3), 3);
    EXPECT_EQ(w16__lclose(h), 0);
    EXPECT_EQ(file("Hall.Dat"), "new");
}

TEST_F(FileTest, LongTransferPieces) {
    // 70,000 bytes from offset 0: 0xFFFF, then 1 up to the tile's end, then the rest.
    std::vector<int32_t> pieces;
    uint16_t off = 0;
    for (int32_t left = 70000; left > 0;) {
        int32_t p = kernel_long_piece(off, left);
        pieces.push_back(p);
        // The offset wraps to 16 bits: 0xFFFF + 1 becomes 0, the start of the next tile, where
        // 70000 - 65536 = 4464 bytes remain.
        off = static_cast<uint16_t>(off + p);
        left -= p;
    }
    EXPECT_EQ(pieces, (std::vector<int32_t>{0xFFFF, 1, 4464}));
    // A piece is the smallest of the bytes left, the distance to the tile's end and 0xFFFF. From
    // 0x8000 the tile has 0x8000 bytes left; at offset 0 a full 0x10000 is cut to 0xFFFF, since it
    // would be 0 as a 16-bit count.
    EXPECT_EQ(kernel_long_piece(0x8000, 70000), 0x8000);
    EXPECT_EQ(kernel_long_piece(0xFFFF, 70000), 1);
    EXPECT_EQ(kernel_long_piece(0x10, 100), 100);
    EXPECT_EQ(kernel_long_piece(0, 0x10000), 0xFFFF);
}

TEST_F(FileTest, HreadAndHwriteSpanTiles) {
    std::string data = pattern(200000);
    put_file("MAP.DAT", data);
    uint16_t hb = w16_GlobalAlloc(0, 200000);
    uint32_t buf = w16_GlobalLock(hb);
    int16_t h = w16__lopen(text("MAP.DAT"), 0);
    EXPECT_EQ(w16__hread(h, buf, 70000), 70000);
    // The second read starts inside the second tile, at offset 4464, and continues where the first
    // left the file.
    EXPECT_EQ(w16__hread(h, hp_add(buf, 70000), 130000), 130000);
    std::string back(200000, '\0');
    for (int i = 0; i < 4; ++i) {
        // Each copy stays within one tile: three full ones, then the last 3392 bytes.
        uint32_t n = i < 3 ? 65536 : 200000 - 3 * 65536;
        mem_read_bytes(hp_add(buf, i * 65536), back.data() + i * 65536, n);
    }
    // A plain truth check keeps a failure from printing 200,000 bytes.
    EXPECT_TRUE(back == data);
    EXPECT_EQ(w16__hread(h, buf, 10), 0);  // at the end
    w16__lclose(h);

    h = w16__lcreat(text("COPY.DAT"), 0);
    // Starting at offset 3 shifts the pieces against the file: the first runs to the tile's end
    // with 65533 bytes. The copy must equal the data without its first three bytes.
    EXPECT_EQ(w16__hwrite(h, hp_add(buf, 3), 199997), 199997);
    w16__lclose(h);
    EXPECT_TRUE(file("COPY.DAT") == data.substr(3));
}

TEST_F(FileTest, HreadStopsAtAShortPiece) {
    std::string data = pattern(66000);
    put_file("A.DAT", data);
    uint16_t hb = w16_GlobalAlloc(0, 140000);
    uint32_t buf = w16_GlobalLock(hb);
    int16_t h = w16__lopen(text("A.DAT"), 0);
    // The pieces read 65535, 1 and then 464 bytes. The last is shorter than asked for, so the
    // transfer ends there and returns the sum, 66000, not the count requested.
    EXPECT_EQ(w16__hread(h, buf, 140000), 66000);
    EXPECT_EQ(mem_rd8(hp_add(buf, 65999)), static_cast<uint8_t>(data[65999]));
    EXPECT_EQ(mem_rd8(hp_add(buf, 66000)), 0);
}

TEST_F(FileTest, HwriteOfZeroBytesTruncates) {
    put_file("A.DAT", "0123456789");
    int16_t h = w16__lopen(text("A.DAT"), 2);
    EXPECT_EQ(w16__llseek(h, 4, 0), 4);
    // A count of zero leaves no piece to transfer, yet a write still has to be made, because it is
    // what cuts the file at position 4.
    EXPECT_EQ(w16__hwrite(h, vm_addr(kTextSel, 0), 0), 0);
    EXPECT_EQ(file("A.DAT"), "0123");
    EXPECT_EQ(w16__hread(h, vm_addr(kTextSel, 0), 0), 0);
}

}  // namespace kernel_file_test_cpp
