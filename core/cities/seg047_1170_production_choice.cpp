// What a city builds next: every unit type, improvement and wonder it may
// build, listed; the human picks one in the production dialog (with the
// advisors' recommendations beside the list), the human's automatic cities
// take the domestic recommendation, and the computer scores every candidate
// and takes the best. With the turns a line shows, the dialog's modal loop
// and the window procedure put in front of the dialog for that time.
#include "core/cities/city_rules.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_string.h"

using namespace gv;
using namespace city_rules;

namespace seg047_1170_production_choice_cpp {

// Arguments for ProcessCity and the number conversion. The evaluation mode is what
// ChooseCityProduction runs before anything else, since the turns on each line and the scores read
// city-wide globals that carry no city index.
constexpr int16_t kDecimal = 10;
constexpr int16_t kEvaluate = -1;  // ProcessCity's evaluation

// The dialog: template 140, its buttons, list box and title.
constexpr int16_t kTemplate = 140;
constexpr int16_t kDialogFlags = 1;
constexpr int16_t kIdOk = 101;
constexpr int16_t kIdCancel = 102;
constexpr int16_t kIdHelp = 103;
constexpr int16_t kIdList = 104;
constexpr int16_t kIdTitle = 106;
constexpr int16_t kListFont = 16;
constexpr int16_t kTitleRead = 61;    // at most 60 characters and the end
constexpr int16_t kTitleBytes = 160;  // the title and the city's words
constexpr uint16_t kDoubleClick = 2;  // the list box's notification
constexpr uint16_t kEnter = 13;
constexpr uint16_t kEscape = 27;
constexpr int16_t kChoiceFont = 6;
constexpr int16_t kScreenPortFontWord = 16;
constexpr int16_t kScreenFontAfter = 1;
constexpr int16_t kLoreImprovements = 1;  // the encyclopedia's sections
constexpr int16_t kLoreUnits = 2;

// The frame: the dialog's port, the ending item, the panel's rectangle and
// growth word, the title's text.
constexpr int16_t kPortAt = -6;
// The frame offsets tile without gaps: the port takes four bytes from -6, the result word two from
// -8, the rectangle eight from -16, the growth word two from -18, and the title 160 from -178.
// Changing one size or offset means moving those below it as well.
constexpr int16_t kResultAt = -8;
constexpr int16_t kRectAt = -16;
constexpr int16_t kGrowthAt = -18;
constexpr int16_t kTitleAt = -18 - kTitleBytes;

// The texts of the lines.
constexpr int16_t kUnitNames = 132;
constexpr int16_t kImprovementNames = 131;
constexpr uint16_t kTitleEnd = 0x35BE;
constexpr uint16_t kUnitAttack = 0x35C0;
constexpr uint16_t kUnitDefence = 0x35C7;
constexpr uint16_t kUnitMoves = 0x35C9;
constexpr uint16_t kUnitEnd = 0x35CB;
constexpr uint16_t kImprovementEnd = 0x35CD;
constexpr uint16_t kWonderEnding = 0x35CF;
constexpr uint16_t kWonderEnd = 0x35D1;
constexpr uint16_t kTurnsText = 0x3633;
constexpr uint16_t kTurnsMany = 0x3636;
constexpr uint16_t kTurnsOne = 0x363D;

// The advisors' panel: its texts, before and after a help request.
struct PanelTexts {
    // For each half of the panel, one text that g_messageText starts from and one that is passed
    // to AppendTextResource together with the candidate's name. The same layout serves both sets,
    // so draw_panel does not need to know whether help was shown.
    uint16_t unit_first, unit_prefix, imp_first, imp_prefix;
};
constexpr PanelTexts kPanel = {0x35D3, 0x35E7, 0x35EB, 0x35FF};
constexpr PanelTexts kPanelAfterHelp = {0x3603, 0x3617, 0x361B, 0x362F};
// The two ways of growing meet at this width: 312 + 200 is 512, the screen's width, so a dialog of
// 312 or less gains the full 200 and a wider one stops at the edge.
constexpr int16_t kWidePanel = 312;  // wider dialogs grow to the screen's width
constexpr int16_t kScreenWidth = 512;
constexpr int16_t kPanelGrowth = 200;
constexpr int16_t kPanelMargin = 10;
constexpr int16_t kTextMargin = 12;
constexpr int16_t kTextGap = 5;
constexpr int16_t kBlackBrush = 4;
constexpr int16_t kPanelColour = 4;
constexpr int16_t kTextBoxMode = 2;
constexpr int kNameParamSlot = 3;  // 13C8:0060

// The candidates: unit types, improvements, wonders.
constexpr int16_t kNuclearWonder = 17;
constexpr int16_t kAdvNuclear = 27;
constexpr int16_t kDomainSea = 2;
constexpr uint8_t kCityCoastal = 0x02;
constexpr uint8_t kCityTerrain5Or11 = 0x08;
constexpr int16_t kListedImprovements = 24;
constexpr int16_t kShipWonder = 19;
constexpr int16_t kShipPartBits = 8;
constexpr int16_t kNeverObsolete = 127;
// Zero in these low bits of g_advanceFirstDiscoverer is taken as an advance nobody has discovered
// yet, so only a nation with a nonzero number shows up as a discoverer.
constexpr int16_t kDiscovererBits = 7;
// An exact upper bound: one entry for the current production, then at most one for each unit type,
// listed improvement and wonder. Raising a listing loop's limit means raising this too, because
// add_line does not check the array's end.
constexpr int16_t kCandidates = 1 + kUnitTypes + kListedImprovements + kWonders;

// The counting and the scores.
constexpr int16_t kNoScore = 999;
constexpr int16_t kUnscored = 99;
// Only improvement-like candidates scoring below this are good enough for an automatic human city.
// It keeps out an unscored one, which stands at 990 with a neutral tribe word.
constexpr int16_t kAutoBuildLimit = 501;
constexpr int16_t kRoleDefence = 2;
constexpr int16_t kRoleSettle = 3;
constexpr int16_t kRoleTransport = 5;
constexpr int16_t kPolicyAttack = 1;
constexpr int16_t kPolicyDefend = 2;
constexpr int16_t kPolicyTransport = 5;
constexpr int16_t kNuclearType = 25;
constexpr int16_t kFirstSoldier = 1;  // what a nation without units builds
constexpr int16_t kNeverBuilt = 23;
constexpr int16_t kPlanesType = 14;
constexpr int16_t kPlanesAgainst = 15;
constexpr int16_t kBarbarianAdvance = 56;
constexpr int16_t kBarbarianStrong = 7;
constexpr int16_t kBarbarianWeak = 3;
constexpr uint16_t kPeace = 0x02;
constexpr int16_t kSeaDefenceNeeded = 8;
constexpr int16_t kManyUnits = 121;
constexpr int16_t kDiplomatDraw = 5;
constexpr int16_t kTribeWord = 2;

// Text gathers in the global g_messageText, with no length check here. A new line therefore has to
// begin with a copy into the buffer or a zero in its first byte, or it would continue the previous
// line.
void cat(uint32_t text) {
    call<rt_strcat>(g_messageText.addr, text);
}
// The digits pass through a shared buffer, which the next call overwrites; they are appended at
// once, so nothing has to outlive the call.
void cat_number(int16_t value) {
    call<rt_itoa>(value, g_numberTextBuffer.addr, kDecimal);
    cat(g_numberTextBuffer.addr);
}
int16_t clamp16(int16_t v, int16_t lo, int16_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}
// Diplomats and caravans are units but are weighed with the improvements, by cases of their own
// instead of the attack and defence formula. They can therefore come out as the best improvement
// and appear in the lower half of the panel.
bool improvement_like(int16_t value) {
    return value < 0 || value == kUnitDiplomat || value == kUnitCaravan;
}

// What the choice has made so far, for the dialog and the panel.
struct Choice {
    // Entry 0 of the values is the current production and has no line in the list box, so list
    // line n stands for entry n + 1. Units are kept as their type number and improvements and
    // wonders as negative codes. Without a dialog the list handle stays zero and add_line only
    // records values.
    int16_t nation, city;
    CityRecord c{0};
    bool dialog = false;
    uint16_t list = 0;
    int16_t values[kCandidates] = {};
    int16_t count = 0;
};

// One line: the value kept, the text in g_messageText given to the list.
void add_line(Choice &ch, int16_t value) {
    ch.values[ch.count++] = value;
    if (ch.dialog)
        pascal<API_SendMessage>(ch.list, win16::LB_ADDSTRING, uint16_t{0},
                                static_cast<int32_t>(g_messageText.addr));
}

}  // namespace seg047_1170_production_choice_cpp

