// The "dos" profile on the synthetic DOS edition, with the parts of the DOS
// look that follow the game as stand-ins: the order in which each slot
// reaches the components, the play palette's cycles and its reloading when
// the map window opens, the return fade given up for an N screen, the count
// of Windows windows over the N screen (windows made through the Windows
// emulation), the scene a diagnostic is charged to, the pointer it reports,
// its availability, and a switch to it and back in the presentation core.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/host/host_gamefiles.h"
#include "platform/host/host_window.h"
#include "platform/w16/obs/w16q.h"
#include "platform/w16/user/user_cursor.h"
#include "present/dos/dos_compose.h"
#include "present/dos/dos_cursor.h"
#include "present/dos/dos_effects.h"
#include "present/dos/dos_profile.h"
#include "present/dos/dos_standins.h"
#include "present/obs_hub.h"
#include "present/present_core.h"
#include "present/present_tick.h"
#include "tests/dos/dos_kit.h"
#include "tests/support/temp_dir.h"
#include "tests/w16/wnd_kit.h"

namespace dos_profile_test_cpp {

constexpr uint16_t kProbeGrDialogOpen = 57;  // a routine the profile itself ignores
constexpr uint8_t kEntry = 1;
constexpr uint8_t kExit = 2;
constexpr uint32_t kPopup = WS_POPUP | WS_VISIBLE;
constexpr int32_t kCycledFirst = 96;  // the play palette's cycled colours
constexpr int32_t kCycledLast = 127;

std::vector<std::string> g_trace;
void record(const char *name) {
    g_trace.emplace_back(name);
}

ObsProbe probe(uint16_t channel, uint8_t phase, uint64_t time_us) {
    ObsProbe p;
    p.channel = channel;
    p.phase = phase;
    p.time_us = time_us;
    return p;
}

ObsEvent event(uint16_t kind, uint64_t time_us) {
    ObsEvent e;
    e.kind = kind;
    e.time_us = time_us;
    return e;
}

// The profile's probe and event slots with a record made here.
void hit(uint16_t channel, uint8_t phase, uint64_t time_us) {
    const ObsProbe p = probe(channel, phase, time_us);
    pdos_profile.on_probe(&p);
}
void happen(uint16_t kind, uint64_t time_us) {
    const ObsEvent e = event(kind, time_us);
    pdos_profile.on_event(&e);
}

std::vector<uint8_t> dac_of(const DosMachine *m) {
    return std::vector<uint8_t>(m->dac.colours, m->dac.colours + kDosDacBytes);
}

// The colours first..last of a DAC's bytes.
std::vector<uint8_t> colours(const std::vector<uint8_t> &dac, int32_t first, int32_t last) {
    return std::vector<uint8_t>(dac.begin() + 3 * first, dac.begin() + 3 * (last + 1));
}

class DosProfile : public WndTest {
  protected:
    TempDir dir;
    SyntheticPins pins = synthetic_pins();

