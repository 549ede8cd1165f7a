/*
 * Copies the game's sprite pieces, colours and font data into pmap_res, then paints map squares,
 * cities, units and labels with them. mw_res_load has to run before drawing, since a piece without
 * pixels is skipped. mw_key packs the look of a square into 32 bits and mw_render_key unpacks them
 * into the buffer g_win.square, which mw_square_clip copies to the surface before adding edges,
 * the city and the unit from mw_top_unit. Text and lines go through w16q_draw_on. The buffers in
 * g_win are shared, so drawing calls must not overlap.
 */
#include "present/map/pmap_win.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "present/map/pmap_game.h"
#include "present/map/pmap_state.h"

// The piece pointers in here point into g_win.block, so this object and that block are replaced or
// emptied together.
MwResources pmap_res;

namespace {

constexpr int32_t kTerrainOcean = 10;
constexpr int32_t kTerrainRiver = 11;
constexpr int32_t kTerrainGrassland = 2;
constexpr int32_t kLandTerrains = 12;  // terrain pieces exist for 0..11
constexpr int32_t kMapRowsM1 = kPmapRows - 1;
constexpr int32_t kRealLow = 100, kRealHigh = 150;  // layer rows of the improvements
constexpr int32_t kKnownColumn = 80, kUnitColumn = 160;
constexpr int32_t kVisibilityColumn = 50;  // index x x 50 + y
// One pixel of the unit layer holds both facts: 0x0B, for example, means units are present (0x08)
// and belong to nation 3.
constexpr uint8_t kUnitsPresent = 0x08, kNationBits = 0x07;
constexpr uint8_t kFlagSentried = 0x01, kFlagRoadWork = 0x02, kFlagFortifying = 0x04;
constexpr uint8_t kFlagFortified = 0x08, kFlagVeteran = 0x20, kFlagIrrigWork = 0x40;
constexpr uint8_t kFlagMineWork = 0x80;
constexpr int32_t kDomainAir = 1, kDomainSea = 2;
constexpr int32_t kStackVisit = 10;
constexpr int16_t kNeverShown = -32768;  // the value of a unit carried at sea
constexpr int32_t kShipWalkMax = 128;
constexpr int32_t kGreyMax = 4096;
constexpr int32_t kTransparent16 = 26;
constexpr uint8_t kOpaqueMarker = 255;
constexpr int32_t kEgaLetterNation1 = 11, kEgaLetter = 15, kEgaLabel = 14;
constexpr int32_t kEgaGreyDark = 8, kEgaGreyLight = 7;
constexpr int32_t kAscentShadow = 18;
// Far enough off the surface that measuring a text leaves no pixel behind.
constexpr int32_t kMeasureAt = -32000;

// The tile tables in the order they are read.
struct Table {
    uint32_t address;
    int32_t count;
};
// The order fixes the piece numbers, because mw_res_load counts on through the tables: sprites are
// 0 to 319, whole tiles 320 to 330, coast 331 to 366, and so on. The counts add up to 638, and
// ResKey::handle needs room for that many.
constexpr Table kTables[] = {
    {kPgMapSprites, 320},    {kPgWholeTileShapes, 11}, {kPgCoastShapes, 36},
    {kPgRiverShapes, 32},    {kPgTerrainShapes, 192},  {kPgGrasslandShield, 1},
    {kPgRoadRailShapes, 33}, {kPgUnexploredEdges, 4},  {kPgCitizenShapes, 9},
};

#pragma pack(push, 1)
// Everything that decides whether the copied resources are still current. It is compared with
// memcmp, so it is packed: padding bytes could otherwise differ between equal keys. Pixels are not
// part of it, just the handles and sizes of their blocks.
struct ResKey {
    uint16_t handle[kMwPieces];
    uint32_t size[kMwPieces];
    uint8_t transparent, is16, mono;
    uint8_t light[8], dark[8], ega[16], ega_near[16];
    uint16_t font;
    uint16_t dc_palette;
    // The m_ fields hold colours after matching against dc_palette, so a changed palette makes the
    // key differ even when the indices stay the same.
    uint8_t m_static0;
    uint8_t m_ega[16];
    uint8_t m_black, m_white, m_grey;
    uint16_t font_height, font_ascent;
};
#pragma pack(pop)

// State kept between calls: the last loaded key, the memory the pieces point into, and work
// buffers that each use overwrites.
struct WinModule {
    ResKey loaded{};
    int32_t has_loaded = 0;
    HostPtr<uint8_t[]> block;
    uint8_t square[kMwTilePixels] = {};
    uint8_t grey[kGreyMax] = {};
    uint8_t scratch[1] = {};
};
WinModule g_win;

// Corrects by one map width at most, which is enough for a neighbour one step away; x further out
// than that stays outside the map.
int32_t wrap_x(int32_t x) {
    if (x < 0) return x + kPmapColumns;
    if (x >= kPmapColumns) return x - kPmapColumns;
    return x;
}
bool row_in(int32_t y) {
    return y >= 0 && y < kPmapRows;
}
int32_t px_at(PmapSource *s, int32_t x, int32_t y) {
    return s->px(s, x, y);
}
// The map pixel is not the terrain number itself but an index into s->terrain, which translates
// it.
int32_t terrain_at(PmapSource *s, int32_t x, int32_t y) {
    return s->terrain[px_at(s, x, y)];
}
// The cast to int16_t restores the sign: bytes FF FF give -1, not 65535.
int16_t le16(const uint8_t *p) {
    return static_cast<int16_t>(p[0] | p[1] << 8);
}
// Returns -1 for a type outside the table. That equals neither the air nor the sea domain, so
// callers can compare without checking the type first.
int32_t domain_of(PmapSource *s, int32_t type) {
    if (type < 0 || type >= kPgUnitTypeCount) return -1;
    return le16(s->unit_types + type * kPgUnitTypeSize + 2);
}
// Has no range check of its own; mw_best_defender calls it after sorting out types above 27.
int32_t defence_of(PmapSource *s, int32_t type) {
    return le16(s->unit_types + type * kPgUnitTypeSize + 10);
}
bool is_ship(PmapSource *s, int32_t type) {
    return type <= 27 && domain_of(s, type) == kDomainSea;
}

// ---- Putting pieces into the 32 x 32 square buffer --------------------------------------

void copy_piece(uint8_t *buf, const MwPiece &p) {
    if (p.pixels == nullptr) return;
    if (p.width == kMwTile && p.height == kMwTile) {
        std::memcpy(buf, p.pixels, kMwTilePixels);
        return;
    }
    const int32_t w = std::min<int32_t>(p.width, kMwTile), h = std::min<int32_t>(p.height, kMwTile);
    for (int32_t r = 0; r < h; ++r) std::memcpy(buf + r * kMwTile, p.pixels + r * p.width, w);
}

// Cuts the piece at the right and bottom edge of the square only; ox and oy must not be negative.
void overlay_key(uint8_t *buf, const MwPiece &p, int32_t ox, int32_t oy, uint8_t key) {
    const int32_t h = std::min<int32_t>(p.height, kMwTile - oy);
    const int32_t w = std::min<int32_t>(p.width, kMwTile - ox);
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c) {
            const uint8_t v = p.pixels[r * p.width + c];
            if (v != key) buf[(oy + r) * kMwTile + ox + c] = v;
        }
}

