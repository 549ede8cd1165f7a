// Opening streams: a free record, the mode text, the handle and the buffer.
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_io.h"
#include "rt/rt_io_site.h"
#include "rt/rt_stream.h"
#include "rt/rt_stream_rec.h"

using namespace gv;

namespace {

// Opening runs from a free record through the mode text to a handle and a buffer. fopen picks the
// record, and __openfp fills it, undoing its work if a step fails, so that the record is free
// again. A successful parse of the mode also installs the exit-time close in _exitfopen.
constexpr uint32_t kXfcloseEntry = 0x1000'4030;
constexpr uint32_t kOpenfp = 0x1000'2322;

}  // namespace

// 1000:2266 __getOpenMode
uint16_t rt___getOpenMode(uint32_t site, uint32_t /*mode*/, uint32_t /*oflag_out*/,
                          uint32_t /*pmode_out*/) {
    FrameGuard f(FR_rt___getOpenMode, site);
    const uint32_t pmode_out = f.arg32(0);
    const uint32_t oflag_out = f.arg32(4);
    uint32_t mode = f.arg32(8);

    uint16_t oflag = 0;
    uint16_t flags = 0;
    uint16_t pmode = 0;
    uint8_t c = mem_rd8(mode);
    mode = fp_add(mode, 1);
    switch (c) {
        case 'r':
            oflag = kO_RDONLY;
            flags = kF_READ;
            break;
        case 'w':
            oflag = kO_WRONLY | kO_CREAT | kO_TRUNC;
            flags = kF_WRITE;
            pmode = kS_IWRITE;
            break;
        case 'a':
            oflag = kO_WRONLY | kO_CREAT | kO_APPEND;
            flags = kF_WRITE;
            pmode = kS_IWRITE;
            break;
        default:
            // A bad first letter returns before the two output words or _exitfopen are written.
            return ax(uint16_t{0});
    }
    c = mem_rd8(mode);
    mode = fp_add(mode, 1);
    // The plus may stand before or after the letter, as in r+b or rb+. The byte after c is read
    // only when c is t or b, so a plain r is not read past its end.
    if (c == '+' || ((c == 't' || c == 'b') && mem_rd8(mode) == '+')) {
        // Only the access bits in the low three change; w+ keeps its create and truncate bits.
        oflag = static_cast<uint16_t>((oflag & ~7) | kO_RDWR);
        flags = kF_READ | kF_WRITE;
        pmode = kS_IWRITE | kS_IREAD;
        // After r+ the next byte may still be the b or t tested below.
        if (c == '+') c = mem_rd8(mode);
    }
    if (c == 'b') {
        oflag |= kO_BINARY;
        flags |= kF_BIN;
    } else if (c == 't') {
        oflag |= kO_TEXT;
    } else {
        // With neither letter the default in _fmode decides between text and binary.
        oflag |= _fmode & (kO_TEXT | kO_BINARY);
        if (oflag & kO_BINARY) flags |= kF_BIN;
    }
    _exitfopen = kXfcloseEntry;
    mem_wr16(oflag_out, oflag);
    mem_wr16(pmode_out, pmode);
    return ax(flags);
}

// 1000:23F3 __getfp
uint32_t rt___getfp(uint32_t site) {
    FrameGuard f(FR_rt___getfp, site);
    const int n = rt_stream_limit();
    for (int i = 0; i < n; ++i) {
        const StreamRec s{rt_stream_at(i)};
        // The record is not reserved here; it counts as free until __openfp stores a handle in it.
        if (s.fd() < 0) return dxax(s.p);
    }
    return dxax(uint32_t{0});
}

// 1000:2322 __openfp
uint32_t rt___openfp(uint32_t site, uint32_t /*stream*/, uint32_t /*path*/, uint32_t /*mode*/,
                     uint16_t /*share*/) {
    FrameGuard f(FR_rt___openfp, site);
    const uint16_t share = f.arg16(0);
    const uint32_t mode = f.arg32(2);
    const uint32_t path = f.arg32(6);
    const StreamRec s{f.arg32(10)};
    // These live in the emulated frame because __getOpenMode writes them through emulated
    // addresses.
    Mem<uint16_t> oflag = f.local<uint16_t>(-2);
    Mem<uint16_t> pmode = f.local<uint16_t>(-4);

    const uint16_t flags =
        call_pascal(rt_near_site(kOpenfp, 1), rt___getOpenMode, mode, f.addr(-2), f.addr(-4));
    s.flags() = flags;
    bool ok = flags != 0;
    // A record that already holds a handle skips the open and keeps that handle.
    if (ok && s.fd() < 0) {
        const int16_t fd = call_c(rt_far_site(kOpenfp, 3), rt_open, path,
                                  static_cast<uint16_t>(oflag | share), pmode.get());
        // The record has one signed byte for the handle, so the check below tests the stored
        // value.
        s.fd() = static_cast<int8_t>(fd);
        ok = s.fd() >= 0;
    }
    if (!ok) {
        s.fd() = -1;
        s.flags() = 0;
        return dxax(uint32_t{0});
    }
    const bool term = call_c(rt_far_site(kOpenfp, 5), rt_isatty, int16_t{s.fd()}) != 0;
    if (term) s.flags() |= kF_TERM;
    // setvbuf allocates the 512 bytes itself, as the buffer passed is null; its failure is handled
    // by fclose, which gives back both handle and record.
    if (call_c(rt_far_site(kOpenfp, 6), rt_setvbuf, s.p, uint32_t{0}, term ? kIOLBF : kIOFBF,
               uint16_t{512}) != 0) {
        call_c(rt_far_site(kOpenfp, 7), rt_fclose, s.p);
        return dxax(uint32_t{0});
    }
    // Zero tells fclose that there is no temporary file to delete.
    s.istemp() = 0;
    return dxax(s.p);
}

// 1000:243D fopen
uint32_t rt_fopen(uint32_t site, uint32_t /*path*/, uint32_t /*mode*/) {
    FrameGuard f(FR_rt_fopen, site);
    const uint32_t path = f.arg32(0);
    const uint32_t mode = f.arg32(4);
    const uint32_t s = call_c(rt_near_site(0x1000'243D, 1), rt___getfp);
    if (s == 0) return dxax(uint32_t{0});
    // Share 0 adds no bits to the open flags.
    return dxax(call_pascal(rt_near_site(0x1000'243D, 3), rt___openfp, s, path, mode, uint16_t{0}));
}
