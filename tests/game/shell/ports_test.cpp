// Off-screen ports and their copies: what opening writes into the 62-byte
// record, the current-port globals, closing, and the copies between bitmaps,
// pixel blocks and windows with the clipping each does or does not do.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/gen/seg/shell/seg022_10A8.h"
#include "core/gen/seg/shell/seg027_10D0.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/shell/seg054_11A8.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "platform/host/host_present.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/kernel_global.h"
#include "platform/w16/user/user_wnd.h"
#include "tests/game/box_log.h"
#include "tests/game/shell_kit.h"
#include "tests/support/temp_dir.h"

namespace ports_test_cpp {

using namespace gv;

// The value of pixel (x, y) of the test pictures: one of the 19 static
// colours other than black (slots 1 to 9 and 246 to 255), so that a frame
// dump shows it and a zero-filled block never matches it.
uint8_t pattern(int x, int y) {
    // Both factors are coprime to 19, so neighbours in a row or column always differ, and a copy
    // that is one pixel off shows at once. For example (3, 4) gives 21 + 52 = 73, 73 % 19 = 16,
    // slot 246 + 7 = 253. Coordinates must not be negative, or the remainder would be negative
    // too.
    const int i = (x * 7 + y * 13) % 19;
    return static_cast<uint8_t>(i < 9 ? 1 + i : 246 + (i - 9));
}

// A port can hold its picture twice: in the bitmap selected into its DC, and in a separate pixel
// block whose handle is 0 after opening. The helpers fill and read the two independently, so a
// test can tell which of them a routine wrote.
class PortsTest : public ShellTest {
  protected:
    // A port opened over a rectangle of that size, in the scratch block.
    uint32_t open_port(int16_t width, int16_t height, uint16_t palette = 0) {
        // The address is returned even if opening fails, since EXPECT only records the failure.
        // The rectangle starts at 0, 0, so its right and bottom are the width and height
        // themselves.
        const uint32_t p = take(GrPort::kSize);
        EXPECT_EQ(call_c(kSite, GR_PortOpen, p, put_rect({0, 0, width, height}), palette, 0u), 0);
        return p;
    }
    // Gives the port a pixel block holding the pattern, and the same pixels
    // in its bitmap.
    static void fill_pattern(uint32_t port) {
        // Meant for a freshly opened port: the handle stored at the end replaces whatever was in
        // the field without freeing it.
        const GrPort p{port};
        const int w = p.width();
        const int h = p.height();
        const uint16_t block = w16_GlobalAlloc(kGmemMoveableZeroInit, static_cast<uint32_t>(w * h));
        const uint32_t at = w16_GlobalLock(block);
        GdiObject *bm = w16_obj_kind(p.bitmap(), kGdiBitmap);
        // A failed ASSERT leaves only this helper, not the test that called it; the port then
        // still has no pixel block.
        ASSERT_NE(bm, nullptr);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // The block's rows are exactly the port's width, while the bitmap's rows use its
                // own width, which opening makes even. For a port 99 wide, row 1 starts at byte 99
                // here and at pixel 100 in the bitmap, so the two indexes must stay separate.
                hp_wr8(at, y * w + x, pattern(x, y));
                bm->bitmap.pixels[static_cast<size_t>(y) * bm->bitmap.width + x] = pattern(x, y);
            }
        }
        w16_GlobalUnlock(block);
        p.pixels() = block;
    }
    // A pixel block of the port's full size, zero-filled, without a picture.
    static void add_pixels(uint32_t port) {
        const GrPort p{port};
        // The bitmap is left alone, so the port has a block but no matching picture.
        p.pixels() =
            w16_GlobalAlloc(kGmemMoveableZeroInit, static_cast<uint32_t>(p.width() * p.height()));
    }
    static uint8_t block_at(uint32_t port, int x, int y) {
        const GrPort p{port};
        // The port must already have a block, and x and y must lie inside the port, as the offset
        // is not checked. Each read locks and unlocks once, so the lock count is unchanged
        // afterwards.
        const uint32_t at = w16_GlobalLock(p.pixels());
        const uint8_t v = hp_rd8(at, y * p.rowBytes() + x);
        w16_GlobalUnlock(p.pixels());
        return v;
    }
    static uint8_t bitmap_at(uint32_t port, int x, int y) {
        int32_t w = 0;
        int32_t h = 0;
        const std::vector<uint8_t> px = bitmap_pixels(GrPort{port}.bitmap(), &w, &h);
        // The row length is the bitmap's own width, not the port's. at() throws past the last
        // pixel, but an x beyond the row would silently read from the next one.
        return px.at(static_cast<size_t>(y) * w + x);
    }
    // The note's text as its box shows it: a first character that picks the
    // box's icon is not shown.
    static std::string shown(const std::string &note) {
        // Only one character is dropped: "!Text" becomes "Text", while "!!Text" keeps its second
        // mark.
        return !note.empty() && std::string("?*!").find(note[0]) != std::string::npos
                   ? note.substr(1)
                   : note;
    }
};

