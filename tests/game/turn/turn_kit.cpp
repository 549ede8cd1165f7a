#include "tests/game/turn/turn_kit.h"

#include <ostream>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/kernel/w16_clock.h"
#include "tests/game/map/side_windows_env.h"

using namespace gv;

namespace {
// A unit's flag: sentried.
constexpr uint8_t kSentried = 0x01;
}  // namespace

void TurnKit::SetUp() {
    UnitsTest::SetUp();
    for (int w = 0; w < 22; ++w) g_wonderCities[w] = -1;
    g_gameTurn = 0;
    g_humanPlayer = kHuman;
    g_humanZansMask = 1 << kHuman;
    g_playerZanId[kHuman] = kHuman;
    // Every nation past its anarchy: the diplomacy pass changes no
    // government.
    for (int16_t n = 0; n < 8; ++n) g_government[n] = 1;
    // The callees the tests follow: a recording double while a callee is a
    // stand-in, a spy once it is translated.
    auto follow = [this](const char *name, const FrameRecord &record, std::vector<int> widths) {
        if (game_is_standin(name))
            add_double(name);
        else
            watch(record, std::move(widths));
    };
    follow("ProcessZanCitiesAndAiRates", FR_ProcessZanCitiesAndAiRates, {2});
    follow("ProcessZanGovernmentAndDiplomacy", FR_ProcessZanGovernmentAndDiplomacy, {2});
    // The computer's analysis recounts every nation's cities, settlers and
    // city sizes from the world; the tests of the turn pose those counts
    // instead, and they are put back once the analysis is done. A settler
    // of every nation keeps the analysis from taking a computer nation for
    // destroyed in this otherwise empty world.
    watch(
        FR_AIAnalyzeZanStrategy, {2},
        [this](const uint32_t *a, int) {
            posed_nation_ = static_cast<int16_t>(a[0]);
            posed_ = {g_zanCityCount[posed_nation_], g_zanSettlersCount[posed_nation_],
                      g_zanTotalCitySize[posed_nation_]};
        },
        [this] {
            g_zanCityCount[posed_nation_] = posed_[0];
            g_zanSettlersCount[posed_nation_] = posed_[1];
            g_zanTotalCitySize[posed_nation_] = posed_[2];
        });
    // The human's settler is sentried: the unit turn passes it by and does
    // not wait for the player's order for it.
    for (int n = 1; n < 8; ++n) place(n, 0, 4 + 9 * n, 47, n == kHuman ? kSentried : 0);
    follow("RebuildAiObjectives", FR_RebuildAiObjectives, {2});
    follow("DrawStatusZanPanels", FR_DrawStatusZanPanels, {});
    follow("DrawMiniPalace", FR_DrawMiniPalace, {2, 2, 2, 2});
    // The status panels draw into the status window, there but hidden.
    open_hidden_side_windows();
    follow("ShowZanoviaDestroyed", FR_ShowZanoviaDestroyed, {});
    follow("MoveZanUnits", FR_MoveZanUnits, {2});
    follow("ProcessCityDisaster", FR_ProcessCityDisaster, {2});
    follow("SaveGameAsDialog", FR_SaveGameAsDialog, {});
    follow("AddReplayEvent", FR_AddReplayEvent, {2, 2, 2, 2, 2, 2});
    follow("ShowHistorianReport", FR_ShowHistorianReport, {});
    follow("ShowZanoviaScore", FR_ShowZanoviaScore, {2, 2});
    follow("ShowConquerorEnding", FR_ShowConquerorEnding, {});
    follow("ShowSpaceshipArrival", FR_ShowSpaceshipArrival, {2});
    follow("GetPalaceImprovementThreshold", FR_GetPalaceImprovementThreshold, {2});
    follow("RunPalaceImprovement", FR_RunPalaceImprovement, {2});
    follow("ApplyGlobalWarming", FR_ApplyGlobalWarming, {2});
    follow("ShowPowerGraph", FR_ShowPowerGraph, {});
    follow("RunReplayMenu", FR_RunReplayMenu, {});
    follow("ShowZanoviaRatingRanking", FR_ShowZanoviaRatingRanking, {2, 2});
    follow("LoadHallOfFame", FR_LoadHallOfFame, {});
    follow("InsertHallOfFameEntry", FR_InsertHallOfFameEntry, {2});
    follow("SaveHallOfFame", FR_SaveHallOfFame, {});
    follow("ShowZanloreEntry", FR_ShowZanloreEntry, {2, 2});
    close_lore_pages();
    follow("ShowCityScreen", FR_ShowCityScreen, {2, 2});
    follow("AIReconsiderCityProduction", FR_AIReconsiderCityProduction, {2, 2});
    follow("CreateUnit", FR_CreateUnit, {2, 2, 2, 2});
    follow("GetTerrainType", FR_GetTerrainType, {2, 2});
    follow("CheckAdjacentForeignUnits", FR_CheckAdjacentForeignUnits, {2, 2, 2});
    follow("GetCityPlunderGold", FR_GetCityPlunderGold, {2});
    follow("ZanHasActiveWonder", FR_ZanHasActiveWonder, {2, 2});
    follow("RequestLeaderAudience", FR_RequestLeaderAudience, {2, 2, 2});
    follow("ShowLeaderMessage", FR_ShowLeaderMessage, {4, 2, 2});
    follow("EndLeaderAudience", FR_EndLeaderAudience, {});
    follow("LoadAdvisors", FR_LoadAdvisors, {});
    // The score, the hall of fame and the replay run for real; their
    // callees not translated yet answer through doubles (no hall-of-fame
    // file can be opened).
    // The report screen's opener gives what the report draws on: a screen
    // port record for the texts' font and an off-screen port, current.
    if (game_is_standin("OpenReportScreenWithHeader"))
        add_double("OpenReportScreenWithHeader", [this](const uint32_t *, int) {
            if (g_pScreenPort == 0u) g_pScreenPort = call_c(kSite, NewPtr, uint32_t{64});
            const uint32_t port = call_c(kSite, NewPtr, uint32_t{GrPort::kSize});
            call_c(kSite, GR_PortOpen, port, put_rect({0, 0, 512, 320}), uint16_t{0}, 0u);
            call_c(kSite, SetGrPort, port);
            return 0u;
        });
    for (const char *name :
         {"CloseReportScreen", "DrawReportHeader", "DrawImprovementIconLogical", "MakeFileSpec",
          "ReadFileSpec", "WriteFileSpec", "CloseFileSpec", "CreateFileSpec", "DeleteFileSpecStub",
          "StripNonAlphanumeric", "ChooseFileToSave", "ShowConqueredZanLeader"})
        if (game_is_standin(name)) add_double(name);
    // The game's 5 ms clock, set at start-up, which counts the unit turn's
    // delays down (centring the view on a unit waits on it).
    ASSERT_NE(w16_SetTimer(0, 1, 5, FR_TimerProc.address), 0);
    // The human's unit turn waits at its end-of-turn slot for the player:
    // each poll of the mouse leaves the player's key queued (the click on the unit
    // panel that ends the wait, unless a test chose another).
    watch(FR_PollMouseClick, {}, {}, [this] {
        if (call_c(kSite, IsKeyPending) == 0) call_c(kSite, EnqueueKey, player_key);
    });
    if (game_is_standin("OpenFileSpec"))
        add_double("OpenFileSpec", [](const uint32_t *, int) { return 1u; });
    // The historian's and the power graph's own callees not translated
    // yet; their report window cannot open here (no dialog class), so they
    // draw into the current port, a window of the test's, and wait for
    // nothing.
    for (const char *name : {"DrawMiniPalace", "GetPalaceSizeFromScore", "TurnToYear"})
        if (game_is_standin(name)) add_double(name);
    gv::g_graf = window_port(add_window({0, 0, 64, 64}));
    // The court style the advisors are loaded in (a government change of
    // the human in the diplomacy pass).
    if (game_is_standin("GetCourtStyle")) add_double("GetCourtStyle");
    watch(FR_CheckLowResourcesWarning, {});
    watch(FR_ProcessBarbarianUprisings, {});
    watch(FR_ProcessGlobalWarmingAndAiWonders, {});
    watch(FR_UpdateZanPowerRanking, {});
    watch(FR_RunEndGameSequence, {2});
    watch(FR_RandomBelow, {2});
    watch(FR_ShowTextDialog, {4, 2, 2});
    watch(FR_ShowNewspaper, {2});
    watch(FR_CompleteResearch, {2, 2});
    watch(FR_GiveAdvance, {2, 2, 2});
    forget_calls();
}

