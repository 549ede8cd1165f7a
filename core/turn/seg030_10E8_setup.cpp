// The new-game setup: the difficulty, the number of rivals, the tribe (one
// of the list or one of the player's own naming) and the leader's name asked
// over the setup picture, with a way back one question at a time; then every
// setting and table of a new game, every nation slot placed and their starts
// balanced, and the opening screen with the leader's portrait, an
// introduction and the advances the nation starts with.
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/turn/seg030_10E8_nations.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_mem.h"
#include "rt/rt_string.h"

using namespace gv;
using namespace turn_nations;

namespace seg030_10E8_setup_cpp {

// The questions, in order; the last step is the end.
constexpr int16_t kStepDifficulty = 0;
constexpr int16_t kStepRivals = 1;
constexpr int16_t kStepTribe = 2;
constexpr int16_t kStepTribeName = 3;
constexpr int16_t kStepLeaderName = 4;
constexpr int16_t kStepDone = 5;

// The setup dialog (a fixed 512 x 320) and the opening screen.
constexpr int16_t kSetupTemplate = 144;
constexpr int16_t kSetupFlags = 1;
constexpr int16_t kOpeningTemplate = 151;
constexpr int16_t kOpeningFlags = 65;
constexpr int16_t kScreenWidth = 512;
constexpr int16_t kScreenHeight = 320;
constexpr int16_t kDialogOpened = 0;
constexpr int16_t kPromptItem = 103;  // its rectangle places the name entry

// The setup picture and its difficulty portraits (87 x 92, two columns, a
// row of 54 pixels a level).
constexpr int16_t kSetupPicture = 141;
constexpr int16_t kPictureFirstColor = 16;
constexpr int16_t kFadeFirst = 16;
constexpr int16_t kFadeCount = 224;
constexpr int16_t kPortraitWidth = 87;
constexpr int16_t kPortraitHeight = 92;
constexpr int16_t kPortraitEvenX = 32;
constexpr int16_t kPortraitOddX = 127;
constexpr int16_t kPortraitRowHeight = 54;
constexpr int16_t kPortraitTop = 5;
// Where the portraits go: the difficulty's, the rivals' stacked from the
// back (3 right and 4 down each), and the opening screen's.
constexpr int16_t kPortraitAtX = 32;
constexpr int16_t kPortraitAtY = 160;
constexpr int16_t kStackStepX = 3;
constexpr int16_t kStackStepY = 4;
constexpr int16_t kOpeningPortraitX = 213;
constexpr int16_t kOpeningPortraitY = 30;

// The areas of the setup screen.
struct Area {
    int16_t left, top, right, bottom;
};
constexpr Area kMenuArea = {254, 30, 460, 280};
constexpr Area kLeftArea = {0, 0, 240, 320};
constexpr Area kStripArea = {0, 130, 200, 159};
constexpr Area kIntroArea = {120, 140, 392, 300};
// The tribe's name in the strip, centred at logical (46, 92), white (black
// in monochrome mode).
constexpr int16_t kStripTextX = 46;
constexpr int16_t kStripTextY = 92;
constexpr int16_t kStripColour = 15;
constexpr int16_t kStripMonoColour = 0;
// The name entry: the prompt item's rectangle moved by (4, 50), the field
// moved by (4, 80) and 10 pixels taller.
constexpr int16_t kPromptDx = 4;
constexpr int16_t kPromptDy = 50;
constexpr int16_t kFieldDx = 4;
constexpr int16_t kFieldDy = 80;
constexpr int16_t kFieldTaller = 10;

// Fonts, brushes, colours.
constexpr int16_t kSetupFont = 6;
constexpr int16_t kIntroFont = 8;
constexpr int16_t kControlFont = 16;
constexpr int16_t kBlackBrush = 4;  // BLACK_BRUSH
constexpr int16_t kTextBoxLeft = 2;

// The menus' texts and options.
constexpr uint16_t kDifficultyText = 0x2A5A;
constexpr uint16_t kRivalsText = 0x2AA9;
constexpr uint16_t kRivalsChoiceText = 0x2AC1;
constexpr uint16_t kRivalsChoiceEndText = 0x2AC3;
constexpr uint16_t kTribeText = 0x2AD2;
constexpr uint16_t kOwnTribeText = 0x2AE5;
constexpr uint16_t kTribeChoiceText = 0x2AEE;
constexpr uint16_t kOtherTribeChoiceText = 0x2AF0;
constexpr int16_t kMostTribesInAll = 7;
constexpr int16_t kFewestTribesInAll = 3;
constexpr int16_t kNoGoingBack = -1;
constexpr int16_t kGoingBack = 1;
constexpr int16_t kTribeTitleWidth = 20;
constexpr int16_t kTribeColumns = 2;
constexpr int16_t kOwnTribe = 0;
constexpr int16_t kNumberRadix = 10;
// The name prompts (strings of list 151, counted from 1).
constexpr int16_t kPromptList = 151;
constexpr int16_t kTribeNamePrompt = 3;
constexpr int16_t kLeaderNamePrompt = 2;
constexpr int16_t kEntryCancelled = -1;

// The rivals: 2 to 6.
constexpr int16_t kMostRivals = 6;
constexpr int16_t kFewestRivals = 2;
constexpr int16_t kAllSlots = 0xFF;

// The settings of a new game.
constexpr int16_t kFirstYear = -4000;
constexpr int16_t kAllRules = 15;
constexpr uint8_t kFree = 0xFF;
constexpr uint16_t kCityNameSites = 256;
constexpr int16_t kWonderSlots = 22;
constexpr uint16_t kVisibilityBytes = 4000;
constexpr int16_t kEasiest = 0;
constexpr uint16_t kRemarksOption = 0x01;
constexpr int16_t kNoResearch = -1;
constexpr int16_t kHistorianSpread = 50;
constexpr int16_t kPalaceSections = 12;
constexpr int16_t kUnbuiltSection = -1;
constexpr int16_t kFirstPalaceSections[] = {3, 4, 5, 9, 10, 11};
constexpr int16_t kHumanTax = 5;
constexpr int16_t kHumanScience = 5;
constexpr int16_t kEasiestTreasury = 50;
// The leader texts' parameters: 0 the plural name, 3 the leader's name.
constexpr int16_t kPluralParameter = 0;
constexpr int16_t kLeaderParameter = 3;

// The introduction: a leader text, the advances known, an ending.
constexpr uint16_t kIntroTextName = 0x2AF2;
constexpr uint16_t kAdvanceSeparator = 0x2AF7;
constexpr uint16_t kIntroEnd = 0x2AFA;
constexpr int16_t kAdvanceList = 130;
constexpr int16_t kTribeSoundWord = 3;  // the sound's second word, not read
constexpr int16_t kSoundStop = 1;
constexpr int16_t kSoundFlag = 1;

// The frame: the dialog's port pointer, the two ports, rectangles, the names
// and the entry's texts, GetDItem's answers, the entry's two rectangles and
// the text box's delta.
constexpr int16_t kDialogAt = -6;
constexpr int16_t kBackdropAt = kDialogAt - int16_t{GrPort::kSize};
constexpr int16_t kPictureAt = kBackdropAt - int16_t{GrPort::kSize};
constexpr int16_t kSourceAt = kPictureAt - int16_t{RectRecord::kSize};
constexpr int16_t kDestinationAt = kSourceAt - int16_t{RectRecord::kSize};
constexpr int16_t kTribeNameAt = kDestinationAt - kNameBytes;
constexpr int16_t kLeaderNameAt = kTribeNameAt - kNameBytes;
constexpr uint16_t kEntryBytes = 64;
constexpr int16_t kPromptAt = kLeaderNameAt - kEntryBytes;
constexpr int16_t kEntryAt = kPromptAt - kEntryBytes;
constexpr int16_t kItemRectAt = kEntryAt - int16_t{RectRecord::kSize};
constexpr int16_t kItemTypeAt = kItemRectAt - 2;
constexpr int16_t kItemHandleAt = kItemTypeAt - 2;
constexpr int16_t kPromptRectAt = kItemHandleAt - int16_t{RectRecord::kSize};
constexpr int16_t kFieldRectAt = kPromptRectAt - int16_t{RectRecord::kSize};
constexpr int16_t kDeltaAt = kFieldRectAt - 2;
static_assert(kDeltaAt == -368, "the frame's local bytes in game_functions.tsv");

// The frame's locals as views.
struct Setup {
    Mem<uint32_t> dialog;  // the dialog's WindowPort, as GR_DialogOpen gives it
    GrPort backdrop;       // what the menus show behind their boxes
    GrPort picture;        // the setup picture
    RectRecord source;
    RectRecord destination;
    uint32_t tribe_name;
    uint32_t leader_name;
    uint32_t prompt;
    uint32_t entry;
    RectRecord item_rect;
    uint32_t item_type;
    uint32_t item_handle;
    RectRecord prompt_rect;
    RectRecord field_rect;
    uint32_t delta;