TEST_F(PortsTest, OpeningWritesTheRecordOverARectangleOfTheGivenSize) {
    struct Case {
        KitRect rect;
        int16_t width, height, bitmap_width;
    };
    // Size is right minus left and bottom minus top: 109 - 10 = 99, and 60 - (-4) = 64. The odd
    // widths 99 and 1 need a bitmap of 100 and 2, while 64 stays as it is.
    const std::vector<Case> cases = {
        {{10, 20, 109, 70}, 99, 50, 100},
        {{-4, 3, 60, 35}, 64, 32, 64},
        {{0, 0, 1, 1}, 1, 1, 2},
    };
    for (const Case &c : cases) {
        const uint32_t port = take(GrPort::kSize);
        // A non-zero fill separates fields that opening writes, even with 0, from those it leaves
        // alone, which still read 0xEEEE afterwards.
        mem_fill(port, 0xEE, GrPort::kSize);
        // A value left over from before the call must not pass for the returned 0.
        cpu.ax = 0x1234;
        EXPECT_EQ(call_c(kSite, GR_PortOpen, port, put_rect(c.rect), uint16_t{0x2C6}, 7u), 0);
        EXPECT_EQ(cpu.ax, 0);
        const GrPort p{port};
        EXPECT_EQ(mem_rd32(port), 0u);
        EXPECT_EQ(rect_at(p.rect().addr), (KitRect{0, 0, c.width, c.height}));
        EXPECT_EQ(p.width().get(), c.width);
        EXPECT_EQ(p.height().get(), c.height);
        EXPECT_EQ(p.rowBytes().get(), c.width) << "rows are not padded";
        EXPECT_EQ(p.pixels().get(), 0);
        // 256 cells of 4 bytes each.
        EXPECT_EQ(w16_GlobalSize(p.colorTable()), 1024u);
        // Both fields hold the same handle, so there is one block here and not two.
        EXPECT_EQ(p.colorTableCopy().get(), p.colorTable().get());
        EXPECT_EQ(p.palette().get(), 0x2C6);
        int32_t w = 0;
        int32_t h = 0;
        EXPECT_EQ(bitmap_pixels(p.bitmap(), &w, &h).size(),
                  static_cast<size_t>(c.bitmap_width) * c.height);
        EXPECT_EQ(w, c.bitmap_width) << "the width made even";
        const DcRecord *dc = w16_dc(p.dc());
        ASSERT_NE(dc, nullptr);
        // SelectObject returns the object it replaces, so selecting the old bitmap reveals which
        // one was selected before.
        EXPECT_EQ(w16_SelectObject(p.dc(), p.oldBitmap()), p.bitmap().get())
            << "the port's bitmap is selected; the one before is kept";
        // Puts the port's bitmap back, undoing the swap that the check above made.
        w16_SelectObject(p.dc(), p.bitmap());
        EXPECT_EQ(GrPort{port}.window().get(), 0xEEEE) << "the draw port's window is not written";
        EXPECT_EQ(call_c(kSite, GetPortColorTable, port), p.colorTable().get());
    }
    EXPECT_TRUE(calls().empty()) << "no note";
}