// 1170:2106 AppendTurnsToComplete: the turns the cost needs at the city's
// net shields, appended to g_messageText.
void AppendTurnsToComplete(uint32_t site, int16_t city, int16_t cost) {
    using namespace seg047_1170_production_choice_cpp;
    auto [f, S] = open_frame<FR_AppendTurnsToComplete>(site);
    S(1);
    // The net is held to at least 1, so a city whose support eats all its shields gives a long
    // wait and not a division by zero. The totals are globals without a city index, so they must
    // already describe this city.
    const int16_t net = clamp16(i16(g_cityShieldTotal - g_cityShieldSupport), 1, 99);
    S(2);
    // The complement of the stock is minus the stock minus one, which turns the division below
    // into one that rounds up. Cost 4 with 10 shields in stock and a net of 3 gives 40 - 11 = 29,
    // then 29 / 3 + 1 = 10 turns for the 30 shields left. A stock beyond the cost makes the sum
    // negative, and the clamp shows 1 turn.
    const int16_t sum = i16(kDecimal * cost + i16(~g_cities[city].shieldStock()));
    const int16_t turns = clamp16(i16(div16(sum, net) + 1), 1, 999);
    S(3);
    cat(ds(kTurnsText));
    S(4);
    cat_number(turns);
    S(5);
    cat(ds(turns == 1 ? kTurnsOne : kTurnsMany));
}

// 1170:1F84 RunModalDialogLoop: the dialog's messages until a button ends
// it; the ending item goes to the result word.
int16_t RunModalDialogLoop(uint32_t site, uint32_t port, uint32_t result) {
    using namespace seg047_1170_production_choice_cpp;
    // The loop puts its own procedure in front of the dialog's, polls for messages, and relies on
    // that procedure to set g_dialogResult. The result is one global word, so two of these loops
    // cannot run inside each other without disturbing it.
    auto [f, S] = open_frame<FR_RunModalDialogLoop>(site);
    const WindowPort wp{port};
    S(1);
    const uint32_t instance =
        pascal<API_MakeProcInstance>(FR_ModalDialogSubclassProc.address, g_hInstance.get());
    S(2);
    const int32_t old_proc = pascal<API_SetWindowLong>(wp.window().get(), win16::GWL_WNDPROC,
                                                       static_cast<int32_t>(instance));
    S(3);
    // Cleared before the first message is taken, since a value left by the previous round would
    // end the loop at once. This matters after help, when the same dialog enters the loop again.
    g_dialogResult = 0;
    for (;;) {
        S(4);
        if (g_dialogResult != 0) break;
        S(5);
        if (pascal<API_PeekMessage>(g_msg.addr, 0, 0, 0, win16::PM_REMOVE) != 0) {
            S(6);
            // IsDialogMessage both handles the dialog's keyboard and dispatches the message, so no
            // separate translate or dispatch follows.
            pascal<API_IsDialogMessage>(wp.window().get(), g_msg.addr);
        }
    }
    S(7);
    Mem<int16_t>{result} = g_dialogResult.get();
    S(8);
    // The old procedure goes back before the instance thunk is freed; in the other order the
    // window would still point at a released thunk when its next message came.
    pascal<API_SetWindowLong>(wp.window().get(), win16::GWL_WNDPROC, old_proc);
    S(9);
    pascal<API_FreeProcInstance>(instance);
    return ax(int16_t{0});
}

