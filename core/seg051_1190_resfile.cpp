// The resource files and their index: the five ZanData files are read once at
// start-up, each into a whole-file image (or through a stdio stream when
// memory is short), and an index of file, type and entry nodes in the global
// heap is built over them. The files are big-endian (the Macintosh
// resource-fork layout); the readers weigh the bytes with the game's own
// multiplier table and real base, so those data decide what every read gives.
#include "core/gen/seg/seg043_1150.h"
#include "core/gen/seg/seg051_1190.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/res_index.h"
#include "core/xlat.h"
#include "rt/rt_math.h"
#include "rt/rt_stream.h"

using namespace gv;

namespace seg051_1190_resfile_cpp {

// The whole-file image: at most this many bytes of each file are read.
constexpr uint32_t kImageBytes = 1500000;
// GlobalCompact's answer below which the stream path is taken.
constexpr uint32_t kImageFreeNeeded = 1499999;

// Offsets in the file header and the resource map.
constexpr int32_t kMapAttributesAt = 22;
// A reference's name offset that means "no name".
constexpr int16_t kNoName = -1;

// Trace names of the game's data segment.
constexpr uint16_t kTraceOpenResFile = 0x3D10;
constexpr uint16_t kTraceOpenResFileStdio = 0x3D2B;
constexpr uint16_t kTraceNewResource = 0x3DC1;
constexpr uint16_t kTraceAddType = 0x3DDC;
constexpr uint16_t kTraceAddRFileFromStream = 0x3DF3;
constexpr uint16_t kTraceAddRFileFromImage = 0x3E0B;
// The stdio mode of the stream path.
constexpr uint16_t kStreamMode = 0x3D46;

// A file position the game added from the header's offsets in 32-bit
// arithmetic: it wraps (a damaged header may take it past 2^31) instead of
// overflowing.
int32_t file_sum(int32_t a, int32_t b, int32_t c = 0) {
    // The 16-bit offsets in b and c widen on the way in: an unsigned word stays positive, while
    // the signed name offset keeps its sign. With a map at 5000, a type list at 28 and a reference
    // list at 42, the sum is 5070.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b) +
                                static_cast<uint32_t>(c));
}

// The multiplier of the k-th byte from the end (0 the last byte).
uint32_t weight(int k) {
    // No bounds check is made here; the readers of the image pass 0 to 3.
    return g_powersOf256[k];
}

}  // namespace seg051_1190_resfile_cpp

// 1190:F4C0 ResTypeCodesEqual
uint8_t ResTypeCodesEqual(uint32_t site, uint32_t a, uint32_t b) {
    // Compares byte by byte and stops at the first difference, so upper and lower case differ and
    // a zero byte does not end the code. Both arguments are addresses of at least
    // kResTypeCodeBytes readable bytes.
    FrameGuard f(FR_ResTypeCodesEqual, site);
    using namespace seg051_1190_resfile_cpp;
    for (int16_t i = 0; i < kResTypeCodeBytes; ++i) {
        stmt(st(FR_ResTypeCodesEqual, 1));
        if (mem_rd8(fp_add(a, i)) != mem_rd8(fp_add(b, i))) return al(uint8_t{0});
    }
    stmt(st(FR_ResTypeCodesEqual, 2));
    return al(uint8_t{1});
}

// ---- The big-endian readers ----------------------------------------------

// 1190:F340 ReadBELongFromImage
uint32_t ReadBELongFromImage(uint32_t site, uint32_t cursor) {
    // The argument is the address of a far pointer, not the read position itself: the pointer is
    // fetched, four bytes are weighed, and the advanced pointer is stored back. Successive calls
    // with the same cursor therefore read successive fields.
    FrameGuard f(FR_ReadBELongFromImage, site);
    using namespace seg051_1190_resfile_cpp;
    stmt(st(FR_ReadBELongFromImage, 1));
    const uint32_t p = mem_rd32(cursor);
    stmt(st(FR_ReadBELongFromImage, 2));
    // weight() is unsigned 32-bit, so the products and the sum are unsigned too and a high first
    // byte cannot overflow a signed type. With powers of 256 as weights, the bytes 00 00 01 2C
    // give 256 + 44 = 300.
    const uint32_t v = hp_rd8(p, 0) * weight(3) + hp_rd8(p, 1) * weight(2) +
                       hp_rd8(p, 2) * weight(1) + hp_rd8(p, 3) * weight(0);
    stmt(st(FR_ReadBELongFromImage, 3));
    mem_wr32(cursor, hp_add(p, 4));
    return dxax(v);
}

// 1190:F440 ReadBEWordFromImage
uint16_t ReadBEWordFromImage(uint32_t site, uint32_t cursor) {
    FrameGuard f(FR_ReadBEWordFromImage, site);
    using namespace seg051_1190_resfile_cpp;
    stmt(st(FR_ReadBEWordFromImage, 1));
    const uint32_t p = mem_rd32(cursor);
    stmt(st(FR_ReadBEWordFromImage, 2));
    // The sum is cut to its low 16 bits and stays unsigned, so counts and list offsets above 32767
    // keep their value.
    const uint16_t v = u16(hp_rd8(p, 0) * weight(1) + hp_rd8(p, 1) * weight(0));
    stmt(st(FR_ReadBEWordFromImage, 3));
    mem_wr32(cursor, hp_add(p, 2));
    return ax(v);
}

