// The master palette: colour indexes read back as RGB, ranges written and
// animated onto the device, the five-deep stack of saved copies with its
// refusals shown in the error box, brushes of a palette index, and the
// ports' palette tables copied, blacked out and pushed into the master
// palette.
#include <cstdint>
#include <string>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/kernel_global.h"
#include "platform/w16/user/user_msgbox.h"
#include "tests/fixtures/game_folder.h"
#include "tests/game/dialog_kit.h"

using namespace gv;

namespace {

// Packs a colour with red in the low byte, green above it and blue in the third, so rgb(1, 2, 3)
// is 0x00030201. The top byte stays zero, which lets the tests compare whole 32-bit words and
// notice a stray flag byte.
uint32_t rgb(uint8_t r, uint8_t g, uint8_t b) {
    return r | uint32_t{g} << 8 | uint32_t{b} << 16;
}

// The invented static colour of table entry i as a COLORREF.
uint32_t static_rgb(int i) {
    return rgb(kGameStaticColours[i][0], kGameStaticColours[i][1], kGameStaticColours[i][2]);
}

// Distinct colours for source record k.
uint32_t source_rgb(int k) {
    // The casts wrap modulo 256: record 100 has red 307 - 256 = 51, green 100 and blue 560 - 512 =
    // 48. Green alone keeps 256 consecutive records apart, but k and k + 256 give the same colour.
    // No record is black: green is zero at k = 200, where red is 95. So a written entry can be
    // told from an untouched black one.
    return rgb(static_cast<uint8_t>(7 + 3 * k), static_cast<uint8_t>(200 - k),
               static_cast<uint8_t>(60 + 5 * k));
}

class PaletteStackTest : public DialogKit {
  protected:
    void SetUp() override {
        DialogKit::SetUp();
        make_master_palette();
    }
    // n 4-byte records of source_rgb(first + k), their fourth byte set (it
    // must not be taken).
    static uint32_t source(int n, int first = 0) {
        const uint32_t at = block(4u * static_cast<uint32_t>(n));
        // Were the 0xEE byte copied along, it would show up in the entry flags or in the top byte
        // of a saved copy, both of which later tests compare.
        for (int k = 0; k < n; ++k) mem_wr32(at + 4u * k, source_rgb(first + k) | 0xEE000000u);
        return at;
    }
    static uint32_t index_rgb(int index) {
        return call_c(kSite, GetColorIndexRGB, static_cast<int16_t>(index));
    }
    // The handle is looked up again on each call, so the result follows g_hGodPalette when a test
    // has made or initialised the palette anew.
    static const GdiObject *master() { return w16_obj_kind(g_hGodPalette, kGdiPalette); }
};

// The cases sit on both sides of the borders between the three index ranges: 0 to 9 static, 10 to
// 245 master entries 0 to 235, and 246 to 255 static again.
TEST_F(PaletteStackTest, IndexesReadTheStaticColoursAndTheMasterPalette) {
    struct Case {
        int16_t index;
        uint32_t want;
    };
    // A fresh master palette is black; the static colours come from the
    // game's table, records 10 to 19 standing for indexes 246 to 255.
    const Case fresh[] = {{0, static_rgb(0)},    {9, static_rgb(9)},   {10, 0}, {128, 0}, {245, 0},
                          {246, static_rgb(10)}, {255, static_rgb(19)}};
    for (const Case &c : fresh) EXPECT_EQ(index_rgb(c.index), c.want) << c.index;
    // The 32-bit result comes back with its high word in DX, here the blue byte of index 255, the
    // last case of the loop. Another emulated call placed between the loop and this check could
    // overwrite the register.
    EXPECT_EQ(cpu.dx, static_rgb(19) >> 16);

    // The arguments after the records are the first record, the count and the first entry. Entry k
    // is colour index 10 + k, so 236 entries fill indexes 10 to 245 and leave the static colours
    // on either side alone.
    call_c(kSite, SetGodPaletteEntries, source(236), 0, 236, 0);
    const Case written[] = {{10, source_rgb(0)},
                            {11, source_rgb(1)},
                            {245, source_rgb(235)},
                            {246, static_rgb(10)},
                            {9, static_rgb(9)}};
    for (const Case &c : written) EXPECT_EQ(index_rgb(c.index), c.want) << c.index;
    // The entries are animatable and on the device at once.
    for (int k : {0, 117, 235}) {
        EXPECT_EQ(master()->palette.entries[k].flags, kPcReserved) << k;
        EXPECT_EQ(w16_phys_rgb(static_cast<uint8_t>(10 + k)), source_rgb(k)) << k;
    }
}

// The count is cut to 236 minus the first entry when it is larger: 20 from entry 230 becomes 6,
// and 5 from entry 240 becomes -4, which writes nothing.
TEST_F(PaletteStackTest, AWriteBeyondTheLastEntryIsCutAndTheCountArgumentChanged) {
    call_c(kSite, SetGodPaletteEntries, source(236, 100), 0, 236, 0);
    struct Case {
        int16_t source_start, count, first;
        int16_t want_count;  // the count argument as the call left it
        int16_t written;     // entries written from first on
    };
    const Case cases[] = {
        {0, 20, 230, 6, 6},  // entries 230 to 235 from records 0 to 5
        {3, 1, 235, 1, 1},   // the last entry alone
        {0, 5, 236, 0, 0},   // past the end: nothing written
        {0, 5, 240, -4, 0},  // further past: a negative count, nothing written
        {2, 4, 0, 4, 4},     // inside: unchanged
    };
    for (const Case &c : cases) {
        // Each case starts from records 100 onwards, so entries written by the case before cannot
        // pass for this one's.
        call_c(kSite, SetGodPaletteEntries, source(236, 100), 0, 236, 0);
        // The stack pointer is taken before the arguments are pushed. The first entry then lands
        // at sp - 2 and the count at sp - 4. The slot has to be read before index_rgb makes
        // further calls, which reuse the same stack.
        const uint16_t sp = cpu.sp;
        call_c(kSite, SetGodPaletteEntries, source(40), c.source_start, c.count, c.first);
        // The count's slot: the fourth word of the arguments, pushed last first.
        EXPECT_EQ(
            static_cast<int16_t>(mem_rd16(vm_addr(kSelDgroup, static_cast<uint16_t>(sp - 4)))),
            c.want_count)
            << c.first;
        for (int k = 0; k < 236; ++k) {
            // For first 230 and 6 written, entries 230 to 235 must hold records 0 to 5 and entry
            // 229 still record 329. Where nothing is written the range is empty, even with a first
            // entry past the end.
            const bool written = k >= c.first && k < c.first + c.written;
            const uint32_t want =
                written ? source_rgb(c.source_start + k - c.first) : source_rgb(100 + k);
            ASSERT_EQ(index_rgb(10 + k), want) << "first " << c.first << " entry " << k;
            ASSERT_EQ(w16_phys_rgb(static_cast<uint8_t>(10 + k)), want) << c.first << " " << k;
        }
    }
}

TEST_F(PaletteStackTest, APopBringsThePushedColoursBackOnTheDevice) {
    call_c(kSite, SetGodPaletteEntries, source(236), 0, 236, 0);
    EXPECT_EQ(call_c(kSite, PushPalette), 0);
    EXPECT_EQ(g_paletteStackDepth, 1);
    call_c(kSite, SetGodPaletteEntries, source(236, 50), 0, 236, 0);
    // Shows that the second set of colours did reach the device; otherwise the checks after the
    // pop would hold even if the pop did nothing.
    ASSERT_EQ(w16_phys_rgb(10), source_rgb(50));
    EXPECT_EQ(call_c(kSite, PopPalette), 0);
    EXPECT_EQ(g_paletteStackDepth, 0);
    for (int k = 0; k < 236; ++k) {
        ASSERT_EQ(index_rgb(10 + k), source_rgb(k)) << k;
        ASSERT_EQ(w16_phys_rgb(static_cast<uint8_t>(10 + k)), source_rgb(k)) << k;
        // The entries must come back animatable too, not just with the right colours.
        ASSERT_EQ(master()->palette.entries[k].flags, kPcReserved) << k;
    }
    EXPECT_TRUE(boxes().empty());
}

TEST_F(PaletteStackTest, TheSixthPushAndAPopOfNothingAreRefusedWithTheirMessages) {
    for (int i = 1; i <= 5; ++i) {
        // Each level is saved with its records shifted by i, so entry 0 holds source_rgb(i) and
        // tells which copy a later pop brought back.
        call_c(kSite, SetGodPaletteEntries, source(236, i), 0, 236, 0);
        ASSERT_EQ(call_c(kSite, PushPalette), 0) << i;
    }
    // The five handles are kept to show that the refused push neither replaces nor moves a saved
    // copy.
    const uint16_t saved[5] = {g_paletteStack[0], g_paletteStack[1], g_paletteStack[2],
                               g_paletteStack[3], g_paletteStack[4]};
    EXPECT_EQ(call_c(kSite, PushPalette), 1);
    EXPECT_EQ(g_paletteStackDepth, 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(g_paletteStack[i], saved[i]) << i;
    // The text after its style character, with the exclamation icon and the
    // game's caption.
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, facts().str("dialogs.palette_stack_full").substr(1));
    EXPECT_EQ(boxes()[0].icon, MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes()[0].caption, facts().str("dialogs.error_caption"));

    // The pops come back in reverse order of the pushes.
    for (int i = 5; i >= 1; --i) {
        // Overwriting with records from 99 on before each pop means the expected colour can only
        // come from the saved copy.
        call_c(kSite, SetGodPaletteEntries, source(236, 99), 0, 236, 0);
        ASSERT_EQ(call_c(kSite, PopPalette), 0) << i;
        EXPECT_EQ(index_rgb(10), source_rgb(i)) << i;
    }
    EXPECT_EQ(call_c(kSite, PopPalette), 1);
    EXPECT_EQ(g_paletteStackDepth, 0);
    // The boxes add up over the test, so the refused push is still at 0 and the refused pop is at
    // 1.
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[1].text, facts().str("dialogs.palette_stack_empty").substr(1));
    EXPECT_EQ(boxes()[1].icon, MB_ICONQUESTION);
    EXPECT_EQ(boxes()[1].caption, facts().str("dialogs.error_caption"));
}

