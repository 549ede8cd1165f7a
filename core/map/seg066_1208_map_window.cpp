// The map window, the game's main window: its opening (placed where the
// last run left it, or beside the desktop's left edge), its data block,
// picture port, scroll bars and palette timer; and its procedure, which
// handles size changes, painting, scrolling and the palette timer at once
// and records keys, clicks and menu commands for the polling code.
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/map/map_view.h"
#include "core/win16_defs.h"
#include "core/xlat.h"

using namespace gv;

namespace seg066_1208_map_window_cpp {

// The window as created, before the preferences or the desktop place it:
// clip children, overlapped with caption, system menu, sizing frame,
// minimize and maximize boxes, both scroll bars.
constexpr uint32_t kWindowStyle = 0x02FF0000;
constexpr int16_t kCreateW = 600;
constexpr int16_t kCreateH = 400;
constexpr int16_t kShowNormal = 1;
constexpr int16_t kRepaint = 1;

// The texts of the window: the title and the trace hook's name.
constexpr uint16_t kTraceOpen = 0x486A;
constexpr uint16_t kTitle = 0x4884;

// Placement without a usable rectangle from the last run: beside the
// frames of the world map and status windows at the desktop's left edge,
// over the desktop's whole height.
constexpr int16_t kLeastPrefSide = 160;
constexpr int16_t kLeftBeside = 160;
constexpr int16_t kLeftBesideNarrow = 140;
constexpr int16_t kNarrowDesktop = 640;
// The map is 80 x 50 squares of 32 pixels: no wider client area is drawn
// (the redraw's columns would wrap twice), and no taller one is useful.
constexpr int16_t kMostW = kWorldColumns * kSquarePx;
constexpr int16_t kMostH = kWorldRows * kSquarePx;
constexpr int16_t kGrowLimitWord = 134;

// The data block and what the opening writes into it.
constexpr uint32_t kDataBytes = WindowData::kSize;
constexpr int16_t kKindMap = 1;
constexpr uint16_t kSpareWord1At = 36;
constexpr uint16_t kSpareWord2At = 38;
constexpr uint16_t kSpareDwordAt = 40;
constexpr int16_t kLeastTrackW = 450;
constexpr int16_t kLeastTrackH = 350;
constexpr int16_t kMostTrack = 0x7FFF;

// The scroll bars: the horizontal thumb rests in the middle of its range;
// the vertical range is the map's height, its thumb in the middle.
constexpr int16_t kHorzRange = 2560;
constexpr int16_t kVertRange = 1600;
constexpr int16_t kVertThumbHome = 800;
constexpr int16_t kNoRedraw = 0;
// The thumb's resting place in columns, and the low word's bits of a
// vertical thumb position in rows.
constexpr int16_t kThumbHomeColumns = kHorzThumbHome / kSquarePx;
constexpr int16_t kThumbRowShift = 5;
constexpr uint32_t kThumbRowMask = 0x7FF;

// The palette timer: timer 1, every 200 ms, delivered as WM_TIMER.
constexpr uint16_t kPaletteTimer = 1;
constexpr uint16_t kPaletteTimerMs = 200;
// The menu group that starts greyed.
constexpr int16_t kGreyedMenuGroup = 701;

// Menu command 115 is the quit command.
constexpr uint16_t kQuitCommand = 115;
// A dialog's colours: black text on light grey.
constexpr uint32_t kDialogBack = 0xC0C0C0;
// The cursor after a move click.
constexpr int16_t kPlainCursor = 129;

// The opening's frame: the remembered port, the desktop, the wanted size.
constexpr int16_t kOpenSavedPort = -6;
constexpr uint16_t kSavedPortBytes = 4;
constexpr int16_t kOpenDesktop = -14;
constexpr int16_t kOpenSize = -22;
// The procedure's paint record.
constexpr int16_t kProcPaint = -2 - int16_t{PaintStructRecord::kSize};

void set_rect(const RectRecord &r, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    r.left() = left;
    r.top() = top;
    r.right() = right;
    r.bottom() = bottom;
}

// A column counted from the view's left edge, brought into 0..79.
int16_t wrap_column(int16_t c) {
    return i16(mod16(i16(mod16(c, kWorldColumns) + kWorldColumns), kWorldColumns));
}

}  // namespace seg066_1208_map_window_cpp

