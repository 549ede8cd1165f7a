// Saving a game: the image built by the walk with the map part at its fixed
// place, run-length coded in place and written to the chosen file; and the
// filter that keeps only letters and digits of a proposed file name.
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/saves/saved_image.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg031_10F0_save_cpp {

constexpr uint16_t kSaveNoMemory = 0x2CAC;
// Raw, write only, created when missing, emptied when present.
constexpr int16_t kSaveOpenFlags = i16(0x8302);
// ZanSaveGame's locals whose addresses are handed on: the coded length and
// the handle the open gives.
constexpr int16_t kCodedLengthAt = -6;
constexpr int16_t kHandleAt = -8;
// StripNonAlphanumeric's work buffer.
constexpr int16_t kStripBufferAt = -22;
constexpr uint16_t kStripBufferBytes = 20;

bool alphanumeric(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace seg031_10F0_save_cpp

// 10F0:F500 ZanSaveGame
int16_t ZanSaveGame(uint32_t site, uint32_t fileSpec) {
    using namespace seg031_10F0_save_cpp;
    using namespace saved_image;
    auto [f, S] = open_frame<FR_ZanSaveGame>(site);
    const Mem<uint32_t> coded = f.local<uint32_t>(kCodedLengthAt);
    const Mem<uint16_t> handle = f.local<uint16_t>(kHandleAt);
    S(1);
    call<EmptyStub_10F8_1025>();
    S(2);
    const uint32_t image = call<NewPtr>(kImageBytes);
    g_saveCursor = image;
    g_saveBuffer = image;
    S(3);
    if (image == 0) {
        S(4);
        call<ShowTextDialog>(ds(kSaveNoMemory), 0, 0);
        return ax(int16_t{-1});
    }
    S(5);
    g_saveIsLoading = 0;
    g_saveFormatVersion = kCurrentVersion;
    S(6);
    call<SerializeWords>(g_saveDummyRefNum.get(), g_saveFormatVersion.addr, 1);
    S(7);
    call<SerializeGameData>(i16(mem_rd16(fileSpec)));
    S(8);
    pascal<API_hmemcpy>(hp_add(image, kStateBytes), g_lpScreenBuffer.get(), int32_t{kMapBytes});
    S(9);
    coded = kImageBytes;
    bool saved = false;
    if (call<RLLEncode>(image, coded.addr) == 0) {
        // A coded file of exactly the oldest layout's size would be read
        // back as a plain image: one byte more, a record that every decoder
        // leaves once the image is complete.
        S(10);
        if (coded == kOldestImageBytes) {
            hp_wr8(image, static_cast<int32_t>(kOldestImageBytes), kTrailingRecord);
            coded = kOldestImageBytes + 1;
        }
        S(11);
        if (call<OpenFileSpec>(fileSpec, kSaveOpenFlags, handle.addr) == 0) {
            S(12);
            saved = call<WriteFileSpec>(fileSpec, static_cast<int32_t>(coded.get()), image,
                                        uint32_t{0}) == 0;
            S(13);
            call<CloseFileSpec>(fileSpec);
            S(14);
            call<EmptyStub_10F8_1025>();
        }
    }
    S(15);
    call<DisposPtr>(image);
    return ax(saved ? int16_t{1} : int16_t{-1});
}

// 10F0:F480 StripNonAlphanumeric
void StripNonAlphanumeric(uint32_t site, uint32_t text) {
    using namespace seg031_10F0_save_cpp;
    auto [f, S] = open_frame<FR_StripNonAlphanumeric>(site);
    const uint32_t work = f.addr(kStripBufferAt);
    uint16_t kept = 0;
    for (uint16_t i = 0;; ++i) {
        S(1);
        const uint8_t c = mem_rd8(fp_add(text, i));
        if (c == 0) break;
        S(2);
        // The work buffer holds 19 characters and the terminator; a longer
        // text keeps its first 19 letters and digits.
        if (alphanumeric(c) && kept + 1 < kStripBufferBytes) {
            mem_wr8(fp_add(work, kept), c);
            ++kept;
        }
    }
    S(3);
    mem_wr8(fp_add(work, kept), 0);
    S(4);
    call<rt_strcpy>(text, work);
}
