// Installing the Windows edition from archives made by Info-ZIP: the game in
// a sub-folder, names with backslashes, names that must be refused, symbolic
// links in the archive and in the install folder, the update pass that keeps
// the player's own edits, a crashed run's leftover, a second start that
// writes nothing, the manifest and every refusal message.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/app_install.h"
#include "app/app_startup.h"
#include "platform/host/host_files.h"
#include "res/sha256.h"
#include "tests/app/app_test_util.h"
#include "tests/support/oracle.h"
#include "tests/support/zan_test.h"

namespace install_test_cpp {

std::string sha_of(const std::string &bytes) {
    char hex[65];
    sha256_hex(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), hex);
    return hex;
}

class Install : public ZanTest {
  protected:
    TempDir dir;
    ProgramPlaces places{};
    GameLocation loc{};
    char message[2048] = "";

    void SetUp() override {
        ZanTest::SetUp();
        ZAN_REQUIRE_PROGRAM("zip", "zip");
        set_root(dir.at("user"));
    }
    void TearDown() override {
        mac_found_free(&loc);
        ZanTest::TearDown();
    }
    void set_root(const std::string &root) {
        std::snprintf(places.install_dir, sizeof places.install_dir, "%s", root.c_str());
    }
    std::string root() const { return places.install_dir; }
    // Zips the source folder (relative to the temporary folder) with Info-ZIP.
    std::string zip(const std::string &src, const std::string &name,
                    std::vector<std::string> args = {"-r", "."}) {
        const std::string archive = dir.at(name);
        infozip_archive(dir.at(src), archive, args);
        return archive;
    }
    int install(const std::string &archive) {
        message[0] = 0;
        loc = GameLocation{};
        return win_zip(archive.c_str(), &places, &loc, message, sizeof message);
    }
    std::string installed(const std::string &rel) const {
        std::ifstream f(root() + "/ZanWin/" + rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    bool installed_exists(const std::string &rel) const {
        struct stat st;
        return lstat((root() + "/ZanWin/" + rel).c_str(), &st) == 0;
    }
};

TEST_F(Install, GameInASubFolderInstallsRelativeToIt) {
    put_game(dir, "src/Zanovia 1.0");
    dir.write("src/Zanovia 1.0/extra/notes.txt", "the player's notes");
    dir.write("src/readme.txt", "beside the game");
    dir.write("src/Other/data.bin", "another folder");
    const std::string archive = zip("src", "game.zip");
    ASSERT_EQ(install(archive), 0) << message;
    EXPECT_EQ(std::string(loc.data_dir), root() + "/ZanWin");
    for (const GameFile &f : game_files_once()) EXPECT_EQ(installed(f.name), f.bytes) << f.name;
    EXPECT_EQ(installed("extra/notes.txt"), "the player's notes");
    EXPECT_FALSE(installed_exists("readme.txt"));
    EXPECT_FALSE(installed_exists("Other"));
    EXPECT_FALSE(installed_exists("Zanovia 1.0"));

    // The manifest: the archive's digest, then each installed file in archive order.
    std::ifstream mf(root() + "/ZanWin.manifest");
    std::string line;
    ASSERT_TRUE(std::getline(mf, line));
    std::ifstream af(archive, std::ios::binary);
    EXPECT_EQ(line, "zip " + sha_of(std::string(std::istreambuf_iterator<char>(af), {})));
    EXPECT_EQ(line.size(), 68u);
    int files = 0;
    while (std::getline(mf, line)) {
        ASSERT_GT(line.size(), 70u);
        ASSERT_EQ(line.substr(0, 5), "file ");
        ASSERT_EQ(line[69], ' ');
        EXPECT_EQ(line.substr(5, 64), sha_of(installed(line.substr(70)))) << line;
        ++files;
    }
    EXPECT_EQ(files, static_cast<int>(game_files_once().size()) + 1);
}

TEST_F(Install, BackslashNamesOfAWindowsArchive) {
    std::vector<std::string> names;
    for (const GameFile &f : game_files_once()) {
        dir.write("src/GAME\\" + f.name, f.bytes);
        names.push_back("GAME\\" + f.name);
    }
    dir.write("src/GAME\\SOUND\\EXTRA.WAV", "wav");
    names.push_back("GAME\\SOUND\\EXTRA.WAV");
    ASSERT_EQ(install(zip("src", "win.zip", names)), 0) << message;
    EXPECT_EQ(installed("zan.exe"), game_exe_bytes());
    EXPECT_EQ(installed("SOUND/EXTRA.WAV"), "wav");
}

TEST_F(Install, SecondStartWithTheSameArchiveWritesNothing) {
    put_game(dir, "src");
    const std::string archive = zip("src", "game.zip");
    ASSERT_EQ(install(archive), 0) << message;
    std::vector<std::pair<std::string, FileId>> before;
    for (const GameFile &f : game_files_once())
        before.push_back({f.name, file_id(root() + "/ZanWin/" + f.name)});
    before.push_back({"manifest", file_id(root() + "/ZanWin.manifest")});
    before.push_back({"folder", file_id(root() + "/ZanWin")});
    ASSERT_EQ(install(archive), 0) << message;
    EXPECT_EQ(std::string(loc.data_dir), root() + "/ZanWin");
    std::vector<std::pair<std::string, FileId>> after;
    for (const GameFile &f : game_files_once())
        after.push_back({f.name, file_id(root() + "/ZanWin/" + f.name)});
    after.push_back({"manifest", file_id(root() + "/ZanWin.manifest")});
    after.push_back({"folder", file_id(root() + "/ZanWin")});
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_TRUE(before[i].second == after[i].second) << before[i].first;
        EXPECT_NE(after[i].second.mtime_ns, -1) << after[i].first;
    }
}

TEST_F(Install, UpdateKeepsThePlayersEdits) {
    put_game(dir, "v1");
    dir.write("v1/ZanData0.rsc", "first edition 0");
    dir.write("v1/ZanData1.rsc", "first edition 1");
    ASSERT_EQ(install(zip("v1", "v1.zip")), 0) << message;
    // The player edits one file, removes another and adds one of his own.
    std::ofstream(root() + "/ZanWin/ZanData1.rsc", std::ios::trunc) << "my own edit";
    std::remove((root() + "/ZanWin/ZanData2.rsc").c_str());
    std::ofstream(root() + "/ZanWin/MINE.SAV") << "saved game";
    const FileId unchanged = file_id(root() + "/ZanWin/ZanData3.rsc");

    put_game(dir, "v2");
    dir.write("v2/ZanData0.rsc", "second edition 0");
    dir.write("v2/ZanData1.rsc", "second edition 1");
    dir.write("v2/NEW.TXT", "new in v2");
    const std::string v2 = zip("v2", "v2.zip");
    ASSERT_EQ(install(v2), 0) << message;
    EXPECT_EQ(installed("ZanData0.rsc"), "second edition 0");  // untouched since the install
    EXPECT_EQ(installed("ZanData1.rsc"), "my own edit");       // the player's
    std::string generated2;
    for (const GameFile &f : game_files())
        if (f.name == "ZanData2.rsc") generated2 = f.bytes;
    EXPECT_EQ(installed("ZanData2.rsc"), generated2);  // written again
    EXPECT_EQ(installed("NEW.TXT"), "new in v2");
    EXPECT_EQ(installed("MINE.SAV"), "saved game");
    EXPECT_TRUE(file_id(root() + "/ZanWin/ZanData3.rsc") == unchanged);
    EXPECT_FALSE(installed_exists("ZanData0.rsc.zan64-new"));
    // The manifest now names the new archive and what it installed.
    std::ifstream mf(root() + "/ZanWin.manifest");
    std::string first;
    std::getline(mf, first);
    std::ifstream af(v2, std::ios::binary);
    EXPECT_EQ(first, "zip " + sha_of(std::string(std::istreambuf_iterator<char>(af), {})));
}

TEST_F(Install, TheSameFilesInOtherBytesRunTheUpdatePassAndFindEverythingEqual) {
    put_game(dir, "src");
    ASSERT_EQ(install(zip("src", "deflated.zip")), 0) << message;
    const FileId exe = file_id(root() + "/ZanWin/zan.exe");
    const FileId manifest = file_id(root() + "/ZanWin.manifest");
    ASSERT_EQ(install(zip("src", "stored.zip", {"-0", "-r", "."})), 0) << message;
    EXPECT_TRUE(file_id(root() + "/ZanWin/zan.exe") == exe);
    EXPECT_FALSE(file_id(root() + "/ZanWin.manifest") == manifest);
}

TEST_F(Install, TheUpdatePassNeverFollowsALinkInTheInstallFolder) {
    put_game(dir, "v1");
    ASSERT_EQ(install(zip("v1", "v1.zip")), 0) << message;
    dir.write("outside/victim.rsc", "not yours");
    dir.mkdir("outside/folder");
    const std::string zw = root() + "/ZanWin/";
    std::remove((zw + "ZanData3.rsc").c_str());
    ASSERT_EQ(symlink(dir.at("outside/victim.rsc").c_str(), (zw + "ZanData3.rsc").c_str()), 0);
    ASSERT_EQ(symlink(dir.at("outside/folder").c_str(), (zw + "SOUND").c_str()), 0);

    put_game(dir, "v2");
    dir.write("v2/ZanData3.rsc", "changed in v2");
    dir.write("v2/SOUND/NEW.WAV", "new sound");
    ASSERT_EQ(install(zip("v2", "v2.zip")), 0) << message;
    EXPECT_EQ(dir.read("outside/victim.rsc"), "not yours");
    EXPECT_FALSE(dir.exists("outside/folder/NEW.WAV"));
    struct stat st;
    ASSERT_EQ(lstat((zw + "ZanData3.rsc").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));  // the player's link is left as it is
}

TEST_F(Install, ALeftoverTemporaryFolderOfThisProcessIsRemoved) {
    const std::string tmp = "user/ZanWin.tmp-" + std::to_string(static_cast<long>(getpid()));
    dir.write(tmp + "/junk/old.bin", "from a crashed run");
    put_game(dir, "src");
    ASSERT_EQ(install(zip("src", "game.zip")), 0) << message;
    EXPECT_FALSE(dir.exists(tmp));
    EXPECT_FALSE(installed_exists("junk"));
}

TEST_F(Install, AFailedUpdateReportsTheFile) {
    put_game(dir, "v1");
    ASSERT_EQ(install(zip("v1", "v1.zip")), 0) << message;
    std::remove((root() + "/ZanWin/ZanData4.rsc").c_str());
    dir.mkdir("user/ZanWin/ZanData4.rsc/inside");
    put_game(dir, "v2");
    dir.write("v2/EXTRA.TXT", "x");
    ASSERT_EQ(install(zip("v2", "v2.zip")), -1);
    EXPECT_EQ(std::string(message), root() + "/ZanWin/ZanData4.rsc cannot be written.");
}

// A file the last install wrote that cannot be replaced: its message, the
// file and the old manifest stay as they were.
TEST_F(Install, AFileThatCannotBeReplacedIsReported) {
    put_game(dir, "v1");
    dir.write("v1/ZanData1.rsc", "first edition 1");
    ASSERT_EQ(install(zip("v1", "v1.zip")), 0) << message;
    const std::string manifest = dir.read("user/ZanWin.manifest");
    // A folder where the replacement would be written first.
    dir.write("user/ZanWin/ZanData1.rsc.zan64-new/in the way", "x");
    put_game(dir, "v2");
    dir.write("v2/ZanData1.rsc", "second edition 1");
    ASSERT_EQ(install(zip("v2", "v2.zip")), -1);
    EXPECT_EQ(std::string(message), root() + "/ZanWin/ZanData1.rsc cannot be replaced.");
    EXPECT_EQ(installed("ZanData1.rsc"), "first edition 1");
    EXPECT_EQ(dir.read("user/ZanWin.manifest"), manifest);
}

// Archives that are refused, with their messages.
TEST_F(Install, Refusals) {
    put_game(dir, "good");
    const std::string good = zip("good", "good.zip");

    dir.write("nozip/fake.zip", "PK, but not an archive at all");
    put_game(dir, "noexe");
    std::remove(dir.at("noexe/zan.exe").c_str());
    put_game(dir, "twice/a");
    put_game(dir, "twice/b");
    dir.write("wrong/zan.exe", game_exe_bytes().substr(0, 1000));
    put_game(dir, "link/Game");
    ASSERT_EQ(symlink("/etc/passwd", dir.at("link/Game/passwd").c_str()), 0);
    put_game(dir, "trav/Game");
    dir.write("trav/Game/xx/evil.txt", "escape");

    const std::string no_exe = zip("noexe", "noexe.zip");
    const std::string twice = zip("twice", "twice.zip");
    const std::string wrong = zip("wrong", "wrong.zip");
    const std::string link = zip("link", "link.zip", {"-y", "-r", "."});
    // Info-ZIP never stores "..": write it over a name of the same length.
    std::string trav = zip("trav", "trav.zip");
    {
        std::ifstream in(trav, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        for (size_t at; (at = bytes.find("Game/xx/evil.txt")) != std::string::npos;)
            bytes.replace(at, 16, "Game/../evil.txt");
        std::ofstream(trav, std::ios::binary | std::ios::trunc) << bytes;
    }

    struct Case {
        std::string archive;
        std::string message;
    };
    // One byte over the largest archive read (sparse: nothing is written).
    dir.write("huge.zip", "");
    ASSERT_EQ(truncate(dir.at("huge.zip").c_str(), off_t{kZipFileMax} + 1), 0);

    const Case cases[] = {
        {dir.at("missing.zip"), "The ZIP file " + dir.at("missing.zip") + " cannot be read."},
        {dir.at("huge.zip"), "The ZIP file " + dir.at("huge.zip") + " is too large."},
        {dir.at("nozip/fake.zip"), "The ZIP file " + dir.at("nozip/fake.zip") +
                                       " cannot be used. The file is not a ZIP archive (no end "
                                       "of central directory)."},
        {no_exe, "The ZIP file " + no_exe + " holds no zan.exe of Zanovia for Windows."},
        {twice, "The ZIP file " + twice + " holds more than one zan.exe."},
        {wrong, "The ZIP file " + wrong +
                    " does not hold the pinned zan.exe (its size or SHA-256 differs)."},
        {link, "The ZIP file " + link +
                   " cannot be used. The ZIP archive's entry Game/passwd is a symbolic link."},
        {trav, "The ZIP file " + trav +
                   " cannot be used. The ZIP archive's entry name Game/../evil.txt is not a safe "
                   "relative path."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.archive);
        EXPECT_EQ(install(c.archive), -1);
        EXPECT_EQ(std::string(message), c.message);
        EXPECT_FALSE(dir.exists("user/ZanWin"));
    }

    set_root("");
    EXPECT_EQ(install(good), -1);
    EXPECT_EQ(std::string(message),
              "The per-user folder for the files of " + good + " cannot be found.");
    dir.write("afile", "");
    set_root(dir.at("afile/zan64"));
    EXPECT_EQ(install(good), -1);
    EXPECT_EQ(std::string(message), "The folder " + dir.at("afile/zan64") + " cannot be created.");
}

// An archive whose game files unpack to more than a copy of the game takes
// (a few hundred kilobytes of zeros that inflate to 64 MiB and more) is
// refused before anything of it is written or held.
TEST_F(Install, AnArchiveThatUnpacksToMoreThanAGameIsRefused) {
    put_game(dir, "bomb/Game");
    dir.write("bomb/Game/fill.dat", "");
    const off_t fill = static_cast<off_t>(kInstallTotalMax) - static_cast<off_t>(kGameExeBytes);
    ASSERT_EQ(truncate(dir.at("bomb/Game/fill.dat").c_str(), fill), 0);  // zeros, sparse
    const std::string bomb = zip("bomb", "bomb.zip");
    EXPECT_LT(std::filesystem::file_size(bomb), 1u << 20);
    EXPECT_EQ(install(bomb), -1);
    EXPECT_NE(std::string(message).find("The ZIP file " + bomb + " unpacks to "), std::string::npos)
        << message;
    EXPECT_NE(std::string(message).find(
                  " bytes, more than a copy of Zanovia for Windows takes (at most 67108864)."),
              std::string::npos)
        << message;
    EXPECT_FALSE(dir.exists("user/ZanWin"));
}

// Two dots inside a name are an ordinary name: only a component that is ".."
// climbs out of the install folder. A name ending in a dot ("a..") is still
// refused, by the ZIP reader's rule for names Windows cannot hold.
TEST_F(Install, DotsInsideANameInstall) {
    put_game(dir, "dots/Game");
    const char *const names[] = {"readme..txt", "a..b", "..a", "sub/..x/y..z", "...a"};
    for (const char *n : names) dir.write(std::string("dots/Game/") + n, n);
    ASSERT_EQ(install(zip("dots", "dots.zip")), 0) << message;
    for (const char *n : names) EXPECT_EQ(installed(n), n) << n;

    put_game(dir, "tail/Game");
    dir.write("tail/Game/a..", "ends in dots");
    const std::string tail = zip("tail", "tail.zip");
    EXPECT_EQ(install(tail), -1);
    EXPECT_EQ(std::string(message),
              "The ZIP file " + tail +
                  " cannot be used. The ZIP archive's entry name Game/a.. is not a safe relative "
                  "path.");
}

// A folder path of exactly `length` bytes inside the temporary folder, created.
std::string path_of_length(const TempDir &dir, size_t length) {
    std::string p = dir.path();
    while (p.size() + 1 < length) {
        const size_t room = length - p.size() - 1;
        p += "/" + std::string(room > 200 ? 150 : room, 'p');
    }
    EXPECT_EQ(p.size(), length);
    EXPECT_EQ(make_folder(p.c_str()), 0);
    return p;
}

// An install that succeeds leaves a folder the start-up accepts; one whose
// folder the start-up would refuse is refused at install time.
TEST_F(Install, TheInstallFolderLimitIsTheStartupsLimit) {
    put_game(dir, "src");
    const std::string archive = zip("src", "game.zip");
    const size_t longest = kHostDataDirMax - (sizeof kInstallName - 1) - 1;  // 1,000
    int installed = 0;
    for (size_t length : {960, 985, 990, 995, 1000, 1001, 1003, 1010}) {
        SCOPED_TRACE(length);
        set_root(path_of_length(dir, length));
        if (install(archive) != 0) {
            if (length > longest)
                EXPECT_EQ(std::string(message),
                          "The per-user folder for the files of " + archive + " cannot be found.");
            else  // the temporary folder of a fresh install is longer than the install folder
                EXPECT_EQ(std::string(message), "The files of " + archive + " cannot be written.");
            continue;
        }
        ++installed;
        char real[kPlaceMax];
        uint8_t *exe = nullptr;
        char check[2048];
        EXPECT_EQ(startup_check_data(loc.data_dir, real, &exe, check, sizeof check), 0) << check;
        std::free(exe);
        host_files_reset();
    }
    EXPECT_GE(installed, 1);
}

// A name is measured against the install folder: one too long there is
// refused before anything is written; one that fits there but not under the
// longer temporary name fails a fresh install as a write, yet an existing
// install takes it.
TEST_F(Install, NamesTooLongToExtract) {
    put_game(dir, "short");
    put_game(dir, "long");
    const std::string fits(40, 'n'), too_long(41, 'n');  // with ".txt": 44 and 45 bytes
    dir.write("long/" + fits + ".txt", "long");
    dir.write("longer/" + too_long + ".txt", "longer");
    put_game(dir, "longer");
    const std::string short_zip = zip("short", "short.zip");
    const std::string long_zip = zip("long", "long.zip");
    const std::string longer_zip = zip("longer", "longer.zip");
    set_root(path_of_length(dir, 970));  // the install folder's files: 978 bytes + the name

    EXPECT_EQ(install(longer_zip), -1);
    EXPECT_EQ(
        std::string(message),
        "The ZIP file " + longer_zip + " holds a name too long to extract (" + too_long + ".txt).");
    EXPECT_EQ(install(long_zip), -1);
    EXPECT_EQ(std::string(message), "The files of " + long_zip + " cannot be written.");
    EXPECT_FALSE(installed_exists(""));
    EXPECT_FALSE(std::filesystem::exists(root() + "/ZanWin.tmp-" +
                                         std::to_string(static_cast<long>(getpid()))));

    ASSERT_EQ(install(short_zip), 0) << message;
    ASSERT_EQ(install(long_zip), 0) << message;  // the update pass writes in place
    EXPECT_EQ(installed(fits + ".txt"), "long");
}

TEST(InstallParts, ManifestReading) {
    const std::string a(64, 'a'), b(64, 'b'), c(64, 'c');
    const std::string text = "zip " + a + "\r\n" + "file " + b + " Sub/ZanData0.rsc\r\n" + "zip " +
                             c + "\n" + "file " + a + " \n" +  // no name
                             "file " + a + "x" + " bad\n" + "junk line\n" + "zip " +
                             std::string(63, 'a') + "G\n" +  // not a digest
                             "file " + std::string(64, 'F') + " upper.case\n" + "file " + c + " " +
                             std::string(256, 'n') + "\n" + "file " + c + " zan.exe";
    InstallManifest m{};
    ASSERT_EQ(manifest_parse(text.data(), text.size(), &m), 0);
    EXPECT_EQ(std::string(m.zip_sha), c);  // the last "zip" line wins
    ASSERT_EQ(m.count, 2);
    EXPECT_EQ(std::string(m.files[0].name), "Sub/ZanData0.rsc");
    EXPECT_EQ(std::string(m.files[0].sha), b);
    InstallFile f{};
    std::strcpy(f.name, "sub/zandata0.RSC");
    ASSERT_NE(manifest_sha(&m, &f), nullptr);
    EXPECT_EQ(std::string(manifest_sha(&m, &f)), b);
    std::strcpy(f.name, "ZAN.EXE");
    EXPECT_EQ(std::string(manifest_sha(&m, &f)), c);
    std::strcpy(f.name, "other");
    EXPECT_EQ(manifest_sha(&m, &f), nullptr);
    manifest_free(&m);

    ASSERT_EQ(manifest_read("/nonexistent/ZanWin.manifest", &m), 0);
    EXPECT_EQ(m.count, 0);
    EXPECT_EQ(m.zip_sha[0], 0);
    manifest_free(&m);
}

TEST(InstallParts, JoinAndMakeDirs) {
    char out[kJoinMax + 1];
    ASSERT_EQ(join(out, "/", "a"), 0);
    EXPECT_STREQ(out, "/a");
    ASSERT_EQ(join(out, "/x///", "b/c"), 0);
    EXPECT_STREQ(out, "/x/b/c");
    EXPECT_EQ(join(out, "/x", std::string(1019, 'n').c_str()), 0);   // 1,022 bytes
    EXPECT_EQ(join(out, "/x", std::string(1020, 'n').c_str()), -1);  // 1,023 bytes

    TempDir dir;
    ASSERT_EQ(make_dirs(dir.path().c_str(), "a/b/c.txt"), 0);
    EXPECT_TRUE(dir.exists("a/b"));
    EXPECT_FALSE(dir.exists("a/b/c.txt"));
    EXPECT_EQ(make_dirs(dir.path().c_str(), std::string(1100, 'n').c_str()), -1);

    dir.write("t/x/y.txt", "1");
    dir.write("keep.txt", "kept");
    ASSERT_EQ(symlink(dir.at("keep.txt").c_str(), dir.at("t/link").c_str()), 0);
    ASSERT_EQ(symlink(dir.path().c_str(), dir.at("t/x/up").c_str()), 0);
    remove_tree(dir.at("t").c_str());
    EXPECT_FALSE(dir.exists("t"));
    EXPECT_EQ(dir.read("keep.txt"), "kept");
}

}  // namespace install_test_cpp
