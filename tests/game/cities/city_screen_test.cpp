// The city screen as the player works it (ProcessCity in mode 1): a
// generated city's screen as a golden picture, and again after each action
// (a worked square freed, a specialist re-kinded, the production changed,
// bought, an improvement sold); what each action does to the city; a click
// below the improvement list; a foreign city's screen closing at the next
// key; the menus, the map scroll and the map window as the screen leaves
// them; a screen that cannot open.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_wnd.h"
#include "tests/game/cities/screen_kit.h"
#include "tests/game/dialog_kit.h"
#include "tests/game/map/side_windows_env.h"
#include "tests/support/screen_png.h"

namespace city_screen_test_cpp {

using namespace gv;

constexpr int kHuman = 1;
constexpr int kOther = 2;
constexpr int kCity = 5;
constexpr int kNeighbour = 6;
constexpr int kCityX = 20, kCityY = 12;
constexpr uint16_t kWmChar = 0x0102;
// The production choice's dialog: its list's item, the keys that end it,
// and the kit's "no choice" answer, given as the player's Escape.
constexpr int16_t kChoiceList = 104;
constexpr uint16_t kEnter = 13, kEscape = 27;
constexpr int16_t kNoChoice = 99;
constexpr uint16_t kWmLButtonDown = 0x0201;
constexpr uint16_t kWmLButtonUp = 0x0202;
constexpr int16_t kSelDgroup = 0x1420;

// Improvement numbers the tests build with (bit k - 1).
constexpr int kBarracks = 2, kGranary = 3, kTemple = 4, kLibrary = 6;
constexpr uint16_t kTaxman = 1, kScientist = 2;
constexpr int kBlades = 3;  // a unit type with an attack

std::string c_text(uint32_t at) {
    std::string t;
    for (uint8_t b; (b = mem_rd8(at)) != 0; at = fp_add(at, 1)) t.push_back(char(b));
    return t;
}

// One input of the script: a character, or a click at a logical point.
struct Input {
    int16_t key;  // 0: a click
    int16_t x, y;
};
Input key(int16_t k) {
    return {k, 0, 0};
}
Input click(int16_t x, int16_t y) {
    return {0, x, y};
}

class CityScreenTest : public ScreenKit {
  protected:
    void SetUp() override {
        ScreenKit::SetUp();
        g_hInstance = kSelDgroup;
        if (register_class()) DialogKit::register_dialog_class();
        // The map window (with the master palette) and the side windows the
        // closing redraws.
        open_map_window();
        open_hidden_side_windows();
        // Callees of other rooms not translated yet.
        for (const char *name : {"RestoreMapAfterDialog"})
            if (game_is_standin(name)) add_double(name);
        g_humanPlayer = kHuman;
        g_humanZansMask = 1 << kHuman;
        g_capitalX[kHuman] = kCityX;
        g_government[kHuman] = 2;
        g_gameRuleFlags = 0x02;
        g_treasury[kHuman] = 500;
        // The advance the unit type the tests build with asks for: the
        // production choice offers it.
        known[kHuman].set(size_t(g_unitTypes[kBlades].requiredAdvance()));
        // Grassland-like land around the city, sea to the west.
        for (int x = 0; x < 80; ++x)
            for (int y = 0; y < 50; ++y) square(x, y).terrain = x < 17 ? 10 : 1;
        city(kCity, kHuman, kCityX, kCityY, 6);
        const CityRecord c = g_cities[kCity];
        c.improvements() = 1u << (kBarracks - 1) | 1u << (kGranary - 1) | 1u << (kTemple - 1) |
                           1u << (kLibrary - 1);
        c.production() = int8_t(-kLibrary - 1);  // the court house
        c.shieldStock() = 23;
        c.foodStock() = 31;
        // Five squares worked, two specialists (a taxman and a scientist).
        c.workedSquares() = (1u << 20 | 1u << 0 | 1u << 1 | 1u << 4 | 1u << 7) | 2u << 26;
        c.specialistKinds() = uint16_t(kTaxman | kScientist << 2);
        unit(kHuman, 2, kCityX, kCityY, kCity);
        unit(kHuman, 0, kCityX + 1, kCityY, kCity);
        unit(kHuman, 3, kCityX + 2, kCityY + 1, kCity);
        // A neighbour working a square two to the east.
        city(kNeighbour, kOther, kCityX + 4, kCityY, 2);
        g_cities[kNeighbour].workedSquares() = 1u << 20 | 1u << radius_index(-2, 0);
        g_mapScrollX = 7;
        g_mapScrollY = 3;
        // The screen's picture whenever the loop waits for the player, and
        // the script's next input given then.
        watch(FR_SetMapViewOrigin, {2, 2}, [this](const uint32_t *, int) {
            if (g_cityScreenActive == 0 || g_cityScreenWindow == 0) return;
            pictures.push_back(window_picture());
            if (hold) return;
            if (script.empty()) {
                give(key('e'));
                return;
            }
            give(script.front());
            script.pop_front();
        });
        watch(FR_EnableMenuGroup, {2, 2});
        // The production choice's dialog, once it waits for the player: the
        // line of the unit type production_choice selected and Enter, or
        // Escape for no choice.
        if (!game_is_standin("ChooseCityProduction")) {
            line_text = call_c(kSite, NewPtr, uint32_t{kLineBytes});
            watch(FR_RunModalDialogLoop, {4, 4}, [this](const uint32_t *a, int) {
                const uint16_t dialog = WindowPort{a[0]}.window();
                if (production_choice == kNoChoice) {
                    w16_queue_post(dialog, kWmChar, kEscape, 0);
                    return;
                }
                const uint16_t list = w16_GetDlgItem(dialog, kChoiceList);
                const std::string name = list_entry(kUnitNames, production_choice);
                const int lines = w16_SendMessage(list, win16::LB_GETCOUNT, 0, 0);
                int chosen = -1;
                for (int i = 0; i < lines && chosen < 0; ++i) {
                    w16_SendMessage(list, win16::LB_GETTEXT, uint16_t(i), int32_t(line_text));
                    if (c_text(line_text).starts_with(name)) chosen = i;
                }
                EXPECT_GE(chosen, 0) << name << " is offered";
                w16_SendMessage(list, win16::LB_SETCURSEL, uint16_t(chosen), 0);
                w16_queue_post(dialog, kWmChar, chosen >= 0 ? kEnter : kEscape, 0);
            });
        }
        // The text dialogs' menus answered: the second choice when asked to.
        watch(FR_MenuZ, {4, 4}, [this](const uint32_t *, int) { in_menu = true; });
        watch(FR_ProcessKeyboardMessage, {4}, [this](const uint32_t *, int) {
            if (!in_menu) return;
            in_menu = false;
            for (const int16_t k : {menu_choice == 1 ? int16_t{'2'} : int16_t{13}, int16_t{13}}) {
                g_keyQueue[g_keyQueueCount] = k;
                g_keyQueueCount += 1;
                if (menu_choice == 0) break;
            }
        });
    }
    // A line of the production choice's list, read.
    static constexpr uint32_t kLineBytes = 128;
    static constexpr int kUnitNames = 132;
    uint32_t line_text = 0;
    // Without the game's dialog class no dialog opens.
    virtual bool register_class() const { return true; }
    // The calls recorded so far forgotten.
    void forget() { calls_seen = calls().size(); }
    size_t calls_seen = 0;
    static int radius_index(int dx, int dy) {
        for (int i = 0; i < 21; ++i)
            if (g_cityRadiusDX[i] == dx && g_cityRadiusDY[i] == dy) return i;
        return -1;
    }
    static uint16_t screen_window() { return WindowPort{g_cityScreenWindow.get()}.window(); }
    // What the emulated screen shows of the screen's window.
    IndexedPicture window_picture() {
        const uint32_t r = put_rect({});
        w16_GetWindowRect(screen_window(), r);
        const RectRecord rect{r};
        const int32_t left = std::max<int32_t>(rect.left(), 0);
        const int32_t top = std::max<int32_t>(rect.top(), 0);
        const int32_t right = std::min<int32_t>(rect.right(), w16_screen_w);
        const int32_t bottom = std::min<int32_t>(rect.bottom(), w16_screen_h);
        // In the game's colours, as the screen's palette shows them once
        // the colour tables are animated into it.
        std::vector<uint8_t> px;
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x) px.push_back(w16_screen()[y * w16_screen_w + x]);
        return picture(px, right - left, bottom - top);
    }
    // The input posted to the screen's window: a character, or a press and
    // release of the left button at the logical point.
    void give(const Input &in) {
        const uint16_t w = screen_window();
        if (in.key != 0) {
            w16_queue_post(w, kWmChar, uint16_t(in.key), 0);
            return;
        }
        const uint32_t at = uint32_t((in.x * 16 + 9) / 10) | uint32_t((in.y * 16 + 9) / 10) << 16;
        w16_queue_post(w, kWmLButtonDown, 1, at);
        w16_queue_post(w, kWmLButtonUp, 0, at);
    }
    int16_t run(std::vector<Input> inputs) {
        script.assign(inputs.begin(), inputs.end());
        return process(kCity, 1);
    }
    // A click on radius square m of the map, and on line n of the list.
    static Input square_click(int m) {
        return click(int16_t(133 + 15 * (g_cityRadiusDX[m] + 2) + 7),
                     int16_t(27 + 15 * (g_cityRadiusDY[m] + 2) + 7));
    }
    static Input list_click(int n) { return click(260, int16_t((15 * n + 7) / 2 + 1)); }
    int count_calls(const std::string &name) const {
        int n = 0;
        for (size_t i = calls_seen; i < calls().size(); ++i) n += calls()[i].name == name ? 1 : 0;
        return n;
    }
    std::vector<int> groups() const {
        std::vector<int> v;
        for (size_t i = calls_seen; i < calls().size(); ++i)
            if (calls()[i].name == "EnableMenuGroup")
                v.push_back(int16_t(calls()[i].args[0]) * 10 + int(calls()[i].args[1]));
        return v;
    }
    std::deque<Input> script;
    bool hold = false;  // no input given by the loop's turn
    std::vector<IndexedPicture> pictures;
    bool in_menu = false;
    int menu_choice = 1;
};

