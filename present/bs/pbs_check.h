// The Birth check: a comparison facility for automated runs that proves the
// Birth replica draws what the game draws. While the game plays its own
// birth movie it (mode bit 1, the checks) compares each birth picture, its
// bitmap and each caption the game produces with the asset store's, and
// (mode bit 2, the mirror) runs a second interpreter in lockstep with the
// game's movie and compares it with the emulated screen, the system palette
// and the presented core frame. It reports by text lines to the caller's
// function and never changes the game or the presentation. Nothing in the
// program starts it: automated runs and tests do.
#pragma once

#include <cstdint>

inline constexpr int32_t kBsCheckChecks = 1;
inline constexpr int32_t kBsCheckMirror = 2;

// Ends a running check, then starts one (mode 1, 2 or 3; the asset store
// must be open) listening to the observation hub: 0, or -1 with nothing left
// allocated.
int32_t pbs_check_start(int32_t mode, void (*report)(void *context, const char *line),
                        void *context);
// Writes the summary lines, keeps the mismatch count and clears the check.
void pbs_check_end();
// The mirror's comparison of the frame being presented.
void pbs_check_frame();
// The running mismatch count, or that of the last finished run.
uint32_t pbs_check_mismatches();
