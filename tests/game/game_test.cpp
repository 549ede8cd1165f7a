#include "tests/game/game_test.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/w16_api.h"
#include "core/gen/zan_dispatch_table.h"
#include "core/gen/zan_records.h"
#include "platform/host/host_files.h"
#include "platform/host/host_gamefiles.h"
#include "platform/host/host_time.h"
#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_frame.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_font.h"
#include "platform/w16/kernel/dos_services.h"
#include "platform/w16/kernel/kernel_task.h"
#include "platform/w16/kernel/w16_clock.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/w16_reset.h"
#include "tests/fixtures/game_folder.h"
#include "tests/support/machine_test.h"
#include "win64/zan64_run_game.h"

GameTest *GameTest::current_ = nullptr;

namespace {

// Tests' own functions and call sites lie at FF00:0000 and above.
constexpr uint32_t kTestSelectors = 0xFF00'0000;

// The generated folder, made once for the whole test program.
const std::vector<GameFile> &generated_files() {
    // The bytes stay in place until the program ends, so pointers into them remain valid across
    // tests. The first entry must be the executable, because SetUp loads front() as the module.
    static const std::vector<GameFile> files = game_files();
    return files;
}

// Thrown by the WinMain that run_startup gives the start-up, back to the test.
struct StartupDone {};

// Throwing leaves the start-up at the point where WinMain would run; run_startup catches it.
int16_t stop_before_winmain(uint32_t, uint16_t, uint16_t, uint32_t, int16_t) {
    throw StartupDone{};
}

}  // namespace

// A failed ASSERT returns from here at once and the test body is skipped, but TearDown still runs,
// possibly on a half-built machine.
void GameTest::SetUp() {
    ZanTest::SetUp();
    current_ = this;
    spy_ = std::make_unique<GameSpy>(&calls_);
    VmTest::reset_vm();
    disp_set_table(nullptr, 0);
    disp_clear_test();
    g_w16_standin_hook = nullptr;
    g_game_standin_hook = &GameTest::answer;

    root_.mkdir("game");
    data_dir = root_.at("game");
    // Written afresh for every test, so files that a test changes or deletes do not affect
    // another.
    for (const GameFile &f : generated_files()) root_.write("game/" + f.name, f.bytes);
    ASSERT_EQ(hm_set_datadir(data_dir.c_str()), 0);
    host_gamefiles_reset();

    const GameFile &exe = generated_files().front();
    module_ = std::make_unique<NeModule>();
    vm_init();
    ASSERT_EQ(ne_parse(module_.get(), reinterpret_cast<const uint8_t *>(exe.bytes.data()),
                       static_cast<uint32_t>(exe.bytes.size())),
              0);
    ASSERT_EQ(ne_load(module_.get()), 0);

    dos_init();
    // The clock and the date are pinned, so results do not depend on when the tests run.
    w16_clock_reset(w16_boot_ms_from_units(kScriptedBootUnits));
    host_set_fixed_datetime(kScriptedLocalTime);
    w16_task_reset();
    MachineTest::reset_observation();
    MachineTest::reset_windows_side();
    w16_reset();
    ASSERT_EQ(w16_task_set_environment(nullptr, 0), 0);
    // The argument is an address in the loaded data segment, so this has to follow ne_load.
    ASSERT_GT(w16_AddFontResource(vm_addr(kSelDgroup, kGameFontFileAt)), 0);
    disp_install_game_table();
    cpu.ds = kSelDgroup;
}

void GameTest::TearDown() {
    g_game_standin_hook = nullptr;
    current_ = nullptr;
    spy_.reset();
    MachineTest::reset_observation();
    MachineTest::reset_windows_side();
    dos_shutdown();
    disp_set_table(nullptr, 0);
    disp_clear_test();
    vm_shutdown();
    VmTest::reset_vm();
    ZanTest::TearDown();
}

void GameTest::add_double(std::string name, DoubleFn fn) {
    // A double of a translated function would never be called: the test
    // would pass on the real function while claiming to fake it.
    if (!game_is_standin(name.c_str()))
        ADD_FAILURE() << "a double for " << name << ", which is not a stand-in";
    // ADD_FAILURE does not return, so the double is registered even after a wrong name was
    // reported.
    doubles_[std::move(name)] = std::move(fn);
}

void GameTest::add_test_double(const FrameRecord &record, DoubleFn fn) {
    // A record at FF10:0010 passes; one at 1000:0000 belongs to the game and fails the test.
    if (record.address < kTestSelectors)
        ADD_FAILURE() << "a test double for " << record.name << ", which is not the test's";
    doubles_[record.name] = std::move(fn);
}

std::vector<std::string> GameTest::call_names() const {
    std::vector<std::string> names;
    for (const GameCall &c : calls_) names.push_back(c.name);
    return names;
}

const GameFacts &GameTest::facts() {
    static const GameFacts parsed = GameFacts::parse(game_facts().json());
    return parsed;
}

