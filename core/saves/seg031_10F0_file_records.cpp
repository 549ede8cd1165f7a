// The game's file layer: a file reference record (FileSpec: the handle, the
// path and its length) and the few operations on it that the saved games,
// the hall of fame and the replay export use, over the run-time library's
// handle-level file routines. Counts are 32-bit: reads and writes go in
// pieces the 16-bit routines can carry. Every operation gives 0 for success
// and 1 for failure and shows nothing; the callers decide.
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/xlat.h"
#include "rt/rt_io.h"
#include "rt/rt_string.h"

namespace seg031_10F0_file_records_cpp {

// The most a read or write of the run-time library takes at once.
constexpr uint32_t kPieceBytes = 0x8000;
// The longest path a record holds, without its terminator.
constexpr uint16_t kPathRoom = 257;
// CreateFileSpec: raw, read and write, created when missing, emptied when
// present; readable and writable.
constexpr uint16_t kCreateFlags = 0x8304;
constexpr uint16_t kCreatePermission = kS_IREAD | kS_IWRITE;
// OpenFileSpec's permission for a file it creates.
constexpr uint16_t kOpenPermission = kS_IWRITE;
// lseek's origins.
constexpr int16_t kSeekSet = 0;
constexpr int16_t kSeekCur = 1;
constexpr int16_t kSeekEnd = 2;

// The bytes of a piece at the huge position p: at most kPieceBytes and, so
// that no 16-bit transfer wraps inside its selector, no more than the rest
// of p's 64 KiB tile.
uint16_t piece_at(uint32_t p, uint32_t remaining) {
    uint32_t piece = remaining < kPieceBytes ? remaining : kPieceBytes;
    const uint32_t room = 0x10000u - vm_off(p);
    if (piece > room) piece = room;
    return static_cast<uint16_t>(piece);
}

}  // namespace seg031_10F0_file_records_cpp

// 10F0:F200 MakeFileSpec
int16_t MakeFileSpec(uint32_t site, uint32_t name, uint32_t fileSpec) {
    using namespace seg031_10F0_file_records_cpp;
    auto [f, S] = open_frame<FR_MakeFileSpec>(site);
    const FileSpec file_ref{fileSpec};
    S(1);
    uint16_t length = call<rt_strlen>(name);
    // A longer name is cut to the record's room rather than written past it.
    if (length > kPathRoom) length = kPathRoom;
    S(2);
    call<rt_strncpy>(file_ref.path().addr, name, length);
    S(3);
    file_ref.path()[length] = 0;
    S(4);
    file_ref.pathLength() = length;
    return ax(int16_t{0});
}

// 10F0:F240 OpenFileSpec
int16_t OpenFileSpec(uint32_t site, uint32_t fileSpec, int16_t flags, uint32_t handleOut) {
    using namespace seg031_10F0_file_records_cpp;
    auto [f, S] = open_frame<FR_OpenFileSpec>(site);
    const FileSpec file_ref{fileSpec};
    S(1);
    const uint16_t permission = (u16(flags) & kO_CREAT) != 0 ? kOpenPermission : uint16_t{0};
    const int16_t h = call<rt_open>(file_ref.path().addr, u16(flags), permission);
    S(2);
    if (h == -1) return ax(int16_t{1});
    S(3);
    file_ref.handle() = u16(h);
    S(4);
    mem_wr16(handleOut, u16(h));
    return ax(int16_t{0});
}

// 10F0:F0C0 CreateFileSpec
int16_t CreateFileSpec(uint32_t site, uint32_t fileSpec, int16_t /*unused*/) {
    using namespace seg031_10F0_file_records_cpp;
    auto [f, S] = open_frame<FR_CreateFileSpec>(site);
    const FileSpec file_ref{fileSpec};
    S(1);
    const int16_t h = call<rt_open>(file_ref.path().addr, kCreateFlags, kCreatePermission);
    S(2);
    if (h == -1) return ax(int16_t{1});
    S(3);
    file_ref.handle() = u16(h);
    S(4);
    call<rt_close>(h);
    return ax(int16_t{0});
}

