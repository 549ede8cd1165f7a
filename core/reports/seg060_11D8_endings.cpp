// The endings shown from segment 11D8: the destroyed-nation scene, with the
// timed wait between its lines, and the line strip the ending scenes share.
#include "core/draw_port.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/logical_screen.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg060_11D8_endings_cpp {

constexpr int16_t kCursorWait = 132;
constexpr int16_t kCursorArrow = 129;

constexpr int16_t kSceneTemplate = 148;
constexpr int16_t kSceneFlags = 65;
constexpr int16_t kDialogOpened = 0;
constexpr int16_t kSceneWidth = 512;
constexpr int16_t kSceneHeight = 320;
constexpr int16_t kLogicalWidth = 320;
constexpr int16_t kLogicalHeight = 200;
constexpr int16_t kBlack = 0;

// The scene's picture takes master entries 72 to 231.
constexpr int16_t kPictureFirstColour = 72;
constexpr int16_t kPictureColours = 160;
// The two text colours at master entries 233 and 234.
constexpr int16_t kTextColoursFirst = 233;
constexpr int16_t kTextColours = 2;

// The strip the lines are shown in, 30 pixels high at window y 15.
constexpr int16_t kStripTop = 15;
constexpr int16_t kStripHeight = 30;
constexpr int16_t kStripFont = 5;
constexpr int16_t kStripAlignment = 17;
constexpr int16_t kStripColour = 243;
constexpr int16_t kPlainFont = 1;

constexpr int16_t kSoundMode = 1;
constexpr int16_t kStopSound = 1;

// The destroyed-nation scene.
constexpr int16_t kDestroyedPicture = 5590;
constexpr int16_t kDestroyedSound = 35;
constexpr int16_t kDestroyedList = 157;
constexpr int16_t kLineWait = 200;
constexpr int16_t kLastWait = 300;
constexpr int16_t kAdvances = 72;
constexpr int16_t kAdvanceNames = 130;
constexpr uint16_t kTxtNoAdvance = 0x4336;
constexpr int16_t kParamLeader = 0;
constexpr int16_t kParamAdvance = 3;
constexpr uint16_t kParamRoom = 32;

// ShowZanoviaDestroyed's frame.
constexpr int16_t kZdDialog = -6;
constexpr int16_t kZdPicture = kZdDialog - int16_t{GrPort::kSize};
constexpr int16_t kZdStrip = kZdPicture - int16_t{GrPort::kSize};
constexpr int16_t kZdRect = kZdStrip - 8;
constexpr int16_t kZdStripRect = kZdRect - 8;
constexpr int16_t kZdWindowRect = kZdStripRect - 8;
static_assert(-2 - kZdWindowRect == 152);

// The arrival of a spaceship.
constexpr int16_t kFlightPicture = 5555;
constexpr int16_t kArrivalPicture = 5556;
constexpr int16_t kFlightFramesFirst = 5557;
constexpr int16_t kFlightFrames = 10;
constexpr int16_t kFrameWidth = 116;
constexpr int16_t kFrameHeight = 113;
constexpr int16_t kFrameX = 292;
constexpr int16_t kFrameY = 75;
constexpr int16_t kPictureRead = 0;
constexpr int16_t kOwnShipList = 155;
constexpr int16_t kOtherShipList = 156;
constexpr uint16_t kTxtTitleName = 0x4334;
constexpr int16_t kParamNation = 1;
constexpr int16_t kParamSettlers = 2;
constexpr int16_t kParamLaunched = 3;
constexpr int16_t kParamArrived = 4;
constexpr int16_t kRadix = 10;
constexpr int16_t kFlightSound = 3;
constexpr int16_t kArrivalSound = 34;
// The flight: 153 steps, 12 ticks apart; its lines, 17 steps apart, are
// taken, cleared, drawn and shown in the first, third, fourth and fifth
// step of each 17; 8 lines at most.
constexpr int16_t kFlightSteps = 153;
constexpr int32_t kFlightStepTicks = 12;
constexpr int16_t kLineSteps = 17;
constexpr int16_t kLineTake = 0;
constexpr int16_t kLineClear = 2;
constexpr int16_t kLineDraw = 3;
constexpr int16_t kLineShow = 4;
constexpr int16_t kFlightLines = 8;
// The closing lines: up to 480 steps, 5 ticks apart, a line each 40.
constexpr int16_t kClosingSteps = 480;
constexpr int32_t kClosingStepTicks = 5;
constexpr int16_t kClosingLineSteps = 40;
constexpr int16_t kEgaTextColour = 1;
constexpr int16_t kPalaceMode = 1;

