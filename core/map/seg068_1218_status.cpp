// The status window: a narrow pop-up owned by the map window with three
// sunken panels (palace, information, unit) drawn into an off-screen port
// and copied to the window. A click pressed and released on the palace
// shows the palace; one on the unit panel queues the unit panel's key.
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"

using namespace gv;

namespace seg068_1218_status_cpp {

// Messages the window procedure answers.
constexpr uint16_t kWmMove = 0x0003;
constexpr uint16_t kWmSize = 0x0005;
constexpr uint16_t kWmClose = 0x0010;
constexpr uint16_t kWmGetMinMaxInfo = 0x0024;
constexpr uint16_t kWmPaletteChanged = 0x0311;
// MINMAXINFO: the smallest and the largest tracking size (x, y words).
constexpr uint16_t kMinTrackAt = 12;
constexpr uint16_t kMaxTrackAt = 16;

constexpr uint32_t kWindowStyle = 0x80CC0000;  // pop-up, caption, system menu, sizing frame
// This place and size serve only for creation. The style lacks the visible bit, so nothing shows
// until WdwStatusOpen has moved the window to its real rectangle.
constexpr int16_t kCreateX = 20;
constexpr int16_t kCreateY = 60;
constexpr int16_t kCreateW = 40;
constexpr int16_t kCreateH = 100;
constexpr int16_t kShowNormal = 1;

constexpr uint16_t kTraceOpen = 0x4966;
constexpr uint16_t kClassName = 0x4984;
constexpr uint16_t kTitle = 0x498E;

// The picture's size, which is also the largest client area; the smallest
// client area the panels are laid out for.
constexpr int16_t kBackW = 160;
constexpr int16_t kBackH = 329;
// One number with three uses: the least width accepted, the default client width on a narrow
// desktop, and the width at which panel_rect leaves no side margin. Changing it moves all three.
constexpr int16_t kNarrowW = 140;
constexpr int16_t kMinH = 87;
// At this client height the gaps between the panels come out as zero. It is also the floor for the
// default window height.
constexpr int16_t kLayoutH = 240;
constexpr int16_t kNarrowDesktop = 640;
constexpr int16_t kDesktopSpareH = 100;
constexpr int16_t kKindStatus = 3;

// The panels: their heights and the largest gap between them.
constexpr int16_t kPalaceH = 30;
constexpr int16_t kInfoTop = 30;
constexpr int16_t kInfoBottom = 70;
constexpr int16_t kUnitTop = 70;
// Reached at a client height of 280, as (280 - 240) / 4 = 10. Any further height goes to the unit
// panel.
constexpr int16_t kMaxGap = 10;

constexpr int16_t kStatusCursor = 129;
constexpr int16_t kBackgroundShape = 9;
constexpr int16_t kUnitPanelColour = 13;
constexpr int16_t kUnitPanelKeyCode = 0x2000;
constexpr int16_t kPalaceViewMode = 0;

// Frames: the desktop and the back port's rectangle of the opening, the
// paint record and the two panels of a click, the back port's rectangle.
constexpr int16_t kOpenDesktop = -12;
constexpr int16_t kOpenBack = -20;
// Locals lie at negative offsets in the frame. A rectangle takes 8 bytes, so the palace's sits
// directly below the paint record and the unit's directly below that; a larger record here must
// push both down.
constexpr int16_t kProcPaint = -2 - int16_t{PaintStructRecord::kSize};
constexpr int16_t kProcPalace = kProcPaint - 8;
constexpr int16_t kProcUnit = kProcPalace - 8;
constexpr int16_t kRedrawRect = -10;

void set_rect(const RectRecord &r, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    r.left() = left;
    r.top() = top;
    r.right() = right;
    r.bottom() = bottom;
}

enum class Panel { Palace, Info, Unit };

// A panel's rectangle from the client area held in the data block.
template <const FrameRecord &R>
uint32_t panel_rect(uint32_t rect, Panel which) {
    constexpr Marks<R> S{};
    S(1);
    // The layout comes from the client rectangle stored in the block, not from the window itself,
    // so it is as recent as the last size message that updated the block.
    const WindowData wd{pascal<API_GlobalLock>(g_hStatusWindowData.get())};
    S(2);
    const RectRecord c = wd.client();
    const int16_t w = i16(c.right() - c.left());
    const int16_t h = i16(c.bottom() - c.top());
    // The side margin centres the panels: a client 160 wide gives 10, one 140 wide gives 0.
    const int16_t m = div16(i16(w - kNarrowW), int16_t{2});
    // The spare height is shared among four gaps: above the palace, between the panels, and below
    // the unit panel. A client height of 260 gives 5, so before the inset the palace spans 5..35,
    // the information panel 40..80 and the unit panel 85..255.
    int16_t v = div16(i16(h - kLayoutH), int16_t{4});
    // Below 240 the panels keep their tops and only the unit panel gets shorter, instead of the
    // panels sliding over each other.
    if (v < 0) v = 0;
    if (v > kMaxGap) v = kMaxGap;
    const RectRecord r{rect};
    S(3);
    switch (which) {
        case Panel::Palace:
            set_rect(r, i16(m - 1), v, i16(c.right() - m), i16(v + kPalaceH));
            break;
        case Panel::Info:
            set_rect(r, i16(m - 1), i16(2 * v + kInfoTop), i16(c.right() - m),
                     i16(2 * v + kInfoBottom));
            break;
        case Panel::Unit:
            // The one panel without a fixed height: its bottom follows the client area. At a
            // height of 300 the gap is 10 and it spans 100..290 before the inset.
            set_rect(r, i16(m - 1), i16(3 * v + kUnitTop), i16(c.right() - m), i16(c.bottom() - v));
            break;
    }
    S(4);
    // Takes one pixel off every side. That brings the left edge from m - 1 back to m: for a client
    // 160 wide, 9..150 becomes 10..149.
    pascal<API_InflateRect>(rect, int16_t{-1}, int16_t{-1});
    S(5);
    pascal<API_GlobalUnlock>(g_hStatusWindowData.get());
    // The result is the caller's own rectangle address handed back, so its storage must outlive
    // the use of the return value.
    return dxax(rect);
}

}  // namespace seg068_1218_status_cpp

