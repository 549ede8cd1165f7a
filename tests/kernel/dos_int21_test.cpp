/*
 * Drives the emulated DOS services through dos_int21 the way a program would: values go in through
 * a DosRegs, and carry and the result registers are checked afterwards. The fixture's helpers put
 * paths and data into the text segment, make the call and turn the outcome into a string or number
 * that a table row can state, while the host files are checked separately. Handles, file positions
 * and the current directory persist from call to call within a test, so the expected handle
 * numbers depend on the order of the opens and closes before them.
 */
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/host/host_time.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/dos_services.h"
#include "platform/w16/kernel/kernel_calls.h"
#include "tests/support/machine_test.h"

namespace dos_int21_test_cpp {

namespace fs = std::filesystem;

constexpr uint16_t kBuf = 0x4000;  // offset of the I/O buffer in the text segment

class DosTest : public MachineTest {
  protected:
    // DS is fixed to the text segment, so for services that take a pointer DX is an offset into
    // it. The registers come back by value, so a result stays readable after later calls.
    DosRegs call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
        DosRegs r;
        r.ax = ax;
        r.bx = bx;
        r.cx = cx;
        r.dx = dx;
        r.ds = kTextSel;
        dos_int21(&r);
        return r;
    }
    // A call with a path in DS:DX.
    DosRegs with_path(uint16_t ax, const std::string &path, uint16_t cx = 0) {
        uint32_t p = text(path);
        // Only the offset of the far pointer is passed on, because call supplies the matching
        // selector in DS.
        return call(ax, 0, cx, vm_off(p));
    }
    // Opens (AL = access) and expects success; gives the handle.
    uint16_t open(const std::string &path, uint8_t access = 0) {
        // The access code goes into AL, so access 2 gives AX = 0x3D02. A failure is recorded but
        // does not end the test, and the value returned is then the error code and not a handle.
        DosRegs r = with_path(static_cast<uint16_t>(0x3D00 | access), path);
        EXPECT_EQ(r.carry, 0) << path << " error " << r.ax;
        return r.ax;
    }
    // Reads up to n bytes into the buffer: the text read, or "error N".
    std::string read(uint16_t handle, uint16_t n) {
        DosRegs r = call(0x3F00, handle, n, kBuf);
        if (r.carry) return "error " + std::to_string(r.ax);
        // On success AX is the number of bytes read, so the string's length shows a short read and
        // "" means the end of the file.
        return bytes_at(vm_addr(kTextSel, kBuf), r.ax);
    }
    // Writes the bytes from the buffer: the count written, or -(error code).
    int write(uint16_t handle, const std::string &bytes) {
        mem_write_bytes(vm_addr(kTextSel, kBuf), bytes.data(), static_cast<uint32_t>(bytes.size()));
        DosRegs r = call(0x4000, handle, static_cast<uint16_t>(bytes.size()), kBuf);
        // Errors are negated to keep them apart from counts: error 5 gives -5, while five bytes
        // written give 5.
        return r.carry ? -static_cast<int>(r.ax) : r.ax;
    }
    static std::string error_of(const DosRegs &r) {
        return r.carry ? "error " + std::to_string(r.ax) : "ok";
    }
};

TEST_F(DosTest, OpensMixedCaseFilesByTheirDosNames) {
    put_file("Zanov0.sav", "saved game");
    put_file("ReadMe.Txt", "hello");
    uint16_t h = open("zanov0.sav");
    EXPECT_EQ(h, 5);  // the first handle after the five devices
    EXPECT_EQ(read(h, 100), "saved game");
    EXPECT_EQ(read(h, 100), "");  // at the end: 0 bytes, no error
    // The first handle is still open, so this one is 6. The absolute path works because the data
    // folder appears to DOS as C:\ZAN.
    EXPECT_EQ(open("C:\\ZAN\\README.TXT"), 6);
    EXPECT_EQ(read(6, 3), "hel");
}

