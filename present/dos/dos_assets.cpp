/*
 * Loads the DOS asset set into one global, g_assets, and answers lookups from it. pdos_assets_open
 * clears the old set, reads and checks the files against the pin rows in use, then unpacks the
 * executable, resolves the data tables, parses the fonts and texts, decodes the pictures and opens
 * the sprite store, in an order where later steps use the results of earlier ones. The first
 * failure stops the chain, empties the set and leaves only a status, a row and a message. The data
 * accessors refuse to answer until the whole chain has succeeded, and the pointers they hand out
 * belong to the set, so they end with pdos_assets_close.
 */
#include "present/dos/dos_assets.h"

#include <cstdio>
#include <cstring>

#include "platform/host/host_gamefiles.h"
#include "res/load_le.h"
#include "res/sha256.h"

// The rows of dos_pins.tsv with the digests of the build's ZAN_DOS_PINS list
// (present/CMakeLists.txt writes them out).
const PinnedFile pdos_pins[kDosPinRows] = {
#include "dos_pins_rows.inc"
};
#include "dos_pins_derived.inc"

namespace {

constexpr uint32_t kNameMax = 64, kReasonMax = 80;  // of a failing table's detail
constexpr char kNotFound[] =
    "Zanovia for DOS was not found (ZanDos.zip, Zan-Dos.zip, Zan_Dos.zip or a ZanDos folder "
    "beside the zan64 program, or --dos-data).";

// The count may differ from kDosPinRows once pdos_pins_use has replaced the rows, while the
// RowData array keeps its fixed size. That is why loops and lookups here test a row against both
// limits.
struct PinsInUse {
    const PinnedFile *rows = pdos_pins;
    int32_t count = kDosPinRows;
    const PinnedFile *root = &pdos_derived_root;
    const PinnedFile *reloc = &pdos_derived_reloc;
};
PinsInUse g_pins;

struct RowData {
    HostPtr<uint8_t[]> bytes;  // kept for every kind but pictures and palettes
    uint32_t size;
    DosPicture pic;
    HostPtr<uint8_t[]> pixels;
    TextLines lines;
    TextSections sections;
};

// Members without an initialiser still start as zero or null: static storage does it at program
// start, and Assets{} does it in pdos_assets_close. pdos_table relies on this to recognise a table
// that was not resolved.
struct Assets {
    int32_t status = kAssetsNoSource;
    int32_t failed = -1;
    char message[kDosMessageMax + 1] = {};
    // Set only after the last loading step, so a half-built set is not served. The loading steps
    // therefore use g_assets directly instead of the public accessors.
    bool open = false;
    RowData rows[kDosPinRows];
    // The row that supplied the executable. read_exe changes it when the unpacked form is used,
    // and unpack, images and resolve_tables follow it.
    int32_t exe_row = kDosRowExe;
    UnpackedImage image;
    OverlayRecord overlays[kDosOverlays + 1];
    // Borrowed from the bytes of the driver's row, just past its MZ header, so those bytes must be
    // kept as long as the set is open.
    const uint8_t *driver = nullptr;
    uint32_t driver_length = 0;
    const uint8_t *tables[kDosTables];
    uint32_t table_length[kDosTables];
    DosFontSet fonts;
    bool shapes = false;
};
Assets g_assets;

// Kept outside g_assets, with its own copy of the detail text, because pdos_assets_close wipes the
// set before compose writes the message.
struct Failure {
    int32_t kind;
    int32_t row;
    char detail[kDosMessageMax + 1];
};

// Appends within a buffer of kDosMessageMax + 1 bytes, which must already hold a terminated
// string. With 700 characters present, 68 bytes remain, so at most 67 more characters and the zero
// fit; a longer piece is cut.
void append(char *out, const char *piece) {
    const size_t n = std::strlen(out);
    std::snprintf(out + n, kDosMessageMax + 1 - n, "%s", piece);
}

// Must run after the failed set has been closed, since closing clears the message it writes. The
// text depends on the failure kind, and only the undecodable and table kinds use the detail.
void compose(const Failure &f) {
    char *m = g_assets.message;
    m[0] = 0;
    int32_t count = 0;
    const PinnedFile *rows = pdos_pins_rows(&count);
    const char *name = f.row >= 0 && f.row < count && f.row < kDosPinRows ? rows[f.row].name : "?";
    const char *where = host_dos_where();
    switch (f.kind) {
        case kAssetsNoSource:
            append(m, kNotFound);
            break;
        case kAssetsMissing:
            for (const char *p :
                 {"The DOS graphics profile needs ", name, ", which ", where, " does not hold."})
                append(m, p);
            break;
        case kAssetsSize:
        case kAssetsDigest:
            for (const char *p : {name, " in ", where,
                                  " is not the file zan64 knows (its size or SHA-256 differs)."})
                append(m, p);
            break;
        case kAssetsUnreadable:
            for (const char *p : {name, " in ", where, " cannot be read."}) append(m, p);
            break;
        case kAssetsUndecodable:
            for (const char *p : {name, " in ", where, " cannot be decoded (", f.detail, ")."})
                append(m, p);
            break;
        default:
            for (const char *p :
                 {name, " in ", where, " does not hold the data table ", f.detail, "."})
                append(m, p);
            break;
    }
}

// Reads one pinned row into the set: 0, or the failure kind.
int32_t read_row(int32_t row) {
    int32_t count = 0;
    const PinnedFile *rows = pdos_pins_rows(&count);
    if (row >= count) return kAssetsMissing;
    const PinnedFile &pin = rows[row];
    RowData &d = g_assets.rows[row];
    // A row of size 0 still gets a one-byte buffer, so the read has a real address to work with.
    HostPtr<uint8_t[]> buf = host_new_array<uint8_t>(pin.size ? pin.size : 1);
    switch (host_dos_read(pin.name, buf.get(), pin.size)) {
        case 0:
            break;
        case 1:
            return kAssetsNoSource;
        case 2:
            return kAssetsMissing;
        case 3:
            return kAssetsSize;
        default:
            return kAssetsUnreadable;
    }
    // The row takes ownership only after this check. Non-null bytes in a row therefore mean that
    // the size matched, and the digest too where the row has one.
    if (!pdos_pin_matches(&pin, buf.get(), pin.size)) return kAssetsDigest;
    d.bytes = std::move(buf);
    d.size = pin.size;
    return 0;
}

// The result is false in every case, so a step can record its failure and leave in one return
// statement.
bool fail_with(Failure *f, int32_t kind, int32_t row, const char *detail) {
    f->kind = kind;
    f->row = row;
    std::snprintf(f->detail, sizeof f->detail, "%s", detail ? detail : "");
    return false;
}

// Tries the packed executable first and turns to the unpacked one only when the packed one is
// missing. A packed file that is present but has the wrong size or digest is reported at once, not
// replaced. If both are missing, the message names the packed file.
bool read_exe(Failure *f) {
    const int32_t k = read_row(kDosRowExe);
    if (k == 0) return true;
    if (k != kAssetsMissing) return fail_with(f, k, kDosRowExe, nullptr);
    const int32_t u = read_row(kDosRowUnpacked);
    if (u == kAssetsMissing) return fail_with(f, u, kDosRowExe, nullptr);
    if (u != 0) return fail_with(f, u, kDosRowUnpacked, nullptr);
    g_assets.exe_row = kDosRowUnpacked;
    return true;
}

bool derived_ok(const PinnedFile *pin, const uint8_t *bytes, uint64_t size) {
    return pdos_pin_matches(pin, bytes, size) != 0;
}

// Both forms of the executable end in the same UnpackedImage and must pass the same two derived
// pins, so the later steps need not know which form was read.
bool unpack(Failure *f) {
    const int32_t row = g_assets.exe_row;
    const RowData &d = g_assets.rows[row];
    const DosDecodeStatus st = row == kDosRowExe
                                   ? pdos_exepack(d.bytes.get(), d.size, &g_assets.image)
                                   : pdos_unpacked(d.bytes.get(), d.size, &g_assets.image);
    if (st != kDosDecoded) return fail_with(f, kAssetsUndecodable, row, pdos_decode_reason(st));
    const UnpackedImage &im = g_assets.image;
    if (!derived_ok(g_pins.root, im.image.get(), im.image_length))
        return fail_with(f, kAssetsUndecodable, row, "the unpacked image is not ZAN_UNP.EXE's");
    // The relocations are written out as a flat list so that they can be hashed like a file.
    // Offset 0x1234 with segment 0x0010 becomes the bytes 34 12 10 00. The size is computed in 64
    // bits so that a large count cannot wrap.
    const uint64_t list_size = uint64_t(im.reloc_count) * kDosRelocBytes;
    HostPtr<uint8_t[]> list = host_new_array<uint8_t>(list_size ? list_size : 1);
    for (uint32_t i = 0; i < im.reloc_count; ++i) {
        store16le(list.get() + i * kDosRelocBytes, im.relocs[i].offset);
        store16le(list.get() + i * kDosRelocBytes + 2, im.relocs[i].segment);
    }
    if (!derived_ok(g_pins.reloc, list.get(), list_size))
        return fail_with(f, kAssetsUndecodable, row, "the relocations are not ZAN_UNP.EXE's");
    if (pdos_overlays(d.bytes.get(), d.size, im.file_image_end, g_assets.overlays) != kDosDecoded)
        return fail_with(f, kAssetsUndecodable, row, "its overlays");
    return true;
}

bool read_driver(Failure *f) {
    const RowData &d = g_assets.rows[kDosRowDriver];
    MzHeader mz;
    const DosDecodeStatus st = pdos_mz_parse(d.bytes.get(), d.size, 0, &mz);
    if (st != kDosDecoded)
        return fail_with(f, kAssetsUndecodable, kDosRowDriver, pdos_decode_reason(st));
    // Header and image sizes are offsets within the file: a header of 512 bytes and an image end
    // of 10000 give a driver of 9488 bytes.
    g_assets.driver = d.bytes.get() + mz.header_size;
    g_assets.driver_length = mz.image_end - mz.header_size;
    return true;
}

// Gathers borrowed pointers for the table code, so the result must not outlive the open set.
DosImages images() {
    const RowData &exe = g_assets.rows[g_assets.exe_row];
    return DosImages{&g_assets.image,   exe.bytes.get(), exe.size,
                     g_assets.overlays, g_assets.driver, g_assets.driver_length};
}

bool resolve_tables(Failure *f) {
    const DosImages im = images();
    for (int32_t t = 0; t < kDosTables; ++t) {
        const DosTableRow &row = pdos_tables[t];
        // A table number without a name is left null, and pdos_table later counts a request for it
        // as a failure.
        if (row.name == nullptr) continue;
        const char *reason = nullptr;
        if (pdos_table_resolve(&row, &im, &g_assets.tables[t], &g_assets.table_length[t], &reason))
            continue;
        // The 4 extra bytes hold the space, the two brackets and the closing zero: 64 + 80 + 4 =
        // 148. The precisions in the format keep both parts within their share.
        char detail[kNameMax + kReasonMax + 4];
        std::snprintf(detail, sizeof detail, "%.*s (%.*s)", int(kNameMax), row.name,
                      int(kReasonMax), reason);
        return fail_with(f, kAssetsNoTable, g_assets.exe_row, detail);
    }
    return true;
}

bool parse_texts(Failure *f) {
    int32_t count = 0;
    const PinnedFile *rows = pdos_pins_rows(&count);
    for (int32_t r = 0; r < kDosPinRows && r < count; ++r) {
        RowData &d = g_assets.rows[r];
        // Rows that were not read, such as the executable form that was not used, have no bytes
        // and are passed over.
        if (!d.bytes) continue;
        DosDecodeStatus st = kDosDecoded;
        if (rows[r].kind == kFileSections)
            st = pdos_sections_parse(d.bytes.get(), d.size, &d.sections);
        else if (rows[r].kind == kFileLines)
            st = pdos_lines_parse(d.bytes.get(), d.size, &d.lines);
        if (st != kDosDecoded) return fail_with(f, kAssetsUndecodable, r, pdos_decode_reason(st));
    }
    return true;
}

// Replaces the file bytes of picture and palette rows by their decoded form. It must run before
// build_shapes, which takes its source sheets from these rows.
bool decode_pictures(Failure *f) {
    int32_t count = 0;
    const PinnedFile *rows = pdos_pins_rows(&count);
    HostPtr<uint8_t[]> scratch = host_new_array<uint8_t>(kDosPicScratch);
    for (int32_t r = 0; r < kDosPinRows && r < count; ++r) {
        if (rows[r].kind != kFilePicture && rows[r].kind != kFilePalette) continue;
        RowData &d = g_assets.rows[r];
        const DosDecodeStatus st = pdos_pic_decode(d.bytes.get(), d.size, &d.pic, scratch.get());
        if (st != kDosDecoded) return fail_with(f, kAssetsUndecodable, r, pdos_decode_reason(st));
        const uint32_t n = uint32_t(d.pic.width) * d.pic.height;
        if (d.pic.pixels != nullptr && n != 0) {
            // The decoder is given the same scratch buffer for each row, and that buffer is freed
            // on return, so the pixels move into an array the row owns. A picture of 320 by 200
            // takes 64000 bytes.
            d.pixels = host_new_array<uint8_t>(n);
            std::memcpy(d.pixels.get(), d.pic.pixels, n);
            d.pic.pixels = d.pixels.get();
        } else {
            d.pic.pixels = nullptr;
        }
        // From here pdos_file answers none with size 0 for this row, and the picture is reached
        // through pdos_pic.
        d.bytes.reset();
        d.size = 0;
    }
    return true;
}

// Needs the resolved colour tables and the decoded sheets, so it comes last in open_all. The flag
// it sets tells pdos_assets_close that there is a sprite store to close.
bool build_shapes(Failure *f) {
    const DosPicture *sheets[kDosShapeSheets];
    for (int32_t i = 0; i < kDosShapeSheets; ++i) sheets[i] = &g_assets.rows[kDosSheetRows[i]].pic;
    uint16_t main[kDosNations], second[kDosNations];
    for (uint32_t i = 0; i < kDosNations; ++i) {
        // Each nation has one 16-bit little-endian entry; nation 3 is read from bytes 6 and 7.
        main[i] = load16le(g_assets.tables[kTabZanMainColour] + 2 * i);
        second[i] = load16le(g_assets.tables[kTabZanSecondColour] + 2 * i);
    }
    int32_t item = -1;
    const DosDecodeStatus st = pdos_shapes_open(sheets, main, second, &item);
    if (st == kDosDecoded) {
        g_assets.shapes = true;
        return true;
    }
    int32_t items = 0;
    const DosShapeItem *table = pdos_shapes_table(&items);
    int32_t row = kDosSheetRows[2];  // no source picture, or an item out of range
    // Blames the sheet the failing item is cut from: source 1 gives row 105. Repeat and alias
    // items are not traced to a sheet and keep the default, row 101.
    if (item >= 0 && item < items && table[item].type != kShapeRepeat &&
        table[item].type != kShapeAlias && table[item].source < kDosShapeSheets)
        row = kDosSheetRows[table[item].source];
    return fail_with(f, kAssetsUndecodable, row, pdos_decode_reason(st));
}

// Reads and decodes everything; false with the first failure.
bool open_all(Failure *f) {
    if (host_dos_where()[0] == 0) return fail_with(f, kAssetsNoSource, -1, nullptr);
    if (!read_exe(f)) return false;
    int32_t count = 0;
    const PinnedFile *rows = pdos_pins_rows(&count);
    // Starts at 1 because read_exe has already dealt with row 0. Rows that are not marked as
    // required are not read here.
    for (int32_t r = 1; r < kDosPinRows && r < count; ++r) {
        if (rows[r].need != kNeedRequired) continue;
        const int32_t k = read_row(r);
        if (k != 0) return fail_with(f, k, r, nullptr);
    }
    // The order matters: tables are looked up in the image, the overlays and the driver, so those
    // must be in place first.
    if (!unpack(f) || !read_driver(f) || !resolve_tables(f)) return false;
    const RowData &font = g_assets.rows[kDosRowFonts];
    const DosDecodeStatus st = pdos_font_parse(font.bytes.get(), font.size, &g_assets.fonts);
    if (st != kDosDecoded)
        return fail_with(f, kAssetsUndecodable, kDosRowFonts, pdos_decode_reason(st));
    return parse_texts(f) && decode_pictures(f) && build_shapes(f);
}

// Asking a closed set for data is counted in the diagnostics, so callers need no check of their
// own.
bool is_open() {
    if (g_assets.open) return true;
    pdos_diag_note(kDosDiagClosed);
    return false;
}

// The row's data when the set is open and the row is of the kind, else
// none with the failure counted.
RowData *row_of(int32_t row, uint8_t kind) {
    if (!is_open()) return nullptr;
    int32_t count = 0;
    const PinnedFile *rows = pdos_pins_rows(&count);
    if (row < 0 || row >= kDosPinRows || row >= count || rows[row].kind != kind) {
        pdos_diag_note(kDosDiagFile);
        return nullptr;
    }
    return &g_assets.rows[row];
}

}  // namespace

