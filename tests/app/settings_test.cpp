// The settings file: where it lives, what a load keeps, what a save writes
// back (every line the program does not understand, byte for byte), the
// setters' rules, the atomic save and the settings hooks.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/app_hooks.h"
#include "app/app_settings.h"
#include "present/present_core.h"
#include "tests/app/app_test_util.h"
#include "tests/support/fifo_probe.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"
#include "tests/support/zan_test.h"

namespace settings_test_cpp {

// Loads, changes and saves settings files in a temporary folder, then compares the bytes on disk,
// the values read back and what was written to standard error. A load fixes the path that later
// saves write to, so the order is load, set, save. Failing saves are staged by replacing the
// rename that puts the new file in place. The tests of the file itself use the fixture's `cfg`;
// those of the hooks work on the program's shared g_cfg and g_chosen, and empty g_cfg again at
// their end.
class Settings : public ZanTest {
  protected:
    TempDir dir;
    SettingsFile cfg;
    // The replaced rename and the hooks' choices are shared by the whole process. Resetting them
    // here also covers a test that stopped at a failed ASSERT before its own clean-up; a null
    // brings back the real rename.
    void TearDown() override {
        mac_cfg_set_rename(nullptr);
        hooks_reset();
        ZanTest::TearDown();
    }
    // Loads text as the settings file and saves it again: the file afterwards.
    std::string round_trip(const std::string &text) {
        dir.write("zan64.cfg", text);
        mac_cfg_load(&cfg, dir.path().c_str());
        // Nothing is set between load and save, so a difference in the file comes from those two
        // alone. EXPECT is used because ASSERT cannot return from a function with a result.
        EXPECT_EQ(mac_cfg_save(&cfg), 0);
        return dir.read("zan64.cfg");
    }
    // A settings text of exactly the largest size a load reads: "a=1", then
    // comment lines of 1,024 bytes, then one line filling it up.
    static std::string text_of_the_largest_size() {
        // 2 + 1,021 + 1 = 1,024 bytes.
        const std::string line = "# " + std::string(1021, 'c') + "\n";
        std::string text = "a=1\n";
        while (text.size() + line.size() < static_cast<size_t>(kCfgFileMax)) text += line;
        // For the limit of 134,145 bytes the loop stops after 130 lines, at 4 + 130 * 1,024 =
        // 133,124 bytes; 1,020 letters and a line feed supply the remaining 1,021. The loop's
        // strict comparison leaves at least one byte, so the count here cannot fall below zero.
        text += std::string(kCfgFileMax - text.size() - 1, 'z') + "\n";
        return text;
    }
};

// The settings folder found with these three variables, or "(none)" when there is none; a null
// stands for a variable that is not set. The EnvVar objects must live until mac_user_root has read
// the environment, so they are named and not temporaries.
std::string root_of(const char *settings, const char *xdg, const char *home) {
    EnvVar a("ZAN64_SETTINGS_DIR", settings), b("XDG_CONFIG_HOME", xdg), c("HOME", home);
    char out[1024];
    return mac_user_root(out, sizeof out) == 0 ? out : "(none)";
}

TEST_F(Settings, SettingsFolderFollowsTheVariablesThenXdgThenHome) {
    EXPECT_EQ(root_of("/s/zan", "/x", "/h"), "/s/zan");
    EXPECT_EQ(root_of("relative/zan", "/x", "/h"), "/x/zan64");  // a relative value is ignored
    EXPECT_EQ(root_of(nullptr, "/x", "/h"), "/x/zan64");
    // A relative XDG_CONFIG_HOME is passed over in the same way, which leaves HOME.
    EXPECT_EQ(root_of(nullptr, "rel", "/h"), "/h/.config/zan64");
    EXPECT_EQ(root_of(nullptr, nullptr, "/h"), "/h/.config/zan64");
    // HOME is the last resort, so a relative one leaves no folder at all.
    EXPECT_EQ(root_of(nullptr, nullptr, "not/absolute"), "(none)");
}

TEST_F(Settings, InstallRootIsTheSettingsFolderWhenNamedElseXdgData) {
    // Set for the whole test, while the blocks below each hold their own values of the other two
    // variables.
    EnvVar h("HOME", "/h");
    char out[1024];
    {
        EnvVar a("ZAN64_SETTINGS_DIR", "/s"), b("XDG_DATA_HOME", "/d");
        ASSERT_EQ(mac_install_root(out, sizeof out), 0);
        // A named settings folder is used as it is, with no zan64 added, and goes before
        // XDG_DATA_HOME.
        EXPECT_STREQ(out, "/s");
    }
    {
        EnvVar a("ZAN64_SETTINGS_DIR", nullptr), b("XDG_DATA_HOME", "/d");
        ASSERT_EQ(mac_install_root(out, sizeof out), 0);
        EXPECT_STREQ(out, "/d/zan64");
    }
    {
        EnvVar a("ZAN64_SETTINGS_DIR", nullptr), b("XDG_DATA_HOME", nullptr);
        ASSERT_EQ(mac_install_root(out, sizeof out), 0);
        EXPECT_STREQ(out, "/h/.local/share/zan64");
        // The path has 21 characters. One that does not fit is refused and the buffer emptied,
        // never cut short to some other folder's name.
        EXPECT_EQ(mac_install_root(out, 10), -1);
        EXPECT_STREQ(out, "");
    }
}

// What a load and a save do to a file's text.
TEST_F(Settings, RoundTrips) {
    struct Case {
        const char *what;
        std::string in, out;
    };
    // \xC3 announces a two-byte character but a parenthesis follows, and \xFF and \xFE occur
    // nowhere in UTF-8.
    const std::string bad_utf8 = "name=caf\xC3(\n# comment \xFF\xFE\n";
    const std::string long_value = "windows_data=" + std::string(2000, 'p') + "\n";
    const std::string long_kept = "#" + std::string(3000, 'k') + "\n";
    // The byte-order mark stands in a literal of its own because a hex escape runs on through
    // every hex digit after it, and the `a` of a=1 is one. In the duplicate row, k=old, other=1,
    // k=new becomes k=new, other=1: the first line takes the later value and the last line goes.
    const Case cases[] = {
        {"comments, blank lines and bad names survive",
         "# zan64\n\nscale_mode=fit\nbad name=1\n=x\nno equals sign\n#a=b\n",
         "# zan64\n\nscale_mode=fit\nbad name=1\n=x\nno equals sign\n#a=b\n"},
        {"the byte-order mark and carriage returns are dropped",
         "\xEF\xBB\xBF"
         "a=1\r\nb=2\r\n",
         "a=1\nb=2\n"},
        {"a missing final line feed is added", "a=1", "a=1\n"},
        {"a duplicate keeps the later value at the first place", "k=old\nother=1\nk=new\n",
         "k=new\nother=1\n"},
        {"the value is everything after the first =", "k=a=b==\n", "k=a=b==\n"},
        {"invalid UTF-8 is kept byte for byte", bad_utf8, bad_utf8},
        {"a value longer than 1,039 bytes is kept", long_value, long_value},
        {"a kept line longer than 1,039 bytes is kept", long_kept, long_kept},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(round_trip(c.in), c.out);
    }
}

TEST_F(Settings, ValuesThatDoNotReadAsTextReadEmpty) {
    // Two limits are met from both sides: `d` has the longest readable value and `c` one byte
    // more, `e` is U+10FFFF, the last code point, and `f` starts with a byte that would lie beyond
    // it.
    dir.write("zan64.cfg", "a=caf\xC3\xA9\nb=\xC0\xAF\nc=" + std::string(1040, 'x') +
                               "\nd=" + std::string(1039, 'y') +
                               "\ne=\xF4\x8F\xBF\xBF\nf=\xF5\x80\x80\x80\n");
    mac_cfg_load(&cfg, dir.path().c_str());
    EXPECT_STREQ(mac_cfg_get(&cfg, "a"), "caf\xC3\xA9");
    EXPECT_STREQ(mac_cfg_get(&cfg, "b"), "");  // 0xC0 is no lead byte
    EXPECT_STREQ(mac_cfg_get(&cfg, "c"), "");  // 1,040 bytes
    EXPECT_EQ(std::string(mac_cfg_get(&cfg, "d")), std::string(1039, 'y'));
    EXPECT_STREQ(mac_cfg_get(&cfg, "e"), "\xF4\x8F\xBF\xBF");
    EXPECT_STREQ(mac_cfg_get(&cfg, "f"), "");
    // A name that is not in the file gives null, while one whose value cannot be read gives "", so
    // the two can be told apart.
    EXPECT_EQ(mac_cfg_get(&cfg, "g"), nullptr);
}

TEST_F(Settings, LinesBeyondTheSixtyFourthAreKept) {
    std::string text;
    for (int i = 0; i < 70; ++i) text += "key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    // Repeats a name from the start of the file, well after the 64th line.
    text += "key3=late\n# comment 71\n";
    dir.write("zan64.cfg", text);
    mac_cfg_load(&cfg, dir.path().c_str());
    EXPECT_STREQ(mac_cfg_get(&cfg, "key69"), "69");
    EXPECT_STREQ(mac_cfg_get(&cfg, "key3"), "late");
    // A new name is refused while 64 settings or more exist; known ones change.
    EXPECT_EQ(mac_cfg_set(&cfg, "fresh", "1"), -1);
    EXPECT_EQ(mac_cfg_set(&cfg, "key5", "five"), 0);
    ASSERT_EQ(mac_cfg_save(&cfg), 0);
    const std::string saved = dir.read("zan64.cfg");
    EXPECT_NE(saved.find("key5=five\n"), std::string::npos);
    // The comment now follows key69 directly: the late key3 line was merged into the first one and
    // left no line of its own.
    EXPECT_NE(saved.find("key69=69\n# comment 71\n"), std::string::npos);
    // The old value is gone. The = right after key3 keeps key30 to key39 from matching.
    EXPECT_EQ(saved.find("key3=3"), std::string::npos);
}

TEST_F(Settings, FileSizeLimit) {
    const std::string text = text_of_the_largest_size();
    ASSERT_EQ(text.size(), static_cast<size_t>(kCfgFileMax));
    dir.write("zan64.cfg", text);
    mac_cfg_load(&cfg, dir.path().c_str());
    EXPECT_STREQ(mac_cfg_get(&cfg, "a"), "1");
    ASSERT_EQ(mac_cfg_save(&cfg), 0);
    // The largest file comes back unchanged, so the limit is the same for reading and writing.
    EXPECT_EQ(dir.read("zan64.cfg"), text);

    // One byte over the limit.
    dir.write("zan64.cfg", text + "b");
    mac_cfg_load(&cfg, dir.path().c_str());
    // Nothing is taken from a file that is too large, not even the a=1 at its start.
    EXPECT_TRUE(cfg.entries.empty());
    // The path is set all the same, so that a later save has somewhere to write.
    EXPECT_EQ(cfg.path, dir.at("zan64.cfg"));
}

// A settings file the load cannot read is never written over: it is kept
// aside as zan64.cfg.bad (said once), the settings start afresh, and the
// first save writes a new zan64.cfg beside it. A name taken already is not
// written over either.
TEST_F(Settings, AFileThatCannotBeReadIsKeptAsideNotOverwritten) {
    const std::string oversized = "notes=mine\n# " + std::string(kCfgFileMax, 'n') + "\n";
    struct Case {
        const char *what;
        // Puts the unreadable thing in place of zan64.cfg.
        std::function<void()> make;
        const char *said;
    };
    const Case cases[] = {
        {"larger than a load reads", [&] { dir.write("zan64.cfg", oversized); },
         " is larger than the 134145 bytes a settings file may hold"},
        {"a folder", [&] { dir.mkdir("zan64.cfg/inside"); }, " is not a regular file"},
        {"unreadable",
         [&] {
             dir.write("zan64.cfg", "notes=mine\n");
             ASSERT_EQ(chmod(dir.at("zan64.cfg").c_str(), 0), 0);
         },
         " cannot be read (Permission denied)"},
        {"a named pipe", [&] { ASSERT_TRUE(make_fifo(dir.at("zan64.cfg"))); },
         " is not a regular file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both names are cleared before each case. A .bad left from the last one would send this
        // file to the next free name, and the message compared below would no longer fit.
        std::filesystem::remove_all(dir.at("zan64.cfg"));
        std::filesystem::remove_all(dir.at("zan64.cfg.bad"));
        c.make();
        testing::internal::CaptureStderr();
        // Opening a named pipe for reading normally waits for a writer, so a load that opened it
        // without care would hang the test.
        EXPECT_TRUE(returns_without_waiting(dir.at("zan64.cfg"), [&] {
            // Root may read a file whatever its mode; without giving up that right the unreadable
            // case would simply load.
            EXPECT_TRUE(
                as_unprivileged(dir.path(), [&] { mac_cfg_load(&cfg, dir.path().c_str()); }));
        }));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "zan64: the settings file " + dir.at("zan64.cfg") + c.said + "; it is kept as " +
                      dir.at("zan64.cfg.bad") + " and the settings start afresh.\n");
        EXPECT_TRUE(cfg.entries.empty());
        ASSERT_EQ(mac_cfg_set(&cfg, "k", "1"), 0);
        ASSERT_EQ(mac_cfg_save(&cfg), 0);
        // Only the new setting is there: nothing of the old file, such as notes=mine, was carried
        // over.
        EXPECT_EQ(dir.read("zan64.cfg"), "k=1\n");
        EXPECT_TRUE(dir.exists("zan64.cfg.bad"));
    }
    struct stat st;
    // What lies there now was left by the last row, the named pipe, so this check depends on the
    // order of the table. lstat looks at it without opening it.
    ASSERT_EQ(lstat(dir.at("zan64.cfg.bad").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe is kept as it was";
    // The oversized file again, with ".bad" taken: the next free name.
    dir.write("zan64.cfg", oversized);
    testing::internal::CaptureStderr();
    mac_cfg_load(&cfg, dir.path().c_str());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(dir.read("zan64.cfg.bad.1"), oversized);
    // The file was moved and not copied, and no new one appears before a save.
    EXPECT_FALSE(dir.exists("zan64.cfg"));
}

// When every name to keep it aside is taken, the file stays where it is and
// nothing is saved over it in this run.
TEST_F(Settings, AFileThatCannotBeKeptAsideIsNeverSavedOver) {
    const std::string oversized = "# " + std::string(kCfgFileMax, 'n') + "\n";
    dir.write("zan64.cfg", oversized);
    dir.write("zan64.cfg.bad", "older");
    // With zan64.cfg.bad itself this takes all ten names the load tries.
    for (int n = 1; n <= 9; ++n) dir.write("zan64.cfg.bad." + std::to_string(n), "older");
    testing::internal::CaptureStderr();
    mac_cfg_load(&cfg, dir.path().c_str());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot be kept aside (File exists); no settings are saved in this run"),
              std::string::npos)
        << said;
    // Settings can still be changed in memory for this run; it is the save that refuses.
    ASSERT_EQ(mac_cfg_set(&cfg, "k", "1"), 0);
    EXPECT_EQ(mac_cfg_save(&cfg), -1);
    EXPECT_EQ(dir.read("zan64.cfg"), oversized);
    EXPECT_EQ(dir.read("zan64.cfg.bad"), "older");
}

// A save never writes more than a load reads: a file of exactly the limit
// loads, and one setting more is not saved (said once); the file keeps what
// it held.
TEST_F(Settings, ASaveNeverWritesWhatTheLoadWouldNotRead) {
    const std::string text = text_of_the_largest_size();
    ASSERT_EQ(text.size(), static_cast<size_t>(kCfgFileMax));
    dir.write("zan64.cfg", text);
    mac_cfg_load(&cfg, dir.path().c_str());
    // Adds "b=2\n", four bytes: 134,145 + 4 = 134,149, the size named in the message below.
    ASSERT_EQ(mac_cfg_set(&cfg, "b", "2"), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(mac_cfg_save(&cfg), -1);
    // The second save fails as well but adds nothing to standard error.
    EXPECT_EQ(mac_cfg_save(&cfg), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "zan64: the settings cannot be saved to " + dir.at("zan64.cfg") +
                  ": they would take 134149 bytes, more than the 134145 a settings file may "
                  "hold\n");
    EXPECT_EQ(dir.read("zan64.cfg"), text);
    // Read into a fresh object, so the value comes from the file and not from memory.
    SettingsFile again;
    mac_cfg_load(&again, dir.path().c_str());
    EXPECT_STREQ(mac_cfg_get(&again, "a"), "1");
}

// Settings past 64 KiB (63 lines of the longest value, then one more setting)
// are all written, later saves keep working, and the file loads back whole.
TEST_F(Settings, LargeSettingsKeepSaving) {
    mac_cfg_load(&cfg, dir.path().c_str());
    const std::string value(kCfgValueMax, 'v');
    // Stops at 63 because a new name is refused once 64 settings exist; `z` below is the 64th.
    for (int i = 0; i < 63; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "k%02d", i);  // "k00=" + 1,039 bytes + "\n": 1,044
        ASSERT_EQ(mac_cfg_set(&cfg, name, value.c_str()), 0);
    }
    ASSERT_EQ(mac_cfg_set(&cfg, "z", "1"), 0);
    ASSERT_EQ(mac_cfg_save(&cfg), 0);
    // 63 * 1,044 + 4 = 65,776 bytes, just over 64 KiB; the 4 are "z=1\n".
    EXPECT_EQ(dir.read("zan64.cfg").size(), 63u * 1044u + 4u);
    // Changes a known name, which is allowed with all 64 places taken.
    ASSERT_EQ(mac_cfg_set(&cfg, "z", "2"), 0);
    ASSERT_EQ(mac_cfg_save(&cfg), 0);
    SettingsFile again;
    mac_cfg_load(&again, dir.path().c_str());
    EXPECT_EQ(mac_cfg_text(&again), mac_cfg_text(&cfg));
    EXPECT_STREQ(mac_cfg_get(&again, "z"), "2");
    EXPECT_EQ(std::string(mac_cfg_get(&again, "k62")), value);
}

// Declared ahead because its body stands further down, beside the test of an interrupted save.
int failing_rename(const char *, const char *);
// Sets errno as a real failure would, since the message takes its reason from there.
int read_only_rename(const char *, const char *) {
    errno = EROFS;
    return -1;
}

// A save that cannot write leaves the old file whole and says so on standard
// error once, however many saves fail after it; a success starts over.
TEST_F(Settings, ASaveThatCannotWriteSaysSoOnce) {
    struct Case {
        const char *what;
        std::string folder;
        // Null leaves the real rename in place; that row fails earlier, at the folder.
        CfgRenameFn rename;
        const char *reason;
    };
    // A plain file, so no folder can be created beneath it.
    dir.write("blocker", "a file where a folder should be");
    const Case cases[] = {
        {"read-only file system", dir.path(), read_only_rename, "Read-only file system"},
        {"the folder is a file", dir.at("blocker/zan64"), nullptr, "Not a directory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("zan64.cfg", "# mine\nk=old\n");
        mac_cfg_load(&cfg, c.folder.c_str());
        // Set by hand so that the save aims at this folder whatever the load made of it.
        cfg.path = c.folder + "/zan64.cfg";
        ASSERT_EQ(mac_cfg_set(&cfg, "k", "new"), 0);
        mac_cfg_set_rename(c.rename);
        testing::internal::CaptureStderr();
        EXPECT_EQ(mac_cfg_save(&cfg), -1);
        EXPECT_EQ(mac_cfg_save(&cfg), -1);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said,
                  "zan64: the settings cannot be saved to " + cfg.path + ": " + c.reason + "\n");
        EXPECT_EQ(dir.read("zan64.cfg"), "# mine\nk=old\n");
        // A failed save clears away its temporary file, which would otherwise stay beside the
        // settings.
        EXPECT_FALSE(dir.exists("zan64.cfg.tmp"));
        // Once a save succeeds, the next failure is told again.
        mac_cfg_set_rename(nullptr);
        // The second row's folder can never be written, so the save that succeeds goes to the
        // temporary folder instead.
        cfg.path = dir.at("zan64.cfg");
        ASSERT_EQ(mac_cfg_save(&cfg), 0);
        EXPECT_EQ(dir.read("zan64.cfg"), mac_cfg_text(&cfg));
        testing::internal::CaptureStderr();
        mac_cfg_set_rename(failing_rename);
        EXPECT_EQ(mac_cfg_save(&cfg), -1);
        // failing_rename sets no errno, so the reason is not fixed; that something is said again
        // is what counts.
        EXPECT_NE(testing::internal::GetCapturedStderr(), "");
        mac_cfg_set_rename(nullptr);
        // Ends the row with a success, so that the next row's first failure is reported anew.
        ASSERT_EQ(mac_cfg_save(&cfg), 0);
    }
}

TEST_F(Settings, NothingIsAddedForTheTextAfterTheLastLineFeed) {
    // The nothing after the last line feed is not a line. Counting it as one would make the file
    // grow by a blank line with each save.
    EXPECT_EQ(round_trip("a=1\n\n"), "a=1\n\n");
    EXPECT_EQ(round_trip("\n"), "\n");
}

TEST_F(Settings, SetRules) {
    mac_cfg_load(&cfg, dir.path().c_str());
    EXPECT_EQ(mac_cfg_set(&cfg, "", "1"), -1);
    // 31 characters are the most a name may have.
    EXPECT_EQ(mac_cfg_set(&cfg, std::string(32, 'n').c_str(), "1"), -1);
    EXPECT_EQ(mac_cfg_set(&cfg, std::string(31, 'n').c_str(), "1"), 0);
    EXPECT_EQ(mac_cfg_set(&cfg, "a-b", "1"), -1);
    EXPECT_EQ(mac_cfg_set(&cfg, "a.b_C9", "1"), 0);
    // A line feed would turn the rest of the value into a line of its own at the next load, and a
    // carriage return is lost at the end of a line.
    EXPECT_EQ(mac_cfg_set(&cfg, "k", "line\nfeed"), -1);
    EXPECT_EQ(mac_cfg_set(&cfg, "k", "carriage\rreturn"), -1);
    EXPECT_EQ(mac_cfg_set(&cfg, "k", std::string(1040, 'v').c_str()), -1);
    // The refused calls left no entry behind, not even an empty one.
    EXPECT_EQ(mac_cfg_get(&cfg, "k"), nullptr);
    EXPECT_EQ(mac_cfg_set(&cfg, "k", std::string(1039, 'v').c_str()), 0);
    // An empty value is still a value: the name stays, and only mac_cfg_unset removes it.
    EXPECT_EQ(mac_cfg_set(&cfg, "k", ""), 0);
    EXPECT_STREQ(mac_cfg_get(&cfg, "k"), "");
}

TEST_F(Settings, FlagsUnsetAndAspect) {
    dir.write("zan64.cfg", "f1=1\nf0=0\nfx=yes\naspect=1\nz=1\naspect_320x200=0\nz=2\n");
    mac_cfg_load(&cfg, dir.path().c_str());
    EXPECT_EQ(mac_cfg_flag(&cfg, "f1"), 1);
    EXPECT_EQ(mac_cfg_flag(&cfg, "f0"), 0);
    // Anything but 0 or 1 reads as -1, the same as a name that is missing, so the caller's default
    // applies.
    EXPECT_EQ(mac_cfg_flag(&cfg, "fx"), -1);
    EXPECT_EQ(mac_cfg_flag(&cfg, "missing"), -1);
    // A flag is stored as 0 or 1, so the 7 becomes 1.
    mac_cfg_set_flag(&cfg, "fx", 7);
    EXPECT_STREQ(mac_cfg_get(&cfg, "fx"), "1");
    mac_cfg_set_aspect(&cfg, -1);  // the older keys go even without a choice
    EXPECT_EQ(mac_cfg_get(&cfg, "aspect"), nullptr);
    EXPECT_EQ(mac_cfg_get(&cfg, "aspect_320x200"), nullptr);
    EXPECT_EQ(mac_cfg_get(&cfg, "aspect_4_3"), nullptr);
    mac_cfg_set_aspect(&cfg, 0);
    // -1 means no choice was made, so no key is written for it.
    mac_cfg_set_aspect_play(&cfg, -1);
    EXPECT_STREQ(mac_cfg_get(&cfg, "aspect_4_3"), "0");
    EXPECT_EQ(mac_cfg_get(&cfg, "aspect_play_4_3"), nullptr);
    // The two z lines became one entry at the load, so the first call removes both and the second
    // finds nothing.
    EXPECT_EQ(mac_cfg_unset(&cfg, "z"), 1);
    EXPECT_EQ(mac_cfg_unset(&cfg, "z"), 0);
}

TEST_F(Settings, NoFolderMeansNothingIsEverWritten) {
    mac_cfg_load(&cfg, "");
    EXPECT_TRUE(cfg.path.empty());
    EXPECT_EQ(mac_cfg_save(&cfg), -1);
    // A folder name too long for a path counts as no folder; it is not shortened.
    mac_cfg_load(&cfg, ("/" + std::string(1040, 'x')).c_str());
    EXPECT_TRUE(cfg.path.empty());
}

TEST_F(Settings, SaveCreatesTheFolderAndItsParents) {
    mac_cfg_load(&cfg, dir.at("a/b/zan64").c_str());
    ASSERT_EQ(mac_cfg_set(&cfg, "k", "v"), 0);
    ASSERT_EQ(mac_cfg_save(&cfg), 0);
    EXPECT_EQ(dir.read("a/b/zan64/zan64.cfg"), "k=v\n");
}

// Counts the renames made through counting_rename. A successful save makes one, so it counts
// saves.
int g_renames = 0;
int failing_rename(const char *, const char *) {
    return -1;
}
// Does the real rename after counting, so the saved file still arrives.
int counting_rename(const char *from, const char *to) {
    ++g_renames;
    return ::rename(from, to);
}

TEST_F(Settings, AnInterruptedSaveLeavesTheOldFile) {
    dir.write("zan64.cfg", "# mine\nk=old\n");
    mac_cfg_load(&cfg, dir.path().c_str());
    ASSERT_EQ(mac_cfg_set(&cfg, "k", "new"), 0);
    mac_cfg_set_rename(failing_rename);
    EXPECT_EQ(mac_cfg_save(&cfg), -1);
    EXPECT_EQ(dir.read("zan64.cfg"), "# mine\nk=old\n");
    EXPECT_FALSE(dir.exists("zan64.cfg.tmp"));
    mac_cfg_set_rename(nullptr);
    // The failed save kept the change in memory, so trying again writes it.
    EXPECT_EQ(mac_cfg_save(&cfg), 0);
    EXPECT_EQ(dir.read("zan64.cfg"), "# mine\nk=new\n");
}

TEST_F(Settings, ASaveNeverWritesThroughALinkedTemporaryFile) {
    dir.write("target", "untouched");
    // Occupies the name the save uses for its temporary file. Opening it through the link would
    // overwrite the target, so the save has to fail instead.
    ASSERT_EQ(symlink(dir.at("target").c_str(), dir.at("zan64.cfg.tmp").c_str()), 0);
    mac_cfg_load(&cfg, dir.path().c_str());
    ASSERT_EQ(mac_cfg_set(&cfg, "k", "v"), 0);
    EXPECT_EQ(mac_cfg_save(&cfg), -1);
    EXPECT_EQ(dir.read("target"), "untouched");
}

TEST_F(Settings, SaveSettingsWritesTheChoicesOfTheRun) {
    dir.write("zan64.cfg", "# kept\naspect=1\naspect_320x200=1\nmap_zoom=2\n");
    mac_cfg_load(&g_cfg, dir.path().c_str());
    // The file's scale_mode and filter come from here, but aspect_4_3=0 follows g_chosen.aspect
    // and not the 3 given here.
    present_set_options(1, 1, 3);
    g_chosen.aspect = 0;
    g_chosen.crt = 1;
    g_chosen.profile = 1;
    g_chosen.zoom = -2;
    save_settings();
    // map_zoom keeps its place with its new value, the two older aspect keys are gone, and the new
    // names are added at the end in the order they are set.
    EXPECT_EQ(dir.read("zan64.cfg"),
              "# kept\nmap_zoom=-2\nscale_mode=fit\nfilter=sharp\naspect_4_3=0\n"
              "crt_scanlines=1\nfullscreen=0\ngraphics=dos\n");
    // The presentation's options are shared by the process, so they are set back for the tests
    // that follow.
    present_set_options(0, 0, 0);
    g_cfg = SettingsFile{};
}

TEST_F(Settings, HooksRecordAndSave) {
    mac_cfg_load(&g_cfg, dir.path().c_str());
    // Any choice but 0 is meant as on: the 5 is handed back, and later stored, as 1.
    EXPECT_EQ(crt_chosen(5), 1);
    EXPECT_EQ(windowless_chosen(0), 0);
    EXPECT_FALSE(dir.exists("zan64.cfg"));  // recorded, not saved
    // This hook does write, and takes the choices recorded before it along into g_cfg, as the next
    // lines show.
    wheel_chosen(0);
    EXPECT_EQ(mac_cfg_flag(&g_cfg, "wheel_zoom"), 0);
    EXPECT_EQ(mac_cfg_flag(&g_cfg, "crt_scanlines"), 1);
    EXPECT_EQ(mac_cfg_flag(&g_cfg, "windowless"), 0);
    zoom_chosen(7);  // not a level: recorded, not written
    EXPECT_EQ(mac_cfg_get(&g_cfg, "map_zoom"), nullptr);
    EXPECT_EQ(dos_present(), 0);
    // dos_present answers from this field alone; no DOS files are put in place here.
    g_chosen.dos_located = 1;
    EXPECT_EQ(dos_present(), 1);
    g_cfg = SettingsFile{};
}

TEST_F(Settings, LayoutSavedWritesOnlyWhenTheSizeChanges) {
    mac_cfg_load(&g_cfg, dir.path().c_str());
    // The counter belongs to the whole file, so it starts again from zero here.
    g_renames = 0;
    mac_cfg_set_rename(counting_rename);
    layout_saved(800, 600);
    layout_saved(800, 600);
    // The second call with the same size made no save.
    EXPECT_EQ(g_renames, 1);
    layout_saved(1024, 768);
    EXPECT_EQ(g_renames, 2);
    EXPECT_EQ(dir.read("zan64.cfg"), "layout_screen=1024x768\n");
    g_cfg = SettingsFile{};
}

}  // namespace settings_test_cpp