// ShowSpaceshipArrival's frame.
constexpr int16_t kSaDialog = -6;
constexpr int16_t kSaPicture = kSaDialog - int16_t{GrPort::kSize};
constexpr int16_t kSaStrip = kSaPicture - int16_t{GrPort::kSize};
constexpr int16_t kSaFramePort = kSaStrip - int16_t{GrPort::kSize};
constexpr int16_t kSaRect = kSaFramePort - 8;
constexpr int16_t kSaStripRect = kSaRect - 8;
constexpr int16_t kSaWindowRect = kSaStripRect - 8;
static_assert(-2 - kSaWindowRect == 214);

// A text into a 32-byte parameter slot: at most 31 characters and a zero.
void set_param(int16_t slot, uint32_t text) {
    const uint32_t to = g_textSubstParams[slot].addr;
    call<rt_strncpy>(to, text, u16(kParamRoom - 1));
    mem_wr8(fp_add(to, kParamRoom - 1), 0);
}

// The strip port cleared: the background's strip area copied into it.
void clear_strip(uint32_t background, uint32_t strip, const RectRecord &strip_rect,
                 const RectRecord &window_rect) {
    call<CopyPortBits>(background, strip, window_rect.addr, strip_rect.addr, 0u);
}

// A line drawn into the strip port.
void draw_strip(uint32_t strip, uint32_t text, const RectRecord &strip_rect) {
    call<SetGrPort>(strip);
    call<SetZanFont>(kStripFont);
    call<DrawTextInRect>(text, strip_rect.addr, kStripAlignment, kStripColour);
}

// The strip port shown in the window's strip.
void show_strip(uint32_t window, uint32_t strip, const RectRecord &strip_rect,
                const RectRecord &window_rect) {
    call<CopyPortToWindow>(strip, window, strip_rect.addr, window_rect.addr);
}

// One line of a scene: the background's strip copied into the strip port,
// the line drawn there and the port shown in the window's strip.
void show_strip_line(uint32_t window, uint32_t background, uint32_t strip, uint32_t text,
                     const RectRecord &strip_rect, const RectRecord &window_rect) {
    clear_strip(background, strip, strip_rect, window_rect);
    draw_strip(strip, text, strip_rect);
    show_strip(window, strip, strip_rect, window_rect);
}

}  // namespace seg060_11D8_endings_cpp

