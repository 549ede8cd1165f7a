// Picture reading into a GrPort and, on a display of 16 colours, the
// conversion of the artwork to the 16 standard colours with its files of
// converted pictures and its progress dialog. On the palette display this
// system emulates the 16-colour branches stay idle.
#include "core/gen/seg/seg002_1008.h"
#include "core/gen/seg/seg020_1098.h"
#include "core/gen/seg/seg024_10B8.h"
#include "core/gen/seg/seg025_10C0.h"
#include "core/gen/seg/seg027_10D0.h"
#include "core/gen/seg/seg031_10F0.h"
#include "core/gen/seg/seg033_1100.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/res_index.h"
#include "core/xlat.h"
#include "rt/rt_dir.h"
#include "rt/rt_int_conv.h"

using namespace gv;

namespace seg024_10B8_picread_cpp {

// 256 cells of 4 bytes each. GR_PicRead allocates a block of this size for either kind of picture,
// and fill_converted_table writes it to the last byte, so this number, kColorCells and kCellBytes
// have to change together.
constexpr uint32_t kColorTableBytes = 1024;
constexpr int16_t kColorCells = 256;
constexpr int16_t kCellBytes = 4;
// The picture drawn without dithering, and the one with two extra colours.
constexpr int16_t kUnditheredPicture = 137;
constexpr int16_t kPictureTwoExtraColors = 200;
constexpr int16_t kStandardColors = 16;
// The first cell after the 16 standard colours, which take cells 0 to 15. The two extra colours of
// picture 200 follow it in cells 17 and 18.
constexpr int16_t kKeyColorCell = 16;

// Converted-picture files.
constexpr uint32_t kConvertedHeaderBytes = 8;
// The work buffer holds the coded bytes and then the decoded ones, because decoding happens in
// place. The limit therefore has to cover the larger of the two forms.
constexpr uint32_t kDecodeCapacity = 600000;
// Added to the size of the final block. As the block is allocated zeroed and just the decoded
// bytes are copied in, these three bytes stay zero behind the pixels.
constexpr uint32_t kSpareAfterDecoded = 3;
constexpr uint32_t kSpaceKeptFree = 1000000;
// Together with kEncodeSlack this gives the encoder room for output longer than its input. For
// 64,000 bytes of pixels the buffer gets 64,000 + 500 + 5 = 64,505 bytes.
constexpr uint32_t kEncodeSlackDivisor = 128;
constexpr uint32_t kEncodeSlack = 5;
constexpr int16_t kRadix10 = 10;
// For _dos_getdiskfree drive 0 means the current drive, while 1 would mean A.
constexpr uint16_t kCurrentDrive = 0;
// A name: the prefix text, up to six digits and a sign, the suffix text.
constexpr uint16_t kNameBytes = 64;

// The start-up conversion.
constexpr uint32_t kDiskSpaceAsked = 8999999;
// The limit for both assembled messages: the local question of the start-up routine and the disk
// space text in g_messageText. The closing zero is counted in it.
constexpr uint16_t kQuestionBytes = 1024;
constexpr uint16_t kMbYesNoCancel = 0x0003;
constexpr uint16_t kMbIconInformation = 0x0040;
constexpr uint16_t kMbIconExclamation = 0x0030;
constexpr int16_t kIdYes = 6;
constexpr int16_t kIdNo = 7;
constexpr int16_t kIdCancel = 2;
constexpr int16_t kConversionTemplate = 666;
constexpr int16_t kConversionFlags = 65;
constexpr int16_t kItemCancel = 102;
constexpr int16_t kItemText = 103;
constexpr int16_t kConversionFont = 17;
constexpr uint16_t kWmSetFont = 0x0030;
constexpr uint16_t kWmPaint = 0x000F;
constexpr int16_t kSwShow = 5;
constexpr int16_t kBlackBrush = 4;
constexpr uint16_t kPmRemove = 1;
// A Windows colour value has red in the low byte and blue in the third, so this is pure blue.
constexpr uint32_t kBarColor = 0xFF0000;
constexpr int16_t kBarLeft = 50;
constexpr int16_t kBarTop = 50;
constexpr int16_t kBarRight = 250;
constexpr int16_t kBarBottom = 80;
// The value of done at which the bar reaches its full width; it divides the product in
// DrawConversionProgressBar and so must not be zero.
constexpr int16_t kBarTotal = 330;
// The bit pattern of -1 in a 16-bit word. The dialog result is converted to unsigned before the
// comparison, since a negative value widened to int would not equal 0xFFFF.
constexpr uint16_t kDialogCancelled = 0xFFFF;

// Texts of the game's data segment.
constexpr uint16_t kColorTableMemError = 0x231A;
// Reader and writer have their own prefix and suffix texts. Both pairs have to spell the same name
// for a picture number, or a file that was written is not found again.
constexpr uint16_t kReadNamePrefix = 0x233C;
constexpr uint16_t kReadNameSuffix = 0x233E;
constexpr uint16_t kWriteNamePrefix = 0x2343;
constexpr uint16_t kWriteNameSuffix = 0x2345;
constexpr uint16_t kQuestionParts[] = {0x1F5D, 0x1F8C, 0x1FBB, 0x1FEB,
                                       0x201E, 0x2046, 0x2068, 0x208B};
constexpr uint16_t kQuestionTitle = 0x20A9;
constexpr uint16_t kDiskMessageParts[] = {0x20C7, 0x20F3, 0x2122, 0x2153, 0x2189, 0x21C0,
                                          0x21FB, 0x2230, 0x2262, 0x2293, 0x22BC};
constexpr uint16_t kDiskMessageTitle = 0x22E4;

// The pictures converted at start-up, in order: first and last of each run.
struct PictureRun {
    // Both ends belong to the run: {200, 202} stands for three pictures and {5600, 5600} for one.
    int16_t first;
    int16_t last;
};
constexpr PictureRun kConvertedPictures[] = {{200, 202},   {1100, 1300}, {128, 144},   {500, 513},
                                             {400, 406},   {1013, 1015}, {5555, 5591}, {3333, 3347},
                                             {4444, 4469}, {5000, 5006}, {5600, 5600}};

// Appends the zero-terminated text at from to the one at to (both in
// emulated memory), within room bytes of to; the end of the result.
uint16_t append_text(uint32_t to, uint16_t used, uint32_t from, uint16_t room) {
    // One byte is held back for the closing zero. With room 64 and used 62, one more character
    // goes to offset 62, used becomes 63 and the loop ends, so the zero lands on offset 63. Text
    // that does not fit is cut off without notice. The caller must pass used below room, because
    // the zero is written even when nothing is appended.
    for (uint16_t i = 0; used + 1 < room; ++i) {
        const uint8_t c = mem_rd8(fp_add(from, i));
        if (c == 0) break;
        mem_wr8(fp_add(to, used), c);
        ++used;
    }
    mem_wr8(fp_add(to, used), 0);
    // The returned offset is that of the closing zero, so passing it as used in the next call
    // joins the texts without a gap.
    return used;
}

// The name of picture n's converted file: prefix, n in decimal, suffix.
template <const FrameRecord &Fr, int N>
void build_name(uint32_t name, int16_t picture, uint16_t prefix, uint16_t suffix) {
    // Uses the statement numbers N to N + 2 of the caller's frame record. The reader passes 4 and
    // goes on at 7, the writer passes 5 and goes on at 8; a further statement here would shift the
    // numbers in both.
    stmt(st(Fr, N));
    uint16_t used = append_text(name, 0, ds(prefix), kNameBytes);
    stmt(st(Fr, N + 1));
    // rt_itoa knows no limit, so the prefix must leave at least seven bytes of the name: six
    // characters for a number such as -32768 and the closing zero. The loop below then moves used
    // to that zero, where the suffix starts.
    call_c(after(st(Fr, N + 1)), rt_itoa, picture, fp_add(name, used), kRadix10);
    while (mem_rd8(fp_add(name, used)) != 0) ++used;
    stmt(st(Fr, N + 2));
    append_text(name, used, ds(suffix), kNameBytes);
}

// The free bytes of the current drive: bytes per sector x available
// clusters x sectors per cluster, in 32 bits.
template <const FrameRecord &Fr, int N>
uint32_t free_disk_bytes(uint32_t record) {
    // Takes one statement number of the caller's frame record. The record is an 8-byte block of
    // the caller that DOS fills with four words: total clusters, available clusters, sectors per
    // cluster and bytes per sector.
    stmt(st(Fr, N));
    call_c(after(st(Fr, N)), rt__dos_getdiskfree, kCurrentDrive, record);
    // The words are widened before multiplying because the product soon leaves 16 bits: 512 bytes
    // x 2,000 clusters x 8 sectors is 8,192,000.
    const uint32_t available = mem_rd16(fp_add(record, 2));
    const uint32_t per_cluster = mem_rd16(fp_add(record, 4));
    const uint32_t per_sector = mem_rd16(fp_add(record, 6));
    return per_sector * available * per_cluster;
}

// The colour table of a dithered or converted picture.
void fill_converted_table(uint32_t table, int16_t picture) {
    // Writes each of the 256 cells, so nothing of the picture's former colours remains. For
    // picture 200, cell 17 at byte offset 68 gets g_pic200Color17; for another picture the same
    // cell gets the fill colour.
    for (int16_t k = 0; k < kColorCells; ++k) {
        tick();
        uint32_t from = g_picFillColor.addr;
        if (k < kStandardColors) {
            from = g_standard16Colors[k].addr;
        } else if (k == kKeyColorCell) {
            from = g_picKeyColor16.addr;
        } else if (picture == kPictureTwoExtraColors && k == kKeyColorCell + 1) {
            from = g_pic200Color17.addr;
        } else if (picture == kPictureTwoExtraColors && k == kKeyColorCell + 2) {
            from = g_pic200Color18.addr;
        }
        mem_copy(fp_add(table, k * kCellBytes), from, kCellBytes);
    }
}

// The frame of the progress bar, drawn in black around its rectangle.
template <const FrameRecord &Fr, int N>
void frame_bar(uint32_t port, uint32_t rect) {
    // Uses two statement numbers of the caller's frame record. The rectangle is also a result: the
    // start-up routine passes its own block here and goes on using the coordinates for the bar,
    // while the message pump treats it as scratch.
    stmt(st(Fr, N));
    call_pascal(after(st(Fr, N)), API_SetRect, rect, kBarLeft, kBarTop, kBarRight, kBarBottom);
    stmt(st(Fr, N + 1));
    const uint16_t black = call_pascal(after(st(Fr, N + 1)), API_GetStockObject, kBlackBrush);
    // FrameRect draws its border inside the rectangle, one unit wide. The start-up routine shrinks
    // the rectangle by that unit, so filling the bar does not paint over the frame. The brush is a
    // stock object and needs no deletion.
    call_pascal(after(st(Fr, N + 1)), API_FrameRect, WindowPort{port}.dc().get(), rect, black);
}

}  // namespace seg024_10B8_picread_cpp

