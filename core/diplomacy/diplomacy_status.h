// The bits of one nation's diplomacy word toward another: tested, set and
// cleared the same way by every function of the room.
#pragma once

#include <cstdint>

#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"

namespace diplomacy_status {

inline bool has(int16_t word, uint16_t bits) {
    return (static_cast<uint16_t>(word) & bits) != 0;
}

inline void set_bits(int16_t a, int16_t b, uint16_t bits) {
    gv::g_diplomacyStatus[a][b] = i16(gv::g_diplomacyStatus[a][b] | bits);
}

inline void clear_bits(int16_t a, int16_t b, uint16_t bits) {
    gv::g_diplomacyStatus[a][b] = i16(gv::g_diplomacyStatus[a][b] & ~bits);
}

}  // namespace diplomacy_status
