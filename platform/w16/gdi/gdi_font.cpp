#include "platform/w16/gdi/gdi_font.h"

#include <cstdlib>
#include <cstring>

#include "core/gen/zan_dispatch.h"
#include "platform/host/host.h"
#include "platform/host/host_files.h"
#include "platform/host/host_gamefiles.h"
#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_fault.h"
#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_scratch.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/kernel/dos_services.h"
#include "res/load_le.h"

FontFace g_faces[kFontFaceMax];
int32_t g_face_count = 0;
int32_t g_system_face = 0;
FontFile g_font_files[kFontFileMax];

namespace {

// The return address a font-enumeration procedure is called with.
constexpr uint32_t kFontEnumReturn = 0xFFF0'0004;
constexpr int16_t kRasterFontType = 1;
constexpr uint32_t kFntMinBytes = 118;  // a version 2.0 header
constexpr uint16_t kRtFont = 0x8008;
constexpr int32_t kTextMax = 512;

// ASCII letters compared without case; 1 when the two texts are equal.
int font_name_equal(const char *a, const char *b) {
    for (;; ++a, ++b) {
        char ca = *a, cb = *b;
        if (ca >= 'a' && ca <= 'z') ca = static_cast<char>(ca - 32);
        if (cb >= 'a' && cb <= 'z') cb = static_cast<char>(cb - 32);
        if (ca != cb) return 0;
        if (ca == 0) return 1;
    }
}

// Examines one font resource (offset and length inside the file): true with
// the face's row in `f` when it is a raster face of version 2.0 or 3.0 whose
// character table fits.
bool font_read_face(const uint8_t *res, uint32_t length, int32_t slot, uint16_t res_id,
                    FontFace &f) {
    const uint16_t version = load16le(res);
    if (version != kFntVersion2 && version != kFntVersion3) return false;
    if ((load16le(res + 66) & 1) != 0) return false;  // dfType: a vector font
    const uint8_t first = res[95], last = res[96];
    if (last < first) return false;
    const uint32_t table = version == kFntVersion2 ? 118 : 148;
    const uint32_t entry = version == kFntVersion2 ? 4 : 6;
    if (uint64_t{table} + uint64_t{entry} * (last - first + 2) > length) return false;

    f = FontFace{};
    f.data = res;
    f.length = length;
    f.slot = slot;
    f.version = version;
    f.points = load16le(res + 68);
    f.vert_res = load16le(res + 70);
    f.horiz_res = load16le(res + 72);
    f.ascent = load16le(res + 74);
    f.internal_leading = load16le(res + 76);
    f.external_leading = load16le(res + 78);
    f.italic = res[80];
    f.underline = res[81];
    f.strike_out = res[82];
    f.weight = load16le(res + 83);
    f.char_set = res[85];
    f.pix_width = load16le(res + 86);
    f.pix_height = load16le(res + 88);
    f.pitch_and_family = res[90];
    f.avg_width = load16le(res + 91);
    f.max_width = load16le(res + 93);
    f.first_char = first;
    f.last_char = last;
    f.default_char = res[97];
    f.break_char = res[98];
    f.table_offset = table;
    f.entry_size = entry;
    f.res_id = static_cast<uint16_t>(res_id & 0x7FFF);
    // The face name: at most 31 characters, up to a NUL or the resource's end.
    const uint32_t at = load32le(res + 105);
    for (uint32_t i = 0; i < 31 && uint64_t{at} + i < length && res[at + i] != 0; ++i) {
        f.name[i] = static_cast<char>(res[at + i]);
    }
    return true;
}

// The face of a live DC: its font object's, else the system face.
int32_t font_dc_face(const DcRecord *d) {
    return w16_font_face_of(d->font);
}

// The slot that holds the canonical name of a DOS path, with the name; -1
// and an empty name when the path is a handle rather than a name or does
// not resolve, -2 when it resolves but no slot holds it.
int32_t font_file_slot(uint32_t path, char (&name)[16]) {
    name[0] = 0;
    if (path < 0x10000) return -1;
    if (dos_canonical(path, name, sizeof name) != 0) {
        name[0] = 0;
        return -1;
    }
    for (int32_t i = 0; i < kFontFileMax; ++i) {
        if (g_font_files[i].used && std::strcmp(g_font_files[i].name, name) == 0) return i;
    }
    return -2;
}

int32_t font_faces_of_slot(int32_t slot) {
    int32_t n = 0;
    for (int32_t i = 0; i < g_face_count; ++i) n += g_faces[i].slot == slot ? 1 : 0;
    return n;
}

// Reads a whole file of the data folder into a new block; null when it
// cannot be opened, is empty, is larger than a font file can be or cannot
// be read whole.
uint8_t *font_read_file(const char *name, int32_t *size) {
    const int32_t file = host_file_open(name, 0, 0, 0);
    if (file < 0) return nullptr;
    const int32_t n = host_file_size(file);
    if (n <= 0 || static_cast<uint32_t>(n) > kFontFileBytesMax) {
        host_file_close(file);
        return nullptr;
    }
    uint8_t *data = static_cast<uint8_t *>(host_alloc(static_cast<uint64_t>(n)));
    int32_t done = 0;
    while (done < n) {
        const int32_t got = host_file_read(file, data + done, static_cast<uint32_t>(n - done));
        if (got <= 0) break;
        done += got;
    }
    host_file_close(file);
    if (done != n) {
        host_free(data);
        return nullptr;
    }
    *size = n;
    return data;
}

}  // namespace

