// The intro and the title menu: the skip test that pumps every queued
// message, the callbacks' looks at input on their ticks and the intro's jump
// to the title, and the whole sequence from the movie window to the choice
// made in the title menu, with the game's later stages as doubles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "platform/vm/vm_xlat.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/kernel_global.h"
#include "platform/w16/user/queue.h"
#include "tests/game/movie_kit.h"
#include "tests/game/shell_kit.h"

namespace intro_test_cpp {

using namespace gv;
using namespace win16;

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
        {{WM_MOUSEMOVE, kKeyUp, WM_USER}, 0},
        {{kRightDown, WM_LBUTTONUP}, 0},
        {{WM_KEYDOWN}, 1},
        {{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}, 1},
        {{WM_USER, WM_CHAR, WM_KEYDOWN, WM_MOUSEMOVE}, 1},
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
        EXPECT_EQ(w16_PeekMessage(msg, 0, 0, 0, PM_REMOVE), 0);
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
    }
}

}  // namespace intro_test_cpp
