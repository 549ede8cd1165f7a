// The spaceship's screen: its window and off-screen port with the parts'
// pictures and a field of stars, its window procedure and message pump, the
// stars' step, the port's pixels as colour numbers, and the menu command
// that shows the ship of a nation the player chooses.
#include "core/draw_port.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/reports/spaceship.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg015_1070_spaceship_screen_cpp {

using namespace spaceship;

constexpr int16_t kTemplate = 148;
constexpr int16_t kOpenFlags = 65;
constexpr int16_t kCursorWait = 132;
constexpr int16_t kDialogOpened = 0;
constexpr int16_t kPortOpened = 0;
constexpr int16_t kPortWidth = 512;
constexpr int16_t kPortHeight = 320;
constexpr int16_t kLogicalWidth = 320;
constexpr int16_t kLogicalHeight = 200;
constexpr int16_t kBlack = 0;

// The parts' picture and its colours.
constexpr int16_t kPartsPicture = 5581;
constexpr int16_t kFirstColour = 72;
constexpr int16_t kColourCount = 160;

// The stars: where they start and come back, their colours by i mod 4.
constexpr int16_t kStars = 20;
constexpr int16_t kStarLeft = 6;
constexpr int16_t kStarSpanX = 372;
constexpr int16_t kStarTop = 12;
constexpr int16_t kStarSpanY = 307;
constexpr int16_t kSkyLeft = 2;
constexpr int16_t kSkyRight = 384;
constexpr int16_t kMonoStar = 1;
constexpr uint8_t kStarEgaColours[4] = {7, 3, 12, 1};
constexpr int16_t kStarSpeeds[4] = {6, 5, 4, 3};
constexpr int16_t kSlowStars = 2;  // stars i mod 4 of 2 and up move on odd steps only
constexpr int16_t kSmallStarBit = 2;
constexpr int16_t kEraseBelowSky = 10;

// The window procedure's answers.
constexpr uint16_t kButtonId = 999;
constexpr int16_t kResultKey = 1;
constexpr int16_t kResultButton = 2;

// The menu of ships.
constexpr uint16_t kTxtChooseNation = 0x146D;
constexpr uint16_t kTxtChoiceSeparator = 0x147B;
constexpr int16_t kFirstNation = 1;
constexpr int16_t kNations = 8;
constexpr uint16_t kSomeParts = 512;  // a parts bit of nation 1 or above
constexpr int16_t kMenuX = 100;
constexpr int16_t kMenuY = 80;
constexpr int16_t kWaitForPlayer = -1;

// OpenSpaceshipScreen's frame: the port rectangle, the picture's port.
constexpr int16_t kRectAt = -10;
constexpr int16_t kPictureAt = kRectAt - static_cast<int16_t>(GrPort::kSize);
// SpaceshipWndProc's frame: the window's client rectangle.
constexpr int16_t kClientAt = -10;

// A star's pixels, in the order they are painted and tested: a big star's
// three outer pixels first, then every star's own.
struct Pixel {
    int16_t dx, dy;
};
constexpr Pixel kBigStar[4] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
constexpr int kBigPixels = 4;
constexpr int kSmallPixels = 1;
constexpr const Pixel *kSmallStar = &kBigStar[3];

}  // namespace seg015_1070_spaceship_screen_cpp

spaceship::Opened &spaceship::opened() {
    static Opened state;
    return state;
}

