// Advances and research: whether a nation knows an advance, the computer's
// weight for one, the single road by which every advance is gained (with its
// announcements, the first discoverer, the barracks and the wonder that
// shares advances), and the end of a research: the next advance drawn for a
// computer nation, or for the human the discovery, the advisor's
// recommendation and the choice of the next target.
#include "core/draw_port.h"
#include "core/gen/seg/ai/seg016_1078.h"
#include "core/gen/seg/cities/seg007_1030.h"
#include "core/gen/seg/cities/seg008_1038.h"
#include "core/gen/seg/cities/seg047_1170.h"
#include "core/gen/seg/diplomacy/seg045_1160.h"
#include "core/gen/seg/reports/seg005_1020.h"
#include "core/gen/seg/reports/seg014_1068.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg024_10B8.h"
#include "core/gen/seg/shell/seg027_10D0.h"
#include "core/gen/seg/shell/seg029_10E0.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/shell/seg040_1138.h"
#include "core/gen/seg/shell/seg043_1150.h"
#include "core/gen/seg/shell/seg054_11A8.h"
#include "core/gen/seg/shell/seg058_11C8.h"
#include "core/gen/seg/shell/seg059_11D0.h"
#include "core/gen/seg/shell/seg062_11E8.h"
#include "core/gen/seg/shell/seg064_11F8.h"
#include "core/gen/seg/shell/seg065_1200.h"
#include "core/gen/seg/shell/seg069_1220.h"
#include "core/gen/seg/turn/seg030_10E8.h"
#include "core/gen/seg/units/seg057_11C0.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/logical_screen.h"
#include "core/turn/turn_rules.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_string.h"

using namespace gv;
using namespace turn;

