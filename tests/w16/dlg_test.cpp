// The dialog manager: CreateDialog from DIALOG resources written as the
// resource compiler lays them out (the lookup by id and name, DS_SETFONT,
// the controls' order and places, the default button, the damaged templates),
// DefDlgProc with the dialog procedure's answers and the default processing,
// IsDialogMessage's Tab, arrow, Enter and Escape as focus moves and message
// sequences, and the focus bookkeeping that activation, EnableWindow and the
// host's character input use.
#include <cstring>
#include <string>

#include "app/app_game_facts.h"
#include "core/gen/zan_dispatch.h"
#include "platform/host/host.h"
#include "platform/host/host_event.h"
#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_scratch.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_ctl.h"
#include "platform/w16/user/user_dlg.h"
#include "tests/fixtures/dialog_writer.h"
#include "tests/w16/menu_kit.h"

namespace dlg_test_cpp {

constexpr uint16_t kInst = 0x1422;
constexpr uint32_t kNoPopDlgProc = 0xFF140000;
constexpr uint32_t kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr uint32_t kPush = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;
constexpr uint8_t kButton = 0x80;
constexpr uint8_t kEdit = 0x81;
constexpr uint8_t kStatic = 0x82;

// A dialog procedure that forgets to pop its arguments.
uint32_t no_pop_dlg_proc(uint32_t, uint16_t, uint16_t, uint16_t, uint32_t) {
    return 0;
}

// The answers of the test dialog procedure when a test gives none: TRUE to
// WM_INITDIALOG (the focus is set), FALSE otherwise (the default processing).
bool dialog_default(const Seen &s, uint32_t *result) {
    if (s.proc != WndTest::kDlgProc) return false;
    *result = s.message == WM_INITDIALOG ? 1 : 0;
    return true;
}

// The navigation dialog: a label, an edit field, a group of three buttons,
// then OK (the default) and Cancel.
DialogSpec nav_dialog(uint32_t extra_style = WS_VISIBLE) {
    DialogSpec d;
    d.style = kModal | extra_style;
    d.x = 20, d.y = 10, d.cx = 160, d.cy = 100;
    d.caption = "Navigate";
    d.items = {
        control(kStatic, "Name:", 10, 4, 4, 30, 8, WS_CHILD | WS_VISIBLE | SS_LEFT),
        control(kEdit, "", 11, 40, 4, 80, 12, WS_CHILD | WS_VISIBLE | WS_TABSTOP),
        control(kButton, "One", 21, 4, 24, 40, 14, kPush | WS_GROUP | WS_TABSTOP),
        control(kButton, "Two", 22, 48, 24, 40, 14, kPush),
        control(kButton, "Three", 23, 92, 24, 40, 14, kPush),
        control(kButton, "OK", IDOK, 4, 70, 40, 14,
                WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP),
        control(kButton, "Cancel", IDCANCEL, 48, 70, 40, 14, kPush | WS_TABSTOP),
    };
    return d;
}

class DlgTest : public MenuKit {
  protected:
    void SetUp() override {
        MenuKit::SetUp();
        DispNative n{};
        n.dlgproc = no_pop_dlg_proc;
        ASSERT_EQ(disp_register_test(kNoPopDlgProc, DispClass::DLGPROC, 10, "NoPopDlg", n), 0);
        answer = dialog_default;
    }