// 1190:F3C0 ReadBEShortFromImage
int16_t ReadBEShortFromImage(uint32_t site, uint32_t cursor) {
    // Same two-byte step as ReadBEWordFromImage but with a signed result, which the name offset
    // needs: FF FF sums to 65535 and becomes -1, the value of kNoName.
    FrameGuard f(FR_ReadBEShortFromImage, site);
    using namespace seg051_1190_resfile_cpp;
    stmt(st(FR_ReadBEShortFromImage, 1));
    const uint32_t p = mem_rd32(cursor);
    stmt(st(FR_ReadBEShortFromImage, 2));
    const int16_t v = i16(hp_rd8(p, 0) * weight(1) + hp_rd8(p, 1) * weight(0));
    stmt(st(FR_ReadBEShortFromImage, 3));
    mem_wr32(cursor, hp_add(p, 2));
    return ax(v);
}

namespace seg051_1190_resfile_cpp {

// The stream readers' sum: for k from the highest weight down to 0, result =
// ftol(pow(256.0, k) x byte + result), each byte the fgetc result as a
// signed word (so EOF counts as -1), the power on the run-time's reals.
template <const FrameRecord &Fr>
int32_t read_be_stream(uint32_t stream, int high) {
    // The running sum passes through a real and is truncated back to an integer on each turn. The
    // bytes 01 2C read with high = 1 give 256 first, then 44 + 256 = 300.
    int32_t result = 0;
    for (int k = high; k >= 0; --k) {
        stmt(st(Fr, 1));
        // The signed type keeps EOF apart from the byte FF. Two reads past the end give -256 and
        // then -257, which a caller that narrows to an unsigned word sees as 65279.
        const int16_t byte = call_c(after(st(Fr, 1)), rt_fgetc, stream);
        stmt(st(Fr, 2));
        const double power = call_c(after(st(Fr, 2)), rt_pow, g_flt256.get(), double(k));
        result = rt___ftol(after(st(Fr, 2)), power * byte + result);
    }
    return result;
}

}  // namespace seg051_1190_resfile_cpp

// 1190:F380 ReadBELongFromStream
uint32_t ReadBELongFromStream(uint32_t site, uint32_t stream) {
    FrameGuard f(FR_ReadBELongFromStream, site);
    using namespace seg051_1190_resfile_cpp;
    // The highest power is 3, so four bytes are consumed and the stream is left just behind them.
    return dxax(static_cast<uint32_t>(read_be_stream<FR_ReadBELongFromStream>(stream, 3)));
}

// 1190:F480 ReadBEWordFromStream
uint16_t ReadBEWordFromStream(uint32_t site, uint32_t stream) {
    FrameGuard f(FR_ReadBEWordFromStream, site);
    using namespace seg051_1190_resfile_cpp;
    // Power 1 down to 0 consumes two bytes; the 32-bit sum is then narrowed to an unsigned word.
    return ax(u16(read_be_stream<FR_ReadBEWordFromStream>(stream, 1)));
}

// 1190:F400 ReadBEShortFromStream
int16_t ReadBEShortFromStream(uint32_t site, uint32_t stream) {
    FrameGuard f(FR_ReadBEShortFromStream, site);
    using namespace seg051_1190_resfile_cpp;
    // The bytes FF FF sum to 65535 and narrow to -1, so the test against kNoName works on the
    // stream path as it does on the image path.
    return ax(i16(read_be_stream<FR_ReadBEShortFromStream>(stream, 1)));
}

// ---- The index's nodes -----------------------------------------------------

// 1190:F080 AddType
uint16_t AddType(uint32_t site, uint32_t code) {
    // Finds the type node with this code or appends a new one, and returns its handle unlocked in
    // both cases. The code is passed by address. The list heads must exist already, as the walk
    // starts from g_hResTypeListHead without testing it.
    FrameGuard f(FR_AddType, site);
    using namespace seg051_1190_resfile_cpp;
    stmt(st(FR_AddType, 1));
    call_c(after(st(FR_AddType, 1), FR_DebugTraceFunction), DebugTraceFunction, ds(kTraceAddType));
    stmt(st(FR_AddType, 2));
    const uint16_t head = g_hResTypeListHead;
    // The head node carries no type, so the search begins at the node behind it.
    uint16_t node = ResType{res_lock(after(st(FR_AddType, 2)), head)}.next();
    res_unlock(after(st(FR_AddType, 2)), head);
    uint32_t p = 0;
    for (;;) {
        stmt(st(FR_AddType, 3));
        p = res_lock(after(st(FR_AddType, 3)), node);
        stmt(st(FR_AddType, 4));
        if (call_c(after(st(FR_AddType, 4), FR_ResTypeCodesEqual), ResTypeCodesEqual, code, p) !=
            0) {
            // A code that an earlier file already brought in shares its node, so the resources of
            // several files gather under one type and g_numResTypes does not grow.
            stmt(st(FR_AddType, 5));
            res_unlock(after(st(FR_AddType, 5)), node);
            return ax(node);
        }
        stmt(st(FR_AddType, 6));
        // The link is read while the node is still locked, since p may not be used after the
        // unlock. A zero link marks the last node, and the break leaves that node locked on
        // purpose.
        const uint16_t next = ResType{p}.next();
        if (next == 0) break;
        stmt(st(FR_AddType, 7));
        res_unlock(after(st(FR_AddType, 7)), node);
        node = next;
    }
    // node is the last type node (still locked): a new one follows it.
    stmt(st(FR_AddType, 8));
    const uint16_t added = res_alloc(after(st(FR_AddType, 8)), ResType::kSize);
    stmt(st(FR_AddType, 9));
    // p is still good here because the last node stayed locked during the allocation. Unlocking it
    // before this write would leave the new node hanging on a stale address.
    ResType{p}.next() = added;
    res_unlock(after(st(FR_AddType, 9)), node);
    stmt(st(FR_AddType, 10));
    const ResType t{res_lock(after(st(FR_AddType, 10)), added)};
    stmt(st(FR_AddType, 11));
    t.next() = 0;
    stmt(st(FR_AddType, 12));
    for (int16_t i = 0; i < kResTypeCodeBytes; ++i) t.code()[i] = mem_rd8(fp_add(code, i));
    stmt(st(FR_AddType, 13));
    // NewResource raises this for each entry it adds; the two filler entries made below are not
    // counted.
    t.count() = 0;
    stmt(st(FR_AddType, 14));
    // The entry list starts as two filler nodes, a head and a tail, and t.entries() keeps pointing
    // to the head. NewResource relies on that head, as it inserts right behind it without a case
    // for an empty list.
    const uint16_t first = res_alloc(after(st(FR_AddType, 14)), ResEntry::kSize);
    t.entries() = first;
    stmt(st(FR_AddType, 15));
    const ResEntry e{res_lock(after(st(FR_AddType, 15)), first)};
    stmt(st(FR_AddType, 16));
    e.next() = res_alloc(after(st(FR_AddType, 16)), ResEntry::kSize);
    res_unlock(after(st(FR_AddType, 16)), first);
    stmt(st(FR_AddType, 17));
    // Reached just for a code that was not in the list, so this counts distinct types and not the
    // type records of the files.
    g_numResTypes += 1;
    stmt(st(FR_AddType, 18));
    res_unlock(after(st(FR_AddType, 18)), added);
    return ax(added);
}

