// The intro and the title menu: the skip test that pumps every queued
// message, the callbacks' looks at input on their ticks and the intro's jump
// to the title, and the whole sequence from the movie window to the choice
// made in the title menu, up to where the new game's set-up begins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "platform/headless/headless.h"
#include "platform/host/host.h"
#include "platform/vm/vm_xlat.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_draw.h"
#include "platform/w16/gdi/gdi_font.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/gdi/gdi_text.h"
#include "platform/w16/kernel/kernel_global.h"
#include "platform/w16/user/queue.h"
#include "tests/game/dialog_kit.h"
#include "tests/game/movie_kit.h"
#include "tests/game/newgame_kit.h"
#include "tests/game/shell_kit.h"

namespace intro_test_cpp {

using namespace gv;

class PumpTest : public ShellTest {};

TEST_F(PumpTest, EveryQueuedMessageIsTakenAndAKeyOrLeftPressIsReported) {
    const uint16_t first = add_window({10, 10, 110, 60});
    const uint16_t second = add_window({200, 10, 300, 60});
    constexpr uint16_t kKeyUp = 0x0101;
    constexpr uint16_t kRightDown = 0x0204;
    struct Case {
        std::vector<uint16_t> posted;
        int16_t pressed;
    };
    const std::vector<Case> cases = {
        {{}, 0},
        {{win16::WM_MOUSEMOVE, kKeyUp, win16::WM_USER}, 0},
        {{kRightDown, win16::WM_LBUTTONUP}, 0},
        {{win16::WM_KEYDOWN}, 1},
        {{win16::WM_MOUSEMOVE, win16::WM_LBUTTONDOWN, win16::WM_LBUTTONUP}, 1},
        {{win16::WM_USER, win16::WM_CHAR, win16::WM_KEYDOWN, win16::WM_MOUSEMOVE}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.posted.size());
        // Half of them to another window: every window's messages are taken.
        for (size_t i = 0; i < c.posted.size(); ++i)
            ASSERT_EQ(w16_queue_post(i % 2 ? second : first, c.posted[i], 0, 0), 0);
        cpu.ax = 0xA5A5;
        EXPECT_EQ(call_c(kSite, PumpMessagesCheckSkipInput), c.pressed);
        EXPECT_EQ(cpu.ax, uint16_t(c.pressed));
        const uint32_t msg = take(18);
        EXPECT_EQ(w16_PeekMessage(msg, 0, 0, 0, win16::PM_REMOVE), 0);
    }
}

// The frame cue: the second port's picture at the entry's rectangle on a
// black field of the window's size, in the window and in both ports, each
// port with its own copy of the picture's colour table.
class FrameCueTest : public MovieKit {};

TEST_F(FrameCueTest, ThePictureIsFramedAtTheRectangleInTheWindowAndBothPorts) {
    port_doubles();
    make_master_palette();
    constexpr int16_t kW = 512, kH = 320;
    const uint16_t hwnd = add_window({0, 0, kW, kH});
    const uint32_t port = window_port(hwnd);
    const uint32_t out = take(4);
    ASSERT_EQ(call_c(kSite, CreateSequencePlayer, port, int32_t{0}, int16_t{0}, script_block({}),
                     uint32_t{0}, out),
              0);
    const SequencePlayer player{mem_rd32(out)};
    const GrPort front = player.front();
    const GrPort back = player.back();
    // The picture in the second port: static colours 1 to 9 in bands.
    auto picture = [](int x, int y) { return uint8_t(1 + (x / 5 + y / 7) % 9); };
    std::vector<uint8_t> bits(size_t{kW} * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) bits[size_t(y * kW + x)] = picture(x, y);
    const uint32_t staged = new_block(uint32_t(bits.size()));
    for (int y = 0; y < kH; ++y)  // row by row: a row never straddles two tiles
        mem_write_bytes(hp_add(staged, y * kW), &bits[size_t(y * kW)], kW);
    ASSERT_EQ(w16_SetBitmapBits(back.bitmap(), uint32_t(bits.size()), staged),
              int32_t(bits.size()));
    // Each port's colour table, told apart by their cells.
    front.colorTable() = palette_block(256, [](int k) { return uint32_t(k); });
    back.colorTable() = palette_block(256, [](int k) { return uint32_t(0x10000 * k + 7); });
    const uint16_t old_front_table = front.colorTable();

    const KitRect r{100, 60, 300, 200};
    const uint32_t entry = new_block(MovieScriptEntry::kSize);
    const MovieScriptEntry e{entry};
    e.operation() = uint16_t(MovieOpKind::Cue);
    e.p1() = 3;
    e.rect().left() = r.left;
    e.rect().top() = r.top;
    e.rect().right() = r.right;
    e.rect().bottom() = r.bottom;
    call_c(kSite, IntroMovieCallback, player.addr, int32_t{7}, entry);

    // Black but for the picture's top left corner at the rectangle.
    auto framed = [&](int x, int y) {
        const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        return in ? picture(x - r.left, y - r.top) : uint8_t{0};
    };
    std::vector<uint8_t> want(bits.size());
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) want[size_t(y * kW + x)] = framed(x, y);
    int32_t w = 0, h = 0;
    EXPECT_TRUE(bitmap_pixels(front.bitmap(), &w, &h) == want);
    EXPECT_TRUE(bitmap_pixels(back.bitmap(), &w, &h) == want);
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) wrong += screen_at(x, y) != framed(x, y);
    EXPECT_EQ(wrong, 0);
    // The tables: the first port's replaced by a copy of the second's, the
    // second's by a copy of that.
    EXPECT_EQ(w16_GlobalSize(old_front_table), 0u);  // freed
    EXPECT_NE(front.colorTable().get(), back.colorTable().get());
    for (int k : {0, 1, 200, 255}) {
        EXPECT_EQ(cell_of(front.colorTable(), k), uint32_t(0x10000 * k + 7)) << k;
        EXPECT_EQ(cell_of(back.colorTable(), k), uint32_t(0x10000 * k + 7)) << k;
    }
}

