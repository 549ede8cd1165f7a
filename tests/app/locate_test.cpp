// Locating the Windows files: the order of the places looked at, the checks
// of a folder and of its pinned zan.exe, and the paths a user may give. The
// test build pins the synthetic zan.exe's digest.
#include <unistd.h>

#include <cstring>
#include <string>

#include "app/app_locate.h"
#include "platform/headless/headless.h"
#include "platform/host/host_backend.h"
#include "tests/app/app_test_util.h"
#include "tests/support/oracle.h"
#include "tests/support/zan_test.h"

namespace locate_test_cpp {

// Runs the search for the game's folder, and the checks beneath it, against a temporary tree in
// which `prog` stands for the program's folder and `user` for the install and settings folder. A
// test lays out files, then calls locate() or goes straight to exe_ok, check_dir, use_path or
// read_file, and looks at the return code, the folder found or the message. The settings in `cfg`
// last through a test, so a later locate() sees what an earlier one remembered. Answers to the
// panel and the box have to be queued in the headless backend before the call that asks.
class Locate : public ZanTest {
  protected:
    TempDir dir;
    ProgramPlaces places{};
    GameLocation loc{};
    SettingsFile cfg;
    char message[2048] = "";

    // Only `prog` is created. `user` is just a name at this point, so `cfg` starts from a folder
    // without a settings file, and whatever a test later finds under `user` was put there by the
    // code under test.
    void SetUp() override {
        ZanTest::SetUp();
        dir.mkdir("prog");
        std::snprintf(places.exe_dir, sizeof places.exe_dir, "%s", dir.at("prog").c_str());
        std::snprintf(places.install_dir, sizeof places.install_dir, "%s", dir.at("user").c_str());
        mac_cfg_load(&cfg, dir.at("user").c_str());
    }
    void TearDown() override {
        mac_found_free(&loc);
        ZanTest::TearDown();
    }
    // An empty data option stands for none given, which sends mac_locate on to the places beside
    // the program, the remembered folder and the question. A non-empty one is taken at once.
    int locate(const char *data_option = "") {
        return mac_locate(data_option, "", &places, &cfg, &loc, message, sizeof message);
    }
    // The path with its links resolved, or "" when it does not exist. Expected texts use this
    // where the code reports a resolved folder and dir.at() where it repeats the path as given;
    // the two differ when the temporary folder is itself reached through a link.
    std::string real(const std::string &rel) const {
        char out[4096];
        return realpath(dir.at(rel).c_str(), out) ? out : "";
    }
};

TEST_F(Locate, ExeOkIsTheSizeAndThePinnedDigest) {
    std::string exe = game_exe_bytes();
    // Stays valid through the edit below, since changing one character does not move the string's
    // bytes.
    const auto *b = reinterpret_cast<const uint8_t *>(exe.data());
    // The last argument picks the edition: 0 checks the Windows program, 1 the DOS one.
    EXPECT_EQ(exe_ok(b, exe.size(), 0), 1);
    EXPECT_EQ(exe_ok(b, exe.size() - 1, 0), 0);
    // One bit changes and the size stays right, so only the digest can refuse it.
    exe[400000] ^= 1;
    EXPECT_EQ(exe_ok(reinterpret_cast<const uint8_t *>(exe.data()), exe.size(), 0), 0);
    // The test build pins no DOS digest: the DOS size alone decides.
    EXPECT_EQ(exe_ok(b, kDosExeBytes, 1), 1);
    EXPECT_EQ(exe_ok(b, kDosExeBytes + 1, 1), 0);
}

TEST_F(Locate, CheckDirMessages) {
    put_game(dir, "good");
    dir.write("good-upper/ZAN.EXE", game_exe_bytes());
    // Spelt ZanWin here while the refusal says ZANWIN: the match on the original folder's name
    // ignores case.
    put_game(dir, "old/original/ZanWin");
    dir.write("empty/readme.txt", "");
    // One byte short, so the size is wrong.
    dir.write("short/zan.exe", game_exe_bytes().substr(1));
    std::string other = game_exe_bytes();
    // Right size with one bit changed, so the digest is what differs.
    other[12345] ^= 0x40;
    dir.write("other/zan.exe", other);
    // The right name on a folder instead of a file must count as no zan.exe at all.
    dir.mkdir("folder-named-exe/zan.exe");
    // A link to itself, which makes opening it fail with an error other than "does not exist".
    ASSERT_EQ(symlink("loop", dir.at("loop").c_str()), 0);
    struct Case {
        std::string folder;
        std::string message;  // empty: accepted
    };
    // Failures met before the folder is resolved name it as typed, hence dir.at(); the later ones
    // name the resolved folder, hence real().
    const Case cases[] = {
        {dir.at("good"), ""},
        {dir.at("good-upper"), ""},
        {dir.at("missing"), "The folder " + dir.at("missing") + " does not exist."},
        {dir.at("empty/readme.txt"),
         "The folder " + dir.at("empty/readme.txt") + " does not exist."},
        {dir.at("loop"),
         "The folder " + dir.at("loop") + " cannot be opened (Too many levels of symbolic links)."},
        {dir.at("old/original/ZanWin"),
         "The folder " + real("old/original/ZanWin") +
             " is refused: zan64 never runs in the original game directory (original/ZANWIN)."},
        {dir.at("empty"),
         "The folder " + real("empty") + " holds no zan.exe of Zanovia for Windows."},
        {dir.at("folder-named-exe"),
         "The folder " + real("folder-named-exe") + " holds no zan.exe of Zanovia for Windows."},
        {dir.at("short"), real("short") + "/zan.exe is not the pinned version (its size or "
                                          "SHA-256 differs)."},
        {dir.at("other"), real("other") + "/zan.exe is not the pinned version (its size or "
                                          "SHA-256 differs)."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        // Cleared so that an accepted folder is seen to leave the message empty, with no text left
        // from the case before.
        message[0] = 0;
        EXPECT_EQ(check_dir(c.folder.c_str(), 0, message, sizeof message),
                  c.message.empty() ? 0 : -1);
        EXPECT_EQ(message, c.message);
    }
}

TEST_F(Locate, TheDataOptionIsTakenAsTyped) {
    // Nothing of this name exists, yet the call succeeds: the option's folder is neither checked
    // nor made absolute at this stage.
    ASSERT_EQ(locate("relative/not/checked"), 0);
    EXPECT_STREQ(loc.data_dir, "relative/not/checked");
}

TEST_F(Locate, AZipBesideTheProgramWinsOverAFolder) {
    ZAN_REQUIRE_PROGRAM("zip", "zip");
    put_game(dir, "src");
    // The name differs from Zan-Win.zip in the case of its ending and must still be found.
    infozip_archive(dir.at("src"), dir.at("prog/Zan-Win.ZIP"), {"-r", "."});
    put_game(dir, "prog/ZanWin");
    ASSERT_EQ(locate(), 0) << message;
    // The folder under `user` shows that the archive was unpacked into the install folder; had the
    // plain folder won, this would be prog/ZanWin.
    EXPECT_EQ(std::string(loc.data_dir), dir.at("user/ZanWin"));
    EXPECT_TRUE(dir.exists("user/ZanWin/zan.exe"));
}

TEST_F(Locate, AFolderOrAnExeBesideTheProgram) {
    // An unusual mix of case still matches, and the result keeps the spelling found on disk.
    put_game(dir, "prog/zanWIN");
    ASSERT_EQ(locate(), 0) << message;
    EXPECT_EQ(std::string(loc.data_dir), dir.at("prog/zanWIN"));

    TempDir other;
    // Moves the program to a second tree whose zan.exe lies directly beside it, with no ZanWin
    // folder; the program's own folder is then the answer.
    std::snprintf(places.exe_dir, sizeof places.exe_dir, "%s", other.path().c_str());
    put_game(other, ".");
    ASSERT_EQ(locate(), 0) << message;
    EXPECT_EQ(std::string(loc.data_dir), other.path());
}

TEST_F(Locate, AFolderBesideTheProgramMustHoldThePinnedExe) {
    dir.write("prog/ZanWin/zan.exe", "too short");
    // A folder of the right name with a wrong zan.exe ends the search with its own message. It is
    // not passed over in favour of the question, unlike a remembered folder that fails.
    EXPECT_EQ(locate(), -1);
    EXPECT_EQ(
        std::string(message),
        real("prog/ZanWin") + "/zan.exe is not the pinned version (its size or SHA-256 differs).");
}

TEST_F(Locate, AnExeBesideTheProgramInTheOriginalFolderIsRefused) {
    put_game(dir, "old/original/ZANWIN");
    std::snprintf(places.exe_dir, sizeof places.exe_dir, "%s",
                  dir.at("old/original/ZANWIN").c_str());
    // The ban on the original folder also holds when the program itself was started from there.
    EXPECT_EQ(locate(), -1);
    EXPECT_NE(std::string(message).find("is refused: zan64 never runs in the original game"),
              std::string::npos);
}

TEST_F(Locate, TheRememberedFolderIsUsedWhenValidAndSkippedSilentlyOtherwise) {
    put_game(dir, "games/Zanovia");
    // The setting may name zan.exe itself; the folder holding it, resolved, becomes the data
    // folder.
    ASSERT_EQ(mac_cfg_set(&cfg, "windows_data", dir.at("games/Zanovia/zan.exe").c_str()), 0);
    ASSERT_EQ(locate(), 0) << message;
    EXPECT_EQ(std::string(loc.data_dir), real("games/Zanovia"));

    // A remembered folder that is gone is skipped without a word: the player
    // is asked (here without a panel to answer with).
    ASSERT_EQ(mac_cfg_set(&cfg, "windows_data", dir.at("gone").c_str()), 0);
    EXPECT_EQ(locate(), -1);
    EXPECT_EQ(std::string(message),
              "Zanovia for Windows was not found, and no location was chosen.");
    // Shows that the panel really was opened, so the failure came from the missing answer and not
    // from the remembered path.
    EXPECT_EQ(headless_last_pick_message(),
              "Zanovia for Windows: choose its folder, zan.exe or a ZIP file");
}

// The question for the Windows files: a refused choice shows its message and
// asks again, a cancelled panel ends it as the question's Cancel does, and
// the game's zan.exe chosen in the panel locates its folder and is
// remembered at once; Cancel ends it.
TEST_F(Locate, TheQuestionAsksUntilAUsableChoiceOrCancel) {
    put_game(dir, "games/Zanovia");
    dir.write("notes.txt", "x");
    const std::string asked =
        "box (informational) \"Zanovia 64bit\": Zanovia for Windows was not found.\n\nzan64 "
        "looks beside the zan64 program for ZanWin.zip, Zan-Win.zip or Zan_Win.zip, or a ZanWin "
        "folder.\n\nChoose the game's folder, its zan.exe, or a ZIP file of the game. -> OK\n";
    const std::string refused = "box (warning) \"Zanovia 64bit\": " + dir.at("notes.txt") +
                                " is not a folder, zan.exe or a ZIP file of Zanovia for "
                                "Windows. -> OK\n";
    const std::string panel =
        "panel \"Zanovia for Windows: choose its folder, zan.exe or a ZIP file\" -> ";
    // Answers are used up in order: the first round gets notes.txt and is refused, the second gets
    // a null, which is the panel's Cancel.
    headless_push_pick(dir.at("notes.txt").c_str());
    headless_push_pick(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(locate(), -1);
    EXPECT_EQ(std::string(message),
              "Zanovia for Windows was not found, and no location was chosen.");
    // After the refusal the whole question returns, box and panel both, not the panel alone.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              asked + panel + dir.at("notes.txt") + "\n" + refused + asked + panel + "Cancel\n");

    headless_push_pick(dir.at("games/Zanovia/zan.exe").c_str());
    testing::internal::CaptureStderr();
    ASSERT_EQ(locate(), 0) << message;
    const std::string err = testing::internal::GetCapturedStderr();
    // (The optional DOS edition and sounds are asked for after it.)
    const std::string want = asked + panel + dir.at("games/Zanovia/zan.exe") + "\n";
    EXPECT_EQ(err.substr(0, want.size()), want);
    EXPECT_EQ(std::string(loc.data_dir), real("games/Zanovia"));
    // Remembered exactly as picked, down to zan.exe, while data_dir holds the resolved folder.
    EXPECT_STREQ(mac_cfg_get(&cfg, "windows_data"), dir.at("games/Zanovia/zan.exe").c_str());
    // Already on disk when the search returns, with no save made by the test.
    EXPECT_EQ(dir.read("user/zan64.cfg"), "windows_data=" + dir.at("games/Zanovia/zan.exe") + "\n");

    // Without this the remembered folder would be used and nothing asked.
    mac_cfg_unset(&cfg, "windows_data");
    headless_push_answer(1);  // Cancel
    EXPECT_EQ(locate(), -1);
    EXPECT_EQ(std::string(message),
              "Zanovia for Windows was not found, and no location was chosen.");
    EXPECT_EQ(headless_last_alert().style, AlertStyle::Informational);
    EXPECT_EQ(headless_last_alert().button_count, 2);
}

TEST_F(Locate, UsePathTakesAFolderTheExeOrAnArchive) {
    put_game(dir, "a b/Game");
    dir.write("notes.txt", "x");
    struct Case {
        std::string path;
        int rc;
        std::string want;  // the data folder, or the message
    };
    const Case cases[] = {
        {dir.at("a b/Game"), 0, real("a b/Game")},
        {dir.at("a b/Game/zan.exe"), 0, real("a b/Game")},
        {dir.at("notes.txt"), -1,
         dir.at("notes.txt") + " is not a folder, zan.exe or a ZIP file of Zanovia for Windows."},
        {dir.at("nothing"), -1,
         dir.at("nothing") + " is not a folder, zan.exe or a ZIP file of Zanovia for Windows."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // Emptied so that a folder accepted in the case before cannot pass for this one's result.
        loc = GameLocation{};
        message[0] = 0;
        ASSERT_EQ(use_path(c.path.c_str(), 0, &places, &loc, message, sizeof message), c.rc);
        EXPECT_EQ(std::string(c.rc == 0 ? loc.data_dir : message), c.want);
    }
}

TEST_F(Locate, ReadFileLimits) {
    dir.write("f", "12345");
    uint8_t *bytes = nullptr;
    size_t n = 0;
    // The limit is inclusive: five bytes fit a limit of 5, and the caller frees them.
    ASSERT_EQ(read_file(dir.at("f").c_str(), 5, &bytes, &n), 0);
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(bytes[5], 0);  // one byte more, zeroed
    std::free(bytes);
    // A file over the limit gives -2 and one that cannot be opened -1, so a caller can tell them
    // apart.
    EXPECT_EQ(read_file(dir.at("f").c_str(), 4, &bytes, &n), -2);
    EXPECT_EQ(read_file(dir.at("none").c_str(), 4, &bytes, &n), -1);
    // `bytes` still held the freed pointer before the failing calls; null shows that a failure
    // resets it, so freeing it again would do no harm.
    EXPECT_EQ(bytes, nullptr);
}

}  // namespace locate_test_cpp
