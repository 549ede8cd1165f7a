// The Birth view's warp table from a script, its refusals, and the movie
// frame it gives for each phase of the DOS sequence's report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "present/bs/pbs_view.h"
#include "tests/support/zan_test.h"

namespace pbs_warp_test_cpp {

// Scenes start 300 frames apart, the first at kStart + 10, so scene j counted from zero starts at
// 1010 + 300 * j. The expected frames below all follow from these two values.
constexpr int32_t kScene = 300;
constexpr int32_t kStart = 1000;

// p1 and p2 change meaning with the type: a fade has its step count in p1, a caption its string
// list in p1 and its one-based string number in p2, a picture its id in p1.
BirthItem item(uint16_t type, int32_t first, int32_t last, int16_t p1 = 0, int16_t p2 = 0) {
    BirthItem it;
    it.type = type;
    it.first = first;
    it.last = last;
    it.p1 = p1;
    it.p2 = p2;
    return it;
}

// An invented birth script: per scene j a picture, its swap and fade in over
// 40 frames in 8 steps, five or six captions of 20 frames, and a fade out
// over 40 frames in 10 steps.
std::vector<BirthItem> script() {
    // The order here matters to the refusal test, which erases the element at index 2: font, first
    // picture, then the first SwapAndShow.
    std::vector<BirthItem> v = {item(kBirthSetFont, kStart, kStart, 8)};
    // Runs on across the scenes instead of restarting: four scenes of six and four of five give
    // captions 1 to 44.
    int16_t caption = 1;
    for (int32_t j = 0; j < kBirthScenes; ++j) {
        const int32_t s = kStart + 10 + kScene * j;
        v.push_back(item(kBirthLoadPicture, s - 5, s - 5, int16_t(128 + j)));
        v.push_back(item(kBirthSwapAndShow, s, s));
        v.push_back(item(kBirthFadeIn, s, s + 40, 8, 0));
        // The sixth caption, where there is one, ends at s + 220, before the fade out at s + 240.
        for (int32_t c = 0; c < (j < 4 ? 6 : 5); ++c) {
            const int32_t first = s + 50 + 30 * c;
            v.push_back(item(kBirthText, first, first + 20, 139, caption++));
        }
        // Ends 15 frames before the next scene's picture is loaded at s + 295, so no two scenes
        // overlap.
        v.push_back(item(kBirthFadeOut, s + 240, s + 280, 10, 0));
    }
    return v;
}

class PbsWarpTest : public ZanTest {};

TEST_F(PbsWarpTest, TheTableTakesTheScenesCaptionsAndFades) {
    const std::vector<BirthItem> v = script();
    BirthWarp w;
    const char *message = nullptr;
    ASSERT_EQ(pbs_warp_table(v.data(), int32_t(v.size()), &w, &message), 0) << message;
    EXPECT_STREQ(message, "");
    // The table's arrays count from 1, while script() counts scenes from 0: sw[8] is scene j = 7,
    // at 3110.
    EXPECT_EQ(w.sw[1], kStart + 10);
    EXPECT_EQ(w.sw[8], kStart + 10 + 7 * kScene);
    EXPECT_EQ(w.fade_in[3].first, w.sw[3]);
    // Ticks are frames per fade step: 40 / 8 = 5 for a fade in, 40 / 10 = 4 for a fade out.
    EXPECT_EQ(w.fade_in[3].ticks, 5);
    EXPECT_EQ(w.fade_out[8].steps, 10);
    EXPECT_EQ(w.fade_out[8].ticks, 4);
    EXPECT_EQ(w.ts[1], kStart + 60);
    EXPECT_EQ(w.te[44], w.ts[44] + 20);
    EXPECT_EQ(w.end, w.fade_out[8].last + 1);

    // Phase by phase: (phase, k, DOS frames into the phase, length) -> frame.
    struct Case {
        int32_t phase, k;
        uint32_t into, length;
        // f is the movie frame already reached. It comes back unchanged when the phase or k gives
        // no frame, or when the frame found would lie before it.
        int32_t f, want;
    };
    // A fade's level is steps * into / length, rounded down, and the frame is the fade's first
    // plus level * ticks. For FadeIn 2 at 50 of 100, 8 * 50 / 100 = 4 steps of 5 frames, so 1310 +
    // 20 = 1330. FadeOut k uses the fade out of scene k - 1, which is why k = 1 has none and
    // returns f.
    const std::vector<Case> cases = {
        {kBsyncPre, 0, 0, 0, kStart - 1, w.sw[1]},
        {kBsyncFadeIn, 2, 0, 100, 0, w.sw[2]},
        {kBsyncFadeIn, 2, 50, 100, 0, w.sw[2] + 4 * 5},  // half the steps
        {kBsyncFadeIn, 2, 100, 100, 0, w.sw[2] + 40},    // all the steps
        {kBsyncFadeIn, 2, 7, 0, 0, w.sw[2] + 40},        // open-ended: all
        {kBsyncFadeOut, 3, 30, 60, 0, w.fade_out[2].first + 5 * 4},
        {kBsyncFadeOut, 1, 30, 60, 7, 7},  // k out of range: f
        // A very long phase: steps x n exceeds 32 bits, the level is still 9.
        {kBsyncFadeOut, 3, 999'999'999, 1'000'000'000, 0, w.fade_out[2].first + 9 * 4},
        {kBsyncPic, 4, 0, 0, 0, w.fade_in[4].last - 1},
        {kBsyncText, 44, 0, 0, 0, w.ts[44]},
        {kBsyncText, 45, 0, 0, 3, 3},
        {kBsyncClear, 1, 0, 0, 0, w.te[1]},
        {kBsyncBuilding, 0, 0, 0, 0, w.te[44]},
        {kBsyncPostFade, 0, 20, 40, 0, w.fade_out[8].first + 5 * 4},
        {kBsyncSetup, 0, 0, 0, 0, w.end},
        {kBsyncAbandoned, 0, 0, 0, 12, 12},
        {kBsyncNone, 0, 0, 0, 12, 12},
        {kBsyncText, 3, 0, 0, w.ts[5], w.ts[5]},  // never backwards
    };
    for (const Case &c : cases) {
        // The phase starts at DOS frame 500 rather than 0, so a result that used the current frame
        // without subtracting the start would show up.
        const BirthSync sync{c.phase, c.k, 500, c.length, 500 + c.into, 0};
        EXPECT_EQ(pbs_warp_frame(&w, &sync, c.f), c.want) << c.phase << " " << c.k << " " << c.into;
    }
    // A current DOS frame before the phase's start counts as its start.
    const BirthSync early{kBsyncFadeIn, 1, 500, 100, 400, 0};
    EXPECT_EQ(pbs_warp_frame(&w, &early, 0), w.sw[1]);
}

TEST_F(PbsWarpTest, ScriptsThatAreNotTheBirthMoviesAreRefused) {
    struct Case {
        const char *what;
        void (*change)(std::vector<BirthItem> &v);
        const char *message;
    };
    // nth counts from zero and only among items of the given type, because the type test comes
    // first and stops the decrement for others.
    auto find = [](std::vector<BirthItem> &v, uint16_t type, int nth) -> BirthItem & {
        for (BirthItem &it : v)
            if (it.type == type && nth-- == 0) return it;
        // With no match the font item is returned, so a wrong nth would change that item instead
        // of failing here.
        return v.front();
    };
    // The table holds plain function pointers, so its lambdas cannot capture. A static local can
    // be used in them without a capture.
    static auto find_s = find;
    // Each change breaks one rule of a script that is otherwise accepted. The skipped caption
    // turns number 6 into a second 7; the short fade asks for 50 steps in 40 frames, less than one
    // frame a step; the missing fade out becomes a font item, a type the script may have, so only
    // the count is wrong.
    const std::vector<Case> cases = {
        {"a ninth swap", [](auto &v) { v.push_back(item(kBirthSwapAndShow, 9000, 9000)); },
         "the SwapAndShow items are not eight in frame order"},
        {"swaps out of order", [](auto &v) { find_s(v, kBirthSwapAndShow, 3).first = 1005; },
         "the SwapAndShow items are not eight in frame order"},
        {"a caption skipped", [](auto &v) { find_s(v, kBirthText, 5).p2 = 7; },
         "the texts are not STR# 139 #1..#44 in frame order"},
        {"a caption of another list", [](auto &v) { find_s(v, kBirthText, 0).p1 = 137; },
         "the texts are not STR# 139 #1..#44 in frame order"},
        {"a caption of one frame",
         [](auto &v) { find_s(v, kBirthText, 9).last = find_s(v, kBirthText, 9).first; },
         "the texts are not STR# 139 #1..#44 in frame order"},
        {"a dissolve", [](auto &v) { v.push_back(item(12, 2000, 2010)); },
         "an item type the Birth script does not have"},
        {"a scene lost", [](auto &v) { v.erase(v.begin() + 2); },
         "not eight SwapAndShow items and 44 texts"},
        {"a fade shorter than its steps", [](auto &v) { find_s(v, kBirthFadeIn, 2).p1 = 50; },
         "a fade that does not reach its full level"},
        {"a fade in off its scene", [](auto &v) { find_s(v, kBirthFadeIn, 2).first += 1; },
         "a FadeIn that does not start at a SwapAndShow"},
        {"fade outs out of order",
         [](auto &v) { find_s(v, kBirthFadeOut, 4).first = find_s(v, kBirthFadeOut, 3).first; },
         "the FadeOut items are not eight in frame order"},
        {"a fade out missing", [](auto &v) { find_s(v, kBirthFadeOut, 7).type = kBirthSetFont; },
         "not eight FadeOut items"},
        {"a fade out in the next scene",
         [](auto &v) {
             // The third fade out moves from 1850..1890 to 1890..1930. It still starts inside its
             // scene but ends after the next SwapAndShow at 1910, so its end has to be checked as
             // well as its start.
             BirthItem &fo = find_s(v, kBirthFadeOut, 2);
             fo.first += 40;
             fo.last += 40;
         },
         "a FadeOut outside its scene"},
    };
    for (const Case &c : cases) {
        // Built afresh for each case, so one case's change cannot cause the next one's refusal.
        std::vector<BirthItem> v = script();
        c.change(v);
        BirthWarp w;
        const char *message = nullptr;
        EXPECT_EQ(pbs_warp_table(v.data(), int32_t(v.size()), &w, &message), -1) << c.what;
        EXPECT_STREQ(message, c.message) << c.what;
    }
    BirthWarp w;
    const char *message = nullptr;
    EXPECT_EQ(pbs_warp_table(nullptr, 0, &w, &message), -1);
    EXPECT_STREQ(message, "no script");
}

}  // namespace pbs_warp_test_cpp