// 1218:F180 WdwStatusOpen: makes the window at the size the preferences
// keep (or in the desktop's bottom left corner), its data block and the
// off-screen port that holds its picture.
void WdwStatusOpen(uint32_t site) {
    auto [f, S] = open_frame<FR_WdwStatusOpen>(site);
    using namespace seg068_1218_status_cpp;
    const RectRecord desk = f.local_record<RectRecord>(kOpenDesktop);
    const RectRecord back = f.local_record<RectRecord>(kOpenBack);
    const WindowPort port = g_statusWindowPort;

    S(1);
    call<DebugTraceFunction>(ds(kTraceOpen));
    S(2);
    const uint16_t hwnd = pascal<API_CreateWindow>(
        ds(kClassName), ds(kTitle), kWindowStyle, kCreateX, kCreateY, kCreateW, kCreateH,
        g_mapWindowPort.window().get(), uint16_t{0}, g_hInstance.get(), 0u);
    port.window() = hwnd;
    S(3);
    port.palette() = g_hGodPalette.get();
    S(4);
    // The device context is not released here; it stays in the port for later copies to the
    // window.
    port.dc() = pascal<API_GetDC>(hwnd);
    int16_t x = 0, y = 0, w = 0, h = 0;
    const RectRecord pref = g_prefStatusWindowRect;
    S(5);
    // A kept rectangle counts only if its outer size is at least 140 by 87. An empty one, with all
    // sides equal, therefore falls through to the desktop's default.
    if (i16(pref.right() - pref.left()) >= kNarrowW && i16(pref.bottom() - pref.top()) >= kMinH) {
        S(6);
        x = pref.left();
        y = pref.top();
        w = i16(pref.right() - pref.left());
        h = i16(pref.bottom() - pref.top());
    } else {
        S(7);
        call<GetDesktopRect>(desk.addr);
        S(8);
        w = i16((i16(desk.right() - desk.left()) < kNarrowDesktop ? kNarrowW : kBackW) +
                2 * g_cxFrame);
        S(9);
        // With a desktop of 0..600, a caption of 20 and frames of 4, this gives 600 - 28 - 100 =
        // 472. The upper limit is 20 + 8 + 329 = 357, so the height becomes 357 and the top 600 -
        // 357 = 243.
        h = i16(desk.bottom() - (g_captionHeight + desk.top() + 2 * g_cyFrame) - kDesktopSpareH);
        if (h < kLayoutH) h = kLayoutH;
        const int16_t highest = i16(g_captionHeight + 2 * g_cyFrame + kBackH);
        if (h > highest) h = highest;
        S(10);
        x = 0;
        y = i16(desk.bottom() - h);
    }
    S(11);
    // The block is allocated only after these three calls, so the messages they send cannot rely
    // on it. That is why the move, size and paint handlers test the handle for zero first.
    pascal<API_MoveWindow>(hwnd, x, y, w, h, int16_t{1});
    S(12);
    pascal<API_ShowWindow>(hwnd, kShowNormal);
    S(13);
    pascal<API_UpdateWindow>(hwnd);
    S(14);
    const uint16_t data =
        pascal<API_GlobalAlloc>(kGmemMoveableZeroInit, uint32_t{WindowData::kSize});
    g_hStatusWindowData = data;
    S(15);
    const WindowData wd{pascal<API_GlobalLock>(data)};
    S(16);
    wd.kind() = kKindStatus;
    // The answer to the minimum and maximum size message is worked out from the constants, not
    // from this record, so a change of limits has to be made in both places.
    set_rect(wd.trackLimits(), kNarrowW, i16(g_captionHeight + g_cyFrame + kMinH), kBackW, kBackH);
    set_rect(wd.windowRect(), x, y, i16(x + w), i16(y + h));
    wd.x() = x;
    wd.y() = y;
    wd.port() = port.addr;
    mem_wr16(fp_add(wd.addr, 36), 0);
    mem_wr16(fp_add(wd.addr, 38), 0);
    mem_wr32(fp_add(wd.addr, 40), 0);
    wd.visible() = 1;
    S(17);
    // Read explicitly because the size messages sent during the opening came before this block
    // existed. panel_rect needs this rectangle for its layout.
    pascal<API_GetClientRect>(hwnd, wd.client().addr);
    S(18);
    pascal<API_GetClientRect>(hwnd, port.rect().addr);
    S(19);
    // The picture is made once at the largest client size, so resizing needs no new port; a
    // smaller window just copies less of it.
    set_rect(back, 0, 0, kBackW, kBackH);
    call<GR_PortOpen>(g_statusBackPort.addr, back.addr, g_hGodPalette.get(), 0u);
    S(20);
    pascal<API_GlobalUnlock>(data);
}

