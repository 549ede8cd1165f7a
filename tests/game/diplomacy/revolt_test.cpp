// A city changing sides in a revolt: the new owner's sight around it, the
// report to the human, the old owner's units in and next to it, and the
// quiet capture.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "tests/game/diplomacy/diplomacy_kit.h"

namespace revolt_test_cpp {

using namespace gv;

constexpr int16_t kCity = 0;
constexpr int16_t kFarCity = 7;

class RevoltTest : public DiplomacyKit {
  protected:
    void SetUp() override {
        DiplomacyKit::SetUp();
        name_nations();
        // The turn kit's settler of every nation (for the computer's
        // analysis) is no part of a revolt's world, whose tests follow each
        // unit and each seen square of the nations concerned.
        remove_all_units();
        for (int x = 0; x < 80; ++x)
            for (int y = 0; y < 50; ++y) set_seen(x, y, 0);
        forget_calls();
    }
    void city(int16_t owner, int x, int y) {
        put_city(kCity, owner, x, y, 5);
        g_cities[kCity].nameIndex() = 3;
        // Another city of the old owner's far away: the nation lives on
        // after the capture.
        put_city(kFarCity, owner, 50, 40, 2);
    }
};

TEST_F(RevoltTest, TheNewOwnerSeesAroundTheCityAcrossTheEdge) {
    constexpr int16_t kNew = 3;
    city(2, 0, 1);
    // The squares the new owner saw before (around the kit's settler).
    std::set<std::pair<int, int>> seen_before;
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 50; ++y)
            if ((seen(x, y) & (1 << kNew)) != 0) seen_before.insert({x, y});
    call_c(kSite, TransferCityByRevolt, kCity, kNew);
    std::set<std::pair<int, int>> want{{0, 1}};
    for (int i = 0; i < 20; ++i) {
        const int x = (g_cityRadiusDX[i] + 80) % 80;
        const int y = 1 + g_cityRadiusDY[i];
        if (y >= 0 && y < 50) want.insert({x, y});
    }
    std::set<std::pair<int, int>> seen_by_new;
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 50; ++y)
            if ((seen(x, y) & (1 << kNew)) != 0 && seen_before.count({x, y}) == 0)
                seen_by_new.insert({x, y});
    EXPECT_EQ(seen_by_new, want);
    EXPECT_TRUE(want.count({79, 1}) == 1) << "the radius reaches across the western edge";
    // A revolt between two computer nations without the human's embassy
    // shows nothing.
    EXPECT_TRUE(dialogs_.empty());
    EXPECT_EQ(g_cities[kCity].owner(), kNew);
    EXPECT_EQ(occupancy(0, 1) & 7, kNew);
}

