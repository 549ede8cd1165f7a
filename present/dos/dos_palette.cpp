/*
 * Keeps the DOS look's DAC colours: loads them from picture palettes, mixes two palettes by range,
 * fades between two DACs and rotates runs of colours. Colours lie as three bytes each, so colour i
 * starts at byte 3 * i. The cycles copy their colours out of the DAC at setup and write them back
 * rotated, so the DAC must be loaded before they are set up. Consumers compare generations to
 * learn of a change, and the 8-bit table is rebuilt only when the DAC's generation differs from
 * the one it was made from.
 */
#include "present/dos/dos_palette.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr int32_t kLastColour = kDosColours - 1;
// Colours that the recipes take from their second palette.
constexpr int32_t kPlaySecondFirst = 128;
constexpr int32_t kKingSecondFirst = 64;
constexpr int32_t kKingSecondLast = 143;
constexpr int32_t kDiscoverySecondLast = 84;
// Fixed colours set by the encyclopedia's recipes.
constexpr int32_t kPediaColour = 45;
constexpr uint8_t kPediaRgb[3] = {51, 39, 25};
constexpr int32_t kColour253 = 253;
constexpr int32_t kTerrainGrey = 61;
// The play palette's three cycles.
constexpr int32_t kPlayCycleRanges[kDosPlayCycles][2] = {{96, 103}, {104, 111}, {112, 127}};

constexpr uint8_t mask6(int32_t v) {
    // Masks, does not clamp: bits above the component's width are dropped, so a value just past
    // the top wraps to a small one.
    return static_cast<uint8_t>(v & kDosComponentMask);
}

bool has_palette(const DosPicture *picture) {
    return picture != nullptr && picture->has_palette != 0;
}

// Composes through a zero-filled copy of the second palette: the colours
// first..last of d become its colours, black when it has no palette.
void take_second(DosDac *d, const DosPicture *second, int32_t first, int32_t last) {
    DosDac copy;
    pdos_dac_from_m0(&copy, second);
    pdos_dac_copy_range(d, &copy, first, last);
}

void write_cycle(const DosCycle *cycle, DosDac *d) {
    // The doubled store spares a wrap: with 8 colours at position 5 this reads entries 5..12,
    // which are colours 5, 6, 7, 0, 1, 2, 3, 4 of the capture.
    std::memcpy(&d->colours[3 * cycle->first], &cycle->stored[3 * cycle->position],
                3 * static_cast<size_t>(cycle->count));
    ++d->generation;
}

}  // namespace

void pdos_dac_set(DosDac *d, int32_t index, int32_t r, int32_t g, int32_t b) {
    if (index < 0 || index > kLastColour) return;
    uint8_t *c = &d->colours[3 * index];
    c[0] = mask6(r);
    c[1] = mask6(g);
    c[2] = mask6(b);
    ++d->generation;
}

void pdos_dac_fill(DosDac *d, int32_t r, int32_t g, int32_t b) {
    for (int32_t i = 0; i < kDosColours; ++i) {
        d->colours[3 * i] = mask6(r);
        d->colours[3 * i + 1] = mask6(g);
        d->colours[3 * i + 2] = mask6(b);
    }
    ++d->generation;
}

void pdos_dac_load_m0(DosDac *d, const DosPicture *picture) {
    if (!has_palette(picture)) return;
    const int32_t n = picture->last - picture->first + 1;
    // Palette position 0 holds colour `first`, hence the offset: a range 16..31 fills bytes 48..95
    // and the other colours stay as they were.
    if (n > 0)
        std::memcpy(&d->colours[3 * picture->first], picture->palette, 3 * static_cast<size_t>(n));
    ++d->generation;
}

// Unlike pdos_dac_load_m0 this ignores the picture's range: position k goes to colour k, and
// positions without a stored triple turn black. Without a palette the DAC is left as it was.
void pdos_dac_from_m0(DosDac *d, const DosPicture *picture) {
    if (!has_palette(picture)) return;
    std::memcpy(d->colours, picture->palette, kDosDacBytes);
    ++d->generation;
}

void pdos_dac_copy_range(DosDac *d, const DosDac *source, int32_t first, int32_t last) {
    if (first > last || first > kLastColour) return;
    const int32_t from = std::max(first, 0);
    const int32_t to = std::min(last, kLastColour);
    // A range wholly below 0, such as -5..-1, gives 0..-1 here and copies nothing, yet the
    // generation still rises. memmove allows source and d to be the same DAC.
    if (from <= to)
        std::memmove(&d->colours[3 * from], &source->colours[3 * from],
                     3 * static_cast<size_t>(to - from + 1));
    ++d->generation;
}

