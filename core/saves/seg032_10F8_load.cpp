// Loading a game: the file read into a block, decoded in place unless it is
// a plain image of the oldest layout, checked, and only then walked into the
// running state, so that a file refused on any path leaves the running game
// as it was. A saved file is outside input: the check keeps every value the
// game later uses as an index inside its table.
#include "core/game_rules.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/saves/saved_image.h"
#include "core/win16_defs.h"
#include "core/xlat.h"

using namespace gv;

namespace seg032_10F8_load_cpp {

// Turns the file named by a FileSpec into the running game by way of one global memory block of
// kImageBytes. ZanLoadGame fills the block, then image_is_sound settles the layout from the
// decoded size and the first word and runs five range checks through Image, which hides the
// differing offsets. Once the checks pass, no path gives up: SerializeGameData is called with
// g_saveCursor at the block's start, the name slots are terminated and the map bytes are copied
// out. Failure returns -1, success 1.
constexpr uint16_t kLoadNoMemory = 0x2C55;
constexpr uint16_t kLoadUnreadable = 0x2C74;
// Raw, read only.
constexpr int16_t kLoadOpenFlags = i16(0x8001);
// ZanLoadGame's locals whose addresses are handed on.
constexpr int16_t kFileLengthAt = -6;
// Each offset leaves room for its local's width: the 4-byte count at -10 ends where the file
// length at -6 begins, and the 4-byte size at -16 ends at the handle.
constexpr int16_t kBytesReadAt = -10;
constexpr int16_t kHandleAt = -12;
constexpr int16_t kDecodedAt = -16;
// Sound that was on stays on across a load.
constexpr uint16_t kSoundOption = 0x10;
// The name slots the walk fills, each 32 bytes; the last byte of each is
// made a terminator.
constexpr uint16_t kSlotBytes = 32;
constexpr int kNationSlots = game_rules::kNations;
constexpr int kCityNameSlots = 256;

// Where a checked field lies: in the current layouts (with the version
// word) and in the oldest one.
struct Place {
    int32_t current;
    int32_t oldest;
};
// The two columns drift apart as the layouts differ: by 2 bytes here, by 474 from kGovernmentAt to
// kUnitsAt (1810 - 1336), and by 5338 from kReplayLogLengthAt on (35658 - 30320).
constexpr Place kHumanPlayerAt{4, 2};
constexpr Place kDifficultyAt{12, 10};
constexpr Place kGovernmentAt{1810, 1336};
constexpr Place kTaxRateAt{2322, 1848};
constexpr Place kZanRankAt{2306, 1832};
constexpr Place kPlayerZanIdAt{2386, 1912};
constexpr Place kCitiesAt{5858, 5384};
constexpr Place kUnitTypesAt{9442, 8968};
constexpr Place kUnitsAt{10394, 9920};
constexpr Place kReplayLogLengthAt{35658, 30320};
constexpr Place kWonderCitiesAt{39756, 34418};
constexpr Place kScienceRateAt{41098, 35760};
constexpr Place kSpaceshipGridAt{41132, 35794};

constexpr int kCities = game_rules::kCitySlots;
constexpr int kUnitTypes = game_rules::kUnitTypes;
constexpr int kUnitTypeEntry = 34;
constexpr int kUnitTypeReserved = 12;
// Slots of all nations together. It shares its name with the count for one nation, so the
// qualified game_rules::kUnitSlots means something smaller.
constexpr int kUnitSlots = game_rules::kNations * game_rules::kUnitSlots;
constexpr int kWonders = 22;
constexpr int kSpaceshipCells = 8 * 180;
constexpr int kMapW = game_rules::kMapWidth;
constexpr int kMapH = game_rules::kMapHeight;
constexpr int kLastTribe = 15;
constexpr int kLastDifficulty = 4;
constexpr int kLastGovernment = 7;
constexpr int kLastRank = 7;
constexpr int kLastReplayByte = 4095;
constexpr int kLastProduction = 27;
constexpr int kFirstProduction = -45;
constexpr int kWholeRate = 10;
constexpr int kLastSpaceshipCode = 9;
constexpr uint8_t kNone = game_rules::kFreeSlot;
// g_wonderCities' value for a wonder lost with its city.
constexpr int kWonderLost = 128;

bool in(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}
// A byte index of a table of n entries, or FF for none.
bool index_or_none(uint8_t v, int n) {
    // FF passes whatever n is; any other value must be below n.
    return v == kNone || v < n;
}

class Image {
  public:
    Image(uint32_t image, bool oldest) : image_(image), oldest_(oldest) {}
    uint8_t byte(Place p, int32_t i) const {
        return hp_rd8(image_, (oldest_ ? p.oldest : p.current) + i);
    }
    // Here i counts words, while byte() counts bytes. The low byte comes first, and the cast makes
    // FFFF read as -1, which the range checks rely on to see negative values.
    int16_t word(Place p, int32_t i) const {
        return static_cast<int16_t>(byte(p, 2 * i) | (byte(p, 2 * i + 1) << 8));
    }

