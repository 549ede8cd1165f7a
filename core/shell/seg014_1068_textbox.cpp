// Text boxes: a paragraph laid out with word wrapping into a rectangle of the
// current port and kept in a movable block (the TextBox), drawn later left,
// centred or right; a named text shown in a box; the font, size and colour
// chosen before text-box drawing.
#include "core/gen/seg/reports/seg014_1068.h"
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg033_1100.h"
#include "core/gen/seg/shell/seg051_1190.h"
#include "core/gen/seg/shell/seg062_11E8.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/win16_defs.h"
#include "core/xlat.h"
#include "rt/rt_string.h"

using namespace gv;

namespace {

constexpr uint16_t kBoxMaxLines = 64;
constexpr uint16_t kBoxDrawRoom = 268;  // a line of at most 267 characters and its NUL
constexpr uint8_t kBoxCr = 13;
constexpr uint8_t kBoxBlank = ' ';
constexpr uint8_t kBoxBullet = 0x95;  // drawn as kBoxBulletDrawn inside a word
constexpr uint8_t kBoxBulletDrawn = 0xFB;
constexpr int16_t kBoxAlignCentre = 1;
constexpr int16_t kBoxAlignRight = 3;
constexpr int16_t kBoxAlignLeft = 2;  // what ShowTextByName asks; any other value is left too
// The four-character type of the named texts the encyclopedia shows.
constexpr uint16_t kBoxNamedTextType = 0x1246;
// The room added behind a named text's copy, so that it ends with NUL.
constexpr uint16_t kBoxCopySlack = 8;
// Frame locals.
constexpr int16_t kSetupTextMetric = -2 - int16_t{win16::kTextMetricFrameBytes};
constexpr int16_t kDrawLine = -2 - static_cast<int16_t>(kBoxDrawRoom);
constexpr int16_t kShowDelta = -4;
// Font 216 chooses a face by point size: sizes and their faces.
constexpr int16_t kFontBySize = 216;
constexpr int16_t kSizes[] = {10, 12, 14, 18, 24, 30, 36};
constexpr int16_t kFirstSizedFace = 14;

// The device context of the current port (its second word).
uint16_t box_port_dc() {
    return WindowPort{g_graf}.dc();
}

uint16_t box_current_font() {
    return g_zanFonts[g_currentFontIndex];
}

}  // namespace

