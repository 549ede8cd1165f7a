// The game's entry and exit: WinMain brings the shell up (window classes,
// the clock timer, the accelerators, the game's raster fonts, the resource
// files, the display's capabilities, the preferences, the palette and the
// name tables), runs the intro and the turns, and ShutdownGame takes it all
// down again in a fixed order and ends the program.
#include "core/gen/seg/seg002_1008.h"
#include "core/gen/seg/seg010_1048.h"
#include "core/gen/seg/seg012_1058.h"
#include "core/gen/seg/seg018_1088.h"
#include "core/gen/seg/seg019_1090.h"
#include "core/gen/seg/seg020_1098.h"
#include "core/gen/seg/seg024_10B8.h"
#include "core/gen/seg/seg027_10D0.h"
#include "core/gen/seg/seg030_10E8.h"
#include "core/gen/seg/seg031_10F0.h"
#include "core/gen/seg/seg033_1100.h"
#include "core/gen/seg/seg035_1110.h"
#include "core/gen/seg/seg043_1150.h"
#include "core/gen/seg/seg051_1190.h"
#include "core/gen/seg/seg054_11A8.h"
#include "core/gen/seg/seg061_11E0.h"
#include "core/gen/seg/seg062_11E8.h"
#include "core/gen/seg/seg063_11F0.h"
#include "core/gen/seg/seg065_1200.h"
#include "core/gen/seg/seg066_1208.h"
#include "core/gen/seg/seg067_1210.h"
#include "core/gen/seg/seg068_1218.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_dir.h"
#include "rt/rt_exit.h"
#include "rt/rt_stream.h"
#include "rt/rt_string.h"

using namespace gv;

namespace {

// Texts of the data segment.
constexpr uint16_t kMainSecondStartText = 0x0056;
constexpr uint16_t kMainSecondStartCaption = 0x0076;
constexpr uint16_t kMainNoTimerText = 0x0089;
constexpr uint16_t kMainFontFileAdd = 0x00A4;
constexpr uint16_t kMainResFileNames = 0x00B1;
constexpr uint16_t kMainResFileNameStride = 13;
constexpr int16_t kMainResFileCount = 5;
constexpr uint16_t kMainHelpFileQuit = 0x00F2;
constexpr uint16_t kMainFontFileRemove = 0x00FE;
constexpr uint16_t kMainFontPrefix = 0x011B;
constexpr uint16_t kMainFontPrefixLength = 3;
constexpr uint16_t kMainSmMapClass = 0x1ED3;
constexpr uint16_t kMainStatusClass = 0x1EDC;
constexpr uint16_t kMainDialogClass = 0x1EE6;

// Resources of the executable, by number (MAKEINTRESOURCE).
constexpr uint32_t kMainResource128 = 128;

// Windows values the shell passes.
constexpr uint16_t kMainMbIconHand = 0x0010;
constexpr uint16_t kMainMbIconExclamation = 0x0030;
constexpr uint16_t kMainHwndBroadcast = 0xFFFF;
constexpr uint16_t kMainWmFontChange = 0x001D;
constexpr uint16_t kMainWmQuit = 0x0012;
constexpr uint16_t kMainCsOwnDc = 0x0020;
constexpr int16_t kMainBlackBrush = 4;
constexpr int16_t kMainSystemFont = 13;
constexpr uint16_t kMainHelpQuit = 2;
constexpr int16_t kMainSmCyCaption = 4;
constexpr int16_t kMainSmCxDlgFrame = 7;
constexpr int16_t kMainSmCyDlgFrame = 8;
constexpr int16_t kMainSmCyCursor = 14;
constexpr int16_t kMainSmCyMenu = 15;
constexpr int16_t kMainSmCxFrame = 32;
constexpr int16_t kMainSmCyFrame = 33;
constexpr int16_t kMainBitsPixel = 12;
constexpr int16_t kMainPlanes = 14;
constexpr int16_t kMainNumColors = 24;
constexpr int16_t kMainRasterCaps = 38;
constexpr int16_t kMainRcPalette = 0x0100;
constexpr int16_t kMainRasterFontType = 0x0001;
constexpr int kMainVkNumLock = 0x90;
constexpr uint16_t kMainKeyStateBytes = 256;

// The classes: styles and the game's class procedures.
constexpr uint16_t kMainClassStyle =
    win16::CS_VREDRAW | win16::CS_HREDRAW | win16::CS_DBLCLKS | kMainCsOwnDc;
constexpr uint16_t kMainChildClassStyle = win16::CS_DBLCLKS | kMainCsOwnDc;
constexpr uint16_t kMainDialogWindowExtraBytes = 30;

// The shell's brushes and timers.
constexpr uint32_t kMainGrayColour = 0xC0C0C0;
constexpr uint32_t kMainWhiteColour = 0xFFFFFF;
constexpr uint32_t kMainBlackColour = 0x000000;
constexpr uint16_t kMainClockTimerMs = 5;
constexpr uint16_t kMainMessageTimerMs = 16;

// The game's raster fonts: the table holds this many handles.
constexpr int16_t kMainZanFontSlots = 30;
constexpr uint16_t kMainLogFontClipPrecision = 15;
constexpr uint8_t kMainZanFontClipPrecision = 15;
constexpr uint16_t kMainLogFontFaceName = 18;

// Start-up of the game proper.
constexpr int16_t kMainStartSound = 1;
constexpr uint16_t kMainScreenPortFont = 16;
constexpr int16_t kMainOffscreenWidth = 88;
constexpr int16_t kMainOffscreenHeight = 96;
constexpr int16_t kMainMapPaletteFirst = 0;
constexpr int16_t kMainMapPaletteCount = 72;
constexpr int16_t kMainStartMapRow = 25;
constexpr int16_t kMainGameCursor = 129;

// WinMain's frame: the off-screen port's rectangle and the key states.
constexpr int16_t kMainWmRect = -2 - 8;
constexpr int16_t kMainWmKeys = kMainWmRect - static_cast<int16_t>(kMainKeyStateBytes);
// ShutdownGame's frame: the key states.
constexpr int16_t kMainSdKeys = -2 - static_cast<int16_t>(kMainKeyStateBytes);
// InitApplication's frame: the WNDCLASS it registers.
constexpr int16_t kMainIaWndClass = -2 - win16::kWndClassBytes;

static_assert(-2 - kMainWmKeys == 264);
static_assert(-2 - kMainSdKeys == 256);
static_assert(-2 - kMainIaWndClass == 26);

// The WNDCLASS record of InitApplication's frame, field by field.
void write_class(uint32_t wc, uint16_t style, uint32_t proc, uint16_t window_extra, uint16_t icon,
                 uint16_t background, uint32_t menu, uint32_t name) {
    mem_wr16(wc, style);
    mem_wr32(fp_add(wc, 2), proc);
    mem_wr16(fp_add(wc, 6), 0);
    mem_wr16(fp_add(wc, 8), window_extra);
    mem_wr16(fp_add(wc, 10), g_hInstance);
    mem_wr16(fp_add(wc, 12), icon);
    mem_wr16(fp_add(wc, 14), 0);
    mem_wr16(fp_add(wc, 16), background);
    mem_wr32(fp_add(wc, 18), menu);
    mem_wr32(fp_add(wc, 22), name);
}

}  // namespace

