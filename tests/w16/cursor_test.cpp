// Cursors: LoadCursor over the executable's cursor groups and the predefined
// cursors, the 64-entry table, and what SetCursor hands to the presentation.
// The cursor picture is drawn by ImageMagick, which writes it as a .cur
// file; the test turns that into a Win16 CURSOR resource (hot spot and a
// monochrome DIB) and its GROUP_CURSOR directory in an executable made by
// the NE writer.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/vm/ne_loader.h"
#include "platform/vm/vm_block.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/w16_clock.h"
#include "platform/w16/obs/w16_obs.h"
#include "platform/w16/user/user_cursor.h"
#include "platform/w16/w16_reset.h"
#include "tests/fixtures/game_folder.h"
#include "tests/support/machine_test.h"
#include "tests/support/oracle.h"

namespace cursor_test_cpp {

using Bytes = std::vector<uint8_t>;

uint32_t le16(const Bytes &b, size_t at) {
    return b.at(at) | b.at(at + 1) << 8;
}
uint32_t le32(const Bytes &b, size_t at) {
    return le16(b, at) | le16(b, at + 2) << 16;
}
void put16(Bytes &b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put32(Bytes &b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// What the presentation was handed, call by call.
struct Handed {
    Bytes bytes;
    const uint8_t *resource;
    int32_t length;
    uint16_t id;
};
std::vector<Handed> g_handed;
std::vector<ObsEvent> g_cursor_events;
int g_ticks = 0;
int g_frames = 0;

const W16Observer kCursorObserver = [] {
    W16Observer o;
    o.obs_event = [](const ObsEvent *e) {
        if (e->kind == OBS_CURSOR) g_cursor_events.push_back(*e);
    };
    o.obs_tick = [] { ++g_ticks; };
    o.present_core_frame = [](const uint8_t *, int32_t, int32_t, const uint8_t *, DirtyRect) {
        ++g_frames;
    };
    o.present_cursor = [](const uint8_t *resource, int32_t length, uint16_t id) {
        g_handed.push_back(
            Handed{resource ? Bytes(resource, resource + length) : Bytes{}, resource, length, id});
    };
    return o;
}();

class Cursors : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        w16_user_cursor_reset();
        g_handed.clear();
        g_cursor_events.clear();
        g_ticks = g_frames = 0;
        w16_set_observer(&kCursorObserver);
    }
    void TearDown() override {
        w16_user_cursor_reset();
        ne_forget();
        MachineTest::TearDown();
    }
    // Loads the executable as the game's module (the image and record stay
    // with the fixture).
    void load_exe(Bytes exe) {
        image = std::move(exe);
        module = std::make_unique<NeModule>();
        ASSERT_EQ(ne_parse(module.get(), image.data(), uint32_t(image.size())), 0);
        ASSERT_EQ(ne_load(module.get()), 0);
    }
    static Bytes block_bytes(uint16_t handle, uint32_t n) {
        const uint16_t sel = vm_handle_to_sel(handle);
        EXPECT_NE(sel, 0);
        return Bytes(vm_seg(sel)->host, vm_seg(sel)->host + n);
    }
    Bytes image;
    std::unique_ptr<NeModule> module;
};

// A group directory naming one cursor image.
Bytes cursor_group(uint16_t image_id, uint32_t image_bytes, uint16_t count = 1) {
    Bytes g;
    put16(g, 0);
    put16(g, 2);  // cursors
    put16(g, count);
    put16(g, 32);
    put16(g, 64);
    put16(g, 1);
    put16(g, 1);
    put32(g, image_bytes);
    put16(g, image_id);
    return g;
}

// The picture ImageMagick draws, as a Win16 CURSOR resource: hot spot (5, 7),
// then a monochrome DIB (header, black and white, the image rows and the
// mask rows, each bottom-up) made from the .cur file's 32-bit DIB and mask.
Bytes cursor_from_imagemagick(const std::string &cur_path) {
    const std::string command =
        "convert -size 32x32 xc:white -fill black -draw \"rectangle 4,4 20,12\" CUR:" + cur_path +
        " 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    std::FILE *f = std::fopen(cur_path.c_str(), "rb");
    if (f == nullptr) return {};
    Bytes file;
    for (int c; (c = std::fgetc(f)) != EOF;) file.push_back(uint8_t(c));
    std::fclose(f);
    if (le16(file, 4) != 1 || file.at(6) != 32 || file.at(7) != 32) return {};
    const size_t dib = le32(file, 6 + 12);
    if (le32(file, dib) != 40 || le16(file, dib + 14) != 32) return {};
    const size_t pixels = dib + 40, mask = pixels + 32 * 32 * 4;
    Bytes out;
    put16(out, 5);
    put16(out, 7);
    put32(out, 40);
    put32(out, 32);
    put32(out, 64);
    put16(out, 1);
    put16(out, 1);
    for (int i = 0; i < 4; ++i) put32(out, 0);
    put32(out, 2);
    put32(out, 0);
    put32(out, 0x000000);
    put32(out, 0xFFFFFF);
    for (int row = 0; row < 32; ++row) {  // bottom-up, as the source
        uint32_t bits = 0;
        for (int x = 0; x < 32; ++x) {
            const size_t p = pixels + (size_t(row) * 32 + x) * 4;
            if (file.at(p) + file.at(p + 1) + file.at(p + 2) > 3 * 128) bits |= 0x80000000u >> x;
        }
        for (int k = 3; k >= 0; --k) out.push_back(uint8_t(bits >> (8 * k)));
    }
    out.insert(out.end(), file.begin() + long(mask), file.begin() + long(mask + 32 * 4));
    return out;
}

// Pixel (x, y) of the monochrome image of a CURSOR resource: 1 white.
int cursor_pixel(const Bytes &res, int x, int y) {
    const size_t rows = 4 + 40 + 8;
    const uint8_t b = res.at(rows + size_t(31 - y) * 4 + x / 8);
    return (b >> (7 - x % 8)) & 1;
}

TEST_F(Cursors, AnImageMagickCursorReachesThePresentationAsItsResource) {
    ZAN_REQUIRE_PROGRAM("convert", "imagemagick");
    const Bytes res = cursor_from_imagemagick(root.at("arrow.cur"));
    ASSERT_EQ(res.size(), 4u + 40 + 8 + 128 + 128) << "ImageMagick's .cur was not as expected";
    NeBuilder b;
    b.set_resource_shift(0);  // the resource's length is its own, not rounded up
    b.add_resource(NeResType::Cursor, 7, res);
    b.add_resource(NeResType::GroupCursor, 300, cursor_group(7, uint32_t(res.size())));
    load_exe(b.build());

    const uint16_t h = w16_LoadCursor(0x1234, 300);
    ASSERT_NE(h, 0);
    EXPECT_EQ(w16_LoadCursor(0x1234, 300), h);  // cached
    EXPECT_EQ(g_cursor_count, 1);
    // The game's block holds a copy of the resource.
    EXPECT_EQ(block_bytes(h, uint32_t(res.size())), res);
    EXPECT_EQ(vm_seg(vm_handle_to_sel(h))->flags, 0x42);
    uint16_t instance = 0, id = 0;
    EXPECT_EQ(w16_cursor_info(h, &instance, &id), 0);
    EXPECT_EQ(instance, 0x1234);
    EXPECT_EQ(id, 300);

    EXPECT_EQ(w16_SetCursor(h), 0);
    EXPECT_EQ(w16_current_cursor(), h);
    ASSERT_EQ(g_handed.size(), 1u);
    EXPECT_EQ(g_handed[0].bytes, res);  // the resource itself, in the executable's image
    EXPECT_GE(g_handed[0].resource, image.data());
    EXPECT_LT(g_handed[0].resource, image.data() + image.size());
    EXPECT_EQ(g_handed[0].id, 0);
    // The picture is ImageMagick's: black inside the rectangle, white around.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool inside = x >= 4 && x <= 20 && y >= 4 && y <= 12;
            EXPECT_EQ(cursor_pixel(g_handed[0].bytes, x, y), inside ? 0 : 1) << x << "," << y;
        }
    }
    ASSERT_EQ(g_cursor_events.size(), 1u);
    EXPECT_EQ(g_cursor_events[0].p.u16[0], h);
    EXPECT_EQ(g_cursor_events[0].p.u16[1], 0);
}

