// ProcessCity's worked squares and specialists: which of the city's 21
// squares its size + 1 workers work (the city square counts as one of them),
// how many are specialists and of which kind. A human city keeps the squares
// the player chose as far as they stay possible; a computer city is
// rearranged automatically on every fourth turn by its slot number, every
// turn in disorder. The yields of the worked squares are added to the city's
// work variables by AddWorkedSquareYields.
#include "core/cities/city_rules.h"
#include "core/cities/seg007_1030_city_run.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;
using namespace city_rules;

namespace {

constexpr int kSquaresShare = 0x100 * 1;
using SquaresMarks = Marks<FR_ProcessCity, kSquaresShare>;

// The bits of the worked squares, bit 20 the city square.
constexpr uint32_t kWorkedSquareBits = (1u << kRadiusSquares) - 1;
// The message of a human city with more worked squares than workers.
constexpr uint16_t kTooFewWorkers = 0x03F9;
constexpr uint16_t kTooFewWorkersEnd = 0x0411;
constexpr int16_t kTooFewWorkersPicture = 4;
// The balanced choice's weights: food, shields and trade against what the
// city has of each; a total is counted as 1 to 99.
constexpr int16_t kSquareFoodWeight = 16;
constexpr int16_t kShieldWeightPerCitizen = 3;
constexpr int16_t kTradeWeightPerCitizen = 2;
constexpr int16_t kWeightTotalMax = 99;
// The turns on which a computer city keeps its squares: (turn + slot) with
// either of its two low bits set.
constexpr int16_t kKeepTurns = 3;

int16_t taken_index(int16_t dx, int16_t dy) {
    return i16(kTakenGridCentre + kTakenGridRow * dx + dy);
}
bool within_reach(int16_t d) {
    return d >= -kTakenReach && d <= kTakenReach;
}
int16_t square_x(const CityRecord &c, int16_t m) {
    return i16(c.x() + g_cityRadiusDX[m]);
}
int16_t square_y(const CityRecord &c, int16_t m) {
    return i16(c.y() + g_cityRadiusDY[m]);
}
int16_t bit_count(uint32_t bits) {
    int16_t n = 0;
    for (; bits != 0; bits &= bits - 1) n = i16(n + 1);
    return n;
}
// The food the city's citizens and settlers eat: two a citizen, one or two a
// settler.
int16_t food_eaten(const CityRun &s, int16_t size) {
    return i16(2 * size + (g_citySupportedSettlers << s.settler_shift()));
}

// Radius square m taken by the city: it is no longer available, its yields
// are added and the new mask has it.
void take_square(CityRun &s, int16_t m) {
    s.available[m] = 1;
    call<AddWorkedSquareYields>(s.city, m, s.mode);
    s.newMask |= 1u << m;
    s.remaining = i16(s.remaining - 1);
}

// The automatic choice: the city square, then food first, then a balance of
// food, shields and trade, until the workers left are the specialists.
void choose_squares(CityRun &s) {
    constexpr SquaresMarks S{};
    const CityRecord c = s.record();
    const int16_t size = c.size();
    S(1);
    if (s.remaining > 0 && s.available[kCitySquare] == 0) {
        S(2);
        take_square(s, kCitySquare);
    }
    // Food first, while the city eats more than it grows and a worker can
    // still take a square.
    for (;;) {
        S(3);
        if (i16(div16(s.remaining, 2) + g_cityYields[kFood]) >= food_eaten(s, size) && size > 2)
            break;
        S(4);
        if (g_citySpecialistCount >= s.remaining) break;
        int16_t best = kNone;
        int16_t best_food = 0;
        int16_t best_other = 0;
        for (int16_t m = 0; m < kRadiusSquares; ++m) {
            S(5);
            if (s.available[m] != 0) continue;
            const int16_t x = square_x(c, m);
            const int16_t y = square_y(c, m);
            S(6);
            const int16_t food = call<GetSquareYield>(x, y, int16_t{kFood});
            S(7);
            const int16_t shields = call<GetSquareYield>(x, y, int16_t{kShields});
            S(8);
            // The last worker never takes a square without shields while the
            // city has none.
            if (s.remaining == 1 && g_cityShieldTotal == 0 && shields == 0) continue;
            S(9);
            const int16_t trade = call<GetSquareYield>(x, y, int16_t{kTrade});
            const int16_t other = i16(trade + 2 * shields);
            S(10);
            if (food > best_food || (food == best_food && other > best_other)) {
                best = m;
                best_food = food;
                best_other = other;
            }
        }
        S(11);
        if (best == kNone) break;
        S(12);
        take_square(s, best);
    }
    S(13);
    if (s.owner != g_humanPlayer && (c.status() & kCityDisorder) != 0)
        g_citySpecialistCount = i16(g_citySpecialistCount + 1);
    // The balanced choice, with the totals as they stand at each square.
    for (;;) {
        S(14);
        if (g_citySpecialistCount >= s.remaining) break;
        int16_t best = kNone;
        int16_t best_score = 0;
        for (int16_t m = 0; m < kRadiusSquares; ++m) {
            S(15);
            if (s.available[m] != 0) continue;
            const int16_t x = square_x(c, m);
            const int16_t y = square_y(c, m);
            S(16);
            const int16_t food = call<GetSquareYield>(x, y, int16_t{kFood});
            S(17);
            const int16_t food_weight = div16(
                kSquareFoodWeight, call<ClampInt>(i16(g_cityYields[kFood] - food_eaten(s, size)),
                                                  int16_t{1}, kWeightTotalMax));
            S(18);
            const int16_t shield_weight =
                div16(i16(kShieldWeightPerCitizen * size),
                      call<ClampInt>(i16(g_cityShieldTotal - g_cityShieldSupport), int16_t{1},
                                     kWeightTotalMax));
            S(19);
            const int16_t shields = call<GetSquareYield>(x, y, int16_t{kShields});
            S(20);
            const int16_t trade_weight =
                div16(i16(kTradeWeightPerCitizen * size),
                      call<ClampInt>(int16_t{g_cityTrade}, int16_t{1}, kWeightTotalMax));
            S(21);
            const int16_t trade = call<GetSquareYield>(x, y, int16_t{kTrade});
            S(22);
            const int16_t score =
                i16(food * food_weight + shields * shield_weight + trade * trade_weight);
            if (score > best_score) {
                best = m;
                best_score = score;
            }
        }
        S(23);
        if (best == kNone) break;
        S(24);
        take_square(s, best);
    }
}

}  // namespace

