// World generation: the Earth read from its picture, or a random world grown
// from random land masses and shaped by passes for temperature, moisture,
// erosion and rivers; both then numbered, linked and valued by
// LabelBodiesAndFinalizeMap.
//
// While a random world grows, the terrain layer holds heights (0 = no land)
// instead of terrain codes, the scratch block at columns 160..239 of rows
// 0..49 holds one land mass, columns 160..319 of rows 0..99 back up the map
// while a river is tried, and the body layer collects the river course
// marks. Every random number comes from RandomBelow, in an order that makes
// one seed give one world; UpdateActiveAnimation keeps the world-creation
// movie running and draws none.
#include <iterator>

#include "core/gen/seg/map/seg006_1028.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg024_10B8.h"
#include "core/gen/seg/shell/seg027_10D0.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/shell/seg043_1150.h"
#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/seg/shell/seg062_11E8.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/logical_screen.h"
#include "core/map/map_layers.h"
#include "core/xlat.h"

using namespace gv;

namespace {

// The world-creation cursor and sound.
constexpr int16_t kWorldCursor = 131;
constexpr int16_t kWorldSound = 4;
// The Earth: its picture holds the whole layer buffer, each byte plus 10.
constexpr int16_t kEarthPicture = 137;
constexpr int16_t kEarthFirstColour = 0;
constexpr uint8_t kEarthPixelBias = 10;
// The picture's port lies right below the saved DS, the note below it.
constexpr int16_t kEarthPortAt = static_cast<int16_t>(-2 - static_cast<int32_t>(GrPort::kSize));
constexpr char kEarthNote[] = "!The Earth map could not be read; a random world is made instead.";
constexpr uint16_t kEarthNoteBytes = (sizeof(kEarthNote) + 1) & ~1u;
constexpr int16_t kEarthNoteAt = static_cast<int16_t>(kEarthPortAt - kEarthNoteBytes);

// The random world's parameters (g_worldParams): land, temperature,
// moisture, age.
constexpr int kParamLand = 0;
constexpr int kParamTemperature = 1;
constexpr int kParamMoisture = 2;
constexpr int kParamAge = 3;

// Land: raises until the heights sum to 640 plus 320 per step of land.
constexpr int16_t kLandBase = 640;
constexpr int16_t kLandPerStep = 320;
// A land mass starts at x 4..75, y 8..41, walks 1..64 steps north, east,
// south or west and stops when it leaves x 3..76 or y 3..45; each step marks
// three squares of the scratch block.
constexpr int16_t kMassStartX = 4;
constexpr int16_t kMassRangeX = 72;
constexpr int16_t kMassStartY = 8;
constexpr int16_t kMassRangeY = 34;
constexpr int16_t kMassSteps = 64;
constexpr int16_t kMassWays = 4;
constexpr int16_t kMassMinX = 3;
constexpr int16_t kMassMaxX = 76;
constexpr int16_t kMassMinY = 3;
constexpr int16_t kMassMaxY = 45;
constexpr uint8_t kMassMark = 15;

// Heights, and the terrain codes the passes write, named after the part
// they play here (what a code is in the game is its terrain type, which the
// generator never reads): low land by its warmth, hills and peaks by height,
// land the rain or a river makes damp, wet or soaked, and the wooded code
// the westward rain leaves on wet land far from the middle rows.
constexpr uint8_t kHeightLow = 1;
constexpr uint8_t kHeightHills = 2;
constexpr uint8_t kCodeDamp = 2;
constexpr uint8_t kCodeWooded = 3;
constexpr uint8_t kCodeMild = 6;
constexpr uint8_t kCodeCool = 7;
constexpr uint8_t kCodeWet = 10;
constexpr uint8_t kCodeSoaked = 11;
constexpr uint8_t kCodeHills = 12;
constexpr uint8_t kCodePeaks = 13;
constexpr uint8_t kCodeHot = 14;
constexpr uint8_t kCodeCold = 15;

// Temperature: low land by its distance from row 29, blurred by 0..7 rows,
// in bands of 6 rows.
constexpr int16_t kHotRow = 29;
constexpr int16_t kTemperatureBlur = 8;
constexpr int16_t kTemperatureBand = 6;

// Moisture: the wind's water grows over the sea and rains on the land.
constexpr int16_t kMidRow = 25;
constexpr int16_t kMoistureBands = 12;
constexpr int16_t kRainPerMoisture = 4;
constexpr int16_t kRainBase = 7;
constexpr int16_t kPeakRain = 3;
constexpr int16_t kSoakedBelow = 10;
constexpr int16_t kAfterWet = -2;
// What rain makes of land, by the wind's direction.
struct WindRule {
    uint8_t from;
    uint8_t to;
};
constexpr WindRule kEastwardRain[] = {
    {kCodeMild, kCodeWet}, {kCodeCool, kCodeCold}, {kCodeHills, kCodeDamp}, {kCodeHot, kCodeMild}};
constexpr WindRule kWestwardRain[] = {{kCodeWooded, kCodeDamp},
                                      {kCodeMild, kCodeWet},
                                      {kCodeHills, kCodeDamp},
                                      {kCodeHot, kCodeMild}};

// Erosion: 800 steps per step of age and 800 more, even steps jumping to a
// random square, odd steps moving to a random neighbour.
constexpr int16_t kErosionSteps = 800;

// Rivers: lists of the squares of code 12, at most 4,000 words each; 6
// rivers and two per step of land and moisture; at most 256 tries, and 51
// failures in a row end them. A river stays after 5 steps and waters the
// damp land of entries 1..21 around its source; its course marks wait in the
// body layer and then go to the high half of the improvement layer.
constexpr uint32_t kRiverListBytes = 8000;
constexpr int16_t kRiverBase = 6;
constexpr int16_t kRiverFailures = 50;
constexpr int16_t kRiverAttempts = 255;
constexpr int16_t kRiverMinSteps = 5;
constexpr int16_t kRiverWays = 4;
constexpr int16_t kRiverHeadings = 8;
constexpr int16_t kRiverLastWatered = 21;
constexpr uint8_t kRiverMark = 8;

int16_t world_param(int k) {
    return g_worldParams[k];
}
int16_t abs_word(int16_t v) {
    return v < 0 ? i16(-v) : v;
}

}  // namespace

