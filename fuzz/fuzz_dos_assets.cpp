// The DOS asset set from a fuzzed edition. The synthetic edition is made
// once per process and written once as a folder, and the whole set is opened
// from it once (pinned by digests; every accessor read), as the start-up
// opens it. Each input then changes one file of the edition and puts it
// where the set reads it from, as that folder or as a ZIP archive, and the
// file goes the way the opening takes it: read from the source, held to its
// pin, then through the reader of its kind (the executable unpacked, held to
// its derived pins, its overlays found and every data table resolved; the
// driver parsed and the tables resolved against it; the font file, a
// picture or palette, a text; a sprite sheet also cut into the sprite store
// with the other sheets), and what the reader gives is read as the set's
// accessors read it. Every byte of every file reaches its reader this way,
// an input costing one file's work instead of the whole set's. The edition's
// pictures other than the sprite sheets are small ones (see Kit).
//
// The input: a byte of flags, then up to kMaxChanges changes of one file.
//   flags bit 0  a ZIP archive (else the folder)
//         bit 1  the rows pinned by the edition's digests (else by size alone,
//                which lets changed bytes reach the decoders)
//         bit 2  the changed entry of the archive deflated (else stored)
//         bit 3  the archive holds its entries under "ZanDos/"
//   a change     row (a byte, of the edition's files), operation (a byte),
//                offset (3 bytes, little-endian), length (a byte), then that
//                many bytes (fewer when the input ends); the file is the row
//                of the first change, and changes of other rows are skipped
//   operations   overwrite the bytes at the offset (the size kept), cut the
//                file at the offset, append the bytes, remove the file, name
//                it in lower case.
// A file read back as it was written must match its pin and decode; a file
// whose size differs from its pin's must be refused by size, one with other
// bytes under digests by its digest, and a removed one as missing; when
// ZAN.EXE is removed, ZAN_UNP.EXE is read in its place.
#include <dirent.h>
#include <sanitizer/asan_interface.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_temp.h"
#include "fuzz/fuzz_untraced.h"
#include "platform/headless/headless.h"
#include "platform/host/host.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_gamefiles.h"
#include "present/dos/dos_assets.h"
#include "present/dos/dos_shapes.h"
#include "res/load_le.h"
#include "tests/fixtures/dos_art.h"
#include "tests/fixtures/dos_edition.h"
#include "tests/fixtures/zip_writer.h"

namespace {

constexpr size_t kMaxInput = 4096;
constexpr int32_t kMaxChanges = 8;
constexpr size_t kChangeHead = 6;  // row, operation, offset (3), length
constexpr size_t kMessage = 2048;
constexpr char kZipFolder[] = "ZanDos/";
constexpr uint16_t kSmallSide = 12;               // of the small pictures
constexpr uint16_t kSheetNoiseRows = 8;           // of the first sprite sheet, noise
constexpr uint16_t kUnitKeyRows[2] = {160, 192};  // rows of the unit sheet's keys
constexpr uint16_t kSheetRun = 5;                 // the runs they are kept in
constexpr uint32_t kSheetNoiseSeed = 0x51EE7;     // of that noise
constexpr uint32_t kUnusedSlotAt = 0x3030;        // an unused index slot, "00", as an offset
constexpr size_t kSectionsKept = 5;               // of a section text
constexpr char kTextEnd = 0x1A;                   // a text's end mark
constexpr size_t kTextPadding = 8;                // zero bytes kept after it

enum Flag : uint8_t { kZip = 1, kDigests = 2, kDeflate = 4, kUnderFolder = 8 };
enum Operation : uint8_t { kOverwrite, kCut, kAppend, kRemove, kLowerName, kOperations };

// The deflated entries of an archive are made in pieces of kPiece bytes,
// each deflated from an empty window at an archiver's usual level and each
// but the last ended by a full flush (byte-aligned, no match reaching back
// into the piece before), so that a changed file reuses the deflated pieces
// its changes left as they were: deflating the whole executable for each
// input took most of such an input's time. The inflater still reads every
// byte of the file. A piece is twice the window, so that matches still
// reach back the whole window (the longest distance codes; pieces of 8 KB
// left some of the inflater's paths unreached).
constexpr size_t kPiece = 65536;
constexpr int kDeflateLevel = 6;
constexpr int kDeflateMemory = 8;  // zlib's default
constexpr size_t kFlushRoom = 16;  // past deflateBound: a full flush's empty block

class PieceDeflater {
  public:
    PieceDeflater() {
        fuzz_check(deflateInit2(&z_, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, kDeflateMemory,
                                Z_DEFAULT_STRATEGY) == Z_OK);
    }
    ~PieceDeflater() { deflateEnd(&z_); }
    PieceDeflater(const PieceDeflater &) = delete;
    PieceDeflater &operator=(const PieceDeflater &) = delete;

