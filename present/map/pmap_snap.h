// Map snapshots and map sources: the two ways the map presentation reads the
// game's map state. A snapshot is one whole copy of what a map drawing needs,
// taken at fixed moments of the game's turn, so that the world canvas never
// shows a half-changed state; a source is the one reading interface of all
// map drawing, over a snapshot or over the live game memory. Drawing code
// never knows which of the two it reads.
#pragma once

#include <cstdint>

inline constexpr int32_t kSnapPictureW = 320;
inline constexpr int32_t kSnapPictureH = 200;
inline constexpr int32_t kSnapPicture = kSnapPictureW * kSnapPictureH;
inline constexpr int32_t kSnapVisibility = 4002;  // the guard bytes around 4,000
inline constexpr int32_t kSnapUnits = 12288;
inline constexpr int32_t kSnapCities = 3584;
inline constexpr int32_t kSnapNames = 8192;
inline constexpr int32_t kSnapTerrainWords = 256;
inline constexpr int32_t kSnapDirections = 9;
inline constexpr int32_t kSnapUnitTypes = 616;
inline constexpr int32_t kSnapTerrainTypes = 192;
inline constexpr int32_t kSnapNameMax = 32;

// Snapshot kinds: the map view was redrawn, a unit's sight was updated, a
// unit was deleted, a turn starts, the active unit starts blinking.
inline constexpr int32_t kSnapRedraw = 1;
inline constexpr int32_t kSnapSight = 2;
inline constexpr int32_t kSnapDelete = 3;
inline constexpr int32_t kSnapTurn = 4;
inline constexpr int32_t kSnapBlink = 5;

#pragma pack(push, 1)
struct PmapSnapshot {
    uint32_t generation;  // 0: none taken yet
    uint8_t picture[kSnapPicture];
    uint8_t visibility[kSnapVisibility];  // game index i at i + 1
    uint8_t units[kSnapUnits];
    uint8_t cities[kSnapCities];
    uint8_t names[kSnapNames];
    uint16_t human;
    uint16_t reveal;
    uint16_t draw_mode;
    uint16_t viewer;
    uint16_t seed;
    uint16_t terrain[kSnapTerrainWords];
    int16_t dir_x[kSnapDirections];
    int16_t dir_y[kSnapDirections];
    uint8_t unit_types[kSnapUnitTypes];
    uint8_t terrain_types[kSnapTerrainTypes];
};
#pragma pack(pop)
static_assert(sizeof(PmapSnapshot) == 93436, "the snapshot's fields follow one another");

// The reading interface of map drawing.
struct PmapSource {
    uint8_t (*px)(PmapSource *s, int32_t x, int32_t y) = nullptr;  // map layer buffer
    uint8_t (*vis)(PmapSource *s, int32_t index) = nullptr;        // -1 .. 4,000
    const uint8_t *(*unit)(PmapSource *s, int32_t nation, int32_t slot) = nullptr;
    const uint8_t *(*city)(PmapSource *s, int32_t index) = nullptr;
    const char *(*name)(PmapSource *s, int32_t index) = nullptr;
    uint16_t human = 0, reveal = 0, draw_mode = 0, viewer = 0, seed = 0;
    const uint16_t *terrain = nullptr;  // 256 words
    const int16_t *dir_x = nullptr;     // 9 words
    const int16_t *dir_y = nullptr;
    const uint8_t *unit_types = nullptr;     // 28 records of 22 bytes
    const uint8_t *terrain_types = nullptr;  // 24 records of 8 bytes
    uint32_t generation = 0;                 // 0 for the live source
    uint16_t city_mode = 0;                  // g_cityScreenMapMode, live source only
    void *data = nullptr;
    char name_buf[kSnapNameMax + 1] = {};
};

uint64_t pmap_wall_us();
void pmap_snap_take(int32_t kind);
void pmap_snap_reset();
const PmapSnapshot *pmap_snap_latest();
uint32_t pmap_src_snap(PmapSource *source, const PmapSnapshot *snapshot);
PmapSource *pmap_src_current();
PmapSource *pmap_src_live();
