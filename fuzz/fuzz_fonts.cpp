// Drives the raster-font reader and the text drawing with arbitrary font
// data. The first byte chooses what the rest is: an even byte makes it one
// FNT resource, which the harness wraps in a well-formed NE font file (the
// NE checks would refuse nearly every random file); an odd byte hands it to
// the reader as a whole NE file. Every face read is then measured, described
// and drawn (runs across the edges of a small target with a clip of two
// rectangles and a limit, and DrawText layouts of several formats). The
// table must stay within its limits, drawing must stay inside the target's
// pixels, and nothing may stop the program.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/headless/headless.h"
#include "platform/host/host.h"
#include "platform/host/host_backend.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_font.h"
#include "platform/w16/gdi/gdi_text.h"

namespace {

void put16(std::vector<uint8_t> &b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// An NE file whose one RT_FONT resource (id 1, alignment shift 0) is the bytes.
std::vector<uint8_t> wrap_fnt(const uint8_t *fnt, size_t n) {
    std::vector<uint8_t> file(152);
    file[0] = 'M';
    file[1] = 'Z';
    put16(file, 0x3C, 64);
    file[64] = 'N';
    file[65] = 'E';
    put16(file, 64 + 0x24, 64);
    put16(file, 128 + 2, 0x8008);
    put16(file, 128 + 4, 1);
    put16(file, 128 + 10, 152);
    put16(file, 128 + 12, uint32_t(n));
    put16(file, 128 + 16, 0x8001);
    file.insert(file.end(), fnt, fnt + n);
    return file;
}

constexpr int kW = 40, kH = 24;
uint8_t g_pixels[kH * kW + 64];  // a guard area after the target
DrawTarget g_target;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = [] {
        fuzz_host_init();
        return true;
    }();
    (void)ready;
    if (size < 1 || size > 0xFFFF) return 0;
    // An exact-size copy, so that any read past the file is caught.
    const std::vector<uint8_t> file =
        (data[0] & 1) ? std::vector<uint8_t>(data + 1, data + size) : wrap_fnt(data + 1, size - 1);
    std::vector<uint8_t> bytes(file);

    for (FontFace &f : g_faces) f = FontFace{};
    g_face_count = 0;
    const int32_t added = add_ne_fonts(bytes.data(), uint32_t(bytes.size()), 2);
    fuzz_check(added >= 0 && added == g_face_count && g_face_count <= kFontFaceMax);

    g_target.pixels = g_pixels;
    g_target.width = g_target.stride = kW;
    g_target.height = kH;
    g_target.origin_x = 3;
    g_target.origin_y = -2;
    rgn_clear(g_target.clip);
    rgn_or_rect(g_target.clip, W16Rect{0, 0, 25, kH});
    rgn_or_rect(g_target.clip, W16Rect{28, 4, kW, 20});
    std::memset(g_pixels + kH * kW, 0xA5, 64);

    char text[300];
    for (int i = 0; i < 300; ++i) text[i] = char(i * 37 + 11);
    text[40] = '\r';
    text[41] = '\n';
    text[70] = '&';
    for (int32_t face = 0; face < g_face_count; ++face) {
        const FontFace &f = g_faces[face];
        fuzz_check(f.name[31] == 0 && f.length >= 118 && f.last_char >= f.first_char);
        fuzz_check(f.data >= bytes.data() && f.data + f.length <= bytes.data() + bytes.size());
        W16TextMetric tm;
        w16_font_textmetric(face, &tm);
        W16LogFont lf;
        w16_font_logfont(face, &lf);
        fuzz_check(w16_font_match(lf) >= 0);
        (void)w16_font_width(face, text, 256);
        W16Rect bounds{};
        int valid = 0;
        // Runs from left of the target to beyond its right edge, limited.
        const W16Rect limit{2, 1, 35, 20};
        (void)draw_run(&g_target, face, -9, -3, text, 24, 1, 1, 2, nullptr, &bounds, &valid);
        (void)draw_run(&g_target, face, 20, 10, text + 100, 12, 0, 3, 4, &limit, &bounds, &valid);
        int32_t x = 0, y = 0;
        (void)w16_text_draw(&g_target, face, 30, 30, 0x1E, text + 20, 9, 1, 5, 6, &x, &y, &bounds,
                            &valid);
        for (const uint16_t format :
             {uint16_t(0), uint16_t(0x25), uint16_t(0x10A), uint16_t(0x800), uint16_t(0x400)}) {
            int32_t widest = 0;
            (void)w16_text_box(&g_target, face, text + 30, 60, W16Rect{-4, 2, 30, 40}, format, 1, 7,
                               8, &widest, &bounds, &valid);
        }
    }
    for (int i = 0; i < 64; ++i) fuzz_check(g_pixels[kH * kW + i] == 0xA5);
    return 0;
}
