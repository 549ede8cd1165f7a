// The DOS asset set opened from the synthetic edition the way the start-up
// opens it (a folder or a ZIP archive given as --dos-data), its accessors,
// and each failure with its kind, row and message.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "app/app_locate.h"
#include "app/app_locate_dos.h"
#include "app/app_startup.h"
#include "platform/host/host_files.h"
#include "platform/host/host_gamefiles.h"
#include "res/load_le.h"
#include "tests/dos/dos_kit.h"
#include "tests/support/temp_dir.h"

// This program pins no digest of the Windows or DOS executable: their sizes count.
extern const char g_pin_win_exe_sha256[] = "";
extern const char g_pin_dos_exe_sha256[] = "";

namespace {

// Row numbers index both the opened set and the vector from edition(): the accessor test compares
// pdos_file(kKingRow) with edition()[kKingRow].bytes. The synthetic edition must therefore keep
// its files in row order, with ZAN.EXE at row 0.
constexpr int32_t kKingRow = 155;
constexpr int32_t kCreditsRow = 152;

// Two ways lead to an open set. locate() goes through use_path and startup_dos_source as a real
// start does, while tests that need a damaged or incomplete source write the folder and call
// hm_set_dos_source directly, so that the refusal comes from pdos_assets_open itself.
class DosAssets : public DosTest {
  protected:
    TempDir dir;
    ProgramPlaces places{};
    // Filled by use_path and released with mac_found_free. A test that locates more than once has
    // to free it and assign a fresh GameLocation before the next call; TearDown frees only the
    // last one.
    GameLocation loc{};
    char message[2048] = "";

    void TearDown() override {
        mac_found_free(&loc);
        DosTest::TearDown();
    }
    // Writes the files as the folder "ZanDos" (or a ZIP archive of it) and
    // sets it as the DOS source the way the start-up does: 0, or -1 with
    // the start-up's message.
    int locate(const std::vector<GameFile> &files, bool zip = false) {
        // The folder is written for the ZIP case too, because the archive is made from it. Both
        // then lie side by side in the temporary directory, and only the path handed to use_path
        // decides which one is opened.
        write_files(dir.at("ZanDos"), files);
        std::string path = dir.at("ZanDos");
        if (zip) {
            path = dir.at("ZanDos.zip");
            infozip_archive(dir.path(), path, {"-r", "ZanDos"});
        }
        dir.mkdir("data");
        // use_path has to come first, since it fills the loc that startup_dos_source then works
        // on. Both write to the same message buffer, so after -1 the text belongs to whichever
        // step refused.
        if (use_path(path.c_str(), 1, &places, &loc, message, sizeof message) != 0) return -1;
        return startup_dos_source(&loc, dir.at("data").c_str(), message, sizeof message);
    }
    // The files after the removed one move down a place, so row constants no longer index the
    // result: without ZAN.EXE, KING.TXT sits at 154 instead of 155. A name that is not in the
    // edition leaves the list complete.
    static std::vector<GameFile> without(const char *name) {
        std::vector<GameFile> files = edition();
        for (size_t i = 0; i < files.size(); ++i)
            if (files[i].name == name) files.erase(files.begin() + long(i));
        return files;
    }
    // The change is a plain function pointer, so only a lambda without captures fits. It edits a
    // copy, and the edition other tests build stays as it was.
    static std::vector<GameFile> changed(const char *name, void (*change)(std::string &)) {
        std::vector<GameFile> files = edition();
        for (GameFile &f : files)
            if (f.name == name) change(f.bytes);
        return files;
    }
    std::string where() const { return host_dos_where(); }
};

TEST_F(DosAssets, TheEditionOpensFromAFolderAndFromAZip) {
    for (bool zip : {false, true}) {
        ASSERT_EQ(locate(edition(), zip), 0) << message;
        ASSERT_EQ(pdos_assets_open(), kAssetsOpen) << pdos_assets_message();
        EXPECT_EQ(pdos_assets_status(), 0);
        EXPECT_EQ(pdos_assets_failed_file(), -1);
        EXPECT_STREQ(pdos_assets_message(), "");
        const UnpackedImage *im = pdos_assets_image();
        ASSERT_NE(im, nullptr);
        EXPECT_GT(im->unpack_commands, 0u);  // read from ZAN.EXE, packed
        // The set is closed before its location is given back, and loc starts empty for the ZIP
        // pass, where use_path fills it again.
        pdos_assets_close();
        mac_found_free(&loc);
        loc = GameLocation{};
    }
}

TEST_F(DosAssets, AccessorsServeTheOpenSet) {
    ASSERT_EQ(locate(edition()), 0) << message;
    ASSERT_EQ(pdos_assets_open(), kAssetsOpen) << pdos_assets_message();
    // The counters are compared with their values just after opening, so the sums below cover only
    // the accessor calls made in this test.
    const uint64_t file0 = pdos_diag_count(kDosDiagFile), table0 = pdos_diag_count(kDosDiagTable),
                   text0 = pdos_diag_count(kDosDiagText);
    // The size starts at 9 so that the 0 expected below proves that a refused pdos_file writes the
    // size and does not leave the caller's old value.
    uint32_t size = 9;
    EXPECT_EQ(pdos_file(5, &size), nullptr);  // a picture: decoded, not kept
    EXPECT_EQ(size, 0u);
    EXPECT_NE(pdos_pic(5), nullptr);
    EXPECT_NE(pdos_pic(146), nullptr);  // a palette
    EXPECT_EQ(pdos_pic(147), nullptr);
    // Both pdos_file(5) and pdos_pic(147) answered null, yet this counter rose by one only. A null
    // answer and a counted misuse are not the same thing, and the same holds for rows 158 and 159
    // below, which together add one more.
    EXPECT_EQ(pdos_diag_count(kDosDiagFile), file0 + 1);
    const uint8_t *king = pdos_file(kKingRow, &size);
    ASSERT_NE(king, nullptr);
    EXPECT_EQ(size, 8535u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(king), size), edition()[kKingRow].bytes);
    EXPECT_EQ(pdos_file(158, &size), nullptr);  // ZAN_UNP.EXE was not read
    EXPECT_EQ(pdos_file(159, &size), nullptr);
    EXPECT_EQ(pdos_diag_count(kDosDiagFile), file0 + 2);