  private:
    uint32_t image_;
    bool oldest_;
};

bool nations_sound(const Image &m) {
    if (!in(m.word(kHumanPlayerAt, 0), 1, 7)) return false;
    if (!in(m.word(kDifficultyAt, 0), 0, kLastDifficulty)) return false;
    for (int n = 0; n < kNationSlots; ++n) {
        if (!in(m.word(kGovernmentAt, n), 0, kLastGovernment)) return false;
        if (!in(m.word(kZanRankAt, n), 0, kLastRank)) return false;
        if (!in(m.word(kPlayerZanIdAt, n), -1, kLastTribe)) return false;
        const int tax = m.word(kTaxRateAt, n);
        const int science = m.word(kScienceRateAt, n);
        // Each rate can be in range and the pair still be refused: 6 and 5 add up to 11, more than
        // the whole of 10.
        if (!in(tax, 0, kWholeRate) || !in(science, 0, kWholeRate) || tax + science > kWholeRate)
            return false;
    }
    return true;
}

bool cities_sound(const Image &m) {
    for (int c = 0; c < kCities; ++c) {
        const int32_t at = c * 28;
        // FF in byte 6 marks a free record, whose other bytes are not checked.
        if (m.byte(kCitiesAt, at + 6) == kNone) continue;
        const int x = m.byte(kCitiesAt, at + 4);
        const int y = m.byte(kCitiesAt, at + 5);
        // The bytes from here on are read as signed, so 80 counts as -128 and is refused. For
        // production, D3 is -45 and just passes, while D2 is -46 and does not. The coordinates
        // above stay unsigned and need only an upper limit.
        const int size = static_cast<int8_t>(m.byte(kCitiesAt, at + 7));
        const int production = static_cast<int8_t>(m.byte(kCitiesAt, at + 9));
        const int owner = static_cast<int8_t>(m.byte(kCitiesAt, at + 11));
        if (x >= kMapW || y >= kMapH || size < 0 || !in(owner, 0, 7) ||
            !in(production, kFirstProduction, kLastProduction))
            return false;
        for (int t = 0; t < 3; ++t) {
            if (!index_or_none(m.byte(kCitiesAt, at + 23 + t), kCities)) return false;
        }
        for (int s = 0; s < 2; ++s) {
            const uint8_t stored = m.byte(kCitiesAt, at + 26 + s);
            // Only the low six bits hold the type: 45 hex gives type 5. FF has to be tested first,
            // because masked it would look like type 63.
            if (stored != kNone && (stored & 0x3F) >= kUnitTypes) return false;
        }
    }
    return true;
}

bool unit_types_sound(const Image &m) {
    for (int t = 0; t < kUnitTypes; ++t) {
        // Turned into a word index because word() doubles it again. For t = 1 it is (34 + 12) / 2
        // = 23, so w + 1 reads bytes 48 and 49 of the table, 14 bytes into that entry.
        const int32_t w = (t * kUnitTypeEntry + kUnitTypeReserved) / 2;
        const int domain = m.word(kUnitTypesAt, w + 1);
        const int moves = m.word(kUnitTypesAt, w + 2);
        const int attack = m.word(kUnitTypesAt, w + 4);
        const int defence = m.word(kUnitTypesAt, w + 5);
        const int cost = m.word(kUnitTypesAt, w + 6);
        // Costs and strengths are divisors in the city and combat routines.
        const auto strength = static_cast<int16_t>((attack + defence) * (moves + 1));
        // The strength is tested after being cut to 16 bits, so a product such as 256 * 256 =
        // 65536, which becomes 0, is refused as well as a plain zero.
        if (!in(domain, 0, 2) || cost < 1 || strength == 0) return false;
    }
    return true;
}

bool units_sound(const Image &m) {
    for (int u = 0; u < kUnitSlots; ++u) {
        const int32_t at = u * 12;
        const uint8_t type = m.byte(kUnitsAt, at + 3);
        if (type == kNone) continue;
        if (type >= kUnitTypes) return false;
        if (m.byte(kUnitsAt, at + 1) >= kMapW || m.byte(kUnitsAt, at + 2) >= kMapH) return false;
        // This link is an index within one nation's units, so the limit is the count for one
        // nation and not the total the loop runs over.
        if (!index_or_none(m.byte(kUnitsAt, at + 10), game_rules::kUnitSlots)) return false;
        if (!index_or_none(m.byte(kUnitsAt, at + 6), kMapW)) return false;
        if (!index_or_none(m.byte(kUnitsAt, at + 11), kCities)) return false;
    }
    return true;
}

bool tables_sound(const Image &m) {
    if (!in(m.word(kReplayLogLengthAt, 0), 0, kLastReplayByte)) return false;
    // Entry 0 is left out of the check. In the others -1 is allowed, and so is kWonderLost, which
    // is why the upper limit is not simply the last city.
    for (int w = 1; w < kWonders; ++w) {
        const int city = m.word(kWonderCitiesAt, w);
        if (!in(city, -1, kWonderLost)) return false;
    }
    for (int i = 0; i < kSpaceshipCells; ++i) {
        const uint8_t code = m.byte(kSpaceshipGridAt, i);
        if (code != kNone && code > kLastSpaceshipCode) return false;
    }
    return true;
}

// After the walk: every name slot ends by its last byte at the latest.
void terminate_names() {
    // Must follow the walk, which would otherwise overwrite the terminators. A full 32-byte name
    // loses its last character.
    for (int n = 0; n < kNationSlots; ++n) {
        g_leaderNames[n][kSlotBytes - 1] = 0;
        g_zanPluralNames[n][kSlotBytes - 1] = 0;
        g_zanAdjectives[n][kSlotBytes - 1] = 0;
    }
    for (int c = 0; c < kCityNameSlots; ++c) g_cityNames[c][kSlotBytes - 1] = 0;
}

}  // namespace seg032_10F8_load_cpp

