// The DOS asset set opened from a fuzzed edition the way the start-up finds
// and opens it: the synthetic edition is made once per process and written
// once as a folder; each input changes a few of its files, the edition is
// located (use_path, startup_dos_source) as that folder or as a ZIP archive
// of it, the asset set is opened (pdos_assets_open) and every accessor is
// read; then the folder gets its changed files back. The edition's pictures
// other than the sprite sheets are small ones (see Kit).
//
// The input: a byte of flags, then up to kMaxChanges changes.
//   flags bit 0  a ZIP archive (else the folder)
//         bit 1  the rows pinned by the edition's digests (else by size alone,
//                which lets changed bytes reach the decoders)
//         bit 2  the changed entries of the archive deflated (else stored)
//         bit 3  the archive holds the edition under "ZanDos/"
//   a change     row (a byte, of the edition's files), operation (a byte),
//                offset (3 bytes, little-endian), length (a byte), then that
//                many bytes (fewer when the input ends)
//   operations   overwrite the bytes at the offset (the size kept), cut the
//                file at the offset, append the bytes, remove the file, name
//                it in lower case.
// When the locate refuses the edition, the asset set is opened all the same
// with the source set directly: its own checks must hold when the files
// changed after the locate. An input that changes nothing must open; with
// digests pinned, an open set has read only unchanged files.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_locate.h"
#include "app/app_startup.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_temp.h"
#include "platform/headless/headless.h"
#include "platform/host/host.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_gamefiles.h"
#include "present/dos/dos_assets.h"
#include "present/dos/dos_shapes.h"
#include "tests/fixtures/dos_art.h"
#include "tests/fixtures/dos_edition.h"
#include "tests/fixtures/zip_writer.h"

// The fuzzer checks no executable: it pins nothing.
extern const char g_pin_win_exe_sha256[] = "";
extern const char g_pin_dos_exe_sha256[] = "";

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

bool is_sheet(int32_t row) {
    for (int32_t sheet : kDosSheetRows)
        if (row == sheet) return true;
    return false;
}

