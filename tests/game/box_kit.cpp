#include "tests/game/box_kit.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "core/gen/game_standin.h"
#include "core/gen/zan_dispatch_table.h"
#include "platform/host/host_gamefiles.h"
#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_font.h"
#include "platform/w16/w16_reset.h"
#include "tests/fixtures/game_data.h"
#include "tests/fixtures/game_folder.h"
#include "tests/fixtures/ne_writer.h"
#include "tests/fixtures/rt_kit.h"

namespace {

// The game's data segments the shell's functions read and write besides the
// automatic one.
constexpr uint16_t kShellSegments[] = {0x1280, 0x12B0, 0x12D8, 0x12E0, 0x1358, 0x13C8, 0x1418};

// The generator's data in the automatic data segment and in these.
void place_game_data() {
    for (const GameDataItem &it : game_data().items()) {
        const bool mine = it.selector == kSelDgroup ||
                          std::find(std::begin(kShellSegments), std::end(kShellSegments),
                                    it.selector) != std::end(kShellSegments);
        if (mine)
            mem_write_bytes(vm_addr(it.selector, it.offset), it.bytes.data(),
                            static_cast<uint32_t>(it.bytes.size()));
    }
}

}  // namespace

BoxTest *BoxTest::current_ = nullptr;

void BoxTest::SetUp() {
    GdiTest::SetUp();
    current_ = this;
    spy_ = std::make_unique<GameSpy>(&calls_);
    g_game_standin_hook = &BoxTest::answer;
    for (const uint16_t sel : kShellSegments)
        ASSERT_EQ(vm_define_segment(sel, SelKind::NeData, nullptr, 0, 0x10000), 0);
    rt_kit_install();  // the run-time library's tables (character classes ...)
    place_game_data();
    // The system font, as the host supplies it.
    const std::vector<uint8_t> fon = system_font_file();
    put_file("vgasys.fon", std::string(fon.begin(), fon.end()));
    host_gamefiles_reset();
    w16_font_reset();
    w16_gdi_reset();
    w16_dc_reset();
    w16_user_reset();
    register_classes();
    disp_install_game_table();
    cpu.ds = kSelDgroup;
    seen.clear();
}

void BoxTest::TearDown() {
    g_game_standin_hook = nullptr;
    current_ = nullptr;
    spy_.reset();
    GdiTest::TearDown();
}

void BoxTest::add_double(std::string name, DoubleFn fn) {
    // A double of a translated function would never be called: the test
    // would pass on the real function while claiming to fake it.
    if (!game_is_standin(name.c_str()))
        ADD_FAILURE() << "a double for " << name << ", which is not a stand-in";
    doubles_[std::move(name)] = std::move(fn);
}

std::vector<std::string> BoxTest::call_names() const {
    std::vector<std::string> names;
    for (const GameCall &c : calls_) names.push_back(c.name);
    return names;
}

int BoxTest::answer(const char *name, const uint32_t *args, int nargs, uint32_t *result) {
    if (current_ == nullptr) return 0;
    const auto it = current_->doubles_.find(name);
    if (it == current_->doubles_.end()) return 0;
    current_->calls_.push_back({name, std::vector<uint32_t>(args, args + nargs)});
    *result = it->second ? it->second(args, nargs) : 0;
    return 1;
}

void BoxTest::open_test_resources(const std::vector<RscResource> &resources) {
    constexpr char kFile[] = "TEST.RSC";
    constexpr uint16_t kFileNameAt = 0x7F00;
    const std::vector<uint8_t> file = rsc_file(resources);
    put_file(kFile, std::string(file.begin(), file.end()));
    ASSERT_EQ(call_c(kSite, OpenResFile, put_text(kFile, kFileNameAt)), 0);
}

void BoxTest::load_game_dialogs() {
    NeBuilder b;
    add_game_resources(b);
    load_module(b);
}

void BoxTest::load_no_dialogs() {
    NeBuilder b;
    load_module(b);
}

void BoxTest::load_module(NeBuilder &b) {
    auto image = std::make_unique<std::vector<uint8_t>>(b.build());
    auto module = std::make_unique<NeModule>();
    ASSERT_EQ(ne_parse(module.get(), image->data(), static_cast<uint32_t>(image->size())), 0);
    ASSERT_EQ(ne_load(module.get()), 0);
    // The module loaded before stays until this one has taken its place.
    image_ = std::move(*image);
    module_ = std::move(module);
}

uint32_t BoxTest::make_port(uint16_t hwnd, uint16_t offset) {
    const uint32_t at = vm_addr(kTextSel, offset);
    mem_fill(at, 0, WindowPort::kSize);
    const WindowPort p{at};
    p.window() = hwnd;
    p.dc() = w16_GetDC(hwnd);
    gv::g_graf = at;
    return at;
}

uint32_t BoxTest::put_text(const std::string &s, uint16_t offset) {
    return text(s, offset);
}

std::string BoxTest::text_at(uint32_t address) {
    std::string s;
    for (uint8_t c; (c = mem_rd8(fp_add(address, static_cast<int32_t>(s.size())))) != 0;)
        s.push_back(static_cast<char>(c));
    return s;
}

const GameFacts &BoxTest::facts() {
    static const GameFacts parsed = GameFacts::parse(game_facts().json());
    return parsed;
}

void BoxTest::set_message(const std::string &s) {
    mem_write_bytes(gv::g_messageText.addr, s.c_str(), static_cast<uint32_t>(s.size() + 1));
}
