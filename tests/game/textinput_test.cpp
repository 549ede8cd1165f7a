// The one-line text entry: typed text replaces the selected initial text,
// Return accepts at most 63 characters into the caller's buffer, the second
// button leaves the buffer, a null label makes no label control; and the
// subclass's control colours and paint.
#include <string>
#include <vector>

#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_dlg.h"
#include "platform/w16/user/user_msg.h"
#include "platform/w16/user/user_wnd.h"

#include "core/gen/seg/seg069_1220.h"
#include "core/xlat.h"
#include "tests/game/box_kit.h"
#include "tests/game/dialog_kit.h"

namespace textinput_test_cpp {

using namespace gv;

constexpr uint16_t kInstance = 0x1422;
constexpr uint16_t kVkReturn = 0x0D;
constexpr int16_t kTemplate = 136;

class TextInputTest : public BoxTest {
  protected:
    void SetUp() override {
        BoxTest::SetUp();
        g_hInstance = kInstance;
        ASSERT_EQ(call_c(kSite, RegisterRandomControlClasses, kInstance), 1);
        load_game_dialogs();
        // The dialogs are of the game's class, with the master palette.
        DialogKit::make_master_palette();
        DialogKit::register_dialog_class();
        g_hGrayBrush = w16_CreateSolidBrush(0xC0C0C0);
        for (int i = 0; i < 30; ++i) g_zanFonts[i] = w16_GetStockObject(kSystemFont);
        dialog = w16_CreateDialog(kInstance, kTemplate, 0, kDlgProc);
        ASSERT_NE(dialog, 0);
        port = make_port(dialog, 0x3000);
        label_rect = put_rect(0x3400, 10, 8, 210, 24);
        edit_rect = put_rect(0x3410, 10, 30, 250, 50);
        pump_paints();
        // The hook runs between the label's and the edit control's creation.
        watch(FR_DebugBreakHook, {},
              [this](const uint32_t *, int) { label = w16_GetDlgItem(dialog, 400); });
    }
    static uint32_t put_rect(uint16_t at, int16_t l, int16_t t, int16_t r, int16_t b) {
        const uint32_t a = vm_addr(kTextSel, at);
        const int16_t v[4] = {l, t, r, b};
        for (int i = 0; i < 4; ++i) mem_wr16(a + 2 * i, static_cast<uint16_t>(v[i]));
        return a;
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
    EXPECT_EQ(text_at(buffer), "Ann");
    EXPECT_EQ(text_at(g_textInputBuffer.addr), "Ann");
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
    EXPECT_EQ(text_at(buffer), seventy.substr(0, 63));
    EXPECT_EQ(label, 0);  // a null label makes no label control
}

TEST_F(TextInputTest, TheSecondButtonLeavesTheCallersBuffer) {
    const uint32_t buffer = put_text("Keep me", 0x3500);
    type("Other", false);
    ASSERT_EQ(w16_queue_post(dialog, WM_COMMAND, 102, 0), 0);
    ASSERT_EQ(w16_queue_post_key(0, WM_KEYUP, 'Z', 0, 0), 0);
    EXPECT_EQ(run(put_text("Name", 0x3600), buffer), -1);
    EXPECT_EQ(text_at(buffer), "Keep me");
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
    const uint32_t client = put_rect(0x3420, 0, 0, 0, 0);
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

}  // namespace textinput_test_cpp