// What is made once: the edition, its pins with and without digests, its
// stored archive entries, and the temporary folder with "ZanDos" (the
// edition) and "data" (the game's data folder, for the start-up's check).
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
    std::vector<ZipPlanEntry> stored;
    std::string dir = fuzz_temp_folder("fuzz_dos_assets");
    std::string edition = dir + "/ZanDos";
    std::string data = dir + "/data";
    std::string zip = dir + "/ZanDos.zip";

    Kit() {
        fuzz_check(static_cast<int32_t>(files.size()) == kDosPinRows);
        for (const GameFile &f : files) stored.push_back(zip_stored(f.name, f.bytes));
        fuzz_check(mkdir(data.c_str(), 0755) == 0);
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

// One file of the edition as the input leaves it.
struct Changed {
    int32_t row;
    bool present = true;
    bool lower = false;
    std::string bytes;
};

std::string lower(std::string name) {
    for (char &c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// The changes of the input, one record per changed row.
std::vector<Changed> changes(const uint8_t *data, size_t size) {
    std::vector<Changed> out;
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
        Changed *c = nullptr;
        for (Changed &e : out)
            if (e.row == row) c = &e;
        if (c == nullptr) {
            out.push_back(Changed{row, true, false, kit().files[row].bytes});
            c = &out.back();
        }
        std::string &b = c->bytes;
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
                c->present = false;
                break;
            default:
                c->lower = true;
                break;
        }
    }
    return out;
}

const Changed *changed_row(const std::vector<Changed> &list, int32_t row) {
    for (const Changed &c : list)
        if (c.row == row) return &c;
    return nullptr;
}

std::string name_of(const Changed &c) {
    const std::string &name = kit().files[c.row].name;
    return c.lower ? lower(name) : name;
}

void put_folder(const std::vector<Changed> &list) {
    for (const Changed &c : list) {
        const std::string path = kit().edition + "/" + kit().files[c.row].name;
        fuzz_check(std::remove(path.c_str()) == 0);
        if (c.present)
            fuzz_put_file(kit().edition + "/" + name_of(c), c.bytes.data(), c.bytes.size());
    }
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

void restore_folder(const std::vector<Changed> &list) {
    for (const Changed &c : list) {
        const GameFile &f = kit().files[c.row];
        if (c.present) fuzz_check(std::remove((kit().edition + "/" + name_of(c)).c_str()) == 0);
        fuzz_put_file(kit().edition + "/" + f.name, f.bytes.data(), f.bytes.size());
    }
}

std::string archive(const std::vector<Changed> &list, uint8_t flags) {
    ZipPlan plan;
    const std::string folder = flags & kUnderFolder ? kZipFolder : "";
    for (int32_t row = 0; row < kDosPinRows; ++row) {
        const Changed *c = changed_row(list, row);
        if (c == nullptr) {
            plan.entries.push_back(kit().stored[row]);
            plan.entries.back().name = folder + kit().files[row].name;
        } else if (c->present) {
            const std::string name = folder + name_of(*c);
            plan.entries.push_back(flags & kDeflate ? zip_deflated(name, c->bytes)
                                                    : zip_stored(name, c->bytes));
        }
    }
    return zip_build(plan);
}

// Reads the first and the last byte of a block the set serves, so that the
// sanitizer sees a block shorter than it says.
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
// row past them: reading every element and row cost a tenth of an input and
// reaches nothing more.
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

// The oracle of an opening: its status and message agree, an unchanged
// edition opens, and digests let only unchanged files through.
void check_open(int32_t r, const std::vector<Changed> &list, bool digests) {
    fuzz_check(r >= kAssetsOpen && r <= kAssetsNoTable);
    fuzz_check(pdos_assets_status() == r);
    const char *message = pdos_assets_message();
    fuzz_check(std::strlen(message) <= kDosMessageMax);
    if (list.empty()) fuzz_check(r == kAssetsOpen);
    if (r != kAssetsOpen) {
        fuzz_check(message[0] != 0 && pdos_assets_image() == nullptr);
        fuzz_check(pdos_assets_failed_file() >= -1 && pdos_assets_failed_file() < kDosPinRows);
        return;
    }
    fuzz_check(message[0] == 0 && pdos_assets_failed_file() == -1 &&
               pdos_assets_image() != nullptr);
    // The set reads every required file, and ZAN_UNP.EXE in place of a
    // missing ZAN.EXE; with digests each of those is the edition's own.
    const Changed *exe = changed_row(list, kDosRowExe);
    const bool unpacked = exe != nullptr && !exe->present;
    if (digests)
        for (const Changed &c : list) {
            const bool read = kit().digests.rows[c.row].need == kNeedRequired ||
                              (c.row == kDosRowUnpacked && unpacked);
            if (read && c.present) fuzz_check(c.bytes == kit().files[c.row].bytes);
        }
    read_everything();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    [[maybe_unused]] static const bool ready = [] {
        fuzz_host_init();
        kit();
        return true;
    }();
    if (size < 1 || size > kMaxInput) return 0;
    const uint8_t flags = data[0];
    const std::vector<Changed> list = changes(data + 1, size - 1);
    const bool digests = flags & kDigests;
    (digests ? kit().digests : kit().sizes).install();
    headless_reset();

    ProgramPlaces places{};
    GameLocation loc{};
    char message[kMessage] = "";
    std::string zip;
    if (flags & kZip) {
        zip = archive(list, flags);
        fuzz_put_file(kit().zip, zip.data(), zip.size());
    } else {
        put_folder(list);
    }
    const std::string &path = flags & kZip ? kit().zip : kit().edition;
    int located = use_path(path.c_str(), 1, &places, &loc, message, sizeof message);
    if (located == 0)
        located = startup_dos_source(&loc, kit().data.c_str(), message, sizeof message);
    fuzz_check(located == 0 || located == -1);
    fuzz_check(located == 0 ? message[0] == 0 : message[0] != 0 && std::strlen(message) < kMessage);
    if (list.empty()) fuzz_check(located == 0);
    if (located != 0)
        hm_set_dos_source(path.c_str(),
                          flags & kZip ? reinterpret_cast<const uint8_t *>(zip.data()) : nullptr,
                          static_cast<uint32_t>(zip.size()));
    check_open(pdos_assets_open(), list, digests);

    pdos_assets_close();
    hm_set_dos_source(nullptr, nullptr, 0);
    mac_found_free(&loc);
    pdos_pins_use(nullptr, 0, nullptr, nullptr);
    if (!(flags & kZip)) restore_folder(list);
    static uint32_t inputs = 0;
    if (++inputs % kCheckEvery == 0) check_folder();
    return 0;
}
