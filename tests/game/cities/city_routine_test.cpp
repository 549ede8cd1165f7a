// The city routine in its evaluation (any mode other than the turn and the
// screen): a plain model of the rules, held against ProcessCity over random
// cities with their units, other nations' units around them, wonders held
// or ended, trade partners and unseen squares (the support, the worked
// squares kept or chosen anew, the shields' multipliers, corruption, trade
// routes, luxury, tax and science, the moods), and the cases of the
// evaluation that must hold whatever the city.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <random>
#include <string>
#include <vector>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_mem.h"
#include "tests/game/cities/city_kit.h"

namespace city_routine_test_cpp {

using namespace gv;

constexpr int kHuman = 1;
// Stands for the evaluation throughout; process takes 0 for the turn, and a case below shows that
// 2 and -300 evaluate just as -1 does.
constexpr int kEvaluate = -1;
// Stride of the flat terrain table. The yields of kinds 0, 1 and 2 (food, shields, trade) stand at
// offsets 2, 3 and 4 of a record, and the record of a square with a special resource stands 12
// records further on.
constexpr int kTerrainRecordBytes = 8;
// Stride of the terrain work table. yield reads word 0 for the food gain and word 2 for the shield
// gain, each stored negative and shifted by one: -3 means 2 more, -1 means nothing more.
constexpr int kWorkRuleWords = 6;
constexpr uint8_t kDisorder = 0x01;
constexpr uint8_t kCelebrating = 0x40;
// Marks that the count stored in the city is to be used. A stored count is a signed six-bit
// number, -32 to 31, so -1000 can't be mistaken for one.
constexpr int kStored = -1000;

// A city of the model: what the routine reads of it.
struct MCity {
    int slot = 0, owner = 0, x = 0, y = 0, size = 1;
    // Improvement k sits at bit k - 1, so improvement 1, the palace, is bit 0; has does the shift.
    uint32_t improvements = 0;
    uint8_t status = 0;
    // Bits 0 to 20 are the worked squares in the order of the radius tables, bit 20 being the
    // city's own square; the top six bits, from 26 up, hold the number of specialists as a signed
    // value.
    uint32_t worked = 0;
    // Eight two-bit fields, the first specialist lowest. 1 adds to tax, 2 to science, 3 to luxury,
    // and 0 is a kind not set yet.
    uint16_t kinds = 0;
};

// Everything one evaluation reads, and what it leaves.
struct Case {
    MCity city;
    // Read only while hasCapital is set. Its slot is 0 otherwise, which is a valid slot number, so
    // a test of the slot alone would take a wonder held by slot 0 for the capital's.
    MCity capital;  // another city of the owner, with the palace
    bool hasCapital = false;
    int government = 0, tax = 0, science = 0, difficulty = 0, cityCount = 1, turn = 0;
    // Bits the models read: 0x02 turns on the squares' own improvements, the extra support and the
    // moods; 0x04 the size limit above ten; 0x08 lets research complete.
    int16_t rules = 0;
    // These belong to the city's owner alone; what the other nations know comes from endings. An
    // owner of 0 knows nothing even with them set.
    bool adv25 = false, adv26 = false, adv29 = false;
    // The owner's units whose home is the city, in slot order: type and
    // square; the units of other nations on squares around it; the wonders'
    // cities (index 1..21); the advances nations 1..7 know that end wonders;
    // the trade partners with their net trade; squares the owner never saw.
    struct Unit {
        int type, x, y;
    };
    std::vector<Unit> units;
    std::vector<Unit> foreign;  // type: the nation
    std::array<int16_t, 22> wonders{};
    std::vector<std::pair<int, int>> endings;  // nation, advance
    // Up to two units kept inside the city record; 0xFF is an empty place, and the low six bits of
    // any other value are the type.
    std::array<uint8_t, 2> stored{0xFF, 0xFF};
    struct Partner {
        int slot, owner;
        // Kept as the record's raw byte; the route formula reads it signed, so 0xFE counts as -2.
        uint8_t net;
    };
    std::vector<Partner> partners;
    std::vector<std::pair<int, int>> unseen;
    // The specialists the routine counts with when not the stored ones (a
    // computer city in its turn).
    int specialists = kStored;
};

struct Result {
    int stay = 0, republic = 0;  // the changes of the government choice's counters
    int food = 0, shields = 0, trade = 0, luxury = 0, tax = 0, science = 0, corruption = 0,
        happy = 0, unhappy = 0, distance = 0, ret = 0;
    uint32_t worked = 0;
    uint16_t kinds = 0;
    uint8_t netTrade = 0;
    // A field added to this struct is compared at once, but it shows in a failure only when the
    // printing operator below is given it too.
    bool operator==(const Result &) const = default;
};

// The masks are printed in hex because their bits matter, and the stream is set back to decimal
// for what follows. The net trade goes through int, since a uint8_t would be printed as a
// character.
std::ostream &operator<<(std::ostream &os, const Result &r) {
    return os << "stay " << r.stay << " republic " << r.republic << " food " << r.food
              << " shields " << r.shields << " trade " << r.trade << " luxury " << r.luxury
              << " tax " << r.tax << " science " << r.science << " corruption " << r.corruption
              << " happy " << r.happy << " unhappy " << r.unhappy << " distance " << r.distance
              << " result " << r.ret << " worked " << std::hex << r.worked << " kinds " << r.kinds
              << std::dec << " net " << int{r.netTrade};
}

// The upper bound is applied last and so wins when lo is above hi, where std::clamp has no defined
// result. The tax share in model needs this: trade 10 with corruption 12 gives bounds 0 and -2,
// and the tax becomes -2.
int clamp_int(int v, int lo, int hi) {
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return v;
}

// The word the screen-text routines read as their font.
int16_t screen_font_word() {
    return static_cast<int16_t>(mem_rd16(fp_add(g_pScreenPort.get(), 16)));
}

// Improvements are numbered from 1, so k must be at least 1; k = 6 reads bit 5.
bool has(const MCity &c, int k) {
    return (c.improvements >> (k - 1) & 1u) != 0;
}

// Sets the same Case before the rules written out in model and before the game's routine called
// through run, and compares the two Results. set_up must come before both: it writes the case into
// the game's records and settles which squares are special, which yield reads from squares. A case
// is thus drawn, set up, modelled, run and compared in that order.
class CityRoutineTest : public CityKit {
  protected:
    const std::vector<int64_t> terrain = fact_nums("rules.terrain");
    const std::vector<int64_t> work = fact_nums("rules.terrain_work");
    // Offsets of the 21 squares a city can work, indexed like the bits of the worked mask; entry
    // 20 is the city's own square.
    const std::vector<int64_t> dx = fact_nums("directions.city_radius_dx");
    const std::vector<int64_t> dy = fact_nums("directions.city_radius_dy");

    // Flat table of 11 numbers for each unit type; attack and domain below pick numbers 4 and 1 of
    // a type's row.
    const std::vector<int64_t> unitTypes = fact_nums("rules.unit_types");
    // For each wonder the advance that ends it. A negative entry matches nothing in knows, so such
    // a wonder doesn't end.
    const std::vector<int64_t> obsolete = fact_nums("rules.wonder_obsolete");
    int attack(int type) const { return static_cast<int>(unitTypes[type * 11 + 4]); }
    int domain(int type) const { return static_cast<int>(unitTypes[type * 11 + 1]); }

    // What a nation knows; the barbarians know nothing.
    static bool knows(const Case &k, int n, int a) {
        // Needed because random_case may give nation 0 an ending and set_up does enter it in
        // known; the routine is expected to ignore it, for the owner's own advances as well.
        if (n == 0) return false;
        for (const auto &[en, ea] : k.endings)
            if (en == n && ea == a) return true;
        return n == k.city.owner &&
               ((a == 25 && k.adv25) || (a == 26 && k.adv26) || (a == 29 && k.adv29));
    }
    // Whether a nation 1..7 knows the advance that ends the wonder.
    bool ended(const Case &k, int w) const {
        // Goes through knows, so the owner's advances 25, 26 and 29 end a wonder too when one of
        // them is its ending advance, not just the pairs in endings.
        for (int n = 1; n <= 7; ++n)
            if (knows(k, n, static_cast<int>(obsolete[w]))) return true;
        return false;
    }
    // For effects felt in the holder city alone: the caller compares the answer with the city's
    // slot. -1 for an ended wonder and 128 for a destroyed one equal no slot in use, so neither
    // needs a check of its own.
    int wonder_city(const Case &k, int w) const { return ended(k, w) ? -1 : k.wonders[w]; }
    // For effects felt in all the owner's cities, unlike wonder_city. Holders outside 0 to 127 are
    // nobody's. Only the city and the capital are looked up, because the cases put no wonder in a
    // partner's city; a case that did would need its owner resolved here.
    bool active(const Case &k, int w) const {
        const int holder = k.wonders[w];
        if (ended(k, w) || holder < 0 || holder > 127) return false;
        const int owner = holder == k.city.slot                      ? k.city.owner
                          : holder == k.capital.slot && k.hasCapital ? k.capital.owner
                                                                     : -1;
        return owner == k.city.owner;
    }

