/*
 * Converts between UTF-8 and Windows-1252 in both directions, with one table for the bytes
 * 0x80..0x9F. from_utf8 tests its bytes with host_utf8_valid and falls back to from_cp1252.
 * Towards Windows-1252 a shared helper serves a lossy and a strict form, and applies the same
 * validity test to one character at a time.
 */
#include "platform/host/host_text.h"

#include <cstdint>
#include <cstring>

namespace {

// Unicode code points of Windows-1252 0x80..0x9F; 0 marks the five undefined bytes.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Three bytes are the longest form needed, since the table's values lie far below 0x10000: 0x20AC
// becomes E2 82 AC.
void put_utf8(std::string &out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

// The code points 0x80..0x9F themselves give -1, because Windows-1252 uses those bytes for the
// characters of the table: 0x20AC gives 0x80, but 0x80 gives -1.
int32_t host_cp1252_byte(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int32_t>(cp);
    for (int k = 0; k < 32; ++k)
        if (kCp1252High[k] == cp && cp != 0) return 0x80 + k;
    return -1;
}

bool host_utf8_valid(const char *bytes, size_t len) {
    const auto *s = reinterpret_cast<const unsigned char *>(bytes);
    size_t i = 0;
    while (i < len) {
        unsigned c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int n;
        uint32_t cp, min;
        // n counts the continuation bytes and min is the smallest value that needs this length. A
        // lone continuation byte matches no pattern and fails.
        if ((c & 0xE0) == 0xC0) {
            n = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3, cp = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (len - i <= static_cast<size_t>(n)) return false;
        for (int k = 1; k <= n; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // C0 80 decodes to 0, below its min of 0x80, and is refused as overlong.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

bool host_cp1252_to_utf8(const char *bytes, size_t len, std::string &out) {
    out.clear();
    out.reserve(len);
    for (size_t i = 0; i < len; ++i) {
        auto c = static_cast<unsigned char>(bytes[i]);
        uint32_t cp = c;
        if (c >= 0x80 && c < 0xA0) {
            cp = kCp1252High[c - 0x80];
            if (!cp) {
                // No partial text is left, which lets from_cp1252 ignore the result.
                out.clear();
                return false;
            }
        }
        put_utf8(out, cp);
    }
    return true;
}

std::string from_utf8(const char *text) {
    if (!text) return {};
    size_t len = std::strlen(text);
    // UTF-8 is tried first because Windows-1252 accepts almost any bytes: a lone E9 fails here and
    // is then read as U+00E9.
    if (host_utf8_valid(text, len)) return std::string(text, len);
    return from_cp1252(text);
}

std::string from_cp1252(const char *text) {
    std::string out;
    if (text) host_cp1252_to_utf8(text, std::strlen(text), out);
    return out;
}

namespace {

// UTF-8 to Windows-1252; without `strict` a character without an equivalent,
// and a byte that starts no well-formed sequence, become '?', with it they
// make the conversion fail.
bool utf8_to_cp1252(const char *bytes, size_t len, std::string &out, bool strict) {
    out.clear();
    out.reserve(len);
    const auto *s = reinterpret_cast<const unsigned char *>(bytes);
    for (size_t i = 0; i < len;) {
        uint32_t cp = s[i];
        size_t n = 1;
        if (cp >= 0x80) {
            size_t want = (cp & 0xE0) == 0xC0   ? 2
                          : (cp & 0xF0) == 0xE0 ? 3
                          : (cp & 0xF8) == 0xF0 ? 4
                                                : 0;
            // Checking exactly the length the lead byte announces tests one character. After a
            // failure only one byte is skipped, so a text that ends in E2 82 gives two question
            // marks for them.
            if (want == 0 || want > len - i || !host_utf8_valid(bytes + i, want)) {
                if (strict) return false;
                out += '?';
                ++i;
                continue;
            }
            cp = want == 2 ? s[i] & 0x1F : want == 3 ? s[i] & 0x0F : s[i] & 0x07;
            for (size_t k = 1; k < want; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
            n = want;
        }
        int c = -1;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            c = static_cast<int>(cp);
        } else {
            for (int k = 0; k < 32; ++k)
                if (kCp1252High[k] == cp && cp != 0) c = 0x80 + k;
        }
        // A well-formed character without an equivalent gives one '?' however many bytes it took,
        // as i moves on by n.
        if (c < 0) {
            if (strict) return false;
            c = '?';
        }
        out += static_cast<char>(c);
        i += n;
    }
    return true;
}

}  // namespace

std::string host_utf8_to_cp1252_lossy(const char *bytes, size_t len) {
    std::string out;
    utf8_to_cp1252(bytes, len, out, false);
    return out;
}

bool host_utf8_to_cp1252(const char *bytes, size_t len, std::string &out) {
    if (utf8_to_cp1252(bytes, len, out, true)) return true;
    // A strict failure can leave the characters converted before it in out.
    out.clear();
    return false;
}
