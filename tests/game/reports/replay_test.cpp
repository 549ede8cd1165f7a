// The replay log and the replay: records appended up to the log's limit,
// every kind of record played back into the text export, the export's map,
// the replay's city table and territory, damaged logs played without harm,
// and the export whose file cannot be made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/user/queue.h"
#include "rt/rt_string.h"
#include "tests/game/dialog_kit.h"
#include "tests/game/reports/report_kit.h"

using namespace gv;

namespace replay_test_cpp {

constexpr int16_t kHuman = 1;
constexpr int16_t kTextMode = 3;
constexpr int16_t kSilentMode = 4;

class ReplayTest : public ReportKit {
  protected:
    void SetUp() override {
        ReportKit::SetUp();
        g_humanPlayer = kHuman;
        g_altZanSetMask = 0;
        for (int16_t n = 0; n < 8; ++n) g_playerZanId[n] = n;
        g_replayLogLength = 0;
        g_gameTurn = 0;
    }
    void event(int16_t turn, int16_t kind, std::vector<int16_t> p) {
        g_gameTurn = turn;
        p.resize(4);
        call_c(kSite, AddReplayEvent, kind, static_cast<int16_t>(p.size() > 4 ? 4 : count_of(kind)),
               p[0], p[1], p[2], p[3]);
    }
    static int16_t count_of(int16_t kind) {
        switch (kind) {
            case 1:
            case 9:
            case 12:
                return 4;
            case 2:
            case 3:
                return 1;
            case 5:
            case 6:
            case 8:
            case 10:
            case 13:
                return 2;
            case 11:
                return 3;
            default:
                return 0;
        }
    }
    // The export file opened as the menu opens it.
    void open_export() {
        const uint32_t file_ref = g_replayFile.addr;
        call_c(kSite, MakeFileSpec, put_text("HISTORY.TXT"), file_ref);
        files["HISTORY.TXT"] = {};
        ASSERT_EQ(call_c(kSite, OpenFileSpec, file_ref, int16_t(0x8004), g_replayFileHandle.addr),
                  0);
    }
    std::string exported_at(const std::string &path) const {
        const std::vector<uint8_t> &b = files.at(path);
        return std::string(b.begin(), b.end());
    }
    std::string exported() const {
        const std::vector<uint8_t> &b = files.at("HISTORY.TXT");
        return std::string(b.begin(), b.end());
    }
    static std::string plural_of_tribe(int tribe) { return list_entry(149, tribe); }
    static std::string adjective_of_tribe(int tribe) { return list_entry(148, tribe); }
    static std::string upper(std::string s) {
        for (char &c : s)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return s;
    }
    static std::string date(int turn) {
        const int year = turn <= 250 ? 20 * turn - 4000 : 10 * turn - 1500;
        return std::to_string(std::abs(year)) +
               fact_text(year < 0 ? "replay.era_before" : "replay.era_after") +
               fact_text("replay.date_end");
    }
};

struct LogCase {
    int16_t length, count;
    bool appended;
    int16_t new_length;
};

TEST_F(ReplayTest, RecordsAreAppendedWhileTheyFitInto4095Bytes) {
    const LogCase cases[] = {
        {4092, 2, false, 4092}, {4092, 0, true, 4094}, {4091, 2, true, 4095},
        {0, 4, true, 6},        {10, 6, true, 16},     {4095, 0, false, 4095},
    };
    for (const LogCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " + " + std::to_string(c.count));
        g_replayLogLength = c.length;
        for (int i = 0; i < 8; ++i) g_replayLog[c.length + i] = 0xEE;
        g_gameTurn = 0x123;
        call_c(kSite, AddReplayEvent, int16_t{5}, c.count, int16_t{0x107}, int16_t{0x2A},
               int16_t{3}, int16_t{4});
        EXPECT_EQ(g_replayLogLength, c.new_length);
        if (!c.appended) {
            EXPECT_EQ(g_replayLog[c.length].get(), 0xEE);
            continue;
        }
        EXPECT_EQ(g_replayLog[c.length].get(), 0x51);
        EXPECT_EQ(g_replayLog[c.length + 1].get(), 0x23);
        const uint8_t payload[] = {0x07, 0x2A, 3, 4};
        const int n = std::min<int>(c.count, 4);
        for (int i = 0; i < n; ++i) EXPECT_EQ(g_replayLog[c.length + 2 + i].get(), payload[i]);
        EXPECT_EQ(g_replayLog[c.length + 2 + n].get(), 0xEE);
    }
}