    // A square's yield for the city, from the rules.
    // With stats, the counters of the computer's government choice change as
    // a worked square's yield changes them.
    int yield(const Case &k, int x, int y, int kind, int *stay = nullptr,
              int *republic = nullptr) const {
        // A square off the map gives nothing and moves no counter, so callers may ask about any
        // offset of the radius.
        if (x < 0 || x >= city_kit::kMapW || y < 0 || y >= city_kit::kMapH) return 0;
        const city_kit::KitSquare &sq = squares[x][y];
        const int t = sq.terrain;
        // Terrain 1 with a resource, asked for shields (kind 1), reads (1 + 12) * 8 + 2 + 1 =
        // entry 107.
        int v =
            static_cast<int>(terrain[(sq.special ? t + 12 : t) * kTerrainRecordBytes + 2 + kind]);
        int f = sq.improvements;
        // Without rule 0x02 the square's own improvements are replaced by a fixed set: terrain 1
        // gets 0x02 alone, terrain 5 gets 0x04 and 0x08. Bits 0x10 and 0x40 are lost with it, so
        // neither the half more nor the halving further down can apply.
        if ((k.rules & 0x02) == 0) f = (t < 3 ? 0x02 : 0x04) | (t != 1 ? 0x08 : 0);
        if (t != 10) {
            // The table word is negative: a word of -2 adds one food, and -1 adds none.
            if (kind == 0 && (f & 0x02)) v += static_cast<int>(-work[t * kWorkRuleWords] - 1);
            if (kind == 1 && (f & 0x04)) v += static_cast<int>(-work[t * kWorkRuleWords + 2] - 1);
            if (kind == 2 && (f & 0x08) && t < 3) v += 1;
        }
        // Terrains 2 and 11 give shields on a pattern over the map: the yield stays where x + y
        // leaves 0 or 3 when divided by 4 and is wiped where it leaves 1 or 2. It comes after the
        // gain from 0x04, so that gain is wiped with it.
        if (kind == 1 && (t == 2 || t == 11) && ((-(x + y)) & 2) != 0) v = 0;
        // Raises only squares that already have trade, and comes before the half more of 0x10, so
        // the extra one is counted in that half: 1 becomes 2 and then 3.
        if (kind == 2 && v != 0 && wonder_city(k, 3) == k.city.slot) v += 1;
        if (f & 0x10) v += v / 2;
        const bool celebrating = (k.city.status & kCelebrating) != 0;
        // The loss of one from yields above 2 touches governments 0 and 1 alone, while the stay
        // counter falls by 2 under every government, since it weighs what the present one costs. A
        // celebrating city is spared both.
        if (v > 2 && !celebrating) {
            if (k.government <= 1) v -= 1;
            if (stay) *stay -= 2;
        }
        // The counter rises for each worked square with trade whether or not the bonus is given.
        // Governments that get the bonus are 2 or higher, those with the loss above are 1 or
        // lower, so a square doesn't meet both.
        if (kind == 2 && v != 0) {
            if (republic) ++*republic;
            if (k.government >= 4 || (k.government >= 2 && celebrating)) v += 1;
        }
        // Halved last, over all the bonuses, and rounded up: 3 becomes 2, and a yield of 1 isn't
        // lost.
        if (f & 0x40) v = (v + 1) / 2;
        return v < 0 ? 0 : v;
    }

