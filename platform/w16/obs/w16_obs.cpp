/*
 * Turns things the emulation does into ObsEvent records and hands them to the installed observer.
 * A recorder takes a zeroed record, fills in its payload and passes it to deliver, which stamps
 * the time, takes the guard, counts the event and calls the hub. w16_set_observer chooses the
 * observer together with the heard mask and count table that the header's inline checks read
 * through pointers, so a costly record can be skipped and still be counted. Probes go another way:
 * w16q_obs_start installs probe_hook, which runs with the guard already held by the frame code.
 */
#include "platform/w16/obs/w16_obs.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/vm/vm_frame.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_obj.h"
#include "platform/w16/kernel/w16_clock.h"

int w16_obs_depth = 0;
int16_t g_cur_probe = -1;
ObsDiag g_diag;
uint32_t g_obs_delivered[kObsKinds];

namespace {

const W16Observer kNoObserver{};
constexpr uint32_t kHeardNone = 0;
constexpr uint32_t kHeardAll = ~uint32_t{0};
// Takes the counts when the hub offers no usable table, so the inline checks can add through
// g_obs_counts without a null test.
uint64_t g_spare_counts[kObsKinds];

}  // namespace

// Never null, so callers test only the single entry they want to call.
const W16Observer *g_observer = &kNoObserver;
const uint32_t *g_obs_heard = &kHeardNone;
uint64_t *g_obs_counts = g_spare_counts;

namespace {

// A zeroed record of the kind for the window. Payload fields are then set
// one by one: assigning a whole payload struct would copy its padding, and
// the bytes between and after the fields must stay zero.
ObsEvent obs_record(uint16_t kind, uint16_t window) {
    // The record's initialisers clear the payload through its first union member, which spans all
    // 24 bytes.
    ObsEvent e;
    e.kind = kind;
    e.window = window;
    return e;
}

// Clamps instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536.
int16_t saturate16(int32_t v) {
    return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767));
}

// Stamps the time and hands the record to the hub inside the guard; with the
// guard held the event is counted as skipped and lost.
void deliver(ObsEvent &e) {
    e.time_us = w16_clock_us();
    if (!w16_obs_begin()) return;
    // The mask keeps the index inside the 32 entries, so a kind of 33 would be counted under 1.
    // This count is made with or without a hub.
    ++g_obs_delivered[e.kind & (kObsKinds - 1)];
    if (g_observer->obs_event != nullptr) g_observer->obs_event(&e);
    w16_obs_end();
}

}  // namespace

// Frees the guard without touching the counters, the observer or the installed probes.
void w16_obs_reset() {
    w16_obs_depth = 0;
    g_cur_probe = -1;
}

void w16_obs_rgn_overflow() {
    ++g_diag.rgn_overflows;
}

// Keeps the pointer and not a copy, so the observer must outlive its installation. The count table
// and heard set are used only as a pair; a hub that gives just one of them is treated as reading
// every kind.
void w16_set_observer(const W16Observer *observer) {
    g_observer = observer != nullptr ? observer : &kNoObserver;
    const W16Observer &o = *g_observer;
    if (o.obs_event == nullptr) {
        g_obs_heard = &kHeardNone;
        g_obs_counts = g_spare_counts;
    } else if (o.obs_counts == nullptr || o.obs_heard == nullptr) {
        g_obs_heard = &kHeardAll;
        // With every kind heard, only draws turned down by obs_draw_heard still add to this table.
        g_obs_counts = g_spare_counts;
    } else {
        g_obs_heard = o.obs_heard;
        g_obs_counts = o.obs_counts;
    }
    std::fill(std::begin(g_obs_delivered), std::end(g_obs_delivered), 0u);
}

// The inline check comes here for kinds of 32 and up, which have no bit in the 32-bit heard mask.
// With a hub the answer is 0, so the record gets built and deliver counts it.
int w16_obs_unheard_other(uint16_t kind) {
    if (g_observer->obs_event != nullptr) return 0;
    if (w16_obs_depth != 0) {
        ++g_diag.skipped_calls;
        return 1;
    }
    ++g_obs_delivered[kind & (kObsKinds - 1)];
    return 1;
}

// Needs obs_draw_heard to be set, which the inline caller has tested.
int w16_obs_draw_unheard_other(uint16_t window) {
    // Held, the guard would lose the event (counted as skipped).
    if (!w16_obs_begin()) return 1;
    const int32_t heard = g_observer->obs_draw_heard(window);
    // Released before the answer is used, because a 0 leads the caller to build the record, and
    // its delivery must be able to take the guard again.
    w16_obs_end();
    if (heard != 0) return 0;
    // The hub will not see this draw, so its own count is raised here along with the delivered
    // count.
    ++g_obs_delivered[OBS_DRAW];
    ++g_obs_counts[OBS_DRAW];
    return 1;
}

