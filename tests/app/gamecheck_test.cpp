// The start-up's check of the game files beside zan.exe: what a resource
// file must be for the game's reader, its string lists and its pictures;
// the font file and the sounds; the names the loaded zan.exe gives them.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_gamecheck.h"
#include "app/app_startup.h"
#include "tests/app/app_test_util.h"
#include "tests/fixtures/resource_content.h"
#include "tests/fixtures/rsc_writer.h"
#include "tests/fixtures/znpc_writer.h"
#include "tests/support/fifo_probe.h"
#include "tests/support/unprivileged.h"
#include "tests/support/wav.h"
#include "tests/support/zan_test.h"

namespace gamecheck_test_cpp {

// Feeds sound and deliberately damaged game files to the start-up checks and compares the exact
// text of each refusal. The resource file tests work in memory: a case builds bytes, check() turns
// the result into a string, and "" stands for accepted. The folder tests share a fixture that
// writes a whole generated game into a temporary folder, loads zan.exe and only then asks for the
// names it holds. Their cases rebuild that folder, damage one thing in it, run the check and look
// at the return code, the message and stderr.
std::string as_text(const std::vector<uint8_t> &b) {
    return std::string(b.begin(), b.end());
}

// The most significant byte comes first. Nothing checks the range, so the caller must know that
// four bytes exist from at onwards.
uint32_t read_be32(const std::vector<uint8_t> &b, size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}
// Writes the low bytes of v, most significant first, over what is there; the vector does not grow.
// With v = 0x7FFF and bytes = 2, the shifts are 8 and 0, giving 0x7F and then 0xFF.
void put_be(std::vector<uint8_t> &b, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * (bytes - 1 - i)));
}

// A picture resource's header alone with its colours and one coded byte.
std::vector<uint8_t> picture_header(uint16_t width, uint16_t height, uint8_t code_size = 2) {
    // Width and height are stored high byte first, so 2726 becomes 0x0A, 0xA6. The whole resource
    // is 12 bytes whatever size it claims, which lets the cases claim huge pictures without
    // building their pixels.
    return {static_cast<uint8_t>(width >> 8),
            static_cast<uint8_t>(width),
            static_cast<uint8_t>(height >> 8),
            static_cast<uint8_t>(height),
            code_size,
            0,
            10,
            20,
            30,
            1,
            0x05,
            0};
}

// The check of one file: "" when accepted, else what is wrong.
std::string check(const std::vector<uint8_t> &file) {
    ResourceFileSummary summary;
    char why[256] = "";
    // The text in why counts only when the result is not 0. For an empty vector data() may be
    // null, so the check has to go by the size before it reads a byte.
    return startup_check_resource_file(file.data(), file.size(), &summary, why, sizeof why) == 0
               ? ""
               : why;
}

TEST(ResourceFileCheck, TheGamesOwnFilesPass) {
    for (const std::vector<uint8_t> &file : game_resource_files()) EXPECT_EQ(check(file), "");
}

