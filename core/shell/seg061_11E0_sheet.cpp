// The game's sprite sheet, read while the title screen is up: picture 200
// into the picture port, the shapes cut from it, and the game's own copy of
// its colour table kept for the colour tables made later.
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"

using namespace gv;

namespace {

constexpr int16_t kSpriteSheet = 200;
constexpr int16_t kSheetFirstColor = 0;
constexpr int16_t kCursorBusy = 132;

}  // namespace

// 11E0:09D0 LoadGameSpriteSheet: the shapes cut from picture 200; the game
// keeps its own copy of the sheet's colour table.
void LoadGameSpriteSheet(uint32_t site) {
    auto [f, S] = open_frame<FR_LoadGameSpriteSheet>(site);
    S(1);
    call<SetGameCursor>(kCursorBusy);
    S(2);
    call<GR_PicRead>(kSpriteSheet, kSheetFirstColor, g_picturePort.addr);
    S(3);
    call<ExtractGameSpriteShapes>();
    S(4);
    g_hColorTable = call<GetPortColorTable>(g_picturePort.addr);
    S(5);
    call<HandToHand>(g_hColorTable.addr);
    S(6);
    call<GR_PortClose>(g_picturePort.addr);
}
