/*
 * Each input record is routed by its frame value to a step that writes the records replacing it
 * into the caller's buffer. The steps are looked up afresh on every call, first in the table set
 * here, then in the DOS look's, then in defaults that deliver nothing, so a newly registered DOS
 * look takes effect with the next record. Held-back records leave through a second entry point
 * that shares this lookup.
 */
#include "present/present_filter.h"

#include "platform/w16/obs/w16_obs.h"
#include "present/map/pmap.h"
#include "present/present_dos_look.h"
#include "present/present_profile.h"

namespace {

InputDispatch g_over;  // what a test put in place of the default steps
uint32_t g_unknown = 0;

// Without a DOS look nothing is adapted, and a record of a DOS frame (which
// only its profile gives) reaches nothing.
int32_t no_note(const HostEvent *) {
    return 0;
}
int32_t no_filter(const HostEvent *, HostEvent *, int32_t) {
    return 0;
}
int32_t no_release(HostEvent *, int32_t, uint64_t) {
    return 0;
}

// The steps in force: a test's, else the DOS look's, else none; the map's ring.
InputDispatch dispatch() {
    const PresentDosLook &look = present_dos_look();
    InputDispatch d;
    d.note = g_over.note ? g_over.note : look.adapt_note ? look.adapt_note : no_note;
    d.filter = g_over.filter ? g_over.filter : look.adapt_filter ? look.adapt_filter : no_filter;
    d.release = g_over.release      ? g_over.release
                : look.pend_release ? look.pend_release
                                    : no_release;
    d.ring = g_over.ring ? g_over.ring : pmap_filter_ring;
    return d;
}

// Forces a step's count into 0..room, because the press loop indexes out with it: with room 4, -1
// becomes 0 and 9 becomes 4.
int32_t limited(int32_t count, int32_t room) {
    return count < 0 ? 0 : count > room ? room : count;
}

}  // namespace

int32_t present_input_filter(const HostEvent *record, HostEvent *out, int32_t room) {
    if (room < 1 || record == nullptr) return 0;
    const uint8_t frame = record->frame;
    const bool dos_frame = frame == static_cast<uint8_t>(HostInputFrame::DosScene) ||
                           frame == static_cast<uint8_t>(HostInputFrame::DosPlay);
    const InputDispatch disp = dispatch();
    int32_t n = 0;
    // The order of the tests matters: note is called neither for a DOS frame, which goes to the
    // filter anyway, nor while profile slot 1 is empty.
    if (dos_frame || (present_profile(1) != nullptr && disp.note(record) != 0)) {
        n = limited(disp.filter(record, out, room), room);
    } else if (frame == static_cast<uint8_t>(HostInputFrame::Screen) ||
               frame == static_cast<uint8_t>(HostInputFrame::MapInside)) {
        out[0] = *record;
        n = 1;
    } else if (frame == static_cast<uint8_t>(HostInputFrame::MapRing)) {
        n = limited(disp.ring(record, out, room), room);
    } else {
        ++g_unknown;
        return 0;
    }
    void (*note_press)() = present_dos_look().note_press;
    // Presses are counted on the records delivered, not on the one received, so a press the filter
    // swallows is not counted and one it adds is.
    for (int32_t i = 0; i < n && note_press != nullptr; ++i)
        if (out[i].type == static_cast<uint16_t>(HostEventType::KeyDown) ||
            out[i].type == static_cast<uint16_t>(HostEventType::LeftDown))
            note_press();
    return n;
}

uint8_t g_release_ready = 0;

int32_t present_input_release(HostEvent *out, int32_t room) {
    if (room < 1 || g_prof[1] == nullptr) return 0;
    return limited(dispatch().release(out, room, w16q_now_us()), room);
}

void present_input_set_dispatch(const InputDispatch *dispatch) {
    g_over = dispatch != nullptr ? *dispatch : InputDispatch{};
    g_unknown = 0;
}

uint32_t present_input_unknown() {
    return g_unknown;
}
