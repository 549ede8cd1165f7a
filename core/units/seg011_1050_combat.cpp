// Combat: ResolveCombat settles one attack of a unit on the defender of a
// square. It computes the two strengths and either gives the odds (the
// computer player's planning) or draws the outcome, shows the fight to the
// human, updates diplomacy, deletes the loser (outside cities and fortresses
// the whole defending stack) and may make the winner a veteran.
// ConfirmBreakPeaceTreaty asks the human before an attack that would break a
// treaty.
//
// Every strength is a 16-bit word: products, halvings and divisions are
// truncated as the 16-bit code kept them. The draws of one fight are, in
// order: RandomBelow(A), RandomBelow(D), for a barbarian attack on a city
// that the attacker won the same pair again, and one RandomBelow(2) for the
// winner's promotion unless the attacker was nuclear.
#include "core/gen/seg/ai/seg016_1078.h"
#include "core/gen/seg/cities/seg008_1038.h"
#include "core/gen/seg/diplomacy/seg046_1168.h"
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg027_10D0.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/shell/seg043_1150.h"
#include "core/gen/seg/shell/seg054_11A8.h"
#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/seg/shell/seg059_11D0.h"
#include "core/gen/seg/shell/seg069_1220.h"
#include "core/gen/seg/units/seg011_1050.h"
#include "core/gen/seg/units/seg038_1128.h"
#include "core/gen/seg/units/seg057_11C0.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/units/unit_rules.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_string.h"

using namespace gv;
using namespace unit_rules;

