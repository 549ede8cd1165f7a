// Diplomats: the human's missions chosen from the menu, a computer
// diplomat's theft and sabotage with fixed draws, the price of a revolt and
// of a bribe, and a city changing sides in a revolt.
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/w16/kernel/w16_clock.h"
#include "tests/game/diplomacy/diplomacy_kit.h"

namespace diplomats_test_cpp {

using namespace gv;

// Sends a diplomat into a foreign city, or has a nation bribe a single unit, and checks what
// becomes of the diplomat, the gold, the treaty words and the messages. The human's missions are
// steered by answers: its first entry picks the mission, a second one replies to the offer that
// follows. A computer diplomat's acts are steered by g_randSeed, for which seed_for finds a start
// that gives the wanted draws. Tests with many rows either call restart() and then give the names
// and watches again, or reset by hand what a row left behind.
constexpr int16_t kOwner = 3;
constexpr int16_t kComputer = 2;
constexpr int16_t kDiplomat = 26;
// These are slots of g_cities, not fixed cities: some tests put a city of the human or of a bribed
// nation in them.
constexpr int16_t kCity = 0;
constexpr int16_t kCapital = 1;

class DiplomatsTest : public DiplomacyKit {
  protected:
    void SetUp() override {
        DiplomacyKit::SetUp();
        name_nations();
        g_gameTurn = 60;
        watch(FR_DeleteUnit, {2, 2});
        watch(FR_GiveAdvance, {2, 2, 2});
        watch(FR_TransferCityByRevolt, {2, 2});
        // The calls of the setup must not count, since deleted() and the checks of args_of look at
        // the records made after this point.
        forget_calls();
    }
    // The owner's city of size 8 at (40, 20), two squares from its capital.
    void cities(uint32_t improvements = 0) {
        put_city(kCity, kOwner, 40, 20, 8, improvements);
        // name_nations fills the first 16 city names, so 7 and 8 both have a text. They differ so
        // that a message naming the wrong city is noticed.
        g_cities[kCity].nameIndex() = 7;
        put_city(kCapital, kOwner, 42, 20, 3, 0x01);
        g_cities[kCapital].nameIndex() = 8;
    }
    int16_t diplomat(int16_t nation) {
        const int16_t u = place(nation, kDiplomat, 40, 20);
        // A pending goto order, so that the menu test can see it ended: 44 becomes 0xFF.
        g_units[nation][u].gotoX() = 44;
        return u;
    }
    // Reads the recorded DeleteUnit calls and not the unit's slot, so DeleteUnit must be watched,
    // also again after restart(), and the records must not have been forgotten since the mission.
    bool deleted(int16_t nation, int16_t u) const {
        for (const auto &a : args_of("DeleteUnit"))
            if (a[0] == nation && a[1] == u) return true;
        return false;
    }
    std::string menu(int16_t nation) const {
        return adjective(nation) + text(0x3FF6) + city_name(kCity) + text(0x400C);
    }
};

// The words 0x03 are contact and treaty. The diplomat is used up, but the city is neither robbed
// nor sabotaged and the human sees no message.
TEST_F(DiplomatsTest, AComputerDiplomatAtPeaceWithTheHumanOnlyDisappears) {
    put_city(kCity, kHuman, 40, 20, 8);
    set_both(kHuman, kComputer, 0x03);
    const int16_t u = place(kComputer, kDiplomat, 40, 20);
    call_c(kSite, DiplomatEntersCity, kCity, kComputer, u);
    EXPECT_TRUE(deleted(kComputer, u));
    EXPECT_TRUE(dialogs_.empty());
    // Theft and sabotage both begin with a draw, so an empty list shows that neither was started.
    EXPECT_TRUE(args_of("RandomBelow").empty());
}

// One draw below 72 picks where the search starts; from there it goes upward, the start included,
// and wraps around to 0. From 10 it passes nothing useful until 20; from 21 or 30 it wraps and
// finds 5; from 5 it takes 5 at once. Advance 9 never qualifies because the thief has it.
TEST_F(DiplomatsTest, AComputerDiplomatStealsFromADrawnStart) {
    struct Case {
        int16_t start;
        int16_t stolen;
    };
    // The owner knows 5 and 20 (and 9, which the thief knows too).
    for (const Case &c : {Case{10, 20}, Case{30, 5}, Case{5, 5}, Case{21, 5}}) {
        SCOPED_TRACE(c.start);
        // A theft leaves the thief with the advance and the city marked as robbed, and either
        // would change the next row, so each row gets a new world.
        restart();
        name_nations();
        watch(FR_GiveAdvance, {2, 2, 2});
        watch(FR_DeleteUnit, {2, 2});
        cities();
        learn(kOwner, 5);
        learn(kOwner, 9);
        learn(kOwner, 20);
        learn(kComputer, 9);
        const int16_t u = diplomat(kComputer);
        g_randSeed = seed_for({{72, c.start}});
        forget_calls();
        call_c(kSite, DiplomatEntersCity, kCity, kComputer, u);
        // Exactly one draw: a start that hits nothing useful leads to a search, not to another
        // draw.
        EXPECT_EQ(args_of("RandomBelow"), (std::vector<std::vector<int32_t>>{{72}}));
        EXPECT_EQ(args_of("GiveAdvance"),
                  (std::vector<std::vector<int32_t>>{{kComputer, c.stolen, kOwner}}));
        ASSERT_EQ(dialogs_.size(), 1u);
        EXPECT_EQ(dialogs_[0],
                  (Dialog{plural(kComputer) + text(0x4081) + entry(130, c.stolen) + text(0x4089), 0,
                          80, 80}));
        // The bit 0x20 marks the city as robbed. It greys theft in the human's menu and turns the
        // next computer diplomat to sabotage.
        EXPECT_EQ(g_cities[kCity].status() & 0x20, 0x20);
        EXPECT_TRUE(deleted(kComputer, u));
    }
}

// The first draw, below 2, chooses: 0 the production, 1 an improvement. With no shields in stock
// even a 0 leads to the improvements. There, draws below 24 are repeated until one names an
// improvement that the city has and that is not the palace; after 99 misses the production is hit
// after all.
TEST_F(DiplomatsTest, AComputerDiplomatSabotagesWhereNothingIsLeftToSteal) {
    struct Case {
        const char *what;
        uint32_t improvements;
        int16_t shields;
        std::vector<std::pair<int16_t, int16_t>> draws;  // after the theft's
        // Draw n stands for bit n: a 3 removes 0x08, so 0x0F becomes 0x07. The message takes its
        // name from entry n + 1 of list 131, hence the 4. A draw of 0 is the palace and counts as
        // a miss.
        uint32_t improvements_after;
        std::string first;  // what the message names
        int draw_count;
    };
    cities();
    const int16_t production = 4;
    // The names are copied into strings here, so they stay valid when a row restarts the world.
    const Case cases[] = {
        {"production on the first draw", 0x0F, 9, {{2, 0}}, 0x0F, entry(132, production), 1},
        {"an improvement after a miss",
         0x0F,
         9,
         {{2, 1}, {24, 0}, {24, 3}},
         0x07,
         entry(131, 4),
         3},
        {"no shields: an improvement", 0x09, 0, {{2, 0}, {24, 5}, {24, 3}}, 0x01, entry(131, 4), 3},
        // Only the palace: 99 draws of 24, then the production.
        {"only the palace", 0x01, 0, {{2, 0}}, 0x01, entry(132, production), 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        name_nations();
        watch(FR_DeleteUnit, {2, 2});
        cities(c.improvements);
        g_cities[kCity].shieldStock() = c.shields;
        g_cities[kCity].production() = production;
        // With this bit set no draw below 72 is made for a theft; in the first row the one
        // recorded draw is the choice below 2.
        g_cities[kCity].status() = 0x20;  // robbed already
        const int16_t u = diplomat(kComputer);
        // seed_for tries seeds without an upper limit, so a row may list just draws that the
        // generator can really give. The last row needs its first draw alone: with nothing but the
        // palace, whatever is drawn below 24 misses.
        g_randSeed = seed_for(c.draws);
        forget_calls();
        call_c(kSite, DiplomatEntersCity, kCity, kComputer, u);
        EXPECT_EQ(static_cast<int>(args_of("RandomBelow").size()), c.draw_count);
        EXPECT_EQ(g_cities[kCity].improvements(), c.improvements_after);
        // Unchanged improvements mean that the production was hit, which empties the stock; a lost
        // improvement leaves the shields as they were.
        EXPECT_EQ(g_cities[kCity].shieldStock(),
                  c.improvements_after == c.improvements ? 0 : c.shields);
        const std::string after =
            c.first.substr(0) == entry(132, production) ? text(0x40B0) : text(0x40A4);
        ASSERT_EQ(dialogs_.size(), 1u);
        EXPECT_EQ(
            dialogs_[0],
            (Dialog{c.first + after + text(0x40C7) + city_name(kCity) + text(0x40CB), 0, 80, 80}));
        EXPECT_TRUE(deleted(kComputer, u));
    }
}

// Bit n of the mask greys choice n: 0x01 the embassy, 0x04 the theft, 0x10 the revolt. A barbarian
// city gives 0x21, the embassy and the meeting with the leader (choices 0 and 5).
TEST_F(DiplomatsTest, TheMissionMenuGreysWhatCannotBeDone) {
    struct Case {
        const char *what;
        int16_t owner;
        bool embassy, stolen, palace;
        int16_t mask;
    };
    const Case cases[] = {
        {"nothing greyed", kOwner, false, false, false, 0x00},
        {"embassy held", kOwner, true, false, false, 0x01},
        {"robbed already", kOwner, false, true, false, 0x04},
        {"the capital", kOwner, false, false, true, 0x10},
        {"a barbarian city", 0, false, false, false, 0x21},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        menu_options.clear();
        dialogs_.clear();
        cities(c.palace ? 0x01 : 0);
        g_cities[kCity].owner() = static_cast<int8_t>(c.owner);
        // The status and the word below are written in full for each row, because the world is not
        // restarted here.
        g_cities[kCity].status() = c.stolen ? 0x20 : 0;
        // 0x40 is the embassy and 0x01 the contact, without the treaty bit.
        g_diplomacyStatus[kHuman][c.owner] = c.embassy ? 0x41 : 0x01;
        const int16_t u = diplomat(kHuman);
        answers = {6};  // the choice that does nothing
        call_c(kSite, DiplomatEntersCity, kCity, int16_t{kHuman}, u);
        ASSERT_EQ(menu_options.size(), 1u);
        // The kit notes the two values before it puts the answer in, so this 6 is the game's own
        // first selection and not the one queued above.
        EXPECT_EQ(menu_options[0], (std::pair<int16_t, int16_t>{c.mask, 6}));
        ASSERT_EQ(dialogs_.size(), 1u);
        EXPECT_EQ(dialogs_[0].text,
                  adjective(kHuman) + text(0x3FF6) + city_name(kCity) + text(0x400C));
        // The diplomat stays, its goto order ended.
        EXPECT_EQ(g_units[kHuman][u].type(), kDiplomat);
        EXPECT_EQ(g_units[kHuman][u].gotoX(), 0xFF);
        // The diplomat survives this choice and would otherwise still stand in the city when the
        // next row places its own.
        call_c(kSite, DeleteUnit, int16_t{kHuman}, u);
    }
}

// Embassy, investigation and theft use up the diplomat; the meeting with the leader takes its
// remaining moves instead.
TEST_F(DiplomatsTest, TheHumansMissions) {
    // The one advance that the owner has over the human, so the theft brings 30 wherever its
    // search starts and no seed is needed.
    learn(kOwner, 30);
    struct Case {
        const char *what;
        int16_t choice;
        bool spent;
        std::vector<std::string> doubles;  // the other rooms' calls, in order
    };
    const Case cases[] = {
        {"embassy", 0, true, {"ShowZanDossier"}},
        {"investigate", 1, true, {"ShowCityScreen"}},
        {"steal", 2, true, {}},
        {"meet the leader", 5, false, {"HoldDiplomaticAudience"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cities();
        g_diplomacyStatus[kHuman][kOwner] = 0x01;
        const int16_t u = diplomat(kHuman);
        // Moves are given first so that the 0 checked after the meeting comes from the mission.
        g_units[kHuman][u].movesLeft() = 3;
        answers = {c.choice};
        forget_calls();
        call_c(kSite, DiplomatEntersCity, kCity, int16_t{kHuman}, u);
        EXPECT_EQ(deleted(kHuman, u), c.spent);
        std::vector<std::string> doubles;
        for (const GameCall &call : recent())
            if (call.name == "ShowZanDossier" || call.name == "ShowCityScreen" ||
                call.name == "HoldDiplomaticAudience")
                doubles.push_back(call.name);
        EXPECT_EQ(doubles, c.doubles);
        if (c.choice == 0) {
            EXPECT_EQ(g_diplomacyStatus[kHuman][kOwner], 0x41);
            EXPECT_EQ(args_of("ShowZanDossier"), (std::vector<std::vector<int32_t>>{{kOwner}}));
        }
        if (c.choice == 1) {
            EXPECT_EQ(args_of("ShowCityScreen"),
                      (std::vector<std::vector<int32_t>>{{kOwner, kCity}}));
        }
        if (c.choice == 2) {
            EXPECT_EQ(args_of("GiveAdvance"),
                      (std::vector<std::vector<int32_t>>{{kHuman, 30, kOwner}}));
            EXPECT_EQ(g_cities[kCity].status() & 0x20, 0x20);
        }
        if (c.choice == 5) {
            // The leader, the city's square and a last argument of 1, where the contact of two
            // units passes 0.
            EXPECT_EQ(args_of("HoldDiplomaticAudience"),
                      (std::vector<std::vector<int32_t>>{{kOwner, 40, 20, 1}}));
            EXPECT_EQ(g_units[kHuman][u].movesLeft(), 0);
            call_c(kSite, DeleteUnit, int16_t{kHuman}, u);
        }
        // The theft leaves the bit 0x20 behind, and the rows share one world.
        g_cities[kCity].status() = 0;
    }
}

// The search still makes its draw but finds nothing in the whole round. The human then gets a
// second dialog, keeps the diplomat, and the city is not marked as robbed.
TEST_F(DiplomatsTest, ATheftWithNothingToStealKeepsTheHumansDiplomat) {
    cities();
    const int16_t u = diplomat(kHuman);
    answers = {2};
    call_c(kSite, DiplomatEntersCity, kCity, int16_t{kHuman}, u);
    EXPECT_EQ(args_of("RandomBelow"), (std::vector<std::vector<int32_t>>{{72}}));
    EXPECT_FALSE(deleted(kHuman, u));
    ASSERT_EQ(dialogs_.size(), 2u);
    EXPECT_EQ(dialogs_[1].text, text(0x408B));
    EXPECT_EQ(g_cities[kCity].status() & 0x20, 0);
}

// The price is the owner's gold plus 1000, divided by the distance to the capital plus 3, times
// the city's size: (500 + 1000) / (2 + 3) x 8 = 2400. Disorder halves it, and the limit of 32767
// comes after the halving: 62000 / 2 = 31000 stays below it, while a limit applied first would
// give 16383.
TEST_F(DiplomatsTest, TheRevoltsPrice) {
    struct Case {
        const char *what;
        int16_t treasury;  // the owner's
        bool disorder;
        bool near;  // one square from the capital instead of two
        int16_t cost;
    };
    const Case cases[] = {
        {"(1500 / 5) x 8", 500, false, false, 2400},
        {"in disorder", 500, true, false, 1200},
        // 31000 / 4 x 8 = 62000: the dearest price instead of a negative one.
        {"a rich owner", 30000, false, true, 32767},
        {"a rich owner, in disorder", 30000, true, true, 31000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        name_nations();
        watch(FR_TransferCityByRevolt, {2, 2});
        cities();
        if (c.near) g_cities[kCapital].x() = 41;
        g_cities[kCity].status() = c.disorder ? 0x01 : 0x00;
        g_treasury[kOwner] = c.treasury;
        // This covers the two lower prices but neither 31000 nor 32767, so the table has both
        // kinds of offer.
        g_treasury[kHuman] = 30000;
        const int16_t u = diplomat(kHuman);
        answers = {4, 0};  // incite, then refuse
        call_c(kSite, DiplomatEntersCity, kCity, int16_t{kHuman}, u);
        ASSERT_EQ(dialogs_.size(), 2u);
        // The text at 0x40F1 is added just when the human can pay. With no treaty between the two
        // nations the extra text at 0x410B, seen in the next test, stays away.
        EXPECT_EQ(dialogs_[1].text, text(0x40CD) + city_name(kCity) + text(0x40DC) +
                                        std::to_string(c.cost) + text(0x40EF) +
                                        (30000 >= c.cost ? text(0x40F1) : std::string{}));
        EXPECT_EQ(g_treasury[kHuman], 30000);
        EXPECT_TRUE(args_of("TransferCityByRevolt").empty());
    }
}

// Choice 1 pays 2400 and breaks the treaty; choice 2 pays 4800 and keeps it. The human's 5000
// covers both.
TEST_F(DiplomatsTest, ARevoltPaidOnceEndsTheTreatyTwiceKeepsIt) {
    for (int16_t choice : {1, 2}) {
        SCOPED_TRACE(choice);
        restart();
        name_nations();
        watch(FR_TransferCityByRevolt, {2, 2});
        watch(FR_DeleteUnit, {2, 2});
        cities();
        g_treasury[kOwner] = 500;
        g_treasury[kHuman] = 5000;
        set_both(kHuman, kOwner, 0x03);
        const int16_t u = diplomat(kHuman);
        answers = {4, choice};
        // The capture that follows the revolt moves the city's plunder, at
        // most the owner's 500.
        const int16_t plunder = static_cast<int16_t>(
            std::min<uint32_t>(call_c(kSite, GetCityPlunderGold, kCity) & 0xFFFF, 500));
        // The amount is asked for before the mission, while the city still has its old owner. It
        // must not be 0, or the two treasury checks would pass without any plunder moving.
        ASSERT_GT(plunder, 0);
        forget_calls();
        call_c(kSite, DiplomatEntersCity, kCity, int16_t{kHuman}, u);
        // At least two and not exactly two, since the capture that follows may show messages of
        // its own.
        ASSERT_GE(dialogs_.size(), 2u);
        EXPECT_EQ(dialogs_[1].text, text(0x40CD) + city_name(kCity) + text(0x40DC) + "2400" +
                                        text(0x40EF) + text(0x40F1) + text(0x410B));
        EXPECT_EQ(g_treasury[kHuman], 5000 - 2400 * choice + plunder);
        EXPECT_EQ(g_treasury[kOwner], 500 - plunder);
        EXPECT_EQ(args_of("TransferCityByRevolt"),
                  (std::vector<std::vector<int32_t>>{{kCity, kHuman}}));
        EXPECT_EQ(g_cities[kCity].owner(), kHuman);
        EXPECT_TRUE(deleted(kHuman, u));
        // The cheated owner gets 0x08 on top of the contact bit, the mark that stops later talks;
        // the human's own word just loses the treaty.
        EXPECT_EQ(g_diplomacyStatus[kOwner][kHuman], choice == 1 ? 0x09 : 0x03);
        EXPECT_EQ(g_diplomacyStatus[kHuman][kOwner], choice == 1 ? 0x01 : 0x03);
    }
}

TEST_F(DiplomatsTest, TheCapitalCannotRevolt) {
    // The city's record lies on its capital's square: distance 0.
    cities();
    g_cities[kCapital].x() = 40;
    const int16_t u = diplomat(kHuman);
    answers = {4};
    call_c(kSite, DiplomatEntersCity, kCity, int16_t{kHuman}, u);
    // Only the mission menu appeared: at distance 0 no price is named, and the diplomat is kept.
    EXPECT_EQ(dialogs_.size(), 1u);
    EXPECT_FALSE(deleted(kHuman, u));
}

// The capital stands two squares from the unit. A computer nation pays without a dialog if it has
// the gold; the human is told the price and his own gold, and is given the choice if he can pay.
TEST_F(DiplomatsTest, ABribesPrice) {
    constexpr int16_t kVictim = 5;
    put_city(kCapital, kVictim, 42, 20, 3, 0x01);
    struct Case {
        const char *what;
        int16_t type;
        int16_t treasury;  // the victim's
        int16_t briber;
        int16_t briber_gold;
        int16_t answer;
        bool bought;
    };
    const int16_t cost_word = g_unitTypes[1].cost();
    const int16_t settlers_word = g_unitTypes[0].cost();
    // For a victim with 250 gold this is (250 + 750) / 4 = 250 times the unit's cost word, halved
    // for types other than 0. The division comes first and drops its remainder: 30750 / 4 counts
    // as 7687. The 32-bit values keep the product from overflowing before the limit is applied.
    auto price = [](int32_t gold, int32_t word, bool half) {
        int32_t p = (gold + 750) / 4 * word;
        if (half) p /= 2;
        return p > 32767 ? 32767 : p;
    };
    const Case cases[] = {
        {"the human buys", 1, 250, kHuman, 30000, 1, true},
        {"the human refuses", 1, 250, kHuman, 30000, 0, false},
        {"settlers cost double", 0, 250, kHuman, 30000, 1, true},
        {"a rich victim", 1, 30000, kHuman, 30000, 1, true},
        {"a computer that can pay", 1, 250, kComputer, 30000, 0, true},
        {"a computer that cannot", 1, 250, kComputer, 100, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs_.clear();
        g_humanPlayer = kHuman;
        g_treasury[kVictim] = c.treasury;
        g_treasury[c.briber] = c.briber_gold;
        const int16_t v = place(kVictim, c.type, 40, 20);
        // A computer nation opens no dialog and so leaves its answer unused; assigning replaces it
        // for the next row.
        answers = {c.answer};
        forget_calls();
        call_c(kSite, DiplomatBribeUnit, kVictim, v, c.briber);
        const int32_t cost =
            price(c.treasury, c.type == 0 ? settlers_word : cost_word, c.type != 0);
        const bool offered = c.briber_gold >= cost;
        // The human's purchase also depends on the price, which rests on the unit's cost word in
        // the game's table, so his rows are corrected here by what he can afford. For a computer
        // nation the table's own value stands.
        const bool bought = c.bought && (c.briber != kHuman || offered);
        if (c.briber == kHuman) {
            ASSERT_GE(dialogs_.size(), 1u);
            EXPECT_EQ(dialogs_[0].text, adjective(kVictim) + text(0x411F) + entry(132, c.type) +
                                            text(0x4121) + std::to_string(cost) + text(0x4133) +
                                            std::to_string(c.briber_gold) + text(0x4141) +
                                            (offered ? text(0x4143) : std::string{}));
        } else {
            EXPECT_TRUE(dialogs_.empty());
        }
        EXPECT_EQ(g_treasury[c.briber], bought ? c.briber_gold - cost : c.briber_gold);
        EXPECT_EQ(g_units[kVictim][v].type(), bought ? 0xFF : c.type);
        if (bought) {
            // The bought unit is a new one in whatever slot was free, so it is looked for by type
            // and square among the briber's 128 slots.
            bool found = false;
            for (int16_t w = 0; w < 128; ++w) {
                const UnitRecord r = g_units[c.briber][w];
                if (r.type() != c.type || r.x() != 40 || r.y() != 20) continue;
                found = true;
                // The former owner must go on seeing the unit that has changed sides.
                EXPECT_NE(r.seenBy() & (1 << kVictim), 0);
                call_c(kSite, DeleteUnit, c.briber, w);
            }
            EXPECT_TRUE(found);
        } else {
            // A unit left on the square would make a stack with the next row's unit, and a stack
            // cannot be bribed.
            call_c(kSite, DeleteUnit, kVictim, v);
        }
    }
}

// A second unit of the same nation on the square is enough: the unit keeps its owner and the
// briber his gold.
TEST_F(DiplomatsTest, AStackCannotBeBribed) {
    const int16_t v = place(kOwner, 1, 40, 20);
    place(kOwner, 2, 40, 20);
    g_treasury[kComputer] = 30000;
    call_c(kSite, DiplomatBribeUnit, kOwner, v, kComputer);
    EXPECT_EQ(g_units[kOwner][v].type(), 1);
    EXPECT_EQ(g_treasury[kComputer], 30000);
}

// The pause after the report waits for the game's 5 ms clock to count it
// down, so the clock runs as the game starts it.
TEST_F(DiplomatsTest, TheHumanHearsOfHisUnitBribed) {
    // An assertion, because without the timer the pause would not end and the test would hang.
    ASSERT_NE(w16_SetTimer(0, 1, 5, FR_TimerProc.address), 0);
    watch(FR_DelayTimerTicks, {2});
    watch(FR_CreateUnit, {2, 2, 2, 2});
    put_city(kCapital, kHuman, 42, 20, 3, 0x01);
    g_treasury[kComputer] = 30000;
    g_treasury[kHuman] = 250;
    const int16_t v = place(kHuman, 1, 40, 20);
    forget_calls();
    call_c(kSite, DiplomatBribeUnit, int16_t{kHuman}, v, kComputer);
    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(dialogs_[0], (Dialog{adjective(kHuman) + text(0x4153) + entry(132, 1) + text(0x4155) +
                                       plural(kComputer) + text(0x4166),
                                   0, 80, 40}));
    EXPECT_EQ(args_of("CenterMapViewOn"), (std::vector<std::vector<int32_t>>{{kHuman, 40, 20}}));
    // The report comes before the unit changes sides; the pause ends it all.
    const std::set<std::string> watched = {"CenterMapViewOn", "DeleteUnit", "CreateUnit",
                                           "DelayTimerTicks"};
    // The records hold other calls as well, so the four of interest are picked out in the order in
    // which they were made.
    std::vector<GameCall> order;
    for (const GameCall &c : recent())
        if (watched.count(c.name) != 0) order.push_back(c);
    EXPECT_EQ(order, (std::vector<GameCall>{{"CenterMapViewOn", {kHuman, 40, 20}},
                                            {"DeleteUnit", {kHuman, static_cast<uint32_t>(v)}},
                                            {"CreateUnit", {kComputer, 1, 40, 20}},
                                            {"DelayTimerTicks", {30}}}));
    // The pause has been counted down to its end before the call returns.
    EXPECT_EQ(g_delayTicks, 0);
    EXPECT_EQ(g_units[kHuman][v].type(), 0xFF);
    // A unit of type 1 costs half: (250 + 750) / 4 = 250 times its cost word, divided by 2, taken
    // from the briber's 30000.
    EXPECT_EQ(g_treasury[kComputer], 30000 - (250 + 750) / 4 * g_unitTypes[1].cost() / 2);
}

}  // namespace diplomats_test_cpp
