// The master ("god") palette: the 236 animatable entries every game window
// shares (colour indexes 10 to 245), the stack of saved copies that screens
// changing the colours push and pop, and colour indexes turned into RGB.
#include "core/gen/seg/seg019_1090.h"
#include "core/gen/seg/seg020_1098.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/palette_layout.h"
#include "core/win16_defs.h"
#include "core/xlat.h"

using namespace gv;

namespace {

// The messages of the palette stack (their first character picks the box).
constexpr uint16_t kDsStackFull = 0x1D97;
constexpr uint16_t kDsStackNoMemory = 0x1DAE;
constexpr uint16_t kDsStackEmpty = 0x1DF3;

// The flags byte of an entry written into the master palette.
uint8_t entry_flags() {
    // AnimatePalette changes only entries that carry the reserved flag, so on a palette device
    // each master entry needs it. With g_noPaletteDevice set, the flags byte is 0 and the entries
    // are plain colours.
    return g_noPaletteDevice != 0 ? 0 : kPcReserved;
}

}  // namespace

// 1090:F080 InitGodPalette
void InitGodPalette(uint32_t site) {
    FrameGuard f(FR_InitGodPalette, site);
    stmt(st(FR_InitGodPalette, 1));
    // This block stays allocated after the routine ends, because it is the readable copy of the
    // master colours: SetGodPaletteEntries writes it, while PushPalette and GetColorIndexRGB read
    // it. The memory is moveable, so each of them locks it again and must not keep the address.
    g_hGodLogPalette = call_pascal(after(st(FR_InitGodPalette, 1)), API_GlobalAlloc,
                                   kGmemMoveableZeroInit, kLogPaletteBytes);
    stmt(st(FR_InitGodPalette, 2));
    const uint32_t block =
        call_pascal(after(st(FR_InitGodPalette, 2)), API_GlobalLock, g_hGodLogPalette.get());
    stmt(st(FR_InitGodPalette, 3));
    // The block is laid out as a LOGPALETTE: the version word at offset 0, the entry count at
    // offset 2, then the colour cells. CreatePalette takes the number of entries from that count.
    mem_wr16(block, kLogPaletteVersion);
    stmt(st(FR_InitGodPalette, 4));
    mem_wr16(fp_add(block, 2), kMasterEntries);
    for (int16_t i = 0; i < kMasterEntries; ++i) {
        stmt(st(FR_InitGodPalette, 5));
        // Cells are four bytes, red, green, blue and flags, and follow the four header bytes.
        // Entry 2, for example, starts at 4 + 4 * 2 = 12. All entries start out black.
        const uint32_t e = fp_add(block, kLogPaletteHeaderBytes + kPaletteCellBytes * i);
        mem_wr8(e, 0);
        mem_wr8(fp_add(e, 1), 0);
        mem_wr8(fp_add(e, 2), 0);
        mem_wr8(fp_add(e, 3), entry_flags());
    }
    stmt(st(FR_InitGodPalette, 6));
    // A palette left from an earlier call is deleted before its handle is overwritten; afterwards
    // nothing would refer to it any more.
    if (g_hGodPalette != 0) {
        stmt(st(FR_InitGodPalette, 7));
        call_pascal(after(st(FR_InitGodPalette, 7)), API_DeleteObject, g_hGodPalette.get());
    }
    stmt(st(FR_InitGodPalette, 8));
    // CreatePalette copies the entries, so the block can be unlocked straight after. From then on
    // a change in the block reaches the GDI palette only through the AnimatePalette call in
    // SetGodPaletteEntries.
    g_hGodPalette = call_pascal(after(st(FR_InitGodPalette, 8)), API_CreatePalette, block);
    stmt(st(FR_InitGodPalette, 9));
    call_pascal(after(st(FR_InitGodPalette, 9)), API_GlobalUnlock, g_hGodLogPalette.get());
}

