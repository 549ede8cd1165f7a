/*
 * Small sample functions run on the emulated registers and stack. Each one except the bridge opens
 * a FrameGuard on its own record and marks its statements with stmt before their work, so the
 * guard must come first. Results go through ax or dxax as well as the C++ return. The bridge has
 * no guard and does its stack and register work by hand, leaving what it read in g_bridge_seen.
 */
#include "tests/vm/xlat_samples.h"

#include "platform/vm/vm_xlat.h"
#include "tests/vm/test_frames.h"

int16_t SumScaled(uint32_t site, int16_t a, int16_t b) {
    FrameGuard f(FR_SumScaled, site);
    const Mem<int16_t> scaled = f.local<int16_t>(-4);  // address taken: lives at BP - 4
    stmt(0xFF00'0016);
    call_c(0xFF00'0021, StoreDouble, f.addr(-4), a);
    stmt(0xFF00'0024);
    // The local is read only after StoreDouble has filled it: a = 5, b = 3 gives (5 + 10) / 3 = 5.
    return ax(div16(i16(a + scaled), b));
}

void StoreDouble(uint32_t site, uint32_t dest, int16_t v) {
    FrameGuard f(FR_StoreDouble, site);
    stmt(0xFF00'0086);
    cpu.si = u16(v * 2);
    cpu.di = 0;
    stmt(0xFF00'008A);
    Mem<int16_t>{dest} = i16(cpu.si);
}

int16_t CountDown(uint32_t site, int16_t n) {
    FrameGuard f(FR_CountDown, site);
    stmt(0xFF00'0106);
    cpu.si = u16(n);
    stmt(0xFF00'0109);
    // The nested call loads SI with n - 1, so returning n depends on SI being restored when that
    // call's frame is left.
    if (n > 0) call_c(0xFF00'0111, CountDown, i16(n - 1));
    stmt(0xFF00'0114);
    return ax(i16(cpu.si));
}

void SmashReturn(uint32_t site) {
    FrameGuard f(FR_SmashReturn, site);
    stmt(0xFF00'0146);
    // Only the offset word at BP + 2 changes; the return selector at BP + 4 stays.
    mem_wr16(f.addr(2), 0xBAD0);
}

int16_t LeafNear(uint32_t site, int16_t x) {
    FrameGuard f(FR_LeafNear, site);
    stmt(0xFF00'0180);
    return ax(i16(x * 2));
}

uint32_t SampleWndProc(uint32_t site, uint16_t hwnd, uint16_t message, uint16_t wparam,
                       uint32_t lparam) {
    FrameGuard f(FR_SampleWndProc, site);
    stmt(0xFF08'0006);
    f.local<uint16_t>(-4) = u16(hwnd ^ wparam);
    stmt(0xFF08'000B);
    return dxax(lparam + message);
}

uint32_t CallsBridge(uint32_t site) {
    FrameGuard f(FR_CallsBridge, site);
    stmt(0xFF08'0106);
    return dxax(call_pascal(0xFF08'0110, API_TestBridge, 0x1234, 0xDEADBEEFu));
}

int16_t MeasureText(uint32_t site, uint32_t text) {
    FrameGuard f(FR_MeasureText, site);
    stmt(0xFF08'0206);
    return ax(static_cast<int16_t>(call_c(0xFF08'020F, rt_sample_strlen, text)));
}

uint16_t rt_sample_strlen(uint32_t site, uint32_t /*text*/) {
    FrameGuard f(FR_rt_sample_strlen, site);
    const uint32_t text = f.arg32(0);  // the run-time reads its arguments from the frame
    cpu.si = 0;
    while (mem_rd8(fp_add(text, cpu.si)) != 0) ++cpu.si;
    return ax(cpu.si);
}

uint16_t rt_sample_add(uint32_t site, uint16_t /*a*/, uint16_t /*b*/) {
    FrameGuard f(FR_rt_sample_add, site);
    const uint16_t a = f.arg16(2);  // pushed first first: a lies above b
    const uint16_t b = f.arg16(0);
    f.local<uint16_t>(-2) = a;
    return ax(u16(a + b));
}

BridgeSeen g_bridge_seen;

uint32_t API_TestBridge(uint32_t site, uint16_t a, uint32_t b) {
    const uint16_t sp0 = cpu.sp;
    stk_push32(site);
    g_bridge_seen.ret = mem_rd32(vm_addr(kSelDgroup, cpu.sp));
    // b was pushed last, so it lies just above the 4-byte return address, with a above it.
    g_bridge_seen.b = mem_rd32(vm_addr(kSelDgroup, u16(cpu.sp + 4)));
    g_bridge_seen.a = mem_rd16(vm_addr(kSelDgroup, u16(cpu.sp + 8)));
    const uint32_t result = b + a;
    // Counting from sp0 drops the pushed site together with the 2 + 4 argument bytes.
    cpu.sp = u16(sp0 + 6);
    cpu.ax = lo16(result);
    cpu.dx = hi16(result);
    return result;
}
