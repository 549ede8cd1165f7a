// Global warming: announced in the newspaper, it changes the low-lying land
// of the whole map, the more of it the more often warming has struck before.
// Coastal squares change their terrain and lose irrigation and mines; a
// fixed pattern of inland squares changes too. No random number is drawn.
#include "core/gen/seg/map/seg006_1028.h"
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/shell/seg040_1138.h"
#include "core/gen/seg/shell/seg062_11E8.h"
#include "core/gen/zan_gvars.h"
#include "core/map/map_layers.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace {

// The announcement, shown as the newspaper of no city.
constexpr uint32_t kWarmingNews = ds(0x0354);
constexpr int16_t kWarmingNoCity = -1;
// The first warming needs 7 water neighbours to make a square coastal, each
// later one one fewer.
constexpr int16_t kFirstCoastLimit = 7;
// Only the terrain types 0..3 take part.
constexpr int16_t kWarmedTypes = 4;
// What the squares become: coastal ones of type 3 one code, the other
// coastal ones another; inland ones of types 0 and 1 one code, of types 2
// and 3 another. The inland squares are those of type t where (5y + 3x)
// mod 8 is t.
constexpr int16_t kCoastType = 3;
constexpr int16_t kCoastOfCoastType = 11;
constexpr int16_t kCoastOfOtherTypes = 3;
constexpr int16_t kInlandHotTypes = 2;
constexpr int16_t kInlandOfHotTypes = 14;
constexpr int16_t kInlandOfOtherTypes = 6;
constexpr int16_t kPatternRowStep = 5;
constexpr int16_t kPatternColumnStep = 3;
constexpr int16_t kPatternMask = 7;
// Irrigation and mine go from a coastal square.
constexpr int16_t kIrrigationAndMine = 0x02 | 0x04;
// Bit 0 of a square's visibility keeps tribal villages off it.
constexpr uint8_t kNoVillage = 0x01;

}  // namespace

// 1028:1AFD ApplyGlobalWarming: the squares of terrain types 0..3 with
// enough water neighbours (7 - count) turn coastal, the others of a fixed
// pattern change inland. The scan reads the terrain it is changing: a
// square's water count sees the new codes of the squares before it. The
// neighbours are read unwrapped, as the game did.
void ApplyGlobalWarming(uint32_t site, int16_t count) {
    auto [f, S] = open_frame<FR_ApplyGlobalWarming>(site);
    S(1);
    call<rt_strcpy>(g_messageText.addr, kWarmingNews);
    S(2);
    call<ShowNewspaper>(kWarmingNoCity);
    S(3);
    const int16_t limit = i16(kFirstCoastLimit - count);
    for (int16_t x = 0; x < kMapColumns; ++x) {
        for (int16_t y = 0; y < kMapRows; ++y) {
            S(4);
            const int16_t t = map_type_of_code(u8(call<GetScreenBufferPixel>(x, y)));
            if (t >= kWarmedTypes) continue;
            int16_t water = 0;
            for (int16_t d = kFirstNeighbour; d <= kLastNeighbour; ++d) {
                S(5);
                const int16_t code =
                    call<GetScreenBufferPixel>(i16(x + g_dirDX[d]), i16(y + g_dirDY[d]));
                if (map_type_of_code(u8(code)) == kTypeOcean) ++water;
            }
            const Mem<uint8_t> seen = g_tileVisibility[x][y];
            bool changed = false;
            S(6);
            if (water >= limit) {
                S(7);
                seen = u8(seen | kNoVillage);
                S(8);
                call<SetScreenBufferPixel>(
                    x, y, t == kCoastType ? kCoastOfCoastType : kCoastOfOtherTypes);
                S(9);
                call<ClearTileImprovementBits>(kIrrigationAndMine, x, y);
                changed = true;
            } else {
                S(10);
                if (((kPatternRowStep * y + kPatternColumnStep * x) & kPatternMask) == t) {
                    S(11);
                    seen = u8(seen | kNoVillage);
                    S(12);
                    call<SetScreenBufferPixel>(
                        x, y, t < kInlandHotTypes ? kInlandOfHotTypes : kInlandOfOtherTypes);
                    changed = true;
                }
            }
            S(13);
            if (changed && (seen & (1u << g_humanPlayer)) != 0) {
                S(14);
                call<RedrawMapSquare>(x, y);
            }
        }
    }
}
