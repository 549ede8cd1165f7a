#include "platform/host/host_time.h"

#include "platform/host/host_backend.h"

int32_t g_pause_depth = 0;
uint64_t g_pause_at = 0;
uint64_t g_paused_us = 0;

namespace {
uint64_t raw_us() { return host_backend().raw_now_ns() / 1000; }
}  // namespace

uint64_t host_now_us() {
    if (g_pause_depth > 0) return g_pause_at - g_paused_us;
    return raw_us() - g_paused_us;
}

void hm_pause_begin() {
    if (g_pause_depth++ == 0) g_pause_at = raw_us();
}

void hm_pause_end() {
    if (g_pause_depth <= 0) return;
    if (--g_pause_depth == 0) g_paused_us += raw_us() - g_pause_at;
}
