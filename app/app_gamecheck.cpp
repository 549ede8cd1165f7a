/*
 * Vets the game's files by following the same offsets and counts the game would, before the game
 * does. startup_game_file_names must run first, on the loaded data segment; it fills a
 * GameFileNames, which startup_check_game_files hands to the resource, font and sound checks in
 * that order. Files come in through find_entry and read_game_file as heap buffers, which the
 * checks free before they report. Refusals travel up as -1: the inner checks word a reason in
 * `why`, and the folder-level ones wrap it with the file's name into `message`. The first refusal
 * ends the run.
 */
#include "app/app_gamecheck.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app_files.h"
#include "platform/host/host_files.h"
#include "platform/host/host_gamefiles.h"
#include "platform/host/host_paths.h"
#include "platform/host/host_sound.h"
#include "platform/host/host_wav.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_font.h"
#include "res/load_le.h"

namespace {

// ---- The names in the loaded zan.exe's data segment -------------------------------

constexpr uint16_t kFontFileAt = 0x00A4;
// The names sit 13 bytes apart, room for 12 characters and a zero byte, so the fifth starts at
// 0x00B1 + 4 * 13 = 0x00E5.
constexpr uint16_t kResourceNamesAt = 0x00B1;
constexpr uint16_t kResourceNameStride = 13;
constexpr uint16_t kFontPrefixAt = 0x011B;
constexpr uint16_t kFontPrefixChars = 3;
// The sound files' names follow one another from the first to the last.
constexpr uint16_t kSoundNamesFirst = 0x3080;
constexpr uint16_t kSoundNamesLast = 0x315A;
constexpr uint16_t kNameMaxChars = 12;  // an 8.3 name
// The movie scripts, each a segment of its own: the about box's, the
// opening's and the one a new game starts with. An entry takes 30 bytes,
// and one of operation 0 ends a script.
struct MovieScriptPlace {
    uint16_t selector;
    // Caps the walk when no end entry turns up: 64 entries are 64 * 30 = 1,920 bytes.
    uint16_t entries;
};
constexpr MovieScriptPlace kMovieScripts[] = {{0x1230, 64}, {0x13D0, 30}, {0x13D8, 79}};
constexpr uint32_t kMovieEntryBytes = 30;
constexpr uint16_t kMovieOperationEnd = 0;
constexpr uint16_t kMovieOperationLoadPicture = 6;
constexpr uint32_t kMovieEntryPictureAt = 18;

// The zero-terminated text at the offset of the data segment, at most
// `limit` characters.
std::string dgroup_text(uint16_t offset, uint16_t limit) {
    std::string text;
    for (uint16_t i = 0; i < limit; ++i) {
        // The cast keeps the offset within 16 bits, so it wraps inside the segment instead of
        // running past it. Reading ends at the zero byte or at the limit, so a text of exactly
        // `limit` characters needs no terminator.
        const uint8_t c = mem_rd8(vm_addr(kSelDgroup, static_cast<uint16_t>(offset + i)));
        if (c == 0) break;
        text += static_cast<char>(c);
    }
    return text;
}

// ---- Resource files ---------------------------------------------------------------

constexpr uint32_t kHeaderBytes = 16;
// Positions inside the resource map, counted from its first byte. The two list offsets stored
// there are counted from the map's start as well.
constexpr uint32_t kMapTypeListAt = 24;
constexpr uint32_t kMapNameListAt = 26;
constexpr uint32_t kMapTypeCountAt = 28;
constexpr uint32_t kMapBytes = 30;  // up to the first type entry
// Of a type entry the check uses the code at 0, the count word at 4 and the offset of its
// references at 6. Of a reference it uses the id at 0, the name offset at 2 and the 24-bit data
// offset at 5.
constexpr uint32_t kTypeEntryBytes = 8;
constexpr uint32_t kReferenceBytes = 12;
constexpr uint32_t kLengthWordBytes = 4;
constexpr uint16_t kCountNone = 0xFFFF;  // a count word of "none": 0xFFFF + 1 wraps to 0
constexpr int16_t kNoName = -1;
constexpr uint32_t kNameKept = 31;
constexpr uint32_t kStringListCountMax = 0x7FFF;
constexpr uint32_t kPictureHeaderBytes = 6;

// Returns -1 whatever happens, so a check can word its reason and fail in one return statement. A
// null or zero-sized buffer drops the text but not the refusal, and longer text is cut to fit.
int check_refuse(char *why, size_t why_size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
int check_refuse(char *why, size_t why_size, const char *format, ...) {
    if (why != nullptr && why_size > 0) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(why, why_size, format, args);
        va_end(args);
    }
    return -1;
}

// A type code for a message: its four characters, a dot for any that is no
// printable ASCII.
std::string type_text(const uint8_t *code) {
    std::string t;
    for (int i = 0; i < 4; ++i)
        t += code[i] >= 0x20 && code[i] < 0x7F ? static_cast<char>(code[i]) : '.';
    return t;
}

// Compares exactly four bytes, since a code in the file has no terminator; `name` must have at
// least four characters.
bool is_type(const uint8_t *code, const char *name) {
    return std::memcmp(code, name, 4) == 0;
}

// A string list: a count, then as many length-prefixed strings; the lists
// the game copies into 32-byte slots keep those strings within 31 characters.
int check_string_list(int16_t id, const uint8_t *d, uint32_t n, char *why, size_t why_size) {
    if (n < 2) return check_refuse(why, why_size, "its string list %d has no count", id);
    const uint32_t count = load16be(d);
    if (count > kStringListCountMax)
        return check_refuse(why, why_size, "its string list %d claims %u strings", id, count);
    // Stays 0 for a list that kNameLists does not name, which leaves its strings without a length
    // limit. For list 135 it becomes 256: strings 1 to 256 are held to 31 characters, later ones
    // are not.
    int32_t slotted = 0;
    for (const NameListRule &rule : kNameLists)
        if (rule.list == id) slotted = rule.strings;
    uint32_t at = 2;
    for (uint32_t s = 1; s <= count; ++s) {
        // The first test keeps d[at] inside the data before it is read. With a count of 1 and a
        // length byte of 3 at offset 2, the string ends at 2 + 1 + 3 = 6, so n = 6 passes and n =
        // 5 is refused.
        if (at >= n || at + 1 + d[at] > n)
            return check_refuse(why, why_size,
                                "its string list %d ends inside string %u of the %u it counts", id,
                                s, count);
        if (static_cast<int32_t>(s) <= slotted && d[at] > kNameSlotChars)
            return check_refuse(why, why_size,
                                "string %u of its name list %d has %u characters, more than the "
                                "%u the game keeps",
                                s, id, d[at], kNameSlotChars);
        at += 1 + d[at];
    }
    return 0;
}

// A picture: its header and colours inside it, its size within the largest
// screen, a code size the decoder takes.
int check_picture(int16_t id, const uint8_t *d, uint32_t n, ResourceFileSummary *summary, char *why,
                  size_t why_size) {
    if (n < kPictureHeaderBytes)
        return check_refuse(why, why_size, "its picture %d is shorter than its header", id);
    const uint32_t width = load16be(d), height = load16be(d + 2), code_size = d[4];
    // The byte holds the number of colours less one: 0 means one, 255 means 256. At 3 bytes a
    // colour, 256 of them need at least 6 + 768 = 774 bytes of data.
    const uint32_t colours = uint32_t{d[5]} + 1;
    if (kPictureHeaderBytes + 3 * colours > n)
        return check_refuse(why, why_size, "the colours of its picture %d run past its end", id);
    if (width == 0 || height == 0 || width > kPictureMaxWidth || height > kPictureMaxHeight)
        return check_refuse(why, why_size,
                            "its picture %d of %u x %u pixels is empty or larger than the "
                            "largest screen (%u x %u)",
                            id, width, height, kPictureMaxWidth, kPictureMaxHeight);
    if (code_size > kPictureMaxCodeSize)
        return check_refuse(why, why_size, "its picture %d has a code size of %u (at most %u)", id,
                            code_size, kPictureMaxCodeSize);
    // Recorded only after the tests above have passed. check_resource_files later looks for the
    // movies' pictures among these ids and measures the sheet by the size kept below.
    summary->pictures.push_back(id);
    if (id == kSpriteSheetPicture) {
        summary->has_sprite_sheet = true;
        summary->sheet_width = width;
        summary->sheet_height = height;
    }
    return 0;
}

}  // namespace

