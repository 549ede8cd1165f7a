// The host's sound rules with a recording player in place of SDL: which bytes
// play (the game's file or the alternative), one sound at a time, the host
// pause, and the synchronous wait on the headless backend's virtual clock.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_files.h"
#include "platform/host/host_menu.h"
#include "platform/host/host_sound.h"
#include "platform/host/host_time.h"
#include "tests/support/fifo_probe.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zan_test.h"

namespace host_sound_test {

// A player that records what it was given and done; its sound "plays" for
// its duration on the virtual clock.
struct Fake {
    std::string bytes;
    bool started = false, paused = false, stopped = false;
    uint64_t started_ns = 0;
    double duration = 0;
};
std::vector<std::string> g_log;
std::vector<Fake *> g_made;
double g_duration = 1.0;
bool g_refuse = false;

uint64_t now_ns() {
    return host_backend().raw_now_ns();
}
void *make(const uint8_t *wav, size_t n) {
    if (g_refuse) return nullptr;
    auto *f = new Fake{std::string(reinterpret_cast<const char *>(wav), n)};
    f->duration = g_duration;
    g_made.push_back(f);
    g_log.push_back("make " + f->bytes);
    return f;
}
void play(void *p) {
    auto *f = static_cast<Fake *>(p);
    g_log.push_back(std::string(f->paused ? "resume " : "play ") + f->bytes);
    if (!f->started) f->started_ns = now_ns();
    f->started = true;
    f->paused = false;
}
void pause(void *p) {
    static_cast<Fake *>(p)->paused = true;
    g_log.push_back("pause " + static_cast<Fake *>(p)->bytes);
}
void stop(void *p) {
    static_cast<Fake *>(p)->stopped = true;
}
void drop(void *p) {
    auto *f = static_cast<Fake *>(p);
    g_log.push_back("drop " + f->bytes);
    for (Fake *&m : g_made)
        if (m == f) m = nullptr;
    delete f;
}
bool playing(void *p) {
    auto *f = static_cast<Fake *>(p);
    return f->started && !f->paused && !f->stopped &&
           now_ns() < f->started_ns + static_cast<uint64_t>(f->duration * 1e9);
}
double duration(void *p) {
    return static_cast<Fake *>(p)->duration;
}
const HostSoundPlayer kFake = {make, play, pause, stop, drop, playing, duration};

// The alternatives' reader: the bytes of the one alternative the tests have,
// read again each time it plays (a failure when g_alt_unreadable).
const std::string kAlt = "alternative opening";
int g_alt_reads = 0;
bool g_alt_unreadable = false;
int32_t read_alt(int32_t index, uint8_t **wav, uint32_t *size) {
    if (index != hm_alt_sound_index("opening.wav") || g_alt_unreadable) return 0;
    ++g_alt_reads;
    *wav = static_cast<uint8_t *>(std::malloc(kAlt.size()));
    std::memcpy(*wav, kAlt.data(), kAlt.size());
    *size = static_cast<uint32_t>(kAlt.size());
    return 1;
}

class HostSound : public ZanTest {
  protected:
    TempDir dir;
    void SetUp() override {
        ZanTest::SetUp();
        g_log.clear();
        g_made.clear();
        g_duration = 1.0;
        g_refuse = false;
        dir.write("OPENING.WAV", "game opening");
        dir.write("CANNON.WAV", "game cannon");
        ASSERT_EQ(hm_set_datadir(dir.path().c_str()), 0);
        host_set_sound_player(&kFake);
        g_alt_reads = 0;
        g_alt_unreadable = false;
        hm_set_alt_sound_reader(read_alt);
        hm_set_alt_sound(hm_alt_sound_index("opening.wav"), static_cast<uint32_t>(kAlt.size()));
    }
};

TEST_F(HostSound, TheAlternativePlaysOnlyWhileSwitchedOn) {
    EXPECT_EQ(hm_set_alt_sounds(1), 1);
    host_play_sound("OPENING.WAV", 1);
    host_play_sound("cannon.WAV", 1);  // no alternative: the game's file
    EXPECT_EQ(hm_set_alt_sounds(0), 0);
    host_play_sound("opening.wav", 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{
                         "make alternative opening", "play alternative opening",
                         "drop alternative opening", "make game cannon", "play game cannon",
                         "drop game cannon", "make game opening", "play game opening"}));
}

// An alternative is read each time it plays and let go after; one that can
// no longer be read gives the game's own sound.
TEST_F(HostSound, AnAlternativeIsReadWhenItPlays) {
    EXPECT_EQ(g_alt_reads, 0) << "nothing read before it plays";
    hm_set_alt_sounds(1);
    host_play_sound("OPENING.WAV", 1);
    host_play_sound("OPENING.WAV", 1);
    EXPECT_EQ(g_alt_reads, 2);
    g_alt_unreadable = true;
    host_play_sound("OPENING.WAV", 1);
    EXPECT_EQ(g_log.back(), "play game opening");
}

TEST_F(HostSound, NoAlternativeLoadedLeavesThemOff) {
    hm_set_alt_sound(hm_alt_sound_index("opening.wav"), 0);
    EXPECT_EQ(hm_alt_sounds_available(), 0);
    EXPECT_EQ(hm_set_alt_sounds(1), 0);
    EXPECT_EQ(g_alt_on, 0);
}

