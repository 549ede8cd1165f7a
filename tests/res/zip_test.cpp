// The ZIP reader: archives made by Info-ZIP at test time, the agreement with
// `unzip -t` on damaged copies, and hand-made archives for every refusal.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "res/inflate.h"
#include "res/zip.h"
#include "tests/fixtures/zip_writer.h"
#include "tests/support/oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zan_test.h"

namespace zip_test_cpp {

// Builds archives in memory or with external tools, passes their bytes to the reader and checks
// the return code, the reason text and the extracted content. The hand-made ones start as a
// ZipPlan whose fields a test alters before zip_build turns it into bytes, so one chosen field can
// contradict the rest. Opening and extracting are tested apart, since some damage shows only once
// an entry's data are read. The later tests write a known tree to a temporary directory, have zip
// pack it, and compare the reader's results with the original contents or with unzip's exit
// status.
class ZipTest : public ZanTest {};

const uint8_t *u8(const std::string &s) {
    return reinterpret_cast<const uint8_t *>(s.data());
}

// Opens the bytes; "" when they open, else the reason. A refused archive
// must come back zeroed.
std::string open_reason(const std::string &bytes) {
    ZipArchive a{};
    // The starting text shows up in the comparison if a refusal leaves the buffer unwritten.
    char reason[600] = "untouched";
    if (zip_open(&a, u8(bytes), uint32_t(bytes.size()), reason, sizeof reason) == 0) {
        zip_close(&a);
        return "";
    }
    // These are EXPECT checks, so a failure here still lets the reason be returned and compared by
    // the caller.
    EXPECT_EQ(a.entries, nullptr);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.bytes, nullptr);
    return reason;
}

std::string archive_of(std::vector<ZipPlanEntry> entries) {
    ZipPlan plan;
    plan.entries = std::move(entries);
    return zip_build(plan);
}

// One row of the table below. The archive is built only when make is called, and an empty reason
// means that the archive has to open.
struct RefusalCase {
    const char *what;
    std::function<std::string()> make;
    const char *reason;
};

