// The movie player's life: creating a player for a window port and a script,
// destroying it, seeking, skipping, redrawing its window, and the heartbeat's
// entry to the player created last. The ticks themselves run in
// seg023_10B0_advance.cpp.
#include "core/gen/seg/seg019_1090.h"
#include "core/gen/seg/seg020_1098.h"
#include "core/gen/seg/seg022_10A8.h"
#include "core/gen/seg/seg023_10B0.h"
#include "core/gen/seg/seg027_10D0.h"
#include "core/gen/seg/seg033_1100.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/seg023_10B0_movie.h"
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
    // On success the result is 0 and the player's address is stored through out. On either failure
    // the result is kMovieMemoryShort, and neither out nor g_currentMovie is written.
    FrameGuard f(FR_CreateSequencePlayer, site);
    stmt(st(FR_CreateSequencePlayer, 1));
    const uint32_t p = call_c(after(st(FR_CreateSequencePlayer, 1), FR_NewPtr), NewPtr,
                              uint32_t{SequencePlayer::kSize});
    stmt(st(FR_CreateSequencePlayer, 2));
    if (p == 0) return ax(kMovieMemoryShort);
    const SequencePlayer player{p};
    const MemRecords<MovieScriptEntry> entries{script, 0xFFFF};

    stmt(st(FR_CreateSequencePlayer, 3));
    // A count of 0 asks for the script to be counted up to its first kMovieEnd entry, which is
    // left out: three entries and an end mark give 3. Any other count is taken as it is, and no
    // end mark is looked for.
    if (count == 0) {
        while (true) {
            stmt(st(FR_CreateSequencePlayer, 4));
            if (entries[count].operation() == kMovieEnd) break;
            count = i16(count + 1);
        }
    }

    stmt(st(FR_CreateSequencePlayer, 5));
    call_pascal(after(st(FR_CreateSequencePlayer, 5)), API_GetClientRect, WindowPort{port}.window(),
                player.client().addr);
    stmt(st(FR_CreateSequencePlayer, 6));
    // The port and the script are kept by address, not copied, so both must outlive the player;
    // DestroySequencePlayer still reads the script.
    player.port() = port;
    player.script() = script;
    player.entries() = count;
    stmt(st(FR_CreateSequencePlayer, 7));
    // The start is set back so that the present time minus startTime equals startTick: at a tick
    // count of 5000 and a startTick of 120 it becomes 4880. The subtraction is unsigned, so it
    // wraps without overflow.
    player.startTime() = static_cast<int32_t>(
        call_c(after(st(FR_CreateSequencePlayer, 7), FR_TickCount), TickCount) -
        static_cast<uint32_t>(startTick));
    stmt(st(FR_CreateSequencePlayer, 8));
    // The tick begins at 0 even when startTick is not 0; SeekSequence, by contrast, sets the start
    // time and the tick together.
    player.tick() = 0;
    player.callback() = callback;

    // The player's own copy of the master palette block. Should it not be
    // copied, the player would be working on (and at its end free) the
    // master palette itself: it is given up as when memory is short.
    stmt(st(FR_CreateSequencePlayer, 9));
    // HandToHand gets the address of this field and swaps the handle in it for that of a copy, so
    // the field must hold the master handle beforehand.
    player.paletteCopy() = g_hGodLogPalette;
    stmt(st(FR_CreateSequencePlayer, 10));
    if (call_c(after(st(FR_CreateSequencePlayer, 10), FR_HandToHand), HandToHand,
               player.paletteCopy().addr) != 0) {
        stmt(st(FR_CreateSequencePlayer, 11));
        call_c(after(st(FR_CreateSequencePlayer, 11), FR_DisposPtr), DisposPtr, p);
        return ax(kMovieMemoryShort);
    }
    stmt(st(FR_CreateSequencePlayer, 12));
    player.loading() = 0;

    stmt(st(FR_CreateSequencePlayer, 13));
    // Finds the highest lastTick and then adds one, so the end lies past every entry: last ticks
    // of 40, 90 and 60 give 91, and an empty script gives 1.
    player.endTick() = 0;
    for (int16_t i = 0; i < count; ++i) {
        stmt(st(FR_CreateSequencePlayer, 14));
        const MovieScriptEntry e = entries[i];
        if (e.lastTick() > player.endTick()) player.endTick() = e.lastTick();
        stmt(st(FR_CreateSequencePlayer, 15));
        // The states live in the script itself, and one played before still holds the pointers of
        // its destroyed fades. Left in place, they would be taken for running fades and destroyed
        // a second time. Two living players therefore cannot share one script.
        e.state() = 0;
    }
    stmt(st(FR_CreateSequencePlayer, 16));
    player.endTick() += 1;

    // Both ports lie inside the player's record and are opened over the client rectangle read
    // above. The loop makes each current for its erasing, so the back port is the last one set.
    for (const GrPort gp : {player.front(), player.back()}) {
        stmt(st(FR_CreateSequencePlayer, 17));
        const uint16_t table =
            call_c(after(st(FR_CreateSequencePlayer, 17), FR_GetWindowPortColorTable),
                   GetWindowPortColorTable, port);
        stmt(st(FR_CreateSequencePlayer, 18));
        call_c(after(st(FR_CreateSequencePlayer, 18), FR_GR_PortOpen), GR_PortOpen, gp.addr,
               player.client().addr, table, uint32_t{0});
        stmt(st(FR_CreateSequencePlayer, 19));
        call_c(after(st(FR_CreateSequencePlayer, 19), FR_SetGrPort), SetGrPort, gp.addr);
        stmt(st(FR_CreateSequencePlayer, 20));
        call_c(after(st(FR_CreateSequencePlayer, 20), FR_EraseRect), EraseRect,
               ByVal<8>{WindowPort{port}.rect().addr});
    }

    stmt(st(FR_CreateSequencePlayer, 21));
    // The player is published only once it is complete, so the heartbeat cannot reach a half-built
    // one. An earlier player is merely replaced here, not destroyed: its owner must still do that.
    g_currentMovie = p;
    mem_wr32(out, p);
    return ax(int16_t{0});
}