namespace {

// Advances the research code names.
constexpr int16_t kAdvanceWriting = 20;        // scholars instead of elders; the advisors
constexpr int16_t kAdvanceLeaderTales = 8;     // a computer leader tells of its discovery
constexpr int16_t kAdvanceFirstAdvice = 5;     // the embassy advice
constexpr int16_t kAdvanceDiscoveryLook = 54;  // the second discovery screen
constexpr int16_t kBarracksEndA = 34;
constexpr int16_t kBarracksEndB = 37;
// The improvement the two advances above take from every city: improvement
// 2, bit 1 of the improvement word.
constexpr uint32_t kBarracksBit = 0x02;
// The wonder that hands advances known by two nations to its owner.
constexpr int16_t kSharingWonder = 5;
constexpr int16_t kSharedSource = -2;  // the source of an advance that wonder gave
constexpr int16_t kNationsKnowingToShare = 2;

// The disposition word that weighs the computer's research.
constexpr int kResearchDisposition = 2;
constexpr int16_t kDrawWeightFactor = 4;
constexpr int16_t kCoinSides = 2;
constexpr int16_t kLeaderTalesChance = 3;

// Replay log: a first discovery.
constexpr int16_t kReplayDiscovery = 5;
constexpr int16_t kReplayDiscoveryBytes = 2;

// The option bits read here.
constexpr uint16_t kOptionRemarks = 0x01;
constexpr uint16_t kOptionPictures = 0x08;

// Pictures of the text dialogs.
constexpr int16_t kPictureNone = 0;
constexpr int16_t kPictureBarracks = 3;
constexpr int16_t kPictureScience = 6;

// The leader's discovery talk.
constexpr int16_t kLeaderMoodPleased = 2;
constexpr int16_t kLeaderTalkTicks = 12;
constexpr int16_t kLeaderTextX = 20;
constexpr int16_t kLeaderTextY = 139;
constexpr int16_t kAudienceAnswerNone = -1;
constexpr int16_t kLeaderPluralSlot = 0;
constexpr int16_t kLeaderAdvanceSlot = 3;

// Positions the text dialogs are given (not read by the dialog).
constexpr int16_t kNewsX = 100;
constexpr int16_t kNewsY = 80;
constexpr int16_t kBarracksX = 80;
constexpr int16_t kBarracksY = 100;
constexpr int16_t kAdvisorX = 8;
constexpr int16_t kAdvisorBottom = 168;
constexpr int16_t kAdvisorLine = 8;
constexpr int16_t kChoiceX = 80;
constexpr int16_t kChoiceY = 64;
constexpr int16_t kFutureX = 100;
constexpr int16_t kFutureY = 80;
constexpr int16_t kRadix = 10;

// The screen port's font word while the advisor speaks, and after.
constexpr uint16_t kAdvisorFont = 2;
constexpr uint16_t kPlainFont = 1;

// The choice list: held back from difficulty 1 on, after two entries, are
// the advances whose distance from the nation's count is a multiple of 3.
constexpr int16_t kListAlwaysShown = 2;
constexpr int16_t kListHoldBackStep = 3;
// The result when only the future advance is left to research.
constexpr int16_t kResultFutureOnly = 72;

// The discovery screen: two looks (dialogs 146 and 147, pictures 142 and
// 143), the advance's picture 1100 + advance, the text and the picture's
// dialog items.
constexpr int16_t kDiscoveryDialog = 146;
constexpr int16_t kDiscoveryOpenFlags = 65;
constexpr int16_t kDiscoveryBackdrop = 142;
constexpr int16_t kBackdropOption = 72;
constexpr int16_t kBackdropFirstColour = 72;
constexpr int16_t kBackdropColours = 64;
constexpr int16_t kAdvancePictureBase = 1100;
constexpr int16_t kAdvancePictureOption = 136;
constexpr int16_t kAdvanceFirstColour = 136;
constexpr int16_t kAdvanceColours = 96;
constexpr int16_t kDiscoveryTextItem = 101;
constexpr int16_t kDiscoveryPictureItem = 102;
constexpr int16_t kDiscoveryFont = 7;
constexpr int16_t kDiscoveryFontSecondLook = 1;
constexpr int16_t kDiscoveryTextAlign = 1;  // centred
constexpr int16_t kZoomSteps = 8;

// Texts of the data segment.
constexpr uint16_t kTxtScholars = 0x3643;
constexpr uint16_t kTxtElders = 0x364F;
constexpr uint16_t kTxtDiscovery = 0x3659;
constexpr uint16_t kTxtFutureNumber = 0x3672;
constexpr uint16_t kTxtDiscoveryEnd = 0x3674;
constexpr uint16_t kLabelFirstResearch = 0x3676;
constexpr uint16_t kTxtAdvisor = 0x367F;
constexpr uint16_t kTxtAdvisorAllows = 0x3697;
constexpr uint16_t kTxtAdvisorUnit = 0x36A9;
constexpr uint16_t kTxtAdvisorImprovement = 0x36B0;
constexpr uint16_t kTxtAdvisorNothing = 0x36B7;
constexpr uint16_t kTxtChoiceTitle = 0x36B9;
constexpr uint16_t kTxtChoiceScholars = 0x36D5;
constexpr uint16_t kTxtChoiceElders = 0x36E0;
constexpr uint16_t kTxtChoiceQuestion = 0x36E9;
constexpr uint16_t kTxtChoiceSeparator = 0x3709;
constexpr uint16_t kTxtFutureOnly = 0x370B;
constexpr uint16_t kTxtLearn = 0x371F;
constexpr uint16_t kTxtAcquire = 0x3729;
constexpr uint16_t kTxtFrom = 0x3733;
constexpr uint16_t kTxtTheirWonder = 0x373E;
constexpr uint16_t kTxtGainEnd = 0x374C;
constexpr uint16_t kTxtGainImprovement = 0x374E;
constexpr uint16_t kTxtGainUnit = 0x3750;
constexpr uint16_t kLabelLeaderTales = 0x3752;
constexpr uint16_t kLabelEmbassyAdvice = 0x3757;
constexpr uint16_t kTxtBarracks = 0x3786;
constexpr uint16_t kTxtBarracksEnd = 0x3796;
constexpr uint16_t kTxtWonderEnds = 0x37B9;
constexpr uint16_t kTxtWonderEndsEnd = 0x37D1;

// CompleteResearch's frame: the discovery dialog's port, the backdrop and
// the advance's picture, their rectangles, the dialog items' words and the
// text box's growth.
constexpr int16_t kCrDialog = -6;
constexpr int16_t kCrBackdrop = kCrDialog - static_cast<int16_t>(GrPort::kSize);
constexpr int16_t kCrPicture = kCrBackdrop - static_cast<int16_t>(GrPort::kSize);
constexpr int16_t kCrWhole = kCrPicture - static_cast<int16_t>(RectRecord::kSize);
constexpr int16_t kCrText = kCrWhole - static_cast<int16_t>(RectRecord::kSize);
constexpr int16_t kCrPlace = kCrText - static_cast<int16_t>(RectRecord::kSize);
constexpr int16_t kCrZoom = kCrPlace - static_cast<int16_t>(RectRecord::kSize);
constexpr int16_t kCrItemType = kCrZoom - 2;
constexpr int16_t kCrItem = kCrItemType - 2;
constexpr int16_t kCrGrowth = kCrItem - 2;
constexpr uint16_t kCrLocalBytes = static_cast<uint16_t>(-2 - kCrGrowth);
static_assert(kCrLocalBytes == 166);

uint32_t msg() {
    return g_messageText.addr;
}

// Appends a text of the data segment, or a far text, to the message.
void cat_ds(uint16_t offset) {
    call<rt_strcat>(msg(), ds(offset));
}
void cat(uint32_t text) {
    call<rt_strcat>(msg(), text);
}

// The name of entry n of a string list.
uint32_t name_of(int16_t list, int16_t n) {
    return call<GetIndCString>(list, n);
}

// Appends a number in decimal to the message.
void cat_number(int16_t n) {
    call<rt_itoa>(n, g_numberTextBuffer.addr, kRadix);
    call<rt_strcat>(msg(), g_numberTextBuffer.addr);
}

// The word of the human's tribe record.
TribeRecord tribe_of(int16_t nation) {
    return g_zanAttributes[g_playerZanId[nation]];
}

bool has_embassy_with(int16_t nation) {
    return (g_diplomacyStatus[g_humanPlayer][nation] & kDiplomacyEmbassy) != 0;
}

}  // namespace

