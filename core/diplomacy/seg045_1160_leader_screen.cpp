// The leader screen: the human's audience with another nation's leader on a
// 512 x 320 dialog, the leader's portrait (body and a face of 14 frames) in
// front of the court of his government, with up to four attendants after his
// nation's rank. Asking the human, building and closing the screen, the
// emissary's greeting, the message box and the face's animation, which the
// menu box's timer drives.
#include "core/diplomacy/diplomacy_rules.h"
#include "core/diplomacy/diplomacy_status.h"
#include "core/draw_port.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/logical_screen.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg045_1160_leader_screen_cpp {

using namespace diplomacy_rules;
using namespace diplomacy_status;

// The audience question and its answers (minus the chosen line).
constexpr uint16_t kTxtEnvoy = 0x336B;
constexpr uint16_t kTxtEnvoyAsks = 0x3381;
constexpr uint16_t kTxtEnvoyChoices = 0x339D;
constexpr uint16_t kTxtEnvoyDossier = 0x33BA;
constexpr int16_t kQuestionX = 100;
constexpr int16_t kQuestionY = 80;
constexpr int16_t kResponseAccepted = 0;
constexpr int16_t kResponseDeclined = -1;
constexpr int16_t kResponseDossier = -2;
constexpr int16_t kNoMapMove = -1;
constexpr int16_t kViewRowsAbove = 2;
// The tribe's sound, played while the envoy asks and as the screen shows.
constexpr int16_t kTribeSoundMode = 3;
constexpr int16_t kStopSound = 1;
constexpr int16_t kSoundStopMode = 1;
// The dialog of the screen, asked for at its fixed size.
constexpr int16_t kLeaderTemplate = 142;
constexpr int16_t kDialogFlags = 1;
constexpr int16_t kScreenWidth = 512;
constexpr int16_t kScreenHeight = 320;
constexpr int16_t kStartMood = 1;
constexpr int16_t kStartTalk = 12;
constexpr int16_t kNoFrame = -1;
constexpr int16_t kLeaderTextX = 20;
constexpr int16_t kLeaderTextY = 139;
constexpr int16_t kScreenPlainFont = 1;
constexpr int16_t kNoMood = -1;
constexpr int16_t kShowNormal = 5;

// The greeting.
constexpr uint16_t kTxtGreetAggrieved = 0x33CE;
constexpr uint16_t kTxtGreetPlain = 0x3405;
constexpr uint16_t kTxtGreet0a = 0x3415, kTxtGreet0b = 0x3427, kTxtGreet0c = 0x342A;
constexpr uint16_t kTxtGreet1a = 0x342C, kTxtGreet1b = 0x3439;
constexpr uint16_t kTxtGreet2a = 0x343B, kTxtGreet2b = 0x344A, kTxtGreet2c = 0x344D;
constexpr uint16_t kTxtGreet3a = 0x344F, kTxtGreet3b = 0x346E;
constexpr uint16_t kTxtHail = 0x3470, kTxtHailEnd = 0x3478, kTxtRockets = 0x347D;
constexpr int16_t kGreetingForms = 4;
constexpr int16_t kNuclearUnitType = 25;

