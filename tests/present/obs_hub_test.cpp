// The observation hub: its watch lists against the rows the game's
// observers were written for, the call-site search, the listeners and the
// counts; the diagnostics block; the slot screen's inputs.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/w16/obs/w16_obs.h"
#include "present/dos/dos_diag.h"
#include "present/dos/dos_look.h"
#include "present/obs_hub.h"
#include "present/present_core.h"
#include "present/present_dos_look.h"
#include "present/present_filter.h"
#include "present/present_profile.h"
#include "present/present_tick.h"
#include "tests/support/machine_test.h"

namespace obs_hub_test_cpp {

// The watched routines as the observers expect them: channel, address,
// name, phases (channel 126 has no routine).
const char kProbes[] =
    "0 1000:4124 _ErrorMessage 1;1 1008:0ADD PostOrderMenuKey 1;2 1008:0E99 CreateZanFonts 3;"
    "3 1010:0000 ShowAboutBox 3;4 1010:00D6 AboutMovieCallback 3;"
    "5 1018:0000 OpenReportScreenWithHeader 1;6 1018:0380 CloseReportScreen 1;"
    "7 1018:03F0 ShowScienceReport 3;8 1018:067B ShowMilitaryReport 3;"
    "9 1018:09CC DrawCasualtyReport 1;10 1018:0BE0 ShowTradeReport 3;"
    "11 1018:1221 ShowIntelligenceAdvisor 3;12 1018:17DB DrawZanDossier 1;"
    "13 1018:1D5B ShowAttitudeAdvisor 3;14 1018:208F ShowCityStatus 3;"
    "15 1020:0000 ShowZanloreEntry 3;16 1028:0000 GenerateWorldMap 1;"
    "17 1030:0000 ProcessCity 3;18 1030:84BE DrawImprovementIconLogical 3;"
    "19 1030:8C11 DrawBeveledLabelBox 3;20 1030:9C17 CityScreenWndProc 1;"
    "21 1038:0C1D WaitForKeyOrClick 3;22 1040:068E ProcessCityDisaster 1;"
    "23 1040:1137 ShowZanoviaScore 3;24 1048:01CD HandleMenuCommand 1;"
    "25 1048:04E8 OpenGameHelp 3;26 1050:0000 ResolveCombat 3;"
    "27 1058:0000 PaintRandomRadio 3;28 1058:04F6 PaintRandomStatic 3;"
    "29 1068:004C ShowFindCityDialog 3;30 1068:0295 ShowZanloreSection 3;"
    "31 1068:06AF ShowPediaEntry 3;32 1068:1F7E SetTextFontSizeColor 1;"
    "33 1068:2072 TextBoxSetup 3;34 1068:255A TextBoxDrawAndClose 3;"
    "35 1068:258F TextBoxDraw 3;36 1070:0000 OpenSpaceshipScreen 1;"
    "37 1070:0327 EvaluateAndShowSpaceship 3;38 1070:12B5 AnimateSpaceshipStarfield 1;"
    "39 1070:1952 HumanPlaceSpaceshipPart 3;40 1070:1F58 ShowSpaceshipOfChosenNation 3;"
    "41 1070:2015 LaunchSpaceship 1;42 1080:0023 LoadHallOfFame 1;"
    "43 1080:0119 ShowHallOfFame 3;44 1080:0595 InsertHallOfFameEntry 3;"
    "45 1080:06FF ShowZanoviaRatingRanking 3;46 1080:099B ShowTopFiveCities 3;"
    "47 1088:0000 ProcessGameTurn 1;48 1088:0B6D RunEndGameSequence 3;"
    "49 1088:13D5 DrawStatusZanPanels 3;50 1088:1A82 DrawMiniPalace 3;"
    "51 1090:015E PushPalette 1;52 1090:02D2 PopPalette 1;"
    "53 1090:0376 SetGodPaletteEntries 1;54 1098:0157 UpdateActiveAnimation 1;"
    "55 1098:096C SetGameCursor 1;56 1098:0ED1 DrawTextInRect 3;57 1098:124F GR_DialogOpen 3;"
    "58 1098:1612 GR_DialogClose 1;59 1098:1909 RunListBoxDialog 3;"
    "60 1098:26D4 ShowSaveFileDialog 3;61 1098:28E4 ShowErrorMessage 3;"
    "62 10A8:0000 CreatePaletteFade 1;63 10A8:00B4 DestroyPaletteFade 1;"
    "64 10A8:00FC StepPaletteFadeIn 1;65 10A8:018E StepPaletteFadeOut 1;"
    "66 10A8:0228 ApplyPaletteFadeLevel 1;67 10B0:0000 StepActiveSequence 3;"
    "68 10B0:005B SeekSequence 1;69 10B0:008A CreateSequencePlayer 1;"
    "70 10B0:0287 DestroySequencePlayer 1;71 10B0:03B0 RedrawSequenceWindow 3;"
    "72 10B0:0461 AdvanceMovie 3;73 10B8:0000 ConvertArtworkFor16ColorDisplay 1;"
    "74 10B8:079D GR_PicRead 3;75 10B8:0E00 LoadPictureToPortBitmap 3;"
    "76 10B8:0E36 GR_PortDataToBitmap 3;77 10D0:0000 GR_PortOpen 3;"
    "78 10D0:03FA CopyPortBits 3;79 10D0:0854 CopyPortToWindow 3;80 10D0:0956 SetGrPort 3;"
    "81 10D8:0000 DrawScreenLine 3;82 10D8:00E0 DrawTextAtPortXY 3;"
    "83 10D8:01B0 DrawScreenText 3;84 10D8:01FA DrawShadowedScreenText 3;"
    "85 10D8:02DF DrawScreenTextWithShadow 3;86 10D8:046E DrawCenteredShadowedScreenText 3;"
    "87 10D8:0495 DrawCenteredScreenTextWithShadow 3;88 10D8:0528 DrawCenteredScreenText 3;"
    "89 10D8:05B8 GetScreenTextWidth 3;90 10E0:0000 ShowHelpNote 1;"
    "91 10E0:03A2 ShowTextNoteDialog 3;92 10E0:077F ShowInstantAdvice 1;"
    "93 10E0:07E8 ShowErrorNote 1;94 10E8:0000 RunNewGameSetup 3;"
    "95 10E8:231F ExtractGameSpriteShapes 3;96 10E8:2D46 InitGameColorTables 3;"
    "97 10E8:32C1 AnnounceGovernmentChange 1;98 10E8:33B9 ExtractPictureTile1x 3;"
    "99 10F0:0000 PromptCityName 3;100 10F0:0066 RunTextEntryDialog 3;"
    "101 1108:0000 PollMouseClick 3;102 1108:01BC BeginWorldCreation 3;"
    "103 1108:0243 CustomizeWorldDialog 3;104 1108:0705 CustomizeWorldWndProc 1;"
    "105 1110:0127 FlushTileCache 3;106 1110:01A3 TileCacheInsert 3;"
    "107 1110:030C TileCacheLookup 3;108 1110:03E9 SetMapViewAndRedraw 1;"
    "109 1110:04D0 DrawMapTile 3;110 1110:0DBA DrawUnit 3;111 1110:0FF6 DrawUnitAt 3;"
    "112 1110:1461 RedrawMapSquare 1;113 1118:04B4 ComputeTileAppearanceKey 2;"
    "114 1130:000E LoadGameFromFileDialog 3;115 1138:0000 ShowNewspaper 3;"
    "116 1150:00C9 PlaySoundEffect 1;117 1158:0000 RunPalaceImprovement 3;"
    "118 1158:08E7 OpenPalaceView 3;119 1160:0000 HoldDiplomaticAudience 3;"
    "120 1160:20C0 RequestLeaderAudience 3;121 1160:2A38 LoadLeaderScreen 1;"
    "122 1160:33FC ExtractScaledTile 3;123 1168:06C1 SetGovernment 1;"
    "124 1170:05CA ChooseCityProduction 3;125 1170:21B3 CompleteResearch 3;"
    "127 1180:0000 RunReplayMenu 3;128 1180:017A ChooseReplayModeAndOpenWindow 1;"
    "129 1180:02D3 PlayReplay 3;130 1180:0E78 ShowReplayLine 1;"
    "131 1180:152F ShowConquerorEnding 3;132 1180:17E9 ShowConqueredZanLeader 1;"
    "133 1188:0000 OpenBlankReportScreen 1;134 1188:013F ShowWorldMap 3;"
    "135 1188:07AD ShowPowerGraph 3;136 1188:0B3E ShowWondersOfTheWorld 3;"
    "137 1188:0DB8 ShowHistorianReport 3;138 1188:123A ShowDemographicsReport 3;"
    "139 11A0:0000 StartCivilWar 1;140 11A8:002C SetTileScale 1;"
    "141 11A8:00FE GetTileOpaqueBounds 2;142 11A8:022F ReplaceTileColor 1;"
    "143 11A8:05C7 TileExtract 3;144 11A8:0CB1 DrawTile 1;145 11B0:0000 ShowCityView 3;"
    "146 11B0:1B63 PlayCityCaptureAnimation 3;147 11B0:1FAC PlayCivilDisorderAnimation 3;"
    "148 11B0:237C PlayCelebrationAnimation 3;149 11B8:0000 DiplomatEntersCity 1;"
    "150 11B8:0C3D AnimateNuclearExplosion 3;151 11B8:0F26 TransferCityByRevolt 1;"
    "152 11B8:14E5 ShowCityFoundedAnimation 3;153 11C0:0395 UpdateUnitSightAndContacts 2;"
    "154 11C0:0EC2 BlinkActiveUnitUntilInput 3;155 11C0:16A4 DeleteUnit 2;"
    "156 11C0:2C32 AnimateUnitMove 3;157 11C0:3023 ShowUnitStackDialog 3;"
    "158 11C0:3407 DrawUnitStackList 1;159 11C8:003D RandomBelow 2;"
    "160 11C8:008A DrawMapSprite 3;161 11D0:00E4 LoadTextResource 1;"
    "162 11D0:01F7 LoadKingText 1;163 11D0:022D SubstituteTextTokens 2;"
    "164 11D0:02E4 TruncateStringToLogicalWidth 3;165 11D8:0000 ShowSpaceshipArrival 3;"
    "166 11D8:087F ShowZanoviaDestroyed 3;167 11D8:0BD2 WaitTicksOrInput 3;"
    "168 11E0:0000 RunIntroAndTitleMenu 3;169 11E0:0221 IntroMovieCallback 1;"
    "170 11E0:091E BirthMovieCallback 1;171 11E0:095F PumpMessagesCheckSkipInput 3;"
    "172 11E0:09D0 LoadGameSpriteSheet 3;173 11E8:02FB IsKeyPending 1;"
    "174 11E8:0504 FillRectLogical 3;175 11E8:0674 DrawShapeAndFlush 3;"
    "176 11E8:07C3 FlushSquareToWindow 3;177 11E8:097C ExtractPictureTile2x 3;"
    "178 11E8:0B40 SetZanFont 1;179 11E8:0D81 ScaleLogicalX 3;180 11E8:0DA8 ScaleLogicalY 3;"
    "181 11F0:468C DrawUnitInfoPanel 3;182 1200:0116 AnimatePaletteFromGrPort 1;"
    "183 1208:0AF1 WdwMapOpen 3;184 1208:14D5 RestoreMapAfterDialog 1;"
    "185 1208:1534 RedrawMapRect 3;186 1208:17DA RedrawMapWindow 1;"
    "187 1208:1866 DrawTilesToPort 3;188 1208:1DD7 CollectVisibleCityLabels 1;"
    "189 1208:1F64 DrawCityLabels 3;190 1208:22B7 CyclePaletteColors 1;"
    "191 1210:073F RedrawSmMap 3;192 1210:07AE PlotSmMapSquare 3;193 1210:09B4 DrawSmTiles 3;"
    "194 1218:0000 WdwStatusProc 1;195 1218:0801 RedrawStatusWindow 3;"
    "196 1220:0000 SplitMenuText 2;197 1220:00D2 ShowTextDialog 3;198 1220:0156 MenuZ 3;"
    "199 1220:0F2F MapLogicalPointToPort 3;200 1220:1086 FrameRectLogical 3;"
    "201 1220:114B FrameRectDoubleDevice 3;202 1220:16FD RunTextInputDialog 3;";

// The watched call sites: routine, its address, the call instructions.
const char kSites[] =
    "GenerateWorldMap 1028:0000 1108:0211;"
    "ShowHallOfFame 1080:0119 1080:06E2 11E0:0842;"
    "SetGodPaletteEntries 1090:0376 1068:0763 11D8:0325 11D8:0A82 11E0:0065;"
    "SetGameCursor 1098:096C 11E0:08D2 11E0:0949;"
    "GR_DialogOpen 1098:124F 1010:0024 1020:0040 1030:00F3 1098:1931 10B8:0115 10E0:03C2 10E8:0062 "
    "10E8:10B9 10F0:007E 1108:028B 1160:2251 1170:0651 1170:246D 11C0:30BB 11E0:003F 11E0:06C0 "
    "1220:00FD;"
    "GR_DialogClose 1098:1612 11E0:0212;"
    "RunListBoxDialog 1098:1909 1068:0183 1068:0544;"
    "ShowSaveFileDialog 1098:26D4 1180:00A7 1198:0178;"
    "ShowErrorMessage 1098:28E4 1220:0225;"
    "SeekSequence 10B0:005B 11E0:01A5 11E0:0884 11E0:090D;"
    "CreateSequencePlayer 10B0:008A 11E0:00A0;"
    "DestroySequencePlayer 10B0:0287 11E0:010F 11E0:01E3;"
    "GR_PicRead 10B8:079D 1028:0096;"
    "RunNewGameSetup 10E8:0000 11E0:0205;"
    "PromptCityName 10F0:0000 1030:5F7F 1040:00FF;"
    "PollMouseClick 1108:0000 1018:1641 1180:0DC8 11C0:11A2 11D8:07DB 11D8:0BFC;"
    "BeginWorldCreation 1108:01BC 11E0:01AD;"
    "CustomizeWorldDialog 1108:0243 11E0:0821;"
    "DrawMapTile 1110:04D0 1110:04AB 1188:047A;"
    "RedrawMapSquare 1110:1461 1208:1B40 1208:1C5F;"
    "LoadGameFromFileDialog 1130:000E 11E0:0802;"
    "ShowNewspaper 1138:0000 10E8:335E;"
    "DrawTile 11A8:0CB1 1050:0AEA;"
    "ShowUnitStackDialog 11C0:3023 11F0:0BFA;"
    "DrawUnitStackList 11C0:3407 11C0:334C;"
    "RandomBelow 11C8:003D 1138:01B8 1138:03C2;"
    "ShowZanoviaDestroyed 11D8:087F 1088:0189;"
    "IsKeyPending 11E8:02FB 1220:0AA0;"
    "AnimatePaletteFromGrPort 1200:0116 1018:2514 1068:0674 1068:1199 1070:0122 1080:018D "
    "10E8:0154 1108:0302 1158:0A81 1158:0B4E 1160:2C58 1170:24A2 1170:25BB 1180:165E 1180:184B "
    "11B0:0ACA 11B0:134D 11B0:1D5F 11B0:2114 11B0:243D 11B8:0C8B 11B8:15A2 11D8:010F 11D8:0644 "
    "11D8:0910 1220:0B3F;"
    "RestoreMapAfterDialog 1208:14D5 1098:16D6;"
    "DrawCityLabels 1208:1F64 1208:1B66 1208:1CA8;"
    "ShowTextDialog 1220:00D2 1048:0278 1088:19FB 1170:286F 1170:29EC 11F0:3B85 11F0:3CFC "
    "11F0:3E4A 11F0:401A;"
    "MenuZ 1220:0156 10E8:0523 11E0:0724;"
    "RunTextInputDialog 1220:16FD 10E8:056A;";

// Turns "1098:124F" into 0x1098124F, selector in the high word and offset in the low. It takes
// characters by position, so both halves must have exactly four hex digits.
uint32_t parse_addr(const std::string &a) {
    return static_cast<uint32_t>(std::stoul(a.substr(0, 4), nullptr, 16) << 16 |
                                 std::stoul(a.substr(5, 4), nullptr, 16));
}

// Empty items are dropped, so a doubled separator adds no row to the counts the tests check.
std::vector<std::string> split(const std::string &text, char sep) {
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, sep))
        if (!item.empty()) out.push_back(item);
    return out;
}

