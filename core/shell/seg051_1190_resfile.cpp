// The resource files and their index: the five ZanData files are read once at
// start-up, each into a whole-file image (or through a stdio stream when
// memory is short), and an index of file, type and entry nodes in the global
// heap is built over them. The files are big-endian (the Macintosh
// resource-fork layout); the readers weigh the bytes with the game's own
// multiplier table and real base, so those data decide what every read gives.
#include "core/gen/seg/shell/seg043_1150.h"
#include "core/gen/seg/shell/seg051_1190.h"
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
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b) +
                                static_cast<uint32_t>(c));
}

// The multiplier of the k-th byte from the end (0 the last byte).
uint32_t weight(int k) {
    return g_powersOf256[k];
}

}  // namespace seg051_1190_resfile_cpp

// 1190:F4C0 ResTypeCodesEqual
uint8_t ResTypeCodesEqual(uint32_t site, uint32_t a, uint32_t b) {
    auto [f, S] = open_frame<FR_ResTypeCodesEqual>(site);
    using namespace seg051_1190_resfile_cpp;
    for (int16_t i = 0; i < kResTypeCodeBytes; ++i) {
        S(1);
        if (mem_rd8(fp_add(a, i)) != mem_rd8(fp_add(b, i))) return al(uint8_t{0});
    }
    S(2);
    return al(uint8_t{1});
}

// ---- The big-endian readers ----------------------------------------------

// 1190:F340 ReadBELongFromImage
uint32_t ReadBELongFromImage(uint32_t site, uint32_t cursor) {
    auto [f, S] = open_frame<FR_ReadBELongFromImage>(site);
    using namespace seg051_1190_resfile_cpp;
    S(1);
    const uint32_t p = mem_rd32(cursor);
    S(2);
    const uint32_t v = hp_rd8(p, 0) * weight(3) + hp_rd8(p, 1) * weight(2) +
                       hp_rd8(p, 2) * weight(1) + hp_rd8(p, 3) * weight(0);
    S(3);
    mem_wr32(cursor, hp_add(p, 4));
    return dxax(v);
}

// 1190:F440 ReadBEWordFromImage
uint16_t ReadBEWordFromImage(uint32_t site, uint32_t cursor) {
    auto [f, S] = open_frame<FR_ReadBEWordFromImage>(site);
    using namespace seg051_1190_resfile_cpp;
    S(1);
    const uint32_t p = mem_rd32(cursor);
    S(2);
    const uint16_t v = u16(hp_rd8(p, 0) * weight(1) + hp_rd8(p, 1) * weight(0));
    S(3);
    mem_wr32(cursor, hp_add(p, 2));
    return ax(v);
}

// 1190:F3C0 ReadBEShortFromImage
int16_t ReadBEShortFromImage(uint32_t site, uint32_t cursor) {
    auto [f, S] = open_frame<FR_ReadBEShortFromImage>(site);
    using namespace seg051_1190_resfile_cpp;
    S(1);
    const uint32_t p = mem_rd32(cursor);
    S(2);
    const int16_t v = i16(hp_rd8(p, 0) * weight(1) + hp_rd8(p, 1) * weight(0));
    S(3);
    mem_wr32(cursor, hp_add(p, 2));
    return ax(v);
}

namespace seg051_1190_resfile_cpp {

// The stream readers' sum: for k from the highest weight down to 0, result =
// ftol(pow(256.0, k) x byte + result), each byte the fgetc result as a
// signed word (so EOF counts as -1), the power on the run-time's reals.
template <const FrameRecord &Fr>
int32_t read_be_stream(uint32_t stream, int high) {
    constexpr Marks<Fr> S{};
    int32_t result = 0;
    for (int k = high; k >= 0; --k) {
        S(1);
        const int16_t byte = call<rt_fgetc>(stream);
        S(2);
        const double power = call<rt_pow>(g_flt256.get(), double(k));
        result = rt___ftol(here(), power * byte + result);
    }
    return result;
}

}  // namespace seg051_1190_resfile_cpp

// 1190:F380 ReadBELongFromStream
uint32_t ReadBELongFromStream(uint32_t site, uint32_t stream) {
    FrameGuard f(FR_ReadBELongFromStream, site);
    using namespace seg051_1190_resfile_cpp;
    return dxax(static_cast<uint32_t>(read_be_stream<FR_ReadBELongFromStream>(stream, 3)));
}

