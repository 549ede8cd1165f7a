// Saved games: the image's blocks at their offsets, coded exactly as the
// model codes them; save then load gives the state back; the three layouts
// the loader takes; every file outside the ranges a saved game may hold
// refused with the loader's note, the running game and the file untouched;
// what a load sets around the state.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "tests/game/saves/saves_kit.h"

namespace saved_game_test_cpp {

using namespace gv;
using namespace saves_kit;
using Bytes = std::vector<uint8_t>;

// Low byte first, the order the image keeps its words in. A negative v is stored in two's
// complement: -2 becomes 0xFE, 0xFF, the first two bytes of an image in the newest layout.
void put16(Bytes &b, size_t at, int v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(unsigned(v) >> 8);
}

class SavedGameTest : public SavesTest {
  protected:
    const Block &block_named(const std::string &name) {
        for (const Block &b : blocks())
            if (name == b.name) return b;
        ADD_FAILURE() << name;
        return blocks().front();
    }
    // The oldest layout's plain image made from an image as written.
    static Bytes oldest_of(const Bytes &image) {
        // The size is the map's offset in this layout plus the map, 37856 + 64000. A plain file is
        // known by exactly this size, so it must not vary. Bytes that no block covers stay zero.
        Bytes old(101856, 0);
        for (const Block &b : blocks()) {
            // Name slots are 32 bytes in the newer image but packed to old_length here, so each is
            // cut on its own. City name 200 goes from image offset 27466 + 6400 to 200 * 13 bytes
            // into the old block; whatever lies past the cut is lost.
            if (b.kind == Kind::Names) {
                for (uint32_t s = 0; s < b.count; ++s)
                    std::copy_n(image.begin() + b.offset + 32 * s, b.old_length,
                                old.begin() + b.old_offset + b.old_length * s);
            } else {
                // The length is image_bytes, not game_bytes: for the unit types the image form is
                // the longer one, and its reserved bytes are carried along.
                std::copy_n(image.begin() + b.offset, b.image_bytes(), old.begin() + b.old_offset);
            }
        }
        std::copy_n(image.begin() + kMapAt, kMapBytes, old.begin() + 37856);
        return old;
    }
};

// Checks the file from both ends: decoded, its blocks must match game memory; encoded again by the
// model, the image must give the very bytes of the file.
TEST_F(SavedGameTest, TheImageHoldsEveryBlockAtItsOffsetCodedAsTheModelCodesIt) {
    fill_state(1);
    ASSERT_EQ(save("GAME1.SAV"), 1);
    const Bytes file = read_file("GAME1.SAV");
    const Bytes image = model_decode(file, kImageBytes);
    // The comparisons below index the image at fixed offsets, so a short decode has to stop the
    // test here.
    ASSERT_EQ(image.size(), kImageBytes);
    EXPECT_EQ(model_encode(image), file) << "the coder's bytes are the model's";
    EXPECT_EQ(image[0], 0xFE);
    EXPECT_EQ(image[1], 0xFF);
    ASSERT_EQ(blocks().size(), 81u) << "the walk's blocks, besides the version word and the map";
    // Starts behind the two-byte version word. Each block must begin where the one before it
    // ended, so a gap, an overlap or a block out of order shows up at the first block it shifts.
    int32_t next = 2;
    for (const Block &b : blocks()) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(b.offset, next) << "blocks follow each other";
        // Advances by the size in the image, which for the unit types exceeds the size in memory:
        // 34 bytes a type against 22.
        next = b.offset + int32_t(b.image_bytes());
        Bytes game(b.game_bytes());
        mem_read_bytes(b.addr, game.data(), uint32_t(game.size()));
        if (b.kind == Kind::UnitTypes) {
            // A type's 34 image bytes are 12 zero bytes and then its 22 bytes from memory. Type 4
            // therefore starts at b.offset + 136 with its own data at b.offset + 148.
            for (uint32_t t = 0; t < b.count; ++t) {
                EXPECT_EQ(Bytes(image.begin() + b.offset + 34 * t,
                                image.begin() + b.offset + 34 * t + 12),
                          Bytes(12, 0))
                    << "reserved bytes of type " << t;
                EXPECT_EQ(Bytes(image.begin() + b.offset + 34 * t + 12,
                                image.begin() + b.offset + 34 * t + 34),
                          Bytes(game.begin() + 22 * t, game.begin() + 22 * t + 22))
                    << t;
            }
        } else {
            EXPECT_EQ(Bytes(image.begin() + b.offset, image.begin() + b.offset + long(game.size())),
                      game);
        }
    }
    // The map follows the last block directly, so a block missing from the walk would leave next
    // short of kMapAt.
    EXPECT_EQ(next, kMapAt);
    Bytes map(kMapBytes);
    mem_read_bytes(g_lpScreenBuffer.get(), map.data(), kMapBytes);
    EXPECT_EQ(Bytes(image.begin() + kMapAt, image.end()), map);
    EXPECT_EQ(image, image_of_state());
    // The human's names where the save-slot screen looks for them.
    EXPECT_EQ(image[18 + 32 * size_t(g_humanPlayer.get())], g_leaderNames[g_humanPlayer.get()][0]);
}

