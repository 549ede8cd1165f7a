// Drawing into the current window port: making a port current, the text
// height of its font, a text aligned in a rectangle with an optional shadow,
// and the decorative frame of 16 x 16 tiles around a window.
#include "core/gen/seg/seg020_1098.h"
#include "core/gen/seg/seg027_10D0.h"
#include "core/gen/seg/seg033_1100.h"
#include "core/gen/seg/seg054_11A8.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace {

// A Win16 TEXTMETRIC (31 bytes, kept in a whole number of words); its first
// word is tmHeight.
constexpr uint16_t kTextMetricBytes = 32;

// DrawTextInRect's flags: the alignment in the low four bits, the shadow
// bits above them.
constexpr int16_t kAlignMask = 0x0F;
// The masked flags are compared as a whole number, not bit by bit, so 0 and the values 4 to 15
// match no alignment and nothing is drawn.
constexpr int16_t kAlignCentre = 1;
constexpr int16_t kAlignLeft = 2;
constexpr int16_t kAlignRight = 3;
// Either bit turns the shadow on. With 0x20 set, alone or together with 0x10, the shadow takes
// colour 0; with 0x10 alone it takes the text colour's index plus one.
constexpr int16_t kShadowMask = 0x30;
constexpr int16_t kShadowBlack = 0x20;
// From this text size on the shadow is drawn three times, thicker.
constexpr int16_t kThickShadowTextSize = 25;

// Zero stands for TA_LEFT, TA_TOP and TA_NOUPDATECP together: the point given to TextOut is the
// text's upper left corner, which the arithmetic for x and y relies on.
constexpr uint16_t kTaTopLeft = 0;

// The frame's tiles in g_windowFrameShapes, each kTile pixels square.
constexpr int16_t kTile = 16;
// The values index g_windowFrameShapes directly, so their order has to match the order of the
// shapes in that table.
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
    FrameGuard f(FR_SetCurrentPort, site);
    stmt(st(FR_SetCurrentPort, 1));
    call_c(after(st(FR_SetCurrentPort, 1), FR_SetPort), SetPort, port);
}

// 1098:F380 GetPortTextHeight
int16_t GetPortTextHeight(uint32_t site) {
    // The height is that of the font selected in the current port's device context at the time of
    // the call. No font is selected here, unlike in DrawTextInRect, which selects the game's font
    // before it measures.
    FrameGuard f(FR_GetPortTextHeight, site);
    const uint32_t tm = f.local_block(-2 - kTextMetricBytes, kTextMetricBytes).addr;
    stmt(st(FR_GetPortTextHeight, 1));
    call_pascal(after(st(FR_GetPortTextHeight, 1)), API_GetTextMetrics,
                WindowPort{g_graf}.dc().get(), tm);
    stmt(st(FR_GetPortTextHeight, 2));
    return ax(Mem<int16_t>{tm}.get());
}