// 1190:F480 ReadBEWordFromStream
uint16_t ReadBEWordFromStream(uint32_t site, uint32_t stream) {
    FrameGuard f(FR_ReadBEWordFromStream, site);
    using namespace seg051_1190_resfile_cpp;
    return ax(u16(read_be_stream<FR_ReadBEWordFromStream>(stream, 1)));
}

// 1190:F400 ReadBEShortFromStream
int16_t ReadBEShortFromStream(uint32_t site, uint32_t stream) {
    FrameGuard f(FR_ReadBEShortFromStream, site);
    using namespace seg051_1190_resfile_cpp;
    return ax(i16(read_be_stream<FR_ReadBEShortFromStream>(stream, 1)));
}

// ---- The index's nodes -----------------------------------------------------

// 1190:F080 AddType
uint16_t AddType(uint32_t site, uint32_t code) {
    auto [f, S] = open_frame<FR_AddType>(site);
    using namespace seg051_1190_resfile_cpp;
    S(1);
    call<DebugTraceFunction>(ds(kTraceAddType));
    S(2);
    const uint16_t head = g_hResTypeListHead;
    uint16_t node = ResType{res_lock(head)}.next();
    res_unlock(head);
    uint32_t p = 0;
    for (;;) {
        S(3);
        p = res_lock(node);
        S(4);
        if (call<ResTypeCodesEqual>(code, p) != 0) {
            S(5);
            res_unlock(node);
            return ax(node);
        }
        S(6);
        const uint16_t next = ResType{p}.next();
        if (next == 0) break;
        S(7);
        res_unlock(node);
        node = next;
    }
    // node is the last type node (still locked): a new one follows it.
    S(8);
    const uint16_t added = res_alloc(ResType::kSize);
    S(9);
    ResType{p}.next() = added;
    res_unlock(node);
    S(10);
    const ResType t{res_lock(added)};
    S(11);
    t.next() = 0;
    S(12);
    for (int16_t i = 0; i < kResTypeCodeBytes; ++i) t.code()[i] = mem_rd8(fp_add(code, i));
    S(13);
    t.count() = 0;
    S(14);
    const uint16_t first = res_alloc(ResEntry::kSize);
    t.entries() = first;
    S(15);
    const ResEntry e{res_lock(first)};
    S(16);
    e.next() = res_alloc(ResEntry::kSize);
    res_unlock(first);
    S(17);
    g_numResTypes += 1;
    S(18);
    res_unlock(added);
    return ax(added);
}

// 1190:F280 NewResource
uint16_t NewResource(uint32_t site, uint32_t type) {
    auto [f, S] = open_frame<FR_NewResource>(site);
    using namespace seg051_1190_resfile_cpp;
    S(1);
    call<DebugTraceFunction>(ds(kTraceNewResource));
    const ResType t{type};
    S(2);
    const uint16_t head = t.entries();
    const ResEntry first{res_lock(head)};
    S(3);
    const uint16_t old_next = first.next();
    S(4);
    const uint16_t entry = res_alloc(ResEntry::kSize);
    S(5);
    ResEntry{res_lock(entry)}.next() = old_next;
    res_unlock(entry);
    S(6);
    t.count() += 1;
    S(7);
    first.next() = entry;
    res_unlock(head);
    return ax(entry);
}

namespace seg051_1190_resfile_cpp {

// Steps 4 of both opening paths: the list heads, each an empty head node
// whose next is a second empty node, made by the first file indexed.
template <const FrameRecord &Fr, int N>
void make_list_heads() {
    constexpr Marks<Fr> S{};
    S(N);
    if (g_hResFileListHead != 0) return;
    S(N + 1);
    const uint16_t files = res_alloc(RFile::kSize);
    g_hResFileListHead = files;
    S(N + 2);
    const uint16_t second_file = res_alloc(RFile::kSize);
    RFile{res_lock(files)}.next() = second_file;
    res_unlock(files);
    S(N + 3);
    const uint16_t types = res_alloc(ResType::kSize);
    g_hResTypeListHead = types;
    S(N + 4);
    const uint16_t second_type = res_alloc(ResType::kSize);
    ResType{res_lock(types)}.next() = second_type;
    res_unlock(types);
}

// Appends an empty 18-byte file node after the last one: its handle.
template <const FrameRecord &Fr, int N>
uint16_t append_file_node() {
    constexpr Marks<Fr> S{};
    S(N);
    const uint16_t head = g_hResFileListHead;
    uint16_t node = RFile{res_lock(head)}.next();
    res_unlock(head);
    for (;;) {
        S(N + 1);
        const uint16_t next = RFile{res_lock(node)}.next();
        res_unlock(node);
        if (next == 0) break;
        node = next;
    }
    S(N + 2);
    const uint16_t added = res_alloc(RFile::kSize);
    S(N + 3);
    RFile{res_lock(node)}.next() = added;
    res_unlock(node);
    return added;
}

// The far pointer of the cursor that the image readers advance.
constexpr uint32_t kCursor = g_resReadCursor.addr;

}  // namespace seg051_1190_resfile_cpp

