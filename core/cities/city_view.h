// What the city view and the animations played over it share: the view's
// dialog and pictures, the palette ranges the pictures bring, the cursors,
// the caption's place and colour, and the screen font word.
#pragma once

#include <cstdint>

#include "core/cities/city_rules.h"
#include "core/draw_port.h"

namespace city_view {

// The view's dialog: the generic 512 x 320 template, centred and shown.
inline constexpr int16_t kTemplate = 148;
inline constexpr int16_t kOpenFlags = 65;
inline constexpr int16_t kDialogOpened = 0;

inline constexpr int16_t kCursorArrow = 129;
inline constexpr int16_t kCursorWait = 132;

// The pictures: the background, the wonders, the buildings of the two ages,
// the houses, the roads, the citizens; the animation sheets.
inline constexpr int16_t kBackground = 3333;
inline constexpr int16_t kWonderSheet = 3334;
inline constexpr int16_t kBuildingsOld = 3335;
inline constexpr int16_t kBuildingsNew = 3336;
inline constexpr int16_t kHouseSheet = 3337;
inline constexpr int16_t kRoadSheet = 3338;
inline constexpr int16_t kCitizenSheet = 3339;
inline constexpr int16_t kCelebrationOld = 3340;
inline constexpr int16_t kCelebrationNew = 3341;
inline constexpr int16_t kDisorderNew = 3342;
inline constexpr int16_t kDisorderOld = 3343;
inline constexpr int16_t kCaptureLatest = 3344;
inline constexpr int16_t kCaptureMiddle = 3345;
inline constexpr int16_t kCaptureOld = 3346;
inline constexpr int16_t kFounderSheet = 3347;

// Colour-table ranges: the view's pictures bring entries 72..167, the
// figures' sheets 168..231.
inline constexpr int16_t kViewFirstColour = 72;
inline constexpr int16_t kViewColours = 96;
inline constexpr int16_t kFigureFirstColour = 168;
inline constexpr int16_t kFigureColours = 64;
// Entries 72..231: both ranges.
inline constexpr int16_t kBothColours = 160;

// The logical screen the view fills first, and the colour.
inline constexpr int16_t kLogicalWidth = 320;
inline constexpr int16_t kLogicalHeight = 200;
inline constexpr int16_t kBackdropColour = 1;

// Captions: centred at logical x 160 in colour 14, shadowed.
inline constexpr int16_t kCaptionX = 160;
inline constexpr int16_t kCaptionColour = 14;
inline constexpr int16_t kCaptionFont = 8;
inline constexpr int16_t kNameFont = 5;
inline constexpr int16_t kPlainFont = 1;

// Figures of the animation sheets have colour 0 as their transparent one.
inline constexpr int16_t kFigureClear = 0;

}  // namespace city_view
