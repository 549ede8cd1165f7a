// Typed references to emulated memory: a global of the game by name, a field
// of a record, a local of an emulated frame. A reference is only an address;
// every read and write goes through the checked accessors.
//
//   g_gameTurn = g_gameTurn + 1;         // a word global (see core/gen/zan_gvars.h)
//   int16_t gold = g_treasury[nation];   // an element of a global array
//   Mem<int16_t> count = f.local<int16_t>(-4);   // a local at BP - 4
//   g_unitsInProduction[nation][type] += 1;      // a 2-D array (MemArray2)
//   g_cities[c].status() |= 0x01;                // an array of records (MemRecords)
//   double f = g_pediaGapLineFactor;             // a real (MemReal)
#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_real.h"

template <typename T>
struct Mem {
    static_assert(std::is_integral_v<T> && sizeof(T) <= 4,
                  "Mem<T> holds 8-, 16- or 32-bit integers");
    uint32_t addr;

    constexpr Mem(uint32_t address) : addr(address) {}  // NOLINT: a reference from its address
    constexpr Mem(const Mem &) = default;               // copies the reference, not the value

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

// rows x cols elements of T, row by row: a[r] is row r, a[r][c] its element
// (offsets wrap at 64 KiB as in the 16-bit code).
template <typename T, uint32_t Cols>
struct MemArray2 {
    uint32_t addr;
    uint32_t rows;
    static constexpr uint32_t cols = Cols;
    MemArray<T> operator[](int32_t r) const {
        return MemArray<T>{fp_add(addr, r * static_cast<int32_t>(Cols * sizeof(T))), Cols};
    }
};

// count records of the view type R (a generated record layout: R{address}
// names the fields, R::kSize is the stride) from addr.
template <typename R>
struct MemRecords {
    uint32_t addr;
    uint32_t count;
    R operator[](int32_t i) const { return R{fp_add(addr, i * static_cast<int32_t>(R::kSize))}; }
};

// rows x Cols records of R, row by row: a[r][c] is record c of row r.
template <typename R, uint32_t Cols>
struct MemRecords2 {
    uint32_t addr;
    uint32_t rows;
    static constexpr uint32_t cols = Cols;
    MemRecords<R> operator[](int32_t r) const {
        return MemRecords<R>{fp_add(addr, r * static_cast<int32_t>(Cols * R::kSize)), Cols};
    }
};

// A real in emulated memory, 4 (single), 8 (double) or 10 (80-bit extended)
// bytes, read and written as a native double with the exact conversions of
// vm_real.h (a single is written rounded to nearest).
template <int Bytes>
struct MemReal {
    static_assert(Bytes == 4 || Bytes == 8 || Bytes == 10, "reals are 4, 8 or 10 bytes");
    uint32_t addr;

    double get() const {
        if constexpr (Bytes == 4)
            return mem_rd_f32(addr);
        else if constexpr (Bytes == 8)
            return mem_rd_f64(addr);
        else
            return mem_rd_f80(addr);
    }
    void set(double v) const {
        if constexpr (Bytes == 4)
            mem_wr_f32(addr, v);
        else if constexpr (Bytes == 8)
            mem_wr_f64(addr, v);
        else
            mem_wr_f80(addr, v);
    }
    operator double() const { return get(); }  // NOLINT: reads like the game's variable
    const MemReal &operator=(double v) const {
        set(v);
        return *this;
    }
};

// count reals of Bytes each from addr.
template <int Bytes>
struct MemRealArray {
    uint32_t addr;
    uint32_t count;
    MemReal<Bytes> operator[](int32_t i) const { return MemReal<Bytes>{fp_add(addr, i * Bytes)}; }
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
