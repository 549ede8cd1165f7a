// The "dos" look's pointer, with the sprite store of the synthetic edition:
// the arrow in the colours of the frame shown, the target for its cursor
// id, hidden for the wait cursors and the scenes' rule, none for the
// game's special cursors, and a generation that changes exactly when what
// the pointer shows changes.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "platform/host/host_gamefiles.h"
#include "present/dos/dos_compose.h"
#include "present/dos/dos_cursor.h"
#include "present/dos/dos_shapes.h"
#include "present/dos/dos_standins.h"
#include "tests/dos/dos_kit.h"
#include "tests/support/temp_dir.h"

namespace dos_cursor_test_cpp {

// Sprites are fetched as pdos_shape(kFamily, index); kArrow and kTarget are the indices the tests
// expect behind the pointer.
constexpr int32_t kFamily = 10, kArrow = 7, kTarget = 2;

class DosCursor : public DosTest {
  protected:
    TempDir dir;
    // The sprite store has to be open before a test asks for a shape, so the files are written and
    // the source is set first. The composer and the cursor are reset after that, with the scene's
    // wish for the N frame off, so a test starts from a known frame kind and without a cursor
    // record from an earlier one.
    void SetUp() override {
        DosTest::SetUp();
        write_files(dir.at("ZanDos"), edition());
        hm_set_dos_source(dir.at("ZanDos").c_str(), nullptr, 0);
        ASSERT_EQ(pdos_assets_open(), kAssetsOpen) << pdos_assets_message();
        pdos_scene_standin_wants_n(0);
        pdos_compose_reset();
        pdos_cursor_reset();
        // Two palettes that tell the machines apart.
        for (int32_t i = 0; i < kDosColours; ++i) {
            // Entry 10 becomes 10, 0, 53 here and 0, 10, 20 in the other machine. No entry is the
            // same in both, so a pixel coloured from the wrong palette shows up.
            pdos_dac_set(&pdos_mn()->dac, i, i % 64, 0, 63 - i % 64);
            pdos_dac_set(&pdos_ma()->dac, i, 0, i % 64, 20);
        }
    }
    void TearDown() override {
        pdos_cursor_reset();
        pdos_compose_reset();
        DosTest::TearDown();
    }
    // Updates before it reads, so the caller sees the effect of what it has just changed. A
    // missing record throws, which fails the test instead of dereferencing null; a test that
    // expects no record has to call pdos_cursor_current itself.
    static const DosCursorImage &now() {
        pdos_cursor_update();
        const DosCursorImage *c = pdos_cursor_current();
        if (c == nullptr) throw std::logic_error("no DOS cursor");
        return *c;
    }
    // The sprite as the pointer must show it in the machine's palette.
    static std::vector<uint32_t> expected(int32_t index, const DosMachine *m) {
        // Value 0 is transparent and gives a pixel of 0; other values are opaque, with their 6-bit
        // components scaled to 8 bits and rounded. Components 10, 0 and 53 become 40, 0 and 215,
        // so the pixel is 0xFF2800D7.
        const DosSprite *s = pdos_shape(kFamily, index);
        std::vector<uint32_t> out;
        for (int32_t i = 0; i < s->width * s->height; ++i) {
            const uint8_t v = s->pixels[i];
            uint32_t p = 0;
            if (v != 0) {
                p = 0xFF000000u;
                for (int32_t k = 0; k < 3; ++k)
                    p |= uint32_t(std::lround(m->dac.colours[3 * v + k] * 255.0 / 63.0))
                         << (16 - 8 * k);
            }
            out.push_back(p);
        }
        return out;
    }
    // Size and pointer are asserted before the pixels are compared, because the vector below
    // copies width times height values straight from the record. A failed assertion leaves only
    // this helper; the calling test goes on.
    static void expect_image(const DosCursorImage &c, int32_t index, const DosMachine *m) {
        const DosSprite *s = pdos_shape(kFamily, index);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(c.hidden, 0);
        ASSERT_EQ(c.width, s->width);
        ASSERT_EQ(c.height, s->height);
        EXPECT_EQ(c.hot_x, 0);
        EXPECT_EQ(c.hot_y, 0);
        ASSERT_NE(c.pixels, nullptr);
        EXPECT_EQ(std::vector<uint32_t>(c.pixels, c.pixels + c.width * c.height),
                  expected(index, m));
    }
};

TEST_F(DosCursor, TheArrowTakesTheColoursOfTheFrameShown) {
    // The edition's arrow has transparent and coloured pixels: both rules show.
    const DosSprite *arrow = pdos_shape(kFamily, kArrow);
    ASSERT_NE(arrow, nullptr);
    int32_t zeros = 0;
    for (int32_t i = 0; i < arrow->width * arrow->height; ++i) zeros += arrow->pixels[i] == 0;
    ASSERT_GT(zeros, 0);
    ASSERT_LT(zeros, arrow->width * arrow->height);

    const uint32_t first = now().generation;
    // After the resets the N frame is the one shown, which is why the first image is held against
    // that machine's palette.
    ASSERT_EQ(pdos_compose_kind(), kComposeShowsN);
    expect_image(now(), kArrow, pdos_mn());
    // The game shows its first frame: the core frame, in the play palette.
    pdos_compose_core_present(DirtyRect{});
    const DosCursorImage &c = now();
    expect_image(c, kArrow, pdos_ma());
    // The sprite is the same as before but its colours are not, so the generation has to move.
    EXPECT_NE(c.generation, first);
    // The scene stack wants the N frame again: the N machine's colours.
    pdos_scene_standin_wants_n(1);
    expect_image(now(), kArrow, pdos_mn());
}

TEST_F(DosCursor, TheGenerationChangesExactlyWithWhatIsShown) {
    // Finds two palette indices: the highest one the arrow leaves free, and the lowest one above 0
    // that it draws with. Index 0 is passed over because it is transparent whatever its palette
    // entry holds. Both searches rely on the arrow having such an index.
    std::vector<bool> used(kDosColours);
    const DosSprite *arrow = pdos_shape(kFamily, kArrow);
    for (int32_t i = 0; i < arrow->width * arrow->height; ++i) used[arrow->pixels[i]] = true;
    int32_t unused = kDosColours - 1;
    while (used[size_t(unused)]) --unused;
    int32_t colour = 1;
    while (!used[size_t(colour)]) ++colour;

    struct Step {
        const char *what;
        // A plain function pointer accepts only lambdas without captures, so the two palette
        // indices come in as arguments.
        void (*act)(int32_t unused, int32_t colour);
        int32_t present;  // 1 a record, 0 none (the game's own cursor)
        int32_t hidden;
        int32_t index;        // the sprite shown
        // Compared only in steps that have a record; after a gap the comparison is with the last
        // record before it.
        bool new_generation;  // differs from the last record's
    };
    // A step starts from the state the one before it left, so the order matters. Going from 131 to
    // 132 keeps the generation, as the pointer stays hidden; going from 131 over 137 back to 131
    // changes it, because the game's own cursor came between. Ids 135 and 144 show the arrow and
    // mark the two sides of the special range.
    const Step steps[] = {
        {"nothing changed", [](int32_t, int32_t) {}, 1, 0, kArrow, false},
        {"a colour the arrow does not use",
         [](int32_t u, int32_t) { pdos_dac_set(&pdos_mn()->dac, u, 1, 2, 3); }, 1, 0, kArrow,
         false},
        {"a colour of the other machine",
         [](int32_t, int32_t c) { pdos_dac_set(&pdos_ma()->dac, c, 1, 2, 3); }, 1, 0, kArrow,
         false},
        {"a colour the arrow uses",
         [](int32_t, int32_t c) { pdos_dac_set(&pdos_mn()->dac, c, 5, 6, 7); }, 1, 0, kArrow, true},
        {"wait cursor 131", [](int32_t, int32_t) { pdos_cursor_set_id(131); }, 1, 1, -1, true},
        {"wait cursor 132: hidden as before", [](int32_t, int32_t) { pdos_cursor_set_id(132); }, 1,
         1, -1, false},
        {"the arrow again", [](int32_t, int32_t) { pdos_cursor_set_id(0); }, 1, 0, kArrow, true},
        {"the scenes hide it", [](int32_t, int32_t) { pdos_cursor_set_hidden_rule(1); }, 1, 1, -1,
         true},
        {"a special cursor under the rule: hidden",
         [](int32_t, int32_t) { pdos_cursor_set_id(140); }, 1, 1, -1, false},
        {"the rule off: the game's own cursor",
         [](int32_t, int32_t) { pdos_cursor_set_hidden_rule(0); }, 0, 0, -1, true},
        {"another special cursor", [](int32_t, int32_t) { pdos_cursor_set_id(143); }, 0, 0, -1,
         false},
        {"the frame kind changes meanwhile",
         [](int32_t, int32_t) { pdos_compose_core_present(DirtyRect{}); }, 0, 0, -1, true},
        {"back from the core frame", [](int32_t, int32_t) { pdos_scene_standin_wants_n(1); }, 0, 0,
         -1, true},
        {"the next DOS cursor, the same arrow as before",
         [](int32_t, int32_t) { pdos_cursor_set_id(0); }, 1, 0, kArrow, true},
        {"special cursors begin at 136", [](int32_t, int32_t) { pdos_cursor_set_id(135); }, 1, 0,
         kArrow, false},
        {"special cursor 136", [](int32_t, int32_t) { pdos_cursor_set_id(136); }, 0, 0, -1, true},
        {"the target", [](int32_t, int32_t) { pdos_cursor_set_id(133); }, 1, 0, kTarget, true},
        {"cursor 144: the arrow", [](int32_t, int32_t) { pdos_cursor_set_id(144); }, 1, 0, kArrow,
         true},
        {"wait cursor 131 once more", [](int32_t, int32_t) { pdos_cursor_set_id(131); }, 1, 1, -1,
         true},
        {"special cursor 137", [](int32_t, int32_t) { pdos_cursor_set_id(137); }, 0, 0, -1, false},
        {"the same wait cursor after a special one",
         [](int32_t, int32_t) { pdos_cursor_set_id(131); }, 1, 1, -1, true},
        {"the arrow after the wait cursor", [](int32_t, int32_t) { pdos_cursor_set_id(0); }, 1, 0,
         kArrow, true},
        // The other frame with the same colours: the same pixels, yet the
        // pointer now follows the other palette.
        {"the core frame, its palette alike",
         [](int32_t, int32_t) {
             pdos_dac_copy_range(&pdos_ma()->dac, &pdos_mn()->dac, 0, kDosColours - 1);
             // Without the wish for the N frame, the core frame presented some steps earlier is
             // shown again.
             pdos_scene_standin_wants_n(0);
         },
         1, 0, kArrow, true},
    };
    // The first step is compared with an earlier record, so one must exist before the loop.
    pdos_cursor_update();
    uint32_t generation = pdos_cursor_current()->generation;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.act(unused, colour);
        pdos_cursor_update();
        const DosCursorImage *c = pdos_cursor_current();
        // A mismatch ends the test, since the later steps build on this state.
        ASSERT_EQ(c != nullptr, s.present == 1);
        if (c != nullptr) {
            EXPECT_EQ(c->generation != generation, s.new_generation);
            generation = c->generation;
            if (s.hidden != 0) {
                EXPECT_EQ(c->hidden, 1);
                EXPECT_EQ(c->pixels, nullptr);
                EXPECT_EQ(c->width, 0);
                EXPECT_EQ(c->height, 0);
            } else {
                // The palette follows from the frame kind the composer reports at this moment, so
                // the table need not name a machine.
                expect_image(*c, s.index,
                             pdos_compose_kind() == kComposeShowsCore ? pdos_ma() : pdos_mn());
            }
        }
    }
    // The call returns the rule as it now stands, brought down to 0 or 1: 5 gives 1.
    EXPECT_EQ(pdos_cursor_set_hidden_rule(5), 1);
    EXPECT_EQ(pdos_cursor_set_hidden_rule(0), 0);
}

// A closed store still yields a record, marked hidden and without pixels, so now() does not throw
// here.
TEST_F(DosCursor, WithoutTheSpriteStoreThePointerIsHidden) {
    pdos_assets_close();
    const DosCursorImage &c = now();
    EXPECT_EQ(c.hidden, 1);
    EXPECT_EQ(c.pixels, nullptr);
    // A reset forgets the record.
    pdos_cursor_reset();
    // Read without an update, which would make a new record.
    EXPECT_EQ(pdos_cursor_current(), nullptr);
}

}  // namespace dos_cursor_test_cpp