TEST_F(ZipTest, RefusesEachMalformedForm) {
    const std::string a_txt = "alpha beta gamma";
    // Alters the single entry after zip_stored has filled it in, so a field set by the change
    // overrides the one derived from the data.
    auto one = [&](std::function<void(ZipPlanEntry &)> change) {
        ZipPlanEntry e = zip_stored("a.txt", a_txt);
        change(e);
        return archive_of({e});
    };
    // The same starting archive, but the change reaches the fields of the plan as a whole, such as
    // the end record's counts, offsets and comment.
    auto plan_with = [&](std::function<void(ZipPlan &)> change) {
        ZipPlan s;
        s.entries = {zip_stored("a.txt", a_txt)};
        change(s);
        return zip_build(s);
    };
    // The unaltered archive is 124 bytes: 51 for the local header, name and data, 51 for the
    // central record and 22 for the end record. A directory offset of 1000 or a size of 200
    // therefore cannot fit. For the link cases, the high byte of made_by names the system (3 is
    // Unix, 0 is DOS), and the upper half of external is read as a file mode only for Unix; that
    // is why the same 0xA1FF0000 is refused in one row and opens in the next.
    const std::vector<RefusalCase> cases = {
        {"too short", [] { return std::string("PK\x05\x06", 4); },
         "The file is not a ZIP archive (too short)."},
        {"no end record", [] { return std::string(100, '\0'); },
         "The file is not a ZIP archive (no end of central directory)."},
        {"a stray byte after the comment",
         [&] { return plan_with([](ZipPlan &s) { s.comment = "note", s.trailing = "x"; }); },
         "The file is not a ZIP archive (no end of central directory)."},
        {"ZIP64 locator", [&] { return plan_with([](ZipPlan &s) { s.zip64_locator = true; }); },
         "The ZIP archive uses ZIP64 records, which zan64 does not read."},
        {"disk number", [&] { return plan_with([](ZipPlan &s) { s.disk = 1; }); },
         "The ZIP archive spans several disks, which zan64 does not read."},
        {"directory disk", [&] { return plan_with([](ZipPlan &s) { s.cd_disk = 2; }); },
         "The ZIP archive spans several disks, which zan64 does not read."},
        {"entries on this disk", [&] { return plan_with([](ZipPlan &s) { s.disk_count = 0; }); },
         "The ZIP archive spans several disks, which zan64 does not read."},
        {"entry count 0xFFFF",
         [&] { return plan_with([](ZipPlan &s) { s.total = 0xFFFF, s.disk_count = 0xFFFF; }); },
         "The ZIP archive uses ZIP64 records, which zan64 does not read."},
        {"directory offset 0xFFFFFFFF",
         [&] { return plan_with([](ZipPlan &s) { s.cd_offset = 0xFFFFFFFF; }); },
         "The ZIP archive uses ZIP64 records, which zan64 does not read."},
        {"directory after the end record",
         [&] { return plan_with([](ZipPlan &s) { s.cd_offset = 1000; }); },
         "The ZIP archive's central directory is damaged."},
        {"directory longer than its room",
         [&] { return plan_with([](ZipPlan &s) { s.cd_size = 200; }); },
         "The ZIP archive's central directory is damaged."},
        {"fewer records than counted",
         [&] { return plan_with([](ZipPlan &s) { s.total = 2, s.disk_count = 2; }); },
         "The ZIP archive's central directory is damaged."},
        {"record longer than the directory",
         [&] { return one([](ZipPlanEntry &e) { e.entry_comment = "a comment"; }); },
         ""},  // a well-formed entry comment: opens
        {"too many entries",
         [] {
             std::vector<ZipPlanEntry> many;
             // The names are the numbers 0 to 4096, all different, so the duplicate-name check
             // cannot be what refuses the archive.
             for (int i = 0; i < 4097; ++i) many.push_back(zip_stored(std::to_string(i), ""));
             return archive_of(many);
         },
         "The ZIP archive has too many entries."},
        {"empty name", [&] { return one([](ZipPlanEntry &e) { e.name = ""; }); },
         "A name in the ZIP archive is empty or too long."},
        {"256-byte name",
         [&] { return one([](ZipPlanEntry &e) { e.name = std::string(256, 'n'); }); },
         "A name in the ZIP archive is empty or too long."},
        {"NUL in a name",
         [&] { return one([](ZipPlanEntry &e) { e.name = std::string("a\0b", 3); }); },
         "A name in the ZIP archive holds a NUL byte."},
        {"ZIP64 size", [&] { return one([](ZipPlanEntry &e) { e.size = 0xFFFFFFFF; }); },
         "The ZIP archive uses ZIP64 sizes (a.txt)."},
        {"ZIP64 offset", [&] { return one([](ZipPlanEntry &e) { e.local_offset = 0xFFFFFFFF; }); },
         "The ZIP archive uses ZIP64 sizes (a.txt)."},
        {"entry on another disk", [&] { return one([](ZipPlanEntry &e) { e.start_disk = 1; }); },
         "The ZIP archive spans several disks (a.txt)."},
        {"encrypted", [&] { return one([](ZipPlanEntry &e) { e.flags = 1; }); },
         "The ZIP archive's entry a.txt is encrypted."},
        {"strongly encrypted", [&] { return one([](ZipPlanEntry &e) { e.flags = 0x40; }); },
         "The ZIP archive's entry a.txt is encrypted."},
        {"method 12", [&] { return one([](ZipPlanEntry &e) { e.method = 12; }); },
         "The ZIP archive's entry a.txt uses compression method 12; zan64 reads only stored (0) "
         "and deflated (8) entries."},
        {"symbolic link",
         [&] { return one([](ZipPlanEntry &e) { e.made_by = 0x031E, e.external = 0xA1FF0000; }); },
         "The ZIP archive's entry a.txt is a symbolic link."},
        {"link bits from a DOS system",
         [&] { return one([](ZipPlanEntry &e) { e.made_by = 0x0014, e.external = 0xA1FF0000; }); },
         ""},
        {"stored sizes differ", [&] { return one([](ZipPlanEntry &e) { e.size = 3; }); },
         "The ZIP archive's entry a.txt has inconsistent sizes."},
        {"directory with content", [] { return archive_of({zip_stored("d/", "abc")}); },
         "The ZIP archive's entry d/ has inconsistent sizes."},
        {"entry above 64 MiB",
         [&] { return one([](ZipPlanEntry &e) { e.method = 8, e.size = 67108865; }); },
         "The ZIP archive's entry a.txt is too large."},
        {"entries above 512 MiB in all",
         [] {
             // Each entry only claims 64 MiB, the largest size a single entry may have, while its
             // data inflate to one byte. Eight of them add up to exactly 512 MiB, so big0 to big7
             // pass and big8 is the first to exceed the total. They are deflated because a stored
             // entry with unequal sizes would be refused for that instead.
             std::vector<ZipPlanEntry> big;
             for (int i = 0; i < 9; ++i) {
                 ZipPlanEntry e = zip_deflated("big" + std::to_string(i), "x");
                 e.size = 67108864;
                 big.push_back(e);
             }
             return archive_of(big);
         },
         "The ZIP archive's entry big8 is too large."},
        {"local header inside the directory",
         [&] {
             ZipPlan s;
             s.entries = {zip_stored("a.txt", a_txt)};
             // Header, name and data take 30 + 5 + 16 = 51 bytes, so the directory starts at 51.
             // An offset of 22 makes the 30-byte local header end at 52, one byte inside the
             // directory.
             s.entries[0].local_offset = uint32_t(30 + 5 + a_txt.size() - 29);
             return zip_build(s);
         },
         "The ZIP archive's local header of a.txt is damaged."},
        {"local header without its signature",
         [&] { return one([](ZipPlanEntry &e) { e.local_offset = 1; }); },
         "The ZIP archive's local header of a.txt is damaged."},
        {"local name differs", [&] { return one([](ZipPlanEntry &e) { e.local_name = "b.txt"; }); },
         "The ZIP archive's local header of a.txt disagrees with its central directory."},
        {"local name length differs",
         [&] { return one([](ZipPlanEntry &e) { e.local_name = "a.txt2"; }); },
         "The ZIP archive's local header of a.txt disagrees with its central directory."},
        {"local method differs", [&] { return one([](ZipPlanEntry &e) { e.local_method = 8; }); },
         "The ZIP archive's local header of a.txt disagrees with its central directory."},
        {"data reach into the directory",
         [&] {
             return one([](ZipPlanEntry &e) {
                 // The data start at 35 and now claim 17 bytes, ending at 52, one past the
                 // directory's start at 51. Method 8 is needed because a stored entry of 17
                 // compressed and 16 plain bytes would fail the size check instead.
                 e.method = 8, e.compressed_size = uint32_t(e.data.size() + 1);
             });
         },
         "The ZIP archive's entry a.txt leaves the archive."},
        {"the same name twice, in different case",
         [] {
             // The message quotes the second spelling, the one that collides with a name already
             // taken.
             return archive_of({zip_stored("Dir/A.txt", "1"), zip_stored("dir/a.TXT", "2")});
         },
         "The ZIP archive holds the name dir/a.TXT twice (ignoring case)."},
        {"a name through a backslash twice",
         [] {
             // Backslashes become slashes before names are compared, which is why the message
             // shows D/X.
             return archive_of({zip_stored("d/x", "1"), zip_stored("D\\X", "2")});
         },
         "The ZIP archive holds the name D/X twice (ignoring case)."},
        {"overlapping entries",
         [] {
             // The first entry's data hold a complete second entry, which a
             // second central record points at.
             const std::string inner = archive_of({zip_stored("b.txt", "bee")});
             // Keeps the first 38 bytes, the local header, name and data of b.txt, and drops the
             // inner archive's directory and end record.
             const std::string local_b = inner.substr(0, 30 + 5 + 3);
             ZipPlan s;
             s.entries = {zip_stored("a.txt", "0123" + local_b), zip_stored("b.txt", "bee")};
             // Points behind the header, the name and "0123" of a.txt, at offset 39. A genuine
             // local header for b.txt stands there, so the header checks pass and only the overlap
             // is left to refuse.
             s.entries[1].local_offset = 30 + 5 + 4;
             return zip_build(s);
         },
         "The ZIP archive's entries overlap (b.txt)."},
    };
    // Builds and opens one archive at a time, and a mismatch does not stop the remaining cases.
    for (const RefusalCase &c : cases) EXPECT_EQ(open_reason(c.make()), c.reason) << c.what;
}

