// The endings shown in the game's dialog on the generated game data: the
// conqueror's hall, whose wall fills with a head for each conquered leader
// as the history is replayed, and the arrival of a spaceship, the human's own
// at its new world or another nation's seen from the human's palace. The
// pages are looked at; the lines, sounds, timing and call sites are compared
// with what the scenes are to do.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/kernel/w16_clock.h"
#include "platform/w16/user/queue.h"
#include "rt/rt_string.h"
#include "tests/fixtures/resource_content.h"
#include "tests/game/reports/report_screen_kit.h"

using namespace gv;

namespace endings_test_cpp {

constexpr int16_t kHuman = ReportScreenKit::kHuman;
constexpr int16_t kDestroyed = 13;
constexpr int16_t kWar = 2;
constexpr int16_t kTribeSoundMode = 3;
constexpr uint8_t kEmpty = 0xFF;
constexpr int16_t kTrophySlots = 14;

class EndingsTest : public ReportScreenKit {
  protected:
    void SetUp() override {
        ReportScreenKit::SetUp();
        make_master_palette();
        register_dialog_class();
        call_c(kSite, LoadGameSpriteSheet);
        call_c(kSite, AnimatePortPalette, g_mapWindowPort.addr, g_hColorTable.get(), int16_t{0},
               int16_t{72});
        call_c(kSite, InitGameColorTables);
        // The game's clock procedure counts the scenes' pauses down.
        ASSERT_NE(w16_SetTimer(0, 1, 55, FR_TimerProc.address), 0);
        for (int16_t n = 0; n < 8; ++n) g_government[n] = 2;
        g_altZanSetMask = 0;
        g_replayLogLength = 0;

        watch(FR_DrawCenteredShadowedScreenText, {4, 2, 2, 2}, [this](const uint32_t *a, int) {
            lines.push_back({read_text(a[0]), static_cast<int16_t>(a[1]),
                             static_cast<int16_t>(a[2]), static_cast<int16_t>(a[3])});
            sited.push_back({"lines", GameSpy::site()});
        });
        watch(FR_DrawTextInRect, {4, 4, 2, 2}, [this](const uint32_t *a, int) {
            strip.push_back(read_text(a[0]));
            EXPECT_EQ(static_cast<int16_t>(a[3]), 243);
        });
        watch(FR_PlaySoundEffect, {2, 2}, [this](const uint32_t *a, int) {
            sounds.push_back({static_cast<int16_t>(a[0]), static_cast<int16_t>(a[1])});
            sited.push_back({"sound", GameSpy::site()});
        });
        watch(FR_CopyPortToWindow, {4, 4, 4, 4}, [this](const uint32_t *, int) {
            sited.push_back({"show", GameSpy::site()});
        });
        // The page while the scene waits for the player, then a key once
        // the wait has flushed the input.
        watch(
            FR_WaitForKeyOrClick, {},
            [this](const uint32_t *, int) {
                sited.push_back({"wait", GameSpy::site()});
                const uint16_t w = WindowPort{scene_window()}.window();
                pages.push_back(screen_part(screen_copy(), client_rect_screen(w)));
                waiting_ = true;
            },
            [this] { waiting_ = false; });
        watch(FR_FlushInputEvents, {}, {}, [this] {
            if (waiting_) w16_queue_post(0, win16::WM_CHAR, ' ', 0);
        });
    }

    // A nation destroyed in the turn by the victor, in the replay log.
    static void destroyed(int16_t turn, int16_t fallen, int16_t victor) {
        g_gameTurn = turn;
        call_c(kSite, AddReplayEvent, kDestroyed, int16_t{2}, fallen, victor, int16_t{0},
               int16_t{0});
    }
    static std::string fact(const std::string &key) { return facts().str(key); }
    static int16_t tribe_sound(int16_t tribe) { return g_zanAttributes[tribe].tribeSound(); }
    static int16_t head_cell(int16_t tribe) {
        return static_cast<int16_t>(
            facts().nums("endings.head_sheet_cells")[g_tribePortraitIndices[tribe].get()]);
    }
    // The sites of the calls seen of one kind ("lines", "sound", "show",
    // "wait") in the given code selector.
    std::vector<uint32_t> sites(const std::string &kind, uint16_t selector) const {
        std::vector<uint32_t> v;
        for (const auto &[k, s] : sited)
            if (k == kind && s >> 16 == selector) v.push_back(s);
        return v;
    }

