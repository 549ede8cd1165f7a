// Closing streams: one, all but the standard ones, and the exit-time close;
// the names of temporary files.
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_heap.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_io.h"
#include "rt/rt_io_site.h"
#include "rt/rt_stream.h"
#include "rt/rt_stream_rec.h"
#include "rt/rt_string.h"

using namespace gv;

// 1000:2098 fclose
int16_t rt_fclose(uint32_t site, uint32_t /*stream*/) {
    // Flushes, frees the buffer, closes the handle, resets the record and last deletes a temporary
    // file. Only a failed flush stops this early; when the close itself fails, the record is still
    // released and -1 is returned.
    FrameGuard f(FR_rt_fclose, site);
    constexpr uint32_t kFclose = 0x1000'2098;
    const StreamRec s{f.arg32(0)};
    if (s.p == 0 || !s.valid()) return ax(int16_t{-1});
    // An unbuffered stream has bsize 0, so it has neither pending bytes nor a malloc buffer.
    if (s.bsize() != 0) {
        // A negative level means the stream is in writing state, even with an empty buffer.
        if (s.level() < 0 && call_c(rt_far_site(kFclose, 3), rt_fflush, s.p) != 0) {
            return ax(int16_t{-1});  // the stream stays open
        }
        if (s.flags() & kF_BUF) call_c(rt_far_site(kFclose, 4), rt_free, s.buffer().get());
    }
    int16_t result = -1;
    if (s.fd() >= 0) result = call_c(rt_far_site(kFclose, 6), rt_close, int16_t{s.fd()});
    s.flags() = 0;
    s.bsize() = 0;
    s.level() = 0;
    // A negative fd is what __getfp looks for, so the record can be reused from here on.
    s.fd() = -1;
    const uint16_t temp = s.istemp();
    if (temp != 0) {
        // The name was not stored; it is rebuilt from the number, null selecting the default
        // buffer and prefix.
        const uint32_t name =
            call_pascal(rt_near_site(kFclose, 12), rt___mkname, uint32_t{0}, uint32_t{0}, temp);
        call_c(rt_far_site(kFclose, 12), rt_unlink, name);
        s.istemp() = 0;
    }
    return ax(result);
}

// 1000:1FC6 fcloseall
int16_t rt_fcloseall(uint32_t site) {
    FrameGuard f(FR_rt_fcloseall, site);
    int16_t count = 0;
    const int n = rt_stream_limit();
    for (int i = kStdStreams; i < n; ++i) {
        const StreamRec s{rt_stream_at(i)};
        if (s.fd() < 0) continue;
        if (call_c(rt_far_site(0x1000'1FC6, 3), rt_fclose, s.p) == 0) {
            ++count;
        } else {
            // Far enough below zero that later successes, at most 15 in a table of 20, cannot
            // bring the count back to 0. One failure thus makes the result -1 while the loop goes
            // on closing.
            count = -9999;
        }
    }
    return ax(count < 0 ? int16_t{-1} : count);
}

// 1000:4030 _xfclose
void rt__xfclose(uint32_t site) {
    FrameGuard f(FR_rt__xfclose, site);
    const int n = rt_stream_limit();
    for (int i = 0; i < n; ++i) {
        const StreamRec s{rt_stream_at(i)};
        // Unlike fcloseall this starts at record 0, so the standard streams are closed too, and it
        // goes by the mode flags, which fclose clears.
        if (s.flags() & (kF_READ | kF_WRITE)) call_c(rt_far_site(0x1000'4030, 2), rt_fclose, s.p);
    }
}

// 1000:1648 __mkname
uint32_t rt___mkname(uint32_t site, uint32_t /*buf*/, uint32_t /*prefix*/, uint16_t /*number*/) {
    FrameGuard f(FR_rt___mkname, site);
    constexpr uint32_t kMkname = 0x1000'1648;
    // The last parameter is pushed last and so lies lowest in the frame.
    const uint16_t number = f.arg16(0);
    uint32_t prefix = f.arg32(2);
    uint32_t buf = f.arg32(6);
    // The default buffer is shared, so a name built there lasts only until the next call that
    // passes null.
    if (buf == 0) buf = g_tmpNameBuffer.addr;
    if (prefix == 0) prefix = g_tmpNamePrefix.addr;
    // stpcpy returns the address of the terminating zero, where the digits are then written;
    // prefix, number and suffix end up joined in buf.
    const uint32_t end = call_c(rt_far_site(kMkname, 3), rt_stpcpy, buf, prefix);
    call_pascal(rt_near_site(kMkname, 4), rt___utoa, number, end);
    call_c(rt_far_site(kMkname, 5), rt_strcat, buf, g_tmpNameSuffix.addr);
    return dxax(buf);
}