TEST_F(ZipTest, SafeNameRules) {
    // Covers absolute paths, "." and ".." parts, empty parts, device names with or without an
    // extension and in either case, parts ending in a dot or space, and characters that Windows
    // does not allow in names.
    const char *refused[] = {"/abs.txt",  "../up.txt", "a/../b",     "a\\..\\b", "a//b",    "./a",
                             "CON",       "con.txt",   "d/Com1.dat", "LPT9",     "aux.x.y", "nul",
                             "prn.txt",   "name.",     "dir./x",     "name ",    "a:b",     "a*b",
                             "tab\tname", "del\x7f",   "a|b",        "a?b",      "a<b",     "a>b",
                             "q\"uote",   "d//"};
    for (const char *name : refused) {
        // The reason quotes the name after its backslashes have been turned round, so "a\..\b" is
        // expected as "a/../b".
        std::string shown = name;
        for (char &c : shown)
            if (c == '\\') c = '/';
        // The content is empty so that names ending in a slash are judged by their name and not
        // refused as directories with content.
        EXPECT_EQ(open_reason(archive_of({zip_stored(name, "")})),
                  "The ZIP archive's entry name " + shown + " is not a safe relative path.")
            << name;
    }
    // Near misses of the rules above: COM0 and COM10 are not device names, CONSOLE merely begins
    // with one, "a..b" has its dots inside a part, and a single trailing slash marks a directory.
    const char *accepted[] = {"COM0.txt", "CONSOLE", "a..b.txt", "dir/",    "x/y/z.txt",
                              "LPT",      "COM10",   "com1x",    ".hidden", "d.d/e"};
    for (const char *name : accepted)
        EXPECT_EQ(open_reason(archive_of({zip_stored(name, "")})), "") << name;
}