void pdos_pins_use(const PinnedFile *rows, int32_t count, const PinnedFile *root,
                   const PinnedFile *reloc) {
    // Starts again from the pinned defaults, so nothing from an earlier call lingers. The
    // accessors consult the rows at each call, so a change while the set is open alters which rows
    // they accept but reloads nothing.
    g_pins = PinsInUse{};
    if (rows != nullptr) {
        g_pins.rows = rows;
        g_pins.count = count;
    }
    if (root != nullptr) g_pins.root = root;
    if (reloc != nullptr) g_pins.reloc = reloc;
}

const PinnedFile *pdos_pins_rows(int32_t *count) {
    *count = g_pins.count;
    return g_pins.rows;
}

int32_t pdos_pin_matches(const PinnedFile *row, const uint8_t *bytes, uint64_t size) {
    if (size != row->size) return 0;
    if (row->digest[0] == 0) return 1;
    // A SHA-256 digest is 64 hex digits, plus the closing zero. The comparison is exact, so the
    // pinned digest has to be in the same letter case.
    char hex[65];
    sha256_hex(bytes, size, hex);
    return std::strcmp(hex, row->digest) == 0 ? 1 : 0;
}

int32_t pdos_assets_open() {
    pdos_assets_close();
    Failure f{};
    if (open_all(&f)) {
        g_assets.status = kAssetsOpen;
        g_assets.open = true;
        return kAssetsOpen;
    }
    // Frees whatever the failed attempt had loaded. The status, row and message are set
    // afterwards, as closing resets them.
    pdos_assets_close();
    g_assets.status = f.kind;
    g_assets.failed = f.kind == kAssetsNoSource ? -1 : f.row;
    compose(f);
    return f.kind;
}