    // The evaluation of the city as the rules describe it.
    Result model(const Case &k) const {
        const MCity &c = k.city;
        Result r;
        // The distance to the nearest palace, and the squares the other city
        // works near this one.
        r.distance = has(c, 1) ? 0 : 32;
        // Five by five squares around the city, indexed 12 + 5 * dx + dy, so the city is 12 and
        // the corners are 0 and 24. A 1 marks a square that somebody else holds.
        int grid[25] = {};
        if (k.hasCapital) {
            const MCity &o = k.capital;
            // Taken from the game's own distance function, which wants both columns first and then
            // both rows.
            const int d =
                call_c(kSite, MapDistance, static_cast<int16_t>(c.x), static_cast<int16_t>(o.x),
                       static_cast<int16_t>(c.y), static_cast<int16_t>(o.y));
            if (d < r.distance) r.distance = d;
            if (d <= 5)
                for (int m = 0; m <= 20; ++m) {
                    // The capital's own square, 20, counts as held even when its bit is clear;
                    // random_case never sets that bit for a capital.
                    if (m < 20 && (o.worked >> m & 1u) == 0) continue;
                    // A plain difference with no turn round the map's seam: a capital in column 79
                    // beside a city in column 1 lies about 78 columns off here and marks nothing.
                    const int ddx = o.x + static_cast<int>(dx[m]) - c.x;
                    const int ddy = o.y + static_cast<int>(dy[m]) - c.y;
                    // Keeps the index inside the 25 entries as well as leaving out squares this
                    // city can't reach.
                    if (ddx >= -2 && ddx <= 2 && ddy >= -2 && ddy <= 2)
                        grid[12 + 5 * ddx + ddy] = 1;
                }
        }
        // The shift is done on the signed value so that the six-bit count keeps its sign.
        int specialists =
            k.specialists != kStored ? k.specialists : static_cast<int32_t>(c.worked) >> 26;
        const int s = k.government >= 2 ? 1 : 0;
        // The units the city supports.
        int count = 0, support = 0, settlers = 0, away = 0;
        // Units stored in the record use up the free support before the units on the map do. A
        // city of size 1 with two stored units pays 1 shield, and its first unit on the map brings
        // that to 2.
        for (const uint8_t st : k.stored) count += st != 0xFF;
        if (c.size < count) support = count - c.size;
        for (const Case::Unit &u : k.units) {
            // Types above 25 are neither supported nor counted as away; random_case draws types up
            // to 27 to cover this.
            if (u.type <= 25) {
                ++count;
                // Up to the city's size units are free. Under governments 2 and higher with rule
                // 0x02 each unit here costs a shield, whatever the size.
                if (c.size < count || (k.government >= 2 && (k.rules & 0x02) != 0)) ++support;
                // A unit of domain 1 counts as away even while it stands on the city square; the
                // others count once they are off it. Units without attack are left out. Only
                // governments above 3 use the number, in the moods.
                if (attack(u.type) != 0 && (domain(u.type) == 1 || u.x != c.x || u.y != c.y))
                    ++away;
            }
            if (u.type == 0) ++settlers;
        }
        // Each unit of type 0 eats one food under governments 0 and 1 and two under the rest:
        // three of them eat 3 or 6.
        const int eaten = settlers << s;
        // Availability.
        int avail[21] = {};
        uint32_t worked = c.worked;
        bool humanUnit = false;
        for (int m = 0; m <= 20; ++m) {
            const int qx = c.x + static_cast<int>(dx[m]), qy = c.y + static_cast<int>(dy[m]);
            const bool on = qx >= 0 && qx < city_kit::kMapW && qy >= 0 && qy < city_kit::kMapH;
            // Mind the sense of avail: 1 means the square can NOT be taken. It is set here for
            // squares off the map, unseen or held by others, and later by take for squares already
            // worked.
            if (!on) avail[m] = 1;
            // Owner 0 is let off: it may work squares it never saw.
            for (const auto &[ux, uy] : k.unseen)
                if (on && c.owner != 0 && ux == qx && uy == qy) avail[m] = 1;
            for (const Case::Unit &u : k.foreign)
                if (on && u.x == qx && u.y == qy && u.type != c.owner) {
                    grid[12 + 5 * dx[m] + dy[m]] = 1;
                    avail[m] = 1;
                    // A human unit in the radius makes the city hold on to its stored squares,
                    // even in the turn in which it would choose anew.
                    if (u.type == kHuman) humanUnit = true;
                }
            if (grid[12 + 5 * dx[m] + dy[m]] != 0) avail[m] = 1;
            // A blocked square leaves the stored mask too, so its worker is free again and is
            // placed by the choice below.
            if (avail[m]) worked &= ~(1u << m);
        }
        // Kept or chosen anew.
        int food = 0, shields = 0, trade = 0;
        // Puts one worker on a square: blocks it from being picked twice, adds its three yields
        // and sets its bit. The counters are passed here and nowhere else, so squares merely
        // weighed in the loops below don't move them. The caller lowers remaining itself.
        auto take = [&](int m, uint32_t &mask) {
            const int qx = c.x + static_cast<int>(dx[m]), qy = c.y + static_cast<int>(dy[m]);
            avail[m] = 1;
            food += yield(k, qx, qy, 0, &r.stay, &r.republic);
            shields += yield(k, qx, qy, 1, &r.stay, &r.republic);
            trade += yield(k, qx, qy, 2, &r.stay, &r.republic);
            mask |= 1u << m;
        };
        // A computer city chooses all its squares anew every fourth turn, spread by slot: slot 6
        // does so when turn + 6 divides by 4, in turns 2, 6 and 10. Disorder or a human unit
        // nearby puts it off, and a human city keeps its squares as far as they can be kept.
        const bool keep = c.owner == kHuman || ((k.turn + c.slot) & 3) != 0 ||
                          (c.status & kDisorder) != 0 || humanUnit;
        uint32_t mask = 0;
        // One more than the size, because the city square is worked without using up a citizen.
        int remaining = c.size + 1;
        bool choose = true;
        if (keep) {
            const int stored = std::popcount(worked & 0x1FFFFFu);
            // A mask with more squares than there are workers is dropped whole and not trimmed:
            // size 1 allows two squares, so three stored ones lead to a fresh choice.
            if (c.size + 1 - stored >= 0) {
                for (int m = 0; m <= 20 && remaining > 0; ++m)
                    if (worked >> m & 1u) {
                        take(m, mask);
                        --remaining;
                    }
                // Nothing is chosen when every worker has a place or when those left over are just
                // the stored specialists. Otherwise the choice goes on from the squares kept so
                // far, with their yields already in the sums.
                if (remaining == 0 || remaining == specialists) choose = false;
            }
        }
        if (choose) {
            // The city square goes first and isn't weighed against others, but it still has to be
            // free: an owner that never saw it can't work it.
            if (remaining > 0 && avail[20] == 0) {
                take(20, mask);
                --remaining;
            }
            for (;;) {
                // First pass, for food. It ends once the food, with half a food for each worker
                // still free, covers two for each citizen and what the settlers eat: size 4 needs
                // 8, so food 7 with two workers left is enough. Sizes 1 and 2 don't stop here and
                // go on taking the squares richest in food.
                if (remaining / 2 + food >= 2 * c.size + eaten && c.size > 2) break;
                // The workers left at this point stay specialists, as many as the city had.
                if (specialists >= remaining) break;
                int best = -1, bestFood = 0, bestOther = 0;
                for (int m = 0; m <= 20; ++m) {
                    if (avail[m]) continue;
                    const int qx = c.x + static_cast<int>(dx[m]),
                              qy = c.y + static_cast<int>(dy[m]);
                    const int f = yield(k, qx, qy, 0), p = yield(k, qx, qy, 1);
                    // The last worker may not take a square without shields while the city makes
                    // none at all, however much food it offers.
                    if (remaining == 1 && shields == 0 && p == 0) continue;
                    const int o = yield(k, qx, qy, 2) + 2 * p;
                    // Food decides, and trade plus twice the shields breaks a tie. Both
                    // comparisons are strict, so among equals the lowest index wins, and a square
                    // that yields nothing is never picked.
                    if (f > bestFood || (f == bestFood && o > bestOther)) {
                        best = m;
                        bestFood = f;
                        bestOther = o;
                    }
                }
                if (best < 0) break;
                take(best, mask);
                --remaining;
            }
            // One worker more is held back as a specialist in a computer city in disorder, which
            // can give it luxury to calm it.
            if (c.owner != kHuman && (c.status & kDisorder) != 0) ++specialists;
            while (specialists < remaining) {
                int best = -1, bestScore = 0;
                for (int m = 0; m <= 20; ++m) {
                    if (avail[m]) continue;
                    const int qx = c.x + static_cast<int>(dx[m]),
                              qy = c.y + static_cast<int>(dy[m]);
                    // Second pass, for balance. Each yield is weighted by how short the city is of
                    // it, in whole numbers: a food surplus of 1 weighs 16, of 4 weighs 4, and from
                    // 17 on food counts for nothing. At size 4 with 5 shields to spare, shields
                    // weigh 12 / 5 = 2. The lower bound of 1 keeps the divisions from dividing by
                    // zero.
                    const int score =
                        yield(k, qx, qy, 0) * (16 / clamp_int(food - 2 * c.size - eaten, 1, 99)) +
                        yield(k, qx, qy, 1) * ((3 * c.size) / clamp_int(shields - support, 1, 99)) +
                        yield(k, qx, qy, 2) * ((2 * c.size) / clamp_int(trade, 1, 99));
                    if (score > bestScore) {
                        best = m;
                        bestScore = score;
                    }
                }
                // No square scores above 0, so the workers still free become specialists.
                if (best < 0) break;
                take(best, mask);
                --remaining;
            }
        }
        // The shift drops what doesn't fit in six bits, so from 32 specialists on the stored count
        // reads back negative.
        r.worked = mask + (static_cast<uint32_t>(remaining) << 26);
        // The kinds of the specialists.
        uint16_t kinds = c.kinds;
        auto kind_of = [&kinds](int n) { return n >= 8 ? 1 : kinds >> (2 * n) & 3; };
        // Specialists without a kind become kind 3. With two specialists and kinds 0x0002 the
        // first stays 2, the second becomes 3, and the word is 0x000E.
        for (int n = 0; n < remaining && n < 8; ++n)
            if (kind_of(n) == 0) kinds = static_cast<uint16_t>(kinds | 3 << (2 * n));
        // Fields past the last specialist are cleared, so a kind left from a time with more
        // specialists isn't counted by count_kind.
        if (remaining <= 7)
            for (int n = remaining; n < 8; ++n)
                kinds = static_cast<uint16_t>(kinds & ~(3 << (2 * n)));
        r.kinds = kinds;
        // Sees eight fields at most, so a ninth specialist adds nothing to tax, science or luxury.
        auto count_kind = [&](int kind) {
            int n = 0;
            for (int f = 0; f < 8; ++f) n += (kinds >> (2 * f) & 3) == kind;
            return n;
        };
        // The shields' multipliers.
        const int b = has(c, 16) ? 4 : has(c, 15) ? 2 : 0;
        // One of the three improvements or the wonder is enough; having several doesn't add up.
        const int p = has(c, 19) || has(c, 20) || has(c, 21) || active(k, 15) ? 2 : 0;
        // Bounded by b, so a power plant without a factory (b = 0) gives nothing.
        const int q = clamp_int(p, 0, b);
        // Both parts are taken from the shields before either was added, and each is rounded down
        // by itself: 7 shields with b = 2 and q = 2 become 7 + 3 + 3 = 13, not 14.
        shields += shields * b / 4 + shields * q / 4;
        // Corruption, luxury, tax and science.
        const int g = k.government;
        const int distance = g == 3 ? 10 : r.distance;
        // Written back to the result because the routine leaves the 10 in its distance variable
        // too, even for the city with the palace.
        if (g == 3) r.distance = 10;
        // The divisor grows with the government, from 80 at 0 to 160 at 4: trade 20 at distance 10
        // under government 1 loses 600 / 100 = 6. Government 5 loses nothing.
        int corruption = g == 5 ? 0 : trade * distance * 3 / (20 * g + 80);
        // This first corruption, on the squares' trade alone, is halved once by improvement 7 or
        // the palace. The second one below, which the split uses, is halved by improvement 7 only.
        if (has(c, 7) || has(c, 1)) corruption /= 2;
        // Recorded before the routes are added, so partners see what the squares earn and routes
        // don't feed each other. It may wrap: trade 10 less corruption 12 is stored as 254 and
        // read by a partner as -2.
        r.netTrade = static_cast<uint8_t>(trade - corruption);
        // Each route is worked out from the trade the earlier ones already raised, so the order of
        // the partners matters.
        for (const Case::Partner &pt : k.partners)
            trade += (static_cast<int8_t>(pt.net) + trade + 4) / (pt.owner == c.owner ? 16 : 8);
        corruption = g == 5 ? 0 : trade * distance * 3 / (20 * g + 80);
        if (has(c, 7)) corruption /= 2;
        const int n = trade - corruption;
        // Luxury and tax are rounded to the nearest and science takes what is left, so luxury,
        // tax, science and corruption always add up to the trade at this point.
        int luxury = clamp_int(((10 - k.tax - k.science) * n + 5) / 10, 0, trade);
        int tax = clamp_int((n * k.tax + 5) / 10, 0, trade - luxury - corruption);
        int science = trade - luxury - tax - corruption;
        // Specialists come in after the split, so the rates don't touch their output, but before
        // the buildings below, which multiply it.
        tax += 2 * count_kind(1);
        science += 2 * count_kind(2);
        luxury += 2 * count_kind(3);
        // The second building works on what the first left: 10 becomes 15 and then 22.
        for (const int bank : {5, 10})
            if (has(c, bank)) {
                luxury += luxury / 2;
                tax += tax / 2;
            }
        // Both buildings are reckoned from science as it stood before either, so they add up and
        // don't compound, unlike the luxury and tax above. The doubling comes last, over the whole
        // sum.
        int sum = science;
        if (has(c, 6)) sum += science / 2 + (active(k, 12) ? science / 3 : 0);
        if (has(c, 12)) sum += science / 2 + (active(k, 12) ? science / 3 : 0);
        if (wonder_city(k, 10) == c.slot) sum *= 2;
        science = sum;
        // The moods.
        int happy = 0, unhappy, overflow = 0;
        // The human's discontent grows with difficulty and the number of cities. At difficulty 4
        // under government 0, d = 3 * 2 = 6; slot 5 of 12 cities adds (5 + 12 - 6) / 6 = 1, so
        // size 5 starts with 5 + 4 - 6 + 1 = 4. The slot spreads the increase, so the cities don't
        // all turn at once. Difficulty has to stay below 7, or d would be 0.
        if (c.owner == kHuman) {
            const int d = (7 - k.difficulty) * (g / 2 + 2);
            unhappy = c.size + k.difficulty - 6 + (c.slot % d + k.cityCount - d) / d;
        } else {
            unhappy = c.size - 3;
        }
        // Discontent beyond the number of citizens is kept aside; normalize lets it replace
        // unhappy citizens that a building or wonder has calmed.
        if (unhappy > c.size) {
            overflow = unhappy - c.size;
            unhappy = c.size;
        }
        // Brings the moods back into range after each step. The steps' order and the calls between
        // them matter, because what is cut off here is lost to the steps after.
        auto normalize = [&]() {
            happy = clamp_int(happy, 0, c.size);
            // The surplus flows back while it exceeds the unhappy: with 3 aside and 0 unhappy it
            // stops at 1 aside and 2 unhappy.
            while (overflow != 0 && overflow > unhappy) {
                --overflow;
                ++unhappy;
            }
            unhappy = clamp_int(unhappy, 0, c.size);
            // Specialists are neither happy nor unhappy, so the two may not exceed the other
            // citizens. Each round takes one unhappy away together with one of the surplus, or
            // with one happy when no surplus is left: size 4 with two specialists, 1 happy and 3
            // unhappy ends at 0 and 2.
            while (happy + unhappy > clamp_int(c.size - remaining, 0, 99)) {
                if (overflow != 0)
                    --overflow;
                else
                    happy = clamp_int(happy - 1, 0, c.size);
                unhappy = clamp_int(unhappy - 1, 0, c.size);
            }
        };
        normalize();
        // Replaces the count, not adds to it: two luxury make one happy citizen, an odd one is
        // lost.
        happy = luxury / 2;
        normalize();
        if (has(c, 14)) unhappy -= 3;
        const bool adv25 = knows(k, c.owner, 25), adv26 = knows(k, c.owner, 26);
        // Improvement 11 works only once the owner knows advance 29. The improvements here are
        // subtracted one after another with no normalize between, so the count may pass below zero
        // until the call after them.
        if (knows(k, c.owner, 29) && has(c, 11)) unhappy -= active(k, 9) ? 6 : 4;
        // Without advance 25 or 26 improvement 4 calms nobody by itself, yet wonder 6 still takes
        // one off for it.
        if (has(c, 4)) {
            unhappy -= adv26 ? 2 : adv25 ? 1 : 0;
            if (active(k, 6)) unhappy -= adv26 ? 2 : 1;
        }
        normalize();
        // Governments 4 and 5 suffer for units sent out: one unhappy for each under 4, two under
        // 5, and one less for each with wonder 16. Their units at home calm nobody.
        if (g > 3) {
            const bool w = active(k, 16);
            unhappy += away * (g == 5 ? (w ? 1 : 2) : (w ? 0 : 1));
        } else {
            // Under the other governments armed units in the city, on the map or stored, calm one
            // citizen each, up to three and no further than the unhappy there are.
            int i = 0;
            for (const Case::Unit &u : k.units)
                if (u.x == c.x && u.y == c.y && attack(u.type) != 0) ++i;
            if (unhappy != 0)
                for (const uint8_t st : k.stored)
                    if (st != 0xFF && attack(st & 0x3F) != 0) ++i;
            unhappy -= clamp_int(std::min(i, 3), 0, unhappy);
        }
        normalize();
        // Wonders 2 and 21 reach all the owner's cities, while 11 clears the unhappy only in the
        // city that holds it. Any surplus still aside can bring some back in the normalize that
        // follows.
        if (active(k, 2)) ++happy;
        if (active(k, 21)) ++happy;
        if (wonder_city(k, 11) == c.slot) unhappy = 0;
        if (active(k, 13)) unhappy -= 2;  // one land body around
        normalize();
        // Without rule 0x02 there are no moods at all, and the result of the evaluation is 0.
        if ((k.rules & 0x02) == 0) happy = unhappy = 0;
        r.food = food;
        r.shields = shields;
        r.trade = trade;
        r.luxury = luxury;
        r.tax = tax;
        r.science = science;
        r.corruption = corruption;
        r.happy = happy;
        r.unhappy = unhappy;
        r.ret = happy - unhappy;
        return r;
    }