TEST_F(ReplayTest, ATurnAbove4095LeavesTheKindAlone) {
    g_gameTurn = 0x1001;
    call_c(kSite, AddReplayEvent, int16_t{5}, int16_t{0}, int16_t{0}, int16_t{0}, int16_t{0},
           int16_t{0});
    EXPECT_EQ(g_replayLog[0].get(), 0x50);
    EXPECT_EQ(g_replayLog[1].get(), 0x01);
}

TEST_F(ReplayTest, TheCalendarShortensItsSteps) {
    const std::pair<int16_t, int16_t> cases[] = {
        {0, -4000},  {1, -3980},  {200, 0},    {250, 1000}, {251, 1010}, {300, 1500},
        {301, 1505}, {350, 1750}, {351, 1752}, {400, 1850}, {401, 1851}, {500, 1950},
    };
    for (const auto &[turn, year] : cases) EXPECT_EQ(call_c(kSite, TurnToYear, turn), year) << turn;
}

TEST_F(ReplayTest, EveryKindOfRecordIsWrittenAndPlayedBackIntoTheExport) {
    open_replay_window();
    const int16_t human = kHuman;
    event(10, 1, {2, 5, 12, 14});       // nation 2 founds city 5
    event(12, 1, {human, 6, 40, 20});   // the human founds city 6
    event(20, 3, {2 * 16 + 4});         // peace between 2 and 4
    event(25, 2, {4 * 16 + 2});         // war between 4 and 2
    event(30, 5, {3, 7});               // nation 3 discovers advance 7
    event(31, 6, {4, 2});               // nation 4 builds unit type 2 first
    event(40, 8, {2, 3});               // nation 2 forms government 3
    event(45, 9, {3, 5, 12, 14});       // nation 3 captures city 5
    event(50, 10, {human, 4});          // the human raises ancient wonder 4
    event(52, 10, {2, 15});             // nation 2 raises wonder 15
    event(60, 11, {3, 1, 44});          // the human's summary: 3 cities, 300 people
    event(60, 12, {0x12, 0x30, 0, 0});  // the power order (shown only in slow mode)
    event(61, 4, {});                   // undescribed kinds read no payload
    event(62, 7, {});
    event(70, 13, {3, 2});            // nation 3 destroyed by nation 2
    event(75, 5, {3, 9});             // slot 3 now plays the other tribe of its pair
    event(251, 1, {255, 6, 40, 20});  // the human's city is razed
    open_export();
    g_replayMode = kTextMode;
    call_c(kSite, PlayReplay);

    const std::string human_plural = c_text(g_zanPluralNames[kHuman].addr);
    auto p = [](int tribe) { return plural_of_tribe(tribe); };
    const std::string city5 = city_name(5), city6 = city_name(6);
    std::string people;
    {
        mem_wr8(g_messageText.addr, 0);
        call_c(kSite, AppendPopulationText, int16_t{300});
        people = c_text(g_messageText.addr);
    }
    const std::vector<std::string> lines = {
        date(10) + p(2) + fact_text("replay.founded") + city5,
        upper(date(12) + human_plural + fact_text("replay.founded") + city6),
        date(20) + p(2) + fact_text("replay.peace") + p(4),
        date(25) + p(4) + fact_text("replay.war") + p(2),
        date(30) + p(3) + fact_text("replay.discovery") + list_entry(130, 7),
        date(31) + p(4) + fact_text("replay.first_unit") + list_entry(132, 2),
        date(40) + p(2) + fact_text("replay.government") + list_entry(141, 3),
        date(45) + p(3) + fact_text("replay.captured") + city5,
        upper(date(50) + human_plural + fact_text("replay.wonder") +
              fact_text("replay.wonder_ancient") + list_entry(131, 4 + 24)),
        date(52) + p(2) + fact_text("replay.wonder") + list_entry(131, 15 + 24),
        upper(date(60) + human_plural + fact_text("replay.summary_open") + "3" +
              fact_text("replay.summary_cities") + people + fact_text("replay.summary_people")),
        date(70) + adjective_of_tribe(3) + fact_text("replay.nation_destroyed") + p(2),
        date(75) + p(3 + 8) + fact_text("replay.discovery") + list_entry(130, 9),
        date(251) + city6 + fact_text("replay.destroyed"),
    };
    std::string expected_events;
    for (const std::string &l : lines) expected_events += l + "\n";
    const std::string text = exported();
    ASSERT_GE(text.size(), expected_events.size());
    EXPECT_EQ(text.substr(text.size() - expected_events.size()), expected_events);
    // The replay's city table: city 5 now nation 3's, city 6 razed.
    EXPECT_EQ(g_replayCityOwner[0], 3);
    EXPECT_EQ(g_replayCityX[0], 12);
    EXPECT_EQ(g_replayCityOwner[1], -1);
    // The tribes and names are the game's again afterwards.
    EXPECT_EQ(g_playerZanId[3], 3);
    EXPECT_EQ(c_text(g_zanPluralNames[3].addr), p(3));
}

