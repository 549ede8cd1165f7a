// The menu bar of the map window: the command switch that the pumps hand a
// chosen item to (most items become a key for the game's current loop), the
// check marks, show/hide labels and greyed items, and the help command.
#include "core/gen/seg/cities/seg009_1040.h"
#include "core/gen/seg/map/seg067_1210.h"
#include "core/gen/seg/map/seg068_1218.h"
#include "core/gen/seg/reports/seg004_1018.h"
#include "core/gen/seg/reports/seg014_1068.h"
#include "core/gen/seg/reports/seg015_1070.h"
#include "core/gen/seg/reports/seg017_1080.h"
#include "core/gen/seg/reports/seg050_1188.h"
#include "core/gen/seg/saves/seg052_1198.h"
#include "core/gen/seg/shell/seg002_1008.h"
#include "core/gen/seg/shell/seg003_1010.h"
#include "core/gen/seg/shell/seg010_1048.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/shell/seg065_1200.h"
#include "core/gen/seg/shell/seg069_1220.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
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
// Indexed by id - 701, so the nine entries must match items 701 to 709 one for one; item 704, for
// example, gives index 3 and the key 'v'.
constexpr char kCmdOrdersKeys[] = {'a', 'c', 'b', 'v', 'r', 'i', 'h', 'm', 'q'};

// The items of the bar.
constexpr int16_t kCmdIdSaveAs = 101;
constexpr int16_t kCmdIdPlus = 102;
constexpr int16_t kCmdIdMinus = 103;
constexpr int16_t kCmdIdHelpKey = 104;
constexpr int16_t kCmdIdFirstOption = 105;
// Eight options take ids 105 to 112 and bits 0 to 7 of g_gameOptions. Id 113 is already another
// command, so a ninth option would not fit without renumbering.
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
// These two ids lie inside the order range but are excluded from it; they fall through to the
// default of the switch and do nothing.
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
// The WinHelp command HELP_CONTENTS, which ignores the data argument; that is why 0 is passed with
// it.
constexpr uint16_t kCmdHelpContents = 3;

// Menu flags.
constexpr uint16_t kCmdSpaceshipShown = 0x200;

// The show/hide labels: list 136 holds the verbs and the windows' names.
constexpr int16_t kCmdLabelList = 136;
constexpr int16_t kCmdLabelShow = 4;
constexpr int16_t kCmdLabelHide = 5;
constexpr int16_t kCmdNameWorldMap = 7;
constexpr int16_t kCmdNameStatus = 8;
constexpr uint16_t kCmdWindowDataVisible = 44;

constexpr uint16_t kCmdPStringBytes = 256;
// The buffer starts at BP - 258 and ends just below BP - 2. Its 256 bytes hold a length byte and
// up to 255 characters.
constexpr int16_t kCmdUgmLabel = -2 - static_cast<int16_t>(kCmdPStringBytes);
constexpr int16_t kCmdBsName = -2 - static_cast<int16_t>(kCmdPStringBytes);
static_assert(-2 - kCmdUgmLabel == 256 && -2 - kCmdBsName == 256);

}  // namespace

