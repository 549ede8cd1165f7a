// Windows-style map squares: squares drawn exactly as the running game
// draws them into its map window, from the game's own tile pictures, so that
// the map presentation can show squares the game has not drawn (the world
// canvas beyond the game's view) and hold its own pictures to the game's
// (the mirror checks). Every game value is read through a map source and the
// guarded queries; the tile pieces are copied out of emulated memory once per
// change of the game's tile pictures, colours or fonts.
#pragma once

#include <cstdint>

#include "platform/w16/obs/w16q.h"
#include "present/map/pmap_snap.h"

inline constexpr int32_t kMwPieces = 638;
inline constexpr int32_t kMwTile = 32;
inline constexpr int32_t kMwTilePixels = kMwTile * kMwTile;

// First pieces of the nine tile tables, in the order they are read.
inline constexpr int32_t kMwSprites = 0;    // g_mapSprites, 320
inline constexpr int32_t kMwWhole = 320;    // g_wholeTileShapes, 11
inline constexpr int32_t kMwCoast = 331;    // g_coastShapes, 36
inline constexpr int32_t kMwRiver = 367;    // g_riverShapes, 32
inline constexpr int32_t kMwTerrain = 399;  // g_terrainShapes, 192
inline constexpr int32_t kMwShield = 591;   // g_grasslandShieldShape
inline constexpr int32_t kMwRoad = 592;     // g_roadRailShapes, 33
inline constexpr int32_t kMwEdge = 625;     // g_unexploredEdgeShapes, 4
inline constexpr int32_t kMwCitizen = 629;  // g_citizenShapes, 9
// Pieces of g_mapSprites with a role here.
inline constexpr int32_t kMwIrrigation = 4, kMwMine = 5, kMwPollution = 6;
inline constexpr int32_t kMwSpecialBase = 16, kMwCityBox = 28, kMwWalls = 29;
inline constexpr int32_t kMwFortress = 30, kMwVillage = 31, kMwUnitBase = 64;
inline constexpr int32_t kMwUnitsPerNation = 32;
inline constexpr int32_t kMwDisorder = kMwCitizen + 4;
// A city label is centred in a 300 x 20 box below its square, from 134
// pixels left of the square; a name up to 298 pixels wide keeps to the box.
inline constexpr int32_t kMwLabelBoxW = 300, kMwLabelBoxH = 20, kMwLabelLeft = 134;
inline constexpr int32_t kMwLabelRight = kMwLabelBoxW - kMwLabelLeft, kMwLabelNarrow = 298;

// One of the game's tile pictures.
struct MwPiece {
    uint16_t width = 0;
    uint16_t height = 0;
    const uint8_t *pixels = nullptr;  // none: an empty piece
};

struct MwResources {
    int32_t valid = 0;
    MwPiece piece[kMwPieces];
    uint8_t transparent = 0;
    uint8_t is16 = 0;
    uint8_t mono = 0;
    uint8_t light[8] = {}, dark[8] = {}, ega[16] = {}, ega_near[16] = {};
    uint16_t font = 0, font_height = 0, font_ascent = 0;
    uint8_t cmap[256] = {};  // colour index to matched colour (entries 0, EGA, dark only)
    uint8_t black = 0, white = 0, grey = 0;
};
extern MwResources pmap_res;

// 1 when the pieces were (re)built from the game, 0 when nothing changed.
int32_t mw_res_load();
void mw_res_free();
// RGB (R + 256 G + 65536 B) of a colour index from the static colours and
// the god palette's block (0 none); clears ok on a failed read.
uint32_t color_rgb(uint8_t index, uint32_t god_palette, int *ok);

int32_t mw_terrain(PmapSource *s, int32_t x, int32_t y);
int32_t mw_known(PmapSource *s, int32_t x, int32_t y);
int32_t mw_real(PmapSource *s, int32_t x, int32_t y);
int32_t mw_special(PmapSource *s, int32_t x, int32_t y);
int32_t mw_hut(PmapSource *s, int32_t terrain, int32_t x, int32_t y);
uint32_t mw_key(PmapSource *s, int32_t x, int32_t y);
void mw_render_key(uint32_t key, int32_t terrain, uint8_t *buffer);
int32_t mw_city_at(PmapSource *s, int32_t x, int32_t y);
int32_t mw_unit_at(PmapSource *s, int32_t x, int32_t y, int32_t *nation);
int32_t mw_best_defender(PmapSource *s, int32_t nation, int32_t slot);
int32_t mw_top_unit(PmapSource *s, int32_t x, int32_t y, int32_t *nation);

// Parts of a square: the picture with its unexplored edges and city box, the unit shown.
inline constexpr int32_t kMwPartPicture = 1;
inline constexpr int32_t kMwPartUnit = 2;
inline constexpr int32_t kMwPartsAll = 3;
void mw_square(PmapSource *s, int32_t x, int32_t y, const DrawSurface *surface, int32_t px,
               int32_t py);
void mw_square_clip(PmapSource *s, int32_t x, int32_t y, const DrawSurface *surface, int32_t px,
                    int32_t py, W16Rect clip, int32_t parts);
void mw_unit(PmapSource *s, int32_t nation, int32_t slot, const DrawSurface *surface, int32_t px,
             int32_t py, W16Rect clip, int32_t mode);
void mw_label(const char *text, int32_t x, int32_t y, const DrawSurface *surface, W16Rect clip);
// The width of a text in the map's label font (0 when the drawing is refused).
int32_t mw_text_width(const char *text);
