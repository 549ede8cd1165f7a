// Stream buffers: setvbuf and the stream table at start-up.
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_heap.h"
#include "rt/rt_io.h"
#include "rt/rt_io_site.h"
#include "rt/rt_stream.h"
#include "rt/rt_stream_rec.h"

using namespace gv;

namespace {

// Chooses where a stream keeps its bytes: the one-byte hold inside its record, a caller's buffer
// or one from malloc. Start-up first makes the records past the standard five free and valid, then
// sends standard input and output through the same setvbuf, with a mode that depends on whether
// each is a terminal.
constexpr uint32_t kSetvbuf = 0x1000'3496;
constexpr uint32_t kXfflushEntry = 0x1000'4070;
constexpr uint32_t kSetupio = 0x1000'17D8;

}  // namespace

// 1000:3496 setvbuf
int16_t rt_setvbuf(uint32_t site, uint32_t /*stream*/, uint32_t /*buf*/, int16_t /*type*/,
                   uint16_t /*size*/) {
    FrameGuard f(FR_rt_setvbuf, site);
    const StreamRec s{f.arg32(0)};
    uint32_t buf = f.arg32(4);
    const int16_t type = static_cast<int16_t>(f.arg16(8));
    const uint16_t size = f.arg16(10);

    // A size above 32767 turns negative as int16_t and is refused, since bsize is signed.
    if (!s.valid() || type > kIONBF || static_cast<int16_t>(size) < 0) return ax(int16_t{-1});
    if (s.p == rt_stream_at(1) && g_stdoutBuffered == 0) {
        g_stdoutBuffered = 1;
    } else if (s.p == rt_stream_at(0) && g_stdinBuffered == 0) {
        g_stdinBuffered = 1;
    }
    // Seeking by 0 from the current position writes out pending output, or moves the handle back
    // over unread input, before the old buffer goes.
    if (s.level() != 0) call_c(rt_far_site(kSetvbuf, 3), rt_fseek, s.p, int32_t{0}, int16_t{1});
    if (s.flags() & kF_BUF) call_c(rt_far_site(kSetvbuf, 4), rt_free, s.buffer().get());
    s.flags() &= static_cast<uint16_t>(~(kF_BUF | kF_LBUF));
    s.bsize() = 0;
    // The stream is made unbuffered first, so a failed malloc below returns -1 but leaves it in a
    // consistent state.
    s.buffer() = s.hold();
    s.curp() = s.hold();
    if (type != kIONBF && size != 0) {
        _exitbuf = kXfflushEntry;
        if (buf == 0) {
            buf = call_c(rt_far_site(kSetvbuf, 8), rt_malloc, size);
            if (buf == 0) return ax(int16_t{-1});
            // Only a buffer allocated here gets the flag; a caller's buffer is therefore not freed
            // by fclose or a later setvbuf.
            s.flags() |= kF_BUF;
        }
        s.buffer() = buf;
        s.curp() = buf;
        s.bsize() = static_cast<int16_t>(size);
        if (type == kIOLBF) s.flags() |= kF_LBUF;
    }
    return ax(int16_t{0});
}

// 1000:17D8 _setupio
void rt__setupio(uint32_t site) {
    FrameGuard f(FR_rt__setupio, site);
    const int n = rt_stream_limit();
    for (int i = kStdStreams; i < n; ++i) {
        const StreamRec s{rt_stream_at(i)};
        _openfd[i] = 0;
        s.fd() = -1;
        // The token is what makes a record valid; setvbuf and fclose refuse one without it.
        s.token() = vm_off(s.p);
    }
    for (int i = 0; i < 2; ++i) {  // the standard input, then the standard output
        const StreamRec s{rt_stream_at(i)};
        const int16_t fd = s.fd();
        if (call_c(rt_far_site(kSetupio, 2), rt_isatty, fd) == 0) {
            s.flags() &= static_cast<uint16_t>(~kF_TERM);
        }
        // A terminal gives line-buffered input and unbuffered output, for which the size 512 is
        // ignored; anything else is fully buffered.
        const int16_t type = (s.flags() & kF_TERM) ? (i == 0 ? kIOLBF : kIONBF) : kIOFBF;
        call_c(rt_far_site(kSetupio, 4), rt_setvbuf, s.p, uint32_t{0}, type, uint16_t{512});
    }
}
