// GDI objects: the stock objects, the pool, pens, brushes, fonts, bitmaps
// and their bits, palettes, and the rules of SelectObject, SelectPalette and
// DeleteObject.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "platform/vm/vm_block.h"
#include "platform/vm/vm_mem.h"
#include "tests/w16/gdi_kit.h"

namespace {

using ObjTest = GdiTest;

// Both lines are compared with everything log_of captured, so a second line or a missing newline
// also fails the test.
constexpr const char *kSelectedLine = "w16: DeleteObject of an object selected into a DC refused\n";
constexpr const char *kDepthLine = "w16: CreateBitmap with a depth other than 1 or 8 refused\n";

// Steps with hp_add rather than plain addition, so that a run may pass offset 0xFFFF into the next
// tile of a large block. Returns the start address, which lets a call stand directly as the bits
// argument of another.
uint32_t put_bytes(const std::vector<uint8_t> &bytes, uint32_t at) {
    for (size_t i = 0; i < bytes.size(); ++i)
        mem_wr8(hp_add(at, static_cast<int32_t>(i)), bytes[i]);
    return at;
}

std::vector<uint8_t> get_bytes(uint32_t at, uint32_t n) {
    std::vector<uint8_t> v(n);
    for (uint32_t i = 0; i < n; ++i) v[i] = mem_rd8(hp_add(at, static_cast<int32_t>(i)));
    return v;
}

TEST_F(ObjTest, StockObjectsLiveAtFixedHandles) {
    const struct {
        int16_t index;
        uint16_t handle;
        uint8_t kind;
    } rows[] = {
        {0, 0x0E00, kGdiBrush}, {4, 0x0E08, kGdiBrush}, {5, 0x0E0A, kGdiBrush},
        {6, 0x0E0C, kGdiPen},   {8, 0x0E10, kGdiPen},   {9, 0, kGdiNone},
        {10, 0x0E14, kGdiFont}, {13, 0x0E1A, kGdiFont}, {15, 0x0E1E, kGdiPalette},
        {16, 0x0E20, kGdiFont}, {17, 0, kGdiNone},      {-1, 0, kGdiNone},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(w16_GetStockObject(r.index), r.handle) << r.index;
        if (r.handle != 0) {
            EXPECT_EQ(w16_obj(r.handle)->kind, r.kind) << r.index;
        }
    }
    EXPECT_EQ(w16_obj(0x0E12), nullptr);  // the empty slot 9
    // An odd value between two handles, and then the place index 17 would have, must not resolve
    // to an object.
    EXPECT_EQ(w16_obj(0x0E01), nullptr);
    EXPECT_EQ(w16_obj(0x0E22), nullptr);
    const struct {
        int index;
        uint16_t style;
        uint32_t colour;
    } brushes[] = {{0, kBsSolid, 0xFFFFFF}, {1, kBsSolid, 0xC0C0C0}, {2, kBsSolid, 0x808080},
                   {3, kBsSolid, 0x404040}, {4, kBsSolid, 0},        {5, kBsNull, 0}};
    for (const auto &b : brushes) {
        const GdiObject *o = w16_obj_kind(w16_stock(b.index), kGdiBrush);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->brush.style, b.style);
        EXPECT_EQ(o->brush.colour, b.colour);
        EXPECT_EQ(o->stock, 1);
    }
    EXPECT_EQ(w16_obj(w16_stock(kWhitePen))->pen.colour, 0xFFFFFFu);
    EXPECT_EQ(w16_obj(w16_stock(kNullPen))->pen.style, kPsNull);
    EXPECT_EQ(w16_obj(w16_stock(kBlackPen))->pen.width, 1);
    // No font faces exist yet: stock fonts carry -1 and a zero LOGFONT.
    const GdiObject *f = w16_obj(w16_stock(kSystemFont));
    EXPECT_EQ(f->font.face, -1);
    EXPECT_EQ(f->font.logfont.height, 0);
    // DEFAULT_PALETTE: the static colours, realized to their slots.
    const GdiObject *p = w16_obj(w16_stock(kDefaultPalette));
    ASSERT_EQ(p->palette.count, 20);
    EXPECT_EQ(p->palette.realized, 1);
    for (int e = 0; e < 20; ++e) {
        // The static colours sit at both ends of the 256 slots: entry 9 stays at slot 9, entry 10
        // goes to 246 and entry 19 to 255.
        EXPECT_EQ(p->palette.slot_map[e], e < 10 ? e : e + 236);
        EXPECT_EQ(p->palette.entries[e].red, kStaticRgb[e][0]);
        EXPECT_EQ(p->palette.entries[e].blue, kStaticRgb[e][2]);
        EXPECT_EQ(p->palette.entries[e].flags, 0);
    }
}

