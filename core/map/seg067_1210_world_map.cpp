// The world map window: a small pop-up owned by the map window that shows
// the whole world at one or two pixels a square (the viewer's knowledge of
// the terrain, the human's of the cities) with a white frame around the map
// window's view. A left click there centres the map window on the square.
#include "core/game_rules.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"

using namespace gv;

namespace seg067_1210_world_map_cpp {

// Messages the window procedure answers.
constexpr uint16_t kWmMove = 0x0003;
constexpr uint16_t kWmSize = 0x0005;
constexpr uint16_t kWmClose = 0x0010;
constexpr uint16_t kWmGetMinMaxInfo = 0x0024;
constexpr uint16_t kWmPaletteChanged = 0x0311;
// MINMAXINFO: the smallest and the largest tracking size (x, y words).
constexpr uint16_t kMinTrackAt = 12;
constexpr uint16_t kMaxTrackAt = 16;

// The window as created, before the preferences or the desktop size it.
constexpr uint32_t kWindowStyle = 0x80CC0000;  // pop-up, caption, system menu, sizing frame
constexpr int16_t kCreateAt = 20;
constexpr int16_t kCreateSide = 40;
constexpr int16_t kShowNormal = 1;

// The texts of the window: class, title, the two titles by scale, trace.
constexpr uint16_t kTraceOpen = 0x48FC;
constexpr uint16_t kClassName = 0x491A;
constexpr uint16_t kTitle = 0x4923;
constexpr uint16_t kTitleScale1 = 0x492D;
constexpr uint16_t kTitleScale2 = 0x4931;
constexpr uint16_t kTraceDraw = 0x493B;
constexpr uint16_t kCheckpointDraw = 0x4957;

// The world in pixels at scale 1 and the client areas the window allows.
constexpr int16_t kWorldW = game_rules::kMapWidth;
constexpr int16_t kWorldH = game_rules::kMapHeight;
constexpr int16_t kMaxClientW = 2 * kWorldW + 1;  // 161
constexpr int16_t kMaxClientH = 2 * kWorldH + 1;  // 101
constexpr int16_t kDefaultClientW = 2 * kWorldW;
constexpr int16_t kNarrowClientW = 140;
constexpr int16_t kNarrowDesktop = 640;
constexpr int16_t kDesktopSpareH = 270;
constexpr int16_t kMinClientH = kWorldH;
constexpr int16_t kMaxDefaultClientH = 2 * kWorldH;
constexpr int16_t kScaleOneWindowW = kWorldW;

// The data block: the window data and the view origin of the last drawing.
constexpr uint32_t kDataBytes = 50;
constexpr uint16_t kLastLeftAt = 46;
constexpr uint16_t kLastTopAt = 48;
constexpr int16_t kKindWorldMap = 2;

// The drawing: the scratch picture's size, the EGA colours of unseen,
// ocean and land squares, the advance that fixes the picture vertically.
constexpr int16_t kPictureW = 2 * kWorldW;
constexpr int16_t kPictureH = 2 * kWorldH;
constexpr int16_t kEgaUnseen = 0;
constexpr int16_t kEgaOcean = 1;
constexpr int16_t kEgaLand = 6;
constexpr int16_t kWholeHeightAdvance = 8;
constexpr uint16_t kPixelBlockFlags = kGmemMoveableZeroInit;
constexpr int16_t kFrameGrow = 2;
constexpr uint32_t kWhite = win16::RGB_WHITE;

// The cursor over the window.
constexpr int16_t kSmMapCursor = 130;

// DrawSmTiles' frame: the remembered port, its rectangles and the
// temporary port.
constexpr int16_t kDtSaved = -6;
constexpr int16_t kDtPortRect = -14;
constexpr int16_t kDtClient = -22;
constexpr int16_t kDtFrame = -30;
constexpr int16_t kDtPicture = -38;
constexpr int16_t kDtWrapped = -46;
constexpr int16_t kDtSource = -54;
constexpr int16_t kDtPort = -116;
// WdwSmMapOpen's desktop rectangle, the procedure's paint record, the
// plotted square's four pixels.
constexpr int16_t kOpenDesktop = -12;
constexpr int16_t kProcPaint = -2 - int16_t{PaintStructRecord::kSize};
constexpr int16_t kPlotPixels = -6;

const RectRecord set_rect(const RectRecord &r, int16_t left, int16_t top, int16_t right,
                          int16_t bottom) {
    r.left() = left;
    r.top() = top;
    r.right() = right;
    r.bottom() = bottom;
    return r;
}

void copy_rect(const RectRecord &to, const RectRecord &from) {
    set_rect(to, from.left(), from.top(), from.right(), from.bottom());
}

void offset_rect(const RectRecord &r, int16_t dx, int16_t dy) {
    set_rect(r, i16(r.left() + dx), i16(r.top() + dy), i16(r.right() + dx), i16(r.bottom() + dy));
}

}  // namespace seg067_1210_world_map_cpp

