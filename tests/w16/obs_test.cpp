/*
 * Checks that calls to the observer hub reach an installed observer with the right contents, and
 * that its guard keeps observers from observing themselves. The fixture installs three callbacks
 * that copy what they receive into the global g_seen, and the tests then call recorders, ticks or
 * frame helpers and compare g_seen and the hub's counters with tables. Depth and current probe are
 * read inside the callbacks, because both are back at rest when the call returns. A test that
 * takes the guard with w16_obs_begin must release it with w16_obs_end before events can be
 * delivered again.
 */
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/vm/vm_frame.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/kernel/w16_clock.h"
#include "platform/w16/obs/w16_obs.h"
#include "tests/support/machine_test.h"

namespace obs_test_cpp {

// What the installed observer saw, in order.
struct Seen {
    std::vector<ObsEvent> events;
    std::vector<ObsProbe> probes;
    std::vector<int16_t> probe_during;  // g_cur_probe inside each probe call
    int ticks = 0;
    // Stays at -1 until a tick arrives, so it cannot be mistaken for a depth of 0 or 1.
    int depth_in_tick = -1;
    bool reenter = false;  // the event listener records an event itself
};
Seen g_seen;

// Copies the record first, then, if asked, records an event while the hub is still delivering this
// one. Only the guard ends that chain: were the inner event delivered, it would come back here and
// recurse without end.
void on_event(const ObsEvent *e) {
    g_seen.events.push_back(*e);
    if (g_seen.reenter) w16_obs_wnd(OBS_WND_SHOW, 0x2222, 0);
}
void on_probe(ObsProbe *p) {
    p->site = 7;  // the hub fills in the call site
    g_seen.probes.push_back(*p);
    // Sampled here because g_cur_probe is -1 again once the probe call is over.
    g_seen.probe_during.push_back(g_cur_probe);
}
void on_tick() {
    ++g_seen.ticks;
    g_seen.depth_in_tick = w16_obs_depth;
}
// Namespace-scope object, so the address given to w16_set_observer stays valid across tests.
// Callbacks not set here keep the defaults of W16Observer.
const W16Observer kObserver = [] {
    W16Observer o;
    o.obs_event = on_event;
    o.obs_probe = on_probe;
    o.obs_tick = on_tick;
    return o;
}();

class ObsTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        // g_seen is global and would otherwise still hold the previous test's events and its
        // reenter flag.
        g_seen = Seen{};
        w16_set_observer(&kObserver);
        // The tests expect time_us to be exactly 123456, so the clock has to stand at zero before
        // this step and nothing in a test may advance it before the time is compared.
        w16_clock_advance(123456);
    }
};

