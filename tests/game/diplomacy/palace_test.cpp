// The palace: the score each improvement needs and the small palace's size,
// the pieces a section's slot cuts, the sections and styles a sequence of
// improvements builds (chosen by keys as the player would), the full view
// (a golden picture), the view's closing, and the small palace.
#include <map>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/kernel/kernel_global.h"
#include "tests/game/diplomacy/diplomacy_kit.h"
#include "tests/support/screen_png.h"

namespace palace_test_cpp {

using namespace gv;

// Indices 0 to 8 are the building sections from left to right with the centre at 4, and 9 to 11
// are the left, middle and right gardens. Level -1 marks a section not begun.
constexpr int kSections = 12;
using Palace = std::vector<int16_t>;

// The palace lives in globals, so SetUp puts back the new game's palace before each test. A test
// that needs another one calls set_palace first, then reads the globals after the call under test.
class PalaceTest : public DiplomacyKit {
  protected:
    void SetUp() override {
        DiplomacyKit::SetUp();
        name_nations();
        // A new game's palace: sections 3, 4 and 5 and the gardens at 0.
        set_palace({-1, -1, -1, 0, 0, 0, -1, -1, -1, 0, 0, 0}, Palace(kSections, 0));
    }

    // Both lists are indexed without a check, so each must hold at least kSections entries.
    static void set_palace(const Palace &levels, const Palace &styles) {
        for (int s = 0; s < kSections; ++s) {
            g_palaceSectionLevel[s] = levels[static_cast<size_t>(s)];
            g_palaceSectionVariant[s] = styles[static_cast<size_t>(s)];
        }
    }
    static Palace levels() {
        Palace out;
        for (int s = 0; s < kSections; ++s) out.push_back(g_palaceSectionLevel[s]);
        return out;
    }
    static Palace styles() {
        Palace out;
        for (int s = 0; s < kSections; ++s) out.push_back(g_palaceSectionVariant[s]);
        return out;
    }

    // The palace port's picture, with its colours.
    static IndexedPicture palace_picture() {
        const GrPort port{g_palacePort.addr};
        const int w = port.width(), h = port.height();
        // The handle is locked to get a readable address, and the pixels are copied out before the
        // unlock, so the returned picture doesn't depend on the port staying open.
        const uint32_t px = w16_GlobalLock(port.pixels());
        // A row in memory may be longer than the picture is wide. Stepping by rowBytes while
        // copying only w pixels drops any padding, which is why w is also the row length handed to
        // indexed_picture.
        const int stride = port.rowBytes();
        std::vector<uint8_t> out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) out.push_back(hp_rd8(px, y * stride + x));
        w16_GlobalUnlock(port.pixels());
        std::vector<uint8_t> palette(768);
        const uint32_t t = w16_GlobalLock(port.colorTable());
        // The port's colour table has 4 bytes per entry and the palette 3, so the fourth byte is
        // skipped. Entry 2, for example, goes from bytes 8 to 10 into palette bytes 6 to 8.
        for (int j = 0; j < 256; ++j)
            for (int i = 0; i < 3; ++i) palette[3 * j + i] = mem_rd8(fp_add(t, 4 * j + i));
        w16_GlobalUnlock(port.colorTable());
        return indexed_picture(out.data(), w, h, w, palette.data());
    }
};

TEST_F(PalaceTest, TheScoreEachImprovementNeedsAndTheSmallPalacesSize) {
    struct Threshold {
        int16_t difficulty, k, score;
    };
    // Zero and negative k all need a score of 1. A higher difficulty lowers the need: k 4 takes 36
    // at difficulty 0 but 11 at difficulty 5.
    for (const Threshold &c : std::vector<Threshold>{{0, -3, 1},
                                                     {0, -1, 1},
                                                     {0, 0, 1},
                                                     {0, 1, 4},
                                                     {0, 2, 11},
                                                     {0, 3, 22},
                                                     {0, 4, 36},
                                                     {5, 4, 11},
                                                     {2, 36, 1666}}) {
        // The difficulty reaches the function through this global, so it must be set before the
        // call.
        g_difficultyLevel = c.difficulty;
        EXPECT_EQ(call_c(kSite, GetPalaceImprovementThreshold, c.k), c.score)
            << c.difficulty << " " << c.k;
    }
    struct Size {
        int16_t score, size;
    };
    // The scores sit on both sides of each step (5 and 6, 15 and 16, 30 and 31, 50 and 51), so a
    // limit moved by one fails. A negative score counts as size 0.
    for (const Size &c : std::vector<Size>{{-40, 0},
                                           {0, 0},
                                           {5, 0},
                                           {6, 1},
                                           {15, 1},
                                           {16, 2},
                                           {30, 2},
                                           {31, 3},
                                           {50, 3},
                                           {51, 4}})
        EXPECT_EQ(call_c(kSite, GetPalaceSizeFromScore, c.score), c.size) << c.score;
}

