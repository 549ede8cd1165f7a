// The calendar routines: tzset's reading of the time-zone variable,
// dostounix against glibc's mktime under a POSIX rule equal to the run-time's
// daylight-saving rule (dates away from the switches), the switch hours of
// __isDST, and getdate, gettime and time against the host clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/gen/zan_dispatch.h"
#include "core/gen/zan_gvars.h"
#include "platform/host/host_time.h"
#include "platform/vm/vm_xlat.h"
#include "rt/rt_time.h"
#include "tests/rt/rt_fixture.h"

namespace format_time_test_cpp {

constexpr uint32_t kStatement = 0x1050'0500;
constexpr uint32_t kSite = 0x1050'0505;
constexpr uint32_t kEnviron = 0x1008'0C00;  // the environ array of the tests
constexpr uint32_t kDate = 0x1008'0D00;
constexpr uint32_t kTime = 0x1008'0D10;

// The run-time's rule as a POSIX time-zone rule: 5 hours west, daylight time
// from 2:00 on the first Sunday of April (the last one before 1987) to 2:00 on
// the last Sunday of October.
constexpr const char *kRuleFrom1987 = "EST5EDT,M4.1.0/2,M10.5.0/2";
constexpr const char *kRuleBefore1987 = "EST5EDT,M4.5.0/2,M10.5.0/2";

// Sets the process's TZ for the test and restores it afterwards.
class HostZone {
  public:
    HostZone() {
        if (const char *tz = std::getenv("TZ")) saved_ = tz;
    }
    ~HostZone() {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        ::tzset();
    }
    void set(const char *tz) {
        setenv("TZ", tz, 1);
        ::tzset();
    }

  private:
    std::optional<std::string> saved_;
};

// Seconds since 1970 from the clock the host's local time reads (time() may
// lag it by a coarse tick).
int64_t host_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec;
}

