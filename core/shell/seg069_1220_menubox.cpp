// The menu box: a title and '_'-separated choices laid out in a game dialog
// (the title as a wrapped text box, each choice as a radio control, an
// optional picture with its caption at the left), the dialog subclassed for
// the keys and clicks of the choices, a modal loop of its own until the first
// or second button ends it, and the one-shot options set back to rest.
#include "core/draw_port.h"
#include "core/gen/seg/diplomacy/seg045_1160.h"
#include "core/gen/seg/reports/seg004_1018.h"
#include "core/gen/seg/reports/seg014_1068.h"
#include "core/gen/seg/shell/seg002_1008.h"
#include "core/gen/seg/shell/seg012_1058.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg027_10D0.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/shell/seg043_1150.h"
#include "core/gen/seg/shell/seg062_11E8.h"
#include "core/gen/seg/shell/seg065_1200.h"
#include "core/gen/seg/shell/seg069_1220.h"
#include "core/gen/seg/units/seg063_11F0.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"

using namespace gv;

namespace {

// The dialog items every menu-box dialog has, and the controls MenuZ makes.
constexpr int16_t kMenuIdOk = 101;
constexpr int16_t kMenuIdSecond = 102;
constexpr int16_t kMenuIdTitleArea = 103;
constexpr int16_t kMenuIdChoiceTemplate = 104;
constexpr int16_t kMenuIdTitle = 400;
constexpr int16_t kMenuIdFirstChoice = 500;
constexpr int16_t kMenuIdLastMarkable = 520;  // choices 21..23 are never marked
constexpr int16_t kMenuMaxChoices = 24;
// A choice past the sixteenth has no mask bit, so menu_choice_disabled reports it as enabled
// whatever the mask holds.
constexpr int16_t kMenuMaskedChoices = 16;  // g_menuDisabledMask has a bit for 0..15
constexpr uint32_t kMenuTitleStyle = win16::WS_CHILD | win16::WS_VISIBLE;
constexpr uint32_t kMenuChoiceStyle = win16::WS_CHILD | win16::WS_VISIBLE | win16::WS_TABSTOP;

// Texts of the data segment.
constexpr uint16_t kMenuTraceName = 0x4A2B;
constexpr uint16_t kMenuNoTimerText = 0x4A41;
constexpr uint16_t kMenuTitleClass = 0x4A61;
constexpr uint16_t kMenuEmptyText = 0x4A6E;
constexpr uint16_t kMenuChoiceClass = 0x4A6F;

// The menu box's timer: it animates a speaking leader.
constexpr uint16_t kMenuTimerId = 2;
constexpr uint16_t kMenuTimerMs = 100;
constexpr int16_t kMenuCursor = 129;
constexpr int16_t kMenuLeaderTextHeight = 12;
constexpr int16_t kMenuNoMood = -1;
constexpr int16_t kMenuFontSize = 14;
constexpr int16_t kMenuColumnGap = 10;
constexpr int16_t kMenuCaptionTop = 2;
constexpr int16_t kMenuDrawFlags = 2;
constexpr int16_t kMenuSunkenInset = 3;
constexpr int16_t kMenuMaxColumnsOfOne = 15;  // more choices than this take two columns

// Pictures: 0..2 strips of the report pictures, 3..6 advisor portraits.
constexpr int16_t kMenuNoPicture = -1;
constexpr int16_t kMenuLastStrip = 2;
constexpr int16_t kMenuLastPortrait = 6;
constexpr int16_t kMenuStripWidth = 81;
constexpr int16_t kMenuStripHeight = 116;
constexpr int16_t kMenuPortraitWidth = 59;
constexpr int16_t kMenuPortraitHeight = 102;
constexpr int16_t kMenuPortraitAt = 3;
constexpr int16_t kMenuPaletteFirst = 72;
constexpr int16_t kMenuPaletteCount = 80;

// The one-shot options' values at rest.
constexpr int16_t kRestFontId = 216;
constexpr int16_t kRestInitialSelection = -1;
constexpr int16_t kRestPicture = -1;
constexpr int16_t kRestMenuMode = 0;
constexpr int16_t kRestColumns = 1;
constexpr int16_t kRestSunken = 0;
constexpr int16_t kRestMinTitleWidth = 150;

// The colours of the subclass's paint and control colours.
constexpr uint32_t kMenuTextColour = 0x202020;
constexpr uint32_t kMenuDisabledColour = 0x808080;
constexpr uint32_t kMenuControlBk = 0xC0C0C0;
constexpr uint32_t kMenuPaintBk = 0x000000;

constexpr uint8_t kMenuSeparator = '_';
constexpr uint16_t kMenuReturn = 13;
constexpr uint16_t kMenuDown = '2';
constexpr uint16_t kMenuUp = '8';

// MenuZ's frame: the text copy, the choice pointers and the records handed
// to Windows and to the game's routines.
constexpr uint16_t kMenuTextRoom = 512;
// Each constant is the offset of the low end of its block: the previous offset less the block's
// own size. The text copy runs from -514, the 24 four-byte choice pointers from -610, widest sits
// at -612, and so on down to the saved port at -790. Inserting or resizing a block moves every one
// after it.
constexpr int16_t kMzText = -2 - static_cast<int16_t>(kMenuTextRoom);
constexpr int16_t kMzPointers = kMzText - 4 * kMenuMaxChoices;
constexpr int16_t kMzWidest = kMzPointers - 2;
constexpr int16_t kMzTextMetric = kMzWidest - 32;
constexpr int16_t kMzTemplate = kMzTextMetric - 8;
constexpr int16_t kMzTitleArea = kMzTemplate - 8;
constexpr int16_t kMzChoice = kMzTitleArea - 8;
constexpr int16_t kMzItem = kMzChoice - 2;
constexpr int16_t kMzItemType = kMzItem - 4;
constexpr int16_t kMzTitleDelta = kMzItemType - 2;
constexpr int16_t kMzPicturePort = kMzTitleDelta - 62;
constexpr int16_t kMzPortraitRect = kMzPicturePort - 8;
constexpr int16_t kMzSource = kMzPortraitRect - 8;
constexpr int16_t kMzDest = kMzSource - 8;
constexpr int16_t kMzCaption = kMzDest - 8;
constexpr int16_t kMzButton = kMzCaption - 8;
constexpr int16_t kMzClient = kMzButton - 8;
constexpr int16_t kMzSavedPort = kMzClient - 4;
// The two bytes just below the frame base belong to no local, so they are taken off: 790 - 2 =
// 788.
constexpr uint16_t kMenuZLocalBytes = static_cast<uint16_t>(-2 - kMzSavedPort);
// The subclass's frame.
constexpr int16_t kMsPaint = -2 - int16_t{PaintStructRecord::kSize};
constexpr int16_t kMsFirstChar = kMsPaint - 2;
constexpr int16_t kMsClient = kMsFirstChar - 8;
constexpr uint16_t kMenuSubclassLocalBytes = static_cast<uint16_t>(-2 - kMsClient);

// These sizes are pinned, so a changed block stops the build instead of quietly altering the
// frame.
static_assert(kMenuZLocalBytes == 788);
static_assert(kMenuSubclassLocalBytes == 42);

// Both edges of each axis move by the same amount, so the width and height stay as they were.
// MenuZ uses it for making room and for walking the choice grid.
void rect_offset(const RectRecord &r, int16_t dx, int16_t dy) {
    r.left() += dx;
    r.right() += dx;
    r.top() += dy;
    r.bottom() += dy;
}

// The range test comes before the shift, so the mask is not shifted by 16 or more. With a mask of
// 5 (binary 101), choices 0 and 2 are disabled.
bool menu_choice_disabled(int16_t n) {
    return n < kMenuMaskedChoices && ((g_menuDisabledMask >> n) & 1) != 0;
}

}  // namespace

