// The Orders menu of the map window: whenever a unit becomes the active unit
// (or none is active) its items are brought up to date, greying what the unit
// cannot do on its square and naming the settlers' items after the work its
// terrain allows. The menu bar is redrawn only when the menu passes between
// the all-grey state and the per-unit state.
#include "core/gen/seg/cities/seg047_1170.h"
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/shell/seg064_11F8.h"
#include "core/gen/seg/units/seg038_1128.h"
#include "core/gen/seg/units/seg063_11F0.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/units/unit_rules.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg038_1128_orders_menu_cpp {

// The Orders items.
constexpr int16_t kItemFirst = 301;
constexpr int16_t kItemLast = 318;
constexpr int16_t kItemNoOrders = 301;
constexpr int16_t kItemFoundCity = 302;
constexpr int16_t kItemRoad = 303;
constexpr int16_t kItemIrrigate = 304;
constexpr int16_t kItemMine = 305;
constexpr int16_t kItemCleanUp = 306;
constexpr int16_t kItemFortify = 307;
constexpr int16_t kItemWait = 308;
constexpr int16_t kItemSentry = 309;
constexpr int16_t kItemGoTo = 310;
constexpr int16_t kItemPillage = 311;
constexpr int16_t kItemHomeCity = 312;
constexpr int16_t kItemUnload = 313;
constexpr int16_t kItemUnitFirstGrey = 302;
constexpr int16_t kItemUnitLastGrey = 314;
constexpr int16_t kItemDisband = 315;

// The string lists of the item words and of the terrain names.
constexpr int16_t kListOrders = 152;
constexpr int16_t kListTerrain = 133;
constexpr int16_t kWordJoinCity = 1;
constexpr int16_t kWordFoundCity = 2;
constexpr int16_t kWordRoad = 3;
constexpr int16_t kWordRailroad = 4;
constexpr int16_t kWordIrrigate = 5;
constexpr int16_t kWordChangeTo = 6;
constexpr int16_t kWordMine = 7;
constexpr int16_t kWordFortress = 9;
constexpr int16_t kWordFortify = 10;

// The key suffixes that follow the item words.
constexpr uint16_t kSuffixCity = 0x2E9C;
constexpr uint16_t kSuffixRoad = 0x2E9F;
constexpr uint16_t kSuffixRailroad = 0x2EA2;
constexpr uint16_t kSuffixIrrigate = 0x2EA5;
constexpr uint16_t kSuffixIrrigateChange = 0x2EA8;
constexpr uint16_t kSuffixMine = 0x2EAB;
constexpr uint16_t kSuffixMineChange = 0x2EAE;
constexpr uint16_t kSuffixFortress = 0x2EB1;
constexpr uint16_t kSuffixFortify = 0x2EB4;

// The settlers' type, the advances of the railroad and of the fortress.
constexpr int16_t kTypeSettlers = 0;
constexpr int16_t kAdvanceRailroad = 49;
constexpr int16_t kAdvanceFortress = 45;
// Pillage: any of irrigation, mine, road or railroad; not for the unit
// types from 26 on nor for type 14.
constexpr int16_t kSquarePillageable = 0x1E;
constexpr int16_t kNoPillageFrom = 26;
constexpr int16_t kNoPillageType = 14;

// The square's improvement bits.
constexpr int16_t kSquareIrrigation = 0x02;
constexpr int16_t kSquareMine = 0x04;
constexpr int16_t kSquareRoad = 0x08;
constexpr int16_t kSquareRailroad = 0x10;
constexpr int16_t kSquarePollution = 0x40;

// A terrain rule's word: irrigation that needs water next to the square; a
// mine that keeps the terrain; no mine. A value from 0 on changes the terrain
// to that code.
constexpr int16_t kRuleIrrigateWithWater = -2;
constexpr int16_t kRuleNoMine = -1;

// The frame: the item's text under construction.
constexpr uint16_t kTextRoom = 64;
constexpr int16_t kUoText = -2 - static_cast<int16_t>(kTextRoom);
static_assert(-kUoText - 2 == 64);

}  // namespace seg038_1128_orders_menu_cpp

