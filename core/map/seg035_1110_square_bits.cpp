// What the pictures read of a square besides its terrain: the improvements
// as the human player knows them, the owner bits, and the tribal village
// pattern of the world seed.
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/shell/seg062_11E8.h"
#include "core/gen/zan_gvars.h"
#include "core/map/map_view.h"
#include "core/xlat.h"

using namespace gv;

namespace {

// The known-improvement layer (x + 80, y + 100) and (x + 80, y + 150), in
// halves; the owner bits of the occupancy layer (x + 160, y).
constexpr int16_t kKnownColumnsOff = 80;
constexpr int16_t kLowHalfRows = 100;
constexpr int16_t kHighHalfRows = 150;
constexpr int16_t kHalfShift = 16;
constexpr int16_t kOwnerColumnsOff = 160;
constexpr int16_t kOwnerBits = 0x07;
// Villages: rows 2..47 only; squares marked in the barbarians' visibility bit
// (warming's changes) never carry one.
constexpr int16_t kHutFirstRow = 2;
constexpr int16_t kHutLastRow = 47;
constexpr uint8_t kHutBarred = 0x01;

}  // namespace

// 1110:F080 GetKnownTileImprovements: the improvement bits of the square as
// the human last saw them. Places outside the map read whatever the buffer
// holds there, 0 outside the buffer.
int16_t GetKnownTileImprovements(uint32_t site, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_GetKnownTileImprovements>(site);
    const int16_t c = i16(x + kKnownColumnsOff);
    S(1);
    const int16_t high = call<GetScreenBufferPixel>(c, i16(y + kHighHalfRows));
    S(2);
    const int16_t low = call<GetScreenBufferPixel>(c, i16(y + kLowHalfRows));
    return ax(i16(high * kHalfShift + low));
}

// 1110:16EE GetTileOwner: the owner bits of the square's occupancy byte.
int16_t GetTileOwner(uint32_t site, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_GetTileOwner>(site);
    S(1);
    return ax(i16(call<GetScreenBufferPixel>(i16(x + kOwnerColumnsOff), y) & kOwnerBits));
}

// 1110:1CD9 HasHut: a village stands on at most one square of each 4 x 4
// block, where the low bits of the square match a pattern of the world seed.
int16_t HasHut(uint32_t site, int16_t terrain, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_HasHut>(site);
    S(1);
    if (terrain == kOceanType) return ax(int16_t{0});
    S(2);
    if ((g_tileVisibility[x][y] & kHutBarred) != 0) return ax(int16_t{0});
    S(3);
    if (y < kHutFirstRow || y > kHutLastRow) return ax(int16_t{0});
    S(4);
    const uint16_t here = u16((y & 3) | ((x * 4) & 12));
    const uint16_t want = u16(((y >> 2) * 11 + g_randomSeed + (x >> 2) * 13 + 8) & 31);
    if (here != want) return ax(int16_t{0});
    S(5);
    if ((call<GetTileImprovements>(x, y) & kImpCity) != 0) return ax(int16_t{0});
    return ax(int16_t{1});
}
