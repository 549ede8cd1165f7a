// The run-time library's calendar routines: the DOS date and time (INT 21h
// services 2Ah and 2Ch), their conversion into seconds since 1 January 1970
// with the time zone and the daylight-saving rule of the run-time's data
// (timezone, daylight, tzname, the month tables), and time.
#pragma once

#include <cstdint>

// 1000:13BC getdate(d): year (word), day, month (bytes) at d.
void rt_getdate(uint32_t site, uint32_t d);
// 1000:13D1 gettime(t): minutes, hours, hundredths, seconds (bytes) at t.
void rt_gettime(uint32_t site, uint32_t t);
// 1000:18D4 time(tp): DX:AX = seconds since 1970; also stored at tp unless null.
int32_t rt_time(uint32_t site, uint32_t tp);
// 1000:386E dostounix(d, t): DX:AX = seconds since 1970 of a local DOS date and time.
int32_t rt_dostounix(uint32_t site, uint32_t d, uint32_t t);
// 1000:3BA0 tzset: timezone, daylight and tzname from the time-zone variable
// of the environment, else 5 hours west with daylight saving.
void rt_tzset(uint32_t site);
// 1000:3D90 __isDST, near, pops 8 (call_pascal): the year since 1970 lies at
// the lowest offset. AX = 1 when the hour is daylight time.
int16_t rt___isDST(uint32_t site, int16_t hour, int16_t yday, int16_t month, int16_t year);

// Native pieces of tzset: the _ctype class of the character at pos of the
// text at ES:BX tested against mask; a far pointer kept at DS:offset pushed
// high word first.
uint16_t ctype_ax(uint16_t pos, uint8_t mask);
void push_far(uint16_t offset);