    EXPECT_EQ(pdos_file_id("king.txt"), kKingRow);
    EXPECT_EQ(pdos_file_id("ZAN_UNP.EXE"), 158);
    // One character too few and one too many: a comparison that stopped at the end of the shorter
    // name would accept one of these. Each miss raises the file counter, which takes it from 2 to
    // 4.
    EXPECT_EQ(pdos_file_id("KING.TX"), -1);
    EXPECT_EQ(pdos_file_id("KING.TXTX"), -1);
    EXPECT_EQ(pdos_diag_count(kDosDiagFile), file0 + 4);

    EXPECT_EQ(pdos_table_u16(kTabZanMainColour, 7), kDosEdMainColours[7]);
    EXPECT_EQ(pdos_table_u16(kTabZanMainColour, 8), 0);
    EXPECT_EQ(pdos_table_u8(kTabLeaderPortrait, 15), pdos_table(kTabLeaderPortrait, &size)[15]);
    EXPECT_EQ(pdos_table(104, &size), nullptr);
    EXPECT_EQ(pdos_table(101, &size), nullptr);
    EXPECT_EQ(pdos_table(-1, &size), nullptr);
    // Four reads had nothing to give: entry 8 of a table whose last entry is 7, and the tables
    // 104, 101 and -1. The in-range reads add nothing.
    EXPECT_EQ(pdos_diag_count(kDosDiagTable), table0 + 4);
    uint32_t len = 0;
    const std::vector<std::string> fame = dos_edition_strings(kTabFameText);
    const char *last = pdos_table_str(kTabFameText, 17, &len);
    ASSERT_NE(last, nullptr);
    // The text is built from pointer and length together, so the check does not lean on a
    // terminating zero. Index 17 is the last fame string, and 18 is refused and counted as the
    // fifth table miss.
    EXPECT_EQ(std::string(last, len), fame[17]);
    EXPECT_EQ(pdos_table_str(kTabFameText, 18, &len), nullptr);
    const char *token = pdos_table_str(kTabTextTokens, 4, &len);
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(std::string(token, len), dos_edition_strings(kTabTextTokens)[4]);
    EXPECT_EQ(pdos_diag_count(kDosDiagTable), table0 + 5);