// Listeners, counts and the presentation's state outlive a single test, so both are reset before
// and after each one. Without that, listeners left by one test would take up the six places the
// next one counts on.
class ObsHub : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        present_reset();
        obs_reset();
    }
    // Undoes SetUp in reverse order, the machine last.
    void TearDown() override {
        obs_reset();
        present_reset();
        MachineTest::TearDown();
    }
};

TEST_F(ObsHub, TheWatchedRoutinesAreTheObserversRowsInOrder) {
    const auto rows = split(kProbes, ';');
    // Channels 0 to 202 without 126. Checking the count first keeps a badly split table from
    // passing with fewer rows.
    ASSERT_EQ(rows.size(), 202u);
    // A row such as "57 1098:124F GR_DialogOpen 3" is read as four fields parted by spaces, so a
    // name must not contain one.
    for (const std::string &row : rows) {
        std::istringstream in(row);
        int channel = 0, phases = 0;
        std::string address, name;
        in >> channel >> address >> name >> phases;
        SCOPED_TRACE(row);
        // Stops the test before a channel outside the table is used as an index.
        ASSERT_LT(channel, kObsProbeRows);
        EXPECT_EQ(OBS_PROBES[channel].address, parse_addr(address));
        EXPECT_STREQ(OBS_PROBES[channel].name, name.c_str());
        // A bit set: 1 for the routine's entry, 2 for its return, 3 for both.
        EXPECT_EQ(OBS_PROBES[channel].phases, phases);
    }
    // The unused channel keeps a row with no phases, so that a channel number is directly the
    // index into the table.
    EXPECT_EQ(OBS_PROBES[126].phases, 0);
    for (int i = 0; i < kObsProbeRows; ++i) {
        EXPECT_EQ(OBS_PROBES[i].one, 1);
        if (i > 0) {
            // Strictly rising addresses are what the bisection relies on; a duplicate or a row out
            // of place would make lookups miss. The unused row 126 takes part too, so its address
            // must also lie between its neighbours'.
            EXPECT_LT(OBS_PROBES[i - 1].address, OBS_PROBES[i].address) << i;
        }
    }
}

