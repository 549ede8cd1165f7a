// sprintf, the general formatter __vprinter and its putter __strputn.
#include "rt/rt_printf.h"

#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_mem.h"
#include "rt/rt_startup.h"

using namespace gv;

namespace {

// Near entry of the one putter; the formatter calls nothing else.
constexpr uint16_t kStrputnEntry = 0x35B6;

// Return addresses of the calls (statement address + 3 for a near call).
constexpr uint32_t kSiteSprintfVprinter = 0x1000'35FB;  // sprintf, statement 2
constexpr uint32_t kSiteStrputnMemcpy = 0x1000'35BC;    // __strputn, statement 1 (far call)
constexpr uint32_t kSiteLongtoa = 0x1000'19DC;          // __vprinter, statement 1
constexpr uint32_t kSiteRealCvt = 0x1000'19DD;          // __vprinter, statement 2
constexpr uint32_t kSiteFlushPutter = 0x1000'1A0C;      // VprinterFlushChunk, statement 1

// Free space equal to this value means an empty buffer. rt___vprinter places the buffer at BP - 80
// with a literal, so the two must change together.
constexpr uint16_t kBufferBytes = 80;

// Flags of one conversion.
constexpr uint16_t kAlternate = 0x01;
constexpr uint16_t kLeft = 0x02;
// Set by the number conversions for a nonzero value; without it vp_emit ignores the alternate
// form, so zero gets no prefix.
constexpr uint16_t kNotZero = 0x04;
constexpr uint16_t kZeroPad = 0x08;
constexpr uint16_t kLong = 0x10;
// Set at the start of each conversion, so pointer, text and count arguments are far unless a near
// modifier clears it.
constexpr uint16_t kFar = 0x20;
constexpr uint16_t kPrefix = 0x40;
constexpr uint16_t kLongDouble = 0x100;

// The output state of the running formatter, kept for its register routines.
struct VpOutput {
    uint16_t putter;
    uint32_t out;     // the output parameter
    // The next write position is not kept here: it lives in cpu.di, which has to stay in step with
    // free.
    uint16_t buffer;  // DGROUP offset of the 80-byte output buffer
    uint16_t free;    // free bytes left in the buffer
    int16_t total;    // characters handed to the putter so far
    // Stays set once raised; formatting goes on, and only the final result turns into -1.
    bool error;       // a putter returned 0
};
// Points to the state of the innermost running formatter, null when none runs. The register entry
// points have no parameter for it and find it here.
VpOutput *g_vp = nullptr;

[[noreturn]] void no_formatter(const char *text) {
    vm_fault(FaultKind::NotEmulated, 0x1000'19D8u, text);
}

const char kHexDigits[] = "0123456789ABCDEF";

// The digit step of the hexadecimal routines.
void vp_hexdigit(uint8_t value) {
    // vp_hexbyte_body passes masked or shifted nibbles, so only a direct call through
    // rt_VprinterPutHexDigit can fail this test.
    if (value > 15)
        vm_fault(FaultKind::NotEmulated, 0x1000'19D0u, "VprinterPutHexDigit: AL is not a nibble");
    mem_wr8(vm_addr(cpu.es, cpu.di), static_cast<uint8_t>(kHexDigits[value]));
    cpu.di = u16(cpu.di + 1);
}

// Hands the buffered characters to the putter (VprinterFlushChunk).
void vp_flush_body(VpOutput &o) {
    // The length follows from the free count: with 77 bytes free, 3 characters are waiting.
    const uint16_t len = u16(kBufferBytes - o.free);
    // The putter arrives as a near offset in segment 0x1000. The call below is bound to
    // rt___strputn, so another offset has to stop here and not be silently replaced.
    if (o.putter != kStrputnEntry)
        vm_fault(FaultKind::BadCall, vm_addr(0x1000, o.putter),
                 "__vprinter putter is not __strputn");
    const int16_t r = call_pascal(kSiteFlushPutter, rt___strputn, vm_addr(kSelDgroup, o.buffer),
                                  static_cast<int16_t>(len), o.out);
    // Zero means failure, yet the buffer is still emptied and its length still added to total, so
    // later characters have room.
    if (r == 0) o.error = true;
    o.free = kBufferBytes;
    o.total = i16(o.total + len);
    // DI goes back to the start together with free; resetting one without the other would make the
    // next vp_putc write in the wrong place.
    cpu.di = o.buffer;
}

// One character into the output buffer at DI (VprinterPutChar).
void vp_putc(VpOutput &o, uint8_t c) {
    mem_wr8(vm_addr(kSelDgroup, cpu.di), c);
    cpu.di = u16(cpu.di + 1);
    // Flushing as soon as the last byte is used keeps free between 1 and 80 whenever a new
    // character arrives.
    if (--o.free == 0) vp_flush_body(o);
}

// Writes a converted text of len characters with zeros zeros inserted,
// padded to width (common to every conversion).
void vp_emit(VpOutput &o, uint8_t c, uint16_t flags, uint32_t text, int16_t len, int16_t zeros,
             int16_t width) {
    // A count of zeros to insert is never negative (a precision below
    // the number of digits inserts none).
    if (zeros < 0) zeros = 0;
    // The prefix takes two places from both the width and the zeros. Width 6, text "ff" and 4
    // zeros become width 4 and 2 zeros, which gives "0x00ff", six characters. Octal needs no
    // prefix, just at least one inserted zero.
    if ((flags & kAlternate) && (flags & kNotZero)) {
        if (c == 'x' || c == 'X') {
            flags |= kPrefix;
            width = i16(width - 2);
            zeros = zeros > 2 ? i16(zeros - 2) : int16_t{0};
        } else if (c == 'o') {
            if (zeros < 1) zeros = 1;
        }
    }
    if ((flags & kLeft) == 0) {
        // The width shrinks by one for each space until it equals the text plus zeros: length 2 in
        // width 5 gives three spaces. A width of -1, meaning none given, gives none.
        while (len + zeros < width) {
            vp_putc(o, ' ');
            width = i16(width - 1);
        }
    }
    if (flags & kPrefix) {
        vp_putc(o, '0');
        vp_putc(o, c);
    }
    uint32_t t = text;
    int16_t rest = len;
    if (zeros > 0) {
        const uint8_t first = mem_rd8(t);
        // A sign has to come before the inserted zeros: "-42" with 3 zeros comes out as "-00042".
        // The character moves from the text to the front, so the total length is unchanged.
        if (rest > 0 && (first == ' ' || first == '+' || first == '-')) {
            vp_putc(o, first);
            t = fp_add(t, 1);
            rest = i16(rest - 1);
        }
        for (int16_t z = 0; z < zeros; ++z) vp_putc(o, '0');
    }
    for (int16_t i = 0; i < rest; ++i) {
        vp_putc(o, mem_rd8(t));
        t = fp_add(t, 1);
    }
    if (flags & kLeft) {
        while (len + zeros < width) {
            vp_putc(o, ' ');
            width = i16(width - 1);
        }
    }
}

// The formatter's walk over the format. args is the DGROUP offset of the next
// argument; cvt the offset of the conversion buffer (one spare byte in front
// of the converted text for a sign).
int16_t vprinter_body(VpOutput &o, uint32_t format, uint16_t args, uint16_t cvt) {
    // Arguments are read as 16-bit words at rising offsets. A 32-bit value or far pointer takes
    // two calls, low word or offset first, so the order of the calls matters.
    auto next_word = [&] {
        const uint16_t w = mem_rd16(vm_addr(kSelDgroup, args));
        args = u16(args + 2);
        return w;
    };
    uint32_t p = format;
    for (;;) {
        uint8_t c = mem_rd8(p);
        p = fp_add(p, 1);
        if (c == 0) break;
        if (c != '%') {
            vp_putc(o, c);
            continue;
        }
        // Only a second '%' directly after the first is a literal one; after a flag or width it
        // goes through the class table like other characters.
        if (mem_rd8(p) == '%') {
            p = fp_add(p, 1);
            vp_putc(o, '%');
            continue;
        }
        const uint32_t start = p;  // the position after the '%'
        uint16_t flags = kFar;
        uint8_t sign = 0;
        // For width and precision -1 means "not given", which differs from an explicit 0.
        int16_t width = -1;
        int16_t prec = -1;
        int16_t zeros = 0;
        // How far the conversion has been read: 0 flags, 1 after a zero flag, 2 in the width
        // digits, 3 after a star width, 4 after the period, 5 after a star precision or a size
        // modifier. Items that come too late for the state make the conversion bad.
        int state = 0;
        bool bad = false;
        bool done = false;
        bool count_only = false;
        // The converted text: address and length.
        uint32_t text = 0;
        int16_t len = 0;
        while (!done && !bad) {
            c = mem_rd8(p);
            p = fp_add(p, 1);
            // The range keeps the table index within 0 to 95. It also catches the terminating zero
            // when the format ends inside a conversion; p is then past the end, so the bad path
            // must restart from start.
            if (c < 32 || c > 127) {
                bad = true;
                break;
            }
            const uint8_t cls = g_printfCharClass[c - 32];
            if (cls > 23 || (cls >= 19 && cls <= 21)) {
                bad = true;
                break;
            }
            // Adds one decimal digit to the width or the precision, depending on the state. For
            // "12" the width goes from -1 to 1 and then to 12; the precision starts from the 0
            // that the period stored.
            auto digit = [&](int d) {
                if (state <= 2) {
                    state = 2;
                    width = width == -1 ? i16(d) : i16(width * 10 + d);
                } else if (state == 4) {
                    prec = prec == 0 ? i16(d) : i16(prec * 10 + d);
                } else {
                    bad = true;
                }
            };
            switch (cls) {
                case 0:  // sign flag
                    // A '+' wins over another sign character in either order: it replaces an
                    // earlier one and is not replaced by a later one.
                    if (state != 0)
                        bad = true;
                    else if (sign != '+')
                        sign = c;
                    break;
                case 1:  // alternate form
                    if (state != 0)
                        bad = true;
                    else
                        flags |= kAlternate;
                    break;
                case 2:  // star
                    if (state < 2) {
                        width = static_cast<int16_t>(next_word());
                        // A negative width argument means left-justify: -8 becomes width 8 with
                        // kLeft.
                        if (width < 0) {
                            width = i16(-width);
                            flags |= kLeft;
                        }
                        state = 3;
                    } else if (state == 4) {
                        // A negative precision is kept as it is. The number conversions test for
                        // prec >= 0 and so treat it as not given.
                        prec = static_cast<int16_t>(next_word());
                        state = 5;
                    } else {
                        bad = true;
                    }
                    break;
                case 3:  // left-justify
                    if (state != 0)
                        bad = true;
                    else
                        flags |= kLeft;
                    break;
                case 4:  // period
                    if (state > 3) {
                        bad = true;
                    } else {
                        // A period without digits after it therefore means precision 0, not the
                        // default.
                        prec = 0;
                        state = 4;
                    }
                    break;
                case 5:  // digit 1 to 9
                    if (state == 3 || state == 5)
                        bad = true;
                    else
                        digit(c - '0');
                    break;
                case 6:  // long
                    flags |= kLong;
                    // The size modifiers set state 5 without checking the current one. Flags,
                    // digits, stars and periods are refused afterwards, while a further modifier
                    // is still accepted.
                    state = 5;
                    break;
                case 7:  // long double
                    flags = u16((flags | kLongDouble) & ~kLong);
                    state = 5;
                    break;
                case 8:  // short
                    flags = u16(flags & ~kLong);
                    state = 5;
                    break;
                case 9:  // zero: a flag in state 0, else a digit
                    if (state == 0) {
                        // After a left-justify flag the zero is dropped and the state stays 0, so
                        // "-05" reads as left-justified with width 5. In the order "0-5" the zero
                        // moves the state to 1 and the '-' is then refused.
                        if ((flags & kLeft) == 0) {
                            flags |= kZeroPad;
                            state = 1;
                        }
                    } else if (state == 1 || state == 2 || state == 4) {
                        digit(0);
                    } else {
                        bad = true;
                    }
                    break;
                case 10:  // number conversions
                case 11:
                case 12:
                case 13: {
                    uint16_t radix = 10;
                    uint16_t is_signed = 0;
                    uint16_t letter = 'a';
                    // Class 10 is signed decimal, 11 octal, 12 unsigned decimal and 13
                    // hexadecimal. Octal and hexadecimal also drop a requested sign.
                    if (cls == 10) is_signed = 1;
                    if (cls == 11) {
                        radix = 8;
                        sign = 0;
                    }
                    if (cls == 13) {
                        radix = 16;
                        sign = 0;
                        // Derives the case of the digits from the conversion character: 'x' (120)
                        // gives 97, 'a', and 'X' (88) gives 65, 'A'.
                        letter = u16(c - 23);
                    }
                    int32_t value = 0;
                    if (flags & kLong) {
                        const uint16_t lo = next_word();
                        const uint16_t hi = next_word();
                        value = static_cast<int32_t>(mk32(hi, lo));
                    } else {
                        const uint16_t w = next_word();
                        // The word 0xFFFF becomes -1 for the signed class but 65535 for the
                        // others, which must not be sign-extended.
                        value = cls == 10 ? int32_t{static_cast<int16_t>(w)} : int32_t{w};
                    }
                    if (value != 0) flags |= kNotZero;
                    const uint32_t body = vm_addr(kSelDgroup, u16(cvt + 1));
                    // Zero with an explicit precision of 0 converts to an empty text, not to "0".
                    if (value == 0 && prec == 0) {
                        mem_wr8(body, 0);
                    } else {
                        call_pascal(kSiteLongtoa, rt___longtoa, value, body, radix, is_signed,
                                    letter);
                    }
                    text = body;
                    len = static_cast<int16_t>(vp_strlen(text));
                    // Precision counts digits without the minus: -42 with precision 5 has 2 digits
                    // and gets 3 zeros.
                    const int16_t digits = i16(len - (mem_rd8(text) == '-' ? 1 : 0));
                    bool from_width = false;
                    // An explicit precision takes priority over the zero flag; in that case the
                    // width is filled with spaces in vp_emit.
                    if (prec >= 0) {
                        zeros = i16(prec - digits);
                    } else if ((flags & kZeroPad) && width > 0) {
                        zeros = i16(width - digits);
                        from_width = true;
                    }
                    bool signed_text = mem_rd8(text) == '-';
                    if (!signed_text && sign != 0) {
                        // Uses the spare byte in front of the digits, so the sign is added without
                        // moving the text.
                        text = vm_addr(kSelDgroup, cvt);
                        mem_wr8(text, sign);
                        len = i16(len + 1);
                        signed_text = true;
                    }
                    // Zeros counted from the width must leave a place for the sign: -42 in width 6
                    // gives 6 - 2 - 1 = 3 zeros, and "-00042" fills the width exactly.
                    if (signed_text && from_width) zeros = i16(zeros - 1);
                    done = true;
                    break;
                }
                case 14: {  // pointer
                    const uint16_t off = next_word();
                    // The hexadecimal routines write through ES:DI, and DI is also vp_putc's
                    // position in the output buffer. Without the save and restore later output
                    // would land in the conversion buffer.
                    const uint16_t saved_di = cpu.di;
                    const uint16_t saved_es = cpu.es;
                    cpu.es = kSelDgroup;
                    cpu.di = u16(cvt + 1);
                    if (flags & kFar) {
                        // The offset is the first argument word but is printed last: a far pointer
                        // gives four digits, a colon and four digits, a near one just four digits.
                        const uint16_t sel = next_word();
                        vp_hexword(sel);
                        mem_wr8(vm_addr(cpu.es, cpu.di), ':');
                        cpu.di = u16(cpu.di + 1);
                    }
                    vp_hexword(off);
                    mem_wr8(vm_addr(cpu.es, cpu.di), 0);
                    cpu.di = saved_di;
                    cpu.es = saved_es;
                    flags = u16(flags & ~kNotZero);
                    text = vm_addr(kSelDgroup, u16(cvt + 1));
                    len = static_cast<int16_t>(vp_strlen(text));
                    if ((flags & kZeroPad) && width > 0) zeros = i16(width - len);
                    done = true;
                    break;
                }
                case 15: {  // floating: the real conversion is not carried
                    if (prec == -1) prec = 6;
                    // The conversion receives the argument's address, not its value, so args is
                    // advanced here by the full size: 8 bytes for a double, 10 for a long double.
                    const uint16_t value = args;
                    args = u16(args + ((flags & kLongDouble) ? 10 : 8));
                    const int16_t type = (flags & kLongDouble) ? 8 : 6;
                    push_args<Conv::C>(value, prec, vm_addr(kSelDgroup, u16(cvt + 1)), int16_t{c},
                                       int16_t(flags & kAlternate), type);
                    rt___CallRealCvtVector(kSiteRealCvt);
                    // The caller removes these arguments, so the type list must match what
                    // push_args put on the stack.
                    stk_drop(arg_bytes<uint16_t, int16_t, uint32_t, int16_t, int16_t, int16_t>);
                    text = vm_addr(kSelDgroup, u16(cvt + 1));
                    len = static_cast<int16_t>(vp_strlen(text));
                    done = true;
                    break;
                }
                case 16: {  // character
                    const uint16_t w = next_word();
                    text = vm_addr(kSelDgroup, u16(cvt + 1));
                    mem_wr8(text, static_cast<uint8_t>(w));
                    mem_wr8(fp_add(text, 1), 0);
                    // The length is fixed and not measured, so a character of value 0 is also
                    // written out.
                    len = 1;
                    done = true;
                    break;
                }
                case 17: {  // text
                    if (flags & kFar) {
                        const uint16_t off = next_word();
                        const uint16_t sel = next_word();
                        text = mk32(sel, off);
                    } else {
                        const uint16_t off = next_word();
                        text = off == 0 ? 0 : vm_addr(kSelDgroup, off);
                    }
                    // A null pointer prints the substitute text. A far pointer counts as null only
                    // when selector and offset are both 0.
                    if (text == 0) text = g_printfNullStr.addr;
                    len = static_cast<int16_t>(vp_strlen(text));
                    // The unsigned comparison turns -1 into 65535, so a missing precision does not
                    // shorten the text; precision 3 cuts "hello" to "hel". The length is measured
                    // first, so the text needs its terminator even with a precision.
                    if (static_cast<uint16_t>(prec) < static_cast<uint16_t>(len)) len = prec;
                    done = true;
                    break;
                }
                case 18: {  // count: nothing printed
                    uint32_t at = 0;
                    if (flags & kFar) {
                        const uint16_t off = next_word();
                        const uint16_t sel = next_word();
                        at = mk32(sel, off);
                    } else {
                        at = vm_addr(kSelDgroup, next_word());
                    }
                    // Counts the characters already handed over plus those still in the buffer:
                    // one full chunk and 5 waiting characters store 85.
                    mem_wr16(at, u16(o.total + (kBufferBytes - o.free)));
                    if (flags & kLong) mem_wr16(fp_add(at, 2), 0);
                    done = true;
                    count_only = true;
                    break;
                }
                case 22:  // near
                    flags = u16(flags & ~kFar);
                    state = 5;
                    break;
                case 23:  // far
                    flags |= kFar;
                    state = 5;
                    break;
                default:
                    bad = true;
                    break;
            }
        }
        // Nothing already written is taken back. Leaving the outer loop still reaches the final
        // flush, so a bad conversion by itself does not return -1.
        if (bad) {
            // The conversion as it stands, and the rest of the format, end the output.
            vp_putc(o, '%');
            for (uint32_t q = start;; q = fp_add(q, 1)) {
                const uint8_t b = mem_rd8(q);
                if (b == 0) break;
                vp_putc(o, b);
            }
            break;
        }
        if (count_only) continue;
        // Here c still holds the conversion character, which vp_emit needs to choose between the
        // hexadecimal and the octal prefix.
        vp_emit(o, c, flags, text, len, zeros, width);
    }
    // An empty chunk must not be flushed: rt___strputn returns its count, and 0 would be taken as
    // an error.
    if (o.free != kBufferBytes) vp_flush_body(o);
    return o.error ? int16_t{-1} : o.total;
}

}  // namespace

void vp_hexword(uint16_t value) {
    // The high byte goes first, so 0x12AB is written as "12AB".
    vp_hexbyte_body(static_cast<uint8_t>(value >> 8));
    vp_hexbyte_body(static_cast<uint8_t>(value));
}

void vp_hexbyte_body(uint8_t value) {
    vp_hexdigit(static_cast<uint8_t>(value >> 4));
    vp_hexdigit(static_cast<uint8_t>(value & 0x0F));
}

uint16_t vp_strlen(uint32_t text) {
    // The 16-bit scan (REPNE SCASB from CX = -1) ends after 65,535 bytes.
    uint16_t n = 0;
    while (n != 0xFFFF && mem_rd8(fp_add(text, n)) != 0) n = u16(n + 1);
    // The length is also left in CX, where callers of the register routine VprinterStrlen find it.
    cpu.cx = n;
    return n;
}

// 1000:19C0 VprinterPutHexWord
void rt_VprinterPutHexWord(uint32_t site) {
    FrameGuard f(FR_rt_VprinterPutHexWord, site);
    vp_hexword(cpu.dx);
}

// 1000:19C7 VprinterPutHexByte
void rt_VprinterPutHexByte(uint32_t site) {
    FrameGuard f(FR_rt_VprinterPutHexByte, site);
    vp_hexbyte_body(static_cast<uint8_t>(cpu.ax));
}

// 1000:19D0 VprinterPutHexDigit
void rt_VprinterPutHexDigit(uint32_t site) {
    FrameGuard f(FR_rt_VprinterPutHexDigit, site);
    vp_hexdigit(static_cast<uint8_t>(cpu.ax));
}

// 1000:19F2 VprinterStrlen
void rt_VprinterStrlen(uint32_t site) {
    FrameGuard f(FR_rt_VprinterStrlen, site);
    vp_strlen(vm_addr(cpu.es, cpu.di));
}

// 1000:19FF VprinterPutChar
void rt_VprinterPutChar(uint32_t site) {
    FrameGuard f(FR_rt_VprinterPutChar, site);
    // These entries work on the running formatter's buffer; without one there is neither a buffer
    // nor a putter, so the call stops the program.
    if (g_vp == nullptr) no_formatter("VprinterPutChar outside __vprinter");
    vp_putc(*g_vp, static_cast<uint8_t>(cpu.ax));
}

// 1000:1A08 VprinterFlushChunk
void rt_VprinterFlushChunk(uint32_t site) {
    FrameGuard f(FR_rt_VprinterFlushChunk, site);
    if (g_vp == nullptr) no_formatter("VprinterFlushChunk outside __vprinter");
    vp_flush_body(*g_vp);
}

// 1000:19D8 __vprinter
int16_t rt___vprinter(uint32_t site, uint16_t, uint32_t, uint32_t, uint16_t) {
    FrameGuard f(FR_rt___vprinter, site);
    // Under the Pascal convention the last parameter lies lowest: the argument offset at 0, then
    // the format, the output parameter and the putter at 10.
    const uint16_t argp = f.arg16(0);
    const uint32_t format = f.arg32(2);
    const uint32_t out = f.arg32(6);
    const uint16_t putter = f.arg16(10);
    // Locals: the output buffer at BP - 80, the conversion buffer below it.
    VpOutput o{putter, out, u16(f.bp() - 80), kBufferBytes, 0, false};
    // Keeping the outer state lets formatters nest: when this one returns, g_vp points to the
    // enclosing one again, or is null.
    VpOutput *outer = g_vp;
    g_vp = &o;
    struct Restore {
        VpOutput *outer;
        ~Restore() { g_vp = outer; }
    } restore{outer};
    // Must come before the first vp_putc, which stores at DI without checking it.
    cpu.di = o.buffer;
    // The conversion buffer starts 48 bytes below the output buffer: one byte for a sign and 47
    // for the converted text and its terminator.
    const int16_t r = vprinter_body(o, format, argp, u16(f.bp() - 128));
    return ax(r);
}

// 1000:35B6 __strputn
int16_t rt___strputn(uint32_t site, uint32_t, int16_t, uint32_t) {
    FrameGuard f(FR_rt___strputn, site);
    const uint32_t out = f.arg32(0);
    const uint16_t n = f.arg16(4);
    const uint32_t src = f.arg32(6);
    // The output parameter is the address of a far pointer, and that pointer says where this chunk
    // goes.
    const uint32_t dest = mem_rd32(out);
    call_c(kSiteStrputnMemcpy, rt_memcpy, dest, src, n);
    const uint32_t end = fp_add(dest, n);
    // Only the offset word is stored back, since the selector does not change; the next chunk
    // continues at this place.
    mem_wr16(out, vm_off(end));
    // Terminates after every chunk, and the next chunk overwrites the zero. The destination
    // therefore needs one byte more than the text.
    mem_wr8(end, 0);
    return ax(static_cast<int16_t>(n));
}

// 1000:35F6 sprintf
int16_t rt_sprintf(uint32_t site, uint32_t, uint32_t) {
    FrameGuard f(FR_rt_sprintf, site);
    const uint32_t dest = f.arg32(0);
    // When nothing is printed the putter is not called, and this zero is what makes the result an
    // empty string.
    mem_wr8(dest, 0);
    // The output parameter is sprintf's own dest argument, so the pointer
    // there advances as text is appended; the values follow the format.
    const uint32_t out = f.arg_addr(0);
    // Only the offset is passed on. The formatter reads the values through the DGROUP selector, so
    // sprintf's stack arguments must be reachable there.
    const uint16_t values = vm_off(f.arg_addr(8));
    const int16_t r =
        call_pascal(kSiteSprintfVprinter, rt___vprinter, kStrputnEntry, out, f.arg32(4), values);
    // The result is the number of characters without the terminator, or -1 after a putter error.
    return ax(r);
}