    const std::vector<std::string> credits = dos_edition_lines("CREDITS.TXT");
    ASSERT_EQ(pdos_text_count(kCreditsRow), int32_t(credits.size()));
    const uint8_t *line = pdos_text_line(kCreditsRow, 0, &len);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(line), len), credits[0]);
    EXPECT_EQ(pdos_text_line(kCreditsRow, int32_t(credits.size()), &len), nullptr);
    EXPECT_EQ(pdos_diag_count(kDosDiagText), text0 + 1);
    EXPECT_EQ(pdos_text_count(kKingRow), 0);  // a section text
    // Asking a section text for its line count gives 0 and raises the file counter, from 4 to 5.
    // The null section name below returns -1 and leaves that counter alone.
    EXPECT_EQ(pdos_diag_count(kDosDiagFile), file0 + 5);
    const DosEdSectionText design = dos_edition_sections("KING.TXT");
    const uint8_t *text = nullptr;
    EXPECT_EQ(pdos_text_section(kKingRow, design.sections[0].head.c_str(), &text, &len),
              int32_t(design.sections[0].lines.size()));
    EXPECT_EQ(pdos_text_section(kKingRow, nullptr, &text, &len), -1);
    EXPECT_EQ(pdos_diag_count(kDosDiagFile), file0 + 5);
    ASSERT_NE(pdos_text_sections(kKingRow), nullptr);
    EXPECT_EQ(pdos_text_sections(kKingRow)->count, design.sections.size());

    // Only the byte at which a relocated word starts answers 1. Its second byte, one further on,
    // answers 0, so callers must ask with the word's own address.
    EXPECT_EQ(pdos_image_is_reloc(kDosEdDgroupAt + 0x6416), 1);
    EXPECT_EQ(pdos_image_is_reloc(kDosEdDgroupAt + 0x6417), 0);
}

TEST_F(DosAssets, AClosedSetAnswersNothingAndCountsIt) {
    const uint64_t closed0 = pdos_diag_count(kDosDiagClosed);
    uint32_t size = 0, len = 0;
    const uint8_t *text = nullptr;
    EXPECT_EQ(pdos_assets_status(), kAssetsNoSource);
    EXPECT_EQ(pdos_file(kKingRow, &size), nullptr);
    EXPECT_EQ(pdos_pic(5), nullptr);
    EXPECT_EQ(pdos_table(0, &size), nullptr);
    EXPECT_EQ(pdos_table_u16(0, 0), 0);
    EXPECT_EQ(pdos_text_section(kKingRow, "*A", &text, &len), -1);
    EXPECT_EQ(pdos_font_count(), 0);
    EXPECT_EQ(pdos_assets_image(), nullptr);
    // Seven accessors were called on the closed set, from pdos_file to pdos_assets_image, and each
    // counts once. The status query before them is not counted, so adding an accessor call here
    // means raising the 7.
    EXPECT_EQ(pdos_diag_count(kDosDiagClosed), closed0 + 7);
}

// The start-up finds the edition and opens its 158 files by name without
// regard to case: the edition's folder is listed once for all of it, and an
// opening again (the player's next start of the DOS look) lists nothing.
TEST_F(DosAssets, FindingAndOpeningTheEditionListEachFolderOnce) {
    write_files(dir.at("ZanDos"), edition());
    dir.mkdir("data");
    // Reset after the files are written and before use_path, so that the single listing expected
    // below covers the finding, the start-up check and the opening together.
    hm_folder_index_reset();
    ASSERT_EQ(use_path(dir.at("ZanDos").c_str(), 1, &places, &loc, message, sizeof message), 0)
        << message;
    ASSERT_EQ(startup_dos_source(&loc, dir.at("data").c_str(), message, sizeof message), 0)
        << message;
    ASSERT_EQ(pdos_assets_open(), kAssetsOpen) << pdos_assets_message();
    // The edition's folder, once (the files are found in it by name).
    const uint64_t listed = hm_folder_listings();
    EXPECT_EQ(listed, 1u);
    pdos_assets_close();
    ASSERT_EQ(pdos_assets_open(), kAssetsOpen) << pdos_assets_message();
    EXPECT_EQ(hm_folder_listings(), listed);
    // Drops what was remembered about this test's temporary folder, so that later tests do not
    // start from it.
    hm_folder_index_reset();
}

TEST_F(DosAssets, WithoutASourceTheSetStaysClosedWithTheNotFoundText) {
    EXPECT_EQ(pdos_assets_open(), kAssetsNoSource);
    EXPECT_EQ(pdos_assets_failed_file(), -1);
    // rfind with position 0 can match only at the start, so this is a prefix test. The rest of the
    // message, inside the parentheses, is left open.
    EXPECT_EQ(std::string(pdos_assets_message()).rfind("Zanovia for DOS was not found (", 0), 0u);
}

