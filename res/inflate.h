// A decoder of raw DEFLATE data (RFC 1951): no zlib or gzip wrapper, the whole
// source in memory and the whole destination (or, streamed, a window of it
// handed to a sink), no allocation, nothing read or written outside the
// buffers.
#pragma once

#include <cstddef>
#include <cstdint>

// Results of zip_inflate other than 0. Callers treat them all alike; they only
// serve diagnosis.
enum ZipInflateError : int {
    kInflateBlockType = -1,       // a block of type 3
    kInflateOutputFull = -2,      // the output would exceed the destination size
    kInflateStoredLength = -3,    // a stored block's length and its complement disagree
    kInflateCodeCounts = -4,      // more than 286 literal/length or 30 distance codes
    kInflateCodeLengthCode = -5,  // the code-length code is over-subscribed or incomplete
    kInflateRepeat = -6,          // a repeat with no previous length, or beyond the count
    kInflateLitLenLengths = -7,   // literal/length lengths over-subscribed or incomplete
    kInflateDistLengths = -8,     // distance lengths over-subscribed or incomplete
    kInflateNoEndOfBlock = -9,    // the end-of-block symbol has no code
    kInflateSourceEnds = -10,     // the source ran out, or bits that decode to no symbol
    kInflateBadLitLen = -11,      // a literal/length symbol above 285
    kInflateBadDistance = -12,    // a distance symbol above 29
    kInflateTooFarBack = -13,     // a distance before the start of the output
    kInflateOutputShort = -14,    // the stream ended before the destination was full
    kInflateSinkRefused = -15,    // the sink of a streamed decoding stopped it
};

// Decodes one raw DEFLATE stream from the source into the destination.
// Returns 0 only when the final block ended and exactly dst_size bytes were
// produced, else one of the negative codes above. Back references may reach
// anywhere in the output written so far. When `consumed` is given it receives
// the number of source bytes taken: on success up to and including the byte
// that holds the end of the final block; on failure those taken up to the
// point of failure (all of them when the source ran out). On failure the
// destination's content is unspecified.
int zip_inflate(const uint8_t *src, size_t src_size, uint8_t *dst, size_t dst_size,
                size_t *consumed);

// The streamed form: the output goes to the sink in pieces as it is decoded,
// the decoder holding no more than a window of kInflateWindowBytes, so that
// an entry of any size costs that much memory. The sink takes each piece in
// order (false stops the decoding with kInflateSinkRefused). 0 only when
// the final block ended and exactly `size` bytes were produced; a stream
// that would produce more stops with kInflateOutputFull once it has.
inline constexpr size_t kInflateWindowBytes = 256 * 1024;
using InflateSink = bool (*)(void *context, const uint8_t *bytes, size_t n);
int zip_inflate_to(const uint8_t *src, size_t src_size, uint64_t size, InflateSink sink,
                   void *context, size_t *consumed);
