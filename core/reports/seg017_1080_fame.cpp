// The hall of fame (six entries of 78 bytes, kept whole in memory and in its
// file), the rating of a finished game among twenty titles, and the report of
// the five greatest cities of all nations.
#include "core/draw_port.h"
#include "core/game_rules.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/logical_screen.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg017_1080_fame_cpp {

using game_rules::kCitySlots;
using game_rules::kFreeSlot;
using game_rules::kWonders;

constexpr int16_t kRadix = 10;
constexpr int16_t kEntries = 6;
constexpr int16_t kShownEntries = 5;
constexpr uint16_t kEntryBytes = HallOfFameEntry::kSize;
constexpr int32_t kFileBytes = int32_t{kEntries} * kEntryBytes;
constexpr int16_t kEmptyScore = -1;
constexpr int16_t kNameBytes = 32;
constexpr int16_t kDifficulties = 5;

constexpr uint16_t kTxtFileToRead = 0x14E8;
constexpr uint16_t kTxtFileToWrite = 0x14F5;
constexpr uint16_t kTxtEmpty = 0x1502;
constexpr uint16_t kTxtNumberAfter = 0x1509;
constexpr uint16_t kTxtLeaderAfter = 0x150C;
constexpr uint16_t kTxtTitleAfter = 0x150F;
constexpr uint16_t kTxtYearBefore = 0x1518;
constexpr uint16_t kTxtBeforeEpoch = 0x151D;
constexpr uint16_t kTxtFromEpoch = 0x1522;
constexpr uint16_t kTxtPopulationBefore = 0x1527;
constexpr uint16_t kTxtScoreBefore = 0x1534;
constexpr uint16_t kTxtDifficulty[kDifficulties] = {0x153E, 0x154A, 0x1555, 0x155F, 0x1567};
constexpr uint16_t kTxtRatingBefore = 0x1572;
constexpr uint16_t kTxtRatingAfter = 0x1589;
constexpr uint16_t kTxtPointsAfter = 0x158B;
constexpr uint16_t kTxtRankAfter = 0x159A;
constexpr uint16_t kTxtTopTitle = 0x159C;
constexpr uint16_t kTxtTopNumberAfter = 0x15BD;
constexpr uint16_t kTxtTopNameAfter = 0x15C0;
constexpr uint16_t kTxtTopLineAfter = 0x15C3;

// The file's opening flags: raw reading; raw reading and writing of a file
// that exists; raw writing, created when missing.
constexpr int16_t kOpenRead = int16_t(0x8001);
constexpr int16_t kOpenUpdate = int16_t(0x8004);
constexpr int16_t kOpenCreate = int16_t(0x8102);

constexpr int16_t kDialogTemplate = 148;
constexpr int16_t kHallDialogFlags = 1;
constexpr int16_t kRatingDialogFlags = 65;
constexpr int16_t kHallPicture = 5600;
constexpr int16_t kPaletteFirst = 72;
constexpr int16_t kPaletteCount = 160;
constexpr int16_t kPortWidth = 512;
constexpr int16_t kPortHeight = 320;
constexpr int16_t kPlainFont = 1;
constexpr int16_t kTitleFont = 7;
constexpr int16_t kCentred = 1;
constexpr int16_t kTitlesOfDifficulty = 8;
constexpr int16_t kRanks = 20;
constexpr int16_t kRatingSound = 34;
constexpr int16_t kStopSound = 1;
constexpr int16_t kGreyBrush = 2;  // the stock grey brush
constexpr int16_t kCentreX = 160;
constexpr int16_t kWhite = 15;
constexpr int16_t kLowerTitle = 7;

// The rectangle of an entry's first line and how the three lines step.
constexpr int16_t kEntryLeft = 90;
constexpr int16_t kEntryRight = 422;
constexpr int16_t kEntryTop = 65;
constexpr int16_t kEntryStep = 40;
constexpr int16_t kLineHeight = 12;
// The first line loses its year when it would not fit its rectangle: its
// width in logical units plus this start reaches the logical screen's 320
// exactly when the line is wider than the rectangle (332 pixels).
constexpr int16_t kLineStart = 113;
constexpr int16_t kLogicalWidth = 320;

