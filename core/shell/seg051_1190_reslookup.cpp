// Resource lookup, loading and release over the index that the resource
// files' reader builds: a request walks a type's entries (the file indexed
// last first), reads the entry's data from its still-open file into a fresh
// global block and records that block in the entry until it is released.
#include "core/gen/seg/shell/seg020_1098.h"
#include "core/gen/seg/shell/seg043_1150.h"
#include "core/gen/seg/shell/seg051_1190.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "core/res_index.h"
#include "core/xlat.h"
#include "rt/rt_int_conv.h"

using namespace gv;

namespace seg051_1190_reslookup_cpp {

// The length word in front of a resource's data.
constexpr int32_t kLengthWordBytes = 4;

// Trace names and the out-of-memory note of the game's data segment.
constexpr uint16_t kTraceDisposeResourceMgr = 0x3D4E;
constexpr uint16_t kTraceRestoMem = 0x3D70;
constexpr uint16_t kNoteNoMemory = 0x3D88;
constexpr uint16_t kTraceZapRes = 0x3DAB;

}  // namespace seg051_1190_reslookup_cpp

// 1190:F1C0 FindResType
uint16_t FindResType(uint32_t site, uint32_t type) {
    // Walks the type list from the node after the head and returns the handle of the first node
    // whose code equals type, or 0. The handle comes back unlocked, so the caller has to lock it
    // again to read the node.
    auto [f, S] = open_frame<FR_FindResType>(site);
    using namespace seg051_1190_reslookup_cpp;
    S(1);
    const uint16_t head = g_hResTypeListHead;
    // Without a type list there is nothing to lock, so the lookup ends before the head is touched.
    if (head == 0) return ax(uint16_t{0});
    S(2);
    uint16_t node = ResType{res_lock(head)}.next();
    res_unlock(head);
    while (node != 0) {
        S(3);
        const uint32_t p = res_lock(node);
        S(4);
        const uint8_t equal = call<ResTypeCodesEqual>(type, p);
        S(5);
        // The successor is read before the unlock because p is only used while the node is held.
        const uint16_t next = ResType{p}.next();
        res_unlock(node);
        if (equal != 0) return ax(node);
        node = next;
    }
    S(6);
    return ax(uint16_t{0});
}

// 1190:F140 EqualResName
uint8_t EqualResName(uint32_t site, uint32_t a, uint32_t b) {
    // Compares two names without regard to case. The first characters are only tested for being
    // non-empty; the comparison proper starts at index 1.
    auto [f, S] = open_frame<FR_EqualResName>(site);
    using namespace seg051_1190_reslookup_cpp;
    S(1);
    // A null name matches nothing, not even another null.
    if (a == 0 || b == 0) return al(uint8_t{0});
    // The game compared from the second character on, so an empty name was
    // read past its terminator; an empty name matches nothing instead.
    S(2);
    if (mem_rd8(a) == 0 || mem_rd8(b) == 0) return al(uint8_t{0});
    // Names that agree up to index kResNameKeep count as equal, whatever follows.
    for (int16_t i = 1; i <= kResNameKeep; ++i) {
        S(3);
        const uint8_t ca = mem_rd8(fp_add(a, i));
        const uint8_t cb = mem_rd8(fp_add(b, i));
        // Both names end together, so they are equal. If just one ends, its 0 differs from the
        // other's character below: "door" against "doors" stops at index 4 and nothing past the
        // shorter name is read.
        if (ca == 0 && cb == 0) return al(uint8_t{1});
        S(4);
        const int16_t ua = call<rt_toupper>(int16_t{ca});
        const int16_t ub = call<rt_toupper>(int16_t{cb});
        if (ua != ub) return al(uint8_t{0});
    }
    S(5);
    return al(uint8_t{1});
}

// 1190:F240 GetRFileByIndex
uint16_t GetRFileByIndex(uint32_t site, int16_t index) {
    auto [f, S] = open_frame<FR_GetRFileByIndex>(site);
    using namespace seg051_1190_reslookup_cpp;
    S(1);
    const uint16_t head = g_hResFileListHead;
    uint16_t node = RFile{res_lock(head)}.next();
    res_unlock(head);
    S(2);
    // Only the low byte of index counts, so 257 is treated as 1. An index at or above
    // g_numResFiles gives 0.
    if (u8(index) >= g_numResFiles) return ax(uint16_t{0});
    // Takes index + 1 steps from the node after the head: index 0 gives the second node after the
    // head, index 2 the fourth.
    for (int16_t step = 0; step <= u8(index); ++step) {
        S(3);
        const uint16_t next = RFile{res_lock(node)}.next();
        res_unlock(node);
        node = next;
    }
    S(4);
    return ax(node);
}