TEST_F(PaletteStackTest, APushWithoutMemoryIsRefusedWithItsMessage) {
    // Global memory runs out: every selector of the emulated machine taken.
    int blocks = 0;
    while (w16_GlobalAlloc(0x42, 16) != 0) ASSERT_LT(++blocks, 100000);
    EXPECT_EQ(call_c(kSite, PushPalette), 1);
    // A push that fails must not raise the depth, or a later pop would take a slot that holds no
    // copy.
    EXPECT_EQ(g_paletteStackDepth, 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, facts().str("dialogs.palette_no_memory").substr(1));
    EXPECT_EQ(boxes()[0].icon, MB_ICONHAND);
    EXPECT_EQ(boxes()[0].caption, facts().str("dialogs.error_caption"));
}

TEST_F(PaletteStackTest, BrushesPaintThePaletteIndexOnlyOnAPaletteDevice) {
    add_shell_doubles();
    call_c(kSite, SetGodPaletteEntries, source(236), 0, 236, 0);
    struct Case {
        int16_t no_palette;
        int16_t index;
        bool pattern;
    };
    // A pattern brush is expected for indexes 10 to 245 unless the flag is 1; the value 2 still
    // counts as a palette device. The static indexes 9 and 246 get a solid brush even with a
    // palette.
    const Case cases[] = {{0, 10, true},  {0, 245, true},  {0, 9, false}, {0, 246, false},
                          {1, 10, false}, {1, 128, false}, {2, 128, true}};
    for (const Case &c : cases) {
        g_noPaletteDevice = c.no_palette;
        const uint16_t brush = call_c(kSite, CreateBrushForColorIndex, c.index);
        const GdiObject *b = w16_obj_kind(brush, kGdiBrush);
        ASSERT_NE(b, nullptr) << c.index;
        if (c.pattern) {
            EXPECT_EQ(b->brush.style, kBsPattern) << c.index;
            // The pattern's bytes are the palette index itself, so the brush refers to the entry
            // and not to a fixed RGB value.
            for (uint8_t v : b->brush.pattern) ASSERT_EQ(v, c.index) << c.index;
        } else {
            EXPECT_EQ(b->brush.style, kBsSolid) << c.index;
            EXPECT_EQ(b->brush.colour, index_rgb(c.index)) << c.index;
        }
    }
}

