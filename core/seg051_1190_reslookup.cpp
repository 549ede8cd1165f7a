// Resource lookup, loading and release over the index that the resource
// files' reader builds: a request walks a type's entries (the file indexed
// last first), reads the entry's data from its still-open file into a fresh
// global block and records that block in the entry until it is released.
#include "core/gen/seg/seg020_1098.h"
#include "core/gen/seg/seg043_1150.h"
#include "core/gen/seg/seg051_1190.h"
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
    FrameGuard f(FR_FindResType, site);
    using namespace seg051_1190_reslookup_cpp;
    stmt(st(FR_FindResType, 1));
    // A zero head means that no type list exists, so the search ends before anything is locked.
    const uint16_t head = g_hResTypeListHead;
    if (head == 0) return ax(uint16_t{0});
    stmt(st(FR_FindResType, 2));
    // The first node only anchors the list. Its link is followed, but its type code is never
    // compared.
    uint16_t node = ResType{res_lock(after(st(FR_FindResType, 2)), head)}.next();
    res_unlock(after(st(FR_FindResType, 2)), head);
    while (node != 0) {
        stmt(st(FR_FindResType, 3));
        const uint32_t p = res_lock(after(st(FR_FindResType, 3)), node);
        stmt(st(FR_FindResType, 4));
        const uint8_t equal =
            call_c(after(st(FR_FindResType, 4), FR_ResTypeCodesEqual), ResTypeCodesEqual, type, p);
        stmt(st(FR_FindResType, 5));
        // The link has to be read while the node is still locked, because p refers to the locked
        // block. The unlock then comes before the result test, so a match and a mismatch both
        // leave the node unlocked.
        const uint16_t next = ResType{p}.next();
        res_unlock(after(st(FR_FindResType, 5)), node);
        // The caller gets a handle with no lock held on it and must lock it again to read the
        // type's fields, as load_first does.
        if (equal != 0) return ax(node);
        node = next;
    }
    stmt(st(FR_FindResType, 6));
    return ax(uint16_t{0});
}

// 1190:F140 EqualResName
uint8_t EqualResName(uint32_t site, uint32_t a, uint32_t b) {
    FrameGuard f(FR_EqualResName, site);
    using namespace seg051_1190_reslookup_cpp;
    stmt(st(FR_EqualResName, 1));
    // A null pointer matches nothing, not even another null pointer.
    if (a == 0 || b == 0) return al(uint8_t{0});
    // The game compared from the second character on, so an empty name was
    // read past its terminator; an empty name matches nothing instead.
    stmt(st(FR_EqualResName, 2));
    if (mem_rd8(a) == 0 || mem_rd8(b) == 0) return al(uint8_t{0});
    // Index 0 counts only in the empty test above. For "Abc" and "xBC" the loop sees b/B, then
    // c/C, then two terminators, and returns 1.
    for (int16_t i = 1; i <= kResNameKeep; ++i) {
        stmt(st(FR_EqualResName, 3));
        const uint8_t ca = mem_rd8(fp_add(a, i));
        const uint8_t cb = mem_rd8(fp_add(b, i));
        // Both names must end at the same index. If just one ends, its 0 is compared with a
        // character of the other and the test below rejects the pair.
        if (ca == 0 && cb == 0) return al(uint8_t{1});
        stmt(st(FR_EqualResName, 4));
        // The bytes are widened as unsigned, so a character from 0x80 up reaches rt_toupper as 128
        // to 255 and not as a negative number.
        const int16_t ua = call_c(after(st(FR_EqualResName, 4)), rt_toupper, int16_t{ca});
        const int16_t ub = call_c(after(st(FR_EqualResName, 4)), rt_toupper, int16_t{cb});
        if (ua != ub) return al(uint8_t{0});
    }
    // Reached when indexes 1 to kResNameKeep all agree without a common end. Whatever follows in
    // longer names is not looked at, so they count as equal.
    stmt(st(FR_EqualResName, 5));
    return al(uint8_t{1});
}