void overlay(uint8_t *buf, int32_t piece, int32_t ox = 0, int32_t oy = 0) {
    const MwPiece &p = pmap_res.piece[piece];
    if (p.pixels == nullptr) return;
    uint8_t key = pmap_res.transparent;
    // A key of 0 means the piece names its own transparent colour in its top left pixel. The tests
    // on height and width keep that pixel from being read when the piece is empty.
    if (key == 0) {
        if (p.height == 0) {
            key = 0;
        } else if (p.width == 0) {
            return;
        } else {
            key = p.pixels[0];
        }
    }
    overlay_key(buf, p, ox, oy, key);
}

// ---- Drawing on a surface ------------------------------------------------------------------

// The clip rectangle cut to the surface.
W16Rect cut(const DrawSurface *s, W16Rect c) {
    W16Rect r;
    r.left = static_cast<int16_t>(std::max<int32_t>(c.left, 0));
    r.top = static_cast<int16_t>(std::max<int32_t>(c.top, 0));
    r.right = static_cast<int16_t>(std::min<int32_t>(c.right, s->width));
    r.bottom = static_cast<int16_t>(std::min<int32_t>(c.bottom, s->height));
    return r;
}

// The map transparency rule: pixels equal to the key are skipped.
uint8_t map_key(const MwPiece &p) {
    uint8_t key = pmap_res.transparent;
    // In 16-colour mode the key becomes 26, except that a marker of 255 is kept. This comes before
    // the test for 0, so a key of 0 in that mode also turns into 26 and the first pixel is not
    // consulted.
    if (key != kOpaqueMarker && pmap_res.is16) key = kTransparent16;
    if (key == 0) key = p.pixels != nullptr && p.width > 0 && p.height > 0 ? p.pixels[0] : 0;
    return key;
}

// Tests each target row and column against the clip, so x and y may be negative or beyond the
// surface. Pixels are expected without gaps, w bytes to a row.
void blit_pixels(const uint8_t *px, int32_t w, int32_t h, uint8_t key, const DrawSurface *s,
                 int32_t x, int32_t y, W16Rect clip) {
    const W16Rect c = cut(s, clip);
    for (int32_t r = 0; r < h; ++r) {
        const int32_t ty = y + r;
        if (ty < c.top || ty >= c.bottom) continue;
        uint8_t *row = s->pixels + static_cast<int64_t>(ty) * s->stride;
        for (int32_t k = 0; k < w; ++k) {
            const int32_t tx = x + k;
            const uint8_t v = px[r * w + k];
            if (v != key && tx >= c.left && tx < c.right) row[tx] = v;
        }
    }
}

void blit(int32_t piece, const DrawSurface *s, int32_t x, int32_t y, W16Rect clip) {
    const MwPiece &p = pmap_res.piece[piece];
    if (p.pixels == nullptr) return;
    blit_pixels(p.pixels, p.width, p.height, map_key(p), s, x, y, clip);
}

// The right and bottom edges are exclusive: x0 = 3 and x1 = 29 fill 26 columns.
void fill(const DrawSurface *s, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour,
          W16Rect clip) {
    const W16Rect c = cut(s, clip);
    x0 = std::max<int32_t>(x0, c.left);
    y0 = std::max<int32_t>(y0, c.top);
    x1 = std::min<int32_t>(x1, c.right);
    y1 = std::min<int32_t>(y1, c.bottom);
    for (int32_t y = y0; y < y1; ++y)
        if (x0 < x1)
            std::memset(s->pixels + static_cast<int64_t>(y) * s->stride + x0, colour,
                        static_cast<size_t>(x1 - x0));
}

void frame(const DrawSurface *s, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour,
           W16Rect clip) {
    // Without this test an empty rectangle would still get a line, because each side is one pixel
    // thick. unit_at relies on it for a blank sprite, whose box from sprite_box is all zeros.
    if (x0 >= x1 || y0 >= y1) return;
    fill(s, x0, y0, x1, y0 + 1, colour, clip);
    fill(s, x0, y1 - 1, x1, y1, colour, clip);
    fill(s, x0, y0, x0 + 1, y1, colour, clip);
    fill(s, x1 - 1, y0, x1, y1, colour, clip);
}

void line(const DrawSurface *s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour,
          W16Rect clip) {
    DrawReplay q;
    q.op = kReplayLine;
    q.clip = cut(s, clip);
    // Leaves before the call when nothing can be visible.
    if (q.clip.left >= q.clip.right || q.clip.top >= q.clip.bottom) return;
    q.x1 = x1;
    q.y1 = y1;
    q.x2 = x2;
    q.y2 = y2;
    q.colour = colour;
    q.line_width = 2;
    w16q_draw_on(s, &q);
}

// Draws a text with the map's font; the reported width, -1 when refused.
int32_t text(const DrawSurface *s, const char *t, int32_t x, int32_t y, uint8_t colour,
             W16Rect clip) {
    // An empty clip gives width 0 and is not counted as a failure, unlike a refused call below,
    // which raises bad_read and gives -1.
    if (clip.left >= clip.right || clip.top >= clip.bottom) return 0;
    DrawReplay q;
    q.op = kReplayTextOut;
    q.clip = clip;
    q.x1 = x;
    q.y1 = y;
    q.colour = colour;
    q.font = pmap_res.font;
    q.text = t;
    q.length = static_cast<int32_t>(std::strlen(t));
    if (w16q_draw_on(s, &q) < 0) {
        ++pmap_g.n.bad_read;
        return -1;
    }
    return q.result;
}