TEST_F(ObsHub, TheWatchedCallSitesAreTheObserversRowsInOrder) {
    // Counts on across all routines, since the table is one flat list with each routine's call
    // sites side by side.
    int row = 0;
    for (const std::string &entry : split(kSites, ';')) {
        std::istringstream in(entry);
        std::string name, routine, call;
        in >> name >> routine;
        // Keys and call texts are collected in step: the key is compared with the table, the text
        // makes up the row's name.
        std::vector<uint32_t> keys;
        std::vector<std::string> calls;
        while (in >> call) {
            const uint32_t at = parse_addr(call);
            // A call within the same segment is taken as a near call.
            const bool near = (at >> 16) == (parse_addr(routine) >> 16);
            // The table holds the return address, not the address of the call. A near call takes 3
            // bytes and a far call 5: for ShowHallOfFame, 1080:06E2 gives 1080:06E5 and 11E0:0842
            // gives 11E0:0847.
            keys.push_back(at + (near ? 3 : 5));
            calls.push_back(call);
        }
        // Advances the table row together with the call, so the order within a routine is checked
        // as well.
        for (size_t i = 0; i < keys.size(); ++i, ++row) {
            SCOPED_TRACE(name + "@" + calls[i]);
            ASSERT_LT(row, kObsCallsiteRows);
            EXPECT_EQ(OBS_CALLSITES[row].routine, parse_addr(routine));
            EXPECT_EQ(OBS_CALLSITES[row].key, keys[i]);
            // All rows of the real table compare the full return address; the loose form is tried
            // on a made-up table in the next test.
            EXPECT_EQ(OBS_CALLSITES[row].exact, 1);
            // The name carries the address of the call itself, so it differs from the key by 3 or
            // 5.
            EXPECT_EQ(std::string(OBS_CALLSITES[row].name), name + "@" + calls[i]);
        }
    }
    // Catches rows in the table that no entry of the list accounts for.
    EXPECT_EQ(row, kObsCallsiteRows);
}

