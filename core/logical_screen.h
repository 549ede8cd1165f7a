// The surfaces a point of the logical 320 x 200 screen falls on, as
// MapLogicalPointToPort reports them, and the local rectangle of the
// routines that fill, frame or copy at a logical point.
#pragma once

#include <cstdint>

inline constexpr int16_t kSurfaceNone = 0;
inline constexpr int16_t kSurfaceStatus = 1;  // the status window, the point unchanged
inline constexpr int16_t kSurfaceMap = 2;     // the map window, at twice the scale
inline constexpr int16_t kSurfaceDialog = 3;  // the current dialog, scaled by 160/100

// The byte offset of the word of the screen port record (g_pScreenPort) that
// holds the font of the logical texts.
inline constexpr int32_t kScreenPortFont = 16;

// The rectangle handed to Windows: the first local of the frame.
inline constexpr int16_t kLocalLogicalRect = -10;