TEST_F(ObjTest, CreatedObjectsKeepWhatTheyWereGiven) {
    const uint16_t pen = w16_CreatePen(2, 7, 0x123456);
    EXPECT_EQ(pen, 0x4000);  // the pool's first handle
    const GdiObject *o = w16_obj_kind(pen, kGdiPen);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->pen.style, 2);
    EXPECT_EQ(o->pen.width, 7);
    EXPECT_EQ(o->pen.colour, 0x123456u);
    EXPECT_EQ(o->stock, 0);
    // The top byte 0x02 marks a palette-relative colour (PALETTERGB). The brush must keep it, not
    // just the three colour bytes.
    const uint16_t brush = w16_CreateSolidBrush(0x02102030);
    // Handles go up in steps of 2, so the second object gets 0x4002.
    EXPECT_EQ(brush, 0x4002);
    EXPECT_EQ(w16_obj_kind(brush, kGdiBrush)->brush.colour, 0x02102030u);
    EXPECT_EQ(w16_obj_kind(brush, kGdiPen), nullptr);

    const uint32_t lf = vm_addr(0x1008, 0x400);
    // Byte n of the 50-byte LOGFONT holds n + 1, so each field shows which offset it was read
    // from. The height is the little-endian word of bytes 1 and 2, 0x0201; the face name starts at
    // offset 18, so its last character is byte 49 with the value 50.
    for (int i = 0; i < 50; ++i) mem_wr8(lf + i, static_cast<uint8_t>(i + 1));
    const uint16_t font = w16_CreateFontIndirect(lf);
    const GdiObject *fo = w16_obj_kind(font, kGdiFont);
    ASSERT_NE(fo, nullptr);
    EXPECT_EQ(fo->font.logfont.height, 0x0201);
    EXPECT_EQ(fo->font.logfont.face_name[31], 50);
    EXPECT_EQ(fo->font.face, -1);  // no faces: the system face index

    const uint16_t bm = w16_CreateBitmap(4, 4, 1, 1, 0);
    EXPECT_EQ(w16_GetBitmapDimension(bm), 0u);
    EXPECT_EQ(w16_SetBitmapDimension(bm, -3, 40), 0u);
    // The setter returns the previous size, height in the high word and width in the low one: -3
    // is 0xFFFD and 40 is 0x0028.
    EXPECT_EQ(w16_SetBitmapDimension(bm, 1, 2), 0x0028FFFDu);
    EXPECT_EQ(w16_GetBitmapDimension(bm), 0x00020001u);
    // A valid handle of another kind gives 0, just like a size that was not set.
    EXPECT_EQ(w16_SetBitmapDimension(pen, 1, 2), 0u);
    EXPECT_EQ(w16_GetBitmapDimension(pen), 0u);
}

TEST_F(ObjTest, StockObjectsSurviveDeletion) {
    // Deleting a stock object reports success but leaves the object in place, so a program that
    // deletes whatever it had selected does no harm.
    EXPECT_EQ(w16_DeleteObject(w16_stock(kBlackBrush)), 1);
    EXPECT_NE(w16_obj_kind(w16_stock(kBlackBrush), kGdiBrush), nullptr);
    EXPECT_EQ(w16_DeleteObject(0x0E12), 0);  // names nothing
    // Nothing has been created yet, so even the first handle of the pool names nothing.
    EXPECT_EQ(w16_DeleteObject(0x4000), 0);
}

TEST_F(ObjTest, ObjectsSelectedIntoADcAreNotDeleted) {
    const uint16_t dc = w16_GetDC(0);
    const uint16_t brush = w16_CreateSolidBrush(0x00FF00);
    EXPECT_EQ(w16_SelectObject(dc, brush), w16_stock(kWhiteBrush));
    // Starts at -1 so that the 0 checked below must come from the call.
    int16_t r = -1;
    EXPECT_EQ(log_of([&] { r = w16_DeleteObject(brush); }), kSelectedLine);
    EXPECT_EQ(r, 0);
    // Selecting another brush hands the old one back and releases it; only after this does the
    // deletion succeed.
    EXPECT_EQ(w16_SelectObject(dc, w16_stock(kBlackBrush)), brush);
    EXPECT_EQ(w16_DeleteObject(brush), 1);
    EXPECT_EQ(w16_obj(brush), nullptr);
    EXPECT_EQ(w16_DeleteObject(brush), 0);  // gone
}