// 1170:3181 PlayerKnowsAdvance: 1 when the nation knows the advance; -1
// (no advance) is known by all, the future advance and the barbarians'
// knowledge never.
int16_t PlayerKnowsAdvance(uint32_t site, int16_t nation, int16_t advance) {
    auto [f, S] = open_frame<FR_PlayerKnowsAdvance>(site);
    S(1);
    if (advance == kNone) return ax(int16_t{1});
    S(2);
    if (advance > kFutureAdvance - 1 || advance < kNone || nation == kBarbarians)
        return ax(int16_t{0});
    S(3);
    const uint16_t word = u16(g_zanKnownAdvances[nation][div16(advance, 16)].get());
    return ax(i16((word >> mod16(advance, 16)) & 1));
}

// 1170:31EC GetAIAdvanceWeight: the advance's base weight plus its
// disposition weight times the nation's leader's third disposition.
int16_t GetAIAdvanceWeight(uint32_t site, int16_t nation, int16_t advance) {
    auto [f, S] = open_frame<FR_GetAIAdvanceWeight>(site);
    S(1);
    const int16_t disposition = tribe_of(nation).disposition()[kResearchDisposition];
    S(2);
    return ax(i16(g_advanceAIWeights[advance][0] + g_advanceAIWeights[advance][1] * disposition));
}

