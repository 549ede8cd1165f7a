// The run-length coder of saved games and cached pictures. The coded form
// is a sequence of records, each a header byte h: 0..127 repeats the next
// byte h times, 128 is empty, 129..255 copies the next h - 128 bytes. Both
// directions work in place on the caller's buffer through a zero-filled
// work block of global memory.
#include <cstring>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/win16_defs.h"
#include "core/xlat.h"

namespace seg031_10F0_rll_cpp {

// The notes shown when the work block cannot be had.
constexpr uint16_t kUnpackNoMemory = 0x2CE8;
constexpr uint16_t kPackNoMemory = 0x2D27;
// The coder's failure: the work block could not be had (or, for the
// encoder, the coded form would not fit where the plain bytes were).
constexpr int16_t kNoWorkBlock = -12;
// Record headers.
constexpr uint8_t kRepeatMost = 127;
constexpr uint8_t kLiteralBase = 128;
constexpr uint32_t kLiteralMost = 127;
// The shortest run coded as a repeat.
constexpr uint32_t kShortestRun = 3;
constexpr uint32_t kTileBytes = 0x10000;

// The bytes of a global block read in order through the host storage of
// the tile that holds them: one access check per tile, not one per byte.
class TileReader {
  public:
    TileReader(uint32_t block, uint32_t bytes) : block_(block), bytes_(bytes) {}
    // Host bytes from position i (below the block's length) to the end of
    // its tile or of the block, whichever comes first; their count in *n.
    const uint8_t *at(uint32_t i, uint32_t *n) {
        if (i - first_ >= count_) {
            const uint32_t a = hp_add(block_, static_cast<int32_t>(i));
            const uint32_t room = kTileBytes - vm_off(a);
            first_ = i;
            count_ = bytes_ - i < room ? bytes_ - i : room;
            host_ = mem_host(a, count_);
        }
        *n = count_ - (i - first_);
        return host_ + (i - first_);
    }
    uint8_t byte(uint32_t i) {
        uint32_t n = 0;
        return *at(i, &n);
    }

  private:
    uint32_t block_;
    uint32_t bytes_;
    uint32_t first_ = 0;
    uint32_t count_ = 0;
    const uint8_t *host_ = nullptr;
};

}  // namespace seg031_10F0_rll_cpp

// 10F0:F280 RLLDecode
int16_t RLLDecode(uint32_t site, uint32_t buffer, int32_t codedLength, uint32_t length) {
    using namespace seg031_10F0_rll_cpp;
    auto [f, S] = open_frame<FR_RLLDecode>(site);
    const uint32_t coded = static_cast<uint32_t>(codedLength);
    S(1);
    const uint16_t h = pascal<API_GlobalAlloc>(kGmemMoveableZeroInit, coded);
    S(2);
    if (h == 0) {
        S(3);
        call<ShowTextDialog>(ds(kUnpackNoMemory), 0, 0);
        return ax(kNoWorkBlock);
    }
    S(4);
    const uint32_t work = pascal<API_GlobalLock>(h);
    S(5);
    pascal<API_hmemcpy>(work, buffer, codedLength);
    S(6);
    const uint32_t capacity = mem_rd32(length);
    // The records are read from the work block and the plain bytes written
    // to the buffer as host spans (the two blocks are distinct).
    TileReader input(work, coded);
    uint32_t in = 0;
    uint32_t out = 0;
    while (in < coded) {
        S(7);
        const uint8_t header = input.byte(in);
        const uint32_t n = header & 0x7Fu;
        S(8);
        if (out + n > capacity) break;
        S(9);
        if (header < kLiteralBase) {
            // A repeat whose data byte is missing ends the input.
            if (in + 1 >= coded) break;
            S(10);
            const uint8_t value = input.byte(in + 1);
            in += 2;
            if (n != 0) {
                hp_span(hp_add(buffer, static_cast<int32_t>(out)), n,
                        [value](uint8_t *host, uint32_t bytes, uint32_t) {
                            std::memset(host, value, bytes);
                        });
            }
            out += n;
        } else if (header == kLiteralBase) {
            S(11);
            in += 1;
        } else {
            // A literal announcing more bytes than remain ends the input;
            // none of its bytes is taken.
            if (in + 1 + n > coded) break;
            S(12);
            const uint32_t from = in + 1;
            hp_span(hp_add(buffer, static_cast<int32_t>(out)), n,
                    [&input, from](uint8_t *host, uint32_t bytes, uint32_t done) {
                        for (uint32_t k = 0; k < bytes;) {
                            uint32_t room = 0;
                            const uint8_t *src = input.at(from + done + k, &room);
                            const uint32_t piece = bytes - k < room ? bytes - k : room;
                            std::memcpy(host + k, src, piece);
                            k += piece;
                        }
                    });
            in += 1 + n;
            out += n;
        }
    }
    S(13);
    pascal<API_GlobalUnlock>(h);
    S(14);
    pascal<API_GlobalFree>(h);
    S(15);
    mem_wr32(length, out);
    return ax(int16_t{0});
}

