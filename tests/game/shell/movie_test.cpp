// The movie player: its clock (end tick, catching up, seeking, skipping, the
// re-based clock after a fade is made), the operations' palette work and
// drawing calls, the re-entry guard, and the refusals of entries that would
// write past its tables.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_xlat.h"
#include "platform/w16/kernel/kernel_global.h"
#include "tests/game/movie_kit.h"

namespace movie_test_cpp {

using movie_kit::Cue;
using movie_kit::kRecordingCallback;
using movie_kit::kSite;
using Op = MovieOpKind;

// GMEM_MOVEABLE | GMEM_ZEROINIT.
constexpr uint16_t kMoveableZeroInit = 0x42;
// A block size that needs two 64 KiB tiles.
constexpr uint32_t kTwoTiles = 0x10001;

MovieEntry at_ticks(Op op, int32_t first, int32_t last, int16_t p1 = 0, int16_t p2 = 0,
                    int16_t p3 = 0, int16_t p4 = 0) {
    MovieEntry e;
    e.op = op;
    e.first = first;
    e.last = last;
    e.p1 = p1;
    e.p2 = p2;
    e.p3 = p3;
    e.p4 = p4;
    return e;
}

class MovieTest : public MovieKit {
  protected:
    void SetUp() override {
        MovieKit::SetUp();
        port_doubles();
        make_master_palette();
        window_port = new_block(WindowPort::kSize);
        // The window's colour table, which a scroll blacks out.
        WindowPort{window_port}.paletteTable() = palette_block(237, master_entry);
        out = new_block(4);
    }
    // A player of the entries on a port without a window (client 0, 0, 0, 0)
    // made at the tick count now, which becomes `origin`.
    SequencePlayer create(const std::vector<MovieEntry> &entries, uint32_t callback = 0) {
        script = script_block(entries);
        origin = ticks_now();
        EXPECT_EQ(call_c(kSite, CreateSequencePlayer, window_port, int32_t{0}, int16_t{0}, script,
                         callback, out),
                  0);
        const SequencePlayer p{mem_rd32(out)};
        EXPECT_EQ(static_cast<uint32_t>(p.startTime()), origin);
        return p;
    }
    // AdvanceMovie once the clock reads at least `ticks` after the origin;
    // `reached` is what it then reads, after the origin.
    uint8_t advance(SequencePlayer p, uint32_t ticks) {
        reached = run_clock_to(origin + ticks) - origin;
        return call_c(kSite, AdvanceMovie, p.addr);
    }
    MovieScriptEntry entry(int i) const { return MovieScriptEntry{fp_add(script, 30 * i)}; }
    // The arguments of the calls of one double, in order.
    std::vector<std::vector<uint32_t>> args_of(const std::string &name) const {
        std::vector<std::vector<uint32_t>> v;
        for (const GameCall &c : calls())
            if (c.name == name) v.push_back(c.args);
        return v;
    }
    uint32_t window_port = 0;
    uint32_t script = 0;
    uint32_t out = 0;
    uint32_t origin = 0;
    uint32_t reached = 0;
};

TEST_F(MovieTest, TheClockRunsEveryDueTickAndEndsAfterTheLastEntrysLastTick) {
    const SequencePlayer p =
        create({at_ticks(Op::Cue, 5, 5), at_ticks(Op::Cue, 100, 100)}, kRecordingCallback);
    EXPECT_EQ(p.endTick(), 101);
    EXPECT_EQ(gv::g_currentMovie, p.addr);
    EXPECT_EQ(call_c(kSite, GetActiveSequence), p.addr);

    // Sought to tick 30, then 7 or more ticks later (the clock moves by
    // 3 or 4): ticks 30 to the due one run.
    const uint32_t sought = run_clock_to(origin + 30);
    call_c(kSite, SeekSequence, p.addr, int32_t{30});
    EXPECT_EQ(static_cast<uint32_t>(p.startTime()), sought - 30);
    const int32_t due = static_cast<int32_t>(run_clock_to(sought + 7) - sought) + 30;
    ASSERT_LT(due, 99);
    EXPECT_EQ(call_c(kSite, AdvanceMovie, p.addr), 0);
    std::vector<Cue> want;
    for (int32_t t = 30; t < due; ++t) want.push_back({p.addr, t, 0});
    EXPECT_EQ(cues, want);
    EXPECT_EQ(p.tick(), due);

    // Later on, every tick due since is run; with the clock far ahead, at
    // most the end tick is run, and the last entry's tick ends the movie.
    cues.clear();
    const uint32_t start = static_cast<uint32_t>(p.startTime());
    const int32_t later = static_cast<int32_t>(run_clock_to(start + 95) - start);
    ASSERT_LT(later, 101);
    EXPECT_EQ(call_c(kSite, AdvanceMovie, p.addr), 0);
    EXPECT_EQ(cues.size(), static_cast<size_t>(later - due));
    EXPECT_EQ(p.tick(), later);
    run_clock_to(start + 5000);
    EXPECT_EQ(call_c(kSite, AdvanceMovie, p.addr), 1);
    const std::vector<Cue> last = {{p.addr, 99, 0}, {p.addr, 100, 0}, {p.addr, 100, entry(1).addr}};
    ASSERT_GE(cues.size(), last.size());
    EXPECT_EQ(std::vector<Cue>(cues.end() - 3, cues.end()), last);
    EXPECT_EQ(p.tick(), 101);
}

TEST_F(MovieTest, SkippingToTheEndRunsNothingAndEndsTheMovie) {
    const SequencePlayer p = create({at_ticks(Op::Cue, 0, 50)}, kRecordingCallback);
    call_c(kSite, SkipSequenceToEnd, p.addr);
    EXPECT_EQ(advance(p, 0), 1);
    EXPECT_TRUE(cues.empty());
    // Through the heartbeat's entry as well.
    call_c(kSite, StepActiveSequence);
    EXPECT_TRUE(cues.empty());
    call_c(kSite, DestroySequencePlayer, p.addr);
    EXPECT_EQ(gv::g_currentMovie, 0u);
    call_c(kSite, StepActiveSequence);  // no player: nothing
}

TEST_F(MovieTest, AFadeIsMadeAtItsFirstTickAndTheClockIsRebasedAfterIt) {
    // FadeIn over ticks 0 to 16 in 4 levels over master entries 10 to 12.
    const SequencePlayer p = create({at_ticks(Op::FadeIn, 0, 16, 4, 10, 3)});
    EXPECT_EQ(advance(p, 10), 0);  // ten ticks or more due, but the fade ends the call
    EXPECT_EQ(p.tick(), 1);
    // Tick 1 comes one tick after the fade was made.
    EXPECT_EQ(static_cast<uint32_t>(p.startTime()), origin + reached - 1);
    const PaletteFade fade{entry(0).state()};
    ASSERT_NE(fade.addr, 0u);
    EXPECT_EQ(fade.levels(), 4);
    EXPECT_EQ(fade.ticksPerLevel(), 4);
    EXPECT_EQ(fade.firstCell(), 10);
    EXPECT_EQ(fade.cells(), 3);

    // Its last tick applies the last level and destroys it.
    std::vector<std::vector<uint32_t>> writes;
    watch(FR_SetGodPaletteFromHandle, {2, 2, 2, 2}, [&](const uint32_t *args, int) {
        writes.push_back({args[2], args[3], cell_of(static_cast<uint16_t>(args[0]), 10)});
    });
    origin = static_cast<uint32_t>(p.startTime());
    EXPECT_EQ(advance(p, 17), 1);
    EXPECT_EQ(entry(0).state(), 0u);
    ASSERT_EQ(writes.size(), 16u);
    // The player's palette copy is the master block as it stands, header
    // included: its cell 10 holds master entry 9, and that is what the fade
    // brings to master entry 10.
    EXPECT_EQ(writes.back(), (std::vector<uint32_t>{10, 3, master_entry(9)}));
}

TEST_F(MovieTest, APlayerThatCannotBeMadeGives244AndBecomesNoCurrentMovie) {
    // A master palette block of two tiles and a heap with one tile left: the
    // record fits but the palette copy does not; with that tile taken, not
    // even the record.
    make_master_palette(kTwoTiles);
    const uint32_t scripts[2] = {script_block({at_ticks(Op::Cue, 0, 5)}),
                                 script_block({at_ticks(Op::Cue, 0, 5)})};
    fill_global_heap(1);
    for (int k = 0; k < 2; ++k) {
        const bool record_fits = k == 0;
        SCOPED_TRACE(record_fits ? "no palette copy" : "no record");
        if (!record_fits) {
            ASSERT_NE(w16_GlobalAlloc(kMoveableZeroInit, 1), 0);
        }
        mem_wr32(out, 0);
        gv::g_currentMovie = 0;
        EXPECT_EQ(call_c(kSite, CreateSequencePlayer, window_port, int32_t{0}, int16_t{0},
                         scripts[k], 0u, out),
                  244);
        EXPECT_EQ(mem_rd32(out), 0u);
        EXPECT_EQ(gv::g_currentMovie, 0u);
    }
    // The record whose palette could not be copied went back.
    EXPECT_EQ(args_of("NewPtr").size(), 2u);
    EXPECT_EQ(args_of("HandToHand").size(), 1u);
    EXPECT_EQ(args_of("DisposPtr").size(), 1u);
}

TEST_F(MovieTest, DestroyingAPlayerEndsItsRunningFadesButLeavesARunningDissolve) {
    MovieEntry dissolve = at_ticks(Op::DissolveFloor, 0, 20, 1, 2);
    dissolve.right = 16;
    dissolve.bottom = 8;
    const SequencePlayer p = create({at_ticks(Op::FadeOut, 0, 20, 4, 0, 10), dissolve});
    advance(p, 1);
    const uint32_t fade = entry(0).state();
    const uint32_t running = entry(1).state();
    ASSERT_NE(fade, 0u);
    ASSERT_NE(running, 0u);
    const size_t before = args_of("DisposPtr").size();
    call_c(kSite, DestroySequencePlayer, p.addr);
    std::vector<uint32_t> disposed;
    const auto all = args_of("DisposPtr");
    for (size_t i = before; i < all.size(); ++i) disposed.push_back(all[i][0]);
    // The fade's record and the player's; the dissolve's state stays.
    EXPECT_EQ(disposed, (std::vector<uint32_t>{fade, p.addr}));
    EXPECT_EQ(gv::g_currentMovie, 0u);
}

TEST_F(MovieTest, PaletteOperationsWorkOnTheCopyByCellAndWriteTheMasterEntriesOfTheSameIndex) {
    struct Case {
        const char *what;
        MovieEntry e;
        std::vector<std::pair<int, uint32_t>> cells;  // copy cells after the tick (k, value)
        std::vector<uint32_t> entries_call;           // SetGodPaletteEntries' last three arguments
    };
    const uint32_t black = 1u << 24;
    auto old = [](int k) { return master_entry(k - 1); };
    const std::vector<Case> cases = {
        // BlackOut: cells p1 to p2 - 1 black; p2 entries from p1 written.
        {"black out",
         at_ticks(Op::BlackOut, 0, 0, 5, 8),
         {{4, old(4)}, {5, black}, {7, black}, {8, old(8)}},
         {5, 8, 5}},
        // CycleColors: the loop from p1 + 2 to p2 - 2, the saved cell p1 + 1
        // stored at p1 + p2.
        {"cycle",
         at_ticks(Op::CycleColors, 0, 0, 2, 8, 1),
         {{3, old(3)}, {4, old(5)}, {6, old(7)}, {7, old(7)}, {10, old(3)}},
         {3, 7, 3}},
        {"cycle, empty loop",
         at_ticks(Op::CycleColors, 0, 0, 10, 6, 1),
         {{11, old(11)}, {12, old(12)}, {16, old(11)}},
         {11, 5, 11}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The entries written into the master palette by the case before
        // are its own again.
        make_master_palette();
        const SequencePlayer p = create({c.e});
        advance(p, 1);
        for (const auto &[k, v] : c.cells) EXPECT_EQ(cell_of(p.paletteCopy(), k), v) << k;
        const auto calls_made = args_of("SetGodPaletteEntries");
        ASSERT_FALSE(calls_made.empty());
        EXPECT_EQ(std::vector<uint32_t>(calls_made.back().begin() + 1, calls_made.back().end()),
                  c.entries_call);
        call_c(kSite, DestroySequencePlayer, p.addr);
    }
}

TEST_F(MovieTest, LoadClutCopiesABuiltInTableIntoTheCopyWithoutShowingIt) {
    for (const ClutTable &t : kMovieClutTables) {
        SCOPED_TRACE(t.id);
        const SequencePlayer p = create({at_ticks(Op::LoadClut, 0, 0, t.id, 20, 5)});
        advance(p, 1);
        for (int k = 0; k < 5; ++k) {
            uint32_t want = 0;
            for (int b = 3; b >= 0; --b) want = want << 8 | t.cells[k][b];
            EXPECT_EQ(cell_of(p.paletteCopy(), 20 + k), want);
        }
        EXPECT_EQ(cell_of(p.paletteCopy(), 25), master_entry(24));
        EXPECT_TRUE(args_of("SetGodPaletteEntries").empty());
        EXPECT_TRUE(args_of("SetGodPaletteFromHandle").empty());
        call_c(kSite, DestroySequencePlayer, p.addr);
    }
}

TEST_F(MovieTest, EntriesThatWouldWritePastTheTablesStopTheProgram) {
    struct Case {
        const char *what;
        MovieEntry e;
        const char *text;
    };
    const std::vector<Case> cases = {
        {"a cycle storing cell 237", at_ticks(Op::CycleColors, 0, 0, 230, 7, 1),
         "movie CycleColors storing past the palette copy's 237 cells"},
        {"an unknown table", at_ticks(Op::LoadClut, 0, 0, 131, 0, 5),
         "movie LoadClut of a table other than 129, 130, 133"},
        {"six cells", at_ticks(Op::LoadClut, 0, 0, 129, 0, 6),
         "movie LoadClut of more than 5 cells"},
        {"481 rows",
         [] {
             MovieEntry e = at_ticks(Op::DissolveFloor, 0, 8, 1, 2);
             e.right = 8;
             e.bottom = 481;
             return e;
         }(),
         "movie dissolve of more than 480 rows"},
        {"481 ticks",
         [] {
             MovieEntry e = at_ticks(Op::DissolveFloor, 0, 481, 1, 2);
             e.right = 8;
             e.bottom = 8;
             return e;
         }(),
         "movie dissolve of more than 480 ticks"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const SequencePlayer p = create({c.e});
        const uint16_t sp = cpu.sp;
        const HostStopped stop = EXPECT_FAULT(advance(p, 1), 8);
        EXPECT_EQ(stop.text, c.text);
        cpu.sp = sp;
    }
}

TEST_F(MovieTest, ZeroPeriodsAndAFadeOfNoLevelsAreDivideErrors) {
    const std::vector<MovieEntry> cases = {
        at_ticks(Op::FadeIn, 0, 10, 0, 0, 5),
        at_ticks(Op::ScrollIn, 0, 10, 0, 0, 5),
        at_ticks(Op::CycleColors, 0, 10, 2, 8, 0),
    };
    for (const MovieEntry &e : cases) {
        SCOPED_TRACE(static_cast<int>(e.op));
        const SequencePlayer p = create({e});
        const uint16_t sp = cpu.sp;
        EXPECT_FAULT(advance(p, 1), 5);
        cpu.sp = sp;
    }
}

TEST_F(MovieTest, WhileAPictureLoadsTheGuardLooksAtTheLatestPlayersScript) {
    // Player a has nothing at tick 3; the player made after it, the current
    // movie, loads a picture there. With a's loading flag up (a picture of a
    // being read), a stops before tick 3 because of b's script.
    const SequencePlayer a = create({at_ticks(Op::Cue, 0, 30)}, kRecordingCallback);
    const uint32_t a_origin = origin;
    const SequencePlayer b = create({at_ticks(Op::LoadPicture, 3, 3, 5000)});
    ASSERT_EQ(gv::g_currentMovie, b.addr);
    a.loading() = 1;
    run_clock_to(a_origin + 8);
    EXPECT_EQ(call_c(kSite, AdvanceMovie, a.addr), 0);
    EXPECT_EQ(a.tick(), 3);
    // The same with b's script out of the way: a runs on to the tick due.
    MovieScriptEntry{script}.firstTick() = 20;
    MovieScriptEntry{script}.lastTick() = 20;
    const int32_t due = static_cast<int32_t>(run_clock_to(a_origin + 8) - a_origin);
    EXPECT_EQ(call_c(kSite, AdvanceMovie, a.addr), 0);
    EXPECT_EQ(a.tick(), due);
}

TEST_F(MovieTest, ShowTextDrawsAListStringOrTheVersionTextInColourP4Plus10) {
    std::vector<std::string> texts;
    watch(FR_DrawTextInRect, {4, 4, 2, 2}, [&](const uint32_t *args, int) {
        std::string s;
        for (uint32_t p = args[0]; mem_rd8(p) != 0; p = fp_add(p, 1)) s += char(mem_rd8(p));
        texts.push_back(s + "/" + std::to_string(args[2]) + "/" + std::to_string(args[3]));
    });
    // The texts from the generated files' string lists.
    ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
    const std::string fourth = facts().strs("resources.list.139").at(3);
    const std::string first = facts().strs("resources.list.137").at(0);
    const SequencePlayer p = create({
        at_ticks(Op::ShowText, 0, 2, 139, 4, 0x11, 20),
        at_ticks(Op::ShowText, 1, 1, 777, 9191, 0x01, 30),
        at_ticks(Op::ShowText, 0, 2, 137, 1, 0x401, 40),
    });
    advance(p, 3);
    const std::vector<std::string> want = {
        fourth + "/17/30",
        first + "/1025/50",  // tick 0
        facts().str("shell.version") + "/1/40",
        first + "/1025/50",  // tick 1
        first + "/1025/50",  // tick 2
    };
    EXPECT_EQ(texts, want);
    // The first text is wiped at its last tick by the picture under it.
    EXPECT_EQ(args_of("CopyPortToWindow").size(), 1u);
}

// Where a text goes and which colours go with it: bit 0x100 shows its two
// colours (cells p4 and p4 + 1) at once at the first tick, bit 0x200 draws
// into the front port and 0x800 into the back one, each taking the two
// colours into its table; otherwise the window is drawn in.
TEST_F(MovieTest, ShowTextDrawsIntoTheWindowFrontOrBackWithItsTwoColours) {
    struct Case {
        uint16_t p3;
        const char *target;
        bool animates;
    };
    const std::vector<Case> cases = {
        {0x001, "window", false}, {0x101, "window", true}, {0x201, "front", false},
        {0x801, "back", false},   {0xA01, "front", false},  // front wins
    };
    ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));  // list 137 from the files
    for (const Case &c : cases) {
        SCOPED_TRACE(c.p3);
        const SequencePlayer p =
            create({at_ticks(Op::ShowText, 0, 0, 137, 1, static_cast<int16_t>(c.p3), 300)});
        const size_t before = calls().size();
        advance(p, 1);
        std::vector<std::string> seen;
        for (size_t i = before; i < calls().size(); ++i) {
            const GameCall &call = calls()[i];
            const auto arg = [&](int k) { return std::to_string(call.args[k]); };
            if (call.name == "SetCurrentPort" && call.args[0] == window_port)
                seen.push_back("window");
            if (call.name == "SetGrPort")
                seen.push_back(call.args[0] == p.front().addr ? "front" : "back");
            if (call.name == "AnimatePortPalette")
                seen.push_back("animate " + arg(0) + " " + arg(1) + " " + arg(2) + " " + arg(3));
            if (call.name == "CopyPaletteEntries")
                seen.push_back("colours " + arg(0) + " " + arg(1) + " " + arg(3) + " " + arg(4));
            if (call.name == "DrawTextInRect") seen.push_back("text " + arg(2) + " " + arg(3));
        }
        const std::string copy = std::to_string(p.paletteCopy());
        std::vector<std::string> want = {"window"};  // every eighth tick, tick 0 too
        // The low byte of p4 names the colours shown at once.
        if (c.animates)
            want.push_back("animate " + std::to_string(window_port) + " " + copy + " 44 2");
        want.push_back(c.target);
        if (std::string(c.target) != "window") want.push_back("colours " + copy + " 300 300 2");
        want.push_back("text " + std::to_string(c.p3) + " 310");
        EXPECT_EQ(seen, want);
        call_c(kSite, DestroySequencePlayer, p.addr);
    }
}

TEST_F(MovieTest, SwapAndShowShowsFromTheOriginAndAppliesColoursOnlyWithP3One) {
    for (int16_t p3 : {int16_t{0}, int16_t{1}}) {
        SCOPED_TRACE(p3);
        const SequencePlayer p = create({at_ticks(Op::SwapAndShow, 0, 0, 16, 40, p3, 7)});
        const uint16_t back_pixels = p.back().pixels();
        const size_t applied = args_of("SetGodPaletteFromHandle").size();
        const size_t copied = args_of("CopyPortToWindow").size();
        advance(p, 1);
        EXPECT_EQ(p.front().pixels(), back_pixels);
        EXPECT_EQ(p.originX(), p3);
        EXPECT_EQ(p.originY(), 7);
        EXPECT_EQ(args_of("SetGodPaletteFromHandle").size() - applied, p3 == 1 ? 1u : 0u);
        const auto copies = args_of("CopyPortToWindow");
        ASSERT_EQ(copies.size() - copied, 1u);
        const RectRecord source{copies.back()[2]};
        EXPECT_EQ(source.left(), p3);
        EXPECT_EQ(source.top(), 7);
        call_c(kSite, DestroySequencePlayer, p.addr);
    }
}

TEST_F(MovieTest, AScrollMovesItsSourceOnePixelEveryP1TicksAfterBlackingItsColours) {
    MovieEntry scroll = at_ticks(Op::ScrollIn, 0, 6, 2, 30, 40);
    scroll.left = 10;
    scroll.top = 20;
    scroll.right = 110;
    scroll.bottom = 70;
    const SequencePlayer p = create({scroll});
    advance(p, 7);
    // Its colours reach the copy and go black on the screen at the first tick.
    ASSERT_EQ(args_of("BlackOutPortPaletteRange").size(), 1u);
    EXPECT_EQ(args_of("BlackOutPortPaletteRange")[0], (std::vector<uint32_t>{window_port, 30, 40}));
    const auto copies = args_of("CopyPaletteEntries");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0][1], 30u);
    EXPECT_EQ(copies[0][2], p.paletteCopy());
    // Ticks 0, 2, 4 and 6 copy from the back picture into the front; the
    // ticks after the first show the step before. The source rectangle is a
    // local of the player, so the calls show its last value: 3 pixels right.
    const auto bits = args_of("CopyPortBits");
    ASSERT_EQ(bits.size(), 4u);
    for (const auto &a : bits) {
        EXPECT_EQ(a[0], p.back().addr);
        EXPECT_EQ(a[1], p.front().addr);
    }
    EXPECT_EQ(args_of("CopyPortToWindow").size(), 3u);
    EXPECT_EQ(RectRecord{args_of("CopyPortBits").back()[2]}.left(), 13);
    EXPECT_EQ(RectRecord{args_of("CopyPortBits").back()[2]}.right(), 113);
}

