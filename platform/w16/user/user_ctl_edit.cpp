// The edit control in the one form the system carries: a single line,
// left-aligned, that never scrolls. The text is the window text; typing,
// deleting and EM_REPLACESEL replace the selection, and an insertion is cut
// so that the whole text stays within the limit, 255 characters and the
// visible width (the parent hears of a cut through EN_MAXTEXT).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/vm/vm_fault.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_font.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/gdi/gdi_text.h"
#include "platform/w16/obs/w16_obs.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_ctl_int.h"
#include "platform/w16/user/user_wnd.h"

namespace w16ctl {

namespace {

constexpr const char *kTextEditMessage = "EDIT message not implemented yet (phase 4)";
// Far above the 255 characters the control can hold, so until EM_LIMITTEXT sets a smaller limit
// only that bound and the visible width cut an insertion.
constexpr uint16_t kEditStartLimit = 30000;

// Runs at the start of every message and paint, but sets the values only once per control: the
// flag keeps a later call from undoing the limit or moving the caret.
void edit_init(ControlState &s) {
    if (s.edit_initialised) return;
    s.edit_initialised = 1;
    s.edit_limit = kEditStartLimit;
    s.edit_anchor = s.edit_caret = 0;
}

// The text margin: 2 inside the control's own frame, else 1.
int32_t margin(const ControlState &s) {
    // One pixel for the frame and one of space, or just the space. Painting, hit testing and the
    // width check in edit_replace all use this value, so the text stays where the mouse expects
    // it.
    return s.edit_border ? 2 : 1;
}

// The window text, its first 255 characters, and its length.
int32_t edit_text(uint16_t hwnd, char *out) {
    std::strncpy(out, w16_wnd_text(hwnd), kEditMaxText);
    // strncpy writes no NUL when the window text has 255 characters or more, so the end is set
    // here.
    out[kEditMaxText] = 0;
    return static_cast<int32_t>(std::strlen(out));
}

// The selection as lo <= hi, both within the text. The positions are kept
// within the text here because the window text may have been changed
// around the control (SetWindowText goes through the control, but the
// window manager's own text changes do not).
void selection(const ControlState &s, int32_t len, int32_t *lo, int32_t *hi) {
    // With anchor 5, caret 1 and a text cut to 3 characters, the result is lo = 1 and hi = 3. The
    // stored positions themselves are left alone.
    const int32_t a = std::min<int32_t>(s.edit_anchor, len);
    const int32_t c = std::min<int32_t>(s.edit_caret, len);
    *lo = std::min(a, c);
    *hi = std::max(a, c);
}

bool shift_down() {
    // Bit 0x80 of the key's state means that it is held down.
    return (w16_queue_key(VK_SHIFT) & 0x80) != 0;
}

// Paints from back to front: background, frame, the text in three runs, then the caret. The caret
// inverts what is already there, so it has to come last.
void edit_paint(uint16_t hwnd, uint16_t hdc) {
    ControlState &s = state_of(hwnd);
    edit_init(s);
    const int32_t face = face_of(hwnd);
    int32_t w = 0;
    int32_t h = 0;
    w16_wnd_client_size(hwnd, &w, &h);
    if (w < 1 || h < 1) return;
    if (!fill_background(hwnd, hdc, CTLCOLOR_EDIT, w, h)) return;
    DrawTarget t;
    if (w16_dc_target(hdc, &t) != 0) return;
    W16Rect damage;
    if (s.edit_border) {
        const uint8_t black = w16_color_phys(t.dc, kBlack);
        fill(t, 0, 0, w, 1, black, damage);
        fill(t, 0, h - 1, w, h, black, damage);
        fill(t, 0, 1, 1, h - 1, black, damage);
        fill(t, w - 1, 1, w, h - 1, black, damage);
    }
    char text[kEditMaxText + 1];
    const int32_t len = edit_text(hwnd, text);
    int32_t lo = 0;
    int32_t hi = 0;
    // Without the focus lo and hi stay 0, so the first two runs are empty and the whole text is
    // drawn in plain colours. The stored selection is kept and shows again with the focus.
    if (s.focus) selection(s, len, &lo, &hi);
    const int32_t fh = w16_font_height(face);
    // Centred when there is room (h = 20, fh = 13 gives y = 3); a font taller than the window
    // starts at the top.
    const int32_t y = h > fh ? (h - fh) / 2 : 0;
    // An enabled control takes its text colour from the device context, a disabled one is dark
    // grey whatever is set there.
    const uint8_t ink =
        w16_color_phys(t.dc, w16_IsWindowEnabled(hwnd) ? t.dc->text_colour : kDarkGrey);
    const uint8_t back = w16_color_phys(t.dc, t.dc->bk_colour);
    const int opaque = t.dc->bk_mode == kOpaque ? 1 : 0;
    const uint8_t sel_ink = w16_color_phys(t.dc, kWhite);
    const uint8_t sel_back = w16_color_phys(t.dc, kDarkBlue);
    // Three runs: before, in and after the selection.
    const int32_t m = margin(s);
    int32_t x = m;
    W16Rect cells;
    // Each run returns its width, which places the next one. With "abcdef", lo = 2 and hi = 4 the
    // runs are "ab", "cd" and "ef".
    x += w16_font_text(&t, face, x, y, text, lo, opaque, ink, back, &cells);
    add_damage(damage, cells);
    // The selected run is opaque whatever the background mode, since its white ink needs the dark
    // blue behind it.
    x += w16_font_text(&t, face, x, y, text + lo, hi - lo, 1, sel_ink, sel_back, &cells);
    add_damage(damage, cells);
    w16_font_text(&t, face, x, y, text + hi, len - hi, opaque, ink, back, &cells);
    add_damage(damage, cells);
    if (s.focus) {
        // The caret stands at the moving end of the selection, which may be its left or its right
        // end.
        const int32_t caret = std::min<int32_t>(s.edit_caret, len);
        const int32_t cx = m + w16_font_width(face, text, caret);
        invert(t, cx, y, cx + 1, y + fh, damage);
    }
    paint_done(hwnd, hdc, t, damage, w, h);
}

void edit_repaint(uint16_t hwnd) {
    with_dc(hwnd, edit_paint);
}

// The position nearest to a client x (the first of two equally near).
int32_t edit_hit(uint16_t hwnd, int32_t x) {
    const ControlState &s = state_of(hwnd);
    char text[kEditMaxText + 1];
    const int32_t len = edit_text(hwnd, text);
    const int32_t face = face_of(hwnd);
    // Walks the gaps between characters from the margin on. With margin 1 and characters 8 wide
    // the gaps lie at 1, 9 and 17: x = 5 is 4 from both of the first two and gives 0, x = 6 gives
    // 1. An x left of the text gives 0, one beyond it the text's length.
    int32_t at = margin(s);
    int32_t best = 0;
    int32_t best_distance = std::abs(at - x);
    for (int32_t i = 1; i <= len; ++i) {
        at += w16_font_width(face, text + i - 1, 1);
        const int32_t distance = std::abs(at - x);
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

// The caret or selection moved.
void moved(uint16_t hwnd) {
    // Code 2 reports a moved caret or selection; changes of the text are reported with 1.
    w16_obs_edit(hwnd, 2);
    edit_repaint(hwnd);
}

// Replaces the selection with the first n characters of the insertion, cut
// to the limit, to 255 characters and to the visible width.
void edit_replace(uint16_t hwnd, ControlState &s, const char *insertion, int32_t n) {
    char text[kEditMaxText + 1];
    const int32_t len = edit_text(hwnd, text);
    int32_t lo = 0;
    int32_t hi = 0;
    selection(s, len, &lo, &hi);
    // What stays once the selection is gone. With 8 characters, 3 of them selected, rest is 5; a
    // limit of 10 then leaves room for 5 of an insertion of 7.
    const int32_t rest = len - (hi - lo);
    int32_t k = n;
    if (rest + n > s.edit_limit) k = std::min(k, static_cast<int32_t>(s.edit_limit) - rest);
    if (rest + k > kEditMaxText) k = kEditMaxText - rest;
    // The kept text can already be longer than a limit lowered later, which makes k negative here.
    if (k < 0) k = 0;
    int32_t cw = 0;
    int32_t ch = 0;
    w16_wnd_client_size(hwnd, &cw, &ch);
    const int32_t room = cw - 2 * margin(s);
    const int32_t face = face_of(hwnd);
    // The new text's width without the insertion, then with each of its
    // characters as long as the whole fits.
    const int32_t kept = w16_font_width(face, text, lo) + w16_font_width(face, text + hi, len - hi);
    int32_t fits = 0;
    int32_t width = kept;
    // With room 60, 40 kept and characters 8 wide, the width grows to 48, 56 and 64, so two
    // characters fit.
    for (; fits < k; ++fits) {
        width += w16_font_width(face, insertion + fits, 1);
        if (width > room) break;
    }
    k = fits;
    if (k < n) command(hwnd, EN_MAXTEXT);
    // The parent may have destroyed the window or changed its text while handling EN_MAXTEXT. The
    // copy in text and the positions lo and hi would then no longer match, so the edit is dropped.
    if (!w16_wnd_is_window(hwnd) || static_cast<int32_t>(std::strlen(w16_wnd_text(hwnd))) != len) {
        return;
    }
    // Nothing to insert and nothing to delete: the modified flag stays as it is and no change is
    // announced. With a selection the deletion goes ahead even if no character of the insertion
    // fits.
    if (k == 0 && lo == hi) return;
    char changed[kEditMaxText + 1];
    // The part before the selection, the insertion and the part after it. rest + k is at most 255,
    // so the NUL still fits.
    std::memcpy(changed, text, static_cast<size_t>(lo));
    std::memcpy(changed + lo, insertion, static_cast<size_t>(k));
    std::memcpy(changed + lo + k, text + hi, static_cast<size_t>(len - hi));
    changed[rest + k] = 0;
    w16_wnd_set_text(hwnd, changed);
    // The caret goes behind the insertion with nothing selected.
    s.edit_anchor = s.edit_caret = static_cast<uint16_t>(lo + k);
    s.edit_modified = 1;
    w16_obs_edit(hwnd, 1);
    // EN_UPDATE goes out before the new text is drawn, EN_CHANGE after it.
    command(hwnd, EN_UPDATE);
    edit_repaint(hwnd);
    command(hwnd, EN_CHANGE);
}

// Reads an incoming text: its first 255 characters (0 gives an empty text).
int32_t incoming(uint32_t address, char *out) {
    out[0] = 0;
    if (address != 0) read_str(address, out, kEditMaxText + 1);
    return static_cast<int32_t>(std::strlen(out));
}

void edit_key(uint16_t hwnd, ControlState &s, uint16_t key) {
    const int32_t len = static_cast<int32_t>(std::strlen(w16_wnd_text(hwnd)));
    // The stored caret can lie beyond a text that was shortened around the control.
    const int32_t caret = std::min<int32_t>(s.edit_caret, std::min(len, kEditMaxText));
    switch (key) {
        case VK_END:
        case VK_HOME:
        case VK_LEFT:
        case VK_RIGHT: {
            int32_t to = caret;
            if (key == VK_END) to = std::min(len, kEditMaxText);
            if (key == VK_HOME) to = 0;
            if (key == VK_LEFT && caret > 0) to = caret - 1;
            if (key == VK_RIGHT && caret < len) to = caret + 1;
            s.edit_caret = static_cast<uint16_t>(to);
            // Without Shift the anchor follows and the selection collapses; with Shift it stays
            // and the selection stretches. From anchor 2 and caret 5, Left gives 4 and 4,
            // Shift+Left gives 2 and 4.
            if (!shift_down()) s.edit_anchor = s.edit_caret;
            moved(hwnd);
            return;
        }
        case VK_DELETE:
            if (s.edit_anchor != s.edit_caret) {
                edit_replace(hwnd, s, "", 0);
            } else if (caret < len) {
                // With nothing selected, the character after the caret is selected and then
                // deleted as a selection, which leaves the caret where it was. At the end of the
                // text nothing happens.
                s.edit_anchor = static_cast<uint16_t>(caret);
                s.edit_caret = static_cast<uint16_t>(caret + 1);
                edit_replace(hwnd, s, "", 0);
            }
            return;
        default:
            return;
    }
}

void edit_char(uint16_t hwnd, ControlState &s, uint16_t c) {
    if (c == VK_BACK) {
        if (s.edit_anchor != s.edit_caret) {
            edit_replace(hwnd, s, "", 0);
        } else if (s.edit_caret > 0) {
            // Selects the character before the caret for deletion: from caret 5 the range 4 to 5
            // goes and the caret ends at 4.
            s.edit_anchor = static_cast<uint16_t>(s.edit_caret - 1);
            edit_replace(hwnd, s, "", 0);
        }
        return;
    }
    // Control characters such as Tab and Enter, and 0x7F, are dropped without a notification.
    if (c >= 0x20 && c <= 0xFF && c != 0x7F) {
        const char one = static_cast<char>(c);
        // one has no NUL behind it; edit_replace reads no more than the n characters it is given.
        edit_replace(hwnd, s, &one, 1);
    }
}

// The word around a position: from after the blank before it to the blank
// at or after it.
void select_word(uint16_t hwnd, ControlState &s, int32_t p) {
    // In "one two", position 5 gives 4 to 7. Position 3, on the blank itself, gives 0 to 3, the
    // word before it. Only a space ends a word; punctuation belongs to it.
    const char *text = w16_wnd_text(hwnd);
    const int32_t len = std::min(static_cast<int32_t>(std::strlen(text)), kEditMaxText);
    int32_t start = p;
    while (start > 0 && text[start - 1] != ' ') --start;
    int32_t end = p;
    while (end < len && text[end] != ' ') ++end;
    s.edit_anchor = static_cast<uint16_t>(start);
    s.edit_caret = static_cast<uint16_t>(end);
}

}  // namespace

int32_t edit_proc(uint16_t hwnd, uint16_t message, uint16_t wparam, int32_t lparam) {
    ControlState &s = state_of(hwnd);
    edit_init(s);
    // Signed, because during a drag the captured mouse can be left of the window; edit_hit turns a
    // negative x into position 0.
    const int16_t x = static_cast<int16_t>(lparam & 0xFFFF);
    switch (message) {
        case WM_SETFOCUS:
            s.focus = 1;
            edit_repaint(hwnd);
            command(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            s.focus = 0;
            // Losing the focus in the middle of a drag ends it, so that later mouse moves no
            // longer change the selection.
            if (s.tracking) {
                s.tracking = 0;
                w16_ReleaseCapture();
            }
            edit_repaint(hwnd);
            command(hwnd, EN_KILLFOCUS);
            return 0;
        case WM_ENABLE:
            edit_repaint(hwnd);
            return 0;
        // Does not go through edit_replace: the new text is cut to 255 characters but not to the
        // limit or the visible width. It counts as unmodified, and the caret returns to the start.
        case WM_SETTEXT: {
            char text[kEditMaxText + 1];
            incoming(static_cast<uint32_t>(lparam), text);
            w16_wnd_set_text(hwnd, text);
            s.edit_anchor = s.edit_caret = 0;
            s.edit_modified = 0;
            w16_obs_edit(hwnd, 1);
            command(hwnd, EN_UPDATE);
            edit_repaint(hwnd);
            command(hwnd, EN_CHANGE);
            return 1;
        }
        case WM_PAINT:
            wm_paint(hwnd, edit_paint);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_SETFONT: {
            const int32_t r = w16_DefWindowProc(hwnd, message, wparam, lparam);
            // The low word of lParam asks for a redraw.
            if ((lparam & 0xFFFF) != 0) edit_repaint(hwnd);
            return r;
        }
        case WM_NCCREATE: {
            const uint32_t style = w16_wnd_style(hwnd);
            // The border is taken out of the window style (-16 is the style's index) and
            // remembered in edit_border; edit_paint then draws the frame inside the client area
            // and margin leaves room for it.
            if ((style & WS_BORDER) != 0) {
                s.edit_border = 1;
                w16_SetWindowLong(hwnd, -16, static_cast<int32_t>(style & ~WS_BORDER));
            }
            return w16_DefWindowProc(hwnd, message, wparam, lparam);
        }
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_HASSETSEL | DLGC_WANTCHARS;
        case WM_KEYDOWN:
            edit_key(hwnd, s, wparam);
            return 0;
        case WM_CHAR:
            edit_char(hwnd, s, wparam);
            return 0;
        case WM_MOUSEMOVE:
            if (s.tracking) {
                const int32_t p = edit_hit(hwnd, x);
                // Moves within the same gap between characters cause no repaint. The anchor stays
                // at the point of the click, so the drag extends the selection.
                if (p != s.edit_caret) {
                    s.edit_caret = static_cast<uint16_t>(p);
                    moved(hwnd);
                }
            }
            return 0;
        case WM_LBUTTONDOWN: {
            // Read before the focus change, which can run other window procedures.
            const bool shift = shift_down();
            if (w16_wnd_focus() != hwnd) {
                w16_SetFocus(hwnd);
                // One of those procedures may have destroyed the control.
                if (!w16_wnd_is_window(hwnd)) return 0;
            }
            s.edit_caret = static_cast<uint16_t>(edit_hit(hwnd, x));
            if (!shift) s.edit_anchor = s.edit_caret;
            w16_SetCapture(hwnd);
            s.tracking = 1;
            moved(hwnd);
            return 0;
        }
        case WM_LBUTTONUP:
            if (s.tracking) {
                s.tracking = 0;
                w16_ReleaseCapture();
            }
            return 0;
        case WM_LBUTTONDBLCLK:
            // Starts no tracking, so moving the mouse before the button is released leaves the
            // word selected.
            select_word(hwnd, s, edit_hit(hwnd, x));
            moved(hwnd);
            return 0;
        case EM_GETSEL: {
            int32_t lo = 0;
            int32_t hi = 0;
            selection(s, static_cast<int32_t>(std::strlen(w16_wnd_text(hwnd))), &lo, &hi);
            // The end goes in the high word and the start in the low one: 2 to 5 gives 0x00050002.
            return static_cast<int32_t>((static_cast<uint32_t>(hi) << 16) |
                                        static_cast<uint32_t>(lo));
        }
        case EM_SETSEL: {
            // A start of -1 removes the selection and leaves the caret in place.
            if ((lparam & 0xFFFF) == 0xFFFF) {
                s.edit_anchor = s.edit_caret;
            } else {
                const int32_t len =
                    std::min(static_cast<int32_t>(std::strlen(w16_wnd_text(hwnd))), kEditMaxText);
                int32_t start = static_cast<int16_t>(lparam & 0xFFFF);
                int32_t end = static_cast<int16_t>(static_cast<uint32_t>(lparam) >> 16);
                // A negative or too large position means the end of the text, so start 0 with end
                // -1 selects everything. A start behind the end is kept that way, and selection()
                // puts the two in order when they are used.
                if (start < 0 || start > len) start = len;
                if (end < 0 || end > len) end = len;
                s.edit_caret = static_cast<uint16_t>(end);
                s.edit_anchor = static_cast<uint16_t>(start);
            }
            moved(hwnd);
            return 1;
        }
        case EM_GETMODIFY:
            return s.edit_modified;
        case EM_SETMODIFY:
            s.edit_modified = wparam != 0 ? 1 : 0;
            return 0;
        case EM_REPLACESEL: {
            char text[kEditMaxText + 1];
            const int32_t n = incoming(static_cast<uint32_t>(lparam), text);
            edit_replace(hwnd, s, text, n);
            return 0;
        }
        case EM_LIMITTEXT:
            // 0 stands for the largest 16-bit limit, which leaves the 255 characters and the width
            // as the real bounds. A text already longer than the new limit is not cut.
            s.edit_limit = wparam != 0 ? wparam : 0xFFFF;
            return 0;
        default:
            // The carried edit messages have their own cases above, so whatever reaches this range
            // is not emulated.
            if (message >= kEmFirst && message <= kEmLast) {
                vm_fault(FaultKind::NotEmulated, 0, kTextEditMessage);
            }
            return w16_DefWindowProc(hwnd, message, wparam, lparam);
    }
}

}  // namespace w16ctl

int w16_edit_info(uint16_t hwnd, EditInfo *out) {
    *out = EditInfo{};
    if (!w16ctl::is_live_control(hwnd, "EDIT")) return 0;
    const w16ctl::ControlState &s = w16ctl::state_of(hwnd);
    out->anchor = s.edit_anchor;
    out->caret = s.edit_caret;
    // The query does not initialise the control; before its first message it reports the limit
    // that edit_init will set.
    out->limit = s.edit_initialised ? s.edit_limit : w16ctl::kEditStartLimit;
    out->focus = s.focus;
    out->modified = s.edit_modified;
    out->border = s.edit_border;
    out->text_length = static_cast<uint16_t>(w16ctl::edit_text(hwnd, out->text));
    return 1;
}
