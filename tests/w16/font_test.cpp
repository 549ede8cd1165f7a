// Raster fonts: the face table read from NE font files, held to FreeType's
// own reading of the same files (the fonts of Debian's fonts-wine in FNT 3.0,
// files fontforge writes in FNT 2.0 from a BDF made here, and the project's
// invented faces in both versions); matching, metrics, the adding and
// removing of font files and EnumFontFamilies with a game callback.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/gen/zan_dispatch.h"
#include "platform/host/host_gamefiles.h"
#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_scratch.h"
#include "platform/vm/vm_xlat.h"
#include "tests/support/oracle.h"
#include "tests/w16/font_kit.h"
#include "tests/w16/ft_oracle.h"

namespace font_test_cpp {

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;
// The third slot must differ from the other two: a bitmap filled with it shows which pixels
// TextOut left alone, which paper drawn in the background colour would otherwise hide.
constexpr uint8_t kInk = 0, kPaper = 255, kUntouched = 7;  // slots of the test palette

class FontFaces : public FontTest {
  public:
    // Adds the file and holds every face it gave to FreeType's reading:
    // names, header fields, TEXTMETRIC, widths, text extents and each
    // character's drawn pixels. Removes the file again.
    void expect_as_freetype_reads(const std::vector<uint8_t> &file, const std::string &name);
};

// The name must belong to a file that is not loaded yet, since a second add would just count a
// reference. An ASSERT that fails here returns from this helper alone: the calling test goes on,
// and the file may still be in the face table.
void FontFaces::expect_as_freetype_reads(const std::vector<uint8_t> &file,
                                         const std::string &name) {
    SCOPED_TRACE(name);
    const std::vector<FtFace> ft = ft_read_faces(file);
    ASSERT_FALSE(ft.empty()) << "FreeType cannot read " << name;
    // Rows are counted from here, so the check works whatever faces are already loaded. Face k of
    // FreeType's reading is held to row first + k, which also checks that faces are added in the
    // order they have in the file.
    const int32_t first = g_face_count;
    ASSERT_EQ(add_font(name, file), static_cast<int16_t>(ft.size()));
    ASSERT_EQ(g_face_count, first + static_cast<int32_t>(ft.size()));
    for (size_t k = 0; k < ft.size(); ++k) {
        SCOPED_TRACE("face " + std::to_string(k));
        const FtFace &o = ft[k];
        const int32_t index = first + static_cast<int32_t>(k);
        const FontFace &f = g_faces[index];
        EXPECT_EQ(std::string(f.name), o.family);
        EXPECT_EQ(f.version, o.version);
        EXPECT_EQ(f.points, o.points);
        EXPECT_EQ(f.vert_res, o.vert_res);
        EXPECT_EQ(f.horiz_res, o.horiz_res);
        EXPECT_EQ(f.ascent, o.ascent);
        EXPECT_EQ(f.internal_leading, o.internal_leading);
        EXPECT_EQ(f.external_leading, o.external_leading);
        EXPECT_EQ(f.weight, o.weight);
        EXPECT_EQ(f.italic, o.italic);
        EXPECT_EQ(f.underline, o.underline);
        EXPECT_EQ(f.strike_out, o.strike_out);
        EXPECT_EQ(f.char_set, o.char_set);
        EXPECT_EQ(f.pitch_and_family, o.pitch_and_family);
        EXPECT_EQ(f.pix_width, o.pix_width);
        EXPECT_EQ(f.pix_height, o.pix_height);
        EXPECT_EQ(f.avg_width, o.avg_width);
        EXPECT_EQ(f.max_width, o.max_width);
        EXPECT_EQ(f.first_char, o.first_char);
        EXPECT_EQ(f.last_char, o.last_char);
        EXPECT_EQ(f.default_char, o.default_char);
        EXPECT_EQ(f.break_char, o.break_char);
        // All faces of one file carry the same slot number; removing the file depends on it to
        // find its rows.
        EXPECT_EQ(f.slot, g_faces[first].slot);

        // A DC with a font object on exactly this face.
        const int16_t widest = static_cast<int16_t>(
            std::max(1, *std::max_element(o.advance.begin(), o.advance.end())) + 2);
        // The bitmap is two columns wider than the widest character, so pixels drawn past a cell
        // have somewhere to show. With a widest advance of 13 it has 15 columns. The max with 1
        // covers a face whose widths are all zero or less.
        const uint16_t hdc = memory_dc(widest, static_cast<int16_t>(o.pix_height), kUntouched);
        const uint16_t font = select_face(hdc, f.name, static_cast<int16_t>(f.pix_height));
        // Matching goes by name and height, and two faces of a file may share both. Writing the
        // index into the font object makes sure that the calls below use the row under test and
        // not its twin.
        w16_obj(font)->font.face = index;
        w16_SetTextColor(hdc, kBlack);
        w16_SetBkColor(hdc, kWhite);

        // TEXTMETRIC, as emulated memory holds it.
        const uint32_t tm = vm_addr(kTextSel, 0x2000);
        ASSERT_EQ(w16_GetTextMetrics(hdc, tm), 1);
        EXPECT_EQ(mem_rd16(tm + 0), o.pix_height);                            // tmHeight
        EXPECT_EQ(mem_rd16(tm + 2), o.ascent);                                // tmAscent
        EXPECT_EQ(mem_rd16(tm + 4), o.pix_height - o.ascent);                 // tmDescent
        EXPECT_EQ(mem_rd16(tm + 6), o.internal_leading);                      // tmInternalLeading
        EXPECT_EQ(mem_rd16(tm + 10), o.avg_width);                            // tmAveCharWidth
        EXPECT_EQ(mem_rd16(tm + 12), o.max_width);                            // tmMaxCharWidth
        EXPECT_EQ(mem_rd8(tm + 19), o.first_char);                            // tmFirstChar
        EXPECT_EQ(mem_rd8(tm + 20), o.last_char);                             // tmLastChar
        // The font file stores the default character relative to the first one, while TEXTMETRIC
        // holds the character itself: first 32 and stored 5 give 37. The sum is cut to a byte, as
        // the field is.
        EXPECT_EQ(mem_rd8(tm + 21), uint8_t(o.first_char + o.default_char));  // tmDefaultChar
        EXPECT_EQ(mem_rd8(tm + 23), o.pitch_and_family);                      // tmPitchAndFamily
        // Nine single-byte fields follow the eight words at the start, so the words after them lie
        // at odd offsets: overhang at 25, then the aspects at 27 and 29. The structure is 31 bytes
        // long without padding.
        EXPECT_EQ(mem_rd16(tm + 27), o.horiz_res);                            // tmDigitizedAspectX

        // Every character: its width and its pixels, drawn by TextOut.
        std::string all;
        int32_t sum = 0;
        // The counter is an int because the last character may be 255; a byte would wrap to 0
        // there and the loop would not end.
        for (int c = o.first_char; c <= o.last_char; ++c) {
            const size_t i = static_cast<size_t>(c - o.first_char);
            const char ch = static_cast<char>(c);
            // FreeType refuses the empty glyphs of some fonts (width 0, bits
            // at the end of the resource): nothing to draw.
            const int32_t advance = std::max(0, o.advance[i]);
            // A one-character string gives the width of that character by itself. The character is
            // in range here, so no default character takes its place.
            EXPECT_EQ(w16_font_width(index, &ch, 1), advance) << "character " << c;
            all.push_back(ch);
            sum += advance;
            GdiObject *bm = w16_obj_kind(w16_dc(hdc)->bitmap, kGdiBitmap);
            // Without this fill the pixels of the character before would remain, and a narrow
            // character after a wide one would seem to draw outside its cell.
            std::fill(bm->bitmap.pixels, bm->bitmap.pixels + widest * o.pix_height, kUntouched);
            ASSERT_EQ(w16_TextOut(hdc, 0, 0, text(std::string(1, ch)), 1), 1);
            // The same bitmap is read twice, once marking the ink pixels with '#' and once the
            // paper pixels. A pixel marked in neither still has the fill value.
            const std::vector<std::string> rows = dc_rows(hdc, kInk);
            const std::vector<std::string> paper = dc_rows(hdc, kPaper);
            std::vector<std::string> cell;
            bool only_cell = true;
            for (size_t y = 0; y < rows.size(); ++y) {
                // Rows are cut to the glyph's own width before they are compared, as the bitmap is
                // wider. An empty glyph gives a width of 0 and is not compared below.
                cell.push_back(rows[y].substr(0, o.glyph[i].empty() ? 0 : o.glyph[i][0].size()));
                for (size_t x = 0; x < rows[y].size(); ++x) {
                    const bool drawn = rows[y][x] == '#' || paper[y][x] == '#';
                    // The test works both ways: a column inside the advance must be ink or paper,
                    // and a column outside must be neither. With an advance of 5 in a bitmap 15
                    // wide, columns 0 to 4 must be drawn and 5 to 14 still hold the fill value.
                    if (drawn != (x < static_cast<size_t>(advance))) only_cell = false;
                }
            }
            if (!o.glyph[i].empty()) {
                EXPECT_EQ(cell, o.glyph[i]) << "character " << c;
            }
            EXPECT_TRUE(only_cell) << "character " << c << " drew outside its cell";
        }
        // GetTextExtent: the height and the sum of the widths.
        const uint32_t extent = w16_GetTextExtent(hdc, text(all), static_cast<int16_t>(all.size()));
        EXPECT_EQ(extent >> 16, o.pix_height);
        // The string has at most 256 characters, as both ends of the range are bytes, so it stays
        // below the 512 that GetTextExtent measures. The mask is needed because the width comes
        // back in the low word and loses its higher bits.
        EXPECT_EQ(extent & 0xFFFF, static_cast<uint32_t>(sum) & 0xFFFF);
        w16_DeleteDC(hdc);
    }
    // This file had one reference, so one removal drops its faces and the count must be back where
    // it started. Otherwise the next file of the same test would start from a wrong row.
    EXPECT_EQ(remove_font(name), 1);
    EXPECT_EQ(g_face_count, first);
}

TEST_F(FontFaces, WineFontsReadAsFreeTypeReadsThem) {
    const std::vector<std::string> names = zan_wine_fonts();
    ZAN_REQUIRE_ORACLE(!names.empty(), "the NE fonts in /usr/share/wine/fonts", "fonts-wine");
    for (const std::string &name : names) {
        expect_as_freetype_reads(read_bytes(std::string(kWineFontDir) + "/" + name), name);
    }
}

// A BDF of invented glyphs: characters 32 to 126, widths 3 to 9 and one of
// 13 (two column groups), `ascent` rows above the baseline and 3 below.
std::string invented_bdf(const std::string &family, int ascent) {
    // The 3 rows below the baseline match the FONT_DESCENT and the -3 offsets in the text, so an
    // ascent of 9 gives a height of 12 and 13 gives 16.
    const int height = ascent + 3;
    std::string s;
    char line[512];
    // The family name goes in twice, and snprintf would cut a header longer than 511 characters,
    // so the name has to be short. CHARS 95 has to agree with the loop below: 126 - 32 + 1.
    std::snprintf(line, sizeof line,
                  "STARTFONT 2.1\nFONT -zan-%s-Medium-R-Normal--%d-%d-96-96-P-60-ISO8859-1\n"
                  "SIZE %d 96 96\nFONTBOUNDINGBOX 13 %d 0 -3\nSTARTPROPERTIES 4\n"
                  "FAMILY_NAME \"%s\"\nFONT_ASCENT %d\nFONT_DESCENT 3\nDEFAULT_CHAR 63\n"
                  "ENDPROPERTIES\nCHARS 95\n",
                  family.c_str(), height, height * 10, height, height, family.c_str(), ascent);
    s += line;
    for (int c = 32; c <= 126; ++c) {
        // The remainder runs from 0 to 6, which gives the widths 3 to 9: 'A' is 65, 65 % 7 is 2,
        // so it is 5 wide. 'W' would get 6 and is set apart to have one clearly wider glyph.
        const int w = c == 'W' ? 13 : 3 + c % 7;
        std::snprintf(line, sizeof line,
                      "STARTCHAR c%d\nENCODING %d\nSWIDTH 500 0\nDWIDTH %d 0\nBBX %d %d 0 -3\n"
                      "BITMAP\n",
                      c, c, w, w, height);
        s += line;
        for (int y = 0; y < height; ++y) {
            uint32_t row = 0;
            for (int x = 0; x < w; ++x) {
                // The left column and the row just above the baseline are solid, and a diagonal
                // pattern that depends on the character fills the rest, so a swapped glyph or a
                // shifted row shows as a difference. The space stays blank.
                const bool on = c != ' ' && (x == 0 || (c + 3 * y + x) % 4 == 0 || y == ascent - 1);
                // Bit 15 is the leftmost pixel and a row is written as four hex digits, so widths
                // must not go above 16. For 'A' in row 0, x = 0 sets 0x8000 and x = 3 sets 0x1000
                // because 65 + 3 divides by 4: the row is 9000.
                if (on) row |= 0x8000u >> x;
            }
            std::snprintf(line, sizeof line, "%04X\n", row);
            s += line;
        }
        s += "ENDCHAR\n";
    }
    s += "ENDFONT\n";
    return s;
}

TEST_F(FontFaces, FontForgeFnt2FilesReadAsFreeTypeReadsThem) {
    ZAN_REQUIRE_PROGRAM("fontforge", "fontforge-nox");
    // The heights that come out are 12 and 16. Both files use the same family name, which does no
    // harm because one is removed again before the other is added.
    for (const int ascent : {9, 13}) {
        const std::string bdf = "test" + std::to_string(ascent) + ".bdf";
        const std::string fon = "TEST" + std::to_string(ascent) + ".FON";
        root.write(bdf, invented_bdf("Zantest", ascent));
        // The single quotes keep the shell from expanding $1 and $2, which belong to fontforge's
        // script and stand for the two paths that follow. The program's output is thrown away, so
        // the ASSERT prints the command to run by hand.
        const std::string command =
            "fontforge -quiet -lang=ff -c 'Open($1); Generate($2, \"fon\")' " + root.at(bdf) + " " +
            root.at(fon) + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::vector<uint8_t> file = read_bytes(root.at(fon));
        const std::vector<FtFace> ft = ft_read_faces(file);
        // These checks look at the input and not at our reader: they make sure that fontforge
        // wrote the kind of file this test is about. The size has to be asserted first because
        // ft[0] is used next.
        ASSERT_EQ(ft.size(), 1u);
        EXPECT_EQ(ft[0].version, 0x200);  // fontforge writes FNT 2.0
        EXPECT_EQ(ft[0].family, "Zantest");
        // The advances are indexed from the face's first character, not from 0.
        EXPECT_EQ(ft[0].advance['W' - ft[0].first_char], 13);
        expect_as_freetype_reads(file, fon);
    }
}

TEST_F(FontFaces, InventedFacesOfBothVersionsReadAsFreeTypeReadsThem) {
    FontSpec v2 = invented_face("Invent2", 12);
    // The two versions have different headers and character tables, and here they sit side by side
    // in one file, so the reader has to go by the version of each resource and not of the file.
    v2.version = 0x200;
    FontSpec v3 = invented_face("Invent3", 36);  // glyphs of up to four column groups
    FontSpec fixed = block_face("Blocks", 10, 8, 6);
    // In a font file the low bit of this byte means variable pitch. With 0x30 it is clear, which
    // fits a face whose characters are all 6 wide.
    fixed.pitch_and_family = 0x30;
    expect_as_freetype_reads(fon_file("INVENT", {v2, v3, fixed}), "INVENT.FON");
    expect_as_freetype_reads(system_font_file(), "VGASYS.FON");
    expect_as_freetype_reads(game_font_file(), "ZANFONT.FON");
}

// ---- Reading font files --------------------------------------------------------

// An NE font file made by the writer, then damaged.
struct DamageCase {
    const char *what;
    int32_t faces;  // the faces add_ne_fonts takes from it
    // A plain function pointer is enough because the lambdas in the table capture nothing; what
    // they need comes in as the file's bytes and the offsets the builder noted.
    void (*damage)(std::vector<uint8_t> &file, const NeLayout &layout);
};

// Words are little-endian. Both helpers use at(), so a wrong offset in a case throws instead of
// touching memory outside the vector.
uint32_t u16_at(const std::vector<uint8_t> &b, size_t at) {
    return b.at(at) | b.at(at + 1) << 8;
}
void set16(std::vector<uint8_t> &b, size_t at, uint32_t v) {
    b.at(at) = uint8_t(v);
    b.at(at + 1) = uint8_t(v >> 8);
}
// The file offset of font resource k (0-based; the font directory comes first).
size_t font_at(const std::vector<uint8_t> &b, const NeLayout &l, int k) {
    // The resource table begins with the alignment shift, and the offsets in its entries count
    // units of that size. With a shift of 4 an offset word of 0x30 means byte 0x300.
    const size_t shift = u16_at(b, l.resource_table);
    // Entry 0 is the font directory, hence the 1 + k. The word is widened before the shift, as the
    // result can go beyond 16 bits.
    return size_t(u16_at(b, l.resource_entry[1 + k])) << shift;
}

TEST_F(FontFaces, ReadingTakesOnlyWhatLiesInsideTheFile) {
    // Every case starts from the same file of three faces. Damage to one font resource must cost
    // that face alone and leave 2, while damage to the headers or the resource table, without
    // which no font can be found, leaves 0.
    const DamageCase cases[] = {
        {"as written", 3, [](std::vector<uint8_t> &, const NeLayout &) {}},
        {"64 bytes long", 0, [](std::vector<uint8_t> &b, const NeLayout &) { b.resize(64); }},
        {"no NE signature", 0,
         [](std::vector<uint8_t> &b, const NeLayout &l) { b[l.ne_offset] = 'X'; }},
        {"NE header beyond the end", 0,
         [](std::vector<uint8_t> &b, const NeLayout &) { set16(b, 0x3C, 0xFFF0); }},
        {"a vector font", 2,
         [](std::vector<uint8_t> &b, const NeLayout &l) { b[font_at(b, l, 1) + 66] |= 1; }},
        {"version 1.0", 2,
         [](std::vector<uint8_t> &b, const NeLayout &l) { set16(b, font_at(b, l, 0), 0x100); }},
        {"last character below the first", 2,
         [](std::vector<uint8_t> &b, const NeLayout &l) { b[font_at(b, l, 2) + 96] = 31; }},
        {"character table beyond the resource", 2,
         [](std::vector<uint8_t> &b, const NeLayout &l) {
             // An entry starts with the offset word and the length word comes 2 bytes after it.
             // Only the length is changed here, so the resource still starts in the right place.
             set16(b, l.resource_entry[3] + 2, 9);  // 144 bytes: a header, no table
         }},
        {"resource beyond the file", 2,
         [](std::vector<uint8_t> &b, const NeLayout &l) { set16(b, l.resource_entry[2], 0xFFF0); }},
        {"resource of 117 bytes", 2,
         [](std::vector<uint8_t> &b, const NeLayout &l) {
             // A length of 117 cannot be written in units of 16 bytes, so the table is changed to
             // count single bytes. The offsets and lengths of the fonts must then be multiplied by
             // 16 or they would point at the wrong places.
             set16(b, l.resource_table, 0);  // shift 0: lengths count bytes
             for (int k = 1; k <= 3; ++k) {
                 const size_t e = l.resource_entry[k];
                 set16(b, e, u16_at(b, e) << 4);
                 // The first two fonts keep their true length in bytes and must still be read; the
                 // third is cut to 117.
                 set16(b, e + 2, k == 3 ? 117 : u16_at(b, e + 2) << 4);
             }
         }},
        {"alignment shift of 40", 0,
         [](std::vector<uint8_t> &b, const NeLayout &l) { set16(b, l.resource_table, 40); }},
        {"type records cut by the end", 0,
         [](std::vector<uint8_t> &b, const NeLayout &l) { b.resize(l.resource_table + 12); }},
    };
    for (const DamageCase &c : cases) {
        SCOPED_TRACE(c.what);
        // The file is built anew for each case, so the damage of one does not carry over to the
        // next.
        NeBuilder b;
        b.set_flags(0x8000);
        // The directory holds two zero bytes and describes no font, yet the undamaged file must
        // give three faces: they come from the font resources themselves and not from the
        // directory.
        b.add_resource(NeResType::FontDir, "FONTDIR", {0, 0});
        for (uint16_t h : {10, 12, 14}) {
            FontSpec f = block_face("Cut", h, uint16_t(h - 2));
            b.add_resource(NeResType::Font, h, fnt_resource(f));
        }
        std::vector<uint8_t> file = b.build();
        // The layout is asked for after build(), as the offsets belong to the file that was just
        // written.
        c.damage(file, b.layout());
        // The reset empties the face table, so that the count below is the count of this case. It
        // runs inside log_of because without a system font it logs a message.
        log_of([] { w16_font_reset(); });
        EXPECT_EQ(add_ne_fonts(file.data(), uint32_t(file.size()), 3), c.faces);
        EXPECT_EQ(g_face_count, c.faces);
        for (int32_t i = 0; i < g_face_count; ++i) {
            // The slot is the number handed to add_ne_fonts, noted in each face it adds.
            EXPECT_EQ(g_faces[i].slot, 3);
            EXPECT_STREQ(g_faces[i].name, "Cut");
        }
    }
    log_of([] { w16_font_reset(); });
}

TEST_F(FontFaces, NamesStopAtTheirNulThirtyOneCharactersOrTheResourcesEnd) {
    FontSpec longer = block_face(std::string(40, 'N'), 10, 8);
    EXPECT_EQ(add_font("LONG.FON", fon_file("LONG", {longer})), 1);
    // The name field has 32 bytes and the last is kept for the NUL, so 31 of the 40 letters
    // remain.
    EXPECT_EQ(std::string(g_faces[0].name), std::string(31, 'N'));
    // A name that runs to the end of the resource without its NUL (lengths
    // in bytes: alignment shift 0).
    std::vector<uint8_t> fnt = fnt_resource(block_face("Endless", 10, 8));
    // The name is the last thing in the resource, so dropping one byte drops exactly its NUL.
    fnt.pop_back();
    NeBuilder b;
    b.set_flags(0x8000);
    // In a coarser unit the length would be rounded up, and bytes after the name would count as
    // part of the resource and could end the name.
    b.set_resource_shift(0);
    b.add_resource(NeResType::Font, 0x1234, fnt);
    const std::vector<uint8_t> file = b.build();
    EXPECT_EQ(add_ne_fonts(file.data(), uint32_t(file.size()), 5), 1);
    EXPECT_STREQ(g_faces[1].name, "Endless");
    // The resource id is kept with the face, here through a direct call with a slot number of the
    // test's choice.
    EXPECT_EQ(g_faces[1].res_id, 0x1234);
    EXPECT_EQ(g_faces[1].slot, 5);
}

TEST_F(FontFaces, AtMostSixtyFourFacesAreKept) {
    std::vector<FontSpec> faces;
    for (int i = 0; i < 40; ++i) faces.push_back(block_face("F" + std::to_string(i), 10, 8));
    EXPECT_EQ(add_font("A.FON", fon_file("A", faces)), 40);
    // Rows 0 to 39 belong to A.FON, so 24 of the 64 are free. The file is taken in part, not
    // refused, and the result counts the faces that found a row.
    EXPECT_EQ(add_font("B.FON", fon_file("B", faces)), 24);  // only rows that were free
    EXPECT_EQ(g_face_count, 64);
    EXPECT_EQ(add_font("C.FON", fon_file("C", faces)), 0);
    // B.FON starts at row 40, so row 63 holds its face 63 - 40 = 23.
    EXPECT_STREQ(g_faces[63].name, "F23");
}

// ---- The system font ---------------------------------------------------------------

TEST_F(FontFaces, TheSystemFontsFirstFaceIsRowZeroAndTheStockFontsUseIt) {
    // Without a system font -1 stands for no face, and the stock fonts hold the same value.
    EXPECT_EQ(w16_font_system_face(), -1);
    EXPECT_EQ(w16_font_face_of(w16_stock(kSystemFont)), -1);
    std::string log;
    std::vector<uint8_t> fon =
        fon_file("VGASYS", {invented_face("System", 16), invented_face("System", 20)});
    put_file("vgasys.fon", std::string(fon.begin(), fon.end()));
    // The order matters: the file is written, then the game files are reset so that it can be
    // found, then the font reset reads it, and last the GDI reset makes the stock fonts anew with
    // the face that now exists.
    host_gamefiles_reset();
    log = log_of([] { w16_font_reset(); });
    EXPECT_EQ(log, "");
    w16_gdi_reset();
    EXPECT_EQ(w16_font_system_face(), 0);
    EXPECT_EQ(g_face_count, 2);
    // The system font's faces take no slot in the table of added files, so RemoveFontResource has
    // nothing to find for them.
    EXPECT_EQ(g_faces[0].slot, -1);
    for (int stock : {kOemFixedFont, kAnsiFixedFont, kAnsiVarFont, kSystemFont, kDeviceDefaultFont,
                      kSystemFixedFont}) {
        const GdiObject *o = w16_obj(w16_stock(stock));
        EXPECT_EQ(o->font.face, 0);
        // The file has two System faces, 16 and 20 high. The stock fonts take the first, not the
        // taller.
        EXPECT_EQ(o->font.logfont.height, 16);
        EXPECT_STREQ(o->font.logfont.face_name, "System");
    }
    // A font file that is no font: the reset says so.
    put_file("vgasys.fon", "MZ not a font");
    // The file is still there but gives no face now. The reset must drop the two old faces as well
    // as log the message.
    host_gamefiles_reset();
    log = log_of([] { w16_font_reset(); });
    EXPECT_EQ(log,
              "w16: no system font (vgasys.fon); SYSTEM_FONT text uses the first added face\n");
    EXPECT_EQ(g_face_count, 0);
    EXPECT_EQ(w16_font_system_face(), -1);
}

TEST_F(FontFaces, WithoutFacesTheAccessorsReportZero) {
    const char t[] = "abc";
    EXPECT_EQ(w16_font_width(0, t, 3), 0);
    EXPECT_EQ(w16_font_height(5), 0);
    EXPECT_EQ(w16_font_ascent(-1), 0);
    EXPECT_EQ(w16_font_res_id(0), 0);
    W16LogFont lf;
    // A value that is not zero, to show that the call below clears the structure and does not just
    // leave it alone.
    lf.height = 9;
    w16_font_logfont(0, &lf);
    EXPECT_EQ(lf.height, 0);
    EXPECT_EQ(w16_font_match(lf), -1);
    const uint16_t hdc = w16_CreateCompatibleDC(0);
    EXPECT_EQ(w16_GetTextExtent(hdc, text("abc"), 3), 0u);
    const uint32_t tm = vm_addr(kTextSel, 0x2000);
    // 40 bytes are filled beforehand and 31 must come back as zeros. Byte 31 must still be 0xAA,
    // which shows that GetTextMetrics writes the 31 bytes of the structure and nothing after them.
    // It still reports success without a face.
    mem_fill(tm, 0xAA, 40);
    EXPECT_EQ(w16_GetTextMetrics(hdc, tm), 1);
    EXPECT_EQ(bytes_at(tm, 32), std::string(31, '\0') + "\xAA");
    // With a handle that is no DC the calls fail with 0, unlike the call above for a real DC that
    // has no face.
    EXPECT_EQ(w16_GetTextMetrics(0x3FFE, tm), 0);
    EXPECT_EQ(w16_GetTextExtent(0x3FFE, text("abc"), 3), 0u);
}

// ---- Metrics -----------------------------------------------------------------------

TEST_F(FontFaces, TextMetricAndLogFontLayOutTheFaceAsWin16Does) {
    // The fields get values that differ from one another where they can, so that two swapped
    // fields would show in the bytes below.
    FontSpec f = block_face("Metric", 13, 10);
    f.internal_leading = 3;
    f.external_leading = 1;
    f.weight = 700;
    f.italic = 1;
    f.underline = 1;
    f.strike_out = 1;
    f.char_set = 0xFF;
    f.pitch_and_family = 0x31;  // variable pitch, FF_MODERN
    f.vert_res = 72;
    f.horiz_res = 120;
    f.default_char = 5;
    f.break_char = 0;
    f.avg_width = 4;
    f.max_width = 6;
    FontSpec g = block_face("Fixed", 8, 6, 5);
    g.pitch_and_family = 0x20;  // fixed pitch, FF_SWISS
    ASSERT_EQ(add_font("METRIC.FON", fon_file("METRIC", {f, g})), 2);

    uint8_t tm[kTextMetricBytes];
    W16TextMetric m;
    w16_font_textmetric(0, &m);
    w16_font_textmetric_bytes(m, tm);
    // Some values are derived: the descent is 13 - 10 = 3, the weight 700 is 0x02BC with its low
    // byte first, and the default and break characters are 32 + 5 and 32 + 0. The horizontal
    // aspect comes before the vertical one.
    const uint8_t want[kTextMetricBytes] = {
        13,   0,    10,  0,  3,  0, 3, 0, 1, 0, 4, 0, 6, 0, 0xBC, 0x02,  // heights, widths, weight
        1,    1,    1,                // italic, underlined, struck
        32,   126,  37,  32,          // first, last, default, break
        0x31, 0xFF,                   // pitch and family, char set
        0,    0,    120, 0,  72, 0};  // overhang, aspects
    EXPECT_EQ(std::vector<uint8_t>(tm, tm + kTextMetricBytes),
              std::vector<uint8_t>(want, want + kTextMetricBytes));

    W16LogFont lf;
    w16_font_logfont(0, &lf);
    EXPECT_EQ(lf.height, 13);
    EXPECT_EQ(lf.width, 4);
    EXPECT_EQ(lf.weight, 700);
    EXPECT_EQ(lf.italic + lf.underline + lf.strike_out, 3);
    EXPECT_EQ(lf.char_set, 0xFF);
    EXPECT_EQ(lf.out_precision, 0);
    EXPECT_EQ(lf.clip_precision, 2);
    EXPECT_EQ(lf.quality, 1);
    // The pitch is coded differently on the two sides. In the file the low bit says variable or
    // not; in a LOGFONT the low bits are 1 for fixed and 2 for variable. So 0x31 becomes 0x32 and
    // 0x20 becomes 0x21, with the family in the high bits unchanged.
    EXPECT_EQ(lf.pitch_and_family, 0x32);  // VARIABLE_PITCH | FF_MODERN
    EXPECT_STREQ(lf.face_name, "Metric");
    w16_font_logfont(1, &lf);
    EXPECT_EQ(lf.pitch_and_family, 0x21);  // FIXED_PITCH | FF_SWISS
    // All 32 bytes are compared, so the rest of the name field must be zeros and not just end in
    // one NUL.
    EXPECT_EQ(std::string(lf.face_name, 32), std::string("Fixed") + std::string(27, '\0'));
    // The index rule: out of range means face 0.
    EXPECT_EQ(w16_font_height(64), 13);
    EXPECT_EQ(w16_font_height(-3), 13);
    EXPECT_EQ(w16_font_res_id(1), 2);
}

TEST_F(FontFaces, ExtentsSumTheWidthsOfTheMappedCharacters) {
    // Widths 2 + c % 5; characters 32 to 126, the default '?' (width 5).
    ASSERT_EQ(add_font("B.FON", fon_file("B", {block_face("B", 11, 9)})), 1);
    const uint16_t hdc = memory_dc(8, 8);
    select_face(hdc, "B", 11);
    struct Case {
        std::string text;
        int16_t count;
        uint32_t width;
    };
    // The height is reported even when no character is measured: a count of 0 gives 11 << 16. The
    // default '?' is 63, and 2 + 63 % 5 makes its width 5.
    const Case cases[] = {
        {"", 0, 0},
        {"AB", 0, 0},                                      // count 0: nothing measured
        {"AB", -4, 0},                                     // negative counts as 0
        {"AB", 2, (2 + 65 % 5) + (2 + 66 % 5)},            // 2 + 3
        {"A\x01\xC8", 3, (2 + 65 % 5) + 5 + 5},            // out of range: the default character
        {std::string(600, 'A'), 600, 512 * (2 + 65 % 5)},  // at most 512 characters
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 8));
        const uint32_t extent = w16_GetTextExtent(hdc, text(c.text), c.count);
        EXPECT_EQ(extent, 11u << 16 | c.width);
    }
    const char chars[] = "A\xFF";
    // The character 0xFF is negative where char is signed. It has to be read as 255, above the
    // last character 126, and so gets the width of the default: 2 for 'A' and 5 make 7.
    EXPECT_EQ(w16_font_width(0, chars, 2), 2 + 0 + 5);
    EXPECT_EQ(w16_font_width(0, chars, -1), 0);
}