TEST_F(PaletteStackTest, WithoutAPaletteDeviceEntriesAndSavedCopiesCarryNoFlags) {
    g_noPaletteDevice = 1;
    // SetUp made the palette before the flag was set, so it is initialised again here with the
    // flag in force.
    call_c(kSite, InitGodPalette);
    call_c(kSite, SetGodPaletteEntries, source(236), 0, 236, 0);
    ASSERT_EQ(call_c(kSite, PushPalette), 0);
    // A stack slot holds a global memory handle, which is locked to read the copy as 4-byte
    // entries. Comparing whole words also proves that the flag byte is zero.
    const uint32_t copy = w16_GlobalLock(g_paletteStack[0]);
    for (int k = 0; k < 236; ++k) {
        ASSERT_EQ(master()->palette.entries[k].flags, 0) << k;
        ASSERT_EQ(mem_rd32(copy + 4u * k), source_rgb(k)) << k;
    }
}

TEST_F(PaletteStackTest, TableCopiesStopAtTheLastCellOfEitherTable) {
    struct Case {
        int16_t source_cell, destination_cell, count;
        int copied;  // cells copied from source_cell to destination_cell on
    };
    // The cells copied are the smallest of the count, 236 minus the source cell and 236 minus the
    // destination cell. From 232 to 230 with count 10 that is min(10, 4, 6) = 4.
    const Case cases[] = {
        {230, 0, 20, 6}, {0, 233, 10, 3}, {232, 230, 10, 4}, {5, 7, 0, 0}, {0, 0, 236, 236}};
    for (const Case &c : cases) {
        // 944 bytes are 236 cells of 4 bytes, so a copy running past the last cell would leave the
        // block.
        const uint16_t from = w16_GlobalAlloc(0x42, 944);
        const uint16_t to = w16_GlobalAlloc(0x42, 944);
        const uint32_t f = w16_GlobalLock(from);
        const uint32_t t = w16_GlobalLock(to);
        for (int k = 0; k < 236; ++k) {
            // The source cells carry 1 in their fourth byte and the destination a filler with 0
            // there, so the comparison shows that whole cells are copied, flag byte included.
            mem_wr32(f + 4u * k, 0x01000000u | source_rgb(k));
            mem_wr32(t + 4u * k, 0x00ABCDEFu);
        }
        call_c(kSite, CopyPaletteEntries, from, c.source_cell, to, c.destination_cell, c.count);
        for (int k = 0; k < 236; ++k) {
            const int n = k - c.destination_cell;
            const bool copied = n >= 0 && n < c.copied;
            ASSERT_EQ(mem_rd32(t + 4u * k),
                      copied ? 0x01000000u | source_rgb(c.source_cell + n) : 0x00ABCDEFu)
                << c.source_cell << " " << c.destination_cell << " cell " << k;
        }
    }
}