// The screen of a generated city, then after each action in turn: a worked
// square freed (it becomes a specialist), a specialist re-kinded, the
// production changed, bought, and an improvement sold.
TEST_F(CityScreenTest, TheScreenAndItsActions) {
    const CityRecord c = g_cities[kCity];
    production_choice = kBlades;
    run({square_click(0), key('3'), key('c'), key('b'), list_click(1), key('e')});
    ASSERT_EQ(pictures.size(), 6u);
    const char *names[] = {"city_screen",
                           "city_screen_square_freed",
                           "city_screen_specialist",
                           "city_screen_production",
                           "city_screen_bought",
                           "city_screen_sold"};
    for (size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_TRUE(golden(names[i], pictures[i]));
    }
    // The square freed: three specialists, the third a luxury one by the
    // routine's normalising, then made a taxman by the key.
    EXPECT_EQ(c.workedSquares() & 1u, 0u);
    EXPECT_EQ(c.workedSquares() >> 26, 3u);
    EXPECT_EQ(c.specialistKinds() >> 4 & 3, 1);
    // The production chosen and bought.
    EXPECT_EQ(c.production(), kBlades);
    EXPECT_EQ(c.shieldStock(), 10 * g_unitTypes[kBlades].cost());
    // Bought with 7 shields missing (2 x 7 + 49 / 20 = 16 gold), then the
    // granary sold.
    EXPECT_EQ(g_treasury[kHuman], 500 - 16 + 10 * g_improvementTypes[kGranary].cost());
    // The granary sold: its bit gone, the sale marked, its price paid.
    EXPECT_EQ(c.improvements() >> (kGranary - 1) & 1u, 0u);
    EXPECT_NE(c.status() & 0x80, 0);
}

