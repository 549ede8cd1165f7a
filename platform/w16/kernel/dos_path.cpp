/*
 * Turns a DOS path into a file name inside the game directory, one of the two directories, or an
 * error. dos_resolve copies the text out of emulated memory and hands it to dos_resolve_text,
 * which keeps a small stack of converted components: names push, ".." pops. The path is judged
 * from what is left on the stack at the end, so no host file is consulted and a resolved name may
 * still not exist.
 */
#include "platform/w16/kernel/dos_path.h"

#include <cstring>

#include "platform/vm/vm_mem.h"

namespace {

constexpr size_t kMaxComponents = 4;
constexpr const char kGameDirName[] = "ZAN";

bool is_separator(uint8_t c) {
    return c == '\\' || c == '/';
}

// The control-character test must come first: strchr also matches the terminating NUL, so it
// relies on c being non-zero.
bool is_refused_char(uint8_t c) {
    if (c < 0x20) return true;
    return std::strchr("\"*+,;<=>?[]|", c) != nullptr;
}

// Converts one component to upper-case 8.3 form; DOS error or None.
DosError convert_component(const uint8_t *p, size_t n, char out[kDosNameMax + 1]) {
    char base[9] = {};
    char ext[4] = {};
    size_t nb = 0;
    size_t ne = 0;
    bool dot = false;
    for (size_t i = 0; i < n; ++i) {
        uint8_t c = p[i];
        if (is_refused_char(c)) return DosError::FileNotFound;
        if (c == '.') {
            if (dot) return DosError::FileNotFound;  // a second dot
            dot = true;
            continue;
        }
        if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
        if (!dot) {
            // Surplus characters are dropped without an error, so "longfilename.text" becomes
            // "LONGFILE.TEX".
            if (nb < 8) base[nb++] = static_cast<char>(c);
        } else if (ne < 3) {
            ext[ne++] = static_cast<char>(c);
        }
    }
    std::strcpy(out, base);
    if (ne > 0) {
        std::strcat(out, ".");
        std::strcat(out, ext);
    }
    return DosError::None;
}

DosResolved fail(DosError e) {
    DosResolved r;
    r.error = e;
    return r;
}

DosResolved directory(DosDir d) {
    DosResolved r;
    r.is_dir = true;
    r.dir = d;
    return r;
}

}  // namespace

DosResolved dos_resolve_text(const uint8_t *text, size_t len, DosDir current, char *out,
                             size_t capacity) {
    // Emptied before any check, so a failure or a directory result leaves an empty string in out.
    if (out != nullptr && capacity > 0) out[0] = '\0';
    size_t n = 0;
    while (n < len && n < kDosPathMax && text[n] != 0) ++n;

    size_t pos = 0;
    if (n >= 2 && text[1] == ':') {
        if (text[0] != 'C' && text[0] != 'c') return fail(DosError::PathNotFound);
        pos = 2;
    }

    char comps[kMaxComponents][kDosNameMax + 1] = {};
    size_t count = 0;
    // After an optional drive prefix, "C:A.TXT" is still relative. From the game directory, a
    // relative path starts with ZAN already on the stack, so "..\ZAN\A.TXT" pops it, pushes it
    // again and ends as A.TXT.
    if (pos < n && is_separator(text[pos])) {
        ++pos;  // absolute: from the root
    } else if (current == DosDir::Game) {
        std::strcpy(comps[count++], kGameDirName);
    }

    bool trailing_separator = false;
    while (pos < n) {
        size_t start = pos;
        while (pos < n && !is_separator(text[pos])) ++pos;
        size_t clen = pos - start;
        bool followed_by_separator = pos < n;
        if (followed_by_separator) ++pos;
        if (clen == 0) {
            if (followed_by_separator) return fail(DosError::PathNotFound);  // "\\"
            break;
        }
        trailing_separator = followed_by_separator && pos == n;
        const uint8_t *c = text + start;
        if (clen == 1 && c[0] == '.') continue;
        if (clen == 2 && c[0] == '.' && c[1] == '.') {
            // At the root ".." has nothing to pop and stays there.
            if (count > 0) --count;
            continue;
        }
        char name[kDosNameMax + 1];
        DosError e = convert_component(c, clen, name);
        if (e != DosError::None) return fail(e);
        // The limit is on the depth reached at this moment, not on the components in the text,
        // since ".." gives a slot back.
        if (count == kMaxComponents) return fail(DosError::PathNotFound);
        std::strcpy(comps[count++], name);
    }

    if (count == 0) return directory(DosDir::Root);
    // A missing last name and a missing directory give different codes: "\FOO.TXT" is
    // FileNotFound, "\FOO\A.TXT" is PathNotFound.
    if (std::strcmp(comps[0], kGameDirName) != 0) {
        bool lone_name = count == 1 && !trailing_separator;
        return fail(lone_name ? DosError::FileNotFound : DosError::PathNotFound);
    }
    if (count == 1) return directory(DosDir::Game);
    if (count > 2 || trailing_separator) return fail(DosError::PathNotFound);
    size_t need = std::strlen(comps[1]);
    if (out == nullptr || need + 1 > capacity) return fail(DosError::PathNotFound);
    std::memcpy(out, comps[1], need + 1);
    return DosResolved{};
}

DosResolved dos_resolve(uint32_t path, DosDir current, char *out, size_t capacity) {
    uint8_t text[kDosPathMax];
    size_t n = 0;
    uint16_t sel = static_cast<uint16_t>(path >> 16);
    uint16_t off = static_cast<uint16_t>(path);
    // A text with no NUL is cut at 128 bytes; the length is passed on, so text needs no
    // terminator.
    while (n < kDosPathMax) {
        uint8_t c = mem_rd8(static_cast<uint32_t>(sel) << 16 | off);
        if (c == 0) break;
        text[n++] = c;
        off = static_cast<uint16_t>(off + 1);
    }
    return dos_resolve_text(text, n, current, out, capacity);
}