void shadowed(const DrawSurface *s, const char *t, int32_t x, int32_t y, int32_t ega,
              W16Rect clip) {
    // The shadow goes first so that the letter covers it. It is always one pixel lower, but moves
    // one pixel right only when the font's ascent is at least 18. A monochrome display gets no
    // shadow.
    if (!pmap_res.mono)
        text(s, t, pmap_res.font_ascent >= kAscentShadow ? x + 1 : x, y + 1,
             pmap_res.cmap[pmap_res.ega[0]], clip);
    // cmap is filled at index 0 and at the indices listed in ega and dark, so the colour number
    // has to pass through ega first; the mask keeps it within 16 entries.
    text(s, t, x, y, pmap_res.cmap[pmap_res.ega[ega & 15]], clip);
}

// The smallest rectangle holding a sprite's pixels that differ from the key.
void sprite_box(const MwPiece &p, int32_t *x0, int32_t *y0, int32_t *x1, int32_t *y1) {
    *x0 = *y0 = *x1 = *y1 = 0;
    if (p.pixels == nullptr) return;
    uint8_t key = pmap_res.transparent;
    if (key == 0 && p.width > 0 && p.height > 0) key = p.pixels[0];
    // Starts with an inside-out box (left at the width, right at 0) that each visible pixel
    // widens. If none is found it stays inside out, and the zeros set at the start are what the
    // caller gets.
    int32_t l = p.width, t = p.height, r = 0, b = 0;
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x)
            if (p.pixels[y * p.width + x] != key) {
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x + 1);
                b = std::max(b, y + 1);
            }
    if (r > l && b > t) {
        *x0 = l;
        *y0 = t;
        *x1 = r;
        *y1 = b;
    }
}

// Draws one unit (the stack mark on or off).
void unit_at(PmapSource *s, int32_t nation, int32_t slot, const DrawSurface *surface, int32_t px,
             int32_t py, W16Rect clip, int32_t stack) {
    const uint8_t *u = s->unit(s, nation, slot);
    // Read as signed, so a type byte of 0x80 or more becomes negative and the slot draws nothing.
    const int32_t type = static_cast<int8_t>(u[kPgUnitType]);
    const int32_t piece = kMwUnitBase + kMwUnitsPerNation * nation + type;
    if (type < 0 || piece >= kMwWhole) return;
    const MwPiece &p = pmap_res.piece[piece];
    const uint8_t flags = u[kPgUnitFlags];
    // The stack mark is the same sprite two pixels right and down. It has to be drawn before the
    // unit itself so that just its edge shows.
    if (stack && u[kPgUnitNext] != kPgNone) blit(piece, surface, px + 2, py + 2, clip);
    // A sentried unit is drawn from a copy whose two nation colours are turned grey, because the
    // loaded piece is shared by the other units of that type. Dark is replaced before light, and
    // the second pass also sees pixels the first has changed.
    if (flags & kFlagSentried) {
        const int32_t n = p.width * p.height;
        if (p.pixels != nullptr && n <= kGreyMax) {
            uint8_t *g = g_win.grey;
            std::memcpy(g, p.pixels, static_cast<size_t>(n));
            const uint8_t dark = pmap_res.dark[nation & 7], light = pmap_res.light[nation & 7];
            for (int32_t i = 0; i < n; ++i)
                if (g[i] == dark) g[i] = pmap_res.ega_near[kEgaGreyDark];
            for (int32_t i = 0; i < n; ++i)
                if (g[i] == light) g[i] = pmap_res.ega_near[kEgaGreyLight];
            // The key is worked out from the recoloured copy: when the top left pixel names the
            // transparent colour, it may have been recoloured too and must still match.
            MwPiece copy{p.width, p.height, g};
            blit_pixels(g, p.width, p.height, map_key(copy), surface, px, py, clip);
        }
    } else {
        blit(piece, surface, px, py, clip);
    }
    int32_t bx0, by0, bx1, by1;
    sprite_box(p, &bx0, &by0, &bx1, &by1);
    const int32_t letter = nation == 1 ? kEgaLetterNation1 : kEgaLetter;
    // A fortified unit gets the walls picture, which takes precedence over the letter for one
    // still fortifying.
    if (flags & kFlagFortified) {
        blit(kMwWalls, surface, px, py, clip);
    } else if (flags & kFlagFortifying) {
        shadowed(surface, "F", px + 8, py + 14, letter, clip);
    }
    if (nation == s->human && u[kPgUnitGotoX] != kPgNone)
        shadowed(surface, "G", px + 8, py + 14, letter, clip);
    if ((flags & (kFlagMineWork | kFlagIrrigWork | kFlagRoadWork)) &&
        !(type <= 27 && domain_of(s, type) == kDomainAir)) {
        const char *w = "R";
        if (flags & kFlagMineWork) {
            w = (flags & kFlagRoadWork) ? "P" : ((flags & kFlagIrrigWork) ? "F" : "M");
        } else if (flags & kFlagIrrigWork) {
            w = type == 0 ? "I" : "?";
        }
        shadowed(surface, w, px + 8, py + 14, letter, clip);
        frame(surface, px + bx0, py + by0, px + bx1, py + by1, pmap_res.grey, clip);
    }
}

// Needs no surface: the call just asks which palette entry stands for the colour, packed with red
// in the low byte.
uint8_t match(uint16_t palette, uint32_t rgb) {
    DrawReplay q;
    q.op = kReplayColour;
    q.palette = palette;
    q.lookup = rgb;
    w16q_draw_on(nullptr, &q);
    return static_cast<uint8_t>(q.result);
}

}  // namespace

// ---- Resources -----------------------------------------------------------------------------

uint32_t color_rgb(uint8_t index, uint32_t god, int *ok) {
    uint32_t address;
    if (index <= 9) {
        address = kPgStaticColours + 4u * index;
    } else if (index >= 246) {
        address = kPgStaticColours + 4u * (index - 236u);
    } else {
        if (index == 10 || god == 0) return 0;
        address = god + 4 + 4u * (index - 10u);
    }
    uint8_t e[3] = {};
    if (w16q_read(address, e, 3) < 3) {
        *ok = 0;
        return 0;
    }
    return e[0] | e[1] << 8 | e[2] << 16;
}

