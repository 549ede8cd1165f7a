// The game menu's save command (and the autosave): a name proposed from the
// leader's name and the year, the save dialog, then the save.
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg052_1198_save_cpp {

constexpr int16_t kBusyCursor = 132;
constexpr int16_t kArrowCursor = 129;
// Letters of the leader's name the proposed name keeps.
constexpr uint16_t kLeaderLetters = 3;
// The era marks of negative and other years.
constexpr uint16_t kEraBefore = 0x3EFE;
constexpr uint16_t kEraAfter = 0x3F00;
// The dialog's title: string 2 of list 136.
constexpr int16_t kTitleList = 136;
constexpr int16_t kTitleIndex = 2;
constexpr int16_t kDecimal = 10;
// The locals: the FileSpec of the file chosen and the title.
constexpr uint16_t kTitleBytes = 256;
constexpr int16_t kSpecAt = -2 - int16_t{FileSpec::kSize};
constexpr int16_t kTitleAt = kSpecAt - int16_t{kTitleBytes};

}  // namespace seg052_1198_save_cpp

// 1198:00A3 SaveGameAsDialog
void SaveGameAsDialog(uint32_t site) {
    using namespace seg052_1198_save_cpp;
    auto [f, S] = open_frame<FR_SaveGameAsDialog>(site);
    const uint32_t file_ref = f.local_block(kSpecAt, FileSpec::kSize).addr;
    const uint32_t title = f.local_block(kTitleAt, kTitleBytes).addr;
    S(1);
    call<rt_strcpy>(g_messageText.addr, g_leaderNames[g_humanPlayer.get()].addr);
    S(2);
    g_messageText[kLeaderLetters] = 0;
    S(3);
    call<StripNonAlphanumeric>(g_messageText.addr);
    S(4);
    const int16_t year = g_gameYear.get();
    call<rt_itoa>(i16(year < 0 ? -year : year), g_numberTextBuffer.addr, kDecimal);
    S(5);
    call<rt_strcat>(g_messageText.addr, g_numberTextBuffer.addr);
    S(6);
    call<rt_strcat>(g_messageText.addr, ds(year < 0 ? kEraBefore : kEraAfter));
    S(7);
    call<GetIndString>(title, kTitleList, kTitleIndex);
    S(8);
    call<PtoCstr>(title);
    S(9);
    if (call_c(at(0x1198'017D, FR_ShowSaveFileDialog), ShowSaveFileDialog, file_ref, title,
               g_messageText.addr) != 0)
        return;
    S(10);
    call<SetGameCursor>(kBusyCursor);
    S(11);
    call<ZanSaveGame>(file_ref);
    S(12);
    call<SetGameCursor>(kArrowCursor);
}
