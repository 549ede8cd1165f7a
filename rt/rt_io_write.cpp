// Writing to a handle, with the text-mode translation: each line feed goes
// out as a carriage return and line feed.
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_io.h"
#include "rt/rt_io_site.h"

using namespace gv;

namespace {

constexpr uint32_t kWrite = 0x1000'3E70;
constexpr uint32_t kWriteIsattySite = 0x1000'3FEC;  // _write asks isatty here
constexpr const char *kTextWriteHook =
    "1000:3FFA lcall [_WriteBufFPtr]: no EasyWin write hook exists";
constexpr int16_t kLineBufferOffset = -130;  // the frame's translation buffer, 130 bytes
constexpr uint16_t kLineBufferFlush = 128;   // written once it holds this many (at most 129)

}  // namespace

// 1000:3FC4 _write
int16_t rt__write(uint32_t site, int16_t /*handle*/, uint32_t /*buf*/, uint16_t /*n*/) {
    FrameGuard f(FR_rt__write, site);
    const int16_t handle = static_cast<int16_t>(f.arg16(0));
    const uint32_t buf = f.arg32(2);
    const uint16_t n = f.arg16(6);
    if (rt_openfd(handle) & kO_RDONLY) {
        return ax(call_pascal(rt_near_site(0x1000'3FC4, 1), rt___IOerror, int16_t{5}));
    }
    const uint32_t hook = _WriteBufFPtr;
    if (hook != 0 && (call_c(kWriteIsattySite, rt_isatty, handle) & 0x80)) {
        vm_fault(FaultKind::BadCall, hook, kTextWriteHook);
    }
    cpu.ax = 0x4000;
    cpu.bx = static_cast<uint16_t>(handle);
    cpu.cx = n;
    cpu.dx = vm_off(buf);
    if (rt_int21(vm_sel(buf))) {
        return ax(
            call_pascal(rt_near_site(0x1000'3FC4, 4), rt___IOerror, static_cast<int16_t>(cpu.ax)));
    }
    rt_set_openfd(handle, rt_openfd(handle) | kO_CHANGED);
    return ax(static_cast<int16_t>(cpu.ax));
}

// 1000:3E70 __write
int16_t rt___write(uint32_t site, int16_t /*handle*/, uint32_t /*buf*/, uint16_t /*n*/) {
    FrameGuard f(FR_rt___write, site);
    const int16_t handle = static_cast<int16_t>(f.arg16(0));
    const uint32_t buf = f.arg32(2);
    const uint16_t n = f.arg16(6);
    const uint32_t line = f.addr(kLineBufferOffset);

    if (rt_bad_handle(handle)) {
        return ax(call_pascal(rt_near_site(kWrite, 1), rt___IOerror, int16_t{6}));
    }
    if (n == 0 || n == 0xFFFF) return ax(int16_t{0});
    if (rt_openfd(handle) & kO_APPEND) {
        call_c(rt_far_site(kWrite, 3), rt_lseek, handle, int32_t{0}, int16_t{2});
    }
    if ((rt_openfd(handle) & kO_TEXT) == 0) {
        return ax(call_c(rt_far_site(kWrite, 5), rt__write, handle, buf, n));
    }

    rt_set_openfd(handle, rt_openfd(handle) & ~kO_EOF);
    uint16_t left = n;  // source bytes not yet taken
    uint16_t held = 0;  // bytes in the frame's buffer
    uint32_t src = buf;
    // Writes the held bytes; false when the write failed or fell short, with
    // the result of the routine in *result.
    auto flush = [&](uint32_t at, int16_t *result) {
        const int16_t w = call_c(rt_far_site(kWrite, at), rt__write, handle, line, held);
        if (w == -1) {
            *result = -1;
            return false;
        }
        if (static_cast<uint16_t>(w) != held) {
            // n minus what was never taken minus what the write left over
            // (inserted carriage returns counted like source bytes).
            *result = static_cast<int16_t>(n - left - (held - static_cast<uint16_t>(w)));
            return false;
        }
        held = 0;
        return true;
    };
    int16_t result = 0;
    while (left != 0) {
        const uint8_t c = mem_rd8(src);
        src = fp_add(src, 1);
        --left;
        if (c == '\n') mem_wr8(fp_add(line, held++), '\r');
        mem_wr8(fp_add(line, held++), c);
        if (held >= kLineBufferFlush && !flush(8, &result)) return ax(result);
    }
    if (held != 0 && !flush(9, &result)) return ax(result);
    return ax(static_cast<int16_t>(n));
}

// 1000:402D write: a jump into __write.
int16_t rt_write(uint32_t site, int16_t handle, uint32_t buf, uint16_t n) {
    return rt___write(site, handle, buf, n);
}