    // The kit's city fills the record first; the assignments after it put the model's own values
    // over that, so the order must stay.
    void place(const MCity &m) {
        city(m.slot, m.owner, m.x, m.y, m.size);
        const CityRecord c = g_cities[m.slot];
        c.improvements() = m.improvements;
        c.status() = m.status;
        c.workedSquares() = m.worked;
        c.specialistKinds() = m.kinds;
    }

    // Writes a case into the game's state. It clears what an earlier case left, since one test
    // runs hundreds of cases in the same world. Values it doesn't know, such as the stocks and the
    // production, have to be set after it.
    void set_up(const Case &k) {
        for (int s = 0; s < city_kit::kSlots; ++s) g_cities[s].status() = 0xFF;
        place(k.city);
        if (k.hasCapital) place(k.capital);
        const int o = k.city.owner;
        g_humanPlayer = kHuman;
        g_humanZansMask = 1 << kHuman;
        g_government[o] = static_cast<int16_t>(k.government);
        g_taxRate[o] = static_cast<int16_t>(k.tax);
        g_scienceRate[o] = static_cast<int16_t>(k.science);
        g_difficultyLevel = static_cast<int16_t>(k.difficulty);
        g_zanCityCount[o] = static_cast<int16_t>(k.cityCount);
        g_gameTurn = static_cast<int16_t>(k.turn);
        g_gameRuleFlags = k.rules;
        for (int n = 0; n < city_kit::kNations; ++n)
            for (int u = 0; u < city_kit::kSlots; ++u) g_units[n][u].type() = 0xFF;
        // Placed in the order of the vector, which the model takes for slot order when it counts
        // the free support.
        for (const Case::Unit &u : k.units) unit(o, u.type, u.x, u.y, k.city.slot);
        for (const Case::Unit &u : k.foreign) unit(u.type, 2, u.x, u.y, -1);
        for (int w = 0; w <= 21; ++w) g_wonderCities[w] = k.wonders[w];
        const CityRecord r = g_cities[k.city.slot];
        for (int i = 0; i < 2; ++i) r.storedUnits()[i] = k.stored[static_cast<size_t>(i)];
        for (size_t i = 0; i < k.partners.size(); ++i) {
            const Case::Partner &pt = k.partners[i];
            // Half the map away in both directions, so a partner's squares can't overlap the
            // city's.
            city(pt.slot, pt.owner, (k.city.x + 40) % 80, (k.city.y + 25) % 50, 3);
            g_cities[pt.slot].netTrade() = pt.net;
            r.tradePartners()[static_cast<int>(i)] = static_cast<uint8_t>(pt.slot);
        }
        for (int x = 0; x < city_kit::kMapW; ++x)
            for (int y = 0; y < city_kit::kMapH; ++y) g_tileVisibility[x][y] = 0xFF;
        // Takes away just the owner's bit; the other nations go on seeing the square.
        for (const auto &[x, y] : k.unseen)
            g_tileVisibility[x][y] = static_cast<uint8_t>(0xFF & ~(1 << o));
        for (auto &n : known) n.reset();
        for (const auto &[n, a] : k.endings) known[n][a] = true;
        sync_world();  // the models read the map's special resources
        // Joined with what is there, so an ending that gave the owner the same advance isn't
        // erased by a false flag.
        known[o][25] = known[o][25] || k.adv25;
        known[o][26] = known[o][26] || k.adv26;
        known[o][29] = known[o][29] || k.adv29;
    }

    // Runs the routine once and gathers what it left in the work variables and the city's record.
    // The two government counters run on from call to call, so their change is taken and not their
    // value. The rest has to be read before another city is processed, which would overwrite it.
    Result run(const Case &k, int mode) {
        Result r;
        const int16_t stay = g_aiGovStayScore, republic = g_aiRepublicScore;
        r.ret = process(k.city.slot, mode);
        r.stay = g_aiGovStayScore - stay;
        r.republic = g_aiRepublicScore - republic;
        r.food = g_cityYields[0];
        r.shields = g_cityShieldTotal;
        r.trade = g_cityTrade;
        r.luxury = g_cityLuxury;
        r.tax = g_cityTax;
        r.science = g_cityScience;
        r.corruption = g_cityCorruption;
        r.happy = g_cityHappyCount;
        r.unhappy = g_cityUnhappyCount;
        r.distance = g_cityDistanceToCapital;
        const CityRecord c = g_cities[k.city.slot];
        r.worked = c.workedSquares();
        r.kinds = c.specialistKinds();
        r.netTrade = c.netTrade();
        return r;
    }

