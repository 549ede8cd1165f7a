// The small USER services: the system metrics table, LoadIcon with its cache
// and choice of image, the icon decoder held against icoutils' reading of
// icons ImageMagick made, LoadAccelerators and TranslateAccelerator as a
// table of keys, modifiers and menu states, sndPlaySound and MessageBeep as
// the host and the observation see them, and WinHelp's notice.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/host/host_sound.h"
#include "platform/vm/vm_block.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_menu.h"
#include "platform/w16/user/user_misc.h"
#include "platform/w16/user/user_msgbox.h"
#include "tests/fixtures/dialog_writer.h"
#include "tests/fixtures/icon_writer.h"
#include "tests/fixtures/png_libpng.h"
#include "tests/support/oracle.h"
#include "tests/w16/menu_kit.h"

namespace user_misc_test_cpp {

// The instance passed to the loaders for resources of the executable that a test has loaded.
constexpr uint16_t kInst = 0x1422;
constexpr uint8_t VK_F1 = 0x70, VK_F2 = 0x71, VK_F3 = 0x72, VK_F5 = 0x74, VK_F6 = 0x75;

class MiscTest : public MenuKit {
  protected:
    // The bytes of a global block.
    static std::vector<uint8_t> block_bytes(uint16_t handle) {
        // The handle must name a live block, as nothing here checks for a missing one. The bytes
        // are copied, so the result outlives the block.
        const uint16_t sel = vm_handle_to_sel(handle);
        const SelectorEntry *e = vm_seg(sel);
        return std::vector<uint8_t>(e->host, e->host + e->size);
    }
    // A key message with the modifiers as the queue's key states say.
    static int16_t translate(uint16_t hwnd, uint16_t haccel, uint16_t message, uint16_t key,
                             bool shift = false, bool ctrl = false, bool alt = false) {
        // 0x80 is the "key is down" bit. The message itself carries no modifiers, so they have to
        // be in the key states before the call is made.
        g_keys[VK_SHIFT] = shift ? 0x80 : 0;
        g_keys[VK_CONTROL] = ctrl ? 0x80 : 0;
        g_keys[VK_MENU] = alt ? 0x80 : 0;
        W16Msg m;
        m.hwnd = hwnd;
        m.message = message;
        m.wparam = key;
        // The call takes the address of a message in emulated memory, so the structure is written
        // there first.
        const uint32_t at = scratch(0x2E00);
        w16_msg_write(at, m);
        const int16_t r = w16_TranslateAccelerator(hwnd, haccel, at);
        // Released again, so that a modifier does not leak into the next translation.
        g_keys[VK_SHIFT] = g_keys[VK_CONTROL] = g_keys[VK_MENU] = 0;
        return r;
    }
};

// ---- System metrics -----------------------------------------------------------------------

TEST_F(MiscTest, SystemMetricsComeFromTheTableAndTheScreen) {
    // Indexed by metric number, for a screen of 640 x 480. Entry 17, the height of a full-screen
    // client area, is 480 less the caption height of 20 in entry 4.
    const int16_t table[43] = {640, 480, 17,  17, 20,  1,  1,  4, 4,  17, 17, 32, 32, 32,  32,
                               18,  640, 460, 0,  1,   17, 17, 0, 0,  0,  0,  0,  0,  100, 28,
                               18,  18,  3,   3,  100, 28, 4,  4, 64, 64, 0,  0,  0};
    for (int16_t i = 0; i < 43; ++i) EXPECT_EQ(w16_GetSystemMetrics(i), table[i]) << i;
    // 43 is the first index past the table and -1 lies before it; both give 0 and not a
    // neighbouring value.
    EXPECT_EQ(w16_GetSystemMetrics(43), 0);
    EXPECT_EQ(w16_GetSystemMetrics(-1), 0);
    // Of the entries checked here, 0 and 16 follow the width and 1 and 17 the height: 600 - 20 =
    // 580.
    w16_set_screen_size(800, 600);
    EXPECT_EQ(w16_GetSystemMetrics(0), 800);
    EXPECT_EQ(w16_GetSystemMetrics(1), 600);
    EXPECT_EQ(w16_GetSystemMetrics(16), 800);
    EXPECT_EQ(w16_GetSystemMetrics(17), 580);
}

// ---- Icons ----------------------------------------------------------------------------------

TEST_F(MiscTest, StockIconsAreCachedAndNamesMustBeginWithHash) {
    const uint16_t hand = w16_LoadIcon(0, IDI_HAND);
    ASSERT_NE(hand, 0);
    EXPECT_EQ(w16_LoadIcon(0, IDI_HAND), hand);
    // A stock icon's block holds nothing but its id, low byte first: 0x7F01, which is 32513 in
    // decimal and so the number used in the names below.
    EXPECT_EQ(block_bytes(hand), (std::vector<uint8_t>{0x01, 0x7F}));
    EXPECT_NE(w16_LoadIcon(0, IDI_APPLICATION), hand);
    EXPECT_NE(w16_LoadIcon(0, IDI_ASTERISK), 0);
    // The stock ids loaded by these tests run from 0x7F00 to 0x7F04, so this is the first one past
    // them.
    EXPECT_EQ(w16_LoadIcon(0, 0x7F05), 0);
    EXPECT_EQ(w16_LoadIcon(0, text("HAND", 0x500)), 0);
    EXPECT_EQ(w16_LoadIcon(0, text("", 0x500)), 0);
    EXPECT_EQ(w16_LoadIcon(0, text("#32513", 0x500)), hand);  // "#" and the id
    EXPECT_EQ(vm_seg(vm_handle_to_sel(hand))->flags, 0x42);
    // The digits stop at the first other character, only 7 characters are
    // read, and the id keeps 16 bits.
    EXPECT_EQ(w16_LoadIcon(0, text("#32513z", 0x500)), hand);
    EXPECT_EQ(w16_LoadIcon(0, text("#032513", 0x500)), hand);
    EXPECT_EQ(w16_LoadIcon(0, text("#0032513", 0x500)), 0);   // "#003251"
    EXPECT_EQ(w16_LoadIcon(0, text("#98049", 0x500)), hand);  // 98049 - 65536
    EXPECT_EQ(w16_LoadIcon(0, text("#", 0x500)), 0);          // id 0: no stock icon
    // A stock icon has no picture to draw.
    uint32_t colours[32 * 32];
    uint8_t mask[32 * 32];
    // Started at -1 so that the 0 expected afterwards must have been written by the failing
    // decode.
    int32_t w = -1, h = -1;
    EXPECT_EQ(w16_icon_decode(hand, colours, mask, &w, &h), 0);
    EXPECT_EQ(w, 0);
}

TEST_F(MiscTest, TheGroupChoosesThe32By32Icon16ColoursElseTheFirst) {
    std::vector<uint8_t> images[4];
    // The images are no real icons. Their first byte, 0xA0 to 0xA3, tells which of them LoadIcon
    // picked.
    for (int i = 0; i < 4; ++i) images[i].assign(48, static_cast<uint8_t>(0xA0 + i));
    NeBuilder b;
    for (uint16_t i = 0; i < 4; ++i) b.add_resource(NeResType::Icon, 10 + i, images[i]);
    b.add_resource(NeResType::GroupIcon, 1,
                   group_icon_resource(
                       {{16, 16, 16, 4, 48, 10}, {32, 32, 2, 1, 48, 11}, {32, 32, 16, 4, 48, 12}}));
    // No entry here is both 32 x 32 and 16 colours, so the first one, image 13, is taken although
    // the second has the right size.
    b.add_resource(NeResType::GroupIcon, 2,
                   group_icon_resource({{16, 16, 16, 4, 48, 13}, {32, 32, 2, 1, 48, 11}}));
    b.add_resource(NeResType::GroupIcon, 3, group_icon_resource({}));  // no entry
    // The entry looks like a perfect match, but there is no icon resource with number 99 to load.
    b.add_resource(NeResType::GroupIcon, 4, group_icon_resource({{32, 32, 16, 4, 48, 99}}));
    std::vector<uint8_t> short_group = group_icon_resource({{32, 32, 16, 4, 48, 12}});
    // Byte 4 is the low byte of the entry count in the group's header. Claiming 3 where one entry
    // is present makes the load fail, even though that one would do.
    short_group[4] = 3;  // claims more entries than it holds
    b.add_resource(NeResType::GroupIcon, 5, short_group);
    b.set_resource_shift(0);
    load_executable(b);
    // Lets a failed load show up as 0 in a comparison, since block_bytes must not be given a null
    // handle.
    const auto first_bytes = [](uint16_t handle) {
        return handle != 0 ? block_bytes(handle).at(0) : 0;
    };
    EXPECT_EQ(first_bytes(w16_LoadIcon(kInst, 1)), 0xA2);
    EXPECT_EQ(first_bytes(w16_LoadIcon(kInst, text("#2", 0x500))), 0xA3);
    // In turn: no entries, a missing image, a count that is too large, and a group that does not
    // exist.
    for (const uint16_t id : {3, 4, 5, 6}) EXPECT_EQ(w16_LoadIcon(kInst, id), 0) << id;
    // Eight icons are cached; the ninth is made again on every call.
    for (uint16_t id = 0x7F00; id <= 0x7F04; ++id) w16_LoadIcon(0, id);
    // Two icons from the executable and the five stock ones. The failed loads above took no place
    // in the cache.
    EXPECT_EQ(g_nicons, 7);
    w16_LoadIcon(kInst, 2);  // the name "#2" loaded it: cached
    EXPECT_EQ(g_nicons, 7);
    w16_LoadIcon(0x1234, 1);  // another instance: a new entry
    EXPECT_EQ(g_nicons, 8);
    // A full cache does not make the load fail. The icon is returned but not remembered, which is
    // why the next call gives a different handle.
    const uint16_t ninth = w16_LoadIcon(0x5678, 1);
    EXPECT_NE(ninth, 0);
    EXPECT_NE(w16_LoadIcon(0x5678, 1), ninth);
    EXPECT_EQ(g_nicons, 8);
}

// Icons ImageMagick draws, decoded by the emulation and by icotool.
TEST_F(MiscTest, DecodedIconsMatchIcoutilsReadingOfImageMagicksIcons) {
    ZAN_REQUIRE_PROGRAM("convert", "imagemagick");
    ZAN_REQUIRE_PROGRAM("icotool", "icoutils");
    // The three cases cover the depths 4, 8 and 1, with and without transparency, and one image
    // larger than the 32 x 32 output.
    const struct {
        const char *name;
        const char *draw;  // ImageMagick's arguments after the output size
        int bits;          // the depth ImageMagick chooses for it
    } cases[] = {
        // Four colours and transparency: 4 bits a pixel and a mask.
        {"four",
         "-size 32x32 xc:none +antialias -fill red -draw \"rectangle 4,4 20,12\" -fill "
         "blue -draw \"circle 16,20 16,26\" -fill lime -draw \"rectangle 22,2 30,8\" "
         "-type PaletteAlpha",
         4},
        // Sixty colours of a gradient: 8 bits.
        {"many", "-size 32x32 gradient:red-blue -colors 60", 8},
        // One colour and transparency, wider and taller than 32: 1 bit, cut.
        {"wide",
         "-size 48x40 xc:none +antialias -fill black -draw \"line 0,0 47,39\" -draw "
         "\"rectangle 30,2 44,10\" -type PaletteAlpha",
         1},
    };
    NeBuilder b;
    // The numbers for the images start well away from the group ids, so a mix-up of the two would
    // find nothing.
    uint16_t next_image = 100;
    for (uint16_t i = 0; i < 3; ++i) {
        const std::string ico = root.at(std::string(cases[i].name) + ".ico");
        const std::string command =
            std::string("convert ") + cases[i].draw + " ICO:" + ico + " 2>/dev/null";
        // The errors of the tool are discarded, so the command itself is printed to let a failure
        // be repeated by hand.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::string file = root.read(std::string(cases[i].name) + ".ico");
        // The group is built to refer to next_image. The counter may therefore advance only when
        // the image is added under that number, below.
        const IconResources r =
            icon_resources(std::vector<uint8_t>(file.begin(), file.end()), next_image);
        ASSERT_EQ(r.icons.size(), 1u) << cases[i].name;
        // Guards the purpose of the case: had the tool chosen another depth, the comparison could
        // still succeed without testing the depth meant.
        ASSERT_EQ(r.icons[0][14], cases[i].bits) << cases[i].name;  // biBitCount
        b.add_resource(NeResType::GroupIcon, 1 + i, r.group);
        b.add_resource(NeResType::Icon, next_image++, r.icons[0]);
    }
    load_executable(b);
    for (uint16_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string png = root.at(std::string(cases[i].name) + ".png");
        const std::string command = "icotool -x -o " + png + " " +
                                    root.at(std::string(cases[i].name) + ".ico") + " 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::string bytes = root.read(std::string(cases[i].name) + ".png");
        const std::vector<uint32_t> want =
            libpng_argb(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
        ASSERT_FALSE(want.empty());
        // The third picture is 48 x 40. The decoder cuts it to its top left 32 x 32, so the
        // reference keeps its own row length.
        const int32_t want_w = i == 2 ? 48 : 32;
        ASSERT_EQ(want.size(), size_t(want_w) * (i == 2 ? 40 : 32));

        const uint16_t icon = w16_LoadIcon(kInst, 1 + i);
        ASSERT_NE(icon, 0);
        uint32_t colours[32 * 32];
        uint8_t mask[32 * 32];
        int32_t w = 0, h = 0;
        ASSERT_EQ(w16_icon_decode(icon, colours, mask, &w, &h), 1);
        EXPECT_EQ(w, 32);
        EXPECT_EQ(h, 32);
        int transparent = 0, differ = 0;
        for (int32_t y = 0; y < 32; ++y) {
            for (int32_t x = 0; x < 32; ++x) {
                // The reference steps by its own width, 48 for the wide picture, while the
                // decoder's arrays step by 32 whatever the icon's size.
                const uint32_t p = want[size_t(y) * want_w + x];
                const bool clear = (p >> 24) == 0;
                transparent += clear;
                differ += mask[y * 32 + x] != (clear ? 1 : 0);
                // The colour beneath a transparent pixel is left out of the comparison; the mask
                // alone decides there.
                if (clear) continue;
                // The PNG pixel is 0xAARRGGBB, so red and blue change places: 0xFF112233 becomes
                // 0x00332211.
                const uint32_t colorref =
                    (p >> 16 & 0xFF) | (p & 0xFF00) | (p & 0xFF) << 16;  // 0x00BBGGRR
                differ += colours[y * 32 + x] != colorref;
            }
        }
        EXPECT_EQ(differ, 0);
        // Makes sure the mask was really exercised: the first and third pictures have transparent
        // pixels, the gradient has none.
        EXPECT_EQ(transparent > 0, i != 1);

        // The same image as the program's own icon: opaque pixels in their
        // colour, the masked ones fully transparent, as icotool gives them.
        uint32_t argb[32 * 32];
        ASSERT_EQ(w16_module_icon_argb(1 + i, argb, &w, &h), 1);
        EXPECT_EQ(w, 32);
        EXPECT_EQ(h, 32);
        int argb_differ = 0;
        for (int32_t y = 0; y < 32; ++y) {
            for (int32_t x = 0; x < 32; ++x) {
                const uint32_t p = want[size_t(y) * want_w + x];
                // A transparent pixel must be 0 as a whole, colour included, and the others must
                // have full alpha. Red and blue keep their PNG order here, unlike in the decoder's
                // output.
                argb_differ += argb[y * 32 + x] != ((p >> 24) == 0 ? 0u : p | 0xFF000000u);
            }
        }
        EXPECT_EQ(argb_differ, 0);
    }
    uint32_t argb[32 * 32];
    // Set to 1 so that the zeros expected below show that a failed call clears both sizes.
    int32_t w = 1, h = 1;
    EXPECT_EQ(w16_module_icon_argb(99, argb, &w, &h), 0) << "no such icon group";
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST_F(MiscTest, IconsThatFailTheChecksAreNotDecoded) {
    // A 2 x 2, 1-bit icon: header, two colours, XOR rows, AND rows.
    std::vector<uint8_t> good(40 + 8 + 8 + 8, 0);
    // Stores a value low byte first, as the header's 32-bit fields are laid out.
    const auto put32 = [](std::vector<uint8_t> &v, size_t at, uint32_t x) {
        for (int k = 0; k < 4; ++k) v[at + k] = static_cast<uint8_t>(x >> (8 * k));
    };
    put32(good, 0, 40);
    put32(good, 4, 2);
    // The height in an icon's header counts the colour rows and the mask rows together, so an icon
    // 2 pixels high says 4.
    put32(good, 8, 4);
    good[12] = 1;
    good[14] = 1;
    put32(good, 44, 0x00FFFFFF);  // colour 1: white
    // Rows are stored from the bottom up and the leftmost pixel is the highest bit, so 0x40 in the
    // first stored row is the second pixel of the bottom row.
    good[48] = 0x40;              // bottom row: pixel 1 of colour 1
    good[56 + 4] = 0x80;          // top row's mask: pixel 0 transparent
    struct Case {
        const char *what;
        // The offset in the header at which the good icon is changed, so each case fails for that
        // one field.
        size_t at;
        uint32_t value;
    };
    // The heights are doubled: 1 leaves no whole row, and 514 means 257 rows, one more than the
    // 256 that a later test decodes. A height of 6 means 3 rows, which need 40 + 8 + 12 + 12 = 72
    // bytes where the block has 64.
    const Case cases[] = {{"header too small", 0, 39}, {"header past the end", 0, 64},
                          {"no width", 4, 0},          {"too wide", 4, 257},
                          {"too short", 8, 1},         {"too tall", 8, 514},
                          {"24 bits", 14, 24},         {"rows past the end", 8, 6}};
    NeBuilder b;
    b.set_resource_shift(0);
    b.add_resource(NeResType::Icon, 50, good);
    b.add_resource(NeResType::GroupIcon, 1, group_icon_resource({{2, 2, 2, 1, 64, 50}}));
    for (uint16_t i = 0; i < 8; ++i) {
        std::vector<uint8_t> bad = good;
        // The bit count is a 16-bit field, so its low byte is set alone and the field after it is
        // not written.
        if (cases[i].at == 14) {
            bad[14] = static_cast<uint8_t>(cases[i].value);
        } else {
            put32(bad, cases[i].at, cases[i].value);
        }
        b.add_resource(NeResType::Icon, 60 + i, bad);
        b.add_resource(NeResType::GroupIcon, 10 + i,
                       group_icon_resource({{2, 2, 2, 1, 64, static_cast<uint16_t>(60 + i)}}));
    }
    load_executable(b);
    uint32_t colours[32 * 32];
    uint8_t mask[32 * 32];
    int32_t w = 0, h = 0;
    // The unchanged icon is decoded first, so the failures below can be put down to the changed
    // field.
    const uint16_t icon = w16_LoadIcon(kInst, 1);
    ASSERT_EQ(w16_icon_decode(icon, colours, mask, &w, &h), 1);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    // Output rows are 32 apart even for an icon 2 pixels wide, hence index 32 + 1 for the second
    // pixel of the second row.
    EXPECT_EQ(colours[32 + 1], 0x00FFFFFFu);  // the bottom row is output row 1
    EXPECT_EQ(colours[32 + 0], 0u);
    EXPECT_EQ(mask[0], 1);
    EXPECT_EQ(mask[1], 0);
    for (uint16_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(cases[i].what);
        // The good icon and the first six bad ones fill seven of the eight places; emptying the
        // cache for the last two keeps their loads from overfilling it.
        if (i >= 6) w16_user_misc_reset();  // room in the cache
        const uint16_t bad = w16_LoadIcon(kInst, 10 + i);
        // LoadIcon accepts the damaged image without looking into it. Rejecting it is the
        // decoder's part.
        ASSERT_NE(bad, 0);
        EXPECT_EQ(w16_icon_decode(bad, colours, mask, &w, &h), 0);
    }
    // A freed icon is not drawn, nor a handle that was never an icon.
    w16_user_misc_reset();
    const uint16_t again = w16_LoadIcon(kInst, 1);
    // The block is freed behind the cache's back, so the decoder has to notice from the handle
    // itself that there is nothing to read.
    vm_block_free(vm_handle_to_sel(again));
    EXPECT_EQ(w16_icon_decode(again, colours, mask, &w, &h), 0);
    EXPECT_EQ(w16_icon_decode(0x1432, colours, mask, &w, &h), 0);
}

// The colour table holds biClrUsed entries when that lies from 1 to 2^bits,
// else 2^bits; an index past the table takes entry 0.
TEST_F(MiscTest, TheColourCountFollowsBiClrUsedAndIndicesPastItTakeEntryZero) {
    // Entry i: red 0x20 + i, green 0x10 + i, blue i.
    const auto colour = [](uint32_t i) { return (0x20 + i) | (0x10 + i) << 8 | i << 16; };
    const struct {
        // The value for the header, which in the second and last cases differs from the number of
        // entries that follow it.
        uint32_t used;
        uint32_t table;  // the entries present
        // The colours expected for the two pixels of each row, which use indices 1 and 15 at the
        // top, 2 and 3 at the bottom.
        uint32_t top[2], bottom[2];
    } cases[] = {
        {3, 3, {colour(1), colour(0)}, {colour(2), colour(0)}},
        {0, 16, {colour(1), colour(15)}, {colour(2), colour(3)}},
        {16, 16, {colour(1), colour(15)}, {colour(2), colour(3)}},
        {17, 16, {colour(1), colour(15)}, {colour(2), colour(3)}},
    };
    NeBuilder b;
    b.set_resource_shift(0);
    for (uint16_t i = 0; i < 4; ++i) {
        // A 2 x 2 icon of 4 bits a pixel: rows of 4 bytes, bottom row first.
        std::vector<uint8_t> icon(40 + 4 * cases[i].table + 8 + 8, 0);
        icon[0] = 40;
        icon[4] = 2;
        icon[8] = 4;
        icon[12] = 1;
        icon[14] = 4;
        icon[32] = static_cast<uint8_t>(cases[i].used);
        for (uint32_t k = 0; k < cases[i].table; ++k) {
            // An entry is stored blue, green, red and a spare byte, which is the reverse of the
            // byte order in the expected values.
            icon[40 + 4 * k] = static_cast<uint8_t>(k);
            icon[40 + 4 * k + 1] = static_cast<uint8_t>(0x10 + k);
            icon[40 + 4 * k + 2] = static_cast<uint8_t>(0x20 + k);
        }
        const size_t rows = 40 + 4 * cases[i].table;
        // Two pixels share a byte, with the left one in the upper four bits.
        icon[rows] = 0x23;          // bottom row: indices 2 and 3
        icon[rows + 4] = 0x1F;      // top row: indices 1 and 15
        icon[rows + 8 + 4] = 0x40;  // top row's mask: pixel 1
        b.add_resource(NeResType::Icon, 70 + i, icon);
        b.add_resource(NeResType::GroupIcon, 20 + i,
                       group_icon_resource(
                           {{2, 2, 16, 4, uint32_t(icon.size()), static_cast<uint16_t>(70 + i)}}));
    }
    load_executable(b);
    for (uint16_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].used);
        uint32_t colours[32 * 32];
        uint8_t mask[32 * 32];
        int32_t w = 0, h = 0;
        ASSERT_EQ(w16_icon_decode(w16_LoadIcon(kInst, 20 + i), colours, mask, &w, &h), 1);
        EXPECT_EQ(w, 2);
        EXPECT_EQ(h, 2);
        EXPECT_EQ(colours[0], cases[i].top[0]);
        EXPECT_EQ(colours[1], cases[i].top[1]);
        EXPECT_EQ(colours[32], cases[i].bottom[0]);
        EXPECT_EQ(colours[33], cases[i].bottom[1]);
        // The four mask values are read as one binary number, in the order top left, top right,
        // bottom left, bottom right. 4 means that the top right pixel alone is transparent.
        EXPECT_EQ(mask[0] * 8 + mask[1] * 4 + mask[32] * 2 + mask[33], 4);
    }
}

// A 256 x 256 icon of 8 bits a pixel is larger than 64 KiB: its top rows lie
// past the block's first 64 KiB and are read from there.
TEST_F(MiscTest, AnIconLargerThan64KiBIsDecodedFromItsTopRows) {
    // kXor is 40 + 1024 = 1064 and kAnd is 1064 + 65536 = 66600. The whole mask therefore lies
    // beyond offset 65536, and so does the last colour row, which begins at 66344.
    constexpr uint32_t kSide = 256, kTable = 40, kXor = kTable + 256 * 4;
    constexpr uint32_t kAnd = kXor + kSide * kSide, kAndStride = kSide / 8;
    std::vector<uint8_t> icon(kAnd + kAndStride * kSide, 0);
    icon[0] = 40;
    icon[5] = 1;  // width 256
    icon[9] = 2;  // height 512: XOR and AND
    icon[12] = 1;
    icon[14] = 8;
    for (uint32_t k = 0; k < 256; ++k) {
        icon[kTable + 4 * k] = static_cast<uint8_t>(k);             // blue
        icon[kTable + 4 * k + 1] = static_cast<uint8_t>(255 - k);   // green
        icon[kTable + 4 * k + 2] = static_cast<uint8_t>(k ^ 0x55);  // red
    }
    // Row r (bottom first): pixel x has index x + 3r; odd rows are masked.
    for (uint32_t r = 0; r < kSide; ++r) {
        // Shifting the pattern by 3 from row to row gives neighbouring rows different indices, so
        // a row read from the wrong place shows up.
        for (uint32_t x = 0; x < kSide; ++x) icon[kXor + r * kSide + x] = uint8_t(x + 3 * r);
        if (r % 2 == 1) std::memset(&icon[kAnd + r * kAndStride], 0xFF, kAndStride);
    }
    ASSERT_GT(icon.size(), 0x10000u);
    NeBuilder b;
    // At 74792 bytes the length does not fit the 16-bit field of the resource table. In units of
    // 16 bytes it is 4675.
    b.set_resource_shift(4);  // lengths beyond 64 KiB need a unit
    b.add_resource(NeResType::Icon, 80, icon);
    b.add_resource(NeResType::GroupIcon, 30,
                   group_icon_resource({{0, 0, 0, 8, uint32_t(icon.size()), 80}}));
    load_executable(b);
    std::vector<uint32_t> colours(32 * 32);
    std::vector<uint8_t> mask(32 * 32);
    int32_t w = 0, h = 0;
    ASSERT_EQ(w16_icon_decode(w16_LoadIcon(kInst, 30), colours.data(), mask.data(), &w, &h), 1);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
    int differ = 0;
    for (uint32_t y = 0; y < 32; ++y) {
        // The stored rows run from the bottom up, so output row 0 is the last one, 255. Rows 0 to
        // 31 thus come from stored rows 255 down to 224, on both sides of the 64 KiB mark: row 251
        // starts at 65320 and crosses it.
        const uint32_t r = kSide - 1 - y;
        for (uint32_t x = 0; x < 32; ++x) {
            const uint32_t k = (x + 3 * r) & 0xFF;
            // At x = 0, y = 0 the index is 765 & 255 = 253, so blue is 253, green 2 and red 253 ^
            // 0x55 = 168. The colour is checked beneath masked pixels too.
            differ += colours[y * 32 + x] != ((k ^ 0x55) | (255 - k) << 8 | k << 16);
            differ += mask[y * 32 + x] != (r % 2);
        }
    }
    EXPECT_EQ(differ, 0);
}

// ---- Accelerators ---------------------------------------------------------------------------

class AccelTest : public MiscTest {
  protected:
    uint16_t window = 0;
    uint16_t table = 0;

