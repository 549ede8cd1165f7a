/*
 * Runs the window manager under test against window procedures that log each message, so that
 * tests can check which messages were sent and in what order. SetUp rebuilds the machine state and
 * registers the procedures at fixed addresses. A message then passes through one of them to
 * dispatch, which logs it, offers it to the test's answer hook and otherwise hands it to the
 * default procedure. Tests empty the log with take, narrow it with the filters and compare it with
 * same_sequence. Observer events are gathered in a list of their own beside the log.
 */
#include "tests/w16/wnd_kit.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "core/gen/zan_dispatch.h"
#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_scratch.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/user/queue.h"
#include "tests/fixtures/game_folder.h"

// These are static because the window procedures and the observer callback are plain functions
// with no fixture at hand. They outlive a test, so SetUp has to put them back each time.
std::vector<Seen> WndTest::seen;
bool WndTest::recording = true;
std::function<bool(const Seen &, uint32_t *)> WndTest::answer;
std::vector<ObsEvent> WndTest::events;
uint16_t WndTest::buffer_sel = kTextSel;

namespace {

uint32_t dispatch(uint32_t proc, uint16_t hwnd, uint16_t message, uint16_t wparam,
                  uint32_t lparam) {
    const Seen s{hwnd, message, wparam, lparam, proc};
    // Logged before it is handled: messages that the handling sends in turn come back through here
    // and so stand after the one that caused them.
    if (WndTest::recording) WndTest::seen.push_back(s);
    uint32_t r = 0;
    // When the hook returns true, r is the result and the default procedure is skipped. When it
    // returns false, whatever it put in r is ignored.
    if (WndTest::answer && WndTest::answer(s, &r)) return r;
    return static_cast<uint32_t>(
        w16_DefWindowProc(hwnd, message, wparam, static_cast<int32_t>(lparam)));
}

// A Pascal window procedure: it pops its 10 argument bytes on return.
uint32_t kit_proc(uint32_t, uint16_t hwnd, uint16_t message, uint16_t wparam, uint32_t lparam) {
    const uint32_t r = dispatch(WndTest::kProc, hwnd, message, wparam, lparam);
    // Ten bytes: two each for hwnd, message and wparam, four for lparam. The cast keeps sp within
    // 16 bits.
    cpu.sp = static_cast<uint16_t>(cpu.sp + 10);
    return r;
}

uint32_t kit_proc2(uint32_t, uint16_t hwnd, uint16_t message, uint16_t wparam, uint32_t lparam) {
    // Same behaviour as kit_proc, but logged under kProc2, which is how a test can tell a
    // subclassed window.
    const uint32_t r = dispatch(WndTest::kProc2, hwnd, message, wparam, lparam);
    cpu.sp = static_cast<uint16_t>(cpu.sp + 10);
    return r;
}

// A dialog procedure: gives AX and leaves DX, as the dispatch of DLGPROC reads.
uint32_t kit_dlg_proc(uint32_t, uint16_t hwnd, uint16_t message, uint16_t wparam, uint32_t lparam) {
    const uint32_t r = dispatch(WndTest::kDlgProc, hwnd, message, wparam, lparam);
    // An answer of 0x00010002 leaves 1 in DX and returns 2 for AX.
    cpu.dx = static_cast<uint16_t>(r >> 16);
    cpu.sp = static_cast<uint16_t>(cpu.sp + 10);
    return r & 0xFFFF;
}

// A procedure that forgets to pop its arguments.
uint32_t kit_no_pop_proc(uint32_t, uint16_t hwnd, uint16_t message, uint16_t wparam,
                         uint32_t lparam) {
    // sp stays where it was, so the arguments are still on the stack on return.
    return dispatch(WndTest::kNoPopProc, hwnd, message, wparam, lparam);
}

void kit_event(const ObsEvent *e) {
    // The event is copied, so the list does not depend on e after the callback.
    WndTest::events.push_back(*e);
}

// Only the event callback is filled in; the rest stays as W16Observer sets it up. It lives at
// namespace scope because w16_set_observer is given its address.
const W16Observer kWndKitObserver = [] {
    W16Observer o;
    o.obs_event = kit_event;
    return o;
}();

// Used for readable text only. A message that is not listed still works and shows as hex, so
// 0x0400 reads "0x0400".
const std::map<uint16_t, const char *> kNames = {
    {WM_CREATE, "WM_CREATE"},
    {WM_DESTROY, "WM_DESTROY"},
    {WM_MOVE, "WM_MOVE"},
    {WM_SIZE, "WM_SIZE"},
    {WM_ACTIVATE, "WM_ACTIVATE"},
    {WM_SETFOCUS, "WM_SETFOCUS"},
    {WM_KILLFOCUS, "WM_KILLFOCUS"},
    {WM_ENABLE, "WM_ENABLE"},
    {WM_SETTEXT, "WM_SETTEXT"},
    {WM_GETTEXT, "WM_GETTEXT"},
    {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"},
    {WM_PAINT, "WM_PAINT"},
    {WM_CLOSE, "WM_CLOSE"},
    {WM_ERASEBKGND, "WM_ERASEBKGND"},
    {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
    {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
    {WM_SETCURSOR, "WM_SETCURSOR"},
    {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
    {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
    {WM_NCCREATE, "WM_NCCREATE"},
    {WM_NCDESTROY, "WM_NCDESTROY"},
    {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
    {WM_NCHITTEST, "WM_NCHITTEST"},
    {WM_NCPAINT, "WM_NCPAINT"},
    {WM_NCACTIVATE, "WM_NCACTIVATE"},
    {WM_NCMOUSEMOVE, "WM_NCMOUSEMOVE"},
    {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN"},
    {WM_NCLBUTTONDBLCLK, "WM_NCLBUTTONDBLCLK"},
    {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
    {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
    {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
    {WM_LBUTTONUP, "WM_LBUTTONUP"},
    {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
    {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
    {WM_KEYDOWN, "WM_KEYDOWN"},
    {WM_KEYUP, "WM_KEYUP"},
    {WM_CHAR, "WM_CHAR"},
    {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
    {WM_SYSKEYUP, "WM_SYSKEYUP"},
    {WM_SYSCHAR, "WM_SYSCHAR"},
    {WM_COMMAND, "WM_COMMAND"},
    {WM_TIMER, "WM_TIMER"},
    {WM_HSCROLL, "WM_HSCROLL"},
    {WM_VSCROLL, "WM_VSCROLL"},
    {WM_INITMENU, "WM_INITMENU"},
    {WM_INITMENUPOPUP, "WM_INITMENUPOPUP"},
    {WM_MENUSELECT, "WM_MENUSELECT"},
    {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
    {WM_RBUTTONUP, "WM_RBUTTONUP"},
    {WM_QUERYNEWPALETTE, "WM_QUERYNEWPALETTE"},
    {WM_PALETTECHANGED, "WM_PALETTECHANGED"},
};

}  // namespace

std::string message_name(uint16_t message) {
    const auto it = kNames.find(message);
    if (it != kNames.end()) return it->second;
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", message);
    return text;
}

// For a WM_SIZE to window 0x1234 with a client of 100 by 100 this gives "WM_SIZE 1234 0 00640064".
std::string seen_text(const Seen &s) {
    char text[64];
    std::snprintf(text, sizeof text, " %04X %X %08X", s.hwnd, s.wparam, s.lparam);
    return message_name(s.message) + text;
}

void PrintTo(const Seen &s, std::ostream *os) {
    *os << seen_text(s);
}

// Length and order must both match. kAny in wparam or lparam accepts whatever came. The procedure
// that got the message is not compared, so a test that cares has to look at Seen::proc itself.
testing::AssertionResult same_sequence(const std::vector<Seen> &got,
                                       const std::vector<Want> &want) {
    bool ok = got.size() == want.size();
    // With lengths that differ the loop never starts, which keeps want[i] within its bounds.
    for (size_t i = 0; ok && i < got.size(); ++i) {
        const Want &w = want[i];
        ok = got[i].hwnd == w.hwnd && got[i].message == w.message &&
             (w.wparam == kAny || got[i].wparam == w.wparam) &&
             (w.lparam == kAny || got[i].lparam == static_cast<uint32_t>(w.lparam));
    }
    if (ok) return testing::AssertionSuccess();
    std::string text = "\ngot:\n";
    for (const Seen &s : got) text += "  " + seen_text(s) + "\n";
    text += "want:\n";
    for (const Want &w : want) {
        char row[64];
        // Wanted parameters print in decimal and received ones in hex: a wanted lparam of 6553700
        // is the 00640064 of the other list. The handles are hex in both.
        std::snprintf(row, sizeof row, " %04X %s %s", w.hwnd,
                      w.wparam == kAny ? "*" : std::to_string(w.wparam).c_str(),
                      w.lparam == kAny ? "*" : std::to_string(w.lparam).c_str());
        text += "  " + message_name(w.message) + row + "\n";
    }
    return testing::AssertionFailure() << text;
}

void WndTest::SetUp() {
    MachineTest::SetUp();
    ASSERT_EQ(vm_define_segment(0x12D0, SelKind::NeData, nullptr, 0, 0x200), 0);
    for (int i = 0; i < 20; ++i) {
        // Entries are four bytes apart, but only the three colour bytes are written; the fourth is
        // left as it is.
        for (int c = 0; c < 3; ++c) mem_wr8(kStaticColoursAt + 4 * i + c, kGameStaticColours[i][c]);
    }
    buffer_sel = kTextSel;
    install_procedures();
    events.clear();
    w16_desktop_rgb = 0;
    w16_scratch_reset();
    w16_palette_reset();
    w16_gdi_reset();
    w16_dc_reset();
    w16_user_reset();
    // Set last, so that nothing the resets above do can land in events.
    w16_set_observer(&kWndKitObserver);
}

void WndTest::install_procedures() {
    // Fills the one member of DispNative that fits the class and registers it with 10 argument
    // bytes, for kNoPopProc too, although that one pops none. A failed ASSERT_EQ leaves the lambda
    // only, so the remaining procedures are still registered.
    const auto reg = [](uint32_t at, DispClass cls, const char *name, DispWndProc fn) {
        DispNative n{};
        if (cls == DispClass::DLGPROC) {
            n.dlgproc = fn;
        } else {
            n.wndproc = fn;
        }
        ASSERT_EQ(disp_register_test(at, cls, 10, name, n), 0);
    };
    reg(kProc, DispClass::WNDPROC, "KitProc", kit_proc);
    reg(kDlgProc, DispClass::DLGPROC, "KitDlgProc", kit_dlg_proc);
    reg(kNoPopProc, DispClass::WNDPROC, "KitNoPopProc", kit_no_pop_proc);
    reg(kProc2, DispClass::WNDPROC, "KitProc2", kit_proc2);
    seen.clear();
    recording = true;
    answer = nullptr;
}

void WndTest::TearDown() {
    // The hook may refer to locals of the test body, which are gone by now, so it goes before
    // anything that could send a message. The observer is removed for the same stretch, and the
    // resets run in the reverse of their order in SetUp.
    answer = nullptr;
    w16_set_observer(nullptr);
    w16_user_reset();
    w16_dc_reset();
    w16_gdi_reset();
    MachineTest::TearDown();
}

// Lays out the 26 bytes of a 16-bit WNDCLASS by hand: the procedure at 2, the window's extra bytes
// at 8, the instance at 10, the far pointers to the menu and class names at 18 and 22. The scratch
// memory is reused by each call.
uint16_t WndTest::register_class(const char *name, uint16_t style, int16_t extra, uint16_t brush,
                                 uint16_t icon, uint32_t proc, uint16_t cursor,
                                 uint32_t menu_name) {
    const uint32_t wc = scratch(0x3000);
    const uint32_t text_at = scratch(0x3040);
    mem_write_bytes(text_at, name, static_cast<uint32_t>(std::strlen(name) + 1));
    mem_wr16(wc, style);
    mem_wr32(wc + 2, proc);
    mem_wr16(wc + 6, 0);
    mem_wr16(wc + 8, static_cast<uint16_t>(extra));
    mem_wr16(wc + 10, 0x1422);
    mem_wr16(wc + 12, icon);
    mem_wr16(wc + 14, cursor);
    mem_wr16(wc + 16, brush);
    mem_wr32(wc + 18, menu_name);
    mem_wr32(wc + 22, text_at);
    return w16_RegisterClass(wc);
}

// The class name has 0x80 bytes before the title begins, its terminating zero included; a longer
// one would be overwritten by the title. Positions and sizes are cut to 16 signed bits.
uint16_t WndTest::create(const char *cls, uint32_t style, int x, int y, int cx, int cy,
                         uint16_t parent, uint16_t menu, const char *title) {
    const uint32_t cls_at = scratch(0x3100);
    const uint32_t title_at = scratch(0x3180);
    mem_write_bytes(cls_at, cls, static_cast<uint32_t>(std::strlen(cls) + 1));
    mem_write_bytes(title_at, title, static_cast<uint32_t>(std::strlen(title) + 1));
    return w16_CreateWindow(cls_at, title_at, style, static_cast<int16_t>(x),
                            static_cast<int16_t>(y), static_cast<int16_t>(cx),
                            static_cast<int16_t>(cy), parent, menu, 0x1422, 0);
}

std::vector<Seen> WndTest::take() {
    std::vector<Seen> out;
    // The swap hands over the log and leaves it empty, so the next take holds only what came
    // later.
    out.swap(seen);
    return out;
}

// Keeps the order of the log; the order of the wanted message numbers does not matter. The break
// keeps a number listed twice from doubling an entry.
std::vector<Seen> WndTest::only(const std::vector<Seen> &all,
                                std::initializer_list<uint16_t> messages) {
    std::vector<Seen> out;
    for (const Seen &s : all) {
        for (uint16_t m : messages) {
            if (s.message == m) {
                out.push_back(s);
                break;
            }
        }
    }
    return out;
}

std::vector<Seen> WndTest::to(const std::vector<Seen> &all, uint16_t hwnd) {
    std::vector<Seen> out;
    for (const Seen &s : all) {
        if (s.hwnd == hwnd) out.push_back(s);
    }
    return out;
}

std::vector<std::string> WndTest::names(const std::vector<Seen> &all) {
    std::vector<std::string> out;
    for (const Seen &s : all) out.push_back(message_name(s.message));
    return out;
}

W16Rect WndTest::window_rect(uint16_t hwnd) {
    W16Rect r;
    w16_wnd_window_rect(hwnd, &r);
    return r;
}

W16Rect WndTest::client_rect_screen(uint16_t hwnd) {
    int32_t x = 0, y = 0, w = 0, h = 0;
    w16_wnd_client_origin(hwnd, &x, &y);
    w16_wnd_client_size(hwnd, &w, &h);
    // Right and bottom are exclusive: an origin of 0 and a width of 84 give a right edge of 84.
    return W16Rect{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + w),
                   static_cast<int16_t>(y + h)};
}

// One byte per pixel, row after row, to be compared with slot. x and y must lie on the screen: an
// x past the width would read from the next row.
uint8_t WndTest::pixel(int32_t x, int32_t y) {
    return w16_screen()[static_cast<size_t>(y) * w16_screen_w + x];
}

int WndTest::pump_paints() {
    const uint32_t msg = scratch(0x2F00);
    int n = 0;
    // Takes WM_PAINT for any window and leaves other messages queued. The limit of 100 ends the
    // loop when a window's paint request never clears, and the result is then 100.
    while (n < 100 && w16_PeekMessage(msg, 0, WM_PAINT, WM_PAINT, PM_REMOVE)) {
        w16_DispatchMessage(msg);
        ++n;
    }
    return n;
}

uint8_t WndTest::slot(uint32_t colour) {
    return w16_color_phys(nullptr, colour);
}

// Unlike take, this leaves the list as it is, so earlier events keep counting until a test clears
// events.
std::vector<ObsEvent> WndTest::events_of(uint16_t kind) {
    std::vector<ObsEvent> out;
    for (const ObsEvent &e : events) {
        if (e.kind == kind) out.push_back(e);
    }
    return out;
}