// 1008:0000 WinMain: start-up in a fixed order, the intro and title menu,
// the three main windows, then turns until the quit flag is set; returns
// (0) only when the start-up fails, else the program ends in ShutdownGame.
int16_t WinMain(uint32_t site, uint16_t hInstance, uint16_t hPrevInstance, uint32_t /*lpCmdLine*/,
                int16_t /*nCmdShow*/) {
    FrameGuard f(FR_WinMain, site);
    constexpr const FrameRecord &R = FR_WinMain;
    const uint32_t rect = f.local_block(kMainWmRect, 8).addr;
    const uint32_t keys = f.local_block(kMainWmKeys, kMainKeyStateBytes).addr;

    stmt(st(R, 1));
    call_c(after(st(R, 1), FR_CheckStartupResources), CheckStartupResources);
    stmt(st(R, 2));
    g_startupDrive = 0;
    stmt(st(R, 3));
    g_startupDrive = call_c(after(st(R, 3)), rt__getdrive);
    stmt(st(R, 4));
    g_startupDir[0] = 0;
    stmt(st(R, 5));
    call_c(after(st(R, 5)), rt_getcwd, g_startupDir.addr, int16_t{256});
    stmt(st(R, 6));
    g_hInstance = hInstance;
    stmt(st(R, 7));
    call_c(after(st(R, 7), FR_InitApplication), InitApplication, hInstance, hPrevInstance);
    stmt(st(R, 8));
    if (hPrevInstance != 0) {
        stmt(st(R, 9));
        call_pascal(after(st(R, 9)), API_MessageBox, 0, ds(kMainSecondStartText),
                    ds(kMainSecondStartCaption), kMainMbIconHand);
        return ax(int16_t{0});
    }
    stmt(st(R, 10));
    g_unknownFlag28FE = 0;
    stmt(st(R, 11));
    g_lpfnTimerProc = call_pascal(after(st(R, 11)), API_MakeProcInstance, FR_TimerProc.address,
                                  g_hInstance.get());
    stmt(st(R, 12));
    g_clockTimerId =
        call_pascal(after(st(R, 12)), API_SetTimer, 0, 0, kMainClockTimerMs, g_lpfnTimerProc.get());
    stmt(st(R, 13));
    if (g_clockTimerId == 0) {
        // No clock: nothing made so far is released (the box, then 0).
        stmt(st(R, 14));
        call_pascal(after(st(R, 14)), API_MessageBox, 0, ds(kMainNoTimerText),
                    g_lpszMainWndClass.get(), kMainMbIconExclamation);
        return ax(int16_t{0});
    }
    stmt(st(R, 15));
    g_hAccel =
        call_pascal(after(st(R, 15)), API_LoadAccelerators, g_hInstance.get(), kMainResource128);
    stmt(st(R, 16));
    call_pascal(after(st(R, 16)), API_AddFontResource, ds(kMainFontFileAdd));
    stmt(st(R, 17));
    call_pascal(after(st(R, 17)), API_SendMessage, kMainHwndBroadcast, kMainWmFontChange, 0,
                int32_t{0});
    stmt(st(R, 18));
    call_c(after(st(R, 18), FR_CreateZanFonts), CreateZanFonts);
    for (int16_t i = 0; i < kMainResFileCount; ++i) {
        stmt(st(R, 19));
        call_c(after(st(R, 19), FR_OpenResFile), OpenResFile,
               ds(static_cast<uint16_t>(kMainResFileNames + kMainResFileNameStride * i)));
    }
    stmt(st(R, 20));
    call_c(after(st(R, 20), FR_DetectDisplayCaps), DetectDisplayCaps);
    stmt(st(R, 21));
    call_c(after(st(R, 21), FR_ConvertArtworkFor16ColorDisplay), ConvertArtworkFor16ColorDisplay);
    stmt(st(R, 22));
    call_c(after(st(R, 22), FR_LoadPreferences), LoadPreferences);
    stmt(st(R, 23));
    call_c(after(st(R, 23), FR_InitGodPalette), InitGodPalette);
    stmt(st(R, 24));
    call_c(after(st(R, 24), FR_InitGraphicsAndNameTables), InitGraphicsAndNameTables);
    stmt(st(R, 25));
    g_soundEnabled = 1;
    stmt(st(R, 26));
    g_soundIdRemap = 1;
    stmt(st(R, 27));
    call_c(after(st(R, 27), FR_RunIntroAndTitleMenu), RunIntroAndTitleMenu);
    stmt(st(R, 28));
    call_c(after(st(R, 28), FR_InitGameColorTables), InitGameColorTables);
    stmt(st(R, 29));
    mem_wr16(fp_add(g_pScreenPort.get(), kMainScreenPortFont), 1);
    stmt(st(R, 30));
    call_c(after(st(R, 30), FR_PlaySoundEffect), PlaySoundEffect, kMainStartSound, int16_t{1});
    stmt(st(R, 31));
    call_pascal(after(st(R, 31)), API_SetRect, rect, 0, 0, kMainOffscreenWidth,
                kMainOffscreenHeight);
    stmt(st(R, 32));
    const uint16_t palette =
        call_c(after(st(R, 32), FR_GetCachedGamePalette), GetCachedGamePalette);
    call_c(after(st(R, 32), FR_GR_PortOpen), GR_PortOpen, g_offscreenPort.addr, rect, palette, 0u);
    stmt(st(R, 33));
    call_c(after(st(R, 33), FR_SetGrPort), SetGrPort, g_offscreenPort.addr);
    stmt(st(R, 34));
    call_c(after(st(R, 34), FR_WdwMapOpen), WdwMapOpen);
    stmt(st(R, 35));
    call_c(after(st(R, 35), FR_WdwSmMapOpen), WdwSmMapOpen);
    stmt(st(R, 36));
    call_c(after(st(R, 36), FR_WdwStatusOpen), WdwStatusOpen);
    stmt(st(R, 37));
    call_pascal(after(st(R, 37)), API_SetFocus, g_mapWindowPort.window().get());
    stmt(st(R, 38));
    call_c(after(st(R, 38), FR_AnimatePortPalette), AnimatePortPalette, g_mapWindowPort.addr,
           g_hColorTable.get(), kMainMapPaletteFirst, kMainMapPaletteCount);
    stmt(st(R, 39));
    call_c(after(st(R, 39), FR_RedrawStatusWindow), RedrawStatusWindow, g_statusWindowPort.addr);
    stmt(st(R, 40));
    if (g_gameTurn != 0) {
        // A loaded game (one saved at turn 0 comes back as -1).
        stmt(st(R, 41));
        if (g_gameTurn < 0) g_gameTurn = 0;
        stmt(st(R, 42));
        call_c(after(st(R, 42), FR_CenterMapViewOn), CenterMapViewOn, g_humanPlayer.get(),
               g_capitalX[g_humanPlayer].get(), kMainStartMapRow);
    } else {
        stmt(st(R, 43));
        if (g_difficultyLevel == 0) {
            stmt(st(R, 44));
            call_c(after(st(R, 44), FR_DrawUnitInfoPanel), DrawUnitInfoPanel, g_humanPlayer.get(),
                   int16_t{0});
        }
    }
    stmt(st(R, 45));
    call_c(after(st(R, 45), FR_UpdateGameMenus), UpdateGameMenus);
    stmt(st(R, 46));
    call_c(after(st(R, 46), FR_SetGameCursor), SetGameCursor, kMainGameCursor);
    stmt(st(R, 47));
    g_quitRequested = 0;
    // NumLock on while the game runs; its start-up state comes back at the end.
    stmt(st(R, 48));
    call_pascal(after(st(R, 48)), API_GetKeyboardState, keys);
    stmt(st(R, 49));
    g_savedNumLockState = mem_rd8(fp_add(keys, kMainVkNumLock));
    stmt(st(R, 50));
    mem_wr8(fp_add(keys, kMainVkNumLock),
            static_cast<uint8_t>(mem_rd8(fp_add(keys, kMainVkNumLock)) | 1));
    stmt(st(R, 51));
    call_pascal(after(st(R, 51)), API_SetKeyboardState, keys);
    for (;;) {
        stmt(st(R, 52));
        if (g_quitRequested != 0) break;
        stmt(st(R, 53));
        call_c(after(st(R, 53), FR_ProcessGameTurn), ProcessGameTurn);
    }
    stmt(st(R, 54));
    call_c(after(st(R, 54), FR_ShutdownGame), ShutdownGame);
    return ax(int16_t{0});
}

