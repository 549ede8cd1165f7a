// The SDL sound player as the loadable module that the program opens at
// the first sound: its entry, zan64_sdl_module, gives this table.
#pragma once

#include "platform/host/host_module.h"

struct HostSoundPlayer;

struct SoundModule {
    HostModuleHead head;
    const HostSoundPlayer *(*player)() = nullptr;  // sdl_sound_player
};

inline constexpr char kSoundModuleEntry[] = "zan64_sdl_module";
ZAN_MODULE_ENTRY const HostModuleHead *zan64_sdl_module();
