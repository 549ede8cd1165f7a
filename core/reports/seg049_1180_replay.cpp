// The replay: the game's history played back from the replay log on a small
// map of the world in the replay window, at normal or slow pace, written to
// a text file, or run silently for the conquest ending; the table of the
// replay's cities and the territory each colours; and the year of a turn.
#include "core/draw_port.h"
#include "core/game_rules.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/logical_screen.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg049_1180_replay_cpp {

using game_rules::kFirstNation;
using game_rules::kMapHeight;
using game_rules::kMapWidth;
using game_rules::kNations;
using game_rules::kOcean;

constexpr int16_t kRadix = 10;

// The modes of the replay.
constexpr int16_t kModeNormal = 1;
constexpr int16_t kModeSlow = 2;
constexpr int16_t kModeText = 3;
constexpr int16_t kModeSilent = 4;

constexpr uint16_t kTxtExportExtension = 0x3876;
constexpr uint16_t kTxtExportTitle = 0x387B;
constexpr uint16_t kTxtNotWritten = 0x3892;
constexpr uint16_t kTxtModeMenu = 0x389E;
constexpr uint16_t kTxtBeforeEpoch = 0x38E6;
constexpr uint16_t kTxtFromEpoch = 0x38EA;
constexpr uint16_t kTxtDateEnd = 0x38EE;
constexpr uint16_t kTxtFounded = 0x38F1;
constexpr uint16_t kTxtCaptured = 0x3905;
constexpr uint16_t kTxtDestroyed = 0x390F;
constexpr uint16_t kTxtWar = 0x391A;
constexpr uint16_t kTxtPeace = 0x392B;
constexpr uint16_t kTxtDiscovery = 0x393D;
constexpr uint16_t kTxtFirstUnit = 0x3948;
constexpr uint16_t kTxtGovernment = 0x3958;
constexpr uint16_t kTxtWonder = 0x395F;
constexpr uint16_t kTxtAncientWonder = 0x3967;
constexpr uint16_t kTxtSummaryOpen = 0x396C;
constexpr uint16_t kTxtSummaryCities = 0x396F;
constexpr uint16_t kTxtSummaryPeople = 0x3979;
constexpr uint16_t kTxtPowerOpen = 0x3985;
constexpr uint16_t kTxtPowerOddOpen = 0x398A;
constexpr uint16_t kTxtPowerOddClose = 0x398C;
constexpr uint16_t kTxtPowerEvenOpen = 0x398E;
constexpr uint16_t kTxtPowerEvenClose = 0x3990;
constexpr uint16_t kTxtNationDestroyed = 0x3992;

// The kinds of records.
constexpr int16_t kKindCity = 1;
constexpr int16_t kKindWar = 2;
constexpr int16_t kKindPeace = 3;
constexpr int16_t kKindDiscovery = 5;
constexpr int16_t kKindFirstUnit = 6;
constexpr int16_t kKindGovernment = 8;
constexpr int16_t kKindCapture = 9;
constexpr int16_t kKindWonder = 10;
constexpr int16_t kKindSummary = 11;
constexpr int16_t kKindPower = 12;
constexpr int16_t kKindNationDestroyed = 13;
constexpr uint8_t kCityRazed = 0xFF;
constexpr int16_t kLastAncientWonder = 7;
constexpr int16_t kWonderNameBase = 24;

constexpr int16_t kListAdvances = 130;
constexpr int16_t kListWonders = 131;
constexpr int16_t kListUnitTypes = 132;
constexpr int16_t kListGovernments = 141;
constexpr int16_t kListAdjectives = 148;
constexpr int16_t kListPlurals = 149;

// The log holds at most this many bytes; a longer length from a damaged
// saved game is read only this far.
constexpr int16_t kLogLimit = 4095;
constexpr int16_t kReplayCities = 128;
constexpr int16_t kNoOwner = -1;
constexpr int16_t kNoDistance = 999;
constexpr int16_t kTerritoryReach = 5;
constexpr int16_t kAltTribe = 8;

