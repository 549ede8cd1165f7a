/*
 * Writes emulated frames to BMP files when a dump folder is set, passes changed views on to the
 * window and takes one snapshot in scripted runs. host_present numbers a frame, dumps it and then
 * pumps events; host_show writes tick dumps, shows the view and counts towards the snapshot. Both
 * reach the presentation through host_present_hooks and test a hook for null before calling it.
 * The folder strings and counters are globals shared by these paths, and an empty folder string
 * means that dump is off.
 */
#include "platform/host/host_present.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/host_backend.h"
#include "platform/host/host_input.h"
#include "platform/host/host_time.h"
#include "platform/host/host_window.h"
#include "res/load_le.h"

char g_dumpdir[kDumpDirMax + 1] = "";
char g_presdir[kPresentedDirMax + 1] = "";
uint32_t g_frames = 0;
uint32_t g_ticks_dumped = 0;
int32_t g_in_game = 0;

namespace {

// The palette the visible profile gives with an indexed tick dump.
uint8_t g_tick_rgb[768];
// The snapshot of the environment: the show it is taken at (-1 until read)
// and the non-empty shows so far.
int64_t g_snapshot_at = -1;
uint64_t g_snapshot_shows = 0;

constexpr int64_t kSnapshotDefaultAt = 200;
constexpr int32_t kBmpInfoBytes = 40;
constexpr int32_t kBmpPixelsPerMetre = 2835;  // 72 dots per inch

// The dump file's path: "<folder>/<kind>-<number of at least 5 digits>.bmp".
struct DumpPath {
    // The 64 spare bytes hold the separators, the kind, up to ten digits, the extension and the
    // terminator. With the longest kind, "presented", that is 26 bytes after the folder.
    char text[kDumpDirMax + 64];
    DumpPath(const char *folder, const char *kind, uint32_t number) {
        std::snprintf(text, sizeof text, "%s/%s-%05u.bmp", folder, kind, number);
    }
};

// Sets a dump folder: empty turns it off; otherwise an existing folder whose
// path fits.
int32_t set_dump_folder(char *slot, size_t room, const char *path) {
    if (!path || !*path) {
        slot[0] = 0;
        return 0;
    }
    struct stat st;
    // The length is tested first, and room includes the terminator, so a path of exactly room
    // bytes is refused. The slot is written after all three tests pass, which keeps the former
    // folder on failure.
    if (std::strlen(path) >= room || stat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
    std::strcpy(slot, path);
    return 0;
}

// The 14-byte file header and the 40-byte information header of a bottom-up
// BMP without compression.
void bmp_headers(uint8_t *h, uint32_t pixel_offset, uint32_t image_bytes, int32_t width,
                 int32_t height, uint32_t bits, uint32_t colours) {
    // Fields not stored below, such as the compression at offset 30, rely on this clearing. The
    // positive height stored at offset 22 is what tells readers that the bottom row comes first.
    std::memset(h, 0, pixel_offset < 54 ? pixel_offset : 54);
    h[0] = 'B';
    h[1] = 'M';
    store32le(h + 2, pixel_offset + image_bytes);
    store32le(h + 10, pixel_offset);
    store32le(h + 14, kBmpInfoBytes);
    store32le(h + 18, static_cast<uint32_t>(width));
    store32le(h + 22, static_cast<uint32_t>(height));
    store16le(h + 26, 1);
    store16le(h + 28, bits);
    store32le(h + 34, image_bytes);
    store32le(h + 38, kBmpPixelsPerMetre);
    store32le(h + 42, kBmpPixelsPerMetre);
    store32le(h + 46, colours);
}

// Row bytes rounded up to a multiple of 4, and whether the file's sizes fit
// the header's 32-bit fields.
bool bmp_rows(int32_t width, int32_t height, uint32_t bytes_per_pixel, uint32_t header,
              uint32_t *row_bytes, uint32_t *image_bytes) {
    if (width <= 0 || height <= 0) return false;
    // A row of 5 pixels at 3 bytes is 15 bytes and becomes (15 + 3) / 4 * 4 = 16. The 64-bit
    // product cannot wrap even for the largest int32_t sizes, so the limit test below sees the
    // true size.
    const uint64_t row = (static_cast<uint64_t>(width) * bytes_per_pixel + 3) / 4 * 4;
    const uint64_t image = row * static_cast<uint64_t>(height);
    if (image + header > UINT32_MAX) return false;
    *row_bytes = static_cast<uint32_t>(row);
    *image_bytes = static_cast<uint32_t>(image);
    return true;
}

// ZAN64_SNAPSHOT_AT as a decimal number, 200 when unset; text that is no
// number reads as 0, which never matches a show.
int64_t snapshot_at() {
    const char *at = std::getenv("ZAN64_SNAPSHOT_AT");
    if (!at) return kSnapshotDefaultAt;
    errno = 0;
    const long long v = std::strtoll(at, nullptr, 10);
    // A number out of range sets errno and also gives 0. The count is at least 1 when compared, so
    // 0 means no snapshot.
    return errno == 0 ? v : 0;
}

}  // namespace

void write_bmp8(const char *path, const uint8_t *pixels, int32_t width, int32_t height,
                const uint8_t *palette) {
    constexpr uint32_t kHeader = 54 + 1024;
    uint32_t row_bytes = 0, image_bytes = 0;
    if (!path || !pixels || !bmp_rows(width, height, 1, kHeader, &row_bytes, &image_bytes)) return;
    // One buffer serves first for the header and palette, then for each row, so it takes the
    // larger of the two sizes. A 640-pixel row needs 640 bytes but the header needs 1078.
    auto *row = static_cast<uint8_t *>(std::calloc(row_bytes > kHeader ? row_bytes : kHeader, 1));
    if (!row) return;
    std::FILE *f = std::fopen(path, "wb");
    if (f) {
        bmp_headers(row, kHeader, image_bytes, width, height, 8, 256);
        for (int i = 0; i < 256; ++i) {
            // BMP palette entries are blue, green, red and a zero byte, the reverse of the
            // incoming triples. A null palette gives 256 black entries.
            uint8_t *e = row + 54 + 4 * i;
            e[0] = palette ? palette[3 * i + 2] : 0;
            e[1] = palette ? palette[3 * i + 1] : 0;
            e[2] = palette ? palette[3 * i] : 0;
            e[3] = 0;
        }
        std::fwrite(row, 1, kHeader, f);
        // Clears the header bytes left in the buffer, so the padding after each row's pixels is
        // written as zeros.
        std::memset(row, 0, row_bytes);
        for (int32_t y = height - 1; y >= 0; --y) {
            std::memcpy(row, pixels + static_cast<size_t>(y) * static_cast<size_t>(width),
                        static_cast<size_t>(width));
            std::fwrite(row, 1, row_bytes, f);
        }
        std::fclose(f);
    }
    std::free(row);
}

int32_t write_bmp24(const char *path, const uint32_t *pixels, int32_t width, int32_t height) {
    constexpr uint32_t kHeader = 54;
    uint32_t row_bytes = 0, image_bytes = 0;
    if (!path || !pixels || !bmp_rows(width, height, 3, kHeader, &row_bytes, &image_bytes))
        return -1;
    auto *row = static_cast<uint8_t *>(std::calloc(row_bytes > kHeader ? row_bytes : kHeader, 1));
    if (!row) return -1;
    std::FILE *f = std::fopen(path, "wb");
    if (!f) {
        std::free(row);
        return -1;
    }
    bmp_headers(row, kHeader, image_bytes, width, height, 24, 0);
    std::fwrite(row, 1, kHeader, f);
    std::memset(row, 0, row_bytes);
    for (int32_t y = height - 1; y >= 0; --y) {
        const uint32_t *src = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        uint8_t *d = row;
        for (int32_t x = 0; x < width; ++x, d += 3) {
            // The low byte is blue: 0x00112233 is written as 33 22 11, and the top byte is
            // dropped.
            const uint32_t p = src[x];
            d[0] = static_cast<uint8_t>(p);
            d[1] = static_cast<uint8_t>(p >> 8);
            d[2] = static_cast<uint8_t>(p >> 16);
        }
        std::fwrite(row, 1, row_bytes, f);
    }
    std::fclose(f);
    std::free(row);
    return 0;
}

void host_present(const uint8_t *pixels, int32_t width, int32_t height, const uint8_t *palette,
                  int32_t, int32_t, int32_t, int32_t) {
    // Counts even when dumps are off. The frame and presented dumps of one call share this number,
    // so their files can be paired.
    const uint32_t n = ++g_frames;
    if (g_dumpdir[0])
        write_bmp8(DumpPath(g_dumpdir, "frame", n).text, pixels, width, height, palette);
    const HostPresentHooks &present = host_present_hooks();
    const uint32_t *shown = nullptr;
    int32_t sw = 0, sh = 0;
    // Without a visible_shows_core hook no presented dump is written here, while host_show takes
    // the missing hook to mean that the core is shown and writes no tick dump.
    if (g_presdir[0] && present.visible_shows_core && present.visible_shows_core() &&
        present.shown_frame && present.shown_frame(&shown, &sw, &sh))
        write_bmp24(DumpPath(g_presdir, "presented", n).text, shown, sw, sh);
    // Pumping comes last, so the dumps are finished before events can change what is shown.
    pump();
}

void host_show(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint32_t *frame, int32_t width,
               int32_t height) {
    const HostPresentHooks &present = host_present_hooks();
    // This block stands before the empty-rectangle test, so a tick can be dumped even when no part
    // of the view changed.
    if (frame && g_presdir[0]) {
        const int32_t reason = present.show_reason ? present.show_reason() : 0;
        const bool shows_core = !present.visible_shows_core || present.visible_shows_core();
        if ((reason == 2 || reason == 3) && !shows_core) {
            const DumpPath path(g_presdir, "tick", ++g_ticks_dumped);
            // The indexed picture with its own palette is preferred; if the hook is absent, fails
            // or gives an empty picture, the XRGB frame is written under the same tick number.
            const uint8_t *indexed = nullptr;
            int32_t iw = 0, ih = 0;
            if (present.shown_indexed && present.shown_indexed(&indexed, &iw, &ih, g_tick_rgb) &&
                indexed && iw > 0 && ih > 0)
                write_bmp8(path.text, indexed, iw, ih, g_tick_rgb);
            else
                write_bmp24(path.text, frame, width, height);
        }
    }
    if (x0 >= x1 || y0 >= y1) return;
    const HostBackend &be = host_backend();
    if (g_bits && be.has_window() && be.view_show) be.view_show();

    // Shows are counted while ZAN64_SNAPSHOT names a path, with or without a window. Equality
    // makes the snapshot happen at one count, by default the 200th non-empty show, and not at
    // later ones.
    const char *snapshot = std::getenv("ZAN64_SNAPSHOT");
    if (!snapshot || !*snapshot) return;
    if (g_snapshot_at < 0) g_snapshot_at = snapshot_at();
    if (static_cast<int64_t>(++g_snapshot_shows) == g_snapshot_at) snapshot_to(snapshot);
}

int32_t hm_set_dump_dir(const char *path) {
    return set_dump_folder(g_dumpdir, sizeof g_dumpdir, path);
}

int32_t hm_set_presented_dir(const char *path) {
    const int32_t result = set_dump_folder(g_presdir, sizeof g_presdir, path);
    // Turning the dumps off or failing to set a folder leaves the tick count as it was.
    if (result == 0 && g_presdir[0]) g_ticks_dumped = 0;
    return result;
}

int32_t host_game_screen(int32_t *width, int32_t *height) {
    // Set before the hook is looked up, so the game counts as running even when no size can be
    // given.
    g_in_game = 1;
    const HostPresentHooks &present = host_present_hooks();
    if (!present.game_screen) return 0;
    return present.game_screen(kGameScreenMaxWidth, kGameScreenMaxHeight, width, height);
}

int32_t host_game_screen_follow(int32_t *width, int32_t *height) {
    const HostPresentHooks &present = host_present_hooks();
    if (!present.game_screen_follow) return 0;
    return present.game_screen_follow(kGameScreenMaxWidth, kGameScreenMaxHeight, width, height);
}

void host_present_reset() {
    g_dumpdir[0] = 0;
    g_presdir[0] = 0;
    g_frames = 0;
    g_ticks_dumped = 0;
    g_in_game = 0;
    // A negative value makes the next counted show read ZAN64_SNAPSHOT_AT again.
    g_snapshot_at = -1;
    g_snapshot_shows = 0;
}
