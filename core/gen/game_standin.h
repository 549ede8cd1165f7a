// What the stand-in of a game function not translated yet does when it is
// reached: a test may answer for it through the hook, else the program stops
// with fault 8 "call of a function that is not ported yet: <name>" (value: its
// entry address). The generated stand-ins (core/gen/seg/*_standins.cpp) call
// game_standin with their record, their call site and their arguments.
#pragma once

#include <bit>
#include <cstdint>

#include "platform/vm/vm_frame.h"

// The hook gets the function's name and its native arguments, each widened to
// 32 bits: a word as its 16-bit value (-1 is 0xFFFF), a double word or far
// pointer as one entry, a structure passed by value as the far address of its
// copy, a double's 8 bytes as two entries (low, then high). It gives 1 with
// the result written (the stand-in returns it converted to its result type,
// with AX, DX:AX or AL set as a translated function does), or 0 to let the
// stand-in stop the program. It goes away with the stand-ins.
using GameStandinHook = int (*)(const char *name, const uint32_t *args, int nargs,
                                uint32_t *result);
extern GameStandinHook g_game_standin_hook;

// The stand-in's work: without a hook, fault 8 naming the function. With one,
// the function's frame is opened at the call site (so probes, frame entries
// and the caller's stack check see a real call), the hook is asked, and the
// frame closes before its result is given; a hook that gives 0 stops the
// program inside the frame.
uint32_t game_standin(const FrameRecord &record, uint32_t site, const uint32_t *args, int nargs);

// Whether the game function of that name is still a stand-in (a test may
// answer for it); false for a translated function and for an unknown name.
bool game_is_standin(const char *name);

// The two entries of a double argument.
inline uint32_t game_standin_lo(double v) {
    return static_cast<uint32_t>(std::bit_cast<uint64_t>(v));
}
inline uint32_t game_standin_hi(double v) {
    return static_cast<uint32_t>(std::bit_cast<uint64_t>(v) >> 32);
}
// A real result answered by the hook: the bits of a single-precision value.
inline double game_standin_real(uint32_t bits) {
    return static_cast<double>(std::bit_cast<float>(bits));
}