constexpr int16_t kDialogTemplate = 148;
constexpr int16_t kDialogFlags = 65;
constexpr int16_t kCursorBusy = 132;
constexpr int16_t kPortWidth = 512;
constexpr int16_t kPortHeight = 320;
constexpr int16_t kLogicalWidth = 320;
constexpr int16_t kLogicalHeight = 200;
constexpr int16_t kPlainFont = 1;
constexpr int16_t kWhite = 15;
constexpr int16_t kBlack = 0;
constexpr int16_t kPace = 5;
constexpr int16_t kTribeSoundMode = 3;
constexpr int16_t kStopSound = 1;
constexpr int16_t kExportOpen = int16_t(0x8004);
constexpr int16_t kExportStem = 8;
constexpr int16_t kStemBytes = 16;

// The small world of the replay window: 6 x 6 pixels a square, from (16, 16).
constexpr int16_t kSquarePixels = 6;
constexpr int16_t kWorldLeft = 16;
constexpr int16_t kWorldTop = 16;
// The strip of the event line.
constexpr int16_t kLineStripHeight = 13;
constexpr int16_t kLineX = 11;
constexpr int16_t kLineY = 4;
constexpr int16_t kLineCopyHeight = 21;

// The export's map: one line per row, 80 characters and a carriage return.
constexpr int16_t kExportLineBytes = kMapWidth + 1;
constexpr uint8_t kExportOcean = ' ';
constexpr uint8_t kExportLand = '.';
constexpr uint8_t kExportCity = '*';
constexpr uint8_t kExportSite = '+';
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr int16_t kCityNameSites = 256;
constexpr uint16_t kTileCity = 0x01;

// The frames' locals whose addresses are handed on.
constexpr int16_t kRectAt = -10;
constexpr int16_t kStemAt = static_cast<int16_t>(-2 - kStemBytes);
constexpr int16_t kExportLineAt = -2 - 82;

int16_t clamp16(int16_t v, int16_t lo, int16_t hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

uint32_t msg() {
    return g_messageText.addr;
}
void cat_ds(uint16_t offset) {
    call<rt_strcat>(msg(), ds(offset));
}
void cat(uint32_t text) {
    call<rt_strcat>(msg(), text);
}
void cat_number(int16_t n) {
    call<rt_itoa>(n, g_numberTextBuffer.addr, kRadix);
    call<rt_strcat>(msg(), g_numberTextBuffer.addr);
}
void cat_plural(int16_t nation) {
    cat(g_zanPluralNames[nation].addr);
}
void set_screen_font(int16_t font) {
    mem_wr16(fp_add(g_pScreenPort.get(), kScreenPortFont), u16(font));
}

// Copies a zero-ended text into a 32-byte name slot: at most 31 characters
// and a zero, whatever the text's length.
void copy_name(uint32_t slot, uint32_t text) {
    constexpr uint16_t kNameBytes = 32;
    call<rt_strncpy>(slot, text, uint16_t{kNameBytes - 1});
    mem_wr8(fp_add(slot, kNameBytes - 1), 0);
}

// A square of the replay's world filled in a system colour.
void fill_square(const RectRecord &r, int16_t x, int16_t y, uint8_t colour) {
    rect_set(r, i16(kWorldLeft + kSquarePixels * x), i16(kWorldTop + kSquarePixels * y),
             i16(kWorldLeft + kSquarePixels * (x + 1)), i16(kWorldTop + kSquarePixels * (y + 1)));
    const uint16_t brush = call<CreateBrushForColorIndex>(int16_t{colour});
    pascal<API_FillRect>(g_replayPort.drawPort().dc().get(), r.addr, brush);
    pascal<API_DeleteObject>(brush);
}

// A payload byte of the log.
int16_t log_byte(int16_t at) {
    return int16_t{g_replayLog[at].get()};
}

}  // namespace seg049_1180_replay_cpp

