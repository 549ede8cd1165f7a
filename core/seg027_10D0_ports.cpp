// The game's off-screen ports (GrPort): an 8-bit picture that exists as a
// device bitmap in its own memory DC and, where a routine needs the pixels
// themselves, as a pixel block of one byte per pixel; each port owns a 1 KiB
// colour table. Opening and closing, the bitmap maker the picture code
// shares, the current port; then the copies between ports, into windows and
// between DCs, and the fills and tilings of a port.
//
// The routines keep no open flag and test no state: callers open only closed
// ports and close only open ones. None of the copies clips against the
// source, and the pixel-block ones trust the rectangles' left and top: the
// callers pass rectangles inside both ports.
#include "core/gen/seg/seg020_1098.h"
#include "core/gen/seg/seg022_10A8.h"
#include "core/gen/seg/seg027_10D0.h"
#include "core/gen/seg/seg033_1100.h"
#include "core/gen/seg/seg043_1150.h"
#include "core/gen/seg/seg054_11A8.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_mem.h"
#include "rt/rt_startup.h"

using namespace gv;

namespace {

// A colour table: 256 entries of 4 bytes.
constexpr uint32_t kPortColorTableBytes = 1024;
// The trace names and the notes of failures in the data segment.
constexpr uint32_t kTracePortOpen = ds(0x2872);
constexpr uint32_t kNoteNoColorTable = ds(0x288E);
constexpr uint32_t kTracePortClose = ds(0x28BF);
constexpr uint32_t kNoteFillNoPixels = ds(0x28DC);
constexpr uint32_t kNoteSourceNoPixels = ds(0x28FD);
constexpr uint32_t kNoteDestinationNoPixels = ds(0x291B);
// The locals whose address is taken: GR_PortOpen's rectangle, and the draw
// port the copies remember (the first local below the saved DS).
constexpr int16_t kOpenRect = -10;
constexpr int16_t kSavedPort = -6;
constexpr uint16_t kFarPointerBytes = 4;

// Where GR_PortClose and ForgetGrPort forget the port: the current GrPort
// and the last one other than the map's.
void forget_port(uint32_t port) {
    if (g_currentGrPort == port) g_currentGrPort = 0;
    if (g_lastNonMainGrPort == port) g_lastNonMainGrPort = 0;
}

// The byte at (left, top) of a port's locked pixel block.
uint32_t pixel_at(uint32_t block, const GrPort &port, const RectRecord &r) {
    return hp_add(block, int32_t{r.top()} * port.rowBytes() + r.left());
}

}  // namespace

