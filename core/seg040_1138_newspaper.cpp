// The newspaper: a news item shown as a front page of 512 x 320 pixels with
// a masthead naming a city, corner texts, the date, a random top line, rules,
// a zigzag (or the advisors' portraits for a change of government) and the
// news text, until a key or a click.
#include "core/draw_port.h"
#include "core/gen/seg/seg002_1008.h"
#include "core/gen/seg/seg004_1018.h"
#include "core/gen/seg/seg008_1038.h"
#include "core/gen/seg/seg014_1068.h"
#include "core/gen/seg/seg018_1088.h"
#include "core/gen/seg/seg020_1098.h"
#include "core/gen/seg/seg027_10D0.h"
#include "core/gen/seg/seg028_10D8.h"
#include "core/gen/seg/seg033_1100.h"
#include "core/gen/seg/seg040_1138.h"
#include "core/gen/seg/seg058_11C8.h"
#include "core/gen/seg/seg059_11D0.h"
#include "core/gen/seg/seg062_11E8.h"
#include "core/gen/seg/seg063_11F0.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/logical_screen.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace {

constexpr int16_t kPageTemplate = 148;
constexpr int16_t kPageOpenFlags = 0x61;  // centred on the screen and shown at once
constexpr int16_t kPageWidth = 512;
constexpr int16_t kPageHeight = 320;
constexpr int16_t kHumanCapital = -1;
constexpr int16_t kGovernmentChange = -2;
constexpr uint8_t kPageFreeCity = 0xFF;
constexpr uint32_t kPalaceBit = 0x01;
constexpr int16_t kBlack = 0;

// The rules and the zigzag, in page pixels.
constexpr int16_t kRuleTop = 56;
constexpr int16_t kRuleBottom = 165;
constexpr int16_t kZigzagTop = 170;
constexpr int16_t kZigzagPoints = 32;
constexpr int16_t kZigzagStep = 16;
constexpr int16_t kZigzagJitterX = 3;
constexpr int16_t kZigzagHighY = 180;
constexpr int16_t kZigzagLowY = 195;
constexpr int16_t kZigzagJitterY = 13;

// The government page: its title and the four advisors' portraits.
constexpr int16_t kAdvisors = 4;
constexpr int16_t kPortraitLeft = 80;
constexpr int16_t kPortraitStep = 100;
constexpr int16_t kPortraitTop = 200;
constexpr int16_t kPortraitWidth = 53;
constexpr int16_t kPortraitBottom = 296;
constexpr int16_t kCaptionMargin = 20;
constexpr int16_t kCaptionGap = 6;
constexpr int16_t kCaptionAlign = 1;  // centred
constexpr int16_t kCaptionFont = 2;

// Logical places of the texts.
constexpr int16_t kCentreX = 160;
constexpr int16_t kTitleY = 110;
constexpr int16_t kMastheadY = 11;
constexpr int16_t kMastheadWidest = 300;
constexpr int16_t kCornerLeftX = 6;
constexpr int16_t kCornerRightX = 272;
constexpr int16_t kCornerY = 3;
constexpr int16_t kNoteX = 272;
constexpr int16_t kDateX = 8;
constexpr int16_t kNoteY = 28;
constexpr int16_t kTopLineY = 3;
constexpr int16_t kNewsMargin = 30;
constexpr int16_t kNewsTop = 40;
constexpr int16_t kNewsAlign = 1;

// The fonts of the logical texts (the screen port's font word) and the game
// font of the news.
constexpr int16_t kTitleFont = 6;
constexpr int16_t kMastheadFont = 5;
constexpr int16_t kCornerFont = 3;
constexpr int16_t kPageNoteFont = 1;
constexpr int16_t kTopLineFont = 2;
constexpr int16_t kNewsFont = 4;

// The random choices.
constexpr int16_t kMastheadForms = 4;
constexpr int16_t kCornerForms = 2;
constexpr int16_t kTopLines = 14;
constexpr int16_t kTopLineVaried = 4;  // the label's character that picks the line

// Texts of the data segment.
constexpr uint16_t kGovernmentTitle = 0x2F96;
constexpr uint16_t kMastheadAfter0 = 0x2FA2;
constexpr uint16_t kMastheadAfter1 = 0x2FAA;
constexpr uint16_t kMastheadBefore2 = 0x2FB1;
constexpr uint16_t kMastheadAfter2 = 0x2FB6;
constexpr uint16_t kMastheadBefore3 = 0x2FBD;
constexpr uint16_t kMastheadAfter3 = 0x2FC2;
constexpr uint16_t kMastheadShort = 0x2FCB;
constexpr uint16_t kCornerOther = 0x2FD1;
constexpr uint16_t kCornerFirst = 0x2FD8;
constexpr uint16_t kNoteText = 0x2FDE;
constexpr uint16_t kDatePrefix = 0x2FE7;
constexpr uint16_t kTopLineLabel = 0x2FF3;
constexpr uint16_t kTopLinePrefix = 0x2FF9;
constexpr uint16_t kCaptions = 0x49A2;  // four far pointers