TEST_F(ReplayTest, TheSlowReplayShowsThePowerOrderAndWaits) {
    open_replay_window();
    watch(FR_FlushInputEvents, {}, {}, [] { w16_queue_post(0, win16::WM_CHAR, ' ', 0); });
    std::vector<std::string> shown;
    watch(FR_ShowReplayLine, {},
          [&shown](const uint32_t *, int) { shown.push_back(c_text(g_messageText.addr)); });
    event(100, 12, {0x52, 0x07, 0x30, 0x01});
    g_replayMode = 2;
    call_c(kSite, PlayReplay);
    auto p = [](int tribe) { return plural_of_tribe(tribe); };
    auto odd = [&](int n, int t) {
        return std::to_string(n) + fact_text("replay.power_odd_open") + p(t) +
               fact_text("replay.power_odd_close");
    };
    auto even = [&](int n, int t) {
        return std::to_string(n) + fact_text("replay.power_even_open") + p(t) +
               fact_text("replay.power_even_close");
    };
    EXPECT_EQ(shown, (std::vector<std::string>{fact_text("replay.power_open") + odd(1, 5) +
                                               even(2, 2) + even(4, 7) + odd(5, 3) + even(8, 1)}));
    int waits = 0;
    for (const GameCall &g : calls())
        if (g.name == "WaitForKeyOrClick") ++waits;
    EXPECT_EQ(waits, 1);
}

