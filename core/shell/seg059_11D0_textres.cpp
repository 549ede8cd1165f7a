// Named texts loaded into the game's message buffer, the five text tokens
// replaced by their parameters, and a string cut to a width in logical units.
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/shell/seg051_1190.h"
#include "core/gen/seg/shell/seg059_11D0.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace {

// The message buffer holds 1,024 bytes; a loaded text keeps it below 512
// characters.
constexpr uint16_t kMessageRoom = 1024;
constexpr uint16_t kMessageLoadRoom = 512;
constexpr uint16_t kTextNameRoom = 512;
constexpr int16_t kTextNameLocal = -2 - static_cast<int16_t>(kTextNameRoom);
constexpr uint16_t kSubstTailRoom = 512;
constexpr int16_t kSubstTailLocal = -2 - static_cast<int16_t>(kSubstTailRoom);
constexpr int16_t kSubstTokens = 5;
constexpr int16_t kKingStubValue = 80;
// Logical units to port pixels.
constexpr int16_t kLogicalToPixelsMul = 16;
constexpr int16_t kLogicalToPixelsDiv = 10;

// The length of a C string, counted natively (for the bounds only).
uint16_t textres_length(uint32_t s, uint16_t limit) {
    uint16_t n = 0;
    while (n < limit && mem_rd8(fp_add(s, n)) != 0) ++n;
    return n;
}

// Appends src to the string at dest whose length is dest_len, within room
// bytes (the NUL included): rt_strcat when all of it fits, else as much as
// fits, from the current statement. The game joined without looking at the
// room.
void textres_cat(uint32_t dest, uint16_t dest_len, uint32_t src, uint16_t room) {
    const uint16_t src_len = textres_length(src, room);
    if (dest_len + src_len < room) {
        call<rt_strcat>(dest, src);
        return;
    }
    uint16_t n = dest_len;
    for (uint16_t i = 0; n + 1 < room; ++i, ++n) mem_wr8(fp_add(dest, n), mem_rd8(fp_add(src, i)));
    mem_wr8(fp_add(dest, n), 0);
}

}  // namespace

// 11D0:0115 AppendTextResource: the named text "prefix_label" appended to
// the message, cut so that the message stays below 512 characters; gives 1,
// also when the text does not exist.
int16_t AppendTextResource(uint32_t site, uint32_t prefix, uint32_t label) {
    auto [f, S] = open_frame<FR_AppendTextResource>(site);
    const uint32_t name = f.local_block(kTextNameLocal, kTextNameRoom).addr;
    // A name longer than the local buffer names no text (the game copied it
    // on into the frame).
    S(1);
    const uint16_t prefix_len = textres_length(prefix, kTextNameRoom);
    const uint16_t sep_len = textres_length(g_strUnderscore.addr, kTextNameRoom);
    const uint16_t label_len = textres_length(label, kTextNameRoom);
    if (prefix_len + sep_len + label_len >= kTextNameRoom) return ax(int16_t{1});
    S(2);
    call<rt_strcpy>(name, prefix);
    S(3);
    call<rt_strcat>(name, g_strUnderscore.addr);
    S(4);
    call<rt_strcat>(name, label);
    S(5);
    const uint16_t len = call<rt_strlen>(g_messageText.addr);
    S(6);
    const uint16_t h =
        call<GetNamedResource>(g_strTextResType.addr, name);
    if (h == 0) return ax(int16_t{1});
    S(7);
    uint16_t size = lo16(call<GetHandleSize>(h));
    // The game summed in signed 16 bits and with 512 or more characters in
    // the buffer moved 511 - len bytes, a huge count; here a full buffer
    // takes nothing and the size is compared without sign.
    S(8);
    if (len < kMessageLoadRoom - 1) {
        if (uint32_t{size} + len >= kMessageLoadRoom) size = u16(kMessageLoadRoom - 1 - len);
        S(9);
        const uint32_t data = pascal<API_GlobalLock>(h);
        S(10);
        call<BlockMove>(data, fp_add(g_messageText.addr, len), int32_t{size});
        S(11);
        g_messageText[len + size] = 0;
        S(12);
        pascal<API_GlobalUnlock>(h);
    }
    S(13);
    call<ReleaseResource>(h);
    return ax(int16_t{1});
}

