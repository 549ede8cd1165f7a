// The entries of a fixed table used since its last reset, one bit each, so
// that the reset clears only those: the tables the Windows emulation keeps
// per window handle have 2,048 entries, of which a test or an input uses a
// few dozen.
#pragma once

#include <bit>
#include <cstdint>

template <uint32_t Entries>
struct EntryMarks {
    static_assert(Entries % 64 == 0, "whole words of marks");
    uint64_t words[Entries / 64] = {};

    void mark(uint32_t entry) { words[entry >> 6] |= uint64_t{1} << (entry & 63); }
    // Calls clear(entry) for every marked entry, in order, and unmarks them all.
    template <typename Clear>
    void clear_marked(Clear clear) {
        for (uint32_t w = 0; w < Entries / 64; ++w) {
            for (uint64_t bits = words[w]; bits != 0; bits &= bits - 1)
                clear(w * 64 + static_cast<uint32_t>(std::countr_zero(bits)));
            words[w] = 0;
        }
    }
};