TEST_F(Cursors, MissingOrMalformedGroupsGiveZero) {
    const Bytes res(20, 0x5A);
    NeBuilder b;
    b.set_resource_shift(0);  // lengths in bytes, as given
    b.add_resource(NeResType::Cursor, 7, res);
    b.add_resource(NeResType::GroupCursor, 300, cursor_group(7, 20));
    Bytes short_group = cursor_group(7, 20);
    short_group.resize(19);
    b.add_resource(NeResType::GroupCursor, 301, short_group);
    b.add_resource(NeResType::GroupCursor, 302, cursor_group(7, 20, 0));
    b.add_resource(NeResType::GroupCursor, 303, cursor_group(99, 20));
    b.add_resource(NeResType::Cursor, 8, {});
    b.add_resource(NeResType::GroupCursor, 304, cursor_group(8, 0));
    EXPECT_EQ(w16_LoadCursor(1, 300), 0);  // no executable loaded
    load_exe(b.build());
    // A group of 19 bytes, one without entries, one naming a missing image,
    // one naming an empty image, and no group at all.
    for (uint16_t id : {301, 302, 303, 304, 999}) EXPECT_EQ(w16_LoadCursor(1, id), 0) << id;
    EXPECT_EQ(w16_LoadCursor(1, 0x10000 | 300), 0);  // a name, not an id
    EXPECT_EQ(g_cursor_count, 0);
    EXPECT_NE(w16_LoadCursor(1, 300), 0);
    EXPECT_NE(w16_LoadCursor(2, 300), w16_LoadCursor(1, 300));  // another instance, another entry
    EXPECT_EQ(g_cursor_count, 2);
}

