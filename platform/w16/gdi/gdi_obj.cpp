/*
 * Creates, selects and deletes the GDI objects the game reaches through 16-bit handles, and
 * rebuilds the stock set on a reset. The create calls check their input, take a handle and a
 * zeroed record from obj_new, then fill in the part that belongs to the kind; 0 is the failure
 * result. Selecting stores a handle in the DC record and, for bitmaps, also records the DC as the
 * owner, and w16_DeleteObject consults both before it frees anything. w16_gdi_reset has to run
 * before the other calls, because it sets up the handle pool and the stock records. Bitmap and
 * palette events are also passed to the w16_obs functions.
 */
#include "platform/w16/gdi/gdi_obj.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/host/host.h"
#include "platform/vm/vm_block.h"
#include "platform/vm/vm_fault.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_dc.h"
#include "platform/w16/gdi/gdi_obj_bits.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/kernel/kernel_pool.h"
#include "platform/w16/obs/w16_obs.h"

GdiObject g_stock[kStockCount];
GdiObject *g_gdi_objs[kGdiPoolSize];

namespace {

// The pool and g_gdi_objs must change together: obj_new fills an entry after taking the handle,
// and w16_DeleteObject clears it before giving the handle back. A stale entry would make w16_obj
// return a freed record.
HandlePool g_gdi_pool;

// Frees what a record owns, not the record.
void obj_free_storage(GdiObject &o) {
    // Both pointers are null in a record whose kind does not use them, so the kind need not be
    // tested here.
    host_free(o.bitmap.pixels);
    o.bitmap.pixels = nullptr;
    host_free(o.palette.entries);
    o.palette.entries = nullptr;
}

// A fresh zeroed record of the kind from the pool; 0 when it is exhausted.
uint16_t obj_new(uint8_t kind, GdiObject **out) {
    const uint16_t h = hpool_alloc(&g_gdi_pool);
    if (h == 0) {
        host_log("w16: GDI object pool exhausted");
        *out = nullptr;
        return 0;
    }
    GdiObject *o = static_cast<GdiObject *>(host_alloc(sizeof(GdiObject)));
    *o = GdiObject{};
    o->kind = kind;
    // Handles go up in steps of 2, so 0x4006 is entry (0x4006 - 0x4000) / 2 = 3, the same mapping
    // w16_obj uses.
    g_gdi_objs[(h - kGdiPoolBase) / 2] = o;
    *out = o;
    return h;
}

void obj_stock_brush(int i, uint16_t style, uint32_t colour) {
    g_stock[i].kind = kGdiBrush;
    g_stock[i].stock = 1;
    g_stock[i].brush.style = style;
    g_stock[i].brush.colour = colour;
}

void obj_stock_pen(int i, uint16_t style, uint32_t colour) {
    g_stock[i].kind = kGdiPen;
    g_stock[i].stock = 1;
    g_stock[i].pen.style = style;
    g_stock[i].pen.width = 1;
    g_stock[i].pen.colour = colour;
}

// Takes the system face as it is at this moment, so the font table must already be loaded when
// w16_gdi_reset runs. Without a system face the stock font still exists, with face -1 and an
// all-zero LOGFONT.
void obj_stock_font(int i) {
    GdiObject &o = g_stock[i];
    o.kind = kGdiFont;
    o.stock = 1;
    o.font.face = w16_font_system_face();
    if (o.font.face >= 0)
        w16_font_logfont(o.font.face, &o.font.logfont);
    else
        o.font.face = -1;
}

// DEFAULT_PALETTE: the 20 static colours, realized to their own slots.
void obj_stock_palette(int i) {
    GdiObject &o = g_stock[i];
    o.kind = kGdiPalette;
    o.stock = 1;
    o.palette.count = 20;
    o.palette.entries = static_cast<PaletteEntry *>(host_alloc(20 * sizeof(PaletteEntry)));
    const uint8_t *sys = w16_system_rgb();
    for (int e = 0; e < 20; ++e) {
        // Static colours occupy both ends of the system palette: entries 0 to 9 map to slots 0 to
        // 9, and entries 10 to 19 to slots 246 to 255 (10 + 236 = 246).
        const int slot = e < 10 ? e : e + 236;
        o.palette.entries[e] = PaletteEntry{sys[slot * 3], sys[slot * 3 + 1], sys[slot * 3 + 2], 0};
        o.palette.slot_map[e] = static_cast<uint8_t>(slot);
    }
    // The slot map is already complete, so the palette counts as realized from the start.
    o.palette.realized = 1;
}

}  // namespace

