/*
 * Gives the map tests direct access to the game's memory, so that a test can lay out a map, run
 * the game's code on it and read back the result. The layer buffer is allocated afresh in the
 * set-up and reached through g_lpScreenBuffer, while the other tables are read at their own
 * addresses. Readers return copies, which a later game call does not change. To compare with the
 * model, a test seeds both sides through seed_world, runs each, then compares buffer, tables and
 * random draws.
 */
#include "tests/game/map/map_kit.h"

#include <stdexcept>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_rand.h"

using namespace gv;

namespace {

constexpr int kKitLayerWidth = 320;
constexpr uint32_t kKitLayerBytes = 64000;
constexpr int kKitColumns = 80;
constexpr int kKitRows = 50;
// The screen port record: world generation sets its font word (+16).
constexpr uint32_t kKitScreenPortBytes = 64;

// Rows are 320 bytes apart though a map layer is 80 x 50, so several layers share the buffer side
// by side: (3, 52) is byte 52 * 320 + 3 = 16643, in the layer below the terrain. Coordinates are
// not checked.
uint32_t kit_layer_at(int x, int y) {
    return fp_add(g_lpScreenBuffer.get(), y * kKitLayerWidth + x);
}

}  // namespace

void MapTest::SetUp() {
    DialogKit::SetUp();
    // The start-up's buffer: a zero-filled block of NewPtr.
    g_lpScreenBuffer = call_c(kSite, NewPtr, kKitLayerBytes);
    // A failed assertion returns here, leaving g_pScreenPort unset, and the test body is not run.
    ASSERT_NE(g_lpScreenBuffer.get(), 0u);
    g_pScreenPort = block(kKitScreenPortBytes);
}

const WorldRules &MapTest::rules() {
    static const WorldRules r = WorldRules::from_facts(facts());
    return r;
}

uint8_t MapTest::code_of(int16_t type) {
    const int c = rules().code_of(type);
    // Tested before the cast, which would turn -1 into the plausible code 255.
    if (c < 0) throw std::logic_error("no terrain code of type " + std::to_string(type));
    return static_cast<uint8_t>(c);
}

uint8_t MapTest::layer(int x, int y) {
    return mem_rd8(kit_layer_at(x, y));
}

void MapTest::set_layer(int x, int y, uint8_t v) {
    mem_wr8(kit_layer_at(x, y), v);
}

std::vector<uint8_t> MapTest::layers() {
    std::vector<uint8_t> b(kKitLayerBytes);
    mem_read_bytes(g_lpScreenBuffer.get(), b.data(), kKitLayerBytes);
    return b;
}

void MapTest::set_layers(const std::vector<uint8_t> &bytes) {
    // The write below takes a fixed length, so a shorter vector would be read past its end.
    if (bytes.size() != kKitLayerBytes) throw std::logic_error("a layer buffer is 64,000 bytes");
    mem_write_bytes(g_lpScreenBuffer.get(), bytes.data(), kKitLayerBytes);
}

void MapTest::draw_terrain(const std::vector<std::string> &rows, int x0, int y0,
                           const std::vector<std::pair<char, uint8_t>> &legend) {
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            bool found = false;
            // The search does not stop at a match: if a character is listed twice, the later code
            // stays.
            for (const auto &[ch, code] : legend) {
                if (ch != rows[r][c]) continue;
                set_layer(x0 + static_cast<int>(c), y0 + static_cast<int>(r), code);
                found = true;
            }
            // Squares drawn before the throw keep their new codes.
            if (!found) throw std::logic_error(std::string("no code for '") + rows[r][c] + "'");
        }
    }
}

void MapTest::fill_terrain(uint8_t code) {
    for (int y = 0; y < kKitRows; ++y)
        for (int x = 0; x < kKitColumns; ++x) set_layer(x, y, code);
}

std::array<uint8_t, 4000> MapTest::visibility() {
    std::array<uint8_t, 4000> v{};
    mem_read_bytes(g_tileVisibility.addr, v.data(), static_cast<uint32_t>(v.size()));
    return v;
}

void MapTest::set_visibility(const std::array<uint8_t, 4000> &v) {
    mem_write_bytes(g_tileVisibility.addr, v.data(), static_cast<uint32_t>(v.size()));
}

std::array<int16_t, 128> MapTest::body_sizes() {
    std::array<int16_t, 128> s{};
    for (int i = 0; i < 128; ++i) s[static_cast<size_t>(i)] = g_bodySizes[i];
    return s;
}

std::array<int16_t, 16> MapTest::site_counts() {
    std::array<int16_t, 16> s{};
    for (int i = 0; i < 16; ++i) s[static_cast<size_t>(i)] = g_bodyCitySiteCounts[i];
    return s;
}

std::array<uint8_t, 260> MapTest::land_links() {
    std::array<uint8_t, 260> l{};
    mem_read_bytes(g_landZoneLinks.addr, l.data(), static_cast<uint32_t>(l.size()));
    return l;
}

std::array<uint8_t, 260> MapTest::sea_links() {
    std::array<uint8_t, 260> l{};
    mem_read_bytes(g_seaZoneLinks.addr, l.data(), static_cast<uint32_t>(l.size()));
    return l;
}

void MapTest::free_all_slots() {
    for (int c = 0; c < 128; ++c) g_cities[c].status() = 0xFF;
    for (int n = 0; n < 8; ++n)
        for (int u = 0; u < 128; ++u) g_units[n][u].type() = 0xFF;
}

// The model gets no map here; the caller copies layers() into its buffer. A random draw made by
// the game between this call and the compared run would put the two out of step.
WorldModel MapTest::seed_world(uint16_t srand_seed, int16_t world_seed,
                               const std::array<int16_t, 4> &params) {
    call_c(kSite, rt_srand, srand_seed);
    g_randomSeed = world_seed;
    for (int k = 0; k < 4; ++k) g_worldParams[k] = params[static_cast<size_t>(k)];
    WorldModel m(rules(), srand_seed);
    m.params = params;
    m.world_seed = world_seed;
    return m;
}

std::vector<int16_t> MapTest::draws_asked(size_t from) const {
    std::vector<int16_t> v;
    // Calls are recorded only once the test has watched RandomBelow with its argument size;
    // without an argument, at(0) throws.
    for (size_t i = from; i < calls().size(); ++i)
        if (calls()[i].name == "RandomBelow")
            v.push_back(static_cast<int16_t>(calls()[i].args.at(0)));
    return v;
}