// 1098:0ED1 DrawTextInRect
void DrawTextInRect(uint32_t site, uint32_t text, uint32_t rect, int16_t flags, int16_t colour) {
    // The text is measured first, then placed, then drawn from back to front: shadow copies, then
    // the text itself. The target is the port in g_graf, so the wanted port must be current before
    // the call.
    FrameGuard f(FR_DrawTextInRect, site);
    const uint32_t tm = f.local_block(-2 - kTextMetricBytes, kTextMetricBytes).addr;
    const RectRecord r{rect};
    const WindowPort port{g_graf};
    const uint16_t dc = port.dc();
    stmt(st(FR_DrawTextInRect, 1));
    // The font has to be selected before GetTextMetrics and GetTextExtent, since both measure with
    // the selected font. The previous one is kept for the last step.
    const uint16_t old_font = call_pascal(after(st(FR_DrawTextInRect, 1)), API_SelectObject, dc,
                                          g_zanFonts[g_currentFontIndex].get());
    stmt(st(FR_DrawTextInRect, 2));
    call_pascal(after(st(FR_DrawTextInRect, 2)), API_GetTextMetrics, dc, tm);
    stmt(st(FR_DrawTextInRect, 3));
    const int16_t length = i16(call_c(after(st(FR_DrawTextInRect, 3)), rt_strlen, text));
    stmt(st(FR_DrawTextInRect, 4));
    // GetTextExtent packs the width into the low word and the height into the high word; the
    // height used below comes from the metrics instead.
    const int16_t width = i16(
        lo16(call_pascal(after(st(FR_DrawTextInRect, 4)), API_GetTextExtent, dc, text, length)));
    stmt(st(FR_DrawTextInRect, 5));
    // Centres the text vertically, whatever the alignment. With top 10, bottom 50 and a text
    // height of 16, (50 - 16 - 10) / 2 = 12 gives y = 22. A text taller than the rectangle makes
    // the difference negative and starts above the top.
    const int16_t y = i16(r.top() + i16(r.bottom() - Mem<int16_t>{tm} - r.top()) / 2);
    int16_t x = 0;
    stmt(st(FR_DrawTextInRect, 6));
    switch (flags & kAlignMask) {
        case kAlignCentre:
            stmt(st(FR_DrawTextInRect, 7));
            // With left 20, right 120 and a width of 40, (120 - 40 - 20) / 2 = 30 gives x = 50. A
            // text wider than the rectangle sticks out on both sides by about the same amount.
            x = i16(r.left() + i16(r.right() - width - r.left()) / 2);
            break;
        case kAlignLeft:
            stmt(st(FR_DrawTextInRect, 8));
            x = r.left();
            break;
        case kAlignRight:
            stmt(st(FR_DrawTextInRect, 9));
            // The text ends at the right edge; one wider than the rectangle starts left of it, as
            // nothing is shortened here.
            x = i16(r.right() - width);
            break;
        default:
            // Nothing drawn; the game's font stays selected.
            return;
    }
    stmt(st(FR_DrawTextInRect, 10));
    // With an opaque background the later TextOut calls would fill their character cells and wipe
    // out the shadow copies beneath.
    call_pascal(after(st(FR_DrawTextInRect, 10)), API_SetBkMode, dc, kBkModeTransparent);
    stmt(st(FR_DrawTextInRect, 11));
    call_pascal(after(st(FR_DrawTextInRect, 11)), API_SetTextAlign, dc, kTaTopLeft);
    stmt(st(FR_DrawTextInRect, 12));
    if ((flags & kShadowMask) != 0) {
        stmt(st(FR_DrawTextInRect, 13));
        // The shadow index is cut to eight bits, so colour 255 wraps round to 0.
        const int16_t shadow = (flags & kShadowBlack) != 0 ? int16_t{0} : int16_t{u8(colour + 1)};
        call_c(after(st(FR_DrawTextInRect, 13), FR_SetForeColor), SetForeColor, shadow);
        stmt(st(FR_DrawTextInRect, 14));
        // The port's text size decides, not the measured height. The large shadow adds copies at
        // (1, 2) and (2, 2) to the one at (1, 1) that every shadowed text gets.
        if (port.textSize() >= kThickShadowTextSize) {
            stmt(st(FR_DrawTextInRect, 15));
            call_pascal(after(st(FR_DrawTextInRect, 15)), API_TextOut, dc, i16(x + 1), i16(y + 2),
                        text, length);
            stmt(st(FR_DrawTextInRect, 16));
            call_pascal(after(st(FR_DrawTextInRect, 16)), API_TextOut, dc, i16(x + 2), i16(y + 2),
                        text, length);
        }
        stmt(st(FR_DrawTextInRect, 17));
        call_pascal(after(st(FR_DrawTextInRect, 17)), API_TextOut, dc, i16(x + 1), i16(y + 1), text,
                    length);
    }
    stmt(st(FR_DrawTextInRect, 18));
    // The text goes on top of its shadow in its own colour, so this must follow the shadow copies,
    // which changed the foreground colour. The colour is not put back on return.
    call_c(after(st(FR_DrawTextInRect, 18), FR_SetForeColor), SetForeColor, colour);
    stmt(st(FR_DrawTextInRect, 19));
    call_pascal(after(st(FR_DrawTextInRect, 19)), API_TextOut, dc, x, y, text, length);
    stmt(st(FR_DrawTextInRect, 20));
    call_pascal(after(st(FR_DrawTextInRect, 20)), API_SelectObject, dc, old_font);
}

