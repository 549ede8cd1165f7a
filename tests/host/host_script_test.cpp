// Scripted input: parsing ZAN64_EVENTS, playing it on the headless backend's
// virtual clock, and a run that plays the same script twice giving the same
// frame dumps byte for byte.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/host/host_dialogs.h"
#include "platform/host/host_files.h"
#include "platform/host/host_input.h"
#include "platform/host/host_menu.h"
#include "platform/host/host_present.h"
#include "platform/host/host_script.h"
#include "platform/host/host_time.h"
#include "platform/host/host_window.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zan_test.h"

namespace host_script_test {

// Flattens each event to "time|kind|argument", so a whole script compares in one check. An item
// without an argument ends in a bare bar, as in "3000|quit|".
std::vector<std::string> parse(const char *script) {
    std::vector<TestEvent> ev;
    test_events_parse(script, &ev);
    std::vector<std::string> out;
    for (const TestEvent &e : ev)
        out.push_back(std::to_string(e.time_ms) + "|" + e.kind + "|" + e.arg);
    return out;
}

TEST(ScriptParse, ItemsKindsAndArguments) {
    EXPECT_EQ(parse("500:key:36:cr;1500:click:320,240;2500:snap:/tmp/a.png;3000:quit"),
              (std::vector<std::string>{"500|key|36:cr", "1500|click|320,240",
                                        "2500|snap|/tmp/a.png", "3000|quit|"}));
    // No ':' and an item of 600 bytes are skipped; a long kind is cut to 7.
    const std::string long_item = "5:key:" + std::string(594, '1');
    // The empty item between the two semicolons gives no event either, so only the items at 7 and
    // 8 are left.
    EXPECT_EQ(parse(("noitem;" + long_item + ";7:verylongkind:x;;8:menu:Display/Fit").c_str()),
              (std::vector<std::string>{"7|verylon|x", "8|menu|Display/Fit"}));
    // An item of 511 bytes is kept; its argument is cut to 479 characters.
    const std::string kept = "9:snap:" + std::string(504, 'p');
    const std::vector<std::string> one = parse(kept.c_str());
    ASSERT_EQ(one.size(), 1u);
    // The prefix "9|snap|" is 7 characters, so the whole entry comes to 7 + 479 = 486.
    EXPECT_EQ(one[0].size(), std::string("9|snap|").size() + 479);
    EXPECT_TRUE(parse("").empty());
    EXPECT_TRUE(parse(nullptr).empty());
}

class Script : public ZanTest {
  protected:
    // The menu test sets set_options here after SetUp has installed the hooks and relies on its
    // being called, so this object must stay alive and in place for the whole test.
    HostPresentHooks present;
    void SetUp() override {
        ZanTest::SetUp();
        // The script's events go through the view's handlers; here input
        // arrival only passes what they hand it into the ring.
        present.arrive_key = [](const KeyArrival &k) {
            HostEvent e;
            e.type = static_cast<uint16_t>(k.down ? HostEventType::KeyDown : HostEventType::KeyUp);
            e.vk = k.vk;
            e.scan = k.scan;
            e.character = k.character;
            host_input_add(&e, 1);
        };
        present.arrive_mouse = [](uint16_t type, int32_t x, int32_t y, uint16_t buttons) {
            // The fields not set here keep the event's defaults, which the expected records show
            // as zeros.
            HostEvent e;
            e.type = type;
            e.x = static_cast<int16_t>(x);
            e.y = static_cast<int16_t>(y);
            e.buttons = buttons;
            host_input_add(&e, 1);
        };
        host_set_present_hooks(&present);
        headless_set_screen(1920, 1200, 1, 60);
        host_install_pump_steps();
    }
    // Plays a script up to until_ms, which is a point on the raw clock and not a length of time. A
    // later run("", 2000) therefore goes on from where run(..., 1000) stopped, with the script
    // loaded first still playing.
    void run(const char *script, uint64_t until_ms) {
        setenv("ZAN64_EVENTS", script, 1);
        pump();  // the first pump loads the script
        unsetenv("ZAN64_EVENTS");
        // Entries wait for a window, so one is made on the first call and kept for later calls.
        if (!host_backend().has_window()) {
            ASSERT_EQ(hm_create_window(1, 640, 480, 0), 0);
        }
        while (host_backend().raw_now_ns() / 1'000'000 < until_ms) {
            // Time moves in steps of 10 ms with a pump after each, so an entry plays at the first
            // step that reaches its time. Limits such as 310 for an entry at 300 leave room for
            // that step.
            headless_advance_us(10'000);
            pump();
        }
    }
    // Empties the input ring into text: type, key, scan code, character, position, buttons. The
    // type and the position are decimal, the rest hexadecimal. Because it drains the ring, each
    // call shows only what came since the last one.
    static std::vector<std::string> records() {
        std::vector<std::string> out;
        HostEvent e;
        while (host_poll_event(&e)) {
            char t[64];
            std::snprintf(t, sizeof t, "%u:%x:%x:%x:%d,%d:%x", e.type, e.vk, e.scan,
                          static_cast<uint16_t>(e.character), e.x, e.y, e.buttons);
            out.push_back(t);
        }
        return out;
    }
};

TEST_F(Script, KeysAndClicksArriveAtTheirTimesInOrder) {
    run("500:key:36:cr;1500:click:320,240;1600:rclick:1,2;1700:move:5,6;1800:click:bad", 1000);
    // One key entry gives a down and an up. The character comes with the down only: 800d is the 0d
    // of "cr" with bit 0x8000 set.
    EXPECT_EQ(records(), (std::vector<std::string>{"1:d:1c:800d:0,0:0", "2:d:1c:0:0,0:0"}));
    run("", 2000);
    // Each click gives a down and an up at the same place, a move gives one event, and
    // "click:bad", which has no coordinates, gives none.
    EXPECT_EQ(records(),
              (std::vector<std::string>{"5:0:0:0:320,240:1", "6:0:0:0:320,240:0", "7:0:0:0:1,2:2",
                                        "8:0:0:0:1,2:0", "4:0:0:0:5,6:0"}));
}

TEST_F(Script, EntriesWaitForTheWindowAndForEveryEntryBeforeThem) {
    setenv("ZAN64_EVENTS", "0:key:38:a;300:key:38:b;100:key:38:c", 1);
    pump();
    unsetenv("ZAN64_EVENTS");
    // At 200 ms the entries at 0 and 100 are both due, yet without a window neither may play.
    headless_advance_us(200'000);
    pump();
    EXPECT_TRUE(records().empty());  // no window yet
    ASSERT_EQ(hm_create_window(1, 640, 480, 0), 0);
    pump();
    // Only "a" comes out: "c" was due at 100 but stands after "b", which is not due before 300.
    EXPECT_EQ(records(), (std::vector<std::string>{"1:41:1e:8061:0,0:0", "2:41:1e:0:0,0:0"}));
    run("", 250);  // "c" is due but waits behind "b"
    EXPECT_TRUE(records().empty());
    run("", 310);
    // Once "b" plays, "c" follows at once: two keys, a down and an up each.
    EXPECT_EQ(records().size(), 4u);
}

TEST_F(Script, ModifiersAndHeldFlags) {
    run("100:mods:1;200:click:1,1;300:mods:0;400:click:1,1;500:fdown:50;600:fup:50;700:fdown:108;"
        "800:key:99:x",
        1000);
    // While mods is 1 the clicks carry an extra 4 in their buttons: 5 is 1 + 4 on the down, and 4
    // is left on the up. fdown and fup give one event each, where key gives two, and key 99 gives
    // none.
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "5:0:0:0:1,1:5", "6:0:0:0:1,1:4", "5:0:0:0:1,1:1", "6:0:0:0:1,1:0",
                             "1:10:2a:0:0,0:0", "2:10:2a:0:0,0:0", "1:12:138:0:0,0:0"}));
    // Key 50 was let go again and mods went back to 0, so what is still set here belongs to key
    // 108, which is held to the end.
    EXPECT_EQ(g_tev_dev, 0x40u);
    EXPECT_EQ(g_tev_mods, 0x80000u);
}

