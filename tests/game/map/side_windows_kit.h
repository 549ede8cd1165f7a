// The fixture of the tests of the map's two side windows (the world map and
// the status window): the map fixture's machine with the game's resource
// files open, the god palette realised on the screen, the sprite sheet's
// shapes and the colour tables loaded, the window classes registered and the
// system metrics read as the start-up does; the Earth's terrain in the layer
// buffer, every unit and city slot free, the map window's off-screen port
// open. Helpers read a window's client area off the emulated screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/map/map_kit.h"
#include "tests/support/screen_png.h"

class SideWindowsTest : public MapTest {
  protected:
    static constexpr int kHuman = 1;
    // The map window's view: 12 x 10 squares.
    static constexpr int kViewCols = 12;
    static constexpr int kViewRows = 10;
    void SetUp() override;
    // Both windows opened as the start-up opens them, with these saved
    // window rectangles (left, top, right, bottom; too small a one is not
    // taken).
    void open_windows(const std::vector<int> &world, const std::vector<int> &status);

    // The client area of a window as it is on the screen, in the screen's
    // colours.
    static IndexedPicture client_picture(uint16_t hwnd);
    // The colours of the screen in play (the sprite sheet's over the static
    // ones), 768 bytes.
    static std::vector<uint8_t> game_palette();
    // A window's client and window rectangles (left, top, right, bottom).
    static std::vector<int> client_rect(uint16_t hwnd);
    static std::vector<int> window_rect(uint16_t hwnd);
    // The screen point of a client point of the window.
    static std::pair<int, int> to_screen(uint16_t hwnd, int x, int y);
    // The calls recorded from the index on, and their names.
    std::vector<GameCall> calls_since(size_t from) const {
        return {calls().begin() + static_cast<std::ptrdiff_t>(from), calls().end()};
    }
    std::vector<std::string> names_since(size_t from) const {
        std::vector<std::string> out;
        for (const GameCall &c : calls_since(from)) out.push_back(c.name);
        return out;
    }
    // A text of the game at a DGROUP place.
    static std::string text_at(uint16_t offset);
    // A copy of a text in a fresh block.
    static std::string c_string(uint32_t at) { return read_text(at); }
    // The data block of a window (its WindowData), read.
    struct Block {
        int kind;
        std::vector<int> client, limits, window;
        int x, y;
        uint32_t port;
        int visible;
        int word46, word48;
    };
    static Block block_of(uint16_t handle);
    // The game's WM_GETMINMAXINFO answer of a window procedure: min and max
    // tracking sizes.
    static std::vector<int> min_max(uint32_t (*proc)(uint32_t, uint16_t, uint16_t, uint16_t,
                                                     uint32_t),
                                    uint16_t hwnd);
};
