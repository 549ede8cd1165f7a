// Bringing a unit into being and taking it away: CreateUnit fills the first
// free slot of a nation, DeleteUnit frees one. Both keep the nation's
// counters, the map's occupancy layer and the square's stack in step, and
// decide whether the player sees anything of the change.
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/shell/seg029_10E0.h"
#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/seg/shell/seg059_11D0.h"
#include "core/gen/seg/shell/seg069_1220.h"
#include "core/gen/seg/units/seg057_11C0.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/units/unit_rules.h"
#include "core/xlat.h"

using namespace gv;
using namespace unit_rules;

namespace {

// The advice for a human who had no unit, or one unit, at the start of the
// turn (settlers and nuclear units not counted), and the leader's text when
// no slot is free.
constexpr uint16_t kAdviceFirstUnit = 0x41D6;
constexpr uint16_t kAdviceSecondUnit = 0x41E1;
constexpr uint16_t kTextNoFreeSlot = 0x41EC;
// The no-free-slot message: its picture and the further words of the dialog.
constexpr int16_t kNoSlotPicture = 3;
constexpr int16_t kNoSlotX = 80;
constexpr int16_t kNoSlotY = 64;
// No leader audience is on screen while the leader's mood is -1.
constexpr int16_t kNoAudience = -1;

}  // namespace

// 11C0:12C8 CreateUnit: a new unit of the type on (x, y), in the nation's
// first free slot 0..126; -1 when there is none (the human is told once a
// turn). The caller makes sure that the square may take the unit.
int16_t CreateUnit(uint32_t site, int16_t nation, int16_t type, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_CreateUnit>(site);
    int16_t slot = 0;
    for (; slot < kCreatableSlots; ++slot) {
        S(1);
        if (g_units[nation][slot].type() == kFreeSlot) break;
    }
    S(2);
    if (slot == kCreatableSlots) {
        S(3);
        if (nation == g_humanPlayer && g_unitLimitWarned == 0) {
            S(4);
            g_messagePicture = kNoSlotPicture;
            S(5);
            g_messageText[0] = 0;
            S(6);
            call<LoadKingText>(ds(kTextNoFreeSlot));
            S(7);
            call<ShowTextDialog>(g_messageText.addr, kNoSlotX, kNoSlotY);
            S(8);
            g_unitLimitWarned = 1;
        }
        S(9);
        return ax(kNone);
    }
    const UnitRecord u = g_units[nation][slot];
    // The half-made unit is out of reach of the square searches below.
    S(10);
    u.x() = kNoLink;
    S(11);
    u.nextInStack() = kNoLink;
    S(12);
    call<SetTileOwner>(nation, x, y);
    S(13);
    call<AddUnitToTile>(nation, slot, x, y);
    S(14);
    g_tileVisibility[x][y] |= nation_bit(nation);
    S(15);
    u.flags() = 0;
    S(16);
    u.x() = u8(x);
    S(17);
    u.y() = u8(y);
    S(18);
    u.type() = u8(type);
    S(19);
    u.seenBy() = nation_bit(nation);
    S(20);
    u.gotoX() = kNoGoto;
    S(21);
    u.lastDirection() = kNoDirection;
    S(22);
    u.rangeOrWork() = u8(g_unitTypes[type].range());
    S(23);
    const int16_t home = call<FindNearestCity>(x, y);
    u.homeCity() = u8(home);
    // With no city at all the game read the owner of record -1; no city
    // leaves the unit without a home.
    S(24);
    if (home == kNone || g_cities[home].owner() != nation) u.homeCity() = kNoHome;
    S(25);
    if (u.rangeOrWork() != 0) u.rangeOrWork() -= 1;
    // Moves left and goto y keep what the slot last held: the unit turn sets
    // the moves at the start of the nation's turn.
    S(26);
    g_activeUnits[nation][type] += 1;
    S(27);
    if (g_silentUnitUpdates == 0) {
        S(28);
        if (g_revealAll != 0 || nation == g_humanPlayer) {
            S(29);
            call<RedrawMapSquare>(x, y);
        }
        S(30);
        call<UpdateUnitSightAndContacts>(x, y, nation, slot, int16_t{1});
    }
    S(31);
    if (nation == g_humanPlayer && g_gameTurn != 0 && g_silentUnitUpdates == 0) {
        S(32);
        const int16_t count = g_zanUnitCount[g_humanPlayer];
        if (count == 0) {
            S(33);
            call<ShowInstantAdvice>(ds(kAdviceFirstUnit));
        } else if (count == 1) {
            S(34);
            call<ShowInstantAdvice>(ds(kAdviceSecondUnit));
        }
    }
    S(35);
    return ax(slot);
}

// 11C0:16A4 DeleteUnit: frees the unit's slot. A transport deleted on the
// ocean takes the land units of its stack walk down with it, a carrier its
// air units; in a city they stay.
void DeleteUnit(uint32_t site, int16_t nation, int16_t unit) {
    auto [f, S] = open_frame<FR_DeleteUnit>(site);
    const UnitRecord u = g_units[nation][unit];
    // A walk deleting a stack on the ocean reaches cargo that its ship has
    // already taken down (the walk read the link first). The game deleted
    // the free slot again: it counted type 255 past the ends of the unit
    // counters (into the land masses' sizes, the war history, the treasury,
    // the off-screen port) and marked the square empty under the units the
    // walks left. A free slot stays as it is.
    S(1);
    if (u.type() == kFreeSlot) return;
    const int16_t type = u.type();
    const UnitTypeRecord t = g_unitTypes[type];
    S(2);
    if (g_countCasualties != 0) {
        S(3);
        g_unitsLost[nation][type] += 1;
    }
    S(4);
    if (t.capacity() != 0 && u.nextInStack() != kNoLink &&
        call<GetTerrainType>(int16_t{u.x()}, int16_t{u.y()}) == kOcean) {
        S(5);
        call<ForEachUnitInStack>(nation, unit, FR_DeleteLandUnitCallback.address);
    }
    S(6);
    if (type == kTypeCarrier && u.nextInStack() != kNoLink &&
        call<GetTerrainType>(int16_t{u.x()}, int16_t{u.y()}) == kOcean) {
        S(7);
        call<ForEachUnitInStack>(nation, unit, FR_DeleteAirUnitCallback.address);
    }
    S(8);
    g_activeUnits[nation][type] -= 1;
    S(9);
    u.type() = kFreeSlot;
    S(10);
    u.flags() = 0;
    S(11);
    call<RemoveUnitFromTile>(nation, unit, int16_t{u.x()}, int16_t{u.y()});
    S(12);
    if (g_silentUnitUpdates == 0 && g_leaderMood == kNoAudience) {
        S(13);
        if (g_revealAll != 0 || nation == g_humanPlayer ||
            (u.seenBy() & nation_bit(g_humanPlayer)) != 0) {
            S(14);
            call<RedrawMapSquare>(int16_t{u.x()}, int16_t{u.y()});
        }
    }
}
