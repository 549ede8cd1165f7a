// Read-only game file access: the DOS edition from a folder or an Info-ZIP
// archive, whole files and listings of the data folder, the system font and
// the plain 8.3 names these operations accept.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host/host_files.h"
#include "platform/host/host_gamefiles.h"
#include "tests/fixtures/game_folder.h"
#include "tests/support/fifo_probe.h"
#include "tests/support/oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zan_test.h"

namespace host_gamefiles_test_cpp {

class GameFiles : public ZanTest {
  protected:
    TempDir dir;
    std::string zip_bytes;  // kept alive while a ZIP source is set
    void TearDown() override {
        host_gamefiles_reset();
        ZanTest::TearDown();
    }
    // Zips a folder of the temporary folder with Info-ZIP and sets it as the DOS source.
    int32_t set_zip_source(const std::string &src) {
        infozip_archive(dir.at(src), dir.at(src + ".zip"), {"-r", "."});
        std::ifstream in(dir.at(src + ".zip"), std::ios::binary);
        zip_bytes.assign(std::istreambuf_iterator<char>(in), {});
        return hm_set_dos_source(dir.at(src + ".zip").c_str(),
                                 reinterpret_cast<const uint8_t *>(zip_bytes.data()),
                                 static_cast<uint32_t>(zip_bytes.size()));
    }
    int32_t dos_read(const char *name, std::string &out, uint32_t expected) {
        out.assign(expected, '\0');
        return host_dos_read(name, out.data(), expected);
    }
};

TEST(PlainNames, OnlyPlainEightDotThreeNames) {
    for (const char *ok : {"A", "FONTS.ZN", "zanov1.sav", "12345678.123", "A_B-C.X"})
        EXPECT_TRUE(host_plain_83(ok)) << ok;
    for (const char *bad : {"", "123456789", "123456789.A", "A.", ".A", "A.1234", "A.B.C", "A B",
                            "A/B", "A\\B", "\xC9T\xC9.TXT", "A~1.TXT"})
        EXPECT_FALSE(host_plain_83(bad)) << bad;
    EXPECT_FALSE(host_plain_83(nullptr));
}

TEST_F(GameFiles, DosFilesFromAFolder) {
    dir.write("dos/FONTS.ZN", "fonts!");
    dir.write("dos/short.pic", "abc");
    dir.mkdir("dos/SUB.DIR");
    std::string out;
    EXPECT_EQ(dos_read("FONTS.ZN", out, 6), 1);  // no source yet
    ASSERT_EQ(hm_set_dos_source(dir.at("dos").c_str(), nullptr, 0), 0);
    EXPECT_EQ(dos_read("fonts.zn", out, 6), 0);
    EXPECT_EQ(out, "fonts!");
    EXPECT_EQ(dos_read("FONTS.ZN", out, 7), 3);
    EXPECT_EQ(out.substr(0, 6), "fonts!");  // a shorter file is read all the same
    EXPECT_EQ(dos_read("FONTS.ZN", out, 5), 3);
    EXPECT_EQ(out, std::string(5, '\0'));  // a longer one is not
    EXPECT_EQ(dos_read("MISSING.PIC", out, 1), 2);
    EXPECT_EQ(dos_read("SUB.DIR", out, 1), 2);
    for (const char *bad : {"NINECHARS.PIC", "FONTS.", "FON TS.ZN"})
        EXPECT_EQ(dos_read(bad, out, 6), 2) << bad;
    EXPECT_STREQ(host_dos_where(), dir.at("dos").c_str());
}

TEST_F(GameFiles, DosFilesFromAnArchiveWhateverTheirCase) {
    ZAN_REQUIRE_PROGRAM("zip", "zip");
    dir.write("src/Zan DOS/ZAN.EXE", "exe");
    dir.write("src/Zan DOS/fonts.zn", "fonts in lower case");
    dir.write("src/Zan DOS/Pics/ZEUS.PIC", "in a sub-folder");
    dir.write("src/FONTS.ZN", "outside the edition's folder");
    ASSERT_EQ(set_zip_source("src"), 0);
    EXPECT_STREQ(g_dos_prefix, "Zan DOS/");
    std::string out;
    EXPECT_EQ(dos_read("FONTS.ZN", out, 19), 0);
    EXPECT_EQ(out, "fonts in lower case");
    EXPECT_EQ(dos_read("FONTS.ZN", out, 18), 3);
    EXPECT_EQ(dos_read("ZEUS.PIC", out, 15), 2);
    EXPECT_EQ(dos_read("PICS", out, 0), 2);  // a folder entry
    EXPECT_EQ(dos_read("A B", out, 1), 2);
}

TEST_F(GameFiles, TheArchiveMustHoldExactlyOneExecutable) {
    ZAN_REQUIRE_PROGRAM("zip", "zip");
    dir.write("unp/DOS/ZAN_UNP.EXE", "unpacked");
    EXPECT_EQ(set_zip_source("unp"), 0);
    EXPECT_STREQ(g_dos_prefix, "DOS/");
    dir.write("two/a/zan.exe", "1");
    dir.write("two/b/ZAN.EXE", "2");
    EXPECT_EQ(set_zip_source("two"), -1);
    EXPECT_EQ(g_dos_has_zip, 0);
    std::string out;
    EXPECT_EQ(dos_read("ZAN.EXE", out, 1), 1);
    dir.write("none/README.TXT", "x");
    EXPECT_EQ(set_zip_source("none"), -1);
    // Two ZAN.EXE are refused even beside one ZAN_UNP.EXE: the unpacked name
    // is looked for only when there is no ZAN.EXE at all.
    dir.write("both/a/ZAN.EXE", "1");
    dir.write("both/b/zan.exe", "2");
    dir.write("both/c/ZAN_UNP.EXE", "3");
    EXPECT_EQ(set_zip_source("both"), -1);
}

// A file that cannot be opened: 4 for a DOS file, 3 with the size 0 for a
// data-folder file.
TEST_F(GameFiles, UnopenableFiles) {
    if (geteuid() == 0) return;  // root opens any file
    dir.write("dos/FONTS.ZN", "fonts!");
    dir.write("data/ZANOV1.SAV", "saved");
    ASSERT_EQ(chmod(dir.at("dos/FONTS.ZN").c_str(), 0), 0);
    ASSERT_EQ(chmod(dir.at("data/ZANOV1.SAV").c_str(), 0), 0);
    ASSERT_EQ(hm_set_dos_source(dir.at("dos").c_str(), nullptr, 0), 0);
    std::string out;
    EXPECT_EQ(dos_read("FONTS.ZN", out, 6), 4);
    ASSERT_EQ(hm_set_datadir(dir.at("data").c_str()), 0);
    char buffer[16];
    uint32_t size = 99;
    EXPECT_EQ(host_data_read("zanov1.sav", buffer, sizeof buffer, &size), 3);
    EXPECT_EQ(size, 0u);
}

TEST_F(GameFiles, SourcePathsAndTheirDisplayText) {
    EXPECT_EQ(hm_set_dos_source(("/" + std::string(1023, 'p')).c_str(), nullptr, 0), -1);
    ASSERT_EQ(hm_set_dos_source("/games/Zanovia DOS \xE2\x80\x93 \xC3\xA9t\xC3\xA9 \xE2\x9C\x93",
                                nullptr, 0),
              0);
    EXPECT_STREQ(host_dos_where(), "/games/Zanovia DOS \x96 \xE9t\xE9 ?");
    EXPECT_EQ(hm_set_dos_source("", nullptr, 0), 0);
    EXPECT_STREQ(host_dos_where(), "");
    std::string out;
    EXPECT_EQ(dos_read("FONTS.ZN", out, 1), 1);
}

TEST_F(GameFiles, DataFolderReads) {
    dir.write("ZANDATA0.RSC", std::string(101, 'r'));
    dir.write("empty.sav", "");
    dir.mkdir("FOLDER.SAV");
    ASSERT_EQ(hm_set_datadir(dir.path().c_str()), 0);
    struct Case {
        const char *name;
        uint32_t capacity;
        bool with_buffer;
        int32_t rc;
        uint32_t size;
    };
    const Case cases[] = {
        {"zandata0.rsc", 101, true, 0, 101},   {"ZanData0.rsc", 100, true, 2, 101},
        {"ZANDATA0.RSC", 1000, false, 2, 101}, {"EMPTY.SAV", 0, true, 0, 0},
        {"MISSING.RSC", 10, true, 1, 0},       {"FOLDER.SAV", 10, true, 1, 0},
        {"../ZANDATA0.RSC", 200, true, 1, 0},  {"ZANDATA0.RSC.BAK", 200, true, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string buffer(200, '\0');
        uint32_t size = 12345;
        EXPECT_EQ(
            host_data_read(c.name, c.with_buffer ? buffer.data() : nullptr, c.capacity, &size),
            c.rc);
        EXPECT_EQ(size, c.size);
        if (c.rc == 0) {
            EXPECT_EQ(buffer.substr(0, c.size), std::string(c.size, 'r'));
        }
    }
    host_files_reset();
    uint32_t size = 7;
    EXPECT_EQ(host_data_read("ZANDATA0.RSC", nullptr, 0, &size), 1);  // no data folder
    EXPECT_EQ(size, 0u);
}

TEST_F(GameFiles, DataFolderListings) {
    dir.write("ZANOV1.SAV", "1");
    dir.write("zanov2.sav", "2");
    dir.mkdir("ZANOV3.SAV");
    dir.write("ZANOV4.SAV.BAK", "4");
    dir.write("ZANOV5.SAVE", "5");
    dir.write("NOTASAVE", "6");
    const timespec when[2] = {{1000000000, 123456789}, {1000000000, 123456789}};
    ASSERT_EQ(utimensat(AT_FDCWD, dir.at("ZANOV1.SAV").c_str(), when, 0), 0);
    ASSERT_EQ(hm_set_datadir(dir.path().c_str()), 0);
    std::vector<HostDataEntry> out(8);
    const int32_t n = host_data_list("SAV", out.data(), 8);
    ASSERT_EQ(n, 2);
    std::vector<std::string> names = {out[0].name, out[1].name};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ZANOV1.SAV", "zanov2.sav"}));
    const HostDataEntry &one = std::string(out[0].name) == "ZANOV1.SAV" ? out[0] : out[1];
    EXPECT_EQ(one.mtime, 1000000000ull * 10000000 + 1234567 + 116444736000000000ull);
    EXPECT_EQ(host_data_list("sav", out.data(), 1), 1);
    EXPECT_EQ(host_data_list("SAVE", out.data(), 8), 0);
    EXPECT_EQ(host_data_list("", out.data(), 8), 0);
    EXPECT_EQ(host_data_list("SAV", out.data(), 0), 0);
    EXPECT_EQ(host_data_list("SAV", nullptr, 8), 0);
}

TEST_F(GameFiles, SystemFontIsLookedUpOnce) {
    ASSERT_EQ(hm_set_datadir(dir.path().c_str()), 0);
    uint32_t len = 9;
    EXPECT_EQ(host_system_font(&len), nullptr);
    EXPECT_EQ(len, 0u);
    dir.write("VGASYS.FON", "a font");
    EXPECT_EQ(host_system_font(&len), nullptr);  // not looked for again

    host_gamefiles_reset();
    const uint8_t *font = host_system_font(&len);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(font), len), "a font");
    EXPECT_EQ(host_system_font(&len), font);
}