    // An executable holding the dialogs (by id or name) and makes it the
    // loaded module.
    void load(const std::vector<std::pair<NeName, std::vector<uint8_t>>> &dialogs,
              uint16_t resource_shift = 4) {
        NeBuilder b;
        b.set_resource_shift(resource_shift);
        for (const auto &[name, bytes] : dialogs) b.add_resource(NeResType::Dialog, name, bytes);
        load_executable(b);
    }
    static uint16_t dialog(uint32_t name, uint16_t parent = 0, uint32_t proc = kDlgProc) {
        return w16_CreateDialog(kInst, name, parent, proc);
    }
    static uint16_t item(uint16_t dlg, int16_t id) { return w16_GetDlgItem(dlg, id); }
    // One message handed to IsDialogMessage as the game's loop does.
    static int16_t offer(uint16_t dlg, uint16_t hwnd, uint16_t message, uint16_t wparam) {
        W16Msg m;
        m.hwnd = hwnd;
        m.message = message;
        m.wparam = wparam;
        m.lparam = 1;
        const uint32_t at = scratch(0x2E00);
        w16_msg_write(at, m);
        return w16_IsDialogMessage(dlg, at);
    }
    // A key-down offered for the window that has the focus.
    static int16_t key(uint16_t dlg, uint8_t vk) {
        return offer(dlg, w16_wnd_focus(), WM_KEYDOWN, vk);
    }
    static void shift(bool down) { g_keys[VK_SHIFT] = down ? 0x80 : 0; }
    // The commands (no notifications) the dialog procedure got since the last take.
    static std::vector<Seen> commands(uint16_t dlg) {
        std::vector<Seen> out;
        for (const Seen &s : only(to(take(), dlg), {WM_COMMAND})) {
            if ((s.lparam >> 16) == 0) out.push_back(s);
        }
        return out;
    }
};

// ---- Creation ------------------------------------------------------------------------------

TEST_F(DlgTest, ControlsAreMadeInTemplateOrderAtDoubledCoordinates) {
    DialogSpec d;
    d.style = kModal | WS_VISIBLE;
    d.x = 10, d.y = 20, d.cx = 100, d.cy = 60;
    d.caption = "Two";
    d.items = {control(kButton, "A", 101, 5, 6, 30, 14, kPush | WS_TABSTOP),
               control(kStatic, "B", 102, 40, 8, 20, 9, WS_CHILD | WS_VISIBLE | SS_RIGHT)};
    load({{129, dialog_resource(d)}});
    register_class("Owner");
    const uint16_t owner = create("Owner", WS_POPUP | WS_VISIBLE, 100, 50, 400, 300);
    events.clear();
    take();
    const uint16_t dlg = dialog(129, owner);
    ASSERT_NE(dlg, 0);
    // The client area lies at the template's place, doubled, from the
    // owner's client origin; the controls at their doubled places in it.
    EXPECT_EQ(client_rect_screen(dlg), (W16Rect{120, 90, 320, 210}));
    const uint16_t a = item(dlg, 101);
    const uint16_t b = item(dlg, 102);
    EXPECT_EQ(window_rect(a), (W16Rect{130, 102, 190, 130}));
    EXPECT_EQ(window_rect(b), (W16Rect{200, 106, 240, 124}));
    EXPECT_EQ(w16_wnd_first_child(dlg), a);
    EXPECT_EQ(w16_wnd_next(a), b);
    EXPECT_STREQ(w16_wnd_text(b), "B");
    EXPECT_STREQ(w16_wnd_text(dlg), "Two");
    // Created in order: the dialog, its controls, then the dialog is told.
    std::vector<uint16_t> order;
    for (const ObsEvent &e : events) {
        if (e.kind == OBS_WND_CREATE || e.kind == OBS_DLG_CREATE) order.push_back(e.window);
    }
    EXPECT_EQ(order, (std::vector<uint16_t>{dlg, a, b, dlg}));
    const ObsEvent made = events_of(OBS_DLG_CREATE).at(0);
    EXPECT_EQ(made.p.create.template_id, 129);
    EXPECT_EQ(made.p.create.template_arg, 129u);
    EXPECT_EQ(made.p.create.parent_or_owner, owner);
    EXPECT_EQ(made.p.create.ex_style, WS_EX_DLGMODALFRAME);
    EXPECT_EQ(made.p.create.style & WS_VISIBLE, 0u);  // shown only after WM_INITDIALOG
    // The dialog procedure (stored once the window exists): told of the
    // children, initialised with the first tab stop, then shown, and the
    // focus goes to that control.
    EXPECT_TRUE(same_sequence(only(to(take(), dlg), {WM_CREATE, WM_PARENTNOTIFY, WM_INITDIALOG,
                                                     WM_SHOWWINDOW, WM_SETFOCUS}),
                              {{dlg, WM_PARENTNOTIFY, WM_CREATE, make_lparam(a, 101)},
                               {dlg, WM_PARENTNOTIFY, WM_CREATE, make_lparam(b, 102)},
                               {dlg, WM_INITDIALOG, a, 0},
                               {dlg, WM_SHOWWINDOW, 1, 0}}));
    EXPECT_EQ(w16_wnd_focus(), a);
    EXPECT_TRUE(w16_wnd_visible(dlg));
}

// Where the dialog lands: a popup from its owner's client origin unless
// DS_ABSALIGN, a child in its parent's client coordinates, the frame from
// DS_MODALFRAME; the template's units doubled in 16-bit arithmetic.
TEST_F(DlgTest, TheDialogsPlaceFollowsItsStyleAndItsOwner) {
    register_class("Owner");
    const uint16_t owner = create("Owner", WS_POPUP | WS_VISIBLE, 100, 50, 400, 300);
    const struct {
        uint32_t style;
        int16_t x, y;
        bool owned;
        W16Rect client;  // screen
        W16Rect window;  // screen
    } cases[] = {
        // Caption and modal frame: 4 pixels of frame, 19 of caption.
        {kModal, 10, 20, true, {120, 90, 320, 210}, {116, 67, 324, 214}},
        // Caption without the modal frame: a 1-pixel border.
        {WS_POPUP | WS_CAPTION, 10, 20, true, {120, 90, 320, 210}, {119, 70, 321, 211}},
        {kModal | DS_ABSALIGN, 10, 20, true, {20, 40, 220, 160}, {16, 17, 224, 164}},
        {kModal, 10, 20, false, {20, 40, 220, 160}, {16, 17, 224, 164}},
        {kModal, -5, -8, true, {90, 34, 290, 154}, {86, 11, 294, 158}},
        // A child dialog lies in its parent's client area, not moved again.
        {WS_CHILD | DS_MODALFRAME, 10, 20, true, {120, 90, 320, 210}, {116, 86, 324, 214}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.style << std::dec << " at " << c.x << ","
                                        << c.y << (c.owned ? " owned" : ""));
        DialogSpec d;
        d.style = c.style;
        d.x = c.x, d.y = c.y, d.cx = 100, d.cy = 60;
        load({{1, dialog_resource(d)}});
        events.clear();
        const uint16_t dlg = dialog(1, c.owned ? owner : 0);
        ASSERT_NE(dlg, 0);
        EXPECT_EQ(client_rect_screen(dlg), c.client);
        EXPECT_EQ(window_rect(dlg), c.window);
        const ObsEvent made = events_of(OBS_DLG_CREATE).at(0);
        EXPECT_EQ(made.p.create.ex_style,
                  (c.style & DS_MODALFRAME) != 0 ? WS_EX_DLGMODALFRAME : 0u);
        w16_DestroyWindow(dlg);
    }
}

TEST_F(DlgTest, TemplatesAreFoundByIdByHashNameAndByNameInAnyCase) {
    DialogSpec d;
    d.style = kModal;
    d.cx = 50, d.cy = 20;
    d.caption = "by id";
    DialogSpec named = d;
    named.caption = "by name";
    load({{0x81, dialog_resource(d)}, {"ABOUTBOX", dialog_resource(named)}});
    const struct {
        const char *name;  // null: the id 0x81
        const char *caption;
    } cases[] = {
        {nullptr, "by id"},      {"#129", "by id"},  {"#129x", "by id"}, {"aboutbox", "by name"},
        {"AboutBox", "by name"}, {"#x", nullptr},  // "#" and a letter: id 0, none
        {"#130", nullptr},       {"ABOUT", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name != nullptr ? c.name : "0x81");
        const uint16_t dlg = dialog(c.name != nullptr ? text(c.name, 0x500) : 0x81);
        if (c.caption == nullptr) {
            EXPECT_EQ(dlg, 0);
            continue;
        }
        ASSERT_NE(dlg, 0);
        EXPECT_STREQ(w16_wnd_text(dlg), c.caption);
        w16_DestroyWindow(dlg);
    }
    // Without a loaded executable there is nothing to find.
    ne_forget();
    EXPECT_EQ(dialog(0x81), 0);
}

TEST_F(DlgTest, TheLogLineNamesTheIdTheClassAndTheItemCount) {
    DialogSpec d;
    d.style = kModal;
    d.cx = 50, d.cy = 20;
    d.items.assign(2, control(kStatic, "x", 5, 0, 0, 10, 8, WS_CHILD | SS_LEFT));
    load({{129, dialog_resource(d)}, {"NAMED", dialog_resource(d)}});
    host_set_trace(true);
    testing::internal::CaptureStderr();
    ASSERT_NE(dialog(129), 0);
    ASSERT_NE(dialog(text("named", 0x500)), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "w16: CreateDialog 129 #32770 02\nw16: CreateDialog 0 #32770 02\n");
}

TEST_F(DlgTest, SetFontMakesABoldFontOfThePointSizeOwnedByTheDialog) {
    const struct {
        uint16_t points;
        int16_t height;
    } cases[] = {{8, -11}, {10, -13}, {12, -16}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.points);
        DialogSpec d;
        d.style = kModal;
        d.cx = 80, d.cy = 40;
        d.points = c.points;
        d.face = "A face name longer than thirty-one characters";
        d.items = {control(kButton, "OK", IDOK, 4, 4, 30, 12, kPush)};
        load({{200, dialog_resource(d)}});
        take();
        const uint16_t dlg = dialog(200);
        ASSERT_NE(dlg, 0);
        const std::vector<Seen> fonts = only(take(), {WM_SETFONT});
        ASSERT_EQ(fonts.size(), 1u);  // the dialog's; the button has no kit procedure
        const uint16_t font = fonts[0].wparam;
        const GdiObject *o = w16_obj_kind(font, kGdiFont);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->font.logfont.height, c.height);
        EXPECT_EQ(o->font.logfont.weight, 700);
        EXPECT_STREQ(o->font.logfont.face_name, "A face name longer than thirty-");
        EXPECT_EQ(w16_wnd_font(item(dlg, IDOK)), font);
        // Deleted with the dialog.
        w16_DestroyWindow(dlg);
        EXPECT_EQ(w16_obj(font), nullptr);
    }
}