    // Appends the piece deflated on its own; the last piece ends the stream.
    FUZZ_UNTRACED void put(const char *bytes, size_t size, bool last, std::string *out) {
        fuzz_check(deflateReset(&z_) == Z_OK);
        const size_t at = out->size();
        out->resize(at + deflateBound(&z_, uLong(size)) + kFlushRoom);
        z_.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes));
        z_.avail_in = uInt(size);
        z_.next_out = reinterpret_cast<Bytef *>(out->data() + at);
        z_.avail_out = uInt(out->size() - at);
        const int r = deflate(&z_, last ? Z_FINISH : Z_FULL_FLUSH);
        fuzz_check(last ? r == Z_STREAM_END : r == Z_OK && z_.avail_in == 0 && z_.avail_out > 0);
        out->resize(out->size() - z_.avail_out);
    }

  private:
    z_stream z_{};
};
PieceDeflater &deflater() {
    static PieceDeflater d;
    return d;
}

// A file's pieces deflated: each whole piece flushed, and the last (whole or
// not) ending the stream.
struct DeflatedPieces {
    std::vector<std::string> whole;
    std::string last;
};

size_t piece_count(size_t size) {
    return std::max<size_t>(1, (size + kPiece - 1) / kPiece);
}

DeflatedPieces deflate_pieces(const std::string &bytes) {
    DeflatedPieces d;
    const size_t count = piece_count(bytes.size());
    for (size_t from = 0; from + kPiece <= bytes.size(); from += kPiece) {
        d.whole.emplace_back();
        deflater().put(bytes.data() + from, kPiece, false, &d.whole.back());
    }
    const size_t from = (count - 1) * kPiece;
    deflater().put(bytes.data() + from, bytes.size() - from, true, &d.last);
    return d;
}

bool is_sheet(int32_t row) {
    for (int32_t sheet : kDosSheetRows)
        if (row == sheet) return true;
    return false;
}

// What is made once: the edition, its pins with and without digests, its
// files deflated in pieces, and the temporary folder with "ZanDos" (the
// edition).
// The edition is made cheaper to open than the player's, each file pinned at
// the size it then takes (the readers of each format have their own
// targets): the pictures the sprite store does not cut from are the top left
// corner of their design; the sprite sheets are plain rows but for a few
// rows of noise in the first and the unit sheet's key rows (cheap_sheet); a
// section text but one (whole_text) keeps its first sections with every kind
// of record the reader tells apart (an unindexed head, a head without a body,
// the longest record). The whole designs took about ten inputs a second.
struct Kit {
    std::vector<GameFile> files = compact(dos_edition_files());
    DosEdPins digests = dos_edition_pins(files);
    DosEdPins sizes = without_digests(digests);
    std::vector<DeflatedPieces> deflated;
    std::string dir = fuzz_temp_folder("fuzz_dos_assets");
    std::string edition = dir + "/ZanDos";
    std::string zip = dir + "/ZanDos.zip";

