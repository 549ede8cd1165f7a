// Flushing streams: one, all, the terminals last written, and the exit-time
// flush of the first four.
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_io.h"
#include "rt/rt_io_site.h"
#include "rt/rt_stream.h"
#include "rt/rt_stream_rec.h"

using namespace gv;

// 1000:2152 fflush
int16_t rt_fflush(uint32_t site, uint32_t /*stream*/) {
    FrameGuard f(FR_rt_fflush, site);
    constexpr uint32_t kFflush = 0x1000'2152;
    const StreamRec s{f.arg32(0)};
    if (s.p == 0) {
        call_c(rt_far_site(kFflush, 1), rt_flushall);
        return ax(int16_t{0});
    }
    if (!s.valid()) return ax(int16_t{-1});
    const int16_t level = s.level();
    if (level < 0) {  // writing: the bytes in the buffer go to the file
        const int16_t bsize = s.bsize();
        const int16_t n = static_cast<int16_t>(bsize + level + 1);
        s.level() = static_cast<int16_t>(-(bsize + 1));
        s.curp() = s.buffer().get();
        const int16_t w = call_c(rt_far_site(kFflush, 4), rt___write, int16_t{s.fd()},
                                 s.buffer().get(), static_cast<uint16_t>(n));
        if (w != n && (s.flags() & kF_TERM) == 0) {
            s.flags() |= kF_ERR;
            return ax(int16_t{-1});
        }
    } else if ((s.flags() & kF_LBUF) || s.curp() == s.hold()) {
        // Line buffered or unbuffered: what was read is dropped. A fully
        // buffered input keeps its bytes.
        s.level() = 0;
        if (s.curp() == s.hold()) s.curp() = s.buffer().get();
    }
    return ax(int16_t{0});
}

// 1000:2222 flushall
int16_t rt_flushall(uint32_t site) {
    FrameGuard f(FR_rt_flushall, site);
    int16_t count = 0;
    const int n = rt_stream_limit();
    for (int i = 0; i < n; ++i) {
        const StreamRec s{rt_stream_at(i)};
        if (s.flags() & (kF_READ | kF_WRITE)) {
            call_c(rt_far_site(0x1000'2222, 2), rt_fflush, s.p);
            ++count;
        }
    }
    return ax(count);
}

// 1000:4070 _xfflush
void rt__xfflush(uint32_t site) {
    FrameGuard f(FR_rt__xfflush, site);
    for (int i = 0; i < 4; ++i) {
        const StreamRec s{rt_stream_at(i)};
        if (s.flags() & (kF_READ | kF_WRITE)) {
            call_c(rt_far_site(0x1000'4070, 2), rt_fflush, s.p);
        }
    }
}

// 1000:265A __flushTermOutputs
void rt___flushTermOutputs(uint32_t site) {
    FrameGuard f(FR_rt___flushTermOutputs, site);
    for (int i = 0; i < kStreamCount; ++i) {
        const StreamRec s{rt_stream_at(i)};
        if ((s.flags() & (kF_TERM | kF_OUT)) == (kF_TERM | kF_OUT)) {
            call_c(rt_far_site(0x1000'265A, 2), rt_fflush, s.p);
        }
    }
}
