// The intro and the title menu: the intro movie played in the 512 x 320
// movie window, the title menu shown from the movie's cue in the middle of
// it (with the hall of fame, the customise and the load dialogs nested in
// the callback), then for a new game the birth movie while the world is
// created, and the new-game setup.
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_mem.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg061_11E0_intro_cpp {

// The movie window (a fixed client of 512 x 320) and the title menu's dialog.
constexpr int16_t kMovieTemplate = 148;
constexpr int16_t kMovieFlags = 65;
constexpr int16_t kMenuTemplate = 139;
constexpr int16_t kMenuFlags = 0;

// The five colours written into master entries 0 to 4 before the intro.
constexpr int16_t kClutSourceStart = 0;
constexpr int16_t kClutCount = 5;
constexpr int16_t kClutFirstEntry = 0;

// Cursors and sounds.
constexpr int16_t kCursorMenu = 129;
constexpr int16_t kCursorIntro = 131;
constexpr int16_t kCursorSkipped = 132;
constexpr int16_t kSoundIntro = 3;
constexpr int16_t kSoundStop = 1;
constexpr int16_t kSoundFlag = 1;

// The cue kinds of the intro script.
constexpr int16_t kCueTitleMenu = 2;
constexpr int16_t kCueFrame = 3;
constexpr int16_t kCueCaption = 4;

// Input is looked at on ticks that are multiples of these.
constexpr int32_t kIntroSkipCheckTicks = 20;
constexpr int32_t kBirthSkipCheckTicks = 30;
// A skip asked while the intro is between these ticks seeks to the title.
constexpr int32_t kIntroSkipFirst = 141;
constexpr int32_t kIntroSkipLast = 1163;
constexpr int32_t kIntroSkipTarget = 1164;
// Past the end of any script: the intro ends at its next step.
constexpr int32_t kIntroPastEnd = 100000;
// The birth movie starts this many ticks into its script.
constexpr int32_t kBirthStartTick = 1000;

// The title menu's choices (g_mainMenuChoice).
constexpr int16_t kChoiceNone = -1;
constexpr int16_t kChoiceRandomWorld = 0;
constexpr int16_t kChoiceLoad = 1;
constexpr int16_t kChoiceEarth = 2;
constexpr int16_t kChoiceCustom = 3;
constexpr int16_t kChoiceHallOfFame = 4;
constexpr int16_t kChoiceQuit = 5;
// The title menu's place, colour and options.
constexpr int16_t kMenuFont = 6;
constexpr int16_t kMenuX = 0;  // centred on the desktop
constexpr int16_t kMenuBelowTop = 180;
constexpr int16_t kMenuBelowTopMono = 10;
constexpr int16_t kMenuColorIndex = 9;  // of g_uiColors
constexpr int16_t kMenuFit = 1;
constexpr int16_t kHallOfFameAll = -1;
constexpr uint16_t kBodySizesBytes = 256;

// The caption: string 1 of list 137, in a 512 x 320 rectangle inset by 4 at
// the left and top, a dark red shadow twice and the text in red.
constexpr int16_t kCaptionList = 137;
constexpr int16_t kCaptionString = 1;
constexpr int16_t kCaptionLeft = 4;
constexpr int16_t kCaptionTop = 4;
constexpr int16_t kCaptionRight = 512;
constexpr int16_t kCaptionBottom = 320;
constexpr uint32_t kRgbDarkRed = 0x000080;
constexpr uint32_t kRgbRed = 0x0000FF;
constexpr uint16_t kTextAlignDefault = 0;

// The frame cue copies with mode 0 over 236 colours.
constexpr uint32_t kCopyAllColors = uint32_t{236} << 16;

// The player service's result when the player cannot be made.
constexpr int16_t kPlayerCreated = 0;
constexpr int16_t kDialogOpened = 0;

// RunIntroAndTitleMenu's locals: the movie window's port and the player,
// far pointers whose addresses are handed on.
constexpr int16_t kRunPortAt = -6;
constexpr int16_t kRunPlayerAt = -10;
// IntroMovieCallback's locals: the menu's port, a window rectangle, the
// frame cue's source rectangle, the caption's text metrics and its text.
constexpr int16_t kCbMenuPortAt = -6;
constexpr int16_t kCbRectAt = -14;
constexpr int16_t kCbSourceAt = -22;
constexpr int16_t kCbMetricsAt = -54;
constexpr int16_t kCbTextAt = -310;
constexpr uint16_t kCbTextBytes = 256;

// The statement ordinals of the callback's three cue kinds.
constexpr int kCaptionOrdinal = 20;
constexpr int kFrameOrdinal = 40;
constexpr int kMenuOrdinal = 60;

// The movie player reports its end in AL.
bool movie_ended(uint8_t result) {
    return result != 0;
}

// Cue kind 4: the title caption, drawn only without a palette.
void cue_caption(FrameGuard &f, SequencePlayer player) {
    constexpr Marks<FR_IntroMovieCallback, kCaptionOrdinal> S{};
    const TextMetricRecord metrics = f.local_record<TextMetricRecord>(kCbMetricsAt);
    const uint32_t buffer = f.local_block(kCbTextAt, kCbTextBytes).addr;

    S(0);
    if (g_noPaletteDevice != 1) return;
    S(1);
    call<SetCurrentPort>(player.port().get());
    const uint16_t dc = WindowPort{player.port()}.dc();
    S(2);
    call<GetIndString>(buffer, kCaptionList, kCaptionString);
    S(3);
    const uint32_t text = call<PtoCstr>(buffer);
    S(4);
    const uint16_t old_font = pascal<API_SelectObject>(dc, g_zanFonts[g_currentFontIndex].get());
    S(5);
    pascal<API_GetTextMetrics>(dc, metrics.addr);
    S(6);
    const int16_t length = i16(call<rt_strlen>(text));
    const uint32_t extent =
        pascal<API_GetTextExtent>(dc, text, length);
    S(7);
    const int16_t height = metrics.tmHeight();
    const int16_t y =
        i16(kCaptionTop + div16(i16(kCaptionBottom - kCaptionTop - height), int16_t{2}));
    const int16_t x = i16(kCaptionLeft +
                          div16(i16(kCaptionRight - kCaptionLeft - i16(lo16(extent))), int16_t{2}));
    S(8);
    pascal<API_SetBkMode>(dc, win16::TRANSPARENT);
    S(9);
    pascal<API_SetTextAlign>(dc, kTextAlignDefault);
    S(10);
    pascal<API_SetTextColor>(dc, kRgbDarkRed);
    S(11);
    pascal<API_TextOut>(dc, i16(x + 1), i16(y + 2), text, length);
    S(12);
    pascal<API_TextOut>(dc, i16(x + 2), i16(y + 2), text, length);
    S(13);
    pascal<API_SetTextColor>(dc, kRgbRed);
    S(14);
    pascal<API_TextOut>(dc, x, y, text, length);
    S(15);
    pascal<API_SelectObject>(dc, old_font);
}

// Gives `port` a copy of `from`'s colour table in place of its own.
template <int N>
void copy_color_table(GrPort port, GrPort from) {
    constexpr Marks<FR_IntroMovieCallback, kFrameOrdinal> S{};
    S(N);
    if (port.colorTable() != 0) pascal<API_GlobalFree>(port.colorTable().get());
    S(N + 1);
    port.colorTable() = from.colorTable().get();
    call<HandToHand>(port.colorTable().addr);
}

// Cue kind 3: the picture of the second port framed at the entry's
// rectangle on a black field of the window's size, in both ports and the
// window.
void cue_frame(FrameGuard &f, SequencePlayer player, MovieScriptEntry entry) {
    constexpr Marks<FR_IntroMovieCallback, kFrameOrdinal> S{};
    const RectRecord source = f.local_record<RectRecord>(kCbSourceAt);
    const uint32_t client = player.client().addr;
    const RectRecord r = entry.rect();
    const GrPort front = player.front();
    const GrPort back = player.back();
    const WindowPort window{player.port()};

    S(0);
    const uint16_t black = pascal<API_GetStockObject>(win16::BLACK_BRUSH);
    pascal<API_FillRect>(front.dc().get(), client, black);
    S(1);
    source.left() = 0;
    source.top() = 0;
    source.right() = i16(r.right() - r.left());
    source.bottom() = i16(r.bottom() - r.top());
    call<CopyPortBits>(back.addr, front.addr, source.addr, r.addr, kCopyAllColors);
    copy_color_table<2>(front, back);
    S(4);
    pascal<API_FillRect>(window.dc().get(), client, pascal<API_GetStockObject>(win16::BLACK_BRUSH));
    S(5);
    call<CopyPortToWindow>(front.addr, window.addr, r.addr, r.addr);
    S(6);
    call<GR_PortClose>(back.addr);
    S(7);
    call<GR_PortOpen>(back.addr, client, g_hGodPalette.get(), uint32_t{0});
    S(8);
    call<CopyPortBits>(front.addr, back.addr, client, client, uint32_t{0});
    copy_color_table<9>(back, front);
}

// Cue kind 2: the title menu, shown again until a choice of a game to play
// (0 to 3) stands; quit ends the program from here.
void cue_title_menu(FrameGuard &f, uint32_t p) {
    constexpr Marks<FR_IntroMovieCallback, kMenuOrdinal> S{};
    const SequencePlayer player{p};
    const Mem<uint32_t> menu = f.local<uint32_t>(kCbMenuPortAt);
    const RectRecord rect = f.local_record<RectRecord>(kCbRectAt);
    const WindowPort window{player.port()};

    S(0);
    call<SetGameCursor>(kCursorMenu);
    S(1);
    call<SetCurrentPort>(window.addr);
    S(2);
    pascal<API_GetWindowRect>(window.window().get(), rect.addr);
    const int16_t top = rect.top();
    S(3);
    call<rt_memset>(g_bodySizes.addr, int16_t{0}, kBodySizesBytes);
    // The heartbeat must not advance the intro while the sheet is read.
    S(4);
    g_currentMovie = 0;
    S(5);
    call<LoadGameSpriteSheet>();
    S(6);
    g_currentMovie = p;
    S(7);
    call<SetZanFont>(kMenuFont);

    do {
        S(8);
        g_mainMenuChoice = kChoiceRandomWorld;
        call<rt_strcpy>(g_messageText.addr, g_szTitleMenuItems.addr);
        S(9);
        pascal<API_ShowWindow>(window.window().get(), win16::SW_RESTORE);
        S(10);
        call<RedrawSequenceWindow>(p);
        S(11);
        if (call_c(at(0x11E0'06C5, FR_GR_DialogOpen), GR_DialogOpen, kMenuTemplate, kMenuFlags,
                   menu.addr) == kDialogOpened) {
            S(12);
            call<SkipSequenceToEnd>(p);
            S(13);
            g_menuSunkenFrameMode = 1;
            S(14);
            const int16_t y =
                i16(top + (g_monochromeMode != 0 ? kMenuBelowTopMono : kMenuBelowTop));
            g_mainMenuChoice =
                call_c(at(0x11E0'0729, FR_MenuZ), MenuZ, menu.get(), g_messageText.addr, kMenuX, y,
                       int16_t{g_uiColors[kMenuColorIndex].get()}, kMenuFit, uint32_t{0});
            // Where the menu was, the movie window is black again.
            S(15);
            pascal<API_GetWindowRect>(WindowPort{menu.get()}.window().get(), rect.addr);
            S(16);
            rect.left() = i16(rect.left() - window.rect().left());
            rect.right() = i16(rect.right() - window.rect().left());
            rect.top() = i16(rect.top() - window.rect().top());
            rect.bottom() = i16(rect.bottom() - window.rect().top());
            S(17);
            call<GR_DialogClose>(menu.get());
            S(18);
            pascal<API_FillRect>(window.dc().get(), rect.addr,
                                 pascal<API_GetStockObject>(win16::BLACK_BRUSH));
            S(19);
            call<PlaySoundEffect>(kSoundStop, kSoundFlag);
            S(20);
            if (g_mainMenuChoice == kChoiceQuit) {
                S(21);
                call<GR_DialogClose>(window.addr);
                S(22);
                call<DestroySequencePlayer>(p);
                S(23);
                call<ShutdownGame>();
            }
        }
        S(24);
        call<RedrawSequenceWindow>(p);
        S(25);
        if (g_mainMenuChoice == kChoiceLoad) {
            S(26);
            if (call_c(at(0x11E0'0807, FR_LoadGameFromFileDialog), LoadGameFromFileDialog,
                       window.window().get()) == -1) {
                S(27);
                g_mainMenuChoice = kChoiceNone;
            }
        } else if (g_mainMenuChoice == kChoiceCustom) {
            S(28);
            if (call_c(at(0x11E0'0826, FR_CustomizeWorldDialog), CustomizeWorldDialog,
                       g_worldParams.addr) != 0) {
                S(29);
                g_mainMenuChoice = kChoiceNone;
            }
        } else if (g_mainMenuChoice == kChoiceHallOfFame) {
            S(30);
            call<LoadHallOfFame>();
            S(31);
            call_c(at(0x11E0'0847, FR_ShowHallOfFame), ShowHallOfFame, kHallOfFameAll);
        }
        S(32);
        call<RedrawSequenceWindow>(p);
        S(33);
    } while (g_mainMenuChoice < kChoiceRandomWorld || g_mainMenuChoice > kChoiceCustom);

    S(34);
    call_c(at(0x11E0'0889, FR_SeekSequence), SeekSequence, p, kIntroPastEnd);
    S(35);
    call_c(at(0x11E0'08D7, FR_SetGameCursor), SetGameCursor, kCursorIntro);
}

}  // namespace seg061_11E0_intro_cpp

// 11E0:0000 RunIntroAndTitleMenu
void RunIntroAndTitleMenu(uint32_t site) {
    auto [f, S] = open_frame<FR_RunIntroAndTitleMenu>(site);
    using namespace seg061_11E0_intro_cpp;
    const Mem<uint32_t> port = f.local<uint32_t>(kRunPortAt);
    const Mem<uint32_t> player = f.local<uint32_t>(kRunPlayerAt);

    S(1);
    // The game went on with a port it never got when the window could not
    // be opened; the program stops with that named instead.
    if (call_c(at(0x11E0'0044, FR_GR_DialogOpen), GR_DialogOpen, kMovieTemplate, kMovieFlags,
               port.addr) != kDialogOpened)
        vm_fault(FaultKind::NotEmulated, FR_RunIntroAndTitleMenu.address,
                 "the intro's movie window could not be opened");
    S(2);
    call<SetCurrentPort>(port.get());
    S(3);
    call_c(at(0x11E0'006A, FR_SetGodPaletteEntries), SetGodPaletteEntries, g_clut129Colors.addr,
           kClutSourceStart, kClutCount, kClutFirstEntry);
    S(4);
    // The game played on with no player when none could be made (memory
    // short); the program stops with that named instead.
    if (call_c(at(0x11E0'00A5, FR_CreateSequencePlayer), CreateSequencePlayer, port.get(),
               int32_t{0}, int16_t{0}, g_introMovieScript.addr, FR_IntroMovieCallback.address,
               player.addr) != kPlayerCreated)
        vm_fault(FaultKind::NotEmulated, FR_RunIntroAndTitleMenu.address,
                 "no memory for the intro's movie player");
    S(5);
    g_movieSkipRequested = 0;
    S(6);
    call<PlaySoundEffect>(kSoundIntro, kSoundFlag);
    S(7);
    pascal<API_FillRect>(WindowPort{port}.dc().get(), SequencePlayer{player}.client().addr, g_hBlackBrush.get());
    S(8);
    call<SetGameCursor>(kCursorIntro);
    // The title menu and all that is chosen from it run in the callback.
    while (true) {
        S(9);
        if (movie_ended(call<AdvanceMovie>(player.get())))
            break;
    }
    S(10);
    call_c(at(0x11E0'0114, FR_DestroySequencePlayer), DestroySequencePlayer, player.get());
    S(11);
    call<PlaySoundEffect>(kSoundStop, kSoundFlag);

    S(12);
    const int16_t choice = g_mainMenuChoice;
    if (choice == kChoiceRandomWorld || choice == kChoiceEarth || choice == kChoiceCustom) {
        S(13);
        g_movieSkipRequested = 0;
        S(14);
        call<FlushInputEvents>();
        S(15);
        const uint32_t script =
            g_monochromeMode != 0 ? g_emptyMovieScript.addr : g_birthMovieScript.addr;
        // Without a birth player the world is still created and set up; the
        // game went on with a player it never got.
        const bool birth = call<CreateSequencePlayer>(port.get(), int32_t{0}, int16_t{0}, script, FR_BirthMovieCallback.address, player.addr) == kPlayerCreated;
        S(16);
        if (birth)
            call_c(at(0x11E0'01AA, FR_SeekSequence), SeekSequence, player.get(), kBirthStartTick);
        S(17);
        call_c(at(0x11E0'01B2, FR_BeginWorldCreation), BeginWorldCreation);
        S(18);
        call<SetGameCursor>(kCursorMenu);
        while (birth) {
            S(19);
            if (g_movieSkipRequested != 0) break;
            S(20);
            if (movie_ended(call<AdvanceMovie>(player.get())))
                break;
        }
        S(21);
        if (birth)
            call_c(at(0x11E0'01E8, FR_DestroySequencePlayer), DestroySequencePlayer, player.get());
        S(22);
        call<PlaySoundEffect>(kSoundStop, kSoundFlag);
        S(23);
        call<GR_DialogClose>(port.get());
        S(24);
        call_c(at(0x11E0'020A, FR_RunNewGameSetup), RunNewGameSetup);
    } else {
        S(25);
        call_c(at(0x11E0'0217, FR_GR_DialogClose), GR_DialogClose, port.get());
    }
}

// 11E0:0221 IntroMovieCallback
void IntroMovieCallback(uint32_t site, uint32_t p, int32_t tick, uint32_t entry) {
    auto [f, S] = open_frame<FR_IntroMovieCallback>(site);
    using namespace seg061_11E0_intro_cpp;
    const SequencePlayer player{p};

    S(1);
    if (entry != 0) {
        S(2);
        const uint32_t saved = g_graf;
        S(3);
        const MovieScriptEntry cue{entry};
        const int16_t kind = cue.p1();
        if (kind == kCueCaption)
            cue_caption(f, player);
        else if (kind == kCueFrame)
            cue_frame(f, player, cue);
        else if (kind == kCueTitleMenu)
            cue_title_menu(f, p);
        S(4);
        call<SetCurrentPort>(saved);
    }
    S(5);
    if (mod32(tick, kIntroSkipCheckTicks) == 0) {
        S(6);
        if (call<PumpMessagesCheckSkipInput>() == 1) {
            S(7);
            g_movieSkipRequested = 1;
            S(8);
            call<SetGameCursor>(kCursorSkipped);
        }
    }
    S(9);
    if (g_movieSkipRequested != 0 && player.tick() >= kIntroSkipFirst &&
        player.tick() <= kIntroSkipLast) {
        S(10);
        call_c(at(0x11E0'0912, FR_SeekSequence), SeekSequence, p, kIntroSkipTarget);
    }
}

// 11E0:091E BirthMovieCallback
void BirthMovieCallback(uint32_t site, uint32_t /*player*/, int32_t tick, uint32_t /*entry*/) {
    auto [f, S] = open_frame<FR_BirthMovieCallback>(site);
    using namespace seg061_11E0_intro_cpp;
    S(1);
    if (mod32(tick, kBirthSkipCheckTicks) != 0) return;
    S(2);
    if (call<PumpMessagesCheckSkipInput>() != 1)
        return;
    S(3);
    call_c(at(0x11E0'094E, FR_SetGameCursor), SetGameCursor, kCursorSkipped);
    S(4);
    g_movieSkipRequested = 1;
}

// 11E0:095F PumpMessagesCheckSkipInput: every queued message translated and
// dispatched; 1 when a key or left button was pressed among them.
int16_t PumpMessagesCheckSkipInput(uint32_t site) {
    auto [f, S] = open_frame<FR_PumpMessagesCheckSkipInput>(site);
    S(1);
    int16_t pressed = 0;
    while (true) {
        S(2);
        if (pascal<API_PeekMessage>(g_msg.addr, uint16_t{0}, uint16_t{0}, uint16_t{0}, win16::PM_REMOVE) == 0)
            break;
        S(3);
        const uint16_t message = g_msg.message();
        if (message == win16::WM_KEYDOWN || message == win16::WM_LBUTTONDOWN) pressed = 1;
        S(4);
        pascal<API_TranslateMessage>(g_msg.addr);
        S(5);
        pascal<API_DispatchMessage>(g_msg.addr);
    }
    return ax(pressed);
}