// 1218:0000 WdwStatusProc: the window's messages; painting copies from the
// off-screen picture, and a press and a release on one panel make a click.
uint32_t WdwStatusProc(uint32_t site, uint16_t hwnd, uint16_t message, uint16_t wparam,
                       uint32_t lparam) {
    auto [f, S] = open_frame<FR_WdwStatusProc>(site);
    using namespace seg068_1218_status_cpp;
    const PaintStructRecord ps = f.local_record<PaintStructRecord>(kProcPaint);
    const RectRecord palace = f.local_record<RectRecord>(kProcPalace);
    const RectRecord unit = f.local_record<RectRecord>(kProcUnit);
    const uint32_t handled = 0;

    switch (message) {
        case kWmMove: {
            S(1);
            if (g_hStatusWindowData == 0) return dxax(handled);
            S(2);
            const WindowData wd{pascal<API_GlobalLock>(g_hStatusWindowData.get())};
            S(3);
            // The message carries the client area's corner in screen coordinates, not the
            // window's, so the outer rectangle has to be asked for separately.
            wd.x() = i16(lo16(lparam));
            wd.y() = i16(hi16(lparam));
            S(4);
            pascal<API_GetWindowRect>(hwnd, wd.windowRect().addr);
            S(5);
            pascal<API_GlobalUnlock>(g_hStatusWindowData.get());
            return dxax(handled);
        }
        case kWmSize:
            S(6);
            call<HandleStatusWindowSize>(lparam);
            return dxax(handled);
        case win16::WM_PAINT: {
            S(7);
            // Begin and end are paired even when there is nothing to copy. Without them the area
            // would stay invalid and Windows would keep sending the paint message.
            pascal<API_BeginPaint>(hwnd, ps.addr);
            S(8);
            if (g_hStatusWindowData != 0) {
                S(9);
                const WindowData wd{pascal<API_GlobalLock>(g_hStatusWindowData.get())};
                S(10);
                if (wd.visible() != 0) {
                    S(11);
                    // Picture and client area share the same coordinates, so the invalid rectangle
                    // serves as source and destination alike: 10,40..60,70 copies 50 by 30 pixels
                    // from 10,40. No panel is drawn again here.
                    const RectRecord r = ps.rcPaint();
                    pascal<API_BitBlt>(ps.hdc().get(), r.left().get(), r.top().get(),
                                       i16(r.right() - r.left()), i16(r.bottom() - r.top()),
                                       g_statusBackPort.dc().get(), r.left().get(), r.top().get(),
                                       kRopSrcCopy);
                }
                S(12);
                pascal<API_GlobalUnlock>(g_hStatusWindowData.get());
            }
            S(13);
            pascal<API_EndPaint>(hwnd, ps.addr);
            return dxax(handled);
        }
        case kWmClose:
            S(14);
            // Closing only hides the window. Passed on to the default procedure, this message
            // would destroy it while the port and the block still refer to it.
            call<ToggleStatusWindow>();
            return dxax(handled);
        case kWmGetMinMaxInfo:
            S(15);
            // The limits go straight into the structure lparam points to. No data block is read,
            // so this also works while the window is still being created.
            mem_wr16(fp_add(lparam, kMinTrackAt), u16(kNarrowW + g_cxFrame));
            mem_wr16(fp_add(lparam, kMinTrackAt + 2), u16(g_captionHeight + 2 * g_cyFrame + kMinH));
            S(16);
            mem_wr16(fp_add(lparam, kMaxTrackAt), u16(kBackW + g_cxFrame));
            mem_wr16(fp_add(lparam, kMaxTrackAt + 2), u16(kBackH + g_cyFrame));
            return dxax(handled);
        case win16::WM_COMMAND:
            S(17);
            return dxax(handled);
        case win16::WM_MOUSEMOVE:
            S(18);
            g_lastMouseLParam = lparam;
            S(19);
            // The body of TrackStatusWindowMouse repeated in place, inside that function's own
            // frame. Keep the two alike, and keep the drop equal to the push or the emulated stack
            // goes out of balance.
            push_args<Conv::C>(lparam);
            {
                FrameGuard in_place(FR_TrackStatusWindowMouse, here(FR_TrackStatusWindowMouse));
                constexpr Marks<FR_TrackStatusWindowMouse> T{};
                T(1);
                call<SetGameCursor>(kStatusCursor);
                T(2);
                g_cursorSetFlag = 1;
            }
            stk_drop(arg_bytes<uint32_t>);
            return dxax(handled);
        case win16::WM_LBUTTONDOWN: {
            S(20);
            call<GetStatusPalaceRect>(palace.addr);
            S(21);
            call<GetStatusUnitRect>(unit.addr);
            S(22);
            // A press arms one panel and disarms the other. A second press on the palace while it
            // is still armed goes to the else branch, fails the unit test there, and leaves both
            // disarmed.
            if (pascal<API_PtInRect>(palace.addr, lparam) != 0 && g_statusPalaceClickArmed == 0) {
                S(23);
                g_statusPalaceClickArmed = 1;
                g_statusUnitClickArmed = 0;
            } else {
                S(24);
                if (pascal<API_PtInRect>(unit.addr, lparam) != 0 && g_statusUnitClickArmed == 0)
                    g_statusUnitClickArmed = 1;
                else
                    g_statusUnitClickArmed = 0;
                S(25);
                g_statusPalaceClickArmed = 0;
            }
            return dxax(handled);
        }
        case win16::WM_LBUTTONUP: {
            S(26);
            call<GetStatusPalaceRect>(palace.addr);
            S(27);
            call<GetStatusUnitRect>(unit.addr);
            S(28);
            // The release must fall on the armed panel. Pressing on the palace and releasing on
            // the unit panel matches neither test and reaches the reset at the end.
            if (pascal<API_PtInRect>(palace.addr, lparam) != 0 && g_statusPalaceClickArmed != 0) {
                S(29);
                // The handler does not return until the wait ends. The view stays open throughout,
                // input is flushed before it closes, and the palace is disarmed last.
                call<OpenPalaceView>(kPalaceViewMode);
                S(30);
                call<WaitForKeyOrClick>();
                S(31);
                call<FlushInputEvents>();
                S(32);
                call<ClosePalaceView>();
                S(33);
                g_statusPalaceClickArmed = 0;
                return dxax(handled);
            }
            S(34);
            if (pascal<API_PtInRect>(unit.addr, lparam) != 0 && g_statusUnitClickArmed != 0) {
                S(35);
                // Nothing is carried out here: the key is queued for whatever reads the key queue,
                // and the handler returns at once.
                call<EnqueueKey>(kUnitPanelKeyCode);
                S(36);
                g_statusUnitClickArmed = 0;
                return dxax(handled);
            }
            S(37);
            g_statusPalaceClickArmed = 0;
            g_statusUnitClickArmed = 0;
            return dxax(handled);
        }
        case kWmPaletteChanged:
            S(38);
            // wparam names the window that changed the palette. Skipping our own avoids answering
            // our own change; otherwise the whole client area is invalidated. The message still
            // goes on to the default procedure.
            if (wparam != hwnd && g_hGodPalette != 0) {
                S(39);
                pascal<API_InvalidateRect>(hwnd, 0u, int16_t{1});
            }
            break;
        default:
            break;
    }
    S(40);
    return dxax(static_cast<uint32_t>(
        pascal<API_DefWindowProc>(hwnd, message, wparam, static_cast<int32_t>(lparam))));
}