    WindowPort window() const { return WindowPort{dialog.get()}; }
};

void set_area(RectRecord r, const Area &a) {
    pascal<API_SetRect>(r.addr, a.left, a.top, a.right, a.bottom);
}

// The portrait of the difficulty level from the setup picture into the
// backdrop with its top left at (x, y).
void draw_portrait(const Setup &s, int16_t x, int16_t y) {
    constexpr Marks<FR_RunNewGameSetup> S{};
    S(60);
    const int16_t level = g_difficultyLevel;
    const int16_t sx = (level & 1) != 0 ? kPortraitOddX : kPortraitEvenX;
    const int16_t sy = i16(kPortraitRowHeight * level + kPortraitTop);
    pascal<API_SetRect>(s.source.addr, sx, sy, i16(sx + kPortraitWidth), i16(sy + kPortraitHeight));
    pascal<API_SetRect>(s.destination.addr, x, y, i16(x + kPortraitWidth),
                        i16(y + kPortraitHeight));
    S(61);
    call<CopyPortBits>(s.picture.addr, s.backdrop.addr, s.source.addr, s.destination.addr, 0u);
}

// An area filled black in the backdrop and in the dialog.
void blacken(const Setup &s, const Area &a) {
    constexpr Marks<FR_RunNewGameSetup> S{};
    S(62);
    set_area(s.destination, a);
    const uint16_t black = pascal<API_GetStockObject>(kBlackBrush);
    S(63);
    pascal<API_FillRect>(s.backdrop.dc().get(), s.destination.addr, black);
    S(64);
    pascal<API_FillRect>(s.window().dc().get(), s.destination.addr, black);
}

// An area of the backdrop as the setup picture has it.
void restore(const Setup &s, const Area &a) {
    constexpr Marks<FR_RunNewGameSetup> S{};
    S(65);
    set_area(s.destination, a);
    S(66);
    call<CopyPortBits>(s.picture.addr, s.backdrop.addr, s.destination.addr, s.destination.addr, 0u);
}

// The difficulty's portrait on a black left area.
void show_difficulty(const Setup &s) {
    blacken(s, kLeftArea);
    draw_portrait(s, kPortraitAtX, kPortraitAtY);
}

// One portrait for each rival and the player, from the back to the front.
void show_rivals(const Setup &s) {
    blacken(s, kLeftArea);
    for (int16_t k = g_numAiOpponents; k >= 0; --k)
        draw_portrait(s, i16(kPortraitAtX + kStackStepX * k), i16(kPortraitAtY + kStackStepY * k));
}

// The tribe's name on the black strip, in the backdrop and in the dialog.
void show_tribe_name(const Setup &s) {
    constexpr Marks<FR_RunNewGameSetup> S{};
    blacken(s, kStripArea);
    const int16_t colour = g_monochromeMode != 0 ? kStripMonoColour : kStripColour;
    S(67);
    call<SetGrPort>(s.backdrop.addr);
    S(68);
    call<DrawCenteredScreenText>(s.tribe_name, kStripTextX, kStripTextY, colour);
    S(69);
    call<SetCurrentPort>(s.dialog.get());
    S(70);
    call<DrawCenteredScreenText>(s.tribe_name, kStripTextX, kStripTextY, colour);
}

// A typed name into a 32-byte field: at most 31 characters.
void take_name(const Setup &s, uint32_t field) {
    constexpr Marks<FR_RunNewGameSetup> S{};
    // The game copied the entry's up to 63 characters into the 32-byte
    // field, over the next name and the frame; the name is cut to fit.
    S(71);
    mem_wr8(fp_add(s.entry, kNameChars), 0);
    call<rt_strcpy>(field, s.entry);
}

// The names of tribe t of the lists: the leader's into the leader's field,
// the plural name into the tribe's.
void take_tribe_names(const Setup &s, int16_t t) {
    constexpr Marks<FR_RunNewGameSetup> S{};
    S(72);
    call<rt_strcpy>(s.leader_name, call<GetIndCString>(kLeaderNameList, t));
    S(73);
    call<rt_strcpy>(g_zanAdjectives[g_humanPlayer].addr, call<GetIndCString>(kAdjectiveList, t));
    S(74);
    call<rt_strcpy>(s.tribe_name, call<GetIndCString>(kPluralNameList, t));
}

// The menu of a step (0 to 2) into the message buffer, with its options.
void prepare_menu(int16_t step, int16_t remembered) {
    constexpr Marks<FR_RunNewGameSetup> S{};
    const uint32_t m = g_messageText.addr;
    if (step == kStepDifficulty) {
        S(8);
        call<rt_strcpy>(m, ds(kDifficultyText));
        S(9);
        g_menuInitialSelection = g_difficultyLevel.get();
        g_dialogMenuMode = kNoGoingBack;
    } else if (step == kStepRivals) {
        S(10);
        call<rt_strcpy>(m, ds(kRivalsText));
        for (int16_t k = kMostTribesInAll; k >= kFewestTribesInAll; --k) {
            S(11);
            call<rt_strcat>(m, ds(kRivalsChoiceText));
            S(12);
            call<rt_strcat>(m, call<rt_itoa>(k, g_numberTextBuffer.addr, kNumberRadix));
            S(13);
            call<rt_strcat>(m, ds(kRivalsChoiceEndText));
        }
        S(14);
        g_menuInitialSelection = i16(kMostRivals - g_numAiOpponents);
        g_dialogMenuMode = kGoingBack;
    } else {
        S(15);
        call<rt_strcpy>(m, ds(kTribeText));
        S(16);
        call<rt_strcat>(m, ds(kOwnTribeText));
        for (int16_t k = kFirstNation; k <= g_numAiOpponents + 1; ++k) {
            S(17);
            call<rt_strcat>(m, ds(kTribeChoiceText));
            S(18);
            call<rt_strcat>(m, call<GetIndCString>(kAdjectiveList, k));
        }
        for (int16_t k = kFirstNation; k <= g_numAiOpponents + 1; ++k) {
            S(19);
            call<rt_strcat>(m, ds(kOtherTribeChoiceText));
            S(20);
            call<rt_strcat>(m, call<GetIndCString>(kAdjectiveList, i16(k + kOtherTribe)));
        }
        S(21);
        g_menuInitialSelection = remembered;
        g_menuMinTitleWidth = kTribeTitleWidth;
        g_dialogMenuMode = kGoingBack;
        g_menuColumns = kTribeColumns;
    }
}

// A name question (steps 3 and 4): its prompt, the default text, the entry's
// rectangles below the prompt item; gives the entry's result.
int16_t ask_name(const Setup &s, int16_t step) {
    constexpr Marks<FR_RunNewGameSetup> S{};
    S(22);
    call<GetIndString>(s.prompt, kPromptList,
                       step == kStepTribeName ? kTribeNamePrompt : kLeaderNamePrompt);
    S(23);
    call<PtoCstr>(s.prompt);
    S(24);
    // The leader's question offers the name this setup holds for the leader
    // (from the list when a tribe was chosen), the tribe's the plural name
    // the human's slot holds.
    call<rt_strcpy>(s.entry,
                    step == kStepTribeName ? g_zanPluralNames[g_humanPlayer].addr : s.leader_name);
    S(25);
    call<GetDItem>(s.dialog.get(), kPromptItem, s.item_type, s.item_handle, s.item_rect.addr,
                   int16_t{0});
    S(26);
    mem_copy(s.prompt_rect.addr, s.item_rect.addr, RectRecord::kSize);
    pascal<API_OffsetRect>(s.prompt_rect.addr, kPromptDx, kPromptDy);
    S(27);
    mem_copy(s.field_rect.addr, s.item_rect.addr, RectRecord::kSize);
    pascal<API_OffsetRect>(s.field_rect.addr, kFieldDx, kFieldDy);
    s.field_rect.bottom() = i16(s.field_rect.bottom() + kFieldTaller);
    S(28);
    call<SetZanFont>(kSetupFont);
    S(29);
    return call_c(at(0x10E8'056F, FR_RunTextInputDialog), RunTextInputDialog, s.dialog.get(),
                  s.prompt, s.entry, ByVal<8>{s.prompt_rect.addr}, ByVal<8>{s.field_rect.addr},
                  s.backdrop.addr);
}

}  // namespace seg030_10E8_setup_cpp

// 10E8:0000 RunNewGameSetup
void RunNewGameSetup(uint32_t site) {
    auto [f, S] = open_frame<FR_RunNewGameSetup>(site);
    using namespace seg030_10E8_setup_cpp;
    const Setup s{f.local<uint32_t>(kDialogAt),
                  GrPort{f.local_block(kBackdropAt, GrPort::kSize).addr},
                  GrPort{f.local_block(kPictureAt, GrPort::kSize).addr},
                  RectRecord{f.local_block(kSourceAt, RectRecord::kSize).addr},
                  RectRecord{f.local_block(kDestinationAt, RectRecord::kSize).addr},
                  f.local_block(kTribeNameAt, kNameBytes).addr,
                  f.local_block(kLeaderNameAt, kNameBytes).addr,
                  f.local_block(kPromptAt, kEntryBytes).addr,
                  f.local_block(kEntryAt, kEntryBytes).addr,
                  RectRecord{f.local_block(kItemRectAt, RectRecord::kSize).addr},
                  f.local<int16_t>(kItemTypeAt).addr,
                  f.local<int16_t>(kItemHandleAt).addr,
                  RectRecord{f.local_block(kPromptRectAt, RectRecord::kSize).addr},
                  RectRecord{f.local_block(kFieldRectAt, RectRecord::kSize).addr},
                  f.local<int16_t>(kDeltaAt).addr};

    S(1);
    call<InitGameColorTables>();
    S(2);
    int16_t step = kStepDifficulty;
    g_difficultyLevel = 0;
    g_numAiOpponents = kMostRivals;
    g_dialogFixedSizeRequest = 1;
    g_dialogFixedWidth = kScreenWidth;
    g_dialogFixedHeight = kScreenHeight;

    S(3);
    if (call_c(at(0x10E8'0067, FR_GR_DialogOpen), GR_DialogOpen, kSetupTemplate, kSetupFlags,
               s.dialog.addr) != kDialogOpened)
        return;
    S(4);
    pascal<API_SetBkColor>(s.window().dc().get(), kRgbBlack);
    S(5);
    pascal<API_GetClientRect>(s.window().window().get(), s.window().rect().addr);
    S(6);
    call<SetZanFont>(kSetupFont);
    S(7);
    g_radioFontDefault = g_zanFonts[kControlFont].get();
    g_staticFontDefault = g_zanFonts[kControlFont].get();
    S(30);
    call<GR_PortOpen>(s.backdrop.addr, s.window().rect().addr, g_hGodPalette.get(), 0u);
    S(31);
    call<LoadPictureToPortBitmap>(kSetupPicture, kPictureFirstColor, s.picture.addr);

    S(32);
    call<SetCurrentPort>(s.dialog.get());
    S(33);
    call_c(at(0x10E8'0159, FR_AnimatePaletteFromGrPort), AnimatePaletteFromGrPort, s.dialog.get(),
           s.picture.addr, kFadeFirst, kFadeCount);
    S(34);
    call<CopyPortBits>(s.picture.addr, s.backdrop.addr, s.picture.rect().addr,
                       s.picture.rect().addr, 0u);

    int16_t remembered = kOwnTribe;
    while (step < kStepDone) {
        int16_t answer = 0;
        S(35);
        if (step <= kStepTribe) {
            prepare_menu(step, remembered);
            S(36);
            call<SetZanFont>(kSetupFont);
            S(37);
            answer = call_c(at(0x10E8'0528, FR_MenuZ), MenuZ, s.dialog.get(), g_messageText.addr,
                            int16_t{0}, int16_t{0}, int16_t{g_monoDrawColor.get()}, int16_t{0},
                            s.backdrop.addr);
        } else {
            answer = ask_name(s, step);
            S(38);
            g_dialogHelpRequested = answer == kEntryCancelled ? 1 : 0;
        }
        restore(s, kMenuArea);
        S(39);
        call<SetCurrentPort>(s.dialog.get());

        S(40);
        if (g_dialogHelpRequested != 0) {
            // Back one question; from the leader's name back to the tribes.
            S(41);
            if (step >= kStepRivals) {
                step = i16(step - 1);
                if (step == kStepTribeName) step = kStepTribe;
            }
            S(42);
            if (step == kStepDifficulty) {
                restore(s, kLeftArea);
            } else if (step == kStepRivals) {
                show_difficulty(s);
            } else if (step == kStepTribe) {
                show_rivals(s);
            }
            continue;
        }

        S(43);
        step = i16(step + 1);
        if (step == kStepRivals) {
            S(44);
            g_difficultyLevel = answer;
            show_difficulty(s);
        } else if (step == kStepTribe) {
            S(45);
            g_numAiOpponents =
                call<ClampInt>(i16(kMostRivals - answer), kFewestRivals, kMostRivals);
            S(46);
            g_aliveZansMask = i16(kAllSlots >> (kMostRivals - g_numAiOpponents));
            show_rivals(s);
        } else if (step == kStepTribeName) {
            S(47);
            g_humanPlayer = answer;
            for (int16_t n = 0; n < kNations; ++n) {
                S(48);
                g_playerZanId[n] = -1;
                S(49);
                call<ResetSpaceship>(n);
            }
            S(50);
            if (answer == kOwnTribe) {
                // A tribe of the player's own naming plays one of the rivals'
                // slots at random; its name is asked next.
                S(51);
                g_humanPlayer = i16(call<RandomBelow>(g_numAiOpponents.get()) + 1);
                S(52);
                g_playerZanId[g_humanPlayer] = g_humanPlayer.get();
                S(53);
                call<rt_strcpy>(s.leader_name,
                                call<GetIndCString>(kLeaderNameList, g_humanPlayer.get()));
                remembered = kOwnTribe;
            } else {
                // The first column lists the slots' tribes, the second their
                // other tribes; the tribe's name is not asked.
                S(54);
                int16_t h = i16(answer - 1);
                step = i16(step + 1);
                h = h > g_numAiOpponents ? i16(h - g_numAiOpponents + kOtherTribe) : i16(h + 1);
                const bool other = h > kNations - 1;
                g_humanPlayer = i16(h & (kNations - 1));
                S(55);
                g_playerZanId[g_humanPlayer] =
                    i16(other ? g_humanPlayer + kOtherTribe : g_humanPlayer.get());
                take_tribe_names(s, g_playerZanId[g_humanPlayer]);
                show_tribe_name(s);
                S(56);
                remembered = answer;
            }
        } else if (step == kStepLeaderName) {
            take_name(s, s.tribe_name);
            show_tribe_name(s);
        } else {
            take_name(s, s.leader_name);
        }
    }

    // The human's names: the adjective is the plural name without one
    // trailing "s".
    const int16_t human = g_humanPlayer;
    S(75);
    call<rt_strcpy>(g_zanPluralNames[human].addr, s.tribe_name);
    S(76);
    const uint16_t length = call<rt_strlen>(s.tribe_name);
    S(77);
    if (length > 0 && mem_rd8(fp_add(s.tribe_name, length - 1)) == 's')
        mem_wr8(fp_add(s.tribe_name, length - 1), 0);
    S(78);
    call<rt_strcpy>(g_zanAdjectives[human].addr, s.tribe_name);

    // The settings and tables of a new game.
    S(79);
    g_gameYear = seg030_10E8_setup_cpp::kFirstYear;
    g_gameRuleFlags = kAllRules;
    for (int16_t c = 0; c < kCitySlots; ++c) {
        S(80);
        g_cities[c].status() = kFree;
        g_cities[c].nameIndex() = kFree;
    }
    S(81);
    call<rt_memset>(g_cityNameSiteX.addr, int16_t{kFree}, kCityNameSites);
    for (int16_t a = 0; a < kAdvances; ++a) {
        S(82);
        g_advanceFirstDiscoverer[a] = 0;
    }
    for (int16_t w = 0; w < kWonderSlots; ++w) {
        S(83);
        g_wonderCities[w] = kNoCity;
    }
    S(84);
    call<rt_memset>(g_tileVisibility.addr, int16_t{0}, kVisibilityBytes);
    S(85);
    if (g_difficultyLevel == kEasiest) g_gameOptions = u16(g_gameOptions | kRemarksOption);
    S(86);
    g_researchTarget = kNoResearch;
    S(87);
    g_nextHistorianTurn =
        i16(g_nextHistorianTurn + call<RandomBelow>(seg030_10E8_setup_cpp::kHistorianSpread));
    for (int16_t k = 0; k < kPalaceSections; ++k) {
        S(88);
        g_palaceSectionLevel[k] = kUnbuiltSection;
        g_palaceSectionVariant[k] = 0;
    }
    for (const int16_t k : kFirstPalaceSections) {
        S(89);
        g_palaceSectionLevel[k] = 0;
    }
    for (int16_t n = 0; n < kNations; ++n) {
        S(90);
        call<InitZanovia>(n);
        for (int16_t k = 0; k < kNations; ++k) {
            S(91);
            g_unitsDestroyedBy[n][k] = 0;
        }
    }
    S(92);
    call<BalanceStartPositions>();
    S(113);
    g_humanZansMask = slot_bit(g_humanPlayer);
    g_taxRate[g_humanPlayer] = kHumanTax;
    g_scienceRate[g_humanPlayer] = kHumanScience;
    S(114);
    if (g_difficultyLevel == kEasiest) g_treasury[g_humanPlayer] = kEasiestTreasury;
    S(115);
    int16_t alternative = 0;
    for (int16_t n = 0; n < kNations; ++n)
        if (g_playerZanId[n] > kNations - 1) alternative = i16(alternative | slot_bit(n));
    g_altZanSetMask = alternative;
    S(116);
    call<rt_strcpy>(g_leaderNames[g_humanPlayer].addr, s.leader_name);
    S(117);
    call<rt_strcpy>(g_textSubstParams[kLeaderParameter].addr, s.leader_name);
    S(118);
    call<rt_strcpy>(g_textSubstParams[kPluralParameter].addr, g_zanPluralNames[g_humanPlayer].addr);

    // The introduction.
    S(119);
    mem_wr8(g_messageText.addr, 0);
    S(120);
    call<LoadKingText>(ds(kIntroTextName));
    for (int16_t a = 0; a < kAdvances; ++a) {
        S(121);
        if (call<PlayerKnowsAdvance>(g_humanPlayer.get(), a) == 0) continue;
        S(122);
        call<rt_strcat>(g_messageText.addr, call<GetIndCString>(kAdvanceList, a));
        S(123);
        call<rt_strcat>(g_messageText.addr, ds(kAdvanceSeparator));
    }
    S(124);
    call<rt_strcat>(g_messageText.addr, ds(kIntroEnd));

    // The opening screen.
    S(125);
    call<GR_DialogClose>(s.dialog.get());
    S(126);
    // The game went on to draw into a dialog it never got; without the
    // opening screen the setup ends as after it.
    const bool opening = call_c(at(0x10E8'10BE, FR_GR_DialogOpen), GR_DialogOpen, kOpeningTemplate,
                                kOpeningFlags, s.dialog.addr) == kDialogOpened;
    if (opening) {
        S(127);
        pascal<API_GetClientRect>(s.window().window().get(), s.destination.addr);
        S(128);
        pascal<API_FillRect>(s.window().dc().get(), s.destination.addr,
                             pascal<API_GetStockObject>(win16::WHITE_BRUSH));
        draw_portrait(s, kOpeningPortraitX, kOpeningPortraitY);
        S(129);
        call<CopyPortToWindow>(s.picture.addr, s.dialog.get(), s.source.addr, s.destination.addr);
        S(130);
        call<SetCurrentPort>(s.dialog.get());
        S(131);
        call<SetZanFont>(kIntroFont);
        S(132);
        set_area(s.destination, kIntroArea);
        S(133);
        const uint16_t box = call<TextBoxSetup>(g_messageText.addr, s.destination.addr, s.delta);
        S(134);
        pascal<API_SetTextColor>(s.window().dc().get(), kRgbBlack);
        pascal<API_SetBkColor>(s.window().dc().get(), kRgbWhite);
        S(135);
        call<TextBoxDrawAndClose>(box, kTextBoxLeft);

        S(136);
        const int16_t tribe = g_playerZanId[g_humanPlayer];
        call<PlaySoundEffect>(g_zanAttributes[tribe].tribeSound().get(), kTribeSoundWord);
        S(137);
        pascal<API_SetCapture>(s.window().window().get());
        S(138);
        call<WaitForKeyOrClick>();
        S(139);
        pascal<API_ReleaseCapture>();
        S(140);
        call<PlaySoundEffect>(seg030_10E8_setup_cpp::kSoundStop, kSoundFlag);
    }

    S(141);
    call<GR_PortClose>(s.backdrop.addr);
    S(142);
    call<GR_PortClose>(s.picture.addr);
    S(143);
    if (opening) call<GR_DialogClose>(s.dialog.get());
    S(144);
    call<LoadAdvisors>();
}
