// What the resource index's routines share: the node sizes and flags, and the
// lock, unlock and allocation of a node through the Windows bridges (every
// node access is bracketed by a lock and an unlock of its handle).
#pragma once

#include <cstdint>

#include "core/gen/zan_api.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"

namespace res_index {

// GMEM_MOVEABLE | GMEM_ZEROINIT: every node and data block of the index.
inline constexpr uint16_t kMoveableZero = 0x42;
inline constexpr int16_t kTypeCodeBytes = 4;
// A stored name keeps at most this many characters (and a terminating zero).
inline constexpr uint8_t kNameKeep = 31;

inline uint32_t lock(uint32_t site, uint16_t h) {
    return call_pascal(site, API_GlobalLock, h);
}
// An unlock is skipped for handle 0.
inline void unlock(uint32_t site, uint16_t h) {
    if (h != 0) call_pascal(site, API_GlobalUnlock, h);
}
inline uint16_t alloc_zeroed(uint32_t site, uint32_t bytes) {
    return call_pascal(site, API_GlobalAlloc, kMoveableZero, bytes);
}

}  // namespace res_index
