// Raw DEFLATE decoding in the manner of the fastest libraries: a 64-bit bit
// buffer refilled eight bytes at a time, multi-bit lookup tables (one probe
// for most codes, a second for the long ones), the code and its extra bits
// dropped in one step, and back references copied 8 or 16 bytes at a time.
// The fast loop runs while both buffers have room to spare; near either end a
// careful loop takes over that checks every bit and every byte, so that every
// malformed stream gets the same result a bit-by-bit decoder would give.
#include "res/inflate.h"

#include <cstring>

#include "res/load_le.h"

namespace {

// A decoding table entry:
//   bits 0..7   bits to drop: the code's length in its table plus its extra
//               bits; for a subtable pointer, the main table's bits
//   bits 8..11  the code's length in its table (where the extra bits start);
//               for a subtable pointer, the subtable's bits
//   bits 12..14 kind
//   bits 16..31 literal byte, base length, base distance or subtable start
enum : uint32_t {
    kLiteral = 0,
    kMatch = 1,  // a length (literal/length table) or a distance
    kEndOfBlock = 2,
    kSubtable = 3,
    kNoSymbol = 4,   // a bit sequence of an incomplete code
    kBadSymbol = 5,  // literal/length 286 or 287, distance 30 or 31
};

constexpr uint32_t kind_of(uint32_t e) {
    return (e >> 12) & 7;
}
constexpr uint32_t entry(uint32_t kind, uint32_t value, uint32_t extra) {
    return value << 16 | kind << 12 | extra;
}
constexpr uint64_t low_bits(unsigned n) {
    return (uint64_t(1) << n) - 1;
}

constexpr int kMaxBits = 15;
constexpr int kMaxLitCodes = 286;
constexpr int kMaxDistCodes = 30;

// Main table bits and the most entries a table with its subtables can need
// (computed with zlib's "enough" program: enough 288 11 15, 32 8 15, 19 7 7).
constexpr int kLitBits = 11;
constexpr int kDistBits = 8;
constexpr int kPreBits = 7;
constexpr int kLitEnough = 2342;
constexpr int kDistEnough = 402;
constexpr int kPreEnough = 128;

constexpr uint16_t kLenBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                   31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLenExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                          11, 4,  12, 3, 13, 2, 14, 1, 15};

// What each symbol decodes to, before its code length is known.
struct SymbolEntries {
    uint32_t lit[288];
    uint32_t dist[32];
    uint32_t pre[19];
};

constexpr SymbolEntries make_symbol_entries() {
    SymbolEntries s{};
    for (uint32_t i = 0; i < 256; ++i) s.lit[i] = entry(kLiteral, i, 0);
    s.lit[256] = entry(kEndOfBlock, 0, 0);
    for (uint32_t i = 0; i < 29; ++i) s.lit[257 + i] = entry(kMatch, kLenBase[i], kLenExtra[i]);
    s.lit[286] = s.lit[287] = entry(kBadSymbol, 0, 0);
    for (uint32_t i = 0; i < 30; ++i) s.dist[i] = entry(kMatch, kDistBase[i], kDistExtra[i]);
    s.dist[30] = s.dist[31] = entry(kBadSymbol, 0, 0);
    for (uint32_t i = 0; i < 19; ++i) s.pre[i] = entry(kLiteral, i, 0);
    return s;
}

constexpr SymbolEntries kSymbols = make_symbol_entries();

uint32_t reverse_bits(uint32_t code, int len) {
    uint32_t r = 0;
    for (int i = 0; i < len; ++i, code >>= 1) r = (r << 1) | (code & 1);
    return r;
}

