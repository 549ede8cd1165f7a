#include "tests/game/shell_kit.h"

#include <cstdio>
#include <cstring>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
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

using namespace gv;

std::vector<ShownBox> ShellTest::boxes;
std::vector<DrawOp> ShellTest::draws;

namespace {

constexpr uint16_t kGmemZeroinit = 0x42;
constexpr uint16_t kIdOk = 1;

void shell_event(const ObsEvent *e) {
    if (e->kind == OBS_DRAW && e->p.draw != nullptr) ShellTest::draws.push_back(*e->p.draw);
    if (e->kind != OBS_WND_SHOW) return;
    MsgBoxInfo info;
    if (w16_msgbox_info(e->window, &info) != 1) return;
    ShownBox b;
    for (int i = 0; i < info.line_count; ++i) {
        if (i > 0) b.text += '\n';
        b.text += info.lines[i];
    }
    b.icon = info.icon;
    b.caption = w16_wnd_text(e->window);
    ShellTest::boxes.push_back(b);
    w16_send(e->window, WM_COMMAND, kIdOk, 0);
}

const W16Observer kShellObserver = [] {
    W16Observer o;
    o.obs_event = shell_event;
    return o;
}();

uint32_t arg_far(const uint32_t *args, int i) {
    return args[i];
}

}  // namespace

