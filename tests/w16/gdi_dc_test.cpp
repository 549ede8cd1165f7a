// Device contexts: kinds and lifetimes, their state functions, GetDeviceCaps,
// and the resolution into draw targets.
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "tests/w16/gdi_kit.h"

namespace {

using DcTest = GdiTest;

// Other tests lean on these defaults: black text on white, an opaque background, alternate polygon
// filling and a pen position at the origin.
TEST_F(DcTest, NewDcsCarryTheDefaults) {
    const uint16_t dc = w16_GetDC(0);
    // The first DC takes slot 0 of the pool, whose handle is 0x3000; the slots after it go up by
    // 2.
    EXPECT_EQ(dc, 0x3000);
    const DcRecord *d = w16_dc(dc);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->used, 1);
    EXPECT_EQ(d->kind, kDcScreen);
    EXPECT_EQ(d->pen, w16_stock(kBlackPen));
    EXPECT_EQ(d->brush, w16_stock(kWhiteBrush));
    EXPECT_EQ(d->font, w16_stock(kSystemFont));
    EXPECT_EQ(d->palette, w16_stock(kDefaultPalette));
    EXPECT_EQ(d->bitmap, 0);
    EXPECT_EQ(w16_GetTextColor(dc), 0u);
    EXPECT_EQ(w16_GetBkColor(dc), 0xFFFFFFu);
    EXPECT_EQ(w16_GetBkMode(dc), kOpaque);
    EXPECT_EQ(d->poly_fill_mode, kAlternate);
    EXPECT_EQ(d->text_align, 0);
    // MoveTo gives back the position it replaces, so 0 here shows that a new DC starts at (0, 0).
    EXPECT_EQ(w16_MoveTo(dc, 0, 0), 0u);
    // The way back from record to handle must agree with the way there.
    EXPECT_EQ(w16_dc_handle(d), dc);
}

TEST_F(DcTest, MemoryDcsDrawIntoTheirOneByOneMonochromeBitmap) {
    const uint16_t mem = w16_CreateCompatibleDC(0);
    ASSERT_NE(mem, 0);
    const DcRecord *d = w16_dc(mem);
    EXPECT_EQ(d->kind, kDcMemory);
    // A fresh memory DC has its own default bitmap selected, and the bitmap names the DC as its
    // owner.
    EXPECT_EQ(d->bitmap, d->default_bitmap);
    const GdiObject *b = w16_obj_kind(d->bitmap, kGdiBitmap);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->bitmap.width, 1);
    EXPECT_EQ(b->bitmap.bits_per_pixel, 1);
    EXPECT_EQ(b->bitmap.owner, mem);
    // Pixel (0, 0) is the whole bitmap: setting it returns the colour stored. One step to the
    // right lies outside and gives the failure value 0xFFFFFFFF.
    EXPECT_EQ(w16_SetPixel(mem, 0, 0, 0xFFFFFF), 0xFFFFFFu);
    EXPECT_EQ(w16_SetPixel(mem, 1, 0, 0xFFFFFF), 0xFFFFFFFFu);
    EXPECT_EQ(w16_CreateCompatibleDC(mem), mem + 2);  // any live DC will do
    EXPECT_EQ(w16_CreateCompatibleDC(0x3F00), 0);     // never given
    const uint16_t screen = w16_GetDC(0);
    ASSERT_EQ(w16_ReleaseDC(0, screen), 1);
    EXPECT_EQ(w16_CreateCompatibleDC(screen), 0);  // freed
}