    void SetUp() override {
        MiscTest::SetUp();
        NeBuilder b;
        b.set_resource_shift(0);  // resources not padded: the block holds the entries alone
        // The bar holds a popup at position 0, a plain item at 1 and a second popup at 2. The
        // grayed and disabled items share the first popup with a normal one.
        b.add_resource(
            NeResType::Menu, 128,
            menu_resource({popup("&Game", {item("&New", 101), item("&Save", 102, MF_GRAYED),
                                           item("&Quit", 103, MF_DISABLED)}),
                           item("&Help", 104), popup("&View", {item("&Zoom", 105)})}));
        // The entries mix virtual keys with plain characters, commands found in the menu with some
        // that are not (201, 202, 300), and one key listed twice, of which the first entry must
        // win.
        b.add_resource(NeResType::Accelerator, 12,
                       accelerator_resource({{FVIRTKEY, VK_F1, 104},
                                             {FVIRTKEY | FCONTROL, 'N', 101},
                                             {FVIRTKEY | FSHIFT | FALT, VK_F2, 101},
                                             {0, 'q', 201},
                                             {FALT, 'x', 202},
                                             {FVIRTKEY, VK_F3, 102},
                                             {FVIRTKEY, VK_F4, 103},
                                             {FVIRTKEY, VK_F5, 300},
                                             {FVIRTKEY, VK_F6, 105},
                                             {FVIRTKEY, VK_F1, 999}}));  // shadowed by the first
        // The menu and the accelerators come from this image, so it has to be loaded before the
        // window and the table are made.
        load_executable(b);
        register_menu_class("Game", 128);
        window = create("Game", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200);
        // The digits of the name end at 'x', so this is resource 12.
        table = w16_LoadAccelerators(kInst, text("#12x", 0x500));
        ASSERT_NE(table, 0);
        // Throws away the messages from creating the window, so a test sees just those of its own
        // keys.
        take();
    }
};

TEST_F(AccelTest, KeysCharactersAndModifiersMatchTheTable) {
    const struct {
        uint16_t message;
        uint16_t key;
        bool shift, ctrl, alt;
        // 1 means that the key was used up, which includes keys whose menu item is grayed or
        // disabled. The result by itself thus does not say whether a command was sent.
        int16_t result;
        int32_t command;  // -1: no WM_COMMAND
    } cases[] = {
        {WM_KEYDOWN, VK_F1, false, false, false, 1, 104},
        {WM_SYSKEYDOWN, VK_F1, false, false, false, 1, 104},
        {WM_KEYDOWN, VK_F1, true, false, false, 0, -1},  // Shift not asked for
        {WM_KEYDOWN, VK_F1, false, true, false, 0, -1},
        {WM_KEYDOWN, VK_F1, false, false, true, 0, -1},
        {WM_KEYUP, VK_F1, false, false, false, 0, -1},
        {WM_CHAR, VK_F1, false, false, false, 0, -1},  // a virtual key is no character
        {WM_KEYDOWN, 'N', false, true, false, 1, 101},
        {WM_KEYDOWN, 'N', false, false, false, 0, -1},
        {WM_KEYDOWN, 'N', true, true, false, 0, -1},
        {WM_SYSKEYDOWN, VK_F2, true, false, true, 1, 101},
        {WM_SYSKEYDOWN, VK_F2, false, false, true, 0, -1},
        {WM_CHAR, 'q', false, false, false, 1, 201},
        {WM_CHAR, 'q', true, true, true, 1, 201},  // modifiers do not matter for characters
        {WM_CHAR, 'Q', false, false, false, 0, -1},
        {WM_SYSCHAR, 'q', false, false, true, 0, -1},
        {WM_KEYDOWN, 'q', false, false, false, 0, -1},
        {WM_SYSCHAR, 'x', false, false, true, 1, 202},
        {WM_CHAR, 'x', false, false, false, 0, -1},
        {WM_KEYDOWN, VK_F3, false, false, false, 1, -1},   // grayed: swallowed
        {WM_KEYDOWN, VK_F4, false, false, false, 1, -1},   // disabled: swallowed
        {WM_KEYDOWN, VK_F5, false, false, false, 1, 300},  // in no menu
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.message << " " << c.key << " " << c.shift << c.ctrl << c.alt);
        // Empties the record of the previous case, whose WM_COMMAND would otherwise be counted
        // here.
        take();
        EXPECT_EQ(translate(window, table, c.message, c.key, c.shift, c.ctrl, c.alt), c.result);
        const std::vector<Seen> got = only(take(), {WM_COMMAND});
        if (c.command < 0) {
            EXPECT_TRUE(got.empty());
        } else {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].wparam, c.command);
            // The high word of 1 tells the window that the command came from an accelerator and
            // not from a menu.
            EXPECT_EQ(got[0].lparam, 0x10000u);
        }
    }
}