// The price of the production and what buying does: a unit's price grows
// with the square of the shields missing and doubles with an empty stock,
// an improvement's is twice the shields missing, a wonder's four times; a
// unit in a city in disorder is refused.
TEST_F(CityScreenTest, BuyingPricesAndRefusal) {
    auto unit_costing = [](int tens) {
        for (int t = 0; t < 26; ++t)
            if (g_unitTypes[t].cost() == tens) return t;
        return -1;
    };
    auto improvement_costing = [](int first, int last, int tens) {
        for (int k = first; k <= last; ++k)
            if (g_improvementTypes[k].cost() == tens) return k;
        return -1;
    };
    struct Case {
        const char *what;
        int production;  // a unit type, or -k
        int stock;
        bool disorder;
        int price;  // -1: refused
    };
    const int unit3 = unit_costing(3);
    const int improvement6 = improvement_costing(1, 21, 6);
    const int wonder30 = improvement_costing(25, 45, 30);
    ASSERT_GE(unit3, 0);
    ASSERT_GE(improvement6, 0);
    ASSERT_GE(wonder30, 0);
    const Case cases[] = {
        {"a unit with 10 shields", unit3, 10, false, 60},
        {"a unit with none", unit3, 0, false, 210},
        {"an improvement with 20", -improvement6, 20, false, 80},
        {"a wonder with 100", -wonder30, 100, false, 800},
        {"a unit in disorder", unit3, 10, true, -1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        shown.clear();
        const CityRecord c = g_cities[kCity];
        c.production() = int8_t(k.production);
        c.shieldStock() = int16_t(k.stock);
        c.status() = k.disorder ? 0x01 : 0;
        g_treasury[kHuman] = 1000;
        run({key('b')});
        const bool unit = k.production >= 0;
        const std::string name =
            unit ? list_entry(132, k.production) : list_entry(131, -k.production);
        const int price = k.price >= 0 ? k.price : 60;
        const std::string question = text(0x04E3) + name + text(0x04F5) + std::to_string(price) +
                                     text(0x04F9) + "1000" + text(0x0506) +
                                     (k.disorder ? text(0x0508) : text(0x0518));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, question);
        const int cost =
            unit ? g_unitTypes[k.production].cost() : g_improvementTypes[-k.production].cost();
        if (k.price >= 0) {
            EXPECT_EQ(c.shieldStock(), 10 * cost);
            EXPECT_EQ(g_treasury[kHuman], 1000 - k.price);
        } else {
            EXPECT_EQ(c.shieldStock(), k.stock);
            EXPECT_EQ(g_treasury[kHuman], 1000);
        }
    }
}