// The index is a chain: header to map, map to type entries, type entry to references, reference to
// a length word and its data. Each link is bounds-checked before the bytes behind it are read. The
// sums are 64-bit, so a 32-bit offset near its maximum cannot wrap round and pass a test. After -1
// the summary may be only partly filled.
int startup_check_resource_file(const uint8_t *bytes, size_t size, ResourceFileSummary *summary,
                                char *why, size_t why_size) {
    *summary = ResourceFileSummary{};
    // Everything of the index is read from the file's first bytes.
    const uint64_t image = size < kResourceImageBytes ? size : kResourceImageBytes;
    if (size < kHeaderBytes)
        return check_refuse(why, why_size, "it is shorter than the %u bytes of its header",
                            kHeaderBytes);
    const uint64_t data_area = load32be(bytes);
    const uint64_t map = load32be(bytes + 4);
    // Covers short files too: with the map at 16, the file must have at least 46 bytes.
    if (map + kMapBytes > image)
        return check_refuse(why, why_size, "its resource map lies outside %s",
                            size > kResourceImageBytes ? "the first 1,500,000 bytes" : "the file");
    const uint64_t type_list = map + load16be(bytes + map + kMapTypeListAt);
    const uint64_t name_list = map + load16be(bytes + map + kMapNameListAt);
    // The stored word is one less than the number of types, so 4 means five; the reference counts
    // below work the same way.
    const uint32_t types = (load16be(bytes + map + kMapTypeCountAt) + 1) & kCountNone;
    uint32_t nodes = 0;
    for (uint32_t t = 0; t < types; ++t) {
        // Type entries are taken from the fixed place after the count word; `type_list` serves
        // only as the base for the offsets of the reference lists.
        const uint64_t entry = map + kMapBytes + uint64_t{t} * kTypeEntryBytes;
        if (entry + kTypeEntryBytes > image)
            return check_refuse(
                why, why_size, "its list of resource types runs past %s",
                size > kResourceImageBytes ? "the first 1,500,000 bytes" : "its end");
        const uint8_t *code = bytes + entry;
        const std::string type = type_text(code);
        // The game's list of types begins with an empty type of four zero
        // bytes and no entries, which such a code would add its entries to.
        if (std::memcmp(code, "\0\0\0\0", 4) == 0)
            return check_refuse(why, why_size, "a type code of its resources is four zero bytes");
        const uint32_t refs = (load16be(bytes + entry + 4) + 1) & kCountNone;
        const uint64_t first = type_list + load16be(bytes + entry + 6);
        // Stops counting once past the limit, which bounds the work on a file with huge counts.
        // After a break in the inner loop, nodes is already above the limit, so this line also
        // ends the outer loop at the next type, and the test after both loops refuses the file.
        if (++nodes > kResourceIndexNodesMax) break;
        for (uint32_t r = 0; r < refs; ++r) {
            const uint64_t ref = first + uint64_t{r} * kReferenceBytes;
            if (ref + kReferenceBytes > image)
                return check_refuse(
                    why, why_size, "its references of type '%s' run past %s", type.c_str(),
                    size > kResourceImageBytes ? "the first 1,500,000 bytes" : "its end");
            if (++nodes > kResourceIndexNodesMax) break;
            const int16_t id = static_cast<int16_t>(load16be(bytes + ref));
            const int16_t name_at = static_cast<int16_t>(load16be(bytes + ref + 2));
            if (name_at != kNoName) {
                const int64_t name = static_cast<int64_t>(name_list) + name_at;
                // The order matters: the first two tests make bytes[name] readable for the third.
                // The offset is signed, so a name may lie before the name list but not before the
                // file's start. At most 31 characters count, so a name of length 40 needs only its
                // length byte and 31 more bytes.
                if (name < 0 || static_cast<uint64_t>(name) + 1 > image ||
                    static_cast<uint64_t>(name) + 1 +
                            (bytes[name] < kNameKept ? bytes[name] : kNameKept) >
                        image)
                    return check_refuse(why, why_size,
                                        "the name of its resource '%s' %d lies outside it",
                                        type.c_str(), id);
            }
            const uint64_t length_at = data_area + load24be(bytes + ref + 5);
            // Only the length word must lie within the image, at 1,499,996 at the latest in a
            // large file. The data may go on beyond it, so the next test measures them against the
            // file's full size.
            if (length_at + kLengthWordBytes > image)
                return check_refuse(
                    why, why_size, "the length of its resource '%s' %d lies outside %s",
                    type.c_str(), id,
                    size > kResourceImageBytes ? "the first 1,500,000 bytes" : "the file");
            const uint64_t length = load32be(bytes + length_at);
            if (length_at + kLengthWordBytes + length > size)
                return check_refuse(why, why_size,
                                    "its resource '%s' %d of %llu bytes runs past the end of the "
                                    "file",
                                    type.c_str(), id, static_cast<unsigned long long>(length));
            if (length > kResourceDataMax)
                return check_refuse(why, why_size,
                                    "its resource '%s' %d takes %llu bytes, more than a resource "
                                    "of the game can (%u)",
                                    type.c_str(), id, static_cast<unsigned long long>(length),
                                    kResourceDataMax);
            const uint8_t *data = bytes + length_at + kLengthWordBytes;
            // Nothing is lost in the cast, as the length is at most 4,194,304 by now.
            const uint32_t n = static_cast<uint32_t>(length);
            // Only these two types have their contents examined; resources of other types are
            // judged by their place, name and length alone.
            if (is_type(code, "STR#") && check_string_list(id, data, n, why, why_size) != 0)
                return -1;
            if (is_type(code, "ZnPc") && check_picture(id, data, n, summary, why, why_size) != 0)
                return -1;
        }
    }
    summary->nodes = nodes;
    if (nodes > kResourceIndexNodesMax)
        return check_refuse(why, why_size, "its index names more than %u resources",
                            kResourceIndexNodesMax);
    return 0;
}

