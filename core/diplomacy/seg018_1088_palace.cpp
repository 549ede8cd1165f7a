// The palace's measures against the score: the score each palace
// improvement needs, the size of the small palace a score buys, and the
// small palace itself, drawn in the status window's nation panel and the
// historian's report (a computer nation's made up from the world seed).
#include "core/draw_port.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"

using namespace gv;

namespace seg018_1088_palace_cpp {

// The threshold: a triangle of the improvement number, steeper at the
// easier levels.
constexpr int16_t kDifficultySpan = 7;
constexpr int16_t kThresholdBelowFirst = 1;
// The size: each step of the size costs 5 points more than the one before.
constexpr int16_t kSizeStep = 5;

// The small palace: nine sections 0..8 on a ground line, section 4 in the
// middle, 14 pixels apart.
constexpr int16_t kMiniSections = 9;
constexpr int16_t kMiniCentre = 4;
constexpr int16_t kMiniLast = 8;
constexpr int16_t kMiniLastMain = 7;
constexpr int16_t kNotBuilt = -1;
constexpr int16_t kMiniStartLow = 3, kMiniStartHigh = 5;
constexpr int16_t kMiniStep = 14;
constexpr int16_t kMiniTop = -4;
constexpr int16_t kGroundLeft = -2, kGroundRight = 130, kGroundBelow = 27;
constexpr uint32_t kGroundColour = 0x0000'8000;  // RGB(0, 128, 0)
// The number of improvements a size stands for, and the highest level a
// computer nation's small palace reaches with them.
constexpr int16_t kSizeImprovements = 3;
constexpr int16_t kMostImprovements = 36;
constexpr int16_t kImprovementsPerLevel = 5;
constexpr int16_t kMostMiniLevel = 3;
constexpr int16_t kStyles = 3;
constexpr int16_t kSeedMask = 0xFF;
constexpr int16_t kDrawStep = 5, kDrawAdd = 1;
constexpr int16_t kMostDraws = 999;
// The small palace's shapes: 5 pieces per level, 4 levels per style.
constexpr int16_t kShapePieces = 5;
constexpr int16_t kShapeLevels = 4;
enum MiniPiece : int16_t {
    kLeftEnd = 0,
    kLeftWing = 1,
    kCentre = 2,
    kRightWing = 3,
    kRightEnd = 4
};

}  // namespace seg018_1088_palace_cpp

// 1088:1D99 GetPalaceImprovementThreshold: the score the k-th palace
// improvement needs.
int16_t GetPalaceImprovementThreshold(uint32_t site, int16_t k) {
    using namespace seg018_1088_palace_cpp;
    auto [f, S] = open_frame<FR_GetPalaceImprovementThreshold>(site);
    S(1);
    if (k < 0) return ax(kThresholdBelowFirst);
    S(2);
    int16_t sum = 0;
    for (int16_t j = 0; j <= k; ++j) {
        S(3);
        sum = i16(sum + j * (kDifficultySpan - g_difficultyLevel));
    }
    S(4);
    return ax(i16(div16(sum, 2) + 1));
}

// 1088:23BB GetPalaceSizeFromScore: how many ever larger steps of the score
// the small palace shows.
int16_t GetPalaceSizeFromScore(uint32_t site, int16_t score) {
    using namespace seg018_1088_palace_cpp;
    auto [f, S] = open_frame<FR_GetPalaceSizeFromScore>(site);
    S(1);
    int16_t steps = 0;
    do {
        S(2);
        steps = i16(steps + 1);
        score = i16(score - kSizeStep * steps);
        S(3);
    } while (score > 0);
    S(4);
    return ax(i16(steps - 1));
}

