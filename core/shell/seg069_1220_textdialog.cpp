// The text dialog through which the game shows nearly all of its messages,
// questions and small menus, and the repaint of the three main windows
// after a dialog covered them.
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg069_1220.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"

using namespace gv;

namespace {

constexpr int16_t kTextDialogTemplate = 136;
constexpr int16_t kTextDialogTemplateTwoButtons = 145;
constexpr int16_t kTextDialogPortFlags = 0;
constexpr int16_t kTextDialogColour = 1;  // the EGA colour number of the texts
constexpr int16_t kTextDialogFit = 1;
constexpr int16_t kTextDialogNotShown = -1;
constexpr int16_t kTextDialogPort = -6;  // the port pointer GR_DialogOpen fills

}  // namespace

// 1220:00D2 ShowTextDialog: the text (a title and '_'-separated choices) in
// a menu box of its own dialog, placed centred; x and y are not read. Gives
// the choice taken.
int16_t ShowTextDialog(uint32_t site, uint32_t text, int16_t /*x*/, int16_t /*y*/) {
    auto [f, S] = open_frame<FR_ShowTextDialog>(site);
    const Mem<uint32_t> port = f.local<uint32_t>(kTextDialogPort);
    S(1);
    const int16_t templ =
        g_dialogMenuMode != 0 ? kTextDialogTemplateTwoButtons : kTextDialogTemplate;
    S(2);
    if (call_c(at(0x1220'0102, FR_GR_DialogOpen), GR_DialogOpen, templ, kTextDialogPortFlags,
               port.addr) != 0) {
        // The game returned whatever AX held when the dialog could not open;
        // -1 says that no choice was taken.
        return ax(kTextDialogNotShown);
    }
    S(3);
    const int16_t selection =
        call<MenuZ>(port.get(), text, 0, 0, int16_t{g_egaToSystemColor[kTextDialogColour]}, kTextDialogFit, 0u);
    S(4);
    call<GR_DialogClose>(port.get());
    S(5);
    call<RepaintMainWindows>();
    S(6);
    return ax(selection);
}

// 1220:0EB8 RepaintMainWindows: the map, world-map and status windows, when
// they exist, get WM_PAINT sent to their procedures in this order.
void RepaintMainWindows(uint32_t site) {
    auto [f, S] = open_frame<FR_RepaintMainWindows>(site);
    for (const WindowPort &p : {g_mapWindowPort, g_worldMapWindowPort, g_statusWindowPort}) {
        S(1);
        const uint16_t w = p.window();
        if (w != 0)
            pascal<API_SendMessage>(w, win16::WM_PAINT, 0, 0);
    }
}