    // A random city of a random owner with its squares, improvements and
    // stored workers; its owner's palace elsewhere or in the city.
    Case random_case(std::mt19937 &rng) {
        // Each draw depends on all the draws before it: adding, dropping or reordering one changes
        // every later case of a seed. The tests that count what the cases met would then be
        // working with other cities.
        Case k;
        MCity &c = k.city;
        c.slot = static_cast<int>(rng() % 100) + 1;
        // The human, a computer nation or now and then the barbarians (who
        // work the squares they never saw).
        c.owner = rng() % 2 ? kHuman : static_cast<int>(rng() % 7) + 2;
        // The draw gives 2 to 8; 8 stands for nation 0, the barbarians.
        if (c.owner == 8) c.owner = 0;
        c.x = static_cast<int>(rng() % 80);
        c.y = static_cast<int>(rng() % 50);
        c.size = static_cast<int>(rng() % 16) + 1;
        for (const int imp : {1, 4, 5, 6, 7, 10, 11, 12, 14, 15, 16, 19})
            if (rng() % 3 == 0) c.improvements |= 1u << (imp - 1);
        c.status = static_cast<uint8_t>((rng() % 4 == 0 ? kDisorder : 0) |
                                        (rng() % 4 == 0 ? kCelebrating : 0));
        const int stored = static_cast<int>(rng() % 4);
        // Any squares at all, often more than the size allows, so that both the kept mask and the
        // discarded one occur.
        c.worked = static_cast<uint32_t>(rng()) & 0x1FFFFFu;
        c.worked |= static_cast<uint32_t>(stored) << 26;
        c.kinds = static_cast<uint16_t>(rng());
        if (!has(c, 1) && rng() % 4 != 0) {
            k.hasCapital = true;
            MCity &p = k.capital;
            // Slot 0 is free for it, as the city's own slot is drawn from 1 to 100.
            p.slot = 0;
            p.owner = c.owner;
            // Up to ten columns either way, round the seam if need be; 80 is added first so that
            // the remainder can't be negative. The rows don't wrap and are clamped.
            p.x = static_cast<int>((c.x + 80 + static_cast<int>(rng() % 21) - 10) % 80);
            p.y = clamp_int(c.y + static_cast<int>(rng() % 21) - 10, 0, 49);
            p.size = 3;
            p.improvements = 1;
            p.worked = static_cast<uint32_t>(rng()) & 0xFFFFFu;
        }
        k.government = static_cast<int>(rng() % 6);
        k.tax = static_cast<int>(rng() % 11);
        // Drawn from what tax leaves, so the two stay within ten and the luxury share isn't
        // negative.
        k.science = static_cast<int>(rng() % (11 - k.tax));
        k.difficulty = static_cast<int>(rng() % 5);
        k.cityCount = static_cast<int>(rng() % 20) + 1;
        k.turn = static_cast<int>(rng() % 400);
        k.rules = static_cast<int16_t>(rng() % 4 != 0 ? 0x02 : 0);
        k.adv25 = rng() % 2;
        k.adv26 = rng() % 2;
        k.adv29 = rng() % 2;
        // Units: on the city square or away beyond its squares.
        const int units = static_cast<int>(rng() % 9);
        for (int u = 0; u < units; ++u) {
            const bool home = rng() % 2 == 0;
            // Five to fourteen columns east, beyond the two a city reaches, so its own units never
            // stand on a square it works apart from its centre.
            const int ux = home ? c.x : (c.x + 5 + static_cast<int>(rng() % 10)) % 80;
            k.units.push_back({static_cast<int>(rng() % 28), ux, c.y});
        }
        for (int i = 0; i < 2; ++i)
            if (rng() % 4 == 0) k.stored[static_cast<size_t>(i)] = static_cast<uint8_t>(rng() % 26);
        // Other nations' units on squares around the city, not its own.
        const int strangers = rng() % 3 == 0 ? static_cast<int>(rng() % 3) + 1 : 0;
        for (int u = 0; u < strangers; ++u) {
            const int m = static_cast<int>(rng() % 20);
            const int ux = c.x + static_cast<int>(dx[m]), uy = c.y + static_cast<int>(dy[m]);
            int nation = static_cast<int>(rng() % 8);
            // A draw that hits the owner is given to the human instead, and dropped if the human
            // is the owner.
            if (nation == c.owner) nation = kHuman;
            if (nation == c.owner) continue;
            bool taken = false;
            for (const Case::Unit &f : k.foreign) taken |= f.x == ux && f.y == uy;
            // One stranger to a square, so two nations never share one.
            if (!taken && ux >= 0 && ux < 80 && uy >= 0 && uy < 50)
                k.foreign.push_back({nation, ux, uy});
        }
        // Wonders: here, at the capital, nowhere, or destroyed.
        for (int w = 0; w <= 21; ++w) {
            // Half the wonders are held by nobody and an eighth are destroyed. An eighth go to the
            // capital, or to the city if there is no capital, and the rest to the city.
            const int r = static_cast<int>(rng() % 8);
            k.wonders[static_cast<size_t>(w)] =
                static_cast<int16_t>(w == 0 || r >= 4         ? -1
                                     : r == 0                 ? 128
                                     : r == 1 && k.hasCapital ? k.capital.slot
                                                              : c.slot);
        }
        for (int e = static_cast<int>(rng() % 3); e > 0; --e) {
            const int w = static_cast<int>(rng() % 21) + 1;
            // Entries outside 0 to 71 are no advance that could be given to a nation.
            if (obsolete[w] >= 0 && obsolete[w] < 72)
                k.endings.push_back({static_cast<int>(rng() % 8), static_cast<int>(obsolete[w])});
        }
        // Trade partners.
        const int partners = static_cast<int>(rng() % 4);
        // Slots from 110 up can't meet the city's or the capital's. The net trade is any byte, so
        // negative ones occur.
        for (int i = 0; i < partners; ++i)
            k.partners.push_back({110 + i, rng() % 2 ? c.owner : static_cast<int>(rng() % 8),
                                  static_cast<uint8_t>(rng())});
        // Squares the owner never saw.
        for (int n = static_cast<int>(rng() % 4); n > 0; --n) {
            // All 21 squares can be drawn, the city's own included, for the case where even that
            // one can't be worked.
            const int m = static_cast<int>(rng() % 21);
            const int ux = c.x + static_cast<int>(dx[m]), uy = c.y + static_cast<int>(dy[m]);
            if (ux >= 0 && ux < 80 && uy >= 0 && uy < 50) k.unseen.push_back({ux, uy});
        }
        for (int x = 0; x < city_kit::kMapW; ++x)
            for (int y = 0; y < city_kit::kMapH; ++y) squares[x][y] = {};
        // Only the neighbourhood gets random terrain; everything else stays at the default square,
        // since the model asks for nothing beyond the radius.
        for (int x = c.x - 3; x <= c.x + 3; ++x)
            for (int y = c.y - 3; y <= c.y + 3; ++y) {
                if (x < 0 || x >= 80 || y < 0 || y >= 50) continue;
                city_kit::KitSquare &sq = squares[x][y];
                sq.terrain = static_cast<int16_t>(rng() % 12);
                sq.special = rng() % 5 == 0;
                for (const uint8_t bit : {0x02, 0x04, 0x08, 0x10, 0x40})
                    if (rng() % 3 == 0) sq.improvements |= bit;
            }
        return k;
    }
};

TEST_F(CityRoutineTest, TheEvaluationFollowsTheRulesOverRandomCities) {
    // A fixed seed, so a failing case number names the same city in every run.
    std::mt19937 rng(6103);
    for (int i = 0; i < 400; ++i) {
        const Case k = random_case(rng);
        set_up(k);
        const Result want = model(k);
        const Result got = run(k, kEvaluate);
        ASSERT_EQ(got, want) << "case " << i << ": slot " << k.city.slot << " owner "
                             << k.city.owner << " at " << k.city.x << ", " << k.city.y << " size "
                             << k.city.size << " government " << k.government << " turn " << k.turn;
        // The routine leaves the font word at 1 and calls nothing that acts.
        EXPECT_EQ(screen_font_word(), 1);
        // The message is built only when the assertion fails, so front isn't called on an empty
        // list.
        ASSERT_TRUE(events().empty()) << "case " << i << ": " << events().front();
    }
}

// A computer city's turn without units of its own, building an improvement
// it has already (so nothing completes): what the turn leaves, from the
// rules, against the routine's.
struct Turn {
    // The same struct carries the state before the turn into turn_model and the state after it
    // out. Year, rank, bonus and techs are inputs the model leaves alone, so comparing them also
    // checks that the routine didn't change them.
    int16_t food = 0, stock = 0, treasury = 0, progress = 0, score = 0, techs = 0;
    int16_t government = 0, year = 0, rank = 0, bonus = 0;
    int size = 0;
    uint8_t status = 0;
    int completed = 0;  // research completed
    bool destroyed = false;
    Result r;
    bool operator==(const Turn &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Turn &t) {
    return os << "food " << t.food << " stock " << t.stock << " treasury " << t.treasury
              << " progress " << t.progress << " score " << t.score << " government "
              << t.government << " size " << t.size << " status " << int{t.status} << " completed "
              << t.completed << (t.destroyed ? " destroyed" : "") << " | " << t.r;
}

// Adds the turn to the evaluation model it inherits: turn_model applies what happens before and
// after and calls model for the middle.
class CityTurnModelTest : public CityRoutineTest {
  protected:
    // Three numbers for each improvement; the first, times the turn's factor, is the price in
    // shields.
    const std::vector<int64_t> improvementTable = fact_nums("rules.improvements");