// 1190:F000 AddRFileFromImage
uint16_t AddRFileFromImage(uint32_t site, uint16_t handle) {
    auto [f, S] = open_frame<FR_AddRFileFromImage>(site);
    using namespace seg051_1190_resfile_cpp;
    S(1);
    call<DebugTraceFunction>(ds(kTraceAddRFileFromImage));
    const uint16_t node = append_file_node<FR_AddRFileFromImage, 2>();
    S(6);
    const RFile r{res_lock(node)};
    S(7);
    r.dataOffset() = call<ReadBELongFromImage>(kCursor);
    S(8);
    r.mapOffset() = call<ReadBELongFromImage>(kCursor);
    S(9);
    g_resReadCursor =
        hp_add(g_resFileImage, static_cast<int32_t>(r.mapOffset() + kMapAttributesAt));
    S(10);
    r.mapAttributes() = call<ReadBEWordFromImage>(kCursor);
    S(11);
    r.handle() = handle;
    res_unlock(node);
    return ax(node);
}

// 1190:F040 AddRFileFromStream
uint16_t AddRFileFromStream(uint32_t site, uint32_t stream) {
    auto [f, S] = open_frame<FR_AddRFileFromStream>(site);
    using namespace seg051_1190_resfile_cpp;
    S(1);
    call<DebugTraceFunction>(ds(kTraceAddRFileFromStream));
    const uint16_t node = append_file_node<FR_AddRFileFromStream, 2>();
    S(6);
    const RFile r{res_lock(node)};
    S(7);
    r.dataOffset() = call<ReadBELongFromStream>(stream);
    S(8);
    r.mapOffset() = call<ReadBELongFromStream>(stream);
    S(9);
    call<rt_fseek>(stream, static_cast<int32_t>(r.mapOffset() + kMapAttributesAt), kSeekFromStart);
    S(10);
    r.mapAttributes() = call<ReadBEWordFromStream>(stream);
    S(11);
    res_unlock(node);
    return ax(node);
}

// ---- Opening a file ----------------------------------------------------------

