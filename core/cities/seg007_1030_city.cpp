// ProcessCity, the city routine: one routine that evaluates a city (mode -1,
// and any mode other than 0 and 1), runs its turn (mode 0) or shows the city
// screen (mode 1), and returns its happy citizens minus its unhappy ones.
// This file holds its body, which fixes the order of the steps, and the
// city screen's share; the other shares hold the steps of each concern
// (seg007_1030_city_run.h).
//
// The order of the steps is part of the rules: later steps read what earlier
// ones left in the work variables and the record, and the draws some callees
// make from the game's one random generator come in this order.
#include "core/cities/city_rules.h"
#include "core/cities/seg007_1030_city_run.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_dispatch.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_string.h"

using namespace gv;
using namespace city_rules;

namespace {

// The distance within which another city's worked squares can reach this
// city's squares.
constexpr int16_t kTakenCityReach = 5;
// The distance of a city from its owner's palace when the owner has none.
constexpr int16_t kNoCapitalDistance = 32;
// The font the screen-text routines select after a city.
constexpr int16_t kCityEndFont = 1;
// The nation IsAdjacentToForeignUnit compares with: none is 0, so every
// unit next to the city counts, the owner's own included.
constexpr int16_t kAnyNation = 0;

}  // namespace

// 1030:0000 ProcessCity: the city's turn (mode 0), its evaluation (-1 or any
// mode other than 0 and 1) or its city screen (1); the work variables
// describe the city afterwards. Returns happy minus unhappy citizens, 0 for
// a free slot or a city the routine removed.
int16_t ProcessCity(uint32_t site, int16_t city, int16_t mode) {
    auto [f, S] = open_frame<FR_ProcessCity>(site);
    CityRun s{};
    s.city = city;
    s.mode = mode;

    S(1);
    const CityRecord c = s.record();
    if (c.status() == kFreeSlot) return ax(int16_t{0});
    // An owner outside 0..7 (only a corrupt or foreign saved game has one)
    // would index every nation's table past its end; the game read on, here
    // such a city is left alone like a free slot.
    if (c.owner() < 0 || c.owner() >= kNations) return ax(int16_t{0});
    S(2);
    if (s.onScreen()) {
        const int16_t failed = city_screen_open(f, s);
        if (failed != 0) return ax(failed);
    }
    S(3);
    g_cityInfoPanelMode = 0;
    for (int16_t &word : s.taken) word = 0;
    S(4);
    g_currentCity = city;
    g_cityDistanceToCapital = has_improvement(c, kImpPalace) ? int16_t{0} : kNoCapitalDistance;
    S(5);
    if (c.shieldStock() > 999 || c.shieldStock() < 0) c.shieldStock() = 0;
    // Every other city in use, in slot order: the nearest palace of the owner
    // and the squares the cities within reach work.
    for (int16_t other = 0; other < kCitySlots; ++other) {
        S(6);
        if (other == city || g_cities[other].status() == kFreeSlot) continue;
        S(7);
        const CityRecord o = g_cities[other];
        const int16_t d =
            call<MapDistance>(int16_t{c.x()}, int16_t{o.x()}, int16_t{c.y()}, int16_t{o.y()});
        city_capital_distance(f, s, other, d);
        S(8);
        if (d <= kTakenCityReach) city_mark_taken_squares(f, s, other);
    }
    S(9);
    s.owner = c.owner();
    g_cityOwner = s.owner;
    g_cityRadiusSquareCount = kRadiusSquares;
    s.viewLeft = g_mapViewLeft;
    s.viewTop = g_mapViewTop;
    s.government = g_government[s.owner];
    city_pollution_factor(f, s);
    city_read_specialists(f, s);
    city_food_box(f, s);
    S(10);
    if (s.turn()) city_computer_squares(f, s);

    // From here the city screen runs the steps again after the player acted.
    ScreenNext next = ScreenNext::FromRadiusMap;
    while (next != ScreenNext::Close) {
        if (next == ScreenNext::FromRadiusMap) {
            S(11);
            if (s.onScreen()) city_screen_radius_map(f, s);
            S(12);
            if (s.turn()) {
                c.status() &= u8(~kCityImprovementSold);
                if (city_famine_and_growth(f, s) == CityGo::Removed) return ax(int16_t{0});
            }
            city_first_support(f, s);
            city_square_availability(f, s);
            city_work_squares(f, s);
            S(13);
            if (s.onScreen()) city_screen_taken_frames(f, s);
        } else {
            // The totals as they were before the multipliers and trade routes.
            S(14);
            g_cityShieldTotal = s.shieldsBefore;
            g_cityTrade = s.tradeBefore;
        }
        // The city screen comes back here after a change of production.
        S(15);
        if (s.onScreen()) city_screen_production_item(f, s);
        city_specialist_kinds(f, s);
        S(16);
        s.shieldsBefore = g_cityShieldTotal;
        s.tradeBefore = g_cityTrade;
        city_shield_bonus(f, s);
        city_pollution_divisor(f, s);
        S(17);
        if (s.turn()) {
            city_food_stock(f, s);
            if (city_production(f, s) == CityGo::Removed) return ax(int16_t{0});
        }
        city_trade(f, s);
        city_happiness(f, s);
        city_second_support(f, s);
        S(18);
        next = s.onScreen() ? city_screen_run(f, s) : ScreenNext::Close;
    }

    S(19);
    if (s.turn()) {
        city_government_scores(f, s);
        S(20);
        if (s.owner != 0) {
            city_disorder(f, s);
            city_celebration(f, s);
        }
        city_research(f, s);
        S(21);
        g_zanScore[s.owner] =
            i16(g_zanScore[s.owner] + g_cityHappyCount + c.size() - g_cityUnhappyCount);
        S(22);
        if (s.owner == g_humanPlayer) {
            city_pollution(f, s);
            city_meltdown(f, s);
            city_upkeep(f, s);
        }
    }

    // The end, in every mode: the fortified units folded back into the
    // record unless a unit stands next to the city.
    S(23);
    if ((c.status() & kCityUnitsRestored) != 0 &&
        call<IsAdjacentToForeignUnit>(kAnyNation, int16_t{c.x()}, int16_t{c.y()}) == 0) {
        S(24);
        call<StoreCityFortifiedUnits>(city);
    }
    S(25);
    screen_font() = kCityEndFont;
    S(26);
    if (s.onScreen()) city_screen_close(f, s);
    S(27);
    return ax(i16(g_cityHappyCount - g_cityUnhappyCount));
}