void w16_gdi_reset() {
    // DCs that outlive the objects (the Windows reset frees them next) no
    // longer know their bitmap's record.
    for (DcRecord &d : w16_dc_records()) d.bitmap_record = nullptr;
    // Records exist only at the indexes handed out since the last reset.
    for (GdiObject *&o : std::span(g_gdi_objs, hpool_reach(&g_gdi_pool))) {
        if (o == nullptr) continue;
        obj_free_storage(*o);
        host_free(o);
        o = nullptr;
    }
    for (GdiObject &o : g_stock) {
        obj_free_storage(o);
        // Back to kGdiNone first, so that index 9, which no call below fills, stays an empty slot
        // that w16_obj reports as null.
        o = GdiObject{};
    }
    // Must come after the loop over the created records, which takes its range from the pool's old
    // state.
    hpool_init(&g_gdi_pool, kGdiPoolBase, kGdiPoolSize);
    obj_stock_brush(kWhiteBrush, kBsSolid, 0xFFFFFF);
    obj_stock_brush(kLtGrayBrush, kBsSolid, 0xC0C0C0);
    obj_stock_brush(kGrayBrush, kBsSolid, 0x808080);
    obj_stock_brush(kDkGrayBrush, kBsSolid, 0x404040);
    obj_stock_brush(kBlackBrush, kBsSolid, 0);
    obj_stock_brush(kNullBrush, kBsNull, 0);
    obj_stock_pen(kWhitePen, 0, 0xFFFFFF);
    obj_stock_pen(kBlackPen, 0, 0);
    obj_stock_pen(kNullPen, kPsNull, 0);
    for (int i : {kOemFixedFont, kAnsiFixedFont, kAnsiVarFont, kSystemFont, kDeviceDefaultFont,
                  kSystemFixedFont}) {
        obj_stock_font(i);
    }
    obj_stock_palette(kDefaultPalette);
}

// Width and height end up in int16_t fields, so callers must keep both at 32767 or less;
// w16_CreateDIBitmap checks this itself, and w16_CreateBitmap starts from int16_t values.
uint16_t w16_bitmap_new(int32_t width, int32_t height, int32_t bits_per_pixel) {
    if (width <= 0 || height <= 0) return 0;
    GdiObject *o = nullptr;
    const uint16_t h = obj_new(kGdiBitmap, &o);
    if (h == 0) return 0;
    o->bitmap.width = static_cast<int16_t>(width);
    o->bitmap.height = static_cast<int16_t>(height);
    o->bitmap.planes = 1;
    o->bitmap.bits_per_pixel = static_cast<uint8_t>(bits_per_pixel);
    // One byte per pixel even for monochrome, with no row padding: pixel (x, y) is at y * width +
    // x. The product is formed in 64 bits.
    o->bitmap.pixels = static_cast<uint8_t *>(host_alloc(static_cast<uint64_t>(width) * height));
    return h;
}

uint16_t w16_GetStockObject(int16_t index) {
    // The cast turns a negative index into a large one (-1 becomes 65535), so the single upper
    // bound check rejects it too.
    const uint16_t i = static_cast<uint16_t>(index);
    if (i >= kStockCount || g_stock[i].kind == kGdiNone) return 0;
    return w16_stock(i);
}

uint16_t w16_CreatePen(int16_t style, int16_t width, uint32_t colour) {
    GdiObject *o = nullptr;
    const uint16_t h = obj_new(kGdiPen, &o);
    if (h == 0) return 0;
    o->pen.style = static_cast<uint16_t>(style);
    o->pen.width = width;
    o->pen.colour = colour;
    return h;
}

uint16_t w16_CreateSolidBrush(uint32_t colour) {
    GdiObject *o = nullptr;
    const uint16_t h = obj_new(kGdiBrush, &o);
    if (h == 0) return 0;
    o->brush.style = kBsSolid;
    o->brush.colour = colour;
    return h;
}