    // Both the case and the turn are taken by value, so the caller's copies keep the start of the
    // turn. The order is the rule here: famine and growth use the food from before, the evaluation
    // sees the new size, and buying, disorder and research use its result.
    Turn turn_model(const Case &start, int production, Turn t) const {
        Case k = start;
        MCity &c = k.city;
        const int owner = c.owner;
        if (t.stock > 999 || t.stock < 0) t.stock = 0;
        // The computer's squares.
        const int stored = static_cast<int32_t>(c.worked) >> 26;
        // In disorder the squares are cleared but the number of specialists lives on, which is why
        // it was read first. A calm city holds none back and places as many workers as it can.
        if (c.status & kDisorder) {
            c.worked = 0;
            k.specialists = stored;
        } else {
            k.specialists = 0;
        }
        // Famine, then growth.
        c.status &= static_cast<uint8_t>(~0x80);
        // The factor sets both the food needed to grow and the price of production. At difficulty
        // 3 it is 16 - 6 = 10, or 8 once the year isn't negative and the human's rank is 7.
        const int b = t.year >= 0 && t.rank == 7 && k.difficulty >= 2 ? 14 : 16;
        const int f = b - 2 * k.difficulty;
        // Tests the store as the last turn left it: food missed in this turn's evaluation starves
        // a citizen in the next one. At size 0 the model returns at once, and its other fields
        // mean nothing.
        if (t.food < 0) {
            if (--c.size == 0) {
                t.destroyed = true;
                t.size = 0;
                return t;
            }
            t.food = 0;
        }
        // With a factor of 8 a city of size 3 grows at 32 food. The store is then emptied, or with
        // improvement 3 starts at 5 * 4 + 5 = 25, reckoned from the new size.
        if (t.food >= f * (c.size + 1)) {
            ++c.size;
            t.food = static_cast<int16_t>(has(c, 3) ? 5 * c.size + 5 : 0);
            // Growth past ten without improvement 9 is taken back, but the food is spent all the
            // same.
            if (c.size > 10 && !has(c, 9) && (k.rules & 0x04) != 0) --c.size;
        }
        Result r = model(k);
        c.worked = r.worked;
        t.food = static_cast<int16_t>(t.food + r.food - 2 * c.size);
        // The shields: nothing completes; the computer buys.
        const bool disorder = (c.status & kDisorder) != 0;
        // Uses the disorder the city came into the turn with, not the moods just worked out.
        t.stock = static_cast<int16_t>(t.stock + (disorder ? 0 : r.shields));
        int z = 0;
        const int treasury = t.treasury;
        // A city in disorder buys what is missing, up to an eighth of the treasury in shields at 2
        // gold each: 800 gold buy at most 100 shields for 200. An empty stock buys nothing here.
        if (disorder && t.stock != 0)
            z = clamp_int(f * static_cast<int>(improvementTable[production * 3]) - t.stock, 0,
                          treasury / 8);
        // A rich treasury adds shields whatever the mood: 4096 gold give 8 shields for 16.
        if (treasury > 2000) z += treasury / 512;
        t.stock = static_cast<int16_t>(t.stock + z);
        t.treasury = static_cast<int16_t>(t.treasury - 2 * z);
        c.status &= static_cast<uint8_t>(~0x10);
        // Disorder, tax and celebration.
        int g = k.government;
        if (owner != 0) {
            const bool d = r.happy < r.unhappy;
            const bool was = (c.status & kDisorder) != 0;
            // A second turn running in disorder brings government 5 down to 0. The new value
            // already holds for the rest of this turn, so it also stops the tax, the celebration
            // and the science.
            if (d && was && g == 5) g = 0;
            if (d && !was) c.status |= kDisorder;
            if (!d && was) c.status &= static_cast<uint8_t>(~kDisorder);
            if (!d && g != 0) t.treasury = static_cast<int16_t>(t.treasury + r.tax);
            // Celebration needs no unhappy citizens, size 3 or more, at least half the citizens
            // happy and a government other than 0. In disorder the flag is left as it was, neither
            // set nor cleared.
            if (r.unhappy != 0 || c.size < 3 || r.happy < (c.size + 1) / 2 || g == 0) {
                if (!d) c.status &= static_cast<uint8_t>(~kCelebrating);
            } else {
                // Growth by celebration needs the flag from an earlier turn; the first turn of
                // celebration only sets it. It stops at ten without improvement 9, whether or not
                // rule 0x04 is set.
                if ((c.status & kCelebrating) && g >= 4 && r.food > 2 * c.size &&
                    !(c.size >= 10 && !has(c, 9)))
                    ++c.size;
                c.status |= kCelebrating;
            }
        }
        // Research.
        const int a = g != 0 ? r.science : 0;
        t.progress = static_cast<int16_t>(t.progress + a);
        if (active(k, 20)) t.progress = static_cast<int16_t>(t.progress + a / 2);
        const int m = 14 - k.difficulty + t.bonus;
        // From year 0 on research takes twice as much. At difficulty 2 with bonus 1 and 10 techs
        // the bound is 13 * 10 = 130, so 260 or 261 points aren't enough and 262 are.
        const int q = t.year >= 0 ? t.progress / 2 : t.progress;
        if (m * t.techs < q) {
            // The points are used up even when rule 0x08 is off and nothing completes.
            t.progress = 0;
            if (k.rules & 0x08) ++t.completed;
        }
        t.score = static_cast<int16_t>(t.score + r.happy + c.size - r.unhappy);
        t.government = static_cast<int16_t>(g);
        t.size = c.size;
        t.status = c.status;
        t.r = r;
        return t;
    }
};

TEST_F(CityTurnModelTest, AComputerCitysTurnFollowsTheRulesOverRandomCities) {
    std::mt19937 rng(6147);
    // Tallies of the situations met; the checks after the loop fail if the random cities no longer
    // reach one of them.
    int grew = 0, starved = 0, bought = 0, unrest = 0, feasts = 0;
    for (int i = 0; i < 400; ++i) {
        Case k = random_case(rng);
        // turn_model knows nothing of support or of food for settlers in the city's balance, so
        // the city must have no units, on the map or stored.
        k.units.clear();
        k.stored = {0xFF, 0xFF};
        k.city.owner = rng() % 8 == 0 ? 0 : static_cast<int>(rng() % 6) + 2;
        // random_case gave the capital the first owner; it must follow the new one or it would no
        // longer be the nation's palace.
        k.capital.owner = k.city.owner;
        k.rules = static_cast<int16_t>(rng() % 16);
        // What it builds it has already.
        std::vector<int> had;
        // Starts at 2, so the palace is never what the city builds.
        for (int imp = 2; imp <= 21; ++imp)
            if (has(k.city, imp)) had.push_back(imp);
        if (had.empty()) {
            k.city.improvements |= 1u << (6 - 1);
            had.push_back(6);
        }
        const int production = had[rng() % had.size()];
        if (rng() % 4 == 0) k.city.status |= 0x10;
        set_up(k);
        const CityRecord rec = g_cities[k.city.slot];
        // Improvements stand in the production as negative numbers. The choice made in the turn is
        // given the same one.
        rec.production() = static_cast<int8_t>(-production);
        production_choice = static_cast<int16_t>(-production);
        Turn t;
        t.size = k.city.size;
        t.status = k.city.status;
        // The ranges reach past the limits on purpose: food from -20 brings famine, and a stock
        // from -50 to 1049 tests the clearing at both ends.
        t.food = static_cast<int16_t>(static_cast<int>(rng() % 300) - 20);
        t.stock = static_cast<int16_t>(static_cast<int>(rng() % 1100) - 50);
        t.treasury = static_cast<int16_t>(rng() % 5000);
        t.progress = static_cast<int16_t>(rng() % 800);
        t.score = static_cast<int16_t>(rng() % 100);
        t.techs = static_cast<int16_t>(rng() % 40 + 1);
        t.year = static_cast<int16_t>(static_cast<int>(rng() % 3000) - 2000);
        t.rank = static_cast<int16_t>(rng() % 8);
        t.bonus = static_cast<int16_t>(rng() % 4);
        t.government = static_cast<int16_t>(k.government);
        const int o = k.city.owner;
        // Written after set_up, which lays the city's record anew.
        rec.foodStock() = t.food;
        rec.shieldStock() = t.stock;
        g_treasury[o] = t.treasury;
        g_zanResearchProgress[o] = t.progress;
        g_zanScore[o] = t.score;
        g_zanTechCount[o] = t.techs;
        g_gameYear = t.year;
        g_zanRank[kHuman] = t.rank;
        g_researchCostLeaderBonus = t.bonus;
        for (int b = 0; b < 16; ++b) g_aiContinentPolicy[o][b] = 0;
        const Turn want = turn_model(k, production, t);
        // The call log grows over the whole test, so completions are counted as a difference.
        const size_t completions = args_of("CompleteResearch").size();
        // What the completion gives (an advance, and the count of them) is
        // the research's own concern: the advances are taken as the routine
        // left them when it called for it.
        int16_t techsAtCompletion = 0;
        watch(FR_CompleteResearch, {2, 2},
              [&](const uint32_t *, int) { techsAtCompletion = g_zanTechCount[o]; });
        const int16_t stay = g_aiGovStayScore, republic = g_aiRepublicScore;
        // The production choice is the model's: the routine is held to the
        // model around it, so the choice's own evaluation of the city does
        // not count in the government counters, and the reselection's answer
        // is the production the model keeps (the choice's native result is
        // what its caller takes, so it is held where the reselection
        // returns).
        // The choice's evaluation of the city (its worked squares, the work
        // variables) is put back as the model has it.
        constexpr uint32_t kWorkVariables = 0x1260'00AE;
        constexpr uint32_t kWorkBytes = 54;
        constexpr uint32_t kCityBytes = 28;
        // The hooks below hold references to these locals, so they must be set again in each round
        // before process runs.
        int16_t stay_at_choice = 0, republic_at_choice = 0;
        uint8_t work[kWorkBytes] = {}, record[kCityBytes] = {};
        if (!game_is_standin("ChooseCityProduction")) {
            watch(
                FR_ChooseCityProduction, {2, 2},
                [&](const uint32_t *, int) {
                    stay_at_choice = g_aiGovStayScore;
                    republic_at_choice = g_aiRepublicScore;
                    mem_read_bytes(kWorkVariables, work, kWorkBytes);
                    mem_read_bytes(rec.addr, record, kCityBytes);
                },
                [&] {
                    g_aiGovStayScore = stay_at_choice;
                    g_aiRepublicScore = republic_at_choice;
                    mem_write_bytes(kWorkVariables, work, kWorkBytes);
                    mem_write_bytes(rec.addr, record, kCityBytes);
                });
            hold_reselected_production();
        }
        const int16_t ret = process(k.city.slot, 0);
        Turn got;
        got.destroyed = rec.status() == 0xFF;
        got.size = rec.size();
        // A destroyed city has no record left to compare, so only the slot and the result 0 are
        // checked.
        if (want.destroyed) {
            ASSERT_TRUE(got.destroyed) << "case " << i;
            EXPECT_EQ(ret, 0);
            ++starved;
            continue;
        }
        got.food = rec.foodStock();
        got.stock = rec.shieldStock();
        got.treasury = g_treasury[o];
        got.progress = g_zanResearchProgress[o];
        got.score = g_zanScore[o];
        got.completed = static_cast<int>(args_of("CompleteResearch").size() - completions);
        got.techs = got.completed != 0 ? techsAtCompletion : int16_t{g_zanTechCount[o]};
        got.year = g_gameYear;
        got.rank = g_zanRank[kHuman];
        got.bonus = g_researchCostLeaderBonus;
        got.government = g_government[o];
        got.status = rec.status();
        got.r.ret = ret;
        got.r.stay = g_aiGovStayScore - stay;
        got.r.republic = g_aiRepublicScore - republic;
        got.r.food = g_cityYields[0];
        got.r.shields = g_cityShieldTotal;
        got.r.trade = g_cityTrade;
        got.r.luxury = g_cityLuxury;
        got.r.tax = g_cityTax;
        got.r.science = g_cityScience;
        got.r.corruption = g_cityCorruption;
        got.r.happy = g_cityHappyCount;
        got.r.unhappy = g_cityUnhappyCount;
        got.r.distance = g_cityDistanceToCapital;
        got.r.worked = rec.workedSquares();
        got.r.kinds = rec.specialistKinds();
        got.r.netTrade = rec.netTrade();
        ASSERT_EQ(got, want) << "case " << i << ": slot " << k.city.slot << " owner " << o
                             << " size " << k.city.size << " government " << k.government
                             << " status " << int{k.city.status};
        grew += got.size > k.city.size;
        bought += got.treasury < t.treasury;
        unrest += (got.status & kDisorder) != 0;
        feasts += (got.status & kCelebrating) != 0;
    }
    // The cases were met.
    EXPECT_GT(grew, 0);
    EXPECT_GT(starved, 0);
    EXPECT_GT(bought, 0);
    EXPECT_GT(unrest, 0);
    EXPECT_GT(feasts, 0);
}

TEST_F(CityRoutineTest, AnyModeButTheTurnAndTheScreenEvaluatesAndAgainGivesTheSame) {
    std::mt19937 rng(4);
    for (int i = 0; i < 40; ++i) {
        const Case k = random_case(rng);
        set_up(k);
        const Result first = run(k, kEvaluate);
        // No set_up in between: the routine writes its squares and specialists back into the
        // record, and a second run must settle on the same ones.
        const Result again = run(k, kEvaluate);
        // Starts again from the same state, so that mode 2 has to reach the result by itself and
        // not from the squares the runs before it stored.
        set_up(k);
        const Result two = run(k, 2);
        const Result low = run(k, -300);
        EXPECT_EQ(again, first) << i;
        EXPECT_EQ(two, first) << i;
        EXPECT_EQ(low, first) << i;
    }
}

TEST_F(CityRoutineTest, AFreeSlotGivesNothingAndChangesNothing) {
    g_cities[3].status() = 0xFF;
    // A stock that an evaluation would clear, with odd values in the work variables below: all
    // must still be there afterwards, which shows that a free slot is turned away before anything
    // is touched.
    g_cities[3].shieldStock() = 1500;
    g_currentCity = 77;
    g_cityHappyCount = 4;
    g_cityTrade = 9;
    EXPECT_EQ(process(3, kEvaluate), 0);
    EXPECT_EQ(g_currentCity, 77);
    EXPECT_EQ(g_cityHappyCount, 4);
    EXPECT_EQ(g_cityTrade, 9);
    EXPECT_EQ(g_cities[3].shieldStock(), 1500);
    EXPECT_TRUE(calls().empty());
}

TEST_F(CityRoutineTest, AShieldStockOutOfRangeIsClearedEvenInTheEvaluation) {
    for (const int16_t stock :
         {int16_t{1200}, int16_t{-5}, int16_t{1000}, int16_t{999}, int16_t{0}}) {
        city(4, kHuman, 20, 20, 3);
        g_cities[4].shieldStock() = stock;
        process(4, kEvaluate);
        EXPECT_EQ(g_cities[4].shieldStock(), stock > 999 || stock < 0 ? 0 : stock) << stock;
    }
}

TEST_F(CityRoutineTest, ACityAtTheMapsEdgeWorksNoSquareOffTheMap) {
    // Cities in columns 0 and 79 and rows 0 and 49, all of whose squares are
    // stored as worked: the squares beyond the edge are dropped (nothing is
    // asked of them; the kit fails a question off the map) and the rest are
    // chosen from the map.
    const std::vector<int64_t> &rdx = fact_nums("directions.city_radius_dx");
    const std::vector<int64_t> &rdy = fact_nums("directions.city_radius_dy");
    for (auto [x, y] : {std::pair{0, 20}, std::pair{1, 20}, std::pair{79, 0}, std::pair{40, 49}}) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        g_humanPlayer = kHuman;
        g_humanZansMask = 1 << kHuman;
        // Size 20 gives 21 workers, one for every square, so each stored square on the map can be
        // kept and a cleared bit can only come from the edge.
        city(6, kHuman, x, y, 20);
        g_cities[6].workedSquares() = 0x1FFFFF;
        process(6, kEvaluate);
        const uint32_t worked = g_cities[6].workedSquares();
        for (int m = 0; m < 21; ++m) {
            const int qx = x + static_cast<int>(rdx[m]), qy = y + static_cast<int>(rdy[m]);
            const bool on = qx >= 0 && qx < 80 && qy >= 0 && qy < 50;
            EXPECT_EQ((worked >> m & 1u) != 0, on) << "square " << m;
            if (!on) {
                EXPECT_EQ(claims.count({qx + 80, qy}), 0u);
            }
        }
    }
}

TEST_F(CityRoutineTest, TheSpecialistCountIsASignedSixBitField) {
    // A human city whose owner has seen none of its squares but its own:
    // every worker but the one on the city square is a specialist. The
    // count goes back into the record as its low six bits, and the next run
    // reads those bits signed: 32 specialists and more come back negative
    // (kept: only a city of 31 or more citizens has so many).
    const std::vector<int64_t> &rdx = fact_nums("directions.city_radius_dx");
    const std::vector<int64_t> &rdy = fact_nums("directions.city_radius_dy");
    const int x = 30, y = 30;
    g_humanPlayer = kHuman;
    g_humanZansMask = 1 << kHuman;
    // Stops before 20, so the city square stays visible and is the one place left to work.
    for (int m = 0; m < 20; ++m)
        g_tileVisibility[x + rdx[m]][y + rdy[m]] = static_cast<uint8_t>(0xFF & ~(1 << kHuman));
    struct Row {
        int size;
        int readBack;  // the count the next run reads
    };
    // 32 is the lowest size whose count sets the sign bit: 32 reads as 32 - 64 = -32, 40 as -24
    // and 63 as -1.
    for (const Row row : {Row{20, 20}, Row{31, 31}, Row{32, -32}, Row{40, -24}, Row{63, -1}}) {
        SCOPED_TRACE(row.size);
        city(7, kHuman, x, y, row.size);
        g_cities[7].workedSquares() = 1u << 20;
        process(7, kEvaluate);
        const uint32_t worked = g_cities[7].workedSquares();
        EXPECT_EQ(worked & 0x03FFFFFFu, 1u << 20);
        EXPECT_EQ(worked >> 26, static_cast<uint32_t>(row.size & 0x3F));
        process(7, kEvaluate);
        EXPECT_EQ(g_citySpecialistCount, row.readBack);
        EXPECT_EQ(g_cities[7].workedSquares(), worked);
    }
}

TEST_F(CityRoutineTest, TheTradeSplitOfFixedCitiesByHand) {
    // A human city of size 1 whose owner has seen none of its squares: it
    // works none, its two workers are scientists (2 science each), and all
    // its trade comes from its routes, so every figure is worked by hand.
    // Partners of another nation bring (net + trade + 4) / 8, of the same
    // nation / 16.
    const std::vector<int64_t> &rdx = fact_nums("directions.city_radius_dx");
    const std::vector<int64_t> &rdy = fact_nums("directions.city_radius_dy");
    constexpr int kOther = 4, kSlotHere = 9, kX = 30, kY = 20;
    constexpr uint32_t kPalace = 1u, kMarket = 1u << 4, kLibrary = 1u << 5, kCourt = 1u << 6,
                       kBank = 1u << 9, kUniversity = 1u << 11;
    constexpr int kLearning = 12, kScienceCity = 10;  // wonders
    struct Route {
        int owner;
        uint8_t net;
    };
    struct Case {
        const char *what;
        uint32_t improvements;
        int government, tax, science;
        std::vector<Route> routes;
        int trade, distance, corruption, luxury, taxes, sciences;
        std::vector<int> wonders = {};  // held by the city
    };
    const Case cases[] = {
        // n = 7 at tax 4, science 4: luxury (2 x 7 + 5) / 10 = 1, tax 33 / 10
        // = 3, science 7 - 1 - 3 = 3, and 4 from the scientists.
        {"rates 4 and 4 on 7", kPalace, 1, 4, 4, {{kOther, 56}}, 7, 0, 0, 1, 3, 7},
        // Trade 10 at distance 32 under despotism: 10 x 32 x 3 / 100 = 9.
        {"no palace", 0, 1, 5, 5, {{kOther, 80}}, 10, 32, 9, 0, 1, 4},
        {"a courthouse halves it", kCourt, 1, 5, 5, {{kOther, 80}}, 10, 32, 4, 0, 3, 7},
        // The commune: distance 10 everywhere, and the palace no longer
        // halves the corruption kept: 10 x 10 x 3 / 140 = 2.
        {"the commune", kPalace, 3, 5, 5, {{kOther, 80}}, 10, 10, 2, 0, 4, 8},
        {"democracy", 0, 5, 5, 5, {{kOther, 80}}, 10, 32, 0, 0, 5, 9},
        // A second route counts the trade the first left: (20 + 12 + 4) / 8
        // = 4 from another nation, / 16 = 2 from the same.
        {"a second foreign route",
         kPalace,
         1,
         5,
         5,
         {{kOther, 95}, {kOther, 20}},
         16,
         0,
         0,
         0,
         8,
         12},
        {"a second route at home",
         kPalace,
         1,
         5,
         5,
         {{kOther, 95}, {kHuman, 20}},
         14,
         0,
         0,
         0,
         7,
         11},
        // Science s = 10 + 4: a library adds s / 2, a university s / 2 more,
        // the learning wonder s / 3 with each; the science city doubles.
        {"a library", kPalace | kLibrary, 1, 0, 10, {{kOther, 80}}, 10, 0, 0, 0, 0, 21},
        {"a library and the learning wonder",
         kPalace | kLibrary,
         1,
         0,
         10,
         {{kOther, 80}},
         10,
         0,
         0,
         0,
         0,
         25,
         {kLearning}},
        {"a library, a university and the learning wonder",
         kPalace | kLibrary | kUniversity,
         1,
         0,
         10,
         {{kOther, 80}},
         10,
         0,
         0,
         0,
         0,
         36,
         {kLearning}},
        {"a university in the science city",
         kPalace | kUniversity,
         1,
         0,
         10,
         {{kOther, 80}},
         10,
         0,
         0,
         0,
         0,
         42,
         {kScienceCity}},
        // A market adds half the tax and the luxury, a bank half again.
        {"market and bank on tax",
         kPalace | kMarket | kBank,
         1,
         10,
         0,
         {{kOther, 80}},
         10,
         0,
         0,
         0,
         22,
         4},
        {"market and bank on luxury",
         kPalace | kMarket | kBank,
         1,
         0,
         0,
         {{kOther, 80}},
         10,
         0,
         0,
         22,
         0,
         4},
    };
    for (const int w : {kLearning, kScienceCity})
        ASSERT_NE(fact_nums("rules.wonder_obsolete")[static_cast<size_t>(w)], -1);
    g_humanPlayer = kHuman;
    g_humanZansMask = 1 << kHuman;
    g_gameRuleFlags = 0x02;
    // All 21 squares, the centre too, so the squares bring no trade of their own to blur the
    // figures.
    for (int m = 0; m < 21; ++m)
        g_tileVisibility[kX + rdx[m]][kY + rdy[m]] = static_cast<uint8_t>(0xFF & ~(1 << kHuman));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (int slot = 0; slot < city_kit::kSlots; ++slot) g_cities[slot].status() = 0xFF;
        city(kSlotHere, kHuman, kX, kY, 1);
        const CityRecord r = g_cities[kSlotHere];
        r.improvements() = c.improvements;
        r.specialistKinds() = 0x000A;  // two scientists
        for (size_t i = 0; i < c.routes.size(); ++i) {
            const int slot = 110 + static_cast<int>(i);
            city(slot, c.routes[i].owner, (kX + 40) % 80, (kY + 25) % 50, 3);
            g_cities[slot].netTrade() = c.routes[i].net;
            r.tradePartners()[static_cast<int>(i)] = static_cast<uint8_t>(slot);
        }
        g_government[kHuman] = static_cast<int16_t>(c.government);
        g_taxRate[kHuman] = static_cast<int16_t>(c.tax);
        g_scienceRate[kHuman] = static_cast<int16_t>(c.science);
        for (int w = 0; w <= 21; ++w) g_wonderCities[w] = -1;
        for (const int w : c.wonders) g_wonderCities[w] = kSlotHere;
        process(kSlotHere, kEvaluate);
        ASSERT_EQ(r.workedSquares(), 2u << 26) << "no square, two specialists";
        EXPECT_EQ(g_cityYields[0], 0);
        EXPECT_EQ(g_cityTrade, c.trade);
        EXPECT_EQ(g_cityDistanceToCapital, c.distance);
        EXPECT_EQ(g_cityCorruption, c.corruption);
        EXPECT_EQ(g_cityLuxury, c.luxury);
        EXPECT_EQ(g_cityTax, c.taxes);
        EXPECT_EQ(g_cityScience, c.sciences);
        EXPECT_EQ(r.netTrade(), 0);  // the squares' trade less the first corruption
    }
}

