#include "platform/w16/user/user_cursor.h"

#include <algorithm>
#include <cstring>

#include "platform/vm/ne_loader.h"
#include "platform/vm/vm_block.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/gdi/gdi_pal.h"
#include "platform/w16/obs/w16_obs.h"

CursorEntry g_cursors[kCursorMax];
int32_t g_cursor_count = 0;
uint16_t g_current_cursor = 0;

namespace {

constexpr uint16_t kRtCursor = 1;
constexpr uint16_t kRtGroupCursor = 12;
constexpr uint16_t kGmemMoveableZeroInit = 0x42;

// A resource's bytes when they lie inside the image, else null.
const uint8_t *cursor_resource_bytes(const NeModule *m, const NeResource *r) {
    if (uint64_t{r->file_offset} + r->length > m->image_length) return nullptr;
    return m->image + r->file_offset;
}

// The first image of the executable's cursor group `id`: the handle of a
// block holding a copy of it, with the resource's place; 0 on any failure.
uint16_t cursor_from_exe(uint16_t id, const uint8_t **resource, uint32_t *length) {
    const NeModule *m = ne_loaded();
    if (m == nullptr) return 0;
    const NeResource *group = ne_find_resource(m, kRtGroupCursor, id);
    if (group == nullptr || group->length < 20) return 0;
    const uint8_t *dir = cursor_resource_bytes(m, group);
    if (dir == nullptr || (dir[4] | dir[5] << 8) == 0) return 0;
    const uint16_t image_id = static_cast<uint16_t>(dir[18] | dir[19] << 8);
    const NeResource *image = ne_find_resource(m, kRtCursor, image_id);
    if (image == nullptr || image->length == 0) return 0;
    const uint8_t *bytes = cursor_resource_bytes(m, image);
    if (bytes == nullptr) return 0;
    const uint16_t handle = new_block(bytes, image->length);
    if (handle == 0) return 0;
    *resource = bytes;
    *length = image->length;
    return handle;
}

const CursorEntry *cursor_entry(uint16_t handle) {
    if (handle == 0) return nullptr;
    for (int32_t i = 0; i < g_cursor_count; ++i) {
        if (g_cursors[i].handle == handle) return &g_cursors[i];
    }
    return nullptr;
}

}  // namespace

void w16_user_cursor_reset() {
    // Entries are only ever added at the end: those beyond the count are unused.
    std::fill_n(g_cursors, g_cursor_count, CursorEntry{});
    g_cursor_count = 0;
    g_current_cursor = 0;
}

uint16_t w16_current_cursor() {
    return g_current_cursor;
}

int32_t w16_cursor_info(uint16_t handle, uint16_t *instance, uint16_t *id) {
    const CursorEntry *c = cursor_entry(handle);
    *instance = c != nullptr ? c->instance : 0;
    *id = c != nullptr ? c->id : 0;
    return c != nullptr ? 0 : -1;
}

uint16_t new_block(const uint8_t *bytes, uint32_t length) {
    uint16_t handle = 0;
    const uint16_t sel = vm_block_alloc(length, kGmemMoveableZeroInit, &handle);
    if (sel == 0) return 0;
    // The block's tiles share one contiguous host allocation.
    if (length > 0) std::memcpy(vm_seg(sel)->host, bytes, length);
    return handle;
}

uint16_t w16_LoadCursor(uint16_t instance, uint32_t name) {
    // 1. Integer ids only.
    if (name > 0xFFFF) return 0;
    const uint16_t id = static_cast<uint16_t>(name);
    // 2. A cursor loaded before.
    for (int32_t i = 0; i < g_cursor_count; ++i) {
        if (g_cursors[i].instance == instance && g_cursors[i].id == id) return g_cursors[i].handle;
    }
    CursorEntry e;
    e.instance = instance;
    e.id = id;
    if (instance != 0) {
        // 3. From the executable: the group's first image.
        e.handle = cursor_from_exe(id, &e.resource, &e.resource_length);
    } else {
        // 4. A predefined cursor: a block holding its id.
        if (id < kIdcFirst || id > kIdcLast) return 0;
        const uint8_t bytes[2] = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)};
        e.handle = new_block(bytes, 2);
    }
    // 5. Kept while the table has room.
    if (e.handle == 0) return 0;
    if (g_cursor_count < kCursorMax) g_cursors[g_cursor_count++] = e;
    return e.handle;
}

uint16_t w16_SetCursor(uint16_t handle) {
    // 1. A due frame leaves, the observer ticks.
    w16_present(0);
    w16_obs_tick();
    // 2. The new current cursor.
    const uint16_t previous = g_current_cursor;
    g_current_cursor = handle;
    if (handle == previous) return previous;
    // 3, 4. The observation, then the presentation's pointer.
    w16_obs_cursor(handle, previous);
    if (w16_obs_begin()) {
        const CursorEntry *c = cursor_entry(handle);
        if (const auto present = w16_observer().present_cursor) {
            if (c == nullptr) {
                present(nullptr, 0, 0);
            } else if (c->resource != nullptr) {
                present(c->resource, static_cast<int32_t>(c->resource_length), 0);
            } else {
                present(nullptr, 0, c->id);
            }
        }
        w16_obs_end();
    }
    return previous;
}
