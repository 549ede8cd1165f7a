// What every fuzz target counts as a failure besides the sanitizers' own: a
// check of the target that does not hold (the file and line are said), and
// the program stopping (a fault, or an exit no input should reach). Both
// abort, so libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "platform/headless/headless.h"
#include "platform/host/host.h"  // HostStop
#include "platform/host/host_backend.h"

[[noreturn]] inline void fuzz_check_failed(const char *file, int line) {
    std::fprintf(stderr, "%s:%d: check failed\n", file, line);
    std::abort();
}
#define fuzz_check(ok) ((ok) ? (void)0 : fuzz_check_failed(__FILE__, __LINE__))

// The stop hook of every target.
[[noreturn]] inline void fuzz_stop_is_a_crash(const HostStop &s) {
    std::fprintf(stderr, "fuzz: the program stopped (status %d, fault %d: %s)\n", s.status,
                 s.fault_kind, s.text != nullptr ? s.text : "");
    std::abort();
}

// The host every target runs on, set once a process: the headless backend
// (a fault report shows its text there), stops counted as crashes.
inline void fuzz_host_init() {
    [[maybe_unused]] static const bool ready = [] {
        host_set_backend(&g_headless_backend);
        host_set_stop_hook(fuzz_stop_is_a_crash);
        return true;
    }();
}
