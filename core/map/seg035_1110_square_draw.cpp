// Drawing one square of the map window into the current port (normally the
// map's off-screen port): its picture through the tile cache, the dark edges
// toward squares the human has not seen, a city the human knows as a box in
// its owner's colours with its size, and, with the units the human sees on
// it, the whole square as the redraws put it back.
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/map/seg036_1118.h"
#include "core/gen/seg/map/seg066_1208.h"
#include "core/gen/seg/shell/seg002_1008.h"
#include "core/gen/seg/shell/seg019_1090.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg027_10D0.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/shell/seg054_11A8.h"
#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/seg/shell/seg062_11E8.h"
#include "core/gen/seg/units/seg038_1128.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/map/map_view.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_string.h"

using namespace gv;

namespace {

// DrawMapTile's locals whose address is taken: the tile scale read back and
// the square's rectangle.
constexpr int16_t kTileScaleNum = -4;
constexpr int16_t kTileScaleDen = -6;
constexpr int16_t kTileRect = -14;
// Its y argument's slot: the city drawing leaves the text row there for the
// exit probe.
constexpr uint16_t kTileArgY = 2;
constexpr int16_t kTileYAfterCity = 27;
constexpr int16_t kTileYAfterWalls = 25;

// The unexplored edges: the four sides' shapes, north, east, south, west.
constexpr int16_t kEdgeSides[] = {1, 3, 5, 7};
// The city box: a black frame, the owner's light colour three pixels in, a
// white left and bottom edge and a dark right and top edge two pixels
// wide, the marker, the size, and the frames for units inside and walls.
constexpr int16_t kBoxInset = 3;
constexpr int16_t kBoxFill = 26;
constexpr int16_t kBoxNear = 2, kBoxFar = 29;
constexpr int16_t kBoxPenWidth = 2;
constexpr int16_t kBoxMarkerAt = 2;
constexpr int16_t kBoxFaceX = 10, kBoxFaceY = 4;
constexpr int16_t kBoxTextX = 16, kBoxTextY = 9;
constexpr int16_t kCityFont = 8;
constexpr int16_t kCityRadix = 10;
constexpr int16_t kDisorderFace = 4;
constexpr uint8_t kCityDisorder = 0x01;
constexpr uint32_t kCityWalls = 0x80;
constexpr int16_t kEgaBlack = 0;
constexpr int16_t kUiFirst = 0;
constexpr int16_t kSquareNoCity = -1;
constexpr int16_t kNoUnitHere = -1;

void set_square_rect(const RectRecord &r, int16_t px, int16_t py) {
    r.left() = px;
    r.top() = py;
    r.right() = i16(px + kSquarePx);
    r.bottom() = i16(py + kSquarePx);
}

// The drawing port's device context.
uint16_t square_dc() {
    return GrPort{g_currentGrPort}.dc();
}

}  // namespace