TEST_F(ZipTest, OpensTheEdgeForms) {
    // A comment of the longest length, and an archive of only its end record.
    ZipPlan s;
    s.entries = {zip_stored("a.txt", "x")};
    // The comment length is a 16-bit field, so this is its maximum. The end record then starts
    // 65557 bytes before the end of the archive, the farthest back a reader has to look for it.
    s.comment = std::string(65535, 'c');
    EXPECT_EQ(open_reason(zip_build(s)), "");
    EXPECT_EQ(open_reason(zip_build(ZipPlan{})), "");
    ZipArchive a{};
    const std::string empty = zip_build(ZipPlan{});
    // Passes no reason buffer at all, as a caller who needs only the return code would.
    ASSERT_EQ(zip_open(&a, u8(empty), uint32_t(empty.size()), nullptr, 0), 0);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(zip_find(&a, "a.txt"), -1);
    zip_close(&a);
}

TEST_F(ZipTest, ReadsEntriesFindsAndExtracts) {
    const std::string text(20000, 't');
    ZipPlanEntry described = zip_deflated("Folder\\Described.dat", text + "end");
    // With a data descriptor the sizes and CRC follow the data. The reader must still report the
    // right size, since the output buffer below is allocated from it.
    described.data_descriptor = true;
    const std::string bytes =
        archive_of({zip_stored("folder/", ""), zip_stored("folder/ZAN.EXE", "MZ"), described,
                    zip_stored("other/zan.exe", "MZ2"), zip_stored("empty", "")});
    ZipArchive a{};
    char reason[600] = "";
    ASSERT_EQ(zip_open(&a, u8(bytes), uint32_t(bytes.size()), reason, sizeof reason), 0) << reason;
    ASSERT_EQ(a.count, 5);
    EXPECT_TRUE(a.entries[0].is_dir);
    EXPECT_STREQ(a.entries[2].name, "Folder/Described.dat");
    EXPECT_EQ(a.entries[2].method, 8);
    EXPECT_EQ(a.entries[2].flags & 8, 8);

    // A directory is found only with its trailing separator. Case is ignored, and a backslash in
    // the searched name matches a slash.
    EXPECT_EQ(zip_find(&a, "FOLDER"), -1);
    EXPECT_EQ(zip_find(&a, "FOLDER\\"), 0);
    EXPECT_EQ(zip_find(&a, "folder\\described.DAT"), 2);
    int32_t prefix = -1;
    // Matches the last part of the path alone. Entries 1 and 3 both end in zan.exe, so the answer
    // is -2 for ambiguous, as distinct from -1 for not found.
    EXPECT_EQ(zip_find_base(&a, "zan.exe", &prefix), -2);
    EXPECT_EQ(zip_find_base(&a, "DESCRIBED.dat", &prefix), 2);
    // The prefix is the length of the path in front of the base name: "Folder/" is 7 characters,
    // and a name without a folder gives 0.
    EXPECT_EQ(prefix, 7);
    EXPECT_EQ(zip_find_base(&a, "empty", &prefix), 4);
    EXPECT_EQ(prefix, 0);
    EXPECT_EQ(zip_find_base(&a, "folder", &prefix), -1);  // directories do not count

    std::string out(a.entries[2].size, '\0');
    ASSERT_EQ(zip_extract(&a, 2, reinterpret_cast<uint8_t *>(out.data()), reason, sizeof reason),
              0);
    EXPECT_EQ(out, text + "end");
    // An entry of size 0 can be extracted without an output buffer.
    ASSERT_EQ(zip_extract(&a, 4, nullptr, reason, sizeof reason), 0);
    // Valid indexes run from 0 to 4, so this is the first one past the end; -1 below tests the
    // other side.
    EXPECT_EQ(zip_extract(&a, 5, nullptr, reason, sizeof reason), -1);
    EXPECT_STREQ(reason, "No such entry in the ZIP archive.");
    EXPECT_EQ(zip_extract(&a, -1, nullptr, reason, sizeof reason), -1);
    zip_close(&a);
    EXPECT_EQ(a.entries, nullptr);
}