// Saves one state, overwrites it with another and loads, so a block the loader leaves out keeps
// the second state's bytes and is named by the loop.
TEST_F(SavedGameTest, SaveThenLoadGivesTheStateBack) {
    fill_state(2);
    g_gameOptions = 0x0021;  // sound (0x10) off in the saved game
    const Bytes saved = state_bytes();
    ASSERT_EQ(save("ROUND.SAV"), 1);
    const Bytes file = read_file("ROUND.SAV");
    fill_state(3);
    g_gameOptions = 0x0010;  // sound on now
    ASSERT_EQ(load("ROUND.SAV"), 1);
    EXPECT_EQ(read_file("ROUND.SAV"), file);
    EXPECT_TRUE(shown.empty());
    // The saved 0x0021 joined with the running game's 0x0010 gives 0x0031; the other bits come
    // from the file.
    EXPECT_EQ(g_gameOptions.get(), 0x0031) << "sound that was on stays on";
    // Puts the saved value back, since the sound bit kept by the load would otherwise make the
    // options differ from the saved state.
    g_gameOptions = 0x0021;
    const Bytes loaded = state_bytes();
    // state_bytes lays the blocks out in the order of blocks() with the map last, so a running
    // offset finds each one and what remains after the loop is the map.
    size_t at = 0;
    for (const Block &b : blocks()) {
        EXPECT_EQ(Bytes(loaded.begin() + long(at), loaded.begin() + long(at + b.game_bytes())),
                  Bytes(saved.begin() + long(at), saved.begin() + long(at + b.game_bytes())))
            << b.name;
        at += b.game_bytes();
    }
    EXPECT_EQ(Bytes(loaded.begin() + long(at), loaded.end()),
              Bytes(saved.begin() + long(at), saved.end()))
        << "the map";
    EXPECT_EQ(g_saveFormatVersion.get(), -2);
    EXPECT_EQ(g_resumeAfterLoad.get(), 2);
    EXPECT_EQ(g_postLoadTurnState.get(), -3);
    EXPECT_EQ(g_conquestVictory.get(), 0);
}

// A save onto a full disk (the limit on the size of a file the process may
// write stands in for it) fails and loses nothing: the save it was to replace
// is still there whole and loads.
TEST_F(SavedGameTest, ASaveOntoAFullDiskFailsAndTheEarlierSaveSurvives) {
    fill_state(2);
    ASSERT_EQ(save("FULL.SAV"), 1);
    const Bytes earlier = read_file("FULL.SAV");
    // Makes sure that a save is well over the 1024 bytes allowed below, or the limit would not be
    // hit.
    ASSERT_GT(earlier.size(), 2000u);
    fill_state(3);
    rlimit saved_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
    // By default, exceeding the file size limit raises SIGXFSZ, which ends the process. Ignored,
    // it lets the write fail with an error that the save can report.
    const sighandler_t was = signal(SIGXFSZ, SIG_IGN);
    rlimit full = saved_limit;
    // Only the soft limit goes down; the hard limit stays, so the process may raise the soft one
    // again afterwards.
    full.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    testing::internal::CaptureStderr();
    const int16_t result = save("FULL.SAV");
    const std::string said = testing::internal::GetCapturedStderr();
    // The limit is lifted before anything is checked, because it holds for every file the process
    // writes, not just the save.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved_limit), 0);
    signal(SIGXFSZ, was);
    EXPECT_EQ(result, -1);
    EXPECT_NE(said.find("FULL.SAV could not be written whole"), std::string::npos) << said;
    EXPECT_EQ(read_file("FULL.SAV"), earlier);
    fill_state(4);
    ASSERT_EQ(load("FULL.SAV"), 1);
    // The second load goes over the same state that was saved, so an option the loader keeps from
    // the running game, such as sound, cannot cause a difference.
    fill_state(2);
    const Bytes two = state_bytes();
    ASSERT_EQ(load("FULL.SAV"), 1);
    EXPECT_EQ(state_bytes(), two);
}