TEST_F(ReplayTest, TheNormalReplayShowsTheCitiesPausingAfterEachAndAKeyStopsIt) {
    open_replay_window();
    std::vector<std::string> shown;
    bool key_after_second = false;
    watch(FR_ShowReplayLine, {}, {}, [&] {
        shown.push_back(c_text(g_messageText.addr));
        if (key_after_second && shown.size() == 2) {
            g_keyQueue[g_keyQueueCount] = ' ';
            g_keyQueueCount += 1;
        }
    });
    std::vector<int16_t> pauses;
    watch(FR_DelayTimerTicks, {2},
          [&pauses](const uint32_t *a, int) { pauses.push_back(static_cast<int16_t>(a[0])); });
    event(10, 1, {2, 5, 12, 14});  // shown, then a pause
    event(11, 5, {3, 7});          // not shown in the normal mode, no pause
    event(12, 3, {2 * 16 + 4});
    event(13, 9, {3, 5, 12, 14});  // shown, then a pause
    event(14, 1, {4, 6, 30, 30});
    g_replayMode = 1;
    call_c(kSite, PlayReplay);
    auto p = [](int tribe) { return plural_of_tribe(tribe); };
    const std::vector<std::string> all = {
        date(10) + p(2) + fact_text("replay.founded") + city_name(5),
        date(13) + p(3) + fact_text("replay.captured") + city_name(5),
        date(14) + p(4) + fact_text("replay.founded") + city_name(6),
    };
    EXPECT_EQ(shown, all);
    EXPECT_EQ(pauses, (std::vector<int16_t>{5, 5, 5}));
    // A key pressed while the second city is shown ends the replay after
    // that record.
    shown.clear();
    pauses.clear();
    g_keyQueueCount = 0;
    key_after_second = true;
    call_c(kSite, PlayReplay);
    EXPECT_EQ(shown, (std::vector<std::string>{all[0], all[1]}));
    EXPECT_EQ(pauses, (std::vector<int16_t>{5, 5}));
    EXPECT_EQ(g_replayCityOwner[0], 3);
    EXPECT_EQ(g_replayCityOwner[1], -1);
}

TEST_F(ReplayTest, TheExportMapMarksSitesCitiesAndNames) {
    // Land everywhere but column 0 (ocean). The name sites: name 2 with a
    // city standing on it, name 4 overlapped by name 5's mark, name 6 cut at
    // the line's end, name 8 in the last column (no name), name 9 on the
    // ocean (not marked), name 10 on name 11's square (the first one wins).
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 50; ++y) square(x, y).terrain = x == 0 ? 10 : 1;
    for (int n = 0; n < 256; ++n) {
        g_cityNameSiteX[n] = 0;
        g_cityNameSiteY[n] = 0;
    }
    const int sites[][3] = {{2, 10, 5},  {4, 30, 7}, {5, 33, 7},   {6, 75, 9},
                            {8, 79, 11}, {9, 0, 12}, {10, 40, 20}, {11, 40, 20}};
    for (const auto &s : sites) {
        g_cityNameSiteX[s[0]] = static_cast<uint8_t>(s[1]);
        g_cityNameSiteY[s[0]] = static_cast<uint8_t>(s[2]);
    }
    square(10, 5).improvements = 0x01;
    sync_world();
    open_export();
    call_c(kSite, WriteReplayMapText);
    const std::string text = exported();
    ASSERT_EQ(text.size(), 50u * 81);
    std::vector<std::string> rows(50, " " + std::string(79, '.') + "\r");
    auto put = [&rows](int x, int y, char mark, const std::string &name) {
        std::string &r = rows[static_cast<size_t>(y)];
        r[static_cast<size_t>(x)] = mark;
        for (size_t k = 0; k < name.size() && x + 1 + static_cast<int>(k) < 80; ++k)
            r[static_cast<size_t>(x) + 1 + k] = name[k];
    };
    put(10, 5, '*', city_name(2));
    put(30, 7, '+', city_name(4));
    put(33, 7, '+', city_name(5));
    put(75, 9, '+', city_name(6));
    put(79, 11, '+', "");
    put(40, 20, '+', city_name(10));
    for (int y = 0; y < 50; ++y)
        EXPECT_EQ(text.substr(static_cast<size_t>(y) * 81, 81), rows[static_cast<size_t>(y)])
            << "row " << y;
    ASSERT_GT(city_name(4).size(), 3u);
    ASSERT_GT(city_name(6).size(), 4u);
}