TEST_F(DosAssets, TheUnpackedExecutableServesWhenThePackedOneIsMissing) {
    write_files(dir.at("ZanDos"), without("ZAN.EXE"));
    hm_set_dos_source(dir.at("ZanDos").c_str(), nullptr, 0);
    ASSERT_EQ(pdos_assets_open(), kAssetsOpen) << pdos_assets_message();
    EXPECT_EQ(pdos_assets_failed_file(), -1);
    // A count of 0 shows that the image came straight from ZAN_UNP.EXE; the packed ZAN.EXE gives
    // more than 0 in the first test. Row 158 is served here for the same reason, while it is null
    // when the packed file was read.
    EXPECT_EQ(pdos_assets_image()->unpack_commands, 0u);
    uint32_t size = 0;
    EXPECT_NE(pdos_file(158, &size), nullptr);
    EXPECT_EQ(pdos_table_u16(kTabZanSecondColour, 3), kDosEdSecondColours[3]);
}

TEST_F(DosAssets, EachFailureGivesItsKindRowAndMessage) {
    // The short and the changed KING.TXT share one message but differ in kind. Removing a byte
    // fails the size check, while flipping a bit at offset 600 keeps the length and is caught only
    // by the digest.
    struct Case {
        const char *what;
        std::vector<GameFile> files;
        int32_t kind;
        int32_t row;
        std::string message;  // with W for the source's display path
    };
    // A ZAN.EXE whose root no longer matches the pinned root: size only for
    // ZAN.EXE itself, so that the unpacked image is what differs.
    const Case cases[] = {
        {"the alternative absent", without("ZAN_UNP.EXE"), 0, -1, ""},
        {"KING.TXT short", changed("KING.TXT", [](std::string &b) { b.pop_back(); }), kAssetsSize,
         kKingRow, "KING.TXT in W is not the file zan64 knows (its size or SHA-256 differs)."},
        {"KING.TXT changed", changed("KING.TXT", [](std::string &b) { b[600] ^= 1; }),
         kAssetsDigest, kKingRow,
         "KING.TXT in W is not the file zan64 knows (its size or SHA-256 differs)."},
        {"LOGO.PIC missing", without("LOGO.PIC"), kAssetsMissing, 86,
         "The DOS graphics profile needs LOGO.PIC, which W does not hold."},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // The folder must go between cases, because writing a smaller set would leave earlier
        // files behind: LOGO.PIC from the case before would still be there when the last case
        // expects it to be missing.
        std::filesystem::remove_all(dir.at("ZanDos"));
        mac_found_free(&loc);
        loc = GameLocation{};
        // The start-up's own check refuses a missing or changed file first;
        // the asset set is opened here on the source all the same.
        locate(k.files);
        hm_set_dos_source(dir.at("ZanDos").c_str(), nullptr, 0);
        EXPECT_EQ(pdos_assets_open(), k.kind);
        EXPECT_EQ(pdos_assets_status(), k.kind);
        EXPECT_EQ(pdos_assets_failed_file(), k.row);
        std::string want = k.message;
        // The search includes the spaces around W so that no other letter is hit, and w + 1
        // replaces the W alone. The first case expects success and has an empty message, hence the
        // test for npos.
        if (const size_t w = want.find(" W "); w != std::string::npos)
            want.replace(w + 1, 1, where());
        uint32_t size = 0;
        if (k.kind != 0) {
            EXPECT_EQ(pdos_assets_message(), want);
            EXPECT_EQ(pdos_file(kKingRow, &size), nullptr);  // nothing left open
        }
        pdos_assets_close();
    }
}

TEST_F(DosAssets, NeitherExecutableNamesZanExe) {
    std::vector<GameFile> files = without("ZAN.EXE");
    files.pop_back();  // ZAN_UNP.EXE
    write_files(dir.at("ZanDos"), files);
    hm_set_dos_source(dir.at("ZanDos").c_str(), nullptr, 0);
    EXPECT_EQ(pdos_assets_open(), kAssetsMissing);
    // With both executables gone, the failure is put down to row 0, ZAN.EXE, and not to
    // ZAN_UNP.EXE at row 158, so the player is asked for the packed file.
    EXPECT_EQ(pdos_assets_failed_file(), 0);
    EXPECT_EQ(std::string(pdos_assets_message()),
              "The DOS graphics profile needs ZAN.EXE, which " + where() + " does not hold.");
}

