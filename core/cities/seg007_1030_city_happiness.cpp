// ProcessCity's moods: the happy and unhappy citizens, counted in a fixed
// order (a base by size, difficulty and the number of the owner's cities,
// then luxuries, improvements, military units and wonders), each group
// brought back into the citizens who work squares; and, in the turn,
// disorder (more unhappy than happy citizens) and celebration with their
// messages and animations.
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

constexpr int kMoodShare = 0x100 * 5;
using MoodMarks = Marks<FR_ProcessCity, kMoodShare>;

// The base of unhappy citizens: for the human, size + difficulty - 6 and a
// share of the cities beyond D = (7 - difficulty) x (government / 2 + 2);
// for the others size - 3.
constexpr int16_t kHumanMoodDifficulty = 7;
constexpr int16_t kHumanMoodGovernment = 2;
constexpr int16_t kHumanMoodBase = 6;
constexpr int16_t kComputerContent = 3;
// What calms: luxuries two a happy citizen, the improvements and wonders.
constexpr int16_t kLuxuryPerHappy = 2;
constexpr int16_t kCathedralCalms = 3;
constexpr int16_t kArenaCalms = 4;
// Takes the place of the 4 and is not added to it, so an arena calms 4 or 6, not 10.
constexpr int16_t kArenaCalmsWithWonder = 6;
constexpr int16_t kShrineCalmsMore = 2;
constexpr int16_t kShrineCalms = 1;
constexpr int16_t kCalmBodyCalms = 2;
// Martial law: at most three attacking units, counted over at most 31 of the
// square's stack.
constexpr int16_t kMartialLawMax = 3;
constexpr int16_t kStackWalkMax = 31;
constexpr int16_t kWarWoeDemocracy = 2;
// Celebration: a city of 3 or more with half its citizens happy.
constexpr int16_t kCelebrationSize = 3;

// Messages.
constexpr uint16_t kUnrest = 0x054A;
constexpr uint16_t kUnrestEnd = 0x055D;
constexpr uint16_t kUnrestAdvice = 0x0575;
constexpr uint16_t kUnrestAgain = 0x057E;
constexpr uint16_t kUnrestAgainEnd = 0x0598;
constexpr uint16_t kOrderReturns = 0x05B7;
constexpr uint16_t kOrderReturnsEnd = 0x05CA;
constexpr uint16_t kFeast = 0x05CC;
constexpr uint16_t kFeastMiddle = 0x05DA;
constexpr uint16_t kFeastEnd = 0x05EF;
constexpr uint16_t kFeastOver = 0x05F1;
constexpr uint16_t kFeastOverMiddle = 0x05FF;
constexpr uint16_t kFeastOverEnd = 0x061A;
constexpr int16_t kUnrestPicture = 4;
// The city view's page of the animations.
constexpr int16_t kViewForAnimation = -2;
// Diplomacy: a government change, toward the barbarians' slot.
constexpr int16_t kGovernmentChange = 0x04;

// Runs after each group below, because the groups add and subtract freely and may leave a count
// below zero or the two counts together above the size. It depends on s.remaining being set before
// city_happiness starts.
void normalize(const CityRun &s) {
    call<NormalizeCityHappiness>(s.city, s.remaining);
}

// The unhappy citizens military units calm (martial law): the attacking
// units in the city's square, and when anybody is unhappy the attacking
// units stored in the record, at most three.
// The city screen shows the first three of them.
void seen_martial_unit(CityRun &s, int16_t nation, int16_t type) {
    // The count goes on past kMartialLawShown while the arrays do not, so the test is what keeps
    // the writes inside them. A reader of the arrays has to cap martialCount the same way.
    CityScreenState &v = s.screen;
    if (v.martialCount < kMartialLawShown) {
        v.martialNation[v.martialCount] = nation;
        v.martialType[v.martialCount] = type;
    }
    v.martialCount = i16(v.martialCount + 1);
}

