// What the processor runs beyond the x86-64 baseline. Every pass that has a
// wider form asks here before it takes it, so that one answer serves them
// all; each pass keeps its own switch for tests that run its portable form.
#pragma once

// Whether the processor runs AVX2 (false off x86-64). Asked of the processor
// once; safe from static initialisers, which may run before the run-time's
// own start-up has probed the processor.
inline bool host_cpu_avx2() {
#if defined(__x86_64__)
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}

// Whether the processor runs carry-less multiplication with SSE4.1 (false
// off x86-64): the folding form of CRC-32 needs both.
inline bool host_cpu_clmul() {
#if defined(__x86_64__)
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("pclmul") != 0 && __builtin_cpu_supports("sse4.1") != 0;
    }();
    return has;
#else
    return false;
#endif
}