// 1190:F240 GetRFileByIndex
uint16_t GetRFileByIndex(uint32_t site, int16_t index) {
    FrameGuard f(FR_GetRFileByIndex, site);
    using namespace seg051_1190_reslookup_cpp;
    stmt(st(FR_GetRFileByIndex, 1));
    const uint16_t head = g_hResFileListHead;
    // The list head is locked before the index is checked, so the file list must exist even for a
    // call that ends in 0.
    uint16_t node = RFile{res_lock(after(st(FR_GetRFileByIndex, 1)), head)}.next();
    res_unlock(after(st(FR_GetRFileByIndex, 1)), head);
    stmt(st(FR_GetRFileByIndex, 2));
    // Only the low byte of the index counts: 256 is taken as 0 and -1 as 255. With no files in the
    // index, each request is refused here.
    if (u8(index) >= g_numResFiles) return ax(uint16_t{0});
    for (int16_t step = 0; step <= u8(index); ++step) {
        stmt(st(FR_GetRFileByIndex, 3));
        const uint16_t next = RFile{res_lock(after(st(FR_GetRFileByIndex, 3)), node)}.next();
        res_unlock(after(st(FR_GetRFileByIndex, 3)), node);
        node = next;
    }
    stmt(st(FR_GetRFileByIndex, 4));
    return ax(node);
}

// 1190:F500 RestoMem
uint16_t RestoMem(uint32_t site, uint16_t entry) {
    FrameGuard f(FR_RestoMem, site);
    using namespace seg051_1190_reslookup_cpp;
    stmt(st(FR_RestoMem, 1));
    call_c(after(st(FR_RestoMem, 1), FR_DebugTraceFunction), DebugTraceFunction,
           ds(kTraceRestoMem));
    stmt(st(FR_RestoMem, 2));
    // The entry and its file record stay locked until the end, since their fields are read and
    // written through e and r all the way down. Each way out must therefore undo both locks.
    const ResEntry e{res_lock(after(st(FR_RestoMem, 2)), entry)};
    stmt(st(FR_RestoMem, 3));
    const uint16_t file = call_c(after(st(FR_RestoMem, 3), FR_GetRFileByIndex), GetRFileByIndex,
                                 int16_t{e.fileIndex().get()});
    stmt(st(FR_RestoMem, 4));
    const RFile r{res_lock(after(st(FR_RestoMem, 4)), file)};
    stmt(st(FR_RestoMem, 5));
    // The new handle goes straight into the entry and replaces one from an earlier request. Two
    // requests for the same entry thus give two separate blocks, and only the later one can be
    // traced back to the entry; ReleaseResource frees the earlier one by its bare handle.
    e.data() = res_alloc(after(st(FR_RestoMem, 5)), e.dataLength());
    stmt(st(FR_RestoMem, 6));
    if (e.data() == 0) {
        stmt(st(FR_RestoMem, 7));
        call_c(after(st(FR_RestoMem, 7), FR_ShowErrorMessage), ShowErrorMessage, ds(kNoteNoMemory),
               uint32_t{e.id().get()});
        // The game went on and read the data into the block it could not
        // allocate (a null pointer); the request gives no block instead.
        stmt(st(FR_RestoMem, 8));
        // On this path the entry is left with data 0 and its loaded flag as it was. The caller
        // sees the same 0 as for a resource that was not found.
        res_unlock(after(st(FR_RestoMem, 8)), file);
        res_unlock(after(st(FR_RestoMem, 8)), entry);
        return ax(uint16_t{0});
    }
    stmt(st(FR_RestoMem, 9));
    const uint32_t block = res_lock(after(st(FR_RestoMem, 9)), e.data());
    stmt(st(FR_RestoMem, 10));
    const int16_t hf = i16(r.handle().get());
    // The handle is shared by the entries of one file, so its position may be anywhere and is set
    // from the start of the file each time. With the file's data area at 256 and the entry at 100
    // within it, the read starts at 256 + 100 + 4 = 360, just behind the length word.
    call_pascal(after(st(FR_RestoMem, 10)), API__llseek, hf,
                static_cast<int32_t>(r.dataOffset() + e.dataOffset() + kLengthWordBytes),
                kSeekFromStart);
    stmt(st(FR_RestoMem, 11));
    call_pascal(after(st(FR_RestoMem, 11)), API__hread, hf, block,
                static_cast<int32_t>(e.dataLength().get()));
    stmt(st(FR_RestoMem, 12));
    e.loaded() = 1;
    stmt(st(FR_RestoMem, 13));
    // The handle is copied out before the entry is unlocked, as e must not be used after that. The
    // block is returned unlocked, and the caller locks it to reach the data.
    const uint16_t data = e.data();
    res_unlock(after(st(FR_RestoMem, 13)), data);
    res_unlock(after(st(FR_RestoMem, 13)), file);
    res_unlock(after(st(FR_RestoMem, 13)), entry);
    return ax(data);
}