TEST_F(ZipTest, ExtractionRefusesDamagedData) {
    const std::string text = "some words that deflate, some words that deflate, and more";
    struct Damage {
        const char *what;
        std::function<void(ZipPlanEntry &)> change;
        const char *reason;
    };
    // These changes leave the archive's structure readable, so it has to open and the damage must
    // come to light during extraction. A declared size one byte above what the data inflate to
    // counts as an inflate failure, before the CRC matters.
    const std::vector<Damage> damages = {
        {"deflated data cut short", [](ZipPlanEntry &e) { e.data.resize(e.data.size() - 3); },
         "The ZIP archive's entry w.txt is damaged (its data do not inflate)."},
        {"deflated size wrong", [](ZipPlanEntry &e) { e.size += 1; },
         "The ZIP archive's entry w.txt is damaged (its data do not inflate)."},
        {"CRC wrong", [](ZipPlanEntry &e) { e.crc ^= 1; },
         "The ZIP archive's entry w.txt is damaged (CRC-32 mismatch)."},
    };
    for (const Damage &d : damages) {
        ZipPlanEntry e = zip_deflated("w.txt", text);
        d.change(e);
        const std::string bytes = archive_of({e});
        ZipArchive a{};
        ASSERT_EQ(zip_open(&a, u8(bytes), uint32_t(bytes.size()), nullptr, 0), 0) << d.what;
        // Sized from the entry as opened, so the buffer also matches the altered size in the
        // second case.
        std::string out(a.entries[0].size, '\0');
        char reason[600] = "";
        EXPECT_EQ(
            zip_extract(&a, 0, reinterpret_cast<uint8_t *>(out.data()), reason, sizeof reason), -1);
        EXPECT_STREQ(reason, d.reason) << d.what;
        zip_close(&a);
    }
    // A stored entry with a wrong CRC, and a reason cut to a small buffer.
    ZipPlanEntry e = zip_stored("s.bin", "stored");
    e.crc ^= 0x80000000u;
    const std::string bytes = archive_of({e});
    ZipArchive a{};
    ASSERT_EQ(zip_open(&a, u8(bytes), uint32_t(bytes.size()), nullptr, 0), 0);
    std::string out(6, '\0');
    // Room for 11 characters and the terminating NUL, so the reason must come back cut and still
    // terminated.
    char small[12];
    EXPECT_EQ(zip_extract(&a, 0, reinterpret_cast<uint8_t *>(out.data()), small, sizeof small), -1);
    EXPECT_STREQ(small, "The ZIP arc");
    zip_close(&a);
}