// 1090:F000 FreeGodPalette
void FreeGodPalette(uint32_t site) {
    FrameGuard f(FR_FreeGodPalette, site);
    stmt(st(FR_FreeGodPalette, 1));
    // The memory block and the GDI palette are separate objects, so each is released with its own
    // call.
    if (g_hGodLogPalette != 0) {
        stmt(st(FR_FreeGodPalette, 2));
        call_pascal(after(st(FR_FreeGodPalette, 2)), API_GlobalFree, g_hGodLogPalette.get());
    }
    stmt(st(FR_FreeGodPalette, 3));
    call_pascal(after(st(FR_FreeGodPalette, 3)), API_DeleteObject, g_hGodPalette.get());
}

// 1090:0376 SetGodPaletteEntries
void SetGodPaletteEntries(uint32_t site, uint32_t entries, int16_t sourceStart, int16_t /*count*/,
                          int16_t first) {
    // The colours go into the memory block first and from there to the GDI palette, which keeps
    // the two in step. The first parameter counts master entries from 0, not colour indexes:
    // colour index 10 is entry 0.
    FrameGuard f(FR_SetGodPaletteEntries, site);
    // The count is clamped in its own argument slot, where the caller's frame
    // and the entry probe read it.
    const Mem<int16_t> n = f.arg_ref<int16_t>(6);
    stmt(st(FR_SetGodPaletteEntries, 1));
    const uint32_t block =
        call_pascal(after(st(FR_SetGodPaletteEntries, 1)), API_GlobalLock, g_hGodLogPalette.get());
    stmt(st(FR_SetGodPaletteEntries, 2));
    // Only the upper end is clamped, so first must not be negative. With first 230 and a count of
    // 10, 240 exceeds 236 and the count becomes 6. If first is 236 or more, the count drops to
    // zero or below and the loop copies nothing.
    if (i16(first + n) > kMasterEntries) {
        stmt(st(FR_SetGodPaletteEntries, 3));
        n = i16(kMasterEntries - first);
    }
    const uint32_t cells = fp_add(block, kLogPaletteHeaderBytes);
    for (int16_t i = 0; i < n; ++i) {
        stmt(st(FR_SetGodPaletteEntries, 4));
        // The source is a bare array of cells without a LOGPALETTE header, and sourceStart is
        // independent of first: source cell 5 may land in master entry 0.
        const uint32_t from = fp_add(entries, kPaletteCellBytes * (sourceStart + i));
        const uint32_t to = fp_add(cells, kPaletteCellBytes * (first + i));
        mem_wr8(to, mem_rd8(from));
        mem_wr8(fp_add(to, 1), mem_rd8(fp_add(from, 1)));
        mem_wr8(fp_add(to, 2), mem_rd8(fp_add(from, 2)));
        // The flags byte of the source is ignored and set afresh, so callers need not prepare it.
        mem_wr8(fp_add(to, 3), entry_flags());
    }
    // The whole master palette goes to the device, whatever range changed.
    stmt(st(FR_SetGodPaletteEntries, 5));
    // AnimatePalette reads the cells from the locked block, so the unlock has to come after it.
    // The pointer passed is the one past the header, since the call expects bare entries.
    call_pascal(after(st(FR_SetGodPaletteEntries, 5)), API_AnimatePalette, g_hGodPalette.get(), 0,
                kMasterEntries, cells);
    stmt(st(FR_SetGodPaletteEntries, 6));
    if (g_hGodLogPalette != 0) {
        stmt(st(FR_SetGodPaletteEntries, 7));
        call_pascal(after(st(FR_SetGodPaletteEntries, 7)), API_GlobalUnlock,
                    g_hGodLogPalette.get());
    }
}

// 1090:F0C0 SetGodPaletteFromHandle
void SetGodPaletteFromHandle(uint32_t site, uint16_t entries, int16_t sourceStart, int16_t first,
                             int16_t count) {
    FrameGuard f(FR_SetGodPaletteFromHandle, site);
    stmt(st(FR_SetGodPaletteFromHandle, 1));
    const uint32_t block =
        call_pascal(after(st(FR_SetGodPaletteFromHandle, 1)), API_GlobalLock, entries);
    stmt(st(FR_SetGodPaletteFromHandle, 2));
    // The last two arguments change places here: this routine takes first before count,
    // SetGodPaletteEntries takes count before first.
    call_c(after(st(FR_SetGodPaletteFromHandle, 2), FR_SetGodPaletteEntries), SetGodPaletteEntries,
           block, sourceStart, count, first);
    stmt(st(FR_SetGodPaletteFromHandle, 3));
    if (entries != 0) {
        stmt(st(FR_SetGodPaletteFromHandle, 4));
        call_pascal(after(st(FR_SetGodPaletteFromHandle, 4)), API_GlobalUnlock, entries);
    }
}