void w16_obs_rect32(W16Rect *out, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    *out = W16Rect{saturate16(left), saturate16(top), saturate16(right), saturate16(bottom)};
}

void w16_obs_wnd(uint16_t kind, uint16_t window, uint16_t value) {
    ObsEvent e = obs_record(kind, window);
    // For the other kinds the value is dropped and the payload stays zero.
    if (kind == OBS_ACTIVE || kind == OBS_FOCUS || kind == OBS_WND_ENABLE) e.p.u16[0] = value;
    deliver(e);
}

void w16_obs_create(uint16_t kind, uint16_t window, uint32_t style, uint32_t ex_style,
                    uint16_t parent_or_owner, uint16_t id, uint16_t template_id,
                    uint32_t template_arg) {
    ObsEvent e = obs_record(kind, window);
    // Assigning the shape whole keeps the bytes zero here, since its gap is a named field that
    // defaults to 0.
    e.p.create = ObsCreatePayload{.style = style,
                                  .ex_style = ex_style,
                                  .parent_or_owner = parent_or_owner,
                                  .id = id,
                                  .template_id = template_id,
                                  .template_arg = template_arg};
    deliver(e);
}

void w16_obs_rect(uint16_t window, const W16Rect &old_rect, const W16Rect &new_rect) {
    ObsEvent e = obs_record(OBS_WND_RECT, window);
    const bool moved = old_rect.left != new_rect.left || old_rect.top != new_rect.top;
    // Compares sizes and not edges: 0,0,10,10 to 5,5,15,15 is moved only, 0,0,10,10 to 0,0,20,10
    // is resized only, and shifting just the left edge sets both.
    const bool resized = old_rect.right - old_rect.left != new_rect.right - new_rect.left ||
                         old_rect.bottom - old_rect.top != new_rect.bottom - new_rect.top;
    e.p.rect.old_rect = old_rect;
    e.p.rect.new_rect = new_rect;
    e.p.rect.moved = moved ? 1 : 0;
    e.p.rect.resized = resized ? 1 : 0;
    deliver(e);
}

void w16_obs_zorder(uint16_t window, uint16_t above) {
    ObsEvent e = obs_record(OBS_WND_ZORDER, window);
    e.p.u16[0] = above;
    deliver(e);
}

void w16_obs_ctl(uint16_t kind, uint16_t window, uint16_t value) {
    ObsEvent e = obs_record(kind, window);
    e.p.u16[0] = value;
    deliver(e);
}

void w16_obs_lb(uint16_t window, uint16_t change, int16_t index) {
    ObsEvent e = obs_record(OBS_LISTBOX, window);
    e.p.u16[0] = change;
    // Shares its bytes with u16[1], right after the change code, and keeps the sign of a negative
    // index.
    e.p.i16[1] = index;
    deliver(e);
}

void w16_obs_edit(uint16_t window, uint16_t change) {
    ObsEvent e = obs_record(OBS_EDIT, window);
    e.p.u16[0] = change;
    deliver(e);
}

void w16_obs_menu(uint16_t kind, uint16_t window, uint16_t menu, uint8_t byte, int16_t value,
                  const W16Rect *rect) {
    ObsEvent e = obs_record(kind, window);
    e.p.menu = ObsMenuPayload{
        .menu = menu, .byte = byte, .value = value, .rect = rect != nullptr ? *rect : W16Rect{}};
    deliver(e);
}

void w16_obs_damage(const W16Rect &rect) {
    if (!w16_obs_unheard(OBS_DAMAGE)) w16_obs_damage_heard(rect);
}

void w16_obs_damage_heard(const W16Rect &rect) {
    ObsEvent e = obs_record(OBS_DAMAGE, 0);
    e.p.damage[0] = rect;
    e.p.damage[1] = rect;
    deliver(e);
}

void w16_obs_pal(uint16_t kind, uint16_t palette, uint16_t first, uint16_t count, uint16_t dc,
                 uint8_t changed, uint16_t window) {
    ObsEvent e = obs_record(kind, window);
    e.p.pal = ObsPalPayload{
        .palette = palette, .first = first, .count = count, .dc = dc, .changed = changed};
    deliver(e);
}

void w16_obs_cursor(uint16_t cursor, uint16_t previous) {
    ObsEvent e = obs_record(OBS_CURSOR, 0);
    e.p.u16[0] = cursor;
    e.p.u16[1] = previous;
    deliver(e);
}

void w16_obs_sound(uint16_t kind, uint32_t far_pointer, uint16_t flags) {
    ObsEvent e = obs_record(kind, 0);
    e.p.sound = ObsSoundPayload{.value = far_pointer, .flags = flags};
    deliver(e);
}

void w16_obs_screen(uint32_t width, uint32_t height) {
    ObsEvent e = obs_record(OBS_SCREEN, 0);
    e.p.screen.width = width;
    e.p.screen.height = height;
    deliver(e);
}