// 1190:F2C0 OpenResFile
int16_t OpenResFile(uint32_t site, uint32_t name) {
    auto [f, S] = open_frame<FR_OpenResFile>(site);
    using namespace seg051_1190_resfile_cpp;
    // The type code read from the map, handed to AddType by address.
    const MemBlock code = f.local_block(-6, kResTypeCodeBytes);
    S(1);
    call<DebugTraceFunction>(ds(kTraceOpenResFile));
    S(2);
    const int16_t file = pascal<API__lopen>(name, kOfRead);
    S(3);
    if (file == kHfileError) return ax(int16_t{1});
    S(4);
    uint16_t image = res_alloc(kImageBytes);
    S(5);
    if (image == 0) {
        S(6);
        const uint32_t free_bytes = pascal<API_GlobalCompact>(kImageBytes);
        S(7);
        if (free_bytes > kImageFreeNeeded) {
            S(8);
            image = res_alloc(kImageBytes);
        }
        // The game went on with a failed second allocation and read the file
        // into a null block; the stream path, which needs no image, is taken
        // instead, as when too little memory was reported.
        S(9);
        if (image == 0) {
            S(10);
            pascal<API__lclose>(file);
            S(11);
            return ax(call<OpenResFileStdio>(name));
        }
    }
    S(12);
    g_resFileImage = res_lock(image);
    S(13);
    g_resReadCursor = g_resFileImage.get();
    S(14);
    pascal<API__hread>(file, g_resFileImage.get(), static_cast<int32_t>(kImageBytes));
    make_list_heads<FR_OpenResFile, 15>();
    S(20);
    const uint16_t node = call<AddRFileFromImage>(u16(file));
    S(21);
    const RFile r{res_lock(node)};
    S(22);
    r.handle() = u16(file);
    S(23);
    const uint16_t type_list = call<ReadBEWordFromImage>(kCursor);
    S(24);
    const uint16_t name_list = call<ReadBEWordFromImage>(kCursor);
    S(25);
    const uint16_t types_less_one = call<ReadBEWordFromImage>(kCursor);
    const uint32_t map = g_resFileImage.get();
    const int32_t map_offset = static_cast<int32_t>(r.mapOffset().get());
    const int32_t data_area = static_cast<int32_t>(r.dataOffset().get());
    for (uint16_t t = 0; t < u16(types_less_one + 1); ++t) {
        S(26);
        for (int16_t i = 0; i < kResTypeCodeBytes; ++i) {
            code.field<uint8_t>(static_cast<uint32_t>(i)) = hp_rd8(g_resReadCursor, i);
        }
        g_resReadCursor = hp_add(g_resReadCursor, kResTypeCodeBytes);
        S(27);
        const uint16_t type = call<AddType>(f.addr(-6));
        S(28);
        const uint16_t refs_less_one = call<ReadBEWordFromImage>(kCursor);
        S(29);
        const uint16_t ref_list = call<ReadBEWordFromImage>(kCursor);
        S(30);
        const uint32_t type_cursor = g_resReadCursor;
        S(31);
        g_resReadCursor = hp_add(map, file_sum(map_offset, type_list, ref_list));
        S(32);
        const uint32_t tp = res_lock(type);
        for (uint16_t k = 0; k < u16(refs_less_one + 1); ++k) {
            S(33);
            const uint16_t entry = call<NewResource>(tp);
            S(34);
            const ResEntry e{res_lock(entry)};
            S(35);
            e.fileIndex() = g_numResFiles;
            S(36);
            e.id() = call<ReadBEWordFromImage>(kCursor);
            S(37);
            const int16_t name_at = call<ReadBEShortFromImage>(kCursor);
            S(38);
            e.attributes() = hp_rd8(g_resReadCursor, 0);
            g_resReadCursor = hp_add(g_resReadCursor, 1);
            S(39);
            e.dataOffset() = 0;
            e.data() = 0;
            e.loaded() = 0;
            S(40);
            const uint32_t cur = g_resReadCursor;
            e.dataOffset() = hp_rd8(cur, 0) * weight(2) + hp_rd8(cur, 1) * weight(1) +
                             hp_rd8(cur, 2) * weight(0);
            g_resReadCursor = hp_add(cur, 3);
            S(41);
            call<ReadBELongFromImage>(kCursor);
            S(42);
            if (name_at == kNoName) {
                e.name()[0] = 0;
            } else {
                S(43);
                const uint32_t after_ref = g_resReadCursor;
                const uint32_t name_p = hp_add(map, file_sum(map_offset, name_list, name_at));
                const uint8_t length = hp_rd8(name_p, 0);
                const uint8_t kept = length < kResNameKeep ? length : kResNameKeep;
                for (uint8_t i = 0; i < kept; ++i) e.name()[i] = hp_rd8(name_p, 1 + i);
                e.name()[kept] = 0;
                g_resReadCursor = after_ref;
            }
            S(44);
            const uint32_t after_name = g_resReadCursor;
            g_resReadCursor =
                hp_add(map, file_sum(data_area, static_cast<int32_t>(e.dataOffset().get())));
            S(45);
            e.dataLength() = call<ReadBELongFromImage>(kCursor);
            S(46);
            g_resReadCursor = after_name;
            res_unlock(entry);
        }
        S(47);
        res_unlock(type);
        g_resReadCursor = type_cursor;
    }
    S(48);
    g_numResFiles += 1;
    S(49);
    r.reserved() = 0;
    res_unlock(node);
    S(50);
    res_unlock(image);
    pascal<API_GlobalFree>(image);
    return ax(int16_t{0});
}

