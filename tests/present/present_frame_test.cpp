/*
 * Checks the damage rectangles and the 32-bit frame they describe. Rectangles are half-open, so x1
 * and y1 lie just outside, and one without width or height is empty. The first tests cover union
 * and clipping alone; the later ones go through a frame, whose damage gathers each clamped
 * rectangle until the test clears it. A frame must be initialised before it is damaged or
 * converted into, and freed at the end.
 */
#include <cstdint>
#include <vector>

#include "present/present_frame.h"
#include "tests/support/zan_test.h"

namespace present_frame_test_cpp {

using PresentFrame = ZanTest;

// Compares corners exactly, so two empty rectangles with different corners are not the same; use
// present_rect_empty where only emptiness matters.
bool same(DirtyRect a, DirtyRect b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

struct UnionCase {
    DirtyRect a, b, want;
};

TEST_F(PresentFrame, UnionKeepsOrReplacesOrGrows) {
    const UnionCase cases[] = {
        {{10, 10, 20, 20}, {0, 0, 0, 0}, {10, 10, 20, 20}},
        {{0, 0, 0, 0}, {5, 5, 6, 6}, {5, 5, 6, 6}},
        {{10, 10, 20, 20}, {15, 30, 15, 40}, {10, 10, 20, 20}},  // b empty (x0 = x1)
        {{30, 30, 10, 40}, {1, 2, 3, 4}, {1, 2, 3, 4}},          // a empty (x0 > x1)
        {{10, 10, 20, 20}, {-5, 15, 12, 25}, {-5, 10, 20, 25}},
    };
    for (const UnionCase &c : cases) {
        // The union is written into its first argument, so each case works on a copy.
        DirtyRect a = c.a;
        present_rect_union(&a, c.b);
        EXPECT_TRUE(same(a, c.want)) << a.x0 << "," << a.y0 << "," << a.x1 << "," << a.y1;
    }
}

TEST_F(PresentFrame, ClipAndEmpty) {
    DirtyRect r{-5, -7, 900, 500};
    present_rect_clip(&r, 640, 480);
    EXPECT_TRUE(same(r, DirtyRect{0, 0, 640, 480}));
    DirtyRect off{700, 0, 800, 10};
    present_rect_clip(&off, 640, 480);
    // Only emptiness is checked here, not which corners clipping leaves.
    EXPECT_EQ(present_rect_empty(off), 1);
    EXPECT_EQ(present_rect_empty(DirtyRect{0, 0, 1, 1}), 0);
    EXPECT_EQ(present_rect_empty(DirtyRect{0, 5, 1, 5}), 1);
}

TEST_F(PresentFrame, InitRaisesSizesAndDamagesAll) {
    XrgbFrame f;
    present_frame_init(&f, 0, -3);
    EXPECT_EQ(f.width, 1);
    EXPECT_EQ(f.height, 1);
    ASSERT_NE(f.pixels, nullptr);
    EXPECT_EQ(f.pixels[0], 0u);
    EXPECT_TRUE(same(f.damage, DirtyRect{0, 0, 1, 1}));
    // Re-initialising remakes the frame at the new size, fully damaged.
    f.damage = DirtyRect{};
    present_frame_init(&f, 640, 480);
    EXPECT_EQ(f.width, 640);
    EXPECT_TRUE(same(f.damage, DirtyRect{0, 0, 640, 480}));
    // Reading the last pixel shows that the zeroed buffer reaches the full new size.
    EXPECT_EQ(f.pixels[640 * 480 - 1], 0u);
    present_frame_free(&f);
    EXPECT_EQ(f.pixels, nullptr);
    EXPECT_EQ(f.width, 0);
    EXPECT_EQ(f.height, 0);
    EXPECT_TRUE(same(f.damage, DirtyRect{}));
    present_frame_free(&f);  // a cleared frame may be freed again
}

TEST_F(PresentFrame, DamageIsClampedAndUnited) {
    XrgbFrame f;
    present_frame_init(&f, 640, 480);
    // Initialising damages the whole frame, which would hide anything added later.
    f.damage = DirtyRect{};
    present_frame_damage(&f, DirtyRect{-5, -5, 10, 10});
    EXPECT_TRUE(same(f.damage, DirtyRect{0, 0, 10, 10}));
    present_frame_damage(&f, DirtyRect{700, 0, 800, 10});
    EXPECT_TRUE(same(f.damage, DirtyRect{0, 0, 10, 10}));
    // Clamped to 600,470..640,480; the box around that and 0,0..10,10 is the whole frame.
    present_frame_damage(&f, DirtyRect{600, 470, 9000, 9000});
    EXPECT_TRUE(same(f.damage, DirtyRect{0, 0, 640, 480}));
    present_frame_free(&f);
}

TEST_F(PresentFrame, IndexedConversionThroughPalette) {
    uint8_t palette[768];
    for (int i = 0; i < 768; i++) palette[i] = static_cast<uint8_t>(i * 37 + 11);
    palette[21] = 18, palette[22] = 52, palette[23] = 86;  // entry 7
    // The pitch exceeds the width, so stepping source rows by w would read the wrong bytes.
    const int w = 9, h = 6, pitch = 13;
    std::vector<uint8_t> screen(pitch * h);
    for (size_t i = 0; i < screen.size(); i++) screen[i] = static_cast<uint8_t>(i * 7 + 3);
    screen[2 * pitch + 4] = 7;
    XrgbFrame f;
    present_frame_init(&f, w, h);
    // A converted pixel has a zero top byte, so it can't equal this marker.
    for (int i = 0; i < w * h; i++) f.pixels[i] = 0xAB000001u;  // marks untouched pixels
    f.damage = DirtyRect{};
    // Clipped to 3,1..9,4, this converts 6 x 3 = 18 pixels.
    present_frame_from_indexed(&f, screen.data(), pitch, palette, DirtyRect{3, 1, 20, 4});
    EXPECT_TRUE(same(f.damage, DirtyRect{3, 1, 9, 4}));
    EXPECT_EQ(f.pixels[2 * w + 4], 18u * 65536 + 52 * 256 + 86);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const uint32_t got = f.pixels[y * w + x];
            if (x >= 3 && y >= 1 && y < 4) {
                const uint8_t i = screen[y * pitch + x];
                EXPECT_EQ(got, uint32_t(palette[3 * i]) << 16 | uint32_t(palette[3 * i + 1]) << 8 |
                                   palette[3 * i + 2]);
            } else {
                EXPECT_EQ(got, 0xAB000001u) << x << "," << y;
            }
        }
    // A rectangle wholly outside the frame converts nothing and damages nothing.
    f.damage = DirtyRect{};
    // With x1 = 0 it covers columns -9 to -1 only.
    present_frame_from_indexed(&f, screen.data(), pitch, palette, DirtyRect{-9, 0, 0, 6});
    EXPECT_EQ(present_rect_empty(f.damage), 1);
    present_frame_free(&f);
}

}  // namespace present_frame_test_cpp
