// Observation of the Windows emulation by the presentation: the observation
// guard, the counters of the observation boundary, the recorders that hand
// ObsEvent records to the presentation, the function probes and the
// observer's tick.
//
// The presentation never calls into the emulation while it runs and never
// writes game memory; it learns what happens through three channels: events
// (one record per thing the emulation does), probes (a watched game routine
// entered or left) and the tick. Every call up into the presentation runs
// inside the one guard, so an observer that causes emulation activity cannot
// re-enter the observation: what it causes is counted and dropped, never
// queued. The presentation installs its entry points with w16_set_observer;
// until it does, events are only counted, ticks and probes do nothing and
// input passes unfiltered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/host/host_event.h"
#include "platform/host/host_present.h"
#include "platform/w16/gdi/rgn.h"
#include "platform/w16/obs/w16q.h"
#include "platform/w16/user/user_rect.h"

struct FrameRecord;
struct DrawTarget;
struct DcRecord;

// ---- The guard and the boundary's counters --------------------------------

// The observation guard: 0 free, 1 held.
extern int w16_obs_depth;
// The channel of the probe being delivered, -1 otherwise.
extern int16_t g_cur_probe;

// The counters of the observation boundary. Cleared when the observation
// starts, then growing for the rest of the run.
inline constexpr int kObsDiagRing = 16;
struct ObsDiagEntry {
    uint32_t what = 0;   // address (selector:offset) or handle
    int16_t probe = -1;  // channel of the probe being delivered, -1 none
};
struct ObsDiag {
    uint32_t failed_reads = 0;        // memory reads refused by the readability rules
    uint32_t failed_handles = 0;      // handles of the wrong kind or dead
    uint32_t refused_seed = 0;        // reads that touched the random-number seed
    uint32_t skipped_calls = 0;       // events, ticks and probes dropped by the guard
    uint32_t rgn_overflows = 0;       // regions replaced by their bounding box
    ObsDiagEntry ring[kObsDiagRing];  // the last failures; the next is ring_count mod 16
    uint32_t ring_count = 0;
};
extern ObsDiag g_diag;

// 1 and the guard held when it was free; 0 and one skipped call counted when
// it was held.
inline int w16_obs_begin() {
    if (w16_obs_depth != 0) {
        ++g_diag.skipped_calls;
        return 0;
    }
    w16_obs_depth = 1;
    return 1;
}
inline void w16_obs_end() {
    w16_obs_depth = 0;
}
// Frees the guard; no probe is being delivered.
void w16_obs_reset();
// Counts a region replaced by its bounding box while the guard is held.
void w16_obs_rgn_overflow();

// ---- Event records --------------------------------------------------------

enum ObsEventKind : uint16_t {
    OBS_WND_CREATE = 1,
    OBS_DLG_CREATE = 2,
    OBS_WND_DESTROY = 3,
    OBS_WND_SHOW = 4,
    OBS_WND_HIDE = 5,
    OBS_WND_RECT = 6,
    OBS_WND_ZORDER = 7,
    OBS_ACTIVE = 8,
    OBS_FOCUS = 9,
    OBS_WND_TEXT = 10,
    OBS_WND_ENABLE = 11,
    // 12 is never produced.
    OBS_BUTTON = 13,
    OBS_LISTBOX = 14,
    OBS_EDIT = 15,
    OBS_MENU_LOOP = 16,
    OBS_POPUP_OPEN = 17,
    OBS_MENU_SELECT = 18,
    OBS_POPUP_CLOSE = 19,
    OBS_SYS_TRACK = 20,
    OBS_DRAW = 21,
    OBS_DAMAGE = 22,
    OBS_BITMAP = 23,
    OBS_PAL_ANIMATE = 24,
    OBS_PAL_REALIZE = 25,
    OBS_PAL_SELECT = 26,
    OBS_PAL_CREATE = 27,
    OBS_CURSOR = 28,
    OBS_SOUND = 29,
    OBS_BEEP = 30,
    OBS_SCREEN = 31,
};
inline constexpr int kObsKinds = 32;  // kinds are counted 0 to 31