    std::vector<Drawn> lines;
    std::vector<std::string> strip;
    std::vector<std::pair<int16_t, int16_t>> sounds;
    std::vector<std::pair<std::string, uint32_t>> sited;
    // The window whose page is kept while the scene waits.
    std::function<uint32_t()> scene_window = [] { return g_replayWindow.get(); };

  private:
    bool waiting_ = false;
};

// ---- The conqueror's hall --------------------------------------------------

// The human destroyed six nations and, reborn as the other tribe of their
// slots, two of them again: eight leaders are shown, their heads hung on the
// wall from the outside in, the eighth in the upper row.
TEST_F(EndingsTest, TheConquerorsHallHangsEachConqueredLeadersHeadInTheWallsOrder) {
    struct Fall {
        int16_t turn, nation, tribe;
    };
    // Nation 5 fell to nation 6 first: the human destroys its other tribe.
    const std::vector<Fall> falls = {{40, 1, 1},  {55, 2, 2},  {60, 4, 4},  {90, 5, 13},
                                     {120, 6, 6}, {150, 7, 7}, {180, 1, 9}, {230, 2, 10}};
    g_gameTurn = 30;
    call_c(kSite, AddReplayEvent, kWar, int16_t{1}, int16_t{0x12}, int16_t{0}, int16_t{0},
           int16_t{0});
    destroyed(35, 5, 6);  // not by the human: no leader, no trophy
    for (const Fall &f : falls) destroyed(f.turn, f.nation, kHuman);
    std::vector<std::vector<uint32_t>> leaders;
    watch(FR_ShowConqueredZanLeader, {2, 2}, [&leaders](const uint32_t *a, int) {
        leaders.push_back({a[0], a[1]});
    });
    // The first leader's page while he speaks.
    std::vector<IndexedPicture> speaking;
    watch(FR_DelayTimerTicks, {2}, [&speaking](const uint32_t *a, int) {
        if (a[0] == 60 && speaking.empty())
            speaking.push_back(screen_part(
                screen_copy(), client_rect_screen(WindowPort{g_replayWindow.get()}.window())));
    });

    call_c(kSite, ShowConquerorEnding);

    std::vector<std::vector<uint32_t>> want_leaders;
    std::vector<Drawn> want_lines;
    std::vector<std::pair<int16_t, int16_t>> want_sounds;
    const std::string plural = read_text(g_zanPluralNames[kHuman].addr);
    for (const Fall &f : falls) {
        const int16_t year = call_c(kSite, TurnToYear, f.turn);
        want_leaders.push_back({uint32_t(f.nation), uint16_t(year)});
        want_lines.push_back(
            {std::to_string(year < 0 ? -year : year) +
                 fact(year < 0 ? "endings.trophy_era_before" : "endings.trophy_era_after") +
                 fact("endings.trophy_date_after") + plural + fact("endings.trophy_conquer"),
             160, 151, 23});
        want_lines.push_back({fact("endings.trophy_nation_before") + list_entry(148, f.tribe) +
                                  fact("endings.trophy_nation_after"),
                              160, 167, 23});
        want_sounds.insert(want_sounds.end(), {{tribe_sound(f.tribe), kTribeSoundMode},
                                               {1, 1},
                                               {tribe_sound(kHuman), kTribeSoundMode},
                                               {1, 1}});
    }
    want_lines.push_back({fact("endings.conquest_line"), 160, 151, 23});
    want_lines.push_back(
        {read_text(g_leaderNames[kHuman].addr) + fact("endings.conquest_leader_after"), 160, 167,
         23});
    want_sounds.insert(want_sounds.end(), {{tribe_sound(kHuman), kTribeSoundMode}, {1, 1}});
    EXPECT_EQ(leaders, want_leaders);
    EXPECT_EQ(lines, want_lines);
    EXPECT_EQ(sounds, want_sounds);

    // The wall: slots 0, 6, 1, 5, 2, 4, 3, then 7; each the head of the
    // fallen tribe's portrait.
    const int slot_of[] = {0, 6, 1, 5, 2, 4, 3, 7};
    std::vector<uint8_t> want_slots(kTrophySlots, kEmpty);
    for (size_t i = 0; i < falls.size(); ++i)
        want_slots[size_t(slot_of[i])] = static_cast<uint8_t>(head_cell(falls[i].tribe));
    std::vector<uint8_t> got_slots;
    for (int s = 0; s < kTrophySlots; ++s) got_slots.push_back(g_conquestTrophySlots[s]);
    EXPECT_EQ(got_slots, want_slots);
    EXPECT_EQ(g_conquestTrophyCount, 8);

    // The call sites the presentation knows: each leader's two lines, his
    // lines shown and his dissolve into the wall, then the hall's lines and
    // the band they are shown in.
    std::vector<uint32_t> want_line_sites, want_show_sites;
    for (size_t i = 0; i < falls.size(); ++i) {
        want_line_sites.insert(want_line_sites.end(), {0x1180'1E31, 0x1180'1E86});
        want_show_sites.insert(want_show_sites.end(), {0x1180'1EBB, 0x1180'1FA5});
    }
    want_line_sites.insert(want_line_sites.end(), {0x1180'16D9, 0x1180'1722});
    want_show_sites.push_back(0x1180'1764);
    EXPECT_EQ(sites("lines", 0x1180), want_line_sites);
    std::vector<uint32_t> fixed_shows;
    for (uint32_t s : sites("show", 0x1180))
        if (s == 0x1180'1EBB || s == 0x1180'1FA5 || s == 0x1180'1764) fixed_shows.push_back(s);
    EXPECT_EQ(fixed_shows, want_show_sites);

    // The first leader over the empty wall with his lines, and the hall with
    // eight heads and the closing lines.
    ASSERT_EQ(speaking.size(), 1u);
    dump_test_picture("conquest_leader", speaking[0]);
    EXPECT_TRUE(matches_golden(speaking[0], golden("conquest_leader")));
    ASSERT_EQ(pages.size(), 1u);
    dump_test_picture("conquest_hall", pages[0]);
    EXPECT_TRUE(matches_golden(pages[0], golden("conquest_hall")));
}

// A conquest whose history holds no nation the human destroyed shows only
// the closing lines, over an empty wall.
TEST_F(EndingsTest, AConquestWithoutADestroyedNationShowsOnlyTheClosingLines) {
    destroyed(35, 5, 6);
    watch(FR_ShowConqueredZanLeader, {2, 2});
    call_c(kSite, ShowConquerorEnding);
    for (const std::string &name : call_names()) EXPECT_NE(name, "ShowConqueredZanLeader");
    EXPECT_EQ(lines, (std::vector<Drawn>{{fact("endings.conquest_line"), 160, 151, 23},
                                         {read_text(g_leaderNames[kHuman].addr) +
                                              fact("endings.conquest_leader_after"),
                                          160, 167, 23}}));
    for (int s = 0; s < kTrophySlots; ++s) EXPECT_EQ(g_conquestTrophySlots[s], kEmpty);
    EXPECT_EQ(g_conquestTrophyCount, 0);
    EXPECT_EQ(pages.size(), 1u);
}

// On a monochrome display the hall is picture 450 and a leader shows his
// unscaled face only: no expression is drawn and no head is hung on the
// wall, though the wall's record still takes him.
TEST_F(EndingsTest, AMonochromeHallShowsFacesWithoutExpressionsOrTrophies) {
    g_monochromeMode = 1;
    destroyed(40, 1, kHuman);
    destroyed(50, 2, kHuman);
    std::vector<uint32_t> pictures, tiles;
    watch(FR_LoadPictureToPortBitmap, {2, 2, 4},
          [&pictures](const uint32_t *a, int) { pictures.push_back(a[0]); });
    watch(FR_DrawTile, {2, 4, 2, 2, 2},
          [&tiles](const uint32_t *a, int) { tiles.push_back(a[2] << 16 | a[3]); });
    int copies = 0;
    watch(FR_CopyPortBits, {4, 4, 4, 4, 4}, [&copies](const uint32_t *a, int) {
        if (a[0] == g_conquestBackgroundPort.addr && a[1] == a[0]) ++copies;
    });
    call_c(kSite, ShowConquerorEnding);
    g_monochromeMode = 0;
    EXPECT_EQ(pictures, std::vector<uint32_t>{450});
    EXPECT_EQ(tiles, (std::vector<uint32_t>{0, 0})) << "each leader's face at (0, 0) only";
    EXPECT_EQ(copies, 0) << "no head hung on the wall";
    EXPECT_EQ(g_conquestTrophySlots[0], head_cell(1));
    EXPECT_EQ(g_conquestTrophySlots[6], head_cell(2));
    EXPECT_EQ(g_conquestTrophyCount, 2);
}

// A hall whose dialog cannot be opened shows nothing and replays nothing.
TEST_F(EndingsTest, AConquestWhoseDialogFailsShowsNothing) {
    load_no_dialogs();
    destroyed(40, 1, kHuman);
    watch(FR_PlayReplay, {});
    call_c(kSite, ShowConquerorEnding);
    for (const std::string &name : call_names()) EXPECT_NE(name, "PlayReplay");
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(pages.empty());
}

// The slot of each trophy follows the count of those placed before: the
// first row from the outside in, then the second; the count, a signed byte,
// stops at its largest value instead of turning negative.
TEST_F(EndingsTest, ATrophysSlotFollowsTheCountWhichStopsAtItsLargestValue) {
    ASSERT_EQ(call_c(kSite, GR_DialogOpen, int16_t{148}, int16_t{65}, g_replayWindow.addr), 0);
    ASSERT_EQ(call_c(kSite, LoadPictureToPortBitmap, int16_t{5591}, int16_t{152},
                     g_conquestBackgroundPort.addr),
              0);
    struct Case {
        int8_t placed;
        int slot;
        int8_t after;
    };
    const Case cases[] = {{0, 0, 1},   {1, 6, 2},     {2, 1, 3},     {5, 4, 6},
                          {6, 3, 7},   {7, 7, 8},     {8, 13, 9},    {13, 10, 14},
                          {14, 7, 15}, {126, 7, 127}, {127, 13, 127}};
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.placed));
        for (int s = 0; s < kTrophySlots; ++s) g_conquestTrophySlots[s] = kEmpty;
        g_conquestTrophyCount = c.placed;
        call_c(kSite, ShowConqueredZanLeader, int16_t{1}, int16_t{1200});
        std::vector<uint8_t> want(kTrophySlots, kEmpty);
        want[size_t(c.slot)] = static_cast<uint8_t>(head_cell(g_playerZanId[1]));
        std::vector<uint8_t> got;
        for (int s = 0; s < kTrophySlots; ++s) got.push_back(g_conquestTrophySlots[s]);
        EXPECT_EQ(got, want);
        EXPECT_EQ(g_conquestTrophyCount, c.after);
    }
    call_c(kSite, GR_PortClose, g_conquestBackgroundPort.addr);
    call_c(kSite, GR_DialogClose, g_replayWindow.get());
}