// An improvement sold once a turn: the second offer never comes; a click
// below the list's last line offers nothing.
TEST_F(CityScreenTest, SellingOnceATurnAndClicksBelowTheList) {
    const CityRecord c = g_cities[kCity];
    // With the palace (entry 0) a word of the list never written that
    // holds 0 would name it.
    c.improvements() = c.improvements() | 1u;
    const int16_t gold = g_treasury[kHuman];
    run({list_click(5), list_click(9), list_click(11), list_click(4), list_click(1), key('e')});
    // Lines 5, 9 and 11 lie below the five lines (5 holds the -1 after the
    // last); line 4 is sold; after it line 1 is not.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, text(0x0520) + list_entry(131, kLibrary) + text(0x053A) +
                                 std::to_string(10 * g_improvementTypes[kLibrary].cost()) +
                                 text(0x0540));
    EXPECT_EQ(c.improvements() >> (kLibrary - 1) & 1u, 0u);
    EXPECT_EQ(c.improvements() >> (kBarracks - 1) & 1u, 1u);
    EXPECT_EQ(g_treasury[kHuman], gold + 10 * g_improvementTypes[kLibrary].cost());
    EXPECT_NE(c.status() & 0x80, 0);
}

// The specialists of a city below size 5 keep their kind: a key or a click
// on the citizens shows the size message; an unworked square another city
// takes stays unworked.
TEST_F(CityScreenTest, SmallCitiesAndTakenSquares) {
    const CityRecord c = g_cities[kCity];
    c.size() = 4;
    c.workedSquares() = (1u << 20 | 1u << 0 | 1u << 1 | 1u << 4) | 1u << 26;
    c.specialistKinds() = kScientist;
    const int taken = radius_index(2, 0);
    ASSERT_GE(taken, 0);
    run({key('1'), click(190, 10), square_click(taken), key('e')});
    EXPECT_EQ(shown,
              (std::vector<city_kit::Shown>{{"dialog", text(0x0671)}, {"dialog", text(0x0671)}}));
    EXPECT_EQ(c.specialistKinds() & 3, kScientist);
    EXPECT_EQ(c.workedSquares() >> taken & 1u, 0u);
}

// Changing the production: the choice becomes the production and the
// nation's counts follow; a choice that never came (the dialog could not
// open: 99) leaves the production as it was, and the automatic building
// off either way.
TEST_F(CityScreenTest, ChangingTheProduction) {
    const CityRecord c = g_cities[kCity];
    c.status() = 0x10;
    production_choice = 99;
    run({key('c')});
    EXPECT_EQ(c.production(), -(kLibrary + 1));
    EXPECT_EQ(c.status() & 0x10, 0);
    production_choice = kBlades;
    const int16_t before = g_unitsInProduction[kHuman][kBlades];
    run({key('c')});
    EXPECT_EQ(c.production(), kBlades);
    EXPECT_EQ(g_unitsInProduction[kHuman][kBlades], before + 1);
}