// ---- The city screen (mode 1): opening, closing and its dialogs ------------
//
// The calls whose return addresses the game fixes (the dialog at 1030:00F8,
// the two ports, the buy question, the name prompt and the sale offer) are
// made here; the picture and the input loop are the share of
// seg007_1030_city_screen.cpp.

namespace seg007_1030_city_cpp {

constexpr int kScreenShare = 0x100 * 7;
using ScreenMarks = Marks<FR_ProcessCity, kScreenShare>;

// The menu groups of the map window (first item ids) and the state each gets.
constexpr int16_t kGroupCity = 701;
constexpr int16_t kGroupsGreyed[] = {101, 201, 301, 401, 501};
constexpr int16_t kGroupView = 601;
constexpr int16_t kGroupLast = 801;
// Those the closing enables again; 301 stays as it was.
constexpr int16_t kGroupsEnabledAtClose[] = {101, 201, 401, 501, 601, 801};

constexpr int16_t kScreenTemplate = 148;
constexpr int16_t kScreenDialogFlags = 65;
constexpr int16_t kScreenWidth = 512;
constexpr int16_t kScreenHeight = 320;
constexpr uint32_t kOverlayBytes = uint32_t{kScreenWidth} * kScreenHeight;
constexpr int16_t kOverlayClear = 245;

// The buttons: id, rectangle, text (all three empty).
struct ScreenButton {
    int16_t id;
    int16_t left, top, right, bottom;
    uint16_t text;
};
constexpr ScreenButton kButtons[kScreenButtons] = {
    {152, 340, 149, 425, 164, 0x038E},
    {151, 426, 149, 510, 164, 0x038F},
    {150, 211, 166, 246, 185, 0x0390},
};
// The further words the game pushes for CreateOwnerDrawButton, not read.
constexpr int16_t kButtonSpare[] = {0, 0, 1, 0x800, 1};

// Buying: the question's texts and places, the price's factors.
constexpr uint16_t kBuyOpen = 0x04E3;
constexpr uint16_t kBuyName = 0x04F5;
constexpr uint16_t kBuyGold = 0x04F9;
constexpr uint16_t kBuyClose = 0x0506;
constexpr uint16_t kBuyUnrest = 0x0508;
constexpr uint16_t kBuyChoices = 0x0518;
constexpr int16_t kBuyX = 100;
constexpr int16_t kBuyY = 80;
constexpr int16_t kShieldsPerCost = 10;
constexpr int16_t kMostToBuy = 999;
constexpr int16_t kImprovementPriceFactor = 2;
constexpr int16_t kWonderPriceFactor = 4;
constexpr int16_t kUnitPriceLinear = 2;
constexpr int16_t kUnitPriceSquareDivisor = 20;
constexpr int16_t kChoiceYes = 1;
constexpr int16_t kImprovementNames = 131;
constexpr int16_t kUnitNames = 132;
constexpr int16_t kDecimal = 10;

// Selling.
constexpr uint16_t kSellOpen = 0x0520;
constexpr uint16_t kSellPrice = 0x053A;
constexpr uint16_t kSellClose = 0x0540;
constexpr int16_t kSellX = 128;
constexpr int16_t kSellY = 80;

// The screen text's font for the dialogs.
constexpr int16_t kDialogFont = 1;

Mem<uint32_t> screen_window(const FrameGuard &f) {
    return f.local<uint32_t>(kScreenWindowAt);
}

void group(int16_t first, bool enable) {
    call<EnableMenuGroup>(first, static_cast<int16_t>(enable ? 1 : 0));
}

// The menus, the flags and the map window's deferred size as the closing
// leaves them; also what a screen that could not open undoes.
void release_menus_and_map(const FrameGuard &, bool closing) {
    constexpr ScreenMarks S{};
    S(1);
    group(kGroupCity, false);
    for (const int16_t g : kGroupsEnabledAtClose) {
        S(2);
        group(g, true);
    }
    S(3);
    g_cityScreenActive = 0;
    if (!closing) {
        S(4);
        g_mapWindowLocked = 0;
        S(5);
        if (g_mapResizePending != 0) {
            S(6);
            pascal<API_SendMessage>(g_deferredMapSizeMsg[0].get(), g_deferredMapSizeMsg[1].get(),
                                    g_deferredMapSizeMsg[2].get(),
                                    mk32(g_deferredMapSizeMsg[4], g_deferredMapSizeMsg[3]));
        }
        S(7);
        g_mapResizePending = 0;
    }
}

}  // namespace seg007_1030_city_cpp

