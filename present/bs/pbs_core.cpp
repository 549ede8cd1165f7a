// The Birth replica's drawing core (pbs_core.h).
#include "present/bs/pbs_core.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/w16/gdi/gdi_text.h"
#include "platform/w16/obs/w16q.h"
#include "present/bs/pbs_game.h"

namespace {

// Gathers what the movie interpreter needs to start from the emulated game's memory, and serves it
// afterwards with three text callbacks that replay its requests on the emulation's drawing code.
// pbs_core_start reads the script, the palettes, the fonts and the window's current pixels into
// one BirthStartInputs and passes it to pbs_movie_init. The pointers in those inputs lead mostly
// to locals and temporary blocks, which works because the interpreter copies the data before it
// returns. A start that fails goes through fail, which leaves the core empty. The core is also the
// context of the callbacks, so it must stay at its address while its movie lives.
constexpr uint32_t kPaletteCopyMax = 65'536;
constexpr uint32_t kGodLogBytes = kBirthGodEntries * 4;
// Calc-rect makes the call measure without drawing, and no-prefix counts an ampersand as an
// ordinary character instead of an underline mark.
constexpr uint16_t kMeasureFormat = kDtCalcRect | kDtSingleLine | kDtNoPrefix;

// Resets the core first, so a failed start leaves no half-filled snapshot behind. The reason is
// cut at 159 characters, which leaves room for the terminator in the caller's 160-byte buffer.
int32_t fail(BirthCore *core, char *message, const char *why) {
    pbs_core_free(core);
    const size_t n = strnlen(why, kBsCoreMessageChars);
    std::memcpy(message, why, n);
    message[n] = '\0';
    return -1;
}

int16_t rd16s(uint32_t address) {
    return static_cast<int16_t>(w16q_rd16(address, nullptr));
}

// A block of plain malloc: the core treats a failed allocation as an
// ordinary failure.
struct Block {
    uint8_t *bytes = nullptr;
    // A size of 0 still asks for one byte, since calloc may answer 0 with null and that would pass
    // for a lack of memory. The zero fill matters too: pbs_core_start leaves off-screen pixels as
    // they come.
    explicit Block(size_t n) : bytes(static_cast<uint8_t *>(std::calloc(n == 0 ? 1 : n, 1))) {}
    ~Block() { std::free(bytes); }
    Block(const Block &) = delete;
    Block &operator=(const Block &) = delete;
};

// Whether a whole block can be read.
bool read_all(uint32_t address, void *buffer, int32_t n) {
    // A short read counts as a failure.
    return w16q_read(address, buffer, n) == n;
}

}  // namespace

// Reads the whole script in one go before decoding, so a failed read leaves items untouched.
// Fields are put together byte by byte, low byte first, whatever the host's alignment or byte
// order.
int32_t pbs_core_read_script(uint32_t script, int32_t count, BirthItem *items) {
    // The upper bound keeps the read inside raw. A count of 0 passes here, while pbs_core_start
    // insists on at least 1.
    if (count < 0 || count > kBirthMaxItems) return -1;
    uint8_t raw[kBirthMaxItems * kBsEntryBytes];
    if (!read_all(script, raw, count * int32_t{kBsEntryBytes})) return -1;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t *e = raw + i * kBsEntryBytes;
        // The cast restores the sign: bytes 2C 01 give 300, bytes FF FF give -1.
        auto w = [e](uint32_t at) { return static_cast<int16_t>(e[at] | e[at + 1] << 8); };
        auto l = [e](uint32_t at) {
            return static_cast<int32_t>(uint32_t{e[at]} | uint32_t{e[at + 1]} << 8 |
                                        uint32_t{e[at + 2]} << 16 | uint32_t{e[at + 3]} << 24);
        };
        BirthItem &it = items[i];
        it.type = static_cast<uint16_t>(w(0));
        it.left = w(kBsEntryRect);
        it.top = w(kBsEntryRect + 2);
        it.right = w(kBsEntryRect + 4);
        it.bottom = w(kBsEntryRect + 6);
        it.first = l(kBsEntryFirst);
        it.last = l(kBsEntryLast);
        it.p1 = w(kBsEntryP1);
        it.p2 = w(kBsEntryP1 + 2);
        it.p3 = w(kBsEntryP1 + 4);
        it.p4 = w(kBsEntryP1 + 6);
    }
    return 0;
}

void pbs_core_free(BirthCore *core) {
    // The movie goes first, because the reset below overwrites the core's pointer to it.
    pbs_movie_free(core->movie);
    *core = BirthCore{};
}