TEST_F(ObjTest, BitmapsBelongToOneMemoryDcAtATime) {
    const uint16_t a = w16_CreateCompatibleDC(0);
    const uint16_t b = w16_CreateCompatibleDC(0);
    const uint16_t bm = w16_CreateBitmap(8, 8, 1, 8, 0);
    // Each memory DC starts with a bitmap of its own. It is kept here because selecting it again
    // is how the test frees bm from the DC.
    const uint16_t first_default = w16_dc(a)->default_bitmap;
    EXPECT_EQ(w16_SelectObject(a, bm), first_default);
    EXPECT_EQ(w16_obj(bm)->bitmap.owner, a);
    // Selecting bm moves the ownership: the DC's handle goes into bm, and the bitmap it replaced
    // becomes free with owner 0.
    EXPECT_EQ(w16_obj(first_default)->bitmap.owner, 0);
    EXPECT_EQ(w16_SelectObject(b, bm), 0);             // owned by a
    EXPECT_EQ(w16_SelectObject(a, bm), bm);            // again into its owner
    // A screen DC refuses the bitmap too. The same call would return 0 for the owner conflict
    // alone, since bm still belongs to a.
    EXPECT_EQ(w16_SelectObject(w16_GetDC(0), bm), 0);  // not a memory DC
    int16_t r = -1;
    EXPECT_EQ(log_of([&] { r = w16_DeleteObject(bm); }), kSelectedLine);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(w16_SelectObject(a, first_default), bm);
    EXPECT_EQ(w16_obj(bm)->bitmap.owner, 0);
    // Drops the events of the steps above, so that the one counted below is the deletion.
    events.clear();
    EXPECT_EQ(w16_DeleteObject(bm), 1);
    const std::vector<ObsEvent> deleted = events_of(OBS_BITMAP);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].p.bitmap.bitmap, bm);
    // The change codes these tests expect are 1 for a creation, 2 for SetBitmapBits and 3 for a
    // deletion.
    EXPECT_EQ(deleted[0].p.bitmap.change, 3);
    EXPECT_EQ(deleted[0].p.bitmap.width, 8);
    EXPECT_EQ(deleted[0].p.bitmap.bits_per_pixel, 8);
}

TEST_F(ObjTest, PalettesAreSelectedOnlyWithSelectPalette) {
    const uint16_t dc = w16_GetDC(0);
    const uint32_t lp = vm_addr(0x1008, 0x600);
    // LOGPALETTE layout: a version word, a word with the entry count, then 4 bytes per entry,
    // starting at offset 4.
    mem_wr16(lp, 0x300);
    mem_wr16(lp + 2, 1);
    mem_wr32(lp + 4, 0x01020304);
    const uint16_t pal = w16_CreatePalette(lp);
    ASSERT_NE(pal, 0);
    EXPECT_EQ(w16_SelectObject(dc, pal), 0);
    // Even the palette that is already in the DC is refused here, so the result depends on the
    // kind of object and not on ownership.
    EXPECT_EQ(w16_SelectObject(dc, w16_stock(kDefaultPalette)), 0);
    EXPECT_EQ(w16_SelectPalette(dc, w16_stock(kWhiteBrush), 0), 0);
    EXPECT_EQ(w16_SelectPalette(0x3FFE, pal, 0), 0);
    // The window is written straight into the DC record, so that the selection event has a window
    // other than 0 to report.
    w16_dc(dc)->window = 0x2010;
    events.clear();
    EXPECT_EQ(w16_SelectPalette(dc, pal, 1), w16_stock(kDefaultPalette));
    const std::vector<ObsEvent> sel = events_of(OBS_PAL_SELECT);
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_EQ(sel[0].window, 0x2010);
    EXPECT_EQ(sel[0].p.pal.palette, pal);
    EXPECT_EQ(sel[0].p.pal.dc, dc);
    // Selecting and realizing are separate steps: after SelectPalette alone the palette must still
    // count as unrealized.
    EXPECT_EQ(w16_obj(pal)->palette.realized, 0);  // nothing realized here
    EXPECT_EQ(log_of([&] { EXPECT_EQ(w16_DeleteObject(pal), 0); }), kSelectedLine);
}

