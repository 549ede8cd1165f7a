// Text conversion for the native user interface. The game's own texts are
// Windows-1252; texts handed to native dialogs and menus are UTF-8 with a
// Windows-1252 fallback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The Windows-1252 byte of a Unicode code point, -1 when it has none.
int32_t host_cp1252_byte(uint32_t code_point);
// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool host_utf8_valid(const char *bytes, size_t len);
// The Windows-1252 bytes as UTF-8. The five bytes Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) make the conversion fail: false.
bool host_cp1252_to_utf8(const char *bytes, size_t len, std::string &out);
// The bytes read as UTF-8, else as Windows-1252, else (or for null) the empty string.
std::string from_utf8(const char *text);
// The bytes read as Windows-1252; the empty string for null or undefined bytes.
std::string from_cp1252(const char *text);
// The UTF-8 bytes as Windows-1252: a character without an equivalent, and a
// byte that starts no well-formed sequence, become '?'.
std::string host_utf8_to_cp1252_lossy(const char *bytes, size_t len);
// The UTF-8 bytes as Windows-1252 without loss: false (out empty) when a
// character has no equivalent or the bytes are not well-formed UTF-8.
bool host_utf8_to_cp1252(const char *bytes, size_t len, std::string &out);
