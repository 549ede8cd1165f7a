#include <cstring>
#include <string>

#include "platform/w16/kernel/dos_path.h"
#include "tests/support/machine_test.h"

namespace dos_path_test_cpp {

using DosPathTest = MachineTest;

// What a path resolves to: a file name, "<root>", "<game>" or "error N".
std::string resolve(const std::string &path, DosDir cwd, size_t capacity = 13) {
    char out[64];
    std::memset(out, '#', sizeof out);
    DosResolved r = dos_resolve_text(reinterpret_cast<const uint8_t *>(path.data()), path.size(),
                                     cwd, out, capacity);
    if (r.error != DosError::None) return "error " + std::to_string(static_cast<int>(r.error));
    if (r.is_dir) return r.dir == DosDir::Root ? "<root>" : "<game>";
    return out;
}

struct Row {
    const char *path;
    DosDir cwd;
    const char *want;
};

constexpr DosDir G = DosDir::Game;
constexpr DosDir R = DosDir::Root;

TEST_F(DosPathTest, AcceptedFormsAndTheirCanonicalNames) {
    const Row rows[] = {
        {"zanov0.sav", G, "ZANOV0.SAV"},
        {"ZanData0.rsc", G, "ZANDATA0.RSC"},
        {"LONGFILENAME.TEXT", G, "LONGFILE.TEX"},
        {"NAME.", G, "NAME"},
        {"NAME", G, "NAME"},
        {".x", G, ".X"},
        {"a b.t", G, "A B.T"},  // DOS keeps what it does not refuse
        {"C:A.TXT", G, "A.TXT"},
        {"c:a.txt", G, "A.TXT"},
        {"C:\\ZAN\\A.TXT", G, "A.TXT"},
        {"c:/zan/a.txt", R, "A.TXT"},
        {"\\ZAN\\A.TXT", G, "A.TXT"},
        {"..\\ZAN\\A.TXT", G, "A.TXT"},
        {".\\A.TXT", G, "A.TXT"},
        {"..\\..\\ZAN\\.\\A.TXT", G, "A.TXT"},
        {"ZAN\\X", R, "X"},
        {"\\ZAN\\SUB\\..\\X", G, "X"},
        {"ZAN\\A\\B\\..\\..\\X", R, "X"},
        {"\\ZAN\\A\\B\\C\\..\\..\\..\\X", G, "X"},  // four components at most
        {"A\\B\\C\\..\\..\\..\\X", G, "X"},         // ZAN, A, B, C
        // directories
        {"", G, "<game>"},
        {"", R, "<root>"},
        {"C:", G, "<game>"},
        {"C:", R, "<root>"},
        {"\\", G, "<root>"},
        {"C:\\", G, "<root>"},
        {"..", G, "<root>"},
        {".", G, "<game>"},
        {"\\ZAN", R, "<game>"},
        {"\\ZAN\\", R, "<game>"},
        {"zan/", R, "<game>"},
        {"ZAN\\X\\..", R, "<game>"},
    };
    for (const Row &r : rows) EXPECT_EQ(resolve(r.path, r.cwd), r.want) << r.path;
}

TEST_F(DosPathTest, RefusedForms) {
    const Row rows[] = {
        // refused characters and wildcards: file not found
        {"*.SAV", G, "error 2"},
        {"ZANOV?.SAV", G, "error 2"},
        {"A\"B", G, "error 2"},
        {"A+B", G, "error 2"},
        {"A,B", G, "error 2"},
        {"A;B", G, "error 2"},
        {"A<B", G, "error 2"},
        {"A=B", G, "error 2"},
        {"A>B", G, "error 2"},
        {"A[B", G, "error 2"},
        {"A]B", G, "error 2"},
        {"A|B", G, "error 2"},
        {"A\tB", G, "error 2"},
        {"A\x1f", G, "error 2"},
        {"A.B.C", G, "error 2"},
        {"...", G, "error 2"},
        {"\\ZAN\\*.*", G, "error 2"},
        // outside the game directory
        {"..\\X.TXT", G, "error 2"},
        {"..\\..\\..\\X.TXT", G, "error 2"},
        {"\\X.TXT", G, "error 2"},
        {"C:\\X.TXT", G, "error 2"},
        {"X", R, "error 2"},
        {"X\\", R, "error 3"},
        {"\\OTHER\\X", G, "error 3"},
        {"..\\OTHER\\X.TXT", G, "error 3"},
        // drives, empty components and depth
        {"D:X.TXT", G, "error 3"},
        {"a:\\ZAN\\X", G, "error 3"},
        {"C:\\ZAN\\SUB\\X", G, "error 3"},
        {"SUB\\X", G, "error 3"},
        {"A.TXT\\", G, "error 3"},
        {"\\\\ZAN\\X", G, "error 3"},
        {"ZAN\\\\X", R, "error 3"},
        {"\\A\\B\\C\\D\\E", G, "error 3"},
        {"A\\B\\C\\D", G, "error 3"},  // five components from the game directory
        // a fifth component stops the path, even when ".." would drop it again
        {"\\ZAN\\A\\B\\C\\D\\..\\..\\..\\..\\X", G, "error 3"},
        {"A\\B\\C\\D\\..\\..\\..\\..\\X", G, "error 3"},
        {"\\A\\B\\C\\D\\E\\F*", G, "error 3"},  // before the sixth's refused character
    };
    for (const Row &r : rows) EXPECT_EQ(resolve(r.path, r.cwd), r.want) << r.path;
}

TEST_F(DosPathTest, NameMustFitTheCapacity) {
    EXPECT_EQ(resolve("ABCDEFGH.TXT", G, 13), "ABCDEFGH.TXT");
    EXPECT_EQ(resolve("ABCDEFGH.TXT", G, 12), "error 3");
    EXPECT_EQ(resolve("A", G, 2), "A");
    EXPECT_EQ(resolve("A", G, 1), "error 3");
}

TEST_F(DosPathTest, TextIsReadFromEmulatedMemoryWrappingAndCutAt128) {
    char out[13];
    // A path that starts at offset 0xFFFE wraps to offset 0 of the same selector.
    mem_write_bytes(vm_addr(kTextSel, 0xFFFE), "AB", 2);
    mem_write_bytes(vm_addr(kTextSel, 0), "C.D", 4);
    DosResolved r = dos_resolve(vm_addr(kTextSel, 0xFFFE), DosDir::Game, out, sizeof out);
    ASSERT_EQ(r.error, DosError::None);
    EXPECT_STREQ(out, "ABC.D");
    // Without a NUL within 128 bytes the text is cut there: 127 x "." then "\",
    // and whatever follows is never read.
    std::string dots;
    for (int i = 0; i < 63; ++i) dots += ".\\";
    dots += "..X.TXT";  // byte 127 is the second '.'; "X.TXT" lies beyond the cut
    text(dots, 0x200);
    r = dos_resolve(vm_addr(kTextSel, 0x200), DosDir::Game, out, sizeof out);
    EXPECT_FALSE(r.error != DosError::None);
    EXPECT_TRUE(r.is_dir);
    EXPECT_EQ(r.dir, DosDir::Root);
}

TEST_F(DosPathTest, APathBeyondTheSegmentLimitFaults) {
    ASSERT_EQ(vm_define_segment(
                  0x1010, SelKind::NeData,
                  reinterpret_cast<const uint8_t *>("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"), 32, 32),
              0);
    char out[13];
    EXPECT_FAULT(dos_resolve(vm_addr(0x1010, 0), DosDir::Game, out, sizeof out), 1);
    EXPECT_FAULT(dos_resolve(0x00000010, DosDir::Game, out, sizeof out), 2);
}

}  // namespace dos_path_test_cpp