TEST_F(ObjTest, CreatePaletteTakesOneTo256Entries) {
    const uint32_t lp = vm_addr(0x1008, 0x600);
    // The two counts just outside the range come first, then the smallest and the largest valid
    // ones.
    for (uint16_t count : {0, 257, 1, 256}) {
        mem_wr16(lp, 0xBEEF);  // the version is not looked at
        mem_wr16(lp + 2, count);
        // In little-endian order the low byte is red and the high byte is the flags, so entry i
        // has red i and flags 4. The last of 256 entries therefore reads back as red 255.
        for (int i = 0; i < count; ++i) mem_wr32(lp + 4 + 4 * i, 0x04000000u | i);
        events.clear();
        const uint16_t pal = w16_CreatePalette(lp);
        if (count == 0 || count > 256) {
            EXPECT_EQ(pal, 0) << count;
            // A refused palette must not announce a creation either.
            EXPECT_TRUE(events.empty());
            continue;
        }
        const GdiObject *p = w16_obj_kind(pal, kGdiPalette);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->palette.count, count);
        EXPECT_EQ(p->palette.entries[count - 1].red, static_cast<uint8_t>(count - 1));
        EXPECT_EQ(p->palette.entries[count - 1].flags, 4);
        const std::vector<ObsEvent> made = events_of(OBS_PAL_CREATE);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].p.pal.palette, pal);
        EXPECT_EQ(made[0].p.pal.count, count);
    }
}

TEST_F(ObjTest, CreateBitmapRefusesOtherDepthsAndEmptySizes) {
    const struct {
        int16_t w, h;
        uint16_t planes, bits;
        bool made;
        const char *log;
    } rows[] = {
        {8, 8, 1, 4, false, kDepthLine}, {8, 8, 4, 1, false, kDepthLine},
        {8, 8, 3, 8, false, kDepthLine}, {0, 8, 1, 1, false, ""},
        {8, -1, 1, 8, false, ""},        {0, 8, 1, 4, false, kDepthLine},  // depth first
        {8, 8, 1, 1, true, ""},          {8, 8, 8, 1, true, ""},
        {3, 2, 1, 8, true, ""},
    };
    for (const auto &r : rows) {
        uint16_t h = 0;
        EXPECT_EQ(log_of([&] { h = w16_CreateBitmap(r.w, r.h, r.planes, r.bits, 0); }), r.log);
        EXPECT_EQ(h != 0, r.made) << r.w << "x" << r.h << " " << r.planes << "x" << r.bits;
        if (h != 0) {
            const GdiObject *b = w16_obj(h);
            // The bitmap is stored as a single plane however the caller split the depth.
            EXPECT_EQ(b->bitmap.planes, 1);
            EXPECT_EQ(b->bitmap.bits_per_pixel, r.planes * r.bits);
        }
    }
}

TEST_F(ObjTest, MonochromeRowsAreWholeWordsOfBits) {
    const uint16_t bm = w16_CreateBitmap(9, 2, 1, 1, 0);
    const uint32_t src = put_bytes({0xA5, 0xFF, 0x81}, vm_addr(0x1008, 0x100));
    events.clear();
    // A row of 9 pixels takes 2 bytes, so 3 bytes fill the first row and 8 pixels of the second.
    // The highest bit is the leftmost pixel: 0xA5 gives 1 0 1 0 0 1 0 1, and of 0xFF just the top
    // bit is used, for the ninth pixel.
    EXPECT_EQ(w16_SetBitmapBits(bm, 3, src), 3);
    EXPECT_EQ(bitmap_copy(bm), (std::vector<uint8_t>{1, 0, 1, 0, 0, 1, 0, 1, 1,  //
                                                     1, 0, 0, 0, 0, 0, 0, 1, 0}));
    const std::vector<ObsEvent> set = events_of(OBS_BITMAP);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].p.bitmap.change, 2);
    EXPECT_EQ(set[0].p.bitmap.dc, 0);
    // The event names the whole bitmap as changed, although the 3 bytes did not reach the last
    // pixel.
    EXPECT_EQ(set[0].p.bitmap.rect, (W16Rect{0, 0, 9, 2}));
    // Back out: the bits beyond the width and the filler are 0.
    const uint32_t dst = vm_addr(0x1008, 0x200);
    put_bytes(std::vector<uint8_t>(8, 0xEE), dst);
    // Asking for 100 bytes gives the 4 the bitmap holds. The 0xFF written before returns as 0x80,
    // since bits outside the width are not kept, and the 0xEE after the fourth byte shows where
    // writing stopped.
    EXPECT_EQ(w16_GetBitmapBits(bm, 100, dst), 4);
    EXPECT_EQ(get_bytes(dst, 5), (std::vector<uint8_t>{0xA5, 0x80, 0x81, 0x00, 0xEE}));
    // Widths 1 to 16 take 2 bytes a row, 17 to 32 take 4.
    for (auto [w, row] : {std::pair{1, 2}, {16, 2}, {17, 4}, {32, 4}, {33, 6}}) {
        const uint16_t b = w16_CreateBitmap(static_cast<int16_t>(w), 3, 1, 1, 0);
        EXPECT_EQ(w16_GetBitmapBits(b, 1000, dst), 3 * row) << w;
        EXPECT_EQ(w16_SetBitmapBits(b, 1000, dst), 3 * row) << w;
    }
}

