// Colours by colour index for the current port: the foreground colour with
// its pen and brush, the background colour, brushes that paint a palette
// index, and the ports' palette tables (4-byte cells standing for the master
// palette's entries).
#include "core/gen/seg/seg019_1090.h"
#include "core/gen/seg/seg020_1098.h"
#include "core/gen/seg/seg027_10D0.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/palette_layout.h"
#include "core/win16_defs.h"
#include "core/xlat.h"

using namespace gv;

namespace {

// The 8 x 8 pattern of one palette index: 64 bytes of 8-bit pixels.
constexpr int16_t kPatternSide = 8;
// An 8 x 8 pattern gives 64, which fits the byte type. A side of 16 would give 256, which wraps to
// 0 in a uint8_t, so a larger pattern needs a wider type here.
constexpr uint8_t kPatternBytes = kPatternSide * kPatternSide;
constexpr int16_t kPatternPlanes = 1;
constexpr int16_t kPatternBitsPerPixel = 8;

}  // namespace

// 1098:00B5 CreateBrushForColorIndex
uint16_t CreateBrushForColorIndex(uint32_t site, int16_t index) {
    FrameGuard f(FR_CreateBrushForColorIndex, site);
    // The pattern's pixels: 64 bytes at BP-66.
    const uint32_t pattern = f.local_block(-66, kPatternBytes).addr;
    // The number given to stmt is used again by after to build the site of the call that belongs
    // to it. Keep the two in step when a statement is added or moved.
    stmt(st(FR_CreateBrushForColorIndex, 1));
    // Both ends of the range are included. Only the value 1 in g_noPaletteDevice forces the solid
    // brush; an index outside the range gets one whatever the device.
    if (index >= kFirstMasterIndex && index <= kLastMasterIndex && g_noPaletteDevice != 1) {
        // A brush of the palette index itself follows palette animation.
        stmt(st(FR_CreateBrushForColorIndex, 2));
        mem_fill(pattern, u8(index), kPatternBytes);
        stmt(st(FR_CreateBrushForColorIndex, 3));
        // A row is 8 pixels of 8 bits, so 8 bytes, and the 8 rows fill the 64 bytes exactly with
        // no padding between them. The fill above has to come first, because the pixels are passed
        // by address.
        const uint16_t bitmap =
            call_c(after(st(FR_CreateBrushForColorIndex, 3), FR_CreatePortBitmap), CreatePortBitmap,
                   0, 0, kPatternSide, kPatternSide, kPatternPlanes, kPatternBitsPerPixel, pattern);
        stmt(st(FR_CreateBrushForColorIndex, 4));
        const uint16_t brush =
            call_pascal(after(st(FR_CreateBrushForColorIndex, 4)), API_CreatePatternBrush, bitmap);
        stmt(st(FR_CreateBrushForColorIndex, 5));
        // The bitmap is needed only to make the brush. Deleting it here leaves the brush as the
        // one object the caller receives and has to delete.
        call_pascal(after(st(FR_CreateBrushForColorIndex, 5)), API_DeleteObject, bitmap);
        return ax(brush);
    }
    stmt(st(FR_CreateBrushForColorIndex, 6));
    // The index is turned into a colour once, when the brush is made, and the solid brush is built
    // from that value instead of from the index.
    const uint32_t rgb = call_c(after(st(FR_CreateBrushForColorIndex, 6), FR_GetColorIndexRGB),
                                GetColorIndexRGB, index);
    stmt(st(FR_CreateBrushForColorIndex, 7));
    return ax(call_pascal(after(st(FR_CreateBrushForColorIndex, 7)), API_CreateSolidBrush, rgb));
}

// 1098:0E0B SetForeColor
uint32_t SetForeColor(uint32_t site, int16_t index) {
    FrameGuard f(FR_SetForeColor, site);
    // Only the index's low byte is used.
    const int16_t colour = u8(index);
    stmt(st(FR_SetForeColor, 1));
    // The index was cut to 0..255 above: 0x0105 is looked up as 5, and -1 as 255.
    const uint32_t rgb =
        call_c(after(st(FR_SetForeColor, 1), FR_GetColorIndexRGB), GetColorIndexRGB, colour);
    stmt(st(FR_SetForeColor, 2));
    g_currentForeColor = rgb;
    stmt(st(FR_SetForeColor, 3));
    // The device context is read from the port in g_graf, so a port must be current before this is
    // called.
    call_pascal(after(st(FR_SetForeColor, 3)), API_SetTextColor, WindowPort{g_graf}.dc().get(),
                rgb);
    stmt(st(FR_SetForeColor, 4));
    // Zero means no pen is held yet. The global owns its pen, so the old one is deleted before the
    // handle is overwritten; otherwise each colour change would leave a GDI object behind.
    if (g_hCurrentPen != 0) {
        stmt(st(FR_SetForeColor, 5));
        call_pascal(after(st(FR_SetForeColor, 5)), API_DeleteObject, g_hCurrentPen.get());
    }
    stmt(st(FR_SetForeColor, 6));
    // The pen is one unit wide. If CreatePen fails it gives 0, which the test above takes as no
    // pen on the next call.
    g_hCurrentPen = call_pascal(after(st(FR_SetForeColor, 6)), API_CreatePen, kPenSolid, 1, rgb);
    stmt(st(FR_SetForeColor, 7));
    if (g_hCurrentBrush != 0) {
        stmt(st(FR_SetForeColor, 8));
        call_pascal(after(st(FR_SetForeColor, 8)), API_DeleteObject, g_hCurrentBrush.get());
    }
    stmt(st(FR_SetForeColor, 9));
    // The brush is made from the index and not from rgb, because CreateBrushForColorIndex needs
    // the index to choose between a pattern and a solid brush. The global owns the result until
    // the next call deletes it.
    g_hCurrentBrush = call_c(after(st(FR_SetForeColor, 9), FR_CreateBrushForColorIndex),
                             CreateBrushForColorIndex, colour);
    // The result is the colour just set, not the one it replaced.
    return dxax(rgb);
}