TEST_F(PalaceTest, TheSlotsPiecesFollowTheSectionsClass) {
    struct Case {
        const char *what;
        Palace levels;
        int16_t s, mode;
        uint8_t left, right;
    };
    const Palace fresh = {-1, -1, -1, 0, 0, 0, -1, -1, -1, 0, 0, 0};
    // After the levels come the section, the mode, and the expected left and right pieces. The
    // outermost section has 3 as its left piece on the left side, or 4 as its right piece on the
    // right side. Mode matters for the inner edge: with the same levels, section 2 gets 0xFF there
    // in mode 1 and piece 1 in mode 0.
    const std::vector<Case> cases = {
        {"centre", fresh, 4, 1, 0, 0xFF},
        {"left end 3 at level 0", fresh, 3, 1, 3, 2},
        {"left end 3 at level 2", {-1, -1, -1, 2, 0, 0, -1, -1, -1, 0, 0, 0}, 3, 1, 3, 1},
        {"left end 2 in the view", {-1, -1, 1, 1, 0, 0, -1, -1, -1, 0, 0, 0}, 2, 1, 3, 0xFF},
        {"left end 2 choosing", {-1, -1, 1, 1, 0, 0, -1, -1, -1, 0, 0, 0}, 2, 0, 3, 1},
        {"middle 3 beside a lower 2 with 1 built",
         {-1, 1, 1, 2, 0, 0, -1, -1, -1, 0, 0, 0},
         3,
         1,
         2,
         2},
        {"middle 3 beside a lower end", {-1, -1, 1, 2, 0, 0, -1, -1, -1, 0, 0, 0}, 3, 1, 1, 2},
        {"middle 3 beside a higher 2", {-1, 1, 3, 2, 0, 0, -1, -1, -1, 0, 0, 0}, 3, 1, 1, 2},
        {"middle 5", {-1, -1, -1, 0, 0, 1, 1, -1, -1, 0, 0, 0}, 5, 1, 1, 2},
        {"right end 5", fresh, 5, 1, 1, 4},
        {"right end 6 in the view", {-1, -1, -1, 0, 0, 1, 1, -1, -1, 0, 0, 0}, 6, 1, 0xFF, 4},
        {"right end 6 choosing", {-1, -1, -1, 0, 0, 1, 1, -1, -1, 0, 0, 0}, 6, 0, 2, 4},
        {"right end 7 below 6", {-1, -1, -1, 0, 0, 1, 2, 1, -1, 0, 0, 0}, 7, 0, 1, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        set_palace(c.levels, Palace(kSections, 0));
        // Both bytes are reset so that a piece left by an earlier case can't pass for this one's
        // result. Where 0xFF is expected, the test holds whether the call writes it or leaves the
        // byte alone.
        g_palaceSlotPieceTypes[c.s][0] = 0xFF;
        g_palaceSlotPieceTypes[c.s][1] = 0xFF;
        call_c(kSite, ComputePalaceSlotPieces, c.s, c.mode);
        EXPECT_EQ(g_palaceSlotPieceTypes[c.s][0], c.left);
        EXPECT_EQ(g_palaceSlotPieceTypes[c.s][1], c.right);
    }
}

TEST_F(PalaceTest, ASequenceOfImprovementsBuildsSectionsAndStyles) {
    struct Step {
        const char *what;
        std::vector<int16_t> keys;  // the section, then the style
        Palace levels, styles;
    };
    // The steps share one palace, so each expected state builds on the one before and their order
    // matters. A style key is stored less one: '3' gives style 2. Key '1' first lands on section
    // 3, since 3 is still at level 0. Once 3 is at level 1, the same key lands on section 2, which
    // goes from -1 straight to 1. Garden keys work in either case and take no style key.
    const std::vector<Step> steps = {
        {"the centre in style 2",
         {'4', '2'},
         {-1, -1, -1, 0, 1, 0, -1, -1, -1, 0, 0, 0},
         {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"section 1 moves in to 3",
         {'1', '3'},
         {-1, -1, -1, 1, 1, 0, -1, -1, -1, 0, 0, 0},
         {0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"section 1 moves in to 2 beside a built 3",
         {'1', '1'},
         {-1, -1, 1, 1, 1, 0, -1, -1, -1, 0, 0, 0},
         {0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"8 and 9 wait, A is the left garden",
         {'8', '9', 'A'},
         {-1, -1, 1, 1, 1, 0, -1, -1, -1, 1, 0, 0},
         {0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"c the right garden",
         {'c'},
         {-1, -1, 1, 1, 1, 0, -1, -1, -1, 1, 0, 1},
         {0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"section 7 moves in to 5",
         {'7', '3'},
         {-1, -1, 1, 1, 1, 1, -1, -1, -1, 1, 0, 1},
         {0, 0, 0, 2, 1, 2, 0, 0, 0, 0, 0, 0}},
        {"a key that is no style waits",
         {'5', 'x', '2'},
         {-1, -1, 1, 1, 1, 2, -1, -1, -1, 1, 0, 1},
         {0, 0, 0, 2, 1, 1, 0, 0, 0, 0, 0, 0}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        // The keys are queued before the call because the improvement runs through its whole
        // choice in one go.
        wait_keys.assign(s.keys.begin(), s.keys.end());
        call_c(kSite, RunPalaceImprovement, int16_t{1});
        // An empty queue shows that the refused keys were read too, and that the choice went on to
        // the next key instead of ending.
        EXPECT_TRUE(wait_keys.empty());
        // All twelve levels and styles are compared, so a change to a section other than the
        // chosen one also fails.
        EXPECT_EQ(levels(), s.levels);
        EXPECT_EQ(styles(), s.styles);
        // The closing test below expects 0 in this same word after ClosePalaceView alone, so a
        // full run has to end with a different value.
        EXPECT_EQ(mem_rd16(fp_add(g_pScreenPort.get(), 16)), 1);
    }
}

TEST_F(PalaceTest, AFullSectionIsRefused) {
    set_palace({-1, 1, 2, 3, 4, 3, 2, 1, -1, 3, 0, 0}, Palace(kSections, 0));
    // The centre and the left garden are at their top: '4' and 'a' wait.
    wait_keys = {'4', 'a', 'b'};
    call_c(kSite, RunPalaceImprovement, int16_t{1});
    EXPECT_TRUE(wait_keys.empty());
    // Only entry 10 moves, from 0 to 1: the two refused keys changed nothing and didn't use up the
    // improvement.
    EXPECT_EQ(levels(), (Palace{-1, 1, 2, 3, 4, 3, 2, 1, -1, 3, 1, 0}));
}

TEST_F(PalaceTest, TheViewOfAGrownPalace) {
    // The mix covers building levels 1 to 4, all three styles, a different level in each garden,
    // unbuilt ends, and a section 6 lower than both its neighbours.
    set_palace({-1, 1, 2, 3, 4, 3, 1, 2, -1, 1, 2, 3}, {0, 0, 1, 2, 1, 0, 2, 1, 0, 0, 0, 0});
    call_c(kSite, OpenPalaceView, int16_t{0});
    // Without a window there may be no port to read, so the test stops here instead of going on to
    // the picture.
    ASSERT_NE(g_palaceWindow, 0u);
    // Opening the view must leave no sprite marked as loaded, even though the picture has been
    // drawn.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(g_palaceSpriteLoaded[i], 0u) << i;
    const IndexedPicture p = palace_picture();
    dump_test_picture("palace_view", p);
    EXPECT_TRUE(matches_golden(p, std::string(ZAN_DIPLOMACY_GOLDEN_DIR) + "/palace_view.png"));
    // The view is closed last because the picture is read from its port.
    call_c(kSite, ClosePalaceView);
}

TEST_F(PalaceTest, ClosingAViewThatDidNotOpenClosesNothing) {
    g_palaceWindow = 0u;
    watch(FR_GR_PortClose, {4});
    watch(FR_GR_DialogClose, {4});
    // Starting from a value other than 0 shows that the call itself clears the word, even with no
    // window to close.
    mem_wr16(fp_add(g_pScreenPort.get(), 16), 3);
    call_c(kSite, ClosePalaceView);
    EXPECT_EQ(count("GR_PortClose"), 0);
    EXPECT_EQ(count("GR_DialogClose"), 0);
    EXPECT_EQ(mem_rd16(fp_add(g_pScreenPort.get(), 16)), 0);
}

TEST_F(PalaceTest, TheSmallPalace) {
    // Small tiles as the shapes; a drawn one is named by its place in the
    // table, 100 x style + 5 x level + piece.
    std::map<uint16_t, int32_t> place;
    for (int st = 0; st < 3; ++st)
        for (int i = 0; i < 20; ++i) {
            // Each tile needs its own handle, because the handle is the key that leads back to its
            // place. Twenty shapes per style are four levels of five pieces, with level 1 in the
            // first row: 117 is style 1, level 4, piece 2.
            const uint16_t tile = call_c(kSite, TileNew, int16_t{4}, int16_t{4}, int16_t{0});
            g_miniPalaceShapes[st][i] = tile;
            place[tile] = 100 * st + i;
        }
    // The report's off-screen port, current, as the historian's page has it.
    const uint32_t port = call_c(kSite, NewPtr, uint32_t{GrPort::kSize});
    call_c(kSite, GR_PortOpen, port, put_rect({0, 0, 512, 320}), uint16_t{0}, 0u);
    call_c(kSite, SetGrPort, port);
    std::vector<std::vector<int32_t>> drawn;
    // Arguments 0, 2 and 3 are the tile, x and y. The lookup uses at(), so a tile from outside the
    // table throws instead of being recorded as a valid place.
    watch(FR_DrawTile, {2, 4, 2, 2, 2}, [&](const uint32_t *a, int) {
        drawn.push_back({place.at(static_cast<uint16_t>(a[0])), static_cast<int16_t>(a[2]),
                         static_cast<int16_t>(a[3])});
    });
    // The human's own palace: sections built above level 0 only.
    g_zanCityCount[kHuman] = 1;
    set_palace({-1, 1, 2, 0, 4, 3, -1, 1, -1, 0, 0, 0}, {0, 2, 1, 0, 1, 0, 0, 2, 0, 0, 0, 0});
    call_c(kSite, DrawMiniPalace, kHuman, int16_t{9}, int16_t{10}, int16_t{40});
    // Sections stand 14 pixels apart by index, counted from x 10: section 1 is at 10 + 14 = 24 and
    // section 7 at 10 + 98 = 108. An unbuilt section leaves its gap. The y of 36 is 4 above the 40
    // passed in, and the tiles are 4 high.
    EXPECT_EQ(drawn, (std::vector<std::vector<int32_t>>{
                         {200 + 0, 24, 36},          // 1: left end, style 2, level 1
                         {100 + 5 + 1, 38, 36},      // 2: wing, style 1, level 2
                         {100 + 15 + 2, 66, 36},     // 4: centre, level 4 (as level 4)
                         {0 + 10 + 4, 80, 36},       // 5: right end (6 not built)
                         {200 + 0 + 4, 108, 36}}));  // 7: right end
    // No city: the ground line only.
    drawn.clear();
    // Size 20 does build sections once the nation has cities, as checked below, so the empty
    // result here comes from the city count.
    g_zanCityCount[2] = 0;
    call_c(kSite, DrawMiniPalace, int16_t{2}, int16_t{20}, int16_t{0}, int16_t{0});
    EXPECT_TRUE(drawn.empty());
    // A computer nation's palace: the seed, the nation and the size alone;
    // sizes 0 and 1 build nothing.
    g_zanCityCount[2] = 3;
    g_randomSeed = 1234;
    for (int16_t size : {0, 1}) {
        drawn.clear();
        call_c(kSite, DrawMiniPalace, int16_t{2}, size, int16_t{0}, int16_t{0});
        EXPECT_TRUE(drawn.empty()) << size;
    }
    drawn.clear();
    call_c(kSite, DrawMiniPalace, int16_t{2}, int16_t{20}, int16_t{0}, int16_t{0});
    // A copy is needed because the watch keeps writing into drawn, which is cleared before each
    // later call.
    const auto first = drawn;
    EXPECT_FALSE(first.empty());
    for (const auto &d : first) EXPECT_EQ(d[0] / 100, 2 % 3);  // the nation's style
    drawn.clear();
    call_c(kSite, DrawMiniPalace, int16_t{2}, int16_t{20}, int16_t{0}, int16_t{0});
    // The same seed, nation and size must give the same pieces in the same places and order, so a
    // redrawn palace doesn't change.
    EXPECT_EQ(drawn, first);
    g_randomSeed = 999;
    drawn.clear();
    call_c(kSite, DrawMiniPalace, int16_t{2}, int16_t{20}, int16_t{0}, int16_t{0});
    // Only the seed differs from the earlier calls, so this shows that the layout really depends
    // on it.
    EXPECT_NE(drawn, first);
}

}  // namespace palace_test_cpp
