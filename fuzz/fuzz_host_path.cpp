// Drives the path rules of the emulated drive with arbitrary bytes over a
// small data folder made once: resolving DOS paths, device names, the
// case-insensitive lookup, the wildcard match and listings. Checks that
// nothing outside the data folder is ever resolved, that accepted paths obey
// every rule, and that the wildcard match agrees with glibc's fnmatch on
// ASCII.
#include <fnmatch.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/host/host_files.h"
#include "platform/host/host_paths.h"

namespace {

namespace fs = std::filesystem;

// Empty until the folders have been made, which is how the entry point knows that the set-up has
// yet to run.
std::string g_root;  // holds the data folder and a file beside it

void make_file(const std::string &path) {
    fs::create_directories(fs::path(path).parent_path());
    if (std::FILE *f = std::fopen(path.c_str(), "wb")) {
        std::fputs("x", f);
        std::fclose(f);
    }
}

void set_up() {
    std::string tmpl = (fs::temp_directory_path() / "zan64-fuzz-XXXXXX").string();
    // mkdtemp writes the unique name over the six X's in place, so it needs a writable buffer;
    // g_root takes the name once the folder exists.
    if (!mkdtemp(tmpl.data())) std::abort();
    g_root = tmpl;
    const std::string data = g_root + "/Data";
    // Two of the names differ in case alone, so on a case-sensitive file system a lookup that
    // ignores case has two candidates.
    for (const char *n : {"Zanov1.sav", "ZANOV1.SAV", "sub/File.dat", "Saves/GAME.SAV", "README",
                          "nul.txt", "A B.TXT"})
        make_file(data + "/" + n);
    fs::create_directories(data + "/Empty");
    // A real file one level above the data folder gives a path that climbs out something to find.
    make_file(g_root + "/OUTSIDE.DAT");
    if (hm_set_datadir(data.c_str()) != 0) std::abort();
    // Registered after g_root was constructed, so it runs before that string is destroyed. The
    // error_code overload reports a failed removal without throwing during exit.
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(g_root, ec);
    });
}

void check(bool ok, const char *what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

bool is_sep(char c) {
    return c == '/' || c == '\\';
}

// The resolved path lies in the data folder and climbs nowhere.
void check_inside(const char *resolved) {
    const std::string dir = g_datadir;
    const std::string r = resolved;
    check(r.size() < kHostPathMax, "resolved path too long");
    // The slash belongs to the comparison: without it a sibling such as "/Data2" would pass as
    // being inside "/Data".
    check(r.compare(0, dir.size() + 1, dir + "/") == 0, "resolved outside the data folder");
    check(
        r.find("/../") == std::string::npos && r.substr(r.size() >= 3 ? r.size() - 3 : 0) != "/..",
        "resolved path climbs");
}

// An accepted DOS path obeys every rule by itself.
void check_accepted(const std::string &p) {
    check(!p.empty() && p.size() <= kHostDosPathMax, "accepted length");
    check(!is_sep(p[0]), "accepted absolute path");
    check(p.find("..") == std::string::npos, "accepted ..");
    // The unsigned type makes bytes from 0x80 up compare as large values, not negative ones. Both
    // separators are missing from the list because they may stand between components.
    for (unsigned char c : p)
        check(c >= 0x20 && c < 0x7F && !std::strchr("\"*:<>?|", c), "accepted bad byte");
    size_t i = 0;
    // The bound includes p.size() so that the empty component after a trailing separator is tested
    // too. For "sub/File.dat" (12 characters) the components start at 0 and 4, and i = 13 ends the
    // loop.
    while (i <= p.size()) {
        size_t j = i;
        while (j < p.size() && !is_sep(p[j])) ++j;
        check(!is_device_name(p.data() + i, j - i), "accepted device name");
        i = j + 1;
    }
}

// Also turns away '[' and the backslash, which fnmatch reads as a bracket expression and an
// escape, so the two matchers are compared on '*', '?' and plain characters.
bool ascii_only(const std::string &s) {
    for (unsigned char c : s)
        if (c >= 0x80 || c == '[' || c == '\\') return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (g_root.empty()) set_up();
    if (size == 0) return 0;
    const uint8_t op = data[0] % 6;
    const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    const std::string arg = text.c_str();  // up to the first zero byte
    switch (op) {
        case 0: {
            char out[kHostPathMax];
            // A refusal is a valid outcome; the rules are tested when a path is accepted, here and
            // by the open and exists calls below.
            if (path_of(arg.c_str(), out, sizeof out)) {
                check_accepted(arg);
                check_inside(out);
            }
            int32_t slot = host_file_open(arg.c_str(), 0, 0, 0);
            if (slot >= 0) {
                check_accepted(arg);
                // One process runs many inputs, so an open slot is given back each time.
                host_file_close(slot);
            }
            if (host_file_exists(arg.c_str())) check_accepted(arg);
            break;
        }
        case 1: {
            // Takes the whole text with its length, so zero bytes reach the test as well.
            bool device = is_device_name(text.data(), text.size());
            if (device) check(text[0] != '.', "device name starting with '.'");
            break;
        }
        case 2: {
            // pattern, a zero byte, name
            size_t zero = text.find('\0');
            const std::string pattern = text.substr(0, zero);
            const std::string name = zero == std::string::npos ? "" : text.substr(zero + 1).c_str();
            bool ours = host_wild_match(pattern.c_str(), name.c_str());
            check(host_wild_match("*", name.c_str()), "'*' matches everything");
            if (pattern.find_first_of("*?") == std::string::npos && pattern == name)
                check(ours, "a plain pattern matches itself");
            // Without FNM_PATHNAME or FNM_PERIOD, fnmatch lets '*' cross a slash and match a
            // leading dot, and the host's matcher is held to the same.
            if (ascii_only(pattern) && ascii_only(name))
                check(ours == (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0),
                      "wildcard match differs from fnmatch");
            break;
        }
        case 3: {
            size_t zero = text.find('\0');
            const std::string sub = text.substr(0, zero);
            // No zero byte means a null pattern; otherwise it points into text, which outlives the
            // call.
            const char *pattern = zero == std::string::npos ? nullptr : text.c_str() + zero + 1;
            HostDirEntry entries[16];
            int32_t n = host_dir_list(sub.c_str(), pattern, entries, 16);
            check(n >= 0 && n <= 16, "listing count");
            for (int32_t i = 0; i < n; ++i) {
                check(is_83_listing_name(entries[i].name), "listed a name that is not 8.3");
                if (i > 0)
                    check(std::strcmp(entries[i - 1].name, entries[i].name) <= 0, "unsorted");
            }
            break;
        }
        case 4: {
            int32_t refused = hm_refused_dir(arg.c_str());
            check(refused == 0 || refused == 1, "refused flag");
            break;
        }
        default: {
            char out[kHostPathMax];
            // The first byte's low bit is the flag and the rest is the name: "aREADME" gives 1
            // ('a' is 0x61) and "README".
            int32_t want = text.size() > 0 && (text[0] & 1);
            const std::string name = text.size() > 1 ? text.substr(1).c_str() : "";
            if (hm_find_name(g_datadir, name.c_str(), want, out, sizeof out)) {
                const std::string r = out;
                const std::string dir = g_datadir;
                check(r.compare(0, dir.size() + 1, dir + "/") == 0, "found outside the folder");
                // What follows the folder must equal the name asked for except in case, so
                // "readme" may return "README" but nothing in a subfolder.
                check(ascii_casecmp(r.c_str() + dir.size() + 1, name.c_str()) == 0,
                      "found another name");
            }
            break;
        }
    }
    return 0;
}