// Returns 1 when the pieces were copied anew and 0 when the key still matches. It first gathers a
// complete ResKey, and touches pmap_res only after comparing it with the last one.
int32_t mw_res_load() {
    ResKey k{};
    int all = 1;
    // Each reader clears the common flag on failure and carries on, so any number of failed scalar
    // reads counts as one bad_read at the end.
    auto rd8 = [&](uint32_t a) {
        int ok = 0;
        const uint8_t v = w16q_rd8(a, &ok);
        if (!ok) all = 0;
        return v;
    };
    auto rd16 = [&](uint32_t a) {
        int ok = 0;
        const uint16_t v = w16q_rd16(a, &ok);
        if (!ok) all = 0;
        return v;
    };
    int32_t i = 0;
    for (const Table &t : kTables)
        for (int32_t j = 0; j < t.count; ++j, ++i) {
            k.handle[i] = rd16(t.address + 2u * static_cast<uint32_t>(j));
            // An empty table entry is normal: it keeps size 0 and is not counted as a bad read.
            if (k.handle[i] == 0) continue;
            uint32_t base = 0, size = 0;
            if (w16q_block(k.handle[i], &base, &size)) {
                k.size[i] = size;
            } else {
                ++pmap_g.n.bad_read;
            }
        }
    k.transparent = rd8(kPgShapeTransparent);
    k.is16 = rd16(kPgIs16Colour) == 1 ? 1 : 0;
    k.mono = rd16(kPgMonochrome) != 0 ? 1 : 0;
    for (int32_t j = 0; j < 8; ++j) k.light[j] = rd8(kPgLightColours + j);
    for (int32_t j = 0; j < 8; ++j) k.dark[j] = rd8(kPgDarkColours + j);
    for (int32_t j = 0; j < 16; ++j) k.ega[j] = rd8(kPgEgaToSystem + j);
    for (int32_t j = 0; j < 16; ++j) k.ega_near[j] = rd8(kPgEgaNearest + j);
    k.font = rd16(kPgFonts + 2 * kPgMapFont);
    uint32_t god = 0, god_size = 0;
    const uint16_t god_handle = rd16(kPgGodPalette);
    // With god at 0, color_rgb returns 0 for the middle indices instead of reading from a wrong
    // address.
    if (god_handle == 0 || !w16q_block(god_handle, &god, &god_size)) god = 0;
    DcInfo dc;
    if (w16q_dc(rd16(kPgMapOffscreenDc), &dc)) k.dc_palette = dc.palette;
    uint8_t s0[3] = {};
    if (w16q_read(kPgStaticColours, s0, 3) < 3) all = 0;
    k.m_static0 = match(k.dc_palette, s0[0] | s0[1] << 8 | s0[2] << 16);
    for (int32_t j = 0; j < 16; ++j)
        k.m_ega[j] = match(k.dc_palette, color_rgb(k.ega[j], god, &all));
    uint8_t m_dark[8];
    for (int32_t j = 0; j < 8; ++j)
        m_dark[j] = match(k.dc_palette, color_rgb(k.dark[j], god, &all));
    k.m_black = match(k.dc_palette, 0x000000);
    k.m_white = match(k.dc_palette, 0xFFFFFF);
    k.m_grey = match(k.dc_palette, 0x808080);
    FontInfo fi;
    if (k.font != 0 && w16q_font(k.font, &fi)) {
        k.font_height = fi.height;
        k.font_ascent = fi.ascent;
    }
    if (!all) ++pmap_g.n.bad_read;
    if (g_win.has_loaded && std::memcmp(&k, &g_win.loaded, sizeof k) == 0) {
        // m_dark is not part of ResKey, so it can change while the key matches. It is written on
        // this path as well, or cmap would keep the old dark colours.
        for (int32_t j = 0; j < 8; ++j) pmap_res.cmap[k.dark[j]] = m_dark[j];
        return 0;
    }
    g_win.loaded = k;
    g_win.has_loaded = 1;
    // Frees the old block and then clears the pieces that pointed into it, before any new ones are
    // entered.
    g_win.block.reset();
    pmap_res = MwResources{};
    // Starts at 1 so that the allocation is never of zero length, even when no piece has a block.
    uint64_t total = 1;
    for (uint32_t s : k.size) total += s;
    g_win.block = host_new_array<uint8_t>(total);
    uint64_t at = 0;
    for (int32_t j = 0; j < kMwPieces; ++j) {
        if (k.handle[j] == 0) continue;
        uint32_t base = 0, size = 0;
        // The size must equal the one summed into total; a block that has changed size since then
        // is skipped, which keeps the copies inside the allocation. The 4 bytes are the width and
        // height in front of the pixels.
        if (!w16q_block(k.handle[j], &base, &size) || size < 4 || size != k.size[j]) continue;
        uint8_t *to = g_win.block.get() + at;
        if (w16q_read(base, to, static_cast<int32_t>(size)) < static_cast<int32_t>(size)) continue;
        at += size;
        const int32_t w = to[0] | to[1] << 8, h = to[2] | to[3] << 8;
        // Width and height must be non-negative as signed 16-bit values, and their product plus
        // the head must fit the block: 32 x 32 needs 1028 bytes. A piece that fails keeps null
        // pixels, so the drawing functions pass over it.
        if ((to[1] & 0x80) || (to[3] & 0x80) || static_cast<int64_t>(w) * h + 4 > size) {
            ++pmap_g.n.bad_read;
            continue;
        }
        pmap_res.piece[j] = MwPiece{static_cast<uint16_t>(w), static_cast<uint16_t>(h), to + 4};
    }
    pmap_res.transparent = k.transparent;
    pmap_res.is16 = k.is16;
    pmap_res.mono = k.mono;
    std::memcpy(pmap_res.light, k.light, 8);
    std::memcpy(pmap_res.dark, k.dark, 8);
    std::memcpy(pmap_res.ega, k.ega, 16);
    std::memcpy(pmap_res.ega_near, k.ega_near, 16);
    pmap_res.font = k.font;
    pmap_res.font_height = k.font_height;
    pmap_res.font_ascent = k.font_ascent;
    // The order matters where indices coincide: an ega entry replaces index 0, and a dark entry
    // replaces both. The short path above relies on dark being last.
    pmap_res.cmap[0] = k.m_static0;
    for (int32_t j = 0; j < 16; ++j) pmap_res.cmap[k.ega[j]] = k.m_ega[j];
    for (int32_t j = 0; j < 8; ++j) pmap_res.cmap[k.dark[j]] = m_dark[j];
    pmap_res.black = k.m_black;
    pmap_res.white = k.m_white;
    pmap_res.grey = k.m_grey;
    pmap_res.valid = 1;
    ++pmap_g.n.world_res;
    return 1;
}

