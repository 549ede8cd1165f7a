// The spaceship's model: which parts are linked, the figures of prepared
// ships, the launch, and where the computer and the human put a new part.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "tests/game/reports/spaceship_kit.h"

using namespace gv;

namespace spaceship_model_test_cpp {

constexpr int16_t kYear = 1910;
constexpr int16_t kCodes = 10;
constexpr uint16_t kShowOthers = 0x20;

class SpaceshipModelTest : public SpaceshipKit {
  protected:
    void SetUp() override {
        SpaceshipKit::SetUp();
        g_gameYear = kYear;
    }
    // The first-section structure: every part of the first section touches it.
    static void first_structure(int16_t nation) {
        for (int16_t i = 0; i < first_section(); ++i)
            if (slots()[size_t(i)].code < 3) place(nation, i);
    }
    // n parts of the code, in the first free slots of that code.
    static void parts(int16_t nation, int16_t code, int n) {
        for (int16_t i : slots_of(code)) {
            if (n == 0) return;
            const Slot s = slots()[size_t(i)];
            if (cell(nation, s.column, s.row) != 0xFF) continue;
            place(nation, i);
            --n;
        }
        ASSERT_EQ(n, 0) << "not enough slots of code " << code;
    }
    static std::vector<int16_t> counts() {
        std::vector<int16_t> v;
        for (int k = 0; k < kCodes; ++k) v.push_back(g_spaceshipPartCounts[k]);
        return v;
    }
    int count(const std::string &name) const {
        const std::vector<std::string> names = call_names();
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
    static int16_t mass_of(const std::vector<int16_t> &c) {
        int16_t m = 0;
        for (int16_t k = 0; k < kCodes; ++k) m = static_cast<int16_t>(m + c[size_t(k)] * weight(k));
        return m;
    }
};

// Prepared ships: their linked parts give the success chance before the
// flight's penalty (life support counts only on a shown ship), the flight
// time in tenths of a year gives the arrival year and costs a point per
// tenth of a year beyond 15 years.
TEST_F(SpaceshipModelTest, ThePreparedShipsFiguresAreTheTexts) {
    struct Case {
        const char *name;
        bool structure;  // the first section's structure
        std::vector<std::pair<int16_t, int>> parts;
        bool shown;
        int16_t support_energy;  // P before the flight's penalty
    };
    const Case cases[] = {
        {"no parts", false, {}, false, 0},
        {"one of each module, shown", true, {{3, 2}, {4, 4}, {6, 1}, {7, 1}, {8, 1}}, true, 100},
        {"one of each module, hidden", true, {{3, 2}, {4, 4}, {6, 1}, {7, 1}, {8, 1}}, false, 100},
        // Support 50, energy 200 / 3 = 66: 50 x 66 / 100.
        {"two habitats, shown", true, {{3, 2}, {4, 4}, {6, 2}, {7, 1}, {8, 1}}, true, 33},
        // Without life support: 0 when shown, fully supported when hidden.
        {"no life support, shown", true, {{3, 2}, {4, 4}, {6, 1}, {8, 1}}, true, 0},
        {"no life support, hidden", true, {{3, 2}, {4, 4}, {6, 1}, {8, 1}}, false, 100},
        // Energy 200 / 2 = 100 for one module and one support, capped.
        {"no energy", true, {{3, 1}, {4, 1}, {6, 1}, {7, 1}}, false, 0},
        {"no drive", true, {{6, 1}, {7, 1}, {8, 1}}, false, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int16_t n = c.shown ? kHuman : kComputer;
        call_c(kSite, ResetSpaceship, n);
        if (c.structure) first_structure(n);
        std::vector<int16_t> want(kCodes, 0);
        if (c.structure)
            for (int16_t i = 0; i < first_section(); ++i)
                if (slots()[size_t(i)].code < 3) ++want[size_t(slots()[size_t(i)].code)];
        for (const auto &[code, k] : c.parts) {
            parts(n, code, k);
            want[size_t(code)] = static_cast<int16_t>(want[size_t(code)] + k);
        }
        g_spaceshipViewZan = n;
        call_c(kSite, OpenSpaceshipScreen);
        const int16_t success = evaluate(n);
        call_c(kSite, CloseSpaceshipScreen);
        EXPECT_EQ(counts(), want);
        const int16_t mass = mass_of(want);
        const int16_t thrust = std::min<int16_t>(int16_t(10 * want[3]), int16_t(10 * want[4]));
        const int16_t flight = static_cast<int16_t>(mass * 50 / (thrust + 1));
        const int16_t penalty = flight > 150 ? static_cast<int16_t>((flight - 150) / 10) : 0;
        EXPECT_EQ(success, std::clamp<int16_t>(int16_t(c.support_energy - penalty), 0, 100))
            << "flight " << flight;
        EXPECT_EQ(g_spaceshipArrivalYear[n], kYear + flight / 10);
        EXPECT_EQ(g_spaceshipHabitation[n], want[6]);
        EXPECT_EQ(views.size(), c.shown ? 1u : 0u);
        views.clear();
    }
}

// A drive is linked through either of its two columns; a part touching no
// structure is not counted and, on a shown ship, framed on its footprint;
// structure needs no neighbour; a byte that names no part is an empty cell.
TEST_F(SpaceshipModelTest, PartsCountWhenTheyTouchStructure) {
    const int16_t drive = slots_of(3).front();
    const Slot d = slots()[size_t(drive)];
    // The structure slot right of the drive's second column.
    int16_t beside = -1;
    for (int16_t i = 0; i < int16_t(slots().size()); ++i)
        if (slots()[size_t(i)].column == d.column + 2 && slots()[size_t(i)].row == d.row &&
            slots()[size_t(i)].code < 3)
            beside = i;
    ASSERT_GE(beside, 0);

    place(kComputer, drive);
    evaluate(kComputer);
    EXPECT_EQ(g_spaceshipPartCounts[3], 0);
    place(kComputer, beside);
    evaluate(kComputer);
    EXPECT_EQ(g_spaceshipPartCounts[3], 1);
    EXPECT_EQ(g_spaceshipPartCounts[slots()[size_t(beside)].code], 1);

    // On the human's shown ship the lone drive is framed twice, in red.
    std::vector<std::vector<uint32_t>> frames;
    watch(FR_FrameRectDoubleDevice, {2, 2, 2, 2, 2}, [&](const uint32_t *a, int) {
        frames.push_back({a[0], a[1], a[2], a[3], a[4]});
    });
    place(kHuman, drive);
    g_spaceshipViewZan = kHuman;
    call_c(kSite, OpenSpaceshipScreen);
    evaluate(kHuman);
    call_c(kSite, CloseSpaceshipScreen);
    EXPECT_EQ(frames, (std::vector<std::vector<uint32_t>>{
                          {uint32_t(24 * d.column - 24), uint32_t(24 * d.row + 20), 48, 24, 4}}));

    // A cell holding no part code is empty: not counted, and a free slot.
    call_c(kSite, ResetSpaceship, kComputer);
    g_spaceshipGrid[kComputer][d.column * 12 + d.row] = 200;
    EXPECT_EQ(call_c(kSite, IsSpaceshipStructureAt, kComputer, d.column, d.row), 0);
    evaluate(kComputer);
    EXPECT_EQ(counts(), std::vector<int16_t>(kCodes, 0));
    EXPECT_EQ(call_c(kSite, AiPlaceSpaceshipPart, kComputer, int16_t{1}), 0);
    EXPECT_EQ(cell(kComputer, d.column, d.row), 3);
}

// A byte that names no part on a shown ship is drawn as an empty cell: no
// tile (its handle would lie beyond the ten part pictures) and no frame.
TEST_F(SpaceshipModelTest, AShownShipDrawsNoPictureForAByteThatNamesNoPart) {
    const Slot s = slots()[0];
    const int16_t x = static_cast<int16_t>(24 * s.column - 24);
    const int16_t y = static_cast<int16_t>(24 * s.row + 20);
    std::vector<std::pair<int16_t, int16_t>> tiles;
    watch(FR_DrawTile, {2, 4, 2, 2, 2}, [&](const uint32_t *a, int) {
        tiles.push_back({static_cast<int16_t>(a[2]), static_cast<int16_t>(a[3])});
    });
    watch(FR_FrameRectDoubleDevice, {2, 2, 2, 2, 2});
    first_structure(kHuman);
    g_spaceshipGrid[kHuman][s.column * 12 + s.row] = 200;
    g_spaceshipViewZan = kHuman;
    call_c(kSite, OpenSpaceshipScreen);
    evaluate(kHuman);
    call_c(kSite, CloseSpaceshipScreen);
    EXPECT_EQ(std::count(tiles.begin(), tiles.end(), std::pair{x, y}), 0);
    EXPECT_EQ(count("FrameRectDoubleDevice"), 0);
    EXPECT_EQ(g_spaceshipPartCounts[s.code], 8);  // the other eight of the spine
}

// A ship heavier than 655 (the game's parts never make one; the generator's
// weights keep a complete ship lighter by its rule, so the heavy part is
// weighed here in place): mass x 50 is cut to 16 bits as the game cuts it,
// the flight time comes out negative and the arrival year lies in the past;
// such a flight costs no success point.
TEST_F(SpaceshipModelTest, AShipTooHeavyForTheWordFliesIntoThePast) {
    constexpr int16_t kHeavyWeight = 100;
    g_spaceshipPartSprites[0][0] = kHeavyWeight;
    first_structure(kComputer);
    parts(kComputer, 3, 1);
    parts(kComputer, 4, 1);
    parts(kComputer, 8, 1);
    const int16_t success = evaluate(kComputer);
    std::vector<int16_t> c = counts();
    int32_t mass = 0;
    for (int16_t k = 0; k < kCodes; ++k) mass += c[size_t(k)] * (k == 0 ? kHeavyWeight : weight(k));
    ASSERT_GT(mass * 50, 32767);
    const int16_t cut = static_cast<int16_t>(static_cast<uint16_t>(mass * 50));
    const int16_t flight = static_cast<int16_t>(cut / (10 * 1 + 1));  // one drive, one tank
    ASSERT_LT(flight, 0);
    EXPECT_EQ(g_spaceshipArrivalYear[kComputer], kYear + flight / 10);
    EXPECT_LT(g_spaceshipArrivalYear[kComputer], kYear);
    EXPECT_EQ(success, 100);  // hidden: fully supported, the energy module alone
}

TEST_F(SpaceshipModelTest, StructureLiesOnTheGridOnly) {
    place(kComputer, 0);
    const Slot s = slots()[0];
    struct Case {
        int16_t column, row, want;
    };
    const Case cases[] = {{s.column, s.row, 1}, {-1, 0, 0}, {15, 0, 0},
                          {0, -1, 0},           {0, 12, 0}, {int16_t(s.column + 1), s.row, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(call_c(kSite, IsSpaceshipStructureAt, kComputer, c.column, c.row), c.want)
            << c.column << "," << c.row;
}

// A computer ship not shown: no window, no cursor, no waiting.
TEST_F(SpaceshipModelTest, AHiddenShipOpensNothing) {
    watch(FR_GR_DialogOpen, {2, 2, 4});
    watch(FR_SetGameCursor, {2});
    first_structure(kComputer);
    g_spaceshipViewZan = kComputer;
    call_c(kSite, OpenSpaceshipScreen);
    evaluate(kComputer);
    call_c(kSite, CloseSpaceshipScreen);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(pumps, 0);
    EXPECT_EQ(g_spaceshipPartCounts[0], 9);
}

// The arrival year is fixed at the launch; later parts change the rest.
TEST_F(SpaceshipModelTest, ALaunchedShipKeepsItsArrivalYear) {
    first_structure(kComputer);
    parts(kComputer, 3, 1);
    parts(kComputer, 4, 1);
    evaluate(kComputer);
    const int16_t arrival = g_spaceshipArrivalYear[kComputer];
    g_spaceshipFlags = static_cast<int16_t>(1 << kComputer);
    parts(kComputer, 6, 1);
    parts(kComputer, 8, 1);
    g_gameYear = kYear + 3;
    EXPECT_GT(evaluate(kComputer), 0);
    EXPECT_EQ(g_spaceshipArrivalYear[kComputer], arrival);
    EXPECT_EQ(g_spaceshipHabitation[kComputer], 1);
}

// ---- The computer's placement --------------------------------------------

TEST_F(SpaceshipModelTest, TheComputerFillsTheFirstFreeSlotOfTheKind) {
    const int16_t first_component =
        slots_of(3).front() < slots_of(4).front() ? slots_of(3).front() : slots_of(4).front();
    std::vector<int16_t> modules;
    for (int16_t code : {6, 7, 8})
        for (int16_t i : slots_of(code, first_section())) modules.push_back(i);
    const int16_t first_late_module = *std::min_element(modules.begin(), modules.end());
    struct Case {
        int16_t kind, slot;
    };
    for (const Case c : {Case{0, 0}, Case{1, first_component}, Case{2, first_late_module}}) {
        SCOPED_TRACE(c.kind);
        call_c(kSite, ResetSpaceship, kComputer);
        g_spaceshipFlags = 0;
        dialogs.clear();
        g_spaceshipSuccessPct = -5;
        EXPECT_EQ(call_c(kSite, AiPlaceSpaceshipPart, kComputer, c.kind), 0);
        const Slot s = slots()[size_t(c.slot)];
        EXPECT_EQ(cell(kComputer, s.column, s.row), s.code);
        EXPECT_EQ(g_spaceshipFlags, 1 << (kComputer + 8));
        EXPECT_EQ(g_spaceshipSuccessPct, 0);  // a lone part flies nowhere
        EXPECT_EQ(g_spaceshipViewZan, kComputer);
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0],
                  read_text(g_zanPluralNames[kComputer].addr) + fact_text("space.part_added"));
    }
}

// A structure part waits while a higher kind's slot lies four or more slots
// back and the nation can build that kind; a ship arriving soon, ahead of
// the human's, builds in the second section; with no slot of the kind or a
// higher one left nothing is placed for good.
TEST_F(SpaceshipModelTest, TheComputerWaitsForHigherPartsOrGivesUp) {
    // The first section's structure all placed: its components come next.
    first_structure(kComputer);
    const int16_t advance = g_improvementTypes[23].requiredAdvance();
    g_zanKnownAdvances[kComputer][advance / 16] = static_cast<int16_t>(1 << (advance % 16));
    EXPECT_EQ(call_c(kSite, AiPlaceSpaceshipPart, kComputer, int16_t{0}), 1);
    EXPECT_TRUE(dialogs.empty());
    // Without the advance it walks on to the second section's structure.
    g_zanKnownAdvances[kComputer][advance / 16] = 0;
    EXPECT_EQ(call_c(kSite, AiPlaceSpaceshipPart, kComputer, int16_t{0}), 0);
    const Slot late = slots()[size_t(first_section())];
    EXPECT_EQ(cell(kComputer, late.column, late.row), late.code);

    // Soon arriving: structure goes to the second section at once.
    call_c(kSite, ResetSpaceship, kOtherComputer);
    g_spaceshipArrivalYear[kOtherComputer] = kYear + 14;
    g_spaceshipArrivalYear[kHuman] = -1;
    EXPECT_EQ(call_c(kSite, AiPlaceSpaceshipPart, kOtherComputer, int16_t{0}), 0);
    EXPECT_EQ(cell(kOtherComputer, late.column, late.row), late.code);
    const Slot first = slots()[0];
    EXPECT_EQ(cell(kOtherComputer, first.column, first.row), 0xFF);
    // Not before the human's arrival, or too late: from the start.
    for (const auto &[own, human] : {std::pair{kYear + 14, kYear + 14}, {kYear + 15, -1}}) {
        call_c(kSite, ResetSpaceship, kOtherComputer);
        g_spaceshipArrivalYear[kOtherComputer] = static_cast<int16_t>(own);
        g_spaceshipArrivalYear[kHuman] = static_cast<int16_t>(human);
        EXPECT_EQ(call_c(kSite, AiPlaceSpaceshipPart, kOtherComputer, int16_t{0}), 0);
        EXPECT_EQ(cell(kOtherComputer, first.column, first.row), first.code);
    }

    // Every slot full: 2 for every kind.
    call_c(kSite, ResetSpaceship, kComputer);
    for (int16_t i = 0; i < int16_t(slots().size()); ++i) place(kComputer, i);
    for (int16_t kind : {0, 1, 2})
        EXPECT_EQ(call_c(kSite, AiPlaceSpaceshipPart, kComputer, kind), 2) << kind;
}

// A slot list that ends before its second section (damaged game data: the
// generator's list has both sections, so the end record is written in place
// here): the computer's module search starts at the list's end and finds
// nothing, instead of walking on beyond the end record.
TEST_F(SpaceshipModelTest, AShortSlotListLeavesNoModuleSlot) {
    const int16_t end = slots_of(6).front();  // the list ends before its first module
    ASSERT_LT(end, first_section());
    g_spaceshipLayout[end].column() = int8_t{-1};
    EXPECT_EQ(call_c(kSite, AiPlaceSpaceshipPart, kComputer, int16_t{2}), 2);
    for (int k = 0; k < 180; ++k) EXPECT_EQ(g_spaceshipGrid[kComputer][k], 0xFF) << k;
    EXPECT_TRUE(dialogs.empty());
    // Structure is still placed from the list's start.
    EXPECT_EQ(call_c(kSite, AiPlaceSpaceshipPart, kComputer, int16_t{0}), 0);
    EXPECT_EQ(cell(kComputer, slots()[0].column, slots()[0].row), slots()[0].code);
}

// ---- The human's placement ------------------------------------------------

// Structure goes to the section whose structure lags furthest behind its
// other parts; a section without a free structure slot is never taken.
TEST_F(SpaceshipModelTest, TheHumansStructureGoesWhereItLags) {
    const int16_t second = first_section();
    const int16_t late_module = slots_of(6, second).front();
    const int16_t early_drive = slots_of(3).front();
    struct Case {
        const char *name;
        std::vector<int16_t> placed;
        bool first_full;
        int16_t want;  // the slot, -1 none
    };
    const Case cases[] = {
        {"empty ship", {}, false, 0},
        {"second section further on", {early_drive, late_module}, false, second},
        {"first section's structure full", {}, true, second},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        call_c(kSite, ResetSpaceship, kHuman);
        for (int16_t i : c.placed) place(kHuman, i);
        if (c.first_full) first_structure(kHuman);
        std::vector<uint8_t> before;
        for (int k = 0; k < 180; ++k) before.push_back(g_spaceshipGrid[kHuman][k]);
        call_c(kSite, HumanPlaceSpaceshipPart, kHuman, int16_t{0});
        const Slot s = slots()[size_t(c.want)];
        EXPECT_EQ(cell(kHuman, s.column, s.row), s.code);
        int changed = 0;
        for (int k = 0; k < 180; ++k) changed += before[size_t(k)] != g_spaceshipGrid[kHuman][k];
        EXPECT_EQ(changed, 1);
    }
    // No structure slot left: nothing placed, the ship still shown twice.
    call_c(kSite, ResetSpaceship, kHuman);
    for (int16_t i = 0; i < int16_t(slots().size()); ++i)
        if (slots()[size_t(i)].code < 3) place(kHuman, i);
    views.clear();
    g_humanSpaceshipSuccessPct = -5;
    call_c(kSite, HumanPlaceSpaceshipPart, kHuman, int16_t{0});
    EXPECT_EQ(g_humanSpaceshipSuccessPct, 0);
    EXPECT_EQ(views.size(), 1u);  // the first view waits for the delay only
}

// The human's first part: every nation that has parts has its contact turn
// cleared; the human's part bit is set.
TEST_F(SpaceshipModelTest, TheHumansFirstPartClearsTheContactTurnsOfShipBuilders) {
    g_spaceshipFlags = static_cast<int16_t>(1 << (kComputer + 8));
    for (int16_t m = 0; m < 8; ++m) g_zanContactTurn[m] = 40;
    call_c(kSite, HumanPlaceSpaceshipPart, kHuman, int16_t{0});
    for (int16_t m = 0; m < 8; ++m) EXPECT_EQ(g_zanContactTurn[m], m == kComputer ? 0 : 40) << m;
    EXPECT_EQ(g_spaceshipFlags, (1 << (kComputer + 8)) | (1 << (kHuman + 8)));
    // Not on the second part.
    g_zanContactTurn[kComputer] = 40;
    call_c(kSite, HumanPlaceSpaceshipPart, kHuman, int16_t{0});
    EXPECT_EQ(g_zanContactTurn[kComputer], 40);
}

// A component or module of the player's choice goes to the first free slot
// of that part; a part without a free slot is marked in the menu and named
// (the part names' list entry of its code) and the menu asked again.
TEST_F(SpaceshipModelTest, TheHumanChoosesComponentsAndModules) {
    answers = {1};  // fuel
    call_c(kSite, HumanPlaceSpaceshipPart, kHuman, int16_t{1});
    const Slot fuel = slots()[size_t(slots_of(4).front())];
    EXPECT_EQ(cell(kHuman, fuel.column, fuel.row), 4);
    EXPECT_EQ(dialogs, std::vector<std::string>{fact_text("space.component_menu")});
    EXPECT_EQ(masks, std::vector<int16_t>{0});

    // Every drive slot taken: the drive is named and marked.
    for (int16_t i : slots_of(3)) place(kHuman, i);
    dialogs.clear();
    masks.clear();
    answers = {0, 0, 1};
    call_c(kSite, HumanPlaceSpaceshipPart, kHuman, int16_t{1});
    EXPECT_EQ(dialogs,
              (std::vector<std::string>{fact_text("space.component_menu"),
                                        fact_text("space.no_slot_before") + list_entry(150, 3) +
                                            fact_text("space.no_slot_after"),
                                        fact_text("space.component_menu")}));
    EXPECT_EQ(masks, (std::vector<int16_t>{0, 0, 1}));
    EXPECT_EQ(g_exhaustedPartTypes[0], 1);
    const Slot fuel2 = slots()[size_t(slots_of(4)[1])];
    EXPECT_EQ(cell(kHuman, fuel2.column, fuel2.row), 4);

    // A module: the third choice, energy.
    dialogs.clear();
    answers = {2};
    call_c(kSite, HumanPlaceSpaceshipPart, kHuman, int16_t{2});
    const Slot energy = slots()[size_t(slots_of(8).front())];
    EXPECT_EQ(cell(kHuman, energy.column, energy.row), 8);
    EXPECT_EQ(dialogs, std::vector<std::string>{fact_text("space.module_menu")});
}

// Both components exhausted: no menu; the ship is evaluated all the same.
TEST_F(SpaceshipModelTest, NoMenuWhenBothComponentsAreExhausted) {
    for (int16_t code : {3, 4})
        for (int16_t i : slots_of(code)) place(kHuman, i);
    g_exhaustedPartTypes[0] = 3;
    g_humanSpaceshipSuccessPct = -5;
    call_c(kSite, HumanPlaceSpaceshipPart, kHuman, int16_t{1});
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(g_humanSpaceshipSuccessPct, 0);
    EXPECT_EQ(g_spaceshipFlags, 0);  // no part placed
}

// A choice marked exhausted is offered again once its part has a free slot
// (the ship was lost and is begun anew).
TEST_F(SpaceshipModelTest, AnExhaustedChoiceComesBackWithAFreeSlot) {
    g_exhaustedPartTypes[1] = 0b101;
    answers = {0};
    call_c(kSite, HumanPlaceSpaceshipPart, kHuman, int16_t{2});
    EXPECT_EQ(masks, std::vector<int16_t>{0});
    EXPECT_EQ(g_exhaustedPartTypes[1], 0);
    const Slot s = slots()[size_t(slots_of(6).front())];
    EXPECT_EQ(cell(kHuman, s.column, s.row), 6);
}

// ---- The launch ------------------------------------------------------------

TEST_F(SpaceshipModelTest, TheLaunchIsAnnouncedWithTheArrivalYear) {
    g_spaceshipArrivalYear[kHuman] = kYear + 12;
    g_spaceshipFlags = static_cast<int16_t>(1 << (kHuman + 8));
    watch(FR_OpenSpaceshipScreen, {});
    call_c(kSite, LaunchSpaceship, kHuman);
    EXPECT_EQ(g_spaceshipFlags, (1 << (kHuman + 8)) | (1 << kHuman));
    EXPECT_EQ(g_spaceshipLaunchYear[kHuman], kYear);
    EXPECT_EQ(dialogs, std::vector<std::string>{
                           read_text(g_zanPluralNames[kHuman].addr) + fact_text("space.launched") +
                           fact_text("space.arrival_before") + std::to_string(kYear + 12) +
                           fact_text("space.arrival_after")});
    // The human's own ship is not shown again.
    EXPECT_EQ(count("OpenSpaceshipScreen"), 0);
    EXPECT_EQ(count("WaitForKeyOrClick"), 0);
}

// Another nation's launch is shown only with the option; the player is
// waited for either way.
TEST_F(SpaceshipModelTest, AComputersLaunchIsShownWithTheOption) {
    first_structure(kComputer);
    for (const bool option : {false, true}) {
        SCOPED_TRACE(option);
        g_gameOptions = static_cast<uint16_t>(option ? g_gameOptions | kShowOthers
                                                     : g_gameOptions & ~kShowOthers);
        g_spaceshipFlags = 0;
        views.clear();
        const int waits = count("WaitForKeyOrClick");
        call_c(kSite, LaunchSpaceship, kComputer);
        EXPECT_EQ(g_spaceshipViewZan, kComputer);
        EXPECT_EQ(views.size(), option ? 1u : 0u);
        EXPECT_EQ(count("WaitForKeyOrClick") - waits, 1);
        EXPECT_EQ(g_dialogDepth, 0);
    }
}

}  // namespace spaceship_model_test_cpp
