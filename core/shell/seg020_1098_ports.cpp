// Drawing into the current window port: making a port current, the text
// height of its font, a text aligned in a rectangle with an optional shadow,
// and the decorative frame of 16 x 16 tiles around a window.
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg027_10D0.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/shell/seg054_11A8.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace {

// The TEXTMETRIC of the text routines' frames.
constexpr int16_t kPortTextMetric = -2 - int16_t{win16::kTextMetricFrameBytes};

// DrawTextInRect's flags: the alignment in the low four bits, the shadow
// bits above them.
constexpr int16_t kAlignMask = 0x0F;
constexpr int16_t kAlignCentre = 1;
constexpr int16_t kAlignLeft = 2;
constexpr int16_t kAlignRight = 3;
constexpr int16_t kShadowMask = 0x30;
constexpr int16_t kShadowBlack = 0x20;
// From this text size on the shadow is drawn three times, thicker.
constexpr int16_t kThickShadowTextSize = 25;

// The frame's tiles in g_windowFrameShapes, each kTile pixels square.
constexpr int16_t kTile = 16;
enum FrameTile : int16_t {
    kTopLeft = 0,
    kTopRight = 1,
    kBottomLeft = 2,
    kBottomRight = 3,
    kBottomEdge = 4,
    kRightEdge = 5,
    kTopEdge = 6,
    kLeftEdge = 7,
};

}  // namespace

// 1098:1104 SetCurrentPort
void SetCurrentPort(uint32_t site, uint32_t port) {
    auto [f, S] = open_frame<FR_SetCurrentPort>(site);
    S(1);
    call<SetPort>(port);
}

// 1098:F380 GetPortTextHeight
int16_t GetPortTextHeight(uint32_t site) {
    auto [f, S] = open_frame<FR_GetPortTextHeight>(site);
    const TextMetricRecord tm = f.local_record<TextMetricRecord>(kPortTextMetric);
    S(1);
    pascal<API_GetTextMetrics>(WindowPort{g_graf}.dc().get(), tm.addr);
    S(2);
    return ax(tm.tmHeight().get());
}

// 1098:0ED1 DrawTextInRect
void DrawTextInRect(uint32_t site, uint32_t text, uint32_t rect, int16_t flags, int16_t colour) {
    auto [f, S] = open_frame<FR_DrawTextInRect>(site);
    const TextMetricRecord tm = f.local_record<TextMetricRecord>(kPortTextMetric);
    const RectRecord r{rect};
    const WindowPort port{g_graf};
    const uint16_t dc = port.dc();
    S(1);
    const uint16_t old_font = pascal<API_SelectObject>(dc, g_zanFonts[g_currentFontIndex].get());
    S(2);
    pascal<API_GetTextMetrics>(dc, tm.addr);
    S(3);
    const int16_t length = i16(call<rt_strlen>(text));
    S(4);
    const int16_t width = i16(lo16(pascal<API_GetTextExtent>(dc, text, length)));
    S(5);
    const int16_t y = i16(r.top() + i16(r.bottom() - tm.tmHeight() - r.top()) / 2);
    int16_t x = 0;
    S(6);
    switch (flags & kAlignMask) {
        case kAlignCentre:
            S(7);
            x = i16(r.left() + i16(r.right() - width - r.left()) / 2);
            break;
        case kAlignLeft:
            S(8);
            x = r.left();
            break;
        case kAlignRight:
            S(9);
            x = i16(r.right() - width);
            break;
        default:
            // Nothing drawn; the game's font stays selected.
            return;
    }
    S(10);
    pascal<API_SetBkMode>(dc, kBkModeTransparent);
    S(11);
    pascal<API_SetTextAlign>(dc, win16::TA_TOPLEFT);
    S(12);
    if ((flags & kShadowMask) != 0) {
        S(13);
        const int16_t shadow = (flags & kShadowBlack) != 0 ? int16_t{0} : int16_t{u8(colour + 1)};
        call<SetForeColor>(shadow);
        S(14);
        if (port.textSize() >= kThickShadowTextSize) {
            S(15);
            pascal<API_TextOut>(dc, i16(x + 1), i16(y + 2), text, length);
            S(16);
            pascal<API_TextOut>(dc, i16(x + 2), i16(y + 2), text, length);
        }
        S(17);
        pascal<API_TextOut>(dc, i16(x + 1), i16(y + 1), text, length);
    }
    S(18);
    call<SetForeColor>(colour);
    S(19);
    pascal<API_TextOut>(dc, x, y, text, length);
    S(20);
    pascal<API_SelectObject>(dc, old_font);
}