// 1170:2AAA GiveAdvance: the nation gains the advance by research, a hut,
// trade, theft, conquest (source: the nation it came from) or the sharing
// wonder (source -2), with everything that follows from it.
void GiveAdvance(uint32_t site, int16_t nation, int16_t advance, int16_t source) {
    auto [f, S] = open_frame<FR_GiveAdvance>(site);
    const int16_t human = g_humanPlayer;

    S(1);
    if (call<PlayerKnowsAdvance>(nation, advance) != 0) return;
    S(2);
    if (advance != kFutureAdvance) {
        const Mem<int16_t> word = g_zanKnownAdvances[nation][div16(advance, 16)];
        word = i16(word | (1 << mod16(advance, 16)));
        S(3);
        g_advanceSource[nation][advance] = u8(source);
    }
    // A grant while the game is set up is nothing more.
    S(4);
    if (g_gameTurn == 0) return;
    S(5);
    g_zanTechCount[nation] = i16(g_zanTechCount[nation] + 1);

    const bool own = source == 0 || source == nation;
    S(6);
    if (nation == human || has_embassy_with(nation)) {
        S(7);
        call<rt_strcpy>(msg(), g_zanPluralNames[nation].addr);
        S(8);
        cat_ds(own ? kTxtLearn : kTxtAcquire);
        S(9);
        cat(name_of(kListAdvances, advance));
        S(10);
        if (!own) {
            S(11);
            cat_ds(kTxtFrom);
            S(12);
            if (source == kSharedSource)
                cat_ds(kTxtTheirWonder);
            else
                cat(g_zanPluralNames[source].addr);
        }
        S(13);
        cat_ds(kTxtGainEnd);
        S(14);
        if (nation != human) {
            // What the advance allows a rival, improvements first.
            for (int16_t i = 0; i < kListedImprovements; ++i) {
                S(15);
                if (g_improvementTypes[i].requiredAdvance() != advance) continue;
                S(16);
                cat_ds(kTxtGainImprovement);
                S(17);
                cat(name_of(kListImprovements, i));
            }
            for (int16_t i = 0; i < kUnitTypes; ++i) {
                S(18);
                if (g_unitTypes[i].requiredAdvance() != advance) continue;
                S(19);
                cat_ds(kTxtGainUnit);
                S(20);
                cat(name_of(kListUnitTypes, i));
            }
        }
        // The human's own research is announced by CompleteResearch.
        S(21);
        if ((source == kSharedSource || nation != human) &&
            g_audienceResponse == kAudienceAnswerNone) {
            S(22);
            g_messageUnderscoreAsList = 1;
            S(23);
            g_messagePicture = nation == human ? kPictureScience : kPictureNone;
            S(24);
            call<ShowTextDialog>(msg(), kNewsX, kNewsY);
        }
    } else {
        // A rival without the human's embassy may tell of a new discovery.
        S(25);
        if (!discovered(advance) && call<PlayerKnowsAdvance>(nation, kAdvanceLeaderTales) != 0 &&
            call<PlayerKnowsAdvance>(human, advance) == 0) {
            S(26);
            if (call<RandomBelow>(kLeaderTalesChance) == 0 &&
                call<RequestLeaderAudience>(nation, kNone, 0) != kNone) {
                S(27);
                g_audienceResponse = 0;
                S(28);
                g_leaderAudienceOpen = 0;
                S(29);
                g_messageText[0] = 0;
                S(30);
                call<rt_strcpy>(g_textSubstParams[kLeaderPluralSlot].addr,
                                g_zanPluralNames[nation].addr);
                S(31);
                call<rt_strcpy>(g_textSubstParams[kLeaderAdvanceSlot].addr,
                                name_of(kListAdvances, advance));
                S(32);
                call<LoadKingText>(ds(kLabelLeaderTales));
                S(33);
                g_leaderMood = kLeaderMoodPleased;
                S(34);
                g_leaderTalkTicks = kLeaderTalkTicks;
                S(35);
                call<ShowLeaderMessage>(msg(), kLeaderTextX, kLeaderTextY);
                S(36);
                call<EndLeaderAudience>();
            }
        }
    }

    S(37);
    if (nation == human) {
        S(38);
        if (advance != kFutureAdvance) call<ShowZanloreEntry>(advance, 0);
        S(39);
        if (advance == kAdvanceWriting) call<LoadAdvisors>();
        S(40);
        if (advance == kAdvanceFirstAdvice && g_audienceResponse == kAudienceAnswerNone)
            call<ShowInstantAdvice>(ds(kLabelEmbassyAdvice));
    }

    S(41);
    if (advance == kBarracksEndA || advance == kBarracksEndB) {
        for (int16_t c = 0; c < kCitySlots; ++c) {
            S(42);
            const CityRecord city = g_cities[c];
            if (city.status() == kFreeCity || city.owner() != nation) continue;
            S(43);
            city.improvements() = city.improvements() & ~kBarracksBit;
        }
        S(44);
        if (nation == human && g_audienceResponse == kAudienceAnswerNone) {
            S(45);
            call<rt_strcpy>(msg(), ds(kTxtBarracks));
            S(46);
            cat(name_of(kListAdvances, advance));
            S(47);
            cat_ds(kTxtBarracksEnd);
            S(48);
            g_messagePicture = kPictureBarracks;
            S(49);
            call<ShowTextDialog>(msg(), kBarracksX, kBarracksY);
        }
    }

    S(50);
    if (!discovered(advance)) {
        S(51);
        g_advanceFirstDiscoverer[advance] = i16(g_advanceFirstDiscoverer[advance] | nation);
        S(52);
        call<AddReplayEvent>(kReplayDiscovery, kReplayDiscoveryBytes, nation, advance, 0, 0);
        // The human's wonders this advance ends.
        for (int16_t w = 1; w <= kWonders; ++w) {
            S(53);
            if (g_wonderObsoleteAdvance[w] != advance) continue;
            S(54);
            const int16_t c = g_wonderCities[w];
            if (!is_city(c) || g_cities[c].owner() != human) continue;
            S(55);
            call<rt_strcpy>(msg(), name_of(kListAdvances, advance));
            S(56);
            cat_ds(kTxtWonderEnds);
            S(57);
            cat(name_of(kListImprovements, i16(kWonderImprovementBase + w)));
            S(58);
            cat_ds(kTxtWonderEndsEnd);
            S(59);
            call<ShowNewspaper>(kNoCity);
        }
    }

    // The sharing wonder: its owner gains what two nations know. A grant it
    // makes never leads here again.
    S(60);
    const int16_t c = g_wonderCities[kSharingWonder];
    if (!is_city(c) || source == kSharedSource) return;
    S(61);
    const int16_t owner = g_cities[c].owner();
    if (!is_nation(owner) || call<PlayerKnowsAdvance>(owner, advance) != 0) return;
    S(62);
    if (call<ZanHasActiveWonder>(owner, kSharingWonder) == 0) return;
    int16_t knowing = 0;
    for (int16_t n = kFirstNation; n < kNations; ++n) {
        S(63);
        if (call<PlayerKnowsAdvance>(n, advance) != 0) knowing = i16(knowing + 1);
    }
    S(64);
    if (knowing >= kNationsKnowingToShare) call<GiveAdvance>(owner, advance, kSharedSource);
}