TEST_F(DlgTest, TheFirstDefPushButtonIsTheDefaultAndDmSetDefIdChangesIt) {
    DialogSpec d;
    d.style = kModal;
    d.cx = 100, d.cy = 40;
    d.items = {control(kButton, "A", 7, 0, 0, 30, 12, kPush),
               control(kButton, "B", 8, 32, 0, 30, 12, WS_CHILD | BS_DEFPUSHBUTTON),
               control(kButton, "C", 9, 64, 0, 30, 12, WS_CHILD | BS_DEFPUSHBUTTON)};
    load({{1, dialog_resource(d)}});
    const uint16_t dlg = dialog(1);
    ASSERT_NE(dlg, 0);
    EXPECT_EQ(w16_SendMessage(dlg, DM_GETDEFID, 0, 0), int32_t{0x534B0008});
    EXPECT_EQ(w16_SendMessage(dlg, DM_SETDEFID, 9, 0), 1);
    EXPECT_EQ(w16_SendMessage(dlg, DM_GETDEFID, 0, 0), int32_t{0x534B0009});
    EXPECT_EQ(w16_SendMessage(dlg, DM_SETDEFID, 0, 0), 1);
    EXPECT_EQ(w16_SendMessage(dlg, DM_GETDEFID, 0, 0), 0);
}

// An item of a registered class gets its creation data and its text (an
// ordinal text by the address of its 0xFF byte) through its CREATESTRUCT;
// only a BUTTON of style BS_DEFPUSHBUTTON becomes the default, a static of
// the same low nibble does not.
TEST_F(DlgTest, ItemsGetTheirCreationDataAndOrdinalTexts) {
    register_class("Gadget");
    DialogSpec d;
    d.style = kModal;
    d.cx = 100, d.cy = 40;
    DialogItemSpec gadget = control(0, "", 30, 0, 0, 20, 10, WS_VISIBLE);
    gadget.class_name = "Gadget";
    gadget.text_ordinal = 0x1234;
    gadget.data = {0xA5, 0x5A, 0x3C};
    DialogItemSpec plain = control(0, "Plain", 31, 0, 12, 20, 10, WS_VISIBLE);
    plain.class_name = "Gadget";
    d.items = {gadget, plain, control(kStatic, "centred", 32, 22, 0, 30, 8, WS_CHILD | SS_CENTER),
               control(kButton, "Go", 33, 54, 0, 30, 12, WS_CHILD | BS_DEFPUSHBUTTON)};
    load({{1, dialog_resource(d)}});
    struct Made {
        uint16_t hwnd;
        std::vector<uint8_t> data;  // at lpCreateParams, 0 bytes when null
        uint32_t name;
        uint8_t name_bytes[3];
        uint32_t style;
    };
    std::vector<Made> made;
    answer = [&](const Seen &s, uint32_t *r) {
        if (s.proc == kProc && s.message == WM_CREATE) {
            Made m{};
            m.hwnd = s.hwnd;
            const uint32_t params = mem_rd32(s.lparam);
            for (int i = 0; params != 0 && i < 3; ++i) m.data.push_back(mem_rd8(params + i));
            m.name = mem_rd32(s.lparam + 22);
            for (int i = 0; i < 3; ++i) m.name_bytes[i] = mem_rd8(m.name + i);
            m.style = mem_rd32(s.lparam + 18);
            made.push_back(m);
        }
        return dialog_default(s, r);
    };
    const uint16_t dlg = dialog(1);
    ASSERT_NE(dlg, 0);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].data, (std::vector<uint8_t>{0xA5, 0x5A, 0x3C}));
    EXPECT_EQ(made[0].name_bytes[0], 0xFF);
    EXPECT_EQ(made[0].name_bytes[1], 0x34);
    EXPECT_EQ(made[0].name_bytes[2], 0x12);
    EXPECT_EQ(made[0].style, WS_CHILD | WS_VISIBLE);  // WS_CHILD added
    EXPECT_TRUE(made[1].data.empty());
    EXPECT_EQ(made[1].name_bytes[0], 'P');
    EXPECT_EQ(w16_SendMessage(dlg, DM_GETDEFID, 0, 0), int32_t{0x534B0021});
}

