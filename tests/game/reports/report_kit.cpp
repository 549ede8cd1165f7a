/*
 * Runs the game's report and file routines against files a test supplies, and records the texts
 * they draw. SetUp fills the name tables, makes an off-screen port current and hooks the game's
 * routines, and those hooks do the rest whenever the game calls one. Before an open or a create
 * the files map is written out to the game folder, and afterwards the folder is read back into the
 * map. The replay and conquest helpers need SetUp to have run, and they move drawing from that
 * port to the replay's.
 */
#include "tests/game/reports/report_kit.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <system_error>
#include <utility>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/headless/headless.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/kernel/w16_clock.h"
#include "rt/rt_string.h"
#include "tests/game/dialog_kit.h"

using namespace gv;

namespace report_kit_cpp {

constexpr int16_t kPluralsList = 144;
constexpr int16_t kLeadersList = 145;
constexpr int16_t kPortW = 512;
constexpr int16_t kPortH = 320;

// The file's name in the game folder: the record's path after its folder.
std::string name_of(uint32_t file_ref) {
    const std::string path = ReportKit::c_text(FileSpec{file_ref}.path().addr);
    // The last backslash, colon or slash ends the folder part, so C:\GAME\A.TXT gives A.TXT. A
    // path with none of them is already the bare name.
    const size_t cut = path.find_last_of("\\:/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace report_kit_cpp

void PrintTo(const ReportKit::Drawn &d, std::ostream *os) {
    *os << d.how << " \"" << d.text << "\" at (" << d.x << ", " << d.y << ") colour " << d.colour;
}

// Reads up to the first zero byte with no limit on length, so the address must be that of a
// zero-ended text.
std::string ReportKit::c_text(uint32_t at) {
    std::string s;
    for (uint8_t ch; (ch = mem_rd8(at)) != 0; at = fp_add(at, 1))
        s.push_back(static_cast<char>(ch));
    return s;
}

std::string ReportKit::fact_text(const std::string &key) {
    return facts().str(key);
}

void ReportKit::SetUp() {
    using namespace report_kit_cpp;
    CityKit::SetUp();
    // The plural names and leader names of the nations' slots, as the
    // start-up fills them.
    for (int16_t n = 0; n < city_kit::kNations; ++n) {
        call_c(kSite, rt_strcpy, g_zanPluralNames[n].addr,
               call_c(kSite, GetIndCString, kPluralsList, n));
        call_c(kSite, rt_strcpy, g_leaderNames[n].addr,
               call_c(kSite, GetIndCString, kLeadersList, n));
    }
    // The report's port, current.
    port = take(GrPort::kSize);
    // The port is made current only once this has returned 0; a failure leaves SetUp here, with
    // none of the hooks below installed.
    ASSERT_EQ(call_c(kSite, GR_PortOpen, port, put_rect({0, 0, kPortW, kPortH}), uint16_t{0}, 0u),
              0);
    call_c(kSite, SetGrPort, port);

    auto maybe = [this](const char *name, DoubleFn fn = {}) {
        if (game_is_standin(name)) add_double(name, std::move(fn));
    };
    // The file routines run on the real files of the game folder; files is
    // put on the disk as a file is opened or made, and read back after.
    watch(FR_MakeFileSpec, {4, 4});
    watch(
        FR_OpenFileSpec, {4, 2, 4},
        [this](const uint32_t *a, int) {
            // The name is noted first so that files_to_disk also handles a file the test never
            // listed: without an entry in files, whatever lies under that name is deleted before
            // the game looks for it.
            note_spec(a[0]);
            files_to_disk();
        },
        [this] { files_from_disk(); });
    watch(
        FR_CreateFileSpec, {4, 2},
        [this](const uint32_t *a, int) {
            note_spec(a[0]);
            files_to_disk();
            // A name that cannot be opened can still be made; a file that
            // cannot be made has a folder in its place.
            const std::string name = report_kit_cpp::name_of(a[0]);
            std::error_code ec;
            // files_to_disk has just put a folder in place of an unopenable name. It has to go
            // again, or the create would fail too.
            if (unopenable.count(name) != 0) std::filesystem::remove_all(disk_path(name), ec);
            if (create_fails) std::filesystem::create_directories(disk_path(name), ec);
        },
        [this] { files_from_disk(); });
    watch(FR_ReadFileSpec, {4, 4, 4, 4});
    // Reading back here lets a test see the bytes written so far, before the file is closed.
    watch(FR_WriteFileSpec, {4, 4, 4, 4}, {}, [this] { files_from_disk(); });
    watch(FR_CloseFileSpec, {4}, {}, [this] { files_from_disk(); });
    watch(FR_DeleteFileSpecStub, {4});
    watch(FR_StripNonAlphanumeric, {4});
    // The save dialog answers chosen_path, or is cancelled when it is empty.
    watch(FR_ChooseFileToSave, {2, 4, 4, 4}, [this](const uint32_t *a, int) {
        offered_name = ReportKit::c_text(a[3]);
        // The answer is queued before the dialog's own code runs. With an empty path nothing is
        // queued, which the dialog takes as cancelled.
        if (!chosen_path.empty()) headless_push_file_choice(chosen_path.c_str());
    });
    for (const char *name :
         {"OpenReportScreenWithHeader", "DrawReportHeader", "OpenBlankReportScreen",
          "CloseReportScreen", "DrawImprovementIconLogical", "DrawCityPeopleRow", "PollMouseClick"})
        maybe(name);
    // The report screen's frame, translated, is still seen in calls().
    const std::pair<const FrameRecord *, std::vector<int>> frame[] = {
        {&FR_OpenReportScreenWithHeader, {4, 2}},
        {&FR_CloseReportScreen, {}},
        {&FR_DrawImprovementIconLogical, {2, 2, 2}},
    };
    // This is the reverse of the test in maybe, so these three routines get either a double or a
    // watch, not both.
    for (const auto &[record, widths] : frame)
        if (!game_is_standin(record->name)) watch(*record, widths);

    // Serves the four text routines, which share the argument order text, x, y, colour. The casts
    // restore the sign of 16-bit values: 0xFFFF is recorded as -1. Nesting is not tracked, so a
    // centred routine that draws through the plain one leaves an entry for each.
    auto text_at = [this](const char *how) {
        return [this, how](const uint32_t *a, int) {
            drawn.push_back({how, ReportKit::c_text(a[0]), static_cast<int16_t>(a[1]),
                             static_cast<int16_t>(a[2]), static_cast<int16_t>(a[3])});
        };
    };
    watch(FR_DrawShadowedScreenText, {4, 2, 2, 2}, text_at("shadowed"));
    watch(FR_DrawScreenText, {4, 2, 2, 2}, text_at("plain"));
    watch(FR_DrawCenteredScreenText, {4, 2, 2, 2}, text_at("centred"));
    watch(FR_DrawCenteredShadowedScreenText, {4, 2, 2, 2}, text_at("centred shadowed"));
    watch(FR_DrawTextInRect, {4, 4, 2, 2}, [this](const uint32_t *a, int) {
        // The second argument is the address of a rectangle, whose left and top stand for the
        // position. The third argument is not recorded.
        const RectRecord r{a[1]};
        drawn.push_back(
            {"rect", ReportKit::c_text(a[0]), r.left(), r.top(), static_cast<int16_t>(a[3])});
    });
    // The watches from here on have no hook; they only make the calls appear in calls().
    watch(FR_DrawShapeAndFlush, {4, 2, 2, 2});
    watch(FR_ProcessCity, {2, 2});
    watch(FR_ShowReplayLine, {});
    watch(FR_WaitForKeyOrClick, {});
    watch(FR_GR_DialogOpen, {2, 2, 4});
    watch(FR_PlaySoundEffect, {2, 2});
}

std::string ReportKit::disk_path(const std::string &name) const {
    return data_dir + "/" + name;
}

void ReportKit::note_spec(uint32_t file_ref) {
    mirrored_.insert(report_kit_cpp::name_of(file_ref));
}

// mirrored_ only grows, so a name the test has erased from files is still visited and its file
// removed from the disk. Changes a test makes to files reach the disk only here, at the next open
// or create.
void ReportKit::files_to_disk() {
    for (const auto &[name, bytes] : files) mirrored_.insert(name);
    for (const std::string &name : unopenable) mirrored_.insert(name);
    for (const std::string &name : mirrored_) {
        const std::string path = disk_path(name);
        std::error_code ec;
        const auto it = files.find(name);
        // This case comes first, so an unopenable name gets its folder even if files holds bytes
        // for it. The read-back that follows then drops that entry from files, as a folder is not
        // a regular file.
        if (unopenable.count(name) != 0) {
            std::filesystem::remove_all(path, ec);
            std::filesystem::create_directories(path, ec);
        } else if (it != files.end()) {
            // A folder left by an earlier failure case would keep the stream from opening the
            // path.
            if (std::filesystem::is_directory(path, ec)) std::filesystem::remove_all(path, ec);
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char *>(it->second.data()),
                      static_cast<std::streamsize>(it->second.size()));
        } else {
            std::filesystem::remove_all(path, ec);
        }
    }
}

// The disk wins: every noted name is read again and replaces the entry in files, including one the
// test has changed since the last open or create. An empty file stays as an entry with no bytes,
// while a missing one has no entry.
void ReportKit::files_from_disk() {
    for (const std::string &name : mirrored_) {
        const std::string path = disk_path(name);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            files.erase(name);
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        files[name] = std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
}

void ReportKit::open_replay_window() {
    const uint16_t hwnd = add_window({0, 0, 512, 320});
    g_replayWindow = window_port(hwnd);
    ASSERT_EQ(
        call_c(kSite, GR_PortOpen, g_replayPort.addr, put_rect({0, 0, 512, 320}), uint16_t{0}, 0u),
        0);
    // From here drawing goes to the replay's port and no longer to the fixture's own.
    call_c(kSite, SetGrPort, g_replayPort.addr);
    // The game's clock procedure counts the replay's pauses down.
    ASSERT_NE(w16_SetTimer(0, 1, 55, FR_TimerProc.address), 0);
}

void ReportKit::open_conquest_hall() {
    DialogKit::make_master_palette();
    open_replay_window();
    ASSERT_EQ(call_c(kSite, LoadPictureToPortBitmap, int16_t{5591}, int16_t{152},
                     g_conquestBackgroundPort.addr),
              0);
    ASSERT_NE(g_conquestBackgroundPort.pixels(), 0);
    // Every slot is reset along with the count, so that the two agree on an empty hall.
    for (int s = 0; s < 14; ++s) g_conquestTrophySlots[s] = 0xFF;
    g_conquestTrophyCount = 0;
    watch(FR_ShowConqueredZanLeader, {2, 2});
}

// Rows follow each other without gaps: in a bitmap 512 wide, x 5 and y 2 is index 2 * 512 + 5 =
// 1029. Keep x below the width, since a larger one lands in a later row; an index past the end
// throws. Each call fetches the whole bitmap.
uint8_t ReportKit::port_pixel(uint32_t grport, int x, int y) {
    int32_t w = 0;
    int32_t h = 0;
    const std::vector<uint8_t> px = bitmap_pixels(GrPort{grport}.bitmap(), &w, &h);
    return px.at(static_cast<size_t>(y * w + x));
}
