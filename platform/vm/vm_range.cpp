// Byte ranges and host spans of emulated memory.
//
// A range is checked per byte, so it may wrap from offset 0xFFFF to 0 of the
// same selector and faults at the first byte beyond the limit after moving the
// bytes before it. When the whole range lies inside the limit without wrapping
// it is moved in one piece, which gives the same result.
#include <cstring>

#include "platform/vm/vm_fault.h"
#include "platform/vm/vm_mem.h"

namespace {

// The host pointer of the whole range when it needs no wrap and lies inside
// the limit; else null (the caller goes byte by byte).
uint8_t *whole_range(uint32_t address, uint32_t n) {
    const uint32_t sel = address >> 16;
    if (n == 0 || (sel & 0x8007u) != 0) return nullptr;
    const SelectorEntry &e = vm_segs[sel >> 3];
    const uint32_t off = address & 0xFFFFu;
    if (e.host == nullptr || off + n - 1 > e.limit) return nullptr;
    return e.host + off;
}

// The address of byte i of a range: same selector, offset wrapping at 64 KiB.
inline uint32_t byte_at(uint32_t address, uint32_t i) {
    return (address & 0xFFFF0000u) | ((address + i) & 0xFFFFu);
}

}  // namespace

uint8_t *mem_host(uint32_t address, uint32_t n) {
    if (n > 0x10000) vm_fault(FaultKind::NotEmulated, address, kTextHostSpan);
    return vm_resolve(address, n == 0 ? 1 : n);
}

void mem_fill(uint32_t address, uint8_t value, uint32_t n) {
    if (uint8_t *p = whole_range(address, n)) {
        std::memset(p, value, n);
        return;
    }
    for (uint32_t i = 0; i < n; ++i) *vm_resolve(byte_at(address, i), 1) = value;
}

void mem_read_bytes(uint32_t address, void *buffer, uint32_t n) {
    uint8_t *out = static_cast<uint8_t *>(buffer);
    if (const uint8_t *p = whole_range(address, n)) {
        std::memcpy(out, p, n);
        return;
    }
    for (uint32_t i = 0; i < n; ++i) out[i] = *vm_resolve(byte_at(address, i), 1);
}

void mem_write_bytes(uint32_t address, const void *bytes, uint32_t n) {
    const uint8_t *in = static_cast<const uint8_t *>(bytes);
    if (uint8_t *p = whole_range(address, n)) {
        std::memcpy(p, in, n);
        return;
    }
    for (uint32_t i = 0; i < n; ++i) *vm_resolve(byte_at(address, i), 1) = in[i];
}

void mem_copy(uint32_t destination, uint32_t source, uint32_t n) {
    uint8_t *d = whole_range(destination, n);
    const uint8_t *s = whole_range(source, n);
    // A forward byte copy equals memmove unless the destination starts inside
    // the source range after its start: then bytes written early are read
    // again later (the pattern repeats), which only the byte loop gives.
    if (d != nullptr && s != nullptr && !(d > s && d < s + n)) {
        std::memmove(d, s, n);
        return;
    }
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t b = *vm_resolve(byte_at(source, i), 1);
        *vm_resolve(byte_at(destination, i), 1) = b;
    }
}