// WM_NEXTDLGCTL: a control named by wParam (lParam's low word set), else the
// tab stop after or before the dialog's child that holds the focus.
TEST_F(DlgTest, NextDlgCtlMovesTheFocusByTabStopOrToTheControlNamed) {
    load({{1, dialog_resource(nav_dialog())}});
    const uint16_t dlg = dialog(1);
    const uint16_t edit = item(dlg, 11), one = item(dlg, 21), three = item(dlg, 23),
                   ok = item(dlg, IDOK), cancel = item(dlg, IDCANCEL);
    const struct {
        uint16_t from;
        uint16_t wparam;
        uint32_t lparam;
        uint16_t want;
    } cases[] = {
        {edit, 0, 0, one},           {edit, 1, 0, cancel},  // wrapping backward
        {cancel, 0, 0, edit},        {three, 0, 0, ok},     // from a control that is no tab stop
        {three, 1, 0, one},          {edit, three, 1, three},
        {edit, ok, 0x10001, ok},  // only the low word of lParam counts
        {edit, ok, 0x10000, cancel},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.wparam << " " << c.lparam);
        w16_SetFocus(c.from);
        ASSERT_EQ(w16_wnd_focus(), c.from);
        EXPECT_EQ(w16_SendMessage(dlg, WM_NEXTDLGCTL, c.wparam, static_cast<int32_t>(c.lparam)), 0);
        EXPECT_EQ(w16_wnd_focus(), c.want);
    }
}

TEST_F(DlgTest, TheGamesMainDialogShrinksToTheLayoutItWasDrawnFor) {
    DialogSpec d;
    d.style = WS_POPUP;
    d.cx = 305, d.cy = 120;
    d.class_name = "ZANDIALOG";
    w16_set_game_facts(&kGameFacts);
    register_class("ZANDIALOG", 0, 30, 0, 0, kProc);
    load({{129, dialog_resource(d)}, {130, dialog_resource(d)}});
    for (const int fit : {0, 1}) {
        w16_fit_layout = fit;
        const uint16_t main_dlg = dialog(129);
        const uint16_t other = dialog(130);
        EXPECT_EQ(window_rect(main_dlg), (fit ? W16Rect{0, 0, 606, 238} : W16Rect{0, 0, 610, 240}));
        EXPECT_EQ(window_rect(other), (W16Rect{0, 0, 610, 240}));
    }
    w16_fit_layout = 0;
    // Without the game's facts the dialog keeps its size.
    w16_set_game_facts(nullptr);
    w16_fit_layout = 1;
    EXPECT_EQ(window_rect(dialog(129)), (W16Rect{0, 0, 610, 240}));
    w16_fit_layout = 0;
}

TEST_F(DlgTest, DamagedTemplatesMakeNothingOrDestroyTheDialog) {
    DialogSpec good;
    good.style = kModal | DS_SETFONT;
    good.cx = 60, good.cy = 30;
    good.points = 8;
    good.face = "F";
    good.items = {control(kButton, "OK", 1, 0, 0, 20, 10, kPush)};
    const std::vector<uint8_t> bytes = dialog_resource(good);
    DialogSpec bad_class = good;
    bad_class.items[0].class_byte = 0x86;
    DialogSpec unknown = good;
    unknown.items[0].class_byte = 0;
    unknown.items[0].class_name = "NOSUCHCLASS";
    DialogSpec missing_item = good;
    missing_item.item_count = 2;
    const std::vector<uint8_t> header_cut(bytes.begin(), bytes.begin() + 20);  // within the font
    const std::vector<uint8_t> item_cut(bytes.begin(), bytes.end() - 3);
    load({{1, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 12)},
          {2, header_cut},
          {3, dialog_resource(bad_class)},
          {4, dialog_resource(unknown)},
          {5, dialog_resource(missing_item)},
          {6, item_cut},
          {7, bytes}},
         0);  // lengths to the byte
    const uint32_t scratch_top = g_scratch_top;
    for (uint16_t id = 1; id <= 6; ++id) {
        SCOPED_TRACE(id);
        events.clear();
        EXPECT_EQ(dialog(id), 0);
        // A dialog that was made is destroyed again, its font with it.
        const size_t made = events_of(OBS_WND_CREATE).size();
        EXPECT_EQ(events_of(OBS_WND_DESTROY).size(), made);
        EXPECT_EQ(g_scratch_top, scratch_top);
    }
    EXPECT_NE(dialog(7), 0);
    EXPECT_EQ(g_scratch_top, scratch_top);
}

TEST_F(DlgTest, WithoutScratchRoomForTheTemplateNothingIsMade) {
    load({{1, dialog_resource(nav_dialog())}});
    const uint32_t mark = w16_scratch_mark();
    ASSERT_NE(w16_scratch_alloc(0x10000 - g_scratch_top - 16), 0u);
    const uint32_t top = g_scratch_top;
    events.clear();
    EXPECT_EQ(dialog(1), 0);
    EXPECT_TRUE(events_of(OBS_WND_CREATE).empty());
    EXPECT_EQ(g_scratch_top, top);
    w16_scratch_release(mark);
    EXPECT_NE(dialog(1), 0);
}

TEST_F(DlgTest, ADialogItsProcedureDestroysWhileBeingMadeGivesZero) {
    load({{1, dialog_resource(nav_dialog())}});
    const uint32_t scratch_top = g_scratch_top;
    // While the items are made, in WM_INITDIALOG, while it is shown.
    for (const uint16_t message : {WM_PARENTNOTIFY, WM_INITDIALOG, WM_SHOWWINDOW}) {
        SCOPED_TRACE(message);
        events.clear();
        answer = [message](const Seen &s, uint32_t *r) {
            if (s.proc != kDlgProc || s.message != message) return dialog_default(s, r);
            w16_DestroyWindow(s.hwnd);
            *r = 1;
            return true;
        };
        EXPECT_EQ(dialog(1), 0);
        EXPECT_EQ(events_of(OBS_WND_DESTROY).size(), events_of(OBS_WND_CREATE).size());
        EXPECT_EQ(g_scratch_top, scratch_top);
    }
}