// 10B8:F200 ShouldSaveConvertedPicture
int16_t ShouldSaveConvertedPicture(uint32_t site) {
    FrameGuard f(FR_ShouldSaveConvertedPicture, site);
    using namespace seg024_10B8_picread_cpp;
    stmt(st(FR_ShouldSaveConvertedPicture, 1));
    return ax(int16_t{1});
}

// 10B8:F1C0 ReadConvertedPictureFile
uint16_t ReadConvertedPictureFile(uint32_t site, int16_t picture, uint32_t header) {
    // Returns a global block with the decoded pixels, which the caller then owns, or 0. Zero
    // covers a palette display, a file that cannot be opened or is refused, and a failed
    // allocation; GR_PicRead answers each of them by loading the GIF. The header is meaningful to
    // the caller just when the result is not 0.
    FrameGuard f(FR_ReadConvertedPictureFile, site);
    using namespace seg024_10B8_picread_cpp;
    const uint32_t name = f.local_block(-66, kNameBytes).addr;
    const Mem<uint32_t> decoded = f.local<uint32_t>(-70);
    stmt(st(FR_ReadConvertedPictureFile, 1));
    if (g_is16ColorDisplay == 0) return ax(uint16_t{0});
    stmt(st(FR_ReadConvertedPictureFile, 2));
    // The directory is changed after the drive change has succeeded. If the drive cannot be
    // selected, the file is looked for in whatever directory is current.
    if (call_c(after(st(FR_ReadConvertedPictureFile, 2)), rt__chdrive, g_startupDrive.get()) == 0) {
        stmt(st(FR_ReadConvertedPictureFile, 3));
        call_c(after(st(FR_ReadConvertedPictureFile, 3)), rt_chdir, g_startupDir.addr);
    }
    build_name<FR_ReadConvertedPictureFile, 4>(name, picture, kReadNamePrefix, kReadNameSuffix);
    stmt(st(FR_ReadConvertedPictureFile, 7));
    const int16_t hf =
        call_pascal(after(st(FR_ReadConvertedPictureFile, 7)), API__lopen, name, kOfRead);
    if (hf == kHfileError) return ax(uint16_t{0});
    stmt(st(FR_ReadConvertedPictureFile, 8));
    const int32_t got = call_pascal(after(st(FR_ReadConvertedPictureFile, 8)), API__hread, hf,
                                    header, static_cast<int32_t>(kConvertedHeaderBytes));
    // The header is width in bytes 0 and 1, height in bytes 2 and 3, and the length of the coded
    // data in bytes 4 to 7. WriteConvertedPictureFile stores the same layout.
    const uint32_t coded = mem_rd32(fp_add(header, 4));
    // The file lies outside the program: the game took its length unchecked
    // into a buffer of 600,000 bytes, and an empty file (created before the
    // directory change) as a header. A short header or a longer length is
    // refused like a file that does not open.
    stmt(st(FR_ReadConvertedPictureFile, 9));
    // The length is compared unsigned, so a value with the top bit set counts as too long. 600,000
    // is accepted and 600,001 is refused. This has to come before the read below, which takes the
    // length as its byte count.
    if (got != static_cast<int32_t>(kConvertedHeaderBytes) || coded > kDecodeCapacity) {
        call_pascal(after(st(FR_ReadConvertedPictureFile, 9)), API__lclose, hf);
        return ax(uint16_t{0});
    }
    stmt(st(FR_ReadConvertedPictureFile, 10));
    const uint16_t buffer = call_pascal(after(st(FR_ReadConvertedPictureFile, 10)), API_GlobalAlloc,
                                        kGmemMoveableZeroInit, kDecodeCapacity);
    const uint32_t bp =
        call_pascal(after(st(FR_ReadConvertedPictureFile, 10)), API_GlobalLock, buffer);
    // No work buffer: nothing is read (the game read into the null block).
    stmt(st(FR_ReadConvertedPictureFile, 11));
    if (bp == 0) {
        call_pascal(after(st(FR_ReadConvertedPictureFile, 11)), API__lclose, hf);
        return ax(uint16_t{0});
    }
    stmt(st(FR_ReadConvertedPictureFile, 12));
    call_pascal(after(st(FR_ReadConvertedPictureFile, 12)), API__hread, hf, bp,
                static_cast<int32_t>(coded));
    stmt(st(FR_ReadConvertedPictureFile, 13));
    call_pascal(after(st(FR_ReadConvertedPictureFile, 13)), API__lclose, hf);
    stmt(st(FR_ReadConvertedPictureFile, 14));
    // Decoding replaces the coded bytes in the buffer and leaves the new length in decoded, which
    // is why that local is read after the call and the pixels are then copied from bp.
    call_c(after(st(FR_ReadConvertedPictureFile, 14), FR_RLLDecode), RLLDecode, bp,
           static_cast<int32_t>(coded), decoded.addr);
    stmt(st(FR_ReadConvertedPictureFile, 15));
    const uint32_t n = decoded;
    // The pixels move to a block of their own size, so the 600,000-byte work buffer can be
    // released and the picture does not keep it occupied. If this allocation fails, block is 0,
    // the lock gives a null address, the copy is skipped and the function returns 0 after freeing
    // the buffer.
    const uint16_t block = call_pascal(after(st(FR_ReadConvertedPictureFile, 15)), API_GlobalAlloc,
                                       kGmemMoveableZeroInit, n + kSpareAfterDecoded);
    stmt(st(FR_ReadConvertedPictureFile, 16));
    const uint32_t out =
        call_pascal(after(st(FR_ReadConvertedPictureFile, 16)), API_GlobalLock, block);
    if (out != 0) {
        stmt(st(FR_ReadConvertedPictureFile, 17));
        call_pascal(after(st(FR_ReadConvertedPictureFile, 17)), API_hmemcpy, out, bp,
                    static_cast<int32_t>(n));
        call_pascal(after(st(FR_ReadConvertedPictureFile, 17)), API_GlobalUnlock, block);
    }
    stmt(st(FR_ReadConvertedPictureFile, 18));
    call_pascal(after(st(FR_ReadConvertedPictureFile, 18)), API_GlobalUnlock, buffer);
    call_pascal(after(st(FR_ReadConvertedPictureFile, 18)), API_GlobalFree, buffer);
    return ax(block);
}

