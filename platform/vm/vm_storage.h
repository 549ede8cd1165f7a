// The host storage behind data segments and global blocks. A block the game
// frees is often followed by a request of the same size (a resource entry
// after another, the index image of the next file, the same segments after a
// machine reset), so storage given back is kept by its size, up to
// kStorageKeptBytes in all, and handed out again cleared, exactly as a fresh
// zeroed host block would be. While kept it is poisoned for the address
// sanitizer, so that a host pointer still held into a freed block is
// reported when used; storage of one size goes out oldest first, which
// leaves each piece poisoned as long as possible. When more would be kept
// than the bounds allow, the storage kept longest goes back to the host
// first: what is kept follows the sizes in use.
#pragma once

#include <cstdint>

// The most storage kept for reuse, in bytes and in pieces (enough for every
// selector of the global heap as one-tile blocks).
inline constexpr uint64_t kStorageKeptBytes = uint64_t{8} << 20;
inline constexpr uint32_t kStorageKeptPieces = 4096;

// bytes (at least 1) zeroed bytes: kept storage of exactly that size when
// there is some, else a new host block (host_alloc: exhaustion stops the
// program with status 4).
uint8_t *vm_storage_take(uint64_t bytes);
// Gives back storage from vm_storage_take of that size (null does nothing):
// kept for reuse, the storage kept longest freed as needed to stay within
// the bounds (storage larger than kStorageKeptBytes is freed at once).
void vm_storage_give(uint8_t *storage, uint64_t bytes);
// Frees everything kept.
void vm_storage_release();
// The bytes kept now.
uint64_t vm_storage_kept_bytes();