// 1170:204F ModalDialogSubclassProc: Enter and Escape, the buttons and a
// double click in the list end the dialog.
uint32_t ModalDialogSubclassProc(uint32_t site, uint16_t hwnd, uint16_t message, uint16_t wparam,
                                 uint32_t lparam) {
    using namespace seg047_1170_production_choice_cpp;
    // A handled message returns 1 and leaves a nonzero item number in g_dialogResult, which is the
    // loop's only way out. Everything else goes to DefDlgProc directly, not to the procedure that
    // was replaced.
    auto [f, S] = open_frame<FR_ModalDialogSubclassProc>(site);
    S(1);
    if (message == win16::WM_CHAR && wparam == kEnter) {
        g_dialogResult = kIdOk;
        return dxax(uint32_t{1});
    }
    S(2);
    if (message == win16::WM_CHAR && wparam == kEscape) {
        g_dialogResult = kIdCancel;
        return dxax(uint32_t{1});
    }
    S(3);
    if (message == win16::WM_COMMAND || message == win16::WM_CHAR) {
        S(4);
        if (wparam == kIdOk || wparam == kIdCancel || wparam == kIdHelp) {
            g_dialogResult = i16(wparam);
            return dxax(uint32_t{1});
        }
        S(5);
        // In 16-bit Windows a control's notification code sits in the high word of lparam and its
        // item number in wparam. Testing both lets a double click count as OK, while a mere change
        // of selection in the list passes on.
        if (wparam == kIdList && hi16(lparam) == kDoubleClick) {
            g_dialogResult = kIdOk;
            return dxax(uint32_t{1});
        }
    }
    S(6);
    return dxax(static_cast<uint32_t>(
        pascal<API_DefDlgProc>(hwnd, message, wparam, static_cast<int32_t>(lparam))));
}

namespace seg047_1170_production_choice_cpp {

// The advisors' panel beside the list: the best unit's line in its upper
// half, the best improvement-like one in its lower half.
void draw_panel(FrameGuard &f, const Choice &ch, int16_t W, int16_t H, int16_t width,
                const PanelTexts &texts, uint16_t font, int16_t best_unit, int16_t best_imp) {
    // W is the dialog's width before it grew and width the one after, so the panel fills only the
    // added strip. With W = 300 and width = 500 the frame runs from 300 to 490 across, and from 10
    // to H - 10 down.
    constexpr Marks<FR_ChooseCityProduction, 0x100 * 1> S{};
    const WindowPort wp{f.local<uint32_t>(kPortAt).get()};
    const RectRecord rect{f.addr(kRectAt)};
    const uint32_t growth = f.addr(kGrowthAt);
    S(1);
    pascal<API_SetRect>(rect.addr, W, kPanelMargin, i16(width - kPanelMargin),
                        i16(H - kPanelMargin));
    S(2);
    pascal<API_FrameRect>(wp.dc().get(), rect.addr, pascal<API_GetStockObject>(kBlackBrush));
    S(3);
    call<SetCurrentPort>(wp.addr);
    S(4);
    pascal<API_SelectObject>(wp.dc().get(), font);
    S(5);
    call<SetForeColor>(g_monochromeMode != 0 ? int16_t{g_monoDrawColor}
                                             : int16_t{g_egaToSystemColor[kPanelColour]});
    // Draws one recommendation, or nothing when there is none. The index is into the choice's
    // values, whose sign picks the name table: a unit's number is used as it is, an improvement's
    // code is negated first.
    auto line = [&](int16_t best, uint16_t first, uint16_t prefix, int16_t top, int16_t bottom) {
        if (best < 0) return;
        const int16_t v = ch.values[best];
        S(6);
        const uint32_t name = v >= 0 ? call<GetIndCString>(kUnitNames, v)
                                     : call<GetIndCString>(kImprovementNames, i16(-v));
        call<rt_strcpy>(g_messageText.addr, ds(first));
        S(7);
        call<AppendTextResource>(ds(prefix), name);
        S(8);
        // The name has to be in its substitution slot before the tokens are replaced, as the
        // substitution call takes no arguments and works on shared state.
        call<rt_strcpy>(g_textSubstParams[kNameParamSlot].addr, name);
        S(9);
        call<SubstituteTextTokens>();
        S(10);
        pascal<API_SetRect>(rect.addr, i16(W + 2), top, i16(width - kTextMargin), bottom);
        Mem<int16_t>{growth} = 0;
        const uint16_t box = call<TextBoxSetup>(g_messageText.addr, rect.addr, growth);
        S(11);
        call<TextBoxDrawAndClose>(box, kTextBoxMode);
    };
    // The halves leave a gap around the middle: for H = 200 the unit's text lies between 12 and 95
    // and the improvement's between 105 and 188.
    line(best_unit, texts.unit_first, texts.unit_prefix, kTextMargin, i16(div16(H, 2) - kTextGap));
    line(best_imp, texts.imp_first, texts.imp_prefix, i16(div16(H, 2) + kTextGap),
         i16(H - kTextMargin));
    S(12);
    pascal<API_SetRect>(rect.addr, W, kPanelMargin, i16(width - kPanelMargin),
                        i16(H - kPanelMargin));
    // The panel was drawn straight into the window and no paint handler repeats it. Validating its
    // rectangle takes it out of the update region, so a pending paint does not wipe it.
    pascal<API_ValidateRect>(wp.window().get(), rect.addr);
}

}  // namespace seg047_1170_production_choice_cpp

