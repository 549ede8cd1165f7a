// Runs the game's reader of the hall-of-fame file over hostile files: any
// length, any bytes. The input is the file, in the run's folder under the
// name the game opens; the game's own file routines read it. After the
// reader every name of the six entries must end inside its 32-byte field,
// every byte the file gave must stand in the table but for those ends, and
// the entries the file did not reach must be empty; the saver then writes the
// table back over the file's start and leaves the rest. A fault or stop of
// the program aborts the run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/gen/game_standin.h"
#include "core/gen/seg/zan_game.h"
#include "core/gen/zan_dispatch_table.h"
#include "core/gen/zan_gvars.h"
#include "core/gen/zan_records.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_reader_machine.h"
#include "fuzz/fuzz_temp.h"
#include "platform/vm/vm_fault.h"
#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_xlat.h"
#include "tests/fixtures/game_data.h"

extern const char g_pin_win_exe_sha256[] = "";
extern const char g_pin_dos_exe_sha256[] = "";

namespace {

constexpr uint32_t kSite = kFuzzReaderSite;
constexpr size_t kEntries = 6;
constexpr size_t kEntryBytes = 78;
constexpr size_t kTableBytes = kEntries * kEntryBytes;
constexpr size_t kLeaderEnd = 14 + 31;
constexpr size_t kPluralEnd = 46 + 31;
constexpr size_t kMaxInput = 4096;
// The game data's items naming the file the reader opens and the saver
// writes; the first is where the file's path is read from.
constexpr const char *kFameFileNames[] = {"score.fame_file_read", "score.fame_file_write"};
// The prefix of the game data's items of the run-time library.
constexpr char kRunTimeItems[] = "rt.";

std::vector<uint8_t> g_file;

[[noreturn]] void fault_is_a_crash(int32_t kind, uint32_t value, uint32_t, const char *text) {
    std::fprintf(stderr, "fuzz_fame: the reader stopped the game (fault %d at %08X: %s)\n", kind,
                 value, text);
    std::abort();
}

// The routines the reader and the saver call that are not translated, as
// the readers' machine answers them.
int answer(const char *name, const uint32_t *args, int nargs, uint32_t *result) {
    return fuzz_reader_answer(name, args, nargs, result);
}

// The name of the file the reader opens, as the game data gives it.
const std::string &fame_file_name() {
    static const std::string name = [] {
        for (const GameDataItem &item : game_data().items())
            if (item.name == kFameFileNames[0])
                return std::string(reinterpret_cast<const char *>(item.bytes.data()));
        return std::string();
    }();
    fuzz_check(!name.empty());
    return name;
}

// The game data the reader and the saver read beyond the readers' machine
// (which carries only the resource readers' data): the run-time library's
// file tables, without which no handle is valid, and the file's names.
bool wanted_item(const std::string &name) {
    if (name.rfind(kRunTimeItems, 0) == 0) return true;
    for (const char *fame : kFameFileNames)
        if (name == fame) return true;
    return false;
}
void put_game_items() {
    for (const GameDataItem &item : game_data().items())
        if (wanted_item(item.name))
            mem_write_bytes(vm_addr(item.selector, item.offset), item.bytes.data(),
                            static_cast<uint32_t>(item.bytes.size()));
}

uint8_t table_byte(size_t i) {
    return mem_rd8(fp_add(gv::g_hallOfFame.addr, static_cast<int32_t>(i)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = [] {
        fuzz_host_init();
        disp_install_game_table();
        g_game_standin_hook = answer;
        return true;
    }();
    (void)ready;
    if (size > kMaxInput) return 0;
    g_file.assign(data, data + size);
    // The file is in the folder before the machine starts (the host reads
    // the folder's listing when it is set).
    const std::string &folder = fuzz_temp_folder("fuzz_fame");
    {
        std::ofstream out(folder + "/" + fame_file_name(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
        fuzz_check(out.good());
    }
    fuzz_reader_boot(folder);
    put_game_items();
    vm_set_fault_handler(fault_is_a_crash);
    call_c(kSite, LoadHallOfFame);
    for (size_t i = 0; i < kTableBytes; ++i) {
        const size_t at = i % kEntryBytes;
        const uint8_t b = table_byte(i);
        if (at == kLeaderEnd || at == kPluralEnd)
            fuzz_check(b == 0);
        else if (i < size)
            fuzz_check(b == g_file[i]);
        else if (at < 2)
            fuzz_check(b == 0xFF);
    }
    // The saver writes the table back over the start of the file (opened for
    // update, so a longer file keeps its tail).
    call_c(kSite, SaveHallOfFame);
    vm_set_fault_handler(nullptr);
    dos_shutdown();
    {
        std::ifstream in(folder + "/" + fame_file_name(), std::ios::binary);
        const std::vector<uint8_t> saved((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        fuzz_check(saved.size() == std::max(size, kTableBytes));
        for (size_t i = 0; i < kTableBytes; ++i) fuzz_check(saved[i] == table_byte(i));
        for (size_t i = kTableBytes; i < size; ++i) fuzz_check(saved[i] == g_file[i]);
    }
    vm_shutdown();
    return 0;
}
