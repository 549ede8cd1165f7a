// The small USER services besides windows and dialogs: GetSystemMetrics from
// a fixed table that follows the emulated screen; LoadIcon, and the decoder
// of a loaded icon with which minimized windows are painted; LoadAccelerators
// and TranslateAccelerator over the executable's ACCELERATOR resources;
// sndPlaySound and MessageBeep, handed to the host and told to the
// presentation; and WinHelp, which has no viewer for the game's help file and
// says so in a message box.
#pragma once

#include <array>
#include <cstdint>

#include "platform/w16/user/user_msg.h"

inline constexpr int kMetricCount = 43;
// GetSystemMetrics indices.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CYVTHUMB = 9;
inline constexpr int SM_CXHTHUMB = 10;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXCURSOR = 13;
inline constexpr int SM_CYCURSOR = 14;
inline constexpr int SM_CYMENU = 15;
inline constexpr int SM_CXFULLSCREEN = 16;
inline constexpr int SM_CYFULLSCREEN = 17;
inline constexpr int SM_MOUSEPRESENT = 19;
inline constexpr int SM_CYVSCROLL = 20;
inline constexpr int SM_CXHSCROLL = 21;
inline constexpr int SM_CXMIN = 28;
inline constexpr int SM_CYMIN = 29;
inline constexpr int SM_CXSIZE = 30;
inline constexpr int SM_CYSIZE = 31;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CXMINTRACK = 34;
inline constexpr int SM_CYMINTRACK = 35;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;
inline constexpr int SM_CXICONSPACING = 38;
inline constexpr int SM_CYICONSPACING = 39;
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

    friend bool operator==(const IconCacheEntry &, const IconCacheEntry &) = default;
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
extern const std::array<int16_t, kMetricCount> g_metrics;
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
// 1 with the image that the loaded module's icon group id chooses (as
// LoadIcon would) decoded into at most 32 x 32 pixels 0xAARRGGBB, top row
// first, indexed y x 32 + x: opaque where the AND mask is clear, transparent
// where it is set; else 0. Nothing is loaded into the emulated memory: the
// host shows it as the program's own icon.
int w16_module_icon_argb(uint16_t group_id, uint32_t *argb, int32_t *width, int32_t *height);
// Empties the icon cache and the accelerator tables (USER reset); the blocks
// handed out stay the game's.
void w16_user_misc_reset();
