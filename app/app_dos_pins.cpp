#include "app/app_dos_pins.h"

// The rows come from app/dos_pins.tsv and the digests of the build's
// ZAN_DOS_PINS list (app/CMakeLists.txt writes them out).
const PinnedFile pdos_pins[kDosPinRows] = {
#include "dos_pins_rows.inc"
};

namespace {
const PinnedFile *g_rows = pdos_pins;
int32_t g_count = kDosPinRows;
}  // namespace

void dos_pins_use(const PinnedFile *rows, int32_t count) {
    g_rows = rows ? rows : pdos_pins;
    g_count = rows ? count : kDosPinRows;
}

const PinnedFile *dos_pins(int32_t *count) {
    *count = g_count;
    return g_rows;
}