TEST_F(FontFaces, ExtentsKeepTheLowSixteenBitsOfTheirWidth) {
    // 512 characters of 200 pixels: 102400 does not fit the low word.
    ASSERT_EQ(add_font("W.FON", fon_file("W", {block_face("W", 3, 2, 200)})), 1);
    const uint16_t hdc = memory_dc(8, 8);
    select_face(hdc, "W", 3);
    const std::string many(600, 'W');
    // 102400 - 65536 leaves 36864 in the low word. The high word must still be 3: the lost bit
    // must not be added to the height.
    EXPECT_EQ(w16_GetTextExtent(hdc, text(many), 600), 3u << 16 | (102400u & 0xFFFF));
    // These two counts lie on either side of the limit: 327 * 200 = 65400 still fits, and 328 *
    // 200 = 65600 leaves 64.
    EXPECT_EQ(w16_GetTextExtent(hdc, text(many), 327), 3u << 16 | (65400u & 0xFFFF));
    EXPECT_EQ(w16_GetTextExtent(hdc, text(many), 328), 3u << 16 | (65600u & 0xFFFF));
}

TEST_F(FontFaces, ADefaultCharacterOutsideTheRangeFallsBackToTheFirst) {
    FontSpec f = block_face("D", 10, 8);
    f.default_char = 200;  // 32 + 200 lies beyond the last character
    ASSERT_EQ(add_font("D.FON", fon_file("D", {f})), 1);
    const FontFace &face = g_faces[0];
    EXPECT_EQ(w16_font_map(face, 'A'), 'A');
    // Both sides of the range are tried: 10 lies below 32, and 127 is the first character above
    // 126. The default would be 232, which the face does not have either, so the first character
    // is used.
    EXPECT_EQ(w16_font_map(face, 10), 32);
    EXPECT_EQ(w16_font_map(face, 127), 32);
    // 32 + 255 is 287, or 31 when cut to a byte. Neither lies in the range 32 to 126, so the first
    // character must come out again.
    f.default_char = 255;  // 32 + 255 beyond 255 too
    ASSERT_EQ(add_font("E.FON", fon_file("E", {f})), 1);
    EXPECT_EQ(w16_font_map(g_faces[1], 0), 32);
}