// 1090:015E PushPalette
int16_t PushPalette(uint32_t site) {
    FrameGuard f(FR_PushPalette, site);
    stmt(st(FR_PushPalette, 1));
    // The depth is both the number of saved copies and the index of the next free slot, so a depth
    // equal to the slot count means no slot is left. The call then returns 1 and saves nothing.
    if (g_paletteStackDepth == kPaletteStackSlots) {
        stmt(st(FR_PushPalette, 2));
        call_c(after(st(FR_PushPalette, 2), FR_ShowErrorMessage), ShowErrorMessage,
               ds(kDsStackFull), g_paletteStackDepth.get());
        return ax(int16_t{1});
    }
    stmt(st(FR_PushPalette, 3));
    const int16_t depth = g_paletteStackDepth;
    g_paletteStack[depth] = call_pascal(after(st(FR_PushPalette, 3)), API_GlobalAlloc,
                                        kGmemMoveableZeroInit, kPaletteCopyBytes);
    stmt(st(FR_PushPalette, 4));
    // On this path the depth has not been raised, so the stack is as before. A caller that gets 1
    // must not make the matching PopPalette call, which would take an older copy.
    if (g_paletteStack[depth] == 0) {
        stmt(st(FR_PushPalette, 5));
        call_c(after(st(FR_PushPalette, 5), FR_ShowErrorMessage), ShowErrorMessage,
               ds(kDsStackNoMemory), g_paletteStackDepth.get());
        return ax(int16_t{1});
    }
    stmt(st(FR_PushPalette, 6));
    const uint32_t copy =
        call_pascal(after(st(FR_PushPalette, 6)), API_GlobalLock, g_paletteStack[depth].get());
    stmt(st(FR_PushPalette, 7));
    const uint32_t master =
        call_pascal(after(st(FR_PushPalette, 7)), API_GlobalLock, g_hGodLogPalette.get());
    const uint32_t cells = fp_add(master, kLogPaletteHeaderBytes);
    for (int16_t i = 0; i < kMasterEntries; ++i) {
        stmt(st(FR_PushPalette, 8));
        // The copy holds cells only, without the header, which lets PopPalette hand it directly to
        // SetGodPaletteEntries.
        const uint32_t from = fp_add(cells, kPaletteCellBytes * i);
        const uint32_t to = fp_add(copy, kPaletteCellBytes * i);
        mem_wr8(to, mem_rd8(from));
        mem_wr8(fp_add(to, 1), mem_rd8(fp_add(from, 1)));
        mem_wr8(fp_add(to, 2), mem_rd8(fp_add(from, 2)));
        mem_wr8(fp_add(to, 3), g_noPaletteDevice != 0 ? 0 : mem_rd8(fp_add(from, 3)));
    }
    stmt(st(FR_PushPalette, 9));
    if (g_paletteStack[depth] != 0) {
        stmt(st(FR_PushPalette, 10));
        call_pascal(after(st(FR_PushPalette, 10)), API_GlobalUnlock, g_paletteStack[depth].get());
    }
    stmt(st(FR_PushPalette, 11));
    if (g_hGodLogPalette != 0) {
        stmt(st(FR_PushPalette, 12));
        call_pascal(after(st(FR_PushPalette, 12)), API_GlobalUnlock, g_hGodLogPalette.get());
    }
    stmt(st(FR_PushPalette, 13));
    // The depth goes up only once the copy is complete. Pushing leaves the master colours as they
    // are.
    ++g_paletteStackDepth;
    return ax(int16_t{0});
}

