// The human's four advisors, cut from the court picture of the nation's
// court style with a copy of its colours, and the newspaper page that
// announces the human's new government with them.
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg030_10E8_advisors_cpp {

// The court pictures are 400 + the court style, read at the first colour 72.
constexpr int16_t kCourtPictures = 400;
constexpr int16_t kCourtFirstColor = 72;
// Four advisors, each 53 x 96 pixels from row 161 of the court picture.
constexpr int16_t kAdvisors = 4;
constexpr int16_t kAdvisorTop = 161;
constexpr int16_t kAdvisorWidth = 53;
constexpr int16_t kAdvisorBottom = 257;

// The frame: the court picture's port, then the rectangle of a cut.
constexpr int16_t kPortAt = -64;
constexpr int16_t kRectAt = -72;

// The announcement: anarchy has none; the page for a change of government.
constexpr int16_t kAnarchy = 0;
constexpr int16_t kGovernmentList = 141;
constexpr uint16_t kNowLiveText = 0x2C21;
constexpr uint16_t kNowLiveEndText = 0x2C39;
constexpr int16_t kAdvisorsPage = -2;

}  // namespace seg030_10E8_advisors_cpp

// 10E8:31AA LoadAdvisors
void LoadAdvisors(uint32_t site) {
    auto [f, S] = open_frame<FR_LoadAdvisors>(site);
    using namespace seg030_10E8_advisors_cpp;
    const GrPort port{f.local_block(kPortAt, GrPort::kSize).addr};
    const RectRecord rect{f.local_block(kRectAt, RectRecord::kSize).addr};

    S(1);
    const int16_t style = call<GetCourtStyle>(g_humanPlayer.get());
    S(2);
    call<GR_PicRead>(i16(kCourtPictures + style), kCourtFirstColor, port.addr);

    // A copy of the court's colours that outlives the port.
    S(3);
    if (g_hAdvisorColorTable != 0) {
        S(4);
        pascal<API_GlobalFree>(g_hAdvisorColorTable.get());
    }
    S(5);
    g_hAdvisorColorTable = call<GetPortColorTable>(port.addr);
    S(6);
    call<HandToHand>(g_hAdvisorColorTable.addr);

    for (int16_t k = 0; k < kAdvisors; ++k) {
        S(7);
        if (g_advisorShapes[k] != 0) {
            S(8);
            call<TileDispose>(u16(g_advisorShapes[k].get()));
        }
        S(9);
        const int16_t x = g_advisorPortraitX[k];
        pascal<API_SetRect>(rect.addr, x, kAdvisorTop, i16(x + kAdvisorWidth), kAdvisorBottom);
        S(10);
        g_advisorShapes[k] = i16(call<TileExtract>(port.addr, rect.addr));
    }
    S(11);
    call<GR_PortClose>(port.addr);
}

// 10E8:32C1 AnnounceGovernmentChange: the human's new government on the
// advisors' newspaper page; nothing for anarchy.
void AnnounceGovernmentChange(uint32_t site) {
    auto [f, S] = open_frame<FR_AnnounceGovernmentChange>(site);
    using namespace seg030_10E8_advisors_cpp;

    S(1);
    const int16_t g = g_government[g_humanPlayer];
    if (g == kAnarchy) return;
    S(2);
    call<rt_strcpy>(g_messageText.addr, g_zanAdjectives[g_humanPlayer].addr);
    S(3);
    call<rt_strcat>(g_messageText.addr, ds(kNowLiveText));
    S(4);
    call<rt_strcat>(g_messageText.addr, call<GetIndCString>(kGovernmentList, g));
    S(5);
    call<rt_strcat>(g_messageText.addr, ds(kNowLiveEndText));
    S(6);
    call_c(at(0x10E8'3363, FR_ShowNewspaper), ShowNewspaper, kAdvisorsPage);
}
