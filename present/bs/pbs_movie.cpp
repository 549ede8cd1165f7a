// The Birth replica's interpreter (pbs_movie.h).
#include "present/bs/pbs_movie.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/host/host_ptr.h"

namespace {

// Plays a movie script frame by frame on private copies of the window's pixels and of the
// palettes. pbs_movie_init checks and copies the inputs, then pbs_movie_run_to moves a position of
// frame, item and phase forward and runs each active item through run_item. Pictures are loaded
// into the back port and become visible when a swap makes it the front one; blit and text_out
// change the pixels, set_god the palettes. The first failure is kept and stops later runs. The
// query functions at the end look ahead from a position without changing the movie.
constexpr uint32_t kCellBytes = 4;  // red, green, blue, flags
constexpr int32_t kSystemColours = 256;
// 944 bytes are 236 cells of 4 bytes.
constexpr uint32_t kMoviePaletteMin = 944;
constexpr uint32_t kMoviePaletteMax = 65'536;
constexpr int32_t kMessageChars = 199;

// A window taller than this plays its full-height items in its top rows.
constexpr int32_t kMovieHeight = 320;
// Colour number k + 10 is god palette entry k.
constexpr int32_t kFirstGodNumber = 10;
constexpr int32_t kStaticLow = 10;    // colour numbers 0..9 are static colours 0..9
constexpr int32_t kStaticHigh = 246;  // 246..255 are static colours 10..19
constexpr uint8_t kCellReserved = 1;

// Items.
constexpr int16_t kClutIds[kBirthCluts] = {129, 130, 133};
constexpr int16_t kFontA = 3;
constexpr int16_t kFontB = 8;
// What SetFont leaves: the game's font index and the port's text word.
constexpr int16_t kSetFontIndex = 17;
constexpr int16_t kSetFontTextWord = 18;
constexpr uint16_t kTextToFront = 0x200;
constexpr uint16_t kTextToBack = 0x800;
constexpr int16_t kVersionText = 9191;
constexpr int32_t kTextColours = 2;  // the text colour and its shadow
constexpr int16_t kSwapEntriesBelow = 237;
constexpr int32_t kSwapApplies = 1;  // SwapAndShow's p3 that applies the colours at once
// Text flags: the low four bits align, 0x10 and 0x20 add a shadow.
constexpr uint16_t kAlignMask = 0x0F;
constexpr uint16_t kAlignCentre = 1;
constexpr uint16_t kAlignLeft = 2;
constexpr uint16_t kAlignRight = 3;
constexpr uint16_t kShadow = 0x10;
constexpr uint16_t kShadowBlack = 0x20;
// A port text word above this draws the deep shadow.
constexpr int16_t kDeepShadowAbove = 24;

// How much of an item to run: all of it, the part up to and including its palette application, or
// what follows that. kPaletteHalf and then kRest must add up to kWhole.
enum Mode { kWhole = 0, kPaletteHalf = 1, kRest = 2 };

struct Rect16 {
    int32_t left, top, right, bottom;
};

char g_init_message[kMessageChars + 1] = "";

bool is_fade(uint16_t type) {
    return type == kBirthFadeIn || type == kBirthFadeOut;
}

// Whole frames per fade step, rounded down: frames 100 to 160 in 16 steps give 60 / 16 = 3. A fade
// shorter than its step count gives 0, which refusal rejects.
int16_t fade_ticks(const BirthItem &it) {
    return it.p1 == 0 ? int16_t{0} : static_cast<int16_t>((it.last - it.first) / it.p1);
}

}  // namespace

// A port of the movie: the picture it holds, its rectangle and colour table.
struct BirthPort {
    // Not owned: it points to what pbs_pic returned, and is null until a LoadPicture fills this
    // port.
    const BirthPicture *pic = nullptr;
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    uint8_t table[kBirthColourTableBytes] = {};
};

// A fade item's state.
struct BirthFade {
    bool active = false;
    // Allocated for fade items at init and filled from the movie's palette copy on the item's
    // first frame.
    HostPtr<uint8_t[]> snapshot;
    int32_t start = 0;
    int16_t steps = 0;
    int16_t level = 0;
    int16_t ticks = 0;
    int16_t first_entry = 0;
    int16_t count = 0;
};

