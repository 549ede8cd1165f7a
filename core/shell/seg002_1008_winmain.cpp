// The game's entry and exit: WinMain brings the shell up (window classes,
// the clock timer, the accelerators, the game's raster fonts, the resource
// files, the display's capabilities, the preferences, the palette and the
// name tables), runs the intro and the turns, and ShutdownGame takes it all
// down again in a fixed order and ends the program.
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/map/seg066_1208.h"
#include "core/gen/seg/map/seg067_1210.h"
#include "core/gen/seg/map/seg068_1218.h"
#include "core/gen/seg/saves/seg031_10F0.h"
#include "core/gen/seg/shell/seg002_1008.h"
#include "core/gen/seg/shell/seg010_1048.h"
#include "core/gen/seg/shell/seg012_1058.h"
#include "core/gen/seg/shell/seg019_1090.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg024_10B8.h"
#include "core/gen/seg/shell/seg027_10D0.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/shell/seg043_1150.h"
#include "core/gen/seg/shell/seg051_1190.h"
#include "core/gen/seg/shell/seg054_11A8.h"
#include "core/gen/seg/shell/seg061_11E0.h"
#include "core/gen/seg/shell/seg062_11E8.h"
#include "core/gen/seg/shell/seg065_1200.h"
#include "core/gen/seg/turn/seg018_1088.h"
#include "core/gen/seg/turn/seg030_10E8.h"
#include "core/gen/seg/units/seg063_11F0.h"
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
constexpr uint16_t kMainKeyStateBytes = 256;

// The classes: styles and the game's class procedures.
constexpr uint16_t kMainClassStyle =
    win16::CS_VREDRAW | win16::CS_HREDRAW | win16::CS_DBLCLKS | win16::CS_OWNDC;
constexpr uint16_t kMainChildClassStyle = win16::CS_DBLCLKS | win16::CS_OWNDC;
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
constexpr int16_t kMainIaWndClass = -2 - int16_t{WndClassRecord::kSize};

static_assert(-2 - kMainWmKeys == 264);
static_assert(-2 - kMainSdKeys == 256);
static_assert(-2 - kMainIaWndClass == 26);

// The WNDCLASS record of InitApplication's frame, field by field.
void write_class(WndClassRecord wc, uint16_t style, uint32_t proc, uint16_t window_extra,
                 uint16_t icon, uint16_t background, uint32_t menu, uint32_t name) {
    wc.style() = style;
    wc.lpfnWndProc() = proc;
    wc.cbClsExtra() = 0;
    wc.cbWndExtra() = i16(window_extra);
    wc.hInstance() = g_hInstance;
    wc.hIcon() = icon;
    wc.hCursor() = 0;
    wc.hbrBackground() = background;
    wc.lpszMenuName() = menu;
    wc.lpszClassName() = name;
}

}  // namespace