TEST_F(ObjTest, EightBitRowsAreEvenAndTheCountIsCut) {
    const uint16_t bm = w16_CreateBitmap(3, 2, 1, 8, 0);
    // Rows of 3 pixels are padded to 4 bytes. The 99s stand in the padding and must not turn up as
    // pixels; reading back puts 0 there.
    const uint32_t src = put_bytes({1, 2, 3, 99, 4, 5, 6, 99}, vm_addr(0x1008, 0x100));
    EXPECT_EQ(w16_SetBitmapBits(bm, 100, src), 8);
    EXPECT_EQ(bitmap_copy(bm), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    const uint32_t dst = put_bytes(std::vector<uint8_t>(10, 0xEE), vm_addr(0x1008, 0x200));
    EXPECT_EQ(w16_GetBitmapBits(bm, 100, dst), 8);
    EXPECT_EQ(get_bytes(dst, 9), (std::vector<uint8_t>{1, 2, 3, 0, 4, 5, 6, 0, 0xEE}));
    // A count below the full size is taken as it is, even when it ends inside a row.
    EXPECT_EQ(w16_GetBitmapBits(bm, 5, dst), 5);
    EXPECT_EQ(w16_GetBitmapBits(bm, 0, dst), 0);
    // A null address, or a handle that is no bitmap, gives a count of 0.
    EXPECT_EQ(w16_GetBitmapBits(bm, 5, 0), 0);
    EXPECT_EQ(w16_GetBitmapBits(w16_stock(0), 5, dst), 0);
    EXPECT_EQ(w16_SetBitmapBits(bm, 5, 0), 0);
    EXPECT_EQ(w16_SetBitmapBits(bm, 2, put_bytes({7, 8}, vm_addr(0x1008, 0x300))), 2);
    // Pixels past the 2 bytes given keep their old values.
    EXPECT_EQ(bitmap_copy(bm), (std::vector<uint8_t>{7, 8, 3, 4, 5, 6}));
}

TEST_F(ObjTest, BitsCrossTheTilesOfAGlobalBlock) {
    const uint16_t sel = vm_block_alloc(0x20000, 0, nullptr);
    ASSERT_NE(sel, 0);
    const uint32_t at = vm_addr(sel, 0xFFFC);  // 4 bytes in the first tile, 4 in the second
    std::vector<uint8_t> bytes(8);
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(10 + i);
    put_bytes(bytes, at);
    const uint16_t bm = w16_CreateBitmap(8, 1, 1, 8, at);
    EXPECT_EQ(bitmap_copy(bm), bytes);
    // Starts 2 bytes earlier than the source, so the boundary falls after 6 bytes instead of 4 and
    // the write is tested at a different split.
    const uint32_t back = vm_addr(sel, 0xFFFA);
    EXPECT_EQ(w16_GetBitmapBits(bm, 8, back), 8);
    EXPECT_EQ(get_bytes(back, 8), bytes);
    // A data segment ends at its limit: the read stops there with a fault at
    // the first byte beyond it.
    ASSERT_EQ(vm_define_segment(0x1018, SelKind::NeData, nullptr, 0, 0x1000), 0);
    const HostStopped s = EXPECT_FAULT(w16_SetBitmapBits(bm, 8, vm_addr(0x1018, 0x0FFC)), 1);
    // The value is the selector and offset of the failing byte: 4 bytes from 0x0FFC fit, and the
    // fifth is at 0x1018:0x1000.
    EXPECT_EQ(s.value, 0x10181000u);
}

TEST_F(ObjTest, CreateBitmapReadsInitialBitsWithoutALimitAndRecordsItsBirth) {
    events.clear();
    // The call has no byte count; the size comes from the dimensions. Each row of 8 pixels takes a
    // word, so 0x0F and 0xC3 are padding and only 0xF0 and 0x3C become pixels.
    const uint32_t src = put_bytes({0xF0, 0x0F, 0x3C, 0xC3}, vm_addr(0x1008, 0x100));
    const uint16_t bm = w16_CreateBitmap(8, 2, 1, 1, src);
    EXPECT_EQ(bitmap_copy(bm), (std::vector<uint8_t>{1, 1, 1, 1, 0, 0, 0, 0,  //
                                                     0, 0, 1, 1, 1, 1, 0, 0}));
    const std::vector<ObsEvent> made = events_of(OBS_BITMAP);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].p.bitmap.change, 1);
    EXPECT_EQ(made[0].p.bitmap.dc, 0);
    EXPECT_EQ(made[0].p.bitmap.height, 2);
    EXPECT_EQ(made[0].p.bitmap.bits_per_pixel, 1);
}