// The whole state of one movie. Colours pass from copy, or from a port's table, to god_log, then
// to god_entries and, if the palette is realized, through mapping to sys. The version counters let
// a reader see cheaply whether pixels or system colours may have changed.
struct BirthMovie {
    BirthItem items[kBirthMaxItems];
    int32_t item_count = 0;
    int16_t client_left = 0, client_top = 0, client_right = 0, client_bottom = 0;
    int32_t width = 0, height = 0;
    uint32_t palette_bytes = 0;
    HostPtr<uint8_t[]> client;
    BirthPort ports[2];
    // Index of the port on show; 1 - front is the back port.
    int32_t front = 0;
    HostPtr<uint8_t[]> copy;
    // Scratch space for one fade step, rebuilt from the fade's snapshot for each application.
    HostPtr<uint8_t[]> fade_palette;
    BirthFade fades[kBirthMaxItems];
    uint8_t god_log[kBirthGodEntries * kCellBytes] = {};
    uint8_t god_entries[kSystemColours * kCellBytes] = {};
    int32_t god_count = 0;
    int32_t realized = 0;
    uint8_t mapping[kSystemColours] = {};
    uint8_t sys[kSystemColours * kBirthRgbBytes] = {};
    uint8_t statics[kBirthStaticColours * kCellBytes] = {};
    uint8_t clut[kBirthCluts][kBirthClutBytes] = {};
    int32_t clut_bytes[kBirthCluts] = {};
    uint16_t fonts[kBirthFonts] = {};
    int16_t font_index = 0;
    int16_t port_text_word = 0;
    int16_t show_x = 0, show_y = 0;
    BirthTextFunctions text;
    BirthPosition pos;
    bool failed = false;
    char message[kMessageChars + 1] = {};
    int32_t front_pic = 0;
    int32_t text_shown = 0;
    int32_t last_fade_item = -1;
    int32_t last_fade_level = -1;
    // Counts completed set_god calls, including those that change no colour. pbs_movie_run_to
    // relies on this to check its half steps.
    uint32_t ops = 0;
    uint32_t client_version = 0;
    uint32_t palette_version = 0;
};

namespace {

// The first failure of a movie: the message and where it happened.
void fail_at(BirthMovie *m, const char *what, long a, long b, int32_t frame, int32_t item) {
    // A later failure does not replace the first message.
    if (m->failed) return;
    m->failed = true;
    std::snprintf(m->message, sizeof m->message, "%s (%ld, %ld) at frame %ld item %d", what, a, b,
                  static_cast<long>(frame), item);
}
void fail(BirthMovie *m, const char *what, long a, long b) {
    fail_at(m, what, a, b, m->pos.frame, m->pos.item);
}

// Keeps the low byte without its sign: 0x01F6 gives 246 and -1 gives 255.
uint8_t lo(int16_t v) {
    return static_cast<uint8_t>(v & 0xFF);
}

// Whether entry e of a block of 4-byte cells lies inside it.
bool cell_in(int32_t e, uint32_t bytes) {
    // Computed in 64 bits so that a large entry cannot wrap round. The whole cell must fit: 944
    // bytes hold entries 0 to 235.
    return e >= 0 && uint64_t(e) * kCellBytes + kCellBytes <= bytes;
}

// The god palette half of the game's palette animation: entries of a source
// table go to the master log and on to the palette object and the system
// palette.
bool set_god(BirthMovie *m, const uint8_t *source, uint32_t source_bytes, int32_t source_entry,
             int32_t count, int32_t target) {
    // A range running past the end is cut, not refused: with 236 entries, 10 entries from 230 on
    // become 6.
    if (target + count > kBirthGodEntries) count = kBirthGodEntries - target;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t s = source_entry + i;
        const int32_t t = target + i;
        // Entries before the bad one are already written by then, but the movie is marked failed
        // and will not run on.
        if (!cell_in(s, source_bytes) || t < 0 || t >= kBirthGodEntries) {
            fail(m, "SetGodPaletteEntries outside its blocks", t, s);
            return false;
        }
        uint8_t *log = m->god_log + t * kCellBytes;
        std::memcpy(log, source + s * kCellBytes, kBirthRgbBytes);
        log[3] = kCellReserved;
    }
    bool changed = false;
    // Goes through the whole palette object, not just the range written above, so entries that lag
    // behind the log catch up here as well.
    const int32_t n = m->god_count < kBirthGodEntries ? m->god_count : kBirthGodEntries;
    for (int32_t k = 0; k < n; ++k) {
        uint8_t *entry = m->god_entries + k * kCellBytes;
        // Entries without the reserved flag do not follow the log and keep their colour.
        if ((entry[3] & kCellReserved) == 0) continue;
        const uint8_t *log = m->god_log + k * kCellBytes;
        std::memcpy(entry, log, kBirthRgbBytes);
        if (m->realized) {
            // The mapping gives the system slot that palette entry k was realized to. System cells
            // have 3 bytes while log cells have 4, hence the different strides.
            uint8_t *sys = m->sys + m->mapping[k] * kBirthRgbBytes;
            if (std::memcmp(sys, log, kBirthRgbBytes) != 0) changed = true;
            std::memcpy(sys, log, kBirthRgbBytes);
        }
    }
    ++m->ops;
    // Moves once per call, and just when a system colour really differs.
    if (changed) ++m->palette_version;
    return true;
}

// Copies a port's picture into the rectangle from (sx, sy) of the picture.
bool blit(BirthMovie *m, const BirthPort &port, int32_t sx, int32_t sy, const Rect16 &r) {
    const int32_t w = r.right - r.left;
    const int32_t h = r.bottom - r.top;
    // An empty rectangle succeeds without a new client version.
    if (w <= 0 || h <= 0) return true;
    const BirthPicture *pic = port.pic;
    if (pic == nullptr) {
        fail(m, "a blit from a port without a picture", sx, sy);
        return false;
    }
    for (int32_t j = 0; j < h; ++j) {
        const int32_t y = sy + j;
        const int32_t ty = r.top + j;
        if (y < 0 || y >= pic->height || ty < 0 || ty >= m->height) continue;
        for (int32_t k = 0; k < w; ++k) {
            const int32_t x = sx + k;
            const int32_t tx = r.left + k;
            // With sx = -3 the first three columns of r are skipped and the fourth takes picture
            // column 0.
            if (x < 0 || x >= pic->width || tx < 0 || tx >= m->width) continue;
            m->client[size_t(ty) * m->width + tx] = pic->pixels[size_t(y) * pic->width + x];
        }
    }
    ++m->client_version;
    return true;
}