TEST_F(AccelTest, TheMenuIsToldFirstWhenItHoldsTheCommand) {
    const uint16_t bar = w16_GetMenu(window);
    // For an item that opens a popup, the value returned is the popup's handle, which is what
    // WM_INITMENUPOPUP carries in wparam.
    const uint16_t game = static_cast<uint16_t>(w16_menu_item_id(bar, 0));
    // In a popup: WM_INITMENU, WM_INITMENUPOPUP with the popup's place, WM_COMMAND.
    translate(window, table, WM_KEYDOWN, 'N', false, true);
    // The order matters: a program may enable or gray the item while it handles the first two
    // messages, before the command is sent.
    EXPECT_TRUE(same_sequence(only(take(), {WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND}),
                              {{window, WM_INITMENU, bar, 0},
                               {window, WM_INITMENUPOPUP, game, 0},
                               {window, WM_COMMAND, 101, 0x10000}}));
    // In the popup at position 2: its position is told.
    const uint16_t view = static_cast<uint16_t>(w16_menu_item_id(bar, 2));
    translate(window, table, WM_KEYDOWN, VK_F6);
    EXPECT_TRUE(same_sequence(only(take(), {WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND}),
                              {{window, WM_INITMENU, bar, 0},
                               {window, WM_INITMENUPOPUP, view, 2},
                               {window, WM_COMMAND, 105, 0x10000}}));
    // On the bar itself: no popup to tell.
    translate(window, table, WM_KEYDOWN, VK_F1);
    EXPECT_TRUE(same_sequence(only(take(), {WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND}),
                              {{window, WM_INITMENU, bar, 0}, {window, WM_COMMAND, 104, 0x10000}}));
    // In no menu: only the command. With the capture held: no menu messages.
    translate(window, table, WM_KEYDOWN, VK_F5);
    // 'N' belongs to the popup just as before, so the capture alone makes the difference. The
    // command itself is still sent.
    w16_SetCapture(window);
    translate(window, table, WM_KEYDOWN, 'N', false, true);
    w16_ReleaseCapture();
    // There is no take() between the two keys, so both commands are in one record, and the absence
    // of menu messages is checked for the two together.
    EXPECT_TRUE(
        same_sequence(only(take(), {WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND}),
                      {{window, WM_COMMAND, 300, 0x10000}, {window, WM_COMMAND, 101, 0x10000}}));
    // A disabled window swallows it; a window destroyed by WM_INITMENU gets no command.
    w16_EnableWindow(window, 0);
    EXPECT_EQ(translate(window, table, WM_KEYDOWN, VK_F1), 1);
    w16_EnableWindow(window, 1);
    // Destroys the window from within its own WM_INITMENU. Returning false passes the other
    // messages on to their usual handling.
    answer = [](const Seen &s, uint32_t *r) {
        if (s.message != WM_INITMENU) return false;
        w16_DestroyWindow(s.hwnd);
        *r = 0;
        return true;
    };
    take();
    // The key still counts as used although its window has gone before a command could be sent.
    EXPECT_EQ(translate(window, table, WM_KEYDOWN, VK_F1), 1);
    EXPECT_TRUE(only(take(), {WM_COMMAND}).empty());
    // No window, no table.
    EXPECT_EQ(translate(window, table, WM_KEYDOWN, VK_F1), 0);
}

