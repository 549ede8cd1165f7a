// Raw DEFLATE from the fuzzer, checked against zlib: the first two bytes give
// the destination size, the rest is the stream. Whatever zlib decodes, we
// decode to the same bytes, ending at the same byte; what we accept and zlib
// refuses is only the single-code tables that the format allows with any
// code length. The streamed decoding is given the size zlib decoded (up to
// 8 MiB, so that its window fills and is handed on many times) and must
// hand on exactly zlib's bytes, in order, or refuse what zlib refuses.
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "res/inflate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    const size_t dst_size = size_t(data[0]) | size_t(data[1]) << 8;
    const uint8_t *src = data + 2;
    const size_t src_size = size - 2;

    uint8_t *out = static_cast<uint8_t *>(std::malloc(dst_size ? dst_size : 1));
    size_t used = 0;
    const int r = zip_inflate(src, src_size, out, dst_size, &used);
    if (used > src_size) std::abort();

    static std::vector<uint8_t> theirs(8u << 20);
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<Bytef *>(src);
    z.avail_in = uInt(src_size);
    z.next_out = theirs.data();
    z.avail_out = uInt(theirs.size());
    const int zr = inflate(&z, Z_FINISH);
    const size_t their_size = z.total_out, their_used = z.total_in;
    const char *msg = z.msg ? z.msg : "";
    inflateEnd(&z);

    if (zr == Z_STREAM_END) {
        if (their_size == dst_size) {
            if (r != 0 || used != their_used || std::memcmp(out, theirs.data(), dst_size) != 0)
                std::abort();
        } else if (r != (their_size > dst_size ? kInflateOutputFull : kInflateOutputShort)) {
            std::abort();
        }
    } else if (r == 0 && z.avail_out != 0 && std::strcmp(msg, "invalid distances set") != 0 &&
               std::strcmp(msg, "invalid literal/lengths set") != 0) {
        std::abort();
    }
    std::free(out);

    // Streamed: every piece compared with zlib's bytes as it comes.
    struct Compare {
        const uint8_t *want;
        size_t size;
        size_t at = 0;
    } compare{theirs.data(), their_size};
    const auto sink = [](void *c, const uint8_t *bytes, size_t n) {
        auto *k = static_cast<Compare *>(c);
        if (n > kInflateWindowBytes || k->at + n > k->size ||
            std::memcmp(k->want + k->at, bytes, n) != 0)
            std::abort();
        k->at += n;
        return true;
    };
    size_t streamed_used = 0;
    const int sr = zip_inflate_to(src, src_size, their_size, sink, &compare, &streamed_used);
    if (zr == Z_STREAM_END) {
        if (sr != 0 || compare.at != their_size || streamed_used != their_used) std::abort();
    } else if (sr == 0 && z.avail_out != 0 && std::strcmp(msg, "invalid distances set") != 0 &&
               std::strcmp(msg, "invalid literal/lengths set") != 0) {
        std::abort();
    }
    return 0;
}