int32_t pbs_core_client_vis(const BirthCore *core, int32_t *x, int32_t *y, Rgn *region) {
    return w16q_wnd_client_vis(core->window, x, y, region) == 0 ? 0 : -1;
}

int32_t pbs_core_start(BirthCore *core, uint32_t player, int32_t start_frame,
                       char message[kBsCoreMessageChars + 1]) {
    pbs_core_free(core);
    message[0] = '\0';
    if (w16q_rd16(kBsNoPaletteDevice, nullptr) != 0 ||
        w16q_rd16(kBsIs16ColorDisplay, nullptr) != 0 || w16q_rd16(kBsMonochromeMode, nullptr) != 0)
        return fail(core, message, "not the 256-colour path");

    // The script.
    BirthStartInputs in;
    // Read as signed, so a word of 0x8000 or more turns negative and fails the check for at least
    // 1.
    const int16_t count = rd16s(pbs_far(player, kBsPlayerEntries));
    const uint32_t script = w16q_rd32(pbs_far(player, kBsPlayerScript), nullptr);
    if (count < 1 || count > kBirthMaxItems)
        return fail(core, message, "the script cannot be read");
    if (pbs_core_read_script(script, count, core->items) != 0)
        return fail(core, message, "the script cannot be read");
    in.items = core->items;
    in.item_count = count;
    in.client_left = rd16s(pbs_far(player, kBsPlayerClient));
    in.client_top = rd16s(pbs_far(player, kBsPlayerClient + 2));
    in.client_right = rd16s(pbs_far(player, kBsPlayerClient + 4));
    in.client_bottom = rd16s(pbs_far(player, kBsPlayerClient + 6));
    in.show_x = rd16s(pbs_far(player, kBsPlayerOriginX));
    in.show_y = rd16s(pbs_far(player, kBsPlayerOriginY));
    in.start_frame = start_frame;

    // The player's palette copy.
    uint32_t base = 0, size = 0;
    const uint16_t copy = w16q_rd16(pbs_far(player, kBsPlayerPaletteCopy), nullptr);
    if (!w16q_block(copy, &base, &size) || size > kPaletteCopyMax)
        return fail(core, message, "the movie palette cannot be read");
    Block palette(size);
    if (palette.bytes == nullptr) return fail(core, message, "no memory");
    if (!read_all(base, palette.bytes, static_cast<int32_t>(size)))
        return fail(core, message, "the movie palette cannot be read");
    in.movie_palette = palette.bytes;
    in.movie_palette_bytes = size;

    // The master palette's entries.
    uint8_t god_log[kGodLogBytes];
    const uint16_t log_handle = w16q_rd16(kBsHGodLogPalette, nullptr);
    // The minimum of 948 bytes is the 4-byte header plus 236 entries of 4 bytes, so the read
    // behind the header stays inside the block.
    if (!w16q_block(log_handle, &base, &size) || size < kBsLogPaletteMinBlock ||
        !read_all(base + kBsLogPaletteHeader, god_log, kGodLogBytes))
        return fail(core, message, "the god log palette cannot be read");
    in.god_log = god_log;

    // The palette object behind it.
    const uint16_t god = w16q_rd16(kBsHGodPalette, nullptr);
    PaletteInfo pal;
    if (god == 0 || !w16q_palette(god, &pal)) return fail(core, message, "no god palette");
    // Capped at 256, the size of the core's mapping array.
    const int32_t god_count = pal.count > 256 ? 256 : pal.count;
    in.god_entries = pal.entries;
    in.god_count = god_count;
    in.realized = pal.realized;
    in.mapping = pal.slots;
    core->god_palette = god;
    core->mapping_count = god_count;
    if (pal.slots != nullptr) std::memcpy(core->mapping, pal.slots, size_t(god_count));
    core->realized = pal.realized;

    // The rest of the palettes, the colour tables and the fonts.
    in.system_palette = w16q_system_rgb();
    uint8_t statics[kBsStaticSystemColorsBytes] = {};
    w16q_read(kBsStaticSystemColors, statics, sizeof statics);
    in.static_colours = statics;
    uint8_t cluts[kBirthCluts][kBirthClutBytes] = {};
    const uint32_t clut_at[kBirthCluts] = {kBsClut129Colors, kBsClut130Colors, kBsClut133Colors};
    for (int32_t t = 0; t < kBirthCluts; ++t) {
        in.clut[t] = cluts[t];
        // The number of bytes really read goes along, and LoadClut later refuses entries beyond
        // it.
        in.clut_bytes[t] = w16q_read(clut_at[t], cluts[t], kBirthClutBytes);
    }
    for (int32_t f = 0; f < kBirthFonts; ++f)
        in.fonts[f] = w16q_rd16(kBsZanFonts + 2 * uint32_t(f), nullptr);
    in.font_index = rd16s(kBsCurrentFontIndex);
    const uint32_t port = w16q_rd32(pbs_far(player, kBsPlayerPort), nullptr);
    // Must be set before pbs_core_client_vis below, which takes the window from the core.
    core->window = w16q_rd16(pbs_far(port, kBsPortWindow), nullptr);
    in.port_text_word = rd16s(pbs_far(port, kBsPortTextWord));

    // The movie window and what the screen shows of it.
    const int64_t w = int64_t{in.client_right} - in.client_left;
    const int64_t h = int64_t{in.client_bottom} - in.client_top;
    if (w <= 0 || h <= 0 || w * h > kBirthClientAreaMax)
        return fail(core, message, "the movie window");
    int32_t ox = 0, oy = 0;
    Rgn region;
    if (pbs_core_client_vis(core, &ox, &oy, &region) != 0)
        return fail(core, message, "the movie window");
    Block client(size_t(w * h));
    uint8_t *pixels = client.bytes;
    if (pixels == nullptr) return fail(core, message, "no memory");
    int32_t sw = 0, sh = 0;
    const uint8_t *screen = w16q_screen(&sw, &sh);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const int32_t px = ox + x, py = oy + y;
            // Pixels outside the screen keep the block's zero. With a client origin of x = -5,
            // columns 0 to 4 stay 0 and column 5 comes from screen column 0.
            if (screen != nullptr && px >= 0 && py >= 0 && px < sw && py < sh)
                pixels[y * w + x] = screen[size_t(py) * sw + px];
        }
    }
    in.client_pixels = pixels;
    in.text = BirthTextFunctions{tx_measure, tx_color, tx_draw, core};
    const int32_t r = pbs_movie_init(&core->movie, &in);
    if (r != 0) return fail(core, message, pbs_movie_init_message());
    // Filled in after the interpreter has started, the last step that can fail.
    core->player = player;
    core->script = script;
    core->item_count = count;
    core->client_width = static_cast<int32_t>(w);
    core->client_height = static_cast<int32_t>(h);
    return 0;
}

