// The handle-level file routines: open flags, text-mode translation, errno
// values and the limits of the emulated DOS, called as game code calls them.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <string>
#include <vector>

#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_io.h"
#include "tests/rt/rt_fixture.h"

namespace io_file_test_cpp {

// The fixture stores this in vm_site, and the console-hook test expects a stop to report it
// instead of kSite. The two lie five bytes apart, the length of a direct far call.
constexpr uint32_t kStmt = 0x1040'0100;  // the calling game statement
constexpr uint32_t kSite = 0x1040'0105;  // its far call's return address
constexpr uint16_t kBufOff = 0x2000;     // a buffer in the text segment

// Each wrapper passes its arguments to the run-time routine through call_c and hands back the 16-
// or 32-bit result. Failures show as -1, with the details left in errno_ and _doserrno, so a test
// must read those before the next failing call replaces them.
class IoFileTest : public RtTest {
  protected:
    void SetUp() override {
        RtTest::SetUp();
        vm_site = kStmt;
    }
    // read and write share this one buffer from its start, so bytes a read stored have to be
    // checked before the next write or read overwrites them.
    static uint32_t buf(uint16_t at = 0) {
        return vm_addr(kTextSel, static_cast<uint16_t>(kBufOff + at));
    }
    // The default pmode of 0 suits files that already exist. A new file made with kO_CREAT needs
    // kS_IWRITE or kS_IREAD, since creation without any permission is refused, as a test below
    // expects.
    static int16_t open(const char *name, uint16_t oflag, uint16_t pmode = 0) {
        return call_c(kSite, rt_open, text(name), oflag, pmode);
    }
    static int16_t read(int16_t h, uint16_t n) { return call_c(kSite, rt_read, h, buf(), n); }
    // The count is cut to 16 bits and the result is signed, so texts must stay below 32768 bytes
    // for the returned count to compare equal to their size.
    static int16_t write(int16_t h, std::string_view s) {
        mem_write_bytes(buf(), s.data(), static_cast<uint32_t>(s.size()));
        return call_c(kSite, rt_write, h, buf(), static_cast<uint16_t>(s.size()));
    }
    static int32_t lseek(int16_t h, int32_t off, int16_t whence) {
        return call_c(kSite, rt_lseek, h, off, whence);
    }
    static int16_t close(int16_t h) { return call_c(kSite, rt_close, h); }
    // The handle indexes the table unchecked, so the -1 of a failed open must not reach it.
    static uint16_t openfd(int16_t h) { return gv::_openfd[h]; }
    static int16_t err() { return gv::errno_; }
    static int16_t doserr() { return gv::_doserrno; }
};

// Positive codes are DOS errors looked up in a table, as 80 gives errno 35. Negative ones are
// errno values with the sign turned, so -48 gives errno 48 and _doserrno -1. Codes outside either
// range, such as -49, 89 and 200, fall back to DOS error 87 with errno 19.
TEST_F(IoFileTest, IOerrorMapsDosCodesAndNegatedErrnoValues) {
    struct Case {
        int16_t code;
        int16_t errno_value;
        int16_t doserrno;
    } cases[] = {
        {2, 2, 2},     {5, 5, 5},     {80, 35, 80}, {-2, 2, -1}, {-48, 48, -1},
        {-49, 19, 87}, {200, 19, 87}, {89, 19, 87}, {0, 0, 0},
    };
    for (const Case &c : cases) {
        // In the pascal convention the callee removes its arguments, so SP has to be back at this
        // value after the call. A routine that left its word on the stack would show here as a
        // difference of two.
        const uint16_t sp = cpu.sp;
        EXPECT_EQ(call_pascal(kSite & 0xFFFF, rt___IOerror, c.code), -1) << c.code;
        EXPECT_EQ(cpu.sp, sp) << "pops its own word";
        EXPECT_EQ(cpu.ax, 0xFFFF);
        EXPECT_EQ(err(), c.errno_value) << c.code;
        EXPECT_EQ(doserr(), c.doserrno) << c.code;
    }
}

TEST_F(IoFileTest, OpenCreatesFindsMixedCaseNamesAndRefusesExclusiveCreation) {
    put_file("Mixed.Dat", "xyz");
    const int16_t h = open("mixed.dat", kO_RDONLY | kO_BINARY);
    // Handles 0 to 4 belong to the standard devices, so the first file opened gets 5.
    ASSERT_EQ(h, 5);
    EXPECT_EQ(cpu.ax, 5);
    EXPECT_EQ(openfd(h), kO_RDONLY | kO_BINARY | kO_CREAT) << "no read-only attribute";
    EXPECT_EQ(read(h, 10), 3);
    EXPECT_EQ(bytes_at(buf(), 3), "xyz");
    EXPECT_EQ(close(h), 0);
    EXPECT_EQ(openfd(h), 0);

    EXPECT_EQ(open("MIXED.DAT", kO_CREAT | kO_EXCL | kO_WRONLY, kS_IWRITE), -1);
    EXPECT_EQ(doserr(), 80);
    EXPECT_EQ(err(), 35);

    const int16_t n = open("New.Txt", kO_CREAT | kO_WRONLY | kO_TEXT, kS_IWRITE);
    ASSERT_GE(n, 5);
    EXPECT_EQ(openfd(n) & (kO_CHANGED | kO_CREAT | kO_TEXT), kO_CHANGED | kO_CREAT | kO_TEXT);
    EXPECT_EQ(close(n), 0);
    // A file the open creates gets an upper-case host name, whereas an existing one is found under
    // its stored spelling and keeps it. Lookups on the host side therefore use NEW.TXT here but
    // Log.Txt or Gone.Dat for files laid down by put_file.
    EXPECT_TRUE(root.exists("data/NEW.TXT"));
}

TEST_F(IoFileTest, OpenWithoutModeTakesFmodeAndTruncateCutsTheFile) {
    put_file("A.TXT", "old contents");
    // Neither kO_TEXT nor kO_BINARY is given, so the translation mode has to come from _fmode. The
    // kO_CHANGED bit is expected right after the open, before anything is written.
    const int16_t h = open("a.txt", kO_WRONLY | kO_TRUNC);
    ASSERT_GE(h, 5);
    EXPECT_TRUE(openfd(h) & kO_TEXT) << "_fmode is text";
    EXPECT_TRUE(openfd(h) & kO_CHANGED);
    EXPECT_EQ(close(h), 0);
    EXPECT_EQ(file("A.TXT"), "");
}

TEST_F(IoFileTest, OpenOfAMissingFileGivesENOENT) {
    EXPECT_EQ(open("nothere.dat", kO_RDONLY), -1);
    EXPECT_EQ(doserr(), 2);
    EXPECT_EQ(err(), 2);
}

TEST_F(IoFileTest, CreateWithoutAnyPermissionFailsWithDosError1) {
    EXPECT_EQ(open("p.dat", kO_CREAT | kO_RDWR | kO_BINARY, 0), -1);
    EXPECT_EQ(doserr(), 1);
    EXPECT_EQ(err(), 19);
    // The refusal must come before the file is made, otherwise an empty P.DAT would stay behind a
    // failed open.
    EXPECT_FALSE(root.exists("data/P.DAT"));
}

// Text-mode reads: file bytes, chunk size -> what successive reads store.
TEST_F(IoFileTest, TextReadDropsCarriageReturnsAndStopsAtCtrlZ) {
    // In the third case the first three bytes are "AB" and a CR. The CR is dropped and one more
    // byte, the LF, is fetched, so the read still gives three characters and the next starts at
    // "C". In the fourth, the chunk of two CRs shrinks to the single LF fetched after it, so a
    // short count does not mean the end of the file.
    struct Case {
        std::string content;
        uint16_t chunk;
        std::vector<std::string> reads;  // then a read of 0
        int32_t final_pos;
    } cases[] = {
        {"A\r\nB", 10, {"A\nB"}, 4},
        {"A\rB", 10, {"AB"}, 3},
        {"AB\r\nC", 3, {"AB\n", "C"}, 5},  // a chunk ending in CR takes the next byte
        {"\r\r\nA", 2, {"\n", "A"}, 4},
        {"AB\x1A", 10, {"AB"}, 2},  // Ctrl-Z at the end
        {"AB\x1A"
         "CD",
         10,
         {"AB"},
         2},  // in the middle: stays on it
        {"\x1A"
         "CD",
         10,
         {},
         0},
        {"A\r\n\r\nB\r\n", 4, {"A\n\n", "B\n"}, 8},
    };
    for (const Case &c : cases) {
        put_file("T.TXT", c.content);
        const int16_t h = open("t.txt", kO_RDONLY | kO_TEXT);
        ASSERT_GE(h, 5);
        for (const std::string &want : c.reads) {
            const int16_t got = read(h, c.chunk);
            ASSERT_EQ(got, static_cast<int16_t>(want.size())) << c.content;
            EXPECT_EQ(bytes_at(buf(), got), want) << c.content;
        }
        // Reading twice shows that the end holds and that a second read does not step over a
        // Ctrl-Z. The position is asked for only afterwards, because an lseek clears the Ctrl-Z
        // flag, as the next test shows.
        EXPECT_EQ(read(h, c.chunk), 0) << c.content;
        EXPECT_EQ(read(h, c.chunk), 0) << c.content;
        EXPECT_EQ(lseek(h, 0, 1), c.final_pos) << c.content;
        EXPECT_EQ(close(h), 0);
    }
}

TEST_F(IoFileTest, CtrlZFlagHoldsUntilLseekAndEofReportsIt) {
    // The literal is split because a hex escape takes in every hex digit after it, and C and D are
    // hex digits. The same split appears in the other texts with a Ctrl-Z.
    put_file("Z.TXT",
             "AB\x1A"
             "CD");
    const int16_t h = open("z.txt", kO_RDONLY | kO_TEXT);
    EXPECT_EQ(read(h, 10), 2);
    EXPECT_TRUE(openfd(h) & kO_EOF);
    // Two bytes still follow the Ctrl-Z, yet eof reports the end because of kO_EOF. Once lseek has
    // cleared the flag, eof goes by position again: 0 at offset 3 of 5, then 1 at offset 5.
    EXPECT_EQ(call_c(kSite, rt_eof, h), 1);
    EXPECT_EQ(read(h, 10), 0);
    EXPECT_EQ(lseek(h, 3, 0), 3);
    EXPECT_FALSE(openfd(h) & kO_EOF);
    EXPECT_EQ(call_c(kSite, rt_eof, h), 0);
    EXPECT_EQ(read(h, 10), 2);
    EXPECT_EQ(bytes_at(buf(), 2), "CD");
    EXPECT_EQ(call_c(kSite, rt_eof, h), 1);
    EXPECT_EQ(call_c(kSite, rt_eof, int16_t{0}), 0) << "a device never ends";
}

TEST_F(IoFileTest, BinaryReadKeepsEveryByte) {
    // Read as text, these five bytes would give "A" and a line feed and then end at the Ctrl-Z.
    put_file("B.DAT", std::string("A\r\n\x1A"
                                  "B",
                                  5));
    const int16_t h = open("b.dat", kO_RDONLY | kO_BINARY);
    EXPECT_EQ(read(h, 10), 5);
    EXPECT_EQ(bytes_at(buf(), 5), std::string("A\r\n\x1A"
                                              "B",
                                              5));
}

TEST_F(IoFileTest, TextWriteExpandsLineFeeds) {
    const int16_t h = open("w.txt", kO_CREAT | kO_WRONLY | kO_TEXT, kS_IWRITE);
    // The result counts source bytes, 3, although four reach the file. Callers compare it with the
    // count they asked for, so the inserted CRs must not show.
    EXPECT_EQ(write(h, "A\nB"), 3);
    EXPECT_EQ(cpu.ax, 3);
    const std::string many(200, '\n');
    EXPECT_EQ(write(h, many), 200) << "several pieces of the frame buffer";
    // After 127 characters a piece of 128 is not yet full, so the CR LF pair still goes in whole
    // and the piece ends at 129 bytes, with "yz" left for the next. The 130 source bytes become
    // 131 in the file.
    const std::string edge = std::string(127, 'x') + "\nyz";  // the CR LF fills 129 bytes
    EXPECT_EQ(write(h, edge), 130);
    EXPECT_EQ(close(h), 0);
    std::string want = "A\r\nB";
    for (int i = 0; i < 200; ++i) want += "\r\n";
    want += std::string(127, 'x') + "\r\nyz";
    EXPECT_EQ(file("W.TXT"), want);
}

TEST_F(IoFileTest, AppendWritesAtTheEnd) {
    put_file("Log.Txt", "abc");
    const int16_t h = open("log.txt", kO_WRONLY | kO_APPEND | kO_BINARY);
    // The seek to the start succeeds, but kO_APPEND sends the write to the end all the same, so
    // "abc" is not overwritten.
    EXPECT_EQ(lseek(h, 0, 0), 0);
    EXPECT_EQ(write(h, "de"), 2);
    EXPECT_EQ(close(h), 0);
    EXPECT_EQ(file("Log.Txt"), "abcde");
}

TEST_F(IoFileTest, CountsOfZeroAndFFFFDoNothing) {
    put_file("C.DAT", "abc");
    const int16_t h = open("c.dat", kO_RDWR | kO_BINARY);
    EXPECT_EQ(call_c(kSite, rt_read, h, buf(), uint16_t{0xFFFF}), 0);
    EXPECT_EQ(call_c(kSite, rt_write, h, buf(), uint16_t{0xFFFF}), 0);
    EXPECT_EQ(call_c(kSite, rt_write, h, buf(), uint16_t{0}), 0);
    // Asking for the current position shows that none of the three calls moved the file pointer.
    EXPECT_EQ(lseek(h, 0, 1), 0);
    EXPECT_EQ(close(h), 0);
    EXPECT_EQ(file("C.DAT"), "abc");
}

TEST_F(IoFileTest, WrongDirectionAndBadHandlesGiveErrors) {
    put_file("R.DAT", "abc");
    const int16_t h = open("r.dat", kO_RDONLY | kO_BINARY);
    EXPECT_EQ(write(h, "x"), -1);
    EXPECT_EQ(doserr(), 5);
    EXPECT_EQ(err(), 5);
    EXPECT_EQ(close(h), 0);
    EXPECT_EQ(close(h), -1) << "already closed";
    EXPECT_EQ(doserr(), 6);
    EXPECT_EQ(err(), 6);
    EXPECT_EQ(read(h, 3), -1) << "closed handle";
    // An open gives handles up to 19, as the next test shows, so 20 is the first one past them.
    EXPECT_EQ(close(20), -1);
    EXPECT_EQ(close(-1), -1);
    EXPECT_EQ(read(25, 3), -1);
    EXPECT_EQ(doserr(), 6);
    EXPECT_EQ(call_c(kSite, rt_eof, int16_t{30}), -1);

    const int16_t w = open("wo.dat", kO_CREAT | kO_WRONLY | kO_BINARY, kS_IWRITE);
    EXPECT_EQ(read(w, 1), -1);
    EXPECT_EQ(doserr(), 5);
}

TEST_F(IoFileTest, TheSixteenthOpenFileFailsWithEMFILE) {
    put_file("F.DAT", "f");
    // Five of the twenty handles are taken by the devices, which leaves 15, numbered 5 to 19.
    // Opening the same file again uses up a new handle each time.
    for (int i = 0; i < 15; ++i) ASSERT_EQ(open("f.dat", kO_RDONLY), 5 + i);
    EXPECT_EQ(open("f.dat", kO_RDONLY), -1);
    EXPECT_EQ(doserr(), 4);
    EXPECT_EQ(err(), 4);
}

TEST_F(IoFileTest, AFileThatShrankReadsToItsNewEnd) {
    put_file("S.DAT", "0123456789");
    const int16_t h = open("s.dat", kO_RDONLY | kO_BINARY);
    EXPECT_EQ(read(h, 4), 4);
    // The file is cut on the host, behind the emulated DOS, which leaves the position at 4 and the
    // end at 2. The read must give 0, not a negative remainder or an error, and eof must accept a
    // position beyond the end.
    ASSERT_EQ(truncate(root.at("data/S.DAT").c_str(), 2), 0);
    EXPECT_EQ(read(h, 4), 0);
    EXPECT_EQ(call_c(kSite, rt_eof, h), 1);
}

TEST_F(IoFileTest, AWriteToAFullDiskFails) {
    // The link gives the Linux device that refuses every write as full a DOS name inside the test
    // root.
    ASSERT_EQ(symlink("/dev/full", root.at("data/FULL.DAT").c_str()), 0);
    const int16_t h = open("full.dat", kO_WRONLY | kO_BINARY);
    ASSERT_GE(h, 0) << "the host cannot open /dev/full";
    EXPECT_EQ(write(h, "abc"), -1);
    EXPECT_EQ(doserr(), 5);
    EXPECT_EQ(err(), 5);
    EXPECT_EQ(close(h), 0);
    const int16_t t = open("full.dat", kO_WRONLY | kO_TEXT);
    EXPECT_EQ(write(t, "a\nb"), -1) << "the translated piece fails too";
    EXPECT_EQ(err(), 5);
}

// A disk that takes only the first `bytes` bytes of any file: the host's
// file-size limit makes a write that crosses it short, then failing.
class DiskTakes {
  public:
    explicit DiskTakes(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // The signal's default action would end the process, so it has to be ignored before the
        // limit drops; the write then fails with an error instead. The limit applies to the whole
        // process, so objects of this class should live only around the write under test.
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. A process without privileges could not raise the hard
        // one again, and the destructor's restore would fail.
        const rlimit limit{bytes, saved_.rlim_max};
        ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~DiskTakes() {
        // The limit goes back first, so that no write can meet the low limit with the old signal
        // action already in place.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_handler_);
    }
    bool ok() const { return ok_; }

  private:
    rlimit saved_{};
    void (*old_handler_)(int) = nullptr;
    bool ok_ = false;
};

// A write that takes fewer bytes than asked gives, in binary mode, the bytes
// written, and in text mode the count of source bytes minus those never
// taken from the source minus the buffered bytes the write left over, the
// inserted carriage returns counting as source bytes.
TEST_F(IoFileTest, AShortWriteGivesWhatTheDiskTook) {
    struct Case {
        uint16_t oflag;
        std::string source;
        rlim_t disk_takes;
        int16_t result;
    };
    const std::string x200(200, 'x');
    // In the second case seven source bytes become eight; the disk takes 5 and 3 stay in the
    // buffer, so the result is 7 - 3 = 4. With 200 characters and room for 150, the first piece of
    // 128 fits and 50 of the other 72 are left over: 200 - 50 = 150. With room for 100, 28 of the
    // first piece remain and 72 were never taken: 200 - 72 - 28 = 100.
    const Case cases[] = {
        {kO_BINARY, "abcdefgh", 5, 5},
        {kO_TEXT, "a\nbcdef", 5, 4},  // "a\r\nbc" out of "a\r\nbcdef"
        {kO_TEXT, "a\nbcdef", 3, 2},  // "a\r\n"
        {kO_TEXT, "a\nbcdef", 2, 1},  // "a\r": the line feed's carriage return only
        {kO_TEXT, x200, 150, 150},    // the second of two pieces falls short
        {kO_TEXT, x200, 100, 100},    // the first piece falls short; 72 never taken
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source.substr(0, 10) + " on a disk of " + std::to_string(c.disk_takes));
        const int16_t h = open("short.dat", kO_CREAT | kO_TRUNC | kO_WRONLY | c.oflag, kS_IWRITE);
        ASSERT_GE(h, 0);
        int16_t r;
        {
            DiskTakes disk(c.disk_takes);
            ASSERT_TRUE(disk.ok());
            r = write(h, c.source);
        }
        EXPECT_EQ(r, c.result);
        // The size has to be read before the close, which deletes the file. For the same reason
        // each case creates it anew.
        EXPECT_EQ(file("SHORT.DAT").size(), c.disk_takes);
        // A file made by the open and not written whole is not kept.
        EXPECT_EQ(close(h), 0);
        EXPECT_FALSE(root.exists("data/SHORT.DAT"));
    }
}

TEST_F(IoFileTest, UnlinkAndChmod) {
    put_file("Gone.Dat", "x");
    // Function 0 reads the attributes, and 0x20 is the DOS archive bit.
    EXPECT_EQ(call_c(kSite, rt__chmod, text("gone.dat"), int16_t{0}, uint16_t{0}), 0x20);
    EXPECT_EQ(call_c(kSite, rt_unlink, text("gone.dat")), 0);
    EXPECT_FALSE(root.exists("data/Gone.Dat"));
    EXPECT_EQ(call_c(kSite, rt_unlink, text("gone.dat")), -1);
    EXPECT_EQ(err(), 2);
    EXPECT_EQ(call_c(kSite, rt__chmod, text("gone.dat"), int16_t{0}, uint16_t{0}), -1);
}

TEST_F(IoFileTest, IoctlAndIsatty) {
    // The result is bit 7 of the device information word, which marks a character device, so
    // callers may test it only for non-zero. The word of a disk file, 0x0042 below, has that bit
    // clear, while 0x80D3 for handle 0 has it set.
    EXPECT_EQ(call_c(kSite, rt_isatty, int16_t{1}), 0x80);
    put_file("I.DAT", "x");
    const int16_t h = open("i.dat", kO_RDONLY | kO_BINARY);
    EXPECT_EQ(call_c(kSite, rt_isatty, h), 0);
    EXPECT_EQ(call_c(kSite, rt_ioctl, h, int16_t{0}, uint32_t{0}, uint16_t{0}), 0x0042);
    EXPECT_EQ(call_c(kSite, rt_ioctl, int16_t{0}, int16_t{0}, uint32_t{0}, uint16_t{0}),
              static_cast<int16_t>(0x80D3));
    // Set device information takes DS from argdx: selector 0 fails the check.
    EXPECT_EQ(call_c(kSite, rt_ioctl, int16_t{1}, int16_t{1}, uint32_t{0x00A0}, uint16_t{0}), -1);
    EXPECT_EQ(doserr(), 19);
    // With the flag at 0 the selector is not checked and the request goes through. The result
    // 0x4401 is the request's own AX, 44h for IOCTL and 1 for the function.
    gv::g_protectedModeFlag = 0;
    EXPECT_EQ(call_c(kSite, rt_ioctl, int16_t{1}, int16_t{1}, uint32_t{0x00A0}, uint16_t{0}),
              0x4401)
        << "AX as the service left it";
}

TEST_F(IoFileTest, ConsoleHooksOnADeviceStopTheProgramAtTheCallingStatement) {
    gv::_ReadBufFPtr = 0x1234'0010u;
    HostStopped r = EXPECT_FAULT(call_c(kSite, rt_read, int16_t{0}, buf(), uint16_t{4}), 6);
    EXPECT_EQ(r.value, 0x1234'0010u);
    EXPECT_EQ(r.site, kStmt);
    EXPECT_EQ(r.text, "1000:1786 lcall [_ReadBufFPtr]: no console read hook exists");

    gv::_WriteBufFPtr = 0x1234'0020u;
    HostStopped w = EXPECT_FAULT(write(1, "x"), 6);
    EXPECT_EQ(w.value, 0x1234'0020u);
    EXPECT_EQ(w.site, kStmt);
    EXPECT_EQ(w.text, "1000:3FFA lcall [_WriteBufFPtr]: no EasyWin write hook exists");
}

TEST_F(IoFileTest, HooksDoNotMatterForFiles) {
    // Both hooks are set, as in the test before, but handle 5 and up are files, so the calls must
    // pass them by and reach the disk.
    gv::_ReadBufFPtr = 0x1234'0010u;
    gv::_WriteBufFPtr = 0x1234'0020u;
    const int16_t h = open("hk.dat", kO_CREAT | kO_RDWR | kO_BINARY, kS_IWRITE | kS_IREAD);
    EXPECT_EQ(write(h, "ab"), 2);
    EXPECT_EQ(lseek(h, 0, 0), 0);
    EXPECT_EQ(read(h, 2), 2);
}

}  // namespace io_file_test_cpp
