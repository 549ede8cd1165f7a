// The newspaper: a news item shown as a front page of 512 x 320 pixels with
// a masthead naming a city, corner texts, the date, a random top line, rules,
// a zigzag (or the advisors' portraits for a change of government) and the
// news text, until a key or a click.
#include "core/draw_port.h"
#include "core/gen/seg/cities/seg008_1038.h"
#include "core/gen/seg/reports/seg004_1018.h"
#include "core/gen/seg/reports/seg014_1068.h"
#include "core/gen/seg/shell/seg002_1008.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg027_10D0.h"
#include "core/gen/seg/shell/seg028_10D8.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/shell/seg040_1138.h"
#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/seg/shell/seg059_11D0.h"
#include "core/gen/seg/shell/seg062_11E8.h"
#include "core/gen/seg/turn/seg018_1088.h"
#include "core/gen/seg/units/seg063_11F0.h"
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
    auto [f, S] = open_frame<FR_ShowNewspaper>(site);
    const Mem<uint32_t> dialog = f.local<uint32_t>(kNpDialog);
    const GrPort page = f.local_record<GrPort>(kNpPage);
    const RectRecord rect = f.local_record<RectRecord>(kNpRect);
    const RectRecord news = f.local_record<RectRecord>(kNpNews);
    const Mem<int16_t> growth = f.local<int16_t>(kNpGrowth);
    const RectRecord client = f.local_record<RectRecord>(kNpClient);
    const RectRecord caption = f.local_record<RectRecord>(kNpCaption);
    const uint32_t label = f.local_block(kNpLabel, kLabelRoom).addr;
    const Mem<uint32_t> saved_port = f.local<uint32_t>(kNpSavedPort);

    S(1);
    call<DebugBreakHook>();
    S(2);
    if (call<GR_DialogOpen>(kPageTemplate, kPageOpenFlags, dialog.addr) != 0)
        return;
    const WindowPort wp{dialog.get()};

    // The page.
    S(3);
    rect_set(rect, 0, 0, kPageWidth, kPageHeight);
    const uint16_t colours =
        call<GetWindowPortColorTable>(dialog.get());
    call<GR_PortOpen>(page.addr, rect.addr, colours, 0u);
    S(4);
    call<SetGrPort>(page.addr);
    S(5);
    const uint16_t dc = page.dc();
    const uint16_t white = pascal<API_GetStockObject>(win16::WHITE_BRUSH);
    pascal<API_FillRect>(dc, rect.addr, white);

    // The city the masthead names.
    S(6);
    int16_t chosen = city;
    if (city < 0) {
        for (int16_t slot = 0; slot < static_cast<int16_t>(g_cities.count); ++slot) {
            S(7);
            const CityRecord c = g_cities[slot];
            if (c.status() == kPageFreeCity || c.owner() != g_humanPlayer) continue;
            S(8);
            if ((c.improvements() & kPalaceBit) != 0 || chosen == kHumanCapital) chosen = slot;
        }
    }

    // The rules.
    S(9);
    const uint16_t pen = pascal<API_CreatePen>(win16::PS_SOLID, 1, 0u);
    const uint16_t old_pen = pascal<API_SelectObject>(dc, pen);
    S(10);
    pascal<API_MoveTo>(dc, 0, kRuleTop);
    pascal<API_LineTo>(dc, kPageWidth, kRuleTop);
    S(11);
    pascal<API_MoveTo>(dc, 0, kRuleBottom);
    pascal<API_LineTo>(dc, kPageWidth, kRuleBottom);

    S(12);
    if (city == kGovernmentChange) {
        set_screen_font(kTitleFont);
        call_c(at(0x1138'020F, FR_DrawCenteredScreenText), DrawCenteredScreenText,
               ds(kGovernmentTitle), kCentreX, kTitleY, kBlack);
        S(13);
        call<SetZanFont>(kCaptionFont);
        for (int16_t i = 0; i < kAdvisors; ++i) {
            const int16_t left = i16(kPortraitLeft + kPortraitStep * i);
            const int16_t right = i16(left + kPortraitWidth);
            S(14);
            call<DrawAdvisorPortrait>(page.addr, i, left, kPortraitTop);
            S(15);
            const int16_t height =
                call<GetPortTextHeight>();
            rect_set(caption, i16(left - kCaptionMargin), kPortraitBottom,
                     i16(right + kCaptionMargin), i16(kPortraitBottom + height + kCaptionGap));
            S(16);
            call<DrawTextInRect>(mem_rd32(ds(u16(kCaptions + 4 * i))), caption.addr, kCaptionAlign, int16_t{g_monoDrawColor});
        }
    } else {
        S(17);
        pascal<API_MoveTo>(dc, 0, kZigzagTop);
        for (int16_t i = 1; i <= kZigzagPoints; ++i) {
            S(18);
            const int16_t x = i16(kZigzagStep * i + call_c(at(0x1138'01BD, FR_RandomBelow),
                                                           RandomBelow, kZigzagJitterX));
            S(19);
            const int16_t y =
                i16(((i & 1) != 0 ? kZigzagHighY : kZigzagLowY) +
                    call<RandomBelow>(kZigzagJitterY));
            S(20);
            pascal<API_LineTo>(dc, x, y);
        }
    }
    S(21);
    pascal<API_SelectObject>(dc, old_pen);
    pascal<API_DeleteObject>(pen);

    // The news text, in the news font, on the page's own draw port.
    S(22);
    call<SetZanFont>(kNewsFont);
    S(23);
    const uint16_t old_font =
        pascal<API_SelectObject>(dc, g_zanFonts[g_currentFontIndex].get());
    S(24);
    pascal<API_GetClientRect>(wp.window().get(), client.addr);
    const int16_t news_top = call<ScaleLogicalY>(kNewsTop);
    rect_set(news, kNewsMargin, news_top, i16(client.right() - kNewsMargin), 0);
    S(25);
    call<GetPort>(saved_port.addr);
    call<SetPort>(page.drawPort().addr);
    S(26);
    const uint16_t box = call<TextBoxSetup>(g_messageText.addr, news.addr, growth.addr);
    S(27);
    call<TextBoxDrawAndClose>(box, kNewsAlign);
    S(28);
    call<SetPort>(saved_port.get());
    pascal<API_SelectObject>(dc, old_font);

    // The masthead. Without a city (a change of government while the human
    // has no palace) the short form is shown without a name: the game asked
    // for the name of the record before the first city.
    S(29);
    set_screen_font(kMastheadFont);
    g_messageText[0] = 0;
    S(30);
    const int16_t form = call_c(at(0x1138'03C7, FR_RandomBelow), RandomBelow, kMastheadForms);
    if (chosen == kGovernmentChange) {
        S(31);
        call<rt_strcpy>(g_messageText.addr, ds(kMastheadShort));
    } else {
        const uint16_t before[kMastheadForms] = {0, 0, kMastheadBefore2, kMastheadBefore3};
        const uint16_t after_name[kMastheadForms] = {kMastheadAfter0, kMastheadAfter1,
                                                     kMastheadAfter2, kMastheadAfter3};
        if (before[form] != 0) {
            S(32);
            call<rt_strcat>(g_messageText.addr, ds(before[form]));
        }
        S(33);
        call<AppendCityName>(chosen);
        S(34);
        call<rt_strcat>(g_messageText.addr, ds(after_name[form]));
        S(35);
        if (call<GetScreenTextWidth>(g_messageText.addr) > kMastheadWidest) {
            S(36);
            g_messageText[0] = 0;
            call<AppendCityName>(chosen);
            S(37);
            call<rt_strcat>(g_messageText.addr, ds(kMastheadShort));
        }
    }
    S(38);
    call_c(at(0x1138'049B, FR_DrawCenteredScreenText), DrawCenteredScreenText, g_messageText.addr,
           kCentreX, kMastheadY, kBlack);

    // The corner texts.
    S(39);
    const uint16_t corner = call<RandomBelow>(kCornerForms) == 0
                                ? kCornerFirst
                                : kCornerOther;
    S(40);
    set_screen_font(kCornerFont);
    call_c(at(0x1138'04E3, FR_DrawScreenText), DrawScreenText, ds(corner), kCornerLeftX, kCornerY,
           kBlack);
    S(41);
    call<DrawScreenText>(ds(corner), kCornerRightX, kCornerY, kBlack);

    // The note and the date.
    S(42);
    set_screen_font(kPageNoteFont);
    call_c(at(0x1138'053A, FR_DrawScreenText), DrawScreenText, ds(kNoteText), kNoteX, kNoteY,
           kBlack);
    S(43);
    call<rt_strcpy>(g_messageText.addr, ds(kDatePrefix));
    S(44);
    call<AppendGameYearText>();
    S(45);
    call_c(at(0x1138'0565, FR_DrawScreenText), DrawScreenText, g_messageText.addr, kDateX, kNoteY,
           kBlack);

    // The top line: one of fourteen named texts.
    S(46);
    set_screen_font(kTopLineFont);
    call<rt_strcpy>(label, ds(kTopLineLabel));
    S(47);
    const int16_t line = call<RandomBelow>(kTopLines);
    mem_wr8(fp_add(label, kTopLineVaried), u8(mem_rd8(fp_add(label, kTopLineVaried)) + line));
    S(48);
    call_c(at(0x1138'05B2, FR_LoadTextResource), LoadTextResource, ds(kTopLinePrefix), label);
    S(49);
    call_c(at(0x1138'05C7, FR_DrawCenteredScreenText), DrawCenteredScreenText, g_messageText.addr,
           kCentreX, kTopLineY, kBlack);

    // The page to the dialog, until a key or a click.
    S(50);
    set_screen_font(kPageNoteFont);
    call_c(at(0x1138'0608, FR_CopyPortToWindow), CopyPortToWindow, page.addr, dialog.get(),
           rect.addr, rect.addr);
    S(51);
    call<FlushInputEvents>();
    S(52);
    call<WaitForKeyOrClick>();
    S(53);
    call<GR_DialogClose>(dialog.get());
    S(54);
    call<GR_PortClose>(page.addr);
}