TEST_F(ObsHub, CallSitesAndPhasesAreFoundByBisection) {
    const uint32_t open = 0x1098124F;  // GR_DialogOpen
    // The far call at 1030:00F3 returns to 1030:00F8, and that return address is what the lookup
    // takes.
    const int32_t row = obs_callsite(open, 0x103000F8);
    ASSERT_GE(row, 0);
    EXPECT_STREQ(OBS_CALLSITES[row].name, "GR_DialogOpen@1030:00F3");
    // Neither a return address nor a routine that is one byte off may settle on the nearest row.
    EXPECT_EQ(obs_callsite(open, 0x103000F9), -1);
    EXPECT_EQ(obs_callsite(0x1098124E, 0x103000F8), -1);
    // The first and the last row of the table.
    EXPECT_EQ(obs_callsite(0x10280000, 0x11080216), 0);
    EXPECT_EQ(obs_callsite(0x122016FD, 0x10E8056F), kObsCallsiteRows - 1);
    // A row comparing only the offset matches any selector.
    const ObsCallsiteRow loose[] = {{0x10000010, 0x20000100, 1, "a"},
                                    {0x10000020, 0x20000100, 1, "b"},
                                    {0x10000020, 0x20000200, 0, "c"}};
    // The first two rows share their key, so the routine has to decide between them.
    EXPECT_EQ(obs_callsite_in(loose, 3, 0x10000020, 0x20000100), 1);
    // Selector 0x7777 differs from 0x2000, but offset 0x0200 agrees and row "c" compares no more
    // than that.
    EXPECT_EQ(obs_callsite_in(loose, 3, 0x10000020, 0x77770200), 2);
    // The same foreign selector against row "a", which compares the full address, finds nothing.
    EXPECT_EQ(obs_callsite_in(loose, 3, 0x10000010, 0x77770100), -1);
    // An empty table gives -1 and no access to its first row.
    EXPECT_EQ(obs_callsite_in(loose, 0, 0x10000010, 0x20000100), -1);
    // Phases are found by the exact start of a routine; any other address gives 0, which means not
    // watched.
    EXPECT_EQ(obs_probe_phases(0x10004124), 1);
    EXPECT_EQ(obs_probe_phases(0x111804B4), 2);  // ComputeTileAppearanceKey
    EXPECT_EQ(obs_probe_phases(0x10004125), 0);  // between two rows
    EXPECT_EQ(obs_probe_phases(0x122016FD), 3);
    // One byte past the last row, where a bisection could run off the end of the table.
    EXPECT_EQ(obs_probe_phases(0x122016FE), 0);
}

// A log of the callbacks in the order they came, one text per call such as "a event 28".
struct Seen {
    std::vector<std::string> calls;
};
// Global because the callbacks are plain functions whose context pointer is already taken by the
// listener's name. It survives from test to test, so each user empties it first.
Seen g_seen;