TEST_F(DosTest, OpenAndCreateErrors) {
    put_file("A.TXT", "a");
    // Both files exist on the host, so the rows that name them show a refusal by the path rules
    // and not a plain missing file.
    root.write("SECRET.TXT", "outside");
    root.mkdir("data/SUB");
    root.write("data/SUB/X", "deeper");
    // Each row gives AX, the path and the expected DOS error: 2 is file not found, 3 path not
    // found, 5 access denied and 12 invalid access. A device name gives 2 on open but 5 on create.
    const struct {
        uint16_t ax;
        const char *path;
        const char *want;
    } rows[] = {
        {0x3D00, "MISSING.DAT", "error 2"},
        {0x3D00, "\\ZAN", "error 5"},  // a directory
        {0x3D00, "\\", "error 5"},
        {0x3C00, ".", "error 5"},
        {0x3D03, "A.TXT", "error 12"},  // access 3
        {0x3D07, "A.TXT", "error 12"},
        {0x3D00, "*.TXT", "error 2"},
        {0x3D00, "A?.TXT", "error 2"},
        {0x3D00, "..\\SECRET.TXT", "error 2"},
        {0x3D00, "\\SECRET.TXT", "error 2"},
        {0x3D02, "C:\\SECRET.TXT", "error 2"},
        {0x3C00, "..\\SECRET.TXT", "error 2"},
        {0x3D00, "SUB\\X", "error 3"},
        {0x3D00, "D:A.TXT", "error 3"},
        {0x3D00, "NUL", "error 2"},  // devices never reach the folder
        {0x3D00, "con.txt", "error 2"},
        {0x3C00, "CON", "error 5"},
        {0x3C00, "LPT1.DAT", "error 5"},
        {0x3D00, "SUB", "error 2"},  // a folder of the data folder is no file
    };
    for (const auto &row : rows) {
        EXPECT_EQ(error_of(with_path(row.ax, row.path)), row.want) << row.path;
    }
    // A create that got through to the outside file would have emptied it, so the error code alone
    // is not enough.
    EXPECT_EQ(root.read("SECRET.TXT"), "outside");
    EXPECT_FALSE(root.exists("data/CON"));
    EXPECT_FALSE(root.exists("data/LPT1.DAT"));
    // Failed opens take no handle.
    EXPECT_EQ(open("A.TXT"), 5);
}

TEST_F(DosTest, SharingBitsAreIgnored) {
    put_file("A.TXT", "a");
    // AL = 0x40 holds access 0 in its low three bits and sharing mode 4 in the bits above them;
    // the access check must look at the low bits alone.
    EXPECT_EQ(error_of(with_path(0x3D40, "A.TXT")), "ok");  // deny none, read
}

TEST_F(DosTest, CreateMakesOrTruncatesTheFile) {
    DosRegs r = with_path(0x3C00, "new.dat", 0x20);
    ASSERT_EQ(r.carry, 0);
    EXPECT_EQ(write(r.ax, "abc"), 3);
    // The file is read back while the handle is still open, so the write has to reach the host
    // without waiting for a close.
    EXPECT_EQ(file("NEW.DAT"), "abc");  // created with the DOS name
    // The host name differs in case from the name passed to the create. The existing file must be
    // emptied under its own name, with no second file made beside it.
    put_file("Old.Dat", "old content");
    r = with_path(0x3C00, "OLD.DAT");
    ASSERT_EQ(r.carry, 0);
    EXPECT_EQ(file("Old.Dat"), "");
    EXPECT_FALSE(root.exists("data/OLD.DAT"));
}