int16_t city_screen_open(FrameGuard &f, CityRun &s) {
    using namespace seg007_1030_city_cpp;
    constexpr ScreenMarks S{};
    CityScreenState &v = s.screen;
    const CityRecord c = s.record();
    const Mem<uint32_t> window = screen_window(f);
    const RectRecord rect = f.local_record<RectRecord>(kScreenRectAt);
    S(8);
    group(kGroupCity, c.owner() == g_humanPlayer);
    for (const int16_t g : kGroupsGreyed) {
        S(9);
        group(g, false);
    }
    S(10);
    group(kGroupView, true);
    S(11);
    group(kGroupLast, false);
    S(12);
    // The improvement list starts at its first line.
    f.local<int16_t>(kScreenFirstAt) = 0;
    g_cityScreenActive = 1;
    g_mapWindowLocked = 1;
    g_mapResizePending = 0;
    S(13);
    const int16_t failed = call_c(at(0x1030'00F8, FR_GR_DialogOpen), GR_DialogOpen, kScreenTemplate,
                                  kScreenDialogFlags, window.addr);
    if (failed != 0) {
        // The game returned here with the menus greyed, the screen flagged
        // open and the map window deferring its size changes for good; they
        // are put back as the closing puts them.
        release_menus_and_map(f, false);
        return failed;
    }
    S(14);
    v.procInstance = pascal<API_MakeProcInstance>(FR_CityScreenWndProc.address, g_hInstance.get());
    S(15);
    v.oldProc = pascal<API_SetWindowLong>(WindowPort{window.get()}.window().get(),
                                          win16::GWL_WNDPROC, static_cast<int32_t>(v.procInstance));
    S(16);
    g_cityScreenWindow = window.get();
    S(17);
    v.brush = call<CreateBrushForColorIndex>(int16_t{g_panelFillColor});
    S(18);
    pascal<API_SetRect>(rect.addr, 0, 0, kScreenWidth, kScreenHeight);
    S(19);
    call_c(at(0x1030'01A0, FR_GR_PortOpen), GR_PortOpen, g_cityScreenPort.addr, rect.addr,
           call<GetWindowPortColorTable>(window.get()), 0u);
    S(20);
    call_c(at(0x1030'01C8, FR_GR_PortOpen), GR_PortOpen, g_cityOverlayPort.addr, rect.addr,
           call<GetWindowPortColorTable>(window.get()), 0u);
    S(21);
    pascal<API_GlobalFree>(g_cityOverlayPort.pixels().get());
    S(22);
    g_cityOverlayPort.pixels() = pascal<API_GlobalAlloc>(kGmemMoveableZeroInit, kOverlayBytes);
    S(23);
    call<SetGrPort>(g_cityScreenPort.addr);
    S(24);
    pascal<API_FillRect>(g_cityScreenPort.dc().get(), rect.addr, v.brush);
    S(25);
    call<RawPortFillColor>(g_cityOverlayPort.addr, rect.addr, kOverlayClear);
    S(26);
    g_lastNonMainGrPort = g_cityScreenPort.addr;
    S(27);
    v.scrollX = g_mapScrollX;
    v.scrollY = g_mapScrollY;
    g_mapScrollX = 0;
    g_mapScrollY = 0;
    S(28);
    g_autoFlushToWindow = 0;
    g_cityScreenMapMode = 1;
    for (int16_t b = 0; b < kScreenButtons; ++b) {
        const ScreenButton &k = kButtons[b];
        S(29);
        pascal<API_SetRect>(rect.addr, k.left, k.top, k.right, k.bottom);
        S(30);
        v.buttons[b] = call<CreateOwnerDrawButton>(
            window.get(), rect.addr, ds(k.text), k.id, kButtonSpare[0], kButtonSpare[1],
            kButtonSpare[2], kButtonSpare[3], kButtonSpare[4]);
    }
    S(31);
    call<FlushInputEvents>();
    return 0;
}

void city_screen_close(FrameGuard &f, CityRun &s) {
    using namespace seg007_1030_city_cpp;
    constexpr ScreenMarks S{};
    CityScreenState &v = s.screen;
    const Mem<uint32_t> window = screen_window(f);
    S(32);
    pascal<API_DeleteObject>(v.brush);
    S(33);
    pascal<API_SetWindowLong>(WindowPort{window.get()}.window().get(), win16::GWL_WNDPROC,
                              v.oldProc);
    S(34);
    pascal<API_FreeProcInstance>(v.procInstance);
    release_menus_and_map(f, true);
    S(35);
    g_mapScrollX = v.scrollX;
    g_mapScrollY = v.scrollY;
    S(36);
    g_autoFlushToWindow = 1;
    g_cityScreenMapMode = 0;
    for (const uint16_t b : v.buttons) {
        S(37);
        call<DestroyButtonWindow>(b);
    }
    S(38);
    call<SetUnusedFarPtr_B398>(0u);
    S(39);
    call<GR_DialogClose>(window.get());
    S(40);
    call<GR_PortClose>(g_cityScreenPort.addr);
    S(41);
    call<GR_PortClose>(g_cityOverlayPort.addr);
    S(42);
    call<EmptyPortStub_1200_014E>(g_mapWindowPort.addr);
    S(43);
    g_mapWindowLocked = 0;
    const bool resized = g_mapResizePending != 0;
    if (resized) {
        S(44);
        pascal<API_SendMessage>(g_deferredMapSizeMsg[0].get(), g_deferredMapSizeMsg[1].get(),
                                g_deferredMapSizeMsg[2].get(),
                                mk32(g_deferredMapSizeMsg[4], g_deferredMapSizeMsg[3]));
    }
    S(45);
    g_mapViewerZanMask = u16(1u << g_humanPlayer);
    S(46);
    call<SetMapViewOrigin>(s.viewLeft, s.viewTop);
    if (!resized) {
        S(47);
        call<RedrawMapWindow>(g_mapWindowPort.addr, int16_t{0});
        S(48);
        call<DrawSmTiles>(g_worldMapWindowPort.addr);
    }
    S(49);
    g_mapResizePending = 0;
}

void city_screen_buy(FrameGuard &, CityRun &s) {
    using namespace seg007_1030_city_cpp;
    constexpr ScreenMarks S{};
    const CityRecord c = s.record();
    S(50);
    const int16_t production = c.production();
    const bool unit = production >= 0;
    const int16_t k = i16(-production);
    // A production code outside the tables (a corrupt saved game) is not
    // for sale: the game read its cost past the tables.
    if (!known_production(production)) return;
    const int16_t cost =
        unit ? g_unitTypes[production].cost().get() : g_improvementTypes[k].cost().get();
    S(51);
    const int16_t rest =
        call<ClampInt>(i16(kShieldsPerCost * cost - c.shieldStock()), int16_t{0}, kMostToBuy);
    int16_t price;
    if (unit) {
        price = i16(kUnitPriceLinear * rest + div16(i16(rest * rest), kUnitPriceSquareDivisor));
    } else {
        price = i16(rest * (k <= kImpLastKept ? kImprovementPriceFactor : kWonderPriceFactor));
    }
    S(52);
    if (c.shieldStock() == 0) price = i16(price * 2);
    S(53);
    call<rt_strcpy>(g_messageText.addr, ds(kBuyOpen));
    S(54);
    call<rt_strcat>(g_messageText.addr, call<GetIndCString>(unit ? kUnitNames : kImprovementNames,
                                                            unit ? production : k));
    S(55);
    call<rt_strcat>(g_messageText.addr, ds(kBuyName));
    S(56);
    const uint32_t end = fp_add(g_messageText.addr, call<rt_strlen>(g_messageText.addr));
    call<rt_itoa>(price, end, kDecimal);
    S(57);
    call<rt_strcat>(g_messageText.addr, ds(kBuyGold));
    S(58);
    const uint32_t end2 = fp_add(g_messageText.addr, call<rt_strlen>(g_messageText.addr));
    call<rt_itoa>(int16_t{g_treasury[s.owner]}, end2, kDecimal);
    S(59);
    call<rt_strcat>(g_messageText.addr, ds(kBuyClose));
    S(60);
    if (unit && (c.status() & kCityDisorder) != 0) {
        call<rt_strcat>(g_messageText.addr, ds(kBuyUnrest));
    } else {
        S(61);
        if (g_treasury[s.owner] >= price) call<rt_strcat>(g_messageText.addr, ds(kBuyChoices));
    }
    S(62);
    screen_font() = kDialogFont;
    S(63);
    const int16_t choice = call_c(at(0x1030'5CD4, FR_ShowTextDialog), ShowTextDialog,
                                  g_messageText.addr, kBuyX, kBuyY);
    S(64);
    if (choice == kChoiceYes && g_treasury[s.owner] >= price) {
        c.shieldStock() = i16(kShieldsPerCost * cost);
        g_treasury[s.owner] = i16(g_treasury[s.owner] - price);
    }
}

void city_screen_sell(FrameGuard &f, CityRun &s, int16_t k) {
    using namespace seg007_1030_city_cpp;
    constexpr ScreenMarks S{};
    const CityRecord c = s.record();
    const int16_t value = i16(kShieldsPerCost * g_improvementTypes[k].cost());
    S(65);
    call<rt_strcpy>(g_messageText.addr, ds(kSellOpen));
    S(66);
    call<rt_strcat>(g_messageText.addr, call<GetIndCString>(kImprovementNames, k));
    S(67);
    call<rt_strcat>(g_messageText.addr, ds(kSellPrice));
    S(68);
    const uint32_t end = fp_add(g_messageText.addr, call<rt_strlen>(g_messageText.addr));
    call<rt_itoa>(value, end, kDecimal);
    S(69);
    call<rt_strcat>(g_messageText.addr, ds(kSellClose));
    S(70);
    screen_font() = kDialogFont;
    S(71);
    const int16_t choice = call_c(at(0x1030'6291, FR_ShowTextDialog), ShowTextDialog,
                                  g_messageText.addr, kSellX, kSellY);
    S(72);
    if (choice == kChoiceYes) {
        g_treasury[s.owner] = i16(g_treasury[s.owner] + value);
        c.improvements() = c.improvements() & ~(1u << (k - 1));
        c.status() |= kCityImprovementSold;
        f.local<int16_t>(kScreenFirstAt) = 0;
    }
}

void city_screen_rename(FrameGuard &, CityRun &s) {
    using namespace seg007_1030_city_cpp;
    constexpr ScreenMarks S{};
    S(73);
    call<FlushInputEvents>();
    S(74);
    screen_font() = kDialogFont;
    S(75);
    call_c(at(0x1030'5F84, FR_PromptCityName), PromptCityName, s.city);
}