TEST_F(PortsTest, TheCurrentPortAndForgettingIt) {
    const uint32_t a = open_port(40, 30);
    const uint32_t b = open_port(40, 30);
    call_c(kSite, SetGrPort, a);
    // The draw port lies 22 bytes into the record, and g_graf points there, while the other two
    // globals hold the start of the record.
    EXPECT_EQ(g_graf.get(), fp_add(a, 22));
    EXPECT_EQ(g_currentGrPort.get(), a);
    EXPECT_EQ(g_lastNonMainGrPort.get(), a);
    // The map's off-screen port is current but not the last other one.
    call_c(kSite, SetGrPort, g_mapOffscreenPort.addr);
    EXPECT_EQ(g_graf.get(), fp_add(g_mapOffscreenPort.addr, 22));
    EXPECT_EQ(g_currentGrPort.get(), g_mapOffscreenPort.addr);
    EXPECT_EQ(g_lastNonMainGrPort.get(), a);

    // Forgetting a port that is neither changes nothing.
    call_c(kSite, ForgetGrPort, b);
    EXPECT_EQ(g_currentGrPort.get(), g_mapOffscreenPort.addr);
    // The two globals now name different ports, so the next call can show that each is compared
    // and cleared on its own.
    EXPECT_EQ(g_lastNonMainGrPort.get(), a);
    call_c(kSite, ForgetGrPort, a);
    EXPECT_EQ(g_currentGrPort.get(), g_mapOffscreenPort.addr);
    EXPECT_EQ(g_lastNonMainGrPort.get(), 0u);

    // Closing the current port forgets it but leaves g_graf on its draw port.
    call_c(kSite, SetGrPort, b);
    const GrPort p{b};
    // Gives closing a pixel block to free, as opening alone leaves the handle 0.
    add_pixels(b);
    // The handles are copied out first because closing zeroes their fields, and the checks below
    // need the old values to ask whether the objects still exist.
    const uint16_t dc = p.dc();
    const uint16_t bitmap = p.bitmap();
    const uint16_t pixels = p.pixels();
    const uint16_t table = p.colorTable();
    const uint16_t old = p.oldBitmap();
    call_c(kSite, GR_PortClose, b);
    EXPECT_EQ(g_currentGrPort.get(), 0u);
    EXPECT_EQ(g_lastNonMainGrPort.get(), 0u);
    EXPECT_EQ(g_graf.get(), fp_add(b, 22));
    EXPECT_EQ(p.pixels().get(), 0);
    EXPECT_EQ(p.colorTable().get(), 0);
    EXPECT_EQ(p.colorTableCopy().get(), 0);
    EXPECT_EQ(p.dc().get(), 0);
    EXPECT_EQ(p.bitmap().get(), 0);
    EXPECT_EQ(p.palette().get(), 0) << "as opened";
    EXPECT_EQ(p.oldBitmap().get(), old) << "kept";
    EXPECT_EQ(w16_dc(dc), nullptr) << "the DC is deleted";
    EXPECT_EQ(w16_obj(bitmap), nullptr) << "the bitmap is deleted";
    EXPECT_EQ(w16_GlobalSize(pixels), 0u) << "the pixel block is freed";
    EXPECT_EQ(w16_GlobalSize(table), 0u) << "the colour table is freed";
}