// 10B8:F240 WriteConvertedPictureFile
void WriteConvertedPictureFile(uint32_t site, int16_t picture, int16_t width, int16_t height,
                               uint16_t pixels) {
    // Stores an encoded copy of the pixels under the picture's name. The pixel block stays the
    // property of the caller, which goes on to put it in the port; a failure here costs the file
    // and not the picture on hand.
    FrameGuard f(FR_WriteConvertedPictureFile, site);
    using namespace seg024_10B8_picread_cpp;
    const uint32_t name = f.local_block(-66, kNameBytes).addr;
    const uint32_t disk = f.local_block(-74, 8).addr;
    const Mem<uint32_t> size = f.local<uint32_t>(-78);
    const uint32_t header = f.local_block(-86, kConvertedHeaderBytes).addr;
    stmt(st(FR_WriteConvertedPictureFile, 1));
    call_c(after(st(FR_WriteConvertedPictureFile, 1), FR_ShouldSaveConvertedPicture),
           ShouldSaveConvertedPicture);
    const uint32_t free_bytes = free_disk_bytes<FR_WriteConvertedPictureFile, 2>(disk);
    stmt(st(FR_WriteConvertedPictureFile, 3));
    size = call_pascal(after(st(FR_WriteConvertedPictureFile, 3)), API_GlobalSize, pixels);
    stmt(st(FR_WriteConvertedPictureFile, 4));
    // The test uses the size before encoding plus a million bytes to be left over: a block of
    // 307,200 bytes needs at least 1,307,200 free. Otherwise the flag is set, and
    // PumpArtworkConversionMessages returns 1 because of it, which ends the start-up conversion.
    if (size + kSpaceKeptFree > free_bytes) {
        g_artConversionDiskFull = 1;
        return;
    }
    build_name<FR_WriteConvertedPictureFile, 5>(name, picture, kWriteNamePrefix, kWriteNameSuffix);
    stmt(st(FR_WriteConvertedPictureFile, 8));
    const uint16_t buffer =
        call_pascal(after(st(FR_WriteConvertedPictureFile, 8)), API_GlobalAlloc,
                    kGmemMoveableZeroInit, size + size / kEncodeSlackDivisor + kEncodeSlack);
    const uint32_t bp =
        call_pascal(after(st(FR_WriteConvertedPictureFile, 8)), API_GlobalLock, buffer);
    // No work buffer: nothing is written (the game copied into the null block).
    stmt(st(FR_WriteConvertedPictureFile, 9));
    if (bp == 0) return;
    stmt(st(FR_WriteConvertedPictureFile, 10));
    // The encoder works in place, so it gets a copy. Encoding the block itself would destroy the
    // pixels that the port is about to show.
    const uint32_t src =
        call_pascal(after(st(FR_WriteConvertedPictureFile, 10)), API_GlobalLock, pixels);
    call_pascal(after(st(FR_WriteConvertedPictureFile, 10)), API_hmemcpy, bp, src,
                static_cast<int32_t>(size.get()));
    stmt(st(FR_WriteConvertedPictureFile, 11));
    // size goes in as the number of raw bytes and comes back as the number of coded bytes. From
    // here on it is the length for the header and the second write, no longer the size of the
    // pixel block.
    call_c(after(st(FR_WriteConvertedPictureFile, 11), FR_RLLEncode), RLLEncode, bp, size.addr);
    stmt(st(FR_WriteConvertedPictureFile, 12));
    const int16_t hf =
        call_pascal(after(st(FR_WriteConvertedPictureFile, 12)), API__lcreat, name, int16_t{0});
    if (hf != kHfileError) {
        stmt(st(FR_WriteConvertedPictureFile, 13));
        // The header must be filled after encoding, as its last field is the coded length. The
        // width and height are kept there because the reader has no other source for the picture's
        // rectangle.
        mem_wr16(header, u16(width));
        mem_wr16(fp_add(header, 2), u16(height));
        mem_wr32(fp_add(header, 4), size);
        stmt(st(FR_WriteConvertedPictureFile, 14));
        // Both writes depend on the drive and directory changes succeeding. If one fails, the
        // handle is still closed below and the new file keeps a length of zero.
        if (call_c(after(st(FR_WriteConvertedPictureFile, 14)), rt__chdrive,
                   g_startupDrive.get()) == 0) {
            stmt(st(FR_WriteConvertedPictureFile, 15));
            if (call_c(after(st(FR_WriteConvertedPictureFile, 15)), rt_chdir, g_startupDir.addr) ==
                0) {
                stmt(st(FR_WriteConvertedPictureFile, 16));
                call_pascal(after(st(FR_WriteConvertedPictureFile, 16)), API__hwrite, hf, header,
                            static_cast<int32_t>(kConvertedHeaderBytes));
                stmt(st(FR_WriteConvertedPictureFile, 17));
                call_pascal(after(st(FR_WriteConvertedPictureFile, 17)), API__hwrite, hf, bp,
                            static_cast<int32_t>(size.get()));
            }
        }
    }
    // The work buffer is released and the pixel block unlocked whether or not the file could be
    // created; the close at the end is the one step that depends on a valid handle.
    stmt(st(FR_WriteConvertedPictureFile, 18));
    call_pascal(after(st(FR_WriteConvertedPictureFile, 18)), API_GlobalUnlock, buffer);
    call_pascal(after(st(FR_WriteConvertedPictureFile, 18)), API_GlobalFree, buffer);
    stmt(st(FR_WriteConvertedPictureFile, 19));
    call_pascal(after(st(FR_WriteConvertedPictureFile, 19)), API_GlobalUnlock, pixels);
    stmt(st(FR_WriteConvertedPictureFile, 20));
    if (hf != kHfileError)
        call_pascal(after(st(FR_WriteConvertedPictureFile, 20)), API__lclose, hf);
}

