// The founding of the human's city: over the bare site (the city view's
// background) with the city's name and year, four founders walk right along
// the ground for up to 40 steps of 12 ticks; then, unless a key waits, the
// new city's view is shown.
#include "core/cities/city_view.h"
#include "core/draw_port.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg056_11B8_city_founded_cpp {

using namespace city_view;

constexpr int16_t kFounders = 4;
constexpr int16_t kFounderLeft = 1;
constexpr int16_t kFounderRight = 76;
// Sheet rows are given in units and scaled by 192/100 with the fraction dropped. The largest
// product, 192 * 64 = 12288, still fits 16 bits.
constexpr int16_t kFounderRowScale = 192;  // rows of 16 units at 192/100
constexpr int16_t kFounderRow = 16;
constexpr int16_t kPercent = 100;

// The small port the group is composed in, and its place on the ground.
constexpr int16_t kGroupWidth = 128;
constexpr int16_t kGroupHeight = 60;
constexpr int16_t kGroupTop = 192;
// The step number is also the position: the group's left edge is 1.6 times it, so the walk starts
// at 128 and its last step, 119, puts it at 190. The end step itself is never drawn.
constexpr int16_t kFirstStep = 80;
constexpr int16_t kEndStep = 120;
constexpr uint32_t kStepTicks = 12;
constexpr int16_t kFounderXScale = 208;
// Masking 10 * s with 14 staggers the founders: 0, 10, 20, 30 become 0, 10, 4, 14, which scale to
// tops of 0, 19, 7 and 26 within the group.
constexpr int16_t kFounderYBits = 14;
constexpr int16_t kAllColours = 256;
constexpr uint32_t kCopyMode = 0;

// The title: the name, the text at 41B0, the year, the text at 41BB.
constexpr uint16_t kFoundedText = 0x41B0;
constexpr uint16_t kFoundedEnd = 0x41BB;
constexpr int16_t kTitleY = 4;
constexpr int16_t kShowCityMode = -3;

// The frame's locals: the dialog's port, the background, the sheet (later
// the group's port), the group's place and its own rectangle, and the
// background's whole rectangle.
constexpr int16_t kDialogAt = -6;
// Each offset is the one above it less the record's own size, so the records lie end to end
// downwards and a change of order or size moves all that follow.
constexpr int16_t kBackgroundAt = kDialogAt - static_cast<int16_t>(GrPort::kSize);
constexpr int16_t kSheetAt = kBackgroundAt - static_cast<int16_t>(GrPort::kSize);
constexpr int16_t kPlaceAt = kSheetAt - static_cast<int16_t>(RectRecord::kSize);
constexpr int16_t kGroupAt = kPlaceAt - static_cast<int16_t>(RectRecord::kSize);
constexpr int16_t kWholeAt = kGroupAt - static_cast<int16_t>(RectRecord::kSize);

}  // namespace seg056_11B8_city_founded_cpp

