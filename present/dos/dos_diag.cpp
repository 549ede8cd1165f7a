/*
 * Counts failures by kind in one shared state and charges some kinds also to a row for the scene
 * they happened in. A note always raises the kind's total. Only when row_slot finds a counter for
 * the kind and a row function is installed does it ask that function for the scene and let row_for
 * choose the row. Rows are filled in the order in which scenes first appear, and they stay until a
 * reset.
 */
#include "present/dos/dos_diag.h"

namespace {

// The position in this table is the enum value, so the order must follow DosDiagKind: kDosDiagOob
// is 7 and finds "oob" at index 7.
constexpr const char *kKindNames[kDosDiagKinds] = {
    "dos_shape_uncut",
    "dos_shape_range",
    "dos_file",
    "dos_table",
    "dos_font",
    "dos_text",
    "dos_closed",
    "oob",
    "loop_cap",
    "no_memory",
    "shadow_full",
    "unexplained",
    "res_mismatch",
    "macro_config",
    "macro_full",
    "bracket_deep",
    "exit_orphan",
    "scene_deep",
    "scene_config",
    "font_unmapped",
    "w_over_n",
    "elem_full",
    "seq",
    "detached",
    "autocontinue",
    "adapt",
    "pend",
    "pair",
    "pend_cancel",
    "n_clip",
    "setup_text_diff",
    "colour_nearest",
    "prov_unknown",
};

// The kinds also charged to a scene, in the order of a row's counters.
constexpr int32_t kRowKinds[kDosDiagRowCounters] = {kDosDiagUnexplained, kDosDiagWOverN,
                                                    kDosDiagFontUnmapped, kDosDiagColourNearest,
                                                    kDosDiagProvUnknown};

constexpr int16_t kNoScene = -1;

// Indexed by DosDecodeStatus, so both must stay in step: kDosBadLzw is 6 and gives "an LZW code".
const char *const kReasons[] = {
    "decoded",        "it is truncated", "an MZ header",    "its EXEPACK data", "a picture chunk",
    "a picture size", "an LZW code",     "the font layout", "a text record",    "the shape cut",
};
constexpr int32_t kReasonCount = static_cast<int32_t>(sizeof kReasons / sizeof kReasons[0]);

struct DiagSceneRow {
    int16_t scene = 0;
    uint64_t counters[kDosDiagRowCounters] = {};
};

struct DiagState {
    uint64_t totals[kDosDiagKinds] = {};
    DiagSceneRow rows[kDosDiagRowsMax];
    int32_t rows_used = 0;
    DosDiagRowFn row_fn = nullptr;
};

DiagState g_dos_diag;

int32_t row_slot(int32_t kind) {
    for (int32_t j = 0; j < kDosDiagRowCounters; ++j)
        if (kRowKinds[j] == kind) return j;
    return -1;
}

// The row a count for this scene goes to: its own, a new one while there is
// room, else the first row without a scene, else the last row (given no scene).
DiagSceneRow &row_for(int16_t scene) {
    for (int32_t i = 0; i < g_dos_diag.rows_used; ++i)
        if (g_dos_diag.rows[i].scene == scene) return g_dos_diag.rows[i];
    if (g_dos_diag.rows_used < kDosDiagRowsMax) {
        DiagSceneRow &row = g_dos_diag.rows[g_dos_diag.rows_used++];
        row = DiagSceneRow{};
        row.scene = scene;
        return row;
    }
    for (DiagSceneRow &row : g_dos_diag.rows)
        if (row.scene == kNoScene) return row;
    // The last row keeps its counters when it loses its scene, so the counts of its old scene stay
    // mixed with those of every scene that arrives later. From then on the loop above finds this
    // row.
    DiagSceneRow &last = g_dos_diag.rows[kDosDiagRowsMax - 1];
    last.scene = kNoScene;
    return last;
}

}  // namespace

void pdos_diag_note(int32_t kind) {
    if (kind < 0 || kind >= kDosDiagKinds) return;
    ++g_dos_diag.totals[kind];
    const int32_t slot = row_slot(kind);
    if (slot < 0 || g_dos_diag.row_fn == nullptr) return;
    const auto scene = static_cast<int16_t>(g_dos_diag.row_fn());
    ++row_for(scene).counters[slot];
}

// Raises the total alone, even for a per-scene kind, so a total can be larger than the sum over
// the rows.
void pdos_diag_add(int32_t kind, uint64_t n) {
    if (kind < 0 || kind >= kDosDiagKinds) return;
    g_dos_diag.totals[kind] += n;
}

uint64_t pdos_diag_count(int32_t kind) {
    if (kind < 0 || kind >= kDosDiagKinds) return 0;
    return g_dos_diag.totals[kind];
}

const char *pdos_diag_name(int32_t kind) {
    if (kind < 0 || kind >= kDosDiagKinds) return "";
    return kKindNames[kind];
}

void pdos_diag_reset() {
    // The whole state is replaced, so the row function has to be saved first and put back.
    const DosDiagRowFn fn = g_dos_diag.row_fn;
    g_dos_diag = DiagState{};
    g_dos_diag.row_fn = fn;
}

void pdos_diag_set_row_fn(DosDiagRowFn fn) {
    g_dos_diag.row_fn = fn;
}

int32_t pdos_diag_rows() {
    return g_dos_diag.rows_used;
}

// A row for scene 0 also returns 0, so only the bound from pdos_diag_rows tells it from a row that
// is not in use.
int32_t pdos_diag_row_at(int32_t row, uint64_t counters[kDosDiagRowCounters]) {
    if (row < 0 || row >= g_dos_diag.rows_used) {
        for (int32_t j = 0; j < kDosDiagRowCounters; ++j) counters[j] = 0;
        return 0;
    }
    const DiagSceneRow &r = g_dos_diag.rows[row];
    for (int32_t j = 0; j < kDosDiagRowCounters; ++j) counters[j] = r.counters[j];
    return r.scene;
}

const char *pdos_diag_row_name(int32_t j) {
    if (j < 0 || j >= kDosDiagRowCounters) return "";
    return kKindNames[kRowKinds[j]];
}

const char *pdos_decode_reason(int32_t status) {
    if (status < 0 || status >= kReasonCount) return "an unknown error";
    return kReasons[status];
}