// 1218:F0C0 HandleStatusWindowSize: the block's rectangles read again (the
// port keeps those of the opening) and the whole window redrawn.
void HandleStatusWindowSize(uint32_t site, uint32_t /*lParam*/) {
    auto [f, S] = open_frame<FR_HandleStatusWindowSize>(site);
    S(1);
    if (g_hStatusWindowData == 0) return;
    S(2);
    const WindowData wd{pascal<API_GlobalLock>(g_hStatusWindowData.get())};
    S(3);
    pascal<API_GetWindowRect>(g_statusWindowPort.window().get(), wd.windowRect().addr);
    S(4);
    pascal<API_GetClientRect>(g_statusWindowPort.window().get(), wd.client().addr);
    S(5);
    // The new client rectangle must be stored before the redraw, since the panel layout and the
    // final copy both read it from the block. RedrawStatusWindow takes its own lock.
    pascal<API_GlobalUnlock>(g_hStatusWindowData.get());
    S(6);
    call<RedrawStatusWindow>(g_statusWindowPort.addr);
}

// 1218:F100 ToggleStatusWindow: shown when hidden, hidden when shown; the
// menus follow in every case.
void ToggleStatusWindow(uint32_t site) {
    auto [f, S] = open_frame<FR_ToggleStatusWindow>(site);
    S(1);
    if (g_statusWindowPort.window() != 0 && g_hStatusWindowData != 0) {
        S(2);
        const WindowData wd{pascal<API_GlobalLock>(g_hStatusWindowData.get())};
        S(3);
        // The flag changes before ShowWindow, so a paint message that follows already sees the new
        // state. Nothing is redrawn here; on showing, painting copies whatever the picture last
        // held.
        wd.visible() = u8(wd.visible() == 0 ? 1 : 0);
        S(4);
        pascal<API_ShowWindow>(g_statusWindowPort.window().get(),
                               wd.visible() != 0 ? win16::SW_SHOW : win16::SW_HIDE);
        S(5);
        pascal<API_GlobalUnlock>(g_hStatusWindowData.get());
    }
    S(6);
    call<UpdateGameMenus>();
}