// 1028:0000 GenerateWorldMap: the Earth from picture 137 (playOnEarth
// nonzero) or a random world; then bodies, zone links, site values and the
// polar rows.
void GenerateWorldMap(uint32_t site, int16_t playOnEarth) {
    auto [f, S] = open_frame<FR_GenerateWorldMap>(site);
    const uint32_t port = f.local_block(kEarthPortAt, GrPort::kSize).addr;
    S(1);
    g_playOnEarth = playOnEarth;
    S(2);
    call<SetGameCursor>(kWorldCursor);
    S(3);
    call<PlaySoundEffect>(kWorldSound, 0);
    S(4);
    g_landElevationCount = 0;
    g_worldGenComplete = 0;
    bool random_world = true;
    S(5);
    if (playOnEarth != 0) {
        S(6);
        call<DisposPtr>(g_lpScreenBuffer.get());
        S(7);
        g_lpScreenBuffer = call<NewPtr>(kLayerBytes);
        S(8);
        const int16_t unread = call_c(at(0x1028'009B, FR_GR_PicRead), GR_PicRead, kEarthPicture,
                                      kEarthFirstColour, port);
        const GrPort earth{port};
        // The game went on with whatever the reader left: a missing picture
        // faulted on its null pixel block, a smaller one was read past its
        // end. A picture that is not the whole buffer gives a random world.
        S(9);
        if (unread == 0 && earth.pixels() != 0 && earth.width() == kLayerWidth &&
            earth.height() == kLayerHeight) {
            S(10);
            const uint16_t block = earth.pixels();
            const uint32_t pixels = pascal<API_GlobalLock>(block);
            for (int32_t i = 0; i < int32_t{kLayerBytes}; ++i) {
                S(11);
                hp_wr8(pixels, i, u8(hp_rd8(pixels, i) - kEarthPixelBias));
            }
            S(12);
            pascal<API_hmemcpy>(g_lpScreenBuffer.get(), pixels, int32_t{kLayerBytes});
            S(13);
            if (block != 0) pascal<API_GlobalUnlock>(block);
            S(14);
            call<GR_PortClose>(port);
            random_world = false;
        } else {
            S(15);
            if (unread == 0) call<GR_PortClose>(port);
            const uint32_t note = f.local_block(kEarthNoteAt, kEarthNoteBytes).addr;
            for (uint32_t i = 0; i < sizeof(kEarthNote); ++i)
                mem_wr8(fp_add(note, i), static_cast<uint8_t>(kEarthNote[i]));
            S(16);
            call<ShowErrorMessage>(note, 0u);
            S(17);
            g_playOnEarth = 0;
        }
    }
    if (random_world) {
        S(18);
        call<UpdateActiveAnimation>();
        S(19);
        call<FillScreenBufferRect>(0, 0, kLayerWidth, kLayerHeight, 0);
        do {
            S(20);
            call<RaiseRandomLandmass>();
            S(21);
            call<UpdateActiveAnimation>();
            S(22);
        } while (g_landElevationCount < i16(kLandPerStep * world_param(kParamLand) + kLandBase));
        S(23);
        call<DrawScreenBufferRectOutline>(0, 0, i16(kMapColumns - 1), i16(kMapRows - 1), 0);
        S(24);
        call<DrawScreenBufferRectOutline>(1, 1, i16(kMapColumns - 3), i16(kMapRows - 3), 0);

        // Two squares that touch only at a corner become a block of four
        // (a higher corner lowered to 1, as the game made its worlds: a seed
        // gives the world it gave there); the column before is looked at
        // again from the same row.
        for (int16_t x = 1; x < kMapColumns - 1; ++x) {
            S(25);
            call<UpdateActiveAnimation>();
            int16_t y = 1;
            while (y < kMapRows - 1) {
                S(26);
                const int16_t m = i16((map_layer_get(x, y) != 0 ? 1 : 0) +
                                      (map_layer_get(i16(x + 1), y) != 0 ? 2 : 0) +
                                      (map_layer_get(x, i16(y + 1)) != 0 ? 4 : 0) +
                                      (map_layer_get(i16(x + 1), i16(y + 1)) != 0 ? 8 : 0));
                if (m == 9 || m == 6) {
                    S(27);
                    map_layer_put(i16(x + 1), y, kHeightLow);
                    map_layer_put(x, i16(y + 1), kHeightLow);
                    map_layer_put(i16(x + 1), i16(y + 1), kHeightLow);
                    if (x != 0) --x;
                } else {
                    ++y;
                }
            }
        }

        // Temperature: heights become terrain codes.
        for (int16_t x = 0; x < kMapColumns; ++x) {
            S(28);
            call<UpdateActiveAnimation>();
            for (int16_t y = 0; y < kMapRows; ++y) {
                S(29);
                const uint8_t h = map_layer_get(x, y);
                if (h == 0) {
                    map_layer_put(x, y, kCodeWater);
                } else if (h == kHeightLow) {
                    S(30);
                    const int16_t r = call<RandomBelow>(kTemperatureBlur);
                    const int16_t d = abs_word(i16(kHotRow - y - r));
                    const int16_t q =
                        div16(i16(d - world_param(kParamTemperature) + 1), kTemperatureBand);
                    S(31);
                    switch (q) {
                        case -1:
                        case 0:
                            map_layer_put(x, y, kCodeHot);
                            break;
                        case 1:
                        case 2:
                            map_layer_put(x, y, kCodeMild);
                            break;
                        case 3:
                        case 4:
                            map_layer_put(x, y, kCodeCool);
                            break;
                        case 5:
                        case 6:
                            map_layer_put(x, y, kCodeCold);
                            break;
                        default:
                            break;
                    }
                } else if (h == kHeightHills) {
                    map_layer_put(x, y, kCodeHills);
                } else {
                    map_layer_put(x, y, kCodePeaks);
                }
            }
        }

        // Moisture: a wind west to east, then one east to west, row by row.
        // Over the sea the wind takes up water (up to its limit); over land
        // with water in it, it rains: the water drops by a draw and the
        // square changes by the wind's rule. Peaks take three more of the
        // water; the westward wind also leaves them damp land, as the game's
        // worlds have it, and soaks or woods wet land (its water then -2).
        const auto wind = [&](int16_t y, int16_t from, int16_t step, int16_t limit,
                              const WindRule *rule, size_t rules, bool westward) {
            const int16_t l = abs_word(i16(kMidRow - y));
            int16_t a = 0;
            for (int16_t x = from; x >= 0 && x < kMapColumns; x = i16(x + step)) {
                S(32);
                call<UpdateActiveAnimation>();
                S(33);
                const uint8_t v = map_layer_get(x, y);
                if (v == kCodeWater) {
                    if (a < limit) ++a;
                    continue;
                }
                if (a < 1) continue;
                S(34);
                a = i16(a - call<RandomBelow>(i16(kRainBase - 2 * world_param(kParamMoisture))));
                S(35);
                if (v == kCodePeaks) {
                    a = i16(a - kPeakRain);
                    if (westward) map_layer_put(x, y, kCodeDamp);
                } else if (westward && v == kCodeWet) {
                    map_layer_put(x, y, l < kSoakedBelow ? kCodeSoaked : kCodeWooded);
                    a = kAfterWet;
                } else {
                    for (size_t k = 0; k < rules; ++k)
                        if (rule[k].from == v) map_layer_put(x, y, rule[k].to);
                }
            }
        };
        for (int16_t y = 0; y < kMapRows; ++y) {
            const int16_t l = abs_word(i16(kMidRow - y));
            const int16_t m = abs_word(i16(l - kMoistureBands));
            wind(y, 0, 1, i16(m + kRainPerMoisture * world_param(kParamMoisture)), kEastwardRain,
                 std::size(kEastwardRain), false);
            wind(y, kMapColumns - 1, -1, i16(world_param(kParamMoisture) + l / 2), kWestwardRain,
                 std::size(kWestwardRain), true);
        }

        // Erosion.
        int16_t x = 0;
        int16_t y = 0;
        for (int16_t i = 0; i < i16(kErosionSteps * world_param(kParamAge) + kErosionSteps); ++i) {
            S(40);
            call<UpdateActiveAnimation>();
            S(41);
            if ((i & 1) != 0) {
                const int16_t r = i16(call<RandomBelow>(kLastNeighbour) + kFirstNeighbour);
                x = i16(x + g_dirDX[r]);
                y = i16(y + g_dirDY[r]);
            } else {
                x = call<RandomBelow>(kMapColumns);
                S(42);
                y = call<RandomBelow>(kMapRows);
            }
            S(43);
            const int16_t v = call<GetScreenBufferPixel>(x, y);
            S(44);
            switch (v) {
                case kCodeDamp:
                    call<SetScreenBufferPixel>(x, y, kCodeSoaked);
                    break;
                case kCodeWooded:
                    call<SetScreenBufferPixel>(x, y, kCodeWet);
                    break;
                case kCodeMild:
                case kCodeCool:
                    call<SetScreenBufferPixel>(x, y, kCodeHills);
                    break;
                case kCodeWet:
                    call<SetScreenBufferPixel>(x, y, kCodeDamp);
                    break;
                case kCodeSoaked:
                    call<SetScreenBufferPixel>(x, y, kCodeWooded);
                    break;
                case kCodeHills:
                case kCodeCold:
                    call<SetScreenBufferPixel>(x, y, kCodePeaks);
                    break;
                case kCodePeaks:
                    call<TryErodeMountainToLake>(x, y);
                    break;
                case kCodeHot:
                    call<SetScreenBufferPixel>(x, y, kCodeMild);
                    break;
                default:
                    break;
            }
        }
        S(45);
        call<GenerateRivers>();
    }
    S(46);
    call<FillScreenBufferRect>(kScratchColumns, 0, i16(kLayerWidth - kScratchColumns), kLayerHeight,
                               0);
    S(47);
    call<LabelBodiesAndFinalizeMap>();
    S(48);
    call<UpdateActiveAnimation>();
    S(49);
    g_worldGenComplete = 1;
    S(50);
    // The screen text goes back to the game's font.
    mem_wr16(fp_add(g_pScreenPort.get(), kScreenPortFont), 1);
}

// 1028:F200 RaiseRandomLandmass: one land mass, walked in the scratch block,
// raises the height of each of its squares by one.
void RaiseRandomLandmass(uint32_t site) {
    auto [f, S] = open_frame<FR_RaiseRandomLandmass>(site);
    S(1);
    call<FillScreenBufferRect>(kScratchColumns, 0, kMapColumns, kMapRows, 0);
    S(2);
    const int16_t x = i16(call<RandomBelow>(kMassRangeX) + kMassStartX);
    S(3);
    const int16_t y = i16(call<RandomBelow>(kMassRangeY) + kMassStartY);
    S(4);
    call<DrawLandmassRandomWalk>(x, y);
    for (int16_t cx = 0; cx < kMapColumns; ++cx) {
        S(5);
        call<UpdateActiveAnimation>();
        for (int16_t cy = 0; cy < kMapRows; ++cy) {
            S(6);
            if (map_layer_get(i16(cx + kScratchColumns), cy) == 0) continue;
            S(7);
            map_layer_put(cx, cy, map_layer_get(cx, cy) + 1u);
            g_landElevationCount = i16(g_landElevationCount + 1);
        }
    }
}

// 1028:F100 DrawLandmassRandomWalk: marks the land mass in the scratch block.
void DrawLandmassRandomWalk(uint32_t site, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_DrawLandmassRandomWalk>(site);
    S(1);
    int16_t n = i16(call<RandomBelow>(kMassSteps) + 1);
    do {
        S(2);
        map_layer_put(i16(x + kScratchColumns), y, kMassMark);
        map_layer_put(i16(x + kScratchColumns + 1), y, kMassMark);
        map_layer_put(i16(x + kScratchColumns), i16(y + 1), kMassMark);
        S(3);
        const int16_t way = call<RandomBelow>(kMassWays);
        S(4);
        const int16_t d = i16(2 * way + kFirstNeighbour);
        x = i16(x + g_dirDX[d]);
        y = i16(y + g_dirDY[d]);
        n = i16(n - 1);
        S(5);
    } while (n != 0 && x >= kMassMinX && x <= kMassMaxX && y >= kMassMinY && y <= kMassMaxY);
}

// 1028:F240 TryErodeMountainToLake: a square with no water at its four
// corners becomes water (result 1); otherwise nothing changes (0).
int16_t TryErodeMountainToLake(uint32_t site, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_TryErodeMountainToLake>(site);
    constexpr int16_t kCorners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto &c : kCorners) {
        S(1);
        if (map_layer_get(i16(x + c[0]), i16(y + c[1])) == kCodeWater) return ax(int16_t{0});
    }
    S(2);
    map_layer_put(x, y, kCodeWater);
    return ax(int16_t{1});
}