TEST_F(PortsTest, CopyPortBitsClipsAtTheDestinationAndGivesItAPixelBlock) {
    const uint32_t src = open_port(50, 40);
    fill_pattern(src);
    const uint32_t dst = open_port(100, 30);
    // A scratch draw port of the test's own is made current, so that g_graf can be compared after
    // the copy with an address that belongs to neither port.
    const uint32_t before = take(24);
    call_c(kSite, SetPort, before);
    // Columns 90 to 119 asked, 10 fit; rows 5 to 14 fit whole.
    call_c(kSite, CopyPortBits, src, dst, put_rect({3, 4, 0, 0}), put_rect({90, 5, 120, 15}), 0u);
    EXPECT_EQ(g_graf.get(), before) << "the current port is back";
    const GrPort d{dst};
    ASSERT_NE(d.pixels().get(), 0);
    // The block may be rounded up by the allocator, so the size is held between 3000 bytes and one
    // row more, not to an exact number.
    EXPECT_GE(w16_GlobalSize(d.pixels()), 100u * 30u) << "a block of the port's full size";
    EXPECT_LT(w16_GlobalSize(d.pixels()), 100u * 31u);
    // The source rectangle gives only its corner, 3, 4; the extent comes from the destination. So
    // (90, 5) shows source pixel (3, 4) and (99, 14) shows (12, 13). Each pixel outside must be 0
    // in the block and the bitmap alike.
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 100; ++x) {
            const bool inside = x >= 90 && y >= 5 && y < 15;
            const uint8_t want = inside ? pattern(x - 90 + 3, y - 5 + 4) : 0;
            ASSERT_EQ(block_at(dst, x, y), want) << x << "," << y;
            ASSERT_EQ(bitmap_at(dst, x, y), want) << x << "," << y;
        }
    }
    // Clipped at the bottom too; a source without pixel block copies the
    // bitmap only.
    const uint32_t plain = open_port(20, 20);
    call_c(kSite, CopyPortBits, src, plain, put_rect({0, 0, 0, 0}), put_rect({15, 17, 30, 40}),
           0x100'0000u);
    EXPECT_EQ(GrPort{plain}.pixels().get() != 0, true);
    // Columns 15 to 19 and rows 17 to 19 are left after clipping, so the last corner (19, 19)
    // comes from source (19 - 15, 19 - 17) = (4, 2). Column 14, just left of the rectangle, stays
    // 0.
    EXPECT_EQ(bitmap_at(plain, 19, 19), pattern(4, 2));
    EXPECT_EQ(block_at(plain, 19, 19), pattern(4, 2));
    EXPECT_EQ(bitmap_at(plain, 14, 19), 0);
    const uint32_t bare = open_port(20, 20);
    const uint32_t none = open_port(20, 20);
    call_c(kSite, CopyPortBits, bare, none, put_rect({0, 0, 0, 0}), put_rect({0, 0, 20, 20}), 0u);
    EXPECT_EQ(GrPort{none}.pixels().get(), 0) << "no source block, no destination block";
}

TEST_F(PortsTest, CopyPortToWindowShowsThePictureAndValidatesTheRectangle) {
    const uint16_t w = add_window({200, 100, 300, 180});
    const uint32_t wp = window_port(w);
    const uint32_t port = open_port(64, 48);
    fill_pattern(port);
    const uint32_t before = take(24);
    call_c(kSite, SetPort, before);
    // Clears any update area the new window already has, so that only the rectangle invalidated
    // next is pending.
    w16_ValidateRect(w, 0);
    const uint32_t dst = put_rect({10, 10, 40, 30});
    w16_InvalidateRect(w, dst, 0);
    // The update area is asked for in screen coordinates: the window's corner 200, 100 plus the
    // rectangle 10, 10, 40, 30. Without this check the later result of 0 would prove nothing.
    ASSERT_EQ(w16_wnd_upd_pending(W16Rect{210, 110, 240, 130}), 1);
    call_c(kSite, CopyPortToWindow, port, wp, put_rect({2, 3, 0, 0}), dst);
    EXPECT_EQ(g_graf.get(), before);
    // Sampled at a point outside the copied rectangle, and used as the expected colour for the
    // rest of the window.
    const uint8_t ground = screen_at(200 + 90, 100 + 70);
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 100; ++x) {
            const bool inside = x >= 10 && x < 40 && y >= 10 && y < 30;
            ASSERT_EQ(screen_at(200 + x, 100 + y),
                      inside ? pattern(x - 10 + 2, y - 10 + 3) : ground)
                << x << "," << y;
        }
    }
    EXPECT_EQ(w16_wnd_upd_pending(W16Rect{200, 100, 300, 180}), 0)
        << "the copied area is validated";

    // What the host is handed: the frame dump of the next presented frame.
    TempDir dumps;
    ASSERT_EQ(hm_set_dump_dir(dumps.path().c_str()), 0);
    // The dump is named after the frame number, so the number is worked out before w16_present
    // draws that frame.
    const uint32_t frame = g_frames + 1;
    w16_present(1);
    hm_set_dump_dir("");
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05u.bmp", frame);
    const std::string bmp = dumps.read(name);
    // 54 bytes are the two BMP headers, 14 and 40; the header reads below rely on them being
    // there.
    ASSERT_GT(bmp.size(), 54u) << name;
    // Reads a little-endian 32-bit value. The bytes go through uint8_t first because a signed char
    // of 0x80 or more would spread its sign over the higher bytes.
    const auto le32 = [&](size_t at) {
        return static_cast<int32_t>(static_cast<uint8_t>(bmp[at]) |
                                    static_cast<uint8_t>(bmp[at + 1]) << 8 |
                                    static_cast<uint8_t>(bmp[at + 2]) << 16 |
                                    static_cast<uint32_t>(static_cast<uint8_t>(bmp[at + 3])) << 24);
    };
    // In a BMP, offset 18 holds the width, 22 the height and 10 the start of the pixels.
    const int32_t width = le32(18);
    const int32_t height = le32(22);
    // Rows are padded to a multiple of 4 bytes: a width of 641 takes 644.
    const size_t stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
    // Rows are stored bottom up, so the top row of the screen is the last in the file. With one
    // byte per pixel the result is a palette index, which can be compared directly with the
    // pattern.
    const auto dumped = [&](int x, int y) {
        return static_cast<uint8_t>(
            bmp.at(static_cast<size_t>(le32(10)) + (height - 1 - y) * stride + x));
    };
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(dumped(210 + x, 110 + y), pattern(x + 2, y + 3)) << x << "," << y;
    // Column 240 is the first one right of the copy, as right edges are exclusive.
    EXPECT_EQ(dumped(240, 110), ground);
}