// 1068:2072 TextBoxSetup: lays the text out in the rectangle's width. The
// rectangle's bottom is fitted to the lines and *delta gets the change.
uint16_t TextBoxSetup(uint32_t site, uint32_t text, uint32_t rect, uint32_t delta) {
    auto [f, S] = open_frame<FR_TextBoxSetup>(site);
    const TextMetricRecord tm = f.local_record<TextMetricRecord>(kSetupTextMetric);
    const RectRecord r{rect};

    S(1);
    const uint16_t h = pascal<API_GlobalAlloc>(win16::GMEM_MOVEABLE | win16::GMEM_ZEROINIT, TextBox::kSize);
    S(2);
    const TextBox box{pascal<API_GlobalLock>(h)};
    S(3);
    const uint16_t dc = box_port_dc();
    pascal<API_GetTextMetrics>(dc, tm.addr);
    S(4);
    box.lineHeight() = tm.tmHeight();
    box.ascent() = tm.tmAscent();
    box.aveCharWidth() = tm.tmAveCharWidth();
    box.maxCharWidth() = tm.tmMaxCharWidth();

    S(5);
    const int16_t avail = i16(r.right() - r.left());
    S(6);
    const int16_t old_bottom = r.bottom();
    mem_wr16(delta, u16(old_bottom));
    S(7);
    const uint32_t copy = box.text().addr;
    call<rt_strcpy>(copy, text);
    S(8);
    box.lines() = 0;
    auto ch = [&](uint16_t pos) { return mem_rd8(fp_add(copy, pos)); };

    uint16_t next = 0;
    do {
        // Blanks at the start of a line are skipped.
        uint16_t start = next;
        for (;;) {
            S(9);
            if (ch(start) != kBoxBlank) break;
            ++start;
        }
        // Word steps: each takes the characters up to and including a
        // blank, or up to a NUL or CR, while the line stays narrower than
        // the box.
        S(10);
        uint16_t accepted = start;
        uint16_t scan = accepted;
        bool ended = false;  // the scan stopped at a NUL or CR
        int16_t width = 0;
        for (;;) {
            scan = accepted;
            for (;;) {
                S(11);
                const uint8_t c = ch(scan);
                if (c == 0 || c == kBoxCr) {
                    ended = true;
                    break;
                }
                if (c == kBoxBullet && scan > accepted && ch(u16(scan - 1)) != kBoxBlank) {
                    S(12);
                    mem_wr8(fp_add(copy, scan), kBoxBulletDrawn);
                }
                ++scan;
                if (c == kBoxBlank) break;
            }
            S(13);
            width = i16(lo16(pascal<API_GetTextExtent>(dc, fp_add(copy, start), i16(scan - start))));
            S(14);
            if (width >= avail || ended) break;
            accepted = scan;
        }
        const bool overflow = width >= avail;
        S(15);
        while (accepted > start && ch(u16(accepted - 1)) == kBoxBlank) --accepted;
        S(16);
        uint16_t end = overflow ? accepted : scan;
        if (overflow && end == start && scan > start) {
            // A word wider than the box. The game stored an empty line and
            // began the next one at the same word, without end, its stores
            // running past the line arrays and the block; here the word
            // goes alone on its line, cut before the character that makes
            // it too wide (at least one character a line).
            S(17);
            end = u16(start + 1);
            while (end < scan) {
                S(18);
                const int16_t w = i16(lo16(pascal<API_GetTextExtent>(dc, fp_add(copy, start), i16(end + 1 - start))));
                if (w >= avail) break;
                ++end;
            }
        }
        S(19);
        const int16_t line = box.lines();
        box.lineStarts()[line] = i16(start);
        box.lineLengths()[line] = i16(end - start);
        box.lines() = i16(line + 1);
        S(20);
        next = end;
        if (!overflow && ch(end) == kBoxCr) next = u16(end + 1);
        // The block holds 64 lines; the game wrote further lines over its
        // text and past its end. A text that needs more is laid out up to
        // the 64th line.
        if (box.lines() >= kBoxMaxLines) break;
        S(21);
    } while (ch(next) != 0);

    S(22);
    r.bottom() = i16(r.top() + box.lineHeight() * box.lines());
    S(23);
    mem_copy(box.firstRect().addr, rect, RectRecord::kSize);
    mem_copy(box.rect().addr, box.firstRect().addr, RectRecord::kSize);
    S(24);
    mem_wr16(delta, u16(r.bottom() - old_bottom));
    S(25);
    pascal<API_GlobalUnlock>(h);
    return ax(h);
}

// 1068:258F TextBoxDraw: each line at its row of the rectangle, centred
// (align 1), right-aligned (3) or left-aligned (any other value), in the
// current game font on a transparent background.
void TextBoxDraw(uint32_t site, uint16_t box_handle, int16_t align) {
    auto [f, S] = open_frame<FR_TextBoxDraw>(site);
    const uint32_t buffer = f.local_block(kDrawLine, kBoxDrawRoom).addr;

    S(1);
    const uint16_t dc = box_port_dc();
    const uint16_t old_font =
        pascal<API_SelectObject>(dc, box_current_font());
    S(2);
    const int16_t old_mode = pascal<API_SetBkMode>(dc, win16::TRANSPARENT);
    S(3);
    const TextBox box{pascal<API_GlobalLock>(box_handle)};
    S(4);
    const RectRecord r = box.rect();
    const int16_t left = r.left();
    const int16_t top = r.top();
    const int16_t right = r.right();
    const int16_t line_height = box.lineHeight();
    for (int16_t i = 0;; ++i) {
        S(5);
        if (i >= box.lines()) break;
        S(6);
        const int16_t length = box.lineLengths()[i];
        mem_copy(buffer, fp_add(box.text().addr, box.lineStarts()[i]), u16(length));
        mem_wr8(fp_add(buffer, length), 0);
        S(7);
        const int16_t width = call<GetCStringWidth>(buffer);
        S(8);
        int16_t x = left;
        if (align == kBoxAlignRight) {
            x = i16(right - width);
        } else if (align == kBoxAlignCentre) {
            x = i16(left + div16(i16(right - width - left), 2));
        }
        S(9);
        pascal<API_TextOut>(dc, x, i16(top + i * line_height), buffer, length);
    }
    S(10);
    if (box_handle != 0) pascal<API_GlobalUnlock>(box_handle);
    S(11);
    pascal<API_SetBkMode>(dc, old_mode);
    S(12);
    pascal<API_SelectObject>(dc, old_font);
}