// 1218:F140 TrackStatusWindowMouse: the status window's cursor.
void TrackStatusWindowMouse(uint32_t site, uint32_t /*lParam*/) {
    auto [f, S] = open_frame<FR_TrackStatusWindowMouse>(site);
    using namespace seg068_1218_status_cpp;
    S(1);
    call<SetGameCursor>(kStatusCursor);
    S(2);
    g_cursorSetFlag = 1;
}

// 1218:F040 GetStatusPalaceRect
uint32_t GetStatusPalaceRect(uint32_t site, uint32_t rect) {
    // A bare guard enters the frame because panel_rect makes its own marks. The record given here
    // and the template argument must be the same one; this holds for all three rectangle
    // functions.
    FrameGuard f(FR_GetStatusPalaceRect, site);
    using namespace seg068_1218_status_cpp;
    return panel_rect<FR_GetStatusPalaceRect>(rect, Panel::Palace);
}

// 1218:F000 GetStatusInfoRect
uint32_t GetStatusInfoRect(uint32_t site, uint32_t rect) {
    FrameGuard f(FR_GetStatusInfoRect, site);
    using namespace seg068_1218_status_cpp;
    return panel_rect<FR_GetStatusInfoRect>(rect, Panel::Info);
}

// 1218:F080 GetStatusUnitRect
uint32_t GetStatusUnitRect(uint32_t site, uint32_t rect) {
    FrameGuard f(FR_GetStatusUnitRect, site);
    using namespace seg068_1218_status_cpp;
    return panel_rect<FR_GetStatusUnitRect>(rect, Panel::Unit);
}