void TurnKit::learn(int16_t n, int16_t a) {
    g_zanKnownAdvances[n][a / 16] =
        static_cast<int16_t>(g_zanKnownAdvances[n][a / 16] | (1 << (a % 16)));
}

std::vector<TurnKit::Step> TurnKit::steps(const std::set<std::string> &names) const {
    std::vector<Step> out;
    for (const GameCall &c : recent())
        if (names.count(c.name) != 0)
            out.push_back({c.name, c.args.empty() ? -1 : static_cast<int16_t>(c.args[0])});
    return out;
}

void TurnKit::restart() {
    TearDown();
    SetUp();
}

int TurnKit::count(const std::string &name) const {
    int k = 0;
    for (const GameCall &c : recent()) k += c.name == name ? 1 : 0;
    return k;
}

std::vector<int16_t> TurnKit::firsts(const std::string &name) const {
    std::vector<int16_t> out;
    for (const GameCall &c : recent())
        if (c.name == name) out.push_back(c.args.empty() ? -1 : static_cast<int16_t>(c.args[0]));
    return out;
}

int16_t predicted_draw(uint32_t *state, int16_t below) {
    *state = *state * 22695477u + 1u;
    const int32_t r = static_cast<int32_t>((*state >> 16) & 0x7FFF);
    return static_cast<int16_t>((below * r) >> 15);
}

std::string turn_text(uint32_t at) {
    std::string s;
    for (uint8_t ch = mem_rd8(at); ch != 0; ch = mem_rd8(++at)) s.push_back(static_cast<char>(ch));
    return s;
}

void PrintTo(const TurnStep &s, std::ostream *os) {
    *os << s.name << "(" << s.arg << ")";
}
