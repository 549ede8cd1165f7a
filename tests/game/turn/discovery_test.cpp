// The discovery screen of the human's finished research, drawn for real in
// the game's dialog on the master palette: the backdrop, the message in the
// text item, and the advance's picture zoomed into the middle of the
// picture item; then the choice of the next target, answered with Return.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_dlg.h"
#include "tests/game/box_kit.h"
#include "tests/support/screen_png.h"

namespace discovery_test_cpp {

using namespace gv;

constexpr int16_t kHuman = 3;
constexpr int16_t kPictureItem = 102;

class DiscoveryTest : public BoxKit {
  protected:
    void SetUp() override {
        BoxKit::SetUp();
        ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
        g_hInstance = kSelDgroup;
        for (int i = 0; i < 30; ++i) g_zanFonts[i] = w16_GetStockObject(13);
        make_master_palette();
        register_dialog_class();
        for (int c = 0; c < 128; ++c) g_cities[c].status() = 0xFF;
        for (int w = 0; w < 22; ++w) g_wonderCities[w] = -1;
        g_humanPlayer = kHuman;
        g_playerZanId[kHuman] = kHuman;
        g_gameTurn = 120;
        g_zanTechCount[kHuman] = 12;
        g_audienceResponse = -1;
        // The advisors' loading is the real one, on the generated pictures.
        call_c(kSite, LoadAdvisors);
        watch(FR_ShowZanloreEntry, {2, 2});
        close_lore_pages();
        watch(FR_AddReplayEvent, {2, 2, 2, 2, 2, 2});
        // Where the discovery's zoom grows the picture to, and in how many
        // steps (the first zoom: the advance's page may zoom after it).
        watch(FR_AnimateTileZoomInRect, {2, 4, 4, 4, 2}, [this](const uint32_t *a, int) {
            if (zoom_steps != 0) return;
            const RectRecord r{a[3]};
            zoom = {r.left(), r.top(), r.right(), r.bottom()};
            zoom_steps = static_cast<int16_t>(a[4]);
        });
        // The nation's adjective, as the new game's set-up leaves it.
        const std::string adjective = "Lakeland";
        for (size_t i = 0; i <= adjective.size(); ++i)
            g_zanAdjectives[kHuman][static_cast<int32_t>(i)] =
                i < adjective.size() ? static_cast<uint8_t>(adjective[i]) : 0;
        watch(FR_GR_DialogOpen, {2, 2, 4}, [this](const uint32_t *args, int) {
            port_out = args[2];
            screen_steps.push_back("open");
        });
        // The screen while the discovery waits, then a key to end it.
        watch(FR_WaitForKeyOrClick, {}, [this](const uint32_t *, int) {
            screen_steps.push_back("wait");
            const uint16_t w = WindowPort{mem_rd32(port_out)}.window();
            frame = screen_copy();
            frame_rect = window_rect(w);
            const W16Rect item = window_rect(w16_GetDlgItem(w, kPictureItem));
            const W16Rect client = client_rect_screen(w);
            auto in_client = [](int32_t v) { return static_cast<int16_t>(v); };
            picture_item = {in_client(item.left - client.left), in_client(item.top - client.top),
                            in_client(item.right - client.left),
                            in_client(item.bottom - client.top)};
        });
        watch(FR_FlushInputEvents, {}, {}, [] { w16_queue_post(0, win16::WM_CHAR, ' ', 0); });
        // The choice of the next target: Return takes its first entry.
        // With help_first, the first menu is ended by its second button (a
        // help request) instead.
        watch(FR_MenuZ, {4, 4, 2, 2, 2, 2, 4}, [this](const uint32_t *, int) {
            ++menus;
            answered = false;
        });
        watch(FR_ProcessKeyboardMessage, {4}, [this](const uint32_t *, int) {
            if (menus == 0 || answered) return;
            answered = true;
            if (help_first && menus == 1)
                w16_queue_post(WindowPort{mem_rd32(port_out)}.window(), win16::WM_COMMAND, 102, 0);
            else
                call_c(kSite, EnqueueKey, int16_t{13});
        });
    }
    uint32_t port_out = 0;
    std::vector<std::string> screen_steps;  // the discovery screen's opening, wait and closing
    std::vector<uint8_t> frame;
    W16Rect frame_rect{};
    W16Rect picture_item{};  // in the dialog's client coordinates
    W16Rect zoom{};
    int16_t zoom_steps = 0;
    int menus = 0;
    bool answered = false;
    bool help_first = false;
};

TEST_F(DiscoveryTest, TheFinishedResearchIsShownWithItsPicture) {
    const int16_t target = 2;
    g_researchTarget = target;
    g_gameOptions = 0x08;  // pictures and animations
    const int16_t next = call_c(kSite, CompleteResearch, kHuman, int16_t{0});
    EXPECT_NE(next, -1);
    EXPECT_EQ(g_researchTarget, next);
    ASSERT_FALSE(frame.empty()) << "the discovery screen was not shown";
    const IndexedPicture pic = screen_part(frame, frame_rect);
    ASSERT_FALSE(pic.pixels.empty());
    dump_test_picture("discovery", pic);
    // The advance's picture grows in 8 steps into the middle of its item.
    EXPECT_EQ(zoom_steps, 8);
    EXPECT_GT(zoom.right - zoom.left, 0);
    EXPECT_NEAR((zoom.left + zoom.right) / 2.0, (picture_item.left + picture_item.right) / 2.0,
                1.0);
    EXPECT_NEAR((zoom.top + zoom.bottom) / 2.0, (picture_item.top + picture_item.bottom) / 2.0,
                1.0);
    EXPECT_TRUE(matches_golden(pic, std::string(ZAN_TURN_GOLDEN_DIR) + "/discovery.png"));
}

// The screen stays whole until the key: both ports and the dialog are
// closed after the wait, the advance's picture with the backdrop.
TEST_F(DiscoveryTest, ThePortsAndTheDialogAreClosedAfterTheWait) {
    g_researchTarget = 2;
    g_gameOptions = 0x08;
    watch(FR_GR_PortClose, {4}, [this](const uint32_t *, int) {
        if (!screen_steps.empty()) screen_steps.push_back("close port");
    });
    watch(FR_GR_DialogClose, {4}, [this](const uint32_t *, int) {
        if (!screen_steps.empty()) screen_steps.push_back("close dialog");
    });
    call_c(kSite, CompleteResearch, kHuman, int16_t{0});
    ASSERT_FALSE(frame.empty()) << "the discovery screen was not shown";
    const auto close = std::find(screen_steps.begin(), screen_steps.end(), "close dialog");
    ASSERT_NE(close, screen_steps.end());
    EXPECT_EQ(
        std::vector<std::string>(screen_steps.begin(), close + 1),
        (std::vector<std::string>{"open", "wait", "close port", "close port", "close dialog"}));
}

// A help request at the choice shows the advance's page and asks again
// with the same list; the finished research is given once.
TEST_F(DiscoveryTest, AHelpRequestShowsTheAdvancesPageAndAsksAgain) {
    const int16_t target = 2;
    g_researchTarget = target;
    g_gameOptions = 0x08;
    help_first = true;
    std::vector<std::string> choices;
    watch(FR_ShowTextDialog, {4, 2, 2},
          [&](const uint32_t *, int) { choices.push_back(message()); });
    const int16_t next = call_c(kSite, CompleteResearch, kHuman, int16_t{0});
    EXPECT_EQ(menus, 2);
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[1], choices[0]) << "the same list again";
    // The finished advance's page, then the page asked for, of the entry
    // the menu stood on: its first.
    std::vector<int16_t> pages;
    for (const GameCall &c : calls())
        if (c.name == "ShowZanloreEntry") pages.push_back(static_cast<int16_t>(c.args[0]));
    EXPECT_EQ(pages, (std::vector<int16_t>{target, next}));
    EXPECT_EQ(g_researchTarget, next);
    EXPECT_EQ(g_zanTechCount[kHuman], 13) << "given once";
}

}  // namespace discovery_test_cpp
