#include "platform/w16/gdi/rgn.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/host/host.h"
#include "platform/host/host_cpu.h"
#include "platform/w16/obs/w16_obs.h"

namespace {

Rgn g_and_scratch;  // collects the pieces of rgn_and
Rgn g_sub_scratch;  // collects the pieces of rgn_sub_rect

void copy_rects(Rgn &dst, const Rgn &src) {
    dst.count = src.count;
    std::memcpy(dst.rects, src.rects, src.count * sizeof(W16Rect));
}

// A 257th rectangle: the region becomes the bounding box of its 256 and the
// new one. Written to the log, except while an observer runs (the guard is
// held), where it is only counted so that an observer cannot flood the log.
[[gnu::noinline]] void overflow(Rgn &r, const W16Rect &rect) {
    W16Rect box = rect;
    for (uint32_t i = 0; i < r.count; ++i) {
        const W16Rect &p = r.rects[i];
        box.left = std::min(box.left, p.left);
        box.top = std::min(box.top, p.top);
        box.right = std::max(box.right, p.right);
        box.bottom = std::max(box.bottom, p.bottom);
    }
    r.rects[0] = box;
    r.count = 1;
    if (w16_obs_depth != 0) {
        w16_obs_rgn_overflow();
    } else {
        host_log("w16: region exceeds 256 rectangles; replaced by its bounding box");
    }
}

// 1 when the operations cannot pass p through unchanged: the cut (never
// empty) overlaps it, or it is empty and the append would drop it.
inline bool hit(const W16Rect &p, const W16Rect &cut) {
    return w16_rect_empty(p) ||
           (p.left < cut.right && cut.left < p.right && p.top < cut.bottom && cut.top < p.bottom);
}

// Which rectangles of a region are hits: two bits a rectangle, eight
// rectangles a word, the lower bit of the two set for a hit.
struct HitMap {
    uint16_t bits[kRgnMaxRects / 8];

    // The first hit from rectangle i on, or n.
    uint32_t next(uint32_t i, uint32_t n) const {
        if (i >= n) return n;
        uint32_t w = i / 8;
        uint32_t m = bits[w] & (0xFFFFu << 2 * (i % 8));
        while (m == 0) {
            if (++w * 8 >= n) return n;
            m = bits[w];
        }
        return w * 8 + static_cast<uint32_t>(std::countr_zero(m)) / 2;
    }
};

#if defined(__x86_64__)
// The vector form tests four rectangles at once, lanes left, top, right,
// bottom. The cut overlaps a rectangle when all four lanes pass: left <
// cut.right, top < cut.bottom, and right > cut.left, bottom > cut.top tested
// as ~right < ~cut.left, ~bottom < ~cut.top so that one compare serves. It
// is not empty when left < right and top < bottom, the first two lanes
// compared with the last two. The masks mark a rectangle that is not a hit
// (not overlapped and not empty) in the first 32 bits of its 64.
int64_t bound_lanes(const W16Rect &cut) {
    const W16Rect bound{cut.right, cut.bottom, int16_t(~cut.left), int16_t(~cut.top)};
    int64_t v;
    std::memcpy(&v, &bound, sizeof v);
    return v;
}
constexpr int64_t kInvertLanes = int64_t{-1} << 32;  // right and bottom

// The words of the whole groups of eight, with AVX2 (only called once the
// processor is known to have it); gives where they end.
[[gnu::target("avx2")]] uint32_t map_hits_avx2(const W16Rect *rects, uint32_t n, const W16Rect &cut,
                                               HitMap &map) {
    const __m256i k = _mm256_set1_epi64x(bound_lanes(cut));
    const __m256i flip = _mm256_set1_epi64x(kInvertLanes);
    const __m256i ones = _mm256_set1_epi64x(-1);
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint32_t clean = 0;
        for (uint32_t h = 0; h < 2; ++h) {
            const __m256i v =
                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rects + i + 4 * h));
            const __m256i over =
                _mm256_cmpeq_epi64(_mm256_cmpgt_epi16(k, _mm256_xor_si256(v, flip)), ones);
            const __m256i full =
                _mm256_cmpeq_epi32(_mm256_cmpgt_epi16(_mm256_srli_si256(v, 4), v), ones);
            clean |= static_cast<uint32_t>(
                         _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_andnot_si256(over, full))))
                     << 8 * h;
        }
        map.bits[i / 8] = static_cast<uint16_t>(~clean & 0x5555u);
    }
    return i;
}
#endif

// The map of rects[0 .. n) for the cut: whole groups of eight with AVX2 where
// the processor has it, the rest one by one.
void map_hits(const W16Rect *rects, uint32_t n, const W16Rect &cut, HitMap &map) {
    uint32_t i = 0;
#if defined(__x86_64__)
    if (host_cpu_avx2()) i = map_hits_avx2(rects, n, cut, map);
#endif
    for (; i < n; ++i) {
        if (i % 8 == 0) map.bits[i / 8] = 0;
        map.bits[i / 8] =
            static_cast<uint16_t>(map.bits[i / 8] | uint32_t{hit(rects[i], cut)} << 2 * (i % 8));
    }
}

}  // namespace