// Copies the pixels into the brush, so the brush does not depend on the bitmap afterwards and the
// bitmap can be deleted while the brush lives on.
uint16_t w16_CreatePatternBrush(uint16_t hbitmap) {
    const GdiObject *b = w16_obj_kind(hbitmap, kGdiBitmap);
    if (b == nullptr) return 0;
    GdiObject *o = nullptr;
    const uint16_t h = obj_new(kGdiBrush, &o);
    if (h == 0) return 0;
    o->brush.style = kBsPattern;
    o->brush.pattern_mono = b->bitmap.bits_per_pixel == 1 ? 1 : 0;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The modulo repeats a bitmap smaller than 8 x 8 and takes the top left corner of a
            // larger one: with width 4, column 6 reads column 2.
            o->brush.pattern[y * 8 + x] =
                b->bitmap.pixels[(y % b->bitmap.height) * b->bitmap.width + x % b->bitmap.width];
        }
    }
    return h;
}

uint16_t w16_CreateBitmap(int16_t width, int16_t height, uint16_t planes, uint16_t bits_per_pixel,
                          uint32_t bits) {
    // The product of two 16-bit values fits 32 bits, so a large pair cannot wrap round to 1 or 8.
    const uint32_t depth = uint32_t{planes} * bits_per_pixel;
    if (depth != 1 && depth != 8) {
        host_log("w16: CreateBitmap with a depth other than 1 or 8 refused");
        return 0;
    }
    if (width <= 0 || height <= 0) return 0;
    const uint16_t h = w16_bitmap_new(width, height, static_cast<int32_t>(depth));
    if (h == 0) return 0;
    // UINT32_MAX sets no limit of its own: gdi_bits_read cuts the count to the size of the bitmap.
    // With null bits the bitmap keeps its initial zero pixels.
    if (bits != 0) gdi_bits_read(*w16_obj(h), bits, UINT32_MAX);
    w16_obs_bitmap(1, h, 0, nullptr);
    return h;
}

uint16_t w16_CreateDIBitmap(uint16_t hdc, uint32_t header, uint32_t init, uint32_t init_bits,
                            uint32_t info, uint16_t usage) {
    // 1, 2. The header's fields.
    if (header == 0) return 0;
    const int32_t width = static_cast<int32_t>(mem_rd32(fp_add(header, 4)));
    const int32_t height = static_cast<int32_t>(mem_rd32(fp_add(header, 8)));
    const uint16_t planes = mem_rd16(fp_add(header, 12));
    const uint16_t bit_count = mem_rd16(fp_add(header, 14));
    const uint32_t compression = mem_rd32(fp_add(header, 16));
    // 3. Only 8-bit uncompressed DIBs with RGB colour tables are carried.
    constexpr uint32_t kCbmInit = 4;
    const bool with_init = (init & kCbmInit) != 0;
    // The limits on width and height make both fit the int16_t fields, and keep the negation of a
    // top-down height below in range. The colour table, the bits and the usage matter only when
    // initial bits are asked for.
    const bool carried = bit_count == 8 && compression == 0 && planes == 1 && width >= 1 &&
                         width <= 32767 && height >= -32767 && height <= 32767 && height != 0 &&
                         (!with_init || (info != 0 && init_bits != 0 && usage == 0));
    if (!carried) {
        vm_fault(FaultKind::NotEmulated, bit_count,
                 "CreateDIBitmap: only 8-bit BI_RGB DIBs with DIB_RGB_COLORS are supported");
    }
    // 4. The bitmap.
    const int32_t rows = height < 0 ? -height : height;
    const uint16_t h = w16_bitmap_new(width, rows, 8);
    if (h == 0) return 0;
    // 5. The initial bits, each through the colour table to a static colour.
    if (with_init) {
        const uint32_t clr_used = mem_rd32(fp_add(header, 32));
        // A count of 0 stands for the full table of an 8-bit DIB, and one above 256 is treated the
        // same way, which keeps k inside map.
        const uint32_t colours = clr_used >= 1 && clr_used <= 256 ? clr_used : 256;
        // The colour table follows the info header, whose first field is its own size, so a longer
        // header is skipped correctly.
        const uint32_t table = hp_add(info, static_cast<int32_t>(mem_rd32(info)));
        uint8_t map[256] = {};  // entries beyond the table map to slot 0
        for (uint32_t k = 0; k < colours; ++k) {
            const uint32_t quad = hp_add(table, static_cast<int32_t>(4 * k));
            const uint32_t blue = mem_rd8(quad);
            const uint32_t green = mem_rd8(hp_add(quad, 1));
            const uint32_t red = mem_rd8(hp_add(quad, 2));
            // The table stores blue, green, red, while the colour value has red in its low byte:
            // the bytes 00 80 FF become 0x0080FF.
            map[k] = w16_color_phys(nullptr, red | green << 8 | blue << 16);
        }
        GdiObject &b = *w16_obj(h);
        // DIB rows are padded to 4 bytes: width 5 gives a stride of 8. Only width bytes of each
        // row are read, since the bitmap's own rows have no padding.
        const uint32_t stride = (static_cast<uint32_t>(width) + 3) & ~3u;
        for (int32_t r = 0; r < rows; ++r) {
            // A positive height stores the rows bottom-up.
            const int32_t y = height > 0 ? rows - 1 - r : r;
            uint8_t *dst = b.bitmap.pixels + static_cast<size_t>(y) * width;
            // The raw indexes land directly in the bitmap row and are then replaced in place, so
            // no separate row buffer is needed.
            gdi_huge_read(hp_add(init_bits, static_cast<int32_t>(stride * r)), dst,
                          static_cast<uint32_t>(width));
            for (int32_t x = 0; x < width; ++x) dst[x] = map[dst[x]];
        }
    }
    // 6.
    w16_obs_bitmap(1, h, hdc, nullptr);
    return h;
}