void city_mark_taken_squares(FrameGuard &, CityRun &s, int16_t other) {
    constexpr SquaresMarks S{};
    const CityRecord c = s.record();
    const CityRecord o = g_cities[other];
    S(25);
    const uint32_t worked = o.workedSquares();
    // The squares it works, then its own square whatever its bit says; the
    // differences are plain, not wrapped at the map's seam.
    for (int16_t m = 0; m < kRadiusSquares; ++m) {
        S(26);
        if (m != kCitySquare && (worked >> m & 1u) == 0) continue;
        S(27);
        const int16_t dx = i16(square_x(o, m) - c.x());
        const int16_t dy = i16(square_y(o, m) - c.y());
        if (within_reach(dx) && within_reach(dy)) s.taken[taken_index(dx, dy)] = 1;
    }
}

void city_read_specialists(FrameGuard &, CityRun &s) {
    constexpr SquaresMarks S{};
    S(28);
    // Bits 26..31 of the worked squares, a signed 6-bit count.
    g_citySpecialistCount =
        i16(static_cast<int32_t>(s.record().workedSquares().get()) >> kSpecialistShift);
}

void city_computer_squares(FrameGuard &, CityRun &s) {
    constexpr SquaresMarks S{};
    const CityRecord c = s.record();
    S(29);
    if (s.owner == g_humanPlayer) return;
    S(30);
    if ((c.status() & kCityDisorder) != 0)
        c.workedSquares() = 0;
    else
        g_citySpecialistCount = 0;
}

