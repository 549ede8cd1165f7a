// Sound effects by number: the remapping, the names of the data segment, the
// option bit, the stop of numbers 0 and 1, and the game's folder made
// current before a file is looked up. What reaches the host is taken from a
// recording player, each of the folder's sound files holding its own bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/gen/seg/shell/seg043_1150.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"
#include "platform/host/host_sound.h"
#include "rt/rt_dir.h"
#include "tests/game/shell_kit.h"

namespace sound_test_cpp {

using namespace gv;

constexpr uint16_t kOptionSound = 0x10;
constexpr int16_t kDriveC = 3;

struct Played {
    std::vector<std::string> made;  // the bytes of each sound started
    int drops = 0;
};
Played g_played;

const HostSoundPlayer kRecorder = {
    [](const uint8_t *wav, size_t size) -> void * {
        g_played.made.emplace_back(reinterpret_cast<const char *>(wav), size);
        return &g_played;
    },
    [](void *) {},
    [](void *) {},
    [](void *) {},
    [](void *) { ++g_played.drops; },
    [](void *) { return true; },
    [](void *) { return 0.0; },
};

class SoundTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        g_played = Played{};
        host_set_sound_player(&kRecorder);
        for (const std::string &name : facts().strs("sound.names")) {
            std::ofstream(data_dir + "/" + name, std::ios::binary) << tagged(name);
        }
        // As WinMain leaves them: sound on, the remapping on, the game's
        // folder remembered; the player's option on.
        g_soundEnabled = 1;
        g_soundIdRemap = 1;
        g_startupDrive = kDriveC;
        write_startup_dir("C:\\ZAN");
        g_gameOptions = kOptionSound;
    }
    void TearDown() override {
        host_sound_reset();
        ShellTest::TearDown();
    }
    // The bytes the test gives a sound file: a WAV header's tag and its name.
    static std::string tagged(const std::string &name) { return "RIFF-" + name; }
    // The file of a sound number, from the facts.
    static std::string file_of(int number) {
        const std::vector<int64_t> &numbers = facts().nums("sound.numbers");
        const std::vector<std::string> &names = facts().strs("sound.names");
        for (size_t i = 0; i < numbers.size(); ++i)
            if (numbers[i] == number) return names.at(i);
        ADD_FAILURE() << "no sound " << number;
        return {};
    }
    static void write_startup_dir(const std::string &dir) {
        for (size_t i = 0; i <= dir.size(); ++i)
            g_startupDir[static_cast<int32_t>(i)] =
                i < dir.size() ? static_cast<uint8_t>(dir[i]) : 0;
    }
    // The current directory of the emulated DOS.
    std::string current_dir() {
        const uint32_t buffer = take(80);
        call_c(kSite, rt_getcwd, buffer, int16_t{80});
        std::string s;
        for (uint32_t at = buffer; mem_rd8(at) != 0; at = fp_add(at, 1))
            s += static_cast<char>(mem_rd8(at));
        return s;
    }
    void go_to_root() {
        ASSERT_EQ(call_c(kSite, rt_chdir, put_text("\\")), 0);
        ASSERT_EQ(current_dir(), "C:\\");
    }
    // The sounds started by PlaySoundEffect(id), as the names of their files.
    std::vector<std::string> plays_of(int16_t id) {
        const size_t before = g_played.made.size();
        call_c(kSite, PlaySoundEffect, id, int16_t{0});
        std::vector<std::string> names;
        for (size_t i = before; i < g_played.made.size(); ++i) {
            const std::string &b = g_played.made[i];
            names.push_back(b.rfind("RIFF-", 0) == 0 ? b.substr(5) : "?");
        }
        return names;
    }
};

TEST_F(SoundTest, NumbersAreRemappedToTheFilesOfTheDataSegment) {
    struct Case {
        int16_t id;
        int plays;  // the number whose file plays, 0 for none
    };
    const std::vector<Case> remapped = {
        {25, 11}, {19, 5},  {32, 18}, {41, 40}, {4, 3},   {3, 3},   {11, 11},  {18, 18},
        {40, 40}, {34, 34}, {35, 35}, {37, 37}, {38, 38}, {39, 39}, {42, 42},  {43, 43},
        {36, 0},  {33, 0},  {2, 0},   {44, 0},  {-1, 0},  {127, 0}, {-128, 0},
    };
    for (const Case &c : remapped) {
        SCOPED_TRACE(c.id);
        go_to_root();
        const std::vector<std::string> want =
            c.plays == 0 ? std::vector<std::string>{} : std::vector<std::string>{file_of(c.plays)};
        EXPECT_EQ(plays_of(c.id), want);
        EXPECT_EQ(current_dir(), "C:\\ZAN") << "the game's folder is current again";
    }
    // Without the remapping only the table's own numbers play.
    g_soundIdRemap = 0;
    const std::vector<Case> plain = {{25, 0}, {19, 0}, {41, 0}, {4, 0}, {5, 5}, {40, 40}, {3, 3}};
    for (const Case &c : plain) {
        SCOPED_TRACE(c.id);
        const std::vector<std::string> want =
            c.plays == 0 ? std::vector<std::string>{} : std::vector<std::string>{file_of(c.plays)};
        EXPECT_EQ(plays_of(c.id), want);
    }
}

TEST_F(SoundTest, ZeroAndOneStopTheSoundEvenWithTheOptionOff) {
    for (int16_t stop : {int16_t{0}, int16_t{1}}) {
        SCOPED_TRACE(stop);
        g_gameOptions = kOptionSound;
        ASSERT_EQ(plays_of(25).size(), 1u);
        g_gameOptions = 0xFFFF & ~kOptionSound;
        const int drops = g_played.drops;
        EXPECT_TRUE(plays_of(stop).empty());
        EXPECT_EQ(g_played.drops, drops + 1) << "the playing sound is stopped";
        EXPECT_TRUE(plays_of(25).empty()) << "the option is off";
    }
}

TEST_F(SoundTest, BeforeSoundIsEnabledNothingHappensNotEvenTheDirectory) {
    g_soundEnabled = 0;
    go_to_root();
    ASSERT_EQ(plays_of(25).size(), 0u);
    EXPECT_EQ(current_dir(), "C:\\");
    // A drive that cannot be made current leaves the directory too; the
    // sound is looked up where the current directory is.
    g_soundEnabled = 1;
    g_startupDrive = 5;
    EXPECT_TRUE(plays_of(25).empty()) << "no such file at the root";
    EXPECT_EQ(current_dir(), "C:\\");
    g_startupDrive = 0;
    EXPECT_TRUE(plays_of(25).empty());
    EXPECT_EQ(current_dir(), "C:\\");
}

TEST_F(SoundTest, FileNamesByKey) {
    const std::vector<int64_t> &numbers = facts().nums("sound.numbers");
    const std::vector<std::string> &names = facts().strs("sound.names");
    ASSERT_EQ(numbers.size(), 23u);
    for (int key = -2; key < 300; ++key) {
        std::string want;
        for (size_t i = 0; i < numbers.size(); ++i)
            if (numbers[i] + 128 == key) want = names[i];
        const uint32_t buffer = put_text(std::string(15, '#'));
        call_c(kSite, GetSoundEffectFileName, buffer, static_cast<int16_t>(key));
        EXPECT_EQ(bytes_at(buffer, static_cast<uint32_t>(want.size() + 1)), want + '\0') << key;
        EXPECT_EQ(mem_rd8(fp_add(buffer, static_cast<int32_t>(want.size() + 1))), '#') << key;
    }
}

}  // namespace sound_test_cpp
