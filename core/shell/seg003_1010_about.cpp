// The about box: the about script played in dialog 129 until its end (then a
// key or click closes it) or until the player skips it with a key or click.
#include "core/gen/seg/cities/seg008_1038.h"
#include "core/gen/seg/shell/seg003_1010.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg023_10B0.h"
#include "core/gen/seg/shell/seg061_11E0.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"

using namespace gv;

namespace {

constexpr int16_t kAboutTemplate = 129;
constexpr int16_t kAboutPortFlags = 65;
constexpr int16_t kCursorAbout = 131;
constexpr int16_t kCursorSkipped = 132;
// Input is looked at every 30 ticks (half a second).
constexpr int32_t kAboutSkipCheckTicks = 30;

// ShowAboutBox's locals: the player's far pointer and the far pointer of the
// dialog's window port, whose addresses are handed on.
constexpr int16_t kAboutPlayerAt = -6;
constexpr int16_t kAboutPortAt = -30;

}  // namespace

// 1010:0000 ShowAboutBox
void ShowAboutBox(uint32_t site) {
    auto [f, S] = open_frame<FR_ShowAboutBox>(site);
    const Mem<uint32_t> player = f.local<uint32_t>(kAboutPlayerAt);
    const Mem<uint32_t> port = f.local<uint32_t>(kAboutPortAt);

    S(1);
    call_c(at(0x1010'0029, FR_GR_DialogOpen), GR_DialogOpen, kAboutTemplate, kAboutPortFlags,
           port.addr);
    S(2);
    call<CreateSequencePlayer>(port.get(), int32_t{0}, 0, g_aboutMovieScript.addr, FR_AboutMovieCallback.address, player.addr);
    S(3);
    g_movieSkipRequested = 0;
    S(4);
    call<SetGameCursor>(kCursorAbout);
    while (true) {
        S(5);
        if (call<AdvanceMovie>(player.get()) != 0)
            break;
        S(6);
        if (g_movieSkipRequested != 0) break;
    }
    S(7);
    if (g_movieSkipRequested == 0) {
        S(8);
        call<WaitForKeyOrClick>();
    }
    S(9);
    call<DestroySequencePlayer>(player.get());
    S(10);
    call<GR_DialogClose>(port.get());
}

// 1010:00D6 AboutMovieCallback
void AboutMovieCallback(uint32_t site, uint32_t /*player*/, int32_t tick, uint32_t /*entry*/) {
    auto [f, S] = open_frame<FR_AboutMovieCallback>(site);
    S(1);
    if (mod32(tick, kAboutSkipCheckTicks) != 0) return;
    S(2);
    if (call<PumpMessagesCheckSkipInput>() == 0)
        return;
    S(3);
    call<SetGameCursor>(kCursorSkipped);
    S(4);
    g_movieSkipRequested = 1;
}