// The record behind an OBS_DRAW event, valid only during the call. Fields
// not set by the operation stay zero.
struct DrawOp {
    uint16_t op = 0;      // 1 FillRect ... 13 desktop fill (kDrawOp*)
    uint16_t dc = 0;      // 0 for USER frames, popup close and desktop fill
    uint8_t screen = 0;   // 1 when the drawing landed on the screen
    uint16_t bitmap = 0;  // the bitmap of a memory DC
    W16Rect bounds;       // what changed, in target coordinates
    W16Rect rect;         // the operation's own rectangle (see the recorders' callers)
    int16_t point_x = 0;  // LineTo new position, SetPixel pixel, text origin
    int16_t point_y = 0;
    uint16_t src_dc = 0;  // BitBlt
    uint16_t src_bitmap = 0;
    uint8_t src_screen = 0;
    int16_t src_x = 0;
    int16_t src_y = 0;
    uint32_t value = 0;  // SetPixel colour, BitBlt raster operation
    uint32_t text_color = 0;
    uint32_t bk_color = 0;
    uint16_t bk_mode = 0;
    uint16_t text_align = 0;
    uint16_t font = 0;
    uint16_t brush = 0;
    uint16_t pen = 0;
    uint16_t draw_mode = 0;  // always 13 (R2_COPYPEN)
    uint32_t text = 0;       // far pointer: TextOut, DrawText
    uint16_t text_len = 0;
    uint16_t dt_format = 0;
    const int16_t *points = nullptr;  // Polyline, Polygon: x, y pairs
    uint16_t point_count = 0;
};
inline constexpr uint16_t kDrawOpFillRect = 1;
inline constexpr uint16_t kDrawOpFrameRect = 2;
inline constexpr uint16_t kDrawOpLineTo = 3;
inline constexpr uint16_t kDrawOpPolyline = 4;
inline constexpr uint16_t kDrawOpPolygon = 5;
inline constexpr uint16_t kDrawOpSetPixel = 6;
inline constexpr uint16_t kDrawOpBitBlt = 7;
inline constexpr uint16_t kDrawOpTextOut = 8;
inline constexpr uint16_t kDrawOpDrawText = 9;
inline constexpr uint16_t kDrawOpControl = 10;
inline constexpr uint16_t kDrawOpUserFrame = 11;
inline constexpr uint16_t kDrawOpPopupClose = 12;
inline constexpr uint16_t kDrawOpDesktop = 13;

// Payload shapes, naturally aligned; the bytes after a shape stay zero.
// The alignment gaps are spelled out as zero fields, so that copying a shape
// into a record copies zeros and not whatever a temporary's padding held.
struct ObsCreatePayload {  // OBS_WND_CREATE, OBS_DLG_CREATE
    uint32_t style;
    uint32_t ex_style;
    uint16_t parent_or_owner;
    uint16_t id;           // control id or menu (windows); 0 for dialogs
    uint16_t template_id;  // dialogs: the template resource id
    uint16_t gap = 0;
    uint32_t template_arg;  // dialogs: the template argument given to CreateDialog
};
struct ObsRectPayload {  // OBS_WND_RECT
    W16Rect old_rect;
    W16Rect new_rect;
    uint8_t moved;    // left or top changed
    uint8_t resized;  // width or height changed
};
struct ObsMenuPayload {  // OBS_MENU_LOOP ... OBS_SYS_TRACK
    uint16_t menu;
    uint8_t byte;  // level or number of open popups
    uint8_t gap = 0;
    int16_t value;
    W16Rect rect;
};
struct ObsBitmapPayload {  // OBS_BITMAP
    uint16_t bitmap;
    uint16_t change;  // 1 created, 2 bits set, 3 deleted, 4 drawn into
    uint16_t width;
    uint16_t height;
    uint8_t bits_per_pixel;
    uint8_t gap = 0;
    W16Rect rect;
    uint16_t dc;
};
struct ObsPalPayload {  // OBS_PAL_ANIMATE ... OBS_PAL_CREATE
    uint16_t palette;
    uint16_t first;
    uint16_t count;
    uint16_t dc;
    uint8_t changed;
    uint8_t gap = 0;
};
struct ObsSoundPayload {  // OBS_SOUND, OBS_BEEP
    uint32_t value;       // the sound's path (far pointer, 0 stops), or 0
    uint16_t flags;       // sndPlaySound flags, or the beep type
    uint16_t gap = 0;
};
struct ObsScreenPayload {  // OBS_SCREEN
    uint32_t width;
    uint32_t height;
};