// 1098:F1C0 DrawWindowFrame
void DrawWindowFrame(uint32_t site, uint32_t port, int16_t /*style*/) {
    auto [f, S] = open_frame<FR_DrawWindowFrame>(site);
    // The client rectangle at BP-10 and the off-screen port at BP-72.
    const uint32_t client = f.local_block(-10, RectRecord::kSize).addr;
    const uint32_t frame = f.local_block(-72, GrPort::kSize).addr;
    S(1);
    pascal<API_GetClientRect>(WindowPort{port}.window().get(), client);
    S(2);
    const uint16_t table = call<GetWindowPortColorTable>(port);
    S(3);
    call<GR_PortOpen>(frame, client, table, 0u);
    S(4);
    call<SetGrPort>(frame);
    S(5);
    call<EraseRect>(ByVal<8>{client});
    S(6);
    call<DrawWindowFrameTiles>(port, frame);
    S(7);
    call<ForgetGrPort>(frame);
    S(8);
    call<GR_PortClose>(frame);
    S(9);
    call<SetCurrentPort>(port);
}

// 1098:F200 DrawWindowFrameTiles
void DrawWindowFrameTiles(uint32_t site, uint32_t port, uint32_t grPort) {
    auto [f, S] = open_frame<FR_DrawWindowFrameTiles>(site);
    // The client rectangle at BP-10 and a border strip at BP-18.
    const RectRecord r = f.local_record<RectRecord>(-10);
    const RectRecord strip = f.local_record<RectRecord>(-18);
    S(1);
    pascal<API_GetClientRect>(WindowPort{port}.window().get(), r.addr);
    S(2);
    r.right() = i16(r.right() - r.left());
    r.bottom() = i16(r.bottom() - r.top());
    r.left() = 0;
    r.top() = 0;
    const int16_t w = r.right();
    const int16_t h = r.bottom();
    const int16_t clear = g_shapeTransparentColor;
    // One tile: its statement, the tile and where.
    using Mark = Marks<FR_DrawWindowFrameTiles>::Ordinal;
    auto tile = [&](Mark at, FrameTile which, int16_t x, int16_t y) {
        S(at);
        call<DrawTile>(g_windowFrameShapes[which].get(), grPort, x, y, clear);
    };
    // Edge tiles from 16 to 16 (w / 16 - 2): a width that is not a multiple
    // of 16 leaves the strip before the right corner as erased.
    for (int16_t i = 1; i < div16(w, kTile) - 1; ++i) {
        tile(3, kBottomEdge, i16(kTile * i), i16(h - kTile));
        tile(4, kTopEdge, i16(kTile * i), 0);
    }
    for (int16_t i = 1; i < div16(h, kTile) - 1; ++i) {
        tile(5, kRightEdge, i16(w - kTile), i16(kTile * i));
        tile(6, kLeftEdge, 0, i16(kTile * i));
    }
    tile(7, kTopLeft, 0, 0);
    tile(8, kTopRight, i16(w - kTile), 0);
    tile(9, kBottomLeft, 0, i16(h - kTile));
    tile(10, kBottomRight, i16(w - kTile), i16(h - kTile));
    // The four border strips go to the window, each the same rectangle as
    // source and destination: right, left, top, bottom.
    auto copy_strip = [&](Mark at, int16_t left, int16_t top, int16_t right, int16_t bottom) {
        S(at);
        strip.left() = left;
        strip.top() = top;
        strip.right() = right;
        strip.bottom() = bottom;
        call<CopyPortToWindow>(grPort, port, strip.addr, strip.addr);
    };
    copy_strip(11, i16(w - kTile), 0, w, h);
    copy_strip(12, 0, 0, kTile, h);
    copy_strip(13, 0, 0, w, kTile);
    copy_strip(14, 0, i16(h - kTile), w, h);
}