// 1008:F200 InitApplication: the shell's brushes, the window classes (the
// main one only for the first instance), the game's controls, the system
// metrics the windows are laid out with, and the 16 ms message timer.
int16_t InitApplication(uint32_t site, uint16_t hInstance, uint16_t hPrevInstance) {
    FrameGuard f(FR_InitApplication, site);
    constexpr const FrameRecord &R = FR_InitApplication;
    const uint32_t wc = f.local_block(kMainIaWndClass, win16::kWndClassBytes).addr;

    stmt(st(R, 1));
    g_hGrayBrush = call_pascal(after(st(R, 1)), API_CreateSolidBrush, kMainGrayColour);
    stmt(st(R, 2));
    g_hWhiteBrush = call_pascal(after(st(R, 2)), API_CreateSolidBrush, kMainWhiteColour);
    stmt(st(R, 3));
    g_hBlackBrush = call_pascal(after(st(R, 3)), API_CreateSolidBrush, kMainBlackColour);
    stmt(st(R, 4));
    g_soundEnabled = 0;
    stmt(st(R, 5));
    g_hEraseBrush = g_hBlackBrush.get();
    stmt(st(R, 6));
    g_monochromeMode = 0;
    stmt(st(R, 7));
    if (hPrevInstance == 0) {
        stmt(st(R, 8));
        const uint16_t icon =
            call_pascal(after(st(R, 8)), API_LoadIcon, hInstance, kMainResource128);
        stmt(st(R, 9));
        const uint16_t black = call_pascal(after(st(R, 9)), API_GetStockObject, kMainBlackBrush);
        stmt(st(R, 10));
        write_class(wc, kMainClassStyle, FR_WdwMapProc.address, 0, icon, black, kMainResource128,
                    g_lpszMainWndClass.get());
        stmt(st(R, 11));
        call_pascal(after(st(R, 11)), API_RegisterClass, wc);
    }
    stmt(st(R, 12));
    uint16_t black = call_pascal(after(st(R, 12)), API_GetStockObject, kMainBlackBrush);
    stmt(st(R, 13));
    write_class(wc, kMainChildClassStyle, FR_WdwSmMapProc.address, 0, 0, black, 0,
                ds(kMainSmMapClass));
    stmt(st(R, 14));
    call_pascal(after(st(R, 14)), API_RegisterClass, wc);
    stmt(st(R, 15));
    black = call_pascal(after(st(R, 15)), API_GetStockObject, kMainBlackBrush);
    stmt(st(R, 16));
    write_class(wc, kMainClassStyle, FR_WdwStatusProc.address, 0, 0, black, 0,
                ds(kMainStatusClass));
    stmt(st(R, 17));
    call_pascal(after(st(R, 17)), API_RegisterClass, wc);
    stmt(st(R, 18));
    write_class(wc, kMainChildClassStyle, FR_ZanDialogProc.address, kMainDialogWindowExtraBytes, 0,
                0, 0, ds(kMainDialogClass));
    stmt(st(R, 19));
    call_pascal(after(st(R, 19)), API_RegisterClass, wc);
    stmt(st(R, 20));
    call_c(after(st(R, 20), FR_RegisterRandomControlClasses), RegisterRandomControlClasses,
           hInstance);
    stmt(st(R, 21));
    g_twiceMenuHeight = static_cast<int16_t>(
        2 * call_pascal(after(st(R, 21)), API_GetSystemMetrics, kMainSmCyMenu));
    stmt(st(R, 22));
    g_cursorHeight = call_pascal(after(st(R, 22)), API_GetSystemMetrics, kMainSmCyCursor);
    stmt(st(R, 23));
    g_cxFrame = call_pascal(after(st(R, 23)), API_GetSystemMetrics, kMainSmCxFrame);
    stmt(st(R, 24));
    g_cyFrame = call_pascal(after(st(R, 24)), API_GetSystemMetrics, kMainSmCyFrame);
    stmt(st(R, 25));
    g_captionHeight = call_pascal(after(st(R, 25)), API_GetSystemMetrics, kMainSmCyCaption);
    stmt(st(R, 26));
    g_dlgFrameWidth = call_pascal(after(st(R, 26)), API_GetSystemMetrics, kMainSmCxDlgFrame);
    stmt(st(R, 27));
    g_dlgFrameHeight = call_pascal(after(st(R, 27)), API_GetSystemMetrics, kMainSmCyDlgFrame);
    stmt(st(R, 28));
    const uint32_t units = call_pascal(after(st(R, 28)), API_GetDialogBaseUnits);
    g_dialogBaseUnitX = i16(units);
    g_dialogBaseUnitY = i16(units >> 16);
    stmt(st(R, 29));
    g_messageTimerId = call_pascal(after(st(R, 29)), API_SetTimer, 0, 0, kMainMessageTimerMs, 0u);
    return ax(int16_t{0});
}

