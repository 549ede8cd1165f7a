// Notes: a small modal dialog with a title, a named text resource laid out
// to fit and an OK button. Help notes, instant advice and error notes differ
// in their prefix, title and colours; the settler's advice picks the note
// that fits the square a human settler stands on.
#include "core/gen/seg/cities/seg008_1038.h"
#include "core/gen/seg/map/seg035_1110.h"
#include "core/gen/seg/reports/seg014_1068.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg029_10E0.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/seg/shell/seg059_11D0.h"
#include "core/gen/seg/shell/seg062_11E8.h"
#include "core/gen/seg/units/seg063_11F0.h"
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
    auto [f, S] = open_frame<FR_ShowTextNoteDialog>(site);
    constexpr const FrameRecord &R = FR_ShowTextNoteDialog;
    const Mem<uint32_t> dialog = f.local<uint32_t>(kNdDialog);
    const RectRecord text_rect = f.local_record<RectRecord>(kNdText);
    const uint32_t item_type = f.local_block(kNdType, 4).addr;
    const Mem<uint16_t> item = f.local<uint16_t>(kNdItem);
    const Mem<int16_t> growth = f.local<int16_t>(kNdGrowth);
    const Mem<uint32_t> saved_port = f.local<uint32_t>(kNdSavedPort);
    const RectRecord button = f.local_record<RectRecord>(kNdButton);
    const RectRecord client = f.local_record<RectRecord>(kNdClient);
    const RectRecord title_rect = f.local_record<RectRecord>(kNdTitleRect);
    const uint32_t title_copy = f.local_block(kNdTitle, kNdTitleRoom).addr;

    S(1);
    if (call_c(at(0x10E0'03C7, FR_GR_DialogOpen), GR_DialogOpen, kNoteTemplate, kNoteOpenFlags,
               dialog.addr) != 0)
        return;
    const WindowPort wp{dialog.get()};
    const uint16_t hwnd = wp.window();
    S(2);
    call<LoadTextResource>(prefix, label);
    S(3);
    call<SubstituteTextTokens>();
    S(4);
    call<ReplaceCommandWithControl>();

    S(5);
    call<GetDItem>(dialog.get(), kNoteIdText, item_type, item.addr, text_rect.addr, 0);
    S(6);
    call<GetPort>(saved_port.addr);
    S(7);
    call<SetPort>(dialog.get());

    S(8);
    call<SetTextFontSizeColor>(font, size, 0, textColour);
    S(9);
    const bool mono = g_monochromeMode != 0;
    call<SetBackColorIndex>(mono ? int16_t{g_uiColors[0]} : background);
    S(10);
    const uint16_t old_font = pascal<API_SelectObject>(wp.dc().get(), g_zanFonts[g_currentFontIndex].get());

    S(11);
    const uint16_t box = call<TextBoxSetup>(g_messageText.addr, text_rect.addr, growth.addr);

    S(12);
    pascal<API_MoveWindow>(item.get(), text_rect.left().get(), text_rect.top().get(), i16(text_rect.right() - text_rect.left()), i16(text_rect.bottom() - text_rect.top()), 0);
    S(13);
    pascal<API_GetWindowRect>(hwnd, wp.rect().addr);
    call<SizeWindow>(dialog.get(), i16(wp.rect().right() - wp.rect().left()), i16(wp.rect().bottom() - wp.rect().top() + growth), 0);
    S(14);
    call<MoveWindowPortTo>(dialog.get(), 0, kNoteTop);
    S(15);
    call<GetDItem>(dialog.get(), kNoteIdOk, item_type, item.addr, button.addr, 0);
    S(16);
    pascal<API_MoveWindow>(item.get(), button.left().get(), i16(button.top() + growth), i16(button.right() - button.left()), i16(button.bottom() - button.top()), 0);
    S(17);
    pascal<API_ShowWindow>(hwnd, win16::SW_SHOW);

    S(18);
    const uint16_t brush =
        call<CreateBrushForColorIndex>(background);
    S(19);
    pascal<API_GetClientRect>(hwnd, client.addr);
    pascal<API_FillRect>(wp.dc().get(), client.addr, brush);
    S(20);
    pascal<API_DeleteObject>(brush);
    // Monochrome notes draw title and text in the one drawing colour.
    S(21);
    const int16_t mono_colour = g_monoDrawColor;

    S(22);
    call<GetDItem>(dialog.get(), kNoteIdTitle, item_type, item.addr, title_rect.addr, 0);
    S(23);
    call<SetTextFontSizeColor>(font, kNoteTitleSize, 0, titleColour);
    S(24);
    call<rt_strcpy>(title_copy, title);
    S(25);
    call<DrawTextInRect>(title_copy, title_rect.addr, kNoteTitleAlign, mono ? mono_colour : titleColour);

    S(26);
    call<SetTextFontSizeColor>(font, size, 0, mono ? mono_colour : textColour);
    S(28);
    call<TextBoxDrawAndClose>(box, kNoteTextAlign);

    stmt(st(R, 29));
    g_dialogResult = 0;
    for (;;) {
        S(30);
        if (g_dialogResult != 0) break;
        S(31);
        if (pascal<API_PeekMessage>(g_msg.addr, 0, 0, 0, win16::PM_REMOVE) !=
            0) {
            S(32);
            pascal<API_IsDialogMessage>(hwnd, g_msg.addr);
        }
        stmt(st(R, 33));
        if (g_msg.message() == win16::WM_CHAR && g_msg.wParam() == kNoteReturn)
            call_pascal(after(st(R, 33)), API_SendMessage, hwnd, win16::WM_COMMAND, u16(kNoteIdOk),
                        0);
    }

    S(34);
    pascal<API_SelectObject>(wp.dc().get(), old_font);
    S(35);
    call<GR_DialogClose>(dialog.get());
    S(36);
    call<SetPort>(saved_port.get());
}