// 1068:255A TextBoxDrawAndClose: drawn, then the block freed.
void TextBoxDrawAndClose(uint32_t site, uint16_t box_handle, int16_t align) {
    auto [f, S] = open_frame<FR_TextBoxDrawAndClose>(site);
    S(1);
    call<TextBoxDraw>(box_handle, align);
    S(2);
    if (box_handle != 0)
        pascal<API_GlobalFree>(box_handle);
}

// 1068:F080 ShowTextByName: the named text of the encyclopedia's type, laid
// out and drawn left-aligned in the rectangle after it was filled grey;
// *bottom_out is where the text ends (the rectangle's top when there is none).
void ShowTextByName(uint32_t site, uint32_t name, uint32_t rect, uint32_t bottom_out) {
    auto [f, S] = open_frame<FR_ShowTextByName>(site);
    const uint32_t delta = f.local<int16_t>(kShowDelta).addr;
    const RectRecord r{rect};

    S(1);
    const uint16_t dc = box_port_dc();
    const uint16_t old_font =
        pascal<API_SelectObject>(dc, box_current_font());
    S(2);
    mem_wr16(bottom_out, u16(r.top()));
    S(3);
    call<UppercaseStringInPlace>(name);
    S(4);
    pascal<API_FillRect>(dc, rect, g_hGrayBrush.get());
    S(5);
    const uint16_t res =
        call<GetNamedResource>(ds(kBoxNamedTextType), name);
    if (res != 0) {
        S(6);
        const uint32_t size = call<GetHandleSize>(res);
        S(7);
        const uint16_t copy_handle =
            pascal<API_GlobalAlloc>(win16::GMEM_MOVEABLE | win16::GMEM_ZEROINIT, size + kBoxCopySlack);
        if (copy_handle != 0) {
            S(8);
            const uint32_t copy = pascal<API_GlobalLock>(copy_handle);
            S(9);
            const uint32_t data = pascal<API_GlobalLock>(res);
            S(10);
            call<BlockMove>(data, copy, static_cast<int32_t>(size));
            S(11);
            pascal<API_GlobalUnlock>(res);
            S(12);
            const uint16_t box_handle =
                call<TextBoxSetup>(copy, rect, delta);
            S(13);
            const TextBox box{pascal<API_GlobalLock>(box_handle)};
            mem_wr16(bottom_out, u16(r.top() + box.lineHeight() * box.lines()));
            pascal<API_GlobalUnlock>(box_handle);
            S(14);
            pascal<API_GlobalUnlock>(copy_handle);
            pascal<API_GlobalFree>(copy_handle);
            S(15);
            call<TextBoxDrawAndClose>(box_handle, kBoxAlignLeft);
        }
        S(16);
        call<ReleaseResource>(res);
    }
    S(17);
    pascal<API_SelectObject>(dc, old_font);
}

// 1068:1F7E SetTextFontSizeColor: font 216 chooses the game face of a point
// size and writes the size into the current port; any other font is set by
// number. Then the colour index (the low byte) becomes the fore colour. The
// third word is not read.
void SetTextFontSizeColor(uint32_t site, int16_t font, int16_t size, int16_t /*style*/,
                          int16_t colour) {
    auto [f, S] = open_frame<FR_SetTextFontSizeColor>(site);
    S(1);
    if (font == kFontBySize) {
        for (int16_t k = 0; k < static_cast<int16_t>(std::size(kSizes)); ++k) {
            S(2);
            if (kSizes[k] == size) {
                g_currentFontIndex = i16(kFirstSizedFace + k);
                break;
            }
        }
        // A size outside the list leaves the face as it was; the port's
        // size word gets the size asked for (the game left it undefined).
        S(3);
        WindowPort{g_graf}.textSize() = size;
    } else {
        S(4);
        call<SetZanFont>(font);
    }
    S(5);
    call<SetForeColor>(i16(colour & 0xFF));
}