// Takes the whole payload, not just the fields a kind uses, so a stale byte in padding or in the
// tail makes the comparison fail.
std::vector<uint8_t> payload(const ObsEvent &e) {
    return std::vector<uint8_t>(e.p.bytes, e.p.bytes + 24);
}
// 24 payload bytes from little-endian fields: {bytes, width} pairs.
std::vector<uint8_t> bytes(std::initializer_list<std::pair<int64_t, int>> fields) {
    // Starts from zeros, so alignment gaps and the unused tail are wanted as zero. The fields must
    // end within 24 bytes, since the writes below are not bounds-checked.
    std::vector<uint8_t> b(24, 0);
    size_t at = 0;
    for (auto [v, w] : fields) {
        // Rounds the offset up to a multiple of the width. In the create rows two 4-byte and three
        // 2-byte fields end at 14, so the last 4-byte field goes to (14 + 3) / 4 * 4 = 16.
        at = (at + w - 1) / w * w;  // natural alignment
        // Low byte first; a negative value keeps its sign bits, so -1 with width 2 gives FF FF.
        for (int i = 0; i < w; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
        at += w;
    }
    return b;
}

TEST_F(ObsTest, EachRecorderGivesItsKindWindowTimeAndPayload) {
    struct Row {
        // A plain function pointer, so the lambdas cannot capture; rows that need a rectangle
        // build it inside the lambda.
        void (*record)();
        uint16_t kind;
        uint16_t window;
        std::vector<uint8_t> want;
    };
    // The last argument of w16_obs_wnd reaches the payload only for some kinds: OBS_ACTIVE wants
    // 0x2002 there, while OBS_WND_TEXT and OBS_WND_HIDE are given 0x1234 and want all zeros.
    const std::vector<Row> rows = {
        {[] { w16_obs_create(OBS_WND_CREATE, 0x2004, 0x80CF0000, 0x101, 0x2002, 0x2010, 0, 0); },
         OBS_WND_CREATE, 0x2004,
         bytes({{0x80CF0000, 4}, {0x101, 4}, {0x2002, 2}, {0x2010, 2}, {0, 2}, {0, 4}})},
        {[] { w16_obs_create(OBS_DLG_CREATE, 0x2006, 0x90C80000, 0, 0x2004, 0, 101, 0x10080040); },
         OBS_DLG_CREATE, 0x2006,
         bytes({{0x90C80000, 4}, {0, 4}, {0x2004, 2}, {0, 2}, {101, 2}, {0x10080040, 4}})},
        {[] { w16_obs_wnd(OBS_WND_DESTROY, 0x2008, 0); }, OBS_WND_DESTROY, 0x2008, bytes({})},
        {[] { w16_obs_wnd(OBS_WND_SHOW, 0x2008, 0); }, OBS_WND_SHOW, 0x2008, bytes({})},
        {[] { w16_obs_wnd(OBS_ACTIVE, 0x2008, 0x2002); }, OBS_ACTIVE, 0x2008, bytes({{0x2002, 2}})},
        {[] { w16_obs_wnd(OBS_FOCUS, 0, 0x200A); }, OBS_FOCUS, 0, bytes({{0x200A, 2}})},
        {[] { w16_obs_wnd(OBS_WND_ENABLE, 0x200A, 1); }, OBS_WND_ENABLE, 0x200A, bytes({{1, 2}})},
        {[] { w16_obs_zorder(0x200C, 0x2004); }, OBS_WND_ZORDER, 0x200C, bytes({{0x2004, 2}})},
        {[] { w16_obs_ctl(OBS_BUTTON, 0x200E, 1); }, OBS_BUTTON, 0x200E, bytes({{1, 2}})},
        {[] { w16_obs_lb(0x2010, 3, -1); }, OBS_LISTBOX, 0x2010, bytes({{3, 2}, {-1, 2}})},
        {[] { w16_obs_edit(0x2012, 2); }, OBS_EDIT, 0x2012, bytes({{2, 2}})},
        {[] {
             // The one-byte field at offset 2 leaves a gap at 3, so the -1 stands at offset 4 and
             // the rectangle at 6 to 13.
             const W16Rect r{10, 20, 30, 40};
             w16_obs_menu(OBS_MENU_SELECT, 0x2014, 0x2030, 1, -1, &r);
         },
         OBS_MENU_SELECT, 0x2014,
         bytes({{0x2030, 2}, {1, 1}, {-1, 2}, {10, 2}, {20, 2}, {30, 2}, {40, 2}})},
        {[] { w16_obs_menu(OBS_SYS_TRACK, 0x2014, 0, 0, 0, nullptr); }, OBS_SYS_TRACK, 0x2014,
         bytes({})},
        {[] {
             const W16Rect r{0, 0, 640, 20};
             w16_obs_menu(OBS_MENU_LOOP, 0x2014, 0x2030, 0, 1, &r);
         },
         OBS_MENU_LOOP, 0x2014,
         bytes({{0x2030, 2}, {0, 1}, {1, 2}, {0, 2}, {0, 2}, {640, 2}, {20, 2}})},
        {[] {
             const W16Rect r{-3, 20, 97, 120};
             w16_obs_menu(OBS_POPUP_OPEN, 0x2014, 0x2032, 2, -1, &r);
         },
         OBS_POPUP_OPEN, 0x2014,
         bytes({{0x2032, 2}, {2, 1}, {-1, 2}, {-3, 2}, {20, 2}, {97, 2}, {120, 2}})},
        {[] { w16_obs_wnd(OBS_WND_TEXT, 0x2008, 0x1234); }, OBS_WND_TEXT, 0x2008, bytes({})},
        {[] { w16_obs_wnd(OBS_WND_HIDE, 0x2008, 0x1234); }, OBS_WND_HIDE, 0x2008, bytes({})},
        {[] { w16_obs_pal(OBS_PAL_SELECT, 0x4012, 0, 0, 0x3004, 0, 0x2018); }, OBS_PAL_SELECT,
         0x2018, bytes({{0x4012, 2}, {0, 2}, {0, 2}, {0x3004, 2}, {0, 1}})},
        {[] { w16_obs_pal(OBS_PAL_CREATE, 0x4014, 0, 236, 0, 0, 0); }, OBS_PAL_CREATE, 0,
         bytes({{0x4014, 2}, {0, 2}, {236, 2}, {0, 2}, {0, 1}})},
        {[] {
             // A single damage call wants its rectangle twice in the payload, at offsets 0 and 8.
             w16_obs_damage(W16Rect{0, 1, 640, 480});
         },
         OBS_DAMAGE, 0,
         bytes({{0, 2}, {1, 2}, {640, 2}, {480, 2}, {0, 2}, {1, 2}, {640, 2}, {480, 2}})},
        {[] { w16_obs_pal(OBS_PAL_ANIMATE, 0x4010, 5, 20, 0, 1, 0); }, OBS_PAL_ANIMATE, 0,
         bytes({{0x4010, 2}, {5, 2}, {20, 2}, {0, 2}, {1, 1}})},
        {[] { w16_obs_pal(OBS_PAL_REALIZE, 0x4010, 0, 17, 0x3002, 1, 0x2016); }, OBS_PAL_REALIZE,
         0x2016, bytes({{0x4010, 2}, {0, 2}, {17, 2}, {0x3002, 2}, {1, 1}})},
        {[] { w16_obs_cursor(0x0E40, 0x0E42); }, OBS_CURSOR, 0, bytes({{0x0E40, 2}, {0x0E42, 2}})},
        {[] { w16_obs_sound(OBS_SOUND, 0x10080100, 3); }, OBS_SOUND, 0,
         bytes({{0x10080100, 4}, {3, 2}})},
        {[] { w16_obs_sound(OBS_BEEP, 0, 0x30); }, OBS_BEEP, 0, bytes({{0, 4}, {0x30, 2}})},
        {[] { w16_obs_screen(1024, 768); }, OBS_SCREEN, 0, bytes({{1024, 4}, {768, 4}})},
        // A handle that names no bitmap: no size, depth or rectangle.
        {[] { w16_obs_bitmap(3, 0x4FFE, 0x3002, nullptr); }, OBS_BITMAP, 0,
         bytes({{0x4FFE, 2},
                {3, 2},
                {0, 2},
                {0, 2},
                {0, 1},
                {0, 2},
                {0, 2},
                {0, 2},
                {0, 2},
                {0x3002, 2}})},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        g_seen.events.clear();
        rows[i].record();
        // ASSERT rather than EXPECT, because the next line indexes the vector and must not run
        // when it is empty.
        ASSERT_EQ(g_seen.events.size(), 1u);
        const ObsEvent &e = g_seen.events[0];
        EXPECT_EQ(e.kind, rows[i].kind);
        EXPECT_EQ(e.window, rows[i].window);
        EXPECT_EQ(e.time_us, 123456u);
        EXPECT_EQ(payload(e), rows[i].want);
        EXPECT_EQ(w16_obs_depth, 0);
    }
    // These counters are kept by the hub, so clearing g_seen.events does not touch them; just one
    // row records each of these two kinds.
    EXPECT_EQ(g_obs_delivered[OBS_WND_SHOW], 1u);
    EXPECT_EQ(g_obs_delivered[OBS_PAL_REALIZE], 1u);
}

TEST_F(ObsTest, WindowRectangleFlagsAndRecordedEvenWhenUnchanged) {
    const W16Rect r{10, 10, 110, 60};
    struct Row {
        W16Rect now;
        uint8_t moved, resized;
    };
    // Moved compares the top-left corner, resized the width and height. The old rectangle is 100
    // by 50 at (10, 10): the first row shifts the right edge too and so only moves, the second is
    // 90 wide and only resizes.
    const Row rows[] = {{{20, 10, 120, 60}, 1, 0},
                        {{10, 10, 100, 60}, 0, 1},
                        {{0, 0, 50, 50}, 1, 1},
                        {{10, 10, 110, 60}, 0, 0}};
    for (const Row &row : rows) {
        g_seen.events.clear();
        w16_obs_rect(0x2002, r, row.now);
        ASSERT_EQ(g_seen.events.size(), 1u);
        const ObsEvent &e = g_seen.events[0];
        EXPECT_EQ(e.kind, OBS_WND_RECT);
        EXPECT_EQ(e.p.rect.old_rect, r);
        EXPECT_EQ(e.p.rect.new_rect, row.now);
        EXPECT_EQ(e.p.rect.moved, row.moved);
        EXPECT_EQ(e.p.rect.resized, row.resized);
        EXPECT_EQ(e.p.bytes[18], 0);
    }
}

TEST_F(ObsTest, DrawEventCarriesThePointerAndRect32Saturates) {
    DrawOp op;
    op.op = kDrawOpControl;
    w16_obs_draw_wnd(&op, 0x2020);
    ASSERT_EQ(g_seen.events.size(), 1u);
    EXPECT_EQ(g_seen.events[0].kind, OBS_DRAW);
    EXPECT_EQ(g_seen.events[0].window, 0x2020);
    // The event holds the address of op, not a copy. A listener may keep the event, but must not
    // follow this pointer after op is gone.
    EXPECT_EQ(g_seen.events[0].p.draw, &op);

    W16Rect out;
    // Each coordinate is clamped to 16 bits by itself: -40000 becomes -32768 and 1 << 20 becomes
    // 32767, while 5 and 32767 pass unchanged.
    w16_obs_rect32(&out, -40000, 5, 32767, 1 << 20);
    EXPECT_EQ(out, (W16Rect{-32768, 5, 32767, 32767}));
}

TEST_F(ObsTest, DrawRecordsStartFromTheTargetAndItsDcState) {
    DcRecord mem;
    mem.kind = kDcMemory;
    mem.bitmap = 0x4010;
    mem.text_colour = 0x00112233;
    mem.bk_colour = 0x00445566;
    mem.bk_mode = 2;
    mem.text_align = 24;
    mem.font = 0x4002;
    mem.brush = 0x4004;
    mem.pen = 0x4006;
    // The copy keeps bitmap 0x4010, so the window DC row, which wants bitmap 0, proves that the
    // DC's kind decides and not whether a bitmap is set.
    DcRecord window_dc = mem;
    window_dc.kind = kDcWindow;
    window_dc.window = 0x2004;
    DrawTarget on_bitmap;
    on_bitmap.dc = &mem;
    DrawTarget on_screen;
    on_screen.screen = 1;
    on_screen.dc = &window_dc;
    const W16Rect bounds{1, 2, 3, 4};
    // A null target counts as the screen with no DC state, and null bounds give an empty
    // rectangle.
    const struct {
        const DrawTarget *target;
        const W16Rect *bounds;
        uint8_t screen;
        uint16_t bitmap;
        bool dc_state;
    } rows[] = {
        {nullptr, &bounds, 1, 0, false},
        {nullptr, nullptr, 1, 0, false},
        {&on_bitmap, &bounds, 0, 0x4010, true},
        {&on_screen, nullptr, 1, 0, true},  // the bitmap only for a memory DC
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        DrawOp op;
        // A field that w16_obs_draw_init left alone would show this pattern instead of the zero
        // wanted below.
        std::memset(static_cast<void *>(&op), 0xA5, sizeof op);  // whatever it held before
        w16_obs_draw_init(&op, kDrawOpBitBlt, 0x3004, rows[i].target, rows[i].bounds);
        EXPECT_EQ(op.op, kDrawOpBitBlt);
        EXPECT_EQ(op.dc, 0x3004);
        EXPECT_EQ(op.screen, rows[i].screen);
        EXPECT_EQ(op.bitmap, rows[i].bitmap);
        EXPECT_EQ(op.bounds, rows[i].bounds != nullptr ? bounds : W16Rect{});
        // Wanted in all rows, even those without a DC.
        EXPECT_EQ(op.draw_mode, 13);
        EXPECT_EQ(op.text_color, rows[i].dc_state ? 0x00112233u : 0u);
        EXPECT_EQ(op.bk_color, rows[i].dc_state ? 0x00445566u : 0u);
        EXPECT_EQ(op.bk_mode, rows[i].dc_state ? 2 : 0);
        EXPECT_EQ(op.text_align, rows[i].dc_state ? 24 : 0);
        EXPECT_EQ(op.font, rows[i].dc_state ? 0x4002 : 0);
        EXPECT_EQ(op.brush, rows[i].dc_state ? 0x4004 : 0);
        EXPECT_EQ(op.pen, rows[i].dc_state ? 0x4006 : 0);
        // The rest is the operation's to fill.
        EXPECT_EQ(op.rect, W16Rect{});
        // Joined with OR, so one nonzero field is enough to fail the check.
        EXPECT_EQ(op.point_x | op.point_y | op.src_dc | op.src_bitmap | op.src_screen, 0);
        EXPECT_EQ(op.value | op.text | op.text_len | op.dt_format | op.point_count, 0u);
        EXPECT_EQ(op.points, nullptr);
    }
}

TEST_F(ObsTest, GuardSkipsAndCountsWhatAnObserverCauses) {
    // A listener whose work records another event: the inner one is counted
    // and dropped, never delivered or queued.
    g_seen.reenter = true;
    w16_obs_wnd(OBS_WND_HIDE, 0x2002, 0);
    ASSERT_EQ(g_seen.events.size(), 1u);
    EXPECT_EQ(g_seen.events[0].kind, OBS_WND_HIDE);
    EXPECT_EQ(g_diag.skipped_calls, 1u);
    EXPECT_EQ(w16_obs_depth, 0);

    // begin gives the guard once; the second asker is refused and counted.
    ASSERT_EQ(w16_obs_begin(), 1);
    EXPECT_EQ(w16_obs_begin(), 0);
    EXPECT_EQ(g_diag.skipped_calls, 2u);
    w16_obs_tick();  // a tick meets the held guard
    w16_obs_damage(W16Rect{0, 0, 1, 1});
    EXPECT_EQ(g_seen.ticks, 0);
    EXPECT_EQ(g_seen.events.size(), 1u);
    // The two earlier skips plus the tick and the damage record.
    EXPECT_EQ(g_diag.skipped_calls, 4u);
    // One end is enough: the refused w16_obs_begin took nothing, so only the successful one has to
    // be paired.
    w16_obs_end();

    w16_obs_tick();
    EXPECT_EQ(g_seen.ticks, 1);
    EXPECT_EQ(g_seen.depth_in_tick, 1);  // the tick runs inside the guard
    EXPECT_EQ(w16_obs_depth, 0);

    // With a listener the record is built and delivered as usual.
    EXPECT_EQ(w16_obs_unheard(OBS_DRAW), 0);
    // An answer of 0 counts nothing itself; the count comes with the delivery of the record the
    // caller goes on to build.
    EXPECT_EQ(g_obs_delivered[OBS_DRAW], 0u);

    // Without an observer, events are only counted; ticks do nothing.
    w16_set_observer(nullptr);
    w16_obs_wnd(OBS_WND_SHOW, 0x2002, 0);
    w16_obs_tick();
    // Only the call just made: the OBS_WND_SHOW that on_event raised earlier was skipped and never
    // counted as delivered.
    EXPECT_EQ(g_obs_delivered[OBS_WND_SHOW], 1u);
    EXPECT_EQ(g_seen.events.size(), 1u);
    EXPECT_EQ(g_seen.ticks, 1);
    // The recorders that skip building their records without a listener
    // count the same: delivered when the guard is free, skipped when held.
    w16_obs_damage(W16Rect{0, 0, 1, 1});
    EXPECT_EQ(w16_obs_unheard(OBS_DRAW), 1);
    EXPECT_EQ(g_obs_delivered[OBS_DAMAGE], 1u);
    EXPECT_EQ(g_obs_delivered[OBS_DRAW], 1u);
    const uint32_t skipped = g_diag.skipped_calls;
    ASSERT_EQ(w16_obs_begin(), 1);
    w16_obs_damage(W16Rect{0, 0, 1, 1});
    // Still 1 with the guard held, so the caller skips building its record either way; only the
    // counter that moves differs.
    EXPECT_EQ(w16_obs_unheard(OBS_DRAW), 1);
    w16_obs_end();
    EXPECT_EQ(g_obs_delivered[OBS_DAMAGE], 1u);
    EXPECT_EQ(g_obs_delivered[OBS_DRAW], 1u);
    EXPECT_EQ(g_diag.skipped_calls, skipped + 2);
    EXPECT_EQ(w16_obs_depth, 0);
}

// Records of watched routines (addresses in the test selectors).
constexpr FrameRecord kFarBp{0xFF200010, "ObsFarBp",   4, 0, FrameKind::WinFar, 1, 1,
                             0,          {0, 0, 0, 0}, 4, 0};
constexpr FrameRecord kNearBp{0xFF200020, "ObsNearBp",        2, 0, FrameKind::PlainBp, 0, 0,
                              1,          {kSaveSI, 0, 0, 0}, 2, 0};
constexpr FrameRecord kFarNoBp{
    0xFF200030, "ObsFarNoBp", 2, 0, FrameKind::NoBp, 1, 0, 2, {kSaveSI, kSaveDI, 0, 0}, 0, 0};

TEST_F(ObsTest, ProbesFireAtEntryAndExitInOrderWithTheArgumentPointer) {
    // Parallel to flags; the index of an address is the channel its probes report.
    const uint32_t addresses[] = {kFarBp.address, kNearBp.address, kFarNoBp.address};
    const uint8_t flags[] = {kProbeAtEntry | kProbeAtExit, kProbeAtEntry, kProbeAtExit};
    g_diag.failed_reads = 9;
    ASSERT_EQ(w16q_obs_start(addresses, flags, 3), 0);
    EXPECT_EQ(g_diag.failed_reads, 0u);  // the counters start afresh

    // The caller pushes the arguments, then the frames open.
    stk_push16(0xAAAA);
    stk_push16(0xBBBB);
    // SP before fr_enter pushes anything points at the last argument pushed, which is the address
    // a probe must report at entry and at exit alike.
    const uint16_t args_far = cpu.sp;
    const uint16_t bp_far = fr_enter(kFarBp, 0x10400123);
    stk_push16(0xCCCC);
    const uint16_t args_near = cpu.sp;
    const uint16_t bp_near = fr_enter(kNearBp, 0x10400456);
    stk_push16(0xDDDD);
    const uint16_t args_nobp = cpu.sp;
    const uint16_t bp_nobp = fr_enter(kFarNoBp, 0x10400789);
    // Frames close in the reverse order of opening, each with the BP value its fr_enter returned.
    fr_leave(kFarNoBp, bp_nobp);
    fr_leave(kNearBp, bp_near);
    fr_leave(kFarBp, bp_far);

    ASSERT_EQ(g_seen.probes.size(), 4u);
    struct Want {
        uint16_t channel;
        uint8_t phase, far;
        uint32_t routine, ret;
        uint16_t args;
    };
    // In firing order. Phase 1 is entry and 2 is exit, so channel 0 appears twice. The near
    // routine reports only the offset of its return address: 0x10400456 becomes 0x0456.
    const Want want[] = {
        {0, 1, 1, kFarBp.address, 0x10400123, args_far},
        {1, 1, 0, kNearBp.address, 0x0456, args_near},
        {2, 2, 1, kFarNoBp.address, 0x10400789, args_nobp},
        {0, 2, 1, kFarBp.address, 0x10400123, args_far},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const ObsProbe &p = g_seen.probes[i];
        EXPECT_EQ(p.channel, want[i].channel);
        EXPECT_EQ(p.phase, want[i].phase);
        EXPECT_EQ(p.far, want[i].far);
        EXPECT_EQ(p.routine, want[i].routine);
        EXPECT_EQ(p.ret, want[i].ret);
        // The test knows only the SP offset, while the probe carries a full address in the stack's
        // selector.
        EXPECT_EQ(p.args, vm_addr(kSelDgroup, want[i].args));
        EXPECT_EQ(p.time_us, 123456u);
        EXPECT_EQ(g_seen.probe_during[i], want[i].channel);
    }
    // The saved BP takes 2 bytes and a far return address 4; a near return address takes 2.
    EXPECT_EQ(bp_far + 6, args_far);    // a far BP frame: BP + 6
    EXPECT_EQ(bp_near + 4, args_near);  // a near one: BP + 4
    EXPECT_EQ(g_cur_probe, -1);
    EXPECT_EQ(w16_obs_depth, 0);

    // A probe that meets the held guard is not delivered, and is counted.
    ASSERT_EQ(w16_obs_begin(), 1);
    const uint16_t bp = fr_enter(kFarBp, 0x10400123);
    fr_leave(kFarBp, bp);
    w16_obs_end();
    EXPECT_EQ(g_seen.probes.size(), 4u);
    // One skip for the entry probe and one for the exit probe of kFarBp.
    EXPECT_EQ(g_diag.skipped_calls, 2u);

    // The observation cannot be started from inside an observer.
    ASSERT_EQ(w16_obs_begin(), 1);
    EXPECT_EQ(w16q_obs_start(addresses, flags, 3), -1);
    w16_obs_end();
    // Removes the watched addresses, so frames opened later no longer fire these probes.
    vm_probe_install(nullptr, nullptr, 0, nullptr);
}

}  // namespace obs_test_cpp