// 1190:F500 RestoMem
uint16_t RestoMem(uint32_t site, uint16_t entry) {
    auto [f, S] = open_frame<FR_RestoMem>(site);
    using namespace seg051_1190_reslookup_cpp;
    S(1);
    call<DebugTraceFunction>(ds(kTraceRestoMem));
    S(2);
    const ResEntry e{res_lock(entry)};
    S(3);
    const uint16_t file = call<GetRFileByIndex>(int16_t{e.fileIndex().get()});
    S(4);
    const RFile r{res_lock(file)};
    S(5);
    // A fresh block replaces the recorded handle without freeing an earlier one. When an entry is
    // loaded twice, the first handle is no longer found through the index, and ReleaseResource
    // frees it by its fallback branch.
    e.data() = res_alloc(e.dataLength());
    S(6);
    if (e.data() == 0) {
        S(7);
        call<ShowErrorMessage>(ds(kNoteNoMemory), uint32_t{e.id().get()});
        // The game went on and read the data into the block it could not
        // allocate (a null pointer); the request gives no block instead.
        S(8);
        res_unlock(file);
        res_unlock(entry);
        return ax(uint16_t{0});
    }
    S(9);
    const uint32_t block = res_lock(e.data());
    S(10);
    const int16_t hf = i16(r.handle().get());
    // The file's data offset is the base for the entry's own offset, and the length word is
    // skipped. With a base of 256 and an entry offset of 100, reading starts at 360.
    pascal<API__llseek>(hf,
                        static_cast<int32_t>(r.dataOffset() + e.dataOffset() + kLengthWordBytes),
                        kSeekFromStart);
    S(11);
    pascal<API__hread>(hf, block, static_cast<int32_t>(e.dataLength().get()));
    S(12);
    e.loaded() = 1;
    S(13);
    // The handle is copied while the entry is still locked, and the block is unlocked before
    // returning, so the caller receives a handle to lock, not a pointer.
    const uint16_t data = e.data();
    res_unlock(data);
    res_unlock(file);
    res_unlock(entry);
    return ax(data);
}

namespace seg051_1190_reslookup_cpp {

// GetResource and GetNamedResource: the first of the type's count entries
// after its head entry that the test accepts, loaded; 0 when none does.
template <const FrameRecord &Fr, typename Match>
uint16_t load_first(uint32_t type, Match match) {
    constexpr Marks<Fr> S{};
    S(1);
    const uint16_t t = call<FindResType>(type);
    if (t == 0) return 0;
    S(2);
    const ResType tp{res_lock(t)};
    // The list handle and count are copied out so that the type node need not stay locked during
    // the walk.
    const uint16_t head = tp.entries();
    const uint16_t count = tp.count();
    res_unlock(t);
    S(3);
    uint16_t entry = ResEntry{res_lock(head)}.next();
    res_unlock(head);
    // The count bounds the walk, not a zero link; a count of 0 returns 0 without locking any entry
    // after the head.
    for (uint16_t i = 0; i < count; ++i) {
        S(4);
        const ResEntry e{res_lock(entry)};
        S(5);
        // The test reads fields of the entry, the name even by address, so it must run before the
        // unlock.
        const bool found = match(e);
        S(6);
        const uint16_t next = e.next();
        res_unlock(entry);
        if (found) {
            S(7);
            return call<RestoMem>(entry);
        }
        entry = next;
    }
    S(8);
    return 0;
}

}  // namespace seg051_1190_reslookup_cpp

// 1190:0AEA GetResource
uint16_t GetResource(uint32_t site, uint32_t type, int16_t id) {
    FrameGuard f(FR_GetResource, site);
    using namespace seg051_1190_reslookup_cpp;
    // The id is compared as an unsigned word, so -1 finds the entry with id 65535.
    return ax(
        load_first<FR_GetResource>(type, [id](const ResEntry &e) { return e.id() == u16(id); }));
}

// 1190:F200 GetNamedResource
uint16_t GetNamedResource(uint32_t site, uint32_t type, uint32_t name) {
    FrameGuard f(FR_GetNamedResource, site);
    using namespace seg051_1190_reslookup_cpp;
    return ax(load_first<FR_GetNamedResource>(
        type, [name](const ResEntry &e) { return call<EqualResName>(name, e.name().addr) != 0; }));
}

// 1190:F0C0 ClearResEntryData
void ClearResEntryData(uint32_t site, uint16_t entry) {
    auto [f, S] = open_frame<FR_ClearResEntryData>(site);
    using namespace seg051_1190_reslookup_cpp;
    S(1);
    const ResEntry e{res_lock(entry)};
    S(2);
    // Only resets the record. The block has to be freed beforehand, since its handle is lost here;
    // ZapRes keeps that order.
    e.loaded() = 0;
    S(3);
    e.data() = 0;
    res_unlock(entry);
}

