// The Birth view on a player of the generated birth script, driven by a
// scripted report of the DOS sequence: it starts at the birth sequence's
// seek, shows once the DOS sequence runs (the movie window's visible client
// area from the replica, the rest from the screen), follows the phases
// forward only, holds on the game's skip and ends after the game's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/w16/obs/w16q.h"
#include "present/bs/pbs_game.h"
#include "present/bs/pbs_view.h"
#include "present/dos/dos_standins.h"
#include "tests/fixtures/game_data/movies.h"
#include "tests/fixtures/resource_content.h"
#include "tests/game/birth_kit.h"

namespace birth_view_test_cpp {

class BirthViewTest : public BirthKit {
  protected:
    void SetUp() override {
        BirthKit::SetUp();
        pbs_view_set_log(collect, this);
    }
    void advance(int32_t phase, int32_t k = 0, uint32_t frame = 0, uint32_t start = 0,
                 uint32_t length = 0) {
        g_standin_bsync = BirthSync{phase, k, start, length, frame, 0};
        pbs_view_advance(w16q_now_us());
    }
    bool logged(const std::string &prefix, const std::string &part = "") const {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string &l) {
            return l.rfind(prefix, 0) == 0 && l.find(part) != std::string::npos;
        });
    }
    // The script's entries of one kind, in order.
    static std::vector<MovieEntry> of_kind(MovieOpKind op) {
        std::vector<MovieEntry> v;
        for (const MovieScript &s : game_movie_scripts())
            if (s.name == "birth")
                for (const MovieEntry &e : s.entries)
                    if (e.op == op) v.push_back(e);
        return v;
    }
    static std::string last_f(const std::vector<std::string> &lines) {
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if (it->rfind("bs f ", 0) == 0) return *it;
        return "";
    }
};

TEST_F(BirthViewTest, TheViewStartsShowsFollowsHoldsAndEndsWithTheGamesMovie) {
    const uint32_t player = make_player();
    ObsProbe seek = start_probe(player, kBirthStartFrame);
    // Not enabled: nothing happens.
    pbs_view_on_probe(&seek);
    EXPECT_EQ(pbs_view_active(), 0);
    EXPECT_TRUE(lines.empty());

    pbs_view_set_enabled(1);
    pbs_view_on_probe(&seek);
    ASSERT_EQ(pbs_view_active(), 1) << pbs_view_diag() << (lines.empty() ? "" : lines.back());
    const std::vector<MovieEntry> swaps = of_kind(MovieOpKind::SwapAndShow);
    const std::vector<MovieEntry> texts = of_kind(MovieOpKind::ShowText);
    ASSERT_EQ(swaps.size(), 8u);
    ASSERT_EQ(texts.size(), 44u);
    std::string sw;
    for (const MovieEntry &e : swaps) sw += (sw.empty() ? "" : ",") + std::to_string(e.first);
    EXPECT_TRUE(logged("bs start virtual_us ", " frame 1000 ")) << lines.front();
    EXPECT_TRUE(logged("bs start", " sw " + sw + " fo ")) << lines.front();

    // The DOS sequence has not started: nothing is shown.
    advance(kBsyncNone);
    EXPECT_EQ(pbs_view_shown(), 0);
    EXPECT_EQ(pbs_view_take_switch(), 0);
    DirtyRect damage;
    EXPECT_EQ(pbs_view_frame(&damage), nullptr);

    // "pre": the first scene's swap; the view shows its frame.
    advance(kBsyncPre, 0, 5, 5);
    ASSERT_EQ(pbs_view_shown(), 1) << pbs_view_diag();
    EXPECT_EQ(pbs_view_take_switch(), 1);
    EXPECT_TRUE(logged("bs show", " f " + std::to_string(swaps[0].first)));
    XrgbFrame *frame = pbs_view_frame(&damage);
    ASSERT_NE(frame, nullptr);
    int32_t sw_w = 0, sw_h = 0;
    const uint8_t *screen = w16q_screen(&sw_w, &sw_h);
    ASSERT_EQ(frame->width, sw_w);
    EXPECT_EQ(damage.x1 - damage.x0, sw_w);
    const uint8_t *sys = w16q_system_rgb();
    auto rgb = [sys](uint8_t i) {
        return uint32_t{sys[3 * i]} << 16 | uint32_t{sys[3 * i + 1]} << 8 | sys[3 * i + 2];
    };
    // Inside the window the first picture (the replica's), outside the screen.
    const ZnPcImage pic = game_picture(128);
    int32_t client_x = 0, client_y = 0;
    static Rgn region;
    ASSERT_EQ(w16q_wnd_client_vis(window, &client_x, &client_y, &region), 0);
    for (int32_t y : {0, 7, 150}) {
        for (int32_t x : {0, 13, 300}) {
            const uint8_t colour = uint8_t(10 + pic.pixels[size_t(y) * pic.width + x]);
            EXPECT_EQ(frame->pixels[size_t(client_y + y) * sw_w + client_x + x], rgb(colour))
                << x << "," << y;
        }
    }
    EXPECT_EQ(frame->pixels[5], rgb(screen[5]));

    // "text" 3 runs to its first frame: caption 3 is on the screen.
    advance(kBsyncText, 3, 40, 30);
    EXPECT_NE(last_f(lines).find(" f " + std::to_string(texts[2].first) + " "), std::string::npos)
        << last_f(lines);
    EXPECT_NE(last_f(lines).find(" text 3"), std::string::npos) << last_f(lines);
    // A phase that maps to an earlier frame leaves f alone.
    advance(kBsyncText, 2, 50, 45);
    EXPECT_NE(last_f(lines).find(" f " + std::to_string(texts[2].first) + " "), std::string::npos)
        << last_f(lines);
    // "clear" 3 wipes it at its last frame.
    advance(kBsyncClear, 3, 60, 55);
    EXPECT_NE(last_f(lines).find(" f " + std::to_string(texts[2].last) + " "), std::string::npos);
    EXPECT_NE(last_f(lines).find(" text 0"), std::string::npos) << last_f(lines);

    // The game's skip: the picture holds whatever the DOS sequence says.
    ObsProbe skip = probe(kBsSetGameCursor, kBsBirthSkipCursor, {129});
    pbs_view_on_probe(&skip);
    EXPECT_TRUE(logged("bs hold"));
    const size_t before = lines.size();
    advance(kBsyncText, 20, 90, 80);
    EXPECT_EQ(lines.size(), before);
    EXPECT_EQ(pbs_view_active(), 1);
    EXPECT_EQ(pbs_view_shown(), 1);

    // The game destroys its player: the next tick ends the view.
    ObsProbe end = probe(kBsDestroySequencePlayer, kBsBirthEndDestroy,
                         {uint16_t(player), uint16_t(player >> 16)});
    pbs_view_on_probe(&end);
    EXPECT_TRUE(logged("bs end"));
    EXPECT_EQ(pbs_view_active(), 0);
    EXPECT_EQ(pbs_view_shown(), 1);
    pbs_view_take_switch();
    advance(kBsyncText, 21, 95, 80);
    EXPECT_TRUE(logged("bs native"));
    EXPECT_EQ(pbs_view_shown(), 0);
    EXPECT_EQ(pbs_view_take_switch(), 1);
    EXPECT_EQ(pbs_view_frame(&damage), nullptr);
    EXPECT_NE(std::string(pbs_view_diag()).find("starts 1 offs 0 shows 1"), std::string::npos)
        << pbs_view_diag();
}

