// GDI objects: pens, brushes, fonts, bitmaps and palettes behind Win16
// handles. Seventeen stock objects live at the fixed handles 0x0E00 + 2i;
// everything the game creates comes from a pool of 8,192 handles from 0x4000.
// Bitmaps keep one byte per pixel (0 or 1 for monochrome, a system palette
// slot for 8 bits), so memory DCs draw into them with the screen's rasteriser.
#pragma once

#include <cstdint>

#include "platform/w16/gdi/gdi_font.h"

enum GdiKind : uint8_t {
    kGdiNone = 0,  // an empty stock slot
    kGdiPen = 1,
    kGdiBrush = 2,
    kGdiFont = 3,
    kGdiBitmap = 4,
    kGdiPalette = 5,
};

// Pen and brush styles the drawing tells apart.
inline constexpr uint16_t kPsNull = 5;
inline constexpr uint16_t kBsSolid = 0;
inline constexpr uint16_t kBsNull = 1;
inline constexpr uint16_t kBsPattern = 3;

// Stock object indexes (GetStockObject).
enum StockObject : int {
    kWhiteBrush = 0,
    kLtGrayBrush = 1,
    kGrayBrush = 2,
    kDkGrayBrush = 3,
    kBlackBrush = 4,
    kNullBrush = 5,
    kWhitePen = 6,
    kBlackPen = 7,
    kNullPen = 8,
    kOemFixedFont = 10,
    kAnsiFixedFont = 11,
    kAnsiVarFont = 12,
    kSystemFont = 13,
    kDeviceDefaultFont = 14,
    kDefaultPalette = 15,
    kSystemFixedFont = 16,
};
inline constexpr int kStockCount = 17;
inline constexpr uint16_t kStockBase = 0x0E00;
inline constexpr uint16_t kGdiPoolBase = 0x4000;
inline constexpr uint32_t kGdiPoolSize = 8192;

// One PALETTEENTRY.
struct PaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;
};

struct GdiObject {
    uint8_t kind = kGdiNone;
    uint8_t stock = 0;
    struct {
        uint16_t style = 0;  // PS_NULL draws nothing; every other style a solid line
        int16_t width = 0;   // drawing uses at least 1
        uint32_t colour = 0;
    } pen;
    struct {
        uint16_t style = 0;        // BS_SOLID, BS_NULL, BS_PATTERN
        uint32_t colour = 0;       // solid brushes
        int32_t pattern_mono = 0;  // the pattern came from a monochrome bitmap
        uint8_t pattern[64] = {};  // 8 rows of 8 values
    } brush;
    struct {
        W16LogFont logfont;
        int32_t face = -1;  // row of the face table, -1 none
    } font;
    struct {
        int16_t width = 0;  // at least 1
        int16_t height = 0;
        uint8_t planes = 1;
        uint8_t bits_per_pixel = 0;  // 1 or 8
        uint8_t *pixels = nullptr;   // width x height bytes, owned
        uint16_t owner = 0;          // the memory DC it is selected into, 0 none
        int16_t dim_x = 0;           // the nominal size, only stored
        int16_t dim_y = 0;
    } bitmap;
    struct {
        uint16_t count = 0;               // 1 to 256
        PaletteEntry *entries = nullptr;  // owned
        uint8_t realized = 0;
        uint8_t slot_map[256] = {};  // system slot of each entry
    } palette;
};

// 0x0E00 + 2i.
inline constexpr uint16_t w16_stock(int i) {
    return static_cast<uint16_t>(kStockBase + 2 * i);
}
// The stock records (kind 0 for the empty slot) and the created records,
// entry (h - 0x4000) / 2 for handle h; a created record exists exactly while
// the pool has its handle live.
extern GdiObject g_stock[kStockCount];
extern GdiObject *g_gdi_objs[kGdiPoolSize];

// The record of a valid stock handle or a live pool handle, else null.
inline GdiObject *w16_obj(uint16_t handle) {
    const uint32_t stock = static_cast<uint32_t>(handle - kStockBase);
    if (handle >= kStockBase && stock <= 2 * (kStockCount - 1) && (stock & 1) == 0) {
        GdiObject &o = g_stock[stock / 2];
        return o.kind != kGdiNone ? &o : nullptr;
    }
    const uint32_t rel = static_cast<uint32_t>(handle - kGdiPoolBase);
    if (handle < kGdiPoolBase || (rel & 1) != 0 || rel / 2 >= kGdiPoolSize) return nullptr;
    return g_gdi_objs[rel / 2];
}
// As w16_obj, null unless the record is of that kind.
inline GdiObject *w16_obj_kind(uint16_t handle, uint8_t kind) {
    GdiObject *o = w16_obj(handle);
    return o != nullptr && o->kind == kind ? o : nullptr;
}

// Frees every created object, rebuilds the stock objects and the pool.
void w16_gdi_reset();
// A zeroed bitmap of 1 or 8 bits per pixel; 0 for a size that is not
// positive or an exhausted pool. Records no observation.
uint16_t w16_bitmap_new(int32_t width, int32_t height, int32_t bits_per_pixel);

// Windows functions.
uint16_t w16_GetStockObject(int16_t index);
uint16_t w16_CreatePen(int16_t style, int16_t width, uint32_t colour);
uint16_t w16_CreateSolidBrush(uint32_t colour);
uint16_t w16_CreatePatternBrush(uint16_t hbitmap);
uint16_t w16_CreateBitmap(int16_t width, int16_t height, uint16_t planes, uint16_t bits_per_pixel,
                          uint32_t bits);
uint16_t w16_CreateDIBitmap(uint16_t hdc, uint32_t header, uint32_t init, uint32_t init_bits,
                            uint32_t info, uint16_t usage);
int32_t w16_SetBitmapBits(uint16_t hbitmap, uint32_t count, uint32_t bits);
int32_t w16_GetBitmapBits(uint16_t hbitmap, int32_t count, uint32_t bits);
uint32_t w16_SetBitmapDimension(uint16_t hbitmap, int16_t x, int16_t y);
uint32_t w16_GetBitmapDimension(uint16_t hbitmap);
uint16_t w16_CreateFontIndirect(uint32_t logfont);
uint16_t w16_CreatePalette(uint32_t logpalette);
uint16_t w16_SelectObject(uint16_t hdc, uint16_t handle);
uint16_t w16_SelectPalette(uint16_t hdc, uint16_t hpalette, int16_t force_background);
int16_t w16_DeleteObject(uint16_t handle);