// 10D0:0000 GR_PortOpen: opens the port over a rectangle of the size of rect,
// with its memory DC, a bitmap of the screen's format (as wide as the width
// made even) and a colour table; no pixel block. Result 0.
int16_t GR_PortOpen(uint32_t site, uint32_t port, uint32_t rect, uint16_t palette,
                    uint32_t /*spare*/) {
    FrameGuard f(FR_GR_PortOpen, site);
    const GrPort p{port};
    const RectRecord local{f.local_block(kOpenRect, RectRecord::kSize).addr};
    stmt(st(FR_GR_PortOpen, 1));
    call_c(after(st(FR_GR_PortOpen, 1), FR_DebugTraceFunction), DebugTraceFunction, kTracePortOpen);
    stmt(st(FR_GR_PortOpen, 2));
    const uint16_t screen = call_pascal(after(st(FR_GR_PortOpen, 2)), API_GetDC, 0);
    stmt(st(FR_GR_PortOpen, 3));
    const uint16_t dc = call_pascal(after(st(FR_GR_PortOpen, 3)), API_CreateCompatibleDC, screen);
    stmt(st(FR_GR_PortOpen, 4));
    call_pascal(after(st(FR_GR_PortOpen, 4)), API_ReleaseDC, 0, screen);
    stmt(st(FR_GR_PortOpen, 5));
    cpu.cx = RectRecord::kSize;
    call_pascal(after(st(FR_GR_PortOpen, 5)), rt___StructCopy, local.addr, rect);
    stmt(st(FR_GR_PortOpen, 6));
    call_pascal(after(st(FR_GR_PortOpen, 6)), API_OffsetRect, local.addr, i16(-local.left()),
                i16(-local.top()));
    stmt(st(FR_GR_PortOpen, 7));
    p.rect().left() = 0;
    p.rect().top() = 0;
    mem_wr32(port, 0);
    stmt(st(FR_GR_PortOpen, 8));
    p.rect().right() = local.right();
    p.rect().bottom() = local.bottom();
    stmt(st(FR_GR_PortOpen, 9));
    p.width() = local.right();
    p.height() = local.bottom();
    stmt(st(FR_GR_PortOpen, 10));
    p.pixels() = 0;
    stmt(st(FR_GR_PortOpen, 11));
    p.colorTable() = call_pascal(after(st(FR_GR_PortOpen, 11)), API_GlobalAlloc,
                                 kGmemMoveableZeroInit, kPortColorTableBytes);
    stmt(st(FR_GR_PortOpen, 12));
    if (p.colorTable() == 0) {
        stmt(st(FR_GR_PortOpen, 13));
        call_c(after(st(FR_GR_PortOpen, 13), FR_ShowErrorMessage), ShowErrorMessage,
               kNoteNoColorTable, 0u);
    }
    stmt(st(FR_GR_PortOpen, 14));
    p.rowBytes() = p.width();
    stmt(st(FR_GR_PortOpen, 15));
    const int16_t bits =
        call_pascal(after(st(FR_GR_PortOpen, 15)), API_GetDeviceCaps, dc, kCapsBitsPixel);
    stmt(st(FR_GR_PortOpen, 16));
    const int16_t planes =
        call_pascal(after(st(FR_GR_PortOpen, 16)), API_GetDeviceCaps, dc, kCapsPlanes);
    stmt(st(FR_GR_PortOpen, 17));
    const uint16_t bitmap =
        call_c(after(st(FR_GR_PortOpen, 17), FR_CreatePortBitmap), CreatePortBitmap, 0, 0,
               i16(div16(i16(p.width() + 1), 2) * 2), p.height().get(), planes, bits, 0u);
    stmt(st(FR_GR_PortOpen, 18));
    p.oldBitmap() = call_pascal(after(st(FR_GR_PortOpen, 18)), API_SelectObject, dc, bitmap);
    stmt(st(FR_GR_PortOpen, 19));
    p.bitmap() = bitmap;
    p.palette() = palette;
    p.colorTableCopy() = p.colorTable();
    p.dc() = dc;
    stmt(st(FR_GR_PortOpen, 20));
    return ax(int16_t{0});
}

// 10D0:0CFA CreatePortBitmap: a device bitmap; on a display without a
// palette, 8-bit pixels asked for through a device-independent bitmap go
// that way (with the colour table, or the god palette's colours for 0).
uint16_t CreatePortBitmap(uint32_t site, uint16_t colourTable, int16_t useDib, int16_t width,
                          int16_t height, int16_t planes, int16_t bitsPerPixel, uint32_t bits) {
    FrameGuard f(FR_CreatePortBitmap, site);
    stmt(st(FR_CreatePortBitmap, 1));
    if (g_noPaletteDevice != 0 && u8(useDib) != 0 && bits != 0) {
        stmt(st(FR_CreatePortBitmap, 2));
        const uint16_t dib = call_c(after(st(FR_CreatePortBitmap, 2), FR_BuildPackedDib8),
                                    BuildPackedDib8, width, height, bits, colourTable);
        stmt(st(FR_CreatePortBitmap, 3));
        return ax(call_c(after(st(FR_CreatePortBitmap, 3), FR_CreateBitmapFromPackedDib),
                         CreateBitmapFromPackedDib, dib));
    }
    stmt(st(FR_CreatePortBitmap, 4));
    return ax(call_pascal(after(st(FR_CreatePortBitmap, 4)), API_CreateBitmap, width, height,
                          u16(planes), u16(bitsPerPixel), bits));
}