// 1008:0000 WinMain: start-up in a fixed order, the intro and title menu,
// the three main windows, then turns until the quit flag is set; returns
// (0) only when the start-up fails, else the program ends in ShutdownGame.
int16_t WinMain(uint32_t site, uint16_t hInstance, uint16_t hPrevInstance, uint32_t /*lpCmdLine*/,
                int16_t /*nCmdShow*/) {
    auto [f, S] = open_frame<FR_WinMain>(site);
    const uint32_t rect = f.local_block(kMainWmRect, 8).addr;
    const uint32_t keys = f.local_block(kMainWmKeys, kMainKeyStateBytes).addr;

    S(1);
    call<CheckStartupResources>();
    S(2);
    g_startupDrive = 0;
    S(3);
    g_startupDrive = call<rt__getdrive>();
    S(4);
    g_startupDir[0] = 0;
    S(5);
    call<rt_getcwd>(g_startupDir.addr, int16_t{256});
    S(6);
    g_hInstance = hInstance;
    S(7);
    call<InitApplication>(hInstance, hPrevInstance);
    S(8);
    if (hPrevInstance != 0) {
        S(9);
        pascal<API_MessageBox>(0, ds(kMainSecondStartText), ds(kMainSecondStartCaption),
                               win16::MB_ICONHAND);
        return ax(int16_t{0});
    }
    S(10);
    g_unknownFlag28FE = 0;
    S(11);
    g_lpfnTimerProc = pascal<API_MakeProcInstance>(FR_TimerProc.address, g_hInstance.get());
    S(12);
    g_clockTimerId =
        pascal<API_SetTimer>(0, 0, kMainClockTimerMs, g_lpfnTimerProc.get());
    S(13);
    if (g_clockTimerId == 0) {
        // No clock: nothing made so far is released (the box, then 0).
        S(14);
        pascal<API_MessageBox>(0, ds(kMainNoTimerText), g_lpszMainWndClass.get(),
                               win16::MB_ICONEXCLAMATION);
        return ax(int16_t{0});
    }
    S(15);
    g_hAccel =
        pascal<API_LoadAccelerators>(g_hInstance.get(), kMainResource128);
    S(16);
    pascal<API_AddFontResource>(ds(kMainFontFileAdd));
    S(17);
    pascal<API_SendMessage>(win16::HWND_BROADCAST, win16::WM_FONTCHANGE, 0, int32_t{0});
    S(18);
    call<CreateZanFonts>();
    for (int16_t i = 0; i < kMainResFileCount; ++i) {
        S(19);
        call<OpenResFile>(ds(static_cast<uint16_t>(kMainResFileNames + kMainResFileNameStride * i)));
    }
    S(20);
    call<DetectDisplayCaps>();
    S(21);
    call<ConvertArtworkFor16ColorDisplay>();
    S(22);
    call<LoadPreferences>();
    S(23);
    call<InitGodPalette>();
    S(24);
    call<InitGraphicsAndNameTables>();
    S(25);
    g_soundEnabled = 1;
    S(26);
    g_soundIdRemap = 1;
    S(27);
    call<RunIntroAndTitleMenu>();
    S(28);
    call<InitGameColorTables>();
    S(29);
    mem_wr16(fp_add(g_pScreenPort.get(), kMainScreenPortFont), 1);
    S(30);
    call<PlaySoundEffect>(kMainStartSound, int16_t{1});
    S(31);
    pascal<API_SetRect>(rect, 0, 0, kMainOffscreenWidth, kMainOffscreenHeight);
    S(32);
    const uint16_t palette =
        call<GetCachedGamePalette>();
    call<GR_PortOpen>(g_offscreenPort.addr, rect, palette, 0u);
    S(33);
    call<SetGrPort>(g_offscreenPort.addr);
    S(34);
    call<WdwMapOpen>();
    S(35);
    call<WdwSmMapOpen>();
    S(36);
    call<WdwStatusOpen>();
    S(37);
    pascal<API_SetFocus>(g_mapWindowPort.window().get());
    S(38);
    call<AnimatePortPalette>(g_mapWindowPort.addr, g_hColorTable.get(), kMainMapPaletteFirst, kMainMapPaletteCount);
    S(39);
    call<RedrawStatusWindow>(g_statusWindowPort.addr);
    S(40);
    if (g_gameTurn != 0) {
        // A loaded game (one saved at turn 0 comes back as -1).
        S(41);
        if (g_gameTurn < 0) g_gameTurn = 0;
        S(42);
        call<CenterMapViewOn>(g_humanPlayer.get(), g_capitalX[g_humanPlayer].get(), kMainStartMapRow);
    } else {
        S(43);
        if (g_difficultyLevel == 0) {
            S(44);
            call<DrawUnitInfoPanel>(g_humanPlayer.get(), int16_t{0});
        }
    }
    S(45);
    call<UpdateGameMenus>();
    S(46);
    call<SetGameCursor>(kMainGameCursor);
    S(47);
    g_quitRequested = 0;
    // NumLock on while the game runs; its start-up state comes back at the end.
    S(48);
    pascal<API_GetKeyboardState>(keys);
    S(49);
    g_savedNumLockState = mem_rd8(fp_add(keys, win16::VK_NUMLOCK));
    S(50);
    mem_wr8(fp_add(keys, win16::VK_NUMLOCK),
            static_cast<uint8_t>(mem_rd8(fp_add(keys, win16::VK_NUMLOCK)) | 1));
    S(51);
    pascal<API_SetKeyboardState>(keys);
    for (;;) {
        S(52);
        if (g_quitRequested != 0) break;
        S(53);
        call<ProcessGameTurn>();
    }
    S(54);
    call<ShutdownGame>();
    return ax(int16_t{0});
}

