// What the program and its loadable modules (the GTK window, the SDL sound
// player) agree on. A module is a shared object with one entry function,
// extern "C", that gives the module's table; the table starts with this
// head, which the program checks before it uses anything else of the
// table. A module calls the host's functions in the program itself: it
// carries no copy of the host, whose state is the program's.
#pragma once

#include <cstdint>

// Raise it whenever a module's table, or a host function, structure or
// variable that a module uses, changes: a module of another build then
// refuses to load instead of calling into the program with another layout.
inline constexpr uint32_t kHostModuleAbi = 1;

struct HostModuleHead {
    uint32_t abi = 0;   // kHostModuleAbi of the module's build
    uint32_t size = 0;  // the bytes of the whole table
};

// The entry: the head of the module's table (its first member). A module's
// other names are hidden; its entry is marked to be seen.
using HostModuleEntry = const HostModuleHead *(*)();
#define ZAN_MODULE_ENTRY extern "C" __attribute__((visibility("default")))