// 1190:F280 NewResource
uint16_t NewResource(uint32_t site, uint32_t type) {
    // Inserts a new entry behind the filler head of the type's list and returns its handle
    // unlocked. The argument is the address of a locked type node, not a handle, and the caller
    // must hold that lock during the call. Of the entry's fields just the link is set here; both
    // opening paths fill in the rest.
    FrameGuard f(FR_NewResource, site);
    using namespace seg051_1190_resfile_cpp;
    stmt(st(FR_NewResource, 1));
    call_c(after(st(FR_NewResource, 1), FR_DebugTraceFunction), DebugTraceFunction,
           ds(kTraceNewResource));
    const ResType t{type};
    stmt(st(FR_NewResource, 2));
    const uint16_t head = t.entries();
    const ResEntry first{res_lock(after(st(FR_NewResource, 2)), head)};
    stmt(st(FR_NewResource, 3));
    // The old successor is kept first, so that the new entry can point to it before the head is
    // turned to the new entry. Entries end up in the reverse of file order: references 1, 2, 3
    // give head, 3, 2, 1, tail.
    const uint16_t old_next = first.next();
    stmt(st(FR_NewResource, 4));
    const uint16_t entry = res_alloc(after(st(FR_NewResource, 4)), ResEntry::kSize);
    stmt(st(FR_NewResource, 5));
    ResEntry{res_lock(after(st(FR_NewResource, 5)), entry)}.next() = old_next;
    res_unlock(after(st(FR_NewResource, 5)), entry);
    stmt(st(FR_NewResource, 6));
    t.count() += 1;
    stmt(st(FR_NewResource, 7));
    // The head was locked all through the allocation, so this address is still valid; its lock is
    // released once the link is written.
    first.next() = entry;
    res_unlock(after(st(FR_NewResource, 7)), head);
    return ax(entry);
}

namespace seg051_1190_resfile_cpp {

// Steps 4 of both opening paths: the list heads, each an empty head node
// whose next is a second empty node, made by the first file indexed.
template <const FrameRecord &Fr, int N>
void make_list_heads() {
    // N is the number of the first trace statement; this function uses N to N + 4. OpenResFile
    // passes 15 and goes on at 20, OpenResFileStdio passes 4 and goes on at 9, so a step added
    // here shifts the numbers of both callers.
    stmt(st(Fr, N));
    // The file list's head stands for both lists, as the two are made together. Later files return
    // here and add to the existing lists; making new heads would lose the nodes already linked.
    if (g_hResFileListHead != 0) return;
    stmt(st(Fr, N + 1));
    const uint16_t files = res_alloc(after(st(Fr, N + 1)), RFile::kSize);
    g_hResFileListHead = files;
    stmt(st(Fr, N + 2));
    const uint16_t second_file = res_alloc(after(st(Fr, N + 2)), RFile::kSize);
    RFile{res_lock(after(st(Fr, N + 2)), files)}.next() = second_file;
    res_unlock(after(st(Fr, N + 2)), files);
    stmt(st(Fr, N + 3));
    const uint16_t types = res_alloc(after(st(Fr, N + 3)), ResType::kSize);
    g_hResTypeListHead = types;
    stmt(st(Fr, N + 4));
    const uint16_t second_type = res_alloc(after(st(Fr, N + 4)), ResType::kSize);
    ResType{res_lock(after(st(Fr, N + 4)), types)}.next() = second_type;
    res_unlock(after(st(Fr, N + 4)), types);
}

// Appends an empty 18-byte file node after the last one: its handle.
template <const FrameRecord &Fr, int N>
uint16_t append_file_node() {
    // Uses the trace numbers N to N + 3. The walk starts behind the head, at the second empty
    // node, so the first real file becomes the third node of the list.
    stmt(st(Fr, N));
    const uint16_t head = g_hResFileListHead;
    uint16_t node = RFile{res_lock(after(st(Fr, N)), head)}.next();
    res_unlock(after(st(Fr, N)), head);
    for (;;) {
        stmt(st(Fr, N + 1));
        // Each node is locked just long enough to read its link. The last node is therefore
        // unlocked when the loop ends and is locked again below to receive the new handle.
        const uint16_t next = RFile{res_lock(after(st(Fr, N + 1)), node)}.next();
        res_unlock(after(st(Fr, N + 1)), node);
        if (next == 0) break;
        node = next;
    }
    stmt(st(Fr, N + 2));
    const uint16_t added = res_alloc(after(st(Fr, N + 2)), RFile::kSize);
    stmt(st(Fr, N + 3));
    RFile{res_lock(after(st(Fr, N + 3)), node)}.next() = added;
    res_unlock(after(st(Fr, N + 3)), node);
    return added;
}

// The far pointer of the cursor that the image readers advance.
constexpr uint32_t kCursor = g_resReadCursor.addr;

}  // namespace seg051_1190_resfile_cpp

