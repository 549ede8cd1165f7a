// The machine of the targets that run the game's readers of its resource
// files and pictures without the whole zan.exe: an automatic data segment
// that holds what the readers read (the synthetic data's items of the
// resource manager and the pictures, and the values of the ground they
// need), the display's static colours, the data folder, the DOS services
// and the Windows emulation from their resets; the routines of other
// people's work these readers call answered; emulated memory for the
// readers' arguments.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/gen/zan_api.h"
#include "fuzz/fuzz_check.h"
#include "platform/host/host_files.h"
#include "platform/host/host_gamefiles.h"
#include "platform/vm/vm_cpu.h"
#include "platform/vm/vm_mem.h"
#include "platform/vm/vm_xlat.h"
#include "platform/w16/kernel/dos_services.h"
#include "platform/w16/w16_reset.h"
#include "tests/fixtures/resource_content.h"

inline constexpr uint32_t kFuzzReaderSite = 0xFF00'0105;
inline constexpr uint16_t kFuzzStaticColoursSel = 0x12D0;
inline constexpr uint32_t kFuzzStaticColoursBytes = 0x100;

// The empty trace routine, the byte swap and the error note.
inline int fuzz_reader_answer(const char *name, const uint32_t *args, int, uint32_t *result) {
    const std::string n = name;
    if (n == "SwapBytes16") {
        *result = ((args[0] & 0xFF) << 8) | ((args[0] >> 8) & 0xFF);
        return 1;
    }
    *result = 0;
    return n == "DebugTraceFunction" || n == "ShowErrorMessage" ? 1 : 0;
}

// A new global block holding the bytes and a zero after them: its address.
inline uint32_t fuzz_reader_scratch(const std::string &bytes) {
    const uint16_t h = call_pascal(kFuzzReaderSite, API_GlobalAlloc, uint16_t{0x42},
                                   static_cast<uint32_t>(bytes.size() + 1));
    fuzz_check(h != 0);
    const uint32_t p = call_pascal(kFuzzReaderSite, API_GlobalLock, h);
    mem_write_bytes(p, bytes.data(), static_cast<uint32_t>(bytes.size()));
    return p;
}

// A fresh machine over the data folder.
inline void fuzz_reader_boot(const std::string &folder) {
    static const std::vector<uint8_t> dgroup = [] {
        std::vector<uint8_t> d(0x10000, 0);
        std::vector<ResourceDatum> items = resource_data_items();
        for (const ResourceDatum &v : reader_ground_values()) items.push_back(v);
        for (const ResourceDatum &item : items) {
            if (item.selector == kSelDgroup)
                std::copy(item.bytes.begin(), item.bytes.end(), d.begin() + item.offset);
        }
        return d;
    }();
    vm_init();
    fuzz_check(vm_define_segment(kSelDgroup, SelKind::NeData, dgroup.data(),
                                 static_cast<uint32_t>(dgroup.size()), 0x10000) == 0);
    // The display's static colours, which the palette's reset reads.
    fuzz_check(vm_define_segment(kFuzzStaticColoursSel, SelKind::NeData, nullptr, 0,
                                 kFuzzStaticColoursBytes) == 0);
    fuzz_check(hm_set_datadir(folder.c_str()) == 0);
    host_gamefiles_reset();
    dos_init();
    w16_reset();
    cpu.ds = kSelDgroup;
}