// One pass of a text in colour number c at (x, y).
bool text_out(BirthMovie *m, uint16_t font, int32_t x, int32_t y, const uint8_t *text,
              int32_t length, int32_t c) {
    const uint8_t *rgb = nullptr;
    if (c >= 0 && c < kStaticLow) {
        rgb = m->statics + c * kCellBytes;
    } else if (c >= kStaticHigh && c < kSystemColours) {
        // Number 250 gives static colour 250 - 246 + 10 = 14.
        rgb = m->statics + (c - kStaticHigh + kStaticLow) * kCellBytes;
    } else if (c > kFirstGodNumber && c < kStaticHigh) {
        // Numbers 11 to 245 give log entries 1 to 235. Number 10 falls through to the failure
        // below, since the test above is strict.
        rgb = m->god_log + (c - kFirstGodNumber) * kCellBytes;
    } else {
        fail(m, "GetColorIndexRGB of colour 10: the colour is uninitialised", c, 0);
        return false;
    }
    const uint32_t colorref = uint32_t{rgb[0]} | uint32_t{rgb[1]} << 8 | uint32_t{rgb[2]} << 16;
    const int32_t index = m->text.colour(m->text.context, colorref);
    // As unsigned, the callback's -1 becomes a huge number, so one comparison catches both a
    // failed match and an index above 255.
    if (static_cast<uint32_t>(index) >= kSystemColours) {
        fail(m, "the text colour cannot be mapped", c, index);
        return false;
    }
    if (m->text.draw(m->text.context, m->client.get(), m->width, m->height, font, x, y, text,
                     length, index) != 0) {
        fail(m, "the text cannot be drawn", x, y);
        return false;
    }
    ++m->client_version;
    return true;
}

// The game's DrawTextInRect: aligned in the rectangle, with its shadow.
bool draw_text(BirthMovie *m, const Rect16 &r, const uint8_t *text, int32_t length, uint16_t flags,
               int32_t c) {
    if (m->font_index < 0 || m->font_index >= kBirthFonts) {
        fail(m, "the current font index", m->font_index, 0);
        return false;
    }
    const uint16_t font = m->fonts[m->font_index];
    int32_t tw = 0, th = 0;
    if (m->text.measure(m->text.context, font, text, length, &tw, &th) != 0) {
        fail(m, "the text cannot be measured", font, length);
        return false;
    }
    // The difference is cut to 16 bits and the halving rounds towards zero. In a rectangle from
    // 100 to 120, a height of 15 gives 100 + 5 / 2 = 102, and a height of 25 gives 100 - 5 / 2 =
    // 98.
    const int32_t y = r.top + static_cast<int16_t>(r.bottom - th - r.top) / 2;
    int32_t x = 0;
    switch (flags & kAlignMask) {
        case kAlignCentre:
            x = r.left + static_cast<int16_t>(r.right - tw - r.left) / 2;
            break;
        case kAlignLeft:
            x = r.left;
            break;
        case kAlignRight:
            x = r.right - tw;
            break;
        // Any other alignment value draws nothing and still counts as success.
        default:
            return true;
    }
    if ((flags & (kShadow | kShadowBlack)) != 0) {
        // Black wins when both shadow flags are set. Otherwise the shadow takes the colour number
        // after the text's, with 255 wrapping to 0.
        const int32_t shadow = (flags & kShadowBlack) != 0 ? 0 : (c + 1) % kSystemColours;
        // The deep shadow adds two passes one row further down, before the usual one at (1, 1).
        if (m->port_text_word > kDeepShadowAbove) {
            if (!text_out(m, font, x + 1, y + 2, text, length, shadow)) return false;
            if (!text_out(m, font, x + 2, y + 2, text, length, shadow)) return false;
        }
        if (!text_out(m, font, x + 1, y + 1, text, length, shadow)) return false;
    }
    // Drawn last so that the text covers its shadows.
    return text_out(m, font, x, y, text, length, c);
}

// Copies p3 cells of the table named by p1 into the movie's palette copy, from entry p2 on.
// Nothing shows yet: the colours reach the system palette when a fade or an animated text applies
// the copy.
bool run_load_clut(BirthMovie *m, const BirthItem &it) {
    int32_t table = -1;
    for (int32_t i = 0; i < kBirthCluts; ++i)
        if (kClutIds[i] == it.p1) table = i;
    if (table < 0) {
        fail(m, "LoadClut of an unknown table", it.p1, 0);
        return false;
    }
    for (int32_t t = 0; t < it.p3; ++t) {
        const int32_t e = it.p2 + t;
        // Both ends are checked, the palette copy's and that of the table bytes really read. A
        // count of 0 or less copies nothing.
        if (!cell_in(e, m->palette_bytes) ||
            !cell_in(t, static_cast<uint32_t>(m->clut_bytes[table]))) {
            fail(m, "LoadClut outside its blocks", t, e);
            return false;
        }
        std::memcpy(m->copy.get() + e * kCellBytes, m->clut[table] + t * kCellBytes, kCellBytes);
    }
    return true;
}

