// The world's creation: the customise dialog in which the player chooses the
// four world parameters (land mass, temperature, climate, age), each row with
// its help, and the world generated for the title menu's choice (a random
// world, the Earth, or a random world of the chosen parameters).
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"

using namespace gv;

namespace seg034_1108_world_cpp {

// The four parameters, each 0, 1 or 2; 1 is the default.
constexpr int16_t kRows = 4;
constexpr int16_t kChoices = 3;
constexpr int16_t kDefaultParameter = 1;

// The dialog: accept and cancel; per row r the three choices at 803 + 4r +
// v and the row's title area 806 + 4r, which also asks for the row's help.
constexpr int16_t kWorldTemplate = 143;
constexpr int16_t kWorldFlags = 1;
constexpr int16_t kDialogOpened = 0;
constexpr int16_t kIdAccept = 101;
constexpr int16_t kIdCancel = 102;
constexpr int16_t kIdFirstChoice = 803;
constexpr int16_t kIdLastItem = 818;
constexpr int16_t kItemsPerRow = 4;
constexpr int16_t kTitleItem = 3;  // the fourth item of a row
// Return and Escape come from the dialog's key handling as the standard
// OK and Cancel commands.
constexpr int16_t kIdOk = 1;
constexpr int16_t kIdCancelKey = 2;
// The dialog's results.
constexpr int16_t kAccepted = 0;
constexpr int16_t kCancelled = 1;
constexpr int16_t kNotOpened = -1;

// The backdrop picture, read and faded in at the first colour 16.
constexpr int16_t kBackdropPicture = 140;
constexpr int16_t kFirstColor = 16;
constexpr int16_t kFadeCount = 224;

// The texts of list 153: row r's choices v at 4r + v + 1, its title at 4r + 4.
constexpr int16_t kWorldList = 153;
constexpr int16_t kTitleString = 4;
constexpr int16_t kTitleFont = 8;
constexpr int16_t kValueFont = 7;
constexpr int16_t kTitleFlags = 33;
constexpr int16_t kValueFlags = 1;
constexpr int16_t kTitleEga = 9;
constexpr int16_t kValueEga = 15;
// The selection frame: yellow, five pixels inside the chosen item; the old
// one is wiped with the picture two pixels around the item.
constexpr uint32_t kFrameColour = 0x00FFFF;
constexpr int16_t kFrameWidth = 5;
constexpr int16_t kWipeMargin = 2;

// The help notes of the rows' titles: labels of the data segment.
constexpr uint16_t kHelpLabels[kRows] = {0x2E23, 0x2E28, 0x2E34, 0x2E3C};

// Cursors.
constexpr int16_t kCursorArrow = 129;
constexpr int16_t kCursorWait = 132;
constexpr int16_t kCursorHelp = 134;

// The window procedure: the keys, and the message a title area sends when
// the mouse is over it.
constexpr uint16_t kKeyEscape = 27;
constexpr uint16_t kKeyReturn = 13;
constexpr uint16_t kMouseOverItem = 0x0401;

// The frames: the dialog's port pointer, the picture, two rectangles and the
// answers of GetDItem; the procedure's rectangle.
constexpr int16_t kDialogAt = -6;
constexpr int16_t kPictureAt = kDialogAt - int16_t{GrPort::kSize};
constexpr int16_t kRectAt = kPictureAt - int16_t{RectRecord::kSize};
constexpr int16_t kValueRectAt = kRectAt - int16_t{RectRecord::kSize};
constexpr int16_t kItemTypeAt = kValueRectAt - 2;
constexpr int16_t kItemHandleAt = kItemTypeAt - 2;
static_assert(kItemHandleAt == -88, "the frame's local bytes in game_functions.tsv");
constexpr int16_t kProcRectAt = -2 - int16_t{RectRecord::kSize};

// Sound.
constexpr int16_t kSoundStop = 1;
constexpr int16_t kSoundFlag = 1;

// The title menu's choices that make a world.
constexpr int16_t kChoiceRandomWorld = 0;
constexpr int16_t kChoiceEarth = 2;
constexpr int16_t kChoiceCustom = 3;

struct World {
    Mem<uint32_t> dialog;
    GrPort picture;
    RectRecord rect;
    RectRecord value;
    uint32_t item_type;
    uint32_t item_handle;
    uint32_t params;
    uint16_t brush;