TEST_F(ReplayTest, TheCityTableFindsTheNearestOwnedCity) {
    for (int i = 0; i < 128; ++i) g_replayCityOwner[i] = -1;
    call_c(kSite, FindNearestReplayCity, int16_t{10}, int16_t{10});
    EXPECT_EQ(g_replayNearestCityDist, 999);
    call_c(kSite, AddReplayCity, int16_t{2}, int16_t{10}, int16_t{14});
    call_c(kSite, AddReplayCity, int16_t{3}, int16_t{14}, int16_t{10});
    call_c(kSite, AddReplayCity, int16_t{4}, int16_t{11}, int16_t{11});
    // Equal distances: the first slot.
    EXPECT_EQ(call_c(kSite, FindNearestReplayCity, int16_t{12}, int16_t{12}), 2);
    EXPECT_EQ(call_c(kSite, FindNearestReplayCity, int16_t{10}, int16_t{18}), 0);
    EXPECT_EQ(g_replayNearestCityDist, 4);
    call_c(kSite, SetReplayCityOwnerAt, int16_t{-1}, int16_t{11}, int16_t{11});
    EXPECT_EQ(call_c(kSite, FindNearestReplayCity, int16_t{12}, int16_t{12}), 0);
    // The freed slot is taken again first; no match changes nothing.
    call_c(kSite, AddReplayCity, int16_t{6}, int16_t{70}, int16_t{40});
    EXPECT_EQ(g_replayCityX[2], 70);
    call_c(kSite, SetReplayCityOwnerAt, int16_t{5}, int16_t{1}, int16_t{1});
    EXPECT_EQ(g_replayCityOwner[0], 2);
    // A full table drops the city.
    for (int i = 0; i < 128; ++i) g_replayCityOwner[i] = 1;
    call_c(kSite, AddReplayCity, int16_t{6}, int16_t{33}, int16_t{33});
    for (int i = 0; i < 128; ++i) EXPECT_NE(g_replayCityX[i], 33);
}

TEST_F(ReplayTest, TerritoryTakesTheCitysColourOnItsOwnBodyWithinFiveSquares) {
    // Two bodies of land: columns 20..29 (body 1) and 31..39 (body 2),
    // ocean between and around.
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 50; ++y) {
            square(x, y).terrain = (x >= 20 && x <= 39 && x != 30) ? 1 : 10;
            square(x, y).body = x < 30 ? 1 : 2;
        }
    sync_world();
    open_replay_window();
    // The colour tables as the start-up fills them.
    for (int i = 0; i < 16; ++i) g_egaToSystemColor[i] = static_cast<uint8_t>(10 + i);
    for (int n = 0; n < 8; ++n) g_zanLightColor[n] = static_cast<uint8_t>(40 + n);
    g_replayMode = 1;
    for (int i = 0; i < 128; ++i) g_replayCityOwner[i] = -1;
    call_c(kSite, AddReplayCity, int16_t{3}, int16_t{28}, int16_t{20});
    call_c(kSite, RedrawReplayTerritory, int16_t{28}, int16_t{20});
    const uint8_t light = g_zanLightColor[3];
    const uint8_t grey = g_egaToSystemColor[8];
    const uint8_t white = g_egaToSystemColor[15];
    EXPECT_EQ(port_pixel(g_replayPort.addr, 16 + 6 * 28 + 2, 16 + 6 * 20 + 2), white);
    EXPECT_EQ(port_pixel(g_replayPort.addr, 16 + 6 * 25 + 2, 16 + 6 * 22 + 2), light);
    // Across the water, on the other body: grey.
    EXPECT_EQ(port_pixel(g_replayPort.addr, 16 + 6 * 32 + 2, 16 + 6 * 20 + 2), grey);
    // The redrawn rows stop before y + 5: row 25 keeps what it had.
    EXPECT_NE(port_pixel(g_replayPort.addr, 16 + 6 * 28 + 2, 16 + 6 * 25 + 2), light);
    EXPECT_EQ(port_pixel(g_replayPort.addr, 16 + 6 * 28 + 2, 16 + 6 * 24 + 2), light);
}

