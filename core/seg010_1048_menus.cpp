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
constexpr int16_t kCmdKeyQuit = 369;
constexpr int16_t kCmdKeySpecial = -2;
constexpr int16_t kCmdKeyPlus = '=';
constexpr int16_t kCmdKeyMinus = '-';
constexpr int16_t kCmdKeyHelp = '?';
// Indexed by id - 701, so the order of the nine letters must follow the item ids 701..709; item
// 703, for instance, takes index 2 and queues 'b'.
constexpr char kCmdOrdersKeys[] = {'a', 'c', 'b', 'v', 'r', 'i', 'h', 'm', 'q'};

// The items of the bar.
constexpr int16_t kCmdIdSaveAs = 101;
constexpr int16_t kCmdIdPlus = 102;
constexpr int16_t kCmdIdMinus = 103;
constexpr int16_t kCmdIdHelpKey = 104;
constexpr int16_t kCmdIdFirstOption = 105;
// Items 105..112 map one to one onto bits 0..7 of g_gameOptions. Both the toggle in
// HandleMenuCommand and the check mark loop in UpdateGameMenus depend on this spacing.
constexpr int16_t kCmdOptionItems = 8;
constexpr int16_t kCmdIdSpecialKey = 113;
constexpr int16_t kCmdIdQuitAfterTurn = 114;
constexpr int16_t kCmdIdQuit = 115;
constexpr int16_t kCmdIdFirstDebug = 201;
constexpr int16_t kCmdIdLastDebug = 205;
constexpr int16_t kCmdIdWorldMapWindow = 207;
constexpr int16_t kCmdIdStatusWindow = 208;
constexpr int16_t kCmdIdFirstOrder = 301;
constexpr int16_t kCmdIdLastOrder = 318;
// This id and 317 lie inside the order range 301..318 but are kept out of it. They reach the
// switch, which has no case for them, so choosing them does nothing and gives 0.
constexpr int16_t kCmdIdUnhandledOrder = 314;
constexpr int16_t kCmdIdUnhandledOrder2 = 317;
constexpr int16_t kCmdIdCityStatus = 401;
constexpr int16_t kCmdIdMilitary = 402;
constexpr int16_t kCmdIdIntelligence = 403;
constexpr int16_t kCmdIdAttitude = 404;
constexpr int16_t kCmdIdTrade = 405;
constexpr int16_t kCmdIdScience = 406;
constexpr int16_t kCmdIdWonders = 501;
constexpr int16_t kCmdIdTopFive = 502;
constexpr int16_t kCmdIdScore = 503;
constexpr int16_t kCmdIdWorldMap = 504;
constexpr int16_t kCmdIdDemographics = 505;
constexpr int16_t kCmdIdSpaceship = 506;
constexpr int16_t kCmdIdFirstLore = 601;
constexpr int16_t kCmdIdLastLore = 606;
constexpr int16_t kCmdIdFirstKeyItem = 701;
constexpr int16_t kCmdIdLastKeyItem = 709;
constexpr int16_t kCmdIdHelp = 801;
constexpr int16_t kCmdIdDebug = 802;
constexpr int16_t kCmdIdAbout = 803;

constexpr int16_t kCmdQuitAfterTurn = 2;
constexpr int16_t kCmdQuitNow = 1;
constexpr int16_t kCmdConfirmed = 1;
constexpr int16_t kCmdShowAll = 1;

// Texts of the data segment.
constexpr uint16_t kCmdHelpFile = 0x09C8;
// The WinHelp command HELP_CONTENTS, which opens the contents topic of the file.
constexpr uint16_t kCmdHelpContents = 3;

// Menu flags.
constexpr uint16_t kCmdMfUnchecked = 0;
constexpr uint16_t kCmdMfChecked = 8;
// MF_BYCOMMAND and MF_STRING are both zero, so one zero stands for the two: find the item by its
// command id and give it a text.
constexpr uint16_t kCmdMfByCommandString = 0;
constexpr uint16_t kCmdMfEnabled = 0;
constexpr uint16_t kCmdMfGrayed = 1;
// A threshold rather than a mask: UpdateGameMenus tests with "less than", so a set bit above 0x200
// enables the item too.
constexpr uint16_t kCmdSpaceshipShown = 0x200;

