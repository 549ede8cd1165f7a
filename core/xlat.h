// The game translator's header: the machine's vocabulary (vm_xlat.h) with
// what only the game's functions need on top of it: statement marks, whose
// addresses and call sites are checked at compile time against the game's
// fixed addresses, calls that take their site from the current statement, and
// calls through far code pointers with their stack check.
// docs/translation.md shows a function written with it.
//
//   // 11C0:1CEC CountStackUnitsOfType
//   int16_t CountStackUnitsOfType(uint32_t site, int16_t nation, int16_t unit, int16_t type) {
//       auto [f, S] = open_frame<FR_CountStackUnitsOfType>(site);   // the frame and its marks
//       S(1);
//       ...
//       S(4);
//       call_far<DispClass::UNITCALLBACK>(callback, nation, unit);
//   }
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

#include "core/gen/zan_dispatch.h"
#include "core/gen/zan_sites.h"
#include "platform/vm/vm_xlat.h"

// ---- Statement and call-site addresses -----------------------------------
//
// Known addresses are written as they are known; unknown ones are made by
// these functions, evaluated by the compiler, which refuses an address that
// would collide with a fixed one.

namespace xlat_detail {

constexpr bool is_fixed(uint32_t a) {
    size_t lo = 0;
    size_t hi = std::size(kFixedAddresses);
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (kFixedAddresses[mid] < a)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < std::size(kFixedAddresses) && kFixedAddresses[lo] == a;
}

// The row of the fixed call site, or -1 (an index, not a pointer: compilers
// that instrument pointer comparisons do not evaluate those at compile time).
constexpr int fixed_site(uint32_t ret) {
    for (size_t i = 0; i < std::size(kFixedSites); ++i) {
        if (kFixedSites[i].ret == ret) return static_cast<int>(i);
    }
    return -1;
}

// Reached only at compile time, where calling it is the error that names
// what is wrong.
inline void statement_ordinal_not_above_zero() {}
inline void synthetic_site_collides_with_a_fixed_address() {}
inline void not_a_fixed_call_site() {}
inline void fixed_call_site_of_another_callee() {}
inline void statement_call_sites_meet_a_fixed_address() {}

inline constexpr uint32_t kPlaceholderBase = 0xF000;
inline constexpr int kPlaceholderOrdinals = 0x3A;
// The bytes from a statement to the return address of a call made in it: a
// game function of the caller's own segment is called near after a push of
// CS (3 bytes), every other call is far (5 bytes).
inline constexpr uint32_t kNearCallBytes = 3;
inline constexpr uint32_t kFarCallBytes = 5;

}  // namespace xlat_detail

// The address of statement n (1, 2, 3 ... in source order) of the function
// whose statement addresses are not known: its entry address plus n, skipping
// every fixed address. In a placeholder's slot (offset 0xF000 + 0x40 k) the
// ordinals run 1 to 0x3A and then repeat from 1.
consteval uint32_t st(const FrameRecord &fn, int n) {
    if (n < 1) xlat_detail::statement_ordinal_not_above_zero();
    if ((fn.address & 0xFFFFu) >= xlat_detail::kPlaceholderBase) {
        return fn.address + 1 + static_cast<uint32_t>((n - 1) % xlat_detail::kPlaceholderOrdinals);
    }
    uint32_t a = fn.address;
    for (int i = 0; i < n; ++i) {
        do {
            ++a;
        } while (xlat_detail::is_fixed(a));
    }
    return a;
}

// The call site of a call made in the statement at stmt when its return
// address is not known: a game function of the caller's own segment is called
// near after a push of CS, every other call is far.
consteval uint32_t after(uint32_t stmt, const FrameRecord &callee) {
    const uint32_t site =
        stmt + ((callee.address >> 16) == (stmt >> 16) ? xlat_detail::kNearCallBytes
                                                       : xlat_detail::kFarCallBytes);
    if (xlat_detail::is_fixed(site)) xlat_detail::synthetic_site_collides_with_a_fixed_address();
    return site;
}
// The same for a call of a Windows function through its bridge, or through a
// far code pointer: always far.
consteval uint32_t after(uint32_t stmt) {
    const uint32_t site = stmt + xlat_detail::kFarCallBytes;
    if (xlat_detail::is_fixed(site)) xlat_detail::synthetic_site_collides_with_a_fixed_address();
    return site;
}

// A fixed call site: the return address must be a row of the game's call
// sites (core/gen/callsites.tsv) whose callee is this one (or not named).
consteval uint32_t at(uint32_t ret, const FrameRecord &callee) {
    const int row = xlat_detail::fixed_site(ret);
    if (row < 0) xlat_detail::not_a_fixed_call_site();
    const std::string_view named = kFixedSites[row].callee;
    if (named != "-" && named != std::string_view(callee.name))
        xlat_detail::fixed_call_site_of_another_callee();
    return ret;
}

