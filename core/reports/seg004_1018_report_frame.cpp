// The report screen: the 512 x 320 report window opened over the map with
// its off-screen port cleared to the report's colour, the three header lines
// (the realm, the leader, the year), and the closing that shows the port,
// waits for the player and closes both.
#include "core/draw_port.h"
#include "core/gen/seg/cities/seg008_1038.h"
#include "core/gen/seg/reports/seg004_1018.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg027_10D0.h"
#include "core/gen/seg/shell/seg028_10D8.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/turn/seg018_1088.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/logical_screen.h"
#include "core/reports/report_frame.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg004_1018_report_frame_cpp {

using namespace report_frame;

// The header's lines: logical places and texts of the data segment.
constexpr int16_t kCentreX = 160;
constexpr int16_t kTitleY = 2;
constexpr int16_t kRealmY = 10;
constexpr int16_t kLeaderY = 18;
constexpr int16_t kWhite = 15;
// The state words by government / 2 (anarchy and despotism, monarchy and
// communism, republic and democracy); none for a larger government.
constexpr uint16_t kStateWords[] = {0x0132, 0x0139, 0x0141};
constexpr int16_t kStateWordCount = 3;
constexpr uint16_t kTxtStateOf = 0x014A;
constexpr uint16_t kTxtTitleName = 0x0153;
constexpr uint16_t kTxtBeforeYear = 0x0155;

// The frames' rectangle P; the opener's second one, the window's client area.
constexpr int16_t kRectAt = -10;
constexpr int16_t kClientAt = -18;

void set_screen_font(int16_t font) {
    mem_wr16(fp_add(g_pScreenPort.get(), kScreenPortFont), u16(font));
}

// Fills rect on the device context with a solid brush of the game colour
// index, made through SetForeColor and deleted afterwards.
void fill_solid(uint16_t dc, uint32_t rect, uint8_t index) {
    const uint32_t rgb = call<SetForeColor>(int16_t{index});
    const uint16_t brush = pascal<API_CreateSolidBrush>(rgb);
    pascal<API_FillRect>(dc, rect, brush);
    pascal<API_DeleteObject>(brush);
}

}  // namespace seg004_1018_report_frame_cpp

report_frame::Opened &report_frame::opened() {
    static Opened state;
    return state;
}

// 1018:0000 OpenReportScreenWithHeader
void OpenReportScreenWithHeader(uint32_t site, uint32_t title, int16_t colour) {
    auto [f, S] = open_frame<FR_OpenReportScreenWithHeader>(site);
    using namespace seg004_1018_report_frame_cpp;
    const RectRecord rect = f.local_record<RectRecord>(kRectAt);
    const RectRecord client = f.local_record<RectRecord>(kClientAt);
    opened() = {};

    S(1);
    rect_set(rect, 0, 0, kWidth, kHeight);
    g_dialogFixedSizeRequest = 1;
    g_dialogFixedWidth = kWidth;
    g_dialogFixedHeight = kHeight;
    S(2);
    if (call_c(at(0x1018'0058, FR_GR_DialogOpen), GR_DialogOpen, kTemplate, kOpenFlags,
               g_reportWindow.addr) != kDialogOpened)
        return;
    opened().dialog = true;
    // The window's own client area in the report's colour.
    const WindowPort window{g_reportWindow.get()};
    S(3);
    pascal<API_GetClientRect>(window.window().get(), client.addr);
    S(4);
    fill_solid(window.dc(), client.addr, ega_colour_index(colour));
    S(5);
    if (call_c(at(0x1018'010D, FR_GR_PortOpen), GR_PortOpen, g_reportPort.addr, rect.addr,
               g_hGodPalette.get(), 0u) != kPortOpened)
        return;
    opened().port = true;
    S(6);
    call<SetGrPort>(g_reportPort.addr);
    S(7);
    call<SetGameCursor>(kCursorWait);
    S(8);
    pascal<API_SetBkMode>(g_reportPort.dc().get(), win16::TRANSPARENT);
    S(9);
    call<DrawReportHeader>(title, colour);
}

// 1018:015D DrawReportHeader
void DrawReportHeader(uint32_t site, uint32_t title, int16_t colour) {
    auto [f, S] = open_frame<FR_DrawReportHeader>(site);
    using namespace seg004_1018_report_frame_cpp;
    const RectRecord rect = f.local_record<RectRecord>(kRectAt);

    S(1);
    rect_set(rect, 0, 0, kWidth, kHeight);
    if (g_monochromeMode != 0) colour = 0;
    S(2);
    call<SetGrPort>(g_reportPort.addr);
    S(3);
    fill_solid(g_reportPort.dc(), rect.addr, ega_colour_index(colour));

    S(4);
    set_screen_font(kTitleFont);
    call_c(at(0x1018'0234, FR_DrawCenteredShadowedScreenText), DrawCenteredShadowedScreenText,
           title, kCentreX, kTitleY, kWhite);
    S(5);
    set_screen_font(kPlainFont);

    // The realm: its state word, the connector and the plural name.
    S(6);
    const int16_t human = g_humanPlayer;
    const int16_t government = g_government[human];
    const int16_t k = div16(government, 2);
    mem_wr8(g_messageText.addr, 0);
    if (k >= 0 && k < kStateWordCount) {
        S(7);
        call<rt_strcpy>(g_messageText.addr, ds(kStateWords[k]));
    }
    S(8);
    call<rt_strcat>(g_messageText.addr, ds(kTxtStateOf));
    S(9);
    call<rt_strcat>(g_messageText.addr, g_zanPluralNames[human].addr);
    S(10);
    call<DrawCenteredScreenText>(g_messageText.addr, kCentreX, kRealmY, kWhite);

    // The leader: title, name and the year.
    S(11);
    call<rt_strcpy>(g_messageText.addr, g_leaderTitles[government].addr);
    S(12);
    call<rt_strcat>(g_messageText.addr, ds(kTxtTitleName));
    S(13);
    call<rt_strcat>(g_messageText.addr, g_leaderNames[human].addr);
    S(14);
    call<rt_strcat>(g_messageText.addr, ds(kTxtBeforeYear));
    S(15);
    call<AppendGameYearText>();
    S(16);
    call<DrawCenteredScreenText>(g_messageText.addr, kCentreX, kLeaderY, kWhite);
    S(17);
    set_screen_font(kPlainFont);
}

// 1018:0380 CloseReportScreen: shows what was drawn, waits for a key or a
// click and closes the port and the window; after a failed opener only what
// opened is shown and closed, and nothing is waited for without a window.
void CloseReportScreen(uint32_t site) {
    auto [f, S] = open_frame<FR_CloseReportScreen>(site);
    using namespace seg004_1018_report_frame_cpp;
    const RectRecord rect = f.local_record<RectRecord>(kRectAt);
    const Opened was = opened();
    opened() = {};

    S(1);
    rect_set(rect, 0, 0, kWidth, kHeight);
    if (was.dialog && was.port) {
        S(2);
        call<CopyPortToWindow>(g_reportPort.addr, g_reportWindow.get(), rect.addr, rect.addr);
    }
    if (was.dialog) {
        S(3);
        call<WaitForKeyOrClick>();
        S(4);
        call<ResetMouseButtonState>();
    }
    if (was.port) {
        S(5);
        call<GR_PortClose>(g_reportPort.addr);
    }
    if (was.dialog) {
        S(6);
        call<GR_DialogClose>(g_reportWindow.get());
    }
}
