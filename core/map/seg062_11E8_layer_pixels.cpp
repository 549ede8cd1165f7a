// A byte of the map layer buffer by its place in the 320 x 200 buffer, read
// as 0 and never written outside it.
#include "core/gen/seg/shell/seg062_11E8.h"
#include "core/map/map_layers.h"
#include "core/xlat.h"

// 11E8:0DCF GetScreenBufferPixel
int16_t GetScreenBufferPixel(uint32_t site, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_GetScreenBufferPixel>(site);
    S(1);
    return ax(i16(map_layer_get(x, y)));
}

// 11E8:0E19 SetScreenBufferPixel: the low byte of value.
void SetScreenBufferPixel(uint32_t site, int16_t x, int16_t y, int16_t value) {
    auto [f, S] = open_frame<FR_SetScreenBufferPixel>(site);
    S(1);
    map_layer_put(x, y, u16(value));
}