TEST_F(DcTest, DeleteDcFreesMemoryDcsWithTheirDefaultBitmapOnly) {
    const uint16_t mem = w16_CreateCompatibleDC(0);
    const uint16_t def = w16_dc(mem)->default_bitmap;
    const uint16_t bm = w16_CreateBitmap(4, 4, 1, 8, 0);
    // SelectObject returns what was selected before. From here on the default bitmap is selected
    // nowhere, and just the DC's default_bitmap field still leads to it.
    ASSERT_EQ(w16_SelectObject(mem, bm), def);
    const uint16_t win = w16_GetDC(0);
    EXPECT_EQ(w16_DeleteDC(win), 0);  // not a memory DC: still usable
    EXPECT_NE(w16_dc(win), nullptr);
    EXPECT_EQ(w16_ReleaseDC(0, mem), 0);  // memory DCs are not released
    events.clear();
    EXPECT_EQ(w16_DeleteDC(mem), 1);
    EXPECT_EQ(w16_dc(mem), nullptr);
    // Deleting the DC takes the default bitmap along although another bitmap was selected at the
    // time.
    EXPECT_EQ(w16_obj(def), nullptr);
    ASSERT_NE(w16_obj(bm), nullptr);  // the game's bitmap survives
    // The owner field went back to 0 with the DC, so the bitmap is free to be deleted on the next
    // line.
    EXPECT_EQ(w16_obj(bm)->bitmap.owner, 0);
    EXPECT_EQ(w16_DeleteObject(bm), 1);
    // The handle is dead after the first deletion, and a second one reports 0.
    EXPECT_EQ(w16_DeleteDC(mem), 0);
    // The default bitmap while still selected goes with the DC.
    const uint16_t mem2 = w16_CreateCompatibleDC(0);
    const uint16_t def2 = w16_dc(mem2)->default_bitmap;
    // The same holds one level down: w16_dc_free gives 1 for a live DC and 0 once it is gone.
    EXPECT_EQ(w16_dc_free(mem2), 1);
    EXPECT_EQ(w16_obj(def2), nullptr);
    EXPECT_EQ(w16_dc_free(mem2), 0);
}

// The game may delete the default bitmap it got back from SelectObject; once
// the pool has handed that handle to another object, freeing the DC must not
// delete the newcomer.
TEST_F(DcTest, ADefaultBitmapTheGameDeletedIsNotDeletedAgainWithItsDc) {
    const uint16_t mem = w16_CreateCompatibleDC(0);
    const uint16_t bm = w16_CreateBitmap(4, 4, 1, 8, 0);
    const uint16_t def = w16_SelectObject(mem, bm);
    ASSERT_NE(def, 0);
    EXPECT_EQ(w16_DeleteObject(def), 1);
    // Every fresh handle taken: the next object gets the freed one.
    for (uint32_t i = 2; i < kGdiPoolSize; ++i) ASSERT_NE(w16_CreateSolidBrush(i), 0);
    const uint16_t brush = w16_CreateSolidBrush(0x123456);
    // The handle has to come round again, or the rest of the test would pass without trying
    // anything: the brush now sits where the DC's default_bitmap field still points.
    ASSERT_EQ(brush, def);
    EXPECT_EQ(w16_DeleteDC(mem), 1);
    const GdiObject *o = w16_obj_kind(brush, kGdiBrush);
    ASSERT_NE(o, nullptr);
    // Kind and colour are both checked, so a slot that was freed and filled with something else
    // would not go unnoticed.
    EXPECT_EQ(o->brush.colour, 0x123456u);
    ASSERT_NE(w16_obj(bm), nullptr);
    EXPECT_EQ(w16_obj(bm)->bitmap.owner, 0);
}

TEST_F(DcTest, WindowDcsComeFromLiveWindowsAndOwnDcsAreKept) {
    // Window handles are given in order from 0x2002 in steps of 2; the second window asks for a DC
    // of its own.
    ASSERT_EQ(add_window(W16Rect{10, 20, 110, 80}), 0x2002);
    ASSERT_EQ(add_window(W16Rect{0, 0, 50, 50}, true), 0x2004);
    struct {
        uint16_t own_dc;
    } owner{w16_wnd_own_dc(0x2004)};
    ASSERT_NE(owner.own_dc, 0);
    EXPECT_EQ(w16_dc(owner.own_dc)->own, 1);
    EXPECT_EQ(w16_GetDC(0x2006), 0);  // no such window
    const uint16_t dc = w16_GetDC(0x2002);
    ASSERT_NE(dc, 0);
    EXPECT_EQ(w16_dc(dc)->kind, kDcWindow);
    EXPECT_EQ(w16_dc(dc)->window, 0x2002);
    EXPECT_EQ(w16_dc(dc)->own, 0);
    // GetDC on a window with its own DC hands out that same handle each time, and ReleaseDC
    // answers 1 without freeing it. The common DC of the other window is freed by its release, so
    // releasing it twice gives 0.
    EXPECT_EQ(w16_GetDC(0x2004), owner.own_dc);
    EXPECT_EQ(w16_ReleaseDC(0x2004, owner.own_dc), 1);
    EXPECT_NE(w16_dc(owner.own_dc), nullptr);  // left alone
    EXPECT_EQ(w16_GetDC(0x2004), owner.own_dc);
    EXPECT_EQ(w16_ReleaseDC(0x9999, dc), 1);  // the window argument is ignored
    EXPECT_EQ(w16_dc(dc), nullptr);
    EXPECT_EQ(w16_ReleaseDC(0x2002, dc), 0);
    // Without a window the same maker gives a screen DC.
    EXPECT_EQ(w16_dc(w16_dc_new_window(0, 0))->kind, kDcScreen);
}

