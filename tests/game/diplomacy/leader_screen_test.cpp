// The leader screen built from the game's pictures: the court with its
// attendants and the leader's body (a golden picture), the face frames and
// the attendants' frames the animation draws (a golden strip), the number
// of attendants by rank, and closing.
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/kernel/kernel_global.h"
#include "platform/w16/kernel/w16_clock.h"
#include "tests/game/diplomacy/diplomacy_kit.h"
#include "tests/support/screen_png.h"

namespace leader_screen_test_cpp {

using namespace gv;

constexpr int kScreenW = 512, kScreenH = 320;
// The face's part of the screen: the leader stands at x = 164.
constexpr int kFaceLeft = 164, kFaceW = 192, kFaceH = 112;

class LeaderScreenTest : public DiplomacyKit {
  protected:
    void SetUp() override {
        DiplomacyKit::SetUp();
        name_nations();
    }

    // The screen of nation n, as an audience opens it.
    void open(int16_t n) {
        g_dialogFixedSizeRequest = 1;
        g_dialogFixedWidth = kScreenW;
        g_dialogFixedHeight = kScreenH;
        call_c(kSite, GR_DialogOpen, int16_t{142}, int16_t{1}, g_leaderDialog.addr);
        call_c(kSite, LoadLeaderScreen, n);
    }

    // A rectangle of the court port, with the port's colours.
    static IndexedPicture port_picture(int left, int top, int w, int h) {
        const GrPort port{g_leaderPort.addr};
        const uint32_t px = w16_GlobalLock(port.pixels());
        const int stride = port.rowBytes();
        std::vector<uint8_t> out;
        for (int y = top; y < top + h; ++y)
            for (int x = left; x < left + w; ++x) out.push_back(hp_rd8(px, y * stride + x));
        w16_GlobalUnlock(port.pixels());
        std::vector<uint8_t> palette(768);
        const uint32_t t = w16_GlobalLock(port.colorTable());
        for (int j = 0; j < 256; ++j)
            for (int i = 0; i < 3; ++i) palette[3 * j + i] = mem_rd8(fp_add(t, 4 * j + i));
        w16_GlobalUnlock(port.colorTable());
        return indexed_picture(out.data(), w, h, w, palette.data());
    }

