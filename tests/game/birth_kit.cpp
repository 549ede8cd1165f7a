/*
 * Builds a movie test's world in dependency order: base fixture, reset view and sync state, fonts,
 * palette object, then the window whose port supplies the device context the palette is realized
 * in, and last the files and asset store. Tests then create players on that port and build probes
 * whose arguments lie in emulated memory. TearDown detaches the log and closes the store before
 * the base fixture goes.
 */
#include "tests/game/birth_kit.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/kernel_global.h"
#include "present/bs/pbs_assets.h"
#include "present/bs/pbs_movie.h"
#include "present/bs/pbs_view.h"
#include "present/dos/dos_standins.h"

namespace birth_kit_cpp {

constexpr uint16_t kLogPaletteVersion = 0x300;
constexpr int kMasterEntries = 236;

}  // namespace birth_kit_cpp

// The context must be the BirthKit pointer itself, since the cast back from void is unchecked.
void BirthKit::collect(void *context, const char *line) {
    static_cast<BirthKit *>(context)->lines.emplace_back(line);
}

void BirthKit::SetUp() {
    MovieKit::SetUp();
    pbs_view_reset();
    g_standin_bsync = BirthSync{};
    port_doubles();
    make_master_palette();
    // The game's fonts, one per face of its font file, as the start-up
    // makes them.
    const std::vector<int64_t> &heights = facts().nums("font.heights");
    for (size_t k = 0; k < heights.size(); ++k) {
        W16LogFont lf;
        lf.height = static_cast<int16_t>(heights[k]);
        // The index is padded to two digits, so face 3 ends in "03".
        std::snprintf(lf.face_name, sizeof lf.face_name, "%s%02zu",
                      facts().str("font.prefix").c_str(), k);
        const uint32_t at = take(sizeof lf);
        mem_write_bytes(at, &lf, sizeof lf);
        gv::g_zanFonts[static_cast<int32_t>(k)] = w16_CreateFontIndirect(at);
    }
    // The palette object of the master palette, realized in the window.
    const uint32_t log = new_block(4 + 4 * birth_kit_cpp::kMasterEntries);
    // A logical palette is a version word, a count word and 4-byte entries, so entry k starts at 4
    // + 4k and 236 entries need 948 bytes.
    mem_wr16(log, birth_kit_cpp::kLogPaletteVersion);
    mem_wr16(fp_add(log, 2), birth_kit_cpp::kMasterEntries);
    for (int k = 0; k < birth_kit_cpp::kMasterEntries; ++k)
        mem_wr32(fp_add(log, 4 + 4 * k), master_entry(k));
    gv::g_hGodPalette = w16_CreatePalette(log);
    ASSERT_NE(gv::g_hGodPalette.get(), 0);
    window = add_window(
        {kWindowLeft, kWindowTop, kWindowLeft + kWindowWidth, kWindowTop + kWindowHeight});
    port = window_port(window);
    const uint16_t dc = mem_rd16(fp_add(port, 2));
    // Realizing acts on the palette selected in the device context, so the selection comes first.
    w16_SelectPalette(dc, gv::g_hGodPalette, 0);
    w16_RealizePalette(dc);
    ASSERT_EQ(open_game_files(), std::vector<int16_t>(5, 0));
    ASSERT_EQ(pbs_assets_open(), kBirthStoreOk) << pbs_assets_message();
}

void BirthKit::TearDown() {
    pbs_view_set_log(nullptr, nullptr);
    pbs_view_set_enabled(0);
    pbs_view_reset();
    g_standin_bsync = BirthSync{};
    pbs_assets_close();
    MovieKit::TearDown();
}

uint32_t BirthKit::make_player(uint32_t callback) {
    const uint32_t out = new_block(4);
    EXPECT_EQ(call_c(kSite, CreateSequencePlayer, port, int32_t{kBirthStartFrame}, int16_t{0},
                     kBirthScript, callback, out),
              0);
    return mem_rd32(out);
}

ObsProbe BirthKit::probe(uint32_t routine, uint32_t ret, const std::vector<uint16_t> &args,
                         uint8_t phase) {
    ObsProbe p;
    p.phase = phase;
    p.far = 1;
    p.routine = routine;
    p.ret = ret;
    // The extra word keeps the block from being empty when there are no arguments; four arguments
    // take 10 bytes.
    p.args = take(static_cast<uint32_t>(2 * args.size() + 2));
    for (size_t i = 0; i < args.size(); ++i)
        mem_wr16(fp_add(p.args, static_cast<int32_t>(2 * i)), args[i]);
    return p;
}

ObsProbe BirthKit::start_probe(uint32_t player, int32_t frame) {
    // Both 32-bit values go as two words, low half first: 0x13D80000 becomes 0x0000, 0x13D8.
    return probe(0x10B0'005B, 0x11E0'01AA,
                 {uint16_t(player), uint16_t(player >> 16), uint16_t(frame),
                  uint16_t(uint32_t(frame) >> 16)});
}