// 10B0:0287 DestroySequencePlayer
void DestroySequencePlayer(uint32_t site, uint32_t p) {
    // A null player is accepted: the freeing is skipped and only the current movie is cleared.
    FrameGuard f(FR_DestroySequencePlayer, site);
    stmt(st(FR_DestroySequencePlayer, 1));
    if (p != 0) {
        const SequencePlayer player{p};
        const MemRecords<MovieScriptEntry> entries{player.script(), 0xFFFF};
        const int16_t count = player.entries();
        // Fades still running are destroyed; their state fields keep the
        // pointers. Dissolve states still alive stay allocated, as the game
        // leaves them.
        for (int16_t i = 0; i < count; ++i) {
            stmt(st(FR_DestroySequencePlayer, 2));
            const MovieScriptEntry e = entries[i];
            const uint16_t op = e.operation();
            // The operation is tested as well as the state, because only for the two fades is the
            // state known to be a palette fade. Other operations keep something else there, which
            // DestroyPaletteFade must not be given.
            if ((op == kMovieFadeIn || op == kMovieFadeOut) && e.state() != 0) {
                stmt(st(FR_DestroySequencePlayer, 3));
                call_c(after(st(FR_DestroySequencePlayer, 3), FR_DestroyPaletteFade),
                       DestroyPaletteFade, e.state());
            }
        }
        // The ports are part of the player's record, so they must be closed before that record is
        // freed.
        for (const GrPort gp : {player.front(), player.back()}) {
            stmt(st(FR_DestroySequencePlayer, 4));
            call_c(after(st(FR_DestroySequencePlayer, 4), FR_ForgetGrPort), ForgetGrPort, gp.addr);
            stmt(st(FR_DestroySequencePlayer, 5));
            call_c(after(st(FR_DestroySequencePlayer, 5), FR_GR_PortClose), GR_PortClose, gp.addr);
        }
        stmt(st(FR_DestroySequencePlayer, 6));
        // This is the copy made at creation, owned by the player; the master palette is a separate
        // block and stays.
        if (player.paletteCopy() != 0) {
            stmt(st(FR_DestroySequencePlayer, 7));
            call_pascal(after(st(FR_DestroySequencePlayer, 7)), API_GlobalFree,
                        player.paletteCopy());
        }
        stmt(st(FR_DestroySequencePlayer, 8));
        // The record goes last, since the steps above read the script, the ports and the palette
        // handle from it.
        call_c(after(st(FR_DestroySequencePlayer, 8), FR_DisposPtr), DisposPtr, p);
    }
    stmt(st(FR_DestroySequencePlayer, 9));
    // This happens whichever player was passed in. From here on StepActiveSequence does nothing
    // until another player is created.
    g_currentMovie = 0;
}

