// Notes: a small modal dialog with a title, a named text resource laid out
// to fit and an OK button. Help notes, instant advice and error notes differ
// in their prefix, title and colours; the settler's advice picks the note
// that fits the square a human settler stands on.
#include "core/gen/seg/seg008_1038.h"
#include "core/gen/seg/seg014_1068.h"
#include "core/gen/seg/seg020_1098.h"
#include "core/gen/seg/seg029_10E0.h"
#include "core/gen/seg/seg033_1100.h"
#include "core/gen/seg/seg035_1110.h"
#include "core/gen/seg/seg058_11C8.h"
#include "core/gen/seg/seg059_11D0.h"
#include "core/gen/seg/seg062_11E8.h"
#include "core/gen/seg/seg063_11F0.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace {

// The note dialog and its items.
constexpr int16_t kNoteTemplate = 135;
constexpr int16_t kNoteOpenFlags = 0;  // neither centred nor shown yet
constexpr int16_t kNoteIdOk = 101;
constexpr int16_t kNoteIdText = 102;
constexpr int16_t kNoteIdTitle = 103;
constexpr int16_t kNoteTop = 40;
constexpr int16_t kNoteTitleSize = 14;
constexpr int16_t kNoteTitleAlign = 1;  // centred
constexpr int16_t kNoteTextAlign = 2;
constexpr uint16_t kNoteReturn = 13;

// The three kinds of note: font, size and the colours they pass.
constexpr int16_t kNoteFont = 216;
constexpr int16_t kNoteSize = 14;
constexpr int16_t kHelpBackground = 2;  // EGA colours of help notes
constexpr int16_t kHelpTitle = 0;
constexpr int16_t kHelpText = 15;
constexpr int16_t kNoteBackgroundUi = 13;  // interface colours of advice and errors
constexpr int16_t kErrorTextUi = 3;
constexpr uint16_t kAdviceOption = 0x01;

// Prefixes and titles: texts of the data segment.
constexpr uint16_t kHelpPrefix = 0x2994;
constexpr uint16_t kAdvicePrefix = 0x29C9;
constexpr uint16_t kAdviceTitle = 0x29CD;
constexpr uint16_t kErrorPrefix = 0x29E5;
constexpr uint16_t kErrorTitle = 0x29E9;

// The command-key names are this long; the PC's replaces the Macintosh's.
constexpr int16_t kKeyNameLength = 8;

// The settler's advice.
constexpr int16_t kLastUnitSlot = 127;
constexpr int16_t kSiteColumn = 80;  // the site layer lies right of the map
constexpr int16_t kGoodSite = 9;     // a site value above this is good
constexpr int16_t kNeighbours = 8;
constexpr int16_t kTerrainMineable = 4;
constexpr int16_t kTerrainIrrigable = 1;
constexpr int16_t kTerrainRiver = 11;
constexpr uint16_t kImprovedMask = 0x06;  // irrigation or mine
constexpr uint16_t kRoadBit = 0x08;
constexpr int16_t kNoCity = -1;
constexpr int16_t kSettlerType = 0;

// ShowTextNoteDialog's frame.
constexpr int16_t kNdDialog = -6;
constexpr int16_t kNdText = kNdDialog - 8;
constexpr int16_t kNdType = kNdText - 4;
constexpr int16_t kNdItem = kNdType - 2;
constexpr int16_t kNdGrowth = kNdItem - 2;
constexpr int16_t kNdSavedPort = kNdGrowth - 4;
constexpr int16_t kNdButton = kNdSavedPort - 8;
constexpr int16_t kNdClient = kNdButton - 8;
constexpr int16_t kNdTitleRect = kNdClient - 8;
constexpr uint16_t kNdTitleRoom = 256;
constexpr int16_t kNdTitle = kNdTitleRect - static_cast<int16_t>(kNdTitleRoom);
constexpr uint16_t kNdLocalBytes = static_cast<uint16_t>(-2 - kNdTitle);
static_assert(kNdLocalBytes == 304);

}  // namespace