// 1190:F000 AddRFileFromImage
uint16_t AddRFileFromImage(uint32_t site, uint16_t handle) {
    // Expects g_resFileImage and g_resReadCursor at the first byte of the image, since the
    // header's two offsets are read from there. It leaves the cursor behind the map attributes,
    // where OpenResFile reads on without moving it. The node comes back unlocked.
    FrameGuard f(FR_AddRFileFromImage, site);
    using namespace seg051_1190_resfile_cpp;
    stmt(st(FR_AddRFileFromImage, 1));
    call_c(after(st(FR_AddRFileFromImage, 1), FR_DebugTraceFunction), DebugTraceFunction,
           ds(kTraceAddRFileFromImage));
    const uint16_t node = append_file_node<FR_AddRFileFromImage, 2>();
    stmt(st(FR_AddRFileFromImage, 6));
    const RFile r{res_lock(after(st(FR_AddRFileFromImage, 6)), node)};
    stmt(st(FR_AddRFileFromImage, 7));
    r.dataOffset() = call_c(after(st(FR_AddRFileFromImage, 7), FR_ReadBELongFromImage),
                            ReadBELongFromImage, kCursor);
    stmt(st(FR_AddRFileFromImage, 8));
    r.mapOffset() = call_c(after(st(FR_AddRFileFromImage, 8), FR_ReadBELongFromImage),
                           ReadBELongFromImage, kCursor);
    stmt(st(FR_AddRFileFromImage, 9));
    // Offsets count from the start of the file, so the jump is made from the image base and not
    // from the cursor. With a map at 5000 the cursor goes to 5022, and to 5024 after the
    // attributes word.
    g_resReadCursor =
        hp_add(g_resFileImage, static_cast<int32_t>(r.mapOffset() + kMapAttributesAt));
    stmt(st(FR_AddRFileFromImage, 10));
    r.mapAttributes() = call_c(after(st(FR_AddRFileFromImage, 10), FR_ReadBEWordFromImage),
                               ReadBEWordFromImage, kCursor);
    stmt(st(FR_AddRFileFromImage, 11));
    r.handle() = handle;
    res_unlock(after(st(FR_AddRFileFromImage, 11)), node);
    return ax(node);
}

// 1190:F040 AddRFileFromStream
uint16_t AddRFileFromStream(uint32_t site, uint32_t stream) {
    // The stream twin of AddRFileFromImage: it needs a stream at position 0 and leaves it 24 bytes
    // into the map. The node's file handle is not set here; OpenResFileStdio stores one after it
    // has closed the stream and opened the file again.
    FrameGuard f(FR_AddRFileFromStream, site);
    using namespace seg051_1190_resfile_cpp;
    stmt(st(FR_AddRFileFromStream, 1));
    call_c(after(st(FR_AddRFileFromStream, 1), FR_DebugTraceFunction), DebugTraceFunction,
           ds(kTraceAddRFileFromStream));
    const uint16_t node = append_file_node<FR_AddRFileFromStream, 2>();
    stmt(st(FR_AddRFileFromStream, 6));
    const RFile r{res_lock(after(st(FR_AddRFileFromStream, 6)), node)};
    stmt(st(FR_AddRFileFromStream, 7));
    r.dataOffset() = call_c(after(st(FR_AddRFileFromStream, 7), FR_ReadBELongFromStream),
                            ReadBELongFromStream, stream);
    stmt(st(FR_AddRFileFromStream, 8));
    r.mapOffset() = call_c(after(st(FR_AddRFileFromStream, 8), FR_ReadBELongFromStream),
                           ReadBELongFromStream, stream);
    stmt(st(FR_AddRFileFromStream, 9));
    call_c(after(st(FR_AddRFileFromStream, 9)), rt_fseek, stream,
           static_cast<int32_t>(r.mapOffset() + kMapAttributesAt), kSeekFromStart);
    stmt(st(FR_AddRFileFromStream, 10));
    r.mapAttributes() = call_c(after(st(FR_AddRFileFromStream, 10), FR_ReadBEWordFromStream),
                               ReadBEWordFromStream, stream);
    stmt(st(FR_AddRFileFromStream, 11));
    res_unlock(after(st(FR_AddRFileFromStream, 11)), node);
    return ax(node);
}

// ---- Opening a file ----------------------------------------------------------

