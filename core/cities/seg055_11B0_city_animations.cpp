// The processions played over the city view that ShowCityView left open: the
// conquerors marching right along the bottom when a city is captured, the
// rioters walking right in its disorder and the celebrants walking left when
// it celebrates. Each cuts ten frames from its sheet, then draws a frame
// every 6 ticks into a strip of a port of the dialog's size, restored from
// the view's picture each time, until the procession has passed or the
// player presses a key or clicks; then the view is closed.
#include "core/cities/city_view.h"
#include "core/draw_port.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"

using namespace gv;

namespace seg055_11B0_city_animations_cpp {

using namespace city_view;

constexpr int16_t kFrames = 10;
constexpr int16_t kFramesPerRow = 4;
constexpr uint32_t kFrameTicks = 6;
constexpr int16_t kStep = 8;
constexpr int16_t kRightEdge = 512;
constexpr int16_t kLastVisibleX = 511;
constexpr uint16_t kZeroedBlock = 0x42;  // GMEM_MOVEABLE | GMEM_ZEROINIT
constexpr uint32_t kCopyMode = 0;

// Advances that choose the sheets.
constexpr int16_t kAdvCaptureMiddle = 34;
constexpr int16_t kAdvCaptureLatest = 58;
constexpr int16_t kAdvDisorderNew = 13;
constexpr int16_t kAdvCelebrationNew = 35;

// The capture: eight figures 76 apart walking along y 196 in the strip
// (0, 180, 512, 320).
constexpr int16_t kMarchers = 8;
constexpr int16_t kMarcherGap = 76;
constexpr int16_t kMarchY = 196;
constexpr int16_t kCaptureStripTop = 180;
constexpr int16_t kCaptureStripBottom = 320;
// The disorder and celebration: four figures at their offsets from y 190 in
// a 300 x 140 strip from y 180 that follows them.
constexpr int16_t kGroup = 4;
constexpr int16_t kGroupY = 190;
constexpr int16_t kGroupStripWidth = 300;
constexpr int16_t kGroupStripHeight = 140;
constexpr int16_t kGroupStripLead = 8;
constexpr int16_t kGroupStripTop = 180;
constexpr int16_t kFrameShift = 3;  // each figure three frames after the one before

// The frame's locals: the sheet's port, the frames' port, the strip and the
// cut.
constexpr int16_t kSheetAt = static_cast<int16_t>(-2 - static_cast<int32_t>(GrPort::kSize));
constexpr int16_t kFramePortAt = kSheetAt - static_cast<int16_t>(GrPort::kSize);
constexpr int16_t kStripAt = kFramePortAt - static_cast<int16_t>(RectRecord::kSize);
constexpr int16_t kCutAt = kStripAt - static_cast<int16_t>(RectRecord::kSize);

// One procession: its sheet and where frame i lies on it, whether the cuts
// let the movie run, the order of the palette calls, the course of p and
// the figures of a frame.
struct March {
    int16_t sheet;
    // Frame i's rectangle on the sheet, from a = i mod 4, b = i div 4.
    void (*frame_rect)(const RectRecord &r, int16_t a, int16_t b);
    bool update_before_cuts;
    bool animate_first;  // the palette applied before the view's table gets the colours
    int16_t first, step;
    bool (*goes_on)(int16_t p);
    int16_t least_visible_x;
    bool group;  // the four of the disorder and celebration, else the capture's eight
};

bool visible(const March &m, int16_t x) {
    return x >= m.least_visible_x && x <= kLastVisibleX;
}

// The loop the three share, in the routine R's frame. animate(sheet) makes
// the palette call and copy_frame(port, strip) the frame's copy to the
// window, each with its routine's call site. The presentation knows three
// return addresses of frame copies, 11B0:1BF4, 1FC4 and 231A, and takes each
// as a frame of whichever procession runs: one goes to each procession, in
// the order of their entries (the third lies below the celebration's entry,
// so no reading by address alone gives every procession one). The last
// copy, of the clean strip, is not a frame and has none of them.
template <const FrameRecord &R, typename Animate, typename CopyFrame>
void march(FrameGuard &f, const March &m, Animate animate, CopyFrame copy_frame) {
    // Its statements follow the routine's own first one.
    constexpr Marks<R, 0x40> S{};
    const GrPort sheet{f.local_block(kSheetAt, GrPort::kSize).addr};
    const GrPort frame_port{f.local_block(kFramePortAt, GrPort::kSize).addr};
    const RectRecord strip = f.local_record<RectRecord>(kStripAt);
    const RectRecord cut = f.local_record<RectRecord>(kCutAt);
    uint16_t frames[kFrames] = {};

    // No view to play over: its dialog could not be opened.
    S(1);
    if (g_cityViewDialog == 0) return;
    S(2);
    call<GR_PicRead>(m.sheet, kFigureFirstColour, sheet.addr);
    for (int16_t i = 0; i < kFrames; ++i) {
        if (m.update_before_cuts) {
            S(3);
            call<UpdateActiveAnimation>();
        }
        S(4);
        m.frame_rect(cut, i16(i % kFramesPerRow), i16(i / kFramesPerRow));
        frames[i] = call<TileExtract>(sheet.addr, cut.addr);
    }
    auto copy_colours = [&] {
        S(5);
        call<CopyPaletteEntries>(sheet.colorTable().get(), kFigureFirstColour,
                                 g_cityViewPort.colorTable().get(), kFigureFirstColour,
                                 kFigureColours);
    };
    if (m.animate_first) {
        S(6);
        animate(sheet);
        copy_colours();
    } else {
        copy_colours();
        S(7);
        animate(sheet);
    }
    S(8);
    call<GR_PortClose>(sheet.addr);

    // The frames' port: the dialog's size, a zeroed pixel block, the view's
    // colours.
    S(9);
    const WindowPort dialog{g_cityViewDialog.get()};
    call<GR_PortOpen>(frame_port.addr, dialog.rect().addr,
                      call<GetWindowPortColorTable>(dialog.addr), 0u);
    S(10);
    frame_port.pixels() = pascal<API_GlobalAlloc>(
        kZeroedBlock, static_cast<uint32_t>(u16(frame_port.width())) * u16(frame_port.height()));
    S(11);
    call<SetGrPort>(frame_port.addr);
    S(12);
    call<CopyPaletteEntries>(g_cityViewPort.colorTable().get(), kViewFirstColour,
                             frame_port.colorTable().get(), kViewFirstColour, kBothColours);

    S(13);
    const uint32_t start = call<TickCount>();
    int16_t n = 0;
    int16_t p = m.first;
    for (;;) {
        S(14);
        if (m.group) {
            const int16_t left = i16(p + g_cityAnimFigureXOffsets[0] - kGroupStripLead);
            rect_set(strip, left, kGroupStripTop, i16(left + kGroupStripWidth),
                     i16(kGroupStripTop + kGroupStripHeight));
        } else {
            rect_set(strip, 0, kCaptureStripTop, kRightEdge, kCaptureStripBottom);
        }
        S(15);
        if (strip.right() > kRightEdge) strip.right() = kRightEdge;
        S(16);
        call<RawPortToPort>(g_cityViewPort.addr, frame_port.addr, strip.addr, strip.addr,
                            kCopyMode);
        S(17);
        call<UpdateActiveAnimation>();
        const int16_t figures = m.group ? kGroup : kMarchers;
        for (int16_t k = 0; k < figures; ++k) {
            // The capture's marchers from the last one; the groups in order.
            int16_t x = 0, y = 0, which = 0;
            if (m.group) {
                x = i16(p + g_cityAnimFigureXOffsets[k]);
                y = i16(g_cityAnimFigureYOffsets[k] + kGroupY);
                which = i16((n + kFrameShift * k) % kFrames);
            } else {
                const int16_t s = i16(kMarchers - 1 - k);
                x = i16(p - kMarcherGap * s);
                y = kMarchY;
                which = i16(n % kFrames);
            }
            S(18);
            call<UpdateActiveAnimation>();
            S(19);
            if (!visible(m, x)) continue;
            S(20);
            call<DrawTileToPortPixels>(frames[which], frame_port.addr, x, y, kFigureClear);
        }
        S(21);
        call<GR_PortDataToBitmap>(frame_port.addr, int16_t{0});
        S(22);
        copy_frame(frame_port, strip);
        S(23);
        if (call<IsKeyPending>() != 0) break;
        S(24);
        if (call<Button>() != 0) break;
        for (;;) {
            S(25);
            const uint32_t due = start + kFrameTicks * static_cast<uint32_t>(n + 1);
            if (static_cast<int32_t>(call<TickCount>() - due) >= 0) break;
        }
        S(26);
        p = i16(p + m.step);
        ++n;
        if (!m.goes_on(p)) break;
    }

    // The view without the figures, the input dropped, everything closed.
    S(27);
    call<CopyPortToWindow>(g_cityViewPort.addr, g_cityViewDialog.get(), strip.addr, strip.addr);
    S(28);
    call<FlushInputEvents>();
    for (int16_t i = 0; i < kFrames; ++i) {
        S(29);
        call<TileDispose>(frames[i]);
    }
    S(30);
    call<GR_PortClose>(frame_port.addr);
    S(31);
    call<GR_PortClose>(g_cityViewPort.addr);
    S(32);
    call<GR_DialogClose>(g_cityViewDialog.get());
}

// The sheets' frames.
void capture_latest_rect(const RectRecord &r, int16_t a, int16_t b) {
    rect_set(r, i16(128 * a), i16(119 * b), i16(128 * a + 127), i16(119 * b + 118));
}
void capture_middle_rect(const RectRecord &r, int16_t a, int16_t b) {
    rect_set(r, i16(128 * a), i16(128 * b), i16(128 * a + 127), i16(128 * b + 126));
}
void capture_old_rect(const RectRecord &r, int16_t a, int16_t b) {
    rect_set(r, i16(128 * a), i16(127 * b), i16(128 * a + 127), i16(127 * b + 125));
}
void disorder_new_rect(const RectRecord &r, int16_t a, int16_t b) {
    rect_set(r, i16(128 * a), i16(123 * b), i16(128 * a + 128), i16(123 * b + 123));
}
void disorder_old_rect(const RectRecord &r, int16_t a, int16_t b) {
    rect_set(r, i16(131 * a + 6), i16(128 * b), i16(131 * a + 118), i16(128 * b + 128));
}
void celebration_rect(const RectRecord &r, int16_t a, int16_t b) {
    rect_set(r, i16(128 * a), i16(127 * b), i16(128 * a + 126), i16(127 * b + 127));
}

// The courses of the processions.
constexpr int16_t kCaptureFirst = -80, kCaptureEnd = 1056;
constexpr int16_t kDisorderFirst = -76, kDisorderEnd = 672;
constexpr int16_t kCelebrationFirst = 672, kCelebrationEnd = -106;
constexpr int16_t kMarchLeastVisible = -75;
constexpr int16_t kCelebrationLeastVisible = -105;

}  // namespace seg055_11B0_city_animations_cpp

