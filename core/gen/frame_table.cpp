/*
 * Finds frame records by entry address and checks that a table of them is fit for that search. The
 * lookup halves the table and so depends on ascending addresses; the check walks the table once,
 * testing each record alone, then against the one before it and the names already seen. It keeps
 * counting after the first problem but words only that one.
 */
#include "core/gen/frame_table.h"

#include <cstdio>
#include <cstring>
#include <set>

const FrameRecord *fr_find(const FrameRecord *const *table, int count, uint32_t address) {
    int lo = 0;
    int hi = count;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (table[mid]->address < address)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Addresses 10, 20, 30 searched for 20: lo and hi go from 0, 3 to 0, 1 to 1, 1, and entry 1
    // matches. Searched for 40, lo ends at count, so the bound is tested before the entry is read.
    return lo < count && table[lo]->address == address ? table[lo] : nullptr;
}

namespace {

// What is wrong with one record on its own, or null.
const char *record_problem(const FrameRecord &r) {
    const int kind = static_cast<int>(r.kind);
    if (kind > 4) return "frame kind above 4";
    if (r.far > 1 || r.pushes_ds > 1 || r.cx_reload > 1) return "far, DS and CX flags are 0 or 1";
    if (r.arg_bytes % 2 != 0) return "odd argument bytes";
    if (r.popped != 0 && r.popped != r.arg_bytes) return "pops neither none nor all arguments";
    if (r.kind == FrameKind::WinFar && !r.pushes_ds) return "kind 1 without DS";
    if (r.kind == FrameKind::IncBp && r.pushes_ds) return "kind 2 with DS";
    if ((r.kind == FrameKind::NoBp || r.kind == FrameKind::TailStub) &&
        (r.local_bytes != 0 || r.pushes_ds || r.cx_reload)) {
        return "frame without BP with locals, DS or CX reload";
    }
    if (r.nsaves > 3) return "more than three saved registers";
    unsigned seen = 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t code = r.saves[i];
        if (i >= r.nsaves) {
            if (code != 0) return "save code beyond the count";
            continue;
        }
        // This range test comes first because the code is then the shift count of its bit in seen.
        if (code < kSaveSI || code > kSaveDS) return "save code other than SI, DI or DS";
        if (seen & (1u << code)) return "register saved twice";
        seen |= 1u << code;
    }
    if (r.name == nullptr || r.name[0] == '\0') return "no name";
    if (r.address == 0) return "no address";
    return nullptr;
}

}  // namespace

int fr_table_check(const FrameRecord *const *table, int count, std::string *first_problem) {
    int problems = 0;
    std::set<std::string> names;
    auto note = [&](const FrameRecord *r, const char *what) {
        if (problems++ == 0 && first_problem != nullptr) {
            char line[160];
            std::snprintf(line, sizeof line, "%04X:%04X %s: %s", r->address >> 16,
                          r->address & 0xFFFFu, r->name ? r->name : "?", what);
            *first_problem = line;
        }
    };
    for (int i = 0; i < count; ++i) {
        const FrameRecord *r = table[i];
        if (const char *p = record_problem(*r)) note(r, p);
        if (i > 0 && table[i - 1]->address >= r->address) note(r, "address not above the previous");
        if (r->name != nullptr && !names.insert(r->name).second) note(r, "name used twice");
    }
    // The entry at count is read too, so the array must hold count + 1 pointers; with count 0 the
    // end is not looked at.
    if (count > 0 && table[count] != nullptr)
        note(table[count - 1], "table not ended by a null entry");
    return problems;
}
