/*
 * Wraps the SDL sound player in a loadable module's table.
 */
#include "platform/sound/sdl_module.h"

#include "platform/sound/sdl_sound.h"

ZAN_MODULE_ENTRY const HostModuleHead *zan64_sdl_module() {
    // Static, because the returned head points into it.
    static const SoundModule module = {{kHostModuleAbi, sizeof(SoundModule)},
                                       [] { return &sdl_sound_player(); }};
    return &module.head;
}
