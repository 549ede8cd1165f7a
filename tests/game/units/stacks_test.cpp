// Stacks: the circular lists stay whole through random joins, moves and
// deletions (held against a plain list model, stacks up to 60 units); the
// walks see at most ten members; the sums, counts and cargo space; the
// defender choice in mixed stacks against the rating written out; waking
// units; the map view's margin across the seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"
#include "tests/game/units/units_kit.h"

namespace stacks_test_cpp {

using namespace gv;

// The nation whose units the tests build. It is not the human's, so waking its units leaves no
// DrawUnit call; kHuman is used where that redraw is wanted.
constexpr int kNation = 3;
// Bits of a unit's flags byte, joined with OR: kFortified | kVeteran is 0x28. Waking clears the
// order bits and keeps the veteran bit.
constexpr uint8_t kSentry = 0x01;
constexpr uint8_t kFortifying = 0x04;
constexpr uint8_t kFortified = 0x08;
constexpr uint8_t kVeteran = 0x20;
// Values of UnitField::kDomain. The domain decides how a unit is rated as a defender, whether it
// counts as cargo and which stack callbacks act on it.
constexpr int kLand = 0;
constexpr int kAir = 1;
constexpr int kSea = 2;

// The tests build stacks in g_units, either by setting links directly or by placing units on a
// square, and run the game's routines through call_c. The results are then held against the
// records themselves, the walk of stack_order, or a model kept in step with the game.
class StacksTest : public UnitsTest {
  protected:
    // Marks the slots used without a square: the list routines read only
    // the links.
    static void use_slots(int n) {
        // A type other than 0xFF marks a slot as in use, and 0xFF as the link means the unit
        // stands alone. Each call resets the links of the first n slots, so a test can start over
        // with lone units.
        for (int u = 0; u < n; ++u) {
            g_units[kNation][u].type() = 1;
            g_units[kNation][u].nextInStack() = 0xFF;
        }
    }
    // Takes the type from the unit table by its domain, so the tests don't depend on fixed type
    // numbers.
    static int first_of_domain(int domain) {
        return first_type([domain](int t) { return unit_value(t, UnitField::kDomain) == domain; });
    }
};

// The plain model: each stack a list of slots in link order; a slot alone is
// a stack of one.
struct ListModel {
    // Each slot is in exactly one inner list. The lists stand for circles, so only the neighbours
    // matter and not which slot comes first.
    std::vector<std::vector<int>> stacks;