// 10D0:0172 GR_PortClose: frees what opening and the picture reader made; the
// palette is the caller's and stays. The blocks are freed without being
// unlocked first, as the game did.
void GR_PortClose(uint32_t site, uint32_t port) {
    FrameGuard f(FR_GR_PortClose, site);
    const GrPort p{port};
    stmt(st(FR_GR_PortClose, 1));
    forget_port(port);
    stmt(st(FR_GR_PortClose, 2));
    call_c(after(st(FR_GR_PortClose, 2), FR_DebugTraceFunction), DebugTraceFunction,
           kTracePortClose);
    stmt(st(FR_GR_PortClose, 3));
    call_pascal(after(st(FR_GR_PortClose, 3)), API_SelectObject, p.dc().get(), p.oldBitmap().get());
    stmt(st(FR_GR_PortClose, 4));
    call_pascal(after(st(FR_GR_PortClose, 4)), API_DeleteDC, p.dc().get());
    stmt(st(FR_GR_PortClose, 5));
    call_pascal(after(st(FR_GR_PortClose, 5)), API_DeleteObject, p.bitmap().get());
    stmt(st(FR_GR_PortClose, 6));
    if (p.pixels() != 0) {
        stmt(st(FR_GR_PortClose, 7));
        call_pascal(after(st(FR_GR_PortClose, 7)), API_GlobalFree, p.pixels().get());
    }
    stmt(st(FR_GR_PortClose, 8));
    if (p.colorTable() != 0) {
        stmt(st(FR_GR_PortClose, 9));
        call_pascal(after(st(FR_GR_PortClose, 9)), API_GlobalFree, p.colorTable().get());
    }
    stmt(st(FR_GR_PortClose, 10));
    p.pixels() = 0;
    p.colorTable() = 0;
    p.colorTableCopy() = 0;
    p.dc() = 0;
    p.bitmap() = 0;
}

// 10D0:0262 GetPortColorTable
uint16_t GetPortColorTable(uint32_t site, uint32_t port) {
    FrameGuard f(FR_GetPortColorTable, site);
    stmt(st(FR_GetPortColorTable, 1));
    return ax(GrPort{port}.colorTable());
}

// 10D0:0956 SetGrPort: the port's embedded draw port becomes current.
void SetGrPort(uint32_t site, uint32_t port) {
    FrameGuard f(FR_SetGrPort, site);
    stmt(st(FR_SetGrPort, 1));
    call_c(after(st(FR_SetGrPort, 1), FR_SetPort), SetPort, GrPort{port}.drawPort().addr);
    stmt(st(FR_SetGrPort, 2));
    g_currentGrPort = port;
    stmt(st(FR_SetGrPort, 3));
    if (port != g_mapOffscreenPort.addr) g_lastNonMainGrPort = port;
}

// 10D0:09A2 ForgetGrPort
void ForgetGrPort(uint32_t site, uint32_t port) {
    FrameGuard f(FR_ForgetGrPort, site);
    stmt(st(FR_ForgetGrPort, 1));
    forget_port(port);
}

