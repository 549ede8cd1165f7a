// The single-instance lock, the owner file, a second start's boxes and the
// raise request over the settings folder's socket.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/app_instance.h"
#include "platform/headless/headless.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_input.h"
#include "tests/support/fifo_probe.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zan_test.h"

namespace instance_test_cpp {

// The raise hook is a plain function, so its count lives outside the fixture. SetUp zeroes it,
// which lets each test expect an exact number of raises.
int g_raised = 0;
void count_raise() {
    ++g_raised;
}

class Instance : public ZanTest {
  protected:
    TempDir dir;
    std::string settings;
    void SetUp() override {
        ZanTest::SetUp();
        // Only the path is set here. The first test takes the lock without any mkdir and still
        // expects the lock file, so a start has to cope with a settings folder nobody prepared.
        settings = dir.at("settings");
        g_raised = 0;
        si_set_raise_hook(count_raise);
    }
    void TearDown() override {
        // The lock is held in process-wide state (g_si_fd), so a test that ended holding it would
        // pass it on to the next one. This also runs after tests that never got a lock or released
        // it themselves.
        si_release();
        si_set_raise_hook(nullptr);
        ZanTest::TearDown();
    }
    std::string pid_line() const { return std::to_string(static_cast<long>(getpid())) + "\n"; }
};

TEST_F(Instance, FirstStartHoldsTheLockAndDescribesItself) {
    ASSERT_EQ(si_take_lock(settings.c_str(), "/opt/zan64/bin/zan64"), 0);
    EXPECT_GE(g_si_fd, 0);
    EXPECT_TRUE(dir.exists("settings/zan64.lock"));
    // Four lines: process id, program path, then message and caption, both empty until
    // si_owner_complete fills them in.
    EXPECT_EQ(dir.read("settings/zan64.owner"), pid_line() + "/opt/zan64/bin/zan64\n\n\n");
    EXPECT_EQ(dir.read("settings/zan64.lock"), "");  // never written
    // \xE9 is a single byte above ASCII and must reach the file unchanged. It is converted only
    // when a second start shows the text, see SecondStartBoxes.
    si_owner_complete(settings.c_str(), "/opt/zan64/bin/zan64", "Already open \xE9", "Caption");
    EXPECT_EQ(dir.read("settings/zan64.owner"),
              pid_line() + "/opt/zan64/bin/zan64\nAlready open \xE9\nCaption\n");
}

TEST_F(Instance, ASecondLockIsRefusedWhileTheFirstIsHeld) {
    ASSERT_EQ(si_take_lock(settings.c_str(), "/a"), 0);
    const int first = g_si_fd;
    // Both attempts come from one process, so the refusal may not depend on the holder being
    // another process. The refused attempt must also leave g_si_fd alone, or si_release could no
    // longer free the first lock.
    EXPECT_EQ(si_take_lock(settings.c_str(), "/a"), 1);
    EXPECT_EQ(g_si_fd, first);
    si_release();
    EXPECT_EQ(si_take_lock(settings.c_str(), "/a"), 0);
}

TEST_F(Instance, NoFolderOrNoLockFileMeansRunningUnprotected) {
    // A result of 0 means the start may go on, not that a lock is held. Only g_si_fd tells the two
    // apart: -1 here, 0 or more when locked.
    EXPECT_EQ(si_take_lock("", "/a"), 0);
    EXPECT_EQ(g_si_fd, -1);
    dir.write("file", "x");  // a settings "folder" that is a file
    EXPECT_EQ(si_take_lock(dir.at("file").c_str(), "/a"), 0);
    EXPECT_EQ(g_si_fd, -1);
}

TEST_F(Instance, TheOwnerFileIsNotCompletedWithoutTheLock) {
    dir.write("settings/zan64.owner", "1\n/a\n\n\n");
    // No lock was taken in this test, so the file describes some other copy and must stay byte for
    // byte as it was.
    si_owner_complete(settings.c_str(), "/a", "m", "c");
    EXPECT_EQ(dir.read("settings/zan64.owner"), "1\n/a\n\n\n");
}

TEST_F(Instance, RaiseRequestsReachTheFirstCopy) {
    ASSERT_EQ(si_take_lock(settings.c_str(), "/a"), 0);
    ASSERT_GE(si_raise_fd(), 0);
    struct stat st;
    ASSERT_EQ(lstat(dir.at("settings/zan64.sock").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // The mask 077 covers the group and other permission bits; all six have to be clear.
    EXPECT_EQ(st.st_mode & 077, 0u);  // only the user may connect
    EXPECT_EQ(si_serve(), 0);
    // Asker and server share this thread, so si_ask_raise must return without waiting for an
    // answer. Both requests queue up, and the one si_serve call below takes both and returns 2.
    EXPECT_EQ(si_ask_raise(settings.c_str()), 0);
    EXPECT_EQ(si_ask_raise(settings.c_str()), 0);
    EXPECT_EQ(si_serve(), 2);
    EXPECT_EQ(g_raised, 2);
    EXPECT_EQ(si_serve(), 0);
}

// Once the window exists the event pump serves the socket (it looks every
// few milliseconds, not at every pump), and a request brings the
// application to the front.
TEST_F(Instance, ThePumpServesRaiseRequestsOnceWatched) {
    ASSERT_EQ(si_take_lock(settings.c_str(), "/a"), 0);
    si_watch();
    pump();
    EXPECT_EQ(headless_activations(), 0);
    EXPECT_EQ(si_ask_raise(settings.c_str()), 0);
    // The first pump after the request may fall between two looks at the socket, so one pump()
    // would not be enough. Up to 200 pumps with at least 1 ms between them leave ample time, and
    // the loop ends at the first activation.
    constexpr int kPumpsAMillisecondApart = 200;
    for (int i = 0; i < kPumpsAMillisecondApart && headless_activations() == 0; ++i) {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(headless_activations(), 1);
    EXPECT_EQ(si_serve(), 0) << "answered already";
}

TEST_F(Instance, NobodyListensAfterTheFirstCopyEnded) {
    ASSERT_EQ(si_take_lock(settings.c_str(), "/a"), 0);
    si_release();  // the socket file stays behind, as after a crash
    // The file still exists, but nothing listens on it, so the request fails at once instead of
    // being queued for a later copy.
    EXPECT_EQ(si_ask_raise(settings.c_str()), -1);
    // The next first copy replaces it.
    ASSERT_EQ(si_take_lock(settings.c_str(), "/a"), 0);
    EXPECT_EQ(si_ask_raise(settings.c_str()), 0);
    EXPECT_EQ(si_serve(), 1);
}

TEST_F(Instance, ASettingsFolderTooLongForASocketAddressStillWorks) {
    // A Unix socket address holds only about a hundred bytes of path, so 300 cannot fit. Each
    // folder name is 40 letters, short enough for the file system.
    std::string deep = dir.path();
    while (deep.size() < 300) deep += "/" + std::string(40, 'd');
    ASSERT_EQ(si_take_lock(deep.c_str(), "/a"), 0);
    ASSERT_GE(si_raise_fd(), 0);
    EXPECT_EQ(si_ask_raise(deep.c_str()), 0);
    EXPECT_EQ(si_serve(), 1);
}

// What a second start shows, by the owner file's lines.
TEST_F(Instance, SecondStartBoxes) {
    // An empty owner means no file at all. The body, headline and style are compared only when a
    // box is expected.
    struct Case {
        const char *what;
        std::string owner;
        int boxes;
        std::string body, headline;
        AlertStyle style;
    };
    const std::string me = "/opt/zan64/bin/zan64";
    // The second line decides first: a path other than me gives the program's own box, whatever
    // texts follow. With the same path, empty texts give no box and filled ones give a critical
    // box. Byte 0x96 is an en dash in Windows-1252 (E2 80 93 in UTF-8) but a control character in
    // Latin-1, so it shows which table is used.
    const Case cases[] = {
        {"same program, game texts not written yet", "4242\n" + me + "\n\n\n", 0, "", "",
         AlertStyle::Informational},
        {"another folder", "4242\n/elsewhere/zan64\n\n\n", 1,
         "zan64 is already running from another folder:\n\n/elsewhere/zan64\n\nClose that zan64 "
         "before starting this copy. After OK, the running zan64 comes to the front.",
         "Zanovia 64bit", AlertStyle::Informational},
        {"another folder wins over the game's texts", "4242\n/elsewhere/zan64\nMsg\nCap\n", 1,
         "zan64 is already running from another folder:\n\n/elsewhere/zan64\n\nClose that zan64 "
         "before starting this copy. After OK, the running zan64 comes to the front.",
         "Zanovia 64bit", AlertStyle::Informational},
        {"the game's own texts, read as Windows-1252",
         "4242\n" + me + "\nD\xE9j\xE0 ouvert\nZ\x96Z\n", 1, "D\xC3\xA9j\xC3\xA0 ouvert",
         "Z\xE2\x80\x93Z", AlertStyle::Critical},
        {"no owner file", "", 0, "", "", AlertStyle::Informational},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        headless_reset();
        if (c.owner.empty())
            ::unlink(dir.at("settings/zan64.owner").c_str());
        else
            dir.write("settings/zan64.owner", c.owner);
        si_second_start(settings.c_str(), me.c_str());
        ASSERT_EQ(headless_alert_count(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(std::string(headless_last_alert().body), c.body);
            EXPECT_EQ(std::string(headless_last_alert().headline), c.headline);
            EXPECT_EQ(headless_last_alert().style, c.style);
        }
    }
}

// Named pipes in place of the lock and the owner file are never waited on:
// the first start runs unprotected, a second start shows nothing of them.
TEST_F(Instance, PipesInPlaceOfTheLockAndOwnerFilesAreNotWaitedOn) {
    dir.mkdir("settings");
    ASSERT_TRUE(make_fifo(dir.at("settings/zan64.owner")));
    // Opening a pipe normally blocks until the other end is opened. Starting at -1 keeps a call
    // that never finished from passing for a result of 0.
    int taken = -1;
    EXPECT_TRUE(returns_without_waiting(dir.at("settings/zan64.owner"),
                                        [&] { taken = si_take_lock(settings.c_str(), "/a"); }));
    EXPECT_EQ(taken, 0);
    si_release();
    headless_reset();
    EXPECT_TRUE(returns_without_waiting(dir.at("settings/zan64.owner"),
                                        [&] { si_second_start(settings.c_str(), "/a"); }));
    EXPECT_EQ(headless_alert_count(), 0);

    // si_release leaves the lock file in place, so it has to go before a pipe can take its name.
    ASSERT_EQ(::unlink(dir.at("settings/zan64.lock").c_str()), 0);
    ASSERT_TRUE(make_fifo(dir.at("settings/zan64.lock")));
    EXPECT_TRUE(returns_without_waiting(dir.at("settings/zan64.lock"),
                                        [&] { taken = si_take_lock(settings.c_str(), "/a"); }));
    EXPECT_EQ(taken, 0);
    EXPECT_LT(g_si_fd, 0) << "a pipe is no lock";
}

TEST_F(Instance, SecondStartAsksTheFirstCopyToComeToTheFront) {
    ASSERT_EQ(si_take_lock(settings.c_str(), "/first"), 0);
    // Same path and no texts yet, so no box is due, but the request to come forward is sent all
    // the same.
    si_second_start(settings.c_str(), "/first");
    EXPECT_EQ(si_serve(), 1);
    EXPECT_EQ(g_raised, 1);
    // An owner file without a process id asks nothing.
    dir.write("settings/zan64.owner", "\n/first\n\n\n");
    si_second_start(settings.c_str(), "/first");
    EXPECT_EQ(si_serve(), 0);
}

}  // namespace instance_test_cpp
