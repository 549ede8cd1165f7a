#include "platform/w16/user/commdlg.h"

#include <cstdio>
#include <cstring>

#include "platform/host/host.h"
#include "platform/host/host_dialogs.h"
#include "platform/host/host_files.h"
#include "platform/vm/vm_fault.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_pal.h"

uint32_t g_ext_error = 0;

namespace {

// The game folder on the emulated drive, as the module file name has it.
constexpr char kGameDir[] = "C:\\ZAN\\";
constexpr int32_t kGameDirChars = 7;

// A text of emulated memory up to its NUL or `max` characters.
void dlg_read_text(uint32_t at, char *out, int32_t max) {
    int32_t n = 0;
    if (at != 0) {
        for (; n < max; ++n) {
            const uint8_t c = mem_rd8(fp_add(at, n));
            if (c == 0) break;
            out[n] = static_cast<char>(c);
        }
    }
    out[n] = 0;
}

// A character DOS allows in a file name: a digit, an ASCII letter or one
// of $%'-_@~`!(){}^#&.
bool dlg_dos_char(char c) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return c != 0 && std::strchr("$%'-_@~`!(){}^#&", c) != nullptr;
}

// `n` allowed characters upper-cased onto out.
bool dlg_dos_part(const char *s, size_t n, char *out) {
    for (size_t i = 0; i < n; ++i) {
        if (!dlg_dos_char(s[i])) return false;
        out[i] = (s[i] >= 'a' && s[i] <= 'z') ? static_cast<char>(s[i] - 32) : s[i];
    }
    out[n] = 0;
    return true;
}

// The DOS 8.3 form of a chosen name: a base of 1 to 8 characters before the
// first ".", then the part after it (at most 3), or the default extension
// when there is no "." (a name ending in "." has none). false when a rule
// is broken.
bool dlg_dos_name(const char *chosen, const char *default_ext, char (&base)[9], char (&ext)[4]) {
    const char *dot = std::strchr(chosen, '.');
    const size_t base_n = dot != nullptr ? static_cast<size_t>(dot - chosen) : std::strlen(chosen);
    if (base_n < 1 || base_n > 8 || !dlg_dos_part(chosen, base_n, base)) return false;
    const char *e = dot != nullptr ? dot + 1 : default_ext;
    const size_t ext_n = std::strlen(e);
    return ext_n <= 3 && dlg_dos_part(e, ext_n, ext);
}

}  // namespace

int16_t file_dialog(uint32_t ofn, int save) {
    const char *const what = save ? "GetSaveFileName" : "GetOpenFileName";
    // 1. The structure's size.
    g_ext_error = 0;
    if (mem_rd32(ofn) != kOfnSize) {
        g_ext_error = kCderrStructSize;
        return 0;
    }
    // 2. Hook and template dialogs are not carried.
    const uint32_t flags = mem_rd32(fp_add(ofn, kOfnFlags));
    if (flags & (kOfnEnableHook | kOfnEnableTemplate | kOfnEnableTemplateHandle)) {
        vm_fault(FaultKind::NotEmulated, flags,
                 "COMMDLG: hook or template dialogs are not supported");
    }
    // 3. The title and the default extension.
    char title[128];
    char default_ext[4];
    dlg_read_text(mem_rd32(fp_add(ofn, kOfnTitle)), title, 127);
    dlg_read_text(mem_rd32(fp_add(ofn, kOfnDefExt)), default_ext, 3);
    char base[9], ext[4], dos_name[13];
    for (;;) {
        // 4. The host asks the player.
        w16_present_view();
        char chosen[13] = {};
        if (!host_choose_file(save ? 1 : 0, title, default_ext, chosen)) {
            char line[64];
            std::snprintf(line, sizeof line, "COMMDLG %s: cancelled", what);
            host_log(line);
            return 0;
        }
        // 5. A DOS 8.3 name.
        if (!dlg_dos_name(chosen, default_ext, base, ext)) {
            host_log("COMMDLG: the chosen name is not a DOS 8.3 name; asking again");
            continue;
        }
        std::snprintf(dos_name, sizeof dos_name, ext[0] ? "%s.%s" : "%s", base, ext);
        // 6. An existing file to open, or one that may be replaced.
        if (!save && (flags & kOfnFileMustExist) && !host_file_exists(dos_name)) {
            host_log("COMMDLG GetOpenFileName: the chosen file does not exist; asking again");
            continue;
        }
        if (save && (flags & kOfnOverwritePrompt) && host_file_exists(dos_name) &&
            !host_confirm_overwrite(dos_name)) {
            continue;
        }
        break;
    }
    // 7. The path in the game folder on drive C:.
    char path[kGameDirChars + 13];
    std::snprintf(path, sizeof path, "%s%s", kGameDir, dos_name);
    const uint32_t path_n = static_cast<uint32_t>(std::strlen(path));
    // 8. It must fit.
    const uint32_t file = mem_rd32(fp_add(ofn, kOfnFile));
    const uint32_t max_file = mem_rd32(fp_add(ofn, kOfnMaxFile));
    if (file == 0 || max_file < path_n + 1) {
        g_ext_error = kFnerrBufferTooSmall;
        if (file != 0 && max_file >= 2) mem_wr16(file, path_n + 1);
        return 0;
    }
    // 9. The path, the offsets of the name and extension, the name alone.
    mem_write_bytes(file, path, path_n + 1);
    mem_wr16(fp_add(ofn, kOfnFileOffset), kGameDirChars);
    const uint32_t ext_at =
        ext[0] ? kGameDirChars + static_cast<uint32_t>(std::strlen(base)) + 1 : path_n;
    mem_wr16(fp_add(ofn, kOfnFileExtension), ext_at);
    const uint32_t file_title = mem_rd32(fp_add(ofn, kOfnFileTitle));
    const uint32_t dos_n = static_cast<uint32_t>(std::strlen(dos_name));
    if (file_title != 0 && mem_rd32(fp_add(ofn, kOfnMaxFileTitle)) >= dos_n + 1) {
        mem_write_bytes(file_title, dos_name, dos_n + 1);
    }
    // 10. Said on the log.
    char line[64];
    std::snprintf(line, sizeof line, "COMMDLG %s: chosen", what);
    host_log(line);
    host_log(path);
    return 1;
}

int16_t w16_GetOpenFileName(uint32_t ofn) {
    return file_dialog(ofn, 0);
}

int16_t w16_GetSaveFileName(uint32_t ofn) {
    return file_dialog(ofn, 1);
}

uint32_t w16_CommDlgExtendedError() {
    return g_ext_error;
}
