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
#include "platform/w16/user/user_wnd.h"
#include "tests/fixtures/resource_content.h"
#include "tests/game/saves/saves_kit.h"

namespace saves_dialogs_test_cpp {

using namespace gv;

class SavesDialogsTest : public SavesTest {
  public:
    // What the player does in the name dialog: characters typed into the
    // focus (the loop takes them as they come, without translation), each
    // followed by its key-up; 13 is Enter and 27 Escape.
    static void type(const std::string &keys) {
        for (const char c : keys) {
            ASSERT_EQ(w16_queue_post_key(0, win16::WM_CHAR, static_cast<uint8_t>(c), 0, 0), 0);
            ASSERT_EQ(w16_queue_post_key(0, kWmKeyUp, 'Z', 0, 0), 0);
        }
    }
    // The dialog's prompt and its edit field's text as the dialog closes.
    void watch_the_dialog() {
        watch(FR_GR_DialogClose, {4}, [this](const uint32_t *a, int) {
            const uint16_t dialog = WindowPort{a[0]}.window();
            const uint32_t buffer = block(64);
            w16_GetWindowText(w16_GetDlgItem(dialog, 104), buffer, 64);
            prompt = read_text(buffer);
            w16_GetWindowText(w16_GetDlgItem(dialog, 103), buffer, 64);
            field = read_text(buffer);
        });
    }
    static constexpr uint16_t kWmKeyUp = 0x0101;
    std::string prompt, field;
};

// The city's name is proposed fully selected: what is typed replaces it,
// Enter keeps a name that is not empty (Enter on an empty field beeps and
// waits), Escape keeps the old name; the slot keeps at most 31 characters.
TEST_F(SavesDialogsTest, TheCityNameDialogStoresTheTypedName) {
    struct Case {
        const char *what;
        std::string keys;
        int16_t result;
        std::string name;   // in the city's slot afterwards
        std::string field;  // the edit field as the dialog closes
        int beeps;
    };
    const std::string old_name = "Oldtown";
    // Narrow letters, so that more than a slot keeps fits the field.
    const std::string typed(33, 'i');
    const Case cases[] = {
        {"typed, then Enter", "Ann\r", 1, "Ann", "Ann", 0},
        {"Escape", "Ann\x1b", 0, old_name, "Ann", 0},
        {"Enter on nothing, then a name", "\b\rB\r", 1, "B", "B", 1},
        {"Enter on the proposed name", "\r", 1, old_name, old_name, 0},
        {"a name too long for the slot", typed + "\r", 1, typed.substr(0, 31), typed, 0},
    };
    watch_the_dialog();
    constexpr int16_t kCity = 5;
    constexpr uint8_t kNameIndex = 77;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_cities[kCity].nameIndex() = kNameIndex;
        mem_write_bytes(g_cityNames[kNameIndex].addr, old_name.c_str(),
                        uint32_t(old_name.size() + 1));
        const int beeps = headless_beeps();
        type(c.keys);
        EXPECT_EQ(call_c(kSite, PromptCityName, kCity), c.result);
        EXPECT_EQ(read_text(g_cityNames[kNameIndex].addr), c.name);
        EXPECT_EQ(field, c.field);
        EXPECT_EQ(prompt, game_string_list(151).at(0));
        EXPECT_EQ(headless_beeps() - beeps, c.beeps);
        EXPECT_EQ(g_nameDlgCommandId.get(), 0);
        // Every key was taken, the last key-up by the loop's end.
        EXPECT_EQ(w16_queue_input_count(), 0);
    }
}

// The entry keeps at most the length asked for; a cancelled entry leaves
// the message text empty.
TEST_F(SavesDialogsTest, TheTextEntryKeepsAtMostTheLengthAsked) {
    struct Case {
        int16_t prompt, length;
        std::string keys;
        int16_t result;
        std::string text;
    };
    const Case cases[] = {
        {2, 3, "abcdef\r", 1, "abc"},
        {3, 10, "abcdef\r", 1, "abcdef"},
        {1, 3, "abcdef\x1b", 0, ""},
    };
    watch_the_dialog();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        mem_write_bytes(g_messageText.addr, "Proposed", 9);
        type(c.keys);
        EXPECT_EQ(call_c(kSite, RunTextEntryDialog, c.prompt, c.length), c.result);
        EXPECT_EQ(read_text(g_messageText.addr), c.text);
        EXPECT_EQ(prompt, game_string_list(151).at(size_t(c.prompt - 1)));
    }
}