// The caption cue: only without a palette, string 1 of list 137 centred in
// the movie's 512 x 320 (inset by 4 at the left and top) in red, over a dark
// red shadow one and two pixels right and two down.
TEST_F(FrameCueTest, TheCaptionIsDrawnCentredWithItsShadowOnlyWithoutAPalette) {
    port_doubles();
    make_master_palette();
    ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
    const uint16_t hwnd = add_window({0, 0, 512, 320});
    const uint32_t port = window_port(hwnd);
    const uint32_t player = new_block(SequencePlayer::kSize);
    SequencePlayer{player}.port() = port;
    const uint32_t entry = new_block(MovieScriptEntry::kSize);
    MovieScriptEntry{entry}.operation() = uint16_t(MovieOpKind::Cue);
    MovieScriptEntry{entry}.p1() = 4;
    for (int16_t no_palette : {0, 1}) {
        SCOPED_TRACE(no_palette);
        g_noPaletteDevice = no_palette;
        call_c(kSite, IntroMovieCallback, player, int32_t{7}, entry);
        // The pixels of each colour but the window's black, and their box.
        struct Box {
            int n = 0, left = 9999, top = 9999, right = -1, bottom = -1;
        };
        std::map<uint8_t, Box> seen;
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 512; ++x) {
                const uint8_t p = screen_at(x, y);
                if (p == screen_at(0, 0)) continue;
                Box &b = seen[p];
                ++b.n;
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1);
                b.bottom = std::max(b.bottom, y + 1);
            }
        if (no_palette == 0) {
            EXPECT_TRUE(seen.empty());
            continue;
        }
        ASSERT_EQ(seen.size(), 2u);
        // The text in the redder colour, the shadow in the darker one.
        auto red = [](uint8_t slot) { return (w16_phys_rgb(slot) >> 16) & 0xFF; };
        const bool first_is_text = red(seen.begin()->first) > red(seen.rbegin()->first);
        const Box text = first_is_text ? seen.begin()->second : seen.rbegin()->second;
        const Box shadow = first_is_text ? seen.rbegin()->second : seen.begin()->second;
        EXPECT_LE(std::abs((text.left + text.right) - (4 + 512)), 4);
        EXPECT_LE(std::abs((text.top + text.bottom) - (4 + 320)), 16);
        EXPECT_EQ(shadow.left, text.left + 1);
        EXPECT_EQ(shadow.right, text.right + 2);
        EXPECT_EQ(shadow.bottom, text.bottom + 2);
        // The text alone drawn again by hand where its own numbers put it:
        // x = 4 + (508 - width) / 2, y = 4 + (316 - height) / 2 in the font
        // of the moment; its ink lies exactly where the cue's red ink lay.
        const uint16_t dc = WindowPort{port}.dc();
        const uint32_t pascal = new_block(256);
        call_c(kSite, GetIndString, pascal, int16_t{137}, int16_t{1});
        const uint32_t caption = call_c(kSite, PtoCstr, pascal);
        int16_t length = 0;
        while (mem_rd8(fp_add(caption, uint16_t(length))) != 0) ++length;
        ASSERT_GT(length, 0);
        const uint16_t old_font = w16_SelectObject(dc, g_zanFonts[g_currentFontIndex]);
        const uint32_t metrics = new_block(32);
        ASSERT_NE(w16_GetTextMetrics(dc, metrics), 0);
        const int height = int16_t(mem_rd16(metrics));
        const int width = int16_t(w16_GetTextExtent(dc, caption, length) & 0xFFFF);
        const int16_t x = int16_t(4 + (512 - 4 - width) / 2);
        const int16_t y = int16_t(4 + (320 - 4 - height) / 2);
        const uint32_t all = new_block(8);
        mem_wr16(fp_add(all, 4), 512);
        mem_wr16(fp_add(all, 6), 320);
        w16_FillRect(dc, all, w16_GetStockObject(4));  // BLACK_BRUSH
        w16_SetBkMode(dc, win16::TRANSPARENT);
        w16_SetTextColor(dc, 0x0000FF);
        w16_TextOut(dc, x, y, caption, length);
        w16_SelectObject(dc, old_font);
        Box again;
        for (int py = 0; py < 320; ++py)
            for (int px = 0; px < 512; ++px) {
                if (screen_at(px, py) == screen_at(0, 0)) continue;
                again.left = std::min(again.left, px);
                again.top = std::min(again.top, py);
                again.right = std::max(again.right, px + 1);
                again.bottom = std::max(again.bottom, py + 1);
            }
        EXPECT_EQ(std::vector<int>({again.left, again.top, again.right, again.bottom}),
                  std::vector<int>({text.left, text.top, text.right, text.bottom}));
    }
}