// 10B8:079D GR_PicRead
int16_t GR_PicRead(uint32_t site, int16_t picture, int16_t option, uint32_t port) {
    // Fills the port with pixels and a colour table, from the converted file if there is one and
    // otherwise from the GIF. It returns 1 when the conversion was cancelled, with the port not
    // yet opened or changed, and 0 otherwise, including the case of no memory for the table.
    FrameGuard f(FR_GR_PicRead, site);
    using namespace seg024_10B8_picread_cpp;
    const uint32_t saved_port = f.local_block(-6, 4).addr;
    const uint32_t header = f.local_block(-14, kConvertedHeaderBytes).addr;
    const RectRecord rect{f.local_block(-22, RectRecord::kSize).addr};
    const Mem<int16_t> count = f.local<int16_t>(-24);
    stmt(st(FR_GR_PicRead, 1));
    // The current port is noted first, because opening the new port comes in between and the
    // caller's port has to be current again at the end.
    call_c(after(st(FR_GR_PicRead, 1), FR_GetPort), GetPort, saved_port);
    stmt(st(FR_GR_PicRead, 2));
    uint16_t pixels = call_c(after(st(FR_GR_PicRead, 2), FR_ReadConvertedPictureFile),
                             ReadConvertedPictureFile, picture, header);
    uint16_t table = 0;
    stmt(st(FR_GR_PicRead, 3));
    // Both branches have to leave the same three things for the common end: the pixel handle, the
    // locked table and the rectangle that sizes the port. Here the rectangle comes from the file
    // header, so a header of 320 and 200 gives 0, 0, 320, 200.
    if (pixels != 0) {
        stmt(st(FR_GR_PicRead, 4));
        call_pascal(after(st(FR_GR_PicRead, 4)), API_SetRect, rect.addr, int16_t{0}, int16_t{0},
                    i16(mem_rd16(header)), i16(mem_rd16(fp_add(header, 2))));
        stmt(st(FR_GR_PicRead, 5));
        table = call_pascal(after(st(FR_GR_PicRead, 5)), API_GlobalAlloc, kGmemMoveableZeroInit,
                            kColorTableBytes);
        const uint32_t tp = call_pascal(after(st(FR_GR_PicRead, 5)), API_GlobalLock, table);
        stmt(st(FR_GR_PicRead, 6));
        // The converted file holds no colours, so its table is rebuilt by the same function that
        // filled it when the file was written. A change to that function therefore also changes
        // how existing files look.
        if (tp != 0) fill_converted_table(tp, picture);
    } else {
        stmt(st(FR_GR_PicRead, 7));
        table = call_pascal(after(st(FR_GR_PicRead, 7)), API_GlobalAlloc, kGmemMoveableZeroInit,
                            kColorTableBytes);
        stmt(st(FR_GR_PicRead, 8));
        if (table == 0) {
            // The picture number is widened without its sign for the message's 32-bit argument. At
            // this point pixels is 0, so there is no block to free before returning.
            call_c(after(st(FR_GR_PicRead, 8), FR_ShowErrorMessage), ShowErrorMessage,
                   ds(kColorTableMemError), uint32_t{u16(picture)});
            // Without a colour table the game went on to decode into a null
            // table; the port is left as it was instead.
            stmt(st(FR_GR_PicRead, 9));
            call_c(after(st(FR_GR_PicRead, 9), FR_SetCurrentPort), SetCurrentPort,
                   mem_rd32(saved_port));
            return ax(int16_t{0});
        }
        stmt(st(FR_GR_PicRead, 10));
        const uint32_t tp = call_pascal(after(st(FR_GR_PicRead, 10)), API_GlobalLock, table);
        stmt(st(FR_GR_PicRead, 11));
        pixels = call_c(after(st(FR_GR_PicRead, 11), FR_LoadGifPicture), LoadGifPicture, picture,
                        rect.addr, option, count.addr, tp);
        stmt(st(FR_GR_PicRead, 12));
        // Picture 137 keeps its own colours and pixels, and so gets no converted file from here.
        // On a palette display the condition is false as well, and the GIF's data goes to the port
        // unchanged. A failed load has no pixels to lock and is passed over.
        if (picture != kUnditheredPicture && g_is16ColorDisplay == 1 && pixels != 0) {
            stmt(st(FR_GR_PicRead, 13));
            const uint32_t pp = call_pascal(after(st(FR_GR_PicRead, 13)), API_GlobalLock, pixels);
            // Dithering gets the table as LoadGifPicture left it, so the table must not be
            // replaced before this call. The right and bottom edges serve as width and height
            // because the rectangle starts at 0, 0.
            call_c(after(st(FR_GR_PicRead, 13), FR_DitherPictureTo16Colors),
                   DitherPictureTo16Colors, pp, tp, rect.right().get(), rect.bottom().get(),
                   picture);
            call_pascal(after(st(FR_GR_PicRead, 13)), API_GlobalUnlock, pixels);
            stmt(st(FR_GR_PicRead, 14));
            // Tested before the file is written, so a cancelled conversion does not leave a partly
            // dithered picture to be loaded next time. The port has not taken over the two blocks
            // yet, so they are freed here.
            if (g_artConversionCancelled == 1) {
                stmt(st(FR_GR_PicRead, 15));
                call_pascal(after(st(FR_GR_PicRead, 15)), API_GlobalFree, pixels);
                call_pascal(after(st(FR_GR_PicRead, 15)), API_GlobalUnlock, table);
                call_pascal(after(st(FR_GR_PicRead, 15)), API_GlobalFree, table);
                return ax(int16_t{1});
            }
            stmt(st(FR_GR_PicRead, 16));
            // After dithering, the pixels refer to the cells of the converted table, so the old
            // colours are overwritten in the same block and the handle stays valid for the port.
            fill_converted_table(tp, picture);
            stmt(st(FR_GR_PicRead, 17));
            call_c(after(st(FR_GR_PicRead, 17), FR_WriteConvertedPictureFile),
                   WriteConvertedPictureFile, picture, rect.right().get(), rect.bottom().get(),
                   pixels);
        }
    }
    stmt(st(FR_GR_PicRead, 18));
    call_pascal(after(st(FR_GR_PicRead, 18)), API_GlobalUnlock, table);
    stmt(st(FR_GR_PicRead, 19));
    // The port takes its size from the rectangle, so it is opened after either branch has set it.
    // The pixel and table handles are stored afterwards, since opening prepares the port that
    // receives them.
    call_c(after(st(FR_GR_PicRead, 19), FR_GR_PortOpen), GR_PortOpen, port, rect.addr,
           g_hGodPalette.get(), uint32_t{0});
    const GrPort gp{port};
    stmt(st(FR_GR_PicRead, 20));
    gp.pixels() = pixels;
    stmt(st(FR_GR_PicRead, 21));
    // A table already in the port is freed before its handle is overwritten, as no other reference
    // to it is kept here. From the next assignments on, the port holds both blocks and this
    // function no longer frees them.
    if (gp.colorTable() != 0)
        call_pascal(after(st(FR_GR_PicRead, 21)), API_GlobalFree, gp.colorTable().get());
    stmt(st(FR_GR_PicRead, 22));
    gp.colorTable() = table;
    stmt(st(FR_GR_PicRead, 23));
    call_c(after(st(FR_GR_PicRead, 23), FR_SetCurrentPort), SetCurrentPort, mem_rd32(saved_port));
    return ax(int16_t{0});
}