void w16_font_reset() {
    for (FontFile &f : g_font_files) {
        host_free(f.data);
        f = FontFile{};
    }
    for (FontFace &f : g_faces) f = FontFace{};
    g_face_count = 0;
    g_system_face = 0;
    uint32_t length = 0;
    const uint8_t *bytes = host_system_font(&length);
    if (bytes != nullptr && add_ne_fonts(bytes, length, -1) > 0) {
        g_system_face = 1;
    } else {
        host_log("w16: no system font (vgasys.fon); SYSTEM_FONT text uses the first added face");
    }
}

int32_t ne_font_faces(const uint8_t *bytes, uint32_t length, int32_t slot, FontFace *out,
                      int32_t room) {
    // 1. The NE header.
    if (bytes == nullptr || length <= 63) return 0;
    const uint64_t ne = load32le(bytes + 0x3C);
    if (ne + 64 > length || bytes[ne] != 'N' || bytes[ne + 1] != 'E') return 0;
    // 2. The resource table: the alignment shift, then type records.
    const uint64_t table = ne + load16le(bytes + ne + 0x24);
    if (table + 2 > length) return 0;
    const uint32_t shift = load16le(bytes + table);
    int32_t found = 0;
    uint64_t at = table + 2;
    for (;;) {
        if (at + 2 > length) break;
        const uint32_t type = load16le(bytes + at);
        if (type == 0) break;
        if (at + 8 > length) break;
        const uint32_t count = load16le(bytes + at + 2);
        at += 8;
        for (uint32_t i = 0; i < count; ++i, at += 12) {
            if (at + 12 > length) return found;
            if (type != kRtFont) continue;
            // 3. A font resource inside the file, long enough for a header,
            // with a row free.
            if (shift >= 32) continue;
            const uint64_t offset = uint64_t{load16le(bytes + at)} << shift;
            const uint64_t size = uint64_t{load16le(bytes + at + 2)} << shift;
            if (offset + size > length || size < kFntMinBytes) continue;
            if (found >= room) continue;
            // 4. The row.
            if (font_read_face(bytes + offset, static_cast<uint32_t>(size), slot,
                               load16le(bytes + at + 6), out[found]))
                ++found;
        }
    }
    return found;
}

int32_t add_ne_fonts(const uint8_t *bytes, uint32_t length, int32_t slot) {
    const int32_t added =
        ne_font_faces(bytes, length, slot, g_faces + g_face_count, kFontFaceMax - g_face_count);
    g_face_count += added;
    return added;
}

int32_t w16_font_system_face() {
    return g_system_face ? 0 : -1;
}

const FontFace *w16_font_at(int32_t face) {
    if (g_face_count == 0) return nullptr;
    return &g_faces[face < 0 || face >= g_face_count ? 0 : face];
}

int16_t w16_AddFontResource(uint32_t path) {
    // 1. The host file name of the DOS path.
    char name[16];
    const int32_t held = font_file_slot(path, name);
    if (held == -1) return 0;
    // 2. A file added before: one more reference, no second reading.
    if (held >= 0) {
        ++g_font_files[held].refs;
        return static_cast<int16_t>(font_faces_of_slot(held));
    }
    // 3. The first free slot takes the file when it adds at least one face.
    int32_t slot = -1;
    for (int32_t i = 0; i < kFontFileMax && slot < 0; ++i) {
        if (!g_font_files[i].used) slot = i;
    }
    if (slot < 0) return 0;
    int32_t size = 0;
    uint8_t *data = font_read_file(name, &size);
    if (data == nullptr) return 0;
    const int32_t added = add_ne_fonts(data, static_cast<uint32_t>(size), slot);
    if (added == 0) {
        host_free(data);
        return 0;
    }
    FontFile &f = g_font_files[slot];
    f.used = 1;
    std::memcpy(f.name, name, sizeof f.name);
    f.data = data;
    f.size = size;
    f.refs = 1;
    return static_cast<int16_t>(added);
}