    // Searches every list for the slot. The other methods use the result as an index without
    // testing for -1, so each slot they are given must already be in the model.
    int stack_of(int u) const {
        for (size_t s = 0; s < stacks.size(); ++s)
            if (std::find(stacks[s].begin(), stacks[s].end(), u) != stacks[s].end())
                return static_cast<int>(s);
        return -1;
    }
    // Takes u out of its own list and puts it directly behind after: with {5} and {1, 2}, link(5,
    // 1) gives {1, 5, 2}. The two slots must differ, since after is looked up once u is gone.
    void link(int u, int after) {
        std::vector<int> &alone = stacks[static_cast<size_t>(stack_of(u))];
        alone.erase(std::find(alone.begin(), alone.end(), u));
        // Dropping the emptied list shifts the indices of those behind it, so the target stack may
        // only be looked up after this. The reference alone must not be used any more.
        drop_empty();
        std::vector<int> &st = stacks[static_cast<size_t>(stack_of(after))];
        st.insert(std::find(st.begin(), st.end(), after) + 1, u);
    }
    // The slot leaves its list and becomes a stack of one. The push comes last because growing the
    // outer vector can move the lists and leave st dangling.
    void unlink(int u) {
        std::vector<int> &st = stacks[static_cast<size_t>(stack_of(u))];
        st.erase(std::find(st.begin(), st.end(), u));
        stacks.push_back({u});
    }
    void drop_empty() {
        stacks.erase(std::remove_if(stacks.begin(), stacks.end(),
                                    [](const std::vector<int> &s) { return s.empty(); }),
                     stacks.end());
    }
    // The next-in-stack byte each slot must hold.
    std::map<int, int> links() const {
        std::map<int, int> out;
        // The remainder closes the circle: {4, 7, 9} gives 4 to 7, 7 to 9 and 9 back to 4. A lone
        // slot holds 0xFF and not its own number.
        for (const std::vector<int> &st : stacks)
            for (size_t i = 0; i < st.size(); ++i)
                out[st[i]] = st.size() == 1 ? 0xFF : st[(i + 1) % st.size()];
        return out;
    }
};

// Every random step is made both in the game's records and in the model, and then all links are
// compared. Both sides must see the same operations in the same order, or they drift apart for the
// rest of the run.
TEST_F(StacksTest, LinksStayCircularThroughRandomJoinsMovesAndLeavesUpToSixtyUnits) {
    constexpr int kSlots = 120;
    constexpr int kMaxStack = 60;
    use_slots(kSlots);
    ListModel model;
    for (int u = 0; u < kSlots; ++u) model.stacks.push_back({u});
    // A fixed seed, with the remainder taken by hand in place of a library distribution, gives the
    // same steps on every run, so a failing step number can be reached again.
    std::mt19937 rng(6301);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    int biggest = 0;
    for (int step = 0; step < 6000; ++step) {
        const int u = pick(kSlots);
        // Of 20 values, 0 to 7 join the biggest stack, 8 to 12 join behind a random slot, and 13
        // to 19 make the unit leave its stack.
        const int op = pick(20);
        // Read before anything changes. Both branches use it, as only a unit that shares a stack
        // may be unlinked.
        const bool alone = model.stacks[static_cast<size_t>(model.stack_of(u))].size() == 1;
        if (op < 13) {
            // Join (or move) u into another stack behind any member; most
            // often into the biggest, so that stacks grow past the reach of
            // a short predecessor search.
            int after = pick(kSlots);
            if (op < 8) {
                // With equal sizes the earlier list wins. Any member of the chosen list may be the
                // one to join behind, so insertions happen all around the circle.
                size_t big = 0;
                for (size_t s = 1; s < model.stacks.size(); ++s)
                    if (model.stacks[s].size() > model.stacks[big].size()) big = s;
                const std::vector<int> &st = model.stacks[big];
                after = st[static_cast<size_t>(pick(static_cast<int>(st.size())))];
            }
            // A unit can't stand behind itself. The step is dropped with nothing changed, so there
            // is nothing to compare either.
            if (after == u) continue;
            // Holds every stack to 60 units. A move within a full stack is skipped too, since u is
            // still counted there.
            if (static_cast<int>(model.stacks[static_cast<size_t>(model.stack_of(after))].size()) >=
                kMaxStack)
                continue;
            // A unit is linked only while it stands alone, so a move is a leave followed by a
            // join. This also covers u and after sharing a stack: after stays behind, if need be
            // as a stack of one, and u joins it again.
            if (!alone) {
                call_c(kSite, UnlinkUnitFromStack, int16_t{kNation}, static_cast<int16_t>(u));
                model.unlink(u);
            }
            call_c(kSite, LinkUnitIntoStack, int16_t{kNation}, static_cast<int16_t>(u),
                   static_cast<int16_t>(after));
            model.link(u, after);
        } else if (!alone) {
            call_c(kSite, UnlinkUnitFromStack, int16_t{kNation}, static_cast<int16_t>(u));
            model.unlink(u);
        }
        model.drop_empty();
        // All 120 slots are checked and not just the ones touched, so damage to a neighbouring
        // stack is reported at the step that caused it.
        for (const auto &[slot, next] : model.links()) {
            ASSERT_EQ(g_units[kNation][slot].nextInStack(), next)
                << "slot " << slot << " after step " << step;
        }
        for (const std::vector<int> &st : model.stacks)
            biggest = std::max(biggest, static_cast<int>(st.size()));
    }
    // Guards the test itself: if the random steps only ever made small stacks, the comparisons
    // above would pass without trying long ones.
    EXPECT_GE(biggest, 40) << "the walk never reached stacks beyond the old search's reach";
}

TEST_F(StacksTest, UnlinkingFromAStackOfSixtyFindsThePredecessorAnywhere) {
    // Every position of a long stack: the game's search stopped after 31
    // links and left the predecessor pointing at the departed unit.
    constexpr int kSize = 60;
    // Each pass builds the circle 0, 1, ... 59 anew and takes out one unit. When 0 leaves, its
    // predecessor is 59, which must then link to 1.
    for (int leaving = 0; leaving < kSize; ++leaving) {
        use_slots(kSize);
        for (int u = 1; u < kSize; ++u)
            call_c(kSite, LinkUnitIntoStack, int16_t{kNation}, static_cast<int16_t>(u),
                   static_cast<int16_t>(u - 1));
        call_c(kSite, UnlinkUnitFromStack, int16_t{kNation}, static_cast<int16_t>(leaving));
        EXPECT_EQ(g_units[kNation][leaving].nextInStack(), 0xFF);
        // The walk has to begin at a unit that stayed: slot 0, or slot 1 when 0 is the one that
        // left.
        const int start = leaving == 0 ? 1 : 0;
        const std::vector<int16_t> order = stack_order(kNation, start);
        // A predecessor still pointing at the departed unit would break the walk short or lead it
        // astray, so the length is tested before the members.
        ASSERT_EQ(order.size(), static_cast<size_t>(kSize - 1)) << "leaving " << leaving;
        EXPECT_EQ(std::count(order.begin(), order.end(), leaving), 0);
        EXPECT_EQ(g_units[kNation][order.back()].nextInStack(), start) << "the circle is closed";
    }
}

TEST_F(StacksTest, CreatedAndDeletedUnitsKeepTheSquaresStacksWhole) {
    // Units made, moved between squares and deleted through the map's
    // occupancy: each square's units form one circle, and the square knows
    // whether units stand on it.
    constexpr int kSquares = 4;
    const int kType = first_of_domain(kLand);
    std::mt19937 rng(6302);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    std::map<int, int> square_of;  // slot -> square index
    g_silentUnitUpdates = 1;
    for (int step = 0; step < 2500; ++step) {
        // Values 0 to 4 create a unit, 5 to 7 delete one and 8 or 9 move one. At 110 units a
        // create value falls through to the second branch and deletes instead, which keeps the
        // number bounded and lets the test demand that every creation succeeds. With no units
        // left, values from 5 up do nothing.
        const int op = pick(10);
        const int sq = pick(kSquares);
        // The squares lie at x 10, 12, 14 and 16 in one row, so no two of them touch.
        const int x = 10 + 2 * sq;
        const int y = 20;
        if (op < 5 && square_of.size() < 110) {
            const int16_t u =
                call_c(kSite, CreateUnit, int16_t{kNation}, static_cast<int16_t>(kType),
                       static_cast<int16_t>(x), static_cast<int16_t>(y));
            ASSERT_NE(u, -1);
            square_of[u] = sq;
        } else if (!square_of.empty()) {
            auto it = square_of.begin();
            std::advance(it, pick(static_cast<int>(square_of.size())));
            // The slot is copied out of the map entry because the entry is erased after a
            // deletion.
            const int16_t u = static_cast<int16_t>(it->first);
            const UnitRecord r = g_units[kNation][u];
            if (op < 8) {
                call_c(kSite, DeleteUnit, int16_t{kNation}, u);
                square_of.erase(it);
            } else {
                // A move: off its square, onto the next one.
                // A move as the unit turn makes it: off its square, onto the
                // next, and only then its new place in its record.
                call_c(kSite, RemoveUnitFromTile, int16_t{kNation}, u, int16_t{r.x()},
                       int16_t{r.y()});
                // The last square leads back to the first: (3 + 1) % 4 is 0. The removal above
                // took the old place from the record, so the record's x may change only after both
                // calls.
                const int to = (it->second + 1) % kSquares;
                call_c(kSite, AddUnitToTile, int16_t{kNation}, u, static_cast<int16_t>(10 + 2 * to),
                       int16_t{r.y()});
                r.x() = static_cast<uint8_t>(10 + 2 * to);
                it->second = to;
            }
        }
        for (int s = 0; s < kSquares; ++s) {
            std::vector<int16_t> members;
            for (const auto &[slot, at] : square_of)
                if (at == s) members.push_back(static_cast<int16_t>(slot));
            const int x = 10 + 2 * s;
            // Bit 0x08 of the occupancy must be set exactly when the model has a unit on the
            // square. An emptied square has to lose it as well.
            ASSERT_EQ((occupancy(x, 20) & 0x08) != 0, !members.empty()) << "step " << step;
            if (members.empty()) continue;
            // The map hands out its slots in rising order, so members is already sorted. Sorting
            // the walk compares who is in the circle and leaves the link order out of it.
            std::vector<int16_t> order = stack_order(kNation, members.front());
            std::sort(order.begin(), order.end());
            ASSERT_EQ(order, members) << "square " << s << " after step " << step;
            // Entering the circle at another member must reach just as many units; a link that
            // skipped someone would show here.
            ASSERT_EQ(stack_order(kNation, members.back()).size(), members.size());
        }
    }
}

TEST_F(StacksTest, WalksSeeTheFirstTenMembersInLinkOrder) {
    const int kType = first_of_domain(kLand);
    const std::vector<int16_t> slots = place_stack(
        kNation,
        {kType, kType, kType, kType, kType, kType, kType, kType, kType, kType, kType, kType}, 30,
        30);
    // Mode 2 adds one for each member visited, so for twelve units the sum shows directly that the
    // walk stops at ten.
    EXPECT_EQ(call_c(kSite, SumStackStat, int16_t{kNation}, slots[0], int16_t{2}), 10);
    // Counting from another member: the walk starts there.
    const std::vector<int16_t> order = stack_order(kNation, slots[5]);
    ASSERT_EQ(order.size(), 12u);
    EXPECT_EQ(call_c(kSite, CountStackUnitsOfType, int16_t{kNation}, slots[5],
                     static_cast<int16_t>(kType)),
              10);
    // Deleting through the walk takes exactly the first ten.
    call_c(kSite, ForEachUnitInStack, int16_t{kNation}, slots[5], FR_DeleteUnit.address);
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(g_units[kNation][order[i]].type() == 0xFF, i < 10) << "member " << i;
    // The last two of the twelve are left and must form a closed circle of their own.
    EXPECT_EQ(stack_order(kNation, order[10]), (std::vector<int16_t>{order[10], order[11]}));
}

TEST_F(StacksTest, StackSumsAndCountsByMode) {
    const int fighter = first_of_domain(kAir);
    const int settler = 0;
    // A land type of role 2, the role that mode 4 and the count by role look for.
    const int defender = first_type([](int t) {
        return unit_value(t, UnitField::kDomain) == kLand && unit_value(t, UnitField::kRole) == 2;
    });
    ASSERT_GE(defender, 0);
    const std::vector<int> types = {settler, defender, fighter, defender};
    std::vector<int16_t> slots;
    for (int t : types) slots.push_back(place(kNation, t, 40, 10));
    // Expected sums come from the same unit table the game reads, so the test checks the adding
    // and not particular table values.
    auto sum = [&](UnitField f) {
        int total = 0;
        for (int t : types) total += unit_value(t, f);
        return total;
    };
    struct Case {
        int16_t mode;
        int want;
    };
    // Mode 2 counts the four members, and mode 7 stands for a mode that sums nothing and gives 0.
    const Case cases[] = {
        {0, sum(UnitField::kCost)},
        {1, sum(UnitField::kDefence)},
        {2, 4},
        {3, sum(UnitField::kAttack)},
        {7, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(call_c(kSite, SumStackStat, int16_t{kNation}, slots[0], c.mode), c.want)
            << "mode " << c.mode;
    // Mode 4: the role-2 members with a lower slot than the starting unit.
    EXPECT_EQ(call_c(kSite, SumStackStat, int16_t{kNation}, slots[3], int16_t{4}), 1);
    EXPECT_EQ(call_c(kSite, SumStackStat, int16_t{kNation}, slots[0], int16_t{4}), 0);
    EXPECT_EQ(call_c(kSite, CountStackUnitsOfType, int16_t{kNation}, slots[2],
                     static_cast<int16_t>(defender)),
              2);
    // The two defenders are certain. The settler and the fighter each add one if the table gives
    // their type role 2 as well.
    EXPECT_EQ(call_c(kSite, CountStackUnitsWithRole, int16_t{kNation}, slots[2], int16_t{2}),
              2 + (unit_value(settler, UnitField::kRole) == 2) +
                  (unit_value(fighter, UnitField::kRole) == 2));
}

TEST_F(StacksTest, FreeCargoSpaceCountsTransportsAgainstLandUnitsOnly) {
    const int transport = first_type([](int t) {
        return unit_value(t, UnitField::kRole) == 5 && unit_value(t, UnitField::kCapacity) > 0;
    });
    const int fighter = first_of_domain(kAir);
    const int land = first_of_domain(kLand);
    ASSERT_GE(transport, 0);
    const int capacity = unit_value(transport, UnitField::kCapacity);
    fill_terrain(50, 40, 52, 42, kOcean);
    const int16_t ship = place(kNation, transport, 51, 41);
    for (int i = 0; i < 3; ++i) place(kNation, land, 51, 41);
    place(kNation, fighter, 51, 41);
    // The three land units each take one place, while the fighter on the same square takes none.
    EXPECT_EQ(call_c(kSite, GetStackFreeCargoSpace, int16_t{kNation}, ship), capacity - 3);
    // A second transport adds its capacity; a stack without one is negative.
    place(kNation, transport, 51, 41);
    EXPECT_EQ(call_c(kSite, GetStackFreeCargoSpace, int16_t{kNation}, ship), 2 * capacity - 3);
    const int16_t walker = place(kNation, land, 20, 20);
    place(kNation, land, 20, 20);
    // The result is signed and not held at zero: no capacity less two land units is -2.
    EXPECT_EQ(call_c(kSite, GetStackFreeCargoSpace, int16_t{kNation}, walker), -2);
}

// The defender rating written out: sea and air units defence x 16; land
// units defence x terrain factor x 8, x 3 fortified, x 2 not; veterans half
// again; land and air units aboard a ship on the ocean are not rated.
int rating(int type, uint8_t flags, int terrain) {
    const int domain = UnitsTest::unit_value(type, UnitField::kDomain);
    const int defence = UnitsTest::unit_value(type, UnitField::kDefence);
    // The mark -2 lies below both bars the tests use, -1 and 0, so an unrated unit can't be
    // mistaken for one whose rating is 0.
    if (terrain == 10 && domain != kSea) return -2;
    // Each product is cut to 16 bits as it is made, so a large one would wrap at that step.
    // Unfortified land units on terrain of factor 1 come out level with ships and planes of the
    // same defence: 8 x 2 is 16.
    int r = domain != kLand
                ? static_cast<int16_t>(defence * 16)
                : static_cast<int16_t>(defence * UnitsTest::terrain_defence(terrain) * 8);
    if (domain == kLand) r = static_cast<int16_t>(r * ((flags & kFortified) != 0 ? 3 : 2));
    // The veteran's half is taken after the fortified factor, so it grows with it: 144 becomes
    // 216.
    if ((flags & kVeteran) != 0) r = static_cast<int16_t>(r + r / 2);
    return r;
}

// The member the walk from start chooses, bar the starting rating.
int16_t model_choice(const std::vector<int16_t> &order, int terrain, int16_t keep, int bar) {
    // The unit in keep is the answer when nobody beats the bar, even if it isn't rated itself.
    int16_t best = keep;
    int best_rating = bar;
    // Stops at ten members like the game's walks, so a stronger unit further along the circle is
    // never chosen.
    for (size_t i = 0; i < order.size() && i < 10; ++i) {
        const UnitRecord u = g_units[kNation][order[i]];
        const int r = rating(u.type(), u.flags(), terrain);
        // Only a strictly higher rating replaces the choice, so the first of equals stays. With a
        // bar of -1 a rating of 0 can win; with a bar of 0 it can't.
        if (r != -2 && r > best_rating) {
            best_rating = r;
            best = order[i];
        }
    }
    return best;
}

TEST_F(StacksTest, TheBestDefenderOfMixedStacksFollowsTheRating) {
    std::mt19937 rng(6303);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    const uint8_t flag_choices[] = {0, kFortified, kVeteran, kFortified | kVeteran, kSentry};
    int aboard = 0;
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(trial);
        // Each of the 300 trials gets its own square: x runs from 5 to 64, and y steps by 3 from 5
        // to 17.
        const int x = 5 + trial % 60;
        const int y = 5 + (trial / 60) * 3;
        const int terrain = pick(12);
        set_terrain(x, y, terrain);
        // Sizes run from 1 to 14, so some stacks are longer than the ten members a walk sees and
        // the choice then depends on where it starts.
        const int size = 1 + pick(14);
        std::vector<int16_t> slots;
        for (int i = 0; i < size; ++i) {
            int type = pick(kTypes);
            // On the ocean most members are ships or their cargo.
            slots.push_back(place(kNation, type, x, y, flag_choices[pick(5)]));
        }
        const int16_t start = slots[static_cast<size_t>(pick(size))];
        const std::vector<int16_t> order = stack_order(kNation, start);
        ASSERT_EQ(order.size(), slots.size());
        const int16_t in_stack = call_c(kSite, FindBestDefenderInStack, int16_t{kNation}, start);
        // A lone unit is its own answer without being rated, which matters on the ocean, where it
        // might not be rated at all.
        const int16_t want = size == 1 ? start : model_choice(order, terrain, start, -1);
        EXPECT_EQ(in_stack, want);
        if (terrain == kOcean && want == start && size > 1) ++aboard;
        // On the square: the same walk from the lowest slot, a bar of 0, and
        // the same answer whichever member is given.
        const int16_t lowest = *std::min_element(slots.begin(), slots.end());
        // The walk begins at the lowest slot, yet the unit kept when nobody beats the bar is still
        // the one given, not the lowest.
        const int16_t want_square =
            size == 1 ? start : model_choice(stack_order(kNation, lowest), terrain, start, 0);
        EXPECT_EQ(call_c(kSite, FindBestDefenderOnSquare, int16_t{kNation}, start), want_square);
        // Frees the slots again; up to 14 units in each of 300 trials would otherwise pile up in
        // one nation's records.
        remove_all_units();
    }
    EXPECT_GT(aboard, 0) << "no stack on the ocean without a rated member";
}

TEST_F(StacksTest, DefenderRatingCases) {
    // Terrain of factor 3, a land type of defence 2, and a sea type.
    const int terrain = first_type([](int t) { return t < kOcean && terrain_defence(t) == 3; });
    const int land2 = first_type([](int t) {
        return unit_value(t, UnitField::kDomain) == kLand &&
               unit_value(t, UnitField::kDefence) == 2;
    });
    ASSERT_GE(terrain, 0);
    ASSERT_GE(land2, 0);
    set_terrain(60, 30, terrain);
    // A lone weak unit first, then the fortified veteran: 2 x 3 x 8 x 3 = 144, + 72.
    const int16_t first = place(kNation, land2, 60, 30);
    const int16_t vet = place(kNation, land2, 60, 30, kFortified | kVeteran);
    EXPECT_EQ(rating(land2, kFortified | kVeteran, terrain), 216);
    EXPECT_EQ(call_c(kSite, FindBestDefenderInStack, int16_t{kNation}, first), vet);
    // The search leaves the winner's rating in this global, so the number can be checked as well
    // as the choice. The first unit, not fortified, reaches only 2 x 3 x 8 x 2 = 96.
    EXPECT_EQ(g_bestDefenderRating, 216);
    // Equal ratings: the first met in link order from the starting member.
    const int16_t twin = place(kNation, land2, 60, 30, kFortified | kVeteran);
    const std::vector<int16_t> order = stack_order(kNation, twin);
    // The walk begins with the starting member, so here it meets twin before vet, and the equal
    // rating of vet doesn't displace it.
    const int16_t first_met =
        *std::find_if(order.begin(), order.end(), [&](int16_t u) { return u == vet || u == twin; });
    EXPECT_EQ(call_c(kSite, FindBestDefenderInStack, int16_t{kNation}, twin), first_met);
}

TEST_F(StacksTest, OnTheOceanOnlyShipsDefendAndCargoAloneGivesTheStart) {
    const int transport = first_type([](int t) {
        return unit_value(t, UnitField::kRole) == 5 && unit_value(t, UnitField::kDomain) == kSea;
    });
    const int land = first_of_domain(kLand);
    const int fighter = first_of_domain(kAir);
    // Two ocean columns: the square at x 30 gets a ship with its cargo, the one at x 31 gets cargo
    // and no ship.
    fill_terrain(30, 40, 31, 41, kOcean);
    // Fortified and veteran, so on land it would have a high rating; the plain ship must still be
    // chosen over it.
    const int16_t cargo = place(kNation, land, 30, 40, kFortified | kVeteran);
    const int16_t plane = place(kNation, fighter, 30, 40, kVeteran);
    const int16_t ship = place(kNation, transport, 30, 40);
    EXPECT_EQ(call_c(kSite, FindBestDefenderInStack, int16_t{kNation}, cargo), ship);
    EXPECT_EQ(call_c(kSite, FindBestDefenderInStack, int16_t{kNation}, plane), ship);
    // Cargo alone on the ocean: nobody is rated and the starting unit answers.
    const int16_t swimmer = place(kNation, land, 31, 41, kFortified | kVeteran);
    const int16_t glider = place(kNation, fighter, 31, 41, kVeteran);
    EXPECT_EQ(call_c(kSite, FindBestDefenderInStack, int16_t{kNation}, glider), glider);
    EXPECT_EQ(call_c(kSite, FindBestDefenderInStack, int16_t{kNation}, swimmer), swimmer);
    // The search over the square also falls back to the unit it was given and not to the member
    // its walk starts from.
    EXPECT_EQ(call_c(kSite, FindBestDefenderOnSquare, int16_t{kNation}, glider), glider);
}

TEST_F(StacksTest, WakingAUnitClearsItsOrdersAndRestoresRestingMoves) {
    const int land = first_of_domain(kLand);
    // Moves are kept in thirds, three to each move of the type. A full value is thus a multiple of
    // 3 and can't be confused with the 1 the cases start from.
    const int moves = unit_value(land, UnitField::kMoves) * 3;
    struct Case {
        uint8_t flags;
        uint8_t work;
        uint8_t want_flags;
        int want_moves;
        uint8_t want_work;
    };
    // A sentry, a fortified unit and a worker get full moves; a unit still fortifying or without
    // orders keeps its 1. The work counter is zeroed only for the two work orders. Bits that
    // aren't orders, 0x20 and 0x10, stay set.
    const Case cases[] = {
        {kFortifying, 5, 0, 1, 5},  // only fortifying: keeps its moves
        {kSentry, 5, 0, moves, 5},  // sentry
        {kFortified | kVeteran, 5, kVeteran, moves, 5},
        {0x40 | 0x10, 7, 0x10, moves, 0},  // irrigating, sent by the computer
        {0x82, 3, 0, moves, 0},            // cleaning pollution
        {0, 9, 0, 1, 9},                   // nothing to wake from
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.flags));
        const int16_t u = place(kNation, land, 12, 12, c.flags);
        // This is a view of the unit's record and not a copy, so values set through it reach the
        // game, and reads after the call show what the game changed.
        const UnitRecord r = g_units[kNation][u];
        r.movesLeft() = 1;
        r.rangeOrWork() = c.work;
        // Every case starts with a goto, as waking must drop it even from a unit with no order
        // flags.
        r.gotoX() = 33;
        call_c(kSite, WakeUnitClearOrders, int16_t{kNation}, u);
        EXPECT_EQ(r.flags(), c.want_flags);
        EXPECT_EQ(r.movesLeft(), c.want_moves);
        EXPECT_EQ(r.rangeOrWork(), c.want_work);
        EXPECT_EQ(r.gotoX(), 0xFF);
        EXPECT_TRUE(calls_of({"DrawUnit"}).empty()) << "not the human's";
        call_c(kSite, DeleteUnit, int16_t{kNation}, u);
    }
    const int16_t mine = place(kHuman, land, 14, 12, kSentry);
    call_c(kSite, WakeUnitClearOrders, int16_t{kHuman}, mine);
    EXPECT_EQ(calls_of({"DrawUnit"}),
              (std::vector<GameCall>{{"DrawUnit", {kHuman, static_cast<uint32_t>(mine)}}}));
}