namespace seg051_1190_reslookup_cpp {

// GetResource and GetNamedResource: the first of the type's count entries
// after its head entry that the test accepts, loaded; 0 when none does.
template <const FrameRecord &Fr, typename Match>
uint16_t load_first(uint32_t type, Match match) {
    // Fr supplies the frame record, so both callers run the same steps 1 to 8, each under its own
    // name.
    stmt(st(Fr, 1));
    const uint16_t t = call_c(after(st(Fr, 1), FR_FindResType), FindResType, type);
    if (t == 0) return 0;
    stmt(st(Fr, 2));
    const ResType tp{res_lock(after(st(Fr, 2)), t)};
    // The fields are copied out so that the type node need not stay locked during the walk.
    const uint16_t head = tp.entries();
    const uint16_t count = tp.count();
    res_unlock(after(st(Fr, 2)), t);
    stmt(st(Fr, 3));
    // The head entry is read before count is looked at, so a type needs one even when it holds no
    // resources. The walk is bounded by count and not by a zero link, so count must agree with the
    // chain: with count 2 and head, A, B, the test sees A and B.
    uint16_t entry = ResEntry{res_lock(after(st(Fr, 3)), head)}.next();
    res_unlock(after(st(Fr, 3)), head);
    for (uint16_t i = 0; i < count; ++i) {
        stmt(st(Fr, 4));
        const ResEntry e{res_lock(after(st(Fr, 4)), entry)};
        stmt(st(Fr, 5));
        // The test runs while the entry is locked, because it reads the entry's fields through e.
        const bool found = match(e);
        stmt(st(Fr, 6));
        const uint16_t next = e.next();
        res_unlock(after(st(Fr, 6)), entry);
        if (found) {
            stmt(st(Fr, 7));
            // RestoMem takes its own lock on the entry. The first match settles the request: if
            // its load fails, the result is 0 and no later entry with the same id or name is
            // tried.
            return call_c(after(st(Fr, 7), FR_RestoMem), RestoMem, entry);
        }
        entry = next;
    }
    stmt(st(Fr, 8));
    return 0;
}

}  // namespace seg051_1190_reslookup_cpp

// 1190:0AEA GetResource
uint16_t GetResource(uint32_t site, uint32_t type, int16_t id) {
    FrameGuard f(FR_GetResource, site);
    using namespace seg051_1190_reslookup_cpp;
    // The id is compared as an unsigned 16-bit value, so a request for -1 finds the entry stored
    // with 0xFFFF.
    return ax(
        load_first<FR_GetResource>(type, [id](const ResEntry &e) { return e.id() == u16(id); }));
}

// 1190:F200 GetNamedResource
uint16_t GetNamedResource(uint32_t site, uint32_t type, uint32_t name) {
    FrameGuard f(FR_GetNamedResource, site);
    using namespace seg051_1190_reslookup_cpp;
    // The call is placed under step 5, the step load_first sets just before it runs the test. A
    // null or empty name is refused by EqualResName for each entry, so the request ends in 0.
    return ax(load_first<FR_GetNamedResource>(type, [name](const ResEntry &e) {
        return call_c(after(st(FR_GetNamedResource, 5), FR_EqualResName), EqualResName, name,
                      e.name().addr) != 0;
    }));
}