    void SetUp() override {
        WndTest::SetUp();
        pins.install();
        write_files(dir.at("ZanDos"), edition());
        hm_set_dos_source(dir.at("ZanDos").c_str(), nullptr, 0);
        ASSERT_EQ(pdos_assets_open(), kAssetsOpen) << pdos_assets_message();
        pdos_standins_reset();
        pdos_profile.reset();
        g_trace.clear();
        g_standin_dos_trace = record;
    }
    void TearDown() override {
        pdos_standins_reset();
        pdos_diag_set_row_fn(nullptr);
        pdos_assets_close();
        pdos_pins_use(nullptr, 0, nullptr, nullptr);
        host_gamefiles_reset();
        WndTest::TearDown();
    }
    static std::vector<std::string> take_trace() {
        std::vector<std::string> t;
        t.swap(g_trace);
        return t;
    }
    // 1 when page 2 of the machine holds the interface art: the right half of
    // rows 50 to 199 of SP299.PIC.
    static bool holds_art(const DosMachine *m) {
        const DosPicture *art = pdos_pic(pdos_file_id("SP299.PIC"));
        if (art == nullptr) return false;
        const DosSurface &p = m->pages[2];
        for (int32_t y = 50; y < 200; ++y)
            if (std::memcmp(&p.pixels[size_t(y * p.pitch + 160)],
                            &art->pixels[y * art->width + 160], 160) != 0)
                return false;
        return true;
    }
    // The play palette as a fresh reset leaves it.
    static std::vector<uint8_t> fresh_play() {
        DosDac d;
        PlayCycler p;
        pdos_play_first(&p, &d, pdos_pic(pdos_file_id("SP257.PIC")));
        return std::vector<uint8_t>(d.colours, d.colours + kDosDacBytes);
    }
};

// Each slot hands what it gets to the components in one fixed order: on a
// routine's leave the sequence advances before anything else and the scene
// stack and the sequence hear it last; the redrawn dialogs never hear a leave.
TEST_F(DosProfile, EachSlotReachesTheComponentsInItsOrder) {
    const ObsProbe entry = probe(kProbeGrDialogOpen, kEntry, 1000);
    const ObsProbe leave = probe(kProbeGrDialogOpen, kExit, 2000);
    const ObsEvent shown = event(OBS_WND_SHOW, 3000);
    const std::vector<uint8_t> screen(640 * 480, 0), palette(768, 0);
    struct Case {
        const char *slot;
        void (*act)(const ObsProbe &, const ObsProbe &, const ObsEvent &, const uint8_t *,
                    const uint8_t *);
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"reset",
         [](const ObsProbe &, const ObsProbe &, const ObsEvent &, const uint8_t *,
            const uint8_t *) { pdos_profile.reset(); },
         {"pdos_scene_reset", "pdos_shadow_reset", "pdos_setup_reset", "pdos_replay_reset",
          "pdos_prov_reset", "pdos_slots_reset", "pdos_reskin_reset", "pdos_aplay_reset",
          "pdos_report_reset", "pdos_palace_reset", "pdos_leader_reset", "pdos_city_reset",
          "pdos_space_reset", "pdos_cityview_reset", "pdos_rdlg_reset", "pdos_pedia_reset",
          "pdos_news_reset", "pdos_fontmap_reset", "pdos_seq_reset"}},
        {"event",
         [](const ObsProbe &, const ObsProbe &, const ObsEvent &e, const uint8_t *,
            const uint8_t *) { pdos_profile.on_event(&e); },
         {"pdos_scene_on_event", "pdos_seq_on_event", "pdos_setup_on_event", "pdos_report_on_event",
          "pdos_palace_on_event", "pdos_leader_on_event", "pdos_city_on_event",
          "pdos_space_on_event", "pdos_cityview_on_event", "pdos_pedia_on_event",
          "pdos_news_on_event", "pdos_shadow_on_event", "pdos_reskin_on_event",
          "pdos_rdlg_on_event", "pdos_aplay_on_event", "pdos_city_sync"}},
        {"entry probe",
         [](const ObsProbe &p, const ObsProbe &, const ObsEvent &, const uint8_t *,
            const uint8_t *) { pdos_profile.on_probe(&p); },
         {"pdos_scene_on_probe", "pdos_seq_on_probe", "pdos_fontmap_on_probe",
          "pdos_replay_on_probe", "pdos_shadow_on_probe", "pdos_prov_on_probe",
          "pdos_reskin_on_probe", "pdos_slots_on_probe", "pdos_aplay_on_probe",
          "pdos_report_on_probe", "pdos_palace_on_probe", "pdos_leader_on_probe",
          "pdos_city_on_probe", "pdos_space_on_probe", "pdos_cityview_on_probe",
          "pdos_news_on_probe", "pdos_rdlg_on_probe", "pdos_pedia_on_probe", "pdos_city_sync"}},
        {"exit probe",
         [](const ObsProbe &, const ObsProbe &p, const ObsEvent &, const uint8_t *,
            const uint8_t *) { pdos_profile.on_probe(&p); },
         {"pdos_seq_advance", "pdos_shadow_on_probe", "pdos_replay_on_probe",
          "pdos_reskin_on_probe", "pdos_slots_on_probe", "pdos_aplay_on_probe",
          "pdos_report_on_probe", "pdos_palace_on_probe", "pdos_leader_on_probe",
          "pdos_city_on_probe", "pdos_space_on_probe", "pdos_cityview_on_probe",
          "pdos_pedia_on_probe", "pdos_news_on_probe", "pdos_prov_on_probe",
          "pdos_fontmap_on_probe", "pdos_scene_on_probe", "pdos_seq_on_probe", "pdos_city_sync"}},
        {"core frame",
         [](const ObsProbe &, const ObsProbe &, const ObsEvent &, const uint8_t *s,
            const uint8_t *pal) {
             pdos_profile.on_core_present(s, 640, 480, pal, DirtyRect{0, 0, 640, 480});
         },
         {"pdos_aplay_present", "pdos_rdlg_present", "pdos_news_present",
          "pdos_reskin_set_windowless", "pdos_reskin_present"}},
        {"tick",
         [](const ObsProbe &, const ObsProbe &, const ObsEvent &, const uint8_t *,
            const uint8_t *) { pdos_profile.advance(4000); },
         {"pdos_seq_advance", "pdos_palace_advance", "pdos_space_advance", "pdos_aplay_advance",
          "pdos_city_advance", "pdos_cityview_advance", "pdos_rdlg_advance", "pdos_report_advance",
          "pdos_news_advance"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.slot);
        take_trace();
        c.act(entry, leave, shown, screen.data(), palette.data());
        EXPECT_EQ(take_trace(), c.want);
    }
}

// Entering CyclePaletteColors steps the play palette's three cycles, unless
// a return fade runs: then colours 96 to 127 stay as the fade sets them.
TEST_F(DosProfile, ThePlayCyclesStepOnlyWithoutAReturnFade) {
    ASSERT_STREQ(OBS_PROBES[kProbeCyclePaletteColors].name, "CyclePaletteColors");
    DosMachine *a = pdos_ma();
    const std::vector<uint8_t> before = dac_of(a);
    hit(kProbeCyclePaletteColors, kExit, 100);
    hit(kProbeGrDialogOpen, kEntry, 100);
    EXPECT_EQ(dac_of(a), before) << "neither the leave nor another routine steps the cycles";
    hit(kProbeCyclePaletteColors, kEntry, 200);
    const std::vector<uint8_t> stepped = dac_of(a);
    EXPECT_NE(colours(stepped, kCycledFirst, kCycledLast),
              colours(before, kCycledFirst, kCycledLast));
    EXPECT_EQ(colours(stepped, 0, kCycledFirst - 1), colours(before, 0, kCycledFirst - 1));
    EXPECT_EQ(colours(stepped, kCycledLast + 1, 255), colours(before, kCycledLast + 1, 255));

    // A return fade from black, half way through.
    pdos_fx_exit_set(static_cast<int32_t>(DosExitMode::from_black));
    ASSERT_EQ(pdos_fx_return(&a->dac, nullptr, 1000000), 1);
    pdos_profile.advance(1000000 + 200000);
    ASSERT_EQ(pdos_fx_return_active(), 1);
    const std::vector<uint8_t> fading = dac_of(a);
    hit(kProbeCyclePaletteColors, kEntry, 1000000 + 200000);
    EXPECT_EQ(dac_of(a), fading);
}

// Every leave of WdwMapOpen copies the interface art into page 2 of both
// machines, marks the N machine's art present and rebuilds the play palette
// from SP257.PIC with fresh cycles; the palette is chosen from the game
// state only when the last title choice was 1.
TEST_F(DosProfile, LeavingTheMapWindowsOpeningReloadsTheArtAndThePlayPalette) {
    ASSERT_STREQ(OBS_PROBES[kProbeWdwMapOpen].name, "WdwMapOpen");
    const std::vector<uint8_t> fresh = fresh_play();
    ASSERT_EQ(dac_of(pdos_ma()), fresh);
    EXPECT_EQ(pdos_mn()->page2_art, 0);
    ASSERT_NE(pdos_pic(pdos_file_id("SP299.PIC")), nullptr);
    for (const int32_t choice : {kSeqNoTitleChoice, 0, 1, 1}) {
        SCOPED_TRACE(choice);
        g_standin_seq_title_last = choice;
        // The cycles have moved, a colour has changed and page 2 is blank since.
        hit(kProbeCyclePaletteColors, kEntry, 100);
        pdos_dac_set(&pdos_ma()->dac, 3, 1, 2, 3);
        pdos_mn()->page2_art = 0;
        for (DosMachine *m : {pdos_mn(), pdos_ma()}) pdos_surf_clear(&m->pages[2]);
        hit(kProbeWdwMapOpen, kEntry, 200);
        EXPECT_NE(dac_of(pdos_ma()), fresh) << "entering it changes nothing";
        EXPECT_FALSE(holds_art(pdos_mn()));
        take_trace();
        hit(kProbeWdwMapOpen, kExit, 300);
        EXPECT_EQ(dac_of(pdos_ma()), fresh);
        EXPECT_EQ(pdos_mn()->page2_art, 1);
        EXPECT_TRUE(holds_art(pdos_mn()));
        EXPECT_TRUE(holds_art(pdos_ma()));
        const std::vector<std::string> t = take_trace();
        EXPECT_EQ(std::count(t.begin(), t.end(), "pdos_aplay_palette_back"), choice == 1 ? 1 : 0);
        // Chosen after every listener but the scene stack and the sequence
        // has heard the leave, before those two hear it.
        const auto back = std::find(t.begin(), t.end(), "pdos_aplay_palette_back");
        if (choice == 1 && back != t.end()) {
            ASSERT_TRUE(back != t.begin() && back + 1 != t.end());
            EXPECT_EQ(*(back - 1), "pdos_fontmap_on_probe");
            EXPECT_EQ(*(back + 1), "pdos_scene_on_probe");
        }
    }
}

// A reset puts the interface art into page 2 of both machines and the play
// palette from SP257.PIC into the A machine, and forgets what the pointer last reported, so that
// the next pointer is reported changed even when its picture is the same.
TEST_F(DosProfile, AResetReloadsTheArtAndThePaletteAndForgetsThePointer) {
    PresentCursor c;
    int32_t changed = -1;
    ASSERT_EQ(pdos_profile.cursor(&c, &changed), 1);
    ASSERT_EQ(pdos_profile.cursor(&c, &changed), 1);
    ASSERT_EQ(changed, 0);
    for (DosMachine *m : {pdos_mn(), pdos_ma()}) pdos_surf_clear(&m->pages[2]);
    hit(kProbeCyclePaletteColors, kEntry, 100);
    ASSERT_NE(dac_of(pdos_ma()), fresh_play());

    pdos_profile.reset();
    EXPECT_TRUE(holds_art(pdos_mn()));
    EXPECT_TRUE(holds_art(pdos_ma()));
    EXPECT_EQ(dac_of(pdos_ma()), fresh_play());
    ASSERT_EQ(pdos_profile.cursor(&c, &changed), 1);
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(pdos_profile.cursor(&c, &changed), 1);
    EXPECT_EQ(changed, 0);
}

// While a return fade runs, the first event or probe after which the scene
// stack wants the N frame ends it with the play palette at its target.
TEST_F(DosProfile, AReturnFadeIsGivenUpAsSoonAsTheStackWantsTheNFrame) {
    DosMachine *a = pdos_ma();
    const std::vector<uint8_t> target = dac_of(a);
    pdos_fx_exit_set(static_cast<int32_t>(DosExitMode::from_black));
    ASSERT_EQ(pdos_fx_return(&a->dac, nullptr, 1000), 1);
    SceneRow city;
    city.id = 97;
    city.kind = kSceneN;
    ASSERT_EQ(pdos_scene_standin_push(&city, 0), 0);
    happen(OBS_WND_SHOW, 2000);
    EXPECT_EQ(pdos_fx_return_active(), 1) << "an N scene not drawn yet is not wanted";
    EXPECT_NE(dac_of(a), target);
    pdos_scene_set_ready(city.id, 1);
    hit(kProbeGrDialogOpen, kExit, 3000);
    EXPECT_EQ(pdos_fx_return_active(), 0);
    EXPECT_EQ(dac_of(a), target);
    EXPECT_EQ(pdos_fx_return_diag()[kDosReturnAbandoned], 1u);
}

// The Windows windows over the N screen's bound window: shown desktop
// children above its top-level window whose rectangles overlap its client
// area strictly, less the re-skin's DOS boxes and the windows of R entries.
TEST_F(DosProfile, WindowsOverTheNScreenAreCounted) {
    register_class("Win");
    const uint16_t below = create("Win", kPopup, 150, 150, 50, 50);
    const uint16_t bound = create("Win", kPopup, 100, 100, 200, 150);
    const uint16_t over = create("Win", kPopup, 290, 240, 50, 50);      // overlaps by 10 x 10
    const uint16_t touching = create("Win", kPopup, 300, 100, 50, 50);  // shares an edge
    const uint16_t hidden = create("Win", WS_POPUP, 120, 120, 50, 50);
    const uint16_t box = create("Win", kPopup, 120, 120, 50, 50);
    const uint16_t r_window = create("Win", kPopup, 130, 130, 50, 50);
    ASSERT_TRUE(below && bound && over && touching && hidden && box && r_window);
    g_standin_reskin_elems[0] = box;

    SceneRow n, r, play;
    n.id = 11, n.kind = kSceneN;
    r.id = 12, r.kind = kSceneR;
    play.id = 136, play.kind = kSceneA;
    struct Case {
        const char *what;
        std::vector<const SceneRow *> rows;  // bottom first
        int32_t ready;
        int32_t want;
    };
    const Case cases[] = {
        {"no scene", {}, 1, 0},
        {"an N scene", {&n}, 1, 2},
        {"an N scene not drawn yet", {&n}, 0, 0},
        {"an R scene over it", {&n, &r}, 1, 1},
        {"an A scene over it", {&n, &play}, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pdos_scene_reset();
        for (const SceneRow *row : c.rows)
            pdos_scene_standin_push(row, row == &n ? bound : row == &r ? r_window : 0);
        pdos_scene_set_ready(n.id, c.ready);
        happen(OBS_WND_SHOW, 1000);
        EXPECT_EQ(pdos_compose_wover(), c.want);
    }
    // The window of an R entry anywhere on the stack does not count.
    pdos_scene_reset();
    pdos_scene_standin_push(&r, over);
    pdos_scene_standin_push(&n, bound);
    pdos_scene_set_ready(n.id, 1);
    happen(OBS_WND_SHOW, 1000);
    EXPECT_EQ(pdos_compose_wover(), 1);
}

// The bound window may be a child: the climb to its top-level window takes
// at most 32 parent steps, and a window farther down counts nothing.
TEST_F(DosProfile, TheClimbToTheTopLevelWindowTakesAtMost32Steps) {
    register_class("Win");
    const uint16_t top = create("Win", kPopup, 100, 100, 200, 150);
    std::vector<uint16_t> chain = {top};
    for (int32_t i = 0; i < 33; ++i)
        chain.push_back(create("Win", WS_CHILD | WS_VISIBLE, 0, 0, 200, 150, chain.back()));
    ASSERT_NE(chain.back(), 0);
    ASSERT_NE(create("Win", kPopup, 150, 150, 50, 50), 0);
    SceneRow n;
    n.id = 11, n.kind = kSceneN;
    for (const int32_t steps : {0, 1, 32, 33}) {
        SCOPED_TRACE(steps);
        pdos_scene_reset();
        pdos_scene_standin_push(&n, chain[size_t(steps)]);
        pdos_scene_set_ready(n.id, 1);
        happen(OBS_WND_SHOW, 1000);
        EXPECT_EQ(pdos_compose_wover(), steps <= 32 ? 1 : 0);
    }
}

// The N window is the topmost N entry bound to a dialog of a logical DOS size.
TEST_F(DosProfile, TheNWindowIsTheTopmostBoundNEntryOfALogicalSizeDialog) {
    SceneRow plain, logical, r;
    plain.id = 97, plain.kind = kSceneN;
    logical.id = 11, logical.kind = kSceneN, logical.dialog = 130;
    r.id = 17, r.kind = kSceneR, r.dialog = 140;
    struct Case {
        const char *what;
        std::vector<std::pair<const SceneRow *, uint16_t>> entries;  // bottom first
        uint16_t want;
    };
    const Case cases[] = {
        {"none", {}, 0},
        {"an N entry of a dialog of its own size", {{&plain, 0x2100}}, 0},
        {"a logical-size dialog not bound yet", {{&logical, 0}}, 0},
        {"a logical-size dialog", {{&logical, 0x2200}, {&plain, 0x2100}, {&r, 0x2300}}, 0x2200},
        {"the topmost of two", {{&logical, 0x2200}, {&logical, 0x2400}}, 0x2400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pdos_scene_reset();
        g_standin_shadow_n_window = 0xFFFF;
        for (const auto &[row, window] : c.entries) pdos_scene_standin_push(row, window);
        hit(kProbeGrDialogOpen, kEntry, 1000);
        EXPECT_EQ(g_standin_shadow_n_window, c.want);
    }
}

// A per-scene diagnostic is charged to the scene on top, to the scene under
// the shared city dialog, and, while a report is active, to the topmost scene
// that is neither the report frame nor that dialog.
TEST_F(DosProfile, DiagnosticsAreChargedToTheSceneTheRowRuleNames) {
    struct Case {
        std::vector<uint16_t> ids;  // bottom first
        int32_t report;
        int32_t want;
    };
    const Case cases[] = {
        {{}, 0, 0},        {{5}, 0, 5},       {{25}, 0, 25},         {{97, 25}, 0, 97},
        {{98, 25}, 0, 98}, {{67, 98}, 0, 98}, {{67, 98}, 1, 67},     {{67, 98, 25}, 1, 67},
        {{98, 25}, 1, 98}, {{98}, 1, 98},     {{67, 25, 98}, 1, 67}, {{25, 97, 25}, 0, 97},
    };
    std::vector<SceneRow> rows(kSceneIds + 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "stack of " << c.ids.size() << " report " << c.report);
        pdos_scene_reset();
        for (const uint16_t id : c.ids) {
            rows[id].id = id;
            pdos_scene_standin_push(&rows[id], 0);
        }
        g_standin_report_active = c.report;
        pdos_diag_reset();
        pdos_diag_note(kDosDiagUnexplained);
        uint64_t counters[kDosDiagRowCounters];
        ASSERT_EQ(pdos_diag_rows(), 1);
        EXPECT_EQ(pdos_diag_row_at(0, counters), c.want);
    }
}

// The pointer: the DOS arrow reported as changed only when its picture is
// new or the last call reported none; none for the game's special cursors;
// hidden while a scene hides it.
TEST_F(DosProfile, ThePointerIsReportedChangedOnlyWhenItIs) {
    PresentCursor c;
    int32_t changed = -1;
    ASSERT_EQ(pdos_profile.cursor(&c, &changed), 1);
    EXPECT_EQ(changed, 1);
    ASSERT_NE(c.pixels, nullptr);
    EXPECT_GT(c.width, 0);
    EXPECT_GT(c.height, 0);
    const std::vector<uint32_t> arrow(c.pixels, c.pixels + c.width * c.height);
    EXPECT_EQ(pdos_profile.cursor(&c, &changed), 1);
    EXPECT_EQ(changed, 0);
    pdos_profile.advance(1000);
    EXPECT_EQ(pdos_profile.cursor(&c, &changed), 1);
    EXPECT_EQ(changed, 0) << "a tick that changes nothing";

    // A special cursor of the game: the game's own pointer.
    pdos_cursor_set_id(136);
    pdos_profile.advance(2000);
    EXPECT_EQ(pdos_profile.cursor(&c, &changed), 0);
    EXPECT_EQ(changed, 0);
    // A cursor event while the game shows no cursor that can be read: id 0, the arrow.
    ASSERT_EQ(w16_current_cursor(), 0);
    happen(OBS_CURSOR, 3000);
    ASSERT_EQ(pdos_profile.cursor(&c, &changed), 1);
    EXPECT_EQ(changed, 1);
    ASSERT_NE(c.pixels, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(c.pixels, c.pixels + c.width * c.height), arrow);

    // Who hides the pointer: the pre-game sequence only while the slot list
    // takes no input, and any scene.
    struct Case {
        const char *hider;
        int32_t slots_live;
        bool hidden;
    };
    const Case cases[] = {
        {nullptr, 0, false}, {"seq", 0, true},   {"seq", 1, false},  {"report", 1, true},
        {"palace", 0, true}, {"city", 0, true},  {"space", 0, true}, {"cityview", 0, true},
        {"leader", 0, true}, {"pedia", 0, true}, {"news", 1, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.hider != nullptr ? k.hider : "none");
        g_standin_pointer_hidden = k.hider;
        g_standin_slots_live = k.slots_live;
        pdos_profile.advance(4000);
        ASSERT_EQ(pdos_profile.cursor(&c, &changed), 1);
        EXPECT_EQ(c.pixels == nullptr, k.hidden);
        EXPECT_EQ(c.width == 0 && c.height == 0, k.hidden);
    }
}

// Available with the asset set open; otherwise its message: the fixed text
// for a missing edition, the set's own text for any other failure.
TEST_F(DosProfile, AvailabilityFollowsTheAssetSetWithItsMessage) {
    const char *reason = nullptr;
    EXPECT_EQ(pdos_profile.available(&reason), 1);
    EXPECT_EQ(reason, nullptr);

    pdos_assets_close();
    host_gamefiles_reset();
    ASSERT_EQ(pdos_assets_open(), kAssetsNoSource);
    EXPECT_EQ(pdos_profile.available(nullptr), 0);
    ASSERT_EQ(pdos_profile.available(&reason), 0);
    EXPECT_STREQ(reason,
                 "Zanovia for DOS was not found (ZanDos.zip, Zan-Dos.zip, Zan_Dos.zip or a ZanDos "
                 "folder beside the zan64 program, or --dos-data).");

    std::vector<GameFile> files = edition();
    for (size_t i = 0; i < files.size(); ++i)
        if (files[i].name == "LOGO.PIC") files.erase(files.begin() + long(i));
    write_files(dir.at("Short"), files);
    hm_set_dos_source(dir.at("Short").c_str(), nullptr, 0);
    ASSERT_EQ(pdos_assets_open(), kAssetsMissing);
    reason = nullptr;
    ASSERT_EQ(pdos_profile.available(&reason), 0);
    ASSERT_NE(reason, nullptr);
    EXPECT_STREQ(reason, pdos_assets_message());
    EXPECT_NE(std::string(reason).find("LOGO.PIC"), std::string::npos) << reason;
}

TEST_F(DosProfile, InPlayOnlyInTheSequencesPlayPhase) {
    EXPECT_EQ(pdos_profile.in_play(), 0) << "no phase record";
    SeqCore core;
    g_standin_seq_core = &core;
    for (uint8_t phase = 0; phase <= kSeqPhaseInPlay; ++phase) {
        core.phase = phase;
        EXPECT_EQ(pdos_profile.in_play(), phase == kSeqPhaseInPlay ? 1 : 0) << int(phase);
    }
    EXPECT_EQ(pdos_profile.square_only(), 0);
    EXPECT_EQ(pdos_profile.shows_core_frame(), 0);
}

// In the presentation core: a switch to the "dos" profile shows the freshly
// reset DOS screen until the first core frame, then the core frame as it is
// (nothing of the DOS look is laid over it yet), with the DOS arrow as the
// pointer; a switch back gives the game its own pointer again.
TEST_F(DosProfile, ThePresentationSwitchesToTheDosLookAndBack) {
    headless_set_screen(1920, 1200, 1, 60);
    ASSERT_EQ(hm_create_window(0, 640, 480, 0), 0);
    headless_set_pointer(100, 100);
    obs_reset();
    present_reset();
    present_set_options(0, 0, 0);
    std::vector<uint32_t> view(640 * 400, 0xDEADBEEF);
    present_set_view(view.data(), 640, 400);
    ASSERT_EQ(present_profiles_init(), 0);
    ASSERT_EQ(present_profile(1), &pdos_profile);
    EXPECT_EQ(pdos_profile_visible(), 0);

    ASSERT_EQ(present_player_profile(1), 0);
    present_tick_at(1000);
    ASSERT_EQ(present_profile_visible(), 1);
    EXPECT_EQ(pdos_profile_visible(), 1);
    EXPECT_EQ(present_input_frame(), kComposeShowsN);
    // The N screen after reset is black: the 320 x 200 frame fills the view at 2x.
    EXPECT_EQ(view[0], 0u);
    EXPECT_EQ(view[640 * 400 - 1], 0u);
    const HeadlessCursor *cur = headless_cursor();
    ASSERT_NE(cur, nullptr);
    EXPECT_FALSE(cur->stock);
    EXPECT_GT(cur->width, 0);

    // The game's first frame: every pixel colour 1 of its palette.
    std::vector<uint8_t> screen(640 * 400, 1), palette(768, 0);
    palette[3] = 0x12, palette[4] = 0x34, palette[5] = 0x56;
    DirtyRect d{0, 0, 640, 400};
    present_core_frame(screen.data(), 640, 400, palette.data(), &d);
    present_tick_at(1000 + 2 * kTickPeriodUs);
    EXPECT_EQ(present_input_frame(), kComposeShowsCore);
    EXPECT_EQ(view[0], 0x123456u);
    EXPECT_EQ(view[640 * 400 - 1], 0x123456u);

    ASSERT_EQ(present_player_profile(0), 0);
    present_tick_at(1000 + 4 * kTickPeriodUs);
    EXPECT_EQ(present_profile_visible(), 0);
    cur = headless_cursor();
    EXPECT_TRUE(cur == nullptr || cur->stock) << "the game's pointer, not a picture";
    present_reset();
    obs_reset();
}

}  // namespace dos_profile_test_cpp
