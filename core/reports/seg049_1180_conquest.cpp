// The conqueror's ending: the hall of the conquered, whose wall fills with a
// trophy head for each nation the human destroyed as the history is replayed
// silently, each fallen leader shown with his two lines first, then the
// closing lines under the wall.
#include "core/draw_port.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/logical_screen.h"
#include "core/res_index.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg049_1180_conquest_cpp {

constexpr int16_t kSceneTemplate = 148;
constexpr int16_t kSceneFlags = 65;
constexpr int16_t kDialogOpened = 0;
constexpr int16_t kPortOpened = 0;
constexpr int16_t kPictureRead = 0;
constexpr int16_t kCursorWait = 132;
constexpr int16_t kSceneWidth = 512;
constexpr int16_t kSceneHeight = 320;
constexpr int16_t kLogicalWidth = 320;
constexpr int16_t kLogicalHeight = 200;
constexpr int16_t kBlack = 0;
constexpr uint32_t kCopyPlain = 0;

// The hall's picture: its colours at master entries 152 to 231, the
// portraits' at 72 to 151.
constexpr int16_t kHallPicture = 5591;
constexpr int16_t kHallPictureMono = 450;
constexpr int16_t kHallFirstColour = 152;
constexpr int16_t kPortraitFirstColour = 72;
constexpr int16_t kSceneColours = 80;

// The replay runs silent, placing the trophies.
constexpr int16_t kReplaySilent = 4;
constexpr int16_t kTrophySlots = 14;
constexpr uint8_t kEmptySlot = 255;
// The count is a signed byte; it stops at its largest value.
constexpr int8_t kMostTrophies = 127;
constexpr int16_t kRowSlots = 7;

// The hall's lines: screen-text font 7 while the scene shows, then the
// plain one.
constexpr int16_t kSceneFont = 7;
constexpr int16_t kPlainFont = 1;
constexpr int16_t kLineX = 160;
constexpr int16_t kFirstLineY = 151;
constexpr int16_t kSecondLineY = 167;
constexpr int16_t kLineColour = 23;
constexpr uint16_t kTxtConquestLine = 0x39AE;
constexpr uint16_t kTxtConquestLeaderAfter = 0x39C5;
constexpr uint16_t kTxtEraBefore = 0x39DA;
constexpr uint16_t kTxtEraAfter = 0x39DE;
constexpr uint16_t kTxtDateAfter = 0x39E2;
constexpr uint16_t kTxtConquer = 0x39E5;
constexpr uint16_t kTxtNationBefore = 0x39EE;
constexpr uint16_t kTxtNationAfter = 0x39F3;
constexpr int16_t kRadix = 10;

// The floor band under the wall, where the lines are drawn.
constexpr int16_t kBandTop = 212;
constexpr int16_t kBandHeight = kSceneHeight - kBandTop;

// The sounds: the tribe's with mode 3, stopped with id 1.
constexpr int16_t kTribeSoundMode = 3;
constexpr int16_t kStopSound = 1;

// The leader: his portrait's face (a rectangle of the 320 x 200 layout) and
// two expressions; on a monochrome display an unscaled face and none.
constexpr int16_t kPortraitPictures = 500;
constexpr int16_t kFaceX = 181, kFaceY = 67, kFaceW = 139, kFaceH = 133;
constexpr int16_t kMonoFaceLeft = 0, kMonoFaceTop = 25, kMonoFaceRight = 206, kMonoFaceBottom = 237;
constexpr int16_t kExpressionW = 79;
constexpr int16_t kFirstExpressionTop = 81, kSecondExpressionTop = 243;
constexpr int16_t kExpressionH = 60;
constexpr int16_t kTransparentOwn = 0;
// The face layout resource: bytes of the first and second expression's
// place; a shorter resource places none.
constexpr uint16_t kTxtFaceLayoutType = 0x39D5;
constexpr int16_t kFaceLayoutFirstId = 128;
constexpr int16_t kFirstExpressionXAt = 5, kFirstExpressionYAt = 19;
constexpr int16_t kSecondExpressionXAt = 11, kSecondExpressionYAt = 25;
constexpr uint32_t kFaceLayoutBytes = 26;
// Where the face stands: a 185 x 212 port shown at (153, 0).
constexpr int16_t kFacePortW = 185, kFacePortH = 212;
constexpr int16_t kFaceShownX = 153;

