// A caller of each API bridge with all arguments 0 (api_invoke_gen.cpp,
// generated with the bridges), so tests can reach every bridge by name.
#pragma once

#include <cstdint>

struct ApiInvoke {
    const char *name;             // the Windows function's name
    void (*call)(uint32_t site);  // calls API_<name>(site, 0, ...)
};
extern const ApiInvoke api_invokes[];
extern const int api_invoke_count;
