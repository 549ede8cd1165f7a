/*
 * Translates the KERNEL file calls into INT 21h register blocks and turns the carry flag into the
 * Windows failure values. Short reads and writes make one DOS call through transfer; the long ones
 * loop over it, sized by kernel_long_piece, because a DOS call takes a 16-bit count.
 */
#include "platform/w16/kernel/kernel_file.h"

#include "platform/vm/vm_block.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/kernel/dos_services.h"
#include "platform/w16/kernel/kernel_calls.h"

namespace {

// One INT 21h call with a far pointer in DS:DX; the registers come back.
DosRegs call21(uint8_t ah, uint8_t al, uint16_t bx, uint16_t cx, uint32_t ds_dx) {
    DosRegs r;
    r.ax = static_cast<uint16_t>(ah << 8 | al);
    r.bx = bx;
    r.cx = cx;
    r.ds = vm_sel(ds_dx);
    r.dx = vm_off(ds_dx);
    dos_int21(&r);
    return r;
}

// One DOS read or write of count bytes: the bytes moved, or -1.
int32_t transfer(bool write, int16_t handle, uint32_t buffer, uint16_t count) {
    // The result is widened to 32 bits so that a full count of 0xFFFF stays distinct from -1.
    DosRegs r = call21(write ? 0x40 : 0x3F, 0, static_cast<uint16_t>(handle), count, buffer);
    return r.carry ? -1 : static_cast<int32_t>(r.ax);
}

int32_t long_transfer(bool write, int16_t handle, uint32_t buffer, int32_t count) {
    if (count < 0) return -1;
    if (count == 0) return transfer(write, handle, buffer, 0);  // a write of 0 truncates
    int32_t total = 0;
    int32_t left = count;
    for (;;) {
        int32_t piece = kernel_long_piece(vm_off(buffer), left);
        int32_t moved = transfer(write, handle, buffer, static_cast<uint16_t>(piece));
        // A failure after earlier pieces have moved reports the bytes so far; -1 is kept for a
        // failure with nothing moved.
        if (moved < 0) return total > 0 ? total : -1;
        total += moved;
        // A short piece means DOS could move no more, so asking again is pointless.
        if (moved < piece) return total;
        left -= moved;
        buffer = hp_add(buffer, moved);
        if (left == 0) return total;
    }
}

}  // namespace

int32_t kernel_long_piece(uint16_t offset, int32_t left) {
    // From offset 0 with 0x18000 bytes left, the pieces are 0xFFFF, then 1 to reach the tile's
    // end, then 0x8000. The cap is needed because a whole tile, 0x10000, would become 0 as a
    // 16-bit count.
    int32_t to_end = 0x10000 - offset;
    int32_t piece = left < to_end ? left : to_end;
    return piece > 0xFFFF ? 0xFFFF : piece;
}

int16_t w16__lopen(uint32_t path, int16_t mode) {
    DosRegs r = call21(0x3D, static_cast<uint8_t>(mode), 0, 0, path);
    return r.carry ? kHfileError : static_cast<int16_t>(r.ax);
}

int16_t w16__lcreat(uint32_t path, int16_t attribute) {
    DosRegs r = call21(0x3C, 0, 0, static_cast<uint16_t>(attribute), path);
    return r.carry ? kHfileError : static_cast<int16_t>(r.ax);
}

uint16_t w16__lread(int16_t handle, uint32_t buffer, uint16_t count) {
    int32_t n = transfer(false, handle, buffer, count);
    return n < 0 ? kLreadError : static_cast<uint16_t>(n);
}

uint16_t w16__lwrite(int16_t handle, uint32_t buffer, uint16_t count) {
    // Must run before the transfer, which takes its bytes from this same buffer.
    w16_layout_on_write(buffer, count);
    int32_t n = transfer(true, handle, buffer, count);
    return n < 0 ? kLreadError : static_cast<uint16_t>(n);
}

// Fills the registers itself because CX:DX holds the offset here, not a pointer: -1 goes in as
// FFFF:FFFF. The new position comes back in DX:AX.
int32_t w16__llseek(int16_t handle, int32_t offset, int16_t origin) {
    uint32_t off = static_cast<uint32_t>(offset);
    DosRegs r;
    r.ax = static_cast<uint16_t>(0x4200 | static_cast<uint8_t>(origin));
    r.bx = static_cast<uint16_t>(handle);
    r.cx = static_cast<uint16_t>(off >> 16);
    r.dx = static_cast<uint16_t>(off);
    dos_int21(&r);
    if (r.carry) return -1;
    return static_cast<int32_t>(static_cast<uint32_t>(r.dx) << 16 | r.ax);
}

int16_t w16__lclose(int16_t handle) {
    DosRegs r = call21(0x3E, 0, static_cast<uint16_t>(handle), 0, 0);
    return r.carry ? -1 : 0;
}

int32_t w16__hread(int16_t handle, uint32_t buffer, int32_t count) {
    return long_transfer(false, handle, buffer, count);
}

int32_t w16__hwrite(int16_t handle, uint32_t buffer, int32_t count) {
    return long_transfer(true, handle, buffer, count);
}