// 1128:F100 UpdateOrdersMenu: the Orders items for the nation's unit, or all
// grey when no unit is active (unit -1 or above 127).
void UpdateOrdersMenu(uint32_t site, int16_t nation, int16_t unit) {
    using namespace seg038_1128_orders_menu_cpp;
    using unit_rules::kLand;
    using unit_rules::kNoLink;
    using unit_rules::kRoleTransport;
    using unit_rules::kSquareCity;
    using unit_rules::kTypeCarrier;
    auto [f, S] = open_frame<FR_UpdateOrdersMenu>(site);
    const uint32_t text = f.local_block(kUoText, kTextRoom).addr;

    S(1);
    const uint16_t menu = pascal<API_GetMenu>(g_mapWindowPort.window().get());
    auto enable = [&](int16_t item) {
        pascal<API_EnableMenuItem>(menu, u16(item), win16::MF_ENABLED);
    };
    auto grey = [&](int16_t item) {
        pascal<API_EnableMenuItem>(menu, u16(item), win16::MF_GRAYED);
    };
    auto rename = [&](int16_t item) {
        pascal<API_ModifyMenu>(menu, u16(item), win16::MF_BYCOMMAND, u16(item), text);
    };

    S(2);
    if (unit == -1 || unit > 127) {
        S(3);
        if (g_ordersMenuGrayed == 0) {
            for (int16_t item = kItemFirst; item <= kItemLast; ++item) {
                S(4);
                grey(item);
            }
            S(5);
            g_ordersMenuGrayed = 1;
            S(6);
            pascal<API_DrawMenuBar>(g_mapWindowPort.window().get());
        }
        return;
    }

    S(7);
    if (g_ordersMenuGrayed == 1) {
        for (int16_t item = kItemFirst; item <= kItemLast; ++item) {
            S(8);
            enable(item);
        }
        S(9);
        g_ordersMenuGrayed = 0;
        S(10);
        pascal<API_DrawMenuBar>(g_mapWindowPort.window().get());
    }
    S(11);
    enable(kItemNoOrders);
    for (int16_t item = kItemDisband; item <= kItemLast; ++item) {
        S(12);
        enable(item);
    }
    for (int16_t item = kItemUnitFirstGrey; item <= kItemUnitLastGrey; ++item) {
        S(13);
        grey(item);
    }

    const UnitRecord u = g_units[nation][unit];
    const int16_t x = u.x();
    const int16_t y = u.y();
    const int16_t type = u.type();
    const UnitTypeRecord kind = g_unitTypes[type];
    S(14);
    const int16_t bits = call<GetTileImprovements>(x, y);
    S(15);
    const int16_t terrain = call<GetTerrainType>(x, y);
    S(16);
    g_menuDisabledMask = 0;

    // The text: an item word, an optional terrain name, the key suffix.
    auto word = [&](Marks<FR_UpdateOrdersMenu>::Ordinal at, int16_t n) {
        S(at);
        call<rt_strcpy>(text, call<GetIndCString>(kListOrders, n));
    };
    auto terrain_name = [&](Marks<FR_UpdateOrdersMenu>::Ordinal at, int16_t code) {
        S(at);
        call<rt_strcat>(text, call<GetIndCString>(kListTerrain, g_terrainByMapColor[code].get()));
    };
    auto suffix = [&](Marks<FR_UpdateOrdersMenu>::Ordinal at, uint16_t place) {
        S(at);
        call<rt_strcat>(text, ds(place));
    };

    if (type == kTypeSettlers) {
        S(17);
        enable(kItemFoundCity);
        word(18, (bits & kSquareCity) == 0 ? kWordFoundCity : kWordJoinCity);
        suffix(19, kSuffixCity);
        S(20);
        rename(kItemFoundCity);

        S(21);
        if ((bits & kSquareRoad) == 0) {
            S(22);
            enable(kItemRoad);
            word(23, kWordRoad);
            suffix(24, kSuffixRoad);
            S(25);
            rename(kItemRoad);
        } else if ((bits & kSquareRailroad) == 0 &&
                   (S(26), call<PlayerKnowsAdvance>(nation, kAdvanceRailroad) != 0)) {
            S(27);
            enable(kItemRoad);
            word(28, kWordRailroad);
            suffix(29, kSuffixRailroad);
            S(30);
            rename(kItemRoad);
        }

        const TerrainImprovementRule rule = g_terrainImprovementRules[terrain];
        S(31);
        if ((bits & kSquareIrrigation) == 0) {
            const int16_t w0 = rule.irrigationResult();
            S(32);
            if (w0 == kRuleIrrigateWithWater) {
                word(33, kWordIrrigate);
                suffix(34, kSuffixIrrigate);
                S(35);
                rename(kItemIrrigate);
                // The new text enables the item again: without water next
                // to the square it is greyed once more.
                S(36);
                if (call<HasAdjacentIrrigationWater>(x, y) != 0) {
                    S(37);
                    enable(kItemIrrigate);
                } else {
                    S(76);
                    grey(kItemIrrigate);
                }
            } else if (w0 >= 0) {
                word(38, kWordChangeTo);
                terrain_name(39, w0);
                suffix(40, kSuffixIrrigateChange);
                S(41);
                rename(kItemIrrigate);
                S(42);
                enable(kItemIrrigate);
            }
        }

        S(43);
        if ((bits & kSquareMine) == 0) {
            const int16_t w2 = rule.mineResult();
            S(44);
            if (w2 < kRuleNoMine) {
                S(45);
                enable(kItemMine);
                word(46, kWordMine);
                suffix(47, kSuffixMine);
                S(48);
                rename(kItemMine);
            } else if (w2 >= 0) {
                word(49, kWordChangeTo);
                terrain_name(50, w2);
                suffix(51, kSuffixMineChange);
                S(52);
                rename(kItemMine);
                S(53);
                enable(kItemMine);
            }
        }

        S(54);
        if ((bits & kSquarePollution) != 0) {
            S(55);
            enable(kItemCleanUp);
        }
    }

    S(56);
    if (type == kTypeSettlers) {
        word(57, kWordFortress);
        suffix(58, kSuffixFortress);
        S(59);
        rename(kItemFortify);
        S(60);
        if (call<PlayerKnowsAdvance>(nation, kAdvanceFortress) != 0) {
            S(61);
            enable(kItemFortify);
        } else {
            S(62);
            grey(kItemFortify);
        }
    } else if (kind.domain() == kLand) {
        word(63, kWordFortify);
        suffix(64, kSuffixFortify);
        S(65);
        rename(kItemFortify);
        S(66);
        enable(kItemFortify);
    }

    S(67);
    enable(kItemWait);
    S(68);
    enable(kItemSentry);
    S(69);
    enable(kItemGoTo);

    S(70);
    if ((bits & kSquarePillageable) != 0 && type < kNoPillageFrom && type != kNoPillageType) {
        S(71);
        enable(kItemPillage);
    }
    S(72);
    if ((bits & kSquareCity) != 0) {
        S(73);
        enable(kItemHomeCity);
    }
    S(74);
    if ((kind.role() == kRoleTransport || type == kTypeCarrier) && u.nextInStack() != kNoLink) {
        S(75);
        enable(kItemUnload);
    }
}