// 1008:F200 InitApplication: the shell's brushes, the window classes (the
// main one only for the first instance), the game's controls, the system
// metrics the windows are laid out with, and the 16 ms message timer.
int16_t InitApplication(uint32_t site, uint16_t hInstance, uint16_t hPrevInstance) {
    auto [f, S] = open_frame<FR_InitApplication>(site);
    const WndClassRecord wc = f.local_record<WndClassRecord>(kMainIaWndClass);

    S(1);
    g_hGrayBrush = pascal<API_CreateSolidBrush>(kMainGrayColour);
    S(2);
    g_hWhiteBrush = pascal<API_CreateSolidBrush>(kMainWhiteColour);
    S(3);
    g_hBlackBrush = pascal<API_CreateSolidBrush>(kMainBlackColour);
    S(4);
    g_soundEnabled = 0;
    S(5);
    g_hEraseBrush = g_hBlackBrush.get();
    S(6);
    g_monochromeMode = 0;
    S(7);
    if (hPrevInstance == 0) {
        S(8);
        const uint16_t icon =
            pascal<API_LoadIcon>(hInstance, kMainResource128);
        S(9);
        const uint16_t black = pascal<API_GetStockObject>(win16::BLACK_BRUSH);
        S(10);
        write_class(wc, kMainClassStyle, FR_WdwMapProc.address, 0, icon, black, kMainResource128,
                    g_lpszMainWndClass.get());
        S(11);
        pascal<API_RegisterClass>(wc.addr);
    }
    S(12);
    uint16_t black = pascal<API_GetStockObject>(win16::BLACK_BRUSH);
    S(13);
    write_class(wc, kMainChildClassStyle, FR_WdwSmMapProc.address, 0, 0, black, 0,
                ds(kMainSmMapClass));
    S(14);
    pascal<API_RegisterClass>(wc.addr);
    S(15);
    black = pascal<API_GetStockObject>(win16::BLACK_BRUSH);
    S(16);
    write_class(wc, kMainClassStyle, FR_WdwStatusProc.address, 0, 0, black, 0,
                ds(kMainStatusClass));
    S(17);
    pascal<API_RegisterClass>(wc.addr);
    S(18);
    write_class(wc, kMainChildClassStyle, FR_ZanDialogProc.address, kMainDialogWindowExtraBytes, 0,
                0, 0, ds(kMainDialogClass));
    S(19);
    pascal<API_RegisterClass>(wc.addr);
    S(20);
    call<RegisterRandomControlClasses>(hInstance);
    S(21);
    g_twiceMenuHeight = static_cast<int16_t>(2 * pascal<API_GetSystemMetrics>(win16::SM_CYMENU));
    S(22);
    g_cursorHeight = pascal<API_GetSystemMetrics>(win16::SM_CYCURSOR);
    S(23);
    g_cxFrame = pascal<API_GetSystemMetrics>(win16::SM_CXFRAME);
    S(24);
    g_cyFrame = pascal<API_GetSystemMetrics>(win16::SM_CYFRAME);
    S(25);
    g_captionHeight = pascal<API_GetSystemMetrics>(win16::SM_CYCAPTION);
    S(26);
    g_dlgFrameWidth = pascal<API_GetSystemMetrics>(win16::SM_CXDLGFRAME);
    S(27);
    g_dlgFrameHeight = pascal<API_GetSystemMetrics>(win16::SM_CYDLGFRAME);
    S(28);
    const uint32_t units = pascal<API_GetDialogBaseUnits>();
    g_dialogBaseUnitX = i16(units);
    g_dialogBaseUnitY = i16(units >> 16);
    S(29);
    g_messageTimerId = pascal<API_SetTimer>(0, 0, kMainMessageTimerMs, 0u);
    return ax(int16_t{0});
}