TEST_F(DlgTest, TemplatesWithMenusStopTheProgram) {
    DialogSpec d;
    d.style = kModal;
    d.menu = "MENU";
    DialogSpec ordinal = d;
    ordinal.menu.clear();
    ordinal.menu_ordinal = 5;
    DialogSpec zero = d;
    zero.menu.clear();
    zero.menu_ordinal = 0;  // counts as no menu
    load({{1, dialog_resource(d)}, {2, dialog_resource(ordinal)}, {3, dialog_resource(zero)}});
    for (const uint16_t id : {1, 2}) {
        const HostStopped s = EXPECT_FAULT(dialog(id), 8);
        EXPECT_EQ(s.value, 0u);
        EXPECT_EQ(s.text, "CreateDialog: dialog templates with menus are not implemented");
    }
    w16_scratch_reset();
    EXPECT_NE(dialog(3), 0);
}

// ---- DefDlgProc -------------------------------------------------------------------------

TEST_F(DlgTest, TheDialogProceduresAnswersDecideTheResult) {
    load({{1, dialog_resource(nav_dialog(0))}});
    const uint16_t dlg = dialog(1);
    ASSERT_NE(dlg, 0);
    w16_SetWindowLong(dlg, DWL_MSGRESULT, 0x12345678);
    answer = [](const Seen &s, uint32_t *r) {
        if (s.proc != kDlgProc) return false;
        switch (s.message) {
            case WM_CTLCOLOR:
                *r = 0x4002;
                return true;
            case WM_COMMAND:
                *r = 1;  // handled: the result is DWL_MSGRESULT
                return true;
            case DM_GETDEFID:
                *r = 0;  // not handled: the default processing
                return true;
            default:
                return dialog_default(s, r);
        }
    };
    EXPECT_EQ(w16_DefDlgProc(dlg, WM_CTLCOLOR, 0x3000, 0), 0x4002);
    EXPECT_EQ(w16_DefDlgProc(dlg, WM_COMMAND, 5, 0), 0x12345678);
    EXPECT_EQ(w16_DefDlgProc(dlg, DM_GETDEFID, 0, 0), int32_t{0x534B0001});
    // The messages whose answer is the result itself give its low word; the
    // others DWL_MSGRESULT; a low word 0 leaves the message to the default.
    const struct {
        uint16_t message;
        uint32_t answer;
        int32_t want;
    } answers[] = {
        {WM_CTLCOLOR, 0xABCD4002, 0x4002},
        {WM_VKEYTOITEM, 0xFFFF8001, 0x8001},  // not sign-extended
        {WM_CHARTOITEM, 0x00010002, 2},
        {WM_QUERYDRAGICON, 0x4006, 0x4006},
        {WM_COMPAREITEM, 0xFFFF, 0xFFFF},
        {WM_INITDIALOG, 0x00020001, 1},
        {WM_COMMAND, 0x00000002, 0x12345678},
        {0x0500, 0xFFFF0001, 0x12345678},
        {DM_GETDEFID, 0x00010000, int32_t{0x534B0001}},  // low word 0: the default
    };
    for (const auto &a : answers) {
        SCOPED_TRACE(a.message);
        answer = [&a](const Seen &s, uint32_t *r) {
            if (s.proc != kDlgProc || s.message != a.message) return dialog_default(s, r);
            *r = a.answer;
            return true;
        };
        EXPECT_EQ(w16_DefDlgProc(dlg, a.message, 0, 0), a.want);
    }
    EXPECT_EQ(w16_DefDlgProc(0x2FFE, WM_COMMAND, 5, 0), 0);  // no window
    // A procedure that destroys the dialog: 0.
    answer = [dlg](const Seen &s, uint32_t *r) {
        if (s.proc != kDlgProc || s.message != WM_COMMAND) return dialog_default(s, r);
        w16_DestroyWindow(dlg);
        *r = 1;
        return true;
    };
    EXPECT_EQ(w16_DefDlgProc(dlg, WM_COMMAND, 5, 0), 0);
}

TEST_F(DlgTest, ADialogProcedureThatLeavesItsArgumentsStopsTheProgram) {
    load({{1, dialog_resource(nav_dialog(0))}});
    const HostStopped s = EXPECT_FAULT(dialog(1, 0, kNoPopDlgProc), 7);
    EXPECT_EQ(s.value, kNoPopDlgProc);
    EXPECT_EQ(s.text, "dialog procedure did not pop its 10 argument bytes");
}

TEST_F(DlgTest, CloseSendsCancelUnlessTheCancelButtonIsDisabled) {
    load({{1, dialog_resource(nav_dialog())}});
    const uint16_t dlg = dialog(1);
    take();
    w16_SendMessage(dlg, WM_CLOSE, 0, 0);
    EXPECT_TRUE(same_sequence(commands(dlg), {{dlg, WM_COMMAND, IDCANCEL, item(dlg, IDCANCEL)}}));
    w16_EnableWindow(item(dlg, IDCANCEL), 0);
    take();
    w16_SendMessage(dlg, WM_CLOSE, 0, 0);
    EXPECT_TRUE(commands(dlg).empty());
    EXPECT_TRUE(w16_wnd_exists(dlg));
}

TEST_F(DlgTest, TheBackgroundIsErasedWithTheBrushTheDialogChooses) {
    load({{1, dialog_resource(nav_dialog(0))}});
    const uint16_t dlg = dialog(1);
    w16_ShowWindow(dlg, SW_SHOWNORMAL);
    pump_paints();
    const uint16_t red = w16_CreateSolidBrush(0x0000FF);
    answer = [red](const Seen &s, uint32_t *r) {
        if (s.proc != kDlgProc || s.message != WM_CTLCOLOR) return dialog_default(s, r);
        EXPECT_EQ(s.lparam >> 16, CTLCOLOR_DLG);
        *r = red;
        return true;
    };
    const uint16_t hdc = w16_GetDC(dlg);
    EXPECT_EQ(w16_SendMessage(dlg, WM_ERASEBKGND, hdc, 0), 1);
    const W16Rect c = client_rect_screen(dlg);
    EXPECT_EQ(pixel(c.left, c.bottom - 1), slot(0x0000FF));
    // A procedure that leaves WM_CTLCOLOR to the default gets the default
    // window procedure's brush.
    answer = dialog_default;
    EXPECT_EQ(w16_SendMessage(dlg, WM_ERASEBKGND, hdc, 0), 1);
    EXPECT_NE(pixel(c.left, c.bottom - 1), slot(0x0000FF));
    w16_ReleaseDC(dlg, hdc);
}

