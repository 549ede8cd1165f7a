// FUZZ_UNTRACED marks a target's own work that is not the code under test:
// making an input, or checking every byte or pixel of a result. The fuzzer
// does not trace it (no coverage counters, no compare hooks), so that it
// neither costs more than the reader it serves nor steers the fuzzer; the
// sanitizers still check it. It is never inlined: code inlined into a traced
// caller would be traced with it.
#pragma once

#define FUZZ_UNTRACED __attribute__((no_sanitize("coverage"), noinline))
