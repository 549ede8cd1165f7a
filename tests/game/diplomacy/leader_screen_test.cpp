// The leader screen built from the game's pictures: the court with its
// attendants and the leader's body (a golden picture), the face frames and
// the attendants' frames the animation draws (a golden strip), the number
// of attendants by rank, and closing.
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/kernel/kernel_global.h"
#include "platform/w16/kernel/w16_clock.h"
#include "platform/w16/user/user_wnd.h"
#include "rt/rt_string.h"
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

    // A question in g_messageText whose two lines are two nations' names.
    static void choose_between(int16_t a, int16_t b) {
        call_c(kSite, rt_strcpy, g_messageText.addr, vm_addr(kSelDgroup, 0x330B));
        for (int16_t n : {a, b}) {
            call_c(kSite, rt_strcat, g_messageText.addr, vm_addr(kSelDgroup, 0x3325));
            call_c(kSite, rt_strcat, g_messageText.addr, g_zanPluralNames[n].addr);
        }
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

namespace leader_screen_test_cpp {

// One step of the face's script from each kind of position and mood: where
// it goes, the face frames and the attendants' frame it draws, the blink
// draw, and the stronger frames the moods 0 and 2 write into the tables.
TEST_F(LeaderScreenTest, TheScriptLeadsTheFaceToItsMoodsRestAndBlinks) {
    // The generated script: rests at 0, 6 and 14, steps on at 3, jumps
    // from 9, 10 and 17.
    const std::vector<int64_t> &script = facts().nums("leaders.anim_script");
    ASSERT_EQ(script.size(), 18u);
    for (int rest : {0, 6, 14}) ASSERT_EQ(script[rest], 0) << rest;
    ASSERT_EQ(script[3], 1);
    ASSERT_EQ(script[9], 255);
    ASSERT_EQ(script[10], 254);
    ASSERT_EQ(script[17], 253);

    constexpr int16_t kN = 2;
    open(kN);
    ASSERT_EQ(g_leaderScreenActive, 1);
    std::vector<std::vector<int16_t>> drawn;
    watch(FR_DrawLeaderAnimationFrame, {2, 2, 2}, [&](const uint32_t *a, int) {
        drawn.push_back(
            {static_cast<int16_t>(a[0]), static_cast<int16_t>(a[1]), static_cast<int16_t>(a[2])});
    });
    watch(FR_RandomBelow, {2});

    struct Case {
        const char *what;
        int16_t mood, strong, talk, pos, cooldown;
        int16_t blink_draw;  // the draw of RandomBelow(12) when the cooldown is 0
        int16_t next, attendant;
    };
    const Case cases[] = {
        {"mood 1 rests at 0: the attendants stir", 1, 0, 0, 0, 2, -1, 0, 0},
        {"mood 0 leaves 0 for the way at 3", 0, 0, 0, 0, 2, -1, 3, -1},
        {"mood 2 leaves 0 for the way at 12", 2, 0, 0, 0, 2, -1, 12, -1},
        {"mood 0 rests at 6, mild", 0, 0, 0, 6, 2, -1, 6, 2},
        {"mood 0 rests at 6, strong", 0, 1, 0, 6, 2, -1, 6, 2},
        {"mood 2 rests at 14, mild", 2, 0, 0, 14, 2, -1, 14, 1},
        {"mood 2 rests at 14, strong", 2, 1, 0, 14, 2, -1, 14, 1},
        {"mood 1 leaves 6 onwards", 1, 0, 0, 6, 2, -1, 7, -1},
        {"mood 1 leaves 14 onwards", 1, 0, 0, 14, 2, -1, 15, -1},
        {"mood 0 leaves 14 onwards", 0, 0, 0, 14, 2, -1, 15, -1},
        {"talking away from 0 leaves the rest at 6", 0, 0, 5, 6, 2, -1, 7, -1},
        {"talking on the way steps on", 0, 0, 5, 3, 2, -1, 4, -1},
        {"a moving position steps on", 1, 0, 0, 3, 2, -1, 4, -1},
        {"255 jumps to 0", 1, 0, 0, 9, 2, -1, 0, -1},
        {"254 jumps to 6", 1, 0, 0, 10, 2, -1, 6, -1},
        {"253 jumps to 14", 1, 0, 0, 17, 2, -1, 14, -1},
        {"a blink from 0", 1, 0, 0, 0, 0, 0, 1, 0},
        {"no blink on another draw", 1, 0, 0, 0, 0, 5, 0, 0},
        {"a blink from 6", 0, 0, 0, 6, 0, 0, 10, 2},
        {"a blink from 14", 2, 0, 0, 14, 0, 0, 17, 1},
        {"no blink on the way, yet the draw", 1, 0, 0, 3, 0, 0, 4, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_leaderMood = c.mood;
        g_leaderExpressionStrong = c.strong;
        g_leaderTalkTicks = c.talk;
        g_leaderAnimPos = c.pos;
        g_leaderBlinkCooldown = c.cooldown;
        if (c.blink_draw >= 0) g_randSeed = seed_for({{12, c.blink_draw}});
        g_leaderAnimLastTick = static_cast<int32_t>(call_c(kSite, TickCount)) - 10;
        drawn.clear();
        forget_calls();
        call_c(kSite, AnimateLeaderPortrait);
        EXPECT_EQ(g_leaderAnimPos, c.next);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0][0], static_cast<int8_t>(g_leaderUpperFaceFrames[c.next].get()));
        EXPECT_EQ(drawn[0][1], static_cast<int8_t>(g_leaderLowerFaceFrames[c.next].get()));
        EXPECT_EQ(drawn[0][2], c.attendant);
        EXPECT_EQ(g_attendantFrame, c.attendant);
        EXPECT_EQ(g_leaderTalkTicks, c.talk);
        EXPECT_EQ(g_leaderBlinkCooldown, c.cooldown > 0 ? c.cooldown - 1 : 0);
        EXPECT_EQ(count("RandomBelow"), c.cooldown == 0 ? 1 : 0);
        // The moods' stronger faces: upper frame 4 (else 2) at 6, lower
        // frame 11 (else 7) at 14 and 17.
        if (c.mood == 0) {
            EXPECT_EQ(g_leaderUpperFaceFrames[6], c.strong ? 4 : 2);
        }
        if (c.mood == 2) {
            EXPECT_EQ(g_leaderLowerFaceFrames[14], c.strong ? 11 : 7);
            EXPECT_EQ(g_leaderLowerFaceFrames[17], c.strong ? 11 : 7);
        }
    }
    call_c(kSite, CloseLeaderScreen);
}

// Without a built screen (its picture could not be read) the face still
// steps, with its draws of the generator, but nothing is drawn.
TEST_F(LeaderScreenTest, AScreenNotBuiltStepsTheFaceAndDrawsNothing) {
    g_leaderScreenActive = 0;
    g_leaderAnimDisabled = 0;
    g_leaderAnimPos = 0;
    g_leaderTalkTicks = 12;
    g_leaderMood = 1;
    g_leaderAnimLastTick = static_cast<int32_t>(call_c(kSite, TickCount)) - 10;
    watch(FR_DrawLeaderAnimationFrame, {2, 2, 2});
    watch(FR_RandomBelow, {2});
    watch(FR_GetResource, {4, 2});
    watch(FR_DrawTileToPortPixels, {2, 4, 2, 2, 2});
    watch(FR_CopyPortToWindow, {4, 4, 4, 4});
    forget_calls();
    call_c(kSite, AnimateLeaderPortrait);
    EXPECT_EQ(g_leaderTalkTicks, 11);
    EXPECT_EQ(count("RandomBelow"), 1);
    EXPECT_EQ(count("DrawLeaderAnimationFrame"), 1);
    EXPECT_EQ(count("GetResource"), 0);
    EXPECT_EQ(count("DrawTileToPortPixels"), 0);
    EXPECT_EQ(count("CopyPortToWindow"), 0);
}

// The court's and the face's layouts are both held while a frame is
// drawn and let go together; a layout missing from the game's files is
// skipped with what it places.
TEST_F(LeaderScreenTest, TheLayoutsOfAFrameAndALayoutThatIsMissing) {
    constexpr int16_t kN = 2;
    g_zanRank[kN] = 7;
    open(kN);
    ASSERT_EQ(g_leaderScreenActive, 1);
    watch(FR_GetResource, {4, 2});
    watch(FR_ReleaseResource, {2});
    watch(FR_DrawTileToPortPixels, {2, 4, 2, 2, 2});
    g_lastAttendantFrame = -1;
    forget_calls();
    call_c(kSite, DrawLeaderAnimationFrame, int16_t{1}, int16_t{0}, int16_t{1});
    std::vector<std::string> seen;
    for (const GameCall &c : recent())
        if (c.name == "GetResource" || c.name == "ReleaseResource") seen.push_back(c.name);
    EXPECT_EQ(seen, (std::vector<std::string>{"GetResource", "GetResource", "ReleaseResource",
                                              "ReleaseResource"}));
    EXPECT_EQ(count("DrawTileToPortPixels"), 4 + 2);  // four attendants, two face halves
    // The same attendants' frame again: only the face.
    forget_calls();
    call_c(kSite, DrawLeaderAnimationFrame, int16_t{1}, int16_t{0}, int16_t{1});
    EXPECT_EQ(count("DrawTileToPortPixels"), 2);

    // No face layout for a portrait beyond the game's: the attendants only.
    const int16_t portrait = g_leaderPortraitIndex;
    g_leaderPortraitIndex = 40;
    forget_calls();
    call_c(kSite, DrawLeaderAnimationFrame, int16_t{1}, int16_t{0}, int16_t{2});
    EXPECT_EQ(count("DrawTileToPortPixels"), 4);
    EXPECT_EQ(count("ReleaseResource"), 1);
    EXPECT_EQ(g_lastAttendantFrame, 2);
    g_leaderPortraitIndex = portrait;
    // No court layout for a government beyond the game's: the face only,
    // the attendants' frame stays.
    g_government[kN] = 20;
    forget_calls();
    call_c(kSite, DrawLeaderAnimationFrame, int16_t{1}, int16_t{0}, int16_t{0});
    EXPECT_EQ(count("DrawTileToPortPixels"), 2);
    EXPECT_EQ(count("ReleaseResource"), 1);
    EXPECT_EQ(g_lastAttendantFrame, 2);
    g_government[kN] = 1;
    call_c(kSite, CloseLeaderScreen);
}

// The scaled cut: 133/100 across with a 32-bit product, 16/10 down with a
// 16-bit one, each truncated towards zero.
TEST_F(LeaderScreenTest, TheScaledCutsRectangle) {
    constexpr int16_t kN = 2;
    open(kN);
    ASSERT_EQ(g_leaderScreenActive, 1);
    std::vector<std::vector<int16_t>> rects;
    watch(FR_TileExtract, {4, 4}, [&](const uint32_t *a, int) {
        const RectRecord r{a[1]};
        rects.push_back({r.left(), r.top(), r.right(), r.bottom()});
    });
    struct Case {
        int16_t x, y, w, h;
        std::vector<int16_t> rect;  // left, top, right, bottom
    };
    const Case cases[] = {
        {181, 67, 139, 133, {240, 107, 425, 320}},  // the leader's body
        {385, 101, 78, 99, {512, 161, 615, 320}},   // attendant 0
        {625, 101, 78, 99, {831, 161, 934, 320}},   // attendant 3
        {300, 200, 20, 0, {399, 320, 425, 320}},    // 300 x 133 needs 32 bits
        {3, 3, 4, 1, {3, 4, 9, 6}},
    };
    for (const Case &c : cases) {
        rects.clear();
        const uint16_t tile =
            call_c(kSite, ExtractScaledTile, g_leaderPort.addr, c.x, c.y, c.w, c.h);
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_EQ(rects[0], c.rect) << c.x << " " << c.y;
        if (tile != 0) call_c(kSite, TileDispose, tile);
    }
    call_c(kSite, CloseLeaderScreen);
}

// A court picture that cannot be read (a government beyond the game's):
// what was cut goes, the temporary port is closed and the screen is not
// active, so that the message box neither saves nor restores.
TEST_F(LeaderScreenTest, ACourtThatCannotBeReadLeavesNoScreen) {
    constexpr int16_t kN = 2;
    g_government[kN] = 20;
    watch(FR_TileDispose, {2});
    watch(FR_GR_PortClose, {4});
    watch(FR_RawPortToPort, {4, 4, 4, 4, 4});
    forget_calls();
    open(kN);
    EXPECT_EQ(g_leaderScreenActive, 0);
    EXPECT_EQ(g_leaderBodyTile, 0u);
    for (int k = 0; k < 14; ++k) {
        EXPECT_EQ(g_leaderFaceTiles[k][0], 0u) << k;
        EXPECT_EQ(g_leaderFaceTiles[k][1], 0u) << k;
    }
    EXPECT_EQ(count("TileDispose"), 1 + 28);
    EXPECT_EQ(count("GR_PortClose"), 1);
    // The message box still asks.
    choose_between(kN, 3);
    answers = {1};
    EXPECT_EQ(call_c(kSite, ShowLeaderMessage, g_messageText.addr, int16_t{20}, int16_t{139}), 1);
    EXPECT_EQ(count("RawPortToPort"), 0);
    g_government[kN] = 1;
    call_c(kSite, CloseLeaderScreen);
}

// The message box over a built screen keeps what lies under it: the box's
// area goes to the save area before and comes back after; the chosen line
// is the result.
TEST_F(LeaderScreenTest, TheMessageBoxPutsBackWhatLayUnderIt) {
    constexpr int16_t kN = 2;
    open(kN);
    ASSERT_EQ(g_leaderScreenActive, 1);
    g_leaderFontId = 4;
    const IndexedPicture under = port_picture(52, 220, 408, 94);
    choose_between(kN, 3);
    answers = {1};
    g_leaderMood = -1;
    watch(FR_SetZanFont, {2});
    forget_calls();
    EXPECT_EQ(call_c(kSite, ShowLeaderMessage, g_messageText.addr, int16_t{20}, int16_t{139}), 1);
    EXPECT_EQ(cpu.ax, 1);
    ASSERT_FALSE(firsts("SetZanFont").empty());
    EXPECT_EQ(firsts("SetZanFont")[0], 4);  // the leader's font
    EXPECT_EQ(port_picture(52, 220, 408, 94).pixels, under.pixels);
    EXPECT_EQ(port_picture(512, 220, 408, 94).pixels, under.pixels);
    call_c(kSite, CloseLeaderScreen);
}

}  // namespace leader_screen_test_cpp

