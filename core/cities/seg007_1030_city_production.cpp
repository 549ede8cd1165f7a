// ProcessCity's shields: the units a city supports and what they cost it, the
// factories' and plants' shields, the shield stock, the completion of a unit,
// an improvement, a wonder or a spaceship part, the human's automatic choice
// of the next production, the computer's purchases, disbanding for lack of
// shields or in disorder, the scores of the computer's choice of government
// and the upkeep of the human's improvements.
//
// Costs in the tables are in tens of shields; a city pays them times its food
// box factor (10 for the human).
#include "core/cities/city_rules.h"
#include "core/cities/seg007_1030_city_run.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;
using namespace city_rules;

namespace {

constexpr int kProductionShare = 0x100 * 3;
using ProductionMarks = Marks<FR_ProcessCity, kProductionShare>;

// Shields of the factory, the plant and the power plants, in quarters.
constexpr int16_t kFactoryQuarters = 2;
constexpr int16_t kPlantQuarters = 4;
constexpr int16_t kPowerQuarters = 2;
constexpr int16_t kQuarter = 4;

// Replay events and the first-built mark of a unit type.
constexpr int16_t kReplayUnitFirstBuilt = 6;
constexpr int16_t kReplayWonder = 10;
constexpr int16_t kReplayPayload = 2;
constexpr int16_t kFirstBuiltMark = 0x0008;

// The difficulty at which a city of size 1 never completes settlers.
constexpr int16_t kEasiest = 0;
// What ChooseCityProduction gives when it recommends nothing.
constexpr int16_t kNothingChosen = 99;
// The production a computer palace city turns to before it chooses.
constexpr int16_t kAfterPalace = -2;
// A nation's contact turn that asks for contact at once.
constexpr int16_t kContactNow = -1;
// The font the screen-text routines select after an automatic choice.
constexpr int16_t kChoiceFont = 2;

// Spaceship parts: their kind is k - 22 (0 structure, 1 component, 2 module);
// a nation's launched bit is its number, its has-parts bit its number + 8.
constexpr int16_t kShipPartBits = 8;
constexpr int16_t kLaunchSafePct = 40;
constexpr int16_t kLaunchSurePct = 75;
constexpr int16_t kLaunchTreasury = 1001;

// The computer's purchases: parts of the treasury per rule, and the
// continent policies that buy their role's units.
constexpr int16_t kBuyRoleShare = 64;
constexpr int16_t kBuyShipShare = 128;
constexpr int16_t kBuyDisorderShare = 8;
constexpr int16_t kBuyDefenceShare = 3;
constexpr int16_t kBuyNuclearShare = 4;
constexpr int16_t kRichTreasury = 2000;
constexpr int16_t kRichExtraShare = 512;
constexpr int16_t kPolicyAttack = 1;
constexpr int16_t kPolicyDefend = 2;
constexpr int16_t kPolicyTransport = 5;

// Disbanding in disorder: on every eighth turn by the unit's slot.
constexpr int16_t kDisbandTurns = 7;
constexpr int16_t kNoRepublic = -999;

// The computer's government scores.
constexpr int16_t kStayPerMissingShield = 5;
constexpr int16_t kWarWoe = 7;
constexpr int16_t kWarWoeWithMarket = 5;
constexpr int kTribeWarWord = 2;

// Upkeep: the veterans' improvement costs more at difficulties above 1 and 3
// and with two advances.
constexpr int16_t kUpkeepHardFirst = 1;
constexpr int16_t kUpkeepHardSecond = 3;
constexpr int16_t kRefundFactor = 10;

// Messages.
constexpr uint16_t kUnitBuilt = 0x0416;
constexpr uint16_t kUnitBuiltEnd = 0x041F;
constexpr uint16_t kWonderNews = 0x0421;
constexpr uint16_t kWonderNewsEnd = 0x044D;
constexpr uint16_t kImprovementBuilt = 0x044F;
constexpr uint16_t kImprovementBuiltEnd = 0x0458;
constexpr uint16_t kPalaceNews = 0x045A;
constexpr uint16_t kPalaceMoves = 0x046C;
constexpr uint16_t kPalaceMovesEnd = 0x047F;
constexpr uint16_t kDisbands = 0x0489;
constexpr uint16_t kDisbandsEnd = 0x0499;
constexpr uint16_t kSold = 0x065E;
constexpr uint16_t kSoldEnd = 0x066F;
constexpr int16_t kUnitNames = 132;
constexpr int16_t kImprovementNames = 131;
constexpr int16_t kUnitPicture = 3;
constexpr int16_t kPalacePicture = 5;
constexpr int16_t kSoldPicture = 4;
constexpr int16_t kDisbandPicture = 3;
constexpr int16_t kNearX = 80;
constexpr uint16_t kEmbassy = 0x40;

bool is_unit(int16_t production) {
    return production >= 0;
}
bool is_ship_part(int16_t production) {
    return production >= improvement_code(kImpShipModule) &&
           production <= improvement_code(kImpShipStructure);
}
UnitTypeRecord unit_type(int16_t type) {
    return g_unitTypes[type];
}
ImprovementTypeRecord improvement_type(int16_t k) {
    return g_improvementTypes[k];
}
// Whether the unit's home is the city (the home byte compared signed).
bool home_of(const UnitRecord &u, int16_t city) {
    return i8(u.homeCity()) == city;
}

// The stored units count as supported; beyond the city's size each costs a
// shield.
void count_stored_units(const CityRecord &c) {
    constexpr ProductionMarks S{};
    for (int16_t i = 0; i < kStoredUnits; ++i) {
        S(1);
        if (c.storedUnits()[i] != kNoUnit)
            g_citySupportedUnitCount = i16(g_citySupportedUnitCount + 1);
    }
    S(2);
    if (c.size() < g_citySupportedUnitCount)
        g_cityShieldSupport = i16(g_citySupportedUnitCount - c.size());
}

// A supported unit of type 0..25 counted: beyond the size, or under a
// government of 2 or more with the rule of own improvements, it costs a
// shield.
void count_supported_unit(const CityRun &s, const CityRecord &c) {
    constexpr ProductionMarks S{};
    S(3);
    g_citySupportedUnitCount = i16(g_citySupportedUnitCount + 1);
    S(4);
    if (c.size() < g_citySupportedUnitCount ||
        (s.government >= kGovMonarchy && (g_gameRuleFlags & kRuleOwnImprovements) != 0))
        g_cityShieldSupport = i16(g_cityShieldSupport + 1);
}

// The message of a human city: its name, then the texts and name given.
void city_message(int16_t city, uint16_t middle, uint32_t name, uint16_t end) {
    constexpr ProductionMarks S{};
    S(5);
    g_messageText[0] = 0;
    call<AppendCityName>(city);
    S(6);
    call<rt_strcat>(g_messageText.addr, ds(middle));
    S(7);
    call<rt_strcat>(g_messageText.addr, name);
    S(8);
    call<rt_strcat>(g_messageText.addr, ds(end));
}

// The production changed from old to new: the nation's count of cities
// producing each unit type follows.
void count_production_change(int16_t owner, int16_t old_production, int16_t new_production) {
    if (is_unit(old_production) && known_unit_type(old_production))
        g_unitsInProduction[owner][old_production] =
            i16(g_unitsInProduction[owner][old_production] - 1);
    if (is_unit(new_production) && known_unit_type(new_production))
        g_unitsInProduction[owner][new_production] =
            i16(g_unitsInProduction[owner][new_production] + 1);
}

// The city with the greatest size (the first slot on a tie) owned by neither
// the owner nor the human: a computer caravan's destination, -1 when none.
int16_t caravan_destination(int16_t owner) {
    constexpr ProductionMarks S{};
    int16_t best = kNone;
    int16_t best_size = 0;
    for (int16_t c = 0; c < kCitySlots; ++c) {
        S(9);
        const CityRecord o = g_cities[c];
        if (o.status() == kFreeSlot || o.owner() == owner || o.owner() == g_humanPlayer) continue;
        S(10);
        if (o.size() > best_size) {
            best = c;
            best_size = o.size();
        }
    }
    return best;
}

// A unit completed when the stock reaches its cost.
CityGo complete_unit(CityRun &s) {
    constexpr ProductionMarks S{};
    const CityRecord c = s.record();
    const int16_t production = c.production();
    S(11);
    const int16_t cost = i16(s.foodBox * unit_type(production).cost());
    if (c.shieldStock() < cost) return CityGo::On;
    S(12);
    // A city of size 1 never completes settlers at the easiest difficulty.
    if (production == kUnitSettlers && c.size() == 1 && g_difficultyLevel == kEasiest)
        return CityGo::On;
    S(13);
    c.shieldStock() = i16(c.shieldStock() - cost);
    S(14);
    const int16_t x = c.x();
    const int16_t y = c.y();
    int16_t unit = kNone;
    // Computer cities completing a diplomat create nothing and lose the
    // shields (kept: no computer nation is meant to train diplomats here).
    if (s.owner == g_humanPlayer || production != kUnitDiplomat)
        unit = call<CreateUnit>(s.owner, production, x, y);
    S(15);
    if ((g_advanceFirstDiscoverer[production] & kFirstBuiltMark) == 0) {
        S(16);
        call<AddReplayEvent>(kReplayUnitFirstBuilt, kReplayPayload, s.owner, production, int16_t{0},
                             int16_t{0});
        S(17);
        g_advanceFirstDiscoverer[production] =
            i16(g_advanceFirstDiscoverer[production] | kFirstBuiltMark);
    }
    S(18);
    if (unit != kNone && has_improvement(c, kImpVeterans))
        g_units[s.owner][unit].flags() |= kUnitVeteran;
    S(19);
    if (production == kUnitSettlers && unit != kNone) {
        S(20);
        if (c.size() > 1 || g_zanCityCount[s.owner] > 1) {
            c.size() = i8(c.size() - 1);
            S(21);
            if (c.size() == 0) {
                S(22);
                call<DestroyCity>(s.city, x, y);
                S(23);
                call<CreateUnit>(s.owner, int16_t{kUnitSettlers}, x, y);
                S(24);
                call<CheckZanoviaDestroyed>(s.owner, int16_t{0});
                return CityGo::Removed;
            }
        }
    }
    S(25);
    if (s.owner != g_humanPlayer && unit != kNone) {
        S(26);
        if (production == kUnitCaravan) {
            const int16_t to = caravan_destination(s.owner);
            // The game sent the caravan to city -1 when no city qualified,
            // whose slot is the message record and the accelerator and
            // instance handles; here the caravan stays a unit.
            S(27);
            if (to != kNone) call<EstablishTradeRoute>(s.owner, unit, to);
        }
        S(28);
        if (production == kUnitNuclear && g_activeUnits[s.owner][kUnitNuclear] == 1)
            g_zanContactTurn[g_humanPlayer] = kContactNow;
        S(29);
        call<ReselectCityProduction>(s.city);
        return CityGo::On;
    }
    S(30);
    c.shieldStock() = 0;
    S(31);
    if (unit != kNone && (production == kUnitSettlers || production >= kUnitDiplomat)) {
        S(32);
        g_requestCityScreen = 1;
        city_message(s.city, kUnitBuilt, call<GetIndCString>(kUnitNames, production),
                     kUnitBuiltEnd);
        S(33);
        g_messagePicture = kUnitPicture;
        call<ShowTextDialog>(g_messageText.addr, kNearX, kNearX);
    }
    return CityGo::On;
}

// The computer places a spaceship part, and launches when the ship is good
// enough or the race demands it.
void place_computer_part(CityRun &s, int16_t k, int16_t cost) {
    constexpr ProductionMarks S{};
    const CityRecord c = s.record();
    S(34);
    int16_t left = call<AiPlaceSpaceshipPart>(s.owner, i16(k - kImpShipStructure));
    S(35);
    if (left != 0 && k < kImpShipModule) {
        S(36);
        c.shieldStock() = i16(c.shieldStock() + cost);
        S(37);
        if (is_ship_part(c.production())) c.production() = i8(improvement_code(i16(k + 1)));
        S(38);
        left = i16(left - 1);
    }
    S(39);
    if (g_spaceshipSuccessPct < kLaunchSafePct) {
        S(40);
        if (left != 0) call<LaunchSpaceship>(s.owner);
        return;
    }
    S(41);
    bool launch = left != 0;
    if (!launch && call<PlayerKnowsAdvance>(g_humanPlayer.get(), kAdvSpaceLaunch) != 0) {
        S(42);
        const int16_t human = g_humanPlayer;
        const bool human_launched = (g_spaceshipFlags >> human & 1) != 0;
        const bool human_has_parts = (g_spaceshipFlags >> (human + kShipPartBits) & 1) != 0;
        // The fourth test reads the treasury at the index of the alive
        // nations' mask, whichever word that is (kept: it lies inside the
        // nations' segment and is the same every time).
        launch = g_spaceshipSuccessPct > kLaunchSurePct || g_zanRank[human] > g_zanRank[s.owner] ||
                 (human_launched && i16(g_spaceshipArrivalYear[s.owner] - g_gameYear) <=
                                        i16(g_spaceshipArrivalYear[human] - g_gameYear)) ||
                 (human_has_parts && g_treasury[g_aliveZansMask] >= kLaunchTreasury);
    }
    S(43);
    if (launch) call<LaunchSpaceship>(s.owner);
}

// The palace moves to the city: every slot of the owner, free ones
// included, loses it; the human and nations it has an embassy with hear of
// it.
void move_palace(CityRun &s) {
    constexpr ProductionMarks S{};
    const CityRecord c = s.record();
    for (int16_t o = 0; o < kCitySlots; ++o) {
        S(44);
        if (g_cities[o].owner() == s.owner) g_cities[o].improvements() &= ~1u;
    }
    S(45);
    const int16_t human = g_humanPlayer;
    if (s.owner == human || (g_diplomacyStatus[human][s.owner] & kEmbassy) != 0) {
        S(46);
        g_messageText[0] = 0;
        if (s.owner != human) call<rt_strcpy>(g_messageText.addr, ds(kPalaceNews));
        S(47);
        call<rt_strcat>(g_messageText.addr, g_zanAdjectives[s.owner].addr);
        S(48);
        call<rt_strcat>(g_messageText.addr, ds(kPalaceMoves));
        S(49);
        call<AppendCityName>(s.city);
        S(50);
        call<rt_strcat>(g_messageText.addr, ds(kPalaceMovesEnd));
        S(51);
        g_messagePicture = kPalacePicture;
        call<ShowTextDialog>(g_messageText.addr, kNearX, kNearX);
    }
    S(52);
    g_capitalX[s.owner] = int16_t{c.x()};
    c.improvements() |= 1u;
}

// An improvement, wonder or spaceship part completed when the stock reaches
// its cost.
void complete_improvement(CityRun &s) {
    constexpr ProductionMarks S{};
    const CityRecord c = s.record();
    const int16_t k = i16(-c.production());
    S(53);
    const int16_t cost = i16(s.foodBox * improvement_type(k).cost());
    if (c.shieldStock() < cost) return;
    S(54);
    const bool wonder = k > kWonderBase;
    const int16_t w = i16(k - kWonderBase);
    if ((wonder && g_wonderCities[w] != kNone) || (!wonder && has_improvement(c, k))) {
        // Impossible: the stock keeps growing until the production changes.
        s.impossible = true;
        s.purchaseBasis = kNone;
        return;
    }
    s.purchaseBasis = k;
    S(55);
    if (wonder) {
        g_wonderCities[w] = s.city;
        S(56);
        call<AddReplayEvent>(kReplayWonder, kReplayPayload, s.owner, w, int16_t{0}, int16_t{0});
        S(57);
        if (w == kWonderAnnounced) {
            S(58);
            call<rt_strcpy>(g_messageText.addr, ds(kWonderNews));
            S(59);
            call<AppendCityName>(s.city);
            S(60);
            call<rt_strcat>(g_messageText.addr, ds(kWonderNewsEnd));
            S(61);
            call<PlaySoundEffect>(kSoundAlarm, kSoundSecondArg);
            S(62);
            call<ShowNewspaper>(kNone);
            S(63);
            call<PlaySoundEffect>(kSoundStop, kSoundSecondArg);
        }
    }
    S(64);
    if (k <= kImpLastKept) c.improvements() |= 1u << (k - 1);
    S(65);
    c.shieldStock() = i16(c.shieldStock() - cost);
    S(66);
    const bool human_controlled = (g_humanZansMask >> s.owner & 1) != 0;
    if (!wonder && !human_controlled) {
        S(67);
        if (k == kImpPalace) c.production() = i8(kAfterPalace);
        S(68);
        const int16_t chosen = call<ChooseCityProduction>(s.owner, s.city);
        c.production() = i8(chosen);
        S(69);
        if (is_unit(chosen) && known_unit_type(chosen))
            g_unitsInProduction[s.owner][chosen] = i16(g_unitsInProduction[s.owner][chosen] + 1);
    } else {
        S(70);
        if (human_controlled)
            g_requestCityScreen = 1;
        else
            g_tileVisibility[c.x()][c.y()] = kSeenByAll;
        S(71);
        city_message(s.city, kImprovementBuilt, call<GetIndCString>(kImprovementNames, k),
                     kImprovementBuiltEnd);
        S(72);
        if (s.owner != g_humanPlayer || (k >= kImpShipStructure && k <= kImpShipModule) ||
            (g_gameOptions & kOptionPictures) == 0 || k == kImpPalace ||
            (c.status() & kCityAutoBuild) != 0) {
            S(73);
            call<ShowNewspaper>(s.city);
        } else {
            S(74);
            call<ShowCityView>(s.city, k);
        }
        S(75);
        c.shieldStock() = 0;
    }
    S(76);
    if (k >= kImpShipStructure && k <= kImpShipModule) {
        S(77);
        if ((g_spaceshipFlags >> s.owner & 1) == 0) {
            S(78);
            if (s.owner == g_humanPlayer)
                call<HumanPlaceSpaceshipPart>(s.owner, i16(k - kImpShipStructure));
            else
                place_computer_part(s, k, cost);
        }
    } else if (k == kImpPalace) {
        move_palace(s);
    }
    S(79);
    if (wonder && w == kWonderTwoAdvances) {
        S(80);
        call<CompleteResearch>(s.owner, int16_t{0});
        S(81);
        call<CompleteResearch>(s.owner, int16_t{0});
    }
    S(82);
    if (wonder && w == kWonderSeeCities && s.owner == g_humanPlayer) {
        for (int16_t o = 0; o < kCitySlots; ++o) {
            S(83);
            const CityRecord other = g_cities[o];
            if (other.status() == kFreeSlot || other.owner() == s.owner) continue;
            S(84);
            other.knownSize() = u8(other.size());
            const Mem<uint8_t> seen = g_tileVisibility[other.x()][other.y()];
            seen |= u8(1 << s.owner);
            S(85);
            call<SyncKnownTileImprovements>(int16_t{other.x()}, int16_t{other.y()});
        }
    }
}

// The human's city with automatic production chooses the next one when its
// stock is empty or its production cannot be had.
void choose_next_production(CityRun &s) {
    constexpr ProductionMarks S{};
    const CityRecord c = s.record();
    S(86);
    if (s.owner != g_humanPlayer || (c.status() & kCityAutoBuild) == 0) return;
    S(87);
    if (c.shieldStock() != 0 && !s.impossible) return;
    S(88);
    const int16_t chosen = call<ChooseCityProduction>(s.owner, s.city);
    S(89);
    screen_font() = kChoiceFont;
    S(90);
    if (chosen == kNothingChosen) {
        c.status() &= u8(~kCityAutoBuild);
        return;
    }
    S(91);
    g_requestCityScreen = 0;
    count_production_change(s.owner, c.production(), chosen);
    c.production() = i8(chosen);
}

// A computer nation buys shields for its city with gold; each later rule
// that applies replaces the amount, the last adds to it.
void computer_purchase(CityRun &s) {
    constexpr ProductionMarks S{};
    const CityRecord c = s.record();
    S(92);
    if ((g_humanZansMask >> s.owner & 1) != 0) return;
    S(93);
    if ((c.status() & kCityAutoBuild) != 0) call<ReselectCityProduction>(s.city);
    S(94);
    const int16_t treasury = g_treasury[s.owner];
    const int16_t x = c.x();
    const int16_t y = c.y();
    const int16_t policy = g_aiContinentPolicy[s.owner][call<GetBodyId>(x, y)];
    S(95);
    const int16_t production = c.production();
    // Only codes the tables have are priced (a corrupt one buys nothing).
    if (!known_production(production)) return;
    int16_t amount = 0;
    if ((policy == kPolicyAttack || policy == kPolicyDefend || policy == kPolicyTransport) &&
        s.purchaseBasis != 0 && is_unit(production) && unit_type(production).role() == policy)
        amount = div16(treasury, kBuyRoleShare);
    S(96);
    if ((g_spaceshipFlags >> (g_humanPlayer + kShipPartBits) & 1) != 0 && is_ship_part(production))
        amount = div16(treasury, kBuyShipShare);
    S(97);
    if ((c.status() & kCityDisorder) != 0 && !is_unit(production) && c.shieldStock() != 0)
        amount = call<ClampInt>(
            i16(s.foodBox * improvement_type(i16(-production)).cost() - c.shieldStock()),
            int16_t{0}, div16(treasury, kBuyDisorderShare));
    S(98);
    if ((call<GetTileUnitZan>(x, y) == kNone || (c.status() & kCityAutoBuild) != 0) &&
        is_unit(production) && c.shieldStock() != 0)
        amount = call<ClampInt>(i16(s.foodBox * unit_type(production).cost() - c.shieldStock()),
                                int16_t{0}, div16(treasury, kBuyDefenceShare));
    S(99);
    if (production == improvement_code(kImpPalace) && c.shieldStock() != 0)
        amount =
            call<ClampInt>(i16(s.foodBox * improvement_type(kImpPalace).cost() - c.shieldStock()),
                           int16_t{0}, div16(treasury, kBuyDefenceShare));
    S(100);
    if (production == kUnitNuclear && g_activeUnits[s.owner][kUnitNuclear] == 0 &&
        c.shieldStock() != 0)
        amount = call<ClampInt>(i16(s.foodBox * unit_type(production).cost() - c.shieldStock()),
                                int16_t{0}, div16(treasury, kBuyNuclearShare));
    S(101);
    if (treasury > kRichTreasury) amount = i16(amount + div16(treasury, kRichExtraShare));
    S(102);
    c.shieldStock() = i16(c.shieldStock() + amount);
    g_treasury[s.owner] = i16(g_treasury[s.owner] - 2 * amount);
    c.status() &= u8(~kCityAutoBuild);
}

// The supported unit farthest from the city (the first slot on a tie) among
// the owner's units of type 0..25 whose home it is; -1 when there is none.
int16_t farthest_supported_unit(const CityRun &s, int16_t *distance) {
    constexpr ProductionMarks S{};
    const CityRecord c = s.record();
    int16_t best = kNone;
    *distance = kNone;
    for (int16_t u = 0; u < kUnitSlots; ++u) {
        S(103);
        const UnitRecord unit = g_units[s.owner][u];
        if (unit.type() > kUnitLastSupported || !home_of(unit, s.city)) continue;
        S(104);
        const int16_t d =
            call<MapDistance>(int16_t{c.x()}, int16_t{unit.x()}, int16_t{c.y()}, int16_t{unit.y()});
        if (d > *distance) {
            best = u;
            *distance = d;
        }
    }
    return best;
}

}  // namespace

