// The fixture of the tests of the game's controls, text boxes, menu boxes,
// keyboard routines and text resources: the GDI fixture (windows, drawing, a
// recording parent procedure) with the game's data segments these functions
// use, the data the generator gives them written at their places,
// the system font, and the game's dispatch table, so that the Windows
// emulation reaches the translated window procedures by their addresses.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/ne_loader.h"
#include "tests/fixtures/game_data/shell_data.h"
#include "tests/fixtures/game_facts.h"
#include "tests/fixtures/ne_writer.h"
#include "tests/fixtures/rsc_writer.h"
#include "tests/game/game_test.h"
#include "tests/w16/gdi_kit.h"

// (GameTest does not carry these data segments yet; its doubles are the
// same here.)
class BoxTest : public GdiTest {
  protected:
    void SetUp() override;
    void TearDown() override;

  public:
    // The return address the tests call the game's functions from.
    static constexpr uint32_t kSite = 0x1008'0F00;

    // A WindowPort at 1008:offset for the window, with its device context,
    // made the current port (g_graf); gives its far address.
    static uint32_t make_port(uint16_t hwnd, uint16_t offset = 0x3000);
    // A text and its NUL at 1008:offset; the far address.
    static uint32_t put_text(const std::string &s, uint16_t offset);
    // The NUL-terminated text at a far address.
    static std::string text_at(uint32_t address);
    // The message buffer as a string.
    static std::string message() { return text_at(gv::g_messageText.addr); }
    static void set_message(const std::string &s);
    // The generator's facts.
    static const GameFacts &facts();

    // A recording double for a function not translated yet, as GameTest's.
    using DoubleFn = std::function<uint32_t(const uint32_t *args, int nargs)>;
    void add_double(std::string name, DoubleFn fn = {});
    const std::vector<GameCall> &calls() const { return calls_; }
    // A spy on a translated function, as GameTest's.
    void watch(const FrameRecord &record, std::vector<int> widths, GameSpy::WatchFn fn = {}) {
        spy_->watch(record, std::move(widths), std::move(fn));
    }
    std::vector<std::string> call_names() const;
    // The game's dialog templates (the generator's resources) loaded, so
    // that CreateDialog finds them.
    void load_game_dialogs();
    // A module without dialog templates loaded instead, so that no dialog
    // can be created.
    void load_no_dialogs();
    // The resources written as a resource file of the test, opened as the
    // game opens its files (the file is indexed after those opened before).
    void open_test_resources(const std::vector<RscResource> &resources);

  private:
    void load_module(NeBuilder &b);
    static int answer(const char *name, const uint32_t *args, int nargs, uint32_t *result);
    static BoxTest *current_;
    std::map<std::string, DoubleFn> doubles_;
    std::vector<GameCall> calls_;
    std::unique_ptr<GameSpy> spy_;
    std::vector<uint8_t> image_;
    std::unique_ptr<NeModule> module_;
};
