// The message boxes the game shows, recorded while a BoxLog lives: each box's
// text, icon and caption as it shows, answered at once (with OK unless the
// test chooses another button) so that the game goes on. It owns the observation hub while it
// lives; drawing operations are recorded too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/w16/obs/w16_obs.h"

struct ShownBox {
    std::string text;  // the lines joined with '\n'
    uint16_t icon = 0;
    std::string caption;
};

class BoxLog {
  public:
    BoxLog();
    ~BoxLog();
    BoxLog(const BoxLog &) = delete;
    BoxLog &operator=(const BoxLog &) = delete;

    std::vector<ShownBox> boxes;
    std::vector<DrawOp> draws;
    // The command that answers every box (IDOK, IDYES, IDNO, IDCANCEL).
    uint16_t answer = 1;
};