// 1210:F180 WdwSmMapOpen: makes the window at the size the preferences keep
// (or one the desktop gives), its data block and its spare off-screen port.
void WdwSmMapOpen(uint32_t site) {
    auto [f, S] = open_frame<FR_WdwSmMapOpen>(site);
    using namespace seg067_1210_world_map_cpp;
    const RectRecord desk = f.local_record<RectRecord>(kOpenDesktop);
    const WindowPort port = g_worldMapWindowPort;

    S(1);
    call<DebugTraceFunction>(ds(kTraceOpen));
    S(2);
    const uint16_t hwnd = pascal<API_CreateWindow>(
        ds(kClassName), ds(kTitle), kWindowStyle, kCreateAt, kCreateAt, kCreateSide, kCreateSide,
        g_mapWindowPort.window().get(), uint16_t{0}, g_hInstance.get(), 0u);
    port.window() = hwnd;
    S(3);
    port.palette() = g_hGodPalette.get();
    S(4);
    port.dc() = pascal<API_GetDC>(hwnd);
    int16_t x = 0, y = 0, w = 0, h = 0;
    const RectRecord pref = g_prefWorldMapWindowRect;
    S(5);
    if (i16(pref.right() - pref.left()) >= kWorldW && i16(pref.bottom() - pref.top()) >= kWorldH) {
        S(6);
        x = pref.left();
        y = pref.top();
        w = i16(pref.right() - pref.left());
        h = i16(pref.bottom() - pref.top());
    } else {
        S(7);
        call<GetDesktopRect>(desk.addr);
        S(8);
        const int16_t cw =
            i16(desk.right() - desk.left()) < kNarrowDesktop ? kNarrowClientW : kDefaultClientW;
        S(9);
        int16_t ch = i16(desk.bottom() - desk.top() - kDesktopSpareH);
        if (ch < kMinClientH) ch = kMinClientH;
        if (ch > kMaxDefaultClientH) ch = kMaxDefaultClientH;
        S(10);
        w = i16(cw + 2 * g_cxFrame);
        h = i16(g_captionHeight + ch + 2 * g_cyFrame);
        x = 0;
        y = desk.top();
    }
    S(11);
    g_smMapScale = i16(w == kScaleOneWindowW ? 1 : 2);
    S(12);
    pascal<API_MoveWindow>(hwnd, x, y, w, h, int16_t{1});
    S(13);
    pascal<API_ShowWindow>(hwnd, kShowNormal);
    S(14);
    pascal<API_UpdateWindow>(hwnd);
    S(15);
    const uint16_t data = pascal<API_GlobalAlloc>(kGmemMoveableZeroInit, kDataBytes);
    g_hWorldMapWindowData = data;
    S(16);
    const WindowData wd{pascal<API_GlobalLock>(data)};
    S(17);
    wd.kind() = kKindWorldMap;
    wd.port() = port.addr;
    mem_wr16(fp_add(wd.addr, 36), 0);
    mem_wr16(fp_add(wd.addr, 38), 0);
    mem_wr32(fp_add(wd.addr, 40), 0);
    wd.visible() = 1;
    wd.x() = x;
    wd.y() = y;
    set_rect(wd.windowRect(), x, y, i16(x + w), i16(y + h));
    set_rect(wd.trackLimits(), i16(g_cxFrame + kWorldW), i16(g_captionHeight + g_cyFrame + kWorldH),
             i16(g_cxFrame + kMaxClientW), i16(g_captionHeight + g_cyFrame + kMaxClientH));
    S(18);
    pascal<API_GetClientRect>(hwnd, wd.client().addr);
    S(19);
    pascal<API_GetClientRect>(hwnd, port.rect().addr);
    S(20);
    call<GR_PortOpen>(g_smMapOffscreenPort.addr, wd.trackLimits().addr, g_hGodPalette.get(), 0u);
    S(21);
    call<SetCurrentPort>(port.addr);
    S(22);
    pascal<API_GlobalUnlock>(data);
    S(23);
    pascal<API_SetTextColor>(port.dc().get(), kWhite);
    S(24);
    pascal<API_SetBkColor>(port.dc().get(), win16::RGB_BLACK);
}