// 1190:F2C0 OpenResFile
int16_t OpenResFile(uint32_t site, uint32_t name) {
    // Indexes one file and returns 0, or 1 when it cannot be opened. The whole file is copied to
    // memory and walked with g_resReadCursor; if no block can be had, OpenResFileStdio does the
    // work and its result is returned. On success the file stays open, because its handle is kept
    // in the file node.
    FrameGuard f(FR_OpenResFile, site);
    using namespace seg051_1190_resfile_cpp;
    // The type code read from the map, handed to AddType by address.
    const MemBlock code = f.local_block(-6, kResTypeCodeBytes);
    stmt(st(FR_OpenResFile, 1));
    call_c(after(st(FR_OpenResFile, 1), FR_DebugTraceFunction), DebugTraceFunction,
           ds(kTraceOpenResFile));
    stmt(st(FR_OpenResFile, 2));
    const int16_t file = call_pascal(after(st(FR_OpenResFile, 2)), API__lopen, name, kOfRead);
    stmt(st(FR_OpenResFile, 3));
    // Nothing has been allocated or linked yet, so a failed open leaves the index as it was.
    if (file == kHfileError) return ax(int16_t{1});
    stmt(st(FR_OpenResFile, 4));
    // The block has the same size for each file, however small the file is, because its length is
    // not asked for.
    uint16_t image = res_alloc(after(st(FR_OpenResFile, 4)), kImageBytes);
    stmt(st(FR_OpenResFile, 5));
    if (image == 0) {
        stmt(st(FR_OpenResFile, 6));
        // GlobalCompact compacts the global heap and reports the largest free block it can offer.
        // A second attempt is made when that is at least 1500000 bytes.
        const uint32_t free_bytes =
            call_pascal(after(st(FR_OpenResFile, 6)), API_GlobalCompact, kImageBytes);
        stmt(st(FR_OpenResFile, 7));
        if (free_bytes > kImageFreeNeeded) {
            stmt(st(FR_OpenResFile, 8));
            image = res_alloc(after(st(FR_OpenResFile, 8)), kImageBytes);
        }
        // The game went on with a failed second allocation and read the file
        // into a null block; the stream path, which needs no image, is taken
        // instead, as when too little memory was reported.
        stmt(st(FR_OpenResFile, 9));
        // True both when the second attempt was skipped and when it failed.
        if (image == 0) {
            stmt(st(FR_OpenResFile, 10));
            // OpenResFileStdio opens the file by name itself, so this handle is given up first.
            call_pascal(after(st(FR_OpenResFile, 10)), API__lclose, file);
            stmt(st(FR_OpenResFile, 11));
            return ax(
                call_c(after(st(FR_OpenResFile, 11), FR_OpenResFileStdio), OpenResFileStdio, name));
        }
    }
    stmt(st(FR_OpenResFile, 12));
    // The block stays locked until the index is built; the base and the cursor are plain addresses
    // into it and hold just as long as the lock does.
    g_resFileImage = res_lock(after(st(FR_OpenResFile, 12)), image);
    stmt(st(FR_OpenResFile, 13));
    g_resReadCursor = g_resFileImage.get();
    stmt(st(FR_OpenResFile, 14));
    // _hread takes a 32-bit count, which a single read of 1500000 bytes needs. It may read less,
    // as it stops at the end of the file.
    call_pascal(after(st(FR_OpenResFile, 14)), API__hread, file, g_resFileImage.get(),
                static_cast<int32_t>(kImageBytes));
    // Must come before AddRFileFromImage and AddType, which both walk from the heads made here.
    make_list_heads<FR_OpenResFile, 15>();
    stmt(st(FR_OpenResFile, 20));
    const uint16_t node =
        call_c(after(st(FR_OpenResFile, 20), FR_AddRFileFromImage), AddRFileFromImage, u16(file));
    stmt(st(FR_OpenResFile, 21));
    // This lock is held to the end of the function, as the offsets are read through r below and
    // its last field is written after the loops.
    const RFile r{res_lock(after(st(FR_OpenResFile, 21)), node)};
    stmt(st(FR_OpenResFile, 22));
    r.handle() = u16(file);
    stmt(st(FR_OpenResFile, 23));
    // The cursor stands 24 bytes into the map here. Three words follow: the offsets of the type
    // list and of the name list, both counted from the map's start, and the number of types less
    // one.
    const uint16_t type_list =
        call_c(after(st(FR_OpenResFile, 23), FR_ReadBEWordFromImage), ReadBEWordFromImage, kCursor);
    stmt(st(FR_OpenResFile, 24));
    const uint16_t name_list =
        call_c(after(st(FR_OpenResFile, 24), FR_ReadBEWordFromImage), ReadBEWordFromImage, kCursor);
    stmt(st(FR_OpenResFile, 25));
    const uint16_t types_less_one =
        call_c(after(st(FR_OpenResFile, 25), FR_ReadBEWordFromImage), ReadBEWordFromImage, kCursor);
    // Despite its name this is the address of the file's first byte, so map_offset has to be added
    // to reach the resource map.
    const uint32_t map = g_resFileImage.get();
    const int32_t map_offset = static_cast<int32_t>(r.mapOffset().get());
    const int32_t data_area = static_cast<int32_t>(r.dataOffset().get());
    // The file stores the count less one: 4 means five types. The 16-bit cast makes FFFF wrap to
    // 0, so such a file has no types and the loop is skipped. The type records are read straight
    // on from the count; type_list serves as the base of the reference lists.
    for (uint16_t t = 0; t < u16(types_less_one + 1); ++t) {
        stmt(st(FR_OpenResFile, 26));
        for (int16_t i = 0; i < kResTypeCodeBytes; ++i) {
            // The bytes are copied to the frame because AddType takes the code's address in the
            // program's own memory.
            code.field<uint8_t>(static_cast<uint32_t>(i)) = hp_rd8(g_resReadCursor, i);
        }
        g_resReadCursor = hp_add(g_resReadCursor, kResTypeCodeBytes);
        stmt(st(FR_OpenResFile, 27));
        const uint16_t type =
            call_c(after(st(FR_OpenResFile, 27), FR_AddType), AddType, f.addr(-6));
        stmt(st(FR_OpenResFile, 28));
        const uint16_t refs_less_one = call_c(after(st(FR_OpenResFile, 28), FR_ReadBEWordFromImage),
                                              ReadBEWordFromImage, kCursor);
        stmt(st(FR_OpenResFile, 29));
        const uint16_t ref_list = call_c(after(st(FR_OpenResFile, 29), FR_ReadBEWordFromImage),
                                         ReadBEWordFromImage, kCursor);
        stmt(st(FR_OpenResFile, 30));
        // The reference list lies elsewhere in the map. The place of the next type record is saved
        // here and put back after the inner loop; otherwise the next code would be read from the
        // middle of other data.
        const uint32_t type_cursor = g_resReadCursor;
        stmt(st(FR_OpenResFile, 31));
        g_resReadCursor = hp_add(map, file_sum(map_offset, type_list, ref_list));
        stmt(st(FR_OpenResFile, 32));
        // NewResource works on the address of the type node, so the node stays locked for the
        // whole inner loop.
        const uint32_t tp = res_lock(after(st(FR_OpenResFile, 32)), type);
        // Count less one again, with the same wrap: FFFF means no references.
        for (uint16_t k = 0; k < u16(refs_less_one + 1); ++k) {
            stmt(st(FR_OpenResFile, 33));
            const uint16_t entry =
                call_c(after(st(FR_OpenResFile, 33), FR_NewResource), NewResource, tp);
            stmt(st(FR_OpenResFile, 34));
            const ResEntry e{res_lock(after(st(FR_OpenResFile, 34)), entry)};
            stmt(st(FR_OpenResFile, 35));
            // The number of files indexed before this one, so the first file's entries get 0. It
            // stays the same for the whole file because g_numResFiles is raised after the loops.
            e.fileIndex() = g_numResFiles;
            stmt(st(FR_OpenResFile, 36));
            e.id() = call_c(after(st(FR_OpenResFile, 36), FR_ReadBEWordFromImage),
                            ReadBEWordFromImage, kCursor);
            stmt(st(FR_OpenResFile, 37));
            // Read as signed, unlike the id before it, so that FFFF matches kNoName.
            const int16_t name_at = call_c(after(st(FR_OpenResFile, 37), FR_ReadBEShortFromImage),
                                           ReadBEShortFromImage, kCursor);
            stmt(st(FR_OpenResFile, 38));
            e.attributes() = hp_rd8(g_resReadCursor, 0);
            g_resReadCursor = hp_add(g_resReadCursor, 1);
            stmt(st(FR_OpenResFile, 39));
            // Just the description of a resource is indexed: the zeros in data and loaded mark
            // that its contents have not been read.
            e.dataOffset() = 0;
            e.data() = 0;
            e.loaded() = 0;
            stmt(st(FR_OpenResFile, 40));
            const uint32_t cur = g_resReadCursor;
            // The offset has three bytes and shares four with the attributes byte before it, so no
            // ordinary reader fits. The bytes 00 12 34 give 18 x 256 + 52 = 4660.
            e.dataOffset() = hp_rd8(cur, 0) * weight(2) + hp_rd8(cur, 1) * weight(1) +
                             hp_rd8(cur, 2) * weight(0);
            g_resReadCursor = hp_add(cur, 3);
            stmt(st(FR_OpenResFile, 41));
            // Called for its effect on the cursor: the value is dropped, but these four bytes
            // complete the 12-byte reference, and without the step the next one would be read from
            // the wrong place.
            call_c(after(st(FR_OpenResFile, 41), FR_ReadBELongFromImage), ReadBELongFromImage,
                   kCursor);
            stmt(st(FR_OpenResFile, 42));
            if (name_at == kNoName) {
                e.name()[0] = 0;
            } else {
                stmt(st(FR_OpenResFile, 43));
                const uint32_t after_ref = g_resReadCursor;
                // The name offset counts from the name list, and the list's offset from the map. A
                // length byte comes first and the characters follow it.
                const uint32_t name_p = hp_add(map, file_sum(map_offset, name_list, name_at));
                const uint8_t length = hp_rd8(name_p, 0);
                // Longer names are cut to kResNameKeep characters. The terminator goes behind the
                // kept ones, so the field needs room for one byte more.
                const uint8_t kept = length < kResNameKeep ? length : kResNameKeep;
                for (uint8_t i = 0; i < kept; ++i) e.name()[i] = hp_rd8(name_p, 1 + i);
                e.name()[kept] = 0;
                g_resReadCursor = after_ref;
            }
            stmt(st(FR_OpenResFile, 44));
            // The next reference starts here, so the position is saved before the cursor goes to
            // the data area to fetch the length.
            const uint32_t after_name = g_resReadCursor;
            g_resReadCursor =
                hp_add(map, file_sum(data_area, static_cast<int32_t>(e.dataOffset().get())));
            stmt(st(FR_OpenResFile, 45));
            // In the data area each resource begins with its length as a long. dataOffset
            // therefore points to that length, relative to the data area, and the contents begin
            // four bytes further on.
            e.dataLength() = call_c(after(st(FR_OpenResFile, 45), FR_ReadBELongFromImage),
                                    ReadBELongFromImage, kCursor);
            stmt(st(FR_OpenResFile, 46));
            g_resReadCursor = after_name;
            res_unlock(after(st(FR_OpenResFile, 46)), entry);
        }
        stmt(st(FR_OpenResFile, 47));
        res_unlock(after(st(FR_OpenResFile, 47)), type);
        g_resReadCursor = type_cursor;
    }
    stmt(st(FR_OpenResFile, 48));
    // Raised once all entries of this file carry the old value as their index; doing it earlier
    // would number them one too high.
    g_numResFiles += 1;
    stmt(st(FR_OpenResFile, 49));
    r.reserved() = 0;
    res_unlock(after(st(FR_OpenResFile, 49)), node);
    stmt(st(FR_OpenResFile, 50));
    // The nodes hold offsets and copies, no addresses inside the image, so it can go.
    // g_resFileImage and g_resReadCursor have no valid target after this until the next file is
    // loaded.
    res_unlock(after(st(FR_OpenResFile, 50)), image);
    call_pascal(after(st(FR_OpenResFile, 50)), API_GlobalFree, image);
    return ax(int16_t{0});
}