    Kit() {
        fuzz_check(static_cast<int32_t>(files.size()) == kDosPinRows);
        for (const GameFile &f : files) deflated.push_back(deflate_pieces(f.bytes));
        write_files(edition, files);
    }
    static std::vector<GameFile> compact(std::vector<GameFile> files) {
        for (int32_t row = 0; row < kDosPinRows; ++row) {
            const PinnedFile &pin = pdos_pins[row];
            std::string &bytes = files[row].bytes;
            if (pin.kind == kFilePicture) {
                DosEdCanvas c = dos_edition_canvas(pin.name, pin.size);
                if (is_sheet(row))
                    cheap_sheet(&c, row == kDosSheetRows[0] ? kSheetNoiseRows : 0);
                else
                    corner(&c);
                const std::vector<uint8_t> pic = dos_pic_write(c, 0);
                bytes.assign(pic.begin(), pic.end());
            } else if (pin.kind == kFileSections && row != whole_text()) {
                // A text that reaches past the unused slots' offset keeps
                // zero bytes there, where such a slot leads to no line end.
                bytes = dos_section_text_write(first_sections(pin.name), pin.size);
                bytes.resize(pin.size > kUnusedSlotAt ? kUnusedSlotAt + kTextPadding
                                                      : bytes.find(kTextEnd) + 1 + kTextPadding);
            }
        }
        return files;
    }
    // The section text kept whole: the smallest that reaches past the
    // offset an unused index slot reads as, so that such a slot leads into
    // the middle of a record.
    static int32_t whole_text() {
        int32_t whole = -1;
        for (int32_t row = 0; row < kDosPinRows; ++row) {
            const PinnedFile &pin = pdos_pins[row];
            if (pin.kind == kFileSections && pin.size > kUnusedSlotAt &&
                (whole < 0 || pin.size < pdos_pins[whole].size))
                whole = row;
        }
        return whole;
    }
    static void corner(DosEdCanvas *c) {
        std::vector<uint8_t> kept;
        const uint16_t width = std::min<uint16_t>(c->width, kSmallSide);
        const uint16_t height = std::min<uint16_t>(c->height, kSmallSide);
        for (uint16_t y = 0; y < height; ++y)
            kept.insert(kept.end(), c->pixels.begin() + y * c->width,
                        c->pixels.begin() + y * c->width + width);
        c->width = width;
        c->height = height;
        c->pixels = std::move(kept);
    }
    // A sheet's first `noisy` rows become noise, whose codes fill the
    // decoder's dictionary and start it again; the unit sheet's key rows keep
    // their design's colours in runs of kSheetRun pixels (the left pixel of
    // each), so that recolouring meets every key; every other row is plain.
    static void cheap_sheet(DosEdCanvas *c, uint16_t noisy) {
        DosEdLcg noise{kSheetNoiseSeed};
        for (uint16_t y = 0; y < c->height; ++y) {
            uint8_t *row = c->pixels.data() + size_t(y) * c->width;
            const bool keys = y >= kUnitKeyRows[0] && y < kUnitKeyRows[1];
            for (uint16_t x = 0; x < c->width; ++x)
                row[x] = y < noisy ? noise.next() : row[keys ? x - x % kSheetRun : 0];
        }
    }
    // The first sections of the text's design, the second unindexed and the
    // last before the closing one without a body, as the design has them.
    static DosEdSectionText first_sections(const std::string &name) {
        DosEdSectionText t = dos_edition_sections(name);
        if (t.sections.size() <= kSectionsKept + 1) return t;
        const DosEdSection closing = t.sections.back();
        t.sections.resize(kSectionsKept);
        t.sections.back().lines.clear();
        t.sections.push_back(closing);
        return t;
    }
    static DosEdPins without_digests(DosEdPins pins) {
        for (PinnedFile &row : pins.rows) row.digest[0] = 0;
        pins.root.digest[0] = pins.reloc.digest[0] = 0;
        return pins;
    }
};
const Kit &kit() {
    static const Kit k;
    return k;
}

// The file of the input as the changes leave it: the row of the first
// change, none when the input has no change.
struct Changed {
    int32_t row = -1;
    bool present = true;
    bool lower = false;
    std::string bytes;
};