// 1210:0000 WdwSmMapProc: the window's messages; the click itself is taken
// by the polling code from the mouse state set here.
uint32_t WdwSmMapProc(uint32_t site, uint16_t hwnd, uint16_t message, uint16_t wparam,
                      uint32_t lparam) {
    auto [f, S] = open_frame<FR_WdwSmMapProc>(site);
    using namespace seg067_1210_world_map_cpp;
    const uint32_t ps = f.local_record<PaintStructRecord>(kProcPaint).addr;
    const uint32_t handled = 0;

    switch (message) {
        case kWmMove: {
            S(1);
            if (g_hWorldMapWindowData == 0) return dxax(handled);
            S(2);
            const WindowData wd{pascal<API_GlobalLock>(g_hWorldMapWindowData.get())};
            S(3);
            g_lastMouseLParam = lparam;
            wd.x() = i16(lo16(lparam));
            wd.y() = i16(hi16(lparam));
            S(4);
            pascal<API_GetWindowRect>(hwnd, wd.windowRect().addr);
            S(5);
            pascal<API_GlobalUnlock>(g_hWorldMapWindowData.get());
            return dxax(handled);
        }
        case kWmSize:
            S(6);
            call<OnSmMapSize>(lparam);
            return dxax(handled);
        case win16::WM_PAINT:
            S(7);
            pascal<API_BeginPaint>(hwnd, ps);
            S(8);
            if (g_hWorldMapWindowData != 0) {
                // The redraw's own frame is entered and left here, around
                // the call it would make.
                S(9);
                push_args<Conv::C>(g_worldMapWindowPort.addr);
                {
                    FrameGuard in_place(FR_RedrawSmMap, here(FR_RedrawSmMap));
                    constexpr Marks<FR_RedrawSmMap> R{};
                    R(1);
                    call<RedrawSmMapIfVisible>(g_worldMapWindowPort.addr);
                }
                stk_drop(arg_bytes<uint32_t>);
            }
            S(10);
            pascal<API_EndPaint>(hwnd, ps);
            return dxax(handled);
        case kWmClose:
            S(11);
            call<ToggleSmMapWindow>();
            return dxax(handled);
        case kWmGetMinMaxInfo: {
            S(12);
            if (g_hWorldMapWindowData == 0) return dxax(handled);
            S(13);
            const WindowData wd{pascal<API_GlobalLock>(g_hWorldMapWindowData.get())};
            const RectRecord lim = wd.trackLimits();
            S(14);
            mem_wr16(fp_add(lparam, kMinTrackAt), u16(lim.left() + g_cxFrame));
            mem_wr16(fp_add(lparam, kMinTrackAt + 2), u16(lim.top() + g_cyFrame));
            S(15);
            mem_wr16(fp_add(lparam, kMaxTrackAt), u16(lim.right() + g_cxFrame));
            mem_wr16(fp_add(lparam, kMaxTrackAt + 2), u16(lim.bottom() + g_cyFrame));
            S(16);
            pascal<API_GlobalUnlock>(g_hWorldMapWindowData.get());
            return dxax(handled);
        }
        case win16::WM_COMMAND:
            S(17);
            return dxax(handled);
        case win16::WM_MOUSEMOVE:
            S(18);
            g_lastMouseLParam = lparam;
            S(19);
            push_args<Conv::C>(lparam);
            {
                FrameGuard in_place(FR_SetSmMapCursor, here(FR_SetSmMapCursor));
                constexpr Marks<FR_SetSmMapCursor> C{};
                C(1);
                call<SetGameCursor>(kSmMapCursor);
                C(2);
                g_cursorSetFlag = 1;
            }
            stk_drop(arg_bytes<uint32_t>);
            return dxax(handled);
        case win16::WM_LBUTTONDOWN:
            S(20);
            g_mouseX = i16(lo16(lparam));
            g_mouseY = i16(hi16(lparam));
            g_mouseHwnd = hwnd;
            g_mouseAnyButtonDown = 1;
            g_mouseButtonDown = 1;
            return dxax(handled);
        case kWmPaletteChanged:
            S(21);
            if (wparam != hwnd && g_hGodPalette != 0) {
                S(22);
                pascal<API_InvalidateRect>(hwnd, 0u, int16_t{1});
            }
            break;
        default:
            break;
    }
    S(23);
    return dxax(static_cast<uint32_t>(
        pascal<API_DefWindowProc>(hwnd, message, wparam, static_cast<int32_t>(lparam))));
}

