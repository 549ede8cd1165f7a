/*
 * Sets up the fixture the control tests share and turns the observer's events into lists the tests
 * can read. SetUp installs the block face, makes the parent window and then sets the observer;
 * from then on each event is copied into events, draw operations go into draws as well, and
 * DrawText calls into texts too. These lists are static and outlive a test, so SetUp empties them.
 * The other helpers create controls, send messages and read back what the parent was told.
 */
#include "tests/w16/ctl_kit.h"

#include "platform/vm/vm_mem.h"
#include "platform/w16/user/queue.h"

std::vector<SeenText> CtlTest::texts;

namespace {

void ctl_kit_event(const ObsEvent *e) {
    GdiTest::events.push_back(*e);
    if (e->kind != OBS_DRAW) return;
    SeenDraw d;
    d.window = e->window;
    d.op = *e->p.draw;
    // The record outlives the event, so it does not keep the pointer to the points.
    d.op.points = nullptr;
    GdiTest::draws.push_back(d);
    if (d.op.op != kDrawOpDrawText) return;
    SeenText t;
    t.window = e->window;
    t.rect = d.op.rect;
    t.format = d.op.dt_format;
    for (uint16_t i = 0; i < d.op.text_len; ++i)
        t.text.push_back(char(mem_rd8(fp_add(d.op.text, i))));
    CtlTest::texts.push_back(t);
}

const W16Observer kCtlKitObserver = [] {
    W16Observer o;
    o.obs_event = ctl_kit_event;
    return o;
}();

}  // namespace

void CtlTest::SetUp() {
    FontTest::SetUp();
    FontSpec f = block_face("System", 16, 13);
    f.pixel = [](uint8_t c, int, int y) { return c != ' ' && y < 13; };
    use_system_font(fon_file("VGASYS", {f}));
    register_class("CtlParent");
    parent = create("CtlParent", WS_POPUP | WS_VISIBLE, kParentRect.left, kParentRect.top,
                    kParentRect.right - kParentRect.left, kParentRect.bottom - kParentRect.top);
    ASSERT_NE(parent, 0);
    // Set once the parent exists; the lists are emptied next, so a test starts with none of the
    // events of this setup.
    w16_set_observer(&kCtlKitObserver);
    texts.clear();
    events.clear();
    draws.clear();
    seen.clear();
    shift(false);
}

uint16_t CtlTest::control(const char *cls, uint32_t style, int x, int y, int cx, int cy,
                          const char *title, uint16_t id) {
    const uint16_t h = create(cls, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent, id, title);
    w16_UpdateWindow(h);
    return h;
}

int32_t CtlTest::send(uint16_t hwnd, uint16_t message, uint16_t wparam, int32_t lparam) {
    return w16_SendMessage(hwnd, message, wparam, lparam);
}

std::vector<uint16_t> CtlTest::codes() {
    std::vector<uint16_t> out;
    for (const Seen &s : take()) {
        if (s.hwnd == parent && s.message == WM_COMMAND) out.push_back(uint16_t(s.lparam >> 16));
    }
    return out;
}

uint32_t CtlTest::far_text(const std::string &s, uint16_t offset) {
    return text(s, offset);
}

void CtlTest::shift(bool down) {
    const uint32_t keys = vm_addr(kTextSel, 0xE000);
    // The other keys are cleared so that only Shift can be down.
    for (int i = 0; i < 256; ++i) mem_wr8(keys + i, 0);
    mem_wr8(keys + VK_SHIFT, down ? 0x80 : 0);
    w16_SetKeyboardState(keys);
}

int CtlTest::width(const std::string &s) {
    int n = 0;
    for (char c : s) n += width(c);
    return n;
}