// 10B8:0E00 LoadPictureToPortBitmap
int16_t LoadPictureToPortBitmap(uint32_t site, int16_t picture, int16_t option, uint32_t port) {
    FrameGuard f(FR_LoadPictureToPortBitmap, site);
    using namespace seg024_10B8_picread_cpp;
    stmt(st(FR_LoadPictureToPortBitmap, 1));
    // The reading comes first because GR_PortDataToBitmap works on the pixels and colour table
    // that GR_PicRead has put in the port. The port stays open for the caller.
    call_c(after(st(FR_LoadPictureToPortBitmap, 1), FR_GR_PicRead), GR_PicRead, picture, option,
           port);
    stmt(st(FR_LoadPictureToPortBitmap, 2));
    call_c(after(st(FR_LoadPictureToPortBitmap, 2), FR_GR_PortDataToBitmap), GR_PortDataToBitmap,
           port, int16_t{0});
    return ax(int16_t{0});
}

// 10B8:F140 PreconvertPicture
void PreconvertPicture(uint32_t site, int16_t picture) {
    // The picture is read for its side effect, the converted file, and the port is closed again at
    // once. If the file exists already, GR_PicRead takes the reading branch and does not write it
    // anew, so a conversion started again after an interruption does not dither the finished
    // pictures twice.
    FrameGuard f(FR_PreconvertPicture, site);
    using namespace seg024_10B8_picread_cpp;
    // The local port lies right below the saved DS.
    constexpr int16_t kPortAt = static_cast<int16_t>(-2 - static_cast<int32_t>(GrPort::kSize));
    const uint32_t port = f.local_block(kPortAt, GrPort::kSize).addr;
    stmt(st(FR_PreconvertPicture, 1));
    call_c(after(st(FR_PreconvertPicture, 1), FR_GR_PicRead), GR_PicRead, picture, int16_t{0},
           port);
    stmt(st(FR_PreconvertPicture, 2));
    call_c(after(st(FR_PreconvertPicture, 2), FR_GR_PortClose), GR_PortClose, port);
}