// ---- Matching -------------------------------------------------------------------------

TEST_F(FontFaces, LogFontsMatchByNameAndHeight) {
    // Pixel heights and internal leadings: Alpha 10/1, 13/2, 16/4, Beta 12/0,
    // then Alpha 14/2 from a second file and an unnamed face.
    auto face = [](const std::string &name, uint16_t h, uint16_t il) {
        FontSpec f = block_face(name, h, uint16_t(h - 2));
        f.internal_leading = il;
        return f;
    };
    // The system face takes row 0, so the rows are: 1 to 3 Alpha 10, 13 and 16, 4 Beta, 5 Alpha
    // 14, 6 the unnamed face. The numbers in the cases below are these rows.
    use_system_font(fon_file("VGASYS", {face("System", 16, 3)}));
    ASSERT_EQ(add_font("ONE.FON", fon_file("ONE", {face("Alpha", 10, 1), face("Alpha", 13, 2),
                                                   face("Alpha", 16, 4), face("Beta", 12, 0)})),
              4);
    ASSERT_EQ(add_font("TWO.FON", fon_file("TWO", {face("Alpha", 14, 2), face("", 9, 0)})), 2);
    struct Case {
        const char *name;
        int16_t height;
        int32_t face;
    };
    // A positive height is compared with the pixel height and a negative one with the pixel height
    // less the internal leading. For -12 the Alphas give 9, 11, 12 and 12; rows 3 and 5 are
    // equally near, and row 5 wins with 14 pixels against 16 although it comes later.
    const Case cases[] = {
        {"Alpha", 0, 1},    // the first Alpha
        {"ALPHA", 13, 2},   // letters without case
        {"alpha", 12, 2},   // 13 is 1 away, 10 is 2 away
        {"Alpha", 15, 5},   // 14 and 16 both 1 away: the smaller pixel height
        {"Alpha", 100, 3},  // the tallest
        {"Alpha", -12, 5},  // character heights 9, 11, 12, 12: 14/2 before 16/4
        {"Alpha", -9, 1},   // 10 - 1
        {"Alpha", -1, 1},   // nearest is 9
        {"Beta", 1, 4},    {"Beta", -40, 4}, {"Gamma", 12, 0},  // no such face: the system face
        {"", 12, 6},  // an empty name finds only the unnamed face
        {"Alph", 10, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.height));
        W16LogFont lf;
        lf.height = c.height;
        lf.weight = 900;  // weight, italics, sets and pitch play no part
        lf.italic = 1;
        lf.char_set = 0xFF;
        // The copy leaves out the NUL and relies on a new W16LogFont having a name field full of
        // zeros.
        std::copy(c.name, c.name + std::strlen(c.name), lf.face_name);
        EXPECT_EQ(w16_font_match(lf), c.face);
    }
    // A name of 32 characters without a NUL matches no face.
    W16LogFont lf;
    std::fill(lf.face_name, lf.face_name + 32, 'A');
    // Row 0 is the system face, the same answer as for an unknown name.
    EXPECT_EQ(w16_font_match(lf), 0);
    // CreateFontIndirect keeps the LOGFONT and the face it matched.
    const uint16_t hdc = memory_dc(4, 4);
    const uint16_t font = select_face(hdc, "beta", 20);
    EXPECT_EQ(w16_font_face_of(font), 4);
    // A handle of another kind gives the system face and no error.
    EXPECT_EQ(w16_font_face_of(hdc), 0);  // not a font: the system face
    // Without the unnamed face an empty name finds no face, not the nearest
    // height of any name.
    EXPECT_EQ(remove_font("TWO.FON"), 1);
    W16LogFont unnamed;
    unnamed.height = 10;
    EXPECT_EQ(w16_font_match(unnamed), 0);
}

