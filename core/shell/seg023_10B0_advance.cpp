// The movie player's clock: AdvanceMovie runs every tick that has come due
// and, in each, every script entry whose tick range holds it. The operations
// are helpers of AdvanceMovie's frame (they open none): each takes the
// frame's state and writes its statements in its own range of ordinals.
#include <array>

#include "core/gen/seg/shell/seg019_1090.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg022_10A8.h"
#include "core/gen/seg/shell/seg023_10B0.h"
#include "core/gen/seg/shell/seg024_10B8.h"
#include "core/gen/seg/shell/seg027_10D0.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/shell/seg065_1200.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/shell/seg023_10B0_movie.h"
#include "core/xlat.h"

using namespace gv;

namespace {

// AdvanceMovie's locals: the entry's rectangle, a second rectangle (the
// source of a copy) and the text of a ShowText entry.
constexpr int16_t kMovieRectAt = -10;
constexpr int16_t kMovieSourceAt = -18;
constexpr int16_t kMovieTextAt = -274;
constexpr uint16_t kMovieTextBytes = 256;

// A window more than this high plays its full-height entries in its top part.
constexpr int16_t kMovieHeight = 320;

// LoadClut's tables: 5 cells each.
constexpr int16_t kMovieClutCells = 5;
constexpr int16_t kMovieClut129 = 129;
constexpr int16_t kMovieClut130 = 130;
constexpr int16_t kMovieClut133 = 133;

// ShowText's p3: the low nibble aligns, 0x10 and 0x20 shadow (DrawTextInRect's
// flags); these choose when and where it draws.
constexpr uint16_t kMovieTextAnimateColours = 0x100;
constexpr uint16_t kMovieTextToFront = 0x200;
constexpr uint16_t kMovieTextEveryTick = 0x400;
constexpr uint16_t kMovieTextToBack = 0x800;
constexpr int16_t kMovieTextColours = 2;  // the text colour and its shadow
constexpr int16_t kMovieVersionText = 9191;

// A dissolve whose p1 has this bit leaves the window alone at its last tick.
constexpr uint16_t kMovieDissolveKeepWindow = 0x8000;

// Win16 constants.
constexpr uint32_t kMovieCopyMode = 0;  // CopyPortBits' mode

// Statement ordinals: AdvanceMovie's own below 0x20, each operation k from
// 0x20 x k.
constexpr int movie_ord(int op, int n) {
    return 0x20 * op + n;
}

// The state of one AdvanceMovie call the operations share.
struct MoviePlay {
    SequencePlayer player;
    RectRecord rect;    // the entry's rectangle as chosen for this tick
    RectRecord source;  // the source rectangle of a copy
    uint32_t text;      // ShowText's buffer in the frame
    bool fade_created;  // an operation of this tick created a palette fade
};

// The palette copy's cell k.
uint32_t movie_cell(uint32_t copy, int32_t k) {
    return fp_add(copy, k * kPaletteCellBytes);
}

// 1. BlackOut: cells p1 to p2 - 1 of the copy become black, reserved, and p2
// master entries from p1 are written from the copy (the palette code clamps
// them at entry 235).
void movie_op_black_out(const MoviePlay &s, MovieScriptEntry e) {
    constexpr Marks<FR_AdvanceMovie, movie_ord(1, 0)> S{};
    const int16_t p1 = e.p1();
    const int16_t p2 = e.p2();
    S(1);
    const uint32_t copy = pascal<API_GlobalLock>(s.player.paletteCopy());
    for (int16_t k = p1; k < p2; ++k) {
        S(2);
        mem_wr32(movie_cell(copy, k), uint32_t{kPcReserved} << 24);
    }
    S(3);
    call<SetGodPaletteEntries>(copy, p1, p2, p1);
    S(4);
    pascal<API_GlobalUnlock>(s.player.paletteCopy());
}

// 2. LoadClut: cells p2 to p2 + p3 - 1 of the copy take the first p3 cells of
// a built-in table; nothing reaches the screen. The game read whatever lay
// beside its tables for another p1 or more than 5 cells; such an entry stops
// the program here instead.
void movie_op_load_clut(const MoviePlay &s, MovieScriptEntry e) {
    constexpr Marks<FR_AdvanceMovie, movie_ord(2, 0)> S{};
    const int16_t p1 = e.p1();
    const int16_t p2 = e.p2();
    const int16_t p3 = e.p3();
    S(1);
    uint32_t table = 0;
    if (p1 == kMovieClut129) {
        table = g_clut129Colors.addr;
    } else if (p1 == kMovieClut133) {
        table = g_clut133Colors.addr;
    } else if (p1 == kMovieClut130) {
        table = g_clut130Colors.addr;
    } else {
        vm_fault(FaultKind::NotEmulated, e.addr,
                 "movie LoadClut of a table other than 129, 130, 133");
    }
    if (p3 > kMovieClutCells)
        vm_fault(FaultKind::NotEmulated, e.addr, "movie LoadClut of more than 5 cells");
    S(2);
    const uint32_t copy = pascal<API_GlobalLock>(s.player.paletteCopy());
    for (int16_t k = 0; k < p3; ++k) {
        S(3);
        mem_wr32(movie_cell(copy, p2 + k), mem_rd32(movie_cell(table, k)));
    }
    S(4);
    pascal<API_GlobalUnlock>(s.player.paletteCopy());
}

// 3. FadeIn and 4. FadeOut over master entries p2 to p2 + p3 - 1 in p1
// levels: created at the first tick, stepped at the later ones, and stepped
// once more and destroyed at the last.
void movie_op_fade(MoviePlay &s, MovieScriptEntry e, int32_t tick) {
    constexpr Marks<FR_AdvanceMovie, movie_ord(3, 0)> S{};
    const bool in = e.operation() == kMovieFadeIn;
    const int32_t first = e.firstTick();
    const int32_t last = e.lastTick();
    S(1);
    if (tick == first) {
        S(2);
        const int16_t per_level = i16(div32(last - first, e.p1()));
        call<CreatePaletteFade>(s.player.addr, tick, e.p1(), per_level, s.player.paletteCopy(), e.p2(), e.p3(), e.state().addr);
        s.fade_created = true;
        return;
    }
    S(3);
    if (e.state() == 0) return;
    S(4);
    if (in) {
        call<StepPaletteFadeIn>(e.state(), tick);
    } else {
        call<StepPaletteFadeOut>(e.state(), tick);
    }
    S(5);
    if (tick == last) {
        S(6);
        call<DestroyPaletteFade>(e.state());
        S(7);
        e.state() = 0;
    }
}

// 5. SetFont: game font p1 (size p2, which selects nothing) in the window,
// then in front and in back.
void movie_op_set_font(const MoviePlay &s, MovieScriptEntry e) {
    constexpr Marks<FR_AdvanceMovie, movie_ord(5, 0)> S{};
    S(1);
    call<SetCurrentPort>(s.player.port());
    for (int target = 0; target < 3; ++target) {
        if (target > 0) {
            S(2);
            const GrPort gp = target == 1 ? s.player.front() : s.player.back();
            call<SetGrPort>(gp.addr);
        }
        S(3);
        call<TextFont>(e.p1());
        S(4);
        call<TextSize>(e.p2());
    }
}

// 6. LoadPicture p1 into the back port, with the loading flag up meanwhile.
void movie_op_load_picture(const MoviePlay &s, MovieScriptEntry e) {
    constexpr Marks<FR_AdvanceMovie, movie_ord(6, 0)> S{};
    const GrPort back = s.player.back();
    S(1);
    s.player.loading() = 1;
    S(2);
    call<GR_PortClose>(back.addr);
    S(3);
    call_c(at(0x10B0'0F45, FR_GR_PicRead), GR_PicRead, e.p1(), i16(e.p3() & 0xFF), back.addr);
    S(4);
    call<GR_PortDataToBitmap>(back.addr, 0);
    S(5);
    s.player.loading() = 0;
}

// Copies the rectangle of the front port at the picture origin back into
// the window (a ShowText's wipe).
void show_movie_front_at_origin(const MoviePlay &s) {
    constexpr Marks<FR_AdvanceMovie> S{};
    const GrPort front = s.player.front();
    S(movie_ord(7, 0x10));
    call<SetGrPort>(front.addr);
    S(movie_ord(7, 0x11));
    call<SetCurrentPort>(s.player.port());
    S(movie_ord(7, 0x12));
    const int16_t dx = s.player.originX();
    const int16_t dy = s.player.originY();
    s.source.left() = i16(s.rect.left() + dx);
    s.source.top() = i16(s.rect.top() + dy);
    s.source.right() = i16(s.rect.right() + dx);
    s.source.bottom() = i16(s.rect.bottom() + dy);
    S(movie_ord(7, 0x13));
    call<CopyPortToWindow>(front.addr, s.player.port(), s.source.addr, s.rect.addr);
    S(movie_ord(7, 0x14));
    call<ForgetGrPort>(front.addr);
}

// 7. ShowText: string p2 of list p1 (or the version text) in the rectangle,
// at the first tick and, with p3 bit 0x400, at every tick; wiped at the last
// tick by the picture under it.
void movie_op_show_text(const MoviePlay &s, MovieScriptEntry e, int32_t tick) {
    constexpr Marks<FR_AdvanceMovie, movie_ord(7, 0)> S{};
    const uint16_t p3 = u16(e.p3());
    const int16_t p4 = e.p4();
    S(1);
    const bool first = tick == e.firstTick();
    if (!first && (p3 & kMovieTextEveryTick) == 0) {
        S(2);
        if (tick == e.lastTick()) show_movie_front_at_origin(s);
        return;
    }
    S(3);
    if (first && (p3 & kMovieTextAnimateColours) != 0) {
        S(4);
        call<AnimatePortPalette>(s.player.port(), s.player.paletteCopy(), i16(p4 & 0xFF), kMovieTextColours);
    }
    S(5);
    if ((p3 & (kMovieTextToFront | kMovieTextToBack)) != 0) {
        const GrPort gp = (p3 & kMovieTextToFront) != 0 ? s.player.front() : s.player.back();
        S(6);
        call<SetGrPort>(gp.addr);
        S(7);
        call<CopyPaletteEntries>(s.player.paletteCopy(), p4, gp.colorTable(), p4, kMovieTextColours);
    } else {
        S(8);
        call<SetCurrentPort>(s.player.port());
    }
    S(9);
    uint32_t text = s.text;
    if (e.p2() == kMovieVersionText) {
        text = g_versionString;
    } else {
        S(10);
        call<GetIndString>(s.text, e.p1(), e.p2());
        // The length-prefixed string becomes a zero-terminated one in place.
        S(11);
        const uint8_t n = mem_rd8(s.text);
        mem_copy(s.text, fp_add(s.text, 1), n);
        mem_wr8(fp_add(s.text, n), 0);
    }
    S(12);
    call_c(at(0x10B0'1280, FR_DrawTextInRect), DrawTextInRect, text, s.rect.addr, i16(p3),
           i16(p4 + kFirstMasterIndex));
}

// 8. FillColor: the rectangle in colour p1, in the window and in front.
void movie_op_fill_color(const MoviePlay &s, MovieScriptEntry e) {
    constexpr Marks<FR_AdvanceMovie, movie_ord(8, 0)> S{};
    const int16_t colour = e.p1();
    S(1);
    call<SetCurrentPort>(s.player.port());
    S(2);
    const uint16_t brush =
        call<CreateBrushForColorIndex>(colour);
    S(3);
    call<SetBackColorIndex>(colour);
    S(4);
    pascal<API_FillRect>(WindowPort{g_graf}.dc(), s.rect.addr, brush);
    S(5);
    call<SetGrPort>(s.player.front().addr);
    S(6);
    call<SetBackColorIndex>(colour);
    S(7);
    pascal<API_FillRect>(s.player.front().dc(), s.rect.addr, brush);
    S(8);
    pascal<API_DeleteObject>(brush);
}

// 9. SwapAndShow: back becomes front; p2 colours from entry p1 reach the
// copy (and with p3 = 1 the screen at once), and the picture is shown from
// (p3, p4).
void movie_op_swap_and_show(const MoviePlay &s, MovieScriptEntry e) {
    constexpr Marks<FR_AdvanceMovie, movie_ord(9, 0)> S{};
    const GrPort front = s.player.front();
    const GrPort back = s.player.back();
    const int16_t p1 = e.p1();
    const int16_t p2 = e.p2();
    const int16_t p3 = e.p3();
    const int16_t p4 = e.p4();
    S(1);
    std::array<uint8_t, GrPort::kSize> a{};
    std::array<uint8_t, GrPort::kSize> b{};
    mem_read_bytes(front.addr, a.data(), GrPort::kSize);
    mem_read_bytes(back.addr, b.data(), GrPort::kSize);
    mem_write_bytes(front.addr, b.data(), GrPort::kSize);
    mem_write_bytes(back.addr, a.data(), GrPort::kSize);
    S(2);
    call<SetGrPort>(front.addr);
    S(3);
    call<CopyPaletteEntries>(front.colorTable(), p1, s.player.paletteCopy(), p1, p2);
    S(4);
    if (p3 == 1) {
        S(5);
        call<SetGodPaletteFromHandle>(front.colorTable(), p1, p1, p2);
    }
    S(6);
    call<SetCurrentPort>(s.player.port());
    S(7);
    s.player.originX() = p3;
    s.player.originY() = p4;
    S(8);
    s.source.left() = p3;
    s.source.top() = p4;
    s.source.right() = i16(front.width() + p3);
    s.source.bottom() = i16(front.height() + p4);
    S(9);
    call<CopyPortToWindow>(front.addr, s.player.port(), s.source.addr, s.rect.addr);
    S(10);
    call<ForgetGrPort>(front.addr);
}

// 10. Cue: the owner's callback with the entry.
void movie_op_cue(const MoviePlay &s, MovieScriptEntry e, int32_t tick) {
    constexpr Marks<FR_AdvanceMovie, movie_ord(10, 0)> S{};
    S(1);
    const uint32_t callback = s.player.callback();
    if (callback == 0) return;
    S(2);
    call_far<DispClass::MOVIECALLBACK>(callback,
                                       s.player.addr, tick, e.addr);
}

// 11. ScrollIn: the back picture slides into the rectangle one pixel every p1
// ticks, its colours p2 to p2 + p3 - 1 held black on the screen meanwhile.
void movie_op_scroll_in(const MoviePlay &s, MovieScriptEntry e, int32_t tick) {
    constexpr Marks<FR_AdvanceMovie, movie_ord(11, 0)> S{};
    const GrPort front = s.player.front();
    const GrPort back = s.player.back();
    const int16_t p1 = e.p1();
    const int32_t t = tick - e.firstTick();
    S(1);
    if (mod32(t, p1) != 0) return;
    S(2);
    call<SetGrPort>(front.addr);
    S(3);
    call<SetGrPort>(back.addr);
    S(4);
    if (t == 0) {
        S(5);
        call<CopyPaletteEntries>(back.colorTable(), e.p2(), s.player.paletteCopy(), e.p2(), e.p3());
        S(6);
        call<BlackOutPortPaletteRange>(s.player.port(), e.p2(), e.p3());
    } else {
        S(7);
        call<CopyPortToWindow>(front.addr, s.player.port(), s.rect.addr, s.rect.addr);
    }
    S(8);
    const int16_t step = i16(div32(t, p1));
    s.source.left() = i16(s.rect.left() + step);
    s.source.top() = s.rect.top();
    s.source.right() = i16(s.rect.right() + step);
    s.source.bottom() = s.rect.bottom();
    S(9);
    call<CopyPortBits>(back.addr, front.addr, s.source.addr, s.rect.addr, kMovieCopyMode);
    S(10);
    call<ForgetGrPort>(front.addr);
    S(11);
    call<ForgetGrPort>(back.addr);
}

// 12. and 13. Dissolve: set up at the first tick (operation 12 also shows
// the back picture's colours p3 to p3 + p4 - 1 at once), a step and a copy
// into the window at every later tick, the state freed at the last.
void movie_op_dissolve(const MoviePlay &s, MovieScriptEntry e, int32_t tick) {
    constexpr Marks<FR_AdvanceMovie, movie_ord(12, 0)> S{};
    const GrPort front = s.player.front();
    const GrPort back = s.player.back();
    const uint16_t op = e.operation();
    S(1);
    call<SetGrPort>(front.addr);
    S(2);
    call<SetGrPort>(back.addr);
    S(3);
    if (tick == e.firstTick()) {
        S(4);
        call<CopyPortToWindow>(front.addr, s.player.port(), s.rect.addr, s.rect.addr);
        S(5);
        if (op == kMovieDissolveKeyed) {
            const int16_t p3 = e.p3();
            const int16_t p4 = e.p4();
            S(6);
            call<CopyPaletteEntries>(back.colorTable(), p3, s.player.paletteCopy(), p3, p4);
            S(7);
            call<CopyPaletteEntries>(back.colorTable(), p3, front.colorTable(), p3, p4);
            S(8);
            call<SetGodPaletteFromHandle>(s.player.paletteCopy(), p3, p3, p4);
        }
        S(9);
        call<CreateDissolveState>(i16(op), e.p1(), e.p2(), e.firstTick(), e.lastTick(), s.rect.addr, back.addr, front.addr, e.state().addr);
        return;
    }
    S(10);
    call<DissolveStep>(e.state(), tick);
    S(11);
    call<SetGrPort>(front.addr);
    S(12);
    const bool last = tick == e.lastTick();
    if (!last || (u16(e.p1()) & kMovieDissolveKeepWindow) == 0) {
        S(13);
        call<CopyPortToWindow>(front.addr, s.player.port(), s.rect.addr, s.rect.addr);
    }
    if (last) {
        S(14);
        call<FreeDissolveState>(e.state());
        S(15);
        e.state() = 0;
    }
}

// 14. CycleColors every p3 ticks. The bounds are the game's: the moving loop
// ends at cell p2 - 2, cell p1 + 1 keeps its colour, and the saved colour goes
// to cell p1 + p2, one past the p2 - 1 entries written to the master palette.
// Beyond cell 236 that store fell outside the palette copy in the game; such
// an entry stops the program here instead.
void movie_op_cycle_colors(const MoviePlay &s, MovieScriptEntry e, int32_t tick) {
    constexpr Marks<FR_AdvanceMovie, movie_ord(14, 0)> S{};
    const int16_t p1 = e.p1();
    const int16_t p2 = e.p2();
    S(1);
    if (mod32(tick - e.firstTick(), e.p3()) != 0) return;
    if (p1 + p2 >= kMovieCopyCells)
        vm_fault(FaultKind::NotEmulated, e.addr,
                 "movie CycleColors storing past the palette copy's 237 cells");
    S(2);
    const uint32_t copy = pascal<API_GlobalLock>(s.player.paletteCopy());
    S(3);
    const uint32_t saved = mem_rd32(movie_cell(copy, p1 + 1));
    for (int16_t i = i16(p1 + 2); i <= p2 - 2; ++i) {
        S(4);
        mem_wr32(movie_cell(copy, i), mem_rd32(movie_cell(copy, i + 1)));
    }
    S(5);
    mem_wr32(movie_cell(copy, p1 + p2), saved);
    S(6);
    call<SetGodPaletteEntries>(copy, i16(p1 + 1), i16(p2 - 1), i16(p1 + 1));
    S(7);
    pascal<API_GlobalUnlock>(s.player.paletteCopy());
}

void run_movie_operation(MoviePlay &s, MovieScriptEntry e, int32_t tick) {
    switch (e.operation()) {
        case kMovieBlackOut:
            movie_op_black_out(s, e);
            break;
        case kMovieLoadClut:
            movie_op_load_clut(s, e);
            break;
        case kMovieFadeIn:
        case kMovieFadeOut:
            movie_op_fade(s, e, tick);
            break;
        case kMovieSetFont:
            movie_op_set_font(s, e);
            break;
        case kMovieLoadPicture:
            movie_op_load_picture(s, e);
            break;
        case kMovieShowText:
            movie_op_show_text(s, e, tick);
            break;
        case kMovieFillColor:
            movie_op_fill_color(s, e);
            break;
        case kMovieSwapAndShow:
            movie_op_swap_and_show(s, e);
            break;
        case kMovieCue:
            movie_op_cue(s, e, tick);
            break;
        case kMovieScrollIn:
            movie_op_scroll_in(s, e, tick);
            break;
        case kMovieDissolveKeyed:
        case kMovieDissolveFloor:
            movie_op_dissolve(s, e, tick);
            break;
        case kMovieCycleColors:
            movie_op_cycle_colors(s, e, tick);
            break;
        default:
            break;  // other operation words are skipped
    }
}

// While a LoadPicture of this player reads its picture, a tick at which an
// entry loads, swaps or has ended must wait. The game looks at the script of
// the player created last (g_currentMovie) with this player's count.
bool movie_tick_must_wait(const SequencePlayer &player) {
    constexpr Marks<FR_AdvanceMovie> S{};
    const int32_t now = player.tick();
    const int16_t count = player.entries();
    const MemRecords<MovieScriptEntry> script{SequencePlayer{g_currentMovie}.script(), 0xFFFF};
    for (int16_t i = 0; i < count; ++i) {
        S(4);
        const MovieScriptEntry e = script[i];
        if (e.firstTick() <= now && now <= e.lastTick()) {
            const uint16_t op = e.operation();
            if (op == kMovieEnd || op == kMovieLoadPicture || op == kMovieSwapAndShow) return true;
        }
    }
    return false;
}

}  // namespace

// 10B0:0461 AdvanceMovie
uint8_t AdvanceMovie(uint32_t site, uint32_t p) {
    auto [f, S] = open_frame<FR_AdvanceMovie>(site);
    MoviePlay s{SequencePlayer{p}, f.local_record<RectRecord>(kMovieRectAt),
                f.local_record<RectRecord>(kMovieSourceAt),
                f.local_block(kMovieTextAt, kMovieTextBytes).addr, false};
    const SequencePlayer player = s.player;

    S(1);
    int32_t target =
        static_cast<int32_t>(call<TickCount>() -
                             static_cast<uint32_t>(player.startTime().get()));
    if (target > player.endTick()) target = player.endTick();
    while (true) {
        S(2);
        if (player.tick() >= target) break;
        S(3);
        if (mod32(player.tick(), 8) == 0) {
            call<SetCurrentPort>(player.port());
        }
        S(5);
        if (player.loading() != 0 && movie_tick_must_wait(player)) break;

        S(6);
        const int32_t tick = player.tick();
        player.tick() = tick + 1;
        S(7);
        if (player.callback() != 0) {
            call_far<DispClass::MOVIECALLBACK>(player.callback(), p,
                                               tick, uint32_t{0});
        }

        const MemRecords<MovieScriptEntry> script{player.script(), 0xFFFF};
        const int16_t count = player.entries();
        s.fade_created = false;
        for (int16_t i = 0; i < count; ++i) {
            S(8);
            const MovieScriptEntry e = script[i];
            if (tick < e.firstTick() || tick > e.lastTick()) continue;
            S(9);
            const RectRecord own = e.rect();
            const RectRecord client = player.client();
            mem_copy(s.rect.addr, own.right() != 0 && own.bottom() != 0 ? own.addr : client.addr,
                     RectRecord::kSize);
            S(10);
            if (client.bottom() - client.top() > kMovieHeight &&
                s.rect.bottom() - s.rect.top() >= kMovieHeight) {
                s.rect.top() = 0;
                s.rect.bottom() = kMovieHeight;
            }
            run_movie_operation(s, e, tick);
        }
        // The time spent creating a fade does not count: the clock is
        // re-based on the next tick and the call ends.
        S(11);
        if (s.fade_created) {
            S(12);
            player.startTime() = static_cast<int32_t>(
                call<TickCount>() -
                static_cast<uint32_t>(player.tick().get()));
            target = player.tick();
        }
    }
    S(13);
    return al(static_cast<uint8_t>(player.tick() >= player.endTick()));
}