TEST_F(CityRoutineTest, TheShieldMultipliersOfFixedCitiesByHand) {
    // A human city of size 1 that sees only its own square, a land square of
    // B shields without improvement or resource under monarchy: its shields
    // are B before the multipliers. A factory adds half, a plant all; a power
    // plant adds half more, but only beside a factory or a plant. The
    // pollution divisor: 2 with a hydro or nuclear plant, 3 with recycling.
    const std::vector<int64_t> &rdx = fact_nums("directions.city_radius_dx");
    const std::vector<int64_t> &rdy = fact_nums("directions.city_radius_dy");
    int t = -1;
    // Looks for the land with the most shields. Terrains 2 and 11 are left out because their
    // shields depend on the position, and 10 because it takes no improvements.
    for (int k = 0; k < 12; ++k)
        if (k != 2 && k != 10 && k != 11 &&
            (t < 0 || terrain[k * kTerrainRecordBytes + 3] > terrain[t * kTerrainRecordBytes + 3]))
            t = k;
    const int B = static_cast<int>(terrain[t * kTerrainRecordBytes + 3]);
    // With B = 1 the added half would round down to 0, and the multipliers couldn't be told apart.
    ASSERT_GE(B, 2);
    int x = 20;
    const int y = 20;
    // Whether a square is special is settled by the map when it is synced, so the search moves
    // east until it finds a plain one.
    for (; x < 60; ++x) {
        square(x, y) = {static_cast<int16_t>(t), 0, false, 1};
        sync_square(x, y);
        if (!square(x, y).special) break;
    }
    ASSERT_LT(x, 60);
    g_humanPlayer = kHuman;
    g_humanZansMask = 1 << kHuman;
    g_gameRuleFlags = 0x02;
    g_government[kHuman] = 2;
    for (int m = 0; m < 20; ++m)
        g_tileVisibility[x + rdx[m]][y + rdy[m]] = static_cast<uint8_t>(0xFF & ~(1 << kHuman));
    struct Case {
        std::vector<int> improvements;
        int shields, divisor;
    };
    const Case cases[] = {
        {{}, B, 1},
        {{15}, B + B * 2 / 4, 1},
        {{16}, 2 * B, 1},
        {{15, 16}, 2 * B, 1},
        {{19}, B, 1},
        {{15, 19}, B + B * 2 / 4 + B * 2 / 4, 1},
        {{16, 20}, 2 * B + B * 2 / 4, 2},
        {{16, 21}, 2 * B + B * 2 / 4, 2},
        {{20, 18}, B, 3},
        {{18}, B, 3},
    };
    for (const Case &c : cases) {
        uint32_t bits = 0;
        for (const int k : c.improvements) bits |= 1u << (k - 1);
        SCOPED_TRACE(testing::Message() << "improvements " << std::hex << bits);
        city(7, kHuman, x, y, 1);
        g_cities[7].improvements() = bits;
        process(7, kEvaluate);
        ASSERT_EQ(g_cities[7].workedSquares() & 0x1FFFFFu, 1u << 20);
        EXPECT_EQ(g_cityShieldTotal, c.shields);
        EXPECT_EQ(g_cityShieldPollutionDivisor, c.divisor);
    }
}

