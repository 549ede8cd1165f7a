/*
 * Test fixture support for menus: it sets up a session with a known system font, feeds keyboard
 * and mouse records, and lets tests inspect events and pixels. Input reaches the host ring either
 * at once through feed, or later through a script that the observer's tick hook empties as the
 * emulated clock advances. The event hook stores what the platform reports and passes it on to an
 * optional callback. The script, the drawing copies and the callback are shared by all tests, so
 * SetUp resets them before the observer is installed and the host started.
 */
#include "tests/w16/menu_kit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>

#include "platform/host/host_gamefiles.h"
#include "platform/host/host_input.h"
#include "platform/w16/gdi/gdi_calls.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_font.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/host_sync.h"
#include "platform/w16/kernel/w16_clock.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_calls.h"
#include "platform/w16/user/user_msgbox.h"
#include "tests/fixtures/font_writer.h"
#include "tests/fixtures/ne_writer.h"
#include "tests/support/screen_png.h"

namespace {

struct ScriptedRecord {
    uint64_t at_us;
    HostEvent record;
};
std::vector<ScriptedRecord> g_menu_script;
// Copies of the drawing records, so that the recorded events keep them.
std::deque<DrawOp> g_menu_draws;

// The event is recorded first and its draw pointer then redirected to the copy, so a callback that
// looks at WndTest::events already finds it there. The callback itself receives the original
// event.
void menu_kit_event(const ObsEvent *e) {
    WndTest::events.push_back(*e);
    if (e->kind == OBS_DRAW && e->p.draw != nullptr) {
        g_menu_draws.push_back(*e->p.draw);
        WndTest::events.back().p.draw = &g_menu_draws.back();
    }
    if (MenuKit::on_event) MenuKit::on_event(*e);
}

// A modal loop still running after this much emulated time waits for input
// that will never come: the capture is taken away, which ends every tracking
// loop, and a message box gets a quit message.
constexpr uint64_t kStuckUs = 120'000'000;

// Hands the scripted records whose time has come to the ring.
void menu_kit_tick() {
    // Time alone is no failure: a long test with neither capture nor message box carries on past
    // the limit.
    if (w16_clock_us() > kStuckUs && (w16_wnd_capture() != 0 || g_mb != nullptr)) {
        ADD_FAILURE() << "a modal loop was still waiting for input after 120 s";
        w16_ReleaseCapture();
        // The tick can run again before the quit message is taken, so the pending check prevents
        // posting a second one.
        if (g_mb != nullptr && !w16_queue_quit_pending()) w16_PostQuitMessage(0);
    }
    // The script is sorted by time, so checking the front is enough. With records at 100, 200 and
    // 300 and the clock at 250, the first two are handed over in that order and the third stays.
    while (!g_menu_script.empty() && w16_clock_us() >= g_menu_script.front().at_us) {
        host_input_add(&g_menu_script.front().record, 1);
        g_menu_script.erase(g_menu_script.begin());
    }
}

const W16Observer kMenuKitObserver = [] {
    W16Observer o;
    o.obs_event = menu_kit_event;
    o.obs_tick = menu_kit_tick;
    return o;
}();

}  // namespace

std::function<void(const ObsEvent &)> MenuKit::on_event;

void MenuKit::SetUp() {
    WndTest::SetUp();
    // A system font of the invented design, 16 pixels high, as the host
    // supplies "vgasys.fon"; the fonts, GDI objects, DCs and USER reset
    // again in the platform reset's order.
    const std::vector<uint8_t> fon = fon_file("VGASYS", {invented_face("System", 16)});
    put_file("vgasys.fon", std::string(fon.begin(), fon.end()));
    host_gamefiles_reset();
    w16_font_reset();
    w16_gdi_reset();
    w16_dc_reset();
    w16_user_reset();
    on_event = nullptr;
    g_menu_script.clear();
    g_menu_draws.clear();
    // The observer has static storage, so the pointer handed over here stays valid between tests.
    w16_set_observer(&kMenuKitObserver);
    w16_host_start(kTimingClassic);
}

void MenuKit::TearDown() {
    g_menu_script.clear();
    on_event = nullptr;
    // The fonts forget the system font before the resets that follow, so
    // that the next test starts without faces.
    std::remove(root.at("data/vgasys.fon").c_str());
    host_gamefiles_reset();
    w16_font_reset();
    WndTest::TearDown();
    ne_forget();
}

void MenuKit::load_menus(const std::vector<std::pair<uint16_t, std::vector<uint8_t>>> &menus,
                         uint16_t resource_shift) {
    NeBuilder b;
    b.set_resource_shift(resource_shift);
    for (const auto &[id, bytes] : menus) b.add_resource(NeResType::Menu, id, bytes);
    load_executable(b);
}