// 1190:F300 OpenResFileStdio
int16_t OpenResFileStdio(uint32_t site, uint32_t name) {
    auto [f, S] = open_frame<FR_OpenResFileStdio>(site);
    using namespace seg051_1190_resfile_cpp;
    // The type code (handed to AddType) and the two saved stream positions.
    const MemBlock code = f.local_block(-6, kResTypeCodeBytes);
    const uint32_t type_pos = f.addr(-10);
    const uint32_t ref_pos = f.addr(-14);
    (void)f.local_block(-14, 8);
    S(1);
    call<DebugTraceFunction>(ds(kTraceOpenResFileStdio));
    S(2);
    const uint32_t stream = call<rt_fopen>(name, ds(kStreamMode));
    S(3);
    if (stream == 0) return ax(int16_t{1});
    make_list_heads<FR_OpenResFileStdio, 4>();
    S(9);
    const uint16_t node = call<AddRFileFromStream>(stream);
    S(10);
    const RFile r{res_lock(node)};
    auto word = [&] { return call<ReadBEWordFromStream>(stream); };
    S(11);
    const uint16_t type_list = word();
    S(12);
    const uint16_t name_list = word();
    S(13);
    const uint16_t types_less_one = word();
    const int32_t map_offset = static_cast<int32_t>(r.mapOffset().get());
    const int32_t data_area = static_cast<int32_t>(r.dataOffset().get());
    for (uint16_t t = 0; t < u16(types_less_one + 1); ++t) {
        for (int16_t i = 0; i < kResTypeCodeBytes; ++i) {
            S(14);
            code.field<uint8_t>(static_cast<uint32_t>(i)) = u8(call<rt_fgetc>(stream));
        }
        S(15);
        const uint16_t type = call<AddType>(f.addr(-6));
        S(16);
        const uint16_t refs_less_one = word();
        S(17);
        const uint16_t ref_list = word();
        S(18);
        call<rt_fgetpos>(stream, type_pos);
        S(19);
        call<rt_fseek>(stream, file_sum(map_offset, type_list, ref_list), kSeekFromStart);
        S(20);
        const uint32_t tp = res_lock(type);
        for (uint16_t k = 0; k < u16(refs_less_one + 1); ++k) {
            S(21);
            const uint16_t entry = call<NewResource>(tp);
            S(22);
            const ResEntry e{res_lock(entry)};
            S(23);
            e.fileIndex() = g_numResFiles;
            S(24);
            e.id() = word();
            S(25);
            const int16_t name_at = call<ReadBEShortFromStream>(stream);
            S(26);
            e.attributes() = u8(call<rt_fgetc>(stream));
            S(27);
            e.dataOffset() = 0;
            e.data() = 0;
            e.loaded() = 0;
            for (int k3 = 2; k3 >= 0; --k3) {
                S(28);
                const int16_t byte = call<rt_fgetc>(stream);
                S(29);
                const double power = call<rt_pow>(g_flt256.get(), double(k3));
                e.dataOffset() = static_cast<uint32_t>(
                    rt___ftol(here(), double(e.dataOffset().get()) + power * byte));
            }
            S(30);
            call<ReadBELongFromStream>(stream);
            S(31);
            if (name_at == kNoName) {
                e.name()[0] = 0;
            } else {
                S(32);
                call<rt_fgetpos>(stream, ref_pos);
                S(33);
                call<rt_fseek>(stream, file_sum(map_offset, name_list, name_at), kSeekFromStart);
                S(34);
                const uint8_t length = u8(call<rt_fgetc>(stream));
                const uint8_t kept = length < kResNameKeep ? length : kResNameKeep;
                for (uint8_t i = 0; i < kept; ++i) {
                    S(35);
                    e.name()[i] = u8(call<rt_fgetc>(stream));
                }
                S(36);
                e.name()[kept] = 0;
                S(37);
                call<rt_fsetpos>(stream, ref_pos);
            }
            S(38);
            call<rt_fgetpos>(stream, ref_pos);
            S(39);
            call<rt_fseek>(stream, file_sum(data_area, static_cast<int32_t>(e.dataOffset().get())),
                           kSeekFromStart);
            S(40);
            e.dataLength() = call<ReadBELongFromStream>(stream);
            S(41);
            call<rt_fsetpos>(stream, ref_pos);
            res_unlock(entry);
        }
        S(42);
        res_unlock(type);
        call<rt_fsetpos>(stream, type_pos);
    }
    S(43);
    g_numResFiles += 1;
    S(44);
    call<rt_fclose>(stream);
    S(45);
    r.handle() = u16(pascal<API__lopen>(name, kOfRead));
    S(46);
    r.reserved() = 0;
    res_unlock(node);
    return ax(int16_t{0});
}