// A dissolve entry over ticks 3 to 7 between two loaded pictures: the keyed
// one shows the new picture's colours p3 to p3 + p4 - 1 at its first tick,
// every later tick copies the rectangle into the window but the last one
// when p1 has bit 0x8000, and its state is freed at the last tick.
TEST_F(MovieTest, ADissolveEntryShowsItsColoursFirstAndItsStepsAfterAndFreesItsState) {
    struct Case {
        Op op;
        uint16_t p1;
        size_t window_copies;  // the SwapAndShow's, the first tick's and the steps'
        bool colours;
    };
    watch(FR_DissolveStep, {4, 4});
    // Pictures 5000 and 5001 from the generated files.
    ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
    const std::vector<Case> cases = {
        {Op::DissolveKeyed, 5, 6, true},
        {Op::DissolveKeyed, 0x8005, 5, true},
        {Op::DissolveFloor, 0x8005, 5, false},
        {Op::DissolveFloor, 9, 6, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.op) << " " << c.p1);
        MovieEntry dissolve = at_ticks(c.op, 3, 7, static_cast<int16_t>(c.p1), 2, 40, 3);
        dissolve.right = 16;
        dissolve.bottom = 8;
        const SequencePlayer p = create({at_ticks(Op::LoadPicture, 0, 0, 5000),
                                         at_ticks(Op::SwapAndShow, 1, 1, 0, 0, 0, 0),
                                         at_ticks(Op::LoadPicture, 2, 2, 5001), dissolve});
        const size_t before = calls().size();
        EXPECT_EQ(advance(p, 20), 1);
        std::vector<std::vector<uint32_t>> palette;
        std::vector<uint32_t> steps;
        size_t window_copies = 0;
        uint32_t disposed = 0;
        for (size_t i = before; i < calls().size(); ++i) {
            const GameCall &call = calls()[i];
            if (call.name == "CopyPaletteEntries" || call.name == "SetGodPaletteFromHandle") {
                std::vector<uint32_t> v = {call.name == "CopyPaletteEntries" ? 1u : 2u};
                v.insert(v.end(), call.args.begin(), call.args.end());
                palette.push_back(v);
            }
            if (call.name == "DissolveStep") steps.push_back(call.args[1]);
            if (call.name == "CopyPortToWindow") ++window_copies;
            if (call.name == "DisposPtr") disposed = call.args[0];
        }
        // SwapAndShow's copy of no colours comes first.
        ASSERT_FALSE(palette.empty());
        palette.erase(palette.begin());
        const uint32_t copy = p.paletteCopy();
        const uint32_t back = p.back().colorTable();
        const uint32_t front = p.front().colorTable();
        const std::vector<std::vector<uint32_t>> want_palette =
            c.colours ? std::vector<std::vector<uint32_t>>{{1, back, 40, copy, 40, 3},
                                                           {1, back, 40, front, 40, 3},
                                                           {2, copy, 40, 40, 3}}
                      : std::vector<std::vector<uint32_t>>{};
        EXPECT_EQ(palette, want_palette);
        EXPECT_EQ(steps, (std::vector<uint32_t>{4, 5, 6, 7}));
        EXPECT_EQ(window_copies, c.window_copies);
        EXPECT_EQ(entry(3).state(), 0u);
        ASSERT_NE(disposed, 0u);
        const auto watched = args_of("DissolveStep");
        EXPECT_EQ(disposed, watched.back()[0]);
        call_c(kSite, DestroySequencePlayer, p.addr);
    }
}