void pdos_assets_close() {
    // The sprite store is closed while the pictures it was opened with still exist; the assignment
    // below then releases them.
    if (g_assets.shapes) pdos_shapes_close();
    g_assets = Assets{};
}

int32_t pdos_assets_status() {
    return g_assets.status;
}

const char *pdos_assets_message() {
    // Before the first opening and after a close the stored message is empty, yet the status says
    // there is no source, so the fixed text is returned. After a successful opening the result is
    // an empty string.
    return g_assets.status == kAssetsNoSource ? kNotFound : g_assets.message;
}

int32_t pdos_assets_failed_file() {
    return g_assets.failed;
}

int32_t pdos_file_id(const char *name) {
    int32_t count = 0;
    const PinnedFile *rows = pdos_pins_rows(&count);
    if (name != nullptr)
        for (int32_t r = 0; r < count; ++r) {
            const char *a = rows[r].name;
            const char *b = name;
            while (*a && *b) {
                const char ca = *a >= 'a' && *a <= 'z' ? char(*a - 32) : *a;
                const char cb = *b >= 'a' && *b <= 'z' ? char(*b - 32) : *b;
                if (ca != cb) break;
                ++a;
                ++b;
            }
            // Both names must end together, so a name that is only the beginning of another does
            // not match. The first matching row wins.
            if (*a == 0 && *b == 0) return r;
        }
    pdos_diag_note(kDosDiagFile);
    return -1;
}