// Each older file is cut out of the one newest image, so the expected values can be read from that
// image at its own offsets.
TEST_F(SavedGameTest, TheOlderLayoutsAreRead) {
    fill_state(4);
    const Bytes image = image_of_state();
    const Bytes saved = state_bytes();

    // Version -1: no last state word, the map part two bytes earlier.
    Bytes v1(image.begin(), image.begin() + 43192);
    // Appended one by one: a range insert here makes GCC 12 warn of a copy out of bounds.
    std::copy(image.begin() + kMapAt, image.end(), std::back_inserter(v1));
    put16(v1, 0, -1);
    write_file("V1.SAV", model_encode(v1));
    fill_state(5);
    ASSERT_EQ(load("V1.SAV"), 1);
    // The word this layout lacks is set to 0, not left as fill_state(5) had it.
    EXPECT_EQ(g_altZanSetMask.get(), 0);
    EXPECT_EQ(g_saveFormatVersion.get(), -1);
    const Bytes v1_state = state_bytes();
    EXPECT_EQ(Bytes(v1_state.end() - kMapBytes, v1_state.end()),
              Bytes(saved.end() - kMapBytes, saved.end()));
    EXPECT_EQ(g_replayLogLength.get(), int16_t(image[35658] | image[35659] << 8));

    // The oldest layout, plain, and the same coded: the names' first bytes
    // from the file, the rest of each slot as it was.
    const Bytes old = oldest_of(image);
    write_file("OLD.SAV", old);
    write_file("OLDPACK.SAV", model_encode(old));
    // The plain file is recognised by its size of 101856 bytes; the coded one reaches that size
    // only after decoding. Both must end in the same state.
    for (const char *name : {"OLD.SAV", "OLDPACK.SAV"}) {
        SCOPED_TRACE(name);
        fill_state(6);
        // Taken after fill_state and before the load, because the tail of a slot must keep the
        // running game's bytes.
        Bytes before(32);
        mem_read_bytes(g_leaderNames[2].addr, before.data(), 32);
        Bytes city_before(32);
        mem_read_bytes(g_cityNames[200].addr, city_before.data(), 32);
        ASSERT_EQ(load(name), 1);
        EXPECT_EQ(g_saveFormatVersion.get(), 0);
        Bytes after(32);
        mem_read_bytes(g_leaderNames[2].addr, after.data(), 32);
        // Leader names have 14 bytes in this layout and city names 13. Slot 2 begins at 18 + 2 *
        // 32 = 82 in the image.
        EXPECT_EQ(Bytes(after.begin(), after.begin() + 14),
                  Bytes(image.begin() + 18 + 64, image.begin() + 18 + 64 + 14));
        // The comparison stops before byte 31, which the load itself sets to end the name.
        EXPECT_EQ(Bytes(after.begin() + 14, after.begin() + 31),
                  Bytes(before.begin() + 14, before.begin() + 31));
        Bytes city_after(32);
        mem_read_bytes(g_cityNames[200].addr, city_after.data(), 32);
        EXPECT_EQ(Bytes(city_after.begin(), city_after.begin() + 13),
                  Bytes(image.begin() + 27466 + 6400, image.begin() + 27466 + 6400 + 13));
        EXPECT_EQ(Bytes(city_after.begin() + 13, city_after.begin() + 31),
                  Bytes(city_before.begin() + 13, city_before.begin() + 31));
        EXPECT_EQ(g_gameTurn.get(), int16_t(image[2] | image[3] << 8));
        // Unlike version -1, the oldest layout does hold this word, so it must come from the file.
        EXPECT_EQ(g_altZanSetMask.get(), int16_t(image[43192] | image[43193] << 8));
        const Bytes old_state = state_bytes();
        EXPECT_EQ(Bytes(old_state.end() - kMapBytes, old_state.end()),
                  Bytes(saved.end() - kMapBytes, saved.end()));
    }
}

