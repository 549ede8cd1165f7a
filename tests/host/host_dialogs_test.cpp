// The host dialogs on the headless backend: typed names and their checks,
// the listing of saved games, the slot screen's hand-off, the overwrite
// question and the exit request.
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/host/host_dialogs.h"
#include "platform/host/host_files.h"
#include "platform/host/host_input.h"
#include "platform/host/host_present.h"
#include "platform/host/host_time.h"
#include "platform/host/host_window.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zan_test.h"

namespace host_dialogs_test {

class HostDialogs : public ZanTest {
  protected:
    TempDir dir;
    void SetUp() override {
        ZanTest::SetUp();
        for (const char *f : {"ZANOV1.SAV", "b.sav", "HALL.DAT", "LONGNAME.TEXT", "ZANOV3.SAV"})
            dir.write(f, "x");
        ASSERT_EQ(hm_set_datadir(dir.path().c_str()), 0);
    }
};

TEST_F(HostDialogs, TypedNames) {
    struct Case {
        const char *typed;
        const char *name;  // null: refused
    } cases[] = {
        {"zanov3.sav", "ZANOV3.SAV"},
        {"a", "A"},
        {"twelve.chars", "TWELVE.CHARS"},
        {"thirteen.char", nullptr},
        {"", nullptr},
        {"my game", nullptr},
        {"tab\there", nullptr},
        {"caf\xC3\xA9.sav", nullptr},  // a Windows-1252 letter, but not printable ASCII
        {"\xE2\x82\xAC", nullptr},     // the euro sign: one Windows-1252 byte 0x80
        {"\xE4\xB8\xAD", nullptr},     // no Windows-1252 equivalent
        {"\xFF", nullptr},             // not UTF-8
        {"!~#.$$$", "!~#.$$$"},
    };
    for (const Case &c : cases) {
        char out[13] = "unchanged";
        EXPECT_EQ(host_file_name_ok(c.typed, out), c.name != nullptr) << c.typed;
        if (c.name) {
            EXPECT_STREQ(out, c.name);
        }
    }
}

TEST_F(HostDialogs, SavingWithTheNativeDialog) {
    headless_push_name("my game");        // a space: beep, asked again
    headless_push_name("thirteen.char");  // 13 characters: beep, asked again
    headless_push_name("zanov3.sav");
    char out[13] = "";
    testing::internal::CaptureStderr();
    EXPECT_EQ(host_choose_file(1, "", "SAV", out), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(out, "ZANOV3.SAV");
    EXPECT_EQ(headless_beeps(), 2);
    EXPECT_EQ(headless_name_dialogs(), 3);
    EXPECT_EQ(headless_last_dialog_headline(), "Save As");
    EXPECT_EQ(headless_last_dialog_body(), "Type a file name, or choose a saved game to replace.");
    EXPECT_EQ(headless_last_dialog_names(),
              (std::vector<std::string>{"B.SAV", "ZANOV1.SAV", "ZANOV3.SAV"}));
    EXPECT_EQ(g_host_box, 0);
    EXPECT_EQ(g_pause_depth, 0);

    headless_push_name(nullptr);  // Cancel
    testing::internal::CaptureStderr();
    EXPECT_EQ(host_choose_file(0, "Load \xE9t\xE9", "TOOLONG", out), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(headless_last_dialog_headline(), "Load \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(headless_last_dialog_body(), "Choose a saved game, or type its file name.");
    EXPECT_EQ(headless_last_dialog_names().size(), 4u);  // every 8.3 file
}

// The file dialog holds no host pause: host time and the sound go on under
// it, while the exit question holds them still.
int g_music_pauses = 0;

TEST_F(HostDialogs, TheFileDialogHoldsNoPauseAndTheExitQuestionDoes) {
    g_music_pauses = 0;
    host_set_music_hooks([] { ++g_music_pauses; }, [] {});
    headless_push_name("zanov1.sav");
    char out[13] = "";
    testing::internal::CaptureStderr();
    EXPECT_EQ(host_choose_file(0, "", "SAV", out), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_music_pauses, 0);
    g_in_game = 1;
    headless_push_answer(0);  // Cancel
    exit_request();
    EXPECT_EQ(g_music_pauses, 1);
    EXPECT_EQ(g_pause_depth, 0);
    EXPECT_EQ(g_host_box, 0);
}

TEST_F(HostDialogs, Patterns) {
    char p[16];
    host_file_pattern("SAV", p, sizeof p);
    EXPECT_STREQ(p, "*.SAV");
    host_file_pattern("", p, sizeof p);
    EXPECT_STREQ(p, "*");
    host_file_pattern("TEXT", p, sizeof p);
    EXPECT_STREQ(p, "*");
    host_file_pattern(nullptr, p, sizeof p);
    EXPECT_STREQ(p, "*");
}

// A slot screen that chooses "SLOT2.SAV" at its third record, or cancels.
int g_events = 0;
int g_ticks = 0;
bool g_cancel = false;
std::vector<uint16_t> g_seen;
const HostSlotSteps kSlots = {
    [](int32_t) { return 1; },
    [](const HostEvent *r, void *choice) {
        char *out = static_cast<char *>(choice);
        g_seen.push_back(r->vk);
        if (++g_events < 3) return 0;
        if (g_cancel) return -1;
        std::strcpy(out, "SLOT2.SAV");
        return 1;
    },
    [] { return ++g_ticks > 1000 ? 2 : 0; },
    nullptr,
};

HostEvent key(uint16_t vk) {
    HostEvent e;
    e.type = static_cast<uint16_t>(HostEventType::KeyDown);
    e.vk = vk;
    return e;
}

TEST_F(HostDialogs, TheSlotScreenKeepsEarlierInputAndSkipsTheQuestionForItsSlot) {
    g_events = g_ticks = 0;
    g_cancel = false;
    g_seen.clear();
    host_set_slot_steps(&kSlots);
    // The focus-lost notice arrives after what was waiting, and is set aside with it.
    static HostPresentHooks present;
    present.arrive_focus_lost = [] {
        HostEvent e = key(99);
        host_input_add(&e, 1);
    };
    host_set_present_hooks(&present);
    HostEvent before[2] = {key(1), key(2)};
    host_input_add(before, 2);
    static uint16_t next_vk;
    next_vk = 10;
    for (int i = 0; i < 3; ++i)
        headless_push_native([] {
            HostEvent e = key(next_vk++);
            host_input_add(&e, 1);
        });
    char out[13] = "";
    EXPECT_EQ(host_choose_file(1, "", "SAV", out), 1);
    EXPECT_STREQ(out, "SLOT2.SAV");
    EXPECT_EQ(g_seen, (std::vector<uint16_t>{10, 11, 12}));  // the screen saw only its own
    HostEvent e;
    std::vector<uint16_t> back;
    while (host_poll_event(&e)) back.push_back(e.vk);
    EXPECT_EQ(back, (std::vector<uint16_t>{1, 2, 99}));  // set aside and put back
    EXPECT_EQ(headless_name_dialogs(), 0);
    // The same name is replaced without asking, once; another name asks.
    EXPECT_EQ(host_confirm_overwrite("slot2.sav"), 1);
    EXPECT_EQ(headless_alert_count(), 0);
    headless_push_answer(1);  // No
    EXPECT_EQ(host_confirm_overwrite("slot2.sav"), 0);
    EXPECT_EQ(std::string(headless_last_alert().body),
              "slot2.sav already exists.\nDo you want to replace it?");
    EXPECT_EQ(std::string(headless_last_alert().headline), "Save As");
}

TEST_F(HostDialogs, ACloseRequestCancelsTheSlotScreenAndIsHandedBack) {
    g_events = g_ticks = 0;
    g_seen.clear();
    host_set_slot_steps(&kSlots);
    // The close button and Quit while the screen runs are ignored: a host dialog is open.
    headless_push_native([] { exit_request(); });
    headless_push_native([] {
        HostEvent e;
        e.type = static_cast<uint16_t>(HostEventType::Close);
        host_input_add(&e, 1);
    });
    char out[13] = "";
    EXPECT_EQ(host_choose_file(0, "", "SAV", out), 0);
    HostEvent e;
    ASSERT_EQ(host_poll_event(&e), 1);
    EXPECT_EQ(e.type, static_cast<uint16_t>(HostEventType::Close));
    EXPECT_EQ(headless_name_dialogs(), 0);
}

TEST_F(HostDialogs, AScreenThatFinishesByItselfLeavesTheChoiceToTheNativeDialog) {
    g_events = 0;
    g_ticks = 1000;  // the next tick answers 2
    host_set_slot_steps(&kSlots);
    headless_push_name("x");
    char out[13] = "";
    testing::internal::CaptureStderr();
    EXPECT_EQ(host_choose_file(1, "", "SAV", out), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(out, "X");
    EXPECT_EQ(host_confirm_overwrite("X"), 1);  // default answer Yes: asked
    EXPECT_EQ(headless_alert_count(), 1);
}

TEST_F(HostDialogs, PickingAFileOrFolder) {
    char out[8];
    headless_push_pick("/short");
    EXPECT_EQ(hm_pick("Choose it", 0, out, sizeof out), 1);
    EXPECT_STREQ(out, "/short");
    EXPECT_EQ(headless_last_pick_message(), "Choose it");
    headless_push_pick("/much/too/long");  // does not fit
    EXPECT_EQ(hm_pick("Choose it", 0, out, sizeof out), 0);
    headless_push_pick(nullptr);  // cancelled
    EXPECT_EQ(hm_pick("Choose it", 0, out, sizeof out), 0);
    EXPECT_EQ(hm_pick("Choose it", 0, out, sizeof out), -1);  // nothing scripted: no panel
}

TEST_F(HostDialogs, TheExitRequest) {
    // Before the game's main window: at once, status 0.
    EXPECT_EXIT_STATUS(exit_request(), 0);
    // While a host dialog is open: nothing.
    g_host_box = 1;
    exit_request();
    g_host_box = 0;
    // During a game: Cancel returns, and host time stood still under the question.
    g_in_game = 1;
    headless_push_answer(0);
    const uint64_t t = host_now_us();
    exit_request();
    EXPECT_EQ(host_now_us(), t);
    EXPECT_EQ(std::string(headless_last_alert().body),
              "A game is in progress. If you exit now, any unsaved progress will be lost.");
    EXPECT_STREQ(headless_last_alert().buttons[0], "Cancel");
    EXPECT_STREQ(headless_last_alert().buttons[1], "Exit Anyway");
    EXPECT_EQ(headless_last_alert().style, AlertStyle::Warning);
    headless_push_answer(1);
    EXPECT_EXIT_STATUS(exit_request(), 0);
}

}  // namespace host_dialogs_test
