// The fixture of the built-in control tests: the font fixture with a block
// system face (every character but the blank a solid block above row 13 of
// its 16-pixel cell, 2 + c % 5 pixels wide), a visible parent window whose
// kit procedure records what the controls tell it, helpers that make
// controls and send them messages, and the texts of every DrawText call as
// it happened (the controls draw from scratch memory that later calls
// overwrite).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/w16/user/user_ctl.h"
#include "platform/w16/user/user_listbox.h"
#include "tests/w16/font_kit.h"

// One DrawText call: its text, formatting rectangle and format.
struct SeenText {
    uint16_t window = 0;
    std::string text;
    W16Rect rect;
    uint16_t format = 0;
};

class CtlTest : public FontTest {
  protected:
    void SetUp() override;

  public:
    static constexpr uint16_t kId = 101;
    // The parent: a frameless pop-up whose client area is this rectangle.
    static constexpr W16Rect kParentRect{20, 10, 420, 310};
    static std::vector<SeenText> texts;
    uint16_t parent = 0;

    // A visible child control of the parent, painted; its handle (0 when refused).
    uint16_t control(const char *cls, uint32_t style, int x, int y, int cx, int cy,
                     const char *title = "", uint16_t id = kId);
    static int32_t send(uint16_t hwnd, uint16_t message, uint16_t wparam = 0, int32_t lparam = 0);
    // The notification codes of the WM_COMMAND messages the parent got since
    // the last take (the recording is emptied).
    std::vector<uint16_t> codes();
    // A text in emulated memory (data segment 1008) for LB_ADDSTRING and the like.
    static uint32_t far_text(const std::string &s, uint16_t offset = 0x4000);
    // The Shift key's state as the controls read it.
    static void shift(bool down);
    // The character widths of the block face.
    static int width(char c) { return 2 + static_cast<uint8_t>(c) % 5; }
    static int width(const std::string &s);
    // The palette slot of a point in the parent's client area.
    static uint8_t at(int32_t x, int32_t y) {
        return screen_at(kParentRect.left + x, kParentRect.top + y);
    }
};
