// The replay log: the game's history as short records appended while it
// runs (kind and turn in two bytes, then up to four bytes of payload).
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"

using namespace gv;

namespace seg057_11C0_replay_log_cpp {

// The log keeps at most this many bytes.
constexpr int16_t kLogLimit = 4095;
constexpr int16_t kMostPayload = 4;
// Only 12 bits of the turn are kept: the high nibble of the first byte is
// the kind.
constexpr int16_t kTurnHighBits = 0x0F;

}  // namespace seg057_11C0_replay_log_cpp

// 11C0:3BEB AddReplayEvent: a record of the kind with count payload bytes
// (the low bytes of p1 .. p4), dropped silently when the log is full.
void AddReplayEvent(uint32_t site, int16_t kind, int16_t count, int16_t p1, int16_t p2, int16_t p3,
                    int16_t p4) {
    using namespace seg057_11C0_replay_log_cpp;
    auto [f, S] = open_frame<FR_AddReplayEvent>(site);
    S(1);
    // No caller passes more than four; a count outside 0..4 is taken at the
    // nearest end, for the test of room and the length alike, so that the
    // length always counts the bytes written.
    if (count > kMostPayload) count = kMostPayload;
    if (count < 0) count = 0;
    S(2);
    const int16_t length = g_replayLogLength;
    if (i16(count + length + 2) > kLogLimit) return;
    S(3);
    const int16_t turn = g_gameTurn;
    g_replayLog[length] = u8(kind * 16 + ((turn >> 8) & kTurnHighBits));
    S(4);
    g_replayLog[length + 1] = u8(turn & 0xFF);
    const int16_t payload[kMostPayload] = {p1, p2, p3, p4};
    for (int16_t i = 0; i < count; ++i) {
        S(5);
        g_replayLog[length + 2 + i] = u8(payload[i]);
    }
    S(6);
    g_replayLogLength = i16(length + 2 + count);
}