// 1170:05CA ChooseCityProduction
int16_t ChooseCityProduction(uint32_t site, int16_t nation, int16_t city) {
    using namespace seg047_1170_production_choice_cpp;
    // Runs in four stages: list the candidates, count what the nation has, score, then answer. The
    // first stage also fills the dialog's list when there is one. A computer city gets the best of
    // all candidates, an automatic human city the best improvement-like one, and otherwise the
    // player picks, with the scores used only for the advisors' panel.
    auto [f, S] = open_frame<FR_ChooseCityProduction>(site);
    const Mem<uint32_t> port = f.local<uint32_t>(kPortAt);
    const Mem<int16_t> result = f.local<int16_t>(kResultAt);
    Choice ch{nation, city, g_cities[city]};
    const CityRecord &c = ch.c;
    auto knows = [&](int16_t advance) { return call<PlayerKnowsAdvance>(nation, advance) != 0; };

    S(1);
    // This must come before the listing: the turns on each line use the shield totals, and the
    // scores use trade, food, corruption and support figures held in globals.
    call<ProcessCity>(city, kEvaluate);
    const bool human = (g_humanZansMask >> nation & 1) != 0;
    S(2);
    if ((c.status() & kCityAutoBuild) == 0 && human) {
        S(3);
        g_messageText[0] = 0;
        call<AppendCityName>(city);
        S(4);
        cat(ds(kTitleEnd));
        S(5);
        // A nonzero answer means the dialog did not open. The function then gives 99 in place of a
        // choice, and ch.dialog is still false, so there is nothing to close.
        if (call_c(at(0x1170'0656, FR_GR_DialogOpen), GR_DialogOpen, kTemplate, kDialogFlags,
                   port.addr) != 0)
            return ax(kUnscored);
        ch.dialog = true;
        const WindowPort wp{port.get()};
        S(6);
        const uint16_t title = pascal<API_GetDlgItem>(wp.window().get(), kIdTitle);
        pascal<API_SendMessage>(title, win16::WM_SETFONT, g_zanFonts[kListFont].get(), 0);
        S(7);
        // The title's text, then the city's words, kept within the buffer.
        const uint32_t text = f.addr(kTitleAt);
        pascal<API_GetWindowText>(title, text, kTitleRead);
        S(8);
        const uint16_t used = call<rt_strlen>(text);
        // One byte is kept for the terminator: a title of 60 characters leaves 160 - 1 - 60 = 99
        // for the city's words, and longer words are cut there. The end is written by hand because
        // the copy may stop before the source's own.
        const uint16_t room = u16(kTitleBytes - 1 - used);
        uint16_t n = call<rt_strlen>(g_messageText.addr);
        if (n > room) n = room;
        mem_copy(fp_add(text, used), g_messageText.addr, n);
        mem_wr8(fp_add(text, u16(used + n)), 0);
        pascal<API_SetWindowText>(title, text);
        S(9);
        ch.list = pascal<API_GetDlgItem>(wp.window().get(), kIdList);
        pascal<API_SendMessage>(ch.list, win16::WM_SETFONT, g_zanFonts[kListFont].get(), 0);
    }
    // The current production is the fallback for Cancel, for no selection and for a computer with
    // no winner. Scoring starts at entry 1, so it competes only if it is also listed as a
    // candidate.
    ch.values[0] = c.production();
    ch.count = 1;

    // Unit types.
    for (int16_t j = 0; j < kUnitTypes; ++j) {
        S(10);
        // This type needs the wonder to have been built somewhere as well as its own advance; the
        // wonder's owner does not matter here.
        if (j == kNuclearType && (g_wonderCities[kNuclearWonder] == kNone || !knows(kAdvNuclear)))
            continue;
        const UnitTypeRecord t = g_unitTypes[j];
        S(11);
        if (!knows(t.requiredAdvance()) || knows(t.obsoleteWith())) continue;
        if ((c.status() & kCityCoastal) == 0 && t.domain() == kDomainSea) continue;
        S(12);
        call<rt_strcpy>(g_messageText.addr, call<GetIndCString>(kUnitNames, j));
        S(13);
        call<AppendTurnsToComplete>(city, int16_t{t.cost()});
        S(14);
        cat(ds(kUnitAttack));
        cat_number(t.attack());
        S(15);
        cat(ds(kUnitDefence));
        cat_number(t.defence());
        S(16);
        cat(ds(kUnitMoves));
        cat_number(t.moves());
        S(17);
        cat(ds(kUnitEnd));
        add_line(ch, j);
    }

    // Improvements.
    S(18);
    // With this rule flag off no improvement is listed at all, while units and wonders still are.
    if ((g_gameRuleFlags & kRuleSizeLimit) != 0) {
        for (int16_t k = 1; k <= kListedImprovements; ++k) {
            S(19);
            if (!knows(g_improvementTypes[k].requiredAdvance()) || has_improvement(c, k)) continue;
            bool listed = true;
            S(20);
            // The exclusions work two ways. A palace rules out a court and a plant rules out a
            // factory. A bank without a market is held back only if the nation could build the
            // market; when it lacks that advance, the bank is listed on its own.
            if (k == kImpCourt && has_improvement(c, kImpPalace)) listed = false;
            if (k == kImpFactory && has_improvement(c, kImpPlant)) listed = false;
            if (k == kImpBank && !has_improvement(c, kImpMarket) &&
                knows(g_improvementTypes[kImpMarket].requiredAdvance()))
                listed = false;
            S(21);
            if (k == kImpUniversity && !has_improvement(c, kImpLibrary) &&
                knows(g_improvementTypes[kImpLibrary].requiredAdvance()))
                listed = false;
            if (k == kImpHydroPlant && (c.status() & kCityTerrain5Or11) == 0) listed = false;
            if (k == kImpPowerPlant && !has_improvement(c, kImpFactory)) listed = false;
            // The three power sources exclude each other, so having one hides them all. The range
            // test relies on their numbers lying side by side.
            if (listed && k >= kImpPowerPlant && k <= kImpNuclearPlant) {
                S(22);
                if (has_improvement(c, kImpPowerPlant) || has_improvement(c, kImpHydroPlant) ||
                    has_improvement(c, kImpNuclearPlant)) {
                    // The nation's active wonder is confirmed before its city number is used as an
                    // index, because g_wonderCities can hold kNone, which is no city slot. The
                    // wonder then hides these plants only in cities on the same body as its own.
                    listed = false;
                } else if (call<ZanHasActiveWonder>(nation, kWonderPowerBody) != 0) {
                    S(23);
                    const CityRecord w = g_cities[g_wonderCities[kWonderPowerBody]];
                    if (call<GetBodyId>(int16_t{w.x()}, int16_t{w.y()}) ==
                        call<GetBodyId>(int16_t{c.x()}, int16_t{c.y()}))
                        listed = false;
                }
            }
            S(24);
            // Ship parts wait until the wonder numbered 19 has a city, and disappear again once
            // the nation's bit in g_spaceshipFlags is set.
            if (k >= kImpShipStructure &&
                (g_wonderCities[kShipWonder] == kNone || (g_spaceshipFlags >> nation & 1) != 0))
                listed = false;
            if (!listed) continue;
            S(25);
            call<rt_strcpy>(g_messageText.addr, call<GetIndCString>(kImprovementNames, k));
            S(26);
            call<AppendTurnsToComplete>(city, int16_t{g_improvementTypes[k].cost()});
            S(27);
            cat(ds(kImprovementEnd));
            add_line(ch, improvement_code(k));
        }
    }

    // Wonders.
    for (int16_t w = 1; w <= kWonders; ++w) {
        S(28);
        const ImprovementTypeRecord t = g_improvementTypes[kWonderBase + w];
        if (!knows(t.requiredAdvance()) || g_wonderCities[w] != kNone) continue;
        S(29);
        g_messageText[0] = 0;
        const int16_t ending = g_wonderObsoleteAdvance[w];
        // The extra text marks a wonder whose ending advance some nation has already discovered.
        // The wonder is still listed and may be chosen.
        if (ending != kNeverObsolete && (g_advanceFirstDiscoverer[ending] & kDiscovererBits) != 0)
            cat(ds(kWonderEnding));
        S(30);
        cat(call<GetIndCString>(kImprovementNames, i16(kWonderBase + w)));
        S(31);
        call<AppendTurnsToComplete>(city, int16_t{t.cost()});
        S(32);
        cat(ds(kWonderEnd));
        add_line(ch, improvement_code(i16(kWonderBase + w)));
    }

    // What the nation has on the city's body.
    S(33);
    const int16_t body = call<GetBodyId>(int16_t{c.x()}, int16_t{c.y()});
    const int16_t policy = g_aiContinentPolicy[nation][body];
    int16_t on_body[kUnitTypes] = {};
    int16_t building[kUnitTypes];
    // Starting at 1 counts the city's own next order in advance, so the land score is at least 2
    // and a value above 1 means another city on this body is building the type.
    for (int16_t &b : building) b = 1;
    const int16_t saved_count = g_zanUnitCount[nation];
    // This is a live reference into g_zanUnitCount, not a copy: the recount runs in the nation's
    // own counter, and the saved figure goes back after the scoring loop. For the same reason the
    // total is copied into units before the scores use it.
    const Mem<int16_t> counter = g_zanUnitCount[nation];
    counter = 0;
    for (int16_t o = 0; o < kCitySlots; ++o) {
        S(34);
        const CityRecord other = g_cities[o];
        if (other.status() == kFreeSlot || other.owner() != nation) continue;
        S(35);
        if (call<GetBodyId>(int16_t{other.x()}, int16_t{other.y()}) != body) continue;
        S(36);
        // The city's present production is left out, so changing nothing is not penalised as a
        // duplicate. The range check guards the array against a number outside the unit table.
        if (other.production() >= 0 && o != city && known_unit_type(other.production()))
            building[other.production()] = i16(building[other.production()] + 1);
        for (int16_t s = 0; s < kStoredUnits; ++s) {
            S(37);
            // A stored unit is one byte with the type in its masked bits. These units have no slot
            // in g_units, so they must be added here to be counted.
            const uint8_t stored = other.storedUnits()[s];
            if (stored == kNoUnit) continue;
            counter = i16(counter + 1);
            const int16_t type = stored & kStoredTypeMask;
            if (known_unit_type(type)) on_body[type] = i16(on_body[type] + 1);
        }
    }
    for (int16_t u = 0; u < kUnitSlots; ++u) {
        S(38);
        const UnitRecord unit = g_units[nation][u];
        if (unit.type() == kFreeSlot) continue;
        // The total takes in the nation's units wherever they stand, while on_body takes only
        // those on this city's body. The many-units limit is thus nationwide and the land score
        // local.
        counter = i16(counter + 1);
        S(39);
        if (call<GetBodyId>(int16_t{unit.x()}, int16_t{unit.y()}) == body &&
            known_unit_type(unit.type()))
            on_body[unit.type()] = i16(on_body[unit.type()] + 1);
    }
    const int16_t units = counter;

    S(40);
    const int16_t government = g_government[nation];
    // A computer nation under an early government with no units at all skips scoring and gets type
    // 1 at once. An open dialog is closed first, here and in the next case.
    if (units == 0 && nation != g_humanPlayer && government <= kGovDespotism) {
        if (ch.dialog) call<GR_DialogClose>(port.get());
        return ax(kFirstSoldier);
    }
    S(41);
    // Nation 0 has no scoring either: it builds type 7 once advance 56 has a discoverer with a
    // nonzero number, and type 3 until then.
    if (nation == 0) {
        if (ch.dialog) call<GR_DialogClose>(port.get());
        return ax((g_advanceFirstDiscoverer[kBarbarianAdvance] & kDiscovererBits) != 0
                      ? kBarbarianStrong
                      : kBarbarianWeak);
    }

    // The scores: lower is better.
    S(42);
    // This one flag shifts several weights: one more defender is wanted, two of the improvements
    // become cheaper and the others dearer, settlers cost double, and in wartime units escape the
    // last doubling.
    const bool leaning = policy == kPolicyAttack || policy == kPolicyDefend ||
                         (policy == kPolicyTransport && g_humanIsRunawayLeader != 0);
    // State 2 means no unit of the nation was found on the square, 1 too few defenders, 0 enough.
    // A city of size 9 wants 9 / 4 = 2 defenders, or 3 when leaning. Any state but 0 later drops
    // every regular unit type whose role is not defence.
    int16_t defence_state = 0;
    const int16_t found = call<FindUnitAtTile>(int16_t{c.x()}, int16_t{c.y()});
    if (found == kNone || g_foundUnitZan != nation) {
        defence_state = 2;
    } else {
        S(43);
        if (call<CountStackUnitsWithRole>(nation, found, kRoleDefence) <
            div16(c.size(), 4) + (leaning ? 1 : 0))
            defence_state = 1;
    }
    S(44);
    const int16_t settlers = government >= kGovMonarchy ? i16(2 * g_citySupportedSettlers)
                                                        : g_citySupportedSettlers.get();
    // The surplus after two food for each citizen and one for each settler, or two from monarchy
    // on. A yield of 16 at size 6 with two settlers under monarchy gives 16 - 12 - 4 = 0.
    const int16_t food = i16(g_cityYields[kFood] - 2 * c.size() - settlers);
    const bool disorder = (c.status() & kCityDisorder) != 0;
    // A higher word makes improvements and settlers score lower and so be built sooner. It is used
    // in the divisor tribe_word + 3, so it must stay above -3.
    const int16_t tribe_word = g_zanAttributes[g_playerZanId[nation]].disposition()[kTribeWord];
    const int16_t human_player = g_humanPlayer;

    int16_t best = kNone, best_score = kNoScore;
    int16_t best_imp = kNone, best_imp_score = kNoScore;
    int16_t best_unit = kNone, best_unit_score = kNoScore;
    for (int16_t i = 1; i < ch.count; ++i) {
        const int16_t v = ch.values[i];
        int16_t score = kUnscored;
        S(45);
        if (improvement_like(v)) {
            bool flag = false;
            // Each case gives a base score that falls as the city gains more from the item: with
            // trade 12, code -5 gets 10 - 6 = 4 and code -12 gets 10 - 3 = 7. In disorder, four
            // items take -4 to -1, ahead of anything at zero or more. Wonders have no case and
            // keep 99.
            switch (v) {
                case -2:
                    score = 5;
                    flag = true;
                    break;
                case -3:
                    score = g_cityShieldTotal < 3 ? 8 : 4;
                    break;
                case -4:
                    score = disorder ? -4 : kUnscored;
                    break;
                case -5:
                    score = disorder ? -3 : i16(10 - div16(g_cityTrade, 2));
                    break;
                case -6:
                case -10:
                    score = i16(10 - div16(g_cityTrade, 3));
                    break;
                case -7:
                    score = i16(12 - 2 * g_cityCorruption);
                    break;
                case -8:
                    score = i16(10 - div16(c.size(), 2));
                    if (has_improvement(c, kImpPalace)) score = i16(score - 4);
                    flag = true;
                    break;
                case -9:
                    // More citizens and more spare food both lower the score. Size 9 with food 4
                    // passes the threshold of 8 and scores 14 - 9 - 2 = 3; size 6 with food 2
                    // misses the threshold of 9 and stays unscored.
                    score = c.size() >= 10 - div16(food, 2) ? i16(14 - c.size() - div16(food, 2))
                                                            : kUnscored;
                    break;
                case -11:
                    score = disorder ? -2 : kUnscored;
                    break;
                case -12:
                    score = i16(10 - div16(g_cityTrade, 4));
                    break;
                case -14:
                    score = disorder ? -1 : kUnscored;
                    break;
                case -15:
                case -20:
                    score = i16(13 - div16(g_cityShieldTotal, 2));
                    break;
                case -16:
                case -18:
                case -21:
                    score = i16(12 - div16(g_cityShieldTotal, 8));
                    break;
                case -19:
                    score = i16(12 - div16(g_cityShieldTotal, 5));
                    break;
                case -22:
                    if ((g_spaceshipFlags & ((1 << human_player) + (1 << nation))) != 0)
                        score = kUnscored;
                    else
                        score =
                            (g_spaceshipFlags >> (human_player + kShipPartBits) & 1) != 0 ? 2 : 4;
                    break;
                case kUnitDiplomat:
                    S(46);
                    if (human_player >= 1 &&
                        (g_diplomacyStatus[nation][human_player] & kPeace) == 0 &&
                        g_unitsInProduction[nation][kUnitDiplomat] <= 0) {
                        S(47);
                        // One word of the advance bits is drawn, and the diplomat is scored only
                        // if the human knows something in that word which this nation lacks. The
                        // further behind the nation, the lower the score: 12 advances against 15
                        // give 7, within limits of 5 and 10.
                        const int16_t s = call<RandomBelow>(kDiplomatDraw);
                        S(48);
                        if ((g_aiZansNearHumanMask >> nation & 1) != 0 &&
                            (g_zanKnownAdvances[human_player][s] &
                             ~g_zanKnownAdvances[nation][s]) != 0)
                            score = clamp16(
                                i16(g_zanTechCount[nation] - g_zanTechCount[human_player] + 10), 5,
                                10);
                    }
                    break;
                case kUnitCaravan:
                    S(49);
                    // The third partner slot is tested as the sign that all are taken. Below that,
                    // trade lowers the score and each partner raises it: trade 12 with one partner
                    // gives 10 - 6 + 2 = 6, and never less than 3.
                    if (c.tradePartners()[2] == kNoUnit) {
                        score = i16(10 - div16(g_cityTrade, 2));
                        for (int16_t p = 0; p < 2; ++p)
                            if (c.tradePartners()[p] != kNoUnit) score = i16(score + 2);
                        if (score < 3) score = 3;
                        if (nation == human_player && (c.status() & kCityAutoBuild) != 0)
                            score = kUnscored;
                    }
                    break;
                default:
                    break;
            }
            S(50);
            // Flagged items cost half when leaning, unflagged ones when not. A flagged 5 becomes
            // 50 when leaning and 100 otherwise; a tribe word of 1 then brings 50 to 150 / 4 = 37.
            score = i16(score * (flag == leaning ? 10 : 20));
            score = div16(i16(3 * score), i16(tribe_word + 3));
            if (has_improvement(c, kImpVeterans)) score = i16(score + div16(score, 4));
            S(51);
            if (score < best_imp_score) {
                best_imp_score = score;
                best_imp = i;
            }
        } else {
            // Unit types.
            const UnitTypeRecord t = g_unitTypes[v];
            S(52);
            if (v == kNeverBuilt) continue;
            // With little spare food, settlers are passed over only if the nation already has some
            // or another city on the body is building them, so a nation without any can still get
            // its first.
            if (v == kUnitSettlers && food <= (government <= kGovDespotism ? 1 : 2) &&
                (g_activeUnits[nation][kUnitSettlers] != 0 || building[kUnitSettlers] > 1))
                continue;
            if (v == kFirstSoldier && government >= kGovMonarchy) continue;
            S(53);
            if (v == kNuclearType && (g_activeUnits[nation][kNuclearType] > 3 ||
                                      g_unitsInProduction[nation][kNuclearType] > 1))
                continue;
            S(54);
            // The type is kept below half the human's active units of type 15, counting those in
            // production: against 5 the limit is 2. Peace with the human rules it out altogether.
            if (v == kPlanesType &&
                (g_activeUnits[nation][kPlanesType] + g_unitsInProduction[nation][kPlanesType] >=
                     div16(g_activeUnits[human_player][kPlanesAgainst], 2) ||
                 (g_diplomacyStatus[nation][human_player] & kPeace) != 0))
                continue;
            S(55);
            if (t.domain() == kDomainLand) {
                // Each one present counts once and each one ordered twice, so cities on the same
                // body spread their choices. Three present and one other city building give 3 + 2
                // * 2 = 7.
                score = i16(on_body[v] + 2 * building[v]);
            } else {
                const int16_t defence = g_zanDefensePerContinent[nation][body];
                if (defence < kSeaDefenceNeeded) continue;
                // Sea and air types are weighed against nationwide numbers. With defence 12, two
                // active, one in production and 23 units the score is 12 * 4 / 24 = 2. A type the
                // nation neither has nor builds scores 0, and the later multiplications leave it
                // there.
                score = div16(
                    i16(defence * (g_activeUnits[nation][v] + 2 * g_unitsInProduction[nation][v])),
                    i16(units + 1));
            }
            const int16_t role = t.role();
            S(56);
            if (defence_state != 0) {
                if (role != kRoleDefence) continue;
                // The count-based score is replaced, so existing defenders no longer speak against
                // another. An empty square gets 1 and outranks a thin garrison's 2.
                score = defence_state == 1 ? 2 : 1;
            }
            // Roles 0 and 2 pay nothing extra, a role matching the body's policy doubles the
            // score, and any other role makes it four times as high.
            if (role != 0 && role != kRoleDefence) {
                score = i16(score * 2);
                if (role != policy) score = i16(score * 2);
            }
            S(57);
            if (role == kRoleTransport) {
                if (policy != kPolicyTransport) continue;
                score = div16(i16(3 * score), 2);
            }
            S(58);
            const int16_t factor =
                v == kUnitSettlers ? i16((has_improvement(c, kImpFoodStore) ? 4 : 6) - tribe_word)
                                   : int16_t{16};
            // Cost is set against strength and speed: score 2 with factor 16, cost 2, attack 1,
            // defence 2 and one move gives 32 * 4 / (3 * 2) = 21. The divisor needs a type with
            // some attack or defence; diplomats and caravans do not come this way.
            score = div16(i16(i16(factor * score) * (t.cost() + 2)),
                          i16((t.attack() + t.defence()) * (t.moves() + 1)));
            S(59);
            if (role == kRoleSettle) score = i16(score << (leaning ? 2 : 1));
            if (t.domain() == kDomainAir) score = i16(score * 2);
            if (units >= kManyUnits) score = i16(score * 4);
            S(60);
            // The score escapes this doubling only in wartime, and then only if the city leans to
            // its policy or supports fewer units than it makes shields.
            if (!(g_aiZanAtWar != 0 && (leaning || g_citySupportedUnitCount < g_cityShieldTotal)))
                score = i16(score * 2);
            if (score < best_unit_score) {
                best_unit_score = score;
                best_unit = i;
            }
        }
        S(61);
        // The strict comparison gives a tie to the earlier entry, so units go before improvements
        // and improvements before wonders.
        if (score < best_score) {
            best_score = score;
            best = i;
        }
    }
    counter = saved_count;

    // The result.
    S(62);
    if (!human) {
        if (c.production() == kNone) return ax(kNone);
        // No candidate at all: the city goes on with what it builds.
        return ax(best == kNone ? ch.values[0] : ch.values[best]);
    }
    S(63);
    call<SetZanFont>(kChoiceFont);
    S(64);
    // An automatic human city does not get a regular unit from here: it takes the best
    // improvement-like candidate under the limit, or answers 99 when there is none.
    if (!ch.dialog) {
        return ax(best_imp != kNone && best_imp_score < kAutoBuildLimit ? ch.values[best_imp]
                                                                        : kUnscored);
    }

    const WindowPort wp{port.get()};
    const RectRecord frame = wp.rect();
    const int16_t W = i16(frame.right() - frame.left());
    const int16_t H = i16(frame.bottom() - frame.top());
    int16_t width = W;
    const bool panel =
        (g_gameOptions & kOptionAdvice) != 0 && (best_unit != kNone || best_imp != kNone);
    S(65);
    if (panel) {
        // The dialog grows to its right for the panel and is then moved to the corner, as a window
        // as wide as the screen fits only from the left edge.
        width = W > kWidePanel ? kScreenWidth : i16(W + kPanelGrowth);
        S(66);
        call<SizeWindow>(wp.addr, width, H, int16_t{0});
        S(67);
        call<MoveWindowPortTo>(wp.addr, int16_t{0}, int16_t{0});
    }
    S(68);
    pascal<API_ShowWindow>(wp.window().get(), win16::SW_SHOW);
    // Drawn only after the window is shown, since output to a hidden window would be lost.
    if (panel) draw_panel(f, ch, W, H, width, kPanel, g_zanFonts[kListFont], best_unit, best_imp);
    S(69);
    pascal<API_SetFocus>(ch.list);
    int16_t selected = kNone;
    // Looks for the current production among the listed candidates and preselects its line, one
    // less than its index. If it is no longer buildable, the selection stays kNone.
    for (int16_t i = 1; i < ch.count; ++i)
        if (ch.values[i] == ch.values[0]) {
            selected = i16(i - 1);
            break;
        }
    S(70);
    pascal<API_SendMessage>(ch.list, win16::LB_SETCURSEL, u16(selected), 0);

    int16_t v = ch.values[0];
    // Each round ends with a button. Help shows the encyclopedia and goes round again with the
    // dialog still open; OK and Cancel leave.
    for (;;) {
        S(71);
        call<RunModalDialogLoop>(port.get(), result.addr);
        S(72);
        const int16_t line =
            i16(pascal<API_SendMessage>(ch.list, win16::LB_GETCURSEL, uint16_t{0}, 0));
        // A negative line means nothing is selected, and the current production stands in for it,
        // so OK and Help both have a valid value to work with.
        v = line >= 0 && line + 1 < ch.count ? ch.values[line + 1] : ch.values[0];
        S(73);
        if (result == kIdHelp) {
            S(74);
            call_c(at(0x1170'1C69, FR_ShowZanloreEntry), ShowZanloreEntry, v >= 0 ? v : i16(-v),
                   v >= 0 ? kLoreUnits : kLoreImprovements);
            S(75);
            // The encyclopedia may have drawn over the screen and changed the current port, so the
            // city screen is refreshed, the dialog's port is set again and the panel is redrawn by
            // hand.
            call<RefreshCityScreenWindow>();
            S(76);
            call<SetCurrentPort>(wp.addr);
            if (panel)
                draw_panel(f, ch, W, H, width, kPanelAfterHelp, g_zanFonts[g_currentFontIndex],
                           best_unit, best_imp);
        }
        S(77);
        if (result == kIdOk || result == kIdCancel) break;
    }
    S(78);
    call<GR_DialogClose>(wp.addr);
    S(79);
    Mem<int16_t>{fp_add(g_pScreenPort.get(), kScreenPortFontWord)} = kScreenFontAfter;
    // Cancel ignores the line that happens to be selected and returns the production the city had
    // on entry.
    return ax(result == kIdCancel ? ch.values[0] : v);
}