std::string lower(std::string name) {
    for (char &c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// The record is the same for every input, so that the executable's copy
// reuses its room: a block of that size is mapped and unmapped for every
// allocation under the address sanitizer.
const Changed &changes(const uint8_t *data, size_t size) {
    static Changed c;
    c.row = -1;
    c.present = true;
    c.lower = false;
    size_t at = 0;
    for (int32_t n = 0; n < kMaxChanges && at + kChangeHead <= size; ++n) {
        const int32_t row = data[at] % kDosPinRows;
        const uint8_t op = data[at + 1] % kOperations;
        const uint32_t offset = data[at + 2] | data[at + 3] << 8 | uint32_t(data[at + 4]) << 16;
        size_t length = data[at + 5];
        at += kChangeHead;
        if (length > size - at) length = size - at;
        const std::string piece(reinterpret_cast<const char *>(data + at), length);
        at += length;
        if (c.row < 0) {
            c.row = row;
            c.bytes.assign(kit().files[row].bytes);
        }
        if (row != c.row) continue;
        std::string &b = c.bytes;
        switch (op) {
            case kOverwrite:
                if (!b.empty()) {
                    const size_t from = offset % b.size();
                    b.replace(from, std::min(piece.size(), b.size() - from), piece, 0,
                              std::min(piece.size(), b.size() - from));
                }
                break;
            case kCut:
                b.resize(offset % (b.size() + 1));
                break;
            case kAppend:
                b += piece;
                break;
            case kRemove:
                c.present = false;
                break;
            default:
                c.lower = true;
                break;
        }
    }
    return c;
}

std::string name_of(const Changed &c) {
    const std::string &name = kit().files[c.row].name;
    return c.lower ? lower(name) : name;
}

void put_folder(const Changed &c) {
    const std::string path = kit().edition + "/" + kit().files[c.row].name;
    fuzz_check(std::remove(path.c_str()) == 0);
    if (c.present) fuzz_put_file(kit().edition + "/" + name_of(c), c.bytes.data(), c.bytes.size());
}

// Every kCheckEvery inputs the folder is read back whole: exactly the
// edition's files under their names with their bytes, so that no input
// leaves a change for the next.
constexpr uint32_t kCheckEvery = 64;

void check_folder() {
    std::vector<std::string> names;
    if (DIR *d = opendir(kit().edition.c_str())) {
        while (const dirent *e = readdir(d))
            if (e->d_name[0] != '.') names.emplace_back(e->d_name);
        closedir(d);
    }
    fuzz_check(names.size() == kit().files.size());
    for (const GameFile &f : kit().files) {
        FILE *in = std::fopen((kit().edition + "/" + f.name).c_str(), "rb");
        fuzz_check(in != nullptr);
        std::string bytes(f.bytes.size() + 1, '\0');
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
        std::fclose(in);
        fuzz_check(bytes == f.bytes);
    }
}

void restore_folder(const Changed &c) {
    const GameFile &f = kit().files[c.row];
    if (c.present) fuzz_check(std::remove((kit().edition + "/" + name_of(c)).c_str()) == 0);
    fuzz_put_file(kit().edition + "/" + f.name, f.bytes.data(), f.bytes.size());
}

// The changed file deflated: the edition's deflated pieces where its bytes
// are the edition's, the others deflated anew.
FUZZ_UNTRACED const std::string &deflated(const Changed &c) {
    static std::string out;
    out.clear();
    const std::string &was = kit().files[c.row].bytes;
    const DeflatedPieces &pieces = kit().deflated[c.row];
    const std::string &b = c.bytes;
    const size_t count = piece_count(b.size());
    for (size_t i = 0; i < count; ++i) {
        const size_t from = i * kPiece, size = std::min(kPiece, b.size() - from);
        const bool last = i + 1 == count;
        const bool same =
            from + size <= was.size() && std::memcmp(b.data() + from, was.data() + from, size) == 0;
        if (same && last && b.size() == was.size())
            out += pieces.last;
        else if (same && !last && i < pieces.whole.size())
            out += pieces.whole[i];
        else
            deflater().put(b.data() + from, size, last, &out);
    }
    return out;
}

ZipPlan plan_of(size_t entries) {
    ZipPlan plan;
    plan.entries.resize(entries);
    return plan;
}

// The archive: the executable that the source is known by, ZAN.EXE or
// ZAN_UNP.EXE when the file is ZAN.EXE, then the changed file (unless
// removed). The executable is read only in place of a removed ZAN.EXE;
// otherwise an empty entry of its name serves (copying the whole executable
// into every archive took most of an input's time). The archive and its
// entries are kept between inputs (see changes).
FUZZ_UNTRACED const std::string &archive(const Changed &c, uint8_t flags) {
    static ZipPlan with_file = plan_of(2), alone = plan_of(1);
    static std::string out;
    static const std::string none;
    ZipPlan &plan = c.present ? with_file : alone;
    const std::string folder = flags & kUnderFolder ? kZipFolder : "";
    const int32_t exe = c.row == kDosRowExe ? kDosRowUnpacked : kDosRowExe;
    const bool read_exe = c.row == kDosRowExe && !c.present;
    zip_set_stored(&plan.entries[0], folder + kit().files[exe].name,
                   read_exe ? kit().files[exe].bytes : none);
    if (c.present) {
        const std::string name = folder + name_of(c);
        if (flags & kDeflate)
            zip_set_deflated(&plan.entries[1], name, c.bytes, deflated(c));
        else
            zip_set_stored(&plan.entries[1], name, c.bytes);
    }
    zip_build(plan, &out);
    return out;
}

// Reads the first and the last byte of a block, so that the sanitizer sees
// a block shorter than it says.
volatile uint8_t g_sink;
void touch(const void *block, size_t size) {
    if (block == nullptr || size == 0) return;
    const auto *b = static_cast<const uint8_t *>(block);
    g_sink = static_cast<uint8_t>(b[0] + b[size - 1]);
}

// The elements of a table of `count` that reach every end an accessor
// checks: the first two, the last and one past it.
std::vector<uint32_t> probes(uint32_t count) {
    std::vector<uint32_t> out = {0, 1, count > 0 ? count - 1 : 0, count};
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Every accessor of the open set, over every row, table, font and shape; of
// a table its ends (probes) and of a glyph its first and last rows and the
// row past them: reading every element and row cost a tenth of an opening
// and reaches nothing more.
void read_everything() {
    for (int32_t row = -1; row <= kDosPinRows; ++row) {
        uint32_t size = 0;
        touch(pdos_file(row, &size), size);
        if (const DosPicture *p = pdos_pic(row)) touch(p->pixels, size_t(p->width) * p->height);
        for (int32_t i = 0, n = pdos_text_count(row); i < n; ++i) {
            uint32_t length = 0;
            touch(pdos_text_line(row, i, &length), length);
        }
        pdos_text_sections(row);
    }
    for (int32_t t = 0; t < kDosTables; ++t) {
        uint32_t length = 0;
        touch(pdos_table(t, &length), length);
        if (length == 0) continue;
        const DosTableRow &row = pdos_tables[t];
        for (uint32_t i : probes(row.count)) {
            pdos_table_u8(t, i);
            pdos_table_u16(t, i);
            uint32_t n = 0;
            touch(pdos_table_str(t, i, &n), n);
        }
    }
    for (int32_t n = 0; n < pdos_font_count(); ++n) {
        const int32_t height = pdos_font_line_height(n);
        for (int32_t ch = 0; ch < 256; ++ch) {
            pdos_font_advance(n, ch);
            for (int32_t r : {0, height - 1, height}) pdos_font_row(n, ch, r);
        }
    }
    for (int32_t family = 0; family < kDosShapeFamilies; ++family)
        for (int32_t i = 0, n = pdos_shape_count(family); i < n; ++i)
            if (const DosSprite *s = pdos_shape(family, i))
                touch(s->pixels, size_t(s->width) * s->height);
}

// The set opened once from the unchanged folder, pinned by digests: what the
// readers of one file need of the others (the executable's image and
// overlays, the driver, the nations' colours, the sprite sheets) is read
// from it. It stays open for the process.
struct OpenSet {
    OverlayRecord overlays[kDosOverlays + 1] = {};
    const uint8_t *driver = nullptr;
    uint32_t driver_length = 0;
    uint16_t main[kDosNations] = {}, second[kDosNations] = {};
    const DosPicture *sheets[kDosShapeSheets] = {};

    OpenSet() {
        kit().digests.install();
        fuzz_check(hm_set_dos_source(kit().edition.c_str(), nullptr, 0) == 0);
        fuzz_check(pdos_assets_open() == kAssetsOpen && pdos_assets_message()[0] == 0 &&
                   pdos_assets_failed_file() == -1);
        read_everything();
        uint32_t size = 0;
        const uint8_t *exe = pdos_file(kDosRowExe, &size);
        fuzz_check(pdos_overlays(exe, size, pdos_assets_image()->file_image_end, overlays) ==
                   kDosDecoded);
        const uint8_t *drv = pdos_file(kDosRowDriver, &size);
        MzHeader mz;
        fuzz_check(pdos_mz_parse(drv, size, 0, &mz) == kDosDecoded);
        driver = drv + mz.header_size;
        driver_length = mz.image_end - mz.header_size;
        for (int32_t i = 0; i < kDosNations; ++i) {
            main[i] = pdos_table_u16(kTabZanMainColour, i);
            second[i] = pdos_table_u16(kTabZanSecondColour, i);
        }
        for (int32_t i = 0; i < kDosShapeSheets; ++i) sheets[i] = pdos_pic(kDosSheetRows[i]);
    }
    DosImages images() const {
        uint32_t size = 0;
        const uint8_t *exe = pdos_file(kDosRowExe, &size);
        return DosImages{pdos_assets_image(), exe, size, overlays, driver, driver_length};
    }
};
const OpenSet &open_set() {
    static const OpenSet set;
    return set;
}

// Every data table resolved against the images, as the opening resolves
// them, and each resolved table read at its ends: 1 when all resolved.
bool resolve_tables(const DosImages &im) {
    for (int32_t t = 0; t < kDosTables; ++t) {
        const DosTableRow &row = pdos_tables[t];
        if (row.name == nullptr) continue;
        const uint8_t *bytes = nullptr;
        uint32_t length = 0;
        const char *reason = nullptr;
        if (!pdos_table_resolve(&row, &im, &bytes, &length, &reason)) {
            fuzz_check(reason != nullptr && reason[0] != 0);
            return false;
        }
        touch(bytes, length);
        for (uint32_t i : probes(row.count)) {
            uint32_t n = 0;
            touch(pdos_table_string(&row, &im, bytes, i, &n), n);
        }
    }
    return true;
}

// The executable's reader: ZAN.EXE unpacked (ZAN_UNP.EXE taken as it
// stands), the image and its relocations held to their derived pins, the
// overlays found and the tables resolved against it.
bool read_exe(int32_t row, const uint8_t *bytes, uint32_t size) {
    UnpackedImage image{};
    const DosDecodeStatus st =
        row == kDosRowExe ? pdos_exepack(bytes, size, &image) : pdos_unpacked(bytes, size, &image);
    if (st != kDosDecoded) return false;
    // The derived data are held to the pins of the rows in use: by digest
    // or by size alone, as the file itself.
    int32_t count = 0;
    const DosEdPins &pins =
        pdos_pins_rows(&count)[row].digest[0] != 0 ? kit().digests : kit().sizes;
    const PinnedFile &root_pin = pins.root, &reloc_pin = pins.reloc;
    if (!pdos_pin_matches(&root_pin, image.image.get(), image.image_length)) return false;
    std::string list(size_t(image.reloc_count) * kDosRelocBytes, '\0');
    for (uint32_t i = 0; i < image.reloc_count; ++i) {
        auto *at = reinterpret_cast<uint8_t *>(list.data()) + i * kDosRelocBytes;
        store16le(at, image.relocs[i].offset);
        store16le(at + 2, image.relocs[i].segment);
    }
    if (!pdos_pin_matches(&reloc_pin, reinterpret_cast<const uint8_t *>(list.data()), list.size()))
        return false;
    OverlayRecord overlays[kDosOverlays + 1] = {};
    if (pdos_overlays(bytes, size, image.file_image_end, overlays) != kDosDecoded) return false;
    const OpenSet &set = open_set();
    const DosImages im{&image, bytes, size, overlays, set.driver, set.driver_length};
    return resolve_tables(im);
}

bool read_driver(const uint8_t *bytes, uint32_t size) {
    MzHeader mz;
    if (pdos_mz_parse(bytes, size, 0, &mz) != kDosDecoded) return false;
    DosImages im = open_set().images();
    im.driver = bytes + mz.header_size;
    im.driver_length = mz.image_end - mz.header_size;
    return resolve_tables(im);
}

bool read_fonts(const uint8_t *bytes, uint32_t size) {
    DosFontSet fonts;
    if (pdos_font_parse(bytes, size, &fonts) != kDosDecoded) return false;
    for (int32_t n = 0; n < fonts.count; ++n) {
        const int32_t height = pdos_fontset_line_height(&fonts, n);
        for (int32_t ch = 0; ch < 256; ++ch) {
            pdos_fontset_advance(&fonts, n, ch);
            for (int32_t r : {0, height - 1, height}) pdos_fontset_row(&fonts, n, ch, r);
        }
    }
    return true;
}

// A picture or palette decoded; a sprite sheet also cut into a sprite
// store with the other sheets, every sprite read.
bool read_picture(int32_t row, const uint8_t *bytes, uint32_t size) {
    static HostPtr<uint8_t[]> scratch = host_new_array<uint8_t>(kDosPicScratch);
    DosPicture pic{};
    if (pdos_pic_decode(bytes, size, &pic, scratch.get()) != kDosDecoded) return false;
    touch(pic.pixels, size_t(pic.width) * pic.height);
    const OpenSet &set = open_set();
    for (int32_t i = 0; i < kDosShapeSheets; ++i) {
        if (kDosSheetRows[i] != row) continue;
        const DosPicture *sheets[kDosShapeSheets];
        std::copy(std::begin(set.sheets), std::end(set.sheets), sheets);
        sheets[i] = &pic;
        SpriteStore store;
        int32_t item = -1;
        const DosDecodeStatus st = pdos_shapes_build(&store, sheets, set.main, set.second, &item);
        for (int32_t s = 0; st == kDosDecoded && s < store.sprite_count; ++s)
            touch(store.sprites[s].pixels,
                  size_t(store.sprites[s].width) * store.sprites[s].height);
        pdos_shapes_free(&store);
        if (st != kDosDecoded) return false;
    }
    return true;
}

bool read_text(uint8_t kind, const uint8_t *bytes, uint32_t size) {
    if (kind == kFileSections) {
        TextSections t{};
        if (pdos_sections_parse(bytes, size, &t) != kDosDecoded) return false;
        for (uint32_t i = 0; i < t.count; ++i) {
            touch(t.text + t.sections[i].head_offset, t.sections[i].head_length);
            touch(t.sections[i].text, t.sections[i].length);
        }
        pdos_sections_free(&t);
        return true;
    }
    TextLines t{};
    if (pdos_lines_parse(bytes, size, &t) != kDosDecoded) return false;
    for (uint32_t i = 0; i < t.count; ++i) touch(t.text + t.lines[i].offset, t.lines[i].length);
    pdos_lines_free(&t);
    return true;
}

// The reader of the row's kind: whether the file decoded.
bool read_kind(int32_t row, const uint8_t *bytes, uint32_t size) {
    int32_t count = 0;
    const uint8_t kind = pdos_pins_rows(&count)[row].kind;
    switch (kind) {
        case kFileExe:
            return read_exe(row, bytes, size);
        case kFileDriver:
            return read_driver(bytes, size);
        case kFileFonts:
            return read_fonts(bytes, size);
        case kFilePicture:
        case kFilePalette:
            return read_picture(row, bytes, size);
        default:
            return read_text(kind, bytes, size);
    }
}

// The file read from the source as the opening reads it, held to its pin
// and, when it matches, read by its reader; its bytes as they were written
// must pass both, other sizes fail by size and other bytes under digests by
// digest.
void read_file(int32_t row, const std::string *written, bool source_set) {
    int32_t count = 0;
    const PinnedFile &pin = pdos_pins_rows(&count)[row];
    // One buffer for every input (see changes); what lies past the pinned
    // size is poisoned, so that a read past it is still caught.
    static std::string buf;
    ASAN_UNPOISON_MEMORY_REGION(buf.data(), buf.size());
    if (buf.size() < pin.size) buf.resize(pin.size);
    ASAN_POISON_MEMORY_REGION(buf.data() + pin.size, buf.size() - pin.size);
    const int32_t r = host_dos_read(pin.name, buf.data(), pin.size);
    if (!source_set) {
        fuzz_check(r == 1);
        return;
    }
    if (written == nullptr) {
        fuzz_check(r == 2);
        return;
    }
    if (written->size() != pin.size) {
        fuzz_check(r == 3);
        return;
    }
    fuzz_check(r == 0);
    const auto *bytes = reinterpret_cast<const uint8_t *>(buf.data());
    fuzz_check(std::memcmp(bytes, written->data(), pin.size) == 0);
    const bool same = *written == kit().files[row].bytes;
    const bool matches = pdos_pin_matches(&pin, bytes, pin.size) != 0;
    fuzz_check(matches == (same || pin.digest[0] == 0));
    if (!matches) return;
    const bool decoded = read_kind(row, bytes, pin.size);
    if (same) fuzz_check(decoded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    [[maybe_unused]] static const bool ready = [] {
        fuzz_host_init();
        headless_reset();
        open_set();
        return true;
    }();
    if (size < 1 || size > kMaxInput) return 0;
    const uint8_t flags = data[0];
    const Changed &c = changes(data + 1, size - 1);
    if (c.row < 0) return 0;
    const bool digests = flags & kDigests;
    (digests ? kit().digests : kit().sizes).install();

    int32_t source = 0;
    if (flags & kZip) {
        const std::string &zip = archive(c, flags);
        source = hm_set_dos_source(kit().zip.c_str(), reinterpret_cast<const uint8_t *>(zip.data()),
                                   static_cast<uint32_t>(zip.size()));
    } else {
        put_folder(c);
        source = hm_set_dos_source(kit().edition.c_str(), nullptr, 0);
    }
    // A folder is set whatever it holds; an archive only with its executable.
    fuzz_check(source == 0 || source == -1);
    if (!(flags & kZip)) fuzz_check(source == 0);
    if (c.row != kDosRowExe && c.row != kDosRowUnpacked) fuzz_check(source == 0);

    const std::string *written = c.present ? &c.bytes : nullptr;
    if (c.row == kDosRowExe && !c.present) {
        // The opening reads ZAN_UNP.EXE when ZAN.EXE is missing.
        read_file(kDosRowExe, nullptr, source == 0);
        read_file(kDosRowUnpacked, &kit().files[kDosRowUnpacked].bytes, source == 0);
    } else {
        read_file(c.row, written, source == 0);
    }

    hm_set_dos_source(nullptr, nullptr, 0);
    if (!(flags & kZip)) restore_folder(c);
    static uint32_t inputs = 0;
    if (++inputs % kCheckEvery == 0) check_folder();
    return 0;
}