TEST_F(PortsTest, RawFillsAndCopiesWorkOnPixelBlocksOnly) {
    // Records the boxes the calls below raise; the indexes further down count from this point in
    // the test.
    const BoxLog log;
    const uint32_t port = open_port(30, 20);
    // No pixel block: the note in the error box, nothing filled.
    const uint32_t r0 = put_rect({0, 0, 5, 5});
    call_c(kSite, RawPortFillColor, port, r0, int16_t{9});
    ASSERT_EQ(log.boxes.size(), 1u);
    EXPECT_EQ(log.boxes[0].text, shown(facts().str("ports.note.fill_without_pixels")));

    add_pixels(port);
    // Reaches beyond the 30 by 20 port to the right and below, leaving 5 by 5 pixels to fill.
    const uint32_t r = put_rect({25, 15, 40, 90});
    // Only the low byte of the colour reaches the block: 0x1F3 is written as 0xF3.
    call_c(kSite, RawPortFillColor, port, r, int16_t{0x1F3});
    EXPECT_EQ(rect_at(r), (KitRect{25, 15, 30, 20})) << "clipped in the caller's rectangle";
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(block_at(port, x, y), x >= 25 && y >= 15 ? 0xF3 : 0) << x << "," << y;
    EXPECT_EQ(bitmap_at(port, 26, 16), 0) << "the bitmap is not touched";

    // RawPortToPort: the source rectangle's size at the destination's corner.
    const uint32_t src = open_port(40, 40);
    fill_pattern(src);
    call_c(kSite, RawPortToPort, src, port, put_rect({5, 6, 9, 8}), put_rect({1, 2, 0, 0}), 0u);
    for (int y = 0; y < 20; ++y) {
        // Stops at column 25 because the earlier fill still stands in the corner to the right. The
        // source is 4 by 2 pixels, so the copy covers columns 1 to 4 and rows 2 and 3, and (1, 2)
        // shows source pixel (5, 6).
        for (int x = 0; x < 25; ++x) {
            const bool inside = x >= 1 && x < 5 && y >= 2 && y < 4;
            ASSERT_EQ(block_at(port, x, y), inside ? pattern(x + 4, y + 4) : 0) << x << "," << y;
        }
    }
    // Missing blocks: a note each, nothing copied.
    const uint32_t bare = open_port(10, 10);
    call_c(kSite, RawPortToPort, bare, port, put_rect({0, 0, 2, 2}), put_rect({0, 0, 0, 0}), 0u);
    call_c(kSite, RawPortToPort, src, bare, put_rect({0, 0, 2, 2}), put_rect({0, 0, 0, 0}), 0u);
    // One box from the fill without pixels and one from each of the two copies.
    ASSERT_EQ(log.boxes.size(), 3u);
    EXPECT_EQ(log.boxes[1].text, shown(facts().str("ports.note.copy_without_source_pixels")));
    EXPECT_EQ(log.boxes[2].text, shown(facts().str("ports.note.copy_without_destination_pixels")));
    EXPECT_EQ(block_at(port, 0, 0), 0);
}

