// Colours by colour index for the current port: the foreground colour with
// its pen and brush, the background colour, brushes that paint a palette
// index, and the ports' palette tables (4-byte cells standing for the master
// palette's entries).
#include "core/gen/seg/shell/seg019_1090.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg027_10D0.h"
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
constexpr uint8_t kPatternBytes = kPatternSide * kPatternSide;
constexpr int16_t kPatternPlanes = 1;
constexpr int16_t kPatternBitsPerPixel = 8;

}  // namespace

// 1098:00B5 CreateBrushForColorIndex
uint16_t CreateBrushForColorIndex(uint32_t site, int16_t index) {
    auto [f, S] = open_frame<FR_CreateBrushForColorIndex>(site);
    // The pattern's pixels: 64 bytes at BP-66.
    const uint32_t pattern = f.local_block(-66, kPatternBytes).addr;
    S(1);
    // Both ends of the master range are included. An index outside it, or any index while
    // g_noPaletteDevice is 1, gets a solid brush instead.
    if (index >= kFirstMasterIndex && index <= kLastMasterIndex && g_noPaletteDevice != 1) {
        // A brush of the palette index itself follows palette animation.
        S(2);
        mem_fill(pattern, u8(index), kPatternBytes);
        S(3);
        // The bitmap is built from the filled pixels in this frame, so the fill has to come first.
        const uint16_t bitmap = call<CreatePortBitmap>(
            0, 0, kPatternSide, kPatternSide, kPatternPlanes, kPatternBitsPerPixel, pattern);
        S(4);
        const uint16_t brush = pascal<API_CreatePatternBrush>(bitmap);
        S(5);
        // The pattern brush does not need the bitmap once it exists, so the bitmap is deleted
        // here; otherwise each call would leave one GDI object behind.
        pascal<API_DeleteObject>(bitmap);
        return ax(brush);
    }
    S(6);
    const uint32_t rgb = call<GetColorIndexRGB>(index);
    S(7);
    // The caller owns the brush on either path and has to delete it, as SetForeColor does at its
    // next colour change.
    return ax(pascal<API_CreateSolidBrush>(rgb));
}

// 1098:0E0B SetForeColor
uint32_t SetForeColor(uint32_t site, int16_t index) {
    auto [f, S] = open_frame<FR_SetForeColor>(site);
    // Only the index's low byte is used.
    const int16_t colour = u8(index);
    S(1);
    // With the high byte dropped, 261 asks for colour 5 and -1 for colour 255.
    const uint32_t rgb = call<GetColorIndexRGB>(colour);
    S(2);
    g_currentForeColor = rgb;
    S(3);
    pascal<API_SetTextColor>(WindowPort{g_graf}.dc().get(), rgb);
    S(4);
    // Zero means no pen has been made yet. The old pen goes before its handle is overwritten,
    // since nothing else here remembers it.
    if (g_hCurrentPen != 0) {
        S(5);
        pascal<API_DeleteObject>(g_hCurrentPen.get());
    }
    S(6);
    g_hCurrentPen = pascal<API_CreatePen>(kPenSolid, 1, rgb);
    S(7);
    if (g_hCurrentBrush != 0) {
        S(8);
        pascal<API_DeleteObject>(g_hCurrentBrush.get());
    }
    S(9);
    // The brush is made from the index, not from rgb as the pen is, so on a palette device it can
    // follow palette animation.
    g_hCurrentBrush = call<CreateBrushForColorIndex>(colour);
    // The result is the colour just set, not the one it replaced.
    return dxax(rgb);
}

// 1098:F480 SetBackColorIndex
void SetBackColorIndex(uint32_t site, int16_t colour) {
    auto [f, S] = open_frame<FR_SetBackColorIndex>(site);
    S(1);
    // The index is used whole here, and no global keeps the colour.
    const uint32_t rgb = call<GetColorIndexRGB>(colour);
    S(2);
    pascal<API_SetBkColor>(WindowPort{g_graf}.dc().get(), rgb);
}

