// The movie player's life: creating a player for a window port and a script,
// destroying it, seeking, skipping, redrawing its window, and the heartbeat's
// entry to the player created last. The ticks themselves run in
// seg023_10B0_advance.cpp.
#include "core/gen/seg/shell/seg019_1090.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg022_10A8.h"
#include "core/gen/seg/shell/seg023_10B0.h"
#include "core/gen/seg/shell/seg027_10D0.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/shell/seg023_10B0_movie.h"
#include "core/xlat.h"

using namespace gv;

namespace {

// The window part RedrawSequenceWindow copies back and the master entries it
// applies from the palette copy.
constexpr int16_t kRedrawWidth = 512;
constexpr int16_t kRedrawHeight = 320;
constexpr int16_t kRedrawFirstEntry = 16;
constexpr int16_t kRedrawEntries = 240;

}  // namespace

// 10B0:008A CreateSequencePlayer
int16_t CreateSequencePlayer(uint32_t site, uint32_t port, int32_t startTick, int16_t count,
                             uint32_t script, uint32_t callback, uint32_t out) {
    auto [f, S] = open_frame<FR_CreateSequencePlayer>(site);
    S(1);
    const uint32_t p = call<NewPtr>(uint32_t{SequencePlayer::kSize});
    S(2);
    if (p == 0) return ax(kMovieMemoryShort);
    const SequencePlayer player{p};
    const MemRecords<MovieScriptEntry> entries{script, 0xFFFF};

    S(3);
    if (count == 0) {
        while (true) {
            S(4);
            if (entries[count].operation() == kMovieEnd) break;
            count = i16(count + 1);
        }
    }

    S(5);
    pascal<API_GetClientRect>(WindowPort{port}.window(), player.client().addr);
    S(6);
    player.port() = port;
    player.script() = script;
    player.entries() = count;
    S(7);
    player.startTime() = static_cast<int32_t>(
        call<TickCount>() -
        static_cast<uint32_t>(startTick));
    S(8);
    player.tick() = 0;
    player.callback() = callback;

    // The player's own copy of the master palette block. Should it not be
    // copied, the player would be working on (and at its end free) the
    // master palette itself: it is given up as when memory is short.
    S(9);
    player.paletteCopy() = g_hGodLogPalette;
    S(10);
    if (call<HandToHand>(player.paletteCopy().addr) != 0) {
        S(11);
        call<DisposPtr>(p);
        return ax(kMovieMemoryShort);
    }
    S(12);
    player.loading() = 0;

    S(13);
    player.endTick() = 0;
    for (int16_t i = 0; i < count; ++i) {
        S(14);
        const MovieScriptEntry e = entries[i];
        if (e.lastTick() > player.endTick()) player.endTick() = e.lastTick();
        S(15);
        e.state() = 0;
    }
    S(16);
    player.endTick() += 1;

    for (const GrPort gp : {player.front(), player.back()}) {
        S(17);
        const uint16_t table =
            call<GetWindowPortColorTable>(port);
        S(18);
        call<GR_PortOpen>(gp.addr, player.client().addr, table, uint32_t{0});
        S(19);
        call<SetGrPort>(gp.addr);
        S(20);
        call<EraseRect>(ByVal<8>{WindowPort{port}.rect().addr});
    }

    S(21);
    g_currentMovie = p;
    mem_wr32(out, p);
    return ax(int16_t{0});
}

// 10B0:0287 DestroySequencePlayer
void DestroySequencePlayer(uint32_t site, uint32_t p) {
    auto [f, S] = open_frame<FR_DestroySequencePlayer>(site);
    S(1);
    if (p != 0) {
        const SequencePlayer player{p};
        const MemRecords<MovieScriptEntry> entries{player.script(), 0xFFFF};
        const int16_t count = player.entries();
        // Fades still running are destroyed; their state fields keep the
        // pointers. Dissolve states still alive stay allocated, as the game
        // leaves them.
        for (int16_t i = 0; i < count; ++i) {
            S(2);
            const MovieScriptEntry e = entries[i];
            const uint16_t op = e.operation();
            if ((op == kMovieFadeIn || op == kMovieFadeOut) && e.state() != 0) {
                S(3);
                call<DestroyPaletteFade>(e.state());
            }
        }
        for (const GrPort gp : {player.front(), player.back()}) {
            S(4);
            call<ForgetGrPort>(gp.addr);
            S(5);
            call<GR_PortClose>(gp.addr);
        }
        S(6);
        if (player.paletteCopy() != 0) {
            S(7);
            pascal<API_GlobalFree>(player.paletteCopy());
        }
        S(8);
        call<DisposPtr>(p);
    }
    S(9);
    g_currentMovie = 0;
}

// 10B0:03B0 RedrawSequenceWindow
void RedrawSequenceWindow(uint32_t site, uint32_t p) {
    auto [f, S] = open_frame<FR_RedrawSequenceWindow>(site);
    const SequencePlayer player{p};
    const RectRecord area = f.local_record<RectRecord>(-10);

    S(1);
    call<SetCurrentPort>(player.port());
    // 240 entries from entry 16 reach past the last master entry; the
    // palette code clamps them at entry 235.
    S(2);
    call<SetGodPaletteFromHandle>(player.paletteCopy(), kRedrawFirstEntry, kRedrawFirstEntry, kRedrawEntries);
    S(3);
    call<SetGrPort>(player.front().addr);
    S(4);
    area.left() = 0;
    area.top() = 0;
    area.right() = kRedrawWidth;
    area.bottom() = kRedrawHeight;
    S(5);
    call<CopyPortToWindow>(player.front().addr, player.port(), area.addr, area.addr);
}

// 10B0:005B SeekSequence
void SeekSequence(uint32_t site, uint32_t p, int32_t tick) {
    auto [f, S] = open_frame<FR_SeekSequence>(site);
    const SequencePlayer player{p};
    S(1);
    player.startTime() =
        static_cast<int32_t>(call<TickCount>() -
                             static_cast<uint32_t>(tick));
    S(2);
    player.tick() = tick;
}

// 10B0:F100 SkipSequenceToEnd
void SkipSequenceToEnd(uint32_t site, uint32_t p) {
    auto [f, S] = open_frame<FR_SkipSequenceToEnd>(site);
    const SequencePlayer player{p};
    S(1);
    player.tick() = player.endTick();
}

// 10B0:0000 StepActiveSequence
void StepActiveSequence(uint32_t site) {
    auto [f, S] = open_frame<FR_StepActiveSequence>(site);
    S(1);
    if (g_currentMovie != 0) {
        S(2);
        call<AdvanceMovie>(g_currentMovie.get());
    }
}

// 10B0:F0C0 GetActiveSequence
uint32_t GetActiveSequence(uint32_t site) {
    auto [f, S] = open_frame<FR_GetActiveSequence>(site);
    S(1);
    return dxax(g_currentMovie.get());
}