TEST_F(ObjTest, PatternBrushesTileACopyOfTheBitmap) {
    const uint16_t bm = w16_CreateBitmap(3, 2, 1, 8, 0);
    w16_SetBitmapBits(bm, 8, put_bytes({1, 2, 3, 0, 4, 5, 6, 0}, vm_addr(0x1008, 0x100)));
    const uint16_t brush = w16_CreatePatternBrush(bm);
    const GdiObject *b = w16_obj_kind(brush, kGdiBrush);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->brush.style, kBsPattern);
    EXPECT_EQ(b->brush.pattern_mono, 0);
    // The pattern is always 8 by 8, filled by repetition: column x takes source column x % 3 and
    // row y takes source row y % 2.
    const uint8_t rows[2][8] = {{1, 2, 3, 1, 2, 3, 1, 2}, {4, 5, 6, 4, 5, 6, 4, 5}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(b->brush.pattern[y * 8 + x], rows[y % 2][x]) << x << "," << y;
    w16_SetBitmapBits(bm, 1, put_bytes({9}, vm_addr(0x1008, 0x120)));
    EXPECT_EQ(b->brush.pattern[0], 1);  // later changes do not reach the brush
    // A 1-bit source sets pattern_mono, which the 8-bit one above leaves at 0.
    EXPECT_EQ(w16_obj_kind(w16_CreatePatternBrush(w16_CreateBitmap(2, 2, 1, 1, 0)), kGdiBrush)
                  ->brush.pattern_mono,
              1);
    EXPECT_EQ(w16_CreatePatternBrush(brush), 0);
}

// ---- CreateDIBitmap ---------------------------------------------------------------

struct Dib {
    // The defaults describe a DIB that the call accepts; each test changes just the fields it is
    // about.
    int32_t width = 3;
    int32_t height = 2;
    uint16_t planes = 1;
    uint16_t bit_count = 8;
    uint32_t compression = 0;
    // Written to the header independently of the table's real length, so a test can make the two
    // disagree.
    uint32_t clr_used = 4;
    std::vector<uint32_t> table = {0x000000, 0xFFFFFF, 0xF00000, 0x20E614};  // RGBQUADs: blue first
    std::vector<uint8_t> rows = {0, 1, 2, 0, 3, 2, 1, 0};  // two rows of 3, padded to 4
};

// Selector 0x1008 with offsets 0x1000 and 0x2000. A header with 256 colours takes 40 + 1024 bytes
// and ends at 0x1428, well before the pixel rows.
constexpr uint32_t kInfo = 0x1008'1000;
constexpr uint32_t kBits = 0x1008'2000;

// Writes a 40-byte BITMAPINFOHEADER, the colour table right behind it and the rows at kBits. The
// fields at offsets 20 to 31 and at 36 are not written, and table entries of an earlier, longer
// DIB stay in memory.
void put_dib(const Dib &d) {
    mem_wr32(kInfo, 40);
    mem_wr32(kInfo + 4, static_cast<uint32_t>(d.width));
    mem_wr32(kInfo + 8, static_cast<uint32_t>(d.height));
    mem_wr16(kInfo + 12, d.planes);
    mem_wr16(kInfo + 14, d.bit_count);
    mem_wr32(kInfo + 16, d.compression);
    mem_wr32(kInfo + 32, d.clr_used);
    for (size_t i = 0; i < d.table.size(); ++i)
        mem_wr32(kInfo + 40 + 4 * static_cast<uint32_t>(i), d.table[i]);
    put_bytes(d.rows, kBits);
}

TEST_F(ObjTest, DibRowsMapThroughTheColourTableToStaticSlots) {
    Dib d;
    // Table entries: black 0, white 255, red (240, 0, 0) -> slot 249, green (32, 230, 20) -> 250.
    const uint16_t dc = w16_GetDC(0);
    // With height 2 the first stored row is the bottom one, so the bitmap starts with the second;
    // with -2 the stored order is already top to bottom. The bitmap's own height is 2 both times.
    for (int32_t height : {2, -2}) {
        d.height = height;
        put_dib(d);
        events.clear();
        const uint16_t bm = w16_CreateDIBitmap(dc, kInfo, 4, kBits, kInfo, 0);
        ASSERT_NE(bm, 0);
        const GdiObject *b = w16_obj(bm);
        EXPECT_EQ(b->bitmap.width, 3);
        EXPECT_EQ(b->bitmap.height, 2);
        EXPECT_EQ(b->bitmap.bits_per_pixel, 8);
        const std::vector<uint8_t> first = {0, 255, 249}, second = {250, 249, 255};
        std::vector<uint8_t> want = height < 0 ? first : second;  // positive: bottom-up
        const std::vector<uint8_t> &rest = height < 0 ? second : first;
        want.insert(want.end(), rest.begin(), rest.end());
        EXPECT_EQ(bitmap_copy(bm), want) << height;
        const std::vector<ObsEvent> made = events_of(OBS_BITMAP);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].p.bitmap.change, 1);
        EXPECT_EQ(made[0].p.bitmap.dc, dc);
    }
}