// Clearing has_loaded makes the next mw_res_load copy everything again, whatever its key.
void mw_res_free() {
    g_win.block.reset();
    g_win.has_loaded = 0;
    g_win.loaded = ResKey{};
    pmap_res = MwResources{};
}

// ---- Layer readers and patterns --------------------------------------------------------------

int32_t mw_terrain(PmapSource *s, int32_t x, int32_t y) {
    return terrain_at(s, x, y);
}
// Adds two layer pixels into one set of bits: the pixel at y + 100 supplies the low four and the
// one at y + 150, times 16, the higher ones. mw_real does the same 80 columns further left.
int32_t mw_known(PmapSource *s, int32_t x, int32_t y) {
    return px_at(s, x + kKnownColumn, y + kRealLow) +
           16 * px_at(s, x + kKnownColumn, y + kRealHigh);
}
int32_t mw_real(PmapSource *s, int32_t x, int32_t y) {
    return px_at(s, x, y + kRealLow) + 16 * px_at(s, x, y + kRealHigh);
}
// Picks one square in each 4 x 4 block by comparing its number 0 to 15 with a value from the block
// position and the seed. With seed 0, the block at x 0 to 3 and y 4 to 7 gives 11, which is 4 x 2
// + 3, so the square is x 2, y 7. The two outer rows at top and bottom are left out.
int32_t mw_special(PmapSource *s, int32_t x, int32_t y) {
    if (y < 2 || y > kMapRowsM1 - 2) return 0;
    const uint16_t v = static_cast<uint16_t>(13 * (x / 4) + 11 * (y / 4) + s->seed);
    return 4 * (x % 4) + (y % 4) == v % 16 ? 1 : 0;
}
int32_t mw_hut(PmapSource *s, int32_t terrain, int32_t x, int32_t y) {
    if (terrain == kTerrainOcean) return 0;
    const uint8_t vis = s->vis(s, x * kVisibilityColumn + y);
    if (y < 2 || y > kMapRowsM1 - 2 || (vis & 1)) return 0;
    // Works like mw_special, but with remainder 32, so a block whose value is 16 or more has no
    // hut. With seed 0 the same block gives 11 + 8 = 19 and stays empty.
    const uint16_t v = static_cast<uint16_t>(13 * (x / 4) + 11 * (y / 4) + s->seed + 8);
    if (4 * (x % 4) + (y % 4) != v % 32) return 0;
    return (mw_real(s, x, y) & kPgImpCity) ? 0 : 1;
}

// Bits from high to low: 23 to 30 terrain form, 22 pollution, 21 road, 20 rail, 4 to 19 neighbour
// pairs or coast, 3 mine, 2 special, 1 hut, 0 fortress. mw_render_key reads these same positions,
// so both must change together.
uint32_t mw_key(PmapSource *s, int32_t x, int32_t y) {
    const int32_t t = mw_terrain(s, x, y);
    const int32_t lo = px_at(s, x + kKnownColumn, y + kRealLow);
    const int32_t f = lo + 16 * px_at(s, x + kKnownColumn, y + kRealHigh);
    const bool irrigated = (f & kPgImpIrrigation) && !(f & kPgImpCity) && s->draw_mode == 0;
    uint32_t m = 0, v = 0;
    if (t == kTerrainOcean) {
        uint32_t r = 0;
        for (int32_t d = 1; d <= 8; ++d) {
            // Shifting before each test leaves direction d in bit d - 1. Land in directions 3, 4
            // and 5 alone gives 0x1C, one of the six patterns with a ready-made tile. Rows beyond
            // the map count as no land.
            r >>= 1;
            const int32_t ny = y + s->dir_y[d];
            if (row_in(ny) && terrain_at(s, wrap_x(x + s->dir_x[d]), ny) != kTerrainOcean)
                r |= 0x80;
        }
        uint32_t u = 8;
        switch (r) {
            case 0x1C:
                u = 9;
                break;
            case 0xC1:
                u = 10;
                break;
            case 0x07:
                u = 11;
                break;
            case 0x70:
                u = 12;
                break;
            case 0x8F:
                u = 13;
                break;
            case 0xF8:
                u = 14;
                break;
            default:
                // Rotates the eight bits by two and repeats bit 6 at the top, so that each corner
                // finds its three neighbours in a row: directions 7, 8, 1, then 1, 2, 3, then 3,
                // 4, 5, then 5, 6, 7.
                v = (r >> 6) + 4 * (r & 0x7F);
        }
        auto mouth = [&](int32_t d) {
            return terrain_at(s, wrap_x(x + s->dir_x[d]), y + s->dir_y[d]) == kTerrainRiver ? 1u
                                                                                            : 0u;
        };
        // u is at least 8, which puts a 1 in bit 30 of the finished key and marks ocean. The four
        // river mouths land in bits 26 down to 23.
        m = 16 * u + 8 * mouth(1) + 4 * mouth(3) + 2 * mouth(5) + mouth(7);
    } else if (t == kTerrainRiver) {
        uint32_t sb = 0;
        for (int32_t d = 1; d <= 7; d += 2) {
            sb >>= 1;
            const int32_t n = terrain_at(s, x + s->dir_x[d], y + s->dir_y[d]);
            if (n == kTerrainOcean || n == kTerrainRiver) sb |= 8;
        }
        // The 32 becomes bit 28 and marks a river. The four neighbour bits and the layer bit
        // together form a number from 0 to 31 that selects the river piece.
        m = sb + 16 * ((px_at(s, x, y + kRealHigh) >> 3) & 1) + 32 + (irrigated ? 64 : 0);
    } else {
        uint32_t sb = 0;
        for (int32_t d = 1, bit = 1; d <= 7; d += 2, bit <<= 1) {
            const int32_t ny = y + s->dir_y[d];
            if (row_in(ny) && terrain_at(s, wrap_x(x + s->dir_x[d]), ny) == t) sb |= bit;
        }
        m = 2 * sb + (irrigated ? 64 : 0);
        // True when x + y leaves 0 or 3 on division by 4, which spreads the shield in a diagonal
        // pattern over grassland.
        if (t == kTerrainGrassland && ((-(x + y)) & 2) == 0) m |= 1;
    }
    uint32_t c = 8 * m + ((f & kPgImpPollution) ? 4 : 0);
    // A road makes eight multiplications by 4, one pair of bits per direction; without one, the
    // same 16 bits take the coast value v. Either way the parts above move up equally.
    if (lo & kPgImpRoad) {
        c += (f & kPgImpRail) ? 3 : 2;
        for (int32_t d = 1; d <= 8; ++d) {
            const int32_t nx = x + s->dir_x[d] + kKnownColumn, ny = y + s->dir_y[d];
            const int32_t nb = px_at(s, nx, ny + kRealLow) + 16 * px_at(s, nx, ny + kRealHigh);
            c *= 4;
            // A pair is 0 for no link, 2 for road and 3 for rail. Rail needs rail or a city on
            // both squares, and the neighbour must have the road bit in either case.
            if (nb & kPgImpRoad)
                c += ((f & (kPgImpCity | kPgImpRail)) && (nb & (kPgImpCity | kPgImpRail))) ? 3 : 2;
        }
    } else {
        c = 65536 * c + v;
    }
    c *= 16;
    if ((lo & kPgImpMine) && s->draw_mode == 0) c += 8;
    if (mw_special(s, x, y)) c += 4;
    if (t != kTerrainOcean) {
        const uint8_t vis = s->vis(s, x * kVisibilityColumn + y);
        if (y >= 2 && y <= kMapRowsM1 - 2 && !(vis & 1)) {
            const uint16_t hv = static_cast<uint16_t>(13 * (x / 4) + 11 * (y / 4) + s->seed + 8);
            // Repeats the test of mw_hut, reading the city bit from the low layer alone.
            if (4 * (x % 4) + (y % 4) == hv % 32 && !(px_at(s, x, y + kRealLow) & kPgImpCity))
                c += 2;
        }
    }
    if (f & kPgImpFortress) c += 1;
    return c;
}

