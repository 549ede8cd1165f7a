// The fixture of the font and text tests: the GDI fixture with an empty face
// table, font files put into the data folder and added as the game adds
// them, the system font installed as the host supplies it, memory DCs to
// draw into, and the font files of Debian's fonts-wine (read at test time
// only, as oracles).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/w16/gdi/gdi_font.h"
#include "platform/w16/gdi/gdi_text.h"
#include "tests/fixtures/font_writer.h"
#include "tests/w16/gdi_kit.h"

class FontTest : public GdiTest {
  protected:
    void SetUp() override;
    void TearDown() override;

  public:
    // Makes the bytes the host's "vgasys.fon" and runs the resets from the
    // fonts' on (the stock fonts follow the system face).
    void use_system_font(const std::vector<uint8_t> &fon);
    // No system font and no faces: the resets without "vgasys.fon".
    void no_fonts();
    // The font, GDI-object, DC and USER resets, in the platform reset's
    // order, with the test classes registered again and nothing recorded.
    static void resets_from_fonts();
    // Writes the file into the data folder and adds it with AddFontResource.
    int16_t add_font(const std::string &name, const std::vector<uint8_t> &fon);
    int16_t remove_font(const std::string &name);

    // A memory DC with a new 8-bit bitmap selected, all pixels `fill`.
    static uint16_t memory_dc(int16_t width, int16_t height, uint8_t fill = 0);
    // The bitmap of a memory DC as rows of characters: `on` where the pixel
    // has the value, '.' elsewhere.
    static std::vector<std::string> dc_rows(uint16_t hdc, uint8_t value, char on = '#');
    // A font object for the face (by name and pixel height) selected into
    // the DC; the handle.
    static uint16_t select_face(uint16_t hdc, const std::string &name, int16_t height);

    // A file's bytes.
    static std::vector<uint8_t> read_bytes(const std::string &path);
};

// A face whose every character is a solid block above the ascent (the rows
// from the ascent down stay clear) with a width of its own: 2 + c % 5, or
// `fixed` when not 0. Layout tests read its cells straight off the pixels.
FontSpec block_face(const std::string &name, uint16_t height, uint16_t ascent, uint16_t fixed = 0);
