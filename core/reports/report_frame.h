// The report screen's frame as its two openers and its closing share it:
// the 512 x 320 window and off-screen port every report draws into, the
// header's fonts, and what the last opener managed to open.
#pragma once

#include <cstdint>

namespace report_frame {

// The report window's and port's size in pixels (logical 320 x 200).
inline constexpr int16_t kWidth = 512;
inline constexpr int16_t kHeight = 320;
inline constexpr int16_t kTemplate = 148;
inline constexpr int16_t kOpenFlags = 65;
inline constexpr int16_t kCursorWait = 132;
inline constexpr int16_t kCursorArrow = 129;
inline constexpr int16_t kDialogOpened = 0;
inline constexpr int16_t kPortOpened = 0;

// The screen-text fonts of the reports: the plain one every report returns
// to, the header's title.
inline constexpr int16_t kPlainFont = 1;
inline constexpr int16_t kTitleFont = 7;

// What the last opener opened. A report goes on drawing and closes even
// when its window or port failed; the closing then shows, waits for and
// closes only what is open, so that it never closes another's dialog.
struct Opened {
    bool dialog = false;
    bool port = false;
};
Opened &opened();

}  // namespace report_frame
