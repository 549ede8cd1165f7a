/*
 * Cuts small sprites out of decoded pictures by following a fixed item table, and serves them by
 * family and index. pdos_shapes_build first validates the whole table and totals the sprites and
 * bytes, then allocates once and runs the items in table order, copying pixels through a work page
 * that can be recoloured per nation. pdos_shapes_open publishes the finished store through
 * g_store, which pdos_shape reads; until then, and after a failed open, lookups return null.
 * Closing or reopening frees the pixels, so sprite pointers obtained earlier must be dropped
 * first.
 */
#include "present/dos/dos_shapes.h"

#include <cstring>

#include "present/dos/dos_surface.h"

namespace {

// A run of consecutive slots. The runs join without gaps: family 1 covers slots 3..162, family 2
// starts at 163, and the last ends at 643, so the counts add up to kDosShapeSlots and a changed
// count shifts every later base.
struct Family {
    int32_t base;
    int32_t count;
};
constexpr Family kFamilies[kDosShapeFamilies] = {
    {0, 3},    {3, 160}, {163, 32},  {195, 4}, {199, 8}, {207, 8}, {215, 1}, {216, 32},
    {248, 60}, {308, 4}, {312, 320}, {632, 9}, {641, 1}, {642, 1}, {643, 1},
};

// Row order matters. Family 14 is made first because the alias at family 10, index 7 needs its
// slot filled, and a repeat row must follow the cuts it copies. The per-nation row stays last
// because it overwrites rows 128..159 of the work page, from which earlier rows still cut. Family
// 7 leaves indexes 0 and 16 uncut.
constexpr DosShapeItem kItems[kDosShapeItems] = {
    // family, source, type, first, column step, row step, count, per row, x0, y0, x step, y step,
    // w, h
    {14, 3, kShapeWhole, 0, 1, 0, 1, 1, 0, 0, 0, 0, 13, 14},
    {0, 0, kShapeCut, 0, 1, 0, 3, 3, 160, 142, 42, 0, 41, 58},
    {1, 1, kShapeCut, 0, 1, 16, 96, 16, 0, 0, 16, 16, 16, 16},
    {1, 1, kShapeCut, 96, 1, 16, 4, 1, 0, 96, 16, 16, 16, 16},
    {1, 1, kShapeRepeat, 97, 1, 16, 60, 15, 0, 0, 0, 0, 0, 0},
    {2, 1, kShapeCut, 0, 4, 0, 8, 8, 0, 176, 16, 0, 8, 8},
    {2, 1, kShapeCut, 1, 4, 0, 8, 8, 8, 176, 16, 0, 8, 8},
    {2, 1, kShapeCut, 2, 4, 0, 8, 8, 8, 184, 16, 0, 8, 8},
    {2, 1, kShapeCut, 3, 4, 0, 8, 8, 0, 184, 16, 0, 8, 8},
    {3, 1, kShapeCut, 0, 1, 0, 4, 4, 128, 176, 16, 0, 16, 16},
    {4, 2, kShapeCut, 0, 1, 0, 8, 8, 0, 48, 16, 0, 16, 16},
    {5, 2, kShapeCut, 0, 1, 0, 8, 8, 128, 96, 16, 0, 16, 16},
    {6, 2, kShapeCut, 0, 1, 0, 1, 1, 48, 32, 0, 0, 16, 16},
    {7, 2, kShapeCut, 1, 1, 0, 15, 15, 16, 64, 16, 0, 16, 16},
    {7, 2, kShapeCut, 17, 1, 0, 15, 15, 16, 80, 16, 0, 16, 16},
    {8, 2, kShapeCut, 0, 1, 20, 60, 20, 160, 0, 7, 16, 7, 15},
    {9, 2, kShapeCut, 0, 1, 0, 4, 4, 80, 128, 16, 0, 16, 16},
    {10, 2, kShapeCut, 0, 1, 0, 7, 7, 0, 32, 16, 0, 16, 16},
    {10, 14, kShapeAlias, 7, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0},
    {10, 2, kShapeCut, 8, 1, 4, 8, 4, 129, 33, 8, 8, 7, 7},
    {11, 2, kShapeCut, 0, 1, 0, 9, 9, 0, 128, 8, 0, 8, 16},
    {10, 2, kShapeCut, 16, 1, 0, 16, 16, 1, 113, 16, 0, 15, 15},
    {10, 2, kShapeCut, 32, 1, 0, 8, 8, 1, 97, 16, 0, 15, 15},
    {12, 2, kShapeCut, 0, 1, 0, 1, 1, 153, 41, 0, 0, 7, 7},
    {13, 2, kShapeCut, 0, 1, 0, 1, 1, 176, 128, 0, 0, 20, 9},
    {10, 2, kShapePerNation, 64, 1, 20, 28, 20, 1, 129, 16, 16, 15, 15},
};

constexpr int32_t kCountMax = 1024;
constexpr int32_t kCutSources = 3;  // SP299, TER257, SP257
// The unit sheet: its key-coloured rows and the rows the units are cut from.
constexpr int32_t kUnitRows = 128, kKeyRows = 160, kUnitRowCount = 32;
// The key colours of the unit sheet and their stand-ins for light nation colours.
constexpr uint8_t kKeyMain = 10, kKeySecond = 2;
// The second value of each pair replaces white or grey that was already in a unit picture when the
// nation's main colour is that same white or grey, so the detail stays visible.
constexpr uint8_t kWhite = 15, kWhiteKept = 11, kGrey = 7, kGreyKept = 3;

SpriteStore *g_store = nullptr;

int32_t nations_of(const DosShapeItem &it) {
    return it.type == kShapePerNation ? kDosNations : 1;
}

// The family index of the item's k-th sprite. For the repeat item of family 1 (first 97, row step
// 16, 15 per row), k = 14 gives 111 and k = 15 gives 113, skipping 112, which the cut item before
// it fills. A per-nation item adds 32 for each nation, so nation 2 starts at 64 + 64 = 128.
int32_t index_of(const DosShapeItem &it, int32_t k, int32_t nation) {
    return it.first + it.column_step * (k % it.per_row) + it.row_step * (k / it.per_row) +
           kDosNationStride * nation;
}

// The build copies kDosScreenBytes from such a sheet and addresses it with a row length of
// kDosScreenW, so any other size or a four-bit picture is refused.
bool sheet_ok(const DosPicture *p) {
    return p != nullptr && p->pixels != nullptr && p->four_bit == 0 && p->width == kDosScreenW &&
           p->height == kDosScreenH;
}

// First pass: the item's fields against the tables and pictures; the
// sprites and pixel bytes it makes are added to the totals.
bool valid(const DosShapeItem &it, const DosPicture *const pictures[4], int64_t *sprites,
           int64_t *bytes) {
    // per_row is checked before index_of divides by it. Family and source are unsigned, so an
    // upper bound is enough.
    if (it.family >= kDosShapeFamilies || it.per_row == 0 || it.count < 1 || it.count > kCountMax)
        return false;
    const int32_t family_count = kFamilies[it.family].count;
    for (int32_t n = 0; n < nations_of(it); ++n)
        for (int32_t k = 0; k < it.count; ++k) {
            const int32_t idx = index_of(it, k, n);
            if (idx < 0 || idx >= family_count) return false;
        }
    switch (it.type) {
        case kShapeRepeat:
            // A repeat copies the slot just before its own; at index 0 that would belong to the
            // preceding family.
            if (it.first == 0) return false;
            break;
        case kShapeAlias:
            // For an alias, source is a family and x0 an index in it. Whether that slot is already
            // filled can be told only during the build.
            if (it.source >= kDosShapeFamilies || it.x0 < 0 || it.x0 >= kFamilies[it.source].count)
                return false;
            break;
        case kShapeWhole: {
            if (it.source >= kDosShapeSheets || it.count != 1) return false;
            const DosPicture *p = pictures[it.source];
            if (p == nullptr || p->pixels == nullptr || p->width != it.width ||
                p->height != it.height)
                return false;
            *sprites += 1;
            *bytes += int64_t(p->width) * p->height;
            break;
        }
        case kShapeCut:
        case kShapePerNation: {
            if (it.source >= kCutSources || !sheet_ok(pictures[it.source]) || it.width <= 0 ||
                it.height < 1)
                return false;
            for (int32_t k = 0; k < it.count; ++k) {
                const int32_t x = it.x0 + it.x_step * (k % it.per_row);
                const int32_t y = it.y0 + it.y_step * (k / it.per_row);
                // Each rectangle must lie wholly on the page, since the row copies in the build do
                // no clipping of their own.
                if (x < 0 || y < 0 || x + it.width > kDosScreenW || y + it.height > kDosScreenH)
                    return false;
            }
            const int32_t n = it.count * nations_of(it);
            *sprites += n;
            *bytes += int64_t(n) * it.width * it.height;
            break;
        }
        default:
            return false;
    }
    return true;
}

}  // namespace

