#include "tests/game/diplomacy/diplomacy_kit.h"

#include <cstdio>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_font.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_wnd.h"
#include "rt/rt_string.h"

using namespace gv;

void DiplomacyKit::SetUp() {
    TurnKit::SetUp();
    // The turn's kit gives every nation a settler (its analysis would take
    // a nation without units for destroyed); the diplomacy tests start from
    // the empty world, so the settlers go again, with what they saw.
    const int16_t silent = g_silentUnitUpdates;
    g_silentUnitUpdates = 1;
    for (int16_t n = 0; n < 8; ++n)
        for (int16_t u = 0; u < 128; ++u)
            if (g_units[n][u].type() != 0xFF) call_c(kSite, DeleteUnit, n, u);
    g_silentUnitUpdates = silent;
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 50; ++y) set_seen(x, y, 0);
    // What an earlier run of the fixture (restart) left.
    dialogs_.clear();
    answers.clear();
    status_at_audience.clear();
    at_capture.clear();
    menu_options.clear();
    menus_ = 0;
    answered_ = false;
    waiting_ = false;
    // The text dialog as the game shows it: the master palette, the game's
    // dialog class, its templates in the game's files, and the key queue
    // that answers its menu.
    g_hInstance = kSelDgroup;
    const std::vector<int64_t> &heights = facts().nums("font.heights");
    for (size_t k = 0; k < heights.size(); ++k) {
        W16LogFont lf;
        lf.height = static_cast<int16_t>(heights[k]);
        std::snprintf(lf.face_name, sizeof lf.face_name, "%s%02zu",
                      facts().str("font.prefix").c_str(), k);
        const uint32_t at = take(sizeof lf);
        mem_write_bytes(at, &lf, sizeof lf);
        g_zanFonts[static_cast<int32_t>(k)] = w16_CreateFontIndirect(at);
    }
    call_c(kSite, InitGodPalette);
    const uint16_t dc = w16_GetDC(0);
    w16_SelectPalette(dc, g_hGodPalette, 0);
    w16_RealizePalette(dc);
    const uint32_t wc = take(26);
    mem_wr16(wc, 0x28);
    mem_wr32(wc + 2, FR_ZanDialogProc.address);
    mem_wr16(wc + 8, 30);
    mem_wr16(wc + 10, g_hInstance);
    mem_wr32(wc + 22, vm_addr(kSelDgroup, static_cast<uint16_t>(facts().num("dialogs.class_at"))));
    ASSERT_NE(w16_RegisterClass(wc), 0);
    ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
    watch(FR_RestoreMapAfterDialog, {4});
    // TurnKit follows the dialogs without their texts: the texts again.
    watch(FR_ShowTextDialog, {4, 2, 2}, [this](const uint32_t *a, int) {
        dialogs_.push_back({turn_text(a[0]), g_messagePicture.get(), static_cast<int16_t>(a[1]),
                            static_cast<int16_t>(a[2])});
    });
    watch(FR_MenuZ, {4, 4, 2, 2, 2, 2, 4}, [this](const uint32_t *, int) {
        ++menus_;
        answered_ = false;
        menu_options.emplace_back(g_menuDisabledMask.get(), g_menuInitialSelection.get());
        // The player's choice: the menu starts on it and Return takes it.
        if (!answers.empty()) {
            g_menuInitialSelection = answers.front();
            answers.pop_front();
        }
    });
    watch(FR_ProcessKeyboardMessage, {4}, [this](const uint32_t *, int) {
        if (menus_ == 0 || answered_) return;
        answered_ = true;
        auto key = [](int16_t k) {
            g_keyQueue[g_keyQueueCount.get()] = k;
            g_keyQueueCount = static_cast<int16_t>(g_keyQueueCount + 1);
        };
        key(13);
    });

    // A wait for a key or a click (the newspaper) is answered with Return,
    // or the next of wait_keys, once it has flushed what came before.
    watch(FR_WaitForKeyOrClick, {}, [this](const uint32_t *, int) { waiting_ = true; });
    watch(FR_FlushInputEvents, {}, {}, [this] {
        if (!waiting_) return;
        waiting_ = false;
        int16_t key = 13;
        if (!wait_keys.empty()) {
            key = wait_keys.front();
            wait_keys.pop_front();
        }
        w16_queue_post(0, win16::WM_CHAR, static_cast<uint16_t>(key), 0);
    });

    // The rooms not translated yet.
    auto standin = [this](const char *name, DoubleFn fn = {}) {
        if (game_is_standin(name)) add_double(name, std::move(fn));
    };
    standin("HoldDiplomaticAudience", [this](const uint32_t *a, int) {
        status_at_audience.push_back(g_diplomacyStatus[g_humanPlayer][static_cast<int16_t>(a[0])]);
        return 0u;
    });
    // Once the audience is translated it runs on the real leader screen,
    // and its calls are still recorded with the treaty word it met.
    if (!game_is_standin("HoldDiplomaticAudience"))
        watch(FR_HoldDiplomaticAudience, {2, 2, 2, 2}, [this](const uint32_t *a, int) {
            status_at_audience.push_back(
                g_diplomacyStatus[g_humanPlayer][static_cast<int16_t>(a[0])]);
        });
    standin("AddReplayEvent");
    standin("ShowZanDossier");
    // Once the dossier is translated it runs (the player's Return ends it),
    // and its calls are still recorded.
    if (!game_is_standin("ShowZanDossier")) watch(FR_ShowZanDossier, {2});
    if (game_is_standin("ShowCityScreen")) {
        add_double("ShowCityScreen");
    } else {
        watch(FR_ShowCityScreen, {2, 2});
    }
    if (game_is_standin("CenterMapViewOn"))
        add_double("CenterMapViewOn");
    else
        watch(FR_CenterMapViewOn, {2, 2, 2});
    standin("DrawStatusZanPanels");
    standin("ClearAiStrategicGoals");
    standin("GetCourtStyle");
    // The advisors' portraits as the start-up loads them.
    call_c(kSite, LoadAdvisors);
    if (game_is_standin("CaptureCity")) {
        add_double("CaptureCity", [this](const uint32_t *a, int) {
            at_capture.emplace_back(g_cityDefectionInProgress.get(), g_gameOptions.get());
            g_cities[static_cast<int16_t>(a[1])].owner() = static_cast<int8_t>(a[0]);
            return 0u;
        });
    } else {
        watch(FR_CaptureCity, {2, 2, 2}, [this](const uint32_t *, int) {
            at_capture.emplace_back(g_cityDefectionInProgress.get(), g_gameOptions.get());
        });
    }
    if (!game_is_standin("ProcessCity")) close_city_screens();
    forget_calls();
}