namespace {

// ---- Finding and reading the files ------------------------------------------------

// The folder's entry of that name, without regard to ASCII case (of names
// that differ only in case the byte-wise smallest), whatever it is: 0 with
// its path, 1 when there is none, -1 when the folder cannot be read.
int find_entry(const char *folder, const std::string &name, std::string *path) {
    DIR *d = opendir(folder);
    // Returning at once leaves opendir's errno for the message in read_game_file.
    if (d == nullptr) return -1;
    std::string best;
    while (const dirent *e = readdir(d)) {
        if (ascii_casecmp(e->d_name, name.c_str()) != 0) continue;
        // Makes the choice independent of the order readdir gives. Of ZANDATA0.RSC and
        // zandata0.rsc the first wins, since 'Z' (0x5A) sorts before 'z' (0x7A).
        if (best.empty() || std::strcmp(e->d_name, best.c_str()) < 0) best = e->d_name;
    }
    closedir(d);
    if (best.empty()) return 1;
    *path = std::string(folder) + "/" + best;
    return 0;
}

// The file whole, or the message of why not (missing files as well).
bool read_game_file(const char *folder, const std::string &name, uint64_t limit,
                    const char *what_it_is, uint8_t **bytes, size_t *n, char *message,
                    size_t size) {
    // On true the caller owns *bytes and releases it with std::free; on false the message is
    // written and the callers free nothing.
    std::string path;
    const int found = find_entry(folder, name, &path);
    if (found < 0) {
        say_into(message, size, "The data directory %s cannot be read (%s).", folder,
                 std::strerror(errno));
        return false;
    }
    if (found > 0) {
        say_into(message, size,
                 "%s is missing from the data directory %s. zan64 needs every file of your copy "
                 "of Zanovia for Windows.",
                 name.c_str(), folder);
        return false;
    }
    const HostRead read = host_read_whole(AT_FDCWD, path.c_str(), false, limit, bytes, n);
    if (read == HostRead::Ok) return true;
    // Saved first, because the formatting calls below may change errno.
    const int error = errno;
    if (read == HostRead::TooLarge)
        say_into(message, size,
                 "%s in the data directory %s is larger than %s of the game can be (%llu bytes).",
                 name.c_str(), folder, what_it_is, static_cast<unsigned long long>(limit));
    else if (read == HostRead::Unreadable)
        say_into(message, size, "%s in the data directory %s cannot be read (%s).", name.c_str(),
                 folder, std::strerror(error));
    else
        say_into(message, size, "%s in the data directory %s %s.", name.c_str(), folder,
                 host_read_why(read));
    return false;
}

int check_resource_files(const char *folder, const GameFileNames &names, char *message,
                         size_t size) {
    uint32_t nodes = 0;
    int sheet_file = -1;
    ResourceFileSummary sheet;
    std::vector<int16_t> pictures;
    for (int i = 0; i < kGameResourceFiles; ++i) {
        const std::string &name = names.resources[i];
        uint8_t *bytes = nullptr;
        size_t n = 0;
        if (!read_game_file(folder, name, kResourceFileBytesMax, "a resource file", &bytes, &n,
                            message, size))
            return -1;
        ResourceFileSummary summary;
        char why[256];
        const int rc = startup_check_resource_file(bytes, n, &summary, why, sizeof why);
        // Released before the result is looked at, so both outcomes are covered. The summary and
        // `why` hold copies, and nothing in them points into the buffer.
        std::free(bytes);
        if (rc != 0) {
            say_into(message, size, "%s in the data directory %s is damaged: %s.", name.c_str(),
                     folder, why);
            return -1;
        }
        nodes += summary.nodes;
        pictures.insert(pictures.end(), summary.pictures.begin(), summary.pictures.end());
        // A later file's sheet is the one the game finds.
        if (summary.has_sprite_sheet) {
            // Replaced together with the summary, because the size message below pairs this file's
            // name with that sheet's dimensions. A sheet in an earlier file is therefore not
            // measured.
            sheet_file = i;
            sheet = summary;
        }
    }
    // The limit holds for the files together: two of 1,200 nodes each pass on their own, but their
    // sum of 2,400 is refused.
    if (nodes > kResourceIndexNodesMax) {
        say_into(message, size,
                 "The resource files in the data directory %s are damaged: they name more than "
                 "%u resources.",
                 folder, kResourceIndexNodesMax);
        return -1;
    }
    // Must come before the size test, which uses sheet_file as an index into the names.
    if (sheet_file < 0) {
        say_into(message, size,
                 "The resource files in the data directory %s hold no sprite sheet (picture %d), "
                 "which the game cuts its shapes from.",
                 folder, kSpriteSheetPicture);
        return -1;
    }
    if (sheet.sheet_width < kSpriteSheetMinWidth || sheet.sheet_height < kSpriteSheetMinHeight) {
        say_into(message, size,
                 "%s in the data directory %s is damaged: its sprite sheet (picture %d) of %u x "
                 "%u pixels is smaller than the %u x %u the game cuts its shapes from.",
                 names.resources[sheet_file].c_str(), folder, kSpriteSheetPicture,
                 sheet.sheet_width, sheet.sheet_height, kSpriteSheetMinWidth,
                 kSpriteSheetMinHeight);
        return -1;
    }
    // The ids of the five files are pooled, so it does not matter which file holds a movie's
    // picture. The first one not found is named.
    for (const int16_t id : names.movie_pictures) {
        if (std::find(pictures.begin(), pictures.end(), id) != pictures.end()) continue;
        say_into(message, size,
                 "The resource files in the data directory %s hold no picture %d, which the "
                 "game's movies show.",
                 folder, id);
        return -1;
    }
    return 0;
}

// The faces of a font file whose names begin with the prefix (ASCII case
// ignored); all faces for an empty prefix.
int font_faces_with(const uint8_t *bytes, size_t n, const std::string &prefix) {
    // Shared between calls: each call overwrites what the one before it read, so only the count
    // may leave this function.
    static FontFace faces[kFontFaceMax];
    const int32_t read = ne_font_faces(bytes, static_cast<uint32_t>(n), 0, faces, kFontFaceMax);
    int with = 0;
    // A zero or negative result skips the loop and gives 0, which both calls in check_font treat
    // as damage.
    for (int32_t i = 0; i < read; ++i) {
        const std::string face(faces[i].name);
        // Adds 1 for a match and 0 otherwise. The size test passes over names shorter than the
        // prefix; with an empty prefix both compared texts are empty, so each face counts.
        with += face.size() >= prefix.size() &&
                ascii_casecmp(face.substr(0, prefix.size()).c_str(), prefix.c_str()) == 0;
    }
    return with;
}

int check_font(const char *folder, const GameFileNames &names, char *message, size_t size) {
    uint8_t *bytes = nullptr;
    size_t n = 0;
    if (!read_game_file(folder, names.font, kFontFileBytesMax, "a font file", &bytes, &n, message,
                        size))
        return -1;
    const int faces = font_faces_with(bytes, n, names.font_prefix);
    std::free(bytes);
    if (faces < kGameFontFacesMin) {
        say_into(message, size,
                 "%s in the data directory %s is damaged: it holds %d of the %d faces the game "
                 "draws its texts with.",
                 names.font.c_str(), folder, faces, kGameFontFacesMin);
        return -1;
    }
    // The system font, where the data folder has one, must be a font file.
    std::string path;
    // This font is optional, so its absence ends the check with success.
    if (find_entry(folder, "vgasys.fon", &path) != 0) return 0;
    // read_game_file joins the folder and the name itself, so it gets the bare entry name cut from
    // the path. The name keeps the case found on disk, which the messages then show.
    if (!read_game_file(folder, path.substr(path.rfind('/') + 1), kFontFileBytesMax, "a font file",
                        &bytes, &n, message, size))
        return -1;
    const int system = font_faces_with(bytes, n, "");
    std::free(bytes);
    if (system == 0) {
        say_into(message, size,
                 "%s in the data directory %s is damaged: it holds no face of a raster font.",
                 path.substr(path.rfind('/') + 1).c_str(), folder);
        return -1;
    }
    return 0;
}

int check_sounds(const char *folder, const GameFileNames &names, char *message, size_t size) {
    for (const std::string &name : names.sounds) {
        std::string path;
        // Only 1 means that the sound is absent. A folder that cannot be read gives -1 and goes on
        // to read_game_file, which refuses it with a message.
        if (find_entry(folder, name, &path) == 1) {
            std::fprintf(stderr,
                         "zan64: %s is missing from the data directory %s; the game plays no "
                         "sound in its place.\n",
                         name.c_str(), folder);
            continue;
        }
        uint8_t *bytes = nullptr;
        size_t n = 0;
        if (!read_game_file(folder, name, kGameWavMax, "a sound", &bytes, &n, message, size))
            return -1;
        WavSound sound;
        char why[160];
        const bool ok = host_wav_check(bytes, n, &sound, why, sizeof why);
        std::free(bytes);
        if (!ok) {
            say_into(message, size,
                     "%s in the data directory %s is not a sound the game can play: it %s.",
                     name.c_str(), folder, why);
            return -1;
        }
        // host_wav_check can accept a sound and still report missing bytes, so a file that was cut
        // short is refused here and not by the test above.
        if (sound.cut_bytes != 0) {
            const bool one = sound.cut_bytes == 1;
            say_into(message, size,
                     "%s in the data directory %s is damaged: it is cut short, %u byte%s of its "
                     "sound %s missing.",
                     name.c_str(), folder, sound.cut_bytes, one ? "" : "s", one ? "is" : "are");
            return -1;
        }
    }
    return 0;
}

}  // namespace

