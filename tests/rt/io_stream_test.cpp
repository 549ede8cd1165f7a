// The buffered streams: mode texts, reading with refills, positions in text
// mode, what reaches the file when, and the exit-time flush and close.
#include <gtest/gtest.h>

#include <string>

#include "core/gen/zan_dispatch.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_io.h"
#include "rt/rt_stream.h"
#include "tests/rt/rt_fixture.h"

namespace io_stream_test_cpp {

constexpr uint32_t kStmt = 0x1040'0200;
constexpr uint32_t kSite = 0x1040'0205;

// Only the address is held and each accessor reads emulated memory anew, so a Rec made before a
// call shows the record as it is after it. The level is signed: above zero it counts unread input
// bytes, below zero it counts output up towards the full buffer. The signed handle byte turns the
// 0xFF of a free record into -1.
struct Rec {
    uint32_t p;
    int16_t level() const { return static_cast<int16_t>(mem_rd16(p + kStreamLevel)); }
    uint16_t flags() const { return mem_rd16(p + kStreamFlags); }
    int8_t fd() const { return static_cast<int8_t>(mem_rd8(p + kStreamFd)); }
    int16_t bsize() const { return static_cast<int16_t>(mem_rd16(p + kStreamBsize)); }
    uint32_t buffer() const { return mem_rd32(p + kStreamBuffer); }
    uint32_t curp() const { return mem_rd32(p + kStreamCurp); }
};

// Streams are far addresses of records in a table of twenty, the first five being the standard
// streams, and 0 stands for a failed fopen. The first file a test opens therefore lands in record
// 5. The table has to be set up before any stream call, which is why SetUp ends with rt__setupio.
class IoStreamTest : public RtTest {
  protected:
    void SetUp() override {
        RtTest::SetUp();
        vm_site = kStmt;
        call_c(kSite & 0xFFFF, rt__setupio);  // as the start-up does
    }
    static uint32_t fopen(const char *path, const char *mode) {
        // The two texts lie 0x80 bytes apart, so a path longer than 127 characters would be
        // overwritten by the mode.
        return call_c(kSite, rt_fopen, text(path, 0x100), text(mode, 0x180));
    }
    static int16_t fgetc(uint32_t s) { return call_c(kSite, rt_fgetc, s); }
    static int32_t ftell(uint32_t s) { return call_c(kSite, rt_ftell, s); }
    static int16_t fclose(uint32_t s) { return call_c(kSite, rt_fclose, s); }
    static int16_t fflush(uint32_t s) { return call_c(kSite, rt_fflush, s); }
    static int16_t fseek(uint32_t s, int32_t off, int16_t whence) {
        return call_c(kSite, rt_fseek, s, off, whence);
    }
    // Puts bytes into a stream's buffer the way an output routine would:
    // the level counts them up from -(bsize + 1), the stream's last
    // operation is output.
    static void put_out(uint32_t s, std::string_view bytes) {
        // Room is not checked and nothing is flushed, so the bytes must fit into what is left of
        // the buffer.
        const Rec r{s};
        uint32_t curp = r.curp();
        mem_write_bytes(curp, bytes.data(), static_cast<uint32_t>(bytes.size()));
        mem_wr32(s + kStreamCurp, curp + static_cast<uint32_t>(bytes.size()));
        // A level of 0 means the buffer has not been used since the open. With a bsize of 512,
        // "one\ntwo" then starts from -513 and leaves -506. After a flush the level is already
        // -513 and is counted on from there.
        int16_t level = r.level() == 0 ? static_cast<int16_t>(-(r.bsize() + 1)) : r.level();
        mem_wr16(s + kStreamLevel, static_cast<uint16_t>(level + bytes.size()));
        mem_wr16(s + kStreamFlags, r.flags() | kF_OUT);
    }
    static std::string read_all(uint32_t s) {
        std::string out;
        // fgetc gives -1 for an error as well as for the end, so a test that must tell them apart
        // has to look at kF_EOF and kF_ERR afterwards.
        for (int16_t c; (c = fgetc(s)) != -1;) out += static_cast<char>(c);
        return out;
    }
};

TEST_F(IoStreamTest, SetupioPreparesTheTableAndTheStandardStreams) {
    for (int i = 5; i < 20; ++i) {
        const Rec r{rt_stream_at(i)};
        EXPECT_EQ(r.fd(), -1);
        // The token is the offset of the record's own address. The stream routines take a pointer
        // as valid only if the two agree, which the last test relies on.
        EXPECT_EQ(mem_rd16(r.p + kStreamToken), static_cast<uint16_t>(r.p));
    }
    const Rec in{rt_stream_at(0)};
    const Rec out{rt_stream_at(1)};
    EXPECT_EQ(in.bsize(), 512) << "a terminal input is line buffered";
    EXPECT_TRUE(in.flags() & kF_LBUF);
    EXPECT_TRUE(in.flags() & kF_BUF);
    EXPECT_EQ(out.bsize(), 0) << "a terminal output is unbuffered";
    // An unbuffered stream points at the hold byte inside its own record, so its buffer pointer is
    // never null.
    EXPECT_EQ(out.buffer(), out.p + kStreamHold);
    EXPECT_EQ(gv::g_stdinBuffered, 1);
    EXPECT_EQ(gv::g_stdoutBuffered, 1);
    // This is the address of the flush routine that the exit test below calls through the dispatch
    // table.
    EXPECT_EQ(gv::_exitbuf, 0x1000'4070u);
}

TEST_F(IoStreamTest, ModeTexts) {
    struct Case {
        const char *mode;
        uint16_t flags;   // stream flags after opening (0: fopen fails)
        uint16_t openfd;  // access, append and translation bits of the handle
        const char *file_after;
    } cases[] = {
        {"r", kF_READ, kO_RDONLY | kO_TEXT, "old"},
        {"rt", kF_READ, kO_RDONLY | kO_TEXT, "old"},
        {"rb", kF_READ | kF_BIN, kO_RDONLY | kO_BINARY, "old"},
        {"r+", kF_READ | kF_WRITE, kO_RDWR | kO_TEXT, "old"},
        {"rb+", kF_READ | kF_WRITE | kF_BIN, kO_RDWR | kO_BINARY, "old"},
        {"r+b", kF_READ | kF_WRITE | kF_BIN, kO_RDWR | kO_BINARY, "old"},
        {"w", kF_WRITE, kO_WRONLY | kO_TEXT, ""},
        {"w+", kF_READ | kF_WRITE, kO_RDWR | kO_TEXT, ""},
        {"wb", kF_WRITE | kF_BIN, kO_WRONLY | kO_BINARY, ""},
        {"a", kF_WRITE, kO_WRONLY | kO_APPEND | kO_TEXT, "old"},
        {"ab", kF_WRITE | kF_BIN, kO_WRONLY | kO_APPEND | kO_BINARY, "old"},
        {"a+", kF_READ | kF_WRITE, kO_RDWR | kO_APPEND | kO_TEXT, "old"},
        {"x", 0, 0, "old"},
        {"", 0, 0, "old"},
        {"R", 0, 0, "old"},
    };
    for (const Case &c : cases) {
        // The file is written afresh in each round because the "w" modes cut it to nothing.
        put_file("Mode.Dat", "old");
        const uint32_t s = fopen("mode.dat", c.mode);
        // Each round must find record 5 free again, so the loop also checks that fclose and a
        // refused mode both give the record back.
        const Rec r{rt_stream_at(5)};
        if (c.flags == 0) {
            EXPECT_EQ(s, 0u) << c.mode;
            EXPECT_EQ(r.fd(), -1) << c.mode;
            EXPECT_EQ(r.flags(), 0) << c.mode;
        } else {
            ASSERT_EQ(s, rt_stream_at(5)) << c.mode;
            // DX holds the selector half of the returned far pointer.
            EXPECT_EQ(cpu.dx, 0x1420);
            EXPECT_EQ(r.flags(), c.flags | kF_BUF) << c.mode << ": a buffer of malloc";
            EXPECT_EQ(r.bsize(), 512) << c.mode;
            const uint16_t fdflags = gv::_openfd[r.fd()];
            // The mask leaves out bits such as kO_CREAT and kO_CHANGED, which the open sets for
            // its own use and which differ between files that are new, old or cut.
            EXPECT_EQ(fdflags & (0xF | kO_APPEND | kO_TEXT | kO_BINARY), c.openfd) << c.mode;
            EXPECT_EQ(fclose(s), 0) << c.mode;
            EXPECT_EQ(gv::_exitfopen, 0x1000'4030u);
        }
        EXPECT_EQ(file("Mode.Dat"), c.file_after) << c.mode;
    }
}

TEST_F(IoStreamTest, OpeningAMissingFileForReadingFailsAndFreesTheRecord) {
    EXPECT_EQ(fopen("none.txt", "r"), 0u);
    EXPECT_EQ(cpu.ax, 0);
    EXPECT_EQ(cpu.dx, 0);
    EXPECT_EQ(gv::errno_, 2);
    EXPECT_EQ(Rec{rt_stream_at(5)}.fd(), -1);
}

TEST_F(IoStreamTest, TextReadingAndFtell) {
    put_file("Lines.Txt", "ab\r\ncd\r\n");
    const uint32_t s = fopen("lines.txt", "r");
    EXPECT_EQ(fgetc(s), 'a');
    EXPECT_EQ(fgetc(s), 'b');
    EXPECT_EQ(fgetc(s), '\n');
    // The result is a place in the file, not a count of characters delivered: three were read, but
    // offset 4 is where "cd" starts. Each LF still in the buffer has to count twice, or a later
    // seek to this position would land one byte too far.
    EXPECT_EQ(ftell(s), 4) << "file position 8, three buffered bytes and one for their LF";
    EXPECT_EQ(cpu.dx, 0);
    EXPECT_EQ(read_all(s), "cd\n");
    EXPECT_TRUE(Rec{s}.flags() & kF_EOF);
    EXPECT_EQ(ftell(s), 8);
}

TEST_F(IoStreamTest, BinaryReadingKeepsCarriageReturns) {
    put_file("Lines.Bin",
             "ab\r\n\x1A"
             "c");
    const uint32_t s = fopen("LINES.BIN", "rb");
    EXPECT_EQ(read_all(s),
              "ab\r\n\x1A"
              "c");
}

TEST_F(IoStreamTest, TextStreamEndsAtCtrlZ) {
    put_file("Z.Txt",
             "ab\x1A"
             "cd");
    const uint32_t s = fopen("z.txt", "rt");
    EXPECT_EQ(read_all(s), "ab");
    // The low-level read leaves the handle on the Ctrl-Z, so the stream's position is that of the
    // mark and not the file's length of 5.
    EXPECT_EQ(ftell(s), 2);
}

TEST_F(IoStreamTest, UnbufferedStreamReadsByteByByte) {
    put_file("U.Txt", "a\r\nb");
    const uint32_t s = fopen("u.txt", "r");
    // The buffer is taken away after the open and before the first read, while it holds nothing
    // that could be lost.
    EXPECT_EQ(call_c(kSite, rt_setvbuf, s, uint32_t{0}, kIONBF, uint16_t{0}), 0);
    EXPECT_EQ(Rec{s}.bsize(), 0);
    EXPECT_EQ(read_all(s), "a\nb");
    EXPECT_EQ(Rec{s}.flags() & (kF_EOF | kF_ERR), kF_EOF);
    // The last byte stays here after the end is reached, so fgetc must go by the result of the
    // read and not by this place. The closed-handle test below checks that.
    EXPECT_EQ(mem_rd8(0x1420'B4A6), 'b') << "read through g_fgetcUnbufChar";
}

TEST_F(IoStreamTest, AWriteStreamIsNotReadable) {
    const uint32_t s = fopen("w.txt", "w");
    EXPECT_EQ(fgetc(s), -1);
    EXPECT_TRUE(Rec{s}.flags() & kF_ERR);
    const uint32_t a = fopen("a.txt", "a");
    EXPECT_EQ(fgetc(a), -1);
    EXPECT_TRUE(Rec{a}.flags() & kF_ERR);
    // A null stream has no record to carry kF_ERR, so the result is the only sign of failure.
    EXPECT_EQ(fgetc(0), -1);
}

TEST_F(IoStreamTest, FflushKeepsTheUnreadBytesOfAFullyBufferedInput) {
    put_file("K.Dat", "12345");
    const uint32_t s = fopen("k.dat", "rb");
    EXPECT_EQ(fgetc(s), '1');
    // The first fgetc took the whole file into the buffer and left the handle at its end. Had the
    // flush emptied the buffer, "2345" would be lost.
    EXPECT_EQ(fflush(s), 0);
    EXPECT_EQ(Rec{s}.level(), 4);
    EXPECT_EQ(fgetc(s), '2');
    EXPECT_EQ(fflush(0), 0) << "null flushes all";
    EXPECT_EQ(fgetc(s), '3');
}

TEST_F(IoStreamTest, FlushedOutputReachesTheFileWhenFlushedOrClosed) {
    const uint32_t s = fopen("Out.Txt", "w");
    put_out(s, "one\ntwo");
    EXPECT_EQ(file("OUT.TXT"), "") << "still in the buffer";
    // Seven characters are waiting and their one LF will take two bytes: 7 + 1 = 8. After the
    // second put it is 8 in the file, 2 in the buffer and 1 for the LF, which makes 11.
    EXPECT_EQ(ftell(s), 8) << "the LF counts as CR LF";
    EXPECT_EQ(fflush(s), 0);
    EXPECT_EQ(file("OUT.TXT"), "one\r\ntwo");
    // An emptied output buffer stands at -(512 + 1), with the pointer back at the start.
    EXPECT_EQ(Rec{s}.level(), -513);
    EXPECT_EQ(Rec{s}.curp(), Rec{s}.buffer());
    put_out(s, "!\n");
    EXPECT_EQ(ftell(s), 11);
    EXPECT_EQ(fclose(s), 0);
    EXPECT_EQ(file("OUT.TXT"), "one\r\ntwo!\r\n");
    EXPECT_EQ(Rec{s}.fd(), -1);
    EXPECT_EQ(fclose(s), -1) << "a free record (still valid) has no handle to close";
}

TEST_F(IoStreamTest, AppendStreamTellsFromTheEnd) {
    put_file("App.Dat", "0123");
    const uint32_t s = fopen("app.dat", "ab");
    put_out(s, "xy");
    // Nothing has been written yet, so the position must be reckoned from where the append will
    // land: 4 bytes in the file plus 2 waiting.
    EXPECT_EQ(ftell(s), 6);
    EXPECT_EQ(fclose(s), 0);
    EXPECT_EQ(file("App.Dat"), "0123xy");
}

TEST_F(IoStreamTest, SeekTellAndPositions) {
    put_file("Num.Dat", "0123456789");
    const uint32_t s = fopen("num.dat", "rb");
    EXPECT_EQ(fgetc(s), '0');
    EXPECT_EQ(fgetc(s), '1');
    EXPECT_EQ(fgetc(s), '2');
    EXPECT_EQ(ftell(s), 3);
    // The handle already stands at 10, as the buffer took in the whole file. A seek of 2 from
    // there would give 12; the seven unread bytes have to be allowed for, so it goes to 3 + 2 = 5.
    EXPECT_EQ(fseek(s, 2, 1), 0) << "relative to the stream's position, not the file's";
    EXPECT_EQ(fgetc(s), '5');
    const uint32_t pos = vm_addr(kTextSel, 0x3000);
    EXPECT_EQ(call_c(kSite, rt_fgetpos, s, pos), 0);
    EXPECT_EQ(mem_rd32(pos), 6u);
    EXPECT_EQ(read_all(s), "6789");
    EXPECT_EQ(call_c(kSite, rt_fsetpos, s, pos), 0);
    // Reaching the end set kF_EOF. Unless the repositioning clears it, the stream would still look
    // finished.
    EXPECT_EQ(Rec{s}.flags() & kF_EOF, 0);
    EXPECT_EQ(fgetc(s), '6');
    EXPECT_EQ(fseek(s, -1, 2), 0);
    EXPECT_EQ(fgetc(s), '9');
    EXPECT_EQ(fseek(s, -20, 0), -1) << "before the start";
}

TEST_F(IoStreamTest, AllRecordsInUse) {
    put_file("Many.Dat", "m");
    for (int i = 5; i < 20; ++i) ASSERT_EQ(fopen("many.dat", "r"), rt_stream_at(i));
    EXPECT_EQ(fopen("many.dat", "r"), 0u);
    // The result is the number of streams closed. The five standard ones are neither closed nor
    // counted, so a second call gives 0.
    EXPECT_EQ(call_c(kSite, rt_fcloseall), 15);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Rec{rt_stream_at(i)}.fd(), i) << "standard streams stay";
    EXPECT_EQ(call_c(kSite, rt_fcloseall), 0);
}

TEST_F(IoStreamTest, AStreamOnAClosedHandle) {
    put_file("C.Txt", "a\r\r\r");
    const uint32_t s = fopen("c.txt", "r");
    // The handle is closed beneath the stream, whose record still looks open. The buffer is empty,
    // so the first fgetc has to read and meets the failure.
    ASSERT_EQ(call_c(kSite, rt_close, int16_t{Rec{s}.fd()}), 0);
    EXPECT_EQ(fgetc(s), -1);
    EXPECT_TRUE(Rec{s}.flags() & kF_ERR);
    EXPECT_EQ(fgetc(s), -1);

    // Unbuffered, the failed read is an error too (never a stale byte).
    const uint32_t u = fopen("c.txt", "r");
    call_c(kSite, rt_setvbuf, u, uint32_t{0}, kIONBF, uint16_t{0});
    EXPECT_EQ(fgetc(u), 'a');
    EXPECT_EQ(fgetc(u), -1) << "the next bytes are CRs";
    // The last fgetc ran into the end; the seek clears that state, so that the next one really
    // tries to read.
    ASSERT_EQ(call_c(kSite, rt_fseek, u, int32_t{1}, int16_t{0}), 0);
    // A leftover CR is planted where the unbuffered read puts its byte. An fgetc that looked here
    // after the failed read would take it for input.
    mem_wr8(0x1420'B4A6, '\r');
    ASSERT_EQ(call_c(kSite, rt_close, int16_t{Rec{u}.fd()}), 0);
    EXPECT_EQ(fgetc(u), -1);
    EXPECT_TRUE(Rec{u}.flags() & kF_ERR);

    // This has to come after the closing of u's handle. The record of s keeps its old handle
    // number, and DOS gives out the lowest free one, so u may have received the same; an earlier
    // fclose could then close u's file and succeed. The record is freed even though the close
    // fails.
    EXPECT_EQ(fclose(s), -1) << "its handle is gone";
    EXPECT_EQ(Rec{s}.fd(), -1);
}

TEST_F(IoStreamTest, ExitFlushAndCloseThroughTheDispatchTable) {
    const uint32_t s = fopen("Exit.Txt", "w");
    put_out(s, "bye\n");
    // The stream is in record 5, beyond those this routine covers, so its text must still be
    // waiting. The close that follows writes it out, and unlike rt_fcloseall it takes the standard
    // streams too.
    disp_call_VOIDFN(0x1000'4070, kSite);  // _xfflush: the first four streams only
    EXPECT_EQ(file("EXIT.TXT"), "");
    disp_call_VOIDFN(0x1000'4030, kSite);  // _xfclose: every open stream
    EXPECT_EQ(file("EXIT.TXT"), "bye\r\n");
    EXPECT_EQ(Rec{s}.fd(), -1);
    EXPECT_EQ(Rec{rt_stream_at(1)}.fd(), -1) << "the standard streams too";
}

TEST_F(IoStreamTest, CloseDeletesATemporaryFile) {
    put_file("ZTF7.TMP", "t");
    const uint32_t s = fopen("ztf7.tmp", "r");
    // A non-zero number marks the stream as temporary and is also part of the file's name. From 7,
    // fclose builds ZTF7.TMP in the fixed buffer checked below, deletes that file and clears the
    // number.
    mem_wr16(s + kStreamIstemp, 7);
    EXPECT_EQ(fclose(s), 0);
    EXPECT_FALSE(root.exists("data/ZTF7.TMP"));
    EXPECT_EQ(mem_rd16(s + kStreamIstemp), 0);
    EXPECT_EQ(bytes_at(0x1420'B498, 9), std::string("ZTF7.TMP\0", 9));
}

TEST_F(IoStreamTest, InvalidStreamsAreRefused) {
    const uint32_t bogus = vm_addr(kTextSel, 0x4000);  // token does not match
    EXPECT_EQ(fclose(bogus), -1);
    EXPECT_EQ(fflush(bogus), -1);
    EXPECT_EQ(call_c(kSite, rt_setvbuf, bogus, uint32_t{0}, kIOFBF, uint16_t{64}), -1);
    // The stream is valid here, so the two refusals come from the other arguments: 3 is not one of
    // the three buffer modes, and 0x8000 would turn negative in the signed bsize field.
    const uint32_t s = rt_stream_at(1);
    EXPECT_EQ(call_c(kSite, rt_setvbuf, s, uint32_t{0}, int16_t{3}, uint16_t{64}), -1);
    EXPECT_EQ(call_c(kSite, rt_setvbuf, s, uint32_t{0}, kIOFBF, uint16_t{0x8000}), -1);
}

}  // namespace io_stream_test_cpp