// The first frame just records the fade. Each later frame works out the level from the frames
// elapsed, scales the snapshot and applies the range with set_god, until the level passes the step
// count.
bool run_fade(BirthMovie *m, int32_t i, int32_t mode) {
    const BirthItem &it = m->items[i];
    BirthFade &fd = m->fades[i];
    const int32_t f = m->pos.frame;
    if (f == it.first) {
        fd.active = true;
        // Each step scales these original colours. Scaling the previous step's result instead
        // would pile up the rounding.
        std::memcpy(fd.snapshot.get(), m->copy.get(), m->palette_bytes);
        fd.start = f;
        fd.steps = it.p1;
        fd.level = 0;
        fd.ticks = fade_ticks(it);
        fd.first_entry = it.p2;
        fd.count = it.p3;
        // The level computation on later frames divides by this.
        if (fd.ticks == 0) {
            fail(m, "a fade with 0 ticks per step", it.p1, 0);
            return false;
        }
        return true;
    }
    // The level is rounded down, so this stays true on the following frames and the same level is
    // applied again on each of them. With 3 ticks and a start at 100, level 1 is applied at frames
    // 103, 104 and 105. fade_steps_at depends on this.
    if (fd.active && mode != kRest && f >= fd.start + static_cast<int16_t>(fd.level * fd.ticks)) {
        fd.level = static_cast<int16_t>((f - fd.start) / fd.ticks);
        if (fd.level <= fd.steps) {
            // A fade in rises from 0 to the step count, a fade out falls from it to 0.
            const int32_t n = it.type == kBirthFadeIn ? fd.level : fd.steps - fd.level;
            // Checking the first and last entry covers the whole range used by the loop below.
            if (!cell_in(fd.first_entry, m->palette_bytes) ||
                (fd.count > 0 && !cell_in(fd.first_entry + fd.count - 1, m->palette_bytes))) {
                fail(m, "ApplyPaletteFadeLevel outside the palette", fd.first_entry, fd.count);
                return false;
            }
            uint8_t *out = m->fade_palette.get();
            std::memcpy(out, fd.snapshot.get(), m->palette_bytes);
            for (int32_t e = fd.first_entry; e < fd.first_entry + fd.count; ++e) {
                // The product is taken in 32 bits, as the game's fade does:
                // in 16 bits it would wrap for fades of more than 128 steps.
                for (int32_t c = 0; c < kBirthRgbBytes; ++c) {
                    uint8_t &v = out[e * kCellBytes + c];
                    // At n = 4 of 16 steps a component of 200 becomes 200 * 4 / 16 = 50; at n
                    // equal to the step count it comes out unchanged.
                    v = static_cast<uint8_t>(int32_t{v} * n / fd.steps);
                }
            }
            m->last_fade_item = i;
            m->last_fade_level = n;
            if (!set_god(m, out, m->palette_bytes, fd.first_entry, fd.count, fd.first_entry))
                return false;
        }
    }
    // In a split run the palette half leaves this to the rest.
    if (f == it.last && mode != kPaletteHalf) fd.active = false;
    return true;
}

// Both accepted ids set the same font index and text word. That word, 18, is below the deep
// shadow's limit, so texts after a SetFont get the single shadow pass.
bool run_set_font(BirthMovie *m, const BirthItem &it) {
    if (it.p1 != kFontA && it.p1 != kFontB) {
        fail(m, "SetFont of a font id other than 3 or 8", it.p1, 0);
        return false;
    }
    m->font_index = kSetFontIndex;
    m->port_text_word = kSetFontTextWord;
    return true;
}

bool run_load_picture(BirthMovie *m, const BirthItem &it) {
    const BirthPicture *pic = pbs_pic(it.p1);
    // The stored picture must also have the base named by the low byte of p3, not just the right
    // id.
    if (pic == nullptr || pic->base != lo(it.p3)) {
        fail(m, "LoadPicture of a picture the store does not hold", it.p1, lo(it.p3));
        return false;
    }
    // Fills the back port, so the window does not change until a SwapAndShow. The colour table
    // stays with the port for that swap.
    BirthPort &back = m->ports[1 - m->front];
    back.pic = pic;
    back.left = back.top = 0;
    back.right = static_cast<int16_t>(pic->width);
    back.bottom = static_cast<int16_t>(pic->height);
    pbs_pic_color_table(pic, 1, back.table);
    return true;
}

// Shared by the check at init and by run_text: accepts captions that are drawn straight to the
// window, not to either port, and are not the version text.
bool text_held(const BirthItem &it) {
    return (it.p3 & (kTextToFront | kTextToBack)) == 0 && it.p2 != kVersionText &&
           it.p1 == kBirthCaptionList;
}

