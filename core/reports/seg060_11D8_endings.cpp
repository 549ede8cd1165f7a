// The endings shown from segment 11D8: the destroyed-nation scene, with the
// timed wait between its lines, and the line strip the ending scenes share.
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/logical_screen.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace seg060_11D8_endings_cpp {

constexpr int16_t kCursorWait = 132;
constexpr int16_t kCursorArrow = 129;

constexpr int16_t kSceneTemplate = 148;
constexpr int16_t kSceneFlags = 65;
constexpr int16_t kDialogOpened = 0;
constexpr int16_t kSceneWidth = 512;
constexpr int16_t kSceneHeight = 320;
constexpr int16_t kLogicalWidth = 320;
constexpr int16_t kLogicalHeight = 200;
constexpr int16_t kBlack = 0;

// The scene's picture takes master entries 72 to 231.
constexpr int16_t kPictureFirstColour = 72;
constexpr int16_t kPictureColours = 160;
// The two text colours at master entries 233 and 234.
constexpr int16_t kTextColoursFirst = 233;
constexpr int16_t kTextColours = 2;

// The strip the lines are shown in, 30 pixels high at window y 15.
constexpr int16_t kStripTop = 15;
constexpr int16_t kStripHeight = 30;
constexpr int16_t kStripFont = 5;
constexpr int16_t kStripAlignment = 17;
constexpr int16_t kStripColour = 243;
constexpr int16_t kPlainFont = 1;

constexpr int16_t kSoundMode = 1;
constexpr int16_t kStopSound = 1;

// The destroyed-nation scene.
constexpr int16_t kDestroyedPicture = 5590;
constexpr int16_t kDestroyedSound = 35;
constexpr int16_t kDestroyedList = 157;
constexpr int16_t kLineWait = 200;
constexpr int16_t kLastWait = 300;
constexpr int16_t kAdvances = 72;
constexpr int16_t kAdvanceNames = 130;
constexpr uint16_t kTxtNoAdvance = 0x4336;
constexpr int16_t kParamLeader = 0;
constexpr int16_t kParamAdvance = 3;
constexpr uint16_t kParamRoom = 32;

// ShowZanoviaDestroyed's frame.
constexpr int16_t kZdDialog = -6;
constexpr int16_t kZdPicture = kZdDialog - int16_t{GrPort::kSize};
constexpr int16_t kZdStrip = kZdPicture - int16_t{GrPort::kSize};
constexpr int16_t kZdRect = kZdStrip - 8;
constexpr int16_t kZdStripRect = kZdRect - 8;
constexpr int16_t kZdWindowRect = kZdStripRect - 8;
static_assert(-2 - kZdWindowRect == 152);

// A text into a 32-byte parameter slot: at most 31 characters and a zero.
void set_param(int16_t slot, uint32_t text) {
    const uint32_t to = g_textSubstParams[slot].addr;
    call<rt_strncpy>(to, text, u16(kParamRoom - 1));
    mem_wr8(fp_add(to, kParamRoom - 1), 0);
}

// One line of a scene: the background's strip copied into the strip port,
// the line drawn there and the port shown in the window's strip.
void show_strip_line(uint32_t window, uint32_t background, uint32_t strip, uint32_t text,
                     const RectRecord &strip_rect, const RectRecord &window_rect) {
    call<CopyPortBits>(background, strip, window_rect.addr, strip_rect.addr, 0u);
    call<SetGrPort>(strip);
    call<SetZanFont>(kStripFont);
    call<DrawTextInRect>(text, strip_rect.addr, kStripAlignment, kStripColour);
    call<CopyPortToWindow>(strip, window, strip_rect.addr, window_rect.addr);
}

}  // namespace seg060_11D8_endings_cpp