// 10D0:03FA CopyPortBits: copies the rectangle, clipped at the destination
// port's right and bottom, in the device bitmaps and, when the source has
// one, in the pixel blocks; a destination without a pixel block gets a
// zero-filled one of its full size. The block is not checked: a failed
// allocation leaves the handle 0, as the game did.
void CopyPortBits(uint32_t site, uint32_t srcPort, uint32_t dstPort, uint32_t srcRect,
                  uint32_t dstRect, uint32_t /*mode*/) {
    FrameGuard f(FR_CopyPortBits, site);
    const GrPort src{srcPort};
    const GrPort dst{dstPort};
    const RectRecord sr{srcRect};
    const RectRecord dr{dstRect};
    const uint32_t saved = f.local_block(kSavedPort, kFarPointerBytes).addr;
    stmt(st(FR_CopyPortBits, 1));
    call_c(after(st(FR_CopyPortBits, 1), FR_GetPort), GetPort, saved);
    stmt(st(FR_CopyPortBits, 2));
    int16_t w = i16(dr.right() - dr.left());
    if (i16(dst.width() - dr.left()) < w) w = i16(dst.width() - dr.left());
    stmt(st(FR_CopyPortBits, 3));
    int16_t h = i16(dr.bottom() - dr.top());
    if (i16(dst.height() - dr.top()) < h) h = i16(dst.height() - dr.top());
    stmt(st(FR_CopyPortBits, 4));
    call_pascal(after(st(FR_CopyPortBits, 4)), API_BitBlt, dst.dc().get(), dr.left().get(),
                dr.top().get(), w, h, src.dc().get(), sr.left().get(), sr.top().get(), kRopSrcCopy);
    stmt(st(FR_CopyPortBits, 5));
    if (src.pixels() != 0) {
        stmt(st(FR_CopyPortBits, 6));
        if (dst.pixels() == 0) {
            stmt(st(FR_CopyPortBits, 7));
            dst.pixels() =
                call_pascal(after(st(FR_CopyPortBits, 7)), API_GlobalAlloc, kGmemMoveableZeroInit,
                            static_cast<uint32_t>(int32_t{dst.width()} * dst.height()));
        }
        stmt(st(FR_CopyPortBits, 8));
        uint32_t to = call_pascal(after(st(FR_CopyPortBits, 8)), API_GlobalLock, dst.pixels());
        stmt(st(FR_CopyPortBits, 9));
        uint32_t from = call_pascal(after(st(FR_CopyPortBits, 9)), API_GlobalLock, src.pixels());
        stmt(st(FR_CopyPortBits, 10));
        from = pixel_at(from, src, sr);
        to = pixel_at(to, dst, dr);
        for (int16_t row = 0; row < h; ++row) {
            stmt(st(FR_CopyPortBits, 11));
            call_pascal(after(st(FR_CopyPortBits, 11)), API_hmemcpy, to, from, int32_t{w});
            stmt(st(FR_CopyPortBits, 12));
            to = hp_add(to, dst.rowBytes());
            from = hp_add(from, src.rowBytes());
        }
        stmt(st(FR_CopyPortBits, 13));
        if (dst.pixels() != 0) {
            stmt(st(FR_CopyPortBits, 14));
            call_pascal(after(st(FR_CopyPortBits, 14)), API_GlobalUnlock, dst.pixels().get());
        }
        stmt(st(FR_CopyPortBits, 15));
        if (src.pixels() != 0) {
            stmt(st(FR_CopyPortBits, 16));
            call_pascal(after(st(FR_CopyPortBits, 16)), API_GlobalUnlock, src.pixels().get());
        }
    }
    stmt(st(FR_CopyPortBits, 17));
    call_c(after(st(FR_CopyPortBits, 17), FR_SetPort), SetPort, Mem<uint32_t>{saved}.get());
}

// 10D0:0854 CopyPortToWindow: copies from the port's bitmap into the window
// and takes the copied rectangle out of its update region.
void CopyPortToWindow(uint32_t site, uint32_t port, uint32_t windowPort, uint32_t srcRect,
                      uint32_t dstRect) {
    FrameGuard f(FR_CopyPortToWindow, site);
    const WindowPort wp{windowPort};
    const RectRecord sr{srcRect};
    const RectRecord dr{dstRect};
    const uint32_t saved = f.local_block(kSavedPort, kFarPointerBytes).addr;
    stmt(st(FR_CopyPortToWindow, 1));
    call_c(after(st(FR_CopyPortToWindow, 1), FR_GetPort), GetPort, saved);
    stmt(st(FR_CopyPortToWindow, 2));
    call_pascal(after(st(FR_CopyPortToWindow, 2)), API_BitBlt, wp.dc().get(), dr.left().get(),
                dr.top().get(), i16(dr.right() - dr.left()), i16(dr.bottom() - dr.top()),
                GrPort{port}.dc().get(), sr.left().get(), sr.top().get(), kRopSrcCopy);
    stmt(st(FR_CopyPortToWindow, 3));
    call_pascal(after(st(FR_CopyPortToWindow, 3)), API_ValidateRect, wp.window().get(), dstRect);
    stmt(st(FR_CopyPortToWindow, 4));
    call_c(after(st(FR_CopyPortToWindow, 4), FR_SetPort), SetPort, Mem<uint32_t>{saved}.get());
}