// 10F0:F2C0 RLLEncode
int16_t RLLEncode(uint32_t site, uint32_t buffer, uint32_t length) {
    using namespace seg031_10F0_rll_cpp;
    auto [f, S] = open_frame<FR_RLLEncode>(site);
    S(1);
    const uint32_t n = mem_rd32(length);
    // Room for the worst case, one header for every 127 bytes; a coded form
    // longer than the plain bytes is refused below, before anything is
    // written over the caller's buffer.
    const uint32_t work_bytes = n + (n + 126) / 127 + 5;
    const uint16_t h = pascal<API_GlobalAlloc>(kGmemMoveableZeroInit, work_bytes);
    S(2);
    if (h == 0) {
        S(3);
        call<ShowTextDialog>(ds(kPackNoMemory), 0, 0);
        return ax(kNoWorkBlock);
    }
    S(4);
    const uint32_t work = pascal<API_GlobalLock>(h);
    const auto at = [buffer](uint32_t i) { return hp_rd8(buffer, static_cast<int32_t>(i)); };
    uint32_t out = 0;
    const auto put = [work, &out](uint32_t v) { hp_wr8(work, static_cast<int32_t>(out++), v); };
    uint32_t p = 0;
    while (p < n) {
        S(5);
        const uint8_t b = at(p);
        uint32_t q = p + 1;
        while (q < n && at(q) == b) ++q;
        uint32_t run = q - p;
        S(6);
        if (run >= kShortestRun) {
            while (run >= 128) {
                S(7);
                put(kRepeatMost);
                put(b);
                run -= kRepeatMost;
            }
            S(8);
            if (run > 0) {
                put(run);
                put(b);
            }
            p = q;
        }
        // The literal: up to the next three equal bytes, all inside the
        // input, or the end.
        S(9);
        uint32_t x = q;
        while (x < n && !(x + 2 < n && at(x) == at(x + 1) && at(x) == at(x + 2))) ++x;
        uint32_t k = x - p;
        while (k >= 128) {
            S(10);
            put(kLiteralBase + kLiteralMost);
            pascal<API_hmemcpy>(hp_add(work, static_cast<int32_t>(out)),
                                hp_add(buffer, static_cast<int32_t>(p)),
                                static_cast<int32_t>(kLiteralMost));
            out += kLiteralMost;
            p += kLiteralMost;
            k -= kLiteralMost;
        }
        S(11);
        if (k > 0) {
            put(kLiteralBase + k);
            pascal<API_hmemcpy>(hp_add(work, static_cast<int32_t>(out)),
                                hp_add(buffer, static_cast<int32_t>(p)), static_cast<int32_t>(k));
            out += k;
        }
        p = x;
        S(12);
        // A coded form longer than the input would overrun the caller's
        // buffer: refused, the buffer and the length as they were.
        if (out > n) {
            S(13);
            pascal<API_GlobalUnlock>(h);
            S(14);
            pascal<API_GlobalFree>(h);
            return ax(kNoWorkBlock);
        }
    }
    S(15);
    if (out != 0) pascal<API_hmemcpy>(buffer, work, static_cast<int32_t>(out));
    S(16);
    mem_wr32(length, out);
    S(17);
    pascal<API_GlobalUnlock>(h);
    S(18);
    pascal<API_GlobalFree>(h);
    return ax(int16_t{0});
}
