// A whole screen drawn with every primitive through overlapping windows,
// compared with a picture that was looked at and found right. Run with
// ZAN_UPDATE_GOLDEN=1 to write the picture anew (then look at it before
// committing it).
#include <cstdlib>
#include <string>

#include "platform/vm/vm_mem.h"
#include "tests/w16/gdi_kit.h"

namespace {

using SceneTest = GdiTest;

const std::string kGolden = std::string(ZAN_W16_GOLDEN_DIR) + "/gdi_scene.png";

constexpr uint32_t rgb(uint8_t r, uint8_t g, uint8_t b) {
    return r | uint32_t{g} << 8 | uint32_t{b} << 16;
}

TEST_F(SceneTest, EveryPrimitiveThroughOverlappingWindows) {
    // A palette of 64 greys and 64 blues in the free slots.
    const uint32_t lp = vm_addr(0x1008, 0x1000);
    mem_wr16(lp, 0x300);
    mem_wr16(lp + 2, 128);
    for (uint32_t i = 0; i < 128; ++i) {
        const uint8_t v = static_cast<uint8_t>(i % 64 * 4);
        mem_wr32(lp + 4 + 4 * i, i < 64 ? rgb(v, v, v) : rgb(0, v / 2, v));
    }
    const uint16_t pal = w16_CreatePalette(lp);

    // Window A (back) at (20, 20) 300 x 220, window B over its lower right.
    const uint16_t a = add_window(W16Rect{20, 20, 320, 240});
    add_window(W16Rect{196, 130, 464, 404});  // B's frame, painted below through the screen
    const uint16_t b = add_window(W16Rect{200, 150, 460, 400});
    const uint16_t da = w16_GetDC(a), db = w16_GetDC(b), screen = w16_GetDC(0);

    w16_SelectPalette(da, pal, 0);
    w16_RealizePalette(da);
    w16_FillRect(screen, put_rect(W16Rect{196, 130, 464, 404}), w16_stock(kGrayBrush));
    w16_FillRect(da, put_rect(W16Rect{0, 0, 300, 220}), w16_stock(kWhiteBrush));
    w16_FillRect(db, put_rect(W16Rect{0, 0, 260, 250}), w16_stock(kLtGrayBrush));

    // Palette bars across A, partly hidden under B.
    for (int i = 0; i < 128; ++i) {
        const uint16_t brush = w16_CreateSolidBrush(0x01000000u | i);
        w16_FillRect(da, put_rect(W16Rect{int16_t(10 + 2 * i), 10, int16_t(12 + 2 * i), 60}),
                     brush);
        w16_DeleteObject(brush);
    }

    // A monochrome pattern brush and a frame in A.
    const uint16_t checker = w16_CreateBitmap(8, 8, 1, 1, 0);
    const uint32_t bits = vm_addr(0x1008, 0x100);
    for (int y = 0; y < 8; ++y) mem_wr16(bits + 2 * y, (y & 4) ? 0x0F : 0xF0);
    w16_SetBitmapBits(checker, 16, bits);
    const uint16_t hatch = w16_CreatePatternBrush(checker);
    w16_SetTextColor(da, rgb(30, 20, 240));
    w16_SetBkColor(da, rgb(240, 240, 40));
    w16_FillRect(da, put_rect(W16Rect{10, 70, 110, 150}), hatch);
    w16_FrameRect(da, put_rect(W16Rect{8, 68, 112, 152}), w16_stock(kBlackBrush));

    // Lines of widths 1 to 4 fanning out in A.
    for (int k = 0; k < 4; ++k) {
        const uint16_t pen = w16_CreatePen(0, int16_t(k + 1), rgb(240, 20, 10));
        const uint16_t old = w16_SelectObject(da, pen);
        w16_MoveTo(da, 130, 80);
        w16_LineTo(da, int16_t(280 - 10 * k), int16_t(90 + 35 * k));
        w16_SelectObject(da, old);
        w16_DeleteObject(pen);
    }

    // Stars in B: alternate and winding, with an outline.
    const std::vector<std::pair<int16_t, int16_t>> star = {
        {50, 10}, {80, 100}, {5, 45}, {95, 45}, {20, 100}};
    w16_SelectObject(db, w16_CreateSolidBrush(rgb(20, 230, 30)));
    w16_SelectObject(db, w16_stock(kBlackPen));
    w16_Polygon(db, put_points(star), 5);
    w16_SetPolyFillMode(db, kWinding);
    std::vector<std::pair<int16_t, int16_t>> moved;
    for (auto [x, y] : star) moved.emplace_back(int16_t(x + 120), y);
    w16_Polygon(db, put_points(moved), 5);

    // A polyline zigzag in B.
    std::vector<std::pair<int16_t, int16_t>> zig;
    for (int i = 0; i < 12; ++i) zig.emplace_back(int16_t(10 + 20 * i), int16_t(i % 2 ? 130 : 160));
    w16_SelectObject(db, w16_stock(kWhitePen));
    w16_Polyline(db, put_points(zig), 12);

    // A monochrome bitmap blitted into B in text and background colours,
    // then ANDed and XORed copies beside it.
    const uint16_t mem = w16_CreateCompatibleDC(db);
    const uint16_t glyph = w16_CreateBitmap(16, 16, 1, 1, 0);
    for (int y = 0; y < 16; ++y)
        mem_wr16(bits + 2 * y, static_cast<uint16_t>(0xFFFF >> (y % 16)) & 0x5AA5);
    w16_SetBitmapBits(glyph, 32, bits);
    w16_SelectObject(mem, glyph);
    w16_SetTextColor(db, rgb(0, 20, 140));
    w16_SetBkColor(db, rgb(250, 245, 235));
    w16_BitBlt(db, 10, 180, 16, 16, mem, 0, 0, kSrcCopy);
    w16_BitBlt(db, 40, 180, 16, 16, mem, 0, 0, kSrcAnd);
    w16_BitBlt(db, 70, 180, 16, 16, mem, 0, 0, kSrcInvert);
    // Part of the screen copied into B, covered parts of A included.
    w16_BitBlt(db, 120, 180, 120, 60, screen, 100, 100, kSrcCopy);
    // Pixels along a diagonal on the screen.
    for (int i = 0; i < 100; ++i)
        w16_SetPixel(screen, int16_t(500 + i), int16_t(20 + i), rgb(40, 220, 230));

    const IndexedPicture got = screen_picture();
    if (const char *update = std::getenv("ZAN_UPDATE_GOLDEN");
        update != nullptr && *update == '1') {
        ASSERT_TRUE(write_indexed_png(kGolden, got)) << kGolden;
        GTEST_SKIP() << "wrote " << kGolden;
    }
    IndexedPicture want;
    ASSERT_TRUE(read_indexed_png(kGolden, &want)) << kGolden;
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_TRUE(got.palette == want.palette) << "system palette differs";
    size_t differ = 0;
    for (size_t i = 0; i < got.pixels.size() && i < want.pixels.size(); ++i)
        differ += got.pixels[i] != want.pixels[i];
    EXPECT_EQ(differ, 0u) << "pixels differ from " << kGolden;
}

}  // namespace