// The whole sequence on the game's machine: the movie window and the title
// menu are real dialogs of the generator's templates, the intro is the
// generator's script played by the real player; after the title menu the
// customise dialog, the world's creation and the load dialog are the game's
// own, the hall of fame doubles, and the run stops where the set-up
// begins. Keys reach the menu when it opens.
class IntroTest : public DialogKit {
  protected:
    // The key queue's Up: the keypad's 8.
    static constexpr uint16_t kUp = '8';

    void SetUp() override {
        DialogKit::SetUp();
        // A case of a table starts afresh: the machine and what it saw.
        from_ = calls().size();
        keys.clear();
        typed.clear();
        arrived = true;
        loads.clear();
        customise.clear();
        customise_answer_due = false;
        generating = false;
        sound_calls = 0;
        generation_sounds.clear();
        menu_texts.clear();
        seeks.clear();
        prepare_dialogs();
        // The menu's controls, as the start-up registers them.
        ASSERT_EQ(call_c(kSite, RegisterRandomControlClasses, g_hInstance.get()), 1);
        ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
        watch(FR_ShutdownGame, {});
        // The hall of fame is the game's own: no file (an empty hall), shown
        // until the key the test gives once its wait has begun.
        if (game_is_standin("MakeFileSpec")) add_double("MakeFileSpec");
        if (game_is_standin("OpenFileSpec"))
            add_double("OpenFileSpec", [](const uint32_t *, int) { return 1u; });
        watch(FR_LoadHallOfFame, {});
        watch(
            FR_ShowHallOfFame, {2}, [this](const uint32_t *, int) { in_hall = true; },
            [this] { in_hall = false; });
        // The world is made by the game's own routine over a double of the
        // generator; the title menu's work ends where the new game's set-up
        // begins, and the run stops there (run_title_menu).
        watch(FR_BeginWorldCreation, {});
        add_new_game_doubles(world, [this](const char *name, NewGameDoubleFn fn) {
            add_double(name, std::move(fn));
        });
        // World generation's layer buffer and the screen port it writes its
        // font to, as the start-up makes them.
        g_lpScreenBuffer = call_c(kSite, NewPtr, kLayerBufferBytes);
        ASSERT_NE(g_lpScreenBuffer.get(), 0u);
        g_pScreenPort = block(kScreenPortBytes);
        watch(FR_RunNewGameSetup, {}, [](const uint32_t *, int) { throw SetupReached{}; });
        // The customise dialog is the game's own: once it is shown (its
        // cursor selected) the player accepts (Return: the default button)
        // or cancels (Escape).
        watch(FR_CustomizeWorldDialog, {4});
        // The load dialog is the game's own: a saved game made by the game's
        // saver is there to choose, and the player chooses it (a planned 0)
        // or cancels (anything else).
        g_humanPlayer = 1;
        save_spec = block(FileSpec::kSize);
        ASSERT_EQ(call_c(kSite, MakeFileSpec, text(kSaveName), save_spec), 0);
        ASSERT_EQ(call_c(kSite, ZanSaveGame, save_spec), 1);
        watch(FR_LoadGameFromFileDialog, {2}, [this](const uint32_t *, int) {
            if (loads.empty() || take_front(loads) == 0) headless_push_file_choice(kSaveName);
        });
        watch(FR_ZanLoadGame, {4});
        // Once the customise dialog is open, its answer is due.
        watch(
            FR_GR_DialogOpen, {2, 2, 4},
            [this](const uint32_t *a, int) {
                // The hall of fame opens a dialog of the same template.
                if (a[0] == kMovieTemplate && !in_hall) movie_port_out = a[2];
                if (a[0] == kCustomizeTemplate) customise_port_out = a[2];
                opening = a[0];
            },
            [this] { customise_answer_due = opening == kCustomizeTemplate; });
        watch(FR_GR_DialogClose, {4});
        watch(FR_CreateSequencePlayer, {4, 4, 2, 4, 4, 4});
        watch(FR_DestroySequencePlayer, {4});
        watch(FR_SeekSequence, {4, 4}, [this](const uint32_t *a, int) {
            seeks.push_back({int32_t(a[1]), SequencePlayer{a[0]}.tick().get()});
        });
        // The customise dialog selects its cursor once it is shown: the
        // player's key goes to it then.
        watch(FR_SetGameCursor, {2}, [this](const uint32_t *a, int) {
            if (!customise_answer_due || a[0] != kCustomizeCursor) return;
            customise_answer_due = false;
            const uint16_t key =
                customise.empty() || take_front(customise) == 0 ? kVkReturn : kVkEscape;
            const uint16_t dialog = WindowPort{mem_rd32(customise_port_out)}.window();
            w16_queue_post_key(dialog, kWmKeyDown, key, 0, key == kVkReturn ? 13 : 27);
        });
        watch(FR_SkipSequenceToEnd, {4});
        watch(FR_LoadGameSpriteSheet, {},
              [this](const uint32_t *, int) { movie_at_sheet = g_currentMovie; });
        // World generation's own sounds are told apart.
        watch(
            FR_GenerateWorldMap, {2}, [this](const uint32_t *, int) { generating = true; },
            [this] { generating = false; });
        watch(FR_PlaySoundEffect, {2, 2}, [this](const uint32_t *, int) {
            if (generating) generation_sounds.insert(sound_calls);
            ++sound_calls;
        });
        watch(FR_FlushInputEvents, {}, {}, [this] {
            if (in_hall) w16_queue_post(0, win16::WM_CHAR, ' ', 0);
        });
        // At each menu its planned keys arrive in the game's key queue, as
        // the keyboard reader (not translated yet) would put them there.
        watch(FR_MenuZ, {4, 4, 2, 2, 2, 2, 4}, [this](const uint32_t *a, int) {
            menu_texts.push_back(read_text(a[1]));
            movie_top = WindowPort{movie_port()}.rect().top();
            movie_window = WindowPort{movie_port()}.window();
            opened_port = movie_port();
            movie_at_menu = g_currentMovie;
            ASSERT_FALSE(keys.empty());
            typed = take_front(keys);
            arrived = false;
        });
        // The planned keys go into the game's own key queue at the menu's
        // first pass of the keyboard pump.
        watch(FR_ProcessKeyboardMessage, {4}, [this](const uint32_t *, int) {
            if (arrived) return;
            for (uint16_t k : typed) {
                g_keyQueue[g_keyQueueCount] = static_cast<int16_t>(k);
                g_keyQueueCount += 1;
            }
            typed.clear();
            arrived = true;
        });
    }
    // The key of a title menu choice: its first letter.
    static uint16_t letter_of(int choice) {
        const std::vector<std::string> &choices = facts().strs("intro.title_choices");
        return uint16_t(std::tolower(choices[size_t(choice)][0]));
    }
    template <typename T>
    static T take_front(std::vector<T> &v) {
        T t = v.front();
        v.erase(v.begin());
        return t;
    }
    // The movie window's port while it is open.
    uint32_t movie_port() const { return mem_rd32(movie_port_out); }
    // The calls of this case (of the table's case), of one name.
    std::vector<GameCall> calls_of(const std::string &name) const {
        std::vector<GameCall> v;
        for (size_t i = from_; i < calls().size(); ++i)
            if (calls()[i].name == name) v.push_back(calls()[i]);
        return v;
    }
    // Where in this case's calls the n-th call of a name counted from the
    // last (n = 1: the last) lies; -1 when there is none.
    long last_of(const std::string &name, int n) const {
        for (size_t i = calls().size(); i-- > from_;)
            if (calls()[i].name == name && --n == 0) return long(i - from_);
        return -1;
    }
    // The names of the stages after the title menu, in order.
    std::vector<std::string> stages() const {
        static const std::set<std::string> kStages = {
            "LoadHallOfFame",       "ShowHallOfFame",
            "CustomizeWorldDialog", "LoadGameFromFileDialog",
            "BeginWorldCreation",   "RunNewGameSetup",
            "ShutdownGame",         "MenuZ"};
        std::vector<std::string> v;
        for (size_t i = from_; i < calls().size(); ++i)
            if (kStages.count(calls()[i].name)) v.push_back(calls()[i].name);
        return v;
    }

