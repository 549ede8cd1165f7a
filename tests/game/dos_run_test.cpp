// The program on the generated game folder with the generated DOS edition,
// headless and scripted as a player, in the "dos" look: the intro, the title
// menu and Quit end the program with status 0, every frame shown being the
// "dos" profile's own (tick dumps only), first the freshly reset DOS screen
// and then the game's frame; two runs dump the same frames. The menu bar's
// Graphics items switch between the looks while the game runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "tests/fixtures/dos_edition.h"
#include "tests/game/program_run.h"

namespace dos_run_test_cpp {

// A key (X key code of A) skips the intro; the title menu is up well before
// kSkippedMenuUpMs.
constexpr char kSkip[] = "1000:key:38:a";
constexpr int kSkippedMenuUpMs = 12000;
constexpr int kDosWidth = 320, kDosHeight = 200;

// A BMP file's width, height and bits per pixel.
struct BmpShape {
    int32_t width = 0, height = 0, bits = 0;
};
BmpShape bmp_shape(const std::string &b) {
    const auto le = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | uint8_t(b.at(at + size_t(i)));
        return v;
    };
    return {int32_t(le(18, 4)), std::abs(int32_t(le(22, 4))), int32_t(le(28, 2))};
}

bool starts(const std::string &name, const char *prefix) {
    return name.rfind(prefix, 0) == 0;
}

class DosRun : public ProgramRun {
  protected:
    void SetUp() override {
        ProgramRun::SetUp();
        write_files(dir.at("dos"), dos_edition_files());
    }
    // A run with the DOS edition, the look given, what is shown dumped into `shown`.
    ProgramOutcome run_look(const std::string &events, const std::string &frames,
                            const std::string &shown, const char *look) {
        std::filesystem::create_directories(dir.at(shown));
        return run(events, frames, {"--graphics", look, "--dump-presented", dir.at(shown)},
                   dir.at("dos"));
    }
    // How many dumps of each kind the folder holds: ticks (the "dos"
    // profile's frames) and presented frames (the "windows" profile's).
    std::pair<int, int> kinds(const std::map<std::string, std::string> &shown) {
        int ticks = 0, presented = 0;
        for (const auto &[name, bytes] : shown) {
            ticks += starts(name, "tick-");
            presented += starts(name, "presented-");
        }
        return {ticks, presented};
    }
};

TEST_F(DosRun, TheTitleScriptRunsInTheDosLookTheSameEveryTime) {
    const std::string quit = at(kMenuUpMs, kKeyUp) + ";" + at(kMenuUpMs + 500, kKeyReturn);
    const ProgramOutcome first = run_look(quit, "frames1", "shown1", "dos");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err.find("box ("), std::string::npos) << first.err;
    const std::map<std::string, std::string> shown = dumps("shown1");
    ASSERT_GT(shown.size(), 10u);
    EXPECT_EQ(kinds(shown), std::make_pair(int(shown.size()), 0))
        << "only the dos profile's frames";

    // First the DOS screen as reset: 320 x 200, 8-bit, all colour 0, black.
    const std::string &reset = shown.begin()->second;
    const BmpShape r = bmp_shape(reset);
    EXPECT_EQ(r.width, kDosWidth);
    EXPECT_EQ(r.height, kDosHeight);
    EXPECT_EQ(r.bits, 8);
    // Then the game's frames, at the size of its screen.
    const std::map<std::string, std::string> frames = dumps("frames1");
    ASSERT_FALSE(frames.empty());
    const BmpShape screen = bmp_shape(frames.begin()->second);
    const BmpShape last = bmp_shape(shown.rbegin()->second);
    EXPECT_EQ(last.width, screen.width);
    EXPECT_EQ(last.height, screen.height);
    EXPECT_EQ(last.bits, 24);

    const ProgramOutcome second = run_look(quit, "frames2", "shown2", "dos");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(shown == dumps("shown2"));
    EXPECT_TRUE(frames == dumps("frames2"));
}

// Graphics > Windows Graphics and Graphics > DOS Graphics at the title menu:
// the frames shown change hands, and the choice is kept in the settings.
TEST_F(DosRun, TheGraphicsMenuSwitchesTheLookWhileTheGameRuns) {
    struct Case {
        const char *start;
        const char *item;
        const char *kept;
    };
    const Case cases[] = {
        {"dos", "Graphics/Windows Graphics", "graphics=windows"},
        {"windows", "Graphics/DOS Graphics", "graphics=dos"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        const std::string shown = std::string("shown-") + c.start;
        const std::string script =
            std::string(kSkip) + ";" + at(kSkippedMenuUpMs, "menu:" + std::string(c.item)) + ";" +
            at(kSkippedMenuUpMs + 1000, kKeyUp) + ";" + at(kSkippedMenuUpMs + 1500, kKeyReturn);
        const ProgramOutcome r = run_look(script, std::string("frames-") + c.start, shown, c.start);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto [ticks, presented] = kinds(dumps(shown));
        EXPECT_GT(ticks, 0) << "frames of the dos look";
        EXPECT_GT(presented, 0) << "frames of the windows look";
        EXPECT_NE(file("settings/zan64.cfg").find(c.kept), std::string::npos)
            << file("settings/zan64.cfg");
    }
}

}  // namespace dos_run_test_cpp