// The city view from the screen: shown for the whole city while the screen
// counts as closed, its menu group greyed meanwhile; back on the units page.
TEST_F(CityScreenTest, TheCityViewFromTheScreen) {
    int16_t active_during = -1;
    bool waiting = false;  // read by the watches through the whole run
    if (game_is_standin("ShowCityView")) {
        add_double("ShowCityView", [&](const uint32_t *, int) {
            active_during = g_cityScreenActive;
            return 0u;
        });
    } else {
        watch(FR_ShowCityView, {2, 2},
              [&](const uint32_t *, int) { active_during = g_cityScreenActive; });
        // The view waits for the player: a key, once the wait has flushed
        // the input.
        watch(FR_WaitForKeyOrClick, {}, [&](const uint32_t *, int) { waiting = true; });
        watch(FR_FlushInputEvents, {}, {}, [&] {
            if (!waiting) return;
            waiting = false;
            w16_queue_post(0, kWmChar, ' ', 0);
        });
    }
    forget();
    run({key('h'), key('v')});
    EXPECT_EQ(active_during, 0);
    EXPECT_EQ(count_calls("ShowCityView"), 1);
    for (const GameCall &g : calls()) {
        if (g.name == "ShowCityView") {
            EXPECT_EQ(g.args, (std::vector<uint32_t>{kCity, 0xFFFF}));
        }
    }
    const std::vector<int> v = groups();
    // Opening's eight, the view's three, closing's seven.
    ASSERT_EQ(v.size(), 18u);
    EXPECT_EQ(std::vector<int>(v.begin() + 8, v.begin() + 11),
              (std::vector<int>{7010, 7011, 6011}));
    EXPECT_EQ(g_cityInfoPanelMode, 0);
}

// A production that cannot be had (a unit while the owner has 127) is
// shown as such and its text blinks between red and white until the player
// acts.
TEST_F(CityScreenTest, AnImpossibleProductionBlinks) {
    g_cities[kCity].production() = kBlades;
    g_zanUnitCount[kHuman] = 127;
    hold = true;
    std::vector<std::pair<std::string, int>> texts;
    watch(FR_DrawCenteredScreenText, {4, 2, 2, 2}, [&](const uint32_t *a, int) {
        const std::string t = c_text(a[0]);
        if (t != text(0x04AB) && t != text(0x04D1)) return;
        texts.push_back({t, int16_t(a[3])});
        if (texts.size() == 4) give(key('e'));
    });
    process(kCity, 1);
    EXPECT_EQ(texts,
              (std::vector<std::pair<std::string, int>>{
                  {text(0x04AB), 12}, {text(0x04D1), 15}, {text(0x04D1), 12}, {text(0x04D1), 15}}));
}

// The list scrolls a line at a time with the keys 8 and 2 (no specialist
// has those numbers here), never above its first line nor past its last
// twelve.
TEST_F(CityScreenTest, TheListScrollsByALine) {
    const CityRecord c = g_cities[kCity];
    c.improvements() = 0x3FFFu;  // 14 lines
    c.workedSquares() = (1u << 20 | 1u << 0 | 1u << 1 | 1u << 4 | 1u << 7 | 1u << 9) | 1u << 26;
    std::vector<int> firsts;
    watch(FR_DrawCityImprovementList, {2, 4, 4, 4},
          [&](const uint32_t *a, int) { firsts.push_back(int16_t(mem_rd16(a[1]))); });
    run({key('8'), key('2'), key('2'), key('2'), key('8')});
    EXPECT_EQ(firsts, (std::vector<int>{0, 0, 1, 2, 2, 1}));
}

// A click on a sentried or fortified unit in the city wakes it: full moves
// (three points a move), its goto dropped, only its veteran and
// 0x10 flags kept.
TEST_F(CityScreenTest, AClickOnAUnitInTheCityWakesIt) {
    const UnitRecord u = g_units[kHuman][0];
    u.flags() = 0x08 | 0x20;
    u.movesLeft() = 0;
    u.gotoX() = 3;
    run({click(160, 110)});
    EXPECT_EQ(u.flags(), 0x20);
    EXPECT_EQ(u.movesLeft(), 3 * g_unitTypes[u.type()].moves());
    EXPECT_EQ(u.gotoX(), 0xFF);
}

