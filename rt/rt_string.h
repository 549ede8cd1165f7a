// The run-time library's routines on zero-terminated texts. All far; the
// caller removes the arguments; every pointer is far and moves only by its
// offset (wrapping at 64 KiB); bytes compare as unsigned values.
#pragma once

#include <cstdint>

// 1000:36B2 strcpy: DX:AX = dest.
uint32_t rt_strcpy(uint32_t site, uint32_t dest, uint32_t src);
// 1000:363E strcat: DX:AX = dest.
uint32_t rt_strcat(uint32_t site, uint32_t dest, uint32_t src);
// 1000:3722 strlen: 0 for the null pointer.
uint16_t rt_strlen(uint32_t site, uint32_t s);
// 1000:3680 strcmp: the byte difference at the first mismatch (-255 to 255).
int16_t rt_strcmp(uint32_t site, uint32_t s1, uint32_t s2);
// 1000:36DE stricmp: ASCII case folding only.
int16_t rt_stricmp(uint32_t site, uint32_t s1, uint32_t s2);
// 1000:3744 strncmp.
int16_t rt_strncmp(uint32_t site, uint32_t s1, uint32_t s2, uint16_t maxlen);
// 1000:377E strncpy: pads with zeros; no terminator when src fills maxlen.
uint32_t rt_strncpy(uint32_t site, uint32_t dest, uint32_t src, uint16_t maxlen);
// 1000:37B2 strrchr: the last byte equal to the low byte of c (0 finds the
// terminator), or 0000:0000.
uint32_t rt_strrchr(uint32_t site, uint32_t s, int16_t c);
// 1000:37FE strstr: the first occurrence of s2 in s1 (s1 for an empty s2), or null.
uint32_t rt_strstr(uint32_t site, uint32_t s1, uint32_t s2);
// 1000:1E9C stpcpy: DX:AX = dest + length of src (the new terminator).
uint32_t rt_stpcpy(uint32_t site, uint32_t dest, uint32_t src);