// Builds the table of a canonical Huffman code from its code lengths: the
// main table of 2^root entries, then one subtable per root prefix of the
// longer codes. Refuses (false) over-subscribed lengths, and incomplete ones
// unless `allow_single` and they describe at most one code.
bool build_table(uint32_t *table, int capacity, int root, const uint8_t *lens, int n,
                 const uint32_t *symbols, bool allow_single) {
    int count[kMaxBits + 1] = {};
    for (int s = 0; s < n; ++s) ++count[lens[s]];
    int codes = n - count[0];
    int left = 1;
    int max_len = 0;
    for (int len = 1; len <= kMaxBits; ++len) {
        left = (left << 1) - count[len];
        if (left < 0) return false;
        if (count[len]) max_len = len;
    }
    if (left > 0 && !(allow_single && codes <= 1)) return false;

    // Symbols ordered by code length, then by value: the canonical order.
    int offset[kMaxBits + 2] = {};
    for (int len = 1; len <= kMaxBits; ++len) offset[len + 1] = offset[len] + count[len];
    uint16_t sorted[288];
    for (int s = 0; s < n; ++s)
        if (lens[s]) sorted[offset[lens[s]]++] = uint16_t(s);

    const uint32_t none = entry(kNoSymbol, 0, 0);
    const uint32_t main_size = 1u << root;
    for (uint32_t i = 0; i < main_size; ++i) table[i] = none;
    uint32_t next = main_size;
    int remaining[kMaxBits + 1];
    std::memcpy(remaining, count, sizeof remaining);

    uint32_t code = 0;
    int index = 0;
    uint32_t prefix_now = ~0u, sub_start = 0;
    int sub_bits = 0;
    for (int len = 1; len <= kMaxBits; ++len, code <<= 1) {
        for (int k = 0; k < count[len]; ++k, ++code) {
            uint32_t sym = sorted[index++];
            uint32_t rev = reverse_bits(code, len);
            if (len <= root) {
                uint32_t e = symbols[sym] + (uint32_t(len) << 8) + uint32_t(len);
                for (uint32_t i = rev; i < main_size; i += 1u << len) table[i] = e;
            } else {
                uint32_t prefix = rev & (main_size - 1);
                if (prefix != prefix_now) {
                    // The subtable is as large as the codes under this prefix need.
                    int bits = len - root;
                    int room = 1 << bits;
                    while (bits + root < max_len) {
                        room -= remaining[bits + root];
                        if (room <= 0) break;
                        ++bits;
                        room <<= 1;
                    }
                    if (next + (1u << bits) > uint32_t(capacity)) return false;
                    for (uint32_t i = 0; i < (1u << bits); ++i) table[next + i] = none;
                    table[prefix] =
                        entry(kSubtable, next, 0) | uint32_t(bits) << 8 | uint32_t(root);
                    prefix_now = prefix;
                    sub_start = next;
                    sub_bits = bits;
                    next += 1u << bits;
                }
                uint32_t sub_len = uint32_t(len - root);
                uint32_t e = symbols[sym] + (sub_len << 8) + sub_len;
                for (uint32_t i = rev >> root; i < (1u << sub_bits); i += 1u << sub_len)
                    table[sub_start + i] = e;
            }
            --remaining[len];
        }
    }
    return true;
}

struct FixedTables {
    uint32_t lit[kLitEnough];
    uint32_t dist[kDistEnough];
};

const FixedTables &fixed_tables() {
    static const FixedTables tables = [] {
        FixedTables t{};
        uint8_t lens[288];
        std::memset(lens, 8, 144);
        std::memset(lens + 144, 9, 112);
        std::memset(lens + 256, 7, 24);
        std::memset(lens + 280, 8, 8);
        build_table(t.lit, kLitEnough, kLitBits, lens, 288, kSymbols.lit, false);
        std::memset(lens, 5, 32);
        build_table(t.dist, kDistEnough, kDistBits, lens, 32, kSymbols.dist, false);
        return t;
    }();
    return tables;
}

struct DynamicTables {
    uint32_t lit[kLitEnough];
    uint32_t dist[kDistEnough];
    uint32_t pre[kPreEnough];
};

// Tops the bit buffer up to 56..63 bits from the next eight bytes, which must
// exist. Bits above the count are the stream's next bits or zero, so loading
// the same byte again later only ORs in what is already there.
inline void refill_fast(const uint8_t *&in, uint64_t &buf, unsigned &cnt) {
    buf |= load64le(in) << cnt;
    in += (63 - cnt) >> 3;
    cnt |= 56;
}

