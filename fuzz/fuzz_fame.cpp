// Runs the game's reader of the hall-of-fame file over hostile files: any
// length, any bytes. The file routines answer with the input (the read gets
// at most what the file holds). After the reader every name of the six
// entries must end inside its 32-byte field, every byte the file gave must
// stand in the table but for those ends, the entries the file did not reach
// must be empty, and the saver must write the table back whole. A fault or
// stop of the program aborts the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

std::vector<uint8_t> g_file;
std::vector<uint8_t> g_written;

[[noreturn]] void fault_is_a_crash(int32_t kind, uint32_t value, uint32_t, const char *text) {
    std::fprintf(stderr, "fuzz_fame: the reader stopped the game (fault %d at %08X: %s)\n", kind,
                 value, text);
    std::abort();
}

// The file routines over the input; everything else as the readers' machine
// answers it.
int answer(const char *name, const uint32_t *args, int nargs, uint32_t *result) {
    const std::string n = name;
    *result = 0;
    if (n == "MakeFileSpec" || n == "OpenFileSpec" || n == "CloseFileSpec") return 1;
    if (n == "ReadFileSpec") {
        const size_t count = std::min<size_t>(args[1], g_file.size());
        for (size_t i = 0; i < count; ++i)
            mem_wr8(fp_add(args[2], static_cast<int32_t>(i)), g_file[i]);
        if (args[3] != 0) mem_wr32(args[3], static_cast<uint32_t>(count));
        return 1;
    }
    if (n == "WriteFileSpec") {
        g_written.clear();
        for (uint32_t i = 0; i < args[1]; ++i)
            g_written.push_back(mem_rd8(fp_add(args[2], static_cast<int32_t>(i))));
        return 1;
    }
    return fuzz_reader_answer(name, args, nargs, result);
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
    fuzz_reader_boot(fuzz_temp_folder("fuzz_fame"));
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
    call_c(kSite, SaveHallOfFame);
    fuzz_check(g_written.size() == kTableBytes);
    for (size_t i = 0; i < kTableBytes; ++i) fuzz_check(g_written[i] == table_byte(i));
    vm_set_fault_handler(nullptr);
    dos_shutdown();
    vm_shutdown();
    return 0;
}
