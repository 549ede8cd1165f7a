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

#include "platform/vm/vm_block.h"
#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_fault.h"
#include "platform/vm/vm_frame.h"
#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_real.h"
#include "platform/vm/vm_ref.h"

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

// The frame record of a translated function, where its declaration names one
// (the generated headers of the game's functions do, beside each
// declaration): a call that takes its site from the current statement needs
// the callee's segment. Null for the routines that have none here (the
// bridges, the run-time library's routines), which are always called far.
template <auto Fn>
inline constexpr const FrameRecord *kRecordOf = nullptr;

// ---- The frame guard ----------------------------------------------------

// A block of locals at a BP offset the game fixes (core/gen/frame_locals.tsv
// declares them as LB_<function>_<block>).
struct LocalBlock {
    int16_t offset;
    uint16_t bytes;
};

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
    // A local whose address is taken, at its fixed BP offset. It must lie
    // inside the record's local bytes (below the saved DS of a frame that
    // pushes one), else the program stops (fault 8): a local outside them
    // would overwrite the saved registers or the caller's frame.
    template <typename T>
    Mem<T> local(int16_t offset) const {
        check_local(offset, sizeof(T));
        return Mem<T>{addr(offset)};
    }
    // A block of bytes among the locals at a BP offset the game fixes (a
    // structure handed to Windows, a buffer, a grid read by the presentation),
    // checked like local().
    MemBlock local_block(int16_t offset, uint16_t bytes) const {
        check_local(offset, bytes);
        return MemBlock{addr(offset), bytes};
    }
    MemBlock local_block(const LocalBlock &b) const { return local_block(b.offset, b.bytes); }
    // A record among the locals at a BP offset the game fixes (a WNDCLASS or
    // PAINTSTRUCT handed to Windows), as its view (core/gen/zan_records.h),
    // checked like local().
    template <typename Record>
    Record local_record(int16_t offset) const {
        check_local(offset, Record::kSize);
        return Record{addr(offset)};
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
    // The argument slot itself, to read and write: a game function that
    // changes a parameter which the caller or an exit probe reads back writes
    // it through its slot (offsets as for arg16).
    template <typename T>
    Mem<T> arg_ref(uint16_t offset) const {
        return Mem<T>{arg_addr(offset)};
    }

  private:
    // The local bytes lie in [BP - DS bytes - local bytes, BP - DS bytes).
    void check_local(int32_t offset, uint32_t bytes) const {
        const int32_t top = record_.pushes_ds ? -2 : 0;
        const int32_t bottom = top - static_cast<int32_t>(record_.local_bytes);
        const bool has_bp = record_.kind == FrameKind::WinFar || record_.kind == FrameKind::IncBp ||
                            record_.kind == FrameKind::PlainBp;
        if (!has_bp || offset < bottom || offset + static_cast<int32_t>(bytes) > top) [[unlikely]]
            local_outside(record_);
    }
    [[noreturn]] static void local_outside(const FrameRecord &r) {
        vm_fault(FaultKind::NotEmulated, r.address, "local outside the frame's local bytes");
    }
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
// The same for a value read from emulated memory.
template <typename T>
inline T ax(Mem<T> v) {
    return ax(v.get());
}
// A byte result in AL only: the high byte of AX keeps what it held.
template <typename T>
inline uint8_t al(T v) {
    static_assert(std::is_integral_v<T> && sizeof(T) <= 2);
    cpu.ax = static_cast<uint16_t>((cpu.ax & 0xFF00u) | static_cast<uint8_t>(v));
    return static_cast<uint8_t>(v);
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
// The far address of DGROUP offset off: "the text at DS:2D65" is ds(0x2D65).
inline constexpr uint32_t ds(uint16_t off) {
    return vm_addr(kSelDgroup, off);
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

// 32-bit division as the run-time's long division did it: truncation toward
// zero, a zero divisor is the divide fault. The quotient is worked out on
// the magnitudes and negated when exactly one operand was negative, so
// INT32_MIN / -1 gives INT32_MIN (remainder 0) instead of faulting.
inline int32_t div32(int32_t a, int32_t b) {
    if (b == 0) divide_fault();
    if (b == -1) return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
    return a / b;
}
// The remainder of the same division (sign of the dividend).
inline int32_t mod32(int32_t a, int32_t b) {
    if (b == 0) divide_fault();
    if (b == -1) return 0;
    return a % b;
}
inline uint32_t divu32(uint32_t a, uint32_t b) {
    if (b == 0) divide_fault();
    return a / b;
}
inline uint32_t modu32(uint32_t a, uint32_t b) {
    if (b == 0) divide_fault();
    return a % b;
}
// The 16-bit division instruction with a 32-bit dividend (IDIV of DX:AX by a
// word): truncation toward zero; a zero divisor or a quotient outside
// -32768..32767 is the divide fault. The remainder (sign of the dividend)
// goes to *rem when rem is not null.
inline int16_t idiv32_16(int32_t n, int16_t d, int16_t *rem = nullptr) {
    if (d == 0) divide_fault();
    const int64_t q = static_cast<int64_t>(n) / d;
    if (q < INT16_MIN || q > INT16_MAX) divide_fault();
    if (rem != nullptr) *rem = static_cast<int16_t>(static_cast<int64_t>(n) - q * d);
    return static_cast<int16_t>(q);
}
// The unsigned form (DIV of DX:AX by a word): a zero divisor or a quotient
// above 65535 is the divide fault.
inline uint16_t div32_16u(uint32_t n, uint16_t d, uint16_t *rem = nullptr) {
    if (d == 0) divide_fault();
    const uint32_t q = n / d;
    if (q > 0xFFFFu) divide_fault();
    if (rem != nullptr) *rem = static_cast<uint16_t>(n - q * d);
    return static_cast<uint16_t>(q);
}
// The game's signed division routine over that instruction: the remainder
// goes to the word at the far pointer out unless out is 0.
inline int16_t cx_idiv16(int32_t n, int16_t d, uint32_t out) {
    int16_t r = 0;
    const int16_t q = idiv32_16(n, d, &r);
    if (out != 0) mem_wr16(out, static_cast<uint16_t>(r));
    return q;
}

// ---- Huge pointers ------------------------------------------------------
//
// A huge pointer steps across the 64 KiB tiles of a global block (hp_add,
// vm_block.h); a value never straddles two tiles (a word at offset FFFF
// faults as the 16-bit access did).

inline uint8_t hp_rd8(uint32_t huge, int32_t index) {
    return mem_rd8(hp_add(huge, index));
}
inline uint16_t hp_rd16(uint32_t huge, int32_t index) {
    return mem_rd16(hp_add(huge, index));
}
inline uint32_t hp_rd32(uint32_t huge, int32_t index) {
    return mem_rd32(hp_add(huge, index));
}
inline void hp_wr8(uint32_t huge, int32_t index, uint32_t v) {
    mem_wr8(hp_add(huge, index), v);
}
inline void hp_wr16(uint32_t huge, int32_t index, uint32_t v) {
    mem_wr16(hp_add(huge, index), v);
}
inline void hp_wr32(uint32_t huge, int32_t index, uint32_t v) {
    mem_wr32(hp_add(huge, index), v);
}
// n bytes from the huge pointer as host spans, one per tile they touch: calls
// fn(uint8_t *host, uint32_t bytes, uint32_t done) for each piece in order,
// done counting the bytes before it. Each piece passes the access check.
template <typename Fn>
void hp_span(uint32_t huge, uint32_t n, Fn &&fn) {
    uint32_t done = 0;
    while (done < n) {
        const uint32_t room = 0x10000u - vm_off(huge);
        const uint32_t piece = n - done < room ? n - done : room;
        fn(mem_host(huge, piece), piece, done);
        done += piece;
        huge = hp_add(huge, static_cast<int32_t>(piece));
    }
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

// A structure of N bytes passed by value. A parameter of this type receives
// the far address 1420:SP of the copy the call pushed (its argument slot);
// the caller passes ByVal<N>{far address of the structure}, and the call
// pushes a copy of its N bytes (words, then an odd byte).
template <uint16_t N>
struct ByVal {
    static constexpr uint16_t kBytes = N;
    uint32_t addr;
};
// The same argument pushed by the run-time library's structure push, as the
// 16-bit caller did where it used it: pass
// ByValVia<N>{source, the push's own call site, &rt_F_SPUSH}.
template <uint16_t N>
struct ByValVia {
    uint32_t addr;
    uint32_t site;
    void (*push)(uint32_t site, uint32_t source, uint16_t bytes);
};

namespace vm_detail {

template <typename T>
struct IsByVal : std::false_type {};
template <uint16_t N>
struct IsByVal<ByVal<N>> : std::true_type {};

template <typename T>
struct IsMem : std::false_type {};
template <typename T>
struct IsMem<Mem<T>> : std::true_type {
    using type = T;
};

// Bytes an argument of type T takes on the stack: a byte or word is a word,
// longs and far pointers 4, doubles 8, a structure its bytes rounded up to
// a whole word.
template <typename T>
constexpr uint16_t arg_size() {
    if constexpr (IsByVal<T>::value) {
        return static_cast<uint16_t>((T::kBytes + 1u) & ~1u);
    } else {
        static_assert((std::is_integral_v<T> && sizeof(T) <= 4) || std::is_same_v<T, double>,
                      "16-bit arguments are integers of 8 to 32 bits, doubles or ByVal<N>");
        return sizeof(T) <= 2 ? 2 : static_cast<uint16_t>(sizeof(T));
    }
}

template <typename T>
void push_one(T v) {
    if constexpr (IsByVal<T>::value) {
        stk_reserve(arg_size<T>());
        mem_copy(vm_addr(kSelDgroup, cpu.sp), v.addr, T::kBytes);
    } else if constexpr (std::is_same_v<T, double>) {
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

// An argument of type A may go to a parameter of type P without being spelled
// out when nothing is lost: the same integer width or a wider one, a double
// to a double, a structure of the same size.
template <typename A, typename P>
constexpr bool keeps_value() {
    if constexpr (IsMem<A>::value) {
        return keeps_value<typename IsMem<A>::type, P>();
    } else if constexpr (IsByVal<P>::value) {
        return std::is_same_v<A, P>;
    } else if constexpr (std::is_same_v<P, double>) {
        return std::is_same_v<A, double> || std::is_same_v<A, float>;
    } else if constexpr (std::is_integral_v<A> && std::is_integral_v<P>) {
        return sizeof(A) <= sizeof(P);
    } else {
        return false;
    }
}

// A literal that fits the parameter's width, signed or unsigned.
[[noreturn]] inline void literal_does_not_fit() {
    std::terminate();  // only reached at compile time, where it is the error
}
template <typename P>
consteval P fitting_literal(long long v) {
    constexpr long long lo = -(1ll << (8 * sizeof(P) - 1));
    constexpr long long hi = (1ll << (8 * sizeof(P))) - 1;
    if (v < lo || v > hi) literal_does_not_fit();  // "the literal does not fit the parameter"
    return static_cast<P>(v);
}

}  // namespace vm_detail

// One argument of a call to a parameter of type P: it takes values that keep
// their worth (the same or a wider integer, a double, the structure) and
// integer literals that fit P; anything narrower, a far pointer into a word
// in particular, does not compile: spell the truncation out (i16(), u16()).
template <typename P>
struct Arg {
    P v;

    template <typename A>
        requires(vm_detail::keeps_value<A, P>())
    constexpr Arg(A a) : v(static_cast<P>(a)) {}  // NOLINT: converts like a parameter
    consteval Arg(int a)                          // NOLINT: a literal
        requires(std::is_integral_v<P> && !vm_detail::keeps_value<int, P>())
        : v(vm_detail::fitting_literal<P>(a)) {}
    consteval Arg(unsigned a)  // NOLINT: a literal
        requires(std::is_integral_v<P> && !vm_detail::keeps_value<unsigned, P>())
        : v(vm_detail::fitting_literal<P>(a)) {}

    void push() const { vm_detail::push_one(v); }
};
// A structure by value: pushed as a copy, or by the routine ByValVia names.
template <uint16_t N>
struct Arg<ByVal<N>> {
    ByVal<N> v;
    uint32_t via_site = 0;
    void (*via)(uint32_t, uint32_t, uint16_t) = nullptr;

    constexpr Arg(ByVal<N> a) : v(a) {}  // NOLINT: converts like a parameter
    constexpr Arg(ByValVia<N> a)         // NOLINT: a structure pushed by the run-time
        : v{a.addr}, via_site(a.site), via(a.push) {}

    void push() const {
        if (via != nullptr) {
            via(via_site, v.addr, N);
        } else {
            vm_detail::push_one(v);
        }
    }
};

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

namespace vm_detail {

// Bytes from SP to argument I after all of them were pushed in convention C.
template <Conv C, size_t I, typename... P>
constexpr uint16_t arg_offset() {
    constexpr uint16_t sizes[] = {arg_size<P>()..., 0};
    uint16_t n = 0;
    for (size_t k = 0; k < sizeof...(P); ++k) {
        if (C == Conv::C ? k < I : k > I) n = static_cast<uint16_t>(n + sizes[k]);
    }
    return n;
}

template <Conv C, typename... P, size_t... I>
void push_all(const std::tuple<Arg<P>...> &a, std::index_sequence<I...>) {
    if constexpr (C == Conv::Pascal) {
        (std::get<I>(a).push(), ...);
    } else {
        (std::get<sizeof...(I) - 1 - I>(a).push(), ...);
    }
}

// What the callee receives for argument I: the value, or for a structure the
// address of its copy on the stack.
template <Conv C, size_t I, typename... P>
auto passed(const std::tuple<Arg<P>...> &a, uint16_t sp) {
    using T = std::tuple_element_t<I, std::tuple<P...>>;
    if constexpr (IsByVal<T>::value) {
        return T{vm_addr(kSelDgroup, static_cast<uint16_t>(sp + arg_offset<C, I, P...>()))};
    } else {
        return std::get<I>(a).v;
    }
}

template <Conv C, typename R, typename... P, size_t... I>
R call_with(uint32_t ret, R (*fn)(uint32_t, P...), [[maybe_unused]] const std::tuple<Arg<P>...> &a,
            [[maybe_unused]] uint16_t sp, std::index_sequence<I...>) {
    return fn(ret, passed<C, I, P...>(a, sp)...);
}

}  // namespace vm_detail

// Calls a translated function or bridge fn(ret, args...) in the convention:
// pushes the arguments (also passed natively, as fn's parameter types), calls,
// and leaves SP as after the 16-bit call: the caller removes C arguments, a
// Pascal callee has removed its own. A callee that left SP otherwise was
// written against the wrong convention: fault 7 at the call.
template <Conv C, typename R, typename... P>
R vm_call(uint32_t ret, R (*fn)(uint32_t, P...), std::type_identity_t<Arg<P>>... args) {
    const uint16_t sp0 = cpu.sp;
    const std::tuple<Arg<P>...> all(args...);
    vm_detail::push_all<C, P...>(all, std::index_sequence_for<P...>{});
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
        vm_detail::call_with<C>(ret, fn, all, pushed, std::index_sequence_for<P...>{});
        done();
    } else {
        R r = vm_detail::call_with<C>(ret, fn, all, pushed, std::index_sequence_for<P...>{});
        done();
        return r;
    }
}

// A game function or run-time routine that leaves its arguments to the caller.
template <typename R, typename... P>
R call_c(uint32_t ret, R (*fn)(uint32_t, P...), std::type_identity_t<Arg<P>>... args) {
    return vm_call<Conv::C>(ret, fn, args...);
}
// Further arguments a caller pushes beyond the callee's parameters, which the
// callee never reads ("the picture id is pushed as a further argument"):
// call_c(site, extra(int16_t{id}), ShowErrorMessage, text, 0u). Each is a
// word or a double word of its spelled-out type; they lie above the declared
// arguments and the caller removes them with the others.
template <typename... X>
struct Extra {
    std::tuple<X...> values;
};
template <typename... X>
Extra<X...> extra(X... values) {
    static_assert(((std::is_integral_v<X> && (sizeof(X) == 2 || sizeof(X) == 4)) && ...),
                  "further arguments are words or double words of a spelled-out type");
    return Extra<X...>{std::tuple<X...>(values...)};
}
template <typename R, typename... P, typename... X>
R call_c(uint32_t ret, Extra<X...> more, R (*fn)(uint32_t, P...),
         std::type_identity_t<Arg<P>>... args) {
    std::apply([](X... x) { push_args<Conv::C>(x...); }, more.values);
    if constexpr (std::is_void_v<R>) {
        vm_call<Conv::C>(ret, fn, args...);
        stk_drop(arg_bytes<X...>);
    } else {
        R r = vm_call<Conv::C>(ret, fn, args...);
        stk_drop(arg_bytes<X...>);
        return r;
    }
}
// A Windows entry point through its bridge (API_...), or a game procedure
// that removes its own arguments.
template <typename R, typename... P>
R call_pascal(uint32_t ret, R (*fn)(uint32_t, P...), std::type_identity_t<Arg<P>>... args) {
    return vm_call<Conv::Pascal>(ret, fn, args...);
}
