// The presentation's entry points as the host calls them (the host lies
// below the presentation and reaches it only through this table, which main
// installs with host_set_present_hooks).
#pragma once

struct HostPresentHooks;
const HostPresentHooks *present_host_hooks();
