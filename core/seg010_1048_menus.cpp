// The menu bar of the map window: the command switch that the pumps hand a
// chosen item to (most items become a key for the game's current loop), the
// check marks, show/hide labels and greyed items, and the help command.
#include "core/gen/seg/seg002_1008.h"
#include "core/gen/seg/seg003_1010.h"
#include "core/gen/seg/seg004_1018.h"
#include "core/gen/seg/seg009_1040.h"
#include "core/gen/seg/seg010_1048.h"
#include "core/gen/seg/seg014_1068.h"
#include "core/gen/seg/seg015_1070.h"
#include "core/gen/seg/seg017_1080.h"
#include "core/gen/seg/seg033_1100.h"
#include "core/gen/seg/seg050_1188.h"
#include "core/gen/seg/seg052_1198.h"
#include "core/gen/seg/seg065_1200.h"
#include "core/gen/seg/seg067_1210.h"
#include "core/gen/seg/seg068_1218.h"
#include "core/gen/seg/seg069_1220.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_dir.h"
#include "rt/rt_string.h"

using namespace gv;

namespace {

// Keys the commands put into the key queue.
constexpr int16_t kKeyQuit = 369;
constexpr int16_t kKeySpecial = -2;
constexpr int16_t kKeyPlus = '=';
constexpr int16_t kKeyMinus = '-';
constexpr int16_t kKeyHelp = '?';
constexpr char kOrdersKeys[] = {'a', 'c', 'b', 'v', 'r', 'i', 'h', 'm', 'q'};

// The items of the bar.
constexpr int16_t kIdSaveAs = 101;
constexpr int16_t kIdPlus = 102;
constexpr int16_t kIdMinus = 103;
constexpr int16_t kIdHelpKey = 104;
constexpr int16_t kIdFirstOption = 105;
constexpr int16_t kOptionItems = 8;
constexpr int16_t kIdSpecialKey = 113;
constexpr int16_t kIdQuitAfterTurn = 114;
constexpr int16_t kIdQuit = 115;
constexpr int16_t kIdFirstDebug = 201;
constexpr int16_t kIdLastDebug = 205;
constexpr int16_t kIdWorldMapWindow = 207;
constexpr int16_t kIdStatusWindow = 208;
constexpr int16_t kIdFirstOrder = 301;
constexpr int16_t kIdLastOrder = 318;
constexpr int16_t kIdUnhandledOrder = 314;
constexpr int16_t kIdUnhandledOrder2 = 317;
constexpr int16_t kIdCityStatus = 401;
constexpr int16_t kIdMilitary = 402;
constexpr int16_t kIdIntelligence = 403;
constexpr int16_t kIdAttitude = 404;
constexpr int16_t kIdTrade = 405;
constexpr int16_t kIdScience = 406;
constexpr int16_t kIdWonders = 501;
constexpr int16_t kIdTopFive = 502;
constexpr int16_t kIdScore = 503;
constexpr int16_t kIdWorldMap = 504;
constexpr int16_t kIdDemographics = 505;
constexpr int16_t kIdSpaceship = 506;
constexpr int16_t kIdFirstLore = 601;
constexpr int16_t kIdLastLore = 606;
constexpr int16_t kIdFirstKeyItem = 701;
constexpr int16_t kIdLastKeyItem = 709;
constexpr int16_t kIdHelp = 801;
constexpr int16_t kIdDebug = 802;
constexpr int16_t kIdAbout = 803;

constexpr int16_t kQuitAfterTurn = 2;
constexpr int16_t kQuitNow = 1;
constexpr int16_t kConfirmed = 1;
constexpr int16_t kShowAll = 1;

// Texts of the data segment.
constexpr uint16_t kHelpFile = 0x09C8;
constexpr uint16_t kHelpContents = 3;

// Menu flags.
constexpr uint16_t kMfUnchecked = 0;
constexpr uint16_t kMfChecked = 8;
constexpr uint16_t kMfByCommandString = 0;
constexpr uint16_t kMfEnabled = 0;
constexpr uint16_t kMfGrayed = 1;
constexpr uint16_t kSpaceshipShown = 0x200;

// The show/hide labels: list 136 holds the verbs and the windows' names.
constexpr int16_t kLabelList = 136;
constexpr int16_t kLabelShow = 4;
constexpr int16_t kLabelHide = 5;
constexpr int16_t kNameWorldMap = 7;
constexpr int16_t kNameStatus = 8;
constexpr uint16_t kWindowDataVisible = 44;

constexpr uint16_t kPStringBytes = 256;
constexpr int16_t kUgmLabel = -2 - static_cast<int16_t>(kPStringBytes);
constexpr int16_t kBsName = -2 - static_cast<int16_t>(kPStringBytes);
static_assert(-2 - kUgmLabel == 256 && -2 - kBsName == 256);

}  // namespace