bool saved_image::image_is_sound(uint32_t image, uint32_t size) {
    using namespace seg032_10F8_load_cpp;
    // Read as signed: a negative word is a version mark, while 0 or more means the oldest layout,
    // which has no version word.
    const auto first = static_cast<int16_t>(hp_rd16(image, 0));
    bool oldest = false;
    // Only three exact sizes pass, so the fixed offsets below are never applied to an image cut
    // short. The two newer sizes share one set of offsets.
    if (size == kImageBytes)
        oldest = false;
    else if (size == kNoAltMaskImageBytes)
        oldest = false;
    else if (size == kOldestImageBytes)
        oldest = true;
    else
        return false;
    // The first word alone chooses the layout: it must agree with the size.
    if (size == kImageBytes && (first >= 0 || first == kNoAltMaskVersion)) return false;
    if (size == kNoAltMaskImageBytes && first != kNoAltMaskVersion) return false;
    if (size == kOldestImageBytes && first < 0) return false;
    const Image m(image, oldest);
    return nations_sound(m) && cities_sound(m) && unit_types_sound(m) && units_sound(m) &&
           tables_sound(m);
}

// 10F8:0000 ZanLoadGame
int16_t ZanLoadGame(uint32_t site, uint32_t fileSpec) {
    using namespace seg032_10F8_load_cpp;
    using namespace saved_image;
    auto [f, S] = open_frame<FR_ZanLoadGame>(site);
    const Mem<uint32_t> file_length = f.local<uint32_t>(kFileLengthAt);
    const Mem<uint32_t> bytes_read = f.local<uint32_t>(kBytesReadAt);
    const Mem<uint16_t> handle = f.local<uint16_t>(kHandleAt);
    const Mem<uint32_t> decoded = f.local<uint32_t>(kDecodedAt);
    bytes_read = 0;
    S(1);
    // Taken before the walk replaces the running state, for the sound bit put back near the end.
    const uint16_t options = g_gameOptions.get();
    S(2);
    g_hLoadBuffer = pascal<API_GlobalAlloc>(kGmemMoveableZeroInit, kImageBytes);
    S(3);
    if (g_hLoadBuffer == 0) {
        S(4);
        call<ShowTextDialog>(ds(kLoadNoMemory), 0, 0);
        return ax(int16_t{-1});
    }
    S(5);
    const uint32_t image = pascal<API_GlobalLock>(g_hLoadBuffer.get());
    g_saveCursor = image;
    g_saveBuffer = image;
    // Every return after the lock goes through this. The image pointer is dead afterwards, so
    // nothing may read the block once it has run.
    const auto give_back = [&S] {
        S(6);
        pascal<API_GlobalUnlock>(g_hLoadBuffer.get());
        S(7);
        pascal<API_GlobalFree>(g_hLoadBuffer.get());
    };
    S(8);
    if (call<OpenFileSpec>(fileSpec, kLoadOpenFlags, handle.addr) != 0) {
        give_back();
        return ax(int16_t{-1});
    }
    S(9);
    // A file whose length cannot be had, or that cannot be read, is given
    // up like one that cannot be opened.
    if (call<GetFileSpecEOF>(fileSpec, file_length.addr) != 0) {
        S(10);
        call<CloseFileSpec>(fileSpec);
        give_back();
        return ax(int16_t{-1});
    }
    S(11);
    // The read is capped at the size of the block, however long the file is.
    const uint32_t wanted = file_length < kImageBytes ? file_length.get() : kImageBytes;
    const int16_t read_failed =
        call<ReadFileSpec>(fileSpec, static_cast<int32_t>(wanted), image, bytes_read.addr);
    S(12);
    // Closed before the read result is looked at, so that success and failure both leave the file
    // closed.
    call<CloseFileSpec>(fileSpec);
    if (read_failed != 0) {
        give_back();
        return ax(int16_t{-1});
    }
    S(13);
    bool taken = true;
    // The byte count alone tells a plain image from an encoded one; any other length goes through
    // the decoder.
    if (bytes_read == kOldestImageBytes) {
        decoded = kOldestImageBytes;
    } else {
        S(14);
        // Goes in as the room in the block and is read afterwards as the size of the image to
        // check.
        decoded = kImageBytes;
        taken = call<RLLDecode>(image, static_cast<int32_t>(bytes_read.get()), decoded.addr) == 0;
    }
    S(15);
    // A failed decode ends the test at once, so its half-written block is not examined.
    if (!taken || !image_is_sound(image, decoded.get())) {
        S(16);
        call<ShowTextDialog>(ds(kLoadUnreadable), 0, 0);
        give_back();
        return ax(int16_t{-1});
    }
    S(17);
    // Set before the walk. The call gets only a word from the FileSpec, so the block is reached
    // through g_saveCursor and g_saveBuffer, set when it was locked.
    g_saveIsLoading = 1;
    S(18);
    call<SerializeGameData>(i16(mem_rd16(fileSpec)));
    terminate_names();
    S(19);
    // The map lies behind the state, whose length depends on the layout: a version of 0 or more
    // keeps this start value, kNoAltMaskVersion has its own, and any other negative version uses
    // kStateBytes.
    int32_t map_at = kOldestStateBytes;
    if (g_saveFormatVersion < 0 && g_saveFormatVersion != kNoAltMaskVersion) {
        map_at = kStateBytes;
    } else if (g_saveFormatVersion == kNoAltMaskVersion) {
        S(20);
        // Cleared for this layout so that the mask of the game played before does not carry over.
        g_altZanSetMask = 0;
        map_at = kNoAltMaskStateBytes;
    }
    S(21);
    pascal<API_hmemcpy>(g_lpScreenBuffer.get(), hp_add(image, map_at), int32_t{kMapBytes});
    S(22);
    call<EmptyStub_10F8_1025>();
    S(23);
    call<BuildSeaZoneLinks>(0);
    S(24);
    g_resumeAfterLoad = 2;
    g_postLoadTurnState = -3;
    // Only now may the block go, since the map copy above still read from it.
    give_back();
    S(25);
    call<LoadAdvisors>();
    S(26);
    // The bit can only be added: with 10 hex set before, a loaded 05 becomes 15. If sound was off,
    // the loaded options stand as they are.
    g_gameOptions = u16(g_gameOptions.get() | (options & kSoundOption));
    S(27);
    g_conquestVictory = 0;
    // True when no bits but bit 0 and the player's own are left: for player 3 the mask must be 8 |
    // 1 = 9. A game at turn 0 is exempt.
    if (g_gameTurn != 0 && g_aliveZansMask == ((1 << g_humanPlayer.get()) | 1)) {
        S(28);
        g_quitRequested = 1;
        g_conquestVictory = 1;
    }
    S(29);
    // WinMain takes turn 0 for a new game, so a loaded one is marked -1 and set back to 0 there.
    // This has to come after the test above, which relies on seeing the 0.
    if (g_gameTurn == 0) g_gameTurn = -1;
    return ax(int16_t{1});
}
