// raise and abort with the default actions of the known signals, and the
// floating-point error exit with its specific texts.
#include "rt/rt_signal.h"

#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_exit.h"
#include "rt/rt_io_site.h"
#include "rt/rt_string.h"

using namespace gv;

namespace {

constexpr uint32_t kTextAbnormal = 0x1420'5095;
constexpr uint32_t kTextUnknownSignal = 0x1420'50F2;
constexpr uint32_t kFpMessage = 0x1420'4FF0;
// Lies 16 bytes after kFpMessage; a text copied here becomes the tail of that message.
constexpr uint32_t kFpSpecific = 0x1420'5000;
// _FpeSignalDispatch treats this value like the default handler; raise does not.
constexpr uint32_t kSigHandlerAllOnes = 0xFFFF'FFFF;
// Must match the position of SIGFPE in g_sigNumbers, since _FpeSignalDispatch uses it without a
// search.
constexpr int kSigFpeIndex = 2;

// The floating-point texts of the codes 0x81 to 0x8C (0 where none).
constexpr uint16_t kFpTexts[12] = {0x501F, 0x5027, 0x5030, 0x503F, 0x5048, 0x5052,
                                   0x505A, 0,      0,      0x5065, 0x5074, 0x5084};

}  // namespace

// abort (entry not known; placeholder)
void rt_abort(uint32_t site) {
    FrameGuard f(FR_rt_abort, site);
    // The result is dropped; control comes back here when SIGABRT is ignored.
    call_c(0x1000'4121, rt_raise, kSigAbrt);
}

// raise (entry not known; placeholder)
int16_t rt_raise(uint32_t site, int16_t) {
    FrameGuard f(FR_rt_raise, site);
    const int16_t signal = static_cast<int16_t>(f.arg16(0));
    const int16_t index = call_c(0x1000'45C4, rt__SignalIndex, signal);
    // Checked before the handler table is read, as -1 is no valid index.
    if (index == -1) return ax(int16_t{1});
    const uint32_t handler = g_sigHandlers[index];
    if (handler == kSigIgn) return ax(int16_t{0});
    if (handler != kSigDfl)
        vm_fault(FaultKind::NotEmulated, handler,
                 "raise: user signal handler (unreachable: signal() is dead, the image holds "
                 "SIG_DFL)");
    // A raised SIGFPE carries no coprocessor code, so 0x8C is passed, the last code with a text.
    // That call does not return.
    if (signal == kSigFpe)
        call_c(0x1000'4603, rt__FloatingPointErrorExit, int16_t{0x8C});
    else
        call_c(0x1000'460B, rt__SignalDefaultAction, signal);
    return ax(int16_t{0});
}

// _SignalIndex (entry not known; placeholder)
int16_t rt__SignalIndex(uint32_t site, int16_t) {
    FrameGuard f(FR_rt__SignalIndex, site);
    const int16_t signal = static_cast<int16_t>(f.arg16(0));
    // g_sigNumbers and g_sigHandlers run in parallel, so the position found here selects the
    // handler in raise.
    for (int16_t i = 0; i < kSignals; ++i)
        if (g_sigNumbers[i] == signal) return ax(i);
    return ax(int16_t{-1});
}

// _SignalDefaultAction (entry not known; placeholder)
void rt__SignalDefaultAction(uint32_t site, int16_t) {
    FrameGuard f(FR_rt__SignalDefaultAction, site);
    const int16_t signal = static_cast<int16_t>(f.arg16(0));
    // Text and status for a signal without a case below.
    uint32_t text = kTextUnknownSignal;
    int16_t status = 1;
    switch (signal) {
        // Needs no break: vm_fault ends the program.
        case kSigInt:
            vm_fault(FaultKind::NotEmulated, 0x1000'4559,
                     "_SignalDefaultAction: INT 23h for SIGINT (unreachable: only abort raises)");
        case kSigIll:
            text = 0x1420'50A5;
            break;
        case kSigFpe:
            text = 0x1420'50CB;
            break;
        case kSigSegv:
            text = 0x1420'50B9;
            break;
        case kSigTerm:
            text = 0x1420'50DF;
            break;
        case kSigAbrt:
            text = kTextAbnormal;
            // Abort alone ends with status 3 here; the other signals keep 1.
            status = 3;
            break;
        default:
            break;
    }
    call_c(0x1000'4593, rt__ErrorExit, text, status);
}

// _FloatingPointErrorExit (entry not known; placeholder)
void rt__FloatingPointErrorExit(uint32_t site, int16_t) {
    FrameGuard f(FR_rt__FloatingPointErrorExit, site);
    const int16_t code = static_cast<int16_t>(f.arg16(0));
    // Code 0x83 gives index 2 and the text at 0x5030. Codes outside 0x81 to 0x8C, and 0x88 and
    // 0x89, which have no text, leave the message as it stands in the data segment.
    const int d = code - 0x81;
    if (d >= 0 && d < 12 && kFpTexts[d] != 0)
        call_c(0x1000'44FA, rt_strcpy, kFpSpecific, vm_addr(kSelDgroup, kFpTexts[d]));
    call_c(0x1000'450B, rt__ErrorExit, kFpMessage, int16_t{3});
    // Keeps the [[noreturn]] promise of the declaration should the exit come back.
    vm_fault(FaultKind::NotEmulated, 0x1000'450B, "_FloatingPointErrorExit: _ErrorExit returned");
}

// _FpeSignalDispatch (entry not known; placeholder)
void rt__FpeSignalDispatch(uint32_t site, int16_t) {
    FrameGuard f(FR_rt__FpeSignalDispatch, site);
    const int16_t code = static_cast<int16_t>(f.arg16(0));
    const uint32_t handler = g_sigHandlers[kSigFpeIndex];
    // An ignored exception returns to the caller and the program goes on.
    if (handler == kSigIgn) return;
    if (handler == kSigDfl || handler == kSigHandlerAllOnes) {
        // Passes on the actual exception code, so the message names the specific error, unlike
        // raise with its fixed 0x8C.
        call_c(0x1000'466F, rt__FloatingPointErrorExit, code);
        return;
    }
    vm_fault(FaultKind::NotEmulated, handler,
             "_FpeSignalDispatch: user SIGFPE handler (unreachable: signal() is dead)");
}
