// The movie player's dissolve: each row of the rectangle treats one column
// position in every d-th column per tick, in an order drawn from the game's
// random numbers, so that after d ticks every pixel was treated once.
#include "core/gen/seg/shell/seg023_10B0.h"
#include "core/gen/seg/shell/seg024_10B8.h"
#include "core/gen/seg/shell/seg027_10D0.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_records.h"
#include "core/shell/seg023_10B0_movie.h"
#include "core/xlat.h"

namespace {

// The generator's numbers are taken as 15-bit values.
constexpr uint16_t kDissolveRandomMask = 0x7FFF;

}  // namespace

// 10B0:F000 CreateDissolveState
void CreateDissolveState(uint32_t site, int16_t op, int16_t p1, int16_t p2, int32_t first,
                         int32_t last, uint32_t rect, uint32_t back, uint32_t front, uint32_t out) {
    auto [f, S] = open_frame<FR_CreateDissolveState>(site);
    const RectRecord area{rect};
    const int32_t d = last - first;
    const int16_t rows = i16(area.bottom() - area.top());
    // The state's two tables hold 480 rows and 480 ticks; the game wrote past
    // the state for larger entries. Such an entry stops the program instead.
    S(1);
    if (rows > kDissolveMaxRows)
        vm_fault(FaultKind::NotEmulated, rect, "movie dissolve of more than 480 rows");
    if (d > kDissolveMaxTicks)
        vm_fault(FaultKind::NotEmulated, rect, "movie dissolve of more than 480 ticks");

    S(2);
    const uint32_t p = call<NewPtr>(uint32_t{DissolveState::kSize});
    S(3);
    mem_wr32(out, p);
    // Without memory the entry has no state, and its steps do nothing.
    if (p == 0) return;
    const DissolveState s{p};
    S(4);
    s.operation() = op;
    s.p1() = u8(p1);
    s.p2() = u8(p2);
    s.firstTick() = first;
    s.duration() = d;
    mem_copy(s.rect().addr, rect, RectRecord::kSize);
    s.back() = back;
    s.front() = front;

    const int16_t d16 = i16(d);
    for (int16_t i = i16(d16 - 1); i >= 0; --i) {
        S(5);
        s.permutation()[i] = i;
    }
    // The order of the draws is the game's (rows from the bottom up, then a
    // before b): the generator is shared with everything else.
    for (int16_t n = i16(rows - 1); n >= 0; --n) {
        S(6);
        const int16_t r = call<Random>();
        s.rowOffsets()[n] = mod16(i16(r & kDissolveRandomMask), d16);
    }
    for (int16_t k = 0; k < d16; ++k) {
        S(7);
        const int16_t ra = call<Random>();
        const int16_t a = mod16(i16(ra & kDissolveRandomMask), d16);
        S(8);
        const int16_t rb = call<Random>();
        const int16_t b = mod16(i16(rb & kDissolveRandomMask), d16);
        S(9);
        const int16_t held = s.permutation()[a];
        s.permutation()[a] = s.permutation()[b].get();
        s.permutation()[b] = held;
    }
}

// 10B0:F040 DissolveStep
void DissolveStep(uint32_t site, uint32_t state, int32_t now) {
    auto [f, S] = open_frame<FR_DissolveStep>(site);
    S(1);
    if (state == 0) return;  // a dissolve that could not get its state
    const DissolveState s{state};
    const GrPort back{s.back()};
    const GrPort front{s.front()};
    const int16_t d = i16(s.duration());
    const int16_t t = i16(now - s.firstTick());

    S(2);
    call<SetGrPort>(back.addr);
    S(3);
    call<SetGrPort>(front.addr);
    S(4);
    const uint32_t front_px =
        pascal<API_GlobalLock>(front.pixels());
    S(5);
    const uint32_t back_px =
        pascal<API_GlobalLock>(back.pixels());

    S(6);
    const RectRecord area = s.rect();
    const int16_t front_row = front.rowBytes();
    const int16_t back_row = back.rowBytes();
    uint32_t dst = hp_add(front_px, int32_t{area.top()} * front_row + area.left());
    uint32_t src = back_px;
    const int16_t w = i16(area.right() - area.left());
    const int16_t h = i16(area.bottom() - area.top());
    const uint8_t p1 = s.p1();
    const uint8_t p2 = s.p2();
    const bool keyed = s.operation() == kMovieDissolveKeyed;
    // Operation 12 copies what differs from the key: p1, or with p1 0 the
    // back picture's first pixel.
    const uint8_t key = p1 != 0 ? p1 : hp_rd8(back_px, 0);

    for (int16_t r = 0; r < h; ++r) {
        S(7);
        const int16_t m = i16(h - 1 - r);
        const int16_t column = s.permutation()[mod16(i16(t + m), d)];
        const int16_t phase = mod16(i16(s.rowOffsets()[r] + column), d);
        for (int16_t x = phase; x < w; x = i16(x + d)) {
            tick();
            if (keyed) {
                const uint8_t v = hp_rd8(src, x);
                if (v != key) hp_wr8(dst, x, v);
            } else if (hp_rd8(dst, x) < p1) {
                hp_wr8(dst, x, p2);
            }
        }
        dst = hp_add(dst, front_row);
        src = hp_add(src, back_row);
    }

    S(8);
    pascal<API_GlobalUnlock>(front.pixels());
    S(9);
    pascal<API_GlobalUnlock>(back.pixels());
    S(10);
    call<GR_PortDataToBitmap>(front.addr, 0);
    S(11);
    call<ForgetGrPort>(back.addr);
    S(12);
    call<ForgetGrPort>(front.addr);
}

// 10B0:F080 FreeDissolveState
void FreeDissolveState(uint32_t site, uint32_t state) {
    auto [f, S] = open_frame<FR_FreeDissolveState>(site);
    S(1);
    call<DisposPtr>(state);
}