// 1190:F300 OpenResFileStdio
int16_t OpenResFileStdio(uint32_t site, uint32_t name) {
    // Builds the same nodes as OpenResFile without the image: the stream's position takes the
    // place of g_resReadCursor, and each detour is a saved position, a seek and a restore. A
    // change to the layout read in one function has to be made in the other as well.
    FrameGuard f(FR_OpenResFileStdio, site);
    using namespace seg051_1190_resfile_cpp;
    // The type code (handed to AddType) and the two saved stream positions.
    const MemBlock code = f.local_block(-6, kResTypeCodeBytes);
    // Frame addresses, because fgetpos and fsetpos exchange the position through memory. The outer
    // loop owns type_pos; the inner one uses ref_pos for two detours in turn, the name and the
    // length, and the first is restored before the second saves.
    const uint32_t type_pos = f.addr(-10);
    const uint32_t ref_pos = f.addr(-14);
    (void)f.local_block(-14, 8);
    stmt(st(FR_OpenResFileStdio, 1));
    call_c(after(st(FR_OpenResFileStdio, 1), FR_DebugTraceFunction), DebugTraceFunction,
           ds(kTraceOpenResFileStdio));
    stmt(st(FR_OpenResFileStdio, 2));
    const uint32_t stream =
        call_c(after(st(FR_OpenResFileStdio, 2)), rt_fopen, name, ds(kStreamMode));
    stmt(st(FR_OpenResFileStdio, 3));
    // Returns before the list heads or any node are made, so the index is unchanged on failure.
    if (stream == 0) return ax(int16_t{1});
    make_list_heads<FR_OpenResFileStdio, 4>();
    stmt(st(FR_OpenResFileStdio, 9));
    // Leaves the stream at the map's list offsets, so the three words below are read without a
    // seek.
    const uint16_t node = call_c(after(st(FR_OpenResFileStdio, 9), FR_AddRFileFromStream),
                                 AddRFileFromStream, stream);
    stmt(st(FR_OpenResFileStdio, 10));
    const RFile r{res_lock(after(st(FR_OpenResFileStdio, 10)), node)};
    // The caller passes the call site in, so that each read keeps its own trace position.
    auto word = [&](uint32_t at) { return call_c(at, ReadBEWordFromStream, stream); };
    stmt(st(FR_OpenResFileStdio, 11));
    const uint16_t type_list = word(after(st(FR_OpenResFileStdio, 11), FR_ReadBEWordFromStream));
    stmt(st(FR_OpenResFileStdio, 12));
    const uint16_t name_list = word(after(st(FR_OpenResFileStdio, 12), FR_ReadBEWordFromStream));
    stmt(st(FR_OpenResFileStdio, 13));
    const uint16_t types_less_one =
        word(after(st(FR_OpenResFileStdio, 13), FR_ReadBEWordFromStream));
    const int32_t map_offset = static_cast<int32_t>(r.mapOffset().get());
    const int32_t data_area = static_cast<int32_t>(r.dataOffset().get());
    for (uint16_t t = 0; t < u16(types_less_one + 1); ++t) {
        for (int16_t i = 0; i < kResTypeCodeBytes; ++i) {
            stmt(st(FR_OpenResFileStdio, 14));
            code.field<uint8_t>(static_cast<uint32_t>(i)) =
                u8(call_c(after(st(FR_OpenResFileStdio, 14)), rt_fgetc, stream));
        }
        stmt(st(FR_OpenResFileStdio, 15));
        const uint16_t type =
            call_c(after(st(FR_OpenResFileStdio, 15), FR_AddType), AddType, f.addr(-6));
        stmt(st(FR_OpenResFileStdio, 16));
        const uint16_t refs_less_one =
            word(after(st(FR_OpenResFileStdio, 16), FR_ReadBEWordFromStream));
        stmt(st(FR_OpenResFileStdio, 17));
        const uint16_t ref_list = word(after(st(FR_OpenResFileStdio, 17), FR_ReadBEWordFromStream));
        stmt(st(FR_OpenResFileStdio, 18));
        // Saved after both words of the type record have been read, so the restore at the end of
        // the loop lands on the next record's code.
        call_c(after(st(FR_OpenResFileStdio, 18)), rt_fgetpos, stream, type_pos);
        stmt(st(FR_OpenResFileStdio, 19));
        call_c(after(st(FR_OpenResFileStdio, 19)), rt_fseek, stream,
               file_sum(map_offset, type_list, ref_list), kSeekFromStart);
        stmt(st(FR_OpenResFileStdio, 20));
        const uint32_t tp = res_lock(after(st(FR_OpenResFileStdio, 20)), type);
        for (uint16_t k = 0; k < u16(refs_less_one + 1); ++k) {
            stmt(st(FR_OpenResFileStdio, 21));
            const uint16_t entry =
                call_c(after(st(FR_OpenResFileStdio, 21), FR_NewResource), NewResource, tp);
            stmt(st(FR_OpenResFileStdio, 22));
            const ResEntry e{res_lock(after(st(FR_OpenResFileStdio, 22)), entry)};
            stmt(st(FR_OpenResFileStdio, 23));
            e.fileIndex() = g_numResFiles;
            stmt(st(FR_OpenResFileStdio, 24));
            e.id() = word(after(st(FR_OpenResFileStdio, 24), FR_ReadBEWordFromStream));
            stmt(st(FR_OpenResFileStdio, 25));
            const int16_t name_at =
                call_c(after(st(FR_OpenResFileStdio, 25), FR_ReadBEShortFromStream),
                       ReadBEShortFromStream, stream);
            stmt(st(FR_OpenResFileStdio, 26));
            e.attributes() = u8(call_c(after(st(FR_OpenResFileStdio, 26)), rt_fgetc, stream));
            stmt(st(FR_OpenResFileStdio, 27));
            // This zero is needed here: dataOffset itself is the running sum of the loop below.
            e.dataOffset() = 0;
            e.data() = 0;
            e.loaded() = 0;
            // Adds up the three-byte offset from the highest byte down. For 00 12 34 the field
            // goes from 0 to 4608 and then to 4660.
            for (int k3 = 2; k3 >= 0; --k3) {
                stmt(st(FR_OpenResFileStdio, 28));
                const int16_t byte = call_c(after(st(FR_OpenResFileStdio, 28)), rt_fgetc, stream);
                stmt(st(FR_OpenResFileStdio, 29));
                const double power =
                    call_c(after(st(FR_OpenResFileStdio, 29)), rt_pow, g_flt256.get(), double(k3));
                e.dataOffset() =
                    static_cast<uint32_t>(rt___ftol(after(st(FR_OpenResFileStdio, 29)),
                                                    double(e.dataOffset().get()) + power * byte));
            }
            stmt(st(FR_OpenResFileStdio, 30));
            // The value is not used; the read moves the stream over the last four bytes of the
            // reference.
            call_c(after(st(FR_OpenResFileStdio, 30), FR_ReadBELongFromStream),
                   ReadBELongFromStream, stream);
            stmt(st(FR_OpenResFileStdio, 31));
            if (name_at == kNoName) {
                e.name()[0] = 0;
            } else {
                stmt(st(FR_OpenResFileStdio, 32));
                call_c(after(st(FR_OpenResFileStdio, 32)), rt_fgetpos, stream, ref_pos);
                stmt(st(FR_OpenResFileStdio, 33));
                call_c(after(st(FR_OpenResFileStdio, 33)), rt_fseek, stream,
                       file_sum(map_offset, name_list, name_at), kSeekFromStart);
                stmt(st(FR_OpenResFileStdio, 34));
                const uint8_t length =
                    u8(call_c(after(st(FR_OpenResFileStdio, 34)), rt_fgetc, stream));
                const uint8_t kept = length < kResNameKeep ? length : kResNameKeep;
                for (uint8_t i = 0; i < kept; ++i) {
                    stmt(st(FR_OpenResFileStdio, 35));
                    e.name()[i] = u8(call_c(after(st(FR_OpenResFileStdio, 35)), rt_fgetc, stream));
                }
                stmt(st(FR_OpenResFileStdio, 36));
                e.name()[kept] = 0;
                stmt(st(FR_OpenResFileStdio, 37));
                // Back to the end of the reference, whatever the length of the name. The position
                // is saved again below for the visit to the data area.
                call_c(after(st(FR_OpenResFileStdio, 37)), rt_fsetpos, stream, ref_pos);
            }
            stmt(st(FR_OpenResFileStdio, 38));
            call_c(after(st(FR_OpenResFileStdio, 38)), rt_fgetpos, stream, ref_pos);
            stmt(st(FR_OpenResFileStdio, 39));
            call_c(after(st(FR_OpenResFileStdio, 39)), rt_fseek, stream,
                   file_sum(data_area, static_cast<int32_t>(e.dataOffset().get())), kSeekFromStart);
            stmt(st(FR_OpenResFileStdio, 40));
            e.dataLength() = call_c(after(st(FR_OpenResFileStdio, 40), FR_ReadBELongFromStream),
                                    ReadBELongFromStream, stream);
            stmt(st(FR_OpenResFileStdio, 41));
            // Without this the next reference would be read from the data area, just behind the
            // length.
            call_c(after(st(FR_OpenResFileStdio, 41)), rt_fsetpos, stream, ref_pos);
            res_unlock(after(st(FR_OpenResFileStdio, 41)), entry);
        }
        stmt(st(FR_OpenResFileStdio, 42));
        res_unlock(after(st(FR_OpenResFileStdio, 42)), type);
        call_c(after(st(FR_OpenResFileStdio, 42)), rt_fsetpos, stream, type_pos);
    }
    stmt(st(FR_OpenResFileStdio, 43));
    g_numResFiles += 1;
    stmt(st(FR_OpenResFileStdio, 44));
    // The stream is closed first, then the file is opened again with _lopen, so the node ends up
    // with the same kind of handle as on the image path and not with a stdio stream.
    call_c(after(st(FR_OpenResFileStdio, 44)), rt_fclose, stream);
    stmt(st(FR_OpenResFileStdio, 45));
    r.handle() = u16(call_pascal(after(st(FR_OpenResFileStdio, 45)), API__lopen, name, kOfRead));
    stmt(st(FR_OpenResFileStdio, 46));
    r.reserved() = 0;
    res_unlock(after(st(FR_OpenResFileStdio, 46)), node);
    return ax(int16_t{0});
}
