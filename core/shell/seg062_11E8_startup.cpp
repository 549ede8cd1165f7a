// The start-up checks of memory and system resources, the warnings when they
// run low during play, and the tables made once at start-up: the EGA colour
// map, the scratch tile, the map layer buffer, the random seeds and the names
// of nations, leaders, titles and cities.
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/shell/seg054_11A8.h"
#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/seg/shell/seg062_11E8.h"
#include "core/gen/seg/shell/seg064_11F8.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_exit.h"
#include "rt/rt_rand.h"
#include "rt/rt_string.h"
#include "rt/rt_time.h"

using namespace gv;

namespace {

// GetFreeSystemResources' kinds.
constexpr uint16_t kStartGfsrSystem = 0;
constexpr uint16_t kStartGfsrGdi = 1;
constexpr uint16_t kStartGfsrUser = 2;

// Start-up: below these the game does not start.
constexpr uint32_t kStartupMinFreeMemory = 2'500'000;
constexpr uint16_t kStartupMinPercent = 35;
constexpr int16_t kStartupFailStatus = 1;
// During play: a first warning, then a final one.
constexpr uint32_t kStartWarnFreeMemory = 1'000'000;
constexpr int16_t kStartWarnPercent = 10;
constexpr uint32_t kStartFinalFreeMemory = 300'000;
constexpr int16_t kStartFinalPercent = 8;

// Texts of the data segment.
constexpr uint16_t kStartupLowText = 0x43B8;
constexpr uint16_t kStartupLowCaption = 0x446B;
constexpr uint16_t kStartWarnText = 0x4473;
constexpr uint16_t kStartWarnCaption = 0x44F7;
constexpr uint16_t kStartFinalText = 0x44FF;
constexpr uint16_t kStartFinalCaption = 0x4578;

// The EGA colours: 0..7 to the system's first static colours (blue and red
// swapped), 8..15 to its last eight.
constexpr int16_t kStartEgaColours = 16;
constexpr uint8_t kStartBrightBase = 248;

constexpr int16_t kStartScratchTileSize = 32;
constexpr uint32_t kStartScreenBufferBytes = 64000;

// The name tables: string list, table, entries; slots of 32 bytes.
constexpr int16_t kStartAdjectivesList = 143;
constexpr int16_t kStartPluralNamesList = 144;
constexpr int16_t kStartLeaderNamesList = 145;
constexpr int16_t kStartLeaderTitlesList = 146;
constexpr int16_t kStartCityNamesList = 135;
constexpr int16_t kStartNations = 8;
constexpr int16_t kStartLeaderTitles = 13;
constexpr int16_t kStartCityNames = 256;

uint8_t ega_to_system(int16_t ega) {
    const int low = ega & 7;
    const int swapped = (low & 2) | (low & 1) << 2 | (low & 4) >> 2;
    return static_cast<uint8_t>(ega < 8 ? swapped : kStartBrightBase + swapped);
}

}  // namespace

// 11E8:F040 CheckStartupResources: free memory and resources are recorded;
// when they are too low the stop box comes up and the program ends (1).
void CheckStartupResources(uint32_t site) {
    auto [f, S] = open_frame<FR_CheckStartupResources>(site);
    S(1);
    g_startupFreeGlobalMem = pascal<API_GetFreeSpace>(0);
    S(2);
    g_startupFreeGdiPct =
        i16(pascal<API_GetFreeSystemResources>(kStartGfsrGdi));
    S(3);
    g_startupFreeSysPct =
        i16(pascal<API_GetFreeSystemResources>(kStartGfsrSystem));
    S(4);
    g_startupFreeUserPct =
        i16(pascal<API_GetFreeSystemResources>(kStartGfsrUser));
    S(5);
    if (g_startupFreeGlobalMem < kStartupMinFreeMemory ||
        u16(g_startupFreeGdiPct.get()) < kStartupMinPercent ||
        u16(g_startupFreeSysPct.get()) < kStartupMinPercent) {
        S(6);
        pascal<API_MessageBox>(g_mapWindowPort.window().get(), ds(kStartupLowText),
                               ds(kStartupLowCaption), win16::MB_ICONSTOP);
        S(7);
        call<rt_exit>(kStartupFailStatus);
    }
}

