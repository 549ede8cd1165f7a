// The raster font files of Debian's fonts-wine package are real NE files: the
// parser must read their headers and resource tables exactly. The test checks
// it against its own reading of the raw bytes and against the font directory
// (FONTDIR) inside each file, which lists the ids and sizes of its fonts.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/ne/ne_test_util.h"
#include "tests/support/oracle.h"

namespace ne_fonts_test_cpp {

std::vector<uint8_t> read_file(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

uint32_t u16(const std::vector<uint8_t> &b, size_t at) {
    return b.at(at) | b.at(at + 1) << 8;
}
uint32_t u32(const std::vector<uint8_t> &b, size_t at) {
    return u16(b, at) | u16(b, at + 2) << 16;
}

// One resource as read straight from the table, independently of the parser.
struct RawRes {
    uint32_t type_word, id_word, offset, length, flags;
};

std::vector<RawRes> raw_resources(const std::vector<uint8_t> &b, size_t *shift_out) {
    const size_t ne = u16(b, 0x3C);
    const size_t table = ne + u16(b, ne + 0x24);
    const uint32_t shift = u16(b, table);
    *shift_out = shift;
    std::vector<RawRes> out;
    for (size_t at = table + 2; u16(b, at) != 0;) {
        const uint32_t type = u16(b, at), count = u16(b, at + 2);
        at += 8;
        for (uint32_t i = 0; i < count; ++i, at += 12)
            out.push_back(RawRes{type, u16(b, at + 6), u16(b, at) << shift, u16(b, at + 2) << shift,
                                 u16(b, at + 4)});
    }
    return out;
}

class NeFontsTest : public NeTest {};

TEST_F(NeFontsTest, WineRasterFontsParseExactly) {
    const std::vector<std::string> names = zan_wine_fonts();
    ZAN_REQUIRE_ORACLE(!names.empty(), "the NE fonts in /usr/share/wine/fonts", "fonts-wine");
    int fonts_seen = 0;
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> image = read_file(std::string(kWineFontDir) + "/" + name);
        ASSERT_GT(image.size(), 64u);
        auto m = new_module();
        ASSERT_EQ(ne_parse(m.get(), image.data(), uint32_t(image.size())), 0);

        // Header fields as the raw bytes give them.
        const size_t ne = u16(image, 0x3C);
        EXPECT_EQ(m->ne_offset, ne);
        EXPECT_EQ(m->flags, u16(image, ne + 0x0C));
        EXPECT_EQ(m->segment_count, u16(image, ne + 0x1C));
        EXPECT_EQ(m->resource_table_offset, u16(image, ne + 0x24));
        EXPECT_EQ(m->nonresident_names_offset, u32(image, ne + 0x2C));
        const size_t resident = ne + u16(image, ne + 0x26);
        const std::string module_name(image.begin() + long(resident) + 1,
                                      image.begin() + long(resident) + 1 + image[resident]);
        EXPECT_EQ(m->module_name, module_name.substr(0, 15));

        // The resource table, entry by entry.
        size_t shift = 0;
        const std::vector<RawRes> raw = raw_resources(image, &shift);
        ASSERT_EQ(m->resource_count, raw.size());
        for (size_t i = 0; i < raw.size(); ++i) {
            const NeResource &r = m->resources[i];
            EXPECT_EQ(r.file_offset, raw[i].offset) << i;
            EXPECT_EQ(r.length, raw[i].length) << i;
            EXPECT_EQ(r.flags, raw[i].flags) << i;
            EXPECT_EQ(r.type_id, raw[i].type_word & 0x7FFF) << i;
            if (raw[i].id_word & 0x8000) {
                EXPECT_EQ(r.name_id, raw[i].id_word & 0x7FFF) << i;
                EXPECT_STREQ(r.name, "") << i;
            } else {
                EXPECT_EQ(r.name_id, 0) << i;
                const size_t at = ne + u16(image, ne + 0x24) + raw[i].id_word;
                EXPECT_EQ(std::string(r.name), std::string(image.begin() + long(at) + 1,
                                                           image.begin() + long(at) + 1 + image[at])
                                                   .substr(0, 15))
                    << i;
            }
        }

        // The font directory lists every font: its count, each font's id and
        // the size its header gives, which the resource length covers up to
        // the alignment unit.
        const NeResource *dir = nullptr;
        int font_count = 0;
        for (int i = 0; i < m->resource_count; ++i) {
            if (m->resources[i].type_id == 7) dir = &m->resources[i];
            if (m->resources[i].type_id == 8) ++font_count;
        }
        ASSERT_NE(dir, nullptr);
        EXPECT_STREQ(dir->name, "FONTDIR");
        ASSERT_LE(uint64_t(dir->file_offset) + dir->length, image.size());
        size_t at = dir->file_offset;
        const uint32_t listed = u16(image, at);
        EXPECT_EQ(listed, uint32_t(font_count));
        at += 2;
        for (uint32_t k = 0; k < listed; ++k) {
            const uint16_t id = uint16_t(u16(image, at));
            const uint32_t size = u32(image, at + 2 + 2);  // dfSize after dfVersion
            const NeResource *font = ne_find_resource(m.get(), 8, id);
            ASSERT_NE(font, nullptr) << "font id " << id;
            ASSERT_LE(uint64_t(font->file_offset) + font->length, image.size());
            EXPECT_EQ(u16(image, font->file_offset), u16(image, at + 2)) << "dfVersion of " << id;
            EXPECT_EQ(u32(image, font->file_offset + 2), size) << "dfSize of " << id;
            EXPECT_GE(font->length, size);
            EXPECT_LT(font->length, size + (1u << shift));
            ++fonts_seen;
            // The directory entry: the 113-byte header copy, then the device
            // and face names, each ending with a NUL.
            at += 2 + 113;
            while (image.at(at) != 0) ++at;
            ++at;
            while (image.at(at) != 0) ++at;
            ++at;
        }
    }
    EXPECT_GT(fonts_seen, 0);
}

TEST_F(NeFontsTest, SystemFontHasItsKnownShape) {
    const std::string path = std::string(kWineFontDir) + "/vgasys.fon";
    const std::vector<uint8_t> image = read_file(path);
    ZAN_REQUIRE_ORACLE(!image.empty(), "the font /usr/share/wine/fonts/vgasys.fon", "fonts-wine");
    auto m = new_module();
    ASSERT_EQ(ne_parse(m.get(), image.data(), uint32_t(image.size())), 0);
    EXPECT_EQ(m->segment_count, 0);
    ASSERT_EQ(m->resource_count, 2);
    const NeResource *font =
        ne_find_resource(m.get(), 8, u16(image, m->resources[0].file_offset + 2));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(u16(image, font->file_offset), 0x300u);  // FNT 3.0
    // Loading a module without segments defines nothing.
    EXPECT_EQ(ne_load(m.get()), 0);
    EXPECT_EQ(vm_seg(0x1000)->kind, SelKind::Free);
}

}  // namespace ne_fonts_test_cpp