TEST_F(Cursors, PredefinedCursorsAreBlocksHoldingTheirId) {
    const uint16_t arrow = w16_LoadCursor(0, 32512);
    ASSERT_NE(arrow, 0);
    EXPECT_EQ(w16_LoadCursor(0, 32512), arrow);
    EXPECT_EQ(block_bytes(arrow, 2), (Bytes{0x00, 0x7F}));
    EXPECT_EQ(vm_seg(vm_handle_to_sel(arrow))->size, 2u);
    EXPECT_EQ(w16_LoadCursor(0, 32511), 0);
    EXPECT_EQ(w16_LoadCursor(0, 32651), 0);
    EXPECT_NE(w16_LoadCursor(0, 32650), 0);
    EXPECT_EQ(w16_LoadCursor(0, 0x00017F00), 0);  // a far pointer to a name
    EXPECT_EQ(w16_SetCursor(arrow), 0);
    ASSERT_EQ(g_handed.size(), 1u);
    EXPECT_EQ(g_handed[0].resource, nullptr);
    EXPECT_EQ(g_handed[0].length, 0);
    EXPECT_EQ(g_handed[0].id, 32512);
}

TEST_F(Cursors, SetCursorRecordsOnlyChangesAndZeroMeansNoCursor) {
    const uint16_t arrow = w16_LoadCursor(0, 32512);
    const uint16_t wait = w16_LoadCursor(0, 32514);
    EXPECT_EQ(w16_SetCursor(arrow), 0);
    EXPECT_EQ(w16_SetCursor(arrow), arrow);  // the same: nothing recorded or handed
    EXPECT_EQ(g_cursor_events.size(), 1u);
    EXPECT_EQ(g_handed.size(), 1u);
    EXPECT_EQ(g_ticks, 2);  // the observer ticks on every call
    EXPECT_EQ(w16_SetCursor(wait), arrow);
    EXPECT_EQ(w16_SetCursor(0), wait);
    ASSERT_EQ(g_handed.size(), 3u);
    EXPECT_EQ(g_handed[2].resource, nullptr);
    EXPECT_EQ(g_handed[2].length, 0);
    EXPECT_EQ(g_handed[2].id, 0);
    ASSERT_EQ(g_cursor_events.size(), 3u);
    EXPECT_EQ(g_cursor_events[2].p.u16[0], 0);
    EXPECT_EQ(g_cursor_events[2].p.u16[1], wait);
    // A handle that is no cursor hands no resource either.
    EXPECT_EQ(w16_SetCursor(0x4242), 0);
    EXPECT_EQ(g_handed.back().id, 0);
    uint16_t instance = 7, id = 7;
    EXPECT_EQ(w16_cursor_info(0x4242, &instance, &id), -1);
    EXPECT_EQ(instance + id, 0);
}

