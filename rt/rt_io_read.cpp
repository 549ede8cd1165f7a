// Reading from a handle, with the text-mode translation: carriage returns
// dropped, Ctrl-Z as the end of the file.
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_io.h"
#include "rt/rt_io_site.h"

using namespace gv;

namespace {

constexpr uint32_t kRead = 0x1000'33C0;
constexpr uint32_t kReadIsattySite = 0x1000'1778;  // _read asks isatty here
constexpr const char *kTextReadHook = "1000:1786 lcall [_ReadBufFPtr]: no console read hook exists";
constexpr uint8_t kCR = 13;
constexpr uint8_t kCtrlZ = 26;

}  // namespace

// 1000:1750 _read
int16_t rt__read(uint32_t site, int16_t /*handle*/, uint32_t /*buf*/, uint16_t /*n*/) {
    FrameGuard f(FR_rt__read, site);
    const int16_t handle = static_cast<int16_t>(f.arg16(0));
    const uint32_t buf = f.arg32(2);
    const uint16_t n = f.arg16(6);
    if (rt_openfd(handle) & kO_WRONLY) {
        return ax(call_pascal(rt_near_site(0x1000'1750, 1), rt___IOerror, int16_t{5}));
    }
    const uint32_t hook = _ReadBufFPtr;
    if (hook != 0 && (call_c(kReadIsattySite, rt_isatty, handle) & 0x80)) {
        vm_fault(FaultKind::BadCall, hook, kTextReadHook);
    }
    cpu.ax = 0x3F00;
    cpu.bx = static_cast<uint16_t>(handle);
    cpu.cx = n;
    cpu.dx = vm_off(buf);
    if (rt_int21(vm_sel(buf))) {
        return ax(
            call_pascal(rt_near_site(0x1000'1750, 4), rt___IOerror, static_cast<int16_t>(cpu.ax)));
    }
    return ax(static_cast<int16_t>(cpu.ax));
}

// 1000:33C0 read
int16_t rt_read(uint32_t site, int16_t /*handle*/, uint32_t /*buf*/, uint16_t /*n*/) {
    FrameGuard f(FR_rt_read, site);
    const int16_t handle = static_cast<int16_t>(f.arg16(0));
    const uint32_t buf = f.arg32(2);
    const uint16_t n = f.arg16(6);
    const uint32_t extra = f.addr(-2);  // the byte that takes the place of a final CR

    if (rt_bad_handle(handle)) {
        return ax(call_pascal(rt_near_site(kRead, 1), rt___IOerror, int16_t{6}));
    }
    if (n == 0 || n == 0xFFFF || (rt_openfd(handle) & kO_EOF)) return ax(int16_t{0});

    for (;;) {
        const uint16_t r =
            static_cast<uint16_t>(call_c(rt_far_site(kRead, 3), rt__read, handle, buf, n));
        if (r == 0xFFFF || r == 0) return ax(static_cast<int16_t>(r));
        if ((rt_openfd(handle) & kO_TEXT) == 0) return ax(static_cast<int16_t>(r));

        // Compact the r bytes in place from the start of buf.
        uint16_t stored = 0;
        for (uint16_t i = 0; i < r; ++i) {
            const uint8_t c = mem_rd8(fp_add(buf, i));
            if (c == kCR) {
                if (i + 1 != r) continue;  // dropped
                // A CR that ends the chunk: the next byte of the file takes its
                // place, unlooked at (whatever the frame byte holds when
                // nothing could be read).
                call_c(rt_far_site(kRead, 5), rt__read, handle, extra, uint16_t{1});
                mem_wr8(fp_add(buf, stored), mem_rd8(extra));
                ++stored;
                break;
            }
            if (c == kCtrlZ) {
                // The end of the file: leave the position on the Ctrl-Z.
                const int32_t back = -static_cast<int32_t>(r - i);
                call_c(rt_far_site(kRead, 6), rt_lseek, handle, back, int16_t{1});
                rt_set_openfd(handle, rt_openfd(handle) | kO_EOF);
                return ax(static_cast<int16_t>(stored));
            }
            mem_wr8(fp_add(buf, stored), c);
            ++stored;
        }
        if (stored != 0) return ax(static_cast<int16_t>(stored));
        // The chunk held only dropped carriage returns: read the next one.
    }
}

// 1000:3493 _readEntry: a jump into read, which finds the caller's arguments
// and return address as they were pushed.
int16_t rt__readEntry(uint32_t site, int16_t handle, uint32_t buf, uint16_t n) {
    return rt_read(site, handle, buf, n);
}