TEST_F(DosAssets, DecodingAndTableFailuresNameTheirCause) {
    // Pins that check ZAN.EXE and the derived data by size only, so that a
    // changed executable reaches the decoders.
    SyntheticPins loose = pins_;
    loose.rows[0].digest[0] = 0;
    loose.root.digest[0] = 0;
    loose.reloc.digest[0] = 0;
    loose.install();
    const DosEdRoot &root = dos_edition_root();
    const std::vector<uint8_t> overlays = dos_edition_overlays();
    // Packs a root image with the edition's relocations and entry point, then appends the
    // unchanged overlays behind it. Each case thus differs from a good ZAN.EXE in one place only.
    const auto exe_with = [&](const std::vector<uint8_t> &image) {
        std::vector<uint8_t> exe = dos_exepack_write(
            image, root.relocs, DosEdEntry{kDosEdCs, kDosEdIp, kDosEdSs, kDosEdSp}, 172544);
        exe.insert(exe.end(), overlays.begin(), overlays.end());
        return std::string(exe.begin(), exe.end());
    };
    std::vector<uint8_t> bad_schedule = root.image;
    // A real-mode segment times 16 is its byte position in the image. The byte cleared here
    // belongs to the word that has to end BIRTH_SCHEDULE with FFFFh, which is what the first
    // message complains about.
    bad_schedule[kDosEdFarSegment[1] * 16 + 0x83 + 88] = 0;
    struct Case {
        const char *what;
        std::string exe;
        bool pin_root;  // the root digest pinned again
        int32_t kind;
        std::string message;
    };
    std::string truncated_overlay = exe_with(root.image);
    // The position is counted from the end of the file: the overlay header starts 11875 + 32 =
    // 11907 bytes before it, and 0x1A is the overlay number in an MZ header. The file keeps its
    // length despite the variable's name.
    truncated_overlay[truncated_overlay.size() - 11875 - 32 + 0x1A] = 9;  // the 23rd says 9
    std::string bad_ip = exe_with(root.image);
    // 0x14 is the initial IP in an MZ header. Clearing its low byte makes the entry point lead
    // away from the EXEPACK data.
    bad_ip[0x14] = 0;
    const Case cases[] = {
        {"a table", exe_with(bad_schedule), false, kAssetsNoTable,
         "ZAN.EXE in W does not hold the data table BIRTH_SCHEDULE (its last word is not "
         "FFFFh)."},
        {"the root", exe_with(bad_schedule), true, kAssetsUndecodable,
         "ZAN.EXE in W cannot be decoded (the unpacked image is not ZAN_UNP.EXE's)."},
        {"the overlays", truncated_overlay, false, kAssetsUndecodable,
         "ZAN.EXE in W cannot be decoded (its overlays)."},
        {"the EXEPACK header", bad_ip, false, kAssetsUndecodable,
         "ZAN.EXE in W cannot be decoded (its EXEPACK data)."},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<GameFile> files = edition();
        files[0].bytes = k.exe;
        // The size check is still active, so each altered executable must keep the exact length.
        // Any other length would end as kAssetsSize before a decoder ran.
        ASSERT_EQ(k.exe.size(), 305030u);
        write_files(dir.at("ZanDos"), files);
        hm_set_dos_source(dir.at("ZanDos").c_str(), nullptr, 0);
        SyntheticPins p = loose;
        // The first two cases use the same bad image. With the root pinned again, it is refused as
        // a wrong image before the tables are looked at; without the pin, it gets as far as
        // BIRTH_SCHEDULE.
        if (k.pin_root) p.root = pins_.root;
        p.install();
        EXPECT_EQ(pdos_assets_open(), k.kind);
        EXPECT_EQ(pdos_assets_failed_file(), 0);
        std::string want = k.message;
        want.replace(want.find(" W ") + 1, 1, where());
        EXPECT_EQ(pdos_assets_message(), want);
    }
}

TEST_F(DosAssets, TheStartUpAcceptsTheEditionAndRefusesAMissingFile) {
    ASSERT_EQ(locate(edition()), 0) << message;
    EXPECT_EQ(loc.dos_found, 1);
    mac_found_free(&loc);
    loc = GameLocation{};
    // Clears the complete edition of the first half; otherwise its KING.TXT would still be in the
    // folder and the start-up would accept it.
    std::filesystem::remove_all(dir.at("ZanDos"));
    EXPECT_EQ(locate(without("KING.TXT")), -1);
    EXPECT_NE(std::string(message).find("KING.TXT"), std::string::npos) << message;
}

}  // namespace