// 10E0:0000 ShowHelpNote: a help note titled by its label.
void ShowHelpNote(uint32_t site, uint32_t label) {
    auto [f, S] = open_frame<FR_ShowHelpNote>(site);
    S(1);
    call<ShowTextNoteDialog>(ds(kHelpPrefix), label, label, kNoteFont, kNoteSize, int16_t{g_egaToSystemColor[kHelpBackground]}, int16_t{g_egaToSystemColor[kHelpTitle]}, int16_t{g_egaToSystemColor[kHelpText]});
    S(2);
    g_dialogHelpRequested = 0;
}

// 10E0:077F ShowInstantAdvice: an advice note, only with instant advice on
// and before year 0.
void ShowInstantAdvice(uint32_t site, uint32_t label) {
    auto [f, S] = open_frame<FR_ShowInstantAdvice>(site);
    S(1);
    if ((g_gameOptions & kAdviceOption) == 0 || g_gameYear >= 0) return;
    S(2);
    call_c(at(0x10E0'07E1, FR_ShowTextNoteDialog), ShowTextNoteDialog, ds(kAdvicePrefix), label,
           ds(kAdviceTitle), kNoteFont, kNoteSize, int16_t{g_uiColors[kNoteBackgroundUi]},
           int16_t{g_monoDrawColor}, int16_t{g_monoDrawColor});
}

// 10E0:07E8 ShowErrorNote: an error note, only while the human's units move.
void ShowErrorNote(uint32_t site, uint32_t label) {
    auto [f, S] = open_frame<FR_ShowErrorNote>(site);
    S(1);
    if (g_activeZan != g_humanPlayer) return;
    S(2);
    call_c(at(0x10E0'0842, FR_ShowTextNoteDialog), ShowTextNoteDialog, ds(kErrorPrefix), label,
           ds(kErrorTitle), kNoteFont, kNoteSize, int16_t{g_uiColors[kNoteBackgroundUi]},
           int16_t{g_monoDrawColor}, int16_t{g_uiColors[kErrorTextUi]});
}

// 10E0:F040 ReplaceCommandWithControl: every whole Macintosh command-key
// name in the message becomes the PC control key's (the same length). The
// scan goes on after the characters compared, so a name right after a
// replaced one stays, and it stops at the text's end.
void ReplaceCommandWithControl(uint32_t site) {
    auto [f, S] = open_frame<FR_ReplaceCommandWithControl>(site);
    int16_t i = 0;
    for (;;) {
        S(1);
        const uint8_t c = g_messageText[i];
        if (c == 0) return;
        S(2);
        if (c != g_szMacCommandKey[0]) {
            ++i;
            continue;
        }
        int16_t j = 1;
        for (; j < kKeyNameLength; ++j) {
            S(3);
            if (g_messageText[i + j] != g_szMacCommandKey[j]) break;
        }
        if (j == kKeyNameLength) {
            for (int16_t k = 0; k < kKeyNameLength; ++k) {
                S(4);
                g_messageText[i + k] = g_szPcControlKey[k].get();
            }
        }
        // The character after those compared (after the whole name, or the
        // mismatching one) is not looked at as a start; the scan stops when
        // it ends the text.
        S(5);
        if (g_messageText[i + j] == 0) return;
        i = i16(i + j + 1);
    }
}

// 10E0:F000 GiveSettlerAdvice: on a good city site the map is centred there
// and the city advice shown; next to one of the nation's own cities the
// mining, irrigation or road advice that fits the square.
void GiveSettlerAdvice(uint32_t site, int16_t nation, int16_t unit) {
    auto [f, S] = open_frame<FR_GiveSettlerAdvice>(site);
    S(1);
    if (unit > kLastUnitSlot) return;
    S(2);
    const int16_t x = g_units[nation][unit].x();
    const int16_t y = g_units[nation][unit].y();
    const int16_t t = call<GetTerrainType>(x, y);

    // The site test: a good site that no neighbour beats.
    S(3);
    const int16_t s = call<GetScreenBufferPixel>(i16(x + kSiteColumn), y);
    bool good = false;
    S(4);
    if (s > kGoodSite && g_terrainTypes[t].food() + g_terrainTypes[t].shields() > 1) {
        good = true;
        for (int16_t d = 1; d <= kNeighbours; ++d) {
            S(5);
            const int16_t n = call<GetScreenBufferPixel>(i16(x + g_dirDX[d] + kSiteColumn), i16(y + g_dirDY[d]));
            if (n > s) {
                good = false;
                break;
            }
        }
    }
    if (good) {
        S(6);
        call<CenterMapViewOn>(g_humanPlayer.get(), x, y);
        S(7);
        call<ShowInstantAdvice>(g_szAdviceBuildCity.addr);
        return;
    }

    S(8);
    const int16_t c = call<FindNearestCity>(x, y);
    S(9);
    if (c == kNoCity || g_cities[c].owner() != nation || g_nearestDistance != 1) return;
    S(10);
    const uint16_t i =
        u16(call<GetTileImprovements>(x, y));
    S(11);
    g_messageText[0] = 0;
    S(12);
    call<AppendCityName>(c);
    S(13);
    call<rt_strcpy>(g_textSubstParams[0].addr, g_messageText.addr);

    S(14);
    if (t == kTerrainMineable && (i & kImprovedMask) == 0) {
        S(15);
        call<ShowInstantAdvice>(g_szAdviceMining.addr);
    } else if (t == kTerrainIrrigable) {
        S(16);
        if (call<HasAdjacentIrrigationWater>(x, y) != 0 &&
            (i & kImprovedMask) == 0) {
            S(17);
            call<ShowInstantAdvice>(g_szAdviceIrrigate.addr);
            return;
        }
    }
    S(18);
    if (g_terrainTypes[t].moveCost() == 1 && (i & kRoadBit) == 0 && t != kTerrainRiver &&
        g_activeUnits[nation][kSettlerType] <= 1) {
        S(19);
        call<ShowInstantAdvice>(g_szAdviceRoad.addr);
    }
}
