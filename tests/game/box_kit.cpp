/*
 * Lays the window kit over the dialog fixture: SetUp brings up the base first, because the kit's
 * buffers come from a block allocated on it. The static helpers then write ports and texts at
 * offsets in those buffers, so two items in use together need offsets that don't overlap.
 */
#include "tests/game/box_kit.h"

#include <algorithm>
#include <memory>

#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "tests/fixtures/ne_writer.h"

namespace {

// The window kit's buffers: offsets up to 0x7FFF are used.
constexpr uint32_t kBufferBytes = 0x10000;

}  // namespace

void BoxKit::SetUp() {
    DialogKit::SetUp();
    // The selector is the high half of the block's far address.
    WndTest::buffer_sel = static_cast<uint16_t>(block(kBufferBytes) >> 16);
    WndTest::install_procedures();
    GdiTest::register_classes();
}

void BoxKit::TearDown() {
    // The screen is saved while the base fixture still stands.
    GdiTest::keep_screen_of_failure();
    WndTest::answer = nullptr;
    DialogKit::TearDown();
}

void BoxKit::load_no_dialogs() {
    NeBuilder b;
    auto image = b.build();
    auto module = std::make_unique<NeModule>();
    ASSERT_EQ(ne_parse(module.get(), image.data(), static_cast<uint32_t>(image.size())), 0);
    ASSERT_EQ(ne_load(module.get()), 0);
    // Moving the vector and the pointer leaves the image bytes and the module at their addresses,
    // so pointers into them stay valid.
    empty_image_ = std::move(image);
    empty_module_ = std::move(module);
}

uint32_t BoxKit::make_port(uint16_t hwnd, uint16_t offset) {
    const uint32_t at = scratch(offset);
    mem_fill(at, 0, WindowPort::kSize);
    const WindowPort p{at};
    p.window() = hwnd;
    p.dc() = w16_GetDC(hwnd);
    gv::g_graf = at;
    return at;
}

uint32_t BoxKit::put_text(const std::string &s, uint16_t offset) {
    const uint32_t at = scratch(offset);
    mem_write_bytes(at, s.c_str(), static_cast<uint32_t>(s.size() + 1));
    return at;
}

IndexedPicture BoxKit::screen_part(const std::vector<uint8_t> &screen, const W16Rect &r) {
    const int32_t left = std::max<int32_t>(r.left, 0);
    const int32_t top = std::max<int32_t>(r.top, 0);
    const int32_t right = std::min<int32_t>(r.right, w16_screen_w);
    const int32_t bottom = std::min<int32_t>(r.bottom, w16_screen_h);
    // A rectangle wholly off the screen would give a zero or negative size here; one from -10 to
    // 50 is cut to 50 columns.
    if (left >= right || top >= bottom) return IndexedPicture{};
    return indexed_picture(screen.data() + top * w16_screen_w + left, right - left, bottom - top,
                           w16_screen_w, w16_system_rgb());
}

void BoxKit::set_message(const std::string &s) {
    mem_write_bytes(gv::g_messageText.addr, s.c_str(), static_cast<uint32_t>(s.size() + 1));
}
