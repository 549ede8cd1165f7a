// The unit turn of one nation: the moves reset at entry, the scan over the
// unit slots (the human's units inside the map view first), each unit's
// command cycles with its key from the player, its standing order, its goto
// or the computer player, the checks after a unit has acted and the wait at
// the end-of-turn slot. Also the player's commands: the unit commands, the
// directions, the commands that need no unit and the mouse clicks on the map.
#include "core/units/seg063_11F0_unit_turn.h"

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/units/unit_rules.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_string.h"

using namespace gv;
using namespace unit_rules;
using namespace unit_turn;

namespace seg063_11F0_unit_turn_cpp {

constexpr int kCommandShare = 0x100 * 1;
using CommandMarks = Marks<FR_MoveZanUnits, kCommandShare>;

// The turns with advice, and their notes.
constexpr int16_t kTaxAdviceTurns[2] = {20, 60};
constexpr int16_t kMoreAdviceTurns[2] = {40, 80};
constexpr uint16_t kTaxAdvice = 0x45F0;
constexpr uint16_t kMoreAdvice = 0x45F6;
constexpr uint16_t kFirstTurnAdvice = 0x45FC;
// The wonders that give sea units a move more.
constexpr int16_t kSeaWonderA = 4;
constexpr int16_t kSeaWonderB = 8;
// A type byte the scan repairs to this type.
constexpr int16_t kRepairedType = 1;
// g_resumeAfterLoad's value that keeps the saved moves.
constexpr int16_t kKeepMoves = 1;
// The city size from which a computer unit fortifying there takes it as home.
constexpr int8_t kHomeCitySize = 3;
// The wait before the map is centred on a unit outside the view.
constexpr int16_t kCentreDelay = 30;
// The wonder-free option bit: wait at the end-of-turn slot after moves.
constexpr uint16_t kOptionEndOfTurnWait = 0x04;
// The computer player's tries before a unit skips its turn.
constexpr int16_t kOrderTries = 5;
// The unit type that carries air units; the one that sinks in open sea.
constexpr int16_t kSinkingType = 16;
constexpr uint16_t kFuelNote = 0x47D0;
constexpr uint16_t kSunkNote = 0x47D5;
// The cursor of a computer nation's turn.
constexpr int16_t kComputerCursor = 132;
// The unit panel cleared.
constexpr int16_t kNoPanel = -1;

// The standing orders' keys.
constexpr uint8_t kOrderRoad = 0x02;
constexpr uint8_t kOrderIrrigation = 0x40;
constexpr uint8_t kOrderMine = 0x80;
constexpr uint8_t kFlyingBack = 0x02;

// The keypad digits' directions: '1'..'9' -> direction ('5' is none).
constexpr int16_t kDigitDirection[10] = {0, 6, 5, 4, 7, 0, 3, 8, 1, 2};
constexpr int16_t digit_direction(int16_t digit) {
    return kDigitDirection[digit - '0'];
}

// The commands' texts and notes.
constexpr uint16_t kPillageRefused = 0x4606;
constexpr uint16_t kRevolutionText = 0x46D8;
constexpr uint16_t kRevolutionNewsA = 0x46DC;
constexpr uint16_t kRevolutionNewsB = 0x46E1;
constexpr uint16_t kTaxTitle = 0x470B;
constexpr uint16_t kTaxLineA = 0x4720;
constexpr uint16_t kTaxLineB = 0x4722;
constexpr uint16_t kTaxLineEnd = 0x472B;
constexpr uint16_t kLuxuryTitle = 0x4736;
constexpr uint16_t kLuxuryLineA = 0x4750;
constexpr uint16_t kLuxuryLineB = 0x4752;
constexpr uint16_t kLuxuryLineEnd = 0x4760;
constexpr uint16_t kLeadersChanged = 0x476B;
constexpr uint16_t kSoundText = 0x477F;
constexpr uint16_t kSoundOn = 0x4787;
constexpr uint16_t kSoundOff = 0x478A;
constexpr uint16_t kHelpAdviceA = 0x478E;
constexpr uint16_t kHelpAdviceB = 0x4794;
constexpr uint16_t kQuitQuestion = 0x479A;
constexpr int16_t kDialogX = 100;
constexpr int16_t kDialogY = 80;
constexpr int16_t kRevolutionX = 64;
constexpr int16_t kDecimal = 10;
constexpr int16_t kRateSteps = 10;
constexpr int16_t kPercentStep = 10;
// The pillage's objective for the wronged nation.
constexpr int16_t kPillageRole = 1;
constexpr int16_t kPillagePriority = 4;
constexpr uint16_t kPeaceFlag = 2;
// Improvement bits pillage takes away, in order.
constexpr int16_t kFarmland = 0x06;
constexpr int16_t kRailroad = 0x10;
constexpr int16_t kRoad = 0x08;
// The units pillage refuses: types above this one, and the bomber's kin.
constexpr int16_t kLastPillager = 25;
constexpr int16_t kNoPillageType = 14;
// The keys that need no unit.
constexpr int16_t kReturnKey = 13;
constexpr int16_t kWorldMapKey = 304;
constexpr int16_t kCityStatusKey = 305;
constexpr int16_t kMilitaryKey = 306;
constexpr int16_t kIntelligenceKey = 307;
constexpr int16_t kAttitudeKey = 308;
constexpr int16_t kTradeKey = 309;
constexpr int16_t kScienceKey = 310;
constexpr int16_t kWondersKey = 311;
constexpr int16_t kTopCitiesKey = 312;
constexpr int16_t kScoreKey = 313;
constexpr int16_t kHelpKey = 360;
constexpr int16_t kQuitKey = 369;
constexpr int16_t kLeadersKey = 370;
constexpr int16_t kSoundKey = 374;
constexpr int16_t kScrollBase = 850;
constexpr int16_t kScrollFirst = 851;
constexpr int16_t kScrollLast = 859;
constexpr int16_t kScrollStep = 4;
constexpr int16_t kRevolutionKey = -2;
constexpr uint16_t kSoundBit = 0x10;
// The terrain-only view: its menu and the item's texts.
constexpr uint16_t kOrdersMenu = 301;
constexpr uint32_t kTerrainItem = 16;
constexpr int16_t kMenuTexts = 136;
constexpr int16_t kTerrainOnlyText = 13;
constexpr int16_t kTerrainAllText = 12;
// The leader attributes: 16 records of three words, each -1..1.
constexpr int16_t kTribes = 16;
constexpr int16_t kDispositions = 3;
// The mouse: the buttons, the square's pixels, the goto cursor and the
// encyclopedia section of terrain.
constexpr int16_t kLeftButton = 1;
constexpr int16_t kRightButton = 2;
constexpr int16_t kSquarePixels = 32;
constexpr int16_t kNormalCursor = 129;
constexpr int16_t kTerrainSection = 3;

}  // namespace seg063_11F0_unit_turn_cpp