// 1098:F480 SetBackColorIndex
void SetBackColorIndex(uint32_t site, int16_t colour) {
    FrameGuard f(FR_SetBackColorIndex, site);
    stmt(st(FR_SetBackColorIndex, 1));
    // The index is passed on whole, unlike in SetForeColor: 0x0105 arrives as 0x0105 and not as 5.
    // No global records the background colour here.
    const uint32_t rgb =
        call_c(after(st(FR_SetBackColorIndex, 1), FR_GetColorIndexRGB), GetColorIndexRGB, colour);
    stmt(st(FR_SetBackColorIndex, 2));
    call_pascal(after(st(FR_SetBackColorIndex, 2)), API_SetBkColor, WindowPort{g_graf}.dc().get(),
                rgb);
}

// 1098:201D CopyPaletteEntries
void CopyPaletteEntries(uint32_t site, uint16_t sourceTable, int16_t sourceCell,
                        uint16_t destinationTable, int16_t destinationCell, int16_t count) {
    FrameGuard f(FR_CopyPaletteEntries, site);
    stmt(st(FR_CopyPaletteEntries, 1));
    // Leaving before the locks means there is nothing to undo for an empty copy.
    if (count == 0) return;
    stmt(st(FR_CopyPaletteEntries, 2));
    const uint32_t from =
        call_pascal(after(st(FR_CopyPaletteEntries, 2)), API_GlobalLock, sourceTable);
    stmt(st(FR_CopyPaletteEntries, 3));
    const uint32_t to =
        call_pascal(after(st(FR_CopyPaletteEntries, 3)), API_GlobalLock, destinationTable);
    stmt(st(FR_CopyPaletteEntries, 4));
    // The count is cut to what is left in the source. With sourceCell at kMasterEntries - 6 and
    // count 10 the sum is 4 too high, and count becomes 6.
    if (i16(sourceCell + count) > kMasterEntries) count = i16(kMasterEntries - sourceCell);
    stmt(st(FR_CopyPaletteEntries, 5));
    // This works on the count already cut for the source, so the tighter limit wins. A start
    // beyond the table makes the count negative, and the loop then copies nothing.
    if (i16(destinationCell + count) > kMasterEntries)
        count = i16(kMasterEntries - destinationCell);
    for (int16_t i = 0; i < count; ++i) {
        stmt(st(FR_CopyPaletteEntries, 6));
        // The whole 4-byte cell moves at once, so the flag byte at offset 3 travels with its
        // colour.
        mem_wr32(fp_add(to, kPaletteCellBytes * (destinationCell + i)),
                 mem_rd32(fp_add(from, kPaletteCellBytes * (sourceCell + i))));
    }
    stmt(st(FR_CopyPaletteEntries, 7));
    // Each table has its own unlock to match its lock. If both handles name the same table, it was
    // locked twice and is unlocked twice.
    if (sourceTable != 0) {
        stmt(st(FR_CopyPaletteEntries, 8));
        call_pascal(after(st(FR_CopyPaletteEntries, 8)), API_GlobalUnlock, sourceTable);
    }
    stmt(st(FR_CopyPaletteEntries, 9));
    if (destinationTable != 0) {
        stmt(st(FR_CopyPaletteEntries, 10));
        call_pascal(after(st(FR_CopyPaletteEntries, 10)), API_GlobalUnlock, destinationTable);
    }
}

