/*
 * Provides string and memory helpers on emulated far pointers, and fixed answers about the module
 * and the processor. The string walks stay inside one selector and wrap at its end, whereas the
 * block copy moves on to the next tile.
 */
#include "platform/w16/kernel/kernel_misc.h"

#include <cstring>

#include "platform/host/host.h"
#include "platform/vm/vm_block.h"
#include "platform/vm/vm_mem.h"

namespace {

// The 16-bit cast drops the carry, so offset 0xFFFF is followed by 0 in the same selector.
uint32_t next_in_selector(uint32_t address) {
    return vm_addr(vm_sel(address), static_cast<uint16_t>(vm_off(address) + 1));
}

}  // namespace

// A text without a NUL in a whole 64 KiB selector would make the wrapping walk
// go round forever; both walks stop after one full turn of the selector.
uint32_t w16_lstrcpy(uint32_t destination, uint32_t source) {
    if (vm_sel(destination) == 0 || vm_sel(source) == 0) return 0;
    uint32_t d = destination;
    uint32_t s = source;
    for (uint32_t i = 0; i < 0x10000; ++i) {
        uint8_t c = mem_rd8(s);
        mem_wr8(d, c);
        if (c == 0) break;
        s = next_in_selector(s);
        d = next_in_selector(d);
    }
    return destination;
}

int16_t w16_lstrlen(uint32_t string) {
    if (vm_sel(string) == 0) return 0;
    uint32_t n = 0;
    uint32_t p = string;
    while (n < 0xFFFF && mem_rd8(p) != 0) {
        ++n;
        p = next_in_selector(p);
    }
    return static_cast<int16_t>(n);
}

// Each piece ends where the nearer tile ends, so both host pointers cover one tile. With the
// destination at offset 0xFFF0, the source at 0 and a count of 0x30, the pieces are 0x10 and 0x20.
// memmove allows overlap within a piece, but the pieces themselves go in ascending order.
void w16_hmemcpy(uint32_t destination, uint32_t source, int32_t count) {
    while (count > 0) {
        uint32_t piece = static_cast<uint32_t>(count);
        uint32_t to_dst_end = 0x10000u - vm_off(destination);
        uint32_t to_src_end = 0x10000u - vm_off(source);
        if (piece > to_dst_end) piece = to_dst_end;
        if (piece > to_src_end) piece = to_src_end;
        uint8_t *to = mem_host(destination, piece);
        const uint8_t *from = mem_host(source, piece);
        std::memmove(to, from, piece);
        destination = hp_add(destination, static_cast<int32_t>(piece));
        source = hp_add(source, static_cast<int32_t>(piece));
        count -= static_cast<int32_t>(piece);
    }
}

uint32_t w16_MakeProcInstance(uint32_t procedure, uint16_t) {
    return procedure;
}

// Nothing to release, as the instance is the procedure's own address.
void w16_FreeProcInstance(uint32_t) {}

int16_t w16_GetModuleFileName(uint16_t, uint32_t buffer, int16_t size) {
    if (size <= 0) return 0;
    // 14 is the length of the name without its NUL, and size - 1 leaves room for that NUL: a size
    // of 5 stores "C:\Z" and gives 4.
    int16_t n = static_cast<int16_t>(size - 1 < 14 ? size - 1 : 14);
    mem_write_bytes(buffer, kModuleFileName, static_cast<uint32_t>(n));
    mem_wr8(vm_addr(vm_sel(buffer), static_cast<uint16_t>(vm_off(buffer) + n)), 0);
    return n;
}

uint32_t w16_GetWinFlags() {
    return 0x0429;
}

void w16_debug_note(const char *text) {
    host_log(text);
}
