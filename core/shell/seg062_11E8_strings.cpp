// Upper-casing a text in place, and choosing one of the game's fonts with its
// line height.
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg062_11E8.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"

using namespace gv;

namespace {

// A font id, the index of its font in g_zanFonts and its line height.
struct ZanFont {
    int16_t id;
    int16_t index;
    int16_t lineHeight;
};
constexpr ZanFont kZanFonts[] = {
    {1, 15, 12},   {2, 15, 12},   {3, 17, 18},   {8, 17, 18},   {4, 19, 30},
    {5, 18, 24},   {6, 16, 14},   {7, 16, 14},   {207, 16, 14}, {213, 16, 14},
    {200, 0, 14},  {201, 1, 14},  {202, 2, 14},  {203, 3, 14},  {204, 4, 14},
    {205, 5, 14},  {206, 6, 14},  {208, 7, 14},  {209, 8, 14},  {210, 9, 14},
    {211, 10, 14}, {212, 11, 14}, {214, 12, 14}, {215, 13, 14}, {333, 20, 36},
};

// The trace text SetZanFont hands its closing checkpoint.
constexpr uint16_t kDsFontTrace = 0x45CB;

}  // namespace

// 11E8:09F7 StrUpper
uint32_t StrUpper(uint32_t site, uint32_t text) {
    auto [f, S] = open_frame<FR_StrUpper>(site);
    for (uint32_t p = text;; p = fp_add(p, 1)) {
        S(1);
        const uint8_t c = mem_rd8(p);
        if (c == 0) break;
        S(2);
        mem_wr8(p, u8(call<rt_toupper>(int16_t{c})));
    }
    return dxax(text);
}

// 11E8:0B40 SetZanFont
void SetZanFont(uint32_t site, int16_t font) {
    auto [f, S] = open_frame<FR_SetZanFont>(site);
    S(1);
    const ZanFont *found = nullptr;
    for (const ZanFont &z : kZanFonts) {
        if (z.id == font) found = &z;
    }
    if (found == nullptr) return;
    S(2);
    g_currentFontIndex = found->index;
    S(3);
    if (g_debugTraceFlag != 0) {
        S(4);
        call<DebugCheckpointBegin_0186>();
    }
    S(5);
    if (g_graf != 0) {
        S(6);
        WindowPort{g_graf}.textSize() = found->lineHeight;
    }
    S(7);
    if (g_currentGrPort != 0) {
        S(8);
        GrPort{g_currentGrPort}.lineHeight() = found->lineHeight;
    }
    S(9);
    if (g_debugTraceFlag != 0) {
        S(10);
        call<DebugCheckpointEnd_0194>(ds(kDsFontTrace), 1u);
    }
}
