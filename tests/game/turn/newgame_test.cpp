// The new game's set-up played through by a scripted player on a generated
// world: each choice of difficulty, opponents and tribe (or a typed tribe
// name) and the leader's name as the nation slots, names, treasuries and
// first units show them; typed names cut to their fields.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_wnd.h"
#include "tests/fixtures/resource_content.h"
#include "tests/game/map/map_kit.h"
#include "tests/game/newgame_kit.h"
#include "tests/support/screen_png.h"

namespace newgame_test_cpp {

using namespace gv;

constexpr uint8_t kFreeUnit = 0xFF;
constexpr int16_t kOceanType = 10;
constexpr int kNations = 8;
constexpr int kNameBytes = 32;
// The menu box's keys: the next choice, and Return.
constexpr int16_t kMenuNext = '2';
constexpr int16_t kReturn = '\r';
// The player goes back: a menu's or an entry's second button.
constexpr int kBack = -1;
const std::string kBackText = "<back>";
constexpr uint16_t kWmCommand = 0x0111;
constexpr uint16_t kWmKeyUp = 0x0101;
constexpr uint16_t kSecondButton = 102;
// The opening screen: its dialog and the size of its client area.
constexpr uint32_t kOpeningTemplate = 151;
constexpr int32_t kOpeningWidth = 512;
constexpr int32_t kOpeningHeight = 320;

std::string name_at(uint32_t at) {
    std::string s;
    for (int i = 0; i < kNameBytes; ++i) {
        const char c = static_cast<char>(mem_rd8(at + uint32_t(i)));
        if (c == 0) break;
        s += c;
    }
    return s;
}

class NewGameTest : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        free_all_slots();
        prepare_dialogs();
        ASSERT_EQ(call_c(kSite, RegisterRandomControlClasses, g_hInstance.get()), 1);
        ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
        add_new_game_doubles(world, [this](const char *name, NewGameDoubleFn fn) {
            add_double(name, std::move(fn));
        });
        // Each menu takes the next planned answer: that many steps down from
        // the line selected at the start, then Return; it reaches the game's
        // key queue at the menu's first pass of the keyboard pump.
        // A planned answer of kBack presses the menu's second button.
        watch(FR_MenuZ, {4, 4, 2, 2, 2, 2, 4}, [this](const uint32_t *a, int) {
            ASSERT_FALSE(menus.empty()) << "a menu the script did not plan";
            const int answer = menus.front();
            menus.erase(menus.begin());
            ++menus_shown;
            if (answer == kBack) {
                w16_queue_post(WindowPort{a[0]}.window(), kWmCommand, kSecondButton, 0);
                return;
            }
            due = std::vector<int16_t>(size_t(answer), kMenuNext);
            due.push_back(kReturn);
        });
        watch(FR_ProcessKeyboardMessage, {4}, [this](const uint32_t *, int) {
            for (int16_t k : due) {
                g_keyQueue[g_keyQueueCount] = k;
                g_keyQueueCount += 1;
            }
            due.clear();
        });
        // Each text entry takes the next planned text: once the entry field
        // is made (its text about to be selected) the player's text replaces
        // the default one (an empty plan keeps it), and Return accepts.
        watch(FR_SelIText, {4, 2, 2, 2}, [this](const uint32_t *a, int) {
            ASSERT_FALSE(texts.empty()) << "a question the script did not plan";
            const std::string planned = texts.front();
            texts.erase(texts.begin());
            if (planned == kBackText) {
                w16_queue_post(WindowPort{a[0]}.window(), kWmCommand, kSecondButton, 0);
                w16_queue_post_key(0, kWmKeyUp, 'Z', 0, 0);
                return;
            }
            if (!planned.empty()) w16_SetWindowText(g_menuItemWindows[0], text(planned));
            post_entry_text("");
        });
        watch(FR_WaitForKeyOrClick, {}, [this](const uint32_t *, int) { waiting = true; });
        watch(FR_FlushInputEvents, {}, {}, [this] {
            if (!waiting) return;
            waiting = false;
            post_any_key();
        });
        // The nations' names as the start-up fills them from their lists.
        const struct {
            uint32_t table;
            uint16_t list;
        } names[] = {
            {g_zanAdjectives.addr, 143}, {g_zanPluralNames.addr, 144}, {g_leaderNames.addr, 145}};
        for (const auto &t : names) {
            const std::vector<std::string> list = game_string_list(t.list);
            for (int n = 0; n < kNations; ++n)
                for (size_t i = 0; i <= list[size_t(n)].size(); ++i)
                    mem_wr8(t.table + uint32_t(n * kNameBytes) + uint32_t(i),
                            i < list[size_t(n)].size() ? uint8_t(list[size_t(n)][i]) : 0);
        }
        // The sprite sheet read as the title screen reads it: its colour
        // table is the one the set-up's colour tables are built from.
        call_c(kSite, LoadGameSpriteSheet);
        // The world as the title's choice makes it.
        g_mainMenuChoice = 0;
        ASSERT_EQ(call_c(kSite, BeginWorldCreation), 1);
    }
    void play() {
        call_c(kSite, RunNewGameSetup);
        EXPECT_TRUE(menus.empty());
        EXPECT_TRUE(texts.empty());
    }
    NewGameWorld world;
    std::vector<int> menus;
    std::vector<std::string> texts;
    std::vector<int16_t> due;
    bool waiting = false;
    int menus_shown = 0;
};

