// Upper-casing a text in place, and choosing one of the game's fonts with its
// line height.
#include "core/gen/seg/seg020_1098.h"
#include "core/gen/seg/seg062_11E8.h"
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
// Ids may share a font: 6, 7, 207 and 213 all lead to index 16 with a height of 14. No id is
// listed twice, so the order of the rows does not affect a lookup.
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
    FrameGuard f(FR_StrUpper, site);
    for (uint32_t p = text;; p = fp_add(p, 1)) {
        stmt(st(FR_StrUpper, 1));
        const uint8_t c = mem_rd8(p);
        // The zero byte is tested before any write, so the terminator stays and an empty text is
        // left unchanged.
        if (c == 0) break;
        stmt(st(FR_StrUpper, 2));
        // The byte is widened from unsigned, so 0xE9 reaches rt_toupper as 233 and not as a
        // negative number.
        mem_wr8(p, u8(call_c(after(st(FR_StrUpper, 2)), rt_toupper, int16_t{c})));
    }
    return dxax(text);
}

// 11E8:0B40 SetZanFont
void SetZanFont(uint32_t site, int16_t font) {
    FrameGuard f(FR_SetZanFont, site);
    stmt(st(FR_SetZanFont, 1));
    const ZanFont *found = nullptr;
    for (const ZanFont &z : kZanFonts) {
        // The scan runs through the whole table without stopping at a match; 4, for example,
        // yields index 19 and height 30.
        if (z.id == font) found = &z;
    }
    // An unknown id leaves the current font and both ports' heights as they were, and no
    // checkpoint is called.
    if (found == nullptr) return;
    stmt(st(FR_SetZanFont, 2));
    g_currentFontIndex = found->index;
    stmt(st(FR_SetZanFont, 3));
    if (g_debugTraceFlag != 0) {
        stmt(st(FR_SetZanFont, 4));
        call_c(after(st(FR_SetZanFont, 4), FR_DebugCheckpointBegin_0186),
               DebugCheckpointBegin_0186);
    }
    stmt(st(FR_SetZanFont, 5));
    // The font index is already set by now; a zero port only skips its own height update.
    if (g_graf != 0) {
        stmt(st(FR_SetZanFont, 6));
        WindowPort{g_graf}.textSize() = found->lineHeight;
    }
    stmt(st(FR_SetZanFont, 7));
    if (g_currentGrPort != 0) {
        stmt(st(FR_SetZanFont, 8));
        GrPort{g_currentGrPort}.lineHeight() = found->lineHeight;
    }
    stmt(st(FR_SetZanFont, 9));
    if (g_debugTraceFlag != 0) {
        stmt(st(FR_SetZanFont, 10));
        call_c(after(st(FR_SetZanFont, 10), FR_DebugCheckpointEnd_0194), DebugCheckpointEnd_0194,
               ds(kDsFontTrace), 1u);
    }
}
