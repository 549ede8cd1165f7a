// getdate, gettime, time, dostounix, tzset and the daylight-saving rule.
#include "rt/rt_time.h"

#include "core/gen/zan_frames.h"
#include "core/gen/zan_gvars.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_dir.h"
#include "rt/rt_int.h"
#include "rt/rt_int_conv.h"
#include "rt/rt_io.h"
#include "rt/rt_mem.h"
#include "rt/rt_string.h"

namespace {

// Data places without a name of their own.
constexpr uint16_t kTzVarName = 0x4F86;  // the time-zone variable's name
constexpr uint16_t kDefaultStdName = 0x4F89;
constexpr uint16_t kDefaultDstName = 0x4F8D;
constexpr uint16_t kTznameStd = 0x4F78;  // tzname[0]
constexpr uint16_t kTznameDst = 0x4F7C;  // tzname[1]

// _ctype bits.
constexpr uint8_t kDigit = 0x02;
// Either bit is enough, because the callers test the masked value for nonzero.
constexpr uint8_t kLetter = 0x04 | 0x08;

// Return addresses of the calls (statement address + 3 near, + 5 far).
constexpr uint32_t kSiteTimeGetdate = 0x1000'18DA;
constexpr uint32_t kSiteTimeGettime = 0x1000'18DB;
constexpr uint32_t kSiteTimeDostounix = 0x1000'18DC;
constexpr uint32_t kSiteTzGetenv = 0x1000'3BA6;
constexpr uint32_t kSiteTzStrlen = 0x1000'3BA7;
constexpr uint32_t kSiteTzMemset = 0x1000'3BA8;
constexpr uint32_t kSiteTzStrncpyStd = 0x1000'3BA9;
constexpr uint32_t kSiteTzAtol = 0x1000'3BAA;
// Two sites can share a value: 3BA0 + 4 + 5 for the far strncpy and 3BA0 + 6 + 3 for this near
// call both give 3BA9.
constexpr uint32_t kSiteTzMul = 0x1000'3BA9;  // near call of N_LXMUL (statement 6)
constexpr uint32_t kSiteTzStrlenDst = 0x1000'3BAC;
constexpr uint32_t kSiteTzStrncpyDst = 0x1000'3BAD;
constexpr uint32_t kSiteTzStrcpyStd = 0x1000'3BAE;
constexpr uint32_t kSiteTzStrcpyDst = 0x1000'3BAF;
constexpr uint32_t kSiteDosTzset = 0x1000'3874;
constexpr uint32_t kSiteDosMul4Years = 0x1000'3873;
constexpr uint32_t kSiteDosMulYears = 0x1000'3874;
constexpr uint32_t kSiteDosMulDays = 0x1000'3875;
constexpr uint32_t kSiteDosIsDst = 0x1000'3876;
constexpr uint32_t kSiteDosMulHours = 0x1000'3877;
constexpr uint32_t kSiteDosMulMinutes = 0x1000'3878;

uint32_t dg(uint16_t offset) {
    return vm_addr(kSelDgroup, offset);
}

// A 32-bit product through N_LXMUL, with the registers loaded as the 16-bit
// call did.
uint32_t lxmul(uint32_t site, uint32_t a, uint32_t b) {
    cpu.ax = lo16(a);
    cpu.dx = hi16(a);
    cpu.bx = lo16(b);
    cpu.cx = hi16(b);
    return rt_N_LXMUL(site, a, b);
}

// A far routine whose first argument is a far pointer kept at DS:dest_off,
// pushed from there with push_far as the 16-bit code did.
template <typename... P, typename... A>
void call_with_kept_dest(uint32_t site, uint32_t (*fn)(uint32_t, uint32_t, P...), uint16_t dest_off,
                         A... rest) {
    // The last argument is pushed first, so the kept pointer goes on after the rest and lies
    // lowest, where rt_strcpy and rt_strncpy read it with f.arg32(0).
    push_args<Conv::C>(static_cast<P>(rest)...);
    push_far(dest_off);
    // The callee must leave its arguments on the stack. SP is checked against this mark before the
    // 4 pointer bytes and the rest are dropped.
    const uint16_t pushed = cpu.sp;
    fn(site, mem_rd32(dg(dest_off)), static_cast<P>(rest)...);
    if (cpu.sp != pushed) vm_fault(FaultKind::NotPopped, site, kTextCalleePopped);
    stk_drop(static_cast<uint16_t>(4 + arg_bytes<P...>));
}

}  // namespace

uint16_t ctype_ax(uint16_t pos, uint8_t mask) {
    // ES:BX must already hold the start of the text; rt_tzset loads it before each group of tests.
    const uint8_t c = mem_rd8(vm_addr(cpu.es, u16(cpu.bx + pos)));
    cpu.ax = static_cast<uint16_t>(gv::_ctype[c + 1] & mask);
    return cpu.ax;
}

void push_far(uint16_t offset) {
    // With the selector pushed first, the offset ends up at the lower address, so a 32-bit read of
    // the stack gives the far pointer again.
    stk_push16(mem_rd16(dg(u16(offset + 2))));
    stk_push16(mem_rd16(dg(offset)));
}

