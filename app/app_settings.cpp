#include "app/app_settings.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

SettingsFile g_cfg;

namespace {

CfgRenameFn g_cfg_rename = nullptr;
bool g_cfg_failure_said = false;  // the last save failed and said so

// out = a + b when it fits in size bytes (terminator included).
int cfg_place(char *out, size_t size, const char *a, const char *b) {
    if (!out || size == 0) return -1;
    out[0] = 0;
    const size_t la = std::strlen(a), lb = std::strlen(b);
    if (la + lb + 1 > size) return -1;
    std::memcpy(out, a, la);
    std::memcpy(out + la, b, lb + 1);
    return 0;
}

// An environment variable naming an absolute folder, else null.
const char *cfg_abs_env(const char *name) {
    const char *v = std::getenv(name);
    return v && v[0] == '/' ? v : nullptr;
}

// The user's home folder: $HOME when set and not empty (it must then begin
// with "/"), else the account record's when that begins with "/".
const char *cfg_home() {
    const char *home = std::getenv("HOME");
    if (home && home[0]) return home[0] == '/' ? home : nullptr;
    const passwd *pw = getpwuid(getuid());
    return pw && pw->pw_dir && pw->pw_dir[0] == '/' ? pw->pw_dir : nullptr;
}

// The XDG folder of the variable, else <home>/<fallback>, with "/zan64" appended.
int cfg_xdg(char *out, size_t size, const char *variable, const char *fallback) {
    if (!out || size == 0) return -1;
    out[0] = 0;
    if (const char *base = cfg_abs_env(variable)) return cfg_place(out, size, base, "/zan64");
    const char *home = cfg_home();
    if (!home) return -1;
    char tail[64];
    std::snprintf(tail, sizeof tail, "/%s/zan64", fallback);
    return cfg_place(out, size, home, tail);
}

bool cfg_name_ok(const char *name, size_t len) {
    if (len == 0 || len > kCfgNameMax) return false;
    for (size_t i = 0; i < len; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '.'))
            return false;
    }
    return true;
}

// Well-formed UTF-8 by the file's rules: a byte below 0x80 alone; a lead byte
// 0xC2..0xDF, 0xE0..0xEF or 0xF0..0xF4 with one, two or three continuation
// bytes 0x80..0xBF; any other byte above 0x7F fails.
bool cfg_utf8_ok(const char *s, size_t len) {
    for (size_t i = 0; i < len;) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t more = 0;
        if (c < 0x80)
            more = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            more = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            more = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            more = 3;
        else
            return false;
        if (more > len - 1 - i) return false;
        for (size_t k = 1; k <= more; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if (d < 0x80 || d > 0xBF) return false;
        }
        i += 1 + more;
    }
    return true;
}

bool cfg_readable(const std::string &v) {
    return v.size() <= kCfgValueMax && cfg_utf8_ok(v.data(), v.size());
}

SettingsEntry *cfg_find(SettingsFile *cfg, const char *name) {
    for (SettingsEntry &e : cfg->entries)
        if (!e.name.empty() && e.name == name) return &e;
    return nullptr;
}

int cfg_named_count(const SettingsFile *cfg) {
    int n = 0;
    for (const SettingsEntry &e : cfg->entries) n += e.name.empty() ? 0 : 1;
    return n;
}

// One line of the file (without its line feed and final carriage return).
void cfg_take_line(SettingsFile *cfg, const char *line, size_t len) {
    const char *eq = static_cast<const char *>(std::memchr(line, '=', len));
    if (eq && line[0] != '#' && cfg_name_ok(line, static_cast<size_t>(eq - line))) {
        const std::string name(line, static_cast<size_t>(eq - line));
        std::string value(eq + 1, len - static_cast<size_t>(eq + 1 - line));
        SettingsEntry *e = cfg_find(cfg, name.c_str());
        if (!e) {
            cfg->entries.push_back({name, "", true});
            e = &cfg->entries.back();
        }
        e->readable = cfg_readable(value);
        e->value = std::move(value);
        return;
    }
    SettingsEntry kept;
    kept.value.assign(line, len);
    kept.readable = cfg_readable(kept.value);
    cfg->entries.push_back(std::move(kept));
}

