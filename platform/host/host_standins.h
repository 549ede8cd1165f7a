// Stand-ins for host services whose modules do not exist yet: the cursors.
// Each does the least that is true for a build without them and goes when
// its module lands.
#pragma once

// Rebuilds the cursor when the magnification changed (no cursors yet: nothing).
void refresh_cursor();
