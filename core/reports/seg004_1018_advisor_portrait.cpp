// An advisor's portrait placed in a report or a menu box: the advisors'
// colours copied into the port's colour table and shown, a panel-coloured
// box with a sunken frame, and the advisor's shape drawn opaque over it.
#include "core/draw_port.h"
#include "core/gen/seg/reports/seg004_1018.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg054_11A8.h"
#include "core/gen/seg/shell/seg062_11E8.h"
#include "core/gen/seg/shell/seg065_1200.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/tile_colours.h"
#include "core/xlat.h"

using namespace gv;

namespace seg004_1018_advisor_portrait_cpp {

// The advisors' share of the colour table: entries 72 to 151.
constexpr int16_t kPortraitFirstColour = 72;
constexpr int16_t kPortraitColours = 80;
// The portrait's box in port pixels; the sunken frame lies around it.
constexpr int16_t kPortraitWidth = 53;
constexpr int16_t kPortraitHeight = 96;
// The box rectangle in the frame.
constexpr int16_t kRectAt = -10;

}  // namespace seg004_1018_advisor_portrait_cpp

// 1018:F040 DrawAdvisorPortrait
void DrawAdvisorPortrait(uint32_t site, uint32_t port, int16_t advisor, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_DrawAdvisorPortrait>(site);
    using namespace seg004_1018_advisor_portrait_cpp;
    const RectRecord rect = f.local_record<RectRecord>(kRectAt);
    const GrPort gr{port};

    S(1);
    call<CopyPaletteEntries>(g_hAdvisorColorTable.get(), kPortraitFirstColour,
                             gr.colorTable().get(), kPortraitFirstColour, kPortraitColours);
    S(2);
    call_c(at(0x1018'2519, FR_AnimatePaletteFromGrPort), AnimatePaletteFromGrPort,
           g_currentDialogPort.get(), port, kPortraitFirstColour, kPortraitColours);

    S(3);
    rect_set(rect, x, y, i16(x + kPortraitWidth), i16(y + kPortraitHeight));
    S(4);
    const uint16_t brush = call<CreateBrushForColorIndex>(int16_t{g_panelFillColor});
    S(5);
    pascal<API_FillRect>(graf_dc(), rect.addr, brush);
    S(6);
    pascal<API_DeleteObject>(brush);
    S(7);
    call<DrawSunkenFrame3>(rect.addr);

    S(8);
    call_c(at(0x1018'259F, FR_DrawTile), DrawTile, u16(g_advisorShapes[advisor].get()), port, x, y,
           int16_t{kTileOpaque});
}
