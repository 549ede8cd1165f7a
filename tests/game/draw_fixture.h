// The fixture of the tests of drawing on ports and on the logical screen:
// the game fixture with doubles for the routines of the neighbouring shell
// concerns that the drawing calls while they are stand-ins (memory pointers,
// the port bitmap maker, colours and brushes, the current port, rectangles,
// length-prefixed strings and the game font). Each double does what its
// routine is described to do, in plain form, on the Windows emulation; a
// routine that is translated is reached itself and its double stays unused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/game_test.h"
#include "tests/game/tile_kit.h"

class DrawTest : public GameTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The messages ShowErrorMessage showed, in order, as shown (a leading
    // style character left out); each box is answered with OK.
    std::vector<std::string> notes() const;
    // A note of the game's data as it is shown: the fact's text without its
    // style character.
    static std::string shown_note(const std::string &fact);

  public:
    static std::vector<std::string> boxes;  // the texts of the boxes shown

  protected:
    // A game font made current as the start-up makes them: g_zanFonts[index]
    // a font of the game's face `face` (0..20).
    static void make_game_font(int16_t index, int face);
    // The same for a face of another font file.
    static void make_font(int16_t index, const char *face, int16_t height);
    // Adds the test's own font file: faces "Asc17" and "Asc18" of 22 pixels
    // with ascents 17 and 18, and "Wide" whose 'W' is 101 pixels wide.
    void add_test_fonts();
    // The EGA colour table as the start-up leaves it, here on the static
    // colours: EGA colour e is slot e for e < 10, slot 236 + e above.
    static uint8_t ega_slot(int e) { return static_cast<uint8_t>(e < 10 ? e : 236 + e); }
    static void set_ega_colours();
};