// A leader's face is drawn at the corner of the face's port, his two
// expressions where bytes 5 and 19, then 11 and 25 of his face layout say; a
// layout that ends before the last of these places, or an empty one, places
// neither expression (nothing is read past the layout).
TEST_F(EndingsTest, ALeadersExpressionsStandWhereAFaceLayoutHoldingTheirPlacesSays) {
    const int16_t portrait = g_tribePortraitIndices[g_playerZanId[1]];
    const std::vector<uint8_t> layout = game_face_layout(portrait);
    ASSERT_GE(layout.size(), 26u);
    ASSERT_EQ(call_c(kSite, GR_DialogOpen, int16_t{148}, int16_t{65}, g_replayWindow.addr), 0);
    ASSERT_EQ(call_c(kSite, LoadPictureToPortBitmap, int16_t{5591}, int16_t{152},
                     g_conquestBackgroundPort.addr),
              0);
    using Tiles = std::vector<std::vector<uint32_t>>;
    Tiles drawn;
    watch(FR_DrawTile, {2, 4, 2, 2, 2}, [&drawn](const uint32_t *a, int) {
        drawn.push_back({a[2], a[3], a[4]});
    });
    struct Case {
        size_t length;
        Tiles want;
    };
    const Case cases[] = {
        {layout.size(), {{0, 0, 0}, {layout[5], layout[19], 0}, {layout[11], layout[25], 0}}},
        {25, {{0, 0, 0}}},
        {0, {{0, 0, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        // A shorter layout in a file opened after the game's, which it hides.
        if (c.length < layout.size())
            open_test_resources(
                {{fact("endings.face_layout_type"),
                  static_cast<uint16_t>(kLayoutFirstId + portrait), "",
                  std::vector<uint8_t>(layout.begin(), layout.begin() + std::ptrdiff_t(c.length))}},
                "FACE" + std::to_string(c.length) + ".RSC");
        drawn.clear();
        call_c(kSite, ShowConqueredZanLeader, int16_t{1}, int16_t{1200});
        EXPECT_EQ(drawn, c.want);
    }
    call_c(kSite, GR_PortClose, g_conquestBackgroundPort.addr);
    call_c(kSite, GR_DialogClose, g_replayWindow.get());
}

// ---- The arrival of a spaceship ---------------------------------------------

class ArrivalTest : public EndingsTest {
  protected:
    void SetUp() override {
        EndingsTest::SetUp();
        watch(
            FR_GR_DialogOpen, {2, 2, 4}, [this](const uint32_t *a, int) { out_ = a[2]; },
            [this] {
                if (out_ != 0) dialog = mem_rd32(out_);
                out_ = 0;
            });
        scene_window = [this] { return dialog; };
        g_gameYear = 1990;
        for (int16_t n = 0; n < 8; ++n) {
            g_spaceshipHabitation[n] = static_cast<int16_t>(1000 * n + 40);
            g_spaceshipLaunchYear[n] = static_cast<int16_t>(1960 + n);
        }
    }
    // String n of the arrival's list with the tokens filled in for the
    // nation's ship.
    std::string line(int16_t list, int16_t n, int16_t nation) const {
        std::string s = list_entry(list, n);
        const std::string values[5] = {
            read_text(g_leaderTitles[g_government[kHuman].get()].addr) +
                fact("endings.title_name") + read_text(g_leaderNames[kHuman].addr),
            read_text(g_zanAdjectives[nation].addr),
            std::to_string(g_spaceshipHabitation[nation].get()),
            std::to_string(g_spaceshipLaunchYear[nation].get()), std::to_string(g_gameYear.get())};
        for (int i = 0; i < 5; ++i) {
            const std::string token = read_text(g_textSubstTokens[i].get());
            for (size_t at; (at = s.find(token)) != std::string::npos;)
                s.replace(at, token.size(), values[i].substr(0, 31));
        }
        return s;
    }
    // The list's lines before its first empty one.
    static int16_t list_size(int16_t list) {
        int16_t n = 0;
        while (!list_entry(list, n).empty()) ++n;
        return n;
    }
    uint32_t dialog = 0;

  private:
    uint32_t out_ = 0;
};

// The human's own ship: eight lines typed during the flight of 153 steps,
// 12 ticks apart, the ship's ten frames running over the picture; then the
// new world with the rest of the lines until the list's empty string, and
// the wait for the player.
TEST_F(ArrivalTest, TheHumansShipFliesThenLandsOnItsNewWorld) {
    std::vector<uint32_t> cut, framed, times;
    watch(FR_TileExtract, {4, 4}, {}, [&cut] { cut.push_back(cpu.ax); });
    watch(FR_DrawTileOpaque, {2, 4, 2, 2}, [&framed](const uint32_t *a, int) {
        framed.push_back(a[0]);
        EXPECT_EQ(a[2], 292u);
        EXPECT_EQ(a[3], 75u);
    });
    std::vector<IndexedPicture> flown;
    watch(FR_SetGameCursor, {2}, [&](const uint32_t *a, int) {
        if (GameSpy::site() == 0x11D8'054B) {
            EXPECT_EQ(a[0], 132u);
            flown.push_back(
                screen_part(screen_copy(), client_rect_screen(WindowPort{dialog}.window())));
        }
    });
    watch(FR_CopyPortToWindow, {4, 4, 4, 4}, [&](const uint32_t *, int) {
        sited.push_back({"show", GameSpy::site()});
        if (GameSpy::site() == 0x11D8'051C) times.push_back(call_c(kSite, TickCount));
    });
    // The landing's text colour, EGA colour 1, as the game's colour index.
    std::vector<uint32_t> fore;
    watch(FR_SetForeColor, {2}, [&fore](const uint32_t *a, int) {
        if (GameSpy::site() >> 16 == 0x11D8) fore.push_back(a[0] & 0xFF);
    });

    call_c(kSite, ShowSpaceshipArrival, kHuman);

    ASSERT_NE(g_egaToSystemColor[1], 1) << "the data tell the colour number from its index";
    EXPECT_EQ(fore, std::vector<uint32_t>{g_egaToSystemColor[1]});

    // The lines: the first eight in the flight, the rest after the landing.
    std::vector<std::string> want;
    for (int16_t n = 0; n < list_size(155); ++n) want.push_back(line(155, n, kHuman));
    ASSERT_GT(want.size(), 8u) << "the list shows closing lines";
    EXPECT_EQ(strip, want);

    // The frames: the ten cut, drawn 1, 2, ... 9, 0 and again, one a step.
    ASSERT_EQ(cut.size(), 10u);
    ASSERT_EQ(framed.size(), 153u);
    for (size_t u = 0; u < framed.size(); ++u) EXPECT_EQ(framed[u], cut[(u + 1) % 10]) << u;
    // Each step 12 ticks after the one before, counted from the start.
    ASSERT_EQ(times.size(), 153u);
    for (size_t u = 1; u < times.size(); ++u) {
        const int32_t since = static_cast<int32_t>(times[u] - times[0]);
        EXPECT_GE(since, static_cast<int32_t>(12 * u)) << u;
        EXPECT_LT(since, static_cast<int32_t>(12 * u + 4)) << u;
    }

    EXPECT_EQ(sounds, (std::vector<std::pair<int16_t, int16_t>>{{3, 1}, {1, 1}, {34, 1}, {1, 1}}));
    const std::vector<uint32_t> sound_sites = sites("sound", 0x11D8);
    ASSERT_EQ(sound_sites.size(), 4u);
    EXPECT_EQ(sound_sites[1], 0x11D8'05ADu) << "the stop before the landing";
    EXPECT_EQ(sites("wait", 0x11D8), std::vector<uint32_t>{0x11D8'0821});
    EXPECT_LE(read_text(g_textSubstParams[0].addr).size(), 31u);

    ASSERT_EQ(flown.size(), 1u);
    dump_test_picture("arrival_flight", flown[0]);
    EXPECT_TRUE(matches_golden(flown[0], golden("arrival_flight")));
    ASSERT_EQ(pages.size(), 1u);
    dump_test_picture("arrival_landing", pages[0]);
    EXPECT_TRUE(matches_golden(pages[0], golden("arrival_landing")));
}

// Another nation's ship: after the flight the human's palace takes the
// dialog's place; a click during the closing lines ends them at once, and
// the scene still waits for one more key or click.
TEST_F(ArrivalTest, AnotherNationsShipIsSeenFromThePalaceAndAClickEndsItsLines) {
    const int16_t other = 5;
    int polls = 0;
    watch(
        FR_PollMouseClick, {},
        [&polls](const uint32_t *, int) {
            if (GameSpy::site() == 0x11D8'07E0 && ++polls == 2) g_mouseButtonDown = 1;
        },
        [] { g_mouseButtonDown = 0; });
    std::vector<uint32_t> palace;
    watch(FR_OpenPalaceView, {2}, [&palace](const uint32_t *a, int) {
        palace.push_back(a[0]);
        EXPECT_EQ(GameSpy::site(), 0x11D8'06BBu);
    });
    scene_window = [] { return g_palaceWindow.get(); };

    call_c(kSite, ShowSpaceshipArrival, other);

    EXPECT_EQ(palace, std::vector<uint32_t>{1});
    // Eight lines in flight, the first closing line, then the click: the
    // second closing step ends the lines.
    std::vector<std::string> want;
    for (int16_t n = 0; n < 9; ++n) want.push_back(line(156, n, other));
    EXPECT_EQ(strip, want);
    EXPECT_EQ(polls, 2);
    EXPECT_EQ(sites("wait", 0x11D8), std::vector<uint32_t>{0x11D8'0821});
    ASSERT_EQ(pages.size(), 1u);
    dump_test_picture("arrival_palace", pages[0]);
    EXPECT_TRUE(matches_golden(pages[0], golden("arrival_palace")));
}

// The leader's title and name are cut to the 31 characters their text
// parameter holds; the parameter after it keeps the nation's adjective and
// every line shows the cut name.
TEST_F(ArrivalTest, TheLeadersTitleAndNameAreCutToTheirParametersRoom) {
    const std::string name = "Aurelia Maximiliana of the Dawn";
    call_c(kSite, rt_strcpy, g_leaderNames[kHuman].addr, text(name));
    const std::string full = read_text(g_leaderTitles[g_government[kHuman].get()].addr) +
                             fact("endings.title_name") + name;
    ASSERT_GT(full.size(), 31u);

    call_c(kSite, ShowSpaceshipArrival, kHuman);

    EXPECT_EQ(read_text(g_textSubstParams[0].addr), full.substr(0, 31));
    EXPECT_EQ(read_text(g_textSubstParams[1].addr), read_text(g_zanAdjectives[kHuman].addr));
    std::vector<std::string> want;
    for (int16_t n = 0; n < list_size(155); ++n) want.push_back(line(155, n, kHuman));
    EXPECT_EQ(strip, want);
}

// A monochrome display shows the arrival's one picture without the frames.
TEST_F(ArrivalTest, AMonochromeArrivalFliesWithoutTheFrames) {
    g_monochromeMode = 1;
    std::vector<uint32_t> pictures;
    watch(FR_LoadPictureToPortBitmap, {2, 2, 4},
          [&pictures](const uint32_t *a, int) { pictures.push_back(a[0]); });
    watch(FR_GR_PicRead, {2, 2, 4});
    watch(FR_DrawTileOpaque, {2, 4, 2, 2});
    call_c(kSite, ShowSpaceshipArrival, kHuman);
    g_monochromeMode = 0;
    EXPECT_EQ(pictures, (std::vector<uint32_t>{5556}));
    for (const GameCall &c : calls()) {
        EXPECT_NE(c.name, "DrawTileOpaque");
        if (c.name == "GR_PicRead") {
            EXPECT_LT(c.args[0], 5557u);
        }
    }
    EXPECT_EQ(strip.size(), static_cast<size_t>(list_size(155)));
    for (uint32_t s : sites("show", 0x11D8)) EXPECT_NE(s, 0x11D8'051Cu);
}

// When the dialog cannot be opened nothing is shown, and the frames cut
// before are let go.
TEST_F(ArrivalTest, AnArrivalWhoseDialogFailsShowsNothingAndKeepsNoFrame) {
    load_no_dialogs();
    std::vector<uint32_t> cut, freed;
    watch(FR_TileExtract, {4, 4}, {}, [&cut] { cut.push_back(cpu.ax); });
    watch(FR_TileDispose, {2}, [&freed](const uint32_t *a, int) { freed.push_back(a[0]); });
    call_c(kSite, ShowSpaceshipArrival, kHuman);
    EXPECT_EQ(cut.size(), 10u);
    EXPECT_EQ(freed, cut);
    EXPECT_TRUE(strip.empty());
    EXPECT_TRUE(sounds.empty());
    EXPECT_TRUE(pages.empty());
}

}  // namespace endings_test_cpp