// Returns the full number of attacking units; the caller applies the limit of three. It reads
// g_cityUnhappyCount, so it has to run after the improvements have been taken off and normalized.
int16_t martial_law(CityRun &s, const CityRecord &c) {
    constexpr MoodMarks S{};
    int16_t units = 0;
    s.screen.martialCount = 0;
    S(1);
    const int16_t first = call<FindUnitAtTile>(int16_t{c.x()}, int16_t{c.y()});
    S(2);
    if (first != kNone) {
        // The stack may belong to a nation other than the city's owner as far as this walk is
        // concerned, so the unit table is indexed by the nation the search left in g_foundUnitZan.
        // It is copied at once, before another search can change it.
        const int16_t nation = g_foundUnitZan;
        int16_t u = first;
        // The links form a ring or end in kNoUnit. The limit also stops a damaged chain that never
        // comes back to its start, such as 5, 9, 7, 9, 7, which would otherwise loop forever.
        for (int16_t walked = 0; walked < kStackWalkMax; ++walked) {
            S(3);
            const UnitRecord unit = g_units[nation][u];
            const uint8_t type = unit.type();
            // The type is checked before it is used as an index. Units with no attack, such as
            // settlers if their table entry says 0, hold nobody down.
            if (known_unit_type(type) && g_unitTypes[type].attack() != 0) {
                units = i16(units + 1);
                seen_martial_unit(s, nation, type);
            }
            S(4);
            const uint8_t next = unit.nextInStack();
            if (next == kNoUnit || next == first) break;
            u = next;
        }
    }
    S(5);
    // Stored units are looked at only while somebody is still unhappy, so in a content city
    // martialCount covers the units on the square alone.
    if (g_cityUnhappyCount != 0) {
        for (int16_t i = 0; i < kStoredUnits; ++i) {
            S(6);
            const uint8_t stored = c.storedUnits()[i];
            if (stored == kNoUnit) continue;
            // A type beyond the table (a corrupt saved game) does not count;
            // the game read past the table.
            const uint8_t type = stored & kStoredTypeMask;
            S(7);
            if (known_unit_type(type) && g_unitTypes[type].attack() != 0) {
                units = i16(units + 1);
                seen_martial_unit(s, c.owner(), type);
            }
        }
    }
    return units;
}

// The message of a city: the opening, the city's name and the end.
void unrest_message(int16_t city, uint16_t opening, uint16_t end) {
    // Only builds the text in the shared g_messageText; showing it is left to the caller. The copy
    // must come first, since it replaces the last message, and the caller must show the text
    // before another message is built.
    constexpr MoodMarks S{};
    S(8);
    call<rt_strcpy>(g_messageText.addr, ds(opening));
    S(9);
    call<AppendCityName>(city);
    S(10);
    call<rt_strcat>(g_messageText.addr, ds(end));
}

// The message of a feast: the opening, the leader's title, the middle, the
// city's name and the end.
void feast_message(int16_t city, int16_t government, uint16_t opening, uint16_t middle,
                   uint16_t end) {
    // The government picks the title, so it must be a valid index into g_leaderTitles. Like
    // unrest_message, this overwrites the shared text and shows nothing.
    constexpr MoodMarks S{};
    S(11);
    call<rt_strcpy>(g_messageText.addr, ds(opening));
    S(12);
    call<rt_strcat>(g_messageText.addr, g_leaderTitles[government].addr);
    S(13);
    call<rt_strcat>(g_messageText.addr, ds(middle));
    S(14);
    call<AppendCityName>(city);
    S(15);
    call<rt_strcat>(g_messageText.addr, ds(end));
}