// The context is the name given at registration, so the log shows which listener was called.
void seen_event(void *context, const ObsEvent *e) {
    g_seen.calls.push_back(std::string(static_cast<const char *>(context)) + " event " +
                           std::to_string(e->kind));
}
// Logs the call-site row, which the hub fills in before it calls the listeners.
void seen_probe(void *context, const ObsProbe *p) {
    g_seen.calls.push_back(std::string(static_cast<const char *>(context)) + " probe " +
                           std::to_string(p->site));
}

TEST_F(ObsHub, ListenersHearEverythingInRegistrationOrderAndASeventhIsRefused) {
    g_seen = Seen{};
    static const char *names[] = {"a", "b", "c", "d", "e", "f", "g"};
    for (int i = 0; i < 6; ++i) {
        ObsListener l;
        // Every second listener leaves the event callback null; the hub must pass over it and
        // still call its probe callback.
        l.on_event = i % 2 == 0 ? seen_event : nullptr;
        l.on_probe = seen_probe;
        l.context = const_cast<char *>(names[i]);
        ASSERT_EQ(obs_listen(l), 0);
    }
    // Complete and valid, so the refusal can be due to nothing but the six places being taken. Its
    // name "g" must not turn up in the log.
    ObsListener seventh{seen_event, seen_probe, const_cast<char *>(names[6])};
    EXPECT_EQ(obs_listen(seventh), -1);
    ObsEvent e;
    e.kind = OBS_CURSOR;
    obs_event(&e);
    // A kind beyond those counted: it is still delivered to the listeners, but its count reads 0.
    e.kind = 40;
    obs_event(&e);
    EXPECT_EQ(obs_event_count(OBS_CURSOR), 1u);
    EXPECT_EQ(obs_event_count(40), 0u);
    ObsProbe p;
    p.channel = 57;
    // The return phase, so the hit goes to the second counter alone.
    p.phase = 2;
    p.routine = 0x1098124F;
    // The return address of the call at 1030:00F3, which has a row in the call-site table.
    p.ret = 0x103000F8;
    obs_probe(&p);
    // The hub looked up the call site itself and wrote its row into the record.
    EXPECT_EQ(OBS_CALLSITES[p.site].key, 0x103000F8u);
    // Start values that cannot be a right answer, so the 0 expected below must have been written
    // by the call.
    uint64_t in = 9, out = 9;
    obs_probe_hits(57, &in, &out);
    EXPECT_EQ(in, 0u);
    EXPECT_EQ(out, 1u);
    // A channel past the last one. The call must still write both outputs, since out holds 1 from
    // the query before.
    obs_probe_hits(203, &in, &out);
    EXPECT_EQ(in + out, 0u);
    const std::string site = std::to_string(p.site);
    // Each event goes to a, c and e before the next is delivered, and the probe reaches all six in
    // the order of registration.
    const std::vector<std::string> want = {"a event 28",      "c event 28",      "e event 28",
                                           "a event 40",      "c event 40",      "e event 40",
                                           "a probe " + site, "b probe " + site, "c probe " + site,
                                           "d probe " + site, "e probe " + site, "f probe " + site};
    EXPECT_EQ(g_seen.calls, want);
}

// Without the "dos" profile the map presentation's listener is the only one
// start-up registers; the probes are installed in the machine, and the
// emulation's recorders reach the hub.
TEST_F(ObsHub, StartUpRegistersTheMapAloneAndInstallsTheProbes) {
    ASSERT_EQ(obs_init(), 0);
    // Counts every row of the table, the one without phases included.
    EXPECT_EQ(vm_probe_count(), kObsProbeRows);
    EXPECT_EQ(present_profile(1), nullptr);
    // Six places less the one start-up used.
    for (int i = 0; i < 5; ++i) {
        ObsListener l;
        EXPECT_EQ(obs_listen(l), 0) << i;  // five more fit beside the map's
    }
    // Even an empty listener needs a place, and there is none left.
    EXPECT_EQ(obs_listen(ObsListener{}), -1);
    // Sent through the emulation's recorder instead of obs_event, to show that start-up joined the
    // two.
    w16_obs_cursor(1, 0);
    EXPECT_EQ(obs_event_count(OBS_CURSOR), 1u);
    // A second start-up while an observation runs is refused.
    ASSERT_EQ(w16_obs_begin(), 1);
    EXPECT_EQ(obs_init(), -1);
    // Gives the guard back; while it is held, recorders are skipped.
    w16_obs_end();
}

// A kind no listener reads is counted by the hub and by the emulation as a
// delivery would count it, without a record; once a listener reads the
// kind, its records reach every listener again.
TEST_F(ObsHub, AKindNoListenerReadsIsCountedWithoutItsRecord) {
    ASSERT_EQ(obs_init(), 0);  // the map's stand-in reads no kind
    g_seen = Seen{};
    // The last field is a bit set of the kinds the listener reads, here the cursor alone.
    const ObsListener cursor_only{seen_event, nullptr, const_cast<char *>("c"), 1u << OBS_CURSOR};
    ASSERT_EQ(obs_listen(cursor_only), 0);
    const W16Rect r{1, 2, 3, 4};
    w16_obs_damage(r);
    // The hub and the emulation keep separate counts, and both must move as if the record had been
    // delivered.
    EXPECT_EQ(obs_event_count(OBS_DAMAGE), 1u);
    EXPECT_EQ(g_obs_delivered[OBS_DAMAGE], 1u);
    EXPECT_TRUE(g_seen.calls.empty());
    ASSERT_EQ(w16_obs_begin(), 1);  // inside an observation: skipped, as a delivery is
    // Compared as a difference, so skips counted earlier do not matter.
    const uint32_t skipped = g_diag.skipped_calls;
    w16_obs_damage(r);
    EXPECT_EQ(g_diag.skipped_calls, skipped + 1);
    w16_obs_end();
    // Still 1: a record skipped under the guard is counted as a skip and not as an event.
    EXPECT_EQ(obs_event_count(OBS_DAMAGE), 1u);
    w16_obs_cursor(1, 0);  // a kind it reads
    // Registered without a kind set, this listener reads every kind, so damage records have to be
    // built from here on.
    ASSERT_EQ(obs_listen(ObsListener{seen_event, nullptr, const_cast<char *>("a")}), 0);
    w16_obs_damage(r);
    EXPECT_EQ(obs_event_count(OBS_DAMAGE), 2u);
    EXPECT_EQ(g_obs_delivered[OBS_DAMAGE], 2u);
    const std::string cursor = std::to_string(OBS_CURSOR), damage = std::to_string(OBS_DAMAGE);
    // The cursor listener gets the damage record as well: the kind set decides whether a record is
    // built, not who receives it. "a" misses the cursor event because it was registered after it.
    const std::vector<std::string> want = {"c event " + cursor, "c event " + damage,
                                           "a event " + damage};
    EXPECT_EQ(g_seen.calls, want);
}