class TimeTest : public RtTest {
  protected:
    void SetUp() override {
        RtTest::SetUp();
        vm_site = kStatement;
        set_environment({"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\"});
    }
    // The environ array: far pointers to the texts, then a null one.
    static void set_environment(const std::vector<std::string> &vars) {
        uint16_t at = 0xE00;
        for (size_t i = 0; i < vars.size(); ++i) {
            mem_wr32(fp_add(kEnviron, static_cast<int32_t>(4 * i)), text(vars[i], at));
            at = static_cast<uint16_t>(at + vars[i].size() + 1);
        }
        mem_wr32(fp_add(kEnviron, static_cast<int32_t>(4 * vars.size())), 0);
        gv::environ = kEnviron;
    }
    static std::string name_at(uint32_t p) { return bytes_at(p, 4); }
    static int32_t dostounix(int year, int month, int day, int hour, int minute, int second) {
        mem_wr16(kDate, static_cast<uint16_t>(year));
        mem_wr8(kDate + 2, static_cast<uint8_t>(day));
        mem_wr8(kDate + 3, static_cast<uint8_t>(month));
        mem_wr8(kTime, static_cast<uint8_t>(minute));
        mem_wr8(kTime + 1, static_cast<uint8_t>(hour));
        mem_wr8(kTime + 2, 99);  // hundredths, ignored
        mem_wr8(kTime + 3, static_cast<uint8_t>(second));
        const int32_t v = call_c(kSite, rt_dostounix, kDate, kTime);
        EXPECT_EQ(static_cast<int32_t>(mk32(cpu.dx, cpu.ax)), v);
        return v;
    }
    static int16_t is_dst(int16_t hour, int16_t yday, int16_t month, int16_t year) {
        const uint16_t sp = cpu.sp;
        const int16_t r = call_pascal(kSite, rt___isDST, hour, yday, month, year);
        EXPECT_EQ(cpu.sp, sp);
        return r;
    }
};

TEST_F(TimeTest, WithoutTheVariableFiveHoursWestWithDaylightSaving) {
    gv::timezone = 0;
    gv::daylight = 0;
    call_c(kSite, rt_tzset);
    EXPECT_EQ(gv::timezone, 18000);
    EXPECT_EQ(gv::daylight, 1);
    EXPECT_EQ(name_at(gv::tzname[0]), std::string("EST\0", 4));
    EXPECT_EQ(name_at(gv::tzname[1]), std::string("EDT\0", 4));
    EXPECT_EQ(gv::tzname[0], 0x1420'B4B4u);
    // The dispatch table reaches the same routine.
    gv::timezone = 0;
    disp_call_VOIDFN(0x1000'3BA0, kSite);
    EXPECT_EQ(gv::timezone, 18000);
}

TEST_F(TimeTest, TheVariableIsTakenOnlyInItsForm) {
    const struct {
        const char *tz;
        int32_t timezone;
        int16_t daylight;
        const char *std_name;
        const char *dst_name;  // 4 bytes
    } cases[] = {
        {"PST8PDT", 28800, 1, "PST", "PDT"},
        {"CET-1", -3600, 0, "CET", "\0\0\0"},
        {"GMT0", 0, 0, "GMT", "\0\0\0"},
        {"EST+5EDT", 18000, 1, "EST", "EDT"},
        {"XYZ10:30ABC", 36000, 1, "XYZ", "ABC"},
        {"EST5ED", 18000, 0, "EST", "\0\0\0"},
        {"EST5E1DT", 18000, 0, "EST", "\0\0\0"},  // the scan stops at the first letter
        {"NZST-12NZDT", 18000, 1, "EST", "EDT"},  // four letters: refused
        {"JST-9", -32400, 0, "JST", "\0\0\0"},
        {"AB5", 18000, 1, "EST", "EDT"},    // two letters: refused
        {"EST", 18000, 1, "EST", "EDT"},    // too short
        {"ESTX5", 18000, 1, "EST", "EDT"},  // fourth neither sign nor digit
        {"EST-X", 18000, 1, "EST", "EDT"},  // no digit in the fourth or fifth place
        {"E1T5", 18000, 1, "EST", "EDT"},
    };
    for (const auto &k : cases) {
        set_environment({"COMSPEC=C:\\COMMAND.COM", std::string("TZ=") + k.tz});
        mem_fill(gv::tzname[0], 0xEE, 4);
        mem_fill(gv::tzname[1], 0xEE, 4);
        call_c(kSite, rt_tzset);
        EXPECT_EQ(gv::timezone, k.timezone) << k.tz;
        EXPECT_EQ(gv::daylight, k.daylight) << k.tz;
        EXPECT_EQ(name_at(gv::tzname[0]), std::string(k.std_name, 3) + '\0') << k.tz;
        EXPECT_EQ(name_at(gv::tzname[1]), std::string(k.dst_name, 3) + '\0') << k.tz;
    }
}

TEST_F(TimeTest, DostounixOfTheDocumentedDates) {
    EXPECT_EQ(dostounix(1980, 1, 1, 0, 0, 0), 315550800);
    // 1 July 1990 12:00 is daylight time: one hour less than standard time.
    const int32_t july = dostounix(1990, 7, 1, 12, 0, 0);
    set_environment({"TZ=EST5"});
    EXPECT_EQ(dostounix(1990, 7, 1, 12, 0, 0), july + 3600);
    EXPECT_EQ(dostounix(1990, 12, 1, 12, 0, 0) - july, 153 * 86400 + 3600);
    // A zone east of Greenwich without daylight saving.
    set_environment({"TZ=CET-1"});
    EXPECT_EQ(dostounix(1980, 1, 1, 1, 0, 0), 315532800);
}

TEST_F(TimeTest, DostounixAgreesWithMktimeAwayFromTheSwitches) {
    HostZone zone;
    std::mt19937 rng(1990);
    auto local = [](int y, int mo, int d, int h, int mi, int s) {
        std::tm tm{};
        tm.tm_year = y - 1900;
        tm.tm_mon = mo - 1;
        tm.tm_mday = d;
        tm.tm_hour = h;
        tm.tm_min = mi;
        tm.tm_sec = s;
        tm.tm_isdst = -1;
        const time_t t = std::mktime(&tm);
        return std::pair<time_t, int>{t, tm.tm_isdst};
    };
    int checked = 0;
    for (int i = 0; i < 3000; ++i) {
        const int y = 1980 + static_cast<int>(rng() % 58);  // 1980 to 2037
        const int mo = 1 + static_cast<int>(rng() % 12);
        const int days_in = mo == 2                                       ? (y % 4 == 0 ? 29 : 28)
                            : (mo == 4 || mo == 6 || mo == 9 || mo == 11) ? 30
                                                                          : 31;
        const int d = 1 + static_cast<int>(rng() % days_in);
        const int h = static_cast<int>(rng() % 24), mi = static_cast<int>(rng() % 60),
                  s = static_cast<int>(rng() % 60);
        zone.set(y >= 1987 ? kRuleFrom1987 : kRuleBefore1987);
        // Away from the switches: the same zone the day before, at noon and the day after.
        const int isdst = local(y, mo, d, 12, 0, 0).second;
        if (local(y, mo, d - 1, 12, 0, 0).second != isdst ||
            local(y, mo, d + 1, 12, 0, 0).second != isdst)
            continue;
        const time_t want = local(y, mo, d, h, mi, s).first;
        EXPECT_EQ(dostounix(y, mo, d, h, mi, s), static_cast<int32_t>(want))
            << y << "-" << mo << "-" << d << " " << h << ":" << mi << ":" << s;
        ++checked;
    }
    EXPECT_GT(checked, 2500);
    // Leap days: 29 February and 1 March.
    zone.set(kRuleFrom1987);
    EXPECT_EQ(dostounix(1992, 2, 29, 10, 0, 0),
              static_cast<int32_t>(local(1992, 2, 29, 10, 0, 0).first));
    EXPECT_EQ(dostounix(1992, 3, 1, 10, 0, 0),
              static_cast<int32_t>(local(1992, 3, 1, 10, 0, 0).first));
    EXPECT_EQ(dostounix(1993, 3, 1, 10, 0, 0),
              static_cast<int32_t>(local(1993, 3, 1, 10, 0, 0).first));
}

TEST_F(TimeTest, DaylightSavingSwitchHours) {
    const struct {
        int16_t hour, yday, month, year, want;
    } cases[] = {
        // 1990: daylight time from Sunday 1 April (day 90) to Sunday 28 October (day 300).
        {1, 90, 0, 20, 0},
        {2, 90, 0, 20, 1},
        {23, 89, 0, 20, 0},
        {0, 91, 0, 20, 1},
        {1, 300, 0, 20, 1},
        {2, 300, 0, 20, 0},
        {23, 299, 0, 20, 1},
        {0, 301, 0, 20, 0},
        // 1986: from the last Sunday of April (27 April, day 116).
        {1, 116, 0, 16, 0},
        {2, 116, 0, 16, 1},
        {12, 90, 0, 16, 0},
        // 1992, a leap year: Sunday 5 April is day 95, Sunday 25 October day 298.
        {1, 95, 0, 22, 0},
        {2, 95, 0, 22, 1},
        {1, 298, 0, 22, 1},
        {2, 298, 0, 22, 0},
        // Months given: the day counts within the month.
        {12, 0, 4, 20, 1},
        {1, 0, 4, 20, 0},
        {12, 14, 7, 20, 1},
        {12, 14, 3, 20, 0},
        {12, 30, 11, 20, 0},
        {1, 27, 10, 20, 1},
        {2, 27, 10, 20, 0},
    };
    for (const auto &k : cases) {
        EXPECT_EQ(is_dst(k.hour, k.yday, k.month, k.year), k.want)
            << k.hour << " " << k.yday << " " << k.month << " " << k.year;
        EXPECT_EQ(cpu.ax, static_cast<uint16_t>(k.want));
    }
}

TEST_F(TimeTest, DateTimeAndTimeFollowTheHostClock) {
    HostZone zone;
    zone.set(kRuleFrom1987);
    HostDateTime before;
    host_local_datetime(&before);
    const int64_t host_before = host_seconds();
    call_c(kSite, rt_getdate, kDate);
    call_c(kSite, rt_gettime, kTime);
    const uint32_t tp = 0x1008'0D20;
    const int32_t t = call_c(kSite, rt_time, tp);
    const int64_t host_after = host_seconds();
    HostDateTime after;
    host_local_datetime(&after);
    // Read between the two host readings (they differ only across a boundary).
    EXPECT_TRUE(mem_rd16(kDate) == before.year || mem_rd16(kDate) == after.year);
    EXPECT_TRUE(mem_rd8(kDate + 3) == before.month || mem_rd8(kDate + 3) == after.month);
    EXPECT_TRUE(mem_rd8(kDate + 2) == before.day || mem_rd8(kDate + 2) == after.day);
    EXPECT_TRUE(mem_rd8(kTime + 1) == before.hour || mem_rd8(kTime + 1) == after.hour);
    EXPECT_LE(mem_rd8(kTime + 3), 60);
    EXPECT_LE(mem_rd8(kTime + 2), 99);
    EXPECT_GE(t, static_cast<int32_t>(host_before));
    EXPECT_LE(t, static_cast<int32_t>(host_after));
    EXPECT_EQ(static_cast<int32_t>(mem_rd32(tp)), t);
    EXPECT_EQ(static_cast<int32_t>(mk32(cpu.dx, cpu.ax)), t);
    // A null place is allowed.
    EXPECT_GE(call_c(kSite, rt_time, 0u), t);
}

}  // namespace format_time_test_cpp