    static constexpr uint32_t kMovieTemplate = 148;
    static constexpr uint32_t kCustomizeTemplate = 143;
    static constexpr uint32_t kCustomizeCursor = 129;
    static constexpr uint16_t kVkReturn = 0x0D;
    static constexpr uint16_t kVkEscape = 0x1B;
    static constexpr uint16_t kWmKeyDown = 0x0100;
    // Where the new game's set-up begins the run stops.
    struct SetupReached {};
    void run_title_menu() {
        try {
            call_c(kSite, RunIntroAndTitleMenu);
        } catch (const SetupReached &) {
        }
    }
    static constexpr uint32_t kLayerBufferBytes = 64000;
    static constexpr uint32_t kScreenPortBytes = 64;
    NewGameWorld world;
    bool generating = false;
    bool in_hall = false;
    int sound_calls = 0;
    std::set<int> generation_sounds;
    bool customise_answer_due = false;
    uint32_t customise_port_out = 0;
    uint32_t opening = 0;
    // The characters typed at each menu, the load and customise dialogs'
    // results in turn.
    std::vector<std::vector<uint16_t>> keys;
    std::vector<uint16_t> typed;
    bool arrived = true;
    std::vector<uint32_t> loads;
    std::vector<uint32_t> customise;
    static constexpr const char *kSaveName = "TITLE.SAV";
    uint32_t save_spec = 0;
    uint32_t movie_port_out = 0;
    size_t from_ = 0;
    // The player the heartbeat advances while the sheet loads and at the menu.
    uint32_t movie_at_sheet = 1;
    uint32_t movie_at_menu = 0;
    // The movie window's port, its window and top, as the menus saw them.
    uint32_t opened_port = 0;
    uint16_t movie_window = 0;
    int16_t movie_top = 0;
    std::vector<std::string> menu_texts;
    struct Seek {
        int32_t to;
        int32_t at;  // the player's tick when asked
        bool operator==(const Seek &) const = default;
    };
    std::vector<Seek> seeks;
};