// 1070:0000 OpenSpaceshipScreen: the screen of the nation in
// g_spaceshipViewZan, when it is shown: the window, its port, the parts'
// pictures cut from their picture with its colours, the stars placed anew.
void OpenSpaceshipScreen(uint32_t site) {
    using namespace seg015_1070_spaceship_screen_cpp;
    auto [f, S] = open_frame<FR_OpenSpaceshipScreen>(site);
    const RectRecord rect = f.local_record<RectRecord>(kRectAt);
    const GrPort picture{f.local_block(kPictureAt, GrPort::kSize).addr};
    opened() = {};

    S(1);
    if (!shows(g_spaceshipViewZan)) return;
    S(2);
    call<SetGameCursor>(kCursorWait);
    S(3);
    if (call_c(at(0x1070'004C, FR_GR_DialogOpen), GR_DialogOpen, kTemplate, kOpenFlags,
               g_spaceshipWindow.addr) != kDialogOpened) {
        // No stale window is left for the evaluation to make the current
        // dialog.
        g_spaceshipWindow = 0u;
        return;
    }
    opened().dialog = true;
    S(4);
    call<FillRectLogical>(g_pScreenPort.get(), int16_t{0}, int16_t{0}, kLogicalWidth,
                          kLogicalHeight, kBlack);
    S(5);
    call<SetGameCursor>(kCursorWait);
    S(6);
    rect_set(rect, 0, 0, kPortWidth, kPortHeight);
    const uint16_t colours = call<GetWindowPortColorTable>(g_spaceshipWindow.get());
    S(7);
    if (call_c(at(0x1070'00CC, FR_GR_PortOpen), GR_PortOpen, g_spaceshipPort.addr, rect.addr,
               colours, 0u) != kPortOpened)
        return;
    opened().port = true;
    S(8);
    call<SetGrPort>(g_spaceshipPort.addr);
    S(9);
    call<FillRectLogical>(g_pScreenPort.get(), int16_t{0}, int16_t{0}, kLogicalWidth,
                          kLogicalHeight, kBlack);

    // The parts' picture: its colours into the window's palette and the
    // port's colour table, a tile per part code.
    S(10);
    call<GR_PicRead>(kPartsPicture, kFirstColour, picture.addr);
    S(11);
    call_c(at(0x1070'0127, FR_AnimatePaletteFromGrPort), AnimatePaletteFromGrPort,
           g_spaceshipWindow.get(), picture.addr, kFirstColour, kColourCount);
    S(12);
    call<CopyPaletteEntries>(picture.colorTable().get(), kFirstColour,
                             g_spaceshipPort.colorTable().get(), kFirstColour, kColourCount);
    for (int16_t k = 0; k < kCodes; ++k) {
        S(13);
        const int16_t top = g_spaceshipPartSprites[k][kTopWord];
        rect_set(rect, g_spaceshipPartSprites[k][kLeftWord], top,
                 g_spaceshipPartSprites[k][kRightWord],
                 i16(top + g_spaceshipPartSprites[k][kHeightWord]));
        S(14);
        g_spaceshipPartTiles[k] = call<TileExtract>(picture.addr, rect.addr);
    }
    opened().tiles = true;
    S(15);
    call<GR_PortClose>(picture.addr);

    for (int16_t i = 0; i < kStars; ++i) {
        S(16);
        g_starX[i] = i16(kStarLeft + call<RandomBelow>(kStarSpanX));
        S(17);
        g_starY[i] = i16(kStarTop + call<RandomBelow>(kStarSpanY));
        S(18);
        g_starDrawn[i] = 0;
        g_starColors[i] =
            g_monochromeMode != 0 ? kMonoStar : int16_t{g_egaToSystemColor[kStarEgaColours[i % 4]]};
    }
}

// 1070:F000 CloseSpaceshipScreen: the parts' pictures, the port and the
// window closed, as far as the opening opened them.
void CloseSpaceshipScreen(uint32_t site) {
    using namespace seg015_1070_spaceship_screen_cpp;
    auto [f, S] = open_frame<FR_CloseSpaceshipScreen>(site);
    const Opened was = opened();
    opened() = {};
    if (was.tiles) {
        for (int16_t k = 0; k < kCodes; ++k) {
            S(1);
            call<TileDispose>(g_spaceshipPartTiles[k].get());
        }
    }
    if (was.port) {
        S(2);
        call<GR_PortClose>(g_spaceshipPort.addr);
    }
    if (was.dialog) {
        S(3);
        call<GR_DialogClose>(g_spaceshipWindow.get());
        // The closed window's record is freed: a later evaluation of a hidden
        // ship must not make it the current dialog.
        g_spaceshipWindow = 0u;
    }
}

// 1070:F0C0 PumpSpaceshipWindowMessage: at most one message handled with
// the screen's procedure in front of the window's own; what it saw goes to
// the result word.
void PumpSpaceshipWindowMessage(uint32_t site, uint32_t window, uint32_t result) {
    auto [f, S] = open_frame<FR_PumpSpaceshipWindowMessage>(site);
    const uint16_t hwnd = WindowPort{window}.window();
    S(1);
    const uint32_t instance =
        pascal<API_MakeProcInstance>(FR_SpaceshipWndProc.address, g_hInstance.get());
    S(2);
    const int32_t previous =
        pascal<API_SetWindowLong>(hwnd, win16::GWL_WNDPROC, static_cast<int32_t>(instance));
    S(3);
    g_modalInputResult = 0;
    S(4);
    if (pascal<API_PeekMessage>(g_msg.addr, 0, 0, 0, win16::PM_REMOVE) != 0) {
        S(5);
        pascal<API_TranslateMessage>(g_msg.addr);
        S(6);
        pascal<API_DispatchMessage>(g_msg.addr);
    }
    S(7);
    mem_wr16(result, u16(g_modalInputResult.get()));
    S(8);
    pascal<API_SetWindowLong>(hwnd, win16::GWL_WNDPROC, previous);
    S(9);
    pascal<API_FreeProcInstance>(instance);
}

// 1070:10CB SpaceshipWndProc: a character key or the launch button ends the
// view, and so does a left click pressed and released inside the window;
// everything else goes to the dialog's own procedure.
uint32_t SpaceshipWndProc(uint32_t site, uint16_t hwnd, uint16_t message, uint16_t wparam,
                          uint32_t lparam) {
    using namespace seg015_1070_spaceship_screen_cpp;
    auto [f, S] = open_frame<FR_SpaceshipWndProc>(site);
    const RectRecord client = f.local_record<RectRecord>(kClientAt);

    auto inside = [&](Marks<FR_SpaceshipWndProc>::Ordinal at) {
        S(at);
        pascal<API_GetClientRect>(WindowPort{g_spaceshipWindow.get()}.window().get(), client.addr);
        return pascal<API_PtInRect>(client.addr, lparam) != 0;
    };

    switch (message) {
        case win16::WM_CHAR:
            S(1);
            g_modalInputResult = kResultKey;
            return dxax(uint32_t{1});
        case win16::WM_COMMAND:
            S(2);
            if (wparam == kButtonId) {
                S(3);
                g_modalInputResult = kResultButton;
                return dxax(uint32_t{1});
            }
            break;
        case win16::WM_LBUTTONDOWN:
            S(4);
            g_spaceshipClickPoint[0] = i16(lo16(lparam));
            g_spaceshipClickPoint[1] = i16(hi16(lparam));
            if (inside(5)) {
                S(6);
                g_spaceshipMouseDown = 1;
            }
            return dxax(uint32_t{0});
        case win16::WM_LBUTTONUP:
            S(7);
            if (g_spaceshipMouseDown != 0) {
                S(8);
                g_spaceshipClickPoint[0] = i16(lo16(lparam));
                g_spaceshipClickPoint[1] = i16(hi16(lparam));
                if (inside(9)) {
                    S(10);
                    g_modalInputResult = kResultKey;
                }
            }
            S(11);
            g_spaceshipMouseDown = 0;
            return dxax(uint32_t{0});
        default:
            break;
    }
    S(12);
    return dxax(static_cast<uint32_t>(
        pascal<API_DefDlgProc>(hwnd, message, wparam, static_cast<int32_t>(lparam))));
}

// 1070:12B5 AnimateSpaceshipStarfield: each star moved right, coming back
// at the left edge on a new row, and drawn where it finds only sky.
void AnimateSpaceshipStarfield(uint32_t site) {
    using namespace seg015_1070_spaceship_screen_cpp;
    auto [f, S] = open_frame<FR_AnimateSpaceshipStarfield>(site);
    const uint32_t port = g_spaceshipPort.addr;
    for (int16_t i = 0; i < kStars; ++i) {
        S(1);
        const uint8_t sky = g_spaceBackgroundColor;
        const bool big = (i & kSmallStarBit) == 0;
        const Pixel *pixels = big ? kBigStar : kSmallStar;
        const int count = big ? kBigPixels : kSmallPixels;
        auto paint = [&](Marks<FR_AnimateSpaceshipStarfield>::Ordinal at, int16_t colour) {
            for (int k = 0; k < count; ++k) {
                S(at);
                call<SetPortPixelIndex>(port, i16(g_starX[i] + pixels[k].dx),
                                        i16(g_starY[i] + pixels[k].dy), colour);
            }
        };
        S(2);
        if (g_starDrawn[i] != 0) {
            // Painted over ten colour numbers below the sky's.
            paint(3, i16(u8(sky - kEraseBelowSky)));
            S(4);
            g_starDrawn[i] = 0;
        }
        S(5);
        const int16_t quarter = i16(i % 4);
        if (quarter < kSlowStars || (g_starfieldFrame & 1) != 0)
            g_starX[i] = i16(g_starX[i] + kStarSpeeds[quarter]);
        S(6);
        if (g_starX[i] >= kSkyRight) {
            g_starX[i] = kSkyLeft;
            S(7);
            g_starY[i] = i16(kStarTop + call<RandomBelow>(kStarSpanY));
            S(8);
            g_starDrawn[i] = 0;
        }
        int16_t covered = 0;
        for (int k = 0; k < count; ++k) {
            S(9);
            if (call<GetPortPixelIndex>(port, i16(g_starX[i] + pixels[k].dx),
                                        i16(g_starY[i] + pixels[k].dy)) != sky)
                covered = i16(covered + 1);
        }
        S(10);
        if (covered == 0) {
            g_starDrawn[i] = 1;
            paint(11, int16_t{u8(g_starColors[i])});
        }
    }
    S(12);
    g_starfieldFrame = i16(g_starfieldFrame + 1);
    S(13);
    call<EmptyHook_102D>();
}

// 1070:F100 SetPortPixelIndex: one pixel of the port in the colour number's
// colour; SetPixel's result.
uint32_t SetPortPixelIndex(uint32_t site, uint32_t port, int16_t x, int16_t y, int16_t colour) {
    auto [f, S] = open_frame<FR_SetPortPixelIndex>(site);
    S(1);
    const uint32_t rgb = call<GetColorIndexRGB>(colour);
    S(2);
    return dxax(pascal<API_SetPixel>(GrPort{port}.dc().get(), x, y, rgb));
}

// 1070:F040 GetPortPixelIndex: the colour number of a pixel of the port
// (10 + the master-palette entry of its colour, 0 when none has it).
int16_t GetPortPixelIndex(uint32_t site, uint32_t port, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_GetPortPixelIndex>(site);
    S(1);
    const uint32_t rgb = pascal<API_GetPixel>(GrPort{port}.dc().get(), x, y);
    S(2);
    return ax(call<FindGodPaletteIndexForRGB>(rgb));
}

// 1070:1F58 ShowSpaceshipOfChosenNation: the menu of the nations with ship
// parts; the chosen nation's ship shown until the player ends the view.
void ShowSpaceshipOfChosenNation(uint32_t site) {
    using namespace seg015_1070_spaceship_screen_cpp;
    auto [f, S] = open_frame<FR_ShowSpaceshipOfChosenNation>(site);
    S(1);
    if (u16(g_spaceshipFlags.get()) < kSomeParts) return;
    S(2);
    call<rt_strcpy>(g_messageText.addr, ds(kTxtChooseNation));
    for (int16_t n = kFirstNation; n < kNations; ++n) {
        S(3);
        call<rt_strcat>(g_messageText.addr, ds(kTxtChoiceSeparator));
        S(4);
        call<rt_strcat>(g_messageText.addr, g_zanAdjectives[n].addr);
    }
    S(5);
    int16_t mask = 0;
    for (int16_t n = kFirstNation; n < kNations; ++n)
        if ((g_spaceshipFlags >> (n + kPartsBit) & 1) == 0) mask = i16(mask | 1 << (n - 1));
    g_menuDisabledMask = mask;
    S(6);
    const int16_t choice = call<ShowTextDialog>(g_messageText.addr, kMenuX, kMenuY);
    S(7);
    if (choice < 0 || choice >= kNations - kFirstNation) return;
    S(8);
    g_spaceshipViewZan = i16(choice + kFirstNation);
    S(9);
    call<OpenSpaceshipScreen>();
    S(10);
    call<EvaluateAndShowSpaceship>(g_spaceshipViewZan.get(), kWaitForPlayer, int16_t{1});
    S(11);
    call<CloseSpaceshipScreen>();
}