TEST_F(SavedGameTest, EveryValueOutsideItsRangeIsRefusedAndNothingChanges) {
    fill_state(7);
    // A live city in slot 5, a live unit in slot 9 of nation 2.
    const CityRecord c5 = g_cities[5];
    c5.status() = 0;
    c5.x() = 1;
    c5.y() = 1;
    c5.size() = 1;
    c5.production() = 0;
    c5.owner() = 1;
    for (int t = 0; t < 3; ++t) c5.tradePartners()[t] = 0xFF;
    for (int k = 0; k < 2; ++k) c5.storedUnits()[k] = 0xFF;
    const UnitRecord u9 = g_units[2][9];
    u9.type() = 1;
    u9.x() = 2;
    u9.y() = 2;
    u9.nextInStack() = 0xFF;
    u9.gotoX() = 0xFF;
    u9.homeCity() = 0xFF;
    const Bytes good = image_of_state();
    // Record starts within the image: city 5 at 5998, unit 9 of nation 2 at 13574 (128 units of 12
    // bytes per nation), and type 4 at 9590, past its 12 reserved bytes.
    const int32_t city = 5858 + 5 * 28;
    const int32_t unit = 10394 + (2 * 128 + 9) * 12;
    const int32_t type = 9442 + 4 * 34 + 12;
    using Edit = std::function<void(Bytes &)>;
    // The inner lambda copies at and v, since it runs long after this call has returned.
    const auto word = [](int32_t at, int v) -> Edit {
        return [=](Bytes &b) { put16(b, size_t(at), v); };
    };
    const auto byte = [](int32_t at, int v) -> Edit {
        return [=](Bytes &b) { b[size_t(at)] = uint8_t(v); };
    };
    struct Case {
        const char *what;
        Edit edit;
    };
    const Case cases[] = {
        {"human player 0", word(4, 0)},
        {"human player 8", word(4, 8)},
        {"difficulty 5", word(12, 5)},
        {"government 8", word(1810 + 2 * 3, 8)},
        {"rank 8", word(2306 + 2 * 7, 8)},
        {"tribe -2", word(2386, -2)},
        {"tribe 16", word(2386 + 2 * 6, 16)},
        {"tax rate 11", word(2322 + 2, 11)},
        {"tax and science above 10",
         [](Bytes &b) {
             // Both words belong to nation 2. Neither 6 nor 5 is out of range alone; their sum of
             // 11 is what must be refused.
             put16(b, 2322 + 4, 6);
             put16(b, 41098 + 4, 5);
         }},
        {"city owner 8", byte(city + 11, 8)},
        {"city x 80", byte(city + 4, 80)},
        {"city y 50", byte(city + 5, 50)},
        {"city size -1", byte(city + 7, 0xFF)},
        {"city production 28", byte(city + 9, 28)},
        {"city production -46", byte(city + 9, 0xD2)},
        {"city trade partner 128", byte(city + 24, 128)},
        {"city stored unit type 28", byte(city + 26, 28 | 0x40)},
        {"unit type domain 3", word(type + 2, 3)},
        {"unit type cost 0", word(type + 12, 0)},
        {"unit type of no strength",
         [=](Bytes &b) {
             put16(b, size_t(type + 8), 0);
             put16(b, size_t(type + 10), 0);
         }},
        {"unit type of a strength 0 in 16 bits",
         [=](Bytes &b) {
             // The word at +8 is not zero here, so a plain test of the two words for zero, enough
             // for the case above, would let this type through.
             put16(b, size_t(type + 8), 256);
             put16(b, size_t(type + 10), 0);
             put16(b, size_t(type + 4), 255);
         }},
        {"unit of type 28", byte(unit + 3, 28)},
        {"unit x 80", byte(unit + 1, 80)},
        {"unit y 50", byte(unit + 2, 50)},
        {"unit next 128", byte(unit + 10, 128)},
        {"unit goto x 80", byte(unit + 6, 80)},
        {"unit home 128", byte(unit + 11, 128)},
        {"replay log of 4096 bytes", word(35658, 4096)},
        {"replay log of -1 bytes", word(35658, -1)},
        {"wonder city 129", word(39758 + 2 * 20, 129)},
        {"wonder city -2", word(39758, -2)},
        {"spaceship cell 10", byte(41132 + 1439, 10)},
        {"spaceship cell 0x80", byte(41132 + 3, 0x80)},
    };
    const Bytes state = state_bytes();
    const auto refused = [&](const char *what, const Bytes &file) {
        SCOPED_TRACE(what);
        write_file("BAD.SAV", file);
        // Cleared for each file, so the comparison below demands exactly one note per refusal.
        shown.clear();
        EXPECT_EQ(load("BAD.SAV"), -1);
        EXPECT_EQ(shown, std::vector<std::string>{facts().str("saves.load_unreadable")});
        EXPECT_TRUE(state_bytes() == state) << "the running game is untouched";
        EXPECT_EQ(read_file("BAD.SAV"), file);
    };
    for (const Case &c : cases) {
        Bytes b = good;
        c.edit(b);
        refused(c.what, model_encode(b));
    }
    // Size and first word must agree.
    Bytes current_positive = good;
    // The size is that of the newest layout, but a positive first word is a turn, which only the
    // oldest layout starts with.
    put16(current_positive, 0, 5);
    refused("a full image with a turn as its first word", model_encode(current_positive));
    Bytes current_minus_one = good;
    put16(current_minus_one, 0, -1);
    refused("a full image with version -1", model_encode(current_minus_one));
    // 107192 bytes is the size for version -1, while the first word copied from the good image
    // still says -2.
    Bytes short_minus_two(good.begin(), good.begin() + 107192);
    refused("a short image with version -2", model_encode(short_minus_two));
    Bytes old_negative = oldest_of(good);
    put16(old_negative, 0, -2);
    refused("an oldest image with a version word", old_negative);
    refused("an image of another size", model_encode(Bytes(5000, 1)));
    refused("an empty file", {});
    // The good image itself loads.
    write_file("GOOD.SAV", model_encode(good));
    // Shows that the refusals above came from the edits and not from the image they were made on.
    EXPECT_EQ(load("GOOD.SAV"), 1);
}