TEST_F(AccelTest, TablesAreCopiedIntoBlocksAndAtMostFourAreLoaded) {
    EXPECT_EQ(g_acc[0].count, 10u);
    // An entry takes 5 bytes: one for the flags, two for the key and two for the command.
    EXPECT_EQ(block_bytes(table).size(), 10u * 5);
    EXPECT_EQ(vm_seg(vm_handle_to_sel(table))->flags, 0x42);
    EXPECT_EQ(w16_TranslateAccelerator(window, 0x1234, scratch(0x2E00)), 0);  // no such table
    // A name without a leading '#' is not looked up, as with icons, and number 13 does not exist.
    // Neither failure uses up one of the four places, as the loads below show.
    EXPECT_EQ(w16_LoadAccelerators(kInst, text("ACC", 0x500)), 0);
    EXPECT_EQ(w16_LoadAccelerators(kInst, 13), 0);
    const uint16_t second = w16_LoadAccelerators(kInst, 12);  // a new table each time
    EXPECT_NE(second, 0);
    EXPECT_NE(second, table);
    EXPECT_NE(w16_LoadAccelerators(kInst, 12), 0);
    EXPECT_NE(w16_LoadAccelerators(kInst, 12), 0);
    // The table from SetUp is the first of the four, so three more loads succeed here before this
    // one is refused.
    EXPECT_EQ(w16_LoadAccelerators(kInst, 12), 0);  // the fifth
    EXPECT_EQ(g_nacc, 4);
}