// The terrain number is not in the key for land, so t must be the terrain of the same square the
// key was made from.
void mw_render_key(uint32_t k, int32_t t, uint8_t *buf) {
    std::memset(buf, 0, kMwTilePixels);
    // Has to be tested before bit 28, because for ocean bits 27 to 29 hold the coast case. Cases 1
    // to 6 are complete tiles and 0 is put together from four 16 x 16 corners.
    if (k & (1u << 30)) {
        const uint32_t c = (k >> 27) & 7;
        if (c >= 1 && c <= 6) {
            copy_piece(buf, pmap_res.piece[kMwWhole + c]);
        } else if (c == 0) {
            overlay(buf, kMwCoast + 4 * ((k >> 4) & 7), 0, 0);
            // The corner fields are 3 bits wide but only 2 apart, since adjoining corners share a
            // neighbour.
            overlay(buf, kMwCoast + 1 + 4 * ((k >> 6) & 7), 16, 0);
            overlay(buf, kMwCoast + 2 + 4 * ((k >> 8) & 7), 16, 16);
            overlay(buf, kMwCoast + 3 + 4 * ((k >> 10) & 7), 0, 16);
        }
        // Pieces 363 to 366 are the last four of the coast table, one for each river mouth.
        for (int32_t b = 26, p = 363; b >= 23; --b, ++p)
            if (k & (1u << b)) overlay(buf, p);
    } else if (k & (1u << 28)) {
        copy_piece(buf, pmap_res.piece[kMwWhole + 8]);
        if (k & (1u << 29)) overlay(buf, kMwIrrigation);
        overlay(buf, kMwRiver + static_cast<int32_t>((k >> 23) & 31));
    } else {
        // Only the terrains with pictures have a base; the marks go on regardless.
        if (t >= 0 && t < kLandTerrains)
            copy_piece(buf,
                       pmap_res.piece[kMwTerrain + 16 * t + static_cast<int32_t>((k >> 24) & 15)]);
        if (k & (1u << 29)) overlay(buf, kMwIrrigation);
        if (k & (1u << 23)) {
            // The shield takes its own first pixel as transparent, whatever the common key says.
            const MwPiece &p = pmap_res.piece[kMwShield];
            if (p.pixels != nullptr && p.width > 0 && p.height > 0)
                overlay_key(buf, p, 8, 8, p.pixels[0]);
        }
    }
    if (k & (1u << 22)) overlay(buf, kMwPollution);
    // Bits 4 to 19 may be read as road pairs only when this bit is set; otherwise they can hold
    // coast data. Direction 3, for example, has its link in bit 15 and the rail choice in bit 14.
    if (k & (1u << 21)) {
        bool drawn = false;
        for (int32_t d = 1; d <= 8; ++d) {
            if (!(k & (1u << (21 - 2 * d)))) continue;
            overlay(buf, ((k & (1u << (20 - 2 * d))) ? kMwRoad + 16 : kMwRoad) + d - 1);
            drawn = true;
        }
        // A road that links to nothing would be invisible, so it gets a 4 x 4 dot in the middle of
        // the square.
        if (!drawn) {
            const uint8_t dot = (k & (1u << 20)) ? 0 : 6;
            for (int32_t r = 14; r < 18; ++r) std::memset(buf + r * kMwTile + 14, dot, 4);
        }
    }
    if (k & 8) overlay(buf, kMwMine);
    // The limit of 319 is the last piece of the sprite table, so a high terrain number cannot run
    // on into the whole tiles.
    if ((k & 4) && t >= 0 && t + kMwSpecialBase <= 319) overlay(buf, kMwSpecialBase + t);
    if (k & 2) overlay(buf, kMwVillage);
    if (k & 1) overlay(buf, kMwFortress);
}

// ---- Cities and units -------------------------------------------------------------------------

int32_t mw_city_at(PmapSource *s, int32_t x, int32_t y) {
    for (int32_t i = 0; i < kPgCityCount; ++i) {
        const uint8_t *c = s->city(s, i);
        if (c[kPgCityStatus] != kPgNone && c[kPgCityX] == x && c[kPgCityY] == y) return i;
    }
    return -1;
}

// The layer pixel is checked first, which avoids the search on empty squares and tells which
// nation's slots to look through. The first matching slot is returned, and *nation becomes -1 when
// there is none.
int32_t mw_unit_at(PmapSource *s, int32_t x, int32_t y, int32_t *nation) {
    const int32_t b = px_at(s, x + kUnitColumn, y);
    if (b & kUnitsPresent) {
        const int32_t n = b & kNationBits;
        for (int32_t i = 0; i < kPgUnitsPerNation; ++i) {
            const uint8_t *u = s->unit(s, n, i);
            if (u[kPgUnitType] != kPgNone && u[kPgUnitX] == x && u[kPgUnitY] == y) {
                if (nation != nullptr) *nation = n;
                return i;
            }
        }
    }
    if (nation != nullptr) *nation = -1;
    return -1;
}