// 1180:F180 TurnToYear: the year of a turn; the steps of the calendar shorten
// at turns 250, 300, 350 and 400.
int16_t TurnToYear(uint32_t site, int16_t turn) {
    auto [f, S] = open_frame<FR_TurnToYear>(site);
    S(1);
    if (turn <= 250) return ax(i16(20 * turn - 4000));
    S(2);
    if (turn <= 300) return ax(i16(10 * turn - 1500));
    S(3);
    if (turn <= 350) return ax(i16(5 * turn));
    S(4);
    if (turn <= 400) return ax(i16(2 * turn + 1050));
    S(5);
    return ax(i16(turn + 1450));
}

// 1180:F100 ReloadZanNamesForSlot: the adjective and plural of the slot's
// tribe from the tribes' string lists.
void ReloadZanNamesForSlot(uint32_t site, int16_t slot) {
    using namespace seg049_1180_replay_cpp;
    auto [f, S] = open_frame<FR_ReloadZanNamesForSlot>(site);
    S(1);
    const uint32_t adjective = call<GetIndCString>(kListAdjectives, int16_t{g_playerZanId[slot]});
    S(2);
    copy_name(g_zanAdjectives[slot].addr, adjective);
    S(3);
    const uint32_t plural = call<GetIndCString>(kListPlurals, int16_t{g_playerZanId[slot]});
    S(4);
    copy_name(g_zanPluralNames[slot].addr, plural);
}

// 1180:F000 AddReplayCity: the city into the first free slot of the replay's
// table; a full table drops it.
void AddReplayCity(uint32_t site, int16_t owner, int16_t x, int16_t y) {
    using namespace seg049_1180_replay_cpp;
    auto [f, S] = open_frame<FR_AddReplayCity>(site);
    for (int16_t i = 0; i < kReplayCities; ++i) {
        S(1);
        if (g_replayCityOwner[i] != kNoOwner) continue;
        S(2);
        g_replayCityOwner[i] = owner;
        g_replayCityX[i] = x;
        g_replayCityY[i] = y;
        return;
    }
}

// 1180:F140 SetReplayCityOwnerAt: the owner of the first slot standing at
// (x, y), free or not; none there changes nothing.
void SetReplayCityOwnerAt(uint32_t site, int16_t owner, int16_t x, int16_t y) {
    using namespace seg049_1180_replay_cpp;
    auto [f, S] = open_frame<FR_SetReplayCityOwnerAt>(site);
    for (int16_t i = 0; i < kReplayCities; ++i) {
        S(1);
        if (g_replayCityX[i] != x || g_replayCityY[i] != y) continue;
        S(2);
        g_replayCityOwner[i] = owner;
        return;
    }
}

// 1180:F080 FindNearestReplayCity: the slot of the nearest replay city with
// an owner, the first of equal distances; its distance goes to
// g_replayNearestCityDist, 999 (and the result -1) when there is none.
int16_t FindNearestReplayCity(uint32_t site, int16_t x, int16_t y) {
    using namespace seg049_1180_replay_cpp;
    auto [f, S] = open_frame<FR_FindNearestReplayCity>(site);
    S(1);
    int16_t best = kNoDistance;
    int16_t found = -1;
    for (int16_t i = 0; i < kReplayCities; ++i) {
        S(2);
        if (g_replayCityOwner[i] == kNoOwner) continue;
        S(3);
        const int16_t d =
            call<MapDistance>(x, int16_t{g_replayCityX[i]}, y, int16_t{g_replayCityY[i]});
        S(4);
        if (d < best) {
            best = d;
            found = i;
        }
    }
    S(5);
    g_replayNearestCityDist = best;
    return ax(found);
}

