#include "core/gen/game_standin.h"

#include <algorithm>
#include <cstring>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_dispatch.h"
#include "platform/vm/vm_xlat.h"

GameStandinHook g_game_standin_hook = nullptr;

uint32_t game_standin(const FrameRecord &record, uint32_t site, const uint32_t *args, int nargs) {
    if (g_game_standin_hook == nullptr) disp_not_ported(record.address, record.name);
    // A hook that gives 1 without writing a result yields 0.
    uint32_t result = 0;
    {
        FrameGuard f(record, site);
        if (!g_game_standin_hook(record.name, args, nargs, &result))
            disp_not_ported(record.address, record.name);
    }
    return result;
}

bool game_is_standin(const char *name) {
    const char *const *first = zan_game_standin_names;
    const char *const *last = first + zan_game_standin_count;
    const auto before = [](const char *a, const char *b) { return std::strcmp(a, b) < 0; };
    // Halving search: the names must ascend in strcmp order.
    const char *const *at = std::lower_bound(first, last, name, before);
    return at != last && std::strcmp(*at, name) == 0;
}