static_assert(std::has_unique_object_representations_v<ObsCreatePayload> &&
                  std::has_unique_object_representations_v<ObsRectPayload> &&
                  std::has_unique_object_representations_v<ObsMenuPayload> &&
                  std::has_unique_object_representations_v<ObsBitmapPayload> &&
                  std::has_unique_object_representations_v<ObsPalPayload> &&
                  std::has_unique_object_representations_v<ObsSoundPayload> &&
                  std::has_unique_object_representations_v<ObsScreenPayload>,
              "payload shapes have no hidden padding");

// One event as the presentation's hub receives it: 40 bytes.
struct ObsEvent {
    uint16_t kind = 0;
    uint16_t window = 0;   // window or handle, 0 where the kind has none
    uint64_t time_us = 0;  // emulated microseconds
    union Payload {
        uint8_t bytes[24];
        uint16_t u16[12];  // single values: u16[0] (and i16[1] for list boxes)
        int16_t i16[12];
        ObsCreatePayload create;
        ObsRectPayload rect;
        ObsMenuPayload menu;
        ObsBitmapPayload bitmap;
        ObsPalPayload pal;
        ObsSoundPayload sound;
        ObsScreenPayload screen;
        W16Rect damage[2];   // OBS_DAMAGE: the rectangle twice
        const DrawOp *draw;  // OBS_DRAW
    } p{};
};
static_assert(sizeof(ObsEvent) == 40, "ObsEvent is a 40-byte record");
static_assert(sizeof(ObsEvent::Payload) == 24);

// ---- Probe records --------------------------------------------------------

// A watched game routine entered or left: 32 bytes.
struct ObsProbe {
    uint16_t channel = 0;  // row of the routine in the observer's probe table
    uint8_t phase = 0;     // 1 entry, 2 exit
    uint8_t far = 0;       // 1 when the routine returns far
    uint32_t routine = 0;  // entry address selector:offset
    uint32_t ret = 0;      // return address of the call, as the frame code keeps it
    int16_t site = -1;     // call-site index, filled in by the observer
    uint64_t time_us = 0;  // emulated microseconds
    uint32_t args = 0;     // 1420:offset of the first argument on the emulated stack
};
static_assert(sizeof(ObsProbe) == 32, "ObsProbe is a 32-byte record");

// ---- The presentation's entry points ---------------------------------------

// Installed by the presentation at its start; every entry may be null, in
// which case the plain behaviour stands in. All run inside the guard.
struct W16Observer {
    // The hub: passes the record (valid during the call) to its listeners.
    void (*obs_event)(const ObsEvent *record) = nullptr;
    // The hub's count of events per kind, which the emulation adds to for an
    // event of a kind no listener reads (as obs_event would count it), and
    // the kinds (bit k for kind k) whose records some listener reads; without
    // both, every kind is read.
    uint64_t *obs_counts = nullptr;
    const uint32_t *obs_heard = nullptr;
    // When set and OBS_DRAW is heard: 0 when no listener reads the OBS_DRAW
    // records of drawing into the window (called inside the guard), so that
    // such a record need not be built; null: every window's are read.
    int32_t (*obs_draw_heard)(uint16_t window) = nullptr;
    // Fills in the call-site index and passes the record on.
    void (*obs_probe)(ObsProbe *record) = nullptr;
    // The presentation's tick.
    void (*obs_tick)() = nullptr;
    // 1 while the tick has nothing to do until the game draws or the player
    // acts (no timeline, animation or pending switch), so that the host may
    // sleep through the game's idle polls; plain: always quiet.
    int32_t (*obs_quiet)() = nullptr;
    // Translates one host input record into 0 to room records (0 swallows
    // it); plain: the record unchanged.
    int32_t (*present_input_filter)(const HostEvent *record, HostEvent *out,
                                    int32_t room) = nullptr;
    // Key releases held back and due now, at most room; plain: none.
    int32_t (*present_input_release)(HostEvent *out, int32_t room) = nullptr;
    // A byte that is 0 while the release step has none to give, so that a
    // poll need not ask it (null: it is asked on every poll).
    const uint8_t *present_input_release_ready = nullptr;
    // Takes the new 8-bit screen (stride = width) with the system palette
    // (256 red, green, blue triples) and the rectangle changed since the last
    // frame; plain: no presentation installed.
    void (*present_core_frame)(const uint8_t *pixels, int32_t width, int32_t height,
                               const uint8_t *palette, DirtyRect damage) = nullptr;
    // Makes the game's cursor the host's pointer: a CURSOR resource of the
    // executable (its bytes and length, id 0), a predefined cursor (no
    // bytes, length 0 and its id, IDC_ARROW 32512 and up), or no cursor
    // (none, 0, 0); plain: the pointer stays as it is.
    void (*present_cursor)(const uint8_t *resource, int32_t length,
                           uint16_t predefined_id) = nullptr;
};
// Installs the entry points (null: the plain behaviour for all of them); the
// hub's count table and set of heard kinds are taken here.
void w16_set_observer(const W16Observer *observer);
// The entry points installed (the plain ones when none are), read inline on
// every poll of the game.
extern const W16Observer *g_observer;
inline const W16Observer &w16_observer() {
    return *g_observer;
}
// Events delivered (or, without a hub, only counted) per kind since the
// observer was installed.
extern uint32_t g_obs_delivered[kObsKinds];