void city_first_support(FrameGuard &, CityRun &s) {
    constexpr ProductionMarks S{};
    const CityRecord c = s.record();
    S(105);
    g_cityMilitaryUnitsAway = 0;
    g_citySupportedUnitCount = 0;
    g_cityShieldSupport = 0;
    g_citySupportedSettlers = 0;
    count_stored_units(c);
    for (int16_t u = 0; u < kUnitSlots; ++u) {
        S(106);
        const UnitRecord unit = g_units[s.owner][u];
        const uint8_t type = unit.type();
        if (type == kFreeSlot || !home_of(unit, s.city)) continue;
        S(107);
        if (type <= kUnitLastSupported) {
            count_supported_unit(s, c);
            S(108);
            const UnitTypeRecord t = unit_type(type);
            if (t.attack() != 0 &&
                (t.domain() == kDomainAir || unit.x() != c.x() || unit.y() != c.y()))
                g_cityMilitaryUnitsAway = i16(g_cityMilitaryUnitsAway + 1);
        }
        S(109);
        if (type == kUnitSettlers) g_citySupportedSettlers = i16(g_citySupportedSettlers + 1);
    }
}

void city_shield_bonus(FrameGuard &, CityRun &s) {
    constexpr ProductionMarks S{};
    const CityRecord c = s.record();
    S(110);
    const int16_t bonus = has_improvement(c, kImpPlant)     ? kPlantQuarters
                          : has_improvement(c, kImpFactory) ? kFactoryQuarters
                                                            : int16_t{0};
    S(111);
    int16_t power = 0;
    if (has_improvement(c, kImpPowerPlant) || has_improvement(c, kImpHydroPlant) ||
        has_improvement(c, kImpNuclearPlant)) {
        power = kPowerQuarters;
    } else {
        S(112);
        if (call<ZanHasActiveWonder>(s.owner, int16_t{kWonderPowerBody}) != 0) {
            S(113);
            const int16_t here = call<GetBodyId>(int16_t{c.x()}, int16_t{c.y()});
            const CityRecord holder = g_cities[g_wonderCities[kWonderPowerBody]];
            S(114);
            if (here == call<GetBodyId>(int16_t{holder.x()}, int16_t{holder.y()}))
                power = kPowerQuarters;
        }
    }
    S(115);
    // The power plants' shields count only with a factory or a plant.
    const int16_t plant = call<ClampInt>(power, int16_t{0}, bonus);
    S(116);
    const int16_t total = g_cityShieldTotal;
    g_cityShieldTotal =
        i16(total + div16(i16(total * bonus), kQuarter) + div16(i16(total * plant), kQuarter));
}