int16_t w16_RemoveFontResource(uint32_t path) {
    char name[16];
    const int32_t slot = font_file_slot(path, name);
    if (slot < 0) return 0;
    FontFile &f = g_font_files[slot];
    if (--f.refs > 0) return 1;
    // The last reference: the file's faces go, the others close up in order.
    int32_t kept = 0;
    for (int32_t i = 0; i < g_face_count; ++i) {
        if (g_faces[i].slot != slot) g_faces[kept++] = g_faces[i];
    }
    for (int32_t i = kept; i < g_face_count; ++i) g_faces[i] = FontFace{};
    g_face_count = kept;
    if (g_face_count == 0 || g_faces[0].slot != -1) g_system_face = 0;
    host_free(f.data);
    f = FontFile{};
    return 1;
}

int32_t w16_font_width(int32_t face, const char *text, int32_t length) {
    const FontFace *f = w16_font_at(face);
    if (f == nullptr || length <= 0) return 0;
    int32_t width = 0;
    for (int32_t i = 0; i < length; ++i) {
        width += w16_font_char_width(*f, w16_font_map(*f, static_cast<uint8_t>(text[i])));
    }
    return width;
}

int32_t w16_font_height(int32_t face) {
    const FontFace *f = w16_font_at(face);
    return f != nullptr ? f->pix_height : 0;
}

int32_t w16_font_ascent(int32_t face) {
    const FontFace *f = w16_font_at(face);
    return f != nullptr ? f->ascent : 0;
}

int32_t w16_font_res_id(int32_t face) {
    const FontFace *f = w16_font_at(face);
    return f != nullptr ? f->res_id : 0;
}

int32_t w16_font_face_of(uint16_t hfont) {
    const GdiObject *o = w16_obj_kind(hfont, kGdiFont);
    return o != nullptr ? o->font.face : w16_font_system_face();
}

void w16_font_textmetric(int32_t face, W16TextMetric *out) {
    *out = W16TextMetric{};
    const FontFace *f = w16_font_at(face);
    if (f == nullptr) return;
    out->height = static_cast<int16_t>(f->pix_height);
    out->ascent = static_cast<int16_t>(f->ascent);
    out->descent = static_cast<int16_t>(f->pix_height - f->ascent);
    out->internal_leading = static_cast<int16_t>(f->internal_leading);
    out->external_leading = static_cast<int16_t>(f->external_leading);
    out->ave_char_width = static_cast<int16_t>(f->avg_width);
    out->max_char_width = static_cast<int16_t>(f->max_width);
    out->weight = static_cast<int16_t>(f->weight);
    out->italic = f->italic;
    out->underlined = f->underline;
    out->struck_out = f->strike_out;
    out->first_char = f->first_char;
    out->last_char = f->last_char;
    out->default_char = static_cast<uint8_t>(f->first_char + f->default_char);
    out->break_char = static_cast<uint8_t>(f->first_char + f->break_char);
    out->pitch_and_family = f->pitch_and_family;
    out->char_set = f->char_set;
    out->overhang = 0;
    out->digitized_aspect_x = static_cast<int16_t>(f->horiz_res);
    out->digitized_aspect_y = static_cast<int16_t>(f->vert_res);
}

void w16_font_textmetric_bytes(const W16TextMetric &tm, uint8_t out[kTextMetricBytes]) {
    const int16_t words_head[8] = {
        tm.height,           tm.ascent,         tm.descent,        tm.internal_leading,
        tm.external_leading, tm.ave_char_width, tm.max_char_width, tm.weight};
    std::memcpy(out, words_head, 16);
    const uint8_t bytes[9] = {tm.italic,     tm.underlined,       tm.struck_out,
                              tm.first_char, tm.last_char,        tm.default_char,
                              tm.break_char, tm.pitch_and_family, tm.char_set};
    std::memcpy(out + 16, bytes, 9);
    const int16_t words_tail[3] = {tm.overhang, tm.digitized_aspect_x, tm.digitized_aspect_y};
    std::memcpy(out + 25, words_tail, 6);
}

void w16_font_logfont(int32_t face, W16LogFont *out) {
    *out = W16LogFont{};
    const FontFace *f = w16_font_at(face);
    if (f == nullptr) return;
    out->height = static_cast<int16_t>(f->pix_height);
    out->width = static_cast<int16_t>(f->avg_width);
    out->weight = static_cast<int16_t>(f->weight);
    out->italic = f->italic;
    out->underline = f->underline;
    out->strike_out = f->strike_out;
    out->char_set = f->char_set;
    out->out_precision = 0;
    out->clip_precision = 2;
    out->quality = 1;
    // The file's bit 0 means variable pitch; LOGFONT says VARIABLE_PITCH (2)
    // or FIXED_PITCH (1) in its low bits, the family bits kept.
    out->pitch_and_family = static_cast<uint8_t>((f->pitch_and_family & 0xF1) + 1);
    std::memcpy(out->face_name, f->name, sizeof out->face_name);
}

