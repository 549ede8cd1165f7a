// The fixture of the tests of the game's lowest shell layer (toolbox
// routines, ports, random numbers, sound): GameTest with a 64 KiB block of
// scratch memory for the structures and texts a caller passes, and plain
// windows to draw into and to hold dialog items.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/game/game_test.h"

struct KitRect {
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
    friend bool operator==(const KitRect &, const KitRect &) = default;
};
void PrintTo(const KitRect &r, std::ostream *os);

class ShellTest : public GameTest {
  protected:
    // A call site of the tests, in a selector the game does not use.
    static constexpr uint32_t kSite = 0xFF00'0105;

    void SetUp() override;
    void TearDown() override;

    // n zeroed bytes of the scratch block (word aligned), their far pointer.
    uint32_t take(uint32_t n);
    // A text and its terminator in the scratch block.
    uint32_t put_text(std::string_view s);
    // A rectangle in the scratch block, and one read back.
    uint32_t put_rect(const KitRect &r);
    static KitRect rect_at(uint32_t at);
    // n bytes of emulated memory.
    static std::string bytes_at(uint32_t at, uint32_t n);

    // A visible pop-up window over the screen rectangle, with a procedure
    // that answers every message with DefWindowProc; its handle.
    uint16_t add_window(const KitRect &r);
    // An edit control child of a window, with that id; its handle.
    uint16_t add_edit(uint16_t parent, int16_t id, const KitRect &r);
    // A 24-byte WindowPort of the window in the scratch block (window and its
    // DC; the DC is the window's until ReleaseDC).
    uint32_t window_port(uint16_t hwnd);

    // The palette slot at a point of the emulated screen.
    static uint8_t screen_at(int32_t x, int32_t y);
    // The pixels of a device bitmap (8 bits per pixel), row by row, and its size.
    static std::vector<uint8_t> bitmap_pixels(uint16_t bitmap, int32_t *width, int32_t *height);

  private:
    uint32_t scratch_ = 0;
    uint32_t used_ = 0;
};
