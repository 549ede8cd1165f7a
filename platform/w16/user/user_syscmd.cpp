// System commands: minimize, maximize, restore and close; the move and size
// tracking of a dotted outline by mouse or arrow keys; the tracking of a
// press on a caption box.
#include "platform/w16/user/user_syscmd.h"

#include "platform/vm/vm_scratch.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/obs/w16_obs.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_menutrack.h"
#include "platform/w16/user/user_modal.h"
#include "platform/w16/user/user_wnd.h"

// Carries out the system commands that change a window's place or state. w16_syscmd strips the low
// four bits of the command and either calls the show, send or tracking code directly. Move and
// size run movesize, a modal loop that takes messages itself, keeps an inverted outline on the
// screen and touches the window only after the loop has ended. w16_syscmd_box is a second loop of
// the same shape for a caption box, and ends by sending a new WM_SYSCOMMAND. Both loops run
// between w16_sys_loop_begin and w16_sys_loop_end, with the mouse captured and a scratch mark to
// release. The two outline variables are shared by the drawing code, the loop and
// w16_sys_track_info.
int32_t g_outline_on = 0;
W16Rect g_outline;

namespace {

constexpr int32_t kOutlineWidth = 3;
constexpr int32_t kKeyStep = 8;
constexpr int32_t kEdgeLeft = 1;
constexpr int32_t kEdgeRight = 2;
constexpr int32_t kEdgeTop = 4;
constexpr int32_t kEdgeBottom = 8;

// The lower bound is tested first, so it would win if the bounds crossed; movesize raises each
// maximum to its minimum beforehand.
int32_t clamp_size(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// Inverts the pixels of [x0, x1) of screen row y whose x + y is even.
void invert_span(uint8_t *row, int32_t y, int32_t x0, int32_t x1) {
    // Steps to the first column of even x + y: for y = 3 and x0 = 4 the sum 7 is odd, so it starts
    // at column 5. The pattern hangs on screen coordinates alone, which is why a second call
    // undoes the first.
    for (int32_t x = x0 + ((x0 + y) & 1); x < x1; x += 2) row[x] = static_cast<uint8_t>(~row[x]);
}

// Inverts every pixel of the 3-pixel frame just inside the rectangle, within
// its part on the screen, whose x + y is even.
void invert_frame(const W16Rect &rect, const W16Rect &on) {
    uint8_t *screen = w16_screen();
    // The columns of the left and right bands (which meet in a narrow rectangle).
    const int32_t left_end =
        rect.left + kOutlineWidth < on.right ? rect.left + kOutlineWidth : on.right;
    int32_t right_start = rect.right - kOutlineWidth;
    // Keeps the two bands apart, as a pixel inverted twice would show nothing. With left 10 and
    // right 14, the right band would start at 11; it is raised to 13, so the left band has columns
    // 10 to 12 and the right one 13.
    if (right_start < rect.left + kOutlineWidth) right_start = rect.left + kOutlineWidth;
    // A rectangle that starts left of the screen could otherwise give a column before the start of
    // the row.
    if (right_start < on.left) right_start = on.left;
    for (int32_t y = on.top; y < on.bottom; ++y) {
        uint8_t *row = screen + static_cast<size_t>(y) * w16_screen_w;
        // Tested against the full rectangle and not its visible part, so an edge that lies off the
        // screen is not drawn along the screen border instead.
        if (y < rect.top + kOutlineWidth || y >= rect.bottom - kOutlineWidth) {
            invert_span(row, y, on.left, on.right);
        } else {
            invert_span(row, y, on.left, left_end);
            invert_span(row, y, right_start, on.right);
        }
    }
}

// Draws or erases the outline: the frame's pixels are inverted, so drawing it
// twice restores the screen. An outline wholly off the screen is still
// recorded, with no bounds.
void outline(const W16Rect &rect) {
    g_outline = rect;
    // Each call flips the state, so calls must alternate between drawing and erasing, and an erase
    // must pass the rectangle that was drawn last.
    g_outline_on ^= 1;
    W16Rect on;
    if (w16_rect_intersect(&on, rect, W16Rect{0, 0, w16_screen_w, w16_screen_h})) {
        invert_frame(rect, on);
        w16_screen_dirty(on);
    } else {
        on = W16Rect{};  // wholly off the screen: recorded with no bounds
    }
    DrawOp d;
    w16_obs_draw_init(&d, kDrawOpUserFrame, 0, nullptr, &on);
    d.rect = rect;
    w16_obs_draw(&d);
}

// Does nothing while the outline is hidden, and leaves the rectangle in g_outline so that the loop
// can draw it again or read the final one.
void erase_outline() {
    if (g_outline_on) outline(g_outline);
}

// SC_MOVE and SC_SIZE: the outline follows the mouse (a sizing code in the
// command's low bits) or the arrow keys, and the window moves to it when it
// is accepted.
void movesize(uint16_t hwnd, uint16_t wparam, int32_t lparam) {
    // Edge bits of the sizing codes 0 keyboard, 1 left ... 8 bottom-right.
    static constexpr int32_t wmsz[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    const uint32_t style = w16_wnd_style(hwnd);
    W16Rect start;
    if ((style & WS_CHILD) != 0 || !w16_wnd_window_rect(hwnd, &start)) return;
    const int32_t code = wparam & 0xF;
    // nc_down_command puts a nonzero code in the low bits, so zero means the arrow keys are in
    // charge.
    const bool by_mouse = code != 0;
    const bool moving = (wparam & 0xFFF0) == SC_MOVE;
    int32_t edges = kEdgeLeft | kEdgeRight | kEdgeTop | kEdgeBottom;
    int32_t min_w = 0, min_h = 0, max_w = 32767, max_h = 32767;
    if (moving) {
        if ((style & WS_MAXIMIZE) != 0) return;
    } else {
        // Sizing needs a thick frame and a window that is neither minimized nor maximized. The
        // check of the code also keeps the index into wmsz in range.
        if ((style & WS_THICKFRAME) == 0 || (style & (WS_MINIMIZE | WS_MAXIMIZE)) != 0 ||
            code > 8 || !w16_wnd_track_limits(hwnd, &min_w, &min_h, &max_w, &max_h)) {
            return;
        }
        if (max_w < min_w) max_w = min_w;
        if (max_h < min_h) max_h = min_h;
        // Code 4 gives 5, left plus top; code 0 gives no edge, and the first arrow key then picks
        // one.
        edges = wmsz[code];
    }
    // From here on there is no early return: every way out of the loop must reach the release, the
    // erase and w16_sys_loop_end below.
    if (!w16_sys_loop_begin()) return;
    w16_SetCapture(hwnd);
    outline(start);
    w16_obs_menu(OBS_SYS_TRACK, hwnd, 0, 0, 1, &start);
    // The words are taken as signed, since a screen point can be negative.
    const int32_t sx = static_cast<int16_t>(lparam);
    const int32_t sy = static_cast<int16_t>(lparam >> 16);
    int32_t dx = 0, dy = 0, kx = 0, ky = 0;
    const int32_t width = start.right - start.left;
    const int32_t height = start.bottom - start.top;
    const uint32_t mark = w16_scratch_mark();
    const uint32_t msg_at = w16_scratch_alloc(kModalMsgBytes);
    bool accept = false;
    // Without room for a message the loop is skipped, but the clean-up still runs and nothing is
    // accepted.
    bool stop = msg_at == 0;
    while (!stop && w16_wnd_is_window(hwnd)) {
        W16Msg m;
        const ModalTake got = modal_take(msg_at, &m);
        if (got == ModalTake::Quit) break;
        if (got == ModalTake::None) {
            // With no message waiting, lost tracking ends the loop: a mouse drag is accepted as it
            // stands, a keyboard one is dropped.
            if (w16_wnd_track_lost(hwnd, by_mouse ? 1 : 0)) {
                stop = true;
                accept = by_mouse;
            }
            continue;
        }
        if (modal_is_mouse(m.message)) {
            const uint16_t message = modal_client_form(m.message);
            if (!by_mouse) {
                if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) stop = accept = true;
            } else if (message == WM_LBUTTONUP) {
                stop = accept = true;
            } else if (message == WM_MOUSEMOVE) {
                // Measured from the press point and not added up, so running into a size limit
                // leaves no error behind when the mouse comes back.
                dx = m.x - sx;
                dy = m.y - sy;
            }
        } else if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
            const uint16_t vk = m.wparam;
            if (vk == VK_LEFT || vk == VK_RIGHT) {
                // The first arrow only picks the edge, the next ones move it. Left pressed twice
                // on a window 100 wide picks the left edge, then sets kx to -8, which makes the
                // width 108.
                if (!moving && (edges & (kEdgeLeft | kEdgeRight)) == 0) {
                    edges |= vk == VK_LEFT ? kEdgeLeft : kEdgeRight;
                } else {
                    kx += vk == VK_LEFT ? -kKeyStep : kKeyStep;
                }
            } else if (vk == VK_UP || vk == VK_DOWN) {
                if (!moving && (edges & (kEdgeTop | kEdgeBottom)) == 0) {
                    edges |= vk == VK_UP ? kEdgeTop : kEdgeBottom;
                } else {
                    ky += vk == VK_UP ? -kKeyStep : kKeyStep;
                }
            } else if (vk == VK_ESCAPE) {
                // Ends the loop with accept still false, so the window stays where it was.
                stop = true;
            } else if (vk == VK_RETURN) {
                stop = accept = true;
            }
        } else if (m.message < WM_KEYFIRST || m.message > WM_KEYLAST) {
            // Other messages run with the outline hidden.
            erase_outline();
            // The handler may draw under the outline, and inverting such pixels afterwards would
            // leave marks instead of restoring them. Key messages not used above are dropped
            // without dispatch.
            w16_DispatchMessage(msg_at);
            // The outline is already hidden here, so the final erase does nothing.
            if (!w16_wnd_is_window(hwnd)) break;
            outline(g_outline);
            if (w16_wnd_capture() != hwnd) {
                stop = true;
                accept = by_mouse;
            }
        }
        // The new rectangle from the start with the mouse and key offsets.
        const int32_t ox = dx + kx;
        const int32_t oy = dy + ky;
        W16Rect r = start;
        if (moving) {
            r = W16Rect{static_cast<int16_t>(start.left + ox), static_cast<int16_t>(start.top + oy),
                        static_cast<int16_t>(start.right + ox),
                        static_cast<int16_t>(start.bottom + oy)};
        } else {
            // Each edge is placed from the opposite one, which stays fixed. With left 100, right
            // 300 and a minimum width of 120, dragging the left edge by 150 asks for 50, gets 120
            // and puts the edge at 180.
            if (edges & kEdgeLeft)
                r.left = static_cast<int16_t>(start.right - clamp_size(width - ox, min_w, max_w));
            if (edges & kEdgeRight)
                r.right = static_cast<int16_t>(start.left + clamp_size(width + ox, min_w, max_w));
            if (edges & kEdgeTop)
                r.top = static_cast<int16_t>(start.bottom - clamp_size(height - oy, min_h, max_h));
            if (edges & kEdgeBottom)
                r.bottom = static_cast<int16_t>(start.top + clamp_size(height + oy, min_h, max_h));
        }
        // Redraws only on a change, which spares the screen two inversions for each message that
        // moves nothing.
        if (!(r == g_outline)) {
            erase_outline();
            outline(r);
        }
    }
    w16_scratch_release(mark);
    const W16Rect last = g_outline;
    erase_outline();
    w16_obs_menu(OBS_SYS_TRACK, hwnd, 0, 0, 0, &last);
    // A handler may have given the capture to another window, which must keep it.
    if (w16_wnd_capture() == hwnd) w16_ReleaseCapture();
    g_outline_on = 0;
    w16_sys_loop_end();
    // The move comes last, so the messages it causes run with the outline gone and the modal loop
    // closed. An unchanged rectangle causes no move.
    if (accept && w16_wnd_is_window(hwnd) && !(last == start)) {
        w16_MoveWindow(hwnd, last.left, last.top, static_cast<int16_t>(last.right - last.left),
                       static_cast<int16_t>(last.bottom - last.top), 1);
    }
}

}  // namespace

