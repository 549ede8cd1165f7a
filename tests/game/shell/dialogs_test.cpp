// The game's dialogs: opened from their templates as window ports (the fixed
// 512 x 320 client, the template numbers taken as pixels elsewhere), the
// stack of open dialogs and its limits, the procedures every game dialog runs
// on, item texts, the error box's styles, the save-as dialog's answer, and
// window ports placed on the desktop.
#include <cstdint>
#include <string>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/headless/headless.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/kernel/kernel_global.h"
#include "platform/w16/user/user_dlg.h"
#include "platform/w16/user/user_msg.h"
#include "platform/w16/user/user_msgbox.h"
#include "platform/w16/user/user_wnd.h"
#include "tests/game/dialog_kit.h"
#include "tests/game/map/side_windows_env.h"
#include "tests/game/tile_kit.h"

using namespace gv;

namespace {

constexpr uint32_t kWsPopupVisible = 0x90000000;

W16Rect window_rect(uint16_t hwnd) {
    W16Rect r;
    w16_wnd_window_rect(hwnd, &r);
    return r;
}

class DialogsTest : public DialogKit {
  protected:
    void SetUp() override {
        DialogKit::SetUp();
        prepare_dialogs();
        out = block(4);
    }
    // GR_DialogOpen: 0 done, 1 failed; the port through out.
    int16_t open(int16_t id, int16_t flags = 0) {
        return call_c(kSite, GR_DialogOpen, id, flags, out);
    }
    uint32_t port() const { return mem_rd32(out); }
    static void close(uint32_t p) { call_c(kSite, GR_DialogClose, p); }
    // A visible window of the game's dialog class standing for the map
    // window, with the map's and the side windows' data blocks, hidden.
    static uint16_t make_map_window() {
        const uint16_t w = w16_CreateWindow(dialog_class_name(), text("Map"), kWsPopupVisible, 0, 0,
                                            640, 480, 0, 0, g_hInstance, 0);
        g_mapWindowPort.window() = w;
        open_hidden_map_windows();
        return w;
    }
    // The sixteen frame shapes as tiles of 16 x 16 pixels, shape i all of
    // colour i + 1.
    static void make_frame_tiles() {
        for (int i = 0; i < 16; ++i)
            g_windowFrameShapes[i] = new_tile(make_pixels(16, 16, [i](int, int) { return i + 1; }));
    }
    uint32_t out = 0;
};

TEST_F(DialogsTest, TheGenericTemplateGetsAClientOfExactly512By320) {
    ASSERT_EQ(open(148), 0);
    const WindowPort p{port()};
    const uint16_t hwnd = p.window();
    ASSERT_TRUE(w16_wnd_exists(hwnd));
    // Of the game's dialog class, as every game template names it.
    EXPECT_TRUE(w16_wnd_class_is(hwnd, facts().str("dialogs.class").c_str()));
    const uint32_t client = block(8);
    w16_GetClientRect(hwnd, client);
    EXPECT_EQ(RectRecord{client}.right(), 512);
    EXPECT_EQ(RectRecord{client}.bottom(), 320);
    EXPECT_EQ(g_dialogFixedSizeRequest, 0);
    // The port: the window rectangle as placed, the master palette, a fresh
    // all-black palette table, the procedure instance; current and on top.
    const W16Rect w = window_rect(hwnd);
    EXPECT_EQ(p.rect().left(), w.left);
    EXPECT_EQ(p.rect().bottom(), w.bottom);
    EXPECT_EQ(p.palette(), g_hGodPalette);
    EXPECT_NE(p.dialogProc(), 0u);
    EXPECT_NE(p.dc(), 0);
    ASSERT_NE(p.paletteTable(), 0);
    const uint32_t cells = w16_GlobalLock(p.paletteTable());
    for (uint32_t k = 0; k < 944; ++k) ASSERT_EQ(mem_rd8(cells + k), 0) << k;
    EXPECT_EQ(g_graf, port());
    EXPECT_EQ(g_currentDialogPort, port());
    EXPECT_EQ(g_dialogDepth, 1);
    EXPECT_EQ(g_dialogPortStack[0], port());
    EXPECT_EQ(cpu.ax, 0);
}

TEST_F(DialogsTest, OtherTemplatesTakeTheirNumbersAsPixels) {
    // Where the dialog manager alone puts the template, in pixels of two to
    // a dialog unit; the game halves it back.
    const uint16_t plain = w16_CreateDialog(g_hInstance, 135, 0, FR_DlgProc.address);
    ASSERT_NE(plain, 0);
    const W16Rect made = window_rect(plain);
    w16_DestroyWindow(plain);
    ASSERT_EQ(open(135, 0x41), 0);
    const uint16_t hwnd = WindowPort{port()}.window();
    const W16Rect r = window_rect(hwnd);
    EXPECT_EQ(r.right - r.left, made.right / 2 - made.left / 2);
    EXPECT_EQ(r.bottom - r.top, made.bottom / 2 - made.top / 2);
    // Flags 0x41: centred on the desktop and shown.
    EXPECT_EQ(r.left + r.right, 640 - ((640 - (r.right - r.left)) & 1));
    EXPECT_TRUE(w16_wnd_visible(hwnd));
    // Items 101 to 110 carry the game's font 16.
    const uint16_t ok = w16_GetDlgItem(hwnd, 101);
    ASSERT_NE(ok, 0);
    EXPECT_EQ(w16_send(ok, WM_GETFONT, 0, 0), g_zanFonts[16].get());
}

TEST_F(DialogsTest, NestedDialogsCloseBackToTheOuterOneAndRedrawTheMap) {
    const uint16_t map = make_map_window();
    ASSERT_EQ(open(135), 0);
    const uint32_t outer = port();
    ASSERT_EQ(open(136), 0);
    const uint32_t inner = port();
    EXPECT_EQ(w16_GetParent(WindowPort{inner}.window()), WindowPort{outer}.window());
    EXPECT_EQ(w16_GetParent(WindowPort{outer}.window()), map);
    EXPECT_EQ(g_dialogDepth, 2);

    const uint16_t inner_window = WindowPort{inner}.window();
    close(inner);
    EXPECT_FALSE(w16_wnd_exists(inner_window));
    EXPECT_EQ(g_currentDialogPort, outer);
    EXPECT_EQ(g_dialogDepth, 1);
    EXPECT_EQ(g_graf, 0u);  // the closed dialog was the current port
    ASSERT_EQ(calls().back().name, "RestoreMapAfterDialog");
    EXPECT_EQ(calls().back().args[0], g_mapWindowPort.addr);

    close(outer);
    EXPECT_EQ(g_currentDialogPort, 0u);
    EXPECT_EQ(g_dialogDepth, 0);
}

TEST_F(DialogsTest, WithoutAMapWindowNothingIsRedrawn) {
    ASSERT_EQ(open(135), 0);
    close(port());
    for (const GameCall &c : calls()) EXPECT_NE(c.name, "RestoreMapAfterDialog");
}

TEST_F(DialogsTest, AMissingTemplateFailsAndChangesNothing) {
    mem_wr32(out, 0x12345678);
    EXPECT_EQ(open(4321), 1);
    EXPECT_EQ(mem_rd32(out), 0x12345678u);
    EXPECT_EQ(g_dialogDepth, 0);
    EXPECT_EQ(g_currentDialogPort, 0u);
}

// The stack's limits stop the program instead of overwriting the counter or
// the cached palette next to the stack, and a port that cannot be had stops
// it instead of being written through a null pointer.
TEST_F(DialogsTest, TheStackLimitsAndAMissingPortStopTheProgram) {
    for (int i = 0; i < 10; ++i) ASSERT_EQ(open(135), 0) << i;
    const HostStopped s = EXPECT_FAULT(open(135), 8);
    EXPECT_NE(s.text.find("dialog stack full"), std::string::npos) << s.text;
    EXPECT_EQ(g_dialogDepth, 10);
}

TEST_F(DialogsTest, ClosingWithNothingOpenStopsTheProgram) {
    ASSERT_EQ(open(135), 0);
    close(port());
    // A port that is not open (its window gone) closed once more.
    const uint32_t stray = block(WindowPort::kSize);
    g_cachedGamePalette = 0x2C;
    const HostStopped s = EXPECT_FAULT(close(stray), 8);
    EXPECT_NE(s.text.find("dialog stack empty"), std::string::npos) << s.text;
    EXPECT_EQ(g_cachedGamePalette, 0x2C);
    EXPECT_EQ(g_dialogDepth, 0);
}

TEST_F(DialogsTest, APortThatCannotBeHadStopsTheProgram) {
    // Global memory runs out: every selector of the emulated machine taken.
    int blocks = 0;
    while (w16_GlobalAlloc(0x42, 16) != 0) ASSERT_LT(++blocks, 100000);
    const HostStopped s = EXPECT_FAULT(open(135), 8);
    EXPECT_NE(s.text.find("24-byte window port"), std::string::npos) << s.text;
    EXPECT_EQ(mem_rd32(out), 0u);
}

TEST_F(DialogsTest, TheDialogProcedureAnswersAndSetsTheResult) {
    ASSERT_EQ(open(135), 0);
    const uint16_t hwnd = WindowPort{port()}.window();
    g_hGrayBrush = 0x4321;
    struct Case {
        uint16_t message, wparam;
        uint32_t want;
        int16_t result;  // g_dialogResult afterwards (set to 7 before)
    };
    const Case cases[] = {
        {WM_INITDIALOG, 0, 1, 7}, {WM_COMMAND, 101, 1, 1}, {WM_COMMAND, 102, 1, -1},
        {WM_COMMAND, 13, 0, 1},   {WM_COMMAND, 103, 0, 7}, {WM_CHAR, 13, 0, 1},
        {WM_CHAR, 'a', 0, 7},     {WM_PAINT, 0, 0, 7},     {WM_DESTROY, 0, 0, 7},
    };
    for (const Case &c : cases) {
        g_dialogResult = 7;
        EXPECT_EQ(call_pascal(kSite, DlgProc, hwnd, c.message, c.wparam, 0u), c.want)
            << c.message << " " << c.wparam;
        EXPECT_EQ(g_dialogResult, c.result) << c.message << " " << c.wparam;
    }
    // WM_CTLCOLOR: the gray brush, dark text on gray, opaque.
    const uint16_t dc = w16_GetDC(hwnd);
    EXPECT_EQ(call_pascal(kSite, DlgProc, hwnd, WM_CTLCOLOR, dc, 0u), 0x4321u);
    EXPECT_EQ(w16_GetTextColor(dc), 0x202020u);
    EXPECT_EQ(w16_GetBkColor(dc), 0xC0C0C0u);
    EXPECT_EQ(w16_GetBkMode(dc), 2);
}

TEST_F(DialogsTest, TheDialogClassRecordsLeftButtonPressesAndReleases) {
    ASSERT_EQ(open(135), 0);
    const uint16_t hwnd = WindowPort{port()}.window();
    struct Case {
        uint16_t message;
        int16_t down;
    };
    for (const Case c : {Case{WM_LBUTTONDOWN, 1}, Case{WM_LBUTTONUP, 0}}) {
        g_mouseAnyButtonDown = 5;
        g_mouseButtonDown = 5;
        EXPECT_EQ(call_pascal(kSite, ZanDialogProc, hwnd, c.message, 1, 0x0022'0105u), 0u);
        EXPECT_EQ(g_mouseX, 0x0105);
        EXPECT_EQ(g_mouseY, 0x0022);
        EXPECT_EQ(g_mouseHwnd, hwnd);
        EXPECT_EQ(g_mouseAnyButtonDown, c.down);
        EXPECT_EQ(g_mouseButtonDown, c.down);
    }
    // Anything else is the dialog manager's.
    g_dialogResult = 0;
    call_pascal(kSite, ZanDialogProc, hwnd, WM_COMMAND, 102, 0u);
    EXPECT_EQ(g_dialogResult, -1);
}

TEST_F(DialogsTest, TheErrorBoxTakesItsIconFromTheFirstCharacter) {
    struct Case {
        const char *text;
        const char *shown;
        uint16_t icon;
    };
    const Case cases[] = {{"?Quit now", "Quit now", MB_ICONQUESTION},
                          {"*Disk full", "Disk full", MB_ICONHAND},
                          {"!Careful", "Careful", MB_ICONEXCLAMATION},
                          {"Plain words", "Plain words", 0},
                          {"#1 shown whole", "#1 shown whole", 0}};
    for (const Case &c : cases) {
        boxes().clear();
        EXPECT_EQ(call_c(kSite, ShowErrorMessage, text(c.text), 0u), IDOK) << c.text;
        ASSERT_EQ(boxes().size(), 1u) << c.text;
        EXPECT_EQ(boxes()[0].text, c.shown);
        EXPECT_EQ(boxes()[0].icon, c.icon) << c.text;
        EXPECT_EQ(boxes()[0].caption, facts().str("dialogs.error_caption"));
    }
}

TEST_F(DialogsTest, ItemTextsComeFromTheTextAndGoBackOut) {
    ASSERT_EQ(open(135), 0);
    const uint32_t p = port();
    const uint32_t got = block(256);
    // A given text; none (empty); a string of a list.
    call_c(kSite, SetDialogItemText, p, 102, 0, 0, text("Harbour built"));
    call_c(kSite, GetDialogItemText, p, 102, got);
    EXPECT_EQ(read_text(got), "Harbour built");
    call_c(kSite, SetDialogItemText, p, 102, 0, 0, 0u);
    call_c(kSite, GetDialogItemText, p, 102, got);
    EXPECT_EQ(read_text(got), "");
    add_string_lists({{151, {"First", "Second", "List 151/3"}}});
    call_c(kSite, SetDialogItemText, p, 102, 151, 3, text("not this"));
    call_c(kSite, GetDialogItemText, p, 102, got);
    EXPECT_EQ(read_text(got), "List 151/3");
}

TEST_F(DialogsTest, TheSaveDialogAnswersZeroWhenAFileWasChosen) {
    make_map_window();
    watch(FR_ChooseFileToSave, {2, 4, 4, 4});
    for (const bool chosen : {true, false}) {
        if (chosen) headless_push_file_choice("ZAN0.SAV");
        const int16_t r =
            call_c(kSite, ShowSaveFileDialog, block(266), text("Save as"), text("ZAN0.SAV"));
        EXPECT_EQ(r, chosen ? 0 : 1);
        EXPECT_EQ(calls().back().args[0], g_mapWindowPort.window().get());
    }
}

TEST_F(DialogsTest, PortsArePlacedOnTheDesktopAtAPointOrCentred) {
    ASSERT_EQ(open(135), 0);
    const WindowPort p{port()};
    const W16Rect before = window_rect(p.window());
    const int16_t w = static_cast<int16_t>(before.right - before.left);
    const int16_t h = static_cast<int16_t>(before.bottom - before.top);
    struct Case {
        int16_t x, y;
        int16_t left, top;
    };
    const Case cases[] = {
        {0, 0, static_cast<int16_t>((640 - w) >> 1), static_cast<int16_t>((480 - h) >> 1)},
        {10, 0, 10, static_cast<int16_t>((480 - h) >> 1)},
        {0, 7, static_cast<int16_t>((640 - w) >> 1), 7},
        {33, 44, 33, 44}};
    for (const Case &c : cases) {
        call_c(kSite, MoveWindowPortTo, port(), c.x, c.y);
        const W16Rect r = window_rect(p.window());
        EXPECT_EQ(r.left, c.left) << c.x << " " << c.y;
        EXPECT_EQ(r.top, c.top) << c.x << " " << c.y;
        EXPECT_EQ(r.right - r.left, w);
        EXPECT_EQ(r.bottom - r.top, h);
        EXPECT_EQ(p.rect().left(), r.left);
        EXPECT_EQ(p.rect().bottom(), r.bottom);
    }
    call_c(kSite, MoveWindowPortTo, port(), 5, 5);
    call_c(kSite, CenterWindowPortOnScreen, port());
    EXPECT_EQ(window_rect(p.window()).left, (640 - w) >> 1);
}

TEST_F(DialogsTest, TheFrameTilesGoAlongTheEdgesAndTheStripsToTheWindow) {
    make_map_window();
    ASSERT_EQ(open(148), 0);
    const uint32_t p = port();
    // A client of 72 x 50: three edge tiles fit across but two are drawn
    // (16 to 16 (72 / 16 - 2)), one down; the corners; then four strips.
    w16_MoveWindow(WindowPort{p}.window(), 0, 0, 72, 50, 0);
    make_frame_tiles();
    g_shapeTransparentColor = 0xFE;
    // An off-screen port of the client's size.
    const uint32_t grport = block(GrPort::kSize);
    const uint32_t client = block(8);
    RectRecord{client}.right() = 72;
    RectRecord{client}.bottom() = 50;
    call_c(kSite, GR_PortOpen, grport, client, WindowPort{p}.paletteTable().get(), 0u);
    draws().clear();
    const size_t first = calls().size();
    call_c(kSite, DrawWindowFrameTiles, p, grport);
    struct Tile {
        uint32_t tile;
        int16_t x, y;
    };
    // Which shape, where.
    const Tile want_shapes[] = {{4, 16, 34}, {6, 16, 0}, {4, 32, 34}, {6, 32, 0}, {5, 56, 16},
                                {7, 0, 16},  {0, 0, 0},  {1, 56, 0},  {2, 0, 34}, {3, 56, 34}};
    std::vector<Tile> want;
    for (const Tile &t : want_shapes) want.push_back({g_windowFrameShapes[t.tile], t.x, t.y});
    std::vector<Tile> got;
    for (size_t i = first; i < calls().size(); ++i) {
        const GameCall &c = calls()[i];
        if (c.name != "DrawTile") continue;
        EXPECT_EQ(c.args[1], grport);
        EXPECT_EQ(c.args[4], 0xFEu);
        got.push_back(
            {c.args[0], static_cast<int16_t>(c.args[2]), static_cast<int16_t>(c.args[3])});
    }
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].tile, want[i].tile) << i;
        EXPECT_EQ(got[i].x, want[i].x) << i;
        EXPECT_EQ(got[i].y, want[i].y) << i;
    }
    // The four strips reach the window: right, left, top, bottom.
    std::vector<std::vector<int16_t>> strips;
    for (const DrawOp &d : draws())
        if (d.op == kDrawOpBitBlt && d.screen)
            strips.push_back({d.rect.left, d.rect.top, d.rect.right, d.rect.bottom});
    const std::vector<std::vector<int16_t>> want_strips = {
        {56, 0, 72, 50}, {0, 0, 16, 50}, {0, 0, 72, 16}, {0, 34, 72, 50}};
    EXPECT_EQ(strips, want_strips);
}

