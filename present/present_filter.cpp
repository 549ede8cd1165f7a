#include "present/present_filter.h"

#include "platform/w16/obs/w16_obs.h"
#include "present/dos/dos_standins.h"
#include "present/present_profile.h"
#include "present/present_standins.h"

namespace {

const InputDispatch kDefaultDispatch = {pdos_adapt_note, pdos_adapt_filter, pdos_pend_release,
                                        pmap_filter_ring};
InputDispatch g_disp = kDefaultDispatch;
uint32_t g_unknown = 0;

int32_t limited(int32_t count, int32_t room) {
    return count < 0 ? 0 : count > room ? room : count;
}

}  // namespace

int32_t present_input_filter(const HostEvent *record, HostEvent *out, int32_t room) {
    if (room < 1 || record == nullptr) return 0;
    const uint8_t frame = record->frame;
    const bool dos_frame = frame == static_cast<uint8_t>(HostInputFrame::DosScene) ||
                           frame == static_cast<uint8_t>(HostInputFrame::DosPlay);
    int32_t n = 0;
    if (dos_frame || (present_profile(1) != nullptr && g_disp.note(record) != 0)) {
        n = limited(g_disp.filter(record, out, room), room);
    } else if (frame == static_cast<uint8_t>(HostInputFrame::Screen) ||
               frame == static_cast<uint8_t>(HostInputFrame::MapInside)) {
        out[0] = *record;
        n = 1;
    } else if (frame == static_cast<uint8_t>(HostInputFrame::MapRing)) {
        n = limited(g_disp.ring(record, out, room), room);
    } else {
        ++g_unknown;
        return 0;
    }
    for (int32_t i = 0; i < n; ++i)
        if (out[i].type == static_cast<uint16_t>(HostEventType::KeyDown) ||
            out[i].type == static_cast<uint16_t>(HostEventType::LeftDown))
            pdos_seq_note_press();
    return n;
}

uint8_t g_release_ready = 0;

int32_t present_input_release(HostEvent *out, int32_t room) {
    if (room < 1 || g_prof[1] == nullptr) return 0;
    return limited(g_disp.release(out, room, w16q_now_us()), room);
}

void present_input_set_dispatch(const InputDispatch *dispatch) {
    g_disp = kDefaultDispatch;
    if (dispatch != nullptr) {
        if (dispatch->note) g_disp.note = dispatch->note;
        if (dispatch->filter) g_disp.filter = dispatch->filter;
        if (dispatch->release) g_disp.release = dispatch->release;
        if (dispatch->ring) g_disp.ring = dispatch->ring;
    }
    g_unknown = 0;
}

uint32_t present_input_unknown() {
    return g_unknown;
}
