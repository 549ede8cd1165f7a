// The vocabulary of translated functions: the frame guard, statements, calls
// in each stack convention, results, locals in the emulated frame and 16-bit
// arithmetic. docs/translation.md shows how a function is written with it.
//
//   // 1040:0120 CityAt
//   int16_t CityAt(uint32_t site, int16_t x, int16_t y) {
//       FrameGuard f(FR_CityAt, site);
//       stmt(0x1040'0126);
//       ...
//       return ax(found);
//   }
#pragma once

#include <bit>
#include <cstdint>
#include <exception>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/w16/vm_cpu.h"
#include "platform/w16/vm_fault.h"
#include "platform/w16/vm_frame.h"
#include "platform/w16/vm_mem.h"
#include "platform/w16/vm_ref.h"

// ---- Statements ---------------------------------------------------------

// Before each statement of a game function: the statement's 16-bit address
// becomes vm_site and vm_steps counts it. Run-time routines (rt_) never call
// it, so a fault inside them reports the game statement that called them.
inline void stmt(uint32_t site) {
    vm_site = site;
    ++vm_steps;
}
// A statement that can neither fault nor call: counted, vm_site left as is.
inline void tick() {
    ++vm_steps;
}

// ---- The frame guard ----------------------------------------------------

// Opens the function's frame on construction and closes it when the function
// returns, on every return path. While a stop unwinds the native stack (only
// in tests, where a fault becomes an exception) the epilogue never stops
// again: its probes and checks are left out (the emulated program has ended).
class FrameGuard {
  public:
    // Both always inline: the record is a constant only inside the function.
    [[gnu::always_inline]] FrameGuard(const FrameRecord &record, uint32_t ret)
        : record_(record), bp_(fr_enter_impl(record, ret)), args_(arg_base(record)) {}
    [[gnu::always_inline]] ~FrameGuard() noexcept(false) { fr_leave_impl<true>(record_, bp_); }
    FrameGuard(const FrameGuard &) = delete;
    FrameGuard &operator=(const FrameGuard &) = delete;

    uint16_t bp() const { return static_cast<uint16_t>(bp_); }
    // The far address 1420:(BP + offset); locals lie below BP (negative).
    uint32_t addr(int16_t offset) const {
        return vm_addr(kSelDgroup, static_cast<uint16_t>(bp_ + offset));
    }
    // A local whose address is taken, at its fixed BP offset.
    template <typename T>
    Mem<T> local(int16_t offset) const {
        return Mem<T>{addr(offset)};
    }
    // The argument bytes as the caller pushed them: offset 0 is the first
    // argument of a C-convention call (BP + 4 near, BP + 6 far). Run-time
    // routines read their arguments here, as the 16-bit code did.
    uint32_t arg_addr(uint16_t offset) const {
        return vm_addr(kSelDgroup, static_cast<uint16_t>(args_ + offset));
    }
    uint16_t arg16(uint16_t offset) const { return mem_rd16(arg_addr(offset)); }
    uint32_t arg32(uint16_t offset) const {
        return static_cast<uint32_t>(arg16(static_cast<uint16_t>(offset + 2))) << 16 |
               arg16(offset);
    }

  private:
    static uint16_t arg_base(const FrameRecord &r) {
        const uint16_t ret_bytes = r.far ? 4 : 2;
        if (r.kind != FrameKind::NoBp) return static_cast<uint16_t>(cpu.bp + 2 + ret_bytes);
        return static_cast<uint16_t>(cpu.sp + 2 * r.nsaves + r.local_bytes + ret_bytes);
    }
    const FrameRecord &record_;
    uint32_t bp_;  // below 0x10000
    uint16_t args_;
};

// ---- Results ------------------------------------------------------------

// A 16-bit result goes to AX as well as back to the caller.
template <typename T>
inline T ax(T v) {
    static_assert(std::is_integral_v<T> && sizeof(T) <= 2);
    cpu.ax = static_cast<uint16_t>(v);
    return v;
}
// A 32-bit result goes to DX (high) and AX (low).
template <typename T>
inline T dxax(T v) {
    static_assert(std::is_integral_v<T> && sizeof(T) == 4);
    cpu.ax = static_cast<uint16_t>(v);
    cpu.dx = static_cast<uint16_t>(static_cast<uint32_t>(v) >> 16);
    return v;
}

// ---- 16-bit arithmetic --------------------------------------------------

inline constexpr int16_t i16(int64_t v) {
    return static_cast<int16_t>(v);
}
inline constexpr uint16_t u16(int64_t v) {
    return static_cast<uint16_t>(v);
}
inline constexpr int8_t i8(int64_t v) {
    return static_cast<int8_t>(v);
}
inline constexpr uint8_t u8(int64_t v) {
    return static_cast<uint8_t>(v);
}
inline constexpr uint16_t lo16(uint32_t v) {
    return static_cast<uint16_t>(v);
}
inline constexpr uint16_t hi16(uint32_t v) {
    return static_cast<uint16_t>(v >> 16);
}
inline constexpr uint32_t mk32(uint16_t hi, uint16_t lo) {
    return uint32_t{hi} << 16 | lo;
}