// 1098:F1C0 DrawWindowFrame
void DrawWindowFrame(uint32_t site, uint32_t port, int16_t /*style*/) {
    FrameGuard f(FR_DrawWindowFrame, site);
    // The client rectangle at BP-10 and the off-screen port at BP-72.
    const uint32_t client = f.local_block(-10, RectRecord::kSize).addr;
    // The off-screen port's record is a local of this call, so it has to be forgotten and closed
    // before the function returns.
    const uint32_t frame = f.local_block(-72, GrPort::kSize).addr;
    stmt(st(FR_DrawWindowFrame, 1));
    call_pascal(after(st(FR_DrawWindowFrame, 1)), API_GetClientRect,
                WindowPort{port}.window().get(), client);
    stmt(st(FR_DrawWindowFrame, 2));
    const uint16_t table = call_c(after(st(FR_DrawWindowFrame, 2), FR_GetWindowPortColorTable),
                                  GetWindowPortColorTable, port);
    stmt(st(FR_DrawWindowFrame, 3));
    call_c(after(st(FR_DrawWindowFrame, 3), FR_GR_PortOpen), GR_PortOpen, frame, client, table, 0u);
    stmt(st(FR_DrawWindowFrame, 4));
    // EraseRect is given a rectangle but no port, so the off-screen port is made current first.
    call_c(after(st(FR_DrawWindowFrame, 4), FR_SetGrPort), SetGrPort, frame);
    stmt(st(FR_DrawWindowFrame, 5));
    // ByVal passes the rectangle's eight bytes themselves, not its address.
    call_c(after(st(FR_DrawWindowFrame, 5), FR_EraseRect), EraseRect, ByVal<8>{client});
    stmt(st(FR_DrawWindowFrame, 6));
    call_c(after(st(FR_DrawWindowFrame, 6), FR_DrawWindowFrameTiles), DrawWindowFrameTiles, port,
           frame);
    stmt(st(FR_DrawWindowFrame, 7));
    // The port is forgotten before it is closed, the same order DestroySequencePlayer keeps for
    // its two ports.
    call_c(after(st(FR_DrawWindowFrame, 7), FR_ForgetGrPort), ForgetGrPort, frame);
    stmt(st(FR_DrawWindowFrame, 8));
    call_c(after(st(FR_DrawWindowFrame, 8), FR_GR_PortClose), GR_PortClose, frame);
    stmt(st(FR_DrawWindowFrame, 9));
    // The window port handed in becomes current, not the port that was current on entry.
    call_c(after(st(FR_DrawWindowFrame, 9), FR_SetCurrentPort), SetCurrentPort, port);
}