// 10E0:03A2 ShowTextNoteDialog: the text named prefix and label, laid out in
// the note's text area (the dialog grows or shrinks to fit it), under the
// title, until OK or Return.
void ShowTextNoteDialog(uint32_t site, uint32_t prefix, uint32_t label, uint32_t title,
                        int16_t font, int16_t size, int16_t background, int16_t titleColour,
                        int16_t textColour) {
    FrameGuard f(FR_ShowTextNoteDialog, site);
    constexpr const FrameRecord &R = FR_ShowTextNoteDialog;
    const Mem<uint32_t> dialog = f.local<uint32_t>(kNdDialog);
    const RectRecord text_rect{f.local_block(kNdText, RectRecord::kSize).addr};
    const uint32_t item_type = f.local_block(kNdType, 4).addr;
    const Mem<uint16_t> item = f.local<uint16_t>(kNdItem);
    const Mem<int16_t> growth = f.local<int16_t>(kNdGrowth);
    const Mem<uint32_t> saved_port = f.local<uint32_t>(kNdSavedPort);
    const RectRecord button{f.local_block(kNdButton, RectRecord::kSize).addr};
    const RectRecord client{f.local_block(kNdClient, RectRecord::kSize).addr};
    const RectRecord title_rect{f.local_block(kNdTitleRect, RectRecord::kSize).addr};
    const uint32_t title_copy = f.local_block(kNdTitle, kNdTitleRoom).addr;

    stmt(st(R, 1));
    if (call_c(at(0x10E0'03C7, FR_GR_DialogOpen), GR_DialogOpen, kNoteTemplate, kNoteOpenFlags,
               dialog.addr) != 0)
        return;
    const WindowPort wp{dialog.get()};
    const uint16_t hwnd = wp.window();
    stmt(st(R, 2));
    call_c(after(st(R, 2), FR_LoadTextResource), LoadTextResource, prefix, label);
    stmt(st(R, 3));
    call_c(after(st(R, 3), FR_SubstituteTextTokens), SubstituteTextTokens);
    stmt(st(R, 4));
    call_c(after(st(R, 4), FR_ReplaceCommandWithControl), ReplaceCommandWithControl);

    stmt(st(R, 5));
    call_c(after(st(R, 5), FR_GetDItem), GetDItem, dialog.get(), kNoteIdText, item_type, item.addr,
           text_rect.addr, 0);
    stmt(st(R, 6));
    call_c(after(st(R, 6), FR_GetPort), GetPort, saved_port.addr);
    stmt(st(R, 7));
    call_c(after(st(R, 7), FR_SetPort), SetPort, dialog.get());

    stmt(st(R, 8));
    call_c(after(st(R, 8), FR_SetTextFontSizeColor), SetTextFontSizeColor, font, size, 0,
           textColour);
    stmt(st(R, 9));
    const bool mono = g_monochromeMode != 0;
    call_c(after(st(R, 9), FR_SetBackColorIndex), SetBackColorIndex,
           mono ? int16_t{g_uiColors[0]} : background);
    stmt(st(R, 10));
    const uint16_t old_font = call_pascal(after(st(R, 10)), API_SelectObject, wp.dc().get(),
                                          g_zanFonts[g_currentFontIndex].get());

    stmt(st(R, 11));
    const uint16_t box = call_c(after(st(R, 11), FR_TextBoxSetup), TextBoxSetup, g_messageText.addr,
                                text_rect.addr, growth.addr);

    stmt(st(R, 12));
    call_pascal(after(st(R, 12)), API_MoveWindow, item.get(), text_rect.left().get(),
                text_rect.top().get(), i16(text_rect.right() - text_rect.left()),
                i16(text_rect.bottom() - text_rect.top()), 0);
    stmt(st(R, 13));
    call_pascal(after(st(R, 13)), API_GetWindowRect, hwnd, wp.rect().addr);
    call_c(after(st(R, 13), FR_SizeWindow), SizeWindow, dialog.get(),
           i16(wp.rect().right() - wp.rect().left()),
           i16(wp.rect().bottom() - wp.rect().top() + growth), 0);
    stmt(st(R, 14));
    call_c(after(st(R, 14), FR_MoveWindowPortTo), MoveWindowPortTo, dialog.get(), 0, kNoteTop);
    stmt(st(R, 15));
    call_c(after(st(R, 15), FR_GetDItem), GetDItem, dialog.get(), kNoteIdOk, item_type, item.addr,
           button.addr, 0);
    stmt(st(R, 16));
    call_pascal(after(st(R, 16)), API_MoveWindow, item.get(), button.left().get(),
                i16(button.top() + growth), i16(button.right() - button.left()),
                i16(button.bottom() - button.top()), 0);
    stmt(st(R, 17));
    call_pascal(after(st(R, 17)), API_ShowWindow, hwnd, win16::SW_SHOW);

    stmt(st(R, 18));
    const uint16_t brush =
        call_c(after(st(R, 18), FR_CreateBrushForColorIndex), CreateBrushForColorIndex, background);
    stmt(st(R, 19));
    call_pascal(after(st(R, 19)), API_GetClientRect, hwnd, client.addr);
    call_pascal(after(st(R, 19)), API_FillRect, wp.dc().get(), client.addr, brush);
    stmt(st(R, 20));
    call_pascal(after(st(R, 20)), API_DeleteObject, brush);
    // Monochrome notes draw title and text in the one drawing colour.
    stmt(st(R, 21));
    const int16_t mono_colour = g_monoDrawColor;

    stmt(st(R, 22));
    call_c(after(st(R, 22), FR_GetDItem), GetDItem, dialog.get(), kNoteIdTitle, item_type,
           item.addr, title_rect.addr, 0);
    stmt(st(R, 23));
    call_c(after(st(R, 23), FR_SetTextFontSizeColor), SetTextFontSizeColor, font, kNoteTitleSize, 0,
           titleColour);
    stmt(st(R, 24));
    call_c(after(st(R, 24)), rt_strcpy, title_copy, title);
    stmt(st(R, 25));
    call_c(after(st(R, 25), FR_DrawTextInRect), DrawTextInRect, title_copy, title_rect.addr,
           kNoteTitleAlign, mono ? mono_colour : titleColour);

    stmt(st(R, 26));
    call_c(after(st(R, 26), FR_SetTextFontSizeColor), SetTextFontSizeColor, font, size, 0,
           mono ? mono_colour : textColour);
    stmt(st(R, 28));
    call_c(after(st(R, 28), FR_TextBoxDrawAndClose), TextBoxDrawAndClose, box, kNoteTextAlign);

    stmt(st(R, 29));
    g_dialogResult = 0;
    for (;;) {
        stmt(st(R, 30));
        if (g_dialogResult != 0) break;
        stmt(st(R, 31));
        if (call_pascal(after(st(R, 31)), API_PeekMessage, g_msg.addr, 0, 0, 0, win16::PM_REMOVE) !=
            0) {
            stmt(st(R, 32));
            call_pascal(after(st(R, 32)), API_IsDialogMessage, hwnd, g_msg.addr);
        }
        stmt(st(R, 33));
        if (g_msg.message() == win16::WM_CHAR && g_msg.wParam() == kNoteReturn)
            call_pascal(after(st(R, 33)), API_SendMessage, hwnd, win16::WM_COMMAND, u16(kNoteIdOk),
                        0);
    }

    stmt(st(R, 34));
    call_pascal(after(st(R, 34)), API_SelectObject, wp.dc().get(), old_font);
    stmt(st(R, 35));
    call_c(after(st(R, 35), FR_GR_DialogClose), GR_DialogClose, dialog.get());
    stmt(st(R, 36));
    call_c(after(st(R, 36), FR_SetPort), SetPort, saved_port.get());
}

// 10E0:0000 ShowHelpNote: a help note titled by its label.
void ShowHelpNote(uint32_t site, uint32_t label) {
    FrameGuard f(FR_ShowHelpNote, site);
    constexpr const FrameRecord &R = FR_ShowHelpNote;
    stmt(st(R, 1));
    call_c(after(st(R, 1), FR_ShowTextNoteDialog), ShowTextNoteDialog, ds(kHelpPrefix), label,
           label, kNoteFont, kNoteSize, int16_t{g_egaToSystemColor[kHelpBackground]},
           int16_t{g_egaToSystemColor[kHelpTitle]}, int16_t{g_egaToSystemColor[kHelpText]});
    stmt(st(R, 2));
    g_dialogHelpRequested = 0;
}

// 10E0:077F ShowInstantAdvice: an advice note, only with instant advice on
// and before year 0.
void ShowInstantAdvice(uint32_t site, uint32_t label) {
    FrameGuard f(FR_ShowInstantAdvice, site);
    constexpr const FrameRecord &R = FR_ShowInstantAdvice;
    stmt(st(R, 1));
    if ((g_gameOptions & kAdviceOption) == 0 || g_gameYear >= 0) return;
    stmt(st(R, 2));
    call_c(at(0x10E0'07E1, FR_ShowTextNoteDialog), ShowTextNoteDialog, ds(kAdvicePrefix), label,
           ds(kAdviceTitle), kNoteFont, kNoteSize, int16_t{g_uiColors[kNoteBackgroundUi]},
           int16_t{g_monoDrawColor}, int16_t{g_monoDrawColor});
}

// 10E0:07E8 ShowErrorNote: an error note, only while the human's units move.
void ShowErrorNote(uint32_t site, uint32_t label) {
    FrameGuard f(FR_ShowErrorNote, site);
    constexpr const FrameRecord &R = FR_ShowErrorNote;
    stmt(st(R, 1));
    if (g_activeZan != g_humanPlayer) return;
    stmt(st(R, 2));
    call_c(at(0x10E0'0842, FR_ShowTextNoteDialog), ShowTextNoteDialog, ds(kErrorPrefix), label,
           ds(kErrorTitle), kNoteFont, kNoteSize, int16_t{g_uiColors[kNoteBackgroundUi]},
           int16_t{g_monoDrawColor}, int16_t{g_uiColors[kErrorTextUi]});
}

// 10E0:F040 ReplaceCommandWithControl: every whole Macintosh command-key
// name in the message becomes the PC control key's (the same length). The
// scan goes on after the characters compared, so a name right after a
// replaced one stays, and it stops at the text's end.
void ReplaceCommandWithControl(uint32_t site) {
    FrameGuard f(FR_ReplaceCommandWithControl, site);
    constexpr const FrameRecord &R = FR_ReplaceCommandWithControl;
    int16_t i = 0;
    for (;;) {
        stmt(st(R, 1));
        const uint8_t c = g_messageText[i];
        if (c == 0) return;
        stmt(st(R, 2));
        if (c != g_szMacCommandKey[0]) {
            ++i;
            continue;
        }
        int16_t j = 1;
        for (; j < kKeyNameLength; ++j) {
            stmt(st(R, 3));
            if (g_messageText[i + j] != g_szMacCommandKey[j]) break;
        }
        if (j == kKeyNameLength) {
            for (int16_t k = 0; k < kKeyNameLength; ++k) {
                stmt(st(R, 4));
                g_messageText[i + k] = g_szPcControlKey[k].get();
            }
        }
        // The character after those compared (after the whole name, or the
        // mismatching one) is not looked at as a start; the scan stops when
        // it ends the text.
        stmt(st(R, 5));
        if (g_messageText[i + j] == 0) return;
        i = i16(i + j + 1);
    }
}

// 10E0:F000 GiveSettlerAdvice: on a good city site the map is centred there
// and the city advice shown; next to one of the nation's own cities the
// mining, irrigation or road advice that fits the square.
void GiveSettlerAdvice(uint32_t site, int16_t nation, int16_t unit) {
    FrameGuard f(FR_GiveSettlerAdvice, site);
    constexpr const FrameRecord &R = FR_GiveSettlerAdvice;
    stmt(st(R, 1));
    if (unit > kLastUnitSlot) return;
    stmt(st(R, 2));
    const int16_t x = g_units[nation][unit].x();
    const int16_t y = g_units[nation][unit].y();
    const int16_t t = call_c(after(st(R, 2), FR_GetTerrainType), GetTerrainType, x, y);

    // The site test: a good site that no neighbour beats.
    stmt(st(R, 3));
    const int16_t s = call_c(after(st(R, 3), FR_GetScreenBufferPixel), GetScreenBufferPixel,
                             i16(x + kSiteColumn), y);
    bool good = false;
    stmt(st(R, 4));
    if (s > kGoodSite && g_terrainTypes[t].food() + g_terrainTypes[t].shields() > 1) {
        good = true;
        for (int16_t d = 1; d <= kNeighbours; ++d) {
            stmt(st(R, 5));
            const int16_t n = call_c(after(st(R, 5), FR_GetScreenBufferPixel), GetScreenBufferPixel,
                                     i16(x + g_dirDX[d] + kSiteColumn), i16(y + g_dirDY[d]));
            if (n > s) {
                good = false;
                break;
            }
        }
    }
    if (good) {
        stmt(st(R, 6));
        call_c(after(st(R, 6), FR_CenterMapViewOn), CenterMapViewOn, g_humanPlayer.get(), x, y);
        stmt(st(R, 7));
        call_c(after(st(R, 7), FR_ShowInstantAdvice), ShowInstantAdvice, g_szAdviceBuildCity.addr);
        return;
    }

    stmt(st(R, 8));
    const int16_t c = call_c(after(st(R, 8), FR_FindNearestCity), FindNearestCity, x, y);
    stmt(st(R, 9));
    if (c == kNoCity || g_cities[c].owner() != nation || g_nearestDistance != 1) return;
    stmt(st(R, 10));
    const uint16_t i =
        u16(call_c(after(st(R, 10), FR_GetTileImprovements), GetTileImprovements, x, y));
    stmt(st(R, 11));
    g_messageText[0] = 0;
    stmt(st(R, 12));
    call_c(after(st(R, 12), FR_AppendCityName), AppendCityName, c);
    stmt(st(R, 13));
    call_c(after(st(R, 13)), rt_strcpy, g_textSubstParams[0].addr, g_messageText.addr);

    stmt(st(R, 14));
    if (t == kTerrainMineable && (i & kImprovedMask) == 0) {
        stmt(st(R, 15));
        call_c(after(st(R, 15), FR_ShowInstantAdvice), ShowInstantAdvice, g_szAdviceMining.addr);
    } else if (t == kTerrainIrrigable) {
        stmt(st(R, 16));
        if (call_c(after(st(R, 16), FR_HasAdjacentIrrigationWater), HasAdjacentIrrigationWater, x,
                   y) != 0 &&
            (i & kImprovedMask) == 0) {
            stmt(st(R, 17));
            call_c(after(st(R, 17), FR_ShowInstantAdvice), ShowInstantAdvice,
                   g_szAdviceIrrigate.addr);
            return;
        }
    }
    stmt(st(R, 18));
    if (g_terrainTypes[t].moveCost() == 1 && (i & kRoadBit) == 0 && t != kTerrainRiver &&
        g_activeUnits[nation][kSettlerType] <= 1) {
        stmt(st(R, 19));
        call_c(after(st(R, 19), FR_ShowInstantAdvice), ShowInstantAdvice, g_szAdviceRoad.addr);
    }
}
