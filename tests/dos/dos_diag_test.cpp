/*
 * Pins down the diagnostics counters and their texts. A note or an add raises the total of its
 * kind and, for some kinds, also a counter in a row that belongs to the scene a registered
 * function reports. That function and the counts outlive a test, so the fixture clears both before
 * each one. The tests move between scenes by assigning g_scene, which current_scene hands to the
 * counters.
 */
#include <cstdint>
#include <string>

#include "present/dos/dos_diag.h"
#include "tests/support/zan_test.h"

namespace dos_diag_test_cpp {

class DosDiag : public ZanTest {
  protected:
    void SetUp() override {
        ZanTest::SetUp();
        pdos_diag_set_row_fn(nullptr);
        pdos_diag_reset();
    }
    void TearDown() override {
        // Takes the callback out again, so that notes made by later tests are not charged to
        // g_scene.
        pdos_diag_set_row_fn(nullptr);
        ZanTest::TearDown();
    }
};

// The fixture does not reset this; a test sets it before its first note with the function in
// place.
int32_t g_scene = 0;
int32_t current_scene() {
    return g_scene;
}

TEST_F(DosDiag, KindsAreNamedInOrderAndCountedAlone) {
    const struct {
        int32_t kind;
        const char *name;
    } cases[] = {{0, "dos_shape_uncut"}, {2, "dos_file"},   {7, "oob"},  {8, "loop_cap"},
                 {11, "unexplained"},    {21, "elem_full"}, {22, "seq"}, {31, "colour_nearest"},
                 {32, "prov_unknown"},   {33, ""},          {-1, ""}};
    for (const auto &c : cases) EXPECT_STREQ(pdos_diag_name(c.kind), c.name) << c.kind;

    pdos_diag_note(kDosDiagOob);
    // Kind 7 is kDosDiagOob, so the two notes add up to 2.
    pdos_diag_note(7);
    pdos_diag_add(kDosDiagLoopCap, 5);
    // Kinds outside the range are dropped, and the loop below shows that no valid counter takes
    // them instead.
    pdos_diag_note(40);
    pdos_diag_note(-3);
    for (int32_t k = 0; k < kDosDiagKinds; ++k) {
        const uint64_t want = k == 7 ? 2 : k == 8 ? 5 : 0;
        EXPECT_EQ(pdos_diag_count(k), want) << pdos_diag_name(k);
    }
    EXPECT_EQ(pdos_diag_count(40), 0u);
}

TEST_F(DosDiag, PerSceneKindsAreChargedToTheRowFunctionsScene) {
    pdos_diag_note(kDosDiagWOverN);  // no row function: the total only
    EXPECT_EQ(pdos_diag_rows(), 0);
    pdos_diag_set_row_fn(current_scene);
    g_scene = 12;
    pdos_diag_note(kDosDiagUnexplained);
    pdos_diag_note(kDosDiagProvUnknown);
    pdos_diag_note(kDosDiagOob);  // not a per-scene kind
    g_scene = 40;
    pdos_diag_note(kDosDiagFontUnmapped);
    // Scene 12 already has a row, so the next note raises a counter there and adds no third row.
    g_scene = 12;
    pdos_diag_note(kDosDiagProvUnknown);
    ASSERT_EQ(pdos_diag_rows(), 2);
    uint64_t c[kDosDiagRowCounters];
    EXPECT_EQ(pdos_diag_row_at(0, c), 12);
    EXPECT_EQ(c[0], 1u);  // unexplained
    EXPECT_EQ(c[1], 0u);
    EXPECT_EQ(c[4], 2u);  // prov_unknown
    EXPECT_EQ(pdos_diag_row_at(1, c), 40);
    EXPECT_EQ(c[2], 1u);  // font_unmapped
    EXPECT_EQ(pdos_diag_count(kDosDiagWOverN), 1u);
    const char *names[] = {"unexplained", "w_over_n", "font_unmapped", "colour_nearest",
                           "prov_unknown"};
    for (int32_t j = 0; j < kDosDiagRowCounters; ++j) EXPECT_STREQ(pdos_diag_row_name(j), names[j]);
    EXPECT_STREQ(pdos_diag_row_name(5), "");
}

TEST_F(DosDiag, TheThirtyThirdSceneLandsInTheLastRowWithoutAnId) {
    pdos_diag_set_row_fn(current_scene);
    // Scenes 100 to 131 fill 32 rows with one note each. Scene 500 then goes into row 31, which
    // gives up its id 131 and holds 1 + 1 = 2.
    for (g_scene = 100; g_scene < 132; ++g_scene) pdos_diag_note(kDosDiagWOverN);
    g_scene = 500;
    pdos_diag_note(kDosDiagWOverN);
    ASSERT_EQ(pdos_diag_rows(), kDosDiagRowsMax);
    uint64_t c[kDosDiagRowCounters];
    EXPECT_EQ(pdos_diag_row_at(31, c), -1);
    EXPECT_EQ(c[1], 2u);  // the counts row 31 had stay
    // A further scene finds the row without an id.
    g_scene = 501;
    pdos_diag_note(kDosDiagWOverN);
    EXPECT_EQ(pdos_diag_row_at(31, c), -1);
    EXPECT_EQ(c[1], 3u);
    EXPECT_EQ(pdos_diag_row_at(0, c), 100);
    EXPECT_EQ(c[1], 1u);
}

TEST_F(DosDiag, DecoderStatusesHaveTheirReasons) {
    const char *want[] = {"decoded",         "it is truncated", "an MZ header", "its EXEPACK data",
                          "a picture chunk", "a picture size",  "an LZW code",  "the font layout",
                          "a text record",   "the shape cut"};
    for (int32_t s = 0; s < 10; ++s) EXPECT_STREQ(pdos_decode_reason(s), want[s]);
    // Ties the enumerator to its place in the table above.
    EXPECT_STREQ(pdos_decode_reason(kDosBadLzw), "an LZW code");
    EXPECT_STREQ(pdos_decode_reason(12), "an unknown error");
    EXPECT_STREQ(pdos_decode_reason(-1), "an unknown error");
}

}  // namespace dos_diag_test_cpp