// ---------------------------------------------------------------------------
// Share 1: the commands.

namespace seg063_11F0_unit_turn_cpp {

// Revolution: the king's question; on yes, anarchy and the newspaper.
void revolution(UnitTurn &s) {
    constexpr CommandMarks S{};
    S(1);
    g_messageText[0] = 0;
    S(2);
    call<LoadKingText>(ds(kRevolutionText));
    S(3);
    if (call_c(at(0x11F0'3B8A, FR_ShowTextDialog), ShowTextDialog, g_messageText.addr, kRevolutionX,
               kDialogY) != 1)
        return;
    S(4);
    g_government[s.nation] = 0;
    S(5);
    call<rt_strcpy>(g_messageText.addr, ds(kRevolutionNewsA));
    S(6);
    call<rt_strcat>(g_messageText.addr, g_zanPluralNames[s.nation].addr);
    S(7);
    call<rt_strcat>(g_messageText.addr, ds(kRevolutionNewsB));
    S(8);
    call<ShowNewspaper>(int16_t{-1});
    S(9);
    call<LoadAdvisors>();
}

// One line of a rate dialog: a, the first value, b, the second value, end.
void rate_line(uint16_t a, int16_t first, uint16_t b, int16_t second, uint16_t end) {
    constexpr CommandMarks S{};
    S(10);
    call<rt_strcat>(g_messageText.addr, ds(a));
    S(11);
    call<rt_itoa>(first, g_numberTextBuffer.addr, kDecimal);
    S(12);
    call<rt_strcat>(g_messageText.addr, g_numberTextBuffer.addr);
    S(13);
    call<rt_strcat>(g_messageText.addr, ds(b));
    S(14);
    call<rt_itoa>(second, g_numberTextBuffer.addr, kDecimal);
    S(15);
    call<rt_strcat>(g_messageText.addr, g_numberTextBuffer.addr);
    S(16);
    call<rt_strcat>(g_messageText.addr, ds(end));
}

// The tax rate: the lines share tax and science out of their sum; the
// luxury share stays.
void tax_dialog(UnitTurn &s) {
    constexpr CommandMarks S{};
    S(17);
    const int16_t t = g_taxRate[s.nation];
    const int16_t sc = g_scienceRate[s.nation];
    call<rt_strcpy>(g_messageText.addr, ds(kTaxTitle));
    for (int16_t j = 0; j <= t + sc; ++j) {
        S(18);
        rate_line(kTaxLineA, i16(j * kPercentStep), kTaxLineB, i16((t + sc - j) * kPercentStep),
                  kTaxLineEnd);
    }
    S(19);
    g_menuInitialSelection = t;
    S(20);
    const int16_t c = call_c(at(0x11F0'3D01, FR_ShowTextDialog), ShowTextDialog, g_messageText.addr,
                             kDialogX, kDialogY);
    S(21);
    if (c == -1) return;
    S(22);
    g_scienceRate[s.nation] = i16(sc + t - c);
    g_taxRate[s.nation] = c;
    S(23);
    call<DrawStatusZanPanels>();
}

// The luxury rate: the lines take luxury from science; the tax stays.
void luxury_dialog(UnitTurn &s) {
    constexpr CommandMarks S{};
    S(24);
    const int16_t t = g_taxRate[s.nation];
    const int16_t sc = g_scienceRate[s.nation];
    call<rt_strcpy>(g_messageText.addr, ds(kLuxuryTitle));
    for (int16_t j = 0; j <= kRateSteps - t; ++j) {
        S(25);
        rate_line(kLuxuryLineA, i16(j * kPercentStep), kLuxuryLineB,
                  i16(100 - kPercentStep * j - kPercentStep * t), kLuxuryLineEnd);
    }
    S(26);
    g_menuInitialSelection = i16(kRateSteps - t - sc);
    S(27);
    const int16_t c = call_c(at(0x11F0'3E4F, FR_ShowTextDialog), ShowTextDialog, g_messageText.addr,
                             kDialogX, kDialogY);
    S(28);
    if (c == -1) return;
    S(29);
    g_scienceRate[s.nation] = i16(kRateSteps - c - t);
    S(30);
    call<DrawStatusZanPanels>();
}

// The quit question: yes asks the loop to end (a pending retire stays).
void quit_question(UnitTurn &s) {
    constexpr CommandMarks S{};
    S(31);
    call<rt_strcpy>(g_messageText.addr, ds(kQuitQuestion));
    S(32);
    if (call_c(at(0x11F0'401F, FR_ShowTextDialog), ShowTextDialog, g_messageText.addr, kDialogX,
               kDialogY) == 1) {
        S(33);
        if (g_quitRequested == 0) g_quitRequested = 1;
        s.slot = kEndOfTurnSlot;
    } else {
        S(34);
        g_quitRequested = 0;
    }
}

// Pillage: the farmland first, then a railroad, then a road. With no city
// anywhere nobody owns the square: nobody is asked or told.
void pillage(UnitTurn &s) {
    constexpr CommandMarks S{};
    const UnitRecord u = s.unit();
    const int16_t x = u.x();
    const int16_t y = u.y();
    S(35);
    int16_t imp = call<GetTileImprovements>(x, y);
    S(36);
    if ((imp & kSquareCity) != 0 || u.type() > kLastPillager || u.type() == kNoPillageType) {
        S(37);
        call<ShowErrorNote>(ds(kPillageRefused));
        return;
    }
    S(38);
    const int16_t c = call<FindNearestCity>(x, y);
    S(39);
    if (u.movesLeft() == 0) return;
    int16_t o = kNone;
    if (c != kNone) {
        S(40);
        o = int16_t{g_cities[c].owner()};
        S(41);
        if (call<ConfirmBreakPeaceTreaty>(o) == -1) return;
    }
    S(42);
    imp = call<GetTileImprovements>(x, y);
    const int16_t bits = (imp & kFarmland) != 0   ? kFarmland
                         : (imp & kRailroad) != 0 ? kRailroad
                                                  : kRoad;
    S(43);
    call<ClearTileImprovementBits>(bits, x, y);
    S(44);
    if (c != kNone && o == g_humanPlayer) call<SyncKnownTileImprovements>(x, y);
    S(45);
    call<RedrawMapSquareIfSeenByHuman>(x, y);
    if (c != kNone) {
        S(46);
        call<ClearMutualDiplomacyFlag>(g_humanPlayer.get(), o, int16_t{kPeaceFlag});
        S(47);
        if (o != s.nation) call<AddAiObjective>(o, x, y, kPillageRole, kPillagePriority);
    }
    S(48);
    u.movesLeft() = 0;
}

// Fortify (a land unit other than a settler).
void fortify(UnitTurn &s) {
    constexpr CommandMarks S{};
    const UnitRecord u = s.unit();
    S(49);
    u.flags() = u8(u.flags() | kFortifying);
    u.movesLeft() = 0;
    S(50);
    call<RedrawUnitSquareIfVisibleToHuman>(s.nation, s.slot);
    S(51);
    if (s.nation != g_humanPlayer &&
        (call<GetTileImprovements>(int16_t{u.x()}, int16_t{u.y()}) & kSquareCity) != 0) {
        S(52);
        u.homeCity() = u8(call<FindCityAt>(int16_t{u.x()}, int16_t{u.y()}));
    }
}

// Home: in a city, it becomes the unit's home (and an air unit's flight
// back ends there); an air unit outside flies back a step, or (without a way
// back) the human's only loses its order and a computer's is lost. True when
// the unit is to take its step now.
bool home(UnitTurn &s) {
    constexpr CommandMarks S{};
    const UnitRecord u = s.unit();
    S(53);
    const int16_t c = call<FindNearestCity>(int16_t{u.x()}, int16_t{u.y()});
    S(54);
    if (g_nearestDistance == 0) {
        u.homeCity() = u8(c);
        // An air unit still flying back that stands in a city (one founded
        // under it) has arrived: its order ends, or the order's key would
        // come back in every cycle without input and without a move.
        if (s.type().domain() == kAir && (u.flags() & kFlyingBack) != 0)
            u.flags() = u8(u.flags() & ~kFlyingBack);
        return false;
    }
    S(55);
    if (s.type().domain() != kAir) return false;
    S(56);
    const int16_t d = call<GetAirUnitReturnDirection>(s.nation, s.slot);
    S(57);
    if (d != 0) {
        u.flags() = u8(u.flags() | kFlyingBack);
        s.direction = d;
        return true;
    }
    S(58);
    if (s.nation == g_humanPlayer) {
        u.flags() = u8(u.flags() & ~kFlyingBack);
    } else {
        S(59);
        u.movesLeft() = 0;
        call<DeleteUnit>(s.nation, s.slot);
    }
    S(60);
    s.direction = 0;
    return false;
}

// Unload: the stack's sentries wake and the scan goes on with the next land
// or air unit of the stack after the ship.
TurnGo unload(UnitTurn &s) {
    constexpr CommandMarks S{};
    const UnitRecord u = s.unit();
    S(61);
    if ((s.type().capacity() == 0 && u.type() != kTypeCarrier) || u.nextInStack() == kNoLink)
        return TurnGo::On;
    S(62);
    call<ForEachUnitInStack>(s.nation, s.slot, FR_ActivateCargoUnitCallback.address);
    S(63);
    const int16_t next = call<FindNextNonShipUnitInStack>(s.nation, s.slot);
    S(64);
    s.leave = true;
    s.slot = next;
    s.centreMarker = i16((next - 1) & kSlotMask);
    s.idlePass = false;
    s.wrapped = false;
    return TurnGo::Rescan;
}

// The terrain-only view until a key or a click.
void terrain_only_view(UnitTurn &s) {
    constexpr CommandMarks S{};
    S(65);
    g_mapDrawMode = 1;
    S(66);
    call<SetMapViewAndRedraw>(s.nation, g_mapViewLeft.get(), g_mapViewTop.get());
    S(67);
    const uint16_t m = pascal<API_GetMenu>(kOrdersMenu);
    S(68);
    call<SetItem>(m | (kTerrainItem << 16), call<GetIndPString>(kMenuTexts, kTerrainOnlyText));
    S(69);
    call<WaitForKeyOrClick>();
    S(70);
    call<SetItem>(m | (kTerrainItem << 16), call<GetIndPString>(kMenuTexts, kTerrainAllText));
    S(71);
    g_mapDrawMode = 0;
    S(72);
    call<SetMapViewAndRedraw>(s.nation, g_mapViewLeft.get(), g_mapViewTop.get());
}

// New leader attributes: every tribe's three dispositions drawn anew.
void new_leaders() {
    constexpr CommandMarks S{};
    for (int16_t i = 0; i < kTribes; ++i) {
        for (int16_t w = 0; w < kDispositions; ++w) {
            S(73);
            g_zanAttributes[i].disposition()[w] = i16(call<RandomBelow>(int16_t{3}) - 1);
        }
    }
    S(74);
    call<ShowTextDialog>(ds(kLeadersChanged), kDialogX, kDialogY);
}

// The sound switch.
void sound_switch() {
    constexpr CommandMarks S{};
    S(75);
    g_gameOptions = u16(g_gameOptions ^ kSoundBit);
    S(76);
    call<rt_strcpy>(g_messageText.addr, ds(kSoundText));
    S(77);
    call<rt_strcat>(g_messageText.addr,
                    ds((g_gameOptions & kSoundBit) != 0 ? kSoundOn : kSoundOff));
    S(78);
    call<ShowTextDialog>(g_messageText.addr, kDialogX, kDialogY);
}

// Table 3: the commands that need no unit. True when the key is one of
// them; the end-of-turn keys give EndTurn through *go.
bool no_unit_command(UnitTurn &s, TurnGo *go) {
    constexpr CommandMarks S{};
    const int16_t key = s.key;
    S(79);
    switch (key) {
        case kReturnKey:
        case ' ':
            if (s.slot == kEndOfTurnSlot) *go = TurnGo::EndTurn;
            return true;
        case '+':
        case '=':
            tax_dialog(s);
            return true;
        case '-':
        case '_':
            luxury_dialog(s);
            return true;
        case '/':
        case '?':
            S(80);
            call<ShowFindCityDialog>();
            return true;
        case 't':
            terrain_only_view(s);
            return true;
        case kWorldMapKey:
            S(81);
            call<ShowWorldMap>(int16_t{1});
            return true;
        case kCityStatusKey:
            S(82);
            call<ShowCityStatus>(g_humanPlayer.get());
            return true;
        case kMilitaryKey:
            S(83);
            call<ShowMilitaryReport>(g_humanPlayer.get());
            return true;
        case kIntelligenceKey:
            S(84);
            call<ShowIntelligenceAdvisor>();
            return true;
        case kAttitudeKey:
            S(85);
            call<ShowAttitudeAdvisor>(g_humanPlayer.get());
            return true;
        case kTradeKey:
            S(86);
            call<ShowTradeReport>(g_humanPlayer.get());
            return true;
        case kScienceKey:
            S(87);
            call<ShowScienceReport>(g_humanPlayer.get());
            return true;
        case kWondersKey:
            S(88);
            call<ShowWondersOfTheWorld>();
            return true;
        case kTopCitiesKey:
            S(89);
            if (g_revealAll != 0) {
                S(90);
                call<ShowPowerGraph>();
                S(91);
                call<RunReplayMenu>();
            } else {
                S(92);
                call<ShowTopFiveCities>();
            }
            return true;
        case kScoreKey:
            S(93);
            call<ShowZanoviaScore>(g_humanPlayer.get(), int16_t{1});
            return true;
        case kHelpKey:
            S(94);
            call<ShowInstantAdvice>(ds(kHelpAdviceA));
            S(95);
            call<ShowInstantAdvice>(ds(kHelpAdviceB));
            return true;
        case kQuitKey:
            quit_question(s);
            return true;
        case kLeadersKey:
            new_leaders();
            return true;
        case kSoundKey:
            sound_switch();
            return true;
        case kRevolutionKey:
            revolution(s);
            return true;
        default:
            break;
    }
    // The scroll keys: 850 + a keypad digit; 855 (no direction) and 858 are
    // not among them.
    if (key >= kScrollFirst && key <= kScrollLast && key != kScrollBase + 5 &&
        key != kScrollBase + 8) {
        const int16_t d = kDigitDirection[key - kScrollBase];
        S(96);
        call<SetMapViewOrigin>(i16(g_mapViewLeft + kScrollStep * g_dirDX[d]),
                               i16(g_mapViewTop + kScrollStep * g_dirDY[d]));
        S(97);
        call<SetMapViewAndRedraw>(g_humanPlayer.get(), g_mapViewLeft.get(), g_mapViewTop.get());
        S(98);
        s.direction = d;
        return true;
    }
    return false;
}

}  // namespace seg063_11F0_unit_turn_cpp

namespace unit_turn {

TurnGo unit_turn_command(FrameGuard &f, UnitTurn &s) {
    using namespace seg063_11F0_unit_turn_cpp;
    constexpr CommandMarks S{};
    const int16_t key = s.key;
    TurnGo go = TurnGo::On;
    if (s.slot <= kLastSlot) {
        const UnitRecord u = s.unit();
        bool step = false;
        bool found = true;
        S(100);
        switch (key) {
            case ' ':
                S(101);
                u.movesLeft() = 0;
                s.leave = false;
                break;
            case 'D':
                S(102);
                u.movesLeft() = 0;
                call<DeleteUnit>(s.nation, s.slot);
                s.leave = false;
                break;
            case 'P':
                pillage(s);
                s.leave = false;
                break;
            case 'b':
            case 'i':
            case 'm':
            case 'p':
            case 'r':
                unit_turn_settler_work(f, s);
                s.leave = false;
                break;
            case 'f':
                S(103);
                if (s.type().domain() == kLand) {
                    if (u.type() == 0) {
                        unit_turn_settler_work(f, s);
                    } else {
                        fortify(s);
                    }
                    s.leave = false;
                }
                break;
            case 'g':
                S(104);
                g_gotoMode = i16(g_gotoMode ^ 1);
                s.leave = false;
                break;
            case 'h':
                step = home(s);
                s.leave = false;
                break;
            case 's':
                S(105);
                u.flags() = u8(u.flags() | kSentry);
                u.movesLeft() = 0;
                S(106);
                call<RedrawUnitSquareIfVisibleToHuman>(s.nation, s.slot);
                s.leave = false;
                break;
            case 'u':
                S(107);
                if (unload(s) == TurnGo::Rescan) return TurnGo::Rescan;
                s.leave = false;
                break;
            case 'w':
                S(108);
                s.leave = true;
                s.wrapped = true;
                break;
            default:
                found = false;
                break;
        }
        // Table 2: the directions and the centring.
        if (!found) {
            S(109);
            if (key >= kDirFirstNeighbour && key <= kDirLastNeighbour) {
                s.direction = key;
                step = true;
                s.leave = false;
            } else if (key >= '1' && key <= '9' && key != '5') {
                s.direction = digit_direction(key);
                step = true;
                s.leave = false;
            } else if (key == 'c') {
                S(110);
                call<CenterMapViewOn>(s.nation, int16_t{u.x()}, int16_t{u.y()});
                s.leave = false;
            }
        }
        if (step) {
            // A goto step of the human's unit that neither moves it nor
            // spends its moves clears the goto: the unit would otherwise
            // take the same step again and again without input. A step
            // stopped on rough terrain has spent the moves; its goto stays
            // for the next turn.
            const bool moved = unit_turn_step(f, s);
            S(111);
            const UnitRecord after = g_units[s.nation][s.slot];
            if (!moved && s.gotoStep && s.humanControlled() && after.type() != kFreeSlot &&
                after.movesLeft() > 0)
                after.gotoX() = kNoGoto;
        }
    }
    // Table 3 for every slot.
    if (no_unit_command(s, &go)) s.leave = false;
    return go;
}

TurnGo unit_turn_click(FrameGuard &, UnitTurn &s) {
    using namespace seg063_11F0_unit_turn_cpp;
    constexpr CommandMarks S{};
    S(120);
    const int16_t x =
        call<WrapMapX>(i16(div16(i16(g_clickX + g_mapScrollX), kSquarePixels) + g_mapViewLeft));
    const int16_t y = i16(div16(i16(g_clickY + g_mapScrollY), kSquarePixels) + g_mapViewTop);
    // A row off the map (the view shows rows above and below it) is a square
    // nobody has seen.
    const bool on_map = y >= 0 && y < kMapHeight;
    auto seen = [&] {
        return on_map && (g_tileVisibility[x][y] & nation_bit(g_humanPlayer.get())) != 0;
    };
    S(121);
    if (g_mouseClickButton == kRightButton) {
        S(122);
        if (seen()) {
            S(123);
            call<ShowZanloreEntry>(call<GetTerrainType>(x, y), kTerrainSection);
        }
        return TurnGo::On;
    }
    if (g_mouseClickButton != kLeftButton) return TurnGo::On;
    S(124);
    if (g_gotoMode != 0 && s.slot <= kLastSlot) {
        if (on_map) {
            S(125);
            const int16_t t = call<GetTerrainType>(x, y);
            const int16_t domain = s.type().domain();
            S(126);
            if (seen() && ((domain == kSea && t == kOcean) || (domain == kLand && t != kOcean) ||
                           (S(127), (call<GetTileImprovements>(x, y) & kSquareCity) != 0) ||
                           domain == kAir)) {
                S(128);
                const UnitRecord u = s.unit();
                u.gotoX() = u8(x);
                u.gotoY() = u8(y);
                u.lastDirection() = kNoDirection;
            }
        }
        S(129);
        call<SetGameCursor>(kNormalCursor);
        S(130);
        g_gotoMode = 0;
        return TurnGo::On;
    }
    if (!on_map) {
        S(131);
        call<CenterMapViewOn>(s.nation, x, y);
        return TurnGo::On;
    }
    S(132);
    if ((call<GetTileImprovements>(x, y) & kSquareCity) != 0 &&
        (S(133), call<GetTileOwner>(x, y) == g_humanPlayer || g_revealAll != 0)) {
        S(134);
        const int16_t owner = call<GetTileOwner>(x, y);
        call<ShowCityScreen>(owner, call<FindCityAt>(x, y));
        S(135);
        call<DrawStatusZanPanels>();
        s.idlePass = false;
        return TurnGo::On;
    }
    S(136);
    const int16_t u = call<FindUnitAtTile>(x, y);
    S(137);
    if (u == kNone || g_foundUnitZan != s.nation) {
        S(138);
        call<CenterMapViewOn>(s.nation, x, y);
        return TurnGo::On;
    }
    S(139);
    const int16_t r = call_c(at(0x11F0'0BFF, FR_ShowUnitStackDialog), ShowUnitStackDialog,
                             g_foundUnitZan.get(), u);
    S(140);
    if (r < 0 || r > kLastSlot || (g_units[s.nation][r].flags() & (kSentry | kFortified)) != 0)
        return TurnGo::On;
    S(141);
    s.slot = r;
    s.centreMarker = i16((r - 1) & kSlotMask);
    s.idlePass = false;
    s.wrapped = false;
    s.leave = false;
    return TurnGo::CycleEnd;
}

}  // namespace unit_turn

// 11F0:F000 FindNextNonShipUnitInStack: the unit of the stack that is not a
// sea unit and follows the given one most closely in slot order (counted
// round past slot 127); the given unit when there is none.
int16_t FindNextNonShipUnitInStack(uint32_t site, int16_t nation, int16_t unit) {
    auto [f, S] = open_frame<FR_FindNextNonShipUnitInStack>(site);
    constexpr int16_t kFar = 999;
    constexpr int16_t kSteps = 16;
    S(1);
    int16_t n = g_units[nation][unit].nextInStack();
    if (n == kNoLink) return ax(unit);
    S(2);
    int16_t best = kFar;
    int16_t result = unit;
    for (int16_t k = 0; k < kSteps; ++k) {
        S(3);
        if (g_unitTypes[g_units[nation][n].type()].domain() != kSea) {
            const int16_t distance = n > unit ? i16(n - unit) : i16(n - unit + kUnitSlots);
            if (distance < best) {
                best = distance;
                result = n;
            }
        }
        S(4);
        n = g_units[nation][n].nextInStack();
        if (n == unit) break;
    }
    S(5);
    return ax(result);
}

// ---------------------------------------------------------------------------
// The body.

namespace seg063_11F0_unit_turn_cpp {

// Section 6: the panel, or for a computer nation its cursor.
void panel(UnitTurn &s) {
    constexpr Marks<FR_MoveZanUnits> S{};
    S(90);
    if (s.humanControlled()) {
        S(91);
        call<DrawUnitInfoPanel>(s.nation, s.slot);
    } else {
        S(92);
        g_unitPanelZan = kNoPanel;
        S(93);
        call<SetGameCursor>(kComputerCursor);
    }
}

// The human's unit counts as visible strictly inside the view, not on its
// outer ring of squares.
bool inside_view(int16_t x, int16_t y) {
    const int16_t left = g_mapViewLeft;
    const int16_t cols = g_mapViewCols;
    const int16_t top = g_mapViewTop;
    const int16_t rows = g_mapViewRows;
    const bool across = left + cols < kMapWidth + 1 ? left < x && x < left + cols - 1
                                                    : x > left || x < left + cols - (kMapWidth + 1);
    return across && top < y && y < top + rows - 1;
}

// The key of a unit with a standing order or a goto, without input.
int16_t order_key(const UnitTurn &s) {
    const UnitRecord u = s.unit();
    const uint8_t flags = u.flags();
    int16_t key = 'r';
    if ((flags & kOrderIrrigation) != 0) key = u.type() == 0 ? 'i' : 'm';
    if ((flags & kOrderMine) != 0) {
        key = (flags & kOrderIrrigation) != 0 ? 'f' : 'm';
        if ((flags & kOrderRoad) != 0) key = 'p';
    }
    if (s.type().domain() == kAir) key = 'h';
    return key;
}

// What the unit's handling ends in.
enum class UnitGo { NextSlot, Rescan, Leave, LeaveTurn };

// Sections 3 to 6 for the slot (a unit, or the end-of-turn slot).
UnitGo handle_slot(FrameGuard &f, UnitTurn &s) {
    constexpr Marks<FR_MoveZanUnits> S{};
    // 3. Preparing the unit's commands.
    S(40);
    if (s.humanControlled()) call<FlushInputEvents>();
    S(41);
    g_gotoMode = 0;
    S(42);
    s.orderCount = s.slot <= kLastSlot ? s.ordersSinceStep[s.slot] : int16_t{0};

    // 4. The command cycles.
    for (;;) {
        s.gotoStep = false;
        bool end_cycle = false;
        S(43);
        if (s.humanControlled()) {
            const UnitRecord u = s.unit();
            if (s.slot <= kLastSlot && ((u.flags() & kWorkOrder) != 0 || u.gotoX() != kNoGoto)) {
                S(44);
                s.key = order_key(s);
            } else {
                S(45);
                call<DrawUnitInfoPanel>(s.nation, s.slot);
                S(46);
                if (!s.quiet && g_gameTurn == 0) {
                    S(47);
                    call<rt_strcpy>(g_textSubstParams[0].addr, g_zanPluralNames[s.nation].addr);
                    S(48);
                    call<ShowInstantAdvice>(ds(kFirstTurnAdvice));
                    s.quiet = true;
                }
                S(49);
                if (s.slot <= kLastSlot && s.unit().type() == 0 && !s.quiet) {
                    S(50);
                    call<GiveSettlerAdvice>(s.nation, s.slot);
                    s.quiet = true;
                }
                S(51);
                call<BlinkActiveUnitUntilInput>(s.nation, s.slot);
                if (s.slot != kEndOfTurnSlot) s.shown = true;
                S(52);
                if (g_mouseClickButton == 0 && call<IsKeyPending>() != 0) {
                    S(53);
                    s.key = call<GetQueuedKey>();
                    if (s.key == kLeaveTurnKey) return UnitGo::LeaveTurn;
                } else {
                    const TurnGo go = unit_turn_click(f, s);
                    if (go == TurnGo::CycleEnd) {
                        end_cycle = true;
                    } else {
                        S(54);
                        call<FlushInputEvents>();
                        s.key = kNoKey;
                    }
                }
            }
            if (!end_cycle) {
                S(55);
                if (s.key == kUnitPanelKey && s.slot == kEndOfTurnSlot) return UnitGo::Leave;
                if (s.slot == kEndOfTurnSlot) {
                    TurnGo go = TurnGo::On;
                    seg063_11F0_unit_turn_cpp::no_unit_command(s, &go);
                    if (go == TurnGo::EndTurn) return UnitGo::Leave;
                    end_cycle = true;
                }
            }
        } else {
            S(56);
            s.key =
                call_c(at(0x11F0'0708, FR_ChooseAiUnitOrder), ChooseAiUnitOrder, s.nation, s.slot);
            S(57);
            if (s.key != 0) s.unit().gotoX() = kNoGoto;
            S(58);
            ++s.orderCount;
            if (s.orderCount == kOrderTries) {
                S(59);
                const UnitRecord u = s.unit();
                u.lastDirection() = kNoDirection;
                u.gotoX() = kNoGoto;
                s.key = ' ';
            }
        }
        if (!end_cycle) {
            // The goto gives the key when the unit has one.
            S(60);
            const UnitRecord u = s.unit();
            if (u.gotoX() == kNoGoto) {
                S(61);
                u.lastDirection() = kNoDirection;
            } else {
                S(62);
                s.key = call<GetGotoStepDirection>(s.nation, s.slot);
                s.gotoStep = true;
            }
            const int16_t acting = s.slot;
            const TurnGo go = unit_turn_command(f, s);
            // The fifth order has ended the unit's turn: a later visit
            // counts afresh.
            if (acting <= kLastSlot)
                s.ordersSinceStep[acting] = s.orderCount < kOrderTries ? s.orderCount : int16_t{0};
            if (go == TurnGo::Rescan) return UnitGo::Rescan;
            if (go == TurnGo::EndTurn) return UnitGo::Leave;
        }
        // The cycle end.
        S(63);
        if (s.slot > kLastSlot) break;
        S(64);
        if (s.leave || s.unit().movesLeft() <= 0 || g_quitRequested != 0) break;
    }

    if (s.slot <= kLastSlot) {
        // 5. After the unit.
        const UnitRecord u = s.unit();
        S(65);
        if (u.type() == kFreeSlot) {
            s.ordersSinceStep[s.slot] = 0;
            return UnitGo::NextSlot;
        }
        S(66);
        if (u.movesLeft() > 0) {
            s.idlePass = false;
        } else {
            const UnitTypeRecord t = s.type();
            S(67);
            if (t.range() != 0) {
                S(68);
                if ((call<GetTileImprovements>(int16_t{u.x()}, int16_t{u.y()}) & kSquareCity) !=
                        0 ||
                    (S(69), call<CountStackUnitsOfType>(s.nation, s.slot, kTypeCarrier) != 0)) {
                    S(70);
                    u.rangeOrWork() = u8(t.range());
                }
                S(71);
                u.rangeOrWork() = u8(u.rangeOrWork() - 1);
                if (i8(u.rangeOrWork()) < 0) {
                    S(72);
                    call<DeleteUnit>(s.nation, s.slot);
                    S(73);
                    call<ShowErrorNote>(ds(kFuelNote));
                }
            }
            S(74);
            if (u.type() == kSinkingType && s.nation == g_humanPlayer) {
                S(75);
                if (call<RandomBelow>(int16_t{2}) != 0) {
                    bool land = false;
                    for (int d = kDirFirstNeighbour; d <= kDirLastNeighbour && !land; ++d) {
                        S(76);
                        land = call<GetTerrainType>(i16(u.x() + g_dirDX[d]),
                                                    i16(u.y() + g_dirDY[d])) != kOcean;
                    }
                    if (!land) {
                        S(77);
                        call<DeleteUnit>(s.nation, s.slot);
                        S(78);
                        call<ShowErrorNote>(ds(kSunkNote));
                    }
                }
            }
        }
    }
    // 6. The panel.
    panel(s);
    return UnitGo::NextSlot;
}

// What the visit of a slot in the scan decides.
enum class Visit { Skip, Handle };

// Section 2, steps 1 to 8, for a unit slot.
Visit visit_slot(UnitTurn &s) {
    constexpr Marks<FR_MoveZanUnits> S{};
    const UnitRecord u = s.unit();
    const int16_t nation = s.nation;
    S(20);
    call<UpdateActiveAnimation>();
    S(21);
    if (s.slot == s.centreMarker) s.wrapped = true;
    S(22);
    if (u.type() == kFreeSlot) return Visit::Skip;
    // A damaged type byte (any value past the table) is repaired.
    S(23);
    if (u.type() >= game_rules::kUnitTypes) u.type() = u8(kRepairedType);
    const int16_t x = u.x();
    const int16_t y = u.y();
    S(24);
    if (!s.quiet) call<UpdateUnitSightAndContacts>(x, y, nation, s.slot, int16_t{0});
    S(25);
    if ((u.flags() & (kSentry | kFortified)) != 0 || u.movesLeft() == 0) return Visit::Skip;
    S(26);
    if ((u.flags() & kFortifying) != 0) {
        S(27);
        u.flags() = u8((u.flags() & ~kFortifying) | kFortified);
        u.movesLeft() = 0;
        S(28);
        call<RedrawUnitSquareIfVisibleToHuman>(nation, s.slot);
        S(29);
        if (nation != g_humanPlayer && (call<GetTileImprovements>(x, y) & kSquareCity) != 0) {
            S(30);
            const int16_t c = call<FindCityAt>(x, y);
            S(31);
            if (c != kNone && g_cities[c].size() >= kHomeCitySize) u.homeCity() = u8(c);
        }
        S(32);
        if ((call<GetTileImprovements>(x, y) & kSquareCity) != 0) {
            S(33);
            const int16_t c = call<FindCityAt>(x, y);
            S(34);
            if (c != kNone && c == int16_t{u.homeCity()} &&
                call<IsAdjacentToForeignUnit>(nation, x, y) == 0) {
                S(35);
                call<StoreCityFortifiedUnits>(c);
            }
        }
        return Visit::Skip;
    }
    S(36);
    if (nation == g_humanPlayer && (u.flags() & kWorkOrder) == 0 && !inside_view(x, y)) {
        if (!s.wrapped) {
            s.idlePass = false;
            s.wrapped = false;
            return Visit::Skip;
        }
        S(37);
        call<DelayTimerTicks>(kCentreDelay);
        S(38);
        call<CenterMapViewOn>(nation, x, y);
        s.centreMarker = i16((s.slot - 1) & kSlotMask);
        S(39);
        if (g_gameTurn == 0) call<DrawUnitInfoPanel>(nation, s.slot);
        s.wrapped = false;
    }
    return Visit::Handle;
}

}  // namespace seg063_11F0_unit_turn_cpp

// 11F0:0000 MoveZanUnits: moves all units of the nation for one turn; 0 when
// the nation's turn is over, 1 when the key 0x2001 came during the human's
// input.
int16_t MoveZanUnits(uint32_t site, int16_t nation) {
    using namespace seg063_11F0_unit_turn_cpp;
    auto [f, S] = open_frame<FR_MoveZanUnits>(site);
    UnitTurn s;
    s.nation = nation;

    // 1. Entry.
    S(1);
    g_activeZan = nation;
    S(2);
    if (nation == g_humanPlayer) {
        S(3);
        g_humanZansMask = i16(1 << g_humanPlayer);
        S(4);
        if (g_gameTurn == kTaxAdviceTurns[0] || g_gameTurn == kTaxAdviceTurns[1]) {
            S(5);
            call<ShowInstantAdvice>(ds(kTaxAdvice));
        }
        S(6);
        if (g_gameTurn == kMoreAdviceTurns[0] || g_gameTurn == kMoreAdviceTurns[1]) {
            S(7);
            call<ShowInstantAdvice>(ds(kMoreAdvice));
        }
    }
    for (int16_t slot = 0; slot <= kLastSlot; ++slot) {
        const UnitRecord u = g_units[nation][slot];
        S(8);
        if (u.type() == kFreeSlot || g_resumeAfterLoad == kKeepMoves) continue;
        S(9);
        const UnitTypeRecord t = g_unitTypes[u.type()];
        u.movesLeft() = i8(t.moves() * kThirds);
        S(10);
        if (t.domain() == kSea) {
            S(11);
            if (call<ZanHasActiveWonder>(nation, kSeaWonderA) != 0 ||
                (S(12), call<ZanHasActiveWonder>(nation, kSeaWonderB) != 0)) {
                S(13);
                u.movesLeft() = i8(u.movesLeft() + kThirds);
            }
        }
    }

    auto leave = [&]() -> int16_t {
        S(99);
        if (nation == g_humanPlayer) call<DrawUnitInfoPanel>(kNoPanel, int16_t{0});
        return ax(int16_t{0});
    };

    // 2. The passes over the slots.
    for (;;) {
        S(14);
        s.idlePass = true;
        s.slot = 0;
        for (;;) {
            if (s.slot > kLastSlot) {
                S(15);
                if (!s.idlePass && g_quitRequested == 0) break;
                S(16);
                if (g_quitRequested != 0 || !s.humanControlled() ||
                    (s.shown && (g_gameOptions & kOptionEndOfTurnWait) == 0))
                    return leave();
                S(17);
                s.slot = kEndOfTurnSlot;
                s.quiet = true;
                s.idlePass = false;
            } else if (visit_slot(s) == Visit::Skip) {
                ++s.slot;
                continue;
            }
            switch (handle_slot(f, s)) {
                case UnitGo::NextSlot:
                    ++s.slot;
                    break;
                case UnitGo::Rescan:
                    break;
                case UnitGo::Leave:
                    return leave();
                case UnitGo::LeaveTurn:
                    return ax(int16_t{1});
            }
        }
    }
}
