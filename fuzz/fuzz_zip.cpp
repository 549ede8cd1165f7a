// ZIP archives from the fuzzer: opened, looked up and every entry extracted
// into a buffer of exactly its size, and streamed: the streamed extraction
// succeeds exactly when the whole one does, with the same bytes.
#include <cstdlib>
#include <cstring>

#include "res/zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    ZipArchive a{};
    char reason[600];
    if (zip_open(&a, data, uint32_t(size), reason, sizeof reason) != 0) {
        if (a.entries || a.count || std::strlen(reason) == 0) std::abort();
        return 0;
    }
    for (int32_t i = 0; i < a.count && i < 64; ++i) {
        const ZipEntry &e = a.entries[i];
        if (zip_find(&a, e.name) != i) std::abort();  // names are unique ignoring case
        const char *slash = std::strrchr(e.name, '/');
        int32_t prefix = 0;
        zip_find_base(&a, slash ? slash + 1 : e.name, &prefix);
        if (e.size > (1u << 20)) continue;
        uint8_t *out = static_cast<uint8_t *>(std::malloc(e.size ? e.size : 1));
        const int whole = zip_extract(&a, i, out, reason, sizeof reason);
        struct Compare {
            const uint8_t *want;
            uint32_t size;
            uint32_t at = 0;
            bool same = true;
        } compare{out, e.size};
        const auto sink = [](void *c, const uint8_t *bytes, size_t n) {
            auto *k = static_cast<Compare *>(c);
            k->same =
                k->same && k->at + n <= k->size && std::memcmp(k->want + k->at, bytes, n) == 0;
            k->at += static_cast<uint32_t>(n);
            return true;
        };
        const int streamed = zip_extract_to(&a, i, sink, &compare, reason, sizeof reason);
        if ((whole == 0) != (streamed == 0)) std::abort();
        if (whole == 0 && (!compare.same || compare.at != e.size)) std::abort();
        std::free(out);
    }
    zip_close(&a);
    return 0;
}