TEST_F(DosTest, FifteenFilesAtMost) {
    put_file("A.TXT", "a");
    // Handles are never closed here, so each open takes the next number until the table is full.
    // ASSERT ends the test at the first gap, since the checks below need a full table.
    for (uint16_t h = 5; h < kDosHandles; ++h) ASSERT_EQ(open("A.TXT"), h);
    EXPECT_EQ(error_of(with_path(0x3D00, "A.TXT")), "error 4");
    EXPECT_EQ(error_of(with_path(0x3C00, "B.TXT")), "error 4");
    EXPECT_FALSE(root.exists("data/B.TXT"));     // refused before the host is asked
    EXPECT_EQ(error_of(call(0x3E00, 1)), "ok");  // a device handle can be closed
    // A new file takes the lowest free handle, even one that belonged to a device: closing 1 makes
    // the next open return 1, and closing 12 makes it return 12.
    EXPECT_EQ(open("A.TXT"), 1);
    EXPECT_EQ(error_of(call(0x3E00, 12)), "ok");
    EXPECT_EQ(open("A.TXT"), 12);
}

TEST_F(DosTest, HandlesThatAreNotOpen) {
    put_file("A.TXT", "a");
    uint16_t h = open("A.TXT");
    EXPECT_EQ(error_of(call(0x3E00, h)), "ok");
    // One handle that was open and then closed, two numbers that this test never received, and the
    // largest 16-bit value. Each service has to check the handle before it does anything else with
    // it.
    const uint16_t bad[] = {h, 19, 20, 0xFFFF};
    for (uint16_t b : bad) {
        EXPECT_EQ(error_of(call(0x3E00, b)), "error 6") << b;
        EXPECT_EQ(read(b, 1), "error 6") << b;
        EXPECT_EQ(write(b, "x"), -6) << b;
        EXPECT_EQ(error_of(call(0x4200, b)), "error 6") << b;
        EXPECT_EQ(error_of(call(0x4400, b)), "error 6") << b;
    }
    EXPECT_EQ(file("A.TXT"), "a");
}

TEST_F(DosTest, DevicesReadNothingAndSwallowWrites) {
    EXPECT_EQ(read(0, 10), "");
    // The full count, 14 characters, is reported as written so that a program sees success
    // although the bytes go nowhere.
    EXPECT_EQ(write(1, "to the console"), 14);
    uint32_t pos = 1;
    // AX = 0x4202 seeks from the end with CX:DX = 5. A device has no position, so the result is 0
    // and not 5.
    DosRegs r = call(0x4202, 2, 0, 5);
    EXPECT_EQ(r.carry, 0);
    // The new position comes back as a 32-bit number with its high word in DX and its low word in
    // AX.
    pos = static_cast<uint32_t>(r.dx) << 16 | r.ax;
    EXPECT_EQ(pos, 0u);
}

TEST_F(DosTest, AccessOfTheHandleIsEnforcedAndNothingIsLost) {
    put_file("A.TXT", "original");
    uint16_t ro = open("A.TXT", 0);
    EXPECT_EQ(write(ro, "xx"), -5);
    // A zero-byte write cuts the file at the current position, here 0, so the access check has to
    // come before the truncation or the whole content would go.
    EXPECT_EQ(write(ro, ""), -5);  // not even a truncation
    uint16_t wo = open("A.TXT", 1);
    EXPECT_EQ(read(wo, 4), "error 5");
    EXPECT_EQ(file("A.TXT"), "original");
    // The three handles on the same file keep separate positions. Reading four bytes moves this
    // one to 4, so "ZZ" replaces bytes 4 and 5 of "original" and the rest stays: "origZZal".
    uint16_t rw = open("A.TXT", 2);
    EXPECT_EQ(read(rw, 4), "orig");
    EXPECT_EQ(write(rw, "ZZ"), 2);
    EXPECT_EQ(file("A.TXT"), "origZZal");
}

TEST_F(DosTest, AZeroByteWriteTruncatesAndMarksTheHandleWritten) {
    put_file("A.TXT", "0123456789");
    uint16_t h = open("A.TXT", 2);
    // In the information word the low six bits are the drive, 2 for C:, and bit 6 (0x40) means the
    // file has not been written through this handle: 0x40 + 2 = 0x42.
    EXPECT_EQ(call(0x4400, h).ax, 0x0042);
    EXPECT_EQ(read(h, 4), "0123");
    // The read left the position at 4, so the empty write cuts the ten bytes down to "0123". It
    // also counts as a write, which clears bit 6 and leaves 0x0002 in both AX and DX.
    EXPECT_EQ(write(h, ""), 0);
    EXPECT_EQ(file("A.TXT"), "0123");
    DosRegs r = call(0x4400, h);
    EXPECT_EQ(r.ax, 0x0002);
    EXPECT_EQ(r.dx, 0x0002);
}

