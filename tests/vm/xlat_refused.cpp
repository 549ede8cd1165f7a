// Calls and addresses the vocabulary must refuse at compile time. Built only
// by the xlat_refused test (compile_refused.cmake), once per CASE: case 0
// holds the allowed forms and must compile; every other case must not.
#include <cstdint>

#include "core/gen/seg/cities/seg007_1030.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg029_10E0.h"
#include "core/xlat.h"

int16_t RefusedTakesWord(uint32_t, int16_t v) {
    return v;
}
int16_t RefusedTakesFar(uint32_t, uint32_t p) {
    return static_cast<int16_t>(p);
}

void refused_calls(uint32_t far_pointer, int wide, int16_t word, uint32_t callback) {
#if CASE == 0
    call_c(0xFF00'0010, RefusedTakesWord, i16(far_pointer));  // truncation spelled out
    call_c(0xFF00'0010, RefusedTakesWord, word);
    call_c(0xFF00'0010, RefusedTakesWord, i16(wide));
    call_c(0xFF00'0010, RefusedTakesWord, 0xFFFF);  // a literal that fits a word
    call_c(0xFF00'0010, RefusedTakesWord, -32768);
    call_c(0xFF00'0010, RefusedTakesFar, word);  // widening
    call_c(0xFF00'0010, RefusedTakesFar, far_pointer);
    call_far<DispClass::UNITCALLBACK>(0xFF00'0010, callback, word, 2);
    static_assert(at(0x1030'00F8, FR_GR_DialogOpen) == 0x1030'00F8);
    static_assert(after(0x1030'0100, FR_GR_DialogOpen) == 0x1030'0105);
    constexpr Marks<FR_GR_DialogOpen> S{};
    S(1);
    S(2 * 3 + 1);  // any constant
    call<RefusedTakesWord>(word);
    call<RefusedTakesWord>(0xFFFF);
    call<RefusedTakesFar>(word);
    call<RefusedTakesWord>(extra(int16_t{1}), word);
    call_far<DispClass::UNITCALLBACK>(callback, word, 2);
#elif CASE == 1
    call_c(0xFF00'0010, RefusedTakesWord, far_pointer);  // a far pointer into a word
#elif CASE == 2
    call_c(0xFF00'0010, RefusedTakesWord, wide);  // a 32-bit value into a word
#elif CASE == 3
    call_c(0xFF00'0010, RefusedTakesWord, 0x10000);  // a literal wider than a word
#elif CASE == 4
    call_c(0xFF00'0010, RefusedTakesWord, 1.5);  // a real into a word
#elif CASE == 5
    call_far<DispClass::UNITCALLBACK>(0xFF00'0010, callback, wide,
                                      2);  // narrowing through a far call
#elif CASE == 6
    constexpr uint32_t s = at(0x1030'00F8, FR_ProcessCity);  // the site of another callee
#elif CASE == 7
    constexpr uint32_t s = at(0x1030'00FB, FR_GR_DialogOpen);  // not a fixed call site
#elif CASE == 8
    constexpr uint32_t s = after(0x1030'00F3, FR_GR_DialogOpen);  // 1030:00F8 is fixed
#elif CASE == 9
    constexpr Marks<FR_GR_DialogOpen> S{};
    S(0);  // ordinals begin at 1
#elif CASE == 10
    constexpr Marks<FR_GR_DialogOpen> S{};
    S(wide);  // an ordinal that is not a constant
#elif CASE == 11
    constexpr Marks<FR_ShowTextNoteDialog> S{};
    S(29);  // its address + 3 is a fixed address
#elif CASE == 12
    call<RefusedTakesWord>(far_pointer);  // a far pointer into a word, from a statement
#elif CASE == 13
    call_far<DispClass::UNITCALLBACK>(callback, wide, 2);  // narrowing, from a statement
#endif
    (void)far_pointer, (void)wide, (void)word, (void)callback;
}
