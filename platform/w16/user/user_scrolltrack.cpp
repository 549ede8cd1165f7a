// Scroll-bar tracking of a window's own scroll bars: arrows and page areas
// repeat while the button is held (first after 400 ms, then every 100 ms of
// tick count), the thumb follows the mouse.
#include "platform/w16/user/user_scrolltrack.h"

#include "platform/vm/vm_scratch.h"
#include "platform/w16/kernel/w16_clock.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_menutrack.h"
#include "platform/w16/user/user_modal.h"
#include "platform/w16/user/user_wnd.h"

namespace {

// Follows a mouse press on a window's scroll bar until the button is released, tracking is lost,
// the window dies or a quit arrives. w16_scroll_track finds the pressed part, takes the capture
// and runs its own message loop, sending WM_VSCROLL or WM_HSCROLL to the window as it goes. Arrows
// and page areas send one code at once and then repeat by the tick count; a dragged thumb reports
// positions worked out by thumb_position. A live window always gets SB_ENDSCROLL last.
constexpr int kPartFirstArrow = 1;
constexpr int kPartSecondArrow = 2;
constexpr int kPartBeforeThumb = 3;
constexpr int kPartThumb = 5;
constexpr uint32_t kScrollFirstRepeatMs = 400;
constexpr uint32_t kScrollRepeatMs = 100;
constexpr int32_t kThumbSize = 16;

// The scroll code a press on a part sends (and repeats).
uint16_t scroll_code(int part) {
    switch (part) {
        case kPartFirstArrow:
            return SB_LINEUP;
        case kPartSecondArrow:
            return SB_LINEDOWN;
        case kPartBeforeThumb:
            return SB_PAGEUP;
        // Part 4, the shaft after the thumb, which part_at returns as kPartBeforeThumb + 1.
        default:
            return SB_PAGEDOWN;
    }
}

// The position of the dragged thumb at an offset along the shaft.
int16_t thumb_position(const ScrollBarInfo &info, int32_t offset) {
    const int32_t shaft =
        info.vertical ? info.shaft.bottom - info.shaft.top : info.shaft.right - info.shaft.left;
    const int32_t length = shaft - kThumbSize;
    // Without a range or any travel the answer is the minimum; the shaft test also keeps length at
    // 1 or more for the division.
    if (info.maximum <= info.minimum || shaft < kThumbSize + 1) return info.minimum;
    const int64_t range = int64_t{info.maximum} - info.minimum;
    // Half the length is added to round to the nearest position: with a range of 0 to 100 and a
    // shaft of 100, length is 84 and offset 42 gives (4200 + 42) / 84 = 50.
    return static_cast<int16_t>(info.minimum + (offset * range + length / 2) / length);
}

}  // namespace

int part_at(const ScrollBarInfo &info, int32_t x, int32_t y) {
    if (modal_holds(info.first_arrow, x, y)) return kPartFirstArrow;
    if (modal_holds(info.second_arrow, x, y)) return kPartSecondArrow;
    if (!modal_holds(info.shaft, x, y)) return 0;
    if (modal_holds(info.thumb, x, y)) return kPartThumb;
    const bool before = info.vertical ? y < info.thumb.top : x < info.thumb.left;
    return before ? kPartBeforeThumb : kPartBeforeThumb + 1;
}

