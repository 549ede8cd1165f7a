// The Birth replica's interpreter: plays the game's birth movie script by
// itself, outside the emulated machine, into a private 8-bit picture of the
// movie window's client area and private copies of the game's palettes. It
// does for the seven operations the birth script uses what the game's movie
// player does on the emulated screen, so that at any position of the script
// its picture and palettes equal what the game would show there. It never
// reads game memory: everything comes in BirthStartInputs, text is measured,
// mapped and drawn through the caller's three functions, and pictures and
// captions come from the asset store (pbs_assets.h).
#pragma once

#include <cstdint>

#include "present/bs/pbs_assets.h"

// One frame is one tick of the game's 1/60-second movie clock.
inline constexpr int32_t kBirthStartFrame = 1000;
inline constexpr int32_t kBirthMaxItems = 128;
inline constexpr int32_t kBirthGodEntries = 236;
inline constexpr int32_t kBirthFonts = 30;
inline constexpr int32_t kBirthStaticColours = 20;
inline constexpr int32_t kBirthCluts = 3;  // tables 129, 130 and 133
inline constexpr int32_t kBirthClutBytes = 256;
inline constexpr int32_t kBirthRgbBytes = 3;
inline constexpr int32_t kBirthPaletteBytes = 256 * kBirthRgbBytes;  // 256 x red, green, blue
inline constexpr int64_t kBirthClientAreaMax = 4'194'304;
// A text item's p3: its colours animated at its first frame, drawn at
// every frame.
inline constexpr uint16_t kBirthTextAnimate = 0x100;
inline constexpr uint16_t kBirthTextEveryFrame = 0x400;

// Item types.
enum BirthItemType : uint16_t {
    kBirthLoadClut = 2,
    kBirthFadeIn = 3,
    kBirthFadeOut = 4,
    kBirthSetFont = 5,
    kBirthLoadPicture = 6,
    kBirthText = 7,
    kBirthSwapAndShow = 9,
};

// One item of the script: the game's 30-byte script entry less its state.
struct BirthItem {
    uint16_t type = 0;
    int16_t left = 0, top = 0, right = 0, bottom = 0;  // right or bottom 0: the client area
    int32_t first = 0, last = 0;
    int16_t p1 = 0, p2 = 0, p3 = 0, p4 = 0;
};

// A place in the script: phase 0, the items of the frame before `item` have
// run; phase 1, the palette half of item `item` has run too.
struct BirthPosition {
    int32_t frame = 0;
    int16_t item = 0;
    uint8_t phase = 0;
};
// -1, 0 or 1 by frame, then item, then phase.
int32_t pbs_pos_cmp(BirthPosition a, BirthPosition b);
// (f, 0, 0): nothing of frame f has run.
BirthPosition pbs_pos_frame(int32_t f);

// The caller's text functions. measure: 0 with the width and height, else
// failure; colour: the palette index the Windows emulation draws a
// red-green-blue colour (0x00BBGGRR) with, negative for failure; draw: 0,
// else failure.
struct BirthTextFunctions {
    int32_t (*measure)(void *context, uint16_t font, const uint8_t *text, int32_t length,
                       int32_t *width, int32_t *height) = nullptr;
    int32_t (*colour)(void *context, uint32_t rgb) = nullptr;
    int32_t (*draw)(void *context, uint8_t *pixels, int32_t width, int32_t height, uint16_t font,
                    int32_t x, int32_t y, const uint8_t *text, int32_t length,
                    int32_t colour_index) = nullptr;
    void *context = nullptr;
};

// What pbs_movie_init takes; every pointer is borrowed and copied.
struct BirthStartInputs {
    const BirthItem *items = nullptr;
    int32_t item_count = 0;
    int16_t client_left = 0, client_top = 0, client_right = 0, client_bottom = 0;
    int32_t start_frame = 0;
    int16_t show_x = 0, show_y = 0;
    const uint8_t *movie_palette = nullptr;  // 4-byte entries: red, green, blue, flags
    uint32_t movie_palette_bytes = 0;
    const uint8_t *god_log = nullptr;      // 236 entries of 4 bytes
    const uint8_t *god_entries = nullptr;  // the palette object's entries, 4 bytes each
    int32_t god_count = 0;                 // at most 256
    int32_t realized = 0;
    const uint8_t *mapping = nullptr;         // system index per entry when realized
    const uint8_t *system_palette = nullptr;  // 256 x red, green, blue
    const uint8_t *client_pixels = nullptr;   // width x height as the screen shows them
    const uint8_t *static_colours = nullptr;  // 20 x 4 bytes
    const uint8_t *clut[kBirthCluts] = {};    // 129, 130, 133
    int32_t clut_bytes[kBirthCluts] = {};
    uint16_t fonts[kBirthFonts] = {};
    int16_t font_index = 0;
    int16_t port_text_word = 0;
    BirthTextFunctions text;
};

struct BirthMovie;

// 0 and the movie, or -1 with pbs_movie_init_message saying why.
int32_t pbs_movie_init(BirthMovie **movie, const BirthStartInputs *inputs);
void pbs_movie_free(BirthMovie *movie);
const char *pbs_movie_init_message();
// Runs the script up to the target: 0 reached, 1 already past it (nothing
// done), -1 failure (now or earlier).
int32_t pbs_movie_run_to(BirthMovie *movie, BirthPosition target);
BirthPosition pbs_movie_pos(const BirthMovie *movie);
const char *pbs_movie_message(const BirthMovie *movie);
int32_t pbs_movie_failed(const BirthMovie *movie);
int32_t pbs_movie_item_count(const BirthMovie *movie);
const BirthItem *pbs_movie_item(const BirthMovie *movie, int32_t i);
const uint8_t *pbs_movie_client(const BirthMovie *movie, int32_t *width, int32_t *height);
// The system palette (768 bytes); the god log entries (236 x 4 bytes).
const uint8_t *pbs_movie_sys(const BirthMovie *movie);
const uint8_t *pbs_movie_god(const BirthMovie *movie);
int32_t pbs_movie_front_pic(const BirthMovie *movie);
int32_t pbs_movie_text_shown(const BirthMovie *movie);
void pbs_movie_last_fade(const BirthMovie *movie, int32_t *item, int32_t *level);
uint32_t pbs_movie_ops(const BirthMovie *movie);
uint32_t pbs_movie_client_version(const BirthMovie *movie);
uint32_t pbs_movie_palette_version(const BirthMovie *movie);
// 0 and (frame, i, 0) of the first item i at or after the position's item
// (after it in phase 1), active at the frame, of the type and meeting its
// test (fades: n < 0 at the item's first frame, or i = n; texts: at the
// first frame or with p3 bit 0x400; LoadPicture: p1 = n); -1 when none.
int32_t pbs_movie_find(const BirthMovie *movie, BirthPosition position, int32_t type, int32_t n,
                       BirthPosition *out);
// 0 and (frame, i, 1) for the first such item i whose run at the frame
// starts with a god palette application; -1 when none.
int32_t pbs_movie_next_op(const BirthMovie *movie, BirthPosition position, BirthPosition *out);
// 1 when nothing visible is left to do at the frame after the position.
int32_t pbs_movie_inert_rest(const BirthMovie *movie, BirthPosition position);