// Works in place on rows 128..159. The white and grey pass must come before the key colours are
// replaced: with main = 15, running it later would turn the freshly painted nation colour into 11
// as well.
void pdos_shapes_unit_recolour(uint8_t *page, uint16_t main, uint16_t second) {
    // Only the unit rows: the key rows below them must keep their key colours
    // for the next nation.
    uint8_t *const units = page + kUnitRows * kDosScreenW;
    const int32_t n = kUnitRowCount * kDosScreenW;
    for (int32_t i = 0; i < n; ++i) {
        uint8_t &p = units[i];
        if (main == kWhite && p == kWhite) p = kWhiteKept;
        if (main == kGrey && p == kGrey) p = kGreyKept;
    }
    for (int32_t i = 0; i < n; ++i)
        if (units[i] == kKeyMain) units[i] = uint8_t(main);
    for (int32_t i = 0; i < n; ++i)
        if (units[i] == kKeySecond) units[i] = uint8_t(second);
}

void pdos_shapes_free(SpriteStore *store) {
    *store = SpriteStore{};
}

// Leaves either a complete store or an empty one. On failure failed_item holds the index of the
// item at fault, on success -1.
DosDecodeStatus pdos_shapes_build(SpriteStore *store, const DosPicture *const pictures[4],
                                  const uint16_t main[kDosNations],
                                  const uint16_t second[kDosNations], int32_t *failed_item) {
    pdos_shapes_free(store);
    *failed_item = -1;
    int64_t sprites = 0, bytes = 0;
    for (int32_t i = 0; i < kDosShapeItems; ++i)
        if (!valid(kItems[i], pictures, &sprites, &bytes)) {
            *failed_item = i;
            return kDosBadShapes;
        }
    // Sized once from the validated totals, because the slots keep pointers to these elements and
    // a later growth would move them.
    store->sprites.resize(size_t(sprites));
    store->pool = host_new_array<uint8_t>(size_t(bytes ? bytes : 1));
    store->pool_size = uint32_t(bytes);
    HostPtr<uint8_t[]> work = host_new_array<uint8_t>(kDosScreenBytes);
    int32_t loaded = -1;
    uint32_t used = 0;
    auto fail = [&](int32_t i) {
        pdos_shapes_free(store);
        *failed_item = i;
        return kDosBadShapes;
    };
    // Takes the next sprite record and the next w * h bytes of the pool. There is no bounds check
    // here; the totals from valid() guarantee the room, so both passes must count alike.
    auto new_sprite = [&](int32_t w, int32_t h) {
        DosSprite &s = store->sprites[store->sprite_count++];
        s.width = uint16_t(w);
        s.height = uint16_t(h);
        s.pixels = store->pool.get() + used;
        used += uint32_t(w * h);
        return &s;
    };
    for (int32_t i = 0; i < kDosShapeItems; ++i) {
        const DosShapeItem &it = kItems[i];
        const int32_t base = kFamilies[it.family].base;
        const bool cuts = it.type == kShapeCut || it.type == kShapePerNation;
        // The sheet is copied only when the source changes, so consecutive items share the page
        // along with any recolouring done to it.
        if (cuts && loaded != it.source) {
            std::memcpy(work.get(), pictures[it.source]->pixels, kDosScreenBytes);
            loaded = it.source;
        }
        for (int32_t n = 0; n < nations_of(it); ++n) {
            if (it.type == kShapePerNation) {
                // Starts each nation from the untouched key rows 160..191, since the previous
                // nation's recolouring has used up the key colours in the unit rows.
                std::memcpy(work.get() + kUnitRows * kDosScreenW,
                            work.get() + kKeyRows * kDosScreenW, kUnitRowCount * kDosScreenW);
                pdos_shapes_unit_recolour(work.get(), main[n], second[n]);
            }
            for (int32_t k = 0; k < it.count; ++k) {
                const int32_t slot = base + index_of(it, k, n);
                // Two items claiming one slot is a table error that valid() cannot see, as it
                // looks at items one at a time.
                if (store->slots[slot] != nullptr) return fail(i);
                const DosSprite *shown = nullptr;
                uint16_t id = uint16_t(slot);
                if (cuts) {
                    DosSprite *s = new_sprite(it.width, it.height);
                    const int32_t x = it.x0 + it.x_step * (k % it.per_row);
                    const int32_t y = it.y0 + it.y_step * (k / it.per_row);
                    auto *px = const_cast<uint8_t *>(s->pixels);
                    for (int32_t r = 0; r < it.height; ++r)
                        std::memcpy(px + r * it.width, work.get() + (y + r) * kDosScreenW + x,
                                    size_t(it.width));
                    shown = s;
                } else if (it.type == kShapeWhole) {
                    const DosPicture *p = pictures[it.source];
                    DosSprite *s = new_sprite(p->width, p->height);
                    std::memcpy(const_cast<uint8_t *>(s->pixels), p->pixels,
                                size_t(p->width) * p->height);
                    shown = s;
                } else {
                    // No pixels are copied: the slot shares the source's sprite and its id. In
                    // family 1, slot 100 copies slot 99, then 101 copies 100, so the whole run
                    // carries id 99.
                    const int32_t from =
                        it.type == kShapeRepeat ? slot - 1 : kFamilies[it.source].base + it.x0;
                    shown = store->slots[from];
                    if (shown == nullptr) return fail(i);
                    id = store->ids[from];
                }
                store->slots[slot] = shown;
                store->ids[slot] = id;
            }
        }
    }
    // Counts slots, so a sprite shared by repeats or an alias counts once per slot; filled is
    // therefore larger than sprite_count.
    for (const DosSprite *s : store->slots)
        if (s != nullptr) ++store->filled;
    return kDosDecoded;
}

