// The two common file dialogs of saved games: the open dialog proposes the
// name of the last choice, the save dialog a name the caller makes and the
// folder of the last file saved. Both share one file name buffer.
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_mem.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg031_10F0_filedialogs_cpp {

// The OPENFILENAME record of the Windows interface and the fields set.
constexpr uint16_t kOfnBytes = 72;
constexpr uint16_t kOfnOwner = 4;
constexpr uint16_t kOfnFilter = 8;
constexpr uint16_t kOfnFilterIndex = 20;
constexpr uint16_t kOfnFile = 24;
constexpr uint16_t kOfnMaxFile = 28;
constexpr uint16_t kOfnInitialDir = 40;
constexpr uint16_t kOfnTitle = 44;
constexpr uint16_t kOfnFlags = 48;
constexpr uint16_t kOfnFileOffset = 52;
constexpr uint16_t kOfnDefExt = 56;
constexpr uint32_t kFileBufferBytes = 128;
// Hide read-only, do not change the folder, path and file must exist.
constexpr uint32_t kOpenFlags = 0x180C;
// Ask before overwriting, hide read-only, path must exist.
constexpr uint32_t kSaveFlags = 0x0806;
// The filters (descriptions and patterns with their zeros), the open
// dialog's title and the default extensions.
constexpr uint16_t kFilterBytes = 46;
constexpr uint16_t kOpenFilter = 0x2EEA;
constexpr uint16_t kSaveFilter = 0x2F4A;
constexpr uint16_t kOpenTitle = 0x2F78;
constexpr uint16_t kOpenExtension = 0x2F86;
constexpr uint16_t kSaveExtension = 0x2F8E;
// The locals: the filter's copy, then the record.
constexpr int16_t kFilterAt = -2 - int16_t{kFilterBytes};
constexpr int16_t kOfnAt = kFilterAt - int16_t{kOfnBytes};

// The record both dialogs fill alike; the caller adds what differs.
template <const FrameRecord &R>
uint32_t file_record(FrameGuard &f, uint16_t owner, uint16_t filter, uint32_t title, uint32_t flags,
                     uint16_t extension) {
    const uint32_t ofn = f.addr(kOfnAt);
    const uint32_t copy = f.addr(kFilterAt);
    call<rt_memset>(ofn, int16_t{0}, kOfnBytes);
    mem_wr32(ofn, kOfnBytes);
    mem_wr16(fp_add(ofn, kOfnOwner), owner);
    call<rt_memcpy>(copy, ds(filter), kFilterBytes);
    mem_wr32(fp_add(ofn, kOfnFilter), copy);
    mem_wr32(fp_add(ofn, kOfnFilterIndex), 1);
    mem_wr32(fp_add(ofn, kOfnFile), g_ofnFileBuffer.addr);
    mem_wr32(fp_add(ofn, kOfnMaxFile), kFileBufferBytes);
    mem_wr32(fp_add(ofn, kOfnTitle), title);
    mem_wr32(fp_add(ofn, kOfnFlags), flags);
    mem_wr32(fp_add(ofn, kOfnDefExt), ds(extension));
    return ofn;
}

}  // namespace seg031_10F0_filedialogs_cpp

// 10F0:F000 ChooseFileToOpen
int16_t ChooseFileToOpen(uint32_t site, uint16_t owner, uint32_t fileSpec) {
    using namespace seg031_10F0_filedialogs_cpp;
    auto [f, S] = open_frame<FR_ChooseFileToOpen>(site);
    S(1);
    const uint32_t ofn = file_record<FR_ChooseFileToOpen>(f, owner, kOpenFilter, ds(kOpenTitle),
                                                          kOpenFlags, kOpenExtension);
    S(2);
    if (pascal<API_GetOpenFileName>(ofn) == 1) {
        S(3);
        call<MakeFileSpec>(g_ofnFileBuffer.addr, fileSpec);
        return ax(int16_t{0});
    }
    S(4);
    pascal<API_CommDlgExtendedError>();
    return ax(int16_t{1});
}

// 10F0:F040 ChooseFileToSave
int16_t ChooseFileToSave(uint32_t site, uint16_t owner, uint32_t fileSpec, uint32_t title,
                         uint32_t defaultName) {
    using namespace seg031_10F0_filedialogs_cpp;
    auto [f, S] = open_frame<FR_ChooseFileToSave>(site);
    S(1);
    call<rt_strcpy>(g_ofnFileBuffer.addr, defaultName);
    S(2);
    const uint32_t ofn =
        file_record<FR_ChooseFileToSave>(f, owner, kSaveFilter, title, kSaveFlags, kSaveExtension);
    mem_wr32(fp_add(ofn, kOfnInitialDir), g_lastSaveDir.addr);
    S(3);
    if (pascal<API_GetSaveFileName>(ofn) == 1) {
        S(4);
        call<MakeFileSpec>(g_ofnFileBuffer.addr, fileSpec);
        S(5);
        // The folder of the file chosen is where the next save dialog opens.
        g_ofnFileBuffer[mem_rd16(fp_add(ofn, kOfnFileOffset))] = 0;
        S(6);
        call<rt_strcpy>(g_lastSaveDir.addr, g_ofnFileBuffer.addr);
        return ax(int16_t{1});
    }
    S(7);
    pascal<API_CommDlgExtendedError>();
    return ax(int16_t{0});
}