// ---- Statement marks and the calls made from them -------------------------
//
// A function marks each statement once, by its ordinal, and its calls take
// their sites from the statement being executed:
//
//   auto [f, S] = open_frame<FR_SplitMenuText>(site);   // once: the frame, its marks
//   S(5);                                    // vm_site = st(FR_SplitMenuText, 5)
//   const int16_t w = call<GetCStringWidth>(choice);   // site: that statement + 3 or 5
//
// A helper that holds part of a function's body, without a frame of its own,
// names the marks alone: constexpr Marks<FR_SplitMenuText, kShare> S{}.
//
// The mark's address is made by the compiler, which also refuses a statement
// whose synthetic call sites (its address + 3 and + 5) would meet a fixed
// address: the sites the calls derive from it at run time are checked once
// here. Such a statement (rare) is spelled out: stmt(st(R, n)) and each of
// its calls with an explicit after(st(R, n), ...) site.

namespace xlat_detail {

consteval uint32_t marked(const FrameRecord &fn, int n) {
    const uint32_t a = st(fn, n);
    if (is_fixed(a + kNearCallBytes) || is_fixed(a + kFarCallBytes))
        statement_call_sites_meet_a_fixed_address();
    return a;
}

// A statement's ordinal, taken only as a constant: the address is made and
// checked when the source is compiled.
template <const FrameRecord &F, int First>
struct Ordinal {
    uint32_t address;
    consteval Ordinal(int n) : address(marked(F, First + n)) {}  // NOLINT: an ordinal converts
};

}  // namespace xlat_detail

// The statement marks of function F: S(n) before statement n writes its
// address to vm_site and counts it, as stmt(st(F, First + n)) does. A share of
// a function's body (a helper that holds part of it) counts its ordinals from
// its own First, so that translators working on several shares never meet.
template <const FrameRecord &F, int First = 0>
struct Marks {
    static constexpr const FrameRecord &kRecord = F;
    // An ordinal a helper takes from its caller, who names it as a number.
    using Ordinal = xlat_detail::Ordinal<F, First>;
    [[gnu::always_inline]] void operator()(Ordinal n) const { stmt(n.address); }
};

// ---- A function's frame and its marks, on one line ------------------------
//
// A translated function opens its frame and names its marks at once:
//
//   auto [f, S] = open_frame<FR_CountStackUnitsOfType>(site);
//
// f is the frame's guard (its locals and arguments; the epilogue on every
// return), S the function's marks, Marks<FR_CountStackUnitsOfType>: the
// record is written once for both. A function whose marks count from a
// share's first ordinal names that: open_frame<FR_Fn, kShare>(site), or the
// file's name for those marks, open_frame<CommandMarks>(site).

template <typename M>
struct OpenFrame {
    FrameGuard f;
    M S;
};

template <const FrameRecord &F, int First = 0>
[[gnu::always_inline]] inline OpenFrame<Marks<F, First>> open_frame(uint32_t site) {
    return {FrameGuard(F, site), {}};
}
template <typename M>
[[gnu::always_inline]] inline OpenFrame<M> open_frame(uint32_t site) {
    return {FrameGuard(M::kRecord, site), {}};
}

// The call site of a call made from the current statement (vm_site, which
// the last mark of the calling function set) to the function of this
// record: near (+ 3) within the caller's segment, else far (+ 5).
[[gnu::always_inline]] inline uint32_t here(const FrameRecord &callee) {
    return vm_site + ((callee.address >> 16) == (vm_site >> 16) ? xlat_detail::kNearCallBytes
                                                                : xlat_detail::kFarCallBytes);
}
// The same for a bridge, a run-time routine or a far code pointer: far.
[[gnu::always_inline]] inline uint32_t here() {
    return vm_site + xlat_detail::kFarCallBytes;
}

namespace xlat_detail {

template <auto Fn, Conv Cv>
struct Caller;
template <typename R, typename... P, R (*Fn)(uint32_t, P...), Conv Cv>
struct Caller<Fn, Cv> {
    static uint32_t site() {
        if constexpr (kRecordOf<Fn> != nullptr) {
            return here(*kRecordOf<Fn>);
        } else {
            return here();
        }
    }
    R operator()(Arg<P>... args) const { return vm_call<Cv>(site(), Fn, args...); }
    // Further arguments the caller pushes beyond the callee's parameters.
    template <typename... X>
        requires(Cv == Conv::C)
    R operator()(Extra<X...> more, Arg<P>... args) const {
        return call_c(site(), more, Fn, args...);
    }
};

}  // namespace xlat_detail

