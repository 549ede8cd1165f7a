// The small USER services besides windows and dialogs: GetSystemMetrics from
// a fixed table that follows the emulated screen; LoadIcon, and the decoder
// of a loaded icon with which minimized windows are painted; LoadAccelerators
// and TranslateAccelerator over the executable's ACCELERATOR resources;
// sndPlaySound and MessageBeep, handed to the host and told to the
// presentation; and WinHelp, which has no viewer for the game's help file and
// says so in a message box.
#pragma once

#include <cstdint>

#include "platform/w16/user/user_msg.h"

inline constexpr int kMetricCount = 43;
inline constexpr int kIconCache = 8;
inline constexpr int kAccelTables = 4;
inline constexpr int kAccelEntries = 64;

// Accelerator flags.
inline constexpr uint8_t FVIRTKEY = 0x01;
inline constexpr uint8_t FSHIFT = 0x04;
inline constexpr uint8_t FCONTROL = 0x08;
inline constexpr uint8_t FALT = 0x10;
inline constexpr uint8_t kAccelLast = 0x80;
// sndPlaySound flags, WinHelp commands, stock icons.
inline constexpr uint16_t SND_ASYNC = 0x0001;
inline constexpr uint16_t SND_NODEFAULT = 0x0002;
inline constexpr uint16_t HELP_QUIT = 0x0002;
inline constexpr uint16_t HELP_CONTENTS = 0x0003;
inline constexpr uint16_t IDI_APPLICATION = 0x7F00;
inline constexpr uint16_t IDI_HAND = 0x7F01;
inline constexpr uint16_t IDI_ASTERISK = 0x7F04;

struct IconCacheEntry {
    uint16_t instance = 0;
    uint16_t id = 0;
    uint16_t handle = 0;  // a global memory handle
    uint32_t length = 0;  // bytes of the ICON resource (2 for a stock icon)
};
struct AccelEntry {
    uint8_t flags = 0;
    uint16_t key = 0;
    uint16_t command = 0;
};
struct AccelTable {
    uint16_t handle = 0;  // what LoadAccelerators gave
    uint32_t count = 0;   // at most 64
    AccelEntry entries[kAccelEntries];
};

// The state, visible for tests.
extern int16_t g_metrics[kMetricCount];
extern IconCacheEntry g_icons[kIconCache];
extern int32_t g_nicons;
extern AccelTable g_acc[kAccelTables];
extern int32_t g_nacc;

// Windows functions.
int16_t w16_GetSystemMetrics(int16_t index);
uint16_t w16_LoadIcon(uint16_t instance, uint32_t name);
uint16_t w16_LoadAccelerators(uint16_t instance, uint32_t name);
int16_t w16_TranslateAccelerator(uint16_t hwnd, uint16_t haccel, uint32_t msg);
int16_t w16_sndPlaySound(uint32_t name, uint16_t flags);
void w16_MessageBeep(uint16_t type);
int16_t w16_WinHelp(uint16_t hwnd, uint32_t help_file, uint16_t command, uint32_t data);

// 1 with at most 32 x 32 pixels of a loaded icon decoded, top row first:
// colours as COLORREFs and mask bytes (1 where the AND mask is set), indexed
// y x 32 + x; else 0.
int w16_icon_decode(uint16_t icon, uint32_t *colours, uint8_t *mask, int32_t *width,
                    int32_t *height);
// Empties the icon cache and the accelerator tables (USER reset); the blocks
// handed out stay the game's.
void w16_user_misc_reset();
