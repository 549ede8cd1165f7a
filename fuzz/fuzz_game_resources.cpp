// Runs the game's own readers over hostile resource files that the
// start-up's check lets through: the check must refuse every file on which
// the game's reader of the files, its string lists, its name tables, its
// named texts or its pictures would fault. The input is one resource file;
// the start-up's check of a resource file (and of the sprite sheet's size,
// when the file holds one) decides whether it may reach the game. A file it
// accepts is indexed by the game's OpenResFile through the whole-file image,
// then every string of every string list is asked for (the name lists as
// the game copies them into their 32-byte slots, which must hold them),
// every named resource by its name, every picture loaded and decoded, and
// the index disposed. Any fault or stop of the program on that road, or a
// name that does not fit its slot, aborts the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/app_gamecheck.h"
#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/w16_api.h"
#include "core/gen/zan_api.h"
#include "core/gen/zan_dispatch_table.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_reader_machine.h"
#include "fuzz/fuzz_temp.h"
#include "platform/host/host_files.h"
#include "platform/host/host_gamefiles.h"
#include "platform/vm/vm_fault.h"
#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_xlat.h"
#include "platform/w16/kernel/dos_services.h"
#include "platform/w16/w16_reset.h"
#include "res/load_le.h"
#include "tests/fixtures/resource_content.h"

extern const char g_pin_win_exe_sha256[] = "";
extern const char g_pin_dos_exe_sha256[] = "";

namespace {

constexpr uint32_t kSite = kFuzzReaderSite;
constexpr size_t kMaxInput = 1u << 18;
constexpr int16_t kNoName = -1;
constexpr uint32_t kNameSlotBytes = 32;
// Strings asked for past a list's count, which the game answers empty.
constexpr int kStringsPastCount = 2;

[[noreturn]] void fault_is_a_crash(int32_t kind, uint32_t value, uint32_t, const char *text) {
    std::fprintf(stderr,
                 "fuzz_game_resources: a file the check accepted stopped the game's readers "
                 "(fault %d at %08X, statement %08X: %s)\n",
                 kind, value, vm_site, text);
    std::abort();
}
// One entry of the file's index as the check read it.
struct Entry {
    std::string type;
    int16_t id;
    std::string name;  // empty: none
};

// The entries of a file the check accepted (every read lies inside it).
std::vector<Entry> index_of(const std::vector<uint8_t> &f) {
    std::vector<Entry> out;
    const uint32_t map = load32be(f.data() + 4);
    const uint32_t type_list = map + load16be(f.data() + map + 24);
    const uint32_t name_list = map + load16be(f.data() + map + 26);
    const uint32_t types = (load16be(f.data() + map + 28) + 1) & 0xFFFF;
    for (uint32_t t = 0; t < types; ++t) {
        const uint8_t *e = f.data() + map + 30 + 8 * t;
        const uint32_t refs = (load16be(e + 4) + 1) & 0xFFFF;
        for (uint32_t r = 0; r < refs; ++r) {
            const uint8_t *ref = f.data() + type_list + load16be(e + 6) + 12 * r;
            Entry entry{std::string(reinterpret_cast<const char *>(e), 4),
                        static_cast<int16_t>(load16be(ref)), ""};
            const int16_t name_at = static_cast<int16_t>(load16be(ref + 2));
            if (name_at != kNoName) {
                const uint8_t *name = f.data() + name_list + name_at;
                entry.name.assign(reinterpret_cast<const char *>(name + 1),
                                  name[0] < 31 ? name[0] : 31);
            }
            out.push_back(entry);
        }
    }
    return out;
}

void load_picture(int16_t id) {
    const uint32_t rect = fuzz_reader_scratch(std::string(8, '\0'));
    const uint32_t count = fuzz_reader_scratch(std::string(2, '\0'));
    const uint32_t table = fuzz_reader_scratch(std::string(1024, '\0'));
    const uint16_t h = call_c(kSite, LoadGifPicture, id, rect, int16_t{0}, count, table);
    if (h != 0) call_pascal(kSite, API_GlobalFree, h);
}

void read_strings(int16_t list) {
    // The count as the game reads it, from the loaded list.
    const uint16_t h = call_c(kSite, GetResource, fuzz_reader_scratch(kStrListType), list);
    int count = 0;
    if (h != 0) {
        const uint32_t p = call_pascal(kSite, API_GlobalLock, h);
        count = static_cast<int16_t>(mem_rd8(p) << 8 | mem_rd8(fp_add(p, 1)));
        call_pascal(kSite, API_GlobalUnlock, h);
        call_c(kSite, ReleaseResource, h);
    }
    int slotted = 0;
    for (const NameListRule &rule : kNameLists)
        if (rule.list == list) slotted = rule.strings;
    for (int n = 0; n < count + kStringsPastCount; ++n) {
        const uint32_t s = call_c(kSite, GetIndCString, list, static_cast<int16_t>(n));
        // A name the game copies into its slot must fit it.
        if (n < slotted) {
            uint32_t length = 0;
            while (mem_rd8(fp_add(s, static_cast<int32_t>(length))) != 0) ++length;
            fuzz_check(length < kNameSlotBytes);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = [] {
        fuzz_host_init();
        disp_install_game_table();
        g_game_standin_hook = fuzz_reader_answer;
        return true;
    }();
    (void)ready;
    if (size > kMaxInput) return 0;
    const std::vector<uint8_t> file(data, data + size);
    ResourceFileSummary summary;
    char why[256];
    if (startup_check_resource_file(file.data(), file.size(), &summary, why, sizeof why) != 0)
        return 0;
    if (summary.has_sprite_sheet && (summary.sheet_width < kSpriteSheetMinWidth ||
                                     summary.sheet_height < kSpriteSheetMinHeight))
        return 0;
    const std::string &folder = fuzz_temp_folder("fuzz_game_resources");
    {
        // A new file each time (a file cut and written again costs the file
        // system more).
        const std::string path = folder + "/ZanData4.rsc";
        std::remove(path.c_str());
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char *>(file.data()),
                static_cast<std::streamsize>(file.size()));
    }
    fuzz_reader_boot(folder);
    // The buffer the string lists' strings are copied into.
    fuzz_check(vm_define_segment(vm_sel(gv::g_indStringBuffer.addr), SelKind::NeData, nullptr, 0,
                                 gv::g_indStringBuffer.count) == 0);
    vm_set_fault_handler(fault_is_a_crash);
    fuzz_check(call_c(kSite, OpenResFile, fuzz_reader_scratch("ZanData4.rsc")) == 0);
    std::set<std::pair<std::string, int16_t>> asked;
    std::set<std::string> names;
    for (const Entry &e : index_of(file)) {
        if (!asked.insert({e.type, e.id}).second) continue;
        if (e.type == kStrListType) {
            read_strings(e.id);
        } else if (e.type == kPictureType) {
            load_picture(e.id);
        } else {
            const uint32_t type = fuzz_reader_scratch(e.type);
            const uint16_t h = call_c(kSite, GetResource, type, e.id);
            call_c(kSite, ReleaseResource, h);
        }
        if (!e.name.empty() && names.insert(e.type + e.name).second) {
            const uint16_t h = call_c(kSite, GetNamedResource, fuzz_reader_scratch(e.type),
                                      fuzz_reader_scratch(e.name));
            call_c(kSite, ReleaseResource, h);
        }
    }
    call_c(kSite, DisposeResourceMgr);
    vm_set_fault_handler(nullptr);
    dos_shutdown();
    vm_shutdown();
    return 0;
}