// Closing gives back what the screen took: the menus, the map's scroll and
// view, the map window (redrawn, or its deferred size applied).
TEST_F(CityScreenTest, ClosingRestoresTheMenusTheScrollAndTheMapWindow) {
    watch(FR_RedrawMapWindow, {4, 2});
    // The map window's redraws by their mode: the full one of the closing,
    // and the copy of the map's picture when the screen's dialog closes.
    const auto redraws = [this](uint32_t mode) {
        int n = 0;
        for (size_t i = calls_seen; i < calls().size(); ++i)
            if (calls()[i].name == "RedrawMapWindow" && calls()[i].args.at(1) == mode) ++n;
        return n;
    };
    constexpr uint32_t kFullRedraw = 0, kCopyOnly = 2;
    watch(FR_DrawSmTiles, {4});
    g_mapViewLeft = 31;
    g_mapViewTop = 17;
    run({key('e')});
    EXPECT_EQ(groups(), (std::vector<int>{7011, 1010, 2010, 3010, 4010, 5010, 6011, 8010, 7010,
                                          1011, 2011, 4011, 5011, 6011, 8011}));
    EXPECT_EQ(g_mapScrollX, 7);
    EXPECT_EQ(g_mapScrollY, 3);
    EXPECT_EQ(g_mapViewLeft, 31);
    EXPECT_EQ(g_mapViewTop, 17);
    EXPECT_EQ(g_cityScreenActive, 0);
    EXPECT_EQ(g_cityScreenMapMode, 0);
    EXPECT_EQ(g_autoFlushToWindow, 1);
    EXPECT_EQ(g_mapWindowLocked, 0);
    EXPECT_EQ(redraws(kFullRedraw), 1);
    EXPECT_EQ(redraws(kCopyOnly), 1);
    EXPECT_EQ(count_calls("RedrawMapWindow"), 2);
    EXPECT_EQ(count_calls("DrawSmTiles"), 1);
    // A size change deferred while the screen was open is applied instead.
    forget();
    watch(FR_PumpCityScreenMessage, {4, 4}, [](const uint32_t *, int) {
        g_mapResizePending = 1;
        g_deferredMapSizeMsg[0] = g_mapWindowPort.window().get();
        g_deferredMapSizeMsg[1] = 5;
    });
    run({key('e')});
    EXPECT_EQ(redraws(kFullRedraw), 1);
    EXPECT_EQ(redraws(kCopyOnly), 1);
    EXPECT_EQ(count_calls("RedrawMapWindow"), 2);
    EXPECT_EQ(g_mapResizePending, 0);
}

// A foreign city's screen is shown once and closes at the next key.
TEST_F(CityScreenTest, AForeignCitysScreenClosesAtTheNextKey) {
    g_cities[kCity].owner() = kOther;
    bool waiting = false;
    watch(FR_WaitForKeyOrClick, {}, [&](const uint32_t *, int) { waiting = true; });
    watch(FR_FlushInputEvents, {}, {}, [&] {
        if (waiting) w16_queue_post(0, kWmChar, ' ', 0);
    });
    watch(FR_PumpCityScreenMessage, {4, 4});
    process(kCity, 1);
    EXPECT_EQ(count_calls("WaitForKeyOrClick"), 1);
    EXPECT_EQ(count_calls("PumpCityScreenMessage"), 0);
    EXPECT_EQ(g_cityScreenActive, 0);
    // Its menu group of the city commands was greyed at opening.
    EXPECT_EQ(groups().front(), 7010);
}

class CityScreenClosedTest : public CityScreenTest {
  protected:
    bool register_class() const override { return false; }
};

// A screen whose dialog cannot open gives the dialog's result and leaves
// the menus and the map window as the closing would.
TEST_F(CityScreenClosedTest, AScreenThatCannotOpenPutsTheMenusBack) {
    EXPECT_EQ(process(kCity, 1), 1);
    EXPECT_EQ(groups(), (std::vector<int>{7011, 1010, 2010, 3010, 4010, 5010, 6011, 8010, 7010,
                                          1011, 2011, 4011, 5011, 6011, 8011}));
    EXPECT_EQ(g_cityScreenActive, 0);
    EXPECT_EQ(g_mapWindowLocked, 0);
}

}  // namespace city_screen_test_cpp