TEST_F(ReplayTest, ALogLengthBeyondItsRoomIsReadOnlyTo4095Bytes) {
    for (int i = 0; i < 4160; i += 2) {
        g_replayLog[i] = 0x40;
        g_replayLog[i + 1] = 0x00;
    }
    g_replayLogLength = 32767;
    g_replayMode = kSilentMode;
    int years = 0;
    watch(FR_TurnToYear, {2}, [&years](const uint32_t *, int) { ++years; });
    call_c(kSite, PlayReplay);
    EXPECT_EQ(years, 2048);
}

TEST_F(ReplayTest, TheLogKeepsRoomInMemoryBeyondItsSavedBytes) {
    // A record begun at 4,094 (the last byte the length lets the reader
    // start at) reads up to four payload bytes after its two: the log's
    // room in memory reaches past them, as far as the game's data gives it.
    const uint32_t furthest_read = 4094 + 2 + 4;
    EXPECT_GE(g_replayLog.count, furthest_read);
    EXPECT_EQ(g_replayLog.count, static_cast<uint32_t>(facts().num("replay.log_bytes")));
}

TEST_F(ReplayTest, ADestroyedNationOutsideTheComputerSlotsChangesNoTribe) {
    open_conquest_hall();
    g_replayMode = kSilentMode;
    const uint16_t beyond = mem_rd16(fp_add(g_playerZanId.addr, 2 * 9));
    event(80, 13, {0, kHuman});
    event(81, 13, {9, kHuman});
    event(82, 13, {kHuman, 2});
    event(83, 13, {200, kHuman});
    event(84, 13, {5, kHuman});
    std::vector<int> reloaded;
    watch(FR_ReloadZanNamesForSlot, {2},
          [&reloaded](const uint32_t *a, int) { reloaded.push_back(static_cast<int16_t>(a[0])); });
    call_c(kSite, PlayReplay);
    std::vector<std::vector<uint32_t>> conquered;
    for (const GameCall &g : calls())
        if (g.name == "ShowConqueredZanLeader") conquered.push_back(g.args);
    EXPECT_EQ(conquered,
              (std::vector<std::vector<uint32_t>>{{5, static_cast<uint16_t>(20 * 84 - 4000)}}));
    // The start's reset and the end's reload (slots 2..7), and slot 5 once.
    std::vector<int> expected = {2, 3, 4, 5, 6, 7, 5, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(reloaded, expected);
    EXPECT_EQ(mem_rd16(fp_add(g_playerZanId.addr, 2 * 9)), beyond);
    for (int16_t n = 0; n < 8; ++n) EXPECT_EQ(g_playerZanId[n], n);
}

TEST_F(ReplayTest, ASilentReplayWhoseWindowFailsIsNotPlayed) {
    // No dialog class is registered: the replay's window cannot be opened.
    // The conquest's trophies are drawn into that window, so the forced
    // silent replay leaves the menu like any other.
    watch(FR_GR_DialogOpen, {2, 2, 4});
    watch(FR_ShowConqueredZanLeader, {2, 2});
    // Were it played, the menu would come once more, unforced.
    watch(FR_PlayReplay, {}, {}, [] { g_forceSilentReplay = 0; });
    watch(FR_FlushInputEvents, {}, {}, [] { w16_queue_post(0, win16::WM_CHAR, ' ', 0); });
    g_forceSilentReplay = 1;
    g_replayWindow = 0u;
    call_c(kSite, ChooseReplayModeAndOpenWindow);
    EXPECT_EQ(g_replayMode, 0);
    EXPECT_EQ(g_replayWindow.get(), 0u);
    bool opened = false;
    for (const GameCall &g : calls())
        if (g.name == "GR_DialogOpen") opened = true;
    EXPECT_TRUE(opened);
    event(70, 13, {3, kHuman});
    call_c(kSite, RunReplayMenu);
    for (const GameCall &g : calls()) {
        EXPECT_NE(g.name, "PlayReplay");
        EXPECT_NE(g.name, "ShowConqueredZanLeader");
    }
    g_forceSilentReplay = 0;
}

// The replay menu, its choices typed into the game's key queue when each
// menu comes up (the keyboard reader is not translated yet).
class ReplayMenuTest : public ReplayTest {
  protected:
    void SetUp() override {
        ReplayTest::SetUp();
        DialogKit::make_master_palette();
        DialogKit::register_dialog_class();
        // The menu's controls, as the start-up registers them.
        ASSERT_EQ(call_c(kSite, RegisterRandomControlClasses, g_hInstance.get()), 1);
        watch(FR_MenuZ, {4, 4, 2, 2, 2, 2, 4}, [this](const uint32_t *a, int) {
            menus.push_back(c_text(a[1]));
            ASSERT_FALSE(keys.empty());
            typed = keys.front();
            keys.erase(keys.begin());
        });
        watch(FR_ProcessKeyboardMessage, {4}, [this](const uint32_t *, int) {
            for (uint16_t k : typed) {
                g_keyQueue[g_keyQueueCount] = static_cast<int16_t>(k);
                g_keyQueueCount += 1;
            }
            typed.clear();
        });
        watch(FR_FlushInputEvents, {}, {}, [] { w16_queue_post(0, win16::WM_CHAR, ' ', 0); });
        watch(FR_PlayReplay, {});

        watch(FR_WriteReplayMapText, {});
        // A leader's name of more than eight characters with a space.
        call_c(kSite, rt_strcpy, g_leaderNames[kHuman].addr, put_text("Ab Cdefghij"));
        event(10, 1, {2, 5, 12, 14});
    }
    std::vector<std::vector<uint16_t>> keys;
    std::vector<uint16_t> typed;
    std::vector<std::string> menus;
};

TEST_F(ReplayMenuTest, TheTextExportWritesTheMapThenTheEvents) {
    keys = {{'w', '\r'}, {'l', '\r'}};
    call_c(kSite, RunReplayMenu);
    EXPECT_EQ(offered_name, "AbCdefg" + fact_text("replay.export_extension"));
    const std::string text = exported_at(chosen_path);
    const std::string line =
        date(10) + plural_of_tribe(2) + fact_text("replay.founded") + city_name(5) + "\n";
    ASSERT_EQ(text.size(), 50u * 81 + line.size());
    EXPECT_EQ(text.substr(50 * 81), line);
    EXPECT_EQ(menus.size(), 2u);
    std::vector<std::string> order;
    for (const GameCall &g : calls())
        if (g.name == "WriteReplayMapText" || g.name == "PlayReplay" || g.name == "CloseFileSpec")
            order.push_back(g.name);
    EXPECT_EQ(order,
              (std::vector<std::string>{"WriteReplayMapText", "PlayReplay", "CloseFileSpec"}));
    EXPECT_EQ(g_replayWindow.get(), 0u);
}

TEST_F(ReplayMenuTest, AnExportWhoseFileCannotBeMadeIsNotWritten) {
    const std::string menu = fact_text("replay.mode_menu");
    for (const bool create : {true, false}) {
        SCOPED_TRACE(create ? "the file cannot be made" : "the file cannot be opened");
        files.clear();
        menus.clear();
        create_fails = create;
        unopenable.clear();
        if (!create) unopenable.insert(chosen_path);
        keys = {{'w', '\r'}, {'\r'}, {'l', '\r'}};
        const size_t before = calls().size();
        call_c(kSite, RunReplayMenu);
        // The player is told, and the menu comes again.
        EXPECT_EQ(menus,
                  (std::vector<std::string>{menu, fact_text("replay.export_cancelled"), menu}));
        for (size_t i = before; i < calls().size(); ++i) {
            EXPECT_NE(calls()[i].name, "WriteFileSpec");
            EXPECT_NE(calls()[i].name, "CloseFileSpec");
            EXPECT_NE(calls()[i].name, "PlayReplay");
        }
        EXPECT_EQ(g_replayWindow.get(), 0u);
    }
}

}  // namespace replay_test_cpp