// A computer city in or out of disorder chooses its production again.
void rechoose_production(const CityRun &s) {
    // Keeps g_unitsInProduction in step with what the cities build. The old unit is taken off
    // before the choice, so the choice is made with counts that leave this city out, and the new
    // one is added after. Going from unit 3 to unit 5 lowers count 3 by one and raises count 5 by
    // one; a negative production is not a unit and touches neither.
    constexpr MoodMarks S{};
    const CityRecord c = s.record();
    S(16);
    const int16_t old = c.production();
    if (old >= 0 && known_unit_type(old))
        g_unitsInProduction[s.owner][old] = i16(g_unitsInProduction[s.owner][old] - 1);
    S(17);
    const int16_t chosen = call<ChooseCityProduction>(s.owner, s.city);
    c.production() = i8(chosen);
    S(18);
    if (chosen >= 0 && known_unit_type(chosen))
        g_unitsInProduction[s.owner][chosen] = i16(g_unitsInProduction[s.owner][chosen] + 1);
}

// The shift binds tighter than the mask, so this reads the owner's own bit. Several nations can be
// human by this test, whereas the base of unhappy citizens compares with g_humanPlayer alone.
bool human_controlled(int16_t owner) {
    return (g_humanZansMask >> owner & 1) != 0;
}

}  // namespace

