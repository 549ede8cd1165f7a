// The fixture of the menu tests and of the other modal loops of the
// emulation (move and size, caption boxes, scroll bars): the window-manager
// kit (whose recorded drawing events keep copies of their records) with an
// executable of MENU resources loaded, the host's input ring
// read by PeekMessage, input scripted at emulated times (delivered to the
// ring by the observer's tick, which every PeekMessage runs), and a pump
// that polls, translates and dispatches as the game's pumps do.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/host_event.h"
#include "platform/vm/ne_loader.h"
#include "tests/fixtures/menu_writer.h"
#include "tests/fixtures/ne_writer.h"
#include "tests/w16/wnd_kit.h"

class MenuKit : public WndTest {
  protected:
    void SetUp() override;
    void TearDown() override;

  public:
    // Builds an executable whose MENU resources have these ids and makes it
    // the loaded module. The resource table gives lengths in units of
    // 2^shift bytes, so with a shift above 0 a resource ends in zero padding.
    void load_menus(const std::vector<std::pair<uint16_t, std::vector<uint8_t>>> &menus,
                    uint16_t resource_shift = 4);
    // Builds the executable and makes it the loaded module.
    void load_executable(NeBuilder &b);
    // A class whose menu name is the resource id.
    static uint16_t register_menu_class(const char *name, uint16_t menu_id);

    // Host records: into the ring now, or when the emulated clock reaches at_us.
    static void feed(std::initializer_list<HostEvent> records);
    static void at(uint64_t at_us, const HostEvent &record);
    static HostEvent key_down(uint8_t vk, char character = 0);
    static HostEvent key_up(uint8_t vk);
    static HostEvent mouse(HostEventType type, int32_t x, int32_t y);
    // A key pressed and released (with the character it types, if any).
    static void press(uint8_t vk, char character = 0);

    // Polls until the queue and the script are empty for a few polls; gives
    // the messages dispatched.
    static int pump();
    // Called with every observation event as it happens (reset before each test).
    static std::function<void(const ObsEvent &)> on_event;

    // The whole 8-bit screen.
    static std::vector<uint8_t> screen_copy();
    // Success when the screen equals the copy; otherwise the screen is left
    // as a picture named after the test (ZAN_TEST_PICTURES).
    static testing::AssertionResult screen_is(const std::vector<uint8_t> &copy);

  private:
    std::vector<uint8_t> image_;
    std::unique_ptr<NeModule> module_;
};

// The system font's measures, as the menus lay out their texts.
int32_t sys_text_width(const char *text);
int32_t sys_font_h();