TEST_F(MiscTest, AcceleratorTablesEndAtTheFlaggedEntryAt64OrAtTheResourcesEnd) {
    std::vector<AccelSpec> seventy(70, AccelSpec{FVIRTKEY, 0x41, 1});
    std::vector<uint8_t> unended = accelerator_resource({{0, 'a', 1}, {0, 'b', 2}, {0, 'c', 3}});
    // Byte 10 is the flags byte of the third entry, 2 x 5. Bit 0x80 marks the last entry; without
    // it the end of the resource has to stop the count.
    unended[10] &= 0x7F;  // no entry flagged last
    std::vector<uint8_t> after_end = accelerator_resource({{0, 'a', 1}, {0, 'b', 2}});
    after_end.push_back(0x55);  // a stray byte after the last entry
    NeBuilder b;
    b.set_resource_shift(0);
    // The flag for the last entry sits on the 70th, which is past the limit, so the count stops at
    // 64 before reaching it.
    b.add_resource(NeResType::Accelerator, 1, accelerator_resource(seventy));
    b.add_resource(NeResType::Accelerator, 2, unended);
    b.add_resource(NeResType::Accelerator, 3, after_end);
    // One byte short of an entry. With no complete entry in it the load fails, unlike the table
    // above, whose stray byte is simply passed over.
    b.add_resource(NeResType::Accelerator, 4, std::vector<uint8_t>{0x80, 'a', 0, 1});  // 4 bytes
    load_executable(b);
    EXPECT_NE(w16_LoadAccelerators(kInst, 1), 0);
    EXPECT_EQ(g_acc[0].count, 64u);
    EXPECT_NE(w16_LoadAccelerators(kInst, 2), 0);
    EXPECT_EQ(g_acc[1].count, 3u);
    EXPECT_NE(w16_LoadAccelerators(kInst, 3), 0);
    EXPECT_EQ(g_acc[2].count, 2u);
    EXPECT_EQ(w16_LoadAccelerators(kInst, 4), 0);
}

