// A unit's step shown as a slide: its picture moves across the map window
// from its square to the neighbour in nine frames, one tick of the 60 Hz
// clock apart, drawn in a 40 x 40 corner of the scratch port over a copy of
// the map's background; the last frame stays in the map's off-screen
// picture. And whether a square's cell lies in the map window at all.
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/units/unit_rules.h"
#include "core/xlat.h"

using namespace gv;
using namespace unit_rules;

namespace seg057_11C0_move_animation_cpp {

// A map square's cell in the window.
constexpr int16_t kSquarePixels = 32;
// The scratch area: the cell with a border of 4 pixels, the unit drawn 4
// pixels in.
constexpr int16_t kBox = 40;
constexpr int16_t kBorder = 4;
// Nine frames, 4 pixels apart: the last on the target cell.
constexpr int16_t kFrames = 9;
constexpr int16_t kFrameStep = 4;
// The unit pictures: tile 64 + 32 x nation + type of g_mapSprites.
constexpr int16_t kUnitSprites = 64;
constexpr int16_t kSpritesPerNation = 32;
// A plain copy.
constexpr uint32_t kCopyMode = 0;
// The clip rectangle that clips nothing.
constexpr int16_t kNoClip = 32767;
// The two rectangles in the frame: the scratch area, and the place of the
// frame in the window.
constexpr int16_t kAreaAt = -10;
constexpr int16_t kPlaceAt = -18;

// The window pixel of square (x, y)'s cell.
int16_t cell_left(int16_t x) {
    return i16(call<WrapMapX>(i16(x - g_mapViewLeft)) * kSquarePixels - g_mapScrollX);
}
int16_t cell_top(int16_t y) {
    return i16((y - g_mapViewTop) * kSquarePixels - g_mapScrollY);
}

}  // namespace seg057_11C0_move_animation_cpp

// 11C0:F080 IsMapSquareOnScreen: 1 when the square's cell meets the map
// window's client area. Rows 50 and above, and negative rows as unsigned
// words, are never on screen.
int16_t IsMapSquareOnScreen(uint32_t site, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_IsMapSquareOnScreen>(site);
    using namespace seg057_11C0_move_animation_cpp;
    S(1);
    if (u16(y) >= u16(kMapHeight)) return ax(int16_t{0});
    S(2);
    const int16_t px = cell_left(x);
    S(3);
    const int16_t py = cell_top(y);
    S(4);
    return ax(int16_t{call<IsRectOnMapScreen>(px, py, kSquarePixels, kSquarePixels)});
}

// 11C0:2C32 AnimateUnitMove: the unit of (nation, slot) slides one square in
// direction d. Called before its record moves: the square it leaves is
// drawn without it (with the next unit of its stack where that shows), and
// the slide runs only when both squares are on screen.
void AnimateUnitMove(uint32_t site, int16_t nation, int16_t slot, int16_t d) {
    auto [f, S] = open_frame<FR_AnimateUnitMove>(site);
    using namespace seg057_11C0_move_animation_cpp;
    const RectRecord area{f.local_block(kAreaAt, RectRecord::kSize).addr};
    const RectRecord place{f.local_block(kPlaceAt, RectRecord::kSize).addr};
    const UnitRecord me = g_units[nation][slot];
    const int16_t x = me.x();
    const int16_t y = me.y();

    S(1);
    if (call<RestoreBlockXY>(x, y) != 0) {
        S(2);
        if (call<IsMapSquareOnScreen>(x, y) != 0 &&
            call<IsMapSquareOnScreen>(i16(x + g_dirDX[d]), i16(y + g_dirDY[d])) != 0) {
            S(3);
            const uint8_t next = me.nextInStack();
            if (next != kNoLink) {
                S(4);
                if (call<GetTerrainType>(x, y) != kOcean ||
                    g_unitTypes[g_units[nation][next].type()].domain() == kSea)
                    call<DrawUnit>(nation, int16_t{next});
            }
            S(5);
            int16_t px = cell_left(x);
            S(6);
            int16_t py = cell_top(y);
            S(7);
            const uint32_t t0 = call<TickCount>();
            S(8);
            pascal<API_SetRect>(area.addr, int16_t{0}, int16_t{0}, kBox, kBox);
            S(9);
            call<SetPort>(g_mapWindowPort.addr);
            S(10);
            call<ClipRect>(g_mapClientBounds.addr);
            S(11);
            call<SetGrPort>(g_mapOffscreenPort.addr);
            S(12);
            call<SetGrPort>(g_offscreenPort.addr);
            const uint16_t tile =
                g_mapSprites[kUnitSprites + kSpritesPerNation * nation + me.type()];
            for (int16_t k = 0; k < kFrames; ++k) {
                S(13);
                pascal<API_SetRect>(place.addr, i16(px - kBorder), i16(py - kBorder),
                                    i16(px - kBorder + kBox), i16(py - kBorder + kBox));
                S(14);
                call<CopyPortBits>(g_mapOffscreenPort.addr, g_offscreenPort.addr, place.addr,
                                   area.addr, kCopyMode);
                S(15);
                call<DrawTile>(tile, g_offscreenPort.addr, kBorder, kBorder,
                               int16_t{g_shapeTransparentColor});
                S(16);
                call<CopyPortToWindow>(g_offscreenPort.addr, g_mapWindowPort.addr, area.addr,
                                       place.addr);
                for (;;) {
                    S(17);
                    if (call<TickCount>() >= t0 + static_cast<uint32_t>(k + 1)) break;
                }
                S(18);
                px = i16(px + kFrameStep * g_dirDX[d]);
                py = i16(py + kFrameStep * g_dirDY[d]);
            }
            // The last frame, on the target cell, stays in the map's picture.
            S(19);
            call<CopyPortBits>(g_offscreenPort.addr, g_mapOffscreenPort.addr, area.addr, place.addr,
                               kCopyMode);
            S(20);
            call<SetPort>(g_mapWindowPort.addr);
            S(21);
            pascal<API_SetRect>(area.addr, i16(-kNoClip), i16(-kNoClip), kNoClip, kNoClip);
            call<ClipRect>(area.addr);
        }
    }
    S(22);
    call<SetGrPort>(g_mapOffscreenPort.addr);
}