TEST_F(StacksTest, CargoWakesWithFullMovesAndSentriesAboardStayAsleep) {
    const int land = first_of_domain(kLand);
    const int fighter = first_of_domain(kAir);
    const int transport = first_type([](int t) {
        return unit_value(t, UnitField::kRole) == 5 && unit_value(t, UnitField::kDomain) == kSea;
    });
    fill_terrain(20, 45, 21, 46, kOcean);
    const int16_t ship = place(kNation, transport, 20, 45);
    const int16_t soldier = place(kNation, land, 20, 45, kSentry);
    const int16_t plane = place(kNation, fighter, 20, 45, kSentry);
    // With no moves left at the start, any moves given back by a callback can be seen.
    for (int16_t u : {ship, soldier, plane}) g_units[kNation][u].movesLeft() = 0;
    call_c(kSite, ForEachUnitInStack, int16_t{kNation}, ship,
           FR_WakeSentryUnlessCarriedCallback.address);
    EXPECT_EQ(g_units[kNation][soldier].flags(), kSentry) << "aboard on the ocean";
    EXPECT_EQ(g_units[kNation][plane].flags(), 0);
    // Puts the plane back on sentry so that the second callback finds both passengers asleep. The
    // ship gets a goto but no sentry flag, to show that its goto is dropped while its moves stay
    // at 0.
    g_units[kNation][plane].flags() = kSentry;
    g_units[kNation][ship].gotoX() = 3;
    call_c(kSite, ForEachUnitInStack, int16_t{kNation}, ship, FR_ActivateCargoUnitCallback.address);
    EXPECT_EQ(g_units[kNation][soldier].flags(), 0);
    EXPECT_EQ(g_units[kNation][soldier].movesLeft(), unit_value(land, UnitField::kMoves) * 3);
    // A plane gets its range back as well, stored as one less than the type's value.
    EXPECT_EQ(g_units[kNation][plane].rangeOrWork(), unit_value(fighter, UnitField::kRange) - 1);
    EXPECT_EQ(g_units[kNation][ship].movesLeft(), 0) << "not a sentry";
    for (int16_t u : {ship, soldier, plane}) {
        EXPECT_EQ(g_units[kNation][u].gotoX(), 0xFF);
        EXPECT_EQ(g_units[kNation][u].lastDirection(), 0xFF);
    }
}

