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
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg022_10A8.h"
#include "core/gen/seg/shell/seg027_10D0.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/shell/seg043_1150.h"
#include "core/gen/seg/shell/seg054_11A8.h"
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
    auto [f, S] = open_frame<FR_GR_PortOpen>(site);
    const GrPort p{port};
    const RectRecord local = f.local_record<RectRecord>(kOpenRect);
    S(1);
    call<DebugTraceFunction>(kTracePortOpen);
    S(2);
    const uint16_t screen = pascal<API_GetDC>(0);
    S(3);
    const uint16_t dc = pascal<API_CreateCompatibleDC>(screen);
    S(4);
    pascal<API_ReleaseDC>(0, screen);
    S(5);
    cpu.cx = RectRecord::kSize;
    pascal<rt___StructCopy>(local.addr, rect);
    S(6);
    pascal<API_OffsetRect>(local.addr, i16(-local.left()), i16(-local.top()));
    S(7);
    p.rect().left() = 0;
    p.rect().top() = 0;
    mem_wr32(port, 0);
    S(8);
    p.rect().right() = local.right();
    p.rect().bottom() = local.bottom();
    S(9);
    p.width() = local.right();
    p.height() = local.bottom();
    S(10);
    p.pixels() = 0;
    S(11);
    p.colorTable() = pascal<API_GlobalAlloc>(kGmemMoveableZeroInit, kPortColorTableBytes);
    S(12);
    if (p.colorTable() == 0) {
        S(13);
        call<ShowErrorMessage>(kNoteNoColorTable, 0u);
    }
    S(14);
    p.rowBytes() = p.width();
    S(15);
    const int16_t bits =
        pascal<API_GetDeviceCaps>(dc, kCapsBitsPixel);
    S(16);
    const int16_t planes =
        pascal<API_GetDeviceCaps>(dc, kCapsPlanes);
    S(17);
    const uint16_t bitmap =
        call<CreatePortBitmap>(0, 0, i16(div16(i16(p.width() + 1), 2) * 2), p.height().get(), planes, bits, 0u);
    S(18);
    p.oldBitmap() = pascal<API_SelectObject>(dc, bitmap);
    S(19);
    p.bitmap() = bitmap;
    p.palette() = palette;
    p.colorTableCopy() = p.colorTable();
    p.dc() = dc;
    S(20);
    return ax(int16_t{0});
}

// 10D0:0CFA CreatePortBitmap: a device bitmap; on a display without a
// palette, 8-bit pixels asked for through a device-independent bitmap go
// that way (with the colour table, or the god palette's colours for 0).
uint16_t CreatePortBitmap(uint32_t site, uint16_t colourTable, int16_t useDib, int16_t width,
                          int16_t height, int16_t planes, int16_t bitsPerPixel, uint32_t bits) {
    auto [f, S] = open_frame<FR_CreatePortBitmap>(site);
    S(1);
    if (g_noPaletteDevice != 0 && u8(useDib) != 0 && bits != 0) {
        S(2);
        const uint16_t dib = call<BuildPackedDib8>(width, height, bits, colourTable);
        S(3);
        return ax(call<CreateBitmapFromPackedDib>(dib));
    }
    S(4);
    return ax(pascal<API_CreateBitmap>(width, height, u16(planes), u16(bitsPerPixel), bits));
}

// 10D0:0172 GR_PortClose: frees what opening and the picture reader made; the
// palette is the caller's and stays. The blocks are freed without being
// unlocked first, as the game did.
void GR_PortClose(uint32_t site, uint32_t port) {
    auto [f, S] = open_frame<FR_GR_PortClose>(site);
    const GrPort p{port};
    S(1);
    forget_port(port);
    S(2);
    call<DebugTraceFunction>(kTracePortClose);
    S(3);
    pascal<API_SelectObject>(p.dc().get(), p.oldBitmap().get());
    S(4);
    pascal<API_DeleteDC>(p.dc().get());
    S(5);
    pascal<API_DeleteObject>(p.bitmap().get());
    S(6);
    if (p.pixels() != 0) {
        S(7);
        pascal<API_GlobalFree>(p.pixels().get());
    }
    S(8);
    if (p.colorTable() != 0) {
        S(9);
        pascal<API_GlobalFree>(p.colorTable().get());
    }
    S(10);
    p.pixels() = 0;
    p.colorTable() = 0;
    p.colorTableCopy() = 0;
    p.dc() = 0;
    p.bitmap() = 0;
}

// 10D0:0262 GetPortColorTable
uint16_t GetPortColorTable(uint32_t site, uint32_t port) {
    auto [f, S] = open_frame<FR_GetPortColorTable>(site);
    S(1);
    return ax(GrPort{port}.colorTable());
}

// 10D0:0956 SetGrPort: the port's embedded draw port becomes current.
void SetGrPort(uint32_t site, uint32_t port) {
    auto [f, S] = open_frame<FR_SetGrPort>(site);
    S(1);
    call<SetPort>(GrPort{port}.drawPort().addr);
    S(2);
    g_currentGrPort = port;
    S(3);
    if (port != g_mapOffscreenPort.addr) g_lastNonMainGrPort = port;
}

