// The spaceship's model: which placed parts are linked to the structure, the
// evaluation that turns the linked parts into mass, flight time, success
// chance and arrival year (drawing the ship on its screen and waiting there
// when the ship is shown), the launch, and the placement of a new part by a
// computer nation and by the human player.
#include "core/draw_port.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/reports/spaceship.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg015_1070_spaceship_cpp {

using namespace spaceship;

constexpr int16_t kRadix = 10;
constexpr int16_t kNoYear = -1;
constexpr int16_t kFirstNation = 1;
constexpr int16_t kNations = 8;
constexpr int16_t kNoSlot = -1;
constexpr int16_t kMissingSlot = 99;  // a section without a free structure slot
constexpr int16_t kImpFirstPart = 22;
constexpr int16_t kHigherSlotReach = 4;
constexpr int16_t kSoonYears = 14;
constexpr int16_t kPlacedNone = 1;
constexpr int16_t kNoSlotLeft = 2;
constexpr int16_t kChoiceCancelled = -1;
constexpr int16_t kLaunchAnswer = 1;
constexpr int16_t kPartNamesList = 150;

// The figures' arithmetic.
constexpr int16_t kPercent = 100;
constexpr int16_t kEnergyFactor = 200;
constexpr int16_t kDivisorMax = 99;
constexpr int16_t kThrustPerDrive = 10;
constexpr int16_t kTimeFactor = 50;
constexpr int16_t kFreeFlight = 150;  // tenths of a year without a penalty
constexpr int16_t kTenths = 10;
constexpr int16_t kHeavyShip = 80;

// Delays: the player ends the view below 1; the human's placement shows the
// ship for a while first.
constexpr int16_t kWaitForPlayer = -1;
constexpr int16_t kGlimpse = 15;

// The screen: logical places, port pixels and colour numbers.
constexpr int16_t kCursorArrow = 129;
constexpr int16_t kLogicalWidth = 320;
constexpr int16_t kLogicalHeight = 200;
constexpr int16_t kTitleBarHeight = 8;
constexpr int16_t kTitleX = 160;
constexpr int16_t kTitleY = 1;
constexpr int16_t kTitleLetterFromEnd = 7;
constexpr int16_t kSkyProbeX = 2;
constexpr int16_t kSkyProbeY = 13;
constexpr int16_t kCellPixels = 24;
constexpr int16_t kGridLeft = -24;
constexpr int16_t kGridTop = 20;
constexpr int16_t kHeavyPartX = 228;
constexpr int16_t kHeavyPartY = 140;
constexpr int16_t kPanelLeft = 240;
constexpr int16_t kPanelTop = 8;
constexpr int16_t kPanelWidth = 80;
constexpr int16_t kPanelHeight = 192;
constexpr int16_t kPanelBottom = 199;
constexpr int16_t kFiguresX = 242;
constexpr int16_t kBlack = 0;
constexpr int16_t kRed = 4;  // a figure below 100
constexpr int16_t kWhite = 15;
constexpr int16_t kLightColours = 16;  // colour number 16 + n: nation n's light colour
constexpr uint8_t kTransparent = 188;
constexpr uint8_t kMonoTransparent = 73;
constexpr int16_t kSkyLeft = 2;
constexpr int16_t kSkyTop = 12;
constexpr int16_t kSkyRight = 384;
constexpr int16_t kSkyBottom = 320;

// The launch button.
constexpr int16_t kButtonX = 402;
constexpr int16_t kButtonY = 290;
constexpr int16_t kButtonWidth = 100;
constexpr int16_t kButtonHeight = 20;
constexpr uint16_t kButtonId = 999;
constexpr int32_t kButtonFont = 17;
constexpr int16_t kResultKey = 1;
constexpr int16_t kResultButton = 2;

