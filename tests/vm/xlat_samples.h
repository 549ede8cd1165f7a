// Small translated functions written with the translation vocabulary, used
// by the vm tests and the frame benchmark. Their records are in
// tests/vm/test_frames.tsv; the statement and call-site addresses are
// invented inside the test code selectors FF00 and up.
#pragma once

#include <cstdint>

// FF00:0010: stores 2a into a local through StoreDouble, returns (a + local) / b.
int16_t SumScaled(uint32_t site, int16_t a, int16_t b);
// FF00:0080: *dest = 2v, computed in the register variable SI.
void StoreDouble(uint32_t site, uint32_t dest, int16_t v);
// FF00:0100: recurses n levels keeping n in SI; returns n.
int16_t CountDown(uint32_t site, int16_t n);
// FF00:0140: overwrites its own saved return offset.
void SmashReturn(uint32_t site);
// FF00:0180: near function without BP frame; returns 2x.
int16_t LeafNear(uint32_t site, int16_t x);
// FF08:0000: a window procedure (pops its own 10 bytes); gives lParam + message.
uint32_t SampleWndProc(uint32_t site, uint16_t hwnd, uint16_t message, uint16_t wparam,
                       uint32_t lparam);
// FF08:0100: calls the test bridge API_TestBridge(0x1234, 0xDEADBEEF).
uint32_t CallsBridge(uint32_t site);
// FF08:0200: the length of a text through the run-time routine.
int16_t MeasureText(uint32_t site, uint32_t text);
// FF10:0020: a run-time routine: the length of the text its stack argument points at.
uint16_t rt_sample_strlen(uint32_t site, uint32_t text);
// FF10:0060: a near run-time routine that pops its own arguments: a + b; keeps
// a copy of a at BP - 2, which its epilogue reloads into CX.
uint16_t rt_sample_add(uint32_t site, uint16_t a, uint16_t b);

// A bridge in the form of the generated ones: the far return address on the
// stack while it runs, pops its 6 argument bytes, result in DX:AX.
uint32_t API_TestBridge(uint32_t site, uint16_t a, uint32_t b);
// What API_TestBridge saw on the emulated stack: its return address and
// arguments as pushed.
struct BridgeSeen {
    uint32_t ret;
    uint16_t a;
    uint32_t b;
};
extern BridgeSeen g_bridge_seen;