// 1098:F200 DrawWindowFrameTiles
void DrawWindowFrameTiles(uint32_t site, uint32_t port, uint32_t grPort) {
    FrameGuard f(FR_DrawWindowFrameTiles, site);
    // The client rectangle at BP-10 and a border strip at BP-18.
    const RectRecord r{f.local_block(-10, RectRecord::kSize).addr};
    const RectRecord strip{f.local_block(-18, RectRecord::kSize).addr};
    stmt(st(FR_DrawWindowFrameTiles, 1));
    call_pascal(after(st(FR_DrawWindowFrameTiles, 1)), API_GetClientRect,
                WindowPort{port}.window().get(), r.addr);
    stmt(st(FR_DrawWindowFrameTiles, 2));
    // The sizes are worked out before left and top are cleared, because both subtractions still
    // need the old values.
    r.right() = i16(r.right() - r.left());
    r.bottom() = i16(r.bottom() - r.top());
    r.left() = 0;
    r.top() = 0;
    const int16_t w = r.right();
    const int16_t h = r.bottom();
    const int16_t clear = g_shapeTransparentColor;
    // One tile: the statement's address and its call site, the tile and where.
    auto tile = [&](uint32_t at_stmt, uint32_t call, FrameTile which, int16_t x, int16_t y) {
        stmt(at_stmt);
        call_c(call, DrawTile, g_windowFrameShapes[which].get(), grPort, x, y, clear);
    };
    // Edge tiles from 16 to 16 (w / 16 - 2): a width that is not a multiple
    // of 16 leaves the strip before the right corner as erased.
    constexpr uint32_t s3 = st(FR_DrawWindowFrameTiles, 3);
    constexpr uint32_t s4 = st(FR_DrawWindowFrameTiles, 4);
    constexpr uint32_t s5 = st(FR_DrawWindowFrameTiles, 5);
    constexpr uint32_t s6 = st(FR_DrawWindowFrameTiles, 6);
    // For w = 100, 100 / 16 = 6, so i runs from 1 to 4 and the tiles cover 16 to 79; the right
    // corner starts at 84. Below a width of 48 there is no edge tile at all.
    for (int16_t i = 1; i < div16(w, kTile) - 1; ++i) {
        tile(s3, after(s3, FR_DrawTile), kBottomEdge, i16(kTile * i), i16(h - kTile));
        tile(s4, after(s4, FR_DrawTile), kTopEdge, i16(kTile * i), 0);
    }
    // The sides follow the same count with the height: h = 64 gives tiles at y = 16 and 32, which
    // meet the bottom corner at 48 exactly.
    for (int16_t i = 1; i < div16(h, kTile) - 1; ++i) {
        tile(s5, after(s5, FR_DrawTile), kRightEdge, i16(w - kTile), i16(kTile * i));
        tile(s6, after(s6, FR_DrawTile), kLeftEdge, 0, i16(kTile * i));
    }
    constexpr uint32_t s7 = st(FR_DrawWindowFrameTiles, 7);
    constexpr uint32_t s8 = st(FR_DrawWindowFrameTiles, 8);
    constexpr uint32_t s9 = st(FR_DrawWindowFrameTiles, 9);
    constexpr uint32_t s10 = st(FR_DrawWindowFrameTiles, 10);
    // The corners do not overlap the edge tiles, but in a window under 32 pixels they overlap one
    // another and the one drawn later wins: at w = 24 the right corner starts at x = 8.
    tile(s7, after(s7, FR_DrawTile), kTopLeft, 0, 0);
    tile(s8, after(s8, FR_DrawTile), kTopRight, i16(w - kTile), 0);
    tile(s9, after(s9, FR_DrawTile), kBottomLeft, 0, i16(h - kTile));
    tile(s10, after(s10, FR_DrawTile), kBottomRight, i16(w - kTile), i16(h - kTile));
    // The four border strips go to the window, each the same rectangle as
    // source and destination: right, left, top, bottom.
    auto copy_strip = [&](uint32_t at_stmt, uint32_t call, int16_t left, int16_t top, int16_t right,
                          int16_t bottom) {
        // One rectangle serves all four copies, so it is filled anew before each call.
        stmt(at_stmt);
        strip.left() = left;
        strip.top() = top;
        strip.right() = right;
        strip.bottom() = bottom;
        call_c(call, CopyPortToWindow, grPort, port, strip.addr, strip.addr);
    };
    constexpr uint32_t s11 = st(FR_DrawWindowFrameTiles, 11);
    constexpr uint32_t s12 = st(FR_DrawWindowFrameTiles, 12);
    constexpr uint32_t s13 = st(FR_DrawWindowFrameTiles, 13);
    constexpr uint32_t s14 = st(FR_DrawWindowFrameTiles, 14);
    // Each strip runs the full length of its side, so the corners are copied twice with the same
    // pixels. In a window larger than 32 pixels each way, the middle is not copied and keeps what
    // it showed.
    copy_strip(s11, after(s11, FR_CopyPortToWindow), i16(w - kTile), 0, w, h);
    copy_strip(s12, after(s12, FR_CopyPortToWindow), 0, 0, kTile, h);
    copy_strip(s13, after(s13, FR_CopyPortToWindow), 0, 0, w, kTile);
    copy_strip(s14, after(s14, FR_CopyPortToWindow), 0, i16(h - kTile), w, h);
}