TEST_F(PaletteStackTest, ABlackOutDarkensThePortTableAndTheMasterEntries) {
    call_c(kSite, SetGodPaletteEntries, source(236), 0, 236, 0);
    const uint32_t port = block(WindowPort::kSize);
    const uint16_t table = w16_GlobalAlloc(0x42, 944);
    WindowPort{port}.paletteTable() = table;
    const uint32_t cells = w16_GlobalLock(table);
    for (int k = 0; k < 236; ++k) mem_wr32(cells + 4u * k, source_rgb(k));
    call_c(kSite, BlackOutPortPaletteRange, port, 40, 3);
    // Two cells on each side of 40 to 42 are checked as well, so a range that starts early or runs
    // long is caught. A blacked-out cell keeps 1 in its fourth byte.
    for (int k = 38; k < 45; ++k) {
        const bool black = k >= 40 && k < 43;
        EXPECT_EQ(mem_rd32(cells + 4u * k), black ? 0x01000000u : source_rgb(k)) << k;
        EXPECT_EQ(index_rgb(10 + k), black ? 0u : source_rgb(k)) << k;
        EXPECT_EQ(w16_phys_rgb(static_cast<uint8_t>(10 + k)), black ? 0u : source_rgb(k)) << k;
    }
}

TEST_F(PaletteStackTest, AnOffScreenPortsColourTableGoesToTheSameMasterEntries) {
    const uint32_t window_port = block(WindowPort::kSize);
    const uint32_t grport = block(GrPort::kSize);
    const uint16_t table = w16_GlobalAlloc(0x42, 1024);
    GrPort{grport}.colorTable() = table;
    const uint32_t cells = w16_GlobalLock(table);
    // The colour table has 256 cells but the master palette only 236 entries. Cell k goes to entry
    // k, so cells 236 to 255 have nowhere to go and a count of 20 from 230 ends at 235.
    for (int k = 0; k < 256; ++k) mem_wr32(cells + 4u * k, source_rgb(k));
    struct Case {
        int16_t first, count;
        int last;  // the last entry written
    };
    const Case cases[] = {{20, 5, 24}, {230, 20, 235}};
    for (const Case &c : cases) {
        // Made anew for each case, so entries outside the range read as black.
        make_master_palette();
        call_c(kSite, AnimatePaletteFromGrPort, window_port, grport, c.first, c.count);
        // The call also leaves the master palette's handle in the window port.
        EXPECT_EQ(WindowPort{window_port}.palette(), g_hGodPalette);
        for (int k = c.first - 1; k < 236 && k <= c.last + 1; ++k) {
            const bool written = k >= c.first && k <= c.last;
            EXPECT_EQ(w16_phys_rgb(static_cast<uint8_t>(10 + k)), written ? source_rgb(k) : 0u)
                << c.first << " " << k;
        }
    }
}