constexpr int16_t kTopSlots = 5;
constexpr int16_t kTopFirstY = 32;
constexpr int16_t kTopStep = 32;
constexpr int16_t kWonderIconBase = 24;
constexpr int16_t kTopIconRight = 281;
constexpr int16_t kTopIconStep = 24;
constexpr int16_t kNationColours = 16;
constexpr int16_t kTopBackground = 0;

// Load/Save: the handle word, then the file's reference.
constexpr int16_t kHandleAt = -4;
constexpr int16_t kSpecAt = static_cast<int16_t>(kHandleAt - FileSpec::kSize);
// ShowHallOfFame: the dialog's port, the picture's port, a line's rectangle.
constexpr int16_t kHallDialogAt = -6;
constexpr int16_t kHallPortAt = static_cast<int16_t>(kHallDialogAt - GrPort::kSize);
constexpr int16_t kHallRectAt = static_cast<int16_t>(kHallPortAt - RectRecord::kSize);
// ShowZanoviaRatingRanking: the dialog's port and its client rectangle.
constexpr int16_t kRatingDialogAt = -6;
constexpr int16_t kRatingRectAt = static_cast<int16_t>(kRatingDialogAt - RectRecord::kSize);

uint32_t msg() {
    return g_messageText.addr;
}
void copy_ds(uint16_t offset) {
    call<rt_strcpy>(msg(), ds(offset));
}
void cat_ds(uint16_t offset) {
    call<rt_strcat>(msg(), ds(offset));
}
void cat(uint32_t text) {
    call<rt_strcat>(msg(), text);
}
void cat_number(int16_t n) {
    call<rt_itoa>(n, g_numberTextBuffer.addr, kRadix);
    call<rt_strcat>(msg(), g_numberTextBuffer.addr);
}
void set_screen_font(int16_t font) {
    mem_wr16(fp_add(g_pScreenPort.get(), kScreenPortFont), u16(font));
}

// Copies a zero-ended text into a 32-byte name field: at most 31 characters
// and a zero, whatever the text's length.
void copy_name(uint32_t field, uint32_t text) {
    call<rt_strncpy>(field, text, uint16_t{kNameBytes - 1});
    mem_wr8(fp_add(field, kNameBytes - 1), 0);
}

// The order of the entries: score x (difficulty + 2), a 16-bit product.
int16_t entry_key(const HallOfFameEntry &e) {
    return i16(e.score() * i16(e.difficulty() + 2));
}

// The rating's figure: score x (difficulty + 1) / 50, a 16-bit product.
int16_t rating_of(int16_t score, int16_t difficulty) {
    return div16(i16(score * i16(difficulty + 1)), 50);
}

// The title of rank j (0 lowest), whose table runs from the highest down.
uint32_t rank_title(int16_t rank) {
    return g_fameRankNames[kRanks - 1 - rank].addr;
}

}  // namespace seg017_1080_fame_cpp

// 1080:F000 ClearHallOfFame: every entry empty; the rest of each entry stays.
void ClearHallOfFame(uint32_t site) {
    using namespace seg017_1080_fame_cpp;
    auto [f, S] = open_frame<FR_ClearHallOfFame>(site);
    for (int16_t i = 0; i < kEntries; ++i) {
        S(1);
        g_hallOfFame[i].score() = kEmptyScore;
    }
}

