// The fixture of the game's tests (label `game`): a machine booted on the
// generated zan.exe, as the program boots it before the hand-over: the NE
// image loaded (segment n at 0x1000 + 8 x (n - 1)), the DOS services, the
// emulated clock and the local date and time fixed as in scripted runs, the Windows
// emulation reset, the game's font file added, the data folder a fresh copy
// of the generated game folder; no observer, no probes. The run-time's
// start-up is not run unless the test asks (run_startup).
//
// A test calls a translated function natively at a call site, as a caller
// would (call_c / call_pascal, docs/translation.md), and reads its results
// from cpu, emulated memory (gv:: globals, record views) and the headless
// host. A function not translated yet answers through a recording double
// (add_double); without one its stand-in stops with fault 8. The run-time's
// exit becomes HostStopped with its status (EXPECT_EXIT_STATUS).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/vm/ne_loader.h"
#include "platform/vm/vm_frame.h"
#include "tests/fixtures/game_facts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zan_test.h"

// One call of a double: the function's name and its arguments as the hook
// gets them (each widened to 32 bits; docs/translation.md).
struct GameCall {
    std::string name;
    std::vector<uint32_t> args;
    bool operator==(const GameCall &) const = default;
};

// Spies on translated functions, for the game fixtures: every entry into a
// watched function is recorded in the fixture's calls, under its name, with
// its arguments read from the emulated stack as the callee sees them. One
// spy is active at a time (the one made last).
class GameSpy {
  public:
    using WatchFn = std::function<void(const uint32_t *args, int nargs)>;
    explicit GameSpy(std::vector<GameCall> *calls);
    ~GameSpy();
    GameSpy(const GameSpy &) = delete;
    GameSpy &operator=(const GameSpy &) = delete;
    // widths gives each argument's bytes (2 or 4), first argument first;
    // with fn, fn sees each call's arguments at the entry, before the callee
    // runs; at_exit runs when it returns (a test acts there on what only the
    // translated callee looks at: a key that must come after the callee
    // flushed the queue). Watching a function again replaces all three.
    void watch(const FrameRecord &record, std::vector<int> widths, WatchFn fn = {},
               std::function<void()> at_exit = {});
    // The call site (the 16-bit return address) of the last entry a spy
    // saw: a fn reads here where the call it sees was made from.
    static uint32_t site() { return site_; }

  private:
    static void seen(uint16_t channel, int phase, const FrameRecord *record, uint32_t ret,
                     uint16_t bp, uint16_t sp);
    struct Watched {
        const FrameRecord *record;
        std::vector<int> widths;
        WatchFn fn;
        std::function<void()> at_exit;
    };
    static GameSpy *current_;
    static uint32_t site_;
    std::vector<GameCall> *calls_;
    std::vector<Watched> watched_;
};

class GameTest : public ZanTest {
  public:
    // The call site of the tests, in a selector the game does not use.
    static constexpr uint32_t kSite = 0xFF00'0105;
    // The generator's facts file, parsed.
    static const GameFacts &facts();

  protected:
    void SetUp() override;
    void TearDown() override;

    using DoubleFn = std::function<uint32_t(const uint32_t *args, int nargs)>;
    // A recording double for a function not translated yet, by its name: fn
    // gets the arguments as the hook does and gives the result (none: 0).
    // Every call of a double is recorded in calls(), in order. A second
    // double of one name replaces the first. A double of a translated
    // function fails the test.
    void add_double(std::string name, DoubleFn fn = {});
    // The same for a test's own stand-in (a function of the test, in the
    // test selectors, written as the generated stand-ins are), so that the
    // stand-in machinery is checked whatever game function is left one.
    void add_test_double(const FrameRecord &record, DoubleFn fn = {});
    const std::vector<GameCall> &calls() const { return calls_; }
    // A spy on a translated function: every entry into it is recorded in
    // calls() (interleaved with the doubles' calls, in order) under its name,
    // with its arguments read from the emulated stack as the callee sees
    // them; widths gives each argument's bytes (2 or 4), first argument
    // first. With fn, fn sees each call's arguments at the entry, before the
    // callee runs; at_exit runs when it returns. Watching a function again
    // replaces its widths and actions.
    using WatchFn = GameSpy::WatchFn;
    void watch(const FrameRecord &record, std::vector<int> widths, WatchFn fn = {},
               std::function<void()> at_exit = {}) {
        spy_->watch(record, std::move(widths), std::move(fn), std::move(at_exit));
    }
    // The names of calls(), in order.
    std::vector<std::string> call_names() const;

    // Every Zanlore entry page the code under test opens is cancelled as soon
    // as it waits, as a player who closes it at once would (the page's modal
    // wait takes the player's input).
    void close_lore_pages();

    // The run-time's start-up on the loaded image (the task, the cleared
    // uninitialised data, the start-up table with the streams, the program
    // path and the environment) up to where WinMain would be called; the
    // stack is back where it was.
    void run_startup();

    // The five resource files opened as WinMain opens them, by the names the
    // data segment holds, in order: OpenResFile's results.
    std::vector<int16_t> open_game_files();

    // The game folder of this test (a copy of the generated one).
    std::string data_dir;

  private:
    static int answer(const char *name, const uint32_t *args, int nargs, uint32_t *result);
    static GameTest *current_;

    TempDir root_;
    std::unique_ptr<NeModule> module_;
    std::map<std::string, DoubleFn> doubles_;
    std::vector<GameCall> calls_;
    std::unique_ptr<GameSpy> spy_;
};
