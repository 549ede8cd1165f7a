/*
 * Checks the 6-bit palette code against answers worked out separately: fades in floating point,
 * cycles with std::rotate, and loads, recipes and the play palette by colours whose origin can be
 * read back. Pictures from picture() carry a tag in blue, which tells after a mix of two palettes
 * where a colour came from. Random tests use fixed seeds, so a failure repeats. The tests also
 * follow the generation counters, by which a change of a DAC or of the converted table is noticed.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "present/dos/dos_palette.h"
#include "tests/support/zan_test.h"

namespace dos_palette_test_cpp {

using DosPalette = ZanTest;

void random_dac(DosDac *d, std::mt19937 &rng) {
    for (uint8_t &c : d->colours) c = static_cast<uint8_t>(rng() % 64);
}

// A picture whose palette covers first..last, colour i being (i, 63 - i, tag) masked.
DosPicture picture(int32_t first, int32_t last, uint8_t tag) {
    DosPicture p;
    p.has_palette = 1;
    p.first = static_cast<uint8_t>(first);
    p.last = static_cast<uint8_t>(last);
    // Triples are stored from slot 0 whatever first is: picture(16, 31, 2) puts colour 16 as (16,
    // 47, 2) in palette[0]. Red and green repeat every 64 colours, so colours 32 and 96 share
    // both.
    for (int32_t k = 0; k <= last - first; ++k) {
        p.palette[k][0] = static_cast<uint8_t>((first + k) & 63);
        p.palette[k][1] = static_cast<uint8_t>((63 - first - k) & 63);
        p.palette[k][2] = tag;
    }
    return p;
}

TEST_F(DosPalette, FadeStepRoundsEachComponentHalvesUpward) {
    std::mt19937 rng(4410);
    DosDac from;
    DosDac to;
    for (int32_t n = 0; n < 200; ++n) {
        random_dac(&from, rng);
        random_dac(&to, rng);
        // The first two rounds force the end weights, which random draws would seldom hit and
        // which must give back from and to exactly.
        const uint16_t w = n == 0 ? 0 : n == 1 ? 65535 : static_cast<uint16_t>(rng());
        DosDac d;
        pdos_fade_step(&d, &from, &to, w);
        for (int32_t i = 0; i < kDosDacBytes; ++i) {
            // The two weights add up to 65535 while the divisor is 65536, so the quotient falls
            // just short and the rounding makes up for it. With w 32768, from 10 and to 20, v is
            // 983030, the quotient just under 15 and the result 15.
            const double v =
                (65535.0 - w) * from.colours[i] + static_cast<double>(w) * to.colours[i];
            const auto want = static_cast<uint8_t>(std::floor(v / 65536.0 + 0.5));
            ASSERT_EQ(d.colours[i], want) << "weight " << w << " component " << i;
        }
        if (w == 0) {
            EXPECT_EQ(std::memcmp(d.colours, from.colours, kDosDacBytes), 0);
        }
        if (w == 65535) {
            EXPECT_EQ(std::memcmp(d.colours, to.colours, kDosDacBytes), 0);
        }
    }
    // In place over its own source.
    DosDac d = from;
    // d is a copy of from, generation included, so one step must leave it exactly one higher.
    pdos_fade_step(&d, &d, &to, 65535);
    EXPECT_EQ(std::memcmp(d.colours, to.colours, kDosDacBytes), 0);
    EXPECT_EQ(d.generation, from.generation + 1);
}

// The colours first..first+count-1 of a DAC as triples.
std::vector<uint32_t> run(const DosDac &d, int32_t first, int32_t count) {
    std::vector<uint32_t> out;
    for (int32_t i = first; i < first + count; ++i)
        out.push_back(d.colours[3 * i] << 16 | d.colours[3 * i + 1] << 8 | d.colours[3 * i + 2]);
    return out;
}

TEST_F(DosPalette, CyclesRotateTheirCapturedColours) {
    std::mt19937 rng(4411);
    DosDac d;
    random_dac(&d, rng);
    DosCycle c;
    EXPECT_EQ(pdos_cycle_setup(&c, &d, 40, 40), 0);
    EXPECT_EQ(c.count, 0);
    const uint32_t gen = d.generation;
    pdos_cycle_step(&c, &d, 1);
    EXPECT_EQ(d.generation, gen);  // no cycle, no change
    // The single colour above had nothing to rotate and was refused; 10..40 is 31 colours, but the
    // count stops at 16.
    EXPECT_EQ(pdos_cycle_setup(&c, &d, 10, 40), 1);
    EXPECT_EQ(c.count, 16);

    ASSERT_EQ(pdos_cycle_setup(&c, &d, 96, 103), 1);
    const std::vector<uint32_t> start = run(d, 96, 8);
    std::vector<uint32_t> want = start;
    for (int32_t step = 1; step <= 20; ++step) {
        pdos_cycle_step(&c, &d, 1);
        // Forward: every colour takes the one below it, the highest wraps to the lowest.
        std::rotate(want.rbegin(), want.rbegin() + 1, want.rend());
        ASSERT_EQ(run(d, 96, 8), want) << step;
        if (step % 8 == 0) {
            EXPECT_EQ(run(d, 96, 8), start) << step;
        }
    }
    EXPECT_EQ(c.direction, 1);
    // Twenty steps over 8 colours stand 4 places forward; one step back leaves 3.
    pdos_cycle_step(&c, &d, -1);
    std::rotate(want.begin(), want.begin() + 1, want.end());
    EXPECT_EQ(run(d, 96, 8), want);
    EXPECT_EQ(c.direction, -1);
}

TEST_F(DosPalette, SeveralStepsAtOnceEqualSingleSteps) {
    std::mt19937 rng(4412);
    for (int32_t n = 0; n < 200; ++n) {
        DosDac a;
        random_dac(&a, rng);
        DosDac b = a;
        // Ranges run from 2 to 21 colours and end at 219 at most, so they stay inside the DAC
        // while some exceed the 16 colours a cycle takes. The 0 to 49 steps include none at all
        // and several full turns.
        const int32_t first = static_cast<int32_t>(rng() % 200);
        const int32_t last = first + 1 + static_cast<int32_t>(rng() % 20);
        DosCycle ca;
        DosCycle cb;
        pdos_cycle_setup(&ca, &a, first, last);
        pdos_cycle_setup(&cb, &b, first, last);
        const int32_t dir = rng() % 2 == 0 ? 1 : -1;
        const uint32_t steps = rng() % 50;
        for (uint32_t i = 0; i < steps; ++i) pdos_cycle_step(&ca, &a, dir);
        pdos_cycle_advance(&cb, &b, dir, steps);
        EXPECT_EQ(std::memcmp(a.colours, b.colours, kDosDacBytes), 0) << first << " " << steps;
        EXPECT_EQ(ca.position, cb.position);
    }
}

TEST_F(DosPalette, LoadsAndRecipesTakeWhatEachPaletteGives) {
    const DosPicture full = picture(0, 255, 1);
    const DosPicture part = picture(16, 31, 2);
    const DosPicture other = picture(0, 255, 3);
    DosPicture none;
    DosDac d;
    pdos_dac_fill(&d, 70, 5, 64 + 9);  // masked to 6 bits
    EXPECT_EQ(d.colours[0], 6);
    EXPECT_EQ(d.colours[2], 9);
    const uint32_t gen = d.generation;
    pdos_dac_load_m0(&d, &none);
    pdos_dac_load_m0(&d, nullptr);
    EXPECT_EQ(d.generation, gen);
    // Loading goes by colour number: 16..31 take the tag 2, while 15 and 32 keep the fill's 9.
    pdos_dac_load_m0(&d, &part);
    EXPECT_EQ(d.colours[3 * 15 + 2], 9);
    EXPECT_EQ(d.colours[3 * 16 + 2], 2);
    EXPECT_EQ(d.colours[3 * 31], 31);
    EXPECT_EQ(d.colours[3 * 32 + 2], 9);
    // From M0: the stored triples in order from colour 0.
    pdos_dac_from_m0(&d, &part);
    // part filled 16 slots, so slot 0 brings red 16 to colour 0, and colour 16 loses the red 16 of
    // the load above and reads 0.
    EXPECT_EQ(d.colours[0], 16);
    EXPECT_EQ(d.colours[3 * 16], 0);

    struct Case {
        const char *what;
        void (*recipe)(DosDac *, const DosPicture *, const DosPicture *);
        const DosPicture *first, *second;
        int32_t colour;
        int32_t blue;  // the blue component (the palette's tag) afterwards
    };
    const Case cases[] = {
        {"play: first below 128", pdos_recipe_play, &full, &other, 127, 1},
        {"play: second from 128", pdos_recipe_play, &full, &other, 128, 3},
        {"play: no second makes 128.. black", pdos_recipe_play, &full, &none, 200, 0},
        {"play: no first keeps the colours", pdos_recipe_play, &none, &other, 5, 9},
        {"king: 64..143 from the second", pdos_recipe_king, &full, &other, 143, 3},
        {"king: 144 from the first", pdos_recipe_king, &full, &other, 144, 1},
        {"king: no second makes them black", pdos_recipe_king, &full, &none, 64, 0},
        {"discovery: 0..84 from the second", pdos_recipe_discovery, &full, &other, 84, 3},
        {"discovery: 85 from the first", pdos_recipe_discovery, &full, &other, 85, 1},
    };
    for (const Case &c : cases) {
        // The fill of 9 marks colours a recipe leaves alone, as it differs from the tags 1 and 3
        // and from black.
        pdos_dac_fill(&d, 9, 9, 9);
        c.recipe(&d, c.first, c.second);
        EXPECT_EQ(d.colours[3 * c.colour + 2], c.blue) << c.what;
    }

    uint8_t iface[kDosIfaceBytes];
    std::memset(iface, 0, sizeof iface);
    pdos_iface_save(iface, &other);
    EXPECT_EQ(iface[3 * 15 + 2], 3);
    pdos_dac_fill(&d, 9, 9, 9);
    pdos_recipe_pedia(&d, &full, iface);
    EXPECT_EQ(d.colours[3 * 15 + 2], 3);
    EXPECT_EQ(d.colours[3 * 16 + 2], 1);
    // full would give colour 45 as (45, 18, 1); the recipe puts a fixed colour over it.
    EXPECT_EQ(d.colours[3 * 45], 51);
    EXPECT_EQ(d.colours[3 * 45 + 1], 39);
    EXPECT_EQ(d.colours[3 * 45 + 2], 25);
    pdos_dac_fill(&d, 9, 9, 9);
    pdos_recipe_pedia(&d, &none, iface);
    EXPECT_EQ(d.colours[3 * 45], 9);  // nothing at all without a palette
    pdos_recipe_terrain_page(&d, &none);
    EXPECT_EQ(d.colours[3 * 253], 61);  // set in any case
    pdos_recipe_grey253(&d, 64 + 20);
    EXPECT_EQ(d.colours[3 * 253 + 1], 20);

    DosDac src;
    pdos_dac_fill(&src, 1, 2, 3);
    pdos_dac_fill(&d, 0, 0, 0);
    // Both ends are inclusive and clamped to the DAC: -3..1 copies 0 and 1, 254..400 copies 254
    // and 255, and the reversed 20..10 copies nothing.
    pdos_dac_copy_range(&d, &src, -3, 1);
    pdos_dac_copy_range(&d, &src, 254, 400);
    pdos_dac_copy_range(&d, &src, 20, 10);
    for (int32_t i = 0; i < kDosColours; ++i)
        EXPECT_EQ(d.colours[3 * i], (i <= 1 || i >= 254) ? 1 : 0) << i;

    uint8_t rgb[kDosDacBytes];
    pdos_dac_set(&d, 7, 63, 32, 64 + 1);
    pdos_dac_to_rgb8(&d, rgb);
    // 63 must reach 255 and 32 becomes 130, where a plain shift by two would give 252 and 128.
    EXPECT_EQ(rgb[21], 255);
    EXPECT_EQ(rgb[22], 130);
    EXPECT_EQ(rgb[23], 4);
}

TEST_F(DosPalette, ThePlayPaletteKeepsItsCyclesWhenTheBackChanges) {
    PlayCycler p;
    pdos_play_reset(&p);
    DosDac d;
    const DosPicture first = picture(0, 255, 1);
    pdos_play_first(&p, &d, &first);
    ASSERT_EQ(p.cycles[2].count, 16);
    EXPECT_EQ(p.cycles[0].first, 96);
    // Two steps move the cycle off its start before the back palette replaces the DAC's colours.
    pdos_play_cycle(&p, &d);
    pdos_play_cycle(&p, &d);
    // Colour 98 now shows the colour that 96 had.
    EXPECT_EQ(d.colours[3 * 98], 96 & 63);

    const DosPicture a = picture(0, 255, 5);
    const DosPicture b = picture(0, 255, 6);
    pdos_play_back(&p, &d, &a, &b);
    EXPECT_EQ(d.colours[3 * 127 + 2], 5);
    EXPECT_EQ(d.colours[3 * 128 + 2], 6);
    EXPECT_EQ(d.colours[3 * 98], 98 & 63);
    // The cycles kept their stored colours and positions: the next step writes them back.
    pdos_play_cycle(&p, &d);
    // After the third step colour 99, which is 96 + 3, shows what 96 first held; blue 1 proves it
    // comes from first and not from a, whose tag is 5.
    EXPECT_EQ(d.colours[3 * 99], 96 & 63);
    EXPECT_EQ(d.colours[3 * 99 + 2], 1);

    // Without cycles the back palette sets them up afresh.
    PlayCycler fresh;
    pdos_play_back(&fresh, &d, &a, nullptr);
    EXPECT_EQ(fresh.cycles[1].count, 8);
    EXPECT_EQ(d.colours[3 * 200 + 1], 0);
    pdos_play_cycle(&fresh, &d);
    EXPECT_EQ(d.colours[3 * 97 + 2], 5);

    uint32_t g1 = 0;
    uint32_t g2 = 0;
    // Nothing changes between these two calls, so table and generation stay the same; setting a
    // colour afterwards must raise the generation by one.
    const uint8_t *t1 = pdos_play_rgb8(&p, &d, &g1);
    const uint8_t *t2 = pdos_play_rgb8(&p, &d, &g2);
    EXPECT_EQ(t1, t2);
    EXPECT_EQ(g1, g2);
    pdos_dac_set(&d, 0, 63, 0, 0);
    pdos_play_rgb8(&p, &d, &g2);
    EXPECT_EQ(g2, g1 + 1);
    EXPECT_EQ(p.rgb[0], 255);
}

TEST_F(DosPalette, AResetCyclerNeverReportsATableGenerationAConsumerAlreadySaw) {
    // A consumer keeps the table generation it converted last; after a reset
    // (the composition resets the cycler with the machines) the next table,
    // made from other colours, must not carry that same generation.
    PlayCycler p;
    pdos_play_reset(&p);
    DosDac before;
    pdos_dac_fill(&before, 1, 2, 3);
    uint32_t seen = 0;
    pdos_play_rgb8(&p, &before, &seen);
    pdos_play_reset(&p);
    DosDac after;
    pdos_dac_fill(&after, 40, 0, 0);  // the same DAC generation as before, other colours
    uint32_t now = 0;
    const uint8_t *table = pdos_play_rgb8(&p, &after, &now);
    EXPECT_NE(now, seen);
    // A new generation is not enough: the bytes must be converted again too, since the earlier
    // table was made from red 1.
    EXPECT_EQ(table[0], pdos_v8[40]);
}

}  // namespace dos_palette_test_cpp