CityGo city_production(FrameGuard &, CityRun &s) {
    constexpr ProductionMarks S{};
    const CityRecord c = s.record();
    S(117);
    s.surplus = (c.status() & kCityDisorder) != 0 ? int16_t{0}
                                                  : i16(g_cityShieldTotal - g_cityShieldSupport);
    c.shieldStock() = i16(c.shieldStock() + s.surplus);
    s.purchaseBasis = s.surplus;
    s.impossible = false;
    S(118);
    const int16_t production = c.production();
    // A production code outside the tables (a corrupt saved game) completes
    // nothing: the game indexed the unit table and the nation's counts with it.
    if (known_production(production)) {
        if (is_unit(production)) {
            if (complete_unit(s) == CityGo::Removed) return CityGo::Removed;
        } else {
            complete_improvement(s);
        }
    }
    choose_next_production(s);
    computer_purchase(s);
    return CityGo::On;
}

void city_second_support(FrameGuard &f, CityRun &s) {
    constexpr ProductionMarks S{};
    const CityRecord c = s.record();
    // Counted again from the start after each unit disbanded for lack of
    // shields.
    bool again = true;
    while (again) {
        again = false;
        S(119);
        g_citySupportedUnitCount = 0;
        g_cityUnusedC6 = 0;
        g_cityShieldSupport = 0;
        count_stored_units(c);
        if (s.onScreen()) city_screen_support_panel(f, s);
        for (int16_t u = 0; u < kUnitSlots && !again; ++u) {
            S(120);
            const UnitRecord unit = g_units[s.owner][u];
            const uint8_t type = unit.type();
            if (type == kFreeSlot) continue;
            S(121);
            const bool home = home_of(unit, s.city);
            if (home && type <= kUnitLastSupported) count_supported_unit(s, c);
            S(122);
            if (s.onScreen()) city_screen_unit(f, s, u);
            if (!home || !s.turn()) continue;
            S(123);
            const bool short_of_shields = g_cityShieldSupport > g_cityShieldTotal;
            const bool disorder_disband = (c.status() & kCityDisorder) != 0 &&
                                          (i16(g_gameTurn + u) & kDisbandTurns) == 0 &&
                                          s.owner != g_humanPlayer && s.government >= kGovRepublic;
            if (!short_of_shields && !disorder_disband) continue;
            S(124);
            int16_t distance = 0;
            const int16_t farthest = farthest_supported_unit(s, &distance);
            if (short_of_shields) {
                // The game deleted unit -1 and counted again for ever when only
                // stored units, diplomats and caravans were supported (no unit
                // of type 0..25 to disband); here nothing is disbanded and the
                // count goes on.
                S(125);
                if (farthest == kNone) continue;
                S(126);
                if (s.owner == g_humanPlayer) {
                    S(127);
                    const int16_t farthest_type = g_units[s.owner][farthest].type();
                    city_message(s.city, kDisbands, call<GetIndCString>(kUnitNames, farthest_type),
                                 kDisbandsEnd);
                    S(128);
                    g_messagePicture = kDisbandPicture;
                    call<ShowTextDialog>(g_messageText.addr, kMessageX, kMessageY);
                }
                S(129);
                call<DeleteUnit>(s.owner, farthest);
                again = true;
            } else {
                S(130);
                if (g_humanIsRunawayLeader != 0 &&
                    g_zanTechCount[s.owner] < g_zanTechCount[g_humanPlayer]) {
                    g_aiRepublicScore = kNoRepublic;
                } else {
                    S(131);
                    if (farthest != kNone && distance > 0) {
                        const uint8_t farthest_type = g_units[s.owner][farthest].type();
                        S(132);
                        if (unit_type(farthest_type).domain() == kDomainLand &&
                            farthest_type != kUnitSettlers) {
                            S(133);
                            call<DeleteUnit>(s.owner, farthest);
                            S(134);
                            c.status() &= u8(~kCityDisorder);
                        }
                    }
                }
            }
        }
    }
}