int32_t w16_font_match(const W16LogFont &logfont) {
    if (g_face_count == 0) return w16_font_system_face();
    char wanted[33] = {};
    for (int i = 0; i < 32 && logfont.face_name[i] != 0; ++i) wanted[i] = logfont.face_name[i];
    const int32_t height = logfont.height;
    int32_t best = -1;
    int32_t best_diff = 0;
    for (int32_t i = 0; i < g_face_count; ++i) {
        const FontFace &f = g_faces[i];
        if (!font_name_equal(f.name, wanted)) continue;
        if (height == 0) return i;
        const int32_t have = height > 0 ? f.pix_height : f.pix_height - f.internal_leading;
        const int32_t diff = std::abs(have - std::abs(height));
        if (best < 0 || diff < best_diff ||
            (diff == best_diff && f.pix_height < g_faces[best].pix_height)) {
            best = i;
            best_diff = diff;
        }
    }
    return best >= 0 ? best : w16_font_system_face();
}

uint32_t w16_GetTextExtent(uint16_t hdc, uint32_t text, int16_t count) {
    const DcRecord *d = w16_dc(hdc);
    if (d == nullptr) return 0;
    const int32_t n = count <= 0 ? 0 : count > kTextMax ? kTextMax : count;
    char chars[kTextMax];
    mem_read_bytes(text, chars, static_cast<uint32_t>(n));
    const int32_t face = font_dc_face(d);
    if (w16_font_at(face) == nullptr) return 0;
    const uint32_t width = static_cast<uint16_t>(w16_font_width(face, chars, n));
    return static_cast<uint32_t>(w16_font_height(face)) << 16 | width;
}

int16_t w16_GetTextMetrics(uint16_t hdc, uint32_t textmetric) {
    const DcRecord *d = w16_dc(hdc);
    if (d == nullptr) return 0;
    W16TextMetric tm;
    w16_font_textmetric(font_dc_face(d), &tm);
    uint8_t bytes[kTextMetricBytes];
    w16_font_textmetric_bytes(tm, bytes);
    mem_write_bytes(textmetric, bytes, kTextMetricBytes);
    return 1;
}

int16_t w16_EnumFontFamilies(uint16_t hdc, uint32_t family, uint32_t procedure, int32_t data) {
    // 1, 2. A live DC; the family name, when one is given.
    if (w16_dc(hdc) == nullptr) return 0;
    char wanted[33] = {};
    if (family != 0) {
        for (int i = 0; i < 32; ++i) {
            const uint8_t c = mem_rd8(fp_add(family, i));
            if (c == 0) break;
            wanted[i] = static_cast<char>(c);
        }
    }
    // 3. The faces in table order (the callback may add or remove files:
    // the count is read again at each step).
    int16_t result = 0;
    for (int32_t i = 0; i < g_face_count; ++i) {
        const FontFace &f = g_faces[i];
        if (family != 0) {
            if (!font_name_equal(f.name, wanted)) continue;
        } else {
            bool seen = false;
            for (int32_t k = 0; k < i && !seen; ++k)
                seen = font_name_equal(g_faces[k].name, f.name);
            if (seen) continue;
        }
        // 4. Its LOGFONT and TEXTMETRIC in the scratch segment.
        const uint32_t mark = w16_scratch_mark();
        const uint32_t lf_at = w16_scratch_alloc(sizeof(W16LogFont));
        const uint32_t tm_at = lf_at != 0 ? w16_scratch_alloc(32) : 0;
        if (tm_at == 0) {
            w16_scratch_release(mark);
            return result;
        }
        W16LogFont lf;
        w16_font_logfont(i, &lf);
        mem_write_bytes(lf_at, &lf, sizeof lf);
        W16TextMetric tm;
        w16_font_textmetric(i, &tm);
        uint8_t tm_bytes[kTextMetricBytes];
        w16_font_textmetric_bytes(tm, tm_bytes);
        mem_write_bytes(tm_at, tm_bytes, kTextMetricBytes);
        // 5. The call, as Windows makes it: the callee pops its 14 bytes.
        const uint16_t sp = cpu.sp;
        stk_push32(lf_at);
        stk_push32(tm_at);
        stk_push16(static_cast<uint16_t>(kRasterFontType));
        stk_push32(static_cast<uint32_t>(data));
        result = disp_call_FONTENUMPROC(procedure, kFontEnumReturn, lf_at, tm_at, kRasterFontType,
                                        static_cast<uint32_t>(data));
        if (cpu.sp != sp) {
            vm_fault(FaultKind::NotPopped, procedure,
                     "font enumeration procedure did not pop its 14 argument bytes");
        }
        // 6. The blocks go back; a result of 0 ends the enumeration.
        w16_scratch_release(mark);
        if (result == 0) return 0;
    }
    return result;
}