const uint8_t *pdos_file(int32_t row, uint32_t *size) {
    *size = 0;
    if (!is_open()) return nullptr;
    if (row < 0 || row >= kDosPinRows) {
        pdos_diag_note(kDosDiagFile);
        return nullptr;
    }
    const RowData &d = g_assets.rows[row];
    // A valid row whose bytes were not kept is a normal answer, so it is not counted as a failure.
    if (!d.bytes) return nullptr;
    *size = d.size;
    return d.bytes.get();
}

const DosPicture *pdos_pic(int32_t row) {
    if (!is_open()) return nullptr;
    int32_t count = 0;
    const PinnedFile *rows = pdos_pins_rows(&count);
    if (row < 0 || row >= kDosPinRows || row >= count ||
        (rows[row].kind != kFilePicture && rows[row].kind != kFilePalette)) {
        pdos_diag_note(kDosDiagFile);
        return nullptr;
    }
    return &g_assets.rows[row].pic;
}

int32_t pdos_font_count() {
    return is_open() ? g_assets.fonts.count : 0;
}

const DosFont *pdos_font(int32_t n) {
    if (!is_open()) return nullptr;
    const DosFont *font = pdos_fontset_font(&g_assets.fonts, n);
    if (font == nullptr) pdos_diag_note(kDosDiagFont);
    return font;
}