// 1080:0023 LoadHallOfFame: the table from its file; a missing file leaves
// it empty, a short one fills what it holds. The names of a damaged file are
// cut to their fields, so that nothing copying them runs past an entry.
void LoadHallOfFame(uint32_t site) {
    using namespace seg017_1080_fame_cpp;
    auto [f, S] = open_frame<FR_LoadHallOfFame>(site);
    const Mem<int16_t> handle = f.local<int16_t>(kHandleAt);
    const FileSpec file_ref = f.local_record<FileSpec>(kSpecAt);
    S(1);
    call<ClearHallOfFame>();
    S(2);
    call<MakeFileSpec>(ds(kTxtFileToRead), file_ref.addr);
    S(3);
    if (call<OpenFileSpec>(file_ref.addr, kOpenRead, handle.addr) == 0) {
        S(4);
        call<ReadFileSpec>(file_ref.addr, kFileBytes, g_hallOfFame.addr, 0u);
        S(5);
        call<CloseFileSpec>(file_ref.addr);
    }
    for (int16_t i = 0; i < kEntries; ++i) {
        S(6);
        const HallOfFameEntry e = g_hallOfFame[i];
        e.leaderName()[kNameBytes - 1] = 0;
        e.pluralName()[kNameBytes - 1] = 0;
    }
}

// 1080:0092 SaveHallOfFame: the table into its file, made when missing;
// nothing is said when it cannot be written.
void SaveHallOfFame(uint32_t site) {
    using namespace seg017_1080_fame_cpp;
    auto [f, S] = open_frame<FR_SaveHallOfFame>(site);
    const Mem<int16_t> handle = f.local<int16_t>(kHandleAt);
    const FileSpec file_ref = f.local_record<FileSpec>(kSpecAt);
    S(1);
    call<MakeFileSpec>(ds(kTxtFileToWrite), file_ref.addr);
    S(2);
    if (call<OpenFileSpec>(file_ref.addr, kOpenUpdate, handle.addr) != 0) {
        S(3);
        if (call<OpenFileSpec>(file_ref.addr, kOpenCreate, handle.addr) != 0) return;
    }
    S(4);
    call<WriteFileSpec>(file_ref.addr, kFileBytes, g_hallOfFame.addr, 0u);
    S(5);
    call<CloseFileSpec>(file_ref.addr);
}