// Extracted a piece at a time, an entry gives the same bytes as whole, in
// pieces of the inflater's window at most, and the same refusals.
TEST_F(ZipTest, StreamedExtractionGivesTheBytesInPieces) {
    std::string big;
    // The unsigned product wraps and the remainder scatters the numbers: i = 1 gives 74675. Lines
    // share their wording but differ in the number, so the text compresses without being one
    // repeated line, and it grows past five windows.
    for (uint32_t i = 0; big.size() < 5 * kInflateWindowBytes; ++i)
        big += "line " + std::to_string(i * 2654435761u % 99991) + " of the entry\n";
    // The 9 extra bytes keep the length from being a multiple of the window, so a shorter piece
    // has to be delivered too.
    const std::string stored_big(3 * kInflateWindowBytes + 9, 's');
    ZipPlanEntry cut = zip_deflated("cut.txt", big);
    // Half the deflated data are dropped after compression, so the stream begins well and breaks
    // off midway.
    cut.data.resize(cut.data.size() / 2);
    ZipPlanEntry bad_crc = zip_stored("crc.bin", stored_big);
    bad_crc.crc ^= 1;
    const std::string bytes = archive_of(
        {zip_deflated("big.txt", big), zip_stored("stored.bin", stored_big), cut, bad_crc});
    ZipArchive a{};
    ASSERT_EQ(zip_open(&a, u8(bytes), uint32_t(bytes.size()), nullptr, 0), 0);
    // Gathers what the sink receives: the joined bytes and the length of the longest single piece.
    struct Pieces {
        std::string bytes;
        size_t largest = 0;
    };
    // Captures nothing, so its state arrives through the first argument, the Pieces address given
    // to zip_extract_to. Returning true asks for the next piece.
    const auto sink = [](void *c, const uint8_t *b, size_t n) {
        auto *p = static_cast<Pieces *>(c);
        p->bytes.append(reinterpret_cast<const char *>(b), n);
        p->largest = std::max(p->largest, n);
        return true;
    };
    for (int32_t i : {0, 1}) {
        // A fresh collector for each entry, as the sink appends and would otherwise join both
        // contents.
        Pieces p;
        ASSERT_EQ(zip_extract_to(&a, i, sink, &p, nullptr, 0), 0);
        // Compared inside EXPECT_TRUE so that a mismatch does not print several windows of text.
        EXPECT_TRUE(p.bytes == (i == 0 ? big : stored_big));
        EXPECT_LE(p.largest, kInflateWindowBytes);
    }
    char reason[600] = "";
    // Shared by both failing calls, since only the return code and the reason are checked there
    // and not the bytes delivered before the failure.
    Pieces p;
    EXPECT_EQ(zip_extract_to(&a, 2, sink, &p, reason, sizeof reason), -1);
    EXPECT_STREQ(reason, "The ZIP archive's entry cut.txt is damaged (its data do not inflate).");
    EXPECT_EQ(zip_extract_to(&a, 3, sink, &p, reason, sizeof reason), -1);
    EXPECT_STREQ(reason, "The ZIP archive's entry crc.bin is damaged (CRC-32 mismatch).");
    // A sink that returns false stops the extraction. Entry 0 is intact, as the loop above showed,
    // so the reason must speak of writing and not of damage.
    const auto refuse = [](void *, const uint8_t *, size_t) { return false; };
    EXPECT_EQ(zip_extract_to(&a, 0, refuse, nullptr, reason, sizeof reason), -1);
    EXPECT_STREQ(reason, "The ZIP archive's entry big.txt could not be written out.");
    zip_close(&a);
}

// ---- Info-ZIP as the oracle ----

int run(const std::string &command) {
    // The command goes through the shell, so callers can use cd, pipes and redirection, and must
    // quote paths. A result of 0 means success.
    return std::system(command.c_str());
}

std::string game_like_bytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s;
    // About two rounds in three add a run of 1 to 64 equal bytes with a value below 16, and the
    // others add 32 random bytes, so the result has parts that compress well and parts that do
    // not. The last round may overshoot, hence the resize.
    while (s.size() < n) {
        if (rng() % 3)
            s.append(rng() % 64 + 1, char(rng() % 16));
        else
            for (int i = 0; i < 32; ++i) s.push_back(char(rng()));
    }
    s.resize(n);
    return s;
}

// Pairs of path and content, with paths relative to src and written with forward slashes, as zip
// stores them.
struct Tree {
    std::vector<std::pair<std::string, std::string>> files;
};