void ShellTest::SetUp() {
    GameTest::SetUp();
    boxes.clear();
    draws.clear();
    w16_set_observer(&kShellObserver);
    // The instance handle of a Windows 3.x program is its data segment.
    g_hInstance = kSelDgroup;
    // The game's fonts, one per face of its font file, as the start-up
    // selects them.
    const std::vector<int64_t> &heights = facts().nums("font.heights");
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

void ShellTest::TearDown() {
    w16_set_observer(nullptr);
    GameTest::TearDown();
}

uint32_t ShellTest::block(uint32_t n) {
    return w16_GlobalLock(w16_GlobalAlloc(kGmemZeroinit, n));
}

uint32_t ShellTest::text(const std::string &s) {
    const uint32_t at = block(static_cast<uint32_t>(s.size() + 1));
    mem_write_bytes(at, s.c_str(), static_cast<uint32_t>(s.size() + 1));
    return at;
}

std::string ShellTest::read_text(uint32_t p) {
    std::string s;
    for (uint8_t c = mem_rd8(p); c != 0; c = mem_rd8(p)) {
        s += static_cast<char>(c);
        p = fp_add(p, 1);
    }
    return s;
}

void ShellTest::make_master_palette() {
    call_c(kSite, InitGodPalette);
    const uint16_t dc = w16_GetDC(0);
    w16_SelectPalette(dc, g_hGodPalette, 0);
    w16_RealizePalette(dc);
}

uint32_t ShellTest::dialog_class_name() {
    return vm_addr(kSelDgroup, static_cast<uint16_t>(facts().num("dialogs.class_at")));
}

void ShellTest::register_dialog_class() {
    // WNDCLASS: style, procedure, class and window extra bytes, instance,
    // icon, cursor, brush, menu name and class name.
    const uint32_t wc = block(26);
    mem_wr16(wc, 0x28);
    mem_wr32(wc + 2, FR_ZanDialogProc.address);
    mem_wr16(wc + 8, 30);
    mem_wr16(wc + 10, g_hInstance);
    mem_wr32(wc + 22, dialog_class_name());
    ASSERT_NE(w16_RegisterClass(wc), 0);
}

void ShellTest::prepare_dialogs() {
    make_master_palette();
    register_dialog_class();
    add_shell_doubles();
}

void ShellTest::add_shell_doubles() {
    // NewPtr: a zero-filled locked block; DisposPtr: it is let go.
    add_double("NewPtr", [](const uint32_t *a, int) { return block(a[0]); });
    add_double("DisposPtr");
    // SetPort: the current draw port.
    add_double("SetPort", [](const uint32_t *a, int) {
        g_graf = arg_far(a, 0);
        return 0u;
    });
    // GetDItem: the item's window through the first out pointer.
    add_double("GetDItem", [](const uint32_t *a, int) {
        const uint16_t item = w16_GetDlgItem(WindowPort{a[0]}.window(), static_cast<int16_t>(a[1]));
        mem_wr16(a[3], item);
        return 0u;
    });
    // CenterRectInRect: the inner rectangle keeps its size, centred in the
    // outer one by arithmetic halving.
    add_double("CenterRectInRect", [](const uint32_t *a, int) {
        const RectRecord outer{a[0]};
        const RectRecord inner{a[1]};
        const int16_t w = i16(inner.right() - inner.left());
        const int16_t h = i16(inner.bottom() - inner.top());
        const int16_t left =
            i16((outer.left() + outer.right() + inner.left() - inner.right()) >> 1);
        const int16_t top = i16((outer.top() + outer.bottom() + inner.top() - inner.bottom()) >> 1);
        inner.left() = left;
        inner.top() = top;
        inner.right() = i16(left + w);
        inner.bottom() = i16(top + h);
        return 0u;
    });
    // CtoPstr and PtoCstr: the length byte before the characters, or not.
    add_double("CtoPstr", [](const uint32_t *a, int) {
        const std::string s = read_text(a[0]);
        mem_wr8(a[0], static_cast<uint8_t>(s.size()));
        mem_write_bytes(fp_add(a[0], 1), s.data(), static_cast<uint32_t>(s.size()));
        return a[0];
    });
    add_double("PtoCstr", [](const uint32_t *a, int) {
        const uint8_t n = mem_rd8(a[0]);
        for (uint8_t i = 0; i < n; ++i) mem_wr8(fp_add(a[0], i), mem_rd8(fp_add(a[0], i + 1)));
        mem_wr8(fp_add(a[0], n), 0);
        return a[0];
    });
    // StringWidth: the width of a length-prefixed text in the current port's DC.
    add_double("StringWidth", [](const uint32_t *a, int) {
        const int8_t n = static_cast<int8_t>(mem_rd8(a[0]));
        return w16_GetTextExtent(WindowPort{g_graf}.dc(), fp_add(a[0], 1), n) & 0xFFFFu;
    });
    // CreatePortBitmap of a device-dependent bitmap: CreateBitmap.
    add_double("CreatePortBitmap", [](const uint32_t *a, int) -> uint32_t {
        return w16_CreateBitmap(static_cast<int16_t>(a[2]), static_cast<int16_t>(a[3]),
                                static_cast<uint16_t>(a[4]), static_cast<uint16_t>(a[5]), a[6]);
    });
    // SetIText and GetIText: the item window's text, length-prefixed in and
    // zero-terminated out (at most 254 characters).
    add_double("SetIText", [](const uint32_t *a, int) {
        const uint8_t n = mem_rd8(a[1]);
        std::string s;
        for (uint8_t i = 1; i <= n; ++i) s += static_cast<char>(mem_rd8(fp_add(a[1], i)));
        mem_write_bytes(a[1], s.c_str(), static_cast<uint32_t>(s.size() + 1));
        w16_SetWindowText(static_cast<uint16_t>(a[0]), a[1]);
        return 0u;
    });
    add_double("GetIText", [](const uint32_t *a, int) -> uint32_t {
        return static_cast<uint16_t>(w16_GetWindowText(static_cast<uint16_t>(a[0]), a[1], 255));
    });
    // The rest only record their calls.
    for (const char *name : {"RestoreMapAfterDialog", "StepActiveSequence", "DebugBreakHook",
                             "DrawTile", "CopyPortToWindow", "GR_PortOpen", "GR_PortClose",
                             "SetGrPort", "ForgetGrPort", "EraseRect"})
        add_double(name);
}