// 1048:01CD HandleMenuCommand: the command of a menu item; 1 when it ended
// the game, else 0. lParam is not used.
int16_t HandleMenuCommand(uint32_t site, int16_t id, int32_t /*lParam*/) {
    auto [f, S] = open_frame<FR_HandleMenuCommand>(site);
    // Callers set statement 2 before using this, so the queued key is attributed to the same
    // statement whichever item was chosen.
    auto key = [](int16_t k) { call<EnqueueKey>(k); };  // from statement 2
    S(1);
    // The blocks of consecutive ids are tested before the switch, and each of them returns 0 at
    // once; the switch sees only what is left over.
    if (id >= kCmdIdFirstOption && id < kCmdIdFirstOption + kCmdOptionItems) {
        S(3);
        // The exclusive or flips just the chosen option: id 107 shifts by 2 and toggles mask 4,
        // leaving the other bits alone.
        g_gameOptions = static_cast<uint16_t>(g_gameOptions ^ (1u << (id - kCmdIdFirstOption)));
        S(4);
        // The check marks are derived from g_gameOptions, so the refresh has to come after the
        // flip or the menu would show the old state.
        call<UpdateGameMenus>();
        return ax(int16_t{0});
    }
    if (id >= kCmdIdFirstOrder && id <= kCmdIdLastOrder && id != kCmdIdUnhandledOrder &&
        id != kCmdIdUnhandledOrder2) {
        S(5);
        // The order is passed as an index from 0, and the excluded ids leave gaps rather than
        // closing up: 301 gives 0, 315 gives 14 and 318 gives 17.
        call<PostOrderMenuKey>(static_cast<int16_t>(id - kCmdIdFirstOrder));
        return ax(int16_t{0});
    }
    if (id >= kCmdIdFirstLore && id <= kCmdIdLastLore) {
        S(6);
        call<ShowZanloreSection>(static_cast<int16_t>(id - kCmdIdFirstLore));
        return ax(int16_t{0});
    }
    if (id >= kCmdIdFirstKeyItem && id <= kCmdIdLastKeyItem) {
        S(2);
        key(kCmdOrdersKeys[id - kCmdIdFirstKeyItem]);
        return ax(int16_t{0});
    }
    if ((id >= kCmdIdFirstDebug && id <= kCmdIdLastDebug) || id == kCmdIdDebug) {
        // All six debug ids end in the same call, and the id is not passed on.
        S(7);
        call<DebugBreakHook>();
        return ax(int16_t{0});
    }
    const int16_t human = g_humanPlayer;
    switch (id) {
        case kCmdIdSaveAs:
            S(8);
            call<SaveGameAsDialog>();
            break;
        case kCmdIdPlus:
            S(2);
            key(kCmdKeyPlus);
            break;
        case kCmdIdMinus:
            S(2);
            key(kCmdKeyMinus);
            break;
        case kCmdIdHelpKey:
            S(2);
            key(kCmdKeyHelp);
            break;
        case kCmdIdSpecialKey:
            S(2);
            key(kCmdKeySpecial);
            break;
        case kCmdIdQuitAfterTurn:
            // This item asks for no confirmation. Both the request flag and the key are in place
            // before the 1 is returned.
            S(9);
            g_quitRequested = kCmdQuitAfterTurn;
            S(2);
            key(kCmdKeyQuit);
            return ax(int16_t{1});
        case kCmdIdQuit: {
            S(10);
            // Emptying the buffer first makes the append below act as a copy; otherwise the
            // question would follow whatever text g_messageText still held.
            g_messageText[0] = 0;
            S(11);
            call<rt_strcat>(g_messageText.addr, g_szQuitConfirmMenu.addr);
            S(12);
            const int16_t choice = call_c(at(0x1048'027D, FR_ShowTextDialog), ShowTextDialog,
                                          g_messageText.addr, int16_t{0}, int16_t{0});
            S(13);
            // Any answer other than 1 leaves the loop's key queue and g_quitRequested untouched
            // and ends in the common return of 0.
            if (choice != kCmdConfirmed) break;
            S(2);
            key(kCmdKeyQuit);
            S(14);
            g_quitRequested = kCmdQuitNow;
            return ax(int16_t{1});
        }
        case kCmdIdWorldMapWindow:
            S(15);
            call<ToggleSmMapWindow>();
            break;
        case kCmdIdStatusWindow:
            S(16);
            call<ToggleStatusWindow>();
            break;
        case kCmdIdCityStatus:
            S(17);
            call<ShowCityStatus>(human);
            break;
        case kCmdIdMilitary:
            S(18);
            call<ShowMilitaryReport>(human);
            break;
        case kCmdIdIntelligence:
            S(19);
            call<ShowIntelligenceAdvisor>();
            break;
        case kCmdIdAttitude:
            S(20);
            call<ShowAttitudeAdvisor>(human);
            break;
        case kCmdIdTrade:
            S(21);
            call<ShowTradeReport>(human);
            break;
        case kCmdIdScience:
            S(22);
            call<ShowScienceReport>(human);
            break;
        case kCmdIdWonders:
            S(23);
            call<ShowWondersOfTheWorld>();
            break;
        case kCmdIdTopFive:
            S(24);
            call<ShowTopFiveCities>();
            break;
        case kCmdIdScore:
            S(25);
            call<ShowZanoviaScore>(human, kCmdShowAll);
            break;
        case kCmdIdWorldMap:
            S(26);
            call<ShowWorldMap>(kCmdShowAll);
            break;
        case kCmdIdDemographics:
            S(27);
            call<ShowDemographicsReport>(human);
            break;
        case kCmdIdSpaceship:
            S(28);
            call<ShowSpaceshipOfChosenNation>();
            break;
        case kCmdIdHelp:
            S(29);
            call<OpenGameHelp>();
            break;
        case kCmdIdAbout:
            S(30);
            call<ShowAboutBox>();
            break;
        // Unknown ids are ignored, and the caller gets the same 0 as for a handled command that
        // keeps the game running.
        default:
            break;
    }
    return ax(int16_t{0});
}

// 1048:F040 UpdateGameMenus: the option items' check marks, the show/hide
// labels of the world-map and status windows, and the spaceship item.
void UpdateGameMenus(uint32_t site) {
    auto [f, S] = open_frame<FR_UpdateGameMenus>(site);
    // One buffer serves both window labels in turn; each label is finished and handed to the menu
    // before the next one is built.
    const uint32_t label = f.local_block(kCmdUgmLabel, kCmdPStringBytes).addr;
    S(1);
    const uint16_t menu = pascal<API_GetMenu>(g_mapWindowPort.window().get());
    for (int16_t i = 0; i < kCmdOptionItems; ++i) {
        S(2);
        // Bit i belongs to item 105 + i. With g_gameOptions equal to 5, items 105 and 107 are
        // checked and the other six are explicitly unchecked, so no stale mark remains.
        const uint16_t check =
            ((g_gameOptions >> i) & 1) != 0 ? win16::MF_CHECKED : win16::MF_UNCHECKED;
        pascal<API_CheckMenuItem>(menu, static_cast<uint16_t>(kCmdIdFirstOption + i), check);
    }
    struct Toggle {
        uint32_t port;
        int16_t name;
        uint16_t item;
    };
    // Each row ties a window port to its name in list 136 and to the command that toggles it. The
    // port is passed as an address, because the label builder looks up the window itself.
    const Toggle toggles[] = {{g_worldMapWindowPort.addr, kCmdNameWorldMap, kCmdIdWorldMapWindow},
                              {g_statusWindowPort.addr, kCmdNameStatus, kCmdIdStatusWindow}};
    for (const Toggle &t : toggles) {
        S(3);
        call<BuildShowHideMenuLabel>(t.port, t.name, label);
        S(4);
        // The builder leaves a length-prefixed string while ModifyMenu reads a zero-terminated
        // one, so the conversion has to stand between the two calls.
        call<PtoCstr>(label);
        S(5);
        // The id is given twice: first to find the item, then as its new id. Keeping them equal
        // lets HandleMenuCommand still recognise the item after its text has changed.
        pascal<API_ModifyMenu>(menu, t.item, win16::MF_BYCOMMAND, t.item, label);
    }
    S(6);
    // The flags are compared as an unsigned number, so any bit from 0x200 upwards enables the
    // item: 0x1FF greys it, 0x400 does not. A signed comparison would also grey it when the top
    // bit is set.
    const uint16_t ship =
        u16(g_spaceshipFlags.get()) < kCmdSpaceshipShown ? win16::MF_GRAYED : win16::MF_ENABLED;
    pascal<API_EnableMenuItem>(menu, u16(kCmdIdSpaceship), ship);
    // Windows does not repaint the bar by itself when its menu changes, so it is redrawn once
    // after all the changes.
    S(7);
    pascal<API_DrawMenuBar>(g_mapWindowPort.window().get());
}

// 1048:F000 BuildShowHideMenuLabel: "show" or "hide" by the window's visible
// flag, a blank and the window's name, as a length-prefixed string; empty
// when the window does not exist.
void BuildShowHideMenuLabel(uint32_t site, uint32_t port, int16_t nameIndex, uint32_t label) {
    auto [f, S] = open_frame<FR_BuildShowHideMenuLabel>(site);
    const uint32_t name = f.local_block(kCmdBsName, kCmdPStringBytes).addr;
    S(1);
    // A zero length byte is already a valid empty string, so the early return below leaves the
    // caller something it can convert and display.
    mem_wr8(label, 0);
    S(2);
    if (WindowPort{port}.window() == 0) return;
    S(3);
    const uint16_t data =
        call<GetWindowDataHandle>(port);
    S(4);
    // "Show" is the starting assumption; it stands when the window has no data handle or its
    // visible byte is 0.
    call<GetIndString>(label, kCmdLabelList, kCmdLabelShow);
    S(5);
    if (data != 0) {
        S(6);
        const uint32_t block = pascal<API_GlobalLock>(data);
        S(7);
        // The byte is copied out while the block is locked, because the pointer from GlobalLock
        // must not be used after the unlock. The decision below needs only the copy.
        const uint8_t visible = mem_rd8(fp_add(block, kCmdWindowDataVisible));
        S(8);
        pascal<API_GlobalUnlock>(data);
        S(9);
        if (visible != 0) {
            S(10);
            // The verb is fetched again into the start of the same buffer, so this has to happen
            // before the blank and the name are appended.
            call<GetIndString>(label, kCmdLabelList, kCmdLabelHide);
        }
    }
    S(11);
    call<PStrCat>(label, g_pstrSpace.addr);
    S(12);
    call<GetIndString>(name, kCmdLabelList, nameIndex);
    S(13);
    // Verb, blank and name share the caller's 256-byte buffer, so together they must stay within
    // 255 characters. A verb of 4 and a name of 9 give a length byte of 14.
    call<PStrCat>(label, name);
}

// 1048:04E8 OpenGameHelp: back in the start-up directory, the help file's
// contents.
void OpenGameHelp(uint32_t site) {
    auto [f, S] = open_frame<FR_OpenGameHelp>(site);
    S(1);
    // Drives count from 1 for A, so a value of 0 or less names no drive and the current directory
    // is left as it is.
    if (g_startupDrive > 0) {
        S(2);
        // A result of 0 means the drive was changed. The directory is set only then, since the
        // change of directory belongs to the start-up drive.
        if (call<rt__chdrive>(g_startupDrive.get()) == 0) {
            S(3);
            call<rt_chdir>(g_startupDir.addr);
        }
    }
    S(4);
    // Help is requested whether or not the drive and directory could be changed. The map window is
    // named as the owner of the request, and the result is not used.
    pascal<API_WinHelp>(g_mapWindowPort.window().get(), ds(kCmdHelpFile), kCmdHelpContents, 0u);
}