// The pictures and the layout resources.
constexpr int16_t kBusyCursor = 132;
constexpr int16_t kPortraitPictures = 500;
constexpr int16_t kCourtPictures = 400;
constexpr int16_t kPortraitFirstColor = 72;
constexpr int16_t kCourtFirstColor = 152;
constexpr int16_t kPortraitColors = 80;
constexpr int16_t kCourtColors = 160;
constexpr uint16_t kTxtCourtLayoutType = 0x34AF;
constexpr uint16_t kTxtFaceLayoutType = 0x34B4;
constexpr int16_t kLayoutFirstId = 128;
// The body in the portrait (scaled rectangle) and where it stands.
constexpr int16_t kBodyX = 181, kBodyY = 67, kBodyW = 139, kBodyH = 133;
constexpr int16_t kLeaderX = 164;
constexpr int16_t kLowerFaceY = 30;
// The face frames' grid in the portrait (unscaled pixels).
constexpr int16_t kFaceFrames = 14;
constexpr int16_t kFaceColumns = 5;
constexpr int16_t kFaceCellW = 79;
constexpr int16_t kFaceCellH = 81;
constexpr int16_t kFaceUpperH = 30;
constexpr int16_t kFaceLowerH = 40;
// Attendants: figure k of the court picture (scaled), their places and the
// three animation frames of each figure.
constexpr int16_t kAttendants = 4;
constexpr int16_t kAttendantFrames = 3;
constexpr int16_t kFigureX = 385, kFigureStep = 80, kFigureY = 101, kFigureW = 78, kFigureH = 99;
constexpr int16_t kAttendantY = 54;
constexpr int16_t kFrameLeft = 512, kFrameW = 38, kFrameH = 40, kFrameTop = 80;
constexpr int16_t kFrameColumn = kFrameW * kAttendantFrames;
constexpr int16_t kTransparentOwn = 0;
// The court's style: a despot (government 3) keeps his own hall.
constexpr int16_t kGovernmentOwnCourt = 3;
constexpr int16_t kCourtAdvance = 20;
constexpr int16_t kCourtAdvanceStyles = 4;
// Scales: the portraits' and courts' cut (133/100 across, 16/10 down).
constexpr int32_t kCutNum = 133, kCutDen = 100;
constexpr int16_t kScaleNum = 16, kScaleDen = 10;
// The message box B and its save area S in the court port.
constexpr int16_t kBoxLeft = 52, kBoxTop = 220, kBoxRight = 460, kBoxBottom = 314;
constexpr int16_t kSaveLeft = 512, kSaveRight = 920;
constexpr uint32_t kCopyPlain = 0;

// The animation.
constexpr int32_t kAnimTicks = 9;
constexpr int16_t kTalkLowerOpen = 9, kTalkLowerClosed = 0, kTalkLowerRound = 8;
constexpr int16_t kTalkRoundEvery = 4;
constexpr int16_t kBlinkCooldown = 4;
constexpr int16_t kBlinkChance = 12;
constexpr uint8_t kJumpTo14 = 253, kJumpTo6 = 254, kJumpTo0 = 255;
constexpr int16_t kRest1 = 0, kRest0 = 6, kRest2 = 14;
constexpr int16_t kWay0 = 3, kWay2 = 12;
constexpr int16_t kBlink1 = 1, kBlink0 = 10, kBlink2 = 17;
constexpr int16_t kMood0 = 0, kMood1 = 1, kMood2 = 2;
constexpr int16_t kUpperFrameMood0 = 6;
constexpr int8_t kMood0Strong = 4, kMood0Mild = 2;
constexpr int16_t kLowerFrameMood2a = 14, kLowerFrameMood2b = 17;
constexpr int8_t kMood2Strong = 11, kMood2Mild = 7;
constexpr int16_t kAttendantRest = 0, kAttendantAt14 = 1, kAttendantAt6 = 2;

// Frame locals: a temporary port and the rectangles handed to the ports.
constexpr int16_t kLoadPortAt = -64;
constexpr int16_t kLoadRectAt = -72;
constexpr int16_t kMsgRectBAt = -10;
constexpr int16_t kMsgRectSAt = -18;
constexpr int16_t kCutRectAt = -10;
constexpr int16_t kDrawRectAt = -10;

int16_t tribe_of(int16_t n) {
    return g_playerZanId[n];
}

int16_t scale16(int16_t v) {
    return div16(i16(v * kScaleNum), kScaleDen);
}

// The number of attendants a nation's rank gives (at most four).
int16_t attendants_of(int16_t n) {
    return div16(i16(g_zanRank[n] + 1), 2);
}

}  // namespace seg045_1160_leader_screen_cpp

// 1160:207A EndLeaderAudience: the screen closes and no audience is under
// way any more.
void EndLeaderAudience(uint32_t site) {
    using namespace seg045_1160_leader_screen_cpp;
    auto [f, S] = open_frame<FR_EndLeaderAudience>(site);
    S(1);
    call<CloseLeaderScreen>();
    S(2);
    mem_wr16(fp_add(g_pScreenPort.get(), kScreenPortFont), kScreenPlainFont);
    S(3);
    g_leaderMood = kNoMood;
    S(4);
    g_audienceResponse = 0;
    S(5);
    g_leaderAudienceOpen = 0;
}

