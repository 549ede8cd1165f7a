// The menu box's subclass procedure: the keys and letters that move the
// selection, the commands of the choices and of the two buttons, the
// choices' colours; and the split of a menu text without choices.
#include <string>
#include <vector>

#include "core/xlat.h"
#include "platform/w16/user_msg.h"
#include "tests/game/shell_kit.h"

namespace menubox_test_cpp {

using namespace gv;

constexpr uint16_t kInstance = 0x1422;
constexpr uint16_t kFirstChoice = 500;

class MenuBoxTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        g_hInstance = kInstance;
        ASSERT_EQ(call_c(kSite, RegisterRandomControlClasses, kInstance), 1);
        dialog = add_window({20, 20, 400, 300});
    }
    // The choice controls of a running menu, as MenuZ makes them.
    void choices(const std::vector<std::string> &texts) {
        for (int n = 0; n < static_cast<int>(texts.size()); ++n) {
            const uint16_t w =
                create(kShellRadioClass, 0x50010000, 10, 10 + 14 * n, 100, 12, dialog,
                       static_cast<uint16_t>(kFirstChoice + n), texts[n].c_str());
            ASSERT_NE(w, 0);
            g_menuItemWindows[n] = w;
        }
        g_menuItemCount = static_cast<int16_t>(texts.size());
        g_menuActive = 1;
        g_menuDialogResult = 0;
        take();
    }
    uint32_t send(uint16_t message, uint16_t wparam, uint32_t lparam = 0) {
        return call_pascal(kSite, MenuZSubclassWndProc, dialog, message, wparam, lparam);
    }
    // The choice whose radio is marked, or -1.
    int marked() {
        int found = -1;
        for (int n = 0; n < g_menuItemCount; ++n) {
            if (g_menuItemWindows[n] != 0 && w16_GetWindowWord(g_menuItemWindows[n], 0) != 0)
                found = n;
        }
        return found;
    }
    uint16_t dialog = 0;
};

TEST_F(MenuBoxTest, CharactersMoveTheSelection) {
    choices({"Alpha", "beta", "Gamma", "Bravo", "Delta"});
    struct Case {
        int16_t from;
        uint16_t mask;
        uint16_t c;
        int16_t to;
    };
    const Case cases[] = {
        {0, 0, 'b', 1},    {1, 0, 'b', 3},    {3, 0, 'B', 1},  // the next, wrapping, any case
        {1, 0, 'a', 0},    {0, 0, 'a', 0},                     // the current one comes last
        {0, 0x02, 'b', 3},                                     // a disabled choice is skipped
        {2, 0, 'z', 2},    {2, 0, 27, 2},                      // no match, Escape: no move
        {4, 0, '2', 0},    {0, 0, '8', 4},    {1, 0, '2', 2},  // down and up with wrap-around
        {0, 0x06, '2', 3}, {4, 0x11, '8', 3},                  // over disabled ones
        {2, 0x1F, '2', 2}, {2, 0x1F, '8', 2},                  // none enabled: it stays
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " '" + static_cast<char>(c.c) + "'");
        g_menuSelection = c.from;
        g_menuDisabledMask = static_cast<int16_t>(c.mask);
        EXPECT_EQ(send(WM_CHAR, c.c), 1u);
        EXPECT_EQ(g_menuSelection, c.to);
        EXPECT_EQ(marked(), c.to);
    }
}

TEST_F(MenuBoxTest, NavigationKeysActAsTheirDigitsAndOtherKeysGoToTheDefault) {
    choices({"Alpha", "Beta", "Gamma"});
    g_menuSelection = 0;
    EXPECT_EQ(send(WM_KEYDOWN, 0x28), 1u);  // Down
    EXPECT_EQ(g_menuSelection, 1);
    EXPECT_EQ(send(WM_KEYDOWN, 0x26), 1u);  // Up
    EXPECT_EQ(g_menuSelection, 0);
    send(WM_KEYDOWN, 0x42);  // the B key: not a navigation key
    EXPECT_EQ(g_menuSelection, 0);
}

