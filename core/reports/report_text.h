// The message text the reports and pages compose their lines in: a text of
// the data segment copied or appended, another text or a number appended;
// and the screen-text font the logical texts are drawn in.
#pragma once

#include <cstdint>

#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/logical_screen.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_string.h"

namespace report_text {

inline constexpr int16_t kRadix = 10;

inline uint32_t msg() {
    return gv::g_messageText.addr;
}
inline void copy_ds(uint16_t offset) {
    call<rt_strcpy>(msg(), ds(offset));
}
inline void cat_ds(uint16_t offset) {
    call<rt_strcat>(msg(), ds(offset));
}
inline void cat(uint32_t text) {
    call<rt_strcat>(msg(), text);
}
inline void cat_number(int16_t n) {
    call<rt_itoa>(n, gv::g_numberTextBuffer.addr, kRadix);
    call<rt_strcat>(msg(), gv::g_numberTextBuffer.addr);
}
// The word of the screen port record the screen-text routines select.
inline void set_screen_font(int16_t font) {
    mem_wr16(fp_add(gv::g_pScreenPort.get(), kScreenPortFont), u16(font));
}

}  // namespace report_text