TEST_F(NewGameTest, EachChoiceSetsTheSlotsNamesTreasuryAndFirstUnits) {
    const std::vector<std::string> leaders = game_string_list(140);
    const std::vector<std::string> slot_leaders = game_string_list(145);
    const std::vector<std::string> adjectives = game_string_list(148);
    const std::vector<std::string> plurals = game_string_list(149);
    struct Case {
        const char *what;
        int level, opponents_line, tribe_choice;
        std::vector<std::string> typed;  // the tribe's name (own tribe), the leader's
        int16_t opponents;
        uint8_t alive;
        int16_t human;                          // -1: drawn among 1..opponents
        int16_t tribe;                          // the human's tribe number; -1: its slot's
        std::string adjective, plural, leader;  // empty: the tribe's from the lists
        // The typed name left no adjective: the slot's set-up gives the
        // human the adjective and plural name of its tribe from the lists.
        bool names_from_lists = false;
    };
    const std::string long_tribe = "Abcdefghijklmnopqrstuvwxyzabcdefghijks";  // 38
    const std::string long_leader = "Lmnopqrstuvwxyzabcdefghijklmnopqrstu";   // 36
    const std::vector<Case> cases = {
        {"the easiest level, six opponents, the third tribe listed",
         0,
         0,
         3,
         {""},
         6,
         0xFF,
         3,
         3,
         "",
         "",
         ""},
        {"three opponents: the first tribe of the second column",
         2,
         3,
         5,
         {"Ada"},
         3,
         0x1F,
         1,
         9,
         "",
         "",
         "Ada"},
        {"three opponents: the second column's first tribe, its leader's name kept",
         2,
         3,
         5,
         {""},
         3,
         0x1F,
         1,
         9,
         "",
         "",
         ""},
        {"three opponents: the last tribe of the first column",
         1,
         3,
         4,
         {""},
         3,
         0x1F,
         4,
         4,
         "",
         "",
         ""},
        {"two opponents, a tribe of the player's naming",
         4,
         4,
         0,
         {"Zorblings", "Quill"},
         2,
         0x0F,
         -1,
         -1,
         "Zorbling",
         "Zorblings",
         "Quill"},
        {"a name without a plural s", 3, 0, 0, {"Folk", ""}, 6, 0xFF, -1, -1, "Folk", "Folk", ""},
        {"a name of a lone s", 2, 2, 0, {"s", ""}, 4, 0x3F, -1, -1, "", "", "", true},
        {"names longer than their fields are cut to 31 characters",
         1,
         1,
         0,
         {long_tribe, long_leader},
         5,
         0x7F,
         -1,
         -1,
         long_tribe.substr(0, 31),
         long_tribe.substr(0, 31),
         long_leader.substr(0, 31)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        menus = {c.level, c.opponents_line, c.tribe_choice};
        texts = c.typed;
        play();
        EXPECT_EQ(g_difficultyLevel, c.level);
        EXPECT_EQ(g_numAiOpponents, c.opponents);
        const int16_t human = g_humanPlayer;
        if (c.human >= 0) {
            EXPECT_EQ(human, c.human);
        } else {
            EXPECT_GE(human, 1);
            EXPECT_LE(human, c.opponents);
        }
        const int16_t tribe = c.tribe >= 0 ? c.tribe : human;
        EXPECT_EQ(g_playerZanId[human], tribe);
        EXPECT_EQ(g_humanZansMask, 1 << human);
        EXPECT_EQ(g_gameYear, -4000);
        EXPECT_EQ(g_gameTurn, 0);
        // Names: typed, or the tribe's from the lists.
        // The leader question offers the leader of the tribe chosen (or of
        // the slot drawn for the player's own tribe), not the name the slot
        // held before the set-up.
        const std::string leader = c.leader.empty() ? leaders[size_t(tribe)] : c.leader;
        // The adjective is the plural name without its final "s" (the
        // lists' adjective only when that leaves nothing).
        const std::string plural = c.plural.empty() ? plurals[size_t(tribe)] : c.plural;
        std::string adjective = c.adjective;
        if (c.names_from_lists) {
            EXPECT_EQ(name_at(g_zanPluralNames[human].addr), plurals[size_t(tribe)]);
            EXPECT_EQ(name_at(g_zanAdjectives[human].addr), adjectives[size_t(tribe)]);
            adjective = adjectives[size_t(tribe)];
            EXPECT_NE(adjective, plural.substr(0, plural.size() - 1))
                << "the lists' adjective differs from the plural cut by its s";
        } else if (adjective.empty()) {
            adjective = plural;
            if (!adjective.empty() && adjective.back() == 's') adjective.pop_back();
            if (adjective.empty()) adjective = adjectives[size_t(tribe)];
        }
        EXPECT_EQ(name_at(g_leaderNames[human].addr), leader);
        EXPECT_EQ(name_at(g_zanAdjectives[human].addr), adjective);
        EXPECT_EQ(name_at(g_zanPluralNames[human].addr), plural);
        // The next slot's names are whole.
        const int16_t next = int16_t((human + 1) % kNations);
        const bool next_alive = (c.alive >> next) & 1;
        EXPECT_EQ(name_at(g_leaderNames[next].addr), next_alive
                                                         ? leaders[size_t(g_playerZanId[next] & 15)]
                                                         : slot_leaders[size_t(next)]);
        // The human's rates and treasury; the easiest level's option.
        EXPECT_EQ(g_taxRate[human], 5);
        EXPECT_EQ(g_scienceRate[human], 5);
        EXPECT_EQ(g_treasury[human], c.level == 0 ? 50 : 0);
        EXPECT_EQ((g_gameOptions & 1) != 0, c.level == 0);
        // Every slot in play holds its tribe n or n + 8 and starts with a
        // settlers unit at its capital's column; the others hold none.
        EXPECT_EQ(g_aliveZansMask, c.alive);
        uint8_t alt = 0;
        for (int n = 1; n < kNations; ++n) {
            SCOPED_TRACE(n);
            const bool alive = (c.alive >> n) & 1;
            const UnitRecord first = g_units[n][0];
            if (!alive) {
                EXPECT_EQ(first.type(), kFreeUnit);
                continue;
            }
            EXPECT_EQ(g_playerZanId[n] & 7, n);
            if (g_playerZanId[n] > 7) alt = uint8_t(alt | (1 << n));
            EXPECT_EQ(first.type(), 0);
            EXPECT_EQ(first.x(), uint8_t(g_capitalX[n].get()));
            // On land of the generated world, inside the searched area.
            EXPECT_NE(call_c(kSite, GetTerrainType, int16_t(first.x()), int16_t(first.y())),
                      kOceanType);
            EXPECT_GE(first.x(), 8);
            EXPECT_LT(first.x(), 72);
            EXPECT_GE(first.y(), 8);
            EXPECT_LT(first.y(), 42);
            EXPECT_EQ(g_zanTechCount[n] >= 1, true);
        }
        EXPECT_EQ(g_altZanSetMask, alt);
    }
}

// The starts on the generated world, rated as the balance rates them: the
// nearest rival on the same land mass, the rivers or grassland among the
// start's nine squares, the land mass's size; a nation more than 3 points
// behind the best has a second settlers unit on its start, and every nation
// behind completes one research for each point it still lacks.
TEST_F(NewGameTest, TheStartsAreBalancedOnTheGeneratedWorld) {
    constexpr int16_t kRiverType = 11;
    constexpr int16_t kGrasslandType = 2;
    std::vector<uint32_t> researched;
    watch(FR_CompleteResearch, {2, 2}, [&](const uint32_t *a, int) {
        EXPECT_EQ(a[1], 0u);
        researched.push_back(a[0]);
    });
    menus = {1, 0, 1};
    texts = {""};
    play();
    auto terrain = [](int x, int y) {
        return call_c(kSite, GetTerrainType, int16_t(x), int16_t(y));
    };
    auto body = [](int x, int y) { return call_c(kSite, GetBodyId, int16_t(x), int16_t(y)); };
    int score[kNations] = {};
    bool placed[kNations] = {};
    int best = 0;
    for (int i = 1; i < kNations; ++i) {
        const UnitRecord first = g_units[i][0];
        if (first.type() == kFreeUnit) continue;
        placed[i] = true;
        const int x = first.x(), y = first.y();
        int nearest = 999;
        for (int o = 1; o < kNations; ++o) {
            const UnitRecord rival = g_units[o][0];
            if (o == i || rival.type() == kFreeUnit || body(rival.x(), rival.y()) != body(x, y))
                continue;
            const int d = call_c(kSite, MapDistance, int16_t(x), int16_t(rival.x()), int16_t(y),
                                 int16_t(rival.y()));
            if (d < nearest) nearest = d;
        }
        int s = nearest == 999 ? 4 : nearest >= 20 ? 2 : nearest >= 10 ? 1 : 0;
        int rivers = 0, grassland = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int t = terrain(x + dx, y + dy);
                rivers += t == kRiverType;
                grassland += t == kGrasslandType;
            }
        s += rivers >= 2 ? 2 : grassland >= 3 ? 1 : 0;
        const int mass = call_c(kSite, GetBodySize, int16_t(x), int16_t(y)) / 50;
        s += mass >= 4 ? 2 : mass >= 2 ? 1 : 0;
        score[i] = s;
        if (s > best) best = s;
    }
    std::vector<uint32_t> want_research;
    for (int i = 1; i < kNations; ++i) {
        SCOPED_TRACE(i);
        if (!placed[i]) continue;
        const UnitRecord first = g_units[i][0];
        int settlers = 0;
        for (int u = 0; u < 128; ++u) {
            const UnitRecord unit = g_units[i][u];
            if (unit.type() == 0 && unit.x() == first.x() && unit.y() == first.y()) ++settlers;
        }
        const bool far_behind = best - score[i] > 3;
        EXPECT_EQ(settlers, far_behind ? 2 : 1);
        for (int k = score[i] + (far_behind ? 3 : 0); k < best; ++k)
            want_research.push_back(uint32_t(i));
    }
    EXPECT_EQ(researched, want_research);
}

