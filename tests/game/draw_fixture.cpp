/*
 * Runs drawing tests on the emulated Windows with message boxes that answer themselves. SetUp
 * installs an observer; when a box is shown, the observer stores its text in the static list that
 * notes() returns and sends the box an OK command, so no test waits for a player. The font helpers
 * build their arguments in emulated memory, because the emulated calls take addresses there rather
 * than host pointers.
 */
#include "tests/game/draw_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_block.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_draw.h"
#include "platform/w16/gdi/gdi_font.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/gdi/gdi_text.h"
#include "platform/w16/kernel/kernel_global.h"
#include "platform/w16/obs/w16_obs.h"
#include "platform/w16/user/user_msgbox.h"
#include "platform/w16/user/user_wnd.h"
#include "tests/fixtures/font_writer.h"
#include "tests/fixtures/game_folder.h"

using namespace gv;

namespace {

constexpr uint16_t kWmCommand = 0x0111;
constexpr uint16_t kIdOk = 1;

// Answers each message box with OK, noting its text.
void note_box(const ObsEvent *e) {
    if (e->kind != OBS_WND_SHOW) return;
    MsgBoxInfo info;
    // Other windows being shown raise the same event; any result but 1 leaves them unanswered.
    if (w16_msgbox_info(e->window, &info) != 1) return;
    std::string text;
    for (int i = 0; i < info.line_count; ++i) {
        // Lines are joined with one space, so "No" and "memory" are noted as "No memory".
        if (i > 0) text += ' ';
        text += info.lines[i];
    }
    DrawTest::boxes.push_back(text);
    w16_send(e->window, kWmCommand, kIdOk, 0);
}

const W16Observer kBoxObserver = [] {
    W16Observer o;
    o.obs_event = note_box;
    return o;
}();

bool is_style_character(char c) {
    return c == '?' || c == '*' || c == '!';
}

}  // namespace

// Static because the observer is a plain function with no fixture instance to reach.
std::vector<std::string> DrawTest::boxes;

void DrawTest::TearDown() {
    w16_set_observer(nullptr);
    GameTest::TearDown();
}

std::string DrawTest::shown_note(const std::string &fact) {
    return !fact.empty() && is_style_character(fact[0]) ? fact.substr(1) : fact;
}

std::vector<std::string> DrawTest::notes() const {
    return boxes;
}

void DrawTest::add_test_fonts() {
    FontSpec a17 = invented_face("Asc17", 22);
    a17.ascent = 17;
    FontSpec a18 = invented_face("Asc18", 22);
    a18.ascent = 18;
    FontSpec wide = invented_face("Wide", 14);
    const auto narrow = wide.width;
    // The old width function is captured by value; calling wide.width here instead would recurse
    // endlessly once it is replaced.
    wide.width = [narrow](uint8_t c) -> uint16_t { return c == 'W' ? 101 : narrow(c); };
    const std::vector<uint8_t> fon = fon_file("TESTFONT", {a17, a18, wide});
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // font is added.
    std::ofstream(data_dir + "/TESTFONT.FON", std::ios::binary)
        .write(reinterpret_cast<const char *>(fon.data()),
               static_cast<std::streamsize>(fon.size()));
    const std::string name = "TESTFONT.FON";
    const uint32_t path = new_block(static_cast<uint32_t>(name.size() + 1));
    mem_write_bytes(path, name.c_str(), static_cast<uint32_t>(name.size() + 1));
    ASSERT_GT(w16_AddFontResource(path), 0);
}

void DrawTest::SetUp() {
    GameTest::SetUp();
    // The list outlives each fixture, so texts from an earlier test must be dropped here.
    boxes.clear();
    w16_set_observer(&kBoxObserver);
}

void DrawTest::make_game_font(int16_t index, int face) {
    char name[32];
    // Face 3 gives the prefix followed by "03".
    std::snprintf(name, sizeof name, "%s%02d", kGameFontPrefix, face);
    make_font(index, name, static_cast<int16_t>(kGameFontHeights[face]));
}

void DrawTest::make_font(int16_t index, const char *face, int16_t height) {
    W16LogFont lf;
    lf.height = height;
    std::snprintf(lf.face_name, sizeof lf.face_name, "%s", face);
    const uint32_t at = new_block(sizeof lf);
    mem_write_bytes(at, &lf, sizeof lf);
    g_zanFonts[index] = w16_CreateFontIndirect(at);
}

void DrawTest::set_ega_colours() {
    // For example, entry 9 gets slot 9 and entry 10 gets slot 246.
    for (int e = 0; e < 16; ++e) g_egaToSystemColor[e] = ega_slot(e);
}
