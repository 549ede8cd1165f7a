/*
 * Each change of system font follows one path: the file in the data folder is written or removed,
 * the host's game files are reset, then the font, GDI, DC and USER state is rebuilt. Handles and
 * faces a test obtained earlier should not be used past that point. Drawing tests then chain
 * memory_dc(), select_face() and dc_rows() on one DC handle.
 */
#include "tests/w16/font_kit.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/host/host_gamefiles.h"
#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_scratch.h"

void FontTest::SetUp() {
    GdiTest::SetUp();
    no_fonts();
}

void FontTest::TearDown() {
    no_fonts();
    GdiTest::TearDown();
}

void FontTest::no_fonts() {
    // The result is ignored because the file need not exist, as in a test that installed no system
    // font.
    std::remove(root.at("data/vgasys.fon").c_str());
    host_gamefiles_reset();
    resets_from_fonts();
}

void FontTest::resets_from_fonts() {
    // Without a system font the reset says so on the log.
    log_of([] { w16_font_reset(); });
    w16_gdi_reset();
    w16_dc_reset();
    w16_user_reset();
    register_classes();
    // Cleared last, so whatever the resets and class registration record is dropped too.
    events.clear();
    draws.clear();
}

void FontTest::use_system_font(const std::vector<uint8_t> &fon) {
    put_file("vgasys.fon", std::string(fon.begin(), fon.end()));
    host_gamefiles_reset();
    resets_from_fonts();
}

int16_t FontTest::add_font(const std::string &name, const std::vector<uint8_t> &fon) {
    put_file(name, std::string(fon.begin(), fon.end()));
    return w16_AddFontResource(text(name));
}

int16_t FontTest::remove_font(const std::string &name) {
    return w16_RemoveFontResource(text(name));
}

uint16_t FontTest::memory_dc(int16_t width, int16_t height, uint8_t fill) {
    const uint16_t hdc = w16_CreateCompatibleDC(0);
    const uint16_t bm = w16_CreateBitmap(width, height, 1, 8, 0);
    w16_SelectObject(hdc, bm);
    GdiObject *o = w16_obj_kind(bm, kGdiBitmap);
    std::fill(o->bitmap.pixels, o->bitmap.pixels + size_t(width) * height, fill);
    return hdc;
}

std::vector<std::string> FontTest::dc_rows(uint16_t hdc, uint8_t value, char on) {
    const GdiObject *b = w16_obj_kind(w16_dc(hdc)->bitmap, kGdiBitmap);
    std::vector<std::string> rows;
    for (int y = 0; y < b->bitmap.height; ++y) {
        std::string row;
        for (int x = 0; x < b->bitmap.width; ++x)
            row.push_back(b->bitmap.pixels[y * b->bitmap.width + x] == value ? on : '.');
        rows.push_back(row);
    }
    return rows;
}

uint16_t FontTest::select_face(uint16_t hdc, const std::string &name, int16_t height) {
    W16LogFont lf;
    lf.height = height;
    std::copy(name.begin(), name.end(), lf.face_name);
    // Every call reuses this one spot in the text segment, overwriting the previous record.
    const uint32_t at = vm_addr(kTextSel, 0xF000);
    mem_write_bytes(at, &lf, sizeof lf);
    const uint16_t font = w16_CreateFontIndirect(at);
    w16_SelectObject(hdc, font);
    return font;
}

std::vector<uint8_t> FontTest::read_bytes(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    // A file that can't be opened yields an empty vector, not an error.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

FontSpec block_face(const std::string &name, uint16_t height, uint16_t ascent, uint16_t fixed) {
    FontSpec f;
    f.name = name;
    f.height = height;
    f.ascent = ascent;
    f.internal_leading = 1;
    f.first_char = 32;
    f.last_char = 126;
    // Stored relative to first_char: '?' is 63, so this is 31.
    f.default_char = '?' - 32;
    f.width = [fixed](uint8_t c) -> uint16_t {
        // Widths run from 2 to 6: 'A' (65) gives 2, 'D' (68) gives 5.
        return fixed != 0 ? fixed : static_cast<uint16_t>(2 + c % 5);
    };
    // Captured by value because the returned spec outlives this call.
    f.pixel = [ascent](uint8_t, int, int y) { return y < ascent; };
    return f;
}
