// The close of a game: the power graph, the replay and, once a game, the
// final score, the rating and the hall of fame; and the year as the game
// writes it in every date.
#include "core/gen/seg/cities/seg009_1040.h"
#include "core/gen/seg/reports/seg017_1080.h"
#include "core/gen/seg/reports/seg049_1180.h"
#include "core/gen/seg/reports/seg050_1188.h"
#include "core/gen/seg/turn/seg018_1088.h"
#include "core/gen/zan_gvars.h"
#include "core/turn/turn_rules.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_string.h"

using namespace gv;
using namespace turn;

namespace {

constexpr int16_t kShowScore = 1;
constexpr int16_t kEndRadix = 10;
// The era words after the year's number.
constexpr uint16_t kTxtBeforeYearOne = 0x173C;
constexpr uint16_t kTxtFromYearOne = 0x1740;

}  // namespace

// 1088:0B6D RunEndGameSequence: arrived is the nation whose spaceship
// arrived this year, or -1. A retiring player gets no replay; the score,
// rating and hall of fame come once a game (the turn loop marks that).
void RunEndGameSequence(uint32_t site, int16_t arrived) {
    auto [f, S] = open_frame<FR_RunEndGameSequence>(site);
    S(1);
    call<ShowPowerGraph>();
    S(2);
    if (g_quitRequested != kQuitRetire) call<RunReplayMenu>();
    S(3);
    if ((g_spaceshipFlags & kEndSequenceDone) != 0) return;
    S(4);
    const int16_t score = call<ShowZanoviaScore>(int16_t{g_humanPlayer}, kShowScore);
    S(5);
    call<ShowZanoviaRatingRanking>(i16(div16(g_palaceImprovementCount, 2) - 1), score);
    S(6);
    call<LoadHallOfFame>();
    S(7);
    call<InsertHallOfFameEntry>(arrived);
    S(8);
    call<SaveHallOfFame>();
}

// 1088:1DD0 AppendGameYearText: the year's number without its sign, then the
// era word, appended to the message.
void AppendGameYearText(uint32_t site) {
    auto [f, S] = open_frame<FR_AppendGameYearText>(site);
    S(1);
    const int16_t year = g_gameYear;
    call<rt_itoa>(year < 0 ? i16(-year) : year, g_numberTextBuffer.addr, kEndRadix);
    S(2);
    call<rt_strcat>(g_messageText.addr, g_numberTextBuffer.addr);
    S(3);
    call<rt_strcat>(g_messageText.addr, ds(year < 0 ? kTxtBeforeYearOne : kTxtFromYearOne));
}