// Copies a back reference in wide steps; may write up to 15 bytes past the
// end of the match, which the caller has room for.
inline void copy_match(uint8_t *out, size_t dist, uint32_t len) {
    uint8_t *const end = out + len;
    if (dist >= 16) {
        const uint8_t *src = out - dist;
        do {
            std::memcpy(out, src, 16);
            out += 16;
            src += 16;
        } while (out < end);
    } else if (dist >= 8) {
        const uint8_t *src = out - dist;
        do {
            std::memcpy(out, src, 8);
            out += 8;
            src += 8;
        } while (out < end);
    } else if (dist == 1) {
        uint64_t v = uint64_t(out[-1]) * 0x0101010101010101ull;
        do {
            std::memcpy(out, &v, 8);
            out += 8;
        } while (out < end);
    } else {
        // The output repeats with the distance, so it also repeats with the
        // smallest multiple of it that is at least 8: copy the bytes before
        // that one at a time, then 8 at a time from that far back.
        size_t step = dist * ((8 + dist - 1) / dist);
        for (size_t i = 0; i < step - dist; ++i) out[i] = *(out + i - dist);
        out += step - dist;
        while (out < end) {
            std::memcpy(out, out - step, 8);
            out += 8;
        }
    }
}

// The farthest a back reference reaches.
constexpr size_t kWindowReach = 32768;

struct Inflater {
    const uint8_t *src;
    const uint8_t *in;
    const uint8_t *end;
    uint8_t *dst;
    uint8_t *out;
    uint8_t *out_end;
    uint64_t buf = 0;
    unsigned cnt = 0;
    // Streaming: dst..out_end is a window whose older bytes go to the sink
    // when it fills, all but the reach of a back reference; `flushed`
    // counts them. Without a sink the window is the whole destination.
    InflateSink sink = nullptr;
    void *context = nullptr;
    uint64_t flushed = 0;
    uint64_t total = 0;  // what the stream must produce in all
    bool sink_failed = false;

    // Room for at least n more bytes: hands the window's older bytes to the
    // sink. False without a sink, when the sink refuses, or when the stream
    // would produce more than its total.
    bool make_room(size_t n) {
        if (sink == nullptr) return false;
        const size_t held = size_t(out - dst);
        if (flushed + held + n > total) return false;
        const size_t keep = held < kWindowReach ? held : kWindowReach;
        if (held > keep) {
            if (!sink(context, dst, held - keep)) {
                sink_failed = true;
                return false;
            }
            flushed += held - keep;
            std::memmove(dst, out - keep, keep);
            out = dst + keep;
        }
        return size_t(out_end - out) >= n;
    }
    // The rest of the window to the sink, at the stream's end.
    bool finish() {
        if (sink == nullptr) return true;
        const size_t held = size_t(out - dst);
        if (held != 0 && !sink(context, dst, held)) {
            sink_failed = true;
            return false;
        }
        flushed += held;
        out = dst;
        return true;
    }

    void refill() {
        while (cnt < 56 && in < end) {
            buf |= uint64_t(*in++) << cnt;
            cnt += 8;
        }
    }
    void drop(unsigned n) {
        buf >>= n;
        cnt -= n;
    }
    bool take(unsigned n, uint32_t &v) {
        refill();
        if (cnt < n) return false;
        v = uint32_t(buf & low_bits(n));
        drop(n);
        return true;
    }
    // The source is used up: everything counts as consumed.
    int ran_out() {
        in = end;
        buf = 0;
        cnt = 0;
        return kInflateSourceEnds;
    }
    size_t consumed() const { return (size_t(in - src) * 8 - cnt + 7) / 8; }
};

// Room the fast loop needs: two refills of eight bytes, and three literals
// plus the longest match with its widest overrun.
constexpr ptrdiff_t kFastIn = 32;
constexpr ptrdiff_t kFastOut = 3 + 258 + 16 + 16;