// A window more than 320 high plays the entries that are 320 or more high
// (its whole client area included) in its top 320 rows; an entry's own
// rectangle counts only when its right and bottom are both nonzero.
TEST_F(MovieTest, TallEntriesOfATallWindowPlayInItsTop320Rows) {
    struct Case {
        const char *what;
        int16_t client_bottom;
        std::array<int16_t, 4> own;
        std::array<int16_t, 4> drawn;
    };
    const std::vector<Case> cases = {
        {"the client, tall", 480, {0, 0, 0, 0}, {0, 0, 640, 320}},
        {"320 high", 480, {10, 100, 200, 420}, {10, 0, 200, 320}},
        {"319 high", 480, {10, 100, 200, 419}, {10, 100, 200, 419}},
        {"no bottom: the client", 480, {10, 100, 200, 0}, {0, 0, 640, 320}},
        {"a window of 320", 320, {10, 0, 200, 400}, {10, 0, 200, 400}},
    };
    std::vector<std::array<int16_t, 4>> drawn;
    watch(FR_DrawTextInRect, {4, 4, 2, 2}, [&](const uint32_t *args, int) {
        const RectRecord r{args[1]};
        drawn.push_back({r.left(), r.top(), r.right(), r.bottom()});
    });
    ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));  // list 137 from the files
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MovieEntry text = at_ticks(Op::ShowText, 0, 0, 137, 1, 0x01, 20);
        text.left = c.own[0];
        text.top = c.own[1];
        text.right = c.own[2];
        text.bottom = c.own[3];
        const SequencePlayer p = create({text});
        p.client().right() = 640;
        p.client().bottom() = c.client_bottom;
        drawn.clear();
        advance(p, 1);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0], c.drawn);
        call_c(kSite, DestroySequencePlayer, p.addr);
    }
}

TEST_F(MovieTest, SetFontSelectsTheFontInTheWindowThenInFrontAndBack) {
    const SequencePlayer p = create({at_ticks(Op::SetFont, 0, 0, 8, 12)});
    const size_t before = calls().size();
    advance(p, 1);
    std::vector<std::string> seen;
    for (size_t i = before; i < calls().size(); ++i) {
        const GameCall &c = calls()[i];
        if (c.name == "SetCurrentPort" && c.args[0] == window_port) seen.push_back("window");
        if (c.name == "SetGrPort") seen.push_back(c.args[0] == p.front().addr ? "front" : "back");
        if (c.name == "TextFont") seen.push_back("font " + std::to_string(c.args[0]));
        if (c.name == "TextSize") seen.push_back("size " + std::to_string(c.args[0]));
    }
    // Tick 0 also makes the window port current (every eighth tick does).
    const std::vector<std::string> want = {"window", "window",  "font 8", "size 12", "front",
                                           "font 8", "size 12", "back",   "font 8",  "size 12"};
    EXPECT_EQ(seen, want);
}

}  // namespace movie_test_cpp