// ---- Adding and removing font files ----------------------------------------------------

TEST_F(FontFaces, AddingAFileTwiceCountsItAndRemovingItTwiceDropsIt) {
    const std::vector<uint8_t> two =
        fon_file("TWO", {block_face("T", 10, 8), block_face("T", 12, 10)});
    ASSERT_EQ(add_font("TWO.FON", two), 2);
    // The same file by another path: one more reference, not read again.
    put_file("TWO.FON", "overwritten: not read again");
    // The directory and the case of the letters do not count when a loaded file is looked up. The
    // result is still the file's 2 faces, although what is on the disk now holds none.
    EXPECT_EQ(w16_AddFontResource(text("C:\\ZAN\\two.fon")), 2);
    EXPECT_EQ(g_face_count, 2);
    EXPECT_EQ(g_font_files[0].refs, 2);
    EXPECT_EQ(remove_font("two.fon"), 1);
    EXPECT_EQ(g_face_count, 2);  // one reference left: the faces stay
    EXPECT_EQ(remove_font("TWO.FON"), 1);
    EXPECT_EQ(g_face_count, 0);
    EXPECT_EQ(g_font_files[0].used, 0);
    // Once the last reference is gone the name is unknown, so a further removal reports failure.
    EXPECT_EQ(remove_font("TWO.FON"), 0);  // held by no slot
}