// ---- Recorders --------------------------------------------------------------

// The rectangle of four 32-bit values, each saturated to -32768..32767.
void w16_obs_rect32(W16Rect *out, int32_t left, int32_t top, int32_t right, int32_t bottom);

// Kinds 3, 4, 5, 10 (no payload), 8, 9, 11 (value: previous window, enabled).
void w16_obs_wnd(uint16_t kind, uint16_t window, uint16_t value);
// Kinds 1 and 2: a window gives its parent and id, a dialog its owner, the
// template id and the template argument.
void w16_obs_create(uint16_t kind, uint16_t window, uint32_t style, uint32_t ex_style,
                    uint16_t parent_or_owner, uint16_t id, uint16_t template_id,
                    uint32_t template_arg);
// Kind 6, with the moved and resized bytes computed (both 0 when unchanged).
void w16_obs_rect(uint16_t window, const W16Rect &old_rect, const W16Rect &new_rect);
// Kind 7: the sibling directly above the window now, 0 when it is topmost.
void w16_obs_zorder(uint16_t window, uint16_t above);
// Kind 13: 1 pressed, 0 released.
void w16_obs_ctl(uint16_t kind, uint16_t window, uint16_t value);
// Kind 14: 1 inserted, 2 deleted, 3 emptied, 4 selection set, 5 top item moved.
void w16_obs_lb(uint16_t window, uint16_t change, int16_t index);
// Kind 15: 1 text changed, 2 caret or selection moved.
void w16_obs_edit(uint16_t window, uint16_t change);
// Kinds 16 to 20; rect may be null (zeros).
void w16_obs_menu(uint16_t kind, uint16_t window, uint16_t menu, uint8_t byte, int16_t value,
                  const W16Rect *rect);
// Kind 22: the damaged rectangle, twice.
void w16_obs_damage(const W16Rect &rect);
// The same once some listener reads it (the record is built).
void w16_obs_damage_heard(const W16Rect &rect);
// Kind 23: 1 created, 2 bits set, 3 deleted, 4 drawn into; the size and depth
// come from the bitmap (zeros when the handle is no bitmap) and a null rect
// stands for the whole bitmap.
void w16_obs_bitmap(uint16_t change, uint16_t bitmap, uint16_t dc, const W16Rect *rect);
// Kinds 24 to 27.
void w16_obs_pal(uint16_t kind, uint16_t palette, uint16_t first, uint16_t count, uint16_t dc,
                 uint8_t changed, uint16_t window);
// Kind 28.
void w16_obs_cursor(uint16_t cursor, uint16_t previous);
// Kinds 29 (the path's far pointer, flags) and 30 (0, the beep type).
void w16_obs_sound(uint16_t kind, uint32_t far_pointer, uint16_t flags);
// Kind 31.
void w16_obs_screen(uint32_t width, uint32_t height);
// Clears the record, sets the op, the DC and screen 1; a target gives the
// screen flag and the DC's state (the bitmap only for a memory DC); bounds
// (may be null) are copied; the drawing mode is 13.
void w16_obs_draw_init(DrawOp *op, uint16_t op_number, uint16_t dc, const DrawTarget *target,
                       const W16Rect *bounds);
