// Helpers shared by the file and stream routines: return addresses of calls
// whose 16-bit address is not known, and the _openfd entries of handles.
#pragma once

#include <cstdint>

#include "core/gen/zan_gvars.h"

// The return address of a call made by statement `ordinal` (1, 2, 3 ... in
// source order) of the routine at `entry`: the statement's address plus 3
// for a near call or 5 for a far call.
inline constexpr uint32_t rt_near_site(uint32_t entry, uint32_t ordinal) {
    return entry + ordinal + 3;
}
inline constexpr uint32_t rt_far_site(uint32_t entry, uint32_t ordinal) {
    return entry + ordinal + 5;
}

inline constexpr int kOpenfdEntries = 20;

// The _openfd entry of a handle. Every caller passes a handle below _nfile;
// a handle outside the 20 entries reads as a closed one and is never written,
// so nothing beside the table changes.
inline uint16_t rt_openfd(int16_t handle) {
    if (handle < 0 || handle >= kOpenfdEntries) return 0;
    return gv::_openfd[handle];
}
inline void rt_set_openfd(int16_t handle, uint16_t flags) {
    if (handle < 0 || handle >= kOpenfdEntries) return;
    gv::_openfd[handle] = flags;
}
// True when the handle is not below _nfile (compared unsigned, so a negative
// handle is refused as well).
inline bool rt_bad_handle(int16_t handle) {
    return static_cast<uint16_t>(handle) >= static_cast<uint16_t>(gv::_nfile.get());
}