// 1218:0801 RedrawStatusWindow: the background, the three panels, and the
// current client area copied to the window, when it is shown.
void RedrawStatusWindow(uint32_t site, uint32_t /*port*/) {
    auto [f, S] = open_frame<FR_RedrawStatusWindow>(site);
    using namespace seg068_1218_status_cpp;
    const RectRecord unit = f.local_record<RectRecord>(kRedrawRect);
    S(1);
    const WindowData wd{pascal<API_GlobalLock>(g_hStatusWindowData.get())};
    S(2);
    // A hidden window skips all drawing, so its picture keeps the content of the last redraw.
    if (wd.visible() != 0) {
        S(3);
        call<SetGrPort>(g_statusBackPort.addr);
        S(4);
        // Covers the port's whole rectangle, not just the client area, so panels that moved with a
        // resize leave no remains behind.
        call<TileShapeInPort>(g_statusBackPort.addr, g_statusBackPort.rect().addr,
                              g_wholeTileShapes[kBackgroundShape].get());
        S(5);
        // The empty unit panel goes down before DrawUnitInfoPanel, so that the unit's details land
        // on top of it.
        call<GetStatusUnitRect>(unit.addr);
        S(6);
        call<DrawSunkenPanel>(unit.addr, int16_t{g_uiColors[kUnitPanelColour].get()});
        S(7);
        call<DrawStatusZanPanels>();
        S(8);
        call<DrawUnitInfoPanel>(g_unitPanelZan.get(), g_unitPanelUnit.get());
        S(9);
        // Selected again so that the copy does not depend on which port the panel calls above left
        // current.
        call<SetGrPort>(g_statusBackPort.addr);
        S(10);
        call<CopyPortToWindow>(g_statusBackPort.addr, g_statusWindowPort.addr, wd.client().addr,
                               wd.client().addr);
        S(11);
        call<ForgetGrPort>(g_statusBackPort.addr);
        S(12);
        // The map's off-screen port is left current, not the one that was current on entry; a
        // caller drawing elsewhere must select its port again. When the window is hidden, the
        // current port is not touched.
        call<SetGrPort>(g_mapOffscreenPort.addr);
    }
    S(13);
    pascal<API_GlobalUnlock>(g_hStatusWindowData.get());
}
