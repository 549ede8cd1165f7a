// Locating the DOS edition and the alternative sounds, with a pin table of
// the test's own files: the WAV rule, the file-set check in folders and
// archives (every message), the questions with scripted answers.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_locate.h"
#include "app/app_locate_dos.h"
#include "app/app_startup.h"
#include "platform/headless/headless.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_sound.h"
#include "platform/host/host_wav.h"
#include "present/dos/dos_assets.h"
#include "res/sha256.h"
#include "tests/app/app_test_util.h"
#include "tests/support/fifo_probe.h"
#include "tests/support/oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav.h"
#include "tests/support/zan_test.h"

namespace locate_dos_test {

// The contents are arbitrary: row() computes size and digest from these strings, so the pins and
// the files written by put_dos agree by construction.
const std::string kPic = "invented picture bytes";
const std::string kTxt = "invented text";

// Builds one pin from the bytes the file should have. With need 1 the file must be present and
// match; the fixture uses 2 for an alternative that the file-set check passes over.
PinnedFile row(const char *name, const std::string &bytes, uint8_t need = 1) {
    PinnedFile r{};
    std::snprintf(r.name, sizeof r.name, "%s", name);
    r.size = static_cast<uint32_t>(bytes.size());
    r.need = need;
    r.kind = 4;
    sha256_hex(bytes.data(), bytes.size(), r.digest);
    return r;
}

class LocateDos : public ZanTest {
  protected:
    TempDir dir;
    ProgramPlaces places{};
    SettingsFile cfg;
    GameLocation loc{};
    char message[2048] = "";
    // A member rather than a local, because the table is used in place: one test changes a pin
    // after it was registered and expects the next check to see it.
    PinnedFile pins[4];
    void SetUp() override {
        ZanTest::SetUp();
        pins[0] = row("LOGO.PIC", kPic);
        pins[1] = row("STORY.TXT", kTxt);
        pins[2] = row("ZAN_UNP.EXE", "never read", 2);  // an alternative: not checked
        pdos_pins_use(pins, 3, nullptr, nullptr);
        // Only exe_dir is filled in, which makes "app" the folder beside the program. The other
        // places stay zero, as when no option was given.
        std::snprintf(places.exe_dir, sizeof places.exe_dir, "%s", dir.at("app").c_str());
        dir.mkdir("app");
        cfg.path = dir.at("settings/zan64.cfg");
    }
    void TearDown() override {
        // A location can own memory, such as the bytes of an archive it was found in, so it is
        // released after every test.
        mac_found_free(&loc);
        // The registered table points into this fixture, which is about to be destroyed, so it has
        // to be withdrawn first.
        pdos_pins_use(nullptr, 0, nullptr, nullptr);
        ZanTest::TearDown();
    }
    // The slot's sound as it is read when it plays, "(none)" when it cannot be.
    std::string read_sound(int32_t slot) const {
        // ams_read hands over a buffer that the caller must free. The bytes are copied into the
        // string with their length, since a WAV file contains zero bytes.
        uint8_t *wav = nullptr;
        uint32_t n = 0;
        if (ams_read(&loc, slot, &wav, &n) != 0) return "(none)";
        std::string bytes(reinterpret_cast<const char *>(wav), n);
        std::free(wav);
        return bytes;
    }
    // The names are spelled in other case than the pins LOGO.PIC and STORY.TXT, so every test
    // built on this also needs a lookup that ignores case. Without ZAN.EXE this is no complete
    // edition, which some tests use as a broken folder.
    void put_dos(const std::string &rel) {
        dir.write(rel + "/logo.pic", kPic);
        dir.write(rel + "/Story.Txt", kTxt);
    }
    // A whole DOS edition: ZAN.EXE of the pinned size (test builds pin no
    // digest) and the pinned files.
    void put_dos_edition(const std::string &rel) {
        dir.write(rel + "/ZAN.EXE", std::string(kDosExeBytes, 'e'));
        put_dos(rel);
    }
    // zip runs inside the temporary folder so that the entry names start with the folder's name
    // and not with an absolute path. A failed ASSERT leaves only this helper; the calling test
    // goes on.
    void zip_folder(const std::string &folder, const std::string &archive) {
        std::string out;
        ASSERT_TRUE(zan_command_output(
            "cd '" + dir.path() + "' && zip -qr '" + archive + "' '" + folder + "'", &out))
            << out;
    }
};

TEST(WavRule, Cases) {
    // Two channels of 16 bits make frames of 4 bytes, so "abcd" is exactly one frame and the "abc"
    // case below falls short of one.
    const std::string fmt = wav_fmt(2, 44100, 16);
    const std::string data = wav_chunk("data", "abcd");
    // A third argument to wav_chunk declares a size other than the real one. A data chunk may
    // claim 99999 bytes and hold 4, as in a file cut short, but a LIST chunk claiming 500 is
    // refused because the next chunk cannot be found. In the last case the bytes at 8 + 12 are the
    // frame size, after the chunk's 8-byte header: 3 is written where 2 channels of 16 bits need
    // 4.
    struct Case {
        const char *what;
        std::string bytes;
        int ok;
    } cases[] = {
        {"plain", wav_riff(fmt + data), 1},
        {"a list chunk before", wav_riff(wav_chunk("LIST", "odd") + fmt + data), 1},
        {"data before fmt", wav_riff(data + fmt), 0},
        {"empty data", wav_riff(fmt + wav_chunk("data", "")), 0},
        {"data size past the end is not compared", wav_riff(fmt + wav_chunk("data", "abcd", 99999)),
         1},
        {"less than one frame", wav_riff(fmt + wav_chunk("data", "abc")), 0},
        {"a chunk past the end", wav_riff(wav_chunk("LIST", "xx", 500) + fmt + data), 0},
        {"fmt of 14 bytes", wav_riff(wav_chunk("fmt ", fmt.substr(8, 14)) + data), 0},
        {"format tag 0", wav_riff(wav_fmt(2, 44100, 16, 0) + data), 0},
        {"no channels", wav_riff(wav_fmt(0, 44100, 16) + data), 0},
        {"rate 0", wav_riff(wav_fmt(2, 0, 16) + data), 0},
        {"no data chunk", wav_riff(fmt), 0},
        {"not RIFF", "RIFX" + wav_riff(fmt + data).substr(4), 0},
        {"not WAVE", wav_riff(fmt + data).replace(8, 4, "AVI "), 0},
        {"11 bytes", std::string("RIFF\0\0\0\0WAV", 11), 0},
        {"header alone", wav_riff(""), 0},
        // What a game sound can be: PCM, 1 or 2 channels of 8 or 16 bits,
        // 4,000 to 48,000 Hz, frames of the size these make, one format.
        {"rate 1 Hz", wav_riff(wav_fmt(1, 1, 8) + data), 0},
        {"rate 3,999 Hz", wav_riff(wav_fmt(1, 3999, 8) + data), 0},
        {"rate 4,000 Hz", wav_riff(wav_fmt(1, 4000, 8) + data), 1},
        {"rate 48,000 Hz", wav_riff(wav_fmt(2, 48000, 16) + data), 1},
        {"rate 48,001 Hz", wav_riff(wav_fmt(2, 48001, 16) + data), 0},
        {"three channels", wav_riff(wav_fmt(3, 22050, 8) + wav_chunk("data", "abc")), 0},
        {"24 bits", wav_riff(wav_fmt(1, 22050, 24) + wav_chunk("data", "abc")), 0},
        {"float samples", wav_riff(wav_fmt(1, 22050, 16, 3) + data), 0},
        {"ADPCM", wav_riff(wav_fmt(1, 22050, 16, 2) + data), 0},
        {"two format chunks", wav_riff(fmt + fmt + data), 0},
        {"frames of the wrong size",
         wav_riff(wav_fmt(2, 44100, 16).replace(8 + 12, 2, std::string("\x03\x00", 2)) + data), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mac_wav_ok(reinterpret_cast<const uint8_t *>(c.bytes.data()), c.bytes.size()),
                  c.ok)
            << c.what;
    // Odd chunk sizes are padded: the next chunk starts one byte later.
    std::string padded = wav_riff(wav_chunk("junk", "abc") + fmt + data);
    EXPECT_EQ(mac_wav_ok(reinterpret_cast<const uint8_t *>(padded.data()), padded.size()), 1);
    std::string unpadded = padded;
    // The RIFF header takes 12 bytes, the junk chunk's header 8 and its data 3, so the pad byte is
    // at offset 23. With it gone, fmt starts at 23 while the reader looks at 24 and finds "mt "
    // instead of a format chunk.
    unpadded.erase(8 + 4 + 8 + 3, 1);  // the pad byte gone
    EXPECT_EQ(mac_wav_ok(reinterpret_cast<const uint8_t *>(unpadded.data()), unpadded.size()), 0);
    // Ten minutes of the slowest sound are taken, a frame more is not.
    const uint32_t frames = kWavSecondsMax * kWavRateMin;
    // With one channel of 8 bits a frame is one byte, so the frame count is also the data size and
    // one more byte is one frame too many. 8-bit samples are unsigned, which makes 0x80 silence.
    const std::string longest = wav_file(1, kWavRateMin, 8, std::string(frames, '\x80'));
    EXPECT_EQ(mac_wav_ok(reinterpret_cast<const uint8_t *>(longest.data()), longest.size()), 1);
    const std::string longer = wav_file(1, kWavRateMin, 8, std::string(frames + 1, '\x80'));
    EXPECT_EQ(mac_wav_ok(reinterpret_cast<const uint8_t *>(longer.data()), longer.size()), 0);
}

// The reason of each refusal names what is wrong, and a file cut short is
// told apart from one that is whole.
TEST(WavRule, ReasonsAndCutFiles) {
    // 300 frames of one byte at 1 Hz last five minutes, within the ten allowed, so the rate is the
    // only thing left to refuse.
    const std::string one_hz =
        wav_riff(wav_fmt(1, 1, 8) + wav_chunk("data", std::string(300, 'x')));
    WavSound sound;
    char why[128] = "";
    EXPECT_FALSE(host_wav_check(reinterpret_cast<const uint8_t *>(one_hz.data()), one_hz.size(),
                                &sound, why, sizeof why));
    EXPECT_STREQ(why, "has a sample rate of 1 Hz, outside 4,000 to 48,000 Hz");
    // The data chunk declares 150 bytes and holds 100. The file is accepted with the 100 that are
    // there, and the other 50 are reported as cut.
    const std::string cut =
        wav_riff(wav_fmt(1, 8000, 8) + wav_chunk("data", std::string(100, 'x'), 150));
    ASSERT_TRUE(host_wav_check(reinterpret_cast<const uint8_t *>(cut.data()), cut.size(), &sound,
                               why, sizeof why));
    EXPECT_EQ(sound.data_bytes, 100u);
    EXPECT_EQ(sound.cut_bytes, 50u);
    EXPECT_EQ(sound.rate, 8000u);
}

TEST_F(LocateDos, TheFileSetInAFolder) {
    // The folder's path and the name used for it in messages are separate arguments. Passing "D"
    // keeps the expected texts free of the temporary path.
    put_dos("dos");
    const std::string f = dir.at("dos");
    EXPECT_EQ(dos_files_ok(f.c_str(), nullptr, nullptr, 0, "D", message, sizeof message), 0)
        << message;
    // One letter differs and the length is the same, so only the digest can tell. Where the file
    // system distinguishes case, this file stands beside Story.Txt, and the one spelled exactly
    // like the pin must be the one checked.
    dir.write("dos/STORY.TXT", "invented texT");
    EXPECT_EQ(dos_files_ok(f.c_str(), nullptr, nullptr, 0, "D", message, sizeof message), -1);
    EXPECT_STREQ(message,
                 "In the folder D, STORY.TXT is not the file of Zanovia for DOS zan64 knows (its "
                 "size or SHA-256 differs). The DOS graphics need the unchanged files of version "
                 "475.05.");
    // STORY.TXT is still wrong from the step before, but the message names LOGO.PIC: a refusal
    // reports a single file, here the one earlier in the table.
    std::remove(dir.at("dos/logo.pic").c_str());
    EXPECT_EQ(dos_files_ok(f.c_str(), nullptr, nullptr, 0, "D", message, sizeof message), -1);
    EXPECT_STREQ(message,
                 "The folder D holds no LOGO.PIC. zan64 needs every file of Zanovia for DOS "
                 "475.05 for the DOS graphics.");
    dir.write("dos/LOGO.PIC", std::string(4 * 1048576 + 1, 'x'));  // larger than read: differs
    EXPECT_EQ(dos_files_ok(f.c_str(), nullptr, nullptr, 0, "D", message, sizeof message), -1);
    EXPECT_NE(std::string(message).find("LOGO.PIC is not the file"), std::string::npos);
    // A named pipe in a file's place is said, never waited on.
    std::remove(dir.at("dos/LOGO.PIC").c_str());
    ASSERT_TRUE(make_fifo(dir.at("dos/LOGO.PIC")));
    // Starts as the value for an accepted folder, so the -1 expected below can only come from the
    // call itself.
    int rc = 0;
    EXPECT_TRUE(returns_without_waiting(dir.at("dos/LOGO.PIC"), [&] {
        rc = dos_files_ok(f.c_str(), nullptr, nullptr, 0, "D", message, sizeof message);
    }));
    EXPECT_EQ(rc, -1);
    EXPECT_STREQ(message, "In the folder D, LOGO.PIC is not a regular file.");
    // A folder whose name merely begins like the pinned file must not be taken for it.
    dir.mkdir("dos/LOGO.PIC.d");
    std::remove(dir.at("dos/LOGO.PIC").c_str());
    dir.write("dos/logo.pic", kPic);
    // The contents are right again, so the refusal concerns access alone and must not say that the
    // file differs.
    chmod(dir.at("dos/logo.pic").c_str(), 0);
    if (geteuid() != 0) {  // root reads any file
        EXPECT_EQ(dos_files_ok(f.c_str(), nullptr, nullptr, 0, "D", message, sizeof message), -1);
        EXPECT_STREQ(message, "In the folder D, LOGO.PIC cannot be read.");
    }
}

TEST_F(LocateDos, TheFileSetInAnArchiveUnderThePrefix) {
    ZAN_REQUIRE_PROGRAM("zip", "zip");
    put_dos("z/GAMES/ZAN");
    // A file of the right name but the wrong contents, one folder deeper. Only entries directly
    // under the prefix count, so it must be ignored.
    dir.write("z/GAMES/ZAN/extra/LOGO.PIC", "elsewhere");
    std::string out;
    ASSERT_TRUE(zan_command_output("cd '" + dir.at("z") + "' && zip -qr ../a.zip GAMES", &out));
    const std::string bytes = dir.read("a.zip");
    ZipArchive zip{};
    ASSERT_EQ(zip_open(&zip, reinterpret_cast<const uint8_t *>(bytes.data()),
                       static_cast<uint32_t>(bytes.size()), nullptr, 0),
              0);
    // The prefix includes its closing slash, hence the length 10, and it matches the archive's
    // GAMES/ZAN/ although the case differs.
    EXPECT_EQ(dos_files_ok(nullptr, &zip, "games/zan/", 10, "A", message, sizeof message), 0)
        << message;
    // Under GAMES/ alone the files are one folder too deep, so they count as missing even though
    // the archive contains them.
    EXPECT_EQ(dos_files_ok(nullptr, &zip, "GAMES/", 6, "A", message, sizeof message), -1);
    EXPECT_STREQ(message,
                 "The ZIP file A holds no LOGO.PIC next to ZAN.EXE. zan64 needs every file of "
                 "Zanovia for DOS 475.05 for the DOS graphics.");
    // The archive is unchanged; the pin now expects one byte more. The size alone is enough for a
    // refusal.
    pins[1].size += 1;
    EXPECT_EQ(dos_files_ok(nullptr, &zip, "GAMES/ZAN/", 10, "A", message, sizeof message), -1);
    EXPECT_NE(std::string(message).find("In the ZIP file A, STORY.TXT is not the file"),
              std::string::npos);
    zip_close(&zip);
}

TEST_F(LocateDos, TheDataFolderIsNoDosFolder) {
    dir.mkdir("game");
    dir.mkdir("other");
    // Another spelling of the same folder: comparing the two paths as text would let it through.
    // The message repeats the path as it was given.
    EXPECT_EQ(mac_dos_dir_ok(dir.at("game/../game").c_str(), dir.at("game").c_str(), message,
                             sizeof message),
              -1);
    EXPECT_EQ(std::string(message), "The DOS folder " + dir.at("game/../game") +
                                        " is the game's data directory; keep Zanovia for DOS in "
                                        "its own folder.");
    EXPECT_EQ(
        mac_dos_dir_ok(dir.at("other").c_str(), dir.at("game").c_str(), message, sizeof message),
        0);
    // A folder that does not exist is not the data folder, so this check passes it. Whether it can
    // be used at all is decided elsewhere.
    EXPECT_EQ(
        mac_dos_dir_ok(dir.at("gone").c_str(), dir.at("game").c_str(), message, sizeof message), 0);
}

TEST_F(LocateDos, TheDataFolderAsDosFolderIsRefusedAtStartNotWhileLocating) {
    put_dos_edition("game");
    const std::string game = dir.at("game");
    // Locating does not know the data folder and accepts the edition. The clash is found only when
    // startup_dos_source is given both, again with a spelling ("game/.") that differs from the
    // stored one.
    ASSERT_EQ(locate_dos_half(game.c_str(), &places, &cfg, &loc, message, sizeof message), 0)
        << message;
    ASSERT_EQ(loc.dos_found, 1);
    const std::string data = dir.at("game/.");
    EXPECT_EQ(startup_dos_source(&loc, data.c_str(), message, sizeof message), -1);
    EXPECT_EQ(std::string(message), "The DOS folder " + std::string(loc.dos_dir) +
                                        " is the game's data directory; keep Zanovia for DOS in "
                                        "its own folder.");
    dir.mkdir("other");
    EXPECT_EQ(startup_dos_source(&loc, dir.at("other").c_str(), message, sizeof message), 0);
}

TEST_F(LocateDos, SoundsFromAFolderAndAWavFileInIt) {
    const std::string good = wav_file(1, 22050, 8, "abc");
    dir.write("m/OPENING.WAV", good);
    dir.write("m/cannon.wav", wav_riff(wav_chunk("data", "x") + wav_fmt(1, 8000, 8)));  // broken
    dir.write("m/notes.txt", "x");
    EXPECT_EQ(ams_path(dir.at("m/notes.txt").c_str(), &loc, message, sizeof message), -1);
    EXPECT_EQ(std::string(message), dir.at("m/notes.txt") +
                                        " is not a folder, a WAV file or a ZIP file of music and "
                                        "sound effects.");
    // The WAV file named here is itself broken, yet the call succeeds: a WAV file stands for its
    // whole folder, and the folder's opening.wav is good.
    ASSERT_EQ(ams_path(dir.at("m/cannon.wav").c_str(), &loc, message, sizeof message), 0);
    EXPECT_EQ(loc.sounds_found, 1);
    const int opening = hm_alt_sound_index("opening.wav");
    EXPECT_EQ(read_sound(opening), good);
    // The size is noted when the sounds are located, while the bytes are read later, so the two
    // can part once the file changes.
    EXPECT_EQ(loc.sound_sizes[opening], good.size());
    // Read when it plays: a file changed since is read as it is now, one
    // broken since is no sound.
    const std::string other = wav_file(1, 11025, 8, "abcdef");
    dir.write("m/OPENING.WAV", other);
    EXPECT_EQ(read_sound(opening), other);
    dir.write("m/OPENING.WAV", "broken");
    EXPECT_EQ(read_sound(opening), "(none)");
    dir.write("m/OPENING.WAV", good);
    // Now only the broken cannon.wav is left. A folder without a single valid sound is refused,
    // and the count of 1 from before drops back to 0.
    std::remove(dir.at("m/OPENING.WAV").c_str());
    EXPECT_EQ(ams_load(dir.at("m").c_str(), &loc, message, sizeof message), -1);
    EXPECT_EQ(loc.sounds_found, 0);
    EXPECT_EQ(std::string(message), dir.at("m") +
                                        " has none of the game's 24 sound files (such as "
                                        "opening.wav) as a valid WAV file.");
}

// An alternative of a rate no game sound has is refused when the sounds are
// located, named on standard error with what is wrong; the others are kept.
TEST_F(LocateDos, AnAlternativeNoGameSoundCanBeIsRefusedAndNamed) {
    dir.write("m/OPENING.WAV", wav_file(1, 1, 8, std::string(300, 'x')));
    dir.write("m/cannon.wav", wav_file(1, 22050, 8, "abc"));
    // One byte more than an alternative sound may take, sparse: not read,
    // and said as too large rather than as unreadable.
    dir.write("m/WINTUNE.WAV", "");
    // Growing an empty file by truncate writes no data, so this costs almost no disk space. The
    // limit is 64 << 20 = 67108864 bytes, the number in the message, and the file is one byte
    // longer.
    ASSERT_EQ(truncate(dir.at("m/WINTUNE.WAV").c_str(), (64 << 20) + 1), 0);
    testing::internal::CaptureStderr();
    ASSERT_EQ(ams_load(dir.at("m").c_str(), &loc, message, sizeof message), 0) << message;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(loc.sounds_found, 1);
    // A size of 0 marks a slot without an alternative, for which the game's own sound plays.
    EXPECT_EQ(loc.sound_sizes[hm_alt_sound_index("opening.wav")], 0u);
    EXPECT_EQ(loc.sound_sizes[hm_alt_sound_index("wintune.wav")], 0u);
    const std::string rate = "zan64: the alternative sound " + dir.at("m/OPENING.WAV") +
                             " has a sample rate of 1 Hz, outside 4,000 to 48,000 Hz; the game's "
                             "own sound plays instead.\n";
    const std::string size = "zan64: the alternative sound " + dir.at("m/WINTUNE.WAV") +
                             " is larger than an alternative sound may be (67108864 bytes); the "
                             "game's own sound plays instead.\n";
    // The messages come in the order of the sound slots, not of the files in the folder. The test
    // asks for the two indexes instead of assuming which is lower.
    EXPECT_EQ(said, hm_alt_sound_index("opening.wav") < hm_alt_sound_index("wintune.wav")
                        ? rate + size
                        : size + rate);
}

TEST_F(LocateDos, SoundsFromAnArchive) {
    ZAN_REQUIRE_PROGRAM("zip", "zip");
    dir.write("s/a/WE_DIE.WAV", wav_file(2, 44100, 16, wav_pattern16(10, 2)));
    // Fills the other slots with unusable files, so that exactly one sound, we_die.wav, can be
    // found. Any other count means a broken or doubled entry was taken.
    for (int i = 0; i < 24; ++i)
        if (std::string(hm_alt_sound_name(i)) != "we_die.wav" &&
            std::string(hm_alt_sound_name(i)) != "mao.wav")
            dir.write(std::string("s/b/") + hm_alt_sound_name(i), "broken");
    // The two copies of mao.wav are both valid but hold different samples. Neither may be picked
    // over the other, so the slot stays empty.
    dir.write("s/a/MAO.WAV", wav_file(1, 8000, 8, "x"));
    dir.write("s/b/mao.wav", wav_file(1, 8000, 8, "y"));  // twice: skipped
    std::string out;
    ASSERT_TRUE(
        zan_command_output("cd '" + dir.at("s") + "' && zip -qr ../MusicSfx.ZIP a b", &out));
    ASSERT_EQ(ams_load(dir.at("MusicSfx.ZIP").c_str(), &loc, message, sizeof message), 0)
        << message;
    EXPECT_EQ(loc.sounds_found, 1);
    // The archive is kept compressed; each sound is taken out when it plays.
    EXPECT_EQ(loc.sound_zip_size, dir.read("MusicSfx.ZIP").size());
    EXPECT_EQ(read_sound(hm_alt_sound_index("we_die.wav")),
              wav_file(2, 44100, 16, wav_pattern16(10, 2)));
    EXPECT_EQ(read_sound(hm_alt_sound_index("mao.wav")), "(none)");
    EXPECT_EQ(read_sound(hm_alt_sound_index("cannon.wav")), "(none)");
    dir.write("bad.zip", "not a zip");
    EXPECT_EQ(ams_load(dir.at("bad.zip").c_str(), &loc, message, sizeof message), -1);
    // rfind with position 0 tests whether the message starts with this text. The reason that
    // follows is left open.
    EXPECT_EQ(
        std::string(message).rfind("The ZIP file " + dir.at("bad.zip") + " cannot be used. ", 0),
        0u)
        << message;
}

TEST_F(LocateDos, TheDosHalfInItsOrder) {
    put_game(dir, "app/ZanDos");  // a folder beside the program, but the option says none
    // "none" has to be honoured before the search beside the program; otherwise the folder just
    // written would stop the start, as the next call shows.
    EXPECT_EQ(locate_dos_half("none", &places, &cfg, &loc, message, sizeof message), 0);
    EXPECT_EQ(loc.dos_found, 0);
    EXPECT_EQ(headless_alert_count(), 0);
    // A ZanDos folder without the pinned ZAN.EXE stops the start.
    EXPECT_EQ(locate_dos_half("", &places, &cfg, &loc, message, sizeof message), -1);
    EXPECT_NE(std::string(message).find("is not the DOS version zan64 knows"), std::string::npos)
        << message;
}

TEST_F(LocateDos, AZanDosFolderLackingAPinnedFileStopsTheStart) {
    put_dos_edition("app/zandos");
    std::remove(dir.at("app/zandos/logo.pic").c_str());
    EXPECT_EQ(locate_dos_half("", &places, &cfg, &loc, message, sizeof message), -1);
    char real[PATH_MAX];
    // The folder is reported by its resolved path. The temporary folder may itself be reached
    // through a symbolic link, so comparing with dir.at() could fail.
    ASSERT_NE(realpath(dir.at("app/zandos").c_str(), real), nullptr);
    EXPECT_EQ(std::string(message),
              "The folder " + std::string(real) +
                  " holds no LOGO.PIC. zan64 needs every file of Zanovia for DOS 475.05 for the "
                  "DOS graphics.");
    EXPECT_EQ(headless_alert_count(), 0);
    // Complete, it is the DOS folder; the settings are not asked.
    dir.write("app/zandos/logo.pic", kPic);
    // This folder does not exist. Had the setting been consulted before the folder beside the
    // program, the start could not have come out with that folder.
    mac_cfg_set(&cfg, "dos_data", dir.at("elsewhere").c_str());
    ASSERT_EQ(locate_dos_half("", &places, &cfg, &loc, message, sizeof message), 0) << message;
    EXPECT_EQ(loc.dos_found, 1);
    EXPECT_STREQ(loc.dos_dir, real);
    // dos_zip is set only when the source is an archive; a null pointer with dos_found 1 means the
    // files are in dos_dir.
    EXPECT_EQ(loc.dos_zip, nullptr);
}

TEST_F(LocateDos, ADosArchiveBesideTheProgramComesFirstInItsOrder) {
    ZAN_REQUIRE_PROGRAM("zip", "zip");
    put_dos_edition("ZanDos");
    zip_folder("ZanDos", "app/Zan-Dos.ZIP");
    // This folder lacks ZAN.EXE and would stop the start if it were looked at, so success shows
    // that the archive was taken first.
    put_dos("app/ZanDos");  // a broken folder: the archive comes before it
    ASSERT_EQ(locate_dos_half("", &places, &cfg, &loc, message, sizeof message), 0) << message;
    EXPECT_EQ(loc.dos_found, 1);
    EXPECT_EQ(std::string(loc.dos_dir), dir.at("app/Zan-Dos.ZIP"));
    const std::string bytes = dir.read("app/Zan-Dos.ZIP");
    ASSERT_EQ(loc.dos_zip_size, bytes.size());
    // The location keeps the archive's bytes exactly as they are in the file, still compressed,
    // and mac_found_free gives them back.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(loc.dos_zip), loc.dos_zip_size), bytes);
    // ZanDos.zip comes before Zan-Dos.zip, and a broken one stops the start.
    dir.write("app/zandos.zip", "not a zip");
    // The first result owns the archive, so it is freed before loc is cleared. Clearing it first
    // would lose the pointer, and not clearing it would leave dos_found at 1.
    mac_found_free(&loc);
    loc = GameLocation{};
    EXPECT_EQ(locate_dos_half("", &places, &cfg, &loc, message, sizeof message), -1);
    EXPECT_EQ(std::string(message).rfind(
                  "The ZIP file " + dir.at("app/zandos.zip") + " cannot be used. ", 0),
              0u)
        << message;
}

TEST_F(LocateDos, SoundsBesideTheProgramAreSkippedSilentlyWhenBroken) {
    // Unlike a broken DOS archive beside the program, this one is passed over and the search goes
    // on to the MusicSfx folder.
    dir.write("app/musicsfx.zip", "not a zip");
    dir.write("app/MusicSfx/We_Die.WAV", wav_file(1, 8000, 8, "w"));
    // Keeps the question about sounds from coming up, so any box counted below would come from the
    // broken archive.
    mac_cfg_set(&cfg, "music_ask", "never");
    ASSERT_EQ(locate_sound_half(&places, &cfg, &loc, message, sizeof message), 0);
    EXPECT_EQ(loc.sounds_found, 1);
    EXPECT_EQ(read_sound(hm_alt_sound_index("we_die.wav")), wav_file(1, 8000, 8, "w"));
    EXPECT_EQ(headless_alert_count(), 0);
    // Named on the command line, a source that cannot be used stops the start.
    places.music_sfx = "/nowhere/sounds";
    EXPECT_EQ(locate_sound_half(&places, &cfg, &loc, message, sizeof message), -1);
    EXPECT_STREQ(message,
                 "/nowhere/sounds is not a folder, a WAV file or a ZIP file of music and sound "
                 "effects.");
    // The sound found by the earlier call must not survive a refused source.
    EXPECT_EQ(loc.sounds_found, 0);
    // "none": no sounds, no search.
    places.music_sfx = "none";
    EXPECT_EQ(locate_sound_half(&places, &cfg, &loc, message, sizeof message), 0);
    EXPECT_EQ(loc.sounds_found, 0);
}

TEST_F(LocateDos, TheQuestionsStoreTheirAnswers) {
    // No, then No to asking again: never asked again.
    headless_push_answer(1);
    // Answers are button numbers taken in the order they were pushed: 0 is Yes or OK, 1 is No.
    headless_push_answer(1);
    EXPECT_EQ(locate_dos_half("", &places, &cfg, &loc, message, sizeof message), 0);
    EXPECT_STREQ(mac_cfg_get(&cfg, "dos_ask"), "never");
    EXPECT_EQ(std::string(headless_last_alert().body), kAskAgain);
    // The count is compared before and after the second call, because the first one has already
    // shown boxes of its own.
    const int boxes = headless_alert_count();
    EXPECT_EQ(locate_dos_half("", &places, &cfg, &loc, message, sizeof message), 0);
    EXPECT_EQ(headless_alert_count(), boxes);

    // Sounds: Yes, a refused path (its message), Yes, a WAV file: recorded,
    // and alternative sounds switched on again.
    mac_cfg_set(&cfg, "alt_sounds", "0");
    dir.write("mus/Opening.wav", wav_file(1, 8000, 8, "z"));
    // The script in order: Yes, a path that does not exist, OK to its refusal, Yes again, then the
    // good file. A step left out would shift each later answer to the wrong box.
    headless_push_answer(0);
    headless_push_pick(dir.at("nothing").c_str());
    headless_push_answer(0);  // the refusal's OK
    headless_push_answer(0);
    headless_push_pick(dir.at("mus/Opening.wav").c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(locate_sound_half(&places, &cfg, &loc, message, sizeof message), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(dir.at("nothing") + " is not a folder, a WAV file or a ZIP file"),
              std::string::npos);
    EXPECT_EQ(loc.sounds_found, 1);
    EXPECT_STREQ(mac_cfg_get(&cfg, "music_data"), dir.at("mus/Opening.wav").c_str());
    // Switching the sounds on again removes the key instead of storing "1", so the setting falls
    // back to its default.
    EXPECT_EQ(mac_cfg_get(&cfg, "alt_sounds"), nullptr);
    // The leading newline makes sure the key starts a line and is not the tail of a longer name.
    // Reading the file shows that the answer was saved, not just kept in memory.
    EXPECT_NE(dir.read("settings/zan64.cfg").find("\nmusic_data="), std::string::npos);
}

TEST_F(LocateDos, TheMenusQuestionRecordsAFolderForTheNextStart) {
    EXPECT_EQ(mac_locate_dos_choose(&places, &cfg), 0);  // no panel: cancelled
    // A null pick is a cancelled panel. It returns 0, the same as having no pick scripted at all.
    headless_push_pick(nullptr);
    EXPECT_EQ(mac_locate_dos_choose(&places, &cfg), 0);
    mac_cfg_set(&cfg, "dos_ask", "never");
    // After a refusal the panel opens again, so a second pick is needed; the null one is what ends
    // the loop.
    headless_push_pick(dir.at("nothing").c_str());  // refused: its message, the panel again
    headless_push_pick(nullptr);
    EXPECT_EQ(mac_locate_dos_choose(&places, &cfg), 0);
    EXPECT_EQ(std::string(headless_last_alert().body),
              dir.at("nothing") + " is not a folder, ZAN.EXE or a ZIP file of Zanovia for DOS.");
    // Cancelling changes nothing: the earlier "never" is removed only once an edition has really
    // been chosen.
    EXPECT_STREQ(mac_cfg_get(&cfg, "dos_ask"), "never");
    // An edition chosen: recorded for the next start, asked again from now on.
    put_dos_edition("dos");
    // The program file is picked rather than its folder, and the setting keeps the path exactly as
    // picked.
    headless_push_pick(dir.at("dos/ZAN.EXE").c_str());
    EXPECT_EQ(mac_locate_dos_choose(&places, &cfg), 1);
    EXPECT_STREQ(mac_cfg_get(&cfg, "dos_data"), dir.at("dos/ZAN.EXE").c_str());
    EXPECT_EQ(mac_cfg_get(&cfg, "dos_ask"), nullptr);
    EXPECT_EQ(std::string(headless_last_alert().body),
              "The DOS files are recorded. The DOS graphics become available the next time "
              "zan64 starts.");
    EXPECT_EQ(headless_last_alert().style, AlertStyle::Informational);
    // The file on disk is checked as well as the settings in memory, since the next start has only
    // the file to go by. The old dos_ask line must be gone from it, or that start would still not
    // ask.
    const std::string saved = dir.read("settings/zan64.cfg");
    EXPECT_NE(saved.find("dos_data=" + dir.at("dos/ZAN.EXE")), std::string::npos);
    EXPECT_EQ(saved.find("dos_ask"), std::string::npos);
}

}  // namespace locate_dos_test