TEST_F(DosTest, TransfersLongerThanOneHostPieceAndBufferWrap) {
    std::string big(10000, '\0');
    // The pattern repeats every 23 bytes, which does not divide a power of two, so a piece copied
    // to the wrong place or twice would show up in the comparison.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 23);
    put_file("BIG.DAT", big);
    uint16_t h = open("BIG.DAT");
    EXPECT_EQ(read(h, 10000), big);
    // A read into a buffer near the end of the selector wraps to offset 0.
    EXPECT_EQ(error_of(call(0x4200, h, 0, 0)), "ok");
    // Eight bytes from 0xFFFC: four fill 0xFFFC to 0xFFFF and the other four go to offsets 0 to 3
    // of the same selector, with AX still reporting 8.
    DosRegs r = call(0x3F00, h, 8, 0xFFFC);
    ASSERT_EQ(r.carry, 0);
    EXPECT_EQ(r.ax, 8);
    EXPECT_EQ(bytes_at(vm_addr(kTextSel, 0xFFFC), 4), big.substr(0, 4));
    EXPECT_EQ(bytes_at(vm_addr(kTextSel, 0), 4), big.substr(4, 4));
}

TEST_F(DosTest, AReadIntoMemoryBeyondTheLimitFaults) {
    // The segment has a limit of 32 bytes, so a 100-byte read cannot fit. The registers are filled
    // by hand below because call would set DS to the text segment.
    ASSERT_EQ(vm_define_segment(0x1010, SelKind::NeData, nullptr, 0, 32), 0);
    put_file("A.TXT", std::string(100, 'x'));
    uint16_t h = open("A.TXT");
    DosRegs r;
    r.ax = 0x3F00;
    r.bx = h;
    r.cx = 100;
    r.ds = 0x1010;
    EXPECT_FAULT(dos_int21(&r), 1);
}

TEST_F(DosTest, AWriteToAFullDiskFailsWithoutLosingTheFile) {
    // On Linux /dev/full can be opened for writing but fails each write with "no space left",
    // which produces a full disk without filling one.
    fs::create_symlink("/dev/full", root.at("data/FULL.DAT"));
    uint16_t h = open("FULL.DAT", 1);
    EXPECT_EQ(write(h, "data"), -5);
    EXPECT_EQ(call(0x4400, h).ax, 0x0042);  // nothing was written
}

TEST_F(DosTest, Seek) {
    put_file("A.TXT", "0123456789");
    uint16_t h = open("A.TXT");
    auto seek = [&](uint8_t origin, int32_t offset) -> std::string {
        uint32_t o = static_cast<uint32_t>(offset);
        // The signed offset is split into CX:DX by its bit pattern, so -1 is passed as FFFF:FFFF.
        DosRegs r = call(static_cast<uint16_t>(0x4200 | origin), h, static_cast<uint16_t>(o >> 16),
                         static_cast<uint16_t>(o));
        if (r.carry) return "error " + std::to_string(r.ax);
        return std::to_string(static_cast<uint32_t>(r.dx) << 16 | r.ax);
    };
    EXPECT_EQ(seek(0, 3), "3");
    EXPECT_EQ(seek(1, 2), "5");
    EXPECT_EQ(read(h, 2), "56");
    EXPECT_EQ(seek(2, -1), "9");
    // 10 + 65536 = 65546, which comes back as DX = 1 and AX = 10, so this row also covers the high
    // word of the result.
    EXPECT_EQ(seek(2, 0x10000), "65546");  // beyond the end is allowed
    EXPECT_EQ(seek(3, 0), "error 1");
    EXPECT_EQ(seek(0, -1), "error 1");
    EXPECT_EQ(seek(1, 0), "65546");  // the failed seeks left the position
}