// The head sheet right of the hall, 3 cells a row, and the trophy slots
// on the wall, 7 a row, the second row above the first.
constexpr int16_t kSheetLeft = 512;
constexpr int16_t kSheetColumns = 3;
constexpr int16_t kSheetStepX = 45, kSheetStepY = 55;
constexpr int16_t kHeadW = 43, kHeadH = 53;
constexpr int16_t kSlotLeft = 13, kSlotStepX = 74;
constexpr int16_t kSlotTop = 78, kSlotStepY = 62;

// The pauses, in ticks.
constexpr int16_t kShownPause = 20;
constexpr int16_t kSpeechPause = 60;
constexpr int16_t kSoundGap = 10;

// ShowConquerorEnding's frame: the rectangle handed to the ports.
constexpr int16_t kCeRect = -2 - int16_t{RectRecord::kSize};
static_assert(-2 - kCeRect == 8);

// ShowConqueredZanLeader's frame: the portrait's port, the saved band, the
// face, and the two rectangles of each copy.
constexpr int16_t kClPortrait = -2 - int16_t{GrPort::kSize};
constexpr int16_t kClBand = kClPortrait - int16_t{GrPort::kSize};
constexpr int16_t kClFace = kClBand - int16_t{GrPort::kSize};
constexpr int16_t kClFrom = kClFace - int16_t{RectRecord::kSize};
constexpr int16_t kClTo = kClFrom - int16_t{RectRecord::kSize};
static_assert(-2 - kClTo == 202);

bool monochrome() {
    return g_monochromeMode != 0;
}

void set_screen_font(int16_t font) {
    mem_wr16(fp_add(g_pScreenPort.get(), kScreenPortFont), u16(font));
}

uint32_t msg() {
    return g_messageText.addr;
}

// The tribe's sound of a nation.
int16_t tribe_sound(int16_t nation) {
    return g_zanAttributes[g_playerZanId[nation]].tribeSound();
}

// A rectangle of the given size at (x, y).
void rect_at(const RectRecord &r, int16_t x, int16_t y, int16_t w, int16_t h) {
    rect_set(r, x, y, i16(x + w), i16(y + h));
}

// The length of a loaded resource's data as its index entry records it; the
// block that holds the data may be larger (allocations are rounded up).
uint32_t resource_bytes(uint16_t data) {
    const uint16_t entry = call<FindResEntryByDataHandle>(data);
    if (entry == 0) return 0;
    const uint32_t length = ResEntry{res_lock(entry)}.dataLength();
    res_unlock(entry);
    return length;
}

// Copies a head of the sheet in the hall's picture into its trophy slot.
void place_trophy(const RectRecord &from, const RectRecord &to, int16_t slot, int16_t cell) {
    rect_at(from, i16(kSheetLeft + kSheetStepX * mod16(cell, kSheetColumns)),
            i16(kSheetStepY * div16(cell, kSheetColumns)), kHeadW, kHeadH);
    rect_at(to, i16(kSlotLeft + kSlotStepX * mod16(slot, kRowSlots)),
            i16(kSlotTop - kSlotStepY * div16(slot, kRowSlots)), kHeadW, kHeadH);
    call<CopyPortBits>(g_conquestBackgroundPort.addr, g_conquestBackgroundPort.addr, from.addr,
                       to.addr, kCopyPlain);
}

}  // namespace seg049_1180_conquest_cpp