// 1008:F340 ShutdownGame: undoes the start-up in a fixed order and ends the
// program; it does not return.
void ShutdownGame(uint32_t site) {
    FrameGuard f(FR_ShutdownGame, site);
    constexpr const FrameRecord &R = FR_ShutdownGame;
    const uint32_t keys = f.local_block(kMainSdKeys, kMainKeyStateBytes).addr;

    stmt(st(R, 1));
    call_pascal(after(st(R, 1)), API_GetKeyboardState, keys);
    stmt(st(R, 2));
    mem_wr8(fp_add(keys, kMainVkNumLock), g_savedNumLockState);
    stmt(st(R, 3));
    call_pascal(after(st(R, 3)), API_SetKeyboardState, keys);
    stmt(st(R, 4));
    if (g_mapWindowPort.window() != 0) {
        stmt(st(R, 5));
        call_pascal(after(st(R, 5)), API_WinHelp, g_mapWindowPort.window().get(),
                    ds(kMainHelpFileQuit), kMainHelpQuit, 0u);
    }
    stmt(st(R, 6));
    if (g_messageTimerId != 0) {
        stmt(st(R, 7));
        call_pascal(after(st(R, 7)), API_KillTimer, 0, g_messageTimerId.get());
        g_messageTimerId = 0;
    }
    stmt(st(R, 8));
    if (g_clockTimerId != 0) {
        stmt(st(R, 9));
        call_pascal(after(st(R, 9)), API_KillTimer, 0, g_clockTimerId.get());
        g_clockTimerId = 0;
    }
    stmt(st(R, 10));
    call_pascal(after(st(R, 10)), API_FreeProcInstance, g_lpfnTimerProc.get());
    stmt(st(R, 11));
    call_c(after(st(R, 11), FR_DeleteRandomControlObjects), DeleteRandomControlObjects);
    stmt(st(R, 12));
    if (g_mapWindowPort.window() != 0) {
        stmt(st(R, 13));
        call_c(after(st(R, 13), FR_SavePreferences), SavePreferences);
    }
    const GrPort ports[] = {g_statusBackPort, g_mapOffscreenPort, g_smMapOffscreenPort,
                            g_offscreenPort, g_reportPicturesPort};
    for (const GrPort &p : ports) {
        stmt(st(R, 14));
        if (p.dc() == 0) continue;
        stmt(st(R, 15));
        call_c(after(st(R, 15), FR_GR_PortClose), GR_PortClose, p.addr);
    }
    stmt(st(R, 16));
    call_c(after(st(R, 16), FR_FreeGodPalette), FreeGodPalette);
    stmt(st(R, 17));
    call_c(after(st(R, 17), FR_DisposPtr), DisposPtr, g_lpScreenBuffer.get());
    stmt(st(R, 18));
    call_c(after(st(R, 18), FR_DisposeResourceMgr), DisposeResourceMgr);
    stmt(st(R, 19));
    call_c(after(st(R, 19), FR_FlushTileCache), FlushTileCache);
    stmt(st(R, 20));
    call_c(after(st(R, 20), FR_FreeAllShapes), FreeAllShapes);
    stmt(st(R, 21));
    call_c(after(st(R, 21), FR_FreeGdiObjectsAndWindowData), FreeGdiObjectsAndWindowData);
    stmt(st(R, 22));
    if (g_hColorTable != 0) {
        stmt(st(R, 23));
        call_pascal(after(st(R, 23)), API_GlobalFree, g_hColorTable.get());
    }
    stmt(st(R, 24));
    if (g_hAdvisorColorTable != 0) {
        stmt(st(R, 25));
        call_pascal(after(st(R, 25)), API_GlobalFree, u16(g_hAdvisorColorTable.get()));
    }
    stmt(st(R, 26));
    call_c(after(st(R, 26), FR_DebugShutdownStub), DebugShutdownStub);
    stmt(st(R, 27));
    call_c(after(st(R, 27)), rt_fcloseall);
    // No game font stays selected into a window's device context.
    const WindowPort windows[] = {g_mapWindowPort, g_worldMapWindowPort, g_statusWindowPort};
    for (const WindowPort &w : windows) {
        stmt(st(R, 28));
        if (w.dc() == 0) continue;
        stmt(st(R, 29));
        const uint16_t font = call_pascal(after(st(R, 29)), API_GetStockObject, kMainSystemFont);
        call_pascal(after(st(R, 29)), API_SelectObject, w.dc().get(), font);
    }
    stmt(st(R, 30));
    call_pascal(after(st(R, 30)), API_DestroyWindow, g_mapWindowPort.window().get());
    stmt(st(R, 31));
    call_c(after(st(R, 31), FR_DeleteZanFonts), DeleteZanFonts);
    stmt(st(R, 32));
    call_pascal(after(st(R, 32)), API_RemoveFontResource, ds(kMainFontFileRemove));
    stmt(st(R, 33));
    call_pascal(after(st(R, 33)), API_SendMessage, kMainHwndBroadcast, kMainWmFontChange, 0,
                int32_t{0});
    // The game exited with the word parameter of whatever message last ended
    // one of its loops (a paint gave 0, a double click 1, a timer 2, a key
    // its code), so a normal quit could end with a failure status. Only a
    // WM_QUIT carries an exit code; any other end is status 0.
    stmt(st(R, 34));
    const int16_t status = g_msgMessage == kMainWmQuit ? i16(g_msgWParam.get()) : int16_t{0};
    call_c(after(st(R, 34)), rt_exit, status);
}