[[noreturn]] inline void divide_fault() {
    vm_fault(FaultKind::Divide, 0, kTextDivide);
}

// Signed 16-bit division as IDIV does it: truncation toward zero; a zero
// divisor or a quotient that does not fit (-32768 / -1) is the divide fault.
inline int16_t div16(int16_t a, int16_t b) {
    if (b == 0 || (a == INT16_MIN && b == -1)) divide_fault();
    return static_cast<int16_t>(a / b);
}
// The remainder of the same IDIV (sign of the dividend).
inline int16_t mod16(int16_t a, int16_t b) {
    if (b == 0 || (a == INT16_MIN && b == -1)) divide_fault();
    return static_cast<int16_t>(a % b);
}
// Unsigned 16-bit division (DIV); only a zero divisor faults.
inline uint16_t divu16(uint16_t a, uint16_t b) {
    if (b == 0) divide_fault();
    return static_cast<uint16_t>(a / b);
}
inline uint16_t modu16(uint16_t a, uint16_t b) {
    if (b == 0) divide_fault();
    return static_cast<uint16_t>(a % b);
}

// ---- Calls --------------------------------------------------------------

// The two stack conventions of the 16-bit code.
enum class Conv : uint8_t {
    C,       // arguments pushed last first; the caller removes them (the game's own functions)
    Pascal,  // arguments pushed first first; the callee removes them (Windows entry points,
             // WinMain, window, dialog, timer and font-enumeration procedures)
};

inline constexpr const char *kTextCalleePopped =
    "called function removed arguments its caller removes";
inline constexpr const char *kTextNotPopped = "called procedure did not pop its argument bytes";

namespace vm_detail {

// Bytes an argument of type T takes on the stack: a byte or word is a word,
// longs and far pointers 4, doubles 8.
template <typename T>
constexpr uint16_t arg_size() {
    static_assert((std::is_integral_v<T> && sizeof(T) <= 4) || std::is_same_v<T, double>,
                  "16-bit arguments are integers of 8 to 32 bits or doubles");
    return sizeof(T) <= 2 ? 2 : static_cast<uint16_t>(sizeof(T));
}

template <typename T>
void push_one(T v) {
    if constexpr (std::is_same_v<T, double>) {
        const uint64_t bits = std::bit_cast<uint64_t>(v);
        stk_push32(static_cast<uint32_t>(bits >> 32));
        stk_push32(static_cast<uint32_t>(bits));
    } else if constexpr (sizeof(T) <= 2) {
        stk_push16(static_cast<uint16_t>(v));
    } else {
        stk_push32(static_cast<uint32_t>(v));
    }
}

template <typename Tuple, size_t... I>
void push_reversed(const Tuple &t, std::index_sequence<I...>) {
    (push_one(std::get<sizeof...(I) - 1 - I>(t)), ...);
}

}  // namespace vm_detail

// The argument bytes of a parameter list.
template <typename... P>
inline constexpr uint16_t arg_bytes = (uint16_t{0} + ... + vm_detail::arg_size<P>());

// Pushes the arguments on the emulated stack in the convention's order.
template <Conv C, typename... P>
void push_args(P... args) {
    if constexpr (C == Conv::Pascal) {
        (vm_detail::push_one(args), ...);
    } else {
        vm_detail::push_reversed(std::tuple<P...>(args...), std::index_sequence_for<P...>{});
    }
}

// Calls a translated function or bridge fn(ret, args...) in the convention:
// pushes the arguments (also passed natively, converted to fn's parameter
// types), calls, and leaves SP as after the 16-bit call: the caller removes C
// arguments, a Pascal callee has removed its own. A callee that left SP
// otherwise was written against the wrong convention: fault 7 at the call.
template <Conv C, typename R, typename... P, typename... A>
R vm_call(uint32_t ret, R (*fn)(uint32_t, P...), A... args) {
    static_assert(sizeof...(P) == sizeof...(A), "argument count differs from the callee's");
    const uint16_t sp0 = cpu.sp;
    push_args<C, P...>(static_cast<P>(args)...);
    const uint16_t pushed = cpu.sp;
    auto done = [&] {
        if constexpr (C == Conv::C) {
            if (cpu.sp != pushed) vm_fault(FaultKind::NotPopped, ret, kTextCalleePopped);
            stk_drop(arg_bytes<P...>);
        } else {
            if (cpu.sp != sp0) vm_fault(FaultKind::NotPopped, ret, kTextNotPopped);
        }
    };
    if constexpr (std::is_void_v<R>) {
        fn(ret, static_cast<P>(args)...);
        done();
    } else {
        R r = fn(ret, static_cast<P>(args)...);
        done();
        return r;
    }
}

// A game function or run-time routine that leaves its arguments to the caller.
template <typename R, typename... P, typename... A>
R call_c(uint32_t ret, R (*fn)(uint32_t, P...), A... args) {
    return vm_call<Conv::C>(ret, fn, args...);
}
// A Windows entry point through its bridge (API_...), or a game procedure
// that removes its own arguments.
template <typename R, typename... P, typename... A>
R call_pascal(uint32_t ret, R (*fn)(uint32_t, P...), A... args) {
    return vm_call<Conv::Pascal>(ret, fn, args...);
}
