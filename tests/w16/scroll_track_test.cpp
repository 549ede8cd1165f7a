// Scroll-bar tracking driven by scripted input on the virtual clock: the
// parts of a bar, repeated arrow and page clicks at their tick-count times,
// the thumb dragged, the pressed arrow shown, the end of the loop.
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/w16_clock.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_menutrack.h"
#include "platform/w16/user/user_scrolltrack.h"
#include "tests/w16/menu_kit.h"

namespace scroll_track_test_cpp {

constexpr uint32_t kScrolled = WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE;
constexpr uint64_t kTickUs = 54925;  // one PC timer tick
constexpr uint16_t WM_USER = 0x0400;

struct Note {
    uint16_t code;
    uint16_t position;
    uint32_t tick;  // PC timer ticks when it was sent
};

// Runs each test on a visible window with both bars and turns its WM_VSCROLL and WM_HSCROLL
// messages into notes. A test that assigns its own answer replaces the recording one from SetUp,
// so it must add the notes itself.
class ScrollTest : public MenuKit {
  protected:
    uint16_t w = 0;
    std::vector<Note> notes;

    void SetUp() override {
        MenuKit::SetUp();
        register_class("Scroll", 0, 0, 6);
        w = create("Scroll", kScrolled, 100, 100, 200, 200);
        pump();
        take();
        answer = [this](const Seen &s, uint32_t *) {
            if (s.message == WM_VSCROLL || s.message == WM_HSCROLL) {
                notes.push_back({s.wparam, static_cast<uint16_t>(s.lparam), w16_clock_ticks()});
                // In Win16 the high word names a scroll-bar control; it is 0 for a bar that
                // belongs to the window itself.
                EXPECT_EQ(s.lparam >> 16, 0u);
            }
            return false;
        };
    }
    ScrollBarInfo bar(int which = 1) const {
        ScrollBarInfo info{};
        EXPECT_TRUE(w16_wnd_scroll_bar(w, which, &info));
        return info;
    }
    std::vector<uint16_t> codes() const {
        std::vector<uint16_t> out;
        for (const Note &n : notes) out.push_back(n.code);
        return out;
    }
    static int32_t mid_x(const W16Rect &r) { return (r.left + r.right) / 2; }
    static int32_t mid_y(const W16Rect &r) { return (r.top + r.bottom) / 2; }
};

// Probes pixels on both sides of the borders between parts: 1 and 2 are the arrows, 3 lies before
// the thumb, 5 on it, 4 after it, and 0 is no part. Rectangles are half-open, so t.bottom - 1 is
// still the thumb and t.bottom is already part 4.
TEST_F(ScrollTest, ThePartsOfABar) {
    w16_SetScrollPos(w, 1, 50, 1);
    const ScrollBarInfo info = bar();
    const W16Rect &t = info.thumb;
    struct Case {
        int32_t x, y;
        int part;
    } cases[] = {
        {mid_x(info.first_arrow), info.first_arrow.top, 1},
        {mid_x(info.first_arrow), info.first_arrow.bottom - 1, 1},
        {mid_x(info.second_arrow), info.second_arrow.top, 2},
        {mid_x(info.shaft), info.shaft.top, 3},
        {mid_x(info.shaft), t.top - 1, 3},
        {mid_x(info.shaft), t.top, 5},
        {mid_x(info.shaft), t.bottom - 1, 5},
        {mid_x(info.shaft), t.bottom, 4},
        {mid_x(info.shaft), info.shaft.bottom - 1, 4},
        {info.shaft.left - 1, mid_y(info.shaft), 0},  // the bar's black left column
        {info.shaft.right, mid_y(info.shaft), 0},
        {mid_x(info.shaft), info.first_arrow.top - 1, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(part_at(info, c.x, c.y), c.part) << c.x << "," << c.y;
    // A horizontal bar decides before and after by x.
    w16_SetScrollPos(w, 0, 50, 1);
    const ScrollBarInfo h = bar(0);
    EXPECT_EQ(part_at(h, h.thumb.left - 1, mid_y(h.shaft)), 3);
    EXPECT_EQ(part_at(h, h.thumb.right, mid_y(h.shaft)), 4);
}

TEST_F(ScrollTest, AHeldArrowRepeatsAfter400MillisecondsThenEvery100) {
    const ScrollBarInfo info = bar();
    const int32_t x = mid_x(info.second_arrow), y = mid_y(info.second_arrow);
    uint8_t pressed_top = 0;
    answer = [&, this](const Seen &s, uint32_t *) {
        if (s.message == WM_VSCROLL) {
            // notes is still empty at the first notification, which is sent while the arrow is
            // drawn pressed, so the pixel must be read before the note is added.
            if (notes.empty())
                pressed_top = pixel(info.second_arrow.left + 3, info.second_arrow.top);
            notes.push_back({s.wparam, static_cast<uint16_t>(s.lparam), w16_clock_ticks()});
        }
        return false;
    };
    feed({mouse(HostEventType::LeftDown, x, y)});
    // The release comes 1000 us after tick 17 begins, between the repeat at 16 and the one due at
    // 18, so the end notification carries 17.
    at(17 * kTickUs + 1000, mouse(HostEventType::LeftUp, x, y));
    pump();
    // Ticks of 54.925 ms: 400 ms are reached after 8 ticks, 100 ms after 2.
    std::vector<uint32_t> ticks;
    for (const Note &n : notes) ticks.push_back(n.tick);
    // Seven ticks are 384.5 ms, short of 400, and eight are 439.4; one tick is 54.9 ms, short of
    // 100, and two are 109.9. Hence 0, 8, steps of 2 up to 16, and 17 for the release.
    EXPECT_EQ(ticks, (std::vector<uint32_t>{0, 8, 10, 12, 14, 16, 17}));
    EXPECT_EQ(codes(), (std::vector<uint16_t>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN,
                                              SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
    EXPECT_EQ(pressed_top, slot(0x808080));  // pressed: a dark top row
    EXPECT_EQ(pixel(info.second_arrow.left + 3, info.second_arrow.top), slot(0xFFFFFF));
    // The loop flag and the capture must both be free after tracking; with the flag still set, the
    // next tracking loop could not start.
    EXPECT_EQ(w16_sys_loop_active(), 0);
    EXPECT_EQ(w16_wnd_capture(), 0);
}

TEST_F(ScrollTest, MovingOffAHeldArrowStopsItsRepeatsUntilThePointerReturns) {
    const ScrollBarInfo info = bar();
    const int32_t x = mid_x(info.first_arrow), y = mid_y(info.first_arrow);
    uint8_t while_off = 0;
    answer = [&, this](const Seen &s, uint32_t *) {
        if (s.message == WM_VSCROLL)
            notes.push_back({s.wparam, static_cast<uint16_t>(s.lparam), w16_clock_ticks()});
        // The timer message arrives through the tracking loop and samples the arrow while the
        // pointer is away. The timer is killed at once so that a later firing cannot overwrite
        // while_off after the return at 700 ms.
        if (s.message == WM_TIMER) {
            while_off = pixel(info.first_arrow.left + 3, info.first_arrow.top);
            w16_KillTimer(w, 1);
        }
        return false;
    };
    w16_SetTimer(w, 1, 250, 0);
    feed({mouse(HostEventType::LeftDown, x, y)});
    at(200000, mouse(HostEventType::MouseMove, 150, 200));  // off the bar
    at(700000, mouse(HostEventType::MouseMove, x, y + 1));  // back
    // 800 ms still lies in tick 14 (769 to 824 ms), so the last repeat and the end notification
    // share that tick.
    at(800000, mouse(HostEventType::LeftUp, x, y + 1));
    pump();
    // Checks at ticks 8, 10 and 12 find the pointer away; the one at 14 (769 ms) sends.
    std::vector<uint32_t> ticks;
    for (const Note &n : notes) ticks.push_back(n.tick);
    EXPECT_EQ(ticks, (std::vector<uint32_t>{0, 14, 14}));
    EXPECT_EQ(codes(), (std::vector<uint16_t>{SB_LINEUP, SB_LINEUP, SB_ENDSCROLL}));
    EXPECT_EQ(while_off, slot(0xFFFFFF));  // shown raised while the pointer was away
}

TEST_F(ScrollTest, DraggingTheThumbTracksAndEndsWithItsPosition) {
    w16_SetScrollRange(w, 1, 0, 10, 1);
    const ScrollBarInfo info = bar();
    const int32_t x = mid_x(info.thumb);
    // The thumb is 16 pixels long, so its top can travel the shaft's length less 16; the last
    // position lies at offset length.
    const int32_t length = info.shaft.bottom - info.shaft.top - 16;
    const int32_t grab = 5;  // pressed 5 pixels into the thumb
    feed({mouse(HostEventType::LeftDown, x, info.thumb.top + grab)});
    // Offsets along the shaft: 3 rounds to position 0 (no note), a third of
    // the way, then beyond the end.
    uint64_t when = 0;
    for (int32_t offset : {3, length / 3, length + 40}) {
        when += 10000;
        // The pressed point stays under the pointer, so adding grab makes offset the distance from
        // the shaft's top to the thumb's top.
        at(when, mouse(HostEventType::MouseMove, x, info.shaft.top + grab + offset));
    }
    at(200000, mouse(HostEventType::LeftUp, x, info.shaft.bottom + 40));
    pump();
    // Adding half the divisor rounds to the nearest position. With a length of 90 the offset is
    // 30, and (300 + 45) / 90 gives 3.
    const uint16_t third = static_cast<uint16_t>((length / 3 * 10 + length / 2) / length);
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[0].code, SB_THUMBTRACK);
    EXPECT_EQ(notes[0].position, third);
    EXPECT_EQ(notes[1].code, SB_THUMBTRACK);
    EXPECT_EQ(notes[1].position, 10);
    EXPECT_EQ(notes[2].code, SB_THUMBPOSITION);
    EXPECT_EQ(notes[2].position, 10);
    EXPECT_EQ(notes[3].code, SB_ENDSCROLL);
    EXPECT_EQ(notes[3].position, 0);
}

TEST_F(ScrollTest, APressOnEachPartSendsItsCode) {
    w16_SetScrollPos(w, 1, 50, 1);
    // Read once for all cases: the answer from SetUp does not move the thumb, so the rectangles
    // stay valid.
    const ScrollBarInfo info = bar();
    const int32_t x = mid_x(info.shaft);
    struct Case {
        int32_t y;
        uint16_t code;
    } cases[] = {
        {mid_y(info.first_arrow), SB_LINEUP},
        {mid_y(info.second_arrow), SB_LINEDOWN},
        {info.thumb.top - 1, SB_PAGEUP},
        {info.thumb.bottom, SB_PAGEDOWN},
    };
    for (const Case &c : cases) {
        notes.clear();
        feed({mouse(HostEventType::LeftDown, x, c.y), mouse(HostEventType::LeftUp, x, c.y)});
        pump();
        EXPECT_EQ(codes(), (std::vector<uint16_t>{c.code, SB_ENDSCROLL})) << c.y;
        // Far enough from the last press not to make a double click.
        at(w16_clock_ticks() * kTickUs + 20 * kTickUs, mouse(HostEventType::MouseMove, x, c.y));
        // Pumping the late move carries the virtual clock 20 ticks on, about 1.1 s, before the
        // next press. Script times are absolute, which is why the current tick is added in.
        pump();
    }
}

// Drags past both ends of the shaft. In the range -10 to 10 the move below gives 10 and the move
// above gives -10, sent as 0xFFF6 (65536 - 10). In the range 10 to 0 the position cannot leave 10,
// so no SB_THUMBTRACK is sent.
TEST_F(ScrollTest, TheDraggedThumbsPositionOverSignedAndEmptyRanges) {
    struct Case {
        int16_t minimum, maximum;
        std::vector<Note> want;  // ticks not compared
    } cases[] = {
        // Positions below 0 travel as their 16-bit form.
        {-10,
         10,
         {{SB_THUMBTRACK, 10, 0},
          {SB_THUMBTRACK, 0xFFF6, 0},
          {SB_THUMBPOSITION, 0xFFF6, 0},
          {SB_ENDSCROLL, 0, 0}}},
        // A maximum below the minimum: the thumb stands for the minimum only.
        {10, 0, {{SB_THUMBPOSITION, 10, 0}, {SB_ENDSCROLL, 0, 0}}},
    };
    uint64_t when = 0;
    for (const Case &c : cases) {
        w16_SetScrollRange(w, 1, c.minimum, c.maximum, 1);
        w16_SetScrollPos(w, 1, c.minimum, 1);
        pump();
        notes.clear();
        const ScrollBarInfo info = bar();
        const int32_t x = mid_x(info.thumb);
        const int32_t grab = info.thumb.top + 2;
        when += 1000000;
        at(when, mouse(HostEventType::LeftDown, x, grab));
        at(when + 10000, mouse(HostEventType::MouseMove, x, info.shaft.bottom + 30));
        at(when + 20000, mouse(HostEventType::MouseMove, x, info.shaft.top - 30));
        at(when + 30000, mouse(HostEventType::LeftUp, x, info.shaft.top - 30));
        pump();
        ASSERT_EQ(notes.size(), c.want.size()) << c.minimum;
        for (size_t i = 0; i < notes.size(); ++i) {
            EXPECT_EQ(notes[i].code, c.want[i].code) << c.minimum << " " << i;
            EXPECT_EQ(notes[i].position, c.want[i].position) << c.minimum << " " << i;
        }
    }
}

// The window moves its own position by 20 for each SB_PAGEDOWN, so the thumb walks towards the
// held pointer. The repeats must cease when it gets there, although the button is still down.
TEST_F(ScrollTest, ThePageRepeatStopsOnceTheThumbHasPassedThePointer) {
    int16_t pos = 0;
    answer = [&pos, this](const Seen &s, uint32_t *) {
        if (s.message == WM_VSCROLL) {
            notes.push_back({s.wparam, static_cast<uint16_t>(s.lparam), w16_clock_ticks()});
            if (s.wparam == SB_PAGEDOWN) {
                pos = static_cast<int16_t>(pos + 20);
                w16_SetScrollPos(w, 1, pos, 1);
            }
        }
        return false;
    };
    const ScrollBarInfo info = bar();
    const int32_t x = mid_x(info.shaft);
    const int32_t y = info.shaft.top + 60;
    const int64_t length = info.shaft.bottom - info.shaft.top - 16;
    // Pages are sent while the point lies after the thumb.
    int want = 0;
    // p * length / 100 is the offset of the thumb's top at position p. With a length of 100 the
    // thumb's bottom lies at 16, 36 and 56 for p = 0, 20 and 40, all within 60, and at 76 for p =
    // 60: three pages.
    for (int64_t p = 0; y >= info.shaft.top + p * length / 100 + 16; p += 20) ++want;
    ASSERT_GE(want, 2);
    feed({mouse(HostEventType::LeftDown, x, y)});
    // Thirty ticks leave room for many more repeats after the one at tick 8, so the count is
    // bounded by the thumb and not by the release.
    at(30 * kTickUs, mouse(HostEventType::LeftUp, x, y));
    pump();
    std::vector<uint16_t> expected(static_cast<size_t>(want), SB_PAGEDOWN);
    expected.push_back(SB_ENDSCROLL);
    EXPECT_EQ(codes(), expected);
}

TEST_F(ScrollTest, AHorizontalBarSendsHorizontalNotifications) {
    const ScrollBarInfo info = bar(0);
    const int32_t x = mid_x(info.first_arrow), y = mid_y(info.first_arrow);
    feed({mouse(HostEventType::LeftDown, x, y), mouse(HostEventType::LeftUp, x, y)});
    pump();
    // The system command carries SC_HSCROLL with hit-test code 6 in its low digit. WM_VSCROLL is
    // in the filter so that a message for the wrong bar would break the sequence.
    EXPECT_TRUE(same_sequence(only(take(), {WM_SYSCOMMAND, WM_HSCROLL, WM_VSCROLL}),
                              {
                                  {w, WM_SYSCOMMAND, 0xF086, make_lparam(x, y)},
                                  {w, WM_HSCROLL, SB_LINEUP, 0},
                                  {w, WM_HSCROLL, SB_ENDSCROLL, 0},
                              }));
}

TEST_F(ScrollTest, APressOutsideTheShaftOrInsideAnotherLoopStartsNothing) {
    const ScrollBarInfo info = bar();
    feed({mouse(HostEventType::LeftDown, info.shaft.left - 1, mid_y(info.shaft)),
          mouse(HostEventType::LeftUp, info.shaft.left - 1, mid_y(info.shaft))});
    pump();
    // The black left column still counts as the bar in the hit test, so the system command is
    // sent; tracking then finds part 0 and sends no notification.
    EXPECT_EQ(only(take(), {WM_SYSCOMMAND}).size(), 1u);
    EXPECT_TRUE(notes.empty());
    ASSERT_EQ(w16_sys_loop_begin(), 1);
    w16_scroll_track(w, 1, make_lparam(mid_x(info.first_arrow), mid_y(info.first_arrow)));
    EXPECT_TRUE(notes.empty());
    // The flag is given back here so that the next call returns because of the missing bar and not
    // because of a running loop.
    w16_sys_loop_end();
    // A window without the bar.
    const uint16_t plain = create("Scroll", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 50, 50);
    w16_scroll_track(plain, 1, make_lparam(40, 20));
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(w16_wnd_capture(), 0);
}

// The messages form a chain: SB_LINEDOWN posts WM_USER, the tracking loop dispatches it, and its
// handler posts the quit that ends the loop. No button release is fed.
TEST_F(ScrollTest, OtherMessagesAreDispatchedAndAQuitEndsTheLoopAndIsPostedAgain) {
    bool user_seen = false;
    answer = [&, this](const Seen &s, uint32_t *) {
        if (s.message == WM_VSCROLL) {
            notes.push_back({s.wparam, static_cast<uint16_t>(s.lparam), w16_clock_ticks()});
            if (s.wparam == SB_LINEDOWN) w16_queue_post(w, WM_USER, 0, 0);
        }
        if (s.message == WM_USER) {
            user_seen = true;
            w16_PostQuitMessage(5);
        }
        return false;
    };
    const ScrollBarInfo info = bar();
    w16_scroll_track(w, 1, make_lparam(mid_x(info.second_arrow), mid_y(info.second_arrow)));
    EXPECT_TRUE(user_seen);
    EXPECT_EQ(codes(), (std::vector<uint16_t>{SB_LINEDOWN, SB_ENDSCROLL}));
    // The quit that ended the loop must be pending again with its code 5, or the program's own
    // message loop would not learn of it.
    EXPECT_EQ(w16_queue_quit_pending(), 1);
    EXPECT_EQ(g_quit_code, 5);
    EXPECT_EQ(w16_sys_loop_active(), 0);
    EXPECT_EQ(w16_wnd_capture(), 0);
}

// The window is destroyed inside its own notification, so the loop has to notice this once the
// send returns: SB_ENDSCROLL has no receiver any more, yet the flag and the capture must still be
// released.
TEST_F(ScrollTest, AWindowThatDiesEndsTheLoopWithoutEndNotifications) {
    answer = [this](const Seen &s, uint32_t *) {
        if (s.message == WM_VSCROLL) {
            notes.push_back({s.wparam, 0, 0});
            w16_DestroyWindow(w);
        }
        return false;
    };
    const ScrollBarInfo info = bar();
    feed({mouse(HostEventType::LeftDown, mid_x(info.shaft), info.shaft.bottom - 2)});
    pump();
    EXPECT_EQ(codes(), (std::vector<uint16_t>{SB_PAGEDOWN}));
    EXPECT_EQ(w16_sys_loop_active(), 0);
    EXPECT_EQ(w16_wnd_capture(), 0);
    feed({mouse(HostEventType::LeftUp, 10, 10)});
    pump();
}

}  // namespace scroll_track_test_cpp
