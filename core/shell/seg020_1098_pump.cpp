// The polling shim of the map windows' click loops, and the greying of a
// whole menu of the map window's bar.
#include "core/gen/seg/shell/seg002_1008.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"

using namespace gv;

namespace {

// The menus of the bar: the first and the last id of each.
struct PumpMenuGroup {
    int16_t first;
    int16_t last;
};
constexpr PumpMenuGroup kPumpMenuGroups[] = {{101, 115}, {201, 208}, {301, 316}, {401, 406},
                                             {501, 506}, {601, 606}, {701, 709}, {801, 803}};

}  // namespace

// 1098:061A GetNextEventShim: one message through the general pump; 1 in AL.
uint8_t GetNextEventShim(uint32_t site, int16_t /*unused*/, uint32_t /*event*/) {
    auto [f, S] = open_frame<FR_GetNextEventShim>(site);
    S(1);
    call<PumpOneMessage>();
    return al(uint8_t{1});
}

// 1098:0BDD EnableMenuGroup: every item of the menu whose first id is given
// is enabled or greyed; an unknown first id touches item 0 alone. The bar is
// not redrawn.
void EnableMenuGroup(uint32_t site, int16_t firstId, int16_t enable) {
    auto [f, S] = open_frame<FR_EnableMenuGroup>(site);
    S(1);
    const uint16_t menu = pascal<API_GetMenu>(g_mapWindowPort.window().get());
    S(2);
    int16_t first = 0;
    int16_t last = 0;
    for (const PumpMenuGroup &g : kPumpMenuGroups) {
        if (g.first != firstId) continue;
        first = g.first;
        last = g.last;
    }
    const uint16_t how = (enable & 0xFF) != 0 ? win16::MF_ENABLED : win16::MF_GRAYED;
    int16_t id = first;
    do {
        S(3);
        pascal<API_EnableMenuItem>(menu, u16(id), how);
        ++id;
    } while (id <= last);
}
