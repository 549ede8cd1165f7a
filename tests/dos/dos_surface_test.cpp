/*
 * Checks pixel surfaces, the scaled ports that write to them and the machine that owns the pages.
 * Several tests take a new surface's starting damage first, so that what they take later comes
 * from the step under test. Ports turn their coordinates into surface pixels, and the pages of one
 * machine read a single shared span. The diagnostic counters outlive a test, so they are reset
 * before each one and again before each address case.
 */
#include <cstdint>

#include "present/dos/dos_diag.h"
#include "present/dos/dos_draw.h"
#include "present/dos/dos_surface.h"
#include "tests/support/zan_test.h"

namespace dos_surface_test_cpp {

class DosSurfaces : public ZanTest {
  protected:
    void SetUp() override {
        ZanTest::SetUp();
        pdos_diag_reset();
    }
};

// Corners are compared exactly, so drained damage has to come back as all zeros, not just as some
// empty rectangle.
bool same(DirtyRect a, DirtyRect b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// Sides below 1 are raised to 1, so -5 by 7 gives 1 by 7. The span starts at 319 on a flat surface
// whatever its width, and at -1 otherwise. Taking the damage empties it, hence the second take.
TEST_F(DosSurfaces, ASurfaceIsAtLeastOnePixelAndStartsWhollyDamaged) {
    const struct {
        int32_t w, h, flat;
        int32_t want_w, want_h;
        int16_t span;
    } cases[] = {{0, 0, 0, 1, 1, -1},
                 {1, 0, 0, 1, 1, -1},
                 {-5, 7, 1, 1, 7, 319},
                 {100, 50, 0, 100, 50, -1},
                 {320, 200, 1, 320, 200, 319}};
    for (const auto &c : cases) {
        DosSurface s;
        pdos_surf_init(&s, c.w, c.h, c.flat);
        EXPECT_EQ(s.width, c.want_w);
        EXPECT_EQ(s.height, c.want_h);
        EXPECT_EQ(s.pitch, s.width);
        EXPECT_EQ(s.generation, 1u);
        EXPECT_EQ(pdos_surf_span(&s), c.span);
        EXPECT_TRUE(same(pdos_surf_take_damage(&s), DirtyRect{0, 0, c.want_w, c.want_h}));
        EXPECT_TRUE(same(pdos_surf_take_damage(&s), DirtyRect{}));
        pdos_surf_free(&s);
        EXPECT_EQ(s.pixels, nullptr);
        EXPECT_EQ(s.width, 0);
    }
}

// Rectangles are half open: (-5, 10, 10, 50) on 40 by 30 is cut to (0, 10, 10, 30). Two reports
// take the generation from 1 to 3, and clearing takes it to 4.
TEST_F(DosSurfaces, DamageIsClippedAndEveryReportRaisesTheGeneration) {
    DosSurface s;
    pdos_surf_init(&s, 40, 30, 0);
    pdos_surf_take_damage(&s);
    pdos_surf_dirty(&s, -5, 10, 10, 50);
    pdos_surf_dirty(&s, 100, 100, 120, 120);  // wholly outside: nothing, but counted
    EXPECT_EQ(s.generation, 3u);
    EXPECT_TRUE(same(pdos_surf_take_damage(&s), DirtyRect{0, 10, 10, 30}));
    s.pixels[5] = 9;
    pdos_surf_clear(&s);
    EXPECT_EQ(s.pixels[5], 0);
    EXPECT_EQ(s.generation, 4u);
    EXPECT_TRUE(same(pdos_surf_take_damage(&s), DirtyRect{0, 0, 40, 30}));
}

TEST_F(DosSurfaces, ResizeKeepsFlatnessAndTheSharedSpanAndRaisesTheGenerationByOne) {
    int16_t shared = 77;
    DosSurface s;
    pdos_surf_init(&s, 320, 200, 1);
    s.span_ref = &shared;
    // This report makes the generation 2, so the 3 expected after the resize shows one step and
    // not a restart.
    pdos_surf_dirty(&s, 0, 0, 1, 1);
    pdos_surf_resize(&s, 64, 48);
    EXPECT_EQ(s.flat, 1);
    EXPECT_EQ(s.generation, 3u);
    EXPECT_EQ(s.width, 64);
    EXPECT_EQ(&pdos_surf_span(&s), &shared);
    EXPECT_TRUE(same(pdos_surf_take_damage(&s), DirtyRect{0, 0, 64, 48}));
}

// Writes colour 1 through a port and names the surface pixel that changed.
struct AddressCase {
    const char *what;
    int32_t scale, w, h, flat;
    // The origins count surface pixels while x and y count port pixels: at scale 2, origin 1 and x
    // 0 cover columns 1 and 2.
    int16_t x_origin, y_origin, x, y;
    int32_t changed;  // pixels changed
    int32_t px, py;   // the first of them
    uint64_t oob;
    // The block as pdos_put reports it, not cut to the surface: on 100 by 50 the corner case
    // expects {99, 49, 101, 51}.
    DirtyRect damage;
};

TEST_F(DosSurfaces, ThePixelAddressingRuleKeepsTheDosWrapping) {
    // On a flat surface at scale 1 the pixel is y * 320 + x: 5 * 320 + 320 = 1920 is row 6, column
    // 0, and 5 * 320 - 1 = 1599 is row 4, column 319. Origin 32767 plus 1 reaches 32768 = 102 *
    // 320 + 128. Row 200 gives 64000, the first index past the surface. Plain surfaces and scale 2
    // do not wrap.
    const AddressCase cases[] = {
        {"flat: right of column 319 lands on the next row",
         1,
         320,
         200,
         1,
         0,
         0,
         320,
         5,
         1,
         0,
         6,
         0,
         {0, 6, 1, 7}},
        {"flat: left of column 0 lands on the row above",
         1,
         320,
         200,
         1,
         0,
         0,
         -1,
         5,
         1,
         319,
         4,
         0,
         {319, 4, 320, 5}},
        {"flat: row 200 is refused", 1, 320, 200, 1, 0, 0, 0, 200, 0, 0, 0, 1, {}},
        {"flat: the origin is added in 16 bits",
         1,
         320,
         200,
         1,
         32767,
         0,
         1,
         0,
         1,
         128,
         102,
         0,
         {128, 102, 129, 103}},
        {"plain surface: outside is refused", 1, 100, 50, 0, 0, 0, 100, 0, 0, 0, 0, 1, {}},
        {"plain surface: origin applies", 1, 100, 50, 0, 10, 5, -10, -5, 1, 0, 0, 0, {0, 0, 1, 1}},
        {"scale 2: a whole block", 2, 100, 50, 0, 0, 0, 49, 10, 4, 98, 20, 0, {98, 20, 100, 22}},
        {"scale 2: past the edge", 2, 100, 50, 0, 0, 0, 50, 10, 0, 0, 0, 1, {}},
        {"scale 2: only the top-left pixel inside",
         2,
         100,
         50,
         0,
         99,
         49,
         0,
         0,
         1,
         99,
         49,
         0,
         {99, 49, 101, 51}},
        {"scale 2 on a flat surface: no wrap", 2, 320, 200, 1, 0, 0, 160, 0, 0, 0, 0, 1, {}},
        {"scale 2: odd origin in surface pixels",
         2,
         100,
         50,
         0,
         1,
         0,
         0,
         0,
         4,
         1,
         0,
         0,
         {1, 0, 3, 2}},
    };
    for (const AddressCase &c : cases) {
        pdos_diag_reset();
        DosSurface s;
        pdos_surf_init(&s, c.w, c.h, c.flat);
        pdos_surf_take_damage(&s);
        DosPort port;
        pdos_port_init(&port, &s, c.scale);
        port.x_origin = c.x_origin;
        port.y_origin = c.y_origin;
        DirtyRect touched;
        pdos_put(&port, c.x, c.y, 1, kDosWriteCopy, &touched);
        int32_t changed = 0;
        int32_t first = -1;
        // The count moves only for a set pixel, so first keeps the lowest index and stays -1 after
        // a refused write.
        for (int32_t i = 0; i < s.width * s.height; ++i)
            if (s.pixels[i] != 0 && changed++ == 0) first = i;
        EXPECT_EQ(changed, c.changed) << c.what;
        if (first >= 0) {
            EXPECT_EQ(first % s.width, c.px) << c.what;
            EXPECT_EQ(first / s.width, c.py) << c.what;
        }
        EXPECT_EQ(pdos_diag_count(kDosDiagOob), c.oob) << c.what;
        EXPECT_TRUE(same(touched, c.damage)) << c.what;
        // A read through the same port finds what was written, 0 when refused.
        EXPECT_EQ(pdos_get(&port, c.x, c.y), c.changed > 0 ? 1 : 0) << c.what;
    }
}

// At scale 2 the write at (0, 0) covers indexes 0, 1, 4 and 5. Their old values differ, so
// combining one pixel and spreading its result over the block would fail.
TEST_F(DosSurfaces, WriteModesCombineEachPixelOfABlockWithItsOwnValue) {
    DosSurface s;
    pdos_surf_init(&s, 4, 2, 0);
    const uint8_t old[4] = {0x0F, 0xF0, 0x3C, 0xFF};
    s.pixels[0] = old[0];
    s.pixels[1] = old[1];
    s.pixels[4] = old[2];
    s.pixels[5] = old[3];
    DosPort port;
    pdos_port_init(&port, &s, 2);
    DirtyRect touched;
    pdos_put(&port, 0, 0, 0x55, kDosWriteXor, &touched);
    EXPECT_EQ(s.pixels[0], 0x0F ^ 0x55);
    EXPECT_EQ(s.pixels[1], 0xF0 ^ 0x55);
    EXPECT_EQ(s.pixels[4], 0x3C ^ 0x55);
    EXPECT_EQ(s.pixels[5], 0xFF ^ 0x55);
    // Over 0x0F the colour 0x55 gives 0x05 for and, 0x5F for or and 0x5A for xor. The unknown mode
    // 7 writes like copy.
    const struct {
        int32_t mode;
        uint8_t want;
    } modes[] = {{kDosWriteCopy, 0x55},
                 {kDosWriteAnd, 0x0F & 0x55},
                 {kDosWriteOr, 0x0F | 0x55},
                 {kDosWriteXor, 0x0F ^ 0x55},
                 {7, 0x55}};
    for (const auto &m : modes) {
        s.pixels[2] = 0x0F;
        DosPort p1;
        pdos_port_init(&p1, &s, 1);
        pdos_put(&p1, 2, 0, 0x55, m.mode, &touched);
        EXPECT_EQ(s.pixels[2], m.want) << m.mode;
    }
}

TEST_F(DosSurfaces, MachineStartsAndResetsWithItsPortDefaults) {
    DosMachine m;
    pdos_mach_init(&m);
    // The first pass checks the state after init, spoils it and resets; the second makes the same
    // checks on what the reset left.
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (int32_t n = 0; n < kDosPages; ++n) {
            const DosPort *p = pdos_mach_port(&m, n);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->surface, &m.pages[n]);
            EXPECT_EQ(p->right_clip, 319);
            EXPECT_EQ(p->bottom_clip, 199);
            EXPECT_EQ(p->colour, 15);
            EXPECT_EQ(p->background, 4);
            EXPECT_EQ(p->scale, 1);
            EXPECT_EQ(p->font, n == 0 ? 1 : 0);
            EXPECT_EQ(p->mode, n == 0 ? 1 : 0);
            EXPECT_EQ(m.pages[n].flat, 1);
            EXPECT_EQ(&pdos_surf_span(&m.pages[n]), &m.span);
        }
        EXPECT_EQ(m.current, &m.ports[0]);
        EXPECT_EQ(m.span, 319);
        EXPECT_EQ(m.dac.generation, 1u);
        EXPECT_EQ(m.texture_enabled, 1);
        EXPECT_EQ(m.page2_art, 0);
        // Spoil it, then reset.
        m.pages[1].pixels[100] = 3;
        m.ports[1].font = 9;
        m.span = 12;
        m.dac.colours[5] = 9;
        // The second pass expects 1 here, so a reset restarts this generation, while a page's
        // generation goes on counting.
        m.dac.generation = 40;
        m.page2_art = 1;
        // Drained first, so that the full rectangle taken after the reset must come from the
        // reset.
        pdos_surf_take_damage(&m.pages[1]);
        const uint32_t gen = m.pages[1].generation;
        pdos_mach_reset(&m);
        EXPECT_EQ(m.pages[1].pixels[100], 0);
        EXPECT_EQ(m.pages[1].generation, gen + 1);
        EXPECT_TRUE(same(pdos_surf_take_damage(&m.pages[1]), DirtyRect{0, 0, 320, 200}));
        EXPECT_EQ(m.dac.colours[5], 0);
    }
    EXPECT_EQ(pdos_mach_port(&m, 4), nullptr);
    EXPECT_EQ(pdos_mach_port(&m, -1), nullptr);
    // A page that lost its pixels is rebuilt by a reset.
    pdos_surf_free(&m.pages[3]);
    pdos_mach_reset(&m);
    EXPECT_NE(m.pages[3].pixels, nullptr);
    EXPECT_EQ(&pdos_surf_span(&m.pages[3]), &m.span);
    pdos_mach_free(&m);
    EXPECT_EQ(m.pages[0].pixels, nullptr);
}

TEST_F(DosSurfaces, ALineOnOnePageMovesTheSpanOfEveryPage) {
    DosMachine m;
    pdos_mach_init(&m);
    DosPort *p2 = pdos_mach_port(&m, 2);
    p2->right_clip = 150;
    // The line stores its port's right clip as the span. The pages refer to m.span, so 150 set
    // through page 2 is read on page 0.
    pdos_line(p2, 0, 0, 3, 0, 1);
    EXPECT_EQ(pdos_surf_span(&m.pages[0]), 150);
    // A free-standing surface keeps its own.
    DosSurface s;
    pdos_surf_init(&s, 50, 50, 0);
    DosPort p;
    pdos_port_init(&p, &s, 2);
    pdos_line(&p, 0, 0, 1, 1, 1);
    // 50 pixels at scale 2 make 25 port columns, so the right clip is 24.
    EXPECT_EQ(pdos_surf_span(&s), 24);
    EXPECT_EQ(m.span, 150);
}

}  // namespace dos_surface_test_cpp
