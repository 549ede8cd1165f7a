/*
 * Finds out whether the peers of the oracle tests are present and words the message when one is
 * not. Programs are looked up along PATH and fonts in a fixed folder, while two environment
 * variables decide between skipping and failing. Commands run through the shell, and their output
 * is collected whole.
 */
#include "tests/support/oracle.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

// Tries the PATH entries in order. An empty entry means the current folder, as in a shell:
// "/bin::/opt" tries /bin/name, ./name and /opt/name. An unset PATH or an empty name finds
// nothing.
bool zan_have_program(const char *name) {
    const char *path = std::getenv("PATH");
    if (path == nullptr || name == nullptr || *name == '\0') return false;
    std::string_view rest = path;
    while (true) {
        const size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        const std::string file = (dir.empty() ? std::string(".") : std::string(dir)) + "/" + name;
        if (access(file.c_str(), X_OK) == 0) return true;
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

namespace {
bool env_is(const char *name, const char *value) {
    const char *v = std::getenv(name);
    return v != nullptr && std::strcmp(v, value) == 0;
}
}  // namespace

bool zan_skip_missing_oracles() {
    return env_is("ZAN_SKIP_MISSING_ORACLES", "1") && !env_is("CI", "true");
}

std::string zan_oracle_missing(const char *what, const char *package) {
    std::string text = std::string("oracle missing: ") + what + " (Debian package " + package +
                       "; scripts/deps test installs it).";
    if (env_is("CI", "true"))
        text += " CI runs every oracle: ZAN_SKIP_MISSING_ORACLES is ignored there.";
    else
        text += " Set ZAN_SKIP_MISSING_ORACLES=1 to skip the oracle tests whose peer is missing.";
    return text;
}

// Replaces what out held. When the command ends with another status, the result is false but the
// output read so far stays in out.
bool zan_command_output(const std::string &command, std::string *out) {
    out->clear();
    FILE *p = popen(command.c_str(), "r");
    if (p == nullptr) return false;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out->append(buf, n);
    return pclose(p) == 0;
}

std::vector<std::string> zan_wine_fonts() {
    std::vector<std::string> names;
    if (DIR *d = opendir(kWineFontDir)) {
        while (dirent *e = readdir(d)) {
            const std::string n = e->d_name;
            // The ending is matched in lower case only, and a file called just ".fon" is left out.
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".fon") == 0) names.push_back(n);
        }
        closedir(d);
    }
    // readdir promises no order; sorting gives the same list on every machine.
    std::sort(names.begin(), names.end());
    return names;
}
