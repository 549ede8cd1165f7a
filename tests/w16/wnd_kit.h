// The fixture of the window-manager tests and of the USER modules built on
// it (menus, controls, dialogs): a machine with the palette, GDI, DC and USER
// resets done, test window procedures registered with the dispatch that pop
// their 10 argument bytes as Pascal procedures do and record every message
// they get, class registration and window creation helpers, and a readable
// form of message sequences for comparing them with expected tables.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/w16/obs/w16_obs.h"
#include "platform/w16/user/user_msg.h"
#include "platform/w16/user/user_wnd.h"
#include "tests/support/machine_test.h"

// One message as a test procedure got it.
struct Seen {
    uint16_t hwnd = 0;
    uint16_t message = 0;
    uint16_t wparam = 0;
    uint32_t lparam = 0;
    uint32_t proc = 0;  // the kit procedure that got it (not compared)
    friend bool operator==(const Seen &a, const Seen &b) {
        return a.hwnd == b.hwnd && a.message == b.message && a.wparam == b.wparam &&
               a.lparam == b.lparam;
    }
};
// "WM_SIZE 2002 0 00140010": the message's name, hwnd, wParam and lParam in hex.
std::string seen_text(const Seen &s);
void PrintTo(const Seen &s, std::ostream *os);
// The name of a message number ("0x1234" when it has none).
std::string message_name(uint16_t message);

// An lParam of two 16-bit halves.
inline uint32_t make_lparam(int32_t low, int32_t high) {
    return (static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(low) & 0xFFFF);
}

// One row of an expected sequence; kAny in wParam or lParam matches any value.
inline constexpr int64_t kAny = -1;
struct Want {
    uint16_t hwnd = 0;
    uint16_t message = 0;
    int64_t wparam = kAny;
    int64_t lparam = kAny;
};
// Success when the sequence has the rows of the table, in order and nothing
// else; the failure shows both sequences.
testing::AssertionResult same_sequence(const std::vector<Seen> &got, const std::vector<Want> &want);

class WndTest : public MachineTest {
  public:
    // The far addresses of the kit's procedures: the recording window
    // procedure (answers through DefWindowProc unless answer says otherwise),
    // the same as a DLGPROC, and one that leaves its arguments on the stack.
    static constexpr uint32_t kProc = 0xFF100000;
    static constexpr uint32_t kDlgProc = 0xFF110000;
    static constexpr uint32_t kNoPopProc = 0xFF120000;
    // A second recording window procedure, to tell subclassed windows apart.
    static constexpr uint32_t kProc2 = 0xFF130000;

    // Every message a kit procedure got, in order, while recording is on.
    static std::vector<Seen> seen;
    static bool recording;
    // Consulted before the default answer: return true and set *result to
    // answer a message yourself (the procedure may also act: create, destroy,
    // show windows...). Reset to none before each test.
    static std::function<bool(const Seen &, uint32_t *result)> answer;
    // Events of the observation, in order.
    static std::vector<ObsEvent> events;

  protected:
    void SetUp() override;
    void TearDown() override;

  public:
    // Registers a class whose procedure is proc; gives its atom (0 refused).
    // The menu name is a far pointer or a resource id.
    static uint16_t register_class(const char *name, uint16_t style = 0, int16_t extra = 0,
                                   uint16_t brush = 0, uint16_t icon = 0, uint32_t proc = kProc,
                                   uint16_t cursor = 0, uint32_t menu_name = 0);
    // CreateWindow with texts placed in emulated memory; the handle or 0.
    static uint16_t create(const char *cls, uint32_t style, int x, int y, int cx, int cy,
                           uint16_t parent = 0, uint16_t menu = 0, const char *title = "");
    // The recorded messages since the last take, emptied.
    static std::vector<Seen> take();
    // The messages of a sequence that are among the given ones, in order.
    static std::vector<Seen> only(const std::vector<Seen> &all,
                                  std::initializer_list<uint16_t> messages);
    // The messages of a sequence sent to one window.
    static std::vector<Seen> to(const std::vector<Seen> &all, uint16_t hwnd);
    // The names of a sequence's messages, for a compact comparison.
    static std::vector<std::string> names(const std::vector<Seen> &all);
    static W16Rect window_rect(uint16_t hwnd);
    static W16Rect client_rect_screen(uint16_t hwnd);
    // The segment of the kit's buffers: 1008, unless the fixture of another
    // machine gives one of its own.
    static uint16_t buffer_sel;
    // A RECT, POINT or buffer in emulated memory (in the buffers' segment).
    static uint32_t scratch(uint16_t offset = 0x2000) { return vm_addr(buffer_sel, offset); }
    // The kit's procedures registered with the dispatch, nothing recorded and
    // no answer: what SetUp gives the procedures, for a fixture that makes its
    // machine otherwise.
    static void install_procedures();
    // The palette slot at a screen point.
    static uint8_t pixel(int32_t x, int32_t y);
    // Takes every pending WM_PAINT from the queue and dispatches it; the count.
    static int pump_paints();
    static uint8_t slot(uint32_t colour);
    static std::vector<ObsEvent> events_of(uint16_t kind);
};