    uint16_t window() const { return WindowPort{dialog.get()}.window(); }
    uint16_t dc() const { return WindowPort{dialog.get()}.dc(); }
    Mem<int16_t> param(int16_t r) const { return Mem<int16_t>{fp_add(params, 2 * r)}; }
};

// The colour of a row's title or value: an EGA colour, or the monochrome
// drawing colour.
int16_t row_colour(int16_t ega) {
    return g_monochromeMode != 0 ? int16_t{g_monoDrawColor.get()}
                                 : int16_t{g_egaToSystemColor[ega].get()};
}

// Item id's rectangle in the dialog.
void item_rect(const World &w, int16_t id, uint32_t rect) {
    constexpr Marks<FR_CustomizeWorldDialog> S{};
    S(40);
    call<GetDItem>(w.dialog.get(), id, w.item_type, w.item_handle, rect, int16_t{0});
}

// Row r: its title (when everything is drawn), its value on the picture, and
// the frame around the chosen item.
void draw_row(const World &w, int16_t r, bool with_title) {
    constexpr Marks<FR_CustomizeWorldDialog> S{};
    item_rect(w, i16(kIdFirstChoice + kItemsPerRow * r + kTitleItem), w.rect.addr);
    S(41);
    const int16_t middle = i16(w.rect.top() + div16(i16(w.rect.bottom() - w.rect.top()), 2));
    mem_copy(w.value.addr, w.rect.addr, RectRecord::kSize);
    w.value.top() = middle;
    w.rect.bottom() = middle;
    if (with_title) {
        S(42);
        call<SetZanFont>(kTitleFont);
        S(43);
        call<DrawIndStringInRect>(kWorldList, i16(kItemsPerRow * r + kTitleString), w.rect.addr,
                                  kTitleFlags, row_colour(kTitleEga));
    }
    S(44);
    call<SetZanFont>(kValueFont);
    S(45);
    call<CopyPortToWindow>(w.picture.addr, w.dialog.get(), w.value.addr, w.value.addr);
    S(46);
    const int16_t v = w.param(r);
    call<DrawIndStringInRect>(kWorldList, i16(v + kItemsPerRow * r + 1), w.value.addr, kValueFlags,
                              row_colour(kValueEga));
    item_rect(w, i16(kIdFirstChoice + kItemsPerRow * r + v), w.rect.addr);
    for (int16_t k = 0; k < kFrameWidth; ++k) {
        S(47);
        pascal<API_FrameRect>(w.dc(), w.rect.addr, w.brush);
        S(48);
        pascal<API_InflateRect>(w.rect.addr, int16_t{-1}, int16_t{-1});
    }
}

// The whole dialog: the picture, then every row with its title.
void draw_all(const World &w) {
    constexpr Marks<FR_CustomizeWorldDialog> S{};
    S(49);
    call<CopyPortToWindow>(w.picture.addr, w.dialog.get(), w.picture.rect().addr,
                           w.picture.rect().addr);
    S(50);
    pascal<API_InvalidateRect>(w.window(), 0u, int16_t{0});
    for (int16_t r = 0; r < kRows; ++r) draw_row(w, r, true);
}

// The item of 803..818 whose window contains the point (dialog client
// coordinates), 0 when none; with `only`, only that item counts.
int16_t item_at(uint16_t dialog, uint32_t rect, uint32_t point, int16_t only) {
    constexpr Marks<FR_CustomizeWorldWndProc> S{};
    for (int16_t id = kIdFirstChoice; id <= kIdLastItem; ++id) {
        S(20);
        pascal<API_GetWindowRect>(pascal<API_GetDlgItem>(dialog, id), rect);
        // The game held the screen rectangle against the point in the
        // dialog's client coordinates, which matched other items than the
        // one under the mouse; the rectangle is taken to the dialog's
        // coordinates first.
        S(21);
        pascal<API_ScreenToClient>(dialog, rect);
        pascal<API_ScreenToClient>(dialog, fp_add(rect, 4));
        S(22);
        if (pascal<API_PtInRect>(rect, point) != 0 && (only == 0 || id == only)) return id;
    }
    return 0;
}

}  // namespace seg034_1108_world_cpp

