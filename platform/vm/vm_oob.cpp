/*
 * Tests accesses against their bounds and folds failures into a fixed table, one entry per
 * statement, key and second key, while execution goes on.
 */
#include "platform/vm/vm_oob.h"

#include "platform/vm/vm_cpu.h"

OobRecord vm_oob_hits[kOobRecords];
uint32_t vm_oob_count = 0;
uint32_t vm_oob_lost = 0;
W16TraceFn w16_trace_fn = nullptr;

namespace {
void record(uint32_t address, uint32_t key, uint32_t second_key, uint32_t index) {
    for (uint32_t i = 0; i < vm_oob_count; ++i) {
        OobRecord &r = vm_oob_hits[i];
        // Address and index are not compared, so a repeat only raises hits and the entry keeps
        // those of its first access.
        if (r.site == vm_site && r.key == key && r.second_key == second_key) {
            ++r.hits;
            return;
        }
    }
    if (vm_oob_count < kOobRecords) {
        vm_oob_hits[vm_oob_count++] = OobRecord{vm_site, address, key, second_key, index, 1};
    } else {
        ++vm_oob_lost;
    }
}
}  // namespace

uint32_t acc_chk(uint32_t address, uint32_t base, uint32_t size, uint32_t length) {
    const uint32_t off = address & 0xFFFFu;
    const uint32_t base_off = base & 0xFFFFu;
    // The sums are 64-bit so a huge length cannot wrap. With base offset 0x10 and size 4, two
    // bytes at 0x12 pass, but at 0x13 they end at 0x15, beyond 0x14.
    const bool inside = (address >> 16) == (base >> 16) && off >= base_off &&
                        uint64_t{off} + length <= uint64_t{base_off} + size;
    if (!inside) record(address, base, 0, 0);
    return address;
}

void acc_chk_index(uint32_t address, uint32_t key, uint32_t index, uint32_t count,
                   uint32_t second_key) {
    if (index >= count) record(address, key, second_key, index);
}