// Decodes one Huffman-coded block up to and including its end-of-block code.
int decode_block(Inflater &s, const uint32_t *lt, const uint32_t *dt) {
    constexpr uint64_t kLitMask = low_bits(kLitBits);
    constexpr uint64_t kDistMask = low_bits(kDistBits);
    uint8_t *const out_begin = s.dst;
    int result = 1;  // 1: go on with the careful loop

    for (;;) {
        const uint8_t *in = s.in;
        const uint8_t *const in_end = s.end;
        uint8_t *out = s.out;
        uint8_t *const out_end = s.out_end;
        uint64_t buf = s.buf;
        unsigned cnt = s.cnt;
        while (in_end - in >= kFastIn && out_end - out >= kFastOut) {
            refill_fast(in, buf, cnt);
            uint32_t e = lt[buf & kLitMask];
            if (kind_of(e) == kLiteral) {
                // After a refill there are bits for three literals of 15 bits.
                buf >>= e & 0xFF;
                cnt -= e & 0xFF;
                *out++ = uint8_t(e >> 16);
                e = lt[buf & kLitMask];
                if (kind_of(e) == kLiteral) {
                    buf >>= e & 0xFF;
                    cnt -= e & 0xFF;
                    *out++ = uint8_t(e >> 16);
                    e = lt[buf & kLitMask];
                    if (kind_of(e) == kLiteral) {
                        buf >>= e & 0xFF;
                        cnt -= e & 0xFF;
                        *out++ = uint8_t(e >> 16);
                        continue;
                    }
                }
                // The entry stays valid: a refill only adds bits above the count.
                refill_fast(in, buf, cnt);
            }
            if (kind_of(e) == kSubtable) {
                buf >>= e & 0xFF;
                cnt -= e & 0xFF;
                e = lt[(e >> 16) + (buf & low_bits((e >> 8) & 0xF))];
                if (kind_of(e) == kLiteral) {
                    buf >>= e & 0xFF;
                    cnt -= e & 0xFF;
                    *out++ = uint8_t(e >> 16);
                    continue;
                }
            }
            if (kind_of(e) != kMatch) {
                if (kind_of(e) == kEndOfBlock) {
                    buf >>= e & 0xFF;
                    cnt -= e & 0xFF;
                    result = 0;
                } else {
                    result = kind_of(e) == kBadSymbol ? kInflateBadLitLen : kInflateSourceEnds;
                }
                break;
            }
            // A length (at most 20 bits with its extra bits), then a distance
            // (at most 28): both fit in the 56 bits of the refill.
            uint64_t saved = buf;
            unsigned n = e & 0xFF;
            buf >>= n;
            cnt -= n;
            uint32_t length = (e >> 16) + uint32_t((saved & low_bits(n)) >> ((e >> 8) & 0xF));
            uint32_t d = dt[buf & kDistMask];
            if (kind_of(d) == kSubtable) {
                buf >>= d & 0xFF;
                cnt -= d & 0xFF;
                d = dt[(d >> 16) + (buf & low_bits((d >> 8) & 0xF))];
            }
            if (kind_of(d) != kMatch) {
                result = kind_of(d) == kBadSymbol ? kInflateBadDistance : kInflateSourceEnds;
                break;
            }
            saved = buf;
            n = d & 0xFF;
            buf >>= n;
            cnt -= n;
            size_t dist = (d >> 16) + size_t((saved & low_bits(n)) >> ((d >> 8) & 0xF));
            if (dist > size_t(out - out_begin)) {
                result = kInflateTooFarBack;
                break;
            }
            copy_match(out, dist, length);
            out += length;
        }
        s.in = in;
        s.out = out;
        s.buf = buf;
        s.cnt = cnt;
        // A streaming window that filled is emptied and the fast loop goes on.
        if (result != 1 || s.sink == nullptr || s.end - s.in < kFastIn ||
            s.out_end - s.out >= kFastOut || !s.make_room(kFastOut))
            break;
    }
    if (result != 1) return result;

    // Near the end of the source or the destination: every code and every
    // extra bit is checked against the bits that are really there.
    for (;;) {
        s.refill();
        uint32_t e = lt[s.buf & kLitMask];
        unsigned root = 0;
        if (kind_of(e) == kSubtable) {
            root = e & 0xFF;
            e = lt[(e >> 16) + ((s.buf >> root) & low_bits((e >> 8) & 0xF))];
        }
        if (kind_of(e) == kNoSymbol) return kInflateSourceEnds;
        if (root + ((e >> 8) & 0xF) > s.cnt) return s.ran_out();
        if (kind_of(e) == kBadSymbol) return kInflateBadLitLen;
        unsigned used = root + (e & 0xFF);
        if (used > s.cnt) return s.ran_out();
        if (kind_of(e) == kLiteral) {
            if (s.out == s.out_end && !s.make_room(1)) return kInflateOutputFull;
            *s.out++ = uint8_t(e >> 16);
            s.drop(used);
            continue;
        }
        if (kind_of(e) == kEndOfBlock) {
            s.drop(used);
            return 0;
        }
        uint32_t length =
            (e >> 16) + uint32_t((s.buf & low_bits(used)) >> (root + ((e >> 8) & 0xF)));
        s.drop(used);

        uint32_t d = dt[s.buf & kDistMask];
        root = 0;
        if (kind_of(d) == kSubtable) {
            root = d & 0xFF;
            d = dt[(d >> 16) + ((s.buf >> root) & low_bits((d >> 8) & 0xF))];
        }
        if (kind_of(d) == kNoSymbol) return kInflateSourceEnds;
        if (root + ((d >> 8) & 0xF) > s.cnt) return s.ran_out();
        if (kind_of(d) == kBadSymbol) return kInflateBadDistance;
        used = root + (d & 0xFF);
        if (used > s.cnt) return s.ran_out();
        size_t dist = (d >> 16) + size_t((s.buf & low_bits(used)) >> (root + ((d >> 8) & 0xF)));
        s.drop(used);
        if (dist > size_t(s.out - out_begin)) return kInflateTooFarBack;
        if (length > size_t(s.out_end - s.out) && !s.make_room(length)) return kInflateOutputFull;
        const uint8_t *from = s.out - dist;
        for (uint32_t i = 0; i < length; ++i) s.out[i] = from[i];
        s.out += length;
    }
}

