// The Zanlore entry page's picture: grown out of the middle of its
// rectangle in a few steps.
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"

using namespace gv;

namespace seg014_1068_zanlore_page_cpp {

constexpr uint8_t kZoomTransparent = 0;

}  // namespace seg014_1068_zanlore_page_cpp

// 1068:1C13 AnimateTileZoomInRect: the tile drawn at step k of steps at k /
// steps of its size, centred in the rectangle over what the port held
// there, each step shown in the window.
int16_t AnimateTileZoomInRect(uint32_t site, uint16_t tile, uint32_t window, uint32_t port,
                              uint32_t rect, int16_t steps) {
    using namespace seg014_1068_zanlore_page_cpp;
    FrameGuard f(FR_AnimateTileZoomInRect, site);
    constexpr Marks<FR_AnimateTileZoomInRect> S{};
    const GrPort p{port};
    const RectRecord r{rect};
    const int16_t left = r.left();
    const int16_t top = r.top();
    const int16_t w = i16(r.right() - left);
    const int16_t h = i16(r.bottom() - top);

    // What the port holds under the rectangle, kept in a memory context.
    S(1);
    const uint16_t saved_dc = pascal<API_CreateCompatibleDC>(p.dc().get());
    S(2);
    const uint16_t planes = u16(pascal<API_GetDeviceCaps>(p.dc().get(), win16::PLANES));
    S(3);
    const uint16_t bits = u16(pascal<API_GetDeviceCaps>(p.dc().get(), win16::BITSPIXEL));
    S(4);
    const uint16_t saved = pascal<API_CreateBitmap>(w, h, planes, bits, 0u);
    S(5);
    const uint16_t old_bitmap = pascal<API_SelectObject>(saved_dc, saved);
    S(6);
    pascal<API_BitBlt>(saved_dc, 0, 0, w, h, p.dc().get(), left, top, win16::SRCCOPY);

    S(7);
    const Tile t{pascal<API_GlobalLock>(tile)};
    const int16_t tile_w = i16(t.width());
    const int16_t tile_h = i16(t.height());
    S(8);
    pascal<API_GlobalUnlock>(tile);
    for (int16_t k = 1; k <= steps; ++k) {
        S(9);
        call<SetGrPort>(port);
        S(10);
        pascal<API_BitBlt>(p.dc().get(), left, top, w, h, saved_dc, 0, 0, win16::SRCCOPY);
        S(11);
        call<SetTileScale>(k, steps);
        S(12);
        const int16_t x =
            i16(div16(i16(left + r.right()), int16_t{2}) - i16(int32_t{tile_w} * k / (2 * steps)));
        const int16_t y =
            i16(div16(i16(top + r.bottom()), int16_t{2}) - i16(int32_t{tile_h} * k / (2 * steps)));
        call<DrawTile>(tile, port, x, y, int16_t{kZoomTransparent});
        S(13);
        call<CopyPortToWindow>(port, window, rect, rect);
    }
    S(14);
    call<SetTileScale>(int16_t{1}, int16_t{1});
    S(15);
    pascal<API_SelectObject>(saved_dc, old_bitmap);
    S(16);
    pascal<API_DeleteObject>(saved);
    S(17);
    pascal<API_DeleteDC>(saved_dc);
    return ax(int16_t{1});
}