void startup_game_file_names(GameFileNames *names) {
    *names = GameFileNames{};
    for (int i = 0; i < kGameResourceFiles; ++i)
        names->resources[i] = dgroup_text(
            static_cast<uint16_t>(kResourceNamesAt + kResourceNameStride * i), kNameMaxChars);
    names->font = dgroup_text(kFontFileAt, kNameMaxChars);
    names->font_prefix = dgroup_text(kFontPrefixAt, kFontPrefixChars);
    // The last name may start at kSoundNamesLast itself. Both branches move `at` forward by at
    // least 1, so the loop ends.
    for (uint16_t at = kSoundNamesFirst; at <= kSoundNamesLast;) {
        const std::string name = dgroup_text(at, kNameMaxChars);
        if (name.empty()) {
            ++at;  // room between two names
            continue;
        }
        names->sounds.push_back(name);
        // Steps over the name and its zero byte: after a 12-character name at 0x3080 the next look
        // is at 0x308D.
        at = static_cast<uint16_t>(at + name.size() + 1);
    }
    for (const MovieScriptPlace &script : kMovieScripts) {
        // A script whose segment is not there adds no pictures and is no error here.
        const SelectorEntry *segment = vm_seg(script.selector);
        if (segment == nullptr || segment->host == nullptr) continue;
        for (uint32_t e = 0; e < script.entries; ++e) {
            const uint32_t at = e * kMovieEntryBytes;
            // Compares the entry's last byte with the limit, the highest offset in the segment:
            // entry 2 starts at 60 and needs a limit of at least 89.
            if (at + kMovieEntryBytes - 1 > segment->limit) break;
            const uint16_t operation = load16le(segment->host + at);
            if (operation == kMovieOperationEnd) break;
            if (operation != kMovieOperationLoadPicture) continue;
            const int16_t id =
                static_cast<int16_t>(load16le(segment->host + at + kMovieEntryPictureAt));
            std::vector<int16_t> &seen = names->movie_pictures;
            if (std::find(seen.begin(), seen.end(), id) == seen.end()) seen.push_back(id);
        }
    }
}

// `names` must already be filled by startup_game_file_names. The sounds come last, so notes about
// absent ones appear only once the resource files and the fonts have passed.
int startup_check_game_files(const char *data_dir, const GameFileNames &names, char *message,
                             size_t size) {
    if (check_resource_files(data_dir, names, message, size) != 0) return -1;
    if (check_font(data_dir, names, message, size) != 0) return -1;
    return check_sounds(data_dir, names, message, size);
}