// Going back: from the opponents to the difficulty, whose answer stays
// selected; from the leader's name straight to the tribe menu with the tribe
// chosen before selected.
TEST_F(NewGameTest, GoingBackAsksAgainWithTheEarlierAnswerSelected) {
    menus = {2, kBack, 0, 1, 3, 0};
    texts = {kBackText, "Bo"};
    play();
    EXPECT_EQ(menus_shown, 6);
    EXPECT_EQ(g_difficultyLevel, 2);
    EXPECT_EQ(g_numAiOpponents, 5);
    EXPECT_EQ(g_humanPlayer, 3);
    EXPECT_EQ(g_playerZanId[3], 3);
    EXPECT_EQ(name_at(g_leaderNames[3].addr), "Bo");
}

// The opening screen as the player sees it while the setup waits: the
// difficulty's portrait on white and the introduction in black below it.
TEST_F(NewGameTest, TheOpeningScreenShowsThePortraitAndTheIntroduction) {
    uint32_t opening_out = 0;
    watch(FR_GR_DialogOpen, {2, 2, 4}, [&](const uint32_t *a, int) {
        if (a[0] == kOpeningTemplate) opening_out = a[2];
    });
    IndexedPicture seen;
    watch(FR_WaitForKeyOrClick, {}, [&](const uint32_t *, int) {
        waiting = true;
        ASSERT_NE(opening_out, 0u);
        const uint16_t dialog = WindowPort{mem_rd32(opening_out)}.window();
        const uint32_t r = block(8);
        w16_GetWindowRect(dialog, r);
        const RectRecord rect{r};
        // The client area: the dialog is frameless and fills 512 x 320.
        const uint8_t *screen = w16_screen();
        seen = indexed_picture(screen + rect.top() * w16_screen_w + rect.left(), kOpeningWidth,
                               kOpeningHeight, w16_screen_w, w16_system_rgb());
    });
    menus = {2, 0, 3};
    texts = {"Bo"};
    play();
    ASSERT_EQ(seen.width, kOpeningWidth);
    dump_test_picture("newgame_opening", seen);
    EXPECT_TRUE(matches_golden(seen, std::string(ZAN_TURN_GOLDEN_DIR) + "/newgame_opening.png"));
}