void DiplomacyKit::close_city_screens() {
    // A city screen that opens (a city the human gains, an investigated
    // city) waits for the player: its Exit key closes it.
    watch(FR_SetMapViewOrigin, {2, 2}, [](const uint32_t *, int) {
        if (g_cityScreenActive == 0 || g_cityScreenWindow == 0) return;
        w16_queue_post(WindowPort{g_cityScreenWindow.get()}.window(), win16::WM_CHAR, 'e', 0);
    });
}

std::string DiplomacyKit::text(uint16_t offset) {
    return turn_text(vm_addr(kSelDgroup, offset));
}

std::string DiplomacyKit::plural(int16_t nation) {
    return turn_text(g_zanPluralNames[nation].addr);
}

std::string DiplomacyKit::adjective(int16_t nation) {
    return turn_text(g_zanAdjectives[nation].addr);
}

std::string DiplomacyKit::city_name(int16_t city) {
    return turn_text(g_cityNames[g_cities[city].nameIndex()].addr);
}

std::string DiplomacyKit::entry(int16_t list, int16_t n) {
    return turn_text(call_c(kSite, GetIndCString, list, n));
}

void DiplomacyKit::set_both(int16_t a, int16_t b, uint16_t bits) {
    g_diplomacyStatus[a][b] = static_cast<int16_t>(g_diplomacyStatus[a][b] | bits);
    g_diplomacyStatus[b][a] = static_cast<int16_t>(g_diplomacyStatus[b][a] | bits);
}

std::vector<std::vector<int32_t>> DiplomacyKit::args_of(const std::string &name) const {
    std::vector<std::vector<int32_t>> out;
    for (const GameCall &c : recent()) {
        if (c.name != name) continue;
        std::vector<int32_t> args;
        for (uint32_t a : c.args) args.push_back(static_cast<int16_t>(a));
        out.push_back(args);
    }
    return out;
}

uint32_t DiplomacyKit::seed_for(const std::vector<std::pair<int16_t, int16_t>> &draws) {
    for (uint32_t seed = 1;; ++seed) {
        uint32_t state = seed;
        bool fits = true;
        for (const auto &[below, value] : draws)
            if (predicted_draw(&state, below) != value) {
                fits = false;
                break;
            }
        if (fits) return seed;
    }
}

void DiplomacyKit::name_nations() {
    // The names as the start-up takes them: the lists by tribe, the tribe
    // of slot n being n; the first city names from their list.
    for (int16_t n = 0; n < 16; ++n)
        call_c(kSite, rt_strcpy, g_cityNames[n].addr,
               call_c(kSite, GetIndCString, int16_t{135}, n));
    for (int16_t n = 0; n < 8; ++n) {
        g_playerZanId[n] = n;
        call_c(kSite, rt_strcpy, g_zanPluralNames[n].addr,
               call_c(kSite, GetIndCString, int16_t{149}, n));
        call_c(kSite, rt_strcpy, g_zanAdjectives[n].addr,
               call_c(kSite, GetIndCString, int16_t{148}, n));
    }
}