TEST_F(MenuBoxTest, ReturnPressesTheFirstButton) {
    choices({"Alpha", "Beta"});
    EXPECT_EQ(send(WM_CHAR, 13), 0u);
    EXPECT_TRUE(same_sequence(only(take(), {WM_COMMAND}), {{dialog, WM_COMMAND, 101, 0}}));
}

TEST_F(MenuBoxTest, ChoiceCommandsMarkAndSelect) {
    std::vector<std::string> texts;
    for (int n = 0; n < 24; ++n) texts.push_back("Choice " + std::to_string(n));
    choices(texts);
    EXPECT_EQ(send(WM_COMMAND, kFirstChoice + 3), 1u);
    EXPECT_EQ(g_menuSelection, 3);
    EXPECT_EQ(marked(), 3);
    EXPECT_EQ(send(WM_COMMAND, kFirstChoice + 20), 1u);
    EXPECT_EQ(g_menuSelection, 20);
    // Choices 21 to 23 are never marked, and their commands are not the
    // menu's: the selection stays.
    send(WM_COMMAND, kFirstChoice + 22);
    EXPECT_EQ(g_menuSelection, 20);
    g_menuSelection = 20;
    send(WM_CHAR, '2');
    EXPECT_EQ(g_menuSelection, 21);
    EXPECT_EQ(marked(), -1);
}

TEST_F(MenuBoxTest, TheButtonsEndTheMenuAndDestroyTheChoices) {
    struct Case {
        uint16_t id;
        int16_t active;
        int16_t result;
        bool destroyed;
    };
    const Case cases[] = {{101, 1, 1, true}, {102, 1, -1, true}, {101, 0, 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        choices({"Alpha", "Beta"});
        const uint16_t first = g_menuItemWindows[0];
        g_dialogTitleStatic = create(kShellStaticClass, 0x50000000, 10, 100, 100, 12, dialog, 400);
        g_menuActive = c.active;
        EXPECT_EQ(send(WM_COMMAND, c.id), 1u);
        EXPECT_EQ(g_menuDialogResult, c.result);
        EXPECT_EQ(w16_GetParent(first) == dialog, !c.destroyed);
        EXPECT_EQ(g_menuItemWindows[0] == 0, c.destroyed);
        EXPECT_EQ(g_dialogTitleStatic == 0, c.destroyed);
    }
}

TEST_F(MenuBoxTest, ChoicesAreGreyWhenDisabled) {
    choices({"Alpha", "Beta"});
    w16_EnableWindow(g_menuItemWindows[1], 0);
    const uint16_t dc = w16_GetDC(dialog);
    for (const auto &[n, colour] : {std::pair{0, 0x202020u}, std::pair{1, 0x808080u}}) {
        EXPECT_EQ(send(WM_CTLCOLOR, dc, g_menuItemWindows[n]), uint32_t{g_hGrayBrush});
        EXPECT_EQ(w16_dc(dc)->text_colour, colour);
        EXPECT_EQ(w16_dc(dc)->bk_colour, 0xC0C0C0u);
        EXPECT_EQ(w16_dc(dc)->bk_mode, 2);
    }
}

TEST_F(MenuBoxTest, ATitleWithoutChoicesIsAsWideAsTheMinimum) {
    const uint32_t text = put_text("Only a title", 0x6000);
    const uint32_t slots = scratch(0x4000);
    const uint32_t widest = scratch(0x4100);
    EXPECT_EQ(call_c(kSite, SplitMenuText, text, slots, widest), 0);
    EXPECT_EQ(mem_rd16(widest), kMenuRestMinTitleWidth);
    EXPECT_EQ(call_c(kSite, SplitMenuText, put_text("", 0x6000), slots, widest), 0);
    EXPECT_EQ(mem_rd16(widest), 0);
}

}  // namespace menubox_test_cpp