TEST_F(Cursors, TheSixtyFifthCursorGetsAHandleButNoEntry) {
    for (uint16_t id = 32512; id < 32512 + kCursorMax; ++id) ASSERT_NE(w16_LoadCursor(0, id), 0);
    EXPECT_EQ(g_cursor_count, kCursorMax);
    const uint16_t extra = w16_LoadCursor(0, 32512 + kCursorMax);
    ASSERT_NE(extra, 0);
    EXPECT_EQ(g_cursor_count, kCursorMax);
    EXPECT_EQ(w16_SetCursor(extra), 0);
    ASSERT_EQ(g_handed.size(), 1u);
    EXPECT_EQ(g_handed[0].id, 0);  // not in the table: no cursor to show
    EXPECT_EQ(w16_current_cursor(), extra);
}

TEST_F(Cursors, AHeldObservationGuardSkipsThePresentation) {
    const uint16_t arrow = w16_LoadCursor(0, 32512);
    ASSERT_EQ(w16_obs_begin(), 1);
    const uint32_t skipped = g_diag.skipped_calls;
    EXPECT_EQ(w16_SetCursor(arrow), 0);
    w16_obs_end();
    EXPECT_TRUE(g_handed.empty());
    EXPECT_TRUE(g_cursor_events.empty());
    EXPECT_EQ(g_diag.skipped_calls, skipped + 3);  // the tick, the event and the hand-over
    EXPECT_EQ(w16_current_cursor(), arrow);
}

TEST_F(Cursors, SetCursorPresentsADueFrame) {
    ASSERT_EQ(vm_define_segment(0x12D0, SelKind::NeData, nullptr, 0, 0x200), 0);
    w16_palette_reset();
    w16_present(1);
    EXPECT_EQ(g_frames, 1);
    w16_screen_dirty(W16Rect{0, 0, 8, 8});
    w16_SetCursor(w16_LoadCursor(0, 32512));  // not due yet
    EXPECT_EQ(g_frames, 1);
    w16_clock_advance(kFramePeriodUs);
    w16_SetCursor(w16_LoadCursor(0, 32513));
    EXPECT_EQ(g_frames, 2);
}

TEST_F(Cursors, TheUserResetEmptiesTheTable) {
    w16_SetCursor(w16_LoadCursor(0, 32512));
    w16_user_reset();
    EXPECT_EQ(g_cursor_count, 0);
    EXPECT_EQ(w16_current_cursor(), 0);
}

TEST_F(Cursors, TheSyntheticExecutablesCursorGroupsLoad) {
    reset_vm();  // the executable defines its own segments
    load_exe(game_exe());
    for (uint16_t id = 129; id <= 143; ++id) {
        const uint16_t h = w16_LoadCursor(1, id);
        ASSERT_NE(h, 0) << id;
        const Bytes hot = block_bytes(h, 4);
        EXPECT_EQ(hot, id == 129 ? (Bytes{0, 0, 0, 0}) : (Bytes{16, 0, 16, 0})) << id;
    }
}

}  // namespace cursor_test_cpp