// Each way a file's index or content can fail the game's readers, and the
// nearest file that passes.
TEST(ResourceFileCheck, WhatTheGamesReadersRelyOn) {
    const std::vector<uint8_t> lists = rsc_file({{"STR#", 140, "", rsc_string_list({"a", "bc"})}});
    // The word at 0 says where the resource data starts and the word at 4 where the map starts.
    // The cases below use both offsets to reach the bytes they damage.
    const uint32_t data_area = read_be32(lists, 0);
    const uint32_t map = read_be32(lists, 4);
    struct Case {
        const char *what;
        // A file is built only when its case runs. Lambdas that capture by reference use lists,
        // map and long_name, so these must be declared before the table and outlive it.
        std::function<std::vector<uint8_t>()> make;
        std::string why;  // empty: accepted
    };
    // One character more than the 31 the game keeps.
    const std::string long_name(32, 'n');
    const Case cases[] = {
        {"empty", [] { return std::vector<uint8_t>{}; },
         "it is shorter than the 16 bytes of its header"},
        {"a map past the end",
         [&] {
             std::vector<uint8_t> f = lists;
             // The map still starts inside the file, but the ten bytes left there cannot hold it.
             put_be(f, 4, static_cast<uint32_t>(f.size()) - 10, 4);
             return f;
         },
         "its resource map lies outside the file"},
        {"cut inside the type list",
         [&] { return std::vector<uint8_t>(lists.begin(), lists.begin() + map + 33); },
         "its list of resource types runs past its end"},
        {"a length word outside",
         [&] {
             std::vector<uint8_t> f = lists;
             // Moves the start of the data area far past the end of this small file, so even the
             // length word in front of the resource cannot be read.
             put_be(f, 0, 0x00FFFFF0, 4);
             return f;
         },
         "the length of its resource 'STR#' 140 lies outside the file"},
        {"a 16 MB length word",
         [&] {
             std::vector<uint8_t> f = lists;
             // Here the length word itself lies inside the file and only the size it states, 16 x
             // 1048576 = 16777216 bytes, does not fit.
             put_be(f, data_area, 16u << 20, 4);
             return f;
         },
         "its resource 'STR#' 140 of 16777216 bytes runs past the end of the file"},
        {"a list counting more strings than it holds",
         [] {
             // The count says 3, string 1 has length 1 and takes the 'a', and nothing is left for
             // the length byte of string 2.
             return rsc_file({{"STR#", 140, "", {0, 3, 1, 'a'}}});
         },
         "its string list 140 ends inside string 2 of the 3 it counts"},
        {"a string of 0xFF characters in a short list",
         [] {
             // The length byte must be read as unsigned: 255 characters are claimed and two
             // follow. Taken as a signed char it would be -1, and a plain comparison with the
             // bytes left would let it through.
             return rsc_file({{"STR#", 140, "", {0, 1, 0xFF, 'a', 'b'}}});
         },
         "its string list 140 ends inside string 1 of the 1 it counts"},
        {"a long string where the game keeps 31 characters",
         [&] {
             // The short "Ok" in front shows that the message counts strings from 1.
             return rsc_file({{"STR#", 143, "", rsc_string_list({"Ok", long_name})}});
         },
         "string 2 of its name list 143 has 32 characters, more than the 31 the game keeps"},
        {"31 characters kept",
         [&] {
             return rsc_file({{"STR#", 143, "", rsc_string_list({std::string(31, 'n')})}});
         },
         ""},
        {"a long string past the strings the game copies",
         [&] {
             // Thirteen short titles make the long name string 14. It passes, so the limit of 31
             // must be applied only to the strings the game copies, not to the whole list.
             std::vector<std::string> s(13, "title");
             s.push_back(long_name);
             return rsc_file({{"STR#", 146, "", rsc_string_list(s)}});
         },
         ""},
        {"a picture of 4096 x 4096",
         [] {
             return rsc_file({{"ZnPc", 300, "", picture_header(4096, 4096)}});
         },
         "its picture 300 of 4096 x 4096 pixels is empty or larger than the largest screen "
         "(2726 x 1600)"},
        {"a picture of the largest screen",
         [] {
             // Both sides are exactly at the limit, so the comparison must let equal values
             // through. One coded byte cannot fill such a picture, so passing also shows that the
             // check does not demand complete pixels.
             return rsc_file({{"ZnPc", 300, "", picture_header(2726, 1600)}});
         },
         ""},
        {"a picture of no rows",
         [] {
             return rsc_file({{"ZnPc", 300, "", picture_header(10, 0)}});
         },
         "its picture 300 of 10 x 0 pixels is empty or larger than the largest screen (2726 x "
         "1600)"},
        {"a picture shorter than its header",
         [] {
             // Five bytes give the width, the height and the code size, then stop before the byte
             // that the next case sets to 200.
             return rsc_file({{"ZnPc", 300, "", {0, 8, 0, 8, 2}}});
         },
         "its picture 300 is shorter than its header"},
        {"a picture whose colours run past it",
         [] {
             std::vector<uint8_t> p = picture_header(8, 8);
             // Byte 5 governs how many colours follow. Only six bytes come after it, far too few
             // for the number claimed now.
             p[5] = 200;
             return rsc_file({{"ZnPc", 300, "", p}});
         },
         "the colours of its picture 300 run past its end"},
        {"a picture code size of 11",
         [] {
             return rsc_file({{"ZnPc", 300, "", picture_header(8, 8, 11)}});
         },
         "its picture 300 has a code size of 11 (at most 10)"},
        {"a type code of four zero bytes",
         [] {
             // The length has to be given: a string made from a plain literal of zero bytes would
             // end at the first one and be empty.
             return rsc_file({{std::string(4, '\0'), 7, "", {'x'}}});
         },
         "a type code of its resources is four zero bytes"},
        {"a name outside",
         [] {
             std::vector<uint8_t> f = rsc_file({{"TEXT", 7, "Hi", {'x'}}});
             const uint32_t m = read_be32(f, 4);
             // Steps over the count word of the type list and its single type entry to the first
             // reference. This holds only because the file has one type; each further type would
             // push the references back by another entry.
             const uint32_t refs = m + kRscTypeListAt + 2 + kRscTypeEntryBytes;
             // The name offset follows the reference's two-byte number. The resource needs a real
             // name, "Hi", so that there is an offset to damage.
             put_be(f, refs + 2, 0x7FFF, 2);
             return f;
         },
         "the name of its resource 'TEXT' 7 lies outside it"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(check(c.make()), c.why);
    }
}

// The index entries the game makes are bounded over all five files: one
// file of 2,049 entries is refused, and so are five that add up to more.
TEST(ResourceFileCheck, TheIndexEntriesAreBounded) {
    std::vector<RscResource> many;
    // These 2,048 resources share one type, and that type takes an index entry as well, which
    // makes 2,049. Dropping one resource below brings the total to exactly 2,048, which passes.
    for (uint16_t id = 0; id < 2048; ++id) many.push_back({"TEXT", id, "", {'x'}});
    EXPECT_EQ(check(rsc_file(many)), "its index names more than 2048 resources");
    many.pop_back();
    EXPECT_EQ(check(rsc_file(many)), "");
}

// Holds the game folder, the names handed to the check and the message it writes. The file names
// come from the fixtures' own tables, so the folder tests do not depend on reading them correctly
// out of zan.exe; only the movie pictures are taken from there.
class GameFilesCheck : public ZanTest {
  protected:
    TempDir dir;
    GameFileNames names;
    char message[2048] = "";
    void SetUp() override {
        ZanTest::SetUp();
        put_game(dir, "game");
        for (int i = 0; i < kGameResourceFiles; ++i) names.resources[i] = kGameResFiles[i];
        names.font = kGameFontFile;
        names.font_prefix = kGameFontPrefix;
        for (const char *s : kGameSoundFiles) names.sounds.push_back(s);
        NeModule module;
        // The call for the names is given no module and reads what this load left behind, so the
        // load must come first. If it fails, the assertion ends SetUp and the test body does not
        // run.
        ASSERT_EQ(startup_load(reinterpret_cast<const uint8_t *>(game_exe_bytes().data()), &module),
                  0);
        GameFileNames from_exe;
        startup_game_file_names(&from_exe);
        names.movie_pictures = from_exe.movie_pictures;
    }
    int run_check() {
        // Clears the text of the run before, so that an accepted folder compares equal to "".
        message[0] = 0;
        return startup_check_game_files(dir.at("game").c_str(), names, message, sizeof message);
    }
};

// The names come from the loaded zan.exe's data segment.
TEST_F(GameFilesCheck, TheNamesAreTheDataSegments) {
    NeModule module;
    ASSERT_EQ(startup_load(reinterpret_cast<const uint8_t *>(game_exe_bytes().data()), &module), 0);
    GameFileNames from_exe;
    startup_game_file_names(&from_exe);
    for (int i = 0; i < kGameResourceFiles; ++i) EXPECT_EQ(from_exe.resources[i], kGameResFiles[i]);
    EXPECT_EQ(from_exe.font, kGameFontFile);
    EXPECT_EQ(from_exe.font_prefix, kGameFontPrefix);
    // The count together with the first and last name pins the extent and direction of the list
    // without repeating it.
    EXPECT_EQ(from_exe.sounds.size(), 23u);
    EXPECT_EQ(from_exe.sounds.front(), "STAL.WAV");
    EXPECT_EQ(from_exe.sounds.back(), "LOSE2.WAV");
    // The pictures the movies load, each once, all of them pictures of the game.
    ASSERT_FALSE(from_exe.movie_pictures.empty());
    for (const int16_t id : from_exe.movie_pictures) {
        // Counts over the whole list for each number, so a duplicate is reported at both of its
        // places.
        EXPECT_EQ(std::count(from_exe.movie_pictures.begin(), from_exe.movie_pictures.end(), id),
                  1);
        EXPECT_NO_THROW(game_picture_spec(static_cast<uint16_t>(id))) << id;
    }
}

TEST_F(GameFilesCheck, TheSyntheticFolderPasses) {
    // A sound folder must also be silent: a warning on stderr fails the test even when the result
    // is 0.
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_check(), 0) << message;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Each damaged, missing or misplaced file is refused with its name and what
// is wrong; a missing sound is said and the start goes on.
TEST_F(GameFilesCheck, DamagedFilesAreRefusedByName) {
    const std::string folder = dir.at("game");
    // front() on an empty vector is undefined, so this must stop the test first.
    ASSERT_FALSE(names.movie_pictures.empty());
    const uint16_t kMoviePicture = static_cast<uint16_t>(names.movie_pictures.front());
    constexpr uint16_t kNoSuchPicture = 30000;
    const std::string wav = placeholder_wav();
    struct Case {
        const char *what;
        // An ASSERT inside one of these leaves only the lambda. The loop still runs the check for
        // that case, so further failures may follow the first.
        std::function<void()> damage;
        std::string message;  // empty: accepted
    };
    const Case cases[] = {
        {"an empty resource file", [&] { dir.write("game/ZanData0.rsc", ""); },
         "ZanData0.rsc in the data directory " + folder +
             " is damaged: it is shorter than the 16 bytes of its header."},
        {"a missing resource file", [&] { ::unlink(dir.at("game/ZanData3.rsc").c_str()); },
         "ZanData3.rsc is missing from the data directory " + folder +
             ". zan64 needs every file of your copy of Zanovia for Windows."},
        {"a resource file as a pipe",
         [&] {
             ::unlink(dir.at("game/ZanData3.rsc").c_str());
             // The old file has to go first, since a pipe cannot be made under a name that exists.
             ASSERT_TRUE(make_fifo(dir.at("game/ZanData3.rsc")));
         },
         "ZanData3.rsc in the data directory " + folder + " is not a regular file."},
        {"a resource file that links to itself",
         [&] {
             ::unlink(dir.at("game/ZanData3.rsc").c_str());
             // The target is relative and resolves in the link's own folder, so the link leads
             // back to itself.
             ASSERT_EQ(symlink("ZanData3.rsc", dir.at("game/ZanData3.rsc").c_str()), 0);
         },
         "ZanData3.rsc in the data directory " + folder +
             " cannot be read (Too many levels of symbolic links)."},
        {"a resource file of 32 MiB and a byte",
         [&] { ASSERT_EQ(truncate(dir.at("game/ZanData4.rsc").c_str(), (32 << 20) + 1), 0); },
         "ZanData4.rsc in the data directory " + folder +
             " is larger than a resource file of the game can be (33554432 bytes)."},
        {"an unreadable resource file",
         [&] { ASSERT_EQ(chmod(dir.at("game/ZanData3.rsc").c_str(), 0), 0); },
         "ZanData3.rsc in the data directory " + folder + " cannot be read (Permission denied)."},
        {"a picture a movie shows, missing",
         [&] {
             // The movie player drew from the picture it asked for: a null
             // selector's fault in the middle of the opening.
             int holders = 0;
             const std::vector<std::vector<uint8_t>> files = game_resource_files();
             for (int i = 0; i < kGameResourceFiles; ++i) {
                 std::vector<uint8_t> file = files[i];
                 // Renumbering keeps the file well formed, so the check can object only to the
                 // absent number. Files without the picture are skipped and stay as put_game wrote
                 // them.
                 if (!rsc_renumber(file, "ZnPc", kMoviePicture, kNoSuchPicture)) continue;
                 dir.write(std::string("game/") + kGameResFiles[i], as_text(file));
                 ++holders;
             }
             // Exactly one file must have held the picture. With 0 nothing would have been
             // damaged, and the expected message would fail for the wrong reason.
             ASSERT_EQ(holders, 1);
         },
         "The resource files in the data directory " + folder + " hold no picture " +
             std::to_string(kMoviePicture) + ", which the game's movies show."},
        {"no sprite sheet", [&] { dir.write("game/ZanData3.rsc", as_text(rsc_file({}))); },
         "The resource files in the data directory " + folder +
             " hold no sprite sheet (picture 200), which the game cuts its shapes from."},
        {"a small sprite sheet in a later file",
         [&] {
             // The width is one pixel short while the height is ample, so the width alone must
             // cause the refusal. ZanData3.rsc keeps its good sheet, which does not excuse a small
             // one here.
             dir.write("game/ZanData4.rsc",
                       as_text(rsc_file({{"ZnPc", 200, "", picture_header(1471, 400)}})));
         },
         "ZanData4.rsc in the data directory " + folder +
             " is damaged: its sprite sheet (picture 200) of 1471 x 400 pixels is smaller than "
             "the 1472 x 192 the game cuts its shapes from."},
        {"a cut font file",
         [&] {
             // The file's text is held, not viewed: as_text gives a new string.
             const std::string font = as_text(game_font_file());
             // Losing the last byte is enough to cost one whole face: 20 of 21 remain.
             dir.write("game/ZANFONT.FON", font.substr(0, font.size() - 1));
         },
         "ZANFONT.FON in the data directory " + folder +
             " is damaged: it holds 20 of the 21 faces the game draws its texts with."},
        {"a damaged system font", [&] { dir.write("game/vgasys.fon", "MZ not a font"); },
         "vgasys.fon in the data directory " + folder +
             " is damaged: it holds no face of a raster font."},
        {"a sound of 1 Hz",
         [&] { dir.write("game/OPENING.WAV", wav_file(1, 1, 8, std::string(300, '\x80'))); },
         "OPENING.WAV in the data directory " + folder +
             " is not a sound the game can play: it has a sample rate of 1 Hz, outside 4,000 to "
             "48,000 Hz."},
        {"a sound cut short", [&] { dir.write("game/S_BEEP.WAV", wav.substr(0, wav.size() - 10)); },
         "S_BEEP.WAV in the data directory " + folder +
             " is damaged: it is cut short, 10 bytes of its sound are missing."},
        {"a sound a byte short",
         [&] { dir.write("game/S_BEEP.WAV", wav.substr(0, wav.size() - 1)); },
         "S_BEEP.WAV in the data directory " + folder +
             " is damaged: it is cut short, 1 byte of its sound is missing."},
        {"a missing sound", [&] { ::unlink(dir.at("game/CANNON.WAV").c_str()); }, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Damage stays on disk, so each case starts from a fresh folder. Without this a pipe, a
        // link or a missing file would carry over into the next case.
        std::filesystem::remove_all(dir.at("game"));
        put_game(dir, "game");
        c.damage();
        testing::internal::CaptureStderr();
        // Neither 0 nor -1, so a check that never ran cannot be taken for a result.
        int rc = 1;
        // Opening a pipe with no writer can block for ever; this makes such a wait a failure
        // instead of a hung test. The path is the one where the pipe case puts its pipe.
        EXPECT_TRUE(returns_without_waiting(dir.at("game/ZanData3.rsc"), [&] {
            // Root can read a file of mode 0, so the unreadable case would be accepted if the
            // check ran with root's rights.
            EXPECT_TRUE(as_unprivileged(dir.path(), [&] { rc = run_check(); }));
        }));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, c.message.empty() ? 0 : -1);
        EXPECT_EQ(std::string(message), c.message);
        if (c.message.empty()) {
            // The missing CANNON.WAV is the only accepted case, so its warning is written out
            // here. Another accepted case would need its own expected text.
            EXPECT_EQ(said, "zan64: CANNON.WAV is missing from the data directory " + folder +
                                "; the game plays no sound in its place.\n");
        }
    }
}

}  // namespace gamecheck_test_cpp