// 10D0:02BA RawPortFillColor: fills the rectangle of the pixel block with the
// colour's low byte. The rectangle is clipped in place at the port's right
// and bottom.
void RawPortFillColor(uint32_t site, uint32_t port, uint32_t rect, int16_t colour) {
    FrameGuard f(FR_RawPortFillColor, site);
    const GrPort p{port};
    const RectRecord r{rect};
    stmt(st(FR_RawPortFillColor, 1));
    if (p.pixels() == 0) {
        stmt(st(FR_RawPortFillColor, 2));
        call_c(after(st(FR_RawPortFillColor, 2), FR_ShowErrorMessage), ShowErrorMessage,
               kNoteFillNoPixels, 0u);
        return;
    }
    stmt(st(FR_RawPortFillColor, 3));
    if (r.right() >= p.width()) r.right() = p.width();
    stmt(st(FR_RawPortFillColor, 4));
    if (r.bottom() >= p.height()) r.bottom() = p.height();
    stmt(st(FR_RawPortFillColor, 5));
    const uint32_t block =
        call_pascal(after(st(FR_RawPortFillColor, 5)), API_GlobalLock, p.pixels().get());
    stmt(st(FR_RawPortFillColor, 6));
    uint32_t row = pixel_at(block, p, r);
    const int16_t rows = i16(r.bottom() - r.top());
    for (int16_t i = 0; i < rows; ++i) {
        stmt(st(FR_RawPortFillColor, 7));
        call_c(after(st(FR_RawPortFillColor, 7)), rt_memset, row, colour,
               u16(r.right() - r.left()));
        stmt(st(FR_RawPortFillColor, 8));
        row = hp_add(row, p.rowBytes());
    }
    stmt(st(FR_RawPortFillColor, 9));
    call_pascal(after(st(FR_RawPortFillColor, 9)), API_GlobalUnlock, p.pixels().get());
}

// 10D0:06C0 RawPortToPort: copies the source rectangle between the pixel
// blocks, without clipping; only the destination's left and top are read.
void RawPortToPort(uint32_t site, uint32_t srcPort, uint32_t dstPort, uint32_t srcRect,
                   uint32_t dstRect, uint32_t /*mode*/) {
    FrameGuard f(FR_RawPortToPort, site);
    const GrPort src{srcPort};
    const GrPort dst{dstPort};
    const RectRecord sr{srcRect};
    const RectRecord dr{dstRect};
    const uint32_t saved = f.local_block(kSavedPort, kFarPointerBytes).addr;
    stmt(st(FR_RawPortToPort, 1));
    if (src.pixels() == 0) {
        stmt(st(FR_RawPortToPort, 2));
        call_c(after(st(FR_RawPortToPort, 2), FR_ShowErrorMessage), ShowErrorMessage,
               kNoteSourceNoPixels, 0u);
        return;
    }
    stmt(st(FR_RawPortToPort, 3));
    if (dst.pixels() == 0) {
        stmt(st(FR_RawPortToPort, 4));
        call_c(after(st(FR_RawPortToPort, 4), FR_ShowErrorMessage), ShowErrorMessage,
               kNoteDestinationNoPixels, 0u);
        return;
    }
    stmt(st(FR_RawPortToPort, 5));
    call_c(after(st(FR_RawPortToPort, 5), FR_GetPort), GetPort, saved);
    stmt(st(FR_RawPortToPort, 6));
    uint32_t to = call_pascal(after(st(FR_RawPortToPort, 6)), API_GlobalLock, dst.pixels());
    stmt(st(FR_RawPortToPort, 7));
    uint32_t from = call_pascal(after(st(FR_RawPortToPort, 7)), API_GlobalLock, src.pixels());
    stmt(st(FR_RawPortToPort, 8));
    from = pixel_at(from, src, sr);
    to = pixel_at(to, dst, dr);
    stmt(st(FR_RawPortToPort, 9));
    const int16_t w = i16(sr.right() - sr.left());
    const int16_t h = i16(sr.bottom() - sr.top());
    for (int16_t row = 0; row < h; ++row) {
        stmt(st(FR_RawPortToPort, 10));
        call_pascal(after(st(FR_RawPortToPort, 10)), API_hmemcpy, to, from, int32_t{w});
        stmt(st(FR_RawPortToPort, 11));
        to = hp_add(to, dst.rowBytes());
        from = hp_add(from, src.rowBytes());
    }
    stmt(st(FR_RawPortToPort, 12));
    if (dst.pixels() != 0) {
        stmt(st(FR_RawPortToPort, 13));
        call_pascal(after(st(FR_RawPortToPort, 13)), API_GlobalUnlock, dst.pixels().get());
    }
    stmt(st(FR_RawPortToPort, 14));
    if (src.pixels() != 0) {
        stmt(st(FR_RawPortToPort, 15));
        call_pascal(after(st(FR_RawPortToPort, 15)), API_GlobalUnlock, src.pixels().get());
    }
    stmt(st(FR_RawPortToPort, 16));
    call_c(after(st(FR_RawPortToPort, 16), FR_SetPort), SetPort, Mem<uint32_t>{saved}.get());
}

