// The guarded queries of windows, controls, message boxes and list boxes.
#include <algorithm>
#include <cstring>

#include "platform/w16/obs/w16q.h"
#include "platform/w16/obs/w16q_int.h"
#include "platform/w16/user/user_ctl.h"
#include "platform/w16/user/user_listbox.h"
#include "platform/w16/user/user_msgbox.h"
#include "platform/w16/user/user_wnd.h"

namespace w16q_windows {
namespace {

// A dead window's region query: counted, the region cleared.
int dead(uint16_t hwnd, Rgn *out) {
    // Emptied so that a caller ignoring the -1 finds no area instead of the region's earlier
    // content.
    rgn_clear(*out);
    w16q_fail_handle(hwnd);
    return -1;
}

// A list box's numbers, or a counted failure.
bool lb_numbers(uint16_t hwnd, int32_t *count, int32_t *selection, int32_t *top) {
    if (w16_lb_info(hwnd, count, selection, top) == 1) return true;
    w16q_fail_handle(hwnd);
    return false;
}

}  // namespace
}  // namespace w16q_windows

uint16_t w16q_desktop() {
    return w16_wnd_desktop();
}

// Children are walked from here with w16q_wnd_next until it gives 0; neither call counts a
// failure.
uint16_t w16q_wnd_first(uint16_t hwnd) {
    return w16_wnd_first_child(hwnd);
}

uint16_t w16q_wnd_next(uint16_t hwnd) {
    return w16_wnd_next(hwnd);
}

uint16_t w16q_active() {
    return w16_wnd_active();
}

uint16_t w16q_focus() {
    return w16_wnd_focus();
}

uint16_t w16q_capture() {
    return w16_wnd_capture();
}

// 1 means success here and in the button, edit and message box queries, while the visible-region
// queries give 0 for success and -1 for failure.
int w16q_wnd(uint16_t hwnd, WndInfo *out) {
    if (w16_wnd_info(hwnd, out) == 1) return 1;
    w16q_fail_handle(hwnd);
    return 0;
}

int w16q_wnd_vis(uint16_t hwnd, Rgn *out) {
    if (w16_wnd_vis(hwnd, out) != 0) return w16q_windows::dead(hwnd, out);
    return 0;
}

// On failure only the region is reset here, so x and y must not be relied on.
int w16q_wnd_client_vis(uint16_t hwnd, int32_t *x, int32_t *y, Rgn *out) {
    if (w16_wnd_client_vis_obs(hwnd, x, y, out) != 0) return w16q_windows::dead(hwnd, out);
    return 0;
}

int w16q_wnd_vis_skip(uint16_t hwnd, const uint16_t *skipped, int32_t count, Rgn *out) {
    // The 0 and the two null pointers make this the window form; w16q_wnd_client_vis_skip passes 1
    // and takes x and y from the same call.
    if (w16_wnd_vis_skip(hwnd, skipped, count, 0, nullptr, nullptr, out) != 0) {
        return w16q_windows::dead(hwnd, out);
    }
    return 0;
}

int w16q_wnd_client_vis_skip(uint16_t hwnd, const uint16_t *skipped, int32_t count, int32_t *x,
                             int32_t *y, Rgn *out) {
    if (w16_wnd_vis_skip(hwnd, skipped, count, 1, x, y, out) != 0) {
        return w16q_windows::dead(hwnd, out);
    }
    return 0;
}

// A null rectangle answers 0 without asking the window manager.
int w16q_upd_pending(const W16Rect *rect) {
    return rect != nullptr ? w16_wnd_upd_pending(*rect) : 0;
}

int w16q_btn(uint16_t hwnd, ButtonInfo *out) {
    if (w16_btn_info(hwnd, out) == 1) return 1;
    w16q_fail_handle(hwnd);
    return 0;
}

int w16q_edit(uint16_t hwnd, EditInfo *out) {
    if (w16_edit_info(hwnd, out) == 1) return 1;
    w16q_fail_handle(hwnd);
    return 0;
}

int w16q_msgbox(uint16_t hwnd, MsgBoxInfo *out) {
    if (w16_msgbox_info(hwnd, out) == 1) return 1;
    w16q_fail_handle(hwnd);
    return 0;
}

// The three number queries share one lookup that fetches all the numbers, and each returns one of
// them, or -1 after counting the failed handle.
int32_t w16q_lb_count(uint16_t hwnd) {
    int32_t count = 0, selection = -1, top = 0;
    return w16q_windows::lb_numbers(hwnd, &count, &selection, &top) ? count : -1;
}

int32_t w16q_lb_sel(uint16_t hwnd) {
    int32_t count = 0, selection = -1, top = 0;
    // A list box that reports -1 as its selection looks like a failure to the caller; only the
    // failure count differs.
    return w16q_windows::lb_numbers(hwnd, &count, &selection, &top) ? selection : -1;
}

int32_t w16q_lb_top(uint16_t hwnd) {
    int32_t count = 0, selection = -1, top = 0;
    return w16q_windows::lb_numbers(hwnd, &count, &selection, &top) ? top : -1;
}

// Gives the length copied, not the text's full length, so a cut is silent: "Hello" with capacity 5
// becomes "Hell" and gives 4.
int32_t w16q_lb_item(uint16_t hwnd, int32_t index, char *buffer, int32_t capacity) {
    if (capacity <= 0) return -1;
    buffer[0] = 0;
    const char *text = w16_lb_text(hwnd, index);
    // A missing text is counted against the window's handle, and the index asked for is not
    // recorded.
    if (text == nullptr) {
        w16q_fail_handle(hwnd);
        return -1;
    }
    const int32_t n = std::min<int32_t>(static_cast<int32_t>(std::strlen(text)), capacity - 1);
    std::memcpy(buffer, text, static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}
