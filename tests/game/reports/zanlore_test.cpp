// The Zanlore lists and dialogs and the destroyed-nation ending: the terrain
// picture cells, the entry page's modal wait (Return acts as OK), the
// section lists and their bookkeeping, the
// find-city list (seen cities only, the lower slot of two names), the timed
// wait that a click or key ends, and the destroyed-nation scene's lines.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_wnd.h"
#include "tests/fixtures/resource_content.h"
#include "tests/fixtures/rsc_writer.h"
#include "tests/game/dialog_kit.h"
#include "tests/game/map/side_windows_env.h"
#include "tests/game/reports/report_kit.h"

using namespace gv;

namespace zanlore_test_cpp {

// Serves as the player index into the per-player tables and as the bit number in a square's
// visibility mask, so a square seen by this player holds 1 << 1, which is 2.
constexpr int16_t kHuman = 1;
// Passed as the window handle when a posted message should go to whichever window has the focus,
// such as the list inside the dialog, instead of to a named window.
constexpr uint16_t kQueueHwndFocus = 0;

class ZanloreTest : public ReportKit {
  protected:
    // The base set-up has to run first, since the game state written here and the dialog class
    // registered here build on the environment it prepares.
    void SetUp() override {
        ReportKit::SetUp();
        g_humanPlayer = kHuman;
        DialogKit::make_master_palette();
        DialogKit::register_dialog_class();
    }
    // The messages posted once the dialog has opened, to the dialog (or to
    // the focus when to_focus).
    struct Post {
        bool to_focus;
        uint16_t message;
        uint16_t wparam;
        uint32_t lparam;
    };
    // Posts the messages when the list dialog frames its list.
    void post_when_listed(const std::vector<Post> &posts) {
        // The dialog window does not exist when a test calls this, so its handle is found in two
        // steps. The open call tells where the port pointer will be stored, and that address is
        // followed later, when the list is framed and the pointer has been filled in.
        watch(FR_GR_DialogOpen, {2, 2, 4},
              [this](const uint32_t *args, int) { port_out_ = args[2]; });
        // The posts are captured by value because the callback runs long after this function has
        // returned, when a list built in the caller's argument is already gone.
        watch(FR_QdFrameRect, {4}, [this, posts](const uint32_t *, int) {
            const uint16_t dialog = WindowPort{mem_rd32(port_out_)}.window();
            for (const Post &p : posts)
                w16_queue_post_key(p.to_focus ? kQueueHwndFocus : dialog, p.message, p.wparam,
                                   p.lparam, 0);
        });
    }
    // The number of strings of a list before its first empty one.
    static int list_size(int list) {
        // Ends only if list_entry gives an empty string past the last entry. The result is also
        // the index of that first empty entry, so a list with entries 0 to 11 gives 12.
        int n = 0;
        while (!list_entry(list, n).empty()) ++n;
        return n;
    }
    // Address of the variable that receives the dialog's port, not the port itself. It is 0 until
    // a dialog opens, and a later dialog overwrites it.
    uint32_t port_out_ = 0;
};

TEST_F(ZanloreTest, ATerrainTakesTheFirstCellThatShowsItOrNone) {
    const std::vector<int64_t> order = facts().nums("pedia.terrain_pic_order");
    // Starts at -1 so that a number outside the terrains is tried too.
    for (int16_t t = -1; t < 24; ++t) {
        int16_t want = -1;
        // The search stops at the first match because a terrain may stand in several cells. With
        // an order of 2, 5, 2, terrain 2 gives cell 0, terrain 5 gives cell 1, and terrain 7 gives
        // -1.
        for (size_t s = 0; s < order.size(); ++s)
            if (order[s] == t) {
                want = static_cast<int16_t>(s);
                break;
            }
        EXPECT_EQ(call_c(kSite, GetPediaTerrainPictureSlot, t), want) << t;
    }
}

TEST_F(ZanloreTest, ThePageWaitsForOkReturnOrCancelAndPutsItsProcedureBack) {
    const uint32_t port = DialogKit::block(4);
    ASSERT_EQ(call_c(kSite, GR_DialogOpen, int16_t{130}, int16_t{97}, port), 0);
    const uint16_t dialog = WindowPort{mem_rd32(port)}.window();
    // Read before the first wait as the reference value. The wait must leave this same procedure
    // in the window however it ends, or later messages would go to the wrong handler.
    const uint32_t proc = static_cast<uint32_t>(w16_wnd_get_long(dialog, win16::GWL_WNDPROC));
    const uint32_t result = DialogKit::block(2);
    struct Case {
        const char *what;
        std::vector<Post> posts;
        int16_t want;
    };
    const Case cases[] = {
        {"Return", {{false, win16::WM_CHAR, 13, 0}}, 101},
        {"OK", {{false, win16::WM_COMMAND, 101, 0}}, 101},
        {"Cancel", {{false, win16::WM_COMMAND, 102, 0}}, 102},
        {"another key, then Cancel",
         {{false, win16::WM_CHAR, 'x', 0}, {false, win16::WM_COMMAND, 102, 0}},
         102},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The messages are queued before the call because the wait does not return until one of
        // them ends it.
        for (const Post &p : c.posts) w16_queue_post(dialog, p.message, p.wparam, p.lparam);
        // Cleared before each run so that a 101 left by the previous case cannot pass for this
        // one's answer.
        mem_wr16(result, 0);
        EXPECT_EQ(call_c(kSite, RunPediaModalLoop, mem_rd32(port), result), 1);
        EXPECT_EQ(static_cast<int16_t>(mem_rd16(result)), c.want);
        EXPECT_EQ(static_cast<uint32_t>(w16_wnd_get_long(dialog, win16::GWL_WNDPROC)), proc);
    }
    // A left press and release on the page are noted in the game's mouse
    // words; the press clears the page's click flag.
    g_pediaClickFlag = 1;
    // The position is packed with y in the high word and x in the low word, so 0x00090007 is x 7,
    // y 9. A press does not end the wait, which is why a Cancel is queued behind it.
    w16_queue_post(dialog, win16::WM_LBUTTONDOWN, 1, 0x0009'0007);
    w16_queue_post(dialog, win16::WM_COMMAND, 102, 0);
    call_c(kSite, RunPediaModalLoop, mem_rd32(port), result);
    EXPECT_EQ(g_mouseX, 7);
    EXPECT_EQ(g_mouseY, 9);
    EXPECT_EQ(g_mouseHwnd, dialog);
    EXPECT_EQ(g_mouseButtonDown, 1);
    EXPECT_EQ(g_mouseAnyButtonDown, 1);
    EXPECT_EQ(g_pediaClickFlag, 0);
    // The release carries its own position, x 3 and y 4, which must replace that of the press, and
    // both button words must fall back to 0.
    w16_queue_post(dialog, win16::WM_LBUTTONUP, 0, 0x0004'0003);
    w16_queue_post(dialog, win16::WM_COMMAND, 101, 0);
    call_c(kSite, RunPediaModalLoop, mem_rd32(port), result);
    EXPECT_EQ(g_mouseX, 3);
    EXPECT_EQ(g_mouseY, 4);
    EXPECT_EQ(g_mouseButtonDown, 0);
    EXPECT_EQ(g_mouseAnyButtonDown, 0);
    call_c(kSite, GR_DialogClose, mem_rd32(port));
}

TEST_F(ZanloreTest, SectionListsLoadTheirRangesAndRecordWhereEachSectionEnds) {
    struct Listed {
        int16_t templ, style, count;
        std::vector<std::string> names;
        uint32_t callback;
    };
    std::vector<Listed> listed;
    // The numbers are the argument sizes in bytes. Argument 2 is the name count, argument 3 the
    // address of a table of 4-byte string pointers, and argument 6 the selection callback. The
    // strings are copied during the call, so the later checks do not depend on the game's buffers.
    watch(FR_RunListBoxDialog, {2, 2, 2, 4, 2, 4, 4}, [&](const uint32_t *a, int) {
        Listed l{static_cast<int16_t>(a[0]),
                 static_cast<int16_t>(a[1]),
                 static_cast<int16_t>(a[2]),
                 {},
                 a[6]};
        for (int i = 0; i < l.count; ++i) l.names.push_back(c_text(mem_rd32(a[3] + 4 * i)));
        listed.push_back(l);
    });
    // Character 27 is Escape. It closes each list dialog, without which ShowZanloreSection would
    // keep waiting for the player.
    post_when_listed({{false, win16::WM_CHAR, 27, 0}});

    // The names each section lists: advances 1 to 67, improvements from 2.
    const std::vector<std::pair<int, int>> ranges = {
        {130, 67}, {131, list_size(131)}, {132, list_size(132)}, {133, 12}, {134, list_size(134)}};
    std::vector<std::vector<std::string>> section_names;
    for (size_t s = 0; s < ranges.size(); ++s) {
        std::vector<std::string> v;
        // Entry n holds the item numbered n + 1. The second list starts at entry 1 to leave out
        // its first improvement, while the 67 advances are entries 0 to 66.
        const int first = s == 1 ? 1 : 0;
        for (int n = first; n < ranges[s].second; ++n) v.push_back(list_entry(ranges[s].first, n));
        section_names.push_back(v);
    }

    call_c(kSite, ShowZanloreSection, int16_t{0});
    ASSERT_EQ(listed.size(), 1u);
    std::vector<std::string> all;
    // Running total of names, so each recorded end is one past the section's last row. The first
    // section ends at 67, which makes row 67 the first row of the second.
    int16_t end = 0;
    for (int s = 0; s < 5; ++s) {
        all.insert(all.end(), section_names[s].begin(), section_names[s].end());
        end = static_cast<int16_t>(end + section_names[s].size());
        EXPECT_EQ(g_pediaSectionIds[s], s + 1) << s;
        EXPECT_EQ(g_pediaSectionEnds[s], end) << s;
    }
    // The whole catalogue has to stay below the 250-name limit here, or the full comparison that
    // follows would fail on a cut list.
    EXPECT_LT(all.size(), 250u);
    EXPECT_EQ(listed[0].names, all);
    EXPECT_EQ(listed[0].templ, 130);
    EXPECT_EQ(listed[0].style, 130);
    EXPECT_EQ(listed[0].callback, FR_OnZanloreListSelect.address);
    EXPECT_EQ(g_pediaEntryCount, static_cast<int16_t>(all.size()));

    // One section: its own names, its number as the kind.
    for (int16_t section = 1; section <= 5; ++section) {
        SCOPED_TRACE(section);
        listed.clear();
        call_c(kSite, ShowZanloreSection, section);
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].names, section_names[section - 1]);
        // A section shown alone is recorded in slot 0 whatever its number, so section 4 puts 4 in
        // the first id and its own length in the first end.
        EXPECT_EQ(g_pediaSectionIds[0], section);
        EXPECT_EQ(g_pediaSectionEnds[0], static_cast<int16_t>(section_names[section - 1].size()));
    }
    // Another number loads nothing.
    listed.clear();
    // The dialog still opens for an unknown section, with a count of 0, so the callers get a list
    // they can close and not an early return.
    call_c(kSite, ShowZanloreSection, int16_t{9});
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(listed[0].names.empty());
}

// A concepts list longer than the section lists hold, in a resource file
// opened after the game's: a list keeps 250 names at most, however long each
// section's list is.
TEST_F(ZanloreTest, SectionListsStopAtTwoHundredFiftyNames) {
    std::vector<int16_t> counts;
    watch(FR_RunListBoxDialog, {2, 2, 2, 4, 2, 4, 4},
          [&](const uint32_t *a, int) { counts.push_back(static_cast<int16_t>(a[2])); });
    post_when_listed({{false, win16::WM_CHAR, 27, 0}});
    // An ASSERT inside this lambda returns from the lambda alone, not from the test. The check on
    // entry 299 after the call is what stops the test if the file was not written or opened.
    auto open_concepts = [&](const std::string &file, size_t n) {
        std::vector<std::string> names;
        for (size_t i = 0; i < n; ++i) names.push_back("Concept " + std::to_string(i));
        // The list takes number 134, the same as the game's own concepts, so that a lookup finds
        // this one once the file is open.
        const std::vector<uint8_t> bytes =
            rsc_file({{kStrListType, 134, "", rsc_string_list(names)}});
        std::ofstream out(data_dir + "/" + file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Closed before the game opens the file, so the buffered bytes are on disk. The stream
        // state is tested afterwards to catch a failed write or close.
        out.close();
        ASSERT_TRUE(static_cast<bool>(out));
        ASSERT_EQ(call_c(kSite, OpenResFile, DialogKit::text(file)), 0);
    };
    // 300 short concepts: the section alone lists 250 of them, all five
    // sections 250 names in all.
    open_concepts("MANY.RSC", 300);
    // Shows both that the new list is found in place of the game's and that it really holds 300
    // entries, without which the limit would not be reached.
    ASSERT_EQ(list_entry(134, 299), "Concept 299");
    call_c(kSite, ShowZanloreSection, int16_t{5});
    call_c(kSite, ShowZanloreSection, int16_t{0});
    EXPECT_EQ(counts, (std::vector<int16_t>{250, 250}));
    // The recorded end is cut along with the list. It stays at 250 and does not count the concepts
    // that were dropped, so it never points past the last row.
    EXPECT_EQ(g_pediaSectionEnds[4], 250);
}

class FindCityTest : public ZanloreTest {
  protected:
    void SetUp() override {
        ZanloreTest::SetUp();
        // The map windows the chosen city is centred in, hidden.
        open_hidden_map_windows();
        if (game_is_standin("DrawMiniPalace")) add_double("DrawMiniPalace");
        // Status 0xFF marks a city slot as empty. All 128 slots are emptied so that the list holds
        // just the cities a test adds.
        for (int16_t c = 0; c < 128; ++c) g_cities[c].status() = 0xFF;
        for (int x = 0; x < 80; ++x)
            for (int y = 0; y < 50; ++y) g_tileVisibility[x][y] = 0;
    }
    // Fills one slot and marks it used with status 0. The name is stored in the table of city
    // names under name_index, so two cities with different indexes can still carry the same text.
    void city(int16_t slot, uint8_t name_index, const std::string &name, uint8_t x, uint8_t y,
              bool seen) {
        g_cities[slot].status() = 0;
        g_cities[slot].x() = x;
        g_cities[slot].y() = y;
        g_cities[slot].nameIndex() = name_index;
        // The extra byte copies the terminating zero, which keeps the tail of a longer earlier
        // name from showing.
        mem_write_bytes(g_cityNames[name_index].addr, name.c_str(),
                        static_cast<uint32_t>(name.size() + 1));
        // The bounds test keeps an off-map city from writing outside the 80 by 50 visibility
        // table. For x = 90 the seen flag is therefore ignored.
        if (seen && x < 80 && y < 50) g_tileVisibility[x][y] = 1 << kHuman;
    }
};

TEST_F(FindCityTest, SeenCitiesAreListedByNameAndTheLowerSlotOfTwoNamesIsCentred) {
    // Ur is on the map but its square is unseen, so it must be missing from the list even though
    // it has the lowest slot.
    city(0, 10, "Ur", 5, 5, false);
    city(1, 11, "Lagash", 8, 9, true);
    city(2, 12, "Kish", 30, 20, true);
    city(4, 13, "Kish", 12, 7, true);
    city(6, 14, "eridu", 40, 40, true);
    // A city whose square lies off the map is never seen.
    city(7, 15, "Aaa", 90, 3, true);
    std::vector<std::vector<std::string>> listed;
    watch(FR_RunListBoxDialog, {2, 2, 2, 4, 2, 4, 4}, [&](const uint32_t *a, int) {
        std::vector<std::string> v;
        for (uint32_t i = 0; i < a[2]; ++i) v.push_back(c_text(mem_rd32(a[3] + 4 * i)));
        listed.push_back(v);
    });
    std::vector<std::vector<uint32_t>> centred;
    // Records player, x and y of each centring.
    watch(FR_CenterMapViewOn, {2, 2, 2}, [&](const uint32_t *a, int) {
        centred.push_back({a[0], a[1], a[2]});
    });

    // Down to the second name, then OK.
    post_when_listed({{true, win16::WM_KEYDOWN, uint16_t{0x28 /* VK_DOWN */}, 0},
                      {false, win16::WM_COMMAND, 101, 0}});
    call_c(kSite, ShowFindCityDialog);
    ASSERT_EQ(listed.size(), 1u);
    // The order ignores case: a plain byte comparison would put "eridu" after "Lagash", since
    // small letters follow capitals.
    EXPECT_EQ(listed[0], (std::vector<std::string>{"eridu", "Kish", "Kish", "Lagash"}));
    // Row 1 is a "Kish", a name that slots 2 and 4 share. The expected square is that of slot 2,
    // at 30, 20, and not that of slot 4, at 12, 7.
    EXPECT_EQ(centred, (std::vector<std::vector<uint32_t>>{{kHuman, 30, 20}}));

    // Cancel centres nothing.
    centred.clear();
    post_when_listed({{false, win16::WM_COMMAND, 102, 0}});
    call_c(kSite, ShowFindCityDialog);
    EXPECT_TRUE(centred.empty());

    // OK on an empty list (no city seen) chooses nothing and centres nothing.
    for (int16_t c = 0; c < 128; ++c) g_cities[c].status() = 0xFF;
    // Dropped so that the size check counts just the dialog opened next, since the Cancel run
    // added a list as well.
    listed.clear();
    post_when_listed({{false, win16::WM_COMMAND, 101, 0}});
    call_c(kSite, ShowFindCityDialog);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(listed[0].empty());
    EXPECT_TRUE(centred.empty());
}

TEST_F(ZanloreTest, TheTimedWaitEndsOnTimeOnAClickOrOnAKey) {
    // Nothing comes: the whole time passes.
    const uint32_t started = call_c(kSite, TickCount);
    // The result tells the endings apart: 0 when the time ran out, 1 when input cut the wait
    // short.
    EXPECT_EQ(call_c(kSite, WaitTicksOrInput, int32_t{20}), 0);
    // The difference is taken unsigned and then read as signed, so it stays right even if the tick
    // counter wraps during the wait.
    EXPECT_GE(static_cast<int32_t>(call_c(kSite, TickCount) - started), 20);

    // Input from before the wait is discarded; a click or a key that comes
    // during it ends it.
    struct Case {
        const char *what;
        bool click;
    };
    bool click = false;
    // The input has to appear after the flush at the start of the wait, because the flush would
    // discard anything set earlier. Hooking the flush places it inside the wait without a second
    // thread.
    watch(FR_FlushInputEvents, {}, {}, [&click] {
        if (click)
            g_mouseButtonDown = 1;
        else
            g_keyQueueCount = 1;
    });
    for (const Case c : {Case{"click", true}, Case{"key", false}}) {
        SCOPED_TRACE(c.what);
        g_mouseButtonDown = 0;
        g_mouseHwnd = 0;
        g_keyQueueCount = 0;
        click = c.click;
        // The time is far longer than the test should take, so a result of 1 can come only from
        // the input, and a missed click or key shows up as a very long run.
        EXPECT_EQ(call_c(kSite, WaitTicksOrInput, int32_t{100000}), 1);
    }
    // The simulated input is taken back so that it does not linger in the game's globals.
    g_mouseButtonDown = 0;
    g_keyQueueCount = 0;
}

TEST_F(ZanloreTest, TheDestroyedNationSceneShowsEachLineThenTheTribesSound) {
    std::vector<uint32_t> waits;
    watch(FR_WaitTicksOrInput, {4}, [&](const uint32_t *a, int) { waits.push_back(a[0]); });
    std::vector<std::pair<uint32_t, uint32_t>> sounds;
    watch(FR_PlaySoundEffect, {2, 2}, [&](const uint32_t *a, int) {
        sounds.push_back({a[0], a[1]});
    });
    // The lines are drawn in font 5; the scene changes no other font.
    std::vector<uint32_t> fonts;
    watch(FR_SetZanFont, {2}, [&](const uint32_t *a, int) { fonts.push_back(a[0]); });
    std::vector<std::string> tokens;
    // The placeholders are read from the game's own table, so the expected text follows whatever
    // tokens it uses.
    for (int i = 0; i < 5; ++i) tokens.push_back(c_text(g_textSubstTokens[i].get()));
    // Builds the expected line by putting the leader in place of token 0 and the advance in place
    // of token 3. Each token is replaced until none is left, so a value must not contain its own
    // token or the loop would not end.
    auto fill = [&](std::string s, const std::string &leader, const std::string &advance) {
        for (const auto &[i, v] : {std::pair<int, std::string>{0, leader}, {3, advance}})
            for (size_t at; (at = s.find(tokens[i])) != std::string::npos;)
                s.replace(at, tokens[i].size(), v);
        return s;
    };
    std::string leader = c_text(g_leaderNames[kHuman].addr);
    // The scene shows the leader's name in capitals. Only a to z are changed; other characters
    // stay as they are.
    for (char &ch : leader)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');

    struct Case {
        std::vector<int16_t> known;
        std::string advance;
    };
    // With advances 3 and 17 known, the line must name 17, the higher one. With none known it must
    // use the fixed wording for no advance.
    const Case cases[] = {
        {{3, 17}, list_entry(130, 17)},
        {{}, fact_text("endings.no_advance")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.advance);
        for (int w = 0; w < 5; ++w) g_zanKnownAdvances[kHuman][w] = 0;
        // Known advances are bits in 16-bit words. Advance 3 sets bit 3 of word 0, giving 8, and
        // advance 17 sets bit 1 of word 1, giving 2.
        for (int16_t a : c.known)
            g_zanKnownAdvances[kHuman][a / 16] =
                static_cast<int16_t>(g_zanKnownAdvances[kHuman][a / 16] | (1 << (a % 16)));
        drawn.clear();
        waits.clear();
        sounds.clear();
        fonts.clear();
        call_c(kSite, ShowZanoviaDestroyed);

        std::vector<std::string> want;
        // The scene's text is list 157 up to its first empty entry, so the number of lines is
        // taken from the resource and not fixed here.
        for (int n = 0; !list_entry(157, n).empty(); ++n)
            want.push_back(fill(list_entry(157, n), leader, c.advance));
        std::vector<std::string> got;
        for (const Drawn &d : drawn) {
            EXPECT_EQ(d.colour, 243);
            got.push_back(d.text);
        }
        EXPECT_EQ(got, want);
        EXPECT_EQ(fonts, std::vector<uint32_t>(want.size(), 5));
        // One wait of 200 ticks per line, then a single closing wait of 300. With four lines that
        // makes five waits.
        std::vector<uint32_t> want_waits(want.size(), 200);
        want_waits.push_back(300);
        EXPECT_EQ(waits, want_waits);
        // Looked up through the player's nation, so the expected sound follows whichever one the
        // fixture set. It is compared as an unsigned 16-bit value because the watch records
        // arguments that way; a sound of -1 would be seen as 65535.
        const int16_t tribe_sound = g_zanAttributes[g_playerZanId[kHuman]].discoverySound();
        EXPECT_EQ(sounds, (std::vector<std::pair<uint32_t, uint32_t>>{
                              {35, 1}, {static_cast<uint16_t>(tribe_sound), 1}, {1, 1}}));
    }
}

TEST_F(ZanloreTest, ThePictureGrowsOutOfTheMiddleOfItsRectangleOverWhatThePortHeld) {
    open_map_window();
    // A 20 x 10 picture.
    const uint16_t tile = call_c(kSite, TileNew, int16_t{20}, int16_t{10}, int16_t{0});
    call_c(kSite, FillTileRect, tile, int16_t{0}, int16_t{0}, int16_t{20}, int16_t{10}, int16_t{5});
    call_c(kSite, FillTileRect, tile, int16_t{5}, int16_t{0}, int16_t{10}, int16_t{10}, int16_t{0});

    std::vector<std::vector<uint32_t>> drawn_at, scales;
    int shown = 0;
    watch(FR_DrawTile, {2, 4, 2, 2, 2}, [&](const uint32_t *a, int) {
        drawn_at.push_back({a[2], a[3], a[4]});
    });
    // Records numerator and denominator of each scale, so full size is 1, 1.
    watch(FR_SetTileScale, {2, 2}, [&](const uint32_t *a, int) { scales.push_back({a[0], a[1]}); });
    watch(FR_CopyPortToWindow, {4, 4, 4, 4}, [&](const uint32_t *, int) { ++shown; });
    const uint32_t rect = put_rect({10, 10, 50, 40});
    EXPECT_EQ(
        call_c(kSite, AnimateTileZoomInRect, tile, g_mapWindowPort.addr, port, rect, int16_t{5}),
        1);
    // Step k of 5: k / 5 of the size, centred on (30, 25).
    std::vector<std::vector<uint32_t>> want_at, want_scales;
    for (uint32_t k = 1; k <= 5; ++k) {
        // At step k the picture is 4k wide and 2k high, and half of that is taken off the centre.
        // Step 1 draws at 28, 24 and step 5 at 20, 20, where the full 20 by 10 picture fits inside
        // the rectangle without being stretched to fill it.
        want_at.push_back({30 - 2 * k, 25 - k, 0});
        want_scales.push_back({k, 5});
    }
    // After the last step the scale must go back to 1, 1, or tiles drawn later would keep the
    // animation's scale.
    want_scales.push_back({1, 1});
    EXPECT_EQ(drawn_at, want_at);
    EXPECT_EQ(scales, want_scales);
    // One copy to the window per step, which is what makes every stage of the growth visible.
    EXPECT_EQ(shown, 5);
}

}  // namespace zanlore_test_cpp