// 11B8:14E5 ShowCityFoundedAnimation
void ShowCityFoundedAnimation(uint32_t site, int16_t city) {
    auto [f, S] = open_frame<FR_ShowCityFoundedAnimation>(site);
    using namespace seg056_11B8_city_founded_cpp;
    const Mem<uint32_t> dialog = f.local<uint32_t>(kDialogAt);
    const GrPort background{f.local_block(kBackgroundAt, GrPort::kSize).addr};
    const GrPort sheet{f.local_block(kSheetAt, GrPort::kSize).addr};
    const RectRecord place = f.local_record<RectRecord>(kPlaceAt);
    const RectRecord group = f.local_record<RectRecord>(kGroupAt);
    const RectRecord whole = f.local_record<RectRecord>(kWholeAt);
    uint16_t frames[kFounders] = {};

    S(1);
    call<SetGameCursor>(kCursorWait);
    S(2);
    // Leaving here needs no clean-up of ports or tiles, as none has been opened yet.
    if (call_c(at(0x11B8'150D, FR_GR_DialogOpen), GR_DialogOpen, kTemplate, kOpenFlags,
               dialog.addr) != kDialogOpened)
        return;

    S(3);
    call<FillRectLogical>(g_pScreenPort.get(), int16_t{0}, int16_t{0}, kLogicalWidth,
                          kLogicalHeight, kBackdropColour);
    S(4);
    call<LoadPictureToPortBitmap>(kBackground, kViewFirstColour, background.addr);
    S(5);
    call<GR_PicRead>(kFounderSheet, kFigureFirstColour, sheet.addr);
    S(6);
    // The figures' colours join the background's table before it is handed to the palette
    // animation, so that one table serves both pictures.
    call<CopyPaletteEntries>(sheet.colorTable().get(), kFigureFirstColour,
                             background.colorTable().get(), kFigureFirstColour, kFigureColours);
    S(7);
    call_c(at(0x11B8'15A7, FR_AnimatePaletteFromGrPort), AnimatePaletteFromGrPort, dialog.get(),
           background.addr, kViewFirstColour, kBothColours);
    S(8);
    call<SetGrPort>(background.addr);
    for (int16_t i = 0; i < kFounders; ++i) {
        S(9);
        // Tops and bottoms come to 1-30, 32-61, 63-92 and 94-122 for the four frames.
        rect_set(whole, kFounderLeft,
                 div16(i16(kFounderRowScale * (kFounderRow * i + 1)), kPercent), kFounderRight,
                 div16(i16(kFounderRowScale * (kFounderRow * i + kFounderRow)), kPercent));
        frames[i] = call<TileExtract>(sheet.addr, whole.addr);
    }
    S(10);
    // The tiles are drawn long after this, so they must not depend on the sheet's port. Closing it
    // frees the record for the group's port below.
    call<GR_PortClose>(sheet.addr);
    S(11);
    call<SetGrPort>(background.addr);

    // The title over the site.
    S(12);
    // The title is built by appending, so the text has to be emptied first and the calls kept in
    // this order.
    mem_wr8(g_messageText.addr, 0);
    call<AppendCityName>(city);
    S(13);
    call<rt_strcat>(g_messageText.addr, ds(kFoundedText));
    S(14);
    call<AppendGameYearText>();
    S(15);
    call<rt_strcat>(g_messageText.addr, ds(kFoundedEnd));
    S(16);
    city_rules::screen_font() = kCaptionFont;
    S(17);
    call_c(at(0x11B8'1698, FR_DrawCenteredShadowedScreenText), DrawCenteredShadowedScreenText,
           g_messageText.addr, kCaptionX, kTitleY, kCaptionColour);
    S(18);
    city_rules::screen_font() = kPlainFont;
    S(19);
    rect_set(whole, 0, 0, background.width(), background.height());
    call_c(at(0x11B8'16DC, FR_CopyPortToWindow), CopyPortToWindow, background.addr, dialog.get(),
           whole.addr, whole.addr);

    // The sheet's port again, now the group's: 128 x 60 in the dialog's
    // colours.
    S(20);
    rect_set(group, 0, 0, kGroupWidth, kGroupHeight);
    call<GR_PortOpen>(sheet.addr, group.addr, call<GetWindowPortColorTable>(dialog.get()), 0u);
    S(21);
    call<SetGrPort>(sheet.addr);
    S(22);
    // With the same colours at the same indexes in both ports, background and figures can be
    // combined in the group's port.
    call<CopyPaletteEntries>(background.colorTable().get(), int16_t{0}, sheet.colorTable().get(),
                             int16_t{0}, kAllColours);
    S(23);
    // A key left over from before would end the walk after its first step and also suppress the
    // city view.
    call<FlushInputEvents>();
    S(24);
    const uint32_t start = call<TickCount>();
    int16_t q = kFirstStep;
    for (;;) {
        S(25);
        const int16_t left = div16(i16(16 * q), 10);
        rect_set(place, left, kGroupTop, i16(left + kGroupWidth), i16(kGroupTop + kGroupHeight));
        S(26);
        // Fresh ground is laid over the whole group port at every step, which wipes out the
        // figures of the step before.
        call<CopyPortBits>(background.addr, sheet.addr, place.addr, group.addr, kCopyMode);
        for (int16_t s = 0; s < kFounders; ++s) {
            S(27);
            // Each founder is one frame ahead of its left neighbour: step 80 shows frames 0, 1, 2,
            // 3 and step 81 shows 1, 2, 3, 0. The mask works only while the frame count is a power
            // of two.
            call<DrawTile>(
                frames[(q + s) & (kFounders - 1)], sheet.addr, div16(i16(kFounderXScale * s), 10),
                div16(i16(kFounderRowScale * ((10 * s) & kFounderYBits)), kPercent), kFigureClear);
        }
        S(28);
        call_c(at(0x11B8'181D, FR_CopyPortToWindow), CopyPortToWindow, sheet.addr, dialog.get(),
               group.addr, place.addr);
        for (;;) {
            S(29);
            // Due times count from the start of the walk, 12 ticks for step 80 and 480 for step
            // 119, so a slow step doesn't delay the later ones.
            const uint32_t due = kStepTicks * static_cast<uint32_t>(q - (kFirstStep - 1));
            if (call<TickCount>() - start >= due) break;
        }
        S(30);
        // The key is left waiting, because the test after the clean-up looks for it again.
        if (call<IsKeyPending>() != 0) break;
        S(31);
        // A mouse button ends the walk too, but the city view still follows unless a key is
        // waiting.
        if (call<Button>() != 0) break;
        S(32);
        ++q;
        if (q >= kEndStep) break;
    }

    S(42);
    mem_wr8(g_messageText.addr, 0);
    for (int16_t i = 0; i < kFounders; ++i) {
        S(43);
        call<TileDispose>(frames[i]);
    }
    S(44);
    // This record now holds the group's port; the founders' sheet was closed before the walk.
    call<GR_PortClose>(sheet.addr);
    S(45);
    call<GR_PortClose>(background.addr);
    S(46);
    call<GR_DialogClose>(dialog.get());
    S(47);
    call<SetGameCursor>(kCursorArrow);
    S(48);
    if (call<IsKeyPending>() == 0) {
        S(49);
        call<ShowCityView>(city, kShowCityMode);
    }
    S(50);
    // Drops the key that cut the scene short, so it isn't taken as input by whatever runs next.
    call<FlushInputEvents>();
}
