// The Birth replica's drawing core: the bridge between the interpreter
// (pbs_movie.h) and the emulation. It gathers the interpreter's start inputs
// from game memory through the guarded queries, and supplies the text
// functions that measure, match and draw with the Windows emulation's fonts
// and palette. One core serves the view, another the check.
#pragma once

#include <cstdint>

#include "platform/w16/gdi/rgn.h"
#include "present/bs/pbs_movie.h"

inline constexpr int32_t kBsCoreMessageChars = 159;

struct BirthCore {
    BirthMovie *movie = nullptr;  // owned
    uint32_t player = 0;          // the game's SequencePlayer
    uint32_t script = 0;
    int32_t item_count = 0;
    BirthItem items[kBirthMaxItems] = {};  // the script as started
    uint16_t window = 0;                   // the movie window
    uint16_t god_palette = 0;              // g_hGodPalette
    int32_t client_width = 0, client_height = 0;
    int32_t mapping_count = 0;
    uint8_t mapping[256] = {};
    int32_t realized = 0;
};

// Snapshots the game's movie player at `player` and starts an interpreter on
// it at the start frame: 0 with an empty message, or -1 with the reason.
int32_t pbs_core_start(BirthCore *core, uint32_t player, int32_t start_frame,
                       char message[kBsCoreMessageChars + 1]);
// Reads count entries of a game movie script into items: 0, or -1 when the
// script cannot be read.
int32_t pbs_core_read_script(uint32_t script, int32_t count, BirthItem *items);
// Frees the movie and clears the core.
void pbs_core_free(BirthCore *core);
// The movie window's client origin on the screen and its visible region: 0,
// or -1 when the window cannot be read.
int32_t pbs_core_client_vis(const BirthCore *core, int32_t *x, int32_t *y, Rgn *region);

// The text functions the core hands the interpreter (context: the core).
int32_t tx_measure(void *core, uint16_t font, const uint8_t *text, int32_t length, int32_t *width,
                   int32_t *height);
int32_t tx_color(void *core, uint32_t rgb);
int32_t tx_draw(void *core, uint8_t *pixels, int32_t width, int32_t height, uint16_t font,
                int32_t x, int32_t y, const uint8_t *text, int32_t length, int32_t colour_index);
