// Drives the NE loader with arbitrary files: ne_parse on an exact-size copy
// (so any read past the image is caught), then ne_load into a reset machine,
// the relocation decoder and walker, and the lookups. Every result must be one
// of the documented codes, the record's limits must hold, and nothing may stop
// the program (a fault or an exit aborts the run).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/headless/headless.h"
#include "platform/host/host.h"
#include "platform/host/host_backend.h"
#include "platform/vm/ne_loader.h"
#include "platform/vm/vm_mem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static NeModule *module = [] {
        fuzz_host_init();
        return new NeModule;
    }();
    if (size > (1u << 20)) return 0;
    const std::vector<uint8_t> image(data, data + size);
    vm_init();
    ne_forget();

    const int parsed = ne_parse(module, image.data(), uint32_t(image.size()));
    fuzz_check(parsed <= 0 && parsed >= kNeErrResourceShift);
    fuzz_check(module->resource_count <= kNeMaxResources && module->entry_count <= kNeMaxEntries);
    for (int i = 0; i < module->resource_count; ++i) {
        const NeResource &r = module->resources[i];
        fuzz_check(r.type_name[kNeNameChars] == '\0' && r.name[kNeNameChars] == '\0');
        // An integer lookup finds the first resource of those ids; a named
        // type or resource (stored with 0 for its id) is never found by one.
        const NeResource *found = ne_find_resource(module, r.type_id, r.name_id);
        if (r.type_name[0] == 0 && r.name[0] == 0) {
            fuzz_check(found != nullptr && found <= &r);
        } else {
            fuzz_check(found == nullptr || (found->type_name[0] == 0 && found->name[0] == 0));
        }
    }
    char text[16];
    for (uint16_t off : {uint16_t(0), uint16_t(1), uint16_t(0x40), uint16_t(0xFFFF)})
        ne_import_name(module, off, text, sizeof text);

    if (parsed == 0) {
        const int loaded = ne_load(module);
        fuzz_check(loaded <= 0 && loaded >= kNeErrRelocPlace);
        fuzz_check(ne_loaded() == module);
        uint16_t places[kNeMaxChain];
        for (uint16_t n = 1; n <= module->segment_count; ++n) {
            const NeSegment &s = module->segments[n];
            for (uint16_t i = 0; i < s.reloc_count && i < 64; ++i) {
                NeReloc r;
                fuzz_check(ne_reloc(module, n, i, &r) == 0);
                const int count = ne_reloc_locations(module, &r, places, kNeMaxChain);
                fuzz_check(count >= 0 && count <= kNeMaxChain);
            }
            NeReloc r;
            fuzz_check(ne_reloc(module, n, s.reloc_count, &r) == -1);
        }
    }
    ne_forget();
    return 0;
}