// 1098:F000 BlackOutPortPaletteRange
void BlackOutPortPaletteRange(uint32_t site, uint32_t port, int16_t first, int16_t count) {
    FrameGuard f(FR_BlackOutPortPaletteRange, site);
    const uint16_t table = WindowPort{port}.paletteTable();
    stmt(st(FR_BlackOutPortPaletteRange, 1));
    // The temporary block holds just count cells and comes zeroed, so its colour bytes are black
    // without being written.
    const uint16_t black =
        call_pascal(after(st(FR_BlackOutPortPaletteRange, 1)), API_GlobalAlloc,
                    kGmemMoveableZeroInit, uint32_t{u16(count * kPaletteCellBytes)});
    stmt(st(FR_BlackOutPortPaletteRange, 2));
    const uint32_t cells =
        call_pascal(after(st(FR_BlackOutPortPaletteRange, 2)), API_GlobalLock, black);
    for (int16_t i = 0; i < count; ++i) {
        stmt(st(FR_BlackOutPortPaletteRange, 3));
        // Offset 3 of a cell is its flag byte. The reserved flag marks an entry as open to palette
        // animation.
        mem_wr8(fp_add(cells, kPaletteCellBytes * i + 3), kPcReserved);
    }
    stmt(st(FR_BlackOutPortPaletteRange, 4));
    const uint32_t port_cells =
        call_pascal(after(st(FR_BlackOutPortPaletteRange, 4)), API_GlobalLock, table);
    for (int16_t i = 0; i < count; ++i) {
        stmt(st(FR_BlackOutPortPaletteRange, 5));
        // The block counts from 0 and the port's table from first: with first 10 and count 3,
        // cells 0..2 go to 10..12. The range is not clipped here, so the caller must keep first +
        // count within the table.
        mem_wr32(fp_add(port_cells, kPaletteCellBytes * (first + i)),
                 mem_rd32(fp_add(cells, kPaletteCellBytes * i)));
    }
    stmt(st(FR_BlackOutPortPaletteRange, 6));
    call_pascal(after(st(FR_BlackOutPortPaletteRange, 6)), API_GlobalUnlock, table);
    stmt(st(FR_BlackOutPortPaletteRange, 7));
    call_pascal(after(st(FR_BlackOutPortPaletteRange, 7)), API_GlobalUnlock, black);
    stmt(st(FR_BlackOutPortPaletteRange, 8));
    // This takes the block's handle, not the locked address, so it comes after the unlock and must
    // come before the block is freed.
    call_c(after(st(FR_BlackOutPortPaletteRange, 8), FR_SetGodPaletteFromHandle),
           SetGodPaletteFromHandle, black, 0, first, count);
    stmt(st(FR_BlackOutPortPaletteRange, 9));
    call_pascal(after(st(FR_BlackOutPortPaletteRange, 9)), API_GlobalFree, black);
}

// 1098:F3C0 InitPortPalette
void InitPortPalette(uint32_t site, uint32_t port) {
    FrameGuard f(FR_InitPortPalette, site);
    stmt(st(FR_InitPortPalette, 1));
    // The field is only zeroed; a palette handle already in it is not deleted. Set the port's
    // palette after this call, as GR_DialogOpen does, or it is lost.
    WindowPort{port}.palette() = 0;
}

// 1098:F340 GetPaletteStub
uint16_t GetPaletteStub(uint32_t site) {
    FrameGuard f(FR_GetPaletteStub, site);
    stmt(st(FR_GetPaletteStub, 1));
    return ax(uint16_t{0});
}

// 1098:F300 GetGamePaletteHandle
uint16_t GetGamePaletteHandle(uint32_t site, int16_t /*unused1*/, int16_t /*unused2*/) {
    FrameGuard f(FR_GetGamePaletteHandle, site);
    stmt(st(FR_GetGamePaletteHandle, 1));
    // This is the shared handle itself, the one GR_DialogOpen also puts into dialog ports, so a
    // caller must not delete it.
    return ax(g_hGodPalette);
}

// 1098:F240 GetCachedGamePalette
uint16_t GetCachedGamePalette(uint32_t site) {
    FrameGuard f(FR_GetCachedGamePalette, site);
    stmt(st(FR_GetCachedGamePalette, 1));
    // Zero means not fetched yet. A non-zero handle is kept from then on, even if g_hGodPalette
    // changes later; a zero result is fetched again on the next call.
    if (g_cachedGamePalette == 0) {
        stmt(st(FR_GetCachedGamePalette, 2));
        g_cachedGamePalette = call_c(after(st(FR_GetCachedGamePalette, 2), FR_GetGamePaletteHandle),
                                     GetGamePaletteHandle, 0, 0);
    }
    stmt(st(FR_GetCachedGamePalette, 3));
    return ax(g_cachedGamePalette);
}

// 1098:2687 GetWindowPortColorTable
uint16_t GetWindowPortColorTable(uint32_t site, uint32_t port) {
    FrameGuard f(FR_GetWindowPortColorTable, site);
    stmt(st(FR_GetWindowPortColorTable, 1));
    // The result is a global memory handle; lock it to reach the cells.
    return ax(WindowPort{port}.paletteTable());
}