TEST_F(DcTest, StateFunctionsGiveThePreviousValueAndRefuseDeadHandles) {
    const uint16_t dc = w16_GetDC(0);
    // 0x3FFE is the handle of the pool's last slot, 0x3000 + 2 * 2047. It is well formed but was
    // not given out here, so it stands for a dead DC.
    const uint16_t dead = 0x3FFE;
    // The colour is kept as given, high byte included: the next call gets the full 0x02010203
    // back.
    EXPECT_EQ(w16_SetTextColor(dc, 0x02010203), 0u);
    EXPECT_EQ(w16_SetTextColor(dc, 5), 0x02010203u);
    EXPECT_EQ(w16_GetTextColor(dc), 5u);
    EXPECT_EQ(w16_SetBkColor(dc, 7), 0xFFFFFFu);
    EXPECT_EQ(w16_GetBkColor(dc), 7u);
    // The setters fail with 0x80000000, whereas the getters fail with 0, which cannot be told from
    // black.
    EXPECT_EQ(w16_SetTextColor(dead, 1), 0x80000000u);
    EXPECT_EQ(w16_SetBkColor(dead, 1), 0x80000000u);
    EXPECT_EQ(w16_GetTextColor(dead), 0u);
    EXPECT_EQ(w16_GetBkColor(dead), 0u);

    // A mode outside the known ones is refused with 0 and leaves the old mode in force, as the
    // getter shows.
    EXPECT_EQ(w16_SetBkMode(dc, 3), 0);
    EXPECT_EQ(w16_GetBkMode(dc), kOpaque);
    EXPECT_EQ(w16_SetBkMode(dc, kTransparent), kOpaque);
    EXPECT_EQ(w16_GetBkMode(dc), kTransparent);
    EXPECT_EQ(w16_SetBkMode(dead, kOpaque), 0);
    EXPECT_EQ(w16_GetBkMode(dead), 0);
    EXPECT_EQ(w16_SetPolyFillMode(dc, 0), 0);
    EXPECT_EQ(w16_SetPolyFillMode(dc, kWinding), kAlternate);
    EXPECT_EQ(w16_SetPolyFillMode(dc, kAlternate), kWinding);
    EXPECT_EQ(w16_SetPolyFillMode(dead, kAlternate), 0);
    EXPECT_EQ(w16_SetTextAlign(dc, 0xFFFF), 0);  // unchecked
    EXPECT_EQ(w16_SetTextAlign(dc, 6), 0xFFFF);
    EXPECT_EQ(w16_SetTextAlign(dead, 6), 0);

    EXPECT_EQ(w16_MoveTo(dc, -1, -2), 0u);
    // The previous position comes back packed, y in the high word and x in the low one: (-1, -2)
    // gives 0xFFFE and 0xFFFF. On the next line (300, 7) gives 0x0007 and 0x012C.
    EXPECT_EQ(w16_MoveTo(dc, 300, 7), 0xFFFEFFFFu);
    EXPECT_EQ(w16_MoveTo(dc, 0, 0), 0x0007012Cu);
    EXPECT_EQ(w16_MoveTo(dead, 0, 0), 0u);
}

TEST_F(DcTest, DeviceCapsDescribeThePaletteDisplay) {
    const uint16_t dc = w16_GetDC(0);
    const struct {
        int16_t index;
        int16_t value;
    } rows[] = {
        {0, 0x030A},  {2, 1},   {4, 208}, {6, 156}, {8, 640},   {10, 480}, {12, 8},      {14, 1},
        {16, -1},     {18, -1}, {20, 0},  {24, 20}, {30, 0x22}, {32, 8},   {34, 0x2004}, {36, 1},
        {38, 0x3F99}, {40, 36}, {42, 36}, {44, 51}, {88, 96},   {90, 96},  {104, 256},   {106, 20},
        {108, 18},    {9, 0},   {1, 0},   {110, 0}, {-2, 0},
    };
    // The last four rows ask for indexes that have no value here, a negative one among them, and
    // expect 0.
    for (const auto &r : rows) EXPECT_EQ(w16_GetDeviceCaps(dc, r.index), r.value) << r.index;
    // Width and height follow the present screen size instead of being fixed at 640 by 480.
    w16_screen_resize(1024, 768, 0);
    EXPECT_EQ(w16_GetDeviceCaps(dc, 8), 1024);
    EXPECT_EQ(w16_GetDeviceCaps(dc, 10), 768);
    EXPECT_EQ(w16_GetDeviceCaps(0x3FFE, 12), 0);
}