TEST_F(GameFiles, AnEmptyOrHugeFontIsAbsent) {
    ASSERT_EQ(hm_set_datadir(dir.path().c_str()), 0);
    dir.write("vgasys.fon", "");
    uint32_t len = 0;
    EXPECT_EQ(host_system_font(&len), nullptr);
    host_gamefiles_reset();
    // Sparse: one byte more than a font file can be is not read at all.
    ASSERT_EQ(truncate(dir.at("vgasys.fon").c_str(), off_t{kFontFileBytesMax} + 1), 0);
    EXPECT_EQ(host_system_font(&len), nullptr);
    EXPECT_EQ(read_alloc(dir.at("vgasys.fon").c_str(), &len), nullptr);
    ASSERT_EQ(truncate(dir.at("vgasys.fon").c_str(), kFontFileBytesMax), 0);
    uint8_t *all = read_alloc(dir.at("vgasys.fon").c_str(), &len);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(len, kFontFileBytesMax);
    std::free(all);
}

// A named pipe in a game file's place is refused at once, never waited on:
// as a DOS file, a data-folder file and the system font.
TEST_F(GameFiles, NamedPipesAreRefusedWithoutWaiting) {
    dir.mkdir("dos");
    ASSERT_TRUE(make_fifo(dir.at("dos/FONTS.ZN")));
    ASSERT_TRUE(make_fifo(dir.at("ZANDATA0.RSC")));
    ASSERT_TRUE(make_fifo(dir.at("vgasys.fon")));
    ASSERT_EQ(hm_set_dos_source(dir.at("dos").c_str(), nullptr, 0), 0);
    ASSERT_EQ(hm_set_datadir(dir.path().c_str()), 0);
    int32_t dos = -1, data = -1;
    uint32_t size = 9;
    const uint8_t *font = nullptr;
    EXPECT_TRUE(returns_without_waiting(dir.at("dos/FONTS.ZN"), [&] {
        std::string out;
        dos = dos_read("FONTS.ZN", out, 6);
    }));
    EXPECT_EQ(dos, 4);
    EXPECT_TRUE(returns_without_waiting(
        dir.at("ZANDATA0.RSC"), [&] { data = host_data_read("ZANDATA0.RSC", nullptr, 0, &size); }));
    EXPECT_EQ(data, 3);
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(
        returns_without_waiting(dir.at("vgasys.fon"), [&] { font = host_system_font(nullptr); }));
    EXPECT_EQ(font, nullptr);
}

TEST_F(GameFiles, TheProgramsOwnPathAndFolder) {
    char path[4096], folder[4096];
    ASSERT_EQ(host_exe_path(path, sizeof path), 0);
    ASSERT_EQ(host_exe_dir(folder, sizeof folder), 0);
    EXPECT_EQ(std::string(path).rfind(std::string(folder) + "/", 0), 0u);
    EXPECT_EQ(std::string(path).substr(std::strlen(folder) + 1), "test_host");
    EXPECT_EQ(host_exe_path(path, 4), -1);
    EXPECT_STREQ(path, "");
}

}  // namespace host_gamefiles_test_cpp