void pdos_dac_to_rgb8(const DosDac *d, uint8_t out[kDosDacBytes]) {
    for (int32_t i = 0; i < kDosDacBytes; ++i) out[i] = pdos_v8[d->colours[i] & kDosComponentMask];
}

void pdos_dac_clear(DosDac *d) {
    std::memset(d->colours, 0, sizeof d->colours);
    ++d->generation;
}

void pdos_dac_load_raw(DosDac *d, int32_t first, int32_t last, const uint8_t *triples) {
    if (first > last || first > kLastColour) return;
    for (int32_t i = first; i <= std::min(last, kLastColour); ++i) {
        // The triples count from `first` even when it is negative: for -2..1, triples 2 and 3 go
        // to colours 0 and 1.
        if (i < 0) continue;
        std::memcpy(&d->colours[3 * i], &triples[3 * static_cast<size_t>(i - first)], 3);
    }
    ++d->generation;
}

// Colours 0..127 come from the first picture, the rest from the second. If the first has no
// palette, the low colours keep what the DAC held.
void pdos_recipe_play(DosDac *d, const DosPicture *first, const DosPicture *second) {
    pdos_dac_from_m0(d, first);
    take_second(d, second, kPlaySecondFirst, kLastColour);
}

void pdos_recipe_king(DosDac *d, const DosPicture *first, const DosPicture *second) {
    pdos_dac_from_m0(d, first);
    take_second(d, second, kKingSecondFirst, kKingSecondLast);
}

void pdos_recipe_discovery(DosDac *d, const DosPicture *first, const DosPicture *second) {
    pdos_dac_from_m0(d, first);
    take_second(d, second, 0, kDiscoverySecondLast);
}

void pdos_recipe_pedia(DosDac *d, const DosPicture *picture, const uint8_t *iface) {
    if (!has_palette(picture)) return;
    // Changed in a copy, since the caller's picture is const. The saved colours replace palette
    // positions 0..15, and the load then puts them at the picture's own first colour onwards.
    DosPicture with_iface = *picture;
    if (iface != nullptr) std::memcpy(with_iface.palette, iface, kDosIfaceBytes);
    pdos_dac_load_m0(d, &with_iface);
    // Set after the load, which would otherwise overwrite it when the picture's range covers this
    // colour.
    pdos_dac_set(d, kPediaColour, kPediaRgb[0], kPediaRgb[1], kPediaRgb[2]);
}

void pdos_recipe_terrain_page(DosDac *d, const DosPicture *picture) {
    pdos_dac_load_m0(d, picture);
    pdos_dac_set(d, kColour253, kTerrainGrey, kTerrainGrey, kTerrainGrey);
}

void pdos_recipe_grey253(DosDac *d, int32_t level) {
    pdos_dac_set(d, kColour253, level, level, level);
}

void pdos_iface_save(uint8_t out[kDosIfaceBytes], const DosPicture *picture) {
    if (!has_palette(picture)) return;
    std::memcpy(out, picture->palette, kDosIfaceBytes);
}

void pdos_fade_step(DosDac *d, const DosDac *from, const DosDac *to, uint16_t weight) {
    constexpr uint32_t kFull = 65535;
    for (int32_t i = 0; i < kDosDacBytes; ++i) {
        const uint32_t v = (kFull - weight) * from->colours[i] + uint32_t{weight} * to->colours[i];
        // Divides by 65536 and rounds by bit 15. At weight 65535 a target of 63 gives 62 and a set
        // bit, so 63 is reached exactly; at 32768 from 0 to 63 the result is 32.
        d->colours[i] = static_cast<uint8_t>((v >> 16) + ((v >> 15) & 1));
    }
    ++d->generation;
}

int32_t pdos_cycle_setup(DosCycle *cycle, DosDac *d, int32_t first, int32_t last) {
    // A run of one colour is refused too, as it has nothing to rotate. The count 0 makes later
    // steps do nothing.
    if (first >= last || first < 0 || first > kLastColour) {
        cycle->count = 0;
        return 0;
    }
    // The smallest limit wins: 250..300 asks for 51 colours, a cycle holds 16, but only 6 are left
    // in the DAC, so the count is 6.
    const int32_t count = std::min({last - first + 1, kDosCycleMax, kDosColours - first});
    cycle->first = static_cast<uint8_t>(first);
    cycle->count = static_cast<uint8_t>(count);
    cycle->position = 0;
    const size_t bytes = 3 * static_cast<size_t>(count);
    std::memcpy(cycle->stored, &d->colours[3 * first], bytes);
    std::memcpy(cycle->stored + bytes, &d->colours[3 * first], bytes);
    return 1;
}