TEST_F(DcTest, ThePoolHolds2048Dcs) {
    // The handles run from 0x3000 to 0x3000 + 2 * 2047 = 0x3FFE without a gap.
    for (uint32_t i = 0; i < 2048; ++i) ASSERT_EQ(w16_GetDC(0), 0x3000 + 2 * i);
    // Starts at 1 so that the 0 seen below must have come from the failed call.
    uint16_t h = 1;
    EXPECT_EQ(log_of([&] { h = w16_GetDC(0); }), "w16: DC pool exhausted\n");
    EXPECT_EQ(h, 0);
    EXPECT_EQ(log_of([&] { h = w16_CreateCompatibleDC(0); }), "w16: DC pool exhausted\n");
    EXPECT_EQ(h, 0);
    DcRecord *d = nullptr;
    EXPECT_EQ(dc_new(kDcScreen, &d), 0);
    EXPECT_EQ(d, nullptr);
    // A reset empties the whole pool at once: old handles die and numbering starts again at
    // 0x3000.
    w16_dc_reset();
    EXPECT_EQ(w16_dc(0x3000), nullptr);
    EXPECT_EQ(w16_GetDC(0), 0x3000);
}

TEST_F(DcTest, ObjectsInUseAreThoseSelectedNotTheDefaultBitmap) {
    const uint16_t mem = w16_CreateCompatibleDC(0);
    const uint16_t def = w16_dc(mem)->default_bitmap;
    EXPECT_EQ(w16_dc_uses(def), 1);
    const uint16_t bm = w16_CreateBitmap(2, 2, 1, 1, 0);
    w16_SelectObject(mem, bm);
    // The default bitmap stops counting as used as soon as it is swapped out, even though the DC
    // still remembers it and will free it.
    EXPECT_EQ(w16_dc_uses(def), 0);
    EXPECT_EQ(w16_dc_uses(bm), 1);
    // The black pen counts because a new DC starts with it selected.
    EXPECT_EQ(w16_dc_uses(w16_stock(kBlackPen)), 1);
    EXPECT_EQ(w16_dc_uses(w16_stock(kWhitePen)), 0);
}

// The target w16_dc_target_kept gives for the DC: the same place and clip
// region as the copied target.
void expect_kept_agrees(uint16_t hdc, const DrawTarget &copied) {
    DrawTarget kept;
    ASSERT_EQ(w16_dc_target_kept(hdc, &kept), 0);
    EXPECT_EQ(kept.pixels, copied.pixels);
    EXPECT_EQ(kept.origin_x, copied.origin_x);
    EXPECT_EQ(kept.origin_y, copied.origin_y);
    const Rgn &a = copied.clip_rgn();
    const Rgn &b = kept.clip_rgn();
    // The counts must match before the loop, which would otherwise read past the shorter list. The
    // rectangles are compared by position, so both targets must also list them in the same order.
    ASSERT_EQ(b.count, a.count);
    for (uint32_t i = 0; i < a.count; ++i) EXPECT_EQ(b.rects[i], a.rects[i]) << i;
}

// A memory DC whose bitmap handle is no longer the one it selected is no
// source, though its selection kept that bitmap's record.
TEST_F(DcTest, AMemoryDcWithoutItsBitmapIsNoSource) {
    ASSERT_EQ(add_window(W16Rect{10, 20, 110, 80}), 0x2002);
    const uint16_t win = w16_GetDC(0x2002);
    const uint16_t mem = w16_CreateCompatibleDC(0);
    const uint16_t bm = w16_CreateBitmap(12, 5, 1, 8, 0);
    // A value that the copy leaves visibly on the screen, so that a blit which goes through cannot
    // be mistaken for one that was refused.
    std::memset(w16_obj(bm)->bitmap.pixels, 0x5A, 12 * 5);
    w16_SelectObject(mem, bm);
    // Clears the handle in the record directly, past SelectObject, so that whatever else the
    // selection stored stays in place.
    w16_dc(mem)->bitmap = 0;
    const std::vector<uint8_t> before = screen_copy();
    EXPECT_EQ(w16_BitBlt(win, 0, 0, 12, 5, mem, 0, 0, kSrcCopy), 0);
    EXPECT_EQ(screen_copy(), before);
    // With the handle put back the same call succeeds, which proves that the missing handle was
    // the cause of the refusal.
    w16_dc(mem)->bitmap = bm;
    EXPECT_EQ(w16_BitBlt(win, 0, 0, 12, 5, mem, 0, 0, kSrcCopy), 1);
    EXPECT_NE(screen_copy(), before);
}