// 1210:F040 OnSmMapSize: the rectangles read again, the scale and the title
// from the client's width, and the world map redrawn.
void OnSmMapSize(uint32_t site, uint32_t /*lParam*/) {
    auto [f, S] = open_frame<FR_OnSmMapSize>(site);
    using namespace seg067_1210_world_map_cpp;
    S(1);
    if (g_hWorldMapWindowData == 0) return;
    S(2);
    const WindowData wd{pascal<API_GlobalLock>(g_hWorldMapWindowData.get())};
    const WindowPort port = g_worldMapWindowPort;
    S(3);
    pascal<API_GetWindowRect>(port.window().get(), wd.windowRect().addr);
    S(4);
    pascal<API_GetClientRect>(port.window().get(), wd.client().addr);
    S(5);
    copy_rect(port.rect(), wd.client());
    S(6);
    g_smMapScale = i16(i16(wd.client().right() - wd.client().left()) > kWorldW ? 2 : 1);
    S(7);
    pascal<API_SetWindowText>(port.window().get(),
                              ds(g_smMapScale == 1 ? kTitleScale1 : kTitleScale2));
    S(8);
    pascal<API_GlobalUnlock>(g_hWorldMapWindowData.get());
    S(9);
    push_args<Conv::C>(port.addr);
    {
        FrameGuard in_place(FR_RedrawSmMap, here(FR_RedrawSmMap));
        constexpr Marks<FR_RedrawSmMap> R{};
        R(1);
        call<RedrawSmMapIfVisible>(port.addr);
    }
    stk_drop(arg_bytes<uint32_t>);
}

// 1210:F100 SetSmMapCursor: the world map's cursor over the window.
void SetSmMapCursor(uint32_t site, uint32_t /*lParam*/) {
    auto [f, S] = open_frame<FR_SetSmMapCursor>(site);
    using namespace seg067_1210_world_map_cpp;
    S(1);
    call<SetGameCursor>(kSmMapCursor);
    S(2);
    g_cursorSetFlag = 1;
}

// 1210:F140 ToggleSmMapWindow: shown when hidden, hidden when shown; the
// menus follow in every case.
void ToggleSmMapWindow(uint32_t site) {
    auto [f, S] = open_frame<FR_ToggleSmMapWindow>(site);
    S(1);
    if (g_worldMapWindowPort.window() != 0 && g_hWorldMapWindowData != 0) {
        S(2);
        const WindowData wd{pascal<API_GlobalLock>(g_hWorldMapWindowData.get())};
        S(3);
        wd.visible() = u8(wd.visible() == 0 ? 1 : 0);
        S(4);
        pascal<API_ShowWindow>(g_worldMapWindowPort.window().get(),
                               wd.visible() != 0 ? win16::SW_SHOW : win16::SW_HIDE);
        S(5);
        pascal<API_GlobalUnlock>(g_hWorldMapWindowData.get());
    }
    S(6);
    call<UpdateGameMenus>();
}

// 1210:073F RedrawSmMap
void RedrawSmMap(uint32_t site, uint32_t port) {
    auto [f, S] = open_frame<FR_RedrawSmMap>(site);
    S(1);
    call<RedrawSmMapIfVisible>(port);
}

// 1210:F0C0 RedrawSmMapIfVisible: the whole world map, when the port's
// window is shown. A port of no window data has nothing to draw.
void RedrawSmMapIfVisible(uint32_t site, uint32_t port) {
    auto [f, S] = open_frame<FR_RedrawSmMapIfVisible>(site);
    S(1);
    const uint16_t data = call<GetWindowDataHandle>(port);
    if (data == 0) return;
    S(2);
    const WindowData wd{pascal<API_GlobalLock>(data)};
    S(3);
    if (wd.visible() != 0) {
        S(4);
        call<DrawSmTiles>(port);
    }
    S(5);
    pascal<API_GlobalUnlock>(data);
}