void city_government_scores(FrameGuard &, CityRun &s) {
    constexpr ProductionMarks S{};
    const CityRecord c = s.record();
    S(135);
    if (g_cityShieldTotal < g_citySupportedUnitCount)
        g_aiGovStayScore = i16(g_aiGovStayScore + kStayPerMissingShield * g_citySupportedUnitCount -
                               kStayPerMissingShield * g_cityShieldTotal);
    S(136);
    g_aiGovStayScore = i16(g_aiGovStayScore + call<ClampInt>(int16_t{g_citySupportedUnitCount},
                                                             int16_t{0}, int16_t{c.size()}));
    S(137);
    const int16_t woe = has_improvement(c, kImpMarket) ? kWarWoeWithMarket : kWarWoe;
    const int16_t tribe_word = g_zanAttributes[g_playerZanId[s.owner]].disposition()[kTribeWarWord];
    g_aiRepublicScore = i16(g_aiRepublicScore - g_cityMilitaryUnitsAway * i16(woe - tribe_word));
}

void city_upkeep(FrameGuard &, CityRun &s) {
    constexpr ProductionMarks S{};
    const CityRecord c = s.record();
    for (int16_t k = kImpVeterans; k <= kImpLast; ++k) {
        S(138);
        if (!has_improvement(c, k) || g_government[s.owner] == kGovAnarchy) continue;
        S(139);
        g_treasury[s.owner] = i16(g_treasury[s.owner] - improvement_type(k).upkeep());
        S(140);
        if (k == kImpVeterans) {
            S(141);
            if (g_difficultyLevel > kUpkeepHardFirst)
                g_treasury[s.owner] = i16(g_treasury[s.owner] - 1);
            S(142);
            if (g_difficultyLevel > kUpkeepHardSecond)
                g_treasury[s.owner] = i16(g_treasury[s.owner] - 1);
            S(143);
            if (call<PlayerKnowsAdvance>(s.owner, kAdvUpkeepFirst) != 0)
                g_treasury[s.owner] = i16(g_treasury[s.owner] - 1);
            S(144);
            if (call<PlayerKnowsAdvance>(s.owner, kAdvUpkeepSecond) != 0)
                g_treasury[s.owner] = i16(g_treasury[s.owner] - 1);
        }
        S(145);
        if (g_treasury[s.owner] >= 0) continue;
        // Sold: the treasury is emptied, the improvement goes and ten times
        // its cost comes back.
        S(146);
        g_treasury[s.owner] = 0;
        c.improvements() &= ~(1u << (k - 1));
        S(147);
        city_message(s.city, kSold, call<GetIndCString>(kImprovementNames, k), kSoldEnd);
        S(148);
        g_messagePicture = kSoldPicture;
        call<ShowTextDialog>(g_messageText.addr, kMessageX, kMessageY);
        S(149);
        g_treasury[s.owner] = i16(g_treasury[s.owner] + kRefundFactor * improvement_type(k).cost());
        S(150);
        if (k == kImpWalls)
            call<SetMapViewAndRedraw>(g_humanPlayer.get(), g_mapViewLeft.get(), g_mapViewTop.get());
    }
}