// 1048:01CD HandleMenuCommand: the command of a menu item; 1 when it ended
// the game, else 0. lParam is not used.
int16_t HandleMenuCommand(uint32_t site, int16_t id, int32_t /*lParam*/) {
    FrameGuard f(FR_HandleMenuCommand, site);
    constexpr const FrameRecord &R = FR_HandleMenuCommand;
    auto key = [](int16_t k) { call_c(after(st(R, 2), FR_EnqueueKey), EnqueueKey, k); };
    stmt(st(R, 1));
    if (id >= kIdFirstOption && id < kIdFirstOption + kOptionItems) {
        stmt(st(R, 3));
        g_gameOptions = static_cast<uint16_t>(g_gameOptions ^ (1u << (id - kIdFirstOption)));
        stmt(st(R, 4));
        call_c(after(st(R, 4), FR_UpdateGameMenus), UpdateGameMenus);
        return ax(int16_t{0});
    }
    if (id >= kIdFirstOrder && id <= kIdLastOrder && id != kIdUnhandledOrder &&
        id != kIdUnhandledOrder2) {
        stmt(st(R, 5));
        call_c(after(st(R, 5), FR_PostOrderMenuKey), PostOrderMenuKey,
               static_cast<int16_t>(id - kIdFirstOrder));
        return ax(int16_t{0});
    }
    if (id >= kIdFirstLore && id <= kIdLastLore) {
        stmt(st(R, 6));
        call_c(after(st(R, 6), FR_ShowZanloreSection), ShowZanloreSection,
               static_cast<int16_t>(id - kIdFirstLore));
        return ax(int16_t{0});
    }
    if (id >= kIdFirstKeyItem && id <= kIdLastKeyItem) {
        stmt(st(R, 2));
        key(kOrdersKeys[id - kIdFirstKeyItem]);
        return ax(int16_t{0});
    }
    if ((id >= kIdFirstDebug && id <= kIdLastDebug) || id == kIdDebug) {
        stmt(st(R, 7));
        call_c(after(st(R, 7), FR_DebugBreakHook), DebugBreakHook);
        return ax(int16_t{0});
    }
    const int16_t human = g_humanPlayer;
    switch (id) {
        case kIdSaveAs:
            stmt(st(R, 8));
            call_c(after(st(R, 8), FR_SaveGameAsDialog), SaveGameAsDialog);
            break;
        case kIdPlus:
            stmt(st(R, 2));
            key(kKeyPlus);
            break;
        case kIdMinus:
            stmt(st(R, 2));
            key(kKeyMinus);
            break;
        case kIdHelpKey:
            stmt(st(R, 2));
            key(kKeyHelp);
            break;
        case kIdSpecialKey:
            stmt(st(R, 2));
            key(kKeySpecial);
            break;
        case kIdQuitAfterTurn:
            stmt(st(R, 9));
            g_quitRequested = kQuitAfterTurn;
            stmt(st(R, 2));
            key(kKeyQuit);
            return ax(int16_t{1});
        case kIdQuit: {
            stmt(st(R, 10));
            g_messageText[0] = 0;
            stmt(st(R, 11));
            call_c(after(st(R, 11)), rt_strcat, g_messageText.addr, g_szQuitConfirmMenu.addr);
            stmt(st(R, 12));
            const int16_t choice = call_c(at(0x1048'027D, FR_ShowTextDialog), ShowTextDialog,
                                          g_messageText.addr, int16_t{0}, int16_t{0});
            stmt(st(R, 13));
            if (choice != kConfirmed) break;
            stmt(st(R, 2));
            key(kKeyQuit);
            stmt(st(R, 14));
            g_quitRequested = kQuitNow;
            return ax(int16_t{1});
        }
        case kIdWorldMapWindow:
            stmt(st(R, 15));
            call_c(after(st(R, 15), FR_ToggleSmMapWindow), ToggleSmMapWindow);
            break;
        case kIdStatusWindow:
            stmt(st(R, 16));
            call_c(after(st(R, 16), FR_ToggleStatusWindow), ToggleStatusWindow);
            break;
        case kIdCityStatus:
            stmt(st(R, 17));
            call_c(after(st(R, 17), FR_ShowCityStatus), ShowCityStatus, human);
            break;
        case kIdMilitary:
            stmt(st(R, 18));
            call_c(after(st(R, 18), FR_ShowMilitaryReport), ShowMilitaryReport, human);
            break;
        case kIdIntelligence:
            stmt(st(R, 19));
            call_c(after(st(R, 19), FR_ShowIntelligenceAdvisor), ShowIntelligenceAdvisor);
            break;
        case kIdAttitude:
            stmt(st(R, 20));
            call_c(after(st(R, 20), FR_ShowAttitudeAdvisor), ShowAttitudeAdvisor, human);
            break;
        case kIdTrade:
            stmt(st(R, 21));
            call_c(after(st(R, 21), FR_ShowTradeReport), ShowTradeReport, human);
            break;
        case kIdScience:
            stmt(st(R, 22));
            call_c(after(st(R, 22), FR_ShowScienceReport), ShowScienceReport, human);
            break;
        case kIdWonders:
            stmt(st(R, 23));
            call_c(after(st(R, 23), FR_ShowWondersOfTheWorld), ShowWondersOfTheWorld);
            break;
        case kIdTopFive:
            stmt(st(R, 24));
            call_c(after(st(R, 24), FR_ShowTopFiveCities), ShowTopFiveCities);
            break;
        case kIdScore:
            stmt(st(R, 25));
            call_c(after(st(R, 25), FR_ShowZanoviaScore), ShowZanoviaScore, human, kShowAll);
            break;
        case kIdWorldMap:
            stmt(st(R, 26));
            call_c(after(st(R, 26), FR_ShowWorldMap), ShowWorldMap, kShowAll);
            break;
        case kIdDemographics:
            stmt(st(R, 27));
            call_c(after(st(R, 27), FR_ShowDemographicsReport), ShowDemographicsReport, human);
            break;
        case kIdSpaceship:
            stmt(st(R, 28));
            call_c(after(st(R, 28), FR_ShowSpaceshipOfChosenNation), ShowSpaceshipOfChosenNation);
            break;
        case kIdHelp:
            stmt(st(R, 29));
            call_c(after(st(R, 29), FR_OpenGameHelp), OpenGameHelp);
            break;
        case kIdAbout:
            stmt(st(R, 30));
            call_c(after(st(R, 30), FR_ShowAboutBox), ShowAboutBox);
            break;
        default:
            break;
    }
    return ax(int16_t{0});
}

// 1048:F040 UpdateGameMenus: the option items' check marks, the show/hide
// labels of the world-map and status windows, and the spaceship item.
void UpdateGameMenus(uint32_t site) {
    FrameGuard f(FR_UpdateGameMenus, site);
    constexpr const FrameRecord &R = FR_UpdateGameMenus;
    const uint32_t label = f.local_block(kUgmLabel, kPStringBytes).addr;
    stmt(st(R, 1));
    const uint16_t menu = call_pascal(after(st(R, 1)), API_GetMenu, g_mapWindowPort.window().get());
    for (int16_t i = 0; i < kOptionItems; ++i) {
        stmt(st(R, 2));
        const uint16_t check = ((g_gameOptions >> i) & 1) != 0 ? kMfChecked : kMfUnchecked;
        call_pascal(after(st(R, 2)), API_CheckMenuItem, menu,
                    static_cast<uint16_t>(kIdFirstOption + i), check);
    }
    struct Toggle {
        uint32_t port;
        int16_t name;
        uint16_t item;
    };
    const Toggle toggles[] = {{g_worldMapWindowPort.addr, kNameWorldMap, kIdWorldMapWindow},
                              {g_statusWindowPort.addr, kNameStatus, kIdStatusWindow}};
    for (const Toggle &t : toggles) {
        stmt(st(R, 3));
        call_c(after(st(R, 3), FR_BuildShowHideMenuLabel), BuildShowHideMenuLabel, t.port, t.name,
               label);
        stmt(st(R, 4));
        call_c(after(st(R, 4), FR_PtoCstr), PtoCstr, label);
        stmt(st(R, 5));
        call_pascal(after(st(R, 5)), API_ModifyMenu, menu, t.item, kMfByCommandString, t.item,
                    label);
    }
    stmt(st(R, 6));
    const uint16_t ship = u16(g_spaceshipFlags.get()) < kSpaceshipShown ? kMfGrayed : kMfEnabled;
    call_pascal(after(st(R, 6)), API_EnableMenuItem, menu, u16(kIdSpaceship), ship);
    stmt(st(R, 7));
    call_pascal(after(st(R, 7)), API_DrawMenuBar, g_mapWindowPort.window().get());
}

// 1048:F000 BuildShowHideMenuLabel: "show" or "hide" by the window's visible
// flag, a blank and the window's name, as a length-prefixed string; empty
// when the window does not exist.
void BuildShowHideMenuLabel(uint32_t site, uint32_t port, int16_t nameIndex, uint32_t label) {
    FrameGuard f(FR_BuildShowHideMenuLabel, site);
    constexpr const FrameRecord &R = FR_BuildShowHideMenuLabel;
    const uint32_t name = f.local_block(kBsName, kPStringBytes).addr;
    stmt(st(R, 1));
    mem_wr8(label, 0);
    stmt(st(R, 2));
    if (WindowPort{port}.window() == 0) return;
    stmt(st(R, 3));
    const uint16_t data =
        call_c(after(st(R, 3), FR_GetWindowDataHandle), GetWindowDataHandle, port);
    stmt(st(R, 4));
    call_c(after(st(R, 4), FR_GetIndString), GetIndString, label, kLabelList, kLabelShow);
    stmt(st(R, 5));
    if (data != 0) {
        stmt(st(R, 6));
        const uint32_t block = call_pascal(after(st(R, 6)), API_GlobalLock, data);
        stmt(st(R, 7));
        const uint8_t visible = mem_rd8(fp_add(block, kWindowDataVisible));
        stmt(st(R, 8));
        call_pascal(after(st(R, 8)), API_GlobalUnlock, data);
        stmt(st(R, 9));
        if (visible != 0) {
            stmt(st(R, 10));
            call_c(after(st(R, 10), FR_GetIndString), GetIndString, label, kLabelList, kLabelHide);
        }
    }
    stmt(st(R, 11));
    call_c(after(st(R, 11), FR_PStrCat), PStrCat, label, g_pstrSpace.addr);
    stmt(st(R, 12));
    call_c(after(st(R, 12), FR_GetIndString), GetIndString, name, kLabelList, nameIndex);
    stmt(st(R, 13));
    call_c(after(st(R, 13), FR_PStrCat), PStrCat, label, name);
}

// 1048:04E8 OpenGameHelp: back in the start-up directory, the help file's
// contents.
void OpenGameHelp(uint32_t site) {
    FrameGuard f(FR_OpenGameHelp, site);
    constexpr const FrameRecord &R = FR_OpenGameHelp;
    stmt(st(R, 1));
    if (g_startupDrive > 0) {
        stmt(st(R, 2));
        if (call_c(after(st(R, 2)), rt__chdrive, g_startupDrive.get()) == 0) {
            stmt(st(R, 3));
            call_c(after(st(R, 3)), rt_chdir, g_startupDir.addr);
        }
    }
    stmt(st(R, 4));
    call_pascal(after(st(R, 4)), API_WinHelp, g_mapWindowPort.window().get(), ds(kHelpFile),
                kHelpContents, 0u);
}
