// What the resource and picture routines share: the file constants of their
// DOS and stdio calls (core/win16_defs.h has the block flags), and the lock,
// unlock and allocation of an index node through the Windows bridges (every
// node access is bracketed by a lock and an unlock of its handle).
#pragma once

#include <cstdint>

#include "core/gen/zan_api.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"

// _lopen's read mode, its failure, and a seek from the start of a file.
inline constexpr int16_t kOfRead = 0;
inline constexpr int16_t kHfileError = -1;
inline constexpr int16_t kSeekFromStart = 0;

inline constexpr int16_t kResTypeCodeBytes = 4;
// A stored name keeps at most this many characters (and a terminating zero).
inline constexpr uint8_t kResNameKeep = 31;

// Each is a call from the current statement.
inline uint32_t res_lock(uint16_t h) {
    return pascal<API_GlobalLock>(h);
}
// An unlock is skipped for handle 0.
inline void res_unlock(uint16_t h) {
    if (h != 0) pascal<API_GlobalUnlock>(h);
}
inline uint16_t res_alloc(uint32_t bytes) {
    return pascal<API_GlobalAlloc>(kGmemMoveableZeroInit, bytes);
}
