/*
 * Passes each fault to the observer, if one is set, and then to host_fault, both with the
 * statement address in vm_site.
 */
#include "platform/vm/vm_fault.h"

#include "platform/host/host.h"
#include "platform/vm/vm_cpu.h"

VmFaultHandler g_fault_handler = nullptr;

void vm_fault(FaultKind kind, uint32_t value, const char *text) {
    const int32_t k = static_cast<int32_t>(kind);
    if (g_fault_handler != nullptr) g_fault_handler(k, value, vm_site, text);
    host_fault(k, value, vm_site, text);
}

void vm_set_fault_handler(VmFaultHandler handler) {
    g_fault_handler = handler;
}