int stored_block(Inflater &s) {
    // Skip to the byte boundary and hand the whole bytes in the buffer back.
    s.drop(s.cnt & 7);
    s.in -= s.cnt >> 3;
    s.buf = 0;
    s.cnt = 0;
    if (s.end - s.in < 4) return s.ran_out();
    uint32_t len = uint32_t(s.in[0]) | uint32_t(s.in[1]) << 8;
    uint32_t nlen = uint32_t(s.in[2]) | uint32_t(s.in[3]) << 8;
    if (len != (~nlen & 0xFFFF)) return kInflateStoredLength;
    s.in += 4;
    if (size_t(s.end - s.in) < len) return s.ran_out();
    // Streaming, a stored block goes through the window in pieces.
    while (size_t(s.out_end - s.out) < len) {
        const size_t part = size_t(s.out_end - s.out);
        if (s.sink == nullptr) return kInflateOutputFull;
        if (part != 0) std::memcpy(s.out, s.in, part);
        s.in += part;
        s.out += part;
        len -= static_cast<uint32_t>(part);
        if (!s.make_room(len < kWindowReach ? len : kWindowReach)) return kInflateOutputFull;
    }
    if (len) std::memcpy(s.out, s.in, len);
    s.in += len;
    s.out += len;
    return 0;
}