TEST_F(SavedGameTest, WhatALoadSetsAroundTheState) {
    struct Case {
        const char *what;
        int16_t turn;
        int16_t alive;  // with the human in slot 3
        int16_t turn_after;
        int16_t victory;
    };
    // The masks have a bit per slot: 0x0B is slots 0, 1 and 3, and 0x09 only 0 and 3. The last two
    // cases share 0x09, so the turn alone decides whether the load counts as a conquest.
    const Case cases[] = {
        {"a game under way", 40, 0x0B, 40, 0},
        {"only the human and the barbarians", 40, 0x09, 40, 1},
        {"saved at turn 0", 0, 0x09, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fill_state(8);
        g_humanPlayer = 3;
        g_gameTurn = c.turn;
        g_aliveZansMask = c.alive;
        ASSERT_EQ(save("WHAT.SAV"), 1);
        g_quitRequested = 0;
        // A value the load never gives, so that an expected 0 proves it was written. The quit flag
        // starts at 0 and must follow the victory.
        g_conquestVictory = 7;
        ASSERT_EQ(load("WHAT.SAV"), 1);
        EXPECT_EQ(g_gameTurn.get(), c.turn_after);
        EXPECT_EQ(g_conquestVictory.get(), c.victory);
        EXPECT_EQ(g_quitRequested.get(), c.victory);
    }
    // A missing file: -1 and no note.
    shown.clear();
    // Returns -1 like a refused file; only the absent note tells the two apart.
    EXPECT_EQ(load("NONE.SAV"), -1);
    EXPECT_TRUE(shown.empty());
}

TEST_F(SavedGameTest, NameSlotsEndByTheirLastByte) {
    fill_state(9);
    Bytes image = image_of_state();
    // Fills all 32 bytes, leaving no zero in the slot. The load has to put one in byte 31, or
    // reading the name would run on into whatever follows, hence the 31 letters expected.
    for (size_t i = 0; i < 32; ++i) image[18 + 32 + i] = 'A';
    for (size_t i = 0; i < 32; ++i) image[27466 + 32 * 255 + i] = 'B';
    write_file("NAMES.SAV", model_encode(image));
    ASSERT_EQ(load("NAMES.SAV"), 1);
    EXPECT_EQ(read_text(g_leaderNames[1].addr), std::string(31, 'A'));
    EXPECT_EQ(read_text(g_cityNames[255].addr), std::string(31, 'B'));
}

// A file of exactly 101856 bytes would be taken for a plain image of the oldest layout, so a
// coding of that length has to be made longer. The test first has to find a state that codes to
// it.
TEST_F(SavedGameTest, ACodingOfTheOldestLayoutsSizeGetsOneByteMore) {
    // The map part's noise sets the coded length: the state codes to some
    // length, and each byte of noise adds about one.
    fill_state(10);
    Bytes map(kMapBytes, 0);
    // Also writes the map into game memory, which image_of_state reads, so the last call decides
    // what gets saved. The noise has no runs and codes as literals; the zeros behind it code as
    // runs.
    const auto coded_with = [&](size_t noise) {
        for (size_t i = 0; i < kMapBytes; ++i) map[i] = i < noise ? uint8_t(i % 251) : 0;
        mem_write_bytes(g_lpScreenBuffer.get(), map.data(), kMapBytes);
        return model_encode(image_of_state()).size();
    };
    size_t lo = 0, hi = kMapBytes;
    // Finds the least noise whose coding reaches the target, relying on the length growing with
    // the noise. It may step over the exact length, as a new literal record costs a header byte
    // too.
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (coded_with(mid) < 101856)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Nudge the state's last noise byte until the coding is exact.
    size_t length = coded_with(lo);
    // Changing this word can alter how it and its neighbours split into runs and literals, and so
    // shift the length slightly.
    for (uint8_t v = 0; length != 101856 && v < 255; ++v) {
        g_peaceTurns = int16_t(v);
        length = coded_with(lo);
    }
    ASSERT_EQ(length, 101856u) << "no state codes to the oldest layout's size";
    const Bytes coded = model_encode(image_of_state());
    ASSERT_EQ(save("EXACT.SAV"), 1);
    Bytes want = coded;
    // 0x01 is a repeat header with no byte after it. The decoder stops at such a cut record, so
    // the image is unchanged while the file is no longer 101856 bytes.
    want.push_back(0x01);
    EXPECT_EQ(read_file("EXACT.SAV"), want);
    const Bytes saved = state_bytes();
    fill_state(11);
    ASSERT_EQ(load("EXACT.SAV"), 1) << "read back as a coded file";
    EXPECT_TRUE(state_bytes() == saved);
}

// The text is changed in place. Besides punctuation and spaces, bytes above 0x7F go too, and the
// last case limits the length: of 21 letters, 19 stay.
TEST_F(SavedGameTest, AProposedNameKeepsOnlyLettersAndDigits) {
    struct Case {
        const char *text;
        const char *kept;
    };
    const Case cases[] = {
        {"Dr.", "Dr"},
        {"A-b_9 z!", "Ab9z"},
        {"", ""},
        {"...", ""},
        {"\x80\xFF"
         "Zz09",
         "Zz09"},
        {"abcdefghijklmnopqrstu", "abcdefghijklmnopqrs"},
    };
    for (const Case &c : cases) {
        const uint32_t t = text(c.text);
        call_c(kSite, StripNonAlphanumeric, t);
        EXPECT_EQ(read_text(t), c.kept) << c.text;
    }
}

}  // namespace saved_game_test_cpp