// 1000:13BC getdate
void rt_getdate(uint32_t site, uint32_t) {
    FrameGuard f(FR_rt_getdate, site);
    const uint32_t d = f.arg32(0);
    cpu.ax = 0x2A00;
    rt_int21(cpu.ds);
    // DOS returns the year in CX, the month in DH and the day in DL. The low byte is stored first,
    // so the day comes before the month.
    mem_wr16(d, cpu.cx);
    mem_wr16(fp_add(d, 2), cpu.dx);
}

// 1000:13D1 gettime
void rt_gettime(uint32_t site, uint32_t) {
    FrameGuard f(FR_rt_gettime, site);
    const uint32_t t = f.arg32(0);
    cpu.ax = 0x2C00;
    rt_int21(cpu.ds);
    // CH is the hour, CL the minutes, DH the seconds and DL the hundredths, hence the hour at t +
    // 1 and the seconds at t + 3 in rt_dostounix.
    mem_wr16(t, cpu.cx);
    mem_wr16(fp_add(t, 2), cpu.dx);
}

// 1000:18D4 time
int32_t rt_time(uint32_t site, uint32_t) {
    FrameGuard f(FR_rt_time, site);
    const uint32_t tp = f.arg32(0);
    // Both 4-byte records live in this routine's own frame and end with it.
    const uint32_t date = f.addr(-4);
    const uint32_t time = f.addr(-8);
    call_c(kSiteTimeGetdate, rt_getdate, date);
    call_c(kSiteTimeGettime, rt_gettime, time);
    const int32_t v = call_c(kSiteTimeDostounix, rt_dostounix, date, time);
    if (tp != 0) {
        mem_wr16(fp_add(tp, 2), hi16(static_cast<uint32_t>(v)));
        mem_wr16(tp, lo16(static_cast<uint32_t>(v)));
    }
    return dxax(v);
}

// 1000:3BA0 tzset
void rt_tzset(uint32_t site) {
    FrameGuard f(FR_rt_tzset, site);
    const uint32_t s = call_c(kSiteTzGetenv, rt_getenv, dg(kTzVarName));
    bool taken = false;
    // Four characters are the least that can hold a three-letter name and an offset.
    if (s != 0 && call_c(kSiteTzStrlen, rt_strlen, s) >= 4) {
        cpu.es = vm_sel(s);
        cpu.bx = vm_off(s);
        const uint8_t fourth = mem_rd8(fp_add(s, 3));
        // Three letters must be followed by a digit, or by a sign and then a digit: EST5 and CET-1
        // pass, while EST- fails because its terminator is no digit.
        taken = ctype_ax(0, kLetter) && ctype_ax(1, kLetter) && ctype_ax(2, kLetter) &&
                (fourth == '-' || fourth == '+' || ctype_ax(3, kDigit)) &&
                (ctype_ax(3, kDigit) || ctype_ax(4, kDigit));
    }
    if (!taken) {
        gv::daylight = 1;
        gv::timezone = 18000;
        call_with_kept_dest(kSiteTzStrcpyStd, rt_strcpy, kTznameStd, dg(kDefaultStdName));
        call_with_kept_dest(kSiteTzStrcpyDst, rt_strcpy, kTznameDst, dg(kDefaultDstName));
        return;
    }
    // Clears the daylight name first, so it stays empty when the variable names no daylight zone.
    call_with_kept_dest(kSiteTzMemset, rt_memset, kTznameDst, int16_t{0}, uint16_t{4});
    call_with_kept_dest(kSiteTzStrncpyStd, rt_strncpy, kTznameStd, s, uint16_t{3});
    // strncpy has copied exactly three letters and no terminator, so it is added here.
    mem_wr8(fp_add(mem_rd32(dg(kTznameStd)), 3), 0);
    const int32_t hours = call_c(kSiteTzAtol, rt_atol, fp_add(s, 3));
    // Only whole hours count, positive to the west: EST5EDT gives 18000. For CET-1 the product
    // wraps to -3600 in 32 bits.
    gv::timezone = static_cast<int32_t>(lxmul(kSiteTzMul, static_cast<uint32_t>(hours), 3600));
    gv::daylight = 0;
    // The daylight zone's name: the first letter after the offset starts it,
    // when it and the two characters after it are letters.
    for (uint16_t i = 3;; i = u16(i + 1)) {
        const uint32_t at = fp_add(s, i);
        if (mem_rd8(at) == 0) break;
        cpu.es = vm_sel(s);
        cpu.bx = vm_off(s);
        // The first letter found settles the search, whether or not a name follows: EST5EDT stops
        // at index 4 and takes EDT, EST5ED stops there too and leaves daylight at 0.
        if (!ctype_ax(i, kLetter)) continue;
        if (call_c(kSiteTzStrlenDst, rt_strlen, at) >= 3) {
            cpu.es = vm_sel(s);
            cpu.bx = vm_off(s);
            if (ctype_ax(u16(i + 1), kLetter) && ctype_ax(u16(i + 2), kLetter)) {
                call_with_kept_dest(kSiteTzStrncpyDst, rt_strncpy, kTznameDst, at, uint16_t{3});
                mem_wr8(fp_add(mem_rd32(dg(kTznameDst)), 3), 0);
                gv::daylight = 1;
            }
        }
        break;
    }
}