// 1220:0000 SplitMenuText: the title ends at the first '_' and each choice at
// the next; each choice's pointer goes to the next slot when it begins and
// its width is measured when it ends. The 24th choice keeps the rest of the
// text, unsplit. *widest gets the widest choice, at least the minimum title
// width when the title is not empty.
int16_t SplitMenuText(uint32_t site, uint32_t text, uint32_t pointers, uint32_t widest) {
    // The text is changed in place and the pointers lead into it, so the text must outlive them.
    // "Pick_Yes_No" becomes three terminated strings: the title "Pick" at the start, pointer 0 at
    // "Yes", pointer 1 at "No", and 2 is returned. A text without '_' is all title and returns 0,
    // with no pointer slot written.
    auto [f, S] = open_frame<FR_SplitMenuText>(site);
    S(1);
    int16_t width = 0;
    int16_t count = 0;
    for (uint32_t p = text;; p = fp_add(p, 1)) {
        S(2);
        const uint8_t c = mem_rd8(p);
        if (c != kMenuSeparator && c != 0) continue;
        S(3);
        // The terminator goes in before anything is measured: GetCStringWidth then sees just the
        // piece that ended here, and a text that begins with '_' already reads as an empty title
        // in the test below.
        mem_wr8(p, 0);
        if (count == 0) {
            S(4);
            if (mem_rd8(text) != 0) width = g_menuMinTitleWidth;
        } else {
            S(5);
            // Slot count - 1 holds the choice that began after the previous separator, the one
            // ending at this character.
            const uint32_t choice = mem_rd32(fp_add(pointers, 4 * (count - 1)));
            const int16_t w = call<GetCStringWidth>(choice);
            S(6);
            if (w > width) width = w;
        }
        S(7);
        if (c == 0) break;
        S(8);
        // The next piece begins right after the separator. A text that ends in '_' therefore gives
        // one more choice, an empty one.
        mem_wr32(fp_add(pointers, 4 * count), fp_add(p, 1));
        ++count;
        // The pointer table has 24 slots, numbered 0 to 23; going on would write past its end.
        if (count == kMenuMaxChoices) break;
    }
    S(9);
    mem_wr16(widest, u16(width));
    return ax(count);
}