TEST_F(ObjTest, DibTablesHoldClrUsedEntriesOr256) {
    Dib d;
    d.width = 4;
    d.height = -1;
    d.rows = {0, 1, 2, 200};
    // The default table still has red in entry 2, which would give 249. The 0 expected for that
    // pixel shows that clr_used sets the limit, not what lies in memory.
    d.clr_used = 2;  // entries 2 and beyond map to slot 0
    put_dib(d);
    uint16_t bm = w16_CreateDIBitmap(0, kInfo, 4, kBits, kInfo, 0);
    EXPECT_EQ(bitmap_copy(bm), (std::vector<uint8_t>{0, 255, 0, 0}));
    d.clr_used = 0;  // 256 entries
    d.table.assign(256, 0);
    d.table[1] = 0xFFFFFF;
    d.table[200] = 0xF00000;
    put_dib(d);
    bm = w16_CreateDIBitmap(0, kInfo, 4, kBits, kInfo, 0);
    EXPECT_EQ(bitmap_copy(bm), (std::vector<uint8_t>{0, 255, 0, 249}));
    d.clr_used = 300;  // out of range: 256 too
    put_dib(d);
    bm = w16_CreateDIBitmap(0, kInfo, 4, kBits, kInfo, 0);
    EXPECT_EQ(bitmap_copy(bm), (std::vector<uint8_t>{0, 255, 0, 249}));
}

// The colour table follows the header by the size the header gives itself.
TEST_F(ObjTest, DibTablesStartWhereTheInfoHeaderSaysItEnds) {
    Dib d;
    d.width = 2;
    d.height = -1;
    d.rows = {0, 1, 0, 0};
    d.clr_used = 2;
    d.table = {0xABCDEF, 0x123456, 0xFFFFFF, 0x000000};  // two words of header extension first
    put_dib(d);
    // Must follow put_dib, which writes 40 here. With 48 the table starts 8 bytes later, so index
    // 0 is white and gives 255, and index 1 is black; a reader that assumed 40 would take the two
    // extension words for colours.
    mem_wr32(kInfo, 48);
    const uint16_t bm = w16_CreateDIBitmap(0, kInfo, 4, kBits, kInfo, 0);
    EXPECT_EQ(bitmap_copy(bm), (std::vector<uint8_t>{255, 0}));
}

TEST_F(ObjTest, DibsWithoutInitialBitsAreZeroed) {
    Dib d;
    put_dib(d);
    const uint16_t bm =
        w16_CreateDIBitmap(0, kInfo, 0, 0, 0, 7);  // info, bits, usage not looked at
    EXPECT_EQ(bitmap_copy(bm), std::vector<uint8_t>(6, 0));
    // Without a header the call returns 0 and does not stop the program, unlike the bad headers in
    // the next test.
    EXPECT_EQ(w16_CreateDIBitmap(0, 0, 4, kBits, kInfo, 0), 0);
}

TEST_F(ObjTest, OtherDibsStopTheProgram) {
    const struct {
        const char *what;
        void (*change)(Dib &);
        uint32_t init, bits, info;
        uint16_t usage;
        uint32_t value;
    } rows[] = {
        {"4 bits", [](Dib &d) { d.bit_count = 4; }, 4, kBits, kInfo, 0, 4},
        {"RLE", [](Dib &d) { d.compression = 1; }, 4, kBits, kInfo, 0, 8},
        {"2 planes", [](Dib &d) { d.planes = 2; }, 0, 0, 0, 0, 8},
        {"width 0", [](Dib &d) { d.width = 0; }, 0, 0, 0, 0, 8},
        {"width 32768", [](Dib &d) { d.width = 32768; }, 0, 0, 0, 0, 8},
        {"height 0", [](Dib &d) { d.height = 0; }, 0, 0, 0, 0, 8},
        {"height -32768", [](Dib &d) { d.height = -32768; }, 0, 0, 0, 0, 8},
        {"palette colours", [](Dib &) {}, 4, kBits, kInfo, 1, 8},
        {"no info", [](Dib &) {}, 4, kBits, 0, 0, 8},
        {"no bits", [](Dib &) {}, 4, 0, kInfo, 0, 8},
    };
    for (const auto &r : rows) {
        Dib d;
        r.change(d);
        put_dib(d);
        const HostStopped s =
            EXPECT_FAULT(w16_CreateDIBitmap(0, kInfo, r.init, r.bits, r.info, r.usage), 8);
        // The fault's value is the bit count from the header: 4 in the first row and 8 in the
        // others, whatever the real reason for the stop.
        EXPECT_EQ(s.value, r.value) << r.what;
        EXPECT_EQ(s.text,
                  "CreateDIBitmap: only 8-bit BI_RGB DIBs with DIB_RGB_COLORS are supported")
            << r.what;
    }
}