// The dialog's procedure records the command, colours the controls and
// paints the dialog grey; anything else goes to the dialog manager.
TEST_F(SavesDialogsTest, TheNameDialogsProcedure) {
    const uint16_t dialog =
        call_pascal(kSite, API_CreateWindow, dialog_class_name(), text("Name"),
                    uint32_t{0x80000000}, int16_t{0}, int16_t{0}, int16_t{100}, int16_t{50},
                    uint16_t{0}, uint16_t{0}, g_hInstance.get(), 0u);
    ASSERT_NE(dialog, 0);
    g_hGrayBrush = call_pascal(kSite, API_GetStockObject, int16_t{1});
    for (const uint16_t id : {uint16_t{101}, uint16_t{102}}) {
        EXPECT_EQ(
            call_pascal(kSite, NameDialogWndProc, dialog, uint16_t{win16::WM_COMMAND}, id, 0u), 0u);
        EXPECT_EQ(g_nameDlgCommandId.get(), id);
    }
    const uint16_t dc = call_pascal(kSite, API_GetDC, dialog);
    EXPECT_EQ(call_pascal(kSite, NameDialogWndProc, dialog, uint16_t{win16::WM_CTLCOLOR}, dc, 0u),
              uint32_t{g_hGrayBrush.get()});
    EXPECT_EQ(call_pascal(kSite, API_GetBkMode, dc), win16::TRANSPARENT);
    EXPECT_EQ(call_pascal(kSite, API_GetTextColor, dc), 0x202020u);
    EXPECT_EQ(call_pascal(kSite, API_GetBkColor, dc), 0xC0C0C0u);
    call_pascal(kSite, API_ReleaseDC, dialog, dc);
    EXPECT_EQ(
        call_pascal(kSite, NameDialogWndProc, dialog, uint16_t{win16::WM_PAINT}, uint16_t{0}, 0u),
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

// The title menu's load: nothing chosen gives -1 and loads nothing; a
// chosen file is loaded under the busy cursor and its loader's result is
// given, a good save's 1 as a damaged file's -1.
TEST_F(SavesDialogsTest, TheLoadDialogLoadsTheFileChosen) {
    struct Case {
        const char *choice;  // null: cancelled
        int16_t result;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {nullptr, -1, {"ChooseFileToOpen"}},
        {"GOOD.SAV", 1, {"ChooseFileToOpen", "SetGameCursor", "ZanLoadGame"}},
        {"BAD.SAV", -1, {"ChooseFileToOpen", "SetGameCursor", "ZanLoadGame"}},
    };
    fill_state(31);
    ASSERT_EQ(save("GOOD.SAV"), 1);
    const std::vector<uint8_t> saved = state_bytes();
    write_file("BAD.SAV", {0x01, 0x02, 0x03});
    watch(FR_ChooseFileToOpen, {2, 4});
    watch(FR_SetGameCursor, {2});
    watch(FR_ZanLoadGame, {4});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.choice != nullptr ? c.choice : "cancelled");
        fill_state(32);
        const std::vector<uint8_t> before = state_bytes();
        const size_t from = calls().size();
        if (c.choice != nullptr) headless_push_file_choice(c.choice);
        EXPECT_EQ(call_c(kSite, LoadGameFromFileDialog, uint16_t{0}), c.result);
        // What the load itself calls afterwards is the loader's business.
        std::vector<std::string> names;
        for (size_t i = from; i < calls().size() && names.size() < c.calls.size(); ++i) {
            names.push_back(calls()[i].name);
            if (names.back() == "SetGameCursor") {
                EXPECT_EQ(calls()[i].args[0], 132u);
            }
        }
        EXPECT_EQ(names, c.calls);
        EXPECT_EQ(state_bytes(), c.result == 1 ? saved : before);
    }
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
        mem_write_bytes(g_leaderNames[2].addr, c.leader,
                        uint32_t(std::string(c.leader).size() + 1));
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