// 11D0:00E4 LoadTextResource: the message becomes the named text; gives 0.
int16_t LoadTextResource(uint32_t site, uint32_t prefix, uint32_t label) {
    auto [f, S] = open_frame<FR_LoadTextResource>(site);
    S(1);
    g_messageText[0] = 0;
    S(2);
    call<AppendTextResource>(prefix, label);
    S(3);
    return ax(int16_t{0});
}

// 11D0:01F7 LoadKingText: a leader's text with its tokens replaced.
void LoadKingText(uint32_t site, uint32_t label) {
    auto [f, S] = open_frame<FR_LoadKingText>(site);
    S(1);
    g_messageText[0] = 0;
    S(2);
    call<LoadTextResource>(g_strKingTextPrefix.addr, label);
    S(3);
    call<SubstituteTextTokens>();
    // The empty routine's body was taken in here: its frame is entered and
    // left around nothing, with its argument on the stack.
    S(4);
    push_args<Conv::C>(kKingStubValue);
    { FrameGuard in_place(FR_EmptyStub_11D0_0000, here(FR_EmptyStub_11D0_0000)); }
    stk_drop(arg_bytes<int16_t>);
}

// 11D0:022D SubstituteTextTokens: each token, in order, replaced by its
// parameter wherever it stands; the search starts again at the beginning
// after each replacement.
void SubstituteTextTokens(uint32_t site) {
    auto [f, S] = open_frame<FR_SubstituteTextTokens>(site);
    const uint32_t tail = f.local_block(kSubstTailLocal, kSubstTailRoom).addr;
    const uint32_t message = g_messageText.addr;
    for (int16_t i = 0; i < kSubstTokens; ++i) {
        const uint32_t token = g_textSubstTokens[i];
        const uint32_t param = g_textSubstParams[i].addr;
        for (;;) {
            S(1);
            const uint32_t at = call<rt_strstr>(message, token);
            if (at == 0) break;
            // The rest of the message from the token on. The game copied it
            // into its 512-byte buffer and joined the parts without a length
            // test; the copy and the joins are cut at their buffers' room.
            S(2);
            const uint16_t rest = textres_length(at, kMessageRoom);
            if (rest < kSubstTailRoom) {
                call<rt_strcpy>(tail, at);
            } else {
                mem_copy(tail, at, kSubstTailRoom - 1);
                mem_wr8(fp_add(tail, kSubstTailRoom - 1), 0);
            }
            S(3);
            mem_wr8(at, 0);
            const uint16_t head = u16(vm_off(at) - vm_off(message));
            S(4);
            textres_cat(message, head, param, kMessageRoom);
            S(5);
            const uint16_t token_len = call<rt_strlen>(token);
            const uint16_t joined = textres_length(message, kMessageRoom);
            S(6);
            textres_cat(message, joined, fp_add(tail, token_len),
                        kMessageRoom);
        }
    }
}

// 11D0:0000 EmptyStub_11D0_0000: enters and leaves its frame.
void EmptyStub_11D0_0000(uint32_t site, int16_t /*value*/) {
    FrameGuard f(FR_EmptyStub_11D0_0000, site);
}

// 11D0:02E4 TruncateStringToLogicalWidth: the width in logical units is
// 16 / 10 of it in port pixels.
void TruncateStringToLogicalWidth(uint32_t site, uint32_t text, int16_t width) {
    auto [f, S] = open_frame<FR_TruncateStringToLogicalWidth>(site);
    S(1);
    call<TruncateStringToWidth>(text, div16(i16(width * kLogicalToPixelsMul), kLogicalToPixelsDiv));
}
