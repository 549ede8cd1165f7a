// The fixture of the city screen's tests: the city kit's world and cities,
// with what the screen draws with as the start-up leaves it: the game's
// fonts, the sprites and panel colours cut from the generator's sprite
// sheet, the colour tables; the screen's two 512 x 320 ports (the overlay
// with its zeroed pixel block) and a dialog window of the screen's size with
// its port, current for the logical drawing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/cities/city_kit.h"
#include "tests/support/screen_png.h"

class ScreenKit : public CityKit {
  protected:
    void SetUp() override;

  public:
    static constexpr int kW = 512;
    static constexpr int kH = 320;
    // The screen's dialog window and its WindowPort.
    uint16_t window = 0;
    uint32_t port = 0;

    // The screen port's device bitmap and the overlay's pixel block, row by
    // row (512 x 320).
    std::vector<uint8_t> screen_pixels() const;
    static std::vector<uint8_t> overlay_pixels();
    // A picture of the 8-bit pixels in the game's colours (its colour table).
    static IndexedPicture picture(const std::vector<uint8_t> &pixels, int w, int h);
    // The emulated screen's pixels of a rectangle, as a picture in the
    // screen's colours.
    static IndexedPicture screen_picture(int left, int top, int right, int bottom);
    // Compared with the golden file of the name (and dumped for a look).
    static testing::AssertionResult golden(const std::string &name, const IndexedPicture &p);
    // A word array in the scratch block, and the words read back.
    uint32_t words(int n);
    static std::vector<int16_t> read_words(uint32_t at, int n);

  private:
    uint32_t rows_ = 0;  // a block for the screen's pixels
};
