// Whether this processor runs the AVX2 forms of the presentation's passes
// (scaling, the CRT pass); each pass asks before it takes its AVX2 road.
#pragma once

inline bool present_cpu_avx2() {
#if defined(__x86_64__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}