// 1220:0156 MenuZ: runs one menu box in the open dialog of the port and
// gives the selected choice (g_dialogHelpRequested tells a second-button end
// when the menu mode was above 0).
int16_t MenuZ(uint32_t site, uint32_t port, uint32_t text, int16_t x, int16_t y, int16_t colour,
              int16_t fit, uint32_t backdrop) {
    // MenuZ works in four stages: it takes over the dialog's window procedure, measures the text
    // and picture, sizes the dialog and makes the controls, then polls messages until the subclass
    // sets g_menuDialogResult. The subclass and this routine share their state through globals, so
    // one menu box runs at a time. The port's dialog must already contain items 101, 103 and 104,
    // and item 102 when the menu mode is not 0.
    auto [f, S] = open_frame<FR_MenuZ>(site);
    const uint32_t buffer = f.local_block(kMzText, kMenuTextRoom).addr;
    const uint32_t pointers = f.local_block(kMzPointers, 4 * kMenuMaxChoices).addr;
    const Mem<int16_t> widest = f.local<int16_t>(kMzWidest);
    const uint32_t tm = f.local_block(kMzTextMetric, 32).addr;
    const RectRecord templ{f.local_block(kMzTemplate, 8).addr};
    const RectRecord title_area{f.local_block(kMzTitleArea, 8).addr};
    const RectRecord choice{f.local_block(kMzChoice, 8).addr};
    const Mem<uint16_t> item = f.local<uint16_t>(kMzItem);
    const uint32_t item_type = f.local_block(kMzItemType, 4).addr;
    const Mem<int16_t> title_delta = f.local<int16_t>(kMzTitleDelta);
    const uint32_t portrait = f.local_block(kMzPicturePort, GrPort::kSize).addr;
    const RectRecord portrait_rect{f.local_block(kMzPortraitRect, 8).addr};
    const RectRecord source{f.local_block(kMzSource, 8).addr};
    const RectRecord dest{f.local_block(kMzDest, 8).addr};
    const RectRecord caption_rect{f.local_block(kMzCaption, 8).addr};
    const RectRecord button{f.local_block(kMzButton, 8).addr};
    const RectRecord client{f.local_block(kMzClient, 8).addr};
    const Mem<uint32_t> saved_port = f.local<uint32_t>(kMzSavedPort);
    const WindowPort wp{port};

    // Set-up.
    S(1);
    uint16_t box = 0;
    S(2);
    call<DebugTraceFunction>(ds(kMenuTraceName));
    S(3);
    // The subclass reads this when it paints, so it is set before the procedure is installed. With
    // 0 the background is filled with the gray brush instead.
    g_dialogBackdropPort = backdrop;
    S(4);
    const uint16_t hwnd = wp.window();
    const uint16_t dc = wp.dc();
    // The font found in the device context is kept so that the last step can put it back.
    const uint16_t old_font =
        pascal<API_SelectObject>(dc, g_zanFonts[g_currentFontIndex].get());
    S(5);
    pascal<API_GetTextMetrics>(dc, tm);
    // The first word of a Win16 TEXTMETRIC is tmHeight, the full height of a text line.
    int16_t text_height = i16(mem_rd16(tm));
    S(6);
    if (g_leaderMood != kMenuNoMood) text_height = kMenuLeaderTextHeight;

    S(7);
    // Win16 calls a window procedure through an instance thunk that sets the data segment. The
    // thunk has to live as long as the window points at it, so it is freed at the end, after the
    // old procedure is back.
    const uint32_t instance = pascal<API_MakeProcInstance>(FR_MenuZSubclassWndProc.address, g_hInstance.get());
    S(8);
    const int32_t old_proc = pascal<API_SetWindowLong>(hwnd, win16::GWL_WNDPROC, static_cast<int32_t>(instance));
    S(9);
    // No callback is given, so the ticks arrive as WM_TIMER at the dialog's procedure. Without a
    // timer the menu still runs after the message, but gets no ticks for the animation.
    const uint16_t timer =
        pascal<API_SetTimer>(hwnd, kMenuTimerId, kMenuTimerMs, 0u);
    if (timer == 0) {
        S(10);
        call_c(at(0x1220'022A, FR_ShowErrorMessage), ShowErrorMessage, ds(kMenuNoTimerText), 0u);
    }
    S(11);
    // A zero slot means that the choice has no window. The letter search and the clean-up in the
    // subclass both skip such slots, so handles from an earlier menu must not remain here.
    for (int16_t n = 0; n < kMenuMaxChoices; ++n) g_menuItemWindows[n] = 0;
    S(12);
    call<FlushInputEvents>();
    S(13);
    call<SetGameCursor>(kMenuCursor);

    // The picture at the left, W x H (0 x 0 without one).
    S(14);
    // The local copy decides later whether the portrait port has to be closed, because the global
    // is set back to rest before the routine returns.
    const int16_t picture = g_messagePicture;
    uint32_t picture_port = 0;
    uint32_t caption = 0;
    int16_t pic_w = 0;
    int16_t pic_h = 0;
    if (picture >= 0 && picture <= kMenuLastStrip) {
        S(15);
        picture_port = g_reportPicturesPort.addr;
        pic_w = kMenuStripWidth;
        pic_h = kMenuStripHeight;
        // The strips lie side by side in one port, each 81 pixels wide: picture 2 is taken from
        // columns 162 to 243.
        rect_set(source, i16(kMenuStripWidth * picture), 0, i16(kMenuStripWidth * (picture + 1)),
                 kMenuStripHeight);
    } else if (picture > kMenuLastStrip && picture <= kMenuLastPortrait) {
        S(16);
        rect_set(portrait_rect, 0, 0, kMenuPortraitWidth, kMenuPortraitHeight);
        // The portrait port is opened in this routine's own frame and must be closed before
        // returning. Pictures 3 to 6 become portrait numbers 0 to 3.
        call<GR_PortOpen>(portrait, portrait_rect.addr, g_hAdvisorColorTable.get(), 0u);
        S(17);
        call<SetGrPort>(portrait);
        S(18);
        call<DrawAdvisorPortrait>(portrait, i16(picture - kMenuLastStrip - 1), kMenuPortraitAt, kMenuPortraitAt);
        picture_port = portrait;
        pic_w = kMenuPortraitWidth;
        pic_h = kMenuPortraitHeight;
        rect_set(source, 0, 0, kMenuPortraitWidth, kMenuPortraitHeight);
    }
    if (picture_port != 0) {
        S(19);
        // The index is within 0 to 6 here, since picture_port is set in those two branches alone.
        caption = g_messagePictureCaptions[picture];
    }

    // The text copy. Callers pass the 1,024-byte message buffer; the game
    // copied it whole into this 512-byte buffer, over the rest of the frame
    // when longer. It is cut at 511 characters.
    S(20);
    {
        // A private copy is also needed because SplitMenuText writes terminators over the
        // separators, and the caller's text should stay whole.
        uint16_t n = 0;
        for (; n < kMenuTextRoom - 1; ++n) {
            const uint8_t c = mem_rd8(fp_add(text, n));
            if (c == 0) break;
            mem_wr8(fp_add(buffer, n), c);
        }
        mem_wr8(fp_add(buffer, n), 0);
    }
    // The choice template (item 104) gives the row height and the first
    // choice's place.
    S(21);
    // GetDItem fills in the item's type, handle and rectangle. The handle is used further down to
    // hide the template; its rectangle becomes the model for each choice.
    call<GetDItem>(port, kMenuIdChoiceTemplate, item_type, item.addr, templ.addr, 0);
    S(22);
    g_menuRowHeight = i16(templ.bottom() - templ.top());
    S(23);
    // Rows must not be lower than a line of text. A template 12 high with text 16 high gives rows
    // of 16 and a template rectangle of 17.
    if (g_menuRowHeight < text_height) {
        g_menuRowHeight = text_height;
        templ.bottom() = i16(templ.top() + g_menuRowHeight + 1);
    }
    S(24);
    // This is taken before the template is widened by the text, so it stands for the fixed part of
    // a choice beside its words.
    g_menuItemTemplateWidth = i16(templ.right() - templ.left());
    S(25);
    pascal<API_ShowWindow>(item.get(), win16::SW_HIDE);

    S(26);
    // The menu's font is chosen and put into the device context before the split, because
    // SplitMenuText measures the choices.
    call<SetTextFontSizeColor>(g_menuFontId.get(), kMenuFontSize, 0, colour);
    S(27);
    pascal<API_SelectObject>(dc, g_zanFonts[g_currentFontIndex].get());

    S(28);
    g_menuItemCount =
        call<SplitMenuText>(buffer, pointers, widest.addr);
    const int16_t count = g_menuItemCount;
    S(29);
    // The switch to two columns is made when one column is asked for; a caller's own larger number
    // is kept.
    if (count > kMenuMaxColumnsOfOne && g_menuColumns == 1) g_menuColumns = 2;
    const int16_t columns = g_menuColumns;

    S(30);
    // From here the template is wide enough for its fixed part and the widest text, so all choices
    // share one width and the columns line up.
    templ.right() += widest;
    S(31);
    // This is how much wider the dialog must become, not the full width of the grid, since one
    // template width is already in the dialog. With widest 100, a template of 20 and two columns
    // it is 200 + 30 = 230; the grid itself takes 120 + 10 + 120 = 250, which is 20 more.
    const int16_t total_width =
        i16(widest * columns + (columns - 1) * (g_menuItemTemplateWidth + kMenuColumnGap));
    S(32);
    // A picture brings a caption line at the top, so the title and choices start one text line and
    // two pixels lower.
    int16_t top_offset = picture_port != 0 ? i16(text_height + 2) : int16_t{0};

    S(33);
    call<GetDItem>(port, kMenuIdTitleArea, item_type, item.addr, title_area.addr, 0);
    // The fit flag is a byte: the high byte of its word is not looked at.
    const bool fitted = u8(fit) != 0;
    S(34);
    // The title area is widened before TextBoxSetup gets it, so that the title wraps to the final
    // width of the dialog.
    if (fitted) title_area.right() += total_width;
    S(35);
    rect_offset(title_area, pic_w, top_offset);
    S(36);
    pascal<API_ShowWindow>(item.get(), win16::SW_HIDE);

    S(37);
    // SplitMenuText has ended the title by now, so an empty first byte means that there is none,
    // even when choices follow.
    const bool has_title = mem_rd8(buffer) != 0;
    if (has_title) {
        S(38);
        call<GetPort>(saved_port.addr);
        S(39);
        call<SetPort>(port);
        S(40);
        // The text box is set up with the dialog as the current port, and the earlier port is put
        // back afterwards. The handle that comes back is drawn from in the loop and freed at the
        // end; title_delta is the change of height that moves the choices.
        box = call<TextBoxSetup>(buffer, title_area.addr, title_delta.addr);
        S(41);
        call<SetPort>(saved_port.get());
        S(42);
        top_offset = i16(top_offset + title_delta);
    } else {
        // No title: the choices move up by the title area, the dialog loses
        // a row and its buttons move up by one.
        S(43);
        rect_offset(templ, 0, i16(-(title_area.bottom() - title_area.top())));
        S(44);
        pascal<API_GetWindowRect>(hwnd, wp.rect().addr);
        S(45);
        call<SizeWindow>(port, i16(wp.rect().right() - wp.rect().left()), i16(wp.rect().bottom() - wp.rect().top() - g_menuRowHeight), 0);
        S(46);
        // The rectangle is read again because SizeWindow has just changed the window.
        pascal<API_GetWindowRect>(hwnd, wp.rect().addr);
        for (const int16_t id : {kMenuIdSecond, kMenuIdOk}) {
            S(47);
            // In menu mode 0 the second button is left alone; the dialog need not have it.
            if (id == kMenuIdSecond && g_dialogMenuMode == 0) continue;
            S(48);
            call<GetDItem>(port, id, item_type, item.addr, button.addr, 0);
            S(49);
            // The position moves up by a row while width and height are passed on unchanged. The
            // last argument, 0, asks for no repaint, as the whole dialog is invalidated before the
            // loop.
            pascal<API_MoveWindow>(item.get(), button.left(), i16(button.top() - g_menuRowHeight), i16(button.right() - button.left()), i16(button.bottom() - button.top()), 0);
        }
    }

    S(50);
    // The template already gives room for the first row, so just the further rows count, with half
    // a row of space below. Five choices in two columns with rows of 16 give (5 - 1) / 2 = 2
    // further rows: 32 + 8 = 40, plus top_offset.
    int16_t extra = i16(div16(i16(count - 1), columns) * g_menuRowHeight + top_offset +
                        div16(g_menuRowHeight, 2));
    // C: the client height, grown by the choices when fitting; the picture
    // is centred in it.
    S(51);
    pascal<API_GetClientRect>(hwnd, client.addr);
    // The client height is read after the no-title case may have shrunk the dialog, so growth
    // starts from the size it has now.
    const int16_t old_client = i16(client.bottom() - client.top());
    int16_t client_h = old_client;
    if (fitted) {
        S(52);
        // The dialog grows at least to the height of the picture. A client height of 60 with extra
        // 30 and a picture of 116 gives 90, too little, so extra becomes 56. The buttons below use
        // the corrected value.
        if (client_h + extra < pic_h) extra = i16(pic_h - client_h);
        client_h = i16(client_h + extra);
        S(53);
        pascal<API_GetWindowRect>(hwnd, wp.rect().addr);
        S(54);
        // SizeWindow is given the outer size. Taking the old client height from the window height
        // leaves the title bar and borders, to which the new client height is added.
        call<SizeWindow>(port, i16(wp.rect().right() - wp.rect().left() + pic_w + total_width), i16(wp.rect().bottom() - wp.rect().top() - old_client + client_h), 0);
        S(55);
        // The caller's x and y take effect just in the fitting case; otherwise the dialog stays
        // where it is.
        call<MoveWindowPortTo>(port, x, y);
        for (const int16_t id : {kMenuIdSecond, kMenuIdOk}) {
            S(56);
            if (id == kMenuIdSecond && g_dialogMenuMode == 0) continue;
            S(57);
            call<GetDItem>(port, id, item_type, item.addr, button.addr, 0);
            S(58);
            // The buttons move by exactly what the dialog grew, so they keep their distance from
            // its right and lower edges.
            pascal<API_MoveWindow>(item.get(), i16(button.left() + total_width + pic_w), i16(button.top() + extra), i16(button.right() - button.left()), i16(button.bottom() - button.top()), 0);
        }
    }
    S(59);
    if (g_dialogMenuMode != 0) {
        const uint16_t second = pascal<API_GetDlgItem>(hwnd, kMenuIdSecond);
        S(60);
        // Mode -1 shows the second button but disables it; any other mode except 0 enables it.
        if (second != 0)
            pascal<API_EnableWindow>(second, i16(g_dialogMenuMode == -1 ? 0 : 1));
    }

    S(61);
    pascal<API_ShowWindow>(hwnd, win16::SW_SHOW);
    S(62);
    call<SetCurrentPort>(port);
    S(63);
    if (g_menuSunkenFrameMode != 0) {
        pascal<API_GetClientRect>(hwnd, client.addr);
        // The frame lies 3 pixels inside the client area on all four sides. The record client is
        // reused here, which does no harm to the picture's centring because client_h holds the
        // height.
        rect_set(client, i16(client.left() + kMenuSunkenInset),
                 i16(client.top() + kMenuSunkenInset), i16(client.right() - kMenuSunkenInset),
                 i16(client.bottom() - kMenuSunkenInset));
        S(64);
        call<DrawSunkenFrame3>(client.addr);
    }

    S(65);
    int16_t sel = g_menuInitialSelection == -1 ? int16_t{0} : g_menuInitialSelection.get();
    S(66);
    call<SetForeColor>(colour);

    S(67);
    g_dialogTitleStatic = 0;
    if (has_title) {
        S(68);
        // The static control gets an empty text: it holds the place of the title, while the words
        // themselves are drawn by TextBoxDraw in the loop. The subclass destroys it when a button
        // ends the menu.
        g_dialogTitleStatic =
            pascal<API_CreateWindow>(ds(kMenuTitleClass), ds(kMenuEmptyText), kMenuTitleStyle, title_area.left(), title_area.top(), i16(title_area.right() - title_area.left()), i16(title_area.bottom() - title_area.top()), hwnd, u16(kMenuIdTitle), g_hInstance.get(), 0u);
    }

    S(69);
    // top_offset now includes the caption line and the title's change of height, so the template
    // moves to the first choice's final place. From here templ marks the start of a row and choice
    // walks along it.
    rect_offset(templ, pic_w, top_offset);
    mem_copy(choice.addr, templ.addr, RectRecord::kSize);
    const int16_t step = i16(templ.right() - templ.left() + kMenuColumnGap);
    for (int16_t n = 0; n < count; ++n) {
        const uint32_t part = mem_rd32(fp_add(pointers, 4 * n));
        S(70);
        // In list mode the parts are drawn as plain text and get no controls, so their window
        // slots stay 0.
        if (g_messageUnderscoreAsList == 1) {
            call<DrawTextInRect>(part, choice.addr, kMenuDrawFlags, colour);
        } else {
            S(71);
            const bool disabled = menu_choice_disabled(n);
            // The loop runs upwards, so a start on several disabled choices in a row is carried
            // past them: with 1 and 2 disabled, a start at 1 moves to 2 and then to 3.
            if (n == sel && disabled) sel = i16(sel + 1);
            S(72);
            // The control's id is 500 plus the choice's number, which lets the subclass turn a
            // click back into a selection.
            const uint16_t w = pascal<API_CreateWindow>(ds(kMenuChoiceClass), part, kMenuChoiceStyle, choice.left(), choice.top(), i16(choice.right() - choice.left()), i16(choice.bottom() - choice.top()), hwnd, u16(kMenuIdFirstChoice + n), g_hInstance.get(), 0u);
            g_menuItemWindows[n] = w;
            S(73);
            if (disabled) pascal<API_EnableWindow>(w, 0);
        }
        S(74);
        // The grid fills row by row: with two columns, choices 0 and 1 share the first row and 2
        // and 3 the second. At the end of a row the template drops one row and choice returns to
        // its left edge.
        if (mod16(i16(n + 1), columns) == 0) {
            rect_offset(templ, 0, g_menuRowHeight);
            mem_copy(choice.addr, templ.addr, RectRecord::kSize);
        } else {
            rect_offset(choice, step, 0);
        }
    }
    S(75);
    call<CheckRandomRadioButton>(hwnd, kMenuIdFirstChoice, kMenuIdLastMarkable, i16(kMenuIdFirstChoice + sel));
    S(76);
    g_menuSelection = sel;
    // The subclass acts on the buttons and paints the sunken frame just while this is set, so it
    // comes after the controls exist. The result must be 0 before the loop, or the first message
    // taken would end the menu.
    g_menuActive = 1;
    g_menuDialogResult = 0;
    S(77);
    // This makes sure a WM_PAINT comes, which the loop below needs for drawing the picture and the
    // title.
    pascal<API_InvalidateRect>(hwnd, 0u, 1);

    // The loop: keys from the game's key queue go to the dialog as
    // characters; messages the dialog does not take are dropped.
    for (;;) {
        S(78);
        if (call_c(at(0x1220'0AA5, FR_IsKeyPending), IsKeyPending) != 0) {
            S(79);
            const int16_t key = call<GetQueuedKey>();
            // The character is sent straight to the subclass and is handled before the call
            // returns. A queued Return can thus set the result here, but the loop tests it after
            // the next message the dialog takes, such as a timer tick.
            pascal<API_SendMessage>(hwnd, win16::WM_CHAR, u16(key), 0);
        }
        S(80);
        // PeekMessage does not wait, so the game's key queue is looked at again even when Windows
        // has no message.
        if (pascal<API_PeekMessage>(g_msg.addr, 0, 0, 0, win16::PM_REMOVE) ==
            0)
            continue;
        S(81);
        if (pascal<API_IsDialogMessage>(hwnd, g_msg.addr) == 0) continue;
        S(82);
        if (g_menuDialogResult != 0) break;
        S(83);
        // IsDialogMessage has already let the window paint its background by the time it returns.
        // The picture and title are therefore drawn after it and on top; drawn earlier they would
        // be covered.
        if (g_msg.message() != win16::WM_PAINT) continue;
        if (picture_port != 0) {
            S(84);
            // With a client height of 140 and a picture of 116 the picture starts at (140 - 116) /
            // 2 = 12.
            const int16_t top = div16(i16(client_h - pic_h), 2);
            S(85);
            // Palette entries 72 to 151 are set from the picture's port before its pixels are
            // copied to the window.
            call_c(at(0x1220'0B44, FR_AnimatePaletteFromGrPort), AnimatePaletteFromGrPort, port,
                   picture_port, kMenuPaletteFirst, kMenuPaletteCount);
            S(86);
            rect_set(dest, 0, top, pic_w, i16(top + pic_h));
            call<CopyPortToWindow>(picture_port, port, source.addr, dest.addr);
            S(87);
            call<SetTextFontSizeColor>(g_menuFontId.get(), kMenuFontSize, 2, colour);
            S(88);
            pascal<API_SelectObject>(dc, g_zanFonts[g_currentFontIndex].get());
            S(89);
            const int16_t bottom =
                call<GetPortTextHeight>();
            // After the layout loop choice holds the place that would follow the last choice. Just
            // its left and right edges are used here, to set the caption beside the picture.
            rect_set(caption_rect, choice.left(), kMenuCaptionTop, choice.right(), bottom);
            S(90);
            call<DrawTextInRect>(caption, caption_rect.addr, kMenuDrawFlags, colour);
        }
        S(91);
        if (has_title) call<TextBoxDraw>(box, kMenuDrawFlags);
    }

    // The end.
    S(92);
    g_menuActive = 0;
    S(93);
    // The old procedure goes back before the thunk is freed; in the other order a message could
    // reach a freed thunk.
    pascal<API_SetWindowLong>(hwnd, win16::GWL_WNDPROC, old_proc);
    S(94);
    pascal<API_FreeProcInstance>(instance);
    S(95);
    const int16_t result = g_menuSelection;
    S(96);
    // This needs the caller's menu mode, so it comes before the options are reset. In mode -1 or 0
    // it gives 0 whichever button ended the menu.
    g_dialogHelpRequested = g_dialogMenuMode > 0 && g_menuDialogResult == -1 ? 1 : 0;
    S(97);
    if (picture > kMenuLastStrip && picture <= kMenuLastPortrait)
        call<GR_PortClose>(portrait);
    S(98);
    // Callers set these options for a single menu. Without the reset the next menu would inherit
    // this one's picture, columns, disabled choices and the rest.
    g_messagePicture = kRestPicture;
    g_menuInitialSelection = kRestInitialSelection;
    g_dialogMenuMode = kRestMenuMode;
    g_menuColumns = kRestColumns;
    g_menuSunkenFrameMode = kRestSunken;
    g_menuMinTitleWidth = kRestMinTitleWidth;
    g_menuFontId = kRestFontId;
    g_messageUnderscoreAsList = 0;
    g_menuDisabledMask = 0;
    g_menuUnusedOption24E0 = 0;
    S(99);
    if (timer != 0) pascal<API_KillTimer>(hwnd, kMenuTimerId);
    S(100);
    // box is 0 when there was no title, and then there is nothing to free.
    if (box != 0) pascal<API_GlobalFree>(box);
    S(101);
    pascal<API_SelectObject>(dc, old_font);
    return ax(result);
}

namespace {

// The selection after a character, or sel unchanged: a letter picks the
// next enabled choice with a window whose text begins with it (wrapping,
// the current one last), '2' and '8' the next and previous enabled choice.
int16_t menu_select_by_char(uint32_t first_char, int16_t sel, int16_t c) {
    constexpr Marks<FR_MenuZSubclassWndProc> S{};
    const int16_t count = g_menuItemCount;
    if (c >= 'a' && c <= 'z') {
        int16_t i = sel;
        // The search starts after the current choice, so pressing the same letter again steps
        // through all choices that begin with it. With four choices and sel at 2 the order is 3,
        // 0, 1, 2.
        for (int16_t k = 0; k < count; ++k) {
            S(20);
            i = i16(i + 1);
            if (i >= count) i = 0;
            const uint16_t w = g_menuItemWindows[i];
            if (w == 0 || menu_choice_disabled(i)) continue;
            S(21);
            // A limit of 2 yields one character and its terminator, which is just what the buffer
            // holds.
            pascal<API_GetWindowText>(w, first_char, 2);
            S(22);
            const int16_t lower =
                call<rt_tolower>(i16(mem_rd8(first_char)));
            if (lower == c) return i;
        }
        return sel;
    }
    if (c == kMenuDown || c == kMenuUp) {
        int16_t i = sel;
        // At most count steps are made, so the search ends even when each choice is disabled; sel
        // is then returned unchanged. Going up from choice 0 of four wraps to choice 3.
        for (int16_t k = 0; k < count; ++k) {
            S(23);
            if (c == kMenuDown) {
                i = i16(i + 1);
                if (i >= count) i = 0;
            } else {
                i = i16(i - 1);
                if (i < 0) i = i16(count - 1);
            }
            if (!menu_choice_disabled(i)) return i;
        }
    }
    return sel;
}

// The answer of messages the subclass leaves alone: nothing with the sunken
// frame, else the dialog's default.
uint32_t menu_default(uint16_t hwnd, uint16_t message, uint16_t wparam, uint32_t lparam) {
    constexpr Marks<FR_MenuZSubclassWndProc> S{};
    S(30);
    if (g_menuSunkenFrameMode != 0) return dxax(uint32_t{0});
    S(31);
    return dxax(static_cast<uint32_t>(pascal<API_DefDlgProc>(hwnd, message, wparam, static_cast<int32_t>(lparam))));
}

}  // namespace

// 1220:1289 MenuZSubclassWndProc: the menu-box dialog's procedure while a
// menu runs: its paint, the choices' colours, the leader's animation, the
// keys that move the selection and the buttons that end the menu.
uint32_t MenuZSubclassWndProc(uint32_t site, uint16_t hwnd, uint16_t message, uint16_t wparam,
                              uint32_t lparam) {
    auto [f, S] = open_frame<FR_MenuZSubclassWndProc>(site);
    const uint32_t ps = f.local_record<PaintStructRecord>(kMsPaint).addr;
    const uint32_t first_char = f.local_block(kMsFirstChar, 2).addr;
    const RectRecord client{f.local_block(kMsClient, 8).addr};

    // A navigation key replaces this with its digit below, so typed characters and key presses
    // share the code after the switch.
    uint16_t c = wparam;
    switch (message) {
        case win16::WM_PAINT: {
            S(1);
            // BeginPaint and EndPaint must enclose the drawing: they mark the area as painted, and
            // without them Windows would keep sending WM_PAINT.
            const uint16_t hdc = pascal<API_BeginPaint>(hwnd, ps);
            S(2);
            pascal<API_SetBkMode>(hdc, win16::TRANSPARENT);
            pascal<API_SetTextColor>(hdc, kMenuTextColour);
            pascal<API_SetBkColor>(hdc, kMenuPaintBk);
            S(3);
            const uint32_t backdrop = g_dialogBackdropPort;
            if (backdrop != 0) {
                const GrPort g{backdrop};
                pascal<API_BitBlt>(hdc, 0, 0, g.width().get(), g.height().get(), g.dc().get(), 0, 0, win16::SRCCOPY);
            } else {
                S(4);
                // In Win16 the paint record starts with two 2-byte fields, the device context and
                // the erase flag, so offset 4 is the rectangle to be painted.
                pascal<API_FillRect>(hdc, fp_add(ps, 4), g_hGrayBrush.get());
            }
            S(5);
            if (g_menuActive != 0 && g_menuSunkenFrameMode != 0) {
                pascal<API_GetClientRect>(hwnd, client.addr);
                rect_set(client, i16(client.left() + kMenuSunkenInset),
                         i16(client.top() + kMenuSunkenInset),
                         i16(client.right() - kMenuSunkenInset),
                         i16(client.bottom() - kMenuSunkenInset));
                S(6);
                call<DrawSunkenFrame3>(client.addr);
            }
            S(7);
            pascal<API_EndPaint>(hwnd, ps);
            return dxax(uint32_t{0});
        }
        case win16::WM_ERASEBKGND:
            // Nothing is erased here, because WM_PAINT covers the background itself with the
            // backdrop or the gray brush.
            return dxax(uint32_t{0});
        case win16::WM_CTLCOLOR: {
            S(8);
            pascal<API_SetBkMode>(wparam, win16::OPAQUE);
            S(9);
            // For WM_CTLCOLOR wparam is the control's device context and the low word of lparam
            // its window. A disabled choice gets gray text; the brush returned paints the
            // control's background.
            const bool enabled =
                pascal<API_IsWindowEnabled>(lo16(lparam)) != 0;
            pascal<API_SetTextColor>(wparam, enabled ? kMenuTextColour : kMenuDisabledColour);
            S(10);
            pascal<API_SetBkColor>(wparam, kMenuControlBk);
            return dxax(uint32_t{g_hGrayBrush});
        }
        case win16::WM_TIMER:
            S(11);
            call<UpdateActiveAnimation>();
            S(12);
            if (g_leaderMood != kMenuNoMood)
                call<AnimateLeaderPortrait>();
            return dxax(uint32_t{0});
        case win16::WM_COMMAND: {
            // In Win16 the wparam of WM_COMMAND is the control's id alone. Id 503 selects choice
            // 3.
            const int16_t id = i16(wparam);
            if (id >= kMenuIdFirstChoice && id <= kMenuIdLastMarkable) {
                S(13);
                call<CheckRandomRadioButton>(hwnd, kMenuIdFirstChoice, kMenuIdLastMarkable, id);
                S(14);
                g_menuSelection = i16(id - kMenuIdFirstChoice);
                return dxax(uint32_t{1});
            }
            if (id != kMenuIdOk && id != kMenuIdSecond)
                return menu_default(hwnd, message, wparam, lparam);
            S(15);
            // Outside a running menu the buttons are taken without effect. While it runs, the
            // slots are zeroed as their windows go, so a second press before the loop ends
            // destroys nothing twice.
            if (g_menuActive != 0) {
                for (int16_t n = 0; n < kMenuMaxChoices; ++n) {
                    S(16);
                    if (g_menuItemWindows[n] == 0) continue;
                    pascal<API_DestroyWindow>(g_menuItemWindows[n].get());
                    g_menuItemWindows[n] = 0;
                }
                S(17);
                if (g_dialogTitleStatic != 0) {
                    pascal<API_DestroyWindow>(g_dialogTitleStatic.get());
                    g_dialogTitleStatic = 0;
                }
                S(18);
                // This is the signal that ends MenuZ's loop: 1 for the first button, -1 for the
                // second. The selection stays as it was in both cases.
                g_menuDialogResult = id == kMenuIdOk ? 1 : -1;
            }
            return dxax(uint32_t{1});
        }
        case win16::WM_KEYDOWN: {
            S(19);
            const uint8_t digit = call<TranslateNavKeyToDigit>(i16(wparam));
            // A result of 0 means that the key is no navigation key, and it goes on to the default
            // handling.
            if (digit == 0) return menu_default(hwnd, message, wparam, lparam);
            c = digit;
            break;
        }
        case win16::WM_CHAR:
            break;
        default:
            return menu_default(hwnd, message, wparam, lparam);
    }

    // A character, typed or taken from the key queue.
    S(24);
    if (c == kMenuReturn) {
        // Return acts as a press of the first button. The message is sent, not posted, so this
        // same procedure is entered again and the menu's result is set before the call returns.
        pascal<API_SendMessage>(hwnd, win16::WM_COMMAND, u16(kMenuIdOk), 0);
        return dxax(uint32_t{0});
    }
    S(25);
    const int16_t lower = call<rt_tolower>(i16(c));
    // When nothing matches, the current selection comes back and is simply marked again.
    const int16_t sel = menu_select_by_char(first_char, g_menuSelection, lower);
    S(26);
    // The search yields a valid number or the selection it was given, so a negative value means
    // that nothing was selected before.
    if (sel < 0) return menu_default(hwnd, message, wparam, lparam);
    S(27);
    call<CheckRandomRadioButton>(hwnd, kMenuIdFirstChoice, kMenuIdLastMarkable, i16(kMenuIdFirstChoice + sel));
    S(28);
    g_menuSelection = sel;
    return dxax(uint32_t{1});
}
