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

uint16_t current_dc() {
    return WindowPort{g_graf.get()}.dc();
}

uint32_t text_length(uint32_t s) {
    uint32_t n = 0;
    while (mem_rd8(s + n) != 0) ++n;
    return n;
}

// Answers each message box with OK, noting its text.
void note_box(const ObsEvent *e) {
    if (e->kind != OBS_WND_SHOW) return;
    MsgBoxInfo info;
    if (w16_msgbox_info(e->window, &info) != 1) return;
    std::string text;
    for (int i = 0; i < info.line_count; ++i) {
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

std::vector<std::string> DrawTest::boxes;

void DrawTest::TearDown() {
    w16_set_observer(nullptr);
    GameTest::TearDown();
}

std::string DrawTest::shown_note(const std::string &fact) {
    return !fact.empty() && is_style_character(fact[0]) ? fact.substr(1) : fact;
}

std::vector<std::string> DrawTest::notes() const {
    std::vector<std::string> texts;
    for (const GameCall &c : calls()) {
        if (c.name != "ShowErrorMessage") continue;
        std::string t;
        for (uint32_t a = c.args.at(0); mem_rd8(a) != 0; ++a) t += static_cast<char>(mem_rd8(a));
        texts.push_back(shown_note(t));
    }
    return texts.empty() ? boxes : texts;
}

void DrawTest::add_test_fonts() {
    FontSpec a17 = invented_face("Asc17", 22);
    a17.ascent = 17;
    FontSpec a18 = invented_face("Asc18", 22);
    a18.ascent = 18;
    FontSpec wide = invented_face("Wide", 14);
    const auto narrow = wide.width;
    wide.width = [narrow](uint8_t c) -> uint16_t { return c == 'W' ? 101 : narrow(c); };
    const std::vector<uint8_t> fon = fon_file("TESTFONT", {a17, a18, wide});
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
    boxes.clear();
    w16_set_observer(&kBoxObserver);
    add_double("DebugTraceFunction");
    add_double("ShowErrorMessage", [](const uint32_t *, int) { return 1u; });
    // Memory pointers: a locked zero-filled block, and its release.
    add_double("NewPtr", [](const uint32_t *a, int) {
        return w16_GlobalLock(w16_GlobalAlloc(kMoveableZero, a[0]));
    });
    add_double("DisposPtr", [](const uint32_t *a, int) {
        if (a[0] == 0) return 0u;
        const uint16_t handle = static_cast<uint16_t>(w16_GlobalHandle(vm_sel(a[0])));
        w16_GlobalUnlock(handle);
        w16_GlobalFree(handle);
        return 0u;
    });
    // A device bitmap of the pixels (colour table, DIB flag, width, height,
    // planes, bits per pixel, pixels).
    add_double("CreatePortBitmap", [](const uint32_t *a, int) {
        return uint32_t{w16_CreateBitmap(static_cast<int16_t>(a[2]), static_cast<int16_t>(a[3]),
                                         static_cast<uint16_t>(a[4]), static_cast<uint16_t>(a[5]),
                                         a[6])};
    });
    // A port over a rectangle with no pixel block yet, and its closing
    // (which frees the pixel block).
    add_double("GR_PortOpen", [](const uint32_t *a, int) {
        const GrPort p{a[0]};
        const RectRecord r{a[1]};
        const int16_t w = static_cast<int16_t>(r.right() - r.left());
        const int16_t h = static_cast<int16_t>(r.bottom() - r.top());
        for (uint32_t i = 0; i < GrPort::kSize; i += 2) mem_wr16(p.addr + i, 0);
        p.rect().right() = w;
        p.rect().bottom() = h;
        p.width() = w;
        p.height() = h;
        p.rowBytes() = w;
        return 0u;
    });
    add_double("GR_PortClose", [](const uint32_t *a, int) {
        const GrPort p{a[0]};
        if (p.pixels() != 0) w16_GlobalFree(p.pixels());
        p.pixels() = 0;
        return 0u;
    });
    // The packed bitmap of a display without a palette, in the doubles' own
    // form (width, height, then the rows of the even width), and the device
    // bitmap made from it.
    add_double("BuildPackedDib8", [](const uint32_t *a, int) {
        const int16_t w = static_cast<int16_t>(a[0]);
        const int16_t h = static_cast<int16_t>(a[1]);
        const int16_t ew = static_cast<int16_t>((w + 1) / 2 * 2);
        const uint16_t block = w16_GlobalAlloc(kMoveableZero, 4u + static_cast<uint32_t>(ew * h));
        const uint32_t at = w16_GlobalLock(block);
        mem_wr16(at, static_cast<uint16_t>(w));
        mem_wr16(at + 2, static_cast<uint16_t>(h));
        for (int32_t i = 0; i < ew * h; ++i) mem_wr8(hp_add(at, 4 + i), mem_rd8(hp_add(a[2], i)));
        w16_GlobalUnlock(block);
        return uint32_t{block};
    });
    add_double("CreateBitmapFromPackedDib", [](const uint32_t *a, int) {
        const uint32_t at = w16_GlobalLock(static_cast<uint16_t>(a[0]));
        const int16_t w = static_cast<int16_t>(mem_rd16(at));
        const int16_t h = static_cast<int16_t>(mem_rd16(at + 2));
        const uint16_t bitmap =
            w16_CreateBitmap(static_cast<int16_t>((w + 1) / 2 * 2), h, 1, 8, hp_add(at, 4));
        w16_GlobalUnlock(static_cast<uint16_t>(a[0]));
        return uint32_t{bitmap};
    });
    // Colours: the colour index's RGB as text colour, pen and brush.
    add_double("SetForeColor", [](const uint32_t *a, int) {
        const uint32_t rgb = w16_phys_rgb(static_cast<uint8_t>(a[0]));
        w16_SetTextColor(current_dc(), rgb);
        g_hCurrentBrush = w16_CreateSolidBrush(rgb);
        return rgb;
    });
    add_double("CreateBrushForColorIndex", [](const uint32_t *a, int) {
        return uint32_t{w16_CreateSolidBrush(w16_phys_rgb(static_cast<uint8_t>(a[0])))};
    });
    // The current port.
    add_double("SetGrPort", [](const uint32_t *a, int) {
        g_graf = fp_add(a[0], 22);
        g_currentGrPort = a[0];
        if (a[0] != g_mapOffscreenPort.addr) g_lastNonMainGrPort = a[0];
        return 0u;
    });
    // Rectangles: the intersection, and the copy of a port's rectangle to a
    // window port.
    add_double("SectRect", [](const uint32_t *a, int) {
        const RectRecord ra{a[0]}, rb{a[1]}, d{a[2]};
        int16_t l = std::max<int16_t>(ra.left(), rb.left());
        int16_t t = std::max<int16_t>(ra.top(), rb.top());
        int16_t r = std::min<int16_t>(ra.right(), rb.right());
        int16_t b = std::min<int16_t>(ra.bottom(), rb.bottom());
        if (b < t) t = b = 0;
        if (r < l) l = r = 0;
        d.left() = l;
        d.top() = t;
        d.right() = r;
        d.bottom() = b;
        return uint32_t{(t != 0 || b != 0) && (l != 0 || r != 0)};
    });
    add_double("CopyPortToWindow", [](const uint32_t *a, int) {
        const RectRecord s{a[2]}, d{a[3]};
        w16_BitBlt(WindowPort{a[1]}.dc(), d.left(), d.top(),
                   static_cast<int16_t>(d.right() - d.left()),
                   static_cast<int16_t>(d.bottom() - d.top()), GrPort{a[0]}.dc(), s.left(), s.top(),
                   kSrcCopy);
        return 0u;
    });
    // Length-prefixed strings.
    add_double("CtoPstr", [](const uint32_t *a, int) {
        const uint32_t n = text_length(a[0]);
        for (uint32_t i = n; i > 0; --i) mem_wr8(a[0] + i, mem_rd8(a[0] + i - 1));
        mem_wr8(a[0], static_cast<uint8_t>(n));
        return a[0];
    });
    add_double("DrawString", [](const uint32_t *a, int) {
        const uint16_t dc = current_dc();
        const uint8_t n = mem_rd8(a[0]);
        w16_SetBkMode(dc, 1);
        const uint16_t old = w16_SetTextAlign(dc, 1);
        for (uint32_t i = 0; i < n; ++i) mem_wr8(a[0] + i, mem_rd8(a[0] + i + 1));
        mem_wr8(a[0] + n, 0);
        w16_TextOut(dc, 0, 0, a[0], n);
        w16_SetTextAlign(dc, old);
        return 0u;
    });
    add_double("StringWidth", [](const uint32_t *a, int) {
        const int8_t n = static_cast<int8_t>(mem_rd8(a[0]));
        return uint32_t{static_cast<uint16_t>(w16_GetTextExtent(current_dc(), a[0] + 1, n))};
    });
    // The fonts the tests choose, by id: 200 index 0, 1 index 15, 3 index
    // 17, 5 index 18, 4 index 19; other ids change nothing.
    add_double("SetZanFont", [](const uint32_t *a, int) {
        const std::map<uint32_t, int16_t> index{{200, 0}, {1, 15}, {3, 17}, {5, 18}, {4, 19}};
        const auto it = index.find(a[0]);
        if (it != index.end()) g_currentFontIndex = it->second;
        return 0u;
    });
}

std::vector<std::vector<uint32_t>> DrawTest::calls_of(const std::string &name) const {
    std::vector<std::vector<uint32_t>> out;
    for (const GameCall &c : calls())
        if (c.name == name) out.push_back(c.args);
    return out;
}

void DrawTest::make_game_font(int16_t index, int face) {
    char name[32];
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
    for (int e = 0; e < 16; ++e) g_egaToSystemColor[e] = ega_slot(e);
}