// 11D8:0BD2 WaitTicksOrInput: 0 when the ticks ran out, 1 when a click or a
// key came first.
int16_t WaitTicksOrInput(uint32_t site, int32_t ticks) {
    using namespace seg060_11D8_endings_cpp;
    auto [f, S] = open_frame<FR_WaitTicksOrInput>(site);
    S(1);
    call<FlushInputEvents>();
    S(2);
    call<SetGameCursor>(kCursorArrow);
    S(3);
    const uint32_t start = call<TickCount>();
    for (;;) {
        S(4);
        if (static_cast<int32_t>(call<TickCount>() - start) >= ticks) return ax(int16_t{0});
        S(5);
        call_c(at(0x11D8'0C01, FR_PollMouseClick), PollMouseClick);
        S(6);
        if (g_mouseClickButton != 0 || call<IsKeyPending>() != 0) return ax(int16_t{1});
    }
}

// 11D8:087F ShowZanoviaDestroyed: the scene of the human's nation wiped
// out, its lines shown one by one over the picture.
void ShowZanoviaDestroyed(uint32_t site) {
    using namespace seg060_11D8_endings_cpp;
    auto [f, S] = open_frame<FR_ShowZanoviaDestroyed>(site);
    const Mem<uint32_t> dialog = f.local<uint32_t>(kZdDialog);
    const GrPort picture = f.local_record<GrPort>(kZdPicture);
    const GrPort strip = f.local_record<GrPort>(kZdStrip);
    const RectRecord rect = f.local_record<RectRecord>(kZdRect);
    const RectRecord strip_rect = f.local_record<RectRecord>(kZdStripRect);
    const RectRecord window_rect = f.local_record<RectRecord>(kZdWindowRect);

    S(1);
    call<SetGameCursor>(kCursorWait);
    S(2);
    call<LoadPictureToPortBitmap>(kDestroyedPicture, kPictureFirstColour, picture.addr);
    S(3);
    if (call<GR_DialogOpen>(kSceneTemplate, kSceneFlags, dialog.addr) != kDialogOpened) {
        // The game left the picture's port open here; it is closed.
        S(4);
        call<GR_PortClose>(picture.addr);
        return;
    }
    S(5);
    call<SetGameCursor>(kCursorWait);
    S(6);
    call<FillRectLogical>(g_pScreenPort.get(), int16_t{0}, int16_t{0}, kLogicalWidth,
                          kLogicalHeight, kBlack);
    S(7);
    call_c(at(0x11D8'0915, FR_AnimatePaletteFromGrPort), AnimatePaletteFromGrPort, dialog.get(),
           picture.addr, kPictureFirstColour, kPictureColours);
    S(8);
    pascal<API_SetRect>(rect.addr, 0, 0, kSceneWidth, kSceneHeight);
    S(9);
    call<CopyPortToWindow>(picture.addr, dialog.get(), rect.addr, rect.addr);
    S(10);
    call<SetGameCursor>(kCursorArrow);
    S(11);
    call<PlaySoundEffect>(kDestroyedSound, kSoundMode);

    // Parameter 0: the leader's name in capitals; parameter 3: the last
    // advance the nation knew.
    S(12);
    const int16_t human = g_humanPlayer.get();
    set_param(kParamLeader, g_leaderNames[human].addr);
    S(13);
    call<UppercaseStringInPlace>(g_textSubstParams[kParamLeader].addr);
    S(14);
    int16_t last = -1;
    for (int16_t a = 0; a < kAdvances; ++a) {
        S(15);
        if (call<PlayerKnowsAdvance>(human, a) != 0) last = a;
    }
    S(16);
    set_param(kParamAdvance,
              last >= 0 ? call<GetIndCString>(kAdvanceNames, last) : ds(kTxtNoAdvance));

    S(17);
    pascal<API_SetRect>(strip_rect.addr, 0, 0, kSceneWidth, kStripHeight);
    pascal<API_SetRect>(window_rect.addr, 0, kStripTop, kSceneWidth, i16(kStripTop + kStripHeight));
    S(18);
    call<GR_PortOpen>(strip.addr, strip_rect.addr, call<GetWindowPortColorTable>(dialog.get()), 0u);
    S(19);
    call_c(at(0x11D8'0A87, FR_SetGodPaletteEntries), SetGodPaletteEntries, g_clut130Colors.addr,
           int16_t{0}, kTextColours, kTextColoursFirst);

    for (int16_t n = 0;; ++n) {
        S(20);
        const uint32_t line = call<GetIndCString>(kDestroyedList, n);
        S(21);
        if (mem_rd8(line) == 0) break;
        S(22);
        call<rt_strcpy>(g_messageText.addr, line);
        S(23);
        call<SubstituteTextTokens>();
        S(24);
        show_strip_line(dialog.get(), picture.addr, strip.addr, g_messageText.addr, strip_rect,
                        window_rect);
        S(25);
        call<WaitTicksOrInput>(int32_t{kLineWait});
    }

    S(26);
    call<PlaySoundEffect>(g_zanAttributes[g_playerZanId[human]].discoverySound().get(), kSoundMode);
    S(27);
    call<WaitTicksOrInput>(int32_t{kLastWait});
    S(28);
    call<PlaySoundEffect>(kStopSound, kStopSound);
    S(29);
    call<GR_PortClose>(strip.addr);
    S(30);
    call<GR_PortClose>(picture.addr);
    S(31);
    call<GR_DialogClose>(dialog.get());
}

// 11D8:0000 ShowSpaceshipArrival: the flight of a nation's ship to its new
// world, its lines typed one by one in the strip while the ship flies; then
// the new world for the human's own ship, or the human's palace when another
// nation's ship arrived, with the closing lines until a key or a click.
void ShowSpaceshipArrival(uint32_t site, int16_t nation) {
    using namespace seg060_11D8_endings_cpp;
    auto [f, S] = open_frame<FR_ShowSpaceshipArrival>(site);
    const Mem<uint32_t> dialog = f.local<uint32_t>(kSaDialog);
    const GrPort picture = f.local_record<GrPort>(kSaPicture);
    const GrPort strip = f.local_record<GrPort>(kSaStrip);
    const GrPort frame_port = f.local_record<GrPort>(kSaFramePort);
    const RectRecord rect = f.local_record<RectRecord>(kSaRect);
    const RectRecord strip_rect = f.local_record<RectRecord>(kSaStripRect);
    const RectRecord window_rect = f.local_record<RectRecord>(kSaWindowRect);
    const bool colour = g_monochromeMode == 0;
    uint16_t frames[kFlightFrames] = {};
    // The frames are let go on every way out.
    const auto dispose_frames = [&](Marks<FR_ShowSpaceshipArrival>::Ordinal at) {
        for (const uint16_t tile : frames) {
            S(at);
            call<TileDispose>(tile);
        }
    };

    S(1);
    call<SetGameCursor>(kCursorWait);
    S(2);
    if (colour) {
        for (int16_t k = 0; k < kFlightFrames; ++k) {
            S(3);
            if (call<GR_PicRead>(i16(kFlightFramesFirst + k), kPictureFirstColour,
                                 frame_port.addr) != kPictureRead)
                continue;
            S(4);
            pascal<API_SetRect>(rect.addr, 0, 0, kFrameWidth, kFrameHeight);
            frames[k] = call<TileExtract>(frame_port.addr, rect.addr);
            S(5);
            call<GR_PortClose>(frame_port.addr);
        }
    }
    S(6);
    if (call_c(at(0x11D8'0097, FR_GR_DialogOpen), GR_DialogOpen, kSceneTemplate, kSceneFlags,
               dialog.addr) != kDialogOpened) {
        // The game kept the frames it had cut; they are let go.
        if (colour) dispose_frames(7);
        return;
    }
    S(8);
    call<SetGameCursor>(kCursorWait);
    S(9);
    call<FillRectLogical>(g_pScreenPort.get(), int16_t{0}, int16_t{0}, kLogicalWidth,
                          kLogicalHeight, kBlack);
    S(10);
    call_c(at(0x11D8'00FB, FR_LoadPictureToPortBitmap), LoadPictureToPortBitmap,
           colour ? kFlightPicture : kArrivalPicture, kPictureFirstColour, picture.addr);
    S(11);
    call_c(at(0x11D8'0114, FR_AnimatePaletteFromGrPort), AnimatePaletteFromGrPort, dialog.get(),
           picture.addr, kPictureFirstColour, kPictureColours);
    S(12);
    call<SetGrPort>(picture.addr);

    // The texts' parameters: the human's title and name, the nation's
    // adjective, the ship's settlers, the launch year and this year.
    S(13);
    const int16_t human = g_humanPlayer.get();
    call<rt_strcpy>(g_messageText.addr, g_leaderTitles[g_government[human].get()].addr);
    S(14);
    call<rt_strcat>(g_messageText.addr, ds(kTxtTitleName));
    S(15);
    call<rt_strcat>(g_messageText.addr, g_leaderNames[human].addr);
    S(16);
    set_param(kParamLeader, g_messageText.addr);
    S(17);
    set_param(kParamNation, g_zanAdjectives[nation].addr);
    S(18);
    call<rt_itoa>(g_spaceshipHabitation[nation].get(), g_textSubstParams[kParamSettlers].addr,
                  kRadix);
    S(19);
    call<rt_itoa>(g_spaceshipLaunchYear[nation].get(), g_textSubstParams[kParamLaunched].addr,
                  kRadix);
    S(20);
    call<rt_itoa>(g_gameYear.get(), g_textSubstParams[kParamArrived].addr, kRadix);
    S(21);
    const bool own = nation == human;
    const int16_t list = own ? kOwnShipList : kOtherShipList;

    S(22);
    call<PlaySoundEffect>(kFlightSound, kSoundMode);
    S(23);
    call<SetGameCursor>(kCursorArrow);
    S(24);
    pascal<API_SetRect>(rect.addr, 0, 0, kSceneWidth, kSceneHeight);
    call<CopyPortToWindow>(picture.addr, dialog.get(), rect.addr, rect.addr);
    S(25);
    call_c(at(0x11D8'032A, FR_SetGodPaletteEntries), SetGodPaletteEntries, g_clut130Colors.addr,
           int16_t{0}, kTextColours, kTextColoursFirst);
    S(26);
    pascal<API_SetRect>(strip_rect.addr, 0, 0, kSceneWidth, kStripHeight);
    pascal<API_SetRect>(window_rect.addr, 0, kStripTop, kSceneWidth, i16(kStripTop + kStripHeight));
    S(27);
    call_c(at(0x11D8'0363, FR_GR_PortOpen), GR_PortOpen, strip.addr, strip_rect.addr,
           call<GetWindowPortColorTable>(dialog.get()), 0u);

    // The flight, its steps timed from its start.
    S(28);
    const uint32_t start = call<TickCount>();
    int32_t due = 0;
    const auto wait_for_step = [&](Marks<FR_ShowSpaceshipArrival>::Ordinal at, int32_t ticks) {
        for (;;) {
            S(at);
            if (static_cast<int32_t>(call<TickCount>() - start) >= due) break;
        }
        due += ticks;
    };
    int16_t lines = 0;
    for (int16_t u = 0; u < kFlightSteps; ++u) {
        wait_for_step(29, kFlightStepTicks);
        S(30);
        if (lines < kFlightLines) {
            switch (mod16(u, kLineSteps)) {
                case kLineTake:
                    S(31);
                    call<rt_strcpy>(g_messageText.addr, call<GetIndCString>(list, lines));
                    S(32);
                    call<SubstituteTextTokens>();
                    break;
                case kLineClear:
                    S(33);
                    clear_strip(picture.addr, strip.addr, strip_rect, window_rect);
                    break;
                case kLineDraw:
                    S(34);
                    draw_strip(strip.addr, g_messageText.addr, strip_rect);
                    break;
                case kLineShow:
                    S(35);
                    show_strip(dialog.get(), strip.addr, strip_rect, window_rect);
                    S(36);
                    lines = i16(lines + 1);
                    break;
                default:
                    break;
            }
        }
        S(37);
        if (colour) {
            S(38);
            call<DrawTileOpaque>(frames[mod16(i16(u + 1), kFlightFrames)], picture.addr, kFrameX,
                                 kFrameY);
            S(39);
            pascal<API_SetRect>(rect.addr, kFrameX, kFrameY, i16(kFrameX + kFrameWidth),
                                i16(kFrameY + kFrameHeight));
            call_c(at(0x11D8'051C, FR_CopyPortToWindow), CopyPortToWindow, picture.addr,
                   dialog.get(), rect.addr, rect.addr);
        }
    }
    S(40);
    call_c(at(0x11D8'054B, FR_SetGameCursor), SetGameCursor, kCursorWait);
    S(41);
    if (colour) dispose_frames(42);

    // The landing: the new world behind the human's own ship, the palace
    // view behind another nation's; each is the closing lines' background.
    uint32_t window = 0;
    uint32_t background = 0;
    S(43);
    if (own) {
        S(44);
        if (colour) {
            S(45);
            call<GR_PortClose>(picture.addr);
        }
        S(46);
        call_c(at(0x11D8'05AD, FR_PlaySoundEffect), PlaySoundEffect, kStopSound, kStopSound);
        S(47);
        if (colour) {
            S(48);
            call_c(at(0x11D8'05CD, FR_LoadPictureToPortBitmap), LoadPictureToPortBitmap,
                   kArrivalPicture, kPictureFirstColour, picture.addr);
        }
        S(49);
        call<SetCurrentPort>(dialog.get());
        S(50);
        call<SetForeColor>(int16_t{ega_colour_index(kEgaTextColour)});
        S(51);
        if (colour) {
            S(52);
            pascal<API_GetClientRect>(WindowPort{dialog.get()}.window().get(), rect.addr);
            call<EraseRect>(ByVal<RectRecord::kSize>{rect.addr});
        }
        S(53);
        call_c(at(0x11D8'0649, FR_AnimatePaletteFromGrPort), AnimatePaletteFromGrPort, dialog.get(),
               picture.addr, kPictureFirstColour, kPictureColours);
        S(54);
        pascal<API_SetRect>(rect.addr, 0, 0, kSceneWidth, kSceneHeight);
        call<CopyPortToWindow>(picture.addr, dialog.get(), rect.addr, rect.addr);
        S(55);
        call<PlaySoundEffect>(kArrivalSound, kSoundMode);
        window = dialog.get();
        background = picture.addr;
    } else {
        S(56);
        call<GR_PortClose>(picture.addr);
        S(57);
        call<GR_DialogClose>(dialog.get());
        S(58);
        call_c(at(0x11D8'06BB, FR_OpenPalaceView), OpenPalaceView, kPalaceMode);
        window = g_palaceWindow.get();
        background = g_palacePort.addr;
    }
    S(59);
    call<SetGodPaletteEntries>(g_clut130Colors.addr, int16_t{0}, kTextColours, kTextColoursFirst);
    S(60);
    call<SetGameCursor>(kCursorArrow);
    S(61);
    call<FlushInputEvents>();

    // The closing lines, on the same clock. A palace view that did not open
    // has no window to show them in.
    S(62);
    if (window != 0u) {
        for (int16_t step = 0; step < kClosingSteps; ++step) {
            wait_for_step(63, kClosingStepTicks);
            S(64);
            if (mod16(step, kClosingLineSteps) == 0) {
                S(65);
                const uint32_t line = call<GetIndCString>(list, lines);
                lines = i16(lines + 1);
                S(66);
                if (mem_rd8(line) == 0) break;
                S(67);
                call<rt_strcpy>(g_messageText.addr, line);
                S(68);
                call<SubstituteTextTokens>();
                S(69);
                show_strip_line(window, background, strip.addr, g_messageText.addr, strip_rect,
                                window_rect);
            }
            S(70);
            call_c(at(0x11D8'07E0, FR_PollMouseClick), PollMouseClick);
            S(71);
            if (g_mouseClickButton != 0 || call<IsKeyPending>() != 0) break;
        }
    }
    S(72);
    call_c(at(0x11D8'0821, FR_WaitForKeyOrClick), WaitForKeyOrClick);
    S(73);
    call<PlaySoundEffect>(kStopSound, kStopSound);
    S(74);
    mem_wr16(fp_add(g_pScreenPort.get(), kScreenPortFont), u16(kPlainFont));
    // The game left the strip's port open; it is closed.
    S(75);
    call<GR_PortClose>(strip.addr);
    S(76);
    if (own) {
        S(77);
        call<GR_PortClose>(picture.addr);
        S(78);
        call<GR_DialogClose>(dialog.get());
    } else {
        S(79);
        call<ClosePalaceView>();
    }
}