// Why the file could not be read, as the end of a sentence that begins with
// its name.
std::string cfg_read_why(HostRead read, int error) {
    if (read == HostRead::TooLarge) {
        char text[96];
        std::snprintf(text, sizeof text, "is larger than the %d bytes a settings file may hold",
                      kCfgFileMax);
        return text;
    }
    if (read == HostRead::NotRegular) return host_read_why(read);
    return std::string("cannot be read (") + std::strerror(error) + ")";
}

// Moves the file to "<path>.bad", else the first free of "<path>.bad.1" to
// ".bad.9", never over another file: true with the name it now has.
bool cfg_set_aside(const char *path, char *aside, size_t size) {
    constexpr int kAsideNames = 10;
    for (int n = 0; n < kAsideNames; ++n) {
        if (n == 0)
            std::snprintf(aside, size, "%s.bad", path);
        else
            std::snprintf(aside, size, "%s.bad.%d", path, n);
        if (renameat2(AT_FDCWD, path, AT_FDCWD, aside, RENAME_NOREPLACE) == 0) return true;
        if (errno == EINVAL) {
            // A file system without the no-replace rename: the name is looked at first.
            struct stat st;
            if (lstat(aside, &st) != 0 && errno == ENOENT) return std::rename(path, aside) == 0;
            errno = EEXIST;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

}  // namespace

int mac_user_root(char *out, size_t size) {
    if (!out || size == 0) return -1;
    out[0] = 0;
    if (const char *dir = cfg_abs_env("ZAN64_SETTINGS_DIR")) return cfg_place(out, size, dir, "");
    return cfg_xdg(out, size, "XDG_CONFIG_HOME", ".config");
}

int mac_install_root(char *out, size_t size) {
    if (!out || size == 0) return -1;
    out[0] = 0;
    if (const char *dir = cfg_abs_env("ZAN64_SETTINGS_DIR")) return cfg_place(out, size, dir, "");
    return cfg_xdg(out, size, "XDG_DATA_HOME", ".local/share");
}

void mac_cfg_load(SettingsFile *cfg, const char *folder) {
    cfg->path.clear();
    cfg->entries.clear();
    cfg->saves_refused = false;
    if (!folder || !folder[0]) return;
    char path[kCfgPathMax + 1];
    if (std::snprintf(path, sizeof path, "%s/zan64.cfg", folder) >= static_cast<int>(sizeof path))
        return;
    cfg->path = path;
    uint8_t *text = nullptr;
    size_t size = 0;
    const HostRead read = host_read_whole(AT_FDCWD, path, false, kCfgFileMax, &text, &size);
    if (read == HostRead::Ok) mac_cfg_parse(cfg, reinterpret_cast<const char *>(text), size);
    std::free(text);
    if (read == HostRead::Ok || read == HostRead::Missing) return;
    // The player's file is never written over: it goes aside first.
    const int why = errno;
    char aside[kCfgPathMax + 8];
    if (cfg_set_aside(path, aside, sizeof aside)) {
        std::fprintf(stderr,
                     "zan64: the settings file %s %s; it is kept as %s and the settings start "
                     "afresh.\n",
                     path, cfg_read_why(read, why).c_str(), aside);
    } else {
        cfg->saves_refused = true;
        std::fprintf(stderr,
                     "zan64: the settings file %s %s and cannot be kept aside (%s); no settings "
                     "are saved in this run.\n",
                     path, cfg_read_why(read, why).c_str(), std::strerror(errno));
    }
}

void mac_cfg_parse(SettingsFile *cfg, const char *text, size_t size) {
    cfg->entries.clear();
    size_t at = 0;
    if (size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) at = 3;
    while (at < size) {
        const char *lf = static_cast<const char *>(std::memchr(text + at, '\n', size - at));
        const size_t end = lf ? static_cast<size_t>(lf - text) : size;
        size_t len = end - at;
        if (len > 0 && text[at + len - 1] == '\r') --len;
        cfg_take_line(cfg, text + at, len);
        at = end + 1;
    }
}

std::string mac_cfg_text(const SettingsFile *cfg) {
    // Every line goes back, settings and kept lines alike, byte for byte.
    std::string text;
    for (const SettingsEntry &e : cfg->entries) {
        if (!e.name.empty()) {
            text += e.name;
            text += '=';
        }
        text += e.value;
        text += '\n';
    }
    return text;
}

const char *mac_cfg_get(const SettingsFile *cfg, const char *name) {
    for (const SettingsEntry &e : cfg->entries)
        if (!e.name.empty() && e.name == name) return e.readable ? e.value.c_str() : "";
    return nullptr;
}

int mac_cfg_set(SettingsFile *cfg, const char *name, const char *value) {
    if (!name || !value || !cfg_name_ok(name, strnlen(name, kCfgNameMax + 1))) return -1;
    const size_t vlen = strnlen(value, kCfgValueMax + 1);
    if (vlen > kCfgValueMax || std::strpbrk(value, "\r\n")) return -1;
    SettingsEntry *e = cfg_find(cfg, name);
    if (!e) {
        if (cfg_named_count(cfg) >= kCfgMaxSettings) return -1;
        cfg->entries.push_back({name, "", true});
        e = &cfg->entries.back();
    }
    e->value.assign(value, vlen);
    e->readable = cfg_readable(e->value);
    return 0;
}

int mac_cfg_unset(SettingsFile *cfg, const char *name) {
    int removed = 0;
    for (size_t i = 0; i < cfg->entries.size();) {
        if (!cfg->entries[i].name.empty() && cfg->entries[i].name == name) {
            cfg->entries.erase(cfg->entries.begin() + static_cast<std::ptrdiff_t>(i));
            ++removed;
        } else {
            ++i;
        }
    }
    return removed;
}

int mac_cfg_flag(const SettingsFile *cfg, const char *name) {
    const char *v = mac_cfg_get(cfg, name);
    if (!v) return -1;
    if (std::strcmp(v, "1") == 0) return 1;
    if (std::strcmp(v, "0") == 0) return 0;
    return -1;
}

int mac_cfg_set_flag(SettingsFile *cfg, const char *name, int flag) {
    return mac_cfg_set(cfg, name, flag ? "1" : "0");
}

void mac_cfg_set_aspect(SettingsFile *cfg, int value) {
    mac_cfg_unset(cfg, "aspect");
    mac_cfg_unset(cfg, "aspect_320x200");
    if (value >= 0) mac_cfg_set_flag(cfg, "aspect_4_3", value);
}

void mac_cfg_set_aspect_play(SettingsFile *cfg, int value) {
    if (value >= 0) mac_cfg_set_flag(cfg, "aspect_play_4_3", value);
}

int mac_cfg_save(const SettingsFile *cfg) {
    const size_t slash = cfg->path.rfind('/');
    if (cfg->path.empty() || slash == std::string::npos) return -1;  // no folder: by design
    if (cfg->saves_refused) return -1;  // said when the file was loaded
    const std::string text = mac_cfg_text(cfg);
    // What a load would not read is not written: the file stays as it was.
    const bool fits = text.size() <= static_cast<size_t>(kCfgFileMax);
    if (fits && (slash == 0 || make_folder(cfg->path.substr(0, slash).c_str()) == 0) &&
        write_atomically(cfg->path.c_str(), text.data(), text.size(), g_cfg_rename)) {
        g_cfg_failure_said = false;
        return 0;
    }
    // Saves come after every move and menu choice: one line until one succeeds.
    if (!g_cfg_failure_said) {
        if (fits)
            std::fprintf(stderr, "zan64: the settings cannot be saved to %s: %s\n",
                         cfg->path.c_str(), std::strerror(errno));
        else
            std::fprintf(stderr,
                         "zan64: the settings cannot be saved to %s: they would take %zu bytes, "
                         "more than the %d a settings file may hold\n",
                         cfg->path.c_str(), text.size(), kCfgFileMax);
        g_cfg_failure_said = true;
    }
    return -1;
}

void mac_cfg_set_rename(CfgRenameFn fn) {
    g_cfg_rename = fn;
}