// A text is drawn on its first frame, or on each of its frames if flagged so. Without that flag it
// is left alone in between, and on its last frame the front picture is copied back over it. If
// first and last are the same frame, it is drawn and not removed.
bool run_text(BirthMovie *m, const BirthItem &it, const Rect16 &r, int32_t mode) {
    const int32_t f = m->pos.frame;
    const uint16_t p3 = static_cast<uint16_t>(it.p3);
    const bool first = f == it.first;
    if (first && mode != kRest) {
        // Loads the text's colour and the next one, its shadow, into the god palette. This must
        // come before the drawing, because text_out takes its RGB from the log.
        if ((p3 & kBirthTextAnimate) != 0 &&
            !set_god(m, m->copy.get(), m->palette_bytes, lo(it.p4), kTextColours, lo(it.p4)))
            return false;
        // The palette half ends here; the drawing follows when the item is run again with kRest.
        if (mode == kPaletteHalf) return true;
    }
    if (!first && (p3 & kBirthTextEveryFrame) == 0) {
        if (f != it.last) return true;
        // Cleared just when this caption is still the one noted, so a newer text's number
        // survives.
        if (m->text_shown == it.p2) m->text_shown = 0;
        // The offsets of the last swap are added so that the restored part lines up with the
        // picture on show.
        return blit(m, m->ports[m->front], r.left + m->show_x, r.top + m->show_y, r);
    }
    if (!text_held(it)) {
        fail(m, "a text item the replica does not hold", it.p1, it.p3);
        return false;
    }
    const uint8_t *text = nullptr;
    int32_t length = 0;
    if (pbs_text(it.p2, &text, &length) != 0) {
        fail(m, "the captions are not loaded", it.p2, 0);
        return false;
    }
    const void *zero = length > 0 ? std::memchr(text, 0, length) : nullptr;
    // A caption ends at its first zero byte, if it has one.
    if (zero != nullptr) length = static_cast<int32_t>(static_cast<const uint8_t *>(zero) - text);
    m->text_shown = it.p2;
    // Colour number p4 + 10 is god entry p4. With p4 = 5 the text uses number 15 and its shadow
    // 16, which are entries 5 and 6, the two loaded above for an animated text.
    return draw_text(m, r, text, length, p3, it.p4 + kFirstGodNumber);
}

bool run_swap(BirthMovie *m, const BirthItem &it, const Rect16 &r, int32_t mode) {
    // The flip and the colours belong to the first half. Repeating them in the rest would flip the
    // ports back.
    if (mode != kRest) {
        m->front = 1 - m->front;
        BirthPort &front = m->ports[m->front];
        if (front.pic == nullptr) {
            fail(m, "SwapAndShow of a port without a picture", it.p1, 0);
            return false;
        }
        m->front_pic = front.pic->id;
        // Takes the picture's colours into the movie's palette copy, so later fades and texts work
        // from them. A p2 of 0 leaves the copy alone.
        if (it.p2 != 0) {
            int32_t n = it.p2;
            if (it.p1 + n > kBirthGodEntries) n = kBirthGodEntries - it.p1;
            for (int32_t e = it.p1; e < it.p1 + n; ++e) {
                if (e < 0 || e >= kSystemColours || !cell_in(e, m->palette_bytes)) {
                    fail(m, "CopyPaletteEntries outside its blocks", it.p1, n);
                    return false;
                }
                std::memcpy(m->copy.get() + e * kCellBytes, front.table + e * kCellBytes,
                            kCellBytes);
            }
        }
        // The value of p3 has two uses: 1 applies the colours at once, and below it is also the
        // horizontal picture offset.
        if (it.p3 == kSwapApplies &&
            !set_god(m, front.table, kBirthColourTableBytes, it.p1, it.p2, it.p1))
            return false;
        if (mode == kPaletteHalf) return true;
    }
    // Kept for run_text, which needs the same offsets to restore the picture under a text.
    m->show_x = it.p3;
    m->show_y = it.p4;
    const BirthPort &front = m->ports[m->front];
    return blit(m, front, it.p3 + front.left, it.p4 + front.top, r);
}

// Works out the item's rectangle and passes the item to its handler. Handlers that take no mode
// belong to types for which half_step is false, so they are not run in halves from a palette
// position.
bool run_item(BirthMovie *m, int32_t i, int32_t mode) {
    const BirthItem &it = m->items[i];
    Rect16 r{it.left, it.top, it.right, it.bottom};
    // A right or bottom of 0 stands for the whole client area.
    if (it.right == 0 || it.bottom == 0)
        r = Rect16{m->client_left, m->client_top, m->client_right, m->client_bottom};
    // In a client 480 pixels high, a full rectangle from 0 to 480 becomes 0 to 320. Rectangles
    // less than 320 high, such as a caption's, stay where they are.
    if (m->height > kMovieHeight && r.bottom - r.top >= kMovieHeight) {
        r.top = 0;
        r.bottom = kMovieHeight;
    }
    switch (it.type) {
        case kBirthLoadClut:
            return run_load_clut(m, it);
        case kBirthFadeIn:
        case kBirthFadeOut:
            return run_fade(m, i, mode);
        case kBirthSetFont:
            return run_set_font(m, it);
        case kBirthLoadPicture:
            return run_load_picture(m, it);
        case kBirthText:
            return run_text(m, it, r, mode);
        case kBirthSwapAndShow:
            return run_swap(m, it, r, mode);
        default:
            fail(m, "an item type the replica does not hold", it.type, 0);
            return false;
    }
}