TEST_F(IntroTest, TheTitleMenuComesBackUntilAGameToPlayIsChosen) {
    struct Case {
        const char *what;
        std::vector<int> choices;  // typed at each menu
        std::vector<uint32_t> loads, customise;
        bool monochrome;
        int16_t chosen;
        std::vector<std::string> stages;
    };
    const std::vector<Case> cases = {
        {"a game loaded", {1}, {0}, {}, false, 1, {"MenuZ", "LoadGameFromFileDialog"}},
        {"nothing loaded, then a load",
         {1, 1},
         {0xFFFF, 0},
         {},
         false,
         1,
         {"MenuZ", "LoadGameFromFileDialog", "MenuZ", "LoadGameFromFileDialog"}},
        {"customising cancelled, then the Earth",
         {3, 2},
         {},
         {1},
         false,
         2,
         {"MenuZ", "CustomizeWorldDialog", "MenuZ", "BeginWorldCreation", "RunNewGameSetup"}},
        {"the hall of fame, then a customised world",
         {4, 3},
         {},
         {0},
         false,
         3,
         {"MenuZ", "LoadHallOfFame", "ShowHallOfFame", "MenuZ", "CustomizeWorldDialog",
          "BeginWorldCreation", "RunNewGameSetup"}},
        {"a random world on a monochrome display",
         {0},
         {},
         {},
         true,
         0,
         {"MenuZ", "BeginWorldCreation", "RunNewGameSetup"}},
    };
    const std::string title = facts().str("intro.title");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        g_monochromeMode = c.monochrome ? 1 : 0;
        for (int choice : c.choices) keys.push_back({letter_of(choice), '\r'});
        loads = c.loads;
        customise = c.customise;
        run_title_menu();

        EXPECT_EQ(g_mainMenuChoice.get(), c.chosen);
        EXPECT_EQ(stages(), c.stages);
        EXPECT_TRUE(keys.empty());
        // Every menu shows the title text again.
        ASSERT_EQ(menu_texts.size(), c.choices.size());
        for (const std::string &t : menu_texts) EXPECT_EQ(t.substr(0, title.size()), title);
        // The menu below the movie window's top, in byte 9 of the colours.
        for (const GameCall &m : calls_of("MenuZ")) {
            EXPECT_EQ(m.args[1], g_messageText.addr);
            EXPECT_EQ(m.args[2], 0u);
            EXPECT_EQ(int16_t(m.args[3]), movie_top + (c.monochrome ? 10 : 180));
            EXPECT_EQ(int64_t(m.args[4]), facts().num("intro.menu_colour"));
            EXPECT_EQ(m.args[5], 1u);
            EXPECT_EQ(m.args[6], 0u);
        }
        for (const GameCall &l : calls_of("LoadGameFromFileDialog"))
            EXPECT_EQ(l.args[0], movie_window);
        // The saved game chosen is loaded, a cancelled choice loads nothing.
        EXPECT_EQ(calls_of("ZanLoadGame").size(),
                  size_t(std::count(c.loads.begin(), c.loads.end(), 0u)));
        for (const GameCall &w : calls_of("CustomizeWorldDialog"))
            EXPECT_EQ(w.args[0], g_worldParams.addr);
        for (const GameCall &h : calls_of("ShowHallOfFame")) EXPECT_EQ(h.args[0], 0xFFFFu);
        // The intro's player, then for a new game the birth movie's from
        // tick 1000 (the empty script in monochrome) after the input is
        // thrown away; each player destroyed, the movie window closed.
        const std::vector<GameCall> players = calls_of("CreateSequencePlayer");
        const bool birth = c.chosen != 1;
        ASSERT_EQ(players.size(), birth ? 2u : 1u);
        EXPECT_EQ(players[0].args[0], opened_port);
        EXPECT_EQ(players[0].args[3], g_introMovieScript.addr);
        EXPECT_EQ(players[0].args[4], FR_IntroMovieCallback.address);
        // The sheet is read with no movie for the heartbeat, the menu waits
        // with the intro's.
        EXPECT_EQ(calls_of("LoadGameSpriteSheet").size(), 1u);
        EXPECT_EQ(movie_at_sheet, 0u);
        const std::vector<GameCall> skipped = calls_of("SkipSequenceToEnd");  // the intro's
        ASSERT_FALSE(skipped.empty());
        EXPECT_EQ(movie_at_menu, skipped.back().args[0]);
        if (birth) {
            EXPECT_EQ(players[1].args[3],
                      c.monochrome ? g_emptyMovieScript.addr : g_birthMovieScript.addr);
            EXPECT_EQ(players[1].args[4], FR_BirthMovieCallback.address);
            // Input is thrown away between the two movies (the menu box
            // throws it away too, at each menu).
            EXPECT_LT(last_of("DestroySequencePlayer", 2), last_of("FlushInputEvents", 1));
            EXPECT_LT(last_of("FlushInputEvents", 1), last_of("CreateSequencePlayer", 1));
            ASSERT_FALSE(seeks.empty());
            EXPECT_EQ(seeks.back().to, 1000);
        }
        EXPECT_EQ(calls_of("DestroySequencePlayer").size(), players.size());
        const std::vector<GameCall> closed = calls_of("GR_DialogClose");
        ASSERT_FALSE(closed.empty());
        EXPECT_EQ(closed.back().args[0], opened_port);
        // The intro ends right after the menu: sought past its end.
        EXPECT_EQ(seeks.front().to, 100000);
        EXPECT_EQ(g_currentMovie.get(), 0u);
        // Sound 3 with the intro, stopped after each menu and each movie.
        std::vector<GameCall> sounds;
        int ordinal = 0;
        for (const GameCall &s : calls_of("PlaySoundEffect"))
            if (!generation_sounds.count(ordinal++)) sounds.push_back(s);
        ASSERT_FALSE(sounds.empty());
        EXPECT_EQ(sounds.front().args[0], 3u);
        for (size_t i = 1; i < sounds.size(); ++i) EXPECT_EQ(sounds[i].args[0], 1u);
        // The world's creation stops it once more before the set-up.
        EXPECT_EQ(sounds.size(), 1 + c.choices.size() + 1 + (birth ? 2 : 0));
    }
}

