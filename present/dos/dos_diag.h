// The DOS presentation's failure counters: every DOS component that cannot do
// something adds one to a named counter and draws what it can. Five of the
// counters are also charged to the game screen on which they happened (scene
// rows). Also the status every decoder of the DOS edition's files returns,
// with its fixed reason text.
#pragma once

#include <cstdint>

// The counters, by number (their names are pdos_diag_name's).
enum DosDiagKind : int32_t {
    kDosDiagShapeUncut = 0,
    kDosDiagShapeRange = 1,
    kDosDiagFile = 2,
    kDosDiagTable = 3,
    kDosDiagFont = 4,
    kDosDiagText = 5,
    kDosDiagClosed = 6,
    kDosDiagOob = 7,      // a pixel outside its surface
    kDosDiagLoopCap = 8,  // a runaway loop stopped at its fixed count
    kDosDiagNoMemory = 9,
    kDosDiagShadowFull = 10,
    kDosDiagUnexplained = 11,
    kDosDiagResMismatch = 12,
    kDosDiagMacroConfig = 13,
    kDosDiagMacroFull = 14,
    kDosDiagBracketDeep = 15,
    kDosDiagExitOrphan = 16,
    kDosDiagSceneDeep = 17,
    kDosDiagSceneConfig = 18,
    kDosDiagFontUnmapped = 19,
    kDosDiagWOverN = 20,
    kDosDiagElemFull = 21,
    kDosDiagSeq = 22,
    kDosDiagDetached = 23,
    kDosDiagAutocontinue = 24,
    kDosDiagAdapt = 25,
    kDosDiagPend = 26,
    kDosDiagPair = 27,
    kDosDiagPendCancel = 28,
    kDosDiagNClip = 29,
    kDosDiagSetupTextDiff = 30,
    kDosDiagColourNearest = 31,
    kDosDiagProvUnknown = 32,
    kDosDiagKinds = 33,
};
// Scene rows kept, and the counters each row holds.
inline constexpr int32_t kDosDiagRowsMax = 32;
inline constexpr int32_t kDosDiagRowCounters = 5;

// The result of every decoder of the DOS edition's files (0 success).
enum DosDecodeStatus : int32_t {
    kDosDecoded = 0,
    kDosTruncated = 1,
    kDosBadMz = 2,
    kDosBadExepack = 3,
    kDosBadPicChunk = 4,
    kDosBadPicSize = 5,
    kDosBadLzw = 6,
    kDosBadFont = 7,
    kDosBadText = 8,
    kDosBadShapes = 9,
};

// Adds one to the kind's counter (kinds outside 0..32 are ignored); the five
// per-scene kinds are also charged to the current scene's row when a row
// function is installed.
void pdos_diag_note(int32_t kind);
// Adds n to the kind's total.
void pdos_diag_add(int32_t kind, uint64_t n);
uint64_t pdos_diag_count(int32_t kind);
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