// 1190:F0C0 ClearResEntryData
void ClearResEntryData(uint32_t site, uint16_t entry) {
    FrameGuard f(FR_ClearResEntryData, site);
    using namespace seg051_1190_reslookup_cpp;
    stmt(st(FR_ClearResEntryData, 1));
    const ResEntry e{res_lock(after(st(FR_ClearResEntryData, 1)), entry)};
    stmt(st(FR_ClearResEntryData, 2));
    // This only makes the entry forget its block; nothing is freed. A caller that still has to
    // free the block must read the handle first, as ZapRes does.
    e.loaded() = 0;
    stmt(st(FR_ClearResEntryData, 3));
    e.data() = 0;
    res_unlock(after(st(FR_ClearResEntryData, 3)), entry);
}

// 1190:F540 ZapRes
void ZapRes(uint32_t site, uint16_t entry) {
    FrameGuard f(FR_ZapRes, site);
    using namespace seg051_1190_reslookup_cpp;
    stmt(st(FR_ZapRes, 1));
    call_c(after(st(FR_ZapRes, 1), FR_DebugTraceFunction), DebugTraceFunction, ds(kTraceZapRes));
    stmt(st(FR_ZapRes, 2));
    // The handle is saved here because the clearing at the end wipes it from the entry.
    const uint16_t data = ResEntry{res_lock(after(st(FR_ZapRes, 2)), entry)}.data();
    res_unlock(after(st(FR_ZapRes, 2)), entry);
    stmt(st(FR_ZapRes, 3));
    // An entry without a block skips the free but is still cleared below.
    if (data != 0) call_pascal(after(st(FR_ZapRes, 3)), API_GlobalFree, data);
    stmt(st(FR_ZapRes, 4));
    // A freed handle must not stay in the entry. Windows may give the same value to a later block,
    // and FindResEntryByDataHandle would then link that block to this entry.
    call_c(after(st(FR_ZapRes, 4), FR_ClearResEntryData), ClearResEntryData, entry);
}

// 1190:F180 FindResEntryByDataHandle
uint16_t FindResEntryByDataHandle(uint32_t site, uint16_t handle) {
    FrameGuard f(FR_FindResEntryByDataHandle, site);
    using namespace seg051_1190_reslookup_cpp;
    stmt(st(FR_FindResEntryByDataHandle, 1));
    const uint16_t head = g_hResTypeListHead;
    uint16_t node = ResType{res_lock(after(st(FR_FindResEntryByDataHandle, 1)), head)}.next();
    res_unlock(after(st(FR_FindResEntryByDataHandle, 1)), head);
    // The sum is made in 32 bits so that adding 1 cannot wrap a 16-bit count. A count of 3 allows
    // up to four nodes after the head, and a zero link ends the walk sooner.
    const int32_t types = int32_t{g_numResTypes.get()} + 1;
    for (int32_t t = 0; t < types && node != 0; ++t) {
        stmt(st(FR_FindResEntryByDataHandle, 2));
        const ResType tp{res_lock(after(st(FR_FindResEntryByDataHandle, 2)), node)};
        const uint16_t first = tp.entries();
        const uint16_t count = tp.count();
        const uint16_t next_type = tp.next();
        res_unlock(after(st(FR_FindResEntryByDataHandle, 2)), node);
        stmt(st(FR_FindResEntryByDataHandle, 3));
        // A type with no entry list is passed over, and the search goes on with the next type.
        if (first != 0) {
            uint16_t entry =
                ResEntry{res_lock(after(st(FR_FindResEntryByDataHandle, 3)), first)}.next();
            res_unlock(after(st(FR_FindResEntryByDataHandle, 3)), first);
            for (uint16_t i = 0; i < count; ++i) {
                stmt(st(FR_FindResEntryByDataHandle, 4));
                const ResEntry e{res_lock(after(st(FR_FindResEntryByDataHandle, 4)), entry)};
                const uint16_t data = e.data();
                const uint16_t next = e.next();
                res_unlock(after(st(FR_FindResEntryByDataHandle, 4)), entry);
                stmt(st(FR_FindResEntryByDataHandle, 5));
                // Entries that hold no block have data 0, so a handle of 0 matches the first of
                // these and not "none".
                if (data == handle) return ax(entry);
                entry = next;
            }
        }
        node = next_type;
    }
    stmt(st(FR_FindResEntryByDataHandle, 6));
    return ax(uint16_t{0});
}