// 11E8:F140 InitGraphicsAndNameTables: the EGA colour map, the scratch tile,
// the map layer buffer, the seeds (the run-time's from the time of day) and
// the name tables from their string lists (slot n from string n + 1).
void InitGraphicsAndNameTables(uint32_t site) {
    auto [f, S] = open_frame<FR_InitGraphicsAndNameTables>(site);
    for (int16_t i = 0; i < kStartEgaColours; ++i) {
        S(1);
        g_egaToSystemColor[i] = ega_to_system(i);
    }
    S(2);
    g_scratchShape32 = call<TileNew>(kStartScratchTileSize, kStartScratchTileSize, int16_t{0});
    S(3);
    g_lpScreenBuffer = call<NewPtr>(kStartScreenBufferBytes);
    S(4);
    call<SeedRandomFromClock>();
    S(5);
    const int32_t now = call<rt_time>(0u);
    call<rt_srand>(u16(static_cast<uint32_t>(now)));
    // Each name is copied whole into its 32-byte slot: the string lists keep
    // their names within 31 characters.
    for (int16_t n = 0; n < kStartNations; ++n) {
        S(6);
        uint32_t s =
            call<GetIndCString>(kStartAdjectivesList, n);
        call<rt_strcpy>(g_zanAdjectives[n].addr, s);
        S(7);
        s = call<GetIndCString>(kStartPluralNamesList, n);
        call<rt_strcpy>(g_zanPluralNames[n].addr, s);
        S(8);
        s = call<GetIndCString>(kStartLeaderNamesList, n);
        call<rt_strcpy>(g_leaderNames[n].addr, s);
    }
    for (int16_t n = 0; n < kStartLeaderTitles; ++n) {
        S(9);
        const uint32_t s =
            call<GetIndCString>(kStartLeaderTitlesList, n);
        call<rt_strcpy>(g_leaderTitles[n].addr, s);
    }
    for (int16_t n = 0; n < kStartCityNames; ++n) {
        S(10);
        const uint32_t s =
            call<GetIndCString>(kStartCityNamesList, n);
        call<rt_strcpy>(g_cityNames[n].addr, s);
    }
}

// 11E8:0075 CheckLowResourcesWarning: a first warning when memory or
// resources run low, a final one when they run lower still; each once a run.
void CheckLowResourcesWarning(uint32_t site) {
    auto [f, S] = open_frame<FR_CheckLowResourcesWarning>(site);
    S(1);
    const uint32_t memory = pascal<API_GetFreeSpace>(0);
    S(2);
    const int16_t gdi =
        i16(pascal<API_GetFreeSystemResources>(kStartGfsrGdi));
    S(3);
    const int16_t sys =
        i16(pascal<API_GetFreeSystemResources>(kStartGfsrSystem));
    S(4);
    if ((memory < kStartWarnFreeMemory || gdi < kStartWarnPercent || sys < kStartWarnPercent) &&
        g_lowMemWarningShown == 0) {
        S(5);
        pascal<API_MessageBox>(g_mapWindowPort.window().get(), ds(kStartWarnText),
                               ds(kStartWarnCaption), win16::MB_ICONEXCLAMATION);
        S(6);
        g_lowMemWarningShown = 1;
        return;
    }
    S(7);
    if ((memory < kStartFinalFreeMemory || gdi < kStartFinalPercent || sys < kStartFinalPercent) &&
        g_lowMemWarningShown == 1 && g_lowMemFinalWarningShown == 0) {
        S(8);
        pascal<API_MessageBox>(g_mapWindowPort.window().get(), ds(kStartFinalText),
                               ds(kStartFinalCaption), win16::MB_ICONSTOP);
        S(9);
        g_lowMemFinalWarningShown = 1;
    }
}
