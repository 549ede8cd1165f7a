// The DOS presentation's failure counters: every DOS component that cannot do
// something adds one to a named counter and draws what it can. Five of the
// counters are also charged to the game screen on which they happened (scene
// rows). Also the status every decoder of the DOS edition's files returns,
// with its fixed reason text.
#pragma once

#include <cstdint>

// The counters, by number (their names are pdos_diag_name's).
enum class DosDiagKind : int32_t {
    shape_uncut = 0,
    shape_range = 1,
    file = 2,
    table = 3,
    font = 4,
    text = 5,
    closed = 6,
    oob = 7,       // a pixel outside its surface
    loop_cap = 8,  // a runaway loop stopped at its fixed count
    no_memory = 9,
    shadow_full = 10,
    unexplained = 11,
    res_mismatch = 12,
    macro_config = 13,
    macro_full = 14,
    bracket_deep = 15,
    exit_orphan = 16,
    scene_deep = 17,
    scene_config = 18,
    font_unmapped = 19,
    w_over_n = 20,
    elem_full = 21,
    seq = 22,
    detached = 23,
    autocontinue = 24,
    adapt = 25,
    pend = 26,
    pair = 27,
    pend_cancel = 28,
    n_clip = 29,
    setup_text_diff = 30,
    colour_nearest = 31,
    prov_unknown = 32,
};
inline constexpr int32_t kDosDiagKinds = 33;
// Scene rows kept, and the counters each row holds.
inline constexpr int32_t kDosDiagRowsMax = 32;
inline constexpr int32_t kDosDiagRowCounters = 5;

// The result of every decoder of the DOS edition's files (0 success).
enum class DosDecodeStatus : int32_t {
    ok = 0,
    truncated = 1,
    mz_header = 2,
    exepack = 3,
    picture_chunk = 4,
    picture_size = 5,
    lzw_code = 6,
    font_layout = 7,
    text_record = 8,
    shape_cut = 9,
};

// Adds one to the kind's counter (kinds outside 0..32 are ignored); the five
// per-scene kinds are also charged to the current scene's row when a row
// function is installed.
void pdos_diag_note(DosDiagKind kind);
void pdos_diag_note(int32_t kind);
// Adds n to the kind's total.
void pdos_diag_add(DosDiagKind kind, uint64_t n);
uint64_t pdos_diag_count(int32_t kind);
inline uint64_t pdos_diag_count(DosDiagKind kind) {
    return pdos_diag_count(static_cast<int32_t>(kind));
}
// The counter's name; an empty text outside 0..32.
const char *pdos_diag_name(int32_t kind);
// Clears every counter and scene row (the row function stays).
void pdos_diag_reset();
// The function that names the scene a per-scene count is charged to (null: none).
using DosDiagRowFn = int32_t (*)();
void pdos_diag_set_row_fn(DosDiagRowFn fn);
// Scene rows in use; row i's scene id and its five counters (id 0 and zeros
// outside the rows in use); the name of the j-th per-scene counter.
int32_t pdos_diag_rows();
int32_t pdos_diag_row_at(int32_t row, uint64_t counters[kDosDiagRowCounters]);
const char *pdos_diag_row_name(int32_t j);

// The reason text of a decoder's status ("an unknown error" for any other value).
const char *pdos_decode_reason(int32_t status);
inline const char *pdos_decode_reason(DosDecodeStatus status) {
    return pdos_decode_reason(static_cast<int32_t>(status));
}
