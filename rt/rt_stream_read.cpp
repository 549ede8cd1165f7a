// Reading characters from a stream, with the buffer refill.
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_io.h"
#include "rt/rt_io_site.h"
#include "rt/rt_stream.h"
#include "rt/rt_stream_rec.h"

using namespace gv;

namespace {

constexpr uint16_t kFlagsEndOfFile = 0xFE5F;  // clears end of file, input and output

void load_esbx(uint32_t stream) {
    cpu.es = vm_sel(stream);
    cpu.bx = vm_off(stream);
}

}  // namespace

int16_t ax_fd() {
    cpu.ax = static_cast<uint16_t>(
        static_cast<int8_t>(mem_rd8(vm_addr(cpu.es, static_cast<uint16_t>(cpu.bx + kStreamFd)))));
    return static_cast<int16_t>(cpu.ax);
}

void and_esbx(uint16_t mask) {
    const uint32_t flags = vm_addr(cpu.es, static_cast<uint16_t>(cpu.bx + kStreamFlags));
    mem_wr16(flags, mem_rd16(flags) & mask);
}

// 1000:2698 _ffill
int16_t rt__ffill(uint32_t site, uint32_t /*stream*/) {
    FrameGuard f(FR_rt__ffill, site);
    constexpr uint32_t kFfill = 0x1000'2698;
    const StreamRec s{f.arg32(0)};
    if (s.flags() & kF_TERM) call_c(rt_near_site(kFfill, 1), rt___flushTermOutputs);
    s.curp() = s.buffer().get();
    const int16_t n = call_c(rt_far_site(kFfill, 3), rt_read, int16_t{s.fd()}, s.buffer().get(),
                             static_cast<uint16_t>(s.bsize().get()));
    s.level() = n;
    if (n < 0) {
        s.level() = 0;
        s.flags() |= kF_ERR;
        return ax(int16_t{-1});
    }
    if (n == 0) {
        s.flags() = static_cast<uint16_t>((s.flags() & kFlagsEndOfFile) | kF_EOF);
        return ax(int16_t{-1});
    }
    s.flags() &= static_cast<uint16_t>(~kF_EOF);
    return ax(int16_t{0});
}

// 1000:272A fgetc
int16_t rt_fgetc(uint32_t site, uint32_t /*stream*/) {
    FrameGuard f(FR_rt_fgetc, site);
    constexpr uint32_t kFgetc = 0x1000'272A;
    const StreamRec s{f.arg32(0)};
    if (s.p == 0) return ax(int16_t{-1});
    auto take = [&] {
        s.level() -= 1;
        const uint32_t at = s.curp();
        s.curp() = fp_add(at, 1);
        return ax(static_cast<int16_t>(mem_rd8(at)));
    };
    if (s.level() > 0) return take();

    if (s.level() < 0 || (s.flags() & (kF_ERR | kF_OUT)) || (s.flags() & kF_READ) == 0) {
        s.flags() |= kF_ERR;
        return ax(int16_t{-1});
    }
    s.flags() |= kF_IN;
    if (s.bsize() != 0) {
        if (call_pascal(rt_near_site(kFgetc, 4), rt__ffill, s.p) != 0) return ax(int16_t{-1});
        return take();
    }

    // Unbuffered: one byte at a time through g_fgetcUnbufChar.
    const uint32_t byte = g_fgetcUnbufChar.addr;
    for (;;) {
        if (s.flags() & kF_TERM) call_c(rt_near_site(kFgetc, 6), rt___flushTermOutputs);
        load_esbx(s.p);
        const int16_t got = call_c(rt_far_site(kFgetc, 7), rt_read, ax_fd(), byte, uint16_t{1});
        if (got == 0) {
            load_esbx(s.p);
            if (call_c(rt_far_site(kFgetc, 8), rt_eof, ax_fd()) == 1) {
                load_esbx(s.p);
                and_esbx(kFlagsEndOfFile);
                s.flags() |= kF_EOF;
            } else {
                s.flags() |= kF_ERR;
            }
            return ax(int16_t{-1});
        }
        if (got < 0) {
            // A failed read is an error, not a byte: taking the stale byte
            // would hand out garbage, and a stale carriage return in text
            // mode would loop here for ever on a closed handle.
            s.flags() |= kF_ERR;
            return ax(int16_t{-1});
        }
        const uint8_t c = g_fgetcUnbufChar;
        if (c == '\r' && (s.flags() & kF_BIN) == 0) continue;  // text mode drops CR
        load_esbx(s.p);
        and_esbx(static_cast<uint16_t>(~kF_EOF));
        return ax(static_cast<int16_t>(c));
    }
}
