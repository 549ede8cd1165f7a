// Drives the saved-game loader (ZanLoadGame) on the synthetic zan.exe with
// the generated game folder's files open (its court pictures emptied, below):
// the input is the file. A file is either refused (-1), and then the running
// game's state is as it was, or taken (1), and then every value the game
// later uses as an index lies in its range and every name slot ends by its
// last byte. No input may stop the program.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "app/app_game_facts.h"
#include "app/app_startup.h"
#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_dispatch_table.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_temp.h"
#include "platform/host/host_files.h"
#include "platform/host/host_gamefiles.h"
#include "platform/vm/ne_loader.h"
#include "platform/vm/vm_fault.h"
#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_xlat.h"
#include "platform/w16/kernel/dos_services.h"
#include "tests/fixtures/game_folder.h"
#include "tests/fixtures/resource_content.h"
#include "tests/fixtures/rsc_writer.h"
#include "tests/fixtures/znpc_writer.h"

extern const char g_pin_win_exe_sha256[] = "";
extern const char g_pin_dos_exe_sha256[] = "";

namespace {

using namespace gv;

constexpr uint32_t kSite = 0xFF00'0105;
constexpr size_t kMaxFile = 110000;
constexpr uint32_t kMapBytes = 64000;
constexpr char kSaveName[] = "FUZZ.SAV";
// The court pictures: 400 + the human's court style.
constexpr uint16_t kCourtPictures = 400;
// A ZnPc picture's fixed header before its colours, and each colour's bytes.
constexpr uint32_t kZnPcHeaderBytes = 6;
constexpr uint32_t kZnPcColorBytes = 3;
constexpr uint32_t kZnPcCodeSizeAt = 4;
constexpr uint32_t kZnPcColorCountAt = 5;

[[noreturn]] void fault_is_a_crash(int32_t kind, uint32_t value, uint32_t, const char *text) {
    std::fprintf(stderr, "fuzz_saved_game: fault %d at %08X, statement %08X: %s\n", kind, value,
                 vm_site, text);
    std::abort();
}
int answer(const char *name, const uint32_t *, int, uint32_t *result) {
    *result = 0;
    const std::string n = name;
    return n == "DebugTraceFunction" || n == "GetCourtStyle" ? 1 : 0;
}

// A taken file ends with the human's advisors cut from the court picture of
// the nation's court style, which no input's bytes reach: decoding its pixels
// through emulated memory was half of the time over a grown corpus. The
// folder's court pictures keep their sizes and colours, and their code
// streams end at once (the decoder leaves the pixel block's zeros, as it
// does for any stream that ends early); the picture decoder is the resource
// targets' to fuzz.
void end_court_codes_at_once(const std::string &folder) {
    std::vector<std::vector<uint8_t>> files = game_resource_files();
    std::vector<bool> changed(files.size(), false);
    for (int style = 0; style < kCourtStyles; ++style) {
        const uint16_t id = static_cast<uint16_t>(kCourtPictures + style);
        const size_t file = static_cast<size_t>(game_picture_spec(id).file);
        std::vector<uint8_t> &rsc = files[file];
        const RscSpan data = rsc_data(rsc, kPictureType, id);
        fuzz_check(data.bytes > kZnPcHeaderBytes);
        const uint32_t colors = rsc[data.at + kZnPcColorCountAt] + 1u;
        const uint32_t coded_at = kZnPcHeaderBytes + kZnPcColorBytes * colors;
        const std::vector<uint8_t> none = lzw_encode({}, rsc[data.at + kZnPcCodeSizeAt]);
        fuzz_check(coded_at + none.size() <= data.bytes);
        std::copy(none.begin(), none.end(), rsc.begin() + data.at + coded_at);
        changed[file] = true;
    }
    for (size_t f = 0; f < files.size(); ++f)
        if (changed[f])
            fuzz_put_file(folder + "/" + kGameResFiles[f], files[f].data(), files[f].size());
}

// What a load replaces: the walk's globals and the map.
struct Region {
    uint32_t addr;
    uint32_t bytes;
};
std::vector<Region> regions() {
    return {
        {g_gameTurn.addr, 2},
        {g_humanPlayer.addr, 2},
        {g_humanZansMask.addr, 2},
        {g_randomSeed.addr, 2},
        {g_gameYear.addr, 2},
        {g_difficultyLevel.addr, 2},
        {g_aliveZansMask.addr, 2},
        {g_researchTarget.addr, 2},
        {g_leaderNames.addr, 256},
        {g_zanPluralNames.addr, 256},
        {g_zanAdjectives.addr, 256},
        {g_treasury.addr, 16},
        {g_zanResearchProgress.addr, 16},
        {g_activeUnits.addr, 448},
        {g_unitsInProduction.addr, 448},
        {g_zanTechCount.addr, 16},
        {g_zanKnownAdvances.addr, 80},
        {g_government.addr, 16},
        {g_aiContinentPolicy.addr, 256},
        {g_diplomacyStatus.addr, 128},
        {g_zanCityCount.addr, 16},
        {g_zanUnitCount.addr, 16},
        {g_zanRegionCount.addr, 16},
        {g_zanSettlersCount.addr, 16},
        {g_zanTotalCitySize.addr, 16},
        {g_zanMilitaryPower.addr, 16},
        {g_zanRank.addr, 16},
        {g_taxRate.addr, 16},
        {g_zanScore.addr, 16},
        {g_zanContactTurn.addr, 16},
        {g_capitalX.addr, 16},
        {g_playerZanId.addr, 16},
        {g_zanDefensePerContinent.addr, 256},
        {g_zanAttackPerContinent.addr, 256},
        {g_zanCitiesPerContinent.addr, 256},
        {g_bodySizes.addr, 256},
        {g_bodyCitySiteCounts.addr, 32},
        {g_powerHistory.addr, 1200},
        {g_warStatusHistory.addr, 1200},
        {g_cities.addr, 3584},
        {g_unitTypes.addr, 616},
        {g_units.addr, 12288},
        {g_tileVisibility.addr, 4000},
        {g_aiGoalRole.addr, 128},
        {g_aiGoalPriority.addr, 128},
        {g_aiGoalX.addr, 128},
        {g_aiGoalY.addr, 128},
        {g_advanceFirstDiscoverer.addr, 144},
        {g_unitsDestroyedBy.addr, 128},
        {g_cityNames.addr, 8192},
        {g_replayLogLength.addr, 2},
        {g_replayLog.addr, 4096},
        {g_wonderCities.addr, 44},
        {g_unitsLost.addr, 448},
        {g_advanceSource.addr, 576},
        {g_pollutedTileCount.addr, 2},
        {g_globalWarmingLevel.addr, 2},
        {g_globalWarmingCount.addr, 2},
        {g_gameOptions.addr, 2},
        {g_landZoneLinks.addr, 260},
        {g_maxZanTechCount.addr, 2},
        {g_futureTechCount.addr, 2},
        {g_gameRuleFlags.addr, 2},
        {g_scienceRate.addr, 16},
        {g_nextHistorianTurn.addr, 2},
        {g_historianPoints.addr, 16},
        {g_spaceshipGrid.addr, 1440},
        {g_spaceshipFlags.addr, 2},
        {g_humanSpaceshipSuccessPct.addr, 2},
        {g_spaceshipSuccessPct.addr, 2},
        {g_spaceshipArrivalYear.addr, 16},
        {g_palaceSectionLevel.addr, 24},
        {g_palaceSectionVariant.addr, 24},
        {g_cityNameSiteX.addr, 256},
        {g_cityNameSiteY.addr, 256},
        {g_palaceImprovementCount.addr, 2},
        {g_peaceTurns.addr, 2},
        {g_numAiOpponents.addr, 2},
        {g_spaceshipHabitation.addr, 16},
        {g_spaceshipLaunchYear.addr, 16},
        {g_altZanSetMask.addr, 2},
        {g_lpScreenBuffer.get(), kMapBytes},
    };
}

std::vector<uint8_t> snapshot(const std::vector<Region> &rs) {
    size_t total = 0;
    for (const Region &r : rs) total += r.bytes;
    std::vector<uint8_t> all(total);
    size_t at = 0;
    for (const Region &r : rs) {
        mem_read_bytes(r.addr, all.data() + at, r.bytes);
        at += r.bytes;
    }
    return all;
}
// Compared in place: a copy per input was a tenth of the time (the
// sanitizer's allocator maps, fills and unmaps a block that large).
bool unchanged(const std::vector<Region> &rs, const std::vector<uint8_t> &all) {
    size_t at = 0;
    for (const Region &r : rs) {
        if (std::memcmp(mem_host(r.addr, r.bytes), all.data() + at, r.bytes) != 0) return false;
        at += r.bytes;
    }
    return true;
}
void restore(const std::vector<Region> &rs, const std::vector<uint8_t> &all) {
    size_t at = 0;
    for (const Region &r : rs) {
        mem_write_bytes(r.addr, all.data() + at, r.bytes);
        at += r.bytes;
    }
}

bool in(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

// What a taken file leaves: the ranges the game's later code relies on.
void check_taken() {
    fuzz_check(in(g_humanPlayer, 1, 7));
    fuzz_check(in(g_difficultyLevel, 0, 4));
    for (int n = 0; n < 8; ++n) {
        fuzz_check(in(g_government[n], 0, 7));
        fuzz_check(in(g_zanRank[n], 0, 7));
        fuzz_check(in(g_playerZanId[n], -1, 15));
        fuzz_check(g_leaderNames[n][31] == 0 && g_zanPluralNames[n][31] == 0 &&
                   g_zanAdjectives[n][31] == 0);
    }
    for (int c = 0; c < 256; ++c) fuzz_check(g_cityNames[c][31] == 0);
    for (int c = 0; c < 128; ++c) {
        const CityRecord city = g_cities[c];
        if (city.status() == 0xFF) continue;
        fuzz_check(city.x() < 80 && city.y() < 50 && in(city.owner(), 0, 7) && city.size() >= 0);
    }
    for (int t = 0; t < 28; ++t) fuzz_check(g_unitTypes[t].cost() >= 1);
    for (int n = 0; n < 8; ++n) {
        for (int u = 0; u < 128; ++u) {
            const UnitRecord unit = g_units[n][u];
            if (unit.type() == 0xFF) continue;
            fuzz_check(unit.type() < 28 && unit.x() < 80 && unit.y() < 50);
        }
    }
    fuzz_check(in(g_replayLogLength, 0, 4095));
    for (int w = 1; w < 22; ++w) fuzz_check(in(g_wonderCities[w], -1, 128));
    for (int i = 0; i < 1440; ++i) {
        const uint8_t code = g_spaceshipGrid[i / 180][i % 180];
        fuzz_check(code == 0xFF || code <= 9);
    }
}

struct Machine {
    // The executable the module's resources point into: kept for the run.
    std::vector<uint8_t> exe = [] {
        std::vector<uint8_t> e = game_exe();
        e.resize(kGameExeBytes, 0);
        return e;
    }();
    NeModule module;
    std::string folder;
    uint32_t file_ref = 0;
    std::vector<Region> parts;
    std::vector<uint8_t> start;
    Machine() {
        fuzz_check(startup_load(exe.data(), &module) == 0);
        folder = fuzz_temp_folder("fuzz_saved_game");
        write_game_folder(folder);
        end_court_codes_at_once(folder);
        fuzz_check(hm_set_datadir(folder.c_str()) == 0);
        host_gamefiles_reset();
        dos_init();
        w16_set_game_facts(&kGameFacts);
        startup_windows();
        cpu.ds = kSelDgroup;
        // The resource files, opened as WinMain opens them.
        for (uint16_t i = 0; i < std::size(kGameResFiles); ++i)
            fuzz_check(call_c(kSite, OpenResFile,
                              vm_addr(kSelDgroup, static_cast<uint16_t>(kGameResFilesAt +
                                                                        kGameResNameRoom * i))) ==
                       0);
        g_lpScreenBuffer = call_c(kSite, NewPtr, kMapBytes);
        fuzz_check(g_lpScreenBuffer != 0);
        file_ref = call_c(kSite, NewPtr, uint32_t{FileSpec::kSize});
        const uint32_t name = call_c(kSite, NewPtr, uint32_t{sizeof kSaveName});
        mem_write_bytes(name, kSaveName, sizeof kSaveName);
        call_c(kSite, MakeFileSpec, name, file_ref);
        // A running game that the loader may not touch on a refusal.
        g_humanPlayer = 1;
        for (int c = 0; c < 128; ++c) g_cities[c].status() = 0xFF;
        parts = regions();
        start = snapshot(parts);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static Machine *machine = [] {
        fuzz_host_init();
        disp_install_game_table();
        g_game_standin_hook = answer;
        return new Machine;
    }();
    if (size > kMaxFile) return 0;
    const std::string path = machine->folder + "/" + kSaveName;
    fuzz_put_file(path, data, size);
    vm_set_fault_handler(fault_is_a_crash);
    const int16_t r = call_c(kSite, ZanLoadGame, machine->file_ref);
    fuzz_check(r == 1 || r == -1);
    // A refused file left every region as it was (checked); a taken one is
    // put back for the next input.
    if (r == -1) {
        fuzz_check(unchanged(machine->parts, machine->start));
    } else {
        check_taken();
        restore(machine->parts, machine->start);
    }
    vm_set_fault_handler(nullptr);
    std::remove(path.c_str());
    return 0;
}
