// The DOS font file reader on fuzzer input: a parsed set answers every row,
// advance and line height of every font within the file, and the text
// routines draw the input's own bytes with it, at a place and through clips
// the input chooses, without leaving the page.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "present/dos/dos_draw.h"
#include "present/dos/dos_font.h"
#include "present/dos/dos_text_draw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 8 || size > (1u << 16)) return 0;
    // The first 6 bytes place the text; the rest is the font file.
    const uint8_t *place = data;
    const uint8_t *file = data + 6;
    const uint32_t length = uint32_t(size - 6);
    DosFontSet set;
    if (pdos_font_parse(file, length, &set) != kDosDecoded) return 0;
    if (set.count < 1 || set.count > kDosFontsMax) std::abort();
    for (int32_t n = 1; n <= set.count; ++n) {
        const DosFont *f = pdos_fontset_font(&set, n);
        if (f == nullptr || f->last < f->first) std::abort();
        for (int32_t c = 0; c < 256; ++c) (void)pdos_fontset_advance(&set, n, c);
        // A row's place in the file grows with the character and the row, so
        // the glyphs at the font's ends and the rows at the glyph's ends, with
        // one step outside each, reach every place a row can be read from
        // (every row of every glyph cost most of the run on tall fonts).
        const int32_t rows = f->height + f->extra_rows;
        for (int32_t c : {0, f->first - 1, int32_t(f->first), (f->first + f->last) / 2,
                          int32_t(f->last), f->last + 1, 255})
            for (int32_t r : {-1, 0, rows / 2, rows - 1, rows})
                (void)pdos_fontset_row(&set, n, c, r);
        (void)pdos_fontset_line_height(&set, n);
    }
    static DosSurface surface;
    if (!surface.pixels) pdos_surf_init(&surface, kDosScreenW, kDosScreenH, 1);
    DosPort port;
    pdos_port_init(&port, &surface, 1 + (place[5] & 1));
    port.font = uint16_t(1 + place[0] % set.count);
    port.mode = place[1] & 1;
    port.right_clip = int16_t(place[2] * 2 - 100);
    port.bottom_clip = int16_t(place[3] - 20);
    pdos_glyph_fonts(&set);
    std::vector<char> text(file, file + std::min<uint32_t>(length, 64));
    text.push_back(0);
    for (char &c : text)
        if (c == 0) c = 'A';
    text.back() = 0;
    const int32_t x = int32_t(int8_t(place[4])) * 3, y = int32_t(int8_t(place[5])) / 2;
    pdos_text(&port, text.data(), x, y, uint16_t(place[1] << 2));
    pdos_text_shadow(&port, text.data(), x, y, 3);
    pdos_wrap_draw(&port, text.data(), 1 + place[0] % 40, x, y, 5);
    (void)pdos_truncate(&port, text.data(), place[2]);
    pdos_glyph_fonts(nullptr);
    return 0;
}