// 1008:F340 ShutdownGame: undoes the start-up in a fixed order and ends the
// program; it does not return.
void ShutdownGame(uint32_t site) {
    auto [f, S] = open_frame<FR_ShutdownGame>(site);
    const uint32_t keys = f.local_block(kMainSdKeys, kMainKeyStateBytes).addr;

    S(1);
    pascal<API_GetKeyboardState>(keys);
    S(2);
    mem_wr8(fp_add(keys, win16::VK_NUMLOCK), g_savedNumLockState);
    S(3);
    pascal<API_SetKeyboardState>(keys);
    S(4);
    if (g_mapWindowPort.window() != 0) {
        S(5);
        pascal<API_WinHelp>(g_mapWindowPort.window().get(), ds(kMainHelpFileQuit), win16::HELP_QUIT,
                            0u);
    }
    S(6);
    if (g_messageTimerId != 0) {
        S(7);
        pascal<API_KillTimer>(0, g_messageTimerId.get());
        g_messageTimerId = 0;
    }
    S(8);
    if (g_clockTimerId != 0) {
        S(9);
        pascal<API_KillTimer>(0, g_clockTimerId.get());
        g_clockTimerId = 0;
    }
    S(10);
    pascal<API_FreeProcInstance>(g_lpfnTimerProc.get());
    S(11);
    call<DeleteRandomControlObjects>();
    S(12);
    if (g_mapWindowPort.window() != 0) {
        S(13);
        call<SavePreferences>();
    }
    const GrPort ports[] = {g_statusBackPort, g_mapOffscreenPort, g_smMapOffscreenPort,
                            g_offscreenPort, g_reportPicturesPort};
    for (const GrPort &p : ports) {
        S(14);
        if (p.dc() == 0) continue;
        S(15);
        call<GR_PortClose>(p.addr);
    }
    S(16);
    call<FreeGodPalette>();
    S(17);
    call<DisposPtr>(g_lpScreenBuffer.get());
    S(18);
    call<DisposeResourceMgr>();
    S(19);
    call<FlushTileCache>();
    S(20);
    call<FreeAllShapes>();
    S(21);
    call<FreeGdiObjectsAndWindowData>();
    S(22);
    if (g_hColorTable != 0) {
        S(23);
        pascal<API_GlobalFree>(g_hColorTable.get());
    }
    S(24);
    if (g_hAdvisorColorTable != 0) {
        S(25);
        pascal<API_GlobalFree>(u16(g_hAdvisorColorTable.get()));
    }
    S(26);
    call<DebugShutdownStub>();
    S(27);
    call<rt_fcloseall>();
    // No game font stays selected into a window's device context.
    const WindowPort windows[] = {g_mapWindowPort, g_worldMapWindowPort, g_statusWindowPort};
    for (const WindowPort &w : windows) {
        S(28);
        if (w.dc() == 0) continue;
        S(29);
        const uint16_t font = pascal<API_GetStockObject>(win16::SYSTEM_FONT);
        pascal<API_SelectObject>(w.dc().get(), font);
    }
    S(30);
    pascal<API_DestroyWindow>(g_mapWindowPort.window().get());
    S(31);
    call<DeleteZanFonts>();
    S(32);
    pascal<API_RemoveFontResource>(ds(kMainFontFileRemove));
    S(33);
    pascal<API_SendMessage>(win16::HWND_BROADCAST, win16::WM_FONTCHANGE, 0, int32_t{0});
    // The game exited with the word parameter of whatever message last ended
    // one of its loops (a paint gave 0, a double click 1, a timer 2, a key
    // its code), so a normal quit could end with a failure status. Only a
    // WM_QUIT carries an exit code; any other end is status 0.
    S(34);
    const int16_t status = g_msgMessage == win16::WM_QUIT ? i16(g_msgWParam.get()) : int16_t{0};
    call<rt_exit>(status);
}

// 1008:0D68 TimerProc: the 5 ms clock counts the delay down to 0.
int16_t TimerProc(uint32_t site, uint16_t /*hwnd*/, uint16_t /*message*/, uint16_t /*id*/,
                  uint32_t /*time*/) {
    auto [f, S] = open_frame<FR_TimerProc>(site);
    S(1);
    if (g_delayTicks != 0) {
        S(2);
        g_delayTicks -= 1;
    }
    return ax(int16_t{0});
}

// 1008:0E99 CreateZanFonts: every family of the screen is enumerated; EnumFunc
// keeps the game's raster faces.
void CreateZanFonts(uint32_t site) {
    auto [f, S] = open_frame<FR_CreateZanFonts>(site);
    S(1);
    const uint16_t dc = pascal<API_GetDC>(0);
    S(2);
    g_lpfnEnumFontProc =
        pascal<API_MakeProcInstance>(FR_EnumFunc.address, g_hInstance.get());
    S(3);
    pascal<API_EnumFontFamilies>(dc, 0u, g_lpfnEnumFontProc.get(), int32_t{0});
    S(4);
    pascal<API_FreeProcInstance>(g_lpfnEnumFontProc.get());
    S(5);
    pascal<API_ReleaseDC>(0, dc);
}