// 10B8:F040 DrawConversionProgressBar
void DrawConversionProgressBar(uint32_t site, uint32_t port, uint32_t rect, int16_t total,
                               int16_t done, uint16_t brush) {
    FrameGuard f(FR_DrawConversionProgressBar, site);
    using namespace seg024_10B8_picread_cpp;
    const RectRecord bar{f.local_block(-10, RectRecord::kSize).addr};
    const RectRecord r{rect};
    stmt(st(FR_DrawConversionProgressBar, 1));
    bar.left() = r.left();
    bar.top() = r.top();
    bar.bottom() = r.bottom();
    stmt(st(FR_DrawConversionProgressBar, 2));
    // The product is formed in 32 bits because it outgrows 16: a width of 198 at step 330 gives
    // 65,340. With left 51, right 249 and total 330, step 165 gives 198 x 165 / 330 = 99 and a
    // right edge of 150. At step 0 the bar has no width.
    bar.right() = i16(r.left() + div32(int32_t{i16(r.right() - r.left())} * done, total));
    stmt(st(FR_DrawConversionProgressBar, 3));
    // The bar is filled from its left edge at each call and not just by the new piece, so a part
    // lost when the window was covered comes back with the next step.
    call_pascal(after(st(FR_DrawConversionProgressBar, 3)), API_FillRect,
                WindowPort{port}.dc().get(), bar.addr, brush);
}

// 10B8:F080 FindGodPaletteIndexForRGB
int16_t FindGodPaletteIndexForRGB(uint32_t site, uint32_t rgb) {
    // Returns the position of the first entry whose red, green and blue all match, plus 10, so
    // results run from 10 to 245. Zero means no match and cannot be confused with a hit.
    FrameGuard f(FR_FindGodPaletteIndexForRGB, site);
    using namespace seg024_10B8_picread_cpp;
    constexpr int16_t kEntries = 236;
    constexpr int16_t kLogPaletteHeader = 4;
    stmt(st(FR_FindGodPaletteIndexForRGB, 1));
    const uint16_t block = g_hGodLogPalette;
    const uint32_t p =
        call_pascal(after(st(FR_FindGodPaletteIndexForRGB, 1)), API_GlobalLock, block);
    for (int16_t k = 0; k < kEntries; ++k) {
        stmt(st(FR_FindGodPaletteIndexForRGB, 2));
        // The entries follow a 4-byte header of version and count, so entry 3 starts at byte 16.
        // Each holds red, green, blue and a flag byte; the flag is not compared, nor is the top
        // byte of rgb. The value 0x00FF8040 matches the bytes 0x40, 0x80, 0xFF.
        const uint32_t e = fp_add(p, kLogPaletteHeader + k * kCellBytes);
        if (mem_rd8(e) == u8(rgb) && mem_rd8(fp_add(e, 1)) == u8(rgb >> 8) &&
            mem_rd8(fp_add(e, 2)) == u8(rgb >> 16)) {
            stmt(st(FR_FindGodPaletteIndexForRGB, 3));
            // Both ways out unlock the block, so the lock count is the same after the call as
            // before it.
            if (block != 0)
                call_pascal(after(st(FR_FindGodPaletteIndexForRGB, 3)), API_GlobalUnlock, block);
            return ax(i16(k + 10));
        }
    }
    stmt(st(FR_FindGodPaletteIndexForRGB, 4));
    if (block != 0)
        call_pascal(after(st(FR_FindGodPaletteIndexForRGB, 4)), API_GlobalUnlock, block);
    return ax(int16_t{0});
}

