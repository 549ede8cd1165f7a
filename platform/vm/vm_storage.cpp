#include "platform/vm/vm_storage.h"

#include <cstring>

#include <sanitizer/asan_interface.h>  // its macros do nothing without the sanitizer

#include "platform/host/host.h"

namespace {

// Segments and blocks take whole multiples of this many bytes.
constexpr uint64_t kGrainBytes = 32;
// One bin for each size up to 64 KiB, one more for every other size.
constexpr uint32_t kSizeBins = 0x10000 / kGrainBytes;
constexpr uint32_t kOtherSizes = kSizeBins;
constexpr uint16_t kNone = 0xFFFF;
static_assert(kStorageKeptPieces < kNone, "piece numbers and kNone fit 16 bits");

// A kept piece of storage, in two lists by age: all kept pieces, and those
// of its bin.
struct Piece {
    uint8_t *storage = nullptr;
    uint64_t bytes = 0;
    uint16_t older = kNone;
    uint16_t newer = kNone;
    uint16_t older_in_bin = kNone;
    uint16_t newer_in_bin = kNone;
};

struct List {
    uint16_t oldest = kNone;
    uint16_t newest = kNone;
};

struct Kept {
    Piece pieces[kStorageKeptPieces];
    uint16_t unused[kStorageKeptPieces];  // the numbers of the pieces not in use
    uint32_t unused_count = 0;
    bool ready = false;
    List all;
    List bins[kSizeBins + 1];
    uint32_t count = 0;
    uint64_t bytes = 0;
};
// A plain static: what is kept stays reachable for the leak checker, and
// nothing is destroyed at exit while a reset may still give storage back.
Kept g_kept;

uint32_t bin_of(uint64_t bytes) {
    return bytes <= 0x10000 && bytes % kGrainBytes == 0
               ? static_cast<uint32_t>(bytes / kGrainBytes - 1)
               : kOtherSizes;
}

template <uint16_t Piece::*Older, uint16_t Piece::*Newer>
void link_newest(List &list, uint16_t i) {
    Piece &p = g_kept.pieces[i];
    p.*Older = list.newest;
    p.*Newer = kNone;
    if (list.newest != kNone)
        g_kept.pieces[list.newest].*Newer = i;
    else
        list.oldest = i;
    list.newest = i;
}

template <uint16_t Piece::*Older, uint16_t Piece::*Newer>
void unlink_piece(List &list, uint16_t i) {
    const Piece &p = g_kept.pieces[i];
    if (p.*Older != kNone)
        g_kept.pieces[p.*Older].*Newer = p.*Newer;
    else
        list.oldest = p.*Newer;
    if (p.*Newer != kNone)
        g_kept.pieces[p.*Newer].*Older = p.*Older;
    else
        list.newest = p.*Older;
}

// Takes piece i out of the lists: its storage, still poisoned.
uint8_t *take_out(uint16_t i) {
    Piece &p = g_kept.pieces[i];
    unlink_piece<&Piece::older, &Piece::newer>(g_kept.all, i);
    unlink_piece<&Piece::older_in_bin, &Piece::newer_in_bin>(g_kept.bins[bin_of(p.bytes)], i);
    g_kept.unused[g_kept.unused_count++] = i;
    --g_kept.count;
    g_kept.bytes -= p.bytes;
    uint8_t *const storage = p.storage;
    p = Piece{};
    return storage;
}

void free_piece(uint16_t i) {
    const uint64_t bytes = g_kept.pieces[i].bytes;
    uint8_t *const storage = take_out(i);
    ASAN_UNPOISON_MEMORY_REGION(storage, bytes);
    host_free(storage);
}

void make_ready() {
    if (g_kept.ready) return;
    for (uint32_t i = 0; i < kStorageKeptPieces; ++i)
        g_kept.unused[i] = static_cast<uint16_t>(kStorageKeptPieces - 1 - i);
    g_kept.unused_count = kStorageKeptPieces;
    g_kept.ready = true;
}

}  // namespace

uint8_t *vm_storage_take(uint64_t bytes) {
    if (bytes == 0) bytes = 1;
    uint16_t i = g_kept.bins[bin_of(bytes)].oldest;
    while (i != kNone && g_kept.pieces[i].bytes != bytes) i = g_kept.pieces[i].newer_in_bin;
    if (i == kNone) return static_cast<uint8_t *>(host_alloc(bytes));
    uint8_t *const storage = take_out(i);
    ASAN_UNPOISON_MEMORY_REGION(storage, bytes);
    std::memset(storage, 0, bytes);
    return storage;
}

void vm_storage_give(uint8_t *storage, uint64_t bytes) {
    if (storage == nullptr) return;
    if (bytes == 0) bytes = 1;
    if (bytes > kStorageKeptBytes) {
        host_free(storage);
        return;
    }
    make_ready();
    while (g_kept.count == kStorageKeptPieces || bytes > kStorageKeptBytes - g_kept.bytes)
        free_piece(g_kept.all.oldest);
    const uint16_t i = g_kept.unused[--g_kept.unused_count];
    g_kept.pieces[i].storage = storage;
    g_kept.pieces[i].bytes = bytes;
    link_newest<&Piece::older, &Piece::newer>(g_kept.all, i);
    link_newest<&Piece::older_in_bin, &Piece::newer_in_bin>(g_kept.bins[bin_of(bytes)], i);
    ++g_kept.count;
    g_kept.bytes += bytes;
    ASAN_POISON_MEMORY_REGION(storage, bytes);
}

void vm_storage_release() {
    while (g_kept.all.oldest != kNone) free_piece(g_kept.all.oldest);
}

uint64_t vm_storage_kept_bytes() {
    return g_kept.bytes;
}