// 1180:F0C0 RedrawReplayTerritory: the land around (x, y) in the colour of
// the nearest replay city within 5 squares on the same body, grey otherwise;
// the city's own square in white (light grey for nation 1). The rows and
// columns are clamped, without wrapping at the map's seam.
void RedrawReplayTerritory(uint32_t site, int16_t x, int16_t y) {
    using namespace seg049_1180_replay_cpp;
    auto [f, S] = open_frame<FR_RedrawReplayTerritory>(site);
    const RectRecord r = f.local_record<RectRecord>(kRectAt);
    S(1);
    if (g_replayMode == kModeSilent) return;
    const int16_t top = clamp16(i16(y - kTerritoryReach), 2, 49);
    const int16_t bottom = clamp16(i16(y + kTerritoryReach), 2, 49);
    const int16_t left = clamp16(i16(x - kTerritoryReach), 0, kMapWidth);
    const int16_t right = clamp16(i16(x + kTerritoryReach), 0, kMapWidth);
    for (int16_t row = top; row < bottom; ++row) {
        for (int16_t col = left; col < right; ++col) {
            S(2);
            if (call<GetTerrainType>(col, row) == kOcean) continue;
            S(3);
            const int16_t city = call<FindNearestReplayCity>(col, row);
            uint8_t colour = g_egaToSystemColor[8];
            S(4);
            if (g_replayNearestCityDist <= kTerritoryReach) {
                const int16_t cx = g_replayCityX[city];
                const int16_t cy = g_replayCityY[city];
                S(5);
                const int16_t body = call<GetBodyId>(col, row);
                S(6);
                if (body == call<GetBodyId>(cx, cy)) {
                    S(7);
                    const int16_t owner = g_replayCityOwner[city];
                    if (col == cx && row == cy)
                        colour = g_egaToSystemColor[owner == kFirstNation ? 7 : 15];
                    else
                        colour = g_zanLightColor[owner];
                }
            }
            S(8);
            if (g_monochromeMode == 0) fill_square(r, col, row, colour);
            S(9);
            rect_set(r, i16(kWorldLeft + kSquarePixels * col), i16(kWorldTop + kSquarePixels * row),
                     i16(kWorldLeft + kSquarePixels * (col + 1)),
                     i16(kWorldTop + kSquarePixels * (row + 1)));
            call<CopyPortToWindow>(g_replayPort.addr, g_replayWindow.get(), r.addr, r.addr);
        }
    }
}

