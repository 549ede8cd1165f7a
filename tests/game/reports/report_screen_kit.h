// The fixture of the report tests: the game's dialogs on the master
// palette, the sprites and colour tables loaded as the start-up loads them,
// the nations' names from their string lists, and a player who looks at
// each page the report shows (its picture kept) and dismisses it with a key.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/game/box_kit.h"
#include "tests/support/screen_png.h"

class ReportScreenKit : public BoxKit {
  protected:
    void SetUp() override;

  public:
    static constexpr int16_t kHuman = 3;

    // Each page shown, as the screen holds the report window's client area
    // while the report waits for the player.
    std::vector<IndexedPicture> pages;
    // The texts drawn (DrawScreenText and its centred and shadowed kinds),
    // in order, with their logical places and colours.
    struct Drawn {
        std::string text;
        int16_t x, y, colour;
        bool operator==(const Drawn &) const = default;
    };
    std::vector<Drawn> texts;
    // Whether the report window's class is registered (a test that wants the
    // window to fail leaves it out).
    void prepare(bool with_window = true);

    // A callee the report draws through, followed: while it is a stand-in a
    // double that sees its arguments and gives result, once it is translated
    // a watch that sees them while the real callee runs.
    void follow(const char *name, const FrameRecord &record, std::vector<int> widths,
                std::function<void(const uint32_t *args)> seen = {}, uint32_t result = 0);

    // The game's string n of list id (from 0), as GetIndCString gives it.
    static std::string list_entry(int16_t id, int16_t n);
    // The nation slot's names and government.
    static void name_nation(int16_t n, int16_t tribe);
    // A picture's pixel, as a system colour index.
    static uint8_t at(const IndexedPicture &p, int x, int y) {
        return p.pixels[static_cast<size_t>(y * p.width + x)];
    }
    // The golden pictures of these tests.
    static std::string golden(const std::string &name);

  private:
    int text_depth_ = 0;
};

void PrintTo(const ReportScreenKit::Drawn &d, std::ostream *os);
