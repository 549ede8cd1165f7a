// The Windows reset: after heavy use of every table it clears (windows,
// controls, dialogs, device contexts, GDI objects, icons and cursors, the
// palette and screen, the scratch selector) it leaves the state a reset after almost no use
// leaves, and every table entry a default one.
#include <cstring>
#include <vector>

#include "platform/vm/vm_scratch.h"
#include "platform/w16/user/user_ctl_int.h"
#include "platform/w16/user/user_cursor.h"
#include "platform/w16/user/user_dlg.h"
#include "platform/w16/user/user_misc.h"
#include "platform/w16/user/user_wnd_int.h"
#include "platform/w16/w16_reset.h"
#include "tests/w16/ctl_kit.h"

namespace reset_test_cpp {

// What the reset puts back, as a later caller can see it.
struct ResetState {
    WindowManagerState wm;
    std::vector<uint16_t> windows;  // the handles that have a record
    std::vector<uint8_t> system_rgb;
    std::vector<uint8_t> screen;
    int32_t screen_w = 0;
    int32_t screen_h = 0;
    uint32_t scratch_top = 0;
    // The handles a new window, window DC, memory DC and pen get next.
    uint16_t next_window = 0;
    uint16_t next_dc = 0;
    uint16_t next_memory_dc = 0;
    uint16_t next_pen = 0;
};

class ResetTest : public CtlTest {
  protected:
    // The state now; then makes one window, DC and pen to see their handles
    // (the next reset clears them with the rest).
    static ResetState capture() {
        ResetState s;
        s.wm = g_wm;
        for (uint32_t i = 0; i < kUserHandles; ++i) {
            if (g_wm.records[i] != nullptr) s.windows.push_back(g_wm.records[i]->handle);
        }
        s.system_rgb.assign(w16_system_rgb(), w16_system_rgb() + 256 * 3);
        s.screen = screen_copy();
        s.screen_w = w16_screen_w;
        s.screen_h = w16_screen_h;
        s.scratch_top = w16_scratch_mark();
        expect_tables_clear();
        register_class("ResetProbe");
        s.next_window = create("ResetProbe", WS_POPUP, 0, 0, 10, 10);
        s.next_dc = w16_GetDC(s.next_window);
        s.next_memory_dc = w16_CreateCompatibleDC(0);
        s.next_pen = w16_CreatePen(0, 1, 0x123456);
        return s;
    }

    // Every entry of the tables the reset clears is a default one, and no
    // handle of the pools is live but the desktop.
    static void expect_tables_clear() {
        for (uint32_t i = 0; i < kDcCount; ++i) {
            ASSERT_TRUE(g_dcs[i] == DcRecord{}) << "DC record " << i;
            ASSERT_EQ(w16_dc(static_cast<uint16_t>(kDcPoolBase + 2 * i)), nullptr) << i;
        }
        for (uint32_t i = 0; i < kGdiPoolSize; ++i) ASSERT_EQ(g_gdi_objs[i], nullptr) << i;
        for (uint32_t i = 0; i < w16ctl::kCtlSlots; ++i)
            ASSERT_TRUE(w16ctl::g_btn[i] == w16ctl::ControlState{}) << "control state " << i;
        for (int i = 0; i < kDialogStates; ++i)
            ASSERT_TRUE(g_dlg[i] == DialogState{}) << "dialog state " << i;
        for (const IconCacheEntry &e : g_icons) ASSERT_TRUE(e == IconCacheEntry{});
        ASSERT_EQ(g_nicons, 0);
        for (const CursorEntry &e : g_cursors) ASSERT_TRUE(e == CursorEntry{});
        ASSERT_EQ(g_cursor_count, 0);
        ASSERT_EQ(g_current_cursor, 0);
        for (uint32_t i = 0; i < kUserHandles; ++i) {
            const uint16_t h = static_cast<uint16_t>(kUserPoolBase + 2 * i);
            ASSERT_EQ(w16_wnd_exists(h), h == g_wm.desktop ? 1 : 0) << std::hex << h;
        }
    }

    // How much of each kind a use makes.
    struct Use {
        int windows;   // top-level windows, each with a child; a third destroyed
        int controls;  // of each kind
        int dialogs;
        int memory_dcs;  // each with a bitmap, a pen and a brush, and two more objects
        // Windows and pens made and destroyed one at a time first, so the
        // window and GDI pools can run round before the rest is made.
        uint32_t window_churn;
        uint32_t object_churn;
    };