TEST_F(DosTest, ChangeDirectoryAndCurrentDirectory) {
    put_file("X", "x");
    auto cwd = [&](uint8_t drive) -> std::string {
        // The buffer is filled with a marker so that bytes the service leaves alone can be seen.
        // In the root directory the name is empty and only the NUL is written, so three markers
        // remain.
        mem_fill(vm_addr(kTextSel, 0x300), 0x55, 8);
        DosRegs r;
        r.ax = 0x4700;
        r.dx = drive;
        r.ds = kTextSel;
        r.si = 0x300;
        dos_int21(&r);
        if (r.carry) return "error " + std::to_string(r.ax);
        EXPECT_EQ(r.ax, 0x0100);
        return bytes_at(vm_addr(kTextSel, 0x300), 4);
    };
    EXPECT_EQ(cwd(0), std::string("ZAN\0", 4));
    EXPECT_EQ(error_of(with_path(0x3B00, "\\")), "ok");
    EXPECT_EQ(cwd(3), std::string("\0\x55\x55\x55", 4));
    // In DL, 0 is the current drive, 1 is A: and 3 is C:. Only C: exists here, so A: gives error
    // 15, invalid drive.
    EXPECT_EQ(cwd(1), "error 15");
    // The current directory is now the root, where a bare name lies outside the game directory and
    // is not found. The same file opens as ZAN\X.
    EXPECT_EQ(error_of(with_path(0x3D00, "X")), "error 2");
    EXPECT_EQ(open("ZAN\\X"), 5);
    EXPECT_EQ(error_of(with_path(0x3B00, "ZAN\\X")), "error 3");  // a file
    EXPECT_EQ(error_of(with_path(0x3B00, "NOPE")), "error 3");    // missing
    EXPECT_EQ(error_of(with_path(0x3B00, "*")), "error 3");
    EXPECT_EQ(error_of(with_path(0x3B00, "ZAN")), "ok");
    // Handle 5 is still held by the open made from the root, so this is 6. After dos_init the
    // numbering starts at 5 again.
    EXPECT_EQ(open("X"), 6);
    dos_init();  // back to the game directory, handles closed
    EXPECT_EQ(cwd(0), std::string("ZAN\0", 4));
    EXPECT_EQ(open("X"), 5);
}

TEST_F(DosTest, DeleteFile) {
    put_file("Gone.Txt", "x");
    root.write("KEEP.TXT", "outside");
    EXPECT_EQ(error_of(with_path(0x4100, "GONE.TXT")), "ok");
    EXPECT_FALSE(root.exists("data/Gone.Txt"));
    EXPECT_EQ(error_of(with_path(0x4100, "GONE.TXT")), "error 2");
    // A directory gives access denied, unlike a missing file, a path to the outside or a wildcard,
    // which all give error 2.
    EXPECT_EQ(error_of(with_path(0x4100, "\\ZAN")), "error 5");
    EXPECT_EQ(error_of(with_path(0x4100, "..\\KEEP.TXT")), "error 2");
    EXPECT_EQ(error_of(with_path(0x4100, "*.TXT")), "error 2");
    EXPECT_TRUE(root.exists("KEEP.TXT"));
}

TEST_F(DosTest, Attributes) {
    put_file("A.TXT", "a");
    auto attr = [&](const char *path, uint8_t al = 0) {
        // CX starts as 0x1234. A successful query replaces it with the attributes, 32 for an
        // archive file and 16 for a directory, whereas the set call leaves it as it was.
        DosRegs r = with_path(static_cast<uint16_t>(0x4300 | al), path, 0x1234);
        return r.carry ? "error " + std::to_string(r.ax) : std::to_string(r.cx);
    };
    EXPECT_EQ(attr("A.TXT"), "32");
    EXPECT_EQ(attr("\\ZAN"), "16");
    EXPECT_EQ(attr("\\"), "16");
    EXPECT_EQ(attr("B.TXT"), "error 2");
    EXPECT_EQ(attr("SUB\\B.TXT"), "error 3");
    EXPECT_EQ(attr("A.TXT", 1), std::to_string(0x1234));  // set: accepted, nothing changes
}

