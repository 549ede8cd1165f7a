// Drawing units on the map window: the unit that stands for a stack (the
// ship of units carried at sea, else the best defender), one unit at its
// square with the stack's shadow, and a unit's picture at a logical point
// with its status marks: sentried units in greys, fortified ones framed,
// letters for fortifying, goto and settler work.
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg027_10D0.h"
#include "core/gen/seg/shell/seg028_10D8.h"
#include "core/gen/seg/shell/seg054_11A8.h"
#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/seg/shell/seg062_11E8.h"
#include "core/gen/seg/shell/seg069_1220.h"
#include "core/gen/seg/units/seg038_1128.h"
#include "core/gen/seg/units/seg057_11C0.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/logical_screen.h"
#include "core/map/map_view.h"
#include "core/win16_defs.h"
#include "core/xlat.h"

using namespace gv;

namespace {

// DrawUnitAt's locals: the copies of the logical point mapped to port
// pixels, and the bounds of the picture's opaque pixels.
constexpr int16_t kUnitPortX = -4;
constexpr int16_t kUnitPortY = -6;
constexpr int16_t kUnitBounds = -14;

// The stack's shadow and the fortification frame lie two pixels in.
constexpr int16_t kShadowAt = 2;
// The screen port's font: the small font of the marks, then the usual.
constexpr int16_t kMarkFont = 3;
constexpr int16_t kUsualFont = 1;
constexpr int16_t kMarkX = 4, kMarkY = 7;
constexpr int16_t kMarkColourNation1 = 11, kMarkColour = 15;
constexpr int16_t kMarkNation = 1;
// A sentried unit's nation colours become greys: EGA colours 8 and 7; the
// third replacement (15 by 15) changes nothing.
constexpr int16_t kGreyDark = 8, kGreyLight = 7, kEgaWhite = 15;
// Settler work: the flags and the letters they show.
constexpr uint8_t kWorkRoad = 0x02, kWorkIrrigate = 0x40, kWorkMine = 0x80;
constexpr uint8_t kWorkAny = kWorkRoad | kWorkIrrigate | kWorkMine;
constexpr int16_t kUnitSettlerType = 0;
constexpr int16_t kWorkFrameEga = 7;
constexpr uint32_t kWorkFrameRgb = 0x808080;
// A walk along a stack's links: a nation has 128 slots, so a longer walk or
// a link beyond them means a broken list.
constexpr int16_t kStackWalkMost = 128;

// The letter of a settler's work flags.
char work_letter(uint8_t flags, int16_t type) {
    const bool road = (flags & kWorkRoad) != 0, irr = (flags & kWorkIrrigate) != 0,
               mine = (flags & kWorkMine) != 0;
    if (mine && road) return 'P';
    if (mine && irr) return 'F';
    if (mine) return 'M';
    if (irr) return type == kUnitSettlerType ? 'I' : '?';
    return 'R';
}

}  // namespace

// 1110:F040 DrawUnitStack: the unit that shows for the unit's stack.
void DrawUnitStack(uint32_t site, int16_t nation, int16_t unit) {
    auto [f, S] = open_frame<FR_DrawUnitStack>(site);
    const UnitRecord u = g_units[nation][unit];
    auto domain = [&](int16_t slot) {
        return g_unitTypes[g_units[nation][slot].type()].domain().get();
    };
    S(1);
    if (g_currentGrPort == 0) call<SetGrPort>(g_mapOffscreenPort.addr);
    S(2);
    if (call<GetTerrainType>(int16_t{u.x()}, int16_t{u.y()}) == kOceanType &&
        u.nextInStack() != kNoneByte && domain(unit) != kDomainSea) {
        // Carried at sea: the first ship along the stack, or the unit itself
        // when the walk comes back to it. The game walked without a count; a
        // list that cycles without the start would never end, so the walk
        // stops after 128 steps or at a link beyond the nation's slots.
        int16_t it = u.nextInStack();
        for (int16_t steps = 0; steps < kStackWalkMost && it < kNationUnitSlots; ++steps) {
            S(3);
            if (it == unit || domain(it) == kDomainSea) {
                S(4);
                call<DrawUnit>(nation, it);
                return;
            }
            it = g_units[nation][it].nextInStack();
        }
        return;
    }
    S(5);
    call<DrawUnit>(nation, call<FindBestDefenderInStack>(nation, unit));
}

// 1110:0DBA DrawUnit: the unit at its square when the square is in the
// window, with a shadow when others share its stack. 1 when drawn.
int16_t DrawUnit(uint32_t site, int16_t nation, int16_t unit) {
    auto [f, S] = open_frame<FR_DrawUnit>(site);
    const UnitRecord u = g_units[nation][unit];
    const int16_t type = u.type();
    S(1);
    if (g_currentGrPort == 0) call<SetGrPort>(g_mapOffscreenPort.addr);
    S(2);
    const int16_t c = call<WrapMapX>(i16(u.x() - g_mapViewLeft));
    const int16_t row = i16(u.y() - g_mapViewTop);
    const int16_t px = i16(kSquarePx * c - g_mapScrollX);
    const int16_t py = i16(kSquarePx * row - g_mapScrollY);
    S(3);
    if (call<IsRectOnMapScreen>(px, py, kSquarePx, kSquarePx) == 0) return ax(int16_t{0});
    // A land or air unit aboard a ship is not drawn.
    S(4);
    if (call<GetTerrainType>(int16_t{u.x()}, int16_t{u.y()}) == kOceanType &&
        (u.flags() & kUnitSentried) != 0 && g_unitTypes[type].domain() != kDomainSea)
        return ax(int16_t{0});
    S(5);
    if (u.nextInStack() != kNoneByte) {
        S(6);
        call<DrawTile>(g_mapSprites[unit_sprite(nation, type)].get(), g_currentGrPort.get(),
                       i16(px + kShadowAt), i16(py + kShadowAt), g_shapeTransparentColor.get());
    }
    S(7);
    call<DrawUnitAt>(nation, unit, i16(kMapLogicalSquare * c + kMapLogicalLeft),
                     i16(kMapLogicalSquare * row + kMapLogicalTop));
    return ax(int16_t{1});
}

