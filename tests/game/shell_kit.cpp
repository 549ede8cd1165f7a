/*
 * Gives shell tests emulated memory and windows to hand to the game's code. SetUp locks one zeroed
 * global block, binds a native window procedure to a far address and registers the window class
 * that names it, which add_window relies on. Structures and texts are carved from the block by
 * take, whose offset only grows during a test, so no piece overlaps an earlier one. The readers go
 * the other way, copying emulated memory, screen or bitmap bytes into host values.
 */
#include "tests/game/shell_kit.h"

#include <cstring>
#include <ostream>

#include "core/gen/zan_dispatch.h"
#include "core/win16_defs.h"
#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/kernel_global.h"
#include "platform/w16/user/user_wnd.h"

namespace {

// The kit's window procedure, at a far address of the tests' range.
constexpr uint32_t kKitProc = 0xFF20'0000;
constexpr const char *kKitClass = "ShellKitWnd";
constexpr uint16_t kKitInstance = 0x1422;
constexpr uint32_t kScratchBytes = 0x10000;
// A Pascal window procedure: DefWindowProc's answer; pops its 10 argument bytes.
uint32_t kit_proc(uint32_t, uint16_t hwnd, uint16_t message, uint16_t wparam, uint32_t lparam) {
    const int32_t r = w16_DefWindowProc(hwnd, message, wparam, static_cast<int32_t>(lparam));
    // Two bytes each for hwnd, message and wparam and four for lparam make the 10, which must
    // match the count given to disp_register_test.
    cpu.sp = static_cast<uint16_t>(cpu.sp + 10);
    return static_cast<uint32_t>(r);
}

}  // namespace

void PrintTo(const KitRect &r, std::ostream *os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

void ShellTest::SetUp() {
    GameTest::SetUp();
    const uint16_t h = w16_GlobalAlloc(kGmemMoveableZeroInit, kScratchBytes);
    ASSERT_NE(h, 0);
    scratch_ = w16_GlobalLock(h);
    used_ = 0;
    DispNative n{};
    n.wndproc = kit_proc;
    ASSERT_EQ(disp_register_test(kKitProc, DispClass::WNDPROC, 10, "ShellKitProc", n), 0);
    // The window class: WNDCLASS (26 bytes) and its name.
    const uint32_t name = put_text(kKitClass);
    const uint32_t wc = take(26);
    // Only the procedure, instance and class name are filled in; the remaining fields stay zero
    // because the block was allocated zeroed.
    mem_wr32(fp_add(wc, 2), kKitProc);
    mem_wr16(fp_add(wc, 10), kKitInstance);
    mem_wr32(fp_add(wc, 22), name);
    ASSERT_NE(w16_RegisterClass(wc), 0);
}

void ShellTest::TearDown() {
    GameTest::TearDown();
}

uint32_t ShellTest::take(uint32_t n) {
    const uint32_t at = fp_add(scratch_, static_cast<int32_t>(used_));
    // Rounds up to an even size so that the next piece starts on a word: 5 bytes use 6, and 6 use
    // 6.
    used_ += (n + 1) & ~1u;
    EXPECT_LE(used_, kScratchBytes) << "the kit's scratch block is full";
    return at;
}

uint32_t ShellTest::put_text(std::string_view s) {
    const uint32_t at = take(static_cast<uint32_t>(s.size() + 1));
    mem_write_bytes(at, s.data(), static_cast<uint32_t>(s.size()));
    // A string_view need not end in a zero, so the terminator is written separately.
    mem_wr8(fp_add(at, static_cast<int32_t>(s.size())), 0);
    return at;
}

uint32_t ShellTest::put_rect(const KitRect &r) {
    const uint32_t at = take(8);
    mem_wr16(at, static_cast<uint16_t>(r.left));
    mem_wr16(fp_add(at, 2), static_cast<uint16_t>(r.top));
    mem_wr16(fp_add(at, 4), static_cast<uint16_t>(r.right));
    mem_wr16(fp_add(at, 6), static_cast<uint16_t>(r.bottom));
    return at;
}

KitRect ShellTest::rect_at(uint32_t at) {
    // The casts bring back the sign: -1 is stored as 0xFFFF and must not read as 65535.
    return {static_cast<int16_t>(mem_rd16(at)), static_cast<int16_t>(mem_rd16(fp_add(at, 2))),
            static_cast<int16_t>(mem_rd16(fp_add(at, 4))),
            static_cast<int16_t>(mem_rd16(fp_add(at, 6)))};
}

std::string ShellTest::bytes_at(uint32_t at, uint32_t n) {
    std::string s(n, '\0');
    mem_read_bytes(at, s.data(), n);
    return s;
}

uint16_t ShellTest::add_window(const KitRect &r) {
    const uint32_t at = put_text(kKitClass);
    // CreateWindow wants a size, not edges: {200, 0, 300, 100} becomes 100 wide and 100 high at
    // (200, 0).
    const uint16_t hwnd = w16_CreateWindow(
        at, 0, WS_POPUP | WS_VISIBLE, r.left, r.top, static_cast<int16_t>(r.right - r.left),
        static_cast<int16_t>(r.bottom - r.top), 0, 0, kKitInstance, 0);
    EXPECT_NE(hwnd, 0) << "window not made";
    return hwnd;
}

uint16_t ShellTest::add_edit(uint16_t parent, int16_t id, const KitRect &r) {
    const uint32_t at = put_text("EDIT");
    const uint16_t hwnd = w16_CreateWindow(
        at, 0, WS_CHILD | WS_VISIBLE, r.left, r.top, static_cast<int16_t>(r.right - r.left),
        static_cast<int16_t>(r.bottom - r.top), parent, static_cast<uint16_t>(id), kKitInstance, 0);
    EXPECT_NE(hwnd, 0) << "edit control not made";
    return hwnd;
}

uint32_t ShellTest::window_port(uint16_t hwnd) {
    const uint32_t port = take(24);
    mem_wr16(port, hwnd);
    mem_wr16(fp_add(port, 2), w16_GetDC(hwnd));
    return port;
}

uint8_t ShellTest::screen_at(int32_t x, int32_t y) {
    return w16_screen()[static_cast<size_t>(y) * w16_screen_w + x];
}

std::vector<uint8_t> ShellTest::bitmap_pixels(uint16_t bitmap, int32_t *width, int32_t *height) {
    const GdiObject *o = w16_obj_kind(bitmap, kGdiBitmap);
    // A handle that is not a bitmap gives an empty vector and leaves width and height untouched.
    if (o == nullptr) return {};
    *width = o->bitmap.width;
    *height = o->bitmap.height;
    return {o->bitmap.pixels, o->bitmap.pixels + static_cast<size_t>(*width) * *height};
}