TEST_F(DcTest, TargetsOfTheThreeKinds) {
    DrawTarget t;
    EXPECT_EQ(w16_dc_target(0x3FFE, &t), -1);

    const uint16_t mem = w16_CreateCompatibleDC(0);
    const uint16_t bm = w16_CreateBitmap(12, 5, 1, 8, 0);
    w16_SelectObject(mem, bm);
    ASSERT_EQ(w16_dc_target(mem, &t), 0);
    // The target points at the bitmap's own pixels, not at a copy, so drawing through it changes
    // the bitmap at once.
    EXPECT_EQ(t.pixels, w16_obj(bm)->bitmap.pixels);
    EXPECT_EQ(t.width, 12);
    EXPECT_EQ(t.height, 5);
    // One byte per pixel and no padding: 12 pixels make a stride of 12.
    EXPECT_EQ(t.stride, 12);
    EXPECT_EQ(t.mono, 0);
    EXPECT_EQ(t.screen, 0);
    EXPECT_EQ(t.origin_x, 0);
    ASSERT_EQ(t.clip_rgn().count, 1u);
    EXPECT_EQ(t.clip_rgn().rects[0], (W16Rect{0, 0, 12, 5}));
    EXPECT_EQ(t.dc, w16_dc(mem));
    expect_kept_agrees(mem, t);
    w16_dc(mem)->bitmap = 0;  // a memory DC without a bitmap cannot be drawn to
    EXPECT_EQ(w16_dc_target(mem, &t), -1);
    w16_dc(mem)->bitmap = bm;

    const uint16_t screen = w16_GetDC(0);
    ASSERT_EQ(w16_dc_target(screen, &t), 0);
    EXPECT_EQ(t.pixels, w16_screen());
    EXPECT_EQ(t.width, 640);
    EXPECT_EQ(t.stride, 640);
    EXPECT_EQ(t.screen, 1);
    ASSERT_EQ(t.clip_rgn().count, 1u);
    EXPECT_EQ(t.clip_rgn().rects[0], (W16Rect{0, 0, 640, 480}));
    expect_kept_agrees(screen, t);

    // A window partly off the screen, partly covered, with a paint clip.
    ASSERT_EQ(add_window(W16Rect{600, 400, 700, 500}), 0x2002);
    const uint16_t cover = add_window(W16Rect{600, 400, 620, 420});  // above its top left
    const uint16_t win = w16_GetDC(0x2002);
    ASSERT_EQ(w16_dc_target(win, &t), 0);
    EXPECT_EQ(t.origin_x, 600);
    EXPECT_EQ(t.origin_y, 400);
    // The expected region is built with the region functions themselves: the client area less the
    // covering window, cut to the 640 by 480 screen.
    Rgn want;
    rgn_set(want, W16Rect{600, 400, 700, 500});
    rgn_sub_rect(want, W16Rect{600, 400, 620, 420});
    rgn_and_rect(want, W16Rect{0, 0, 640, 480});
    ASSERT_EQ(t.clip_rgn().count, want.count);
    for (uint32_t i = 0; i < want.count; ++i) EXPECT_EQ(t.clip_rgn().rects[i], want.rects[i]);
    expect_kept_agrees(win, t);
    DcRecord *d = w16_dc(win);
    d->paint_rgn = static_cast<Rgn *>(host_alloc(sizeof(Rgn)));
    // The paint region is in screen coordinates. It ends at x = 630 and y = 430, so it leaves 30
    // by 30 pixels of a window whose origin is (600, 400).
    rgn_set(*d->paint_rgn, W16Rect{0, 0, 630, 430});
    ASSERT_EQ(w16_dc_target(win, &t), 0);  // the flag is not set: no paint clip yet
    EXPECT_EQ(t.clip_rgn().count, want.count);
    d->paint_clip = 1;
    ASSERT_EQ(w16_dc_target(win, &t), 0);
    // Visible pieces (600, 420, 640, 480) and (620, 400, 640, 420), in that
    // order, each cut by the paint clip.
    ASSERT_EQ(t.clip_rgn().count, 2u);
    EXPECT_EQ(t.clip_rgn().rects[0], (W16Rect{600, 420, 630, 430}));
    EXPECT_EQ(t.clip_rgn().rects[1], (W16Rect{620, 400, 630, 420}));
    expect_kept_agrees(win, t);  // narrowed by the paint clip: a copy of its own
    // Without the paint clip, after the covering window moved away, the kept
    // region is the new one.
    d->paint_clip = 0;
    w16_MoveWindow(cover, 0, 0, 20, 20, 0);
    ASSERT_EQ(w16_dc_target(win, &t), 0);
    // With the cover gone from the corner, what is left is the one rectangle that the screen's
    // edges cut out of the window.
    EXPECT_EQ(t.clip_rgn().count, 1u);
    expect_kept_agrees(win, t);
}

