// The nuclear explosion over a square of the map window: the 28 frames of
// picture 144 with their colours, the sound, a pause while the sound builds
// up, then the frames at 5 ticks each (the last row repeating while the
// sound lasts). The last frame stays until the squares are redrawn.
#include "core/gen/seg/diplomacy/seg056_11B8.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg024_10B8.h"
#include "core/gen/seg/shell/seg027_10D0.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/shell/seg043_1150.h"
#include "core/gen/seg/shell/seg054_11A8.h"
#include "core/gen/seg/shell/seg065_1200.h"
#include "core/gen/seg/units/seg038_1128.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/units/unit_rules.h"
#include "core/xlat.h"

using namespace gv;
using namespace unit_rules;

namespace seg056_11B8_nuclear_cpp {

// Picture 144: 28 frames of 88 x 88 pixels in 90-pixel cells, 7 a row,
// each 2 pixels into its cell; its colours 72..151 are the explosion's.
constexpr int16_t kPicture = 144;
constexpr int16_t kFirstColour = 72;
constexpr int16_t kColours = 80;
constexpr int kFrames = 28;
constexpr int16_t kFramesPerRow = 7;
constexpr int16_t kCell = 90;
constexpr int16_t kFrameInset = 2;
constexpr int16_t kFramePixels = 88;
// The frame is centred on the 32-pixel square.
constexpr int16_t kSquarePixels = 32;
constexpr int16_t kCentring = (kFramePixels - kSquarePixels) / 2;
// The sound, and the ticks it builds up before the first frame.
constexpr int16_t kSound = 42;
constexpr int16_t kSoundOnce = 1;
constexpr uint32_t kBuildUpTicks = 170;
// Frames shown with sound on and off, 5 ticks each; after the 28th the last
// row repeats.
constexpr uint16_t kSoundOption = 0x10;
constexpr int16_t kFramesWithSound = 139;
constexpr int16_t kFramesSilent = 63;
constexpr uint32_t kFrameTicks = 5;
constexpr int16_t kLastRowFirst = 21;
constexpr uint32_t kCopyMode = 0;
constexpr int16_t kNoClip = 32767;

// The frame's locals: the picture's port, the square on the map, the frame's
// box and the cut out of the picture.
constexpr int16_t kPortAt = static_cast<int16_t>(-2 - static_cast<int32_t>(GrPort::kSize));
constexpr int16_t kScreenAt = kPortAt - static_cast<int16_t>(RectRecord::kSize);
constexpr int16_t kBoxAt = kScreenAt - static_cast<int16_t>(RectRecord::kSize);
constexpr int16_t kCutAt = kBoxAt - static_cast<int16_t>(RectRecord::kSize);

void set_rect(const RectRecord &r, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    r.left() = left;
    r.top() = top;
    r.right() = right;
    r.bottom() = bottom;
}

}  // namespace seg056_11B8_nuclear_cpp

// 11B8:0C3D AnimateNuclearExplosion: nothing (no sound) when picture 144
// cannot be read.
void AnimateNuclearExplosion(uint32_t site, int16_t x, int16_t y) {
    auto [f, S] = open_frame<FR_AnimateNuclearExplosion>(site);
    using namespace seg056_11B8_nuclear_cpp;
    const GrPort picture{f.local_block(kPortAt, GrPort::kSize).addr};
    const RectRecord screen{f.local_block(kScreenAt, RectRecord::kSize).addr};
    const RectRecord box{f.local_block(kBoxAt, RectRecord::kSize).addr};
    const RectRecord cut{f.local_block(kCutAt, RectRecord::kSize).addr};
    uint16_t frames[kFrames] = {};

    S(1);
    if (call<GR_PicRead>(kPicture, kFirstColour, picture.addr) != 0) return;
    S(2);
    call_c(at(0x11B8'0C90, FR_AnimatePaletteFromGrPort), AnimatePaletteFromGrPort,
           g_mapWindowPort.addr, picture.addr, kFirstColour, kColours);
    S(3);
    call<CopyPaletteEntries>(picture.colorTable().get(), kFirstColour,
                             g_offscreenPort.colorTable().get(), kFirstColour, kColours);
    S(4);
    const uint32_t t0 = call<TickCount>();
    S(5);
    call<PlaySoundEffect>(kSound, kSoundOnce);
    for (int16_t i = 0; i < kFrames; ++i) {
        S(6);
        const int16_t left = i16(kFrameInset + kCell * (i % kFramesPerRow));
        const int16_t top = i16(kFrameInset + kCell * (i / kFramesPerRow));
        set_rect(cut, left, top, i16(left + kFramePixels), i16(top + kFramePixels));
        S(7);
        frames[i] = call<TileExtract>(picture.addr, cut.addr);
    }
    S(8);
    call<GR_PortClose>(picture.addr);
    S(9);
    const int16_t px =
        i16(call<WrapMapX>(i16(x - g_mapViewLeft)) * kSquarePixels - g_mapScrollX - kCentring);
    S(10);
    const int16_t py = i16((y - g_mapViewTop) * kSquarePixels - g_mapScrollY - kCentring);
    set_rect(screen, px, py, i16(px + kFramePixels), i16(py + kFramePixels));
    S(11);
    set_rect(box, 0, 0, kFramePixels, kFramePixels);
    for (;;) {
        S(12);
        if (static_cast<int32_t>(call<TickCount>() - (t0 + kBuildUpTicks)) >= 0) break;
    }
    S(13);
    uint32_t t = call<TickCount>();
    S(14);
    const int16_t shown = (g_gameOptions & kSoundOption) != 0 ? kFramesWithSound : kFramesSilent;
    S(15);
    call<SetGrPort>(g_offscreenPort.addr);
    S(16);
    call<SetGrPort>(g_mapOffscreenPort.addr);
    for (int16_t k = 0; k < shown; ++k) {
        S(17);
        const int16_t frame = k < kFrames ? k : i16(kLastRowFirst + k % kFramesPerRow);
        S(18);
        call<CopyPortBits>(g_mapOffscreenPort.addr, g_offscreenPort.addr, screen.addr, box.addr,
                           kCopyMode);
        S(19);
        call_c(at(0x11B8'0E78, FR_DrawTile), DrawTile, frames[frame], g_offscreenPort.addr,
               int16_t{0}, int16_t{0}, int16_t{0});
        S(20);
        call_c(at(0x11B8'0E96, FR_CopyPortToWindow), CopyPortToWindow, g_offscreenPort.addr,
               g_mapWindowPort.addr, box.addr, screen.addr);
        S(21);
        t += kFrameTicks;
        for (;;) {
            S(22);
            if (static_cast<int32_t>(call<TickCount>() - t) >= 0) break;
            S(23);
            call<UpdateActiveAnimation>();
        }
    }
    for (int16_t i = 0; i < kFrames; ++i) {
        S(24);
        call<TileDispose>(frames[i]);
    }
    S(25);
    call<SetCurrentPort>(g_mapWindowPort.addr);
    S(26);
    set_rect(box, 0, 0, kNoClip, kNoClip);
    call<ClipRect>(box.addr);
    S(27);
    call<SetGrPort>(g_mapOffscreenPort.addr);
}
