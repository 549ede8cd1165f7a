// The one-line text entry: typed text replaces the selected initial text,
// Return accepts at most 63 characters into the caller's buffer, the second
// button leaves the buffer, a null label makes no label control, a repeated
// accept changes nothing; and the subclass's control colours and paint.
#include <string>
#include <vector>

#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_dlg.h"
#include "platform/w16/user/user_msg.h"
#include "platform/w16/user/user_wnd.h"

#include "core/gen/seg/shell/seg069_1220.h"
#include "core/xlat.h"
#include "tests/game/box_kit.h"

namespace textinput_test_cpp {

using namespace gv;

constexpr uint16_t kInstance = 0x1422;
constexpr uint16_t kVkReturn = 0x0D;
constexpr int16_t kTemplate = 136;

class TextInputTest : public BoxKit {
  protected:
    void SetUp() override {
        BoxKit::SetUp();
        g_hInstance = kInstance;
        ASSERT_EQ(call_c(kSite, RegisterRandomControlClasses, kInstance), 1);
        // The dialogs are of the game's class, with the master palette.
        make_master_palette();
        register_dialog_class();
        g_hGrayBrush = w16_CreateSolidBrush(0xC0C0C0);
        for (int i = 0; i < 30; ++i) g_zanFonts[i] = w16_GetStockObject(kSystemFont);
        dialog = w16_CreateDialog(kInstance, kTemplate, 0, kDlgProc);
        ASSERT_NE(dialog, 0);
        port = make_port(dialog, 0x3000);
        label_rect = put_rect({10, 8, 210, 24}, 0x3400);
        edit_rect = put_rect({10, 30, 250, 50}, 0x3410);
        pump_paints();
        // The hook runs between the label's and the edit control's creation.
        watch(FR_DebugBreakHook, {},
              [this](const uint32_t *, int) { label = w16_GetDlgItem(dialog, 400); });
    }
    // Characters typed into the focus, then Return, then a key-up that the
    // loop reads after the end.
    static void type(const std::string &s, bool accept = true) {
        for (char c : s)
            ASSERT_EQ(w16_queue_post_key(0, WM_CHAR, static_cast<uint8_t>(c), 0, 0), 0);
        if (accept) {
            ASSERT_EQ(w16_queue_post_key(0, WM_KEYDOWN, kVkReturn, 0, 13), 0);
            ASSERT_EQ(w16_queue_post_key(0, WM_KEYUP, kVkReturn, 0, 0), 0);
        }
        ASSERT_EQ(w16_queue_post_key(0, WM_KEYUP, 'Z', 0, 0), 0);
    }
    int16_t run(uint32_t label_text, uint32_t buffer) {
        return call_c(kSite, RunTextInputDialog, port, label_text, buffer, ByVal<8>{label_rect},
                      ByVal<8>{edit_rect}, 0u);
    }
    uint16_t dialog = 0;
    uint16_t label = 0;
    uint32_t port = 0;
    uint32_t label_rect = 0;
    uint32_t edit_rect = 0;
};

TEST_F(TextInputTest, TypedTextReplacesTheSelectedTextAndReturnAcceptsIt) {
    const uint32_t buffer = put_text("Old name", 0x3500);
    const int32_t own_proc = w16_wnd_get_long(dialog, -4);
    type("Ann");
    EXPECT_EQ(run(put_text("Your name?", 0x3600), buffer), 1);
    EXPECT_EQ(read_text(buffer), "Ann");
    EXPECT_EQ(read_text(g_textInputBuffer.addr), "Ann");
    EXPECT_EQ(g_menuDialogResult, 1);
    // The label control existed while the entry was made; both are gone.
    EXPECT_NE(label, 0);
    EXPECT_EQ(g_dialogTitleStatic, 0);
    EXPECT_EQ(g_menuItemWindows[0], 0);
    EXPECT_EQ(w16_GetDlgItem(dialog, 400), 0);
    EXPECT_EQ(w16_GetDlgItem(dialog, 450), 0);
    EXPECT_EQ(call_names(), (std::vector<std::string>{"DebugBreakHook"}));
    // The dialog has its own procedure back.
    EXPECT_EQ(w16_wnd_get_long(dialog, -4), own_proc);
}

TEST_F(TextInputTest, ALongEntryComesBackCutTo63Characters) {
    std::string seventy;
    for (int i = 0; i < 70; ++i) seventy += static_cast<char>('a' + i % 26);
    const uint32_t buffer = put_text(seventy, 0x3500);
    type("");
    EXPECT_EQ(run(0u, buffer), 1);
    EXPECT_EQ(read_text(buffer), seventy.substr(0, 63));
    EXPECT_EQ(label, 0);  // a null label makes no label control
}

TEST_F(TextInputTest, TheSecondButtonLeavesTheCallersBuffer) {
    const uint32_t buffer = put_text("Keep me", 0x3500);
    type("Other", false);
    ASSERT_EQ(w16_queue_post(dialog, WM_COMMAND, 102, 0), 0);
    ASSERT_EQ(w16_queue_post_key(0, WM_KEYUP, 'Z', 0, 0), 0);
    EXPECT_EQ(run(put_text("Name", 0x3600), buffer), -1);
    EXPECT_EQ(read_text(buffer), "Keep me");
    EXPECT_EQ(w16_GetDlgItem(dialog, 400), 0);
    EXPECT_EQ(w16_GetDlgItem(dialog, 450), 0);
}

TEST_F(TextInputTest, TheSubclassColoursControlsAndPaintsGreyWithoutABackdrop) {
    g_dialogBackdropPort = 0;
    const uint16_t hdc = w16_GetDC(dialog);
    EXPECT_EQ(call_pascal(kSite, TextInputSubclassWndProc, dialog, uint16_t{WM_CTLCOLOR}, hdc,
                          uint32_t{0}),
              g_hGrayBrush);
    w16_ReleaseDC(dialog, hdc);
    EXPECT_EQ(call_pascal(kSite, TextInputSubclassWndProc, dialog, uint16_t{WM_ERASEBKGND},
                          uint16_t{0}, uint32_t{0}),
              0u);
    // Painted without a backdrop: the client area is the stock light grey.
    w16_ShowWindow(dialog, 5);
    pump_paints();
    // Black first, so that only the subclass's paint makes it grey.
    const uint16_t dc = w16_GetDC(dialog);
    const uint32_t client = put_rect({0, 0, 0, 0}, 0x3420);
    w16_GetClientRect(dialog, client);
    w16_FillRect(dc, client, w16_GetStockObject(4));  // BLACK_BRUSH
    w16_ReleaseDC(dialog, dc);
    const W16Rect c = client_rect_screen(dialog);
    ASSERT_EQ(pixel(c.left + 3, c.bottom - 3), slot(0x000000));
    w16_InvalidateRect(dialog, 0, 1);
    EXPECT_EQ(call_pascal(kSite, TextInputSubclassWndProc, dialog, uint16_t{WM_PAINT}, uint16_t{0},
                          uint32_t{0}),
              0u);
    EXPECT_EQ(pixel(c.left + 3, c.bottom - 3), slot(0xC0C0C0));
    EXPECT_EQ(pixel((c.left + c.right) / 2, (c.top + c.bottom) / 2), slot(0xC0C0C0));
}

// Return is looked for in the message last read even on turns when none
// came, so the first button's command is sent again until a message
// arrives; the repeats find the edit control gone and leave the accepted
// text and the result as the first command set them.
TEST_F(TextInputTest, ARepeatedAcceptKeepsTheTextTheFirstOneRead) {
    const uint32_t buffer = put_text("Old", 0x3500);
    for (char c : std::string("Bo"))
        ASSERT_EQ(w16_queue_post_key(0, WM_CHAR, static_cast<uint8_t>(c), 0, 0), 0);
    ASSERT_EQ(w16_queue_post_key(0, WM_CHAR, 13, 0, 0), 0);
    int accepts = 0;
    // A pascal procedure's arguments lie last first: lParam, wParam,
    // message, hwnd.
    watch(FR_TextInputSubclassWndProc, {4, 2, 2, 2}, [&](const uint32_t *a, int) {
        if (a[2] != WM_COMMAND || a[1] != 101) return;
        ++accepts;
        // A message at last, once the command has come three times.
        if (accepts == 3) {
            ASSERT_EQ(w16_queue_post_key(0, WM_KEYUP, 'Z', 0, 0), 0);
        }
    });
    EXPECT_EQ(run(0u, buffer), 1);
    EXPECT_EQ(accepts, 3);
    EXPECT_EQ(read_text(buffer), "Bo");
    EXPECT_EQ(g_menuDialogResult, 1);
}

}  // namespace textinput_test_cpp