// 1108:01BC BeginWorldCreation: the world of the title menu's choice.
int16_t BeginWorldCreation(uint32_t site) {
    auto [f, S] = open_frame<FR_BeginWorldCreation>(site);
    using namespace seg034_1108_world_cpp;

    S(1);
    call<SetGameCursor>(kCursorWait);
    S(2);
    call<PlaySoundEffect>(kSoundStop, kSoundFlag);
    S(3);
    const int16_t choice = g_mainMenuChoice;
    if (choice == kChoiceRandomWorld || choice == kChoiceEarth || choice == kChoiceCustom) {
        if (choice != kChoiceCustom) {
            for (int16_t r = 0; r < kRows; ++r) {
                S(4);
                g_worldParams[r] = kDefaultParameter;
            }
        }
        S(5);
        call_c(at(0x1108'0216, FR_GenerateWorldMap), GenerateWorldMap,
               int16_t(choice == kChoiceEarth ? 1 : 0));
    }
    S(6);
    return ax(int16_t{1});
}

// 1108:0243 CustomizeWorldDialog: 0 when the player accepted the chosen
// parameters, 1 when cancelled, -1 when the dialog could not be opened.
int16_t CustomizeWorldDialog(uint32_t site, uint32_t params) {
    auto [f, S] = open_frame<FR_CustomizeWorldDialog>(site);
    using namespace seg034_1108_world_cpp;

    S(1);
    World w{f.local<uint32_t>(kDialogAt),
            GrPort{f.local_block(kPictureAt, GrPort::kSize).addr},
            RectRecord{f.local_block(kRectAt, RectRecord::kSize).addr},
            RectRecord{f.local_block(kValueRectAt, RectRecord::kSize).addr},
            f.local<int16_t>(kItemTypeAt).addr,
            f.local<int16_t>(kItemHandleAt).addr,
            params,
            pascal<API_CreateSolidBrush>(kFrameColour)};
    for (int16_t r = 0; r < kRows; ++r) {
        S(2);
        g_worldParams[r] = kDefaultParameter;
    }

    S(3);
    if (call_c(at(0x1108'0290, FR_GR_DialogOpen), GR_DialogOpen, kWorldTemplate, kWorldFlags,
               w.dialog.addr) != kDialogOpened) {
        // The game kept the brush it had made.
        S(4);
        pascal<API_DeleteObject>(w.brush);
        return ax(kNotOpened);
    }
    S(5);
    call<LoadPictureToPortBitmap>(kBackdropPicture, kFirstColor, w.picture.addr);
    S(6);
    pascal<API_ShowWindow>(w.window(), win16::SW_SHOW);
    S(7);
    call<SetCurrentPort>(w.dialog.get());
    S(8);
    if (g_monochromeMode == 0)
        call_c(at(0x1108'0307, FR_AnimatePaletteFromGrPort), AnimatePaletteFromGrPort,
               w.dialog.get(), w.picture.addr, kFirstColor, kFadeCount);
    S(9);
    call<SetGameCursor>(kCursorArrow);
    S(10);
    const uint32_t instance =
        pascal<API_MakeProcInstance>(FR_CustomizeWorldWndProc.address, g_hInstance.get());
    S(11);
    const int32_t old_proc =
        pascal<API_SetWindowLong>(w.window(), win16::GWL_WNDPROC, static_cast<int32_t>(instance));
    draw_all(w);

    int16_t result = kAccepted;
    for (;;) {
        S(12);
        pascal<API_ShowWindow>(pascal<API_GetDlgItem>(w.window(), kIdAccept), win16::SW_SHOW);
        S(13);
        pascal<API_ShowWindow>(pascal<API_GetDlgItem>(w.window(), kIdCancel), win16::SW_SHOW);
        S(14);
        g_customizeDlgCommand = 0;
        for (;;) {
            S(15);
            if (g_customizeDlgCommand != 0) break;
            S(16);
            if (pascal<API_PeekMessage>(g_msg.addr, 0, 0, 0, win16::PM_REMOVE) != 0) {
                S(17);
                pascal<API_IsDialogMessage>(w.window(), g_msg.addr);
            }
        }
        S(18);
        const int16_t c = g_customizeDlgCommand;
        // Return and Escape arrive as the dialog's standard commands; the
        // game took them for a row of the table (Escape wrote a parameter
        // far before the four). They accept and cancel; any other command
        // but the rows' is not the dialog's.
        if (c == kIdAccept || c == kIdOk) break;
        if (c == kIdCancel || c == kIdCancelKey) {
            result = kCancelled;
            break;
        }
        if (c < kIdFirstChoice || c > kIdLastItem) continue;
        const int16_t k = i16(c - kIdFirstChoice);
        const int16_t row = div16(k, kItemsPerRow);
        const int16_t s = mod16(k, kItemsPerRow);
        S(19);
        if (s == kTitleItem) {
            S(20);
            call<ShowHelpNote>(ds(kHelpLabels[row]));
            S(21);
            call<SetCurrentPort>(w.dialog.get());
            draw_all(w);
        } else {
            item_rect(w, i16(kIdFirstChoice + kItemsPerRow * row + w.param(row)), w.rect.addr);
            S(22);
            pascal<API_InflateRect>(w.rect.addr, kWipeMargin, kWipeMargin);
            S(23);
            call<CopyPortToWindow>(w.picture.addr, w.dialog.get(), w.rect.addr, w.rect.addr);
            S(24);
            w.param(row) = s;
            draw_row(w, row, false);
        }
    }

    S(25);
    pascal<API_SetWindowLong>(w.window(), win16::GWL_WNDPROC, old_proc);
    S(26);
    pascal<API_FreeProcInstance>(instance);
    S(27);
    pascal<API_DeleteObject>(w.brush);
    S(28);
    call<SetGameCursor>(kCursorWait);
    S(29);
    call<GR_PortClose>(w.picture.addr);
    S(30);
    call<GR_DialogClose>(w.dialog.get());
    return ax(result);
}

// 1108:0705 CustomizeWorldWndProc: the customise dialog's procedure while
// it runs: the keys, the commands, the presses and releases on the items
// and the help cursor over the rows' titles.
uint32_t CustomizeWorldWndProc(uint32_t site, uint16_t hwnd, uint16_t message, uint16_t wparam,
                               uint32_t lparam) {
    auto [f, S] = open_frame<FR_CustomizeWorldWndProc>(site);
    using namespace seg034_1108_world_cpp;
    const uint32_t rect = f.local_block(kProcRectAt, RectRecord::kSize).addr;

    switch (message) {
        case win16::WM_CHAR:
            S(1);
            if (wparam == kKeyEscape) {
                S(2);
                pascal<API_SendMessage>(hwnd, win16::WM_COMMAND, u16(kIdCancel), 0);
            } else if (wparam == kKeyReturn) {
                S(3);
                pascal<API_SendMessage>(hwnd, win16::WM_COMMAND, u16(kIdAccept), 0);
            } else {
                S(4);
                call<EnqueueKey>(i16(wparam));
            }
            return dxax(uint32_t{0});
        case win16::WM_COMMAND:
            S(5);
            g_customizeDlgCommand = i16(wparam);
            return dxax(uint32_t{0});
        case win16::WM_MOUSEMOVE:
            S(6);
            if (g_customizeHelpCursor != 0) {
                S(7);
                call<SetGameCursor>(kCursorArrow);
                g_customizeHelpCursor = 0;
            }
            return dxax(uint32_t{0});
        case win16::WM_LBUTTONDOWN:
            S(8);
            g_customizePressedItem = 0;
            g_customizePressedItem = item_at(hwnd, rect, lparam, 0);
            return dxax(uint32_t{0});
        case win16::WM_LBUTTONUP: {
            S(9);
            const int16_t pressed = g_customizePressedItem;
            if (pressed != 0) {
                const int16_t released = item_at(hwnd, rect, lparam, pressed);
                if (released != 0) g_customizeDlgCommand = released;
            }
            S(10);
            g_customizePressedItem = 0;
            return dxax(uint32_t{0});
        }
        case kMouseOverItem:
            S(11);
            if (g_customizeHelpCursor == 0 && i16(wparam) >= kIdFirstChoice &&
                i16(wparam) <= kIdLastItem &&
                mod16(i16(wparam - kIdFirstChoice), kItemsPerRow) == kTitleItem) {
                S(12);
                call<SetGameCursor>(kCursorHelp);
                g_customizeHelpCursor = 1;
            }
            return dxax(uint32_t{0});
        default:
            break;
    }
    S(13);
    return dxax(static_cast<uint32_t>(pascal<API_DefDlgProc>(hwnd, message, wparam, lparam)));
}