// ---- Sound, beep, help ----------------------------------------------------------------------

// A player that only records what it is asked.
struct Played {
    // A copy of the bytes of each sound the host was asked to make, in the order of the calls.
    std::vector<std::string> made;
    int plays = 0;
    int drops = 0;
    // Tells a waiting call from an asynchronous one: the first asks whether the sound is still
    // playing.
    int playing_asked = 0;
};
// Global, because the player is a table of plain functions that cannot capture a test's own
// variables.
Played g_played;
// Its address stands for the sound object. The host needs something that is not null, and the
// recorder does not look at it.
int g_player_token = 0;
// The functions are matched to the fields of HostSoundPlayer by position alone, so a change in
// that structure's order must be followed here.
const HostSoundPlayer kRecorder = {
    [](const uint8_t *wav, size_t size) -> void * {
        g_played.made.emplace_back(reinterpret_cast<const char *>(wav), size);
        return &g_player_token;
    },
    [](void *) { ++g_played.plays; },
    [](void *) {},
    [](void *) {},
    [](void *) { ++g_played.drops; },
    [](void *) {
        ++g_played.playing_asked;
        // Reports the sound as finished at once, so a waiting call returns after asking a single
        // time.
        return false;
    },
    [](void *) { return 0.0; },
};

TEST_F(MiscTest, SoundsAreHandedToTheHostAndTold) {
    g_played = Played{};
    host_set_sound_player(&kRecorder);
    // The content is no valid WAV and need not be: the test checks that the bytes reach the player
    // unchanged. The call asks for the name in lower case and must still find the file.
    put_file("CHEER.WAV", "RIFF-cheer");
    events.clear();
    const uint32_t name = text("cheer.wav", 0x500);
    EXPECT_EQ(w16_sndPlaySound(name, SND_ASYNC), 1);
    EXPECT_EQ(w16_sndPlaySound(name, 0), 1);
    EXPECT_EQ(g_played.made, (std::vector<std::string>{"RIFF-cheer", "RIFF-cheer"}));
    EXPECT_EQ(g_played.plays, 2);
    EXPECT_EQ(g_played.playing_asked, 1);  // only the waiting call asks
    // A missing file plays nothing: 1 without SND_NODEFAULT, 0 with it.
    const uint32_t missing = text("BOO.WAV", 0x540);
    EXPECT_EQ(w16_sndPlaySound(missing, 0), 1);
    EXPECT_EQ(w16_sndPlaySound(missing, SND_NODEFAULT | SND_ASYNC), 0);
    EXPECT_EQ(w16_sndPlaySound(text("A?.WAV", 0x580), SND_NODEFAULT), 0);  // no DOS name
    EXPECT_EQ(g_played.made.size(), 2u);
    // A null name stops the sound that is playing (the waiting call's sound
    // has ended and gone already).
    EXPECT_EQ(w16_sndPlaySound(name, SND_ASYNC), 1);
    // Earlier calls have dropped sounds too, so the check is made on the difference from here.
    const int drops = g_played.drops;
    EXPECT_EQ(w16_sndPlaySound(0, 0), 1);
    EXPECT_EQ(g_played.drops, drops + 1);
    EXPECT_EQ(w16_sndPlaySound(0, 0), 1);  // nothing left to stop
    EXPECT_EQ(g_played.drops, drops + 1);
    const std::vector<ObsEvent> told = events_of(OBS_SOUND);
    // Each of the eight calls is told, the failed ones and the two with a null name included. The
    // first null call is therefore number 6, counting from 0.
    ASSERT_EQ(told.size(), 8u);
    EXPECT_EQ(told[0].p.sound.value, name);
    EXPECT_EQ(told[0].p.sound.flags, SND_ASYNC);
    EXPECT_EQ(told[6].p.sound.value, 0u);
    host_sound_reset();
}