TEST_F(RevoltTest, TheHumanHearsWhenConcerned) {
    struct Case {
        const char *what;
        int16_t old_owner, new_owner;
        uint8_t human_seen;
        bool embassy;
        bool shown;
        // The capture that follows tells of it again through the embassy,
        // and keeps a city the human loses in the map's view.
        bool embassy_report;
        size_t centred;
    };
    const Case cases[] = {
        {"the human loses a city", kHuman, 3, 1, false, true, false, 2},
        {"to the barbarians", kHuman, 0, 1, false, true, false, 2},
        {"the human gains a city unseen", 3, kHuman, 0, false, true, false, 1},
        {"through an embassy, unseen", 2, 3, 0, true, true, true, 0},
        {"no embassy", 2, 3, 1, false, false, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs_.clear();
        forget_calls();
        city(c.old_owner, 30, 20);
        set_seen(30, 20, static_cast<uint8_t>(c.human_seen << kHuman));
        g_diplomacyStatus[kHuman][2] = c.embassy ? 0x40 : 0;
        call_c(kSite, TransferCityByRevolt, kCity, c.new_owner);
        if (!c.shown) {
            EXPECT_TRUE(dialogs_.empty());
        } else {
            ASSERT_EQ(dialogs_.size(), c.embassy_report ? 2u : 1u);
            std::string want = plural(c.old_owner);
            if (c.new_owner != 0)
                want += text(0x4182) + city_name(kCity) + text(0x4198) + adjective(c.new_owner) +
                        text(0x419A);
            else
                want += text(0x4168) + city_name(kCity);
            EXPECT_EQ(dialogs_[0].text, want);
            EXPECT_EQ(dialogs_[0].x, 100);
            EXPECT_EQ(dialogs_[0].y, 32);
            if (c.embassy_report) {
                EXPECT_EQ(dialogs_[1].text, text(0x070F) + plural(c.new_owner) + text(0x071E) +
                                                adjective(c.old_owner) + text(0x073A) +
                                                city_name(kCity) + text(0x0744));
            }
        }
        EXPECT_EQ(args_of("CenterMapViewOn").size(), c.centred);
        set_seen(30, 20, 0);
    }
}

TEST_F(RevoltTest, TheOldOwnersUnitsInAndNextToTheCityChangeSides) {
    constexpr int16_t kOld = 2;
    constexpr int16_t kNew = 5;
    city(kOld, 0, 10);
    put_city(1, kOld, 79, 10, 3);  // a neighbouring city of the old owner
    const int16_t in_city = place(kOld, 1, 0, 10, 0x08);
    const int16_t beside = place(kOld, 2, 1, 11);
    const int16_t in_own_city = place(kOld, 3, 79, 10);
    const int16_t farther = place(kOld, 4, 2, 10);
    ASSERT_EQ(g_units[kOld][farther].homeCity(), kCity);
    // The new owner's units before the revolt (the kit's settler).
    std::vector<bool> before(128);
    for (int16_t u = 0; u < 128; ++u) before[u] = g_units[kNew][u].type() != 0xFF;
    call_c(kSite, TransferCityByRevolt, kCity, kNew);
    EXPECT_EQ(g_units[kOld][in_city].type(), 0xFF);
    EXPECT_EQ(g_units[kOld][beside].type(), 0xFF);
    EXPECT_EQ(g_units[kOld][in_own_city].type(), 3);
    // Farther away it stays the old owner's, and the capture that follows
    // deletes it with the city's other supported units.
    EXPECT_EQ(g_units[kOld][farther].type(), 0xFF);
    std::vector<std::pair<int, int>> got;  // (type, x)
    for (int16_t u = 0; u < 128; ++u) {
        const UnitRecord r = g_units[kNew][u];
        if (r.type() == 0xFF || before[u]) continue;
        got.push_back({r.type(), r.x()});
        EXPECT_EQ(r.homeCity(), kCity);
        EXPECT_NE(r.seenBy() & (1 << kOld), 0);
        EXPECT_EQ(r.flags(), 0) << "no flags of the old unit";
    }
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{1, 0}, {2, 1}}));
    EXPECT_EQ(occupancy(1, 11) & 7, kNew);
}

TEST_F(RevoltTest, TheCaptureIsQuietAndTheOptionsComeBack) {
    const int16_t level = static_cast<int16_t>(facts().num("turn.revolt_keep_animations"));
    ASSERT_EQ(g_revoltKeepAnimationsLevel, level);
    city(2, 30, 20);
    g_gameOptions = 0x18;
    call_c(kSite, TransferCityByRevolt, kCity, int16_t{3});
    ASSERT_EQ(at_capture.size(), 1u);
    EXPECT_EQ(at_capture[0].first, 1);
    EXPECT_EQ(at_capture[0].second, level <= 1 ? 0x10 : 0x18);
    EXPECT_EQ(args_of("CaptureCity"), (std::vector<std::vector<int32_t>>{{3, kCity, 1}}));
    EXPECT_EQ(g_cityDefectionInProgress, 0);
    EXPECT_EQ(g_gameOptions, 0x18);
}

}  // namespace revolt_test_cpp