// 10B8:F180 PumpArtworkConversionMessages
int16_t PumpArtworkConversionMessages(uint32_t site, uint32_t port) {
    // Handles waiting messages between two pictures so that the dialog can repaint and its button
    // works during the long loop. It returns 1 when the conversion is to stop and 0 once the queue
    // is empty.
    FrameGuard f(FR_PumpArtworkConversionMessages, site);
    using namespace seg024_10B8_picread_cpp;
    const uint32_t rect = f.local_block(-10, RectRecord::kSize).addr;
    stmt(st(FR_PumpArtworkConversionMessages, 1));
    // Checked before any message is taken, because the disk may have filled up while the last
    // picture was written, or the dialog result may have been set by a message dispatched in an
    // earlier call.
    if (u16(g_dialogResult.get()) == kDialogCancelled || g_artConversionDiskFull != 0)
        return ax(int16_t{1});
    for (;;) {
        stmt(st(FR_PumpArtworkConversionMessages, 2));
        // The message is removed from the queue as it is fetched; without that the loop would see
        // the same one again. No window is given, so messages for the program's other windows are
        // served too.
        if (call_pascal(after(st(FR_PumpArtworkConversionMessages, 2)), API_PeekMessage, g_msg.addr,
                        uint16_t{0}, uint16_t{0}, uint16_t{0}, kPmRemove) == 0)
            return ax(int16_t{0});
        stmt(st(FR_PumpArtworkConversionMessages, 3));
        // A nonzero result means IsDialogMessage has processed the message completely, so it must
        // not be translated or dispatched again. Only the other messages take the branch below,
        // which goes straight back for the next one.
        if (call_pascal(after(st(FR_PumpArtworkConversionMessages, 3)), API_IsDialogMessage,
                        WindowPort{port}.window().get(), g_msg.addr) == 0) {
            stmt(st(FR_PumpArtworkConversionMessages, 4));
            call_pascal(after(st(FR_PumpArtworkConversionMessages, 4)), API_TranslateMessage,
                        g_msg.addr);
            stmt(st(FR_PumpArtworkConversionMessages, 5));
            call_pascal(after(st(FR_PumpArtworkConversionMessages, 5)), API_DispatchMessage,
                        g_msg.addr);
            continue;
        }
        stmt(st(FR_PumpArtworkConversionMessages, 6));
        if (u16(g_dialogResult.get()) == kDialogCancelled) return ax(int16_t{1});
        stmt(st(FR_PumpArtworkConversionMessages, 7));
        // The dialog has just painted itself, which may have erased the frame, so it is drawn
        // again on top. The blue part is left to the next call of DrawConversionProgressBar.
        if (g_msg.message() == kWmPaint) frame_bar<FR_PumpArtworkConversionMessages, 8>(port, rect);
    }
}

// 10B8:F000 ConfirmDiskSpaceForArtworkConversion
int16_t ConfirmDiskSpaceForArtworkConversion(uint32_t site) {
    // Returns 1 if the conversion may go ahead: with enough free space no question is asked, and
    // with less the player has to say yes. No and cancel give 0, cancel after calling
    // ShutdownGame.
    FrameGuard f(FR_ConfirmDiskSpaceForArtworkConversion, site);
    using namespace seg024_10B8_picread_cpp;
    const uint32_t disk = f.local_block(-10, 8).addr;
    const uint32_t free_bytes = free_disk_bytes<FR_ConfirmDiskSpaceForArtworkConversion, 1>(disk);
    stmt(st(FR_ConfirmDiskSpaceForArtworkConversion, 2));
    uint16_t used = 0;
    // The text starts as an empty string and each part is appended at the zero of the one before.
    // This happens before the space is tested, so g_messageText is overwritten even if no box
    // appears.
    mem_wr8(g_messageText.addr, 0);
    for (const uint16_t part : kDiskMessageParts) {
        tick();
        used = append_text(g_messageText.addr, used, ds(part), kQuestionBytes);
    }
    stmt(st(FR_ConfirmDiskSpaceForArtworkConversion, 3));
    // The comparison is strict: exactly 8,999,999 free bytes still bring up the question,
    // 9,000,000 do not.
    if (free_bytes > kDiskSpaceAsked) return ax(int16_t{1});
    stmt(st(FR_ConfirmDiskSpaceForArtworkConversion, 4));
    const int16_t answer = call_pascal(
        after(st(FR_ConfirmDiskSpaceForArtworkConversion, 4)), API_MessageBox, uint16_t{0},
        g_messageText.addr, ds(kDiskMessageTitle), u16(kMbYesNoCancel | kMbIconExclamation));
    stmt(st(FR_ConfirmDiskSpaceForArtworkConversion, 5));
    if (answer == kIdYes) return ax(int16_t{1});
    stmt(st(FR_ConfirmDiskSpaceForArtworkConversion, 6));
    if (answer == kIdCancel) {
        call_c(after(st(FR_ConfirmDiskSpaceForArtworkConversion, 6), FR_ShutdownGame),
               ShutdownGame);
    }
    return ax(int16_t{0});
}

