// The move cursor of the map window: over one of the eight squares around
// the active unit the cursor becomes the arrow that way and a left click
// would queue that direction; over the unit itself or farther away it is the
// normal cursor; while a goto target is chosen, the goto cursor.
#include "core/gen/seg/map/seg066_1208.h"
#include "core/gen/seg/shell/seg002_1008.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg065_1200.h"
#include "core/gen/seg/units/seg038_1128.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/map/map_view.h"
#include "core/xlat.h"

using namespace gv;

namespace {

constexpr int16_t kCursorNormal = 129;
constexpr int16_t kCursorGoto = 133;
constexpr int16_t kCursorArrows = 135;  // + the direction 1..8
// The pointer must leave the last click's place by more than this.
constexpr int16_t kClickSlack = 2;
constexpr int16_t kNoClick = -1;
// Distances from the unit's square's centre: the neighbours end 32 pixels
// away; within 10 the pointer is on the unit.
constexpr int16_t kHalfSquare = 16;
constexpr int16_t kOnUnit = 10;
constexpr int16_t kSteep = 2;  // one offset at least twice the other
constexpr int16_t kNorth = 1, kNorthEast = 2, kEast = 3, kSouthEast = 4, kSouth = 5, kSouthWest = 6,
                  kWest = 7, kNorthWest = 8;

int16_t cursor_abs16(int16_t v) {
    return v < 0 ? i16(-v) : v;
}

// |a / b| with the game's division.
int16_t abs_quotient(int16_t a, int16_t b) {
    return cursor_abs16(cx_idiv16(a, b, 0));
}

// The direction of a pointer offset from the unit (not on the unit and not
// beyond its neighbours).
int16_t pointer_direction(int16_t dx, int16_t dy) {
    if (dx >= 0) {
        if (dy == 0 || abs_quotient(dx, dy) >= kSteep) return kEast;
        if (dy < 0) return dx == 0 || abs_quotient(dy, dx) >= kSteep ? kNorth : kNorthEast;
        return dx == 0 || abs_quotient(dy, dx) >= kSteep ? kSouth : kSouthEast;
    }
    if (dy == 0 || abs_quotient(dx, dy) >= kSteep) return kWest;
    if (dy < 0) return abs_quotient(dy, dx) >= kSteep ? kNorth : kNorthWest;
    return abs_quotient(dy, dx) >= kSteep ? kSouth : kSouthWest;
}

}  // namespace

// 1208:F000 UpdateMapMoveCursor: for a mouse move in the map window (client
// pixels in lParam).
void UpdateMapMoveCursor(uint32_t site, uint32_t lParam) {
    auto [f, S] = open_frame<FR_UpdateMapMoveCursor>(site);
    const int16_t mx = i16(lo16(lParam));
    const int16_t my = i16(hi16(lParam));
    S(1);
    const uint16_t data = call<GetWindowDataHandle>(g_mapWindowPort.addr);
    if (data == 0) return;
    S(2);
    const WindowData wd{pascal<API_GlobalLock>(data)};
    S(3);
    if (wd.visible() != 0 && pascal<API_PtInRect>(wd.client().addr, lParam) != 0 &&
        g_currentDialogPort == 0) {
        if (g_gotoMode != 0) {
            S(4);
            call<SetCursorAndMarkChanged>(kCursorGoto);
        } else if (cursor_abs16(i16(g_moveClickPos[0] - mx)) > kClickSlack ||
                   cursor_abs16(i16(g_moveClickPos[1] - my)) > kClickSlack) {
            S(5);
            g_moveClickPos[0] = kNoClick;
            g_moveClickPos[1] = kNoClick;
            S(6);
            const int16_t c = call<WrapMapX>(i16(g_activeUnitX - g_mapViewLeft));
            const int16_t dx = i16(mx + g_mapScrollX - kSquarePx * c - kHalfSquare);
            const int16_t dy =
                i16(my + g_mapScrollY + kSquarePx * (g_mapViewTop - g_activeUnitY) - kHalfSquare);
            S(7);
            g_mouseDirectionKey = 0;
            S(8);
            if (cursor_abs16(dx) >= kSquarePx || cursor_abs16(dy) >= kSquarePx ||
                (cursor_abs16(dx) <= kOnUnit && cursor_abs16(dy) <= kOnUnit)) {
                S(9);
                call<SetGameCursor>(kCursorNormal);
                g_cursorSetFlag = 1;
            } else {
                S(10);
                const int16_t d = pointer_direction(dx, dy);
                g_mouseDirectionKey = d;
                S(11);
                call<SetCursorAndMarkChanged>(i16(kCursorArrows + d));
            }
        }
    }
    S(12);
    pascal<API_GlobalUnlock>(data);
}