void city_square_availability(FrameGuard &, CityRun &s) {
    constexpr SquaresMarks S{};
    const CityRecord c = s.record();
    S(31);
    g_cityRadiusHasHumanUnit = 0;
    for (int16_t m = 0; m < kRadiusSquares; ++m) {
        S(32);
        s.available[m] = 0;
        const int16_t x = square_x(c, m);
        const int16_t y = square_y(c, m);
        const int16_t at = taken_index(g_cityRadiusDX[m], g_cityRadiusDY[m]);
        // The game looked up a square off the map (a city in columns 0, 1,
        // 78, 79 or near the top or bottom rows) in the visibility table and
        // the map as it stood, which stopped the program past the table's
        // start or read other squares; here such a square is unavailable and
        // counts as never seen: nothing is read for it.
        if (!on_map(x, y)) {
            S(33);
            s.available[m] = 1;
        } else {
            S(34);
            if (s.owner != 0 && (g_tileVisibility[x][y] >> s.owner & 1) == 0) s.available[m] = 1;
            S(35);
            const int16_t n = call<GetTileUnitZan>(x, y);
            S(36);
            if (n != kNone && n != s.owner) {
                s.taken[at] = 1;
                s.available[m] = 1;
                S(37);
                if (n == g_humanPlayer) g_cityRadiusHasHumanUnit = 1;
            }
            S(38);
            if (s.taken[at] != 0) s.available[m] = 1;
        }
        S(39);
        if (s.available[m] != 0) c.workedSquares() &= ~(1u << m);
    }
}

void city_work_squares(FrameGuard &, CityRun &s) {
    constexpr SquaresMarks S{};
    const CityRecord c = s.record();
    const int16_t size = c.size();
    S(40);
    g_cityYields[kFood] = 0;
    g_cityYields[kShields] = 0;
    g_cityYields[kTrade] = 0;
    g_cityLuxury = 0;
    s.remaining = i16(size + 1);
    s.newMask = 0;
    S(41);
    const bool keep = (g_humanZansMask >> s.owner & 1) != 0 ||
                      (i16(g_gameTurn + s.city) & kKeepTurns) != 0 ||
                      (c.status() & kCityDisorder) != 0 || g_cityRadiusHasHumanUnit != 0;
    bool choose = true;
    if (keep) {
        S(42);
        const uint32_t worked = c.workedSquares() & kWorkedSquareBits;
        s.remaining = i16(size + 1 - bit_count(worked));
        if (s.remaining < 0) {
            // More squares than workers: the human hears of it in the turn;
            // every square is chosen anew.
            S(43);
            if (s.turn() && s.owner == g_humanPlayer) {
                S(44);
                g_messagePicture = kTooFewWorkersPicture;
                call<rt_strcpy>(g_messageText.addr, ds(kTooFewWorkers));
                S(45);
                call<AppendCityName>(s.city);
                S(46);
                call<rt_strcat>(g_messageText.addr, ds(kTooFewWorkersEnd));
                S(47);
                call<ShowTextDialog>(g_messageText.addr, kMessageX, kMessageY);
                S(48);
                g_requestCityScreen = 1;
            }
            S(49);
            s.remaining = i16(size + 1);
        } else {
            S(50);
            s.remaining = i16(size + 1);
            for (int16_t m = 0; m < kRadiusSquares && s.remaining > 0; ++m) {
                S(51);
                if ((worked >> m & 1u) != 0) take_square(s, m);
            }
            S(52);
            if (s.remaining == 0 || s.remaining == g_citySpecialistCount) choose = false;
        }
    }
    if (choose) choose_squares(s);
    S(53);
    c.workedSquares() = s.newMask + (static_cast<uint32_t>(s.remaining) << kSpecialistShift);
}

void city_specialist_kinds(FrameGuard &, CityRun &s) {
    constexpr SquaresMarks S{};
    for (int16_t k = 0; k < s.remaining; ++k) {
        S(54);
        if (call<GetCitySpecialistType>(k) == kSpecialistUnset) {
            S(55);
            call<SetCitySpecialistType>(k, int16_t{kSpecialistEntertainer});
        }
    }
    S(56);
    if (s.remaining > kSpecialistFields - 1) return;
    for (int16_t k = s.remaining; k < kSpecialistFields; ++k) {
        S(57);
        call<SetCitySpecialistType>(k, int16_t{kSpecialistUnset});
    }
}