TEST_F(FontFaces, RefusedFilesAddNothing) {
    std::vector<uint8_t> vector_font = fnt_resource(block_face("V", 10, 8));
    vector_font[66] = 1;  // dfType: vector
    put_file("EMPTY.FON", "");
    struct Case {
        const char *what;
        uint32_t path;
    };
    // The resource is well formed apart from its type, so this file is opened and read but yields
    // no face.
    EXPECT_EQ(add_font("VECTOR.FON", fon_file("VECTOR", {}, {vector_font})), 0);
    EXPECT_EQ(w16_AddFontResource(text("MISSING.FON")), 0);
    EXPECT_EQ(w16_AddFontResource(text("EMPTY.FON")), 0);
    EXPECT_EQ(w16_AddFontResource(0x0000'1234), 0);     // a handle, not a name
    EXPECT_EQ(w16_AddFontResource(text("C:\\")), 0);    // a directory
    EXPECT_EQ(w16_AddFontResource(text("A*.FON")), 0);  // no DOS name
    EXPECT_EQ(w16_RemoveFontResource(0x0000'1234), 0);
    EXPECT_EQ(g_face_count, 0);
    // No slot may stay taken by a file that gave nothing, or refused files would use up the eight
    // slots.
    for (const FontFile &f : g_font_files) EXPECT_EQ(f.used, 0);
}

TEST_F(FontFaces, ANinthFileIsRefusedWhileEightAreLoaded) {
    for (int i = 0; i < 8; ++i) {
        const std::string name = "F" + std::to_string(i) + ".FON";
        ASSERT_EQ(add_font(name, fon_file("F", {block_face("F" + std::to_string(i), 10, 8)})), 1);
    }
    EXPECT_EQ(add_font("NINTH.FON", fon_file("N", {block_face("N", 10, 8)})), 0);
    EXPECT_EQ(remove_font("F3.FON"), 1);
    // The file is already on the disk from the refused attempt, so it is added by its name. It
    // succeeds now because F3.FON has given up its slot.
    EXPECT_EQ(w16_AddFontResource(text("NINTH.FON")), 1);
    // Rows and slots part ways here: the table closed up to 7 faces, so the new one takes row 7,
    // while its file takes slot 3.
    EXPECT_EQ(g_faces[7].slot, 3);  // the freed slot
}

TEST_F(FontFaces, RemovingAFileClosesUpTheTableAndFontObjectsKeepTheirIndexes) {
    use_system_font(fon_file("VGASYS", {block_face("System", 16, 13)}));
    ASSERT_EQ(add_font("A.FON", fon_file("A", {block_face("A", 10, 8), block_face("A", 11, 9)})),
              2);
    ASSERT_EQ(add_font("B.FON", fon_file("B", {block_face("B", 12, 10)})), 1);
    const uint16_t hdc = memory_dc(4, 4);
    const uint16_t font_b = select_face(hdc, "B", 12);
    // The rows are System 0, the two faces of A.FON 1 and 2, and B 3.
    EXPECT_EQ(w16_font_face_of(font_b), 3);
    EXPECT_EQ(remove_font("A.FON"), 1);
    EXPECT_EQ(g_face_count, 2);
    EXPECT_STREQ(g_faces[1].name, "B");
    // The system face lies before the removed rows, so closing the gap does not move it.
    EXPECT_EQ(w16_font_system_face(), 0);
    // The font object still says 3, which the index rule reads as face 0.
    EXPECT_EQ(w16_font_face_of(font_b), 3);
    // Two faces are left, so index 3 is out of range and the text is measured with System, 16
    // high, although B itself is still loaded in row 1.
    EXPECT_EQ(w16_font_height(w16_font_face_of(font_b)), 16);
    EXPECT_EQ(w16_GetTextExtent(hdc, text("B"), 1) >> 16, 16u);
}

TEST_F(FontFaces, WithoutASystemFontTheFirstAddedFaceServesTheSystemFont) {
    ASSERT_EQ(add_font("A.FON", fon_file("A", {block_face("A", 10, 8)})), 1);
    const uint16_t hdc = memory_dc(4, 4);  // the stock system font: face -1
    EXPECT_EQ(w16_font_face_of(w16_stock(kSystemFont)), -1);
    // The index -1 is out of range too, and the index rule turns it into row 0, which is now the
    // added face: 10 high, and 'A' is 2 wide.
    EXPECT_EQ(w16_GetTextExtent(hdc, text("A"), 1), 10u << 16 | (2 + 65 % 5));
    // A name no face has gets the system face's index, which is none.
    W16LogFont lf;
    std::strcpy(lf.face_name, "Nope");
    EXPECT_EQ(w16_font_match(lf), -1);
}

// ---- EnumFontFamilies ----------------------------------------------------------------

// What the test procedure saw on each call.
struct EnumSeen {
    uint32_t ret;
    std::string face_name;
    int16_t lf_height;
    int16_t tm_height;
    uint8_t tm_trailing;  // byte 31 of the 32-byte TEXTMETRIC block
    int16_t font_type;
    uint32_t data;
    // The same argument read from the emulated stack, to be compared with the native parameter
    // before it: both ways a procedure can receive it must agree. The last argument lies nearest
    // to the return address, hence offset 0.
    uint32_t stacked_data;
    uint32_t scratch_top;
};
// The procedure is a plain function that knows nothing of the running test, so what it saw and
// when it should stop are kept in globals, which SetUp clears.
std::vector<EnumSeen> g_enum_seen;
int16_t g_enum_stop_after = 0;  // the call that answers 0 (0: never)

// The arguments take 14 bytes: two far pointers, a word and a long, 4 + 4 + 2 + 4. The second 14
// is what the procedure pops on return; the record after this one has 0 there, which makes it the
// faulty one.
constexpr FrameRecord FR_TEnumProc{0xFF500000, "TEnumProc",  14, 14, FrameKind::WinFar, 1, 1,
                                   0,          {0, 0, 0, 0}, 0,  0};
constexpr FrameRecord FR_TBadEnumProc{0xFF500100, "TBadEnumProc", 14, 0, FrameKind::WinFar, 1, 1,
                                      0,          {0, 0, 0, 0},   0,  0};

int16_t TEnumProc(uint32_t site, uint32_t logfont, uint32_t textmetric, int16_t font_type,
                  uint32_t data) {
    FrameGuard f(FR_TEnumProc, site);
    // One byte more than the field, and zeroed, so the name ends in a NUL even when all 32 bytes
    // are used. The name starts at byte 18 of the 50-byte LOGFONT.
    char name[33] = {};
    mem_read_bytes(logfont + 18, name, 32);
    g_enum_seen.push_back(EnumSeen{mem_rd32(f.addr(2)), name, int16_t(mem_rd16(logfont)),
                                   int16_t(mem_rd16(textmetric)), mem_rd8(textmetric + 31),
                                   font_type, data, f.arg32(0), w16_scratch_mark()});
    const bool stop = g_enum_stop_after != 0 && int(g_enum_seen.size()) == g_enum_stop_after;
    // The answer grows with each call, 101 for the first and 104 for the fourth, so the
    // enumeration's result tells which call's answer was passed on. Zero means stop.
    return ax(int16_t(stop ? 0 : 100 + g_enum_seen.size()));
}
int16_t TBadEnumProc(uint32_t site, uint32_t, uint32_t, int16_t, uint32_t) {
    FrameGuard f(FR_TBadEnumProc, site);
    return ax(int16_t{1});
}

class EnumFonts : public FontTest {
  protected:
    void SetUp() override {
        FontTest::SetUp();
        g_enum_seen.clear();
        g_enum_stop_after = 0;
        // A procedure is called through its emulated address, so that address must be registered
        // with the native function first. A failed ASSERT in SetUp keeps the test body from
        // running.
        ASSERT_EQ(disp_register_test(FR_TEnumProc.address, DispClass::FONTENUMPROC, 14, "TEnumProc",
                                     DispNative{.fontenumproc = TEnumProc}),
                  0);
        ASSERT_EQ(disp_register_test(FR_TBadEnumProc.address, DispClass::FONTENUMPROC, 14,
                                     "TBadEnumProc", DispNative{.fontenumproc = TBadEnumProc}),
                  0);
        use_system_font(fon_file("VGASYS", {block_face("System", 16, 13)}));
        // Two names differ only in case and count as one family, with faces in rows 1 and 3 and
        // another family between them.
        ASSERT_EQ(
            add_font("A.FON",
                     fon_file("A", {block_face("Znv00", 14, 11), block_face("Other", 10, 8),
                                    block_face("ZNV00", 18, 15), block_face("Znv01", 12, 10)})),
            4);
        hdc = memory_dc(4, 4);
        // A known stack pointer, so that a test can check that the calls left the stack as they
        // found it.
        cpu.sp = 0xC000;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const EnumSeen &s : g_enum_seen) out.push_back(s.face_name);
        return out;
    }
    uint16_t hdc = 0;
};

TEST_F(EnumFonts, WithoutAFamilyEachNameIsReportedOnceByItsFirstFace) {
    const uint32_t mark = w16_scratch_mark();
    // Five faces are loaded but ZNV00 repeats the name of row 1, so there are four calls and the
    // last answer, 104, is the result.
    EXPECT_EQ(w16_EnumFontFamilies(hdc, 0, FR_TEnumProc.address, 0x12345678), 104);
    EXPECT_EQ(names(), (std::vector<std::string>{"System", "Znv00", "Other", "Znv01"}));
    EXPECT_EQ(cpu.sp, 0xC000);
    EXPECT_EQ(w16_scratch_mark(), mark);  // the blocks went back
    ASSERT_EQ(g_enum_seen.size(), 4u);
    // The call for Znv00, whose height of 14 shows that the first of its two faces was reported
    // and not the one of 18.
    const EnumSeen &s = g_enum_seen[1];
    EXPECT_EQ(s.ret, 0xFFF00004u);
    EXPECT_EQ(s.lf_height, 14);
    EXPECT_EQ(s.tm_height, 14);
    EXPECT_EQ(s.tm_trailing, 0);  // the 32nd byte of the block stays zero
    EXPECT_EQ(s.font_type, 1);    // RASTER_FONTTYPE
    EXPECT_EQ(s.data, 0x12345678u);
    EXPECT_EQ(s.stacked_data, 0x12345678u);
    // Both blocks are still allocated while the procedure runs: 50 bytes of LOGFONT and 32 for the
    // TEXTMETRIC, one more than the structure needs.
    EXPECT_EQ(s.scratch_top, mark + 50 + 32);
}

TEST_F(EnumFonts, WithAFamilyEverySizeOfThatNameIsReported) {
    EXPECT_EQ(w16_EnumFontFamilies(hdc, text("znv00"), FR_TEnumProc.address, 0), 102);
    EXPECT_EQ(names(), (std::vector<std::string>{"Znv00", "ZNV00"}));
    EXPECT_EQ(g_enum_seen[1].lf_height, 18);
    g_enum_seen.clear();
    EXPECT_EQ(w16_EnumFontFamilies(hdc, text("Nothing"), FR_TEnumProc.address, 0), 0);
    // An empty name is not the same as a null pointer: null lists the families, while an empty
    // name looks for faces without a name, and none is loaded here.
    EXPECT_EQ(w16_EnumFontFamilies(hdc, text(""), FR_TEnumProc.address, 0), 0);
    EXPECT_TRUE(g_enum_seen.empty());
    // A family name is read up to 32 characters: a longer one matches nothing.
    EXPECT_EQ(w16_EnumFontFamilies(hdc, text(std::string(40, 'S')), FR_TEnumProc.address, 0), 0);
}

TEST_F(EnumFonts, AnAnswerOfZeroEndsTheEnumeration) {
    g_enum_stop_after = 1;
    EXPECT_EQ(w16_EnumFontFamilies(hdc, 0, FR_TEnumProc.address, 0), 0);
    EXPECT_EQ(g_enum_seen.size(), 1u);
    // The second count shows that the procedure was not called at all for a handle that is no DC.
    EXPECT_EQ(w16_EnumFontFamilies(0x3FFE, 0, FR_TEnumProc.address, 0), 0);  // no DC
    EXPECT_EQ(g_enum_seen.size(), 1u);
}

TEST_F(EnumFonts, AnExhaustedScratchSegmentEndsItWithTheResultSoFar) {
    // Room for a LOGFONT (50 bytes) but not for the TEXTMETRIC after it. The
    // blocks go back after each call, so only the first face can find the
    // segment full: the result so far is 0.
    w16_scratch_alloc(0x10000 - 60);
    const uint32_t mark = w16_scratch_mark();
    std::string log =
        log_of([&] { EXPECT_EQ(w16_EnumFontFamilies(hdc, 0, FR_TEnumProc.address, 0), 0); });
    EXPECT_TRUE(g_enum_seen.empty());
    // The LOGFONT block that did fit must be given back on this path as well.
    EXPECT_EQ(w16_scratch_mark(), mark);
    EXPECT_EQ(log, "w16: platform scratch selector exhausted\n");
}

TEST_F(EnumFonts, AProcedureThatDoesNotPopItsArgumentsStopsTheProgram) {
    // The procedure leaves its 14 bytes on the stack. The program is stopped, as every later use
    // of the stack would be off by that much, and the value reported is the address of the
    // procedure at fault.
    HostStopped s = EXPECT_FAULT(w16_EnumFontFamilies(hdc, 0, FR_TBadEnumProc.address, 0), 7);
    EXPECT_EQ(s.text, "font enumeration procedure did not pop its 14 argument bytes");
    EXPECT_EQ(s.value, FR_TBadEnumProc.address);
}

TEST_F(EnumFonts, TheGameFontFileGivesTwentyOneNamesAfterTheSystemFace) {
    // This starts the table again: the faces SetUp added are gone, as the count below has room for
    // System and the game's faces alone.
    use_system_font(system_font_file());
    ASSERT_EQ(add_font(kGameFontFile, game_font_file()), kGameFontFaces);
    hdc = memory_dc(4, 4);
    // The result is 100 plus the number of calls. It holds only if no two game faces share a name,
    // since a repeated name would be skipped.
    EXPECT_EQ(w16_EnumFontFamilies(hdc, 0, FR_TEnumProc.address, 0), 100 + 1 + kGameFontFaces);
    ASSERT_EQ(g_enum_seen.size(), size_t(1 + kGameFontFaces));
    EXPECT_EQ(g_enum_seen[0].face_name, "System");
    EXPECT_EQ(g_enum_seen[0].lf_height, 16);
    // The faces are reported in table order, which is the order of the file, so call 1 + k belongs
    // to entry k of the expected heights.
    for (int k = 0; k < kGameFontFaces; ++k) {
        EXPECT_EQ(g_enum_seen[1 + k].face_name.substr(0, 3), kGameFontPrefix);
        EXPECT_EQ(g_enum_seen[1 + k].lf_height, kGameFontHeights[k]);
    }
}

}  // namespace font_test_cpp