// Leaves its result in g_cityHappyCount and g_cityUnhappyCount, which city_disorder and
// city_celebration then read, so it must run for the same city before them. Each group works on
// the counts as the last normalization left them, so changing the order of the groups can change
// the result.
void city_happiness(FrameGuard &f, CityRun &s) {
    constexpr MoodMarks S{};
    const CityRecord c = s.record();
    const int16_t size = c.size();
    S(19);
    g_cityHappyCount = 0;
    S(20);
    if (s.owner == g_humanPlayer) {
        // At difficulty 2 and government 3 this is (7 - 2) x (1 + 2) = 15. It divides below, so
        // the difficulty must stay under 7.
        const int16_t d = i16((kHumanMoodDifficulty - g_difficultyLevel) *
                              (div16(s.government, 2) + kHumanMoodGovernment));
        // The city's own number spreads the extra unhappiness, so it reaches some cities before
        // others. With D = 15 and 20 cities, city 12 gets (12 + 20 - 15) / 15 = 1 and city 3 gets
        // 8 / 15 = 0. City 12 at size 8 and difficulty 2 thus starts with 8 + 2 - 6 + 1 = 5
        // unhappy.
        g_cityUnhappyCount = i16(size + g_difficultyLevel - kHumanMoodBase +
                                 div16(i16(mod16(s.city, d) + g_zanCityCount[s.owner] - d), d));
    } else {
        // Sizes 1 and 2 give a negative count here, which is passed to the normalization as it is;
        // only the upper end is cut below.
        g_cityUnhappyCount = i16(size - kComputerContent);
    }
    S(21);
    // Cleared for each city so that the excess of an earlier one does not carry over. A city of 5
    // with 7 unhappy keeps 5 in the count and 2 here.
    g_unhappyOverflow = 0;
    if (g_cityUnhappyCount > size) {
        g_unhappyOverflow = i16(g_cityUnhappyCount - size);
        g_cityUnhappyCount = size;
    }
    S(22);
    normalize(s);
    // The rows are drawn between the groups because the same two counters are changed in place;
    // after the next group this stage could no longer be shown.
    if (s.onScreen()) city_screen_mood_row(f, s, MoodRow::Base);
    S(23);
    // Sets the happy count and does not add to it, so the luxuries are the whole of it at this
    // stage. An odd luxury is lost: 5 give 2 happy citizens.
    g_cityHappyCount = div16(g_cityLuxury, kLuxuryPerHappy);
    normalize(s);
    if (s.onScreen()) city_screen_mood_row(f, s, MoodRow::Luxury);
    S(24);
    // None of the improvements checks for zero. With 2 unhappy citizens a cathedral leaves -1, and
    // the count stays so until the normalization after the shrine.
    if (has_improvement(c, kImpCathedral))
        g_cityUnhappyCount = i16(g_cityUnhappyCount - kCathedralCalms);
    S(25);
    if (call<PlayerKnowsAdvance>(s.owner, kAdvArena) != 0 && has_improvement(c, kImpArena)) {
        S(26);
        g_cityUnhappyCount =
            i16(g_cityUnhappyCount - (call<ZanHasActiveWonder>(s.owner, int16_t{kWonderArenas}) != 0
                                          ? kArenaCalmsWithWonder
                                          : kArenaCalms));
    }
    S(27);
    // The advance sets the effect and the wonder adds the same again: 2 becomes 4 with the greater
    // advance, and 1 becomes 2 with the lesser. With neither advance a shrine calms nobody by
    // itself, but still 1 with the wonder.
    if (has_improvement(c, kImpShrine)) {
        S(28);
        if (call<PlayerKnowsAdvance>(s.owner, kAdvShrineGreater) != 0) {
            g_cityUnhappyCount = i16(g_cityUnhappyCount - kShrineCalmsMore);
        } else {
            S(29);
            if (call<PlayerKnowsAdvance>(s.owner, kAdvShrineLesser) != 0)
                g_cityUnhappyCount = i16(g_cityUnhappyCount - kShrineCalms);
        }
        S(30);
        if (call<ZanHasActiveWonder>(s.owner, int16_t{kWonderShrines}) != 0) {
            S(31);
            g_cityUnhappyCount =
                i16(g_cityUnhappyCount - (call<PlayerKnowsAdvance>(s.owner, kAdvShrineGreater) != 0
                                              ? kShrineCalmsMore
                                              : kShrineCalms));
        }
    }
    S(32);
    normalize(s);
    if (s.onScreen()) city_screen_mood_row(f, s, MoodRow::Improvements);
    S(33);
    // A government suffers from units away or gains from units at home, not both. With 3 units
    // away democracy adds 6 unhappy, or 3 when eased; the others above kGovCommune add 3, or none
    // when eased.
    if (s.government > kGovCommune) {
        const bool eased = call<ZanHasActiveWonder>(s.owner, int16_t{kWonderNoWarWoe}) != 0;
        s.screen.warWoeEased = eased;
        S(34);
        if (s.government == kGovDemocracy) {
            g_cityUnhappyCount =
                i16(g_cityUnhappyCount + g_cityMilitaryUnitsAway * (eased ? 1 : kWarWoeDemocracy));
        } else if (!eased) {
            g_cityUnhappyCount = i16(g_cityUnhappyCount + g_cityMilitaryUnitsAway);
        }
    } else {
        const int16_t units = martial_law(s, c);
        S(35);
        const int16_t most = units < kMartialLawMax ? units : kMartialLawMax;
        // Cut to the unhappy there are, so martial law alone cannot push the count below zero: 5
        // units count as 3, and against 2 unhappy citizens calm 2.
        g_cityUnhappyCount =
            i16(g_cityUnhappyCount - call<ClampInt>(most, int16_t{0}, int16_t{g_cityUnhappyCount}));
    }
    S(36);
    normalize(s);
    if (s.onScreen()) city_screen_mood_row(f, s, MoodRow::Military);
    S(37);
    if (call<ZanHasActiveWonder>(s.owner, int16_t{kWonderHappy}) != 0)
        g_cityHappyCount = i16(g_cityHappyCount + 1);
    S(38);
    if (call<ZanHasActiveWonder>(s.owner, int16_t{kWonderHappyToo}) != 0)
        g_cityHappyCount = i16(g_cityHappyCount + 1);
    S(39);
    // Helps the one city that holds the wonder, while the two above help each city of the owner.
    if (call<GetActiveWonderCity>(int16_t{kWonderNoUnhappy}) == s.city) g_cityUnhappyCount = 0;
    S(40);
    if (call<ZanHasActiveWonder>(s.owner, int16_t{kWonderCalmBody}) != 0) {
        S(41);
        // The wonder's city is used as an index, which holds only because the owner was just found
        // to have the wonder active. The wonder reaches the cities whose square has the same body
        // id as the holder's.
        const CityRecord holder = g_cities[g_wonderCities[kWonderCalmBody]];
        const int16_t there = call<GetBodyId>(int16_t{holder.x()}, int16_t{holder.y()});
        S(42);
        if (there == call<GetBodyId>(int16_t{c.x()}, int16_t{c.y()}))
            g_cityUnhappyCount = i16(g_cityUnhappyCount - kCalmBodyCalms);
    }
    S(43);
    normalize(s);
    if (s.onScreen()) city_screen_mood_row(f, s, MoodRow::Wonders);
    S(44);
    // Comes after the last normalization so that nothing alters the zeros. With both counts at 0 a
    // city is neither in disorder, as 0 is not less than 0, nor celebrating, as that takes at
    // least 2 happy citizens.
    if ((g_gameRuleFlags & kRuleOwnImprovements) == 0) {
        g_cityUnhappyCount = 0;
        g_cityHappyCount = 0;
    }
}