// 10B0:03B0 RedrawSequenceWindow
void RedrawSequenceWindow(uint32_t site, uint32_t p) {
    // Shows the front port's picture again without running a script entry or moving the tick, so
    // it can be called whenever the window needs repainting.
    FrameGuard f(FR_RedrawSequenceWindow, site);
    const SequencePlayer player{p};
    const RectRecord area{f.local_block(-10, RectRecord::kSize).addr};

    stmt(st(FR_RedrawSequenceWindow, 1));
    call_c(after(st(FR_RedrawSequenceWindow, 1), FR_SetCurrentPort), SetCurrentPort, player.port());
    // 240 entries from entry 16 reach past the last master entry; the
    // palette code clamps them at entry 235.
    stmt(st(FR_RedrawSequenceWindow, 2));
    call_c(after(st(FR_RedrawSequenceWindow, 2), FR_SetGodPaletteFromHandle),
           SetGodPaletteFromHandle, player.paletteCopy(), kRedrawFirstEntry, kRedrawFirstEntry,
           kRedrawEntries);
    stmt(st(FR_RedrawSequenceWindow, 3));
    // The front port replaces the window port as the current one and is still set on return.
    call_c(after(st(FR_RedrawSequenceWindow, 3), FR_SetGrPort), SetGrPort, player.front().addr);
    stmt(st(FR_RedrawSequenceWindow, 4));
    // The area is fixed at 512 x 320 from the upper left corner, whatever the window's client
    // size, and serves as both source and destination, so the picture is neither moved nor scaled.
    area.left() = 0;
    area.top() = 0;
    area.right() = kRedrawWidth;
    area.bottom() = kRedrawHeight;
    stmt(st(FR_RedrawSequenceWindow, 5));
    call_c(after(st(FR_RedrawSequenceWindow, 5), FR_CopyPortToWindow), CopyPortToWindow,
           player.front().addr, player.port(), area.addr, area.addr);
}

// 10B0:005B SeekSequence
void SeekSequence(uint32_t site, uint32_t p, int32_t tick) {
    // The clock and the stored tick must move together: seeking to 300 at a tick count of 10000
    // sets the start to 9700, so that later time readings carry on from 300. Nothing is drawn
    // here, and the entries keep their states.
    FrameGuard f(FR_SeekSequence, site);
    const SequencePlayer player{p};
    stmt(st(FR_SeekSequence, 1));
    player.startTime() =
        static_cast<int32_t>(call_c(after(st(FR_SeekSequence, 1), FR_TickCount), TickCount) -
                             static_cast<uint32_t>(tick));
    stmt(st(FR_SeekSequence, 2));
    player.tick() = tick;
}

// 10B0:F100 SkipSequenceToEnd
void SkipSequenceToEnd(uint32_t site, uint32_t p) {
    FrameGuard f(FR_SkipSequenceToEnd, site);
    const SequencePlayer player{p};
    stmt(st(FR_SkipSequenceToEnd, 1));
    // The end tick is one past the highest lastTick, so no entry reaches it. Only the tick is
    // moved; the start time stays as it was.
    player.tick() = player.endTick();
}

// 10B0:0000 StepActiveSequence
void StepActiveSequence(uint32_t site) {
    FrameGuard f(FR_StepActiveSequence, site);
    stmt(st(FR_StepActiveSequence, 1));
    // The heartbeat comes through here whether or not a movie is running; with none, the call does
    // nothing.
    if (g_currentMovie != 0) {
        stmt(st(FR_StepActiveSequence, 2));
        call_c(after(st(FR_StepActiveSequence, 2), FR_AdvanceMovie), AdvanceMovie,
               g_currentMovie.get());
    }
}

// 10B0:F0C0 GetActiveSequence
uint32_t GetActiveSequence(uint32_t site) {
    FrameGuard f(FR_GetActiveSequence, site);
    stmt(st(FR_GetActiveSequence, 1));
    // The result is 0 when no player is current, so callers have to test it before using it as an
    // address.
    return dxax(g_currentMovie.get());
}
