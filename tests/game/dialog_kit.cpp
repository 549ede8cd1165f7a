/*
 * Prepares the emulated Windows session that dialog tests run in: fonts, palette, window class,
 * resource files and watched calls. SetUp provides the message box log, instance handle and fonts
 * for each test, and prepare_dialogs adds what a dialog window needs. Data for the game passes
 * through block, which returns an address in emulated memory; text, the font records and the class
 * record are all built on it. String lists are written to a resource file in the test's data
 * directory and then opened by the game's own routine.
 */
#include "tests/game/dialog_kit.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_xlat.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_font.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/kernel_global.h"
#include "platform/w16/user/user_msg.h"
#include "platform/w16/user/user_msgbox.h"
#include "platform/w16/user/user_wnd.h"
#include "tests/fixtures/resource_content.h"
#include "tests/fixtures/rsc_writer.h"

using namespace gv;

void DialogKit::SetUp() {
    GameTest::SetUp();
    log = std::make_unique<BoxLog>();
    // The instance handle of a Windows 3.x program is its data segment.
    g_hInstance = kSelDgroup;
    // The game's fonts, one per face of its font file, as the start-up
    // selects them.
    const std::vector<int64_t> &heights = facts().nums("font.heights");
    // One font per listed height, its face name made of the prefix and a two-digit index, so the
    // first ends in 00. The record is copied into emulated memory because the call takes an
    // address there, not a host pointer.
    for (size_t k = 0; k < heights.size(); ++k) {
        W16LogFont lf;
        lf.height = static_cast<int16_t>(heights[k]);
        std::snprintf(lf.face_name, sizeof lf.face_name, "%s%02zu",
                      facts().str("font.prefix").c_str(), k);
        const uint32_t at = block(sizeof lf);
        mem_write_bytes(at, &lf, sizeof lf);
        g_zanFonts[static_cast<int32_t>(k)] = w16_CreateFontIndirect(at);
    }
}

void DialogKit::TearDown() {
    // The log goes first, while the environment set up by the base class still exists.
    log.reset();
    GameTest::TearDown();
}

// The memory comes zero-filled and locked. The handle is not kept, so the block stays in place
// after the call and its address can be handed on freely.
uint32_t DialogKit::block(uint32_t n) {
    return w16_GlobalLock(w16_GlobalAlloc(kGmemMoveableZeroInit, n));
}

uint32_t DialogKit::text(const std::string &s) {
    // The extra byte is the closing zero, at which read_text stops.
    const uint32_t at = block(static_cast<uint32_t>(s.size() + 1));
    mem_write_bytes(at, s.c_str(), static_cast<uint32_t>(s.size() + 1));
    return at;
}

std::string DialogKit::read_text(uint32_t p) {
    std::string s;
    for (uint8_t c = mem_rd8(p); c != 0; c = mem_rd8(p)) {
        s += static_cast<char>(c);
        // The address is advanced with fp_add because it is an emulated far pointer, not a host
        // one.
        p = fp_add(p, 1);
    }
    return s;
}

void DialogKit::make_master_palette() {
    // This has to come first, as the palette selected below is the one it leaves in g_hGodPalette.
    call_c(kSite, InitGodPalette);
    const uint16_t dc = w16_GetDC(0);
    w16_SelectPalette(dc, g_hGodPalette, 0);
    w16_RealizePalette(dc);
}

uint32_t DialogKit::dialog_class_name() {
    return vm_addr(kSelDgroup, static_cast<uint16_t>(facts().num("dialogs.class_at")));
}

void DialogKit::register_dialog_class() {
    // WNDCLASS: style, procedure, class and window extra bytes, instance,
    // icon, cursor, brush, menu name and class name.
    const uint32_t wc = block(26);
    // Only the fields that matter are written; icon, cursor, brush, menu name and class extra
    // bytes keep the zeros from block. The offsets follow the packed 16-bit layout, where the
    // procedure takes bytes 2 to 5 and the class name bytes 22 to 25.
    mem_wr16(wc, 0x28);
    mem_wr32(wc + 2, FR_ZanDialogProc.address);
    mem_wr16(wc + 8, 30);
    mem_wr16(wc + 10, g_hInstance);
    mem_wr32(wc + 22, dialog_class_name());
    // Registering a name twice fails with 0, so this works once per session. A failed ASSERT
    // leaves only this function, and prepare_dialogs still carries on.
    ASSERT_NE(w16_RegisterClass(wc), 0);
}

void DialogKit::prepare_dialogs() {
    make_master_palette();
    register_dialog_class();
    add_shell_doubles();
}

void DialogKit::open_test_resources(const std::vector<RscResource> &resources,
                                    const std::string &file) {
    const std::vector<uint8_t> bytes = rsc_file(resources);
    std::ofstream out(data_dir + "/" + file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing before the check brings out errors from the final flush, and the file is complete on
    // disk before the game opens it.
    out.close();
    ASSERT_TRUE(static_cast<bool>(out));
    ASSERT_EQ(call_c(kSite, OpenResFile, text(file)), 0);
}

void DialogKit::add_string_lists(std::map<int, std::vector<std::string>> lists) {
    // The lists as "STR#" resources.
    std::vector<RscResource> resources;
    for (const auto &[id, strings] : lists)
        resources.push_back(
            {kStrListType, static_cast<uint16_t>(id), "", rsc_string_list(strings)});
    // The file name is fixed, so a second call overwrites the first file; lists needed together
    // belong in one map.
    open_test_resources(resources, "LISTS.RSC");
}

void DialogKit::add_shell_doubles() {
    // The translated callees whose calls the tests follow.
    watch(FR_RestoreMapAfterDialog, {4});
    watch(FR_StepActiveSequence, {});
    watch(FR_DrawTile, {2, 4, 2, 2, 2});
}
