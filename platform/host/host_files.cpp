#include "platform/host/host_files.h"

void close_files() {}