bool active_at(const BirthItem &it, int32_t f) {
    // Both ends count; the last frame is where a text is removed and a fade ends.
    return it.first <= f && f <= it.last;
}

// The fade half of the half-step test.
bool fade_steps_at(const BirthItem &it, int32_t f) {
    if (!is_fade(it.type) || it.p1 == 0 || f <= it.first) return false;
    const int16_t ticks = fade_ticks(it);
    return ticks != 0 && (f - it.first) / ticks <= it.p1;
}

// Whether item's run at frame f starts with a god palette application.
bool half_step(const BirthItem &it, int32_t f) {
    if (is_fade(it.type)) return fade_steps_at(it, f);
    if (it.type == kBirthText) return f == it.first && (it.p3 & kBirthTextAnimate) != 0;
    if (it.type == kBirthSwapAndShow) return it.p3 == kSwapApplies;
    return false;
}

// The validation of one item: the message, or none with the offending value.
const char *refusal(const BirthItem &it, long *value) {
    switch (it.type) {
        case kBirthLoadClut:
            *value = it.p1;
            return it.p1 == kClutIds[0] || it.p1 == kClutIds[1] || it.p1 == kClutIds[2]
                       ? nullptr
                       : "the script: LoadClut of an unknown table";
        case kBirthFadeIn:
        case kBirthFadeOut: {
            const int16_t ticks = fade_ticks(it);
            *value = it.p1 <= 0 ? it.p1 : ticks <= 0 ? ticks : it.p2 < 0 ? it.p2 : it.p3;
            // The value above is picked in the same order as these tests, so it is the first field
            // that fails.
            return it.p1 > 0 && ticks > 0 && it.p2 >= 0 && it.p3 >= 0
                       ? nullptr
                       : "the script: a fade the replica does not hold";
        }
        case kBirthSetFont:
            *value = it.p1;
            return it.p1 == kFontA || it.p1 == kFontB
                       ? nullptr
                       : "the script: SetFont of a font id other than 3 or 8";
        case kBirthLoadPicture: {
            *value = it.p1;
            const BirthPicture *pic = pbs_pic(it.p1);
            return pic != nullptr && pic->base == lo(it.p3)
                       ? nullptr
                       : "the script: a picture the store does not hold";
        }
        case kBirthText:
            *value = it.p1 != kBirthCaptionList ? it.p1 : it.p2 == kVersionText ? it.p2 : it.p3;
            return text_held(it) ? nullptr : "the script: a text the replica does not hold";
        case kBirthSwapAndShow:
            *value = it.p1;
            // As unsigned, a negative entry becomes large, so this accepts 0 to 236.
            return static_cast<uint16_t>(it.p1) < kSwapEntriesBelow
                       ? nullptr
                       : "the script: SwapAndShow's entries";
        default:
            *value = it.type;
            return "the script: an item type the replica does not hold";
    }
}

bool inputs_refused(const BirthStartInputs *in) {
    if (in == nullptr || in->items == nullptr || in->item_count < 1 ||
        in->item_count > kBirthMaxItems)
        return true;
    if (in->client_left >= in->client_right || in->client_top >= in->client_bottom) return true;
    const int64_t w = in->client_right - in->client_left;
    const int64_t h = in->client_bottom - in->client_top;
    // The client rectangle must start at (0, 0), because item rectangles index the client pixels
    // directly.
    if (w * h > kBirthClientAreaMax || in->client_left != 0 || in->client_top != 0) return true;
    if (in->movie_palette == nullptr || in->movie_palette_bytes < kMoviePaletteMin ||
        in->movie_palette_bytes > kMoviePaletteMax)
        return true;
    if (in->god_log == nullptr || in->god_entries == nullptr || in->system_palette == nullptr ||
        in->client_pixels == nullptr || in->static_colours == nullptr)
        return true;
    if (in->god_count > kSystemColours || in->god_count < 0) return true;
    // set_god needs the mapping as soon as the palette is realized.
    if (in->realized && in->mapping == nullptr) return true;
    if (in->text.measure == nullptr || in->text.colour == nullptr || in->text.draw == nullptr)
        return true;
    // The picture store must be ready here, since the item checks look pictures up.
    return pbs_assets_status() != kBirthStoreOk;
}

}  // namespace

// Orders by frame, then item, then phase: (5, 2, 1) comes before (5, 3, 0), and that before (6, 0,
// 0).
int32_t pbs_pos_cmp(BirthPosition a, BirthPosition b) {
    if (a.frame != b.frame) return a.frame < b.frame ? -1 : 1;
    if (a.item != b.item) return a.item < b.item ? -1 : 1;
    if (a.phase != b.phase) return a.phase < b.phase ? -1 : 1;
    return 0;
}

BirthPosition pbs_pos_frame(int32_t f) {
    return BirthPosition{f, 0, 0};
}