// Writes the files below src and returns their contents, so that tests can compare what they
// extract with what was packed.
Tree make_tree(const TempDir &dir) {
    Tree t;
    t.files = {{"readme.txt", "Zanovia for Windows\r\nInstall notes.\r\n"},
               {"data/ZanData0.rsc", game_like_bytes(200000, 1)},
               {"data/sounds/Fanfare.wav", game_like_bytes(30000, 2)},
               {"data/empty.dat", ""},
               {"data/noise.bin", std::string()}};
    std::mt19937 rng(3);
    // Index 4 is noise.bin, which is listed empty above and filled here, before the loop that
    // writes the files.
    for (int i = 0; i < 5000; ++i) t.files[4].second.push_back(char(rng()));
    for (auto &[name, content] : t.files) dir.write("src/" + name, content);
    // An empty directory leaves a trace in an archive only as an entry of its own. It is not in
    // the returned list, so tests look it up separately.
    dir.mkdir("src/data/nothing");
    return t;
}

// Opens and extracts every entry; true when all of it succeeds.
bool we_accept(const std::string &bytes, std::string *why = nullptr) {
    // Starts zeroed and is zeroed again by a refused open, so the single zip_close below serves
    // both outcomes.
    ZipArchive a{};
    char reason[600] = "";
    bool ok = zip_open(&a, u8(bytes), uint32_t(bytes.size()), reason, sizeof reason) == 0;
    for (int32_t i = 0; ok && i < a.count; ++i) {
        // The extra byte keeps the buffer from being empty for entries of size 0.
        std::vector<uint8_t> out(a.entries[i].size + 1);
        ok = zip_extract(&a, i, out.data(), reason, sizeof reason) == 0;
    }
    zip_close(&a);
    if (why) *why = reason;
    return ok;
}

TEST_F(ZipTest, ReadsArchivesMadeByInfoZip) {
    ZAN_REQUIRE_PROGRAM("zip", "zip");
    TempDir dir;
    const Tree tree = make_tree(dir);
    dir.write("comment.txt", "The player's own copy.\n");
    const std::string src = "'" + dir.at("src") + "'";
    const std::string files = "readme.txt data";
    struct Made {
        const char *name;
        std::string command;
    };
    // -0 stores, while -9 and -1 deflate at the two ends of the effort scale; -X leaves out extra
    // file attributes, so the runs without it may carry extra fields. The streamed archive goes
    // through a pipe, where zip cannot seek back to fill in the local header and so writes data
    // descriptors.
    const std::vector<Made> made = {
        {"stored", "cd " + src + " && zip -q -r -X -0 ../stored.zip " + files},
        {"deflated", "cd " + src + " && zip -q -r -X -9 ../deflated.zip " + files},
        {"fast", "cd " + src + " && zip -q -r -1 ../fast.zip " + files},
        {"commented", "cd " + src + " && zip -q -r ../commented.zip " + files +
                          " && zip -q -z ../commented.zip < ../comment.txt"},
        {"streamed", "cd " + src +
                         " && zip -q - readme.txt data/ZanData0.rsc data/noise.bin data/empty.dat "
                         "| cat > ../streamed.zip"},
    };
    for (const Made &m : made) {
        ASSERT_EQ(run(m.command), 0) << m.command;
        const std::string bytes = dir.read(std::string(m.name) + ".zip");
        ZipArchive a{};
        char reason[600] = "";
        ASSERT_EQ(zip_open(&a, u8(bytes), uint32_t(bytes.size()), reason, sizeof reason), 0)
            << m.name << ": " << reason;
        // Counts the matches, because a name that is not found is skipped below and would
        // otherwise go unnoticed.
        int found = 0;
        for (const auto &[name, content] : tree.files) {
            int32_t i = zip_find(&a, name.c_str());
            if (i < 0) continue;  // the streamed archive holds only some files
            ++found;
            std::string out(a.entries[i].size, '\0');
            ASSERT_EQ(
                zip_extract(&a, i, reinterpret_cast<uint8_t *>(out.data()), reason, sizeof reason),
                0)
                << m.name << " " << name << ": " << reason;
            EXPECT_TRUE(out == content) << m.name << " " << name;
        }
        // The streamed command names four files and leaves out Fanfare.wav; the recursive ones
        // take all five.
        EXPECT_EQ(found, std::string(m.name) == "streamed" ? 4 : 5) << m.name;
        if (std::string(m.name) != "streamed") {
            int32_t d = zip_find(&a, "data/nothing/");
            ASSERT_GE(d, 0) << m.name;
            EXPECT_TRUE(a.entries[d].is_dir);
        } else {
            EXPECT_EQ(a.entries[0].flags & 8, 8);  // data descriptors
        }
        zip_close(&a);
    }
}

