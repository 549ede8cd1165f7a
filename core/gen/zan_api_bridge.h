// The one form of every API bridge. A bridge makes the call of a Windows
// function look, on the emulated machine, like the far call into the Windows
// library it replaces: the far return address lies on the emulated stack
// while the emulation's function runs, the arguments (which the translated
// caller pushed, first argument first) are gone afterwards as after a far
// return that pops them, and the result is in AX or DX:AX.
#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_xlat.h"

// Where a bridge leaves the result; follows from the result type.
enum class ApiResult : uint8_t {
    None = 0,        // AX and DX keep their values
    AxSigned = 1,    // int, BOOL, HFILE
    AxUnsigned = 2,  // UINT, WORD, ATOM, handles
    DxAx = 3,        // 32-bit results
};

template <typename R>
constexpr ApiResult api_result_of() {
    if constexpr (std::is_void_v<R>) {
        return ApiResult::None;
    } else {
        static_assert(std::is_integral_v<R> && (sizeof(R) == 2 || sizeof(R) == 4),
                      "a Windows function gives nothing, a 16-bit or a 32-bit value");
        if constexpr (sizeof(R) == 4)
            return ApiResult::DxAx;
        else if constexpr (std::is_signed_v<R>)
            return ApiResult::AxSigned;
        else
            return ApiResult::AxUnsigned;
    }
}

// What the generated table says of each bridge.
struct ApiBridgeInfo {
    const char *name;    // the Windows function's name
    uint16_t arg_bytes;  // the bytes the bridge pops
    ApiResult result;
    uint8_t standin;  // 1 while w16_<name> is a stand-in that stops the program
};

// The native function of a Windows function without a result has exactly its
// parameters; its own result, if it has one, is the bridge's to drop.
template <typename F, typename... P>
struct ApiParamsAre : std::false_type {};
template <typename R, typename... P>
struct ApiParamsAre<R (*)(P...), P...> : std::true_type {};

// The bridge of a Windows function without a result, for a call from site,
// popping Bytes argument bytes: fn's own result, if any, is dropped and AX and
// DX keep their values.
template <uint16_t Bytes, typename R, typename... P>
inline void api_bridge_none(uint32_t site, R (*fn)(P...), std::type_identity_t<P>... args) {
    static_assert(Bytes == arg_bytes<P...>, "argument bytes differ from the function's parameters");
    // 1. SP with the caller's arguments pushed.
    const uint16_t sp0 = cpu.sp;
    // 2. The far return address, selector first, as the far call left it.
    stk_push32(site);
    // 3. The emulation's function; game procedures it calls lie below the return address.
    static_cast<void>(fn(args...));
    // 4. Arguments and return address gone, whatever the callee did with the stack.
    cpu.sp = static_cast<uint16_t>(sp0 + Bytes);
}

// The bridge of fn for a call from site, popping Bytes argument bytes. The
// argument types are fn's own (only fn decides them); Bytes must be what
// they take on the 16-bit stack.
template <uint16_t Bytes, typename R, typename... P>
inline R api_bridge(uint32_t site, R (*fn)(P...), std::type_identity_t<P>... args) {
    static_assert(Bytes == arg_bytes<P...>, "argument bytes differ from the function's parameters");
    constexpr ApiResult kResult = api_result_of<R>();
    if constexpr (kResult == ApiResult::None) {
        api_bridge_none<Bytes>(site, fn, args...);
    } else {
        // The same steps, then the result in AX (and DX).
        const uint16_t sp0 = cpu.sp;
        stk_push32(site);
        const R r = fn(args...);
        cpu.sp = static_cast<uint16_t>(sp0 + Bytes);
        cpu.ax = static_cast<uint16_t>(r);
        if constexpr (kResult == ApiResult::DxAx) {
            cpu.dx = static_cast<uint16_t>(static_cast<uint32_t>(r) >> 16);
        }
        // 6. The result at its own type: 16-bit results extend by their signedness.
        return r;
    }
}