// When memory runs short for the birth movie's player, the world is still
// created and the new game set up, without the movie (the game went on with
// a player it never got).
TEST_F(IntroTest, WithoutMemoryForTheBirthMovieTheNewGameIsStillMade) {
    keys.push_back({letter_of(2), '\r'});
    // Once the intro's player is gone, the input thrown away before the
    // birth movie finds the global heap full.
    // The memory comes back before the world is made.
    std::vector<uint16_t> taken;
    watch(FR_FlushInputEvents, {}, [&](const uint32_t *, int) {
        if (g_currentMovie != 0 || calls_of("DestroySequencePlayer").empty()) return;
        for (uint32_t bytes : {0x10000u, 16u})
            for (uint16_t h; (h = w16_GlobalAlloc(kGmemMoveableZeroInit, bytes)) != 0;)
                taken.push_back(h);
    });
    watch(FR_BeginWorldCreation, {}, [&](const uint32_t *, int) {
        for (uint16_t h : taken) w16_GlobalFree(h);
        taken.clear();
    });
    run_title_menu();
    EXPECT_EQ(g_mainMenuChoice.get(), 2);
    EXPECT_EQ(stages(),
              (std::vector<std::string>{"MenuZ", "BeginWorldCreation", "RunNewGameSetup"}));
    EXPECT_EQ(calls_of("CreateSequencePlayer").size(), 2u);
    EXPECT_EQ(calls_of("DestroySequencePlayer").size(), 1u);  // the intro's only
    EXPECT_EQ(seeks.size(), 1u);                              // the intro's end, no birth seek
    EXPECT_EQ(calls_of("GR_DialogClose").back().args[0], opened_port);
}