// 11B0:1B63 PlayCityCaptureAnimation: the nation's soldiers, of its age,
// march through the captured city.
void PlayCityCaptureAnimation(uint32_t site, int16_t nation) {
    auto [f, S] = open_frame<FR_PlayCityCaptureAnimation>(site);
    using namespace seg055_11B0_city_animations_cpp;
    S(1);
    March m{kCaptureOld,
            capture_old_rect,
            true,
            false,
            kCaptureFirst,
            kStep,
            [](int16_t p) { return p < kCaptureEnd; },
            kMarchLeastVisible,
            false};
    if (call<PlayerKnowsAdvance>(nation, kAdvCaptureMiddle) != 0) {
        m.sheet = kCaptureMiddle;
        m.frame_rect = capture_middle_rect;
        if (call<PlayerKnowsAdvance>(nation, kAdvCaptureLatest) != 0) {
            m.sheet = kCaptureLatest;
            m.frame_rect = capture_latest_rect;
        }
    }
    march<FR_PlayCityCaptureAnimation>(
        f, m,
        [](const GrPort &sheet) {
            call_c(at(0x11B0'1D64, FR_AnimatePaletteFromGrPort), AnimatePaletteFromGrPort,
                   g_cityViewDialog.get(), sheet.addr, kFigureFirstColour, kFigureColours);
        },
        [](const GrPort &port, const RectRecord &strip) {
            call_c(at(0x11B0'1BF4, FR_CopyPortToWindow), CopyPortToWindow, port.addr,
                   g_cityViewDialog.get(), strip.addr, strip.addr);
        });
}

// 11B0:1FAC PlayCivilDisorderAnimation: rioters, of the human's age, walk
// right through the city.
void PlayCivilDisorderAnimation(uint32_t site) {
    auto [f, S] = open_frame<FR_PlayCivilDisorderAnimation>(site);
    using namespace seg055_11B0_city_animations_cpp;
    S(1);
    const bool recent = call<PlayerKnowsAdvance>(g_humanPlayer.get(), kAdvDisorderNew) != 0;
    const March m{recent ? kDisorderNew : kDisorderOld,
                  recent ? disorder_new_rect : disorder_old_rect,
                  false,
                  false,
                  kDisorderFirst,
                  kStep,
                  [](int16_t p) { return p < kDisorderEnd; },
                  kMarchLeastVisible,
                  true};
    march<FR_PlayCivilDisorderAnimation>(
        f, m,
        [](const GrPort &sheet) {
            call_c(at(0x11B0'2119, FR_AnimatePaletteFromGrPort), AnimatePaletteFromGrPort,
                   g_cityViewDialog.get(), sheet.addr, kFigureFirstColour, kFigureColours);
        },
        [](const GrPort &port, const RectRecord &strip) {
            call_c(at(0x11B0'1FC4, FR_CopyPortToWindow), CopyPortToWindow, port.addr,
                   g_cityViewDialog.get(), strip.addr, strip.addr);
        });
}

// 11B0:237C PlayCelebrationAnimation: celebrants, of the human's age, walk
// left through the city.
void PlayCelebrationAnimation(uint32_t site) {
    auto [f, S] = open_frame<FR_PlayCelebrationAnimation>(site);
    using namespace seg055_11B0_city_animations_cpp;
    S(1);
    const bool recent = call<PlayerKnowsAdvance>(g_humanPlayer.get(), kAdvCelebrationNew) != 0;
    const March m{recent ? kCelebrationNew : kCelebrationOld,
                  celebration_rect,
                  false,
                  true,
                  kCelebrationFirst,
                  i16(-kStep),
                  [](int16_t p) { return p > kCelebrationEnd; },
                  kCelebrationLeastVisible,
                  true};
    march<FR_PlayCelebrationAnimation>(
        f, m,
        [](const GrPort &sheet) {
            call_c(at(0x11B0'2442, FR_AnimatePaletteFromGrPort), AnimatePaletteFromGrPort,
                   g_cityViewDialog.get(), sheet.addr, kFigureFirstColour, kFigureColours);
        },
        [](const GrPort &port, const RectRecord &strip) {
            call_c(at(0x11B0'231A, FR_CopyPortToWindow), CopyPortToWindow, port.addr,
                   g_cityViewDialog.get(), strip.addr, strip.addr);
        });
}