// Replays a measuring DrawText on a one-pixel surface. The width comes from the replay, the height
// from the font's own record; on failure neither output is written.
int32_t tx_measure(void *, uint16_t font, const uint8_t *text, int32_t length, int32_t *width,
                   int32_t *height) {
    FontInfo info;
    if (!w16q_font(font, &info)) return -1;
    DrawReplay q;
    q.op = kReplayDrawText;
    q.font = font;
    q.text = reinterpret_cast<const char *>(text);
    q.length = length;
    q.dt_format = kMeasureFormat;
    q.rect = W16Rect{0, 0, 1, 1};
    uint8_t pixel = 0;
    const DrawSurface surface{&pixel, 1, 1, 1, 0};
    if (w16q_draw_on(&surface, &q) < 0) return -1;
    *width = q.dt_out;
    *height = info.height;
    return 0;
}

// Returns the palette index the emulation finds for the colour, or -1. No surface is needed, as
// nothing is drawn.
int32_t tx_color(void *core, uint32_t rgb) {
    DrawReplay q;
    q.op = kReplayColour;
    q.palette = static_cast<BirthCore *>(core)->god_palette;
    // A plain colour, as the game sets its text colours: matched with the
    // god palette selected.
    q.lookup = rgb & 0x00FF'FFFFu;
    if (w16q_draw_on(nullptr, &q) < 0) return -1;
    return q.result;
}

// The rows are packed, so the surface's pitch equals its width. Opaque is 0 so that the text pass
// can lie over the shadow passes drawn before it. Failure is 1 here, not -1; the interpreter tests
// for nonzero.
int32_t tx_draw(void *, uint8_t *pixels, int32_t width, int32_t height, uint16_t font, int32_t x,
                int32_t y, const uint8_t *text, int32_t length, int32_t colour_index) {
    const DrawSurface surface{pixels, width, height, width, 0};
    DrawReplay q;
    q.op = kReplayTextOut;
    q.font = font;
    q.x1 = x;
    q.y1 = y;
    q.text = reinterpret_cast<const char *>(text);
    q.length = length;
    q.colour = static_cast<uint8_t>(colour_index);
    q.opaque = 0;
    return w16q_draw_on(&surface, &q) < 0 ? 1 : 0;
}