// Copies the inputs, so the caller may release its buffers afterwards; the text callbacks' context
// is kept as a pointer and must outlive the movie. On failure *movie stays null and the reason is
// in pbs_movie_init_message until the next init.
int32_t pbs_movie_init(BirthMovie **movie, const BirthStartInputs *in) {
    *movie = nullptr;
    g_init_message[0] = '\0';
    if (inputs_refused(in)) {
        std::snprintf(g_init_message, sizeof g_init_message, "the start's inputs are refused");
        return -1;
    }
    HostPtr<BirthMovie> m = host_new<BirthMovie>();
    m->item_count = in->item_count;
    std::memcpy(m->items, in->items, sizeof(BirthItem) * in->item_count);
    m->client_left = in->client_left;
    m->client_top = in->client_top;
    m->client_right = in->client_right;
    m->client_bottom = in->client_bottom;
    m->width = in->client_right - in->client_left;
    m->height = in->client_bottom - in->client_top;
    m->palette_bytes = in->movie_palette_bytes;
    const size_t pixels = size_t(m->width) * m->height;
    m->client = host_new_array<uint8_t>(pixels);
    std::memcpy(m->client.get(), in->client_pixels, pixels);
    m->copy = host_new_array<uint8_t>(m->palette_bytes);
    std::memcpy(m->copy.get(), in->movie_palette, m->palette_bytes);
    m->fade_palette = host_new_array<uint8_t>(m->palette_bytes);
    // Allocated here so that run_fade need not allocate while the movie plays.
    for (int32_t i = 0; i < m->item_count; ++i)
        if (is_fade(m->items[i].type))
            m->fades[i].snapshot = host_new_array<uint8_t>(m->palette_bytes);
    std::memcpy(m->god_log, in->god_log, sizeof m->god_log);
    m->god_count = in->god_count;
    std::memcpy(m->god_entries, in->god_entries, size_t(in->god_count) * kCellBytes);
    m->realized = in->realized != 0 ? 1 : 0;
    if (m->realized) std::memcpy(m->mapping, in->mapping, size_t(in->god_count));
    std::memcpy(m->sys, in->system_palette, sizeof m->sys);
    std::memcpy(m->statics, in->static_colours, sizeof m->statics);
    for (int32_t t = 0; t < kBirthCluts; ++t) {
        // A missing table or a negative count becomes 0 and an excessive one is cut, so the stored
        // count matches what run_load_clut may read.
        int32_t n = in->clut[t] == nullptr ? 0 : in->clut_bytes[t];
        if (n > kBirthClutBytes) n = kBirthClutBytes;
        if (n < 0) n = 0;
        if (n > 0) std::memcpy(m->clut[t], in->clut[t], size_t(n));
        m->clut_bytes[t] = n;
    }
    std::memcpy(m->fonts, in->fonts, sizeof m->fonts);
    m->font_index = in->font_index;
    m->port_text_word = in->port_text_word;
    m->show_x = in->show_x;
    m->show_y = in->show_y;
    m->text = in->text;
    for (BirthPort &p : m->ports) {
        p.left = m->client_left;
        p.top = m->client_top;
        p.right = m->client_right;
        p.bottom = m->client_bottom;
    }
    // Playing begins at this frame. Earlier frames are not run, so a fade that began before it has
    // no snapshot and stays inactive.
    m->pos = pbs_pos_frame(in->start_frame);
    for (int32_t i = 0; i < m->item_count; ++i) {
        long value = 0;
        const char *why = refusal(m->items[i], &value);
        if (why != nullptr) {
            std::snprintf(g_init_message, sizeof g_init_message, "%s (%d, %ld) at frame %ld item 0",
                          why, i, value, static_cast<long>(in->start_frame));
            // The unfinished movie is released by its HostPtr.
            return -1;
        }
    }
    *movie = m.release();
    return 0;
}

void pbs_movie_free(BirthMovie *movie) {
    // Taking ownership frees the movie at the end of the scope.
    HostPtr<BirthMovie> owned(movie);
}

const char *pbs_movie_init_message() {
    return g_init_message;
}

// Runs everything before the target and stops there. Returns 0 when done, 1 when the target lies
// behind the current position, which cannot be moved back, and -1 on a failure now or earlier.
int32_t pbs_movie_run_to(BirthMovie *m, BirthPosition target) {
    if (m->failed) return -1;
    if (pbs_pos_cmp(target, m->pos) < 0) return 1;
    while (pbs_pos_cmp(m->pos, target) < 0) {
        BirthPosition &p = m->pos;
        // The items of this frame are done, so the next frame starts again at item 0.
        if (p.item >= m->item_count) {
            p = pbs_pos_frame(p.frame + 1);
            continue;
        }
        const BirthItem &it = m->items[p.item];
        if (!active_at(it, p.frame)) {
            p = BirthPosition{p.frame, static_cast<int16_t>(p.item + 1), 0};
            continue;
        }
        // The palette half already ran in an earlier step; finish the item without repeating it.
        if (p.phase == 1) {
            if (!run_item(m, p.item, kRest)) return -1;
            p = BirthPosition{p.frame, static_cast<int16_t>(p.item + 1), 0};
            continue;
        }
        // An item is split just when the target is its own phase 1. Otherwise it runs whole.
        if (target.frame == p.frame && target.item == p.item && target.phase == 1) {
            if (!half_step(it, p.frame)) {
                fail_at(m, "a position after an op the item does not do", it.type, 0, target.frame,
                        target.item);
                return -1;
            }
            const uint32_t before = m->ops;
            if (!run_item(m, p.item, kPaletteHalf)) return -1;
            // Catches an item that looked due but did nothing, such as a fade whose first frame
            // lies before the movie's start.
            if (m->ops != before + 1) {
                fail(m, "the item's op did not run", it.type, long(m->ops - before));
                return -1;
            }
            // The position now equals the target, which ends the loop. The next call continues
            // with the item's rest.
            p.phase = 1;
            continue;
        }
        if (!run_item(m, p.item, kWhole)) return -1;
        p = BirthPosition{p.frame, static_cast<int16_t>(p.item + 1), 0};
    }
    return 0;
}