DosDecodeStatus pdos_shapes_open(const DosPicture *const pictures[kDosShapeSheets],
                                 const uint16_t main[kDosNations],
                                 const uint16_t second[kDosNations], int32_t *failed_item) {
    pdos_shapes_close();
    // Static, so the address in g_store stays valid between calls. It is published only after a
    // successful build.
    static SpriteStore store;
    const DosDecodeStatus st = pdos_shapes_build(&store, pictures, main, second, failed_item);
    if (st == kDosDecoded) g_store = &store;
    return st;
}

void pdos_shapes_close() {
    if (g_store != nullptr) pdos_shapes_free(g_store);
    g_store = nullptr;
}

// Returns null in three cases, each with its own diagnostic note: index out of range, store
// closed, or a slot that no item fills, such as family 7, index 0.
const DosSprite *pdos_shape(int32_t family, int32_t index) {
    if (family < 0 || family >= kDosShapeFamilies || index < 0 ||
        index >= kFamilies[family].count) {
        pdos_diag_note(kDosDiagShapeRange);
        return nullptr;
    }
    if (g_store == nullptr) {
        pdos_diag_note(kDosDiagClosed);
        return nullptr;
    }
    const DosSprite *s = g_store->slots[kFamilies[family].base + index];
    if (s == nullptr) pdos_diag_note(kDosDiagShapeUncut);
    return s;
}

// The size from the family table, available even while the store is closed. It includes uncut
// slots: family 7 answers 32 although 30 are filled.
int32_t pdos_shape_count(int32_t family) {
    return family >= 0 && family < kDosShapeFamilies ? kFamilies[family].count : 0;
}

const SpriteStore *pdos_shapes_store() {
    return g_store;
}

const DosShapeItem *pdos_shapes_table(int32_t *count) {
    *count = kDosShapeItems;
    return kItems;
}