// Compares this turn's counts with the disorder bit the last turn left. The bit is changed only
// after the messages and the fall of the government, which depend on its old state.
void city_disorder(FrameGuard &f, CityRun &s) {
    constexpr MoodMarks S{};
    const CityRecord c = s.record();
    S(45);
    // A tie is order: 3 happy and 3 unhappy citizens do not riot.
    const bool disorder = g_cityHappyCount < g_cityUnhappyCount;
    const bool was = (c.status() & kCityDisorder) != 0;
    const bool human = human_controlled(s.owner);
    if (disorder && human) {
        unrest_message(s.city, kUnrest, kUnrestEnd);
        S(46);
        call<PlaySoundEffect>(kSoundAlarm, kSoundSecondArg);
        S(47);
        // The animation is kept for a city that has just fallen into disorder, and once one has
        // played the flag sends later cities to the plain dialog.
        if ((g_gameOptions & kOptionPictures) == 0 || was || g_disorderAnimShownThisTurn != 0) {
            S(48);
            g_messagePicture = kUnrestPicture;
            call<ShowTextDialog>(g_messageText.addr, kMessageX, kMessageY);
        } else {
            S(49);
            call<ShowCityView>(s.city, kViewForAnimation);
            S(50);
            call<PlayCivilDisorderAnimation>();
            S(51);
            call<TransitionStub_1108_01A9>(int16_t{0}, int16_t{1});
            S(52);
            g_disorderAnimShownThisTurn = 1;
        }
        S(53);
        call<PlaySoundEffect>(kSoundStop, kSoundSecondArg);
        S(54);
        // Only the turn disorder begins asks for the city screen and the advice; while it lasts,
        // the message alone repeats.
        if (!was) {
            g_requestCityScreen = 1;
            S(55);
            if ((g_gameOptions & kOptionAdvice) != 0) call<ShowInstantAdvice>(ds(kUnrestAdvice));
        }
    }
    S(56);
    if (disorder && was) {
        // A second turn of disorder under democracy ends in anarchy.
        S(57);
        if (s.government == kGovDemocracy) {
            S(58);
            call<PlaySoundEffect>(kSoundAlarm, kSoundSecondArg);
            // Replaces the first message, which has been shown by now. The text is built for any
            // owner, but the newspaper is for g_humanPlayer.
            unrest_message(s.city, kUnrestAgain, kUnrestAgainEnd);
            S(59);
            if (s.owner == g_humanPlayer) {
                S(60);
                call<ShowNewspaper>(s.city);
                S(61);
                g_diplomacyStatus[s.owner][0] =
                    i16(g_diplomacyStatus[s.owner][0] | kGovernmentChange);
            }
            S(62);
            call<SetGovernment>(s.owner, int16_t{kGovAnarchy});
            S(63);
            call<PlaySoundEffect>(kSoundStop, kSoundSecondArg);
        }
    }
    S(64);
    if (disorder && !was) {
        // Set before the production is chosen, so the choice is made with the city's record
        // already showing disorder.
        c.status() |= kCityDisorder;
        S(65);
        if (!human) rechoose_production(s);
        S(66);
        call<RedrawMapSquareIfSeenByHuman>(int16_t{c.x()}, int16_t{c.y()});
    }
    S(67);
    if (!disorder && was) {
        c.status() &= u8(~kCityDisorder);
        S(68);
        if (human) {
            S(69);
            g_messagePicture = kUnrestPicture;
            unrest_message(s.city, kOrderReturns, kOrderReturnsEnd);
            S(70);
            call<ShowTextDialog>(g_messageText.addr, kMessageX, kMessageY);
        } else {
            rechoose_production(s);
        }
        S(71);
        call<RedrawMapSquareIfSeenByHuman>(int16_t{c.x()}, int16_t{c.y()});
    }
    S(72);
    // A city in disorder brings in no tax this turn, and one whose order has just returned does.
    if (!disorder) city_collect_tax(f, s);
}