// 1028:F180 GenerateRivers: rivers from random hills squares to the sea;
// a try that runs into peaks, or stays shorter than 5 steps, is undone from
// the backup.
void GenerateRivers(uint32_t site) {
    auto [f, S] = open_frame<FR_GenerateRivers>(site);
    S(1);
    const uint32_t xs = call<NewPtr>(kRiverListBytes);
    S(2);
    const uint32_t ys = call<NewPtr>(kRiverListBytes);
    int16_t failures = 0;
    int16_t rivers = 0;
    int16_t attempts = 0;
    for (;;) {
        S(3);
        call<UpdateActiveAnimation>();
        S(4);
        call<CopyScreenBufferRect>(0, 0, i16(2 * kMapColumns), i16(2 * kMapRows), kScratchColumns,
                                   0);
        int16_t count = 0;
        for (int16_t x = 0; x < kMapColumns; ++x) {
            for (int16_t y = 0; y < kMapRows; ++y) {
                S(5);
                if (map_layer_get(x, y) != kCodeHills) continue;
                mem_wr16(fp_add(xs, 2 * count), u16(x));
                mem_wr16(fp_add(ys, 2 * count), u16(y));
                ++count;
            }
        }
        S(6);
        if (count == 0 || failures > kRiverFailures) break;
        S(7);
        const int16_t k = call<RandomBelow>(count);
        S(8);
        const int16_t x0 = i16(mem_rd16(fp_add(xs, 2 * k)));
        const int16_t y0 = i16(mem_rd16(fp_add(ys, 2 * k)));
        S(9);
        int16_t dir = i16(call<RandomBelow>(kRiverWays) * 2);
        int16_t steps = 0;
        int16_t x = x0;
        int16_t y = y0;
        bool touched = false;
        uint8_t v = 0;
        do {
            S(10);
            call<UpdateActiveAnimation>();
            S(11);
            map_layer_put(x, y, kCodeRiver);
            touched = false;
            for (int16_t d = kFirstNeighbour; d <= kLastNeighbour && !touched; d += 2) {
                S(12);
                touched = map_layer_get(i16(x + g_dirDX[d]), i16(y + g_dirDY[d])) == kCodeWater;
            }
            S(13);
            const int16_t r = call<RandomBelow>(2);
            // On even steps straight on or right, on odd steps straight on or
            // left: left of north is west, not a heading before the table.
            S(14);
            const int16_t turned = i16((dir - 2 * (steps & 1) + 2 * r) & (kRiverHeadings - 1));
            S(15);
            if (turned < (dir ^ 4)) map_layer_put(x, i16(y + kBodyRows), kRiverMark);
            S(16);
            dir = turned;
            x = i16(x + g_dirDX[dir + kFirstNeighbour]);
            y = i16(y + g_dirDY[dir + kFirstNeighbour]);
            v = map_layer_get(x, y);
            ++steps;
            S(17);
        } while (!touched && v != kCodeWater && v != kCodeRiver && v != kCodePeaks);
        S(18);
        if ((touched || v == kCodeRiver) && steps >= kRiverMinSteps) {
            for (int16_t e = kFirstNeighbour; e <= kRiverLastWatered; ++e) {
                S(19);
                const int16_t u = i16(x0 + g_dirDX[e]);
                const int16_t w = i16(y0 + g_dirDY[e]);
                if (map_layer_get(u, w) == kCodeDamp) map_layer_put(u, w, kCodeSoaked);
            }
            S(20);
            ++rivers;
            failures = 0;
        } else {
            S(21);
            call<CopyScreenBufferRect>(kScratchColumns, 0, i16(2 * kMapColumns), i16(2 * kMapRows),
                                       0, 0);
            ++failures;
        }
        S(22);
        ++attempts;
        if (attempts > kRiverAttempts) break;
        S(23);
        if (rivers >= i16(2 * (world_param(kParamMoisture) + world_param(kParamLand)) + kRiverBase))
            break;
    }
    S(24);
    call<CopyScreenBufferRect>(0, kBodyRows, kMapColumns, kMapRows, 0, kImprovementHighRows);
    S(25);
    call<FillScreenBufferRect>(0, kBodyRows, kMapColumns, kMapRows, 0);
    S(26);
    call<DisposPtr>(xs);
    S(27);
    call<DisposPtr>(ys);
}
