// sprintf and __vprinter: the conversions both formatters share checked
// against glibc's snprintf, the game formatter's own ones (pointers, near and
// far modifiers, bad conversions, %+u) against their documented results,
// long output in chunks, and the faults of the paths that are not carried.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_printf.h"
#include "tests/rt/rt_fixture.h"

namespace format_printf_test_cpp {

// The byte counts handed to __strputn, seen by a probe at its entry.
std::string g_chunks;
// The offset follows from the pascal order: the source is pushed first, then the count, then the
// 4-byte out pointer, so out fills BP + 4 to BP + 7 and the count comes next. Phases other than 1
// are ignored, so each call adds one number followed by a space.
void note_chunk(uint16_t, int phase, const FrameRecord *, uint32_t, uint16_t bp, uint16_t) {
    if (phase != 1) return;
    // Near frame: out at BP + 4, the count at BP + 8.
    g_chunks += std::to_string(mem_rd16(vm_addr(kSelDgroup, static_cast<uint16_t>(bp + 8)))) + " ";
}

// The two addresses differ so that a fault test can tell them apart: kSite is what the calls
// receive, kStatement is what SetUp puts in vm_site, and the tests expect a fault to report the
// latter.
constexpr uint32_t kStatement = 0x1050'0200;
constexpr uint32_t kSite = 0x1050'0205;
constexpr uint16_t kDestOff = 0x2000;
constexpr uint16_t kFormatOff = 0x100;

// Formats go to a fixed offset and output to dest(), which is prefilled so that stray or missing
// writes show up in the comparisons.
class PrintfTest : public RtTest {
  protected:
    void SetUp() override {
        RtTest::SetUp();
        vm_site = kStatement;
        // The Z fill makes a missing terminator visible, because read_text would run on into the
        // fill, and it lets tests check that nothing was written past the terminator.
        mem_fill(dest(), 'Z', 600);
    }
    static uint32_t dest() { return vm_addr(kTextSel, kDestOff); }
    // Reads up to the first zero byte and has no other bound, so the text must be terminated.
    static std::string read_text(uint32_t p) {
        std::string s;
        for (uint8_t b; (b = mem_rd8(p)) != 0; p = fp_add(p, 1)) s += static_cast<char>(b);
        return s;
    }
    // sprintf into dest; checks that AX, the result and the text agree and
    // that the stack is as before.
    template <typename... V>
    std::string fmt(const std::string &format, V... values) {
        const uint16_t sp = cpu.sp;
        // The values go on with the types the caller gave them, so callers spell out int16_t,
        // uint16_t or uint32_t to match what each conversion takes: one word for %d, two for %ld
        // or a far pointer.
        const int16_t n = call_sprintf(kSite, dest(), text(format, kFormatOff), values...);
        EXPECT_EQ(cpu.sp, sp);
        EXPECT_EQ(static_cast<int16_t>(cpu.ax), n);
        const std::string out = read_text(dest());
        // An embedded zero byte would make the text shorter than the returned count, so output of
        // that kind has to be checked without fmt.
        EXPECT_EQ(n, static_cast<int16_t>(out.size())) << format;
        return out;
    }
};

// Both formatters agree on these: a 16-bit int argument.
struct IntCase {
    const char *format;
    // A raw bit pattern whose sign depends on the conversion: 0xFFD6 is -42 under %d and 65494
    // under %u.
    uint16_t word;
};

// Returns the last matching letter of the whole string, or 0 if there is none, so "a%%b%d" gives
// d. Literal text after the conversion must not contain one of these letters, or it would be taken
// for the conversion.
char conversion_of(const char *format) {
    char c = 0;
    for (const char *p = format; *p; ++p)
        if (std::strchr("diouxXc", *p)) c = *p;
    return c;
}

// The host's int is wider than 16 bits, so the word has to be widened as the conversion reads it.
// With d or i, 0xFFD6 is sign-extended to -42; without that glibc would print 65494. The others
// are zero-extended.
std::string glibc_int(const IntCase &k) {
    char buf[256];
    const char c = conversion_of(k.format);
    if (c == 'd' || c == 'i')
        std::snprintf(buf, sizeof buf, k.format, static_cast<int>(static_cast<int16_t>(k.word)));
    else
        std::snprintf(buf, sizeof buf, k.format, static_cast<unsigned>(k.word));
    return buf;
}

TEST_F(PrintfTest, IntegerConversionsAgreeWithGlibc) {
    // The rows include pairs where flags, precision and zero interact: "%.0d" of 0 prints nothing,
    // "%#x" of 0 has no prefix, "%05d" of -42 gives "-0042", and "%8.3d" of -7 gives "-007" after
    // four spaces.
    const IntCase cases[] = {
        {"%d", 0},         {"%d", 42},        {"%d", 0xFFD6},    {"%i", 0x8000},   {"%5d", 0xFFD6},
        {"%-5d|", 0xFFD6}, {"%05d", 0xFFD6},  {"%05d", 42},      {"%.3d", 7},      {"%.0d", 0},
        {"%.0d", 3},       {"%8.3d", 0xFFF9}, {"%-8.3d|", 7},    {"% d", 7},       {"%+d", 7},
        {"%+d", 0xFFF9},   {"%+05d", 7},      {"% 05d", 0xFFF9}, {"%u", 0xFFFF},   {"%u", 40000},
        {"%o", 8},         {"%#o", 8},        {"%#o", 0},        {"%#.4o", 8},     {"%x", 0xBEEF},
        {"%X", 0xBEEF},    {"%#x", 255},      {"%#x", 0},        {"%#X", 255},     {"%#8x", 255},
        {"%#08x", 255},    {"%-#8x|", 255},   {"%08X", 0xBEEF},  {"%.6x", 0xBEEF}, {"%c", 'A'},
        {"%3c|", 'q'},     {"%-3c|", 'q'},    {"a%%b%d", 5},     {"%10.4u", 12},   {"[%-6u]", 3},
        {"%2d", 12345},    {"%.1d", 123},     {"%5.1d", 123},    {"%x", 0},
    };
    for (const IntCase &k : cases) EXPECT_EQ(fmt(k.format, k.word), glibc_int(k)) << k.format;
}

TEST_F(PrintfTest, LongConversionsAgreeWithGlibc) {
    const struct {
        const char *format;
        uint32_t value;
    } cases[] = {
        {"%ld", 100000},    {"%ld", 0x80000000u},     {"%lu", 0xFFFFFFFFu}, {"%lx", 0xDEADBEEFu},
        {"%08lX", 0xBEEFu}, {"%-12ld|", 0xFFFE7960u}, {"%.9ld", 42},        {"%lo", 0xFFFFFFFFu},
    };
    for (const auto &k : cases) {
        char buf[64];
        // Among these formats only the signed ones contain a d. Their value passes through int32_t
        // first so that a wider host long keeps the sign: 0xFFFE7960 becomes -100000.
        if (std::strchr(k.format, 'd'))
            std::snprintf(buf, sizeof buf, k.format,
                          static_cast<long>(static_cast<int32_t>(k.value)));
        else
            std::snprintf(buf, sizeof buf, k.format, static_cast<unsigned long>(k.value));
        EXPECT_EQ(fmt(k.format, k.value), std::string(buf)) << k.format;
    }
}

TEST_F(PrintfTest, TextsAndStarsAgreeWithGlibc) {
    // The string lies at 0x600, clear of the format that each fmt call writes at 0x100.
    const uint32_t abc = text("abc", 0x600);
    EXPECT_EQ(fmt("%s", abc), "abc");
    EXPECT_EQ(fmt("%.2s", abc), "ab");
    EXPECT_EQ(fmt("[%6s]", abc), "[   abc]");
    EXPECT_EQ(fmt("[%-6s]", abc), "[abc   ]");
    EXPECT_EQ(fmt("[%*d]", int16_t{6}, int16_t{42}), "[    42]");
    // A negative star width means left justification with its absolute value, so -6 pads 42 on the
    // right to six characters.
    EXPECT_EQ(fmt("[%*d]", int16_t{-6}, int16_t{42}), "[42    ]");
    EXPECT_EQ(fmt("[%.*d]", int16_t{4}, int16_t{42}), "[0042]");
    EXPECT_EQ(fmt("%s and %d, %c!", abc, int16_t{-1}, int16_t{'z'}), "abc and -1, z!");
}

// The expected strings are literals here because glibc would print something else or does not know
// the conversion.
TEST_F(PrintfTest, TheGameFormattersOwnConversions) {
    EXPECT_EQ(fmt("%+u", uint16_t{5}), "+5");
    EXPECT_EQ(fmt("%+x", uint16_t{5}), "5");  // the sign is dropped for hexadecimal
    // A far pointer takes two words and prints as selector, colon and offset in capital hex
    // digits. With N only one word is taken and only the offset appears.
    EXPECT_EQ(fmt("%p", 0x1420'0ABCu), "1420:0ABC");
    EXPECT_EQ(fmt("%Np", uint16_t{0x1234}), "1234");
    // The nine characters of the pointer are padded with three zeros to reach a width of 12.
    EXPECT_EQ(fmt("%012p", 0x1420'0ABCu), "0001420:0ABC");
    EXPECT_EQ(fmt("%-05d|", int16_t{-42}), "-42  |");
    EXPECT_EQ(fmt("%s", 0u), "(null)");
    EXPECT_EQ(fmt("%Ns", uint16_t{0}), "(null)");
    // A near text lies in DGROUP.
    mem_write_bytes(vm_addr(kSelDgroup, 0x3000), "near", 5);
    // The modifier sets how much each conversion takes from the arguments, one word for N and two
    // for F. A wrong size for the first would also misplace the second.
    EXPECT_EQ(fmt("%Ns|%Fs", uint16_t{0x3000}, text("far", 0x600)), "near|far");
    // %c of 0 puts the zero byte itself.
    EXPECT_EQ(call_sprintf(kSite, dest(), text("a%cb", kFormatOff), int16_t{0}), 3);
    // The explicit length keeps the embedded zero in the expected string: three counted
    // characters, then the terminator.
    EXPECT_EQ(bytes_at(dest(), 4), std::string("a\0b\0", 4));
}

// From the offending percent sign on, the rest of the format is copied literally and later
// conversions are not carried out, while output already produced stays: "%d,%5" with 1 gives
// "1,%5".
TEST_F(PrintfTest, BadConversionsEndTheOutputWithTheFormatAsWritten) {
    // Flag order matters: a minus after the zero is rejected here, although "%-05d" is accepted in
    // the test above.
    EXPECT_EQ(fmt("x=%0-5d|%d", int16_t{1}, int16_t{2}), "x=%0-5d|%d");
    EXPECT_EQ(fmt("a%yb%d", int16_t{1}), "a%yb%d");
    EXPECT_EQ(fmt("%d,%5", int16_t{1}), "1,%5");
    EXPECT_EQ(fmt("%5.3.2d", int16_t{1}), "%5.3.2d");
    EXPECT_EQ(fmt("%ld%l5d", 7u, int16_t{1}), "7%l5d");
    EXPECT_EQ(fmt("%.*5d", int16_t{2}, int16_t{1}), "%.*5d");
    EXPECT_EQ(fmt("%\x80", int16_t{1}), "%\x80");
}

TEST_F(PrintfTest, PlainTextAndEmptyFormats) {
    EXPECT_EQ(fmt(""), "");
    // Even an empty result must replace the first Z with a terminator.
    EXPECT_EQ(mem_rd8(dest()), 0);
    EXPECT_EQ(fmt("no conversions here"), "no conversions here");
}

TEST_F(PrintfTest, CountStoresTheCharactersSoFar) {
    const uint32_t at = vm_addr(kTextSel, 0x800);
    // The pattern shows the width of the store: plain %n changes the low word to 3 and leaves
    // 0xAAAA in the high word.
    mem_wr32(at, 0xAAAAAAAAu);
    EXPECT_EQ(fmt("abc%n%d", at, int16_t{5}), "abc5");
    EXPECT_EQ(mem_rd32(at), 0xAAAA0003u);
    // The long form writes a zero high word; the count includes flushed chunks.
    const std::string long_format = std::string(100, 'x') + "%ln";
    EXPECT_EQ(fmt(long_format, at), std::string(100, 'x'));
    EXPECT_EQ(mem_rd32(at), 100u);
}

TEST_F(PrintfTest, LongOutputArrivesWholeWithOneTerminator) {
    const uint32_t entry = FR_rt___strputn.address;
    const uint8_t at_entry = kProbeAtEntry;
    g_chunks.clear();
    ASSERT_EQ(vm_probe_install(&entry, &at_entry, 1, note_chunk), 0);
    // The output is 199 spaces, the 7 and the bar, 201 characters in all, which arrive as 80 + 80
    // + 41. The terminator belongs at offset 201, and offset 202 must still hold the fill.
    EXPECT_EQ(fmt("%200d|", int16_t{7}), std::string(199, ' ') + "7|");
    EXPECT_EQ(mem_rd8(fp_add(dest(), 201)), 0);
    EXPECT_EQ(mem_rd8(fp_add(dest(), 202)), 'Z');
    EXPECT_EQ(g_chunks, "80 80 41 ");
    // The probe is removed before the next output, so that later calls no longer add to g_chunks.
    vm_probe_install(nullptr, nullptr, 0, nullptr);
    // The first output left a space at offset 161, so the fill has to be restored before that byte
    // can show whether anything was written past the terminator at 160.
    mem_fill(dest(), 'Z', 600);
    std::string exact(160, 'q');  // two full chunks, nothing left for the end
    EXPECT_EQ(fmt(exact), exact);
    EXPECT_EQ(mem_rd8(fp_add(dest(), 161)), 'Z');
}

TEST_F(PrintfTest, OutputBeyondTheSegmentFaultsAtTheCallingStatement) {
    // A 256-byte segment: the text runs over its limit.
    ASSERT_EQ(vm_define_segment(0x1010, SelKind::NeData, nullptr, 0, 0x100), 0);
    const HostStopped stop = EXPECT_FAULT(
        call_sprintf(kSite, vm_addr(0x1010, 0xF0), text("%40d", kFormatOff), int16_t{1}),
        static_cast<int32_t>(FaultKind::Limit));
    EXPECT_EQ(stop.site, kStatement);
    // Sixteen characters fit at 0xF0 to 0xFF; the reported address is that of the seventeenth, the
    // first one outside the segment.
    EXPECT_EQ(stop.value, 0x1010'0100u);
    // In a full 64 KiB segment the offset wraps, as it did on the 16-bit machine.
    EXPECT_EQ(call_sprintf(kSite, vm_addr(kTextSel, 0xFFFC), text("%8d", kFormatOff), int16_t{-5}),
              8);
    // Four of the six leading spaces lie at 0xFFFC to 0xFFFF; the other two, the -5 and the
    // terminator continue at offset 0.
    EXPECT_EQ(bytes_at(vm_addr(kTextSel, 0xFFFC), 4) + bytes_at(vm_addr(kTextSel, 0), 5),
              std::string("      -5\0", 9));
}

TEST_F(PrintfTest, FloatingConversionStopsThroughTheVector) {
    const HostStopped stop =
        EXPECT_FAULT(fmt("%f", 0u, 0x3FF00000u), static_cast<int32_t>(FaultKind::NotEmulated));
    EXPECT_EQ(stop.text, "floating-point path not proven exact: __realcvt (printf e/f/g)");
    EXPECT_EQ(stop.value, 0x1000'0221u);
    EXPECT_EQ(stop.site, kStatement);
    // Replacing the near address stored at this DGROUP offset changes the target of the
    // floating-point call, so the next fault names 0x1000:0300 as a bad call and not the usual
    // routine.
    mem_wr16(vm_addr(kSelDgroup, 0x5114), 0x0300);
    const HostStopped bad =
        EXPECT_FAULT(fmt("%Lg", 0u, 0u, uint16_t{0}), static_cast<int32_t>(FaultKind::BadCall));
    EXPECT_EQ(bad.value, 0x1000'0300u);
}

TEST_F(PrintfTest, APutterOtherThanStrputnIsABadCall) {
    // The variable at out holds the current destination; the formatter receives its address, not
    // the destination itself.
    const uint32_t out = vm_addr(kTextSel, 0x900);
    mem_wr32(out, dest());
    const HostStopped stop = EXPECT_FAULT(call_pascal(kSite, rt___vprinter, uint16_t{0x1234}, out,
                                                      text("x", kFormatOff), uint16_t{0xD000}),
                                          static_cast<int32_t>(FaultKind::BadCall));
    EXPECT_EQ(stop.value, 0x1000'1234u);
    EXPECT_EQ(stop.text, "__vprinter putter is not __strputn");
}

TEST_F(PrintfTest, StrputnAppendsAndAdvancesTheDestination) {
    const uint32_t out = vm_addr(kTextSel, 0x900);
    mem_wr32(out, dest());
    const uint32_t src = text("hello", 0x600);
    EXPECT_EQ(call_pascal(kSite, rt___strputn, src, int16_t{3}, out), 3);
    EXPECT_EQ(call_pascal(kSite, rt___strputn, src, int16_t{5}, out), 5);
    // The text can only end after eight characters if a zero was written over the fill there. The
    // stored destination advances by 3 + 5 and does not count that zero.
    EXPECT_EQ(read_text(dest()), "helhello");
    EXPECT_EQ(mem_rd32(out), fp_add(dest(), 8));
}

// These routines take their input in registers and write at ES:DI, moving DI along: four digits
// from DX, two from AL and one from AL make seven bytes, so DI ends at 0xA07.
TEST_F(PrintfTest, HexRegisterRoutines) {
    cpu.es = kTextSel;
    cpu.di = 0xA00;
    cpu.dx = 0xBEEF;
    rt_VprinterPutHexWord(kSite);
    cpu.ax = 0x3C;
    rt_VprinterPutHexByte(kSite);
    cpu.ax = 0x0A;
    rt_VprinterPutHexDigit(kSite);
    EXPECT_EQ(cpu.di, 0xA07);
    EXPECT_EQ(bytes_at(vm_addr(kTextSel, 0xA00), 7), "BEEF3CA");
    // VprinterStrlen needs a terminator and DI back at the start; its count in CX leaves out the
    // zero.
    mem_wr8(vm_addr(kTextSel, 0xA07), 0);
    cpu.di = 0xA00;
    rt_VprinterStrlen(kSite);
    EXPECT_EQ(cpu.cx, 7);
    cpu.ax = 16;
    const HostStopped stop =
        EXPECT_FAULT(rt_VprinterPutHexDigit(kSite), static_cast<int32_t>(FaultKind::NotEmulated));
    EXPECT_EQ(stop.value, 0x1000'19D0u);
    EXPECT_EQ(stop.text, "VprinterPutHexDigit: AL is not a nibble");
}

}  // namespace format_printf_test_cpp
