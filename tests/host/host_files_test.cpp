/*
 * Exercises the file layer the game uses, against real files in a fresh folder: opening through
 * numbered slots, matching names without regard to case, listing, and replacing a file without
 * losing the old one. The fixture sets the data folder before each of its tests, and then the
 * calls under test take paths relative to it. Results are checked from both sides, by what the
 * calls return and by what the disk or the shared slot table `g_files` holds afterwards. The path
 * rules that need no disk are tested apart, with tables of names and a comparison against
 * `fnmatch`.
 */
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/host/host_files.h"
#include "platform/host/host_paths.h"
#include "tests/support/fifo_probe.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zan_test.h"

namespace host_files_test_cpp {

namespace fs = std::filesystem;

// Every test works in a fresh data folder of its own.
class HostFiles : public ZanTest {
  protected:
    TempDir dir;
    // The base set-up runs first, then the folder is set. That call also readies the slot table,
    // so a test that wants the state before it has to call `host_files_reset` itself. A failed
    // ASSERT here makes googletest skip the test body.
    void SetUp() override {
        ZanTest::SetUp();
        ASSERT_EQ(hm_set_datadir(dir.path().c_str()), 0);
    }
    // Names in the data folder as stored on disk, sorted.
    std::vector<std::string> names(const std::string &sub = "") const {
        // These are the raw names, hidden files and folders included, so a leftover the game's own
        // listing would not show still fails a test. The iterator promises no order, hence the
        // sort.
        std::vector<std::string> out;
        for (const auto &e : fs::directory_iterator(sub.empty() ? dir.path() : dir.at(sub)))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Reads once, from the current position, at most 256 bytes. A failed read is reported and
    // gives an empty string, because -1 converted to a size would ask for a huge one.
    std::string read_slot(int32_t slot) {
        std::string s(256, '\0');
        int32_t n = host_file_read(slot, s.data(), static_cast<uint32_t>(s.size()));
        EXPECT_GE(n, 0);
        s.resize(n < 0 ? 0 : static_cast<size_t>(n));
        return s;
    }
    // Only the first n entries are taken, n being the count returned, so a call that finds nothing
    // gives an empty list. The array has exactly `max` entries, the same number the call is told.
    std::vector<std::string> list(const char *sub, const char *pattern, int32_t max = 64) {
        std::vector<HostDirEntry> entries(static_cast<size_t>(max));
        int32_t n = host_dir_list(sub, pattern, entries.data(), max);
        std::vector<std::string> out;
        for (int32_t i = 0; i < n; ++i) out.emplace_back(entries[static_cast<size_t>(i)].name);
        return out;
    }
};

// Both names fold to the same one, so the choice needs a fixed rule rather than the order the
// folder happens to give. 'A' is 0x41 and 'a' is 0x61, so "ZANOV1.SAV" comes before "Zanov1.sav".
// The two files can only exist side by side where the disk tells case apart.
TEST_F(HostFiles, SameNameInTwoCasesOpensTheByteWiseSmallest) {
    dir.write("Zanov1.sav", "mixed");
    dir.write("ZANOV1.SAV", "upper");
    int32_t slot = host_file_open("zanov1.sav", 0, 0, 0);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(read_slot(slot), "upper");
}

TEST_F(HostFiles, GameNameFindsTheFileWhateverItsCaseOnDisk) {
    dir.write("Zanov1.sav", "mixed");
    dir.write("sub/File.dat", "deep");
    // Either slash separates folders, a doubled one counts as one, and a "." component is dropped,
    // so the last four spellings all reach sub/File.dat. Folder names are matched without regard
    // to case, just like file names.
    struct Case {
        const char *dos;
        const char *content;
    } cases[] = {{"ZANOV1.SAV", "mixed"},
                 {"SUB\\FILE.DAT", "deep"},
                 {"sub/file.DAT", "deep"},
                 {"SUB\\\\FILE.DAT", "deep"},
                 {"Sub\\.\\File.Dat", "deep"}};
    for (const Case &c : cases) {
        int32_t slot = host_file_open(c.dos, 0, 0, 0);
        ASSERT_GE(slot, 0) << c.dos;
        EXPECT_EQ(read_slot(slot), c.content) << c.dos;
        EXPECT_EQ(host_file_close(slot), 0);
        EXPECT_EQ(host_file_exists(c.dos), 1) << c.dos;
    }
}

TEST_F(HostFiles, CreatingKeepsTheGamesNameOrReusesAnExistingOne) {
    // The numbers after the name are the access (0 reads, 1 writes, 2 does both), whether to
    // create a missing file, and whether to empty an existing one.
    int32_t slot = host_file_open("NEW.DAT", 1, 1, 1);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(host_file_write(slot, "abc", 3), 3);
    host_file_close(slot);
    EXPECT_EQ(names(), std::vector<std::string>{"NEW.DAT"});

    slot = host_file_open("new.dat", 1, 1, 1);  // with truncate: empties NEW.DAT
    ASSERT_GE(slot, 0);
    host_file_close(slot);
    EXPECT_EQ(names(), std::vector<std::string>{"NEW.DAT"});
    EXPECT_EQ(dir.read("NEW.DAT"), "");

    // A folder that does not exist is not made: the file cannot be created.
    EXPECT_EQ(host_file_open("NEWDIR\\FILE.DAT", 1, 1, 0), -1);
    dir.mkdir("Saves");
    // "SAVES" finds the folder stored as "Saves", while the new file takes its name exactly as the
    // game spelled it.
    slot = host_file_open("SAVES\\Game1.SAV", 2, 1, 0);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(names("Saves"), std::vector<std::string>{"Game1.SAV"});
}

TEST_F(HostFiles, RefusedPathsNeverReachTheFileSystem) {
    dir.write("FILE.DAT", "x");
    dir.mkdir("DIR");
    // The longest path accepted has 127 bytes. One more is refused, so the pair tests both sides
    // of the limit. The strings are named variables because the tables below keep pointers into
    // them.
    const std::string p127(127, 'A'), p128(128, 'A');
    // The groups are drive letters and rooted paths, ".." wherever it stands (even inside "A..B"),
    // wildcards and reserved signs, device names in any component, control bytes, bytes beyond
    // ASCII, the empty path and one that is too long.
    const char *refused[] = {"C:FILE.DAT",   "\\FILE.DAT",  "/FILE.DAT",
                             "..\\FILE.DAT", "A..B",        "DIR\\..\\FILE.DAT",
                             "FILE?.DAT",    "FILE*.DAT",   "F|LE.DAT",
                             "F<LE",         "F>LE",        "\"FILE\"",
                             "NUL",          "nul.txt",     "DIR\\COM1\\X",
                             "Con.txt",      "LPT1.DAT",    "aux  .x",
                             "PRN",          "com9",        "FILE\x01.DAT",
                             "FIL\x7F",      "caf\xE9.DAT", "",
                             p128.c_str()};
    const std::vector<std::string> before = names();
    for (const char *p : refused) {
        // Create and empty are both asked for, so a path that slipped through would add a name to
        // the folder or wipe FILE.DAT. The two checks after the loop would show either.
        EXPECT_EQ(host_file_open(p, 2, 1, 1), -1) << p;
        EXPECT_EQ(host_file_exists(p), 0) << p;
        EXPECT_EQ(host_file_delete(p), -1) << p;
    }
    EXPECT_EQ(names(), before);
    EXPECT_EQ(host_file_open(nullptr, 0, 0, 0), -1);
    EXPECT_EQ(dir.read("FILE.DAT"), "x");

    // Near misses that must stay usable: the device numbers run from 1 to 9, so COM0 and COM10 are
    // plain names, and a space inside a name is allowed.
    const char *accepted[] = {"COM0.DAT", "COM10", "CONX", ".CON", "A B.TXT", p127.c_str()};
    for (const char *p : accepted) {
        int32_t slot = host_file_open(p, 1, 1, 0);
        EXPECT_GE(slot, 0) << p;
        host_file_close(slot);
        EXPECT_EQ(host_file_exists(p), 1) << p;
    }
}

// Only the part before the first dot counts, without its trailing spaces and in any case: "aux
// .x" gives "aux" and "lpt9.a.b" gives "lpt9". "NUL X" is no device because its space is inside
// the name, and byte 0xA0 is not trimmed as a space would be.
TEST(HostPaths, DeviceNames) {
    struct Case {
        const char *component;
        bool device;
    } cases[] = {{"nul", true},    {"Con.txt", true}, {"LPT1.DAT", true}, {"aux  .x", true},
                 {"com9", true},   {"PRN.", true},    {"COM0", false},    {"COM10", false},
                 {"CONX", false},  {".CON", false},   {"CO", false},      {"LPT", false},
                 {"NUL X", false}, {"", false},       {"AUX\xA0", false}, {"lpt9.a.b", true}};
    for (const Case &c : cases)
        EXPECT_EQ(is_device_name(c.component, std::strlen(c.component)), c.device) << c.component;
}

TEST_F(HostFiles, SixtyFifthOpenFailsAndTheLowestFreeSlotIsReused) {
    dir.write("A.DAT", "a");
    // Each open must return exactly i, which shows that slots are given out in rising order and
    // that one file may be open many times at once.
    for (int32_t i = 0; i < kHostFileSlots; ++i) ASSERT_EQ(host_file_open("A.DAT", 0, 0, 0), i);
    EXPECT_EQ(host_file_open("A.DAT", 0, 0, 0), -1);
    // Slot 40 is freed before slot 7, yet 7 is handed out first: the lowest free number wins, not
    // the one freed earliest.
    EXPECT_EQ(host_file_close(40), 0);
    EXPECT_EQ(host_file_close(7), 0);
    EXPECT_EQ(host_file_open("A.DAT", 0, 0, 0), 7);
    EXPECT_EQ(host_file_open("A.DAT", 0, 0, 0), 40);
    // Closing everything marks each entry -1, the value of a free slot, so the next open starts
    // again at 0.
    close_files();
    for (int32_t fd : g_files) EXPECT_EQ(fd, -1);
    EXPECT_EQ(host_file_open("A.DAT", 0, 0, 0), 0);
}

TEST_F(HostFiles, FolderOrVanishedFileIsNotOpenedAndTakesNoSlot) {
    dir.mkdir("Folder");
    dir.write("GONE.DAT", "x");
    EXPECT_EQ(host_file_open("FOLDER", 0, 0, 0), -1);
    EXPECT_EQ(host_file_exists("FOLDER"), 0);
    EXPECT_EQ(host_file_delete("FOLDER"), -1);
    EXPECT_TRUE(dir.exists("Folder"));

    // This lookup succeeds first, so the name is already known when the file is removed. The calls
    // after the removal must notice the change and not answer from the earlier listing.
    EXPECT_EQ(host_file_exists("gone.dat"), 1);
    fs::remove(dir.at("GONE.DAT"));  // removed behind the game's back
    EXPECT_EQ(host_file_exists("gone.dat"), 0);
    EXPECT_EQ(host_file_open("gone.dat", 0, 0, 0), -1);
    EXPECT_EQ(host_file_delete("gone.dat"), -1);
    for (int32_t fd : g_files) EXPECT_EQ(fd, -1);
}

// The game opening a name that is a named pipe, a socket or a folder gets
// no slot and never waits.
TEST_F(HostFiles, APipeIsNotOpenedNorWaitedOn) {
    ASSERT_TRUE(make_fifo(dir.at("PIPE.DAT")));
    // The slot starts at 0, a valid number, so the -1 expected later can only come from the call.
    // Opening a pipe for reading would normally block until something opens it for writing.
    int32_t slot = 0;
    EXPECT_TRUE(returns_without_waiting(dir.at("PIPE.DAT"),
                                        [&] { slot = host_file_open("PIPE.DAT", 0, 0, 0); }));
    EXPECT_EQ(slot, -1);
    // On Linux, opening a pipe for both reading and writing succeeds at once instead of blocking,
    // so this case shows that the kind of file is checked, and not merely that the open does not
    // wait.
    EXPECT_TRUE(returns_without_waiting(dir.at("PIPE.DAT"),
                                        [&] { slot = host_file_open("PIPE.DAT", 2, 1, 0); }));
    EXPECT_EQ(slot, -1);
    for (int32_t fd : g_files) EXPECT_EQ(fd, -1);
}

// The whole-file reader of outside files: each outcome, a limit that
// refuses before reading, and neither a pipe nor a link waited on or followed.
TEST_F(HostFiles, WholeFileReads) {
    dir.write("five.txt", "12345");
    dir.write("empty.txt", "");
    dir.mkdir("folder");
    ASSERT_TRUE(make_fifo(dir.at("pipe")));
    ASSERT_EQ(symlink(dir.at("five.txt").c_str(), dir.at("link").c_str()), 0);
    // A link to itself never resolves. It is reported as unreadable and not as missing, since the
    // name does exist.
    ASSERT_EQ(symlink("loop", dir.at("loop").c_str()), 0);
    struct Case {
        const char *name;
        bool nofollow;
        uint64_t limit;
        HostRead result;
        const char *bytes;
    };
    // The limit is inclusive: five bytes pass with a limit of 5 and are too large for 4, and an
    // empty file passes with 0. A missing folder on the way counts as missing, like a missing
    // file. The same link is read through or refused depending on `nofollow` alone.
    const Case cases[] = {
        {"five.txt", false, 5, HostRead::Ok, "12345"},
        {"five.txt", false, 4, HostRead::TooLarge, nullptr},
        {"empty.txt", false, 0, HostRead::Ok, ""},
        {"none.txt", false, 10, HostRead::Missing, nullptr},
        {"none/x.txt", false, 10, HostRead::Missing, nullptr},
        {"folder", false, 10, HostRead::NotRegular, nullptr},
        {"pipe", false, 10, HostRead::NotRegular, nullptr},
        {"link", false, 10, HostRead::Ok, "12345"},
        {"link", true, 10, HostRead::NotRegular, nullptr},
        {"loop", false, 10, HostRead::Unreadable, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both outputs start with values no result would leave, so the failure cases prove that
        // the call itself sets the pointer to null and the size to 0.
        uint8_t *out = reinterpret_cast<uint8_t *>(1);
        size_t size = 99;
        HostRead got = HostRead::Ok;
        EXPECT_TRUE(returns_without_waiting(dir.at("pipe"), [&] {
            got =
                host_read_whole(AT_FDCWD, dir.at(c.name).c_str(), c.nofollow, c.limit, &out, &size);
        }));
        EXPECT_EQ(got, c.result);
        if (c.bytes != nullptr) {
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(std::string(reinterpret_cast<char *>(out), size), c.bytes);
            // A zero byte follows the contents and is not counted in the size, so the buffer can
            // be used as a C string. This holds for the empty file too, which therefore still gets
            // a buffer.
            EXPECT_EQ(out[size], 0);
        } else {
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(size, 0u);
        }
        // The caller owns the buffer and releases it with `free`, which does nothing for the null
        // of a failed read.
        std::free(out);
    }
    EXPECT_STREQ(host_read_why(HostRead::NotRegular), "is not a regular file");
}

// Whole writes never wait on a named pipe in the file's place, and write
// only a regular file.
TEST_F(HostFiles, WholeWritesRefuseAPipe) {
    ASSERT_TRUE(make_fifo(dir.at("pipe")));
    // Starts as true so that only the call can make it false. The path is absolute, so the folder
    // descriptor passed with it plays no part. An ordinary open of a pipe for writing would wait
    // for a reader.
    bool written = true;
    EXPECT_TRUE(returns_without_waiting(dir.at("pipe"), [&] {
        written = write_whole_at(AT_FDCWD, dir.at("pipe").c_str(), "x", 1, false);
    }));
    EXPECT_FALSE(written);
}

TEST_F(HostFiles, ReadWriteSeekSizeTruncate) {
    int32_t slot = host_file_open("DATA.BIN", 2, 1, 0);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(host_file_write(slot, "0123456789", 10), 10);
    EXPECT_EQ(host_file_size(slot), 10);
    // Origin 0 counts from the start, 1 from the current position and 2 from the end: 4, then 4 +
    // 2 = 6, then 10 - 3 = 7. The read that follows returns the last three bytes, "789".
    EXPECT_EQ(host_file_seek(slot, 4, 0), 4);
    EXPECT_EQ(host_file_seek(slot, 2, 1), 6);
    EXPECT_EQ(host_file_seek(slot, -3, 2), 7);
    EXPECT_EQ(read_slot(slot), "789");
    // A read of zero bytes succeeds without a buffer, and the end of the file also gives 0. Only a
    // failure gives -1.
    EXPECT_EQ(host_file_read(slot, nullptr, 0), 0);
    char c;
    EXPECT_EQ(host_file_read(slot, &c, 1), 0);  // at the end
    // Truncating takes no length: it cuts at the current position. The seek to 5 is therefore what
    // leaves "01234".
    EXPECT_EQ(host_file_seek(slot, 5, 0), 5);
    EXPECT_EQ(host_file_truncate(slot), 0);
    EXPECT_EQ(host_file_size(slot), 5);
    EXPECT_EQ(host_file_close(slot), 0);
    EXPECT_EQ(dir.read("DATA.BIN"), "01234");

    // A file opened for reading refuses writes; one opened for writing, reads.
    slot = host_file_open("data.bin", 0, 0, 0);
    EXPECT_EQ(host_file_write(slot, "x", 1), -1);
    host_file_close(slot);
    slot = host_file_open("data.bin", 1, 0, 0);
    EXPECT_EQ(host_file_read(slot, &c, 1), -1);
}

TEST_F(HostFiles, SeekBeyondTheSignedRangeFailsAndLeavesThePosition) {
    int32_t slot = host_file_open("BIG.DAT", 2, 1, 0);
    ASSERT_GE(slot, 0);
    // Seeking past the end of an empty file is allowed, up to 2^31 - 1, the largest position the
    // signed 32-bit result can carry.
    EXPECT_EQ(host_file_seek(slot, 0x7FFFFFFF, 0), 0x7FFFFFFF);
    EXPECT_EQ(host_file_seek(slot, 1, 1), -1);  // would be 2^31
    // Moving by 0 from the current position reports where it is, which shows that the refused seek
    // left it alone. The same check follows the two seeks that would land at -1.
    EXPECT_EQ(host_file_seek(slot, 0, 1), 0x7FFFFFFF);
    EXPECT_EQ(host_file_seek(slot, 10, 0), 10);
    EXPECT_EQ(host_file_seek(slot, -11, 1), -1);  // before the start
    EXPECT_EQ(host_file_seek(slot, -1, 0), -1);
    EXPECT_EQ(host_file_seek(slot, 0, 1), 10);
    EXPECT_EQ(host_file_seek(slot, 0, 77), 0);  // any other origin is the start
}

TEST_F(HostFiles, SizeAbove2GiBIsRefused) {
    int32_t slot = host_file_open("HUGE.DAT", 2, 1, 0);
    ASSERT_GE(slot, 0);
    // The file is resized by its path, behind the open slot, so the size must be asked of the disk
    // each time. The shift is done in `off_t` because 1 << 31 does not fit an int. One byte less
    // is the largest size that can be reported.
    ASSERT_EQ(truncate(dir.at("HUGE.DAT").c_str(), (off_t{1} << 31)), 0);  // sparse
    EXPECT_EQ(host_file_size(slot), -1);
    ASSERT_EQ(truncate(dir.at("HUGE.DAT").c_str(), (off_t{1} << 31) - 1), 0);
    EXPECT_EQ(host_file_size(slot), 0x7FFFFFFF);
    EXPECT_EQ(host_file_seek(slot, 1, 2), -1);
}

TEST_F(HostFiles, BadSlotsFail) {
    dir.write("A.DAT", "a");
    int32_t open_slot = host_file_open("A.DAT", 0, 0, 0);
    ASSERT_EQ(open_slot, 0);
    char buf[4];
    // Covers negative numbers, slots inside the table that are not open (1 and 63), and numbers
    // past its end (64 and up). Each call must check the range before it looks into the table.
    for (int32_t slot : {-1, 1, 63, 64, 1000, INT32_MIN}) {
        EXPECT_EQ(host_file_read(slot, buf, 1), -1) << slot;
        EXPECT_EQ(host_file_write(slot, buf, 1), -1) << slot;
        EXPECT_EQ(host_file_seek(slot, 0, 0), -1) << slot;
        EXPECT_EQ(host_file_size(slot), -1) << slot;
        EXPECT_EQ(host_file_truncate(slot), -1) << slot;
        EXPECT_EQ(host_file_close(slot), -1) << slot;
    }
    EXPECT_EQ(host_file_close(0), 0);
    EXPECT_EQ(host_file_close(0), -1);
    // Before the slots are set up, slot 0 is no slot either.
    host_files_reset();
    // Descriptor 0 is normally standard input, so a table entry of 0 taken at face value would
    // make this read wait on the terminal.
    EXPECT_EQ(host_file_read(0, buf, 1), -1);
    EXPECT_EQ(host_file_close(0), -1);
}

TEST_F(HostFiles, WithoutDataFolderEveryPathFails) {
    dir.write("A.DAT", "a");
    // The reset drops the data folder while the file stays on disk. Nothing may then fall back to
    // the current folder, and the listing answers 0 entries rather than -1.
    host_files_reset();
    HostDirEntry e[4];
    EXPECT_EQ(host_file_open("A.DAT", 0, 0, 0), -1);
    EXPECT_EQ(host_file_exists("A.DAT"), 0);
    EXPECT_EQ(host_file_delete("A.DAT"), -1);
    EXPECT_EQ(host_dir_list(nullptr, nullptr, e, 4), 0);
    EXPECT_TRUE(dir.exists("A.DAT"));
}

TEST_F(HostFiles, SetDataFolder) {
    host_files_reset();
    EXPECT_EQ(hm_set_datadir(nullptr), -1);
    EXPECT_EQ(hm_set_datadir(""), -1);
    // 1008 characters are refused, and the next accepted path has 1007, its slash included. That
    // path cannot exist, as one component has 1006 characters, so setting the folder does not
    // check that it is there.
    EXPECT_EQ(hm_set_datadir(std::string(1008, 'a').c_str()), -1);
    EXPECT_EQ(g_datadir[0], 0);
    EXPECT_EQ(hm_set_datadir(("/" + std::string(1006, 'a')).c_str()), 0);
    EXPECT_TRUE(g_files_init);
    // Trailing slashes are cut off, but the root keeps one, or it would become an empty string,
    // which means no folder at all.
    EXPECT_EQ(hm_set_datadir("///"), 0);
    EXPECT_STREQ(g_datadir, "/");
    EXPECT_EQ(hm_set_datadir((dir.path() + "//").c_str()), 0);
    EXPECT_EQ(std::string(g_datadir), dir.path());
}

TEST_F(HostFiles, DeleteFindsTheNameWithoutRegardToCase) {
    dir.write("Hall.Dat", "x");
    EXPECT_EQ(host_file_delete("HALL.DAT"), 0);
    EXPECT_FALSE(dir.exists("Hall.Dat"));
    EXPECT_EQ(host_file_delete("HALL.DAT"), -1);
}

TEST_F(HostFiles, FindNameTellsFilesFromFolders) {
    // Two entries fold to the same name, so the wanted kind decides between them. "DATA" comes
    // first byte-wise, yet asking for a file must pass over it and return "data".
    dir.write("data", "file");
    dir.mkdir("DATA");
    dir.mkdir("Maps");
    char out[kHostPathMax];
    EXPECT_EQ(hm_find_name(dir.path().c_str(), "Data", 0, out, sizeof out), 1);
    EXPECT_EQ(std::string(out), dir.at("data"));
    EXPECT_EQ(hm_find_name((dir.path() + "///").c_str(), "Data", 1, out, sizeof out), 1);
    EXPECT_EQ(std::string(out), dir.at("DATA"));
    EXPECT_EQ(hm_find_name(dir.path().c_str(), "MAPS", 0, out, sizeof out), 0);
    EXPECT_EQ(hm_find_name(dir.path().c_str(), "MAPS", 1, out, sizeof out), 1);
    EXPECT_EQ(hm_find_name(dir.at("missing").c_str(), "x", 0, out, sizeof out), 0);
    // The result must fit with its terminator.
    const std::string want = dir.at("Maps");
    // The exact room for the path and its terminating zero. With one byte less the answer is "not
    // found", never a shortened path.
    auto fit = static_cast<int32_t>(want.size() + 1);
    EXPECT_EQ(hm_find_name(dir.path().c_str(), "maps", 1, out, fit), 1);
    EXPECT_EQ(hm_find_name(dir.path().c_str(), "maps", 1, out, fit - 1), 0);
}

// A folder is listed once while it stays the same; every change to its
// entries, its replacement under the same path and a rename of a folder
// above it are seen at the next lookup, which lists it again.
TEST_F(HostFiles, FolderIndexIsListedOnceAndFollowsEveryChange) {
    // The listing count is compared with 1 below, so it has to start from nothing here.
    hm_folder_index_reset();
    dir.write("Top/Sub/Hall.dat", "x");
    dir.write("Top/Sub/Maps.dat", "x");
    const std::string sub = dir.at("Top/Sub");
    char out[kHostPathMax];
    // Returns the name as stored, without the folder and its slash, or an empty string when
    // nothing is found.
    auto find = [&](const char *name, int32_t want_folder = 0) {
        return hm_find_name(sub.c_str(), name, want_folder, out, sizeof out) == 1
                   ? std::string(out).substr(sub.size() + 1)
                   : std::string();
    };
    // 150 lookups share one listing, and a third of them are misses: a name that is absent is also
    // answered from the index.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(find("HALL.DAT"), "Hall.dat");
        EXPECT_EQ(find("maps.DAT"), "Maps.dat");
        EXPECT_EQ(find("none.dat"), "");
    }
    EXPECT_EQ(hm_folder_listings(), 1u);

    // The steps build on each other, so their order matters. HALL.DAT is added and wins over
    // Hall.dat byte-wise, and removing it brings Hall.dat back. NEW.DAT from the first step is the
    // file that later becomes a folder.
    struct Change {
        const char *what;
        std::function<void()> make;
        const char *name;
        int32_t want_folder;
        const char *found;
    };
    const Change changes[] = {
        {"a file added", [&] { dir.write("Top/Sub/NEW.DAT", "x"); }, "new.dat", 0, "NEW.DAT"},
        {"a file added in a smaller case", [&] { dir.write("Top/Sub/HALL.DAT", "x"); }, "hall.dat",
         0, "HALL.DAT"},
        {"a file removed", [&] { fs::remove(dir.at("Top/Sub/HALL.DAT")); }, "hall.dat", 0,
         "Hall.dat"},
        {"a file renamed",
         [&] { fs::rename(dir.at("Top/Sub/Maps.dat"), dir.at("Top/Sub/Atlas.dat")); }, "maps.dat",
         0, ""},
        {"a folder made", [&] { dir.mkdir("Top/Sub/Saves"); }, "SAVES", 1, "Saves"},
        {"a file replaced by a folder",
         [&] {
             // The name stays the same and only its kind changes, so an index that compared names
             // alone would still report a file.
             fs::remove(dir.at("Top/Sub/NEW.DAT"));
             dir.mkdir("Top/Sub/NEW.DAT");
         },
         "new.dat", 0, ""},
        {"the folder replaced",
         [&] {
             // The same path now leads to a different folder. What was remembered belongs to the
             // folder that moved away and must not answer for the new one.
             fs::rename(sub, dir.at("Top/Old"));
             dir.write("Top/Sub/Other.dat", "x");
         },
         "other.dat", 0, "Other.dat"},
        {"a folder above renamed",
         [&] {
             // Renaming the parent changes no entry inside Sub itself, so the change shows only in
             // which folder the path now reaches.
             fs::rename(dir.at("Top"), dir.at("Gone"));
             dir.write("Top/Sub/Far.dat", "x");
         },
         "far.dat", 0, "Far.dat"},
    };
    uint64_t listings = hm_folder_listings();
    for (const Change &c : changes) {
        SCOPED_TRACE(c.what);
        c.make();
        EXPECT_EQ(find(c.name, c.want_folder), c.found);
        // Exactly one new listing for each change, and none for the repeated lookup: the index is
        // neither stale nor rebuilt without need.
        EXPECT_EQ(hm_folder_listings(), listings + 1);
        EXPECT_EQ(find(c.name, c.want_folder), c.found);
        EXPECT_EQ(hm_folder_listings(), listings + 1);
        listings = hm_folder_listings();
    }
    hm_folder_index_reset();
}

// The emulated drive's paths read the same index: a game opening many
// files of one folder lists it once.
TEST_F(HostFiles, PathsOfOneFolderListItOnce) {
    for (int i = 0; i < 20; ++i) dir.write("CITY" + std::to_string(i) + ".DAT", "x");
    hm_folder_index_reset();
    for (int i = 0; i < 20; ++i) {
        const std::string name = "city" + std::to_string(i) + ".dat";
        EXPECT_EQ(host_file_exists(name.c_str()), 1) << name;
    }
    EXPECT_EQ(hm_folder_listings(), 1u);
    // The open looks up the name in the existing index and then adds a file. Only the check after
    // it lists again, which makes the total 2 and not 3.
    const int32_t slot = host_file_open("NEW.SAV", 1, 1, 0);
    ASSERT_GE(slot, 0);
    host_file_close(slot);
    EXPECT_EQ(host_file_exists("new.sav"), 1);  // the folder changed: listed again
    EXPECT_EQ(hm_folder_listings(), 2u);
    hm_folder_index_reset();
}

TEST_F(HostFiles, DanglingLinksAreSkipped) {
    ASSERT_EQ(symlink("nowhere", dir.at("LINK.SAV").c_str()), 0);
    // This link points to itself, while the first points to nothing. Both names are in the folder,
    // but the calls treat them as absent.
    ASSERT_EQ(symlink(dir.at("LOOP.SAV").c_str(), dir.at("LOOP.SAV").c_str()), 0);
    EXPECT_EQ(host_file_exists("LINK.SAV"), 0);
    EXPECT_EQ(host_file_open("LOOP.SAV", 0, 0, 0), -1);
    EXPECT_TRUE(list(nullptr, "*.SAV").empty());
}

TEST_F(HostFiles, ListingTakesEightThreeFilesUpperCasedAndSorted) {
    // Several names are there to be left out: one with two dots, one with ten letters before the
    // dot, one starting with a dot, and one with a space. The folder made below matches "*.SAV"
    // but is not a file.
    for (const char *n : {"zanov2.sav", "ZANOV1.SAV", "ZANOV4.SAV.BAK", "LONGERNAME.SAV",
                          ".DS_Store", "a b.sav", "README", "hall.dat", "Z.SA"})
        dir.write(n, "x");
    dir.mkdir("ZANOV3.SAV");
    dir.write("Sub/Inner.sav", "x");
    EXPECT_EQ(list(nullptr, "*.SAV"), (std::vector<std::string>{"ZANOV1.SAV", "ZANOV2.SAV"}));
    EXPECT_EQ(list("", "*.sav"), list(nullptr, "*.SAV"));
    const std::vector<std::string> all{"HALL.DAT", "README", "Z.SA", "ZANOV1.SAV", "ZANOV2.SAV"};
    EXPECT_EQ(list(nullptr, nullptr), all);
    EXPECT_EQ(list(nullptr, ""), all);
    EXPECT_EQ(list(nullptr, "*"), all);
    EXPECT_EQ(list(nullptr, "z?nov*.s?v"), (std::vector<std::string>{"ZANOV1.SAV", "ZANOV2.SAV"}));
    EXPECT_EQ(list(nullptr, "*.SA"), std::vector<std::string>{"Z.SA"});
    EXPECT_EQ(list(nullptr, "READ?E"), std::vector<std::string>{"README"});
    EXPECT_EQ(list("SUB", "*.*"), std::vector<std::string>{"INNER.SAV"});
    // A pattern applies to names in one folder only. A subfolder goes in the first argument, so a
    // pattern with either slash matches nothing.
    EXPECT_TRUE(list(nullptr, "SUB/*.SAV").empty());
    EXPECT_TRUE(list(nullptr, "SUB\\*.SAV").empty());
    EXPECT_TRUE(list("..", "*.*").empty());
    EXPECT_TRUE(list("NOSUCH", "*.*").empty());
    EXPECT_EQ(list(nullptr, "*.SAV", 1).size(), 1u);
    HostDirEntry e[1];
    // With no room or no array the result is 0, even though files would match.
    EXPECT_EQ(host_dir_list(nullptr, "*.*", e, 0), 0);
    EXPECT_EQ(host_dir_list(nullptr, "*.*", nullptr, 5), 0);
}

// At most eight characters, then optionally one dot and up to three more, with no space and
// nothing beyond ASCII. ABCDEFGH.XYZ fills both parts, while a ninth letter in front or a fourth
// behind is refused.
TEST(HostPaths, EightThreeNames) {
    struct Case {
        const char *name;
        bool ok;
    } cases[] = {{"ZANOV1.SAV", true},
                 {"README", true},
                 {"ABCDEFGH.XYZ", true},
                 {"ABCDEFGHI", false},
                 {"ABCDEFGHI.X", false},
                 {"A.XYZW", false},
                 {"A.B.C", false},
                 {".DS_Store", false},
                 {"A B.TXT", false},
                 {"LONGNAME.TXT", true},
                 {"", false},
                 {"CAF\xC9.TXT", false},
                 {"A~1.TXT", true}};
    for (const Case &c : cases) EXPECT_EQ(is_83_listing_name(c.name), c.ok) << c.name;
}

TEST(HostPaths, WildcardMatchTable) {
    // The pattern must cover the whole name: "a*b" fails on "aXbYc" because "Yc" is left over. '*'
    // may stand for nothing but '?' needs one character, so "*?" refuses an empty name. In the
    // last rows, 0xF7 and 0xD7 lie 0x20 apart like a pair of letters but are the division and
    // multiplication signs, so they must not fold.
    struct Case {
        const char *pattern;
        const char *name;
        bool match;
    } cases[] = {
        {"*.sav", "ZANOV1.SAV", true},
        {"*.SAV", "ZANOV1.SA", false},
        {"*", "", true},
        {"?", "", false},
        {"*?", "", false},
        {"***", "x", true},
        {"a*b*c", "AxByC", true},
        {"a*b", "aXbYc", false},
        {"?.?", "A.B", true},
        {"*A*A*A", "aaa", true},
        {"*A*A*A", "aa", false},
        {"", "", true},
        {"", "a", false},
        {"Z?NOV*", "zanov", true},
        {"a.*", "A.", true},
        // Windows-1252 letters fold too: e acute, y diaeresis, s caron, o-e.
        {"\xE9*", "\xC9T\xC9", true},
        {"\xFF", "\x9F", true},
        {"\x9A\x9C", "\x8A\x8C", true},
        {"\xF7", "\xD7", false},
        {"\xDF", "SS", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(host_wild_match(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

// glibc's fnmatch with case folding is the peer for ASCII patterns of '*',
// '?' and plain characters (no classes, no escapes, no special dots).
TEST(HostPaths, WildcardMatchAgreesWithFnmatch) {
    // The fixed seed gives the same words on every run, so a failure can be repeated. The alphabet
    // is small on purpose: random words over many letters would hardly ever match.
    std::mt19937 rng(1234);
    const char alphabet[] = "aAbB.*?";
    auto word = [&](size_t max_len) {
        std::string s(rng() % (max_len + 1), ' ');
        for (char &c : s) c = alphabet[rng() % (sizeof alphabet - 1)];
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        std::string pattern = word(7), name = word(9);
        // Names keep only letters and dots, so wildcards stand in the pattern alone. A name may
        // end up empty, which is a case worth comparing.
        name.erase(
            std::remove_if(name.begin(), name.end(), [](char c) { return c == '*' || c == '?'; }),
            name.end());
        bool peer = fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
        ASSERT_EQ(host_wild_match(pattern.c_str(), name.c_str()), peer) << pattern << " / " << name;
    }
}

TEST(HostPaths, RefusedDataFolders) {
    // The last two components decide, in any case, with either slash and with trailing slashes
    // ignored. They must be whole components with a slash before them, so "myoriginal" and the
    // relative "original/zanwin" pass.
    struct Case {
        const char *path;
        int32_t refused;
    } cases[] = {{"/x/original/zanwin", 1},
                 {"\\X\\ORIGINAL\\ZANWIN\\", 1},
                 {"/x/Original/ZanWin///", 1},
                 {"/original/zanwin", 1},
                 {"/x/ORIGINAL", 0},
                 {"/x/original/zanwin2", 0},
                 {"/x/myoriginal/zanwin", 0},
                 {"original/zanwin", 0},
                 {"/", 0},
                 {"////", 0},
                 {"", 0},
                 {"/home/p/ZanWin", 0}};
    for (const Case &c : cases) EXPECT_EQ(hm_refused_dir(c.path), c.refused) << c.path;
    // Length alone refuses a path of 1024 characters, whatever it names. 1023 is still accepted.
    EXPECT_EQ(hm_refused_dir(std::string(1024, 'a').c_str()), 1);
    EXPECT_EQ(hm_refused_dir(std::string(1023, 'a').c_str()), 0);
}

TEST_F(HostFiles, ExitClosesTheOpenFiles) {
    dir.write("A.DAT", "a");
    ASSERT_EQ(host_file_open("A.DAT", 0, 0, 0), 0);
    // The number is kept before the exit because the table entry is then reset to -1. Asking the
    // system about that number shows that the file itself was closed, not just forgotten.
    int fd = g_files[0];
    EXPECT_EXIT_STATUS(host_exit(0), 0);
    EXPECT_EQ(g_files[0], -1);
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);  // the descriptor is really closed
}

// A file written over from its start is a new file under its name while open,
// as on DOS; the old one waits aside, hidden, and goes at closing.
TEST_F(HostFiles, AFileWrittenOverKeepsItsOldSelfAsideUntilClosing) {
    // There are two ways to start a file over: opening it with the empty flag, or opening it
    // plainly and truncating while the position is still 0. Both must set the old contents aside.
    for (const bool by_create : {false, true}) {
        SCOPED_TRACE(by_create ? "created over" : "cut at 0");
        dir.write("Game1.sav", "old save");
        const int32_t slot =
            by_create ? host_file_open("GAME1.SAV", 1, 1, 1) : host_file_open("GAME1.SAV", 1, 0, 0);
        ASSERT_GE(slot, 0);
        if (!by_create) {
            EXPECT_EQ(host_file_truncate(slot), 0);
        }
        EXPECT_EQ(host_file_write(slot, "new", 3), 3);
        EXPECT_EQ(dir.read("Game1.sav"), "new");
        EXPECT_EQ(dir.read(".Game1.sav.zan64-old"), "old save");
        // The file set aside does not show in the game's listing, as its name starts with a dot
        // and is no 8.3 name.
        EXPECT_EQ(list(nullptr, "*.*"), std::vector<std::string>{"GAME1.SAV"});
        EXPECT_EQ(host_file_close(slot), 0);
        EXPECT_EQ(dir.read("Game1.sav"), "new");
        EXPECT_EQ(names(), std::vector<std::string>{"Game1.sav"});
    }
}

// A full disk, made with the limit on the size of a file the process may
// write: the write comes short, and at closing the save it was replacing is
// back whole, or the file the open made is gone.
TEST_F(HostFiles, AWriteThatComesShortLeavesTheOldFileWhole) {
    const std::string old(3000, 'o');
    dir.write("GAME2.SAV", old);
    struct Case {
        const char *name;
        bool existed;
    };
    for (const Case c : {Case{"GAME2.SAV", true}, Case{"GAME3.SAV", false}}) {
        SCOPED_TRACE(c.name);
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error the code can handle.
        const sighandler_t was = signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Only the soft limit is lowered, so the process may raise it again afterwards. The old
        // save was written before this and, at 3000 bytes, is below the limit anyway.
        small.rlim_cur = 4096;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const int32_t slot = host_file_open(c.name, 1, 1, 1);
        ASSERT_GE(slot, 0);
        const std::string big(10000, 'n');
        const int32_t n = host_file_write(slot, big.data(), static_cast<uint32_t>(big.size()));
        // The first write gets 4096 of its 10000 bytes in and reports that count. The next has no
        // room for even one byte and fails.
        EXPECT_EQ(n, 4096);
        EXPECT_EQ(host_file_write(slot, "n", 1), -1);
        testing::internal::CaptureStderr();
        // Closing still returns 0, although the new contents were given up. The only word of it is
        // the message on standard error.
        EXPECT_EQ(host_file_close(slot), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
        signal(SIGXFSZ, was);
        EXPECT_NE(said.find("could not be written whole"), std::string::npos) << said;
        if (c.existed) {
            EXPECT_EQ(dir.read(c.name), old);
        } else {
            EXPECT_FALSE(dir.exists(c.name));
        }
        EXPECT_EQ(names(), std::vector<std::string>{"GAME2.SAV"});
    }
}

// An old file that cannot move aside (its hidden name is taken by a folder,
// as a folder that takes no new name would refuse it): the emptying is
// refused and the file stays as it was.
TEST_F(HostFiles, WhenTheOldFileCannotMoveAsideItIsNotEmptied) {
    dir.write("GAME4.SAV", "old save");
    dir.mkdir(".GAME4.SAV.zan64-old");
    // Emptying is part of this open, so the whole open fails and gives no slot. Opening without it
    // works, and the refusal then comes from the truncate at position 0.
    EXPECT_EQ(host_file_open("GAME4.SAV", 1, 1, 1), -1);
    const int32_t slot = host_file_open("GAME4.SAV", 1, 0, 0);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(host_file_truncate(slot), -1);
    EXPECT_EQ(host_file_close(slot), 0);
    EXPECT_EQ(dir.read("GAME4.SAV"), "old save");
}

}  // namespace host_files_test_cpp
