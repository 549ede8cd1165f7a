// The preferences file: the 26-byte image of the three main windows'
// rectangles and the option bits, read once at start-up and written once at
// shut-down in the start-up directory.
#include "core/gen/seg/shell/seg002_1008.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_dir.h"

using namespace gv;

namespace {

// The file's names in the data segment, for reading and for writing.
constexpr uint16_t kPrefsReadName = 0x010B;
constexpr uint16_t kPrefsWriteName = 0x0113;
constexpr int16_t kPrefsOfRead = 0;
constexpr int16_t kPrefsNormalAttributes = 0;
constexpr int16_t kPrefsHfileError = -1;
constexpr int16_t kPrefsSeekSet = 0;
// Each main window keeps its current rectangle here in its data block.
constexpr uint16_t kPrefsWindowDataRect = 20;
constexpr uint16_t kPrefsRectBytes = 8;

}  // namespace

// 1008:F240 LoadPreferences: the saved rectangles and options replace the
// data segment's defaults when the file can be opened (a short file only the
// bytes it holds).
void LoadPreferences(uint32_t site) {
    auto [f, S] = open_frame<FR_LoadPreferences>(site);
    S(1);
    g_gameOptions = g_prefGameOptions.get();
    S(2);
    const int16_t file = pascal<API__lopen>(ds(kPrefsReadName), kPrefsOfRead);
    S(3);
    if (file == kPrefsHfileError) return;
    S(4);
    pascal<API__lread>(file, g_preferences.addr, static_cast<uint16_t>(Preferences::kSize));
    S(5);
    pascal<API__lclose>(file);
    S(6);
    g_gameOptions = g_prefGameOptions.get();
}

// 1008:F300 SavePreferences: back in the start-up directory, the file is
// created anew (emptied first) and the windows' current rectangles and the
// options are written; nothing is written when the directory or the file
// cannot be had.
void SavePreferences(uint32_t site) {
    auto [f, S] = open_frame<FR_SavePreferences>(site);
    S(1);
    if (g_startupDrive > 0) {
        S(2);
        if (call<rt__chdrive>(g_startupDrive.get()) == 0) {
            S(3);
            if (call<rt_chdir>(g_startupDir.addr) != 0) return;
        }
    }
    S(4);
    const int16_t file =
        pascal<API__lcreat>(ds(kPrefsWriteName), kPrefsNormalAttributes);
    S(5);
    if (file == kPrefsHfileError) return;
    S(6);
    g_prefGameOptions = g_gameOptions.get();
    struct Window {
        Mem<uint16_t> handle;
        RectRecord rect;
    };
    const Window windows[] = {
        {g_hWorldMapWindowData, g_preferences.worldMapRect()},
        {g_hMapWindowData, g_preferences.mapRect()},
        {g_hStatusWindowData, g_preferences.statusRect()},
    };
    for (const Window &w : windows) {
        S(7);
        const uint32_t block = pascal<API_GlobalLock>(w.handle.get());
        S(8);
        for (uint16_t i = 0; i < kPrefsRectBytes; ++i)
            mem_wr8(fp_add(w.rect.addr, i), mem_rd8(fp_add(block, kPrefsWindowDataRect + i)));
        S(9);
        if (w.handle != 0) {
            S(10);
            pascal<API_GlobalUnlock>(w.handle.get());
        }
    }
    S(11);
    pascal<API__llseek>(file, int32_t{0}, kPrefsSeekSet);
    S(12);
    pascal<API__lwrite>(file, g_preferences.addr, static_cast<uint16_t>(Preferences::kSize));
    S(13);
    pascal<API__lclose>(file);
}