uint16_t pdos_font_row(int32_t n, int32_t character, int32_t row) {
    // pdos_font checks that the set is open and the font exists, and counts the failure if not.
    // The two functions below use it the same way.
    if (pdos_font(n) == nullptr) return 0;
    return pdos_fontset_row(&g_assets.fonts, n, character, row);
}

int32_t pdos_font_advance(int32_t n, int32_t character) {
    if (pdos_font(n) == nullptr) return 0;
    return pdos_fontset_advance(&g_assets.fonts, n, character);
}

int32_t pdos_font_line_height(int32_t n) {
    if (pdos_font(n) == nullptr) return 0;
    return pdos_fontset_line_height(&g_assets.fonts, n);
}

int32_t pdos_text_count(int32_t row) {
    const RowData *d = row_of(row, kFileLines);
    return d ? int32_t(d->lines.count) : 0;
}

const uint8_t *pdos_text_line(int32_t row, int32_t i, uint32_t *length) {
    *length = 0;
    const RowData *d = row_of(row, kFileLines);
    if (d == nullptr) return nullptr;
    // The sign is tested first, because a negative index would turn into a large number in the
    // unsigned comparison.
    if (i < 0 || uint32_t(i) >= d->lines.count) {
        pdos_diag_note(kDosDiagText);
        return nullptr;
    }
    *length = d->lines.lines[i].length;
    return d->lines.text + d->lines.lines[i].offset;
}