void pdos_cycle_step(DosCycle *cycle, DosDac *d, int32_t direction) {
    if (cycle->count == 0) return;
    // Moving the position down shifts the colours up by one index: from 0 of 8 it wraps to 7, and
    // the run's first colour shows the last one captured.
    if (direction >= 0) {
        cycle->position =
            static_cast<uint8_t>((cycle->position > 0 ? cycle->position : cycle->count) - 1);
        cycle->direction = 1;
    } else {
        cycle->position =
            static_cast<uint8_t>(cycle->position + 1 == cycle->count ? 0 : cycle->position + 1);
        cycle->direction = -1;
    }
    write_cycle(cycle, d);
}

void pdos_cycle_advance(DosCycle *cycle, DosDac *d, int32_t direction, uint32_t steps) {
    if (cycle->count == 0 || steps == 0) return;
    const uint32_t count = cycle->count;
    // Whole turns drop out: 13 steps of 8 colours are 5, so position 2 becomes (8 + 2 - 5) % 8 =
    // 5, as single steps would reach. Adding count keeps the unsigned difference from going below
    // 0.
    const uint32_t n = steps % count;
    if (direction >= 0) {
        cycle->position = static_cast<uint8_t>((count + cycle->position - n) % count);
        cycle->direction = 1;
    } else {
        cycle->position = static_cast<uint8_t>((cycle->position + n) % count);
        cycle->direction = -1;
    }
    write_cycle(cycle, d);
}

void pdos_play_reset(PlayCycler *p) {
    // The table's own generation keeps counting: a consumer that saw a
    // table made before the reset must not mistake the next one for it.
    const uint32_t generation = p->rgb_generation;
    *p = PlayCycler{};
    p->rgb_generation = generation;
}

void pdos_play_slots_setup(PlayCycler *p, DosDac *d) {
    for (int32_t i = 0; i < kDosPlayCycles; ++i) {
        pdos_cycle_setup(&p->cycles[i], d, kPlayCycleRanges[i][0], kPlayCycleRanges[i][1]);
        p->cycles[i].position = 0;
        p->cycles[i].direction = 1;
    }
}

void pdos_play_first(PlayCycler *p, DosDac *d, const DosPicture *picture) {
    pdos_dac_load_m0(d, picture);
    pdos_play_slots_setup(p, d);
}

void pdos_play_back(PlayCycler *p, DosDac *d, const DosPicture *first, const DosPicture *second) {
    constexpr size_t kHalf = 3 * static_cast<size_t>(kPlaySecondFirst);
    // Cleared first, so that a half whose picture has no palette is black and not left over.
    std::memset(d->colours, 0, sizeof d->colours);
    if (has_palette(first)) std::memcpy(d->colours, first->palette, kHalf);
    if (has_palette(second))
        std::memcpy(d->colours + kHalf, second->palette[kPlaySecondFirst], kHalf);
    ++d->generation;
    const bool all = std::all_of(std::begin(p->cycles), std::end(p->cycles),
                                 [](const DosCycle &c) { return c.count != 0; });
    if (!all) {
        pdos_play_slots_setup(p, d);
        return;
    }
    // Cycles already set up keep their captured colours and position: the DAC shows the pictures'
    // unrotated colours until the next step writes the run from where it had got to.
    for (DosCycle &c : p->cycles) c.direction = 1;
}

void pdos_play_cycle(PlayCycler *p, DosDac *d) {
    for (DosCycle &c : p->cycles) pdos_cycle_step(&c, d, 1);
}

const uint8_t *pdos_play_rgb8(PlayCycler *p, const DosDac *d, uint32_t *out_generation) {
    // The table belongs to the cycler: the returned pointer stays the same, and a later call may
    // rewrite its bytes.
    if (p->rgb_dac_generation != static_cast<int64_t>(d->generation)) {
        pdos_dac_to_rgb8(d, p->rgb);
        p->rgb_dac_generation = d->generation;
        ++p->rgb_generation;
    }
    if (out_generation != nullptr) *out_generation = p->rgb_generation;
    return p->rgb;
}