TEST_F(HostSound, NamesAndIndexes) {
    EXPECT_STREQ(hm_alt_sound_name(0), "airnuke.wav");
    EXPECT_STREQ(hm_alt_sound_name(23), "wintune.wav");
    EXPECT_EQ(hm_alt_sound_name(24), nullptr);
    EXPECT_EQ(hm_alt_sound_index("S_BEEP.WAV"), 18);
    EXPECT_EQ(hm_alt_sound_index("beep.wav"), -1);
    hm_set_alt_sound(5, 7);
    EXPECT_EQ(g_alt_size[5], 7u);
    hm_set_alt_sound(5, 0);  // size 0: none
    EXPECT_EQ(g_alt_size[5], 0u);
    hm_set_alt_sound(24, 1);  // beyond the table: nothing
    hm_set_alt_sound(-1, 1);
}

TEST_F(HostSound, AMissingFileStopsTheSoundAndARefusedNameChangesNothing) {
    host_play_sound("CANNON.WAV", 1);
    host_play_sound("..\\..\\ETC\\PASSWD", 1);  // refused: the cannon plays on
    EXPECT_EQ(g_log.back(), "play game cannon");
    host_play_sound("MISSING.WAV", 1);
    EXPECT_EQ(g_log.back(), "drop game cannon");
    host_play_sound("CANNON.WAV", 1);
    host_play_sound(nullptr, 1);
    EXPECT_EQ(g_log.back(), "drop game cannon");
    EXPECT_TRUE(g_made.empty() || g_made.back() == nullptr);
}

// A game sound file larger than a game's sound can be, or a named pipe in
// its place, is not read (and never waited on): the sound stops as for a
// missing file, and the player is given nothing.
TEST_F(HostSound, AHugeFileOrAPipeIsNotRead) {
    ASSERT_EQ(truncate(dir.at("OPENING.WAV").c_str(), off_t{kGameWavMax} + 1), 0);  // sparse
    host_play_sound("CANNON.WAV", 1);
    host_play_sound("OPENING.WAV", 1);
    EXPECT_EQ(g_log.back(), "drop game cannon");
    ASSERT_TRUE(make_fifo(dir.at("S_BEEP.WAV")));
    host_play_sound("CANNON.WAV", 1);
    EXPECT_TRUE(
        returns_without_waiting(dir.at("S_BEEP.WAV"), [] { host_play_sound("S_BEEP.WAV", 1); }));
    EXPECT_EQ(g_log.back(), "drop game cannon");
    for (const std::string &line : g_log)
        EXPECT_EQ(line.rfind("make", 0) == 0, line == "make game cannon");
}

TEST_F(HostSound, TheHostPauseHoldsTheSoundAndAnAsyncSoundWaitsForItsEnd) {
    host_play_sound("CANNON.WAV", 1);
    hm_pause_begin();
    hm_pause_begin();
    EXPECT_EQ(g_log.back(), "pause game cannon");
    host_play_sound("OPENING.WAV", 1);  // asked for during the pause: not started
    EXPECT_EQ(g_log.back(), "make game opening");
    hm_pause_end();
    EXPECT_EQ(g_log.back(), "make game opening");
    hm_pause_end();  // the outermost end starts it
    EXPECT_EQ(g_log.back(), "play game opening");
    // A sound that has ended is not played again by the next pause.
    headless_advance_us(2'000'000);
    hm_pause_begin();
    hm_pause_end();
    EXPECT_EQ(g_log.back(), "play game opening");
}

TEST_F(HostSound, ASynchronousSoundReturnsAfterItsLengthAndFiftyMilliseconds) {
    g_duration = 2.0;
    const uint64_t start = host_now_us();
    host_play_sound("OPENING.WAV", 0);
    const uint64_t waited = host_now_us() - start;
    EXPECT_GE(waited, 2'000'000u);
    EXPECT_LE(waited, 2'010'000u);  // it stops checking once the sound ended
    EXPECT_EQ(g_log.back(), "drop game opening");

    // A synchronous sound asked for during a pause plays and is waited for all the same.
    hm_pause_begin();
    host_play_sound("CANNON.WAV", 0);
    hm_pause_end();
    EXPECT_EQ(g_log[g_log.size() - 2], "play game cannon");

    // One that cannot be played returns at once.
    g_refuse = true;
    const uint64_t before = host_backend().raw_now_ns();
    host_play_sound("OPENING.WAV", 0);
    EXPECT_EQ(host_backend().raw_now_ns(), before);
}

TEST_F(HostSound, TheMenuItemFollowsTheAlternatives) {
    hm_build_menu();
    ASSERT_NE(hm_item(19), nullptr);
    hm_set_alt_sounds(1);
    EXPECT_TRUE(hm_item(19)->checked);
    EXPECT_TRUE(hm_item(19)->enabled);
    hm_set_alt_sound(hm_alt_sound_index("opening.wav"), 0);
    hm_set_alt_sounds(0);
    EXPECT_FALSE(hm_item(19)->enabled);
}

TEST_F(HostSound, TheBeepIsTheBackends) {
    host_beep();
    host_beep();
    EXPECT_EQ(headless_beeps(), 2);
}

}  // namespace host_sound_test
