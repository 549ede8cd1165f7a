// The run-time library's signals: raise with the default actions of the six
// known signals, abort, and the floating-point error exit with its texts.
// Program handlers are never installed by the game and are not carried.
#pragma once

#include <cstdint>

inline constexpr int16_t kSigInt = 2;
inline constexpr int16_t kSigIll = 4;
inline constexpr int16_t kSigFpe = 8;
inline constexpr int16_t kSigSegv = 11;
inline constexpr int16_t kSigTerm = 15;
inline constexpr int16_t kSigAbrt = 22;
inline constexpr int kSignals = 6;

// Handler values of g_sigHandlers.
inline constexpr uint32_t kSigDfl = 0x00000000;
inline constexpr uint32_t kSigIgn = 0x00000001;

// abort(), far: raise(SIGABRT); with the default handler the program ends
// with status 3 (an ignored SIGABRT returns).
void rt_abort(uint32_t site);
// raise(signal), far: 0 when handled, 1 for a signal not in g_sigNumbers.
int16_t rt_raise(uint32_t site, int16_t signal);
// _SignalIndex(signal), near: 0 to 5, or -1.
int16_t rt__SignalIndex(uint32_t site, int16_t signal);
// _SignalDefaultAction(signal), near: the default action (an error exit).
void rt__SignalDefaultAction(uint32_t site, int16_t signal);
// _FloatingPointErrorExit(code), near: the floating-point message, status 3.
[[noreturn]] void rt__FloatingPointErrorExit(uint32_t site, int16_t code);
// _FpeSignalDispatch(code), near: SIGFPE for a coprocessor exception.
void rt__FpeSignalDispatch(uint32_t site, int16_t code);