    // Everything the tables hold, and some of it freed again.
    void use(const Use &u) {
        register_class("ResetUse");
        for (uint32_t i = 0; i < u.window_churn; ++i) {
            const uint16_t w = create("ResetUse", WS_POPUP, 0, 0, 8, 8);
            ASSERT_NE(w, 0);
            ASSERT_EQ(w16_DestroyWindow(w), 1);
        }
        for (uint32_t i = 0; i < u.object_churn; ++i) {
            const uint16_t pen = w16_CreatePen(0, 1, i);
            ASSERT_NE(pen, 0);
            ASSERT_EQ(w16_DeleteObject(pen), 1);
        }
        std::vector<uint16_t> windows;
        for (int i = 0; i < u.windows; ++i) {
            const uint16_t w =
                create("ResetUse", WS_POPUP | WS_VISIBLE, 5 * (i % 40), 3 * (i % 30), 60, 40);
            ASSERT_NE(w, 0);
            windows.push_back(w);
            ASSERT_NE(create("ResetUse", WS_CHILD | WS_VISIBLE, 2, 2, 20, 10, w), 0);
        }
        for (size_t i = 0; i < windows.size(); i += 3) ASSERT_EQ(w16_DestroyWindow(windows[i]), 1);

        // Controls in every state they keep: a button held down (it has the
        // capture), an edit control with the focus, a selection and a limit,
        // a list box with items.
        const uint16_t owner = create("ResetUse", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
        ASSERT_NE(owner, 0);
        constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
        for (int i = 0; i < u.controls; ++i) {
            const uint16_t id = static_cast<uint16_t>(200 + 3 * i);
            const uint16_t b =
                create("BUTTON", kChild | BS_PUSHBUTTON, 4 * i, 0, 30, 14, owner, id, "Go");
            ASSERT_NE(b, 0);
            send(b, WM_LBUTTONDOWN, 1, static_cast<int32_t>(make_lparam(3, 3)));
            const uint16_t e = create("EDIT", kChild | WS_BORDER, 4 * i, 40, 60, 20, owner,
                                      static_cast<uint16_t>(id + 1), "some text");
            ASSERT_NE(e, 0);
            send(e, EM_LIMITTEXT, 50);
            w16_SetFocus(e);
            send(e, EM_SETSEL, 0, static_cast<int32_t>(make_lparam(2, 6)));
            const uint16_t l =
                create("LISTBOX", kChild, 4 * i, 80, 60, 60, owner, static_cast<uint16_t>(id + 2));
            ASSERT_NE(l, 0);
            for (int k = 0; k < 5; ++k)
                send(l, LB_ADDSTRING, 0, static_cast<int32_t>(far_text("item")));
        }
        // Windows of the dialog class with a default button.
        for (int i = 0; i < u.dialogs; ++i) {
            const uint16_t d = create("#32770", WS_POPUP, 10, 10, 100, 60);
            ASSERT_NE(d, 0);
            send(d, DM_SETDEFID, static_cast<uint16_t>(7 + i));
        }

        // DCs never released, memory DCs with bitmaps of their own, a paint
        // never ended; objects of every kind, a third of them deleted.
        for (size_t i = 0; i < windows.size(); ++i) {
            if (w16_wnd_exists(windows[i])) {
                ASSERT_NE(w16_GetDC(windows[i]), 0);
            }
        }
        std::vector<uint16_t> objects;
        for (int i = 0; i < u.memory_dcs; ++i) {
            const uint16_t dc = w16_CreateCompatibleDC(0);
            ASSERT_NE(dc, 0);
            const uint16_t bitmap = w16_CreateBitmap(8, 4, 1, 8, 0);
            ASSERT_NE(bitmap, 0);
            ASSERT_NE(w16_SelectObject(dc, bitmap), 0);
            const uint16_t pen = w16_CreatePen(0, 2, 0x0000FF);
            const uint16_t brush = w16_CreateSolidBrush(0x00FF00);
            ASSERT_NE(w16_SelectObject(dc, pen), 0);
            ASSERT_NE(w16_SelectObject(dc, brush), 0);
            objects.push_back(w16_CreatePen(0, 1, 0xFF0000));
            objects.push_back(w16_CreateSolidBrush(static_cast<uint32_t>(i)));
        }
        for (size_t i = 0; i < objects.size(); i += 3) ASSERT_EQ(w16_DeleteObject(objects[i]), 1);
        ASSERT_NE(w16_BeginPaint(windows[1], scratch(0x2400)), 0);

        // A palette of colours unlike the static ones realized on the
        // screen, and drawing over the whole screen.
        const uint32_t logpal = scratch(0x3000);
        mem_wr16(logpal, 0x300);
        mem_wr16(logpal + 2, 236);
        for (uint32_t i = 0; i < 236; ++i)
            mem_wr32(logpal + 4 + 4 * i, (7 + i) | (200 - i / 2) << 8 | (i * 3 % 256) << 16);
        const uint16_t palette = w16_CreatePalette(logpal);
        ASSERT_NE(palette, 0);
        const uint16_t screen = w16_GetDC(0);
        ASSERT_NE(w16_SelectPalette(screen, palette, 0), 0);
        ASSERT_GT(w16_RealizePalette(screen), 0);
        const uint32_t all = scratch(0x2800);
        mem_wr16(all, 0);
        mem_wr16(all + 2, 0);
        mem_wr16(all + 4, 640);
        mem_wr16(all + 6, 480);
        ASSERT_NE(w16_FillRect(screen, all, w16_CreateSolidBrush(0xFFFFFF)), 0);

        ASSERT_NE(w16_scratch_alloc(3000), 0u);
        // The system's icons and cursors, one made current.
        for (int i = 0; i < u.dialogs && i < kIconCache; ++i)
            ASSERT_NE(w16_LoadIcon(0, static_cast<uint16_t>(IDI_APPLICATION + i % 5)), 0);
        for (int i = 0; i < u.dialogs; ++i)
            ASSERT_NE(w16_LoadCursor(0, static_cast<uint16_t>(kIdcFirst + i % 4)), 0);
        w16_SetCursor(w16_LoadCursor(0, kIdcFirst));
        // The last window, DC and object handed out stay live.
        const uint16_t last = create("ResetUse", WS_POPUP, 0, 0, 30, 30);
        ASSERT_NE(last, 0);
        const uint16_t dc = w16_GetDC(last);
        ASSERT_NE(dc, 0);
        ASSERT_NE(w16_SelectObject(dc, w16_CreatePen(0, 3, 0x00FFFF)), 0);
    }
};

TEST_F(ResetTest, AfterUseTheResetLeavesWhatAResetAfterNoUseLeaves) {
    // A heavy use runs the window, DC and GDI pools to their ends and round
    // again (painting alone takes a fresh DC handle each time); a light one
    // leaves most of each table untouched and its last entries live.
    constexpr uint32_t kRound = 200;  // handles past each pool's end
    const Use heavy = {120, 40, 30, 60, kUserHandles + kRound, kGdiPoolSize + kRound};
    const Use uses[] = {heavy, {3, 2, 2, 3, 0, 0}, heavy};
    w16_reset();
    const ResetState fresh = capture();
    for (const Use &u : uses) {
        SCOPED_TRACE(u.windows);
        log_of([&] { use(u); });
        ASSERT_FALSE(HasFatalFailure());
        // The use changed what the reset must put back.
        ASSERT_NE(std::memcmp(w16_system_rgb(), fresh.system_rgb.data(), fresh.system_rgb.size()),
                  0);
        ASSERT_NE(screen_copy(), fresh.screen);
        ASSERT_GT(w16_scratch_mark(), 0u);

        w16_reset();
        ResetState after = capture();
        EXPECT_GT(after.wm.validations, fresh.wm.validations);  // it counts on
        after.wm.validations = fresh.wm.validations;
        EXPECT_TRUE(after.wm == fresh.wm);
        EXPECT_EQ(after.windows, fresh.windows);
        EXPECT_EQ(after.system_rgb, fresh.system_rgb);
        EXPECT_TRUE(after.screen == fresh.screen);
        EXPECT_EQ(after.screen_w, fresh.screen_w);
        EXPECT_EQ(after.screen_h, fresh.screen_h);
        EXPECT_EQ(after.scratch_top, 0u);
        EXPECT_EQ(after.next_window, fresh.next_window);
        EXPECT_EQ(after.next_dc, fresh.next_dc);
        EXPECT_EQ(after.next_memory_dc, fresh.next_memory_dc);
        EXPECT_EQ(after.next_pen, fresh.next_pen);
    }
}

}  // namespace reset_test_cpp