TEST_F(CityRoutineTest, TheCityWorkVariablesOfAFixedCity) {
    // A human city of size 3 on meadow with a road everywhere, working the
    // city square and three of its neighbours, one stored specialist: the
    // figures from the rules' arithmetic.
    Case k;
    k.city = {12, kHuman, 30, 30, 3, 0, 0, 0, 0};
    // Three squares and one specialist make the four workers of size 3, so the stored choice is
    // complete and must come back unchanged.
    k.city.worked = (1u << 20) | (1u << 0) | (1u << 1) | (1u << 26);
    k.city.kinds = 2;                         // the specialist is a scientist
    k.city.improvements = 1u << 4 | 1u << 5;  // market and library
    k.government = 4;
    k.tax = 4;
    k.science = 4;
    k.difficulty = 2;
    k.cityCount = 12;
    k.rules = 0x02;
    for (int x = 27; x <= 33; ++x)
        for (int y = 27; y <= 33; ++y) squares[x][y] = {1, 0x08, false, 1};
    set_up(k);
    const Result want = model(k);
    const Result got = run(k, kEvaluate);
    EXPECT_EQ(got, want);
    // No palace: distance 32 under a republic, corruption 3 of every 40 of trade.
    EXPECT_EQ(got.distance, 32);
    EXPECT_EQ(got.corruption, got.trade * 32 * 3 / 160);
    EXPECT_EQ(got.worked, k.city.worked);
    EXPECT_EQ(got.kinds, 2);
}

}  // namespace city_routine_test_cpp