TEST_F(ObjTest, ThePoolHands8192HandlesAndSaysWhenItIsEmpty) {
    // Uses up the whole pool, ending with handle 0x7FFE. ASSERT stops at the first mismatch
    // instead of reporting thousands.
    for (uint32_t i = 0; i < 8192; ++i) ASSERT_EQ(w16_CreateSolidBrush(i), 0x4000 + 2 * i);
    uint16_t h = 1;
    EXPECT_EQ(log_of([&] { h = w16_CreateSolidBrush(0); }), "w16: GDI object pool exhausted\n");
    EXPECT_EQ(h, 0);
    EXPECT_EQ(log_of([&] { h = w16_bitmap_new(1, 1, 1); }), "w16: GDI object pool exhausted\n");
    EXPECT_EQ(h, 0);
    // Every kind of creation says so once, returns 0 and records no birth.
    ASSERT_EQ(w16_DeleteObject(0x4020), 1);
    // A real bitmap is needed as the source, so that the pattern brush below fails for lack of a
    // handle and not for a bad argument. It also fills the pool again.
    const uint16_t pattern = w16_CreateBitmap(2, 2, 1, 1, 0);  // takes the freed handle
    ASSERT_EQ(pattern, 0x4020);
    const uint32_t lp = vm_addr(0x1008, 0x600);
    // The palette and the DIB get valid input for the same reason; an entry count of 0 would be
    // refused without the pool being asked.
    mem_wr16(lp + 2, 1);
    put_dib(Dib{});
    const struct {
        const char *what;
        // One signature for all the rows: the address of the LOGPALETTE and the source bitmap.
        // Most rows ignore both.
        uint16_t (*create)(uint32_t, uint16_t);
    } creations[] = {
        {"pen", [](uint32_t, uint16_t) { return w16_CreatePen(0, 1, 0); }},
        {"pattern brush", [](uint32_t, uint16_t bm) { return w16_CreatePatternBrush(bm); }},
        {"bitmap", [](uint32_t, uint16_t) { return w16_CreateBitmap(2, 2, 1, 8, 0); }},
        {"DIB",
         [](uint32_t, uint16_t) { return w16_CreateDIBitmap(0, kInfo, 4, kBits, kInfo, 0); }},
        {"font", [](uint32_t, uint16_t) { return w16_CreateFontIndirect(vm_addr(0x1008, 0x400)); }},
        {"palette", [](uint32_t at, uint16_t) { return w16_CreatePalette(at); }},
    };
    for (const auto &c : creations) {
        events.clear();
        h = 1;
        EXPECT_EQ(log_of([&] { h = c.create(lp, pattern); }), "w16: GDI object pool exhausted\n")
            << c.what;
        EXPECT_EQ(h, 0) << c.what;
        EXPECT_TRUE(events.empty()) << c.what;
    }
    // A memory DC whose default bitmap cannot be made is given back at once.
    const auto live_dcs = [] {
        return std::count_if(std::begin(g_dcs), std::end(g_dcs),
                             [](const DcRecord &r) { return r.used != 0; });
    };
    // The DCs in use are compared before and after, as a returned 0 alone would not show a DC
    // record left occupied.
    const auto before = live_dcs();
    EXPECT_EQ(log_of([&] { h = w16_CreateCompatibleDC(0); }), "w16: GDI object pool exhausted\n");
    EXPECT_EQ(h, 0);
    EXPECT_EQ(live_dcs(), before);
    EXPECT_EQ(w16_DeleteObject(0x4010), 1);
    EXPECT_EQ(w16_CreatePen(0, 1, 0), 0x4010);  // the freed one comes back
    // The reset frees them all and starts again at the first handle.
    w16_gdi_reset();
    EXPECT_EQ(w16_obj(0x4010), nullptr);
    // With the pool empty again, the next object gets the first handle and not the one after
    // 0x4010.
    EXPECT_EQ(w16_CreatePen(0, 1, 0), 0x4000);
}

}  // namespace