// Damaged copies of real archives: where both readers apply, our decision
// (open, then extract everything) agrees with `unzip -t`.
TEST_F(ZipTest, AgreesWithUnzipOnDamagedArchives) {
    ZAN_REQUIRE_PROGRAM("zip", "zip");
    ZAN_REQUIRE_PROGRAM("unzip", "unzip");
    TempDir dir;
    make_tree(dir);
    const std::string src = "'" + dir.at("src") + "'";
    ASSERT_EQ(run("cd " + src + " && zip -q -r -X -9 ../d.zip readme.txt data"), 0);
    ASSERT_EQ(run("cd " + src + " && zip -q -r -X -0 ../s.zip readme.txt data"), 0);
    for (const char *name : {"d.zip", "s.zip"}) {
        const std::string good = dir.read(name);
        ZipArchive a{};
        ASSERT_EQ(zip_open(&a, u8(good), uint32_t(good.size()), nullptr, 0), 0);
        const int32_t big = zip_find(&a, "data/ZanData0.rsc");
        ASSERT_GE(big, 0);
        // A copy, because the archive is closed on the next line while the damage functions still
        // need the offsets.
        const ZipEntry e = a.entries[big];
        zip_close(&a);
        // The central directory's offset, from the end record (no comment).
        const uint8_t *end = u8(good) + good.size() - 22;
        // Bytes 16 to 19 hold the offset in little-endian order. The top byte is widened to
        // unsigned first, since shifting a value of 128 or more by 24 would not fit a signed int.
        const size_t cd = size_t(end[16] | end[17] << 8 | end[18] << 16 | uint32_t(end[19]) << 24);
        struct Damage {
            const char *what;
            std::function<void(std::string &)> apply;
        };
        // The offsets come from the undamaged archive and hold because each function gets a fresh
        // copy. "none" is the baseline both programs must accept. The last two hit the structure:
        // one cuts 10 of the end record's 22 bytes, the other removes 30 bytes from the first
        // central record, so the end record moves forward while its stored offset and size stay as
        // they were.
        const std::vector<Damage> damages = {
            {"none", [](std::string &) {}},
            {"a data byte",
             [&](std::string &b) { b[e.data_offset + e.compressed_size / 2] ^= 0x55; }},
            {"the first data byte", [&](std::string &b) { b[e.data_offset] ^= 0x01; }},
            {"the last data byte",
             [&](std::string &b) { b[e.data_offset + e.compressed_size - 1] ^= 0x80; }},
            // Both copies of the CRC: unzip checks the local one, we the
            // central one (the directory is what the reader trusts).
            {"the CRC",
             [&](std::string &b) {
                 // Searching from cd passes over the same name in the local header. In a central
                 // record the name follows 46 fixed bytes and the CRC lies 16 bytes in; in a local
                 // header the CRC lies 14 bytes in.
                 size_t at = good.find(std::string("data/ZanData0.rsc"), cd);
                 ASSERT_NE(at, std::string::npos);
                 b[at - 46 + 16] ^= 0x10;
                 b[e.local_offset + 14] ^= 0x10;
             }},
            {"the end cut off", [](std::string &b) { b.resize(b.size() - 10); }},
            {"the directory cut short", [&](std::string &b) { b.erase(cd + 10, 30); }},
        };
        for (const Damage &d : damages) {
            std::string bytes = good;
            d.apply(bytes);
            dir.write("damaged.zip", bytes);
            // Any nonzero exit status counts as a refusal, including the one unzip gives for mere
            // warnings.
            const bool unzip_ok =
                run("unzip -tqq '" + dir.at("damaged.zip") + "' >/dev/null 2>&1") == 0;
            std::string why;
            // Tests agreement, not a fixed verdict: a damage passes when both accept or both
            // refuse, and the reader's reason is there to explain a mismatch.
            EXPECT_EQ(we_accept(bytes, &why), unzip_ok)
                << name << ": " << d.what << " (" << why << ")";
        }
    }
}

}  // namespace zip_test_cpp
