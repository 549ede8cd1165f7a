/*
 * Keeps pointers to the registered backend tables for lookup by name and, separately, the chosen
 * one that host_backend() hands out.
 */
#include "platform/host/host_backend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

const HostBackend *g_host_backend = nullptr;

namespace {
const HostBackend *g_registered[kHostMaxBackends] = {};
int g_registered_count = 0;
}  // namespace

bool host_register_backend(const HostBackend *backend) {
    // Runs before the capacity check, so a repeated table still answers true when the list is
    // full.
    for (int i = 0; i < g_registered_count; ++i)
        if (g_registered[i] == backend) return true;
    if (backend == nullptr || g_registered_count == kHostMaxBackends) return false;
    g_registered[g_registered_count++] = backend;
    return true;
}

const HostBackend *host_find_backend(const char *name) {
    // Registration compares addresses, not names, so of two tables sharing a name the earlier one
    // is found.
    for (int i = 0; i < g_registered_count; ++i)
        if (name != nullptr && std::strcmp(g_registered[i]->name, name) == 0)
            return g_registered[i];
    return nullptr;
}

void host_no_backend() {
    std::fputs("zan64: no host backend was chosen before the host was used\n", stderr);
    std::abort();
}

// The table need not have been registered.
void host_set_backend(const HostBackend *backend) {
    g_host_backend = backend;
}
