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
    FrameGuard f(FR_LoadGameSpriteSheet, site);
    stmt(st(FR_LoadGameSpriteSheet, 1));
    call_c(after(st(FR_LoadGameSpriteSheet, 1), FR_SetGameCursor), SetGameCursor, kCursorBusy);
    stmt(st(FR_LoadGameSpriteSheet, 2));
    call_c(after(st(FR_LoadGameSpriteSheet, 2), FR_GR_PicRead), GR_PicRead, kSpriteSheet,
           kSheetFirstColor, g_picturePort.addr);
    stmt(st(FR_LoadGameSpriteSheet, 3));
    call_c(after(st(FR_LoadGameSpriteSheet, 3), FR_ExtractGameSpriteShapes),
           ExtractGameSpriteShapes);
    stmt(st(FR_LoadGameSpriteSheet, 4));
    g_hColorTable = call_c(after(st(FR_LoadGameSpriteSheet, 4), FR_GetPortColorTable),
                           GetPortColorTable, g_picturePort.addr);
    stmt(st(FR_LoadGameSpriteSheet, 5));
    call_c(after(st(FR_LoadGameSpriteSheet, 5), FR_HandToHand), HandToHand, g_hColorTable.addr);
    stmt(st(FR_LoadGameSpriteSheet, 6));
    call_c(after(st(FR_LoadGameSpriteSheet, 6), FR_GR_PortClose), GR_PortClose, g_picturePort.addr);
}