namespace leader_screen_test_cpp {

// The first request of an audience asks the human (the map moved once to
// the meeting, the dossier looked at on the way), opens the screen with the
// greeting and stops the sound; a later request neither asks nor plays.
TEST_F(LeaderScreenTest, TheAudienceIsAskedOnceAndTheDossierOnTheWay) {
    open_map_window();
    constexpr int16_t kN = 2;
    const int16_t h = kHuman;
    const int16_t sound = g_zanAttributes[g_playerZanId[kN]].tribeSound();
    const std::string question =
        text(0x336B) + plural(kN) + text(0x3381) + text(0x339D) + text(0x33BA);
    std::vector<std::string> asked;
    watch(FR_PlaySoundEffect, {2, 2}, [&](const uint32_t *a, int) {
        if (a[1] == 3 && g_leaderScreenActive == 0) asked.push_back(turn_text(g_messageText.addr));
    });
    watch(FR_SetMapViewAndRedraw, {2, 2, 2});
    watch(FR_GR_DialogOpen, {2, 2, 4});
    g_diplomacyStatus[h][kN] = 0x41;  // an embassy: the dossier may be asked for
    g_audienceResponse = 0;
    g_leaderAudienceOpen = 0;
    answers = {2, 0, 0};  // the dossier, receive, the greeting
    forget_calls();
    EXPECT_EQ(call_c(kSite, RequestLeaderAudience, kN, int16_t{30}, int16_t{20}), 0);
    EXPECT_EQ(args_of("SetMapViewAndRedraw"),
              (std::vector<std::vector<int32_t>>{{h, 30 - g_mapViewCols / 2, 18}}));
    EXPECT_EQ(asked, (std::vector<std::string>{question, question}));
    EXPECT_EQ(firsts("ShowZanDossier"), (std::vector<int16_t>{kN}));
    EXPECT_EQ(args_of("PlaySoundEffect"),
              (std::vector<std::vector<int32_t>>{{sound, 3}, {sound, 3}, {sound, 3}, {1, 1}}));
    EXPECT_EQ(firsts("GR_DialogOpen").back(), 142);
    EXPECT_EQ(g_leaderScreenActive, 1);
    const int16_t font = static_cast<int16_t>(
        facts().nums("leaders.tribe_fonts")[static_cast<size_t>(g_playerZanId[kN].get())]);
    EXPECT_EQ(g_leaderFontId, font);
    EXPECT_EQ(mem_rd16(fp_add(g_pScreenPort.get(), 16)), font);
    EXPECT_EQ(g_leaderAudienceShownFlag, 1);
    EXPECT_EQ(g_leaderAudienceOpen, 1);
    EXPECT_TRUE(answers.empty());

    // Again within the audience: the same answer at once.
    forget_calls();
    EXPECT_EQ(call_c(kSite, RequestLeaderAudience, kN, int16_t{30}, int16_t{20}), 0);
    EXPECT_EQ(count("ShowTextDialog"), 0);
    EXPECT_EQ(count("PlaySoundEffect"), 0);

    call_c(kSite, EndLeaderAudience);
    EXPECT_EQ(g_leaderScreenActive, 0);
    EXPECT_EQ(g_leaderDialog, 0u);
    EXPECT_EQ(g_leaderMood, -1);
    EXPECT_EQ(g_audienceResponse, 0);
    EXPECT_EQ(g_leaderAudienceOpen, 0);
    EXPECT_EQ(mem_rd16(fp_add(g_pScreenPort.get(), 16)), 1);

    // Declined (no embassy, no dossier line): no screen, -1 from then on.
    g_diplomacyStatus[h][kN] = 0x01;
    answers = {1};
    asked.clear();
    forget_calls();
    EXPECT_EQ(call_c(kSite, RequestLeaderAudience, kN, int16_t{-1}, int16_t{0}), -1);
    EXPECT_EQ(asked,
              (std::vector<std::string>{text(0x336B) + plural(kN) + text(0x3381) + text(0x339D)}));
    EXPECT_EQ(count("SetMapViewAndRedraw"), 0);
    for (int16_t t : firsts("GR_DialogOpen")) EXPECT_NE(t, 142);
    EXPECT_EQ(args_of("PlaySoundEffect"), (std::vector<std::vector<int32_t>>{{sound, 3}, {1, 1}}));
    EXPECT_EQ(g_leaderScreenActive, 0);
    forget_calls();
    EXPECT_EQ(call_c(kSite, RequestLeaderAudience, kN, int16_t{-1}, int16_t{0}), -1);
    EXPECT_EQ(count("ShowTextDialog"), 0);

    // Granted without asking (a diplomat's audience).
    g_leaderAudienceOpen = 0;
    g_audienceResponse = 1;
    answers = {0};
    forget_calls();
    EXPECT_EQ(call_c(kSite, RequestLeaderAudience, kN, int16_t{-1}, int16_t{0}), 1);
    EXPECT_EQ(count("ShowTextDialog"), 0);
    EXPECT_EQ(g_leaderScreenActive, 1);
    call_c(kSite, EndLeaderAudience);
}

// A question whose dialog cannot open (-1) is a refusal, not an audience
// granted without asking.
TEST_F(LeaderScreenTest, AQuestionThatCannotOpenIsARefusal) {
    constexpr int16_t kN = 2;
    g_audienceResponse = 0;
    g_leaderAudienceOpen = 0;
    watch(FR_LoadLeaderScreen, {2});
    // No window can be made once every window handle is taken.
    const std::vector<uint16_t> taken = take_every_window();
    forget_calls();
    const int16_t r = call_c(kSite, RequestLeaderAudience, kN, int16_t{-1}, int16_t{0});
    give_back_windows(taken);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(g_audienceResponse, -1);
    EXPECT_EQ(count("LoadLeaderScreen"), 0);
    EXPECT_EQ(g_leaderScreenActive, 0);
    g_leaderAudienceOpen = 0;
}

}  // namespace leader_screen_test_cpp
