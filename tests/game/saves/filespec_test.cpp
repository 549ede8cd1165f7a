// The file layer: pieces of at most 32 KiB that never cross the end of a
// 64 KiB tile, reads that end early at the end of a file, the length without
// moving the position, a handle kept after a close, a failed open that
// leaves the record alone, and a name longer than the record cut.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "rt/rt_io.h"
#include "tests/game/saves/saves_kit.h"

namespace filespec_test_cpp {

using namespace gv;

class FileSpecTest : public SavesTest {
  protected:
    std::vector<uint8_t> pattern(size_t n, uint32_t seed) {
        std::vector<uint8_t> v(n);
        for (size_t i = 0; i < n; ++i) v[i] = uint8_t((i * 7 + seed) ^ (i >> 9));
        return v;
    }
    // A locked block of n bytes (over several tiles when n is large).
    uint32_t huge_block(uint32_t n) {
        const uint16_t h = call_pascal(kSite, API_GlobalAlloc, uint16_t{0x42}, n);
        return call_pascal(kSite, API_GlobalLock, h);
    }
    std::vector<uint8_t> huge_bytes(uint32_t p, uint32_t n) {
        std::vector<uint8_t> v(n);
        for (uint32_t i = 0; i < n; ++i) v[i] = hp_rd8(p, int32_t(i));
        return v;
    }
    // The byte counts the run-time's read or write was asked for.
    std::vector<uint32_t> counts(const char *name) {
        std::vector<uint32_t> v;
        for (const GameCall &c : calls())
            if (c.name == name) v.push_back(c.args.at(2));
        return v;
    }
    int16_t open(uint32_t s, uint16_t flags) {
        const uint32_t handle = block(2);
        return call_c(kSite, OpenFileSpec, s, int16_t(flags), handle);
    }
};

TEST_F(FileSpecTest, ReadsGoInPiecesAndEndEarlyAtTheEndOfTheFile) {
    watch(FR_rt_read, {2, 4, 2});
    struct Case {
        const char *what;
        uint32_t file_bytes;
        uint32_t asked;
        uint32_t buffer_offset;  // where in the block the reading starts
        std::vector<uint32_t> pieces;
        uint32_t total;
    };
    const Case cases[] = {
        {"a short file (a read gives 0 at the end)", 100, 468, 0, {468, 368}, 100},
        {"a saved game's size", 107194, 107194, 0, {32768, 32768, 32768, 8890}, 107194},
        {"a start off a piece's bound", 70000, 70000, 0x9000, {28672, 32768, 8560}, 70000},
        {"nothing asked", 10, 0, 0, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> data = pattern(c.file_bytes, c.file_bytes);
        write_file("READ.DAT", data);
        const uint32_t s = file_ref("READ.DAT");
        ASSERT_EQ(open(s, 0x8001), 0);
        const uint32_t start =
            hp_add(huge_block(c.asked + c.buffer_offset + 16), int32_t(c.buffer_offset));
        const uint32_t total = block(4);
        mem_wr32(total, 0xDEAD);
        const size_t before = counts("rt_read").size();
        EXPECT_EQ(call_c(kSite, ReadFileSpec, s, int32_t(c.asked), start, total), 0);
        const std::vector<uint32_t> all = counts("rt_read");
        EXPECT_EQ(std::vector<uint32_t>(all.begin() + long(before), all.end()), c.pieces);
        EXPECT_EQ(mem_rd32(total), c.total);
        EXPECT_EQ(huge_bytes(start, c.total),
                  std::vector<uint8_t>(data.begin(), data.begin() + c.total));
        EXPECT_EQ(call_c(kSite, CloseFileSpec, s), 0);
    }
}

TEST_F(FileSpecTest, WritesGoInPiecesAndReportTheBytesWritten) {
    watch(FR_rt___write, {2, 4, 2});
    const std::vector<uint8_t> data = pattern(40000, 3);
    const uint32_t p = huge_block(40000);
    for (uint32_t i = 0; i < 40000; ++i) hp_wr8(p, int32_t(i), data[i]);
    const uint32_t s = file_ref("WRITE.DAT");
    ASSERT_EQ(open(s, 0x8302), 0);
    const uint32_t written = block(4);
    EXPECT_EQ(call_c(kSite, WriteFileSpec, s, int32_t{40000}, p, written), 0);
    EXPECT_EQ(counts("rt___write"), (std::vector<uint32_t>{32768, 7232}));
    EXPECT_EQ(mem_rd32(written), 40000u);
    EXPECT_EQ(call_c(kSite, CloseFileSpec, s), 0);
    EXPECT_EQ(read_file("WRITE.DAT"), data);

    // A file open for reading takes no bytes: failure, nothing counted.
    const uint32_t r = file_ref("WRITE.DAT");
    ASSERT_EQ(open(r, 0x8001), 0);
    mem_wr32(written, 77);
    EXPECT_EQ(call_c(kSite, WriteFileSpec, r, int32_t{10}, p, written), 1);
    EXPECT_EQ(mem_rd32(written), 0u);
    call_c(kSite, CloseFileSpec, r);
    EXPECT_EQ(read_file("WRITE.DAT"), data);
}

TEST_F(FileSpecTest, TheLengthLeavesThePositionAndAClosedHandleStays) {
    write_file("OLD.SAV", pattern(101856, 1));
    const uint32_t s = file_ref("OLD.SAV");
    ASSERT_EQ(open(s, 0x8001), 0);
    const uint16_t handle = FileSpec{s}.handle();
    const uint32_t size = block(4);
    EXPECT_EQ(call_c(kSite, GetFileSpecEOF, s, size), 0);
    EXPECT_EQ(mem_rd32(size), 101856u);
    EXPECT_EQ(call_c(kSite, rt_lseek, int16_t(handle), int32_t{0}, int16_t{1}), 0)
        << "the position is where it was";
    EXPECT_EQ(call_c(kSite, CloseFileSpec, s), 0);
    EXPECT_EQ(FileSpec{s}.handle().get(), handle);
    // Closed: the length cannot be had, and a second close fails.
    EXPECT_EQ(call_c(kSite, GetFileSpecEOF, s, size), 1);
    EXPECT_EQ(mem_rd32(size), 0xFFFFFFFFu);
    EXPECT_EQ(call_c(kSite, CloseFileSpec, s), 1);
}

TEST_F(FileSpecTest, OpeningAndCreating) {
    // A missing file: the open fails and the record keeps its handle.
    const uint32_t s = file_ref("MISSING.SAV");
    FileSpec{s}.handle() = 0x1234;
    EXPECT_EQ(open(s, 0x8001), 1);
    EXPECT_EQ(FileSpec{s}.handle().get(), 0x1234);
    // Created empty (an existing file emptied), and closed again.
    write_file("NEW.TXT", {1, 2, 3});
    const uint32_t c = file_ref("NEW.TXT");
    EXPECT_EQ(call_c(kSite, CreateFileSpec, c, int16_t{1}), 0);
    EXPECT_TRUE(read_file("NEW.TXT").empty());
    EXPECT_EQ(call_c(kSite, CloseFileSpec, c), 1) << "CreateFileSpec closed it";
    // The handle comes back in the word given, too.
    const uint32_t handle = block(2);
    ASSERT_EQ(call_c(kSite, OpenFileSpec, c, int16_t(0x8004), handle), 0);
    EXPECT_EQ(mem_rd16(handle), FileSpec{c}.handle().get());
    call_c(kSite, CloseFileSpec, c);
    EXPECT_EQ(call_c(kSite, DeleteFileSpecStub, c), 1);
    EXPECT_TRUE(file_exists("NEW.TXT"));
}

TEST_F(FileSpecTest, ANameIsCopiedWithItsLengthAndALongOneIsCut) {
    const uint32_t s = block(FileSpec::kSize + 16);
    mem_fill(s, 0xAA, FileSpec::kSize + 16);
    EXPECT_EQ(call_c(kSite, MakeFileSpec, text("GAME1.SAV"), s), 0);
    EXPECT_EQ(FileSpec{s}.pathLength().get(), 9);
    EXPECT_EQ(read_text(FileSpec{s}.path().addr), "GAME1.SAV");
    const std::string long_name(300, 'N');
    EXPECT_EQ(call_c(kSite, MakeFileSpec, text(long_name), s), 0);
    EXPECT_EQ(FileSpec{s}.pathLength().get(), 257);
    EXPECT_EQ(read_text(FileSpec{s}.path().addr), long_name.substr(0, 257));
    EXPECT_EQ(mem_rd8(s + FileSpec::kSize), 0xAA) << "nothing written past the record";
}

}  // namespace filespec_test_cpp