// 1008:0E12 EnumFunc: a raster face whose name begins with the game's prefix
// is created (clipping precision 15) and kept in the next entry of the font
// table; the enumeration always goes on.
int16_t EnumFunc(uint32_t site, uint32_t logfont, uint32_t /*textmetric*/, int16_t font_type,
                 uint32_t /*data*/) {
    auto [f, S] = open_frame<FR_EnumFunc>(site);
    S(1);
    if ((font_type & win16::RASTER_FONTTYPE) == 0) return ax(int16_t{1});
    S(2);
    if (call<rt_strncmp>(fp_add(logfont, kMainLogFontFaceName), ds(kMainFontPrefix), kMainFontPrefixLength) != 0)
        return ax(int16_t{1});
    // The game stored every matching face, past the end of its 30-entry
    // table onto the pending menu command and the message buffer; a face
    // beyond the table is neither created nor kept.
    S(3);
    if (g_zanFontCount >= kMainZanFontSlots) return ax(int16_t{1});
    S(4);
    mem_wr8(fp_add(logfont, kMainLogFontClipPrecision), kMainZanFontClipPrecision);
    S(5);
    g_zanFonts[g_zanFontCount] = pascal<API_CreateFontIndirect>(logfont);
    S(6);
    g_zanFontCount += 1;
    S(7);
    call<DebugBreakHook>();
    return ax(int16_t{1});
}

// 1008:F040 DeleteZanFonts: every font of the table is deleted; the entries
// keep their handles.
void DeleteZanFonts(uint32_t site) {
    auto [f, S] = open_frame<FR_DeleteZanFonts>(site);
    for (int16_t i = 0; i < kMainZanFontSlots; ++i) {
        S(1);
        if (g_zanFonts[i] == 0) continue;
        S(2);
        pascal<API_DeleteObject>(g_zanFonts[i].get());
    }
}

// 1008:F0C0 DetectDisplayCaps: whether the screen has a palette, and whether
// it shows 16 colours only.
void DetectDisplayCaps(uint32_t site) {
    auto [f, S] = open_frame<FR_DetectDisplayCaps>(site);
    S(1);
    const uint16_t dc = pascal<API_GetDC>(0);
    S(2);
    const int16_t bits_pixel = pascal<API_GetDeviceCaps>(dc, win16::BITSPIXEL);
    const int16_t planes = pascal<API_GetDeviceCaps>(dc, win16::PLANES);
    const int16_t bits = static_cast<int16_t>(bits_pixel * planes);
    S(3);
    const int16_t raster = pascal<API_GetDeviceCaps>(dc, win16::RASTERCAPS);
    g_noPaletteDevice = (raster & win16::RC_PALETTE) != 0 ? 0 : 1;
    S(4);
    int16_t sixteen = 1;
    if (bits != 4) {
        // The colour count is asked whenever the depth is not 4 bits.
        S(5);
        const int16_t colours = pascal<API_GetDeviceCaps>(dc, win16::NUMCOLORS);
        sixteen = bits == 8 && colours == 16 ? 1 : 0;
    }
    S(6);
    g_is16ColorDisplay = sixteen;
    S(7);
    pascal<API_ReleaseDC>(0, dc);
}

// 1008:F1C0 GetWindowDataHandle: the data block of one of the three main
// window ports, by the port's address (a copy elsewhere has none).
uint16_t GetWindowDataHandle(uint32_t site, uint32_t port) {
    auto [f, S] = open_frame<FR_GetWindowDataHandle>(site);
    S(1);
    if (port == g_mapWindowPort.addr) return ax(g_hMapWindowData.get());
    S(2);
    if (port == g_worldMapWindowPort.addr) return ax(g_hWorldMapWindowData.get());
    S(3);
    if (port == g_statusWindowPort.addr) return ax(g_hStatusWindowData.get());
    return ax(uint16_t{0});
}

// 1008:F140 FreeAllShapes: every shape of the game's tables is disposed, table
// by table; the tables keep their handles.
void FreeAllShapes(uint32_t site) {
    auto [f, S] = open_frame<FR_FreeAllShapes>(site);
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
            S(1);
            call<TileDispose>(mem_rd16(fp_add(t.addr, 2 * i)));
        }
    }
}

// 1008:F180 FreeGdiObjectsAndWindowData: the shell's pen and brushes, then
// the three windows' data blocks; the globals keep their values.
void FreeGdiObjectsAndWindowData(uint32_t site) {
    auto [f, S] = open_frame<FR_FreeGdiObjectsAndWindowData>(site);
    const Mem<uint16_t> objects[] = {g_hCurrentPen, g_hCurrentBrush, g_hGrayBrush, g_hWhiteBrush,
                                     g_hBlackBrush};
    for (const Mem<uint16_t> &o : objects) {
        S(1);
        if (o == 0) continue;
        S(2);
        pascal<API_DeleteObject>(o.get());
    }
    const Mem<uint16_t> blocks[] = {g_hMapWindowData, g_hWorldMapWindowData, g_hStatusWindowData};
    for (const Mem<uint16_t> &b : blocks) {
        S(3);
        if (b == 0) continue;
        S(4);
        pascal<API_GlobalFree>(b.get());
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