// 1180:0E78 ShowReplayLine: the event line of g_messageText (upper-cased for
// the human's nation) in the strip at the top of the window and, for the
// text export, in the file. Nothing in the silent mode.
void ShowReplayLine(uint32_t site) {
    using namespace seg049_1180_replay_cpp;
    auto [f, S] = open_frame<FR_ShowReplayLine>(site);
    const RectRecord r = f.local_record<RectRecord>(kRectAt);
    S(1);
    if (g_replayMode == kModeSilent) return;
    S(2);
    if (g_replayEventZan == g_humanPlayer) {
        S(3);
        call<StrUpper>(msg());
    }
    S(4);
    if (g_replayMode == kModeText) {
        S(5);
        const uint16_t length = call<rt_strlen>(msg());
        mem_wr8(fp_add(msg(), length), kLineFeed);
        mem_wr8(fp_add(msg(), length + 1), 0);
        S(6);
        call<WriteFileSpec>(g_replayFile.addr, int32_t{length + 1}, msg(), 0u);
    }
    S(7);
    call<FillRectLogical>(g_pScreenPort.get(), int16_t{0}, int16_t{0}, kLogicalWidth,
                          kLineStripHeight, kWhite);
    S(8);
    call<DrawScreenText>(msg(), kLineX, kLineY, kBlack);
    S(9);
    rect_set(r, 0, 0, kPortWidth, kLineCopyHeight);
    call_c(at(0x1180'1361, FR_CopyPortToWindow), CopyPortToWindow, g_replayPort.addr,
           g_replayWindow.get(), r.addr, r.addr);
}

// 1180:F1C0 WriteReplayMapText: the world as text at the head of the export:
// a line per row, a space for ocean and a full stop for land, each city
// name's site marked (an asterisk where a city stands now, a plus sign
// otherwise) and followed by the name as far as the line goes.
void WriteReplayMapText(uint32_t site) {
    using namespace seg049_1180_replay_cpp;
    auto [f, S] = open_frame<FR_WriteReplayMapText>(site);
    const MemBlock line = f.local_block(kExportLineAt, kExportLineBytes);
    for (int16_t row = 0; row < kMapHeight; ++row) {
        for (int16_t col = 0; col < kMapWidth; ++col) {
            S(1);
            const bool ocean = call<GetTerrainType>(col, row) == kOcean;
            mem_wr8(fp_add(line.addr, col), ocean ? kExportOcean : kExportLand);
        }
        S(2);
        mem_wr8(fp_add(line.addr, kMapWidth), kCarriageReturn);
        for (int16_t col = 0; col < kMapWidth; ++col) {
            S(3);
            if (call<GetTerrainType>(col, row) == kOcean) continue;
            int16_t n = 0;
            for (; n < kCityNameSites; ++n) {
                S(4);
                if (g_cityNameSiteX[n] == col && g_cityNameSiteY[n] == row) break;
            }
            S(5);
            if (n == kCityNameSites) continue;
            S(6);
            const bool city = (call<GetTileImprovements>(col, row) & kTileCity) != 0;
            mem_wr8(fp_add(line.addr, col), city ? kExportCity : kExportSite);
            const uint32_t name = g_cityNames[n].addr;
            for (int16_t k = 0; col + 1 + k < kMapWidth; ++k) {
                S(7);
                const uint8_t c = mem_rd8(fp_add(name, k));
                if (c == 0) break;
                mem_wr8(fp_add(line.addr, col + 1 + k), c);
            }
        }
        S(8);
        call<WriteFileSpec>(g_replayFile.addr, int32_t{kExportLineBytes}, line.addr, 0u);
    }
}

// 1180:F040 CloseReplayWindow: the replay window and its port closed (when
// they were opened), and the plain screen-text font.
void CloseReplayWindow(uint32_t site) {
    using namespace seg049_1180_replay_cpp;
    auto [f, S] = open_frame<FR_CloseReplayWindow>(site);
    S(1);
    if (g_replayWindow != 0u) {
        S(2);
        call<GR_DialogClose>(g_replayWindow.get());
        S(3);
        call<GR_PortClose>(g_replayPort.addr);
        S(4);
        g_replayWindow = 0u;
    }
    S(5);
    set_screen_font(kPlainFont);
}

// 1180:017A ChooseReplayModeAndOpenWindow: the mode (silent when forced, else
// the player's choice, 0 leaving) and, for a replay, its window and the
// port it draws in. A window that cannot be opened leaves the menu, whatever
// the mode.
void ChooseReplayModeAndOpenWindow(uint32_t site) {
    using namespace seg049_1180_replay_cpp;
    auto [f, S] = open_frame<FR_ChooseReplayModeAndOpenWindow>(site);
    const RectRecord r = f.local_record<RectRecord>(kRectAt);
    S(1);
    if (g_forceSilentReplay != 0) {
        S(2);
        g_replayMode = kModeSilent;
    } else {
        S(3);
        g_replayMode = call_c(at(0x1180'01A1, FR_ShowTextDialog), ShowTextDialog, ds(kTxtModeMenu),
                              int16_t{0}, int16_t{0});
    }
    S(4);
    if (g_replayMode <= 0) return;
    S(5);
    g_replayWindow = 0u;
    if (call_c(at(0x1180'01D9, FR_GR_DialogOpen), GR_DialogOpen, kDialogTemplate, kDialogFlags,
               g_replayWindow.addr) != 0) {
        S(6);
        g_replayWindow = 0u;
        g_replayMode = 0;
        return;
    }
    S(7);
    call<FillRectLogical>(g_pScreenPort.get(), int16_t{0}, int16_t{0}, kLogicalWidth,
                          kLogicalHeight, kBlack);
    S(8);
    call<SetGameCursor>(kCursorBusy);
    S(9);
    rect_set(r, 0, 0, kPortWidth, kPortHeight);
    const uint16_t colours = call<GetWindowPortColorTable>(g_replayWindow.get());
    S(10);
    if (call_c(at(0x1180'024C, FR_GR_PortOpen), GR_PortOpen, g_replayPort.addr, r.addr, colours,
               0u) != 0) {
        S(11);
        call<GR_DialogClose>(g_replayWindow.get());
        g_replayWindow = 0u;
        g_replayMode = 0;
        return;
    }
    S(12);
    call<SetGrPort>(g_replayPort.addr);
    S(13);
    call<FillRectLogical>(g_pScreenPort.get(), int16_t{0}, int16_t{0}, kLogicalWidth,
                          kLogicalHeight, kWhite);
    S(14);
    set_screen_font(kPlainFont);
}

// 1180:02D3 PlayReplay: every record of the log from the start, each as a
// line with its date, cities colouring their territory on the small world;
// the nations as they were at the start, their tribes changing as nations
// fall. A key or click stops a shown replay.
void PlayReplay(uint32_t site) {
    using namespace seg049_1180_replay_cpp;
    auto [f, S] = open_frame<FR_PlayReplay>(site);
    const RectRecord r = f.local_record<RectRecord>(kRectAt);
    const int16_t mode = g_replayMode;
    const int16_t human = g_humanPlayer;

    S(1);
    if (g_monochromeMode != 0 && mode != kModeSilent) {
        S(2);
        call<SetForeColor>(int16_t{g_uiColors[15]});
        S(3);
        call<SetBackColorIndex>(int16_t{g_uiColors[0]});
    }
    for (int16_t i = 0; i < kReplayCities; ++i) {
        S(4);
        g_replayCityOwner[i] = kNoOwner;
    }

    // The nations' tribes as they were at the start.
    int16_t tribes[kNations] = {};
    for (int16_t n = kFirstNation; n < kNations; ++n) {
        S(5);
        tribes[n] = g_playerZanId[n];
        if (n == human) continue;
        S(6);
        g_playerZanId[n] = (g_altZanSetMask >> n & 1) != 0 ? i16(n + kAltTribe) : n;
        S(7);
        call<ReloadZanNamesForSlot>(n);
    }

    S(8);
    if (mode != kModeSilent) {
        for (int16_t y = 1; y <= 48; ++y) {
            for (int16_t x = 0; x < kMapWidth; ++x) {
                S(9);
                if (g_monochromeMode != 0) continue;
                S(10);
                const bool ocean = call<GetTerrainType>(x, y) == kOcean;
                S(11);
                fill_square(r, x, y, g_egaToSystemColor[ocean ? 1 : 8]);
            }
        }
        S(12);
        rect_set(r, 0, 0, kPortWidth, kPortHeight);
        call<CopyPortToWindow>(g_replayPort.addr, g_replayWindow.get(), r.addr, r.addr);
    }

    S(13);
    call<FlushInputEvents>();
    const int16_t length = g_replayLogLength;
    const int16_t end = length < kLogLimit ? length : kLogLimit;
    int16_t pos = 0;
    while (pos < end) {
        S(14);
        const int16_t b0 = log_byte(pos);
        const int16_t turn = i16((b0 * 256 & 0x0FFF) | log_byte(i16(pos + 1)));
        const int16_t kind = i16(b0 >> 4);
        pos = i16(pos + 2);
        S(15);
        const int16_t year = call<TurnToYear>(turn);
        S(16);
        g_replayEventZan = -1;
        call<rt_itoa>(year < 0 ? i16(-year) : year, msg(), kRadix);
        cat_ds(year < 0 ? kTxtBeforeEpoch : kTxtFromEpoch);
        cat_ds(kTxtDateEnd);

        S(17);
        if (kind == kKindCity || kind == kKindCapture) {
            const int16_t who = log_byte(pos);
            const int16_t name = log_byte(i16(pos + 1));
            const int16_t x = log_byte(i16(pos + 2));
            const int16_t y = log_byte(i16(pos + 3));
            pos = i16(pos + 4);
            S(18);
            g_replayEventZan = who;
            const bool razed = kind == kKindCity && who == kCityRazed;
            S(19);
            if (razed) {
                cat(g_cityNames[name].addr);
                cat_ds(kTxtDestroyed);
            } else {
                cat_plural(who);
                cat_ds(kind == kKindCity ? kTxtFounded : kTxtCaptured);
                cat(g_cityNames[name].addr);
            }
            S(20);
            call<ShowReplayLine>();
            S(21);
            if (razed)
                call<SetReplayCityOwnerAt>(kNoOwner, x, y);
            else if (kind == kKindCity)
                call<AddReplayCity>(who, x, y);
            else
                call<SetReplayCityOwnerAt>(who, x, y);
            S(22);
            call<RedrawReplayTerritory>(x, y);
        } else if (kind == kKindWar || kind == kKindPeace) {
            const int16_t pair = log_byte(pos);
            pos = i16(pos + 1);
            S(23);
            cat_plural(i16(pair >> 4));
            cat_ds(kind == kKindWar ? kTxtWar : kTxtPeace);
            cat_plural(i16(pair & 15));
            S(24);
            if (mode != kModeNormal) call<ShowReplayLine>();
        } else if (kind == kKindDiscovery || kind == kKindFirstUnit || kind == kKindGovernment ||
                   kind == kKindWonder) {
            const int16_t who = log_byte(pos);
            const int16_t what = log_byte(i16(pos + 1));
            pos = i16(pos + 2);
            S(25);
            g_replayEventZan = who;
            cat_plural(who);
            S(26);
            uint32_t name = 0;
            if (kind == kKindDiscovery) {
                cat_ds(kTxtDiscovery);
                name = call<GetIndCString>(kListAdvances, what);
            } else if (kind == kKindFirstUnit) {
                cat_ds(kTxtFirstUnit);
                name = call<GetIndCString>(kListUnitTypes, what);
            } else if (kind == kKindGovernment) {
                cat_ds(kTxtGovernment);
                name = call<GetIndCString>(kListGovernments, what);
            } else {
                cat_ds(kTxtWonder);
                if (what <= kLastAncientWonder) cat_ds(kTxtAncientWonder);
                name = call<GetIndCString>(kListWonders, i16(what + kWonderNameBase));
            }
            S(27);
            cat(name);
            S(28);
            if (mode != kModeNormal) call<ShowReplayLine>();
        } else if (kind == kKindSummary) {
            const int16_t count = log_byte(pos);
            const int16_t people = i16(log_byte(i16(pos + 1)) * 256 + log_byte(i16(pos + 2)));
            pos = i16(pos + 3);
            S(29);
            g_replayEventZan = human;
            cat_plural(human);
            cat_ds(kTxtSummaryOpen);
            cat_number(count);
            cat_ds(kTxtSummaryCities);
            S(30);
            call<AppendPopulationText>(people);
            S(31);
            cat_ds(kTxtSummaryPeople);
            S(32);
            if (mode != kModeNormal) call<ShowReplayLine>();
        } else if (kind == kKindPower) {
            S(33);
            call<rt_strcpy>(msg(), ds(kTxtPowerOpen));
            for (int16_t k = 0; k < 4; ++k) {
                S(34);
                const int16_t places = log_byte(i16(pos + k));
                const int16_t high = i16(places >> 4);
                const int16_t low = i16(places & 15);
                if (high != 0) {
                    cat_number(i16(2 * k + 1));
                    cat_ds(kTxtPowerOddOpen);
                    cat_plural(high);
                    cat_ds(kTxtPowerOddClose);
                }
                S(35);
                if (low != 0) {
                    cat_number(i16(2 * k + 2));
                    cat_ds(kTxtPowerEvenOpen);
                    cat_plural(low);
                    cat_ds(kTxtPowerEvenClose);
                }
            }
            pos = i16(pos + 4);
            S(36);
            if (mode == kModeSlow) {
                S(37);
                call<ShowReplayLine>();
                S(38);
                call<WaitForKeyOrClick>();
            }
        } else if (kind == kKindNationDestroyed) {
            const int16_t fallen = log_byte(pos);
            const int16_t victor = log_byte(i16(pos + 1));
            pos = i16(pos + 2);
            // Only a computer nation's slot passes to the other tribe of its
            // pair; a record naming another slot changes nothing.
            const bool slot = fallen >= kFirstNation && fallen < kNations && fallen != human;
            S(39);
            g_replayEventZan = fallen;
            S(40);
            if (mode == kModeSilent && victor == human && slot) {
                S(41);
                call<ShowConqueredZanLeader>(fallen, year);
            }
            S(42);
            cat(g_zanAdjectives[fallen].addr);
            cat_ds(kTxtNationDestroyed);
            cat_plural(victor);
            S(43);
            if (mode != kModeNormal) call<ShowReplayLine>();
            S(44);
            if (slot) {
                g_playerZanId[fallen] = i16(g_playerZanId[fallen] ^ kAltTribe);
                S(45);
                call<ReloadZanNamesForSlot>(fallen);
            }
        }

        S(46);
        if (mode == kModeSlow ||
            (mode == kModeNormal && (kind == kKindCity || kind == kKindCapture))) {
            S(47);
            call<DelayTimerTicks>(kPace);
        }
        S(48);
        if (mode != kModeSilent) {
            S(49);
            call_c(at(0x1180'0DCD, FR_PollMouseClick), PollMouseClick);
            S(50);
            call<SetGrPort>(g_replayPort.addr);
            S(51);
            if (g_mouseClickButton != 0) break;
            S(52);
            if (call<IsKeyPending>() != 0) break;
        }
    }

    for (int16_t n = kFirstNation; n < kNations; ++n) {
        S(53);
        g_playerZanId[n] = tribes[n];
    }
    for (int16_t n = kFirstNation; n < kNations; ++n) {
        S(54);
        if (n == human) continue;
        S(55);
        call<ReloadZanNamesForSlot>(n);
    }
}

// 1180:0000 RunReplayMenu: the replay menu until the player leaves it: each
// replay in its window (a text export into the file the player chooses),
// then the human tribe's sound until a key or click.
void RunReplayMenu(uint32_t site) {
    using namespace seg049_1180_replay_cpp;
    auto [f, S] = open_frame<FR_RunReplayMenu>(site);
    const MemBlock stem = f.local_block(kStemAt, kStemBytes);
    for (;;) {
        S(1);
        call<ChooseReplayModeAndOpenWindow>();
        S(2);
        if (g_replayMode <= 0) return;
        S(3);
        if (g_replayMode == kModeText) {
            S(4);
            call<rt_strncpy>(stem.addr, g_leaderNames[g_humanPlayer].addr, uint16_t{kExportStem});
            mem_wr8(fp_add(stem.addr, kExportStem), 0);
            S(5);
            call<StripNonAlphanumeric>(stem.addr);
            S(6);
            call<rt_strcat>(stem.addr, ds(kTxtExportExtension));
            S(7);
            bool ready = call_c(at(0x1180'00AC, FR_ShowSaveFileDialog), ShowSaveFileDialog,
                                g_replayFile.addr, ds(kTxtExportTitle), stem.addr) == 0;
            if (ready) {
                S(8);
                call<DeleteFileSpecStub>(g_replayFile.addr);
                S(9);
                // A file that cannot be made or opened is not written: the
                // player is told as when no file was chosen.
                ready = call<CreateFileSpec>(g_replayFile.addr, int16_t{1}) == 0;
                S(10);
                if (ready)
                    ready = call<OpenFileSpec>(g_replayFile.addr, kExportOpen,
                                               g_replayFileHandle.addr) == 0;
            }
            S(11);
            if (!ready) {
                S(12);
                call<ShowTextDialog>(ds(kTxtNotWritten), int16_t{0}, int16_t{0});
                S(13);
                call<CloseReplayWindow>();
                continue;
            }
            S(14);
            call<WriteReplayMapText>();
        }
        S(15);
        call<PlayReplay>();
        S(16);
        if (g_replayMode == kModeText) {
            S(17);
            call<CloseFileSpec>(g_replayFile.addr);
        } else {
            S(18);
            const int16_t sound = g_zanAttributes[g_playerZanId[g_humanPlayer]].tribeSound();
            call<PlaySoundEffect>(sound, kTribeSoundMode);
            S(19);
            call<FlushInputEvents>();
            S(20);
            call<WaitForKeyOrClick>();
            S(21);
            call<PlaySoundEffect>(kStopSound, kStopSound);
        }
        S(22);
        call<CloseReplayWindow>();
    }
}