// A listener that reads the draws of one window only: a draw into another
// window is counted as delivered without its record, one into its window (or
// into any, once a listener without a filter reads draws) is built and
// delivered; with the guard held it is skipped as a delivery is.
TEST_F(ObsHub, DrawsIntoAWindowNoListenerReadsAreCountedWithoutTheirRecord) {
    ASSERT_EQ(obs_init(), 0);
    g_seen = Seen{};
    // Reads draws, but narrowed further by the filter set next.
    ObsListener map_only{seen_event, nullptr, const_cast<char *>("m"), 1u << OBS_DRAW};
    // Asked with the window before a record is built; 1 means the listener wants the draw. It
    // captures nothing, so it can be stored as a plain function.
    map_only.draw_heard = [](uint16_t window) { return window == 0x2004 ? 1 : 0; };
    ASSERT_EQ(obs_listen(map_only), 0);
    struct Case {
        uint16_t window;
        int unheard;
    };
    // Window 0 belongs to no accepted window and is treated like any other that nobody reads.
    const Case cases[] = {{0x2004, 0}, {0x2006, 1}, {0, 1}};
    uint64_t counted = obs_event_count(OBS_DRAW);
    for (const Case &c : cases) {
        EXPECT_EQ(obs_draw_heard(c.window), 1 - c.unheard) << c.window;
        // The emulation asks this before it builds a draw record. An answer of 1 means the draw is
        // already dealt with and counted; 0 leaves both the record and its count to the delivery.
        EXPECT_EQ(w16_obs_draw_unheard(c.window), c.unheard) << c.window;
        // Rises for the unheard windows alone, so the three cases add 0, 1 and 1.
        counted += static_cast<uint64_t>(c.unheard);
        EXPECT_EQ(obs_event_count(OBS_DRAW), counted) << c.window;
    }
    // Both sides must have counted the same two draws.
    EXPECT_EQ(g_obs_delivered[OBS_DRAW], counted);
    EXPECT_TRUE(g_seen.calls.empty());  // the filter is asked, the listener is not called
    ASSERT_EQ(w16_obs_begin(), 1);
    const uint32_t skipped = g_diag.skipped_calls;
    // Window 0x2004 is read by a listener, yet the answer is 1 while the guard is held, so that
    // the caller builds nothing. The draw goes to the skips and leaves the event count alone.
    EXPECT_EQ(w16_obs_draw_unheard(0x2004), 1);
    EXPECT_EQ(g_diag.skipped_calls, skipped + 1);
    w16_obs_end();
    EXPECT_EQ(obs_event_count(OBS_DRAW), counted);
    ASSERT_EQ(obs_listen(ObsListener{seen_event, nullptr, const_cast<char *>("a")}), 0);
    // The new listener has no filter, so a draw into any window is now wanted, although the first
    // listener still refuses this one.
    EXPECT_EQ(obs_draw_heard(0x2006), 1);
    EXPECT_EQ(w16_obs_draw_unheard(0x2006), 0);
    // Unchanged, because the question alone does not count a draw that is still to be delivered.
    EXPECT_EQ(obs_event_count(OBS_DRAW), counted);
}

// present_diag_lines hands its lines to a plain function, so they are gathered in a global that
// each test clears first.
std::vector<std::string> g_lines;
void keep_line(const char *line) {
    // Makes a string of its own, so the text does not depend on the caller's buffer after the
    // return.
    g_lines.emplace_back(line);
}

// The DOS counters' line with nothing counted: every name in its order.
const char kPdosZeroLine[] =
    "presentation-diag pdos dos_shape_uncut 0 dos_shape_range 0 dos_file 0 dos_table 0 "
    "dos_font 0 dos_text 0 dos_closed 0 oob 0 loop_cap 0 no_memory 0 shadow_full 0 "
    "unexplained 0 res_mismatch 0 macro_config 0 macro_full 0 bracket_deep 0 exit_orphan 0 "
    "scene_deep 0 scene_config 0 font_unmapped 0 w_over_n 0 elem_full 0 seq 0 detached 0 "
    "autocontinue 0 adapt 0 pend 0 pair 0 pend_cancel 0 n_clip 0 setup_text_diff 0 "
    "colour_nearest 0 prov_unknown 0";