// 10D0:08F1 BlitDCRect: copies between two DCs from a source point into the
// destination rectangle; BitBlt's result.
int16_t BlitDCRect(uint32_t site, uint16_t srcDC, uint16_t dstDC, uint32_t srcPoint,
                   uint32_t dstRect) {
    FrameGuard f(FR_BlitDCRect, site);
    const RectRecord dr{dstRect};
    const Mem<int16_t> x{srcPoint};
    const Mem<int16_t> y{fp_add(srcPoint, 2)};
    stmt(st(FR_BlitDCRect, 1));
    return ax(call_pascal(after(st(FR_BlitDCRect, 1)), API_BitBlt, dstDC, dr.left().get(),
                          dr.top().get(), i16(dr.right() - dr.left()), i16(dr.bottom() - dr.top()),
                          srcDC, x.get(), y.get(), kRopSrcCopy));
}

// 10D0:F000 TileShapeInPort: repeats the tile over the rectangle, clipped in
// place to the port. The counts come from the right and bottom, not from the
// width and height, so a rectangle away from the origin is covered past its
// end; the drawing cuts what lies beyond the port. A tile of width or height
// 0 is the divide fault, as in the game.
void TileShapeInPort(uint32_t site, uint32_t port, uint32_t rect, uint16_t tile) {
    FrameGuard f(FR_TileShapeInPort, site);
    const GrPort p{port};
    const RectRecord r{rect};
    stmt(st(FR_TileShapeInPort, 1));
    const uint32_t shape = call_pascal(after(st(FR_TileShapeInPort, 1)), API_GlobalLock, tile);
    const int16_t tw = i16(mem_rd16(shape));
    const int16_t th = i16(mem_rd16(fp_add(shape, 2)));
    stmt(st(FR_TileShapeInPort, 2));
    if (r.top() < 0) r.top() = 0;
    stmt(st(FR_TileShapeInPort, 3));
    if (r.left() < 0) r.left() = 0;
    stmt(st(FR_TileShapeInPort, 4));
    if (r.right() > p.width()) r.right() = p.width();
    stmt(st(FR_TileShapeInPort, 5));
    if (r.bottom() > p.height()) r.bottom() = p.height();
    stmt(st(FR_TileShapeInPort, 6));
    const int16_t columns = i16(div16(r.right(), tw) + 1);
    const int16_t rows = i16(div16(r.bottom(), th) + 1);
    for (int16_t row = 0; row < rows; ++row) {
        stmt(st(FR_TileShapeInPort, 7));
        const int16_t y = i16(r.top() + row * th);
        for (int16_t column = 0; column < columns; ++column) {
            stmt(st(FR_TileShapeInPort, 8));
            call_c(after(st(FR_TileShapeInPort, 8), FR_DrawTileOpaque), DrawTileOpaque, tile, port,
                   i16(r.left() + column * tw), y);
        }
    }
    stmt(st(FR_TileShapeInPort, 9));
    call_pascal(after(st(FR_TileShapeInPort, 9)), API_GlobalUnlock, tile);
}