// The celebrating bit carries the state from turn to turn: the first turn announces the feast and
// sets it, and the later ones try to grow the city. Government is read afresh from g_government,
// where city_disorder tests s.government.
void city_celebration(FrameGuard &f, CityRun &s) {
    constexpr MoodMarks S{};
    const CityRecord c = s.record();
    const bool human = human_controlled(s.owner);
    S(73);
    const int16_t size = c.size();
    const int16_t government = g_government[s.owner];
    // Half the citizens is rounded up: a city of 3 needs 2 happy and a city of 5 needs 3. A single
    // unhappy citizen prevents the feast.
    const bool celebrates = g_cityUnhappyCount == 0 && size >= kCelebrationSize &&
                            g_cityHappyCount >= div16(i16(size + 1), 2) &&
                            government != kGovAnarchy;
    if (!celebrates) {
        // A city in disorder keeps its celebrating bit.
        S(74);
        if (g_cityHappyCount < g_cityUnhappyCount || (c.status() & kCityCelebrating) == 0) return;
        S(75);
        // A feast ended by anarchy loses its bit without a message.
        if (human && government != kGovAnarchy) {
            S(76);
            call<PlaySoundEffect>(kSoundCelebrationEnds, kSoundSecondArg);
            feast_message(s.city, government, kFeastOver, kFeastOverMiddle, kFeastOverEnd);
            S(77);
            call<ShowNewspaper>(s.city);
            S(78);
            call<PlaySoundEffect>(kSoundStop, kSoundSecondArg);
        }
        S(79);
        c.status() &= u8(~kCityCelebrating);
        return;
    }
    S(80);
    if ((c.status() & kCityCelebrating) != 0) {
        // Growth is not certain here: city_celebration_growth still asks for a high enough
        // government, surplus food and, from size 10, an aqueduct.
        city_celebration_growth(f, s);
    } else if (human) {
        feast_message(s.city, government, kFeast, kFeastMiddle, kFeastEnd);
        S(81);
        call<PlaySoundEffect>(kSoundCelebration, kSoundSecondArg);
        S(82);
        if ((g_gameOptions & kOptionPictures) != 0) {
            S(83);
            call<ShowCityView>(s.city, kViewForAnimation);
            S(84);
            call<PlayCelebrationAnimation>();
            S(85);
            call<TransitionStub_1108_01A9>(int16_t{0}, int16_t{1});
        } else {
            S(86);
            call<ShowNewspaper>(s.city);
        }
        S(87);
        call<PlaySoundEffect>(kSoundStop, kSoundSecondArg);
    }
    S(88);
    // Set last, because the test above has to see the old bit; set earlier, it would let a city
    // grow on the first turn of its feast and skip the announcement.
    c.status() |= kCityCelebrating;
}