namespace seg011_1050_combat_cpp {

// The strengths: attack x 8; defence x the terrain's factor (in halves) x 8
// in a fortress, x 6 fortified, x 4 otherwise, x 12 behind city walls; an air
// or sea defender's defence x 8.
constexpr int16_t kAttackFactor = 8;
constexpr int16_t kFortressFactor = 8;
constexpr int16_t kFortifiedFactor = 6;
constexpr int16_t kOpenFactor = 4;
constexpr int16_t kWallsFactor = 12;
constexpr int16_t kShipOrPlaneFactor = 8;
// City walls do not hold against a type whose attack value is exactly this.
constexpr int16_t kWallBreakerAttack = 12;
// The odds: 8 x A / (D + 1).
constexpr int16_t kOddsFactor = 8;
// A barbarian's attack on another nation is halved; on the human it is
// scaled by (difficulty + 1) / 4.
constexpr int16_t kDifficultyQuarters = 4;
// An attacker with this many thirds of a move or fewer attacks with that
// share of its strength.
constexpr int16_t kWeakMoves = 2;
// The city improvements: the palace and the walls.
constexpr uint32_t kPalace = 0x01;
constexpr uint32_t kCityWalls = 0x80;
// The easiest levels: the human's defenders count double against the
// computer (levels 0 and 1), and his attackers count double (level 0).
constexpr int16_t kEasiestLevel = 0;
constexpr int16_t kEasyLevel = 1;

// Diplomacy bits: the two nations fought, a treaty was broken in their
// contact (warned once), a grievance against the attacker.
constexpr int16_t kDiplomacyFought = 0x20;
constexpr int16_t kDiplomacyTreatyBroken = 0x200;
constexpr int16_t kDiplomacyGrievance = 0x08;
// The government from which the senate forbids breaking a treaty.
constexpr int16_t kSenateGovernment = 4;

// The messages: (picture, text places, the dialog's further words).
constexpr int16_t kPictureBetrayal = 3;
constexpr int16_t kPictureTreaty = 5;
constexpr int16_t kPictureSenate = 4;
constexpr uint16_t kTextBetrayedBy = 0x09D4;
constexpr uint16_t kTextBetrayedEnd = 0x09E5;
constexpr uint16_t kTextCryBetrayal = 0x09EE;
constexpr uint16_t kTextCryEnd = 0x0A09;
constexpr uint16_t kTextEnvoyRansom = 0x0A0B;
constexpr uint16_t kTextUnitsDestroyed = 0x0A12;
constexpr uint16_t kTextBreakTreaty = 0x0A24;
constexpr uint16_t kTextBreakTreatyChoices = 0x0A4C;
constexpr uint16_t kTextSenateForbids = 0x0A6B;
constexpr int16_t kWideX = 100;
constexpr int16_t kNarrowX = 80;
constexpr int16_t kDialogY = 80;
constexpr int16_t kDecimal = 10;
// The answer that goes on with the attack.
constexpr int16_t kChoiceBreak = 1;
constexpr int16_t kNoTreaty = 0;
constexpr int16_t kGoOn = 1;
constexpr int16_t kCalledOff = -1;
// The gold a barbarian envoy pays the unit that beats it.
constexpr int16_t kEnvoyRansom = 100;
// A stack destroyed in the open is reported when it had more than one unit.
constexpr int16_t kStatMembers = 2;

// The fight on the map: the sounds, the unit's shape moving 22 pixels in 11
// steps of 3 ticks toward the defender, the 8 frames of the explosion on the
// loser's square, 4 ticks each.
constexpr int16_t kSoundUnitWon = 38;
constexpr int16_t kSoundUnitLost = 39;
constexpr int16_t kSoundBigStep = 2;
constexpr int16_t kSoundBomb = 43;
constexpr int16_t kSoundOnce = 1;
constexpr int16_t kBigAttack = 5;
constexpr int16_t kBigDefence = 2;
constexpr int16_t kSquarePixels = 32;
constexpr int16_t kStepPixels = 2;
constexpr int16_t kAdvanceSteps = 11;
constexpr uint32_t kAdvanceTicks = 3;
constexpr int16_t kAdvanceMargin = 2;
constexpr int16_t kAdvanceBox = 36;
constexpr int16_t kExplosionReach = 16;
constexpr int16_t kExplosionFrames = 8;
constexpr uint32_t kExplosionTicks = 4;
constexpr int16_t kExplosionInset = 2;
constexpr int16_t kExplosionShapes = 32;
constexpr int16_t kUnitShapes = 64;
constexpr int16_t kShapesPerNation = 32;
// The copies take their mode as two words, 0 and 256.
constexpr uint32_t kCopyMode = 0x0100'0000;
constexpr int16_t kNoClip = 32767;
constexpr int16_t kLastColumn = kMapWidth - 1;

// The frame's rectangles: the offscreen box, the box on the map and the
// explosion's square.
constexpr int16_t kBoxAt = -10;
constexpr int16_t kMapBoxAt = -18;
constexpr int16_t kBlastAt = -26;

void set_rect(const RectRecord &r, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    r.left() = left;
    r.top() = top;
    r.right() = right;
    r.bottom() = bottom;
}

// The texts of a message, one after the other, into g_messageText.
void message_of(std::initializer_list<uint32_t> texts) {
    bool first = true;
    for (const uint32_t text : texts) {
        if (first)
            call<rt_strcpy>(g_messageText.addr, text);
        else
            call<rt_strcat>(g_messageText.addr, text);
        first = false;
    }
}

bool has_peace(int16_t a, int16_t b) {
    return (g_diplomacyStatus[a][b] & kDiplomacyPeace) != 0;
}

struct Fight {
    int16_t an, a, dn, d;
    bool won;
};

// Waits until the tick count reaches the target; each test is a statement.
template <typename Mark>
void wait_until(Mark mark, uint32_t target) {
    for (;;) {
        mark();
        if (static_cast<int32_t>(call<TickCount>() - target) >= 0) return;
    }
}

// The fight shown on the map: the defender's square brought into view, the
// attacker's square redrawn, and, when the map shows it, the sound, the
// attacker's shape moving toward the defender and the explosion on the
// loser's square.
void show_fight(FrameGuard &f, const Fight &g) {
    constexpr Marks<FR_ResolveCombat> S{};
    const UnitRecord att = g_units[g.an][g.a];
    const UnitRecord def = g_units[g.dn][g.d];
    const int16_t ax_ = att.x();
    const int16_t ay = att.y();
    const int16_t dx = def.x();
    const int16_t dy = def.y();
    const RectRecord box{f.local_block(kBoxAt, RectRecord::kSize).addr};
    const RectRecord map_box{f.local_block(kMapBoxAt, RectRecord::kSize).addr};
    const RectRecord blast{f.local_block(kBlastAt, RectRecord::kSize).addr};
    S(100);
    call<EnsureSquareInMapView>(g_humanPlayer.get(), dx, dy);
    S(101);
    if (call<RestoreBlockXY>(ax_, ay) == 0) return;

    S(102);
    const int16_t winner_type = g.won ? att.type() : def.type();
    const int16_t winner = g.won ? g.an : g.dn;
    const UnitTypeRecord wt = g_unitTypes[winner_type];
    const int16_t big = (wt.attack() >= kBigAttack || wt.defence() > kBigDefence) ? 1 : 0;
    int16_t sound;
    if (g.won && (winner_type == kTypeNuclear || winner_type == kTypeBomber))
        sound = kSoundBomb;
    else
        sound =
            i16((winner == g_humanPlayer ? kSoundUnitWon : kSoundUnitLost) + kSoundBigStep * big);
    S(103);
    call<PlaySoundEffect>(sound, kSoundOnce);
    S(104);
    call<DrawUnit>(g.dn, g.d);
    S(105);
    if (att.nextInStack() != kNoLink) {
        S(106);
        call<DrawUnit>(g.an, int16_t{att.nextInStack()});
    }

    S(107);
    const int16_t px0 =
        i16(call<WrapMapX>(i16(ax_ - g_mapViewLeft)) * kSquarePixels - g_mapScrollX);
    S(108);
    const int16_t py0 = i16((ay - g_mapViewTop) * kSquarePixels - g_mapScrollY);
    S(109);
    int16_t sx = i16(kStepPixels * call<Sign>(i16(dx - ax_)));
    S(110);
    const int16_t sy = i16(kStepPixels * call<Sign>(i16(dy - ay)));
    S(111);
    if ((ax_ == 0 && dx == kLastColumn) || (ax_ == kLastColumn && dx == 0)) sx = i16(-sx);

    S(112);
    set_rect(box, 0, 0, kAdvanceBox, kAdvanceBox);
    S(113);
    uint32_t t = call<TickCount>();
    S(114);
    call<SetPort>(g_mapWindowPort.addr);
    S(115);
    call<ClipRect>(g_mapClientBounds.addr);
    S(116);
    call<SetGrPort>(g_offscreenPort.addr);
    S(117);
    call<SetGrPort>(g_mapOffscreenPort.addr);
    const uint16_t shape = g_mapSprites[kUnitShapes + kShapesPerNation * g.an + att.type()];
    int16_t px = px0;
    int16_t py = py0;
    for (uint32_t k = 1; k <= kAdvanceSteps; ++k) {
        S(118);
        set_rect(map_box, i16(px - kAdvanceMargin), i16(py - kAdvanceMargin),
                 i16(px + kSquarePixels + kAdvanceMargin),
                 i16(py + kSquarePixels + kAdvanceMargin));
        S(119);
        call<CopyPortBits>(g_mapOffscreenPort.addr, g_offscreenPort.addr, map_box.addr, box.addr,
                           kCopyMode);
        S(120);
        call_c(at(0x1050'0AEF, FR_DrawTile), DrawTile, shape, g_offscreenPort.addr, kAdvanceMargin,
               kAdvanceMargin, int16_t{g_shapeTransparentColor});
        S(121);
        call<CopyPortToWindow>(g_offscreenPort.addr, g_mapWindowPort.addr, box.addr, map_box.addr);
        wait_until([&] { S(122); }, t + kAdvanceTicks * k);
        S(123);
        call<CopyPortToWindow>(g_mapOffscreenPort.addr, g_mapWindowPort.addr, map_box.addr,
                               map_box.addr);
        S(124);
        px = i16(px + sx);
        py = i16(py + sy);
    }
    S(125);
    call<SetGrPort>(g_mapOffscreenPort.addr);
    S(126);
    call<RedrawMapSquare>(ax_, ay);
    S(127);
    call<RedrawMapSquare>(dx, dy);

    // The explosion on the loser's square: the defender's when the attacker
    // won, the attacker's own when it lost.
    S(128);
    const int16_t reach = g.won ? kExplosionReach : int16_t{0};
    const int16_t ex = i16(px0 + sx * reach);
    const int16_t ey = i16(py0 + sy * reach);
    set_rect(blast, i16(ex + kExplosionInset), i16(ey + kExplosionInset),
             i16(ex + kExplosionInset + kSquarePixels), i16(ey + kExplosionInset + kSquarePixels));
    S(129);
    set_rect(box, 0, 0, kSquarePixels, kSquarePixels);
    S(130);
    t = call<TickCount>();
    for (int16_t frame = 0; frame < kExplosionFrames; ++frame) {
        S(131);
        call<CopyPortBits>(g_mapOffscreenPort.addr, g_offscreenPort.addr, blast.addr, box.addr,
                           kCopyMode);
        S(132);
        call<DrawTile>(g_mapSprites[kExplosionShapes + frame].get(), g_offscreenPort.addr,
                       int16_t{0}, int16_t{0}, int16_t{g_shapeTransparentColor});
        S(133);
        call<CopyPortToWindow>(g_offscreenPort.addr, g_mapWindowPort.addr, box.addr, blast.addr);
        wait_until([&] { S(134); }, t + kExplosionTicks * static_cast<uint32_t>(frame + 1));
        S(135);
        call<CopyPortToWindow>(g_mapOffscreenPort.addr, g_mapWindowPort.addr, blast.addr,
                               blast.addr);
    }
    S(136);
    call<SetGrPort>(g_mapOffscreenPort.addr);
    S(137);
    call<SetCurrentPort>(g_mapWindowPort.addr);
    S(138);
    set_rect(box, 0, 0, kNoClip, kNoClip);
    call<ClipRect>(box.addr);
}

// Diplomacy after every executed fight: the two nations fought; a betrayal
// is announced and a treaty between them ends.
void settle_diplomacy(int16_t an, int16_t dn) {
    constexpr Marks<FR_ResolveCombat> S{};
    const int16_t human = g_humanPlayer;
    S(150);
    g_diplomacyStatus[an][dn] |= kDiplomacyFought;
    S(151);
    g_diplomacyStatus[dn][an] |= kDiplomacyFought;
    S(152);
    if (an != kBarbarians && dn != kBarbarians) g_peaceTurns = 0;
    S(153);
    if ((dn == human && has_peace(human, an)) ||
        (g_diplomacyStatus[an][dn] & kDiplomacyTreatyBroken) != 0) {
        S(154);
        g_messagePicture = kPictureBetrayal;
        S(155);
        message_of({ds(kTextBetrayedBy), g_zanAdjectives[an].addr, ds(kTextBetrayedEnd)});
        S(156);
        call<ShowTextDialog>(g_messageText.addr, kWideX, kDialogY);
        S(157);
        g_diplomacyStatus[an][dn] &= i16(~kDiplomacyTreatyBroken);
    }
    S(158);
    if (has_peace(dn, an) || has_peace(an, dn)) {
        S(159);
        if (an == human || dn == human) {
            S(160);
            g_messagePicture = kPictureTreaty;
            S(161);
            message_of({g_zanPluralNames[dn].addr, ds(kTextCryBetrayal), g_zanPluralNames[an].addr,
                        ds(kTextCryEnd)});
            S(162);
            call<ShowTextDialog>(g_messageText.addr, kWideX, kDialogY);
        }
        S(163);
        if (an == human && has_peace(dn, human)) {
            S(164);
            g_diplomacyStatus[dn][an] |= kDiplomacyGrievance;
        }
        S(165);
        call<ClearMutualDiplomacyFlag>(an, dn, kDiplomacyPeace);
    }
    S(166);
    if (an == human) {
        S(167);
        g_diplomacyStatus[dn][human] &= i16(~kDiplomacyTreatyBroken);
    }
}

// The winner's outcome when the attacker won: the defender (in the open its
// whole stack walk) dies, and the attacker may become a veteran.
void attacker_won(const Fight &g, int16_t square, int16_t city) {
    constexpr Marks<FR_ResolveCombat> S{};
    const UnitRecord att = g_units[g.an][g.a];
    const UnitRecord def = g_units[g.dn][g.d];
    const int16_t human = g_humanPlayer;
    S(200);
    if (g.dn == kBarbarians && def.type() == kTypeDiplomat) {
        S(201);
        g_treasury[g.an] += kEnvoyRansom;
        S(202);
        if (g.an == human) {
            S(203);
            g_messageText[0] = 0;
            S(204);
            call<LoadKingText>(ds(kTextEnvoyRansom));
            S(205);
            call<ShowTextDialog>(g_messageText.addr, kNarrowX, kDialogY);
        }
    }
    S(206);
    if ((square & kSquareCity) == 0 && (square & kSquareFortress) == 0) {
        S(207);
        const int16_t n = call<SumStackStat>(g.dn, g.d, kStatMembers);
        S(208);
        g_unitsDestroyedBy[g.an][g.dn] += n;
        S(209);
        call<ForEachUnitInStack>(g.dn, g.d, FR_DeleteUnit.address);
        S(210);
        if (n > 1 && (g.an == human || g.dn == human)) {
            S(211);
            call<rt_itoa>(n, g_numberTextBuffer.addr, kDecimal);
            S(212);
            message_of({g_numberTextBuffer.addr, ds(kTextUnitsDestroyed)});
            S(213);
            call<ShowTextDialog>(g_messageText.addr, kNarrowX, kDialogY);
        }
    } else if ((square & kSquareCity) == 0) {
        S(214);
        call<DeleteUnit>(g.dn, g.d);
        S(215);
        g_unitsDestroyedBy[g.an][g.dn] += 1;
    } else {
        S(216);
        if (def.nextInStack() == kNoLink) {
            // The city's last defender falls: the stacks around it of the
            // nations other than the human wake.
            const int16_t x = def.x();
            const int16_t y = def.y();
            for (int k = kDirLastNeighbour; k >= kDirSelf; --k) {
                S(217);
                const int16_t nx = call<WrapMapX>(i16(x + g_dirDX[k]));
                const int16_t ny = i16(y + g_dirDY[k]);
                S(218);
                if (call<IsOnMap>(nx, ny) == 0) continue;
                S(219);
                const int16_t u = call<FindUnitAtTile>(nx, ny);
                S(220);
                if (u != kNone && g_foundUnitZan != human) {
                    S(221);
                    call<ForEachUnitInStack>(g_foundUnitZan.get(), u,
                                             FR_WakeUnitClearOrders.address);
                }
            }
            // A city bit with no city record (a city destroyed unseen) has
            // no owner to send transports for.
            S(222);
            if (city != kNone && g_cities[city].owner() == human) {
                S(223);
                call_c(at(0x1050'1062, FR_SendAITransportsToEmptyCity), SendAITransportsToEmptyCity,
                       city);
            }
        }
        S(224);
        call<DeleteUnit>(g.dn, g.d);
        S(225);
        g_unitsDestroyedBy[g.an][g.dn] += 1;
    }
    S(226);
    if (call<RandomBelow>(int16_t{2}) != 0) {
        S(227);
        att.flags() |= kVeteran;
    }
}

}  // namespace seg011_1050_combat_cpp

// 1050:0000 ResolveCombat: with execute 0 the odds (8 x A) / (D + 1), nothing
// drawn or changed; otherwise 1 the attacker won (every nuclear attack
// wins), 0 it lost, -1 the human called the attack off.
int16_t ResolveCombat(uint32_t site, int16_t attackerNation, int16_t attacker,
                      int16_t defenderNation, int16_t defender, int16_t execute) {
    auto [f, S] = open_frame<FR_ResolveCombat>(site);
    using namespace seg011_1050_combat_cpp;
    const int16_t an = attackerNation;
    const int16_t dn = defenderNation;
    const int16_t human = g_humanPlayer;
    const UnitRecord att = g_units[an][attacker];
    const UnitRecord def = g_units[dn][defender];
    const UnitTypeRecord at = g_unitTypes[att.type()];
    const UnitTypeRecord dt = g_unitTypes[def.type()];
    const int16_t x = def.x();
    const int16_t y = def.y();

    // The strengths.
    S(1);
    int16_t a = i16(at.attack() * kAttackFactor);
    S(2);
    const int16_t factor = g_terrainTypes[call<GetTerrainType>(x, y)].defenceFactor();
    S(3);
    const int16_t square = call<GetTileImprovements>(x, y);
    const int16_t defence = dt.defence();
    int16_t d;
    S(4);
    if ((square & kSquareFortress) != 0)
        d = i16(defence * factor * kFortressFactor);
    else if ((def.flags() & kFortified) != 0)
        d = i16(defence * factor * kFortifiedFactor);
    else
        d = i16(defence * factor * kOpenFactor);
    S(5);
    if (an == kBarbarians) {
        if (dn == human)
            a = div16(i16(a * (g_difficultyLevel + 1)), kDifficultyQuarters);
        else
            a = div16(a, 2);
    }
    S(6);
    if (dt.domain() == kAir || dt.domain() == kSea) d = i16(defence * kShipOrPlaneFactor);
    S(7);
    const int16_t city = call<FindCityAt>(x, y);
    bool second_draw = false;
    S(8);
    if (city != kNone) {
        const uint32_t improvements = g_cities[city].improvements();
        S(9);
        if ((improvements & kCityWalls) != 0 && at.attack() != kWallBreakerAttack &&
            dt.domain() != kAir)
            d = i16(defence * factor * kWallsFactor);
        S(10);
        if (an == kBarbarians) {
            S(11);
            if (g_zanCityCount[dn] == 1) a = 0;
            S(12);
            if ((improvements & kPalace) != 0) a = div16(a, 2);
            second_draw = true;
        }
    }
    S(13);
    if ((att.flags() & kVeteran) != 0) a = i16(a + div16(a, 2));
    S(14);
    if ((def.flags() & kVeteran) != 0) d = i16(d + div16(d, 2));
    S(15);
    const int16_t moves = att.movesLeft();
    if (moves <= kWeakMoves) a = div16(i16(a * moves), kThirds);
    S(16);
    if (execute == 0) return ax(div16(i16(kOddsFactor * a), i16(d + 1)));

    S(17);
    if (an != kBarbarians) {
        if ((g_difficultyLevel == kEasiestLevel || g_difficultyLevel == kEasyLevel) && dn == human)
            a = div16(a, 2);
        S(18);
        if (g_difficultyLevel == kEasiestLevel && an == human) a = i16(a * 2);
    }
    S(19);
    if (an == human) {
        S(20);
        if (call<ConfirmBreakPeaceTreaty>(dn) == kCalledOff) {
            S(21);
            att.gotoX() = kNoGoto;
            return ax(kCalledOff);
        }
    }

    // The draws.
    S(22);
    const int16_t draw_a = call<RandomBelow>(a);
    S(23);
    const int16_t draw_d = call<RandomBelow>(d);
    bool won = draw_d < draw_a;
    S(24);
    if (second_draw && won) {
        S(25);
        const int16_t again_a = call<RandomBelow>(a);
        S(26);
        const int16_t again_d = call<RandomBelow>(d);
        S(27);
        if (again_a < again_d) won = false;
    }

    const Fight fight{an, attacker, dn, defender, won};
    const uint8_t human_bit = nation_bit(human);
    S(28);
    if (an == human || dn == human || (att.seenBy() & human_bit) != 0 ||
        (def.seenBy() & human_bit) != 0 || g_revealAll != 0)
        show_fight(f, fight);

    settle_diplomacy(an, dn);

    // The outcome.
    S(29);
    if (att.type() == kTypeNuclear) {
        // The strike destroys the stacks around the target, the attacker's
        // own among them; the nuclear unit is not deleted here.
        S(30);
        call<NuclearStrike>(an, x, y);
        return ax(int16_t{1});
    }
    S(31);
    if (!won) {
        S(32);
        g_unitsDestroyedBy[dn][an] += 1;
        S(33);
        call<DeleteUnit>(an, attacker);
        S(34);
        if (call<RandomBelow>(int16_t{2}) != 0) {
            S(35);
            def.flags() |= kVeteran;
        }
        return ax(int16_t{0});
    }
    attacker_won(fight, square, city);
    return ax(int16_t{1});
}

// 1050:12BE ConfirmBreakPeaceTreaty: 0 when the human has no treaty with the
// nation, 1 when he chooses to break it, -1 when he keeps the peace or his
// senate forbids the war.
int16_t ConfirmBreakPeaceTreaty(uint32_t site, int16_t nation) {
    auto [f, S] = open_frame<FR_ConfirmBreakPeaceTreaty>(site);
    using namespace seg011_1050_combat_cpp;
    const int16_t human = g_humanPlayer;
    S(1);
    if (!has_peace(human, nation)) return ax(kNoTreaty);
    S(2);
    message_of({ds(kTextBreakTreaty), g_zanPluralNames[nation].addr, ds(kTextBreakTreatyChoices)});
    S(3);
    g_messagePicture = kPictureTreaty;
    S(4);
    const int16_t choice = call<ShowTextDialog>(g_messageText.addr, kNarrowX, kDialogY);
    S(5);
    if (choice == kChoiceBreak) {
        S(6);
        if (g_government[human] < kSenateGovernment) return ax(kGoOn);
        S(7);
        message_of({ds(kTextSenateForbids)});
        S(8);
        g_messagePicture = kPictureSenate;
        S(9);
        call<ShowTextDialog>(g_messageText.addr, kWideX, kDialogY);
    }
    S(10);
    return ax(kCalledOff);
}