TEST_F(PortsTest, BlitDCRectCopiesFromAPointAndGivesBitBltsResult) {
    const uint32_t src = open_port(32, 32);
    fill_pattern(src);
    const uint32_t dst = open_port(32, 32);
    // The point is two words, x and then y.
    const uint32_t point = take(4);
    mem_wr16(point, 6);
    mem_wr16(fp_add(point, 2), 9);
    EXPECT_EQ(call_c(kSite, BlitDCRect, GrPort{src}.dc().get(), GrPort{dst}.dc().get(), point,
                     put_rect({1, 2, 5, 4})),
              1);
    EXPECT_EQ(bitmap_at(dst, 1, 2), pattern(6, 9));
    // The last pixel of the 4 by 2 rectangle: 3 right and 1 down from its corner, so source (6 +
    // 3, 9 + 1).
    EXPECT_EQ(bitmap_at(dst, 4, 3), pattern(9, 10));
    EXPECT_EQ(bitmap_at(dst, 5, 3), 0);
    EXPECT_EQ(call_c(kSite, BlitDCRect, uint16_t{0}, GrPort{dst}.dc().get(), point,
                     put_rect({1, 2, 5, 4})),
              0)
        << "BitBlt's failure";
}

TEST_F(PortsTest, TileShapeInPortCountsTilesFromTheRightAndBottom) {
    const uint32_t port = open_port(100, 60);
    // The block starts with two words, width and height, followed by one byte per pixel.
    const uint16_t tile = w16_GlobalAlloc(kGmemMoveableZeroInit, 4 + 32 * 32);
    const uint32_t t = w16_GlobalLock(tile);
    mem_wr16(t, 32);
    mem_wr16(fp_add(t, 2), 32);
    w16_GlobalUnlock(tile);
    // DrawTileOpaque is translated: its calls are watched, not doubled.
    watch(FR_DrawTileOpaque, {2, 4, 2, 2});
    struct Case {
        KitRect rect, clipped;
        std::vector<int> xs, ys;
    };
    // The number of columns follows the right edge, not the width. With left 40 and right 100
    // there are still four columns, as with left 0, and the last two start at 104 and 136, past
    // the port's edge. Rows follow the bottom in the same way. The third case shows that clipping
    // comes before the counting.
    const std::vector<Case> cases = {
        {{0, 0, 100, 60}, {0, 0, 100, 60}, {0, 32, 64, 96}, {0, 32}},
        {{40, 0, 100, 60}, {40, 0, 100, 60}, {40, 72, 104, 136}, {0, 32}},
        {{-5, -7, 150, 90}, {0, 0, 100, 60}, {0, 32, 64, 96}, {0, 32}},
        {{10, 20, 31, 31}, {10, 20, 31, 31}, {10}, {20}},
    };
    for (const Case &c : cases) {
        // The call log keeps growing over the cases, so each one looks only at what was added
        // after this point.
        const size_t before = calls().size();
        const uint32_t r = put_rect(c.rect);
        call_c(kSite, TileShapeInPort, port, r, tile);
        EXPECT_EQ(rect_at(r), c.clipped);
        // Built row by row, because the comparison also covers the order of the calls.
        std::vector<GameCall> want;
        for (int y : c.ys)
            for (int x : c.xs)
                want.push_back({"DrawTileOpaque",
                                {tile, port, static_cast<uint16_t>(x), static_cast<uint16_t>(y)}});
        std::vector<GameCall> got;
        for (auto it = calls().begin() + static_cast<long>(before); it != calls().end(); ++it)
            if (it->name == "DrawTileOpaque") got.push_back(*it);
        EXPECT_EQ(got, want);
    }
    // A tile of width 0: the divide error.
    mem_wr16(w16_GlobalLock(tile), 0);
    w16_GlobalUnlock(tile);
    EXPECT_FAULT(call_c(kSite, TileShapeInPort, port, put_rect({0, 0, 10, 10}), tile), 5);
}