namespace rgn_detail {

// The one way rectangles enter a region: empty ones are ignored.
inline void push(Rgn &r, const W16Rect &rect) {
    if (w16_rect_empty(rect)) return;
    if (r.count < kRgnMaxRects) [[likely]] {
        r.rects[r.count++] = rect;
        return;
    }
    overflow(r, rect);
}

}  // namespace rgn_detail

using rgn_detail::push;

void rgn_clear(Rgn &r) {
    r.count = 0;
}

void rgn_set(Rgn &r, const W16Rect &rect) {
    r.count = 0;
    push(r, rect);
}

void rgn_copy(Rgn &dst, const Rgn &src) {
    if (&dst != &src) copy_rects(dst, src);
}

void rgn_bounds(const Rgn &r, W16Rect &out) {
    if (r.count == 0) {
        out = W16Rect{};
        return;
    }
    W16Rect box = r.rects[0];
    for (uint32_t i = 1; i < r.count; ++i) {
        const W16Rect &p = r.rects[i];
        box.left = std::min(box.left, p.left);
        box.top = std::min(box.top, p.top);
        box.right = std::max(box.right, p.right);
        box.bottom = std::max(box.bottom, p.bottom);
    }
    out = box;
}

int rgn_has_point(const Rgn &r, int16_t x, int16_t y) {
    for (uint32_t i = 0; i < r.count; ++i) {
        const W16Rect &p = r.rects[i];
        if (p.left <= x && x < p.right && p.top <= y && y < p.bottom) return 1;
    }
    return 0;
}

void rgn_offset(Rgn &r, int16_t dx, int16_t dy) {
    for (uint32_t i = 0; i < r.count; ++i) {
        W16Rect &p = r.rects[i];
        p.left = static_cast<int16_t>(p.left + dx);
        p.right = static_cast<int16_t>(p.right + dx);
        p.top = static_cast<int16_t>(p.top + dy);
        p.bottom = static_cast<int16_t>(p.bottom + dy);
    }
}

void rgn_and_rect(Rgn &r, const W16Rect &rect) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < r.count; ++i) {
        const W16Rect &p = r.rects[i];
        const W16Rect q{std::max(p.left, rect.left), std::max(p.top, rect.top),
                        std::min(p.right, rect.right), std::min(p.bottom, rect.bottom)};
        if (!w16_rect_empty(q)) r.rects[n++] = q;
    }
    r.count = n;
}

void rgn_and(Rgn &r, const Rgn &other) {
    if (r.count == 0) return;
    Rgn &s = g_and_scratch;
    s.count = 0;
    HitMap hits;
    for (uint32_t i = 0; i < r.count; ++i) {
        const W16Rect p = r.rects[i];
        if (w16_rect_empty(p)) continue;  // meets nothing
        // Only the hits can give a non-empty overlap (the append drops the
        // empty ones).
        map_hits(other.rects, other.count, p, hits);
        for (uint32_t j = hits.next(0, other.count); j < other.count;
             j = hits.next(j + 1, other.count)) {
            const W16Rect &o = other.rects[j];
            push(s, W16Rect{std::max(p.left, o.left), std::max(p.top, o.top),
                            std::min(p.right, o.right), std::min(p.bottom, o.bottom)});
        }
    }
    copy_rects(r, s);
}

void rgn_sub_rect(Rgn &r, const W16Rect &rect) {
    if (w16_rect_empty(rect) || r.count == 0) return;
    const uint32_t n = r.count;
    HitMap hits;
    map_hits(r.rects, n, rect, hits);
    // The rectangles before the first hit would be appended unchanged to an
    // empty list: they stay where they are. The rest is rebuilt after them
    // from a copy in the scratch region (at the same places), each run of
    // untouched rectangles appended at once.
    uint32_t i = hits.next(0, n);
    if (i == n) return;
    const W16Rect *rest = g_sub_scratch.rects;
    std::memcpy(g_sub_scratch.rects + i, r.rects + i, (n - i) * sizeof(W16Rect));
    r.count = i;
    while (i < n) {
        const W16Rect p = rest[i];
        const int16_t ix0 = std::max(p.left, rect.left);
        const int16_t ix1 = std::min(p.right, rect.right);
        const int16_t iy0 = std::max(p.top, rect.top);
        const int16_t iy1 = std::min(p.bottom, rect.bottom);
        if (ix0 >= ix1 || iy0 >= iy1) {
            push(r, p);  // an empty one, dropped
        } else {
            push(r, W16Rect{p.left, p.top, p.right, iy0});     // top band
            push(r, W16Rect{p.left, iy1, p.right, p.bottom});  // bottom band
            push(r, W16Rect{p.left, iy0, ix0, iy1});           // left of the middle band
            push(r, W16Rect{ix1, iy0, p.right, iy1});          // right of the middle band
        }
        const uint32_t next = hits.next(i + 1, n);
        const uint32_t run = next - (i + 1);
        if (r.count + run <= kRgnMaxRects) {
            std::memcpy(r.rects + r.count, rest + i + 1, run * sizeof(W16Rect));
            r.count += run;
        } else {
            for (uint32_t j = i + 1; j < next; ++j) push(r, rest[j]);
        }
        i = next;
    }
}

void rgn_or_rect(Rgn &r, const W16Rect &rect) {
    if (w16_rect_empty(rect)) return;
    rgn_sub_rect(r, rect);
    push(r, rect);
}