// 1208:0AF1 WdwMapOpen: creates and shows the map window, its data block,
// its off-screen picture and its palette timer.
void WdwMapOpen(uint32_t site) {
    auto [f, S] = open_frame<FR_WdwMapOpen>(site);
    using namespace seg066_1208_map_window_cpp;
    const uint32_t saved = f.local_block(kOpenSavedPort, kSavedPortBytes).addr;
    const RectRecord desk = f.local_record<RectRecord>(kOpenDesktop);
    const RectRecord size = f.local_record<RectRecord>(kOpenSize);
    const WindowPort port = g_mapWindowPort;

    S(1);
    call<DebugTraceFunction>(ds(kTraceOpen));
    S(2);
    call<GetPort>(saved);
    S(3);
    const uint16_t hwnd = pascal<API_CreateWindow>(
        g_lpszMainWndClass.get(), ds(kTitle), kWindowStyle, int16_t{0}, int16_t{0}, kCreateW,
        kCreateH, uint16_t{0}, uint16_t{0}, g_hInstance.get(), 0u);
    port.window() = hwnd;
    port.palette() = g_hGodPalette.get();
    S(4);
    port.dc() = pascal<API_GetDC>(hwnd);

    S(5);
    const RectRecord pref = g_preferences.mapRect();
    int16_t w = i16(pref.right() - pref.left());
    int16_t h = i16(pref.bottom() - pref.top());
    int16_t x = 0, y = 0;
    if (w < kLeastPrefSide || h < kLeastPrefSide) {
        S(6);
        call<GetDesktopRect>(desk.addr);
        S(7);
        x = i16(2 * g_cxFrame + (i16(desk.right() - desk.left()) < kNarrowDesktop
                                     ? kLeftBesideNarrow
                                     : kLeftBeside));
        y = desk.top();
        w = i16(desk.right() - x);
        h = i16(desk.bottom() - desk.top());
        if (w > kMostW) w = kMostW;
        if (h > kMostH) h = kMostH;
    } else {
        S(8);
        x = pref.left();
        y = pref.top();
        // The last run's rectangle may be wider than the map: the width is
        // held to the map's as the desktop's is.
        if (w > kMostW) w = kMostW;
    }
    S(9);
    set_rect(size, 0, 0, w, h);
    call<CheckMapGrowLimit>(size.addr, kGrowLimitWord);
    S(10);
    w = i16(size.right() - size.left());
    h = i16(size.bottom() - size.top());
    pascal<API_MoveWindow>(hwnd, x, y, w, h, kRepaint);
    S(11);
    pascal<API_ShowWindow>(hwnd, kShowNormal);
    S(12);
    pascal<API_UpdateWindow>(hwnd);
    S(13);
    call<SetCurrentPort>(port.addr);

    S(14);
    const uint16_t data = pascal<API_GlobalAlloc>(kGmemMoveableZeroInit, kDataBytes);
    g_hMapWindowData = data;
    S(15);
    const WindowData wd{pascal<API_GlobalLock>(data)};
    S(16);
    wd.kind() = kKindMap;
    wd.port() = port.addr;
    mem_wr16(fp_add(wd.addr, kSpareWord1At), 0);
    mem_wr16(fp_add(wd.addr, kSpareWord2At), 0);
    mem_wr32(fp_add(wd.addr, kSpareDwordAt), 0);
    wd.visible() = 1;
    wd.x() = x;
    wd.y() = y;
    set_rect(wd.windowRect(), x, y, i16(x + w), i16(y + h));
    set_rect(wd.trackLimits(), kLeastTrackW, kLeastTrackH, kMostTrack, kMostTrack);
    S(17);
    pascal<API_GetClientRect>(hwnd, wd.client().addr);
    S(18);
    pascal<API_GetClientRect>(hwnd, port.rect().addr);

    S(19);
    pascal<API_SetScrollRange>(hwnd, win16::SB_HORZ, int16_t{0}, kHorzRange, kNoRedraw);
    S(20);
    pascal<API_SetScrollRange>(hwnd, win16::SB_VERT, int16_t{0}, kVertRange, kNoRedraw);
    S(21);
    pascal<API_SetScrollPos>(hwnd, win16::SB_HORZ, kHorzThumbHome, kNoRedraw);
    S(22);
    pascal<API_SetScrollPos>(hwnd, win16::SB_VERT, kVertThumbHome, kNoRedraw);
    S(23);
    call<UpdateMapViewMetrics>(data);
    S(24);
    call<GR_PortOpen>(g_mapOffscreenPort.addr, wd.client().addr, g_hGodPalette.get(), 0u);
    S(25);
    call<SetMapViewOrigin>(int16_t{0}, int16_t{0});
    S(26);
    pascal<API_GlobalUnlock>(data);
    S(27);
    call<SetCurrentPort>(mem_rd32(saved));

    S(28);
    pascal<API_SelectPalette>(port.dc().get(), g_hGodPalette.get(), int16_t{0});
    S(29);
    pascal<API_RealizePalette>(port.dc().get());
    S(30);
    pascal<API_SetTimer>(hwnd, kPaletteTimer, kPaletteTimerMs, 0u);
    S(31);
    call<EnableMenuGroup>(kGreyedMenuGroup, int16_t{0});
}

