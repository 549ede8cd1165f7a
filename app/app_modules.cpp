#include "app/app_modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

#include "app/app_files.h"
#include "app/app_locate.h"
#include "platform/gtk/gtk_module.h"
#include "platform/host/host_gamefiles.h"
#include "platform/host/host_sound.h"
#include "platform/sound/sdl_module.h"

namespace {

// A module's path: the program's folder, the installed modules' folder
// relative to it, and the file's name.
constexpr size_t kModulePathMax = kPlaceMax + 128;

// Opens the module file from the program's folder, else from the installed
// module folder, and checks the head of the table its entry gives: the table,
// or null with why. Every symbol of the module is bound as it opens, so a
// host function the program lacks is said here, not met later as a crash.
const HostModuleHead *open_module(const char *file, const char *entry, uint32_t size, char *why,
                                  size_t why_size) {
    char exe_dir[kPlaceMax];
    if (host_exe_dir(exe_dir, sizeof exe_dir) != 0) {
        say_into(why, why_size, "the program's folder cannot be found");
        return nullptr;
    }
    char places[2][kModulePathMax];
    std::snprintf(places[0], sizeof places[0], "%s/%s", exe_dir, file);
    std::snprintf(places[1], sizeof places[1], "%s/%s/%s", exe_dir, ZAN_MODULE_DIR_FROM_BIN, file);
    for (const char *path : places) {
        if (access(path, F_OK) != 0) continue;
        void *handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            say_into(why, why_size, "%s", dlerror());
            return nullptr;
        }
        const auto get = reinterpret_cast<HostModuleEntry>(dlsym(handle, entry));
        const HostModuleHead *head = get ? get() : nullptr;
        // A module stays loaded for the run, even one refused here: the
        // libraries it brought ran their set-up, and GLib's and its kin's
        // are not made to be unloaded.
        if (!head || head->abi != kHostModuleAbi || head->size != size) {
            say_into(why, why_size, "%s is not a module of this build of zan64", path);
            return nullptr;
        }
        return head;
    }
    say_into(why, why_size, "%s is neither in %s nor in %s/%s", file, exe_dir, exe_dir,
             ZAN_MODULE_DIR_FROM_BIN);
    return nullptr;
}

// The SDL player, opened at the first call; null (said once) without it.
const HostSoundPlayer *sdl_player() {
    static const HostSoundPlayer *player = nullptr;
    static bool tried = false;
    if (tried) return player;
    tried = true;
    char why[kPlaceMax * 3];
    const auto *module = reinterpret_cast<const SoundModule *>(
        open_module(ZAN_SOUND_MODULE, kSoundModuleEntry, sizeof(SoundModule), why, sizeof why));
    if (module) {
        player = module->player();
    } else {
        std::fprintf(stderr,
                     "zan64: the sound module cannot be opened (%s); the game runs without sound\n",
                     why);
    }
    return player;
}

// Every call but `make` is for a player that `make` gave, so the module is
// open by then.
const HostSoundPlayer kLazyPlayer = {
    [](const uint8_t *wav, size_t size) -> void * {
        const HostSoundPlayer *p = sdl_player();
        return p ? p->make(wav, size) : nullptr;
    },
    [](void *player) { sdl_player()->play(player); },
    [](void *player) { sdl_player()->pause(player); },
    [](void *player) { sdl_player()->stop(player); },
    [](void *player) { sdl_player()->drop(player); },
    [](void *player) { return sdl_player()->playing(player); },
    [](void *player) { return sdl_player()->duration(player); },
};

}  // namespace

const GtkModule *app_gtk_module(char *why, size_t size) {
    return reinterpret_cast<const GtkModule *>(
        open_module(ZAN_GTK_MODULE, kGtkModuleEntry, sizeof(GtkModule), why, size));
}

const HostSoundPlayer &app_sound_player() {
    return kLazyPlayer;
}