// 1110:0FF6 DrawUnitAt: the unit's picture at the logical point and its
// marks, drawn without flushing square by square; the square is flushed
// once at the end when flushing was on.
int16_t DrawUnitAt(uint32_t site, int16_t nation, int16_t unit, int16_t lx, int16_t ly) {
    auto [f, S] = open_frame<FR_DrawUnitAt>(site);
    const Mem<int16_t> qx = f.local<int16_t>(kUnitPortX);
    const Mem<int16_t> qy = f.local<int16_t>(kUnitPortY);
    const RectRecord bounds{f.local_block(kUnitBounds, RectRecord::kSize).addr};
    const UnitRecord u = g_units[nation][unit];
    const int16_t type = u.type();
    const int16_t sprite = unit_sprite(nation, type);
    const int16_t colour = nation == kMarkNation ? kMarkColourNation1 : kMarkColour;
    const Mem<int16_t> font{fp_add(g_pScreenPort.get(), kScreenPortFont)};
    auto mark = [&](uint32_t text) {
        call<DrawShadowedScreenText>(text, i16(lx + kMarkX), i16(ly + kMarkY), colour);
    };

    S(1);
    if (g_currentGrPort == 0) call<SetGrPort>(g_mapOffscreenPort.addr);
    S(2);
    const int16_t flush = g_autoFlushToWindow;
    g_autoFlushToWindow = 0;
    S(3);
    const uint16_t shape = g_mapSprites[sprite];
    S(4);
    if ((u.flags() & kUnitSentried) != 0) {
        const Tile st{pascal<API_GlobalLock>(shape)};
        const int16_t w = i16(st.width()), h = i16(st.height());
        pascal<API_GlobalUnlock>(shape);
        S(5);
        const uint16_t grey = call<TileNew>(w, h, 0);
        S(6);
        call<CopyTile>(shape, grey);
        S(7);
        call<ReplaceTileColor>(grey, int16_t{g_zanDarkColor[nation]},
                               int16_t{g_egaNearestColors[kGreyDark]});
        S(8);
        call<ReplaceTileColor>(grey, int16_t{g_zanLightColor[nation]},
                               int16_t{g_egaNearestColors[kGreyLight]});
        S(9);
        call<ReplaceTileColor>(grey, int16_t{g_egaNearestColors[kEgaWhite]},
                               int16_t{g_egaNearestColors[kEgaWhite]});
        S(10);
        call<DrawShapeAndFlush>(g_pScreenPort.get(), lx, ly, grey);
        S(11);
        call<TileDispose>(grey);
    } else {
        S(12);
        call<DrawMapSprite>(sprite, lx, ly);
    }
    S(13);
    qx = lx;
    qy = ly;
    call<MapLogicalPointToPort>(qx.addr, qy.addr);
    S(14);
    call<GetTileOpaqueBounds>(shape, bounds.addr, int16_t{g_shapeTransparentColor});
    S(15);
    pascal<API_OffsetRect>(bounds.addr, qx.get(), qy.get());
    S(16);
    font = kMarkFont;
    S(17);
    if ((u.flags() & kUnitFortified) != 0) {
        S(18);
        call<DrawMapSprite>(kSpriteWalls, lx, ly);
    } else if ((u.flags() & kUnitFortifying) != 0) {
        S(19);
        mark(g_szFortifyLetter.addr);
    }
    S(20);
    if (nation == g_humanPlayer && u.gotoX() != kNoneByte) {
        S(21);
        mark(g_szGotoLetter.addr);
    }
    S(22);
    if ((u.flags() & kWorkAny) != 0 && g_unitTypes[type].domain() != kDomainAir) {
        g_messageText[0] = u8(work_letter(u.flags(), type));
        g_messageText[1] = 0;
        S(23);
        mark(g_messageText.addr);
        S(24);
        call<SetForeColor>(g_egaToSystemColor[kWorkFrameEga].get());
        S(25);
        const uint16_t brush = pascal<API_CreateSolidBrush>(kWorkFrameRgb);
        S(26);
        pascal<API_FrameRect>(GrPort{g_currentGrPort}.dc().get(), bounds.addr, brush);
        S(27);
        pascal<API_DeleteObject>(brush);
    }
    S(28);
    g_autoFlushToWindow = flush;
    if (flush != 0) {
        S(29);
        call<FlushSquareToWindow>(lx, ly);
    }
    S(30);
    font = kUsualFont;
    return ax(int16_t{1});
}
