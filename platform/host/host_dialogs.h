// The host's dialogs behind the game's common file dialogs: the choice of a
// saved-game file name and the question before an existing file is
// replaced. Both are modal and pump the host's events while open.
#pragma once

#include <cstdint>

// Asks the player for a saved-game file name (save 1 for saving, 0 for
// loading; the title and a default extension of at most 3 characters, both
// possibly empty): 1 with a NUL-terminated name of 1 to 12 characters in
// `name` (at least 13 bytes), 0 when the player cancels.
int32_t host_choose_file(int32_t save, const char *title, const char *default_ext, char *name);
// 1 when the existing file of that name may be replaced, else 0.
int32_t host_confirm_overwrite(const char *name);
