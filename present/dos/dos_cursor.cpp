#include "present/dos/dos_cursor.h"

#include <cstring>

#include "platform/host/host_ptr.h"
#include "present/dos/dos_compose.h"
#include "present/dos/dos_shapes.h"

namespace dos_cursor_cpp {
namespace {

// The game's cursor resource ids and the sprites that stand for them.
constexpr int32_t kCursorWaitFirst = 131;  // 131 and 132: wait cursors, the pointer hidden
constexpr int32_t kCursorWaitLast = 132;
constexpr int32_t kCursorTarget = 133;    // drawn as the DOS target sprite
constexpr int32_t kCursorOwnFirst = 136;  // 136..143: the game's own cursor is shown
constexpr int32_t kCursorOwnLast = 143;
constexpr int32_t kCursorFamily = 10;
constexpr int32_t kCursorArrowSprite = 7;
constexpr int32_t kCursorTargetSprite = 2;
constexpr uint32_t kCursorOpaque = 0xFF000000u;  // alpha 255

struct Cursor {
    int32_t id = 0;
    int32_t hidden_rule = 0;
    DosCursorImage record;
    bool have = false;
    // The last build.
    int32_t kind = 0;
    int32_t hidden = 0;
    int16_t width = 0, height = 0;
    HostPtr<uint32_t[]> pixels;
    int32_t capacity = 0;  // in pixels; grown, never shrunk
    uint32_t generation = 0;
    uint8_t rgb[kDosDacBytes] = {};
    // What the image was last painted from: the DAC as it stood and the
    // sprite's pixels. The profile asks for the pointer after every event
    // (two for each tile the game blits); while both are the same the image
    // is the same, and converting the DAC and painting again cost a
    // microsecond an event.
    uint8_t painted_dac[kDosDacBytes] = {};
    HostPtr<uint8_t[]> painted_sprite;
    int32_t painted_size = -1;  // of the sprite in pixels; -1 none painted
};
Cursor g_cur;

// The image of a visible sprite in the palette, written into the buffer: 1
// when some pixel differs from the one before.
bool paint(Cursor &c, const DosSprite &s) {
    const int32_t n = int32_t{s.width} * s.height;
    bool changed = false;
    if (n > c.capacity) {
        c.pixels = host_new_array<uint32_t>(static_cast<uint64_t>(n));
        c.capacity = n;
        changed = true;
    }
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t v = s.pixels[i];
        const uint8_t *rgb = &c.rgb[3 * v];
        const uint32_t p = v == 0 ? 0
                                  : kCursorOpaque | uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 |
                                        uint32_t{rgb[2]};
        changed |= c.pixels[i] != p;
        c.pixels[i] = p;
    }
    return changed;
}

// 1 when the DAC and the sprite are those of the last painting.
bool painted_from(const Cursor &c, const DosDac &dac, const DosSprite &s) {
    const int32_t n = int32_t{s.width} * s.height;
    return n == c.painted_size && n <= c.capacity &&
           std::memcmp(c.painted_dac, dac.colours, kDosDacBytes) == 0 &&
           std::memcmp(c.painted_sprite.get(), s.pixels, static_cast<size_t>(n)) == 0;
}

// Converts the DAC, paints the sprite and keeps what it was painted from: 1
// when some pixel differs from the one before.
bool repaint(Cursor &c, const DosDac &dac, const DosSprite &s) {
    pdos_dac_to_rgb8(&dac, c.rgb);
    const bool changed = paint(c, s);
    const int32_t n = int32_t{s.width} * s.height;
    if (n > c.painted_size) c.painted_sprite = host_new_array<uint8_t>(static_cast<uint64_t>(n));
    std::memcpy(c.painted_sprite.get(), s.pixels, static_cast<size_t>(n));
    std::memcpy(c.painted_dac, dac.colours, kDosDacBytes);
    c.painted_size = n;
    return changed;
}

}  // namespace
}  // namespace dos_cursor_cpp

void pdos_cursor_reset() {
    using namespace dos_cursor_cpp;
    g_cur = Cursor{};
}

void pdos_cursor_set_id(int32_t id) {
    using namespace dos_cursor_cpp;
    g_cur.id = id;
}

int32_t pdos_cursor_set_hidden_rule(int32_t flag) {
    using namespace dos_cursor_cpp;
    g_cur.hidden_rule = flag != 0 ? 1 : 0;
    return g_cur.hidden_rule;
}

void pdos_cursor_update() {
    using namespace dos_cursor_cpp;
    Cursor &c = g_cur;
    const int32_t kind = pdos_compose_kind();
    int32_t hidden =
        (c.id >= kCursorWaitFirst && c.id <= kCursorWaitLast) || c.hidden_rule != 0 ? 1 : 0;
    if (hidden == 0 && c.id >= kCursorOwnFirst && c.id <= kCursorOwnLast) {
        if (c.have || kind != c.kind) {
            c.have = false;
            ++c.generation;
        }
        c.kind = kind;
        return;
    }
    int16_t width = 0, height = 0;
    bool changed = false;
    if (hidden == 0) {
        const DosSprite *s = pdos_shape(
            kCursorFamily, c.id == kCursorTarget ? kCursorTargetSprite : kCursorArrowSprite);
        if (s == nullptr || s->pixels == nullptr || s->width == 0 || s->height == 0) {
            hidden = 1;
        } else {
            const DosMachine *m = kind == kComposeShowsCore ? pdos_ma() : pdos_mn();
            changed = (!painted_from(c, m->dac, *s) && repaint(c, m->dac, *s)) || !c.have;
            width = static_cast<int16_t>(s->width);
            height = static_cast<int16_t>(s->height);
        }
    }
    if (!c.have || changed || hidden != c.hidden || kind != c.kind || width != c.width ||
        height != c.height)
        ++c.generation;
    c.have = true;
    c.kind = kind;
    c.hidden = hidden;
    c.width = width;
    c.height = height;
    c.record = DosCursorImage{
        hidden, width, height, 0, 0, hidden != 0 ? nullptr : c.pixels.get(), c.generation};
}

const DosCursorImage *pdos_cursor_current() {
    using namespace dos_cursor_cpp;
    if (!g_cur.have) return nullptr;
    g_cur.record.generation = g_cur.generation;
    return &g_cur.record;
}
