// The map window's size: the view's metrics from its client rectangle, the
// off-screen picture rebuilt at a new size and redrawn, the largest size
// whose picture memory can have; the polling side of mouse clicks; and the
// city code's transition hook.
#include "core/gen/seg/cities/seg047_1170.h"
#include "core/gen/seg/map/seg034_1108.h"
#include "core/gen/seg/map/seg066_1208.h"
#include "core/gen/seg/map/seg067_1210.h"
#include "core/gen/seg/shell/seg002_1008.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg027_10D0.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/units/seg063_11F0.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/map/map_view.h"
#include "core/win16_defs.h"
#include "core/xlat.h"

using namespace gv;

namespace {

constexpr uint16_t kWindowBlockFlags = 0x42;  // moveable, zero-filled
// The vertical range: the map's 1600 pixels, less the client's height once
// the human knows the advance that shows the whole map.
constexpr int16_t kMapHeightPixels = 1600;
constexpr int16_t kWholeHeightAdvance = 8;
constexpr int16_t kRedrawFull = 0;
constexpr int16_t kGrowLimitDone = 1;

// PollMouseClick's frame: the remembered port and the event record the
// pump is handed (it does not read it).
constexpr int16_t kPollSavedPort = -6;
constexpr uint16_t kPollSavedPortBytes = 4;
constexpr int16_t kPollEvent = kPollSavedPort - int16_t{MsgRecord::kSize};
// The buttons a poll reports.
constexpr int16_t kClickNone = 0;
constexpr int16_t kClickLeft = 1;
constexpr int16_t kClickRight = 2;
// A dialog's clicks are reported in its logical units: port pixels x 10 / 16.
constexpr int16_t kDialogUnitsNum = 10;
constexpr int16_t kDialogUnitsDen = 16;

}  // namespace

// 1108:0000 PollMouseClick: one pending message handled, then the button
// held down and where: in the map window in client pixels, in a dialog in
// its logical units; a click in the world map centres the map there and is
// used up, one in the status window is ignored. The button flags stay set
// until the button is released.
void PollMouseClick(uint32_t site) {
    auto [f, S] = open_frame<FR_PollMouseClick>(site);
    const uint32_t saved = f.local_block(kPollSavedPort, kPollSavedPortBytes).addr;
    const uint32_t event = f.local_record<MsgRecord>(kPollEvent).addr;
    S(1);
    call<GetPort>(saved);
    S(2);
    call<GetNextEventShim>(int16_t{0}, event);
    S(3);
    g_clickX = 0;
    g_clickY = 0;
    g_mouseClickButton = g_mouseButtonDown != 0   ? kClickLeft
                         : g_rightButtonDown != 0 ? kClickRight
                                                  : kClickNone;
    S(4);
    if (g_mouseClickButton != kClickNone && g_mouseHwnd != 0) {
        const uint16_t at = g_mouseHwnd;
        S(5);
        if (at == g_mapWindowPort.window()) {
            S(6);
            g_clickX = g_mouseX.get();
            g_clickY = g_mouseY.get();
        } else {
            S(7);
            if (at == g_statusWindowPort.window()) {
                S(8);
                g_mouseClickButton = kClickNone;
            } else {
                S(9);
                if (at == g_worldMapWindowPort.window()) {
                    S(10);
                    call<CenterMapOnSmMapClick>(g_worldMapWindowPort.addr, g_mouseX.get(),
                                                g_mouseY.get());
                    S(11);
                    call<FlushInputEvents>();
                    S(12);
                    g_mouseClickButton = kClickNone;
                } else {
                    S(13);
                    const uint32_t dialog = g_currentDialogPort;
                    if (dialog != 0 && at == WindowPort{dialog}.window()) {
                        S(14);
                        g_clickX = div16(i16(g_mouseX * kDialogUnitsNum), kDialogUnitsDen);
                        g_clickY = div16(i16(g_mouseY * kDialogUnitsNum), kDialogUnitsDen);
                    }
                }
            }
        }
    }
    S(15);
    call<SetCurrentPort>(mem_rd32(saved));
}

// 1108:01A9 TransitionStub_1108_01A9: its second argument, nothing else.
int16_t TransitionStub_1108_01A9(uint32_t site, int16_t /*first*/, int16_t second) {
    FrameGuard f(FR_TransitionStub_1108_01A9, site);
    return ax(second);
}

