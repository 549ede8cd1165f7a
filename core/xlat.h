// The game translator's header: the machine's vocabulary (vm_xlat.h) with
// what only the game's functions need on top of it: statement and call-site
// addresses checked at compile time against the game's fixed addresses, and
// calls through far code pointers with their stack check. docs/translation.md
// shows a function written with it.
//
//   // 11C0:1CEC CountStackUnitsOfType
//   int16_t CountStackUnitsOfType(uint32_t site, int16_t nation, int16_t unit, int16_t type) {
//       FrameGuard f(FR_CountStackUnitsOfType, site);
//       stmt(st(FR_CountStackUnitsOfType, 1));
//       ...
//       call_far<DispClass::UNITCALLBACK>(after(st(FR_ForEachUnitInStack, 4)), callback,
//                                         nation, unit);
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

inline constexpr uint32_t kPlaceholderBase = 0xF000;
inline constexpr int kPlaceholderOrdinals = 0x3A;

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
// near after a push of CS (3 bytes), every other call is far (5 bytes).
consteval uint32_t after(uint32_t stmt, const FrameRecord &callee) {
    const uint32_t site = stmt + ((callee.address >> 16) == (stmt >> 16) ? 3 : 5);
    if (xlat_detail::is_fixed(site)) xlat_detail::synthetic_site_collides_with_a_fixed_address();
    return site;
}
// The same for a call of a Windows function through its bridge, or through a
// far code pointer: always far.
consteval uint32_t after(uint32_t stmt) {
    const uint32_t site = stmt + 5;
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
};

}  // namespace xlat_detail

// Calls the routine at a 16-bit far code pointer with the signature class C:
// call_far<DispClass::UNITCALLBACK>(site, callback, nation, unit). A far
// pointer that names no routine of that class stops the program (fault 6).
// The far address of a translated function is its record's: FR_Name.address.
template <DispClass C>
inline constexpr xlat_detail::FarCaller<xlat_detail::Disp<C>::fn, xlat_detail::Disp<C>::conv>
    call_far{};