// 1008:0D68 TimerProc: the 5 ms clock counts the delay down to 0.
int16_t TimerProc(uint32_t site, uint16_t /*hwnd*/, uint16_t /*message*/, uint16_t /*id*/,
                  uint32_t /*time*/) {
    FrameGuard f(FR_TimerProc, site);
    stmt(st(FR_TimerProc, 1));
    if (g_delayTicks != 0) {
        stmt(st(FR_TimerProc, 2));
        g_delayTicks -= 1;
    }
    return ax(int16_t{0});
}

// 1008:0E99 CreateZanFonts: every family of the screen is enumerated; EnumFunc
// keeps the game's raster faces.
void CreateZanFonts(uint32_t site) {
    FrameGuard f(FR_CreateZanFonts, site);
    constexpr const FrameRecord &R = FR_CreateZanFonts;
    stmt(st(R, 1));
    const uint16_t dc = call_pascal(after(st(R, 1)), API_GetDC, 0);
    stmt(st(R, 2));
    g_lpfnEnumFontProc =
        call_pascal(after(st(R, 2)), API_MakeProcInstance, FR_EnumFunc.address, g_hInstance.get());
    stmt(st(R, 3));
    call_pascal(after(st(R, 3)), API_EnumFontFamilies, dc, 0u, g_lpfnEnumFontProc.get(),
                int32_t{0});
    stmt(st(R, 4));
    call_pascal(after(st(R, 4)), API_FreeProcInstance, g_lpfnEnumFontProc.get());
    stmt(st(R, 5));
    call_pascal(after(st(R, 5)), API_ReleaseDC, 0, dc);
}