// 1090:02D2 PopPalette
int16_t PopPalette(uint32_t site) {
    FrameGuard f(FR_PopPalette, site);
    stmt(st(FR_PopPalette, 1));
    if (g_paletteStackDepth == 0) {
        stmt(st(FR_PopPalette, 2));
        call_c(after(st(FR_PopPalette, 2), FR_ShowErrorMessage), ShowErrorMessage,
               ds(kDsStackEmpty), g_paletteStackDepth.get());
        return ax(int16_t{1});
    }
    stmt(st(FR_PopPalette, 3));
    // The depth points one past the newest copy, so it is lowered before the slot is read: with
    // three copies saved, slot 2 is taken.
    --g_paletteStackDepth;
    const Mem<uint16_t> saved = g_paletteStack[g_paletteStackDepth];
    stmt(st(FR_PopPalette, 4));
    const uint32_t copy = call_pascal(after(st(FR_PopPalette, 4)), API_GlobalLock, saved.get());
    stmt(st(FR_PopPalette, 5));
    // Restoring all entries from 0 also animates the GDI palette, so windows using it show the old
    // colours again.
    call_c(after(st(FR_PopPalette, 5), FR_SetGodPaletteEntries), SetGodPaletteEntries, copy, 0,
           kMasterEntries, 0);
    stmt(st(FR_PopPalette, 6));
    if (saved != 0) {
        stmt(st(FR_PopPalette, 7));
        call_pascal(after(st(FR_PopPalette, 7)), API_GlobalUnlock, saved.get());
    }
    stmt(st(FR_PopPalette, 8));
    // The copy is freed only after its colours are back in the master block. The slot keeps the
    // old handle value, but the lowered depth marks it as free and the next push overwrites it.
    if (saved != 0) {
        stmt(st(FR_PopPalette, 9));
        call_pascal(after(st(FR_PopPalette, 9)), API_GlobalFree, saved.get());
    }
    return ax(int16_t{0});
}

// 1090:F040 GetColorIndexRGB
uint32_t GetColorIndexRGB(uint32_t site, int16_t index) {
    FrameGuard f(FR_GetColorIndexRGB, site);
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    stmt(st(FR_GetColorIndexRGB, 1));
    // The index must lie between 0 and 255, because the record worked out below goes into the
    // table unchecked.
    if (index < kFirstMasterIndex || index > kLastMasterIndex) {
        stmt(st(FR_GetColorIndexRGB, 2));
        // Records 0 to 9 give indexes 0 to 9, records 10 to 19 indexes 246 to 255.
        const int16_t record = index < kFirstMasterIndex ? index : i16(index - kMasterEntries);
        red = g_staticSystemColors[record][0];
        green = g_staticSystemColors[record][1];
        blue = g_staticSystemColors[record][2];
    } else {
        stmt(st(FR_GetColorIndexRGB, 3));
        const uint32_t block =
            call_pascal(after(st(FR_GetColorIndexRGB, 3)), API_GlobalLock, g_hGodLogPalette.get());
        stmt(st(FR_GetColorIndexRGB, 4));
        // Colour indexes are shifted down to master entries here: index 12 is entry 2.
        const uint32_t e =
            fp_add(block, kLogPaletteHeaderBytes + kPaletteCellBytes * (index - kFirstMasterIndex));
        red = mem_rd8(e);
        green = mem_rd8(fp_add(e, 1));
        blue = mem_rd8(fp_add(e, 2));
        stmt(st(FR_GetColorIndexRGB, 5));
        if (g_hGodLogPalette != 0) {
            stmt(st(FR_GetColorIndexRGB, 6));
            call_pascal(after(st(FR_GetColorIndexRGB, 6)), API_GlobalUnlock,
                        g_hGodLogPalette.get());
        }
    }
    stmt(st(FR_GetColorIndexRGB, 7));
    // The result has the COLORREF layout, with red in the lowest byte. Red 255, green 128 and blue
    // 0 give 0x000080FF.
    return dxax(uint32_t{red} | uint32_t{green} << 8 | uint32_t{blue} << 16);
}
