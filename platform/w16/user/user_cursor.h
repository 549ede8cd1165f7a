// Cursors: LoadCursor and SetCursor. The emulation never draws a cursor into
// the 8-bit screen. LoadCursor gives the game a global memory handle for the
// first image of a cursor group of the executable (or for a predefined
// Windows cursor) and keeps it in a table of at most 64 entries; SetCursor
// hands the chosen cursor's CURSOR resource, or the predefined id, to the
// presentation, which shows it as the host's pointer at the host mouse
// position.
#pragma once

#include <cstdint>

inline constexpr int32_t kCursorMax = 64;
// The predefined cursors LoadCursor(0, id) accepts: IDC_ARROW to the last.
inline constexpr uint16_t kIdcFirst = 32512;
inline constexpr uint16_t kIdcLast = 32650;

struct CursorEntry {
    uint16_t instance = 0;              // 0 for predefined cursors
    uint16_t id = 0;                    // resource id or predefined id
    uint16_t handle = 0;                // the global block given to the game
    const uint8_t *resource = nullptr;  // the CURSOR resource in the executable's image
    uint32_t resource_length = 0;       // 0 for predefined cursors

    friend bool operator==(const CursorEntry &, const CursorEntry &) = default;
};

// The state, visible for tests.
extern CursorEntry g_cursors[kCursorMax];
extern int32_t g_cursor_count;
extern uint16_t g_current_cursor;

// Empties the table; no cursor is current. Part of the USER reset.
void w16_user_cursor_reset();
uint16_t w16_current_cursor();
// 0 with the entry's instance and id when the handle is in the table; -1
// with both 0 otherwise.
int32_t w16_cursor_info(uint16_t handle, uint16_t *instance, uint16_t *id);
// A new moveable, zero-filled global block holding a copy of the bytes: its
// handle, 0 when it cannot be made.
uint16_t new_block(const uint8_t *bytes, uint32_t length);

// Windows functions.
uint16_t w16_LoadCursor(uint16_t instance, uint32_t name);
uint16_t w16_SetCursor(uint16_t handle);