// 1210:F080 RedrawSmMapIfViewMoved: the world map drawn again when shown
// and the map window's view origin moved since the last drawing.
void RedrawSmMapIfViewMoved(uint32_t site) {
    auto [f, S] = open_frame<FR_RedrawSmMapIfViewMoved>(site);
    using namespace seg067_1210_world_map_cpp;
    S(1);
    const WindowData wd{pascal<API_GlobalLock>(g_hWorldMapWindowData.get())};
    S(2);
    if (wd.visible() != 0 && (i16(mem_rd16(fp_add(wd.addr, kLastLeftAt))) != g_mapViewLeft ||
                              i16(mem_rd16(fp_add(wd.addr, kLastTopAt))) != g_mapViewTop)) {
        S(3);
        call<DrawSmTiles>(g_worldMapWindowPort.addr);
    }
    S(4);
    pascal<API_GlobalUnlock>(g_hWorldMapWindowData.get());
}

// 1210:09B4 DrawSmTiles: the world into a scratch picture, copied into the
// window twice (the world wraps east to west), and the view's frame over it.
void DrawSmTiles(uint32_t site, uint32_t port) {
    auto [f, S] = open_frame<FR_DrawSmTiles>(site);
    using namespace seg067_1210_world_map_cpp;
    const uint32_t saved = f.local_block(kDtSaved, 4).addr;
    const RectRecord port_rect = f.local_record<RectRecord>(kDtPortRect);
    const RectRecord client = f.local_record<RectRecord>(kDtClient);
    const RectRecord frame = f.local_record<RectRecord>(kDtFrame);
    const RectRecord picture = f.local_record<RectRecord>(kDtPicture);
    const RectRecord wrapped = f.local_record<RectRecord>(kDtWrapped);
    const RectRecord source = f.local_record<RectRecord>(kDtSource);
    const GrPort tmp = f.local_record<GrPort>(kDtPort);
    const WindowPort window = g_worldMapWindowPort;

    S(1);
    call<DebugTraceFunction>(ds(kTraceDraw));
    S(2);
    const uint16_t data = call<GetWindowDataHandle>(port);
    S(3);
    const WindowData wd{pascal<API_GlobalLock>(data)};
    S(4);
    if (wd.visible() == 0) {
        S(5);
        pascal<API_GlobalUnlock>(data);
        return;
    }
    S(6);
    call<GetPort>(saved);
    S(7);
    call<SetCurrentPort>(g_mapWindowPort.addr);
    S(8);
    set_rect(port_rect, 0, 0, kPictureW, kPictureH);
    call<GR_PortOpen>(tmp.addr, port_rect.addr, g_hGodPalette.get(), 0u);
    S(9);
    call<SetGrPort>(tmp.addr);
    S(10);
    const uint16_t pixels = pascal<API_GlobalAlloc>(
        kPixelBlockFlags, static_cast<uint32_t>(int32_t{tmp.width()} * tmp.height()));
    tmp.pixels() = pixels;
    S(11);
    uint32_t block = pascal<API_GlobalLock>(pixels);

    S(12);
    const MemArray<uint8_t> colours =
        g_noPaletteDevice != 0 ? g_egaNearestColors : g_egaToSystemColor;
    const uint8_t unseen = colours[kEgaUnseen];
    const uint8_t ocean = colours[kEgaOcean];
    const uint8_t land = colours[kEgaLand];
    const int16_t scale = g_smMapScale;
    const int16_t row_bytes = tmp.rowBytes();

    // The terrain, row by row, each row scale pixel rows high.
    uint32_t at = block;
    for (int16_t y = 0; y < kWorldH; ++y) {
        for (int16_t rep = 0; rep < scale; ++rep) {
            S(13);
            uint32_t px = at;
            for (int16_t x = 0; x < kWorldW; ++x) {
                S(14);
                uint8_t colour = unseen;
                if ((g_tileVisibility[x][y] & g_mapViewerZanMask) != 0) {
                    S(15);
                    colour = call<GetTerrainType>(x, y) == game_rules::kOcean ? ocean : land;
                }
                S(16);
                for (int16_t k = 0; k < scale; ++k) hp_wr8(px, k, colour);
                px = hp_add(px, scale);
            }
            S(17);
            at = hp_add(at, row_bytes);
        }
    }

    S(18);
    pascal<API_GlobalUnlock>(pixels);
    S(19);
    block = pascal<API_GlobalLock>(pixels);
    // The cities the human knows, as dots in their owner's colour. A city
    // off the map (a damaged saved game) has no place in the picture.
    for (int16_t c = 0; c < game_rules::kCitySlots; ++c) {
        S(20);
        const CityRecord city = g_cities[c];
        if (city.status() == game_rules::kFreeSlot) continue;
        if (city.knownSize() == 0 && city.owner() != g_humanPlayer) continue;
        if (city.x() >= kWorldW || city.y() >= kWorldH) continue;
        S(21);
        const uint8_t colour =
            g_monochromeMode != 0 ? g_monoDrawColor.get() : g_zanLightColor[u8(city.owner())].get();
        S(22);
        const int32_t off = int32_t{row_bytes} * scale * city.y() + int32_t{scale} * city.x();
        hp_wr8(block, off, colour);
        if (scale == 2) {
            hp_wr8(block, off + 1, colour);
            hp_wr8(block, off + row_bytes, colour);
            hp_wr8(block, off + row_bytes + 1, colour);
        }
    }

    // The view's frame, centred in the client area; fixed to the view's
    // rows when the whole height shows and the human knows the advance.
    S(23);
    copy_rect(client, wd.client());
    set_rect(frame, 0, 0, i16(g_mapViewCols * scale), i16(g_mapViewRows * scale));
    S(24);
    call<CenterRectInRect>(client.addr, frame.addr);
    S(25);
    if (div16(i16(client.bottom() - client.top()), scale) == kWorldH &&
        call<PlayerKnowsAdvance>(g_humanPlayer.get(), kWholeHeightAdvance) != 0) {
        S(26);
        const int16_t top = call<ClampInt>(i16(g_mapViewTop * scale), int16_t{0},
                                           i16(scale * (kWorldH - g_mapViewRows)));
        offset_rect(frame, 0, i16(top - frame.top()));
    }
    S(27);
    const int16_t dx = i16(frame.left() - g_mapViewLeft * scale);
    const int16_t dy = i16(frame.top() - g_mapViewTop * scale);
    set_rect(picture, 0, 0, i16(kWorldW * scale), i16(kWorldH * scale));
    offset_rect(picture, dx, dy);
    S(28);
    copy_rect(wrapped, picture);
    offset_rect(wrapped, i16(dx > 0 ? -kWorldW * scale : kWorldW * scale), 0);

    S(29);
    call<SetCurrentPort>(window.addr);
    S(30);
    call<EraseRect>(ByVal<8>{client.addr});
    S(31);
    const int16_t planes = pascal<API_GetDeviceCaps>(window.dc().get(), win16::PLANES);
    S(32);
    const int16_t bits = pascal<API_GetDeviceCaps>(window.dc().get(), win16::BITSPIXEL);
    S(33);
    const uint16_t bitmap = call<CreatePortBitmap>(uint16_t{0}, int16_t{1}, tmp.width().get(),
                                                   tmp.height().get(), planes, bits, block);
    S(34);
    const uint16_t old = pascal<API_SelectObject>(tmp.dc().get(), bitmap);
    S(35);
    set_rect(source, 0, 0, i16(kWorldW * scale), i16(kWorldH * scale));
    call<CopyPortToWindow>(tmp.addr, window.addr, source.addr, picture.addr);
    S(36);
    call<CopyPortToWindow>(tmp.addr, window.addr, source.addr, wrapped.addr);
    S(37);
    pascal<API_SelectObject>(tmp.dc().get(), old);
    S(38);
    pascal<API_DeleteObject>(bitmap);
    S(39);
    call<ForgetGrPort>(tmp.addr);
    S(40);
    call<GR_PortClose>(tmp.addr);

    S(41);
    call<SetCurrentPort>(window.addr);
    S(42);
    copy_rect(g_smMapViewFrame, frame);
    frame.right() = i16(frame.right() + kFrameGrow);
    frame.bottom() = i16(frame.bottom() + kFrameGrow);
    S(43);
    const uint16_t brush = pascal<API_CreateSolidBrush>(kWhite);
    S(44);
    const uint16_t old_brush = pascal<API_SelectObject>(window.dc().get(), brush);
    S(45);
    pascal<API_FrameRect>(window.dc().get(), frame.addr, brush);
    S(46);
    pascal<API_SelectObject>(window.dc().get(), old_brush);
    S(47);
    pascal<API_DeleteObject>(brush);

    S(48);
    mem_wr16(fp_add(wd.addr, kLastLeftAt), u16(g_mapViewLeft.get()));
    mem_wr16(fp_add(wd.addr, kLastTopAt), u16(g_mapViewTop.get()));
    S(49);
    call<SetCurrentPort>(mem_rd32(saved));
    S(50);
    pascal<API_GlobalUnlock>(data);
    S(51);
    call<DebugCheckpointBegin_016A>();
    S(52);
    call<DebugCheckpointEnd_0178>(ds(kCheckpointDraw), int16_t{1});
}

