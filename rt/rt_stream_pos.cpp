// Stream positions: the bytes a buffer stands for, ftell, fseek, fgetpos
// and fsetpos.
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_io.h"
#include "rt/rt_io_site.h"
#include "rt/rt_stream.h"
#include "rt/rt_stream_rec.h"

using namespace gv;

// 1000:2474 __bufferedByteCount
int16_t rt___bufferedByteCount(uint32_t site, uint32_t /*stream*/) {
    // Gives the distance in file bytes between the handle's position and the stream's: pending
    // output when writing, unread input when reading. ftell and fseek correct by it.
    FrameGuard f(FR_rt___bufferedByteCount, site);
    const StreamRec s{f.arg32(0)};
    const int16_t level = s.level();
    const bool writing = level < 0;
    // When writing, level starts at -(bsize + 1) and rises by one for each byte held: with bsize
    // 512, level -503 means 10 bytes.
    const uint16_t n =
        writing ? static_cast<uint16_t>(s.bsize() + level + 1) : static_cast<uint16_t>(level);
    uint16_t total = n;
    if ((s.flags() & kF_BIN) == 0) {
        // In text mode a line feed stands for a carriage return and line feed.
        const uint32_t curp = s.curp();
        // curp stands after the last byte written but at the next byte to read, so pending output
        // is counted from n bytes back.
        const uint32_t from = writing ? fp_add(curp, -static_cast<int32_t>(n)) : curp;
        for (uint16_t i = 0; i < n; ++i) {
            // Ten buffered bytes with two line feeds therefore count as 12.
            if (mem_rd8(fp_add(from, i)) == '\n') ++total;
        }
    }
    return ax(static_cast<int16_t>(total));
}

// 1000:2578 ftell
int32_t rt_ftell(uint32_t site, uint32_t /*stream*/) {
    FrameGuard f(FR_rt_ftell, site);
    constexpr uint32_t kFtell = 0x1000'2578;
    const StreamRec s{f.arg32(0)};
    const int16_t fd = s.fd();
    int32_t pos = call_c(rt_far_site(kFtell, 1), rt_lseek, fd, int32_t{0}, int16_t{1});
    if (pos == -1) return dxax(pos);
    if (s.level() < 0) {
        // Appended bytes will land at the end of the file wherever the handle stands, so the end
        // is the base. The handle is then put back, and a failure to do so also gives -1.
        if (rt_openfd(fd) & kO_APPEND) {
            const int32_t end =
                call_c(rt_far_site(kFtell, 4), rt_lseek, fd, int32_t{0}, int16_t{2});
            if (end == -1) return dxax(int32_t{-1});
            if (call_c(rt_far_site(kFtell, 6), rt_lseek, fd, pos, int16_t{0}) == -1) {
                return dxax(int32_t{-1});
            }
            pos = end;
        }
        pos += call_pascal(rt_near_site(kFtell, 9), rt___bufferedByteCount, s.p);
    } else {
        // The handle is already past the unread bytes: at 512 with 100 unread and three line feeds
        // in text mode, the answer is 409.
        pos -= call_pascal(rt_near_site(kFtell, 10), rt___bufferedByteCount, s.p);
    }
    return dxax(pos);
}

// 1000:24F6 fseek
int16_t rt_fseek(uint32_t site, uint32_t /*stream*/, int32_t /*offset*/, int16_t /*whence*/) {
    FrameGuard f(FR_rt_fseek, site);
    constexpr uint32_t kFseek = 0x1000'24F6;
    const StreamRec s{f.arg32(0)};
    int32_t offset = static_cast<int32_t>(f.arg32(4));
    const int16_t whence = static_cast<int16_t>(f.arg16(8));
    // Pending output has to reach the file before the handle moves; if that fails, nothing is
    // moved.
    if (call_c(rt_far_site(kFseek, 1), rt_fflush, s.p) != 0) return ax(int16_t{-1});
    if (whence == 1 && s.level() > 0) {
        // Fully buffered input survives the flush, and the handle is ahead by the unread bytes. In
        // binary mode with 100 unread, a relative seek of 10 becomes -90.
        offset -= call_pascal(rt_near_site(kFseek, 2), rt___bufferedByteCount, s.p);
    }
    // Clearing both direction flags leaves the stream neither reading nor writing. The buffer is
    // emptied before the seek, so it is dropped even when the seek fails.
    s.flags() &= static_cast<uint16_t>(~(kF_EOF | kF_IN | kF_OUT));
    s.level() = 0;
    s.curp() = s.buffer().get();
    if (call_c(rt_far_site(kFseek, 6), rt_lseek, int16_t{s.fd()}, offset, whence) == -1) {
        return ax(int16_t{-1});
    }
    return ax(int16_t{0});
}

// 1000:1316 fgetpos
int16_t rt_fgetpos(uint32_t site, uint32_t /*stream*/, uint32_t /*pos*/) {
    FrameGuard f(FR_rt_fgetpos, site);
    const uint32_t stream = f.arg32(0);
    const uint32_t pos = f.arg32(4);
    const int32_t p = call_c(rt_far_site(0x1000'1316, 1), rt_ftell, stream);
    // The position is stored even when ftell failed, so pos then holds -1.
    mem_wr32(pos, static_cast<uint32_t>(p));
    return ax(p == -1 ? int16_t{-1} : int16_t{0});
}

// 1000:1346 fsetpos
int16_t rt_fsetpos(uint32_t site, uint32_t /*stream*/, uint32_t /*pos*/) {
    FrameGuard f(FR_rt_fsetpos, site);
    const uint32_t stream = f.arg32(0);
    const int32_t pos = static_cast<int32_t>(mem_rd32(f.arg32(4)));
    // The saved value is absolute, hence whence 0, from the start of the file.
    return ax(call_c(rt_far_site(0x1000'1346, 1), rt_fseek, stream, pos, int16_t{0}));
}