// 1008:0E12 EnumFunc: a raster face whose name begins with the game's prefix
// is created (clipping precision 15) and kept in the next entry of the font
// table; the enumeration always goes on.
int16_t EnumFunc(uint32_t site, uint32_t logfont, uint32_t /*textmetric*/, int16_t font_type,
                 uint32_t /*data*/) {
    FrameGuard f(FR_EnumFunc, site);
    constexpr const FrameRecord &R = FR_EnumFunc;
    stmt(st(R, 1));
    if ((font_type & kMainRasterFontType) == 0) return ax(int16_t{1});
    stmt(st(R, 2));
    if (call_c(after(st(R, 2)), rt_strncmp, fp_add(logfont, kMainLogFontFaceName),
               ds(kMainFontPrefix), kMainFontPrefixLength) != 0)
        return ax(int16_t{1});
    // The game stored every matching face, past the end of its 30-entry
    // table onto the pending menu command and the message buffer; a face
    // beyond the table is neither created nor kept.
    stmt(st(R, 3));
    if (g_zanFontCount >= kMainZanFontSlots) return ax(int16_t{1});
    stmt(st(R, 4));
    mem_wr8(fp_add(logfont, kMainLogFontClipPrecision), kMainZanFontClipPrecision);
    stmt(st(R, 5));
    g_zanFonts[g_zanFontCount] = call_pascal(after(st(R, 5)), API_CreateFontIndirect, logfont);
    stmt(st(R, 6));
    g_zanFontCount += 1;
    stmt(st(R, 7));
    call_c(after(st(R, 7), FR_DebugBreakHook), DebugBreakHook);
    return ax(int16_t{1});
}

