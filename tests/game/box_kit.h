// The fixture of the tests of the game's controls, text boxes, menu boxes,
// keyboard routines and text resources: the dialog fixture's machine (the
// generated zan.exe, its dialogs and data) with the window kit of the
// Windows tests on it (recording window procedures, plain windows to draw
// into, message sequences), its buffers in a 64 KiB block of the global
// heap, a picture of the screen when a test fails, and the few helpers only
// these tests use.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/ne_loader.h"
#include "tests/fixtures/game_data/shell_data.h"
#include "tests/fixtures/rsc_writer.h"
#include "tests/game/dialog_kit.h"
#include "tests/support/screen_png.h"
#include "tests/w16/gdi_kit.h"

class BoxKit : public DialogKit {
  protected:
    void SetUp() override;
    void TearDown() override;

  public:
    // The window kit on this machine (tests/w16/wnd_kit.h, gdi_kit.h): its
    // recording procedures, windows and buffers.
    static constexpr uint32_t kDlgProc = WndTest::kDlgProc;
    static uint16_t add_window(const W16Rect &client) { return GdiTest::add_window(client); }
    static uint16_t create(const char *cls, uint32_t style, int x, int y, int cx, int cy,
                           uint16_t parent = 0, uint16_t menu = 0, const char *title = "") {
        return WndTest::create(cls, style, x, y, cx, cy, parent, menu, title);
    }
    static int pump_paints() { return WndTest::pump_paints(); }
    static std::vector<Seen> take() { return WndTest::take(); }
    static std::vector<Seen> only(const std::vector<Seen> &all,
                                  std::initializer_list<uint16_t> messages) {
        return WndTest::only(all, messages);
    }
    static std::vector<Seen> to(const std::vector<Seen> &all, uint16_t hwnd) {
        return WndTest::to(all, hwnd);
    }
    static W16Rect window_rect(uint16_t hwnd) { return WndTest::window_rect(hwnd); }
    static W16Rect client_rect_screen(uint16_t hwnd) { return WndTest::client_rect_screen(hwnd); }
    static uint32_t scratch(uint16_t offset = 0x2000) { return WndTest::scratch(offset); }
    static uint32_t put_rect(const W16Rect &r, uint16_t offset = 0x800) {
        return GdiTest::put_rect(r, offset);
    }
    static uint8_t pixel(int32_t x, int32_t y) { return WndTest::pixel(x, y); }
    static uint8_t screen_at(int32_t x, int32_t y) { return GdiTest::screen_at(x, y); }
    static std::vector<uint8_t> screen_copy() { return GdiTest::screen_copy(); }
    static uint8_t slot(uint32_t colour) { return WndTest::slot(colour); }
    // The part of a copy of the screen (screen_copy) inside the rectangle, cut
    // to the screen, with the system palette; no pixels when none of it is
    // on the screen.
    static IndexedPicture screen_part(const std::vector<uint8_t> &screen, const W16Rect &r);

    // A WindowPort in the buffers at offset for the window, with its device
    // context, made the current port (g_graf); gives its far address.
    static uint32_t make_port(uint16_t hwnd, uint16_t offset = 0x3000);
    // A text and its NUL in the buffers at offset; the far address.
    static uint32_t put_text(const std::string &s, uint16_t offset);
    // The message buffer as a string, and set.
    static std::string message() { return read_text(gv::g_messageText.addr); }
    static void set_message(const std::string &s);
    // A module without dialog templates loaded in place of the game's, so
    // that no dialog can be created.
    void load_no_dialogs();

  private:
    std::vector<uint8_t> empty_image_;
    std::unique_ptr<NeModule> empty_module_;
};
