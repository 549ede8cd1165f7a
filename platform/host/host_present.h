// The hand-over of a finished frame of the emulated 8-bit screen: the
// rectangle type every damaged area is named with, and the host's side of
// presenting (frame dumps and the pump of native events). Also showing the
// presentation's view buffer in the window, the frame dumps of automated
// runs, the PNG snapshot of the window's picture and the emulated desktop
// size that fills the window.
#pragma once

#include <cstdint>

// A half-open rectangle x0 <= x < x1, y0 <= y < y1; empty when x0 >= x1 or
// y0 >= y1. The all-zero rectangle is the usual empty value.
struct DirtyRect {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
};

// Called once per presented frame with the 8-bit screen (stride = width),
// its size, the system palette (256 red, green, blue triples) and the damaged
// rectangle (half-open, screen coordinates): writes the frame dumps asked for
// and pumps the host's native events.
void host_present(const uint8_t *pixels, int32_t width, int32_t height, const uint8_t *palette,
                  int32_t left, int32_t top, int32_t right, int32_t bottom);

// The presentation hands the window its view buffer: x0..x1 x y0..y1 is the
// part that changed (view pixels, half-open), frame the XRGB picture being
// shown (or null) with its size. Writes a tick dump when one is due; when
// the rectangle is not empty, the whole view buffer replaces the window's
// picture, and the show counts towards the snapshot.
void host_show(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint32_t *frame, int32_t width,
               int32_t height);

// The dump folders (--dump-frames, --dump-presented): 0, or -1 when the path
// is not an existing folder or is too long (the setting stays); null or empty
// turns the dumps off. A new presented folder counts tick dumps from 0.
inline constexpr int32_t kDumpDirMax = 1003;
inline constexpr int32_t kPresentedDirMax = 999;
int32_t hm_set_dump_dir(const char *path);
int32_t hm_set_presented_dir(const char *path);

// The smallest and the largest emulated desktop.
inline constexpr int32_t kGameScreenMinWidth = 640;
inline constexpr int32_t kGameScreenMinHeight = 480;
inline constexpr int32_t kGameScreenMaxWidth = 2726;
inline constexpr int32_t kGameScreenMaxHeight = 1600;
// The game has made its main window: from now on it is running (an exit asks
// first). Gives the emulated desktop size that fills the window: 1, or 0
// when the view is not ready.
int32_t host_game_screen(int32_t *width, int32_t *height);
// The desktop size after the window changed (in: the present size): 1 or 0.
int32_t host_game_screen_follow(int32_t *width, int32_t *height);

// An 8-bit BMP of the picture (rows of width bytes, top first) with its
// palette of 256 red, green, blue triples; nothing when the file cannot be
// created (or the picture is empty).
void write_bmp8(const char *path, const uint8_t *pixels, int32_t width, int32_t height,
                const uint8_t *palette);
// A 24-bit BMP of the XRGB picture: 0, or -1 when a size is not positive, the
// pixels are null, the row buffer cannot be had or the file cannot be created.
int32_t write_bmp24(const char *path, const uint32_t *pixels, int32_t width, int32_t height);
// A PNG of exactly what the view shows (8-bit RGBA, the view's size in
// device pixels, top row first), written atomically; nothing when the path is
// null or empty or there is no view. Failures are silent.
void snapshot_to(const char *path);

extern char g_dumpdir[kDumpDirMax + 1];       // 8-bit frame dumps, empty when off
extern char g_presdir[kPresentedDirMax + 1];  // presented-frame and tick dumps, empty when off
extern uint32_t g_frames;                     // host_present calls since start, the dump number
extern uint32_t g_ticks_dumped;               // tick dumps since the presented folder was set
extern int32_t g_in_game;                     // the game has made its main window

// For tests: no dump folders, counters at zero, the snapshot settings unread,
// the game not running.
void host_present_reset();