// 1008:F040 DeleteZanFonts: every font of the table is deleted; the entries
// keep their handles.
void DeleteZanFonts(uint32_t site) {
    FrameGuard f(FR_DeleteZanFonts, site);
    for (int16_t i = 0; i < kMainZanFontSlots; ++i) {
        stmt(st(FR_DeleteZanFonts, 1));
        if (g_zanFonts[i] == 0) continue;
        stmt(st(FR_DeleteZanFonts, 2));
        call_pascal(after(st(FR_DeleteZanFonts, 2)), API_DeleteObject, g_zanFonts[i].get());
    }
}

// 1008:F0C0 DetectDisplayCaps: whether the screen has a palette, and whether
// it shows 16 colours only.
void DetectDisplayCaps(uint32_t site) {
    FrameGuard f(FR_DetectDisplayCaps, site);
    constexpr const FrameRecord &R = FR_DetectDisplayCaps;
    stmt(st(R, 1));
    const uint16_t dc = call_pascal(after(st(R, 1)), API_GetDC, 0);
    stmt(st(R, 2));
    const int16_t bits_pixel = call_pascal(after(st(R, 2)), API_GetDeviceCaps, dc, kMainBitsPixel);
    const int16_t planes = call_pascal(after(st(R, 2)), API_GetDeviceCaps, dc, kMainPlanes);
    const int16_t bits = static_cast<int16_t>(bits_pixel * planes);
    stmt(st(R, 3));
    const int16_t raster = call_pascal(after(st(R, 3)), API_GetDeviceCaps, dc, kMainRasterCaps);
    g_noPaletteDevice = (raster & kMainRcPalette) != 0 ? 0 : 1;
    stmt(st(R, 4));
    int16_t sixteen = 1;
    if (bits != 4) {
        // The colour count is asked whenever the depth is not 4 bits.
        stmt(st(R, 5));
        const int16_t colours = call_pascal(after(st(R, 5)), API_GetDeviceCaps, dc, kMainNumColors);
        sixteen = bits == 8 && colours == 16 ? 1 : 0;
    }
    stmt(st(R, 6));
    g_is16ColorDisplay = sixteen;
    stmt(st(R, 7));
    call_pascal(after(st(R, 7)), API_ReleaseDC, 0, dc);
}

