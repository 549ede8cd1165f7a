// The about box and the game's movie scripts played by the player: the about
// script to its end and then a wait, or skipped by input noticed every 30
// ticks; the intro and the birth movie to their ends without a fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "platform/vm/vm_xlat.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_wnd.h"
#include "rt/rt_rand.h"
#include "tests/game/dialog_kit.h"
#include "tests/game/movie_kit.h"

namespace about_test_cpp {

using movie_kit::kSite;

// The cursor a game dialog opens with.
constexpr uint32_t kNormalCursor = 129;
// The random numbers' seed of both runs.
constexpr uint16_t kSeed = 1;

class AboutTest : public MovieKit {
  protected:
    void SetUp() override {
        MovieKit::SetUp();
        port_doubles();
        wait_for({});
        // The about box is a dialog of the game's class, opened and closed
        // for real; the master palette as start-up makes it, then the
        // player's own block of it.
        DialogKit::make_master_palette();
        DialogKit::register_dialog_class();
        watch(FR_GR_DialogOpen, {2, 2, 4},
              [this](const uint32_t *args, int) { port_out = args[2]; });
        watch(FR_GR_DialogClose, {4}, [this](const uint32_t *args, int) {
            closed_opened_port = args[0] == mem_rd32(port_out);
        });
        watch(FR_SetGameCursor, {2});
        make_master_palette();
        ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
    }
    // The wait after the script (watched; then sees each entry) ends at a key
    // pressed once it has flushed the input before it.
    void wait_for(WatchFn then) {
        watch(FR_WaitForKeyOrClick, {}, std::move(then));
        watch(FR_FlushInputEvents, {}, {}, [] { w16_queue_post(0, win16::WM_CHAR, ' ', 0); });
    }
    // The end tick of one of the generator's scripts: its largest last tick + 1.
    static int32_t end_tick(const std::string &name) {
        return static_cast<int32_t>(facts().num("movie." + name + ".end_tick"));
    }
    int count(const std::string &name) const {
        const std::vector<std::string> names = call_names();
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
    std::vector<uint32_t> cursors() const {
        std::vector<uint32_t> v;
        for (const GameCall &c : calls())
            if (c.name == "SetGameCursor") v.push_back(c.args[0]);
        return v;
    }
    // Where the last GR_DialogOpen puts its port, and whether the last
    // GR_DialogClose closed that port.
    uint32_t port_out = 0;
    bool closed_opened_port = false;
    // The name of the last call but those GR_DialogClose makes itself.
    std::string last_call() const {
        for (auto it = calls().rbegin(); it != calls().rend(); ++it)
            if (it->name != "DisposPtr") return it->name;
        return {};
    }
};

TEST_F(AboutTest, TheAboutScriptPlaysToItsEndInDialog129AndThenWaitsForAKey) {
    int checks = 0;
    watch(FR_PumpMessagesCheckSkipInput, {}, [&](const uint32_t *, int) { ++checks; });
    call_c(kSite, ShowAboutBox);
    ASSERT_GE(calls().size(), 2u);
    EXPECT_EQ(calls().front().name, "GR_DialogOpen");
    EXPECT_EQ(calls().front().args[0], 129u);
    EXPECT_EQ(calls().front().args[1], 65u);
    EXPECT_EQ(last_call(), "GR_DialogClose");
    EXPECT_TRUE(closed_opened_port);
    // Input is looked at on the ticks that are multiples of 30: at the call
    // of every tick and at the call of a cue.
    int want = (end_tick("about") + 29) / 30;
    for (const MovieScript &s : game_movie_scripts())
        for (const MovieEntry &e : s.entries)
            if (s.name == "about" && e.op == MovieOpKind::Cue)
                for (int32_t t = e.first; t <= e.last; ++t) want += t % 30 == 0;
    EXPECT_EQ(checks, want);
    EXPECT_EQ(count("WaitForKeyOrClick"), 1);
    // The dialog opens with the normal cursor, then the about box's, and the
    // wait sets the normal one again.
    EXPECT_EQ(cursors(), (std::vector<uint32_t>{kNormalCursor, 131, kNormalCursor}));
    EXPECT_EQ(gv::g_movieSkipRequested, 0);
    EXPECT_EQ(gv::g_currentMovie, 0u);
}

TEST_F(AboutTest, InputNoticedOnAHalfSecondTickClosesTheBoxWithoutAWait) {
    struct Case {
        int skip_at_check;  // the check (from 1) that reports input
    };
    for (const Case c : {Case{1}, Case{3}}) {
        SCOPED_TRACE(c.skip_at_check);
        int checks = 0;
        // A key pressed just before the check that is to see it.
        watch(FR_PumpMessagesCheckSkipInput, {}, [&](const uint32_t *, int) {
            if (++checks == c.skip_at_check)
                w16_queue_post(WindowPort{mem_rd32(port_out)}.window(), win16::WM_KEYDOWN, 'A', 0);
        });
        const size_t before = calls().size();
        call_c(kSite, ShowAboutBox);
        EXPECT_EQ(checks, c.skip_at_check);
        EXPECT_EQ(gv::g_movieSkipRequested, 1);
        const std::vector<GameCall> mine(calls().begin() + static_cast<long>(before),
                                         calls().end());
        int waits = 0;
        std::vector<uint32_t> set;
        for (const GameCall &call : mine) {
            if (call.name == "WaitForKeyOrClick") ++waits;
            if (call.name == "SetGameCursor") set.push_back(call.args[0]);
        }
        EXPECT_EQ(waits, 0);
        EXPECT_EQ(set, (std::vector<uint32_t>{kNormalCursor, 131, 132}));
        EXPECT_EQ(last_call(), "GR_DialogClose");
        EXPECT_TRUE(closed_opened_port);
    }
}

// The about box drawn for real: the dialog is a window on the screen and
// each picture read a pattern of its id. At every input check (every 30
// ticks) and at the wait after the end, the window's part of the screen is
// kept. Two runs from the same seed show the same frames at the same ticks,
// and the pictures reach the window.
TEST_F(AboutTest, TwoRunsFromOneSeedShowTheSameFramesAtTheSameTicks) {
    // The part of the screen kept: the dialog's window, as it stands at the
    // first check.
    KitRect box{};
    const auto place = [&] {
        W16Rect r;
        w16_wnd_window_rect(WindowPort{mem_rd32(port_out)}.window(), &r);
        box = {std::max<int16_t>(r.left, 0), std::max<int16_t>(r.top, 0),
               std::min<int16_t>(r.right, static_cast<int16_t>(w16_screen_w)),
               std::min<int16_t>(r.bottom, static_cast<int16_t>(w16_screen_h))};
    };
    std::vector<std::string> runs[2];
    for (std::vector<std::string> &frames : runs) {
        bool placed = false;
        const auto keep = [&](const uint32_t *, int) {
            if (!placed) {
                place();
                placed = true;
            }
            std::string frame;
            for (int16_t y = box.top; y < box.bottom; ++y)
                for (int16_t x = box.left; x < box.right; ++x)
                    frame += static_cast<char>(screen_at(x, y));
            frames.push_back(frame);
        };
        watch(FR_PumpMessagesCheckSkipInput, {}, keep);
        wait_for([&](const uint32_t *args, int n) { keep(args, n); });
        // Both runs start from a black screen, the same master palette (the
        // fades write into it) and the same seed.
        DialogKit::make_master_palette();
        make_master_palette();
        std::fill_n(w16_screen(), static_cast<size_t>(w16_screen_w) * w16_screen_h, uint8_t{0});
        rt_srand(kSite, kSeed);
        call_c(kSite, ShowAboutBox);
    }
    const size_t checks = static_cast<size_t>((end_tick("about") + 29) / 30);
    ASSERT_GT(runs[0].size(), checks);  // the cues' checks and the wait come on top
    ASSERT_EQ(runs[0].size(), runs[1].size());
    size_t pictures = 0;
    for (size_t k = 0; k < runs[0].size(); ++k) {
        EXPECT_TRUE(runs[0][k] == runs[1][k]) << k;
        const std::set<char> colours(runs[0][k].begin(), runs[0][k].end());
        pictures += colours.size() > 1 ? 1 : 0;
    }
    EXPECT_GT(pictures, 0u) << "no frame shows a picture";
}

// The intro and the birth movie as their owner starts them (the birth movie
// 1000 ticks into its script), played to the end with a recording callback
// in place of theirs (the intro's own would open the title menu).
TEST_F(AboutTest, TheIntroAndTheBirthScriptsPlayToTheirEndsWithoutAFault) {
    struct Case {
        const char *name;
        uint32_t script;
        uint32_t callback;
        int32_t seek;
        int texts;
    };
    const std::vector<Case> cases = {
        {"intro", gv::g_introMovieScript.addr, movie_kit::kRecordingCallback, 0, 2},
        {"birth", gv::g_birthMovieScript.addr, movie_kit::kRecordingCallback, 1000, 44},
    };
    const uint32_t port = new_block(WindowPort::kSize);
    // The window's colour table, which the scripts' palette entries read.
    WindowPort{port}.paletteTable() = palette_block(237, master_entry);
    const uint32_t out = new_block(4);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int texts_before = count("DrawTextInRect");
        ASSERT_EQ(call_c(kSite, CreateSequencePlayer, port, int32_t{0}, int16_t{0}, c.script,
                         c.callback, out),
                  0);
        const SequencePlayer p{mem_rd32(out)};
        EXPECT_EQ(p.endTick(), end_tick(c.name));
        call_c(kSite, SeekSequence, p.addr, c.seek);
        // One timer tick of the clock between calls.
        int calls_left = 20000;
        while (call_c(kSite, AdvanceMovie, p.addr) == 0 && --calls_left > 0)
            run_clock_to(ticks_now() + 1);
        EXPECT_GT(calls_left, 0);
        EXPECT_EQ(count("DrawTextInRect") - texts_before, c.texts);
        call_c(kSite, DestroySequencePlayer, p.addr);
    }
}

}  // namespace about_test_cpp
