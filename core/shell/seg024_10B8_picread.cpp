// Picture reading into a GrPort and, on a display of 16 colours, the
// conversion of the artwork to the 16 standard colours with its files of
// converted pictures and its progress dialog. On the palette display this
// system emulates the 16-colour branches stay idle.
#include "core/gen/seg/saves/seg031_10F0.h"
#include "core/gen/seg/shell/seg002_1008.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg024_10B8.h"
#include "core/gen/seg/shell/seg025_10C0.h"
#include "core/gen/seg/shell/seg027_10D0.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/res_index.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_dir.h"
#include "rt/rt_int_conv.h"

using namespace gv;

namespace seg024_10B8_picread_cpp {

// 256 cells of 4 bytes each make 1024: the block GR_PicRead allocates and the amount
// fill_converted_table writes, so the three constants must change together.
constexpr uint32_t kColorTableBytes = 1024;
constexpr int16_t kColorCells = 256;
constexpr int16_t kCellBytes = 4;
// The picture drawn without dithering, and the one with two extra colours.
constexpr int16_t kUnditheredPicture = 137;
// This picture takes colours of its own in cells 17 and 18, where the other converted pictures
// have the fill colour.
constexpr int16_t kPictureTwoExtraColors = 200;
constexpr int16_t kStandardColors = 16;
constexpr int16_t kKeyColorCell = 16;

// Converted-picture files.
constexpr uint32_t kConvertedHeaderBytes = 8;
// Size of the one work buffer that holds the coded bytes and then the decoded ones, so neither may
// be longer. A file whose header gives a larger coded length is refused.
constexpr uint32_t kDecodeCapacity = 600000;
constexpr uint32_t kSpareAfterDecoded = 3;
// Reserve in bytes that must remain on the drive on top of a picture's unpacked size before its
// file is written.
constexpr uint32_t kSpaceKeptFree = 1000000;
// Packing can lengthen data that does not repeat, so the encode buffer gets one more byte per 128
// and 5 besides: 64,000 bytes of pixels get 64,000 + 500 + 5 = 64,505.
constexpr uint32_t kEncodeSlackDivisor = 128;
constexpr uint32_t kEncodeSlack = 5;
constexpr int16_t kRadix10 = 10;
constexpr uint16_t kCurrentDrive = 0;
// A name: the prefix text, up to six digits and a sign, the suffix text.
constexpr uint16_t kNameBytes = 64;

// The start-up conversion.
constexpr uint32_t kDiskSpaceAsked = 8999999;
constexpr uint16_t kQuestionBytes = 1024;
constexpr int16_t kConversionTemplate = 666;
constexpr int16_t kConversionFlags = 65;
constexpr int16_t kItemCancel = 102;
constexpr int16_t kItemText = 103;
constexpr int16_t kConversionFont = 17;
constexpr uint32_t kBarColor = 0xFF0000;
constexpr int16_t kBarLeft = 50;
constexpr int16_t kBarTop = 50;
constexpr int16_t kBarRight = 250;
constexpr int16_t kBarBottom = 80;
// Divisor of the progress bar. The runs in kConvertedPictures come to 331 numbers, and on the
// bar's inner width of 198 the last step gives 198 * 331 / 330 = 198 after truncation, just the
// full width. With one more picture the result is 199 and the fill would cover the frame, so
// adjust this value when a run changes.
constexpr int16_t kBarTotal = 330;
// The dialog result is a signed word, so it is converted with u16 before it is compared with this
// value; -1 is what matches.
constexpr uint16_t kDialogCancelled = 0xFFFF;

// Texts of the game's data segment.
constexpr uint16_t kColorTableMemError = 0x231A;
constexpr uint16_t kReadNamePrefix = 0x233C;
constexpr uint16_t kReadNameSuffix = 0x233E;
constexpr uint16_t kWriteNamePrefix = 0x2343;
constexpr uint16_t kWriteNameSuffix = 0x2345;
// Offsets of the pieces that are joined, in this order, into the one text of the start-up
// question.
constexpr uint16_t kQuestionParts[] = {0x1F5D, 0x1F8C, 0x1FBB, 0x1FEB,
                                       0x201E, 0x2046, 0x2068, 0x208B};
constexpr uint16_t kQuestionTitle = 0x20A9;
constexpr uint16_t kDiskMessageParts[] = {0x20C7, 0x20F3, 0x2122, 0x2153, 0x2189, 0x21C0,
                                          0x21FB, 0x2230, 0x2262, 0x2293, 0x22BC};
constexpr uint16_t kDiskMessageTitle = 0x22E4;

// The pictures converted at start-up, in order: first and last of each run.
struct PictureRun {
    // Both ends belong to the run, so {200, 202} is three pictures and {5600, 5600} is one.
    int16_t first;
    int16_t last;
};
constexpr PictureRun kConvertedPictures[] = {{200, 202},   {1100, 1300}, {128, 144},   {500, 513},
                                             {400, 406},   {1013, 1015}, {5555, 5591}, {3333, 3347},
                                             {4444, 4469}, {5000, 5006}, {5600, 5600}};

// Appends the zero-terminated text at from to the one at to (both in
// emulated memory), within room bytes of to; the end of the result.
uint16_t append_text(uint32_t to, uint16_t used, uint32_t from, uint16_t room) {
    // The test keeps one byte back for the terminator: with a room of 64 at most 63 characters are
    // stored, and a longer text is cut without notice.
    for (uint16_t i = 0; used + 1 < room; ++i) {
        const uint8_t c = mem_rd8(fp_add(from, i));
        if (c == 0) break;
        mem_wr8(fp_add(to, used), c);
        ++used;
    }
    // Written even when nothing was copied or the text was cut. The returned offset is that of
    // this zero, so the next call given it as used overwrites the zero and the texts join.
    mem_wr8(fp_add(to, used), 0);
    return used;
}

// The name of picture n's converted file: prefix, n in decimal, suffix.
template <const FrameRecord &Fr, int N>
void build_name(uint32_t name, int16_t picture, uint16_t prefix, uint16_t suffix) {
    // The caller's frame record and first mark come in as template arguments. Three marks are
    // used, N to N + 2, so a caller that passes 4 goes on with S(7).
    constexpr Marks<Fr> S{};
    S(N);
    uint16_t used = append_text(name, 0, ds(prefix), kNameBytes);
    S(N + 1);
    // The digits go where the prefix ended. The loop below then moves used to their terminator,
    // three places on for picture 200, so that the suffix follows directly.
    call<rt_itoa>(picture, fp_add(name, used), kRadix10);
    while (mem_rd8(fp_add(name, used)) != 0) ++used;
    S(N + 2);
    append_text(name, used, ds(suffix), kNameBytes);
}

// The free bytes of the current drive: bytes per sector x available
// clusters x sectors per cluster, in 32 bits.
template <const FrameRecord &Fr, int N>
uint32_t free_disk_bytes(uint32_t record) {
    constexpr Marks<Fr> S{};
    S(N);
    call<rt__dos_getdiskfree>(kCurrentDrive, record);
    // The record is the one DOS fills for a drive: total clusters at offset 0, which is not needed
    // here, then available clusters, sectors per cluster and bytes per sector.
    const uint32_t available = mem_rd16(fp_add(record, 2));
    const uint32_t per_cluster = mem_rd16(fp_add(record, 4));
    const uint32_t per_sector = mem_rd16(fp_add(record, 6));
    // For example 512 bytes x 40,000 clusters x 8 sectors gives 163,840,000. The factors were
    // widened from 16 bits when read, so the product is formed in 32.
    return per_sector * available * per_cluster;
}

// The colour table of a dithered or converted picture.
void fill_converted_table(uint32_t table, int16_t picture) {
    for (int16_t k = 0; k < kColorCells; ++k) {
        tick();
        // The fill colour is the default, and the cases below replace it for the low cells. It
        // stays in cells 17 to 255, or 19 to 255 for picture 200.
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
    constexpr Marks<Fr> S{};
    S(N);
    // The rectangle is set anew on each call, so it is also an output:
    // ConvertArtworkFor16ColorDisplay derives the bar's inner area from it.
    pascal<API_SetRect>(rect, kBarLeft, kBarTop, kBarRight, kBarBottom);
    S(N + 1);
    // A stock brush belongs to Windows, so it is not deleted after use.
    const uint16_t black = pascal<API_GetStockObject>(win16::BLACK_BRUSH);
    pascal<API_FrameRect>(WindowPort{port}.dc().get(), rect, black);
}

}  // namespace seg024_10B8_picread_cpp

// 10B8:F200 ShouldSaveConvertedPicture
int16_t ShouldSaveConvertedPicture(uint32_t site) {
    auto [f, S] = open_frame<FR_ShouldSaveConvertedPicture>(site);
    using namespace seg024_10B8_picread_cpp;
    S(1);
    return ax(int16_t{1});
}

// 10B8:F1C0 ReadConvertedPictureFile
uint16_t ReadConvertedPictureFile(uint32_t site, int16_t picture, uint32_t header) {
    // Gives the handle of an unlocked block with the decoded pixels, which the caller then owns,
    // or 0 if there is no usable file. On 0 GR_PicRead decodes the original picture instead, so a
    // failure here costs time but not the picture.
    auto [f, S] = open_frame<FR_ReadConvertedPictureFile>(site);
    using namespace seg024_10B8_picread_cpp;
    const uint32_t name = f.local_block(-66, kNameBytes).addr;
    const Mem<uint32_t> decoded = f.local<uint32_t>(-70);
    S(1);
    if (g_is16ColorDisplay == 0) return ax(uint16_t{0});
    S(2);
    // Zero means the drive was changed, and the directory is set only then. Both come before the
    // open because a name without a path is looked up in the current directory.
    if (call<rt__chdrive>(g_startupDrive.get()) == 0) {
        S(3);
        call<rt_chdir>(g_startupDir.addr);
    }
    build_name<FR_ReadConvertedPictureFile, 4>(name, picture, kReadNamePrefix, kReadNameSuffix);
    S(7);
    const int16_t hf = pascal<API__lopen>(name, kOfRead);
    if (hf == kHfileError) return ax(uint16_t{0});
    S(8);
    // The header is the one WriteConvertedPictureFile writes: width at 0, height at 2, length of
    // the coded data at 4. GR_PicRead later takes the picture's size from the same bytes.
    const int32_t got = pascal<API__hread>(hf, header, static_cast<int32_t>(kConvertedHeaderBytes));
    const uint32_t coded = mem_rd32(fp_add(header, 4));
    // The file lies outside the program: the game took its length unchecked
    // into a buffer of 600,000 bytes, and an empty file (created before the
    // directory change) as a header. A short header or a longer length is
    // refused like a file that does not open.
    S(9);
    // The length is compared unsigned, so one with its top bit set is refused too, before the
    // casts below could make it negative. Exactly 600,000 is still accepted.
    if (got != static_cast<int32_t>(kConvertedHeaderBytes) || coded > kDecodeCapacity) {
        pascal<API__lclose>(hf);
        return ax(uint16_t{0});
    }
    S(10);
    const uint16_t buffer = pascal<API_GlobalAlloc>(kGmemMoveableZeroInit, kDecodeCapacity);
    const uint32_t bp = pascal<API_GlobalLock>(buffer);
    // No work buffer: nothing is read (the game read into the null block).
    S(11);
    if (bp == 0) {
        pascal<API__lclose>(hf);
        return ax(uint16_t{0});
    }
    S(12);
    pascal<API__hread>(hf, bp, static_cast<int32_t>(coded));
    S(13);
    pascal<API__lclose>(hf);
    S(14);
    // The decoder's capacity goes in with the length word: the buffer's size.
    decoded = kDecodeCapacity;
    call<RLLDecode>(bp, static_cast<int32_t>(coded), decoded.addr);
    S(15);
    // The word that carried the capacity in is now read as the number of decoded bytes, and it
    // sizes the block that is handed out.
    const uint32_t n = decoded;
    // The pixels move to a block of their own size so that the large work buffer can be freed. If
    // this allocation fails, block and out are both 0, the copy is skipped and the caller gets 0,
    // as for a file that does not exist.
    const uint16_t block = pascal<API_GlobalAlloc>(kGmemMoveableZeroInit, n + kSpareAfterDecoded);
    S(16);
    const uint32_t out = pascal<API_GlobalLock>(block);
    if (out != 0) {
        S(17);
        pascal<API_hmemcpy>(out, bp, static_cast<int32_t>(n));
        pascal<API_GlobalUnlock>(block);
    }
    S(18);
    pascal<API_GlobalUnlock>(buffer);
    pascal<API_GlobalFree>(buffer);
    return ax(block);
}

// 10B8:F240 WriteConvertedPictureFile
void WriteConvertedPictureFile(uint32_t site, int16_t picture, int16_t width, int16_t height,
                               uint16_t pixels) {
    // Saves a packed copy of the pixels under the picture's name. The block behind pixels remains
    // the caller's, is not changed and is unlocked again at the end. Nothing is returned: a
    // picture that is not saved is simply converted again when it is next read.
    auto [f, S] = open_frame<FR_WriteConvertedPictureFile>(site);
    using namespace seg024_10B8_picread_cpp;
    const uint32_t name = f.local_block(-66, kNameBytes).addr;
    const uint32_t disk = f.local_block(-74, 8).addr;
    const Mem<uint32_t> size = f.local<uint32_t>(-78);
    const uint32_t header = f.local_block(-86, kConvertedHeaderBytes).addr;
    S(1);
    call<ShouldSaveConvertedPicture>();
    const uint32_t free_bytes = free_disk_bytes<FR_WriteConvertedPictureFile, 2>(disk);
    S(3);
    size = pascal<API_GlobalSize>(pixels);
    S(4);
    // The unpacked size is compared, as the packed one is not known yet. A picture of 64,000 bytes
    // needs at least 1,064,000 free.
    if (size + kSpaceKeptFree > free_bytes) {
        // PumpArtworkConversionMessages tests this flag first, so the start-up conversion ends
        // after the current picture.
        g_artConversionDiskFull = 1;
        return;
    }
    build_name<FR_WriteConvertedPictureFile, 5>(name, picture, kWriteNamePrefix, kWriteNameSuffix);
    S(8);
    const uint16_t buffer = pascal<API_GlobalAlloc>(
        kGmemMoveableZeroInit, size + size / kEncodeSlackDivisor + kEncodeSlack);
    const uint32_t bp = pascal<API_GlobalLock>(buffer);
    // No work buffer: nothing is written (the game copied into the null block).
    S(9);
    if (bp == 0) return;
    S(10);
    const uint32_t src = pascal<API_GlobalLock>(pixels);
    // RLLEncode works in the buffer it is given, and GR_PicRead still puts the original pixels
    // into its port, so a copy is packed.
    pascal<API_hmemcpy>(bp, src, static_cast<int32_t>(size.get()));
    S(11);
    // size goes in as the number of raw bytes and is taken afterwards as the packed length, for
    // the header and for the write. The raw length is not kept in the file; the decoder reports
    // it.
    call<RLLEncode>(bp, size.addr);
    S(12);
    // _lcreat cuts an existing file to nothing. If one of the directory steps below fails, the
    // file stays empty, and ReadConvertedPictureFile then refuses it for its short header.
    const int16_t hf = pascal<API__lcreat>(name, int16_t{0});
    if (hf != kHfileError) {
        S(13);
        mem_wr16(header, u16(width));
        mem_wr16(fp_add(header, 2), u16(height));
        mem_wr32(fp_add(header, 4), size);
        S(14);
        if (call<rt__chdrive>(g_startupDrive.get()) == 0) {
            S(15);
            if (call<rt_chdir>(g_startupDir.addr) == 0) {
                S(16);
                pascal<API__hwrite>(hf, header, static_cast<int32_t>(kConvertedHeaderBytes));
                S(17);
                pascal<API__hwrite>(hf, bp, static_cast<int32_t>(size.get()));
            }
        }
    }
    S(18);
    pascal<API_GlobalUnlock>(buffer);
    pascal<API_GlobalFree>(buffer);
    S(19);
    pascal<API_GlobalUnlock>(pixels);
    S(20);
    if (hf != kHfileError) pascal<API__lclose>(hf);
}

// 10B8:079D GR_PicRead
int16_t GR_PicRead(uint32_t site, int16_t picture, int16_t option, uint32_t port) {
    // Two routes, a converted file or the original picture, each produce a pixel block and a
    // colour table; the common end opens the port and hands it both. The result is 1 if the
    // conversion was cancelled and otherwise 0, also when no colour table could be allocated, so 0
    // does not prove that a picture was loaded.
    auto [f, S] = open_frame<FR_GR_PicRead>(site);
    using namespace seg024_10B8_picread_cpp;
    const uint32_t saved_port = f.local_block(-6, 4).addr;
    const uint32_t header = f.local_block(-14, kConvertedHeaderBytes).addr;
    const RectRecord rect = f.local_record<RectRecord>(-22);
    const Mem<int16_t> count = f.local<int16_t>(-24);
    S(1);
    call<GetPort>(saved_port);
    S(2);
    uint16_t pixels = call<ReadConvertedPictureFile>(picture, header);
    uint16_t table = 0;
    S(3);
    if (pixels != 0) {
        S(4);
        // The rectangle starts at 0, 0, so its right and bottom are the width and height from the
        // file's header.
        pascal<API_SetRect>(rect.addr, int16_t{0}, int16_t{0}, i16(mem_rd16(header)),
                            i16(mem_rd16(fp_add(header, 2))));
        S(5);
        table = pascal<API_GlobalAlloc>(kGmemMoveableZeroInit, kColorTableBytes);
        const uint32_t tp = pascal<API_GlobalLock>(table);
        S(6);
        if (tp != 0) fill_converted_table(tp, picture);
    } else {
        S(7);
        table = pascal<API_GlobalAlloc>(kGmemMoveableZeroInit, kColorTableBytes);
        S(8);
        if (table == 0) {
            call<ShowErrorMessage>(ds(kColorTableMemError), uint32_t{u16(picture)});
            // Without a colour table the game went on to decode into a null
            // table; the port is left as it was instead.
            S(9);
            call<SetCurrentPort>(mem_rd32(saved_port));
            return ax(int16_t{0});
        }
        S(10);
        // The table stays locked while the picture is loaded, dithered and given its new colours;
        // the unlock after both routes ends this lock.
        const uint32_t tp = pascal<API_GlobalLock>(table);
        S(11);
        pixels = call<LoadGifPicture>(picture, rect.addr, option, count.addr, tp);
        S(12);
        // Picture 137 keeps its own colours and gets no converted file, so on a 16-colour display
        // it is decoded afresh each time. A picture that did not load has nothing to dither.
        if (picture != kUnditheredPicture && g_is16ColorDisplay == 1 && pixels != 0) {
            S(13);
            const uint32_t pp = pascal<API_GlobalLock>(pixels);
            call<DitherPictureTo16Colors>(pp, tp, rect.right().get(), rect.bottom().get(), picture);
            pascal<API_GlobalUnlock>(pixels);
            S(14);
            // Neither block belongs to a port yet, so both are freed here. The return comes before
            // the write, so a cancelled picture leaves no file behind.
            if (g_artConversionCancelled == 1) {
                S(15);
                pascal<API_GlobalFree>(pixels);
                pascal<API_GlobalUnlock>(table);
                pascal<API_GlobalFree>(table);
                return ax(int16_t{1});
            }
            S(16);
            // DitherPictureTo16Colors is given the picture's own colours in this table, so they
            // may be replaced only after it has run. The new contents are the same as on the file
            // route, so later reads from the file match this one.
            fill_converted_table(tp, picture);
            S(17);
            // The handle is passed unlocked; the callee locks it for its copy.
            call<WriteConvertedPictureFile>(picture, rect.right().get(), rect.bottom().get(),
                                            pixels);
        }
    }
    S(18);
    pascal<API_GlobalUnlock>(table);
    S(19);
    call<GR_PortOpen>(port, rect.addr, g_hGodPalette.get(), uint32_t{0});
    const GrPort gp{port};
    S(20);
    // From here the port holds the pixel block, and this method must not free it.
    gp.pixels() = pixels;
    S(21);
    // The table the port received when it was opened is freed before its handle is overwritten;
    // afterwards nothing here would refer to that block.
    if (gp.colorTable() != 0) pascal<API_GlobalFree>(gp.colorTable().get());
    S(22);
    gp.colorTable() = table;
    S(23);
    // The port that was current on entry is put back, so drawing by the caller goes on where it
    // was.
    call<SetCurrentPort>(mem_rd32(saved_port));
    return ax(int16_t{0});
}

// 10B8:0E00 LoadPictureToPortBitmap
int16_t LoadPictureToPortBitmap(uint32_t site, int16_t picture, int16_t option, uint32_t port) {
    auto [f, S] = open_frame<FR_LoadPictureToPortBitmap>(site);
    using namespace seg024_10B8_picread_cpp;
    S(1);
    call<GR_PicRead>(picture, option, port);
    S(2);
    // GR_PicRead only places the picture in the port's data blocks. This second step, which
    // DissolveStep also takes after changing pixels, brings the port's bitmap up to date.
    call<GR_PortDataToBitmap>(port, int16_t{0});
    return ax(int16_t{0});
}

// 10B8:F140 PreconvertPicture
void PreconvertPicture(uint32_t site, int16_t picture) {
    // The picture is read for its side effect: GR_PicRead writes the converted file if there is
    // none yet. For a picture converted earlier the file is just read back, so a conversion that
    // was broken off repeats little work.
    auto [f, S] = open_frame<FR_PreconvertPicture>(site);
    using namespace seg024_10B8_picread_cpp;
    // The local port lies right below the saved DS.
    constexpr int16_t kPortAt = static_cast<int16_t>(-2 - static_cast<int32_t>(GrPort::kSize));
    const uint32_t port = f.local_block(kPortAt, GrPort::kSize).addr;
    S(1);
    call<GR_PicRead>(picture, int16_t{0}, port);
    S(2);
    call<GR_PortClose>(port);
}

// 10B8:F040 DrawConversionProgressBar
void DrawConversionProgressBar(uint32_t site, uint32_t port, uint32_t rect, int16_t total,
                               int16_t done, uint16_t brush) {
    auto [f, S] = open_frame<FR_DrawConversionProgressBar>(site);
    using namespace seg024_10B8_picread_cpp;
    const RectRecord bar = f.local_record<RectRecord>(-10);
    const RectRecord r{rect};
    S(1);
    bar.left() = r.left();
    bar.top() = r.top();
    bar.bottom() = r.bottom();
    S(2);
    // The product is formed in 32 bits because 198 * 331 = 65,538 does not fit in 16. With done at
    // 165 of 330 the width is 99, so a bar starting at 51 ends at 150. total must not be 0.
    bar.right() = i16(r.left() + div32(int32_t{i16(r.right() - r.left())} * done, total));
    S(3);
    // The fill starts at the left edge each time, so one call also restores what a repaint of the
    // dialog has wiped out.
    pascal<API_FillRect>(WindowPort{port}.dc().get(), bar.addr, brush);
}

// 10B8:F080 FindGodPaletteIndexForRGB
int16_t FindGodPaletteIndexForRGB(uint32_t site, uint32_t rgb) {
    // Looks for an exact match, not the nearest colour, and takes the first if a colour occurs
    // twice.
    auto [f, S] = open_frame<FR_FindGodPaletteIndexForRGB>(site);
    using namespace seg024_10B8_picread_cpp;
    constexpr int16_t kEntries = 236;
    constexpr int16_t kLogPaletteHeader = 4;
    S(1);
    const uint16_t block = g_hGodLogPalette;
    const uint32_t p = pascal<API_GlobalLock>(block);
    for (int16_t k = 0; k < kEntries; ++k) {
        S(2);
        const uint32_t e = fp_add(p, kLogPaletteHeader + k * kCellBytes);
        // The red, green and blue bytes of a palette entry are compared with the low, second and
        // third byte of rgb, the order of a Windows colour value. The entry's fourth byte, its
        // flags, is ignored.
        if (mem_rd8(e) == u8(rgb) && mem_rd8(fp_add(e, 1)) == u8(rgb >> 8) &&
            mem_rd8(fp_add(e, 2)) == u8(rgb >> 16)) {
            S(3);
            if (block != 0) pascal<API_GlobalUnlock>(block);
            // Entry 0 of the block is answered as 10 and entry 235 as 245. No match can therefore
            // give 0, which is left to mean "not found".
            return ax(i16(k + 10));
        }
    }
    S(4);
    if (block != 0) pascal<API_GlobalUnlock>(block);
    return ax(int16_t{0});
}

// 10B8:F180 PumpArtworkConversionMessages
int16_t PumpArtworkConversionMessages(uint32_t site, uint32_t port) {
    // Called between pictures to keep the dialog alive; 1 tells the caller to stop, 0 to go on.
    auto [f, S] = open_frame<FR_PumpArtworkConversionMessages>(site);
    using namespace seg024_10B8_picread_cpp;
    const uint32_t rect = f.local_block(-10, RectRecord::kSize).addr;
    S(1);
    // Tested before the queue is touched, so a full disk or a cancel noted since the last call
    // takes effect at once.
    if (u16(g_dialogResult.get()) == kDialogCancelled || g_artConversionDiskFull != 0)
        return ax(int16_t{1});
    for (;;) {
        S(2);
        // PeekMessage does not wait: when the queue is empty the method returns and the conversion
        // continues.
        if (pascal<API_PeekMessage>(g_msg.addr, uint16_t{0}, uint16_t{0}, uint16_t{0},
                                    win16::PM_REMOVE) == 0)
            return ax(int16_t{0});
        S(3);
        // A message that IsDialogMessage has handled must not be translated or dispatched again,
        // so just the others take this branch.
        if (pascal<API_IsDialogMessage>(WindowPort{port}.window().get(), g_msg.addr) == 0) {
            S(4);
            pascal<API_TranslateMessage>(g_msg.addr);
            S(5);
            pascal<API_DispatchMessage>(g_msg.addr);
            continue;
        }
        S(6);
        // Handling the message may have been the click on the cancel button, so the result is
        // looked at again before the next one is fetched.
        if (u16(g_dialogResult.get()) == kDialogCancelled) return ax(int16_t{1});
        S(7);
        // The dialog's own painting has just covered the frame, so it is drawn again. The coloured
        // part returns with the next DrawConversionProgressBar.
        if (g_msg.message() == win16::WM_PAINT)
            frame_bar<FR_PumpArtworkConversionMessages, 8>(port, rect);
    }
}

// 10B8:F000 ConfirmDiskSpaceForArtworkConversion
int16_t ConfirmDiskSpaceForArtworkConversion(uint32_t site) {
    auto [f, S] = open_frame<FR_ConfirmDiskSpaceForArtworkConversion>(site);
    using namespace seg024_10B8_picread_cpp;
    const uint32_t disk = f.local_block(-10, 8).addr;
    const uint32_t free_bytes = free_disk_bytes<FR_ConfirmDiskSpaceForArtworkConversion, 1>(disk);
    S(2);
    // The text is put together before the space is tested, so g_messageText is overwritten even if
    // no box is shown.
    uint16_t used = 0;
    mem_wr8(g_messageText.addr, 0);
    for (const uint16_t part : kDiskMessageParts) {
        tick();
        used = append_text(g_messageText.addr, used, ds(part), kQuestionBytes);
    }
    S(3);
    if (free_bytes > kDiskSpaceAsked) return ax(int16_t{1});
    S(4);
    const int16_t answer =
        pascal<API_MessageBox>(uint16_t{0}, g_messageText.addr, ds(kDiskMessageTitle),
                               u16(win16::MB_YESNOCANCEL | win16::MB_ICONEXCLAMATION));
    S(5);
    // The player may go on with less space; WriteConvertedPictureFile still checks the free bytes
    // before each file.
    if (answer == win16::IDYES) return ax(int16_t{1});
    S(6);
    if (answer == win16::IDCANCEL) {
        call<ShutdownGame>();
    }
    return ax(int16_t{0});
}

// 10B8:0000 ConvertArtworkFor16ColorDisplay
void ConvertArtworkFor16ColorDisplay(uint32_t site) {
    auto [f, S] = open_frame<FR_ConvertArtworkFor16ColorDisplay>(site);
    using namespace seg024_10B8_picread_cpp;
    const uint32_t port_out = f.local_block(-6, 4).addr;
    const uint32_t bar = f.local_block(-14, RectRecord::kSize).addr;
    const uint32_t question = f.local_block(-14 - kQuestionBytes, kQuestionBytes).addr;
    S(1);
    if (g_is16ColorDisplay == 0) return;
    S(2);
    // The marker file is opened merely to see whether it exists, and is closed at once; its
    // contents do not matter.
    const int16_t marker = pascal<API__lopen>(g_szArtworkConvertedMarker.addr, kOfRead);
    S(3);
    if (marker != kHfileError) {
        pascal<API__lclose>(marker);
        return;
    }
    S(4);
    uint16_t used = 0;
    mem_wr8(question, 0);
    for (const uint16_t part : kQuestionParts) {
        tick();
        used = append_text(question, used, ds(part), kQuestionBytes);
    }
    S(5);
    const int16_t answer =
        pascal<API_MessageBox>(uint16_t{0}, question, ds(kQuestionTitle),
                               u16(win16::MB_YESNOCANCEL | win16::MB_ICONINFORMATION));
    S(6);
    if (answer == win16::IDNO) return;
    S(7);
    if (answer == win16::IDCANCEL) {
        call<ShutdownGame>();
    } else if (answer == win16::IDYES) {
        S(8);
        // Anything but 1 means the player declined for lack of space, and no dialog is opened.
        if (call<ConfirmDiskSpaceForArtworkConversion>() != 1) return;
    }
    S(9);
    call_c(at(0x10B8'011A, FR_GR_DialogOpen), GR_DialogOpen, kConversionTemplate, kConversionFlags,
           port_out);
    const uint32_t port = mem_rd32(port_out);
    const uint16_t dialog = WindowPort{port}.window();
    S(10);
    g_artConversionDialogActive = 1;
    S(11);
    g_artConversionDialog = port;
    S(12);
    const uint16_t text = pascal<API_GetDlgItem>(dialog, kItemText);
    // The font is set while the text is not yet shown, and the last argument 0 asks for no redraw;
    // ShowWindow below then displays it in the right font.
    pascal<API_SendMessage>(text, win16::WM_SETFONT, g_zanFonts[kConversionFont].get(), int32_t{0});
    S(13);
    pascal<API_ShowWindow>(text, win16::SW_SHOW);
    S(14);
    const uint16_t cancel = pascal<API_GetDlgItem>(dialog, kItemCancel);
    pascal<API_ShowWindow>(cancel, win16::SW_SHOW);
    S(15);
    // Lets the dialog paint itself before the frame is drawn on it. The result can be ignored: a
    // cancel stays in g_dialogResult and is found after the first picture.
    call<PumpArtworkConversionMessages>(port);
    S(16);
    const uint16_t brush = pascal<API_CreateSolidBrush>(kBarColor);
    frame_bar<FR_ConvertArtworkFor16ColorDisplay, 17>(port, bar);
    S(19);
    // Steps inside the one-pixel frame: 50, 50, 250, 80 becomes 51, 51, 249, 79, which leaves a
    // width of 198 for the bar.
    pascal<API_InflateRect>(bar, int16_t{-1}, int16_t{-1});
    int16_t done = 0;
    bool stop = false;
    for (const PictureRun &run : kConvertedPictures) {
        for (int16_t n = run.first; n <= run.last && !stop; ++n) {
            S(20);
            call<PreconvertPicture>(n);
            // Counts the numbers tried, whether or not a picture was converted, so the bar keeps
            // pace with the runs.
            done = i16(done + 1);
            S(21);
            // The messages are handled before the bar is drawn, so after a cancel no further
            // progress is shown.
            if (call<PumpArtworkConversionMessages>(port) == 1) {
                stop = true;
                break;
            }
            S(22);
            call<DrawConversionProgressBar>(port, bar, kBarTotal, done, brush);
        }
        if (stop) break;
    }
    S(23);
    // GR_PicRead gives up a dithered picture while this flag is 1, so it must be cleared or later
    // pictures would not load.
    g_artConversionCancelled = 0;
    // The globals let go of the dialog's port before GR_DialogClose ends it.
    g_artConversionDialog = 0;
    g_artConversionDialogActive = 0;
    S(24);
    call<GR_DialogClose>(port);
}