int32_t pdos_text_section(int32_t row, const char *name, const uint8_t **text, uint32_t *length) {
    *text = nullptr;
    *length = 0;
    if (name == nullptr) return -1;
    const RowData *d = row_of(row, kFileSections);
    return d ? pdos_sections_find(&d->sections, name, text, length) : -1;
}

const TextSections *pdos_text_sections(int32_t row) {
    const RowData *d = row_of(row, kFileSections);
    return d ? &d->sections : nullptr;
}

const uint8_t *pdos_table(int32_t t, uint32_t *length) {
    *length = 0;
    if (!is_open()) return nullptr;
    if (t < 0 || t >= kDosTables || g_assets.tables[t] == nullptr) {
        pdos_diag_note(kDosDiagTable);
        return nullptr;
    }
    *length = g_assets.table_length[t];
    return g_assets.tables[t];
}

uint8_t pdos_table_u8(int32_t t, uint32_t i) {
    uint32_t n = 0;
    const uint8_t *b = pdos_table(t, &n);
    if (b == nullptr) return 0;
    // Reads the first byte of element i, whatever the element size. With 4-byte elements, i = 5
    // reads byte 20 and needs a table of at least 21 bytes. The 64-bit product cannot wrap, and
    // pdos_table has already checked t.
    const uint64_t at = uint64_t(i) * pdos_tables[t].element_size;
    if (i >= pdos_tables[t].count || at + 1 > n) {
        pdos_diag_note(kDosDiagTable);
        return 0;
    }
    return b[at];
}

uint16_t pdos_table_u16(int32_t t, uint32_t i) {
    uint32_t n = 0;
    const uint8_t *b = pdos_table(t, &n);
    if (b == nullptr) return 0;
    const uint64_t at = uint64_t(i) * pdos_tables[t].element_size;
    // Both bytes must lie inside the table: with 2-byte elements, i = 3 reads bytes 6 and 7 and
    // needs a length of at least 8.
    if (i >= pdos_tables[t].count || at + 2 > n) {
        pdos_diag_note(kDosDiagTable);
        return 0;
    }
    return load16le(b + at);
}

const char *pdos_table_str(int32_t t, uint32_t i, uint32_t *length) {
    *length = 0;
    uint32_t n = 0;
    const uint8_t *b = pdos_table(t, &n);
    if (b == nullptr) return nullptr;
    const DosImages im = images();
    const char *s = pdos_table_string(&pdos_tables[t], &im, b, i, length);
    if (s == nullptr) pdos_diag_note(kDosDiagTable);
    return s;
}

const UnpackedImage *pdos_assets_image() {
    return is_open() ? &g_assets.image : nullptr;
}

int32_t pdos_image_is_reloc(uint32_t offset) {
    return is_open() ? pdos_root_is_reloc(&g_assets.image, offset) : 0;
}