TEST_F(DialogsTest, TheFrameIsDrawnInAnOffScreenPortOfTheClientsSize) {
    ASSERT_EQ(open(148), 0);
    const uint32_t p = port();
    make_frame_tiles();
    g_graf = 0;
    draws().clear();
    const size_t first = calls().size();
    call_c(kSite, DrawWindowFrame, p, 0);
    // Every tile of the 512 x 320 client's frame goes to one off-screen port
    // kept in the frame of the call: 30 edge tiles across twice, 18 down
    // twice and the four corners.
    size_t tiles = 0;
    uint32_t local = 0;
    for (size_t i = first; i < calls().size(); ++i) {
        if (calls()[i].name != "DrawTile") continue;
        if (local == 0) local = calls()[i].args[1];
        EXPECT_EQ(calls()[i].args[1], local);
        ++tiles;
    }
    EXPECT_EQ(tiles, 2u * 30 + 2u * 18 + 4);
    EXPECT_EQ(vm_sel(local), kSelDgroup);
    size_t strips = 0;
    for (const DrawOp &d : draws())
        if (d.op == kDrawOpBitBlt && d.screen) ++strips;
    EXPECT_EQ(strips, 4u);
    EXPECT_EQ(g_graf, p) << "the dialog is the current port again";
}

// A caller's one-shot request gives the next dialog a client of exactly 512
// x 320 even when the template has a caption and a border: the window is
// bigger than the client by exactly the frame's share. The request is spent;
// the dialog after it is laid out from its template again.
TEST_F(DialogsTest, ACallersRequestGivesAFramedDialogTheFixedClientOnce) {
    // The frame's share, and where the dialog manager alone puts the items,
    // in the client's pixels.
    const uint16_t plain = w16_CreateDialog(g_hInstance, 135, 0, FR_DlgProc.address);
    ASSERT_NE(plain, 0);
    const W16Rect frame_made = window_rect(plain);
    const uint32_t plain_client = block(8);
    w16_GetClientRect(plain, plain_client);
    const int16_t frame_w =
        static_cast<int16_t>(frame_made.right - frame_made.left - RectRecord{plain_client}.right());
    const int16_t frame_h = static_cast<int16_t>(frame_made.bottom - frame_made.top -
                                                 RectRecord{plain_client}.bottom());
    ASSERT_GT(frame_h, 0) << "a caption above the client";
    const uint32_t plain_port = block(WindowPort::kSize);
    WindowPort{plain_port}.window() = plain;
    const uint32_t item = block(2);
    auto item_rect = [&](uint32_t p, int16_t id) {
        const uint32_t r = block(8);
        call_c(kSite, GetDItem, p, id, 0u, item, r, int16_t{0});
        EXPECT_NE(mem_rd16(item), 0) << id;
        return W16Rect{RectRecord{r}.left(), RectRecord{r}.top(), RectRecord{r}.right(),
                       RectRecord{r}.bottom()};
    };
    const W16Rect ok_made = item_rect(plain_port, 101);
    w16_DestroyWindow(plain);

    g_dialogFixedSizeRequest = 1;
    g_dialogFixedWidth = 512;
    g_dialogFixedHeight = 320;
    ASSERT_EQ(open(135), 0);
    const uint32_t p = port();
    const uint16_t hwnd = WindowPort{p}.window();
    const uint32_t client = block(8);
    w16_GetClientRect(hwnd, client);
    EXPECT_EQ(RectRecord{client}.right(), 512);
    EXPECT_EQ(RectRecord{client}.bottom(), 320);
    const W16Rect w = window_rect(hwnd);
    EXPECT_EQ(w.right - w.left, 512 + frame_w);
    EXPECT_EQ(w.bottom - w.top, 320 + frame_h);
    EXPECT_EQ(g_dialogFixedSizeRequest, 0);
    // The items are still moved to their template numbers taken as pixels.
    const W16Rect ok = item_rect(p, 101);
    EXPECT_EQ(
        ok, (W16Rect{static_cast<int16_t>(ok_made.left / 2), static_cast<int16_t>(ok_made.top / 2),
                     static_cast<int16_t>(ok_made.right / 2),
                     static_cast<int16_t>(ok_made.bottom / 2)}));

    // The next one is laid out from its template: half the dialog manager's
    // size.
    ASSERT_EQ(open(135), 0);
    const W16Rect again = window_rect(WindowPort{port()}.window());
    EXPECT_EQ(again.right - again.left, frame_made.right / 2 - frame_made.left / 2);
    EXPECT_EQ(again.bottom - again.top, frame_made.bottom / 2 - frame_made.top / 2);
}