namespace {

// The advances a nation could research next: those it does not know whose
// two prerequisites it knows.
bool research_eligible(int16_t nation, int16_t advance) {
    return call<PlayerKnowsAdvance>(nation, advance) == 0 &&
           call<PlayerKnowsAdvance>(nation, int16_t{g_advancePrerequisites[advance][0]}) != 0 &&
           call<PlayerKnowsAdvance>(nation, int16_t{g_advancePrerequisites[advance][1]}) != 0;
}

}  // namespace

// 1170:21B3 CompleteResearch: the advance a computer nation gains (drawn by
// its weights), or for the human the finished research announced and given
// and the next target chosen; the advance given or chosen, -1 for none, 72
// when only the future advance is left.
int16_t CompleteResearch(uint32_t site, int16_t nation, int16_t source) {
    auto [f, S] = open_frame<FR_CompleteResearch>(site);
    const Mem<uint32_t> dialog = f.local<uint32_t>(kCrDialog);
    const GrPort backdrop{f.local_block(kCrBackdrop, GrPort::kSize).addr};
    const GrPort picture{f.local_block(kCrPicture, GrPort::kSize).addr};
    const RectRecord whole{f.local_block(kCrWhole, RectRecord::kSize).addr};
    const RectRecord text_rect{f.local_block(kCrText, RectRecord::kSize).addr};
    const RectRecord place{f.local_block(kCrPlace, RectRecord::kSize).addr};
    const RectRecord zoom{f.local_block(kCrZoom, RectRecord::kSize).addr};
    const Mem<int16_t> item_type = f.local<int16_t>(kCrItemType);
    const Mem<uint16_t> item = f.local<uint16_t>(kCrItem);
    const Mem<int16_t> growth = f.local<int16_t>(kCrGrowth);
    const int16_t human = g_humanPlayer;

    S(1);
    if (nation == kBarbarians) return ax(kNone);

    // The weighted draw, for every nation: one draw for each advance it
    // could research, in order; the first of equal draws stays chosen. The
    // human's current target is never the choice.
    S(2);
    int16_t best = kNone;
    int16_t choice = kNone;
    for (int16_t a = 0; a < kAdvances; ++a) {
        S(3);
        if (!research_eligible(nation, a)) continue;
        S(4);
        const int16_t weight = call<GetAIAdvanceWeight>(nation, a);
        const int16_t r = call<RandomBelow>(i16(kDrawWeightFactor * weight));
        S(5);
        if (r > best && !(nation == human && a == g_researchTarget)) {
            choice = a;
            best = r;
        }
    }

    S(6);
    if (nation != human || g_gameTurn == 0) {
        // A computer nation (or any nation while the game is set up) gains
        // the choice, at difficulty 0 only one time in two unless the human
        // already knows it.
        S(7);
        if (g_gameTurn == 0 || g_difficultyLevel != 0 ||
            call<PlayerKnowsAdvance>(human, choice) != 0 || call<RandomBelow>(kCoinSides) == 0) {
            S(8);
            if (choice != kNone) {
                S(9);
                call<GiveAdvance>(nation, choice, source);
                S(10);
                call<AIReconsiderCityProduction>(nation, kNone);
            }
            S(11);
            return ax(choice);
        }
        S(12);
        return ax(kNone);
    }

    // The human: the finished research, then the next target.
    int16_t listed[kAdvances] = {};
    int16_t listed_count = 0;
    bool rebuild = false;
    for (;;) {
        S(13);
        if (g_researchTarget != kNone) {
            const int16_t target = g_researchTarget;
            S(14);
            const int16_t look =
                call<PlayerKnowsAdvance>(human, kAdvanceDiscoveryLook) != 0 ? 1 : 0;
            S(15);
            call<rt_strcpy>(msg(), g_zanAdjectives[nation].addr);
            S(16);
            cat_ds(call<PlayerKnowsAdvance>(human, kAdvanceWriting) != 0 ? kTxtScholars
                                                                         : kTxtElders);
            S(17);
            cat_ds(kTxtDiscovery);
            S(18);
            cat(name_of(kListAdvances, target));
            S(19);
            if (target == kFutureAdvance) {
                S(20);
                cat_ds(kTxtFutureNumber);
                S(21);
                g_futureTechCount = i16(g_futureTechCount + 1);
                S(22);
                cat_number(g_futureTechCount);
            }
            S(23);
            cat_ds(kTxtDiscoveryEnd);
            S(24);
            call<PlaySoundEffect>(int16_t{tribe_of(human).discoverySound()}, 1);
            S(25);
            if (target != kFutureAdvance && (g_gameOptions & kOptionPictures) != 0) {
                // The discovery screen; nothing at all when its dialog cannot
                // open.
                S(26);
                if (call_c(at(0x1170'2472, FR_GR_DialogOpen), GR_DialogOpen,
                           i16(kDiscoveryDialog + look), kDiscoveryOpenFlags, dialog.addr) == 0) {
                    const uint32_t window = dialog.get();
                    S(27);
                    call<LoadPictureToPortBitmap>(i16(kDiscoveryBackdrop + look), kBackdropOption,
                                                  backdrop.addr);
                    S(28);
                    call_c(at(0x1170'24A7, FR_AnimatePaletteFromGrPort), AnimatePaletteFromGrPort,
                           window, backdrop.addr, kBackdropFirstColour, kBackdropColours);
                    S(29);
                    rect_set(whole, 0, 0, backdrop.width(), backdrop.height());
                    call<CopyPortToWindow>(backdrop.addr, window, whole.addr, whole.addr);
                    S(30);
                    call<SetZanFont>(look == 1 ? kDiscoveryFontSecondLook : kDiscoveryFont);
                    S(31);
                    call<SetCurrentPort>(window);
                    S(32);
                    call<GetDItem>(window, kDiscoveryTextItem, item_type.addr, item.addr,
                                   text_rect.addr, 0);
                    S(33);
                    if (g_monochromeMode != 0)
                        call<EraseRect>(ByVal<RectRecord::kSize>{text_rect.addr});
                    S(34);
                    call<SetForeColor>(int16_t{g_monoDrawColor});
                    S(35);
                    const uint16_t box = call<TextBoxSetup>(msg(), text_rect.addr, growth.addr);
                    S(36);
                    call<TextBoxDrawAndClose>(box, kDiscoveryTextAlign);
                    // The advance's picture grows out of the middle of its
                    // place; a picture that cannot be read leaves it empty.
                    S(37);
                    const bool picture_read =
                        call<GR_PicRead>(i16(kAdvancePictureBase + target), kAdvancePictureOption,
                                         picture.addr) == 0;
                    if (picture_read) {
                        S(38);
                        call_c(at(0x1170'25C0, FR_AnimatePaletteFromGrPort),
                               AnimatePaletteFromGrPort, window, picture.addr, kAdvanceFirstColour,
                               kAdvanceColours);
                        S(39);
                        call<CopyPaletteEntries>(picture.colorTable().get(), kAdvanceFirstColour,
                                                 backdrop.colorTable().get(), kAdvanceFirstColour,
                                                 kAdvanceColours);
                        S(40);
                        call<GetDItem>(window, kDiscoveryPictureItem, item_type.addr, item.addr,
                                       place.addr, 0);
                        S(41);
                        const int16_t w = picture.width();
                        const int16_t h = picture.height();
                        rect_set(whole, 0, 0, w, h);
                        const int16_t left =
                            i16(div16(i16(place.left() + place.right()), 2) - div16(w, 2));
                        const int16_t top =
                            i16(div16(i16(place.top() + place.bottom()), 2) - div16(h, 2));
                        rect_set(zoom, left, top, i16(left + w), i16(top + h));
                        S(42);
                        const uint16_t tile = call<TileExtract>(picture.addr, whole.addr);
                        S(43);
                        call<AnimateTileZoomInRect>(tile, window, backdrop.addr, zoom.addr,
                                                    kZoomSteps);
                        S(44);
                        call<TileDispose>(tile);
                    }
                    // The screen stays until a key or a click; then both
                    // ports and the dialog are closed.
                    S(46);
                    call<WaitForKeyOrClick>();
                    S(45);
                    if (picture_read) call<GR_PortClose>(picture.addr);
                    S(47);
                    call<GR_PortClose>(backdrop.addr);
                    S(48);
                    call<GR_DialogClose>(window);
                }
            } else {
                S(49);
                call_c(at(0x1170'26A0, FR_ShowNewspaper), ShowNewspaper, kNoCity);
            }
            S(50);
            call<GiveAdvance>(nation, target, source);
            S(51);
            call<PlaySoundEffect>(1, 1);
            S(52);
            g_researchTarget = kNone;
        }

        S(53);
        if (g_zanTechCount[nation] <= 1) call<ShowInstantAdvice>(ds(kLabelFirstResearch));

        // The advisor's recommendation, for beginners.
        S(54);
        if (choice != kNone && (g_gameOptions & kOptionRemarks) != 0 && g_difficultyLevel == 0) {
            S(55);
            g_messagePicture = kPictureScience;
            S(56);
            call<rt_strcpy>(msg(), ds(kTxtAdvisor));
            S(57);
            cat(name_of(kListAdvances, choice));
            S(58);
            const uint16_t recommendation_end = call<rt_strlen>(msg());
            S(59);
            cat_ds(kTxtAdvisorAllows);
            int16_t named = 0;
            for (int16_t i = 0; i < kUnitTypes; ++i) {
                S(60);
                if (g_unitTypes[i].requiredAdvance() != choice) continue;
                S(61);
                cat_ds(kTxtAdvisorUnit);
                S(62);
                cat(name_of(kListUnitTypes, i));
                named = i16(named + 1);
            }
            for (int16_t i = 0; i < kListedImprovements; ++i) {
                S(63);
                if (g_improvementTypes[i].requiredAdvance() != choice) continue;
                S(64);
                cat_ds(kTxtAdvisorImprovement);
                S(65);
                cat(name_of(kListImprovements, i));
                named = i16(named + 1);
            }
            S(66);
            if (named == 0)
                call<rt_strcpy>(fp_add(msg(), recommendation_end), ds(kTxtAdvisorNothing));
            S(67);
            mem_wr16(fp_add(g_pScreenPort.get(), kScreenPortFont), kAdvisorFont);
            S(68);
            g_adviceBoxFlag = 1;
            S(69);
            call_c(at(0x1170'2874, FR_ShowTextDialog), ShowTextDialog, msg(), kAdvisorX,
                   i16(kAdvisorBottom - kAdvisorLine * named));
            S(70);
            mem_wr16(fp_add(g_pScreenPort.get(), kScreenPortFont), kPlainFont);
        }

        // The choice of the next target. The future advance is never on the
        // list: with nothing else left it is taken below without a choice.
        S(71);
        call<rt_strcpy>(msg(), ds(kTxtChoiceTitle));
        S(72);
        cat_ds(call<PlayerKnowsAdvance>(human, kAdvanceWriting) != 0 ? kTxtChoiceScholars
                                                                     : kTxtChoiceElders);
        S(73);
        cat_ds(kTxtChoiceQuestion);
        int16_t m = 0;
        for (int16_t a = 0; a < kFutureAdvance; ++a) {
            S(74);
            if (!research_eligible(nation, a)) continue;
            S(75);
            bool shown;
            if (rebuild) {
                shown = m < listed_count && listed[m] == a;
            } else {
                shown = m < kListAlwaysShown ||
                        mod16(i16(a - g_zanTechCount[nation]), kListHoldBackStep) != 0 ||
                        g_difficultyLevel == 0;
            }
            if (!shown) continue;
            S(76);
            cat_ds(kTxtChoiceSeparator);
            S(77);
            cat(name_of(kListAdvances, a));
            listed[m] = a;
            m = i16(m + 1);
        }
        listed_count = m;
        S(78);
        g_messagePicture = kPictureScience;

        S(79);
        if (m == 0) {
            S(80);
            g_dialogMenuMode = 0;
            S(81);
            cat_ds(kTxtFutureOnly);
            S(82);
            cat_number(i16(g_futureTechCount + 1));
            S(83);
            call<ShowTextDialog>(msg(), kFutureX, kFutureY);
            S(84);
            g_researchTarget = kFutureAdvance;
            return ax(kResultFutureOnly);
        }

        S(85);
        g_dialogMenuMode = 1;
        S(86);
        int16_t j =
            call_c(at(0x1170'29F1, FR_ShowTextDialog), ShowTextDialog, msg(), kChoiceX, kChoiceY);
        // A dialog that could not open takes the first entry. The help flag
        // is the menu's answer only when the menu ran: the game read it
        // after a dialog that never opened too, and a flag left from an
        // earlier help request made it ask again for ever.
        S(87);
        const bool shown = j != kNone;
        if (!shown) j = 0;
        const int16_t a = listed[j >= 0 && j < listed_count ? j : 0];
        S(88);
        if (shown && g_dialogHelpRequested != 0) {
            S(89);
            call<ShowZanloreEntry>(a, 0);
            rebuild = true;
            continue;
        }
        S(90);
        g_researchTarget = a;
        return ax(a);
    }
}