void MenuKit::load_executable(NeBuilder &b) {
    image_ = b.build();
    module_ = std::make_unique<NeModule>();
    // A failed ASSERT returns from this function but not from its caller; a test that must not go
    // on without a module has to check for fatal failures itself.
    ASSERT_EQ(ne_parse(module_.get(), image_.data(), static_cast<uint32_t>(image_.size())), 0);
    ASSERT_EQ(ne_load(module_.get()), 0);
}

uint16_t MenuKit::register_menu_class(const char *name, uint16_t menu_id) {
    return register_class(name, 0, 0, 0, 0, kProc, 0, menu_id);
}

void MenuKit::feed(std::initializer_list<HostEvent> records) {
    for (const HostEvent &r : records) ASSERT_EQ(host_input_add(&r, 1), 1);
}

void MenuKit::at(uint64_t at_us, const HostEvent &record) {
    // upper_bound places a record after those with the same time, so a key down and key up both
    // scheduled for 200 arrive in the order they were added.
    const auto pos =
        std::upper_bound(g_menu_script.begin(), g_menu_script.end(), at_us,
                         [](uint64_t t, const ScriptedRecord &e) { return t < e.at_us; });
    g_menu_script.insert(pos, ScriptedRecord{at_us, record});
}

HostEvent MenuKit::key_down(uint8_t vk, char character) {
    HostEvent e;
    e.type = static_cast<uint16_t>(HostEventType::KeyDown);
    e.vk = vk;
    e.scan = vk;  // any code of its own per key
    // The cast to uint8_t stops sign extension: where char is signed, 0xE4 would otherwise become
    // negative and set the high bits around the flag. A zero character leaves the field 0, without
    // the flag.
    e.character =
        character ? static_cast<int16_t>(kHostCharFlag | static_cast<uint8_t>(character)) : 0;
    return e;
}

HostEvent MenuKit::key_up(uint8_t vk) {
    HostEvent e = key_down(vk);
    e.type = static_cast<uint16_t>(HostEventType::KeyUp);
    return e;
}

HostEvent MenuKit::mouse(HostEventType type, int32_t x, int32_t y) {
    HostEvent e;
    e.type = static_cast<uint16_t>(type);
    e.x = static_cast<int16_t>(x);
    e.y = static_cast<int16_t>(y);
    // Button state is set for LeftDown alone, so a move made by this helper reports no button even
    // in the middle of a drag.
    e.buttons = type == HostEventType::LeftDown ? 1 : 0;
    return e;
}

void MenuKit::press(uint8_t vk, char character) {
    feed({key_down(vk, character), key_up(vk)});
}

// Returns the number of messages removed, WM_QUIT included. The loop ends after three empty peeks
// in a row, but not while scripted records remain; two messages and then silence give 2 after five
// passes. The guard bounds the passes if the script never drains.
int MenuKit::pump() {
    const uint32_t msg = scratch(0x2F40);
    int n = 0;
    for (int idle = 0, guard = 0; (idle < 3 || !g_menu_script.empty()) && guard < 200000; ++guard) {
        if (!w16_PeekMessage(msg, 0, 0, 0, PM_REMOVE)) {
            ++idle;
            continue;
        }
        idle = 0;
        ++n;
        W16Msg m;
        w16_msg_read(msg, &m);
        if (m.message == WM_QUIT) break;
        w16_TranslateMessage(msg);
        w16_DispatchMessage(msg);
    }
    return n;
}

std::vector<uint8_t> MenuKit::screen_copy() {
    const uint8_t *s = w16_screen();
    return std::vector<uint8_t>(s, s + static_cast<size_t>(w16_screen_w) * w16_screen_h);
}

testing::AssertionResult MenuKit::screen_is(const std::vector<uint8_t> &copy) {
    const std::vector<uint8_t> now = screen_copy();
    if (now == copy) return testing::AssertionSuccess();
    size_t differ = 0;
    // The count covers the length both buffers share, while the equality test above also fails on
    // a difference in size.
    for (size_t i = 0; i < now.size() && i < copy.size(); ++i) differ += now[i] != copy[i];
    const testing::TestInfo *t = testing::UnitTest::GetInstance()->current_test_info();
    // The picture shows the current screen, not the expected copy, and is named after the running
    // test as suite.name.
    const std::string path = dump_test_picture(
        std::string(t->test_suite_name()) + "." + t->name(),
        indexed_picture(now.data(), w16_screen_w, w16_screen_h, w16_screen_w, w16_system_rgb()));
    return testing::AssertionFailure()
           << differ << " pixels differ" << (path.empty() ? "" : " ") << path;
}

int32_t sys_text_width(const char *text) {
    return w16_font_width(w16_font_system_face(), text, static_cast<int32_t>(std::strlen(text)));
}

int32_t sys_font_h() {
    return w16_font_height(w16_font_system_face());
}