TEST_F(DcTest, DrawingThroughTheDcOfAVanishedWindowSucceedsAndChangesNothing) {
    add_window(W16Rect{10, 10, 50, 50});
    const uint16_t dc = w16_GetDC(0x2002);
    w16_DestroyWindow(0x2002);
    // Cleared by hand so that a 1 at the end of the test could come just from the drawing below.
    g_dirty_set = 0;  // the desktop was repainted where the window lay
    DrawTarget t;
    ASSERT_EQ(w16_dc_target(dc, &t), 0);
    // The DC outlives its window and still gives a target, but with an empty clip region. The
    // drawing calls therefore return 1 and touch no pixel.
    EXPECT_EQ(t.clip_rgn().count, 0u);
    expect_kept_agrees(dc, t);
    const std::vector<uint8_t> before = screen_copy();
    EXPECT_EQ(w16_FillRect(dc, put_rect(W16Rect{0, 0, 40, 40}), w16_stock(kWhiteBrush)), 1);
    EXPECT_EQ(w16_LineTo(dc, 30, 30), 1);
    EXPECT_EQ(screen_copy(), before);
    EXPECT_EQ(g_dirty_set, 0);
}

TEST_F(DcTest, DrawnRectanglesAreReportedAsScreenDamageOrBitmapChanges) {
    DrawTarget t;
    ASSERT_EQ(w16_dc_target(w16_GetDC(0), &t), 0);
    const W16Rect r{630, 470, 650, 490};
    w16_target_done(&t, &r);
    // The part beyond the 640 by 480 screen is cut off before it is reported: 650 becomes 640 and
    // 490 becomes 480.
    EXPECT_EQ(g_dirty, (W16Rect{630, 470, 640, 480}));
    ASSERT_EQ(events_of(OBS_DAMAGE).size(), 1u);
    // A null rectangle and one without width both mean that nothing was drawn, so the count of
    // damage events stays at 1.
    w16_target_done(&t, nullptr);
    const W16Rect empty{5, 5, 5, 9};
    w16_target_done(&t, &empty);
    EXPECT_EQ(events_of(OBS_DAMAGE).size(), 1u);

    const uint16_t mem = w16_CreateCompatibleDC(0);
    const uint16_t bm = w16_CreateBitmap(8, 8, 1, 8, 0);
    w16_SelectObject(mem, bm);
    ASSERT_EQ(w16_dc_target(mem, &t), 0);
    // Dropped here so that the events counted below come from the next call alone.
    events.clear();
    const W16Rect piece{1, 2, 3, 4};
    w16_target_done(&t, &piece);
    const std::vector<ObsEvent> changed = events_of(OBS_BITMAP);
    ASSERT_EQ(changed.size(), 1u);
    // A memory target reports the bitmap and the DC it was drawn through, with the rectangle in
    // bitmap coordinates, and leaves the screen's damage alone.
    EXPECT_EQ(changed[0].p.bitmap.bitmap, bm);
    EXPECT_EQ(changed[0].p.bitmap.change, 4);
    EXPECT_EQ(changed[0].p.bitmap.dc, mem);
    EXPECT_EQ(changed[0].p.bitmap.rect, piece);
    EXPECT_EQ(changed[0].p.bitmap.width, 8);
    EXPECT_EQ(events_of(OBS_DAMAGE).size(), 0u);
}

}  // namespace
