#include "tests/game/reports/report_kit.h"

#include <algorithm>
#include <cctype>
#include <ostream>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/kernel/w16_clock.h"
#include "rt/rt_string.h"

using namespace gv;

namespace report_kit_cpp {

constexpr int16_t kPluralsList = 144;
constexpr int16_t kLeadersList = 145;
constexpr uint16_t kOpenCreate = 0x0100;
constexpr uint16_t kOpenEmpty = 0x0200;
constexpr uint16_t kHandle = 7;
constexpr int16_t kPortW = 512;
constexpr int16_t kPortH = 320;

std::string path_of(uint32_t spec) {
    return ReportKit::c_text(FileSpec{spec}.path().addr);
}
void put_path(uint32_t spec, const std::string &path) {
    const FileSpec s{spec};
    for (size_t i = 0; i < path.size(); ++i)
        s.path()[static_cast<int32_t>(i)] = static_cast<uint8_t>(path[i]);
    s.path()[static_cast<int32_t>(path.size())] = 0;
    s.pathLength() = static_cast<uint16_t>(path.size());
}

}  // namespace report_kit_cpp

void PrintTo(const ReportKit::Drawn &d, std::ostream *os) {
    *os << d.how << " \"" << d.text << "\" at (" << d.x << ", " << d.y << ") colour " << d.colour;
}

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
    ASSERT_EQ(call_c(kSite, GR_PortOpen, port, put_rect({0, 0, kPortW, kPortH}), uint16_t{0}, 0u),
              0);
    call_c(kSite, SetGrPort, port);

    auto maybe = [this](const char *name, DoubleFn fn = {}) {
        if (game_is_standin(name)) add_double(name, std::move(fn));
    };
    maybe("MakeFileSpec", [](const uint32_t *a, int) {
        put_path(a[1], ReportKit::c_text(a[0]));
        return 0u;
    });
    maybe("OpenFileSpec", [this](const uint32_t *a, int) {
        const std::string path = path_of(a[0]);
        const uint16_t flags = static_cast<uint16_t>(a[1]);
        if (unopenable.count(path) != 0) return 1u;
        if (files.count(path) == 0) {
            if ((flags & kOpenCreate) == 0) return 1u;
            files[path] = {};
        }
        if ((flags & kOpenEmpty) != 0) files[path].clear();
        positions_[path] = 0;
        FileSpec{a[0]}.handle() = kHandle;
        if (a[2] != 0) mem_wr16(a[2], kHandle);
        return 0u;
    });
    maybe("ReadFileSpec", [this](const uint32_t *a, int) {
        const std::string path = path_of(a[0]);
        const std::vector<uint8_t> &bytes = files.at(path);
        size_t &at = positions_[path];
        const size_t n = std::min<size_t>(a[1], bytes.size() - std::min(at, bytes.size()));
        for (size_t i = 0; i < n; ++i)
            mem_wr8(fp_add(a[2], static_cast<int32_t>(i)), bytes[at + i]);
        at += n;
        if (a[3] != 0) mem_wr32(a[3], static_cast<uint32_t>(n));
        return 0u;
    });
    maybe("WriteFileSpec", [this](const uint32_t *a, int) {
        const std::string path = path_of(a[0]);
        std::vector<uint8_t> &bytes = files.at(path);
        size_t &at = positions_[path];
        for (uint32_t i = 0; i < a[1]; ++i) {
            const uint8_t b = mem_rd8(fp_add(a[2], static_cast<int32_t>(i)));
            if (at < bytes.size())
                bytes[at] = b;
            else
                bytes.push_back(b);
            ++at;
        }
        if (a[3] != 0) mem_wr32(a[3], a[1]);
        return 0u;
    });
    maybe("CloseFileSpec");
    maybe("CreateFileSpec", [this](const uint32_t *a, int) {
        if (create_fails) return 1u;
        files[path_of(a[0])] = {};
        return 0u;
    });
    maybe("DeleteFileSpecStub", [](const uint32_t *, int) { return 1u; });
    // Leaves the letters and digits of the name.
    maybe("StripNonAlphanumeric", [](const uint32_t *a, int) {
        std::string s = ReportKit::c_text(a[0]);
        s.erase(
            std::remove_if(s.begin(), s.end(),
                           [](char c) { return std::isalnum(static_cast<unsigned char>(c)) == 0; }),
            s.end());
        for (size_t i = 0; i <= s.size(); ++i)
            mem_wr8(fp_add(a[0], static_cast<int32_t>(i)),
                    i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
        return 0u;
    });
    maybe("ChooseFileToSave", [this](const uint32_t *a, int) {
        offered_name = ReportKit::c_text(a[3]);
        if (chosen_path.empty()) return 0u;
        put_path(a[1], chosen_path);
        return 1u;
    });
    for (const char *name :
         {"OpenReportScreenWithHeader", "DrawReportHeader", "OpenBlankReportScreen",
          "CloseReportScreen", "DrawImprovementIconLogical", "DrawCityPeopleRow", "PollMouseClick",
          "ShowConqueredZanLeader"})
        maybe(name);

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
        const RectRecord r{a[1]};
        drawn.push_back(
            {"rect", ReportKit::c_text(a[0]), r.left(), r.top(), static_cast<int16_t>(a[3])});
    });
    watch(FR_DrawShapeAndFlush, {4, 2, 2, 2});
    watch(FR_ProcessCity, {2, 2});
    watch(FR_ShowReplayLine, {});
    watch(FR_WaitForKeyOrClick, {});
    watch(FR_GR_DialogOpen, {2, 2, 4});
    watch(FR_PlaySoundEffect, {2, 2});
}

void ReportKit::open_replay_window() {
    const uint16_t hwnd = add_window({0, 0, 512, 320});
    g_replayWindow = window_port(hwnd);
    ASSERT_EQ(
        call_c(kSite, GR_PortOpen, g_replayPort.addr, put_rect({0, 0, 512, 320}), uint16_t{0}, 0u),
        0);
    call_c(kSite, SetGrPort, g_replayPort.addr);
    // The game's clock procedure counts the replay's pauses down.
    ASSERT_NE(w16_SetTimer(0, 1, 55, FR_TimerProc.address), 0);
}

uint8_t ReportKit::port_pixel(uint32_t grport, int x, int y) {
    int32_t w = 0;
    int32_t h = 0;
    const std::vector<uint8_t> px = bitmap_pixels(GrPort{grport}.bitmap(), &w, &h);
    return px.at(static_cast<size_t>(y * w + x));
}