TEST_F(StacksTest, TheCallbacksActOnTheirDomainOnly) {
    const int land = first_of_domain(kLand);
    const int plane = first_of_domain(kAir);
    const int ship = first_type([](int t) {
        return unit_value(t, UnitField::kDomain) == kSea &&
               unit_value(t, UnitField::kCapacity) == 0;
    });
    ASSERT_GE(ship, 0);
    struct Case {
        uint32_t callback;
        bool deletes;
        std::vector<int> touched;  // the domains it acts on
    };
    const Case cases[] = {
        {FR_DeleteLandUnitCallback.address, true, {kLand}},
        {FR_DeleteNonLandUnitCallback.address, true, {kAir, kSea}},
        {FR_DeleteAirUnitCallback.address, true, {kAir}},
        {FR_WakeShipCallback.address, false, {kSea}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.callback);
        remove_all_units();
        // The types are placed in the order of the domains array below, which pairs slots[i] with
        // domains[i]. All start as sentries, so a woken unit shows as flags 0 and one left alone
        // keeps its flag.
        const std::vector<int16_t> slots =
            place_stack(kNation, {land, plane, ship}, 33, 33, kSentry);
        call_c(kSite, ForEachUnitInStack, int16_t{kNation}, slots[0], c.callback);
        const int domains[] = {kLand, kAir, kSea};
        for (int i = 0; i < 3; ++i) {
            const bool touched = std::count(c.touched.begin(), c.touched.end(), domains[i]) != 0;
            const UnitRecord r = g_units[kNation][slots[static_cast<size_t>(i)]];
            // Comparing with touched tests both sides: the named domains must be deleted or woken,
            // and the others must be left as they were.
            if (c.deletes)
                EXPECT_EQ(r.type() == 0xFF, touched) << "domain " << domains[i];
            else
                EXPECT_EQ(r.flags() == 0, touched) << "domain " << domains[i];
        }
    }
}