// 1208:0054 WdwMapProc: the map window's procedure. While the city screen
// holds the window, a size change is kept for it and the window cannot be
// closed.
uint32_t WdwMapProc(uint32_t site, uint16_t hwnd, uint16_t message, uint16_t wparam,
                    uint32_t lparam) {
    auto [f, S] = open_frame<FR_WdwMapProc>(site);
    using namespace seg066_1208_map_window_cpp;
    const uint32_t ps = f.local_record<PaintStructRecord>(kProcPaint).addr;
    const uint32_t handled = 0;
    const uint16_t map = g_mapWindowPort.window();
    const int16_t lo = i16(lo16(lparam));
    const int16_t hi = i16(hi16(lparam));
    // The mouse state the polling code reads.
    auto mouse_at = [&] {
        g_mouseX = lo;
        g_mouseY = hi;
        g_mouseHwnd = hwnd;
    };
    auto by_default = [&] {
        return dxax(static_cast<uint32_t>(
            pascal<API_DefWindowProc>(hwnd, message, wparam, static_cast<int32_t>(lparam))));
    };

    S(1);
    g_mapWndProcMsgCount = g_mapWndProcMsgCount + 1;
    S(2);
    if (g_mapWindowLocked != 0) {
        S(3);
        if (hwnd != map) return dxax(handled);
        S(4);
        if (message == win16::WM_CLOSE) return dxax(handled);
        S(5);
        if (message == win16::WM_SIZE) {
            S(6);
            g_mapResizePending = 1;
            g_deferredMapSizeMsg[0] = hwnd;
            g_deferredMapSizeMsg[1] = win16::WM_SIZE;
            g_deferredMapSizeMsg[2] = wparam;
            g_deferredMapSizeMsg[3] = lo16(lparam);
            g_deferredMapSizeMsg[4] = hi16(lparam);
            return dxax(handled);
        }
        S(7);
        return by_default();
    }

    switch (message) {
        case win16::WM_DESTROY:
            S(8);
            pascal<API_PostQuitMessage>(int16_t{0});
            return dxax(handled);
        case win16::WM_MOVE: {
            S(9);
            if (g_hMapWindowData == 0) return dxax(handled);
            S(10);
            const WindowData wd{pascal<API_GlobalLock>(g_hMapWindowData.get())};
            S(11);
            wd.x() = lo;
            wd.y() = hi;
            S(12);
            pascal<API_GetWindowRect>(hwnd, wd.windowRect().addr);
            S(13);
            pascal<API_GlobalUnlock>(g_hMapWindowData.get());
            return dxax(handled);
        }
        case win16::WM_SIZE:
            S(14);
            call<ResizeMapWindow>(g_mapWindowPort.addr, int16_t{0});
            S(15);
            return by_default();
        case win16::WM_PAINT: {
            S(16);
            pascal<API_BeginPaint>(hwnd, ps);
            S(17);
            if (g_hMapWindowData != 0) {
                S(18);
                const WindowData wd{pascal<API_GlobalLock>(g_hMapWindowData.get())};
                S(19);
                if (wd.visible() != 0) {
                    const PaintStructRecord p{ps};
                    const RectRecord r = p.rcPaint();
                    S(20);
                    pascal<API_BitBlt>(p.hdc().get(), r.left().get(), r.top().get(),
                                       i16(r.right() - r.left()), i16(r.bottom() - r.top()),
                                       g_mapOffscreenPort.dc().get(), r.left().get(), r.top().get(),
                                       kRopSrcCopy);
                }
                S(21);
                pascal<API_GlobalUnlock>(g_hMapWindowData.get());
            }
            S(22);
            pascal<API_EndPaint>(hwnd, ps);
            return dxax(handled);
        }
        case win16::WM_CLOSE:
            // Closing is the quit command, which asks the player first.
            S(23);
            pascal<API_SendMessage>(map, win16::WM_COMMAND, kQuitCommand, int32_t{0});
            return dxax(handled);
        case win16::WM_CTLCOLOR:
            S(24);
            if (u16(hi) != win16::CTLCOLOR_DLG) return dxax(handled);
            S(25);
            pascal<API_SetTextColor>(wparam, kRgbBlack);
            S(26);
            pascal<API_SetBkColor>(wparam, kDialogBack);
            S(27);
            return dxax(static_cast<uint32_t>(g_hGrayBrush.get()));
        case win16::WM_ACTIVATEAPP:
            S(28);
            g_appInactive = i16(wparam == 0 ? 1 : 0);
            return dxax(handled);
        case win16::WM_GETMINMAXINFO: {
            S(29);
            if (g_hMapWindowData == 0) return dxax(handled);
            S(30);
            const WindowData wd{pascal<API_GlobalLock>(g_hMapWindowData.get())};
            const RectRecord lim = wd.trackLimits();
            S(31);
            mem_wr16(fp_add(lparam, win16::MINMAXINFO_ptMinTrackSize), u16(lim.left() + g_cxFrame));
            mem_wr16(fp_add(lparam, win16::MINMAXINFO_ptMinTrackSize + 2),
                     u16(lim.top() + g_cyFrame));
            S(32);
            // The client is held to the map's width: a wider one would draw
            // columns that wrap twice.
            int16_t most_w = lim.right();
            if (most_w > i16(kMostW + 2 * g_cxFrame)) most_w = i16(kMostW + 2 * g_cxFrame);
            mem_wr16(fp_add(lparam, win16::MINMAXINFO_ptMaxTrackSize), u16(most_w));
            mem_wr16(fp_add(lparam, win16::MINMAXINFO_ptMaxTrackSize + 2), u16(lim.bottom().get()));
            S(33);
            pascal<API_GlobalUnlock>(g_hMapWindowData.get());
            return dxax(handled);
        }
        case win16::WM_CHAR: {
            S(34);
            const uint8_t key = call<TranslateNavKeyToDigit>(i16(wparam));
            S(35);
            call<EnqueueKey>(int16_t{key});
            return dxax(handled);
        }
        case win16::WM_COMMAND:
            S(36);
            g_pendingCommand = 1;
            g_pendingCommandId = wparam;
            g_pendingCommandLParam = lparam;
            g_pendingCommandHwnd = hwnd;
            S(37);
            return by_default();
        case win16::WM_TIMER:
            S(38);
            if (g_hGodPalette != 0) {
                S(39);
                call<CyclePaletteColors>(i16(wparam));
            }
            return dxax(handled);
        case win16::WM_HSCROLL:
            S(40);
            if (i16(wparam) == win16::SB_THUMBPOSITION) {
                S(41);
                const int16_t c =
                    wrap_column(i16(g_mapViewLeft + div16(lo, kSquarePx) - kThumbHomeColumns));
                call<SetMapViewAndRedraw>(g_humanPlayer.get(), c, g_mapViewTop.get());
            } else {
                S(42);
                call<ScrollMapHorizontal>(i16(wparam));
            }
            return dxax(handled);
        case win16::WM_VSCROLL:
            S(43);
            if (i16(wparam) == win16::SB_THUMBPOSITION) {
                S(44);
                call<SetMapViewAndRedraw>(g_humanPlayer.get(), g_mapViewLeft.get(),
                                          i16((lparam >> kThumbRowShift) & kThumbRowMask));
            } else {
                S(45);
                call<ScrollMapVertical>(i16(wparam));
            }
            return dxax(handled);
        case win16::WM_MOUSEMOVE:
            S(46);
            g_lastMouseLParam = lparam;
            S(47);
            if (g_appInactive == 0) {
                S(48);
                call<UpdateMapMoveCursor>(lparam);
            }
            return dxax(handled);
        case win16::WM_LBUTTONDOWN:
            S(49);
            if (g_mouseDirectionKey != 0) {
                // The cursor shows a direction: the click moves the unit.
                S(50);
                g_moveClickPos[0] = i16(lo16(g_lastMouseLParam.get()));
                g_moveClickPos[1] = i16(hi16(g_lastMouseLParam.get()));
                S(51);
                call<EnqueueKey>(g_mouseDirectionKey.get());
                S(52);
                g_mouseDirectionKey = 0;
                S(53);
                call<SetGameCursor>(kPlainCursor);
            } else {
                S(54);
                mouse_at();
                g_mouseAnyButtonDown = 1;
                g_mouseButtonDown = 1;
            }
            return dxax(handled);
        case win16::WM_LBUTTONUP:
            S(55);
            mouse_at();
            g_mouseAnyButtonDown = 0;
            g_mouseButtonDown = 0;
            return dxax(handled);
        case win16::WM_RBUTTONDOWN:
            S(56);
            mouse_at();
            g_mouseAnyButtonDown = 1;
            g_rightButtonDown = 1;
            return dxax(handled);
        case win16::WM_RBUTTONUP:
            S(57);
            mouse_at();
            g_mouseAnyButtonDown = 0;
            g_rightButtonDown = 0;
            return dxax(handled);
        case win16::WM_MBUTTONDOWN:
            S(58);
            mouse_at();
            g_middleButtonDown = 1;
            return dxax(handled);
        case win16::WM_MBUTTONUP:
            S(59);
            g_middleButtonDown = 0;
            return dxax(handled);
        case win16::WM_QUERYNEWPALETTE:
            S(60);
            pascal<API_SelectPalette>(g_mapWindowPort.dc().get(), g_hGodPalette.get(), int16_t{0});
            S(61);
            pascal<API_RealizePalette>(g_mapWindowPort.dc().get());
            return dxax(handled);
        case win16::WM_PALETTECHANGED:
            S(62);
            if (wparam != map && g_hGodPalette != 0) {
                S(63);
                pascal<API_InvalidateRect>(map, 0u, int16_t{1});
            }
            S(64);
            return by_default();
        default:
            S(65);
            return by_default();
    }
}
