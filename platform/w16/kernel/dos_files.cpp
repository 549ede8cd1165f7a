/*
 * Carries out the DOS file calls on a table of handles, where an entry stands for an open host
 * file or for a device that has none. Paths are resolved against g_dos_cwd before the host sees
 * them, and reads and writes pass through a local buffer between emulated memory and the host
 * file. Failures come back as a DosError, results through the pointers. dos_init must run first,
 * since it sets up the device handles and the current directory.
 */
#include <cstring>

#include "platform/host/host_files.h"
#include "platform/vm/vm_mem.h"
#include "platform/w16/kernel/dos_services.h"

// The index of an entry is the handle number the program holds, so an entry in use must keep its
// place.
DosHandle g_dos_handles[kDosHandles];
DosDir g_dos_cwd = DosDir::Game;

namespace {

constexpr uint32_t kHostPiece = 4096;

// The entry of an open handle, or null (DOS error 6).
DosHandle *open_entry(uint16_t handle) {
    if (handle >= kDosHandles || !g_dos_handles[handle].in_use) return nullptr;
    return &g_dos_handles[handle];
}

void clear_table() {
    for (DosHandle &h : g_dos_handles) {
        if (h.in_use && !h.device) host_file_close(h.host);
        h = DosHandle{};
    }
}

// Only the offset moves, wrapping within the same selector: 0xFFF0 plus 0x20 gives 0x0010.
uint32_t advance(uint32_t address, uint32_t n) {
    return vm_addr(vm_sel(address), static_cast<uint16_t>(vm_off(address) + n));
}

}  // namespace

// The devices take the lowest entries, so the first-free search in dos_open_file numbers files
// from kDosDevices up while the devices stay open.
void dos_init() {
    clear_table();
    for (int i = 0; i < kDosDevices; ++i) {
        g_dos_handles[i].in_use = 1;
        g_dos_handles[i].device = 1;
        g_dos_handles[i].access = DosAccess::ReadWrite;
    }
    g_dos_cwd = DosDir::Game;
}

void dos_shutdown() {
    clear_table();
}

int dos_handle_is_file(uint16_t handle) {
    const DosHandle *h = open_entry(handle);
    return h != nullptr && !h->device ? 1 : 0;
}

int dos_canonical(uint32_t path, char *out, size_t capacity) {
    DosResolved r = dos_resolve(path, g_dos_cwd, out, capacity);
    if (r.error != DosError::None) return static_cast<int>(r.error);
    if (r.is_dir) return static_cast<int>(DosError::AccessDenied);
    return 0;
}

DosError dos_open_file(uint32_t path, uint8_t access, bool create, uint16_t *handle) {
    char name[kDosNameMax + 1];
    DosResolved r = dos_resolve(path, g_dos_cwd, name, sizeof name);
    if (r.error != DosError::None) return r.error;
    if (r.is_dir) return DosError::AccessDenied;
    if (access >= 3) return DosError::InvalidAccess;
    int slot = -1;
    for (int i = 0; i < kDosHandles; ++i) {
        if (!g_dos_handles[i].in_use) {
            slot = i;
            break;
        }
    }
    // Checked before the host is asked, so a create that finds no free handle leaves the host's
    // files as they were.
    if (slot < 0) return DosError::TooManyOpenFiles;
    int32_t host = host_file_open(name, access, create ? 1 : 0, create ? 1 : 0);
    if (host < 0) {
        // A negative result does not tell why the open failed; this second question parts a
        // missing file from a refused one.
        if (!create && !host_file_exists(name)) return DosError::FileNotFound;
        return DosError::AccessDenied;
    }
    g_dos_handles[slot] = DosHandle{1, 0, static_cast<DosAccess>(access), 0, host};
    *handle = static_cast<uint16_t>(slot);
    return DosError::None;
}

DosError dos_close(uint16_t handle) {
    DosHandle *h = open_entry(handle);
    if (h == nullptr) return DosError::InvalidHandle;
    if (!h->device) host_file_close(h->host);
    *h = DosHandle{};
    return DosError::None;
}

// Works in pieces: 10000 bytes are asked for as 4096, 4096 and 1808. A host error after some bytes
// have arrived still returns None, with the bytes so far in *done.
DosError dos_read(uint16_t handle, uint32_t buffer, uint16_t count, uint16_t *done) {
    *done = 0;
    DosHandle *h = open_entry(handle);
    if (h == nullptr) return DosError::InvalidHandle;
    if (h->device) return DosError::None;
    if (h->access == DosAccess::Write) return DosError::AccessDenied;
    uint8_t piece[kHostPiece];
    uint32_t total = 0;
    while (total < count) {
        uint32_t want = count - total < kHostPiece ? count - total : kHostPiece;
        int32_t got = host_file_read(h->host, piece, want);
        if (got < 0) {
            if (total == 0) return DosError::AccessDenied;
            break;
        }
        mem_write_bytes(advance(buffer, total), piece, static_cast<uint32_t>(got));
        total += static_cast<uint32_t>(got);
        // A short piece is taken as the end of the file.
        if (static_cast<uint32_t>(got) < want) break;
    }
    *done = static_cast<uint16_t>(total);
    return DosError::None;
}

DosError dos_write(uint16_t handle, uint32_t buffer, uint16_t count, uint16_t *done) {
    *done = 0;
    DosHandle *h = open_entry(handle);
    if (h == nullptr) return DosError::InvalidHandle;
    if (h->device) {
        *done = count;  // the bytes go nowhere
        return DosError::None;
    }
    if (h->access == DosAccess::Read) return DosError::AccessDenied;
    // In DOS a write of no bytes sets the file's length at the current position; the loop below
    // would do nothing for it.
    if (count == 0) {
        if (host_file_truncate(h->host) < 0) return DosError::AccessDenied;
        h->written = 1;
        return DosError::None;
    }
    uint8_t piece[kHostPiece];
    uint32_t total = 0;
    while (total < count) {
        uint32_t want = count - total < kHostPiece ? count - total : kHostPiece;
        mem_read_bytes(advance(buffer, total), piece, want);
        int32_t put = host_file_write(h->host, piece, want);
        if (put < 0) {
            if (total == 0) return DosError::AccessDenied;
            break;
        }
        // ioctl reports this mark in its information word.
        h->written = 1;
        total += static_cast<uint32_t>(put);
        if (static_cast<uint32_t>(put) < want) break;  // the disk is full
    }
    *done = static_cast<uint16_t>(total);
    return DosError::None;
}

DosError dos_seek(uint16_t handle, uint8_t origin, int32_t offset, uint32_t *position) {
    *position = 0;
    DosHandle *h = open_entry(handle);
    if (h == nullptr) return DosError::InvalidHandle;
    if (origin >= 3) return DosError::InvalidFunction;
    if (h->device) return DosError::None;
    int32_t pos = host_file_seek(h->host, offset, origin);
    // A negative position is a failure, and *position then stays 0.
    if (pos < 0) return DosError::InvalidFunction;
    *position = static_cast<uint32_t>(pos);
    return DosError::None;
}