void w16_scroll_track(uint16_t hwnd, int vertical, uint32_t point) {
    const int bar = vertical ? 1 : 0;
    ScrollBarInfo info;
    if (!w16_wnd_scroll_bar(hwnd, bar, &info)) return;
    int32_t x = static_cast<int16_t>(point);
    int32_t y = static_cast<int16_t>(point >> 16);
    const int part = part_at(info, x, y);
    // The part is tested first, so a loop that was begun always reaches the matching end at the
    // bottom.
    if (part == 0 || !w16_sys_loop_begin()) return;
    w16_SetCapture(hwnd);
    const uint16_t message = vertical ? WM_VSCROLL : WM_HSCROLL;
    auto notify = [&](uint16_t code, int16_t position) {
        w16_send(hwnd, message, code, static_cast<uint16_t>(position));
    };
    const bool thumb = part == kPartThumb;
    const int32_t shaft_start = vertical ? info.shaft.top : info.shaft.left;
    // Distance from the pointer to the thumb's start, which keeps the grabbed spot under the
    // pointer. With the shaft at 20, the thumb at 50 and a press at 55, grab is -5; moving to 65
    // gives offset -5 + 65 - 20 = 40.
    const int32_t grab = (vertical ? info.thumb.top - y : info.thumb.left - x);
    int16_t position = info.position;
    uint32_t due_ms = 0;
    bool arrow_pressed = false;
    if (thumb) {
        w16_wnd_scroll_show(hwnd, bar, 0,
                            (vertical ? info.thumb.top : info.thumb.left) - shaft_start);
    } else {
        if (part == kPartFirstArrow || part == kPartSecondArrow) {
            w16_wnd_scroll_show(hwnd, bar, part, -1);
            arrow_pressed = true;
        }
        // Sent before the loop, so a short click scrolls once. The handler may destroy the window,
        // which the loop condition then notices.
        notify(scroll_code(part), 0);
        due_ms = w16_clock_tick_count() + kScrollFirstRepeatMs;
    }
    const uint32_t mark = w16_scratch_mark();
    const uint32_t msg_at = w16_scratch_alloc(kModalMsgBytes);
    // Without scratch room the loop is skipped, but the closing notifications are still sent.
    bool stop = msg_at == 0;
    while (!stop && w16_wnd_is_window(hwnd)) {
        W16Msg m;
        const ModalTake got = modal_take(msg_at, &m);
        if (got == ModalTake::Quit) break;
        if (got == ModalTake::Message) {
            if (!modal_is_mouse(m.message)) {
                if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN)
                    w16_TranslateMessage(msg_at);
                w16_DispatchMessage(msg_at);
            } else {
                const uint16_t mouse = modal_client_form(m.message);
                if (mouse == WM_LBUTTONUP) {
                    stop = true;
                } else if (mouse == WM_MOUSEMOVE) {
                    x = m.x;
                    y = m.y;
                    if (thumb) {
                        const int32_t length = (vertical ? info.shaft.bottom - info.shaft.top
                                                         : info.shaft.right - info.shaft.left) -
                                               kThumbSize;
                        int32_t offset = grab + (vertical ? y : x) - shaft_start;
                        // The lower limit comes second, so a shaft shorter than the thumb, with a
                        // negative length, ends at offset 0.
                        if (offset > length) offset = length;
                        if (offset < 0) offset = 0;
                        w16_wnd_scroll_show(hwnd, bar, 0, offset);
                        const int16_t now = thumb_position(info, offset);
                        // Mouse moves that stay within one position redraw the thumb but send
                        // nothing.
                        if (now != position) {
                            position = now;
                            notify(SB_THUMBTRACK, position);
                        }
                    } else if (part == kPartFirstArrow || part == kPartSecondArrow) {
                        const W16Rect &arrow =
                            part == kPartFirstArrow ? info.first_arrow : info.second_arrow;
                        const bool in = modal_holds(arrow, x, y);
                        // Redrawn only when the pointer crosses the arrow's edge: the arrow pops
                        // up outside and goes down again on return.
                        if (in != arrow_pressed) {
                            arrow_pressed = in;
                            w16_wnd_scroll_show(hwnd, bar, in ? part : 0, -1);
                        }
                    }
                }
            }
            if (!stop && w16_wnd_track_lost(hwnd, 0)) stop = true;
        } else if (w16_wnd_track_lost(hwnd, 1)) {
            stop = true;
        }
        // Arrows and page areas repeat while the pointer stays on the part.
        if (!stop && !thumb && w16_wnd_is_window(hwnd)) {
            const uint32_t now_ms = w16_clock_tick_count();
            // The signed difference survives the wrap of the tick count: now 5 and due 0xFFFFFFF0
            // differ by 21, so the repeat is due.
            if (static_cast<int32_t>(now_ms - due_ms) >= 0) {
                // Read afresh, because the program moves the thumb as it scrolls; paging stops
                // once the thumb has reached the pointer.
                ScrollBarInfo again;
                if (w16_wnd_scroll_bar(hwnd, bar, &again) && part_at(again, x, y) == part) {
                    notify(scroll_code(part), 0);
                }
                // Counted from now and not from the old due time, so a slow handler does not cause
                // a burst of repeats.
                due_ms = now_ms + kScrollRepeatMs;
            }
        }
    }
    w16_scratch_release(mark);
    // Sent even if the thumb never moved, then with the starting position. Its handler may destroy
    // the window, hence the new test below.
    if (thumb && w16_wnd_is_window(hwnd)) notify(SB_THUMBPOSITION, position);
    if (w16_wnd_is_window(hwnd)) {
        w16_wnd_scroll_show(hwnd, bar, 0, -1);
        notify(SB_ENDSCROLL, 0);
    } else {
        w16_wnd_scroll_show(0, bar, 0, -1);
    }
    // A handler may have given the capture to another window, which must keep it.
    if (w16_wnd_capture() == hwnd) w16_ReleaseCapture();
    w16_sys_loop_end();
}