// 1190:09ED ReleaseResource
void ReleaseResource(uint32_t site, uint16_t handle) {
    FrameGuard f(FR_ReleaseResource, site);
    using namespace seg051_1190_reslookup_cpp;
    stmt(st(FR_ReleaseResource, 1));
    const uint16_t entry = call_c(after(st(FR_ReleaseResource, 1), FR_FindResEntryByDataHandle),
                                  FindResEntryByDataHandle, handle);
    stmt(st(FR_ReleaseResource, 2));
    // Handle 0 frees nothing on either path: if it matches an unloaded entry, ZapRes finds data 0
    // and merely clears it, and if it matches none, the test below stops it.
    if (entry != 0) {
        stmt(st(FR_ReleaseResource, 3));
        call_c(after(st(FR_ReleaseResource, 3), FR_ZapRes), ZapRes, entry);
    } else if (handle != 0) {
        // No entry records this block, for instance because a later request for the same resource
        // replaced its handle, so there is no entry to clear and the block is freed directly.
        stmt(st(FR_ReleaseResource, 4));
        call_pascal(after(st(FR_ReleaseResource, 4)), API_GlobalFree, handle);
    }
}

// 1190:F100 DisposeResourceMgr
void DisposeResourceMgr(uint32_t site) {
    FrameGuard f(FR_DisposeResourceMgr, site);
    using namespace seg051_1190_reslookup_cpp;
    stmt(st(FR_DisposeResourceMgr, 1));
    call_c(after(st(FR_DisposeResourceMgr, 1), FR_DebugTraceFunction), DebugTraceFunction,
           ds(kTraceDisposeResourceMgr));
    stmt(st(FR_DisposeResourceMgr, 2));
    // Unlike the lookups, this walk starts at the head itself, so the head record is freed with
    // the rest.
    uint16_t node = g_hResFileListHead;
    while (node != 0) {
        stmt(st(FR_DisposeResourceMgr, 3));
        const RFile r{res_lock(after(st(FR_DisposeResourceMgr, 3)), node)};
        // The link must be taken before the record is freed; afterwards the rest of the list could
        // not be reached.
        const uint16_t next = r.next();
        stmt(st(FR_DisposeResourceMgr, 4));
        // A record with handle 0 has no file to close. The others were kept open because RestoMem
        // reads through them, so no resource can be loaded once this loop has run.
        if (r.handle() != 0) {
            call_pascal(after(st(FR_DisposeResourceMgr, 4)), API__lclose, i16(r.handle().get()));
        }
        stmt(st(FR_DisposeResourceMgr, 5));
        // GlobalFree does not release a block that is still locked, so the unlock has to come
        // first.
        res_unlock(after(st(FR_DisposeResourceMgr, 5)), node);
        call_pascal(after(st(FR_DisposeResourceMgr, 5)), API_GlobalFree, node);
        node = next;
    }
    stmt(st(FR_DisposeResourceMgr, 6));
    node = g_hResTypeListHead;
    while (node != 0) {
        stmt(st(FR_DisposeResourceMgr, 7));
        const ResType t{res_lock(after(st(FR_DisposeResourceMgr, 7)), node)};
        const uint16_t next = t.next();
        // Entries are freed before their type node, since the node holds the only link to them
        // used here. This chain too is walked from its head entry and ends at a zero link, not by
        // count.
        uint16_t entry = t.entries();
        while (entry != 0) {
            stmt(st(FR_DisposeResourceMgr, 8));
            const uint16_t next_entry =
                ResEntry{res_lock(after(st(FR_DisposeResourceMgr, 8)), entry)}.next();
            res_unlock(after(st(FR_DisposeResourceMgr, 8)), entry);
            call_pascal(after(st(FR_DisposeResourceMgr, 8)), API_GlobalFree, entry);
            entry = next_entry;
        }
        stmt(st(FR_DisposeResourceMgr, 9));
        res_unlock(after(st(FR_DisposeResourceMgr, 9)), node);
        call_pascal(after(st(FR_DisposeResourceMgr, 9)), API_GlobalFree, node);
        node = next;
    }
}