TEST_F(ObsHub, DiagnosticsNameTheBoundarysCountersAndItsLastSixteenFailures) {
    ASSERT_EQ(obs_init(), 0);
    // Clears the DOS look's own counters, so that its line can be compared with the all-zero text.
    pdos_diag_reset();
    g_lines.clear();
    present_diag_lines(keep_line);
    ASSERT_GE(g_lines.size(), 7u);
    // With no failures recorded, the DOS counters follow the summary line directly.
    EXPECT_EQ(g_lines[0],
              "presentation-diag bad_reads 0 bad_handles 0 forbidden 0 dropped 0 "
              "rgn_overflows 0 records 0");
    EXPECT_EQ(g_lines[1], kPdosZeroLine);
    EXPECT_EQ(g_lines[2], "presentation-diag pdos_rows");
    // rfind with position 0 matches at the start alone, so this checks the common prefix.
    for (const std::string &l : g_lines) EXPECT_EQ(l.rfind("presentation-diag ", 0), 0u) << l;

    // 17 failures: the 17th overwrote ring slot 0; one seed read; one skip.
    for (uint32_t i = 0; i < 17; ++i) w16q_rd8(0x00000000u + i, nullptr);
    // Counted as forbidden, not as a bad read, and stored as the 18th failure in ring slot 1.
    w16q_rd16(vm_addr(kSelDgroup, 0x4EDF), nullptr);
    ASSERT_EQ(w16_obs_begin(), 1);
    // A recorder called while the guard is held: it adds to dropped but makes no entry in the
    // ring.
    w16_obs_tick();
    w16_obs_end();
    g_lines.clear();
    present_diag_lines(keep_line);
    // The 18 records are the 17 bad reads and the one forbidden read.
    EXPECT_EQ(g_lines[0],
              "presentation-diag bad_reads 17 bad_handles 0 forbidden 1 dropped 1 "
              "rgn_overflows 0 records 18");
    ASSERT_GE(g_lines.size(), 17u);
    // The ring is printed by slot, not by age: slot 0 holds the 17th read at address 0x10, slot 1
    // the forbidden read, and slot 2 still the third read at address 2.
    EXPECT_EQ(g_lines[1], "presentation-diag last 00000010 probe 65535");
    EXPECT_EQ(g_lines[2], "presentation-diag last 14204EDF probe 65535");
    EXPECT_EQ(g_lines[3], "presentation-diag last 00000002 probe 65535");
    // The sixteen ring lines now stand between the summary and this line, which moves from index 1
    // to 17.
    EXPECT_EQ(g_lines[17], kPdosZeroLine);
}

// The core stands without the DOS look: no "dos" profile, none of its
// diagnostic lines, nothing adapted (a record of a DOS frame reaches
// nothing), no slot screen. Registered again, the look is back.
TEST_F(ObsHub, WithoutTheDosLookTheCoreHasNoDosProfileNorItsLines) {
    // Taken away before start-up, because obs_init is what would otherwise bring the look's parts
    // in.
    present_set_dos_look(nullptr);
    ASSERT_EQ(obs_init(), 0);
    EXPECT_EQ(present_profile(1), nullptr);
    g_lines.clear();
    present_diag_lines(keep_line);
    ASSERT_GE(g_lines.size(), 1u);
    for (const std::string &l : g_lines) EXPECT_EQ(l.find("pdos"), std::string::npos) << l;
    HostEvent key;
    // A key press marked as belonging to the DOS scene, which needs the look to be adapted.
    key.type = static_cast<uint16_t>(HostEventType::KeyDown);
    key.frame = static_cast<uint8_t>(HostInputFrame::DosScene);
    HostEvent out[4];
    // The result is the number of records written to out: 0 here, and 1 for the same key once the
    // look is registered again.
    EXPECT_EQ(present_input_filter(&key, out, 4), 0);
    EXPECT_EQ(present_slots_begin(1), 0);
    // Registration comes first and the resets after it, so this also shows that the resets leave
    // the look registered. A new start-up is needed before its lines appear again.
    pdos_look_register();
    obs_reset();
    present_reset();
    ASSERT_EQ(obs_init(), 0);
    g_lines.clear();
    present_diag_lines(keep_line);
    ASSERT_GE(g_lines.size(), 2u);
    EXPECT_EQ(g_lines[1], kPdosZeroLine);
    EXPECT_EQ(present_input_filter(&key, out, 4), 1);  // the look's adaptation passes a key
}

