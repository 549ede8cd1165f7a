// The built-in controls' shared state and helpers, for the control sources
// (user_ctl*.cpp, user_listbox.cpp) and nothing else.
#pragma once

#include <cstdint>

#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/kernel/entry_marks.h"
#include "platform/w16/user/user_ctl.h"
#include "platform/w16/user/user_rect.h"
#include "platform/w16/user/user_wnd.h"

namespace w16ctl {

// The state of one button or edit control, zero while the control is new.
struct ControlState {
    uint8_t pressed = 0;     // the push button is drawn pressed
    uint8_t focus = 0;       // the control has the keyboard focus
    uint8_t tracking = 0;    // the left button went down on it; it holds the capture
    uint8_t space_down = 0;  // the space bar went down on the button
    uint8_t checked = 0;     // the radio button is checked
    uint8_t edit_initialised = 0;
    uint8_t edit_modified = 0;
    uint16_t edit_anchor = 0;  // the fixed end of the selection
    uint16_t edit_caret = 0;   // the caret, the moving end of the selection
    uint16_t edit_limit = 0;   // the most characters typing may make
    uint8_t edit_border = 0;   // created with WS_BORDER: the control draws its frame

    friend bool operator==(const ControlState &, const ControlState &) = default;
};

inline constexpr uint32_t kCtlSlots = 2048;
// One entry per window handle: entry (handle >> 1) & 0x7FF.
extern ControlState g_btn[kCtlSlots];
// The entries handed out since the last reset (by state_of, the only way to
// them): the reset clears only these.
extern EntryMarks<kCtlSlots> g_btn_used;

inline uint32_t slot_of(uint16_t hwnd) {
    return (static_cast<uint32_t>(hwnd) >> 1) & (kCtlSlots - 1);
}
inline ControlState &state_of(uint16_t hwnd) {
    const uint32_t slot = slot_of(hwnd);
    g_btn_used.mark(slot);
    return g_btn[slot];
}
// 1 for the handles windows can have (0x2000 to 0x2FFF).
inline int is_window_handle(uint16_t hwnd) {
    return hwnd >= 0x2000 && hwnd <= 0x2FFF ? 1 : 0;
}
// 1 when hwnd is a live window of the control class cls (for the guarded
// queries, which must not fault on any handle).
inline int is_live_control(uint16_t hwnd, const char *cls) {
    return is_window_handle(hwnd) && w16_wnd_is_window(hwnd) && w16_wnd_class_is(hwnd, cls) ? 1 : 0;
}

// The colours of the flat button look.
inline constexpr uint32_t kBlack = 0x000000;
inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr uint32_t kLightGrey = 0xC0C0C0;
inline constexpr uint32_t kDarkGrey = 0x808080;
inline constexpr uint32_t kDarkBlue = 0x800000;  // a COLORREF: blue in the third byte

// The font face the control draws with: its window font's, else the system face.
int32_t face_of(uint16_t hwnd);
// The parent (or owner), 0 when there is none.
uint16_t parent_of(uint16_t hwnd);
// WM_COMMAND to the parent (control id, lParam = the control with the code in
// the high word) when there is a parent.
void command(uint16_t hwnd, uint16_t code);
// The parent's brush for the control (WM_CTLCOLOR with the type), 0 without a
// parent.
uint16_t ctl_brush(uint16_t hwnd, uint16_t hdc, uint16_t type);
// Fills (0, 0, width, height) with the brush through an 8-byte scratch RECT.
void fill_client(uint16_t hdc, uint16_t brush, int32_t width, int32_t height);
// The background of a button or edit control: with a parent, its brush
// (WM_CTLCOLOR with the type), when not 0, fills the client area. 1 when the
// control still exists afterwards, else 0.
int fill_background(uint16_t hwnd, uint16_t hdc, uint16_t type, int32_t width, int32_t height);

// The window's font selected into the DC while painting a static or list
// box; the old font goes back at the end when the window still exists.
class WindowFont {
  public:
    WindowFont(uint16_t hwnd, uint16_t hdc);
    ~WindowFont();
    WindowFont(const WindowFont &) = delete;
    WindowFont &operator=(const WindowFont &) = delete;

  private:
    uint16_t hwnd_;
    uint16_t hdc_;
    uint16_t font_;
    uint16_t old_font_ = 0;
};

// WM_PAINT: a 32-byte scratch PAINTSTRUCT, BeginPaint, paint(hwnd, hdc),
// EndPaint; nothing without scratch memory.
void wm_paint(uint16_t hwnd, void (*paint)(uint16_t hwnd, uint16_t hdc));
// For an existing, visible control: GetDC, paint(hwnd, hdc), ReleaseDC.
void with_dc(uint16_t hwnd, void (*paint)(uint16_t hwnd, uint16_t hdc));

// The rectangle (client coordinates, right and bottom exclusive) in the
// palette index, clipped to the target; the damage (target coordinates)
// grows to include what was written.
void fill(const DrawTarget &target, int32_t left, int32_t top, int32_t right, int32_t bottom,
          uint8_t colour, W16Rect &damage);
// Every pixel of the rectangle inverted (XOR 0xFF, or 1 on a monochrome
// target), clipped as fill.
void invert(const DrawTarget &target, int32_t left, int32_t top, int32_t right, int32_t bottom,
            W16Rect &damage);
// Grows the damage to include the rectangle (an empty damage becomes it).
void add_damage(W16Rect &damage, const W16Rect &rect);
// Hands the damage over and records the control's painting (OBS_DRAW, op 10)
// with the client rectangle.
void paint_done(uint16_t hwnd, uint16_t hdc, const DrawTarget &target, const W16Rect &damage,
                int32_t width, int32_t height);

// The behaviour of each kind.
int32_t button_proc(uint16_t hwnd, uint16_t message, uint16_t wparam, int32_t lparam);
int32_t static_proc(uint16_t hwnd, uint16_t message, uint16_t wparam, int32_t lparam);
int32_t edit_proc(uint16_t hwnd, uint16_t message, uint16_t wparam, int32_t lparam);

}  // namespace w16ctl