TEST_F(DlgTest, SendDlgItemMessageAndTheBaseUnits) {
    load({{1, dialog_resource(nav_dialog(0))}});
    const uint16_t dlg = dialog(1);
    EXPECT_EQ(w16_SendDlgItemMessage(dlg, IDOK, BM_GETSTATE, 0, 0), 0);
    EXPECT_EQ(w16_SendDlgItemMessage(dlg, 99, WM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_EQ(w16_SendDlgItemMessage(dlg, IDCANCEL, WM_GETTEXTLENGTH, 0, 0), 6);
    EXPECT_EQ(w16_GetDialogBaseUnits(), 0x00100008u);
}

// ---- Navigation ----------------------------------------------------------------------------

TEST_F(DlgTest, TabWalksTheTabStopsAndWraps) {
    load({{1, dialog_resource(nav_dialog())}});
    const uint16_t dlg = dialog(1);
    const uint16_t edit = item(dlg, 11), one = item(dlg, 21), ok = item(dlg, IDOK),
                   cancel = item(dlg, IDCANCEL);
    ASSERT_EQ(w16_wnd_focus(), edit);
    // Forward, wrapping from the last tab stop to the first; backward too.
    const struct {
        bool shift;
        uint16_t want;
    } steps[] = {{false, one},   {false, ok}, {false, cancel}, {false, edit},
                 {true, cancel}, {true, ok},  {true, one},     {true, edit}};
    for (const auto &s : steps) {
        shift(s.shift);
        EXPECT_EQ(key(dlg, VK_TAB), 1);
        EXPECT_EQ(w16_wnd_focus(), s.want);
    }
    shift(false);
    // Disabled and hidden controls are passed over.
    w16_EnableWindow(one, 0);
    w16_ShowWindow(ok, SW_HIDE);
    w16_SetFocus(edit);
    key(dlg, VK_TAB);
    EXPECT_EQ(w16_wnd_focus(), cancel);
}

TEST_F(DlgTest, ADialogWithOneTabStopKeepsTheFocusOnIt) {
    DialogSpec d;
    d.style = kModal | WS_VISIBLE;
    d.cx = 60, d.cy = 30;
    d.items = {control(kButton, "Only", 5, 0, 0, 30, 12, kPush | WS_TABSTOP),
               control(kStatic, "x", 6, 0, 14, 30, 8, WS_CHILD | WS_VISIBLE)};
    load({{1, dialog_resource(d)}});
    const uint16_t dlg = dialog(1);
    ASSERT_EQ(w16_wnd_focus(), item(dlg, 5));
    for (const bool back : {false, true}) {
        shift(back);
        key(dlg, VK_TAB);
        EXPECT_EQ(w16_wnd_focus(), item(dlg, 5));
    }
    shift(false);
}

TEST_F(DlgTest, ArrowsCycleInsideTheGroupSkippingDisabledMembers) {
    load({{1, dialog_resource(nav_dialog())}});
    const uint16_t dlg = dialog(1);
    const uint16_t one = item(dlg, 21), two = item(dlg, 22), three = item(dlg, 23);
    w16_SetFocus(one);
    const struct {
        uint8_t vk;
        uint16_t want;
    } steps[] = {{VK_RIGHT, two},  {VK_DOWN, three}, {VK_RIGHT, one},
                 {VK_LEFT, three}, {VK_UP, two},     {VK_UP, one}};
    for (const auto &s : steps) {
        key(dlg, s.vk);
        EXPECT_EQ(w16_wnd_focus(), s.want);
    }
    w16_EnableWindow(two, 0);
    key(dlg, VK_RIGHT);
    EXPECT_EQ(w16_wnd_focus(), three);
    key(dlg, VK_LEFT);
    EXPECT_EQ(w16_wnd_focus(), one);
    // The first child starts a group of its own; OK and Cancel form another.
    w16_SetFocus(item(dlg, IDCANCEL));
    key(dlg, VK_DOWN);
    EXPECT_EQ(w16_wnd_focus(), item(dlg, IDOK));
    // The edit control wants the arrows: they reach it.
    w16_SetFocus(item(dlg, 11));
    take();
    key(dlg, VK_RIGHT);
    EXPECT_EQ(w16_wnd_focus(), item(dlg, 11));
}

TEST_F(DlgTest, ArrowsOnAChildBeyondTheFirst64DoNothing) {
    DialogSpec d;
    d.style = kModal | WS_VISIBLE;
    d.cx = 200, d.cy = 100;
    for (uint16_t i = 0; i < 66; ++i) {
        d.items.push_back(
            control(kButton, "b", static_cast<uint16_t>(100 + i), 0, 0, 4, 4, kPush | WS_TABSTOP));
    }
    load({{1, dialog_resource(d)}});
    const uint16_t dlg = dialog(1);
    w16_SetFocus(item(dlg, 165));
    key(dlg, VK_RIGHT);
    EXPECT_EQ(w16_wnd_focus(), item(dlg, 165));
    w16_SetFocus(item(dlg, 163));  // the last of the first 64 steps round to the first
    key(dlg, VK_RIGHT);
    EXPECT_EQ(w16_wnd_focus(), item(dlg, 100));
}

TEST_F(DlgTest, EnterChoosesTheFocusedButtonElseTheDefaultElseOk) {
    load({{1, dialog_resource(nav_dialog())}});
    const uint16_t dlg = dialog(1);
    const uint16_t edit = item(dlg, 11), two = item(dlg, 22), ok = item(dlg, IDOK);
    take();
    w16_SetFocus(two);
    key(dlg, VK_RETURN);  // a push button with the focus is chosen
    w16_SetFocus(edit);
    key(dlg, VK_RETURN);  // else the default button
    w16_SendMessage(dlg, DM_SETDEFID, 0, 0);
    key(dlg, VK_RETURN);  // else IDOK
    EXPECT_TRUE(same_sequence(
        commands(dlg),
        {{dlg, WM_COMMAND, 22, two}, {dlg, WM_COMMAND, IDOK, ok}, {dlg, WM_COMMAND, IDOK, ok}}));
    // Enter does not reach a disabled default button.
    w16_SendMessage(dlg, DM_SETDEFID, IDOK, 0);
    w16_EnableWindow(ok, 0);
    key(dlg, VK_RETURN);
    // A default id without a control still sends the command.
    w16_SendMessage(dlg, DM_SETDEFID, 77, 0);
    key(dlg, VK_RETURN);
    EXPECT_TRUE(same_sequence(commands(dlg), {{dlg, WM_COMMAND, 77, 0}}));
}

TEST_F(DlgTest, EscapeSendsCancelEvenWhenTheCancelButtonIsDisabled) {
    load({{1, dialog_resource(nav_dialog())}});
    const uint16_t dlg = dialog(1);
    const uint16_t cancel = item(dlg, IDCANCEL);
    w16_EnableWindow(cancel, 0);
    take();
    EXPECT_EQ(key(dlg, VK_ESCAPE), 1);
    EXPECT_TRUE(same_sequence(commands(dlg), {{dlg, WM_COMMAND, IDCANCEL, cancel}}));
}

TEST_F(DlgTest, OtherKeysAndMessagesAreDispatchedAndForeignOnesRefused) {
    load({{1, dialog_resource(nav_dialog())}});
    register_class("Other");
    const uint16_t other = create("Other", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    const uint16_t dlg = dialog(1);
    const uint16_t edit = item(dlg, 11);
    // A key for the edit control is translated: its character reaches it.
    w16_SetFocus(edit);
    const uint32_t at = scratch(0x2E00);
    ASSERT_EQ(w16_queue_post_key(0, WM_KEYDOWN, 'Q', 1, 0x8000 | 'q'), 0);
    ASSERT_EQ(w16_PeekMessage(at, 0, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE), 1);
    EXPECT_EQ(w16_IsDialogMessage(dlg, at), 1);
    ASSERT_EQ(w16_PeekMessage(at, 0, WM_CHAR, WM_CHAR, PM_REMOVE), 1);
    EXPECT_EQ(w16_IsDialogMessage(dlg, at), 1);
    EXPECT_STREQ(w16_wnd_text(edit), "q");
    // Messages that are not the dialog's are left to the caller.
    EXPECT_EQ(offer(dlg, other, WM_KEYDOWN, VK_TAB), 0);
    EXPECT_EQ(offer(dlg, 0, WM_KEYDOWN, VK_TAB), 0);
    EXPECT_EQ(offer(0x2FFE, edit, WM_KEYDOWN, VK_TAB), 0);
    // A message for the dialog itself: dispatched to it.
    take();
    EXPECT_EQ(offer(dlg, dlg, 0x0500, 3), 1);
    EXPECT_TRUE(same_sequence(only(take(), {0x0500}), {{dlg, 0x0500, 3, 1}}));
}

// The road the game's own dialog loop takes: host keys, PeekMessage,
// IsDialogMessage.
TEST_F(DlgTest, TheGamesLoopMovesTheFocusWithScriptedKeys) {
    load({{1, dialog_resource(nav_dialog())}});
    const uint16_t dlg = dialog(1);
    press(VK_TAB);
    feed({key_down(VK_SHIFT), key_down(VK_TAB), key_up(VK_TAB), key_up(VK_SHIFT)});
    feed({key_down(VK_SHIFT), key_down(VK_TAB), key_up(VK_TAB), key_up(VK_SHIFT)});
    press(VK_RETURN);
    const uint32_t at = scratch(0x2E40);
    std::vector<uint16_t> focus;
    take();
    for (int guard = 0; guard < 200; ++guard) {
        if (!w16_PeekMessage(at, 0, 0, 0, PM_REMOVE)) continue;
        W16Msg m;
        w16_msg_read(at, &m);
        const uint16_t before = w16_wnd_focus();
        if (!w16_IsDialogMessage(dlg, at)) {
            w16_TranslateMessage(at);
            w16_DispatchMessage(at);
        }
        if (w16_wnd_focus() != before) focus.push_back(w16_wnd_focus());
    }
    EXPECT_EQ(focus, (std::vector<uint16_t>{item(dlg, 21), item(dlg, 11), item(dlg, IDCANCEL)}));
    EXPECT_TRUE(same_sequence(commands(dlg), {{dlg, WM_COMMAND, IDCANCEL, item(dlg, IDCANCEL)}}));
}

// What the game's dialog loops rely on (PeekMessage, then IsDialogMessage
// for every message): Return gives the default button's command, or IDOK
// without one, and Escape IDCANCEL; every other key is translated as well as
// dispatched, as in Windows 3.1, so a letter arrives as WM_CHAR at the window
// with the focus: a control that takes it, else the dialog's own procedure.
TEST_F(DlgTest, TheGamesLoopGetsCommandsForReturnAndEscapeAndCharactersForLetters) {
    constexpr uint32_t kRadio = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
    DialogSpec with_buttons;
    with_buttons.style = kModal | WS_VISIBLE;
    with_buttons.cx = 160, with_buttons.cy = 100;
    with_buttons.items = {
        control(kButton, "Accept", 101, 4, 70, 40, 14,
                WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP),
        control(kButton, "Cancel", 102, 48, 70, 40, 14, kPush | WS_TABSTOP),
        control(kButton, "Small", 803, 4, 4, 60, 12, kRadio | WS_GROUP | WS_TABSTOP),
        control(kButton, "Normal", 804, 4, 18, 60, 12, kRadio),
    };
    DialogSpec texts_only;
    texts_only.style = kModal | WS_VISIBLE;
    texts_only.cx = 160, texts_only.cy = 100;
    texts_only.items = {control(kStatic, "Title", 806, 4, 4, 60, 12, WS_CHILD | WS_VISIBLE)};
    load({{1, dialog_resource(with_buttons)}, {2, dialog_resource(texts_only)}});
    auto run = [this](uint16_t dlg) {
        press(VK_RETURN, '\r');
        press('E', 'e');
        press(VK_ESCAPE, 0x1B);
        const uint32_t at = scratch(0x2E40);
        take();
        for (int guard = 0; guard < 200; ++guard) {
            if (w16_PeekMessage(at, 0, 0, 0, PM_REMOVE) && !w16_IsDialogMessage(dlg, at)) {
                w16_TranslateMessage(at);
                w16_DispatchMessage(at);
            }
        }
        return only(to(take(), dlg), {WM_COMMAND, WM_CHAR});
    };
    const uint16_t a = dialog(1);
    EXPECT_EQ(w16_wnd_focus(), item(a, 101));
    EXPECT_TRUE(
        same_sequence(run(a), {{a, WM_COMMAND, 101, item(a, 101)}, {a, WM_COMMAND, IDCANCEL, 0}}));
    w16_DestroyWindow(a);
    const uint16_t b = dialog(2);
    EXPECT_EQ(w16_wnd_focus(), b);
    EXPECT_TRUE(same_sequence(run(b), {{b, WM_COMMAND, IDOK, 0},
                                       {b, WM_CHAR, 'e', 0x00450001},  // the kit's scan code
                                       {b, WM_COMMAND, IDCANCEL, 0}}));
}

// ---- Focus bookkeeping -------------------------------------------------------------------

TEST_F(DlgTest, AHiddenDialogKeepsItsFirstTabStopForWhenItIsShown) {
    load({{1, dialog_resource(nav_dialog(0))}});
    const uint16_t dlg = dialog(1);
    const uint16_t edit = item(dlg, 11);
    EXPECT_FALSE(w16_wnd_visible(dlg));
    EXPECT_EQ(w16_wnd_focus(), 0);
    EXPECT_EQ(w16_dlg_saved_focus(dlg), edit);
    w16_ShowWindow(dlg, SW_SHOWNORMAL);
    EXPECT_EQ(w16_wnd_focus(), edit);
}

TEST_F(DlgTest, DeactivationSavesTheFocusAndActivationBringsItBack) {
    load({{1, dialog_resource(nav_dialog())}});
    register_class("Other");
    const uint16_t dlg = dialog(1);
    const uint16_t two = item(dlg, 22);
    w16_SetFocus(two);
    const uint16_t other = create("Other", WS_POPUP | WS_VISIBLE, 300, 300, 50, 50);
    w16_SetFocus(other);
    EXPECT_EQ(w16_dlg_saved_focus(dlg), two);
    w16_SetFocus(dlg);  // activation: the saved control gets the focus
    EXPECT_EQ(w16_wnd_focus(), two);
    // Hiding saves the focus too; a saved control that left the dialog is forgotten.
    w16_ShowWindow(dlg, SW_HIDE);
    EXPECT_EQ(w16_dlg_saved_focus(dlg), two);
    w16_DestroyWindow(two);
    EXPECT_EQ(w16_dlg_saved_focus(dlg), 0);
    w16_ShowWindow(dlg, SW_SHOWNORMAL);
    w16_SetFocus(dlg);
    EXPECT_EQ(w16_wnd_focus(), item(dlg, 11));  // the first tab stop
}

TEST_F(DlgTest, DisablingTheFocusedControlMovesTheFocus) {
    load({{1, dialog_resource(nav_dialog())}});
    const uint16_t dlg = dialog(1);
    const uint16_t edit = item(dlg, 11), ok = item(dlg, IDOK), cancel = item(dlg, IDCANCEL);
    // To the default button...
    w16_SetFocus(cancel);
    w16_EnableWindow(cancel, 0);
    EXPECT_EQ(w16_wnd_focus(), ok);
    // ...else the first tab stop...
    w16_EnableWindow(ok, 0);
    EXPECT_EQ(w16_wnd_focus(), edit);
    // ...else the dialog.
    for (const uint16_t h : {item(dlg, 21), item(dlg, 22), item(dlg, 23)}) w16_EnableWindow(h, 0);
    w16_EnableWindow(edit, 0);
    EXPECT_EQ(w16_wnd_focus(), dlg);
    // Outside a dialog nothing is chosen.
    EXPECT_EQ(w16_dlg_focus_successor(dlg), 0);
    EXPECT_EQ(w16_dlg_focus_successor(0), 0);
}

TEST_F(DlgTest, HostCharactersReachOnlyAVisibleEnabledDialogWithoutCancel) {
    DialogSpec text_dialog;
    text_dialog.style = kModal | WS_VISIBLE;
    text_dialog.cx = 80, text_dialog.cy = 30;
    text_dialog.items = {control(kButton, "OK", IDOK, 0, 0, 30, 12, kPush)};
    load({{1, dialog_resource(text_dialog)}, {2, dialog_resource(nav_dialog())}});
    const uint16_t plain = dialog(1);
    const uint16_t with_cancel = dialog(2);
    EXPECT_EQ(w16_dlg_post_char(plain, 'a', 0x1E0001), 0);
    EXPECT_EQ(g_ninput, 1);
    EXPECT_EQ(g_input[0].hwnd, plain);
    EXPECT_EQ(g_input[0].message, WM_CHAR);
    EXPECT_EQ(g_input[0].wparam, 'a');
    EXPECT_EQ(w16_dlg_post_char(with_cancel, 'b', 0), 1);
    EXPECT_EQ(w16_dlg_post_char(item(plain, IDOK), 'b', 0), 1);  // no dialog
    w16_EnableWindow(plain, 0);
    EXPECT_EQ(w16_dlg_post_char(plain, 'b', 0), 1);
    w16_EnableWindow(plain, 1);
    w16_ShowWindow(plain, SW_HIDE);
    EXPECT_EQ(w16_dlg_post_char(plain, 'b', 0), 1);
    EXPECT_EQ(g_ninput, 1);
    // Through the host: a character record aimed at the dialog.
    w16_ShowWindow(plain, SW_SHOWNORMAL);
    w16_queue_reset();
    HostEvent e;
    e.type = static_cast<uint16_t>(HostEventType::Char);
    e.character = static_cast<int16_t>(kHostCharFlag | 'z');
    e.x = static_cast<int16_t>(plain);
    e.buttons = 1;
    feed({e});
    take();
    pump();
    EXPECT_TRUE(same_sequence(only(to(take(), plain), {WM_CHAR}), {{plain, WM_CHAR, 'z', kAny}}));
}

}  // namespace dlg_test_cpp