TEST_F(ObsHub, SlotInputsFromHostRecords) {
    // The first five fields are the host record, the rest what is expected: the return value, then
    // the fields of the slot input.
    struct Case {
        uint16_t type, vk;
        int16_t character;
        uint16_t buttons;
        uint8_t frame;
        int32_t result, kind, character_out, right, other, point;
    };
    // The top bit says that a character is present and the low bits hold its code. The cast is
    // needed because the value does not fit a positive int16_t.
    const int16_t enter = static_cast<int16_t>(0x8000 | 13);
    const int16_t a = static_cast<int16_t>(0x8000 | 'a');
    // Types 1 and 2 are key down and up, 3 a character, 4 a move, 5 and 6 the left button down and
    // up, 7 and 8 the right, 9 close. In buttons, 1 is left and 2 is right. A point is x in the
    // low word and y in the high, 5 | 7 << 16 = 0x00070005, and is given for frame 1 alone; other
    // frames yield -1.
    const Case cases[] = {
        {1, 0x28, 0, 0, 0, 1, 2, 0, 0, 0, -1},      // Down
        {1, 0x26, 0, 0, 0, 1, 1, 0, 0, 0, -1},      // Up
        {1, 0x0D, enter, 0, 0, 1, 3, 0, 0, 0, -1},  // Return with its character
        {1, 0x0D, 0, 0, 0, 1, 3, 0, 0, 0, -1},      // Return without
        {1, 0x1B, 0, 0, 0, 1, 4, 0, 0, 0, -1},      // Escape
        {1, 0x41, a, 0, 0, 1, 7, 'a', 0, 0, -1},    // a letter
        {1, 0x70, 0, 0, 0, 1, 7, 0, 0, 0, -1},      // F1
        {1, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, -1},      // Shift
        {1, 0x5B, 0, 0, 0, 0, 0, 0, 0, 0, -1},      // a key without a character
        {3, 0, a, 0, 0, 1, 7, 'a', 0, 0, -1},       // a character record
        {3, 0, static_cast<int16_t>(0x8000 | 32), 0, 0, 1, 3, 0, 0, 0, -1},
        {4, 0, 0, 0, 1, 1, 9, 0, 0, 0, 5 | 7 << 16},
        {7, 0, 0, 2, 1, 1, 8, 0, 1, 0, 5 | 7 << 16},
        {6, 0, 0, 2, 0, 1, 10, 0, 0, 1, -1},  // left up with the right button down
        {8, 0, 0, 0, 1, 1, 10, 0, 0, 0, 5 | 7 << 16},
        {9, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1},  // close
        {2, 0x41, 0, 0, 0, 0, 0, 0, 0, 0, -1},
        {1, 0x13, 0, 0, 0, 0, 0, 0, 0, 0, -1},  // Pause, Caps Lock and Ctrl give nothing
        {1, 0x14, 0, 0, 0, 0, 0, 0, 0, 0, -1},
        {1, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, -1},
        {1, 0x21, 0, 0, 0, 1, 7, 0, 0, 0, -1},  // Page Up ... Right, Insert, Delete, F12
        {1, 0x27, 0, 0, 0, 1, 7, 0, 0, 0, -1},
        {1, 0x2D, 0, 0, 0, 1, 7, 0, 0, 0, -1},
        {1, 0x2E, 0, 0, 0, 1, 7, 0, 0, 0, -1},
        {1, 0x7B, 0, 0, 0, 1, 7, 0, 0, 0, -1},
        {1, 0x7C, 0, 0, 0, 0, 0, 0, 0, 0, -1},  // F13
        {1, 0x20, 0, 0, 0, 1, 3, 0, 0, 0, -1},  // space without its character
        {1, 0x1B, static_cast<int16_t>(0x8000 | 27), 0, 0, 1, 4, 0, 0, 0, -1},
        {1, 0x41, 'a', 0, 0, 0, 0, 0, 0, 0, -1},  // a character without the flag counts not
        {8, 0, 0, 1, 0, 1, 10, 0, 0, 1, -1},      // right up with the left button down
        {4, 0, 0, 0, 2, 1, 9, 0, 0, 0, -1},       // a point of the play screen's frame
        {5, 0, 0, 1, 1, 1, 8, 0, 0, 0, 5 | 7 << 16},
    };
    for (const Case &c : cases) {
        HostEvent e;
        e.type = c.type;
        e.vk = c.vk;
        e.character = c.character;
        e.buttons = c.buttons;
        e.frame = c.frame;
        // The same position for every row, so a point of -1 comes from the frame and not from the
        // coordinates.
        e.x = 5;
        e.y = 7;
        SlotInput in;
        SCOPED_TRACE(testing::Message() << "type " << c.type << " vk " << c.vk);
        ASSERT_EQ(present_slot_input(&e, &in), c.result);
        // With 0 (nothing to act on) or -1 (close) the slot input carries no meaning and is not
        // compared.
        if (c.result != 1) continue;
        EXPECT_EQ(in.kind, c.kind);
        EXPECT_EQ(in.character, c.character_out);
        EXPECT_EQ(in.right, c.right);
        EXPECT_EQ(in.other_down, c.other);
        EXPECT_EQ(in.point, c.point);
    }
    // Alt+V is kind 6, not a V; releasing Alt ends it.
    HostEvent alt;
    alt.type = 1;
    alt.vk = 0x12;
    SlotInput in;
    // Alt alone gives no input, but it is remembered for the calls that follow.
    EXPECT_EQ(present_slot_input(&alt, &in), 0);
    HostEvent v;
    v.type = 1;
    v.vk = 0x56;
    v.character = static_cast<int16_t>(0x8000 | 'v');
    ASSERT_EQ(present_slot_input(&v, &in), 1);
    EXPECT_EQ(in.kind, 6);
    // Another key under Alt, with the character still set to 'v': the kind follows the virtual
    // key, not the character.
    v.vk = 0x48;
    ASSERT_EQ(present_slot_input(&v, &in), 1);
    EXPECT_EQ(in.kind, 5);
    // Key up, which clears the remembered Alt.
    alt.type = 2;
    EXPECT_EQ(present_slot_input(&alt, &in), 0);
    v.vk = 0x56;
    // The same V as before now counts as an ordinary key and brings its character along.
    ASSERT_EQ(present_slot_input(&v, &in), 1);
    EXPECT_EQ(in.kind, 7);
    EXPECT_EQ(in.character, 'v');
    // Without the "dos" profile the slot screen never opens.
    EXPECT_EQ(present_slots_begin(1), 0);
}

// The four steps each run inside an observation bracket and do nothing when
// it cannot be entered; a close request ends the slot input at once, and
// input for a slot screen that is not live ends it too.
TEST_F(ObsHub, SlotStepsAnswerThroughTheBracket) {
    HostEvent close;
    close.type = 9;
    HostEvent down;
    // The Down key, which does translate into a slot input.
    down.type = 1;
    down.vk = 0x28;
    HostEvent shift;
    // Shift, which translates into nothing.
    shift.type = 1;
    shift.vk = 0x10;
    char choice[16] = {};
    // A missing record or a missing buffer for the choice gives 0, even when the record is a close
    // request that would otherwise give -1.
    EXPECT_EQ(present_slots_event(nullptr, choice), 0);
    EXPECT_EQ(present_slots_event(&close, nullptr), 0);
    EXPECT_EQ(present_slots_event(&close, choice), -1);
    EXPECT_EQ(present_slots_event(&down, choice), -1);  // no live slot screen
    // Without a live screen this still gives 0 and not -1, because a key that yields no input does
    // not get as far as asking for the screen.
    EXPECT_EQ(present_slots_event(&shift, choice), 0);
    // The "windows" profile shows: a forced tick ends the slot screen.
    EXPECT_EQ(present_slots_tick(), 2);
    // Holds the guard as a running observation would, so that none of the steps below can enter
    // its own bracket.
    ASSERT_EQ(w16_obs_begin(), 1);
    // Gave -1 above; under the guard not even a close request is acted on.
    EXPECT_EQ(present_slots_event(&close, choice), 0);
    EXPECT_EQ(present_slots_tick(), 0);
    EXPECT_EQ(present_slots_begin(0), 0);
    // Returns nothing to check; the call is here to run once while the bracket cannot be entered.
    present_slots_end();
    w16_obs_end();
}

}  // namespace obs_hub_test_cpp