// Reads a dynamic block's code description and builds its tables.
int read_dynamic(Inflater &s, DynamicTables &t) {
    uint32_t v;
    if (!s.take(14, v)) return s.ran_out();
    unsigned nlen = (v & 31) + 257;
    unsigned ndist = ((v >> 5) & 31) + 1;
    unsigned ncode = ((v >> 10) & 15) + 4;
    if (nlen > kMaxLitCodes || ndist > kMaxDistCodes) return kInflateCodeCounts;

    uint8_t pre_lens[19] = {};
    for (unsigned i = 0; i < ncode; ++i) {
        if (!s.take(3, v)) return s.ran_out();
        pre_lens[kCodeLengthOrder[i]] = uint8_t(v);
    }
    if (!build_table(t.pre, kPreEnough, kPreBits, pre_lens, 19, kSymbols.pre, false))
        return kInflateCodeLengthCode;

    uint8_t lens[kMaxLitCodes + kMaxDistCodes];
    unsigned total = nlen + ndist;
    unsigned index = 0;
    while (index < total) {
        s.refill();
        uint32_t e = t.pre[s.buf & low_bits(kPreBits)];  // complete: every entry has a symbol
        unsigned len = e & 0xFF;
        if (len > s.cnt) return s.ran_out();
        s.drop(len);
        unsigned sym = e >> 16;
        if (sym < 16) {
            lens[index++] = uint8_t(sym);
            continue;
        }
        unsigned repeat;
        uint8_t value = 0;
        if (sym == 16) {
            if (index == 0) return kInflateRepeat;
            value = lens[index - 1];
            if (!s.take(2, v)) return s.ran_out();
            repeat = 3 + v;
        } else if (sym == 17) {
            if (!s.take(3, v)) return s.ran_out();
            repeat = 3 + v;
        } else {
            if (!s.take(7, v)) return s.ran_out();
            repeat = 11 + v;
        }
        if (index + repeat > total) return kInflateRepeat;
        std::memset(lens + index, value, repeat);
        index += repeat;
    }
    if (lens[256] == 0) return kInflateNoEndOfBlock;
    if (!build_table(t.lit, kLitEnough, kLitBits, lens, int(nlen), kSymbols.lit, true))
        return kInflateLitLenLengths;
    if (!build_table(t.dist, kDistEnough, kDistBits, lens + nlen, int(ndist), kSymbols.dist, true))
        return kInflateDistLengths;
    return 0;
}

int run(Inflater &s) {
    DynamicTables dynamic;
    for (;;) {
        uint32_t header;
        if (!s.take(3, header)) return s.ran_out();
        int r;
        switch (header >> 1) {
            case 0:
                r = stored_block(s);
                break;
            case 1: {
                const FixedTables &f = fixed_tables();
                r = decode_block(s, f.lit, f.dist);
                break;
            }
            case 2:
                r = read_dynamic(s, dynamic);
                if (r == 0) r = decode_block(s, dynamic.lit, dynamic.dist);
                break;
            default:
                return kInflateBlockType;
        }
        if (r != 0) return r;
        if (header & 1) break;
    }
    if (s.sink != nullptr) {
        const uint64_t made = s.flushed + size_t(s.out - s.dst);
        if (made != s.total) return made > s.total ? kInflateOutputFull : kInflateOutputShort;
        return s.finish() ? 0 : kInflateSinkRefused;
    }
    return s.out == s.out_end ? 0 : kInflateOutputShort;
}

}  // namespace

int zip_inflate(const uint8_t *src, size_t src_size, uint8_t *dst, size_t dst_size,
                size_t *consumed) {
    Inflater s{src, src, src + src_size, dst, dst, dst + dst_size};
    int r = run(s);
    if (consumed) *consumed = s.consumed();
    return r;
}

int zip_inflate_to(const uint8_t *src, size_t src_size, uint64_t size, InflateSink sink,
                   void *context, size_t *consumed) {
    // Aligned at least as the sections the linker puts after it: mold 1.10
    // starts the range made read-only after relocation at this block, and a
    // block of byte alignment may begin in the page before the writable
    // segment, which nothing maps; the loader then refuses the program.
    alignas(64) static thread_local uint8_t window[kInflateWindowBytes];
    Inflater s{src, src, src + src_size, window, window, window + sizeof window};
    s.sink = sink;
    s.context = context;
    s.total = size;
    int r = run(s);
    if (r == kInflateOutputFull && s.sink_failed) r = kInflateSinkRefused;
    if (consumed) *consumed = s.consumed();
    return r;
}
