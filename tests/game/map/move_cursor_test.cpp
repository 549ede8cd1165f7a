// The move cursor: the arrow toward the neighbour square the pointer is
// over, the normal cursor on the unit and beyond its neighbours, the goto
// cursor, the slack after a click, and when nothing changes.
#include <gtest/gtest.h>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/w16/kernel/kernel_global.h"
#include "tests/game/shell_kit.h"
#include "tests/game/tile_kit.h"

namespace move_cursor_test_cpp {

// The active unit's square is the view's (3, 2): its centre at (112, 80).
constexpr int kCentreX = 3 * 32 + 16, kCentreY = 2 * 32 + 16;

// Works on a fake map window with the view, the unit and the click slack put in a known state, so
// each test needs only to move the pointer and look at the recorded calls and the key.
class MoveCursorTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        const uint16_t handle = w16_GlobalAlloc(kMoveableZero, WindowData::kSize);
        const WindowData wd{w16_GlobalLock(handle)};
        wd.client().right() = 400;
        wd.client().bottom() = 300;
        wd.visible() = 1;
        w16_GlobalUnlock(handle);
        gv::g_hMapWindowData = handle;
        // The view starts at column 78, so its fourth column is 81, which wraps to 1 on the
        // 80-column map; row 10 + 2 gives 12.
        gv::g_mapViewLeft = 78;
        gv::g_mapViewTop = 10;
        gv::g_activeUnitX = 1;  // across the wrap
        gv::g_activeUnitY = 12;
        // -1 on both axes stands for no click, the same values the slack test expects once the
        // pointer has left the click.
        gv::g_moveClickPos[0] = -1;
        gv::g_moveClickPos[1] = -1;
        watch(FR_SetCursorAndMarkChanged, {2});
        watch(FR_SetGameCursor, {2});
    }
    void move(int x, int y) {
        // x goes in the low word and y in the high one. The uint16_t casts stop a negative x from
        // spilling into y: (-1, 10) packs as 0x000AFFFF.
        call_c(kSite, UpdateMapMoveCursor, uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16);
    }
    // The cursor the last move chose: its id, or 0 when none was set.
    int last_cursor(size_t from) const {
        int id = 0;
        for (size_t i = from; i < calls().size(); ++i) id = int(calls()[i].args[0]);
        return id;
    }
};

TEST_F(MoveCursorTest, TheArrowPointsFromTheUnitToThePointer) {
    struct Case {
        int dx, dy, cursor, key;
    };
    // The offsets sit at the edges of the rule: 10 pixels still count as the centre and 11 as a
    // direction, while 31 is in reach and 32 is not. Each axis is judged by itself, so (20, -9) is
    // plain right but (20, -15) is diagonal. Keys run clockwise from 1 for up, and the arrow's
    // cursor is 135 plus the key.
    const Case cases[] = {
        {5, 3, 129, 0},    {10, -10, 129, 0},  {20, 0, 138, 3},    {20, -9, 138, 3},
        {20, -15, 137, 2}, {5, -20, 136, 1},   {0, -11, 136, 1},   {-20, 20, 141, 6},
        {0, 11, 140, 5},   {31, 31, 139, 4},   {32, 0, 129, 0},    {0, -32, 129, 0},
        {-20, 0, 142, 7},  {-20, -9, 142, 7},  {-15, -20, 143, 8}, {-5, -20, 136, 1},
        {-5, 20, 140, 5},  {-31, -31, 143, 8}, {11, 0, 138, 3},    {-11, 0, 142, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        // 9 is no key in the table, so a value left from the case before cannot pass for a result.
        gv::g_mouseDirectionKey = 9;
        const size_t from = calls().size();
        move(kCentreX + c.dx, kCentreY + c.dy);
        EXPECT_EQ(last_cursor(from), c.cursor);
        EXPECT_EQ(gv::g_mouseDirectionKey, c.key);
        if (c.key == 0) {
            EXPECT_EQ(gv::g_cursorSetFlag, 1);
        }
    }
}

TEST_F(MoveCursorTest, TheScrollOffsetsMoveThePointer) {
    gv::g_mapScrollX = 8;
    gv::g_mapScrollY = -4;
    // The pointer is at (124, 84); adding the scroll (8, -4) gives (132, 80), which is 20 to the
    // right of the centre.
    move(kCentreX + 20 - 8, kCentreY + 4);
    EXPECT_EQ(gv::g_mouseDirectionKey, 3);
}

TEST_F(MoveCursorTest, NearTheLastClickNothingChanges) {
    gv::g_moveClickPos[0] = 100;
    gv::g_moveClickPos[1] = 100;
    gv::g_mouseDirectionKey = 3;
    move(102, 98);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(gv::g_mouseDirectionKey, 3);
    EXPECT_EQ(gv::g_moveClickPos[0], 100);
    // Three pixels off on one axis ends the slack, where two on both did not.
    move(103, 100);
    EXPECT_FALSE(calls().empty());
    EXPECT_EQ(gv::g_moveClickPos[0], -1);
    EXPECT_EQ(gv::g_moveClickPos[1], -1);
}

TEST_F(MoveCursorTest, GotoModeOutsideTheClientAndUnderADialog) {
    gv::g_gotoMode = 1;
    gv::g_mouseDirectionKey = 4;
    move(kCentreX + 20, kCentreY);
    EXPECT_EQ(calls().front(), (GameCall{"SetCursorAndMarkChanged", {133}}));
    EXPECT_EQ(gv::g_mouseDirectionKey, 4);
    gv::g_gotoMode = 0;
    const size_t from = calls().size();
    // The right edge is exclusive: with a width of 400, x = 400 is already outside.
    move(400, 10);  // outside the client
    move(-1, 10);
    gv::g_currentDialogPort = gv::g_mapOffscreenPort.addr;
    move(kCentreX + 20, kCentreY);
    EXPECT_EQ(calls().size(), from);
    EXPECT_EQ(gv::g_mouseDirectionKey, 4);
}

TEST_F(MoveCursorTest, AHiddenWindowOrNoWindowDataChangesNothing) {
    const WindowData wd{w16_GlobalLock(gv::g_hMapWindowData)};
    wd.visible() = 0;
    w16_GlobalUnlock(gv::g_hMapWindowData);
    move(kCentreX + 20, kCentreY);
    // The log is checked once after both moves, so it covers the hidden window and the zero handle
    // alike.
    gv::g_hMapWindowData = 0;
    move(kCentreX + 20, kCentreY);
    EXPECT_TRUE(calls().empty());
}

}  // namespace move_cursor_test_cpp
