// String n of a string list as a length-prefixed string, and the join of two
// length-prefixed strings.
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/shell/seg065_1200.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"

using namespace gv;

namespace {

// The most characters a length byte counts.
constexpr int kPStringMax = 255;

}  // namespace

// 1200:F080 GetIndPString
uint32_t GetIndPString(uint32_t site, int16_t list, int16_t n) {
    auto [f, S] = open_frame<FR_GetIndPString>(site);
    const uint32_t buffer = g_indStringBuffer.addr;
    S(1);
    g_indStringBuffer[0] = 0;
    S(2);
    call<GetIndString>(buffer, list, i16(n + 1));
    return dxax(buffer);
}

// 1200:F0C0 PStrCat
uint32_t PStrCat(uint32_t site, uint32_t destination, uint32_t source) {
    auto [f, S] = open_frame<FR_PStrCat>(site);
    S(1);
    const int have = mem_rd8(destination);
    int k = mem_rd8(source);
    // The game let a join past 255 characters wrap the length byte, leaving
    // a short string with the rest beyond its end; the join is cut at what a
    // length byte counts.
    if (have + k > kPStringMax) k = kPStringMax - have;
    for (int i = 1; i <= k; ++i) {
        S(2);
        mem_wr8(fp_add(destination, have + i), mem_rd8(fp_add(source, i)));
    }
    S(3);
    mem_wr8(destination, u8(have + k));
    return dxax(destination);
}