TEST_F(StacksTest, SquaresOnTheViewsOuterEdgeAreRecentred) {
    struct Case {
        int16_t left, top, cols, rows, x, y;
        bool recentred;
    };
    // The map is 80 columns round, so a view from 70 with 16 columns ends at 85, which is column
    // 5. The view from 64 ends at 79 and just reaches the seam without crossing it. Rows run from
    // 10 to 21 and don't wrap in these cases.
    const Case cases[] = {
        // Columns 70..85 across the seam: 71..79 and 0..4 are inside.
        {70, 10, 16, 12, 71, 15, false},
        {70, 10, 16, 12, 79, 15, false},
        {70, 10, 16, 12, 0, 15, false},
        {70, 10, 16, 12, 4, 15, false},
        {70, 10, 16, 12, 70, 15, true},
        {70, 10, 16, 12, 5, 15, true},
        // Not across the seam: the first and last column and row are outside.
        {20, 10, 16, 12, 21, 11, false},
        {20, 10, 16, 12, 34, 20, false},
        {20, 10, 16, 12, 20, 15, true},
        {20, 10, 16, 12, 35, 15, true},
        {20, 10, 16, 12, 25, 10, true},
        {20, 10, 16, 12, 25, 21, true},
        {64, 0, 16, 12, 79, 5, true},
        {64, 0, 16, 12, 78, 5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.left << "+" << c.cols << " (" << c.x << ", " << c.y << ")");
        g_mapViewLeft = c.left;
        g_mapViewTop = c.top;
        g_mapViewCols = c.cols;
        g_mapViewRows = c.rows;
        // Clears the recorded calls so that the count below belongs to this case alone.
        forget_calls();
        call_c(kSite, EnsureSquareInMapView, int16_t{kHuman}, c.x, c.y);
        EXPECT_EQ(calls_of({"CenterMapViewOn"}).size(), c.recentred ? 1u : 0u);
    }
}

}  // namespace stacks_test_cpp