// 1108:F000 CheckMapGrowLimit: the rectangle shrunk, a column and a row at a
// time, until a block of its width x height bytes can be had.
int16_t CheckMapGrowLimit(uint32_t site, uint32_t rect, int16_t /*unused*/) {
    auto [f, S] = open_frame<FR_CheckMapGrowLimit>(site);
    const RectRecord r{rect};
    S(1);
    int16_t w = i16(r.right() - r.left());
    int16_t h = i16(r.bottom() - r.top());
    for (;;) {
        const uint32_t bytes = static_cast<uint32_t>(int32_t{w} * h);
        S(2);
        const uint16_t block = pascal<API_GlobalAlloc>(kWindowBlockFlags, bytes);
        S(3);
        const bool enough = pascal<API_GlobalSize>(block) >= bytes;
        S(4);
        if (block != 0) pascal<API_GlobalFree>(block);
        if (enough) break;
        w = i16(w - 1);
        h = i16(h - 1);
    }
    S(5);
    r.right() = i16(r.left() + w);
    r.bottom() = i16(r.top() + h);
    return ax(kGrowLimitDone);
}

// 1108:F080 UpdateMapViewMetrics: the client rectangle, the view's whole
// squares across and down and the vertical scroll range, from the port's
// rectangle.
void UpdateMapViewMetrics(uint32_t site, uint16_t data) {
    auto [f, S] = open_frame<FR_UpdateMapViewMetrics>(site);
    S(1);
    const WindowData wd{pascal<API_GlobalLock>(data)};
    const RectRecord r = WindowPort{wd.port()}.rect();
    const int16_t w = i16(r.right() - r.left());
    const int16_t h = i16(r.bottom() - r.top());
    S(2);
    if (call<PlayerKnowsAdvance>(g_humanPlayer.get(), kWholeHeightAdvance) != 0) {
        S(3);
        pascal<API_SetScrollRange>(g_mapWindowPort.window().get(), win16::SB_VERT, 0,
                                   i16(kMapHeightPixels - h), 0);
    }
    S(4);
    const RectRecord c = wd.client();
    c.left() = r.left().get();
    c.top() = r.top().get();
    c.right() = r.right().get();
    c.bottom() = r.bottom().get();
    g_mapClientBounds.left() = 0;
    g_mapClientBounds.top() = 0;
    g_mapClientBounds.right() = w;
    g_mapClientBounds.bottom() = h;
    S(5);
    g_mapViewCols = div16(w, kSquarePx);
    g_mapViewRows = div16(h, kSquarePx);
    S(6);
    pascal<API_GlobalUnlock>(data);
}

// 1108:F040 ResizeMapWindow: the off-screen picture made again at the new
// client size and the whole map redrawn.
void ResizeMapWindow(uint32_t site, uint32_t port, int16_t /*unused*/) {
    auto [f, S] = open_frame<FR_ResizeMapWindow>(site);
    S(1);
    call<SetCurrentPort>(port);
    S(2);
    const uint16_t data = call<GetWindowDataHandle>(port);
    if (data == 0) return;
    S(3);
    const WindowData wd{pascal<API_GlobalLock>(data)};
    S(4);
    const WindowData map{pascal<API_GlobalLock>(g_hMapWindowData.get())};
    const WindowPort wp{port};
    S(5);
    pascal<API_GetClientRect>(g_mapWindowPort.window().get(), map.client().addr);
    S(6);
    pascal<API_GetClientRect>(g_mapWindowPort.window().get(), wp.rect().addr);
    S(7);
    call<GR_PortClose>(g_mapOffscreenPort.addr);
    S(8);
    call<UpdateMapViewMetrics>(data);
    const RectRecord c = wd.client();
    wp.rect().left() = c.left().get();
    wp.rect().top() = c.top().get();
    wp.rect().right() = c.right().get();
    wp.rect().bottom() = c.bottom().get();
    S(9);
    pascal<API_GlobalUnlock>(g_hMapWindowData.get());
    S(10);
    pascal<API_GlobalUnlock>(data);
    S(11);
    call<GR_PortOpen>(g_mapOffscreenPort.addr, wp.rect().addr, g_hGodPalette.get(), 0u);
    S(12);
    call<SetGrPort>(g_mapOffscreenPort.addr);
    S(13);
    call<RedrawMapWindow>(port, kRedrawFull);
    S(14);
    call<DrawSmTiles>(g_worldMapWindowPort.addr);
}