// 10F0:F300 ReadFileSpec
int16_t ReadFileSpec(uint32_t site, uint32_t fileSpec, int32_t count, uint32_t buffer,
                     uint32_t totalOut) {
    using namespace seg031_10F0_file_records_cpp;
    auto [f, S] = open_frame<FR_ReadFileSpec>(site);
    const FileSpec file_ref{fileSpec};
    uint32_t remaining = static_cast<uint32_t>(count);
    uint32_t total = 0;
    uint32_t p = buffer;
    while (remaining != 0) {
        S(1);
        const uint16_t piece = piece_at(p, remaining);
        S(2);
        const int16_t got = call<rt_read>(i16(file_ref.handle().get()), p, piece);
        S(3);
        if (got == -1) return ax(int16_t{1});
        S(4);
        total += u16(got);
        remaining -= u16(got);
        S(5);
        if (got == 0) break;
        S(6);
        p = hp_add(p, u16(got));
    }
    S(7);
    if (totalOut != 0) mem_wr32(totalOut, total);
    return ax(int16_t{0});
}

// 10F0:F4C0 WriteFileSpec
int16_t WriteFileSpec(uint32_t site, uint32_t fileSpec, int32_t count, uint32_t buffer,
                      uint32_t writtenOut) {
    using namespace seg031_10F0_file_records_cpp;
    auto [f, S] = open_frame<FR_WriteFileSpec>(site);
    const FileSpec file_ref{fileSpec};
    uint32_t remaining = static_cast<uint32_t>(count);
    uint32_t total = 0;
    uint32_t p = buffer;
    while (remaining != 0) {
        S(1);
        const uint16_t piece = piece_at(p, remaining);
        S(2);
        const int16_t put = call<rt_write>(i16(file_ref.handle().get()), p, piece);
        S(3);
        if (put == -1) break;
        S(4);
        total += u16(put);
        remaining -= u16(put);
        S(5);
        if (u16(put) < piece) break;
        S(6);
        p = hp_add(p, u16(put));
    }
    S(7);
    if (writtenOut != 0) mem_wr32(writtenOut, total);
    S(8);
    return ax(total == static_cast<uint32_t>(count) ? int16_t{0} : int16_t{1});
}

// 10F0:F1C0 GetFileSpecEOF
int16_t GetFileSpecEOF(uint32_t site, uint32_t fileSpec, uint32_t sizeOut) {
    using namespace seg031_10F0_file_records_cpp;
    auto [f, S] = open_frame<FR_GetFileSpecEOF>(site);
    const FileSpec file_ref{fileSpec};
    const int16_t h = i16(file_ref.handle().get());
    S(1);
    const int32_t here_at = call<rt_lseek>(h, int32_t{0}, kSeekCur);
    int32_t length = -1;
    S(2);
    if (here_at != -1) {
        S(3);
        length = call<rt_lseek>(h, int32_t{0}, kSeekEnd);
        S(4);
        if (length != -1) {
            S(5);
            if (call<rt_lseek>(h, here_at, kSeekSet) == -1) length = -1;
        }
    }
    S(6);
    mem_wr32(sizeOut, static_cast<uint32_t>(length));
    return ax(length == -1 ? int16_t{1} : int16_t{0});
}

// 10F0:F080 CloseFileSpec
int16_t CloseFileSpec(uint32_t site, uint32_t fileSpec) {
    auto [f, S] = open_frame<FR_CloseFileSpec>(site);
    const FileSpec file_ref{fileSpec};
    S(1);
    const int16_t r = call<rt_close>(i16(file_ref.handle().get()));
    return ax(r == 0 ? int16_t{0} : int16_t{1});
}

// 10F0:F140 DeleteFileSpecStub
int16_t DeleteFileSpecStub(uint32_t site, uint32_t /*fileSpec*/) {
    auto [f, S] = open_frame<FR_DeleteFileSpecStub>(site);
    S(1);
    return ax(int16_t{1});
}
