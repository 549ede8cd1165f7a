// The common file dialogs: the player's answers come from the headless
// backend's script; the 8.3 name rule and the asking again, the
// OPENFILENAME fields filled with the path on drive C:, cancelling and the
// extended errors.
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_input.h"
#include "platform/host/host_script.h"
#include "platform/host/host_window.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/user/commdlg.h"
#include "tests/support/machine_test.h"

namespace commdlg_test_cpp {

// The structure and its buffers in data segment 1008.
constexpr uint32_t kOfn = 0x1008'0400;
constexpr uint32_t kFile = 0x1008'0500;
constexpr uint32_t kFileTitle = 0x1008'0600;
constexpr uint32_t kTitle = 0x1008'0700;
constexpr uint32_t kDefExt = 0x1008'0780;

class FileDialogs : public MachineTest {
  protected:
    // An OPENFILENAME with room for the path and the name.
    void ofn(uint32_t flags, const char *def_ext = "sav", const char *title = "Save Game",
             uint32_t max_file = 128, uint32_t max_title = 13) {
        mem_fill(kOfn, 0xEE, 72);
        mem_wr32(kOfn, 72);
        mem_wr32(kOfn + 24, kFile);
        mem_wr32(kOfn + 28, max_file);
        mem_wr32(kOfn + 32, kFileTitle);
        mem_wr32(kOfn + 36, max_title);
        mem_wr32(kOfn + 44, title ? text(title, 0x700) : 0);
        mem_wr32(kOfn + 48, flags);
        mem_wr32(kOfn + 56, def_ext ? text(def_ext, 0x780) : 0);
        mem_fill(kFile, 0xCC, 64);
        mem_fill(kFileTitle, 0xCC, 16);
    }
    static std::string c_text(uint32_t at) {
        std::string s;
        for (uint8_t c; (c = mem_rd8(at)) != 0; ++at) s.push_back(char(c));
        return s;
    }
};

TEST_F(FileDialogs, AChosenNameBecomesADosPathOnDriveC) {
    struct Case {
        const char *chosen;
        const char *def_ext;
        const char *path;
        uint16_t extension_at;
    };
    const Case cases[] = {
        {"save1", "sav", "C:\\ZAN\\SAVE1.SAV", 13},
        {"Zanov3.Sav", "xyz", "C:\\ZAN\\ZANOV3.SAV", 14},
        {"save1.", "sav", "C:\\ZAN\\SAVE1", 12},  // a final dot: no extension
        {"save1", "", "C:\\ZAN\\SAVE1", 12},
        {"abcdefgh.x", "sav", "C:\\ZAN\\ABCDEFGH.X", 16},
        {"$%'-_@~`", "!(){}^#&", "C:\\ZAN\\$%'-_@~`.!()", 16},  // the default cut at 3
        {"A", nullptr, "C:\\ZAN\\A", 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chosen);
        ofn(0, c.def_ext);
        headless_push_file_choice(c.chosen);
        std::string log;
        log = [&] {
            testing::internal::CaptureStderr();
            EXPECT_EQ(w16_GetSaveFileName(kOfn), 1);
            return testing::internal::GetCapturedStderr();
        }();
        EXPECT_EQ(c_text(kFile), c.path);
        EXPECT_EQ(mem_rd16(kOfn + 52), 7);  // nFileOffset: the name after C:\ZAN\ .
        EXPECT_EQ(mem_rd16(kOfn + 54), c.extension_at);
        EXPECT_EQ(c_text(kFileTitle), std::string(c.path + 7));
        EXPECT_EQ(w16_CommDlgExtendedError(), 0u);
        EXPECT_NE(log.find("COMMDLG GetSaveFileName: chosen\n" + std::string(c.path) + "\n"),
                  std::string::npos)
            << log;
    }
}

TEST_F(FileDialogs, NamesThatAreNotDosNamesAreAskedForAgain) {
    const char *refused[] = {"abcdefghi.sav", "a b",   "a.b.c", "game.abcd",
                             ".sav",          "*.sav", "a+b",   ""};
    for (const char *bad : refused) {
        SCOPED_TRACE(bad);
        ofn(0);
        headless_push_file_choice(bad);
        headless_push_file_choice("good");
        const int beeps = headless_beeps();
        testing::internal::CaptureStderr();
        EXPECT_EQ(w16_GetOpenFileName(kOfn), 1);
        const std::string log = testing::internal::GetCapturedStderr();
        // The host's dialog itself refuses names of more than 12 characters,
        // with spaces or empty (with its alert sound); the others come back
        // from the emulation's own check.
        const bool host_refuses =
            std::strlen(bad) == 0 || std::strlen(bad) > 12 || std::strchr(bad, ' ') != nullptr;
        if (host_refuses)
            EXPECT_EQ(headless_beeps(), beeps + 1);
        else
            EXPECT_NE(log.find("COMMDLG: the chosen name is not a DOS 8.3 name; asking again\n"),
                      std::string::npos);
        EXPECT_EQ(c_text(kFile), "C:\\ZAN\\GOOD.SAV");
    }
    // A default extension that breaks the rule refuses every name without a dot.
    ofn(0, "s v");
    headless_push_file_choice("game");
    headless_push_file_choice("game.sav");
    testing::internal::CaptureStderr();
    EXPECT_EQ(w16_GetOpenFileName(kOfn), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(c_text(kFile), "C:\\ZAN\\GAME.SAV");
    EXPECT_EQ(headless_file_question_count(), 2 * 8 + 2);
}

TEST_F(FileDialogs, OpeningAFileThatMustExistAsksUntilOneDoes) {
    put_file("ZANOV2.SAV", "a saved game");
    ofn(0x1000);  // OFN_FILEMUSTEXIST
    headless_push_file_choice("zanov1");
    headless_push_file_choice("zanov2");
    testing::internal::CaptureStderr();
    EXPECT_EQ(w16_GetOpenFileName(kOfn), 1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("COMMDLG GetOpenFileName: the chosen file does not exist; asking again\n"),
              std::string::npos);
    EXPECT_EQ(c_text(kFile), "C:\\ZAN\\ZANOV2.SAV");
    EXPECT_EQ(headless_last_file_question().save, 0);
    // Without the flag a missing file is chosen as it is.
    ofn(0);
    headless_push_file_choice("zanov1");
    testing::internal::CaptureStderr();
    EXPECT_EQ(w16_GetOpenFileName(kOfn), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(c_text(kFile), "C:\\ZAN\\ZANOV1.SAV");
    // Saving does not look at OFN_FILEMUSTEXIST.
    ofn(0x1000);
    headless_push_file_choice("zanov4");
    testing::internal::CaptureStderr();
    EXPECT_EQ(w16_GetSaveFileName(kOfn), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(c_text(kFile), "C:\\ZAN\\ZANOV4.SAV");
}

TEST_F(FileDialogs, SavingOverAnExistingFileAsksFirst) {
    put_file("ZANOV2.SAV", "a saved game");
    ofn(0x0002);  // OFN_OVERWRITEPROMPT
    headless_push_file_choice("zanov2");
    headless_push_answer(1);  // "No": asked again, without a log line
    headless_push_file_choice("zanov2");
    headless_push_answer(0);  // "Yes"
    testing::internal::CaptureStderr();
    EXPECT_EQ(w16_GetSaveFileName(kOfn), 1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("asking again"), std::string::npos);
    EXPECT_EQ(headless_alert_count(), 2);
    EXPECT_STREQ(headless_last_alert().headline, "Save As");
    EXPECT_STREQ(headless_last_alert().body,
                 "ZANOV2.SAV already exists.\nDo you want to replace it?");
    EXPECT_EQ(c_text(kFile), "C:\\ZAN\\ZANOV2.SAV");
    EXPECT_EQ(headless_last_file_question().save, 1);
    // A new file, or no prompt asked for: no question.
    ofn(0x0002);
    headless_push_file_choice("zanov3");
    testing::internal::CaptureStderr();
    EXPECT_EQ(w16_GetSaveFileName(kOfn), 1);
    ofn(0);
    headless_push_file_choice("zanov2");
    EXPECT_EQ(w16_GetSaveFileName(kOfn), 1);
    // Opening does not look at OFN_OVERWRITEPROMPT.
    ofn(0x0002);
    headless_push_file_choice("zanov2");
    EXPECT_EQ(w16_GetOpenFileName(kOfn), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(headless_alert_count(), 2);
}

TEST_F(FileDialogs, CancellingGivesZeroWithoutAnError) {
    ofn(0);
    mem_wr32(kOfn, 71);
    EXPECT_EQ(w16_GetOpenFileName(kOfn), 0);
    EXPECT_EQ(w16_CommDlgExtendedError(), 1u);  // CDERR_STRUCTSIZE
    ofn(0);
    headless_push_file_choice(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(w16_GetOpenFileName(kOfn), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("COMMDLG GetOpenFileName: cancelled\n"),
              std::string::npos);
    EXPECT_EQ(w16_CommDlgExtendedError(), 0u);  // cleared by the call
    ofn(0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(w16_GetSaveFileName(kOfn), 0);  // nothing scripted: cancelled
    EXPECT_NE(testing::internal::GetCapturedStderr().find("COMMDLG GetSaveFileName: cancelled\n"),
              std::string::npos);
    EXPECT_EQ(mem_rd8(kFile), 0xCC);  // nothing written
}

TEST_F(FileDialogs, APathThatDoesNotFitIsRefused) {
    // C:\ZAN\SAVE1.SAV is 16 characters: 17 bytes with its NUL.
    ofn(0, "sav", "t", 10);
    headless_push_file_choice("save1");
    testing::internal::CaptureStderr();
    EXPECT_EQ(w16_GetSaveFileName(kOfn), 0);
    EXPECT_EQ(w16_CommDlgExtendedError(), 0x3003u);  // FNERR_BUFFERTOOSMALL
    EXPECT_EQ(mem_rd16(kFile), 17);                  // the size it needs
    EXPECT_EQ(mem_rd8(kFile + 2), 0xCC);
    ofn(0, "sav", "t", 1);
    headless_push_file_choice("save1");
    EXPECT_EQ(w16_GetSaveFileName(kOfn), 0);
    EXPECT_EQ(mem_rd8(kFile), 0xCC);  // not even room for the size
    ofn(0, "sav", "t", 17);
    mem_wr32(kOfn + 24, 0);  // no buffer
    headless_push_file_choice("save1");
    EXPECT_EQ(w16_GetSaveFileName(kOfn), 0);
    EXPECT_EQ(w16_CommDlgExtendedError(), 0x3003u);
    ofn(0, "sav", "t", 17, 9);  // just enough; the name alone does not fit its buffer
    headless_push_file_choice("save1");
    EXPECT_EQ(w16_GetSaveFileName(kOfn), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(c_text(kFile), "C:\\ZAN\\SAVE1.SAV");
    EXPECT_EQ(mem_rd8(kFileTitle), 0xCC);
    mem_wr32(kOfn + 32, 0);  // no name buffer at all
    headless_push_file_choice("save1");
    testing::internal::CaptureStderr();
    EXPECT_EQ(w16_GetSaveFileName(kOfn), 1);
    testing::internal::GetCapturedStderr();
}

TEST_F(FileDialogs, TheTitleAndDefaultExtensionReachTheHostCut) {
    const std::string long_title(200, 'T');
    ofn(0, "abcdef", long_title.c_str());
    headless_push_file_choice("x");
    testing::internal::CaptureStderr();
    EXPECT_EQ(w16_GetOpenFileName(kOfn), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(headless_last_file_question().title, std::string(127, 'T'));
    EXPECT_EQ(headless_last_file_question().default_ext, "abc");
    EXPECT_EQ(c_text(kFile), "C:\\ZAN\\X.ABC");
    ofn(0, nullptr, nullptr);
    headless_push_file_choice("x");
    testing::internal::CaptureStderr();
    EXPECT_EQ(w16_GetSaveFileName(kOfn), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(headless_last_file_question().title, "");
    EXPECT_EQ(headless_last_file_question().default_ext, "");
}

TEST_F(FileDialogs, HookAndTemplateDialogsStopTheProgram) {
    for (uint32_t flag : {0x20u, 0x40u, 0x80u}) {
        ofn(flag | 0x1000);
        HostStopped s = EXPECT_FAULT(w16_GetOpenFileName(kOfn), 8);
        EXPECT_EQ(s.text, "COMMDLG: hook or template dialogs are not supported");
        EXPECT_EQ(s.value, flag | 0x1000);
    }
    // The structure's size is checked first: a wrong one is refused, not stopped.
    ofn(0x20);
    mem_wr32(kOfn, 76);
    EXPECT_EQ(w16_GetSaveFileName(kOfn), 0);
    EXPECT_EQ(w16_CommDlgExtendedError(), 1u);
    EXPECT_EQ(headless_file_question_count(), 0);
}

// A scripted run (ZAN64_EVENTS) answers the game's save and open dialogs:
// the save replaces the file of that name without asking, an open of a
// missing file asks again and the next answer serves; no dialog is shown.
TEST_F(FileDialogs, AScriptedRunAnswersTheSaveAndTheOpenDialog) {
    put_file("ZANOV2.SAV", "a saved game");
    put_file("ZANOV5.SAV", "another");
    setenv("ZAN64_EVENTS", "100:file:zanov2;200:file:zanov4.sav;200:file:zanov5.sav", 1);
    host_install_pump_steps();
    pump();  // the first pump reads the script
    unsetenv("ZAN64_EVENTS");
    headless_set_screen(1920, 1200, 1, 60);
    ASSERT_EQ(hm_create_window(1, 640, 480, 0), 0);
    for (int step = 0; step < 25; ++step) {
        headless_advance_us(10'000);
        pump();
    }
    testing::internal::CaptureStderr();
    ofn(0x0002);  // OFN_OVERWRITEPROMPT
    EXPECT_EQ(w16_GetSaveFileName(kOfn), 1);
    EXPECT_EQ(c_text(kFile), "C:\\ZAN\\ZANOV2.SAV");
    ofn(0x1000);  // OFN_FILEMUSTEXIST
    EXPECT_EQ(w16_GetOpenFileName(kOfn), 1);
    EXPECT_EQ(c_text(kFile), "C:\\ZAN\\ZANOV5.SAV");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("zan64: scripted save dialog: ZANOV2\n"), std::string::npos) << log;
    EXPECT_NE(log.find("zan64: scripted open dialog: ZANOV4.SAV\n"
                       "COMMDLG GetOpenFileName: the chosen file does not exist; asking again\n"
                       "zan64: scripted open dialog: ZANOV5.SAV\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(headless_file_question_count(), 0);
    EXPECT_EQ(headless_alert_count(), 0);
    // With no answer left the dialog is asked: the headless one cancels.
    ofn(0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(w16_GetOpenFileName(kOfn), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(headless_file_question_count(), 1);
}

}  // namespace commdlg_test_cpp
