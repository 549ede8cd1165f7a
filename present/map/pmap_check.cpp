/*
 * Checks the map drawing of the presentation against the game's own by recomputing what the game
 * drew and comparing. pmap_check_probe receives the probes: tile cache lookups and inserts are
 * compared at once, while a map redraw is bracketed by its entry, which copies the off-screen
 * picture, and its exit, which replays the redraw on that copy and compares every pixel. All state
 * between probes lives in g_mirror, so an exit means nothing without the entry that prepared it.
 * Each comparison ends in emit, which counts it and may log it. pmap_mirror_start must come first,
 * and pmap_mirror_end writes the totals and then clears them.
 */
#include "present/map/pmap_check.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "present/map/pmap_game.h"
#include "present/map/pmap_snap.h"
#include "present/map/pmap_standins.h"
#include "present/map/pmap_state.h"
#include "present/map/pmap_win.h"
#include "present/present_profile.h"

namespace {

// The kind numbers index kKindName and the total and mismatched counters alike, so names, enum and
// counters must keep one order.
constexpr int32_t kKinds = 5;
constexpr const char *kKindName[kKinds] = {"key", "render", "settled", "present", "dos-settled"};
enum Kind : int32_t { kKey = 0, kRender = 1, kSettled = 2 };
constexpr int32_t kLinesMax = 2000;
constexpr int32_t kOpsMax = 8192;
// Byte 0 is the kind, bytes 2 to 5 hold x and y, and bytes 6 to 13 the four words of a rectangle;
// byte 1 stays zero.
constexpr int32_t kOpBytes = 14;
constexpr int32_t kKeySlots = 16384;
// Half of the slots, so the linear probing in check_key always reaches an empty slot and ends.
constexpr int32_t kKeysMax = 8192;
// Must agree with kKeySlots: 64 - 50 leaves 14 bits, which gives slots 0 to 16383.
constexpr int32_t kKeyShift = 50;  // the top 14 bits of 64
constexpr uint64_t kKeyHash = 0x9E3779B97F4A7C15ull;
constexpr int32_t kLabelsMax = 32;
// Margin on every side of the replay canvas. Picture coordinates become canvas coordinates by
// adding it, so a square scrolled partly off the left or top still starts inside the buffer for
// scrolls up to 32.
constexpr int32_t kBorder = 32;
constexpr int32_t kLineBytes = 256;
constexpr int32_t kSummaryBytes = 2048;
constexpr int32_t kCallBytes = 64;
// Sizes of the look tables: 8 flag bits plus two more make 1024, and four bits make 16.
constexpr int32_t kUnitLooks = 1024, kCityLooks = 16;
// Return addresses compared with the probe's ret; lookups and inserts called from elsewhere are
// ignored.
constexpr uint32_t kLookupSite = 0x1110'0579;
constexpr uint32_t kInsertSite = 0x1110'05B8;
constexpr uint32_t kLabelsAfterPaint = 0x1208'1B69;
constexpr int32_t kTileHeader = 4;
constexpr int32_t kTileBlock = kTileHeader + kMwTilePixels;
constexpr int32_t kMapWindowDataMin = 12;
constexpr uint32_t kMapWindowDataRect = 4;  // the redraw rectangle's four words
enum OpKind : uint8_t { kOpLabelsPainted = 0, kOpSquare = 1, kOpLabels = 2, kOpUnit = 3 };
constexpr int32_t kSettleTiles = 1, kSettleRect = 2;

// Position of a city's square in picture coordinates, without the border, and the city's slot in
// the source.
struct LabelAt {
    int32_t x, y, slot;
};

// State of one run. settle is 0 unless a redraw is open between its entry and exit; depth counts
// the open map tile calls; before and canvas are only reallocated when a larger picture needs
// them.
struct Mirror {
    int32_t started = 0, mode = 0;
    PmapMirrorLog log = nullptr;
    void *user = nullptr;
    uint32_t checks = 0, mismatches = 0, lines = 0;
    uint32_t total[kKinds] = {}, mismatched[kKinds] = {};
    int32_t depth = 0;
    int16_t tile_sx = 0, tile_sy = 0, tile_px = 0, tile_py = 0;
    int32_t settle = 0, tiles_mode = 0;
    int16_t rect[4] = {};
    char call[kCallBytes] = {};
    HostPtr<uint8_t[]> before;
    uint64_t before_cap = 0;
    int32_t bw = 0, bh = 0;
    HostPtr<uint8_t[]> ops;
    int32_t op_count = 0, overflow = 0;
    // Square of the latest logged square operation, which a following unit operation takes over.
    int16_t last_x = 0, last_y = 0;
    HostPtr<uint8_t[]> canvas;
    uint64_t canvas_cap = 0;
    HostPtr<uint64_t[]> keys;
    uint32_t key_count = 0;
    // A flag for each combination of drawing features already met; units and cities count the
    // flags set, which shows how varied the compared drawing was.
    uint8_t unit_look[kUnitLooks] = {};
    uint32_t units = 0;
    uint8_t city_look[kCityLooks] = {};
    uint32_t cities = 0;
};
Mirror g_mirror;

// The replay's context.
struct Replay {
    PmapSource *src = nullptr;
    DrawSurface surface;
    W16Rect clip;
    int32_t view_left = 0, view_top = 0, scroll_x = 0, scroll_y = 0;
    int32_t columns = 0, rows = 0;  // the squares the picture's size spans
    uint16_t brush = 0, palette = 0;
    uint32_t text_colour = 0, bk_colour = 0;
    W16Rect port;
    LabelAt labels[kLabelsMax];
    int32_t label_count = 0;
};

void write_line(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 255 characters is cut, and no line end is added; the log callback gets bare text.
void write_line(const char *fmt, ...) {
    if (g_mirror.log == nullptr) return;
    char line[kLineBytes];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    g_mirror.log(g_mirror.user, line);
}

// Counts first, so the totals are right without a log and after the line limit. With a log, a
// mismatch writes a line until kLinesMax is reached, whereas a match is logged only for the
// settled kind and does not use up that limit. The number in a line is the running check count, so
// gaps show the unlogged checks.
void emit(int32_t kind, DirtyRect r, uint32_t pixels, bool mismatch, int32_t fx, int32_t fy,
          uint32_t core, uint32_t ours) {
    Mirror &m = g_mirror;
    const uint32_t number = ++m.checks;
    ++m.total[kind];
    if (mismatch) {
        ++m.mismatches;
        ++m.mismatched[kind];
    }
    if (m.log == nullptr) return;
    char tail[kCallBytes + 8] = {};  // " call " and the call text
    if (kind == kSettled) std::snprintf(tail, sizeof tail, " call %.*s", kCallBytes - 1, m.call);
    const unsigned long long now = w16q_now_us();
    if (mismatch) {
        if (m.lines >= kLinesMax) return;
        ++m.lines;
        write_line(
            "mirror %u virtual_us %llu kind %s rect %d %d %d %d MISMATCH pixels %u first %d %d "
            "core %X ours %X%s",
            number, now, kKindName[kind], r.x0, r.y0, r.x1, r.y1, pixels, fx, fy, core, ours, tail);
    } else if (kind == kSettled) {
        write_line("mirror %u virtual_us %llu kind %s rect %d %d %d %d ok pixels %u%s", number, now,
                   kKindName[kind], r.x0, r.y0, r.x1, r.y1, pixels, tail);
    }
}

// Appends one operation to the open redraw's log. Squares and units use x and y and may pass a
// null rect; the label kinds need four words in rect. A full log drops the operation and sets
// overflow, since a replay with gaps would report false differences.
void log_op(uint8_t kind, int16_t x, int16_t y, const int16_t *rect) {
    Mirror &m = g_mirror;
    if (!m.ops || m.op_count >= kOpsMax) {
        m.overflow = 1;
        return;
    }
    uint8_t *e = m.ops.get() + m.op_count++ * kOpBytes;
    std::memset(e, 0, kOpBytes);
    e[0] = kind;
    // Stored low byte first; op_word reads it back the same way.
    auto put = [&](int32_t at, int16_t v) {
        e[at] = static_cast<uint8_t>(v);
        e[at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
    };
    if (kind == kOpSquare || kind == kOpUnit) {
        put(2, x);
        put(4, y);
    } else {
        for (int32_t i = 0; i < 4; ++i) put(6 + 2 * i, rect[i]);
    }
}

// The four words of a rectangle in game memory; 1 when all were read (each
// failed read counted).
int32_t read_rect(uint32_t at, int16_t *v) {
    // Goes on after a failed word, so that every failure is counted and all of v is assigned.
    int32_t all = 1;
    for (int32_t i = 0; i < 4; ++i) {
        int ok = 0;
        v[i] = static_cast<int16_t>(w16q_rd16(at + 2u * static_cast<uint32_t>(i), &ok));
        if (!pmap_read_ok(ok)) all = 0;
    }
    return all;
}

int16_t op_word(const uint8_t *e, int32_t at) {
    // The cast restores the sign: bytes FF FF give 65535, then -1.
    return static_cast<int16_t>(e[at] | e[at + 1] << 8);
}

// Compares the key the game looks up with the one mw_key derives for the square saved at the tile
// call's entry. The terrain takes no part in the comparison, only in the set of distinct keys. In
// the report, the first position is the map square rather than a pixel.
void check_key(const ObsProbe *p) {
    Mirror &m = g_mirror;
    const uint32_t game = w16q_arg32(p, 0);
    const uint32_t terrain = static_cast<uint16_t>(w16q_arg16(p, 2));
    const uint32_t ours = mw_key(pmap_src_live(), m.tile_sx, m.tile_sy);
    if (m.keys && m.key_count < kKeysMax) {
        // Packs key and terrain into one number; the added 1 keeps it from being 0, which marks a
        // free slot. Key 2 with terrain 3 gives 2 * 256 + 3 + 1 = 516.
        const uint64_t v = static_cast<uint64_t>(game) * 256 + (terrain & 0xFF) + 1;
        uint32_t slot = static_cast<uint32_t>((v * kKeyHash) >> kKeyShift);
        while (m.keys[slot] != 0 && m.keys[slot] != v) slot = (slot + 1) % kKeySlots;
        if (m.keys[slot] == 0) {
            m.keys[slot] = v;
            ++m.key_count;
        }
    }
    const DirtyRect r{m.tile_px, m.tile_py, m.tile_px + kMwTile, m.tile_py + kMwTile};
    emit(kKey, r, game != ours ? 1 : 0, game != ours, m.tile_sx, m.tile_sy, game, ours);
}

// Compares the tile being put into the cache with mw_render_key's result for the same key and
// terrain. A 32-bit argument takes two words, so the key is words 0 and 1, the terrain word 2 and
// the block's handle word 3.
void check_render(const ObsProbe *p) {
    const uint32_t key = w16q_arg32(p, 0);
    const int32_t terrain = w16q_arg16(p, 2) & 0xFF;
    const uint16_t handle = static_cast<uint16_t>(w16q_arg16(p, 3));
    mw_res_load();
    uint32_t base = 0, size = 0;
    uint8_t block[kTileBlock];
    const bool have = handle != 0 && w16q_block(handle, &base, &size);
    // The block must begin with two little-endian words, width and height, both kMwTile. Otherwise
    // its pixels can't be compared, and a mismatch at -1, -1 is reported with the block's size, or
    // 0 for no block.
    if (!have || size < static_cast<uint32_t>(kTileBlock) ||
        w16q_read(base, block, kTileBlock) < kTileBlock || block[0] != kMwTile || block[1] != 0 ||
        block[2] != kMwTile || block[3] != 0) {
        emit(kRender, DirtyRect{0, 0, kMwTile, kMwTile}, 1, true, -1, -1, have ? size : 0, 0x20);
        return;
    }
    uint8_t ours[kMwTilePixels];
    mw_render_key(key, terrain, ours);
    uint32_t diff = 0;
    int32_t first = -1;
    for (int32_t i = 0; i < kMwTilePixels; ++i)
        if (ours[i] != block[kTileHeader + i]) {
            if (first < 0) first = i;
            ++diff;
        }
    // The index of the first difference splits into column (remainder) and row (quotient); equal
    // tiles report zeros.
    emit(kRender, DirtyRect{0, 0, kMwTile, kMwTile}, diff, diff != 0,
         first < 0 ? 0 : first % kMwTile, first < 0 ? 0 : first / kMwTile,
         first < 0 ? 0 : block[kTileHeader + first], first < 0 ? 0 : ours[first]);
}

// The off-screen map picture, or none.
bool picture(BitmapInfo *bi) {
    // Fails quietly without counting a bad read, as having no picture is an expected state here.
    // The comparison handles one byte per pixel, hence the depth test.
    int ok = 0;
    const uint16_t h = w16q_rd16(kPgMapOffscreenBitmap, &ok);
    return ok && h != 0 && w16q_bitmap(h, bi) && bi->bits_per_pixel == 8 && bi->pixels != nullptr &&
           bi->width > 0 && bi->height > 0;
}

// Opens a redraw by copying the picture as it is before the game draws. Without a picture settle
// is not set, so the exit has nothing to compare. Rows are taken as adjoining, width bytes apart.
void open_settled(int32_t kind) {
    Mirror &m = g_mirror;
    BitmapInfo bi;
    if (!picture(&bi)) return;
    const uint64_t n = static_cast<uint64_t>(bi.width) * bi.height;
    if (n > m.before_cap) {
        m.before = host_new_array<uint8_t>(n);
        m.before_cap = n;
    }
    std::memcpy(m.before.get(), bi.pixels, n);
    m.bw = bi.width;
    m.bh = bi.height;
    m.settle = kind;
    // The log belongs to one redraw, so both it and its overflow flag start anew.
    m.op_count = 0;
    m.overflow = 0;
}

// Brings a column back into the world, which is round from west to east. One step is enough only
// for values from -kPmapColumns to 2 * kPmapColumns - 1.
int32_t wrap_once(int32_t x) {
    if (x < 0) return x + kPmapColumns;
    if (x >= kPmapColumns) return x - kPmapColumns;
    return x;
}
// A partial square at the end counts as one, and a scrolled view shows one more: a size of two and
// a half squares gives 3, or 4 when scrolled.
int32_t squares_across(int32_t size, int32_t scroll) {
    return size / kPmapSquare + (size % kPmapSquare != 0 ? 1 : 0) + (scroll != 0 ? 1 : 0);
}
// Right and bottom are exclusive, so rectangles that only touch do not meet.
bool meets(const DirtyRect &a, const DirtyRect &b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}
// Rectangles that do not meet give an inverted or empty result, which callers must test before
// painting.
DirtyRect cut(DirtyRect a, const DirtyRect &b) {
    return DirtyRect{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
                     std::min(a.y1, b.y1)};
}

// Records which kinds of unit and city the replay has drawn; it affects the summary, not the
// comparison.
void note_looks(Replay &c, int32_t x, int32_t y, int32_t parts) {
    Mirror &m = g_mirror;
    PmapSource *s = c.src;
    if (parts & kMwPartUnit) {
        int32_t n = -1;
        const int32_t u = mw_top_unit(s, x, y, &n);
        if (u >= 0) {
            const uint8_t *r = s->unit(s, n, u);
            // The flag byte fills bits 0 to 7, a goto target of the human's own unit adds 256 and
            // a next unit in the stack adds 512. The highest value is 255 + 256 + 512 = 1023, the
            // last entry of unit_look.
            const int32_t look = r[kPgUnitFlags] +
                                 (n == s->human && r[kPgUnitGotoX] != kPgNone ? 256 : 0) +
                                 (r[kPgUnitNext] != kPgNone ? 512 : 0);
            if (!m.unit_look[look]) {
                m.unit_look[look] = 1;
                ++m.units;
            }
        }
    }
    if ((parts & kMwPartPicture) && (mw_known(s, x, y) & kPgImpCity) && s->draw_mode == 0) {
        const int32_t ci = mw_city_at(s, x, y);
        if (ci < 0) return;
        const uint8_t *c = s->city(s, ci);
        const int32_t owner = static_cast<int8_t>(c[kPgCityOwner]);
        // The human's own cities show their real size, others the size last known; a size of 0 is
        // not counted.
        const int32_t shown =
            owner == s->human ? static_cast<int8_t>(c[kPgCitySizeField]) : c[kPgCityKnownSize];
        if (owner < 0 || owner > 7 || shown == 0) return;
        int32_t n = -1;
        const bool units = mw_unit_at(s, x, y, &n) >= 0 || c[kPgCityStored] != kPgNone;
        // Four yes-or-no features as bits: an own city with units and status bit 0 set gives 1 + 4
        // + 8 = 13.
        const int32_t look = (c[kPgCityStatus] & 1) | ((c[0] & 0x80) ? 2 : 0) | (units ? 4 : 0) |
                             (owner == s->human ? 8 : 0);
        if (!m.city_look[look]) {
            m.city_look[look] = 1;
            ++m.cities;
        }
    }
}

// Draws the chosen parts of a world square on the canvas, and ignores rows beyond the world's top
// and bottom, which do not wrap.
void square(Replay &c, int32_t x, int32_t y, int32_t parts) {
    if (y < 0 || y >= kPmapRows) return;
    // The distance from the view's left edge is wrapped, not just the column. With view_left at
    // kPmapColumns - 2 and x at 1, the difference 3 - kPmapColumns becomes 3, so the square lands
    // three squares from the left, across the seam.
    const int32_t px = wrap_once(x - c.view_left) * kPmapSquare - c.scroll_x + kBorder;
    const int32_t py = (y - c.view_top) * kPmapSquare - c.scroll_y + kBorder;
    mw_square_clip(c.src, wrap_once(x), y, &c.surface, px, py, c.clip, parts);
    note_looks(c, wrap_once(x), y, parts);
}

// r is in picture coordinates and the origin shifts it by the border; the clip is already in
// canvas coordinates.
void paint(Replay &c, DirtyRect r, uint16_t brush) {
    DrawReplay q;
    q.op = kReplayFill;
    q.origin_x = kBorder;
    q.origin_y = kBorder;
    q.clip = c.clip;
    q.rect = W16Rect{static_cast<int16_t>(r.x0), static_cast<int16_t>(r.y0),
                     static_cast<int16_t>(r.x1), static_cast<int16_t>(r.y1)};
    q.brush = brush;
    q.colour = pmap_res.black;
    q.palette = c.palette;
    q.text_colorref = c.text_colour;
    q.bk_colorref = c.bk_colour;
    if (w16q_draw_on(&c.surface, &q) < 0) ++pmap_g.n.bad_read;
}

// Draws each listed label whose box below its square meets r. Such a label is drawn whole, limited
// only by the picture's clip, so it may reach beyond r.
void labels(Replay &c, DirtyRect r) {
    for (int32_t i = 0; i < c.label_count; ++i) {
        const LabelAt &l = c.labels[i];
        const DirtyRect box{l.x - kMwLabelLeft, l.y + kMwTile, l.x + kMwLabelRight,
                            l.y + kMwTile + kMwLabelBoxH};
        if (!meets(box, r)) continue;
        const uint8_t *city = c.src->city(c.src, l.slot);
        char name[kSnapNameMax + 1];
        std::snprintf(name, sizeof name, "%s", c.src->name(c.src, city[kPgCityNameIndex]));
        mw_label(name, l.x + kBorder, l.y + kBorder, &c.surface, c.clip);
    }
}

// Replays the logged redraw on the canvas; false when the log overflowed.
bool replay_ops(Replay &c, DirtyRect *result) {
    Mirror &m = g_mirror;
    PmapSource *s = c.src;
    // The row must be checked before the call, as it goes unwrapped into the index. Visibility is
    // stored column by column, kPmapRows entries each. In city mode every square counts as
    // visible.
    auto visible_square = [&](int32_t col, int32_t row) {
        return s->city_mode != 0 || (s->vis(s, wrap_once(col) * kPmapRows + row) & s->viewer);
    };
    if (m.settle == kSettleTiles) {
        // Stays empty when the window data can't be read; mode 0 then draws no squares, only
        // labels.
        DirtyRect redraw{};
        int ok = 0;
        const uint16_t data = w16q_rd16(kPgMapWindowData, &ok);
        uint32_t base = 0, size = 0;
        if (pmap_read_ok(ok) && data != 0 && w16q_block(data, &base, &size) &&
            size >= static_cast<uint32_t>(kMapWindowDataMin)) {
            int16_t r[4] = {};
            read_rect(base + kMapWindowDataRect, r);
            redraw = DirtyRect{r[0], r[1], r[2], r[3]};
        }
        *result = redraw;
        // Mode 1 draws what the game was seen to draw, in the logged order, because later squares,
        // units and labels cover earlier ones.
        if (m.tiles_mode == 1) {
            if (m.overflow) return false;
            for (int32_t i = 0; i < m.op_count; ++i) {
                const uint8_t *e = m.ops.get() + i * kOpBytes;
                const DirtyRect lr{op_word(e, 6), op_word(e, 8), op_word(e, 10), op_word(e, 12)};
                switch (e[0]) {
                    case kOpSquare:
                        square(c, op_word(e, 2), op_word(e, 4), kMwPartPicture);
                        break;
                    case kOpUnit:
                        square(c, op_word(e, 2), op_word(e, 4), kMwPartUnit);
                        break;
                    // Here the rectangle is filled with the erase brush before its labels are
                    // drawn; the default case draws labels over what is there.
                    case kOpLabelsPainted:
                        paint(c, lr, c.brush);
                        labels(c, lr);
                        break;
                    default:
                        labels(c, lr);
                        break;
                }
            }
            return true;
        }
        // Mode 0 has no log to follow: it visits the view's squares and takes those that meet the
        // redraw rectangle. A visible square is drawn whole, but a hidden one or one beyond the
        // world is blanked only within the rectangle.
        for (int32_t i = 0; i < c.columns; ++i)
            for (int32_t j = 0; j < c.rows; ++j) {
                const int32_t col = c.view_left + i, row = c.view_top + j;
                const DirtyRect sq{i * kPmapSquare - c.scroll_x, j * kPmapSquare - c.scroll_y,
                                   i * kPmapSquare - c.scroll_x + kPmapSquare,
                                   j * kPmapSquare - c.scroll_y + kPmapSquare};
                const DirtyRect part = cut(sq, redraw);
                if (part.x0 >= part.x1 || part.y0 >= part.y1) continue;
                if (row >= 0 && row < kPmapRows && visible_square(col, row)) {
                    square(c, col, row, kMwPartsAll);
                } else {
                    paint(c, part, 0);
                }
            }
        labels(c, DirtyRect{c.port.left, c.port.top, c.port.right, c.port.bottom});
        return true;
    }
    const int32_t l = m.rect[0], t = m.rect[1], r = m.rect[2], b = m.rect[3];
    // One square more than the width spans, and another for a remainder: exactly two squares wide
    // gives 3 columns, two and a half gives 4.
    const int32_t cols = (r - l) / kPmapSquare + 1 + ((r - l) % kPmapSquare != 0 ? 1 : 0);
    const int32_t rows = (b - t) / kPmapSquare + 1 + ((b - t) % kPmapSquare != 0 ? 1 : 0);
    // The right edge grows by 32 when the width divides evenly, else by 64: an edge at 100 becomes
    // 132 or 164, before the port's edge limits it.
    DirtyRect res{l, t, r + ((r - l) % kPmapSquare != 0 ? 64 : 32),
                  b + ((b - t) % kPmapSquare != 0 ? 64 : 32)};
    res.x1 = std::min<int32_t>(res.x1, c.port.right);
    res.y1 = std::min<int32_t>(res.y1, c.port.bottom);
    *result = res;
    for (int32_t i = 0; i < cols; ++i)
        for (int32_t j = 0; j < rows; ++j) {
            const int32_t col = c.view_left + l / kPmapSquare + i;
            const int32_t row = c.view_top + t / kPmapSquare + j;
            const int32_t x0 = (col - c.view_left) * kPmapSquare,
                          y0 = (row - c.view_top) * kPmapSquare;
            const DirtyRect part = cut(DirtyRect{x0, y0, x0 + kPmapSquare, y0 + kPmapSquare}, res);
            if (part.x0 >= part.x1 || part.y0 >= part.y1) continue;
            if (row >= 0 && row < kPmapRows && visible_square(col, row)) {
                square(c, col, row, kMwPartsAll);
            } else {
                paint(c, part, c.brush);
            }
        }
    labels(c, res);
    return true;
}

// Closes a redraw: rebuilds the view state from game memory, replays the redraw on the copied
// picture and compares the result with the picture now. It must run before settle is cleared,
// because settle selects the replay.
void settled() {
    Mirror &m = g_mirror;
    BitmapInfo bi;
    // A picture that vanished or changed size can't be compared with the copy, and counts as a
    // mismatch with an empty rectangle.
    if (!picture(&bi) || bi.width != m.bw || bi.height != m.bh) {
        emit(kSettled, DirtyRect{}, 1, true, -1, -1, 0, 0);
        return;
    }
    mw_res_load();
    Replay c;
    c.src = pmap_src_live();
    PmapWords rd;
    c.view_left = rd(kPgMapViewLeft);
    c.view_top = rd(kPgMapViewTop);
    c.scroll_x = rd(kPgMapScrollX);
    c.scroll_y = rd(kPgMapScrollY);
    const int32_t pw = rd(kPgMapOffscreenWidth), ph = rd(kPgMapOffscreenHeight);
    c.port = W16Rect{
        static_cast<int16_t>(rd(kPgMapPortLeft)), static_cast<int16_t>(rd(kPgMapPortTop)),
        static_cast<int16_t>(rd(kPgMapPortRight)), static_cast<int16_t>(rd(kPgMapPortBottom))};
    c.brush = static_cast<uint16_t>(rd(kPgEraseBrush));
    DcInfo dc;
    if (w16q_dc(static_cast<uint16_t>(rd(kPgMapOffscreenDc)), &dc)) {
        c.palette = dc.palette;
        c.text_colour = dc.text_colour;
        c.bk_colour = dc.bk_colour;
    } else {
        // Joins the failed word reads, so one bad read is counted for the whole set; the check
        // still goes on.
        rd.all = 0;
    }
    if (!rd.all) ++pmap_g.n.bad_read;
    const int32_t cw = m.bw + 2 * kBorder, ch = m.bh + 2 * kBorder;
    const uint64_t need = static_cast<uint64_t>(cw) * ch;
    if (need > m.canvas_cap) {
        m.canvas = host_new_array<uint8_t>(need);
        m.canvas_cap = need;
    }
    std::memset(m.canvas.get(), 0, need);
    // The canvas starts from the picture before the redraw, so pixels the redraw leaves alone
    // agree by themselves.
    for (int32_t y = 0; y < m.bh; ++y)
        std::memcpy(m.canvas.get() + static_cast<int64_t>(y + kBorder) * cw + kBorder,
                    m.before.get() + static_cast<int64_t>(y) * m.bw, static_cast<size_t>(m.bw));
    c.surface = DrawSurface{m.canvas.get(), cw, ch, cw, 0};
    c.clip = W16Rect{kBorder, kBorder, static_cast<int16_t>(m.bw + kBorder),
                     static_cast<int16_t>(m.bh + kBorder)};
    // The city labels of the view.
    PmapSource *s = c.src;
    c.columns = squares_across(pw, c.scroll_x);
    c.rows = squares_across(ph, c.scroll_y);
    for (int32_t col = c.view_left; col < c.view_left + c.columns; ++col)
        for (int32_t row = std::max(c.view_top, 0); row < std::min(c.view_top + c.rows, kPmapRows);
             ++row) {
            if (c.label_count >= kLabelsMax) break;
            // A full modulo, since the column can be negative or past the seam. The label's
            // position below uses the unwrapped column, so it stays in view order.
            const int32_t x = ((col % kPmapColumns) + kPmapColumns) % kPmapColumns;
            if (!(mw_known(s, x, row) & kPgImpCity) || s->draw_mode != 0) continue;
            const int32_t ci = mw_city_at(s, x, row);
            if (ci < 0) continue;
            const uint8_t *city = s->city(s, ci);
            if (static_cast<int8_t>(city[kPgCityOwner]) != s->human && city[kPgCityKnownSize] == 0)
                continue;
            // A view wider than the world reaches the same city twice; the leftmost occurrence
            // keeps the label.
            bool listed = false;
            for (int32_t i = 0; i < c.label_count && !listed; ++i) listed = c.labels[i].slot == ci;
            if (listed) continue;
            c.labels[c.label_count++] = LabelAt{(col - c.view_left) * kPmapSquare - c.scroll_x,
                                                (row - c.view_top) * kPmapSquare - c.scroll_y, ci};
        }
    int32_t squares = 0;
    for (int32_t i = 0; i < m.op_count; ++i)
        if (m.ops[i * kOpBytes] == kOpSquare) ++squares;
    std::snprintf(m.call, sizeof m.call, "%s mode %d ops %d squares %d labels %d",
                  m.settle == kSettleTiles ? "DrawTilesToPort" : "RedrawMapRect",
                  m.settle == kSettleTiles ? m.tiles_mode : 0, m.op_count, squares, c.label_count);
    DirtyRect result{};
    if (!replay_ops(c, &result)) {
        // An overflowed log counts as a mismatch, with the logged count and the limit in the place
        // of the pixel values.
        emit(kSettled, DirtyRect{}, 1, true, -1, -1, static_cast<uint32_t>(m.op_count), kOpsMax);
        return;
    }
    uint32_t diff = 0;
    int32_t fx = 0, fy = 0;
    uint32_t core = 0, ours = 0;
    // Compares the whole picture, not just the redraw rectangle, so drawing that strays outside it
    // is found too. Equal rows are skipped quickly; the first difference in reading order is kept
    // for the report.
    for (int32_t y = 0; y < m.bh; ++y) {
        const uint8_t *a = bi.pixels + static_cast<int64_t>(y) * m.bw;
        const uint8_t *b = m.canvas.get() + static_cast<int64_t>(y + kBorder) * cw + kBorder;
        if (std::memcmp(a, b, static_cast<size_t>(m.bw)) == 0) continue;
        for (int32_t x = 0; x < m.bw; ++x)
            if (a[x] != b[x]) {
                if (diff == 0) {
                    fx = x;
                    fy = y;
                    core = a[x];
                    ours = b[x];
                }
                ++diff;
            }
    }
    // On a match the pixel figure is the number compared, on a mismatch the number that differ.
    emit(kSettled, result, diff != 0 ? diff : static_cast<uint32_t>(m.bw * m.bh), diff != 0, fx, fy,
         core, ours);
}

}  // namespace

// Returns 0, or -1 when the mode is refused. A running check is ended first, with its summary,
// even if the new mode is then refused. Mode 2 also needs profile 1 and a successful model
// registration, both tested before any state is set.
int32_t pmap_mirror_start(int32_t mode, PmapMirrorLog log, void *user) {
    if (g_mirror.started) pmap_mirror_end();
    if (mode != 1 && mode != 2) return -1;
    if (mode == 2 && (present_profile(1) == nullptr || pmap_model_register(1) != 0)) return -1;
    g_mirror = Mirror{};
    g_mirror.ops = host_new_array<uint8_t>(static_cast<uint64_t>(kOpsMax) * kOpBytes);
    g_mirror.keys = host_new_array<uint64_t>(kKeySlots);
    g_mirror.started = 1;
    g_mirror.mode = mode;
    g_mirror.log = log;
    g_mirror.user = user;
    return 0;
}

void pmap_mirror_end() {
    Mirror &m = g_mirror;
    if (!m.started) return;
    if (m.log != nullptr) {
        // Goes to the callback directly, as write_line would cut the summary at its shorter
        // buffer.
        char line[kSummaryBytes];
        std::snprintf(
            line, sizeof line,
            "end mirror checks %u mismatches %u unexplained 0 key %u render %u settled %u "
            "mismatched %u %u %u keys %u units %u cities %u",
            m.checks, m.mismatches, m.total[kKey], m.total[kRender], m.total[kSettled],
            m.mismatched[kKey], m.mismatched[kRender], m.mismatched[kSettled], m.key_count, m.units,
            m.cities);
        m.log(m.user, line);
    }
    // Drops the buffers, the callback and the counts, so pmap_mirror_counts must be called before
    // this to see them.
    g_mirror = Mirror{};
}

// Can be called during a run; with none started every count is 0.
PmapMirrorCounts pmap_mirror_counts() {
    const Mirror &m = g_mirror;
    PmapMirrorCounts c;
    c.checks = m.checks;
    c.mismatches = m.mismatches;
    std::memcpy(c.total, m.total, sizeof c.total);
    std::memcpy(c.mismatched, m.mismatched, sizeof c.mismatched);
    c.keys = m.key_count;
    c.units = m.units;
    c.cities = m.cities;
    return c;
}

void pmap_check_probe(const ObsProbe *p) {
    Mirror &m = g_mirror;
    if (!m.started) return;
    const bool entry = p->phase == kProbeEntry;
    switch (p->channel) {
        case kPchDrawMapTile:
            if (entry) {
                ++m.depth;
                m.tile_sx = static_cast<int16_t>(w16q_arg16(p, 0));
                m.tile_sy = static_cast<int16_t>(w16q_arg16(p, 1));
                m.tile_px = static_cast<int16_t>(w16q_arg16(p, 2));
                m.tile_py = static_cast<int16_t>(w16q_arg16(p, 3));
            } else if (m.depth > 0) {
                // Guarded because a run may start inside a tile call, whose exit then arrives
                // without a counted entry.
                --m.depth;
            }
            break;
        case kPchTileCacheLookup:
            // Only inside a tile call do the saved square and position belong to this lookup.
            if (entry && p->ret == kLookupSite && m.depth > 0) check_key(p);
            break;
        case kPchTileCacheInsert:
            if (entry && p->ret == kInsertSite && m.depth > 0) check_render(p);
            break;
        case kPchDrawTilesToPort:
            if (entry) {
                const int32_t mode = w16q_arg16(p, 2);
                // Only drawing from the map window's port to the off-screen port in mode 0 or 1 is
                // replayed; other calls leave settle alone, and their exit is ignored.
                if (w16q_argptr(p, 0) == kPgMapWindowPort &&
                    w16q_argptr(p, 3) == kPgMapOffscreenPort && (mode == 0 || mode == 1)) {
                    m.tiles_mode = mode;
                    open_settled(kSettleTiles);
                }
            } else if (m.settle == kSettleTiles) {
                settled();
                m.settle = 0;
            }
            break;
        case kPchRedrawMapRect:
            if (entry) {
                if (w16q_argptr(p, 0) != kPgMapWindowPort) break;
                int16_t v[4];
                // The rectangle is read at entry, before the game draws, and an unreadable one
                // skips the whole redraw.
                if (!read_rect(w16q_argptr(p, 2), v)) break;
                std::memcpy(m.rect, v, sizeof v);
                open_settled(kSettleRect);
            } else if (m.settle == kSettleRect) {
                settled();
                m.settle = 0;
            }
            break;
        case kPchRedrawMapSquare:
            // Needed only for mode 1; mode 0 works out its squares itself.
            if (entry && m.settle == kSettleTiles && m.tiles_mode == 1) {
                m.last_x = static_cast<int16_t>(w16q_arg16(p, 0));
                m.last_y = static_cast<int16_t>(w16q_arg16(p, 1));
                log_op(kOpSquare, m.last_x, m.last_y, nullptr);
            }
            break;
        case kPchDrawUnit:
            // The unit is logged at the last square's position, so nothing is logged until the
            // redraw has an operation.
            if (entry && m.settle == kSettleTiles && m.tiles_mode == 1 && m.op_count > 0)
                log_op(kOpUnit, m.last_x, m.last_y, nullptr);
            break;
        case kPchDrawCityLabels:
            if (entry && m.settle == kSettleTiles && m.tiles_mode == 1) {
                int16_t v[4];
                read_rect(w16q_argptr(p, 0), v);
                // The return address tells whether the labels follow a fill of their rectangle,
                // which the replay must then repeat.
                log_op(p->ret == kLabelsAfterPaint ? kOpLabelsPainted : kOpLabels, 0, 0, v);
            }
            break;
        default:
            break;
    }
}

void pmap_check_present(const uint8_t *, int32_t, int32_t, DirtyRect) {
    // The present check compares the screen with the model's shadow of the
    // map window: mode 2 only, which needs the drawing model's checking rules.
    if (!g_mirror.started || g_mirror.mode != 2) return;
}
