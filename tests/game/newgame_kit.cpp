/*
 * Feeds a small hand-made world and scripted key presses to the new game's set-up. publish copies
 * the terrain, bodies and sites into the game's memory, so later changes to those vectors need
 * another publish. The doubles for villages and known advances instead read the same NewGameWorld
 * at the moment of the call, so changes there take effect at once.
 */
#include "tests/game/newgame_kit.h"

#include "core/gen/game_standin.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_xlat.h"
#include "platform/w16/user/queue.h"
#include "platform/w16/user/user_msg.h"
#include "tests/game/map/world_model.h"

using namespace gv;

namespace newgame_kit_cpp {

constexpr int kAdvances = 72;
// The map layer buffer: 320 bytes a row; the body numbers 50 rows below the
// terrain, the city-site values 80 columns right of it.
constexpr int kLayerWidth = 320;
// These offsets equal the world's height and width, so the three areas never overlap. Square (3,
// 2) has its terrain at byte 643, its site value at 723 and its body number at 16643.
constexpr int kBodyRows = 50;
constexpr int kSiteColumn = 80;
constexpr uint16_t kVkReturn = 0x0D;
constexpr uint16_t kReturnChar = 13;
constexpr uint16_t kAnyKey = ' ';
constexpr uint16_t kLastKey = 'Z';
constexpr uint16_t kWmKeyUp = 0x0101;

// Arguments arrive widened to 32 bits; the cast restores the sign, so 0xFFFF reads as -1.
int16_t arg(const uint32_t *a, int i) {
    return static_cast<int16_t>(a[i]);
}

}  // namespace newgame_kit_cpp

void NewGameWorld::publish(const std::function<uint8_t(int16_t type)> &code_of) const {
    using namespace newgame_kit_cpp;
    const uint32_t buffer = g_lpScreenBuffer.get();
    auto put = [buffer](int x, int y, uint8_t v) {
        mem_wr8(fp_add(buffer, y * kLayerWidth + x), v);
    };
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = size_t(y * kWidth + x);
            put(x, y, code_of(terrain[i]));
            put(x, y + kBodyRows, uint8_t(body[i]));
            put(x + kSiteColumn, y, site[i]);
        }
    // The length comes from body_sites alone, so body_size must have at least as many elements.
    for (size_t b = 0; b < body_sites.size(); ++b) {
        g_bodyCitySiteCounts[b] = body_sites[b];
        g_bodySizes[b] = body_size[b];
    }
}

void add_new_game_doubles(NewGameWorld &world, const NewGameAddDouble &add) {
    using namespace newgame_kit_cpp;
    NewGameWorld *w = &world;
    auto add_standin = [&add](const char *name, NewGameDoubleFn fn) {
        if (game_is_standin(name)) add(name, std::move(fn));
    };
    add_standin("HasHut", [w](const uint32_t *a, int) {
        const int x = arg(a, 1), y = arg(a, 2);
        // The bounds test comes first because hut_at indexes its vector unchecked; squares off the
        // map answer 0.
        return NewGameWorld::inside(x, y) ? uint32_t(w->hut_at(x, y)) : 0u;
    });
    add_standin("PlayerKnowsAdvance", [w](const uint32_t *a, int) {
        const int n = arg(a, 0), adv = arg(a, 1);
        // Nation must be 0 to 7 and advance 0 to 71; nation 3, advance 10 is element 226.
        return uint32_t(w->known[size_t(n * kAdvances + adv)]);
    });
    for (const char *name :
         {"ClearAiStrategicGoals", "CompleteResearch", "GiveAdvance", "GetCourtStyle",
          "CancelSpaceship", "AddReplayEvent", "RedrawMapSquare", "AIReconsiderCityProduction",
          "IsRectOnMapScreen"})
        add_standin(name, {});
}

void post_entry_text(const std::string &text) {
    using namespace newgame_kit_cpp;
    // The cast through uint8_t keeps characters above 127 from being sign-extended. An empty text
    // posts no characters, only the Return and the key releases after it.
    for (char c : text) w16_queue_post_key(0, win16::WM_CHAR, static_cast<uint8_t>(c), 0, 0);
    w16_queue_post_key(0, win16::WM_KEYDOWN, kVkReturn, 0, kReturnChar);
    w16_queue_post_key(0, kWmKeyUp, kVkReturn, 0, 0);
    // The entry ends at the first message it reads after the accept.
    w16_queue_post_key(0, kWmKeyUp, kLastKey, 0, 0);
}

void post_any_key() {
    using namespace newgame_kit_cpp;
    w16_queue_post_key(0, win16::WM_CHAR, kAnyKey, 0, 0);
}