// 1000:386E dostounix
int32_t rt_dostounix(uint32_t site, uint32_t, uint32_t) {
    FrameGuard f(FR_rt_dostounix, site);
    const uint32_t d = f.arg32(0);
    const uint32_t t = f.arg32(4);
    // Must come first, since timezone and daylight are used below.
    call_c(kSiteDosTzset, rt_tzset);
    const int16_t year = static_cast<int16_t>(mem_rd16(d));
    const uint8_t day = mem_rd8(fp_add(d, 2));
    const uint8_t month = mem_rd8(fp_add(d, 3));
    const uint8_t minutes = mem_rd8(t);
    const uint8_t hour = mem_rd8(fp_add(t, 1));
    const uint8_t seconds = mem_rd8(fp_add(t, 3));
    // 315532800 seconds are the 3652 days from 1970 to 1980. Unsigned arithmetic lets a negative
    // timezone subtract by wrapping.
    uint32_t x = static_cast<uint32_t>(gv::timezone.get()) + 315532800u;
    const int16_t y = i16(year - 1980);
    // A block of four years has 1461 days, or 126230400 seconds.
    x += lxmul(kSiteDosMul4Years, static_cast<uint32_t>(int32_t{y >> 2}), 126230400u);
    x += lxmul(kSiteDosMulYears, static_cast<uint32_t>(y & 3), 31536000u);
    // Each block opens with its leap year, so any later year in it has that leap day behind it.
    // For 1995, y is 15: 3 blocks, 3 years and 1 day make 5479 days.
    if (y & 3) x += 86400u;
    int16_t days = 0;
    for (int m = 0; m + 1 < month; ++m) days = i16(days + gv::g_daysInMonth[m]);
    // Days count from 0 for 1 January, which is also what rt___isDST expects.
    days = i16(days + day - 1);
    if (month > 2 && (year & 3) == 0) days = i16(days + 1);
    uint32_t hours = lxmul(kSiteDosMulDays, static_cast<uint32_t>(int32_t{days}), 24) + hour;
    // Month 0 tells rt___isDST that days is a day of the year. A daylight clock runs an hour
    // ahead, so that hour is taken off.
    if (gv::daylight != 0 && call_pascal(kSiteDosIsDst, rt___isDST, int16_t{hour}, days, int16_t{0},
                                         i16(year - 1970)) == 1)
        hours -= 1;
    x += lxmul(kSiteDosMulHours, hours, 3600) + lxmul(kSiteDosMulMinutes, minutes, 60) + seconds;
    return dxax(static_cast<int32_t>(x));
}

// 1000:3D90 __isDST
int16_t rt___isDST(uint32_t site, int16_t, int16_t, int16_t, int16_t) {
    FrameGuard f(FR_rt___isDST, site);
    const int16_t year = static_cast<int16_t>(f.arg16(0));
    int16_t month = static_cast<int16_t>(f.arg16(2));
    int16_t yday = static_cast<int16_t>(f.arg16(4));
    const int16_t hour = static_cast<int16_t>(f.arg16(6));
    const bool leap = i16(year + 70) % 4 == 0;
    if (month == 0) {
        int16_t copy = yday;
        // The table has no leap day, so 29 February and later move back by one for the month
        // search only; yday keeps its real value.
        if (yday > 58 && leap) copy = i16(copy - 1);
        month = 0;
        while (gv::g_daysBeforeMonth[month] <= copy) month = i16(month + 1);
    } else {
        yday = i16(yday + gv::g_daysBeforeMonth[month - 1]);
        // March needs no correction, because it is decided by its month alone below.
        if (month > 3 && leap) yday = i16(yday + 1);
    }
    if (month < 4 || month > 10) return ax(int16_t{0});
    if (month > 4 && month < 10) return ax(int16_t{1});
    // Picks the last day the switch can fall on: 7 April from 1987 on, otherwise the end of April
    // or October.
    int16_t day = month == 4 && year >= 17 ? i16(gv::g_daysBeforeMonth[3] + 7)
                                           : gv::g_daysBeforeMonth[month].get();
    // Makes day zero-based; in a leap year the extra day cancels this. For April 1995, 90 + 7 - 1
    // = 96, and the step back by 5 gives 91, Sunday 2 April.
    if (i16(year + 1970) % 4 != 0) day = i16(day - 1);
    // Back to the Sunday on or before day (1 January 1970 was a Thursday).
    day = i16(day - i16(i16(i16(year * 365) + i16((year + 1) / 4) + day + 4) % 7));
    // Daylight time starts at 2 o'clock on that Sunday and, in October, ends at 2, so hour 1 of
    // the October Sunday still counts as daylight.
    if (month == 4) return ax(static_cast<int16_t>(yday > day || (yday == day && hour >= 2)));
    return ax(static_cast<int16_t>(yday < day || (yday == day && hour < 2)));
}