int32_t w16_SetBitmapBits(uint16_t hbitmap, uint32_t count, uint32_t bits) {
    GdiObject *b = w16_obj_kind(hbitmap, kGdiBitmap);
    if (b == nullptr || bits == 0) return 0;
    // A count smaller than the bitmap changes only the leading bytes' pixels. The result is the
    // number of bytes used, at most 32768 * 32767, which fits int32_t.
    const int32_t n = static_cast<int32_t>(gdi_bits_read(*b, bits, count));
    w16_obs_bitmap(2, hbitmap, 0, nullptr);
    return n;
}

int32_t w16_GetBitmapBits(uint16_t hbitmap, int32_t count, uint32_t bits) {
    const GdiObject *b = w16_obj_kind(hbitmap, kGdiBitmap);
    if (count < 1 || bits == 0 || b == nullptr) return 0;
    return static_cast<int32_t>(gdi_bits_write(*b, bits, static_cast<uint32_t>(count)));
}

uint32_t w16_SetBitmapDimension(uint16_t hbitmap, int16_t x, int16_t y) {
    GdiObject *b = w16_obj_kind(hbitmap, kGdiBitmap);
    if (b == nullptr) return 0;
    // Read before the fields are overwritten, since the caller gets the old size back.
    const uint32_t previous = w16_GetBitmapDimension(hbitmap);
    b->bitmap.dim_x = x;
    b->bitmap.dim_y = y;
    return previous;
}

uint32_t w16_GetBitmapDimension(uint16_t hbitmap) {
    const GdiObject *b = w16_obj_kind(hbitmap, kGdiBitmap);
    if (b == nullptr) return 0;
    // x is the low word and y the high word, so 2 by 3 gives 0x00030002. Going through uint16_t
    // stops a negative x from spreading its sign into the y half.
    return static_cast<uint16_t>(b->bitmap.dim_x) | uint32_t{static_cast<uint16_t>(b->bitmap.dim_y)}
                                                        << 16;
}

uint16_t w16_CreateFontIndirect(uint32_t logfont) {
    W16LogFont lf;
    // W16LogFont has the emulated layout, so its 50 bytes are copied in one piece.
    mem_read_bytes(logfont, &lf, sizeof lf);
    GdiObject *o = nullptr;
    const uint16_t h = obj_new(kGdiFont, &o);
    if (h == 0) return 0;
    o->font.logfont = lf;
    // The face is matched once, here; the font keeps the row index rather than matching again at
    // each use.
    o->font.face = w16_font_match(lf);
    return h;
}