// 1110:0448 RestoreBlockXY: the square drawn at its place in the view.
int16_t RestoreBlockXY(uint32_t site, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_RestoreBlockXY>(site);
    S(1);
    call<DebugCheckpointBegin_016A>();
    S(2);
    const int16_t c = call<WrapMapX>(i16(x - g_mapViewLeft));
    S(3);
    const int16_t drawn = call_c(at(0x1110'04AE, FR_DrawMapTile), DrawMapTile, x, y,
                                 i16(kSquarePx * c - g_mapScrollX),
                                 i16(kSquarePx * (y - g_mapViewTop) - g_mapScrollY));
    S(4);
    call<DebugCheckpointEnd_0178>(0u, drawn);
    return ax(drawn);
}

// 1110:04D0 DrawMapTile: 1 when drawn; 0 for a row off the map or before the
// map window exists.
int16_t DrawMapTile(uint32_t site, int16_t x, int16_t /*y*/, int16_t px, int16_t py) {
    auto [f, S] = open_frame<FR_DrawMapTile>(site);
    // y is read from its slot, where the city drawing leaves the text row.
    const Mem<int16_t> slot_y = f.arg_ref<int16_t>(kTileArgY);
    const int16_t y = slot_y;
    const Mem<int16_t> num = f.local<int16_t>(kTileScaleNum);
    const Mem<int16_t> den = f.local<int16_t>(kTileScaleDen);
    const RectRecord r{f.local_block(kTileRect, RectRecord::kSize).addr};

    S(1);
    if (y < 0 || y >= kWorldRows || g_mapWindowPort.window() == 0) return ax(int16_t{0});
    S(2);
    if (g_currentGrPort == 0) call<SetGrPort>(g_mapOffscreenPort.addr);
    S(3);
    call<SetGrPort>(g_currentGrPort.get());
    S(4);
    const int16_t t = call<GetTerrainType>(x, y);
    S(5);
    const int16_t k = call<GetKnownTileImprovements>(x, y);
    S(6);
    const uint32_t key = call<ComputeTileAppearanceKey>(x, y);
    S(7);
    uint16_t bitmap = call_c(at(0x1110'0579, FR_TileCacheLookup), TileCacheLookup, key, t);
    if (bitmap == 0) {
        S(8);
        const uint16_t tile = call<TileNew>(kSquarePx, kSquarePx, 0);
        S(9);
        call<RenderTileFromKey>(tile, key, x, y);
        S(10);
        bitmap = call_c(at(0x1110'05B8, FR_TileCacheInsert), TileCacheInsert, key, t, tile);
        S(11);
        call<TileDispose>(tile);
    }
    S(12);
    call<GetTileScale>(num.addr, den.addr);
    S(13);
    if (num != den && g_noPaletteDevice != 0) {
        // A scaled square on a display without a palette: composed again
        // and drawn as a tile.
        S(14);
        const uint16_t tile = call<TileNew>(kSquarePx, kSquarePx, 0);
        S(15);
        call<RenderTileFromKey>(tile, key, x, y);
        S(16);
        call<DrawTileOpaque>(tile, g_currentGrPort.get(), px, py);
        S(17);
        call<TileDispose>(tile);
    } else {
        S(18);
        call<PortTileBlt>(bitmap, g_currentGrPort.get(), px, py);
    }

    // The dark edges toward unseen squares. The row is not tested: row 0
    // reads the previous column's row 49 (for column 0 the byte before the
    // table), row 49 the next column's row 0 (for column 79 the byte after
    // it); the map presentation draws the same edges.
    S(19);
    if (g_cityScreenMapMode == 0 && g_mapDrawMode != kDrawWorldReport) {
        for (int16_t d : kEdgeSides) {
            S(20);
            const int16_t c = call<WrapMapX>(i16(x + g_dirDX[d]));
            S(21);
            const uint8_t seen = g_tileVisibility[c][i16(y + g_dirDY[d])];
            if (((seen >> g_humanPlayer) & 1) != 0) continue;
            S(22);
            call<DrawTile>(g_unexploredEdgeShapes[(d - 1) / 2].get(), g_currentGrPort.get(), px, py,
                           g_shapeTransparentColor.get());
        }
    }
    S(23);
    call<GetTileOwner>(x, y);

    S(24);
    if ((k & kImpCity) != 0 && g_mapDrawMode == kDrawNormal) {
        S(25);
        const int16_t city = call<FindCityAt>(x, y);
        // A city destroyed where the human did not see it leaves its known
        // city bit: the game then drew a box from the bytes before the city
        // table (its last message and instance handle). No city stands
        // there, so only the terrain is drawn.
        S(26);
        const CityRecord c = g_cities[city];
        if (city != kSquareNoCity && (c.owner() == g_humanPlayer || c.knownSize() != 0)) {
            const uint16_t dc = square_dc();
            const int16_t o = c.owner();
            const bool mono = g_monochromeMode != 0;
            set_square_rect(r, px, py);
            S(27);
            uint16_t brush = pascal<API_CreateSolidBrush>(kRgbBlack);
            S(28);
            call<SetForeColor>(g_egaToSystemColor[kEgaBlack].get());
            S(29);
            pascal<API_FrameRect>(dc, r.addr, brush);
            S(30);
            call<SetForeColor>(mono ? g_uiColors[kUiFirst].get() : g_zanLightColor[o].get());
            S(31);
            pascal<API_DeleteObject>(brush);
            S(32);
            pascal<API_InflateRect>(r.addr, -kBoxInset, -kBoxInset);
            S(33);
            const uint16_t fill = call<TileNew>(kBoxFill, kBoxFill, 0);
            S(34);
            call<ReplaceTileColor>(fill, 0, g_zanLightColor[o].get());
            S(35);
            call<DrawTileOpaque>(fill, g_currentGrPort.get(), i16(px + kBoxInset),
                                 i16(py + kBoxInset));
            S(36);
            call<TileDispose>(fill);
            S(37);
            uint16_t pen = pascal<API_CreatePen>(kPenSolid, kBoxPenWidth, kRgbWhite);
            S(38);
            call<SetForeColor>(mono ? g_monoDrawColor.get() : g_uiColors[kUiFirst].get());
            S(39);
            uint16_t old_pen = pascal<API_SelectObject>(dc, pen);
            S(40);
            pascal<API_MoveTo>(dc, i16(px + kBoxNear), i16(py + kBoxNear));
            S(41);
            pascal<API_LineTo>(dc, i16(px + kBoxNear), i16(py + kBoxFar));
            S(42);
            pascal<API_LineTo>(dc, i16(px + kBoxFar), i16(py + kBoxFar));
            S(43);
            call<SetForeColor>(mono ? g_monoDrawColor.get() : g_zanDarkColor[o].get());
            S(44);
            pascal<API_SelectObject>(dc, old_pen);
            S(45);
            pascal<API_DeleteObject>(pen);
            S(46);
            const uint32_t dark = call<GetColorIndexRGB>(g_zanDarkColor[o].get());
            S(47);
            pen = pascal<API_CreatePen>(kPenSolid, kBoxPenWidth, dark);
            S(48);
            old_pen = pascal<API_SelectObject>(dc, pen);
            S(49);
            pascal<API_LineTo>(dc, i16(px + kBoxFar), i16(py + kBoxNear));
            S(50);
            pascal<API_LineTo>(dc, i16(px + kBoxNear), i16(py + kBoxNear));
            S(51);
            pascal<API_SelectObject>(dc, old_pen);
            S(52);
            pascal<API_DeleteObject>(pen);
            S(53);
            call<GetTileScale>(num.addr, den.addr);
            S(54);
            if (!(mono && num == den)) {
                S(55);
                call<DrawTile>(g_mapSprites[kSpriteCityMarker].get(), g_currentGrPort.get(),
                               i16(px + kBoxMarkerAt), i16(py + kBoxMarkerAt),
                               g_shapeTransparentColor.get());
            }
            // The size the human knows: the real one of his own cities.
            S(56);
            const int16_t size =
                o == g_humanPlayer ? int16_t{c.size()} : int16_t{i8(c.knownSize())};
            S(57);
            g_messageText[0] = 0;
            S(58);
            call<rt_itoa>(size, g_numberTextBuffer.addr, kCityRadix);
            S(59);
            call<rt_strcat>(g_messageText.addr, g_numberTextBuffer.addr);
            S(60);
            if ((c.status() & kCityDisorder) != 0) {
                S(61);
                call<DrawTile>(g_citizenShapes[kDisorderFace].get(), g_currentGrPort.get(),
                               i16(px + kBoxFaceX), i16(py + kBoxFaceY),
                               g_shapeTransparentColor.get());
            } else {
                S(62);
                if (num == den) {
                    S(63);
                    call<SetForeColor>(g_egaToSystemColor[kEgaBlack].get());
                    S(64);
                    pascal<API_SetBkMode>(dc, kBkModeTransparent);
                    S(65);
                    call_c(at(0x1110'0B70, FR_SetZanFont), SetZanFont, kCityFont);
                    S(66);
                    const uint16_t old_font =
                        pascal<API_SelectObject>(dc, g_zanFonts[g_currentFontIndex].get());
                    S(67);
                    const uint32_t old_colour = pascal<API_SetTextColor>(dc, kRgbBlack);
                    S(68);
                    const int16_t length = i16(call<rt_strlen>(g_messageText.addr));
                    S(69);
                    const uint16_t w =
                        lo16(pascal<API_GetTextExtent>(dc, g_messageText.addr, length));
                    S(70);
                    pascal<API_TextOut>(dc, i16(px - (w >> 1) + kBoxTextX), i16(py + kBoxTextY),
                                        g_messageText.addr, length);
                    S(71);
                    pascal<API_SetTextColor>(dc, old_colour);
                    S(72);
                    pascal<API_SelectObject>(dc, old_font);
                }
            }
            // Units in the city, or a unit stored in it: a black frame one
            // pixel inside the square. y keeps its value for the test.
            S(73);
            bool inside = call<FindUnitAtTile>(x, y) != kNoUnitHere;
            if (!inside) inside = c.storedUnits()[0] != kNoneByte;
            if (inside) {
                S(74);
                set_square_rect(r, px, py);
                S(75);
                call<SetForeColor>(g_monoDrawColor.get());
                S(76);
                brush = pascal<API_CreateSolidBrush>(kRgbBlack);
                S(77);
                pascal<API_InflateRect>(r.addr, -1, -1);
                S(78);
                pascal<API_FrameRect>(dc, r.addr, brush);
                S(79);
                pascal<API_DeleteObject>(brush);
            }
            // The exit probe finds the text row in the y slot.
            S(80);
            slot_y = i16(py + kTileYAfterCity);
            S(81);
            if ((c.improvements() & kCityWalls) != 0) {
                S(82);
                call<DrawTile>(g_mapSprites[kSpriteWalls].get(), g_currentGrPort.get(),
                               i16(px + kBoxMarkerAt), i16(py + kBoxMarkerAt),
                               g_shapeTransparentColor.get());
                S(83);
                slot_y = i16(py + kTileYAfterWalls);
            }
        }
    }

    // The square straight to the window, with the labels over it.
    S(84);
    if (g_autoFlushToWindow != 0) {
        S(85);
        const uint16_t data = call<GetWindowDataHandle>(g_mapWindowPort.addr);
        S(86);
        const WindowData wd{pascal<API_GlobalLock>(data)};
        S(87);
        set_square_rect(r, px, py);
        call<SectRect>(r.addr, wd.client().addr, r.addr);
        S(88);
        call<DrawCityLabels>(r.addr);
        S(89);
        call<CopyPortToWindow>(g_currentGrPort.get(), g_mapWindowPort.addr, r.addr, r.addr);
        S(90);
        pascal<API_GlobalUnlock>(data);
    }
    return ax(int16_t{1});
}

// 1110:1461 RedrawMapSquare: the square, and the unit the human sees on it
// (none on a city square: the city box shows them).
void RedrawMapSquare(uint32_t site, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_RedrawMapSquare>(site);
    S(1);
    call<RestoreBlockXY>(x, y);
    S(2);
    if (g_mapDrawMode != kDrawNormal) return;
    S(3);
    const int16_t u = call<FindUnitAtTile>(x, y);
    if (u == kNoUnitHere) return;
    S(4);
    const int16_t n = g_foundUnitZan2;
    const bool seen = n == g_humanPlayer || ((g_units[n][u].seenBy() >> g_humanPlayer) & 1) != 0;
    if (!seen) return;
    S(5);
    if ((call<GetTileImprovements>(x, y) & kImpCity) != 0) return;
    S(6);
    call<DrawUnitStack>(n, u);
}