// 1008:F1C0 GetWindowDataHandle: the data block of one of the three main
// window ports, by the port's address (a copy elsewhere has none).
uint16_t GetWindowDataHandle(uint32_t site, uint32_t port) {
    FrameGuard f(FR_GetWindowDataHandle, site);
    stmt(st(FR_GetWindowDataHandle, 1));
    if (port == g_mapWindowPort.addr) return ax(g_hMapWindowData.get());
    stmt(st(FR_GetWindowDataHandle, 2));
    if (port == g_worldMapWindowPort.addr) return ax(g_hWorldMapWindowData.get());
    stmt(st(FR_GetWindowDataHandle, 3));
    if (port == g_statusWindowPort.addr) return ax(g_hStatusWindowData.get());
    return ax(uint16_t{0});
}

// 1008:F140 FreeAllShapes: every shape of the game's tables is disposed, table
// by table; the tables keep their handles.
void FreeAllShapes(uint32_t site) {
    FrameGuard f(FR_FreeAllShapes, site);
    struct ShapeTable {
        uint32_t addr;
        int16_t count;
    };
    const ShapeTable tables[] = {
        {g_improvementIcons.addr, 42},    {g_statusIconShapes.addr, 8},
        {g_windowFrameShapes.addr, 16},   {g_wholeTileShapes.addr, 11},
        {g_terrainShapes.addr, 12 * 16},  {g_roadRailShapes.addr, 33},
        {g_riverShapes.addr, 32},         {g_miniPalaceShapes.addr, 3 * 20},
        {g_unexploredEdgeShapes.addr, 4}, {g_coastShapes.addr, 9 * 4},
        {g_citizenShapes.addr, 9},        {g_mapSprites.addr, 320},
        {g_cityIconShapes.addr, 11},      {g_advisorShapes.addr, 4},
        {g_leaderFaceTiles.addr, 14 * 2}, {g_attendantFrameTiles.addr, 4 * 3},
        {g_leaderBodyTile.addr, 1},       {g_scratchShape32.addr, 1},
        {g_grasslandShieldShape.addr, 1},
    };
    for (const ShapeTable &t : tables) {
        for (int16_t i = 0; i < t.count; ++i) {
            stmt(st(FR_FreeAllShapes, 1));
            call_c(after(st(FR_FreeAllShapes, 1), FR_TileDispose), TileDispose,
                   mem_rd16(fp_add(t.addr, 2 * i)));
        }
    }
}

// 1008:F180 FreeGdiObjectsAndWindowData: the shell's pen and brushes, then
// the three windows' data blocks; the globals keep their values.
void FreeGdiObjectsAndWindowData(uint32_t site) {
    FrameGuard f(FR_FreeGdiObjectsAndWindowData, site);
    constexpr const FrameRecord &R = FR_FreeGdiObjectsAndWindowData;
    const Mem<uint16_t> objects[] = {g_hCurrentPen, g_hCurrentBrush, g_hGrayBrush, g_hWhiteBrush,
                                     g_hBlackBrush};
    for (const Mem<uint16_t> &o : objects) {
        stmt(st(R, 1));
        if (o == 0) continue;
        stmt(st(R, 2));
        call_pascal(after(st(R, 2)), API_DeleteObject, o.get());
    }
    const Mem<uint16_t> blocks[] = {g_hMapWindowData, g_hWorldMapWindowData, g_hStatusWindowData};
    for (const Mem<uint16_t> &b : blocks) {
        stmt(st(R, 3));
        if (b == 0) continue;
        stmt(st(R, 4));
        call_pascal(after(st(R, 4)), API_GlobalFree, b.get());
    }
}

// 1008:F000 DebugBreakHook: an empty hook.
void DebugBreakHook(uint32_t site) {
    FrameGuard f(FR_DebugBreakHook, site);
}

// 1008:F100 EmptyHook_102D: an empty hook.
void EmptyHook_102D(uint32_t site) {
    FrameGuard f(FR_EmptyHook_102D, site);
}

// 1008:F380 StubReturnZero_0DF0: does nothing and gives 0.
int16_t StubReturnZero_0DF0(uint32_t site) {
    FrameGuard f(FR_StubReturnZero_0DF0, site);
    return ax(int16_t{0});
}