void w16_obs_bitmap(uint16_t change, uint16_t bitmap, uint16_t dc, const W16Rect *rect) {
    ObsEvent e = obs_record(OBS_BITMAP, 0);
    ObsBitmapPayload &b = e.p.bitmap;
    b.bitmap = bitmap;
    b.change = change;
    b.dc = dc;
    // A deletion has to be recorded while the handle still resolves, or the size and depth stay 0.
    if (const GdiObject *o = w16_obj_kind(bitmap, kGdiBitmap)) {
        b.width = static_cast<uint16_t>(o->bitmap.width);
        b.height = static_cast<uint16_t>(o->bitmap.height);
        b.bits_per_pixel = o->bitmap.bits_per_pixel;
        b.rect = rect != nullptr ? *rect : W16Rect{0, 0, o->bitmap.width, o->bitmap.height};
    } else if (rect != nullptr) {
        b.rect = *rect;
    }
    deliver(e);
}

void w16_obs_draw_init(DrawOp *op, uint16_t op_number, uint16_t dc, const DrawTarget *target,
                       const W16Rect *bounds) {
    if (target == nullptr) {
        w16_obs_draw_init_dc(op, op_number, dc, nullptr, 1, bounds);
    } else {
        w16_obs_draw_init_dc(op, op_number, dc, target->dc, target->screen, bounds);
    }
}

// Overwrites the whole record, so fields particular to the operation must be set after this call.
void w16_obs_draw_init_dc(DrawOp *op, uint16_t op_number, uint16_t dc, const DcRecord *d,
                          int screen, const W16Rect *bounds) {
    // A copy of an empty record (rather than clearing in place, which the
    // compiler does with a slow string store).
    static const DrawOp kEmpty{};
    *op = kEmpty;
    op->op = op_number;
    op->dc = dc;
    op->screen = static_cast<uint8_t>(screen);
    if (d != nullptr) {
        if (d->kind == kDcMemory) op->bitmap = d->bitmap;
        op->text_color = d->text_colour;
        op->bk_color = d->bk_colour;
        op->bk_mode = static_cast<uint16_t>(d->bk_mode);
        op->text_align = d->text_align;
        op->font = d->font;
        op->brush = d->brush;
        op->pen = d->pen;
    }
    if (bounds != nullptr) op->bounds = *bounds;
    op->draw_mode = 13;
}

// Looks the window up at the time of the call; a DC that no longer has a record gives window 0.
void w16_obs_draw(const DrawOp *op) {
    const DcRecord *d = w16_dc(op->dc);
    w16_obs_draw_wnd(op, d != nullptr ? d->window : 0);
}

void w16_obs_draw_wnd(const DrawOp *op, uint16_t window) {
    ObsEvent e = obs_record(OBS_DRAW, window);
    e.p.draw = op;
    deliver(e);
}

// Overwrites time_us in the caller's record, even when the guard then drops the event.
void w16_obs_event(ObsEvent *record) {
    deliver(*record);
}

int w16q_obs_start(const uint32_t *addresses, const uint8_t *phase_flags, int count) {
    if (w16_obs_depth != 0) return -1;
    g_cur_probe = -1;
    g_diag = ObsDiag{};
    // The guard functions are handed over before the probes go in, because probe_hook does not
    // take the guard itself.
    vm_set_probe_guard(w16_obs_begin, w16_obs_end);
    return vm_probe_install(addresses, phase_flags, count, probe_hook);
}

void probe_hook(uint16_t channel, int phase, const FrameRecord *record, uint32_t ret, uint16_t bp,
                uint16_t sp) {
    ObsProbe p;
    p.channel = channel;
    p.phase = static_cast<uint8_t>(phase);
    p.far = record->far;
    p.routine = record->address;
    p.ret = ret;
    p.site = -1;
    p.time_us = w16_clock_us();
    // The first argument lies above the return address: from the saved BP of
    // a BP frame, or from SP past the locals and saved registers.
    uint16_t at = record->kind != FrameKind::NoBp
                      ? static_cast<uint16_t>(bp + 2)
                      : static_cast<uint16_t>(sp + record->local_bytes + 2 * record->nsaves);
    // Skips the return address, 2 bytes near or 4 far. With BP 0x1000 the sum so far is 0x1002,
    // giving 0x1004 or 0x1006. Without a BP frame, SP 0x0FF0 with 6 local bytes and 2 saves gives
    // 0x0FFA, then 0x0FFC or 0x0FFE.
    at = static_cast<uint16_t>(at + 2 + (record->far ? 2 : 0));
    p.args = vm_addr(kSelDgroup, at);
    // Set only around the callback, so that code running under it can tell which probe it belongs
    // to.
    g_cur_probe = static_cast<int16_t>(channel);
    if (g_observer->obs_probe != nullptr) g_observer->obs_probe(&p);
    g_cur_probe = -1;
}
