// Link-time stand-ins for host services whose modules do not exist yet. Each
// does the least its callers rely on; it goes away when its module provides
// the function.
#include "platform/host/host_standins.h"

void refresh_cursor() {}
