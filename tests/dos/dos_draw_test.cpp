/*
 * Holds the DOS drawing routines against a separate reference, then pins single quirks with cases
 * worked out by hand. The random tests build a surface and a port, copy the surface for the
 * reference, make the same call on both and compare pixels, damage and counters. Damage gathers in
 * a surface until it is taken, so it must be emptied before a call; the counters run on, so they
 * are compared as differences. The generators have fixed seeds, so a failing trial comes back on
 * the next run.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "present/dos/dos_diag.h"
#include "present/dos/dos_draw.h"
#include "tests/dos/dos_reference.h"
#include "tests/support/zan_test.h"

namespace dos_draw_test_cpp {

using dos_reference::RefEffects;
using dos_reference::RefPort;
using dos_reference::RefSurface;

class DosDraw : public ZanTest {
  protected:
    void SetUp() override {
        ZanTest::SetUp();
        pdos_diag_reset();
        pdos_mach_init(&m_);
    }
    // The hand-worked cases mostly draw on this machine's pages, while the random tests make
    // surfaces of their own. Its ports share one span value, so a call through one port can change
    // what a later fill through another does.
    DosMachine m_;
};

// Rectangles are half open, so x0 >= x1 or y0 >= y1 means empty. Two empty ones count as equal
// whatever their coordinates: (5,5,5,9) equals (0,0,0,0).
bool same(DirtyRect a, DirtyRect b) {
    const bool ea = a.x0 >= a.x1 || a.y0 >= a.y1;
    const bool eb = b.x0 >= b.x1 || b.y0 >= b.y1;
    if (ea || eb) return ea == eb;
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

std::string text(DirtyRect r) {
    std::ostringstream o;
    o << "(" << r.x0 << "," << r.y0 << "," << r.x1 << "," << r.y1 << ")";
    return o.str();
}

// The reference's touched rectangle as the surface records it (clipped).
DirtyRect clipped(DirtyRect r, const DosSurface &s) {
    // Empty input returns the default rectangle before any clipping, so stray coordinates of an
    // empty rectangle do not reach the comparison or the failure text.
    if (r.x0 >= r.x1 || r.y0 >= r.y1) return DirtyRect{};
    present_rect_clip(&r, s.width, s.height);
    return r;
}

// A random surface: a machine page (flat) or a free-standing one, random pixels.
struct Scene {
    DosSurface a;
    // Left as constructed when a trial copies within a alone.
    DosSurface b;
};

// Pixels 0..7 in a pattern that a seed shifts (cheap enough for many surfaces).
void randomise(DosSurface *s, std::mt19937 &rng) {
    // The shift by 29 keeps the top three bits of a 32-bit product, hence values 0 to 7. With so
    // few values, a recolouring that looks for one of them finds plenty of pixels.
    const uint32_t seed = rng();
    uint8_t *px = s->pixels.get();
    for (int32_t i = 0; i < s->width * s->height; ++i)
        px[i] = static_cast<uint8_t>((static_cast<uint32_t>(i) * 2654435761u + seed) >> 29);
    // A fresh surface counts as damaged all over. Emptying that here means that whatever is taken
    // after a call comes from the call.
    pdos_surf_take_damage(s);
}

// Half the surfaces are full flat pages, where a position past a row's end runs on into the next
// row; the others are 1 to 120 wide and 1 to 90 high. The span value is drawn from -40 to 359, so
// it falls both inside and outside the surface, because fills one pixel wide depend on it.
void random_surface(DosSurface *s, std::mt19937 &rng) {
    if (rng() % 2 == 0) {
        pdos_surf_init(s, kDosScreenW, kDosScreenH, 1);
    } else {
        pdos_surf_init(s, 1 + static_cast<int32_t>(rng() % 120),
                       1 + static_cast<int32_t>(rng() % 90), 0);
    }
    pdos_surf_span(s) = static_cast<int16_t>(static_cast<int32_t>(rng() % 400) - 40);
    randomise(s, rng);
}

// Both bounds are included: pick(rng, -3, 3) takes a remainder of 7 and shifts it to -3..3. hi
// must not lie below lo, since hi = lo - 1 would make the divisor zero.
int32_t pick(std::mt19937 &rng, int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(rng() % static_cast<uint32_t>(hi - lo + 1));
}

// Six ports in ten get a small origin of either sign, two get one near the 16-bit limit and two
// keep the origin set by pdos_port_init. Half of them also get new clips, from -3, which leaves
// nothing visible, to 20 past the initial edge.
void random_port(DosPort *p, DosSurface *s, std::mt19937 &rng) {
    pdos_port_init(p, s, rng() % 3 == 0 ? 2 : 1);
    const int32_t kind = pick(rng, 0, 9);
    if (kind < 6) {
        p->x_origin = static_cast<int16_t>(pick(rng, -30, 40));
        p->y_origin = static_cast<int16_t>(pick(rng, -30, 40));
    } else if (kind < 8) {
        p->x_origin = static_cast<int16_t>(pick(rng, 32700, 32767));  // wraps past 16 bits
        p->y_origin = static_cast<int16_t>(pick(rng, -5, 5));
    }
    if (rng() % 2 == 0) {
        p->right_clip = static_cast<int16_t>(pick(rng, -3, p->right_clip + 20));
        p->bottom_clip = static_cast<int16_t>(pick(rng, -3, p->bottom_clip + 20));
    }
}

// A snapshot of the two running counters, taken before a call and again after it, so that only the
// growth is judged.
struct Outcome {
    uint64_t oob = 0;
    uint64_t loop_cap = 0;
};

Outcome counts() {
    return Outcome{pdos_diag_count(kDosDiagOob), pdos_diag_count(kDosDiagLoopCap)};
}

// Holds a surface against the reference after one call: pixels, the damage
// reported and the counters.
void expect_same(const DosSurface &s, const RefSurface &ref, DirtyRect damage, const RefEffects &fx,
                 Outcome before, const std::string &what) {
    // The sizes must agree before memcmp and the loop read both buffers by one length. A failed
    // assertion returns from this helper only, so the callers check for failures themselves.
    ASSERT_EQ(ref.pixels.size(), static_cast<size_t>(s.width * s.height));
    int32_t differ = 0;
    const uint8_t *px = s.pixels.get();
    if (std::memcmp(px, ref.pixels.data(), ref.pixels.size()) != 0) {
        // Runs only when the quick comparison has found a difference. It counts the differing
        // pixels but describes just the first, since differ is 0 only then.
        for (int32_t i = 0; i < s.width * s.height; ++i)
            if (px[i] != ref.pixels[i] && differ++ == 0)
                ADD_FAILURE() << what << ": first pixel differing at " << i % s.width << ","
                              << i / s.width << ": " << int{px[i]} << " against "
                              << int{ref.pixels[i]};
    }
    EXPECT_EQ(differ, 0) << what;
    // The reference may report a rectangle that reaches beyond the surface, while the surface
    // records only what lies on it, so the former is clipped first.
    EXPECT_TRUE(same(damage, clipped(fx.touched, s)))
        << what << ": damage " << text(damage) << " against " << text(clipped(fx.touched, s));
    const Outcome after = counts();
    EXPECT_EQ(after.oob - before.oob, static_cast<uint64_t>(fx.oob)) << what;
    EXPECT_EQ(after.loop_cap - before.loop_cap, static_cast<uint64_t>(fx.loop_cap)) << what;
}

std::string port_text(const DosPort &p, const char *name) {
    std::ostringstream o;
    o << name << "[scale " << int{p.scale} << " origin " << p.x_origin << "," << p.y_origin
      << " clip " << p.right_clip << "," << p.bottom_clip << " on " << p.surface->width << "x"
      << p.surface->height << (p.surface->flat ? " flat" : "") << "]";
    return o.str();
}

TEST_F(DosDraw, CopiesMatchTheReferenceAlsoWithinOneSurface) {
    std::mt19937 rng(4402);
    for (int32_t n = 0; n < 500; ++n) {
        Scene sc;
        random_surface(&sc.a, rng);
        // In half the trials source and destination are the same surface, where the order in which
        // pixels are read and written decides the result.
        const bool one = rng() % 2 == 0;
        if (!one) random_surface(&sc.b, rng);
        DosSurface &to = one ? sc.a : sc.b;
        DosPort src;
        DosPort dst;
        random_port(&src, &sc.a, rng);
        random_port(&dst, &to, rng);
        RefSurface ref_a = dos_reference::ref_copy(sc.a);
        RefSurface ref_b = one ? RefSurface{} : dos_reference::ref_copy(sc.b);
        // For a copy within one surface both reference ports must look at the same reference
        // surface. With two separate copies, the reference would not see its own writes when the
        // areas overlap.
        RefSurface &ref_to = one ? ref_a : ref_b;
        const RefPort rs = dos_reference::ref_port(src, &ref_a);
        const RefPort rd = dos_reference::ref_port(dst, &ref_to);
        // Subtracting the origin from 0 puts source and destination at surface column 0, whatever
        // the port's origin; the width is then that of the destination surface.
        const bool rows = rng() % 4 == 0;  // whole rows from column 0: the block path
        const auto sx = static_cast<int16_t>(rows ? -src.x_origin : pick(rng, -40, 330));
        const auto sy = static_cast<int16_t>(pick(rng, -10, 210));
        // Small shifts within one surface reach the overlapping cases.
        const auto dx = static_cast<int16_t>(rows                    ? -dst.x_origin
                                             : one && rng() % 2 == 0 ? sx + pick(rng, -3, 3)
                                                                     : pick(rng, -40, 330));
        const auto dy = static_cast<int16_t>(one && rng() % 2 == 0 ? sy + pick(rng, -1, 1)
                                                                   : pick(rng, -10, 210));
        const auto w = static_cast<int16_t>(rows ? to.width : pick(rng, -2, 330));
        const auto h = static_cast<int16_t>(pick(rng, -2, 210));
        const Outcome before = counts();
        RefEffects fx;
        dos_reference::ref_copy_rect(rs, sx, sy, w, h, rd, dx, dy, &fx);
        // The damage of both surfaces is emptied just before the call, so that a rectangle found
        // afterwards belongs to this copy.
        pdos_surf_take_damage(&sc.a);
        if (!one) pdos_surf_take_damage(&sc.b);
        pdos_copy_rect(&src, sx, sy, w, h, &dst, dx, dy);
        std::ostringstream what;
        what << "copy " << sx << "," << sy << " " << w << "x" << h << " to " << dx << "," << dy
             << " " << port_text(src, "src") << " " << port_text(dst, "dst");
        const DirtyRect damage = pdos_surf_take_damage(&to);
        expect_same(to, ref_to, damage, fx, before, what.str());
        if (!one) {
            // A copy between two surfaces must leave the source alone. ref_a still holds the
            // source's pixels from before the call, because the reference wrote to ref_b.
            const RefSurface untouched = dos_reference::ref_copy(sc.a);
            EXPECT_EQ(untouched.pixels, ref_a.pixels) << what.str();
            EXPECT_TRUE(same(pdos_surf_take_damage(&sc.a), DirtyRect{})) << what.str();
        }
        // Stops at the first failing trial, whose message holds the full call and both ports.
        if (HasFailure()) return;
    }
}

// One random call on a random surface through a random port, made on the
// DOS routines and on the reference alike: the reference is a copy of the
// surface seen through the same port, fx gathers what the reference did, and
// what tells the call (the port is told beside it).
struct Trial {
    // Shared by reference with the trial loop, so the draws made here move the loop's generator
    // on. An extra draw in a trial function therefore changes the later trials of that kind.
    std::mt19937 &rng;
    DosSurface &s;
    DosPort &port;
    const RefPort &rp;
    // Filled by the reference calls alone. The counters of the real routine are read separately,
    // and expect_same brings the two together.
    RefEffects &fx;
    std::ostringstream &what;
};

void fill_trial(Trial &t) {
    std::mt19937 &rng = t.rng;
    auto x = static_cast<int16_t>(pick(rng, -60, 340));
    auto y = static_cast<int16_t>(pick(rng, -20, 220));
    auto h = static_cast<int16_t>(pick(rng, -3, 230));
    // Whole rows (the width of the surface) inside it go through the fast block path.
    const int32_t shape = pick(rng, 0, 7);
    if (shape == 1 && rng() % 2 == 0) {
        x = static_cast<int16_t>(-t.port.x_origin);
        // The row is chosen on the surface and turned into port coordinates. The height then runs
        // up to what is left below it: on 90 rows with top 80 it is 1 to 10, so no row falls
        // outside.
        const int32_t top = pick(rng, 0, t.s.height - 1);
        y = static_cast<int16_t>(top - t.port.y_origin);
        h = static_cast<int16_t>(pick(rng, 1, t.s.height - top));
    }
    const auto w = static_cast<int16_t>(shape == 0   ? 1
                                        : shape == 1 ? t.s.width
                                                     : pick(rng, -3, 340));
    const auto colour = static_cast<uint8_t>(pick(rng, 1, 255));
    dos_reference::ref_fill(t.rp, x, y, w, h, colour, &t.fx);
    pdos_fill_rect(&t.port, x, y, w, h, colour);
    t.what << "fill " << x << "," << y << " " << w << "x" << h;
}

// A sprite clipped to the port also returns the part of it that shows.
void clipped_sprite_trial(Trial &t) {
    std::mt19937 &rng = t.rng;
    std::vector<uint8_t> pixels(static_cast<size_t>(pick(rng, 0, 40) * pick(rng, 0, 30)));
    DosSprite sprite;
    const int32_t w = pick(rng, 0, 40);
    const int32_t h = pick(rng, 0, 30);
    pixels.assign(static_cast<size_t>(w * h), 0);
    // About a third of the pixels are 0, which a sprite leaves undrawn, so the surface must show
    // through there.
    for (uint8_t &p : pixels) p = rng() % 3 == 0 ? 0 : static_cast<uint8_t>(pick(rng, 1, 255));
    sprite.width = static_cast<uint16_t>(w);
    sprite.height = static_cast<uint16_t>(h);
    // The sprite only borrows the vector's buffer, which has to live until the call below has
    // returned.
    sprite.pixels = pixels.data();
    const auto x = static_cast<int16_t>(pick(rng, -50, 330));
    const auto y = static_cast<int16_t>(pick(rng, -40, 210));
    const DirtyRect want = dos_reference::ref_sprite_clipped(t.rp, x, y, sprite, &t.fx);
    const DirtyRect got = pdos_sprite_clipped(&t.port, x, y, &sprite);
    t.what << "sprite " << w << "x" << h << " at " << x << "," << y;
    EXPECT_TRUE(same(got, want)) << t.what.str() << ": " << text(got) << " against " << text(want);
    // For an empty result the rule is stricter than same(), which accepts any empty rectangle: all
    // four coordinates must be 0.
    if (present_rect_empty(want) != 0) {
        EXPECT_EQ(got.x0 | got.y0 | got.x1 | got.y1, 0) << t.what.str();
    }
}

// An unclipped sprite, a pixel, a row written or a rectangle grabbed.
void sprite_pixel_row_grab_trial(Trial &t) {
    std::mt19937 &rng = t.rng;
    // Row writes and grabs take a surface and not a port, so the reference must not apply the
    // trial port's scale or origin to them.
    RefPort plain = t.rp;  // the surface through a scale-1 port at origin (0, 0)
    plain.scale = 1;
    plain.x_origin = 0;
    plain.y_origin = 0;
    const auto x = static_cast<int16_t>(pick(rng, -50, 340));
    const auto y = static_cast<int16_t>(pick(rng, -30, 215));
    const int32_t kind = pick(rng, 0, 3);
    if (kind == 0) {
        const int32_t w = pick(rng, 0, 30);
        const int32_t h = pick(rng, 0, 20);
        std::vector<uint8_t> pixels(static_cast<size_t>(w * h));
        for (uint8_t &p : pixels) p = rng() % 3 == 0 ? 0 : static_cast<uint8_t>(pick(rng, 1, 255));
        DosSprite sprite;
        sprite.width = static_cast<uint16_t>(w);
        sprite.height = static_cast<uint16_t>(h);
        sprite.pixels = pixels.data();
        // Written out pixel by pixel without a clip test: an unclipped sprite relies on the
        // surface's own rule for positions outside it, and ref_write records what happens there.
        for (int32_t r = 0; r < h; ++r)
            for (int32_t c = 0; c < w; ++c)
                if (pixels[r * w + c] != 0)
                    dos_reference::ref_write(t.rp, x + c, y + r, pixels[r * w + c], 0, &t.fx);
        pdos_sprite(&t.port, x, y, &sprite);
        t.what << "sprite " << w << "x" << h;
    } else if (kind == 1) {
        // The low byte is the colour and bits 8 and 9 are the write mode, so 0x305 means colour 5
        // in mode 3.
        const auto word = static_cast<uint16_t>(pick(rng, 0, 0x3FF));
        // The clip bounds belong to the port, so a pixel exactly at right_clip is still drawn.
        if (x >= 0 && y >= 0 && x <= t.port.right_clip && y <= t.port.bottom_clip)
            dos_reference::ref_write(t.rp, x, y, static_cast<uint8_t>(word), word >> 8 & 3, &t.fx);
        pdos_pixel(&t.port, x, y, word);
        t.what << "pixel " << word;
    } else if (kind == 2) {
        const int32_t count = pick(rng, 0, 30);
        // One byte more than count, because an odd count is rounded up and reads that extra byte.
        std::vector<uint8_t> bytes(static_cast<size_t>(count + 1));
        // Values from 8 up do not occur on a fresh random surface, so a byte written in the wrong
        // place or left out always shows.
        for (uint8_t &b : bytes) b = static_cast<uint8_t>(pick(rng, 8, 255));
        // Rounds up to an even number: 3 becomes 4, while 4 stays 4.
        for (int32_t i = 0; i < count + (count & 1); ++i)
            dos_reference::ref_write(plain, x + i, y, bytes[i], 0, &t.fx);
        pdos_write_row(&t.s, x, y, bytes.data(), count);
        t.what << "row of " << count;
    } else {
        const auto w = static_cast<int16_t>(pick(rng, -1, 40));
        const auto h = static_cast<int16_t>(pick(rng, -1, 30));
        DosSprite grabbed;
        pdos_grab(&t.s, x, y, w, h, &grabbed);
        t.what << "grab " << w << "x" << h;
        // A width or height of zero or below must give no buffer. Otherwise the buffer is compared
        // with what the reference reads, and reads outside the surface are counted in fx as well.
        if (w > 0 && h > 0) {
            ASSERT_NE(grabbed.pixels, nullptr);
            for (int32_t r = 0; r < h; ++r)
                for (int32_t c = 0; c < w; ++c)
                    ASSERT_EQ(grabbed.pixels[r * w + c],
                              dos_reference::ref_read(plain, x + c, y + r, &t.fx))
                        << t.what.str() << " at " << c << "," << r;
        } else {
            EXPECT_EQ(grabbed.pixels, nullptr);
        }
    }
    t.what << " at " << x << "," << y;
}

void recolour_trial(Trial &t) {
    std::mt19937 &rng = t.rng;
    const auto x = static_cast<int16_t>(pick(rng, -40, 330));
    const auto y = static_cast<int16_t>(pick(rng, -20, 210));
    // Width and height start at 1, since a zero stands for a whole word of positions and has tests
    // of its own further down.
    const auto w = static_cast<int16_t>(pick(rng, 1, 200));
    const auto h = static_cast<int16_t>(pick(rng, 1, 120));
    // Drawn from the values that randomise puts on a surface, so there is something to find.
    const auto from = static_cast<uint8_t>(pick(rng, 0, 7));
    const auto to = static_cast<uint8_t>(pick(rng, 0, 255));
    dos_reference::ref_recolour(t.rp, x, y, w, h, from, to, &t.fx);
    pdos_recolour(&t.port, x, y, w, h, from, to);
    t.what << "recolour " << x << "," << y << " " << w << "x" << h << " " << int{from} << "->"
           << int{to};
}

// Lines are clipped only at the left and top: both ends lie inside the port,
// whose origin is not negative. A line also leaves the port's right clip as
// the surface's span value.
bool unclipped_line_port(DosPort &port, std::mt19937 &rng) {
    port.x_origin = static_cast<int16_t>(pick(rng, 0, 20));
    port.y_origin = static_cast<int16_t>(pick(rng, 0, 20));
    // A negative clip leaves no column or row to choose the ends from, and pick would get an upper
    // bound below its lower one.
    return port.right_clip >= 0 && port.bottom_clip >= 0;
}

void unclipped_line_trial(Trial &t) {
    std::mt19937 &rng = t.rng;
    const auto x0 = static_cast<int16_t>(pick(rng, 0, t.port.right_clip));
    const auto y0 = static_cast<int16_t>(pick(rng, 0, t.port.bottom_clip));
    // One line in five is made vertical, and the next draw does the same for horizontal ones, so
    // straight lines and single points turn up often.
    const auto x1 = static_cast<int16_t>(rng() % 5 == 0 ? x0 : pick(rng, 0, t.port.right_clip));
    const auto y1 = static_cast<int16_t>(rng() % 5 == 0 ? y0 : pick(rng, 0, t.port.bottom_clip));
    const uint16_t word = static_cast<uint16_t>(pick(rng, 0, 0x3FF));
    for (const auto &[px, py] : dos_reference::ref_line_points(x0, y0, x1, y1))
        dos_reference::ref_write(t.rp, px, py, static_cast<uint8_t>(word & 0xFF), (word >> 8) & 3,
                                 &t.fx);
    pdos_line(&t.port, x0, y0, x1, y1, word);
    t.what << "line " << x0 << "," << y0 << " to " << x1 << "," << y1 << " mode "
           << ((word >> 8) & 3);
    // Checked apart from the pixels, since a wrong span value would only show in a later fill.
    EXPECT_EQ(pdos_surf_span(&t.s), t.port.right_clip) << t.what.str();
}

// The failures recorded in the running test so far.
int failures_so_far() {
    // Expectations that pass add no part to the result, so the count grows when one fails.
    // Comparing counts lets the next kind run after an earlier kind has failed, which HasFailure
    // would not, as it stays true for the rest of the test.
    return testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

// Each kind of call, many times on random surfaces, ports and clips, holds
// its surface, damage and counters to the reference. A kind stops at its
// first trial that fails.
TEST_F(DosDraw, RandomCallsMatchTheReference) {
    struct Kind {
        const char *name;
        // A seed for each kind keeps them independent: changing the trials of one does not alter
        // the numbers another gets.
        uint32_t seed;
        int32_t trials;
        // May also change the port. Null means that the kind takes any port.
        bool (*fix_port)(DosPort &port, std::mt19937 &rng);  // false: no trial with that port
        void (*call)(Trial &t);
    };
    const Kind kinds[] = {
        {"fills", 4401, 800, nullptr, fill_trial},
        {"clipped sprites", 4403, 1200, nullptr, clipped_sprite_trial},
        {"sprites, pixels, rows and grabs", 4407, 1000, nullptr, sprite_pixel_row_grab_trial},
        {"recolouring", 4404, 1000, nullptr, recolour_trial},
        {"unclipped lines", 4405, 1200, unclipped_line_port, unclipped_line_trial},
    };
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        const int failed_before = failures_so_far();
        std::mt19937 rng(k.seed);
        for (int32_t n = 0; n < k.trials && failures_so_far() == failed_before; ++n) {
            DosSurface s;
            random_surface(&s, rng);
            DosPort port;
            random_port(&port, &s, rng);
            // A rejected port uses up its trial, so a kind with this function can make fewer calls
            // than its trial count.
            if (k.fix_port != nullptr && !k.fix_port(port, rng)) continue;
            // Copied once the surface has its final pixels and before the call, so both sides
            // start out equal.
            RefSurface ref = dos_reference::ref_copy(s);
            const RefPort rp = dos_reference::ref_port(port, &ref);
            SCOPED_TRACE(port_text(port, "port"));
            const Outcome before = counts();
            RefEffects fx;
            std::ostringstream what;
            Trial t{rng, s, port, rp, fx, what};
            k.call(t);
            // The surface was emptied of damage when it was filled, so what is taken here stems
            // from the one call.
            expect_same(s, ref, pdos_surf_take_damage(&s), fx, before, what.str());
        }
    }
}

// Counts the lines that drew nothing although one end lies inside the port.
int32_t g_undrawn = 0;

// Where the segment from the inside point (x1, y1) towards (x0, y0) leaves
// the port's clip rectangle: its x (axis 0) or y (axis 1).
double exit_point(const DosPort &port, int32_t x1, int32_t y1, int32_t x0, int32_t y0,
                  int32_t axis) {
    // t is the share of the way from the inside point to the other end, and each border the
    // segment heads for can shorten it. From (50,20) to (150,40) with a right clip of 100, t is 50
    // / 100 = 0.5 and the exit is (100,30). If the other end is inside too, t stays 1. A delta of
    // 0 is passed over, so nothing is divided by zero.
    double t = 1.0;
    const double dx = x0 - x1;
    const double dy = y0 - y1;
    if (dx > 0) t = std::min(t, (port.right_clip - x1) / dx);
    if (dx < 0) t = std::min(t, -x1 / dx);
    if (dy > 0) t = std::min(t, (port.bottom_clip - y1) / dy);
    if (dy < 0) t = std::min(t, -y1 / dy);
    return axis == 0 ? x1 + t * dx : y1 + t * dy;
}

TEST_F(DosDraw, ClippedLinesStayInsideThePortAndKeepTheirInsideEnd) {
    std::mt19937 rng(4406);
    for (int32_t n = 0; n < 1000; ++n) {
        DosSurface s;
        // Large enough for any port drawn below: the last column is at most 30 + 160 = 190 of 200
        // and the last row 30 + 110 = 140 of 150. A pixel outside the port therefore still lands
        // on the surface, where it can be seen.
        pdos_surf_init(&s, 200, 150, 0);
        DosPort port;
        pdos_port_init(&port, &s, 1);
        port.x_origin = static_cast<int16_t>(pick(rng, 0, 30));
        port.y_origin = static_cast<int16_t>(pick(rng, 0, 30));
        port.right_clip = static_cast<int16_t>(pick(rng, 0, 160));
        port.bottom_clip = static_cast<int16_t>(pick(rng, 0, 110));
        // The far end may lie on any side of the port, and sometimes inside it.
        const auto x0 = static_cast<int16_t>(pick(rng, -300, 500));
        const auto y0 = static_cast<int16_t>(pick(rng, -300, 500));
        const auto x1 = static_cast<int16_t>(pick(rng, 0, port.right_clip));
        const auto y1 = static_cast<int16_t>(pick(rng, 0, port.bottom_clip));
        // The inside end is passed first or second at random, as the clipping has to work for
        // either end.
        const bool swap = rng() % 2 == 0;
        pdos_line(&port, swap ? x1 : x0, swap ? y1 : y0, swap ? x0 : x1, swap ? y0 : y1, 9);
        const uint8_t *px = s.pixels.get();
        std::ostringstream what;
        what << "line " << x0 << "," << y0 << " to " << x1 << "," << y1 << " origin "
             << port.x_origin << "," << port.y_origin << " clip " << port.right_clip << ","
             << port.bottom_clip;
        int32_t drawn = 0;
        for (int32_t yy = 0; yy < s.height; ++yy)
            for (int32_t xx = 0; xx < s.width; ++xx) {
                if (px[yy * s.width + xx] != 9) continue;
                ++drawn;
                // Within this loop px is the pixel's column in port coordinates and hides the
                // pixel pointer of the same name, which is why the colour is read before it.
                const int32_t px = xx - port.x_origin;
                const int32_t py = yy - port.y_origin;
                EXPECT_TRUE(px >= 0 && py >= 0 && px <= port.right_clip && py <= port.bottom_clip)
                    << what.str() << ": pixel " << px << "," << py;
            }
        // The end inside the port is drawn whenever anything is.
        if (drawn > 0) {
            EXPECT_EQ(px[(y1 + port.y_origin) * s.width + x1 + port.x_origin], 9) << what.str();
        }
        // The far end drawn lies within two pixels of where the segment leaves
        // the clip rectangle (the DOS rounding is one step off at most).
        const double ex = exit_point(port, x1, y1, x0, y0, 0);
        const double ey = exit_point(port, x1, y1, x0, y0, 1);
        // Stays -1 if no pixel was drawn, which tells such a line from one that drew just its
        // inside end, where the distance is 0.
        int32_t far = -1;
        double fx = 0;
        double fy = 0;
        for (int32_t yy = 0; yy < s.height; ++yy)
            for (int32_t xx = 0; xx < s.width; ++xx) {
                if (px[yy * s.width + xx] != 9) continue;
                const int32_t px = xx - port.x_origin;
                const int32_t py = yy - port.y_origin;
                // The distance is the larger of the two axis distances, which grows by one with
                // each step along a line, so the greatest value marks the far end.
                const int32_t d = std::max(std::abs(px - x1), std::abs(py - y1));
                if (d > far) {
                    far = d;
                    fx = px;
                    fy = py;
                }
            }
        if (far >= 0) {
            EXPECT_LE(std::max(std::fabs(fx - ex), std::fabs(fy - ey)), 2.0)
                << what.str() << ": far end " << fx << "," << fy << " exit " << ex << "," << ey;
        } else {
            ++g_undrawn;
        }
        if (HasFailure()) return;
    }
    // Up to ten such lines in the thousand are accepted; more would mean that clipping throws away
    // visible lines.
    EXPECT_LE(g_undrawn, 10) << "lines with an end inside the port that draw nothing";
}

// The pixels of colour c on a page, as "x,y" texts in row order.
std::vector<std::string> painted(const DosSurface &s, uint8_t c) {
    // Row order matters to the callers, who compare the list as a whole or take its first entry.
    std::vector<std::string> out;
    for (int32_t i = 0; i < s.width * s.height; ++i)
        if (s.pixels[i] == c)
            out.push_back(std::to_string(i % s.width) + "," + std::to_string(i / s.width));
    return out;
}

TEST_F(DosDraw, FillKeepsTheDosRoutinesQuirks) {
    struct Case {
        const char *what;
        // Such a line serves to set the span value, which it leaves at its port's right clip.
        int16_t line_clip;  // a line drawn first through port 1 with this right clip, or -1
        int16_t x, y, w, h;
        int32_t pixels;            // pixels of the colour afterwards
        int32_t first_x, first_y;  // the first one in memory order
        // Counts refused rows, not pixels: the fill of 4 by 8 from row 195 paints five rows, 20
        // pixels, and counts 3 for the rows below the page.
        uint64_t oob;
    };
    // A fill one pixel wide draws nothing at column 0 or at the column equal to the span value.
    // Positions are plain offsets into the page: x = -20 in row 10 is 10 * 320 - 20 = 3180, which
    // is column 300 of row 9. A fill that starts left of the page and reaches column 0 draws
    // nothing.
    const Case cases[] = {
        {"one pixel wide at column 0", -1, 0, 10, 1, 5, 0, 0, 0, 0},
        {"one pixel wide at the span value after a reset", -1, 319, 10, 1, 5, 0, 0, 0, 0},
        {"one pixel wide elsewhere", -1, 318, 10, 1, 5, 5, 318, 10, 0},
        {"column 319 after a line clipped at 199", 199, 319, 10, 1, 3, 3, 319, 10, 0},
        {"column 199 after a line clipped at 199", 199, 199, 10, 1, 3, 0, 0, 0, 0},
        {"starting left of the page and reaching into it", -1, -5, 10, 10, 1, 0, 0, 0, 0},
        {"wholly left of the page: the row above", -1, -20, 10, 10, 1, 10, 300, 9, 0},
        {"wider than a row: into the next", -1, 0, 10, 330, 1, 330, 0, 10, 0},
        {"rows past the last", -1, 0, 195, 4, 8, 20, 0, 195, 3},
        {"negative height", -1, 0, 10, 5, -1, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // The reset also brings the span value back to 319, so a case without a line does not
        // inherit the clip of the case before it.
        pdos_mach_reset(&m_);
        pdos_diag_reset();
        if (c.line_clip >= 0) {
            // The line goes through port 1 and the fill through port 0, which shows that the span
            // value belongs to the machine and not to a port.
            DosPort *p1 = pdos_mach_port(&m_, 1);
            p1->right_clip = c.line_clip;
            pdos_line(p1, 0, 0, 0, 0, 1);
        }
        pdos_fill_rect(pdos_mach_port(&m_, 0), c.x, c.y, c.w, c.h, 7);
        const std::vector<std::string> got = painted(m_.pages[0], 7);
        EXPECT_EQ(static_cast<int32_t>(got.size()), c.pixels) << c.what;
        if (!got.empty() && c.pixels > 0) {
            EXPECT_EQ(got.front(), std::to_string(c.first_x) + "," + std::to_string(c.first_y))
                << c.what;
        }
        EXPECT_EQ(pdos_diag_count(kDosDiagOob), c.oob) << c.what;
    }
}

TEST_F(DosDraw, LinesKeepTheDosClippingAndStepping) {
    struct Case {
        const char *what;
        int16_t x0, y0, x1, y1;
        // Listed in row order, top to bottom and left to right, because painted returns them so;
        // the order along the line does not matter.
        std::vector<std::string> pixels;
    };
    // The steep line and the one drawn from the upper end have the same two ends in opposite order
    // and must give the same pixels.
    const Case cases[] = {
        {"shallow", 0, 0, 5, 2, {"0,0", "1,0", "2,1", "3,1", "4,2", "5,2"}},
        {"clipped at the left",
         -10,
         5,
         10,
         5,
         {"0,5", "1,5", "2,5", "3,5", "4,5", "5,5", "6,5", "7,5", "8,5", "9,5", "10,5"}},
        // The deltas run from the end clipped first to the other: the half at
        // the crossing (y = 4.5 at x = 0) rounds to row 5.
        {"crossing on a half", -9, 0, 1, 5, {"0,5", "1,5"}},
        {"both ends left of the page", -10, 5, -3, 50, {}},
        {"both ends below the page", 5, 300, 40, 250, {}},
        {"one point", 7, 7, 7, 7, {"7,7"}},
        {"steep", 3, 0, 4, 3, {"3,0", "3,1", "4,2", "4,3"}},
        {"drawn from the upper end", 4, 3, 3, 0, {"3,0", "3,1", "4,2", "4,3"}},
        {"diagonal", 2, 2, 0, 4, {"2,2", "1,3", "0,4"}},
    };
    for (const Case &c : cases) {
        pdos_mach_reset(&m_);
        // Starts from a value other than 319, so the check at the end proves that the line set it,
        // also where no pixel is drawn.
        m_.span = 5;
        DosPort *p = pdos_mach_port(&m_, 0);
        pdos_line(p, c.x0, c.y0, c.x1, c.y1, 3);
        EXPECT_EQ(painted(m_.pages[0], 3), c.pixels) << c.what;
        EXPECT_EQ(m_.span, 319) << c.what << ": the span value is the port's right clip";
    }
}

// Where a clipped line ends, worked out by hand with the DOS division: each
// case names the quirk it shows. The pixels between the two ends are the
// plain rasteriser's.
TEST_F(DosDraw, ClippedLinesEndWhereTheDosDivisionPutsThem) {
    struct Case {
        const char *what;
        int16_t x0, y0, x1, y1;
        int16_t right, bottom;
        // When false, the page must stay without the colour and the four end coordinates are not
        // looked at.
        bool drawn;
        int32_t ax, ay, bx, by;  // the ends drawn
    };
    // For the line that starts below the port, from (10,250) to (20,100), row 199 is reached after
    // 51 of 150 rows: x is 10 + 10 * 51 / 150 = 13.4, so the end drawn is (13,199).
    const Case cases[] = {
        {"both ends outside: each clipped towards the other's unclipped end", -20, -10, 340, 30,
         319, 199, true, 70, 0, 319, 28},
        {"above and below the port", 50, -30, 80, 260, 319, 199, true, 53, 0, 74, 199},
        {"left of and below the port: clipped at column 0", -100, 300, 20, 100, 319, 199, true, 20,
         100, 0, 133},
        {"start below the port", 10, 250, 20, 100, 319, 199, true, 20, 100, 13, 199},
        {"both columns miss the port: clipped at rows", 30, -12, -7, 25, 20, 15, true, 18, 0, 3,
         15},
        {"deltas halved when they leave 16 bits", -30000, 5, 10000, 15, 319, 199, true, 0, 12, 319,
         13},
        {"a delta of one goes one row past the exact one", 319, 10, 320, 50, 319, 199, true, 319,
         10, 319, 11},
        {"an odd negative delta halves downwards", -32751, -240, 245, 1, 319, 199, true, 109, 0,
         245, 1},
        {"a quotient past 16 bits becomes 32512", 177, -32549, -44, 30424, 100, 50, true, 62, 0, 63,
         0},
        {"a delta halved to 0 divides to the overflow answer: nothing", 100, -20000, 101, 20000,
         100, 199, false, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        pdos_mach_reset(&m_);
        DosPort *p = pdos_mach_port(&m_, 0);
        p->right_clip = c.right;
        p->bottom_clip = c.bottom;
        pdos_line(p, c.x0, c.y0, c.x1, c.y1, 3);
        std::vector<std::string> want;
        if (c.drawn) {
            auto points = dos_reference::ref_line_points(c.ax, c.ay, c.bx, c.by);
            // The reference lists its points along the line, while painted goes row by row, so the
            // points are sorted by y and then by x before they are compared.
            std::sort(points.begin(), points.end(), [](const auto &a, const auto &b) {
                return a.second != b.second ? a.second < b.second : a.first < b.first;
            });
            for (const auto &[x, y] : points)
                want.push_back(std::to_string(x) + "," + std::to_string(y));
        }
        EXPECT_EQ(painted(m_.pages[0], 3), want) << c.what;
    }
}

TEST_F(DosDraw, LineWritesCombineByTheWriteMode) {
    DosPort *p = pdos_mach_port(&m_, 0);
    // Four pixels of 0x0C, one for each mode, so that no result becomes the background of the
    // next.
    pdos_fill_rect(p, 10, 10, 4, 1, 0x0C);
    // Colour 0x0A onto 0x0C: mode 0 replaces it, mode 1 is AND and gives 0x08, mode 2 is OR and
    // gives 0x0E, mode 3 is XOR and gives 0x06.
    const struct {
        int32_t mode;
        uint8_t want;
    } cases[] = {
        {0, 0x0A},
        {1, 0x08},
        {2, 0x0E},
        {3, 0x06},
    };
    for (const auto &c : cases) {
        pdos_line(p, static_cast<int16_t>(10 + c.mode), 10, static_cast<int16_t>(10 + c.mode), 10,
                  static_cast<uint16_t>(0x0A | c.mode << 8));
        EXPECT_EQ(pdos_get(p, static_cast<int16_t>(10 + c.mode), 10), c.want) << "mode " << c.mode;
    }
}

TEST_F(DosDraw, SpriteAtANegativePlaceReturnsItsVisiblePart) {
    uint8_t px[6 * 5];
    for (uint8_t &v : px) v = 4;
    DosSprite sprite;
    sprite.width = 6;
    sprite.height = 5;
    sprite.pixels = px;
    // Three columns and two rows are cut off, which leaves 3 by 3 pixels at the corner. At x = -6,
    // below, the last column of the sprite is -1, so nothing is left and all four coordinates are
    // 0.
    const DirtyRect r = pdos_sprite_clipped(pdos_mach_port(&m_, 0), -3, -2, &sprite);
    EXPECT_TRUE(same(r, DirtyRect{0, 0, 3, 3})) << text(r);
    EXPECT_EQ(painted(m_.pages[0], 4).size(), 9u);
    const DirtyRect none = pdos_sprite_clipped(pdos_mach_port(&m_, 0), -6, 0, &sprite);
    EXPECT_EQ(none.x0 | none.y0 | none.x1 | none.y1, 0);
    // Unclipped, the sprite wraps on the flat page like the DOS screen.
    pdos_surf_take_damage(&m_.pages[0]);
    // The sprite covers columns 318 to 323, so the last four pixels of a row land in columns 0 to
    // 3 of the row below.
    pdos_sprite(pdos_mach_port(&m_, 0), 318, 0, &sprite);
    EXPECT_EQ(pdos_get_pixel(&m_.pages[0], 2, 1), 4);
    // The wrapped rows touch both edges, so the damage spans the full width. It is six rows high
    // for a sprite of five, because the last one spills over.
    EXPECT_TRUE(same(pdos_surf_take_damage(&m_.pages[0]), DirtyRect{0, 0, 320, 6}));
}

TEST_F(DosDraw, RecolourOfWidthZeroExaminesAWholeWordOfPositions) {
    DosSurface s;
    // Wider than 65536, so that the count of positions ends the loop and not the edge of the
    // surface.
    pdos_surf_init(&s, 70000, 1, 0);
    DosPort port;
    pdos_port_init(&port, &s, 1);
    for (int32_t i = 0; i < s.width; ++i) s.pixels[i] = 5;
    // The width of 0 is counted down as a 16-bit word and so stands for 65536 positions, half of
    // them at columns 0 to 32767.
    pdos_recolour(&port, 0, 0, 0, 1, 5, 6);
    int32_t changed = 0;
    for (int32_t i = 0; i < s.width; ++i) changed += s.pixels[i] == 6;
    // Positions run 0..32767 and then wrap to negative columns, whose reads are refused.
    EXPECT_EQ(changed, 32768);
    EXPECT_EQ(pdos_diag_count(kDosDiagOob), 32768u);
}

TEST_F(DosDraw, RunawayRecolouringStopsAtItsCount) {
    DosPort *p = pdos_mach_port(&m_, 0);
    pdos_recolour(p, 0, 0, 0, 0, 9, 8);  // 65536 x 65536 positions
    // The cap is counted once for the whole call, not once for each row given up.
    EXPECT_EQ(pdos_diag_count(kDosDiagLoopCap), 1u);
}

TEST_F(DosDraw, RunawayCopyStopsAfterTheRowThatPassesItsCount) {
    // 32767 pixels a row are 16384 pairs and single pixels: the count passes
    // 16,777,216 after row 1024, which is still copied; row 1025 is not.
    constexpr int32_t kWide = 32767;
    // More than the 1025 rows that get copied, so the stop falls inside the rectangle.
    constexpr int32_t kRows = 1100;
    DosSurface from;
    DosSurface to;
    pdos_surf_init(&from, kWide, kRows, 0);
    pdos_surf_init(&to, kWide, kRows, 0);
    for (int32_t r = 0; r < kRows; ++r) {
        // Marks the first and last pixel of a row, so that a row copied in full can be told from
        // one that was cut short or left out.
        from.pixels[static_cast<size_t>(r) * kWide] = 7;
        from.pixels[static_cast<size_t>(r) * kWide + kWide - 1] = 8;
    }
    DosPort src;
    DosPort dst;
    pdos_port_init(&src, &from, 1);
    pdos_port_init(&dst, &to, 1);
    pdos_copy_rect(&src, 0, 0, kWide, kRows, &dst, 0, 0);
    EXPECT_EQ(pdos_diag_count(kDosDiagLoopCap), 1u);
    const auto at = [&](int32_t x, int32_t y) {
        return to.pixels[static_cast<size_t>(y) * kWide + x];
    };
    // Both ends of row 1024 must have arrived, since the count is checked after a whole row and
    // not within one.
    EXPECT_EQ(at(0, 1024), 7);
    EXPECT_EQ(at(kWide - 1, 1024), 8);
    EXPECT_EQ(at(0, 1025), 0);
    EXPECT_EQ(at(0, kRows - 1), 0);
}

TEST_F(DosDraw, GrabReadsByTheFlatRuleAndOwnsItsBuffer) {
    pdos_pixel(pdos_mach_port(&m_, 0), 0, 1, 9);  // right after (319, 0) in memory
    DosSprite s;
    // The grab starts in the last column, so its second pixel lies at offset 320, which is (0,1).
    // On a flat page that is an ordinary read and counts nothing.
    pdos_grab(&m_.pages[0], 319, 0, 2, 2, &s);
    ASSERT_NE(s.pixels, nullptr);
    // A grabbed sprite holds its own buffer, unlike the sprites in the other tests, whose pixels
    // point at the caller's.
    EXPECT_EQ(s.pixels, s.owned.get());
    EXPECT_EQ(s.pixels[1], 9);
    EXPECT_EQ(pdos_diag_count(kDosDiagOob), 0u);
    // A read past the page gives 0 and is counted, and the grab still delivers its buffer.
    pdos_grab(&m_.pages[0], 0, 199, 1, 2, &s);  // the second row is past the page
    EXPECT_EQ(s.pixels[1], 0);
    EXPECT_EQ(pdos_diag_count(kDosDiagOob), 1u);
    pdos_shapebuf_free(&s);
    EXPECT_EQ(s.pixels, nullptr);
    // A width below zero must leave the sprite without pixels.
    pdos_grab(&m_.pages[0], 0, 0, -1, 2, &s);
    EXPECT_EQ(s.pixels, nullptr);
}

TEST_F(DosDraw, RowWriteRoundsAnOddCountUp) {
    // Holds four bytes for a count of 3, because the rounded write reads the fourth as well.
    // Column 14 stays 0, so it goes no further.
    const uint8_t bytes[4] = {1, 2, 3, 4};
    pdos_write_row(&m_.pages[1], 10, 3, bytes, 3);
    EXPECT_EQ(pdos_get_pixel(&m_.pages[1], 13, 3), 4);
    EXPECT_EQ(pdos_get_pixel(&m_.pages[1], 14, 3), 0);
}

TEST_F(DosDraw, PixelIsClippedToThePortAndSetsTheSpan) {
    DosPort *p = pdos_mach_port(&m_, 2);
    p->right_clip = 100;
    // A pixel outside the clip is dropped before it touches anything, so the span value stays at
    // 319.
    pdos_pixel(p, 101, 0, 5);
    EXPECT_EQ(m_.span, 319);
    EXPECT_EQ(pdos_get(p, 101, 0), 0);
    pdos_pixel(p, 100, 0, 5 | 0x300);  // XOR onto 0
    EXPECT_EQ(m_.span, 100);
    EXPECT_EQ(pdos_get(p, 100, 0), 5);
    // Takes the damage left from the start, so that the next check sees one pixel alone.
    EXPECT_TRUE(same(pdos_surf_take_damage(&m_.pages[2]), DirtyRect{0, 0, 320, 200}));  // from init
    // The same XOR again turns 5 back into 0, and the pixel counts as damage although it ends up
    // blank.
    pdos_pixel(p, 100, 0, 5 | 0x300);
    EXPECT_EQ(pdos_get(p, 100, 0), 0);
    EXPECT_TRUE(same(pdos_surf_take_damage(&m_.pages[2]), DirtyRect{100, 0, 101, 1}));
}

TEST_F(DosDraw, ShowAndClearWorkOnWholePages) {
    pdos_clear_page(&m_, 3, 42);
    for (DosSurface &p : m_.pages) pdos_surf_take_damage(&p);
    // Showing page 0 has nothing to copy, as it is the page shown, and must not report damage.
    pdos_show_page(&m_, 0);
    EXPECT_TRUE(same(pdos_surf_take_damage(&m_.pages[0]), DirtyRect{}));
    pdos_show_page(&m_, 3);
    EXPECT_EQ(painted(m_.pages[0], 42).size(), 64000u);
    EXPECT_TRUE(same(pdos_surf_take_damage(&m_.pages[0]), DirtyRect{0, 0, 320, 200}));
    // A call for page 4 must leave page 0 as it is.
    pdos_clear_page(&m_, 4, 1);
    EXPECT_EQ(painted(m_.pages[0], 42).size(), 64000u);
}

TEST_F(DosDraw, DissolveCopiesEveryPixelOnceInItsOrder) {
    for (int32_t i = 0; i < kDosScreenBytes; ++i)
        m_.pages[2].pixels[i] = static_cast<uint8_t>(1 + i % 250);
    DosDissolve d;
    pdos_dissolve_start(&d, 2, 100);
    EXPECT_EQ(d.per_frame, 88);
    int32_t calls = 0;
    int32_t done = 0;
    // The limit on calls keeps a dissolve that does not finish from hanging the test.
    while (done == 0 && calls < 1000) {
        done = pdos_dissolve_frame(&d, &m_);
        ++calls;
    }
    // 64000 pixels at 88 a frame take 727 full frames, 63976 pixels, and one more for the last 24.
    EXPECT_EQ(calls, 728);
    EXPECT_EQ(std::memcmp(m_.pages[0].pixels.get(), m_.pages[2].pixels.get(), kDosScreenBytes), 0);

    // The first step moves the register from 1 to 0xB400 and copies offset 46079 alone.
    pdos_clear_page(&m_, 0, 0);
    pdos_dissolve_start(&d, 2, 8801);
    EXPECT_EQ(d.per_frame, 1);
    EXPECT_EQ(pdos_dissolve_frame(&d, &m_), 0);
    // 0xB400 is 46080, and the pixel copied lies at one less, offset 46079.
    EXPECT_EQ(d.state, 0xB400);
    EXPECT_EQ(painted(m_.pages[0], 0).size(), 63999u);
    EXPECT_EQ(m_.pages[0].pixels[46079], m_.pages[2].pixels[46079]);

    pdos_clear_page(&m_, 0, 0);
    // A duration of 0 copies the whole page in the first frame, which already reports the end.
    pdos_dissolve_start(&d, 2, 0);
    EXPECT_EQ(pdos_dissolve_frame(&d, &m_), 1);
    EXPECT_EQ(std::memcmp(m_.pages[0].pixels.get(), m_.pages[2].pixels.get(), kDosScreenBytes), 0);

    pdos_dissolve_start(&d, 0, 5);
    // Finishing copies whatever is left at once, so the count stands at the full page without a
    // single frame call.
    pdos_dissolve_finish(&d, &m_);
    EXPECT_EQ(d.copied, kDosScreenBytes);
}

}  // namespace dos_draw_test_cpp
