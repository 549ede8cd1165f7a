// Drives the game's resource-file index and picture decoder with arbitrary
// files, on a machine whose automatic data segment holds the readers' data
// as the synthetic zan.exe has them. The first byte picks the input's use:
//   even: the rest is a resource file, indexed through the whole-file image
//         and then asked for each of its entries (pictures also decoded) and
//         disposed;
//   odd:  the rest is a ZnPc picture resource inside a well-formed file,
//         loaded and decoded; its header and colours lie inside it (the
//         game reads the colours its header counts wherever they lie).
// A resource file whose map, names or length words lie outside the image may
// stop the program with an access fault (kinds 1 to 3: the image's block is
// left, as the game's reads left it), and so may an index that exhausts the
// global heap; a picture may never stop it: every other outcome aborts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/w16_api.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_dispatch_table.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_reader_machine.h"
#include "platform/headless/headless.h"
#include "platform/host/host.h"
#include "platform/host/host_backend.h"
#include "platform/host/host_files.h"
#include "platform/host/host_gamefiles.h"
#include "platform/vm/vm_fault.h"
#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_xlat.h"
#include "platform/w16/kernel/dos_services.h"
#include "platform/w16/kernel/kernel_global.h"
#include "platform/w16/w16_reset.h"
#include "tests/fixtures/resource_content.h"
#include "tests/fixtures/rsc_writer.h"

namespace {

constexpr uint32_t kSite = 0xFF00'0105;
// Bounds that keep one run short: types and references per type.
constexpr uint32_t kMaxTypes = 64;
constexpr uint32_t kMaxRefs = 256;
constexpr uint32_t kMaxPixels = 1u << 20;
constexpr int kMaxLoads = 32;
// A resource's length word asks for a block of that size (up to the global
// heap's largest, kGlobalMaxBytes), which the loader zeroes: an entry longer
// than this is indexed but not loaded, unless the heap refuses its block at
// once (longer than kGlobalMaxBytes: the loader's path for a block it cannot
// have, at no cost). The input file is never longer, so the reads past its
// end are still tried.
constexpr uint32_t kMaxLoadBytes = 1u << 19;
bool loadable(uint32_t length) {
    return length <= kMaxLoadBytes || length > kGlobalMaxBytes;
}
// The global heap's selectors left to the input's files: enough for the
// index image (23 tiles), a picture's pixels (16) and hundreds of index
// entries. An index of thousands of entries, which the game reads until the
// heap is exhausted, then reaches that end after a few hundred blocks
// instead of 3,400 (each a frame, stack pushes and a global block read
// through emulated memory: 40 to 60 ms an input, two thirds of the time on
// the corpus); every path of the readers is still reached.
constexpr uint32_t kHeapSelectors = 512;

struct Fault {
    int32_t kind;
    uint32_t value;
    const char *text;
};
extern "C" void __sanitizer_print_stack_trace();
void throw_fault(int32_t kind, uint32_t value, uint32_t, const char *text) {
    if (std::getenv("FUZZ_TRACE")) __sanitizer_print_stack_trace();
    throw Fault{kind, value, text};
}
uint32_t be(const uint8_t *d, size_t size, size_t at, int bytes, bool *inside) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        if (at + static_cast<size_t>(i) >= size) {
            *inside = false;
            return 0;
        }
        v = v << 8 | d[at + static_cast<size_t>(i)];
    }
    return v;
}

// Whether the map asks for more types or references than one run allows.
bool too_big(const uint8_t *d, size_t size) {
    bool inside = true;
    const uint32_t map = be(d, size, 4, 4, &inside);
    const uint32_t types = be(d, size, size_t{map} + 28, 2, &inside);
    if (!inside || types == 0xFFFF) return false;
    if (types >= kMaxTypes) return true;
    for (uint32_t t = 0; t <= types; ++t) {
        const uint32_t refs = be(d, size, size_t{map} + 30 + 8 * t + 4, 2, &inside);
        if (inside && refs != 0xFFFF && refs >= kMaxRefs) return true;
    }
    return false;
}

std::string folder() {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/fuzz_resources.XXXXXX";
        const char *d = mkdtemp(tmpl);
        fuzz_check(d != nullptr);
        return std::string(d);
    }();
    return dir;
}

uint32_t scratch(const std::string &bytes) {
    return fuzz_reader_scratch(bytes);
}

void boot() {
    fuzz_reader_boot(folder());
    // The selectors below stay unused: fresh ones are handed out from here.
    constexpr uint16_t kFirstLeft = kSelScratch - 8 * kHeapSelectors;
    fuzz_check(g_next_dyn_sel <= kFirstLeft);
    g_next_dyn_sel = kFirstLeft;
}