// The same from the DC's record (may be null) and the screen flag its target
// would have, for a call that built no target.
void w16_obs_draw_init_dc(DrawOp *op, uint16_t op_number, uint16_t dc, const DcRecord *record,
                          int screen, const W16Rect *bounds);
// Kind 21: the window is the DC's (0 without a DC or for a memory DC).
void w16_obs_draw(const DrawOp *op);
// What the installed observer's hub tells of its listeners, taken when it is
// installed: the kinds (bit k for kind k) whose records some listener reads
// (the hub's own set, read as it changes; every kind for a hub that keeps no
// such set; none without a hub) and where the hub counts the events it does
// not hear (a spare table without a hub).
extern const uint32_t *g_obs_heard;
extern uint64_t *g_obs_counts;
// For a recorder whose record is costly to build: 1 when no listener reads
// records of the kind, with the event counted as its delivery would count it
// (delivered and counted by the hub, or skipped while the guard is held), so
// the record need not be built; 0, with nothing counted, when a listener
// waits for it.
int w16_obs_unheard_other(uint16_t kind);
inline int w16_obs_unheard(uint16_t kind) {
    if (kind >= kObsKinds) [[unlikely]]
        return w16_obs_unheard_other(kind);
    if (((*g_obs_heard >> kind) & 1) != 0) return 0;
    if (w16_obs_depth != 0) {
        ++g_diag.skipped_calls;
        return 1;
    }
    ++g_obs_delivered[kind];
    ++g_obs_counts[kind];
    return 1;
}
// The same for two kinds of one call at once: 1 with both counted when no
// listener reads either, else 0 with nothing counted.
inline int w16_obs_unheard_pair(uint16_t a, uint16_t b) {
    if (a >= kObsKinds || b >= kObsKinds || (*g_obs_heard & (1u << a | 1u << b)) != 0) return 0;
    if (w16_obs_depth != 0) {
        g_diag.skipped_calls += 2;
        return 1;
    }
    ++g_obs_delivered[a];
    ++g_obs_delivered[b];
    ++g_obs_counts[a];
    ++g_obs_counts[b];
    return 1;
}
// The same for an OBS_DRAW record of drawing into the window: also 1, with the
// event counted as delivered, when the observer tells that no listener reads
// the draws of that window (w16_obs_draw_heard).
int w16_obs_draw_unheard_other(uint16_t window);
inline int w16_obs_draw_unheard(uint16_t window) {
    if (w16_obs_unheard(OBS_DRAW)) return 1;
    return g_observer->obs_draw_heard != nullptr ? w16_obs_draw_unheard_other(window) : 0;
}
// Kind 21 for control painting: the window is the control.
void w16_obs_draw_wnd(const DrawOp *op, uint16_t window);
// A ready record: stamps the time and delivers it.
void w16_obs_event(ObsEvent *record);

// The observer's tick inside the guard (a skipped call when it is held).
inline void w16_obs_tick() {
    if (!w16_obs_begin()) return;
    if (g_observer->obs_tick != nullptr) g_observer->obs_tick();
    w16_obs_end();
}

// ---- Probes -----------------------------------------------------------------

// -1 while the guard is held; else clears the boundary's counters and
// installs the function probes (vm_probe_install's result), each delivered
// inside the guard.
int w16q_obs_start(const uint32_t *addresses, const uint8_t *phase_flags, int count);
// Called by the frame code inside the guard: builds the ObsProbe and hands it
// to the observer.
void probe_hook(uint16_t channel, int phase, const FrameRecord *record, uint32_t ret, uint16_t bp,
                uint16_t sp);

static_assert(offsetof(ObsCreatePayload, template_arg) == 16);
static_assert(offsetof(ObsMenuPayload, value) == 4 && offsetof(ObsMenuPayload, rect) == 6);
static_assert(offsetof(ObsBitmapPayload, rect) == 10 && offsetof(ObsBitmapPayload, dc) == 18);
static_assert(offsetof(ObsRectPayload, moved) == 16);
static_assert(offsetof(ObsEvent, time_us) == 8 && offsetof(ObsEvent, p) == 16);
static_assert(offsetof(ObsProbe, site) == 12 && offsetof(ObsProbe, time_us) == 16 &&
              offsetof(ObsProbe, args) == 24);
