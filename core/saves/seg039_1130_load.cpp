// The title menu's way to a saved game: the open dialog, then the load.
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"

using namespace gv;

namespace seg039_1130_load_cpp {

constexpr int16_t kBusyCursor = 132;
// The FileSpec of the file chosen.
constexpr int16_t kSpecAt = -2 - int16_t{FileSpec::kSize};

}  // namespace seg039_1130_load_cpp

// 1130:000E LoadGameFromFileDialog
int16_t LoadGameFromFileDialog(uint32_t site, uint16_t owner) {
    using namespace seg039_1130_load_cpp;
    auto [f, S] = open_frame<FR_LoadGameFromFileDialog>(site);
    const uint32_t file_ref = f.local_block(kSpecAt, FileSpec::kSize).addr;
    S(1);
    if (call<ChooseFileToOpen>(owner, file_ref) != 0) return ax(int16_t{-1});
    S(2);
    const uint32_t player = call<GetActiveSequence>();
    if (player != 0) {
        // The movie behind the dialog is painted again before the wait.
        S(3);
        call<RedrawSequenceWindow>(player);
    }
    S(4);
    call<SetGameCursor>(kBusyCursor);
    S(5);
    return ax(call<ZanLoadGame>(file_ref));
}