// The frame: the dialog's port, the page, its rectangle, the news text's
// rectangle and growth, the dialog's client area, a caption's rectangle, the
// top line's label and the port made current around the news text.
constexpr uint16_t kLabelRoom = 16;
constexpr int16_t kNpDialog = -6;
constexpr int16_t kNpPage = kNpDialog - static_cast<int16_t>(GrPort::kSize);
constexpr int16_t kNpRect = kNpPage - 8;
constexpr int16_t kNpNews = kNpRect - 8;
constexpr int16_t kNpGrowth = kNpNews - 2;
constexpr int16_t kNpClient = kNpGrowth - 8;
constexpr int16_t kNpCaption = kNpClient - 8;
constexpr int16_t kNpLabel = kNpCaption - static_cast<int16_t>(kLabelRoom);
constexpr int16_t kNpSavedPort = kNpLabel - 4;
constexpr uint16_t kNpLocalBytes = static_cast<uint16_t>(-2 - kNpSavedPort);
static_assert(kNpLocalBytes == 120);

void set_screen_font(int16_t font) {
    mem_wr16(fp_add(g_pScreenPort.get(), kScreenPortFont), u16(font));
}

}  // namespace

// 1138:0000 ShowNewspaper: city is the slot the masthead names, or -1 (the
// human's capital, else the first city) or -2 (a change of government: the
// city with the palace, and the advisors' page). On return g_messageText
// holds the top line.
void ShowNewspaper(uint32_t site, int16_t city) {
    FrameGuard f(FR_ShowNewspaper, site);
    constexpr const FrameRecord &R = FR_ShowNewspaper;
    const Mem<uint32_t> dialog = f.local<uint32_t>(kNpDialog);
    const GrPort page{f.local_block(kNpPage, GrPort::kSize).addr};
    const RectRecord rect{f.local_block(kNpRect, RectRecord::kSize).addr};
    const RectRecord news{f.local_block(kNpNews, RectRecord::kSize).addr};
    const Mem<int16_t> growth = f.local<int16_t>(kNpGrowth);
    const RectRecord client{f.local_block(kNpClient, RectRecord::kSize).addr};
    const RectRecord caption{f.local_block(kNpCaption, RectRecord::kSize).addr};
    const uint32_t label = f.local_block(kNpLabel, kLabelRoom).addr;
    const Mem<uint32_t> saved_port = f.local<uint32_t>(kNpSavedPort);

    stmt(st(R, 1));
    call_c(after(st(R, 1), FR_DebugBreakHook), DebugBreakHook);
    stmt(st(R, 2));
    if (call_c(after(st(R, 2), FR_GR_DialogOpen), GR_DialogOpen, kPageTemplate, kPageOpenFlags,
               dialog.addr) != 0)
        return;
    const WindowPort wp{dialog.get()};

    // The page.
    stmt(st(R, 3));
    rect_set(rect, 0, 0, kPageWidth, kPageHeight);
    const uint16_t colours =
        call_c(after(st(R, 3), FR_GetWindowPortColorTable), GetWindowPortColorTable, dialog.get());
    call_c(after(st(R, 3), FR_GR_PortOpen), GR_PortOpen, page.addr, rect.addr, colours, 0u);
    stmt(st(R, 4));
    call_c(after(st(R, 4), FR_SetGrPort), SetGrPort, page.addr);
    stmt(st(R, 5));
    const uint16_t dc = page.dc();
    const uint16_t white = call_pascal(after(st(R, 5)), API_GetStockObject, win16::WHITE_BRUSH);
    call_pascal(after(st(R, 5)), API_FillRect, dc, rect.addr, white);

    // The city the masthead names.
    stmt(st(R, 6));
    int16_t chosen = city;
    if (city < 0) {
        for (int16_t slot = 0; slot < static_cast<int16_t>(g_cities.count); ++slot) {
            stmt(st(R, 7));
            const CityRecord c = g_cities[slot];
            if (c.status() == kPageFreeCity || c.owner() != g_humanPlayer) continue;
            stmt(st(R, 8));
            if ((c.improvements() & kPalaceBit) != 0 || chosen == kHumanCapital) chosen = slot;
        }
    }

    // The rules.
    stmt(st(R, 9));
    const uint16_t pen = call_pascal(after(st(R, 9)), API_CreatePen, win16::PS_SOLID, 1, 0u);
    const uint16_t old_pen = call_pascal(after(st(R, 9)), API_SelectObject, dc, pen);
    stmt(st(R, 10));
    call_pascal(after(st(R, 10)), API_MoveTo, dc, 0, kRuleTop);
    call_pascal(after(st(R, 10)), API_LineTo, dc, kPageWidth, kRuleTop);
    stmt(st(R, 11));
    call_pascal(after(st(R, 11)), API_MoveTo, dc, 0, kRuleBottom);
    call_pascal(after(st(R, 11)), API_LineTo, dc, kPageWidth, kRuleBottom);

    stmt(st(R, 12));
    if (city == kGovernmentChange) {
        set_screen_font(kTitleFont);
        call_c(at(0x1138'020F, FR_DrawCenteredScreenText), DrawCenteredScreenText,
               ds(kGovernmentTitle), kCentreX, kTitleY, kBlack);
        stmt(st(R, 13));
        call_c(after(st(R, 13), FR_SetZanFont), SetZanFont, kCaptionFont);
        for (int16_t i = 0; i < kAdvisors; ++i) {
            const int16_t left = i16(kPortraitLeft + kPortraitStep * i);
            const int16_t right = i16(left + kPortraitWidth);
            stmt(st(R, 14));
            call_c(after(st(R, 14), FR_DrawAdvisorPortrait), DrawAdvisorPortrait, page.addr, i,
                   left, kPortraitTop);
            stmt(st(R, 15));
            const int16_t height =
                call_c(after(st(R, 15), FR_GetPortTextHeight), GetPortTextHeight);
            rect_set(caption, i16(left - kCaptionMargin), kPortraitBottom,
                     i16(right + kCaptionMargin), i16(kPortraitBottom + height + kCaptionGap));
            stmt(st(R, 16));
            call_c(after(st(R, 16), FR_DrawTextInRect), DrawTextInRect,
                   mem_rd32(ds(u16(kCaptions + 4 * i))), caption.addr, kCaptionAlign,
                   int16_t{g_monoDrawColor});
        }
    } else {
        stmt(st(R, 17));
        call_pascal(after(st(R, 17)), API_MoveTo, dc, 0, kZigzagTop);
        for (int16_t i = 1; i <= kZigzagPoints; ++i) {
            stmt(st(R, 18));
            const int16_t x = i16(kZigzagStep * i + call_c(at(0x1138'01BD, FR_RandomBelow),
                                                           RandomBelow, kZigzagJitterX));
            stmt(st(R, 19));
            const int16_t y =
                i16(((i & 1) != 0 ? kZigzagHighY : kZigzagLowY) +
                    call_c(after(st(R, 19), FR_RandomBelow), RandomBelow, kZigzagJitterY));
            stmt(st(R, 20));
            call_pascal(after(st(R, 20)), API_LineTo, dc, x, y);
        }
    }
    stmt(st(R, 21));
    call_pascal(after(st(R, 21)), API_SelectObject, dc, old_pen);
    call_pascal(after(st(R, 21)), API_DeleteObject, pen);

    // The news text, in the news font, on the page's own draw port.
    stmt(st(R, 22));
    call_c(after(st(R, 22), FR_SetZanFont), SetZanFont, kNewsFont);
    stmt(st(R, 23));
    const uint16_t old_font =
        call_pascal(after(st(R, 23)), API_SelectObject, dc, g_zanFonts[g_currentFontIndex].get());
    stmt(st(R, 24));
    call_pascal(after(st(R, 24)), API_GetClientRect, wp.window().get(), client.addr);
    const int16_t news_top = call_c(after(st(R, 24), FR_ScaleLogicalY), ScaleLogicalY, kNewsTop);
    rect_set(news, kNewsMargin, news_top, i16(client.right() - kNewsMargin), 0);
    stmt(st(R, 25));
    call_c(after(st(R, 25), FR_GetPort), GetPort, saved_port.addr);
    call_c(after(st(R, 25), FR_SetPort), SetPort, page.drawPort().addr);
    stmt(st(R, 26));
    const uint16_t box = call_c(after(st(R, 26), FR_TextBoxSetup), TextBoxSetup, g_messageText.addr,
                                news.addr, growth.addr);
    stmt(st(R, 27));
    call_c(after(st(R, 27), FR_TextBoxDrawAndClose), TextBoxDrawAndClose, box, kNewsAlign);
    stmt(st(R, 28));
    call_c(after(st(R, 28), FR_SetPort), SetPort, saved_port.get());
    call_pascal(after(st(R, 28)), API_SelectObject, dc, old_font);

    // The masthead. Without a city (a change of government while the human
    // has no palace) the short form is shown without a name: the game asked
    // for the name of the record before the first city.
    stmt(st(R, 29));
    set_screen_font(kMastheadFont);
    g_messageText[0] = 0;
    stmt(st(R, 30));
    const int16_t form = call_c(at(0x1138'03C7, FR_RandomBelow), RandomBelow, kMastheadForms);
    if (chosen == kGovernmentChange) {
        stmt(st(R, 31));
        call_c(after(st(R, 31)), rt_strcpy, g_messageText.addr, ds(kMastheadShort));
    } else {
        const uint16_t before[kMastheadForms] = {0, 0, kMastheadBefore2, kMastheadBefore3};
        const uint16_t after_name[kMastheadForms] = {kMastheadAfter0, kMastheadAfter1,
                                                     kMastheadAfter2, kMastheadAfter3};
        if (before[form] != 0) {
            stmt(st(R, 32));
            call_c(after(st(R, 32)), rt_strcat, g_messageText.addr, ds(before[form]));
        }
        stmt(st(R, 33));
        call_c(after(st(R, 33), FR_AppendCityName), AppendCityName, chosen);
        stmt(st(R, 34));
        call_c(after(st(R, 34)), rt_strcat, g_messageText.addr, ds(after_name[form]));
        stmt(st(R, 35));
        if (call_c(after(st(R, 35), FR_GetScreenTextWidth), GetScreenTextWidth,
                   g_messageText.addr) > kMastheadWidest) {
            stmt(st(R, 36));
            g_messageText[0] = 0;
            call_c(after(st(R, 36), FR_AppendCityName), AppendCityName, chosen);
            stmt(st(R, 37));
            call_c(after(st(R, 37)), rt_strcat, g_messageText.addr, ds(kMastheadShort));
        }
    }
    stmt(st(R, 38));
    call_c(at(0x1138'049B, FR_DrawCenteredScreenText), DrawCenteredScreenText, g_messageText.addr,
           kCentreX, kMastheadY, kBlack);

    // The corner texts.
    stmt(st(R, 39));
    const uint16_t corner = call_c(after(st(R, 39), FR_RandomBelow), RandomBelow, kCornerForms) == 0
                                ? kCornerFirst
                                : kCornerOther;
    stmt(st(R, 40));
    set_screen_font(kCornerFont);
    call_c(at(0x1138'04E3, FR_DrawScreenText), DrawScreenText, ds(corner), kCornerLeftX, kCornerY,
           kBlack);
    stmt(st(R, 41));
    call_c(after(st(R, 41), FR_DrawScreenText), DrawScreenText, ds(corner), kCornerRightX, kCornerY,
           kBlack);

    // The note and the date.
    stmt(st(R, 42));
    set_screen_font(kPageNoteFont);
    call_c(at(0x1138'053A, FR_DrawScreenText), DrawScreenText, ds(kNoteText), kNoteX, kNoteY,
           kBlack);
    stmt(st(R, 43));
    call_c(after(st(R, 43)), rt_strcpy, g_messageText.addr, ds(kDatePrefix));
    stmt(st(R, 44));
    call_c(after(st(R, 44), FR_AppendGameYearText), AppendGameYearText);
    stmt(st(R, 45));
    call_c(at(0x1138'0565, FR_DrawScreenText), DrawScreenText, g_messageText.addr, kDateX, kNoteY,
           kBlack);

    // The top line: one of fourteen named texts.
    stmt(st(R, 46));
    set_screen_font(kTopLineFont);
    call_c(after(st(R, 46)), rt_strcpy, label, ds(kTopLineLabel));
    stmt(st(R, 47));
    const int16_t line = call_c(after(st(R, 47), FR_RandomBelow), RandomBelow, kTopLines);
    mem_wr8(fp_add(label, kTopLineVaried), u8(mem_rd8(fp_add(label, kTopLineVaried)) + line));
    stmt(st(R, 48));
    call_c(at(0x1138'05B2, FR_LoadTextResource), LoadTextResource, ds(kTopLinePrefix), label);
    stmt(st(R, 49));
    call_c(at(0x1138'05C7, FR_DrawCenteredScreenText), DrawCenteredScreenText, g_messageText.addr,
           kCentreX, kTopLineY, kBlack);

    // The page to the dialog, until a key or a click.
    stmt(st(R, 50));
    set_screen_font(kPageNoteFont);
    call_c(at(0x1138'0608, FR_CopyPortToWindow), CopyPortToWindow, page.addr, dialog.get(),
           rect.addr, rect.addr);
    stmt(st(R, 51));
    call_c(after(st(R, 51), FR_FlushInputEvents), FlushInputEvents);
    stmt(st(R, 52));
    call_c(after(st(R, 52), FR_WaitForKeyOrClick), WaitForKeyOrClick);
    stmt(st(R, 53));
    call_c(after(st(R, 53), FR_GR_DialogClose), GR_DialogClose, dialog.get());
    stmt(st(R, 54));
    call_c(after(st(R, 54), FR_GR_PortClose), GR_PortClose, page.addr);
}