// 1190:F540 ZapRes
void ZapRes(uint32_t site, uint16_t entry) {
    auto [f, S] = open_frame<FR_ZapRes>(site);
    using namespace seg051_1190_reslookup_cpp;
    S(1);
    call<DebugTraceFunction>(ds(kTraceZapRes));
    S(2);
    const uint16_t data = ResEntry{res_lock(entry)}.data();
    res_unlock(entry);
    S(3);
    // An entry that is not loaded holds 0 and has nothing to free. ReleaseResource can bring one
    // here, because a handle of 0 matches the first entry whose data is 0.
    if (data != 0) pascal<API_GlobalFree>(data);
    S(4);
    call<ClearResEntryData>(entry);
}

// 1190:F180 FindResEntryByDataHandle
uint16_t FindResEntryByDataHandle(uint32_t site, uint16_t handle) {
    auto [f, S] = open_frame<FR_FindResEntryByDataHandle>(site);
    using namespace seg051_1190_reslookup_cpp;
    S(1);
    const uint16_t head = g_hResTypeListHead;
    uint16_t node = ResType{res_lock(head)}.next();
    res_unlock(head);
    // At most g_numResTypes + 1 nodes are visited, fewer if the list ends first: a count of 3
    // allows four.
    const int32_t types = int32_t{g_numResTypes.get()} + 1;
    for (int32_t t = 0; t < types && node != 0; ++t) {
        S(2);
        const ResType tp{res_lock(node)};
        const uint16_t first = tp.entries();
        const uint16_t count = tp.count();
        const uint16_t next_type = tp.next();
        res_unlock(node);
        S(3);
        // A type without an entry list is passed over, and the walk goes on to the next type.
        if (first != 0) {
            uint16_t entry = ResEntry{res_lock(first)}.next();
            res_unlock(first);
            for (uint16_t i = 0; i < count; ++i) {
                S(4);
                const ResEntry e{res_lock(entry)};
                const uint16_t data = e.data();
                const uint16_t next = e.next();
                res_unlock(entry);
                S(5);
                if (data == handle) return ax(entry);
                entry = next;
            }
        }
        node = next_type;
    }
    S(6);
    return ax(uint16_t{0});
}

// 1190:09ED ReleaseResource
void ReleaseResource(uint32_t site, uint16_t handle) {
    auto [f, S] = open_frame<FR_ReleaseResource>(site);
    using namespace seg051_1190_reslookup_cpp;
    S(1);
    const uint16_t entry = call<FindResEntryByDataHandle>(handle);
    S(2);
    if (entry != 0) {
        S(3);
        call<ZapRes>(entry);
    } else if (handle != 0) {
        // No entry records this handle, for example after a later load of the same entry replaced
        // it, so the block is freed directly.
        S(4);
        pascal<API_GlobalFree>(handle);
    }
}

// 1190:F100 DisposeResourceMgr
void DisposeResourceMgr(uint32_t site) {
    auto [f, S] = open_frame<FR_DisposeResourceMgr>(site);
    using namespace seg051_1190_reslookup_cpp;
    S(1);
    call<DebugTraceFunction>(ds(kTraceDisposeResourceMgr));
    S(2);
    // Unlike the lookups, disposal starts at the head itself, so the head nodes are freed too.
    uint16_t node = g_hResFileListHead;
    while (node != 0) {
        S(3);
        const RFile r{res_lock(node)};
        // The link must be copied before the node is freed, as it lives inside that block.
        const uint16_t next = r.next();
        S(4);
        if (r.handle() != 0) {
            pascal<API__lclose>(i16(r.handle().get()));
        }
        S(5);
        res_unlock(node);
        pascal<API_GlobalFree>(node);
        node = next;
    }
    S(6);
    node = g_hResTypeListHead;
    while (node != 0) {
        S(7);
        const ResType t{res_lock(node)};
        const uint16_t next = t.next();
        uint16_t entry = t.entries();
        // Frees the entry nodes, head entry included, but not the data blocks they record. Those
        // are left to ReleaseResource, which walks these lists and so has to run earlier.
        while (entry != 0) {
            S(8);
            const uint16_t next_entry = ResEntry{res_lock(entry)}.next();
            res_unlock(entry);
            pascal<API_GlobalFree>(entry);
            entry = next_entry;
        }
        S(9);
        // The type node stays locked while its entries go; it is unlocked first because GlobalFree
        // does not free a locked block.
        res_unlock(node);
        pascal<API_GlobalFree>(node);
        node = next;
    }
}
