// The unit stack dialog: its picture, the rows it lists on the desktop, the
// picks by clicks (the row drawn under the pointer) that wake units, the
// answer that falls back to the best defender, and Return or the button that
// close it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/win16_defs.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_dlg.h"
#include "platform/w16/user/user_wnd.h"
#include "tests/game/dialog_kit.h"
#include "tests/game/map/side_windows_env.h"
#include "tests/game/units/units_kit.h"
#include "tests/support/screen_png.h"

namespace stack_dialog_test_cpp {

using namespace gv;

constexpr uint16_t kInstance = 0x1422;
constexpr uint16_t kButton = 101;
constexpr uint8_t kSentry = 0x01, kRoad = 0x02, kFortified = 0x08, kVeteran = 0x20;

// A message for the dialog, posted when its loop starts.
struct Post {
    uint16_t message;
    uint16_t wparam;
    uint32_t lparam;
};
uint32_t point(int x, int y) {
    return static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16 | static_cast<uint16_t>(x);
}
// A click: pressed and released at one point of the dialog's client area.
std::vector<Post> click(int x, int y) {
    return {{win16::WM_LBUTTONDOWN, 1, point(x, y)}, {win16::WM_LBUTTONUP, 0, point(x, y)}};
}
const Post kDone{win16::WM_COMMAND, kButton, 0};
const Post kReturn{win16::WM_CHAR, 13, 0};

class StackDialogTest : public UnitsTest {
  protected:
    void SetUp() override {
        UnitsTest::SetUp();
        g_hInstance = kInstance;
        open_map_window();
        DialogKit::make_master_palette();
        DialogKit::register_dialog_class();
        call_c(kSite, CreateZanFonts);
        call_c(kSite, LoadGameSpriteSheet);
        call_c(kSite, InitGameColorTables);
        // The map behind the dialog is copied to the window again; the
        // world map is there, hidden.
        open_hidden_side_windows();
        // Each run of the modal loop gets the next round of messages.
        watch(FR_RunUnitStackDialogLoop, {4, 4}, [this](const uint32_t *a, int) {
            dialog = WindowPort{a[0]}.window();
            if (on_loop) on_loop();
            if (round < rounds.size())
                for (const Post &p : rounds[round])
                    w16_queue_post(dialog, p.message, p.wparam, p.lparam);
            ++round;
        });
        watch(FR_DrawUnitAt, {2, 2, 2, 2});
    }
    int16_t run(int nation, int16_t unit, std::vector<std::vector<Post>> script) {
        rounds = std::move(script);
        round = 0;
        forget_calls();
        return call_c(kSite, ShowUnitStackDialog, static_cast<int16_t>(nation), unit);
    }
    int16_t best_defender(int nation, int16_t unit) {
        return call_c(kSite, FindBestDefenderOnSquare, static_cast<int16_t>(nation), unit);
    }
    // The client rectangle of the dialog on the screen.
    KitRect client_on_screen() {
        const uint32_t r = take(8);
        w16_GetClientRect(dialog, r);
        const KitRect c = rect_at(r);
        int32_t x = 0, y = 0;
        w16_wnd_client_origin(dialog, &x, &y);
        return {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + c.right),
                static_cast<int16_t>(y + c.bottom)};
    }

    std::vector<std::vector<Post>> rounds;
    size_t round = 0;
    uint16_t dialog = 0;
    std::function<void()> on_loop;
};

TEST_F(StackDialogTest, TheRowsShowPictureNameVeteranMarkAndHome) {
    put_city(4, kHuman, 14, 9);
    g_cities[4].nameIndex() = 2;
    const char name[] = "Ostmark";
    mem_write_bytes(g_cityNames[2].addr, name, sizeof name);
    const std::vector<int16_t> s = place_stack(kHuman, {0, 6, 2}, 14, 9);
    g_units[kHuman][s[0]].flags() = kVeteran;
    g_units[kHuman][s[0]].homeCity() = 4;
    g_units[kHuman][s[1]].homeCity() = 4;
    g_units[kHuman][s[2]].homeCity() = 0xFF;
    g_units[kHuman][s[2]].flags() = kFortified | kVeteran;
    IndexedPicture pic{};
    KitRect where{};
    on_loop = [&] {
        // The button paints itself before the picture is taken.
        w16_UpdateWindow(w16_GetDlgItem(dialog, kButton));
        where = client_on_screen();
        std::vector<uint8_t> px;
        for (int y = where.top; y < where.bottom; ++y)
            for (int x = where.left; x < where.right; ++x) px.push_back(screen_at(x, y));
        const int w = where.right - where.left, h = where.bottom - where.top;
        pic = indexed_picture(px.data(), w, h, w, w16_system_rgb());
    };
    const int16_t answer = run(kHuman, s[0], {{kReturn}});
    EXPECT_EQ(answer, best_defender(kHuman, s[0])) << "no row picked";
    EXPECT_EQ(where.bottom - where.top, 33 * 3 + 10);
    dump_test_picture("unit_stack_dialog", pic);
    EXPECT_TRUE(matches_golden(pic, std::string(ZAN_GAME_GOLDEN_DIR) + "/unit_stack_dialog.png"));
    // The rows: each unit at 3 + 20 k in the stack's order.
    std::vector<GameCall> rows;
    for (size_t k = 0; k < s.size(); ++k)
        rows.push_back({"DrawUnitAt",
                        {kHuman, static_cast<uint32_t>(stack_order(kHuman, s[0])[k]), 3,
                         static_cast<uint32_t>(3 + 20 * k)}});
    EXPECT_EQ(calls_of({"DrawUnitAt"}), rows);
    EXPECT_EQ(g_units[kHuman][s[2]].flags(), kFortified | kVeteran) << "nobody woken";
}

