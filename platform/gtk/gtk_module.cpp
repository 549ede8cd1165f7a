/*
 * Returns a static table's head, which carries the ABI number and the table's size.
 */
#include "platform/gtk/gtk_module.h"

#include "platform/gtk/gtk_backend.h"

ZAN_MODULE_ENTRY const HostModuleHead *zan64_gtk_module() {
    static const GtkModule module = {
        {kHostModuleAbi, sizeof(GtkModule)}, gtk_backend_register, gtk_backend_open};
    return &module.head;
}