// Messages reach a game dialog as the dialog manager delivers them: through
// the window procedure of the game's dialog class, which keeps the mouse
// clicks and hands the rest to the dialog manager, and so to the dialog
// procedure instance the opening made; Return there is the OK button.
TEST_F(DialogsTest, ADialogsMessagesGoThroughItsClassAndItsDialogProcedure) {
    ASSERT_EQ(open(135, 0x40), 0);
    const uint16_t hwnd = WindowPort{port()}.window();
    g_mouseButtonDown = 0;
    EXPECT_EQ(w16_SendMessage(hwnd, WM_LBUTTONDOWN, 1, 0x0031'0042), 0);
    EXPECT_EQ(g_mouseX, 0x42);
    EXPECT_EQ(g_mouseY, 0x31);
    EXPECT_EQ(g_mouseHwnd, hwnd);
    EXPECT_EQ(g_mouseButtonDown, 1);
    w16_SendMessage(hwnd, WM_LBUTTONUP, 0, 0x0032'0043);
    EXPECT_EQ(g_mouseButtonDown, 0);
    EXPECT_EQ(g_mouseAnyButtonDown, 0);

    struct Case {
        uint16_t message, wparam;
        int16_t result;  // g_dialogResult afterwards (0 before)
    };
    const Case cases[] = {
        {WM_CHAR, 13, 1}, {WM_CHAR, 'x', 0}, {WM_COMMAND, 102, -1}, {WM_COMMAND, 101, 1}};
    for (const Case &c : cases) {
        g_dialogResult = 0;
        w16_SendMessage(hwnd, c.message, c.wparam, 0);
        EXPECT_EQ(g_dialogResult, c.result) << c.message << " " << c.wparam;
    }
}

// Pixels go back to dialog units with the dialog manager's base units of 8 x
// 16, each coordinate divided truncating toward zero, also below zero, and in
// place when source and destination are one rectangle.
TEST_F(DialogsTest, PixelsGoBackToDialogUnitsTruncatingTowardZero) {
    struct Case {
        W16Rect pixels, units;
    };
    const Case cases[] = {{{-3, -5, 7, 9}, {-1, -2, 3, 4}},
                          {{-17, -33, -1, -15}, {-8, -16, 0, -7}},
                          {{640, 480, 1279, 961}, {320, 240, 639, 480}}};
    for (const Case &c : cases) {
        const uint32_t from = block(8);
        RectRecord{from}.left() = c.pixels.left;
        RectRecord{from}.top() = c.pixels.top;
        RectRecord{from}.right() = c.pixels.right;
        RectRecord{from}.bottom() = c.pixels.bottom;
        const uint32_t to = block(8);
        call_c(kSite, PixelsToDialogUnits, from, to);
        EXPECT_EQ(RectRecord{to}.left(), c.units.left) << c.pixels.left;
        EXPECT_EQ(RectRecord{to}.top(), c.units.top) << c.pixels.top;
        EXPECT_EQ(RectRecord{to}.right(), c.units.right) << c.pixels.right;
        EXPECT_EQ(RectRecord{to}.bottom(), c.units.bottom) << c.pixels.bottom;
        EXPECT_EQ(RectRecord{from}.left(), c.pixels.left) << "the source stays";
        call_c(kSite, PixelsToDialogUnits, from, from);
        EXPECT_EQ(RectRecord{from}.top(), c.units.top) << "in place";
        EXPECT_EQ(RectRecord{from}.right(), c.units.right) << "in place";
    }
}

}  // namespace
