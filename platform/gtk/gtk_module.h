// The GTK backend as the loadable module that the program opens when it
// wants a window: its entry, zan64_gtk_module, gives this table.
#pragma once

#include "platform/host/host_module.h"

struct GtkModule {
    HostModuleHead head;
    void (*register_backend)() = nullptr;  // gtk_backend_register
    bool (*open)() = nullptr;              // gtk_backend_open
};

inline constexpr char kGtkModuleEntry[] = "zan64_gtk_module";
ZAN_MODULE_ENTRY const HostModuleHead *zan64_gtk_module();