// The requests (type code, id) to make, in the file's order, each once: those
// whose entry is loadable. A request loads the entry the lookup finds for
// it, the first of that id in the first type of that code, which need not be
// the entry that named it: an index may repeat a type code or an id, and
// the entry a short one's name finds may ask for up to the heap's 16 MB
// (inputs grown by a long run loaded 5 MB a run so, in blocks too large or
// too varied for the storage kept for reuse: most of their time).
std::vector<std::pair<uint32_t, uint16_t>> entries() {
    using Name = std::pair<uint32_t, uint16_t>;
    auto at = [](uint16_t h) { return vm_addr(vm_handle_to_sel(h), 0); };
    // The length of the entry the lookup finds for each name (a name it
    // finds no entry for is absent: that request loads nothing).
    std::map<Name, uint32_t> found;
    std::set<uint32_t> codes;
    for (uint16_t t = ResType{at(gv::g_hResTypeListHead)}.next(); t != 0;) {
        const ResType type{at(t)};
        const uint32_t code = mem_rd32(type.addr);
        // (The reader makes the list's first type empty, with no entry
        // list, before the files' types; its code, four zeros, finds nothing.)
        if (codes.insert(code).second && type.count() != 0) {
            uint16_t e = ResEntry{at(type.entries())}.next();
            for (uint16_t k = 0; k < type.count(); ++k) {
                const ResEntry entry{at(e)};
                found.insert({{code, entry.id()}, entry.dataLength()});
                e = entry.next();
            }
        }
        t = type.next();
    }
    std::vector<Name> v;
    std::set<Name> asked;
    uint16_t t = ResType{at(gv::g_hResTypeListHead)}.next();
    t = ResType{at(t)}.next();
    while (t != 0) {
        const ResType type{at(t)};
        uint16_t e = ResEntry{at(type.entries())}.next();
        for (uint16_t k = 0; k < type.count(); ++k) {
            const ResEntry entry{at(e)};
            const Name name{mem_rd32(type.addr), entry.id()};
            const auto length = found.find(name);
            if (asked.insert(name).second && (length == found.end() || loadable(length->second)))
                v.push_back({type.addr, entry.id()});
            e = ResEntry{at(e)}.next();
        }
        t = type.next();
    }
    return v;
}

void load_picture(int16_t id) {
    const uint32_t rect = scratch(std::string(8, '\0'));
    const uint32_t count = scratch(std::string(2, '\0'));
    const uint32_t table = scratch(std::string(1024, '\0'));
    const uint16_t h = call_c(kSite, LoadGifPicture, id, rect, int16_t{0}, count, table);
    if (h != 0) call_pascal(kSite, API_GlobalFree, h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = [] {
        fuzz_host_init();
        vm_set_fault_handler(throw_fault);
        disp_install_game_table();
        g_game_standin_hook = fuzz_reader_answer;
        return true;
    }();
    (void)ready;
    if (size < 1 || size > (1u << 18)) return 0;
    const bool picture = (data[0] & 1) != 0;
    std::vector<uint8_t> file(data + 1, data + size);
    if (picture) {
        if (file.size() < 6 || file.size() < 6 + 3 * (file[5] + 1u) ||
            uint32_t(file[0] << 8 | file[1]) * uint32_t(file[2] << 8 | file[3]) > kMaxPixels)
            return 0;
        file = rsc_file({{kPictureType, 1, "", file}});
    } else if (too_big(file.data(), file.size())) {
        return 0;
    }
    {
        // A new file each time: cutting the old one to nothing and closing it
        // again makes the file system write it out (its guard for files
        // replaced by truncation), which took a tenth of the time.
        const std::string path = folder() + "/F.rsc";
        std::remove(path.c_str());
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char *>(file.data()),
                static_cast<std::streamsize>(file.size()));
    }
    boot();
    try {
        fuzz_check(call_c(kSite, OpenResFile, scratch("F.rsc")) == 0);
        int loads = 0;
        for (const auto &[type, id] : entries()) {
            if (++loads > kMaxLoads) break;
            if (mem_rd32(type) == mem_rd32(gv::g_szZnPcResType.addr)) {
                load_picture(int16_t(id));
            } else {
                const uint16_t h = call_c(kSite, GetResource, type, int16_t(id));
                call_c(kSite, ReleaseResource, h);
            }
        }
        call_c(kSite, DisposeResourceMgr);
    } catch (const Fault &f) {
        if (picture)
            std::fprintf(stderr,
                         "fuzz_resources: a picture stopped the program (fault %d at %08X, "
                         "statement %08X: %s)\n",
                         f.kind, f.value, vm_site, f.text);
        fuzz_check(!picture);
        fuzz_check(f.kind >= 1 && f.kind <= 3);
    }
    dos_shutdown();
    // The blocks the input made are freed now, not by the next input's
    // reset: an input that allocates more than it frees is run again by
    // libFuzzer's leak check, which cost a quarter of the time.
    vm_shutdown();
    return 0;
}