// 10D0:09A2 ForgetGrPort
void ForgetGrPort(uint32_t site, uint32_t port) {
    auto [f, S] = open_frame<FR_ForgetGrPort>(site);
    S(1);
    forget_port(port);
}

// 10D0:03FA CopyPortBits: copies the rectangle, clipped at the destination
// port's right and bottom, in the device bitmaps and, when the source has
// one, in the pixel blocks; a destination without a pixel block gets a
// zero-filled one of its full size. The block is not checked: a failed
// allocation leaves the handle 0, as the game did.
void CopyPortBits(uint32_t site, uint32_t srcPort, uint32_t dstPort, uint32_t srcRect,
                  uint32_t dstRect, uint32_t /*mode*/) {
    auto [f, S] = open_frame<FR_CopyPortBits>(site);
    const GrPort src{srcPort};
    const GrPort dst{dstPort};
    const RectRecord sr{srcRect};
    const RectRecord dr{dstRect};
    const uint32_t saved = f.local_block(kSavedPort, kFarPointerBytes).addr;
    S(1);
    call<GetPort>(saved);
    S(2);
    int16_t w = i16(dr.right() - dr.left());
    if (i16(dst.width() - dr.left()) < w) w = i16(dst.width() - dr.left());
    S(3);
    int16_t h = i16(dr.bottom() - dr.top());
    if (i16(dst.height() - dr.top()) < h) h = i16(dst.height() - dr.top());
    S(4);
    pascal<API_BitBlt>(dst.dc().get(), dr.left().get(), dr.top().get(), w, h, src.dc().get(), sr.left().get(), sr.top().get(), kRopSrcCopy);
    S(5);
    if (src.pixels() != 0) {
        S(6);
        if (dst.pixels() == 0) {
            S(7);
            dst.pixels() =
                pascal<API_GlobalAlloc>(kGmemMoveableZeroInit, static_cast<uint32_t>(int32_t{dst.width()} * dst.height()));
        }
        S(8);
        uint32_t to = pascal<API_GlobalLock>(dst.pixels());
        S(9);
        uint32_t from = pascal<API_GlobalLock>(src.pixels());
        S(10);
        from = pixel_at(from, src, sr);
        to = pixel_at(to, dst, dr);
        for (int16_t row = 0; row < h; ++row) {
            S(11);
            pascal<API_hmemcpy>(to, from, int32_t{w});
            S(12);
            to = hp_add(to, dst.rowBytes());
            from = hp_add(from, src.rowBytes());
        }
        S(13);
        if (dst.pixels() != 0) {
            S(14);
            pascal<API_GlobalUnlock>(dst.pixels().get());
        }
        S(15);
        if (src.pixels() != 0) {
            S(16);
            pascal<API_GlobalUnlock>(src.pixels().get());
        }
    }
    S(17);
    call<SetPort>(Mem<uint32_t>{saved}.get());
}

// 10D0:0854 CopyPortToWindow: copies from the port's bitmap into the window
// and takes the copied rectangle out of its update region.
void CopyPortToWindow(uint32_t site, uint32_t port, uint32_t windowPort, uint32_t srcRect,
                      uint32_t dstRect) {
    auto [f, S] = open_frame<FR_CopyPortToWindow>(site);
    const WindowPort wp{windowPort};
    const RectRecord sr{srcRect};
    const RectRecord dr{dstRect};
    const uint32_t saved = f.local_block(kSavedPort, kFarPointerBytes).addr;
    S(1);
    call<GetPort>(saved);
    S(2);
    pascal<API_BitBlt>(wp.dc().get(), dr.left().get(), dr.top().get(), i16(dr.right() - dr.left()), i16(dr.bottom() - dr.top()), GrPort{port}.dc().get(), sr.left().get(), sr.top().get(), kRopSrcCopy);
    S(3);
    pascal<API_ValidateRect>(wp.window().get(), dstRect);
    S(4);
    call<SetPort>(Mem<uint32_t>{saved}.get());
}

// 10D0:02BA RawPortFillColor: fills the rectangle of the pixel block with the
// colour's low byte. The rectangle is clipped in place at the port's right
// and bottom.
void RawPortFillColor(uint32_t site, uint32_t port, uint32_t rect, int16_t colour) {
    auto [f, S] = open_frame<FR_RawPortFillColor>(site);
    const GrPort p{port};
    const RectRecord r{rect};
    S(1);
    if (p.pixels() == 0) {
        S(2);
        call<ShowErrorMessage>(kNoteFillNoPixels, 0u);
        return;
    }
    S(3);
    if (r.right() >= p.width()) r.right() = p.width();
    S(4);
    if (r.bottom() >= p.height()) r.bottom() = p.height();
    S(5);
    const uint32_t block =
        pascal<API_GlobalLock>(p.pixels().get());
    S(6);
    uint32_t row = pixel_at(block, p, r);
    const int16_t rows = i16(r.bottom() - r.top());
    for (int16_t i = 0; i < rows; ++i) {
        S(7);
        call<rt_memset>(row, colour, u16(r.right() - r.left()));
        S(8);
        row = hp_add(row, p.rowBytes());
    }
    S(9);
    pascal<API_GlobalUnlock>(p.pixels().get());
}