// Follows the next links from slot i, which the caller must know to be in use, and returns the
// slot with the highest value. Ties go to the one met first. If no unit scores 0 or more, i itself
// is returned.
int32_t mw_best_defender(PmapSource *s, int32_t n, int32_t i) {
    const uint8_t *first = s->unit(s, n, i);
    if (first[kPgUnitNext] == kPgNone) return i;
    int32_t best = -1;
    int32_t best_value = -1;
    int32_t at = i;
    // Looks at ten units at most, which also ends a chain that never comes back to i.
    for (int32_t visited = 0; visited < kStackVisit; ++visited) {
        const uint8_t *u = s->unit(s, n, at);
        const int32_t type = u[kPgUnitType];
        const int32_t terrain = mw_terrain(s, u[kPgUnitX], u[kPgUnitY]);
        int16_t value;
        if (terrain == kTerrainOcean && !is_ship(s, type)) {
            // Carried at sea: never shown as the stack's defender (not even
            // a veteran, whose half added in 16 bits would turn it positive).
            value = kNeverShown;
        } else if (type > 27) {
            value = 0;
        } else if (domain_of(s, type) == kDomainAir || domain_of(s, type) == kDomainSea) {
            value = static_cast<int16_t>(defence_of(s, type) * 16);
        } else {
            // The terrain factor is read as a signed byte. A unit with defence 2 on factor 2
            // scores 2 x 2 x 2 x 8 = 64, or 96 when fortified; a veteran gets half as much again,
            // so 144.
            const int32_t factor =
                terrain >= 0 && terrain < kPgTerrainTypeCount
                    ? static_cast<int8_t>(s->terrain_types[terrain * kPgTerrainTypeSize + 1])
                    : 0;
            value = static_cast<int16_t>(defence_of(s, type) * factor *
                                         ((u[kPgUnitFlags] & kFlagFortified) ? 3 : 2) * 8);
        }
        // For a carried unit, -32768 plus its half is -49152, which 16 bits turn into 16384, so it
        // is left out of this step.
        if (value != kNeverShown && (u[kPgUnitFlags] & kFlagVeteran))
            value = static_cast<int16_t>(value + value / 2);
        if (value > -1 && value > best_value) {
            best_value = value;
            best = at;
        }
        const uint8_t next = u[kPgUnitNext];
        if (next == kPgNone || next == i) break;
        at = next;
    }
    return best >= 0 ? best : i;
}

// Decides which unit a square shows. It returns -1 for none, as in another draw mode, for a
// foreign unit without the human's bit in kPgUnitSeenBy, or in a city. *nation is set to -1 at the
// start and to the owner only on success.
int32_t mw_top_unit(PmapSource *s, int32_t x, int32_t y, int32_t *nation) {
    if (nation != nullptr) *nation = -1;
    if (s->draw_mode != 0) return -1;
    const int32_t b = px_at(s, x + kUnitColumn, y);
    if (!(b & kUnitsPresent)) return -1;
    const int32_t n = b & kNationBits;
    int32_t i = -1;
    for (int32_t k = 0; k < kPgUnitsPerNation && i < 0; ++k) {
        const uint8_t *u = s->unit(s, n, k);
        if (u[kPgUnitType] != kPgNone && u[kPgUnitX] == x && u[kPgUnitY] == y) i = k;
    }
    if (i < 0) return -1;
    const uint8_t *u = s->unit(s, n, i);
    const int32_t type = u[kPgUnitType];
    const uint8_t next = u[kPgUnitNext];
    if (n != s->human && !(u[kPgUnitSeenBy] & (1u << (s->human % 16)))) return -1;
    if (mw_real(s, x, y) & kPgImpCity) return -1;
    const bool on_ocean = mw_terrain(s, x, y) == kTerrainOcean;
    int32_t chosen;
    // When the first unit of a stack at sea is no ship, the links are searched for one, so that
    // the ship stands for its cargo. Coming round to i means there was none and i is shown; a
    // chain that simply ends shows nothing.
    if (on_ocean && next != kPgNone && !is_ship(s, type)) {
        chosen = -1;
        int32_t at = next;
        for (int32_t step = 0; step < kShipWalkMax; ++step) {
            if (at == i) {
                chosen = i;
                break;
            }
            const uint8_t *w = s->unit(s, n, at);
            if (is_ship(s, w[kPgUnitType])) {
                chosen = at;
                break;
            }
            if (w[kPgUnitNext] == kPgNone) break;
            at = w[kPgUnitNext];
        }
        if (chosen < 0) return -1;
    } else {
        chosen = mw_best_defender(s, n, i);
    }
    const uint8_t *c = s->unit(s, n, chosen);
    // A sentried unit that is no ship counts as cargo at sea and stays hidden, even if it was the
    // one chosen.
    if (mw_terrain(s, c[kPgUnitX], c[kPgUnitY]) == kTerrainOcean &&
        (c[kPgUnitFlags] & kFlagSentried) && !is_ship(s, c[kPgUnitType]))
        return -1;
    if (nation != nullptr) *nation = n;
    return chosen;
}

// ---- Squares, units and labels -----------------------------------------------------------------

void mw_square(PmapSource *s, int32_t x, int32_t y, const DrawSurface *surface, int32_t px,
               int32_t py) {
    const W16Rect clip{static_cast<int16_t>(px), static_cast<int16_t>(py),
                       static_cast<int16_t>(px + kMwTile), static_cast<int16_t>(py + kMwTile)};
    mw_square_clip(s, x, y, surface, px, py, clip, kMwPartsAll);
}