TEST_F(MiscTest, MessageBeepSoundsTheHostsBeepWhateverItsType) {
    events.clear();
    // The headless counter may already have counted beeps, so the difference is compared.
    const int beeps = headless_beeps();
    w16_MessageBeep(0);
    w16_MessageBeep(MB_ICONEXCLAMATION);
    EXPECT_EQ(headless_beeps(), beeps + 2);
    const std::vector<ObsEvent> told = events_of(OBS_BEEP);
    ASSERT_EQ(told.size(), 2u);
    // A beep uses the same event fields as a sound: the value stays 0 and the flags carry the type
    // passed in.
    EXPECT_EQ(told[1].p.sound.value, 0u);
    EXPECT_EQ(told[1].p.sound.flags, MB_ICONEXCLAMATION);
}

TEST_F(MiscTest, WinHelpLogsAndShowsItsNoticeExceptForHelpQuit) {
    std::vector<MsgBoxInfo> boxes;
    std::vector<std::string> captions;
    // The box waits for an answer inside w16_WinHelp, so the key that closes it has to be pressed
    // from this hook; a press after the call would come too late.
    on_event = [&](const ObsEvent &e) {
        MsgBoxInfo info;
        // Other windows may be shown as well. The ones that are not message boxes are passed over,
        // so they are neither counted nor given the key.
        if (e.kind != OBS_WND_SHOW || w16_msgbox_info(e.window, &info) != 1) return;
        boxes.push_back(info);
        captions.emplace_back(w16_wnd_text(e.window));
        press(VK_RETURN);
    };
    const uint32_t file = text("ZANHELP.HLP", 0x500);
    testing::internal::CaptureStderr();
    EXPECT_EQ(w16_WinHelp(0, file, HELP_QUIT, 0), 1);
    EXPECT_EQ(w16_WinHelp(0, file, HELP_CONTENTS, 0), 1);
    // A null file name is logged as an empty one, and the command is printed in decimal, 0xFFFF as
    // 65535.
    EXPECT_EQ(w16_WinHelp(0, 0, 0xFFFF, 7), 1);
    // 45 characters go in, and the log is expected to show the first 39 followed by the closing
    // quote. HELP_QUIT keeps this call from opening another box.
    EXPECT_EQ(w16_WinHelp(0, text(std::string(45, 'H'), 0x540), HELP_QUIT, 0), 1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("WinHelp \"ZANHELP.HLP\" command 00002 (no help viewer)\n"),
              std::string::npos);
    EXPECT_NE(log.find("WinHelp \"ZANHELP.HLP\" command 00003 (no help viewer)\n"),
              std::string::npos);
    EXPECT_NE(log.find("WinHelp \"\" command 65535 (no help viewer)\n"), std::string::npos);
    EXPECT_NE(log.find("WinHelp \"" + std::string(39, 'H') + "\" command 00002"),
              std::string::npos);
    ASSERT_EQ(boxes.size(), 2u);  // HELP_QUIT shows nothing
    EXPECT_EQ(captions[0], "Zanovia Help");
    EXPECT_EQ(boxes[0].icon, MB_ICONINFORMATION);
    std::string notice;
    // The box holds the notice broken into lines. Joining them with single spaces makes the
    // comparison independent of where the breaks fall.
    for (int i = 0; i < boxes[0].line_count; ++i)
        notice += std::string(i ? " " : "") + boxes[0].lines[i];
    EXPECT_EQ(notice,
              "Help is not available: this program has no viewer for Windows 3.1 help files, so "
              "ZANHELP.HLP cannot be shown.");
}

}  // namespace user_misc_test_cpp
