// The input filter: every HostEvent the Windows emulation takes from the
// input ring passes here before it becomes Win16 queue entries. Records of
// the emulated screen pass unchanged; records of a DOS frame go to the DOS
// input adaptation, records of the map's ring to the map presentation; key
// releases the DOS adaptation holds back come out when they are due, and
// the DOS pre-game sequencer hears of every key and left-button press (all
// through the table the DOS look registers).
#pragma once

#include <cstdint>

#include "platform/host/host_event.h"

// The dispatch table; a missing entry takes its default: the DOS look's
// adaptation (present_dos_look.h; without a DOS look nothing is adapted) and
// pmap_filter_ring.
struct InputDispatch {
    // Notes the physical state; non-zero when the DOS adaptation must filter
    // the record although its frame is not a DOS one.
    int32_t (*note)(const HostEvent *record) = nullptr;
    int32_t (*filter)(const HostEvent *record, HostEvent *out, int32_t room) = nullptr;
    int32_t (*release)(HostEvent *out, int32_t room, uint64_t now_us) = nullptr;
    int32_t (*ring)(const HostEvent *record, HostEvent *out, int32_t room) = nullptr;
};

// The records (0..room) to deliver in place of one record.
int32_t present_input_filter(const HostEvent *record, HostEvent *out, int32_t room);
// The held-back records (0..room) due now, while the "dos" profile is registered.
int32_t present_input_release(HostEvent *out, int32_t room);
// 0 while present_input_release has nothing to give (no DOS profile is
// installed), kept by the profiles' changes.
extern uint8_t g_release_ready;
// Sets the table (null: the defaults) and clears the count of unknown frames.
void present_input_set_dispatch(const InputDispatch *dispatch);
// Records dropped because their input frame was none of 0..4.
uint32_t present_input_unknown();