TEST_F(StackDialogTest, ClicksPickTheRowUnderThePointerAndWakeItsUnit) {
    struct Case {
        const char *what;
        std::vector<std::vector<Post>> script;
        int answer_row;          // -1: the best defender
        std::vector<int> woken;  // rows
    };
    // Rows are drawn from pixel 4 + 32 k; the list area ends 4 pixels left
    // of the button.
    auto row_top = [](int k) { return 4 + 32 * k; };
    const Case cases[] = {
        {"the button alone", {{kDone}}, -1, {}},
        {"a click in row 1, then the button", {click(10, row_top(1) + 5), {kDone}}, 1, {1}},
        {"the top pixel of row 1 is row 1", {click(10, row_top(1)), {kDone}}, 1, {1}},
        {"the top pixels of the list are row 0", {click(10, 1), {kReturn}}, 0, {0}},
        {"two rows: both woken, the second answers",
         {click(30, row_top(3) + 20), click(30, row_top(0) + 10), {kDone}},
         0,
         {3, 0}},
        {"below the last row: nothing", {click(10, row_top(4) + 3), {kDone}}, -1, {}},
        {"pressed right of the list: nothing",
         {{{win16::WM_LBUTTONDOWN, 1, point(600, row_top(1))},
           {win16::WM_LBUTTONUP, 0, point(10, row_top(1))},
           kDone}},
         -1,
         {}},
        {"released right of the list: nothing",
         {{{win16::WM_LBUTTONDOWN, 1, point(10, row_top(2))},
           {win16::WM_LBUTTONUP, 0, point(600, row_top(2))},
           kDone}},
         -1,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_all_units();
        // Row 0 sentried, 1 on a road order with no moves left, 2 fortified
        // on goto, 3 plain.
        const std::vector<int16_t> s = place_stack(kHuman, {1, 0, 2, 3}, 25, 25);
        const std::vector<int16_t> order = stack_order(kHuman, s[0]);
        const uint8_t flags[] = {kSentry, kRoad | kVeteran, kFortified, 0};
        for (int k = 0; k < 4; ++k) {
            const UnitRecord u = g_units[kHuman][order[static_cast<size_t>(k)]];
            u.flags() = flags[k];
            u.movesLeft() = 0;
            u.gotoX() = k == 2 ? 30 : 0xFF;
        }
        const int16_t fallback = best_defender(kHuman, s[0]);
        const int16_t answer = run(kHuman, s[0], c.script);
        EXPECT_EQ(answer, c.answer_row < 0 ? fallback : order[static_cast<size_t>(c.answer_row)]);
        EXPECT_EQ(round, c.script.size()) << "the loop ran once per round";
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            const UnitRecord u = g_units[kHuman][order[static_cast<size_t>(k)]];
            const bool woken = std::find(c.woken.begin(), c.woken.end(), k) != c.woken.end();
            EXPECT_EQ(u.flags(), woken ? flags[k] & kVeteran : flags[k]);
            EXPECT_EQ(u.gotoX(), woken || k != 2 ? 0xFF : 30);
            // Only a work order gives the type's moves back.
            const int moves = woken && k == 1 ? 3 * unit_value(0, UnitField::kMoves) : 0;
            EXPECT_EQ(u.movesLeft(), moves);
        }
    }
}

TEST_F(StackDialogTest, ALinkBeyondTheNationsSlotsEndsTheList) {
    // A damaged list (a stored game's): the second unit links to slot 0x90,
    // past the nation's records. The list ends there; a click below the two
    // rows picks nothing and the answer is the best defender.
    const std::vector<int16_t> s = place_stack(kHuman, {1, 2, 3}, 18, 18);
    const std::vector<int16_t> order = stack_order(kHuman, s[0]);
    g_units[kHuman][order[1]].nextInStack() = 0x90;
    const int16_t fallback = best_defender(kHuman, s[0]);
    const int16_t answer = run(kHuman, s[0], {click(10, 4 + 32 * 2 + 5), {kDone}});
    EXPECT_EQ(answer, fallback);
    const std::vector<GameCall> two_rows = {{"DrawUnitAt", {kHuman, uint32_t(order[0]), 3, 3}},
                                            {"DrawUnitAt", {kHuman, uint32_t(order[1]), 3, 23}}};
    std::vector<GameCall> want = two_rows;
    want.insert(want.end(), two_rows.begin(), two_rows.end());
    EXPECT_EQ(calls_of({"DrawUnitAt"}), want) << "drawn before and after the click";
}

TEST_F(StackDialogTest, ALongStackListsWhatTheDesktopHolds) {
    const uint32_t r = take(8);
    w16_GetWindowRect(w16_GetDesktopWindow(), r);
    const KitRect desk = rect_at(r);
    ASSERT_EQ(desk.bottom - desk.top, 480) << "the emulated desktop of the tests";
    std::vector<int16_t> s;
    for (int i = 0; i < 20; ++i) s.push_back(place(kHuman, 1 + i % 12, 40, 30));
    const std::vector<int16_t> order = stack_order(kHuman, s[0]);
    KitRect where{};
    on_loop = [&] { where = client_on_screen(); };
    // The top pixel of the last row (13) picks it.
    const int16_t answer = run(kHuman, s[0], {click(10, 4 + 32 * 13), {kDone}});
    EXPECT_EQ(g_unitStackDlgMaxRows, 14);
    EXPECT_EQ(where.bottom - where.top, 472);
    EXPECT_EQ(answer, order[13]);
    // Two draws of the 14 rows (before and after the pick).
    EXPECT_EQ(calls_of({"DrawUnitAt"}).size(), 28u);
}

}  // namespace stack_dialog_test_cpp