// 11D8:0BD2 WaitTicksOrInput: 0 when the ticks ran out, 1 when a click or a
// key came first.
int16_t WaitTicksOrInput(uint32_t site, int32_t ticks) {
    using namespace seg060_11D8_endings_cpp;
    FrameGuard f(FR_WaitTicksOrInput, site);
    constexpr Marks<FR_WaitTicksOrInput> S{};
    S(1);
    call<FlushInputEvents>();
    S(2);
    call<SetGameCursor>(kCursorArrow);
    S(3);
    const uint32_t start = call<TickCount>();
    for (;;) {
        S(4);
        if (static_cast<int32_t>(call<TickCount>() - start) >= ticks) return ax(int16_t{0});
        S(5);
        call_c(at(0x11D8'0C01, FR_PollMouseClick), PollMouseClick);
        S(6);
        if (g_mouseClickButton != 0 || call<IsKeyPending>() != 0) return ax(int16_t{1});
    }
}

// 11D8:087F ShowZanoviaDestroyed: the scene of the human's nation wiped
// out, its lines shown one by one over the picture.
void ShowZanoviaDestroyed(uint32_t site) {
    using namespace seg060_11D8_endings_cpp;
    FrameGuard f(FR_ShowZanoviaDestroyed, site);
    constexpr Marks<FR_ShowZanoviaDestroyed> S{};
    const Mem<uint32_t> dialog = f.local<uint32_t>(kZdDialog);
    const GrPort picture = f.local_record<GrPort>(kZdPicture);
    const GrPort strip = f.local_record<GrPort>(kZdStrip);
    const RectRecord rect = f.local_record<RectRecord>(kZdRect);
    const RectRecord strip_rect = f.local_record<RectRecord>(kZdStripRect);
    const RectRecord window_rect = f.local_record<RectRecord>(kZdWindowRect);

    S(1);
    call<SetGameCursor>(kCursorWait);
    S(2);
    call<LoadPictureToPortBitmap>(kDestroyedPicture, kPictureFirstColour, picture.addr);
    S(3);
    if (call<GR_DialogOpen>(kSceneTemplate, kSceneFlags, dialog.addr) != kDialogOpened) {
        // The game left the picture's port open here; it is closed.
        S(4);
        call<GR_PortClose>(picture.addr);
        return;
    }
    S(5);
    call<SetGameCursor>(kCursorWait);
    S(6);
    call<FillRectLogical>(g_pScreenPort.get(), int16_t{0}, int16_t{0}, kLogicalWidth,
                          kLogicalHeight, kBlack);
    S(7);
    call_c(at(0x11D8'0915, FR_AnimatePaletteFromGrPort), AnimatePaletteFromGrPort, dialog.get(),
           picture.addr, kPictureFirstColour, kPictureColours);
    S(8);
    pascal<API_SetRect>(rect.addr, 0, 0, kSceneWidth, kSceneHeight);
    S(9);
    call<CopyPortToWindow>(picture.addr, dialog.get(), rect.addr, rect.addr);
    S(10);
    call<SetGameCursor>(kCursorArrow);
    S(11);
    call<PlaySoundEffect>(kDestroyedSound, kSoundMode);

    // Parameter 0: the leader's name in capitals; parameter 3: the last
    // advance the nation knew.
    S(12);
    const int16_t human = g_humanPlayer.get();
    set_param(kParamLeader, g_leaderNames[human].addr);
    S(13);
    for (uint32_t p = g_textSubstParams[kParamLeader].addr;; p = fp_add(p, 1)) {
        const uint8_t c = mem_rd8(p);
        if (c == 0) break;
        if (c >= 'a' && c <= 'z') mem_wr8(p, u8(c - 'a' + 'A'));
    }
    S(14);
    int16_t last = -1;
    for (int16_t a = 0; a < kAdvances; ++a) {
        S(15);
        if (call<PlayerKnowsAdvance>(human, a) != 0) last = a;
    }
    S(16);
    set_param(kParamAdvance,
              last >= 0 ? call<GetIndCString>(kAdvanceNames, last) : ds(kTxtNoAdvance));

    S(17);
    pascal<API_SetRect>(strip_rect.addr, 0, 0, kSceneWidth, kStripHeight);
    pascal<API_SetRect>(window_rect.addr, 0, kStripTop, kSceneWidth, i16(kStripTop + kStripHeight));
    S(18);
    call<GR_PortOpen>(strip.addr, strip_rect.addr, call<GetWindowPortColorTable>(dialog.get()), 0u);
    S(19);
    call_c(at(0x11D8'0A87, FR_SetGodPaletteEntries), SetGodPaletteEntries, g_clut130Colors.addr,
           int16_t{0}, kTextColours, kTextColoursFirst);

    for (int16_t n = 0;; ++n) {
        S(20);
        const uint32_t line = call<GetIndCString>(kDestroyedList, n);
        S(21);
        if (mem_rd8(line) == 0) break;
        S(22);
        call<rt_strcpy>(g_messageText.addr, line);
        S(23);
        call<SubstituteTextTokens>();
        S(24);
        show_strip_line(dialog.get(), picture.addr, strip.addr, g_messageText.addr, strip_rect,
                        window_rect);
        S(25);
        call<WaitTicksOrInput>(int32_t{kLineWait});
    }

    S(26);
    call<PlaySoundEffect>(g_zanAttributes[g_playerZanId[human]].discoverySound().get(), kSoundMode);
    S(27);
    call<WaitTicksOrInput>(int32_t{kLastWait});
    S(28);
    call<PlaySoundEffect>(kStopSound, kStopSound);
    S(29);
    call<GR_PortClose>(strip.addr);
    S(30);
    call<GR_PortClose>(picture.addr);
    S(31);
    call<SetZanFont>(kPlainFont);
    S(32);
    call<GR_DialogClose>(dialog.get());
}