uint16_t w16_CreatePalette(uint32_t logpalette) {
    const uint16_t count = mem_rd16(fp_add(logpalette, 2));
    // The bound also protects the fixed entries array below and the 256-entry slot map. The
    // entries are read before a handle is taken, so a bad pointer costs no pool entry.
    if (count < 1 || count > 256) return 0;
    PaletteEntry entries[256];
    mem_read_bytes(fp_add(logpalette, 4), entries, count * 4u);
    GdiObject *o = nullptr;
    const uint16_t h = obj_new(kGdiPalette, &o);
    if (h == 0) return 0;
    o->palette.count = count;
    o->palette.entries = static_cast<PaletteEntry *>(host_alloc(count * sizeof(PaletteEntry)));
    std::memcpy(o->palette.entries, entries, count * sizeof(PaletteEntry));
    w16_obs_pal(OBS_PAL_CREATE, h, 0, count, 0, 0, 0);
    return h;
}

// Picks the DC field by the kind of the object and swaps the handle in, returning the old one so
// that the caller can restore it later. A result of 0 from a refused call leaves the DC unchanged.
uint16_t w16_SelectObject(uint16_t hdc, uint16_t handle) {
    DcRecord *dc = w16_dc(hdc);
    GdiObject *o = w16_obj(handle);
    if (dc == nullptr || o == nullptr) return 0;
    uint16_t *field = nullptr;
    switch (o->kind) {
        case kGdiPen:
            field = &dc->pen;
            break;
        case kGdiBrush:
            field = &dc->brush;
            break;
        case kGdiFont:
            field = &dc->font;
            break;
        case kGdiBitmap: {
            if (dc->kind != kDcMemory) return 0;
            // A bitmap can be in one memory DC at a time; selecting it again into the DC that
            // already holds it is allowed.
            if (o->bitmap.owner != 0 && o->bitmap.owner != hdc) return 0;
            // The old owner is cleared before the new one is set. When the same bitmap is selected
            // again, prev and o are one record, and the opposite order would leave it without an
            // owner.
            if (GdiObject *prev = w16_obj_kind(dc->bitmap, kGdiBitmap)) prev->bitmap.owner = 0;
            o->bitmap.owner = hdc;
            dc->bitmap_record = o;
            dc->bitmap_record_handle = handle;
            field = &dc->bitmap;
            break;
        }
        default:
            return 0;  // palettes go through SelectPalette
    }
    const uint16_t previous = *field;
    *field = handle;
    return previous;
}

uint16_t w16_SelectPalette(uint16_t hdc, uint16_t hpalette, int16_t) {
    DcRecord *dc = w16_dc(hdc);
    if (dc == nullptr || w16_obj_kind(hpalette, kGdiPalette) == nullptr) return 0;
    const uint16_t previous = dc->palette;
    // Only the handle is stored; this call changes neither the palette's slot map nor its realized
    // flag.
    dc->palette = hpalette;
    w16_obs_pal(OBS_PAL_SELECT, hpalette, 0, 0, hdc, 0, dc->window);
    return previous;
}

int16_t w16_DeleteObject(uint16_t handle) {
    GdiObject *o = w16_obj(handle);
    if (o == nullptr) return 0;
    // Stock objects report success but stay, because their records are part of g_stock and not
    // separate allocations.
    if (o->stock) return 1;
    constexpr const char *kSelected = "w16: DeleteObject of an object selected into a DC refused";
    if (w16_dc_uses(handle)) {
        host_log(kSelected);
        return 0;
    }
    // Called while the handle still resolves to its record, before the storage goes.
    if (o->kind == kGdiPalette) w16_palette_deleted(handle);
    if (o->kind == kGdiBitmap) {
        // Bitmaps have this second test, on the owner that w16_SelectObject maintains; freeing a
        // selected bitmap would leave the DC's bitmap_record dangling.
        if (o->bitmap.owner != 0) {
            host_log(kSelected);
            return 0;
        }
        w16_obs_bitmap(3, handle, 0, nullptr);
        // A memory DC whose default bitmap was deleted here must not delete
        // the handle again when it is freed: by then the pool may have given
        // it to another object. Default bitmaps are always 1 x 1 monochrome.
        if (o->bitmap.width == 1 && o->bitmap.height == 1 && o->bitmap.bits_per_pixel == 1) {
            for (DcRecord &d : w16_dc_records()) {
                if (d.used && d.default_bitmap == handle) d.default_bitmap = 0;
            }
        }
    }
    obj_free_storage(*o);
    host_free(o);
    g_gdi_objs[(handle - kGdiPoolBase) / 2] = nullptr;
    // Last, once the entry is null, because from here on the pool may hand out the same handle
    // again.
    hpool_free(&g_gdi_pool, handle);
    return 1;
}