// 1160:20C0 RequestLeaderAudience: the first request of an audience asks the
// human (who may read the nation's dossier first) and opens the screen with
// the greeting; later requests give the same answer at once.
int16_t RequestLeaderAudience(uint32_t site, int16_t n, int16_t x, int16_t y) {
    using namespace seg045_1160_leader_screen_cpp;
    auto [f, S] = open_frame<FR_RequestLeaderAudience>(site);
    S(1);
    if (g_leaderAudienceOpen != 0) return ax(g_audienceResponse.get());
    S(2);
    g_leaderAudienceOpen = 1;
    const int16_t sound = g_zanAttributes[tribe_of(n)].tribeSound();
    S(3);
    if (g_audienceResponse == kResponseAccepted) {
        S(4);
        if (x != kNoMapMove) {
            S(5);
            call<SetMapViewAndRedraw>(g_humanPlayer.get(), i16(x - div16(g_mapViewCols, 2)),
                                      i16(y - kViewRowsAbove));
        }
        do {
            S(6);
            call<rt_strcpy>(g_messageText.addr, ds(kTxtEnvoy));
            S(7);
            call<rt_strcat>(g_messageText.addr, g_zanPluralNames[n].addr);
            S(8);
            call<rt_strcat>(g_messageText.addr, ds(kTxtEnvoyAsks));
            S(9);
            call<rt_strcat>(g_messageText.addr, ds(kTxtEnvoyChoices));
            S(10);
            if (has(g_diplomacyStatus[g_humanPlayer][n], kDiplomacyEmbassy)) {
                S(11);
                call<rt_strcat>(g_messageText.addr, ds(kTxtEnvoyDossier));
            }
            S(12);
            call<PlaySoundEffect>(sound, kTribeSoundMode);
            S(13);
            const int16_t choice = call<ShowTextDialog>(g_messageText.addr, kQuestionX, kQuestionY);
            // A question whose dialog could not open (-1) is a refusal, not
            // an audience granted without asking.
            S(14);
            g_audienceResponse = choice < 0 ? kResponseDeclined : i16(-choice);
            S(15);
            if (g_audienceResponse == kResponseDossier) {
                S(16);
                call<ShowZanDossier>(n);
            }
            S(17);
        } while (g_audienceResponse == kResponseDossier);
    }
    S(18);
    if (g_audienceResponse != kResponseDeclined) {
        S(19);
        g_dialogFixedSizeRequest = 1;
        S(20);
        g_dialogFixedWidth = kScreenWidth;
        S(21);
        g_dialogFixedHeight = kScreenHeight;
        S(22);
        call_c(at(0x1160'2256, FR_GR_DialogOpen), GR_DialogOpen, kLeaderTemplate, kDialogFlags,
               g_leaderDialog.addr);
        S(23);
        call_c(at(0x1160'225F, FR_LoadLeaderScreen), LoadLeaderScreen, n);
        S(24);
        call<PlaySoundEffect>(sound, kTribeSoundMode);
        S(25);
        g_leaderFontId = g_tribeLeaderFontIds[tribe_of(n)];
        S(26);
        mem_wr16(fp_add(g_pScreenPort.get(), kScreenPortFont), u16(g_leaderFontId.get()));
        S(27);
        call<SetZanFont>(g_leaderFontId.get());
        S(28);
        g_leaderAudienceShownFlag = 1;
        S(29);
        g_leaderMood = kStartMood;
        S(30);
        g_lastAttendantFrame = kNoFrame;
        S(31);
        g_attendantFrame = 0;
        S(32);
        g_leaderTalkTicks = kStartTalk;
        S(33);
        call<BuildEmissaryGreeting>(n);
        S(34);
        call<ShowLeaderMessage>(g_messageText.addr, kLeaderTextX, kLeaderTextY);
    }
    S(35);
    call<PlaySoundEffect>(kStopSound, kSoundStopMode);
    return ax(g_audienceResponse.get());
}

// 1160:233C BuildEmissaryGreeting: the leader's greeting in g_messageText,
// in one of four forms, with a warning when his nation holds nuclear units.
void BuildEmissaryGreeting(uint32_t site, int16_t n) {
    using namespace seg045_1160_leader_screen_cpp;
    auto [f, S] = open_frame<FR_BuildEmissaryGreeting>(site);
    const uint32_t text = g_messageText.addr;
    S(1);
    const int16_t gov = g_government[n];
    const uint32_t title = g_leaderTitles[gov].addr;
    const uint32_t name = g_leaderNames[n].addr;
    S(2);
    call<rt_strcpy>(
        text, ds(has(g_diplomacyStatus[n][g_humanPlayer], kDiplomacyGrievance) ? kTxtGreetAggrieved
                                                                               : kTxtGreetPlain));
    S(3);
    switch (call<RandomBelow>(kGreetingForms)) {
        case 0:
            S(4);
            call<rt_strcat>(text, ds(kTxtGreet0a));
            S(5);
            call<rt_strcat>(text, title);
            S(6);
            call<rt_strcat>(text, ds(kTxtGreet0b));
            S(7);
            call<rt_strcat>(text, name);
            S(8);
            call<rt_strcat>(text, ds(kTxtGreet0c));
            break;
        case 1:
            S(9);
            call<rt_strcat>(text, name);
            S(10);
            call<rt_strcat>(text, ds(kTxtGreet1a));
            S(11);
            call<rt_strcat>(text, title);
            S(12);
            call<rt_strcat>(text, ds(kTxtGreet1b));
            break;
        case 2:
            S(13);
            call<rt_strcat>(text, ds(kTxtGreet2a));
            S(14);
            call<rt_strcat>(text, title);
            S(15);
            call<rt_strcat>(text, ds(kTxtGreet2b));
            S(16);
            call<rt_strcat>(text, name);
            S(17);
            call<rt_strcat>(text, ds(kTxtGreet2c));
            break;
        case 3:
            S(18);
            call<rt_strcat>(text, ds(kTxtGreet3a));
            S(19);
            call<rt_strcat>(text, name);
            S(20);
            call<rt_strcat>(text, ds(kTxtGreet3b));
            break;
        default:
            break;
    }
    S(21);
    call<rt_strcat>(text, ds(kTxtHail));
    S(22);
    call<rt_strcat>(text, g_zanPluralNames[n].addr);
    S(23);
    call<rt_strcat>(text, ds(kTxtHailEnd));
    S(24);
    if (g_activeUnits[n][kNuclearUnitType] > 0) {
        S(25);
        call<rt_strcat>(text, ds(kTxtRockets));
    }
}

// 1160:26EF AnimateLeaderPortrait: one step of the face's animation when a
// sixth of a second has passed: the lips while the leader talks, else a
// step of the script towards the mood's resting face, a blink now and then,
// and the attendants' stir while the face rests.
void AnimateLeaderPortrait(uint32_t site) {
    using namespace seg045_1160_leader_screen_cpp;
    auto [f, S] = open_frame<FR_AnimateLeaderPortrait>(site);
    S(1);
    const uint32_t now = call<TickCount>();
    if (static_cast<int32_t>(now - static_cast<uint32_t>(g_leaderAnimLastTick.get())) <= kAnimTicks)
        return;
    // Without a built screen the step still runs (its draws of the
    // generator included); the drawing draws nothing then.
    S(3);
    g_leaderAnimLastTick = static_cast<int32_t>(call<TickCount>());
    S(4);
    g_attendantFrame = kNoFrame;
    int16_t upper = kNoFrame;
    int16_t lower = kNoFrame;
    S(5);
    if (g_leaderTalkTicks != 0 && g_leaderAnimPos == 0) {
        S(6);
        lower = call<RandomBelow>(2) != 0 ? kTalkLowerOpen : kTalkLowerClosed;
        S(7);
        if (mod16(g_leaderTalkTicks, kTalkRoundEvery) == 0) lower = kTalkLowerRound;
        S(8);
        g_leaderTalkTicks = i16(g_leaderTalkTicks - 1);
        S(9);
        g_leaderBlinkCooldown = kBlinkCooldown;
        S(10);
        upper = kNoFrame;
    } else {
        S(11);
        int16_t pos = g_leaderAnimPos;
        const uint8_t s = g_leaderAnimScript[pos];
        if (s != 0) {
            S(12);
            if (static_cast<int8_t>(s) > 0)
                pos = i16(pos + 1);
            else if (s == kJumpTo14)
                pos = kRest2;
            else if (s == kJumpTo6)
                pos = kRest0;
            else if (s == kJumpTo0)
                pos = kRest1;
        } else {
            S(13);
            int16_t target = kNoFrame;
            switch (g_leaderMood.get()) {
                case kMood0:
                    S(14);
                    g_leaderUpperFaceFrames[kUpperFrameMood0] = static_cast<uint8_t>(
                        g_leaderExpressionStrong != 0 ? kMood0Strong : kMood0Mild);
                    S(15);
                    if (pos != kRest0) target = kWay0;
                    break;
                case kMood1:
                    S(16);
                    if (pos != kRest1) target = kRest1;
                    break;
                case kMood2: {
                    S(17);
                    const uint8_t frame = static_cast<uint8_t>(
                        g_leaderExpressionStrong != 0 ? kMood2Strong : kMood2Mild);
                    g_leaderLowerFaceFrames[kLowerFrameMood2a] = frame;
                    S(18);
                    g_leaderLowerFaceFrames[kLowerFrameMood2b] = frame;
                    S(19);
                    if (pos != kRest2) target = kWay2;
                    break;
                }
                default:
                    break;
            }
            S(20);
            if (g_leaderTalkTicks != 0 && pos != 0) {
                target = kRest1;
            } else if (target == kNoFrame) {
                S(21);
                g_attendantFrame = kAttendantRest;
                if (pos == kRest2) g_attendantFrame = kAttendantAt14;
                if (pos == kRest0) g_attendantFrame = kAttendantAt6;
            }
            S(22);
            if (target != kNoFrame) {
                if (pos == 0) pos = target;
                S(23);
                if (pos == kRest0 || pos == kRest2) pos = i16(pos + 1);
            }
        }
        S(24);
        if (g_leaderBlinkCooldown == 0) {
            S(25);
            if (call<RandomBelow>(kBlinkChance) == 0 && g_leaderAnimScript[pos] == 0) {
                S(26);
                if (pos == kRest1)
                    pos = kBlink1;
                else if (pos == kRest0)
                    pos = kBlink0;
                else if (pos == kRest2)
                    pos = kBlink2;
            }
        }
        S(27);
        g_leaderAnimPos = pos;
        upper = static_cast<int8_t>(g_leaderUpperFaceFrames[pos]);
        lower = static_cast<int8_t>(g_leaderLowerFaceFrames[pos]);
    }
    S(28);
    if (g_leaderBlinkCooldown != 0) g_leaderBlinkCooldown = i16(g_leaderBlinkCooldown - 1);
    S(29);
    call<DrawLeaderAnimationFrame>(upper, lower, g_attendantFrame.get());
}

// 1160:2A38 LoadLeaderScreen: the screen's picture in g_leaderPort: the
// court of the nation's style with its attendants and the leader's body in
// front, the face frames and the attendants' frames cut for the animation.
void LoadLeaderScreen(uint32_t site, int16_t n) {
    using namespace seg045_1160_leader_screen_cpp;
    auto [f, S] = open_frame<FR_LoadLeaderScreen>(site);
    const GrPort port{f.local_block(kLoadPortAt, GrPort::kSize).addr};
    const RectRecord rect{f.local_block(kLoadRectAt, RectRecord::kSize).addr};
    const GrPort court{g_leaderPort.addr};

    S(1);
    call<SetGameCursor>(kBusyCursor);
    S(2);
    g_leaderZan = n;
    S(3);
    g_leaderAnimDisabled = 0;
    S(4);
    g_leaderPortraitIndex = static_cast<int8_t>(g_tribePortraitIndices[tribe_of(n)]);
    S(5);
    // A picture that could not be read (conversion cancelled, or no pixel
    // block) stops the building.
    if (call_c(at(0x1160'2AAA, FR_GR_PicRead), GR_PicRead,
               i16(kPortraitPictures + g_leaderPortraitIndex), kPortraitFirstColor,
               port.addr) != 0 ||
        port.pixels() == 0)
        return;
    S(6);
    g_leaderBodyTile = call<ExtractScaledTile>(port.addr, kBodyX, kBodyY, kBodyW, kBodyH);
    S(7);
    {
        const uint16_t block = port.pixels();
        const uint32_t pixels = pascal<API_GlobalLock>(block);
        g_leaderTransparentColor = hp_rd8(pixels, 0);
        pascal<API_GlobalUnlock>(block);
    }
    for (int16_t k = 0; k < kFaceFrames; ++k) {
        S(8);
        const int16_t c = k < 8 ? k : k < 11 ? i16(k + 2) : i16(k + 4);
        const int16_t left = i16(mod16(c, kFaceColumns) * kFaceCellW);
        const int16_t top = i16(div16(c, kFaceColumns) * kFaceCellH + 1);
        rect_set(rect, left, top, i16(left + kFaceCellW), i16(top + kFaceUpperH));
        S(9);
        g_leaderFaceTiles[k][0] = call<TileExtract>(port.addr, rect.addr);
        S(10);
        rect_set(rect, left, i16(top + kFaceUpperH), i16(left + kFaceCellW),
                 i16(top + kFaceUpperH + kFaceLowerH));
        S(11);
        g_leaderFaceTiles[k][1] = call<TileExtract>(port.addr, rect.addr);
    }
    S(12);
    const int16_t style = call<GetCourtStyle>(n);
    S(13);
    if (call_c(at(0x1160'2BB5, FR_GR_PicRead), GR_PicRead, i16(kCourtPictures + style),
               kCourtFirstColor, court.addr) != 0 ||
        court.pixels() == 0) {
        S(14);
        call<TileDispose>(g_leaderBodyTile.get());
        g_leaderBodyTile = 0;
        for (int16_t k = 0; k < kFaceFrames; ++k) {
            for (int16_t h = 0; h < 2; ++h) {
                S(15);
                call<TileDispose>(g_leaderFaceTiles[k][h].get());
                g_leaderFaceTiles[k][h] = 0;
            }
        }
        S(16);
        call<GR_PortClose>(port.addr);
        return;
    }
    S(17);
    call<CopyPaletteEntries>(port.colorTable().get(), kPortraitFirstColor, court.colorTable().get(),
                             kPortraitFirstColor, kPortraitColors);
    S(18);
    call<GR_PortClose>(port.addr);
    S(19);
    call_c(at(0x1160'2C5D, FR_AnimatePaletteFromGrPort), AnimatePaletteFromGrPort,
           g_leaderDialog.get(), court.addr, kPortraitFirstColor, kCourtColors);
    S(20);
    mem_copy(port.addr, court.addr, GrPort::kSize);
    S(21);
    const int16_t shown = attendants_of(n);
    for (int16_t i = 0; i < shown && i < kAttendants; ++i) {
        S(22);
        const int16_t k = mod16(i16(i + n), kAttendants);
        const uint16_t figure = call<ExtractScaledTile>(port.addr, i16(kFigureX + kFigureStep * k),
                                                        kFigureY, kFigureW, kFigureH);
        S(23);
        call<DrawTileToPortPixels>(figure, court.addr, scale16(g_attendantSlotX[i]), kAttendantY,
                                   kTransparentOwn);
        S(24);
        call<TileDispose>(figure);
    }
    for (int16_t k = 0; k < kAttendants; ++k) {
        for (int16_t fr = 0; fr < kAttendantFrames; ++fr) {
            S(25);
            const int16_t left = i16(kFrameLeft + kFrameW * fr + kFrameColumn * div16(k, 2));
            const int16_t top = i16(kFrameTop + kFrameH * mod16(k, 2));
            rect_set(rect, left, top, i16(left + kFrameW), i16(top + kFrameH));
            S(26);
            g_attendantFrameTiles[k][fr] = call<TileExtract>(court.addr, rect.addr);
        }
    }
    S(27);
    call<DrawTileToPortPixels>(g_leaderBodyTile.get(), court.addr, kLeaderX, int16_t{0},
                               int16_t{g_leaderTransparentColor.get()});
    S(28);
    call<TileDispose>(g_leaderBodyTile.get());
    S(29);
    g_leaderBodyTile = 0;
    S(30);
    g_leaderAnimPos = 0;
    S(31);
    g_attendantFramesReady = 1;
    S(32);
    g_leaderScreenActive = 1;
    S(33);
    call<GR_PortDataToBitmap>(court.addr, int16_t{0});
    S(34);
    pascal<API_ShowWindow>(WindowPort{g_leaderDialog.get()}.window().get(), kShowNormal);
}

// 1160:2E03 CloseLeaderScreen: the tiles and the court port go, then the
// dialog.
void CloseLeaderScreen(uint32_t site) {
    using namespace seg045_1160_leader_screen_cpp;
    auto [f, S] = open_frame<FR_CloseLeaderScreen>(site);
    S(1);
    call<PlaySoundEffect>(kStopSound, kSoundStopMode);
    S(2);
    if (g_leaderScreenActive != 0) {
        for (int16_t k = 0; k < kFaceFrames; ++k) {
            for (int16_t h = 0; h < 2; ++h) {
                S(3);
                call<TileDispose>(g_leaderFaceTiles[k][h].get());
                g_leaderFaceTiles[k][h] = 0;
            }
        }
        for (int16_t k = 0; k < kAttendants; ++k) {
            for (int16_t fr = 0; fr < kAttendantFrames; ++fr) {
                S(4);
                call<TileDispose>(g_attendantFrameTiles[k][fr].get());
                g_attendantFrameTiles[k][fr] = 0;
            }
        }
        S(5);
        call<GR_PortClose>(g_leaderPort.addr);
    }
    S(6);
    if (g_leaderDialog != 0u) {
        S(7);
        call<GR_DialogClose>(g_leaderDialog.get());
    }
    S(8);
    g_leaderDialog = 0u;
    S(9);
    g_leaderScreenActive = 0;
}

namespace seg045_1160_leader_screen_cpp {

// Draws a tile into the court port at (x, y), converts the port and copies
// the tile's rectangle to the dialog.
template <typename Copy>
void draw_and_show(const RectRecord &rect, uint16_t tile, int16_t x, int16_t y, int16_t clear,
                   Copy &&copy) {
    call<DrawTileToPortPixels>(tile, g_leaderPort.addr, x, y, clear);
    call<GR_PortDataToBitmap>(g_leaderPort.addr, int16_t{0});
    const Tile t{pascal<API_GlobalLock>(tile)};
    rect_set(rect, x, y, i16(x + t.width()), i16(y + t.height()));
    pascal<API_GlobalUnlock>(tile);
    copy();
}

}  // namespace seg045_1160_leader_screen_cpp

// 1160:2EE0 DrawLeaderAnimationFrame: the attendants' frame when it changes
// and the upper and lower face frames, each placed by the layout resources.
void DrawLeaderAnimationFrame(uint32_t site, int16_t upper, int16_t lower, int16_t attendant) {
    using namespace seg045_1160_leader_screen_cpp;
    auto [f, S] = open_frame<FR_DrawLeaderAnimationFrame>(site);
    const RectRecord rect{f.local_block(kDrawRectAt, RectRecord::kSize).addr};
    S(1);
    const uint32_t remembered = g_graf.get();
    S(2);
    // Nothing is drawn while no screen was built.
    if (g_leaderAnimDisabled != 0 || g_leaderScreenActive == 0) return;
    S(3);
    const uint16_t court_res = call<GetResource>(
        ds(kTxtCourtLayoutType), i16(kLayoutFirstId + call<GetCourtStyle>(g_leaderZan.get())));
    S(4);
    if (court_res != 0) {
        const uint32_t offsets = pascal<API_GlobalLock>(court_res);
        S(5);
        if (attendant != kNoFrame && attendant != g_lastAttendantFrame &&
            g_attendantFramesReady != 0) {
            const int16_t shown = attendants_of(g_leaderZan.get());
            for (int16_t i = 0; i < shown && i < kAttendants; ++i) {
                S(6);
                const int16_t k = mod16(i16(g_leaderZan + i), kAttendants);
                const int16_t at_tile = i16(k * kAttendantFrames + attendant);
                const int16_t x =
                    i16(scale16(g_attendantSlotX[i]) + mem_rd8(fp_add(offsets, at_tile)));
                const int16_t y = i16(kAttendantY + mem_rd8(fp_add(offsets, at_tile + 12)));
                draw_and_show(
                    rect, g_attendantFrameTiles[k][attendant].get(), x, y, kTransparentOwn, [&] {
                        S(7);
                        call_c(at(0x1160'3061, FR_CopyPortToWindow), CopyPortToWindow,
                               g_leaderPort.addr, g_leaderDialog.get(), rect.addr, rect.addr);
                    });
            }
            S(8);
            g_lastAttendantFrame = attendant;
        }
    }
    S(10);
    const uint16_t face_res =
        call<GetResource>(ds(kTxtFaceLayoutType), i16(kLayoutFirstId + g_leaderPortraitIndex));
    S(11);
    if (face_res != 0) {
        const uint32_t offsets = pascal<API_GlobalLock>(face_res);
        const int16_t clear = g_leaderTransparentColor.get();
        S(12);
        if (upper != kNoFrame) {
            const int16_t x = i16(kLeaderX + mem_rd8(fp_add(offsets, upper)));
            const int16_t y = mem_rd8(fp_add(offsets, upper + kFaceFrames));
            draw_and_show(rect, g_leaderFaceTiles[upper][0].get(), x, y, clear, [&] {
                S(13);
                call_c(at(0x1160'317F, FR_CopyPortToWindow), CopyPortToWindow, g_leaderPort.addr,
                       g_leaderDialog.get(), rect.addr, rect.addr);
            });
        }
        S(14);
        if (lower != kNoFrame) {
            const int16_t x = i16(kLeaderX + mem_rd8(fp_add(offsets, lower)));
            const int16_t y = i16(kLowerFaceY + mem_rd8(fp_add(offsets, lower + kFaceFrames)));
            draw_and_show(rect, g_leaderFaceTiles[lower][1].get(), x, y, clear, [&] {
                S(15);
                call_c(at(0x1160'3246, FR_CopyPortToWindow), CopyPortToWindow, g_leaderPort.addr,
                       g_leaderDialog.get(), rect.addr, rect.addr);
            });
        }
    }
    // Both layouts are let go once the frame is drawn.
    S(16);
    if (court_res != 0) {
        pascal<API_GlobalUnlock>(court_res);
        call<ReleaseResource>(court_res);
    }
    if (face_res != 0) {
        pascal<API_GlobalUnlock>(face_res);
        call<ReleaseResource>(face_res);
    }
    S(17);
    call<SetCurrentPort>(remembered);
}

// 1160:328E ShowLeaderMessage: a message of the leader in the menu box over
// the lower part of the screen, whose area is saved and put back; the
// chosen line (0 the first) is the result.
int16_t ShowLeaderMessage(uint32_t site, uint32_t text, int16_t x, int16_t y) {
    using namespace seg045_1160_leader_screen_cpp;
    auto [f, S] = open_frame<FR_ShowLeaderMessage>(site);
    (void)x;
    (void)y;
    const RectRecord box{f.local_block(kMsgRectBAt, RectRecord::kSize).addr};
    const RectRecord save{f.local_block(kMsgRectSAt, RectRecord::kSize).addr};
    S(1);
    call<SetGrPort>(g_leaderPort.addr);
    rect_set(box, kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
    rect_set(save, kSaveLeft, kBoxTop, kSaveRight, kBoxBottom);
    S(2);
    if (g_leaderScreenActive != 0) {
        S(3);
        call<RawPortToPort>(g_leaderPort.addr, g_leaderPort.addr, box.addr, save.addr, kCopyPlain);
    }
    S(4);
    call<SetZanFont>(g_leaderFontId.get());
    S(5);
    g_menuFontId = g_leaderFontId.get();
    S(6);
    const int16_t choice =
        call<MenuZ>(g_leaderDialog.get(), text, int16_t{0}, int16_t{0},
                    int16_t{g_monoDrawColor.get()}, int16_t{0}, g_leaderPort.addr);
    S(7);
    if (g_leaderScreenActive != 0) {
        S(8);
        call<SetGrPort>(g_leaderPort.addr);
        S(9);
        call<RawPortToPort>(g_leaderPort.addr, g_leaderPort.addr, save.addr, box.addr, kCopyPlain);
        S(10);
        call<GR_PortDataToBitmap>(g_leaderPort.addr, int16_t{0});
        S(11);
        call<CopyPortToWindow>(g_leaderPort.addr, g_leaderDialog.get(), box.addr, box.addr);
    }
    return ax(choice);
}

// 1160:33FC ExtractScaledTile: a tile cut from the port at a rectangle of the
// 320 x 200 layout, scaled by 133/100 across and 16/10 down.
uint16_t ExtractScaledTile(uint32_t site, uint32_t port, int16_t x, int16_t y, int16_t w,
                           int16_t h) {
    using namespace seg045_1160_leader_screen_cpp;
    auto [f, S] = open_frame<FR_ExtractScaledTile>(site);
    const RectRecord rect{f.local_block(kCutRectAt, RectRecord::kSize).addr};
    S(1);
    rect.left() = i16(div32(int32_t{x} * kCutNum, kCutDen));
    S(2);
    rect.top() = scale16(y);
    S(3);
    rect.right() = i16(div32(int32_t{i16(x + w)} * kCutNum, kCutDen));
    S(4);
    rect.bottom() = scale16(i16(y + h));
    S(5);
    return ax(call<TileExtract>(port, rect.addr));
}

// 1160:3487 GetCourtStyle: the court a nation's leader sits in: a despot's
// own hall, else half the government, in the later style once the nation
// knows the advance that brings it.
int16_t GetCourtStyle(uint32_t site, int16_t n) {
    using namespace seg045_1160_leader_screen_cpp;
    auto [f, S] = open_frame<FR_GetCourtStyle>(site);
    S(1);
    if (g_government[n] == kGovernmentOwnCourt) return ax(kGovernmentOwnCourt);
    S(2);
    int16_t style = div16(g_government[n], 2);
    S(3);
    if (call<PlayerKnowsAdvance>(n, kCourtAdvance) != 0) style = i16(style + kCourtAdvanceStyles);
    return ax(style);
}
