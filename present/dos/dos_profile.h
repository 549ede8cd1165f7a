// The "dos" graphics profile: shows the running Windows game in the DOS
// edition's look. It draws nothing itself; it hands every observation event,
// probe hit, core frame and presentation tick, in one fixed order, to the
// scene stack, the pre-game sequence, the DOS scenes, the DOS re-skin and the
// engine's own parts, and answers the presentation core's questions (the
// frame, the pointer, the input frame) from the frame composition and the
// DOS cursor. Its reset, event, probe, core-frame and tick operations run
// whether or not it is the visible profile.
#pragma once

#include <cstdint>

#include "present/present_profile.h"

// The operations table named "dos", every slot filled.
extern const PresentProfile pdos_profile;

// 1 when the presentation core's visible profile is the "dos" profile.
int32_t pdos_profile_visible();
// 1 while the Windows-look replica of the birth movie drives the intro movie.
int32_t pdos_profile_bs_active();

// The watched routines the profile itself reacts to (rows of OBS_PROBES).
inline constexpr uint16_t kProbeWdwMapOpen = 183;
inline constexpr uint16_t kProbeCyclePaletteColors = 190;