// 1098:201D CopyPaletteEntries
void CopyPaletteEntries(uint32_t site, uint16_t sourceTable, int16_t sourceCell,
                        uint16_t destinationTable, int16_t destinationCell, int16_t count) {
    auto [f, S] = open_frame<FR_CopyPaletteEntries>(site);
    S(1);
    // Leaving before the locks means there is nothing to unlock.
    if (count == 0) return;
    S(2);
    const uint32_t from = pascal<API_GlobalLock>(sourceTable);
    S(3);
    const uint32_t to = pascal<API_GlobalLock>(destinationTable);
    S(4);
    // A run past the end is shortened: starting 10 cells before the end with a count of 20 leaves
    // 10. A start at the end gives 0, and the loop copies nothing.
    if (i16(sourceCell + count) > kMasterEntries) count = i16(kMasterEntries - sourceCell);
    S(5);
    // This works on the count already cut for the source, so the final count fits both tables.
    if (i16(destinationCell + count) > kMasterEntries)
        count = i16(kMasterEntries - destinationCell);
    for (int16_t i = 0; i < count; ++i) {
        S(6);
        mem_wr32(fp_add(to, kPaletteCellBytes * (destinationCell + i)),
                 mem_rd32(fp_add(from, kPaletteCellBytes * (sourceCell + i))));
    }
    S(7);
    if (sourceTable != 0) {
        S(8);
        pascal<API_GlobalUnlock>(sourceTable);
    }
    S(9);
    if (destinationTable != 0) {
        S(10);
        pascal<API_GlobalUnlock>(destinationTable);
    }
}

// 1098:F000 BlackOutPortPaletteRange
void BlackOutPortPaletteRange(uint32_t site, uint32_t port, int16_t first, int16_t count) {
    auto [f, S] = open_frame<FR_BlackOutPortPaletteRange>(site);
    const uint16_t table = WindowPort{port}.paletteTable();
    S(1);
    // Zeroed memory already makes the cells black, so only the flags need setting. Ten cells take
    // 40 bytes.
    const uint16_t black =
        pascal<API_GlobalAlloc>(kGmemMoveableZeroInit, uint32_t{u16(count * kPaletteCellBytes)});
    S(2);
    const uint32_t cells = pascal<API_GlobalLock>(black);
    for (int16_t i = 0; i < count; ++i) {
        S(3);
        palette_cell(cells, i).peFlags() = kPcReserved;
    }
    S(4);
    const uint32_t port_cells = pascal<API_GlobalLock>(table);
    for (int16_t i = 0; i < count; ++i) {
        S(5);
        // Only the port's table is offset by first: with first 20, cell 2 goes from byte 8 to byte
        // 88. The range is not clamped as in CopyPaletteEntries, so the caller must keep it inside
        // the table.
        mem_wr32(fp_add(port_cells, kPaletteCellBytes * (first + i)),
                 mem_rd32(fp_add(cells, kPaletteCellBytes * i)));
    }
    S(6);
    pascal<API_GlobalUnlock>(table);
    S(7);
    pascal<API_GlobalUnlock>(black);
    S(8);
    // The block is handed over by handle, starting at its cell 0, so it can be freed only after
    // this call.
    call<SetGodPaletteFromHandle>(black, 0, first, count);
    S(9);
    pascal<API_GlobalFree>(black);
}

// 1098:F3C0 InitPortPalette
void InitPortPalette(uint32_t site, uint32_t port) {
    auto [f, S] = open_frame<FR_InitPortPalette>(site);
    S(1);
    // GR_DialogOpen stores g_hGodPalette in this field right after this call, so the order there
    // matters.
    WindowPort{port}.palette() = 0;
}

// 1098:F340 GetPaletteStub
uint16_t GetPaletteStub(uint32_t site) {
    auto [f, S] = open_frame<FR_GetPaletteStub>(site);
    S(1);
    return ax(uint16_t{0});
}

// 1098:F300 GetGamePaletteHandle
uint16_t GetGamePaletteHandle(uint32_t site, int16_t /*unused1*/, int16_t /*unused2*/) {
    auto [f, S] = open_frame<FR_GetGamePaletteHandle>(site);
    S(1);
    return ax(g_hGodPalette);
}

// 1098:F240 GetCachedGamePalette
uint16_t GetCachedGamePalette(uint32_t site) {
    auto [f, S] = open_frame<FR_GetCachedGamePalette>(site);
    S(1);
    // Zero marks an empty cache. Once filled, it keeps its handle even if g_hGodPalette changes
    // later.
    if (g_cachedGamePalette == 0) {
        S(2);
        g_cachedGamePalette = call<GetGamePaletteHandle>(0, 0);
    }
    S(3);
    return ax(g_cachedGamePalette);
}

// 1098:2687 GetWindowPortColorTable
uint16_t GetWindowPortColorTable(uint32_t site, uint32_t port) {
    auto [f, S] = open_frame<FR_GetWindowPortColorTable>(site);
    S(1);
    // This is the global handle itself, not a locked address. The table still belongs to the port,
    // and GR_DialogClose frees it.
    return ax(WindowPort{port}.paletteTable());
}
