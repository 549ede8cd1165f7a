// The blank report screen of the world reports: the report window and its
// port cleared to the report's colour, without a header.
#include "core/draw_port.h"
#include "core/gen/seg/reports/seg050_1188.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg027_10D0.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/reports/report_frame.h"
#include "core/xlat.h"

using namespace gv;

namespace seg050_1188_report_blank_cpp {

// The port's rectangle P and the window's client area.
constexpr int16_t kRectAt = -10;
// Eight bytes below kRectAt, the size of a Win16 RECT, so the two rectangles do not overlap in the
// frame.
constexpr int16_t kClientAt = -18;

}  // namespace seg050_1188_report_blank_cpp

// 1188:0000 OpenBlankReportScreen
void OpenBlankReportScreen(uint32_t site, int16_t colour) {
    auto [f, S] = open_frame<FR_OpenBlankReportScreen>(site);
    using namespace seg050_1188_report_blank_cpp;
    using namespace report_frame;
    const RectRecord rect = f.local_record<RectRecord>(kRectAt);
    const RectRecord client = f.local_record<RectRecord>(kClientAt);
    // Both flags are cleared before the first open, so an early return leaves them saying just
    // what was opened; the report code checks them before it copies to the window.
    opened() = {};

    S(1);
    rect_set(rect, 0, 0, kWidth, kHeight);
    if (call_c(at(0x1188'0036, FR_GR_DialogOpen), GR_DialogOpen, kTemplate, kOpenFlags,
               g_reportWindow.addr) != kDialogOpened)
        return;
    opened().dialog = true;
    const WindowPort window{g_reportWindow.get()};
    const int16_t index = ega_colour_index(colour);
    S(2);
    pascal<API_GetClientRect>(window.window().get(), client.addr);
    S(3);
    call<SetForeColor>(index);
    S(4);
    // The window is filled through its own device context and client rectangle. The brush is a GDI
    // object owned here and is deleted after the fill.
    uint16_t brush = call<CreateBrushForColorIndex>(index);
    S(5);
    pascal<API_FillRect>(window.dc().get(), client.addr, brush);
    pascal<API_DeleteObject>(brush);
    S(6);
    // When the port does not open, the window stays open and coloured, with the dialog flag set
    // and the port flag clear.
    if (call_c(at(0x1188'00C6, FR_GR_PortOpen), GR_PortOpen, g_reportPort.addr, rect.addr,
               g_hGodPalette.get(), 0u) != kPortOpened)
        return;
    opened().port = true;
    S(7);
    call<SetGrPort>(g_reportPort.addr);
    S(8);
    // The first brush is already deleted, so the port's fill needs a new one.
    brush = call<CreateBrushForColorIndex>(index);
    S(9);
    pascal<API_FillRect>(g_reportPort.dc().get(), rect.addr, brush);
    pascal<API_DeleteObject>(brush);
    S(10);
    call<SetGameCursor>(kCursorWait);
}
