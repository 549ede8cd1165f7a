#include "tests/dos/dos_kit.h"

#include <cstring>
#include <stdexcept>

#include "platform/host/host_gamefiles.h"

const std::vector<GameFile> &edition() {
    static const std::vector<GameFile> files = dos_edition_files();
    return files;
}

std::vector<uint8_t> edition_file(const std::string &name) {
    for (const GameFile &f : edition())
        if (f.name == name) return std::vector<uint8_t>(f.bytes.begin(), f.bytes.end());
    throw std::logic_error("no such file in the edition: " + name);
}

SyntheticPins synthetic_pins() {
    static const auto digests = dos_edition_digests();
    SyntheticPins p{};
    const auto digest_of = [](const char *name) {
        for (const auto &[n, d] : digests)
            if (n == name) return d;
        throw std::logic_error(std::string("no digest for ") + name);
    };
    for (int32_t r = 0; r < kDosPinRows; ++r) {
        p.rows[r] = pdos_pins[r];
        std::strcpy(p.rows[r].digest, digest_of(p.rows[r].name).c_str());
    }
    p.root = pdos_derived_root;
    std::strcpy(p.root.digest, digest_of(p.root.name).c_str());
    p.reloc = pdos_derived_reloc;
    std::strcpy(p.reloc.digest, digest_of(p.reloc.name).c_str());
    return p;
}

void DosTest::SetUp() {
    ZanTest::SetUp();
    pins_.install();
}

void DosTest::TearDown() {
    pdos_assets_close();
    pdos_pins_use(nullptr, 0, nullptr, nullptr);
    host_gamefiles_reset();
    ZanTest::TearDown();
}
