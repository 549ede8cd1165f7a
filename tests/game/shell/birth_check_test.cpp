// The Birth check on the game's own movie player: the player plays the
// generated birth script tick by tick in a 512 x 320 window while the check
// listens through the observation hub in both modes. Every birth picture,
// its bitmap and every caption the game makes equal the replica's, and the
// mirror interpreter equals the screen and the system palette at every
// frame it is given: after each call of the player, and at each palette
// animation that changed the screen's colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "core/gen/seg/zan_game.h"
#include "platform/w16/obs/w16q.h"
#include "present/bs/pbs_check.h"
#include "present/bs/pbs_game.h"
#include "present/bs/pbs_movie.h"
#include "present/obs_hub.h"
#include "present/present_core.h"
#include "tests/fixtures/game_data/movies.h"
#include "tests/game/birth_kit.h"

namespace birth_check_test_cpp {

class BirthCheckTest : public BirthKit {
  protected:
    void SetUp() override {
        BirthKit::SetUp();
        ASSERT_EQ(obs_init(), 0);
    }
    void TearDown() override {
        pbs_check_end();
        obs_reset();
        BirthKit::TearDown();
    }
    // The presentation's road for one frame: the screen becomes the core
    // frame, then the check compares.
    static void present() {
        int32_t w = 0, h = 0;
        const uint8_t *screen = w16q_screen(&w, &h);
        DirtyRect damage{0, 0, w, h};
        present_core_frame(screen, w, h, w16q_system_rgb(), &damage);
        pbs_check_frame();
    }
    // A palette animation that changed the screen's colours presents a
    // forced frame: the check sees it after its own listener.
    static void on_event(void *, const ObsEvent *event) {
        if (event->kind == OBS_PAL_ANIMATE && event->p.pal.changed) present();
    }
    std::string line_starting(const std::string &prefix) const {
        for (const std::string &l : lines)
            if (l.rfind(prefix, 0) == 0) return l;
        return "";
    }
    // The distinct fade levels the birth script applies.
    static int32_t script_levels() {
        int32_t n = 0;
        for (const MovieScript &s : game_movie_scripts()) {
            if (s.name != "birth") continue;
            for (const MovieEntry &e : s.entries) {
                if (e.op != MovieOpKind::FadeIn && e.op != MovieOpKind::FadeOut) continue;
                const int32_t ticks = (e.last - e.first) / e.p1;
                std::set<int32_t> levels;
                for (int32_t f = e.first + 1; f <= e.last; ++f) {
                    const int32_t level = (f - e.first) / ticks;
                    if (level <= e.p1)
                        levels.insert(e.op == MovieOpKind::FadeIn ? level : e.p1 - level);
                }
                n += static_cast<int32_t>(levels.size());
            }
        }
        return n;
    }
};

TEST_F(BirthCheckTest, TheGamesPlayerAndTheReplicaDrawTheSameBirthMovie) {
    ASSERT_EQ(pbs_check_start(kBsCheckChecks | kBsCheckMirror, collect, this), 0);
    ObsListener forced;
    forced.on_event = on_event;
    ASSERT_EQ(obs_listen(forced), 0);
    const uint32_t player = make_player(kBsBirthMovieCallback);
    call_c(kBsBirthStartSeek, SeekSequence, player, int32_t{kBirthStartFrame});
    ASSERT_NE(line_starting("bs mirror start"), "") << (lines.empty() ? "" : lines.back());
    const uint32_t origin = ticks_now() - kBirthStartFrame;
    present();
    int32_t calls = 0;
    for (uint32_t t = kBirthStartFrame + 1;; ++t) {
        run_clock_to(origin + t);
        const uint8_t ended = call_c(kSite, AdvanceMovie, player);
        present();
        ++calls;
        if (ended) break;
        ASSERT_LT(calls, 5000) << "the movie does not end";
    }
    call_c(kBsBirthEndDestroy, DestroySequencePlayer, player);
    EXPECT_EQ(pbs_check_mismatches(), 0u);
    pbs_check_end();
    EXPECT_EQ(pbs_check_mismatches(), 0u);
    for (const std::string &l : lines)
        if (l.find("MISMATCH") != std::string::npos || l.find("lost") != std::string::npos ||
            l.find("stopped") != std::string::npos)
            ADD_FAILURE() << l;
    const std::string checks = line_starting("end bs checks");
    EXPECT_EQ(checks, "end bs checks pics 8 bitmaps 8 texts 44 other_texts 0 mismatches 0");
    const std::string mirror = line_starting("end bs mirror");
    EXPECT_NE(mirror.find(" mismatches 0 client 0 palette 0 rgb 0 "), std::string::npos) << mirror;
    EXPECT_NE(mirror.find(" pictures 8 texts 44 "), std::string::npos) << mirror;
    EXPECT_NE(mirror.find(" levels " + std::to_string(script_levels())), std::string::npos)
        << mirror;
    EXPECT_NE(line_starting("bs mirror end"), "");
}

}  // namespace birth_check_test_cpp