// 10D0:06C0 RawPortToPort: copies the source rectangle between the pixel
// blocks, without clipping; only the destination's left and top are read.
void RawPortToPort(uint32_t site, uint32_t srcPort, uint32_t dstPort, uint32_t srcRect,
                   uint32_t dstRect, uint32_t /*mode*/) {
    auto [f, S] = open_frame<FR_RawPortToPort>(site);
    const GrPort src{srcPort};
    const GrPort dst{dstPort};
    const RectRecord sr{srcRect};
    const RectRecord dr{dstRect};
    const uint32_t saved = f.local_block(kSavedPort, kFarPointerBytes).addr;
    S(1);
    if (src.pixels() == 0) {
        S(2);
        call<ShowErrorMessage>(kNoteSourceNoPixels, 0u);
        return;
    }
    S(3);
    if (dst.pixels() == 0) {
        S(4);
        call<ShowErrorMessage>(kNoteDestinationNoPixels, 0u);
        return;
    }
    S(5);
    call<GetPort>(saved);
    S(6);
    uint32_t to = pascal<API_GlobalLock>(dst.pixels());
    S(7);
    uint32_t from = pascal<API_GlobalLock>(src.pixels());
    S(8);
    from = pixel_at(from, src, sr);
    to = pixel_at(to, dst, dr);
    S(9);
    const int16_t w = i16(sr.right() - sr.left());
    const int16_t h = i16(sr.bottom() - sr.top());
    for (int16_t row = 0; row < h; ++row) {
        S(10);
        pascal<API_hmemcpy>(to, from, int32_t{w});
        S(11);
        to = hp_add(to, dst.rowBytes());
        from = hp_add(from, src.rowBytes());
    }
    S(12);
    if (dst.pixels() != 0) {
        S(13);
        pascal<API_GlobalUnlock>(dst.pixels().get());
    }
    S(14);
    if (src.pixels() != 0) {
        S(15);
        pascal<API_GlobalUnlock>(src.pixels().get());
    }
    S(16);
    call<SetPort>(Mem<uint32_t>{saved}.get());
}

// 10D0:08F1 BlitDCRect: copies between two DCs from a source point into the
// destination rectangle; BitBlt's result.
int16_t BlitDCRect(uint32_t site, uint16_t srcDC, uint16_t dstDC, uint32_t srcPoint,
                   uint32_t dstRect) {
    auto [f, S] = open_frame<FR_BlitDCRect>(site);
    const RectRecord dr{dstRect};
    const Mem<int16_t> x{srcPoint};
    const Mem<int16_t> y{fp_add(srcPoint, 2)};
    S(1);
    return ax(pascal<API_BitBlt>(dstDC, dr.left().get(), dr.top().get(), i16(dr.right() - dr.left()), i16(dr.bottom() - dr.top()), srcDC, x.get(), y.get(), kRopSrcCopy));
}

// 10D0:F000 TileShapeInPort: repeats the tile over the rectangle, clipped in
// place to the port. The counts come from the right and bottom, not from the
// width and height, so a rectangle away from the origin is covered past its
// end; the drawing cuts what lies beyond the port. A tile of width or height
// 0 is the divide fault, as in the game.
void TileShapeInPort(uint32_t site, uint32_t port, uint32_t rect, uint16_t tile) {
    auto [f, S] = open_frame<FR_TileShapeInPort>(site);
    const GrPort p{port};
    const RectRecord r{rect};
    S(1);
    const uint32_t shape = pascal<API_GlobalLock>(tile);
    const int16_t tw = i16(mem_rd16(shape));
    const int16_t th = i16(mem_rd16(fp_add(shape, 2)));
    S(2);
    if (r.top() < 0) r.top() = 0;
    S(3);
    if (r.left() < 0) r.left() = 0;
    S(4);
    if (r.right() > p.width()) r.right() = p.width();
    S(5);
    if (r.bottom() > p.height()) r.bottom() = p.height();
    S(6);
    const int16_t columns = i16(div16(r.right(), tw) + 1);
    const int16_t rows = i16(div16(r.bottom(), th) + 1);
    for (int16_t row = 0; row < rows; ++row) {
        S(7);
        const int16_t y = i16(r.top() + row * th);
        for (int16_t column = 0; column < columns; ++column) {
            S(8);
            call<DrawTileOpaque>(tile, port, i16(r.left() + column * tw), y);
        }
    }
    S(9);
    pascal<API_GlobalUnlock>(tile);
}