// When memory runs short for the intro's own player the program stops with
// that named, before any movie step or title menu (the game played on with
// a player it never got).
TEST_F(IntroTest, WithoutMemoryForTheIntrosPlayerTheProgramStopsNamingIt) {
    watch(FR_CreateSequencePlayer, {4, 4, 2, 4, 4, 4}, [](const uint32_t *, int) {
        while (w16_GlobalAlloc(kGmemMoveableZeroInit, 0x10000) != 0) {
        }
        while (w16_GlobalAlloc(kGmemMoveableZeroInit, 16) != 0) {
        }
    });
    const HostStopped s = EXPECT_FAULT(call_c(kSite, RunIntroAndTitleMenu), 8);
    EXPECT_NE(s.text.find("no memory for the intro's movie player"), std::string::npos) << s.text;
    EXPECT_TRUE(stages().empty());
    EXPECT_TRUE(calls_of("PlaySoundEffect").empty());
    EXPECT_EQ(g_currentMovie.get(), 0u);
}

TEST_F(IntroTest, QuitClosesTheWindowAndThePlayerBeforeTheShutDown) {
    keys.push_back({kUp, '\r'});  // from the first choice up to the last
    EXPECT_EXIT_STATUS(call_c(kSite, RunIntroAndTitleMenu), 0);
    EXPECT_EQ(g_mainMenuChoice.get(), 5);
    const std::vector<std::string> names = call_names();
    const auto shut = std::find(names.begin(), names.end(), "ShutdownGame");
    ASSERT_NE(shut, names.end());
    std::vector<std::string> before(names.begin(), shut);
    const auto last = [&](const std::string &n) {
        return std::find(before.rbegin(), before.rend(), n);
    };
    EXPECT_LT(last("DestroySequencePlayer") - before.rbegin(),
              last("GR_DialogClose") - before.rbegin());
    EXPECT_EQ(calls_of("GR_DialogClose").back().args[0], opened_port);
    EXPECT_EQ(stages(), (std::vector<std::string>{"MenuZ", "ShutdownGame"}));
}