// 1210:F000 CenterMapOnSmMapClick: the map window's view moved by the
// clicked point's distance from the frame's centre, in squares.
void CenterMapOnSmMapClick(uint32_t site, uint32_t port, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_CenterMapOnSmMapClick>(site);
    S(1);
    call<SetCurrentPort>(port);
    S(2);
    const WindowData wd{pascal<API_GlobalLock>(g_hWorldMapWindowData.get())};
    S(3);
    if (wd.visible() == 0) {
        S(4);
        pascal<API_GlobalUnlock>(g_hWorldMapWindowData.get());
        return;
    }
    S(5);
    const RectRecord fr = g_smMapViewFrame;
    const int16_t scale = g_smMapScale;
    const int16_t dx = div16(i16(div16(i16(fr.left() + fr.right()), int16_t{2}) - x), scale);
    S(6);
    const int16_t dy = div16(i16(div16(i16(fr.top() + fr.bottom()), int16_t{2}) - y), scale);
    S(7);
    pascal<API_GlobalUnlock>(g_hWorldMapWindowData.get());
    S(8);
    call<SetMapViewAndRedraw>(g_humanPlayer.get(), i16(g_mapViewLeft - dx), i16(g_mapViewTop - dy));
}

// 1210:07AE PlotSmMapSquare: one square painted straight onto the window in
// the colour, where the last drawing put it; shown or not.
void PlotSmMapSquare(uint32_t site, int16_t x, int16_t y, int16_t colour) {
    auto [f, S] = open_frame<FR_PlotSmMapSquare>(site);
    using namespace seg067_1210_world_map_cpp;
    const uint32_t four = f.local_block(kPlotPixels, 4).addr;
    const uint16_t window_dc = g_worldMapWindowPort.dc();

    S(1);
    for (uint16_t k = 0; k < 4; ++k) mem_wr8(fp_add(four, k), u8(colour));
    S(2);
    const uint16_t mem_dc = pascal<API_CreateCompatibleDC>(window_dc);
    S(3);
    const int16_t planes = pascal<API_GetDeviceCaps>(window_dc, win16::PLANES);
    S(4);
    const int16_t bits = pascal<API_GetDeviceCaps>(window_dc, win16::BITSPIXEL);
    S(5);
    const uint16_t bitmap =
        call<CreatePortBitmap>(uint16_t{0}, int16_t{0}, int16_t{2}, int16_t{2}, planes, bits, four);
    S(6);
    const uint16_t old = pascal<API_SelectObject>(mem_dc, bitmap);
    S(7);
    const int16_t scale = g_smMapScale;
    const RectRecord fr = g_smMapViewFrame;
    int16_t left = i16(fr.left() + scale * (x - g_mapViewLeft));
    const int16_t top = i16(fr.top() + scale * (y - g_mapViewTop));
    const int16_t right = i16(left + scale);
    S(8);
    if (right > kWorldW * scale)
        left = i16(left - kWorldW * scale);
    else if (right < 0)
        left = i16(left + kWorldW * scale);
    S(9);
    pascal<API_BitBlt>(window_dc, left, top, scale, scale, mem_dc, int16_t{0}, int16_t{0},
                       kRopSrcCopy);
    S(10);
    pascal<API_SelectObject>(mem_dc, old);
    S(11);
    pascal<API_DeleteObject>(bitmap);
    S(12);
    pascal<API_DeleteDC>(mem_dc);
}