// The show/hide labels: list 136 holds the verbs and the windows' names.
constexpr int16_t kCmdLabelList = 136;
constexpr int16_t kCmdLabelShow = 4;
constexpr int16_t kCmdLabelHide = 5;
constexpr int16_t kCmdNameWorldMap = 7;
constexpr int16_t kCmdNameStatus = 8;
// Byte offset of the visible flag inside the locked window data block.
constexpr uint16_t kCmdWindowDataVisible = 44;

constexpr uint16_t kCmdPStringBytes = 256;
// Frame offset of a 256-byte buffer that ends just below BP - 2: -2 - 256 = -258. The buffer holds
// a length byte and up to 255 characters.
constexpr int16_t kCmdUgmLabel = -2 - static_cast<int16_t>(kCmdPStringBytes);
constexpr int16_t kCmdBsName = -2 - static_cast<int16_t>(kCmdPStringBytes);
static_assert(-2 - kCmdUgmLabel == 256 && -2 - kCmdBsName == 256);

}  // namespace

// 1048:01CD HandleMenuCommand: the command of a menu item; 1 when it ended
// the game, else 0. lParam is not used.
int16_t HandleMenuCommand(uint32_t site, int16_t id, int32_t /*lParam*/) {
    FrameGuard f(FR_HandleMenuCommand, site);
    constexpr const FrameRecord &R = FR_HandleMenuCommand;
    // Every queued key goes through this one call, whose site is statement 2; that is why each
    // user marks statement 2 just before calling it.
    auto key = [](int16_t k) { call_c(after(st(R, 2), FR_EnqueueKey), EnqueueKey, k); };
    stmt(st(R, 1));
    // Runs of consecutive ids are handled first, by subtracting the first id of the run; single
    // ids are left to the switch. The runs do not overlap each other or the switch cases, and a
    // new id must keep it that way.
    if (id >= kCmdIdFirstOption && id < kCmdIdFirstOption + kCmdOptionItems) {
        stmt(st(R, 3));
        // The exclusive or flips just the chosen option and leaves the others alone: item 107
        // gives 1 << 2 = 4, so options of 5 become 1, and choosing it again brings back 5.
        g_gameOptions = static_cast<uint16_t>(g_gameOptions ^ (1u << (id - kCmdIdFirstOption)));
        stmt(st(R, 4));
        // The check marks are derived from g_gameOptions, so they are rebuilt at once to agree
        // with the new bit.
        call_c(after(st(R, 4), FR_UpdateGameMenus), UpdateGameMenus);
        return ax(int16_t{0});
    }
    if (id >= kCmdIdFirstOrder && id <= kCmdIdLastOrder && id != kCmdIdUnhandledOrder &&
        id != kCmdIdUnhandledOrder2) {
        stmt(st(R, 5));
        // PostOrderMenuKey gets a zero-based index: 301 gives 0 and 318 gives 17. The two excluded
        // ids leave holes at 13 and 16, and the later orders are not moved down to close them.
        call_c(after(st(R, 5), FR_PostOrderMenuKey), PostOrderMenuKey,
               static_cast<int16_t>(id - kCmdIdFirstOrder));
        return ax(int16_t{0});
    }
    if (id >= kCmdIdFirstLore && id <= kCmdIdLastLore) {
        stmt(st(R, 6));
        call_c(after(st(R, 6), FR_ShowZanloreSection), ShowZanloreSection,
               static_cast<int16_t>(id - kCmdIdFirstLore));
        return ax(int16_t{0});
    }
    if (id >= kCmdIdFirstKeyItem && id <= kCmdIdLastKeyItem) {
        stmt(st(R, 2));
        // The range test above keeps the index within 0..8, exactly the size of the key table.
        // Widening the id range needs more letters in the table as well.
        key(kCmdOrdersKeys[id - kCmdIdFirstKeyItem]);
        return ax(int16_t{0});
    }
    if ((id >= kCmdIdFirstDebug && id <= kCmdIdLastDebug) || id == kCmdIdDebug) {
        stmt(st(R, 7));
        call_c(after(st(R, 7), FR_DebugBreakHook), DebugBreakHook);
        return ax(int16_t{0});
    }
    const int16_t human = g_humanPlayer;
    switch (id) {
        case kCmdIdSaveAs:
            stmt(st(R, 8));
            call_c(after(st(R, 8), FR_SaveGameAsDialog), SaveGameAsDialog);
            break;
        case kCmdIdPlus:
            stmt(st(R, 2));
            key(kCmdKeyPlus);
            break;
        case kCmdIdMinus:
            stmt(st(R, 2));
            key(kCmdKeyMinus);
            break;
        case kCmdIdHelpKey:
            stmt(st(R, 2));
            key(kCmdKeyHelp);
            break;
        case kCmdIdSpecialKey:
            stmt(st(R, 2));
            key(kCmdKeySpecial);
            break;
        case kCmdIdQuitAfterTurn:
            stmt(st(R, 9));
            // The request value 2 sets this way of quitting apart from the confirmed quit, which
            // stores 1. No question is asked here; the same quit key is queued in both cases.
            g_quitRequested = kCmdQuitAfterTurn;
            stmt(st(R, 2));
            key(kCmdKeyQuit);
            return ax(int16_t{1});
        case kCmdIdQuit: {
            stmt(st(R, 10));
            // The text is emptied first because the next step appends. Without this the question
            // would follow whatever message was last left in the shared buffer.
            g_messageText[0] = 0;
            stmt(st(R, 11));
            call_c(after(st(R, 11)), rt_strcat, g_messageText.addr, g_szQuitConfirmMenu.addr);
            stmt(st(R, 12));
            const int16_t choice = call_c(at(0x1048'027D, FR_ShowTextDialog), ShowTextDialog,
                                          g_messageText.addr, int16_t{0}, int16_t{0});
            stmt(st(R, 13));
            // Any answer other than 1 leaves the switch with no key queued and g_quitRequested
            // untouched, and the result is 0.
            if (choice != kCmdConfirmed) break;
            stmt(st(R, 2));
            key(kCmdKeyQuit);
            stmt(st(R, 14));
            // Set only once the player has confirmed, and before the 1 is returned, so a caller
            // that sees the 1 also finds the request in place.
            g_quitRequested = kCmdQuitNow;
            return ax(int16_t{1});
        }
        case kCmdIdWorldMapWindow:
            stmt(st(R, 15));
            call_c(after(st(R, 15), FR_ToggleSmMapWindow), ToggleSmMapWindow);
            break;
        case kCmdIdStatusWindow:
            stmt(st(R, 16));
            call_c(after(st(R, 16), FR_ToggleStatusWindow), ToggleStatusWindow);
            break;
        case kCmdIdCityStatus:
            stmt(st(R, 17));
            call_c(after(st(R, 17), FR_ShowCityStatus), ShowCityStatus, human);
            break;
        case kCmdIdMilitary:
            stmt(st(R, 18));
            call_c(after(st(R, 18), FR_ShowMilitaryReport), ShowMilitaryReport, human);
            break;
        case kCmdIdIntelligence:
            stmt(st(R, 19));
            call_c(after(st(R, 19), FR_ShowIntelligenceAdvisor), ShowIntelligenceAdvisor);
            break;
        case kCmdIdAttitude:
            stmt(st(R, 20));
            call_c(after(st(R, 20), FR_ShowAttitudeAdvisor), ShowAttitudeAdvisor, human);
            break;
        case kCmdIdTrade:
            stmt(st(R, 21));
            call_c(after(st(R, 21), FR_ShowTradeReport), ShowTradeReport, human);
            break;
        case kCmdIdScience:
            stmt(st(R, 22));
            call_c(after(st(R, 22), FR_ShowScienceReport), ShowScienceReport, human);
            break;
        case kCmdIdWonders:
            stmt(st(R, 23));
            call_c(after(st(R, 23), FR_ShowWondersOfTheWorld), ShowWondersOfTheWorld);
            break;
        case kCmdIdTopFive:
            stmt(st(R, 24));
            call_c(after(st(R, 24), FR_ShowTopFiveCities), ShowTopFiveCities);
            break;
        case kCmdIdScore:
            stmt(st(R, 25));
            call_c(after(st(R, 25), FR_ShowZanoviaScore), ShowZanoviaScore, human, kCmdShowAll);
            break;
        case kCmdIdWorldMap:
            stmt(st(R, 26));
            call_c(after(st(R, 26), FR_ShowWorldMap), ShowWorldMap, kCmdShowAll);
            break;
        case kCmdIdDemographics:
            stmt(st(R, 27));
            call_c(after(st(R, 27), FR_ShowDemographicsReport), ShowDemographicsReport, human);
            break;
        case kCmdIdSpaceship:
            stmt(st(R, 28));
            call_c(after(st(R, 28), FR_ShowSpaceshipOfChosenNation), ShowSpaceshipOfChosenNation);
            break;
        case kCmdIdHelp:
            stmt(st(R, 29));
            call_c(after(st(R, 29), FR_OpenGameHelp), OpenGameHelp);
            break;
        case kCmdIdAbout:
            stmt(st(R, 30));
            call_c(after(st(R, 30), FR_ShowAboutBox), ShowAboutBox);
            break;
        // Unknown ids, and the excluded 314 and 317, are ignored and give 0.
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
    // One buffer serves both toggle labels in turn; each pass of the loop below overwrites it.
    const uint32_t label = f.local_block(kCmdUgmLabel, kCmdPStringBytes).addr;
    stmt(st(R, 1));
    const uint16_t menu = call_pascal(after(st(R, 1)), API_GetMenu, g_mapWindowPort.window().get());
    for (int16_t i = 0; i < kCmdOptionItems; ++i) {
        stmt(st(R, 2));
        // Each item is written in both states, so an option that was switched off loses its old
        // mark. With g_gameOptions = 5, items 105 and 107 are checked and the other six unchecked.
        const uint16_t check = ((g_gameOptions >> i) & 1) != 0 ? kCmdMfChecked : kCmdMfUnchecked;
        call_pascal(after(st(R, 2)), API_CheckMenuItem, menu,
                    static_cast<uint16_t>(kCmdIdFirstOption + i), check);
    }
    struct Toggle {
        uint32_t port;
        int16_t name;
        uint16_t item;
    };
    // Each row ties a window to its name in list 136 and to the menu item that toggles it; the
    // three must stay matched.
    const Toggle toggles[] = {{g_worldMapWindowPort.addr, kCmdNameWorldMap, kCmdIdWorldMapWindow},
                              {g_statusWindowPort.addr, kCmdNameStatus, kCmdIdStatusWindow}};
    for (const Toggle &t : toggles) {
        stmt(st(R, 3));
        call_c(after(st(R, 3), FR_BuildShowHideMenuLabel), BuildShowHideMenuLabel, t.port, t.name,
               label);
        stmt(st(R, 4));
        // The label is built with a length byte in front, while ModifyMenu reads a zero-terminated
        // string. The conversion works in the same buffer and has to come between the two.
        call_c(after(st(R, 4), FR_PtoCstr), PtoCstr, label);
        stmt(st(R, 5));
        // The item id is passed twice: first to find the item, then as its new id. Repeating it
        // keeps the command that HandleMenuCommand expects while only the text changes.
        call_pascal(after(st(R, 5)), API_ModifyMenu, menu, t.item, kCmdMfByCommandString, t.item,
                    label);
    }
    stmt(st(R, 6));
    // Compared as an unsigned word: 0x01FF greys the item, 0x0200 enables it, and a value with the
    // top bit set counts as large, not negative.
    const uint16_t ship =
        u16(g_spaceshipFlags.get()) < kCmdSpaceshipShown ? kCmdMfGrayed : kCmdMfEnabled;
    call_pascal(after(st(R, 6)), API_EnableMenuItem, menu, u16(kCmdIdSpaceship), ship);
    stmt(st(R, 7));
    // Changes to a menu do not repaint the bar by themselves, so it is redrawn once after all of
    // them.
    call_pascal(after(st(R, 7)), API_DrawMenuBar, g_mapWindowPort.window().get());
}

// 1048:F000 BuildShowHideMenuLabel: "show" or "hide" by the window's visible
// flag, a blank and the window's name, as a length-prefixed string; empty
// when the window does not exist.
void BuildShowHideMenuLabel(uint32_t site, uint32_t port, int16_t nameIndex, uint32_t label) {
    FrameGuard f(FR_BuildShowHideMenuLabel, site);
    constexpr const FrameRecord &R = FR_BuildShowHideMenuLabel;
    const uint32_t name = f.local_block(kCmdBsName, kCmdPStringBytes).addr;
    stmt(st(R, 1));
    // A zero length byte makes a valid empty string, so the caller can use the label even when the
    // function returns early below.
    mem_wr8(label, 0);
    stmt(st(R, 2));
    if (WindowPort{port}.window() == 0) return;
    stmt(st(R, 3));
    const uint16_t data =
        call_c(after(st(R, 3), FR_GetWindowDataHandle), GetWindowDataHandle, port);
    stmt(st(R, 4));
    // The "show" verb is the default. It stays when there is no data handle or the window is
    // hidden, and is replaced below only for a visible window.
    call_c(after(st(R, 4), FR_GetIndString), GetIndString, label, kCmdLabelList, kCmdLabelShow);
    stmt(st(R, 5));
    if (data != 0) {
        stmt(st(R, 6));
        const uint32_t block = call_pascal(after(st(R, 6)), API_GlobalLock, data);
        stmt(st(R, 7));
        // The flag is copied out while the block is locked, because the pointer must not be used
        // after GlobalUnlock.
        const uint8_t visible = mem_rd8(fp_add(block, kCmdWindowDataVisible));
        stmt(st(R, 8));
        call_pascal(after(st(R, 8)), API_GlobalUnlock, data);
        stmt(st(R, 9));
        if (visible != 0) {
            // A visible window offers the opposite action. GetIndString overwrites the label from
            // its start, so the first verb vanishes instead of being added to.
            stmt(st(R, 10));
            call_c(after(st(R, 10), FR_GetIndString), GetIndString, label, kCmdLabelList,
                   kCmdLabelHide);
        }
    }
    stmt(st(R, 11));
    call_c(after(st(R, 11), FR_PStrCat), PStrCat, label, g_pstrSpace.addr);
    stmt(st(R, 12));
    // The name is fetched into its own buffer, since reading it straight into the label would wipe
    // out the verb and the blank.
    call_c(after(st(R, 12), FR_GetIndString), GetIndString, name, kCmdLabelList, nameIndex);
    stmt(st(R, 13));
    call_c(after(st(R, 13), FR_PStrCat), PStrCat, label, name);
}

// 1048:04E8 OpenGameHelp: back in the start-up directory, the help file's
// contents.
void OpenGameHelp(uint32_t site) {
    FrameGuard f(FR_OpenGameHelp, site);
    constexpr const FrameRecord &R = FR_OpenGameHelp;
    stmt(st(R, 1));
    // A drive number of zero or less skips both the drive and the directory change, and help opens
    // from wherever the program currently is.
    if (g_startupDrive > 0) {
        stmt(st(R, 2));
        // Zero means the drive change succeeded. The directory is changed only then, so that it is
        // not applied on the wrong drive.
        if (call_c(after(st(R, 2)), rt__chdrive, g_startupDrive.get()) == 0) {
            stmt(st(R, 3));
            call_c(after(st(R, 3)), rt_chdir, g_startupDir.addr);
        }
    }
    stmt(st(R, 4));
    // Reached whether or not the directory was restored. The file name is passed as an address in
    // the data segment, and the final zero is there because the contents command takes no extra
    // data.
    call_pascal(after(st(R, 4)), API_WinHelp, g_mapWindowPort.window().get(), ds(kCmdHelpFile),
                kCmdHelpContents, 0u);
}