// 1088:1A82 DrawMiniPalace: the small palace of a nation, at a size, above a
// ground line, into the current port.
void DrawMiniPalace(uint32_t site, int16_t nation, int16_t size, int16_t x, int16_t y) {
    using namespace seg018_1088_palace_cpp;
    auto [f, S] = open_frame<FR_DrawMiniPalace>(site);

    S(1);
    // The current port's draw port: the line goes where its shapes go.
    const uint16_t dc = graf_dc();
    const uint16_t pen = pascal<API_CreatePen>(kPenSolid, 1, kGroundColour);
    S(2);
    const uint16_t old = pascal<API_SelectObject>(dc, pen);
    S(3);
    pascal<API_MoveTo>(dc, i16(x + kGroundLeft), i16(y + kGroundBelow));
    S(4);
    pascal<API_LineTo>(dc, i16(x + kGroundRight), i16(y + kGroundBelow));
    S(5);
    pascal<API_SelectObject>(dc, old);
    S(6);
    pascal<API_DeleteObject>(pen);
    S(7);
    if (g_zanCityCount[nation] == 0) return;

    S(8);
    const int16_t n =
        call<ClampInt>(i16(size + kSizeImprovements), kSizeImprovements, kMostImprovements);
    int16_t level[kMiniSections];
    int16_t style[kMiniSections];
    for (int16_t s = 0; s < kMiniSections; ++s) {
        S(9);
        level[s] = kNotBuilt;
    }
    S(10);
    for (int16_t s = kMiniStartLow; s <= kMiniStartHigh; ++s) level[s] = 0;

    S(11);
    if (nation == g_humanPlayer) {
        for (int16_t s = 0; s < kMiniSections; ++s) {
            S(12);
            level[s] = g_palaceSectionLevel[s];
            style[s] = g_palaceSectionVariant[s];
        }
    } else {
        S(13);
        const int16_t nation_style = mod16(nation, kStyles);
        for (int16_t s = 0; s < kMiniSections; ++s) style[s] = nation_style;
        S(14);
        int16_t cap = div16(n, kImprovementsPerLevel);
        if (cap > kMostMiniLevel) cap = kMostMiniLevel;
        // The seed's product is kept to its low byte, so that every draw
        // names a section 0..8 (a negative product would name none).
        S(15);
        int16_t r = i16(i16(g_randomSeed * nation) & kSeedMask);
        for (int16_t i = 0; i < n; ++i) {
            int16_t s = 0;
            int16_t next = 0;
            for (int16_t draw = 1;; ++draw) {
                S(16);
                r = i16((r * kDrawStep + kDrawAdd) & kSeedMask);
                s = mod16(r, kMiniSections);
                next = i16(level[s] + 1);
                S(17);
                if (draw >= kMostDraws) break;
                S(18);
                if (next > cap) continue;
                S(19);
                if (s < kMiniCentre &&
                    (level[s + 1] < next || level[kMiniLastMain - s] == kNotBuilt))
                    continue;
                S(20);
                if (s > kMiniCentre &&
                    (level[s - 1] < next || level[kMiniLast + 1 - s] == kNotBuilt))
                    continue;
                break;
            }
            S(21);
            level[s] = next;
        }
    }

    for (int16_t s = 0; s < kMiniSections; ++s) {
        S(22);
        if (level[s] <= 0) continue;
        S(23);
        int16_t piece;
        if (s == kMiniCentre) {
            piece = kCentre;
        } else if (s < kMiniCentre) {
            piece = (s <= 1 || level[s - 1] == kNotBuilt) ? kLeftEnd : kLeftWing;
        } else {
            piece = (s >= kMiniLastMain || level[s + 1] == kNotBuilt) ? kRightEnd : kRightWing;
        }
        S(24);
        const int16_t step = call<ClampInt>(i16(level[s] - 1), int16_t{0}, i16(kShapeLevels - 1));
        S(25);
        const uint16_t shape = g_miniPalaceShapes[style[s]][kShapePieces * step + piece];
        call_c(at(0x1088'1D84, FR_DrawTile), DrawTile, shape, g_currentGrPort.get(),
               i16(x + kMiniStep * s), i16(y + kMiniTop), int16_t{g_shapeTransparentColor});
    }
}