// Texts of the data segment.
constexpr uint16_t kTxtTitle = 0x130E;
constexpr uint16_t kTxtPassengers = 0x1322;
constexpr uint16_t kTxtHabitationAfter = 0x132E;
constexpr uint16_t kTxtSupport = 0x1334;
constexpr uint16_t kTxtSupportAfter = 0x133E;
constexpr uint16_t kTxtEnergy = 0x1340;
constexpr uint16_t kTxtEnergyAfter = 0x1349;
constexpr uint16_t kTxtMass = 0x134B;
constexpr uint16_t kTxtMassPoint = 0x1351;
constexpr uint16_t kTxtMassAfter = 0x1353;
constexpr uint16_t kTxtFuel = 0x135B;
constexpr uint16_t kTxtFuelAfter = 0x1362;
constexpr uint16_t kTxtFlight = 0x1364;
constexpr uint16_t kTxtFlightPoint = 0x1371;
constexpr uint16_t kTxtFlightAfter = 0x1373;
constexpr uint16_t kTxtSuccess = 0x137A;
constexpr uint16_t kTxtSuccessBefore = 0x138B;
constexpr uint16_t kTxtSuccessAfter = 0x1390;
constexpr uint16_t kTxtLanded = 0x1396;
constexpr uint16_t kTxtInFlight = 0x139E;
constexpr uint16_t kTxtButtonClass = 0x13A8;
constexpr uint16_t kTxtButtonCaption = 0x13AF;
constexpr uint16_t kTxtLaunchQuestion = 0x13B6;
constexpr uint16_t kTxtLaunchChoices = 0x13D2;
constexpr uint16_t kTxtPartAdded = 0x1403;
constexpr uint16_t kTxtComponentMenu = 0x1416;
constexpr uint16_t kTxtModuleMenu = 0x142C;
constexpr uint16_t kTxtNoSlotBefore = 0x1456;
constexpr uint16_t kTxtNoSlotAfter = 0x1462;
constexpr uint16_t kTxtLaunched = 0x147D;
constexpr uint16_t kTxtArrivalBefore = 0x1492;
constexpr uint16_t kTxtArrivalAfter = 0x14A7;

// Positions handed to the text dialog (not read by it).
constexpr int16_t kMenuX = 100;
constexpr int16_t kMenuY = 80;
constexpr int16_t kNoteX = 120;

// EvaluateAndShowSpaceship's frame: the copy rectangle, the pumped result.
constexpr int16_t kRectAt = -10;
constexpr int16_t kResultAt = -12;
constexpr int16_t kPlaceAt = -20;  // the launch button's place
constexpr uint16_t kOfferArg = 4;

uint32_t msg() {
    return g_messageText.addr;
}
void cat_number(int16_t n) {
    call<rt_itoa>(n, g_numberTextBuffer.addr, kRadix);
    call<rt_strcat>(msg(), g_numberTextBuffer.addr);
}
int16_t clamp16(int16_t v, int16_t lo, int16_t hi) {
    const int16_t low = v < lo ? lo : v;
    return low > hi ? hi : low;
}
int16_t weight(int16_t code) {
    return g_spaceshipPartSprites[code][kWeightWord];
}
SpaceshipSlot slot(int16_t i) {
    return g_spaceshipLayout[i];
}
bool is_end(int16_t i) {
    return slot(i).column() == kEndColumn;
}
int16_t slot_part(int16_t nation, int16_t i) {
    const SpaceshipSlot s = slot(i);
    return part_at(nation, s.column(), s.row());
}
int16_t end_index() {
    int16_t i = 0;
    while (!is_end(i)) ++i;
    return i;
}

// The four neighbours of a footprint cell, in the order they are tested.
constexpr int16_t kNeighbours[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

}  // namespace seg015_1070_spaceship_cpp

// 1070:F080 IsSpaceshipStructureAt: 1 when the cell lies on the grid and
// holds a structure part.
int16_t IsSpaceshipStructureAt(uint32_t site, int16_t nation, int16_t column, int16_t row) {
    using namespace seg015_1070_spaceship_cpp;
    auto [f, S] = open_frame<FR_IsSpaceshipStructureAt>(site);
    S(1);
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return ax(int16_t{0});
    S(2);
    const int16_t code = part_at(nation, column, row);
    return ax(i16(code >= 0 && code < kFirstComponent ? 1 : 0));
}