// A call from the current statement in the C convention (the caller removes
// the arguments): call<GetCStringWidth>(text). Its site follows from the
// statement; a fixed site is written call_c(at(0xSSSS'OOOO, FR_Fn), Fn, ...).
template <auto Fn>
inline constexpr xlat_detail::Caller<Fn, Conv::C> call{};
// The same in the Pascal convention (the callee removes them): a Windows
// function through its bridge, pascal<API_GetParent>(hwnd), or a game
// procedure whose record pops.
template <auto Fn>
inline constexpr xlat_detail::Caller<Fn, Conv::Pascal> pascal{};

// ---- Calls through far code pointers -------------------------------------

namespace xlat_detail {

template <DispClass C>
struct Disp;
template <>
struct Disp<DispClass::VOIDFN> {
    static constexpr auto fn = &disp_call_VOIDFN;
    static constexpr Conv conv = Conv::C;
};
template <>
struct Disp<DispClass::TIMERPROC> {
    static constexpr auto fn = &disp_call_TIMERPROC;
    static constexpr Conv conv = Conv::Pascal;
};
template <>
struct Disp<DispClass::FONTENUMPROC> {
    static constexpr auto fn = &disp_call_FONTENUMPROC;
    static constexpr Conv conv = Conv::Pascal;
};
template <>
struct Disp<DispClass::MOVIECALLBACK> {
    static constexpr auto fn = &disp_call_MOVIECALLBACK;
    static constexpr Conv conv = Conv::C;
};
template <>
struct Disp<DispClass::WNDPROC> {
    static constexpr auto fn = &disp_call_WNDPROC;
    static constexpr Conv conv = Conv::Pascal;
};
template <>
struct Disp<DispClass::LISTSELECT> {
    static constexpr auto fn = &disp_call_LISTSELECT;
    static constexpr Conv conv = Conv::C;
};
template <>
struct Disp<DispClass::DLGPROC> {
    static constexpr auto fn = &disp_call_DLGPROC;
    static constexpr Conv conv = Conv::Pascal;
};
template <>
struct Disp<DispClass::QSORTCMP> {
    static constexpr auto fn = &disp_call_QSORTCMP;
    static constexpr Conv conv = Conv::C;
};
template <>
struct Disp<DispClass::UNITCALLBACK> {
    static constexpr auto fn = &disp_call_UNITCALLBACK;
    static constexpr Conv conv = Conv::C;
};

template <auto Fn, Conv Cv>
struct FarCaller;
template <typename R, typename... P, R (*Fn)(uint32_t, uint32_t, P...), Conv Cv>
struct FarCaller<Fn, Cv> {
    // Pushes the arguments in the class's convention, calls the routine at
    // the far address through the dispatch table and checks SP afterwards as
    // vm_call does: fault 7 at the call when the routine left it otherwise.
    R operator()(uint32_t ret, uint32_t target, Arg<P>... args) const {
        const uint16_t sp0 = cpu.sp;
        if constexpr (Cv == Conv::Pascal) {
            (args.push(), ...);
        } else {
            push_args<Conv::C>(args.v...);
        }
        const uint16_t pushed = cpu.sp;
        auto done = [&] {
            if constexpr (Cv == Conv::C) {
                if (cpu.sp != pushed) vm_fault(FaultKind::NotPopped, ret, kTextCalleePopped);
                stk_drop(arg_bytes<P...>);
            } else {
                if (cpu.sp != sp0) vm_fault(FaultKind::NotPopped, ret, kTextNotPopped);
            }
        };
        if constexpr (std::is_void_v<R>) {
            Fn(target, ret, args.v...);
            done();
        } else {
            R r = Fn(target, ret, args.v...);
            done();
            return r;
        }
    }
    // The same from the current statement: a far call.
    R operator()(uint32_t target, Arg<P>... args) const { return (*this)(here(), target, args...); }
};

}  // namespace xlat_detail

// Calls the routine at a 16-bit far code pointer with the signature class C,
// from the current statement: call_far<DispClass::UNITCALLBACK>(callback,
// nation, unit), or from a given site: call_far<DispClass::UNITCALLBACK>(site,
// callback, nation, unit). A far
// pointer that names no routine of that class stops the program (fault 6).
// The far address of a translated function is its record's: FR_Name.address.
template <DispClass C>
inline constexpr xlat_detail::FarCaller<xlat_detail::Disp<C>::fn, xlat_detail::Disp<C>::conv>
    call_far{};