// parts selects the layers, and the unit comes last so that it lies over the picture. A null
// surface draws nothing.
void mw_square_clip(PmapSource *s, int32_t x, int32_t y, const DrawSurface *surface, int32_t px,
                    int32_t py, W16Rect clip, int32_t parts) {
    if (surface == nullptr) return;
    if (parts & kMwPartPicture) {
        const int32_t t = mw_terrain(s, x, y);
        const int32_t lo = px_at(s, x + kKnownColumn, y + kRealLow);
        px_at(s, x + kKnownColumn, y + kRealHigh);
        mw_render_key(mw_key(s, x, y), t, g_win.square);
        const W16Rect c = cut(surface, clip);
        for (int32_t r = 0; r < kMwTile; ++r) {
            const int32_t ty = py + r;
            if (ty < c.top || ty >= c.bottom) continue;
            // The visible columns of the tile: with px at -5 and a clip starting at 0, k0 is 5 and
            // the copy begins with the sixth column.
            const int32_t k0 = std::max(0, c.left - px), k1 = std::min(kMwTile, c.right - px);
            if (k0 < k1)
                std::memcpy(surface->pixels + static_cast<int64_t>(ty) * surface->stride + px + k0,
                            g_win.square + r * kMwTile + k0, static_cast<size_t>(k1 - k0));
        }
        // Draws an edge piece towards each of the four odd directions whose square lacks the
        // human's visibility bit; directions 1, 3, 5 and 7 use edges 0 to 3.
        if (s->city_mode == 0 && s->draw_mode != 2) {
            for (int32_t d = 1; d <= 7; d += 2) {
                const uint8_t v =
                    s->vis(s, wrap_x(x + s->dir_x[d]) * kVisibilityColumn + y + s->dir_y[d]);
                if (!(v & (1u << (s->human % 16))))
                    blit(kMwEdge + (d - 1) / 2, surface, px, py, clip);
            }
        }
        if ((lo & kPgImpCity) && s->draw_mode == 0) {
            const int32_t ci = mw_city_at(s, x, y);
            const uint8_t *c = ci >= 0 ? s->city(s, ci) : nullptr;
            const int32_t owner = c != nullptr ? static_cast<int8_t>(c[kPgCityOwner]) : -1;
            // An own city shows its real size, a foreign one the size the human knows of. At 0 the
            // city is not drawn.
            const int32_t shown = c == nullptr        ? 0
                                  : owner == s->human ? static_cast<int8_t>(c[kPgCitySizeField])
                                                      : c[kPgCityKnownSize];
            // The range of owner also protects the eight-entry light and dark tables used below.
            if (c != nullptr && owner >= 0 && owner <= 7 && shown != 0) {
                frame(surface, px, py, px + 32, py + 32, pmap_res.black, clip);
                fill(surface, px + 3, py + 3, px + 29, py + 29, pmap_res.light[owner], clip);
                line(surface, px + 2, py + 2, px + 2, py + 29, pmap_res.white, clip);
                line(surface, px + 2, py + 29, px + 29, py + 29, pmap_res.white, clip);
                const uint8_t dark = pmap_res.cmap[pmap_res.dark[owner]];
                line(surface, px + 29, py + 29, px + 29, py + 2, dark, clip);
                line(surface, px + 29, py + 2, px + 2, py + 2, dark, clip);
                if (!pmap_res.mono) blit(kMwCityBox, surface, px + 2, py + 2, clip);
                if (c[kPgCityStatus] & 0x01) {
                    blit(kMwDisorder, surface, px + 10, py + 4, clip);
                } else {
                    // Eight bytes suffice: shown comes from one byte, so it has at most four
                    // characters.
                    char t[8];
                    std::snprintf(t, sizeof t, "%d", shown);
                    const int32_t w = mw_text_width(t);
                    text(surface, t, px + 16 - w / 2, py + 9, pmap_res.black, clip);
                }
                const int32_t b = px_at(s, x + kUnitColumn, y);
                // The second frame marks a city with a unit on its square or with something in
                // kPgCityStored.
                if (((b & kUnitsPresent) && mw_unit_at(s, x, y, nullptr) >= 0) ||
                    c[kPgCityStored] != kPgNone)
                    frame(surface, px + 1, py + 1, px + 31, py + 31, pmap_res.black, clip);
                if (c[0] & 0x80) blit(kMwWalls, surface, px + 2, py + 2, clip);
            }
        }
    }
    if (parts & kMwPartUnit) {
        int32_t n = -1;
        const int32_t u = mw_top_unit(s, x, y, &n);
        if (u >= 0) unit_at(s, n, u, surface, px, py, clip, 1);
    }
}

void mw_unit(PmapSource *s, int32_t nation, int32_t slot, const DrawSurface *surface, int32_t px,
             int32_t py, W16Rect clip, int32_t mode) {
    if (surface == nullptr || nation < 0 || nation >= kPgNations || slot < 0 ||
        slot >= kPgUnitsPerNation)
        return;
    // Mode 1 follows the map's rules: cargo asleep at sea is left out and the stack mark is drawn.
    // Other modes draw the unit regardless and without the mark.
    if (mode == 1) {
        const uint8_t *u = s->unit(s, nation, slot);
        if (mw_terrain(s, u[kPgUnitX], u[kPgUnitY]) == kTerrainOcean &&
            (u[kPgUnitFlags] & kFlagSentried) && !is_ship(s, u[kPgUnitType]))
            return;
    }
    unit_at(s, nation, slot, surface, px, py, clip, mode == 1 ? 1 : 0);
}

// Gets the width by really drawing the text, far outside a surface of one pixel, and taking the
// reported result. A refused call counts as a bad read and gives 0.
int32_t mw_text_width(const char *t) {
    const DrawSurface scratch{g_win.scratch, 1, 1, 1, 0};
    DrawReplay q;
    q.op = kReplayTextOut;
    q.clip = W16Rect{0, 0, 1, 1};
    q.x1 = kMeasureAt;
    q.y1 = kMeasureAt;
    q.font = pmap_res.font;
    q.text = t;
    q.length = static_cast<int32_t>(std::strlen(t));
    if (w16q_draw_on(&scratch, &q) < 0) {
        ++pmap_g.n.bad_read;
        return 0;
    }
    return q.result;
}

void mw_label(const char *t, int32_t x, int32_t y, const DrawSurface *surface, W16Rect clip) {
    if (surface == nullptr) return;
    const int32_t w = mw_text_width(t);
    const int32_t h = pmap_res.font_height;
    // Centres the text in a box that starts kMwLabelLeft before x and lies just below the square.
    // A text wider than the box sticks out on both sides: 10 pixels too many move it 5 to the
    // left.
    const int32_t lx = x - kMwLabelLeft + (kMwLabelBoxW - w) / 2;
    const int32_t ly = y + kMwTile + (kMwLabelBoxH - h) / 2;
    // The shadow comes first, one pixel right and down, whatever the font's ascent.
    if (!pmap_res.mono) text(surface, t, lx + 1, ly + 1, pmap_res.cmap[0], clip);
    text(surface, t, lx, ly, pmap_res.cmap[pmap_res.ega[kEgaLabel]], clip);
}