TEST_F(BirthViewTest, AWindowOverTheMovieKeepsItsPixelsAndAClosedStoreStartsNothing) {
    const uint32_t player = make_player();
    pbs_view_set_enabled(1);
    ObsProbe seek = start_probe(player, kBirthStartFrame);
    pbs_view_on_probe(&seek);
    // A window over the movie window's top left corner.
    const uint16_t over =
        add_window({kWindowLeft - 10, kWindowTop - 10, kWindowLeft + 60, kWindowTop + 40});
    ASSERT_NE(over, 0);
    advance(kBsyncPre, 0, 5, 5);
    DirtyRect damage;
    XrgbFrame *frame = pbs_view_frame(&damage);
    ASSERT_NE(frame, nullptr);
    int32_t w = 0, h = 0;
    const uint8_t *screen = w16q_screen(&w, &h);
    const uint8_t *sys = w16q_system_rgb();
    auto rgb = [sys](uint8_t i) {
        return uint32_t{sys[3 * i]} << 16 | uint32_t{sys[3 * i + 1]} << 8 | sys[3 * i + 2];
    };
    int32_t cx = 0, cy = 0;
    static Rgn region;
    ASSERT_EQ(w16q_wnd_client_vis(window, &cx, &cy, &region), 0);
    // Under the other window: the screen; beside it: the replica.
    const size_t under = size_t(cy + 5) * w + cx + 5;
    EXPECT_EQ(frame->pixels[under], rgb(screen[under]));
    const ZnPcImage pic = game_picture(128);
    const int32_t x = 100, y = 60;
    EXPECT_EQ(frame->pixels[size_t(cy + y) * w + cx + x],
              rgb(uint8_t(10 + pic.pixels[size_t(y) * pic.width + x])));

    // With the store closed the next start stays off and says why.
    pbs_assets_close();
    pbs_view_on_probe(&seek);
    EXPECT_EQ(pbs_view_active(), 0);
    EXPECT_EQ(pbs_view_shown(), 0);
    EXPECT_TRUE(logged("bs off", "the Windows Birth's store is not open (bs_assets)"));
    EXPECT_NE(std::string(pbs_view_diag()).find("offs 1"), std::string::npos) << pbs_view_diag();
}

}  // namespace birth_view_test_cpp