    static testing::AssertionResult golden(const std::string &name, const IndexedPicture &p) {
        dump_test_picture(name, p);
        return matches_golden(p, std::string(ZAN_DIPLOMACY_GOLDEN_DIR) + "/" + name + ".png");
    }
};

TEST_F(LeaderScreenTest, TheCourtTheAttendantsAndTheFaceFrames) {
    constexpr int16_t kN = 2;
    g_zanRank[kN] = 7;  // four attendants
    g_government[kN] = 2;
    open(kN);
    ASSERT_EQ(g_leaderScreenActive, 1);
    EXPECT_EQ(g_leaderZan, kN);
    EXPECT_EQ(g_leaderBodyTile, 0u);
    for (int k = 0; k < 14; ++k) {
        EXPECT_NE(g_leaderFaceTiles[k][0], 0u) << k;
        EXPECT_NE(g_leaderFaceTiles[k][1], 0u) << k;
    }
    EXPECT_TRUE(golden("leader_screen", port_picture(0, 0, kScreenW, kScreenH)));

    // Four frames the animation shows: the resting face, the lips while
    // talking, the stronger angry face with the attendants' second frame,
    // a blink with their third; side by side.
    struct Frame {
        int16_t upper, lower, attendant;
    };
    const Frame frames[] = {{1, 0, 0}, {-1, 9, -1}, {1, 11, 1}, {3, 0, 2}};
    std::vector<IndexedPicture> shots;
    for (const Frame &fr : frames) {
        call_c(kSite, DrawLeaderAnimationFrame, fr.upper, fr.lower, fr.attendant);
        shots.push_back(port_picture(kFaceLeft, 0, kFaceW, kFaceH));
        if (fr.attendant != -1) {
            EXPECT_EQ(g_lastAttendantFrame, fr.attendant);
        }
    }
    IndexedPicture strip = shots[0];
    strip.width = kFaceW * static_cast<int32_t>(shots.size());
    strip.pixels.assign(static_cast<size_t>(strip.width) * kFaceH, 0);
    for (size_t s = 0; s < shots.size(); ++s)
        for (int y = 0; y < kFaceH; ++y)
            for (int x = 0; x < kFaceW; ++x)
                strip.pixels[static_cast<size_t>(y * strip.width) + s * kFaceW + x] =
                    shots[s].pixels[static_cast<size_t>(y * kFaceW + x)];
    EXPECT_TRUE(golden("leader_faces", strip));

    call_c(kSite, CloseLeaderScreen);
    EXPECT_EQ(g_leaderScreenActive, 0);
    EXPECT_EQ(g_leaderDialog, 0u);
    for (int k = 0; k < 14; ++k) EXPECT_EQ(g_leaderFaceTiles[k][0], 0u);
    for (int k = 0; k < 4; ++k)
        for (int f = 0; f < 3; ++f) EXPECT_EQ(g_attendantFrameTiles[k][f], 0u);
}

TEST_F(LeaderScreenTest, TwelveTalkingStepsMoveTheLipsAndRoundThemEveryFourth) {
    constexpr int16_t kN = 2;
    open(kN);
    ASSERT_EQ(g_leaderScreenActive, 1);
    g_leaderAnimPos = 0;
    g_leaderTalkTicks = 12;
    g_leaderMood = 1;
    g_leaderAnimLastTick = static_cast<int32_t>(call_c(kSite, TickCount));
    std::vector<std::vector<int16_t>> drawn;
    watch(FR_DrawLeaderAnimationFrame, {2, 2, 2}, [&](const uint32_t *a, int) {
        drawn.push_back(
            {static_cast<int16_t>(a[0]), static_cast<int16_t>(a[1]), static_cast<int16_t>(a[2])});
    });
    watch(FR_RandomBelow, {2});
    forget_calls();
    for (int step = 0; step < 12; ++step) {
        w16_clock_advance(300'000);  // 18 sixtieths or so: one step each
        call_c(kSite, AnimateLeaderPortrait);
    }
    ASSERT_EQ(drawn.size(), 12u);
    int draws = 0;
    for (const GameCall &c : recent()) draws += c.name == "RandomBelow" && c.args[0] == 2;
    EXPECT_EQ(draws, 12);
    for (int step = 0; step < 12; ++step) {
        const int16_t ticks = static_cast<int16_t>(12 - step);
        EXPECT_EQ(drawn[static_cast<size_t>(step)][0], -1) << step;
        if (ticks % 4 == 0) {
            EXPECT_EQ(drawn[static_cast<size_t>(step)][1], 8) << step;
        } else {
            const int16_t lower = drawn[static_cast<size_t>(step)][1];
            EXPECT_TRUE(lower == 0 || lower == 9) << step;
        }
        EXPECT_EQ(drawn[static_cast<size_t>(step)][2], -1) << step;
    }
    EXPECT_EQ(g_leaderTalkTicks, 0);
    // A step within the sixth of a second draws nothing.
    call_c(kSite, AnimateLeaderPortrait);
    EXPECT_EQ(drawn.size(), 12u);
    call_c(kSite, CloseLeaderScreen);
}

TEST_F(LeaderScreenTest, TheRankGivesTheAttendants) {
    constexpr int16_t kN = 5;
    const int16_t want[8] = {0, 1, 1, 2, 2, 3, 3, 4};
    for (int16_t rank = 0; rank < 8; ++rank) {
        SCOPED_TRACE(rank);
        g_zanRank[kN] = rank;
        int figures = 0;
        watch(FR_ExtractScaledTile, {4, 2, 2, 2, 2}, [&](const uint32_t *a, int) {
            if (static_cast<int16_t>(a[2]) == 101) ++figures;  // an attendant's figure
        });
        open(kN);
        EXPECT_EQ(figures, want[rank]);
        call_c(kSite, CloseLeaderScreen);
    }
}

TEST_F(LeaderScreenTest, TheGreetingInItsFourFormsWithGrievanceAndRockets) {
    constexpr int16_t kN = 6;
    g_government[kN] = 2;
    const std::string title = turn_text(g_leaderTitles[2].addr);
    const std::string name = turn_text(g_leaderNames[kN].addr);
    const std::string forms[4] = {
        text(0x3415) + title + text(0x3427) + name + text(0x342A),
        name + text(0x342C) + title + text(0x3439),
        text(0x343B) + title + text(0x344A) + name + text(0x344D),
        text(0x344F) + name + text(0x346E),
    };
    for (int16_t form = 0; form < 4; ++form) {
        for (const bool grievance : {false, true}) {
            for (const bool rockets : {false, true}) {
                SCOPED_TRACE(std::to_string(form) + (grievance ? " grievance" : "") +
                             (rockets ? " rockets" : ""));
                g_diplomacyStatus[kN][kHuman] = grievance ? 0x09 : 0x01;
                g_activeUnits[kN][25] = rockets ? 1 : 0;
                g_randSeed = seed_for({{4, form}});
                call_c(kSite, BuildEmissaryGreeting, kN);
                EXPECT_EQ(turn_text(g_messageText.addr),
                          text(grievance ? 0x33CE : 0x3405) + forms[form] + text(0x3470) +
                              plural(kN) + text(0x3478) + (rockets ? text(0x347D) : ""));
            }
        }
    }
}

TEST_F(LeaderScreenTest, TheCourtStyleFollowsTheGovernmentAndTheAdvance) {
    constexpr int16_t kN = 3;
    struct Case {
        int16_t government;
        bool later;
        int16_t style;
    };
    const Case cases[] = {{0, false, 0}, {1, false, 0}, {2, false, 1}, {3, false, 3},
                          {3, true, 3},  {4, false, 2}, {5, true, 6},  {2, true, 5}};
    for (const Case &c : cases) {
        g_government[kN] = c.government;
        g_zanKnownAdvances[kN][1] = c.later ? 0x0010 : 0;  // advance 20
        EXPECT_EQ(call_c(kSite, GetCourtStyle, kN), c.style)
            << "government " << c.government << (c.later ? " later" : "");
    }
}

}  // namespace leader_screen_test_cpp
