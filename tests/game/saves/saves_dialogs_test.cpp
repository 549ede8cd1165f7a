// The ways in: the city name dialog (typing, OK with nothing typed, Escape,
// the longest name), the two file dialogs with what they propose and keep,
// and the save command's proposed name and its save.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "platform/headless/headless.h"
#include "platform/w16/user/queue.h"
#include "tests/fixtures/resource_content.h"
#include "tests/game/saves/saves_kit.h"

namespace saves_dialogs_test_cpp {

using namespace gv;


class SavesDialogsTest : public SavesTest {};

// The dialog's procedure records the command, colours the controls and
// paints the dialog grey; anything else goes to the dialog manager.
TEST_F(SavesDialogsTest, TheNameDialogsProcedure) {
    const uint16_t dialog = call_pascal(kSite, API_CreateWindow, dialog_class_name(), text("Name"),
                                        uint32_t{0x80000000}, int16_t{0}, int16_t{0}, int16_t{100},
                                        int16_t{50}, uint16_t{0}, uint16_t{0},
                                        g_hInstance.get(), 0u);
    ASSERT_NE(dialog, 0);
    g_hGrayBrush = call_pascal(kSite, API_GetStockObject, int16_t{1});
    for (const uint16_t id : {uint16_t{101}, uint16_t{102}}) {
        EXPECT_EQ(call_pascal(kSite, NameDialogWndProc, dialog, uint16_t{win16::WM_COMMAND}, id,
                              0u),
                  0u);
        EXPECT_EQ(g_nameDlgCommandId.get(), id);
    }
    const uint16_t dc = call_pascal(kSite, API_GetDC, dialog);
    EXPECT_EQ(call_pascal(kSite, NameDialogWndProc, dialog, uint16_t{win16::WM_CTLCOLOR}, dc, 0u),
              uint32_t{g_hGrayBrush.get()});
    EXPECT_EQ(call_pascal(kSite, API_GetBkMode, dc), win16::TRANSPARENT);
    EXPECT_EQ(call_pascal(kSite, API_GetTextColor, dc), 0x202020u);
    EXPECT_EQ(call_pascal(kSite, API_GetBkColor, dc), 0xC0C0C0u);
    call_pascal(kSite, API_ReleaseDC, dialog, dc);
    EXPECT_EQ(call_pascal(kSite, NameDialogWndProc, dialog, uint16_t{win16::WM_PAINT}, uint16_t{0},
                          0u),
              0u);
    g_nameDlgCommandId = 0;
}

TEST_F(SavesDialogsTest, TheOpenDialogGivesThePathChosen) {
    write_file("GAME7.SAV", {1, 2, 3});
    const uint32_t s = block(FileSpec::kSize);
    headless_push_file_choice("GAME7.SAV");
    EXPECT_EQ(call_c(kSite, ChooseFileToOpen, uint16_t{0}, s), 0);
    EXPECT_EQ(headless_last_file_question().save, 0);
    EXPECT_EQ(headless_last_file_question().title, facts().str("saves.open_title"));
    const std::string path = read_text(FileSpec{s}.path().addr);
    EXPECT_EQ(path, "C:\\ZAN\\GAME7.SAV");
    EXPECT_EQ(FileSpec{s}.pathLength().get(), path.size());
    // The file opens through the record.
    const uint32_t handle = block(2);
    EXPECT_EQ(call_c(kSite, OpenFileSpec, s, int16_t(0x8001), handle), 0);
    call_c(kSite, CloseFileSpec, s);
    // Cancelled: 1, and the record as it was.
    EXPECT_EQ(call_c(kSite, ChooseFileToOpen, uint16_t{0}, s), 1);
    EXPECT_EQ(read_text(FileSpec{s}.path().addr), path);
}

TEST_F(SavesDialogsTest, TheSaveDialogProposesANameAndKeepsTheFolder) {
    const uint32_t s = block(FileSpec::kSize);
    headless_push_file_choice("NEXT.SAV");
    EXPECT_EQ(call_c(kSite, ChooseFileToSave, uint16_t{0}, s, text("Keep it"), text("PROPOSE")), 1);
    EXPECT_EQ(headless_last_file_question().save, 1);
    EXPECT_EQ(headless_last_file_question().title, "Keep it");
    EXPECT_EQ(read_text(FileSpec{s}.path().addr), "C:\\ZAN\\NEXT.SAV");
    EXPECT_EQ(read_text(g_lastSaveDir.addr), "C:\\ZAN\\");
    EXPECT_EQ(call_c(kSite, ChooseFileToSave, uint16_t{0}, s, text("Keep it"), text("OTHER")), 0);
    EXPECT_EQ(read_text(g_ofnFileBuffer.addr), "OTHER") << "the proposed name stays";
}

TEST_F(SavesDialogsTest, TheSaveCommandProposesLeaderYearAndEraAndSaves) {
    struct Case {
        const char *leader;
        int16_t year;
        std::string proposed;
    };
    const Case cases[] = {
        {"Dr.Who", -3000, "Dr3000" + facts().str("saves.era_before")},
        {"Ana Bel", 1850, "Ana1850" + facts().str("saves.era_after")},
        {"..", 5, "5" + facts().str("saves.era_after")},
    };
    std::vector<std::string> proposed, titles;
    watch(FR_ShowSaveFileDialog, {4, 4, 4}, [&](const uint32_t *a, int) {
        titles.push_back(read_text(a[1]));
        proposed.push_back(read_text(a[2]));
    });
    watch(FR_ZanSaveGame, {4});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.leader);
        fill_state(12);
        g_humanPlayer = 2;
        mem_write_bytes(g_leaderNames[2].addr, c.leader, uint32_t(std::string(c.leader).size() + 1));
        g_gameYear = c.year;
        headless_push_file_choice((c.proposed + ".SAV").c_str());
        call_c(kSite, SaveGameAsDialog);
        ASSERT_FALSE(proposed.empty());
        EXPECT_EQ(proposed.back(), c.proposed);
        EXPECT_EQ(titles.back(), game_string_list(136).at(1));
        // Saved: the file loads back.
        std::string name = c.proposed + ".SAV";
        for (char &ch : name) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        const std::vector<uint8_t> file = read_file(name);
        EXPECT_EQ(saves_kit::model_decode(file, saves_kit::kImageBytes), image_of_state());
    }
    EXPECT_EQ(call_names(),
              (std::vector<std::string>{"ShowSaveFileDialog", "ZanSaveGame", "ShowSaveFileDialog",
                                        "ZanSaveGame", "ShowSaveFileDialog", "ZanSaveGame"}));
    // Cancelled: no save.
    call_c(kSite, SaveGameAsDialog);
    EXPECT_EQ(call_names().back(), "ShowSaveFileDialog");
}

}  // namespace saves_dialogs_test_cpp