TEST_F(DosTest, Ioctl) {
    put_file("A.TXT", "a");
    uint16_t h = open("A.TXT");
    // Bit 7 marks a device. The console handles 0 to 2 also have bits 0, 1 and 4 set, which turns
    // the 0x80C0 of handles 3 and 4 into 0x80D3. The file handle has bit 7 clear and carries its
    // drive number instead.
    const struct {
        uint16_t bx;
        uint16_t info;
    } rows[] = {{0, 0x80D3}, {1, 0x80D3}, {2, 0x80D3}, {3, 0x80C0}, {4, 0x80C0}, {h, 0x0042}};
    for (const auto &row : rows) {
        DosRegs r = call(0x4400, row.bx);
        EXPECT_EQ(r.carry, 0);
        EXPECT_EQ(r.ax, row.info) << row.bx;
        EXPECT_EQ(r.dx, row.info) << row.bx;
    }
    EXPECT_EQ(error_of(call(0x4401, h, 0, 0x1234)), "ok");
    EXPECT_EQ(error_of(call(0x4402, h)), "error 1");
    // Handle 7 was never opened: the set call is accepted without effect on a file, but it still
    // checks the handle.
    EXPECT_EQ(error_of(call(0x4401, 7)), "error 6");
}

TEST_F(DosTest, DriveVersionAndFreeSpace) {
    DosRegs r = call(0x0E00, 0, 0, 2);
    EXPECT_EQ(r.ax, 0x0E05);
    r = call(0x0E00, 0, 0, 0);  // any drive is accepted
    EXPECT_EQ(r.ax, 0x0E05);
    // AL = 2 is C: counted from 0. It stays 2 although drive 0 was selected just before, so
    // selecting a drive is accepted but changes nothing.
    EXPECT_EQ(call(0x1900).ax, 0x1902);
    r = call(0x3000);
    EXPECT_EQ(r.ax, 0x0005);
    EXPECT_EQ(r.bx, 0xFF00);
    EXPECT_EQ(r.cx, 0);
    for (uint16_t dl : {0, 3}) {
        r = call(0x3600, 0, 0, dl);
        EXPECT_EQ(r.carry, 0);
        // AX is sectors per cluster, BX free clusters, CX bytes per sector and DX total clusters:
        // 8 * 512 * 32767 gives 134,213,632 free bytes.
        EXPECT_EQ(r.ax, 8);
        EXPECT_EQ(r.bx, 0x7FFF);
        EXPECT_EQ(r.cx, 512);
        EXPECT_EQ(r.dx, 0xFFF0);
    }
    r = call(0x3600, 0, 0, 1);
    EXPECT_EQ(r.carry, 0);
    // This service reports a bad drive with AX = 0xFFFF and leaves carry clear, so testing carry
    // alone would miss it.
    EXPECT_EQ(r.ax, 0xFFFF);
}

TEST_F(DosTest, DateAndTimeComeFromTheHostAndTimePresentsFirst) {
    // The counters are static so that the lambdas can change them without a capture.
    static int ticks = 0;
    static int frames = 0;
    W16Observer counter;
    counter.obs_tick = [] { ++ticks; };
    counter.present_core_frame = [](const uint8_t *, int32_t, int32_t, const uint8_t *, DirtyRect) {
        ++frames;
    };
    w16_set_observer(&counter);
    w16_screen_dirty(W16Rect{0, 0, 1, 1});  // a frame is pending
    HostDateTime before;
    // The host clock is read before the DOS calls, so the DOS year can be equal or later but not
    // earlier. The clock keeps running, so the other fields are checked against their ranges only.
    host_local_datetime(&before);
    DosRegs d = call(0x2A00);
    DosRegs t = call(0x2C00);
    EXPECT_EQ(d.carry, 0);
    EXPECT_GE(d.cx, before.year);
    EXPECT_GE(d.dx >> 8, 1);
    EXPECT_LE(d.dx >> 8, 12);
    EXPECT_LE(d.ax & 0xFF, 6);
    EXPECT_LE(t.cx >> 8, 23);
    EXPECT_LE(t.cx & 0xFF, 59);
    EXPECT_LE(t.dx & 0xFF, 99);
    EXPECT_EQ(frames, 1);  // the time service presented it
    // Two services were called but one tick was observed, so they do not both tick.
    EXPECT_EQ(ticks, 1);
}