// 1080:0119 ShowHallOfFame: entries 0 to 4 over the hall's picture until a
// key or click; 1 when the dialog cannot be opened. The word is not read.
int16_t ShowHallOfFame(uint32_t site, int16_t /*unused*/) {
    using namespace seg017_1080_fame_cpp;
    auto [f, S] = open_frame<FR_ShowHallOfFame>(site);
    const Mem<uint32_t> dialog = f.local<uint32_t>(kHallDialogAt);
    const GrPort port = f.local_record<GrPort>(kHallPortAt);
    const RectRecord rect = f.local_record<RectRecord>(kHallRectAt);

    S(1);
    if (call<GR_DialogOpen>(kDialogTemplate, kHallDialogFlags, dialog.addr) != 0)
        return ax(int16_t{1});
    S(2);
    call<SetBackColorIndex>(int16_t{g_uiColors[15]});
    S(3);
    if (call<LoadPictureToPortBitmap>(kHallPicture, kPaletteFirst, port.addr) == 0 &&
        g_monochromeMode == 0) {
        S(4);
        call_c(at(0x1080'0192, FR_AnimatePaletteFromGrPort), AnimatePaletteFromGrPort, dialog.get(),
               port.addr, kPaletteFirst, kPaletteCount);
    }
    S(5);
    call<SetGrPort>(port.addr);
    S(6);
    call<SetZanFont>(kPlainFont);

    for (int16_t i = 0; i < kShownEntries; ++i) {
        S(7);
        const HallOfFameEntry e = g_hallOfFame[i];
        rect_set(rect, kEntryLeft, i16(kEntryTop + kEntryStep * i), kEntryRight,
                 i16(kEntryTop + kLineHeight + kEntryStep * i));
        S(8);
        if (e.score() < 1) {
            S(9);
            call<DrawTextInRect>(ds(kTxtEmpty), rect.addr, kCentred, int16_t{g_uiColors[15]});
            continue;
        }
        const int16_t difficulty = i16(e.difficulty());
        const bool known = difficulty >= 0 && difficulty < kDifficulties;

        // Line 1: rank, leader, title, nation and, when it fits, the year.
        S(10);
        mem_wr8(msg(), 0);
        cat_number(i16(i + 1));
        cat_ds(kTxtNumberAfter);
        cat(e.leaderName().addr);
        cat_ds(kTxtLeaderAfter);
        S(11);
        // A difficulty outside the five names no title (the table has 13).
        if (known) cat(g_leaderTitles[kTitlesOfDifficulty + difficulty].addr);
        S(12);
        cat_ds(kTxtTitleAfter);
        cat(e.pluralName().addr);
        S(13);
        const uint16_t without_year = call<rt_strlen>(msg());
        S(14);
        cat_ds(kTxtYearBefore);
        const int16_t year = e.year();
        cat_number(year < 0 ? i16(-year) : year);
        cat_ds(year < 0 ? kTxtBeforeEpoch : kTxtFromEpoch);
        S(15);
        if (i16(call<GetScreenTextWidth>(msg()) + kLineStart) >= kLogicalWidth) {
            S(16);
            mem_wr8(fp_add(msg(), without_year), 0);
        }
        S(17);
        call<DrawTextInRect>(msg(), rect.addr, kCentred, int16_t{g_uiColors[15]});

        // Line 2: population, score and difficulty.
        S(18);
        rect.top() = i16(rect.top() + kLineHeight);
        rect.bottom() = i16(rect.bottom() + kLineHeight);
        S(19);
        copy_ds(kTxtPopulationBefore);
        call<AppendPopulationText>(i16(e.population()));
        S(20);
        cat_ds(kTxtScoreBefore);
        cat_number(e.score());
        S(21);
        if (known) cat_ds(kTxtDifficulty[difficulty]);
        S(22);
        call<DrawTextInRect>(msg(), rect.addr, kCentred, int16_t{g_uiColors[13]});

        // Line 3: the rating.
        S(23);
        rect.top() = i16(rect.top() + kLineHeight);
        rect.bottom() = i16(rect.bottom() + kLineHeight);
        S(24);
        copy_ds(kTxtRatingBefore);
        cat_number(rating_of(e.score(), difficulty));
        cat_ds(kTxtRatingAfter);
        S(25);
        call<DrawTextInRect>(msg(), rect.addr, kCentred, int16_t{g_uiColors[3]});
    }

    S(26);
    const WindowPort window{dialog.get()};
    pascal<API_ShowWindow>(window.window().get(), win16::SW_SHOW);
    S(27);
    rect_set(rect, 0, 0, kPortWidth, kPortHeight);
    call<CopyPortToWindow>(port.addr, dialog.get(), rect.addr, rect.addr);
    S(28);
    call<WaitForKeyOrClick>();
    S(29);
    call<GR_PortClose>(port.addr);
    S(30);
    call<GR_DialogClose>(dialog.get());
    return ax(int16_t{0});
}

// 1080:0595 InsertHallOfFameEntry: the game just scored goes before the
// first entry of a lower key (or into the spare entry 5), the others move
// down; then the hall is shown. Result the entry's index.
int16_t InsertHallOfFameEntry(uint32_t site, int16_t /*unused*/) {
    using namespace seg017_1080_fame_cpp;
    auto [f, S] = open_frame<FR_InsertHallOfFameEntry>(site);
    S(1);
    const int16_t key = i16(g_lastZanScore * i16(g_difficultyLevel + 2));
    int16_t slot = 0;
    for (;; ++slot) {
        S(2);
        if (slot == kEntries - 1 || entry_key(g_hallOfFame[slot]) < key) break;
    }
    for (int16_t j = kEntries - 2; j >= slot; --j) {
        S(3);
        mem_copy(g_hallOfFame[j + 1].addr, g_hallOfFame[j].addr, kEntryBytes);
    }
    S(4);
    const HallOfFameEntry e = g_hallOfFame[slot];
    e.score() = g_lastZanScore;
    e.difficulty() = u16(g_difficultyLevel);
    e.setting() = u16(g_unknownSetting42EE);
    e.wonderPoints() = u16(g_scoreWonderPoints);
    e.citizenPoints() = u16(g_scoreCitizenPoints);
    e.year() = g_gameYear;
    S(5);
    e.population() = u16(call<ComputeZanPopulation>(int16_t{g_humanPlayer}));
    S(6);
    copy_name(e.leaderName().addr, g_leaderNames[g_humanPlayer].addr);
    S(7);
    copy_name(e.pluralName().addr, g_zanPluralNames[g_humanPlayer].addr);
    S(8);
    call_c(at(0x1080'06E5, FR_ShowHallOfFame), ShowHallOfFame, slot);
    return ax(slot);
}

// 1080:06FF ShowZanoviaRatingRanking: the rating of the game among twenty
// titles, from the score or, without one, the rank the caller gives; the
// titles reached are listed upward. A negative rank shows nothing.
void ShowZanoviaRatingRanking(uint32_t site, int16_t rankIfNoScore, int16_t score) {
    using namespace seg017_1080_fame_cpp;
    auto [f, S] = open_frame<FR_ShowZanoviaRatingRanking>(site);
    const Mem<uint32_t> dialog = f.local<uint32_t>(kRatingDialogAt);
    const RectRecord client = f.local_record<RectRecord>(kRatingRectAt);

    int16_t rating = 0;
    int16_t rank = -1;
    S(1);
    if (score != 0) {
        S(2);
        rating = rating_of(score, g_difficultyLevel);
        for (int16_t j = 0; j < kRanks; ++j) {
            S(3);
            if (div16(i16((j + 1) * (j + 1)), 3) < rating) rank = j;
        }
    } else {
        S(4);
        rank = rankIfNoScore;
    }
    S(5);
    if (rank < 0) return;
    S(6);
    if (rank >= kRanks) rank = kRanks - 1;

    S(7);
    call<PlaySoundEffect>(kRatingSound, int16_t{0});
    S(8);
    if (call_c(at(0x1080'077C, FR_GR_DialogOpen), GR_DialogOpen, kDialogTemplate,
               kRatingDialogFlags, dialog.addr) != 0)
        return;
    S(9);
    call<SetBackColorIndex>(int16_t{g_uiColors[15]});
    S(10);
    const WindowPort window{dialog.get()};
    pascal<API_GetClientRect>(window.window().get(), client.addr);
    S(11);
    pascal<API_FillRect>(window.dc().get(), client.addr, pascal<API_GetStockObject>(kGreyBrush));
    S(12);
    call<DrawWindowFrame>(dialog.get(), int16_t{0});
    S(13);
    set_screen_font(kTitleFont);

    S(14);
    call<DrawCenteredScreenText>(g_fameHeadingTexts[score != 0 ? 2 : 0].addr, kCentreX, int16_t{10},
                                 kWhite);
    S(15);
    if (score != 0) {
        S(16);
        call<rt_strcpy>(msg(), g_fameHeadingTexts[3].addr);
        cat_number(rating);
        cat_ds(kTxtPointsAfter);
    } else {
        S(17);
        call<rt_strcpy>(msg(), g_fameHeadingTexts[1].addr);
    }
    S(18);
    call<DrawCenteredScreenText>(msg(), kCentreX, int16_t{18}, kWhite);
    S(19);
    call<rt_strcpy>(msg(), rank_title(rank));
    cat_ds(kTxtRankAfter);
    S(20);
    call<DrawCenteredScreenText>(msg(), kCentreX, int16_t{26}, kWhite);
    for (int16_t i = 0; i <= rank; ++i) {
        S(21);
        call<DrawCenteredScreenText>(rank_title(i), kCentreX, i16(170 - 8 * i),
                                     i == rank ? int16_t{0} : kLowerTitle);
    }

    S(22);
    call<FlushInputEvents>();
    S(23);
    call<WaitForKeyOrClick>();
    S(24);
    call<PlaySoundEffect>(kStopSound, kStopSound);
    S(25);
    set_screen_font(kPlainFont);
    S(26);
    call<GR_DialogClose>(dialog.get());
}

// 1080:099B ShowTopFiveCities: the five cities of the highest size + happy -
// unhappy + 10 per wonder, of all nations, with their wonders, citizens and a
// frame in the owner's colour.
void ShowTopFiveCities(uint32_t site) {
    using namespace seg017_1080_fame_cpp;
    auto [f, S] = open_frame<FR_ShowTopFiveCities>(site);
    int16_t keys[kTopSlots];
    int16_t cities[kTopSlots];
    for (int16_t i = 0; i < kTopSlots; ++i) {
        S(1);
        keys[i] = -1;
        cities[i] = -1;
    }
    for (int16_t c = 0; c < kCitySlots; ++c) {
        S(2);
        if (g_cities[c].status() == kFreeSlot) continue;
        S(3);
        call<ProcessCity>(c, int16_t{-1});
        S(4);
        int16_t key = i16(g_cities[c].size() + g_cityHappyCount - g_cityUnhappyCount);
        for (int16_t w = 1; w <= kWonders; ++w) {
            S(5);
            if (g_wonderCities[w] == c) key = i16(key + 10);
        }
        for (int16_t i = 0; i < kTopSlots; ++i) {
            S(6);
            if (keys[i] >= key) continue;
            for (int16_t j = kTopSlots - 1; j > i; --j) {
                S(7);
                keys[j] = keys[j - 1];
                cities[j] = cities[j - 1];
            }
            S(8);
            keys[i] = key;
            cities[i] = c;
            break;
        }
    }

    S(9);
    call<OpenBlankReportScreen>(kTopBackground);
    S(10);
    pascal<API_SetBkMode>(WindowPort{g_pScreenPort.get()}.dc().get(), win16::TRANSPARENT);
    S(11);
    set_screen_font(kTitleFont);
    S(12);
    call_c(at(0x1080'0AFC, FR_DrawCenteredShadowedScreenText), DrawCenteredShadowedScreenText,
           ds(kTxtTopTitle), kCentreX, int16_t{12}, kWhite);
    S(13);
    set_screen_font(kPlainFont);

    int16_t y = kTopFirstY;
    for (int16_t i = 0; i < kTopSlots; ++i) {
        S(14);
        const int16_t c = cities[i];
        if (c == -1) continue;
        S(15);
        mem_wr8(msg(), 0);
        cat_number(i16(i + 1));
        cat_ds(kTxtTopNumberAfter);
        S(16);
        call<AppendCityName>(c);
        S(17);
        cat_ds(kTxtTopNameAfter);
        const int16_t owner = g_cities[c].owner();
        cat(g_zanAdjectives[owner].addr);
        cat_ds(kTxtTopLineAfter);
        S(18);
        call_c(at(0x1080'0BE2, FR_DrawCenteredScreenText), DrawCenteredScreenText, msg(), kCentreX,
               i16(y + 3), kWhite);
        S(19);
        call_c(at(0x1080'0BED, FR_ProcessCity), ProcessCity, c, int16_t{-1});
        int16_t x = kTopIconRight;
        for (int16_t w = 1; w <= kWonders; ++w) {
            S(20);
            if (g_wonderCities[w] != c) continue;
            S(21);
            call_c(at(0x1080'0C2A, FR_DrawImprovementIconLogical), DrawImprovementIconLogical,
                   i16(w + kWonderIconBase), x, i16(y + 12));
            x = i16(x - kTopIconStep);
        }
        S(22);
        call<DrawCityPeopleRow>(c, int16_t{24}, div16(i16(16 * y + 160), 10),
                                int16_t{g_citySpecialistCount}, int16_t{250});
        S(23);
        call_c(at(0x1080'0C99, FR_FrameRectLogical), FrameRectLogical, int16_t{8}, i16(y - 1),
               int16_t{303}, int16_t{30},
               g_monochromeMode != 0 ? kWhite : i16(kNationColours + owner));
        S(24);
        y = i16(y + kTopStep);
    }
    S(25);
    call<CloseReportScreen>();
}