// 10B8:0000 ConvertArtworkFor16ColorDisplay
void ConvertArtworkFor16ColorDisplay(uint32_t site) {
    // Asks once at start-up whether to convert the listed pictures in advance, then runs through
    // them with a progress dialog. A picture not converted here is still converted by GR_PicRead
    // when it is first needed.
    FrameGuard f(FR_ConvertArtworkFor16ColorDisplay, site);
    using namespace seg024_10B8_picread_cpp;
    const uint32_t port_out = f.local_block(-6, 4).addr;
    const uint32_t bar = f.local_block(-14, RectRecord::kSize).addr;
    const uint32_t question = f.local_block(-14 - kQuestionBytes, kQuestionBytes).addr;
    stmt(st(FR_ConvertArtworkFor16ColorDisplay, 1));
    if (g_is16ColorDisplay == 0) return;
    stmt(st(FR_ConvertArtworkFor16ColorDisplay, 2));
    const int16_t marker = call_pascal(after(st(FR_ConvertArtworkFor16ColorDisplay, 2)), API__lopen,
                                       g_szArtworkConvertedMarker.addr, kOfRead);
    stmt(st(FR_ConvertArtworkFor16ColorDisplay, 3));
    // The existence of the marker file is enough to skip the conversion; its contents are not
    // read, and the handle is closed at once.
    if (marker != kHfileError) {
        call_pascal(after(st(FR_ConvertArtworkFor16ColorDisplay, 3)), API__lclose, marker);
        return;
    }
    stmt(st(FR_ConvertArtworkFor16ColorDisplay, 4));
    uint16_t used = 0;
    mem_wr8(question, 0);
    for (const uint16_t part : kQuestionParts) {
        tick();
        used = append_text(question, used, ds(part), kQuestionBytes);
    }
    stmt(st(FR_ConvertArtworkFor16ColorDisplay, 5));
    const int16_t answer =
        call_pascal(after(st(FR_ConvertArtworkFor16ColorDisplay, 5)), API_MessageBox, uint16_t{0},
                    question, ds(kQuestionTitle), u16(kMbYesNoCancel | kMbIconInformation));
    stmt(st(FR_ConvertArtworkFor16ColorDisplay, 6));
    if (answer == kIdNo) return;
    stmt(st(FR_ConvertArtworkFor16ColorDisplay, 7));
    if (answer == kIdCancel) {
        call_c(after(st(FR_ConvertArtworkFor16ColorDisplay, 7), FR_ShutdownGame), ShutdownGame);
    } else if (answer == kIdYes) {
        stmt(st(FR_ConvertArtworkFor16ColorDisplay, 8));
        // A yes is followed by the disk space check, and the dialog opens just when that returns
        // 1. Going back here leaves nothing to clean up, since no window or global state has been
        // set yet.
        if (call_c(after(st(FR_ConvertArtworkFor16ColorDisplay, 8),
                         FR_ConfirmDiskSpaceForArtworkConversion),
                   ConfirmDiskSpaceForArtworkConversion) != 1)
            return;
    }
    stmt(st(FR_ConvertArtworkFor16ColorDisplay, 9));
    call_c(at(0x10B8'011A, FR_GR_DialogOpen), GR_DialogOpen, kConversionTemplate, kConversionFlags,
           port_out);
    // GR_DialogOpen delivers the port through port_out, so it can be read just after the call. The
    // port is the handle for all later drawing, pumping and closing; the window taken from it
    // serves to reach the dialog's items.
    const uint32_t port = mem_rd32(port_out);
    const uint16_t dialog = WindowPort{port}.window();
    stmt(st(FR_ConvertArtworkFor16ColorDisplay, 10));
    g_artConversionDialogActive = 1;
    stmt(st(FR_ConvertArtworkFor16ColorDisplay, 11));
    g_artConversionDialog = port;
    stmt(st(FR_ConvertArtworkFor16ColorDisplay, 12));
    const uint16_t text = call_pascal(after(st(FR_ConvertArtworkFor16ColorDisplay, 12)),
                                      API_GetDlgItem, dialog, kItemText);
    // The font is set before the text item is shown. The last argument, 0, asks for no immediate
    // redraw, as showing the item draws it anyway.
    call_pascal(after(st(FR_ConvertArtworkFor16ColorDisplay, 12)), API_SendMessage, text,
                kWmSetFont, g_zanFonts[kConversionFont].get(), int32_t{0});
    stmt(st(FR_ConvertArtworkFor16ColorDisplay, 13));
    call_pascal(after(st(FR_ConvertArtworkFor16ColorDisplay, 13)), API_ShowWindow, text, kSwShow);
    stmt(st(FR_ConvertArtworkFor16ColorDisplay, 14));
    const uint16_t cancel = call_pascal(after(st(FR_ConvertArtworkFor16ColorDisplay, 14)),
                                        API_GetDlgItem, dialog, kItemCancel);
    call_pascal(after(st(FR_ConvertArtworkFor16ColorDisplay, 14)), API_ShowWindow, cancel, kSwShow);
    stmt(st(FR_ConvertArtworkFor16ColorDisplay, 15));
    // Lets the dialog paint itself before the frame is drawn on it and the first lengthy picture
    // begins.
    call_c(after(st(FR_ConvertArtworkFor16ColorDisplay, 15), FR_PumpArtworkConversionMessages),
           PumpArtworkConversionMessages, port);
    stmt(st(FR_ConvertArtworkFor16ColorDisplay, 16));
    const uint16_t brush = call_pascal(after(st(FR_ConvertArtworkFor16ColorDisplay, 16)),
                                       API_CreateSolidBrush, kBarColor);
    frame_bar<FR_ConvertArtworkFor16ColorDisplay, 17>(port, bar);
    stmt(st(FR_ConvertArtworkFor16ColorDisplay, 19));
    // frame_bar has set the rectangle to 50, 50, 250, 80. Shrinking it by one on each side gives
    // 51, 51, 249, 79, the inside of the frame, and this is what the progress steps fill.
    call_pascal(after(st(FR_ConvertArtworkFor16ColorDisplay, 19)), API_InflateRect, bar,
                int16_t{-1}, int16_t{-1});
    int16_t done = 0;
    bool stop = false;
    for (const PictureRun &run : kConvertedPictures) {
        for (int16_t n = run.first; n <= run.last && !stop; ++n) {
            stmt(st(FR_ConvertArtworkFor16ColorDisplay, 20));
            call_c(after(st(FR_ConvertArtworkFor16ColorDisplay, 20), FR_PreconvertPicture),
                   PreconvertPicture, n);
            done = i16(done + 1);
            stmt(st(FR_ConvertArtworkFor16ColorDisplay, 21));
            // The pump runs after each picture, so the wait for a reaction to the cancel button is
            // at most the rest of the current one, unless dithering stops sooner. It comes before
            // the drawing, so a stop leaves the bar at the last completed step.
            if (call_c(after(st(FR_ConvertArtworkFor16ColorDisplay, 21),
                             FR_PumpArtworkConversionMessages),
                       PumpArtworkConversionMessages, port) == 1) {
                stop = true;
                break;
            }
            stmt(st(FR_ConvertArtworkFor16ColorDisplay, 22));
            call_c(after(st(FR_ConvertArtworkFor16ColorDisplay, 22), FR_DrawConversionProgressBar),
                   DrawConversionProgressBar, port, bar, kBarTotal, done, brush);
        }
        // The break above leaves just the inner loop; this one keeps the next run from being
        // started.
        if (stop) break;
    }
    stmt(st(FR_ConvertArtworkFor16ColorDisplay, 23));
    // Reset on the normal end and after a stop alike. If the cancelled flag stayed at 1,
    // GR_PicRead would discard each picture it dithers later. The dialog's port is cleared from
    // the globals before the dialog is closed, so they do not refer to a port that is gone.
    g_artConversionCancelled = 0;
    g_artConversionDialog = 0;
    g_artConversionDialogActive = 0;
    stmt(st(FR_ConvertArtworkFor16ColorDisplay, 24));
    call_c(after(st(FR_ConvertArtworkFor16ColorDisplay, 24), FR_GR_DialogClose), GR_DialogClose,
           port);
}