void GameTest::run_startup() {
    const uint16_t sp = cpu.sp;
    const uint16_t bp = cpu.bp;
    try {
        zan64_run_winmain(stop_before_winmain);
    } catch (const StartupDone &) {
    }
    // Unwinding the C++ stack does not touch the emulated registers, so both are put back by hand.
    // Any exception other than StartupDone skips this.
    cpu.sp = sp;
    cpu.bp = bp;
}

std::vector<int16_t> GameTest::open_game_files() {
    std::vector<int16_t> results;
    for (uint16_t i = 0; i < std::size(kGameResFiles); ++i) {
        // The names sit in slots of equal size, so name i starts i slots after the first.
        const uint16_t name = static_cast<uint16_t>(kGameResFilesAt + kGameResNameRoom * i);
        results.push_back(call_c(kSite, OpenResFile, vm_addr(kSelDgroup, name)));
    }
    return results;
}

GameSpy *GameSpy::current_ = nullptr;
uint32_t GameSpy::site_ = 0;

GameSpy::GameSpy(std::vector<GameCall> *calls) : calls_(calls) {
    current_ = this;
}

GameSpy::~GameSpy() {
    // An older spy destroyed late must not disconnect a newer one.
    if (current_ == this) current_ = nullptr;
}

void GameSpy::watch(const FrameRecord &record, std::vector<int> widths, WatchFn fn,
                    std::function<void()> at_exit) {
    for (int w : widths) ASSERT_TRUE(w == 2 || w == 4) << record.name;
    // Matched by the record's address, not its name. A replaced entry keeps its index.
    auto it = std::find_if(watched_.begin(), watched_.end(),
                           [&](const Watched &w) { return w.record == &record; });
    if (it != watched_.end()) {
        it->widths = std::move(widths);
        it->fn = std::move(fn);
        it->at_exit = std::move(at_exit);
    } else {
        watched_.push_back({&record, std::move(widths), std::move(fn), std::move(at_exit)});
    }
    // The whole list is installed again each time, in the order of watched_, because seen uses the
    // channel number as an index into it.
    std::vector<uint32_t> addresses;
    std::vector<uint8_t> flags;
    for (const Watched &w : watched_) {
        addresses.push_back(w.record->address);
        flags.push_back(w.at_exit ? kProbeAtEntry | kProbeAtExit : kProbeAtEntry);
    }
    ASSERT_EQ(vm_probe_install(addresses.data(), flags.data(), static_cast<int>(addresses.size()),
                               &GameSpy::seen),
              0);
}

void GameSpy::seen(uint16_t channel, int phase, const FrameRecord *record, uint32_t ret,
                   uint16_t bp, uint16_t sp) {
    if (current_ == nullptr || channel >= current_->watched_.size()) return;
    const Watched &w = current_->watched_[channel];
    if (phase == 2) {
        if (w.at_exit) {
            const std::function<void()> at_exit = w.at_exit;  // it may watch again
            at_exit();
        }
        return;
    }
    if (phase != 1) return;
    site_ = ret;
    // The arguments lie above the return address, and above the saved BP
    // when the function keeps a BP frame.
    const bool bp_frame = record->kind == FrameKind::WinFar || record->kind == FrameKind::IncBp ||
                          record->kind == FrameKind::PlainBp;
    // A far function with a BP frame at bp 0x2000 has its return address at 0x2002 and its
    // arguments from 0x2006. A near one without a frame has them at sp + 2.
    uint16_t at = static_cast<uint16_t>((bp_frame ? bp + 2 : sp) + (record->far ? 4 : 2));
    GameCall call{record->name, {}};
    for (int width : w.widths) {
        const uint32_t where = vm_addr(kSelDgroup, at);
        call.args.push_back(width == 4 ? mem_rd32(where) : mem_rd16(where));
        at = static_cast<uint16_t>(at + width);
    }
    current_->calls_->push_back(std::move(call));
    if (w.fn) {
        // Copies: fn may watch or call what grows the lists.
        const WatchFn fn = w.fn;
        const std::vector<uint32_t> args = current_->calls_->back().args;
        fn(args.data(), static_cast<int>(args.size()));
    }
}

// Returns 0 when no double is registered, and then records nothing; returns 1 when the result was
// supplied.
int GameTest::answer(const char *name, const uint32_t *args, int nargs, uint32_t *result) {
    if (current_ == nullptr) return 0;
    const auto it = current_->doubles_.find(name);
    if (it == current_->doubles_.end()) return 0;
    // Recorded before the double runs, so calls made inside it are listed after it.
    current_->calls_.push_back({name, std::vector<uint32_t>(args, args + nargs)});
    *result = it->second ? it->second(args, nargs) : 0;
    return 1;
}

void GameTest::close_lore_pages() {
    // The page's Cancel button.
    constexpr uint16_t kPageCancel = 102;
    constexpr uint16_t kWmCommand = 0x0111;
    // The message is posted at the entry, before the loop runs, and waits in the queue for it.
    // Watching this function again in a test replaces the action, and pages then stay open.
    watch(FR_RunPediaModalLoop, {4, 4}, [](const uint32_t *args, int) {
        w16_queue_post(WindowPort{args[0]}.window(), kWmCommand, kPageCancel, 0);
    });
}