TEST_F(DosTest, TicksSinceMidnight) {
    // A day of 8,640,000 hundredths has 1,573,040 ticks, and the result is rounded down. Six
    // hundredths give 1.09, so 1; five give 0.91, so 0; one second gives 18.2, so 18; noon is
    // exactly half, 786,520.
    const struct {
        uint8_t h, m, s, cs;
        uint32_t ticks;
    } rows[] = {{0, 0, 0, 0, 0},       {0, 0, 0, 6, 1},           {0, 0, 1, 0, 18},
                {12, 0, 0, 0, 786520}, {23, 59, 59, 99, 1573039}, {0, 0, 0, 5, 0}};
    for (const auto &row : rows) {
        HostDateTime t;
        t.hour = row.h;
        t.minute = row.m;
        t.second = row.s;
        t.hundredths = row.cs;
        EXPECT_EQ(dos_ticks_since_midnight(t), row.ticks);
    }
    DosRegs r;
    r.ax = 0x0000;
    dos_int1a(&r);
    uint32_t ticks = static_cast<uint32_t>(r.cx) << 16 | r.dx;
    EXPECT_LT(ticks, 1573040u);
    EXPECT_EQ(r.ax & 0xFF, 0);
}

TEST_F(DosTest, ServicesOutsideTheSubsetStopTheProgram) {
    // An unsupported service ends in a host stop with code 8 and not in a DOS error, so the
    // program cannot run on with a result that was never produced. The stop's value is the whole
    // of AX, subfunction included.
    HostStopped s = EXPECT_FAULT(call(0x4B01), 8);
    EXPECT_EQ(s.value, 0x4B01u);
    EXPECT_EQ(s.text, "INT 21h function not emulated");
    DosRegs r;
    r.ax = 0x0100;
    s = EXPECT_FAULT(dos_int1a(&r), 8);
    EXPECT_EQ(s.value, 0x0100u);
    EXPECT_EQ(s.text, "INT 1Ah service not emulated");
}

TEST_F(DosTest, TerminateExitsWithAl) {
    EXPECT_EXIT_STATUS(call(0x4C07), 7);
}

TEST_F(DosTest, CanonicalNamesForTheWindowsEmulation) {
    // Eight characters, a dot, three characters and the NUL make 13.
    char out[13];
    // The result is 0 or a DOS error code: 5 for a directory, 2 for a wildcard. The name is only
    // normalised, so the file need not exist; VGASYS.FON is not created here.
    EXPECT_EQ(dos_canonical(text("c:\\zan\\vgasys.fon"), out, sizeof out), 0);
    EXPECT_STREQ(out, "VGASYS.FON");
    EXPECT_EQ(dos_canonical(text("\\ZAN"), out, sizeof out), 5);
    EXPECT_EQ(dos_canonical(text("*.WAV"), out, sizeof out), 2);
    put_file("A.TXT", "a");
    uint16_t h = open("A.TXT");
    EXPECT_EQ(dos_handle_is_file(h), 1);
    EXPECT_EQ(dos_handle_is_file(0), 0);
    EXPECT_EQ(dos_handle_is_file(19), 0);
    EXPECT_EQ(dos_handle_is_file(20), 0);
}

}  // namespace dos_int21_test_cpp