// 1070:0327 EvaluateAndShowSpaceship: the nation's linked parts counted and
// turned into the ship's figures; the success chance in percent. A shown
// ship is drawn with its figures and waits (for the player below delay 1,
// else 2 x delay timer ticks); with the offer the human's unlaunched ship
// with habitation gets the launch button and the question.
int16_t EvaluateAndShowSpaceship(uint32_t site, int16_t nation, int16_t delay, int16_t offer) {
    using namespace seg015_1070_spaceship_cpp;
    auto [f, S] = open_frame<FR_EvaluateAndShowSpaceship>(site);
    const RectRecord rect = f.local_record<RectRecord>(kRectAt);
    const Mem<int16_t> result = f.local<int16_t>(kResultAt);
    const Mem<int16_t> offer_slot = f.arg_ref<int16_t>(kOfferArg);
    const uint32_t port = g_spaceshipPort.addr;

    S(1);
    g_currentDialogPort = g_spaceshipWindow.get();
    // A ship is drawn only into an open screen; without one its figures are
    // those of a ship that is not shown, and nothing is waited for.
    const bool drawn = shows(nation) && opened().dialog && opened().port;
    const bool mono = g_monochromeMode != 0;
    const int16_t panel = mono ? kWhite : i16(nation + kLightColours);
    const uint8_t transparent = mono ? kMonoTransparent : kTransparent;

    if (drawn) {
        S(2);
        call<SetGameCursor>(kCursorArrow);
        S(3);
        call<SetGrPort>(port);
        S(4);
        call<FillRectLogical>(g_pScreenPort.get(), int16_t{0}, int16_t{0}, kLogicalWidth,
                              kLogicalHeight, kBlack);
        S(5);
        call_c(at(0x1070'0413, FR_FillRectLogical), FillRectLogical, g_pScreenPort.get(),
               int16_t{0}, int16_t{0}, kLogicalWidth, kTitleBarHeight, panel);
        S(6);
        g_spaceBackgroundColor = u8(call<GetPortPixelIndex>(port, kSkyProbeX, kSkyProbeY));

        // The title: the adjective and the ship's name, whose letter 7 places
        // before the end takes the adjective's initial, then the leader.
        S(7);
        call<rt_strcpy>(msg(), g_zanAdjectives[nation].addr);
        S(8);
        call<rt_strcat>(msg(), ds(kTxtTitle));
        S(9);
        const uint16_t length = call<rt_strlen>(msg());
        // A shorter text would put the letter before the buffer.
        if (length >= kTitleLetterFromEnd)
            mem_wr8(fp_add(msg(), length - kTitleLetterFromEnd),
                    mem_rd8(g_zanAdjectives[nation].addr));
        S(10);
        call<rt_strcat>(msg(), g_leaderNames[nation].addr);
        S(11);
        call<DrawCenteredScreenText>(msg(), kTitleX, kTitleY, kBlack);
    }

    // Linking: a part counts when it is structure or touches structure.
    for (int16_t k = 0; k < kCodes; ++k) {
        S(12);
        g_spaceshipPartCounts[k] = 0;
    }
    for (int16_t i = 0; !is_end(i); ++i) {
        S(13);
        const SpaceshipSlot s = slot(i);
        const int16_t c = s.column();
        const int16_t r = s.row();
        const int16_t code = part_at(nation, c, r);
        if (code < 0) continue;
        const int16_t w = part_width(code);
        const int16_t h = part_height(code);
        bool linked = code < kFirstComponent;
        for (int16_t di = 0; di < w && !linked; ++di) {
            for (int16_t dj = 0; dj < h && !linked; ++dj) {
                for (const auto &step : kNeighbours) {
                    S(14);
                    if (call<IsSpaceshipStructureAt>(nation, i16(c + di + step[0]),
                                                     i16(r + dj + step[1])) != 0) {
                        linked = true;
                        break;
                    }
                }
            }
        }
        S(15);
        if (linked) g_spaceshipPartCounts[code] = i16(g_spaceshipPartCounts[code] + 1);
        if (!drawn) continue;
        const int16_t x = i16(kCellPixels * c + kGridLeft);
        const int16_t y = i16(kCellPixels * r + kGridTop);
        S(16);
        call_c(at(0x1070'055E, FR_DrawTile), DrawTile, g_spaceshipPartTiles[code].get(), port, x, y,
               int16_t{transparent});
        if (!linked) {
            S(17);
            call_c(at(0x1070'068A, FR_FrameRectDoubleDevice), FrameRectDoubleDevice, x, y,
                   i16(kCellPixels * w), i16(kCellPixels * h), mono ? kWhite : kRed);
        }
    }
    auto count = [](int16_t code) { return int16_t{g_spaceshipPartCounts[code]}; };

    S(18);
    int16_t mass = 0;
    for (int16_t k = 0; k < kCodes; ++k) mass = i16(mass + count(k) * weight(k));
    if (drawn && mass >= kHeavyShip) {
        S(19);
        call_c(at(0x1070'0716, FR_DrawTile), DrawTile, g_spaceshipPartTiles[kTallPart].get(), port,
               kHeavyPartX, kHeavyPartY, int16_t{transparent});
    }

    // Life support counts only on a shown ship; a hidden one flies as if
    // fully supported.
    S(20);
    int16_t support = 0;
    int16_t s = kPercent;
    if (drawn) {
        support =
            div16(i16(count(kLifeSupport) * kPercent), clamp16(count(kHabitation), 1, kDivisorMax));
        s = clamp16(support, 0, kPercent);
    }
    S(21);
    const int16_t energy =
        div16(i16(count(kEnergy) * kEnergyFactor),
              clamp16(i16(count(kHabitation) + count(kLifeSupport)), 1, kDivisorMax));
    const int16_t e = clamp16(energy, 0, kPercent);
    int16_t p = div16(i16(s * e), kPercent);
    S(22);
    const int16_t fuel =
        div16(i16(count(kFuel) * kPercent), clamp16(count(kPropulsion), 1, kDivisorMax));
    S(23);
    const int16_t thrust =
        clamp16(i16(kThrustPerDrive * count(kPropulsion)), 0, i16(kThrustPerDrive * count(kFuel)));
    const int16_t flight = div16(i16(mass * kTimeFactor), i16(thrust + 1));
    S(24);
    if (flight > kFreeFlight) p = i16(p - div16(i16(flight - kFreeFlight), kTenths));
    S(25);
    const int16_t success = clamp16(p, 0, kPercent);
    S(26);
    if (count(kHabitation) == 0) {
        offer = 0;
        offer_slot = 0;
    }
    S(27);
    if (!launched(nation))
        g_spaceshipArrivalYear[nation] = i16(g_gameYear + div16(flight, kTenths));

    if (drawn) {
        // The panel of figures at the right, its edges in the panel colour.
        S(28);
        call_c(at(0x1070'075C, FR_FillRectLogical), FillRectLogical, g_pScreenPort.get(),
               kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight, panel);
        S(29);
        call_c(at(0x1070'0770, FR_DrawScreenLine), DrawScreenLine, int16_t{0}, kPanelTop,
               int16_t{0}, kPanelBottom, panel);
        S(30);
        call_c(at(0x1070'0786, FR_DrawScreenLine), DrawScreenLine, int16_t{0}, kPanelBottom,
               kPanelLeft, kPanelBottom, panel);

        auto line = [&](Marks<FR_EvaluateAndShowSpaceship>::Ordinal at, int16_t y, int16_t colour) {
            S(at);
            call<DrawScreenText>(msg(), kFiguresX, y, colour);
        };
        auto figure = [&](uint16_t before, int16_t value, uint16_t after) {
            call<rt_strcpy>(msg(), ds(before));
            cat_number(value);
            call<rt_strcat>(msg(), ds(after));
        };
        auto low = [](int16_t v) { return v < kPercent ? kRed : kBlack; };
        S(31);
        call<DrawScreenText>(ds(kTxtPassengers), kFiguresX, int16_t{16}, kBlack);
        S(32);
        call<rt_itoa>(count(kHabitation), msg(), kRadix);
        call<rt_strcat>(msg(), ds(kTxtHabitationAfter));
        line(33, 24, kBlack);
        S(34);
        figure(kTxtSupport, support, kTxtSupportAfter);
        line(35, 32, low(support));
        S(36);
        figure(kTxtEnergy, energy, kTxtEnergyAfter);
        line(37, 40, low(energy));
        S(38);
        call<DrawScreenText>(ds(kTxtMass), kFiguresX, int16_t{56}, kBlack);
        S(39);
        call<rt_itoa>(div16(mass, kTenths), msg(), kRadix);
        call<rt_strcat>(msg(), ds(kTxtMassPoint));
        cat_number(mod16(mass, kTenths));
        call<rt_strcat>(msg(), ds(kTxtMassAfter));
        line(40, 64, kBlack);
        S(41);
        figure(kTxtFuel, fuel, kTxtFuelAfter);
        line(42, 72, low(fuel));
        S(43);
        call<DrawScreenText>(ds(kTxtFlight), kFiguresX, int16_t{80}, kBlack);
        S(44);
        call<rt_itoa>(div16(flight, kTenths), msg(), kRadix);
        call<rt_strcat>(msg(), ds(kTxtFlightPoint));
        cat_number(mod16(flight, kTenths));
        call<rt_strcat>(msg(), ds(kTxtFlightAfter));
        line(45, 88, kBlack);
        S(46);
        call<DrawScreenText>(ds(kTxtSuccess), kFiguresX, int16_t{104}, kBlack);
        S(47);
        figure(kTxtSuccessBefore, clamp16(success, 1, kPercent), kTxtSuccessAfter);
        line(48, 112, kBlack);
        S(49);
        if (launched(nation)) {
            S(50);
            const bool flying = g_spaceshipArrivalYear[nation] >= g_gameYear;
            call<DrawScreenText>(ds(flying ? kTxtInFlight : kTxtLanded), kFiguresX, int16_t{128},
                                 kBlack);
        }

        // The launch button, for the human's unlaunched ship when offered.
        S(51);
        uint16_t button = 0;
        const bool offered =
            delay < 0 && nation == g_humanPlayer && !launched(nation) && offer != 0;
        if (offered) {
            S(52);
            button = pascal<API_CreateWindow>(
                ds(kTxtButtonClass), ds(kTxtButtonCaption), win16::WS_CHILD, kButtonX, kButtonY,
                kButtonWidth, kButtonHeight, WindowPort{g_spaceshipWindow.get()}.window().get(),
                kButtonId, g_hInstance.get(), 0u);
        }
        S(53);
        rect_set(rect, 0, 0, g_spaceshipPort.width(), g_spaceshipPort.height());
        S(54);
        call<AnimateSpaceshipStarfield>();
        S(55);
        call_c(at(0x1070'0DC2, FR_CopyPortToWindow), CopyPortToWindow, port,
               g_spaceshipWindow.get(), rect.addr, rect.addr);
        if (button != 0) {
            S(56);
            pascal<API_SendMessage>(button, win16::WM_SETFONT, g_zanFonts[kButtonFont].get(), 0);
            S(57);
            pascal<API_ShowWindow>(button, win16::SW_SHOW);
        }
        S(58);
        rect_set(rect, kSkyLeft, kSkyTop, kSkyRight, kSkyBottom);
        S(59);
        call<FlushInputEvents>();
        S(60);
        result = 0;

        if (delay < 1) {
            for (;;) {
                S(61);
                call<PumpSpaceshipWindowMessage>(g_spaceshipWindow.get(), result.addr);
                S(62);
                if (result == kResultKey || result == kResultButton) break;
                S(63);
                if (!launched(nation)) continue;
                S(64);
                call<AnimateSpaceshipStarfield>();
                S(65);
                call_c(at(0x1070'0E8D, FR_CopyPortToWindow), CopyPortToWindow, port,
                       g_spaceshipWindow.get(), rect.addr, rect.addr);
            }
        } else {
            S(66);
            call<DelayTimerTicks>(i16(2 * delay));
            S(67);
            call<FlushInputEvents>();
        }

        if (button != 0) {
            // The button's place painted over in the nation's light colour.
            S(68);
            call<DestroyButtonWindow>(button);
            S(69);
            const uint8_t colour = mono ? g_egaToSystemColor[kWhite] : g_zanLightColor[nation];
            const RectRecord place = f.local_record<RectRecord>(kPlaceAt);
            rect_set(place, kButtonX, kButtonY, i16(kButtonX + kButtonWidth),
                     i16(kButtonY + kButtonHeight));
            const uint16_t brush = call<CreateBrushForColorIndex>(int16_t{colour});
            S(70);
            pascal<API_FillRect>(g_spaceshipPort.dc().get(), place.addr, brush);
            S(71);
            pascal<API_DeleteObject>(brush);
        }

        // The launch question after the button.
        S(72);
        if (offered && result == kResultButton && !launched(nation)) {
            S(73);
            call<rt_strcpy>(msg(), ds(kTxtLaunchQuestion));
            cat_number(clamp16(success, 1, kPercent));
            call<rt_strcat>(msg(), ds(kTxtLaunchChoices));
            S(74);
            const int16_t answer = call<ShowTextDialog>(msg(), kMenuX, kMenuY);
            S(75);
            call<CopyPortToWindow>(port, g_spaceshipWindow.get(), rect.addr, rect.addr);
            S(76);
            if (answer == kLaunchAnswer) {
                S(77);
                call<LaunchSpaceship>(nation);
                S(78);
                call<CopyPortToWindow>(port, g_spaceshipWindow.get(), rect.addr, rect.addr);
            }
        }
    }
    S(79);
    g_spaceshipHabitation[nation] = count(kHabitation);
    return ax(success);
}

// 1070:2015 LaunchSpaceship: the nation's ship leaves; everybody is told its
// arrival year, and another nation's ship is shown as it leaves.
void LaunchSpaceship(uint32_t site, int16_t nation) {
    using namespace seg015_1070_spaceship_cpp;
    auto [f, S] = open_frame<FR_LaunchSpaceship>(site);
    S(1);
    g_spaceshipFlags = i16(g_spaceshipFlags | 1 << nation);
    S(2);
    call<rt_strcpy>(msg(), g_zanPluralNames[nation].addr);
    S(3);
    call<rt_strcat>(msg(), ds(kTxtLaunched));
    S(4);
    call<rt_strcat>(msg(), ds(kTxtArrivalBefore));
    S(5);
    cat_number(g_spaceshipArrivalYear[nation]);
    S(6);
    call<rt_strcat>(msg(), ds(kTxtArrivalAfter));
    S(7);
    call<ShowTextDialog>(msg(), int16_t{0}, int16_t{0});
    S(8);
    g_spaceshipLaunchYear[nation] = g_gameYear.get();
    S(9);
    if (nation == g_humanPlayer) return;
    S(10);
    g_spaceshipViewZan = nation;
    S(11);
    call<OpenSpaceshipScreen>();
    S(12);
    call<EvaluateAndShowSpaceship>(nation, kWaitForPlayer, int16_t{0});
    S(13);
    call<FlushInputEvents>();
    S(14);
    call<WaitForKeyOrClick>();
    S(15);
    call<CloseSpaceshipScreen>();
}

// 1070:16C3 AiPlaceSpaceshipPart: a computer nation's new part of the kind
// (0 structure, 1 component, 2 module) in the first free slot of that kind;
// 0 placed, 1 not placed this time, 2 no free slot of this kind or a higher
// one left. A nation whose ship arrives soon, ahead of the human's, fills
// the second section first.
int16_t AiPlaceSpaceshipPart(uint32_t site, int16_t nation, int16_t kind) {
    using namespace seg015_1070_spaceship_cpp;
    auto [f, S] = open_frame<FR_AiPlaceSpaceshipPart>(site);
    S(1);
    g_spaceshipSuccessPct = 0;
    S(2);
    const int16_t arrival = g_spaceshipArrivalYear[nation];
    const int16_t human_arrival = g_spaceshipArrivalYear[g_humanPlayer];
    const bool soon = arrival != kNoYear && arrival <= g_gameYear + kSoonYears &&
                      (arrival < human_arrival || human_arrival == kNoYear);
    int16_t i = 0;
    if (kind == kKindModule || soon) {
        // A list shorter than its first section starts at its end.
        const int16_t end = end_index();
        i = end < kSecondSection ? end : kSecondSection;
    }

    int16_t higher = kNoSlot;
    int16_t found = kNoSlot;
    bool reached_end = false;
    for (;;) {
        S(3);
        if (is_end(i)) {
            reached_end = true;
            break;
        }
        const int16_t code = slot(i).part();
        if (slot_part(nation, i) < 0) {
            S(4);
            const int16_t of = div16(code, kCodesPerKind);
            if (higher == kNoSlot && of > kind) higher = i;
            S(5);
            if (of == kind) {
                found = i;
                break;
            }
        }
        S(6);
        i = i16(i + 1);
        if (is_end(i)) {
            reached_end = true;
            break;
        }
        if (higher != kNoSlot && i >= higher + kHigherSlotReach && kind != kKindModule) {
            S(7);
            const int16_t advance = g_improvementTypes[kImpFirstPart + 1 + kind].requiredAdvance();
            if (call<PlayerKnowsAdvance>(nation, advance) != 0) break;
        }
    }
    S(8);
    if (found == kNoSlot) return ax(reached_end && higher == kNoSlot ? kNoSlotLeft : kPlacedNone);

    S(9);
    call<rt_strcpy>(msg(), g_zanPluralNames[nation].addr);
    S(10);
    call<rt_strcat>(msg(), ds(kTxtPartAdded));
    S(11);
    call<ShowTextDialog>(msg(), int16_t{0}, int16_t{0});
    S(12);
    g_spaceshipViewZan = nation;
    S(13);
    call<OpenSpaceshipScreen>();
    S(14);
    const SpaceshipSlot s = slot(found);
    put_part(nation, s.column(), s.row(), s.part());
    S(15);
    g_spaceshipSuccessPct = call<EvaluateAndShowSpaceship>(nation, kWaitForPlayer, int16_t{0});
    S(16);
    g_spaceshipFlags = i16(g_spaceshipFlags | 1 << (nation + kPartsBit));
    S(17);
    call<FlushInputEvents>();
    S(18);
    call<CloseSpaceshipScreen>();
    return ax(int16_t{0});
}

// 1070:1952 HumanPlaceSpaceshipPart: the human's new part of the kind,
// structure where it is most needed, a component or module of the player's
// choice in the first free slot of that part.
void HumanPlaceSpaceshipPart(uint32_t site, int16_t nation, int16_t kind) {
    using namespace seg015_1070_spaceship_cpp;
    auto [f, S] = open_frame<FR_HumanPlaceSpaceshipPart>(site);
    S(1);
    g_spaceshipViewZan = nation;
    S(2);
    call<OpenSpaceshipScreen>();
    S(3);
    call<EvaluateAndShowSpaceship>(nation, kGlimpse, int16_t{0});
    S(4);
    call<FlushInputEvents>();

    int16_t found = kNoSlot;
    bool evaluate = true;
    bool first_part_step = true;
    if (kind == 0) {
        // Per section its first free structure slot and its last occupied
        // component or module; the section whose structure lags furthest
        // behind its other parts gets the structure.
        struct Section {
            int16_t free = kMissingSlot;
            int16_t last = kNoSlot;
        };
        Section sections[2];
        for (int16_t i = 0; !is_end(i); ++i) {
            S(5);
            Section &sec = sections[i < kSecondSection ? 0 : 1];
            const int16_t code = slot(i).part();
            const bool empty = slot_part(nation, i) < 0;
            if (empty && code < kFirstComponent && sec.free == kMissingSlot) sec.free = i;
            if (!empty && code >= kFirstComponent) sec.last = i;
        }
        S(6);
        const Section &a = sections[0];
        const Section &b = sections[1];
        if (a.free != kMissingSlot && b.free != kMissingSlot)
            found = b.last - b.free < a.last - a.free ? a.free : b.free;
        else if (a.free != kMissingSlot)
            found = a.free;
        else if (b.free != kMissingSlot)
            found = b.free;
    } else {
        const int16_t word = i16(kind - 1);
        const int16_t choices = kind == kKindModule ? 3 : 2;
        const int16_t all = i16((1 << choices) - 1);
        const uint16_t menu = kind == kKindModule ? kTxtModuleMenu : kTxtComponentMenu;
        for (;;) {
            // A choice marked exhausted whose part has a free slot again (the
            // ship was lost and begun anew) is offered again.
            for (int16_t choice = 0; choice < choices; ++choice) {
                S(7);
                if ((g_exhaustedPartTypes[word] >> choice & 1) == 0) continue;
                const int16_t code = i16(kCodesPerKind * kind + choice);
                for (int16_t i = 0; !is_end(i); ++i) {
                    S(8);
                    if (slot(i).part() == code && slot_part(nation, i) < 0) {
                        g_exhaustedPartTypes[word] =
                            i16(g_exhaustedPartTypes[word] & ~(1 << choice));
                        break;
                    }
                }
            }
            S(9);
            g_menuDisabledMask = g_exhaustedPartTypes[word].get();
            if (g_menuDisabledMask == all) {
                first_part_step = false;
                break;
            }
            S(10);
            const int16_t choice = call<ShowTextDialog>(ds(menu), kMenuX, kMenuY);
            S(11);
            if (choice == kChoiceCancelled) {
                first_part_step = false;
                evaluate = false;
                break;
            }
            const int16_t code = i16(kCodesPerKind * kind + choice);
            for (int16_t i = 0; !is_end(i); ++i) {
                S(12);
                if (slot(i).part() == code && slot_part(nation, i) < 0) {
                    found = i;
                    break;
                }
            }
            S(13);
            if (found != kNoSlot) break;
            S(14);
            g_exhaustedPartTypes[word] = i16(g_exhaustedPartTypes[word] | 1 << choice);
            S(15);
            call<rt_strcpy>(msg(), ds(kTxtNoSlotBefore));
            S(16);
            call<rt_strcat>(msg(), call<GetIndCString>(kPartNamesList, code));
            S(17);
            call<rt_strcat>(msg(), ds(kTxtNoSlotAfter));
            S(18);
            call<ShowTextDialog>(msg(), kNoteX, kMenuY);
        }
    }

    if (found != kNoSlot) {
        S(19);
        const SpaceshipSlot s = slot(found);
        put_part(nation, s.column(), s.row(), s.part());
    }
    if (first_part_step) {
        S(20);
        if ((g_spaceshipFlags >> (nation + kPartsBit) & 1) == 0) {
            for (int16_t m = kFirstNation; m < kNations; ++m) {
                S(21);
                if ((g_spaceshipFlags >> (m + kPartsBit) & 1) != 0) g_zanContactTurn[m] = 0;
            }
            S(22);
            g_spaceshipFlags = i16(g_spaceshipFlags | 1 << (nation + kPartsBit));
        }
    }
    if (evaluate) {
        S(23);
        g_humanSpaceshipSuccessPct =
            call<EvaluateAndShowSpaceship>(nation, kWaitForPlayer, int16_t{1});
    }
    S(24);
    call<FlushInputEvents>();
    S(25);
    call<CloseSpaceshipScreen>();
}
