// What the Birth replica's game tests share: the movie player's fixture with
// the game's resource files open, the replica's asset store open on the
// generated folder, a master palette and its realized palette object, a
// 512 x 320 movie window with its port, and a player of the generated birth
// script; and the probe the birth sequence's start sends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/w16/obs/w16_obs.h"
#include "tests/game/movie_kit.h"

class BirthKit : public MovieKit {
  protected:
    static constexpr int16_t kWindowWidth = 512;
    static constexpr int16_t kWindowHeight = 320;
    static constexpr int16_t kWindowLeft = 40;
    static constexpr int16_t kWindowTop = 30;
    // The birth script's place in the generated image.
    static constexpr uint32_t kBirthScript = 0x13D8'0000;

    void SetUp() override;
    void TearDown() override;
    // A player of the birth script from its start tick (CreateSequencePlayer)
    // with the movie callback given.
    uint32_t make_player(uint32_t callback = 0);
    // An entry probe of a routine from a call site, its arguments the words
    // given (in a block of the scratch memory).
    ObsProbe probe(uint32_t routine, uint32_t ret, const std::vector<uint16_t> &args,
                   uint8_t phase = 1);
    // SeekSequence's entry probe from the birth sequence's start.
    ObsProbe start_probe(uint32_t player, int32_t frame);

    uint16_t window = 0;
    uint32_t port = 0;
    std::vector<std::string> lines;  // the log or report lines received
    static void collect(void *context, const char *line);
};