TEST_F(IntroTest, AKeyDuringTheIntroJumpsToTheTitleAtTick1164) {
    struct Case {
        const char *what;
        int32_t key_at;  // the player's tick from which a key waits; -1 none
        bool jumps;
    };
    const Case cases[] = {
        {"no key", -1, false},
        {"a key before the intro: seen at tick 0, taken at tick 141", 0, true},
        {"a key at tick 600", 600, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        keys.push_back({letter_of(1), '\r'});
        loads = {0};
        bool posted = false;
        int32_t posted_at = -1;
        watch(FR_PumpMessagesCheckSkipInput, {}, [&](const uint32_t *, int) {
            if (posted || c.key_at < 0 || g_currentMovie == 0) return;
            const int32_t t = SequencePlayer{g_currentMovie}.tick();
            if (t < c.key_at) return;
            posted = true;
            posted_at = t;
            ASSERT_EQ(w16_queue_post(WindowPort{movie_port()}.window(), win16::WM_KEYDOWN, 'A', 0),
                      0);
        });
        call_c(kSite, RunIntroAndTitleMenu);
        std::vector<Seek> jumps;
        for (const Seek &s : seeks)
            if (s.to == 1164) jumps.push_back(s);
        if (!c.jumps) {
            EXPECT_TRUE(jumps.empty());
            continue;
        }
        ASSERT_EQ(jumps.size(), 1u);
        // Seen at the check, taken from tick 141 on, within a step.
        EXPECT_GE(jumps[0].at, std::max<int32_t>(posted_at, 141));
        EXPECT_LE(jumps[0].at, std::max<int32_t>(posted_at, 141) + 20);
        const std::vector<GameCall> cursors = calls_of("SetGameCursor");
        EXPECT_NE(std::find(cursors.begin(), cursors.end(), GameCall{"SetGameCursor", {132}}),
                  cursors.end());
        // The title menu came all the same.
        EXPECT_EQ(stages(), (std::vector<std::string>{"MenuZ", "LoadGameFromFileDialog"}));
    }
}

// The intro's callback on its own: after a skip, the player at a tick of
// the skip window is sought to the title; before it nothing happens yet,
// after it nothing at all.
TEST_F(IntroTest, ASkipSeeksToTheTitleOnlyFromInsideTheSkipWindow) {
    const uint32_t player = block(SequencePlayer::kSize);
    const struct {
        int16_t skip;
        int32_t tick;
        bool seeks;
    } cases[] = {{1, 140, false}, {1, 141, true},   {1, 700, true},
                 {1, 1163, true}, {1, 1164, false}, {0, 700, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tick);
        seeks.clear();
        g_movieSkipRequested = c.skip;
        SequencePlayer{player}.tick() = c.tick;
        call_c(kSite, IntroMovieCallback, player, int32_t{7}, uint32_t{0});  // not a look at input
        const std::vector<Seek> want =
            c.seeks ? std::vector<Seek>{{1164, c.tick}} : std::vector<Seek>{};
        EXPECT_EQ(seeks, want);
    }
}

TEST_F(IntroTest, TheCallbacksLookAtInputOnlyOnTheirTicks) {
    const uint32_t player = block(SequencePlayer::kSize);
    struct Case {
        bool birth;
        int32_t tick;
        bool looks;
    };
    const Case cases[] = {{false, 0, true},  {false, 40, true}, {false, 30, false},
                          {false, 1, false}, {true, 30, true},  {true, 60, true},
                          {true, 20, false}, {true, 45, false}};
    const uint32_t out = block(4);
    ASSERT_EQ(call_c(kSite, GR_DialogOpen, int16_t{148}, int16_t{65}, out), 0);
    const uint16_t window = WindowPort{mem_rd32(out)}.window();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.birth ? "birth " : "intro ") + std::to_string(c.tick));
        g_movieSkipRequested = 0;
        SequencePlayer{player}.tick() = 2000;  // past the skip window
        const size_t cursors = calls_of("SetGameCursor").size();
        ASSERT_EQ(w16_queue_post(window, win16::WM_KEYDOWN, 'A', 0), 0);
        if (c.birth)
            call_c(kSite, BirthMovieCallback, player, c.tick, uint32_t{0});
        else
            call_c(kSite, IntroMovieCallback, player, c.tick, uint32_t{0});
        EXPECT_EQ(g_movieSkipRequested.get(), c.looks ? 1 : 0);
        const std::vector<GameCall> now = calls_of("SetGameCursor");
        EXPECT_EQ(now.size(), cursors + (c.looks ? 1 : 0));
        if (c.looks) {
            EXPECT_EQ(now.back().args[0], 132u);
        }
        // A key not looked at stays queued for the next look.
        const uint32_t msg = block(18);
        EXPECT_EQ(
            w16_PeekMessage(msg, 0, win16::WM_KEYDOWN, win16::WM_KEYDOWN, win16::PM_REMOVE) != 0,
            !c.looks);
    }
}

}  // namespace intro_test_cpp
