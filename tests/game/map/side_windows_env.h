// The world map and status windows as the tests of other areas need them
// when a translated caller draws into them: their data blocks and the status
// window's picture port made as their openings make them, both hidden and
// with no window on the screen (the world map draws nothing; the status
// panels draw into their port and copy it to a memory device context), and
// the population news turned off so that no dialog comes up.
#pragma once

void open_hidden_side_windows();

// The same with the map window's data block, hidden too: a re-centring or a
// dialog closed over the map then draws no square.
void open_hidden_map_windows();