void w16_syscmd_reset() {
    g_outline_on = 0;
    g_outline = W16Rect{};
}

void w16_syscmd(uint16_t hwnd, uint16_t wparam, int32_t lparam) {
    // The low four bits carry the mouse code, so 0xF008 is still SC_SIZE; movesize gets the
    // unmasked value.
    switch (wparam & 0xFFF0) {
        case SC_SIZE:
        case SC_MOVE:
            movesize(hwnd, wparam, lparam);
            break;
        case SC_MINIMIZE:
            w16_ShowWindow(hwnd, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            w16_ShowWindow(hwnd, SW_SHOWMAXIMIZED);  // SW_MAXIMIZE
            break;
        case SC_RESTORE:
            w16_ShowWindow(hwnd, SW_RESTORE);
            break;
        case SC_CLOSE:
            // Sent as a message so that the window's procedure can decline; w16_DefWindowProc
            // destroys the window.
            w16_send(hwnd, WM_CLOSE, 0, 0);
            break;
        default:
            break;
    }
}

void w16_syscmd_box(uint16_t hwnd, int box, uint32_t point) {
    W16Rect r;
    // The loop flag is taken last, so a press that fails an earlier test has nothing to give back.
    if (!w16_wnd_box_rect(hwnd, box, &r) ||
        !modal_holds(r, static_cast<int16_t>(point), static_cast<int16_t>(point >> 16)) ||
        !w16_sys_loop_begin()) {
        return;
    }
    w16_SetCapture(hwnd);
    w16_wnd_box_show(hwnd, box, 1);
    const uint32_t mark = w16_scratch_mark();
    const uint32_t msg_at = w16_scratch_alloc(kModalMsgBytes);
    bool pressed = true;
    bool act = false;
    uint32_t release = point;
    bool done = msg_at == 0;
    while (!done) {
        W16Msg m;
        const ModalTake got = modal_take(msg_at, &m);
        if (got == ModalTake::Quit) break;
        if (got == ModalTake::Message) {
            if (modal_is_mouse(m.message)) {
                const uint16_t message = modal_client_form(m.message);
                const bool in = modal_holds(r, m.x, m.y);
                // Redraws the box only when the pointer crosses its border; pressed follows what
                // is drawn.
                if (message == WM_MOUSEMOVE && in != pressed) {
                    pressed = in;
                    w16_wnd_box_show(hwnd, box, pressed ? 1 : 0);
                } else if (message == WM_LBUTTONUP) {
                    done = true;
                    // Only a release inside the box acts, wherever the pointer has been meanwhile.
                    act = in;
                    release = modal_point(m.x, m.y);
                }
            } else {
                if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN)
                    w16_TranslateMessage(msg_at);
                w16_DispatchMessage(msg_at);
                // The dispatched handler may have ended the tracking. The box then acts if it was
                // shown pressed, with the original press point as the release point.
                if (!done && w16_wnd_track_lost(hwnd, 0)) {
                    done = true;
                    act = pressed;
                }
            }
        } else if (w16_wnd_track_lost(hwnd, 1)) {
            done = true;
            act = pressed;
        }
        if (!w16_wnd_is_window(hwnd)) done = true;
    }
    w16_scratch_release(mark);
    w16_wnd_box_show(hwnd, box, 0);
    if (w16_wnd_capture() == hwnd) w16_ReleaseCapture();
    w16_sys_loop_end();
    if (act && w16_wnd_is_window(hwnd)) {
        uint16_t command = SC_MINIMIZE;
        // The style is read after the loop, so a maximized window gets SC_RESTORE from the same
        // box that otherwise sends SC_MAXIMIZE.
        if (box != 1) command = (w16_wnd_style(hwnd) & WS_MAXIMIZE) != 0 ? SC_RESTORE : SC_MAXIMIZE;
        w16_send(hwnd, WM_SYSCOMMAND, command, release);
    }
}

int w16_sys_track_info(W16Rect *rect, int32_t *width) {
    // Also 0 while the loop dispatches a message with the outline hidden; the outputs are then
    // left untouched.
    if (!g_outline_on) return 0;
    *rect = g_outline;
    *width = kOutlineWidth;
    return 1;
}