BirthPosition pbs_movie_pos(const BirthMovie *m) {
    return m->pos;
}
const char *pbs_movie_message(const BirthMovie *m) {
    return m->message;
}
int32_t pbs_movie_failed(const BirthMovie *m) {
    return m->failed ? 1 : 0;
}
int32_t pbs_movie_item_count(const BirthMovie *m) {
    return m->item_count;
}
// Null for an index outside the script.
const BirthItem *pbs_movie_item(const BirthMovie *m, int32_t i) {
    return i >= 0 && i < m->item_count ? &m->items[i] : nullptr;
}
// The pixels stay owned by the movie, one byte each in packed rows of width bytes, and change with
// later runs.
const uint8_t *pbs_movie_client(const BirthMovie *m, int32_t *width, int32_t *height) {
    *width = m->width;
    *height = m->height;
    return m->client.get();
}
// Three bytes per colour, unlike the god log's four.
const uint8_t *pbs_movie_sys(const BirthMovie *m) {
    return m->sys;
}
const uint8_t *pbs_movie_god(const BirthMovie *m) {
    return m->god_log;
}
int32_t pbs_movie_front_pic(const BirthMovie *m) {
    return m->front_pic;
}
int32_t pbs_movie_text_shown(const BirthMovie *m) {
    return m->text_shown;
}
// Both are -1 until a fade has applied its first step.
void pbs_movie_last_fade(const BirthMovie *m, int32_t *item, int32_t *level) {
    *item = m->last_fade_item;
    *level = m->last_fade_level;
}
uint32_t pbs_movie_ops(const BirthMovie *m) {
    return m->ops;
}
uint32_t pbs_movie_client_version(const BirthMovie *m) {
    return m->client_version;
}
uint32_t pbs_movie_palette_version(const BirthMovie *m) {
    return m->palette_version;
}

// Looks from the position to the end of its frame for an active item of the type. For a fade, n is
// the item's index, or negative for a fade starting on this frame; for a LoadPicture it is the
// picture id; a text ignores it. Other types do not match. If nothing is found, out is left
// unchanged.
int32_t pbs_movie_find(const BirthMovie *m, BirthPosition position, int32_t type, int32_t n,
                       BirthPosition *out) {
    const int32_t f = position.frame;
    // At phase 1 the item's palette half is behind, so the search starts with the next item.
    for (int32_t i = position.item + (position.phase == 1 ? 1 : 0); i < m->item_count; ++i) {
        const BirthItem &it = m->items[i];
        if (!active_at(it, f) || it.type != type) continue;
        bool meets = false;
        if (is_fade(it.type))
            meets = (n < 0 && f == it.first) || i == n;
        else if (it.type == kBirthText)
            meets = f == it.first || (it.p3 & kBirthTextEveryFrame) != 0;
        else if (it.type == kBirthLoadPicture)
            meets = it.p1 == n;
        if (!meets) continue;
        *out = BirthPosition{f, static_cast<int16_t>(i), 0};
        return 0;
    }
    return -1;
}

// Gives the position just after the next palette application in this frame, ready as a target for
// pbs_movie_run_to.
int32_t pbs_movie_next_op(const BirthMovie *m, BirthPosition position, BirthPosition *out) {
    const int32_t f = position.frame;
    for (int32_t i = position.item + (position.phase == 1 ? 1 : 0); i < m->item_count; ++i) {
        const BirthItem &it = m->items[i];
        if (!active_at(it, f) || !half_step(it, f)) continue;
        *out = BirthPosition{f, static_cast<int16_t>(i), 1};
        return 0;
    }
    return -1;
}

// Returns 1 when running the rest of the frame would neither draw nor apply a palette. Loads and
// SetFont do not count, as they change state that shows later.
int32_t pbs_movie_inert_rest(const BirthMovie *m, BirthPosition position) {
    const int32_t f = position.frame;
    for (int32_t i = position.item + (position.phase == 1 ? 1 : 0); i < m->item_count; ++i) {
        const BirthItem &it = m->items[i];
        if (!active_at(it, f)) continue;
        if (fade_steps_at(it, f)) return 0;
        if (it.type == kBirthText &&
            (f == it.first || f == it.last || (it.p3 & kBirthTextEveryFrame) != 0))
            return 0;
        if (it.type == kBirthSwapAndShow) return 0;
    }
    // The item at a phase 1 position still has its rest to run. For a text or a swap that rest
    // draws; for a fade it does not.
    if (position.phase == 1 && position.item >= 0 && position.item < m->item_count) {
        const uint16_t type = m->items[position.item].type;
        if (type == kBirthText || type == kBirthSwapAndShow) return 0;
    }
    return 1;
}
