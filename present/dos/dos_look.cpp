/*
 * Plugs the DOS presentation into the general one by handing over a table of function pointers,
 * and writes the DOS diagnostics as two text lines. Nothing here is reached through the table
 * until pdos_look_register has run.
 */
#include "present/dos/dos_look.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "present/dos/dos_diag.h"
#include "present/dos/dos_profile.h"
#include "present/dos/dos_standins.h"
#include "present/present_dos_look.h"

namespace {

constexpr size_t kRowsLineMax = 976;  // items are added while the line is shorter
constexpr char kDiagWord[] = "presentation-diag ";

// Appends the formatted text when it fits.
template <typename... Args>
void diag_append(char *line, size_t size, const char *format, Args... args) {
    // Writing starts on the old terminator; snprintf cuts text that is too long and still
    // terminates the line.
    const size_t n = std::strlen(line);
    if (n + 1 < size) std::snprintf(line + n, size - n, format, args...);
}

// The counters' line and the scene rows' line.
void diag_lines(void (*write)(const char *line)) {
    // Both lines share this buffer, so write must be done with the text before it returns.
    char line[2048];
    std::snprintf(line, sizeof line, "%spdos", kDiagWord);
    for (int32_t i = 0; i < kDosDiagKinds; ++i) {
        const char *name = pdos_diag_name(i);
        if (name != nullptr)
            diag_append(line, sizeof line, " %s %" PRIu64, name, pdos_diag_count(i));
    }
    write(line);
    std::snprintf(line, sizeof line, "%spdos_rows", kDiagWord);
    const int32_t rows = pdos_diag_rows();
    for (int32_t r = 0; r < rows; ++r) {
        uint64_t counters[kDosDiagRowCounters] = {};
        const int32_t scene = pdos_diag_row_at(r, counters);
        for (int32_t j = 0; j < kDosDiagRowCounters; ++j) {
            // The length is tested before an item is added, so the line can pass the limit by one
            // item.
            if (counters[j] == 0 || std::strlen(line) >= kRowsLineMax) continue;
            diag_append(line, sizeof line, " r%d.%s %" PRIu64, scene, pdos_diag_row_name(j),
                        counters[j]);
        }
    }
    write(line);
}

// The entries are matched to the members of PresentDosLook by position, so their order must follow
// that struct.
const PresentDosLook kDosLookTable = {
    &pdos_profile,
    diag_lines,
    pdos_reskin_diag,
    pdos_reskin_diag2,
    pdos_adapt_note,
    pdos_adapt_filter,
    pdos_pend_release,
    pdos_seq_note_press,
    pdos_slots_pending,
    pdos_slots_open,
    pdos_slots_live,
    pdos_slots_input,
    pdos_slots_close,
    pdos_reskin_popup_hidden,
    pdos_reskin_a_rects_drop,
    pdos_reskin_hidden_wnds,
    pdos_reskin_bar_ext,
    pdos_bsync,
    pdos_bsync_name,
};

}  // namespace

void pdos_look_register() {
    present_set_dos_look(&kDosLookTable);
}
