#include "platform/headless/headless.h"
#include "platform/host/host_backend.h"

namespace {
const HostBackend *g_backend = nullptr;
}

const HostBackend &host_backend() { return g_backend ? *g_backend : g_headless_backend; }
void host_set_backend(const HostBackend *backend) { g_backend = backend; }