// 1180:152F ShowConquerorEnding: the hall, the silent replay that shows each
// conquered leader and hangs his head on the wall, then the closing lines
// under the wall until a key or a click.
void ShowConquerorEnding(uint32_t site) {
    using namespace seg049_1180_conquest_cpp;
    auto [f, S] = open_frame<FR_ShowConquerorEnding>(site);
    const RectRecord r = f.local_record<RectRecord>(kCeRect);
    const GrPort hall{g_conquestBackgroundPort.addr};

    S(1);
    if (call_c(at(0x1180'154B, FR_GR_DialogOpen), GR_DialogOpen, kSceneTemplate, kSceneFlags,
               g_replayWindow.addr) != kDialogOpened)
        return;
    S(2);
    call<SetGameCursor>(kCursorWait);
    S(3);
    rect_set(r, 0, 0, kSceneWidth, kSceneHeight);
    S(4);
    // A port that does not open leaves nothing to draw on: the dialog
    // closes again.
    if (call_c(at(0x1180'159B, FR_GR_PortOpen), GR_PortOpen, g_replayPort.addr, r.addr,
               call<GetWindowPortColorTable>(g_replayWindow.get()), 0u) != kPortOpened) {
        S(5);
        call<GR_DialogClose>(g_replayWindow.get());
        return;
    }
    S(6);
    call<SetGrPort>(g_replayPort.addr);
    S(7);
    call<FillRectLogical>(g_pScreenPort.get(), int16_t{0}, int16_t{0}, kLogicalWidth,
                          kLogicalHeight, kBlack);
    S(8);
    call<SetGameCursor>(kCursorWait);
    S(9);
    // A hall whose picture could not be had ends the scene: what was opened
    // for it is closed.
    if (call<LoadPictureToPortBitmap>(monochrome() ? kHallPictureMono : kHallPicture,
                                      kHallFirstColour, hall.addr) != kPictureRead ||
        hall.pixels() == 0) {
        S(10);
        call<GR_PortClose>(hall.addr);
        S(11);
        call<GR_PortClose>(g_replayPort.addr);
        S(12);
        call<GR_DialogClose>(g_replayWindow.get());
        return;
    }
    S(13);
    call<CopyPaletteEntries>(call<GetWindowPortColorTable>(g_replayWindow.get()),
                             kPortraitFirstColour, call<GetPortColorTable>(hall.addr),
                             kPortraitFirstColour, kSceneColours);
    S(14);
    call_c(at(0x1180'1663, FR_AnimatePaletteFromGrPort), AnimatePaletteFromGrPort,
           g_replayWindow.get(), hall.addr, kHallFirstColour, kSceneColours);
    S(15);
    g_replayMode = kReplaySilent;
    for (int16_t s = 0; s < kTrophySlots; ++s) {
        S(16);
        g_conquestTrophySlots[s] = kEmptySlot;
    }
    S(17);
    g_conquestTrophyCount = 0;
    S(18);
    set_screen_font(kSceneFont);
    S(19);
    call<PlayReplay>();

    S(20);
    call<SetGrPort>(hall.addr);
    S(21);
    call_c(at(0x1180'16D9, FR_DrawCenteredShadowedScreenText), DrawCenteredShadowedScreenText,
           ds(kTxtConquestLine), kLineX, kFirstLineY, kLineColour);
    S(22);
    call<rt_strcpy>(msg(), g_leaderNames[g_humanPlayer].addr);
    S(24);
    call<rt_strcat>(msg(), ds(kTxtConquestLeaderAfter));
    S(26);
    call_c(at(0x1180'1722, FR_DrawCenteredShadowedScreenText), DrawCenteredShadowedScreenText,
           msg(), kLineX, kSecondLineY, kLineColour);
    S(27);
    rect_set(r, 0, kBandTop, kSceneWidth, kSceneHeight);
    S(28);
    call_c(at(0x1180'1764, FR_CopyPortToWindow), CopyPortToWindow, hall.addr, g_replayWindow.get(),
           r.addr, r.addr);
    S(29);
    call<GR_PortClose>(g_replayPort.addr);
    S(30);
    call<GR_PortClose>(hall.addr);

    S(31);
    call<PlaySoundEffect>(tribe_sound(g_humanPlayer), kTribeSoundMode);
    S(32);
    call<WaitForKeyOrClick>();
    S(33);
    call<PlaySoundEffect>(kStopSound, kStopSound);
    S(34);
    call<GR_DialogClose>(g_replayWindow.get());
    S(35);
    set_screen_font(kPlainFont);
}

// 1180:17E9 ShowConqueredZanLeader: a nation the human destroyed, in the
// year it fell: its leader stands in the hall over the trophies so far and
// speaks his two lines, and his head joins the wall.
void ShowConqueredZanLeader(uint32_t site, int16_t nation, int16_t year) {
    using namespace seg049_1180_conquest_cpp;
    auto [f, S] = open_frame<FR_ShowConqueredZanLeader>(site);
    const GrPort portrait = f.local_record<GrPort>(kClPortrait);
    const GrPort band = f.local_record<GrPort>(kClBand);
    const GrPort face = f.local_record<GrPort>(kClFace);
    const RectRecord from = f.local_record<RectRecord>(kClFrom);
    const RectRecord to = f.local_record<RectRecord>(kClTo);
    const GrPort hall{g_conquestBackgroundPort.addr};
    const uint32_t window = g_replayWindow.get();
    const bool colour = !monochrome();

    S(1);
    const int16_t p = g_tribePortraitIndices[g_playerZanId[nation]];
    S(2);
    if (call<GR_PicRead>(i16(kPortraitPictures + p), kPortraitFirstColour, portrait.addr) !=
        kPictureRead)
        return;
    S(3);
    // A portrait without pixels is no portrait: its port is closed again.
    if (portrait.pixels() == 0) {
        S(4);
        call<GR_PortClose>(portrait.addr);
        return;
    }
    S(5);
    call_c(at(0x1180'1850, FR_AnimatePaletteFromGrPort), AnimatePaletteFromGrPort, window,
           portrait.addr, kPortraitFirstColour, kSceneColours);

    S(6);
    uint16_t face_tile = 0;
    uint16_t first_expression = 0;
    uint16_t second_expression = 0;
    if (!colour) {
        S(7);
        rect_set(from, kMonoFaceLeft, kMonoFaceTop, kMonoFaceRight, kMonoFaceBottom);
        face_tile = call<TileExtract>(portrait.addr, from.addr);
    } else {
        S(8);
        face_tile = call<ExtractScaledTile>(portrait.addr, kFaceX, kFaceY, kFaceW, kFaceH);
        S(9);
        rect_at(from, 0, kFirstExpressionTop, kExpressionW, kExpressionH);
        first_expression = call<TileExtract>(portrait.addr, from.addr);
        S(10);
        rect_at(from, 0, kSecondExpressionTop, kExpressionW, kExpressionH);
        second_expression = call<TileExtract>(portrait.addr, from.addr);
    }
    S(11);
    call<GR_PortClose>(portrait.addr);

    S(12);
    rect_set(to, 0, 0, kSceneWidth, kBandHeight);
    call<GR_PortOpen>(band.addr, to.addr, call<GetWindowPortColorTable>(window), 0u);
    S(13);
    rect_set(from, 0, kBandTop, kSceneWidth, kSceneHeight);
    call<CopyPortBits>(hall.addr, band.addr, from.addr, to.addr, kCopyPlain);

    // The expressions' places, from the face layout; without a layout, or
    // with one whose data end before the last place, the expressions are
    // not drawn.
    bool expressions = false;
    int16_t first_x = 0, first_y = 0, second_x = 0, second_y = 0;
    S(14);
    if (colour) {
        for (int16_t s = 0; s < kTrophySlots; ++s) {
            S(15);
            const int16_t cell = g_conquestTrophySlots[s];
            if (cell == kEmptySlot) continue;
            S(16);
            place_trophy(from, to, s, cell);
        }
        S(17);
        const uint16_t layout =
            call<GetResource>(ds(kTxtFaceLayoutType), i16(kFaceLayoutFirstId + p));
        S(18);
        if (layout != 0 && resource_bytes(layout) >= kFaceLayoutBytes) {
            const uint32_t bytes = pascal<API_GlobalLock>(layout);
            S(19);
            first_x = mem_rd8(fp_add(bytes, kFirstExpressionXAt));
            first_y = mem_rd8(fp_add(bytes, kFirstExpressionYAt));
            second_x = mem_rd8(fp_add(bytes, kSecondExpressionXAt));
            second_y = mem_rd8(fp_add(bytes, kSecondExpressionYAt));
            expressions = true;
            pascal<API_GlobalUnlock>(layout);
        }
    }

    S(20);
    rect_set(to, 0, 0, kFacePortW, kFacePortH);
    call<GR_PortOpen>(face.addr, to.addr, call<GetWindowPortColorTable>(window), 0u);
    S(21);
    rect_at(from, kFaceShownX, 0, kFacePortW, kFacePortH);
    call<CopyPortBits>(hall.addr, face.addr, from.addr, to.addr, kCopyPlain);
    S(22);
    call<DrawTile>(face_tile, face.addr, int16_t{0}, int16_t{0}, kTransparentOwn);
    S(23);
    if (colour && expressions) {
        S(24);
        call<DrawTile>(first_expression, face.addr, first_x, first_y, kTransparentOwn);
    }
    S(25);
    call<PlaySoundEffect>(tribe_sound(nation), kTribeSoundMode);

    // The slot: the first row from the outside in, alternating left and
    // right; from the eighth trophy on, the row above.
    S(26);
    const int8_t placed = g_conquestTrophyCount;
    const int16_t t = mod16(placed, kRowSlots);
    int16_t slot = (t & 1) != 0 ? i16(kRowSlots - 1 - t / 2) : i16(t / 2);
    if (placed >= kRowSlots) slot = i16(slot + kRowSlots);
    S(27);
    if (placed < kMostTrophies) g_conquestTrophyCount = static_cast<int8_t>(placed + 1);
    S(28);
    const int16_t cell = g_leaderHeadSheetCells[p];
    g_conquestTrophySlots[slot] = u8(cell);

    S(29);
    rect_set(from, 0, 0, kSceneWidth, kSceneHeight);
    call<CopyPortToWindow>(hall.addr, window, from.addr, from.addr);
    S(30);
    rect_set(from, 0, 0, kFacePortW, kFacePortH);
    rect_at(to, kFaceShownX, 0, kFacePortW, kFacePortH);
    call<CopyPortToWindow>(face.addr, window, from.addr, to.addr);
    S(31);
    if (colour) {
        S(32);
        place_trophy(from, to, slot, cell);
    }
    S(33);
    call<SetGrPort>(hall.addr);
    S(34);
    call<DelayTimerTicks>(kShownPause);

    // "<year><era><date after><plural><conquer>" and
    // "<nation before><adjective><nation after>".
    S(35);
    call<rt_itoa>(year < 0 ? i16(-year) : year, msg(), kRadix);
    S(36);
    call<rt_strcat>(msg(), ds(year < 0 ? kTxtEraBefore : kTxtEraAfter));
    S(37);
    call<rt_strcat>(msg(), ds(kTxtDateAfter));
    S(38);
    call<rt_strcat>(msg(), g_zanPluralNames[g_humanPlayer].addr);
    S(39);
    call<rt_strcat>(msg(), ds(kTxtConquer));
    S(40);
    call_c(at(0x1180'1E31, FR_DrawCenteredShadowedScreenText), DrawCenteredShadowedScreenText,
           msg(), kLineX, kFirstLineY, kLineColour);
    S(41);
    call<rt_strcpy>(msg(), ds(kTxtNationBefore));
    S(42);
    call<rt_strcat>(msg(), g_zanAdjectives[nation].addr);
    S(43);
    call<rt_strcat>(msg(), ds(kTxtNationAfter));
    S(44);
    call_c(at(0x1180'1E86, FR_DrawCenteredShadowedScreenText), DrawCenteredShadowedScreenText,
           msg(), kLineX, kSecondLineY, kLineColour);
    S(45);
    rect_set(from, 0, kBandTop, kSceneWidth, kSceneHeight);
    call_c(at(0x1180'1EBB, FR_CopyPortToWindow), CopyPortToWindow, hall.addr, window, from.addr,
           from.addr);

    S(46);
    if (colour && expressions) {
        S(47);
        call<DrawTile>(second_expression, face.addr, second_x, second_y, kTransparentOwn);
        S(48);
        rect_set(from, 0, 0, kFacePortW, kFacePortH);
        rect_at(to, kFaceShownX, 0, kFacePortW, kFacePortH);
        call<CopyPortToWindow>(face.addr, window, from.addr, to.addr);
    }

    S(49);
    call<DelayTimerTicks>(kSpeechPause);
    S(50);
    call<PlaySoundEffect>(kStopSound, kStopSound);
    S(51);
    call<DelayTimerTicks>(kSoundGap);
    S(52);
    call<PlaySoundEffect>(tribe_sound(g_humanPlayer), kTribeSoundMode);
    S(53);
    rect_set(from, 0, 0, kSceneWidth, kSceneHeight);
    call_c(at(0x1180'1FA5, FR_CopyPortToWindow), CopyPortToWindow, hall.addr, window, from.addr,
           from.addr);
    S(54);
    call<DelayTimerTicks>(kSpeechPause);
    S(55);
    call<PlaySoundEffect>(kStopSound, kStopSound);
    S(56);
    call<DelayTimerTicks>(kSoundGap);

    S(57);
    rect_set(from, 0, 0, kSceneWidth, kBandHeight);
    rect_set(to, 0, kBandTop, kSceneWidth, kSceneHeight);
    call<CopyPortBits>(band.addr, hall.addr, from.addr, to.addr, kCopyPlain);
    S(58);
    call<CopyPortToWindow>(hall.addr, window, to.addr, to.addr);
    S(59);
    call<GR_PortClose>(face.addr);
    S(60);
    call<GR_PortClose>(band.addr);
    S(61);
    call<TileDispose>(face_tile);
    S(62);
    call<TileDispose>(first_expression);
    S(63);
    call<TileDispose>(second_expression);
}