// The first entry and the count reach the palette as bytes: only their low
// bytes are read, whatever the words that carry them hold above.
TEST_F(PaletteStackTest, APortsColourTableIsAnimatedFromTheLowBytesOfFirstAndCount) {
    const uint32_t window_port = block(WindowPort::kSize);
    const uint32_t grport = block(GrPort::kSize);
    const uint16_t table = w16_GlobalAlloc(0x42, 1024);
    GrPort{grport}.colorTable() = table;
    const uint32_t cells = w16_GlobalLock(table);
    for (int k = 0; k < 256; ++k) mem_wr32(cells + 4u * k, source_rgb(k));
    struct Case {
        bool from_grport;  // through AnimatePaletteFromGrPort, else AnimatePortPalette
        uint16_t first, count;
        int from, to;  // the entries written
    };
    // 0x0114 and 0x0205 give first 20 and count 5, entries 20 to 24. 0x00E6 and 0x7F0A give 230
    // and 10, which is then cut at entry 235.
    const Case cases[] = {{true, 0x0114, 0x0205, 20, 24},
                          {false, 0xFF14, 0x0103, 20, 22},
                          {true, 0x00E6, 0x7F0A, 230, 235}};
    for (const Case &c : cases) {
        make_master_palette();
        // One call finds the table through the off-screen port, the other is handed its handle
        // directly; both must reduce the arguments in the same way.
        if (c.from_grport)
            call_c(kSite, AnimatePaletteFromGrPort, window_port, grport,
                   static_cast<int16_t>(c.first), static_cast<int16_t>(c.count));
        else
            call_c(kSite, AnimatePortPalette, window_port, table, static_cast<int16_t>(c.first),
                   static_cast<int16_t>(c.count));
        for (int k = 0; k < 236; ++k) {
            const bool written = k >= c.from && k <= c.to;
            ASSERT_EQ(w16_phys_rgb(static_cast<uint8_t>(10 + k)), written ? source_rgb(k) : 0u)
                << c.first << " " << c.count << " entry " << k;
        }
    }
}

}  // namespace