TEST_F(PortsTest, TheLongLivedPortsOfTheDataSegmentsOpenAndCloseInPlace) {
    // A GrPort holds only the address of its record, so copying it into the list still works on
    // the port in the data segment.
    const std::vector<GrPort> ports = {
        g_reportPort,     g_cityOverlayPort, g_cityScreenPort,     g_spaceshipPort,
        g_picturePort,    g_offscreenPort,   g_smMapOffscreenPort, g_mapOffscreenPort,
        g_statusBackPort, g_palacePort,      g_leaderPort,         g_conquestBackgroundPort,
        g_replayPort,     g_cityViewPort,    g_pediaPort,          g_reportPicturesPort,
    };
    for (const GrPort &p : ports) {
        SCOPED_TRACE(testing::Message() << std::hex << p.addr);
        EXPECT_EQ(call_c(kSite, GR_PortOpen, p.addr, put_rect({0, 0, 320, 200}), uint16_t{0}, 0u),
                  0);
        EXPECT_EQ(p.width().get(), 320);
        EXPECT_NE(p.dc().get(), 0);
        // Made current so that closing has something to forget; otherwise the check for 0 below
        // could pass without closing doing anything.
        call_c(kSite, SetGrPort, p.addr);
        call_c(kSite, GR_PortClose, p.addr);
        EXPECT_EQ(p.dc().get(), 0);
        EXPECT_EQ(g_currentGrPort.get(), 0u);
    }
}

TEST_F(PortsTest, CreatePortBitmapGoesThroughADeviceIndependentBitmapOnlyWhenAskedAndNeeded) {
    watch(FR_BuildPackedDib8, {2, 2, 4, 2});
    watch(FR_CreateBitmapFromPackedDib, {2});
    // A colour table of 246 cells.
    const uint16_t table = w16_GlobalAlloc(kGmemMoveableZeroInit, 246 * 4);
    // One byte for each pixel of the 6 by 4 picture.
    const uint32_t bits = take(6 * 4);
    struct Case {
        int16_t no_palette;
        int16_t use_dib;
        uint32_t bits;
        bool via_dib;
    };
    // The detour needs three things at once: a non-zero g_noPaletteDevice, where -1 counts as well
    // as 1, a picture to start from, and a non-zero low byte in use_dib. So 0x100 does not ask for
    // it, while 0x201 does.
    const std::vector<Case> cases = {
        {0, 1, bits, false},     {1, 1, 0, false},       {1, 0, bits, false},
        {1, 0x100, bits, false}, {1, 0x201, bits, true}, {-1, 1, bits, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.no_palette << " " << c.use_dib << " " << c.bits);
        g_noPaletteDevice = c.no_palette;
        const size_t before = calls().size();
        const uint16_t bitmap = call_c(kSite, CreatePortBitmap, table, c.use_dib, int16_t{6},
                                       int16_t{4}, int16_t{1}, int16_t{8}, c.bits);
        const std::vector<GameCall> made(calls().begin() + static_cast<long>(before),
                                         calls().end());
        int32_t w = 0;
        int32_t h = 0;
        const size_t pixels = bitmap_pixels(bitmap, &w, &h).size();
        EXPECT_EQ(pixels, static_cast<size_t>(w) * h) << "a device bitmap";
        EXPECT_EQ(h, 4);
        if (c.via_dib) {
            // Both calls must be there before they are indexed; the first argument of the second
            // is the handle of the packed bitmap.
            ASSERT_EQ(made.size(), 2u);
            EXPECT_EQ(made[0], (GameCall{"BuildPackedDib8", {6, 4, c.bits, table}}));
            EXPECT_EQ(made[1].name, "CreateBitmapFromPackedDib");
            // The packed bitmap it was made from is gone.
            EXPECT_EQ(w16_GlobalSize(static_cast<uint16_t>(made[1].args[0])), 0u);
            EXPECT_EQ(w, 8) << "the packed bitmap's rows are padded to 4 bytes";
        } else {
            EXPECT_TRUE(made.empty());
            // Made directly, the bitmap keeps its width of 6, which is what tells the two ways
            // apart in the result.
            EXPECT_EQ(w, 6);
        }
    }
}

}  // namespace ports_test_cpp