// The set-up dialog that cannot open (the game's dialog class is not
// registered here): the colour tables are built, the difficulty and the
// number of opponents take their first values and the fixed dialog size is
// requested; nothing else is asked or set.
class NewGameNoDialogTest : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        free_all_slots();
        ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
        add_new_game_doubles(world, [this](const char *name, NewGameDoubleFn fn) {
            add_double(name, std::move(fn));
        });
        call_c(kSite, LoadGameSpriteSheet);
    }
    NewGameWorld world;
};

TEST_F(NewGameNoDialogTest, ADialogThatCannotOpenEndsTheSetupAtOnce) {
    g_difficultyLevel = 3;
    g_numAiOpponents = 2;
    g_dialogFixedSizeRequest = 0;
    g_gameYear = 123;
    g_humanPlayer = 2;
    watch(FR_InitGameColorTables, {});
    watch(FR_GR_DialogOpen, {2, 2, 4});
    watch(FR_MenuZ, {4, 4, 2, 2, 2, 2, 4});
    watch(FR_InitZanovia, {2});
    watch(FR_LoadAdvisors, {});
    const size_t from = calls().size();
    call_c(kSite, RunNewGameSetup);
    std::vector<std::string> seen;
    for (size_t k = from; k < calls().size(); ++k) seen.push_back(calls()[k].name);
    EXPECT_EQ(seen, (std::vector<std::string>{"InitGameColorTables", "GR_DialogOpen"}));
    EXPECT_EQ(g_difficultyLevel, 0);
    EXPECT_EQ(g_numAiOpponents, 6);
    EXPECT_EQ(g_dialogFixedSizeRequest, 1);
    EXPECT_EQ(g_dialogFixedWidth, 512);
    EXPECT_EQ(g_dialogFixedHeight, 320);
    EXPECT_EQ(g_gameYear, 123);
    EXPECT_EQ(g_humanPlayer, 2);
}

}  // namespace newgame_test_cpp
