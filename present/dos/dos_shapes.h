// The sprite store: the DOS edition's small graphics (terrain squares and
// their quarters, unit pictures in every nation's colours, portraits, the
// torch) cut once out of four decoded sprite sheets by a fixed table of
// build items, and served by family and index.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/host_ptr.h"
#include "present/dos/dos_diag.h"
#include "present/dos/dos_draw.h"
#include "present/dos/dos_picture.h"

inline constexpr int32_t kDosShapeFamilies = 15;
inline constexpr int32_t kDosShapeSlots = 644;
inline constexpr int32_t kDosShapeItems = 26;
inline constexpr int32_t kDosShapeSheets = 4;  // SP299, TER257, SP257, TORCH
inline constexpr int32_t kDosNations = 8;
inline constexpr int32_t kDosNationStride = 32;  // family indexes per nation of a per-nation item

enum DosShapeType : uint8_t {
    kShapeCut = 0,
    kShapeRepeat = 1,
    kShapeAlias = 2,
    kShapePerNation = 3,
    kShapeWhole = 4,
};

// One build item.
struct DosShapeItem {
    uint8_t family;
    uint8_t source;  // picture (cut, per-nation, whole) or family (alias)
    uint8_t type;    // DosShapeType
    uint16_t first;
    uint16_t column_step;
    uint16_t row_step;
    uint16_t count;
    uint16_t per_row;
    int16_t x0;  // the source index of an alias
    int16_t y0;
    int16_t x_step;
    int16_t y_step;
    int16_t width;
    int16_t height;
};

struct SpriteStore {
    const DosSprite *slots[kDosShapeSlots] = {};
    uint16_t ids[kDosShapeSlots] = {};
    std::vector<DosSprite> sprites;  // reserved once: the slots point into it
    int32_t sprite_count = 0;
    HostPtr<uint8_t[]> pool;
    uint32_t pool_size = 0;
    int32_t filled = 0;
};

DosDecodeStatus pdos_shapes_open(const DosPicture *const pictures[kDosShapeSheets],
                                 const uint16_t main[kDosNations],
                                 const uint16_t second[kDosNations], int32_t *failed_item);
void pdos_shapes_close();
const DosSprite *pdos_shape(int32_t family, int32_t index);
int32_t pdos_shape_count(int32_t family);
// The slot array while the store is open, else none.
const SpriteStore *pdos_shapes_store();
const DosShapeItem *pdos_shapes_table(int32_t *count);
// Recolours the unit rows (128..159) of a 320 x 200 page for one nation.
void pdos_shapes_unit_recolour(uint8_t *page, uint16_t main, uint16_t second);
// Validates the items and cuts the store (status 9 and the failed item).
DosDecodeStatus pdos_shapes_build(SpriteStore *store, const DosPicture *const pictures[4],
                                  const uint16_t main[kDosNations],
                                  const uint16_t second[kDosNations], int32_t *failed_item);
void pdos_shapes_free(SpriteStore *store);