TEST_F(Script, MenuEntriesActOnTheMenuModel) {
    // Static, because the lambdas below use it without capturing anything.
    static int32_t policy = 0;
    static HostMenuPresent mp;
    mp.get_options = [](int32_t *p, int32_t *f, int32_t *a) { *p = policy, *f = 0, *a = 0; };
    host_set_menu_present(&mp);
    present.set_options = [](int32_t p, int32_t, int32_t) { policy = p; };
    hm_build_menu();
    // The second entry names a real item under a menu that does not exist, the third a missing
    // item under a real menu. Neither may disturb what the first one set.
    run("100:menu:Display/Fit;200:menu:Nowhere/Fit;300:menu:Display/Nothing", 400);
    EXPECT_EQ(policy, 1);
    EXPECT_TRUE(hm_item(2)->checked);
}

TEST_F(Script, ASnapEntryWritesThePictureAtItsTime) {
    TempDir dir;
    const std::string at = dir.at("a.png");
    const std::string script = "300:snap:" + at;
    run(script.c_str(), 250);
    EXPECT_FALSE(dir.exists("a.png"));
    run("", 310);
    ASSERT_TRUE(dir.exists("a.png"));
    // These eight bytes are the PNG signature; the picture's content is not compared.
    EXPECT_EQ(dir.read("a.png").substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(Script, QuitEndsAtOnceWithStatusZero) {
    static int saves = 0;
    hm_set_settings_hook([] { ++saves; });
    // The limit of 500 ms lies well past the quit at 100, so run would simply return if the entry
    // did nothing.
    EXPECT_EXIT_STATUS(run("100:quit", 500), 0);
    EXPECT_EQ(saves, 0);
}

// A small program on the host: it draws what the input ring brings into an
// 8-bit screen and presents it every 20 ms of host time; the frame dumps are
// what it showed.
void little_game(uint64_t until_us) {
    static uint8_t screen[64 * 48];
    // The static screen keeps its bytes between calls, so it is cleared to give each run the same
    // first picture.
    std::memset(screen, 0, sizeof screen);
    uint8_t palette[768];
    // A grey ramp: entry i has red, green and blue all equal to i.
    for (int i = 0; i < 256; ++i) palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = i;
    uint8_t colour = 1;
    while (host_now_us() < until_us) {
        HostEvent e;
        while (host_poll_event(&e)) {
            // A key sets the colour of the clicks after it. In the script below, the first two
            // clicks are drawn in 0x41 and the one after the second key in 0x0D.
            if (e.type == static_cast<uint16_t>(HostEventType::KeyDown)) colour = e.vk & 0xFF;
            if (e.type == static_cast<uint16_t>(HostEventType::LeftDown))
                screen[(e.y % 48) * 64 + e.x % 64] = colour;
        }
        // Flips one pixel chosen by the current 20 ms slot, so the picture changes over time even
        // without input. At 40 ms, for example, it is pixel 2.
        screen[(host_now_us() / 20000) % sizeof screen] ^= 0x55;
        host_present(screen, 64, 48, palette, 0, 0, 64, 48);
        // The sleep pumps after each wait, which lets the script go on while this loop runs. It
        // can return early when input arrives, so a frame may come sooner than 20 ms after the
        // last.
        host_sleep_until_us(host_now_us() + 20'000);
    }
}

TEST_F(Script, AHeadlessRunOfAScriptIsExactlyRepeatable) {
    const char *script =
        "40:key:38:a;100:click:10,10;130:click:12,30;200:key:36:cr;"
        "230:click:63,47;400:quit";
    std::vector<std::string> dumps[2];
    for (int round = 0; round < 2; ++round) {
        // Both rounds must start from the same state, so everything is reset and the set-up steps
        // of the fixture are done again.
        zan_reset_all();
        host_set_present_hooks(&present);
        headless_set_screen(1920, 1200, 1, 60);
        host_install_pump_steps();
        // A new folder for each round, so the second cannot pick up frames of the first.
        TempDir dir;
        ASSERT_EQ(hm_set_dump_dir(dir.path().c_str()), 0);
        setenv("ZAN64_EVENTS", script, 1);
        ASSERT_EQ(hm_create_window(1, 640, 480, 0), 0);
        // The variable is gone before the game starts, so the script has to be loaded while the
        // window is being made.
        unsetenv("ZAN64_EVENTS");
        EXPECT_EXIT_STATUS(little_game(10'000'000), 0);
        // Frames are numbered from 1 without gaps, so the first missing name ends the list.
        for (int n = 1;; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "frame-%05d.bmp", n);
            if (!dir.exists(name)) break;
            dumps[round].push_back(dir.read(name));
        }
    }
    // 400 ms at 20 ms a frame is about 20 frames. The lower bound also keeps two empty lists from
    // passing as equal.
    ASSERT_GT(dumps[0].size(), 15u);
    EXPECT_EQ(dumps[0].size(), dumps[1].size());
    EXPECT_TRUE(dumps[0] == dumps[1]);
    EXPECT_NE(dumps[0][1], dumps[0].back());  // the input changed the picture
}

// File entries answer the game's next file choices in order, each once,
// without a dialog: a name, a path in the data folder, a cancel; an answer
// that names no file of the data folder cancels too. With none left the
// dialog is asked again.
TEST_F(Script, FileEntriesAnswerTheNextFileChoicesInOrder) {
    TempDir data, other;
    ASSERT_EQ(hm_set_datadir(data.path().c_str()), 0);
    // All six entries share one time, so only their order in the script decides which choice each
    // one answers.
    const std::string script = "100:file:zanov1.sav;100:file:" + data.path() +
                               "/Zanov2.sav;100:file:;100:file:" + other.path() +
                               "/ZANOV3.SAV;100:file:a b;100:file:abcdefghi.sav";
    run(script.c_str(), 50);
    EXPECT_EQ(host_script_file_answers(), 0);  // not played yet
    run("", 150);
    EXPECT_EQ(host_script_file_answers(), 6);
    // One row for each file entry, in order. Names come back in capitals and without their folder.
    // The last two cancel because "a b" has a space and "abcdefghi" has nine letters, one more
    // than an 8.3 name allows.
    const struct {
        int32_t save;
        int32_t result;
        const char *name;
    } want[] = {{1, 1, "ZANOV1.SAV"}, {0, 1, "ZANOV2.SAV"}, {1, 0, ""},
                {0, 0, ""},           {1, 0, ""},           {0, 0, ""}};
    testing::internal::CaptureStderr();
    for (const auto &w : want) {
        SCOPED_TRACE(w.name);
        // Room for an 8.3 name: 8 + 1 + 3 characters and the closing zero.
        char out[13] = "";
        EXPECT_EQ(host_choose_file(w.save, "", "SAV", out), w.result);
        if (w.result == 1) {
            EXPECT_STREQ(out, w.name);
        }
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(headless_name_dialogs(), 0);
    for (const std::string &line : std::vector<std::string>{
             "zan64: scripted save dialog: ZANOV1.SAV\n",
             "zan64: scripted open dialog: ZANOV2.SAV\n",
             "zan64: scripted save dialog: cancelled\n",
             "zan64: scripted open dialog: \"" + other.path() +
                 "/ZANOV3.SAV\" names no file of the data folder; cancelled\n",
             std::string("zan64: scripted save dialog: \"a b\" names no file of the data folder; "
                         "cancelled\n")}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
    }
    // None left: the dialog is asked (the headless one cancels).
    EXPECT_EQ(host_script_file_answers(), 0);
    char out[13] = "";
    testing::internal::CaptureStderr();
    EXPECT_EQ(host_choose_file(0, "", "SAV", out), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(headless_name_dialogs(), 1);
}

}  // namespace host_script_test
