// Typed references to emulated memory: a global of the game by name, a field
// of a record, a local of an emulated frame. A reference is only an address;
// every read and write goes through the checked accessors.
//
//   g_gameTurn = g_gameTurn + 1;         // a word global (see core/gen/zan_gvars.h)
//   int16_t gold = g_treasury[nation];   // an element of a global array
//   Mem<int16_t> count = f.local<int16_t>(-4);   // a local at BP - 4
#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/w16/vm_mem.h"

template <typename T>
struct Mem {
    static_assert(std::is_integral_v<T> && sizeof(T) <= 4,
                  "Mem<T> holds 8-, 16- or 32-bit integers");
    uint32_t addr;

    constexpr Mem(uint32_t address) : addr(address) {}  // NOLINT: a reference from its address
    constexpr Mem(const Mem &) = default;  // copies the reference, not the value

    T get() const {
        if constexpr (sizeof(T) == 1)
            return static_cast<T>(mem_rd8(addr));
        else if constexpr (sizeof(T) == 2)
            return static_cast<T>(mem_rd16(addr));
        else
            return static_cast<T>(mem_rd32(addr));
    }
    void set(T v) const {
        if constexpr (sizeof(T) == 1)
            mem_wr8(addr, static_cast<uint8_t>(v));
        else if constexpr (sizeof(T) == 2)
            mem_wr16(addr, static_cast<uint16_t>(v));
        else
            mem_wr32(addr, static_cast<uint32_t>(v));
    }
    operator T() const { return get(); }  // NOLINT: reads like the game's variable
    const Mem &operator=(T v) const {
        set(v);
        return *this;
    }
    const Mem &operator=(const Mem &other) const {
        set(other.get());
        return *this;
    }
    // Compound updates truncate to T as the 16-bit code did.
    const Mem &operator+=(T v) const { return *this = static_cast<T>(get() + v); }
    const Mem &operator-=(T v) const { return *this = static_cast<T>(get() - v); }
    const Mem &operator|=(T v) const { return *this = static_cast<T>(get() | v); }
    const Mem &operator&=(T v) const { return *this = static_cast<T>(get() & v); }
    const Mem &operator^=(T v) const { return *this = static_cast<T>(get() ^ v); }
    const Mem &operator++() const { return *this += 1; }
    const Mem &operator--() const { return *this -= 1; }
};

// count elements of T from addr; element i lies at offset + i x sizeof(T) of
// the same selector (offsets wrap at 64 KiB as in the 16-bit code).
template <typename T>
struct MemArray {
    uint32_t addr;
    uint32_t count;
    Mem<T> operator[](int32_t i) const {
        return Mem<T>{fp_add(addr, i * static_cast<int32_t>(sizeof(T)))};
    }
};

// A block of bytes whose layout the user reads field by field (records, texts).
struct MemBlock {
    uint32_t addr;
    uint32_t size;
    template <typename T>
    Mem<T> field(uint32_t offset) const {
        return Mem<T>{fp_add(addr, static_cast<int32_t>(offset))};
    }
};
